// The X11 backend as a drop target of the XDND protocol, activation given by other X
// clients, typed text with and without an input method, cursors and window icons made
// from images.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../x11.h"
#include "afxwin.h"
#include "plat/gdi_internal.h"
#include "plat/shellapi.h"
#include "x11_env.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

using namespace x11t;

namespace {

Atom A(Display* d, const char* name) { return XInternAtom(d, name, False); }

// A drag source on its own connection: owns XdndSelection and serves text/uri-list.
struct DndSource {
  Display* d = nullptr;
  ::Window win = 0;
  std::string uri_list;
  int requests = 0;  // selection requests served

  DndSource() {
    d = XOpenDisplay(g_display.c_str());
    if (!d) return;
    win = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, A(d, "XdndSelection"), win, CurrentTime);
    XSync(d, False);
  }
  ~DndSource() {
    if (d) XCloseDisplay(d);
  }

  void send(::Window target, const char* type, long l1 = 0, long l2 = 0, long l3 = 0, long l4 = 0) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = A(d, type);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)win;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, target, False, NoEventMask, &e);
    XSync(d, False);
  }
  void enter(::Window t) { send(t, "XdndEnter", 5L << 24, (long)A(d, "text/uri-list")); }
  void position(::Window t, int x, int y) {
    send(t, "XdndPosition", 0, ((long)x << 16) | y, CurrentTime, (long)A(d, "XdndActionCopy"));
  }

  // Waits for a client message of the type, serving selection requests meanwhile.
  bool wait(const char* type, XClientMessageEvent* out) {
    Atom want = A(d, type);
    return pump_until([&] {
      while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == SelectionRequest) serve(e.xselectionrequest);
        if (e.type == ClientMessage && e.xclient.message_type == want) {
          *out = e.xclient;
          return true;
        }
      }
      return false;
    });
  }

  void serve(const XSelectionRequestEvent& q) {
    ++requests;
    XSelectionEvent r{};
    r.type = SelectionNotify;
    r.requestor = q.requestor;
    r.selection = q.selection;
    r.target = q.target;
    r.time = q.time;
    if (q.target == A(d, "text/uri-list")) {
      XChangeProperty(d, q.requestor, q.property, q.target, 8, PropModeReplace, (unsigned char*)uri_list.data(),
                      (int)uri_list.size());
      r.property = q.property;
    }
    XSendEvent(d, q.requestor, False, 0, (XEvent*)&r);
    XSync(d, False);
  }
};

// A 32-bit property of a window (empty when it is not there).
std::vector<long> long_property(Display* d, ::Window w, const char* name, Atom want) {
  Atom type;
  int fmt;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> v;
  if (XGetWindowProperty(d, w, A(d, name), 0, 1 << 16, False, want, &type, &fmt, &n, &after, &data) == Success &&
      data && fmt == 32)
    v.assign((long*)data, (long*)data + n);
  if (data) XFree(data);
  return v;
}

long xdnd_aware(Display* d, ::Window w) {
  auto v = long_property(d, w, "XdndAware", XA_ATOM);
  return v.size() == 1 ? v[0] : 0;
}

}  // namespace

TEST(X11Drop, UriListsDecodeToLocalPaths) {
  char host[256] = "";
  gethostname(host, sizeof host - 1);
  struct Case {
    std::string list;
    std::vector<std::string> want;
  } cases[] = {
      {"file:///tmp/a.txt\r\nfile:///tmp/b%20c.csv\r\n", {"/tmp/a.txt", "/tmp/b c.csv"}},
      {"# a comment\nfile://localhost/x/%E8%A1%8C%E6%83%85\n", {"/x/" + utf8(u8"行情")}},
      {"file://" + std::string(host) + "/here", {"/here"}},
      {"file://elsewhere/there\r\nhttp://h/x\r\nfile:relative\r\nfile:\r\nfile://nohostslash\r\n", {}},
      {"file:/short/form\n", {"/short/form"}},
      {"FILE:///UP\r\nfile:///bad%zz\r\nfile:///nul%00x\r\nfile:///cut%4", {"/UP"}},
      {"", {}},
  };
  for (auto& c : cases) EXPECT_EQ(plat::x11::parse_uri_list(c.list), c.want) << c.list;
}

TEST(X11Drop, XdndDropOnAnAcceptingChildArrivesAsDropFiles) {
  NEED_X();
  HWND top = color_window(WS_POPUP | WS_VISIBLE, 0, 200, 150, 400, 300, RGB(10, 10, 90));
  HWND child = CreateWindowExA(0, "ZyX11Color", "", WS_CHILD | WS_VISIBLE, 200, 0, 200, 300, top, nullptr, nullptr,
                               nullptr);
  ASSERT_TRUE(child);
  settle();
  DndSource src;
  ASSERT_TRUE(src.d);
  ::Window xw = find_xwin(src.d, 200, 150, 400);
  ASSERT_NE(xw, 0u);
  EXPECT_EQ(xdnd_aware(src.d, xw), 0);  // nothing in it takes files yet
  DragAcceptFiles(child, TRUE);
  settle();
  EXPECT_EQ(xdnd_aware(src.d, xw), 5);

  src.uri_list = "file:///tmp/" + utf8(u8"%E8%A1%8C%E6%83%85%20%E6%95%B0%E6%8D%AE") +
                 "/a.txt\r\n# from a file manager\r\nfile://localhost/tmp/b.csv\r\n";
  clear_seen();
  src.enter(xw);
  XClientMessageEvent st{};
  // over the part of the window that takes nothing: refused
  src.position(xw, 250, 200);
  ASSERT_TRUE(src.wait("XdndStatus", &st));
  EXPECT_EQ((::Window)st.data.l[0], xw);
  EXPECT_EQ(st.data.l[1] & 1, 0);
  EXPECT_EQ(st.data.l[4], 0);
  // over the child: taken as a copy
  src.position(xw, 450, 200);
  ASSERT_TRUE(src.wait("XdndStatus", &st));
  EXPECT_EQ(st.data.l[1] & 1, 1);
  EXPECT_EQ((Atom)st.data.l[4], A(src.d, "XdndActionCopy"));
  src.send(xw, "XdndDrop", 0, CurrentTime);
  XClientMessageEvent fin{};
  ASSERT_TRUE(src.wait("XdndFinished", &fin));
  EXPECT_EQ(src.requests, 1);
  EXPECT_EQ(fin.data.l[1] & 1, 1);
  EXPECT_EQ((Atom)fin.data.l[2], A(src.d, "XdndActionCopy"));

  ASSERT_TRUE(pump_until([&] { return !seen_of(child, {WM_DROPFILES}).empty(); }));
  auto drops = seen_all({WM_DROPFILES});
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].hwnd, child);
  HDROP hd = (HDROP)drops[0].wp;
  ASSERT_EQ(DragQueryFileA(hd, 0xFFFFFFFF, nullptr, 0), 2u);
  char name[MAX_PATH];
  DragQueryFileA(hd, 0, name, sizeof name);
  EXPECT_STREQ(name, "Z:\\tmp\\行情 数据\\a.txt");
  DragQueryFileA(hd, 1, name, sizeof name);
  EXPECT_STREQ(name, "Z:\\tmp\\b.csv");
  POINT pt{};
  EXPECT_TRUE(DragQueryPoint(hd, &pt));
  EXPECT_EQ(pt.x, 50);
  EXPECT_EQ(pt.y, 50);
  DragFinish(hd);

  // a drop where nothing takes files is refused without asking for the data
  clear_seen();
  src.enter(xw);
  src.position(xw, 220, 160);
  ASSERT_TRUE(src.wait("XdndStatus", &st));
  EXPECT_EQ(st.data.l[1] & 1, 0);
  src.send(xw, "XdndDrop", 0, CurrentTime);
  ASSERT_TRUE(src.wait("XdndFinished", &fin));
  EXPECT_EQ(fin.data.l[1] & 1, 0);
  EXPECT_EQ(src.requests, 1);
  pump_for(100);
  EXPECT_TRUE(seen_all({WM_DROPFILES}).empty());

  DragAcceptFiles(child, FALSE);
  settle();
  EXPECT_EQ(xdnd_aware(src.d, xw), 0);
  DestroyWindow(top);
}

namespace {

// The activation messages as (window, message, wParam) in the order they came.
struct Act {
  HWND h;
  UINT msg;
  WPARAM wp;
  bool operator==(const Act&) const = default;
};
std::vector<Act> activations() {
  std::vector<Act> r;
  for (auto& s : seen_all({WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}))
    r.push_back(Act{s.hwnd, s.msg, s.msg == WM_ACTIVATE ? (WPARAM)LOWORD(s.wp) : s.wp});
  return r;
}
std::string describe(const std::vector<Act>& v) {
  std::string s;
  for (auto& a : v) s += std::to_string((uintptr_t)a.h) + ":" + std::to_string(a.msg) + "/" + std::to_string(a.wp) + " ";
  return s;
}

void focus_from(Display* d, ::Window w) {
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XSync(d, False);
}

}  // namespace

TEST(X11Activation, FocusGivenAndTakenByOtherClientsReachesTheLayer) {
  NEED_X();
  HWND a = color_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 60, 60, 300, 200, RGB(50, 0, 0));
  HWND b = color_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 500, 60, 300, 200, RGB(0, 50, 0));
  SetActiveWindow(a);
  settle();
  ASSERT_EQ(GetActiveWindow(), a);
  XConn conn;
  Display* d = conn.d;
  ASSERT_TRUE(d);
  ::Window xa = find_xwin(d, 60, 60, 300), xb = find_xwin(d, 500, 60, 300);
  ASSERT_NE(xa, 0u);
  ASSERT_NE(xb, 0u);

  // another client moves the keyboard to our other window: the layer follows
  clear_seen();
  focus_from(d, xb);
  ASSERT_TRUE(pump_until([&] { return GetActiveWindow() == b && GetFocus() == b; })) << describe(activations());
  pump_for(50);
  std::vector<Act> want{{a, WM_NCACTIVATE, FALSE}, {a, WM_ACTIVATE, WA_INACTIVE}, {b, WM_NCACTIVATE, TRUE},
                        {b, WM_ACTIVATE, WA_ACTIVE}, {a, WM_KILLFOCUS, (WPARAM)b}, {b, WM_SETFOCUS, (WPARAM)a}};
  EXPECT_EQ(activations(), want) << describe(activations());

  // another program's window takes it: our application is deactivated
  ::Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 900, 500, 100, 100, 0, 0, 0);
  XSelectInput(d, other, StructureNotifyMask);
  XMapWindow(d, other);
  XEvent ev;
  do XNextEvent(d, &ev);
  while (ev.type != MapNotify);
  clear_seen();
  focus_from(d, other);
  ASSERT_TRUE(pump_until([&] { return GetActiveWindow() == nullptr; })) << describe(activations());
  pump_for(50);
  auto got = activations();
  // NCACTIVATE and ACTIVATE off, ACTIVATEAPP off for each of the thread's windows, KILLFOCUS
  ASSERT_EQ(got.size(), 5u) << describe(got);
  EXPECT_EQ(got[0], (Act{b, WM_NCACTIVATE, FALSE}));
  EXPECT_EQ(got[1], (Act{b, WM_ACTIVATE, WA_INACTIVE}));
  EXPECT_EQ(got[2].msg, (UINT)WM_ACTIVATEAPP);
  EXPECT_EQ(got[3].msg, (UINT)WM_ACTIVATEAPP);
  EXPECT_EQ(got[2].wp, (WPARAM)FALSE);
  EXPECT_NE(got[2].h, got[3].h);
  EXPECT_EQ(got[4], (Act{b, WM_KILLFOCUS, 0}));
  EXPECT_EQ(GetFocus(), nullptr);

  // and given back to the first window: the application is activated again
  clear_seen();
  focus_from(d, xa);
  ASSERT_TRUE(pump_until([&] { return GetActiveWindow() == a && GetFocus() == a; })) << describe(activations());
  pump_for(50);
  got = activations();
  ASSERT_EQ(got.size(), 5u) << describe(got);
  EXPECT_EQ(got[0].msg, (UINT)WM_ACTIVATEAPP);
  EXPECT_EQ(got[0].wp, (WPARAM)TRUE);
  EXPECT_EQ(got[1].msg, (UINT)WM_ACTIVATEAPP);
  EXPECT_EQ(got[2], (Act{a, WM_NCACTIVATE, TRUE}));
  EXPECT_EQ(got[3], (Act{a, WM_ACTIVATE, WA_ACTIVE}));
  EXPECT_EQ(got[4], (Act{a, WM_SETFOCUS, 0}));

  // the layer's own activation is not undone by the focus events it causes
  clear_seen();
  SetActiveWindow(b);
  settle();
  pump_for(200);
  EXPECT_EQ(GetActiveWindow(), b);
  ::Window f;
  int rev;
  XGetInputFocus(d, &f, &rev);
  EXPECT_EQ(f, xb);
  EXPECT_EQ(activations().size(), 6u) << describe(activations());

  XDestroyWindow(d, other);
  DestroyWindow(a);
  DestroyWindow(b);
}

// The typing test runs again under these settings (see x11.cmake): Xlib's own method,
// a method server that is not there, and none at all.
TEST(X11Input, InputMethodFollowsTheEnvironment) {
  NEED_X();
  const char* no = getenv("ZY_X11_NO_XIM");
  const char* mods = getenv("XMODIFIERS");
  if (no) {
    EXPECT_FALSE(plat::x11::input_method_open());
  } else if (!mods || std::string(mods) == "@im=none") {
    EXPECT_TRUE(plat::x11::input_method_open());  // Xlib's local method is always there
  }
  // whichever it is, a key typed into a focused window arrives as its character
  HWND h = color_window(WS_POPUP | WS_VISIBLE, 0, 100, 500, 200, 100, RGB(0, 90, 90));
  SetActiveWindow(h);
  settle();
  XConn conn;
  Display* d = conn.d;
  ASSERT_TRUE(d);
  KeyCode kc = XKeysymToKeycode(d, XK_q);
  clear_seen();
  XTestFakeKeyEvent(d, kc, True, 0);
  XTestFakeKeyEvent(d, kc, False, 0);
  XSync(d, False);
  // the release may come a little after the character
  ASSERT_TRUE(pump_until([&] { return !seen_of(h, {WM_CHAR}).empty() && seen_of(h, {WM_KEYUP}).size() == 1; }));
  auto chars = seen_of(h, {WM_CHAR});
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].wp, (WPARAM)'q');
  auto keys = seen_of(h, {WM_KEYDOWN, WM_KEYUP});
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].wp, (WPARAM)'Q');
  DestroyWindow(h);
}

namespace {

// A 16 x 16 picture: one colour with a transparent top row.
plat::DecodedImage picture(uint32_t argb, int hot_x = 0, int hot_y = 0) {
  plat::DecodedImage img;
  img.width = img.height = 16;
  img.has_alpha = true;
  img.pixels.assign(256, argb);
  for (int x = 0; x < 16; ++x) img.pixels[x] = 0;
  img.hot_x = hot_x;
  img.hot_y = hot_y;
  return img;
}

}  // namespace

TEST(X11Cursor, CursorFromAnImageShowsItsPicture) {
  NEED_X();
  HWND h = color_window(WS_POPUP | WS_VISIBLE, 0, 700, 400, 200, 150, RGB(1, 1, 1));
  settle();
  XConn conn;
  Display* d = conn.d;
  ASSERT_TRUE(d);
  int ev, er;
  ASSERT_TRUE(XFixesQueryExtension(d, &ev, &er));
  XTestFakeMotionEvent(d, 0, 750, 450, 0);
  XSync(d, False);
  pump_for(100);
  HCURSOR cur = (HCURSOR)plat::gdi_icon_from_image(picture(0xFF00C000u, 3, 5), true);
  ASSERT_TRUE(cur);
  SetCursor(cur);
  plat::x11::sync();
  XFixesCursorImage* ci = XFixesGetCursorImage(d);
  ASSERT_TRUE(ci);
  EXPECT_EQ(ci->width, 16);
  EXPECT_EQ(ci->height, 16);
  EXPECT_EQ(ci->xhot, 3);
  EXPECT_EQ(ci->yhot, 5);
  EXPECT_EQ((uint32_t)ci->pixels[8 * 16 + 8], 0xFF00C000u);
  EXPECT_EQ((uint32_t)ci->pixels[4], 0u);
  XFree(ci);
  // a system cursor again: no longer the picture
  SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
  plat::x11::sync();
  ci = XFixesGetCursorImage(d);
  ASSERT_TRUE(ci);
  EXPECT_FALSE(ci->width == 16 && ci->height == 16 && ci->xhot == 3 && ci->yhot == 5);
  XFree(ci);
  DestroyWindow(h);
}

TEST(X11Icon, WindowIconReachesTheWindowManager) {
  NEED_X();
  // half-transparent blue: the property holds straight, not premultiplied, colour
  HICON icon = plat::gdi_icon_from_image(picture(0x800000FFu), false);
  ASSERT_TRUE(icon);
  HWND h = color_window(WS_OVERLAPPEDWINDOW, 0, 300, 420, 240, 160, RGB(2, 2, 2));
  SendMessageA(h, WM_SETICON, ICON_BIG, (LPARAM)icon);
  ShowWindow(h, SW_SHOW);
  settle();
  XConn conn;
  Display* d = conn.d;
  ASSERT_TRUE(d);
  ::Window xw = find_xwin(d, 300, 420, 240);
  ASSERT_NE(xw, 0u);
  auto v = long_property(d, xw, "_NET_WM_ICON", XA_CARDINAL);
  ASSERT_EQ(v.size(), 2u + 256u);
  EXPECT_EQ(v[0], 16);
  EXPECT_EQ(v[1], 16);
  EXPECT_EQ((uint32_t)v[2 + 8 * 16 + 8], 0x800000FFu);
  EXPECT_EQ((uint32_t)v[2 + 3], 0u);
  // a new icon on the shown window reaches the manager at once
  HICON red = plat::gdi_icon_from_image(picture(0xFFFF0000u), false);
  ASSERT_TRUE(red);
  SendMessageA(h, WM_SETICON, ICON_BIG, (LPARAM)red);
  plat::x11::sync();
  v = long_property(d, xw, "_NET_WM_ICON", XA_CARDINAL);
  ASSERT_EQ(v.size(), 2u + 256u);
  EXPECT_EQ((uint32_t)v[2 + 8 * 16 + 8], 0xFFFF0000u);
  DestroyWindow(h);
  DestroyIcon(icon);
  DestroyIcon(red);
}

TEST(X11Drop, DropTargetsAddedToAShownWindowAreAnnounced) {
  NEED_X();
  HWND top = color_window(WS_POPUP | WS_VISIBLE, 0, 620, 150, 300, 200, RGB(10, 90, 10));
  settle();
  XConn conn;
  Display* d = conn.d;
  ASSERT_TRUE(d);
  ::Window xw = find_xwin(d, 620, 150, 300);
  ASSERT_NE(xw, 0u);
  EXPECT_EQ(xdnd_aware(d, xw), 0);
  // a child made later with the style
  HWND taker = CreateWindowExA(WS_EX_ACCEPTFILES, "ZyX11Color", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top,
                               nullptr, nullptr, nullptr);
  ASSERT_TRUE(taker);
  plat::x11::sync();
  EXPECT_EQ(xdnd_aware(d, xw), 5);
  DestroyWindow(taker);
  // a child given the style through its extended style, then losing it
  HWND plain = CreateWindowExA(0, "ZyX11Color", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, nullptr, nullptr,
                               nullptr);
  ASSERT_TRUE(plain);
  SetWindowLongA(plain, GWL_EXSTYLE, GetWindowLongA(plain, GWL_EXSTYLE) & ~WS_EX_ACCEPTFILES);
  plat::x11::sync();
  EXPECT_EQ(xdnd_aware(d, xw), 0);
  SetWindowLongA(plain, GWL_EXSTYLE, GetWindowLongA(plain, GWL_EXSTYLE) | WS_EX_ACCEPTFILES);
  plat::x11::sync();
  EXPECT_EQ(xdnd_aware(d, xw), 5);
  SetWindowLongA(plain, GWL_EXSTYLE, GetWindowLongA(plain, GWL_EXSTYLE) & ~WS_EX_ACCEPTFILES);
  plat::x11::sync();
  EXPECT_EQ(xdnd_aware(d, xw), 0);
  // the same through the framework's window
  {
    CWnd wnd;
    wnd.Attach(plain);
    wnd.DragAcceptFiles();
    plat::x11::sync();
    EXPECT_EQ(xdnd_aware(d, xw), 5);
    wnd.DragAcceptFiles(FALSE);
    plat::x11::sync();
    EXPECT_EQ(xdnd_aware(d, xw), 0);
    wnd.Detach();
  }
  DestroyWindow(top);
}
