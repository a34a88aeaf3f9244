// The push channel against the push-server peer over loopback: registration, heart-beats,
// pushes in arrival order, framing errors and reconnects, restarts of the server, teardown with
// the receive thread blocked in a hand-over, offline mode.
#include <windows.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "push_fixture.h"
#include "scribex.h"

namespace zytrade {
namespace {

// The ports of a push peer, in the order it printed them.
std::vector<int> Ports(zytest::Peer& peer, size_t n) {
  std::vector<int> ports = {peer.port()};
  EXPECT_TRUE(peer.wait_count("READY ", n - 1));
  for (const std::string& l : peer.lines_with("READY ")) ports.push_back(atoi(l.c_str() + 6));
  return ports;
}

std::string ServerList(const std::vector<int>& ports) {
  std::string s;
  for (int p : ports) s += (s.empty() ? "" : ",") + std::string("127.0.0.1:") + std::to_string(p);
  return s;
}

// A field of a peer record line ("REG <n> <port> <ms> <body>"; 0 is the tag).
std::string Field(const std::string& line, int i) {
  size_t at = 0;
  for (int k = 0; k < i && at != std::string::npos; ++k) {
    at = line.find(' ', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos) return "";
  return line.substr(at, i == 4 ? std::string::npos : line.find(' ', at) - at);
}

const std::string kOrder = Body({{"ApiName", "onRecvRtnSpotOrder"}, {"amount", "2"}, {"buyOrSell", "b"},
                                 {"instID", "Au99.99"}, {"localOrderNo", "L1"}, {"orderNo", "N1"},
                                 {"price", "400.5"}, {"remainAmount", "2"}, {"status", "o"}});
const std::string kMatch = Body({{"ApiName", "onRecvRtnSpotMatch"}, {"amount", "2"}, {"buyOrSell", "b"},
                                 {"instID", "Au99.99"}, {"localOrderNo", "L1"}, {"matchNo", "M1"},
                                 {"orderNo", "N1"}, {"price", "400.5"}});
const std::string kCancel = Body({{"ApiName", "onRecvRtnSpotOrderCancel"}, {"instID", "Au99.99"},
                                  {"localOrderNo", "L1"}, {"orderNo", "N1"}, {"status", "d"}});
const std::string kQuote = Body({{"ApiName", "onRecvSpotQuotation"}, {"instID", "Au99.99"}, {"last", "401"}});
const std::string kState = Body({{"ApiName", "onRecvRtnSpotInstStateUpdate"}, {"instID", "Au99.99"},
                                 {"tradeState", "2"}});

class Channel : public PushFolder {
 protected:
  void TearDown() override {
    Stop();
    PushFolder::TearDown();
  }
  // The start order of the trade main window.
  void Start() {
    gBroadcastReciver.Start();
    gBroadcastComm.Regist();
    gConnectStateMgr.Start();
    m_bStarted = true;
  }
  // The teardown order of the module.
  void Stop() {
    if (!m_bStarted) return;
    m_bStarted = false;
    gBroadcastComm.Unregist();
    gConnectStateMgr.Clear();
    gBroadcastReciver.Clear();
    PumpUntil([] { return true; });
    gConnectStateMgr.HandleConnectStateChange("0");
  }
  static bool WaitLines(zytest::Peer& peer, const std::string& text, size_t n, int ms = 60000) {
    return PumpUntil([&] { return peer.lines_with(text).size() >= n; }, ms);
  }
  // The peer printed everything it got before this returns.
  static void Sync(zytest::Peer& peer) {
    const size_t n = peer.lines_with("SYNC").size();
    peer.command("sync");
    WaitLines(peer, "SYNC", n + 1);
  }
  PushMainWnd wnd;
  bool m_bStarted = false;
};

TEST_F(Channel, RegistersWithTheSessionAndOnlyOnce) {
  zytest::Peer peer("push_server.py", {"waitreg"});
  Session(ServerList({peer.port()}));
  Start();
  ASSERT_TRUE(WaitLines(peer, "REG ", 1));
  const std::string body = Field(peer.lines_with("REG ")[0], 4);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(body, m, std::regex("#again_flag=0#user_id=0100000001#user_key=([0-9]{1,9})#user_type=2#")))
      << body;
  EXPECT_EQ(Field(peer.lines_with("CONN ")[0], 2), std::to_string(peer.port()));
  EXPECT_EQ(gBroadcastComm.Regist(), 1);  // connected: nothing sent
  Sync(peer);
  EXPECT_EQ(peer.lines_with("REG ").size(), 1u);
  EXPECT_EQ(peer.lines_with("CONN ").size(), 1u);
  ASSERT_TRUE(PumpUntil([] { return PushMainWnd::Count(global_msg::sys_stat_change) >= 1; }));
  EXPECT_EQ(PushMainWnd::States(), std::vector<WPARAM>{2});
  EXPECT_EQ(gConnectStateMgr.GetConnectState(), 2);
}

// Whole, split and merged pushes reach the store, the cache and the windows in arrival order.
TEST_F(Channel, PushesArriveInOrder) {
  zytest::Peer peer("push_server.py", {"waitreg", "pushb:" + kOrder, "pushb:" + kMatch, "split:5,20,3",
                                       "push:" + Packet(kCancel), "pushb:" + kQuote, "pushb:" + kState, "flush",
                                       "zip:onRecvDeferQuotation:Au(T+D):5=420500,9=7000"});
  Session(ServerList({peer.port()}));
  Start();
  ASSERT_TRUE(PumpUntil([] { return PushMainWnd::Count(global_msg::rev_quotation) == 2; }));
  std::vector<UINT> order;
  for (const Seen& s : PushMainWnd::Got())
    if (s.msg != global_msg::sys_stat_change) order.push_back(s.msg);
  EXPECT_EQ(order, (std::vector<UINT>{global_msg::rec_entry_flow, global_msg::rec_match_flow, global_msg::rec_order_cancel,
                                      global_msg::rev_quotation, global_msg::inst_state_change, global_msg::rev_quotation}));
  QtCommon packed;
  packed.insInfo = InsInfo("Au(T+D)", 1);
  ASSERT_TRUE(gQuotationMgr.GetQuotation(packed));  // the packed form
  EXPECT_DOUBLE_EQ(packed.last, 420.5);
  EXPECT_EQ(packed.bidLot[0], 7);
  OrderInfo o;
  o.strLocalOrderNo = "L1";
  ASSERT_TRUE(gOrderHandler.FindOrderByLocalNo(o));
  EXPECT_EQ(o.strStatus, "d");
  QtCommon q;
  q.insInfo = InsInfo("Au99.99", 1);
  ASSERT_TRUE(gQuotationMgr.GetQuotation(q));
  EXPECT_DOUBLE_EQ(q.last, 401);
  EXPECT_EQ(gQuotationMgr.GetInstState("Au99.99"), "2");
}

// A bad head or a close: the connection is closed and the next server gets a registration.
TEST_F(Channel, FramingErrorsReconnectToTheNextServer) {
  for (const char* bad : {"zeros", "nondigit", "short", "huge", "close"}) {
    SCOPED_TRACE(bad);
    PushMainWnd::Got().clear();
    zytest::Peer peer("push_server.py", {"--ports", "2", "waitreg", bad, "next", "waitreg"});
    const std::vector<int> ports = Ports(peer, 2);
    Session(ServerList(ports));
    const int first = gSettingMgr.GetServers()[gSettingMgr.GetCurSvrIndex()].port;
    sxl::Capture log;
    Start();
    ASSERT_TRUE(WaitLines(peer, "REG ", 2)) << ::testing::PrintToString(peer.lines());
    const auto regs = peer.lines_with("REG ");
    EXPECT_EQ(Field(regs[0], 2), std::to_string(first));
    EXPECT_NE(Field(regs[1], 2), Field(regs[0], 2));
    EXPECT_EQ(Field(regs[1], 1), "1");
    ASSERT_TRUE(PumpUntil([] { return PushMainWnd::Count(global_msg::sys_stat_change) >= 3; }));
    EXPECT_EQ(PushMainWnd::States(), (std::vector<WPARAM>{2, 0, 2}));
    EXPECT_EQ(log.count("接收数据异常, 开始重连"), 1);
    Stop();
  }
}

// The loss of a connection reaches the state through the UI thread and can be handled after
// the next connection registered: while the channel is connected, the reconnect loop selects no
// server, so a bad head on this connection sends the channel on to the next server in the list
// rather than back to one chosen while it was connected.
TEST_F(Channel, LateLossNoticeWhileConnectedKeepsTheServer) {
  zytest::Peer peer("push_server.py", {"--ports", "3", "waitreg", "next", "waitreg"});
  const std::vector<int> ports = Ports(peer, 3);
  Session(ServerList(ports));
  const auto& servers = gSettingMgr.GetServers();
  const int cur = gSettingMgr.GetCurSvrIndex();
  sxl::Capture log;
  Start();
  ASSERT_TRUE(WaitLines(peer, "REG ", 1));
  ASSERT_TRUE(PumpUntil([] { return gConnectStateMgr.GetConnectState() == 2; }));
  gConnectStateMgr.HandleConnectStateChange("0");  // the late notice
  // Turns of the reconnect loop (one a second) while connected: none selects a server. (The
  // wait gives a selection the time to show; a busy machine only shortens what it covers.)
  PumpUntil([&] { return log.count("切换下一个连接服务") > 0; }, 2500);
  EXPECT_EQ(log.count("切换下一个连接服务"), 0);
  EXPECT_EQ(gSettingMgr.GetCurSvrIndex(), cur);
  peer.command("push 0000a012#ApiName=x#");
  ASSERT_TRUE(WaitLines(peer, "REG ", 2)) << ::testing::PrintToString(peer.lines());
  const auto regs = peer.lines_with("REG ");
  EXPECT_EQ(Field(regs[0], 2), std::to_string(servers[cur].port));
  EXPECT_EQ(Field(regs[1], 2), std::to_string(servers[(cur + 1) % 3].port));
  ASSERT_TRUE(PumpUntil([] { return gConnectStateMgr.GetConnectState() == 2; }));
}

TEST_F(Channel, ServersTriedInListOrder) {
  zytest::Peer peer("push_server.py", {"--ports", "3", "waitreg", "close", "next", "waitreg", "close", "next",
                                       "waitreg", "close", "next", "waitreg"});
  Session(ServerList(Ports(peer, 3)));
  const auto& servers = gSettingMgr.GetServers();
  const int cur = gSettingMgr.GetCurSvrIndex();
  Start();
  ASSERT_TRUE(WaitLines(peer, "REG ", 4, 120000));
  const auto conns = peer.lines_with("CONN ");
  ASSERT_EQ(conns.size(), 4u);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(Field(conns[i], 2), std::to_string(servers[(cur + i) % 3].port)) << i;
}

TEST_F(Channel, OneServerIsAlwaysItself) {
  zytest::Peer peer("push_server.py", {"waitreg", "close", "next", "waitreg", "close", "next", "waitreg"});
  Session(ServerList({peer.port()}));
  Start();
  ASSERT_TRUE(WaitLines(peer, "REG ", 3));
  for (const std::string& c : peer.lines_with("CONN ")) EXPECT_EQ(Field(c, 2), std::to_string(peer.port()));
}

// A reset at accept, during the registration: a later connection registers.
TEST_F(Channel, ResetAtAcceptRegistersAgainLater) {
  zytest::Peer peer("push_server.py", {"reset", "next", "waitreg"});
  Session(ServerList({peer.port()}));
  Start();
  ASSERT_TRUE(WaitLines(peer, "REG ", 1));
  EXPECT_EQ(Field(peer.lines_with("REG ")[0], 1), "1");
  ASSERT_TRUE(PumpUntil([] { return gConnectStateMgr.GetConnectState() == 2; }));
}

// Reports pushed again after a reconnect merge: one order, one match, one tip; the client sent
// only registrations and heart-beats.
void ExpectNothingTwice(zytest::Peer& peer) {
  std::vector<OrderInfo> orders;
  std::vector<MatchInfo> matches;
  gOrderHandler.GetOrderList(orders, 0);
  gOrderHandler.GetMatchList(matches);
  EXPECT_EQ(orders.size(), 1u);
  EXPECT_EQ(matches.size(), 1u);
  EXPECT_EQ(PushMainWnd::Count(global_msg::rec_match_flow), 1u);
  EXPECT_EQ(gTipsHandler.GetCount(), 1);
  EXPECT_TRUE(peer.lines_with("MSG ").empty());
}

TEST_F(Channel, ServerDownAndBackReplays) {
  zytest::Peer peer("push_server.py", {"waitreg", "pushb:" + kOrder, "pushb:" + kMatch, "sleep:200", "down:1200",
                                       "next", "waitreg", "replay", "pushb:" + kQuote});
  Session(ServerList({peer.port()}));
  gSettingMgr.SetSystemInt("TipsAndFeedBackDealSucceed", 1);
  gBroadcastHandler.AddPendingOrder("L1");
  Start();
  ASSERT_TRUE(PumpUntil([] { return PushMainWnd::Count(global_msg::rev_quotation) == 1; }, 20000));
  EXPECT_EQ(peer.lines_with("REG ").size(), 2u);
  ExpectNothingTwice(peer);
  EXPECT_EQ(PushMainWnd::States(), (std::vector<WPARAM>{2, 0, 2}));
}

// Also with the account refresh running against the trading-server peer: it is asked account
// queries and, the restart being a break within the login, today's order and match flows; never
// an order or a cancel.
TEST_F(Channel, ServerRestartedOnTheSamePort) {
  zytest::Peer trade("trade_server.py");
  auto first = std::make_unique<zytest::Peer>(
      "push_server.py", std::vector<std::string>{"waitreg", "pushb:" + kOrder, "pushb:" + kMatch, "sleep:200", "exit"});
  const int port = first->port();
  Session(ServerList({port}), "trade_svr=http://127.0.0.1:" + std::to_string(trade.port()) + "/\r\n");
  ASSERT_TRUE(gDelayReqHandler.Start(700));
  gWorkCache.Start();
  gSettingMgr.SetSystemInt("TipsAndFeedBackDealSucceed", 1);
  gBroadcastHandler.AddPendingOrder("L1");
  Start();
  ASSERT_TRUE(PumpUntil([] { return PushMainWnd::Count(global_msg::rec_match_flow) == 1; }));
  ASSERT_TRUE(PumpUntil([] { return gConnectStateMgr.GetConnectState() == 0; }));
  first.reset();
  zytest::Peer second("push_server.py", {"--port", std::to_string(port), "waitreg", "pushb:" + kOrder,
                                         "pushb:" + kMatch, "pushb:" + kQuote});
  ASSERT_EQ(second.port(), port);
  ASSERT_TRUE(PumpUntil([] { return PushMainWnd::Count(global_msg::rev_quotation) == 1; }, 20000));
  EXPECT_EQ(second.lines_with("REG ").size(), 1u);
  ExpectNothingTwice(second);
  auto account = [](const Record& r) { return r.exch_code.rfind("10", 0) == 0 || r.exch_code == "309901"; };
  auto flow = [](const Record& r) {
    const std::string id = BodyMember(r, "query_id");
    return r.exch_code == "600200" && (id == "AcctEntrFlow" || id == "AcctMatchFlow");
  };
  // an account query, and the first page of each flow
  auto asked = [&] {
    bool acct = false;
    std::set<std::string> flows;
    for (const Record& r : Records(trade)) {
      acct = acct || account(r);
      if (flow(r) && BodyMember(r, "curr_page") == "1") flows.insert(BodyMember(r, "query_id"));
    }
    return acct && flows.size() == 2;
  };
  EXPECT_TRUE(PumpUntil(asked, 60000));
  gWorkCache.Clear();
  gWorkCache.Stop();
  gDelayReqHandler.Stop();
  for (const Record& r : Records(trade))
    EXPECT_TRUE(account(r) || flow(r)) << r.exch_code << " " << BodyMember(r, "query_id");
}

// No heart-beat while pushes keep coming; after time_out seconds of silence one every 3 s.
TEST_F(Channel, HeartbeatsOnlyWhenIdle) {
  std::vector<std::string> script = {"waitreg"};
  for (int i = 0; i < 7; ++i) {
    script.push_back("pushb:" + kQuote);
    script.push_back("sleep:1000");
  }
  script.push_back("waithb:2");
  zytest::Peer peer("push_server.py", script);
  Session(ServerList({peer.port()}));
  Start();
  ASSERT_TRUE(PumpUntil([] { return PushMainWnd::Count(global_msg::rev_quotation) == 7; }, 20000));
  EXPECT_TRUE(peer.lines_with("HB ").empty());
  ASSERT_TRUE(WaitLines(peer, "HB ", 2, 20000));
  const auto hb = peer.lines_with("HB ");
  const int gap = atoi(Field(hb[1], 3).c_str()) - atoi(Field(hb[0], 3).c_str());
  EXPECT_GT(gap, 2000);
  EXPECT_LT(gap, 4500);
  EXPECT_EQ(Field(hb[0], 1), "0");  // on the same connection: a silence is no error
}

TEST_F(Channel, TeardownWithTheReceiverBlockedInAHandOver) {
  zytest::Peer peer("push_server.py", {"waitreg", "pushb:" + kQuote});
  Session(ServerList({peer.port()}));
  Start();
  // Not pumping: the receive thread waits in its send to this thread.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  DWORD status = 0;
  while (!(status = GetQueueStatus(QS_SENDMESSAGE)) && std::chrono::steady_clock::now() < end) SwitchToThread();
  ASSERT_TRUE(status & (QS_SENDMESSAGE | (QS_SENDMESSAGE << 16)));
  Stop();
  EXPECT_EQ(PushMainWnd::Count(global_msg::rev_quotation), 1u);
  EXPECT_FALSE(gBroadcastComm.IsConnect());
}

TEST_F(Channel, OfflineMakesNoConnection) {
  zytest::Peer peer("push_server.py", {"waitreg"});
  Session(ServerList({peer.port()}));
  gSettingMgr.SetOffline(true);
  gConnectStateMgr.Start();
  EXPECT_FALSE(PumpUntil([&] { return !peer.lines_with("CONN ").empty(); }, 1500));
  gConnectStateMgr.Clear();
  Sync(peer);
  EXPECT_TRUE(peer.lines_with("CONN ").empty());
}

}  // namespace
}  // namespace zytrade
