// Registered messages, the shared main window, the library's module handle, the shared
// broadcast manager, the scoped guards and the library's application object.
#include <gtest/gtest.h>

#include <afxwin.h>

#include "ControlFocus.h"
#include "GlobalMsg.h"
#include "Guards.h"
#include "ZYControlsApp.h"
#include "tree_fixture.h"

namespace {

// The test program's own application object: it stays AfxGetApp() with ZYControls loaded.
struct TestApp : CWinApp {
} test_app;

// The message ids are globals that hold 0 until RegisterGlobalMessages fills them. The first pass
// is kept in first[] so that the second registration can be shown to leave each value unchanged.
TEST(GlobalMsg, IdsRegisteredInOrderAndTheSameOnASecondRegistration) {
  UINT* ids[] = {&update_style, &hook_message, &set_main_tab_changer, &sys_stat_change,
                 &show_ctrl_tips, &switch_focus, &splitter_init, &timer};
  const char* names[] = {"update_style", "hook_message", "set_main_tab_changer", "sys_stat_change",
                         "show_ctrl_tips", "switch_focus", "splitter_init", "timer"};
  EXPECT_EQ(button_click, 0u);  // registered by later start-up steps
  ZYNS::RegisterGlobalMessages();
  UINT first[8];
  for (int i = 0; i < 8; ++i) {
    first[i] = *ids[i];
    // RegisterWindowMessage hands out ids from 0xC000 upwards and returns 0 on failure, so this
    // bound also catches a failed registration.
    EXPECT_GE(first[i], 0xC000u) << names[i];
    // The system gives the same id for the same string, so registering the full name again reads
    // back what the library must have used, prefix included.
    EXPECT_EQ(first[i], RegisterWindowMessageA((std::string("global_msg::") + names[i]).c_str())) << names[i];
    if (i) { EXPECT_NE(first[i], first[i - 1]); }
  }
  ZYNS::RegisterGlobalMessages();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(*ids[i], first[i]) << names[i];
  EXPECT_EQ(button_click, 0u);
}

TEST(GlobalMsg, MainWindow) {
  EXPECT_EQ(GetMainWindow(), nullptr);
  tree_test::Window wnd;
  EXPECT_EQ(SetMainWindow(wnd), wnd.hwnd);
  EXPECT_EQ(ZYNS::GetMainWindow(), wnd.hwnd);
  EXPECT_EQ(SetMainWindow((HWND)0x1234), (HWND)0x1234);  // returned as given
  // Null is accepted as a value and clears the handle, which also leaves the state as this test
  // found it.
  EXPECT_EQ(SetMainWindow(nullptr), nullptr);
  EXPECT_EQ(GetMainWindow(), nullptr);
}

TEST(GlobalMsg, ModuleHandleFoundOnceAndItsCursors) {
  // null until the start-up step has run (this test program never ran it before)
  EXPECT_EQ(GetZYControlsDllHandle(), nullptr);
  ZYNS::FindZYControlsDllHandle();
  HINSTANCE h = GetZYControlsDllHandle();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h, GetModuleHandleA("ZYControls.dll"));
  EXPECT_NE(h, GetModuleHandleA("ZYTools.dll"));
  ZYNS::FindZYControlsDllHandle();
  EXPECT_EQ(GetZYControlsDllHandle(), h);
  // the splitter cursors are the library's resources
  EXPECT_NE(LoadCursorA(h, MAKEINTRESOURCEA(30980)), nullptr);
  EXPECT_NE(LoadCursorA(h, MAKEINTRESOURCEA(30981)), nullptr);
  // The program itself has no cursor under this id, so the loads above can only have been served
  // by the library's module.
  EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(30980)), nullptr);
}

TEST(ModuleState, ResourcesLoadFromTheGivenModuleWhileItLives) {
  HINSTANCE lib = GetModuleHandleA("ZYControls.dll");
  ASSERT_NE(lib, nullptr);
  HINSTANCE before = AfxGetResourceHandle();
  EXPECT_EQ(LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(30980)), nullptr);
  {
    // While the guard lives, AfxGetResourceHandle answers with the given module. The same cursor
    // id therefore fails before the scope, loads inside it and fails again after it.
    ZYNS::CModuleState state(lib);
    EXPECT_EQ(AfxGetResourceHandle(), lib);
    EXPECT_NE(LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(30980)), nullptr);
    {
      ZYNS::CModuleState inner(GetModuleHandleA(nullptr));
      EXPECT_EQ(LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(30980)), nullptr);
    }
    // The inner guard has to bring back the handle it found, which is the library's, and not the
    // one in force before the outer guard.
    EXPECT_EQ(AfxGetResourceHandle(), lib);
  }
  EXPECT_EQ(AfxGetResourceHandle(), before);
  EXPECT_EQ(LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(30980)), nullptr);
}

TEST(Application, TheProgramKeepsItsOwnWithTheLibraryLoaded) {
  // A CWinApp registers itself as the current application when it is constructed, so comparing
  // addresses shows that loading the library displaced neither the application nor the main thread
  // object.
  EXPECT_EQ(AfxGetApp(), &test_app);
  EXPECT_EQ(AfxGetThread(), &test_app);
  EXPECT_EQ(test_app.m_hInstance, GetModuleHandleA(nullptr));
}

// The guards nest by counting on the application object: the count runs 0, 1, 2, 1, 0 as the
// scopes open and close.
TEST(Application, WaitCursorOfTheApplication) {
  EXPECT_EQ(test_app.m_nWaitCursorCount, 0);
  {
    ZYNS::CWaitCursor outer;
    EXPECT_EQ(test_app.m_nWaitCursorCount, 1);
    {
      ZYNS::CWaitCursor inner;
      EXPECT_EQ(test_app.m_nWaitCursorCount, 2);
    }
    EXPECT_EQ(test_app.m_nWaitCursorCount, 1);
  }
  EXPECT_EQ(test_app.m_nWaitCursorCount, 0);
}

TEST(Guards, NestedDcRestoresRestoreInReverse) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  SetTextColor(dc, RGB(1, 1, 1));
  {
    ZYNS::CDcRestores outer(dc);
    SetTextColor(dc, RGB(2, 2, 2));
    {
      ZYNS::CDcRestores inner(dc);
      SetTextColor(dc, RGB(3, 3, 3));
    }
    // Leaving the inner scope undoes only its own change, from colour 3 back to 2; the outer guard
    // then goes from 2 back to 1.
    EXPECT_EQ(GetTextColor(dc), RGB(2, 2, 2));
  }
  EXPECT_EQ(GetTextColor(dc), RGB(1, 1, 1));
  { ZYNS::CDcRestores none(nullptr); }  // nothing on destruction
  DeleteDC(dc);
}

TEST(Guards, GdiHandleDeletesItsObject) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  ASSERT_NE(pen, nullptr);
  {
    // The guard takes over the pen, so the test must not delete it as well.
    ZYNS::CGdiHandle h(pen);
    EXPECT_EQ((HPEN)h, pen);
    LOGPEN lp{};
    // GetObject returns 0 for a handle that is no longer a GDI object, which makes it a probe for
    // whether the pen still exists.
    EXPECT_NE(GetObjectA(pen, sizeof lp, &lp), 0);
  }
  LOGPEN lp{};
  EXPECT_EQ(GetObjectA(pen, sizeof lp, &lp), 0);  // deleted
  { ZYNS::CGdiHandle none(nullptr); }
}

TEST(SharedManagers, BroadcastManagerReachesSubscribers) {
  struct Rec {
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
      // A static window procedure has no captures, so the counter is reached through the window's
      // user data. That is set only after creation, before this message is first broadcast.
      if (m == WM_APP + 7) ++*(int*)GetWindowLongPtrA(h, GWLP_USERDATA);
      return DefWindowProcA(h, m, w, l);
    }
  };
  WNDCLASSA wc{};
  wc.lpfnWndProc = Rec::Proc;
  wc.lpszClassName = "tree_broadcast_rec";
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "tree_broadcast_rec", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  int got = 0;
  SetWindowLongPtrA(h, GWLP_USERDATA, (LONG_PTR)&got);
  ZYNS::clibc_mgr.Subscribe(WM_APP + 7, h);
  // The count is read without pumping messages in between, so with these arguments delivery must
  // be complete when Broadcast returns.
  ZYNS::clibc_mgr.Broadcast(WM_APP + 7, 0, 0, false);
  EXPECT_EQ(got, 1);
  ZYNS::clibc_mgr.Unsubscribe(WM_APP + 7, h);
  ZYNS::clibc_mgr.Broadcast(WM_APP + 7, 0, 0, false);
  EXPECT_EQ(got, 1);
  DestroyWindow(h);
}

}  // namespace
