// Test support: find a top-level window of this process. FindWindow also reaches the
// windows of other processes on the display, so tests running side by side would see,
// and answer, each other's message boxes.
#pragma once
#include "plat/winbase.h"
#include "plat/winuser.h"

namespace zytest {

// The first top-level window of this process with the class and caption (either may be
// null for any), only a shown one when shown is set; or null.
inline HWND own_window(LPCSTR cls, LPCSTR caption, bool shown = false) {
  for (HWND h = FindWindowExA(nullptr, nullptr, cls, caption); h; h = FindWindowExA(nullptr, h, cls, caption)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == GetCurrentProcessId() && (!shown || IsWindowVisible(h))) return h;
  }
  return nullptr;
}

}  // namespace zytest
