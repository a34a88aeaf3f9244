// user32's functions that programs look up by name, and SwitchToThisWindow.
#include "plat/module.h"
#include "windows.h"

// Restores a minimised window before bringing it to the front; an invalid handle changes nothing
// but the last error. The static g_register adds the exports by name during static initialisation.
void SwitchToThisWindow(HWND hwnd, BOOL) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return;
  }
  if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
  SetForegroundWindow(hwnd);
  BringWindowToTop(hwnd);
}

namespace {

struct Register {
  Register() {
    plat::register_system_export("user32", "SwitchToThisWindow", (void*)&SwitchToThisWindow);
    plat::register_system_export("user32", "SetForegroundWindow", (void*)&SetForegroundWindow);
  }
} g_register;

}  // namespace
