// Element hosts: hit testing, mouse routing with hover and leave from injected input, key
// routing through the focus order, the other messages, drawing.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <plat/userheadless.h>

#include <memory>
#include <string>
#include <vector>

#include "GlobalMsg.h"
#include "PrimitiveHandle.h"
#include "host_fixture.h"

using ZYNS::CPrimitive;

namespace {

// Exercises how an element host turns window messages into calls on its child elements: by hit
// test for the mouse, by focus order for keys, by the child list for the rest. Elem writes the
// calls it receives as text into the log behind g_log, which the Routing fixture points at its own
// vector for the length of a test. Tests either call the Hand... methods directly and check the
// return value, or inject input and pump it through a window procedure. Because the log only
// grows, a test clears it before the step it wants to see alone. The global application object
// serves the MFC window used at the end.
struct TestApp : CWinApp {
} test_app;

// What an element received, as "<id>:<message>(x,y)".
std::vector<std::string>* g_log = nullptr;

const char* MsgName(UINT m) {
  switch (m) {
    case WM_MOUSEMOVE: return "move";
    case WM_MOUSEHOVER: return "hover";
    case WM_MOUSELEAVE: return "leave";
    case WM_LBUTTONDOWN: return "ldown";
    case WM_LBUTTONUP: return "lup";
    case WM_LBUTTONDBLCLK: return "ldbl";
    case WM_RBUTTONDOWN: return "rdown";
    case WM_RBUTTONUP: return "rup";
    case WM_RBUTTONDBLCLK: return "rdbl";
    case WM_NCLBUTTONDOWN: return "ncldown";
    case WM_NCMOUSEMOVE: return "ncmove";
    case WM_KEYDOWN: return "keydown";
    case WM_KEYUP: return "keyup";
    default: return "?";
  }
}

// Records the calls the host makes instead of drawing or reacting. Mouse, key and focus calls go
// to the shared log, which keeps their order across elements; show and timer calls go to vectors
// of the element itself.
struct Elem : CPrimitive {
  Elem(int id, CRect rc, ZYNS::CLayerList* parent) {
    SetId(id);
    SetRect(rc);
    SetParent(parent);
  }
  // Returned from DoKeyMessage(). With 0 a key-up goes on to the next element, with 1 the element
  // takes it and the host stops there.
  int key_answer = 0;
  std::vector<std::string> shows;
  std::vector<UINT> timers;
  int DoMouseMessage(UINT m, CPoint pt, LRESULT* r) override {
    // The point is logged as the host passes it, so a move at client (10,10) over element 1 gives
    // "1:move(10,10)".
    if (g_log) g_log->push_back(std::to_string(GetId()) + ":" + MsgName(m) + "(" + std::to_string(pt.x) + "," + std::to_string(pt.y) + ")");
    return 0;
  }
  int DoKeyMessage(UINT m, UINT vk, UINT, LRESULT*) override {
    if (g_log) g_log->push_back(std::to_string(GetId()) + ":" + MsgName(m) + "(" + std::to_string(vk) + ")");
    return key_answer;
  }
  void DoFocusChangeMessage(BOOL gained) override {
    if (g_log) g_log->push_back(std::to_string(GetId()) + (gained ? ":focus+" : ":focus-"));
  }
  void DoShowWindow(BOOL shown) override { shows.push_back(shown ? "shown" : "hidden"); }
  void DoTimer(UINT id) override { timers.push_back(id); }
};

using host_test::Host;

struct Routing : ::testing::Test {
  std::vector<std::string> log;
  // The pointer may still be over a window from an earlier test. It is taken off the screen and
  // the resulting messages are pumped before the log is cleared, so each test starts without a
  // hover element and with an empty log.
  void SetUp() override {
    g_log = &log;
    plat::headless::leave_screen();
    plat::headless::pump();
    log.clear();
  }
  // The vector dies with the fixture, so the global pointer must not outlive the test.
  void TearDown() override { g_log = nullptr; }
  // Moves the pointer to a client point of the host and handles what follows.
  void MoveTo(Host& h, int x, int y) {
    // Injected input is in screen coordinates while the tests think in client points, hence the
    // conversion. The pump is what delivers the move; without it the log would still be empty on
    // return.
    POINT p{x, y};
    ClientToScreen(h.hwnd, &p);
    plat::headless::move(p.x, p.y);
    plat::headless::pump();
  }
};

// Children added later lie on top: (60,60) is inside both a and b and must give 2. Hiding or
// disabling b lets the same point fall through to a. At (220,20) the search goes on into parent
// and finds kid, but a disabled parent ends it there and the result is null, logged as 0.
TEST_F(Routing, HitTestTopMostFirstSkippingHiddenAndDisabled) {
  Host host;
  Elem a(1, CRect(0, 0, 100, 100), &host), b(2, CRect(50, 50, 150, 150), &host);
  Elem parent(3, CRect(200, 0, 300, 100), &host);
  Elem kid(4, CRect(210, 10, 250, 50), &parent);
  struct Case {
    const char* what;
    bool hide_b, disable_b, disable_parent;
    CPoint pt;
    int expect;
  } cases[] = {
      {"overlap hits the later child", false, false, false, CPoint(60, 60), 2},
      {"later child hidden", true, false, false, CPoint(60, 60), 1},
      {"later child disabled", false, true, false, CPoint(60, 60), 1},
      {"outside everything", false, false, false, CPoint(180, 180), 0},
      {"the deepest hit", false, false, false, CPoint(220, 20), 4},
      {"the parent itself", false, false, false, CPoint(260, 60), 3},
      {"a disabled parent hides its enabled child", false, false, true, CPoint(220, 20), 0},
  };
  // All three switches are set for every case, also back to normal, so no case depends on the one
  // before it.
  for (const Case& c : cases) {
    b.SetShow(!c.hide_b);
    b.SetDisable(c.disable_b);
    parent.SetDisable(c.disable_parent);
    CPrimitive* hit = host.HitTest(c.pt);
    EXPECT_EQ(hit ? hit->GetId() : 0, c.expect) << c.what;
  }
  Host empty;
  EXPECT_EQ(empty.HitTest(CPoint(1, 1)), nullptr);
  // A handle whose GetWnd() is null can own children, yet it must not report a hit, even at a
  // point inside lone.
  struct Orphan : ZYNS::CPrimitiveHandle {
    HWND GetWnd() override { return nullptr; }
  } orphan;
  Elem lone(9, CRect(0, 0, 10, 10), &orphan);
  EXPECT_EQ(orphan.HitTest(CPoint(1, 1)), nullptr);  // no window
  LRESULT r = 0;
  // A button message counts as handled although there is neither a window nor a hit element.
  EXPECT_EQ(orphan.HandMouseMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1), &r), 1);
}

// Checks the order on a change of element: the new one gets its hover, then the old one its leave,
// then the new one the move. The leave carries the new pointer position, so element 1 sees
// (150,20), a point outside its own rectangle.
TEST_F(Routing, HoverLeaveAndTheSyntheticMoveFromInjectedInput) {
  Host host;
  Elem a(1, CRect(0, 0, 100, 100), &host), b(2, CRect(100, 0, 200, 100), &host);
  MoveTo(host, 10, 10);
  EXPECT_EQ(log, (std::vector<std::string>{"1:hover(10,10)", "1:move(10,10)"}));
  log.clear();
  MoveTo(host, 150, 20);
  EXPECT_EQ(log, (std::vector<std::string>{"2:hover(150,20)", "1:leave(150,20)", "2:move(150,20)"}));
  log.clear();
  plat::headless::leave_screen();  // the system leave, then the synthetic move
  plat::headless::pump();
  // The point (-1,-1) lies in no element, so the leave is the only call: nobody gets a hover or a
  // move.
  EXPECT_EQ(log, (std::vector<std::string>{"2:leave(-1,-1)"}));
  log.clear();
  MoveTo(host, 160, 20);  // tracking starts again
  EXPECT_EQ(log, (std::vector<std::string>{"2:hover(160,20)", "2:move(160,20)"}));
}

// The host remembers the hover element between messages, so an element that dies in the meantime
// must be forgotten. Two ways of dying are tried: while still a child of the host, and after being
// detached from it.
TEST_F(Routing, ADeadHoverElementIsNeverCalled) {
  Host host;
  auto a = std::make_unique<Elem>(1, CRect(0, 0, 100, 100), &host);
  Elem b(2, CRect(100, 0, 200, 100), &host);
  MoveTo(host, 10, 10);
  a.reset();  // DestoryChild clears the hover element
  log.clear();
  MoveTo(host, 150, 10);
  // No "1:leave" comes before the hover of element 2, since element 1 is gone.
  EXPECT_EQ(log, (std::vector<std::string>{"2:hover(150,10)", "2:move(150,10)"}));
  // detached, then destroyed: the registry test forgets it
  auto c = std::make_unique<Elem>(3, CRect(0, 0, 100, 100), &host);
  MoveTo(host, 10, 10);
  // Once split off, c is no longer in the child list, so its destruction cannot be noticed through
  // that list.
  host.SplitChild(c.get());
  c.reset();
  log.clear();
  plat::headless::leave_screen();
  plat::headless::pump();
  // Leaving the window would normally send a leave to the hover element; here nothing may be
  // called.
  EXPECT_TRUE(log.empty());
}

// Calls the mouse handler directly with each button message. The focus is taken away before each
// one, so every message, the releases and double clicks included, has to bring it back to the host
// window by itself.
TEST_F(Routing, ButtonsGiveTheWindowTheFocusAndReachTheHit) {
  Host host;
  Elem a(1, CRect(0, 0, 100, 100), &host);
  ::SetFocus(nullptr);
  LRESULT r = 0;
  struct Case {
    UINT msg;
    const char* expect;
  } cases[] = {{WM_LBUTTONDOWN, "1:ldown(5,6)"}, {WM_LBUTTONUP, "1:lup(5,6)"},     {WM_LBUTTONDBLCLK, "1:ldbl(5,6)"},
               {WM_RBUTTONDOWN, "1:rdown(5,6)"}, {WM_RBUTTONUP, "1:rup(5,6)"},     {WM_RBUTTONDBLCLK, "1:rdbl(5,6)"}};
  for (const Case& c : cases) {
    log.clear();
    ::SetFocus(nullptr);
    EXPECT_EQ(host.HandMouseMessage(c.msg, 0, MAKELPARAM(5, 6), &r), 1);
    EXPECT_EQ(::GetFocus(), host.hwnd) << c.expect;
    EXPECT_EQ(log, (std::vector<std::string>{c.expect}));
  }
  // non-client: screen point made window-relative
  RECT wr;
  // Non-client messages carry screen coordinates. Adding 7 and 8 to the window's corner must
  // therefore arrive at the element as (7,8), whatever the position of the window.
  GetWindowRect(host.hwnd, &wr);
  log.clear();
  EXPECT_EQ(host.HandMouseMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(wr.left + 7, wr.top + 8), &r), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"1:ncldown(7,8)"}));
  // A return of 0 leaves the message to others: keys do not belong to the mouse handler, and the
  // middle button is not routed.
  EXPECT_EQ(host.HandMouseMessage(WM_KEYDOWN, 0, 0, &r), 0);
  EXPECT_EQ(host.HandMouseMessage(WM_MBUTTONDOWN, 0, 0, &r), 0);
}

// Both elements cover the same rectangle and b is on top, but b is disabled, so the press must go
// through to a.
TEST_F(Routing, AnInjectedPressReachesTheTopMostEnabledElement) {
  Host host;
  Elem a(1, CRect(0, 0, 100, 100), &host), b(2, CRect(0, 0, 100, 100), &host);
  b.SetDisable(TRUE);
  ::SetFocus(nullptr);
  POINT p{20, 30};
  ClientToScreen(host.hwnd, &p);
  plat::headless::click(p.x, p.y);
  plat::headless::pump();
  EXPECT_EQ(::GetFocus(), host.hwnd);
  std::vector<std::string> presses;
  // The injected click also moves the pointer, so hover and move entries may be in the log. Only
  // names containing "down" or "up" are kept.
  for (auto& s : log)
    if (s.find("down") != std::string::npos || s.find("up") != std::string::npos) presses.push_back(s);
  EXPECT_EQ(presses, (std::vector<std::string>{"1:ldown(20,30)", "1:lup(20,30)"}));
}

// The steps form one sequence: each starts with the focus the previous one left, so a step cannot
// be moved or removed alone. Tab walks 1, 2, 3, then to no focus at all, and only the next Tab
// starts again at 1. Shift+Tab walks the other way and starts at 3.
TEST_F(Routing, KeysMoveTheElementFocus) {
  Host host;
  Elem a(1, CRect(0, 0, 10, 10), &host), b(2, CRect(10, 0, 20, 10), &host), c(3, CRect(20, 0, 30, 10), &host);
  LRESULT r = 0;
  EXPECT_EQ(host.HandKeysMessage(WM_KEYDOWN, VK_TAB, 0, &r), 0);  // no focus list yet
  EXPECT_EQ(host.HandKeysMessage(WM_KEYUP, 'A', 0, &r), 1);       // a key-up always
  // SetTabTop() enters the elements in the focus order; the order of these calls is the order in
  // which Tab visits them.
  a.SetTabTop();
  b.SetTabTop();
  c.SetTabTop();
  plat::headless::key_up(VK_SHIFT);
  plat::headless::pump();
  log.clear();
  // One key message with the expected return value, the value left in the result and the log
  // entries joined by spaces. A Tab off the end is still handled, so it returns 1, but its result
  // is 0 because nothing has the focus.
  struct Step {
    UINT msg;
    WPARAM vk;
    bool shift;
    int ret;
    LRESULT result;  // -1: not checked
    const char* log;
  } steps[] = {
      {WM_KEYDOWN, 'A', false, 0, -1, ""},  // nothing focused, no arrow
      {WM_KEYDOWN, VK_TAB, false, 1, 1, "1:focus+"},
      {WM_KEYDOWN, VK_TAB, false, 1, 1, "1:focus- 2:focus+"},
      {WM_KEYDOWN, VK_TAB, false, 1, 1, "2:focus- 3:focus+"},
      {WM_KEYDOWN, VK_TAB, false, 1, 0, "3:focus-"},  // no wrap: none
      {WM_KEYDOWN, VK_TAB, false, 1, 1, "1:focus+"},
      {WM_KEYDOWN, 'A', false, 0, -1, "1:keydown(65)"},  // to the focused element
      {WM_KEYDOWN, VK_TAB, false, 1, 1, "1:focus- 2:focus+"},
      {WM_KEYDOWN, VK_TAB, false, 1, 1, "2:focus- 3:focus+"},
      {WM_KEYDOWN, VK_TAB, false, 1, 0, "3:focus-"},
      {WM_KEYDOWN, VK_TAB, true, 1, 1, "3:focus+"},  // Shift+Tab with nothing focused
      {WM_KEYDOWN, VK_TAB, true, 1, 1, "3:focus- 2:focus+"},
      {WM_KEYUP, 'B', false, 1, -1, "1:keyup(66) 2:keyup(66) 3:keyup(66)"},
  };
  for (const Step& s : steps) {
    // The message itself says only VK_TAB, so Shift has to be held in the keyboard state. It is
    // pumped before the direct call, and the log is cleared after that to drop what the Shift key
    // itself caused.
    if (s.shift) plat::headless::key_down(VK_SHIFT);
    else plat::headless::key_up(VK_SHIFT);
    plat::headless::pump();
    log.clear();
    // A value no step expects, so a result the handler never wrote cannot pass for 0 or 1.
    r = -5;
    EXPECT_EQ(host.HandKeysMessage(s.msg, s.vk, 0, &r), s.ret) << s.log;
    if (s.result != -1) { EXPECT_EQ(r, s.result) << s.log; }
    std::string got;
    for (auto& e : log) got += (got.empty() ? "" : " ") + e;
    EXPECT_EQ(got, s.log);
  }
  plat::headless::key_up(VK_SHIFT);
  plat::headless::pump();
  // an arrow with nothing focused moves like Tab
  while (host.TabSwitchFocus(0)) {
  }  // to the end: nothing focused
  log.clear();
  EXPECT_EQ(host.HandKeysMessage(WM_KEYDOWN, VK_DOWN, 0, &r), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"1:focus+"}));
  EXPECT_EQ(host.HandKeysMessage(WM_CHAR, 'a', 0, &r), 0);
  // Now b takes key-ups: a is asked first and declines, b answers 1, and c is not asked any more.
  b.key_answer = 1;
  log.clear();
  EXPECT_EQ(host.HandKeysMessage(WM_KEYUP, 'C', 0, &r), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"1:keyup(67)", "2:keyup(67)"}));  // stops at the taker
}

// Checks which elements the remaining messages reach. Showing the window is passed to the direct
// children only and still returns 0, so the window goes on handling it itself.
TEST_F(Routing, OtherMessages) {
  Host host;
  Elem a(1, CRect(0, 0, 10, 10), &host), b(2, CRect(10, 0, 20, 10), &host);
  Elem grandchild(3, CRect(0, 0, 5, 5), &a);
  LRESULT r = 0;
  EXPECT_EQ(host.HandOtherMessage(WM_SHOWWINDOW, TRUE, 0, &r), 0);
  EXPECT_EQ(a.shows, (std::vector<std::string>{"shown"}));
  EXPECT_EQ(b.shows, (std::vector<std::string>{"shown"}));
  EXPECT_TRUE(grandchild.shows.empty());
  UINT saved = ::timer;
  // The message number is registered at run time and is 0 until then; the timer checks below need
  // the real one.
  if (!::timer) ZYNS::RegisterGlobalMessages();
  // The timer message carries the timer id in wParam and the element in lParam. The cast to
  // CPrimitive* gives the pointer in the type the host keeps for its children.
  EXPECT_EQ(host.HandOtherMessage(::timer, 7, (LPARAM)(CPrimitive*)&b, &r), 1);
  EXPECT_EQ(b.timers, (std::vector<UINT>{7}));
  EXPECT_EQ(host.HandOtherMessage(::timer, 8, (LPARAM)(CPrimitive*)&grandchild, &r), 0);  // not top-level
  EXPECT_TRUE(grandchild.timers.empty());
  // No element lives at this address. The host has to compare the pointer with its children before
  // using it, or this call would crash.
  EXPECT_EQ(host.HandOtherMessage(::timer, 9, (LPARAM)0x1234, &r), 0);
  (void)saved;
  EXPECT_EQ(host.HandOtherMessage(WM_NCHITTEST, 0, 0, &r), 0);
  EXPECT_EQ(host.HandOtherMessage(WM_MOUSEWHEEL, 0, 0, &r), 0);
  EXPECT_EQ(host.HandOtherMessage(WM_APP, 0, 0, &r), 0);
  Host empty;
  // The element exists but belongs to another host, so this one must not pass the timer on.
  EXPECT_EQ(empty.HandOtherMessage(::timer, 7, (LPARAM)&b, &r), 0);
}

}  // namespace

namespace {

// An MFC window wired as the Part's hosts are: window procedure, PreTranslateMessage, paint.
struct MfcHost : CWnd, ZYNS::CPrimitiveHandle {
  HWND GetWnd() override { return m_hWnd; }
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    LRESULT r = 0;
    // A handled mouse message skips HandOtherMessage() but still goes on to CWnd below; only a
    // message taken by HandOtherMessage() returns here with its result.
    if (!HandMouseMessage(m, w, l, &r) && HandOtherMessage(m, w, l, &r)) return r;
    if (m == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      {
        // The view is drawn into a memory DC and copied in one go. The inner block ends the memory
        // DC's life before EndPaint().
        ZYNS::CPrimitiveDC mdc(m_hWnd);
        DrawView(mdc.GetDcPtr());
        mdc.BitBlt(dc, m_hWnd);
      }
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    return CWnd::WindowProc(m, w, l);
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    LRESULT r = 0;
    // TRUE stops the key from being dispatched to the window. Keys the host does not take keep the
    // normal MFC handling.
    return HandKeysMessage(msg->message, msg->wParam, msg->lParam, &r) ? TRUE : CWnd::PreTranslateMessage(msg);
  }
};

TEST_F(Routing, InjectedKeysReachPreTranslateMessageThroughTheApplication) {
  MfcHost host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "mfc host", WS_POPUP | WS_VISIBLE, CRect(50, 50, 250, 150),
                            nullptr, 0));
  // Possible only after CreateEx(), as the window handle does not exist before.
  host.SetOwnerWnd(host.m_hWnd);
  Elem a(1, CRect(0, 0, 10, 10), &host), b(2, CRect(10, 0, 20, 10), &host);
  a.SetTabTop();
  b.SetTabTop();
  ::SetActiveWindow(host.m_hWnd);
  ::SetFocus(host.m_hWnd);
  log.clear();
  // press() is a key down and a key up. The down moves the focus to a, the up is then offered to
  // both elements as key 9, the code of Tab.
  plat::headless::press(VK_TAB);
  plat::headless::pump();
  // the key-up goes to every top-level element that does not take it
  EXPECT_EQ(log, (std::vector<std::string>{"1:focus+", "1:keyup(9)", "2:keyup(9)"}));
  plat::headless::press(VK_TAB);
  plat::headless::pump();
  EXPECT_EQ(b.IsFocus(), 1);
  log.clear();
  plat::headless::press('Q');  // to the focused element, down and up
  plat::headless::pump();
  EXPECT_EQ(log, (std::vector<std::string>{"2:keydown(81)", "1:keyup(81)", "2:keyup(81)"}));
  host.DestroyWindow();
}

}  // namespace
