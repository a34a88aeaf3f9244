// Message-sequence recording for window tests: a window procedure that logs what it
// receives, and a comparison against a table of expected messages.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "plat/userheadless.h"
#include "plat/winuser.h"
#include <chrono>
#include <thread>

DWORD GetCurrentThreadId();
inline DWORD plat_test_tid() { return GetCurrentThreadId(); }
// The folder for test screenshots, made on first use.
inline std::string shots_dir() {
  std::string d = std::string(ZY_TEST_BIN_DIR) + "/shots";
  mkdir(d.c_str(), 0755);
  return d;
}
inline void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace msgrec {

enum Flags : unsigned {
  sent = 1,       // reached the procedure by SendMessage (or a call of the layer)
  posted = 2,     // reached it through DispatchMessage
  wparam = 4,     // compare wParam
  lparam = 8,     // compare lParam
  optional = 16,  // may be missing
};

struct Msg {
  UINT msg;
  unsigned flags;
  WPARAM wp = 0;
  LPARAM lp = 0;
  HWND hwnd = nullptr;  // null: any window
};

struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  bool posted;
};

inline std::mutex& mu() {
  static std::mutex m;
  return m;
}
inline std::vector<Seen>& log() {
  static std::vector<Seen> v;
  return v;
}
inline const MSG*& dispatching() {
  thread_local const MSG* d = nullptr;
  return d;
}
inline int& depth() {
  thread_local int d = 0;
  return d;
}

// Tables of expected messages join with +.
inline std::vector<Msg> operator+(std::vector<Msg> a, const std::vector<Msg>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Common sequences, shared by the tests that expect them. `h`: the window (null: any).
// Creation of a top-level window, up to WM_CREATE.
inline std::vector<Msg> create_top_seq(HWND h = nullptr) {
  return {{WM_GETMINMAXINFO, sent, 0, 0, h},
          {WM_NCCREATE, sent, 0, 0, h},
          {WM_NCCALCSIZE, sent | wparam, 0, 0, h},
          {WM_CREATE, sent, 0, 0, h}};
}
// Creation of a child window, up to WM_CREATE (no WM_GETMINMAXINFO).
inline std::vector<Msg> create_child_seq(HWND h = nullptr) {
  return {{WM_NCCREATE, sent, 0, 0, h}, {WM_NCCALCSIZE, sent | wparam, 0, 0, h}, {WM_CREATE, sent, 0, 0, h}};
}
// A top-level window gaining (or losing) the activation; WM_ACTIVATEAPP only when the
// thread's activation changes, which depends on what ran before.
inline std::vector<Msg> activate_seq(bool on, HWND h = nullptr) {
  if (on)
    return {{WM_ACTIVATEAPP, sent | wparam | optional, 1, 0, h},
            {WM_NCACTIVATE, sent | wparam, 1, 0, h},
            {WM_ACTIVATE, sent | wparam, WA_ACTIVE, 0, h},
            {WM_SETFOCUS, sent, 0, 0, h}};
  return {{WM_NCACTIVATE, sent | wparam, 0, 0, h},
          {WM_ACTIVATE, sent | wparam, WA_INACTIVE, 0, h},
          {WM_ACTIVATEAPP, sent | wparam | optional, 0, 0, h},
          {WM_KILLFOCUS, sent, 0, 0, h}};
}
// A change of size by SetWindowPos, up to WM_WINDOWPOSCHANGED.
inline std::vector<Msg> resize_seq(HWND h = nullptr) {
  return {{WM_WINDOWPOSCHANGING, sent, 0, 0, h},
          {WM_GETMINMAXINFO, sent, 0, 0, h},
          {WM_NCCALCSIZE, sent | wparam, 1, 0, h},
          {WM_WINDOWPOSCHANGED, sent, 0, 0, h}};
}

inline void record(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  bool posted = false;
  const MSG* d = dispatching();
  if (d && depth() == 1 && d->hwnd == h && d->message == m && d->wParam == wp && d->lParam == lp) posted = true;
  std::lock_guard<std::mutex> lk(mu());
  log().push_back(Seen{h, m, wp, lp, posted});
}

inline LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  ++depth();
  record(h, m, wp, lp);
  LRESULT r = DefWindowProcA(h, m, wp, lp);
  --depth();
  return r;
}

inline void flush() {
  std::lock_guard<std::mutex> lk(mu());
  log().clear();
}

inline std::vector<Seen> take() {
  std::lock_guard<std::mutex> lk(mu());
  auto v = log();
  log().clear();
  return v;
}

// One message through the test's loop, marking what is dispatched.
inline bool pump_one() {
  MSG m;
  if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) return false;
  if (m.message == WM_QUIT) {
    PostQuitMessage((int)m.wParam);
    return false;
  }
  TranslateMessage(&m);
  const MSG* prev = dispatching();
  int saved = depth();
  dispatching() = &m;
  depth() = 0;
  DispatchMessageA(&m);
  dispatching() = prev;
  depth() = saved;
  return true;
}

inline int pump() {
  plat::headless::set_pump_one(&pump_one);
  return plat::headless::pump(10000);
}

inline std::string name(UINT m) {
  static const std::pair<UINT, const char*> names[] = {
      {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"}, {WM_MOVE, "WM_MOVE"}, {WM_SIZE, "WM_SIZE"},
      {WM_ACTIVATE, "WM_ACTIVATE"}, {WM_SETFOCUS, "WM_SETFOCUS"}, {WM_KILLFOCUS, "WM_KILLFOCUS"},
      {WM_SHOWWINDOW, "WM_SHOWWINDOW"}, {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
      {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"}, {WM_NCCREATE, "WM_NCCREATE"}, {WM_NCDESTROY, "WM_NCDESTROY"},
      {WM_NCCALCSIZE, "WM_NCCALCSIZE"}, {WM_NCACTIVATE, "WM_NCACTIVATE"}, {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
      {WM_MOUSEMOVE, "WM_MOUSEMOVE"}, {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"},
      {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"}, {WM_MOUSELEAVE, "WM_MOUSELEAVE"}, {WM_MOUSEHOVER, "WM_MOUSEHOVER"},
      {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"}, {WM_KEYDOWN, "WM_KEYDOWN"}, {WM_KEYUP, "WM_KEYUP"},
      {WM_CHAR, "WM_CHAR"}, {WM_TIMER, "WM_TIMER"}, {WM_PAINT, "WM_PAINT"}, {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
      {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"}, {WM_CLOSE, "WM_CLOSE"}, {WM_ERASEBKGND, "WM_ERASEBKGND"},
      {WM_NCPAINT, "WM_NCPAINT"}, {WM_SETCURSOR, "WM_SETCURSOR"}, {WM_NCHITTEST, "WM_NCHITTEST"},
      {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"}, {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"}, {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
      {WM_ENTERSIZEMOVE, "WM_ENTERSIZEMOVE"}, {WM_EXITSIZEMOVE, "WM_EXITSIZEMOVE"}, {WM_MOVING, "WM_MOVING"},
      {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"}, {WM_USER, "WM_USER"}, {WM_COPYDATA, "WM_COPYDATA"}};
  for (auto& n : names)
    if (n.first == m) return n.second;
  std::ostringstream o;
  o << "0x" << std::hex << m;
  return o.str();
}

inline std::string dump(const std::vector<Seen>& v) {
  std::ostringstream o;
  for (auto& s : v)
    o << "  " << name(s.msg) << (s.posted ? " posted" : " sent") << " wp=" << s.wp << " lp=" << s.lp << " hwnd=" << s.hwnd
      << "\n";
  return o.str();
}

// Compares what was seen with the table of expected messages, in order.
inline ::testing::AssertionResult matches(const std::vector<Seen>& seen, const std::vector<Msg>& want) {
  size_t i = 0;
  for (size_t k = 0; k < want.size(); ++k) {
    const Msg& w = want[k];
    auto same = [&](const Seen& s) {
      if (s.msg != w.msg) return false;
      if (w.hwnd && s.hwnd != w.hwnd) return false;
      if ((w.flags & wparam) && s.wp != w.wp) return false;
      if ((w.flags & lparam) && s.lp != w.lp) return false;
      if ((w.flags & posted) && !s.posted) return false;
      if ((w.flags & sent) && s.posted) return false;
      return true;
    };
    if (i < seen.size() && same(seen[i])) {
      ++i;
      continue;
    }
    if (w.flags & optional) continue;
    return ::testing::AssertionFailure() << "expected " << name(w.msg) << " (entry " << k << ") at position " << i
                                         << "; seen:\n" << dump(seen);
  }
  if (i != seen.size())
    return ::testing::AssertionFailure() << "unexpected " << name(seen[i].msg) << " at position " << i << "; seen:\n"
                                         << dump(seen);
  return ::testing::AssertionSuccess();
}

inline ATOM register_class(const char* name, UINT style = 0, WNDPROC p = proc) {
  WNDCLASSA wc{};
  wc.style = style;
  wc.lpfnWndProc = p;
  wc.lpszClassName = name;
  ATOM a = RegisterClassA(&wc);
  if (!a) {
    WNDCLASSA old;
    if (GetClassInfoA(nullptr, name, &old)) return 1;
  }
  return a;
}

}  // namespace msgrec
