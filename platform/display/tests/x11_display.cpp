// The X11 backend under a private Xvfb: drawn windows on the X screen (read back with
// ImageMagick's import), input sent through XTEST, stacking of popups, the clipboard
// against xclip, the work area and the window manager's close request.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../x11.h"
#include "fill_window.h"
#include "x11_env.h"
#include "plat/userheadless.h"
#include "windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace x11t {

// Starts a private X server, opens the backend on it, and checks from outside what the backend
// shows and receives. The test environment sets up the temporary directory and the server once,
// and leaves a reason in g_skip if either the server or the connection fails. Tests create windows
// through color_window(), whose procedure records messages in g_seen under a mutex. They then pump
// messages, sync with the server, and look at the result through screenshots or a second X
// connection. Most waits poll with a time limit, because the server and the message queue run
// independently.
pid_t g_xvfb = 0;
std::string g_display;
// Empty means the server is up and the backend connected; otherwise it holds the reason why the
// tests cannot run.
std::string g_skip;
std::string g_tmp;

// Cuts PATH at the colons. "/usr/bin:/bin" gives the pieces 0 to 8 and 9 to 13; the next start,
// 14, is past the size and ends the loop. An unset PATH falls back to these two directories.
bool on_path(const char* prog) {
  const char* path = getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t s = 0;
  while (s <= p.size()) {
    size_t e = p.find(':', s);
    if (e == std::string::npos) e = p.size();
    std::string f = p.substr(s, e - s) + "/" + prog;
    if (access(f.c_str(), X_OK) == 0) return true;
    s = e + 1;
  }
  return false;
}

// Starts Xvfb on a display it chooses itself (-displayfd), so parallel tests never race.
void start_xvfb() {
  if (!on_path("Xvfb")) {
    g_skip = "Xvfb is not installed (Debian package xvfb)";
    return;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    g_skip = "pipe failed";
    return;
  }
  pid_t pid = fork();
  if (pid == 0) {
    // the server ends with the test process (the backend's connection stays open to the end)
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The child keeps only the write end, which stays open across exec; its number is passed to
    // -displayfd.
    close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 1);
    dup2(devnull, 2);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp", (char*)nullptr);
    // Reached only if exec fails. _exit skips the exit handlers and buffered output that the child
    // inherited from the test process.
    _exit(127);
  }
  // The parent has to close its copy of the write end, or the read below would never see end of
  // file when the server dies early.
  close(fds[1]);
  std::string num;
  pollfd p{fds[0], POLLIN, 0};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    // Waits in slices of 200 ms so that the 30-second limit is checked regularly even when nothing
    // arrives.
    if (poll(&p, 1, 200) <= 0) continue;
    char c;
    ssize_t n = read(fds[0], &c, 1);
    if (n <= 0) break;
    // The server writes its display number and a newline, so "99" read up to here becomes the
    // display ":99".
    if (c == '\n') break;
    num.push_back(c);
  }
  close(fds[0]);
  g_xvfb = pid;
  if (num.empty()) {
    g_skip = "Xvfb did not start";
    return;
  }
  g_display = ":" + num;
  // Programs started later, and libraries that read DISPLAY, then reach this server and not the
  // user's own.
  setenv("DISPLAY", g_display.c_str(), 1);
}

class X11Env : public ::testing::Environment {
 public:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/zy-x11-XXXXXX";
    if (mkdtemp(tmpl)) g_tmp = tmpl;
    start_xvfb();
    // The backend is started only when the server came up, so an earlier reason in g_skip is kept.
    if (g_skip.empty() && !plat::x11::start(g_display.c_str())) g_skip = "cannot open " + g_display;
  }
  void TearDown() override {
    if (!g_tmp.empty()) std::system(("rm -rf '" + g_tmp + "'").c_str());
  }
};
// Registered during static initialisation, before the tests run. The test framework owns the
// object from here on.
[[maybe_unused]] auto* g_env = ::testing::AddGlobalTestEnvironment(new X11Env);


// ---- a window that fills its client area with one colour and records messages ----
std::mutex g_seen_m;
std::vector<Seen> g_seen;

LRESULT CALLBACK color_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    // The fill colour travels with each window in its user data, so one class serves windows of
    // different colours.
    HBRUSH b = CreateSolidBrush((COLORREF)GetWindowLongPtrA(h, GWLP_USERDATA));
    FillRect(dc, &rc, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    // Returns before the recording below, so WM_PAINT never appears in g_seen.
    return 0;
  }
  {
    // The lock ends with this block, before DefWindowProcA. That call can send further messages to
    // this same procedure, which would block on a mutex its own thread already holds.
    std::lock_guard<std::mutex> lk(g_seen_m);
    g_seen.push_back(Seen{h, msg, wp, lp});
  }
  return DefWindowProcA(h, msg, wp, lp);
}

HWND color_window(DWORD style, DWORD ex, int x, int y, int w, int h, COLORREF color, HWND owner) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = color_proc;
    wc.lpszClassName = "ZyX11Color";
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    RegisterClassA(&wc);
    registered = true;
  }
  // Created without WS_VISIBLE even if the caller asked for it: the colour is stored only after
  // creation, and a window painted earlier would come out black.
  HWND hwnd = CreateWindowExA(ex, "ZyX11Color", "x11 test", style & ~WS_VISIBLE, x, y, w, h, owner, nullptr, nullptr,
                              nullptr);
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)color);
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

void pump_for(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The loop body runs before the time check, so even a wait of 0 pumps once.
  do {
    plat::headless::pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < end);
}

// lets the window layer and the X server catch up
void settle() {
  // Pumping comes first because painting is what produces the X requests; the sync then waits
  // until the server has handled them.
  pump_for(100);
  plat::x11::sync();
}

// Returns copies in the order of arrival, so a caller can go on working while new messages are
// recorded.
std::vector<Seen> seen_of(HWND h, std::initializer_list<UINT> msgs) {
  std::lock_guard<std::mutex> lk(g_seen_m);
  std::vector<Seen> r;
  for (auto& s : g_seen)
    if (s.hwnd == h)
      for (UINT m : msgs)
        if (s.msg == m) r.push_back(s);
  return r;
}

std::vector<Seen> seen_all(std::initializer_list<UINT> msgs) {
  std::lock_guard<std::mutex> lk(g_seen_m);
  std::vector<Seen> r;
  for (auto& s : g_seen)
    for (UINT m : msgs)
      if (s.msg == m) r.push_back(s);
  return r;
}

void clear_seen() {
  std::lock_guard<std::mutex> lk(g_seen_m);
  g_seen.clear();
}

// ---- the X screen as another client sees it -----------------------------------------
struct Shot {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  // Three bytes per pixel, row after row: in an image 1280 wide, pixel (2, 1) starts at byte (1280
  // + 2) * 3 = 3846. The caller must keep x and y inside the image.
  COLORREF at(int x, int y) const {
    size_t i = ((size_t)y * w + x) * 3;
    return RGB(rgb[i], rgb[i + 1], rgb[i + 2]);
  }
};

bool screenshot(Shot* s) {
  std::string f = g_tmp + "/screen.ppm";
  std::string cmd = "import -display " + g_display + " -window root -depth 8 '" + f + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return false;
  std::ifstream in(f, std::ios::binary);
  std::string magic;
  int maxv = 0;
  in >> magic >> s->w >> s->h >> maxv;
  // Exactly one whitespace byte separates the header from the pixels. Leaving it in would shift
  // every colour by one byte.
  in.get();
  // A maximum of 255 means one byte per channel, which the size computed below relies on.
  if (magic != "P6" || s->w <= 0 || s->h <= 0 || maxv != 255) return false;
  s->rgb.resize((size_t)s->w * s->h * 3);
  in.read((char*)s->rgb.data(), (std::streamsize)s->rgb.size());
  // False when the file held fewer bytes than its header promised.
  return (bool)in;
}

// takes screenshots until the pixel has the colour (the server handles requests in order,
// so one round normally suffices)
bool screen_pixel_becomes(int x, int y, COLORREF want, COLORREF* got) {
  // Up to 20 rounds of at least 50 ms each. *got keeps the last colour seen, so a failing test can
  // print it.
  for (int i = 0; i < 20; ++i) {
    pump_for(50);
    plat::x11::sync();
    Shot s;
    if (screenshot(&s)) {
      *got = s.at(x, y);
      if (*got == want) return true;
    }
  }
  return false;
}

// In C++20 a u8 literal consists of char8_t and does not convert to std::string by itself.
// Ordinary literals in this file are GBK, so expected UTF-8 text comes through here.
std::string utf8(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

// An empty result can also mean that the command could not be started.
std::string run_output(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// the viewable top-level X window at that place and of that width (0: none)
::Window find_xwin(Display* d, int x, int y, int w) {
  ::Window root_ret, parent_ret, *kids = nullptr;
  unsigned n = 0;
  // Only direct children of the root are listed, so their x and y are screen positions.
  XQueryTree(d, DefaultRootWindow(d), &root_ret, &parent_ret, &kids, &n);
  ::Window found = 0;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a;
    XGetWindowAttributes(d, kids[i], &a);
    // The list runs from bottom to top and the last match wins, so of two windows that fit, the
    // upper one is returned.
    if (a.map_state == IsViewable && a.x == x && a.y == y && a.width == w) found = kids[i];
  }
  if (kids) XFree(kids);
  return found;
}

}  // namespace x11t

using namespace x11t;

TEST(X11Display, DrawnWindowsAppearOnTheXScreen) {
  NEED_X();
  // Checks the screenshot tool itself before any drawing, so that a missing tool is not mistaken
  // for a drawing error.
  ASSERT_TRUE(screenshot(new Shot)) << "ImageMagick import cannot read the X screen";
  struct Case {
    DWORD style;
    DWORD ex;
    COLORREF color;
  } cases[] = {
      {WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, RGB(220, 20, 30)},   // override-redirect
      {WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, RGB(20, 200, 40)},       // managed
  };
  int x = 100;
  for (auto& c : cases) {
    HWND h = color_window(c.style, c.ex, x, 120, 240, 180, c.color);
    ASSERT_TRUE(h);
    RECT rc;
    GetClientRect(h, &rc);
    POINT mid{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    // Going through client coordinates puts the probe in the painted area even when the window has
    // a caption and borders.
    ClientToScreen(h, &mid);
    COLORREF got = 0;
    EXPECT_TRUE(screen_pixel_becomes(mid.x, mid.y, c.color, &got))
        << "style " << std::hex << c.style << " pixel " << got;
    // outside the window the screen keeps its own background
    Shot s;
    ASSERT_TRUE(screenshot(&s));
    // This point lies 20 pixels to the left of the window and 10 above it.
    EXPECT_NE(s.at(x - 20, 110), c.color);
    // hidden: gone from the screen
    ShowWindow(h, SW_HIDE);
    pump_for(50);
    plat::x11::sync();
    ASSERT_TRUE(screenshot(&s));
    EXPECT_NE(s.at(mid.x, mid.y), c.color);
    DestroyWindow(h);
    // The second window goes at x = 500, clear of the first one, which ended at 340.
    x += 400;
  }
}

TEST(X11Display, XTestClickAndTypingArriveAsMessages) {
  NEED_X();
  HWND h = color_window(WS_POPUP | WS_VISIBLE, 0, 300, 200, 200, 120, RGB(0, 0, 200));
  COLORREF got;
  // Waits until the window is really on the screen; a click sent earlier would land on whatever is
  // there instead.
  ASSERT_TRUE(screen_pixel_becomes(350, 240, RGB(0, 0, 200), &got));
  XConn conn;
  Display* d = conn.d;
  ASSERT_TRUE(d);
  int ev, er, maj, min;
  ASSERT_TRUE(XTestQueryExtension(d, &ev, &er, &maj, &min));
  XTestFakeMotionEvent(d, 0, 350, 240, 0);
  XTestFakeButtonEvent(d, 1, True, 0);
  XTestFakeButtonEvent(d, 1, False, 0);
  // The events were queued on the test's own connection, and XSync sends them and waits until the
  // server has taken them.
  XSync(d, False);
  // The button-up message is the last of the pair, so once it is here the button-down has been
  // recorded as well.
  ASSERT_TRUE(pump_until([&] { return seen_of(h, {WM_LBUTTONUP}).size() == 1; }));
  auto clicks = seen_of(h, {WM_LBUTTONDOWN, WM_LBUTTONUP});
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].msg, (UINT)WM_LBUTTONDOWN);
  // Screen point (350, 240) less the window origin (300, 200). The popup has no border, so its
  // client area starts at that origin.
  EXPECT_EQ(clicks[0].lp, MAKELPARAM(50, 40));
  EXPECT_EQ(clicks[1].lp, MAKELPARAM(50, 40));
  // The keys below go to the focus window, so this has to hold for the typing part to mean
  // anything.
  EXPECT_EQ(GetFocus(), h);

  // "aB1", then 中 from a key mapped to its Unicode keysym
  auto key = [&](KeySym ks, bool shift) {
    KeyCode sc = XKeysymToKeycode(d, XK_Shift_L), kc = XKeysymToKeycode(d, ks);
    if (shift) XTestFakeKeyEvent(d, sc, True, 0);
    XTestFakeKeyEvent(d, kc, True, 0);
    XTestFakeKeyEvent(d, kc, False, 0);
    if (shift) XTestFakeKeyEvent(d, sc, False, 0);
  };
  key(XK_a, false);
  key(XK_b, true);
  key(XK_1, false);
  int kmin, kmax;
  XDisplayKeycodes(d, &kmin, &kmax);
  // Keysyms for Unicode characters are 0x01000000 plus the code point.
  KeySym han = 0x1004E2D;  // U+4E2D
  // The highest key code is given this keysym, so the character can be typed like a key of its
  // own.
  XChangeKeyboardMapping(d, kmax, 1, &han, 1);
  XSync(d, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // mapping notify reaches the client
  XTestFakeKeyEvent(d, kmax, True, 0);
  XTestFakeKeyEvent(d, kmax, False, 0);
  XSync(d, False);
  // Five bytes: three for aB1 and two for the Chinese character, because WM_CHAR delivers GBK text
  // one byte at a time.
  const std::string want = std::string("aB1") + "中";  // GBK
  std::string text;
  pump_until([&] {
    // The text is rebuilt on each poll, since seen_of returns the whole record every time.
    text.clear();
    for (auto& s : seen_of(h, {WM_CHAR})) text.push_back((char)s.wp);
    return text.size() >= want.size();
  });
  EXPECT_EQ(text, want);
  auto downs = seen_of(h, {WM_KEYDOWN});
  ASSERT_FALSE(downs.empty());
  // WM_KEYDOWN carries the virtual key, which is 'A' although the letter typed was lower case.
  EXPECT_EQ(downs[0].wp, (WPARAM)'A');
  DestroyWindow(h);
}

TEST(X11Display, OwnedPopupStaysAboveItsOwner) {
  NEED_X();
  HWND owner = color_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 400, 300, RGB(0, 0, 255));
  HWND pop = color_window(WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 200, 200, 120, 80, RGB(0, 255, 0), owner);
  COLORREF got = 0;
  // (260, 240) is the centre of the popup and lies inside the owner too, so its colour shows which
  // of the two is on top.
  EXPECT_TRUE(screen_pixel_becomes(260, 240, RGB(0, 255, 0), &got)) << std::hex << got;
  // bringing the owner forward keeps its popup above it
  SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetActiveWindow(owner);
  EXPECT_TRUE(screen_pixel_becomes(260, 240, RGB(0, 255, 0), &got)) << std::hex << got;
  // and the owner shows around it
  EXPECT_TRUE(screen_pixel_becomes(160, 360, RGB(0, 0, 255), &got)) << std::hex << got;
  DestroyWindow(pop);
  DestroyWindow(owner);
}

TEST(X11Display, ClipboardTextRoundTripsWithXclip) {
  NEED_X();
  if (system("command -v xclip >/dev/null") != 0) GTEST_SKIP() << "xclip is not installed";
  HWND h = color_window(WS_POPUP, 0, 0, 0, 10, 10, 0);
  const std::string ours = "price 中文 1.5";  // GBK
  ASSERT_TRUE(OpenClipboard(h));
  EmptyClipboard();
  // One byte more for the terminating zero that CF_TEXT requires. The clipboard takes only
  // moveable memory.
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, ours.size() + 1);
  memcpy(GlobalLock(g), ours.c_str(), ours.size() + 1);
  GlobalUnlock(g);
  // After a successful call the memory belongs to the clipboard, so it is not freed here.
  SetClipboardData(CF_TEXT, g);
  CloseClipboard();
  // This thread waits for xclip and pumps nothing meanwhile, so the backend has to answer the
  // request for the text without it.
  std::string out = run_output("xclip -o -selection clipboard -display " + g_display);
  EXPECT_EQ(out, utf8(u8"price 中文 1.5"));
  EXPECT_EQ(run_output("xclip -o -selection clipboard -t TARGETS -display " + g_display).find("UTF8_STRING") !=
                std::string::npos,
            true);

  // another program takes the clipboard
  std::string f = g_tmp + "/clip.txt";
  {
    std::ofstream o(f, std::ios::binary);
    o << utf8(u8"来自 xclip");
  }
  // xclip puts itself in the background and keeps serving the text, so its output is redirected
  // away from the test.
  ASSERT_EQ(system(("xclip -i -selection clipboard -display " + g_display + " '" + f + "' >/dev/null 2>&1").c_str()),
            0);
  std::string text;
  // The change of owner arrives in its own time, and opening the clipboard may fail meanwhile, so
  // the whole read is repeated until the text matches or 5 seconds pass.
  pump_until([&] {
    if (!OpenClipboard(h)) return false;
    HANDLE d = GetClipboardData(CF_TEXT);
    text = d ? std::string((const char*)GlobalLock(d)) : "";
    if (d) GlobalUnlock(d);
    CloseClipboard();
    return text == "来自 xclip";
  }, 5000);
  EXPECT_EQ(text, "来自 xclip");
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  DestroyWindow(h);
}

TEST(X11Display, WorkAreaAndScreenSizeComeFromTheServer) {
  NEED_X();
  // The size given to Xvfb on its command line.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 800);
  XConn conn;
  Display* d = conn.d;
  ASSERT_TRUE(d);
  Atom wa = XInternAtom(d, "_NET_WORKAREA", False);
  RECT rc{};
  // no desktop panel announced: the whole screen
  XDeleteProperty(d, DefaultRootWindow(d), wa);
  XSync(d, False);
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &rc, 0));
  EXPECT_EQ(rc.right, 1280);
  EXPECT_EQ(rc.bottom, 800);
  // Left, top, width and height, so the bottom edge comes out as 30 + 740 = 770. Xlib expects long
  // elements for format 32, even where long has 64 bits.
  long v[4] = {0, 30, 1280, 740};
  XChangeProperty(d, DefaultRootWindow(d), wa, XA_CARDINAL, 32, PropModeReplace, (unsigned char*)v, 4);
  XSync(d, False);
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &rc, 0));
  EXPECT_EQ(rc.left, 0);
  EXPECT_EQ(rc.top, 30);
  EXPECT_EQ(rc.right, 1280);
  EXPECT_EQ(rc.bottom, 770);
  // Removed again, because the property stays on the root window and would shrink the work area
  // for later tests.
  XDeleteProperty(d, DefaultRootWindow(d), wa);
}

TEST(X11Display, WindowManagerCloseRequestClosesTheWindow) {
  NEED_X();
  HWND h = color_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 500, 300, 200, 150, RGB(9, 9, 9));
  // The window has to be mapped before find_xwin can see it.
  settle();
  XConn conn;
  Display* d = conn.d;
  ASSERT_TRUE(d);
  ::Window target = find_xwin(d, 500, 300, 200);
  ASSERT_NE(target, 0u);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = target;
  // The message a window manager sends for its close button: type WM_PROTOCOLS, with
  // WM_DELETE_WINDOW as the first item.
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // which is the backend.
  XSendEvent(d, target, False, 0, &e);
  XSync(d, False);
  EXPECT_TRUE(pump_until([&] { return !IsWindow(h); }));
  // Exactly one WM_CLOSE, so the request took the normal path through the window procedure and was
  // not doubled.
  EXPECT_EQ(seen_of(h, {WM_CLOSE}).size(), 1u);
}

TEST(X11Display, DraggingTheCaptionMovesTheXWindow) {
  NEED_X();
  HWND h = color_window(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 400, 300, 200, 120, RGB(90, 90, 90));
  settle();
  XConn conn;
  Display* d = conn.d;
  ASSERT_TRUE(d);
  ASSERT_NE(find_xwin(d, 400, 300, 200), 0u);
  // the move loop runs inside this thread's dispatch; the pointer is driven from another
  std::thread mover([&] {
    // Ten pixels below the window's top edge, so the press lands on the caption.
    XTestFakeMotionEvent(d, 0, 450, 310, 0);
    XTestFakeButtonEvent(d, 1, True, 0);
    XSync(d, False);
    for (int i = 1; i <= 5; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      // Five steps of (20, 12) move the pointer by (100, 60), which takes the window from (400,
      // 300) to (500, 360).
      XTestFakeMotionEvent(d, 0, 450 + 20 * i, 310 + 12 * i, 0);
      XSync(d, False);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    XTestFakeButtonEvent(d, 1, False, 0);
    XSync(d, False);
  });
  RECT r{};
  bool moved = pump_until([&] {
    GetWindowRect(h, &r);
    return r.left == 500 && r.top == 360;
  });
  // Joined before the checks, because leaving the test with a running thread would end the
  // program. Until then only the mover uses the connection d.
  mover.join();
  EXPECT_TRUE(moved) << r.left << "," << r.top;
  settle();
  // The window's own idea of its position was checked above; this asks the server where the X
  // window is.
  EXPECT_NE(find_xwin(d, 500, 360, 200), 0u);
  DestroyWindow(h);
}

TEST(X11Display, ClipCursorConfinesThePointer) {
  NEED_X();
  HWND h = color_window(WS_POPUP | WS_VISIBLE, 0, 50, 50, 400, 400, RGB(1, 2, 3));
  pump_for(100);
  XConn conn;
  Display* d = conn.d;
  ASSERT_TRUE(d);
  // Sends the pointer somewhere and returns where the server says it ended up, which may be
  // elsewhere when it is confined.
  auto pointer_after_move = [&](int x, int y) {
    XTestFakeMotionEvent(d, 0, x, y, 0);
    XSync(d, False);
    ::Window rr, cr;
    int rx = -1, ry = -1, wx, wy;
    unsigned mask;
    XQueryPointer(d, DefaultRootWindow(d), &rr, &cr, &rx, &ry, &wx, &wy, &mask);
    return std::make_pair(rx, ry);
  };
  pointer_after_move(150, 150);
  RECT clip{100, 100, 300, 300};
  ClipCursor(&clip);
  // The confinement has to reach the server before the next motion, which goes over a different
  // connection.
  plat::x11::sync();
  // The right and bottom edges are exclusive, so a limit of 300 stops the pointer at 299.
  EXPECT_EQ(pointer_after_move(600, 600), std::make_pair(299, 299));
  ClipCursor(nullptr);
  plat::x11::sync();
  EXPECT_EQ(pointer_after_move(600, 600), std::make_pair(600, 600));
  DestroyWindow(h);
}

TEST(X11Display, WindowTitleReachesTheWindowManagerAsUtf8) {
  NEED_X();
  HWND h = color_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 700, 100, 300, 200, RGB(5, 5, 5));
  SetWindowTextA(h, "行情 quote");  // GBK
  settle();
  XConn conn;
  Display* d = conn.d;
  ASSERT_TRUE(d);
  ::Window xw = find_xwin(d, 700, 100, 300);
  ASSERT_NE(xw, 0u);
  Atom type;
  int fmt;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  // A missing property also returns Success but leaves data null, which the next check catches.
  // The length of 1024 counts 32-bit units, not bytes.
  ASSERT_EQ(XGetWindowProperty(d, xw, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                               XInternAtom(d, "UTF8_STRING", False), &type, &fmt, &n, &after, &data),
            Success);
  ASSERT_TRUE(data);
  // The title went in as GBK and must come out converted. n is its length in bytes.
  EXPECT_EQ(std::string((const char*)data, n), utf8(u8"行情 quote"));
  XFree(data);
  DestroyWindow(h);
}

TEST(X11Display, MinimisedWindowLeavesTheScreenAndComesBack) {
  NEED_X();
  HWND h = color_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 150, 450, 260, 160, RGB(7, 7, 7));
  settle();
  XConn conn;
  Display* d = conn.d;
  ASSERT_TRUE(d);
  ASSERT_NE(find_xwin(d, 150, 450, 260), 0u);
  ShowWindow(h, SW_MINIMIZE);
  settle();
  EXPECT_EQ(find_xwin(d, 150, 450, 260), 0u);  // no window manager here: unmapped
  ShowWindow(h, SW_RESTORE);
  settle();
  // Found at the old position and width, so restoring brings back the former place too.
  EXPECT_NE(find_xwin(d, 150, 450, 260), 0u);
  DestroyWindow(h);
}

// A repainted cell is put alone, less the part a child covers; the screen shows it.
TEST(X11Display, OnlyTheChangedCellIsPut) {
  NEED_X();
  zytest::register_fill_class("X11Cells");
  // A reference to the one colour both windows paint with; a change shows only where something is
  // repainted.
  COLORREF& colour = zytest::fill_colour();
  colour = RGB(30, 60, 90);
  // WS_CLIPCHILDREN keeps the parent's painting off the area of its child.
  HWND top = CreateWindowExA(WS_EX_TOOLWINDOW, "X11Cells", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 300, 200, 400,
                             300, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExA(0, "X11Cells", "", WS_CHILD | WS_VISIBLE, 200, 100, 150, 150, top, nullptr, nullptr,
                               nullptr);
  ASSERT_TRUE(top && child);
  COLORREF got = 0;
  // (100, 50) within the window lies outside the child, which begins at (200, 100).
  ASSERT_TRUE(screen_pixel_becomes(300 + 100, 200 + 50, colour, &got)) << std::hex << got;
  // Reads and drops what the first drawing put, so the list below holds only the cell.
  plat::x11::take_put_rects(top);
  colour = RGB(200, 180, 20);
  RECT cell{150, 120, 250, 140};  // its right half lies under the child
  InvalidateRect(top, &cell, FALSE);
  // Paints at once, without a pump, so no other pending work can add rectangles.
  UpdateWindow(top);
  plat::x11::sync();
  auto rects = plat::x11::take_put_rects(top);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].left, 150);
  EXPECT_EQ(rects[0].top, 120);
  // The cell reaches to 250 but the child begins at 200, so only 150 to 200 is sent.
  EXPECT_EQ(rects[0].right, 200);
  EXPECT_EQ(rects[0].bottom, 140);
  EXPECT_TRUE(screen_pixel_becomes(300 + 170, 200 + 130, colour, &got)) << std::hex << got;
  Shot s;
  ASSERT_TRUE(screenshot(&s));
  // (220, 130) is inside the invalidated cell but belongs to the child, which was not repainted
  // and keeps the first colour.
  EXPECT_EQ(s.at(300 + 220, 200 + 130), RGB(30, 60, 90));  // the child, untouched
  EXPECT_EQ(s.at(300 + 170, 200 + 110), RGB(30, 60, 90));  // above the cell
  DestroyWindow(top);
}
