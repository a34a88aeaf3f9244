#include "e2e_xinput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace e2e_x {
namespace {
Display* g_d = nullptr;
}

bool Open(const char* display) { return (g_d = XOpenDisplay(display)) != nullptr; }

void Close() {
  if (g_d) XCloseDisplay(g_d);
  g_d = nullptr;
}

void Click(int x, int y) {
  if (!g_d) return;
  XTestFakeMotionEvent(g_d, -1, x, y, 0);
  XTestFakeButtonEvent(g_d, 1, True, 0);
  XTestFakeButtonEvent(g_d, 1, False, 0);
  XFlush(g_d);
}

void Move(int x, int y) {
  if (!g_d) return;
  XTestFakeMotionEvent(g_d, -1, x, y, 0);
  XFlush(g_d);
}

void Type(const std::string& ascii) {
  if (!g_d) return;
  for (char c : ascii) {
    const KeyCode kc = XKeysymToKeycode(g_d, XStringToKeysym(std::string(1, c).c_str()));
    XTestFakeKeyEvent(g_d, kc, True, 0);
    XTestFakeKeyEvent(g_d, kc, False, 0);
  }
  XFlush(g_d);
}

void Sync() {
  if (g_d) XSync(g_d, False);
}
}  // namespace e2e_x
