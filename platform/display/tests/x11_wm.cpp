// Moves and sizing under a window manager (openbox in the private Xvfb) and without one,
// and the pointer an open menu takes: drags and clicks come through XTEST from another
// connection, on a thread of their own while the layer's modal loops run on this one.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "../x11.h"
#include "x11_env.h"
#include "windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

using namespace x11t;

namespace {

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool wm_announced(Display* d) {
  Atom type;
  int fmt;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  bool yes = XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), 0, 1,
                                False, XA_WINDOW, &type, &fmt, &n, &after, &data) == Success &&
             data && n == 1;
  if (data) XFree(data);
  return yes;
}

// openbox on the test's server, for the life of the object
struct WindowManager {
  pid_t pid = 0;
  std::string skip;
  WindowManager() {
    pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      int devnull = open("/dev/null", O_RDWR);
      dup2(devnull, 1);
      dup2(devnull, 2);
      setenv("HOME", g_tmp.c_str(), 1);  // its cache and settings stay in the test's folder
      execlp("openbox", "openbox", "--sm-disable", (char*)nullptr);
      _exit(127);
    }
    Display* d = XOpenDisplay(g_display.c_str());
    bool up = false;
    for (int i = 0; d && i < 300 && !up; ++i) {
      up = wm_announced(d);
      if (!up) sleep_ms(50);
      int status;
      if (!up && waitpid(pid, &status, WNOHANG) == pid) {
        pid = 0;
        break;
      }
    }
    if (d) XCloseDisplay(d);
    // it announces itself before it has finished starting: windows mapped meanwhile are missed
    if (up) sleep_ms(1000);
    if (!up) skip = "openbox cannot be started (Debian package openbox)";
  }
  ~WindowManager() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// A press at `from`, a drag in steps to `to` and the release, once the layer has started
// its move (WM_ENTERSIZEMOVE); the window manager's grab is given a moment to be taken.
void drag(POINT from, POINT to, std::atomic<bool>* done) {
  XConn conn;
  Display* d = conn.d;
  if (!d) {
    *done = true;
    return;
  }
  XTestFakeMotionEvent(d, 0, from.x, from.y, 0);
  XTestFakeButtonEvent(d, 1, True, 0);
  XSync(d, False);
  for (int i = 0; i < 500 && seen_all({WM_ENTERSIZEMOVE}).empty(); ++i) sleep_ms(10);
  sleep_ms(300);
  const int steps = 8;
  for (int i = 1; i <= steps; ++i) {
    XTestFakeMotionEvent(d, 0, from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps, 0);
    XSync(d, False);
    sleep_ms(40);
  }
  sleep_ms(200);
  XTestFakeButtonEvent(d, 1, False, 0);
  XSync(d, False);
  *done = true;
}

// Runs the drag while this thread pumps (the modal loop runs inside the pumping).
void drag_and_pump(POINT from, POINT to) {
  std::atomic<bool> done{false};
  std::thread t(drag, from, to, &done);
  pump_until([&] { return done.load(); }, 30000);
  t.join();
  pump_until([] { return !seen_all({WM_EXITSIZEMOVE}).empty(); });
  settle();
}

// Where the window's X window is on the root, as other clients see it.
POINT x_place(Display* d, ::Window w) {
  int x = -1, y = -1;
  ::Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return POINT{x, y};
}

// Our X window for a layer window: the one whose root place is the window's (under a
// manager it is inside the manager's frame).
::Window xwin_of(Display* d, HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  ::Window found = 0;
  std::function<void(::Window)> walk = [&](::Window w) {
    ::Window rr, pr, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &rr, &pr, &kids, &n)) return;
    for (unsigned i = 0; i < n && !found; ++i) {
      XWindowAttributes a;
      XClassHint ch{};
      if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable && XGetClassHint(d, kids[i], &ch)) {
        bool ours = ch.res_name && std::string(ch.res_name) == "zy";
        XFree(ch.res_name);
        XFree(ch.res_class);
        POINT p = x_place(d, kids[i]);
        if (ours && p.x == r.left && p.y == r.top && a.width == r.right - r.left) found = kids[i];
      }
      if (!found) walk(kids[i]);
    }
    if (kids) XFree(kids);
  };
  walk(DefaultRootWindow(d));
  return found;
}

std::string describe(Display* d, HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  std::string out = "layer " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                    std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "; X:";
  std::function<void(::Window, int)> walk = [&](::Window w, int depth) {
    ::Window rr, pr, *kids = nullptr;
    unsigned n = 0;
    if (depth > 3 || !XQueryTree(d, w, &rr, &pr, &kids, &n)) return;
    for (unsigned i = 0; i < n; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, kids[i], &a) && a.width > 50) {
        out += a.map_state == IsViewable ? "" : a.map_state == IsUnmapped ? " unmapped" : " unviewable";
        POINT p = x_place(d, kids[i]);
        out += " [" + std::to_string(depth) + ": " + std::to_string(p.x) + "," + std::to_string(p.y) + " " +
               std::to_string(a.width) + "x" + std::to_string(a.height) + "]";
      }
      walk(kids[i], depth + 1);
    }
    if (kids) XFree(kids);
  };
  walk(DefaultRootWindow(d), 0);
  return out;
}

POINT caption_point(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  POINT p{r.left + (r.right - r.left) / 2, r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
  return p;
}

POINT right_border_point(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return POINT{r.right - 2, (r.top + r.bottom) / 2};
}

LRESULT hit(HWND h, POINT p) { return SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)); }

}  // namespace

TEST(X11WindowManager, CaptionDragAndBorderSizingGoThroughTheManager) {
  NEED_X();
  WindowManager wm;
  if (!wm.skip.empty()) GTEST_SKIP() << wm.skip;
  HWND h = color_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 200, 150, 320, 220, RGB(20, 120, 20));
  ASSERT_TRUE(h);
  settle();
  pump_for(300);  // the manager may place the window itself; the layer follows
  settle();
  XConn conn;
  Display* d = conn.d;
  ASSERT_TRUE(d);
  ::Window xw = 0;
  ASSERT_TRUE(pump_until([&] { return (xw = xwin_of(d, h)) != 0; })) << "the X window is not where the layer has it: "
                                                                      << describe(d, h);

  RECT r0;
  GetWindowRect(h, &r0);
  POINT from = caption_point(h);
  ASSERT_EQ(hit(h, from), HTCAPTION);
  clear_seen();
  drag_and_pump(from, POINT{from.x + 90, from.y + 60});
  RECT r1;
  GetWindowRect(h, &r1);
  EXPECT_EQ(r1.left, r0.left + 90);
  EXPECT_EQ(r1.top, r0.top + 60);
  EXPECT_EQ(r1.right - r1.left, r0.right - r0.left);
  POINT xp = x_place(d, xw);
  EXPECT_EQ(xp.x, r1.left);
  EXPECT_EQ(xp.y, r1.top);
  auto moves = seen_of(h, {WM_MOVE});
  ASSERT_FALSE(moves.empty());
  POINT co{0, 0};
  ClientToScreen(h, &co);
  EXPECT_EQ((SHORT)LOWORD(moves.back().lp), co.x);
  EXPECT_EQ((SHORT)HIWORD(moves.back().lp), co.y);
  auto order = seen_of(h, {WM_ENTERSIZEMOVE, WM_WINDOWPOSCHANGED, WM_EXITSIZEMOVE});
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order.front().msg, (UINT)WM_ENTERSIZEMOVE);
  EXPECT_EQ(order.back().msg, (UINT)WM_EXITSIZEMOVE);
  EXPECT_EQ(seen_of(h, {WM_ENTERSIZEMOVE}).size(), 1u);
  EXPECT_FALSE(GetAsyncKeyState(VK_LBUTTON) & 0x8000) << "the release the manager took is known to the layer";

  // the right border: sizing, the left edge stays
  POINT edge = right_border_point(h);
  ASSERT_EQ(hit(h, edge), HTRIGHT);
  clear_seen();
  drag_and_pump(edge, POINT{edge.x + 70, edge.y});
  RECT r2;
  GetWindowRect(h, &r2);
  EXPECT_EQ(r2.left, r1.left);
  EXPECT_EQ(r2.top, r1.top);
  EXPECT_EQ(r2.right - r2.left, r1.right - r1.left + 70);
  EXPECT_EQ(r2.bottom - r2.top, r1.bottom - r1.top);
  RECT cr;
  GetClientRect(h, &cr);
  auto sizes = seen_of(h, {WM_SIZE});
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(LOWORD(sizes.back().lp), cr.right);
  EXPECT_EQ(HIWORD(sizes.back().lp), cr.bottom);
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(d, xw, &a));
  EXPECT_EQ(a.width, r2.right - r2.left);

  // the other way: the layer's own move reaches the X window through the manager
  SetWindowPos(h, nullptr, 150, 120, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT want{150, 120, 450, 320};
  EXPECT_TRUE(pump_until([&] {
    plat::x11::sync();
    POINT p = x_place(d, xw);
    XWindowAttributes wa;
    return XGetWindowAttributes(d, xw, &wa) && p.x == 150 && p.y == 120 && wa.width == 300 && wa.height == 200;
  }));
  pump_for(300);
  RECT r3;
  GetWindowRect(h, &r3);
  EXPECT_TRUE(EqualRect(&r3, &want)) << r3.left << "," << r3.top << " " << r3.right << "," << r3.bottom;
  DestroyWindow(h);
}

TEST(X11WindowManager, WithoutAManagerTheLayerMovesAndSizesItself) {
  NEED_X();
  HWND h = color_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 200, 150, 320, 220, RGB(120, 20, 20));
  ASSERT_TRUE(h);
  settle();
  XConn conn;
  Display* d = conn.d;
  ASSERT_TRUE(d);
  ::Window xw = find_xwin(d, 200, 150, 320);
  ASSERT_NE(xw, 0u);
  POINT from = caption_point(h);
  ASSERT_EQ(hit(h, from), HTCAPTION);
  clear_seen();
  drag_and_pump(from, POINT{from.x + 90, from.y + 60});
  RECT r1;
  GetWindowRect(h, &r1);
  EXPECT_EQ(r1.left, 290);
  EXPECT_EQ(r1.top, 210);
  EXPECT_FALSE(seen_of(h, {WM_MOVE}).empty());
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(d, xw, &a));
  EXPECT_EQ(a.x, 290);
  EXPECT_EQ(a.y, 210);

  POINT edge = right_border_point(h);
  ASSERT_EQ(hit(h, edge), HTRIGHT);
  clear_seen();
  drag_and_pump(edge, POINT{edge.x + 70, edge.y});
  RECT r2;
  GetWindowRect(h, &r2);
  EXPECT_EQ(r2.right - r2.left, 390);
  ASSERT_FALSE(seen_of(h, {WM_SIZE}).empty());
  RECT cr;
  GetClientRect(h, &cr);
  EXPECT_EQ(LOWORD(seen_of(h, {WM_SIZE}).back().lp), cr.right);
  ASSERT_TRUE(XGetWindowAttributes(d, xw, &a));
  EXPECT_EQ(a.width, 390);
  DestroyWindow(h);
}

namespace {

// Clicks at p once the menu's popup is up; a loop still open five seconds later is
// closed by a posted Escape, and `rescued` says so.
void click_when_menu_shows(DWORD tid, POINT p, std::atomic<bool>* returned, std::atomic<bool>* rescued) {
  XConn conn;
  Display* d = conn.d;
  if (!d) return;
  // an override-redirect window of ours mapped: the popup
  for (int i = 0; i < 500; ++i) {
    ::Window rr, pr, *kids = nullptr;
    unsigned n = 0;
    bool up = false;
    XQueryTree(d, DefaultRootWindow(d), &rr, &pr, &kids, &n);
    for (unsigned k = 0; k < n; ++k) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, kids[k], &a) && a.override_redirect && a.map_state == IsViewable && a.width > 20)
        up = true;
    }
    if (kids) XFree(kids);
    if (up) break;
    sleep_ms(10);
  }
  sleep_ms(200);
  XTestFakeMotionEvent(d, 0, p.x, p.y, 0);
  XTestFakeButtonEvent(d, 1, True, 0);
  XTestFakeButtonEvent(d, 1, False, 0);
  XSync(d, False);
  for (int i = 0; i < 500 && !*returned; ++i) sleep_ms(10);
  if (!*returned) {
    *rescued = true;
    PostThreadMessageA(tid, WM_KEYDOWN, VK_ESCAPE, 0);
  }
}

}  // namespace

TEST(X11Menu, ClickOutsideOurWindowsEndsTheMenuLoop) {
  NEED_X();
  HWND owner = color_window(WS_POPUP | WS_VISIBLE, 0, 100, 100, 300, 200, RGB(30, 30, 30));
  ASSERT_TRUE(owner);
  SetForegroundWindow(owner);
  settle();
  // another program's window
  Display* other = XOpenDisplay(g_display.c_str());
  ASSERT_TRUE(other);
  XSetWindowAttributes sa{};
  sa.override_redirect = True;
  sa.event_mask = ButtonPressMask;
  ::Window foreign = XCreateWindow(other, DefaultRootWindow(other), 800, 100, 250, 250, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWOverrideRedirect | CWEventMask, &sa);
  XMapRaised(other, foreign);
  XSync(other, False);

  struct Case {
    const char* where;
    POINT p;
  } cases[] = {{"bare screen", {1200, 700}}, {"another program's window", {900, 200}}};
  for (auto& c : cases) {
    HMENU m = CreatePopupMenu();
    AppendMenuA(m, MF_STRING, 101, "one");
    AppendMenuA(m, MF_STRING, 102, "two");
    std::atomic<bool> returned{false}, rescued{false};
    std::thread t(click_when_menu_shows, GetCurrentThreadId(), c.p, &returned, &rescued);
    BOOL r = TrackPopupMenu(m, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, 150, 150, 0, owner, nullptr);
    returned = true;
    t.join();
    EXPECT_EQ(r, 0) << c.where;
    EXPECT_FALSE(rescued) << c.where << ": the click never reached the menu loop";
    DestroyMenu(m);
    // the pointer is free again: another client can take it
    XConn conn;
    Display* d = conn.d;
    ASSERT_TRUE(d);
    bool free_again = pump_until([&] {
      plat::x11::sync();
      int st = XGrabPointer(d, DefaultRootWindow(d), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                            CurrentTime);
      if (st == GrabSuccess) XUngrabPointer(d, CurrentTime);
      XSync(d, False);
      return st == GrabSuccess;
    });
    EXPECT_TRUE(free_again) << c.where;
  }
  XDestroyWindow(other, foreign);
  XCloseDisplay(other);
  DestroyWindow(owner);
}
