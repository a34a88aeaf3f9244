// News pages against the news-service peer: pages from frame entry 13, the first load and
// paging, the faults of a list reply, the wire body, and refreshes of shown and hidden pages.
#include "news_fixture.h"

namespace news_test {
namespace {

class NewsPages : public NewsFolder {
 protected:
  // A box's text, answered with OK, kept in boxes.
  BoxAnswerer Answer() {
    return BoxAnswerer([this](HWND box) {
      boxes.push_back(main_test::BoxText(box));
      BoxAnswerer::Click(box, IDOK);
      return true;
    });
  }
  std::vector<std::string> boxes;
};

TEST_F(NewsPages, FrameEntryValuesMakePages) {
  struct Case {
    const char* name;
    const char* line;  // null: no entry 13
    std::vector<std::string> pages;
    std::vector<std::string> boxes;
  } cases[] = {
      {"shipped", "", {"要闻", "市场", "公告"}, {}},
      {"two pieces skipped, a fourth ignored", "news;13;甲,http://127.0.0.1:1/l;乙,http://a/l,http://a/c,extra",
       {"乙"}, {}},
      {"no frame entries", nullptr, {}, {"初始化资讯配置失败"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.line) ZYNS::gdi_mgr.Clear();  // a theme always has entry 13: none without a theme
    if (c.line && *c.line) SetFrameLine(13, c.line);
    boxes.clear();
    BoxAnswerer answer = Answer();
    ASSERT_NE(GetZiXunWnd(pane.m_hWnd), nullptr);
    EXPECT_EQ(GetZiXunWnd(nullptr), hZiXunWnd);  // made once
    CZiXunDlg* dlg = News();
    ASSERT_NE(dlg, nullptr);
    std::vector<std::string> names;
    for (CZiXunChildDlg* p : dlg->GetPages()) names.push_back(p->GetName());
    EXPECT_EQ(names, c.pages);
    EXPECT_EQ(dlg->GetPageCount(), static_cast<int>(c.pages.size()));
    EXPECT_EQ(boxes, c.boxes);
    if (c.line && *c.line) {
      EXPECT_EQ(dlg->GetSelPageIndex(), 0);
      EXPECT_TRUE(dlg->GetPages()[0]->IsFirstLoadQueued());
    }
    DestroyZiXunWnd();
    EXPECT_EQ(hZiXunWnd, nullptr);
    hl::pump();
  }
}

TEST_F(NewsPages, FirstLoadRequestsPagesUntilTheListIsFullOrThePagesRunOut) {
  zytest::Peer peer("news_server.py", {"--total", "3", "--per-page", "2", "--times", "0,60"});
  PointNewsAt(peer.port());
  CZiXunDlg* dlg = OpenNews(150);
  ASSERT_NE(dlg, nullptr);
  CZiXunChildDlg* page = dlg->GetPages()[0];
  ASSERT_TRUE(WaitItems(page, 6));
  ASSERT_TRUE(PumpUntil([&] { return !NewsRecords(peer, "/content").empty() && !browser->record.calls.empty(); }));
  const auto lists = NewsRecords(peer, "/news/headline/list");
  EXPECT_EQ(Pages(lists), (std::vector<int>{1, 2, 3}));
  for (const NewsRec& r : lists) EXPECT_EQ(r.count, 10);  // 150 / 30 + 0 raised to 10
  EXPECT_EQ(page->GetNextPage(), 4);
  EXPECT_EQ(page->GetTotalPage(), 3);
  CZiXunList& list = page->GetList();
  EXPECT_EQ(list.GetItem(0)->m_strTime, "08:00");
  EXPECT_EQ(list.GetItem(1)->m_strTime, "08:01");
  EXPECT_EQ(list.GetSelItem(), list.GetItem(0));
  // the first article: one content request, the file written in UTF-8 and shown
  const auto contents = NewsRecords(peer, "/content");
  ASSERT_EQ(contents.size(), 1u);
  EXPECT_EQ(contents[0].news_id, list.GetItem(0)->m_strNewsId);
  const std::string path = page->ArticlePath(list.GetItem(0));
  ASSERT_FALSE(browser->record.calls.empty());
  EXPECT_EQ(browser->record.calls.back().text, path);
  const std::string html = Slurp(plat::to_host_path(path));
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(html.find("\xe8\xb5\x84\xe8\xae\xaf"), std::string::npos);  // "资讯" of the title, in UTF-8
  EXPECT_NE(html.find("08:00"), std::string::npos);
  EXPECT_EQ(html.find("\\r\\\n"), std::string::npos);  // the escaped breaks dropped
  EXPECT_NE(html.find("\\ "), std::string::npos);      // a lone backslash kept
  EXPECT_EQ(html.find("%content%"), std::string::npos);
  // scrolling against the end: no page is left
  boxes.clear();
  {
    BoxAnswerer answer = Answer();
    ScrollAgainstEnd(list);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }));
  }
  EXPECT_EQ(boxes, (std::vector<std::string>{"已经没有数据了!"}));
  EXPECT_TRUE(PumpUntil([&] { return NewsRecords(peer, "/list").size() >= 3; }));  // noted after the answer
  EXPECT_EQ(NewsRecords(peer, "/list").size(), 3u);
  hl::capture_window(dlg->m_hWnd, ShotsDir() + "/trade_news_page.png");
}

TEST_F(NewsPages, ScrollingAgainstTheEndLoadsTheNextPageAndAFailureIsRetried) {
  zytest::Peer peer("news_server.py", {"--total", "3", "--fault", "list:2:http500:1"});
  PointNewsAt(peer.port());
  CZiXunDlg* dlg = OpenNews(150);
  ASSERT_NE(dlg, nullptr);
  CZiXunChildDlg* page = dlg->GetPages()[0];
  ASSERT_TRUE(WaitItems(page, 10));  // a full first page ends the first load
  ASSERT_TRUE(PumpUntil([&] { return NewsRecords(peer, "/content").size() == 1; }));
  EXPECT_EQ(Pages(NewsRecords(peer, "/list")), (std::vector<int>{1}));
  CZiXunList& list = page->GetList();
  ScrollAgainstEnd(list);  // page 2 answers 500: nothing changes
  ASSERT_TRUE(PumpUntil([&] { return NewsRecords(peer, "/list").size() == 2; }));
  hl::pump();
  EXPECT_EQ(page->GetNextPage(), 2);
  EXPECT_EQ(list.GetItemCount(), 10);
  WheelDown(list);  // the same page again
  ASSERT_TRUE(PumpUntil([&] { return list.GetItemCount() == 20; }));
  EXPECT_TRUE(PumpUntil([&] { return NewsRecords(peer, "/list").size() >= 3; }));
  EXPECT_EQ(Pages(NewsRecords(peer, "/list")), (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(page->GetNextPage(), 3);
  EXPECT_EQ(list.GetSelItem(), list.GetItem(0));  // appending keeps the selection
  EXPECT_EQ(list.GetItem(10)->GetRect().top, list.GetItem(9)->GetRect().bottom);
  // the wire: raw UTF-8 JSON of the shipped template, form content type
  for (const NewsRec& r : NewsRecords(peer, "/list")) {
    EXPECT_TRUE(r.utf8_json);
    EXPECT_EQ(r.content_type, "application/x-www-form-urlencoded");
    EXPECT_NE(r.body.find("\"channel\":\"headline\""), std::string::npos) << r.body;
  }
}

TEST_F(NewsPages, TheBodyIsTheTemplatePrintedCompactInUtf8) {
  zytest::Peer peer("news_server.py", {"--total", "1"});
  PointNewsAt(peer.port());
  WriteFile("Setting/Json/\xe8\xa6\x81\xe9\x97\xbb/list.json",  // 要闻
            "{ \"count\": 0, \"page\": 0, \"source\": \"\xd7\xca\xd1\xb6 & a=b\" }");  // GBK 资讯
  CZiXunDlg* dlg = OpenNews(400);
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(WaitItems(dlg->GetPages()[0], 23));
  const auto lists = NewsRecords(peer, "/list");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].body, "{\"count\":23,\"page\":1,\"source\":\"\xe8\xb5\x84\xe8\xae\xaf & a=b\"}");
  EXPECT_TRUE(lists[0].utf8_json);
}

TEST_F(NewsPages, AFailedListReplyFailsSilentlyAndTheReloadKeepsWhatItHas) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"rsp_code as text", {"--fault", "list:2:rsp_text"}},
      {"no data", {"--fault", "list:2:no_data"}},
      {"list not an array", {"--fault", "list:2:list_object"}},
      {"not JSON", {"--fault", "list:2:not_json"}},
      {"HTTP 500", {"--fault", "list:2:http500"}},
      {"closed without answer", {"--fault", "list:2:close"}},
      {"total_page as text", {"--total-text", "--total", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--per-page", "2", "--total", "3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    zytest::Peer peer("news_server.py", args);
    PointNewsAt(peer.port());
    boxes.clear();
    BoxAnswerer answer = Answer();
    CZiXunDlg* dlg = OpenNews(150);
    ASSERT_NE(dlg, nullptr);
    CZiXunChildDlg* page = dlg->GetPages()[0];
    const bool textTotal = c.args[0] == "--total-text";
    ASSERT_TRUE(PumpUntil([&] { return gThreadedJobQ.GuardedJobs(page->m_hWnd) == 0 && page->GetList().GetSelItem(); }));
    const std::vector<int> asked = textTotal ? std::vector<int>{1} : std::vector<int>{1, 2};
    // (the peer's record line may come after the client saw the closed connection)
    PumpUntil([&] { return Pages(NewsRecords(peer, "/list")) == asked; }, 5);
    EXPECT_EQ(Pages(NewsRecords(peer, "/list")), asked);
    EXPECT_EQ(page->GetList().GetItemCount(), 2);  // page 1 kept
    EXPECT_EQ(page->GetNextPage(), 2);
    EXPECT_EQ(page->GetTotalPage(), textTotal ? 1 : 3);
    EXPECT_TRUE(boxes.empty());
    DestroyZiXunWnd();
    hl::pump();
  }
}

TEST_F(NewsPages, AStallPastTheTimeOutFailsTheRequest) {
  zytest::Peer peer("news_server.py", {"--fault", "list:1:delay:8000"});
  PointNewsAt(peer.port());
  CZiXunDlg* dlg = OpenNews(150);
  ASSERT_NE(dlg, nullptr);
  CZiXunChildDlg* page = dlg->GetPages()[0];
  ASSERT_TRUE(PumpUntil([&] { return !NewsRecords(peer, "/list").empty(); }));
  // the first load ends on the time-out of 5 seconds, with nothing listed
  ASSERT_TRUE(PumpUntil([&] { return gThreadedJobQ.GuardedJobs(page->m_hWnd) == 0; }));
  EXPECT_EQ(page->GetList().GetItemCount(), 0);
  EXPECT_EQ(page->GetNextPage(), 1);
  EXPECT_TRUE(NewsRecords(peer, "/content").empty());
}

TEST_F(NewsPages, RefreshReloadsOnlyTheShownPageAndAShowDoesNotReload) {
  zytest::Peer peer("news_server.py", {"--total", "1", "--per-page", "3", "--times", "0,60,none"});
  PointNewsAt(peer.port());
  CZiXunDlg* dlg = OpenNews(150);
  ASSERT_NE(dlg, nullptr);
  CZiXunChildDlg* first = dlg->GetPages()[0];
  CZiXunChildDlg* second = dlg->GetPages()[1];
  ASSERT_TRUE(WaitItems(first, 3));
  const std::vector<std::string> times = {first->GetList().GetItem(0)->m_strTime,
                                          first->GetList().GetItem(1)->m_strTime,
                                          first->GetList().GetItem(2)->m_strTime};
  EXPECT_EQ(times, (std::vector<std::string>{"08:00", "08:01", "08:00"}));  // 0, 60, missing
  ASSERT_TRUE(PumpUntil([&] { return NewsRecords(peer, "/content").size() == 1; }));
  EXPECT_FALSE(second->IsFirstLoadQueued());  // never shown: never loaded
  dlg->SelectPage(1);
  ASSERT_TRUE(WaitItems(second, 3));
  ASSERT_TRUE(PumpUntil([&] { return NewsRecords(peer, "/content").size() == 2; }));
  EXPECT_FALSE(first->IsWindowVisible());
  ZYNS::clibc_mgr.Broadcast(global_msg::view_refresh, 0, 0, false);
  ASSERT_TRUE(PumpUntil([&] { return NewsRecords(peer, "/news/market/list").size() == 2; }));
  hl::pump();
  EXPECT_EQ(NewsRecords(peer, "/news/headline/list").size(), 1u);  // hidden: no reload
  EXPECT_EQ(second->GetList().GetItemCount(), 3);
  dlg->SelectPage(0);  // shown again: loaded already
  hl::pump();
  EXPECT_EQ(NewsRecords(peer, "/news/headline/list").size(), 1u);
  EXPECT_EQ(first->GetList().GetItemCount(), 3);
}

}  // namespace
}  // namespace news_test
