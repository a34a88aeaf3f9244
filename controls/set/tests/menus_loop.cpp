// The popup menu's modal loop: keyboard and pointer choices, closing, sub-menus, what the
// loop discards and what it still serves.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <plat/userheadless.h>

#include <atomic>
#include <thread>
#include <vector>

#include "MenuEx.h"
#include "host_fixture.h"

using ZYNS::CMenuEx;
using ZYNS::CMenuItem;

namespace {

int g_thread_timer_calls = 0;
void CALLBACK ThreadTimer(HWND, UINT, UINT_PTR, DWORD) { ++g_thread_timer_calls; }

struct TestApp : CWinApp {
} test_app;

constexpr UINT kPosted = WM_USER + 6, kSent = WM_USER + 5, kFocusTo = WM_USER + 7, kAsk = WM_USER + 8;

// The message window: records menu shows, commands and a few other messages.
struct MsgHost : host_test::Host {
  std::vector<CMenuEx*> shown;
  std::vector<CMenuItem*> commands;
  int posted = 0, sent = 0, presses = 0, timers = 0, keys = 0;
  HANDLE shown_event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ~MsgHost() override { ::CloseHandle(shown_event); }
  MsgHost() : Host(100, 100, 400, 300) { SetWindowLongPtrA(hwnd, GWLP_WNDPROC, (LONG_PTR)&MsgProc); }
  static LRESULT CALLBACK MsgProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = (MsgHost*)GetWindowLongPtrA(h, GWLP_USERDATA);
    if (self) {
      if (m == CMenuEx::sm_uMsgMenuShow) {
        self->shown.push_back((CMenuEx*)w);
        ::SetEvent(self->shown_event);
      }
      if (m == WM_TIMER) ++self->timers;
      if (m == CMenuEx::sm_uMsgMenuCommand) self->commands.push_back((CMenuItem*)w);
      if (m == kPosted) ++self->posted;
      if (m == kSent) return ++self->sent + 100;
      if (m == kAsk) return self->posted > 0 && self->timers > 0 && g_thread_timer_calls > 0;
      if (m == WM_KEYUP || m == WM_CHAR) ++self->keys;
      if (m == WM_LBUTTONDOWN) ++self->presses;
      if (m == kFocusTo) ::SetFocus((HWND)w);
    }
    return Proc(h, m, w, l);
  }
};

struct Loop : ::testing::Test {
  MsgHost host;
  CMenuEx menu, sub;
  CMenuItem *one, *two, *three, *parent;

  void SetUp() override {
    plat::headless::set_screen_size(1024, 768);
    plat::headless::leave_screen();
    ::SetActiveWindow(host.hwnd);
    ::SetFocus(host.hwnd);
    plat::headless::pump();
    ASSERT_EQ(menu.Create(), 1);
    ASSERT_EQ(sub.Create(), 1);
    one = CMenuItem::New("One(&O)", 1, -1);
    two = CMenuItem::New("Two(&T)", 2, -1);
    three = CMenuItem::New("Three(&D)", 3, -1);
    parent = CMenuItem::New("Sub(&S)", 4, -1);
    for (CMenuItem* i : {one, two, three, parent}) menu.InsertMenuA(i, -1);
    three->Disable(1);
    sub.InsertMenuA(CMenuItem::New("Inner(&I)", 10, -1), -1);
    parent->SetChildMenu(&sub);
  }
  void TearDown() override {
    sub.Destroy();
    menu.Destroy();
    plat::headless::pump();
    plat::headless::set_screen_size(1920, 1080);
  }
  void Keys(std::initializer_list<UINT> keys) {
    for (UINT k : keys) ::PostMessageA(host.hwnd, WM_KEYDOWN, k, 0);
  }
  int Track() {
    int r = menu.TrackPopupMenu(ZYNS::em_menu_below, CRect(120, 120, 200, 140), host.hwnd, nullptr, host.hwnd);
    plat::headless::pump();
    return r;
  }
};

TEST_F(Loop, KeyboardChoosesOnceAndReturnsZero) {
  Keys({VK_DOWN, VK_DOWN, VK_RETURN});
  EXPECT_EQ(Track(), 0);
  ASSERT_EQ(host.commands.size(), 1u);
  EXPECT_EQ(host.commands[0], two);
  EXPECT_FALSE(menu.IsShow());
  EXPECT_EQ(CMenuEx::GetCurMenu(), nullptr);
  ASSERT_FALSE(host.shown.empty());
  EXPECT_EQ(host.shown[0], &menu);
}

TEST_F(Loop, LeftOnRootAndRightWithoutSubMenuDoNothing) {
  Keys({VK_DOWN, VK_LEFT, VK_RIGHT, VK_RETURN});
  Track();
  ASSERT_EQ(host.commands.size(), 1u);
  EXPECT_EQ(host.commands[0], one);
}

TEST_F(Loop, DownSkipsDisabledAndRightOpensSubMenuEscClosesAll) {
  Keys({VK_UP, VK_RIGHT, VK_ESCAPE});  // up from none wraps to the last item: the sub-menu item
  Track();
  EXPECT_TRUE(host.commands.empty());
  ASSERT_EQ(host.shown.size(), 2u);
  EXPECT_EQ(host.shown[1], &sub);
  EXPECT_FALSE(menu.IsShow());
  EXPECT_FALSE(sub.IsShow());
  EXPECT_EQ(CMenuEx::GetCurMenu(), nullptr);
}

TEST_F(Loop, RightThenReturnChoosesInSubMenu) {
  Keys({VK_UP, VK_RIGHT, VK_RETURN});
  Track();
  ASSERT_EQ(host.commands.size(), 1u);
  EXPECT_EQ(host.commands[0]->GetID(), 10u);
  EXPECT_FALSE(sub.IsShow());
}

TEST_F(Loop, HotKeys) {
  // Keypad 1 (0x61) and F1 (0x70) are not the letters a and p; a disabled item's key does
  // nothing; the sub-menu item's key opens its menu.
  Keys({VK_NUMPAD1, VK_F1, 'D', 'S', VK_ESCAPE});
  Track();
  EXPECT_TRUE(host.commands.empty());
  ASSERT_EQ(host.shown.size(), 2u);
  EXPECT_EQ(host.shown[1], &sub);
  Keys({'T'});
  Track();
  ASSERT_EQ(host.commands.size(), 1u);
  EXPECT_EQ(host.commands[0], two);
}

TEST_F(Loop, PointerChoosesAndOpensSubMenuAtOnce) {
  // Items are 40 high from y = 141 (below the anchor, plus the border): item two at 181..221.
  plat::headless::move(150, 200);
  plat::headless::button(150, 200, 0, true);
  plat::headless::button(150, 200, 0, false);
  Track();
  ASSERT_EQ(host.commands.size(), 1u);
  EXPECT_EQ(host.commands[0], two);

  host.shown.clear();
  plat::headless::move(150, 280);  // the sub-menu item: opens on arrival
  plat::headless::press(VK_ESCAPE);  // input, so it comes after the move
  Track();
  ASSERT_EQ(host.shown.size(), 2u);
  EXPECT_EQ(host.shown[1], &sub);
}

TEST_F(Loop, OutsidePressClosesAndReachesItsWindow) {
  plat::headless::move(350, 350);  // on the host, outside the menu
  plat::headless::button(350, 350, 0, true);
  Track();
  EXPECT_FALSE(menu.IsShow());
  EXPECT_TRUE(host.commands.empty());
  EXPECT_EQ(host.presses, 1);
  plat::headless::button(350, 350, 0, false);
  plat::headless::pump();
}

// Posted messages, window and thread timers and cross-thread sends are served inside the loop;
// key input never reaches the focus window as a real message.
TEST_F(Loop, PostedTimersAndSentServedKeysNot) {
  ::PostMessageA(host.hwnd, kPosted, 0, 0);
  ::SetTimer(host.hwnd, 7, 1, nullptr);
  g_thread_timer_calls = 0;
  UINT_PTR thread_timer = ::SetTimer(nullptr, 0, 1, &ThreadTimer);
  ::PostMessageA(host.hwnd, WM_KEYUP, 'A', 0);
  ::PostMessageA(host.hwnd, WM_CHAR, 'a', 0);
  LRESULT answer = 0;
  std::atomic<bool> served{false};
  std::thread other([&] {
    ::WaitForSingleObject(host.shown_event, 10000);
    answer = ::SendMessageA(host.hwnd, kSent, 0, 0);
    // Esc once the posted message and both timers have come (or after a generous wait)
    for (int i = 0; i < 2000 && !served; ++i) {
      served = ::SendMessageA(host.hwnd, kAsk, 0, 0) != 0;
      if (!served) ::Sleep(5);
    }
    ::PostMessageA(host.hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
  });
  menu.TrackPopupMenu(ZYNS::em_menu_below, CRect(120, 120, 200, 140), host.hwnd, nullptr, host.hwnd);
  int posted = host.posted, timers = host.timers, thread_timers = g_thread_timer_calls, keys = host.keys;
  ::KillTimer(host.hwnd, 7);
  ::KillTimer(nullptr, thread_timer);
  other.join();
  plat::headless::pump();
  EXPECT_TRUE(served);
  EXPECT_EQ(answer, 101);
  EXPECT_EQ(host.sent, 1);
  EXPECT_EQ(posted, 1);
  EXPECT_GE(timers, 1);
  EXPECT_GE(thread_timers, 1);
  EXPECT_EQ(keys, 0);
  EXPECT_EQ(CMenuEx::GetCurMenu(), nullptr);
}

// Keyboard selection scrolls a tall menu until the selected item is in view.
TEST_F(Loop, KeyboardScrollsTallMenu) {
  CMenuEx tall;
  ASSERT_EQ(tall.Create(), 1);
  for (int i = 0; i < 30; ++i) tall.InsertMenuA(CMenuItem::New("item", 100 + i, -1), -1);
  tall.InsertMenuA(ZYNS::CSeparateItem::New(), 29);
  Keys({VK_UP, VK_RETURN});  // wraps to the last item
  tall.TrackPopupMenu(ZYNS::em_menu_below, CRect(0, 0, 10, 0), host.hwnd, nullptr, host.hwnd);
  plat::headless::pump();
  ASSERT_EQ(host.commands.size(), 1u);
  EXPECT_EQ(host.commands[0]->GetID(), 129u);
  EXPECT_LT(tall.GetScrollOffset(), 0);
  tall.Destroy();
}

// The focus window losing the focus closes the menus (its subclass sees WM_KILLFOCUS).
TEST_F(Loop, FocusLossCloses) {
  host_test::Host other(600, 500, 100, 100);
  std::thread t([&] {
    ::WaitForSingleObject(host.shown_event, 10000);
    ::SendMessageA(host.hwnd, kFocusTo, (WPARAM)other.hwnd, 0);  // served inside the loop
  });
  Track();
  t.join();
  EXPECT_FALSE(menu.IsShow());
  EXPECT_TRUE(host.commands.empty());
  EXPECT_EQ(::GetFocus(), other.hwnd);
  // The focus window's own procedure is back.
  EXPECT_EQ(::GetWindowLongPtrA(host.hwnd, GWLP_WNDPROC), (LONG_PTR)&MsgHost::MsgProc);
}

TEST_F(Loop, WithoutFocusWindowShowsNothing) {
  ::SetFocus(nullptr);
  EXPECT_EQ(menu.TrackPopupMenu(ZYNS::em_menu_below, CRect(120, 120, 200, 140), host.hwnd, nullptr, nullptr), 0);
  EXPECT_TRUE(host.shown.empty());
  EXPECT_FALSE(menu.IsShow());
}

TEST_F(Loop, SubMenuBesideItsItemScreenshot) {
  // Both menus placed as the loop places them, captured from the screen.
  menu.ShowMenu(ZYNS::em_menu_below, CRect(120, 120, 200, 140));
  menu.SelItem(parent);
  CRect r;
  menu.GetItemRect(parent, r);
  menu.ClientToScreen(&r);
  sub.ShowMenu(ZYNS::em_menu_right, r);
  sub.SelItem(sub.GetNextValidItem(nullptr));
  CRect s;
  ::GetWindowRect(sub.m_hWnd, &s);
  EXPECT_EQ(s.left, r.right + 2);
  EXPECT_EQ(s.top, r.top - 1);
  plat::headless::pump();
  EXPECT_TRUE(plat::headless::capture_screen(std::string(ZY_TEST_BIN_DIR) + "/shots/menu_with_submenu.png"));
  menu.HideMenu();
  EXPECT_FALSE(sub.IsShow());
}

TEST_F(Loop, QuitClosesAndReachesOuterLoop) {
  ::PostQuitMessage(3);
  Track();
  EXPECT_FALSE(menu.IsShow());
  MSG msg;
  ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
