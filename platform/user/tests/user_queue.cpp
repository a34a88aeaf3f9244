// Queues: read order, filters, timers, quitting, sends across threads, waits.
#include <atomic>
#include <condition_variable>
#include <future>

#include "msgrec.h"
#include "plat/kobject.h"

using namespace msgrec;

namespace {

// Polls a flag of another thread until it holds or ten seconds ran out.
template <class Pred>
bool eventually(Pred pred) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!pred() && std::chrono::steady_clock::now() < end) sleep_ms(1);
  return pred();
}


HWND make_window(const char* cls, WNDPROC p = proc, DWORD style = WS_POPUP | WS_VISIBLE) {
  register_class(cls, 0, p);
  return CreateWindowExA(0, cls, "", style, 10, 10, 200, 100, nullptr, nullptr, nullptr, nullptr);
}

// A window on a thread of its own, running a message loop until WM_QUIT.
struct WindowThread {
  std::thread t;
  std::promise<HWND> ready;
  DWORD tid = 0;
  HWND hwnd = nullptr;
  explicit WindowThread(const char* cls, WNDPROC p) {
    auto f = ready.get_future();
    t = std::thread([this, cls, p] {
      HWND h = make_window(cls, p, WS_POPUP);
      tid = GetWindowThreadProcessId(h, nullptr);
      ready.set_value(h);
      MSG m;
      while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
      DestroyWindow(h);
    });
    hwnd = f.get();
  }
  ~WindowThread() {
    PostThreadMessageA(tid, WM_QUIT, 0, 0);
    t.join();
  }
};

// A kernel waitable for MsgWaitForMultipleObjects: a manual-reset flag.
struct Flag : plat::Waitable {
  bool on = false;
  int kind() const override { return plat::KOBJ_EVENT; }
  bool signaled_locked(DWORD) const override { return on; }
  void set() {
    std::lock_guard<std::mutex> lk(plat::wait_mutex());
    on = true;
    wake_waiters_locked();
  }
};

}  // namespace

TEST(UserQueue, PostedBeforePaintAndTimersCoalesce) {
  HWND h = make_window("QOrder");
  pump();
  flush();
  InvalidateRect(h, nullptr, FALSE);
  ASSERT_TRUE(SetTimer(h, 5, 300, nullptr));
  sleep_ms(700);  // due twice over
  PostMessageA(h, WM_USER, 1, 2);
  pump();
  std::vector<Seen> seen;
  for (auto& s : take())
    if (s.msg == WM_USER || s.msg == WM_PAINT || s.msg == WM_TIMER) seen.push_back(s);
  EXPECT_TRUE(matches(seen, {{WM_USER, posted | wparam | lparam, 1, 2},
                             {WM_PAINT, posted},
                             {WM_TIMER, posted | wparam, 5}}));
  // the next tick comes a period later, not at once
  pump();
  EXPECT_TRUE(take().empty());
  ASSERT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_TIMER), WAIT_OBJECT_0);
  pump();
  auto later = take();
  ASSERT_FALSE(later.empty());
  EXPECT_EQ(later[0].msg, (UINT)WM_TIMER);
  KillTimer(h, 5);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 350, QS_TIMER), (DWORD)WAIT_TIMEOUT);
  pump();
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(KillTimer(h, 5));
  DestroyWindow(h);
}

TEST(UserQueue, FiltersNoRemoveAndQuit) {
  HWND h = make_window("QFilter");
  pump();
  PostMessageA(h, WM_USER + 1, 0, 0);
  PostMessageA(h, WM_USER + 2, 0, 0);
  PostThreadMessageA(GetWindowThreadProcessId(h, nullptr), WM_USER + 3, 0, 0);
  MSG m;
  // a range skips the first message; PM_NOREMOVE leaves it
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 2, WM_USER + 3, PM_NOREMOVE));
  EXPECT_EQ(m.message, (UINT)(WM_USER + 2));
  ASSERT_TRUE(PeekMessageA(&m, (HWND)(LONG_PTR)-1, 0, 0, PM_REMOVE));  // thread messages only
  EXPECT_EQ(m.message, (UINT)(WM_USER + 3));
  EXPECT_EQ(m.hwnd, nullptr);
  EXPECT_EQ(DispatchMessageA(&m), 0);  // not dispatched anywhere
  PostQuitMessage(3);
  // WM_QUIT comes after the posted messages
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(m.message, (UINT)(WM_USER + 1));
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(m.message, (UINT)(WM_USER + 2));
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
  EXPECT_EQ(m.message, (UINT)WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(GetMessageA(&m, (HWND)(uintptr_t)0x12340, 0, 0), -1);  // no such window
  EXPECT_FALSE(PostMessageA((HWND)(uintptr_t)0x12340, WM_USER, 0, 0));
  DestroyWindow(h);
}

namespace {
UINT g_timer_calls = 0;
void CALLBACK on_timer(HWND, UINT msg, UINT_PTR, DWORD) {
  if (msg == WM_TIMER) ++g_timer_calls;
}
}  // namespace

TEST(UserQueue, TimerProcAndThreadTimer) {
  UINT_PTR id = SetTimer(nullptr, 0, 10, on_timer);
  ASSERT_NE(id, 0u);
  ASSERT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_TIMER), WAIT_OBJECT_0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)WM_TIMER);
  EXPECT_EQ(m.wParam, id);
  DispatchMessageA(&m);
  EXPECT_EQ(g_timer_calls, 1u);
  // a timer killed after its message was read is not delivered
  ASSERT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_TIMER), WAIT_OBJECT_0);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_TRUE(KillTimer(nullptr, id));
  DispatchMessageA(&m);
  EXPECT_EQ(g_timer_calls, 1u);
}

// ---- sends across threads ----------------------------------------------------------------
namespace {
HWND g_main_window;
std::atomic<int> g_b_step{0};
LRESULT CALLBACK b_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) {
    // the sender is blocked in its SendMessage to us: send back to it
    LRESULT r = SendMessageA(g_main_window, WM_USER + 1, wp, 0);
    return r + 1;
  }
  return DefWindowProcA(h, m, wp, lp);
}
LRESULT CALLBACK a_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER + 1) {
    EXPECT_TRUE(InSendMessage());
    return (LRESULT)wp * 10;
  }
  return DefWindowProcA(h, m, wp, lp);
}
}  // namespace

TEST(UserQueue, SendBackToBlockedSenderDoesNotDeadlock) {
  g_main_window = make_window("QSendA", a_proc, WS_POPUP);
  WindowThread b("QSendB", b_proc);
  EXPECT_EQ(SendMessageA(b.hwnd, WM_USER, 4, 0), 41);
  EXPECT_FALSE(InSendMessage());
  DestroyWindow(g_main_window);
}

namespace {
std::atomic<bool> g_in_modal{false};
std::vector<std::string> g_order;
std::mutex g_order_m;
void note(const std::string& s) {
  std::lock_guard<std::mutex> lk(g_order_m);
  g_order.push_back(s);
}
LRESULT CALLBACK modal_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) {
    note("modal begins");
    g_in_modal = true;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {  // a nested modal loop
      if (msg.message == WM_USER + 3) break;
      DispatchMessageA(&msg);
    }
    note("modal ends");
    return 7;
  }
  if (m == WM_USER + 2) {
    note("served in modal");
    return 9;
  }
  return DefWindowProcA(h, m, wp, lp);
}
}  // namespace

TEST(UserQueue, SendServedInsideNestedModalLoop) {
  WindowThread b("QModal", modal_proc);
  auto first = std::async(std::launch::async, [&] { return SendMessageA(b.hwnd, WM_USER, 0, 0); });
  ASSERT_TRUE(eventually([] { return g_in_modal.load(); }));
  LRESULT second = SendMessageA(b.hwnd, WM_USER + 2, 0, 0);  // answered while the first waits
  EXPECT_EQ(second, 9);
  EXPECT_EQ(first.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  PostMessageA(b.hwnd, WM_USER + 3, 0, 0);
  EXPECT_EQ(first.get(), 7);
  EXPECT_EQ(g_order, (std::vector<std::string>{"modal begins", "served in modal", "modal ends"}));
}

namespace {
std::atomic<bool> g_release{false};
std::atomic<int> g_slow_done{0};
LRESULT CALLBACK slow_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) {
    if (wp == 1) ReplyMessage(42);  // the sender goes on at once
    while (!g_release) sleep_ms(1);
    ++g_slow_done;
    return 5;
  }
  return DefWindowProcA(h, m, wp, lp);
}
}  // namespace

TEST(UserQueue, TimeoutReplyAndNotify) {
  g_release = false;
  g_slow_done = 0;
  WindowThread b("QSlow", slow_proc);
  DWORD_PTR r = 99;
  EXPECT_EQ(SendMessageTimeoutA(b.hwnd, WM_USER, 0, 0, SMTO_NORMAL, 50, &r), 0);  // the receiver is busy
  g_release = true;
  ASSERT_TRUE(eventually([] { return g_slow_done.load() == 1; }));  // the timed-out send has ended
  g_release = false;
  EXPECT_EQ(SendMessageA(b.hwnd, WM_USER, 1, 0), 42);  // ReplyMessage answered early
  g_release = true;
  EXPECT_TRUE(SendNotifyMessageA(b.hwnd, WM_USER, 0, 0));  // does not wait
  EXPECT_NE(SendMessageTimeoutA(b.hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &r), 0);
}

TEST(UserQueue, PostThreadMessageAcrossThreads) {
  std::promise<DWORD> tid;
  std::promise<UINT> got;
  std::thread t([&] {
    MSG m;
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
    tid.set_value(plat_test_tid());
    GetMessageA(&m, nullptr, 0, 0);
    got.set_value(m.message);
  });
  DWORD id = tid.get_future().get();
  EXPECT_TRUE(PostThreadMessageA(id, WM_USER + 9, 0, 0));
  EXPECT_EQ(got.get_future().get(), (UINT)(WM_USER + 9));
  t.join();
  EXPECT_FALSE(PostThreadMessageA(0x7FFFFFF0u, WM_USER, 0, 0));
}

TEST(UserQueue, SendToWindowOfEndedThreadReturns) {
  std::promise<HWND> made;
  std::thread t([&] {
    made.set_value(make_window("QGone", proc, WS_POPUP));
  });
  HWND h = made.get_future().get();
  t.join();
  EXPECT_FALSE(IsWindow(h));  // went with its thread
  EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 0);
}

TEST(UserQueue, MsgWaitServesSendsAndWakesOnObjectsAndMessages) {
  auto flag = std::make_shared<Flag>();
  HANDLE hf = plat::kernel_handle_add(flag);
  ASSERT_TRUE(hf);
  HWND h = make_window("QMsgWait", a_proc, WS_POPUP);
  pump();
  // a send from another thread is served during the wait, then the object ends it
  auto sender = std::async(std::launch::async, [&] {
    LRESULT r = SendMessageA(h, WM_USER + 1, 3, 0);
    flag->set();
    return r;
  });
  DWORD r = MsgWaitForMultipleObjects(1, &hf, FALSE, 5000, QS_POSTMESSAGE);
  EXPECT_EQ(r, WAIT_OBJECT_0);
  EXPECT_EQ(sender.get(), 30);
  // a posted message ends the wait with WAIT_OBJECT_0 + n
  auto flag2 = std::make_shared<Flag>();
  HANDLE hf2 = plat::kernel_handle_add(flag2);
  std::thread poster([&] {
    eventually([&] { return plat::waiting_threads(hf2) == 1; });  // the wait has begun
    PostMessageA(h, WM_USER, 0, 0);
  });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &hf2, FALSE, 5000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  poster.join();
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &hf2, FALSE, 20, QS_KEY), (DWORD)WAIT_TIMEOUT);
  HANDLE bad = (HANDLE)(uintptr_t)0x7FF00;
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &bad, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
  DestroyWindow(h);
}

// A send that arrives during the wait ends it when the mask asks for sends: served, and
// WAIT_OBJECT_0 + n long before the time-out.
TEST(UserQueue, MsgWaitReturnsForAnIncomingSend) {
  HWND h = make_window("QMsgWaitSend", a_proc, WS_POPUP);
  pump();
  auto flag = std::make_shared<Flag>();
  HANDLE hf = plat::kernel_handle_add(flag);
  for (DWORD mask : {(DWORD)QS_SENDMESSAGE, (DWORD)QS_ALLINPUT}) {
    SCOPED_TRACE(mask);
    auto sender = std::async(std::launch::async, [&] { return SendMessageA(h, WM_USER + 1, 4, 0); });
    auto t0 = std::chrono::steady_clock::now();
    DWORD r = MsgWaitForMultipleObjects(1, &hf, FALSE, 10000, mask);
    EXPECT_EQ(r, WAIT_OBJECT_0 + 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    // served by the wait (or by the next look at the queue if it came just after)
    MSG m;
    while (sender.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(sender.get(), 40);
  }
  DestroyWindow(h);
}

namespace {
int g_hook_calls = 0;
HHOOK g_gm_hook;
LRESULT CALLBACK getmsg_hook(int code, WPARAM wp, LPARAM lp) {
  auto* m = (MSG*)lp;
  if (m->message == WM_USER + 5) {
    ++g_hook_calls;
    m->wParam = 77;  // hooks may change the message
  }
  return CallNextHookEx(g_gm_hook, code, wp, lp);
}
}  // namespace

TEST(UserQueue, GetMessageHookSeesAndChanges) {
  g_gm_hook = SetWindowsHookExA(WH_GETMESSAGE, getmsg_hook, nullptr, GetWindowThreadProcessId(make_window("QHook"), nullptr));
  ASSERT_TRUE(g_gm_hook);
  PostThreadMessageA(plat_test_tid(), WM_USER + 5, 1, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, (HWND)(LONG_PTR)-1, WM_USER + 5, WM_USER + 5, PM_REMOVE));
  EXPECT_EQ(m.wParam, 77u);
  EXPECT_EQ(g_hook_calls, 1);
  EXPECT_TRUE(UnhookWindowsHookEx(g_gm_hook));
  EXPECT_FALSE(UnhookWindowsHookEx(g_gm_hook));
}
