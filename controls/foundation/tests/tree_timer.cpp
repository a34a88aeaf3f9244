// Element timers: starts and stops, one-shot restarts, member pointers that adjust `this`,
// and owners destroyed while their timer runs or their callback is running.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "Timer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waits for the condition with a generous bound.
bool WaitFor(const std::function<bool()>& cond, int seconds = 10) {
  auto end = Clock::now() + std::chrono::seconds(seconds);
  while (!cond()) {
    if (Clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

// What a callback saw; outlives the owners.
struct Seen {
  std::atomic<int> calls{0};
  std::atomic<UINT> last_id{0};
  std::atomic<DWORD> thread{0};
  std::atomic<bool> running{false};
  std::atomic<int> entered{0};
  std::atomic<int> finished{0};
};

struct Owner {
  explicit Owner(Seen* s, bool one_shot = false, int busy_ms = 0)
      : seen(s), one_shot(one_shot), busy_ms(busy_ms), t(this, &Owner::OnTimer) {}
  void OnTimer(UINT id) {
    ++seen->entered;
    seen->running = true;
    seen->last_id = id;
    seen->thread = GetCurrentThreadId();
    if (one_shot) t.Stop();  // so that Start works again
    if (busy_ms) Sleep(busy_ms);  // a long callback
    ++seen->calls;
    seen->running = false;
    ++seen->finished;
  }
  Seen* seen;
  bool one_shot;
  int busy_ms;
  ZYNS::timer<Owner> t;
};

TEST(ElementTimer, StartTwiceStopUnstartedAndIds) {
  Seen seen;
  Owner o(&seen);
  EXPECT_EQ(o.t.GetId(), 0u);
  EXPECT_EQ(o.t.Stop(), 1);  // never ran
  EXPECT_EQ(o.t.Start(5, TIME_PERIODIC), 1);
  UINT id = o.t.GetId();
  EXPECT_NE(id, 0u);
  EXPECT_EQ(o.t.GetThreadId(), GetCurrentThreadId());
  EXPECT_EQ(o.t.Start(5, TIME_PERIODIC), 0);  // refused, not restarted
  EXPECT_EQ(o.t.GetId(), id);
  ASSERT_TRUE(WaitFor([&] { return seen.calls >= 3; }));
  EXPECT_EQ(seen.last_id.load(), id);
  EXPECT_NE(seen.thread.load(), GetCurrentThreadId());  // the system's timer thread
  EXPECT_EQ(o.t.Stop(), 1);
  EXPECT_EQ(o.t.GetId(), 0u);
  EXPECT_EQ(o.t.GetThreadId(), 0u);
  int n = seen.calls;
  EXPECT_EQ(timeKillEvent(id), (MMRESULT)MMSYSERR_INVALPARAM);  // the only system timer is gone
  EXPECT_EQ(seen.calls.load(), n);
  EXPECT_EQ(o.t.Start(0, TIME_ONESHOT), 0);  // the system gives no timer
  EXPECT_EQ(o.t.GetId(), 0u);
}

TEST(ElementTimer, OneShotThatStoppedItselfStartsAgain) {
  Seen seen;
  Owner o(&seen, true);
  for (int round = 1; round <= 3; ++round) {
    ASSERT_EQ(o.t.Start(1, TIME_ONESHOT), 1) << round;
    ASSERT_TRUE(WaitFor([&] { return seen.finished == round; })) << round;
    EXPECT_EQ(o.t.GetId(), 0u);
  }
  EXPECT_EQ(seen.calls.load(), 3);
}

// An owner with two bases whose callback is a member of the second: the member pointer
// carries the adjustment of `this`.
struct First {
  virtual ~First() = default;
  int pad[5] = {1, 2, 3, 4, 5};
};
struct Second {
  virtual ~Second() = default;
  std::atomic<const void*> self{nullptr};
  std::atomic<int> marker{0};
  int value = 77;
  void OnTick(UINT) {
    self = this;
    marker = value;
  }
};
struct Both : First, Second {
  Both() : t(this, &Both::OnTick) {}
  ZYNS::timer<Both> t;
};

TEST(ElementTimer, MemberOfASecondBaseGetsItsOwnThis) {
  Both b;
  ASSERT_EQ(b.t.Start(1, TIME_ONESHOT), 1);
  ASSERT_TRUE(WaitFor([&] { return b.marker != 0; }));
  EXPECT_EQ(b.self.load(), static_cast<Second*>(&b));
  EXPECT_NE((const void*)static_cast<Second*>(&b), (const void*)&b);
  EXPECT_EQ(b.marker.load(), 77);
  b.t.Stop();
}

TEST(ElementTimer, OwnerDestroyedWithARunningPeriodicTimer) {
  Seen seen;
  auto o = std::make_unique<Owner>(&seen);
  ASSERT_EQ(o->t.Start(1, TIME_PERIODIC), 1);
  ASSERT_TRUE(WaitFor([&] { return seen.calls >= 2; }));
  o.reset();
  int n = seen.calls;
  EXPECT_FALSE(seen.running.load());
  // later ticks would have reached a freed owner (ASan); none come
  auto o2 = std::make_unique<Owner>(&seen, true);
  ASSERT_EQ(o2->t.Start(20, TIME_ONESHOT), 1);
  ASSERT_TRUE(WaitFor([&] { return seen.calls == n + 1; }));
  EXPECT_EQ(seen.calls.load(), n + 1);
}

TEST(ElementTimer, OwnersDestroyedWhileTheirCallbackRuns) {
  for (int round = 0; round < 5; ++round) {
    for (UINT kind : {(UINT)TIME_ONESHOT, (UINT)TIME_PERIODIC}) {
      Seen seen;
      auto o = std::make_unique<Owner>(&seen, false, 50);
      ASSERT_EQ(o->t.Start(1, kind), 1);
      ASSERT_TRUE(WaitFor([&] { return seen.running.load(); }));
      o.reset();  // waits for the running callback
      EXPECT_GE(seen.finished.load(), 1) << "kind " << kind << " round " << round;
      EXPECT_EQ(seen.finished.load(), seen.entered.load()) << "kind " << kind << " round " << round;
      EXPECT_FALSE(seen.running.load());
    }
  }
}

// A callback blocked in a send to the stopping thread: the stop returns, the send is its
// last use of the owner, and it completes once the thread serves it.
struct Sender {
  Sender(HWND target, Seen* s) : target(target), seen(s), t(this, &Sender::OnTimer) {}
  void OnTimer(UINT id) {
    Seen* s = seen;  // everything needed after the send is copied first
    HWND h = target;
    s->running = true;
    ::SendMessageA(h, WM_APP + 3, id, 0);
    s->running = false;
    ++s->finished;
  }
  HWND target;
  Seen* seen;
  ZYNS::timer<Sender> t;
};

TEST(ElementTimer, StopDoesNotDeadlockWithACallbackSendingToTheStopper) {
  static std::atomic<int> served{0};
  served = 0;
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_APP + 3) ++served;
    return DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "tree_timer_sink";
  RegisterClassA(&wc);
  HWND sink = CreateWindowExA(0, "tree_timer_sink", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(sink, nullptr);
  for (UINT kind : {(UINT)TIME_ONESHOT, (UINT)TIME_PERIODIC}) {
    Seen seen;
    auto s = std::make_unique<Sender>(sink, &seen);
    ASSERT_EQ(s->t.Start(1, kind), 1);
    ASSERT_TRUE(WaitFor([&] { return seen.running.load(); }));
    s.reset();  // returns although the callback waits for this thread
    ASSERT_TRUE(WaitFor([&] {
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
      return seen.finished == 1;
    }));
    EXPECT_GE(served.load(), 1);
  }
  DestroyWindow(sink);
}

}  // namespace
