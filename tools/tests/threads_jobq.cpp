// The priority job queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "ZYTools.h"
#include "plat/kobject.h"
#include "threads_support.h"

using thrtest::sleep_ms;
using thrtest::wait_until;

namespace {

// Tracks how many jobs run at once.
struct Concurrency {
  std::atomic<int> now{0};
  std::atomic<int> peak{0};
  std::atomic<int> done{0};
  std::atomic<int> deleted{0};
};

struct CountingJob : CJob {
  Concurrency& c;
  int ms;
  explicit CountingJob(Concurrency& cc, int run_ms) : c(cc), ms(run_ms) {}
  ~CountingJob() override { c.deleted++; }
  void execute() override {
    int n = ++c.now;
    int p = c.peak.load();
    while (n > p && !c.peak.compare_exchange_weak(p, n)) {
    }
    Sleep(ms);
    c.now--;
    c.done++;
  }
};

// Blocks until its gate opens; records its tag when it starts.
struct TaggedJob : CJob {
  thrtest::Record<std::string>& rec;
  std::string tag;
  HANDLE gate;
  TaggedJob(thrtest::Record<std::string>& r, std::string t, int priority, HANDLE g = nullptr)
      : rec(r), tag(std::move(t)), gate(g) {
    setPriority(priority);
  }
  void execute() override {
    rec.add(tag);
    if (gate) WaitForSingleObject(gate, 20000);
  }
};

TEST(JobQueue, NeverMoreThanTwoExecutersOverFiftyJobs) {
  Concurrency c;
  {
    CMThreadedJobQ q;
    EXPECT_EQ(q.getMaxNoOfExecuter(), 2);
    for (int i = 0; i < 50; ++i) q.addJob(new CountingJob(c, 5));
    ASSERT_TRUE(wait_until([&] { return c.deleted.load() == 50; }, 30000));
    EXPECT_EQ(c.done.load(), 50);
    EXPECT_EQ(c.peak.load(), 2);
    EXPECT_EQ(q.getNoOfExecuter(), 2);
  }
}

TEST(JobQueue, PrioritiesAreHandedOutHighestFirstAndEqualOnesInOrder) {
  thrtest::Record<std::string> rec;
  HANDLE gate1 = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE gate2 = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  CMThreadedJobQ q;
  q.addJob(new TaggedJob(rec, "busy1", 5, gate1));
  q.addJob(new TaggedJob(rec, "busy2", 5, gate2));
  ASSERT_TRUE(wait_until([&] { return rec.size() == 2; }));
  q.addJob(new TaggedJob(rec, "p5", 5));
  q.addJob(new TaggedJob(rec, "p3", 3));
  q.addJob(new TaggedJob(rec, "p4", 4));
  q.addJob(new TaggedJob(rec, "p4b", 4));
  // both executers are held at their gates: nothing else can start
  ASSERT_TRUE(wait_until([&] { return plat::waiting_threads(gate1) == 1 && plat::waiting_threads(gate2) == 1; }));
  EXPECT_EQ(rec.size(), 2u);
  EXPECT_EQ(q.getNoOfExecuter(), 2);
  SetEvent(gate1);            // one executer runs the rest one after another
  ASSERT_TRUE(wait_until([&] { return rec.size() == 6; }));
  auto v = rec.get();
  EXPECT_EQ(std::vector<std::string>(v.begin() + 2, v.end()), (std::vector<std::string>{"p5", "p4", "p4b", "p3"}));
  SetEvent(gate2);
  q.Stop();
  EXPECT_TRUE(wait_until([&] { return plat::waiting_threads(gate2) == 0; }));  // no executer uses the gates now
  CloseHandle(gate1);
  CloseHandle(gate2);
}

struct KeptJob : CJob {
  std::atomic<int> runs{0};
  void execute() override { runs++; }
};

TEST(JobQueue, AutoDeleteOffKeepsTheJobAndMarksItExecuted) {
  KeptJob job;
  job.setAutoDelete(0);
  EXPECT_EQ(job.isExecuted(), 0);
  EXPECT_EQ(job.getPriority(), 5);
  CMThreadedJobQ q;
  q.addJob(&job);
  ASSERT_TRUE(wait_until([&] { return job.isExecuted() == 1; }));
  EXPECT_EQ(job.runs.load(), 1);
  q.Stop();
}

TEST(JobQueue, MaximumOutsideTwoToTenIsIgnoredAndFourRunsFourAtOnce) {
  CMThreadedJobQ q;
  for (int bad : {1, 11, 0, -3}) {
    q.setMaxNoOfExecuter(bad);
    EXPECT_EQ(q.getMaxNoOfExecuter(), 2) << bad;
  }
  q.setMaxNoOfExecuter(4);
  EXPECT_EQ(q.getMaxNoOfExecuter(), 4);
  Concurrency c;
  for (int i = 0; i < 8; ++i) q.addJob(new CountingJob(c, 300));
  ASSERT_TRUE(wait_until([&] { return c.deleted.load() == 8; }, 30000));
  EXPECT_EQ(c.peak.load(), 4);
  EXPECT_EQ(q.getNoOfExecuter(), 4);

  // Lowered again: surplus executers retire after their next job, and only the surplus.
  q.setMaxNoOfExecuter(2);
  Concurrency d;
  for (int i = 0; i < 8; ++i) q.addJob(new CountingJob(d, 50));
  ASSERT_TRUE(wait_until([&] { return d.deleted.load() == 8; }, 30000));
  EXPECT_TRUE(wait_until([&] { return q.getNoOfExecuter() == 2; }));
  sleep_ms(200);
  EXPECT_EQ(q.getNoOfExecuter(), 2);
}

TEST(JobQueue, StoppedQueueKeepsJobsUntilStarted) {
  Concurrency c;
  CMThreadedJobQ q;
  q.Stop();
  q.Stop();  // returns at once
  q.addJob(new CountingJob(c, 1));
  q.addJob(new CountingJob(c, 1));
  EXPECT_EQ(q.getNoOfExecuter(), 0);  // nobody to run them
  EXPECT_EQ(c.done.load(), 0);
  q.Start();
  EXPECT_TRUE(wait_until([&] { return c.deleted.load() == 2; }));
}

// Owner of CJobEx jobs: executes by code and frees them itself.
struct Owner {
  thrtest::Record<int> executed;
  thrtest::Record<int> deleted;
  void JobExecute(CJob* job) { executed.add(static_cast<CJobEx<Owner>*>(job)->GetParam()); }
  void JobDelete(CJob* job) {
    deleted.add(static_cast<CJobEx<Owner>*>(job)->GetParam());
    delete job;
  }
};

TEST(JobQueue, TemplateJobsCallTheirOwnerOnTheSharedQueue) {
  Owner o;
  auto* job = new CJobEx<Owner>(&o, 10);
  EXPECT_EQ(job->AutoDelete(), 1);
  threadedJobQ.Start();  // nothing while it runs
  threadedJobQ.addJob(job);
  threadedJobQ.addJob(new CJobEx<Owner>(&o, 11));
  ASSERT_TRUE(wait_until([&] { return o.deleted.size() == 2; }));
  auto e = o.executed.get();
  std::sort(e.begin(), e.end());
  EXPECT_EQ(e, (std::vector<int>{10, 11}));
}

// A job that sends to a window of the thread that stops and destroys the queue.
std::atomic<int> g_job_sends{0};
LRESULT CALLBACK job_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_APP + 3) {
    g_job_sends++;
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}
struct SendingJob : CJob {
  HWND target;
  DWORD owner = GetCurrentThreadId();  // the thread that makes and destroys the queue
  explicit SendingJob(HWND h) : target(h) {}
  void execute() override {
    wait_until([&] { return plat::thread_blocked(owner); });  // it waits for the queue's threads
    SendMessageA(target, WM_APP + 3, 0, 0);
  }
};

TEST(JobQueue, DestroyingAQueueWithParkedAndRunningExecutersEndsThem) {
  g_job_sends = 0;
  HWND h = thrtest::make_window("ThrJobTarget", job_proc);
  Concurrency c;
  {
    CMThreadedJobQ q;
    q.addJob(new CountingJob(c, 1));
    ASSERT_TRUE(wait_until([&] { return c.deleted.load() == 1; }));
    q.addJob(new SendingJob(h));
    q.addJob(new CountingJob(c, 400));
    ASSERT_TRUE(wait_until([&] { return c.now.load() == 1; }));  // both handed out; the send comes while the queue is destroyed
    q.Stop();
  }  // the destructor waits for the running jobs, serving the send
  EXPECT_EQ(c.deleted.load(), 2);
  EXPECT_EQ(g_job_sends.load(), 1);
  DestroyWindow(h);
}

}  // namespace
