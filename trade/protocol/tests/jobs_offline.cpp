// Offline simulation: the packet-file stream, the simulated order life cycle, the push road in
// offline mode, and the shipped demo set and settings.
#include <windows.h>

#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "OrderTrans.h"
#include "SimulateMgr.h"
#include "TradeHandler.h"
#include "gtest/gtest.h"
#include "push_fixture.h"
#include "scribex.h"

namespace zytrade {
namespace {

std::string Line(const std::string& body) { return Packet(body); }

std::string SeqOf(const std::string& text) {
  CBroadcastPacket p;
  // Decodes the text as a packet and reads its seqNo. The string starts empty, so a text without
  // that member, or an empty fetch, gives "".
  p.Decode(text.c_str(), static_cast<int>(text.size()));
  std::string s;
  p.GetValue("seqNo", s);
  return s;
}

// Binds the global simulation objects to the test's own folder for each test, and empties them
// again afterwards, because they outlive the fixture.
class Offline : public PushFolder {
 protected:
  void SetUp() override {
    PushFolder::SetUp();
    Session("127.0.0.1:7001");
    gSimBrcProvider.SetFolder(CSimulateMgr::GetBrcFolder());
    gOrderHandlerSim.InitSeqNum();
  }
  void TearDown() override {
    // The receiver goes first, then the simulation, and the base folder last, so both are cleared
    // while the folder still stands.
    gBroadcastReciver.Clear();
    gSimulateMgr.Clear();
    PushFolder::TearDown();
  }
  void Brc(const std::string& rel, const std::vector<std::string>& lines) {
    // The file is written as a whole, so adding a line means passing the old lines again.
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    WriteFile("Setting/Simulate/Brc/" + rel, text);
  }
  // The next fetched text, trying up to n times ("" when none came).
  static std::string FetchOne(int n = 4) {
    std::string out;
    // A single Fetch may come back empty, so it is repeated up to n times and stops at the first
    // text.
    for (int i = 0; i < n && out.empty(); ++i) gSimBrcProvider.Fetch(out);
    return out;
  }
  PushMainWnd wnd;
};

TEST_F(Offline, SeqNoLinesOnceAboutHalfASecondApartAndNewLinesPickedUp) {
  WriteFile("Setting/Simulate/Data.ini", "");
  std::filesystem::remove_all(dir / "Setting/Simulate/Brc");
  // Of these files only a.dat and sub/deeper/b.dat deliver. Subfolders are searched, while C.DAT
  // and d.dat.bak show that the ending must be exactly ".dat" in small letters. The comment and
  // the blank line are skipped, which leaves 1, 2, 3 and 10.
  Brc("a.dat", {Line("#ApiName=x#seqNo=1#"), Line("#ApiName=x#seqNo=2#"), "# comment", "",
                Line("#ApiName=x#seqNo=3#")});
  Brc("sub/deeper/b.dat", {Line("#ApiName=x#seqNo=10#")});
  Brc("C.DAT", {Line("#ApiName=x#seqNo=99#")});
  Brc("d.dat.bak", {Line("#ApiName=x#seqNo=98#")});
  gSimBrcProvider.Start();
  std::vector<std::string> seqs;
  std::vector<std::chrono::steady_clock::time_point> times;
  // The limit of 12 tries ends the test with a failure instead of a hang if the lines do not come.
  for (int i = 0; i < 12 && seqs.size() < 4; ++i) {
    std::string t;
    gSimBrcProvider.Fetch(t);
    if (!t.empty()) {
      seqs.push_back(SeqOf(t));
      times.push_back(std::chrono::steady_clock::now());
    }
  }
  ASSERT_EQ(seqs.size(), 4u);
  // The order between files is left open, so the whole is compared as a set; within a.dat the
  // order 1, 2, 3 must hold, which is checked next.
  EXPECT_EQ(std::set<std::string>(seqs.begin(), seqs.end()), (std::set<std::string>{"1", "2", "3", "10"}));
  std::vector<std::string> inFile;
  for (const std::string& s : seqs)
    if (s != "10") inFile.push_back(s);
  EXPECT_EQ(inFile, (std::vector<std::string>{"1", "2", "3"}));
  // Lines come about half a second apart; 450 ms leaves some slack for the timer.
  for (size_t i = 1; i < times.size(); ++i)
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(times[i] - times[i - 1]).count(), 450);
  EXPECT_EQ(FetchOne(2), "");  // once only
  // The rewritten file repeats the first three lines, yet only the new one may arrive: lines
  // already delivered are remembered.
  Brc("a.dat", {Line("#ApiName=x#seqNo=1#"), Line("#ApiName=x#seqNo=2#"), Line("#ApiName=x#seqNo=3#"),
                Line("#ApiName=x#seqNo=4#")});
  EXPECT_EQ(SeqOf(FetchOne()), "4");
  EXPECT_EQ(FetchOne(2), "");
  // A second start delivers them again.
  sxl::Capture log;
  // Clear ends the running stream, logging the wait and its end once each, and leaves the queue
  // empty. It also forgets which lines were delivered, so the next Start brings all five.
  gSimBrcProvider.Clear();
  EXPECT_EQ(log.count("等待结束"), 1);
  EXPECT_EQ(log.count("完成结束"), 1);
  EXPECT_EQ(gSimBrcProvider.GetQueueSize(), 0u);
  gSimBrcProvider.Start();
  std::set<std::string> again;
  for (int i = 0; i < 12 && again.size() < 5; ++i) again.insert(SeqOf(FetchOne(1)));
  // Fetches that came back empty have put "" into the set; it is no sequence number.
  again.erase("");
  EXPECT_EQ(again, (std::set<std::string>{"1", "2", "3", "4", "10"}));
}

TEST_F(Offline, MoreThanAHundredQueuedIsEmptiedAndRefilled) {
  std::vector<std::string> lines;
  // Each line has its own n, so no two lines are alike and none can be dropped as a repeat.
  for (int i = 0; i < 150; ++i) lines.push_back(Line("#ApiName=x#n=" + std::to_string(i) + "#"));
  Brc("big.dat", lines);
  gSimBrcProvider.Start();
  ASSERT_TRUE(PumpUntil([] { return gSimBrcProvider.GetQueueSize() >= 150; }));
  // Nothing here calls Fetch, so the queue can reach 0 only because the provider empties it once
  // it holds more than a hundred. The count of 150 afterwards shows that the discarded lines are
  // read again.
  ASSERT_TRUE(PumpUntil([] { return gSimBrcProvider.GetQueueSize() == 0; }));
  ASSERT_TRUE(PumpUntil([] { return gSimBrcProvider.GetQueueSize() == 150; }));
  gSimBrcProvider.Clear();
  EXPECT_EQ(gSimBrcProvider.GetQueueSize(), 0u);
}

TEST_F(Offline, MissingFoldersAreNoError) {
  // With the whole simulation folder gone, the stream just stays empty, while an order gets an
  // error because there is no answer to read.
  std::filesystem::remove_all(dir / "Setting/Simulate");
  gSimBrcProvider.Start();
  EXPECT_EQ(FetchOne(2), "");
  Rsp400101 rsp;
  gSettingMgr.SetOffline(true);
  OrderCommon order;
  order.insInfo = InsInfo("Au(T+D)", 1);
  order.tradeType = TradeType(1, 3);
  order.nAmount = 1;
  EXPECT_NE(gTradeHandler.Order(rsp, order, 0), 0);
  EXPECT_EQ(gOrderHandlerSim.GetCount(), 0u);  // no answer: nothing simulated
}

// The demo lines arrive once each on the push road and reach the store; a line that is not a
// packet is dispatched and dropped.
TEST_F(Offline, DemoLinesOnThePushRoad) {
  Brc("junk.dat", {"not a packet at all"});
  gSettingMgr.SetOffline(true);
  gSimulateMgr.StartOffline();
  gBroadcastReciver.Start();
  // The remaining counts are checked only after this message, so they rely on the others having
  // arrived before it. The long limit allows for the pause between lines.
  ASSERT_TRUE(PumpUntil([] { return PushMainWnd::Count(global_msg::inst_state_change) == 1; }, 15000));
  EXPECT_EQ(PushMainWnd::Count(global_msg::rec_entry_flow), 1u);
  EXPECT_EQ(PushMainWnd::Count(global_msg::rec_match_flow), 1u);
  EXPECT_EQ(PushMainWnd::Count(global_msg::rev_quotation), 2u);
  OrderInfo o;
  // The local number is the search key; the call looks up the order by it.
  o.strLocalOrderNo = "D0000001";
  EXPECT_TRUE(gOrderHandler.FindOrderByLocalNo(o));
  QtCommon q;
  q.insInfo = InsInfo("Au(T+D)", 1);
  ASSERT_TRUE(gQuotationMgr.GetQuotation(q));
  EXPECT_DOUBLE_EQ(q.last, 420.8);
}

// An offline order answered from the demo set goes through the simulated life cycle.
TEST_F(Offline, AnOfflineOrderLivesThroughTheSimulatedCycle) {
  // Without packet files only the reports of the simulated order arrive, so the counts below can
  // be exact.
  std::filesystem::remove_all(dir / "Setting/Simulate/Brc");
  gSettingMgr.SetOffline(true);
  gSimulateMgr.StartOffline();
  OrderCommon order;
  order.insInfo = InsInfo("Au(T+D)", 1);
  order.tradeType = TradeType(1, 3);
  order.dPrice = 420.5;
  order.nAmount = 2;
  Rsp400101 rsp;
  ASSERT_EQ(gTradeHandler.Order(rsp, order, 0), 0);
  // The match ends the cycle, so waiting for it means the entry reports can be checked too.
  ASSERT_TRUE(PumpUntil([] { return PushMainWnd::Count(global_msg::rec_match_flow) == 1; }, 15000));
  OrderInfo o;
  // Order numbers are not set by this test: they come with the demo answer and the simulation.
  o.strLocalOrderNo = "10001";
  ASSERT_TRUE(gOrderHandler.FindOrderByLocalNo(o));
  EXPECT_EQ(o.strStatus, "c");
  EXPECT_EQ(o.strOrderNo, "20001");
  EXPECT_EQ(o.tradeType, TradeType(1, 3));
  std::vector<MatchInfo> matches;
  gOrderHandler.GetMatchList(matches);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].strMatchNo, "30001");
  EXPECT_EQ(matches[0].nAmount, 2);
  EXPECT_EQ(PushMainWnd::Count(global_msg::rec_entry_flow), 3u);  // "1", "o", "c"
  // A fully matched order leaves the simulation's list; otherwise a later pass would handle it
  // again.
  EXPECT_EQ(gOrderHandlerSim.GetCount(), 0u);
}

// One pass per step, in a table.
TEST_F(Offline, SimulatedStatusTable) {
  // Each row is one pass. A new order becomes "1", then "o", then "c" with one match. An amount of
  // 31 turns "1" or "o" into "2" and drops the order, while 32 keeps an "o" order listed without a
  // report. A "d" order yields one cancel and is dropped.
  struct Case {
    const char* before;
    int amount;
    const char* after;  // the store's status after the pass ("" when no report)
    bool listed;
    size_t matches;
    size_t cancels;
  } cases[] = {
      {"", 2, "1", true, 0, 0},    {"1", 31, "2", false, 0, 0}, {"1", 2, "o", true, 0, 0},
      {"o", 31, "2", false, 0, 0}, {"o", 32, "", true, 0, 0},   {"o", 2, "c", false, 1, 0},
      {"d", 2, "d", false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("status \"") + c.before + "\" amount " + std::to_string(c.amount));
    // Orders, stored reports and received messages are global, so each row starts from nothing;
    // otherwise the counts would add up.
    gOrderHandlerSim.Clear();
    gOrderHandler.Clear();
    PushMainWnd::Got().clear();
    OrderInfo o;
    o.insInfo = InsInfo("Au99.99", 1);
    o.tradeType = TradeType(1, 1);
    o.nAmount = c.amount;
    o.strStatus = c.before;
    o.strLocalOrderNo = "S1";
    o.strOrderNo = "NS1";
    if (std::string(c.before) == "d") {  // the store knows it, so the cancel report cancels
      OrderInfo known = o;
      known.strStatus = "o";
      gOrderHandler.AddOrder(known);
    }
    gOrderHandlerSim.AddOrder(o);
    // The pass is called directly instead of waiting for a running simulation, so exactly one step
    // happens between setup and checks.
    gOrderHandlerSim.Pass();
    EXPECT_EQ(gOrderHandlerSim.GetCount(), c.listed ? 1u : 0u);
    OrderInfo got;
    got.strLocalOrderNo = "S1";
    const bool stored = gOrderHandler.FindOrderByLocalNo(got);
    // An order that was not reported is not in the store and counts as "", which is what the row
    // with 32 expects.
    EXPECT_EQ(stored ? got.strStatus : "", c.after);
    if (std::string(c.after) == "c") {
      EXPECT_EQ(got.nRemainAmount, 0);
    }
    EXPECT_EQ(PushMainWnd::Count(global_msg::rec_match_flow), c.matches);
    EXPECT_EQ(PushMainWnd::Count(global_msg::rec_order_cancel), c.cancels);
  }
}

TEST_F(Offline, PacketsCarryTheirMembers) {
  auto keys = [](const CBroadcastPacket& p) {
    std::set<std::string> k;
    for (const auto& kv : p.GetPairs()) k.insert(kv.first);
    return k;
  };
  // The key sets are compared for equality, so a missing member fails and so does an extra one.
  const std::set<std::string> orderKeys = {"buyOrSell", "instID", "price", "amount", "orderNo", "localOrderNo",
                                           "applyTime", "remainAmount", "status", "RspMsg", "RspCode"};
  OrderInfo o;
  o.insInfo = InsInfo("Au(T+D)", 1);
  // Kind 4 is a deferred closing order, so the packet gains an offSetFlag of "1". The spot order
  // further down has no such member.
  o.tradeType = TradeType(2, 4);
  o.dPrice = 1.5;
  CBroadcastPacket p;
  CSimulateMgr::FillOrderPacket(p, o, "RSP000000", "m");
  std::set<std::string> deferred = orderKeys;
  deferred.insert("offSetFlag");
  EXPECT_EQ(keys(p), deferred);
  std::string v;
  p.GetValue("offSetFlag", v);
  EXPECT_EQ(v, "1");
  p.GetValue("price", v);
  // Prices travel with eight decimals.
  EXPECT_EQ(v, "1.50000000");
  CBroadcastPacket spot;
  o.tradeType = TradeType(1, 1);
  CSimulateMgr::FillOrderPacket(spot, o, "RSP000000", "m");
  EXPECT_EQ(keys(spot), orderKeys);
  const std::set<std::string> matchKeys = {"buyOrSell", "instID", "price", "amount", "orderNo", "localOrderNo",
                                           "matchTime", "matchNo"};
  MatchInfo m;
  m.tradeType = TradeType(1, 9);
  CBroadcastPacket mp;
  CSimulateMgr::FillMatchPacket(mp, m);
  std::set<std::string> middle = matchKeys;
  // Kind 9 adds middleFlag to the match packet instead of an offset member.
  middle.insert("middleFlag");
  EXPECT_EQ(keys(mp), middle);
  m.tradeType = TradeType(1, 3);
  CBroadcastPacket dp;
  CSimulateMgr::FillMatchPacket(dp, m);
  std::set<std::string> defer = matchKeys;
  // The key is spelled offsetFlag in a match packet but offSetFlag in an order packet. The
  // spelling is part of the packet and must not be unified on one side only.
  defer.insert("offsetFlag");
  EXPECT_EQ(keys(dp), defer);
}

// The shipped settings and the demo offline set.
TEST_F(Offline, ShippedConfigOffersTheOfflineLogin) {
  // The shipped settings replace those of the test folder, so Init reads what users get.
  std::filesystem::copy_file(std::filesystem::path(ZY_SOURCE_DIR) / "bundle/Setting/config.ini", dir / "Setting/config.ini",
                             std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(gSettingMgr.Init());
  EXPECT_TRUE(gSettingMgr.IsShowOffLine());
  EXPECT_EQ(gSettingMgr.GetTradeSvr(), "https://127.0.0.1:18443/");
  ASSERT_EQ(gSettingMgr.GetServers().size(), 1u);
  EXPECT_STREQ(gSettingMgr.GetServers()[0].ip, "127.0.0.1");
  EXPECT_EQ(gSettingMgr.GetServers()[0].port, 18444);
}

TEST_F(Offline, ShippedDemoSetAnswersTheOfflineSession) {
  gSettingMgr.SetOffline(true);
  // Every code listed here must have an answer in the demo set that decodes and reports ZY0000;
  // the trace names the code that fails.
  for (const char* code : {"U80101", "100101", "100201", "100401", "100501", "100601", "100701", "204101", "903001",
                           "102001", "102002", "102000", "309901", "400101", "406101"}) {
    SCOPED_TRACE(code);
    CReqJsonPacket req;
    req.m_strExchCode = code;
    std::string answer;
    ASSERT_EQ(gSimulateMgr.GetSimRsp(req, answer), 0);
    CRspJsonPacket rsp;
    ASSERT_TRUE(rsp.Decode(answer.c_str()));
    RspHead head;
    ReadRspHead(head, rsp);
    EXPECT_EQ(head.rsp_code, "ZY0000");
  }
  std::ifstream in(dir / "Setting/Simulate/Brc/demo.dat");
  int packets = 0;
  for (std::string l; std::getline(in, l);) {
    // getline splits at the line feed only, so the carriage return of a Windows line end has to go
    // before the checks and the decoding.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.empty() || l[0] == '#') continue;
    CBroadcastPacket p;
    p.Decode(l.c_str(), static_cast<int>(l.size()));
    bool known = false;
    // The packet's name must appear in the handler's table, otherwise the line could not be
    // dispatched to anything.
    for (const auto& e : CBroadcastHandler::GetTable()) known = known || e.name == p.GetName();
    EXPECT_TRUE(known) << l;
    EXPECT_FALSE(SeqOf(l).empty()) << l;
    ++packets;
  }
  // Five packets match the messages counted in DemoLinesOnThePushRoad: one entry, one match, two
  // quotations and one state change. A change to demo.dat has to update both tests.
  EXPECT_EQ(packets, 5);
}

}  // namespace
}  // namespace zytrade
