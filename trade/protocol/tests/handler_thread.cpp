// The thread bases and the work thread: serving order, stop with queued actions, stop from the
// thread itself, restart; sounds through a recording player on PATH; CThreadBase.
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "TradeContext.h"
#include "handler_fixture.h"
#include "TradeThread.h"
#include "gtest/gtest.h"

namespace {

namespace fs = std::filesystem;

// A work thread that keeps the parameters of its actions; an action of kind 1 waits until it is
// released (an order being sent), kind 4 stops the thread from inside.
class Recorder : public CWorkThreadBase<ActionPara> {
 public:
  ~Recorder() override { CThreadInferface::Stop(); }
  void Release() {
    std::lock_guard<std::mutex> lk(m);
    released = true;
    cv.notify_all();
  }
  bool WaitServed(size_t n) {
    std::unique_lock<std::mutex> lk(m);
    return cv.wait_for(lk, std::chrono::seconds(20), [&] { return served.size() >= n; });
  }
  bool WaitBlocked() {
    std::unique_lock<std::mutex> lk(m);
    return cv.wait_for(lk, std::chrono::seconds(20), [&] { return blocked; });
  }
  std::vector<int> Served() {
    std::lock_guard<std::mutex> lk(m);
    return served;
  }
  bool StopRequested() const { return IsStopRequested(); }
  std::atomic<int> exits{0};

 protected:
  void DoAction(ActionPara& a) override {
    if (a.nKind == 1) {
      std::unique_lock<std::mutex> lk(m);
      blocked = true;
      cv.notify_all();
      cv.wait(lk, [&] { return released; });
    }
    if (a.nKind == 4) Stop();
    std::lock_guard<std::mutex> lk(m);
    served.push_back(a.nParam);
    cv.notify_all();
  }
  void OnExit() override { ++exits; }

 private:
  std::mutex m;
  std::condition_variable cv;
  bool released = false, blocked = false;
  std::vector<int> served;
};

ActionPara Action(int kind, int param) {
  ActionPara a;
  a.nKind = kind;
  a.nParam = param;
  return a;
}

TEST(WorkThread, ActionsPostedDuringASendRunAfterItInOrder) {
  Recorder r;
  ASSERT_EQ(r.Start(), 0);
  EXPECT_EQ(r.Start(), 0);  // running already
  r.Post(Action(1, 100));
  ASSERT_TRUE(r.WaitBlocked());
  for (int i = 1; i <= 3; ++i) r.Post(Action(3, i));
  EXPECT_EQ(r.Served().size(), 0u);
  r.Release();
  ASSERT_TRUE(r.WaitServed(4));
  EXPECT_EQ(r.Served(), (std::vector<int>{100, 1, 2, 3}));
  r.Stop();
  EXPECT_FALSE(r.IsRunning());
}

TEST(WorkThread, StopDiscardsQueuedActionsAndWaitsForTheThread) {
  Recorder r;
  ASSERT_EQ(r.Start(), 0);
  r.Post(Action(1, 1));
  ASSERT_TRUE(r.WaitBlocked());
  for (int i = 2; i <= 5; ++i) r.Post(Action(3, i));
  std::thread stopper([&] { r.Stop(); });
  // The blocked action ends once the stop flag is up, so the queued ones meet the flag.
  for (int i = 0; i < 20000000 && !r.StopRequested(); ++i) std::this_thread::yield();
  ASSERT_TRUE(r.StopRequested());
  r.Release();
  stopper.join();
  EXPECT_EQ(r.exits.load(), 1);  // the thread had ended when Stop returned
  EXPECT_EQ(r.Served(), std::vector<int>{1});
  EXPECT_EQ(r.GetQueueSize(), 0u);

  // A restart serves again.
  ASSERT_EQ(r.Start(), 0);
  r.Post(Action(3, 9));
  ASSERT_TRUE(r.WaitServed(2));
  EXPECT_EQ(r.Served(), (std::vector<int>{1, 9}));
}

TEST(WorkThread, StopFromTheThreadItselfReturns) {
  Recorder r;
  ASSERT_EQ(r.Start(), 0);
  r.Post(Action(4, 7));
  ASSERT_TRUE(r.WaitServed(1));
  EXPECT_FALSE(r.IsRunning());
  r.Stop();  // nothing to do
  ASSERT_EQ(r.Start(), 0);
  r.Post(Action(3, 8));
  ASSERT_TRUE(r.WaitServed(2));
}

TEST(WorkThread, StopWithoutStartDoesNothing) {
  Recorder r;
  r.Stop();
  EXPECT_FALSE(r.IsRunning());
}

// ---------------------------------------------------------------- sounds

TEST(WorkThreadSound, FilesPlayOnTheWorkThreadAndSBeeps) {
  zytrade::SoundLog& log = zytrade::SoundLog::Get();
  log.Clear();
  const std::string wav = (log.dir / "order_ok.wav").string();
  std::ofstream(wav) << "RIFF";
  ASSERT_EQ(gWorkThreadHandler.Start(), 0);
  gTradeContext.PlaySound("");  // nothing
  gTradeContext.PlaySound(wav);
  ASSERT_TRUE(log.WaitLines(1));
  EXPECT_NE(log.Lines()[0].find("order_ok.wav"), std::string::npos);
  gTradeContext.PlaySound("s");
  ASSERT_TRUE(log.WaitLines(2));
  EXPECT_EQ(log.Lines()[1].find("order_ok.wav"), std::string::npos);  // the beep's tone file
  gWorkThreadHandler.Stop();
  EXPECT_EQ(log.Lines().size(), 2u);
}

// ---------------------------------------------------------------- CThreadBase

class Looper : public CThreadBase {
 public:
  std::atomic<int> runs{0}, loops{0};

 protected:
  void Run() override {
    ++runs;
    while (!IsPlanStop()) {
      ++loops;
      usleep(1000);
    }
  }
};

TEST(ThreadBase, StartOnceStopOnce) {
  Looper t;
  EXPECT_EQ(t.Stop(1000), 0);  // never ran
  EXPECT_EQ(t.Start(), 1);
  EXPECT_EQ(t.Start(), 0);
  for (int i = 0; i < 2000 && t.loops == 0; ++i) usleep(1000);
  EXPECT_EQ(t.Stop(INFINITE), 1);
  EXPECT_EQ(t.runs.load(), 1);
}

}  // namespace
