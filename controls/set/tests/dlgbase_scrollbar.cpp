// Drawn scroll bars: geometry, the commands the notify window receives, the repeat timing,
// the thumb drag loop and several bars on one window.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/userheadless.h>

#include <chrono>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include <commctrl.h>
#include <plat/afxcmn_listview.h>

#include "DrawScrollBar.h"
#include "dlgbase_wait.h"
#include "msgrec.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

// Tests drawn scroll bars in two ways: geometry on bars without a window, and injected mouse input
// on a window that records what a bar reports. A press reaches the owner window, the bar answers
// with scroll messages, a hook notes those taken from the queue, and NotifyProc stores each one in
// g_got and moves the bar as a receiver would. The hook, the window procedure and the fixture
// share these globals, so SetUp clears the records before each test. Injected input has no effect
// until hl::pump runs, so every check on it comes after a pump.
class TestBar : public CColorScrollBar {
 public:
  using CDrawScrollBar::Draw;
  // The tests read an id of 0 as a stopped timer, which shows whether a press is still being
  // repeated.
  UINT DelayId() const { return m_delayTimer.GetId(); }
  UINT RepeatId() const { return m_repeatTimer.GetId(); }
  // The maximum is inclusive, so the last reachable position is maximum - page + 1: with 0 .. 999
  // and a page of 300 it is 700.
  void Set(int minimum, int maximum, int page, int pos) {
    SCROLLINFO si{sizeof si, SIF_ALL, minimum, maximum, (UINT)page, pos, 0};
    SetScrollInfo(&si, 0);
  }
};

// Lengths follow from the bar's size: 300 pixels less two arrows of 17 leave a slide of 266, and a
// page of 300 in 1000 units gives a thumb of 266 * 300 / 1000 = 79, rounded down. At 20 pixels the
// arrows shrink to 10 each, so neither slide nor thumb is left.
TEST(DrawScrollBar, GeometryTable) {
  struct {
    const char* name;
    CRect rect;
    int minimum, maximum, page;
    int arrow, slide, thumb, last;
  } cases[] = {
      {"17 x 300", CRect(0, 0, 17, 300), 0, 999, 300, 17, 266, 79, 700},
      {"17 x 20", CRect(0, 0, 17, 20), 0, 999, 300, 10, 0, 0, 700},
      {"minimum 10", CRect(0, 0, 17, 300), 10, 109, 20, 17, 266, 53, 90},
      {"page covers the range", CRect(0, 0, 17, 300), 0, 99, 100, 17, 266, 266, 0},
  };
  for (const auto& c : cases) {
    TestBar bar;
    bar.SetTypeStyle(CDrawScrollBar::E_TYPE_VERT);
    bar.Move(c.rect);
    bar.Set(c.minimum, c.maximum, c.page, c.minimum);
    EXPECT_EQ(bar.GetArrowLength(), c.arrow) << c.name;
    EXPECT_EQ(bar.GetSlideLength(), c.slide) << c.name;
    EXPECT_EQ(bar.GetThumbLength(), c.thumb) << c.name;
    EXPECT_EQ(bar.GetLastPos(), c.last) << c.name;
    // Pixels the thumb can move, 266 - 79 = 187 in the first case; these have to stand for all
    // positions from the minimum to the last.
    const int travel = c.slide - c.thumb;
    // Without a slide there is no offset to convert, so the 17 x 20 case checks lengths only.
    if (c.slide > 0) {
      // A page that covers the range leaves a travel of 0, where the only valid answer is the
      // minimum.
      EXPECT_EQ(bar.ThumbOffsetToPos(travel), c.page >= c.maximum - c.minimum + 1 ? c.minimum : c.last) << c.name;
      EXPECT_EQ(bar.ThumbOffsetToPos(0), c.minimum) << c.name;
      // Offsets before the slide or beyond the travel are clamped, since a drag may leave the bar
      // at either end.
      EXPECT_EQ(bar.ThumbOffsetToPos(-5), c.minimum) << c.name;
      EXPECT_EQ(bar.ThumbOffsetToPos(travel + 50), bar.ThumbOffsetToPos(travel)) << c.name;
      EXPECT_EQ(bar.ThumbPosToOffset(c.minimum), 0) << c.name;
      EXPECT_EQ(bar.ThumbPosToOffset(c.last), c.last > c.minimum ? travel : 0) << c.name;
      // Positions past the last one are clamped as well, so the thumb cannot be placed over the
      // second arrow.
      EXPECT_EQ(bar.ThumbPosToOffset(c.last + 100), bar.ThumbPosToOffset(c.last)) << c.name;
    }
  }
}

// Checks the first and last pixel of each part, then the stored range state, the names and the
// masked access to the scroll values.
TEST(DrawScrollBar, HitTestEveryPart) {
  TestBar bar;
  bar.SetTypeStyle(CDrawScrollBar::E_TYPE_VERT);
  bar.Move(CRect(0, 0, 17, 300));
  bar.Set(0, 999, 300, 350);  // offset 93: thumb 110 .. 189
  // 350 of 700 positions over 187 pixels of travel is 93.5, cut to 93; with the arrow's 17 the
  // thumb starts at 110.
  EXPECT_EQ(bar.ThumbPosToOffset(350), 93);
  struct {
    CPoint pt;
    int range;
  } cases[] = {
      {{5, 0}, CDrawScrollBar::E_RANGE_ARROW1},  {{5, 16}, CDrawScrollBar::E_RANGE_ARROW1},
      {{5, 17}, CDrawScrollBar::E_RANGE_PAGE1},  {{5, 109}, CDrawScrollBar::E_RANGE_PAGE1},
      {{5, 110}, CDrawScrollBar::E_RANGE_THUMB}, {{5, 188}, CDrawScrollBar::E_RANGE_THUMB},
      {{5, 189}, CDrawScrollBar::E_RANGE_PAGE2}, {{5, 282}, CDrawScrollBar::E_RANGE_PAGE2},
      {{5, 283}, CDrawScrollBar::E_RANGE_ARROW2}, {{16, 299}, CDrawScrollBar::E_RANGE_ARROW2},
      {{17, 50}, CDrawScrollBar::E_RANGE_NONE},  {{5, 300}, CDrawScrollBar::E_RANGE_NONE},
  };
  // Parts include their first pixel and exclude their end: 188 is still thumb while 189 belongs to
  // the page after it, and x 17 or y 300 is already outside.
  for (const auto& c : cases) EXPECT_EQ(bar.HitTestRange(c.pt), c.range) << c.pt.x << "," << c.pt.y;
  int r = 0, s = 0;
  // The return value tells whether anything changed, so setting the same pair again gives 0.
  EXPECT_EQ(bar.SetRangeState(CDrawScrollBar::E_RANGE_NONE, CDrawScrollBar::E_STATE_DOWN), 1);
  EXPECT_EQ(bar.SetRangeState(CDrawScrollBar::E_RANGE_NONE, CDrawScrollBar::E_STATE_DOWN), 0);
  bar.GetRangeState(r, s);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(s, 2);
  // A number without a part of its own still yields a printable text.
  EXPECT_STREQ(CDrawScrollBar::GetRangeName(9), "未知区域");
  EXPECT_STREQ(CDrawScrollBar::GetRangeName(5), "滑块");
  EXPECT_STREQ(CDrawScrollBar::GetStateName(2), "按下");
  // Get and Set work by mask.
  SCROLLINFO si{sizeof si, 0, -1, -1, 7, -1, -1};
  // The mask argument decides, not the structure's own fMask, which is 0 here; fields outside the
  // mask keep what the caller put in, so nMax stays -1.
  bar.GetScrollInfo(&si, SIF_POS);
  EXPECT_EQ(si.nPos, 350);
  EXPECT_EQ(si.nMax, -1);
  // Only the page is named in fMask, so the minimum 5, maximum 6 and position 7 must be ignored.
  SCROLLINFO put{sizeof put, SIF_PAGE, 5, 6, 40, 7, 8};
  bar.SetScrollInfo(&put, TRUE);
  bar.GetScrollInfo(&si, SIF_ALL);
  EXPECT_EQ(si.nPage, 40u);
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nPos, 350);
}

// ---- with windows -----------------------------------------------------------------------------

struct Got {
  UINT msg;
  // True when the message came through the queue, false when it was sent straight to the window
  // procedure.
  bool posted;
  WORD code, pos;
  LPARAM lp;
};
// Every scroll message in order of arrival; tests clear it before the step they want to observe.
std::vector<Got> g_got;
// Scroll messages taken from the queue whose dispatch has not yet reached NotifyProc.
std::deque<std::pair<UINT, WPARAM>> g_retrieved;
HHOOK g_hook = nullptr;
TestBar* g_scrollBar = nullptr;  // the notify window moves this bar as a receiver would
HWND g_foregroundThief = nullptr;
// Posted to the owner by its press on the bar, so the drag loop reads them in order
// (injected moves would merge into one).
std::vector<MSG> g_onPress;
// The window is left null because NotifyProc posts the entry to itself; x and y are client
// coordinates of that window.
MSG Post(UINT m, int x = 0, int y = 0) { return MSG{nullptr, m, 0, MAKELPARAM(x, y)}; }

// A WH_GETMESSAGE hook sees queued messages only, so a scroll message that arrives without passing
// here must have been sent.
LRESULT CALLBACK GetMsgHook(int code, WPARAM wp, LPARAM lp) {
  auto* m = reinterpret_cast<MSG*>(lp);
  // PM_REMOVE keeps a message that is first peeked at and later taken from being noted twice.
  if (code >= 0 && wp == PM_REMOVE && (m->message == WM_VSCROLL || m->message == WM_HSCROLL))
    g_retrieved.emplace_back(m->message, m->wParam);
  return CallNextHookEx(g_hook, code, wp, lp);
}

LRESULT CALLBACK NotifyProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_VSCROLL || m == WM_HSCROLL) {
    // Compares with the oldest noted message only, as posted messages are dispatched in the order
    // they were taken; a match is used up at once so that it cannot mark a later message.
    bool posted = !g_retrieved.empty() && g_retrieved.front() == std::make_pair(m, w);
    if (posted) g_retrieved.pop_front();
    g_got.push_back({m, posted, LOWORD(w), HIWORD(w), l});
    if (g_scrollBar) {
      SCROLLINFO si{sizeof si, SIF_ALL};
      g_scrollBar->GetScrollInfo(&si, SIF_ALL);
      // Position and track position are written back only when the command changed something, and
      // without the range or page, which a receiver has no reason to touch.
      if (CScrollBarSetting::ApplyScrollCommand(si, w)) {
        si.fMask = SIF_POS | SIF_TRACKPOS;
        g_scrollBar->SetScrollInfo(&si, 0);
      }
    }
    return 0;
  }
  // The bar's area answers hit tests as a border, so a press on it arrives as a non-client
  // message. The script is cleared after posting so that a later press does not replay it.
  if (m == WM_NCLBUTTONDOWN) {
    for (const MSG& q : g_onPress) PostMessageA(h, q.message, q.wParam, q.lParam);
    g_onPress.clear();
  }
  // Takes the foreground away in the middle of a drag; the WM_NULL then gives a loop that waits
  // for messages something to wake up for.
  if (m == WM_USER + 7) {
    SetForegroundWindow(g_foregroundThief);
    PostMessageA(h, WM_NULL, 0, 0);
  }
  if (m == WM_USER + 8) PostQuitMessage(3);
  return DefWindowProcA(h, m, w, l);
}

// The static initialiser runs once per process, since registering the same class name again would
// fail. The white brush is what the pixel tests expect wherever no bar paints.
void RegisterNotifyClass() {
  static bool once = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = NotifyProc;
    wc.lpszClassName = "ZyBarNotify";
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    return RegisterClassA(&wc) != 0;
  }();
  (void)once;
}

// Gives each test a visible 300 x 300 window with a vertical bar along its right edge, range 0 ..
// 999 and page 300, so the thumb starts at 17 .. 96.
class BarWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterNotifyClass();
    // A popup without border or caption has its client area at the window's corner, so client and
    // screen coordinates differ by exactly 100.
    owner = CreateWindowExA(0, "ZyBarNotify", "", WS_POPUP | WS_VISIBLE, 100, 100, 300, 300, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(owner, nullptr);
    // Limited to this thread, the one that pumps the messages.
    g_hook = SetWindowsHookExA(WH_GETMESSAGE, GetMsgHook, nullptr, GetCurrentThreadId());
    bar = std::make_unique<TestBar>();
    bar->SetTypeStyle(CDrawScrollBar::E_TYPE_VERT);
    bar->SetShowStyle(CDrawScrollBar::E_SHOW_CLIENT);
    ASSERT_EQ(bar->SetOwnerWnd(owner, owner), 1);
    bar->Move(CRect(283, 0, 300, 300));
    bar->Set(0, 999, 300, 0);
    bar->SetShow(1);
    // Set once the bar is complete, because NotifyProc uses it as soon as a scroll message
    // arrives.
    g_scrollBar = bar.get();
    g_got.clear();
    g_retrieved.clear();
    g_onPress.clear();
    SetForegroundWindow(owner);
    hl::pump();
  }
  void TearDown() override {
    // Cleared first so that messages during the teardown do not reach a bar that is going away.
    // The bar is released while its owner still exists, and a test may already have reset it.
    g_scrollBar = nullptr;
    if (bar) bar->Release();
    bar.reset();
    UnhookWindowsHookEx(g_hook);
    DestroyWindow(owner);
    hl::pump();
  }
  // Turns a point on the bar into screen coordinates: the window's corner at 100 plus the bar's
  // left edge at 283.
  POINT At(int x, int y) { return POINT{100 + 283 + x, 100 + y}; }
  void Click(int x, int y) {
    POINT p = At(x, y);
    hl::click(p.x, p.y);
    hl::pump();
  }
    HWND owner = nullptr;
  std::unique_ptr<TestBar> bar;
};

// The command depends on the part hit and on the position. At 0 the first arrow reports SB_TOP,
// but at 5 SB_LINEUP. At 700 the thumb fills 204 .. 283, so y 288 hits the second arrow, which
// reports SB_BOTTOM instead of SB_LINEDOWN.
TEST_F(BarWindow, HitTestAndClickCommands) {
  EXPECT_EQ(SendMessageA(owner, WM_NCHITTEST, 0, MAKELPARAM(At(5, 100).x, At(5, 100).y)), HTBORDER);
  EXPECT_EQ(SendMessageA(owner, WM_NCHITTEST, 0, MAKELPARAM(150, 150)), HTCLIENT);
  struct {
    const char* name;
    int pos, y;
    WORD code;
  } cases[] = {
      {"first arrow at the top", 0, 5, SB_TOP},     {"first arrow", 5, 5, SB_LINEUP},
      {"after the thumb", 0, 200, SB_PAGEDOWN},     {"after the thumb at the end", 700, 288, SB_BOTTOM},
      {"before the thumb", 300, 30, SB_PAGEUP},     {"second arrow", 5, 290, SB_LINEDOWN},
  };
  int x = 2;
  for (const auto& c : cases) {
    bar->Set(0, 999, 300, c.pos);
    g_got.clear();
    x = x == 2 ? 14 : 2;  // apart, so that no two clicks make a double click
    Click(x, c.y);
    ASSERT_GE(g_got.size(), 1u) << c.name;
    EXPECT_EQ(g_got[0].msg, (UINT)WM_VSCROLL) << c.name;
    EXPECT_FALSE(g_got[0].posted) << c.name;
    EXPECT_EQ(g_got[0].code, c.code) << c.name;
    // Only the thumb commands carry a position in the high word.
    EXPECT_EQ(g_got[0].pos, 0) << c.name;
    // lParam holds the bar object's address where a standard control would pass its window handle,
    // so a receiver must not take it for a window.
    EXPECT_EQ(g_got[0].lp, (LPARAM)bar.get()) << c.name;
    EXPECT_EQ(bar->DelayId(), 0u) << c.name;  // released on the bar: both timers stopped
    EXPECT_EQ(bar->RepeatId(), 0u) << c.name;
  }
  // A hidden bar changes nothing.
  bar->SetShow(0);
  EXPECT_EQ(SendMessageA(owner, WM_NCHITTEST, 0, MAKELPARAM(At(5, 100).x, At(5, 100).y)), HTCLIENT);
}

// The press starts a loop that reads the scripted moves. With the grab at y 20, a move to 60 is an
// offset of 40, while 400 and 500 both lie beyond the travel of 187 and both mean position 700.
TEST_F(BarWindow, ThumbDragPostsTracksAndSendsOnePosition) {
  // Thumb at 17 .. 96 for position 0; grab it at y 20 and drag far past the end.
  POINT a = At(5, 20);
  for (int y : {60, 120, 400, 500}) g_onPress.push_back(Post(WM_MOUSEMOVE, 288, y));
  g_onPress.push_back(Post(WM_LBUTTONUP, 288, 500));
  hl::button(a.x, a.y, 0, true);
  hl::pump();
  // The scripted WM_LBUTTONUP ended the loop, but the injected button is still down and has to be
  // let go for later input.
  hl::button(a.x, a.y, 0, false);
  hl::pump();
  std::vector<WORD> tracks;
  int positions = 0;
  for (const Got& g : g_got) {
    if (g.code == SB_THUMBTRACK) {
      EXPECT_TRUE(g.posted);
      tracks.push_back(g.pos);
    }
    if (g.code == SB_THUMBPOSITION) {
      ++positions;
      // The final position is sent, so the receiver has handled it before the drag returns,
      // whereas the tracks are posted.
      EXPECT_FALSE(g.posted);
      EXPECT_EQ(g.pos, 700);
    }
    EXPECT_EQ(g.lp, (LPARAM)bar.get());
  }
  ASSERT_GE(tracks.size(), 2u);
  EXPECT_EQ(std::count(tracks.begin(), tracks.end(), 700), 1);  // the largest position once
  EXPECT_EQ(tracks.back(), 700);
  EXPECT_EQ(positions, 1);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(BarWindow, DragEndsOnForegroundChangeAndOnQuit) {
  HWND thief = CreateWindowExA(0, "ZyBarNotify", "", WS_POPUP | WS_VISIBLE, 600, 100, 50, 50, nullptr, nullptr,
                               nullptr, nullptr);
  g_foregroundThief = thief;
  POINT a = At(5, 20), b = At(5, 60);
  g_onPress = {Post(WM_MOUSEMOVE, 288, 40), Post(WM_USER + 7)};
  hl::button(a.x, a.y, 0, true);
  hl::pump();
  int positions = 0;
  // Losing the foreground ends the drag like a release: one final position and no capture left.
  for (const Got& g : g_got) positions += g.code == SB_THUMBPOSITION;
  EXPECT_EQ(positions, 1);
  EXPECT_EQ(GetCapture(), nullptr);
  // Releases the injected button, as the drag ended while it was still held.
  hl::button(a.x, a.y, 0, false);
  hl::pump();
  // A quit inside the loop ends it and is found in the queue again.
  SetForegroundWindow(owner);
  hl::pump();
  g_got.clear();
  g_onPress = {Post(WM_MOUSEMOVE, 288, 60), Post(WM_USER + 8)};
  hl::button(b.x + 8, b.y - 40, 0, true);
  hl::pump();
  MSG m{};
  // The filter looks for WM_QUIT alone, and 3 is the exit code given to PostQuitMessage, so the
  // quit must still be there with its code intact.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_EQ(GetCapture(), nullptr);
  hl::button(b.x, b.y, 0, false);
  hl::pump();
  DestroyWindow(thief);
}

// Holding the page area sends one command at once, starts the delay timer and then repeats. At 700
// the thumb fills 204 .. 283, which covers y 280, so repeating stops by itself with the button
// still down.
TEST_F(BarWindow, HeldPageRepeatsUntilReleasedOrPassed) {
  POINT p = At(5, 280);  // after the thumb, near the end
  hl::button(p.x, p.y, 0, true);
  hl::pump();
  ASSERT_EQ(g_got.size(), 1u);  // one command at once
  EXPECT_NE(bar->DelayId(), 0u);
  // More follow after the delay while held, until the thumb passes under the cursor.
  ASSERT_TRUE(dlgbase_test::WaitFor([&] { return g_got.size() >= 2; }));
  ASSERT_TRUE(dlgbase_test::WaitFor([&] { return bar->RepeatId() == 0 && bar->DelayId() == 0; }));
  EXPECT_EQ(bar->GetScrollPos(), 700);
  size_t count = g_got.size();
  for (const Got& g : g_got) EXPECT_TRUE(g.code == SB_PAGEDOWN || g.code == SB_BOTTOM);
  hl::button(p.x, p.y, 0, false);
  hl::pump();
  // With the timers already stopped, the release adds no further command.
  EXPECT_EQ(g_got.size(), count);
  // Held on the page before the thumb and released on the bar: the timers stop.
  g_got.clear();
  bar->Set(0, 999, 300, 700);
  POINT q = At(5, 30);
  hl::button(q.x, q.y, 0, true);
  hl::pump();
  // Waits for the repeat timer rather than the delay timer, so the release is tested in the middle
  // of repeating.
  ASSERT_TRUE(dlgbase_test::WaitFor([&] { return bar->RepeatId() != 0; }));
  hl::button(q.x, q.y, 0, false);
  hl::pump();
  EXPECT_EQ(bar->RepeatId(), 0u);
  EXPECT_EQ(bar->DelayId(), 0u);
}

TEST_F(BarWindow, DestroyedWhileRepeating) {
  POINT p = At(5, 30);
  // From 99000 with a page of 300 it takes hundreds of steps to reach 0, so the repeat cannot end
  // on its own before the bar is destroyed.
  bar->Set(0, 99999, 300, 99000);
  hl::button(p.x, p.y, 0, true);
  hl::pump();
  ASSERT_TRUE(dlgbase_test::WaitFor([&] { return bar->RepeatId() != 0 && g_got.size() >= 3; }));
  // NotifyProc would otherwise use the bar after reset has deleted it.
  g_scrollBar = nullptr;
  bar->Release();
  bar.reset();
  size_t count = g_got.size();
  hl::pump();
  EXPECT_LE(g_got.size(), count + 1);  // at most the send that was already waiting
  hl::button(p.x, p.y, 0, false);
  hl::pump();
}

// Two bars share one subclassed window. Releasing one must leave the shared procedure in place for
// the other, and only the last release puts NotifyProc back.
TEST_F(BarWindow, TwoBarsOnOneWindow) {
  WNDPROC shared = (WNDPROC)GetWindowLongPtrA(owner, GWLP_WNDPROC);
  TestBar second;
  second.SetTypeStyle(CDrawScrollBar::E_TYPE_HORZ);
  second.SetShowStyle(CDrawScrollBar::E_SHOW_CLIENT);
  ASSERT_EQ(second.SetOwnerWnd(owner, owner), 1);
  // A bar that already has an owner reports success and ignores the new arguments, even null ones.
  EXPECT_EQ(second.SetOwnerWnd(nullptr, nullptr), 1);  // bound once
  second.Move(CRect(0, 283, 283, 300));
  second.Set(0, 999, 300, 0);
  second.SetShow(1);
  second.SetFrontColor(RGB(200, 0, 0));
  bar->SetFrontColor(RGB(0, 0, 200));
  auto pixel = [&](int x, int y) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    hl::window_pixels(owner, &px, &w, &h);
    // The pixels hold red in the high byte, unlike a COLORREF, so RGB(0, 0, 200) reads as
    // 0x0000C8; the mask drops the alpha byte.
    return px[y * w + x] & 0xFFFFFFu;
  };
  InvalidateRect(owner, nullptr, TRUE);
  hl::pump();
  EXPECT_EQ(pixel(290, 50), 0x0000C8u);  // the vertical thumb
  EXPECT_EQ(pixel(50, 291), 0xC80000u);  // the horizontal thumb
  hl::capture_window(owner, shots_dir() + "/drawn_bars.png");
  // The kept device contexts still draw after a resize.
  SetWindowPos(owner, nullptr, 0, 0, 320, 310, SWP_NOMOVE | SWP_NOZORDER);
  InvalidateRect(owner, nullptr, TRUE);
  hl::pump();
  EXPECT_EQ(pixel(290, 50), 0x0000C8u);
  EXPECT_EQ(pixel(50, 291), 0xC80000u);
  second.Release();
  EXPECT_EQ((WNDPROC)GetWindowLongPtrA(owner, GWLP_WNDPROC), shared);
  InvalidateRect(owner, nullptr, TRUE);
  hl::pump();
  EXPECT_EQ(pixel(290, 50), 0x0000C8u);
  // The released bar no longer paints, so the class's white background shows.
  EXPECT_EQ(pixel(50, 291), 0xFFFFFFu);
  EXPECT_EQ(SendMessageA(owner, WM_NCHITTEST, 0, MAKELPARAM(At(5, 100).x, At(5, 100).y)), HTBORDER);
  bar->Release();
  EXPECT_EQ((WNDPROC)GetWindowLongPtrA(owner, GWLP_WNDPROC), (WNDPROC)NotifyProc);
  TestBar unbound;
  // A handle that is not a window is refused with 0.
  EXPECT_EQ(unbound.SetOwnerWnd((HWND)0x1234, owner), 0);
}

// A strip of two states, each cut by magenta marks into three 10-pixel slices: red, green
// and blue elements, darker in the pressed state; opaque, as loaded images are.
HBITMAP StripImage() {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = 64;
  // A negative height makes the rows run from the top, so y 0 in the loop below is the top row
  // that holds the marks.
  bi.bmiHeader.biHeight = -10;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* px = static_cast<uint32_t*>(bits);
  const uint32_t colours[2][3] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFF800000, 0xFF008000, 0xFF000080}};
  for (int state = 0; state < 2; ++state)
    for (int x = 0; x < 32; ++x)
      for (int y = 0; y < 10; ++y) {
        // Marks at x 10 and 21 leave the slices 0 .. 9, 11 .. 20 and 22 .. 31, each 10 pixels
        // wide.
        uint32_t v = (x == 10 || x == 21) ? 0xFFFF00FF : colours[state][x < 10 ? 0 : x < 21 ? 1 : 2];
        // Only the top row carries the marks; below it these two columns take the middle colour.
        if ((x == 10 || x == 21) && y > 0) v = colours[state][1];
        px[y * 64 + state * 32 + x] = v;
      }
  return bmp;
}

// Adds a second, image-drawn bar at the left edge. The slices serve as first arrow, thumb and
// second arrow, and the pressed state takes its colours from the strip's second half.
TEST_F(BarWindow, ImageBarDrawsItsElements) {
  HBITMAP strip = StripImage();
  CMoreBitImage image(strip, 2, 3, 0);
  image.AutoSlice();
  ASSERT_EQ(image.GetSliceCount(), 3);
  CImgScrollbar img;
  img.SetTypeStyle(CDrawScrollBar::E_TYPE_VERT);
  img.SetShowStyle(CDrawScrollBar::E_SHOW_CLIENT);
  ASSERT_EQ(img.SetOwnerWnd(owner, owner), 1);
  img.Move(CRect(0, 0, 17, 300));
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 999, 300, 0, 0};
  img.SetScrollInfo(&si, 0);
  img.SetShow(1);
  img.SetImage(image);
  // Refresh draws at once, since the pixels are read without a pump in between.
  img.Refresh();
  auto pixel = [&](int x, int y) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    hl::window_pixels(owner, &px, &w, &h);
    return px[y * w + x] & 0xFFFFFFu;
  };
  EXPECT_EQ(pixel(8, 8), 0xFF0000u);    // first arrow
  EXPECT_EQ(pixel(8, 50), 0x00FF00u);   // thumb
  EXPECT_EQ(pixel(8, 290), 0x0000FFu);  // second arrow
  EXPECT_EQ(pixel(8, 200), 0xFFFFFFu);  // page: the colour bar's background
  img.SetRangeState(CDrawScrollBar::E_RANGE_ARROW1, CDrawScrollBar::E_STATE_DOWN);
  img.Refresh();
  EXPECT_EQ(pixel(8, 8), 0x800000u);
  img.SetImage(CMoreBitImage());  // no bitmap: nothing drawn for the parts
  img.Refresh();
  EXPECT_EQ(pixel(8, 8), 0xFFFFFFu);
  // The bar is released before the strip's bitmap is deleted, so nothing can still draw from it.
  img.Release();
  DeleteObject(strip);
}

// Here one window carries the bar and another is scrolled: barWnd takes the mouse and the list
// follows directly, without track commands.
TEST(DrawScrollBarList, ThumbDragScrollsTheList) {
  RegisterNotifyClass();
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 300), &host, 9));
  list.InsertColumn(0, "行", LVCFMT_LEFT, 200);
  for (int i = 0; i < 200; ++i) list.InsertItem(i, "item");
  // The bar's own window (of the recording class, whose press posts the drag script).
  HWND barWnd = CreateWindowExA(0, "ZyBarNotify", "", WS_CHILD | WS_VISIBLE, 300, 0, 17, 300, host.m_hWnd, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(barWnd, nullptr);
  TestBar bar;
  bar.SetTypeStyle(CDrawScrollBar::E_TYPE_VERT);
  bar.SetShowStyle(CDrawScrollBar::E_SHOW_LIST);
  ASSERT_EQ(bar.SetOwnerWnd(barWnd, list.m_hWnd), 1);
  bar.Move(CRect(0, 0, 17, 300));
  bar.SetShow(1);
  SCROLLINFO si{sizeof si, SIF_ALL};
  // The range comes from the list itself, which in report view counts rows, so a bar position can
  // be compared with the top index.
  list.GetScrollInfo(SB_VERT, &si);
  ASSERT_GT(si.nPage, 0u);
  bar.SetScrollInfo(&si, 0);
  EXPECT_EQ(list.GetTopIndex(), 0);
  g_got.clear();
  // Thumb at the top; a drag of 100 pixels scrolls the list by its rows, without commands.
  g_onPress = {Post(WM_MOUSEMOVE, 5, 120), Post(WM_LBUTTONUP, 5, 120)};
  // The host's corner at 100, the bar window's left edge at 300 and 5 pixels into it; y 20 falls
  // on the thumb, which starts at 17.
  POINT a{100 + 300 + 5, 100 + 20};
  hl::button(a.x, a.y, 0, true);
  hl::pump();
  const int pos = bar.GetScrollPos();
  EXPECT_GT(pos, 0);
  EXPECT_EQ(list.GetTopIndex(), pos);
  for (const Got& g : g_got) EXPECT_NE(g.code, SB_THUMBTRACK);
  hl::button(a.x, a.y, 0, false);
  hl::pump();
  // Released while barWnd still exists, because destroying the host takes its children along.
  bar.Release();
  host.DestroyWindow();
}

}  // namespace
