// Test support: a window procedure painting whatever is invalidated in one colour, for
// tests and benchmarks that count what a repaint composes and presents.
#pragma once
#include "plat/wingdi.h"
#include "plat/winuser.h"

namespace zytest {

// The colour the next WM_PAINT uses.
inline COLORREF& fill_colour() {
  static COLORREF c = 0;
  return c;
}

inline LRESULT CALLBACK fill_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_ERASEBKGND) return 1;
  if (m != WM_PAINT) return DefWindowProcA(h, m, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  HBRUSH br = CreateSolidBrush(fill_colour());
  FillRect(dc, &ps.rcPaint, br);
  DeleteObject(br);
  EndPaint(h, &ps);
  return 0;
}

// Registers the window class `name` with fill_proc.
inline void register_fill_class(const char* name) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = fill_proc;
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

}  // namespace zytest
