// The push dispatch path with the push-server peer and the trading-server peer: trading-state
// lines fire an automatic pre-order once, also when a reconnect replays them; a deferred opening
// match of a listed order makes its stop orders, and a later packed quotation line sends the
// take-profit and removes the stop-loss.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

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

// The push server drops every report while the client is away; after the reconnect the order and
// match flows bring the store to the server's state, each order and match stored once.
class PushBreakRepairs : public PushPath {
 protected:
  void TearDown() override {
    gDelayReqHandler.Stop();
    PushPath::TearDown();
    std::filesystem::remove(m_state);
  }
  // The server's flows: orders (number, status, remain of 2) and matches (number, order).
  void Flow(const std::vector<std::pair<std::string, std::string>>& orders,
            const std::vector<std::pair<std::string, std::string>>& matches) {
    std::string o, m;
    for (const auto& [no, stat] : orders)
      o += std::string(o.empty() ? "" : ",") + "{\"order_no\":\"" + no +
           "\",\"e_exch_time\":\"09:30:01\",\"exch_code\":\"4043\",\"prod_code\":\"Au(T+D)\",\"entr_amount\":\"2\","
           "\"entr_price\":\"420.50\",\"remain_amount\":\"" + (stat == "c" ? "0" : "2") +
           "\",\"bs\":\"b\",\"offset_flag\":\"0\",\"entr_stat\":\"" + stat + "\",\"c_exch_time\":\"\"}";
    for (const auto& [no, order] : matches)
      m += std::string(m.empty() ? "" : ",") + "{\"exch_time\":\"09:31:00\",\"match_no\":\"" + no +
           "\",\"order_no\":\"" + order + "\",\"prod_code\":\"Au(T+D)\",\"exch_code\":\"4043\","
           "\"match_price\":\"420.50\",\"match_amount\":\"2\",\"bs\":\"b\",\"offset_flag\":\"0\"}";
    std::ofstream(m_state) << "{\"flow\": {\"AcctEntrFlow\": [" << o << "], \"AcctMatchFlow\": [" << m << "]}}";
  }
  static std::string Order(const char* local, const char* no, const char* status) {
    return Body({{"ApiName", "onRecvRtnDeferOrder"}, {"RspCode", "RSP000000"}, {"amount", "2"}, {"buyOrSell", "b"},
                 {"instID", "Au(T+D)"}, {"localOrderNo", local}, {"offSetFlag", "0"}, {"orderNo", no},
                 {"price", "420.50"}, {"remainAmount", "2"}, {"status", status}});
  }
  static std::string Match(const char* local, const char* no, const char* order) {
    return Body({{"ApiName", "onRecvRtnDeferMatch"}, {"amount", "2"}, {"buyOrSell", "b"}, {"instID", "Au(T+D)"},
                 {"localOrderNo", local}, {"matchNo", no}, {"offsetFlag", "0"}, {"orderNo", order},
                 {"price", "420.50"}});
  }
  static std::map<std::string, std::string> Orders() {
    std::vector<OrderInfo> list;
    gOrderHandler.GetOrderList(list, 0);
    std::map<std::string, std::string> out;
    for (const OrderInfo& o : list) out[o.strOrderNo] += o.strStatus;  // a second entry shows as two statuses
    return out;
  }
  static std::vector<std::string> Matches() {
    std::vector<MatchInfo> list;
    gOrderHandler.GetMatchList(list);
    std::vector<std::string> out;
    for (const MatchInfo& m : list) out.push_back(m.strMatchKey);
    std::sort(out.begin(), out.end());
    return out;
  }
  const std::string m_state = (std::filesystem::temp_directory_path() /
                               ("zy-break-" + std::to_string(getpid()) + ".json")).string();
};

TEST_F(PushBreakRepairs, FlowsAfterTheBreakMakeTheStoreWhole) {
  // Before the break: N1 and N3 open, N1's match M1. During it: N1 filled, N3 cancelled, N2
  // placed and filled (M2); the pushes of all that are lost.
  Flow({{"N1", "c"}, {"N2", "c"}, {"N3", "d"}}, {{"M1", "N1"}, {"M2", "N2"}});
  zytest::Peer trade("trade_server.py", {"state:" + m_state});
  zytest::Peer push("push_server.py", {"waitreg", "pushb:" + Order("L1", "N1", "o"), "pushb:" + Order("L3", "N3", "o"),
                                       "pushb:" + Match("L1", "M1", "N1"), "flush", "sleep:300", "close", "next",
                                       "waitreg"});
  ASSERT_TRUE(gDelayReqHandler.Start(700));
  Start(push, trade);
  ASSERT_TRUE(PumpUntil([] { return Orders() == std::map<std::string, std::string>{{"N1", "c"}, {"N2", "c"}, {"N3", "d"}}; },
                        30000))
      << Orders().size();
  ASSERT_TRUE(PumpUntil([] { return Matches().size() == 2; }));
  PumpUntil([] { return gDelayReqHandler.GetQueueSize() == 0; }, 2000);
  EXPECT_EQ(Matches(), (std::vector<std::string>{"M1N1", "M2N2"}));
  OrderInfo n1;
  n1.strOrderNo = "N1";
  ASSERT_TRUE(gOrderHandler.FindOrderByOrderNo(n1));
  EXPECT_EQ(n1.strLocalOrderNo, "L1");  // the pushed order took the flow's status
  EXPECT_EQ(n1.nRemainAmount, 0);
  // each flow read once (not at the login's first registration), by the normal customer's 600200
  std::vector<std::string> flows;
  for (const zytrade::Record& r : UntilMarker(trade))
    if (r.exch_code.rfind("600200", 0) == 0) flows.push_back(r.exch_code + ":" + zytrade::BodyMember(r, "query_id"));
  EXPECT_EQ(flows, (std::vector<std::string>{"600200:AcctEntrFlow", "600200:AcctMatchFlow"}));
  EXPECT_FALSE(gOrderQuery.IsTimerRunning());
}

}  // namespace
