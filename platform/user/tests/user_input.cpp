// Input through the headless display: merging, tracking, capture, double clicks, hooks,
// focus and activation, hit testing and moving by the caption.
#include <functional>
#include <thread>

#include "msgrec.h"

using namespace msgrec;
namespace hl = plat::headless;

namespace {

std::vector<Seen> only(const std::vector<Seen>& v, std::initializer_list<UINT> keep) {
  std::vector<Seen> r;
  for (auto& s : v)
    for (UINT k : keep)
      if (s.msg == k) r.push_back(s);
  return r;
}

HWND popup(const char* cls, int x, int y, int w, int h, UINT cstyle = 0, DWORD ex = 0) {
  register_class(cls, cstyle);
  HWND hwnd = CreateWindowExA(ex, cls, "", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
  pump();
  flush();
  return hwnd;
}

}  // namespace

TEST(UserInput, MouseMovesMerge) {
  HWND h = popup("InMerge", 100, 100, 200, 200);
  hl::move(110, 110);
  hl::move(120, 130);
  hl::move(150, 160);
  pump();
  auto moves = only(take(), {WM_MOUSEMOVE});
  EXPECT_TRUE(matches(moves, {{WM_MOUSEMOVE, posted | lparam, 0, MAKELPARAM(50, 60), h}}));
  // a click between moves keeps them apart
  hl::move(111, 111);
  hl::click(112, 112);
  hl::move(113, 113);
  pump();
  EXPECT_TRUE(matches(only(take(), {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}),
                      {{WM_MOUSEMOVE, posted | lparam, 0, MAKELPARAM(12, 12)},
                       {WM_LBUTTONDOWN, posted | wparam | lparam, MK_LBUTTON, MAKELPARAM(12, 12)},
                       {WM_LBUTTONUP, posted | wparam | lparam, 0, MAKELPARAM(12, 12)},
                       {WM_MOUSEMOVE, posted | lparam, 0, MAKELPARAM(13, 13)}}));
  DestroyWindow(h);
}

TEST(UserInput, HoverThenLeave) {
  HWND h = popup("InHover", 100, 100, 200, 200);
  hl::move(150, 150);
  pump();
  TRACKMOUSEEVENT tme{sizeof(tme), TME_HOVER | TME_LEAVE, h, 20};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  TRACKMOUSEEVENT q{sizeof(q), TME_QUERY};
  ASSERT_TRUE(TrackMouseEvent(&q));
  EXPECT_EQ(q.hwndTrack, h);
  EXPECT_EQ(q.dwFlags & (TME_HOVER | TME_LEAVE), (DWORD)(TME_HOVER | TME_LEAVE));
  flush();
  // the hover time (20 ms) passes: the wait ends when the hover is due
  ASSERT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_TIMER), 0u);  // WAIT_OBJECT_0
  pump();
  hl::move(400, 400);  // out of the window
  pump();
  EXPECT_TRUE(matches(only(take(), {WM_MOUSEHOVER, WM_MOUSELEAVE}),
                      {{WM_MOUSEHOVER, posted | lparam, 0, MAKELPARAM(50, 50), h}, {WM_MOUSELEAVE, posted, 0, 0, h}}));
  // tracking ended with the leave
  q = TRACKMOUSEEVENT{sizeof(q), TME_QUERY};
  TrackMouseEvent(&q);
  EXPECT_EQ(q.dwFlags, 0u);
  // asking to track a window the pointer is not over gives the leave at once
  tme = TRACKMOUSEEVENT{sizeof(tme), TME_LEAVE, h, HOVER_DEFAULT};
  TrackMouseEvent(&tme);
  pump();
  EXPECT_TRUE(matches(only(take(), {WM_MOUSELEAVE}), {{WM_MOUSELEAVE, posted, 0, 0, h}}));
  DestroyWindow(h);
}

namespace {
LRESULT CALLBACK capture_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  ++depth();
  record(h, m, wp, lp);
  if (m == WM_LBUTTONDOWN) SetCapture(h);
  if (m == WM_LBUTTONUP) ReleaseCapture();
  LRESULT r = DefWindowProcA(h, m, wp, lp);
  --depth();
  return r;
}
}  // namespace

TEST(UserInput, CaptureKeepsMouseUntilRelease) {
  register_class("InCapture", 0, capture_proc);
  HWND h = CreateWindowExA(0, "InCapture", "", WS_POPUP | WS_VISIBLE, 100, 100, 100, 100, nullptr, nullptr, nullptr,
                           nullptr);
  HWND other = popup("InCaptureOther", 300, 100, 100, 100);
  pump();
  flush();
  hl::drag(150, 150, 350, 90, 1);  // down in h, up over the other window
  pump();
  EXPECT_TRUE(matches(only(take(), {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_CAPTURECHANGED}),
                      {{WM_MOUSEMOVE, posted, 0, 0, h},
                       {WM_LBUTTONDOWN, posted, 0, 0, h},
                       {WM_MOUSEMOVE, posted | lparam, 0, MAKELPARAM(250, (WORD)(SHORT)-10), h},
                       {WM_LBUTTONUP, posted | lparam, 0, MAKELPARAM(250, (WORD)(SHORT)-10), h},
                       {WM_CAPTURECHANGED, sent | lparam, 0, 0, h}}));
  EXPECT_EQ(GetCapture(), nullptr);
  // the desktop window cannot take the capture
  SetCapture(h);
  EXPECT_EQ(SetCapture(GetDesktopWindow()), h);
  EXPECT_EQ(GetCapture(), h);
  ReleaseCapture();
  DestroyWindow(h);
  DestroyWindow(other);
}

TEST(UserInput, DoubleClickOnlyForDblClksClass) {
  HWND plain = popup("InPlain", 100, 100, 100, 100);
  HWND dbl = popup("InDbl", 300, 100, 100, 100, CS_DBLCLKS);
  hl::double_click(150, 150);
  pump();
  EXPECT_TRUE(matches(only(take(), {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
                      {{WM_LBUTTONDOWN, posted, 0, 0, plain}, {WM_LBUTTONDOWN, posted, 0, 0, plain}}));
  hl::double_click(350, 150);
  pump();
  EXPECT_TRUE(matches(only(take(), {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP}),
                      {{WM_LBUTTONDOWN, posted, 0, 0, dbl},
                       {WM_LBUTTONUP, posted, 0, 0, dbl},
                       {WM_LBUTTONDBLCLK, posted | wparam, MK_LBUTTON, 0, dbl},
                       {WM_LBUTTONUP, posted, 0, 0, dbl}}));
  // a third click is a plain click again; a click far away is no double click
  hl::click(350, 150);
  hl::click(390, 190);
  pump();
  EXPECT_TRUE(matches(only(take(), {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
                      {{WM_LBUTTONDOWN, posted}, {WM_LBUTTONDOWN, posted}}));
  DestroyWindow(plain);
  DestroyWindow(dbl);
}

// Injected input is queue input at once: the asynchronous key state shows a key as soon as it
// is injected, and a read for keys finds a key that came after a click not read yet; the
// click is still there, in order, for the next read.
TEST(UserInput, InjectedKeysAreQueueInputAtOnce) {
  HWND h = popup("InAtOnce", 100, 100, 100, 100);
  SetFocus(h);
  ASSERT_EQ(GetFocus(), h);
  flush();
  hl::key_down('K');
  EXPECT_TRUE(GetAsyncKeyState('K') & 0x8000);  // nothing read yet
  hl::key_up('K');
  EXPECT_FALSE(GetAsyncKeyState('K') & 0x8000);
  pump();
  flush();
  hl::click(150, 150);
  EXPECT_TRUE(HIWORD(GetQueueStatus(QS_MOUSEBUTTON)) & QS_MOUSEBUTTON);  // in the queue, not read
  hl::key_down('J');
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)WM_KEYDOWN);
  EXPECT_EQ(m.wParam, (WPARAM)'J');
  EXPECT_EQ(m.hwnd, h);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  hl::key_up('J');
  pump();
  EXPECT_TRUE(matches(only(take(), {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_KEYUP}),
                      {{WM_LBUTTONDOWN, posted, 0, 0, h}, {WM_LBUTTONUP, posted, 0, 0, h},
                       {WM_KEYUP, posted | wparam, 'J', 0, h}}));
  DestroyWindow(h);
}

// A read that asks only for keys takes the first key from behind the unread click; the rest
// of the input comes out in the order it was injected, mouse first.
TEST(UserInputRepairs, KeyboardOnlyReadKeepsTheMouseFirst) {
  const struct {
    const char* name;
    UINT flag;
    std::vector<Msg> after;
  } cases[] = {
      {"PM_REMOVE", PM_REMOVE, {}},
      {"PM_NOREMOVE", PM_NOREMOVE, {{WM_KEYDOWN, posted | wparam, 'J'}}},
  };
  HWND h = popup("InKeysOnly", 100, 100, 100, 100);
  SetFocus(h);
  ASSERT_EQ(GetFocus(), h);
  for (const auto& c : cases) {
    hl::move(120, 120);
    pump();
    flush();
    hl::move(140, 140);
    hl::click(150, 150);
    hl::key_down('J');
    hl::key_up('J');
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, c.flag)) << c.name;
    EXPECT_EQ(m.message, (UINT)WM_KEYDOWN) << c.name;
    EXPECT_EQ(m.wParam, (WPARAM)'J') << c.name;
    pump();
    const std::vector<Msg> click = {{WM_MOUSEMOVE, posted | lparam, 0, MAKELPARAM(50, 50), h},  // moves merge
                                    {WM_LBUTTONDOWN, posted, 0, 0, h},
                                    {WM_LBUTTONUP, posted, 0, 0, h}};
    auto seen = only(take(), {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_KEYUP});
    EXPECT_TRUE(matches(seen, click + c.after + std::vector<Msg>{{WM_KEYUP, posted | wparam, 'J', 0, h}}))
        << c.name;
  }
  DestroyWindow(h);
}

// High word: the kinds in the queue; low word: the kinds added since the last look.
TEST(UserInputRepairs, QueueStatusHalves) {
  HWND h = popup("InQStatus", 100, 100, 100, 100);
  SetFocus(h);
  pump();
  const auto post = [&] { PostMessageA(h, WM_USER, 0, 0); };
  const auto click = [] { hl::click(150, 150); };
  const auto peek = [] {
    MSG m;
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
  };
  const struct {
    const char* name;
    std::function<void()> act;
    UINT flags;
    DWORD want;
  } steps[] = {
      {"empty", [] {}, QS_INPUT | QS_POSTMESSAGE, 0},
      {"posted", post, QS_INPUT | QS_POSTMESSAGE, MAKELONG(QS_POSTMESSAGE, QS_POSTMESSAGE)},
      {"asked again", [] {}, QS_INPUT | QS_POSTMESSAGE, MAKELONG(0, QS_POSTMESSAGE)},
      {"another kind asked", post, QS_KEY, 0},
      {"still new for its kind", [] {}, QS_POSTMESSAGE, MAKELONG(QS_POSTMESSAGE, QS_POSTMESSAGE)},
      {"a peek is a look", [&] { post(); peek(); }, QS_POSTMESSAGE, MAKELONG(0, QS_POSTMESSAGE)},
      {"injected click", [&] { pump(); click(); }, QS_MOUSEBUTTON, MAKELONG(QS_MOUSEBUTTON, QS_MOUSEBUTTON)},
      {"click asked again", [] {}, QS_MOUSEBUTTON, MAKELONG(0, QS_MOUSEBUTTON)},
      {"read", [] { pump(); }, QS_INPUT | QS_POSTMESSAGE, 0},
  };
  for (const auto& st : steps) {
    st.act();
    EXPECT_EQ(GetQueueStatus(st.flags), st.want) << st.name;
  }
  DestroyWindow(h);
}

// Injected input is news only to threads that made a window that can take it.
TEST(UserInputRepairs, InjectedInputIsNoNewsToThreadsWithoutWindows) {
  HWND h = popup("InNoWindows", 100, 100, 100, 100);
  DWORD without = 0xFFFF, message_only = 0xFFFF, with = 0;
  std::thread([&] {
    MSG m;
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
    GetQueueStatus(QS_ALLINPUT);
    hl::click(150, 150);
    without = LOWORD(GetQueueStatus(QS_MOUSEBUTTON));
    HWND note = CreateWindowExA(0, "InNoWindows", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    hl::click(150, 150);
    message_only = LOWORD(GetQueueStatus(QS_MOUSEBUTTON));
    HWND own = CreateWindowExA(0, "InNoWindows", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    hl::click(150, 150);
    with = LOWORD(GetQueueStatus(QS_MOUSEBUTTON));
    DestroyWindow(own);
    DestroyWindow(note);
  }).join();
  EXPECT_EQ(without, 0u);
  EXPECT_EQ(message_only, 0u);
  EXPECT_EQ(with, (DWORD)QS_MOUSEBUTTON);
  // the clicks still reach the window under them
  pump();
  size_t downs = 0;
  for (const Seen& seen : take()) downs += seen.msg == WM_LBUTTONDOWN && seen.hwnd == h;
  EXPECT_EQ(downs, 3u);
  DestroyWindow(h);
}

namespace {
HHOOK g_kb_hook;
std::vector<WPARAM> g_hooked;
LRESULT CALLBACK swallow_tab(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION) g_hooked.push_back(wp);
  if (code == HC_ACTION && wp == VK_TAB) return 1;  // eaten
  return CallNextHookEx(g_kb_hook, code, wp, lp);
}
}  // namespace

TEST(UserInput, TabSwallowedByKeyboardHook) {
  HWND h = popup("InKeys", 100, 100, 100, 100);
  SetFocus(h);
  ASSERT_EQ(GetFocus(), h);
  g_kb_hook = SetWindowsHookExA(WH_KEYBOARD, swallow_tab, nullptr, plat_test_tid());
  ASSERT_TRUE(g_kb_hook);
  flush();
  hl::press(VK_TAB);
  hl::type_text("a");
  pump();
  EXPECT_TRUE(matches(only(take(), {WM_KEYDOWN, WM_KEYUP, WM_CHAR}),
                      {{WM_KEYDOWN, posted | wparam, 'A', 0, h},
                       {WM_CHAR, posted | wparam, 'a', 0, h},
                       {WM_KEYUP, posted | wparam, 'A', 0, h}}));
  EXPECT_EQ(g_hooked, (std::vector<WPARAM>{VK_TAB, VK_TAB, 'A', 'A'}));
  UnhookWindowsHookEx(g_kb_hook);
  // without the hook Tab arrives
  hl::press(VK_TAB);
  pump();
  EXPECT_TRUE(matches(only(take(), {WM_KEYDOWN, WM_KEYUP, WM_CHAR}),
                      {{WM_KEYDOWN, posted | wparam, VK_TAB},
                       {WM_CHAR, posted | wparam, '\t'},
                       {WM_KEYUP, posted | wparam, VK_TAB}}));
  DestroyWindow(h);
}

TEST(UserInput, TypedTextShiftAndGbk) {
  HWND h = popup("InType", 100, 100, 100, 100);
  SetFocus(h);
  flush();
  hl::type_text("A1!中");
  pump();
  std::vector<WPARAM> chars;
  for (auto& s : only(take(), {WM_CHAR})) chars.push_back(s.wp);
  EXPECT_EQ(chars, (std::vector<WPARAM>{'A', '1', '!', 0xD6, 0xD0}));
  // key state as the thread saw it, toggles included
  EXPECT_FALSE(GetKeyState(VK_SHIFT) < 0);
  hl::press(VK_CAPITAL);
  pump();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  hl::key_down(VK_SHIFT);
  pump();
  EXPECT_TRUE(GetKeyState(VK_SHIFT) < 0);
  EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
  hl::key_up(VK_SHIFT);
  hl::press(VK_CAPITAL);
  pump();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
  DestroyWindow(h);
}

TEST(UserInput, NoActivatePopupKeepsActivation) {
  register_class("InMain");
  HWND main = CreateWindowExA(0, "InMain", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 300, nullptr,
                              nullptr, nullptr, nullptr);
  HWND second = CreateWindowExA(0, "InMain", "second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 100, 300, 300,
                                nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(GetActiveWindow(), second);
  SetActiveWindow(main);
  ASSERT_EQ(GetActiveWindow(), main);
  register_class("InNoAct");
  HWND pop = CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOPMOST, "InNoAct", "", WS_POPUP, 150, 150, 80, 80, main,
                             nullptr, nullptr, nullptr);
  ShowWindow(pop, SW_SHOW);  // shown but not activated
  EXPECT_EQ(GetActiveWindow(), main);
  pump();
  flush();
  hl::click(160, 160);
  pump();
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(GetFocus(), main);
  EXPECT_TRUE(matches(only(take(), {WM_MOUSEACTIVATE, WM_ACTIVATE, WM_NCACTIVATE, WM_LBUTTONDOWN}),
                      {{WM_MOUSEACTIVATE, sent, 0, 0, pop}, {WM_LBUTTONDOWN, posted, 0, 0, pop}}));
  // a click on the other window activates it
  hl::click(700, 250);
  pump();
  EXPECT_TRUE(matches(only(take(), {WM_MOUSEACTIVATE, WM_ACTIVATE, WM_NCACTIVATE, WM_SETFOCUS, WM_KILLFOCUS,
                                    WM_LBUTTONDOWN}),
                      {{WM_MOUSEACTIVATE, sent, 0, 0, second},
                       {WM_NCACTIVATE, sent | wparam, 0, 0, main},
                       {WM_ACTIVATE, sent | wparam | lparam, WA_INACTIVE, (LPARAM)second, main},
                       {WM_NCACTIVATE, sent | wparam, 1, 0, second},
                       {WM_ACTIVATE, sent | wparam | lparam, WA_CLICKACTIVE, (LPARAM)main, second},
                       {WM_KILLFOCUS, sent | wparam, (WPARAM)second, 0, main},
                       {WM_SETFOCUS, sent | wparam, (WPARAM)main, 0, second},
                       {WM_LBUTTONDOWN, posted, 0, 0, second}}));
  EXPECT_EQ(GetForegroundWindow(), second);
  DestroyWindow(pop);
  DestroyWindow(second);
  DestroyWindow(main);
}

namespace {
LRESULT CALLBACK transparent_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_NCHITTEST) return HTTRANSPARENT;
  return proc(h, m, wp, lp);
}
}  // namespace

TEST(UserInput, HitTestTransparentPassesOn) {
  HWND top = popup("InHitTop", 100, 100, 200, 200);
  register_class("InHitGlass", 0, transparent_proc);
  HWND glass = CreateWindowExA(0, "InHitGlass", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, nullptr, nullptr,
                               nullptr);
  pump();
  flush();
  hl::click(120, 120);
  pump();
  EXPECT_TRUE(matches(only(take(), {WM_LBUTTONDOWN}), {{WM_LBUTTONDOWN, posted | lparam, 0, MAKELPARAM(20, 20), top}}));
  EXPECT_EQ(WindowFromPoint(POINT{120, 120}), glass);  // geometry alone
  DestroyWindow(top);
}

TEST(UserInput, CaptionDragMovesWindowAndBorderSizes) {
  register_class("InDragCap");
  HWND h = CreateWindowExA(0, "InDragCap", "drag", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                           nullptr, nullptr, nullptr);
  pump();
  int cy = 100 + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
  EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(200, cy)), HTCAPTION);
  EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(101, 200)), HTLEFT);
  EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(398, 298)), HTBOTTOMRIGHT);
  EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(250, 200)), HTCLIENT);
  flush();
  hl::drag(200, cy, 250, cy + 30, 3);
  pump();
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 150);
  EXPECT_EQ(r.top, 130);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_TRUE(matches(only(take(), {WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}),
                      {{WM_ENTERSIZEMOVE, sent}, {WM_EXITSIZEMOVE, sent}}));
  // the bottom-right corner sizes it
  hl::drag(r.right - 2, r.bottom - 2, r.right + 48, r.bottom + 18, 2);
  pump();
  RECT r2;
  GetWindowRect(h, &r2);
  EXPECT_EQ(r2.left, 150);
  EXPECT_EQ(r2.right - r2.left, 350);
  EXPECT_EQ(r2.bottom - r2.top, 220);
  DestroyWindow(h);
}

TEST(UserInput, WheelGoesToFocusWithScreenCoordinates) {
  HWND a = popup("InWheelA", 100, 100, 100, 100);
  HWND b = popup("InWheelB", 300, 100, 100, 100);
  SetFocus(a);
  flush();
  hl::wheel(350, 150, -WHEEL_DELTA);
  pump();
  EXPECT_TRUE(matches(only(take(), {WM_MOUSEWHEEL}),
                      {{WM_MOUSEWHEEL, posted | wparam | lparam, MAKEWPARAM(0, (WORD)(SHORT)-WHEEL_DELTA),
                        MAKELPARAM(350, 150), a}}));
  DestroyWindow(a);
  DestroyWindow(b);
}

namespace {
HHOOK g_mouse_hook, g_cbt_hook, g_cbt_hook2;
std::vector<std::string> g_hook_order;
LRESULT CALLBACK eat_right_clicks(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && (wp == WM_RBUTTONDOWN || wp == WM_RBUTTONUP)) return 1;
  return CallNextHookEx(g_mouse_hook, code, wp, lp);
}
LRESULT CALLBACK cbt_old(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_ACTIVATE) g_hook_order.push_back("old");
  return CallNextHookEx(g_cbt_hook, code, wp, lp);
}
LRESULT CALLBACK cbt_new(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_ACTIVATE) {
    g_hook_order.push_back("new");
    LRESULT r = CallNextHookEx(g_cbt_hook2, code, wp, lp);
    return r ? r : 1;  // refuses every activation
  }
  return CallNextHookEx(g_cbt_hook2, code, wp, lp);
}
}  // namespace

TEST(UserInput, MouseHookEatsAndCbtHooksRunNewestFirst) {
  HWND a = popup("InHookA", 100, 100, 100, 100);
  HWND b = popup("InHookB", 300, 100, 100, 100);
  g_mouse_hook = SetWindowsHookExA(WH_MOUSE, eat_right_clicks, nullptr, plat_test_tid());
  hl::click(150, 150, 1);
  hl::click(150, 150, 0);
  pump();
  EXPECT_TRUE(matches(only(take(), {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}),
                      {{WM_LBUTTONDOWN, posted, 0, 0, a}, {WM_LBUTTONUP, posted, 0, 0, a}}));
  UnhookWindowsHookEx(g_mouse_hook);
  ASSERT_EQ(GetActiveWindow(), a);
  g_cbt_hook = SetWindowsHookExA(WH_CBT, cbt_old, nullptr, plat_test_tid());
  g_cbt_hook2 = SetWindowsHookExA(WH_CBT, cbt_new, nullptr, plat_test_tid());
  SetActiveWindow(b);
  EXPECT_EQ(GetActiveWindow(), a);  // refused
  EXPECT_EQ(g_hook_order, (std::vector<std::string>{"new", "old"}));
  UnhookWindowsHookEx(g_cbt_hook2);
  UnhookWindowsHookEx(g_cbt_hook);
  SetActiveWindow(b);
  EXPECT_EQ(GetActiveWindow(), b);
  DestroyWindow(a);
  DestroyWindow(b);
}
