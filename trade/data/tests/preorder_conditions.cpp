// Pre-orders without a server: the price condition and the trailing stop in tables, the
// quotation and trading-state triggers with their claims, edits, texts, save and restore.
#include "IniFile.h"
#include "LanguageMgr.h"
#include "OrderText.h"
#include "TipsHandler.h"
#include "UISettingMgr.h"
#include "preorder_fixture.h"
#include "scribex.h"

namespace {

using zytrade::NoticeWnd;

// The tests work on the global pre-order, settings, tips and work thread managers, so the ids and
// counts they expect hold only if each test starts with these empty.
class PreOrders : public zytrade::PreOrderFolder {};

TEST(PreOrderCondition, ComparisonsAgainstTheQuotation) {
  struct Case {
    double value;
    // The codes are 1 for at least, 2 for at most, 3 for equal, 4 for below and 5 for above.
    // Equality has a small tolerance: 99.9995 counts as 100, but 99.998 doesn't.
    int compare;
    bool met;
  } cases[] = {
      {99.9995, 1, true}, {100.5, 1, true},  {99.998, 1, false},                                       // >= 100
      {100, 1, true},     {100, 2, true},    {100, 3, true},     {100, 4, false},  {100, 5, false},    // equal
      {99, 1, false},     {99, 2, true},     {99, 3, false},     {99, 4, true},    {99, 5, false},     // below
      {101, 1, true},     {101, 2, false},   {101, 3, false},    {101, 4, false},  {101, 5, true},     // above
      {0, 2, false},      {0.0000001, 4, false},                                                       // no price
  };
  // A price of 0 or next to it means that there is none. Without that rule 0 would meet "at most
  // 100" and fire an order on an empty quotation.
  for (const Case& c : cases) {
    QtCommon qt;
    qt.last = c.value;
    PreOrderCondition cond;
    cond.nTriggerPriceKind = 1;
    cond.dTriggerPrice = 100;
    cond.nCompare = c.compare;
    EXPECT_EQ(CPreOrderMgr::IsConditionMet(qt, cond), c.met) << c.value << " " << c.compare;
  }
  QtCommon bid;
  // Only the bid is filled, so the condition can be met only if price kind 2 reads bid[0] and not
  // the last price.
  bid.bid[0] = 100;
  PreOrderCondition onBid;
  onBid.nTriggerPriceKind = 2;
  onBid.dTriggerPrice = 100;
  onBid.nCompare = 3;
  EXPECT_TRUE(CPreOrderMgr::IsConditionMet(bid, onBid));
}

// The gap between level and reference price is kept while the price moves the right way. Long with
// 95 and 100 has a gap of 5, so 103 lifts the level to 98, and 101 would give 96 and changes
// nothing. For a short position it is mirrored: 97 lowers 105 to 102.
TEST(PreOrderTrailing, LevelReferenceAndThreshold) {
  struct Step {
    double last;
    // This is about the trigger, not the level. With threshold 100 a price of 103 lifts the level
    // to 98 but leaves the trigger at 95. At 105 the level only equals the threshold, and at 105.5
    // it passes it, so the trigger jumps to 100.5.
    bool moved;
    double level, trigger;
  };
  struct Case {
    bool isLong;
    double level, ref, threshold, trigger;
    std::vector<Step> steps;
  } cases[] = {
      {true, 95, 100, 0, 95, {{103, true, 98, 98}, {101, false, 98, 98}}},
      {true, 95, 100, 100, 95, {{103, false, 98, 95}, {105, false, 100, 95}, {105.5, true, 100.5, 100.5}}},
      {false, 105, 100, 0, 105, {{97, true, 102, 102}, {99, false, 102, 102}}},
      {true, 0, 100, 0, 95, {{110, false, 0, 95}}},  // no trailing
  };
  for (const Case& c : cases) {
    // The steps of a case share one condition, since each starts from the level that the step
    // before left behind.
    PreOrderCondition cond;
    cond.bLong = c.isLong;
    cond.dTrailLevel = c.level;
    cond.dRefPrice = c.ref;
    cond.dTrailThreshold = c.threshold;
    cond.dTriggerPrice = c.trigger;
    for (const Step& s : c.steps) {
      EXPECT_EQ(CPreOrderMgr::Trail(cond, s.last), s.moved) << s.last;
      EXPECT_NEAR(cond.dTrailLevel, s.level, 1e-9) << s.last;
      EXPECT_NEAR(cond.dTriggerPrice, s.trigger, 1e-9) << s.last;
    }
  }
}

TEST_F(PreOrders, QuotationsFireOnceAndTrailWithNotices) {
  UserFolder();
  // The window has to exist before the first Add so that it gets the notices. Take returns them as
  // pairs of id and code and empties the store, so each check sees only what came since the last
  // one.
  NoticeWnd notices;
  gSettingMgr.SetSystemInt("checkAskCreatePreorder", 0);
  const int cond = gPreOrderMgr.Add(Cond(100, 1));
  PreOrderInfo sl = Stop(PreOrderInfo::KIND_LOSS, "M1", 95, 2);
  sl.cond.dTrailLevel = 95;
  sl.cond.dRefPrice = 100;
  const int loss = gPreOrderMgr.Add(sl);
  EXPECT_EQ(notices.Take(), (std::vector<std::pair<int, int>>{{cond, 0}, {loss, 0}}));
  EXPECT_EQ(gTipsHandler.GetCount(), 0);  // the add tip is off

  // 99.998 lies outside the tolerance around 100, so the condition isn't met yet.
  Quote("Au(T+D)", {{"last", "99.998"}});
  Quote("Ag(T+D)", {{"last", "100.5"}});  // another instrument
  EXPECT_EQ(State(cond), PreOrderInfo::STATE_UNSENT);
  Quote("Au(T+D)", {{"last", "103"}});  // fires the condition; the stop-loss trails to 98
  EXPECT_EQ(State(cond), PreOrderInfo::STATE_SENDING);
  PreOrderInfo got;
  ASSERT_TRUE(gPreOrderMgr.GetPreOrder(loss, got));
  EXPECT_NEAR(got.cond.dTriggerPrice, 98, 1e-9);
  // 101 would put the level at 96, below the 98 already reached, so there is no move and no
  // notice; 104 then lifts it to 99.
  Quote("Au(T+D)", {{"last", "101"}});
  Quote("Au(T+D)", {{"last", "104"}});
  // Code 2 marks a change, here the moves to 98 and 99. Firing the condition adds no notice of its
  // own.
  EXPECT_EQ(notices.Take(), (std::vector<std::pair<int, int>>{{loss, 2}, {loss, 2}}));
  // 101 and 104 meet the condition again, but it is already being sent and so isn't queued a
  // second time.
  EXPECT_EQ(gWorkThreadHandler.GetQueueSize(), 1u);  // one hand-over, the thread not running
  Quote("Au(T+D)", {{"last", "0"}});  // 0 never fires
  Quote("Au(T+D)", {{"last", "99.5"}});  // the trigger trailed to 99
  EXPECT_EQ(State(loss), PreOrderInfo::STATE_UNSENT);
  // The stop-loss compares with "at most", so reaching the trailed trigger of 99 is enough.
  Quote("Au(T+D)", {{"last", "99"}});
  EXPECT_EQ(State(loss), PreOrderInfo::STATE_SENDING);
  EXPECT_EQ(gWorkThreadHandler.GetQueueSize(), 2u);
}

TEST_F(PreOrders, AddTipAndTheImmediateCheck) {
  UserFolder();
  // The quotation must be there before the Add, which checks the condition against the last known
  // price. With 101 against 100 the order goes out without waiting for a new push.
  Quote("Au(T+D)", {{"last", "101"}});
  sxl::Capture cap;
  const int id = gPreOrderMgr.Add(Cond(100, 1));
  EXPECT_EQ(State(id), PreOrderInfo::STATE_SENDING);  // met at once
  std::vector<ResultTip> tips;
  gTipsHandler.GetTips(tips, 0);
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0].strTitle, "添加预埋单成功");
  EXPECT_EQ(tips[0].nType, 7);
  EXPECT_EQ(tips[0].nShowMode, 1);
  // The message describes the stored pre-order, so it is read back by id and not built from the
  // record passed to Add.
  EXPECT_EQ(tips[0].strMsg, CPreOrderMgr::Describe([&] {
              PreOrderInfo p;
              gPreOrderMgr.GetPreOrder(id, p);
              return p;
            }()));
  bool logged = false;
  for (const auto& l : cap.lines()) {
    logged |= l.text.find("条件预埋单触发，预埋单ID:0,触发场景:(最新价:101.0)") != std::string::npos;
    logged |= l.text.find("添加预埋单,ID:0,预埋单类型:条件单（本地）,合约:Au(T+D)") == 0;
  }
  EXPECT_TRUE(logged);
}

TEST_F(PreOrders, TradingStateTriggerFiresOncePerChange) {
  UserFolder();
  gSettingMgr.SetSystemInt("checkAskCreatePreorder", 0);
  PreOrderInfo a = Cond(0, 0);
  a.nKind = PreOrderInfo::KIND_AUTO;
  // An automatic pre-order waits for the trading state and not for a price, so its price condition
  // is reset.
  a.cond = PreOrderCondition();
  const int open = gPreOrderMgr.Add(a);
  a.order.insInfo = InsInfo("Ag(T+D)", 1);
  const int other = gPreOrderMgr.Add(a);
  // The first state of an instrument is only remembered. Firing needs a change from a known state,
  // so neither pre-order moves yet.
  gPreOrderMgr.HandleRevInstStateUpdate("Au(T+D)", "2");
  gPreOrderMgr.HandleRevInstStateUpdate("Ag(T+D)", "2");
  EXPECT_EQ(State(open), PreOrderInfo::STATE_UNSENT);
  gPreOrderMgr.HandleRevInstStateUpdate("Au(T+D)", "3");  // 2 → 3 fires
  EXPECT_EQ(State(open), PreOrderInfo::STATE_SENDING);
  // The same state again is no change.
  gPreOrderMgr.HandleRevInstStateUpdate("Au(T+D)", "3");
  // A reconnect pushes the states again while the send is still pending: claimed once.
  gPreOrderMgr.HandleRevInstStateUpdate("Au(T+D)", "2");
  // This is a full change from 2 to 3 once more, but the pre-order is still being sent and can't
  // be claimed again, which keeps a reconnect from sending the order twice.
  gPreOrderMgr.HandleRevInstStateUpdate("Au(T+D)", "3");
  gPreOrderMgr.HandleRevInstStateUpdate("Ag(T+D)", "4");  // 2 → 4: not allowed for kind 3
  gPreOrderMgr.HandleRevInstStateUpdate("Ag(T+D)", "");
  EXPECT_EQ(State(other), PreOrderInfo::STATE_UNSENT);
  EXPECT_EQ(gWorkThreadHandler.GetQueueSize(), 1u);
}

TEST_F(PreOrders, EditsFreezePartnersAndClaims) {
  UserFolder();
  gSettingMgr.SetSystemInt("checkAskCreatePreorder", 0);
  NoticeWnd notices;
  PreOrderInfo hand = Cond(0, 0);
  hand.nKind = PreOrderInfo::KIND_HAND;
  const int h = gPreOrderMgr.Add(hand);
  hand.nKind = PreOrderInfo::KIND_AUTO;
  const int a = gPreOrderMgr.Add(hand);
  const int c = gPreOrderMgr.Add(Cond(100, 1));
  const int tp = gPreOrderMgr.Add(Stop(PreOrderInfo::KIND_PROFIT, "M1", 110, 1));
  const int sl = gPreOrderMgr.Add(Stop(PreOrderInfo::KIND_LOSS, "M1", 90, 2));
  const int sl2 = gPreOrderMgr.Add(Stop(PreOrderInfo::KIND_LOSS, "M2", 90, 2));
  PreOrderInfo shortSl = Stop(PreOrderInfo::KIND_LOSS, "M1", 90, 2);
  // This stop-loss shares match number M1 with sl but has another trade type, so it must survive
  // when the partner is cancelled.
  shortSl.order.tradeType = TradeType(1, 4);
  const int sl3 = gPreOrderMgr.Add(shortSl);
  notices.Take();

  // Hand and automatic pre-orders have no trigger price to set and refuse the call.
  EXPECT_FALSE(gPreOrderMgr.SetTriggerPrice(h, 1));
  EXPECT_FALSE(gPreOrderMgr.SetTriggerPrice(a, 1));
  // An unknown id gives true but sends no notice, so true isn't proof that something was changed.
  EXPECT_TRUE(gPreOrderMgr.SetTriggerPrice(99, 1));  // no such id
  EXPECT_TRUE(gPreOrderMgr.SetTriggerPrice(c, 101));
  EXPECT_EQ(notices.Take(), (std::vector<std::pair<int, int>>{{c, 2}}));

  // Only a stop-loss of M2: frozen alone; a frozen or sending pre-order cannot be claimed.
  EXPECT_TRUE(gPreOrderMgr.FreezeByMatch("M2", true));
  EXPECT_EQ(State(sl2), PreOrderInfo::STATE_FROZEN);
  EXPECT_FALSE(gPreOrderMgr.Claim(sl2));
  EXPECT_FALSE(gPreOrderMgr.FreezeByMatch("M9", true));
  // Unfreezing makes the pre-order unsent again, so the claim below works.
  EXPECT_TRUE(gPreOrderMgr.FreezeByMatch("M2", false));
  // A claim is what moves a pre-order to sending, and only one caller can win it. It works from
  // unsent and from failed, which allows a retry, but not from frozen, sending or sent, nor for an
  // unknown id.
  EXPECT_TRUE(gPreOrderMgr.Claim(sl2));
  EXPECT_FALSE(gPreOrderMgr.Claim(sl2));
  gPreOrderMgr.SetState(sl2, PreOrderInfo::STATE_SENT);
  EXPECT_FALSE(gPreOrderMgr.Claim(sl2));
  gPreOrderMgr.SetState(sl2, PreOrderInfo::STATE_FAILED);
  EXPECT_TRUE(gPreOrderMgr.Claim(sl2));
  EXPECT_FALSE(gPreOrderMgr.Claim(77));

  // The partner of a sent take-profit: same match and trade type only.
  PreOrderInfo sent;
  ASSERT_TRUE(gPreOrderMgr.GetPreOrder(tp, sent));
  // The take-profit is passed as a copy and stays in the list itself; removing it isn't the work
  // of this call.
  gPreOrderMgr.CancelPartner(sent);
  PreOrderInfo p;
  EXPECT_FALSE(gPreOrderMgr.GetPreOrder(sl, p));
  EXPECT_TRUE(gPreOrderMgr.GetPreOrder(sl2, p));
  EXPECT_TRUE(gPreOrderMgr.GetPreOrder(sl3, p));
  EXPECT_TRUE(gPreOrderMgr.GetPreOrder(tp, p));
  // Code 3 marks a removal. Freezing, claiming and setting states since the last Take have sent no
  // notice.
  EXPECT_EQ(notices.Take(), (std::vector<std::pair<int, int>>{{sl, 3}}));

  std::vector<PreOrderInfo> list;
  // 5 is no state but asks for all of them: seven were added and one was removed.
  gPreOrderMgr.GetList(list, 5);
  EXPECT_EQ(list.size(), 6u);
  gPreOrderMgr.GetList(list, PreOrderInfo::STATE_SENDING);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].nId, sl2);
  EXPECT_TRUE(gPreOrderMgr.HasUnsentPreOrder());
  EXPECT_TRUE(gPreOrderMgr.Delete(h));
  // Deleting reports whether the id was there, so the second call fails.
  EXPECT_FALSE(gPreOrderMgr.Delete(h));
  EXPECT_FALSE(gPreOrderMgr.SendNow(h, true));
}

TEST_F(PreOrders, UpdateOrderPriceNeedsAQuotation) {
  UserFolder();
  gSettingMgr.SetSystemInt("checkAskCreatePreorder", 0);
  PreOrderInfo s = Stop(PreOrderInfo::KIND_PROFIT, "M1", 110, 1);
  s.cond.nOrderPriceKind = 2;  // bid1
  // Two ticks below the bid. The expected 104.7 comes from 104.9 less twice a tick of 0.1.
  s.cond.nTicks = -2;
  const int id = gPreOrderMgr.Add(s);
  const int c = gPreOrderMgr.Add(Cond(100, 1));
  PreOrderInfo out;
  EXPECT_FALSE(gPreOrderMgr.UpdateOrderPrice(id, out));  // nothing cached
  Quote("Au(T+D)", {{"last", "105"}});
  // A quotation is cached by now, but a missing bid must fail too, or the order price would be
  // worked out from 0.
  EXPECT_FALSE(gPreOrderMgr.UpdateOrderPrice(id, out));  // bid1 is 0
  Quote("Au(T+D)", {{"bid1", "104.9"}});
  ASSERT_TRUE(gPreOrderMgr.UpdateOrderPrice(id, out));
  EXPECT_NEAR(out.order.dPrice, 104.7, 1e-9);
  EXPECT_FALSE(gPreOrderMgr.UpdateOrderPrice(c, out));  // not a stop order
  EXPECT_FALSE(gPreOrderMgr.UpdateOrderPrice(42, out));
}

TEST_F(PreOrders, Texts) {
  PreOrderInfo p = Stop(PreOrderInfo::KIND_LOSS, "M77", 95.5, 2);
  struct Case {
    int kind, tradeKind, ticks;
    const char* price;
  } cases[] = {{PreOrderInfo::KIND_LOSS, 4, 2, "最新价+2T"},
               {PreOrderInfo::KIND_PROFIT, 4, -1, "最新价-1T"},
               {PreOrderInfo::KIND_LOSS, 4, 0, "最新价"},
               {PreOrderInfo::KIND_HAND, 8, 0, ""},
               {PreOrderInfo::KIND_COND, 9, 0, ""},
               {PreOrderInfo::KIND_HAND, 3, 0, "100.0"}};
  for (const Case& c : cases) {
    // Each case changes a copy, so p still has its trigger and price for the checks below.
    PreOrderInfo q = p;
    q.nKind = c.kind;
    q.order.tradeType.nKind = c.tradeKind;
    q.cond.nTicks = c.ticks;
    EXPECT_EQ(CPreOrderMgr::GetPriceText(q), c.price) << c.kind << " " << c.tradeKind;
  }
  EXPECT_EQ(CPreOrderMgr::GetTriggerText(p), "当最新价<=95.5时发出");
  QtCommon qt;
  qt.last = 96.26;
  // Prices are rounded to one decimal, so 96.26 shows as 96.3.
  EXPECT_EQ(CPreOrderMgr::GetTriggerSceneText(p, qt), "最新价:96.3");
  EXPECT_EQ(CPreOrderMgr::GetStateText(4), "冻结");
  // A number that is no known state falls back to the text for unsent.
  EXPECT_EQ(CPreOrderMgr::GetStateText(9), "未发送");

  const std::string type = global_func::GetTradeTypeText(p.order.tradeType);
  EXPECT_EQ(CPreOrderMgr::Describe(p), "预埋单类型：止损单（本地）\r\n合约代码：Au(T+D)\r\n交易方式：" + type +
                                           "\r\n价格：最新价\r\n手数：1\r\n触发条件：当最新价<=95.5时发出\r\n"
                                           "关联成交单号：M77\r\n");
  PreOrderInfo hand = p;
  hand.nKind = PreOrderInfo::KIND_HAND;
  hand.bServer = 1;
  // Language type 1 uses narrow colons in place of wide ones. A hand pre-order also has no line
  // for a related match number.
  ZYNS::ui_setting_mgr.SetLanguageType(1);
  EXPECT_EQ(CPreOrderMgr::Describe(hand), "预埋单类型:手动预埋单（服务器）\r\n合约代码:Au(T+D)\r\n交易方式:" + type +
                                              "\r\n价格:100.0\r\n手数:1\r\n触发条件:手动\r\n");
  // The language is global and would otherwise change the texts in later tests.
  ZYNS::ui_setting_mgr.SetLanguageType(0);
}

TEST_F(PreOrders, SaveGoldenAndRestore) {
  UserFolder();
  gSettingMgr.SetSystemInt("checkAskCreatePreorder", 0);
  PreOrderInfo hand = Cond(0, 0, 420.5);
  hand.nKind = PreOrderInfo::KIND_HAND;
  hand.strTime = "09:30:00";
  hand.order.strOrderType = "0";
  gPreOrderMgr.Add(hand);
  PreOrderInfo autoP = hand;
  autoP.nKind = PreOrderInfo::KIND_AUTO;
  autoP.order.dPrice2 = 1.5;
  gPreOrderMgr.Add(autoP);
  PreOrderInfo server = hand;
  // Server pre-orders aren't written to the file. This one takes id 2, which is why the saved ids
  // below go from 1 to 3.
  server.bServer = 1;
  gPreOrderMgr.Add(server);
  PreOrderInfo cond = Cond(100, 5, 101);
  cond.strTime = "09:31:00";
  const int c = gPreOrderMgr.Add(cond);
  gPreOrderMgr.SetState(c, PreOrderInfo::STATE_FAILED);
  PreOrderInfo tp = Stop(PreOrderInfo::KIND_PROFIT, "M1", 101, 1);
  tp.cond.nTicks = -2;
  const int t = gPreOrderMgr.Add(tp);
  gPreOrderMgr.SetState(t, PreOrderInfo::STATE_SENDING);
  PreOrderInfo sl = Stop(PreOrderInfo::KIND_LOSS, "M1", 99.5, 2);
  sl.cond.dRefPrice = 100;
  sl.cond.dTrailThreshold = 99.5;
  sl.cond.dTrailLevel = 99.7;
  gPreOrderMgr.Add(sl);
  gPreOrderMgr.Save();

  auto read = [&](const char* key) {
    // The read goes to the file each time, so it shows what Save wrote and not what the list
    // holds.
    char buf[4096] = {};
    GetPrivateProfileStringA("PreOrder", key, "", buf, sizeof buf, gSettingMgr.GetUserCfgFile().c_str());
    return std::string(buf);
  };
  EXPECT_EQ(read("ExchDate"), "20261217");
  // The fields are id, code, exchange type, direction, trade kind, price, amount, second price,
  // pre-order kind, state, time and order type. Each field ends in "|" and each record in "∧".
  EXPECT_EQ(read("Hand"), "0|Au(T+D)|1|1|3|420.5|1|0.000|3|0|09:30:00|0|∧");
  EXPECT_EQ(read("Auto"), "1|Au(T+D)|1|1|3|420.5|1|1.500|4|0|09:30:00|0|B|∧");
  // The state is 2 for failed. After the empty order type follow the price kind, the trigger price
  // and the comparison.
  EXPECT_EQ(read("Cond"), "3|Au(T+D)|1|1|3|101.0|1|0.000|0|2|09:31:00||1|100.0|5|∧");
  EXPECT_EQ(read("Profit"), "4|Au(T+D)|1|2|4|100.0|1|0.000|2|0|||1|101.0|1|1|1|M1|-2|∧");
  // A stop-loss ends with its reference price, threshold and trail level, in that order, so that
  // trailing can go on after a restart.
  EXPECT_EQ(read("Loss"), "5|Au(T+D)|1|2|4|100.0|1|0.000|1|0|||1|99.5|2|1|1|M1|0|100.0|99.5|99.7|∧");

  // The next login of the same date: the records come back in key order, new ids, no tip.
  gPreOrderMgr.Clear();
  // With the add tip switched on, a count of 0 shows that Restore doesn't announce its records as
  // new.
  gSettingMgr.SetSystemInt("checkAskCreatePreorder", 1);
  gTipsHandler.Clear();
  gPreOrderMgr.Restore();
  EXPECT_EQ(gTipsHandler.GetCount(), 0);
  std::vector<PreOrderInfo> list;
  gPreOrderMgr.GetList(list, 5);
  // Six were added, and the server one doesn't come back.
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].nKind, PreOrderInfo::KIND_HAND);
  EXPECT_EQ(list[1].nKind, PreOrderInfo::KIND_AUTO);
  EXPECT_DOUBLE_EQ(list[1].order.dPrice2, 1.5);
  EXPECT_EQ(list[2].nKind, PreOrderInfo::KIND_COND);
  EXPECT_EQ(list[2].nState, PreOrderInfo::STATE_FAILED);
  EXPECT_EQ(list[2].cond.nCompare, 5);
  EXPECT_DOUBLE_EQ(list[2].order.dPrice, 101);
  EXPECT_EQ(list[3].nKind, PreOrderInfo::KIND_PROFIT);
  EXPECT_EQ(list[3].nState, PreOrderInfo::STATE_UNSENT);  // saved as 0
  EXPECT_EQ(list[3].cond.nTicks, -2);
  EXPECT_EQ(list[4].cond.GetRelateMatchNo(), "M1");
  EXPECT_DOUBLE_EQ(list[4].cond.dTrailLevel, 99.7);
  EXPECT_EQ(list[4].order.tradeType, TradeType(2, 4));
  // Clear restarts the ids at 0, so the stop-loss saved as 5 comes back as 4. Ids kept from before
  // a restore are no longer valid.
  EXPECT_EQ(list[4].nId, 4);
  // Saved again, the same text.
  const std::string loss = read("Loss");
  gPreOrderMgr.Save();
  // Only the leading id differs. Cutting one character is enough because the id has a single
  // digit.
  EXPECT_EQ(read("Loss"), "4" + loss.substr(1));

  // Another day: nothing comes back and the keys are emptied.
  gPreOrderMgr.Clear();
  Login("bj", "20261218");
  // The saved date no longer matches the login, so the records count as expired and their keys are
  // emptied rather than left for a later restore.
  gPreOrderMgr.Restore();
  gPreOrderMgr.GetList(list, 5);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(read("Cond"), "");
  EXPECT_EQ(read("Loss"), "");

  // ClearSaved empties keys and list with one notice.
  WritePrivateProfileStringA("PreOrder", "Hand", "x", gSettingMgr.GetUserCfgFile().c_str());
  NoticeWnd notices;
  gPreOrderMgr.Add(hand);
  // This takes away the notice of the Add, so that only the one from ClearSaved is left to check.
  notices.Take();
  gPreOrderMgr.ClearSaved();
  EXPECT_EQ(read("Hand"), "");
  EXPECT_FALSE(gPreOrderMgr.HasUnsentPreOrder());
  // Id -1 stands for the whole list, with code 4 in place of one removal notice for each
  // pre-order.
  EXPECT_EQ(notices.Take(), (std::vector<std::pair<int, int>>{{-1, 4}}));
}

TEST_F(PreOrders, MalformedSavedRecordsAreSkipped) {
  UserFolder();
  const std::string file = gSettingMgr.GetUserCfgFile();
  // The date must match that of the login, or all records would be dropped for their age and the
  // test would say nothing about their form.
  WritePrivateProfileStringA("PreOrder", "ExchDate", "20261217", file.c_str());
  // This splits at "∧" into a record with too few fields, a word without any and an empty piece;
  // each is passed over by itself.
  WritePrivateProfileStringA("PreOrder", "Cond", "1|Au(T+D)|1∧garbage∧∧", file.c_str());
  WritePrivateProfileStringA("PreOrder", "Loss", "5|Au(T+D)|1|2|4|100.0|1|0.000|1|0|||1|99.5|2|1|1|M1|0|∧",
                             file.c_str());  // the trailing fields missing
  // The one complete record shows that broken records under other keys don't stop the restore.
  WritePrivateProfileStringA("PreOrder", "Hand", "0|Au(T+D)|1|1|3|420.5|1|0.000|3|0|09:30:00|0|∧", file.c_str());
  gPreOrderMgr.Restore();
  std::vector<PreOrderInfo> list;
  gPreOrderMgr.GetList(list, 5);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].nKind, PreOrderInfo::KIND_HAND);
}

}  // namespace
