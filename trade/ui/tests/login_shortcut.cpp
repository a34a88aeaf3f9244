// The short-cut keys: the built-in table, the file's lists, the key codes with modifiers, the
// announcement through the keyboard hook at most once per 100 ms, never while the main
// window is disabled, the event always passed on.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include <chrono>
#include <thread>

#include "GlobalMsg.h"
#include "ShortCutMgr.h"
#include "ZYControlsApp.h"
#include "trade_fixture.h"

namespace zytrade {
namespace {

namespace hl = plat::headless;

// The actions the sink window received.
std::vector<WPARAM>& Received() {
  static std::vector<WPARAM> r;
  return r;
}

LRESULT CALLBACK SinkProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == global_msg::short_cut_key && msg) Received().push_back(wp);
  return DefWindowProcA(h, msg, wp, lp);
}

class ShortCuts : public TradeFolder {
 protected:
  void SetUp() override {
    TradeFolder::SetUp();
    Configure("");
    ZYNS::RegisterGlobalMessages();
    global_func::RegisterGlobalMsg();
    WNDCLASSA wc{};
    wc.lpfnWndProc = SinkProc;
    wc.lpszClassName = "ShortCutSink";
    RegisterClassA(&wc);
    Received().clear();
    sink = CreateWindowExA(0, "ShortCutSink", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(sink);
    ::SetFocus(sink);
    ZYNS::clibc_mgr.Subscribe(global_msg::short_cut_key, sink);
  }
  void TearDown() override {
    gShortCutMgr.Stop();
    ZYNS::clibc_mgr.Unsubscribe(global_msg::short_cut_key, sink);
    DestroyWindow(sink);
    TradeFolder::TearDown();
  }
  // The actions announced to the sink while the queue is pumped.
  std::vector<WPARAM> Announced() {
    hl::pump();
    std::vector<WPARAM> out = Received();
    Received().clear();
    return out;
  }
  static void WaitPast100ms() { std::this_thread::sleep_for(std::chrono::milliseconds(120)); }
  HWND sink = nullptr;
};

TEST_F(ShortCuts, BuiltInTableAndKeyCodes) {
  gShortCutMgr.Start();
  EXPECT_EQ(gShortCutMgr.GetCount(), 17u);
  int action = -1;
  EXPECT_TRUE(gShortCutMgr.GetAction(action, VK_F5));
  EXPECT_EQ(action, 7);
  EXPECT_TRUE(gShortCutMgr.GetAction(action, 0x120051));
  EXPECT_EQ(action, 14);
  EXPECT_FALSE(gShortCutMgr.GetAction(action, 0x110070));  // Ctrl+F1
  hl::key_down(VK_CONTROL);
  hl::pump();
  EXPECT_EQ(CShortCutMgr::MakeKeyCode(VK_F1), 0x110070);
  hl::key_down(VK_MENU);
  hl::pump();
  EXPECT_EQ(CShortCutMgr::MakeKeyCode('F'), 0x120046);  // Alt wins over Ctrl
  hl::key_up(VK_MENU);
  hl::key_up(VK_CONTROL);
  hl::pump();
  EXPECT_EQ(CShortCutMgr::MakeKeyCode(VK_F2), VK_F2);
}

TEST_F(ShortCuts, FileListsReplaceOrAreIgnored) {
  WriteFile("Setting/ShortCutKey.ini", "[Info]\r\nAllColumnIDs=116\xA1\xC4" "117\xA1\xC4\r\nAllColumnNames=F5\xA1\xC4\r\n"
                                       "AllTypes=3\xA1\xC4" "4\xA1\xC4\r\n");
  gShortCutMgr.Start();
  EXPECT_EQ(gShortCutMgr.GetCount(), 17u);  // unequal lists: the built-in table
  gShortCutMgr.Stop();
  WriteFile("Setting/ShortCutKey.ini", "[Info]\r\nAllColumnIDs=116\xA1\xC4\r\nAllColumnNames=F5\xA1\xC4\r\nAllTypes=21\xA1\xC4\r\n");
  gShortCutMgr.Start();
  EXPECT_EQ(gShortCutMgr.GetCount(), 1u);
  int action = 0;
  EXPECT_TRUE(gShortCutMgr.GetAction(action, VK_F5));
  EXPECT_EQ(action, 21);
  EXPECT_FALSE(gShortCutMgr.GetAction(action, VK_F6));
}

TEST_F(ShortCuts, HookAnnouncesOncePer100ms) {
  gShortCutMgr.Start();
  EXPECT_TRUE(gShortCutMgr.IsHooked());
  WaitPast100ms();
  hl::press(VK_F5);
  hl::press(VK_F5);  // within 100 ms of the first
  EXPECT_EQ(Announced(), (std::vector<WPARAM>{7}));
  WaitPast100ms();
  hl::key_down(VK_MENU);
  hl::press('Q');
  hl::key_up(VK_MENU);
  EXPECT_EQ(Announced(), (std::vector<WPARAM>{14}));
  WaitPast100ms();
  hl::press('A');  // not in the table
  EXPECT_TRUE(Announced().empty());
  // A disabled main window (a modal dialog is open) announces nothing.
  HWND main = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND before = ZYNS::GetMainWindow();
  ZYNS::SetMainWindow(main);
  EnableWindow(main, FALSE);
  WaitPast100ms();
  hl::press(VK_F5);
  EXPECT_TRUE(Announced().empty());
  ZYNS::SetMainWindow(before);
  DestroyWindow(main);
  // Stop removes the hook; a second Start installs one again.
  gShortCutMgr.Stop();
  EXPECT_FALSE(gShortCutMgr.IsHooked());
  WaitPast100ms();
  hl::press(VK_F5);
  EXPECT_TRUE(Announced().empty());
  gShortCutMgr.Start();
  EXPECT_TRUE(gShortCutMgr.IsHooked());
  hl::press(VK_F5);
  EXPECT_EQ(Announced(), (std::vector<WPARAM>{7}));
}

}  // namespace
}  // namespace zytrade
