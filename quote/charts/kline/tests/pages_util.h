// Running a modal loop in a test: a step every 10 ms acts on the windows the loop shows.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace pages_test {

inline std::function<void()>& Step() {
  static std::function<void()> step;
  return step;
}

inline void CALLBACK StepTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (Step()) Step()();
}

// Runs step every 10 ms while run runs its modal loop.
inline void WhileModal(std::function<void()> step, const std::function<void()>& run) {
  Step() = std::move(step);
  UINT_PTR t = SetTimer(nullptr, 0, 10, StepTimer);
  run();
  KillTimer(nullptr, t);
  Step() = nullptr;
}

inline std::string Text(HWND w) {
  char buf[256] = {};
  GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

}  // namespace pages_test
