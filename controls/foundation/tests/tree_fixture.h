// A plain top-level window for element tests (headless display under test).
#pragma once
#include <windows.h>

namespace tree_test {

inline HWND MakeWindow(int w = 200, int h = 100, HWND parent = nullptr, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
  return ::CreateWindowExA(0, "STATIC", "tree", style, 10, 20, w, h, parent, nullptr, nullptr, nullptr);
}

// Owns a window for a test's scope.
struct Window {
  explicit Window(int w = 200, int h = 100) : hwnd(MakeWindow(w, h)) {}
  ~Window() {
    if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  operator HWND() const { return hwnd; }
  HWND hwnd;
};

}  // namespace tree_test
