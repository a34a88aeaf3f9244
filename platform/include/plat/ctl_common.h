// Shared pieces of the standard controls.
#pragma once
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plat/winbase.h"
#include "plat/kernel2.h"
#include "plat/textconv.h"
#include "plat/winrect.h"
#include "plat/wingdi.h"
#include "plat/winuser.h"

namespace plat::user {

// Control classes registered with the standard ones on first use of the window layer:
// a control file holds `static ControlClassRegistrar reg(register_x_class);`.
std::vector<void (*)()>& control_class_list();
struct ControlClassRegistrar {
  explicit ControlClassRegistrar(void (*fn)());
};

// Per-window state of a control class, dropped at WM_NCDESTROY.
template <class T>
class CtlStates {
 public:
  std::shared_ptr<T> get(HWND h) {
    std::lock_guard<std::mutex> lk(mu_);
    auto it = m_.find(h);
    if (it != m_.end()) return it->second;
    auto s = std::make_shared<T>();
    m_[h] = s;
    return s;
  }
  void drop(HWND h) {
    std::lock_guard<std::mutex> lk(mu_);
    m_.erase(h);
  }

 private:
  std::mutex mu_;
  std::map<HWND, std::shared_ptr<T>> m_;
};

// Registers a control class: global, arrow cursor unless told.
inline ATOM register_control_class(LPCSTR name, WNDPROC proc, UINT style, LPCSTR cursor = IDC_ARROW) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.hCursor = LoadCursorA(nullptr, cursor);
  wc.lpszClassName = name;
  return RegisterClassExA(&wc);
}

// WM_PAINT: into the DC in wParam when the sender passes one and the control accepts it
// (`dc_in_wparam`), else between BeginPaint and EndPaint.
template <class Paint>
LRESULT paint_message(HWND h, WPARAM wp, Paint&& paint, bool dc_in_wparam) {
  if (dc_in_wparam && wp) {
    paint((HDC)wp);
    return 0;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (dc) paint(dc);
  EndPaint(h, &ps);
  return 0;
}

// Copies `s` into a caller's buffer of `cap` bytes, cut to fit and terminated; returns the
// bytes copied (0 and nothing written without a buffer).
inline size_t copy_text_bounded(const std::string& s, LPSTR out, size_t cap) {
  if (!out || cap == 0) return 0;
  size_t n = plat::gbk_prefix(s, cap - 1);  // never half of a double-byte character
  memcpy(out, s.data(), n);
  out[n] = 0;
  return n;
}
// The same for a signed size from a caller's structure (nothing for a size below 1).
inline int copy_text_bounded(const std::string& s, LPSTR out, int cap) {
  return cap > 0 ? (int)copy_text_bounded(s, out, (size_t)cap) : 0;
}

// Fills the header of a notification from control `from` and sends WM_NOTIFY to `to`
// (0 without a target).
inline LRESULT send_notify(HWND from, NMHDR* hdr, UINT code, HWND to) {
  hdr->hwndFrom = from;
  hdr->idFrom = (UINT_PTR)GetDlgCtrlID(from);
  hdr->code = code;
  return to ? SendMessageA(to, WM_NOTIFY, hdr->idFrom, (LPARAM)hdr) : 0;
}
inline LRESULT send_notify(HWND from, NMHDR* hdr, UINT code) { return send_notify(from, hdr, code, GetParent(from)); }
// A notification that carries nothing but its header.
inline LRESULT send_notify_code(HWND from, UINT code) {
  NMHDR hdr{};
  return send_notify(from, &hdr, code);
}

// Asks `to` to draw item `item` of owner-drawn control `from` (WM_DRAWITEM, nothing without a target).
inline void send_draw_item(HWND to, HWND from, UINT type, UINT ctl_id, UINT item, UINT action, UINT state, HDC dc,
                           const RECT& rc, ULONG_PTR data) {
  DRAWITEMSTRUCT di{};
  di.CtlType = type;
  di.CtlID = ctl_id;
  di.itemID = item;
  di.itemAction = action;
  di.itemState = state;
  di.hwndItem = from;
  di.hDC = dc;
  di.rcItem = rc;
  di.itemData = data;
  if (to) SendMessageA(to, WM_DRAWITEM, di.CtlID, (LPARAM)&di);
}

inline void notify_parent(HWND h, WORD code) {
  HWND p = GetParent(h);
  if (p) SendMessageA(p, WM_COMMAND, MAKEWPARAM((WORD)GetDlgCtrlID(h), code), (LPARAM)h);
}

// The brush the parent picks through WM_CTLCOLORxxx (the system colour when it picks none).
inline HBRUSH control_brush(HWND h, HDC dc, UINT msg, int sys_color) {
  HWND p = GetParent(h);
  SetBkColor(dc, GetSysColor(sys_color));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  HBRUSH br = p ? (HBRUSH)SendMessageA(p, msg, (WPARAM)dc, (LPARAM)h) : nullptr;
  return br ? br : GetSysColorBrush(sys_color);
}

inline void line(HDC dc, int x0, int y0, int x1, int y1, COLORREF c) {
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// A 3D frame: light on the top-left, dark on the bottom-right (swapped when sunken).
inline void frame3d(HDC dc, RECT r, bool sunken, bool outer_black) {
  COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT), sh = GetSysColor(COLOR_BTNSHADOW), dk = RGB(0x40, 0x40, 0x40);
  if (outer_black) {
    HBRUSH b = (HBRUSH)GetStockObject(BLACK_BRUSH);
    FrameRect(dc, &r, b);
    InflateRect(&r, -1, -1);
  }
  if (sunken) {
    HBRUSH b = CreateSolidBrush(sh);
    FrameRect(dc, &r, b);
    DeleteObject(b);
    return;
  }
  line(dc, r.left, r.bottom - 1, r.left, r.top, hi);
  line(dc, r.left, r.top, r.right - 1, r.top, hi);
  line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, dk);
  line(dc, r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1, dk);
  line(dc, r.right - 2, r.top + 1, r.right - 2, r.bottom - 2, sh);
  line(dc, r.right - 2, r.bottom - 2, r.left, r.bottom - 2, sh);
}

inline HFONT control_font(HFONT f) { return f ? f : (HFONT)GetStockObject(DEFAULT_GUI_FONT); }

// The metrics of `font`. Measured in a memory DC: a window's DC, released, would have the
// window's whole area composed again although nothing was drawn (`h` is kept for the callers).
inline TEXTMETRICA font_metrics(HWND h, HFONT font) {
  (void)h;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return tm;
}

// WM_SETFONT for a control that only keeps the font: redraws when lParam's low word asks.
inline LRESULT set_font_message(HWND h, HFONT& slot, WPARAM wp, LPARAM lp) {
  slot = (HFONT)wp;
  if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

// The frame and the tick of a 13-pixel item check box at `b` (the caller fills the face).
inline void draw_check_frame(HDC dc, const RECT& b, bool checked) {
  HBRUSH fb = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
  FrameRect(dc, &b, fb);
  DeleteObject(fb);
  if (checked)
    for (int k = 0; k < 2; ++k) {
      line(dc, b.left + 3, b.top + 5 + k, b.left + 5, b.top + 7 + k, RGB(0, 0, 0));
      line(dc, b.left + 5, b.top + 7 + k, b.left + 10, b.top + 2 + k, RGB(0, 0, 0));
    }
}

void register_control_classes();

}  // namespace plat::user
