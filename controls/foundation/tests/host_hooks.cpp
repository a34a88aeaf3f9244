// Input hooks rebroadcast as `hook_message`, and the message pass-through.
#include <gtest/gtest.h>

#include <plat/userheadless.h>

#include <string>
#include <vector>

#include "GlobalMsg.h"
#include "HookMgr.h"
#include "ZYControlsApp.h"
#include "host_fixture.h"

namespace {

// Injects headless keyboard and mouse input and checks the records that a subscribed window
// receives, then checks watchers placed ahead of another window's own procedure. In the Hooks
// tests the subscriber's window procedure copies each record through g_seen into the running
// test's vector, so the order is: install the hook, inject, pump, read seen. The pass-through test
// sends its messages directly and needs no pump.
std::vector<ZYNS::st_hook_msg_info>* g_seen = nullptr;

LRESULT CALLBACK Subscriber(HWND h, UINT m, WPARAM w, LPARAM l) {
  // The zero check matters because an unregistered hook_message would equal WM_NULL, and w would
  // then be read as a record pointer. The record is copied at once, so seen does not depend on how
  // long the sender keeps it.
  if (::hook_message && m == ::hook_message && g_seen) g_seen->push_back(*(ZYNS::st_hook_msg_info*)w);
  return DefWindowProcA(h, m, w, l);
}

struct Hooks : ::testing::Test {
  std::vector<ZYNS::st_hook_msg_info> seen;
  HWND sub = nullptr;
  void SetUp() override {
    if (!::hook_message) ZYNS::RegisterGlobalMessages();
    WNDCLASSA wc{};
    wc.lpfnWndProc = Subscriber;
    wc.lpszClassName = "host_hook_subscriber";
    // Runs again for each test; registering the name a second time fails, and the class from the
    // first time stays usable.
    RegisterClassA(&wc);
    sub = CreateWindowExA(0, "host_hook_subscriber", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ZYNS::clibc_mgr.Subscribe(::hook_message, sub);
    ZYNS::clibc_mgr.Subscribe(::hook_message, sub);  // twice: called once
    g_seen = &seen;
  }
  void TearDown() override {
    // Cleared first, so that a late broadcast cannot write into a vector that is about to go away
    // with the fixture.
    g_seen = nullptr;
    ZYNS::hook_mgr.ReleaseKeyboardHook();
    ZYNS::hook_mgr.ReleaseMouseHook();
    // Unsubscribes while the window still exists, so the manager is not left with a dead handle.
    ZYNS::clibc_mgr.Unsubscribe(::hook_message, sub);
    DestroyWindow(sub);
  }
};

TEST_F(Hooks, AHeldKeyIsOneFirstDownThenRepeats) {
  host_test::Host host;
  // Keyboard input goes to the focus window, so the host takes the focus before any key is
  // injected.
  SetFocus(host.hwnd);
  EXPECT_EQ(ZYNS::hook_mgr.InitKeyboardHook(), 1);
  EXPECT_EQ(ZYNS::hook_mgr.InitKeyboardHook(), 0);  // one subscriber
  plat::headless::key_down('K');
  plat::headless::key_down('K');  // auto-repeat
  plat::headless::key_down('K');
  plat::headless::key_up('K');
  plat::headless::pump();
  // Three downs and one up. If the double Subscribe in SetUp counted twice, there would be 8.
  ASSERT_EQ(seen.size(), 4u);
  int first = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(seen[i].message, (UINT)WM_KEYDOWN);
    EXPECT_EQ(seen[i].param1, (UINT)'K');
    first += ZYNS::IsFirstKeyDown(seen[i].param2);
  }
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(ZYNS::IsFirstKeyDown(seen[0].param2));
  EXPECT_EQ(seen[3].message, (UINT)WM_KEYUP);
  EXPECT_EQ(ZYNS::hook_mgr.ReleaseKeyboardHook(), 1);
  EXPECT_EQ(ZYNS::hook_mgr.ReleaseKeyboardHook(), 0);
  seen.clear();
  plat::headless::press('K');
  plat::headless::pump();
  EXPECT_TRUE(seen.empty());  // released: nothing more
}

TEST_F(Hooks, MouseEventsAsTheirClientMessagesWithTheScreenPoint) {
  host_test::Host host(100, 100, 300, 200);
  EXPECT_EQ(ZYNS::hook_mgr.InitMouseHook(), 1);
  EXPECT_EQ(ZYNS::hook_mgr.InitMouseHook(), 0);
  using plat::headless::button;
  struct Case {
    const char* what;
    void (*inject)();
    UINT expect;  // the last broadcast other than a move, 0 for none
  } cases[] = {
      {"move", [] { plat::headless::move(150, 160); }, WM_MOUSEMOVE},
      {"left down", [] { button(150, 160, 0, true); }, WM_LBUTTONDOWN},
      {"left up", [] { button(150, 160, 0, false); }, WM_LBUTTONUP},
      {"right down", [] { button(150, 160, 1, true); }, WM_RBUTTONDOWN},
      {"right up", [] { button(150, 160, 1, false); }, 0},
      {"middle down", [] { button(150, 160, 2, true); }, WM_MBUTTONDOWN},
      {"middle up", [] { button(150, 160, 2, false); }, 0},
      {"wheel", [] { plat::headless::wheel(150, 160, 120); }, 0},
  };
  for (const Case& c : cases) {
    seen.clear();
    c.inject();
    plat::headless::pump();
    const ZYNS::st_hook_msg_info* last = nullptr;
    // A button or wheel injection may bring moves with it, so moves are passed over unless the
    // case is about a move.
    for (auto& s : seen)
      if (s.message != WM_MOUSEMOVE || c.expect == WM_MOUSEMOVE) last = &s;
    if (!c.expect) {
      EXPECT_EQ(last, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(last, nullptr) << c.what;
    EXPECT_EQ(last->message, c.expect) << c.what;
    // x is in the low word and y in the high word: 160 * 65536 + 150. The host stands at (100,
    // 100), so client coordinates would have been (50, 60).
    EXPECT_EQ(last->param1, (UINT)MAKELONG(150, 160)) << c.what;
    EXPECT_EQ(last->param2, 0u) << c.what;
  }
  // a non-client left click is broadcast as WM_LBUTTONDOWN with the screen point
  HWND framed = CreateWindowExA(0, "host_hook_subscriber", "framed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300, 200, 150, nullptr,
                                nullptr, nullptr, nullptr);
  RECT wr;
  GetWindowRect(framed, &wr);
  int cx = wr.left + 60, cy = wr.top + 8;  // on the caption
  ASSERT_EQ(SendMessageA(framed, WM_NCHITTEST, 0, MAKELPARAM(cx, cy)), HTCAPTION);
  plat::headless::move(cx, cy);
  plat::headless::pump();
  // Drops the broadcasts of the approaching move, so that the front record below belongs to the
  // click.
  seen.clear();
  button(cx, cy, 0, true);  // both before the pump: the press on a caption starts a move loop
  button(cx, cy, 0, false);
  plat::headless::pump();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().message, (UINT)WM_LBUTTONDOWN);
  EXPECT_EQ(seen.front().param1, (UINT)MAKELONG(cx, cy));
  DestroyWindow(framed);
}

// ---- pass-through ----------------------------------------------------------------------------
struct Watcher : ZYNS::IMsgPassHandleInterface {
  std::vector<UINT> seen;
  LRESULT PassMsgProcBegin(HWND, UINT m, WPARAM, LPARAM) override {
    // Keeps only WM_APP and above, so the system's own messages to the window cannot upset the
    // exact counts.
    if (m >= WM_APP) seen.push_back(m);
    return 0;
  }
  LRESULT PassMsgProcEnd(HWND, UINT, WPARAM, LPARAM) override { return 0; }
};

TEST(MsgPass, SubscribersSeeMessagesBeforeTheWindow) {
  ZYNS::CWndMsgPassHandle::Init();
  // Static because a lambda used as a window procedure cannot capture; it is therefore cleared for
  // each run of the test.
  static std::vector<UINT> own;
  own.clear();
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m >= WM_APP) {
      own.push_back(m);
      // A marker that tells the window's own answer from the 1 given when no handle is in the map.
      return 42;
    }
    return DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "host_pass_target";
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "host_pass_target", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ZYNS::CWndMsgPassHandle pass, second;
  Watcher a, b;
  EXPECT_EQ(pass.Start(nullptr), 0);
  ASSERT_EQ(pass.Start(h), 1);
  EXPECT_EQ(second.Start(h), 0);  // one handle per window
  EXPECT_EQ(ZYNS::CWndMsgPassHandle::GetHandle(h), &pass);
  pass.Add(&a);
  pass.Add(&a);  // twice: one call
  pass.Add(&b);
  EXPECT_EQ(SendMessageA(h, WM_APP + 1, 0, 0), 42);
  EXPECT_EQ(a.seen, (std::vector<UINT>{WM_APP + 1}));
  EXPECT_EQ(b.seen, (std::vector<UINT>{WM_APP + 1}));
  pass.Del(&a);
  SendMessageA(h, WM_APP + 2, 0, 0);
  EXPECT_EQ(a.seen.size(), 1u);
  EXPECT_EQ(b.seen.size(), 2u);
  // the handle left the map: 1 and no procedure
  ZYNS::CWndMsgPassHandle::DelHandle(h);
  // The window is still hooked but has no handle to go through, so neither b nor own receives
  // WM_APP + 3.
  EXPECT_EQ(SendMessageA(h, WM_APP + 3, 0, 0), 1);
  EXPECT_EQ(own, (std::vector<UINT>{WM_APP + 1, WM_APP + 2}));
  // Puts the handle back in the map before Stop, which then restores the window's procedure: the
  // next message is answered with 42 and b no longer sees it.
  ZYNS::CWndMsgPassHandle::AddHandle(h, &pass);
  pass.Stop();  // the window's own procedure again
  EXPECT_EQ(SendMessageA(h, WM_APP + 4, 0, 0), 42);
  EXPECT_EQ(b.seen.size(), 2u);
  // Stop after the window died only leaves the map
  ASSERT_EQ(pass.Start(h), 1);
  // Destroyed while still attached, so Stop has no window left to restore and must only remove the
  // map entry.
  DestroyWindow(h);
  pass.Stop();
  EXPECT_EQ(ZYNS::CWndMsgPassHandle::GetHandle(h), nullptr);
  ZYNS::CWndMsgPassHandle::Release();
  EXPECT_EQ(ZYNS::CWndMsgPassHandle::GetHandle(h), nullptr);
}

}  // namespace
