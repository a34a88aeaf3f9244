/*
 * Checks thread control, waiting, events, semaphores, thread-local slots and interlocked
 * arithmetic. Where a test needs another thread to have reached a certain point, it polls a
 * counter or the number of waiters through eventually() and does not rely on a fixed delay.
 * Results travel between threads in atomics, under a lock, or are read after a join. Data handed
 * to a thread often lives on the test's stack, so the thread must have ended before the test
 * returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "plat/kobject.h"
#include "plat/winbase.h"

namespace {

// Polls until pred holds or about 10 s have passed.
template <class P>
bool eventually(P pred) {
  for (int i = 0; i < 2000; ++i) {
    if (pred()) return true;
    Sleep(5);
  }
  // One last look, so that a change during the final Sleep still counts.
  return pred();
}

// Starts at 0 and is written only by set_and_return, so a value of 0 shows that the suspended
// thread has not run yet.
std::atomic<int> g_ran{0};
// Reads the argument on the new thread, so the pointed-to int has to stay alive until that thread
// is done.
DWORD WINAPI set_and_return(LPVOID p) {
  g_ran = *(int*)p;
  return 42;
}

TEST(Threads, CreateSuspendedRunsOnlyAfterResume) {
  int arg = 5;
  DWORD tid = 0;
  HANDLE h = CreateThread(nullptr, 0, set_and_return, &arg, CREATE_SUSPENDED, &tid);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(tid, 0u);
  EXPECT_EQ(GetThreadId(h), tid);
  EXPECT_EQ(WaitForSingleObject(h, 100), WAIT_TIMEOUT);
  EXPECT_EQ(g_ran.load(), 0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  // Returns the count before the call: 1 from the suspended creation, which drops to 0 and lets
  // the thread start.
  EXPECT_EQ(ResumeThread(h), 1u);
  EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(g_ran.load(), 5);
  ASSERT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, 42u);
  // the handle stays signalled
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

// Records that its scope was left: the flag becomes true only when the destructor runs.
struct Flagger {
  std::atomic<bool>* f;
  ~Flagger() { *f = true; }
};
std::atomic<bool> g_unwound{false};
// Ends the thread one call below the frame that owns the Flagger. The flag is therefore set only
// if ending the thread unwinds the callers too, and the code must be 7 and not the 1 after the
// call.
void deep_exit() { _endthreadex(7); }
unsigned __stdcall crt_thread(void*) {
  Flagger fl{&g_unwound};
  deep_exit();
  return 1;  // not reached
}

TEST(Threads, EndThreadExSetsTheCodeAndRunsDestructors) {
  unsigned tid = 0;
  HANDLE h = (HANDLE)_beginthreadex(nullptr, 0, crt_thread, nullptr, 0, &tid);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(tid, 0u);
  ASSERT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(h, &code);
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(g_unwound.load());
  CloseHandle(h);
}

// Shared by a test and its thread. Both fields are atomic because one side writes while the other
// reads.
struct Worker {
  std::atomic<int> count{0};
  std::atomic<bool> stop{false};
};
// Counts until told to stop. The Sleep in the loop is the wait point at which a suspended thread
// parks, so removing it would break the suspend test.
unsigned __stdcall counting(void* p) {
  auto* w = (Worker*)p;
  while (!w->stop) {
    ++w->count;
    Sleep(1);
  }
  return 0;
}

TEST(Threads, SuspendStopsAtTheNextWaitPointUntilResumed) {
  Worker w;
  HANDLE h = (HANDLE)_beginthreadex(nullptr, 0, counting, &w, 0, nullptr);
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(eventually([&] { return w.count > 3; }));
  // SuspendThread returns the earlier count, so 0 and then 1 leave the thread suspended twice and
  // two resumes are needed.
  EXPECT_EQ(SuspendThread(h), 0u);
  EXPECT_EQ(SuspendThread(h), 1u);
  ASSERT_TRUE(eventually([&] { return plat::thread_parked(h); }));  // it reached its next Sleep
  // Read only after the thread has parked; earlier, the count could still move and the comparison
  // below would be unreliable.
  int c1 = w.count;
  EXPECT_EQ(ResumeThread(h), 2u);
  EXPECT_TRUE(plat::thread_parked(h));  // still suspended once: held where it was
  EXPECT_EQ(w.count.load(), c1);
  EXPECT_EQ(ResumeThread(h), 1u);
  EXPECT_TRUE(eventually([&] { return w.count > c1; }));
  // The count is already 0, so a surplus resume returns 0 and changes nothing.
  EXPECT_EQ(ResumeThread(h), 0u);
  w.stop = true;
  EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
  CloseHandle(h);
}

TEST(Threads, TerminateEndsTheThreadWithTheCode) {
  Worker w;
  HANDLE h = (HANDLE)_beginthreadex(nullptr, 0, counting, &w, 0, nullptr);
  ASSERT_TRUE(eventually([&] { return w.count > 0; }));
  // stop is never set here, so the loop can end only through the termination. The wait that
  // follows also keeps w alive until the thread is gone.
  EXPECT_TRUE(TerminateThread(h, 99));
  ASSERT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(h, &code);
  EXPECT_EQ(code, 99u);
  CloseHandle(h);
}

TEST(Threads, ThreadIdsAreStableAndDistinct) {
  DWORD mine = GetCurrentThreadId();
  EXPECT_EQ(GetCurrentThreadId(), mine);
  std::set<DWORD> ids{mine};
  std::vector<std::thread> ts;
  std::mutex m;
  for (int i = 0; i < 4; ++i)
    ts.emplace_back([&] {
      DWORD a = GetCurrentThreadId(), b = GetCurrentThreadId();
      // Guards the set, which the four threads fill at the same time.
      std::lock_guard<std::mutex> lk(m);
      EXPECT_EQ(a, b);
      ids.insert(a);
    });
  for (auto& t : ts) t.join();
  // Four threads plus the calling one, whose id was put in first.
  EXPECT_EQ(ids.size(), 5u);
  EXPECT_EQ(GetCurrentProcessId(), (DWORD)getpid());
}

TEST(Sync, CriticalSectionIsRecursive) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));  // the owner may enter again
  EXPECT_EQ(cs.RecursionCount, 3);
  // Tries the lock from a fresh thread, because the owner itself would always succeed. A
  // successful try is undone at once, leaving the section as it was.
  auto other_can_enter = [&] {
    BOOL got = FALSE;
    std::thread t([&] {
      got = TryEnterCriticalSection(&cs);
      if (got) LeaveCriticalSection(&cs);
    });
    t.join();
    return got;
  };
  EXPECT_FALSE(other_can_enter());
  // Three entries need three leaves: after two of them the count is 1 and other threads are still
  // kept out.
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  EXPECT_FALSE(other_can_enter());
  LeaveCriticalSection(&cs);
  EXPECT_TRUE(other_can_enter());
  // a blocked Enter proceeds once the owner leaves
  EnterCriticalSection(&cs);
  // Baseline with one owner and no waiter. A thread blocked in Enter raises LockCount by one,
  // which the poll below uses to know it has arrived; the loads are atomic since that thread
  // changes the field concurrently.
  const LONG held = __atomic_load_n(&cs.LockCount, __ATOMIC_SEQ_CST);
  std::atomic<bool> in{false};
  std::thread t([&] {
    EnterCriticalSection(&cs);
    in = true;
    LeaveCriticalSection(&cs);
  });
  EXPECT_TRUE(eventually([&] { return __atomic_load_n(&cs.LockCount, __ATOMIC_SEQ_CST) == held + 1; }));  // at the lock
  EXPECT_FALSE(in.load());
  LeaveCriticalSection(&cs);
  t.join();
  EXPECT_TRUE(in.load());
  DeleteCriticalSection(&cs);
}

TEST(Sync, EventsAutoAndManualReset) {
  // The two flags are manual reset and initial state: au resets itself and starts unset, ma needs
  // ResetEvent and starts set.
  HANDLE au = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE ma = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  ASSERT_NE(au, nullptr);
  ASSERT_NE(ma, nullptr);
  EXPECT_EQ(WaitForSingleObject(au, 0), WAIT_TIMEOUT);
  SetEvent(au);
  EXPECT_EQ(WaitForSingleObject(au, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(au, 0), WAIT_TIMEOUT);  // reset by the wait
  EXPECT_EQ(WaitForSingleObject(ma, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(ma, 0), WAIT_OBJECT_0);  // stays set
  ResetEvent(ma);
  EXPECT_EQ(WaitForSingleObject(ma, 0), WAIT_TIMEOUT);
  CloseHandle(au);
  CloseHandle(ma);
}

TEST(Sync, WaitTimesOutAfterTheTimeGiven) {
  HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(e, 100), WAIT_TIMEOUT);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  // Allows 5 ms of slack below the 100 requested. There is no upper bound, as a busy machine may
  // wake the thread late.
  EXPECT_GE(ms, 95);
  // set from another thread while waiting forever
  std::thread t([&] {
    // Holding back the signal until the main thread is waiting makes sure the infinite wait really
    // blocks and is then woken.
    eventually([&] { return plat::waiting_threads(e) == 1; });  // the main thread waits
    SetEvent(e);
  });
  EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
  t.join();
  CloseHandle(e);
}

TEST(Sync, WaitForMultipleAnyAndAll) {
  // Manual-reset events stay set after a successful wait, so the same pair can be tested several
  // times in a row.
  HANDLE a = CreateEventA(nullptr, TRUE, FALSE, nullptr), b = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE hs[2] = {a, b};
  EXPECT_EQ(WaitForMultipleObjects(2, hs, FALSE, 0), WAIT_TIMEOUT);
  SetEvent(b);
  EXPECT_EQ(WaitForMultipleObjects(2, hs, FALSE, 0), WAIT_OBJECT_0 + 1);
  // Only b is set, so waiting for all runs into the timeout although waiting for one succeeded.
  EXPECT_EQ(WaitForMultipleObjects(2, hs, TRUE, 20), WAIT_TIMEOUT);
  SetEvent(a);
  EXPECT_EQ(WaitForMultipleObjects(2, hs, FALSE, 0), WAIT_OBJECT_0);  // the lowest index wins
  EXPECT_EQ(WaitForMultipleObjects(2, hs, TRUE, 0), WAIT_OBJECT_0);
  HANDLE bad[2] = {a, (HANDLE)(uintptr_t)0x7777770};
  EXPECT_EQ(WaitForMultipleObjects(2, bad, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForMultipleObjects(0, hs, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  CloseHandle(a);
  CloseHandle(b);
}

TEST(Sync, PulseReleasesTheWaiterAndLeavesTheEventReset) {
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // r starts with a value other than WAIT_OBJECT_0, so the check after the join proves that the
  // wait returned and stored its result.
  std::atomic<DWORD> r{0xDEAD};
  std::thread t([&] { r = WaitForSingleObject(e, 10000); });
  // wait until the waiter is registered: pulses before that are lost by design
  EXPECT_TRUE(eventually([&] { return plat::waiting_threads(e) == 1; }));
  PulseEvent(e);
  t.join();
  EXPECT_EQ(r.load(), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  PulseEvent(e);  // nobody waiting: nothing stays signalled
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  CloseHandle(e);
}

TEST(Sync, NamedEventsAreSharedInTheProcess) {
  HANDLE a = CreateEventA(nullptr, TRUE, FALSE, "k1-test-event");
  // Creation reports through the last error even when it succeeds, so it has to be read directly
  // after each call, before anything else can change it.
  EXPECT_EQ(GetLastError(), (DWORD)NO_ERROR);
  HANDLE b = CreateEventA(nullptr, TRUE, FALSE, "k1-test-event");
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  HANDLE c = OpenEventA(EVENT_ALL_ACCESS, FALSE, "k1-test-event");
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(a, b);
  // Set through one handle and seen through another: the handles differ but name the same event.
  SetEvent(c);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
  EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "k1-no-such-event"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  CloseHandle(a);
  CloseHandle(b);
  CloseHandle(c);
  // the name goes with the last handle
  EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "k1-test-event"), nullptr);
}

TEST(Sync, SemaphoreCountsAndLimit) {
  HANDLE s = CreateSemaphoreA(nullptr, 1, 2, nullptr);
  ASSERT_NE(s, nullptr);
  LONG prev = -1;
  // The count is 1 and the limit 2, so adding 2 would give 3. The call fails as a whole, which the
  // next release confirms by reporting a previous count of 1.
  EXPECT_FALSE(ReleaseSemaphore(s, 2, &prev));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_TOO_MANY_POSTS);
  EXPECT_TRUE(ReleaseSemaphore(s, 1, &prev));
  EXPECT_EQ(prev, 1);
  // With the count now at 2, two waits pass and the third times out.
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
  EXPECT_EQ(CreateSemaphoreA(nullptr, 3, 2, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  CloseHandle(s);
}

TEST(Sync, DuplicatedHandleOutlivesTheOriginal) {
  HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr), d = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), e, GetCurrentProcess(), &d, 0, FALSE, DUPLICATE_SAME_ACCESS));
  EXPECT_NE(d, e);
  // Closing the original must not destroy the event while d still refers to it.
  CloseHandle(e);
  EXPECT_TRUE(SetEvent(d));
  EXPECT_EQ(WaitForSingleObject(d, 0), WAIT_OBJECT_0);
  CloseHandle(d);
  EXPECT_FALSE(SetEvent(d));
}

TEST(Sync, TlsSlotsArePerThread) {
  DWORD i = TlsAlloc();
  ASSERT_NE(i, TLS_OUT_OF_INDEXES);
  int a = 1, b = 2;
  EXPECT_EQ(TlsGetValue(i), nullptr);
  TlsSetValue(i, &a);
  // Starts non-null, so reading nullptr later shows that the new thread saw an empty slot, not the
  // main thread's &a.
  void* seen = &b;
  std::thread t([&] {
    seen = TlsGetValue(i);
    TlsSetValue(i, &b);
  });
  t.join();
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(TlsGetValue(i), &a);
  EXPECT_TRUE(TlsFree(i));
  EXPECT_FALSE(TlsFree(i));
  // a reused slot does not show the earlier owner's value
  DWORD j = TlsAlloc();
  // Getting the same index back is not guaranteed, so the check applies only when it happens.
  if (j == i) {
    EXPECT_EQ(TlsGetValue(j), nullptr);
  }
  TlsFree(j);
}

TEST(Sync, InterlockedFromManyThreads) {
  volatile LONG n = 0;
  volatile LONG64 n64 = 0;
  std::vector<std::thread> ts;
  for (int k = 0; k < 4; ++k)
    ts.emplace_back([&] {
      // Four threads with 20000 rounds each give 80000, and steps of 2 give 160000. A lost update
      // would leave either total short.
      for (int i = 0; i < 20000; ++i) {
        InterlockedIncrement(&n);
        InterlockedExchangeAdd64(&n64, 2);
      }
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(n, 80000);
  EXPECT_EQ(n64, 160000);
  // The exchange returns the old value whether or not it stores. Here 80000 matches and 5 is
  // stored; below, 1 does not match 5, so 9 is discarded.
  EXPECT_EQ(InterlockedCompareExchange(&n, 5, 80000), 80000);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(InterlockedCompareExchange(&n, 9, 1), 5);
  EXPECT_EQ(n, 5);
  // Decrement returns the new value, 4, while the exchange after it returns the value it replaced,
  // also 4.
  EXPECT_EQ(InterlockedDecrement(&n), 4);
  EXPECT_EQ(InterlockedExchange(&n, 11), 4);
  void* volatile p = nullptr;
  int x;
  EXPECT_EQ(InterlockedCompareExchangePointer(&p, &x, nullptr), nullptr);
  EXPECT_EQ(p, &x);
}

}  // namespace
