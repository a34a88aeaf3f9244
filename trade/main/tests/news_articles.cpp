// Articles: the list reply reader, the content filter and the cache file names; showing an
// article from the service once and from its file afterwards, the content faults, and a page
// destroyed while its first load waits on the service.
#include "news_fixture.h"

namespace news_test {
namespace {

TEST(NewsReply, ListReplyTable) {
  struct Case {
    const char* name;
    const char* reply;
    bool ok;
    int total;  // -1: not read
    std::vector<std::string> ids, times;
  } cases[] = {
      {"two articles", R"({"rsp_code":1,"data":{"total_page":3,"list":[{"news_id":"a1","news_title":"t","news_time":0},{"news_id":7,"news_time":"60"}]}})",
       true, 3, {"a1", "7.00"}, {"08:00", "08:01"}},
      {"total as text, time missing and not a number", R"({"rsp_code":1,"data":{"total_page":"2","list":[{"news_id":"x"},{"news_id":"y","news_time":"abc"}]}})",
       true, 2, {"x", "y"}, {"08:00", "08:00"}},
      {"rsp_code as text", R"({"rsp_code":"1","data":{"total_page":3,"list":[]}})", false, -1, {}, {}},
      {"rsp_code 0", R"({"rsp_code":0,"data":{"total_page":3,"list":[]}})", false, -1, {}, {}},
      {"no data", R"({"rsp_code":1})", false, -1, {}, {}},
      {"list not an array", R"({"rsp_code":1,"data":{"total_page":4,"list":{}}})", false, 4, {}, {}},
      {"not JSON", "<html>", false, -1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<zixun::Article> got;
    int total = -1;
    bool read = false;
    EXPECT_EQ(zixun::ParseListReply(c.reply, got, total, read), c.ok);
    EXPECT_EQ(read ? total : -1, c.total);
    std::vector<std::string> ids, times;
    for (const auto& a : got) ids.push_back(a.id), times.push_back(a.time);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(times, c.times);
  }
}

TEST(NewsReply, ContentFilterTable) {
  struct Case {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"escaped break before a line feed", "<p>a</p>\\r\\\n<p>b</p>", "<p>a</p>\n<p>b</p>"},
      {"a lone backslash kept", "C:\\ path\\", "C:\\ path\\"},
      {"the run not before a line feed kept", "x\\r\\y", "x\\r\\y"},
      {"two runs", "\\r\\\n\\r\\\n", "\n\n"},
      {"the run at the end", "a\\r\\", "a\\r\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(zixun::FilterContent(c.in), c.out) << c.name;
}

TEST(NewsReply, ArticleFileStaysInsideTheCacheFolder) {
  const std::string folder = "Z:\\opt\\kwtr\\cache\\zixun\\";
  std::string longTitle;
  for (int i = 0; i < 300; ++i) longTitle += "\xbd\xf0";  // 金
  struct Case {
    const char* name;
    std::string id, title, name_part;  // name_part: the expected name, "" for the long case
  } cases[] = {
      {"slash", "1", "白银/美元", "1_白银_美元.html"},
      {"question mark and colon", "2", "何时:加息?", "2_何时_加息_.html"},
      {"dots", "3", "..\\..\\x", "3_.._.._x.html"},
      {"separator in the id", "a/b", "t", "a_b_t.html"},
      {"quotes, stars, pipes and a tab", "4", "\"*|<>\t", "4_______.html"},
      {"300 Chinese characters", "5", longTitle, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = zixun::ArticleFile(folder, c.id, c.title);
    ASSERT_EQ(path.compare(0, folder.size(), folder), 0);
    const std::string name = path.substr(folder.size());
    if (!c.name_part.empty()) {
      EXPECT_EQ(name, c.name_part);
    } else {
      EXPECT_LT(path.size(), static_cast<size_t>(MAX_PATH));
      EXPECT_LE(name.size(), 165u);
      EXPECT_EQ(name.substr(name.size() - 5), ".html");
      EXPECT_EQ((name.size() - 5 - 2) % 2, 0u);  // "5_" then whole double-byte characters
    }
    EXPECT_EQ(name.find('\\'), std::string::npos);
    EXPECT_EQ(name.find('/'), std::string::npos);
  }
}

class NewsArticles : public NewsFolder {
 protected:
  BoxAnswerer Answer() {
    return BoxAnswerer([this](HWND box) {
      boxes.push_back(main_test::BoxText(box));
      BoxAnswerer::Click(box, IDOK);
      return true;
    });
  }
  void ClickItem(CZiXunList& list, int i) {
    CPoint p = list.GetItem(i)->GetRect().CenterPoint();
    list.ClientToScreen(&p);
    hl::click(p.x, p.y);
  }
  // The first page loaded with its first article shown (or failed to show).
  CZiXunChildDlg* Load(zytest::Peer& peer, int items = 3) {
    PointNewsAt(peer.port());
    CZiXunDlg* dlg = OpenNews(300);
    if (!dlg) return nullptr;
    CZiXunChildDlg* page = dlg->GetPages()[0];
    EXPECT_TRUE(WaitItems(page, items));
    EXPECT_TRUE(PumpUntil([&] { return gThreadedJobQ.GuardedJobs(page->m_hWnd) == 0 && page->GetList().GetSelItem(); }));
    hl::pump();
    return page;
  }
  std::vector<std::string> boxes;
};

TEST_F(NewsArticles, AnArticleIsRequestedOnceAndThenShownFromItsFile) {
  zytest::Peer peer("news_server.py", {"--total", "1", "--per-page", "3"});
  CZiXunChildDlg* page = Load(peer);
  ASSERT_NE(page, nullptr);
  CZiXunList& list = page->GetList();
  ASSERT_TRUE(PumpUntil([&] { return NewsRecords(peer, "/content").size() == 1 && browser->record.calls.size() == 1; }));
  ClickItem(list, 2);
  ASSERT_TRUE(PumpUntil([&] { return browser->record.calls.size() == 2; }));
  ClickItem(list, 0);  // its file exists: no request
  ASSERT_TRUE(PumpUntil([&] { return browser->record.calls.size() == 3; }));
  // the peer notes a request after answering it
  ASSERT_TRUE(PumpUntil([&] { return NewsRecords(peer, "/content").size() >= 2; }));
  const auto contents = NewsRecords(peer, "/content");
  ASSERT_EQ(contents.size(), 2u);
  EXPECT_EQ(contents[1].news_id, list.GetItem(2)->m_strNewsId);
  EXPECT_TRUE(contents[1].utf8_json);
  EXPECT_EQ(browser->record.calls[2].text, page->ArticlePath(list.GetItem(0)));
  EXPECT_EQ(browser->record.calls[1].text, page->ArticlePath(list.GetItem(2)));
  EXPECT_EQ(CacheFiles().size(), 2u);  // no temporary file left
  hl::capture_window(News()->m_hWnd, ShotsDir() + "/trade_news_article.png");
}

TEST_F(NewsArticles, AnUnusableContentReplyLeavesNoFileAndTheViewIsStillNavigated) {
  for (const char* fault : {"content:not_json", "content:no_list", "content:http500"}) {
    SCOPED_TRACE(fault);
    browser->record.calls.clear();
    zytest::Peer peer("news_server.py", {"--total", "1", "--per-page", "3", "--fault", fault});
    CZiXunChildDlg* page = Load(peer);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return browser->record.calls.size() == 1; }));
    EXPECT_EQ(browser->record.calls[0].text, page->ArticlePath(page->GetList().GetItem(0)));
    EXPECT_TRUE(CacheFiles().empty());
    DestroyZiXunWnd();
    hl::pump();
  }
}

TEST_F(NewsArticles, MissingTemplatesStopTheDisplayWithTheirMessage) {
  zytest::Peer peer("news_server.py", {"--total", "1", "--per-page", "3"});
  PointNewsAt(peer.port());
  CZiXunDlg* dlg = OpenNews(300);
  ASSERT_NE(dlg, nullptr);
  CZiXunChildDlg* page = dlg->GetPages()[1];
  std::filesystem::remove(dir / "Setting" / "Json" / "\xe5\xb8\x82\xe5\x9c\xba" / "content.json");
  {
    BoxAnswerer answer = Answer();
    dlg->SelectPage(1);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }));
  }
  const std::string templ = ZYNS::ui_setting_mgr.GetSettingPath() + "Json\\市场\\content.json";
  EXPECT_EQ(boxes, (std::vector<std::string>{"打开[" + templ + "]失败!"}));
  EXPECT_TRUE(NewsRecords(peer, "/news/market/content").empty());
  // the article template missing: the content is requested, then the message
  std::filesystem::remove(dir / "Setting" / "zixun_template.dat");
  WriteFile("Setting/Json/\xe5\xb8\x82\xe5\x9c\xba/content.json", "{\"news_id\":\"\"}");
  boxes.clear();
  {
    BoxAnswerer answer = Answer();
    ClickItem(page->GetList(), 1);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }));
  }
  EXPECT_EQ(boxes, (std::vector<std::string>{"打开资讯详情模板失败!"}));
  EXPECT_TRUE(PumpUntil([&] { return !NewsRecords(peer, "/news/market/content").empty(); }));  // noted after the answer
  EXPECT_EQ(NewsRecords(peer, "/news/market/content").size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(plat::to_host_path(page->ArticlePath(page->GetList().GetItem(1)))));
}

// A page destroyed while its first load waits on the service: the window's destruction waits
// for the job, which then delivers nothing and is freed without touching the page. The service
// answers after 6 s, longer than a loaded machine takes between the request and the destruction.
class NewsJobsRepairs : public NewsFolder {};

TEST_F(NewsJobsRepairs, DestroyingTheNewsWindowDuringTheFirstLoad) {
  zytest::Peer peer("news_server.py", {"--total", "2", "--fault", "list:1:delay:6000"});
  PointNewsAt(peer.port());
  CZiXunDlg* dlg = OpenNews(300);
  ASSERT_NE(dlg, nullptr);
  const HWND page = dlg->GetPages()[0]->m_hWnd;
  ASSERT_TRUE(PumpUntil([&] { return !NewsRecords(peer, "/list").empty(); }));
  EXPECT_EQ(gThreadedJobQ.GuardedJobs(page), 1);
  DestroyZiXunWnd();  // waits for the running job
  EXPECT_EQ(hZiXunWnd, nullptr);
  EXPECT_FALSE(::IsWindow(page));
  EXPECT_EQ(gThreadedJobQ.GuardedJobs(page), 0);  // deleted
  hl::pump();
  EXPECT_EQ(NewsRecords(peer, "/list").size(), 1u);  // the page's end stopped the load
  EXPECT_TRUE(NewsRecords(peer, "/content").empty());
}

TEST_F(NewsJobsRepairs, AJobQueuedBeforeItsOwnerWentIsDroppedUnrun) {
  // both executers busy with slow first loads, the third page's load queued behind them
  zytest::Peer peer("news_server.py", {"--total", "1", "--fault", "list:*:delay:6000"});
  PointNewsAt(peer.port());
  CZiXunDlg* dlg = OpenNews(300);
  ASSERT_NE(dlg, nullptr);
  ASSERT_EQ(gThreadedJobQ.GetQueue()->getMaxNoOfExecuter(), 2);
  std::vector<HWND> pages;
  for (CZiXunChildDlg* p : dlg->GetPages()) pages.push_back(p->m_hWnd);
  ASSERT_EQ(pages.size(), 3u);
  dlg->SelectPage(1);
  ASSERT_TRUE(PumpUntil([&] { return NewsRecords(peer, "/list").size() == 2; }));
  dlg->SelectPage(2);
  EXPECT_EQ(gThreadedJobQ.GuardedJobs(pages[2]), 1);
  DestroyZiXunWnd();  // waits for the two running loads, drops the queued one
  EXPECT_EQ(gThreadedJobQ.GuardedJobs(pages[0]), 0);
  EXPECT_EQ(gThreadedJobQ.GuardedJobs(pages[1]), 0);
  ASSERT_TRUE(PumpUntil([&] { return gThreadedJobQ.GuardedJobs(pages[2]) == 0; }));
  EXPECT_EQ(NewsRecords(peer, "/list").size(), 2u);  // the dropped load never ran
  EXPECT_TRUE(NewsRecords(peer, "/content").empty());
}

}  // namespace
}  // namespace news_test
