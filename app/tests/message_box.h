// Test support of the main program's tests: this process's message boxes.
#pragma once
#include <plat/userheadless.h>

#include "own_window.h"

namespace app_test {

// A shown message box of this process with the caption.
inline HWND Box(const char* caption) { return zytest::own_window("#32770", caption, true); }

// Clicks the button id of the shown box with the caption, if there is one.
inline void ClickBoxButton(const char* caption, int id) {
  HWND box = Box(caption);
  if (!box) return;
  RECT r;
  ::GetWindowRect(::GetDlgItem(box, id), &r);
  plat::headless::click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

}  // namespace app_test
