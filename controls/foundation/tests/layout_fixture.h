// Windows for the layout tests: a popup parent whose client area starts at its origin and
// child windows that count the position changes they receive.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <map>

namespace layout_test {

// Supplies windows of one probe class whose procedure counts real moves and size changes per
// window handle in the map returned here. The map is shared by every file that includes the header
// and is never emptied here, so a test clears it before counting.
inline std::map<HWND, int>& moves() {
  static std::map<HWND, int> m;
  return m;
}

inline LRESULT CALLBACK ProbeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_WINDOWPOSCHANGED) {
    auto* p = reinterpret_cast<WINDOWPOS*>(l);
    // Showing, hiding or reordering a window sends this message with both flags set; such a change
    // is not counted.
    if ((p->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) ++moves()[h];
  }
  return DefWindowProcA(h, m, w, l);
}

inline const char* ProbeClass() {
  // A static initialiser runs once, so the class is registered on the first call only.
  static bool done = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ProbeProc;
    wc.lpszClassName = "ZyLayoutProbe";
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    return RegisterClassA(&wc) != 0;
  }();
  (void)done;
  return "ZyLayoutProbe";
}

inline HWND Parent(int w, int h) {
  return CreateWindowExA(0, ProbeClass(), "parent", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, w, h, nullptr,
                         nullptr, nullptr, nullptr);
}

inline HWND Child(HWND parent, RECT r, DWORD style = WS_VISIBLE) {
  return CreateWindowExA(0, ProbeClass(), "", WS_CHILD | style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         parent, nullptr, nullptr, nullptr);
}

inline RECT RectIn(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  HWND p = GetParent(w);
  // Treats the rectangle as two points and converts them from screen to parent coordinates.
  MapWindowPoints(nullptr, p, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

inline void Resize(HWND w, int cx, int cy) { SetWindowPos(w, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER); }

}  // namespace layout_test

// Declared globally, next to RECT, so that the test macros find it by argument lookup.
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& o, const RECT& r) {
  return o << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
