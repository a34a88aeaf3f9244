// The delayed-query worker against the trading-server peer: batches after the delay, merged
// actions, the "spd" rule, the stop that discards the queue.
#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "CustomInfo.h"
#include "DelayReqHandler.h"
#include "GlobalMsg.h"
#include "LoginTrans.h"
#include "TradeHandler.h"
#include "ZYControlsApp.h"
#include "handler_fixture.h"

namespace {

using zytrade::SubscribedWnd;

using zytrade::SetArea;

// Checks the delayed-query worker from outside: requests put on a CDelayReqHandler are either
// counted through its queue size before a start, or run against a peer script that records the
// codes it receives. Tests with a peer stop the worker and then call Codes, whose own storage
// query marks the end of what the worker sent. The area setting and gCustomInfo are shared state,
// so the fixture resets both before and after each test.
class DelayReq : public zytrade::HandlerFolder {
 protected:
  void SetUp() override {
    HandlerFolder::SetUp();
    SetArea("bj");
    gCustomInfo.Clear();
  }
  void TearDown() override {
    gCustomInfo.Clear();
    SetArea("bj");
    HandlerFolder::TearDown();
  }
  // The codes the peer saw, after a direct storage query that marks the end.
  std::vector<std::string> Codes(zytest::Peer& peer, size_t before) {
    Req102002 req;
    Rsp102002 rsp;
    gTradeHandler.QueryStorage(req, rsp, 3);
    std::vector<std::string> out;
    for (const zytrade::Record& r : WaitRecords(peer, before + 1)) out.push_back(r.exch_code);
    EXPECT_EQ(out.size(), before + 1);
    // Drops the marker's own 102002 so that only the worker's codes remain; the guard is needed
    // because pop_back on an empty vector is undefined.
    if (!out.empty()) out.pop_back();
    return out;
  }
};

TEST_F(DelayReq, StartDelays) {
  CDelayReqHandler h;
  EXPECT_EQ(h.GetDelay(), 500);
  // A delay of 0 is not taken over: the earlier 500 stays.
  h.SetDelay(0);
  EXPECT_EQ(h.GetDelay(), 500);
  h.ReqStorage();
  // A refused start must not lose the request queued just before it.
  EXPECT_FALSE(h.Start(-1));
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(h.GetQueueSize(), 1u);  // waits for a start
}

TEST_F(DelayReq, MergeTable) {
  CDelayReqHandler h;  // not started: the queue stays as merged
  h.ReqRisk();
  h.ReqRisk();
  EXPECT_EQ(h.GetQueueSize(), 1u);  // kind 7 absorbed
  h.ReqAfterMatch(TradeType(1, 1));
  // Same direction, another trade kind: the queue grows from 1 to 2 over both calls, so the second
  // is folded into the first.
  h.ReqAfterMatch(TradeType(1, 3));
  EXPECT_EQ(h.GetQueueSize(), 2u);  // kind 1 united
  h.ReqFundSurplus();
  h.ReqFundSurplus();
  EXPECT_EQ(h.GetQueueSize(), 3u);
  h.ReqAfterMatch(TradeType(1, 0));  // no trade kind: nothing
  EXPECT_EQ(h.GetQueueSize(), 3u);
  SetArea("spd");
  CDelayReqHandler spd;
  spd.ReqRisk();
  EXPECT_EQ(spd.GetQueueSize(), 0u);
}

TEST_F(DelayReq, InitialBatchAfterTheDelayWithPosts) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  // Declared before wnd because the callback writes into it; it is therefore destroyed after the
  // window.
  std::vector<UINT> got;
  SubscribedWnd wnd({&global_msg::update_cust_fund, &global_msg::update_store, &global_msg::update_posi,
                     &global_msg::risk_degree_change},
                    [&](UINT m, WPARAM, LPARAM) { got.push_back(m); });
  CDelayReqHandler h;
  ASSERT_TRUE(h.Start(100));
  // Start(100) succeeds but raises the delay to 700, which is the bound measured below.
  EXPECT_EQ(h.GetDelay(), 700);
  // Taken before the request, so the measured time cannot come out shorter than the worker's own
  // wait.
  const auto t0 = std::chrono::steady_clock::now();
  h.ReqInitial();
  WaitRecords(peer, 4);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(700));
  // Stop comes before Pump so that the worker has finished posting; Pump then delivers the
  // messages to the callback, and got is complete only after that.
  h.Stop();
  SubscribedWnd::Pump();
  EXPECT_EQ(got, (std::vector<UINT>{global_msg::update_cust_fund, global_msg::update_store, global_msg::update_posi,
                                    global_msg::risk_degree_change}));
  EXPECT_EQ(Codes(peer, 4), (std::vector<std::string>{"102001", "102002", "102000", "309901"}));
  EXPECT_EQ(gCustomInfo.GetLastPosiAnswer().defer.GetRowCount(), 2);
}

TEST_F(DelayReq, SpdInitialHasNoRiskQuery) {
  SetArea("spd");
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  CDelayReqHandler h;
  h.ReqInitial();  // queued before the start
  ASSERT_TRUE(h.Start(700));
  WaitRecords(peer, 3);
  h.Stop();
  EXPECT_EQ(Codes(peer, 3), (std::vector<std::string>{"102001", "102002", "102000"}));
}

TEST_F(DelayReq, MergedAfterOrdersAndTwoKindsAskingFunds) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  CDelayReqHandler h;
  h.ReqAfterOrder(TradeType(1, 1));  // spot: fund, storage
  h.ReqAfterOrder(TradeType(1, 3));  // deferred: fund, positions
  h.ReqFundSurplus();
  ASSERT_TRUE(h.Start(700));
  // The two after-order requests become one batch of four queries, in which the fund query both
  // ask for is sent once. ReqFundSurplus stays an entry of its own and sends the second 102001,
  // hence 4 + 1 = 5.
  WaitRecords(peer, 5);
  h.Stop();
  EXPECT_EQ(Codes(peer, 5), (std::vector<std::string>{"102001", "102002", "102000", "309901", "102001"}));
}

TEST_F(DelayReq, StopDiscardsTheQueueAndJoins) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  CDelayReqHandler h;
  // Ten minutes: nothing can fall due before Stop, and a Stop that waited for the delay would hold
  // up the test that long.
  ASSERT_TRUE(h.Start(600000));
  h.ReqInitial();
  h.ReqStorage();
  h.Stop();
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(h.GetQueueSize(), 0u);
  // With 0 expected records the end marker has to be the first one the peer sees.
  EXPECT_TRUE(Codes(peer, 0).empty());
}

}  // namespace
