// The request job template on the module's job queue: the body on an executer thread, the
// finished job sent to a live dialog window on the UI thread, deletion through the dialog.
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "TradeJob.h"
#include "gtest/gtest.h"
#include "push_fixture.h"

namespace zytrade {
namespace {

// Runs jobs on gThreadedJobQ with a real window as receiver and checks which thread does what. A
// test queues jobs through TestDialog, whose body blocks on the executer until Release opens the
// gate; the finished job then reaches the window procedure as a message carrying its pointer, is
// recorded, and is freed in OnJobDelete. The message is sent across threads, so the UI thread must
// keep pumping, which PumpUntil does, or the executer would stay blocked. Jobs point at objects on
// the test's stack, so each test waits for the deletions before it returns.
struct TestReq {
  std::string text;
};
struct TestRsp {
  std::string answer;
};

// A dialog stand-in: a window handling 2048, the job body and the job's deletion.
class TestDialog {
 public:
  using Job = CTradeJob<TestDialog, TestReq, TestRsp>;
  struct Got {
    int param;
    std::string answer;
    bool result;
    bool onUiThread;
    bool bodyStillRunning;
  };
  TestDialog() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "TradeJobTestDlg";
    RegisterClassA(&wc);
    hwnd = CreateWindowExA(0, "TradeJobTestDlg", "job", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                           nullptr);
    // Set only after creation, so messages that arrive during CreateWindowExA find no self and go
    // to DefWindowProcA.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_ui = GetCurrentThreadId();
  }
  ~TestDialog() {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
  bool OnJobRun(CParamJob* job) {
    auto* j = static_cast<Job*>(job);
    {
      std::unique_lock<std::mutex> l(m_mutex);
      // The predicate also covers a Release that comes before the body gets here: m_bRelease is
      // already true and the wait returns at once.
      m_cond.wait(l, [this] { return m_bRelease; });
    }
    j->m_rsp.answer = j->m_req.text + " answered on " + (GetCurrentThreadId() == m_ui ? "ui" : "executer");
    ++bodies;
    // Only param 2 reports failure, which lets a test tell a false result from a true one.
    return j->GetParam() != 2;
  }
  void OnJobDelete(CParamJob* job) {
    ++deleted;
    delete static_cast<Job*>(job);
  }
  void Release() {
    std::lock_guard<std::mutex> l(m_mutex);
    m_bRelease = true;
    m_cond.notify_all();
  }
  Job* Queue(int param, const std::string& text) {
    Job* j = new Job(this, hwnd, param);
    j->m_req.text = text;
    gThreadedJobQ.addJob(j);
    return j;
  }
  HWND hwnd;
  std::vector<Got> got;
  std::atomic<int> bodies{0}, deleted{0};

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<TestDialog*>(GetWindowLongPtrA(h, GWLP_USERDATA));
    if (self && m == Job::MSG_JOB_DONE) {
      auto* j = reinterpret_cast<Job*>(wp);
      self->got.push_back({j->GetParam(), j->m_rsp.answer, j->GetResult(), GetCurrentThreadId() == self->m_ui,
                           j->isExecuted() == 0 && self->deleted == 0});
      return 0;
    }
    return DefWindowProcA(h, m, wp, lp);
  }
  DWORD m_ui;
  std::mutex m_mutex;
  std::condition_variable m_cond;
  bool m_bRelease = false;
};

class Jobs : public ::testing::Test {
 protected:
  void SetUp() override { gThreadedJobQ.Start(); }
  // Runs after the test body's locals are gone, so stopping the queue here cannot stand in for
  // waiting in the body.
  void TearDown() override { gThreadedJobQ.Stop(); }
};

TEST_F(Jobs, TheDialogGetsItsJobOnTheUiThreadWhileTheExecuterWaits) {
  TestDialog dlg;
  dlg.Queue(1, "one");
  dlg.Release();
  ASSERT_TRUE(PumpUntil([&] { return dlg.deleted == 1; }));
  ASSERT_EQ(dlg.got.size(), 1u);
  EXPECT_EQ(dlg.got[0].param, 1);
  EXPECT_EQ(dlg.got[0].answer, "one answered on executer");
  EXPECT_TRUE(dlg.got[0].result);
  EXPECT_TRUE(dlg.got[0].onUiThread);
  EXPECT_TRUE(dlg.got[0].bodyStillRunning);  // sent, not posted: the job is alive and not yet done
}

TEST_F(Jobs, TwoJobsCarryTheirOwnAnswers) {
  TestDialog dlg;
  dlg.Queue(1, "first");
  dlg.Queue(2, "second");
  dlg.Release();
  ASSERT_TRUE(PumpUntil([&] { return dlg.deleted == 2; }));
  ASSERT_EQ(dlg.got.size(), 2u);
  for (const auto& g : dlg.got) {
    EXPECT_EQ(g.answer, std::string(g.param == 1 ? "first" : "second") + " answered on executer");
    EXPECT_EQ(g.result, g.param == 1);
  }
  // The order of arrival is left open: answers are matched by param, and this line only rules out
  // one job arriving twice.
  EXPECT_NE(dlg.got[0].param, dlg.got[1].param);
}

TEST_F(Jobs, AClosedWindowGetsNothingAndTheJobIsStillDeleted) {
  TestDialog dlg;
  dlg.Queue(1, "late");
  // The body cannot finish before Release, so the window is certain to be gone when the result is
  // due.
  DestroyWindow(dlg.hwnd);
  dlg.Release();
  ASSERT_TRUE(PumpUntil([&] { return dlg.deleted == 1; }));
  EXPECT_EQ(dlg.bodies, 1);
  EXPECT_TRUE(dlg.got.empty());
}

// The utility library's forwarding job: JobExecute, then JobDelete.
struct Loader {
  void JobExecute(CJob* job) { Add("execute " + std::to_string(static_cast<CJobEx<Loader>*>(job)->GetParam())); }
  void JobDelete(CJob* job) {
    Add("delete");
    delete static_cast<CJobEx<Loader>*>(job);
  }
  void Add(const std::string& c) {
    std::lock_guard<std::mutex> l(mutex);
    calls.push_back(c);
  }
  // Returns a copy made under the lock, so a test can poll while the executer is still adding
  // calls.
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> l(mutex);
    return calls;
  }
  std::mutex mutex;
  std::vector<std::string> calls;
};

TEST_F(Jobs, ForwardingJobExecutesThenDeletes) {
  Loader loader;
  gThreadedJobQ.addJob(new CJobEx<Loader>(&loader, 7));
  ASSERT_TRUE(PumpUntil([&] { return loader.Calls().size() == 2; }));
  EXPECT_EQ(loader.Calls(), (std::vector<std::string>{"execute 7", "delete"}));
}

}  // namespace
}  // namespace zytrade
