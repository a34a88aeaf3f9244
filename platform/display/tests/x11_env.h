// The X11 tests' harness: a private Xvfb per test process, a recording window class and
// helpers to let the layer and the X server catch up.
#pragma once
#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "plat/userheadless.h"
#include "windows.h"

#include <X11/Xlib.h>

namespace x11t {

extern std::string g_display;  // the private server
extern std::string g_skip;     // why the tests cannot run (empty: they can)
extern std::string g_tmp;      // a fresh folder for the process

// A message one of the color windows received.
struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};

// A window filling its client area with one colour, recording what it receives.
HWND color_window(DWORD style, DWORD ex, int x, int y, int w, int h, COLORREF color, HWND owner = nullptr);
void pump_for(int ms);
void settle();  // pumps a little and waits for the X server
std::vector<Seen> seen_of(HWND h, std::initializer_list<UINT> msgs);
std::vector<Seen> seen_all(std::initializer_list<UINT> msgs);  // of every window, in order
void clear_seen();
// The viewable top-level X window at that place and of that width (0: none).
::Window find_xwin(Display* d, int x, int y, int w);
std::string utf8(const char8_t* s);

// A client connection of the test's own to the private server, closed however the test ends.
struct XConn {
  Display* d = XOpenDisplay(g_display.c_str());
  XConn() = default;
  XConn(const XConn&) = delete;
  XConn& operator=(const XConn&) = delete;
  ~XConn() {
    if (d) XCloseDisplay(d);
  }
};

// pumps until pred holds (or a generous limit passes)
template <class F>
bool pump_until(F pred, int limit_ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  while (std::chrono::steady_clock::now() < end) {
    plat::headless::pump();
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace x11t

#define NEED_X()                                               \
  do {                                                         \
    if (!x11t::g_skip.empty()) GTEST_SKIP() << x11t::g_skip;   \
  } while (0)
