// The "ScrollBar" control: a horizontal or vertical bar (or a size box) that notifies its
// parent with WM_HSCROLL / WM_VSCROLL, lParam the control.
#include <algorithm>
#include <cstdint>

#include "plat/ctl_common.h"
#include "wm.h"

namespace plat::user {
// Implements the window procedure of a scroll bar control that stores a range, page size, position
// and arrow flags per window. SBM_* messages that change the range or position go through
// set_info, which clamps the values and repaints. Keyboard input only sends WM_HSCROLL or
// WM_VSCROLL to the parent; the stored position moves when a message such as SBM_SETPOS comes
// back. Mouse presses go to scroll_track, or start resizing the top-level window when the control
// is a size box.
bool scroll_tracking(HWND hwnd, int bar, int* pos);
void scroll_ctl_paint(HWND hwnd, HDC dc, HBRUSH track_brush);
void scroll_track(HWND hwnd, int bar, POINT screen);
BOOL scroll_bar_info(HWND hwnd, int bar, PSCROLLBARINFO info);
}  // namespace plat::user

using namespace plat::user;

namespace {

struct Bar {
  SCROLLINFO si{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};  // a control starts with an empty range
  // ESB_* bits: zero leaves both arrows on, and ESB_DISABLE_BOTH also makes WM_KEYDOWN ignore its
  // keys.
  UINT disabled = ESB_ENABLE_BOTH;
};
CtlStates<Bar>& states() {
  static CtlStates<Bar> s;
  return s;
}

int64_t max_pos(const SCROLLINFO& s) { return (int64_t)s.nMax - std::max<int64_t>((int64_t)s.nPage - 1, 0); }

// Order matters: the range is made valid first, then the page is cut to the span, then the
// position is limited by both. For 0..99 the span is 100, so page 150 becomes 100 and the position
// can only be 0.
void clamp(SCROLLINFO& s) {
  if (s.nMax < s.nMin) s.nMax = s.nMin;
  uint64_t span = (uint64_t)((int64_t)s.nMax - s.nMin + 1);
  if (s.nPage > span) s.nPage = (UINT)span;
  s.nPos = (int)std::clamp<int64_t>(s.nPos, s.nMin, std::max<int64_t>(s.nMin, max_pos(s)));
}

void repaint(HWND h) {
  if (!IsWindowVisible(h)) return;
  InvalidateRect(h, nullptr, FALSE);
  UpdateWindow(h);
}

bool vertical(HWND h) { return (GetWindowLongA(h, GWL_STYLE) & SBS_VERT) != 0; }

// The high word of wParam stays 0, so a parent must query the control for its position.
// SendMessageA is synchronous, so the parent's handler has finished when this returns.
void notify(HWND h, int code) {
  HWND p = GetParent(h);
  if (p) SendMessageA(p, vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM((WORD)code, 0), (LPARAM)h);
}

// The alignment styles size the bar to the standard thickness inside the given rectangle.
void align(HWND h, const CREATESTRUCTA* cs) {
  DWORD st = (DWORD)cs->style;
  int x = cs->x, y = cs->y, cx = cs->cx, cy = cs->cy;
  // The kind of bar must be tested first, because the alignment styles of size boxes, vertical
  // bars and horizontal bars share the same bit values.
  if (st & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
    int w = GetSystemMetrics(SM_CXVSCROLL), hh = GetSystemMetrics(SM_CYHSCROLL);
    if (st & SBS_SIZEBOXBOTTOMRIGHTALIGN) {
      x += cx - w;
      y += cy - hh;
    } else if (!(st & SBS_SIZEBOXTOPLEFTALIGN)) {
      return;
    }
    cx = w;
    cy = hh;
  } else if (st & SBS_VERT) {
    int w = GetSystemMetrics(SM_CXVSCROLL);
    // Keeps the right edge fixed: x 10, width 100 and thickness 17 give x 93, so the bar still
    // ends at 110.
    if (st & SBS_RIGHTALIGN) x += cx - w;
    else if (!(st & SBS_LEFTALIGN)) return;
    cx = w;
  } else {
    int hh = GetSystemMetrics(SM_CYHSCROLL);
    if (st & SBS_BOTTOMALIGN) y += cy - hh;
    else if (!(st & SBS_TOPALIGN)) return;
    cy = hh;
  }
  SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// SBM_SETSCROLLINFO: a control is never hidden; SIF_DISABLENOSCROLL disables it when
// the range makes it unnecessary.
int set_info(HWND h, const SCROLLINFO* in, bool redraw) {
  auto s = states().get(h);
  // A null pointer changes nothing and just reports the current position.
  if (!in) return s->si.nPos;
  UINT old_dis = s->disabled;
  if (in->fMask & SIF_RANGE) {
    s->si.nMin = in->nMin;
    s->si.nMax = in->nMax;
  }
  if (in->fMask & SIF_PAGE) s->si.nPage = in->nPage;
  if (in->fMask & SIF_POS) s->si.nPos = in->nPos;
  clamp(s->si);
  if (in->fMask & (SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL)) {
    // Scrolling is needed only if the thumb has somewhere to go: 0..99 with page 100 gives a
    // highest position of 0, equal to nMin, so it is not. Without SIF_DISABLENOSCROLL such a bar
    // keeps its present arrow flags. A range or page update that makes scrolling possible turns
    // both arrows on, replacing flags set through SBM_ENABLE_ARROWS.
    bool needed = max_pos(s->si) > s->si.nMin;
    if (!needed && (in->fMask & SIF_DISABLENOSCROLL)) s->disabled = ESB_DISABLE_BOTH;
    else if (needed && (in->fMask & (SIF_RANGE | SIF_PAGE))) s->disabled = ESB_ENABLE_BOTH;
  }
  // A change of arrow flags is drawn even when the caller asked for no redraw.
  if (redraw || old_dis != s->disabled) repaint(h);
  return s->si.nPos;
}

LRESULT CALLBACK scrollbar_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      states().get(h);
      align(h, (const CREATESTRUCTA*)lp);
      return 0;
    case WM_NCDESTROY:
      states().drop(h);
      break;
    case WM_ERASEBKGND:
      // Claims the erase as done, leaving all drawing to WM_PAINT and avoiding a flash of
      // background.
      return 1;
    case WM_PAINT:
      return paint_message(h, wp, [h](HDC dc) {
        scroll_ctl_paint(h, dc, control_brush(h, dc, WM_CTLCOLORSCROLLBAR, COLOR_SCROLLBAR));
      }, false);
    case WM_ENABLE:
      repaint(h);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      DWORD st = (DWORD)GetWindowLongA(h, GWL_STYLE);
      // A size box never scrolls; the click is consumed even if the top-level window has no sizing
      // border.
      if (st & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
        HWND top = GetAncestor(h, GA_ROOT);
        if (top && (GetWindowLongA(top, GWL_STYLE) & WS_THICKFRAME))
          SendMessageA(top, WM_SYSCOMMAND, SC_SIZE + 8 /* WMSZ_BOTTOMRIGHT */, 0);
        return 0;
      }
      // The message carries client coordinates, while scroll_track takes a screen point.
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      ClientToScreen(h, &pt);
      scroll_track(h, SB_CTL, pt);
      return 0;
    }
    case WM_KEYDOWN: {
      auto s = states().get(h);
      if (s->disabled == ESB_DISABLE_BOTH || !IsWindowEnabled(h)) return 0;
      // -1 stands for "send nothing", because SB_LINEUP is itself 0.
      int code = -1;
      switch (wp) {
        // SB_LINEUP and SB_LINEDOWN equal SB_LINELEFT and SB_LINERIGHT, so one mapping serves both
        // orientations. A single disabled arrow blocks only its own line keys, not paging or Home
        // and End.
        case VK_UP: case VK_LEFT: code = (s->disabled & ESB_DISABLE_LTUP) ? -1 : SB_LINEUP; break;
        case VK_DOWN: case VK_RIGHT: code = (s->disabled & ESB_DISABLE_RTDN) ? -1 : SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
      }
      if (code >= 0) {
        notify(h, code);
        notify(h, SB_ENDSCROLL);
      }
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      repaint(h);
      return 0;
    case SBM_SETPOS: {
      auto s = states().get(h);
      // Read before set_info overwrites it, as the sender expects the previous position.
      int old = s->si.nPos;
      SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, (int)wp, 0};
      set_info(h, &si, lp != 0);
      return old;
    }
    case SBM_GETPOS:
      return states().get(h)->si.nPos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      auto s = states().get(h);
      int old = s->si.nPos;
      SCROLLINFO si{sizeof si, SIF_RANGE, (int)wp, (int)lp, 0, 0, 0};
      set_info(h, &si, msg == SBM_SETRANGEREDRAW);
      return old;
    }
    case SBM_GETRANGE: {
      auto s = states().get(h);
      if (wp) *(LPINT)wp = s->si.nMin;
      if (lp) *(LPINT)lp = s->si.nMax;
      return 0;
    }
    case SBM_ENABLE_ARROWS: {
      auto s = states().get(h);
      if (s->disabled == (UINT)wp) return FALSE;
      s->disabled = (UINT)wp;
      repaint(h);
      return TRUE;
    }
    case SBM_SETSCROLLINFO:
      return set_info(h, (const SCROLLINFO*)lp, wp != 0);
    case SBM_GETSCROLLINFO: {
      auto* out = (SCROLLINFO*)lp;
      if (!out) return FALSE;
      auto s = states().get(h);
      if (out->fMask & SIF_RANGE) {
        out->nMin = s->si.nMin;
        out->nMax = s->si.nMax;
      }
      if (out->fMask & SIF_PAGE) out->nPage = s->si.nPage;
      if (out->fMask & SIF_POS) out->nPos = s->si.nPos;
      if (out->fMask & SIF_TRACKPOS) {
        int t;
        // During a drag the live thumb position is reported; otherwise t is not read and the
        // stored position stands in.
        out->nTrackPos = scroll_tracking(h, SB_CTL, &t) ? t : s->si.nPos;
      }
      return TRUE;
    }
    case SBM_GETSCROLLBARINFO:
      return scroll_bar_info(h, SB_CTL, (PSCROLLBARINFO)lp);
  }
  return DefWindowProcA(h, msg, wp, lp);
}

void register_scrollbar_class() {
  // CS_DBLCLKS turns a quick second press into WM_LBUTTONDBLCLK, which is why the procedure treats
  // it like a plain press. The redraw styles repaint the whole bar on resizing.
  register_control_class("ScrollBar", scrollbar_proc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW);
}
ControlClassRegistrar reg(register_scrollbar_class);

}  // namespace

namespace plat::user {
// Gives code outside this file the arrow flags, since Bar and its table are local to it.
UINT scroll_ctl_disabled(HWND hwnd) {
  auto s = states().get(hwnd);
  return s->disabled;
}
}  // namespace plat::user
