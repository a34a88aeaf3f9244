// The scroll bars of a window (SB_HORZ, SB_VERT) and the drawing and tracking that they
// share with the scroll-bar control (SB_CTL goes to the control through SBM_ messages).
#include <algorithm>
#include <cstdint>

#include "plat/ctl_common.h"
#include "plat/userdrv.h"
#include "wm.h"

using namespace plat::user;

namespace plat::user {
// Provided by the scroll-bar control: its ESB_ arrow flags.
UINT scroll_ctl_disabled(HWND hwnd);
}  // namespace plat::user

namespace {

constexpr UINT_PTR kTimerId = 0xFFF0;
constexpr UINT kFirstDelay = 300;  // ms before an arrow or page press repeats
constexpr UINT kRepeatDelay = 50;  // ms between repeats
// The shortest thumb drawn, in pixels. It is also the shortest track that gets a thumb: geometry()
// leaves the thumb out when the space between the arrows is smaller.
constexpr int kMinThumb = 8;

// The values run in order along the bar. part_at() loops over them, and scroll_bar_info() uses
// them as indexes into rgstate, so they must not be renumbered.
enum Part { kNone = 0, kArrowUp, kPageUp, kThumb, kPageDown, kArrowDown };

// Keeps page and position inside the range, as Windows does.
void clamp_info(SCROLLINFO& s) {
  if (s.nMax < s.nMin) s.nMax = s.nMin;
  // The sum is done in 64 bits because a range over all int values holds 2^32 positions, one more
  // than a 32-bit unsigned can count.
  uint64_t span = (uint64_t)((int64_t)s.nMax - s.nMin + 1);
  if (s.nPage > span) s.nPage = (UINT)span;
  // The last position is the one where the final page just fits: a range of 0 to 100 with a page
  // of 10 ends at 91. Pages of 0 and 1 both leave nMax reachable.
  int64_t maxpos = (int64_t)s.nMax - std::max<int64_t>((int64_t)s.nPage - 1, 0);
  s.nPos = (int)std::clamp<int64_t>(s.nPos, s.nMin, std::max<int64_t>(s.nMin, maxpos));
}

int64_t max_pos(const SCROLLINFO& s) { return (int64_t)s.nMax - std::max<int64_t>((int64_t)s.nPage - 1, 0); }
// False when the page covers the whole range, as with 0 to 9 and a page of 10, where the last
// position equals nMin.
bool scrollable(const SCROLLINFO& s) { return max_pos(s) > s.nMin; }

bool valid_bar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

// The tracking in progress (one at a time: the loop is modal).
struct Track {
  bool active = false;
  HWND hwnd = nullptr;
  int bar = 0;
  int part = kNone;
  bool pressed = false;  // the pointer is over the pressed part
  int pos = 0;           // tracking position of the thumb
  int thumb_at = -1;     // where the dragged thumb is drawn (along the bar), -1: at pos
};
// Guards track(). The lock is held just long enough to copy or replace the record, so it is not
// held while messages are sent or a bar is drawn.
std::mutex& track_mutex() {
  static std::mutex m;
  return m;
}
Track& track() {
  static Track t;
  return t;
}
// Drawing and queries work on this snapshot, so the fields they see belong together even if a
// handler changes the tracking meanwhile.
Track track_copy() {
  std::lock_guard<std::mutex> lk(track_mutex());
  return track();
}

// Where a bar lies: in "local" coordinates (window coordinates for a window's bar,
// client coordinates for a control), with the local origin on the screen.
struct Frame {
  RECT r{};
  POINT origin{};
  bool vert = false;
};

// Fails for a window's bar whose style bit is not set, unless even_hidden asks for the place it
// would take. For SB_CTL the whole client area is the bar and even_hidden has no effect.
bool bar_frame(HWND hwnd, int bar, Frame* f, bool even_hidden = false) {
  if (bar == SB_CTL) {
    if (!GetClientRect(hwnd, &f->r)) return false;
    f->origin = POINT{0, 0};
    ClientToScreen(hwnd, &f->origin);
    f->vert = (GetWindowLongA(hwnd, GWL_STYLE) & SBS_VERT) != 0;
    return true;
  }
  DWORD style = (DWORD)GetWindowLongA(hwnd, GWL_STYLE);
  if (!even_hidden && !(style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) return false;
  RECT wr, cr;
  if (!GetWindowRect(hwnd, &wr) || !GetClientRect(hwnd, &cr)) return false;
  POINT o{0, 0};
  ClientToScreen(hwnd, &o);
  int cx = o.x - wr.left, cy = o.y - wr.top;  // client origin in window coordinates
  // The client area moves into window coordinates, and the bars are laid against its right and
  // bottom edges. With a 200 by 100 client area at (4, 23) in the window, the vertical bar starts
  // at x 204 and runs from y 23 to 123.
  OffsetRect(&cr, cx, cy);
  f->origin = POINT{wr.left, wr.top};
  f->vert = bar == SB_VERT;
  if (f->vert)
    f->r = RECT{cr.right, cr.top, cr.right + GetSystemMetrics(SM_CXVSCROLL), cr.bottom};
  else
    f->r = RECT{cr.left, cr.bottom, cr.right, cr.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  return true;
}

// A disabled control and a window that no longer exists both count as having both arrows disabled,
// which also removes the thumb. Apart from SB_CTL, bar is used as an array index and must be
// SB_HORZ or SB_VERT.
UINT bar_disabled(HWND hwnd, int bar) {
  if (bar == SB_CTL) return IsWindowEnabled(hwnd) ? scroll_ctl_disabled(hwnd) : ESB_DISABLE_BOTH;
  auto w = get_window(hwnd);
  if (!w) return ESB_DISABLE_BOTH;
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  return w->scroll_disabled[bar];
}

// Geometry along the bar's axis, relative to its start.
struct Geo {
  int len = 0, thick = 0, arrow = 0;
  bool thumb = false;
  // thumb0 is measured from the start of the bar, not of the track, so it includes the first
  // arrow.
  int thumb0 = 0, thumb_len = 0;
  int track0() const { return arrow; }
  int track_len() const { return std::max(0, len - 2 * arrow); }
};

// Lays out a bar for a given position, which during a drag may differ from si.nPos. For example, a
// bar 200 long and 16 thick has arrows of 16 and a track of 168; with range 0 to 100 and page 10
// the thumb is 168 * 10 / 101 = 16 long, and position 45 of 91 puts it at 16 + 152 * 45 / 91 = 91.
Geo geometry(const Frame& f, const SCROLLINFO& si, UINT disabled, int pos) {
  Geo g;
  g.len = f.vert ? f.r.bottom - f.r.top : f.r.right - f.r.left;
  g.thick = f.vert ? f.r.right - f.r.left : f.r.bottom - f.r.top;
  // Arrows are square until the bar is too short for two of them, then they share its length: 20
  // long and 16 thick gives two arrows of 10 and no track.
  g.arrow = std::max(0, std::min(g.thick, g.len / 2));
  int tl = g.track_len();
  // Past this point the range is at least 1, which the division for thumb0 relies on.
  if (disabled == ESB_DISABLE_BOTH || !scrollable(si) || tl < kMinThumb) return g;
  int64_t span = (int64_t)si.nMax - si.nMin + 1;
  // The thumb is proportional to the page; without a page it takes the system's fixed thumb size.
  int th = si.nPage ? (int)((int64_t)tl * si.nPage / span) : GetSystemMetrics(f.vert ? SM_CYVTHUMB : SM_CXHTHUMB);
  th = std::clamp(th, kMinThumb, tl);
  int64_t range = max_pos(si) - si.nMin;
  int64_t p = std::clamp<int64_t>(pos, si.nMin, max_pos(si)) - si.nMin;
  g.thumb = true;
  g.thumb_len = th;
  g.thumb0 = g.track0() + (int)((tl - th) * p / range);
  return g;
}

// The position that puts the thumb's start at `at` (along the axis).
int pos_from_thumb(const Geo& g, const SCROLLINFO& si, int at) {
  // This is the inverse of the thumb placement in geometry(), over the pixels the thumb can move
  // through.
  int free_len = g.track_len() - g.thumb_len;
  int64_t range = max_pos(si) - si.nMin;
  if (free_len <= 0 || range <= 0) return si.nMin;
  int64_t off = std::clamp(at - g.track0(), 0, free_len);
  // Adding half the divisor rounds to the nearest position, so a thumb left where it was drawn
  // gives back its position. With 152 free pixels and 91 steps, offset 75 gives (75 * 91 + 76) /
  // 152 = 45.
  return (int)(si.nMin + (off * range + free_len / 2) / free_len);
}

// Ranges are half-open, so neighbouring parts share no pixel. Without a thumb, the page-up range
// takes the whole track and the thumb and page-down ranges are empty.
void part_range(const Geo& g, int part, int* a, int* b) {
  int t0 = g.track0(), t1 = g.len - g.arrow;
  int th0 = g.thumb ? g.thumb0 : t1, th1 = g.thumb ? g.thumb0 + g.thumb_len : t1;
  switch (part) {
    case kArrowUp: *a = 0, *b = g.arrow; break;
    case kPageUp: *a = t0, *b = th0; break;
    case kThumb: *a = th0, *b = th1; break;
    case kPageDown: *a = th1, *b = t1; break;
    case kArrowDown: *a = t1, *b = g.len; break;
    default: *a = *b = 0;
  }
}

// A point on the track of a bar without a thumb gives kNone: page-up and thumb are skipped, and
// the page-down range is empty then.
int part_at(const Frame& f, const Geo& g, POINT local) {
  if (!PtInRect(&f.r, local)) return kNone;
  int along = f.vert ? local.y - f.r.top : local.x - f.r.left;
  for (int p = kArrowUp; p <= kArrowDown; ++p) {
    if (p == kPageUp || p == kPageDown || p == kThumb) {
      if (!g.thumb && p != kPageDown) continue;
    }
    int a, b;
    part_range(g, p, &a, &b);
    if (along >= a && along < b) return p;
  }
  return kNone;
}

RECT part_rect(const Frame& f, const Geo& g, int part) {
  int a, b;
  part_range(g, part, &a, &b);
  if (f.vert) return RECT{f.r.left, f.r.top + a, f.r.right, f.r.top + b};
  return RECT{f.r.left + a, f.r.top, f.r.left + b, f.r.bottom};
}

// ---- drawing ------------------------------------------------------------------------

void fill(HDC dc, const RECT& r, int sys) { FillRect(dc, &r, GetSysColorBrush(sys)); }


// A raised button face (the classic two-level edge), or a flat pressed one.
void button_face(HDC dc, RECT r, bool pressed) {
  if (r.right - r.left <= 0 || r.bottom - r.top <= 0) return;
  fill(dc, r, COLOR_BTNFACE);
  if (pressed) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    return;
  }
  auto edge = [&](RECT e, int tl, int br) {
    line(dc, e.left, e.bottom - 1, e.left, e.top, GetSysColor(tl));
    line(dc, e.left, e.top, e.right - 1, e.top, GetSysColor(tl));
    line(dc, e.right - 1, e.top, e.right - 1, e.bottom - 1, GetSysColor(br));
    line(dc, e.right - 1, e.bottom - 1, e.left - 1, e.bottom - 1, GetSysColor(br));
  };
  edge(r, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
  InflateRect(&r, -1, -1);
  // The inner ring is left out when shrinking by one pixel has used up the rectangle.
  if (r.right > r.left && r.bottom > r.top) edge(r, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
}

// A filled triangle pointing up (0), down (1), left (2) or right (3), centred in r.
void arrow_glyph(HDC dc, RECT r, int dir, COLORREF c) {
  int w = r.right - r.left, h = r.bottom - r.top;
  // n is the number of rows in the triangle, at least 2. A 16 by 16 button gets 4 rows, 1, 3, 5
  // and 7 pixels wide, with the narrow one first for up and left and last for down and right.
  int n = std::max(2, std::min(w, h) / 4);
  int cx = r.left + w / 2, cy = r.top + h / 2;
  HBRUSH b = CreateSolidBrush(c);
  for (int i = 0; i < n; ++i) {
    RECT row;
    int k = dir == 0 || dir == 2 ? i : n - 1 - i;  // width index: tip has 1 pixel
    int top = (dir < 2 ? cy : cx) - n / 2 + i;
    if (dir < 2)
      row = RECT{cx - k, top, cx + k + 1, top + 1};
    else
      row = RECT{top, cy - k, top + 1, cy + k + 1};
    FillRect(dc, &row, b);
  }
  // This brush was created here and must be deleted, unlike the system colour brushes used
  // elsewhere, which belong to the system.
  DeleteObject(b);
}

void draw_arrow(HDC dc, RECT r, int dir, bool pressed, bool disabled) {
  button_face(dc, r, pressed);
  // The glyph moves one pixel right and down with the pressed button, while the face stays in
  // place.
  if (pressed) OffsetRect(&r, 1, 1);
  if (disabled) {
    // The highlight copy goes down first, one pixel lower right, so that the grey glyph covers
    // most of it and looks engraved.
    RECT s = r;
    OffsetRect(&s, 1, 1);
    arrow_glyph(dc, s, dir, GetSysColor(COLOR_BTNHIGHLIGHT));
    arrow_glyph(dc, r, dir, GetSysColor(COLOR_GRAYTEXT));
  } else {
    arrow_glyph(dc, r, dir, GetSysColor(COLOR_BTNTEXT));
  }
}

// The part of a bar between its arrows.
RECT track_rect(const Frame& f) {
  Geo g;
  g.len = f.vert ? f.r.bottom - f.r.top : f.r.right - f.r.left;
  g.thick = f.vert ? f.r.right - f.r.left : f.r.bottom - f.r.top;
  // This must give the same arrow size as geometry(); otherwise a redraw without arrows would
  // paint over them or leave part of the track stale.
  g.arrow = std::max(0, std::min(g.thick, g.len / 2));
  if (f.vert) return RECT{f.r.left, f.r.top + g.track0(), f.r.right, f.r.top + g.track0() + g.track_len()};
  return RECT{f.r.left + g.track0(), f.r.top, f.r.left + g.track0() + g.track_len(), f.r.bottom};
}

// A whole bar, or (arrows false) only the part between its arrows. `track` paints the page
// areas (null: COLOR_SCROLLBAR).
void draw_bar(HDC dc, HWND hwnd, int bar, const Frame& f, HBRUSH track_brush, bool arrows = true) {
  SCROLLINFO si{sizeof si, SIF_ALL};
  GetScrollInfo(hwnd, bar, &si);
  UINT dis = bar_disabled(hwnd, bar);
  Track t = track_copy();
  // The pressed and dragged looks apply to the one bar being tracked; others are drawn from their
  // stored state.
  bool mine = t.active && t.hwnd == hwnd && t.bar == bar;
  // While the thumb is dragged it shows the tracking position, since the owner need not store a
  // new position until the drag ends.
  int pos = mine && t.part == kThumb ? t.pos : si.nPos;
  Geo g = geometry(f, si, dis, pos);
  // Using the pointer's place lets the thumb move pixel by pixel even when the range has few
  // positions. If the pointer goes past the start of the bar, thumb_at is negative and pos is
  // used; pos_from_thumb() has then made it nMin, so the thumb still rests at the start of the
  // track.
  if (mine && t.part == kThumb && t.thumb_at >= 0 && g.thumb)  // the thumb follows the pointer
    g.thumb0 = std::clamp(t.thumb_at, g.track0(), g.track0() + g.track_len() - g.thumb_len);
  HBRUSH tb = track_brush ? track_brush : GetSysColorBrush(COLOR_SCROLLBAR);
  RECT all = arrows ? f.r : track_rect(f);
  // The track is filled first and the pressed page area, arrows and thumb are painted over it, so
  // this order matters.
  FillRect(dc, &all, tb);
  for (int p : {kPageUp, kPageDown}) {
    if (mine && t.part == p && t.pressed && g.thumb) fill(dc, part_rect(f, g, p), COLOR_3DDKSHADOW);
  }
  if (arrows) {
    bool up_dis = (dis & ESB_DISABLE_LTUP) != 0, dn_dis = (dis & ESB_DISABLE_RTDN) != 0;
    draw_arrow(dc, part_rect(f, g, kArrowUp), f.vert ? 0 : 2, mine && t.part == kArrowUp && t.pressed, up_dis);
    draw_arrow(dc, part_rect(f, g, kArrowDown), f.vert ? 1 : 3, mine && t.part == kArrowDown && t.pressed, dn_dis);
  }
  if (g.thumb) button_face(dc, part_rect(f, g, kThumb), false);
}

// The size grip: three pairs of diagonal lines in the bottom-right corner.
void draw_grip(HDC dc, RECT r) {
  fill(dc, r, COLOR_BTNFACE);
  int s = std::min(r.right - r.left, r.bottom - r.top);
  for (int i = 0; i < 3; ++i) {
    // d is the reach of each diagonal from the corner: a 16 pixel corner gives 13, 9 and 5. A
    // small corner gets fewer lines.
    int d = s - 4 * i - 3;
    if (d < 2) break;
    line(dc, r.right - d, r.bottom - 1, r.right, r.bottom - d - 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    line(dc, r.right - d + 1, r.bottom - 1, r.right, r.bottom - d, GetSysColor(COLOR_BTNSHADOW));
    line(dc, r.right - d + 2, r.bottom - 1, r.right, r.bottom - d + 1, GetSysColor(COLOR_BTNSHADOW));
  }
}

// arrows false: only the thumb and the page areas changed.
void redraw(HWND hwnd, int bar, bool arrows = true) {
  if (!IsWindowVisible(hwnd)) return;  // nothing is drawn for a hidden window (or one under WM_SETREDRAW FALSE)
  Frame f;
  if (!bar_frame(hwnd, bar, &f)) return;
  if (bar == SB_CTL) {
    // A control repaints itself through its own paint path. UpdateWindow makes that happen now, so
    // a press shows at once inside the tracking loop.
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    return;
  }
  // only the bar's pixels change: the display recomposes that strip, not the whole window
  HDC dc = window_dc_within(hwnd, arrows ? f.r : track_rect(f));
  if (!dc) return;
  draw_bar(dc, hwnd, bar, f, nullptr, arrows);
  ReleaseDC(hwnd, dc);
}

// ---- tracking -----------------------------------------------------------------------

void notify(HWND hwnd, int bar, int code, int pos) {
  // The message has room for just 16 bits of position, so 70000 arrives as 4464. During a drag a
  // handler can read the full value with GetScrollInfo and SIF_TRACKPOS.
  WPARAM wp = MAKEWPARAM((WORD)code, (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) ? (WORD)pos : 0);
  if (bar == SB_CTL) {
    HWND p = GetParent(hwnd);
    UINT msg = (GetWindowLongA(hwnd, GWL_STYLE) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    // A control reports to its parent with its own handle in lParam; a window's bar reports to the
    // window itself with lParam 0, which is how a handler tells them apart.
    if (p) SendMessageA(p, msg, wp, (LPARAM)hwnd);
  } else {
    SendMessageA(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, wp, 0);
  }
}

// The line and page codes have the same values for left and right as for up and down, so one table
// serves both directions. The thumb gives -1, which keeps scroll_track() from sending a first
// command or starting the repeat timer.
int command_of(int part) {
  switch (part) {
    case kArrowUp: return SB_LINEUP;
    case kPageUp: return SB_PAGEUP;
    case kPageDown: return SB_PAGEDOWN;
    case kArrowDown: return SB_LINEDOWN;
  }
  return -1;
}

void set_track(bool active, HWND hwnd, int bar, int part, bool pressed, int pos, int thumb_at = -1) {
  std::lock_guard<std::mutex> lk(track_mutex());
  // The whole record is replaced, so a call without thumb_at also puts the thumb back to being
  // drawn at pos.
  track() = Track{active, hwnd, bar, part, pressed, pos, thumb_at};
}

}  // namespace

namespace plat::user {

// An arrow button as the bars draw it (dir: 0 up, 1 down, 2 left, 3 right); the
// up-down control shares it.
void scroll_draw_arrow(HDC dc, RECT r, int dir, bool pressed, bool disabled) { draw_arrow(dc, r, dir, pressed, disabled); }

// The tracking position of a bar being dragged, if it is.
bool scroll_tracking(HWND hwnd, int bar, int* pos) {
  // Holding an arrow or page area does not count as dragging; pos may be null when just the answer
  // is wanted.
  Track t = track_copy();
  if (!t.active || t.hwnd != hwnd || t.bar != bar || t.part != kThumb) return false;
  if (pos) *pos = t.pos;
  return true;
}

// Paints a scroll-bar control (SB_CTL) into dc, with the track brush from its parent.
void scroll_ctl_paint(HWND hwnd, HDC dc, HBRUSH track_brush) {
  Frame f;
  if (!bar_frame(hwnd, SB_CTL, &f)) return;
  DWORD style = (DWORD)GetWindowLongA(hwnd, GWL_STYLE);
  if (style & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
    draw_grip(dc, f.r);
    return;
  }
  draw_bar(dc, hwnd, SB_CTL, f, track_brush);
}

// The window's bars and the corner between them, drawn into its non-client area.
void scroll_nc_paint(HWND hwnd) {
  DWORD style = (DWORD)GetWindowLongA(hwnd, GWL_STYLE);
  if (!(style & (WS_VSCROLL | WS_HSCROLL))) return;
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  Frame v, h;
  bool hv = bar_frame(hwnd, SB_VERT, &v), hh = bar_frame(hwnd, SB_HORZ, &h);
  if (hv) draw_bar(dc, hwnd, SB_VERT, v, nullptr);
  if (hh) draw_bar(dc, hwnd, SB_HORZ, h, nullptr);
  if (hv && hh) {
    RECT corner{v.r.left, h.r.top, v.r.right, h.r.bottom};
    // The grip appears just where the corner can size the window, the same condition
    // scroll_nc_button() checks for HTSIZE.
    if ((style & WS_THICKFRAME) && !(style & WS_MAXIMIZE) && !(style & WS_CHILD))
      draw_grip(dc, corner);
    else
      fill(dc, corner, COLOR_BTNFACE);
  }
  ReleaseDC(hwnd, dc);
}

// The modal loop of a press on a bar at a screen point: arrows and page areas repeat on
// a timer while held, the thumb follows the pointer (snapping back when it strays far).
void scroll_track(HWND hwnd, int bar, POINT screen) {
  // Returns once the press is over. Each notification runs the owner's code, which may move,
  // change or destroy the window, so frame and scroll data are read again later and the handle is
  // checked before the closing steps.
  Frame f;
  if (!bar_frame(hwnd, bar, &f)) return;
  SCROLLINFO si{sizeof si, SIF_ALL};
  GetScrollInfo(hwnd, bar, &si);
  UINT dis = bar_disabled(hwnd, bar);
  if (dis == ESB_DISABLE_BOTH) return;
  POINT local{screen.x - f.origin.x, screen.y - f.origin.y};
  Geo g = geometry(f, si, dis, si.nPos);
  int part = part_at(f, g, local);
  if (part == kNone || (part == kArrowUp && (dis & ESB_DISABLE_LTUP)) ||
      (part == kArrowDown && (dis & ESB_DISABLE_RTDN)))
    return;
  if ((part == kPageUp || part == kPageDown) && !g.thumb) return;
  if (bar == SB_CTL && GetFocus() != hwnd && (GetWindowLongA(hwnd, GWL_STYLE) & WS_TABSTOP)) SetFocus(hwnd);

  // The thumb returns to this position when the pointer strays too far.
  const int start_pos = si.nPos;
  // Keeping this offset stops the thumb from jumping its start to the pointer when the drag
  // begins. It has a meaning for a thumb press alone.
  const int grab = (f.vert ? local.y - f.r.top : local.x - f.r.left) - g.thumb0;  // pointer offset in the thumb
  int tpos = si.nPos;
  POINT last = local;
  // Tracking is recorded before the first notification, so anything the handler repaints already
  // shows the part as pressed.
  set_track(true, hwnd, bar, part, true, tpos);
  SetCapture(hwnd);
  int cmd = command_of(part);
  // Arrows and page areas act at once on the press; the timer then waits the longer first delay
  // before repeating.
  if (cmd >= 0) {
    notify(hwnd, bar, cmd, 0);
    SetTimer(hwnd, kTimerId, kFirstDelay, nullptr);
  }
  redraw(hwnd, bar);

  // Handles a pointer move or the release, with pt in the bar's local coordinates.
  auto update = [&](POINT pt, bool release) {
    last = pt;
    if (!bar_frame(hwnd, bar, &f)) return;
    si = SCROLLINFO{sizeof si, SIF_ALL};
    GetScrollInfo(hwnd, bar, &si);
    if (part == kThumb) {
      Geo cur = geometry(f, si, dis, start_pos);
      RECT zone = f.r;
      // The zone in which the drag holds reaches 8 thicknesses to the sides and 2 beyond the ends:
      // 128 and 32 pixels for a bar 16 thick. Outside it np stays at start_pos, and at stays -1,
      // so the thumb snaps back.
      int across = 8 * cur.thick, along = 2 * cur.thick;
      InflateRect(&zone, f.vert ? across : along, f.vert ? along : across);
      int np = start_pos, at = -1;
      if (PtInRect(&zone, pt)) {
        at = (f.vert ? pt.y - f.r.top : pt.x - f.r.left) - grab;
        np = pos_from_thumb(cur, si, at);
      }
      bool changed = np != tpos;
      tpos = np;
      // The new position is stored before SB_THUMBTRACK goes out, so a handler asking for
      // SIF_TRACKPOS gets it. The message is sent just when the position changes, but the thumb is
      // redrawn on each move.
      set_track(true, hwnd, bar, part, true, tpos, at);
      if (changed) notify(hwnd, bar, SB_THUMBTRACK, tpos);
      // On release the redraw at the end of scroll_track() does this work, after the owner has had
      // SB_THUMBPOSITION.
      if (!release) redraw(hwnd, bar);
    } else {
      Geo cur = geometry(f, si, dis, si.nPos);
      // The hit test uses the current position, so a page press also stops counting as pressed
      // when the thumb has moved under the pointer.
      bool over = part_at(f, cur, pt) == part;
      Track t = track_copy();
      if (over != t.pressed) {
        set_track(true, hwnd, bar, part, over, tpos);
        redraw(hwnd, bar);
      }
    }
  };

  for (;;) {
    // Losing the capture, for instance because a handler gave it to another window, ends the
    // tracking like a release.
    if (!IsWindow(hwnd) || GetCapture() != hwnd) break;
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // If the button is already up and no input is pending, no button-up message may come, and
      // waiting for one could block here.
      if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000) && !raw_input_pending()) break;
      WaitMessage();
      continue;
    }
    if (msg.message == WM_QUIT) {
      // The quit message is posted again so that the outer message loop also sees it and ends.
      PostQuitMessage((int)msg.wParam);
      break;
    }
    // msg.pt is in screen coordinates for client and non-client messages alike, while their lParam
    // values differ, so one conversion serves both.
    POINT pt{msg.pt.x - f.origin.x, msg.pt.y - f.origin.y};
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
      update(pt, false);
      continue;
    }
    if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) {
      update(pt, true);
      break;
    }
    if (msg.message == WM_TIMER && msg.hwnd == hwnd && msg.wParam == kTimerId) {
      if (cmd >= 0) {
        bar_frame(hwnd, bar, &f);
        si = SCROLLINFO{sizeof si, SIF_ALL};
        GetScrollInfo(hwnd, bar, &si);
        Geo cur = geometry(f, si, dis, si.nPos);
        // No repeat is sent while the pointer is off the part. Paging also pauses once the thumb
        // reaches the pointer, since the point then lies on the thumb.
        if (part_at(f, cur, last) == part) notify(hwnd, bar, cmd, 0);
        // Setting the same timer id replaces the first delay with the shorter one, and restarts it
        // after the handler has returned.
        SetTimer(hwnd, kTimerId, kRepeatDelay, nullptr);
      }
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (IsWindow(hwnd)) KillTimer(hwnd, kTimerId);
  if (GetCapture() == hwnd) ReleaseCapture();
  // This goes out while the tracking record is still active, so SIF_TRACKPOS still gives the
  // handler the full 32-bit final position.
  if (IsWindow(hwnd) && part == kThumb) notify(hwnd, bar, SB_THUMBPOSITION, tpos);
  // Cleared even if the window is gone, and before the last redraw, which then shows nothing
  // pressed and the thumb at the stored position.
  set_track(false, nullptr, 0, kNone, false, 0);
  if (IsWindow(hwnd)) {
    notify(hwnd, bar, SB_ENDSCROLL, 0);
    redraw(hwnd, bar);
  }
}

// A window created with WS_HSCROLL or WS_VSCROLL starts with the range 0 to 100.
void scroll_nc_create(HWND hwnd, DWORD style) {
  auto w = get_window(hwnd);
  if (!w) return;
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  for (int b : {SB_HORZ, SB_VERT}) {
    if (!(style & (b == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) continue;
    SCROLLINFO& s = w->scroll[b];
    // Values that are already set are kept; the default is for a bar whose fields are all zero.
    if (s.nMin == 0 && s.nMax == 0 && s.nPage == 0 && s.nPos == 0) s.nMax = 100;
  }
}

// WM_NCLBUTTONDOWN (and double-click) on a window's bar.
bool scroll_nc_button(HWND hwnd, int hit, LPARAM lp) {
  if (hit == HTSIZE) {
    // the grip drawn between the bars sizes the window from its lower right corner
    DWORD style = (DWORD)GetWindowLongA(hwnd, GWL_STYLE);
    if (!(style & WS_THICKFRAME) || (style & (WS_MAXIMIZE | WS_CHILD))) return false;
    SendMessageA(hwnd, WM_SYSCOMMAND, SC_SIZE + 8 /* WMSZ_BOTTOMRIGHT */, lp);
    return true;
  }
  if (hit != HTVSCROLL && hit != HTHSCROLL) return false;
  scroll_track(hwnd, hit == HTVSCROLL ? SB_VERT : SB_HORZ, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
  return true;
}

// The parts of a bar as GetScrollBarInfo and SBM_GETSCROLLBARINFO report them.
BOOL scroll_bar_info(HWND hwnd, int bar, PSCROLLBARINFO info) {
  if (!info) return FALSE;
  Frame f;
  bool shown = bar_frame(hwnd, bar, &f);
  if (!shown && !bar_frame(hwnd, bar, &f, true)) return FALSE;  // hidden: where it would be
  // A control's frame is found whether or not it is visible, so its visibility is asked for
  // separately.
  if (bar == SB_CTL) shown = IsWindowVisible(hwnd);
  SCROLLINFO si{sizeof si, SIF_ALL};
  GetScrollInfo(hwnd, bar, &si);
  UINT dis = bar_disabled(hwnd, bar);
  Geo g = geometry(f, si, dis, si.nPos);
  info->rcScrollBar = f.r;
  OffsetRect(&info->rcScrollBar, f.origin.x, f.origin.y);
  info->dxyLineButton = g.arrow;
  // Both thumb values are offsets from the start of the bar along its axis, whereas rcScrollBar is
  // in screen coordinates.
  info->xyThumbTop = g.thumb ? g.thumb0 : 0;
  info->xyThumbBottom = g.thumb ? g.thumb0 + g.thumb_len : 0;
  info->reserved = 0;
  // Entry 0 stands for the bar as a whole; entries 1 to 5 follow the order of Part.
  for (auto& s : info->rgstate) s = 0;
  if (!shown) info->rgstate[0] |= STATE_SYSTEM_INVISIBLE;
  if (dis == ESB_DISABLE_BOTH) info->rgstate[0] |= STATE_SYSTEM_UNAVAILABLE;
  if (dis & ESB_DISABLE_LTUP) info->rgstate[1] |= STATE_SYSTEM_UNAVAILABLE;
  if (dis & ESB_DISABLE_RTDN) info->rgstate[5] |= STATE_SYSTEM_UNAVAILABLE;
  if (!g.thumb) info->rgstate[2] = info->rgstate[3] = info->rgstate[4] = STATE_SYSTEM_INVISIBLE;
  Track t = track_copy();
  if (t.active && t.hwnd == hwnd && t.bar == bar && t.pressed) info->rgstate[t.part] |= STATE_SYSTEM_PRESSED;
  return TRUE;
}

}  // namespace plat::user

// Returns the position after clamping, which may differ from the one asked for.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO si, BOOL redraw_now) {
  if (!si) return 0;
  if (bar == SB_CTL) {
    SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw_now, (LPARAM)si);
    return (int)SendMessageA(hwnd, SBM_GETPOS, 0, 0);
  }
  auto w = get_window(hwnd);
  if (!w || !valid_bar(bar)) {
    SetLastErrorUser(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  int pos;
  int show = -1;  // -1 unchanged, 0 hide, 1 show
  bool flags_changed = false;
  {
    // The lock covers just the update of the stored state. Showing and redrawing come after this
    // block because they can send messages to the window.
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    SCROLLINFO& s = w->scroll[bar];
    if (si->fMask & SIF_RANGE) {
      s.nMin = si->nMin;
      s.nMax = si->nMax;
    }
    if (si->fMask & SIF_PAGE) s.nPage = si->nPage;
    if (si->fMask & SIF_POS) s.nPos = si->nPos;
    // Clamping waits until all given fields are stored, so range, page and position are judged
    // together. Setting just the range 0 to 50 on a bar at 80 moves it to 50.
    clamp_info(s);
    pos = s.nPos;
    // A change of position alone neither shows, hides, enables nor disables the bar.
    if (si->fMask & (SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL)) {
      // a bar that is no longer needed is hidden, or disabled with SIF_DISABLENOSCROLL
      UINT& dis = w->scroll_disabled[bar];
      UINT want = dis;
      if (!scrollable(s)) {
        if (si->fMask & SIF_DISABLENOSCROLL) {
          want = ESB_DISABLE_BOTH;
          show = 1;
        } else if (si->fMask & (SIF_RANGE | SIF_PAGE)) {
          show = 0;
        }
      } else if (si->fMask & (SIF_RANGE | SIF_PAGE)) {
        // A range that can scroll again turns both arrows on, which also undoes an earlier
        // EnableScrollBar().
        want = ESB_ENABLE_BOTH;
        show = 1;
      }
      flags_changed = want != dis;
      dis = want;
    }
    DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    // If the bar is already as wanted, the call falls through to the plain redraw below and leaves
    // the frame alone.
    if (show == 1 && (w->style & bit)) show = -1;
    if (show == 0 && !(w->style & bit)) show = -1;
  }
  if (show >= 0) {
    ShowScrollBar(hwnd, bar, show);
  } else if (redraw_now || flags_changed) {
    if (IsWindowVisible(hwnd)) redraw(hwnd, bar, flags_changed);  // (the arrows change only with the flags)
  }
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si) {
  if (!si) return FALSE;
  if (bar == SB_CTL) return (BOOL)SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, (LPARAM)si);
  auto w = get_window(hwnd);
  if (!w || !valid_bar(bar)) return FALSE;
  int tpos;
  // This takes and releases the tracking lock before the window lock is taken, so the two are not
  // nested here.
  bool tracking = scroll_tracking(hwnd, bar, &tpos);
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  const SCROLLINFO& s = w->scroll[bar];
  if (si->fMask & SIF_RANGE) {
    si->nMin = s.nMin;
    si->nMax = s.nMax;
  }
  if (si->fMask & SIF_PAGE) si->nPage = s.nPage;
  if (si->fMask & SIF_POS) si->nPos = s.nPos;
  // Without a drag in progress the tracking position is simply the stored one.
  if (si->fMask & SIF_TRACKPOS) si->nTrackPos = tracking ? tpos : s.nPos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw_now) {
  if (bar == SB_CTL) return (int)SendMessageA(hwnd, SBM_SETPOS, (WPARAM)pos, redraw_now);
  // Read before the change, because SetScrollInfo() returns the new position. A failure gives 0,
  // which looks the same as a previous position of 0.
  SCROLLINFO old{sizeof(old), SIF_POS};
  if (!GetScrollInfo(hwnd, bar, &old)) return 0;
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw_now);
  return old.nPos;  // the previous position
}

int GetScrollPos(HWND hwnd, int bar) {
  if (bar == SB_CTL) return (int)SendMessageA(hwnd, SBM_GETPOS, 0, 0);
  SCROLLINFO si{sizeof(si), SIF_POS};
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw_now) {
  if (bar == SB_CTL) return (BOOL)SendMessageA(hwnd, redraw_now ? SBM_SETRANGEREDRAW : SBM_SETRANGE, (WPARAM)min, max);
  SCROLLINFO si{sizeof(si), SIF_RANGE, min, max, 0, 0, 0};
  // Checked here because the result of SetScrollInfo() is a position and cannot tell failure from
  // 0.
  if (!IsWindow(hwnd) || !valid_bar(bar)) return FALSE;
  SetScrollInfo(hwnd, bar, &si, redraw_now);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT min, LPINT max) {
  if (bar == SB_CTL) {
    SendMessageA(hwnd, SBM_GETRANGE, (WPARAM)min, (LPARAM)max);
    return TRUE;
  }
  SCROLLINFO si{sizeof(si), SIF_RANGE};
  if (!GetScrollInfo(hwnd, bar, &si)) return FALSE;
  if (min) *min = si.nMin;
  if (max) *max = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
  DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : 0;
  if (!bits || !IsWindow(hwnd)) return FALSE;
  DWORD st = (DWORD)GetWindowLongA(hwnd, GWL_STYLE);
  DWORD ns = show ? (st | bits) : (st & ~bits);
  if (ns != st) {
    SetWindowLongA(hwnd, GWL_STYLE, (LONG)ns);
    // The frame must be recalculated because a bar takes its space from the client area; when the
    // style already matches, this is skipped.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bars, UINT arrows) {
  if (bars == SB_CTL) return (BOOL)SendMessageA(hwnd, SBM_ENABLE_ARROWS, arrows, 0);
  auto w = get_window(hwnd);
  if (!w || (bars != SB_HORZ && bars != SB_VERT && bars != SB_BOTH)) return FALSE;
  bool changed = false;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    for (int b : {SB_HORZ, SB_VERT}) {
      if (bars != SB_BOTH && (int)bars != b) continue;
      if (w->scroll_disabled[b] != arrows) changed = true;
      w->scroll_disabled[b] = arrows;
    }
  }
  // Painting is done after the lock is released, and it draws whichever bars the window shows, not
  // just the one changed.
  if (changed && IsWindowVisible(hwnd)) scroll_nc_paint(hwnd);
  return changed ? TRUE : FALSE;  // FALSE: the arrows were already so
}

BOOL GetScrollBarInfo(HWND hwnd, LONG object, PSCROLLBARINFO info) {
  if (!info || !IsWindow(hwnd)) return FALSE;
  // With OBJID_CLIENT the handle is itself a scroll-bar control, so the question goes to it as a
  // message.
  if (object == OBJID_CLIENT) return (BOOL)SendMessageA(hwnd, SBM_GETSCROLLBARINFO, 0, (LPARAM)info);
  if (object != OBJID_VSCROLL && object != OBJID_HSCROLL) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return scroll_bar_info(hwnd, object == OBJID_VSCROLL ? SB_VERT : SB_HORZ, info);
}
