// The up-down control ("msctls_updown32"): two arrows that step a position inside a
// range, optionally shown in a buddy window's text, with UDN_DELTAPOS before each change.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "plat/ctl_common.h"
#include "plat/cc_bars.h"

namespace plat::user {
void scroll_draw_arrow(HDC dc, RECT r, int dir, bool pressed, bool disabled);
}  // namespace plat::user

using namespace plat::user;

namespace {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstDelay = 400;
constexpr UINT kRepeatDelay = 100;
const char kBuddyProp[] = "#updown-owner";
const char kBuddyProc[] = "#updown-proc";

struct UpDown {
  int lower = 100, upper = 0;  // the default range runs from 100 down to 0
  int pos = 0;
  int base = 10;
  HWND buddy = nullptr;
  std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
  int pressed = 0;  // 0 none, 1 up (or right), -1 down (or left)
  bool over = false;
  int hot = 0;
  DWORD press_start = 0;
};
CtlStates<UpDown>& states() {
  static CtlStates<UpDown> s;
  return s;
}

DWORD style_of(HWND h) { return (DWORD)GetWindowLongA(h, GWL_STYLE); }
bool horz(HWND h) { return style_of(h) & UDS_HORZ; }

void repaint(HWND h) {
  if (!IsWindowVisible(h)) return;
  InvalidateRect(h, nullptr, FALSE);
  UpdateWindow(h);
}

// The two halves: the "up" one is the top (or the right one of a horizontal control).
RECT half(HWND h, int which) {
  RECT rc;
  GetClientRect(h, &rc);
  if (horz(h)) {
    int mid = (rc.left + rc.right) / 2;
    return which > 0 ? RECT{mid, rc.top, rc.right, rc.bottom} : RECT{rc.left, rc.top, mid, rc.bottom};
  }
  int mid = (rc.top + rc.bottom) / 2;
  return which > 0 ? RECT{rc.left, rc.top, rc.right, mid} : RECT{rc.left, mid, rc.right, rc.bottom};
}

int which_at(HWND h, POINT p) {
  RECT u = half(h, 1), d = half(h, -1);
  if (PtInRect(&u, p)) return 1;
  if (PtInRect(&d, p)) return -1;
  return 0;
}

bool in_range(const UpDown& s, int v) {
  return v >= std::min(s.lower, s.upper) && v <= std::max(s.lower, s.upper);
}
int clamp_pos(const UpDown& s, int v) { return std::clamp(v, std::min(s.lower, s.upper), std::max(s.lower, s.upper)); }

bool is_edit(HWND w) {
  char cls[32] = {0};
  GetClassNameA(w, cls, sizeof cls);
  return strcasecmp(cls, "Edit") == 0;
}

// The buddy's text for a position: decimal with thousands separators unless
// UDS_NOTHOUSANDS, or hexadecimal "0x" with four digits.
std::string format(HWND h, const UpDown& s, int v) {
  char buf[32];
  if (s.base == 16) {
    snprintf(buf, sizeof buf, "0x%04X", (unsigned)v);
    return buf;
  }
  snprintf(buf, sizeof buf, "%d", v);
  if (style_of(h) & UDS_NOTHOUSANDS) return buf;
  std::string digits = buf[0] == '-' ? buf + 1 : buf, out;
  int n = (int)digits.size();
  for (int i = 0; i < n; ++i) {
    out += digits[i];
    if ((n - 1 - i) % 3 == 0 && i != n - 1) out += ',';
  }
  return buf[0] == '-' ? "-" + out : out;
}

// Reads the buddy's number back; false when it is not a number of the base.
bool parse(const UpDown& s, const char* text, int* out) {
  std::string t;
  for (const char* p = text; *p; ++p)
    if (*p != ',' && *p != ' ') t += *p;
  if (t.empty()) return false;
  const char* p = t.c_str();
  bool neg = false;
  if (*p == '-' && s.base == 10) {
    neg = true;
    ++p;
  }
  if (s.base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  if (!*p) return false;
  long long v = 0;
  for (; *p; ++p) {
    int d;
    if (*p >= '0' && *p <= '9') d = *p - '0';
    else if (s.base == 16 && *p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
    else if (s.base == 16 && *p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
    else return false;
    v = v * s.base + d;
    if (v > 0x7FFFFFFFLL) return false;
  }
  *out = (int)(neg ? -v : v);
  return true;
}

void show_in_buddy(HWND h, UpDown& s) {
  if (!(style_of(h) & UDS_SETBUDDYINT) || !IsWindow(s.buddy)) return;
  SetWindowTextA(s.buddy, format(h, s, s.pos).c_str());
}

// Takes the buddy's number as the position when it is valid and in range.
bool read_buddy(HWND h, UpDown& s) {
  if (!(style_of(h) & UDS_SETBUDDYINT) || !IsWindow(s.buddy)) return true;
  char buf[64] = {0};
  GetWindowTextA(s.buddy, buf, sizeof buf);
  int v;
  if (!parse(s, buf, &v) || !in_range(s, v)) return false;
  s.pos = v;
  return true;
}

// The buddy is shrunk and the control placed beside it for UDS_ALIGNLEFT/RIGHT.
void align_to_buddy(HWND h, UpDown& s) {
  DWORD st = style_of(h);
  if (!(st & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT)) || !IsWindow(s.buddy)) return;
  HWND parent = GetParent(h);
  RECT br, me;
  GetWindowRect(s.buddy, &br);
  GetWindowRect(h, &me);
  if (parent) MapWindowPoints(nullptr, parent, (POINT*)&br, 2);
  int w = me.right - me.left;
  if (w <= 0) w = GetSystemMetrics(SM_CXVSCROLL);
  int bh = br.bottom - br.top;
  if (st & UDS_ALIGNRIGHT) {
    SetWindowPos(s.buddy, nullptr, br.left, br.top, std::max(0, (int)(br.right - br.left) - w), bh, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(h, nullptr, br.right - w, br.top, w, bh, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(s.buddy, nullptr, br.left + w, br.top, std::max(0, (int)(br.right - br.left) - w), bh, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(h, nullptr, br.left, br.top, w, bh, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

int current_inc(const UpDown& s) {
  DWORD secs = (GetTickCount() - s.press_start) / 1000;
  int inc = 1;
  for (const auto& a : s.accel)
    if (secs >= a.nSec) inc = (int)a.nInc;
  return inc;
}

// One step: UDN_DELTAPOS (a non-zero reply cancels), then the new position, the
// buddy's text and WM_VSCROLL / WM_HSCROLL with SB_THUMBPOSITION.
void step(HWND h, int dir, int inc) {
  auto s = states().get(h);
  read_buddy(h, *s);
  int delta = (s->upper >= s->lower ? 1 : -1) * dir * inc;
  HWND parent = GetParent(h);
  NMUPDOWN nm{};
  nm.iPos = s->pos;
  nm.iDelta = delta;
  if (send_notify(h, &nm.hdr, UDN_DELTAPOS, parent)) return;
  delta = nm.iDelta;  // the parent may change it
  long long np = (long long)s->pos + delta;
  int lo = std::min(s->lower, s->upper), hi = std::max(s->lower, s->upper);
  if (np < lo || np > hi) {
    if (style_of(h) & UDS_WRAP) np = np > hi ? lo : hi;
    else np = std::clamp<long long>(np, lo, hi);
  }
  if ((int)np == s->pos) return;
  s->pos = (int)np;
  show_in_buddy(h, *s);
  if (parent)
    SendMessageA(parent, horz(h) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, (WORD)s->pos), (LPARAM)h);
}

void end_scroll(HWND h) {
  HWND parent = GetParent(h);
  if (parent) SendMessageA(parent, horz(h) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), (LPARAM)h);
}

void paint(HWND h, HDC dc) {
  auto s = states().get(h);
  bool dis = !IsWindowEnabled(h);
  bool hz = horz(h);
  for (int which : {1, -1}) {
    RECT r = half(h, which);
    int dir = hz ? (which > 0 ? 3 : 2) : (which > 0 ? 0 : 1);
    scroll_draw_arrow(dc, r, dir, s->pressed == which && s->over, dis);
    if (!dis && s->hot == which && s->pressed == 0 && (style_of(h) & UDS_HOTTRACK)) {
      InflateRect(&r, -2, -2);
      FrameRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
  }
}

LRESULT CALLBACK buddy_proc(HWND b, UINT msg, WPARAM wp, LPARAM lp) {
  HWND ud = (HWND)GetPropA(b, kBuddyProp);
  WNDPROC old = (WNDPROC)GetPropA(b, kBuddyProc);
  if (msg == WM_KEYDOWN && (wp == VK_UP || wp == VK_DOWN) && IsWindow(ud) && IsWindowEnabled(ud)) {
    step(ud, wp == VK_UP ? 1 : -1, 1);
    return 0;
  }
  if (msg == WM_KEYUP && (wp == VK_UP || wp == VK_DOWN) && IsWindow(ud)) {
    end_scroll(ud);
    return 0;
  }
  if (msg == WM_NCDESTROY) {
    RemovePropA(b, kBuddyProp);
    RemovePropA(b, kBuddyProc);
    if (old) SetWindowLongPtrA(b, GWLP_WNDPROC, (LONG_PTR)old);
  }
  return old ? CallWindowProcA(old, b, msg, wp, lp) : DefWindowProcA(b, msg, wp, lp);
}

void unhook_buddy(HWND b) {
  if (!IsWindow(b)) return;
  WNDPROC old = (WNDPROC)GetPropA(b, kBuddyProc);
  if (old && (WNDPROC)GetWindowLongPtrA(b, GWLP_WNDPROC) == buddy_proc) SetWindowLongPtrA(b, GWLP_WNDPROC, (LONG_PTR)old);
  RemovePropA(b, kBuddyProp);
  RemovePropA(b, kBuddyProc);
}

HWND set_buddy(HWND h, HWND b) {
  auto s = states().get(h);
  HWND old = s->buddy;
  if (old == b) return old;
  unhook_buddy(old);
  s->buddy = IsWindow(b) ? b : nullptr;
  if (s->buddy && (style_of(h) & UDS_ARROWKEYS) && !GetPropA(b, kBuddyProc)) {
    SetPropA(b, kBuddyProp, (HANDLE)h);
    SetPropA(b, kBuddyProc, (HANDLE)GetWindowLongPtrA(b, GWLP_WNDPROC));
    SetWindowLongPtrA(b, GWLP_WNDPROC, (LONG_PTR)buddy_proc);
  }
  align_to_buddy(h, *s);
  if (s->buddy && is_edit(s->buddy)) show_in_buddy(h, *s);
  return old;
}

LRESULT CALLBACK updown_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: {
      states().get(h);
      if (style_of(h) & UDS_AUTOBUDDY) {
        HWND prev = GetWindow(h, GW_HWNDPREV);
        if (prev) set_buddy(h, prev);
      }
      return 0;
    }
    case WM_DESTROY: {
      auto s = states().get(h);
      unhook_buddy(s->buddy);
      s->buddy = nullptr;
      break;
    }
    case WM_NCDESTROY:
      states().drop(h);
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: return paint_message(h, wp, [h](HDC dc) { paint(h, dc); }, false);
    case WM_ENABLE:
      repaint(h);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(h)) return 0;
      auto s = states().get(h);
      int which = which_at(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      if (!which) return 0;
      if (s->buddy && IsWindow(s->buddy) && GetFocus() != s->buddy) SetFocus(s->buddy);
      s->pressed = which;
      s->over = true;
      s->press_start = GetTickCount();
      SetCapture(h);
      repaint(h);
      step(h, which, 1);
      SetTimer(h, kRepeatTimer, kFirstDelay, nullptr);
      return 0;
    }
    case WM_MOUSEMOVE: {
      auto s = states().get(h);
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      int at = which_at(h, p);
      if (s->pressed) {
        bool over = at == s->pressed;
        if (over != s->over) {
          s->over = over;
          repaint(h);
        }
      } else if ((style_of(h) & UDS_HOTTRACK) && at != s->hot) {
        s->hot = at;
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, h, 0};
        TrackMouseEvent(&tme);
        repaint(h);
      }
      return 0;
    }
    case WM_MOUSELEAVE: {
      auto s = states().get(h);
      if (s->hot) {
        s->hot = 0;
        repaint(h);
      }
      return 0;
    }
    case WM_TIMER:
      if (wp == kRepeatTimer) {
        auto s = states().get(h);
        if (!s->pressed) {
          KillTimer(h, kRepeatTimer);
          return 0;
        }
        if (s->over) step(h, s->pressed, current_inc(*s));
        SetTimer(h, kRepeatTimer, kRepeatDelay, nullptr);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
      auto s = states().get(h);
      if (!s->pressed) return 0;
      s->pressed = 0;
      KillTimer(h, kRepeatTimer);
      if (msg == WM_LBUTTONUP && GetCapture() == h) ReleaseCapture();
      repaint(h);
      end_scroll(h);
      return 0;
    }
    case WM_KEYDOWN:
      if ((style_of(h) & UDS_ARROWKEYS) && (wp == VK_UP || wp == VK_DOWN || wp == VK_LEFT || wp == VK_RIGHT)) {
        step(h, (wp == VK_UP || wp == VK_RIGHT) ? 1 : -1, 1);
        return 0;
      }
      break;
    case WM_KEYUP:
      if ((style_of(h) & UDS_ARROWKEYS) && (wp == VK_UP || wp == VK_DOWN || wp == VK_LEFT || wp == VK_RIGHT)) {
        end_scroll(h);
        return 0;
      }
      break;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case UDM_SETRANGE: {
      auto s = states().get(h);
      s->upper = (SHORT)LOWORD(lp);
      s->lower = (SHORT)HIWORD(lp);
      s->pos = clamp_pos(*s, s->pos);
      return 0;
    }
    case UDM_GETRANGE: {
      auto s = states().get(h);
      return MAKELONG((WORD)s->upper, (WORD)s->lower);
    }
    case UDM_SETRANGE32: {
      auto s = states().get(h);
      s->lower = (int)wp;
      s->upper = (int)lp;
      s->pos = clamp_pos(*s, s->pos);
      return 0;
    }
    case UDM_GETRANGE32: {
      auto s = states().get(h);
      if (wp) *(int*)wp = s->lower;
      if (lp) *(int*)lp = s->upper;
      return 0;
    }
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      auto s = states().get(h);
      int old = s->pos;
      int v = msg == UDM_SETPOS ? (SHORT)LOWORD(lp) : (int)lp;
      s->pos = clamp_pos(*s, v);
      show_in_buddy(h, *s);
      return msg == UDM_SETPOS ? (LRESULT)(WORD)old : (LRESULT)old;
    }
    case UDM_GETPOS: {
      auto s = states().get(h);
      bool ok = read_buddy(h, *s);
      return MAKELONG((WORD)s->pos, ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
      auto s = states().get(h);
      bool ok = read_buddy(h, *s);
      if (lp) *(BOOL*)lp = ok ? FALSE : TRUE;
      return s->pos;
    }
    case UDM_SETBUDDY:
      return (LRESULT)set_buddy(h, (HWND)wp);
    case UDM_GETBUDDY:
      return (LRESULT)states().get(h)->buddy;
    case UDM_SETACCEL: {
      auto* a = (const UDACCEL*)lp;
      if (!a || wp == 0) return FALSE;
      auto s = states().get(h);
      s->accel.assign(a, a + wp);
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto s = states().get(h);
      auto* a = (UDACCEL*)lp;
      size_t n = std::min<size_t>(wp, s->accel.size());
      for (size_t i = 0; a && i < n; ++i) a[i] = s->accel[i];
      return (LRESULT)s->accel.size();
    }
    case UDM_SETBASE: {
      if (wp != 10 && wp != 16) return 0;
      auto s = states().get(h);
      int old = s->base;
      s->base = (int)wp;
      show_in_buddy(h, *s);
      return old;
    }
    case UDM_GETBASE:
      return states().get(h)->base;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

void register_updown_class() {
  register_control_class(UPDOWN_CLASSA, updown_proc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}
ControlClassRegistrar reg(register_updown_class);

}  // namespace

HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id, HINSTANCE inst, HWND buddy,
                         int upper, int lower, int pos) {
  HWND h = CreateWindowExA(0, UPDOWN_CLASSA, nullptr, style, x, y, cx, cy, parent, (HMENU)(INT_PTR)id, inst, nullptr);
  if (!h) return nullptr;
  SendMessageA(h, UDM_SETBUDDY, (WPARAM)buddy, 0);
  // the 32-bit forms, so that a range beyond 16 bits is not cut
  SendMessageA(h, UDM_SETRANGE32, (WPARAM)lower, upper);
  SendMessageA(h, UDM_SETPOS32, 0, pos);
  return h;
}
