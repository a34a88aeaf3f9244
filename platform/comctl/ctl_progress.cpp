// The progress bar ("msctls_progress32"): a range, a position drawn as blocks or a
// smooth bar (horizontal or vertical), and the marquee animation.
#include <algorithm>

#include "plat/ctl_common.h"
#include "plat/cc_bars.h"

using namespace plat::user;

namespace {

// Draws the bar and answers its messages from one Prog per window. Position messages end in
// set_pos, which clamps and repaints only on a change; range, colour and state messages write
// their fields and repaint directly. The marquee is driven by a window timer that advances
// marquee_at, and paint turns that offset into moving blocks. paint works in pixels along the
// bar's axis, so the same code serves horizontal and vertical bars.
constexpr UINT_PTR kMarqueeTimer = 1;

// pos is kept between lo and max(lo, hi), also when the range changes.
struct Prog {
  int lo = 0, hi = 100, pos = 0, step = 10;
  COLORREF bar = CLR_DEFAULT, bk = CLR_DEFAULT;
  bool marquee = false;
  int marquee_at = 0;  // pixel offset of the moving block
  UINT state = PBST_NORMAL;
};
CtlStates<Prog>& states() {
  static CtlStates<Prog> s;
  return s;
}

void repaint(HWND h) {
  if (!IsWindowVisible(h)) return;
  InvalidateRect(h, nullptr, TRUE);
  // Paints at once instead of waiting for the message loop, so progress stays visible while the
  // application is busy on this thread.
  UpdateWindow(h);
}

void set_pos(HWND h, Prog& s, int pos) {
  // std::clamp needs its bounds in order, and an application may send hi below lo. The position
  // then stays at lo.
  pos = std::clamp(pos, s.lo, std::max(s.lo, s.hi));
  if (pos != s.pos) {
    s.pos = pos;
    repaint(h);
  }
}

// An error or paused state wins over a colour set by the application.
COLORREF bar_color(const Prog& s) {
  if (s.state == PBST_ERROR) return RGB(0xD0, 0x20, 0x20);
  if (s.state == PBST_PAUSED) return RGB(0xD8, 0xC0, 0x20);
  return s.bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : s.bar;
}

void paint(HWND h, HDC dc) {
  auto s = states().get(h);
  DWORD style = (DWORD)GetWindowLongA(h, GWL_STYLE);
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH bk = s->bk == CLR_DEFAULT ? nullptr : CreateSolidBrush(s->bk);
  FillRect(dc, &rc, bk ? bk : GetSysColorBrush(COLOR_3DFACE));
  // Only the brush made here is deleted; the system brush used by default belongs to the system.
  if (bk) DeleteObject(bk);
  FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
  RECT in = rc;
  InflateRect(&in, -2, -2);
  if (in.right <= in.left || in.bottom <= in.top) return;
  bool vert = style & PBS_VERTICAL;
  int len = vert ? in.bottom - in.top : in.right - in.left;
  int thick = vert ? in.right - in.left : in.bottom - in.top;
  HBRUSH br = CreateSolidBrush(bar_color(*s));
  // Clamping a and b lets a block slide in and out at the ends. For a vertical bar the offsets are
  // taken from the bottom, so the bar grows upwards.
  auto span = [&](int a, int b) {  // along the axis, from the start (left, or bottom)
    a = std::clamp(a, 0, len);
    b = std::clamp(b, 0, len);
    if (b <= a) return;
    RECT r = vert ? RECT{in.left, in.bottom - b, in.right, in.bottom - a} : RECT{in.left + a, in.top, in.left + b, in.bottom};
    FillRect(dc, &r, br);
  };
  bool smooth = style & PBS_SMOOTH;
  // A bar 15 pixels thick gets blocks of 10, so they repeat every 12 pixels.
  int block = std::max(2, thick * 2 / 3), gap = 2;
  // Needs both the window style and PBM_SETMARQUEE; otherwise the position is drawn.
  if ((style & PBS_MARQUEE) && s->marquee) {
    int width = 5 * (block + gap);
    // marquee_at is the front end of a run of five blocks, so at 0 the run still lies wholly
    // before the bar.
    int a = s->marquee_at - width;
    for (int x = a; x < a + width; x += block + gap) span(x, x + (smooth ? block + gap : block));
  } else if (s->hi > s->lo) {
    // Multiplied in 64 bits, since position times length can exceed an int. Position 40 of 0 to
    // 100 on 200 pixels fills 80.
    int fill = (int)((long long)(s->pos - s->lo) * len / (s->hi - s->lo));
    if (smooth) {
      span(0, fill);
    } else {
      // A block that starts before fill is drawn whole: with a fill of 80 and steps of 12 the last
      // one covers 72 to 82.
      for (int x = 0; x < fill; x += block + gap) span(x, std::min(x + block, len));
    }
  }
  DeleteObject(br);
}

LRESULT CALLBACK progress_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      states().get(h);
      return 0;
    case WM_NCDESTROY:
      states().drop(h);
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: return paint_message(h, wp, [h](HDC dc) { paint(h, dc); }, false);
    case WM_TIMER:
      if (wp == kMarqueeTimer) {
        auto s = states().get(h);
        RECT rc;
        GetClientRect(h, &rc);
        bool vert = GetWindowLongA(h, GWL_STYLE) & PBS_VERTICAL;
        int len = vert ? rc.bottom - rc.top : rc.right - rc.left;
        int thick = vert ? rc.right - rc.left : rc.bottom - rc.top;
        int width = 5 * (std::max(2, thick * 2 / 3) + 2);
        // The cycle includes the width of the run, so it leaves at the far end before starting
        // again. width is at least 20, so the divisor is not 0 even for an empty window.
        s->marquee_at = (s->marquee_at + 5) % (len + width);
        repaint(h);
        return 0;
      }
      break;
    case PBM_SETRANGE: {
      auto s = states().get(h);
      // Only the low 16 bits of each old limit fit in the result; PBM_GETRANGE gives the full
      // values.
      LRESULT old = MAKELONG((WORD)s->lo, (WORD)s->hi);
      // the 16-bit form takes unsigned values
      s->lo = LOWORD(lp);
      s->hi = HIWORD(lp);
      s->pos = std::clamp(s->pos, s->lo, std::max(s->lo, s->hi));
      repaint(h);
      return old;
    }
    case PBM_SETRANGE32: {
      auto s = states().get(h);
      LRESULT old = MAKELONG((WORD)s->lo, (WORD)s->hi);
      s->lo = (int)wp;
      s->hi = (int)lp;
      s->pos = std::clamp(s->pos, s->lo, std::max(s->lo, s->hi));
      repaint(h);
      return old;
    }
    case PBM_GETRANGE: {
      auto s = states().get(h);
      if (lp) {
        ((PBRANGE*)lp)->iLow = s->lo;
        ((PBRANGE*)lp)->iHigh = s->hi;
      }
      return wp ? s->lo : s->hi;
    }
    case PBM_SETPOS: {
      auto s = states().get(h);
      int old = s->pos;
      set_pos(h, *s, (int)wp);
      return old;
    }
    case PBM_DELTAPOS: {
      auto s = states().get(h);
      int old = s->pos;
      set_pos(h, *s, old + (int)wp);
      return old;
    }
    case PBM_GETPOS:
      return states().get(h)->pos;
    case PBM_SETSTEP: {
      auto s = states().get(h);
      int old = s->step;
      s->step = (int)wp;
      return old;
    }
    case PBM_GETSTEP:
      return states().get(h)->step;
    case PBM_STEPIT: {
      // past either end the position starts over from the other
      auto s = states().get(h);
      int old = s->pos;
      // In 64 bits neither the span nor the step can overflow.
      long long span = (long long)s->hi - s->lo;
      long long p = (long long)old + s->step;
      if (span > 0) {
        // Position 95 with step 10 in 0 to 100 gives 105 and wraps to 5; reaching exactly 100
        // stays at 100. Downwards, 5 with step -10 gives -5 and wraps to 95.
        if (p > s->hi) p = s->lo + (p - s->lo) % span;
        else if (p < s->lo) p = s->hi - (s->lo - p) % span;
      } else {
        // An empty or reversed range has nothing to wrap in, and a remainder by a span of 0 must
        // be avoided.
        p = s->lo;
      }
      set_pos(h, *s, (int)p);
      return old;
    }
    case PBM_SETBARCOLOR: {
      auto s = states().get(h);
      COLORREF old = s->bar;
      s->bar = (COLORREF)lp;
      repaint(h);
      return old;
    }
    case PBM_GETBARCOLOR:
      return states().get(h)->bar;
    case PBM_SETBKCOLOR: {
      auto s = states().get(h);
      COLORREF old = s->bk;
      s->bk = (COLORREF)lp;
      repaint(h);
      return old;
    }
    case PBM_GETBKCOLOR:
      return states().get(h)->bk;
    case PBM_SETMARQUEE: {
      auto s = states().get(h);
      s->marquee = wp != 0;
      // An interval of 0 means 30 ms. Since the timer id is fixed, a repeated start replaces the
      // running timer and does not add another.
      if (s->marquee) SetTimer(h, kMarqueeTimer, lp ? (UINT)lp : 30, nullptr);
      else KillTimer(h, kMarqueeTimer);
      repaint(h);
      return TRUE;
    }
    case PBM_SETSTATE: {
      auto s = states().get(h);
      UINT old = s->state;
      // Any other value leaves the state as it is; the old state is returned either way.
      if (wp == PBST_NORMAL || wp == PBST_ERROR || wp == PBST_PAUSED) s->state = (UINT)wp;
      repaint(h);
      return old;
    }
    case PBM_GETSTATE:
      return states().get(h)->state;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

void register_progress_class() {
  // A new size changes the length and block size of the whole bar, so all of it must be redrawn
  // and not just the uncovered strip.
  register_control_class(PROGRESS_CLASSA, progress_proc, CS_HREDRAW | CS_VREDRAW);
}
ControlClassRegistrar reg(register_progress_class);

}  // namespace
