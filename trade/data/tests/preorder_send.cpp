// Pre-order sends against the trading-server peer: a condition fired by a quotation and sent by
// the work thread, the answers' states and notices, the price-limit check, the claim.
#include <filesystem>
#include <fstream>
#include <thread>

#include "TipsHandler.h"
#include "preorder_fixture.h"
#include "scribex.h"

namespace {

using zytrade::NoticeWnd;
using Notices = std::vector<std::pair<int, int>>;

// Fixture for sends that reach the peer. State files written during a test are remembered in
// m_files and deleted at its end.
class PreOrderSend : public zytrade::PreOrderFolder {
 protected:
  // The peer's state file (answers of 400101 in turn).
  std::string StateFile(const std::string& json) {
    // The name depends on the process id alone, so test processes running side by side do not
    // share a file, but a second call in one process overwrites the first file.
    const std::string path = (std::filesystem::temp_directory_path() / ("zy-preorder-" + std::to_string(getpid()) +
                                                                      ".json"))
                                 .string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed to the peer.
    std::ofstream(path) << json;
    m_files.push_back(path);
    return path;
  }
  void TearDown() override {
    PreOrderFolder::TearDown();
    for (const std::string& f : m_files) std::filesystem::remove(f);
  }
  std::vector<std::string> SeenCodes(zytest::Peer& peer) {
    std::vector<std::string> out;
    for (const zytrade::Record& r : UntilMarker(peer)) out.push_back(r.exch_code);
    return out;
  }
  // Built from a condition with trigger and comparison 0, then turned into a manual pre-order. No
  // quotation is meant to fire it; a test sends it through SendNow or SendOrder.
  static PreOrderInfo Hand(double price) {
    PreOrderInfo p = Cond(0, 0, price);
    p.nKind = PreOrderInfo::KIND_HAND;
    return p;
  }
  std::vector<std::string> m_files;
};

// The condition is last price >= 100: 99.9 leaves the pre-order unsent and 100.5 fires it. The
// worker has to run, because a fired condition is handed to it rather than sent by the thread that
// brings the quotation.
TEST_F(PreOrderSend, ConditionFiresAndTheWorkThreadSends) {
  zytest::Peer peer("trade_server.py");
  UserFolder(&peer);
  gWorkThreadHandler.Start();
  // Created before Add, so it also receives the notice of the adding, code 0 below. Tests that
  // create it after Add see the later notices only.
  NoticeWnd notices;
  sxl::Capture cap;
  const int id = gPreOrderMgr.Add(Cond(100, 1));
  std::vector<ResultTip> tips;
  gTipsHandler.GetTips(tips, 0);
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0].strTitle, "添加预埋单成功");
  Quote("Au(T+D)", {{"last", "99.9"}});
  EXPECT_EQ(State(id), PreOrderInfo::STATE_UNSENT);
  Quote("Au(T+D)", {{"last", "100.5"}});
  ASSERT_TRUE(WaitState(id, PreOrderInfo::STATE_SENT));
  const std::vector<zytrade::Record> recs = WaitRecords(peer, 1);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].exch_code, "400101");
  EXPECT_EQ(zytrade::BodyMember(recs[0], "prod_code"), "Au(T+D)");
  EXPECT_EQ(zytrade::BodyMember(recs[0], "entr_price"), "100.0");
  EXPECT_EQ(cap.count("关联预埋单ID:" + std::to_string(id)), 1);
  // Notices arrive through the message queue, so this thread has to pump it. The loop ends at two
  // notices or after 200 rounds of 5 ms, about one second.
  for (int i = 0; i < 200 && notices.got.size() < 2; ++i) {
    zytrade::SubscribedWnd::Pump();
    usleep(5000);
  }
  EXPECT_EQ(notices.Take(), (Notices{{id, 0}, {id, 1}}));
  // Sent once: a later quotation and a manual send do nothing.
  Quote("Au(T+D)", {{"last", "101"}});
  gPreOrderMgr.SendNow(id, true);
  EXPECT_EQ(SeenCodes(peer), (std::vector<std::string>{"400101"}));
}

// The worker is not started here: manual sends run on the calling thread. A send must first claim
// the pre-order, which works from the unsent state but not while it is being sent or frozen.
TEST_F(PreOrderSend, ManualSendsAreClaimed) {
  zytest::Peer peer("trade_server.py");
  UserFolder(&peer);
  gSettingMgr.SetSystemInt("checkAskCreatePreorder", 0);
  const int id = gPreOrderMgr.Add(Hand(100));
  for (int state : {PreOrderInfo::STATE_SENDING, PreOrderInfo::STATE_FROZEN}) {
    gPreOrderMgr.SetState(id, state);
    // The result is true although nothing is sent, so it does not tell whether an order went out.
    // The unchanged state and the peer's empty record do.
    EXPECT_TRUE(gPreOrderMgr.SendNow(id, true));
    EXPECT_EQ(State(id), state);
  }
  EXPECT_TRUE(SeenCodes(peer).empty());
  gPreOrderMgr.SetState(id, PreOrderInfo::STATE_UNSENT);  // unfrozen
  EXPECT_TRUE(gPreOrderMgr.SendNow(id, true));            // on this thread
  EXPECT_EQ(State(id), PreOrderInfo::STATE_SENT);

  // Two threads sending one pre-order place one order.
  const int two = gPreOrderMgr.Add(Hand(100));
  // Either thread may win the claim. The check is on the number of orders: one from the first
  // pre-order and one from this one, so a third 400101 would mean that both threads had sent.
  std::thread a([&] { gPreOrderMgr.SendNow(two, true); });
  std::thread b([&] { gPreOrderMgr.SendNow(two, true); });
  a.join();
  b.join();
  EXPECT_EQ(State(two), PreOrderInfo::STATE_SENT);
  EXPECT_EQ(SeenCodes(peer), (std::vector<std::string>{"400101", "400101"}));
}

TEST_F(PreOrderSend, AnswersOfAutomaticSends) {
  // The codes are used up in order: ZY4013 answers the first send, ZY9001 the second and ZY0000
  // the last, manual one.
  zytest::Peer peer("trade_server.py", {"state:" + StateFile(R"({"codes": {"400101": ["ZY4013", "ZY9001", "ZY0000"]}})")});
  UserFolder(&peer);
  gSettingMgr.SetSystemInt("checkAskCreatePreorder", 0);
  // Set to 1 so that the tip count of 0 checked below holds even with this setting on.
  gSettingMgr.SetSystemInt("TipsAndFeedBackOrderFail", 1);
  gWorkThreadHandler.Start();
  const int id = gPreOrderMgr.Add(Hand(100));
  NoticeWnd notices;
  auto sent = [&](size_t n) { return WaitRecords(peer, n).size() == n; };
  // "ZY4013": armed again, no notice, no tip.
  ASSERT_TRUE(gPreOrderMgr.SendNow(id, false));
  // Unsent is also the state before the send, so the request is awaited first. Otherwise the wait
  // for the state could end before the answer was handled.
  ASSERT_TRUE(sent(1));
  ASSERT_TRUE(WaitState(id, PreOrderInfo::STATE_UNSENT));
  // Another refusal: failed, with the notice.
  ASSERT_TRUE(gPreOrderMgr.SendNow(id, false));
  ASSERT_TRUE(sent(2));
  ASSERT_TRUE(WaitState(id, PreOrderInfo::STATE_FAILED));
  // The worker is stopped before notices and tips are counted. The manual send further down does
  // not need it.
  gWorkThreadHandler.Stop();
  EXPECT_EQ(notices.Take(), (Notices{{id, 1}}));
  EXPECT_EQ(gTipsHandler.GetCount(), 0);  // automatic failures show no tip
  // A failed pre-order may be sent again by the user.
  ASSERT_TRUE(gPreOrderMgr.SendNow(id, true));
  EXPECT_EQ(State(id), PreOrderInfo::STATE_SENT);
}

TEST_F(PreOrderSend, PriceOutsideTheLimitsIsNotSent) {
  zytest::Peer peer("trade_server.py");
  UserFolder(&peer);
  gSettingMgr.SetSystemInt("checkAskCreatePreorder", 0);
  Quote("Au(T+D)", {{"highLimit", "110"}, {"lowLimit", "90"}});
  const int id = gPreOrderMgr.Add(Hand(120));
  sxl::Capture cap;
  // Adding a pre-order can itself leave a tip, as the first test shows. Clearing them makes the
  // count below speak of the send alone.
  gTipsHandler.Clear();
  // SendOrder is called directly here, so the test makes the claim that SendNow would otherwise
  // make.
  ASSERT_TRUE(gPreOrderMgr.Claim(id));
  gWorkThreadHandler.SendOrder(id, false);  // automatic
  // The price 120 lies outside 90 to 110. The refused pre-order goes back to unsent, which is what
  // lets the user's send below claim it again.
  EXPECT_EQ(State(id), PreOrderInfo::STATE_UNSENT);
  EXPECT_EQ(cap.count("预埋单发送失败, 报单价格不在涨跌范围之内, 报单价格:120.0, 预埋单ID:" + std::to_string(id)), 1);
  EXPECT_EQ(gTipsHandler.GetCount(), 0);
  gPreOrderMgr.SendNow(id, true);  // by the user: the tip
  EXPECT_EQ(State(id), PreOrderInfo::STATE_UNSENT);
  std::vector<ResultTip> tips;
  gTipsHandler.GetTips(tips, 0);
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0].strTitle, "预埋单发送失败");
  EXPECT_EQ(tips[0].strMsg, "\t报单价格不在涨跌范围之内! \r\n报单价格:120.0\r\n预埋单ID:" + std::to_string(id));
  // A delivery application has no price to check.
  PreOrderInfo dda = Hand(120);
  // Same price, 120, but this one goes out. It accounts for the single 400101 in the record, so
  // neither attempt with the first pre-order reached the peer.
  dda.order.tradeType = TradeType(1, 8);
  gPreOrderMgr.SendNow(gPreOrderMgr.Add(dda), true);
  EXPECT_EQ(SeenCodes(peer), (std::vector<std::string>{"400101"}));
}

TEST_F(PreOrderSend, StopOrderWithoutAPriceWaits) {
  zytest::Peer peer("trade_server.py");
  UserFolder(&peer);
  gSettingMgr.SetSystemInt("checkAskCreatePreorder", 0);
  PreOrderInfo tp = Stop(PreOrderInfo::KIND_PROFIT, "M1", 101, 1);
  tp.cond.nOrderPriceKind = 2;  // bid1, which stays 0
  const int id = gPreOrderMgr.Add(tp);
  Quote("Au(T+D)", {{"last", "102"}});  // fires: the hand-over is queued
  // With the worker not yet started the hand-over stays queued, so the sending state can be
  // checked without a race. Once started, the worker finds a price of 0 and puts the pre-order
  // back to unsent without a request.
  EXPECT_EQ(State(id), PreOrderInfo::STATE_SENDING);
  gWorkThreadHandler.Start();
  ASSERT_TRUE(WaitState(id, PreOrderInfo::STATE_UNSENT));
  EXPECT_TRUE(SeenCodes(peer).empty());
}

}  // namespace
