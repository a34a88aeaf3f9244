// Locks, CThreadEx and CWorkThread.
#include <gtest/gtest.h>

#include <atomic>

#include "ZYTools.h"
#include "plat/kobject.h"
#include "threads_support.h"

using namespace ZYNS;
using thrtest::wait_until;

namespace {

TEST(AutoLock, RecursiveForHolderAndExclusiveForOthers) {
  CLockSection cs;
  std::atomic<int> other_in{0};
  std::thread t;
  const LONG free_count = __atomic_load_n(&cs.Get()->LockCount, __ATOMIC_SEQ_CST);
  {
    CAutoLock outer(cs);
    CAutoLock inner(cs.Get());  // the holder enters again without blocking
    t = std::thread([&] {
      CAutoLock l(cs);
      other_in = 1;
    });
    {
      CAutoLock again(cs);
    }
    // the other thread has reached the section: its entry counts beside the holder's two
    EXPECT_TRUE(wait_until([&] { return __atomic_load_n(&cs.Get()->LockCount, __ATOMIC_SEQ_CST) == free_count + 3; }));
    EXPECT_EQ(other_in.load(), 0);  // still held twice
  }
  EXPECT_TRUE(wait_until([&] { return other_in.load() == 1; }));
  t.join();
}

TEST(AutoLock, InterlockedHelpersReturnDocumentedValues) {
  LONG v = 5;
  EXPECT_EQ(CAutoLock::Increment(&v), 6);
  EXPECT_EQ(CAutoLock::Decrement(&v), 5);
  EXPECT_EQ(CAutoLock::Exchange(&v, 42), 5);
  EXPECT_EQ(v, 42);
}

// A work function that counts its runs and can be held busy.
struct Counter {
  std::atomic<int> runs{0};
  std::atomic<int> busy_ms{0};
  std::atomic<bool> finished{false};
  std::atomic<bool> active{false};  // inside a run
  static unsigned int Work(void* p) {
    auto* c = static_cast<Counter*>(p);
    c->active = true;
    c->runs++;
    for (int i = 0; i < c->busy_ms.load() / 20; ++i) Sleep(20);
    c->finished = true;
    c->active = false;
    return 0;
  }
};

TEST(ThreadEx, CycleZeroRunsOnceAndLaterStopOnlyCloses) {
  Counter c;
  CThreadEx t;
  EXPECT_TRUE(t.IsPlanStop());
  t.Set(&Counter::Work, &c, 0);
  t.Start();
  EXPECT_NE(t.GetThreadld(), 0u);
  EXPECT_FALSE(t.IsPlanStop());
  ASSERT_TRUE(wait_until([&] { return c.runs.load() == 1; }));
  EXPECT_EQ(WaitForSingleObject(t.GetHandle(), 10000), WAIT_OBJECT_0);  // the thread ended by itself
  t.WorkNow();  // the thread has ended: nothing can run again
  EXPECT_EQ(c.runs.load(), 1);
  t.Stop(INFINITE);
  EXPECT_EQ(t.GetThreadld(), 0u);
  EXPECT_EQ(t.GetHandle(), nullptr);
  EXPECT_TRUE(t.IsPlanStop());
}

TEST(ThreadEx, ThreeWakesDuringOneRunGiveOneFurtherRun) {
  Counter c;
  c.busy_ms = 300;
  CThreadEx t;
  t.Set(&Counter::Work, &c, -1);
  t.Start();
  ASSERT_TRUE(wait_until([&] { return plat::thread_blocked(t.GetThreadld()); }));
  EXPECT_EQ(c.runs.load(), 0);  // cycle -1 waits for a wake
  t.WorkNow();
  ASSERT_TRUE(wait_until([&] { return c.runs.load() == 1; }));
  t.WorkNow();
  t.WorkNow();
  t.WorkNow();
  ASSERT_TRUE(wait_until([&] { return c.runs.load() == 2; }));
  c.busy_ms = 0;
  // back in its wait with no wake pending: the three wakes gave one run
  ASSERT_TRUE(wait_until([&] { return !c.active.load() && plat::thread_blocked(t.GetThreadld()); }));
  EXPECT_EQ(c.runs.load(), 2);
  t.Stop(INFINITE);
}

TEST(ThreadEx, PeriodicCycleRunsAgainAndAWakeRunsAtOnce) {
  Counter c;
  CThreadEx t;
  t.Set(&Counter::Work, &c, 100);
  t.Start();
  ASSERT_TRUE(wait_until([&] { return c.runs.load() >= 3; }));  // without any wake
  t.Stop(INFINITE);

  Counter slow;
  CThreadEx p;
  p.Set(&Counter::Work, &slow, 60000);
  p.Start();
  ASSERT_TRUE(wait_until([&] { return plat::thread_blocked(p.GetThreadld()); }));  // waiting out its minute
  EXPECT_EQ(slow.runs.load(), 0);
  p.WorkNow();  // far sooner than the minute
  EXPECT_TRUE(wait_until([&] { return slow.runs.load() == 1; }));
  p.Stop(INFINITE);
}

TEST(ThreadEx, StopWithoutLimitLetsTheRunFinish) {
  Counter c;
  c.busy_ms = 600;
  CThreadEx t;
  t.Set(&Counter::Work, &c, -1);
  t.Start();
  t.WorkNow();
  ASSERT_TRUE(wait_until([&] { return c.runs.load() == 1; }));
  t.Stop(INFINITE);
  EXPECT_TRUE(c.finished.load());
  EXPECT_EQ(t.GetThreadld(), 0u);
  t.Stop(INFINITE);  // the second stop does nothing
  EXPECT_EQ(t.GetHandle(), nullptr);
}

TEST(ThreadEx, StopWithTimeLimitEndsABusyWorker) {
  Counter c;
  c.busy_ms = 20000;
  CThreadEx t;
  t.Set(&Counter::Work, &c, -1);
  t.Start();
  t.WorkNow();
  ASSERT_TRUE(wait_until([&] { return c.runs.load() == 1; }));
  HANDLE dup = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), t.GetHandle(), GetCurrentProcess(), &dup, 0, FALSE,
                              DUPLICATE_SAME_ACCESS));
  t.Stop(100);
  EXPECT_EQ(t.GetHandle(), nullptr);
  // The worker is ended at its next wait point, long before its run would finish.
  EXPECT_EQ(WaitForSingleObject(dup, 10000), WAIT_OBJECT_0);
  EXPECT_FALSE(c.finished.load());
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(dup, &code));
  EXPECT_EQ(code, (DWORD)-1);
  CloseHandle(dup);
}

TEST(ThreadEx, NeverStartedAndZeroWait) {
  CThreadEx idle;
  idle.Stop(INFINITE);
  idle.WorkNow();
  idle.Pause();
  idle.Resume();
  EXPECT_EQ(idle.Wait(100), WAIT_FAILED);
  EXPECT_EQ(idle.GetThreadld(), 0u);

  Counter c;
  c.busy_ms = 400;
  CThreadEx t;
  t.Set(&Counter::Work, &c, 0);
  t.Start();
  EXPECT_EQ(t.Wait(0), 0u);  // at once, while the thread still runs
  EXPECT_EQ(t.Wait(INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(c.finished.load());
  t.Stop(0);
}

TEST(ThreadEx, PauseHoldsRunsAndResumeReleasesThem) {
  Counter c;
  CThreadEx t;
  t.Set(&Counter::Work, &c, -1);
  t.Start();
  t.Pause();
  unsigned waits = 0;
  ASSERT_TRUE(wait_until([&] { return plat::thread_blocked(t.GetThreadld(), &waits); }));  // waiting for a wake
  t.WorkNow();
  unsigned now = 0;  // woken, it waits again: at the pause gate
  ASSERT_TRUE(wait_until([&] { return plat::thread_blocked(t.GetThreadld(), &now) && now > waits; }));
  EXPECT_EQ(c.runs.load(), 0);
  t.Resume();
  EXPECT_TRUE(wait_until([&] { return c.runs.load() == 1; }));

  // A paused worker still stops.
  t.Pause();
  t.Stop(INFINITE);
  EXPECT_EQ(c.runs.load(), 1);
  EXPECT_EQ(t.GetThreadld(), 0u);
}

// A worker that stops its own thread object and carries on.
struct SelfStopper {
  CThreadEx thread;
  std::atomic<bool> after_stop{false};
  std::atomic<bool> plan_stop_seen{false};
  static unsigned int Work(void* p) {
    auto* s = static_cast<SelfStopper*>(p);
    s->thread.Stop(INFINITE);
    s->plan_stop_seen = s->thread.IsPlanStop();
    Sleep(20);  // a wait point: a terminated thread would end here
    s->after_stop = true;
    return 0;
  }
};

TEST(ThreadEx, StopFromTheControlledThreadReturnsAndTheThreadGoesOn) {
  SelfStopper s;
  s.thread.Set(&SelfStopper::Work, &s, 0);
  s.thread.Start();
  ASSERT_TRUE(wait_until([&] { return s.after_stop.load(); }));
  EXPECT_TRUE(s.plan_stop_seen.load());
  EXPECT_EQ(s.thread.GetThreadld(), 0u);
}

// The worker sends to a window of the thread that is stopping it.
std::atomic<int> g_sent_seen{0};
LRESULT CALLBACK stop_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_APP + 7) {
    g_sent_seen++;
    return 77;
  }
  return DefWindowProcA(h, m, w, l);
}
struct Sender {
  HWND target = nullptr;
  CThreadEx* self = nullptr;
  std::atomic<bool> running{false};
  std::atomic<LRESULT> result{0};
  static unsigned int Work(void* p) {
    auto* s = static_cast<Sender*>(p);
    s->running = true;
    // once the owner is inside Stop, waiting for this thread to end
    wait_until([&] { return plat::waiting_threads(s->self->GetHandle()) == 1; });
    s->result = SendMessageA(s->target, WM_APP + 7, 0, 0);
    return 0;
  }
};

TEST(ThreadEx, StopWithoutLimitServesTheWorkersSendToTheStoppingThread) {
  g_sent_seen = 0;
  HWND h = thrtest::make_window("ThrStopTarget", stop_proc);
  ASSERT_NE(h, nullptr);
  Sender s;
  s.target = h;
  CThreadEx t;
  s.self = &t;
  t.Set(&Sender::Work, &s, 0);
  t.Start();
  ASSERT_TRUE(wait_until([&] { return s.running.load(); }));
  t.Stop(INFINITE);  // would hang if the wait did not serve the incoming send
  EXPECT_EQ(g_sent_seen.load(), 1);
  EXPECT_EQ(s.result.load(), 77);
  DestroyWindow(h);
}

TEST(ThreadEx, DestructorOfAParkedWorkerEndsIt) {
  Counter c;
  HANDLE dup = nullptr;
  {
    CThreadEx t;
    t.Set(&Counter::Work, &c, -1);
    t.Start();
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), t.GetHandle(), GetCurrentProcess(), &dup, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
  }
  EXPECT_EQ(WaitForSingleObject(dup, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(c.runs.load(), 0);
  CloseHandle(dup);
}

// ---- CWorkThread ----------------------------------------------------------------------

struct Recorder : CWorkThread {
  thrtest::Record<WORKTH_DATA> seen;
  void DoWork(WORKTH_DATA d) override { seen.add(d); }
  ~Recorder() { Stop(INFINITE); }
};

TEST(WorkThread, ItemsRunInOrderIncludingThoseQueuedWhileIdle) {
  Recorder r;
  EXPECT_EQ(r.Stop(INFINITE), 0);  // no thread yet
  r.Add(1);
  r.Add(2);
  EXPECT_EQ(r.seen.size(), 0u);  // no thread to run them
  EXPECT_EQ(r.Strat(), 1);
  EXPECT_EQ(r.Strat(), 0);  // already running
  int dummy = 0;
  WORKTH_DATA ptr = (WORKTH_DATA)&dummy;  // a pointer survives the queue
  for (WORKTH_DATA d : {WORKTH_DATA(3), WORKTH_DATA(4), ptr}) r.Add(d);
  ASSERT_TRUE(wait_until([&] { return r.seen.size() == 5; }));
  EXPECT_EQ(r.seen.get(), (std::vector<WORKTH_DATA>{1, 2, 3, 4, ptr}));
  EXPECT_EQ(r.Stop(INFINITE), 1);
  EXPECT_EQ(r.Stop(INFINITE), 0);
  // Stopped: items wait until the next start.
  r.Add(9);
  EXPECT_EQ(r.seen.size(), 5u);  // no thread to run it
  EXPECT_EQ(r.Strat(), 1);
  EXPECT_TRUE(wait_until([&] { return r.seen.size() == 6; }));
}

}  // namespace
