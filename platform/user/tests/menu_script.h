// Scripts for menu tests: steps run on a timer while a modal menu loop is open.
#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "plat/userheadless.h"
#include "plat/winuser.h"

// A script run on a timer while a modal loop is open: step(n) gets the tick number and
// returns false once it has nothing more to do; a runaway script ends the menu.
inline std::function<bool(int)> g_script;
inline int g_tick = 0;
inline void CALLBACK script_timer(HWND, UINT, UINT_PTR, DWORD) {
  int n = g_tick++;
  if (n > 400) {
    EndMenu();
    return;
  }
  if (g_script) g_script(n);
}

// Runs `run` with `script` ticking, and returns what it returned.
template <class F>
auto with_script(std::function<bool(int)> script, F&& run) {
  g_script = std::move(script);
  g_tick = 0;
  UINT_PTR t = SetTimer(nullptr, 0, 5, script_timer);
  auto r = run();
  KillTimer(nullptr, t);
  g_script = nullptr;
  return r;
}

// Presses keys one per tick (0: wait a tick).
inline std::function<bool(int)> keys(std::vector<UINT> list) {
  return [list](int n) {
    if ((size_t)n >= list.size()) return false;
    if (list[n]) plat::headless::press(list[n]);
    return true;
  };
}
