// Shared pieces of the standard controls.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "plat/winbase.h"
#include "plat/kernel2.h"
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

void register_control_classes();

}  // namespace plat::user
