// Test support of the bulletin and log-sending tests.
#pragma once
#include <windows.h>

namespace {

// Ends every dialog of this process once 60 s have passed, so that a script stuck waiting fails
// the test instead of hanging it.
struct Watchdog {
  static bool& Fired() {
    static bool fired = false;
    return fired;
  }
  UINT_PTR id;
  Watchdog() : id(::SetTimer(nullptr, 0, 60000, &Fire)) { Fired() = false; }
  ~Watchdog() { ::KillTimer(nullptr, id); }
  static void CALLBACK Fire(HWND, UINT, UINT_PTR, DWORD) {
    Fired() = true;
    for (HWND h = ::FindWindowExA(nullptr, nullptr, "#32770", nullptr); h; h = ::FindWindowExA(nullptr, h, "#32770", nullptr)) {
      DWORD pid = 0;
      ::GetWindowThreadProcessId(h, &pid);
      if (pid == ::GetCurrentProcessId()) ::EndDialog(h, IDABORT);
    }
  }
};

}  // namespace
