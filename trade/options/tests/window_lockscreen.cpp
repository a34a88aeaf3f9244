// The lock screen's system commands: only the restore id itself brings it to the front.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include "GlobalMsg.h"
#include "LockScreenDlg.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "options_fixture.h"

namespace options_test {
namespace {

// The trade main window's side: counts the shutdown questions the close asks, answers no.
struct ShutdownMain {
  static int& Asked() {
    static int n = 0;
    return n;
  }
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == global_msg::sys_shutdown) {
      ++Asked();
      *reinterpret_cast<int*>(l) = 0;
      return 0;
    }
    return DefWindowProcA(h, m, w, l);
  }
  HWND wnd = nullptr;
  ShutdownMain() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "lock_restore_main";
    RegisterClassA(&wc);
    wnd = CreateWindowExA(0, "lock_restore_main", "other", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                          nullptr, nullptr);
    gTradeContext.SetTradeMainWnd(wnd);
    Asked() = 0;
  }
  ~ShutdownMain() {
    gTradeContext.SetTradeMainWnd(nullptr);
    DestroyWindow(wnd);
  }
};

struct SysCase {
  UINT id;
  bool restored;    // not minimised afterwards
  bool foreground;  // the lock window is the foreground window afterwards
  int asked;        // shutdown questions (the close handling of the lock screen)
};

class LockRestore : public OptionsFolder, public ::testing::WithParamInterface<SysCase> {};

TEST_P(LockRestore, CommandOnTheMinimisedWindow) {
  const SysCase c = GetParam();
  gSettingMgr.SetSystemInt("AutoLockScreenFreeTime", 0);
  ShutdownMain main;
  CLockScreenDlg dlg(nullptr);
  ASSERT_TRUE(dlg.Create(CLockScreenDlg::IDD, nullptr));
  dlg.ShowWindow(SW_SHOW);
  dlg.ShowWindow(SW_MINIMIZE);
  ASSERT_TRUE(dlg.IsIconic());
  SetForegroundWindow(main.wnd);
  ASSERT_EQ(GetForegroundWindow(), main.wnd);

  dlg.SendMessage(WM_SYSCOMMAND, c.id, 0);
  hl::pump();
  EXPECT_EQ(!dlg.IsIconic(), c.restored) << std::hex << c.id;
  EXPECT_EQ(GetForegroundWindow() == dlg.m_hWnd, c.foreground) << std::hex << c.id;
  EXPECT_EQ(ShutdownMain::Asked(), c.asked) << std::hex << c.id;
  EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
  dlg.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Commands, LockRestore,
                         ::testing::Values(SysCase{SC_RESTORE, true, true, 0}, SysCase{SC_RESTORE + 1, true, false, 0},
                                           SysCase{SC_MINIMIZE, false, false, 0}, SysCase{SC_CLOSE, false, false, 1}));

// A key on the window itself changes nothing.
TEST_F(OptionsFolder, LockScreenKeyChangesNothing) {
  gSettingMgr.SetSystemInt("AutoLockScreenFreeTime", 0);
  ShutdownMain main;
  CLockScreenDlg dlg(nullptr);
  ASSERT_TRUE(dlg.Create(CLockScreenDlg::IDD, nullptr));
  dlg.GetPwdEdit().SetText("abc");
  dlg.SendMessage(WM_KEYDOWN, 'X', 1);
  hl::pump();
  std::string typed;
  dlg.GetPwdEdit().GetText(typed);
  EXPECT_EQ(typed, "abc");
  EXPECT_EQ(ShutdownMain::Asked(), 0);
  EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
  dlg.DestroyWindow();
}

}  // namespace
}  // namespace options_test
