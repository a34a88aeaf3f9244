// The release while a job waits for the trading server and the push receive thread waits for
// the UI thread to take a packet: the threads end first, the packet is handed over while the
// managers still hold their data, and nothing is used after it was cleared (run also in the
// asan build).
#include <atomic>

#include "CodeTableMgr.h"
#include "QuotationMgr.h"
#include "TradeJob.h"
#include "module_fixture.h"
#include "push_fixture.h"

namespace {

// Asks the trading server for a system parameter (no tip) and records that it ended.
class RequestJob : public CJob {
 public:
  RequestJob(std::atomic<int>& done, std::atomic<int>& result) : m_done(done), m_result(result) { setAutoDelete(1); }
  void execute() override {
    Req903001 req{"DeferDeliveryTestPriceUpRate"};
    RspTable rsp;
    m_result = gTradeHandler.QuerySystemPara(req, rsp, 3);
    m_done = 1;
  }

 private:
  std::atomic<int>& m_done;
  std::atomic<int>& m_result;
};

class BlockedRelease : public zytrade::PushFolder {
 protected:
  void TearDown() override {
    ReleaseZYTradeDll();
    PushFolder::TearDown();
  }
};

TEST_F(BlockedRelease, ThreadsEndBeforeTheManagersAreCleared) {
  zytest::Peer trade("trade_server.py", {"silence:3000"});
  const std::string quote = zytrade::Body({{"ApiName", "onRecvSpotQuotation"}, {"instID", "Au99.99"}, {"last", "401"}});
  zytest::Peer push("push_server.py", {"waitreg", "pushb:" + quote});
  Session("127.0.0.1:" + std::to_string(push.port()),
          "trade_svr=http://127.0.0.1:" + std::to_string(trade.port()) + "/\r\n");
  ASSERT_EQ(InitZYTradeDll(), 1);
  gSettingMgr.SelRandomSvr();
  zytrade::SetArea("");
  zytrade::PushMainWnd wnd;  // after the start, which zeroes the window handles

  std::atomic<int> done{0}, result{99};
  gThreadedJobQ.addJob(new RequestJob(done, result));
  ASSERT_TRUE(trade.wait_count("REC ", 1));  // the job waits for its answer

  gBroadcastReciver.Start();
  ASSERT_EQ(gBroadcastComm.Regist(), 1);
  gConnectStateMgr.Start();
  // The receive thread hands the quotation over with a send this thread does not serve yet.
  const DWORD end = GetTickCount() + 60000;
  while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) && GetTickCount() < end) Sleep(5);
  ASSERT_TRUE(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE);
  EXPECT_EQ(done, 0);

  sxl::Capture cap;
  ReleaseZYTradeDll();
  EXPECT_EQ(zymodule::SysSteps(cap), zymodule::TeardownSteps());
  // The packet reached the dispatcher before the quotations were cleared.
  EXPECT_EQ(zytrade::PushMainWnd::Count(global_msg::rev_quotation), 1u);
  QtCommon q;
  q.insInfo = InsInfo("Au99.99", 1);
  EXPECT_FALSE(gQuotationMgr.GetQuotation(q));
  EXPECT_NE(gConnectStateMgr.GetConnectState(), 2);

  // The job ends on its own once the server gives up; nothing it touches was freed.
  ASSERT_TRUE(zytrade::PumpUntil([&] { return done != 0; }));
  EXPECT_EQ(result, -1);
}

}  // namespace
