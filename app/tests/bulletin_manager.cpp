// The bulletin manager and dialogs against the bulletin peer, over a copy of the shipped
// settings, with a fixed clock.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BulletinDlg.h"
#include "BulletinMgr.h"
#include "CommTrade.h"
#include "GlobalMsg.h"
#include "ListCfgMgr.h"
#include "NormListView.h"
#include "TextHelper.h"
#include "bulletin_watchdog.h"
#include "host_fixture.h"
#include "message_box.h"
#include "own_window.h"
#include "peer.h"
#include "shipped_folder.h"

namespace {

namespace fs = std::filesystem;

std::string BoxText(HWND box) {
  char text[256] = {};
  ::GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  return text;
}

// The peer's date and the client's clock: 2026-03-10 (Asia/Shanghai).
const char kToday[] = "2026-03-10";
time_t g_now = 0;
time_t FixedNow() { return g_now; }
time_t LocalTime(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

std::string Ids(BulletinIdList& list) {
  std::string out;
  for (int i = 0; i < list.GetCount(); ++i) out += (i ? "," : "") + std::string(list.GetKeyAt(i));
  return out;
}

class Bulletins : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = app_test::ShippedFolder("bulletins");
    ASSERT_NO_FATAL_FAILURE(app_test::LoadShippedTheme(dir));
    fs::create_directories(dir / "cache");
    ZYNS::list_mgr.Clear();
    ASSERT_EQ(ZYNS::list_mgr.Init(), 1);
    ZYNS::RegisterGlobalMessages();
    if (!::button_click) ::button_click = ::RegisterWindowMessageA("global_msg::button_click");  // the set's own
    ZYNS::CSocket::InitWSA();
    peer = std::make_unique<zytest::Peer>("bulletin_server.py", std::vector<std::string>{"--today", kToday});
    comm_trade = new CCommTrade(0);
    comm_trade->SetServer("127.0.0.1", static_cast<WORD>(peer->port()));
    g_now = LocalTime(2026, 3, 10, 15, 0, 0);
    mgr.SetClock(&FixedNow);
    dog = std::make_unique<Watchdog>();
  }
  void TearDown() override {
    EXPECT_FALSE(Watchdog::Fired()) << "a dialog step never came";
    dog.reset();
    DeleteCommTrade();
    peer.reset();
    zytest::remove_temp_dir(dir);
  }
  void Command(const std::string& line, const std::string& ack) {
    const size_t before = peer->lines_with("OK " + ack).size();
    ASSERT_TRUE(peer->command(line));
    ASSERT_TRUE(peer->wait_count("OK " + ack, before + 1)) << line;
  }
  fs::path ReadFile() const { return dir / "Setting" / "readed_bulletin.ini"; }
  void WriteReadFile(const std::string& ids) { std::ofstream(ReadFile(), std::ios::binary) << "[info]\r\nid=" << ids << "\r\n"; }
  std::string SavedIds() {
    std::ifstream in(ReadFile(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    const size_t at = text.find("id=");
    if (at == std::string::npos) return "<none>";
    return text.substr(at + 3, text.find_first_of("\r\n", at) - at - 3);
  }
  fs::path dir;
  std::unique_ptr<zytest::Peer> peer;
  CBulletinMgr mgr;
  std::unique_ptr<Watchdog> dog;
};

TEST_F(Bulletins, FirstRunAnnouncesNothingAndSavesTheRecentIdsAscending) {
  ASSERT_FALSE(fs::exists(ReadFile()));
  ASSERT_TRUE(mgr.Refresh());
  EXPECT_FALSE(mgr.HasUnread());
  EXPECT_TRUE(mgr.HasReadFile());
  EXPECT_EQ(SavedIds(), "1022,1023,1024");  // 1021 is seven days old
  EXPECT_EQ(peer->wait_line("REQ "),
            "REQ head=71 len=66 ok=1 topid=100510 json={\"data\":{\"topid\":\"100510\",\"pagetag\":\"0\",\"pagesize\":\"10\",\"id\":\"1\"}}");
}

TEST_F(Bulletins, TodayAndSixDaysAgoAreAnnouncedSevenDaysAgoNeverAtAnyTimeOfDay) {
  WriteReadFile("");
  for (time_t now : {LocalTime(2026, 3, 10, 0, 0, 1), LocalTime(2026, 3, 10, 23, 59, 59)}) {
    g_now = now;
    ASSERT_TRUE(mgr.Refresh());
    EXPECT_TRUE(mgr.HasUnread());
    EXPECT_EQ(Ids(mgr.GetUnread()), "1022,1023,1024");  // from the last row to the first
  }
  EXPECT_EQ(SavedIds(), "");  // not a first run: nothing written
}

TEST_F(Bulletins, FutureDatesAreRecentMalformedOnesAreNot) {
  WriteReadFile("1");
  Command(
      "set [{\"id\":\"11\",\"title\":\"a\",\"pubtime\":\"2026-03-12 08:00:00\"},"
      "{\"id\":\"12\",\"title\":\"b\",\"pubtime\":\"2026-3-9 08:00\"},"
      "{\"id\":\"13\",\"title\":\"c\",\"pubtime\":\"20260309\"},"
      "{\"id\":\"14\",\"title\":\"d\",\"pubtime\":\"2026-13-01 08:00:00\"},"
      "{\"id\":\"15\",\"title\":\"e\",\"pubtime\":\"2026-02-30 08:00:00\"},"
      "{\"id\":\"16\",\"title\":\"f\",\"pubtime\":\"\"},"
      "{\"id\":\"17\",\"title\":\"g\"},"
      "{\"id\":\"18\",\"title\":\"h\",\"pubtime\":\"2026-03-04\"}]",
      "set");
  ASSERT_TRUE(mgr.Refresh());
  EXPECT_EQ(Ids(mgr.GetUnread()), "18,11");
}

TEST_F(Bulletins, ReadIdsAreComparedNormalised) {
  WriteReadFile("001024,,1023.00,");
  ASSERT_TRUE(mgr.Refresh());
  EXPECT_EQ(Ids(mgr.GetRead()), "1024,0,1023");
  EXPECT_EQ(Ids(mgr.GetUnread()), "1022");
}

TEST_F(Bulletins, SavingKeepsTheTwentyLastAddedSortedByValue) {
  WriteReadFile("");
  mgr.LoadReadList();
  for (int i = 25; i >= 1; --i) {
    const CString id = ZYNS::IntString(i);
    mgr.GetRead().Add(id, id);
  }
  mgr.SaveReadList();
  EXPECT_EQ(SavedIds(), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
}

TEST_F(Bulletins, FailedQueryAnnouncesNothingAndKeepsTheReadIds) {
  WriteReadFile("1022");
  Command("next code-1", "next");
  EXPECT_FALSE(mgr.Refresh());
  EXPECT_FALSE(mgr.HasUnread());
  EXPECT_EQ(Ids(mgr.GetRead()), "1022");
  EXPECT_EQ(std::string(mgr.GetListRsp().code), "-1");
}

TEST_F(Bulletins, QueryButtonFailureShowsTheCode) {
  WriteReadFile("");
  mgr.LoadReadList();
  Command("next code-1", "next");
  std::string shown;
  host_test::Script script({
      {[&] { return zytest::own_window("#32770", nullptr, true) != nullptr; },
       [&] {
         HWND box = zytest::own_window("#32770", nullptr, true);
         char text[256] = {};
         ::GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
         shown = text;
         ::SendMessage(box, WM_COMMAND, IDOK, 0);
       }},
  });
  EXPECT_FALSE(mgr.QueryBulletins(true));
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(shown, "查询公告失败[err:-1]");
}

// The list dialog's list canvas.
ZYNS::CListCanvas* List(CBulletinDlg& dlg) { return dlg.GetListView() ? dlg.GetListView()->GetListVas() : nullptr; }
std::string Cell(CBulletinDlg& dlg, int col, int row) {
  ZYNS::CCell* c = List(dlg) ? List(dlg)->GetCell(col, row) : nullptr;
  return c ? c->GetText() : "<none>";
}
HWND Content() { return zytest::own_window("#32770", "公告详情", true); }

TEST_F(Bulletins, OpeningAnUnreadBulletinInModeOneRemovesItsRow) {
  WriteReadFile("1");
  ASSERT_TRUE(mgr.Refresh());
  CBulletinDlg dlg(nullptr, &mgr, CBulletinDlg::MODE_UNREAD);
  int rows_before = -1, rows_after = -1;
  std::string first;
  host_test::Script script({
      {[&] { return ::IsWindow(dlg.m_hWnd) && ::IsWindowVisible(dlg.m_hWnd); },
       [&] {
         rows_before = List(dlg)->GetRowCount();
         first = Cell(dlg, 0, 0);
         host_test::Shot(dlg.m_hWnd, "bulletin_list_unread");
         CRect rc;
         ASSERT_TRUE(List(dlg)->GetCellRect(2, 0, rc));
         CPoint pt = rc.CenterPoint();
         ::ClientToScreen(dlg.m_hWnd, &pt);
         plat::headless::double_click(pt.x, pt.y);
       }},
      {[&] { return Content() != nullptr; },
       [&] {
         host_test::Shot(Content(), "bulletin_content");
         ::PostMessage(Content(), WM_COMMAND, IDCANCEL, 0);
       }},
      {[&] { return Content() == nullptr; },
       [&] {
         rows_after = List(dlg)->GetRowCount();
         dlg.EndDialog(IDCANCEL);
       }},
  });
  dlg.DoModal();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(rows_before, 3);
  EXPECT_EQ(first, "1024");
  EXPECT_EQ(rows_after, 2);
  EXPECT_EQ(Ids(mgr.GetUnread()), "1022,1023");
  EXPECT_EQ(SavedIds(), "1,1024");  // at destruction
  EXPECT_TRUE(peer->wait_line("topid=100511 json={\"data\":{\"topid\":\"100511\",\"id\":\"1024\"}}").size() > 0);
  // the page written from the shipped template
  std::ifstream page(dir / "cache" / "bulletin.html", std::ios::binary);
  std::stringstream ss;
  ss << page.rdbuf();
  EXPECT_NE(ss.str().find("<title>关于调整黄金T+D保证金比例的通知</title>"), std::string::npos);
  EXPECT_NE(ss.str().find("发布时间：2026-03-10 08:30:00"), std::string::npos);
  EXPECT_EQ(ss.str().find("%content%"), std::string::npos);
}

TEST_F(Bulletins, ModeZeroListsAllAndAnOpenedBulletinReadsRead) {
  WriteReadFile("1");
  ASSERT_TRUE(mgr.Refresh());
  CBulletinDlg dlg(nullptr, &mgr, CBulletinDlg::MODE_ALL);
  std::vector<std::string> states_before, states_after;
  host_test::Script script({
      {[&] { return ::IsWindow(dlg.m_hWnd) && ::IsWindowVisible(dlg.m_hWnd); },
       [&] {
         for (int r = 0; r < List(dlg)->GetRowCount(); ++r) states_before.push_back(Cell(dlg, 3, r));
         host_test::Shot(dlg.m_hWnd, "bulletin_list_all");
         List(dlg)->SetSelRow(1, TRUE, FALSE);
         ::PostMessage(dlg.m_hWnd, ::button_click, CBulletinDlg::BTN_VIEW, 0);
       }},
      {[&] { return Content() != nullptr; }, [&] { ::PostMessage(Content(), WM_COMMAND, IDCANCEL, 0); }},
      {[&] { return Content() == nullptr; },
       [&] {
         for (int r = 0; r < List(dlg)->GetRowCount(); ++r) states_after.push_back(Cell(dlg, 3, r));
         dlg.EndDialog(IDCANCEL);
       }},
  });
  dlg.DoModal();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(states_before, (std::vector<std::string>{"未读", "未读", "未读", "已读"}));
  EXPECT_EQ(states_after, (std::vector<std::string>{"未读", "已读", "未读", "已读"}));
  EXPECT_EQ(SavedIds(), "1,1023");
}

TEST_F(Bulletins, ViewWithoutSelectionAsksForOne) {
  WriteReadFile("1");
  ASSERT_TRUE(mgr.Refresh());
  CBulletinDlg dlg(nullptr, &mgr, CBulletinDlg::MODE_ALL);
  bool asked = false;
  host_test::Script script({
      {[&] { return ::IsWindow(dlg.m_hWnd) && ::IsWindowVisible(dlg.m_hWnd); },
       [&] {
         // a real click on the view button
         auto* button = dynamic_cast<ZYNS::CPrimitive*>(dlg.GetChild(CBulletinDlg::BTN_VIEW));
         ASSERT_NE(button, nullptr);
         CPoint pt = button->GetRect().CenterPoint();
         ::ClientToScreen(dlg.m_hWnd, &pt);
         plat::headless::click(pt.x, pt.y);
       }},
      {[&] { return app_test::Box("提示") != nullptr; },
       [&] {
         asked = true;
         ::SendMessage(app_test::Box("提示"), WM_COMMAND, IDOK, 0);
       }},
      {[&] { return app_test::Box("提示") == nullptr; }, [&] { dlg.EndDialog(IDCANCEL); }},
  });
  dlg.DoModal();
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(asked);
  EXPECT_EQ(Content(), nullptr);
}

TEST_F(Bulletins, FailedDetailShowsItsCodeAndKeepsTheBulletinUnread) {
  WriteReadFile("1");
  ASSERT_TRUE(mgr.Refresh());
  CBulletinDlg dlg(nullptr, &mgr, CBulletinDlg::MODE_UNREAD);
  std::string shown;
  bool content_seen = false;
  host_test::Script script({
      {[&] { return ::IsWindow(dlg.m_hWnd) && ::IsWindowVisible(dlg.m_hWnd); },
       [&] {
         ASSERT_TRUE(peer->command("next code-1"));
         ASSERT_TRUE(peer->wait_line("OK next").size() > 0);
         dlg.OpenRow(0);
       }},
      {[&] {
         content_seen = content_seen || Content() != nullptr;
         return zytest::own_window("#32770", nullptr, true) != dlg.m_hWnd && zytest::own_window("#32770", nullptr, true);
       },
       [&] {
         HWND box = nullptr;
         for (HWND h = ::FindWindowExA(nullptr, nullptr, "#32770", nullptr); h; h = ::FindWindowExA(nullptr, h, "#32770", nullptr))
           if (h != dlg.m_hWnd && ::IsWindowVisible(h)) box = h;
         char text[256] = {};
         ::GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
         shown = text;
         ::SendMessage(box, WM_COMMAND, IDOK, 0);
       }},
      {[&] { return true; }, [&] { dlg.EndDialog(IDCANCEL); }},
  });
  dlg.DoModal();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(shown, "查询公告详情失败[err:-1]");
  EXPECT_FALSE(content_seen);
  EXPECT_EQ(Ids(mgr.GetUnread()), "1022,1023,1024");
}

TEST_F(Bulletins, MissingTemplateOpensABlankContentDialogWithItsMessage) {
  fs::remove(dir / "Setting" / "bulletin_template.dat");
  CBulletinContentDlg content(nullptr);
  content.m_strTitle = "t";
  std::string shown;
  host_test::Script script({
      {[&] { return zytest::own_window("#32770", nullptr, true) && !Content(); },
       [&] {
         HWND box = zytest::own_window("#32770", nullptr, true);
         char text[256] = {};
         ::GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
         shown = text;
         ::SendMessage(box, WM_COMMAND, IDOK, 0);
       }},
      {[&] { return Content() != nullptr; }, [&] { ::PostMessage(Content(), WM_COMMAND, IDCANCEL, 0); }},
  });
  content.DoModal();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(shown, "打开公告详情模板失败!");
  EXPECT_FALSE(fs::exists(dir / "cache" / "bulletin.html"));
}

// The global manager as the main dialog's timer 3 runs it.
class BulletinTimer : public Bulletins {
 protected:
  void SetUp() override {
    Bulletins::SetUp();
    bulletin_mgr.SetClock(&FixedNow);
  }
  void TearDown() override {
    bulletin_mgr.SetClock(nullptr);
    Bulletins::TearDown();
  }
};

TEST_F(BulletinTimer, UnreadBulletinsAskAndYesShowsOnlyTheUnreadOnes) {
  WriteReadFile("1023");
  std::string question;
  int rows = -1;
  host_test::Script script({
      {[] {
         HWND h = app_test::Box("会员公告");
         return h && CWnd::FromHandlePermanent(h) == nullptr;  // the question, not the list dialog
       },
       [&] {
         HWND box = app_test::Box("会员公告");
         question = BoxText(box);
         ::SendMessage(box, WM_COMMAND, IDYES, 0);
       }},
      {[] {
         HWND h = app_test::Box("会员公告");
         return h && CWnd::FromHandlePermanent(h) != nullptr;
       },
       [&] {
         auto* dlg = static_cast<CBulletinDlg*>(CWnd::FromHandlePermanent(app_test::Box("会员公告")));
         rows = List(*dlg)->GetRowCount();
         host_test::Shot(dlg->m_hWnd, "bulletin_timer_unread");
         dlg->EndDialog(IDCANCEL);
       }},
  });
  bulletin::CheckAtTimer(nullptr);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(question, "您有未读公告，是否现在查看？");
  EXPECT_EQ(rows, 2);  // 1022 and 1024; 1023 was read, 1021 is old
}

TEST_F(BulletinTimer, FailedCheckShowsNothing) {
  WriteReadFile("");
  Command("next early", "next");
  bool shown = false;
  host_test::Script script({{[&] { return (shown = shown || zytest::own_window("#32770", nullptr, true) != nullptr); },
                             [] { ::SendMessage(zytest::own_window("#32770", nullptr, true), WM_COMMAND, IDNO, 0); }}});
  bulletin::CheckAtTimer(nullptr);
  EXPECT_FALSE(shown);
  EXPECT_FALSE(bulletin_mgr.HasUnread());
}

TEST_F(Bulletins, PeerPublishesANewBulletinAfterItsDelay) {
  WriteReadFile("1021,1022,1023,1024");
  peer = std::make_unique<zytest::Peer>("bulletin_server.py", std::vector<std::string>{"--today", kToday, "--new-after", "200"});
  comm_trade->SetServer("127.0.0.1", static_cast<WORD>(peer->port()));
  ASSERT_FALSE(peer->wait_line("PUBLISHED 1025").empty());
  g_now = std::time(nullptr);
  ASSERT_TRUE(mgr.Refresh());
  EXPECT_EQ(Ids(mgr.GetUnread()), "1025");
  EXPECT_EQ(std::string(mgr.GetListRsp().rows.GetValue(0, "id")), "1025");
}

TEST(BulletinPage, EveryPlaceholderIsReplacedInOrder) {
  const CString page = CBulletinContentDlg::FillTemplate("<h1>%title%</h1><p>%date%</p>%content%<i>%title%</i>", "标题",
                                                         "2026-03-10", "<b>x</b>");
  EXPECT_EQ(std::string(page), "<h1>标题</h1><p>2026-03-10</p><b>x</b><i>标题</i>");
}

TEST(BulletinIds, SplitRule) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"101,,105,", {"101", "", "105"}}, {"", {}}, {"7", {"7"}}, {",", {""}}, {"1,2", {"1", "2"}}};
  for (auto& c : cases) {
    std::vector<std::string> got;
    for (const CString& p : bulletin::SplitIds(c.first, ",")) got.emplace_back(p);
    EXPECT_EQ(got, c.second) << c.first;
  }
  EXPECT_TRUE(bulletin::SplitIds("1,2", "").empty());
}

}  // namespace
