// Drives a modal loop from a thread timer: the step runs every 10 ms until it answers true.
#pragma once
#include <functional>

#include "plat/winuser.h"

namespace modal_script {

inline std::function<bool()>& step() {
  static std::function<bool()> s;
  return s;
}
inline void CALLBACK tick(HWND, UINT, UINT_PTR id, DWORD) {
  if (step() && step()()) {
    step() = nullptr;
    KillTimer(nullptr, id);
  }
}
// Starts the script; the modal call that follows runs it.
inline void run(std::function<bool()> f) {
  step() = std::move(f);
  SetTimer(nullptr, 0, 10, tick);
}
// True while a script has not finished.
inline bool pending() { return (bool)step(); }

}  // namespace modal_script
