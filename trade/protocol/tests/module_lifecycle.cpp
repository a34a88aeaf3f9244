// The module's start-up and teardown with the objects linked statically: one creation for two
// starts, the declined write test, the release without a start, the teardown's steps in order,
// the window-handle block, the queues running after the start and idle after the release.
#include <atomic>

#include "BroadcastHandler.h"
#include "CacheReq.h"
#include "TradeJob.h"
#include "module_fixture.h"

namespace {

using zymodule::ModuleFolder;

// The ids are globals of the test program and may still hold values from an earlier start in the
// same process. Without this reset, AnyMessageId could not show that a refused start set none.
void ZeroMessageIds() {
#define TRADE_GLOBAL_MSG(name) global_msg::name = 0;
#include "GlobalMsg.inc"
#undef TRADE_GLOBAL_MSG
}

bool AnyMessageId() {
  bool any = false;
#define TRADE_GLOBAL_MSG(name) any = any || global_msg::name != 0;
#include "GlobalMsg.inc"
#undef TRADE_GLOBAL_MSG
  return any;
}

class Lifecycle : public ModuleFolder {};

TEST_F(Lifecycle, SecondStartCreatesNothing) {
  sxl::Capture cap;
  ASSERT_EQ(InitZYTradeDll(), 1);
  EXPECT_TRUE(global_func::IsModuleInitialised());
  EXPECT_NE(global_msg::main_thread_msg, 0u);
  EXPECT_EQ(cap.count("交易模块初始化完成", "sys"), 1);
  EXPECT_NE(GetZYTradeDllHandle(), nullptr);
  // With static linking the module's base is that of whatever binary holds CreateTradeObject, so
  // any function of the module would serve for the comparison.
  EXPECT_EQ(GetZYTradeDllHandle(), global_func::GetModuleBase(reinterpret_cast<const void*>(&CreateTradeObject)));
  hLoginWnd = reinterpret_cast<HWND>(0x1234);  // CreateTradeObject would zero it
  EXPECT_EQ(InitZYTradeDll(), 1);
  EXPECT_EQ(hLoginWnd, reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(cap.count("交易模块初始化完成", "sys"), 1);
  hLoginWnd = nullptr;
}

TEST_F(Lifecycle, DeclinedWriteTestStartsNothing) {
  ZeroMessageIds();
  // A regular file takes the place of the program folder: nothing can be created below "plain/",
  // so the start's write test has to fail and ask its question.
  WriteFile("plain", "a file where the program folder should be");
  ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path((dir / "plain").string() + "/").c_str());
  std::string caption;
  // Several boxes can appear in turn. One without a No button is a report: it is confirmed, and
  // false keeps the answerer waiting for the next. The box with a No button is the question, and
  // true ends the job after declining it.
  zytrade::BoxAnswerer no([&](HWND box) {
    if (!GetDlgItem(box, IDNO)) {  // the reports of the missing settings before it
      zytrade::BoxAnswerer::Click(box, IDOK);
      return false;
    }
    caption = zytrade::BoxAnswerer::Text(box);
    zytrade::BoxAnswerer::Click(box, IDNO);
    return true;
  });
  EXPECT_EQ(InitZYTradeDll(), 0);
  EXPECT_EQ(caption, "警告");
  EXPECT_FALSE(global_func::IsModuleInitialised());
  EXPECT_FALSE(AnyMessageId());
}

TEST_F(Lifecycle, ReleaseWithoutStartDoesNothing) {
  sxl::Capture cap;
  // A made-up handle that a real teardown would zero; finding it unchanged shows that the release
  // stopped before touching any state.
  hLockScreenWnd = reinterpret_cast<HWND>(0x99);
  EXPECT_EQ(ReleaseZYTradeDll(), 0);
  EXPECT_EQ(cap.count("交易模块开始释放"), 0);
  EXPECT_EQ(hLockScreenWnd, reinterpret_cast<HWND>(0x99));
  hLockScreenWnd = nullptr;
}

TEST_F(Lifecycle, TeardownLogsItsStepsInOrderAndZeroesTheHandles) {
  gTradeWindows = {reinterpret_cast<HWND>(1), reinterpret_cast<HWND>(2), reinterpret_cast<HWND>(3),
                   reinterpret_cast<HWND>(4)};
  ASSERT_EQ(InitZYTradeDll(), 1);
  EXPECT_EQ(hLoginWnd, nullptr);
  EXPECT_EQ(hZiXunWnd, nullptr);
  EXPECT_EQ(hGRZXWnd, nullptr);
  EXPECT_EQ(hLockScreenWnd, nullptr);
  // The start has just zeroed the four handles, so they are filled again; otherwise the checks
  // after the release would pass without the release doing anything.
  gTradeWindows = {reinterpret_cast<HWND>(1), reinterpret_cast<HWND>(2), reinterpret_cast<HWND>(3),
                   reinterpret_cast<HWND>(4)};
  sxl::Capture cap;
  ReleaseZYTradeDll();
  EXPECT_EQ(zymodule::SysSteps(cap), zymodule::TeardownSteps());
  EXPECT_EQ(hLoginWnd, nullptr);
  EXPECT_EQ(hZiXunWnd, nullptr);
  EXPECT_EQ(hGRZXWnd, nullptr);
  EXPECT_EQ(hLockScreenWnd, nullptr);
  EXPECT_FALSE(global_func::IsModuleInitialised());
  EXPECT_EQ(GetZYTradeDllHandle(), nullptr);
}

// Sets its flag when it runs.
class FlagJob : public CJob {
 public:
  // The tests create the job with new and never delete it; setAutoDelete(1) leaves that to the
  // queue. The referenced flag must outlive the job.
  explicit FlagJob(std::atomic<int>& ran) : m_ran(ran) { setAutoDelete(1); }
  void execute() override { m_ran = 1; }

 private:
  std::atomic<int>& m_ran;
};

class FlagWork : public ZYNS::IWorkPara {
 public:
  explicit FlagWork(std::atomic<int>& ran) : m_ran(ran) {}
  // Deletes the object itself, so a FlagWork must be created with new and not touched after it was
  // handed over.
  void Delete() override { delete this; }
  void DoWork() override { m_ran = 1; }

 private:
  std::atomic<int>& m_ran;
};

// Waits up to ms milliseconds and dispatches this thread's messages meanwhile, so that a worker
// sending to a window of this thread is not blocked. The flag is read once more at the end, so one
// set during the last sleep still counts.
bool WaitFlag(const std::atomic<int>& flag, int ms) {
  const DWORD end = GetTickCount() + ms;
  while (!flag && GetTickCount() < end) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    Sleep(5);
  }
  return flag != 0;
}

TEST_F(Lifecycle, QueuesRunAfterTheStartAndNothingAfterTheRelease) {
  ASSERT_EQ(InitZYTradeDll(), 1);
  std::atomic<int> job{0}, work{0};
  gThreadedJobQ.addJob(new FlagJob(job));
  gWorkCache.AddWork(1, new FlagWork(work), 1);
  EXPECT_TRUE(WaitFlag(job, 60000));
  EXPECT_TRUE(WaitFlag(work, 60000));

  gBroadcastHandler.AddPendingOrder("L1");
  ReleaseZYTradeDll();
  EXPECT_FALSE(gBroadcastHandler.FindPendingOrder("L1", false));
  // These flags live in this function's frame while the queued objects hold references to them.
  // The second start below must therefore run both before the test returns.
  std::atomic<int> lateJob{0}, lateWork{0};
  FlagJob* late = new FlagJob(lateJob);
  gThreadedJobQ.addJob(late);
  gWorkCache.AddWork(3, new FlagWork(lateWork), 1);
  EXPECT_FALSE(WaitFlag(lateJob, 1500));
  // Ten milliseconds are enough here, because the work has already had the 1500 ms spent waiting
  // for the job.
  EXPECT_FALSE(WaitFlag(lateWork, 10));

  // A second start takes the queues up again: the waiting job and work run then.
  ASSERT_EQ(InitZYTradeDll(), 1);
  EXPECT_TRUE(WaitFlag(lateJob, 60000));
  EXPECT_TRUE(WaitFlag(lateWork, 60000));
}

}  // namespace
