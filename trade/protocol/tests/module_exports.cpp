// The exported session, messaging and menu functions, in tables.
#include <cstring>

#include "BroadcastComm.h"
#include "CodeTableMgr.h"
#include "LoginTrans.h"
#include "TipsHandler.h"
#include "UISettingMgr.h"
#include "ZYControlsApp.h"
#include "module_fixture.h"

namespace {

using zymodule::ModuleFolder;
using zymodule::RecordingWnd;

// Calls the module's exported functions and compares return codes, filled buffers and window
// messages with fixed expectations. The menu table needs no setup; the other tests run in a
// trading folder with the global messages registered, set state through gTradeContext and other
// global managers, and then call an export. RecordingWnd plays the main, login or subscriber
// window, and its Of serves the message queue before it returns what arrived, so posted messages
// are counted too. Much of that state is global, so tests put back what the next one could trip
// over.
TEST(ModuleMenus, MenuCommandToChildWindow) {
  // A child of -1 means the command opens no window. The last two rows set bits above the low
  // word: 0x10019 gives 1000 as command 25 does, and 0x70000 gives 25 as command 0 does, so only
  // the low 16 bits count.
  const std::pair<UINT, int> table[] = {
      {0, 25},  {1, 24},  {2, 26},  {4, 19},  {5, 20},  {6, 23},  {7, 27},  {8, 28},  {9, 29},
      {10, 30}, {11, 16}, {12, 21}, {13, 31}, {14, 22}, {15, 32}, {16, 43}, {17, 34}, {18, 35},
      {19, 36}, {20, 37}, {37, 17}, {38, 18}, {39, 33}, {40, 44}, {108, 1000}, {3, -1}, {21, -1},
      {33, -1}, {41, -1}, {107, -1}, {109, -1}, {0x10019, 1000}, {0x70000, 25}};
  for (const auto& [command, child] : table) EXPECT_EQ(global_func::MenuCmdToChildId(command), child) << command;
  for (UINT c = 22; c <= 32; ++c) EXPECT_EQ(global_func::MenuCmdToChildId(c), 1000) << c;
}

class Exports : public ModuleFolder {
 protected:
  // The message ids are assigned at run time, so registration has to come before a test subscribes
  // to them or looks them up in a RecordingWnd.
  void SetUp() override {
    ModuleFolder::SetUp();
    ZYNS::RegisterGlobalMessages();
    global_func::RegisterGlobalMsg();
  }
};

TEST_F(Exports, TradePrivilegeByCustomer) {
  for (const char* area : {"bj", "spd"}) {
    zytrade::SetArea(area);
    const bool spd = std::string(area) == "spd";
    for (int id : {21, 28, 35, 36}) EXPECT_EQ(IsTradePrivilegeVaild(id), spd ? 0 : 1) << area << id;
    for (int id : {0, 20, 22, 29, 1000}) EXPECT_EQ(IsTradePrivilegeVaild(id), 1) << area << id;
  }
}

TEST_F(Exports, MenuPrivilegeByCustomer) {
  zytrade::SetArea("bj");
  // Command 108 runs opposite to the rest: refused for "bj" and allowed for "spd", while the
  // commands in the first "spd" loop are refused there and allowed for "bj".
  EXPECT_EQ(IsMenuPrivilegeVaild(108), 0);
  for (int c : {5, 8, 12, 18, 19, 20, 24, 25, 28, 29, 30, 31, 32, 0, 107}) EXPECT_EQ(IsMenuPrivilegeVaild(c), 1) << c;
  zytrade::SetArea("spd");
  EXPECT_EQ(IsMenuPrivilegeVaild(108), 1);
  for (int c : {5, 8, 12, 18, 19, 20, 24, 25, 28, 29, 30, 31, 32}) EXPECT_EQ(IsMenuPrivilegeVaild(c), 0) << c;
  for (int c : {0, 4, 21, 22, 23, 26, 27, 33}) EXPECT_EQ(IsMenuPrivilegeVaild(c), 1) << c;
  // The area is compared case-sensitively, so "SPD" counts as another customer and command 5 is
  // allowed again.
  zytrade::SetArea("SPD");  // not a bank e-account customer
  EXPECT_EQ(IsMenuPrivilegeVaild(5), 1);
}

TEST_F(Exports, HandMenuCommandSendsOnlyForAChildWindow) {
  EXPECT_EQ(HandMenuCommand(25), 0);  // no trade main window
  RecordingWnd main;
  gTradeContext.SetTradeMainWnd(main.hwnd);
  // 21 and 3 map to -1, so the call returns 0 and sends nothing even though a main window is set.
  EXPECT_EQ(HandMenuCommand(21), 0);
  EXPECT_EQ(HandMenuCommand(3), 0);
  EXPECT_TRUE(main.Of(global_msg::popup_child_dlg).empty());
  EXPECT_EQ(HandMenuCommand(25), 1);
  EXPECT_EQ(HandMenuCommand(0), 1);
  const auto sent = main.Of(global_msg::popup_child_dlg);
  ASSERT_EQ(sent.size(), 2u);
  // Child 1000 is shared by several commands, so the command travels in the high word: 25 * 65536
  // + 1000 = 1639400. Command 0 has a child of its own, 25, and sends just that id.
  EXPECT_EQ(sent[0].wp, WPARAM(25 * 65536 + 1000));
  EXPECT_EQ(sent[0].lp, 0);
  EXPECT_EQ(sent[1].wp, WPARAM(25));
  // Takes a child id rather than a menu command, so 31 arrives unchanged. The return value is 0
  // although the message was delivered, so delivery has to be checked on the window.
  EXPECT_EQ(PopupChildDlg(31), 0);
  EXPECT_EQ(main.Of(global_msg::popup_child_dlg).back().wp, WPARAM(31));
}

TEST_F(Exports, PopupChildDlgGoesToTheLoginWindowWithoutAMainWindow) {
  RecordingWnd login;
  hLoginWnd = login.hwnd;
  EXPECT_EQ(HandMenuCommand(25), 0);  // the login window is no trade main window
  EXPECT_EQ(PopupChildDlg(7), 0);
  ASSERT_EQ(login.Of(global_msg::popup_child_dlg).size(), 1u);
  EXPECT_EQ(login.Of(global_msg::popup_child_dlg)[0].wp, WPARAM(7));
  EXPECT_EQ(GetLoginWnd(), login.hwnd);
  // RecordingWnd's destructor only resets the trade main window, so the login handle must be
  // cleared here or it would outlive its window.
  hLoginWnd = nullptr;
}

TEST_F(Exports, TradeStatInfo) {
  CString text = "old";
  GetTradeStatInfoString(text, 1);
  EXPECT_STREQ(text, "交易服务：未连接");
  gCodeTableMgr.ParseTable(zytrade::Table({"code_type", "code_id", "code_desc"}, {{"m_sys_stat", "2", "开市"}}));
  // The status is shown through the code table, "2" under m_sys_stat becoming 开市, and the date
  // gets its dashes. No connection is opened in this test, yet the first line now reads as
  // connected.
  gTradeContext.SetSysStat("2");
  gTradeContext.SetExchDate("20261217");
  GetTradeStatInfoString(text, 0);
  EXPECT_STREQ(text, "交易服务：已连接\n交易状态：开市\n交易日期：2026-12-17");
  gCodeTableMgr.Clear();
}

TEST_F(Exports, ShowTipsListDlgTellsWhetherTipsAreUnread) {
  RecordingWnd main;
  gTradeContext.SetTradeMainWnd(main.hwnd);
  gTipsHandler.Clear();
  ShowTipsListDlg();
  ResultTip tip;
  tip.strMsg = "a";
  const int id = gTipsHandler.Add(tip);
  int total = 0, unread = 0;
  GetTipsCount(&total, &unread);
  EXPECT_EQ(unread, 1);
  ShowTipsListDlg();
  gTipsHandler.SetRead(id);
  ShowTipsListDlg();
  const auto posted = main.Of(global_msg::query_tips);
  ASSERT_EQ(posted.size(), 3u);
  // lParam is 0 with no tips, 2 while one is unread, and 0 again once it has been read.
  EXPECT_EQ(posted[0].lp, 0);
  EXPECT_EQ(posted[1].lp, 2);
  EXPECT_EQ(posted[2].lp, 0);
  for (const auto& p : posted) EXPECT_EQ(p.wp, 0u);
  gTipsHandler.Clear();
}

TEST_F(Exports, SessionTextsCutToTheirBuffers) {
  char buf[64];
  // The 'x' fill makes untouched bytes visible: with no session text the calls return 0 and leave
  // the buffer as it was.
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(GetLoginId(buf), 0);
  EXPECT_EQ(GetUserId(buf), 0);
  EXPECT_EQ(GetCurTradeStock(buf), 0);
  EXPECT_EQ(buf[0], 'x');
  gTradeContext.SetLoginId(std::string(60, 'L'));
  EXPECT_EQ(GetLoginId(buf), 1);
  // 60 letters are cut to 49, and the terminator takes index 49, the last of the 50 bytes.
  EXPECT_EQ(std::string(buf), std::string(49, 'L'));
  EXPECT_EQ(buf[50], 'x');  // nothing past the 50-byte buffer
  RspU80101 login;
  login.user_id = std::string(55, 'U');
  login.area_code = "spd";
  gTradeContext.SetLoginAnswer(login);
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(GetUserId(buf), 1);
  EXPECT_EQ(std::string(buf), std::string(49, 'U'));
  EXPECT_EQ(buf[50], 'x');
  gTradeContext.SetCurInst(InsInfo("ABCDEFGHIJKLMNOPQRST"));
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(GetCurTradeStock(buf), 1);
  // This limit is 16 bytes: 15 of the 20 letters plus the terminator at index 15, so index 16
  // keeps its 'x'.
  EXPECT_EQ(std::string(buf), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(buf[16], 'x');
  gTradeContext.SetCurInst(InsInfo("Au(T+D)"));
  EXPECT_EQ(GetCurTradeStock(buf), 1);
  EXPECT_STREQ(buf, "Au(T+D)");
  CString area;
  GetAreaCode(area);
  EXPECT_STREQ(area, "spd");
}

TEST_F(Exports, LockScreenAndOfflineState) {
  // Both outputs start with values that cannot be the answer, which shows that they are written
  // even when the screen is not locked.
  HWND wnd = reinterpret_cast<HWND>(1);
  int state = -1;
  EXPECT_EQ(GetLockScreen(&wnd, &state), 0);
  EXPECT_EQ(wnd, nullptr);
  EXPECT_EQ(state, 0);
  hLockScreenWnd = reinterpret_cast<HWND>(0x55);
  gTradeContext.SetLockScreen(1);
  EXPECT_EQ(GetLockScreen(&wnd, &state), 1);
  EXPECT_EQ(wnd, reinterpret_cast<HWND>(0x55));
  EXPECT_EQ(IsLockScreen(), 1);
  EXPECT_EQ(GetLockScreen(nullptr, nullptr), 1);
  gTradeContext.SetLockScreen(0);
  hLockScreenWnd = nullptr;
  EXPECT_EQ(IsOffLineMode(), 0);
  gSettingMgr.SetOffline(true);
  EXPECT_EQ(IsOffLineMode(), 1);
  gSettingMgr.SetOffline(false);
  EXPECT_EQ(GetTradeConnectState(), gConnectStateMgr.GetConnectState());
}

TEST_F(Exports, SubscribeOnlyExistingWindows) {
  RecordingWnd wnd;
  const UINT msg = global_msg::update_tips;
  MsgSubscribe(msg, reinterpret_cast<HWND>(0x7777));  // no such window: nothing subscribed
  MsgSubscribe(msg, wnd.hwnd);
  ZYNS::clibc_mgr.Broadcast(msg, 5, 0, false);
  EXPECT_EQ(wnd.Of(msg).size(), 1u);
  MsgUnsubscribe(msg, wnd.hwnd);
  ZYNS::clibc_mgr.Broadcast(msg, 6, 0, false);
  // Of returns everything recorded since the window was made, so a count still at 1 means the
  // second broadcast did not arrive.
  EXPECT_EQ(wnd.Of(msg).size(), 1u);
}

TEST_F(Exports, UpdateStylePostsToTheSubscribers) {
  RecordingWnd wnd;
  MsgSubscribe(::update_style, wnd.hwnd);
  // Starts from the other theme, so the 0 read back below must come from UpdateStyle.
  ZYNS::ui_setting_mgr.SetStyleTheme(1);
  UpdateStyle(0);
  EXPECT_EQ(ZYNS::ui_setting_mgr.GetStyleTheme(), 0);
  EXPECT_EQ(wnd.Of(::update_style).size(), 1u);
  MsgUnsubscribe(::update_style, wnd.hwnd);
}

}  // namespace
