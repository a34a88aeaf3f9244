// Window scroll bars and the scroll-bar control, driven headless by injected input.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "msgrec.h"
#include "plat/commctrl.h"
#include "plat/wingdi.h"

namespace hl = plat::headless;

namespace {

// One scroll message as rec_proc received it. The position is kept twice because wParam carries
// just 16 bits of it, while GetScrollInfo has the full value; PositionsAbove65535KeepFullTrackPos
// depends on the difference.
struct Cmd {
  UINT msg;
  int code;
  int hipos;     // HIWORD(wParam)
  int trackpos;  // GetScrollInfo SIF_TRACKPOS when it arrived
  LPARAM lp;
};

// What the test windows have seen, together with the switches that steer their replies. rec_proc
// fills it and the fixtures replace it with a fresh Rec before they create their window, so
// nothing carries over from one test to the next.
struct Rec {
  std::vector<Cmd> cmds;
  std::vector<NMUPDOWN> deltas;  // UDN_DELTAPOS seen
  HWND relay_to = nullptr;       // a tooltip that gets this window's mouse messages
  std::vector<UINT> tip_codes;   // TTN_ notifications seen
  std::vector<UINT_PTR> tip_ids;
  std::string disp_text;         // what TTN_GETDISPINFO answers
  LRESULT delta_reply = 0;       // what the parent answers to it
  bool apply = false;  // move the position as an application would
  int sizes = 0;       // WM_SIZE count
  int ctlcolor = 0;    // WM_CTLCOLORSCROLLBAR count
  int lbuttons = 0;    // WM_LBUTTONDOWN count
} g;

// Plays the part of an application that scrolls: it reads the bar, works out the new position and
// writes it back. No limit is checked here, since SetScrollInfo clamps: SB_BOTTOM on 0 to 100 with
// page 10 asks for 100 and gets 91. The left and right codes have the same values as up and down,
// so one switch serves both directions.
void apply_cmd(HWND h, int bar, int code) {
  SCROLLINFO si{sizeof si, SIF_ALL};
  GetScrollInfo(h, bar, &si);
  int pos = si.nPos;
  // A page of 0 would make the page commands do nothing, so they move by at least 1.
  int page = std::max<int>(1, (int)si.nPage);
  switch (code) {
    case SB_LINEUP: pos -= 1; break;
    case SB_LINEDOWN: pos += 1; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = si.nMax; break;
    case SB_THUMBTRACK:
    // The position is taken from nTrackPos and not from the message, so it is right above 65535
    // too.
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    // SB_ENDSCROLL lands here and must leave the position as it is.
    default: return;
  }
  SCROLLINFO n{sizeof n, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(h, bar, &n, TRUE);
}

// The window procedure of the test windows. It writes what arrives into g and passes on what it
// does not answer itself, so sizing, painting and hit tests keep their default behaviour.
LRESULT CALLBACK rec_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // Mouse messages are relayed before they are handled, as an application does for a tooltip that
  // does not subclass its window.
  if (g.relay_to && m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) {
    MSG msg{h, m, wp, lp, 0, {}};
    SendMessageA(g.relay_to, TTM_RELAYEVENT, 0, (LPARAM)&msg);
  }
  switch (m) {
    case WM_VSCROLL:
    case WM_HSCROLL: {
      // lParam names the control that sent the message. For a window's own bars it is 0, so the
      // bar then belongs to h and the message tells which of the two it is.
      HWND target = lp ? (HWND)lp : h;
      int bar = lp ? SB_CTL : (m == WM_VSCROLL ? SB_VERT : SB_HORZ);
      SCROLLINFO si{sizeof si, SIF_TRACKPOS};
      // The tracking position has to be asked for now, while the message is being handled; after
      // the drag it is simply the position again.
      GetScrollInfo(target, bar, &si);
      g.cmds.push_back(Cmd{m, LOWORD(wp), HIWORD(wp), si.nTrackPos, lp});
      if (g.apply) apply_cmd(target, bar, LOWORD(wp));
      return 0;
    }
    case WM_NOTIFY: {
      auto* nm = (NMHDR*)lp;
      if (nm->code == UDN_DELTAPOS) {
        g.deltas.push_back(*(NMUPDOWN*)lp);
        // A reply other than 0 tells the up-down control to drop the step.
        return g.delta_reply;
      }
      if (nm->code == TTN_SHOW || nm->code == TTN_POP || nm->code == TTN_GETDISPINFO) {
        g.tip_codes.push_back(nm->code);
        g.tip_ids.push_back(nm->idFrom);
        if (nm->code == TTN_GETDISPINFO) {
          auto* di = (NMTTDISPINFOA*)lp;
          snprintf(di->szText, sizeof di->szText, "%s", g.disp_text.c_str());
          // The text sits in the structure's own buffer, so the pointer stays valid after this
          // handler returns. A long answer is cut to that buffer by snprintf.
          di->lpszText = di->szText;
        }
        return 0;
      }
      break;
    }
    case WM_SIZE:
      ++g.sizes;
      break;
    case WM_CTLCOLORSCROLLBAR:
      // It is counted and then left to DefWindowProcA, which supplies the brush.
      ++g.ctlcolor;
      break;
    case WM_LBUTTONDOWN:
      ++g.lbuttons;
      break;
  }
  return DefWindowProcA(h, m, wp, lp);
}

void register_class() {
  static bool done = false;
  // The fixtures call this before each test, but a class name can be registered once only, and the
  // class stays for the rest of the run.
  if (done) return;
  done = true;
  WNDCLASSA wc{};
  wc.lpfnWndProc = rec_proc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = "BarsTestWnd";
  RegisterClassA(&wc);
}

// Injects a button-up at `g_release_pt` when the timer fires (the press is held till then).
POINT g_release_pt;
bool g_released = false;
void CALLBACK release_proc(HWND, UINT, UINT_PTR id, DWORD) {
  // A timer repeats until it is killed. It was set without a window, so its id alone identifies
  // it.
  KillTimer(nullptr, id);
  hl::button(g_release_pt.x, g_release_pt.y, 0, false);
  g_released = true;
}

// Holds the left button down at p for about ms milliseconds. The release has to come from a timer:
// when the press starts a modal tracking loop, pump does not return until the button is up, and
// that loop still dispatches the timer's message.
void hold(POINT p, UINT ms) {
  g_release_pt = p;
  g_released = false;
  hl::move(p.x, p.y);
  hl::button(p.x, p.y, 0, true);
  SetTimer(nullptr, 0, ms, release_proc);
  // The count limits the wait: 5000 rounds of at most 2 ms end after about 10 seconds even if the
  // timer does not fire.
  for (int i = 0; i < 5000 && !g_released; ++i) {
    hl::pump();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);  // until the release timer's message
  }
  // The timer has only injected the release; this last round delivers it.
  hl::pump();
}

// Input injected one step per timer tick, so that modal loops see each move on its own
// (moves queued together merge into one).
std::vector<std::function<void()>> g_steps;
size_t g_next = 0;
void CALLBACK step_proc(HWND, UINT, UINT_PTR id, DWORD) {
  // g_next is advanced before the step runs. If the step itself leads to another tick, that tick
  // goes on with the following step and does not repeat this one.
  if (g_next < g_steps.size()) g_steps[g_next++]();
  if (g_next >= g_steps.size()) KillTimer(nullptr, id);
}
// Runs the steps 15 ms apart and returns when the last has run. The steps live in g_steps because
// the timer callback takes no argument of its own, so two runs cannot overlap.
void run_steps(std::vector<std::function<void()>> steps) {
  g_steps = std::move(steps);
  g_next = 0;
  SetTimer(nullptr, 0, 15, step_proc);
  // At most 2000 waits of 15 ms, about 30 seconds, so a step that blocks the timer cannot hang the
  // test.
  for (int i = 0; i < 2000 && g_next < g_steps.size(); ++i) {
    hl::pump();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 15, QS_ALLINPUT);  // until the next step's tick
  }
  // The last step has run but the input it injected may still be queued.
  hl::pump();
}
// Press at `from`, move through `path`, release at its last point.
void drag_path(POINT from, std::vector<POINT> path) {
  std::vector<std::function<void()>> st;
  // Press, moves and release are separate steps: a path of six points makes eight steps, about 120
  // ms.
  st.push_back([from] {
    hl::move(from.x, from.y);
    hl::button(from.x, from.y, 0, true);
  });
  for (POINT p : path) st.push_back([p] { hl::move(p.x, p.y); });
  // With an empty path the button is released where it was pressed.
  POINT end = path.empty() ? from : path.back();
  st.push_back([end] { hl::button(end.x, end.y, 0, false); });
  run_steps(std::move(st));
}

// Pumps until the condition holds or a generous time passed; true when it held.
bool wait_until(const std::function<bool()>& cond, int max_ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(max_ms);
  while (std::chrono::steady_clock::now() < end) {
    // Pumping comes before the check, so the condition sees the effect of messages that were
    // already waiting.
    hl::pump();
    if (cond()) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  // One more look after the deadline, in case the condition came true during the last wait.
  return cond();
}

std::vector<int> codes() {
  std::vector<int> v;
  for (auto& c : g.cmds) v.push_back(c.code);
  return v;
}

int count(int code) {
  int n = 0;
  for (auto& c : g.cmds) n += c.code == code;
  return n;
}

// A visible window with both bars and known values: vertical 0 to 100 with page 10, so the last
// position is 91, and horizontal 0 to 50 with page 25. Many numbers in the tests follow from
// these.
class WinBars : public ::testing::Test {
 protected:
  void SetUp() override {
    register_class();
    g = Rec{};
    w_ = CreateWindowExA(0, "BarsTestWnd", "滚动", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 100,
                         100, 320, 240, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w_);
    set(SB_VERT, 0, 100, 10, 0);
    set(SB_HORZ, 0, 50, 25, 0);
    hl::pump();
    // Creating the window and setting its bars may leave commands behind; the tests count from an
    // empty list.
    g.cmds.clear();
  }
  void TearDown() override {
    // A test may already have destroyed the window.
    if (IsWindow(w_)) DestroyWindow(w_);
    hl::pump();
  }
  // Sets range, page and position in one call, so the clamping sees them together. extra is for
  // flags such as SIF_DISABLENOSCROLL.
  void set(int bar, int mn, int mx, UINT page, int pos, UINT extra = 0) {
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | extra, mn, mx, page, pos, 0};
    SetScrollInfo(w_, bar, &si, TRUE);
  }
  RECT client_screen() {
    RECT r;
    GetClientRect(w_, &r);
    // Two points are converted, the upper left and the lower right corner; a null target window
    // means screen coordinates.
    MapWindowPoints(w_, nullptr, (POINT*)&r, 2);
    return r;
  }
  // Points on the vertical bar, found from the client rectangle and the metrics.
  POINT down_arrow() {
    RECT c = client_screen();
    // The bar starts where the client area ends. Half of its width of 17 is the middle, and 3
    // pixels above the bottom is well inside the down arrow, which takes up the last 17.
    return POINT{c.right + GetSystemMetrics(SM_CXVSCROLL) / 2, c.bottom - 3};
  }
  POINT up_arrow() {
    RECT c = client_screen();
    return POINT{c.right + GetSystemMetrics(SM_CXVSCROLL) / 2, c.top + 3};
  }
  POINT thumb_center() {
    SCROLLBARINFO sbi{sizeof sbi};
    EXPECT_TRUE(GetScrollBarInfo(w_, OBJID_VSCROLL, &sbi));
    // The thumb offsets are counted from the start of the bar, so the bar's top has to be added to
    // get a screen position.
    return POINT{(sbi.rcScrollBar.left + sbi.rcScrollBar.right) / 2,
                 sbi.rcScrollBar.top + (sbi.xyThumbTop + sbi.xyThumbBottom) / 2};
  }
  HWND w_ = nullptr;
};

}  // namespace

// Checks the geometry that the other tests rely on when they aim: the bars lie outside the client
// rectangle, directly next to it, and hit tests find them there.
TEST_F(WinBars, ClientExcludesBarsAndHitTestFindsThem) {
  RECT wr, cr;
  GetWindowRect(w_, &wr);
  cr = client_screen();
  POINT d = down_arrow();
  EXPECT_EQ(SendMessageA(w_, WM_NCHITTEST, 0, MAKELPARAM(d.x, d.y)), HTVSCROLL);
  EXPECT_EQ(SendMessageA(w_, WM_NCHITTEST, 0, MAKELPARAM(cr.left + 5, cr.bottom + 3)), HTHSCROLL);
  SCROLLBARINFO sbi{sizeof sbi};
  ASSERT_TRUE(GetScrollBarInfo(w_, OBJID_VSCROLL, &sbi));
  EXPECT_EQ(sbi.rcScrollBar.left, cr.right);
  EXPECT_EQ(sbi.rcScrollBar.bottom, cr.bottom);
  EXPECT_EQ(sbi.dxyLineButton, GetSystemMetrics(SM_CXVSCROLL));
  // the thumb is proportional to the page: 10 of 101 units of the track
  int track = (cr.bottom - cr.top) - 2 * sbi.dxyLineButton;
  EXPECT_NEAR(sbi.xyThumbBottom - sbi.xyThumbTop, track * 10 / 101, 1);
  EXPECT_EQ(sbi.xyThumbTop, sbi.dxyLineButton);  // position 0: the thumb at the top
  EXPECT_EQ(sbi.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u);
}

TEST_F(WinBars, ArrowAndTrackClicksSendLineAndPage) {
  POINT d = down_arrow();
  hl::click(d.x, d.y);
  hl::pump();
  EXPECT_EQ(codes(), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
  for (auto& c : g.cmds) {
    EXPECT_EQ(c.msg, (UINT)WM_VSCROLL);
    // The window's own bars send 0 in lParam; a control would send its handle.
    EXPECT_EQ(c.lp, 0);
  }
  g.cmds.clear();
  // just above the down arrow lies the page-down area (the thumb is at the top)
  hl::click(d.x, d.y - GetSystemMetrics(SM_CXVSCROLL) - 2);
  hl::pump();
  // The click was 22 pixels above the bottom: 3 from down_arrow, 17 for the arrow and 2 more. That
  // is track and no longer arrow.
  EXPECT_EQ(codes(), (std::vector<int>{SB_PAGEDOWN, SB_ENDSCROLL}));
  g.cmds.clear();
  POINT u = up_arrow();
  hl::click(u.x, u.y);
  hl::pump();
  EXPECT_EQ(codes(), (std::vector<int>{SB_LINEUP, SB_ENDSCROLL}));
  g.cmds.clear();
  // the horizontal bar: its left arrow
  RECT c = client_screen();
  hl::click(c.left + 3, c.bottom + 3);
  hl::pump();
  // The codes for left and right share their values with up and down, so the message checked below
  // is what shows that the horizontal bar answered.
  ASSERT_EQ(codes(), (std::vector<int>{SB_LINELEFT, SB_ENDSCROLL}));
  EXPECT_EQ(g.cmds[0].msg, (UINT)WM_HSCROLL);
}

TEST_F(WinBars, HeldArrowRepeatsUntilRelease) {
  // The 900 ms must cover the delay before the first repeat and then at least two repeats.
  hold(down_arrow(), 900);
  int lines = count(SB_LINEDOWN);
  EXPECT_GE(lines, 3);  // the first press, then repeats after the delay
  ASSERT_FALSE(g.cmds.empty());
  EXPECT_EQ(g.cmds.back().code, SB_ENDSCROLL);
  EXPECT_EQ(count(SB_ENDSCROLL), 1);
  // Tracking captures the mouse, and the release has to give the capture back.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WinBars, HeldPageRepeatsUntilThumbReachesPointer) {
  // The window must move its bar for this test. If the position stayed at 0, the thumb would not
  // come nearer to the pointer and paging would go on until the release.
  g.apply = true;
  RECT c = client_screen();
  // Three quarters of the way down the track: several pages away from the thumb, but well before
  // the end.
  POINT p{down_arrow().x, c.top + (c.bottom - c.top) * 3 / 4};
  hold(p, 1500);
  int pages = count(SB_PAGEDOWN);
  EXPECT_GE(pages, 2);
  SCROLLBARINFO sbi{sizeof sbi};
  ASSERT_TRUE(GetScrollBarInfo(w_, OBJID_VSCROLL, &sbi));
  // The thumb's edges in screen coordinates, to compare with the pointer.
  int top = sbi.rcScrollBar.top + sbi.xyThumbTop, bottom = sbi.rcScrollBar.top + sbi.xyThumbBottom;
  EXPECT_LE(top, p.y + 1);  // the thumb stopped under the pointer, not at the end
  EXPECT_GE(bottom, p.y - 1);
  // 91 is the last position, so a smaller value shows that paging stopped by the pointer and not
  // for want of range.
  EXPECT_LT(GetScrollPos(w_, SB_VERT), 91);
  EXPECT_EQ(g.cmds.back().code, SB_ENDSCROLL);
}

TEST_F(WinBars, ThumbDragTracksThenPositions) {
  POINT t = thumb_center();
  RECT c = client_screen();
  std::vector<POINT> path;
  // Six even moves from the thumb's centre to 10 pixels below the client area, so that the drag
  // ends beyond the track.
  for (int i = 1; i <= 6; ++i) path.push_back(POINT{t.x, t.y + (c.bottom + 10 - t.y) * i / 6});
  drag_path(t, path);
  ASSERT_GE(g.cmds.size(), 3u);
  int tracks = 0, last = -1;
  for (auto& cmd : g.cmds) {
    if (cmd.code != SB_THUMBTRACK) continue;
    ++tracks;
    EXPECT_EQ(cmd.hipos, cmd.trackpos);  // the message and GetScrollInfo agree
    // Strictly greater: a move that does not change the position must not send a second
    // SB_THUMBTRACK for it.
    EXPECT_GT(cmd.hipos, last);          // moving down only
    last = cmd.hipos;
  }
  EXPECT_GE(tracks, 2);
  auto n = g.cmds.size();
  // The last two commands close the drag: the final position, then the end of scrolling.
  EXPECT_EQ(g.cmds[n - 2].code, SB_THUMBPOSITION);
  EXPECT_EQ(g.cmds[n - 2].hipos, 91);  // past the end: the last position, max - page + 1
  EXPECT_EQ(g.cmds[n - 1].code, SB_ENDSCROLL);
  // apply is off, so nobody stored the new position. The bar reports a drag but leaves the moving
  // to the window.
  EXPECT_EQ(GetScrollPos(w_, SB_VERT), 0);  // the window moves its bar itself
}

TEST_F(WinBars, ThumbSnapsBackWhenPointerStraysFar) {
  POINT t = thumb_center();
  // First a normal drag down, then 300 pixels to the left at the same height, far outside the bar.
  drag_path(t, {POINT{t.x, t.y + 60}, POINT{t.x - 300, t.y + 60}});
  ASSERT_GE(g.cmds.size(), 3u);
  EXPECT_EQ(g.cmds[0].code, SB_THUMBTRACK);
  EXPECT_GT(g.cmds[0].hipos, 0);
  auto n = g.cmds.size();
  EXPECT_EQ(g.cmds[n - 3].code, SB_THUMBTRACK);
  // The return is reported like another move, so a window that follows the thumb goes back as
  // well.
  EXPECT_EQ(g.cmds[n - 3].hipos, 0);  // back where it started
  EXPECT_EQ(g.cmds[n - 2].code, SB_THUMBPOSITION);
  EXPECT_EQ(g.cmds[n - 2].hipos, 0);
}

TEST_F(WinBars, PositionsAbove65535KeepFullTrackPos) {
  set(SB_VERT, 0, 100000, 1000, 0);
  g.cmds.clear();
  POINT t = thumb_center();
  RECT c = client_screen();
  drag_path(t, {POINT{t.x, (t.y + c.bottom) / 2}, POINT{t.x, c.bottom + 10}});
  auto n = g.cmds.size();
  ASSERT_GE(n, 2u);
  ASSERT_EQ(g.cmds[n - 2].code, SB_THUMBPOSITION);
  // The last position is 100000 - 1000 + 1 = 99001. In wParam it arrives as 99001 - 65536 = 33465,
  // which is why an application with a long range has to ask for the tracking position.
  EXPECT_EQ(g.cmds[n - 2].trackpos, 99001);
  EXPECT_EQ(g.cmds[n - 2].hipos, 99001 & 0xFFFF);  // only 16 bits travel in wParam
}

TEST_F(WinBars, UnneededBarHidesOrDisablesWithDisableNoScroll) {
  RECT before;
  GetClientRect(w_, &before);
  // Creating the window already sent WM_SIZE; what counts is a new one when the bar disappears.
  g.sizes = 0;
  set(SB_VERT, 0, 10, 20, 0);  // the page covers the range
  // The range 0 to 10 has 11 units and the page 20 shows them all, so the bar is not needed and
  // its style bit goes.
  EXPECT_FALSE(GetWindowLongA(w_, GWL_STYLE) & WS_VSCROLL);
  RECT after;
  GetClientRect(w_, &after);
  // The client area gains exactly the width of the hidden bar.
  EXPECT_EQ(after.right - before.right, GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_GE(g.sizes, 1);
  SCROLLBARINFO sbi{sizeof sbi};
  ASSERT_TRUE(GetScrollBarInfo(w_, OBJID_VSCROLL, &sbi));
  EXPECT_TRUE(sbi.rgstate[0] & STATE_SYSTEM_INVISIBLE);
  set(SB_VERT, 0, 100, 20, 0);  // needed again: shown
  EXPECT_TRUE(GetWindowLongA(w_, GWL_STYLE) & WS_VSCROLL);
  GetClientRect(w_, &after);
  EXPECT_EQ(after.right, before.right);
  // SIF_DISABLENOSCROLL keeps it, disabled, and a click does nothing
  set(SB_VERT, 0, 10, 20, 0, SIF_DISABLENOSCROLL);
  EXPECT_TRUE(GetWindowLongA(w_, GWL_STYLE) & WS_VSCROLL);
  ASSERT_TRUE(GetScrollBarInfo(w_, OBJID_VSCROLL, &sbi));
  EXPECT_TRUE(sbi.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
  g.cmds.clear();
  POINT d = down_arrow();
  hl::click(d.x, d.y);
  hl::pump();
  // A disabled bar swallows the click and does not even send SB_ENDSCROLL.
  EXPECT_TRUE(g.cmds.empty());
  set(SB_VERT, 0, 100, 20, 0, SIF_DISABLENOSCROLL);  // enabled again
  ASSERT_TRUE(GetScrollBarInfo(w_, OBJID_VSCROLL, &sbi));
  EXPECT_FALSE(sbi.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
  // only the position: neither shown nor hidden
  ShowScrollBar(w_, SB_VERT, FALSE);
  // Setting a position alone must store it without bringing back a bar that was hidden on purpose.
  SetScrollPos(w_, SB_VERT, 5, TRUE);
  EXPECT_FALSE(GetWindowLongA(w_, GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(GetScrollPos(w_, SB_VERT), 5);
}

TEST_F(WinBars, EnableScrollBarDisablesOneArrow) {
  EXPECT_TRUE(EnableScrollBar(w_, SB_VERT, ESB_DISABLE_DOWN));
  // The second call changes nothing and says so with FALSE.
  EXPECT_FALSE(EnableScrollBar(w_, SB_VERT, ESB_DISABLE_DOWN));  // already so
  SCROLLBARINFO sbi{sizeof sbi};
  ASSERT_TRUE(GetScrollBarInfo(w_, OBJID_VSCROLL, &sbi));
  // In rgstate, entry 0 is the bar as a whole, 1 the up arrow and 5 the down arrow. Just one arrow
  // was disabled, so entry 1 has to stay clear.
  EXPECT_TRUE(sbi.rgstate[5] & STATE_SYSTEM_UNAVAILABLE);
  EXPECT_FALSE(sbi.rgstate[1] & STATE_SYSTEM_UNAVAILABLE);
  POINT d = down_arrow(), u = up_arrow();
  hl::click(d.x, d.y);
  hl::click(u.x, u.y);
  hl::pump();
  // Both arrows were clicked, but the disabled one sent nothing, so the list holds the up arrow's
  // two commands alone.
  EXPECT_EQ(codes(), (std::vector<int>{SB_LINEUP, SB_ENDSCROLL}));
}

TEST_F(WinBars, ScrollInfoClampsAndReportsErrors) {
  set(SB_HORZ, 10, 20, 5, 100);
  SCROLLINFO si{sizeof si, SIF_ALL};
  ASSERT_TRUE(GetScrollInfo(w_, SB_HORZ, &si));
  // Position 100 was asked for in a range of 10 to 20 with page 5: 20 - 5 + 1 = 16.
  EXPECT_EQ(si.nPos, 16);  // max - page + 1
  EXPECT_EQ(si.nTrackPos, si.nPos);  // not tracking
  // The result is the position before the call; -5 itself is raised to the minimum of 10.
  EXPECT_EQ(SetScrollPos(w_, SB_HORZ, -5, TRUE), 16);
  EXPECT_EQ(GetScrollPos(w_, SB_HORZ), 10);
  int mn = -1, mx = -1;
  EXPECT_TRUE(GetScrollRange(w_, SB_HORZ, &mn, &mx));
  EXPECT_EQ(mn, 10);
  EXPECT_EQ(mx, 20);
  // A bar number that does not exist, an unknown object id and a null window must fail without
  // touching anything.
  EXPECT_FALSE(GetScrollInfo(w_, 7, &si));
  EXPECT_FALSE(GetScrollBarInfo(w_, 12345, nullptr));
  EXPECT_EQ(SetScrollInfo(nullptr, SB_VERT, &si, TRUE), 0);
}

// A position change redraws only the track and thumb: the window then looks as after a
// whole frame repaint at that position (the thumb moved, the disabled arrow kept).
TEST_F(WinBars, PositionRedrawLooksAsAWholeRepaint) {
  EnableScrollBar(w_, SB_VERT, ESB_DISABLE_UP);
  RedrawWindow(w_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  hl::pump();
  std::vector<uint32_t> before, moved, whole;
  int w, h;
  ASSERT_TRUE(hl::window_pixels(w_, &before, &w, &h));
  SetScrollPos(w_, SB_VERT, 60, TRUE);
  // No messages are pumped since the position was set, so the change has to be drawn within that
  // call.
  ASSERT_TRUE(hl::window_pixels(w_, &moved, &w, &h));
  EXPECT_NE(moved, before);
  RedrawWindow(w_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  hl::pump();
  ASSERT_TRUE(hl::window_pixels(w_, &whole, &w, &h));
  // Compared over the whole window, so leftovers of the old thumb or a wrongly drawn arrow would
  // show up.
  EXPECT_EQ(moved, whole);
}

TEST_F(WinBars, Screenshot) {
  set(SB_VERT, 0, 100, 30, 40);
  EnableScrollBar(w_, SB_HORZ, ESB_DISABLE_LEFT);
  hl::pump();
  std::string path = shots_dir() + "/bars_window.png";
  ASSERT_TRUE(hl::capture_window(w_, path));
  std::vector<uint32_t> px;
  int w, h;
  ASSERT_TRUE(hl::window_pixels(w_, &px, &w, &h));
  RECT wr;
  GetWindowRect(w_, &wr);
  POINT t = thumb_center();
  // Takes a screen position and reads the window's picture, whose first pixel is the window's
  // upper left corner. The mask drops the unused top byte.
  auto at = [&](int sx, int sy) { return px[(size_t)(sy - wr.top) * w + (sx - wr.left)] & 0xFFFFFF; };
  // the thumb is button face, the track beside it is the scroll-bar colour, the arrow glyph is dark
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  // A COLORREF has red in its lowest byte while the pixels have blue there, so the two are
  // swapped: RGB(1, 2, 3) is 0x030201 and becomes 0x010203.
  uint32_t face_px = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
  EXPECT_EQ(at(t.x, t.y), face_px);
  POINT d = down_arrow();
  RECT c = client_screen();
  int dark = 0;
  for (int y = c.bottom - GetSystemMetrics(SM_CXVSCROLL); y < c.bottom; ++y)
    for (int x = c.right; x < c.right + GetSystemMetrics(SM_CXVSCROLL); ++x)
      if ((at(x, y) & 0xFF) < 0x40) ++dark;
  // The square of the down arrow is scanned for pixels with a low blue value. More than 5 is
  // enough to tell that a glyph is there without fixing its shape.
  EXPECT_GT(dark, 5);
  (void)d;
}

// ---- the scroll-bar control ------------------------------------------------------------

namespace {

// A parent window of the recording class for the control tests. What the controls send to their
// parent ends up in g, and destroying the parent takes the controls with it.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    register_class();
    g = Rec{};
    parent_ = CreateWindowExA(0, "BarsTestWnd", "控件", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent_);
    hl::pump();
  }
  void TearDown() override {
    if (IsWindow(parent_)) DestroyWindow(parent_);
    hl::pump();
  }
  HWND child(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id) {
    // For a child window the menu argument carries the control's id.
    return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_, (HMENU)(INT_PTR)id,
                           nullptr, nullptr);
  }
  // Turns a position inside a control into the screen position that injected input needs.
  static POINT at(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  }
  // Pumps as well, so when it returns the key and whatever it caused have been handled.
  void key(UINT vk) {
    hl::press(vk);
    hl::pump();
  }
  std::string text(HWND h) {
    char buf[64] = {0};
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
  }
  HWND parent_ = nullptr;
};

}  // namespace

TEST_F(Controls, ScrollBarMessagesKeepRangeAndPosition) {
  HWND sb = child("ScrollBar", "", SBS_VERT, 10, 10, 20, 150, 5);
  ASSERT_TRUE(sb);
  int mn = -1, mx = -1;
  SendMessageA(sb, SBM_GETRANGE, (WPARAM)&mn, (LPARAM)&mx);
  EXPECT_EQ(mn, 0);
  EXPECT_EQ(mx, 0);  // a control starts empty
  EXPECT_EQ(SendMessageA(sb, SBM_SETRANGE, 0, 50), 0);
  EXPECT_EQ(SendMessageA(sb, SBM_SETPOS, 60, TRUE), 0);  // the previous position
  // With no page set the last position is the maximum itself, so 60 becomes 50.
  EXPECT_EQ(SendMessageA(sb, SBM_GETPOS, 0, 0), 50);     // clamped
  SCROLLINFO si{sizeof si, SIF_PAGE, 0, 0, 10, 0, 0};
  // SetScrollInfo returns the position after clamping. A page of 10 lowers the last position to 50
  // - 10 + 1 = 41, which moves the bar from 50.
  EXPECT_EQ(SetScrollInfo(sb, SB_CTL, &si, TRUE), 41);
  si = SCROLLINFO{sizeof si, SIF_ALL};
  ASSERT_TRUE(GetScrollInfo(sb, SB_CTL, &si));
  EXPECT_EQ(si.nMax, 50);
  EXPECT_EQ(si.nPage, 10u);
  EXPECT_EQ(si.nPos, 41);
  EXPECT_TRUE(SendMessageA(sb, SBM_ENABLE_ARROWS, ESB_DISABLE_UP, 0));
  // As with EnableScrollBar, a repeated request reports that nothing changed.
  EXPECT_FALSE(SendMessageA(sb, SBM_ENABLE_ARROWS, ESB_DISABLE_UP, 0));
  SCROLLBARINFO sbi{sizeof sbi};
  // For a control the bar is its client area, so OBJID_CLIENT is used and not one of the
  // window-bar ids.
  ASSERT_TRUE(GetScrollBarInfo(sb, OBJID_CLIENT, &sbi));
  EXPECT_TRUE(sbi.rgstate[1] & STATE_SYSTEM_UNAVAILABLE);
  RECT wr;
  GetWindowRect(sb, &wr);
  EXPECT_EQ(sbi.rcScrollBar.top, wr.top);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 41);
  // alignment styles give the standard thickness
  HWND hb = child("ScrollBar", "", SBS_HORZ | SBS_BOTTOMALIGN, 40, 10, 200, 60, 6);
  GetWindowRect(hb, &wr);
  EXPECT_EQ(wr.bottom - wr.top, GetSystemMetrics(SM_CYHSCROLL));
  RECT pr;
  GetClientRect(parent_, &pr);
  POINT o{0, 0};
  ClientToScreen(parent_, &o);
  // Created at y 10 with height 60, the control keeps its lower edge at 70 and shrinks to the
  // standard thickness from above.
  EXPECT_EQ(wr.bottom - o.y, 70);
}

TEST_F(Controls, ScrollBarByKeyboardNotifiesParent) {
  HWND sb = child("ScrollBar", "", SBS_VERT | WS_TABSTOP, 10, 10, 20, 150, 5);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 100, 10, 0, 0};
  SetScrollInfo(sb, SB_CTL, &si, TRUE);
  // The expected positions build on one another, so the parent has to apply each command.
  g.apply = true;
  SetFocus(sb);
  hl::pump();
  g.cmds.clear();
  // The order matters, since each case starts where the one before ended: 0, 1, 11, 10, then End
  // asks for 100 and gets 91, page up gives 81, and Home returns to 0.
  struct Case {
    UINT vk;
    int code;
    int pos;  // position after the parent applied it
  } cases[] = {{VK_DOWN, SB_LINEDOWN, 1}, {VK_NEXT, SB_PAGEDOWN, 11}, {VK_UP, SB_LINEUP, 10},
               {VK_END, SB_BOTTOM, 91},   {VK_PRIOR, SB_PAGEUP, 81},  {VK_HOME, SB_TOP, 0}};
  for (const auto& c : cases) {
    g.cmds.clear();
    key(c.vk);
    // One key press makes two messages, the command and SB_ENDSCROLL.
    ASSERT_EQ(g.cmds.size(), 2u) << c.vk;
    EXPECT_EQ(g.cmds[0].code, c.code) << c.vk;
    EXPECT_EQ(g.cmds[0].msg, (UINT)WM_VSCROLL);
    EXPECT_EQ((HWND)g.cmds[0].lp, sb);
    EXPECT_EQ(g.cmds[1].code, SB_ENDSCROLL);
    EXPECT_EQ(GetScrollPos(sb, SB_CTL), c.pos) << c.vk;
  }
  // disabled: the keys do nothing
  SendMessageA(sb, SBM_ENABLE_ARROWS, ESB_DISABLE_BOTH, 0);
  g.cmds.clear();
  key(VK_DOWN);
  EXPECT_TRUE(g.cmds.empty());
}

TEST_F(Controls, ScrollBarMouseTracksWithControlInLParam) {
  HWND sb = child("ScrollBar", "", SBS_HORZ, 10, 200, 200, 17, 7);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 200, 20, 0, 0};
  SetScrollInfo(sb, SB_CTL, &si, TRUE);
  g.ctlcolor = 0;
  InvalidateRect(sb, nullptr, TRUE);
  UpdateWindow(sb);
  EXPECT_GE(g.ctlcolor, 1);  // the parent picks the track brush
  g.cmds.clear();
  // The control is 200 wide, so x 195 lies within the last 17 pixels.
  POINT r = at(sb, 195, 8);  // the right arrow
  hl::click(r.x, r.y);
  hl::pump();
  ASSERT_EQ(codes(), (std::vector<int>{SB_LINERIGHT, SB_ENDSCROLL}));
  EXPECT_EQ(g.cmds[0].msg, (UINT)WM_HSCROLL);
  EXPECT_EQ((HWND)g.cmds[0].lp, sb);
  g.cmds.clear();
  SCROLLBARINFO sbi{sizeof sbi};
  ASSERT_TRUE(GetScrollBarInfo(sb, OBJID_CLIENT, &sbi));
  // For a horizontal bar the thumb's top and bottom fields are offsets from its left end.
  POINT t{sbi.rcScrollBar.left + (sbi.xyThumbTop + sbi.xyThumbBottom) / 2, r.y};
  drag_path(t, {POINT{t.x + 40, t.y}, POINT{t.x + 80, t.y}});
  int tracks = 0;
  for (auto& c : g.cmds)
    if (c.code == SB_THUMBTRACK) {
      ++tracks;
      EXPECT_EQ(c.hipos, c.trackpos);
      EXPECT_GT(c.hipos, 0);
    }
  // Two separate moves, each far enough to change the position, give two tracking messages. This
  // relies on drag_path injecting them on different ticks.
  EXPECT_EQ(tracks, 2);
  ASSERT_GE(g.cmds.size(), 2u);
  EXPECT_EQ(g.cmds[g.cmds.size() - 2].code, SB_THUMBPOSITION);
  // The release reports the position of the last tracking message and not one worked out anew.
  EXPECT_EQ(g.cmds[g.cmds.size() - 2].hipos, g.cmds[g.cmds.size() - 3].hipos);
}

// ---- up-down ---------------------------------------------------------------------------

TEST_F(Controls, UpDownWithBuddyStepsWrapsAndCancels) {
  // The edit has to be created just before the up-down control: UDS_AUTOBUDDY takes the previous
  // window as the buddy.
  HWND ed = child("Edit", "", WS_BORDER, 20, 20, 100, 22, 10);
  RECT er0;
  GetWindowRect(ed, &er0);
  HWND ud = child(UPDOWN_CLASS, "", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_WRAP | UDS_ARROWKEYS, 0, 0,
                  16, 0, 11);
  ASSERT_TRUE(ud);
  EXPECT_EQ((HWND)SendMessageA(ud, UDM_GETBUDDY, 0, 0), ed);
  RECT er, ur;
  GetWindowRect(ed, &er);
  GetWindowRect(ud, &ur);
  EXPECT_EQ(ur.right, er0.right);  // placed at the buddy's right end, the buddy narrowed
  EXPECT_EQ(er.right, ur.left);
  EXPECT_EQ(ur.bottom - ur.top, er0.bottom - er0.top);
  // The low word is the upper limit and the high word the lower one, so by default the up arrow
  // lowers the value.
  EXPECT_EQ(SendMessageA(ud, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));  // default: 100 down to 0
  // Here wParam is the lower limit and lParam the upper, so now the up arrow counts upwards.
  SendMessageA(ud, UDM_SETRANGE32, 0, 10);
  SendMessageA(ud, UDM_SETPOS32, 0, 9);
  EXPECT_EQ(text(ed), "9");
  hl::pump();
  g.cmds.clear();
  POINT up = at(ud, 8, 3);
  hl::click(up.x, up.y);
  hl::pump();
  // Exactly one: setting the position by message did not ask the parent, the click did.
  ASSERT_EQ(g.deltas.size(), 1u);
  // The notification comes before the change, with the old position and the planned step.
  EXPECT_EQ(g.deltas[0].iPos, 9);
  EXPECT_EQ(g.deltas[0].iDelta, 1);
  EXPECT_EQ(g.deltas[0].hdr.hwndFrom, ud);
  ASSERT_EQ(g.cmds.size(), 2u);
  EXPECT_EQ(g.cmds[0].code, SB_THUMBPOSITION);
  EXPECT_EQ(g.cmds[0].hipos, 10);
  EXPECT_EQ((HWND)g.cmds[0].lp, ud);
  EXPECT_EQ(g.cmds[1].code, SB_ENDSCROLL);
  EXPECT_EQ(text(ed), "10");
  hl::click(up.x, up.y);  // past the top: wraps to the bottom
  hl::pump();
  // 10 + 1 is past the upper limit, and UDS_WRAP takes it to the lower one.
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, 0), 0);
  EXPECT_EQ(text(ed), "0");
  // the parent cancels: nothing moves
  g.delta_reply = 1;
  g.cmds.clear();
  hl::click(up.x, up.y);
  hl::pump();
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, 0), 0);
  EXPECT_EQ(text(ed), "0");
  // A cancelled step must not be announced as a new position either.
  EXPECT_EQ(count(SB_THUMBPOSITION), 0);
  g.delta_reply = 0;
  // the down arrow, and the arrow keys in the buddy
  POINT down = at(ud, 8, (ur.bottom - ur.top) - 3);
  hl::click(down.x, down.y);
  hl::pump();
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, 0), 10);  // wrapped from 0
  SetFocus(ed);
  key(VK_DOWN);
  EXPECT_EQ(text(ed), "9");
  // The focus is in the edit, so the control has to catch the buddy's arrow keys to make this
  // step.
  EXPECT_EQ(g.deltas.back().iDelta, -1);
}

TEST_F(Controls, UpDownReadsBuddyTextAndFormats) {
  HWND ed = child("Edit", "", WS_BORDER, 20, 20, 100, 22, 10);
  HWND ud = CreateUpDownControl(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNLEFT, 0, 0, 16, 22, parent_, 12,
                                nullptr, ed, 100000, 0, 12345);
  ASSERT_TRUE(ud);
  // The position is written with a thousands separator unless UDS_NOTHOUSANDS is set, as the
  // second control below shows.
  EXPECT_EQ(text(ed), "12,345");
  SetWindowTextA(ed, "777");
  BOOL err = TRUE;
  // The position is read back from the buddy's text, so what a user types counts. The flag behind
  // lParam tells whether the text was a number.
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, (LPARAM)&err), 777);
  EXPECT_FALSE(err);
  SetWindowTextA(ed, "abc");
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, (LPARAM)&err), 777);  // keeps the last good one
  EXPECT_TRUE(err);
  // The 16-bit message has no pointer for the error, so it reports it in the high word.
  EXPECT_NE(HIWORD(SendMessageA(ud, UDM_GETPOS, 0, 0)), 0);
  SetWindowTextA(ed, "2,000");
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, (LPARAM)&err), 2000);
  // Returns the base before the call. The text is rewritten at once: 2000 is 0x7D0, padded to four
  // digits.
  EXPECT_EQ(SendMessageA(ud, UDM_SETBASE, 16, 0), 10);
  EXPECT_EQ(text(ed), "0x07D0");
  // Bases other than 10 and 16 are refused with 0, and the base 16 stays, so the next text is read
  // as hexadecimal.
  EXPECT_EQ(SendMessageA(ud, UDM_SETBASE, 7, 0), 0);  // refused
  SetWindowTextA(ed, "0x10");
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, 0), 16);
  UDACCEL acc[2] = {{0, 2}, {1, 50}}, out[3] = {};
  EXPECT_TRUE(SendMessageA(ud, UDM_SETACCEL, 2, (LPARAM)acc));
  // The buffer has room for three entries, but two were set and two are reported.
  EXPECT_EQ(SendMessageA(ud, UDM_GETACCEL, 3, (LPARAM)out), 2);
  EXPECT_EQ(out[1].nInc, 50u);
  // the left alignment puts the control before the buddy
  RECT er, ur;
  GetWindowRect(ed, &er);
  GetWindowRect(ud, &ur);
  EXPECT_EQ(ur.right, er.left);
  // without thousands separators
  HWND ed2 = child("Edit", "", WS_BORDER, 20, 60, 100, 22, 13);
  HWND ud2 = CreateUpDownControl(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_NOTHOUSANDS, 130, 60, 16, 22, parent_,
                                 14, nullptr, ed2, 100000, 0, 12345);
  ASSERT_TRUE(ud2);
  EXPECT_EQ(text(ed2), "12345");
}

TEST_F(Controls, UpDownRepeatsWhileHeld) {
  HWND ed = child("Edit", "", WS_BORDER, 20, 20, 100, 22, 10);
  HWND ud = CreateUpDownControl(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT, 130, 20, 16, 22, parent_, 12, nullptr, ed,
                                1000, 0, 0);
  hl::pump();
  g.cmds.clear();
  hold(at(ud, 8, 3), 900);
  int pos = (int)SendMessageA(ud, UDM_GETPOS32, 0, 0);
  EXPECT_GE(pos, 3);
  // While the button is held each step asks the parent once and is announced once; the end of
  // scrolling comes a single time, at the release.
  EXPECT_EQ(count(SB_THUMBPOSITION), (int)g.deltas.size());
  EXPECT_EQ(count(SB_ENDSCROLL), 1);
  EXPECT_EQ(text(ed), std::to_string(pos));
}

// ---- progress --------------------------------------------------------------------------

TEST_F(Controls, ProgressRangesPositionsAndStepWrap) {
  HWND pb = child(PROGRESS_CLASS, "", PBS_SMOOTH, 10, 10, 200, 20, 20);
  ASSERT_TRUE(pb);
  PBRANGE r{};
  EXPECT_EQ(SendMessageA(pb, PBM_GETRANGE, TRUE, (LPARAM)&r), 0);
  EXPECT_EQ(r.iHigh, 100);
  // Returns the old range, the minimum in the low word and the maximum in the high word.
  EXPECT_EQ(SendMessageA(pb, PBM_SETRANGE, 0, MAKELPARAM(0, 200)), MAKELONG(0, 100));
  // wParam picks the limit that is returned: TRUE for the lower, FALSE for the upper.
  EXPECT_EQ(SendMessageA(pb, PBM_GETRANGE, FALSE, 0), 200);
  EXPECT_EQ(SendMessageA(pb, PBM_SETPOS, 250, 0), 0);
  EXPECT_EQ(SendMessageA(pb, PBM_GETPOS, 0, 0), 200);  // clamped
  // PBM_DELTAPOS, like PBM_SETPOS, returns the position before the change.
  EXPECT_EQ(SendMessageA(pb, PBM_DELTAPOS, (WPARAM)-50, 0), 200);
  EXPECT_EQ(SendMessageA(pb, PBM_GETPOS, 0, 0), 150);
  SendMessageA(pb, PBM_SETRANGE32, (WPARAM)-50, 50);
  EXPECT_EQ(SendMessageA(pb, PBM_GETRANGE, TRUE, 0), -50);
  // The position was 150; the new range pulls it in to 50.
  EXPECT_EQ(SendMessageA(pb, PBM_GETPOS, 0, 0), 50);
  // What goes past one end is carried over from the other: 90 + 30 = 120 is 20 past the top and
  // gives 0 + 20; 12 - 5 = 7 is 3 below the bottom of 10 and gives 20 - 3 = 17; 40 + 25 = 65 is 15
  // past 50 and gives -50 + 15 = -35.
  struct Case {
    int lo, hi, pos, step, after;
  } cases[] = {
      {0, 100, 90, 30, 20},   // past the top: starts over
      {0, 100, 50, 10, 60},   // inside the range
      {0, 100, 90, 10, 100},  // reaching the top exactly stays there
      {10, 20, 12, -5, 17},   // a negative step past the bottom wraps from the top
      {-50, 50, 40, 25, -35},
  };
  for (const auto& c : cases) {
    SendMessageA(pb, PBM_SETRANGE32, (WPARAM)c.lo, c.hi);
    SendMessageA(pb, PBM_SETPOS, (WPARAM)c.pos, 0);
    SendMessageA(pb, PBM_SETSTEP, (WPARAM)c.step, 0);
    // The message returns the position before the step, so the new one has to be read separately.
    EXPECT_EQ(SendMessageA(pb, PBM_STEPIT, 0, 0), c.pos);
    EXPECT_EQ(SendMessageA(pb, PBM_GETPOS, 0, 0), c.after) << c.lo << ".." << c.hi << " " << c.pos << "+" << c.step;
  }
  // 25 is the step left by the last case above.
  EXPECT_EQ(SendMessageA(pb, PBM_SETSTEP, 10, 0), 25);
  EXPECT_EQ(SendMessageA(pb, PBM_SETBARCOLOR, 0, RGB(0, 160, 0)), (LRESULT)CLR_DEFAULT);
  EXPECT_EQ(SendMessageA(pb, PBM_SETSTATE, PBST_ERROR, 0), PBST_NORMAL);
  EXPECT_EQ(SendMessageA(pb, PBM_GETSTATE, 0, 0), PBST_ERROR);
}

TEST_F(Controls, ProgressDrawsItsFillAndMarqueeMoves) {
  HWND pb = child(PROGRESS_CLASS, "", PBS_SMOOTH, 10, 10, 200, 20, 20);
  SendMessageA(pb, PBM_SETBARCOLOR, 0, RGB(0, 160, 0));
  SendMessageA(pb, PBM_SETPOS, 50, 0);
  hl::pump();
  std::vector<uint32_t> px;
  int w, h;
  ASSERT_TRUE(hl::window_pixels(pb, &px, &w, &h));
  // Reads the middle row. Red and blue are both 0 in this colour, so it looks the same as a
  // COLORREF and as a pixel, and no swap is needed.
  auto green = [&](int x) { return (px[(size_t)(h / 2) * w + x] & 0xFFFFFF) == 0x00A000; };
  // At 50 of 100 the bar is filled to the middle, so the point at one quarter is green and the one
  // at three quarters is not.
  EXPECT_TRUE(green(w / 4));
  EXPECT_FALSE(green(w * 3 / 4));
  SendMessageA(pb, PBM_SETPOS, 100, 0);
  hl::pump();
  ASSERT_TRUE(hl::window_pixels(pb, &px, &w, &h));
  EXPECT_TRUE(green(w * 3 / 4));
  HWND mq = child(PROGRESS_CLASS, "", PBS_MARQUEE, 10, 40, 200, 20, 21);
  SendMessageA(mq, PBM_SETMARQUEE, TRUE, 10);
  std::vector<uint32_t> a, b;
  hl::pump();
  ASSERT_TRUE(hl::window_pixels(mq, &a, &w, &h));
  // Compares pictures until one differs, so the test does not depend on how fast the marquee runs.
  EXPECT_TRUE(wait_until([&] { return hl::window_pixels(mq, &b, &w, &h) && a != b; }));  // it moves
  SendMessageA(mq, PBM_SETMARQUEE, FALSE, 0);
}

TEST_F(Controls, Screenshot) {
  HWND sb = child("ScrollBar", "", SBS_HORZ, 10, 10, 200, 17, 5);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 100, 20, 30, 0};
  SetScrollInfo(sb, SB_CTL, &si, TRUE);
  child("ScrollBar", "", SBS_VERT, 220, 10, 17, 120, 6);
  child("ScrollBar", "", SBS_SIZEGRIP, 240, 110, 17, 17, 7);
  HWND ed = child("Edit", "", WS_BORDER, 10, 40, 80, 22, 8);
  // Created right after the edit, which makes the edit its buddy; the text checked at the end
  // comes from this control.
  HWND ud = child(UPDOWN_CLASS, "", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 16, 0, 9);
  SendMessageA(ud, UDM_SETRANGE32, 0, 5000);
  SendMessageA(ud, UDM_SETPOS32, 0, 1234);
  HWND pb = child(PROGRESS_CLASS, "", 0, 10, 80, 200, 18, 10);
  SendMessageA(pb, PBM_SETPOS, 60, 0);
  HWND pv = child(PROGRESS_CLASS, "", PBS_VERTICAL | PBS_SMOOTH, 260, 10, 18, 90, 11);
  SendMessageA(pv, PBM_SETPOS, 30, 0);
  hl::pump();
  ASSERT_TRUE(hl::capture_window(parent_, shots_dir() + "/bars_controls.png"));
  EXPECT_EQ(text(ed), "1,234");
}

// ---- tooltips --------------------------------------------------------------------------

namespace {

// For cases without a condition to wait on, such as showing that something does not happen. It
// handles messages every 5 ms, so 200 gives 40 rounds and timers can fire meanwhile.
void pump_for(int ms) {
  for (int t = 0; t < ms; t += 5) {
    hl::pump();
    sleep_ms(5);
  }
  hl::pump();
}

int count_codes(UINT code) {
  int n = 0;
  for (UINT c : g.tip_codes) n += c == code;
  return n;
}

// Adds a tooltip window owned by the recording parent, which therefore receives the TTN_
// notifications. The initial delay is cut to 40 ms so the tests do not have to wait long.
class Tips : public Controls {
 protected:
  void SetUp() override {
    Controls::SetUp();
    tip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent_, nullptr, nullptr,
                           nullptr);
    ASSERT_TRUE(tip_);
    SendMessageA(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, 40);
  }
  void TearDown() override {
    // The relay stops before the tip is destroyed; otherwise a late mouse message would be sent to
    // a dead window handle.
    g.relay_to = nullptr;
    if (IsWindow(tip_)) DestroyWindow(tip_);
    Controls::TearDown();
  }
  // Describes a tool of the parent window. The text is not copied here, so it must outlive the
  // message that uses the structure.
  TTTOOLINFOA tool(UINT id, const char* text, RECT r, UINT flags = 0) {
    TTTOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = flags;
    ti.hwnd = parent_;
    ti.uId = id;
    ti.rect = r;
    ti.lpszText = (LPSTR)text;
    return ti;
  }
  // Taken by value, so that a tool made in the call can have its address passed on.
  void add(TTTOOLINFOA ti) { ASSERT_TRUE(SendMessageA(tip_, TTM_ADDTOOL, 0, (LPARAM)&ti)); }
  RECT wnd(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
  }
  HWND tip_ = nullptr;
};

}  // namespace

TEST_F(Tips, AppearsAfterRelayedMovesAndHidesOnLeave) {
  add(tool(1, "买入价", RECT{10, 10, 110, 60}));
  add(tool(2, "卖出价", RECT{150, 10, 250, 60}));
  g.relay_to = tip_;
  // Longer than the fixture's 40 ms, so that the check that nothing is visible yet does not race
  // with the timer.
  SendMessageA(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, 400);
  POINT p = at(parent_, 50, 30);
  hl::move(p.x, p.y);
  hl::pump();
  EXPECT_FALSE(IsWindowVisible(tip_));  // not before the initial delay
  ASSERT_TRUE(wait_until([&] { return IsWindowVisible(tip_); }));
  EXPECT_EQ(count_codes(TTN_SHOW), 1);
  EXPECT_EQ(g.tip_ids.back(), 1u);
  RECT r = wnd(tip_);
  EXPECT_GE(r.top, p.y);  // below the pointer
  EXPECT_TRUE(GetWindowLongA(tip_, GWL_EXSTYLE) & WS_EX_TOPMOST);
  TTTOOLINFOA cur{};
  cur.cbSize = sizeof cur;
  char buf[80] = {0};
  // The tip writes its text to this buffer, which stays in cur for the second query further down.
  cur.lpszText = buf;
  ASSERT_TRUE(SendMessageA(tip_, TTM_GETCURRENTTOOL, 0, (LPARAM)&cur));
  EXPECT_EQ(cur.uId, 1u);
  EXPECT_STREQ(buf, "买入价");
  // the tip is drawn in the info colours
  std::vector<uint32_t> px;
  int w, h;
  ASSERT_TRUE(hl::window_pixels(tip_, &px, &w, &h));
  COLORREF bk = GetSysColor(COLOR_INFOBK);
  uint32_t want = ((bk & 0xFF) << 16) | (bk & 0xFF00) | ((bk >> 16) & 0xFF);
  // The pixel at 2, 2 lies inside the border but before the text, so it shows the plain
  // background.
  EXPECT_EQ(px[(size_t)2 * w + 2] & 0xFFFFFF, want);
  // to the second tool: the first pops, the second shows
  POINT q = at(parent_, 200, 30);
  hl::move(q.x, q.y);
  ASSERT_TRUE(wait_until([&] { return count_codes(TTN_SHOW) == 2; }));
  // Moving from one tool to the other pops the first tip before the second one shows, hence one
  // pop for two shows.
  EXPECT_EQ(count_codes(TTN_POP), 1);
  ASSERT_TRUE(SendMessageA(tip_, TTM_GETCURRENTTOOL, 0, (LPARAM)&cur));
  EXPECT_EQ(cur.uId, 2u);
  // off every tool: hidden
  POINT o = at(parent_, 300, 200);
  hl::move(o.x, o.y);
  EXPECT_TRUE(wait_until([&] { return !IsWindowVisible(tip_); }));
  EXPECT_EQ(count_codes(TTN_POP), 2);
  // deactivated: nothing shows
  SendMessageA(tip_, TTM_ACTIVATE, FALSE, 0);
  SendMessageA(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, 20);
  hl::move(p.x, p.y);
  // Ten times the delay of 20 ms, so a tip that was still active would have appeared.
  pump_for(200);
  EXPECT_FALSE(IsWindowVisible(tip_));
}

TEST_F(Tips, SubclassedWindowToolAndCallbackText) {
  HWND btn = child("Button", "OK", BS_PUSHBUTTON, 20, 100, 80, 24, 30);
  // The tool is the button's window and its handle serves as the id. With TTF_SUBCLASS the tip
  // watches the button's messages itself, so relay_to is not needed.
  TTTOOLINFOA ti = tool(0, LPSTR_TEXTCALLBACK, RECT{}, TTF_IDISHWND | TTF_SUBCLASS);
  ti.uId = (UINT_PTR)btn;
  add(ti);
  g.disp_text = "回调文字";
  POINT p = at(btn, 40, 12);
  hl::move(p.x, p.y);
  ASSERT_TRUE(wait_until([&] { return IsWindowVisible(tip_); }));
  ASSERT_GE(count_codes(TTN_GETDISPINFO), 1);
  // The notification carries the tool's id, which here is the window handle.
  EXPECT_EQ(g.tip_ids[0], (UINT_PTR)btn);
  RECT shorter = wnd(tip_);
  // the callback is asked each time: a longer answer makes a wider tip
  g.disp_text = "回调文字回调文字回调文字";
  SendMessageA(tip_, TTM_UPDATE, 0, 0);
  RECT longer = wnd(tip_);
  EXPECT_GT(longer.right - longer.left, shorter.right - shorter.left);
  char buf[80] = {0};
  TTTOOLINFOA q = ti;
  q.lpszText = buf;
  SendMessageA(tip_, TTM_GETTEXT, sizeof buf, (LPARAM)&q);
  EXPECT_STREQ(buf, "回调文字回调文字回调文字");
  // a click on the tool hides the tip
  hl::click(p.x, p.y);
  EXPECT_TRUE(wait_until([&] { return !IsWindowVisible(tip_); }));
  // removing the tool gives the button its own procedure back
  SendMessageA(tip_, TTM_DELTOOL, 0, (LPARAM)&ti);
  EXPECT_EQ(SendMessageA(tip_, TTM_GETTOOLCOUNT, 0, 0), 0);
  EXPECT_NE(GetWindowLongPtrA(btn, GWLP_WNDPROC), 0);
  int before = count_codes(TTN_GETDISPINFO);
  hl::move(p.x + 5, p.y);
  pump_for(150);
  EXPECT_FALSE(IsWindowVisible(tip_));
  // Once the tool is gone the move over the button no longer reaches the tip, so no more text is
  // asked for.
  EXPECT_EQ(count_codes(TTN_GETDISPINFO), before);
}

TEST_F(Tips, AutoPopHidesWhilePointerStays) {
  add(tool(1, "提示", RECT{10, 10, 110, 60}));
  SendMessageA(tip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, 120);
  EXPECT_EQ(SendMessageA(tip_, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 120);
  g.relay_to = tip_;
  POINT p = at(parent_, 50, 30);
  hl::move(p.x, p.y);
  ASSERT_TRUE(wait_until([&] { return count_codes(TTN_SHOW) == 1; }));
  // No input is injected in between, so it is the 120 ms timer that hides the tip.
  ASSERT_TRUE(wait_until([&] { return count_codes(TTN_POP) == 1; }));  // the pointer did not move
  EXPECT_FALSE(IsWindowVisible(tip_));
  hl::move(p.x + 3, p.y);  // still on the tool: it does not come back
  pump_for(150);
  EXPECT_FALSE(IsWindowVisible(tip_));
}

TEST_F(Tips, TrackingTipFollowsTrackPosition) {
  // A tracking tip ignores the pointer: it is shown, moved and hidden by messages, and
  // TTF_ABSOLUTE takes the given point as it is.
  TTTOOLINFOA ti = tool(7, "跟踪", RECT{}, TTF_TRACK | TTF_ABSOLUTE);
  add(ti);
  SendMessageA(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(300, 200));
  SendMessageA(tip_, TTM_TRACKACTIVATE, TRUE, (LPARAM)&ti);
  ASSERT_TRUE(IsWindowVisible(tip_));
  RECT r = wnd(tip_);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 200);
  SendMessageA(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(420, 260));
  // Moved at once by the message, without pumping.
  r = wnd(tip_);
  EXPECT_EQ(r.left, 420);
  EXPECT_EQ(r.top, 260);
  pump_for(50);
  EXPECT_TRUE(IsWindowVisible(tip_));  // tracking tips do not pop by themselves
  // relative tracking keeps the tip on the screen
  SendMessageA(tip_, TTM_TRACKACTIVATE, FALSE, (LPARAM)&ti);
  EXPECT_FALSE(IsWindowVisible(tip_));
  ti.uFlags = TTF_TRACK;
  SendMessageA(tip_, TTM_SETTOOLINFO, 0, (LPARAM)&ti);
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // 3 pixels from the lower right corner no tip fits, so without TTF_ABSOLUTE it has to be shifted
  // back onto the screen.
  SendMessageA(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(sw - 3, sh - 3));
  SendMessageA(tip_, TTM_TRACKACTIVATE, TRUE, (LPARAM)&ti);
  r = wnd(tip_);
  EXPECT_LE(r.right, sw);
  EXPECT_LE(r.bottom, sh);
  SendMessageA(tip_, TTM_POP, 0, 0);
  EXPECT_FALSE(IsWindowVisible(tip_));
}

TEST_F(Tips, ToolBookkeeping) {
  add(tool(1, "一", RECT{10, 10, 110, 60}));
  add(tool(2, "二", RECT{150, 10, 250, 60}));
  TTTOOLINFOA dup = tool(1, "again", RECT{});
  // A tool is known by its window together with its id, so a second tool 1 of the same parent is
  // refused.
  EXPECT_FALSE(SendMessageA(tip_, TTM_ADDTOOL, 0, (LPARAM)&dup));
  TTTOOLINFOA bad = tool(3, "x", RECT{});
  bad.cbSize = 4;
  EXPECT_FALSE(SendMessageA(tip_, TTM_ADDTOOL, 0, (LPARAM)&bad));
  EXPECT_EQ(SendMessageA(tip_, TTM_GETTOOLCOUNT, 0, 0), 2);
  TTTOOLINFOA e{};
  e.cbSize = sizeof e;
  ASSERT_TRUE(SendMessageA(tip_, TTM_ENUMTOOLS, 1, (LPARAM)&e));
  EXPECT_EQ(e.uId, 2u);
  // The index starts at 0; with two tools 2 is past the end.
  EXPECT_FALSE(SendMessageA(tip_, TTM_ENUMTOOLS, 2, (LPARAM)&e));
  TTHITTESTINFOA hi{};
  hi.hwnd = parent_;
  hi.pt = POINT{200, 20};
  hi.ti.cbSize = sizeof hi.ti;
  ASSERT_TRUE(SendMessageA(tip_, TTM_HITTEST, 0, (LPARAM)&hi));
  EXPECT_EQ(hi.ti.uId, 2u);
  // x 130 lies in the gap between the two rectangles, which end at 110 and begin at 150.
  hi.pt = POINT{130, 20};
  EXPECT_FALSE(SendMessageA(tip_, TTM_HITTEST, 0, (LPARAM)&hi));
  // new text and rectangle
  TTTOOLINFOA up = tool(2, "二号", RECT{});
  SendMessageA(tip_, TTM_UPDATETIPTEXT, 0, (LPARAM)&up);
  up.rect = RECT{0, 100, 50, 150};
  SendMessageA(tip_, TTM_NEWTOOLRECT, 0, (LPARAM)&up);
  char buf[80] = {0};
  TTTOOLINFOA q = tool(2, nullptr, RECT{});
  // The text is copied to the buffer that the caller supplies, so the pointer must be set
  // beforehand.
  q.lpszText = buf;
  ASSERT_TRUE(SendMessageA(tip_, TTM_GETTOOLINFO, 0, (LPARAM)&q));
  EXPECT_STREQ(buf, "二号");
  EXPECT_EQ(q.rect.top, 100);
  // a small buffer gets a cut, terminated copy
  char small[3] = {'x', 'x', 'x'};
  q.lpszText = small;
  SendMessageA(tip_, TTM_GETTEXT, sizeof small, (LPARAM)&q);
  // Of the three bytes the last one has to be the terminating zero, although the text is longer.
  EXPECT_EQ(small[2], 0);
  SendMessageA(tip_, TTM_DELTOOL, 0, (LPARAM)&q);
  EXPECT_EQ(SendMessageA(tip_, TTM_GETTOOLCOUNT, 0, 0), 1);
  EXPECT_FALSE(SendMessageA(tip_, TTM_GETTOOLINFO, 0, (LPARAM)&q));
  // The result is the previous width; -1 means that there was no limit.
  EXPECT_EQ(SendMessageA(tip_, TTM_SETMAXTIPWIDTH, 0, 120), -1);
  EXPECT_EQ(SendMessageA(tip_, TTM_GETMAXTIPWIDTH, 0, 0), 120);
  SendMessageA(tip_, TTM_SETTIPBKCOLOR, RGB(1, 2, 3), 0);
  EXPECT_EQ(SendMessageA(tip_, TTM_GETTIPBKCOLOR, 0, 0), (LRESULT)RGB(1, 2, 3));
  EXPECT_EQ(SendMessageA(tip_, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 40);
  SendMessageA(tip_, TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(-1, 0));
  // A time of -1 puts the defaults back, which follow the double-click time: 500 ms would give
  // 5000.
  EXPECT_EQ(SendMessageA(tip_, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), (LRESULT)GetDoubleClickTime() * 10);
}

TEST_F(Tips, MultiLineWithMaxWidthAndBalloonShape) {
  TTTOOLINFOA one = tool(1, "第一行", RECT{}, TTF_TRACK | TTF_ABSOLUTE);
  TTTOOLINFOA two = tool(2, "第一行\n第二行", RECT{}, TTF_TRACK | TTF_ABSOLUTE);
  add(one);
  add(two);
  // A line break in the text takes effect only when a maximum width is set, so this is needed for
  // the second tool to have two lines.
  SendMessageA(tip_, TTM_SETMAXTIPWIDTH, 0, 200);
  LRESULT s1 = SendMessageA(tip_, TTM_GETBUBBLESIZE, 0, (LPARAM)&one);
  LRESULT s2 = SendMessageA(tip_, TTM_GETBUBBLESIZE, 0, (LPARAM)&two);
  // The size is packed, with the width in the low word and the height in the high word. The second
  // text must be clearly higher but hardly wider.
  EXPECT_GT(HIWORD(s2), HIWORD(s1) + 8);  // two lines
  EXPECT_LT(LOWORD(s2), LOWORD(s1) + 10);
  // a balloon: its stem's tip sits on the track point, with a title
  HWND bt = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_BALLOON | TTS_ALWAYSTIP, 0, 0, 0, 0,
                            parent_, nullptr, nullptr, nullptr);
  ASSERT_TRUE(bt);
  ASSERT_TRUE(SendMessageA(bt, TTM_ADDTOOL, 0, (LPARAM)&two));
  SendMessageA(bt, TTM_SETMAXTIPWIDTH, 0, 200);
  EXPECT_TRUE(SendMessageA(bt, TTM_SETTITLE, TTI_WARNING, (LPARAM)"注意"));
  SendMessageA(bt, TTM_TRACKPOSITION, 0, MAKELPARAM(300, 300));
  SendMessageA(bt, TTM_TRACKACTIVATE, TRUE, (LPARAM)&two);
  ASSERT_TRUE(IsWindowVisible(bt));
  RECT r = wnd(bt);
  EXPECT_EQ(r.top, 300);
  // The stem stands some way in from the left edge, so the body begins to the left of the tracked
  // point.
  EXPECT_LT(r.left, 300);
  EXPECT_GT(r.bottom - r.top, HIWORD(s2));  // the title row and the stem
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  // GetWindowRgn copies into an existing region and returns ERROR for a window without one; a
  // plain rectangular tip would have none.
  EXPECT_NE(GetWindowRgn(bt, rgn), ERROR);  // shaped
  DeleteObject(rgn);
  pump_for(20);
  std::vector<uint32_t> px;
  int w, h;
  ASSERT_TRUE(hl::window_pixels(bt, &px, &w, &h));
  COLORREF bk = GetSysColor(COLOR_INFOBK);
  uint32_t want = ((bk & 0xFF) << 16) | (bk & 0xFF00) | ((bk >> 16) & 0xFF);
  auto pix = [&](int x, int y) { return px[(size_t)y * w + x] & 0xFFFFFF; };
  // The stem's column within the window, since the track point was at x 300 on the screen.
  int sx = 300 - r.left;
  EXPECT_EQ(pix(sx + 2, 6), want);      // inside the stem, near its tip
  // This corner belongs to the window's rectangle but not to the balloon's region.
  EXPECT_NE(pix(w - 2, 2), want);       // beside the stem, above the body: not painted
  EXPECT_EQ(pix(w / 2, h / 2), want);   // the body
  TTGETTITLE gt{sizeof gt};
  WCHAR wt[16] = {0};
  gt.cch = 16;
  gt.pszTitle = wt;
  SendMessageA(bt, TTM_GETTITLE, 0, (LPARAM)&gt);
  EXPECT_EQ(gt.uTitleBitmap, (UINT)TTI_WARNING);
  EXPECT_EQ(wt[0], (WCHAR)0x6CE8);  // 注
  pump_for(20);
  ASSERT_TRUE(hl::capture_window(bt, shots_dir() + "/bars_balloon.png"));
  DestroyWindow(bt);
}

TEST_F(Tips, EditBalloonTip) {
  HWND ed = child("Edit", "12a", WS_BORDER, 20, 20, 150, 22, 40);
  SetFocus(ed);
  hl::pump();
  // The structure takes wide text, hence the UTF-16 literals.
  EDITBALLOONTIP tip{sizeof tip, u"输入错误", u"只能输入数字", TTI_ERROR};
  ASSERT_TRUE(SendMessageA(ed, EM_SHOWBALLOONTIP, 0, (LPARAM)&tip));
  HWND bt = nullptr;
  // The message returns success and no handle, so the balloon is found by its class, its style and
  // being visible among the windows of this thread.
  struct Find {
    static BOOL CALLBACK proc(HWND w, LPARAM lp) {
      char cls[64] = {0};
      GetClassNameA(w, cls, sizeof cls);
      if (strcmp(cls, TOOLTIPS_CLASS) == 0 && IsWindowVisible(w) && (GetWindowLongA(w, GWL_STYLE) & TTS_BALLOON)) {
        *(HWND*)lp = w;
        // Stops the enumeration at the first match.
        return FALSE;
      }
      return TRUE;
    }
  };
  EnumThreadWindows(GetCurrentThreadId(), Find::proc, (LPARAM)&bt);
  ASSERT_TRUE(bt);
  RECT er = wnd(ed), br = wnd(bt);
  EXPECT_GE(br.top, er.bottom - 4);  // the stem points at the edit's lower edge
  EXPECT_LE(br.top, er.bottom + 4);
  TTGETTITLE gt{sizeof gt};
  WCHAR wt[16] = {0};
  gt.cch = 16;
  gt.pszTitle = wt;
  SendMessageA(bt, TTM_GETTITLE, 0, (LPARAM)&gt);
  EXPECT_EQ(gt.uTitleBitmap, (UINT)TTI_ERROR);
  EXPECT_EQ(std::u16string(wt), u"输入错误");
  pump_for(20);
  ASSERT_TRUE(hl::capture_window(bt, shots_dir() + "/bars_edit_balloon.png"));
  ASSERT_TRUE(SendMessageA(ed, EM_HIDEBALLOONTIP, 0, 0));
  // Hiding may destroy the window or just make it invisible; both are accepted.
  EXPECT_FALSE(IsWindow(bt) && IsWindowVisible(bt));
  EXPECT_FALSE(SendMessageA(ed, EM_HIDEBALLOONTIP, 0, 0));  // nothing left to hide
  EDITBALLOONTIP bad{0, u"t", u"x", TTI_INFO};
  // A structure size of 0 is refused.
  EXPECT_FALSE(SendMessageA(ed, EM_SHOWBALLOONTIP, 0, (LPARAM)&bad));
}

TEST_F(Tips, Screenshot) {
  add(tool(1, "最新价 1,234.56", RECT{10, 10, 110, 60}));
  g.relay_to = tip_;
  POINT p = at(parent_, 50, 30);
  hl::move(p.x, p.y);
  ASSERT_TRUE(wait_until([&] { return IsWindowVisible(tip_); }));
  ASSERT_TRUE(hl::capture_window(tip_, shots_dir() + "/bars_tooltip.png"));
}

TEST_F(Tips, CenteredTipSitsBelowItsTool) {
  add(tool(3, "居中提示", RECT{40, 40, 200, 80}, TTF_CENTERTIP));
  g.relay_to = tip_;
  POINT p = at(parent_, 60, 50);
  hl::move(p.x, p.y);
  ASSERT_TRUE(wait_until([&] { return IsWindowVisible(tip_); }));
  RECT r = wnd(tip_);
  POINT tl = at(parent_, 40, 40), br = at(parent_, 200, 80);
  // The tip is centred on the tool, 40 to 200, and not on the pointer at 60. One pixel is allowed
  // for odd widths.
  EXPECT_NEAR((r.left + r.right) / 2, (tl.x + br.x) / 2, 1);
  EXPECT_EQ(r.top, br.y);
}

TEST_F(Controls, HorizontalUpDownAndArrowKeys) {
  HWND ud = child(UPDOWN_CLASS, "", UDS_HORZ | UDS_ARROWKEYS, 20, 20, 40, 18, 12);
  SendMessageA(ud, UDM_SETRANGE32, 0, 50);
  SendMessageA(ud, UDM_SETPOS32, 0, 10);
  hl::pump();
  g.cmds.clear();
  POINT right = at(ud, 35, 9), left = at(ud, 5, 9);
  hl::click(right.x, right.y);
  hl::pump();
  ASSERT_FALSE(g.cmds.empty());
  EXPECT_EQ(g.cmds[0].msg, (UINT)WM_HSCROLL);
  // On a horizontal control the right arrow raises the value, here from 10 to 11.
  EXPECT_EQ(g.cmds[0].hipos, 11);
  hl::click(left.x, left.y);
  hl::click(left.x, left.y);
  hl::pump();
  // Two clicks on the left arrow: 11, 10, 9.
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, 0), 9);
  SetFocus(ud);
  key(VK_RIGHT);
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, 0), 10);
  // a range that runs downwards: the "up" arrow lowers the value
  SendMessageA(ud, UDM_SETRANGE32, 100, 0);
  g.deltas.clear();
  hl::click(right.x, right.y);
  hl::pump();
  ASSERT_EQ(g.deltas.size(), 1u);
  // The lower limit is now 100 and the upper one 0, so the step towards the upper limit is -1 and
  // 10 becomes 9.
  EXPECT_EQ(g.deltas[0].iDelta, -1);
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, 0), 9);
}

TEST_F(Tips, PopupShowsAtOnceAndTransparentTipLetsClicksThrough) {
  add(tool(4, "立即", RECT{10, 10, 110, 60}, TTF_TRANSPARENT));
  SendMessageA(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, 5000);  // the delay never ends within the test
  POINT p = at(parent_, 50, 30);
  hl::move(p.x, p.y);
  hl::pump();
  // With no tip showing, the window at the pointer is the parent.
  EXPECT_EQ((HWND)SendMessageA(tip_, TTM_WINDOWFROMPOINT, 0, (LPARAM)&p), parent_);
  // Skips the initial delay of 5 seconds. Nothing is relayed in this test, so the tool has to come
  // from the pointer's position.
  SendMessageA(tip_, TTM_POPUP, 0, 0);
  ASSERT_TRUE(IsWindowVisible(tip_));
  RECT r = wnd(tip_);
  POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // HTTRANSPARENT passes the mouse on to the window below, which the click then confirms.
  EXPECT_EQ(SendMessageA(tip_, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), HTTRANSPARENT);
  g.lbuttons = 0;
  hl::click(c.x, c.y);  // reaches the window under the tip
  hl::pump();
  EXPECT_EQ(g.lbuttons, 1);
}

TEST_F(WinBars, GripBetweenBarsSizesTheWindow) {
  RECT before;
  GetWindowRect(w_, &before);
  RECT c = client_screen();
  // The square where the two bars would meet: right of the client area and below it.
  POINT grip{c.right + GetSystemMetrics(SM_CXVSCROLL) / 2, c.bottom + GetSystemMetrics(SM_CYHSCROLL) / 2};
  EXPECT_EQ(SendMessageA(w_, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), HTSIZE);
  drag_path(grip, {POINT{grip.x + 20, grip.y + 15}, POINT{grip.x + 40, grip.y + 30}});
  RECT after;
  GetWindowRect(w_, &after);
  // The drag went 40 to the right and 30 down, and the size grows by the same amounts while the
  // left edge stays.
  EXPECT_EQ(after.right - after.left, before.right - before.left + 40);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 30);
  EXPECT_EQ(after.left, before.left);
}

TEST_F(WinBars, DraggedThumbFollowsThePointer) {
  set(SB_VERT, 0, 2, 1, 0);  // three positions: the thumb moves in big steps
  g.cmds.clear();
  SCROLLBARINFO sbi{sizeof sbi};
  ASSERT_TRUE(GetScrollBarInfo(w_, OBJID_VSCROLL, &sbi));
  int th = sbi.xyThumbBottom - sbi.xyThumbTop;
  int track = (sbi.rcScrollBar.bottom - sbi.rcScrollBar.top) - 2 * sbi.dxyLineButton;
  // Three positions have two steps, each half of the way the thumb can travel. The position
  // changes after half a step, which is a quarter of that way; 2 pixels less stays clear of it.
  int d = (track - th) / 4 - 2;  // less than half a step: the position stays 0
  // The strip the thumb leaves free must be wide enough to take a pixel from its middle.
  ASSERT_GT(d, 8);
  POINT t = thumb_center();
  RECT wr;
  GetWindowRect(w_, &wr);
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  uint32_t face_px = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
  uint32_t above = 0, inside = 0;
  std::vector<std::function<void()>> st;
  st.push_back([t] {
    hl::move(t.x, t.y);
    hl::button(t.x, t.y, 0, true);
  });
  st.push_back([t, d] { hl::move(t.x, t.y + d); });
  // Runs as a step of its own between the move and the release, so the picture is taken while the
  // thumb is still held.
  st.push_back([&] {
    std::vector<uint32_t> px;
    int w, h;
    if (!hl::window_pixels(w_, &px, &w, &h)) return;
    int x = t.x - wr.left, top = sbi.rcScrollBar.top + sbi.xyThumbTop - wr.top;
    // The thumb began at top and moved down by d, so the strip from top to top + d should now show
    // the track.
    above = px[(size_t)(top + d / 2) * w + x] & 0xFFFFFF;       // left behind by the thumb
    inside = px[(size_t)(top + d + th / 2) * w + x] & 0xFFFFFF;  // under the moved thumb
  });
  st.push_back([t, d] { hl::button(t.x, t.y + d, 0, false); });
  run_steps(std::move(st));
  EXPECT_NE(above, face_px);
  EXPECT_EQ(inside, face_px);
  // The thumb follows the pointer by pixels, while messages follow the position, which is still 0.
  EXPECT_EQ(count(SB_THUMBTRACK), 0);  // the position did not change
}

// A bar requested by style at creation starts with the range 0 to 100; a bar that was not
// requested has 0 to 0.
TEST(WinBarsDefault, NewWindowBarsRangeZeroToHundred) {
  register_class();
  HWND a = CreateWindowExA(0, "BarsTestWnd", "", WS_OVERLAPPEDWINDOW | WS_VSCROLL, 0, 0, 200, 150, nullptr, nullptr,
                           nullptr, nullptr);
  HWND b = CreateWindowExA(0, "BarsTestWnd", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(a && b);
  int mn = -1, mx = -1;
  ASSERT_TRUE(GetScrollRange(a, SB_VERT, &mn, &mx));
  EXPECT_EQ(mn, 0);
  EXPECT_EQ(mx, 100);
  ASSERT_TRUE(GetScrollRange(a, SB_HORZ, &mn, &mx));
  EXPECT_EQ(mx, 0);  // no horizontal bar asked for
  ASSERT_TRUE(GetScrollRange(b, SB_VERT, &mn, &mx));
  EXPECT_EQ(mx, 0);
  // Returns the previous position, which shows that a new bar starts at 0.
  EXPECT_EQ(SetScrollPos(a, SB_VERT, 40, FALSE), 0);
  EXPECT_EQ(GetScrollPos(a, SB_VERT), 40);
  DestroyWindow(a);
  DestroyWindow(b);
}
