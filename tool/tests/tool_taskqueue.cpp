/*
 * Runs CTaskQueue and CThreadEx on real threads and checks callback order, removal of queued items
 * and stopping. A Recorder is handed to the queue as user pointer; the worker appends events to it
 * under a mutex while the test thread polls with wait_until and then compares a snapshot. Items
 * are plain numbers cast to pointers and are not dereferenced. Where timing matters, Win32 events
 * hold the worker inside its function until the test lets it go on.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "TaskQueue.h"

using TOOL::CTaskQueue;

namespace {

// Polls every 2 ms and gives up after the limit, so a stuck worker fails the test instead of
// hanging it. The condition is tried once more after the deadline.
bool wait_until(const std::function<bool()>& pred, int limit_ms = 20000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return pred();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// What the callback saw: (item, event) in order, and the threads it ran on.
struct Recorder {
  // Guards events and run_threads. on_run is read without it, so it has to be set before the first
  // push.
  std::mutex m;
  std::vector<std::pair<intptr_t, int>> events;
  std::vector<DWORD> run_threads;
  std::function<void(intptr_t)> on_run;

  static int __stdcall Callback(void* user, void* item, CTaskQueue::EVENTTYPE ev) {
    auto* r = static_cast<Recorder*>(user);
    // The hook runs before the lock is taken; a hook that blocks while holding it would also block
    // count() and snapshot(). A RUN is therefore recorded only once its hook has returned.
    if (ev == CTaskQueue::TASK_EVENT_RUN && r->on_run) r->on_run((intptr_t)item);
    std::lock_guard<std::mutex> lk(r->m);
    r->events.emplace_back((intptr_t)item, (int)ev);
    if (ev == CTaskQueue::TASK_EVENT_RUN) r->run_threads.push_back(GetCurrentThreadId());
    return 0;
  }
  size_t count(int ev) {
    std::lock_guard<std::mutex> lk(m);
    size_t n = 0;
    for (auto& e : events) n += e.second == ev;
    return n;
  }
  std::vector<std::pair<intptr_t, int>> snapshot() {
    std::lock_guard<std::mutex> lk(m);
    return events;
  }
};

// A queue subclass that reads the protected worker test points.
struct ProbeQueue : CTaskQueue {
  using CTaskQueue::PopFront;
  using CTaskQueue::StartThread;
};

}  // namespace

TEST(ToolTaskQueue, FourThreadsInPushOrderAndWorkerEndsBetweenBursts) {
  Recorder rec;
  CTaskQueue q;
  q.Init(&rec, &Recorder::Callback);
  // The second burst starts only after all 500 items of the first were deleted, so its pushes must
  // get work going again if the worker has ended meanwhile.
  for (int burst = 0; burst < 2; ++burst) {
    std::vector<std::thread> pushers;
    for (int t = 0; t < 4; ++t)
      pushers.emplace_back([&q, t, burst] {
        // The number encodes its origin: burst 1, thread 2, i = 0 gives (4 + 2) * 1000 + 1 = 6001,
        // read back below as pusher 6, sequence 1. The + 1 avoids a null item.
        for (int i = 0; i < 125; ++i) q.PushBack((void*)(intptr_t)((burst * 4 + t) * 1000 + i + 1));
      });
    for (auto& p : pushers) p.join();
    ASSERT_TRUE(wait_until([&] { return rec.count(CTaskQueue::TASK_EVENT_DELETE) == (size_t)(burst + 1) * 500; }));
  }
  auto ev = rec.snapshot();
  // 2 bursts * 4 threads * 125 items * 2 events.
  ASSERT_EQ(ev.size(), 2000u);
  std::map<intptr_t, int> runs;
  std::map<int, int> last_of_thread;
  for (size_t i = 0; i < ev.size(); i += 2) {
    // each item: RUN then DELETE, one item at a time
    ASSERT_EQ(ev[i].first, ev[i + 1].first);
    ASSERT_EQ(ev[i].second, CTaskQueue::TASK_EVENT_RUN);
    ASSERT_EQ(ev[i + 1].second, CTaskQueue::TASK_EVENT_DELETE);
    ++runs[ev[i].first];
    int pusher = (int)(ev[i].first / 1000), seq = (int)(ev[i].first % 1000);
    // A pusher not seen yet starts at 0 in the map and sequences start at 1, so the first check
    // holds too. Order is compared within one pusher only, because the four threads interleave
    // freely.
    EXPECT_LT(last_of_thread[pusher], seq) << "pusher " << pusher;
    last_of_thread[pusher] = seq;
  }
  EXPECT_EQ(runs.size(), 1000u);
  for (auto& r : runs) EXPECT_EQ(r.second, 1) << r.first;
  // No lock is taken here: the last thread id was stored before the final DELETE that wait_until
  // counted under the mutex.
  for (DWORD tid : rec.run_threads) EXPECT_NE(tid, GetCurrentThreadId());
}

TEST(ToolTaskQueue, DeleteAllWhileAnItemRuns) {
  Recorder rec;
  // Manual-reset events stay signalled, so a SetEvent that comes before the matching wait is not
  // lost.
  HANDLE entered = CreateEventA(nullptr, TRUE, FALSE, nullptr), go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  rec.on_run = [&](intptr_t item) {
    if (item == 1) {
      SetEvent(entered);
      WaitForSingleObject(go, 20000);
    }
  };
  CTaskQueue q;
  q.Init(&rec, &Recorder::Callback);
  for (intptr_t i = 1; i <= 4; ++i) q.PushBack((void*)i);
  // Item 1 must be inside its callback before DeleteAll is called; otherwise it could be removed
  // without having run.
  ASSERT_EQ(WaitForSingleObject(entered, 20000), WAIT_OBJECT_0);
  std::thread releaser([&] {
    // let DeleteAll start waiting for the worker, then let the item finish
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SetEvent(go);
  });
  // This thread is held in DeleteAll while item 1 runs, which is why another thread has to signal
  // go.
  q.DeleteAll();
  releaser.join();
  auto ev = rec.snapshot();
  // The second number is the event, 0 for RUN and 1 for DELETE: items 2 to 4 are deleted without
  // being run.
  std::vector<std::pair<intptr_t, int>> want = {{1, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
  EXPECT_EQ(ev, want);
  CloseHandle(entered);
  CloseHandle(go);
}

TEST(ToolTaskQueue, WithoutCallbackItemsStay) {
  ProbeQueue q;
  q.PushBack((void*)1);
  q.PushBack((void*)2);
  EXPECT_FALSE(q.StartThread());
  q.DeleteAll();  // no callback: removed without a call
  EXPECT_EQ(q.PopFront(), nullptr);
}

TEST(ToolTaskQueue, ItemsPushedBeforeInitRunAfterTheNextPush) {
  Recorder rec;
  CTaskQueue q;
  q.PushBack((void*)1);
  q.PushBack((void*)2);
  q.Init(&rec, &Recorder::Callback);
  EXPECT_EQ(rec.count(CTaskQueue::TASK_EVENT_RUN), 0u);
  // This push starts the work, and the two older items come out ahead of the new one.
  q.PushBack((void*)3);
  ASSERT_TRUE(wait_until([&] { return rec.count(CTaskQueue::TASK_EVENT_DELETE) == 3; }));
  std::vector<std::pair<intptr_t, int>> want = {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}};
  EXPECT_EQ(rec.snapshot(), want);
}

TEST(ToolThreadEx, ThreadClearsHandleAndIdWhenItsLoopEnds) {
  std::atomic<int> runs{0};
  TOOL::CThreadEx t;
  // With 0 as last argument the function runs once for each Start, as the counts of 1 and 2
  // confirm. The counter is declared before the thread object and so outlives it.
  t.Set([](void* p) -> unsigned { ++*static_cast<std::atomic<int>*>(p); return 0; }, &runs, 0);
  t.Start();
  ASSERT_TRUE(wait_until([&] { return t.GetThreadld() == 0 && t.GetHandle() == nullptr; }));
  EXPECT_EQ(runs.load(), 1);
  t.Start();  // and starts again
  ASSERT_TRUE(wait_until([&] { return runs.load() == 2 && t.GetThreadld() == 0; }));
}

TEST(ToolThreadEx, OlderStopWaitsOnlyWhenAsked) {
  struct Ctx {
    HANDLE entered, go;
    std::atomic<bool> done{false};
  } ctx{CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  auto body = [](void* p) -> unsigned {
    auto* c = static_cast<Ctx*>(p);
    SetEvent(c->entered);
    WaitForSingleObject(c->go, 20000);
    c->done = true;
    return 0;
  };
  // starts the thread and lets it enter its function, where it waits for ctx.go
  auto start_inside = [&](TOOL::CThreadEx& t) {
    // ctx is reused by each start. A go event still signalled from the pass before would let the
    // function run straight through and set done too early.
    ResetEvent(ctx.entered);
    ResetEvent(ctx.go);
    ctx.done = false;
    t.Set(body, &ctx, -1);
    t.Start();
    t.WorkNow();
    return WaitForSingleObject(ctx.entered, 20000) == WAIT_OBJECT_0;
  };
  for (int ms : {0, -5}) {
    TOOL::CThreadEx t;
    ASSERT_TRUE(start_inside(t));
    t.Stop(ms);  // returns at once: the thread still runs its function
    EXPECT_TRUE(t.IsPlanStop());
    // The function is still waiting for go, so done can only be false if Stop came back without
    // waiting for it.
    EXPECT_FALSE(ctx.done.load()) << ms;
    EXPECT_EQ(t.GetHandle(), nullptr);
    EXPECT_EQ(t.GetThreadld(), 0u);
    SetEvent(ctx.go);
    // Setting done is the function's last use of ctx; the next pass may reset the events only
    // after that.
    ASSERT_TRUE(wait_until([&] { return ctx.done.load(); }));
  }
  // -1: waits until the thread has ended
  TOOL::CThreadEx t;
  ASSERT_TRUE(start_inside(t));
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SetEvent(ctx.go);
  });
  t.Stop(-1);
  // No polling here: Stop(-1) must not return before the function has finished.
  EXPECT_TRUE(ctx.done.load());
  releaser.join();
  t.Stop(-1);  // already stopped: nothing
  CloseHandle(ctx.entered);
  CloseHandle(ctx.go);
}
