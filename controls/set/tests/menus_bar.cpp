// The menu bar in a window's client area: captions, hot tracking, opening and switching
// menus by pointer and keys, the Alt mode, and what reaches the owner.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <plat/userheadless.h>

#include <vector>

#include "GlobalMsg.h"
#include "HookMgr.h"
#include "MenuBar.h"
#include "ProcessHelper.h"
#include "ZYControlsApp.h"

using ZYNS::CMenuBar;
using ZYNS::CMenuBarItem;
using ZYNS::CMenuEx;
using ZYNS::CMenuItem;

namespace {

// Runs a CMenuBar in a headless owner window, feeds it pointer and key input, and checks which
// menus opened, what was selected and which presses still reached the owner. SetUp builds a root
// menu of four captions, hangs a popup on each and creates the bar from that root. Tests queue
// their input before pumping, because an open menu runs its own loop and the Esc that ends it must
// already be waiting. Owner records shows as they happen, so menus can be checked after they have
// closed. The bar is one shared object, and TearDown deletes it before the menus it refers to.
struct TestApp : CWinApp {
} test_app;

// The owner and message window: records menu shows (with the selection at that time),
// commands and the presses it receives.
struct Owner {
  HWND hwnd = nullptr;
  std::vector<CMenuEx*> shown;
  // Parallel to shown: both are pushed on the same message, so shown_sel[i] is the selection of
  // shown[i].
  std::vector<CMenuItem*> shown_sel;
  // Counts presses that arrive at the window procedure; one the bar keeps for itself does not show
  // up here.
  int lpresses = 0, rpresses = 0;

  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // The pointer is stored after CreateWindowExA returns, so messages sent during creation find
    // null and go straight to the default procedure.
    if (auto* self = (Owner*)GetWindowLongPtrA(h, GWLP_USERDATA)) {
      if (m == CMenuEx::sm_uMsgMenuShow) {
        self->shown.push_back((CMenuEx*)w);
        self->shown_sel.push_back(((CMenuEx*)w)->GetSelItem());
      }
      if (m == WM_LBUTTONDOWN) ++self->lpresses;
      if (m == WM_RBUTTONDOWN) ++self->rpresses;
    }
    return DefWindowProcA(h, m, w, l);
  }
  Owner() {
    // A class name can be registered once per process, while an Owner is built for each test and
    // some tests make a second.
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = Proc;
      wc.lpszClassName = "menu_bar_owner";
      RegisterClassA(&wc);
      registered = true;
    }
    // A popup without a frame has its client origin at its window corner (100, 100). The screen
    // positions computed by Caption rely on that.
    hwnd = CreateWindowExA(0, "menu_bar_owner", "owner", WS_POPUP | WS_VISIBLE, 100, 100, 600, 300, nullptr, nullptr,
                           nullptr, nullptr);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)this);
  }
  ~Owner() { DestroyWindow(hwnd); }
};

struct Bar : ::testing::Test {
  // Declared first, so it is destroyed last and its window outlives the menus below.
  Owner owner;
  CMenuBar* bar = nullptr;
  CMenuEx menus[4], inner;
  CMenuEx root;  // menu data: one command item per caption
  // The entry for Help stays null, since its menu gets no items.
  CMenuItem* firsts[4]{};
  CMenuItem* inner_parent = nullptr;
  static constexpr int kTop = 100 + 5;  // bar offset (10, 5) in the owner at (100, 100)

  void SetUp() override {
    plat::headless::set_screen_size(1024, 768);
    plat::headless::leave_screen();
    ::SetForegroundWindow(owner.hwnd);
    ::SetActiveWindow(owner.hwnd);
    ::SetFocus(owner.hwnd);
    plat::headless::pump();
    ASSERT_EQ(root.Create(), 1);
    ASSERT_EQ(inner.Create(), 1);
    inner.InsertMenuA(CMenuItem::New("Inner", 50, -1), -1);
    const char* caps[4] = {"File(&F)", "Edit(&E)", "View(&V)", "Help(&H)"};
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(menus[i].Create(), 1);
      auto* cap = CMenuItem::New(caps[i], 100 + i, -1);
      root.InsertMenuA(cap, -1);
      if (i != 3) {  // Help has an empty menu
        // Item ids are 10 * i + 1 and 10 * i + 2, so View holds 21 and 22. None meets the caption
        // ids 100 to 103 or the 50 used in inner.
        firsts[i] = CMenuItem::New("first", 10 * i + 1, -1);
        menus[i].InsertMenuA(firsts[i], -1);
        menus[i].InsertMenuA(CMenuItem::New("second", 10 * i + 2, -1), -1);
      }
      cap->SetChildMenu(&menus[i]);
    }
    // File's first item carries a sub-menu, so the Right key has something to open there instead
    // of moving along the bar.
    inner_parent = firsts[0];
    inner_parent->SetChildMenu(&inner);
    bar = CMenuBar::CreateObject();
    bar->SetOwner(owner.hwnd, CPoint(10, 5));
    // The third argument picks client-area mode; the non-client test passes FALSE.
    ASSERT_TRUE(bar->Create(&root, owner.hwnd, TRUE, TRUE));
    ASSERT_EQ(bar->GetItemCount(), 4);
    // Edit stays disabled for the whole fixture. The tests for hot tracking, key switching and hot
    // keys count on it being passed over.
    bar->GetItem(1)->Disable(1);
  }
  void TearDown() override {
    // The bar goes first, while the root menu and popups it points to still exist.
    CMenuBar::DeleteObject();
    plat::headless::pump();
    for (auto& m : menus) m.Destroy();
    inner.Destroy();
    root.Destroy();
    plat::headless::pump();
    // The screen size is shared by the process, so it is put back for the tests that follow.
    plat::headless::set_screen_size(1920, 1080);
  }
  // Screen centre of caption i.
  POINT Caption(int i) {
    CRect r;
    bar->GetItemRect(bar->GetItem(i), r);
    // GetItemRect is relative to the bar, so the owner's corner and the bar's offset are added: a
    // centre at bar x 40 would be clicked at screen x 150.
    return POINT{100 + 10 + r.CenterPoint().x, kTop + r.CenterPoint().y};
  }
  void Click(POINT p) {
    plat::headless::move(p.x, p.y);
    plat::headless::button(p.x, p.y, 0, true);
    plat::headless::button(p.x, p.y, 0, false);
  }
};

TEST_F(Bar, ItemsFromMenuAndBadIndexes) {
  CMenuEx data;
  ASSERT_EQ(data.Create(), 1);
  for (const char* t : {"A", "-", "B", "-", "C"}) {
    if (t[0] == '-')
      data.InsertMenuA(ZYNS::CSeparateItem::New(), -1);
    else
      data.InsertMenuA(CMenuItem::New(t, 1, -1), -1);
  }
  bar->SetMenu(&data);
  // The four captions of SetUp are replaced, and separators make no caption: five entries give
  // three items.
  ASSERT_EQ(bar->GetItemCount(), 3);
  EXPECT_STREQ(bar->GetItem(2)->GetText(), "C");
  EXPECT_EQ(bar->GetItem(3), nullptr);
  EXPECT_EQ(bar->GetItem(-1), nullptr);
  // Indexes outside the list are ignored, so the count stays at 3.
  bar->DeleteItem(7);
  bar->DeleteItem(-1);
  EXPECT_EQ(bar->GetItemCount(), 3);
  // A position past the end appends: 99 becomes 3, the index returned.
  EXPECT_EQ(bar->InsertItem(CMenuBarItem::New("D"), nullptr, 99), 3);
  EXPECT_EQ(bar->InsertItem(CMenuBarItem::New("E"), nullptr, 0), 0);
  EXPECT_EQ(bar->GetItem(0)->GetOwnerBar(), bar);
  EXPECT_EQ(bar->GetItem(0)->GetOwnerMenu(), nullptr);
  // Lays the bar out again with D and E included before the sizes are read.
  bar->RecalcRect();
  SIZE s;
  bar->GetSize(s);
  int sum = 0;
  for (int i = 0; i < bar->GetItemCount(); ++i) sum += bar->GetItem(i)->GetWidth();
  EXPECT_EQ(s.cx, sum);
  EXPECT_EQ(s.cy, 30);
  EXPECT_GT(bar->GetItem(0)->GetWidth(), 30);  // caption plus 15 on each side
  // Detaches the bar from data, a local menu destroyed just below while the bar lives on until
  // TearDown.
  bar->SetMenu(nullptr);
  EXPECT_EQ(bar->GetItemCount(), 0);
  data.Destroy();
}

TEST_F(Bar, SubMenuKeepsItsParentItem) {
  EXPECT_EQ(bar->GetItem(0)->GetChildMenu(), &menus[0]);
  EXPECT_EQ(menus[0].GetParentMenuItem(), root.GetItem(0));
}

TEST_F(Bar, HotCaptionPainted) {
  POINT p = Caption(0);
  plat::headless::move(p.x, p.y);
  plat::headless::pump();
  EXPECT_EQ(bar->GetSelItem(), bar->GetItem(0));
  // Hovering alone gives the activate state; no press has been made.
  EXPECT_EQ(bar->GetState(), CMenuBar::em_state_activate);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(plat::headless::window_pixels(owner.hwnd, &px, &w, &h));
  // Rows are w pixels wide, and the mask drops the alpha byte so that colours compare as 0xRRGGBB.
  auto at = [&](int x, int y) { return px[y * w + x] & 0xFFFFFF; };  // BGRA: 0xRRGGBB
  CRect r0, r2;
  bar->GetItemRect(bar->GetItem(0), r0);
  bar->GetItemRect(bar->GetItem(2), r2);
  // Samples the leftmost column, 10 rows below the bar's top, where the border is drawn rather
  // than the fill.
  EXPECT_EQ(at(10 + r0.left, 5 + 10), 0x3399FFu);     // hot caption: the activate border
  EXPECT_EQ(at(10 + r2.left + 2, 5 + 3), 0x383838u);  // another: the default background
  EXPECT_TRUE(plat::headless::capture_window(owner.hwnd, std::string(ZY_TEST_BIN_DIR) + "/shots/menu_bar_hot.png"));

  // A disabled caption does not highlight.
  p = Caption(1);
  plat::headless::move(p.x, p.y);
  plat::headless::pump();
  // Moving from File to Edit clears the selection; File does not stay hot.
  EXPECT_EQ(bar->GetSelItem(), nullptr);
}

TEST_F(Bar, PointerOpensAndSwitchesWithFirstItemSelected) {
  Click(Caption(0));
  POINT p = Caption(2);
  // With File open, a move onto View is enough to switch; no second press is made.
  plat::headless::move(p.x, p.y);
  plat::headless::press(VK_ESCAPE);
  plat::headless::pump();
  ASSERT_EQ(owner.shown.size(), 2u);
  EXPECT_EQ(owner.shown[0], &menus[0]);
  EXPECT_EQ(owner.shown[1], &menus[2]);
  // View's first item was already selected when its show message arrived.
  EXPECT_EQ(owner.shown_sel[1], firsts[2]);
  EXPECT_FALSE(menus[2].IsShow());
  EXPECT_EQ(bar->GetState(), CMenuBar::em_state_idle);
  EXPECT_EQ(bar->GetSelItem(), nullptr);
  EXPECT_EQ(owner.lpresses, 0);  // the caption press is the bar's
}

// Esc ends the loop; the bar's closing after it posts no 0x401 that would end the next
// menu's loop at once.
TEST_F(Bar, EscLeavesNoCloseMessageBehind) {
  Click(Caption(0));
  plat::headless::press(VK_ESCAPE);
  int late = 0;
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {  // the pump by hand: thread messages seen
    // WM_USER + 1 is 0x401. A null window marks a thread message, which DispatchMessageA hands to
    // no window procedure, so it has to be caught here.
    if (!msg.hwnd && msg.message == WM_USER + 1) ++late;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  ASSERT_EQ(owner.shown.size(), 1u);
  EXPECT_FALSE(menus[0].IsShow());
  EXPECT_EQ(bar->GetState(), CMenuBar::em_state_idle);
  EXPECT_EQ(late, 0);
  EXPECT_EQ(CMenuEx::GetCurMenu(), nullptr);
}

TEST_F(Bar, ClickingTheOpenCaptionClosesIt) {
  Click(Caption(0));
  Click(Caption(0));
  plat::headless::pump();
  // One show, not two: the second press closes the menu and does not open it again.
  ASSERT_EQ(owner.shown.size(), 1u);
  EXPECT_FALSE(menus[0].IsShow());
  // Rules out just the show state, because the pointer still rests on File and the caption may be
  // hot.
  EXPECT_EQ(bar->GetState() == CMenuBar::em_state_show, false);
}

TEST_F(Bar, DisabledCaptionNeverOpens) {
  Click(Caption(1));
  plat::headless::pump();
  EXPECT_TRUE(owner.shown.empty());
  EXPECT_EQ(owner.lpresses, 1);  // not the bar's: passed on
}

TEST_F(Bar, RightPressOnCaptionNotPassedOn) {
  POINT p = Caption(2);
  plat::headless::click(p.x, p.y, 1);
  // The control press: it lands in the owner but below the bar, so it must be counted. A total of
  // 1 shows that the caption press was held back and this one was not.
  plat::headless::click(400, 300, 1);
  plat::headless::pump();
  EXPECT_EQ(owner.rpresses, 1);
}

TEST_F(Bar, LeftSwitchesBackSkippingDisabledAndEmptyWrapping) {
  // From File, Left wraps past Help (empty menu) to View; Left again skips Edit (disabled)
  // back to File.
  Click(Caption(0));
  plat::headless::press(VK_LEFT);
  plat::headless::press(VK_LEFT);
  plat::headless::press(VK_ESCAPE);
  plat::headless::pump();
  // File by the click, then View, then File again; the skipped captions produce no show.
  ASSERT_EQ(owner.shown.size(), 3u);
  EXPECT_EQ(owner.shown[1], &menus[2]);
  EXPECT_EQ(owner.shown[2], &menus[0]);
  EXPECT_EQ(owner.shown_sel[1], firsts[2]);
}

TEST_F(Bar, RightOnItemWithSubMenuOpensIt) {
  Click(Caption(0));  // File's first item, selected, has a sub-menu
  plat::headless::press(VK_RIGHT);
  plat::headless::press(VK_ESCAPE);
  plat::headless::pump();
  // View is not among the shows: Right went to the sub-menu and did not move along the bar.
  ASSERT_EQ(owner.shown.size(), 2u);
  EXPECT_EQ(owner.shown[1], &inner);
}

TEST_F(Bar, AltModeSwallowsLettersAndEndsOnPressUndelivered) {
  plat::headless::key_down(VK_MENU);
  plat::headless::key_up(VK_MENU);
  plat::headless::press('E');  // the disabled caption's key: nothing
  plat::headless::press('Q');  // no caption: swallowed
  // A press away from the bar ends the Alt mode and is used up by doing so. Outside the mode the
  // same kind of press reaches the owner.
  plat::headless::button(400, 300, 0, true);
  plat::headless::button(400, 300, 0, false);
  plat::headless::pump();
  EXPECT_TRUE(owner.shown.empty());
  EXPECT_EQ(owner.lpresses, 0);
  EXPECT_FALSE(bar->IsMenuKeyDown());
  EXPECT_EQ(bar->GetSelItem(), nullptr);
}

TEST_F(Bar, AltThenHotKeyOpensItsMenu) {
  plat::headless::press(VK_MENU);
  plat::headless::press('V');
  plat::headless::press(VK_ESCAPE);
  plat::headless::pump();
  ASSERT_EQ(owner.shown.size(), 1u);
  EXPECT_EQ(owner.shown[0], &menus[2]);
  EXPECT_FALSE(bar->IsMenuKeyDown());
}

TEST_F(Bar, QuitEndsAltModeAndReachesOuterLoop) {
  // The timer fires once the Alt loop waits (after the key, input goes first).
  static bool in_mode = false;
  ::SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    // The lambda must capture nothing to convert to a timer callback, so the result goes through a
    // static.
    in_mode = CMenuBar::GetObject()->IsMenuKeyDown();
    ::PostQuitMessage(4);
  });
  plat::headless::press(VK_MENU);
  plat::headless::pump();
  EXPECT_TRUE(in_mode);
  EXPECT_FALSE(bar->IsMenuKeyDown());
  EXPECT_EQ(bar->GetSelItem(), nullptr);
  MSG msg;
  // The Alt loop took the quit message and has to hand it on with its exit code, or the outer loop
  // would never end.
  ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 4u);
}

TEST_F(Bar, AltHeldTogglesOnce) {
  plat::headless::key_down(VK_MENU);
  plat::headless::key_down(VK_MENU);  // auto-repeat: no second toggle
  plat::headless::key_up(VK_MENU);
  // Had the repeated key-down toggled again, the mode would be off and V would open nothing.
  plat::headless::press('V');  // still in the mode: opens View
  plat::headless::press(VK_ESCAPE);
  plat::headless::pump();
  ASSERT_EQ(owner.shown.size(), 1u);
  EXPECT_EQ(owner.shown[0], &menus[2]);
}

// Subscriber is a plain callback with no object of its own, so the list reaches it through this
// pointer. Null means that nothing is being collected.
std::vector<ZYNS::st_hook_msg_info>* g_seen = nullptr;
LRESULT CALLBACK Subscriber(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (::hook_message && m == ::hook_message && g_seen) g_seen->push_back(*(ZYNS::st_hook_msg_info*)w);
  return DefWindowProcA(h, m, w, l);
}

// The bar's hook, installed after the library's, sees keys first and keeps Alt to itself.
TEST_F(Bar, AltNeverReachesTheLibraryHook) {
  if (!::hook_message) ZYNS::RegisterGlobalMessages();
  // The bar from SetUp installed its hook first. It is deleted and made again after
  // InitKeyboardHook, because Windows calls the hook installed last before the earlier ones.
  CMenuBar::DeleteObject();
  ZYNS::hook_mgr.InitKeyboardHook();
  bar = CMenuBar::CreateObject();
  bar->SetOwner(owner.hwnd, CPoint(10, 5));
  ASSERT_TRUE(bar->Create(&root, owner.hwnd, TRUE, TRUE));
  WNDCLASSA wc{};
  wc.lpfnWndProc = Subscriber;
  wc.lpszClassName = "menu_bar_hook_subscriber";
  RegisterClassA(&wc);
  HWND sub = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  std::vector<ZYNS::st_hook_msg_info> seen;
  g_seen = &seen;
  ZYNS::clibc_mgr.Subscribe(::hook_message, sub);
  plat::headless::press(VK_MENU);
  plat::headless::press(VK_MENU);  // the mode off: later keys go their normal way
  plat::headless::press('Q');
  plat::headless::click(400, 300);  // ends the Alt loop
  plat::headless::pump();
  // Cleared before the cleanup, since seen is a local and later hook messages must not be written
  // to it.
  g_seen = nullptr;
  ZYNS::clibc_mgr.Unsubscribe(::hook_message, sub);
  ZYNS::hook_mgr.ReleaseKeyboardHook();
  DestroyWindow(sub);
  int alt = 0, q = 0;
  for (auto& i : seen) {
    // Each comparison adds 0 or 1, so these count the records whose param1 is that key, both
    // presses and releases.
    alt += i.param1 == VK_MENU;
    q += i.param1 == 'Q';
  }
  EXPECT_EQ(alt, 0);
  EXPECT_EQ(q, 2);  // down and up
}

TEST_F(Bar, AltWithAnotherWindowInFrontDoesNothing) {
  // A second window with its own counters takes the foreground, leaving the bar's owner behind it.
  Owner dialog;
  int dialog_keys = 0;
  ::SetForegroundWindow(dialog.hwnd);
  ::SetActiveWindow(dialog.hwnd);
  ::SetFocus(dialog.hwnd);
  plat::headless::pump();
  plat::headless::press(VK_MENU);
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) ++dialog_keys;
  // Alt arrives as WM_SYSKEYDOWN, so both kinds are counted. Zero means the front window is not
  // told of the key either.
  EXPECT_EQ(dialog_keys, 0);
  EXPECT_FALSE(bar->IsMenuKeyDown());
  EXPECT_EQ(bar->GetSelItem(), nullptr);
}

// Non-client mode: the bar sits in the owner's frame, offset from its window corner, and
// opens its menus from non-client presses.
TEST_F(Bar, NonClientModeOpensBelowTheCaption) {
  CMenuBar::DeleteObject();
  HWND framed = CreateWindowExA(0, "menu_bar_owner", "framed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 500, 300,
                                nullptr, nullptr, nullptr, nullptr);
  // The framed window reports to the fixture's Owner, so shows are recorded in the same lists
  // whichever of the two windows receives them.
  SetWindowLongPtrA(framed, GWLP_USERDATA, (LONG_PTR)&owner);
  ::SetForegroundWindow(framed);
  ::SetActiveWindow(framed);
  ::SetFocus(framed);
  bar = CMenuBar::CreateObject();
  bar->SetOwner(framed, CPoint(4, 2));
  ASSERT_TRUE(bar->Create(&root, owner.hwnd, FALSE, TRUE));
  // Fixes the height so the press below can aim at the middle, 8 rows down.
  bar->SetHeight(16);
  CRect client;
  ZYNS::GetClientRectEx(framed, client);
  // The press lands at y = 50 + 2 + 8 = 60. If the client area began at or above that row, it
  // would be a client press and the test would prove nothing.
  ASSERT_GT(client.top, 50 + 2 + 8);  // the bar's middle is in the frame
  CRect r;
  bar->GetItemRect(bar->GetItem(0), r);
  Click(POINT{50 + 4 + r.CenterPoint().x, 50 + 2 + 8});
  plat::headless::press(VK_ESCAPE);
  plat::headless::pump();
  ASSERT_EQ(owner.shown.size(), 1u);
  EXPECT_EQ(owner.shown[0], &menus[0]);
  CRect m;
  ::GetWindowRect(menus[0].m_hWnd, &m);
  // The menu hangs directly under the bar: 50 for the window, 2 for the offset and 16 for the
  // height give 68.
  EXPECT_EQ(m.top, 50 + 2 + 16);
  EXPECT_EQ(m.left, 50 + 4);
  // Deletes the bar while the window it sits in still exists. TearDown calls DeleteObject again,
  // so that call has to accept an absent bar.
  CMenuBar::DeleteObject();
  DestroyWindow(framed);
}

TEST_F(Bar, DestroyRestoresOwner) {
  EXPECT_NE(::GetPropA(owner.hwnd, "PROP_MENUBAR"), nullptr);
  // Destroy has three things to undo: the property on the owner, the owner's window procedure and
  // the keyboard hook.
  bar->Destroy();
  EXPECT_EQ(::GetPropA(owner.hwnd, "PROP_MENUBAR"), nullptr);
  EXPECT_EQ(::GetWindowLongPtrA(owner.hwnd, GWLP_WNDPROC), (LONG_PTR)&Owner::Proc);
  EXPECT_EQ(CMenuBar::sm_hKeyboardHook, nullptr);
}

}  // namespace
