// The push dispatch path with the push-server peer and the trading-server peer: trading-state
// lines fire an automatic pre-order once, also when a reconnect replays them; a deferred opening
// match of a listed order makes its stop orders, and a later packed quotation line sends the
// take-profit and removes the stop-loss.
#include "BroadcastComm.h"
#include "preorder_fixture.h"
#include "push_fixture.h"

namespace {

using zytrade::Body;
using zytrade::PumpUntil;
using zytrade::PushMainWnd;

class PushPath : public zytrade::PreOrderFolder {
 protected:
  void TearDown() override {
    if (m_bStarted) {
      gBroadcastComm.Unregist();
      gConnectStateMgr.Clear();
      gBroadcastReciver.Clear();
      PumpUntil([] { return true; });
      gConnectStateMgr.HandleConnectStateChange("0");
    }
    gBroadcastHandler.ClearPendingOrders();
    gWorkCache.Clear();
    PreOrderFolder::TearDown();
  }
  // config.ini with both peers, the user folder and the session; then the channel's start.
  void Start(zytest::Peer& push, zytest::Peer& trade) {
    WriteFile("Setting/config.ini", "[info]\r\nbroadcast_svr=127.0.0.1:" + std::to_string(push.port()) +
                                        "\r\ntrade_svr=http://127.0.0.1:" + std::to_string(trade.port()) +
                                        "/\r\ncheck_key=" + std::string(zytrade::kDemoKey) + "\r\n");
    ASSERT_TRUE(gSettingMgr.Init());
    gSettingMgr.SelRandomSvr();
    gTradeContext.Reset();
    gTradeContext.LoadBankBranch();
    gTradeRouteMap.Load();
    gHttpComm.Init(nullptr);
    ASSERT_TRUE(gSettingMgr.SetUserFolder("u1"));
    Login("bj");
    gSettingMgr.SetSystemInt("checkAskCreatePreorder", 0);
    gWorkThreadHandler.Start();
    gBroadcastReciver.Start();
    gBroadcastComm.Regist();
    gConnectStateMgr.Start();
    m_bStarted = true;
  }
  PushMainWnd wnd;
  bool m_bStarted = false;
};

std::string StateLine(const char* state) {
  return Body({{"ApiName", "onRecvRtnDeferInstStateUpdate"}, {"instID", "Au(T+D)"}, {"tradeState", state}});
}

TEST_F(PushPath, StatePushesFireTheAutomaticPreOrderOnce) {
  zytest::Peer trade("trade_server.py");
  zytest::Peer push("push_server.py", {"waitreg", "pushb:" + StateLine("2"), "pushb:" + StateLine("3"), "flush", "sleep:300",
                                       "close", "next", "waitreg", "replay"});
  PreOrderInfo a = Cond(0, 0);
  a.nKind = PreOrderInfo::KIND_AUTO;
  a.cond = PreOrderCondition();
  const int id = gPreOrderMgr.Add(a);
  Start(push, trade);
  ASSERT_TRUE(PumpUntil([&] { return State(id) == PreOrderInfo::STATE_SENT; }));
  // The reconnect replays both states.
  ASSERT_TRUE(PumpUntil([] { return PushMainWnd::Count(global_msg::inst_state_change) >= 4; }));
  PumpUntil([] { return gWorkThreadHandler.GetQueueSize() == 0; }, 2000);
  EXPECT_EQ(UntilMarker(trade).size(), 1u);
  EXPECT_EQ(State(id), PreOrderInfo::STATE_SENT);
}

TEST_F(PushPath, OpeningMatchMakesStopOrdersAndAQuotationSendsTheTakeProfit) {
  const std::string match = Body({{"ApiName", "onRecvRtnDeferMatch"}, {"amount", "1"}, {"buyOrSell", "b"},
                                  {"instID", "Au(T+D)"}, {"localOrderNo", "L1"}, {"matchNo", "M1"},
                                  {"offsetFlag", "0"}, {"orderNo", "N1"}, {"price", "100.0"}});
  const std::string unlisted = Body({{"ApiName", "onRecvRtnDeferMatch"}, {"amount", "1"}, {"buyOrSell", "b"},
                                     {"instID", "Au(T+D)"}, {"localOrderNo", "L2"}, {"matchNo", "M2"},
                                     {"offsetFlag", "0"}, {"orderNo", "N2"}, {"price", "100.0"}});
  zytest::Peer trade("trade_server.py");
  zytest::Peer push("push_server.py", {"waitreg", "pushb:" + match, "pushb:" + match, "pushb:" + unlisted});
  gBroadcastHandler.AddPendingOrder("L1");
  Start(push, trade);  // the pushes are dispatched once this thread pumps
  gStopPLMgr.WriteStopPLSetting(0, 0, 2, 0);
  gStopPLMgr.WriteInstSetting({{InsInfo("Au(T+D)", 1), StopPLInstSetting{5, 10, 0}}});
  gStopPLMgr.LoadSettings();  // as the login does
  ASSERT_TRUE(PumpUntil([] { return PushMainWnd::Count(global_msg::rec_match_flow) == 2; }));
  std::vector<PreOrderInfo> list;
  gPreOrderMgr.GetList(list, 5);
  ASSERT_EQ(list.size(), 2u);  // M1 once; M2's order is not this client's
  const int tp = list[0].nId, sl = list[1].nId;
  EXPECT_EQ(list[0].nKind, PreOrderInfo::KIND_PROFIT);
  EXPECT_EQ(list[1].cond.GetRelateMatchNo(), "M1");

  push.command("pushq onRecvDeferQuotation|Au(T+D)|5=101000");  // packed: last 101.0
  ASSERT_TRUE(PumpUntil([&] { return State(tp) == PreOrderInfo::STATE_SENT; }));
  PreOrderInfo p;
  EXPECT_FALSE(gPreOrderMgr.GetPreOrder(sl, p));
  const std::vector<zytrade::Record> orders = UntilMarker(trade);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(zytrade::BodyMember(orders[0], "entr_price"), "100.8");
}

}  // namespace
