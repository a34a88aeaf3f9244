// Waiting in a test for what another thread or a timer brings about.
#pragma once
#include <windows.h>
#include <plat/userheadless.h>

#include <chrono>

namespace dlgbase_test {

// Pumps the thread's messages until done() holds; false after five seconds.
template <class F>
bool WaitFor(F done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    plat::headless::pump();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

}  // namespace dlgbase_test
