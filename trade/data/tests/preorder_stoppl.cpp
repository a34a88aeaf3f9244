// Stop-profit/stop-loss: settings written in one session and read at the next, the Part's
// examples, a match handled once, the position basis, server mode, the exit check, and the
// take-profit sent against the peer removing its stop-loss.
#include "preorder_fixture.h"
#include "scribex.h"

namespace {

using zytrade::NoticeWnd;
using Notices = std::vector<std::pair<int, int>>;

// Fixture for the stop settings. Its helpers write settings through the manager, build opening
// matches and read the stored text straight from the user's file.
class StopPL : public zytrade::PreOrderFolder {
 protected:
  // Writes both settings and loads them back, so that the manager works with them in the same
  // test. S, P and T are the stop-loss, take-profit and trailing distances in ticks; a 0 for P
  // creates no take-profit.
  static void Settings(int basis, int flag, int ticks, int server, int S, int P, int T) {
    gStopPLMgr.WriteStopPLSetting(basis, flag, ticks, server);
    std::map<InsInfo, StopPLInstSetting> m;
    m[InsInfo("Au(T+D)", 1)] = {S, P, T};
    gStopPLMgr.WriteInstSetting(m);
    gStopPLMgr.LoadSettings();
  }
  static MatchInfo Match(const char* no, int direction, double price) {
    MatchInfo m;
    m.insInfo = InsInfo("Au(T+D)", 1);
    m.tradeType = TradeType(direction, 3);
    m.dPrice = price;
    m.nAmount = 2;
    m.strMatchNo = no;
    m.strOrderNo = "N1";
    // Called last, once the fields that identify the match are filled in.
    m.MakeKey();
    return m;
  }
  static std::vector<PreOrderInfo> List() {
    std::vector<PreOrderInfo> v;
    gPreOrderMgr.GetList(v, 5);
    return v;
  }
  // Goes past the manager to the file itself. A missing key and an empty value both give "", and
  // the buffer holds at most 4095 characters.
  static std::string Read(const char* key) {
    char buf[4096] = {};
    GetPrivateProfileStringA("PreOrder", key, "", buf, sizeof buf, gSettingMgr.GetUserCfgFile().c_str());
    return buf;
  }
};

TEST_F(StopPL, SettingsReadAtTheNextLogin) {
  UserFolder();
  sxl::Capture cap;
  // The basis -3 is out of range and is stored as 0, the match price.
  gStopPLMgr.WriteStopPLSetting(-3, 1, 2, 1);
  EXPECT_EQ(Read("StopPLSetting"), "0^1^2^1^");
  // The line says local although server mode is being written: the logged mode is the one the
  // manager has loaded, and this manager has loaded nothing yet. The log of the second manager
  // below, which did load the setting, says server.
  EXPECT_EQ(cap.lines().back().text,
            "止盈止损触发设置：采用（本地）止盈止损，触发基准价：（成交价格），报单信息：（买卖价）调整（2）个价位");
  std::map<InsInfo, StopPLInstSetting> m;
  m[InsInfo("Au(T+D)", 1)] = {5, 10, 0};
  m[InsInfo("Ag(T+D)", 1)] = {0, 3, 4};
  gStopPLMgr.WriteInstSetting(m);
  // A header, then one row per instrument with stop-loss, take-profit and trailing ticks. The rows
  // follow the order of the map's keys, so Ag comes before Au although Au was inserted first.
  const std::string inst = "InsID｜StopLossAjust｜StopProfitAjust｜DysAjust｜∧Ag(T+D)ˇ0ˇ3ˇ4ˇ｜Au(T+D)ˇ5ˇ10ˇ0ˇ｜";
  EXPECT_EQ(Read("InstSetting"), inst);
  EXPECT_EQ(cap.lines().back().text, "止盈止损品种设置：" + inst);

  // A separate manager object, so the values checked below come from the file and not from what
  // gStopPLMgr holds.
  CStopPLMgr next;  // the next session
  next.LoadSettings();
  EXPECT_EQ(next.GetBasis(), 0);
  EXPECT_EQ(next.GetOrderPriceFlag(), 1);
  EXPECT_EQ(next.GetTicks(), 2);
  EXPECT_TRUE(next.IsServerMode());
  StopPLInstSetting s;
  ASSERT_TRUE(next.FindInstSetting(InsInfo("Au(T+D)", 1), s));
  EXPECT_EQ(s.nStopLossAjust, 5);
  EXPECT_EQ(s.nStopProfitAjust, 10);
  EXPECT_EQ(next.GetInstSettings().size(), 2u);
  EXPECT_FALSE(next.FindInstSetting(InsInfo("Pt", 1), s));
  next.WriteStopPLSettingLOG(1, 0, -1);
  EXPECT_EQ(cap.lines().back().text,
            "止盈止损触发设置：采用（服务器）止盈止损，触发基准价：（持仓均价），报单信息：（最新价）调整（-1）个价位");

  // Malformed texts: three parts leave everything; a header alone loads no instrument.
  WritePrivateProfileStringA("PreOrder", "StopPLSetting", "1^1^9", gSettingMgr.GetUserCfgFile().c_str());
  // The text "1^1^9" lacks the fourth part, so it is ignored as a whole: the ticks stay 2 and do
  // not become 9.
  next.LoadSettings();
  EXPECT_EQ(next.GetTicks(), 2);
  WritePrivateProfileStringA("PreOrder", "StopPLSetting", "1^0^3^0^", gSettingMgr.GetUserCfgFile().c_str());
  WritePrivateProfileStringA("PreOrder", "InstSetting", "InsID｜StopLossAjust｜StopProfitAjust｜DysAjust｜∧",
                             gSettingMgr.GetUserCfgFile().c_str());
  next.LoadSettings();
  // The complete text of four parts is taken. The header without rows also replaces the two
  // instruments loaded before, leaving an empty list.
  EXPECT_EQ(next.GetTicks(), 3);
  EXPECT_TRUE(next.GetInstSettings().empty());
  WritePrivateProfileStringA("PreOrder", "InstSetting", "nonsense", gSettingMgr.GetUserCfgFile().c_str());
  next.LoadSettings();
  EXPECT_TRUE(next.GetInstSettings().empty());
}

TEST_F(StopPL, BuyAndSellExamples) {
  UserFolder();
  gSettingMgr.SetSystemInt("checkAskCreatePreorder", 0);
  // Base is the match price, order price the last price with 2 ticks. With a tick of 0.1, a buy at
  // 100 gives a take-profit at 100 + 10 * 0.1 = 101.0 and a stop-loss at 100 - 5 * 0.1 = 99.5.
  Settings(0, 0, 2, 0, 5, 10, 0);
  gStopPLMgr.HandleOpenPosiMatch(Match("M1", 1, 100.0));
  gStopPLMgr.HandleOpenPosiMatch(Match("M1", 1, 100.0));  // the same match again: once
  std::vector<PreOrderInfo> v = List();
  ASSERT_EQ(v.size(), 2u);
  // The take-profit is added before the stop-loss, and the list keeps that order.
  const PreOrderInfo& tp = v[0];
  EXPECT_EQ(tp.nKind, PreOrderInfo::KIND_PROFIT);
  EXPECT_NEAR(tp.cond.dTriggerPrice, 101.0, 1e-9);
  EXPECT_EQ(tp.cond.nCompare, 1);
  EXPECT_EQ(tp.cond.nOrderPriceKind, 1);
  // Closing a long position is a sale, so the 2 ticks are taken off the price. For the short
  // position below the same setting gives +2.
  EXPECT_EQ(tp.cond.nTicks, -2);
  EXPECT_EQ(tp.order.tradeType, TradeType(2, 4));
  EXPECT_EQ(tp.order.nAmount, 2);
  EXPECT_EQ(tp.cond.GetRelateMatchNo(), "M1");
  EXPECT_EQ(tp.strTime.size(), 8u);
  const PreOrderInfo& sl = v[1];
  EXPECT_EQ(sl.nKind, PreOrderInfo::KIND_LOSS);
  EXPECT_NEAR(sl.cond.dTriggerPrice, 99.5, 1e-9);
  EXPECT_EQ(sl.cond.nCompare, 2);
  // Without a trailing distance the threshold equals the fixed stop-loss price and the trail level
  // stays 0.
  EXPECT_NEAR(sl.cond.dTrailThreshold, 99.5, 1e-9);
  EXPECT_DOUBLE_EQ(sl.cond.dTrailLevel, 0);
  EXPECT_DOUBLE_EQ(sl.cond.dRefPrice, 100);
  // After the day come the handled matches, each ended by "^": the match number followed by 1 for
  // a buy or, as seen below, 0 for a sell.
  EXPECT_EQ(Read("HandledMatchNo"), "20261217∧M11^");

  // Clears the pre-orders but not the handled matches, so M11 is still in the list checked at the
  // end.
  gPreOrderMgr.Clear();
  Settings(0, 1, 2, 0, 5, 0, 3);
  gStopPLMgr.HandleOpenPosiMatch(Match("M2", 2, 200.0));  // a sell: S 5, T 3, no take-profit
  v = List();
  ASSERT_EQ(v.size(), 1u);
  // For a short position the loss lies above the price. The stop-loss distance gives 200 + 0.5 =
  // 200.5 and the trailing distance 200 + 0.3 = 200.3; the trigger starts at the nearer trail
  // level, while the threshold keeps 200.5.
  EXPECT_NEAR(v[0].cond.dTriggerPrice, 200.3, 1e-9);
  EXPECT_EQ(v[0].cond.nCompare, 1);
  EXPECT_NEAR(v[0].cond.dTrailThreshold, 200.5, 1e-9);
  EXPECT_NEAR(v[0].cond.dTrailLevel, 200.3, 1e-9);
  EXPECT_EQ(v[0].cond.nOrderPriceKind, 3);  // the ask closes a short position
  EXPECT_EQ(v[0].cond.nTicks, 2);
  EXPECT_EQ(v[0].order.tradeType, TradeType(1, 4));
  EXPECT_EQ(Read("HandledMatchNo"), "20261217∧M11^M20^");
  gStopPLMgr.ClearHandled();
  EXPECT_EQ(Read("HandledMatchNo"), "");
}

TEST_F(StopPL, NothingWithoutSettingBaseOrLocalMode) {
  UserFolder();
  gSettingMgr.SetSystemInt("checkAskCreatePreorder", 0);
  Settings(1, 0, 0, 0, 5, 10, 0);  // basis 1: the position's average price
  gStopPLMgr.HandleOpenPosiMatch(Match("M1", 1, 100.0));
  EXPECT_TRUE(List().empty());  // no position
  Rsp102000 posi;
  posi.defer = zytrade::Table({"td_prod_code", "td_long_amt", "td_short_amt", "td_long_posi_avg_price",
                               "td_short_posi_avg_price"},
                              {{"Au(T+D)", "2", "0", "98.0", "0"}});
  gCustomInfo.OnPosiAnswer(posi);
  // Now that the position is known its average, 98, is the base. The match price of 100 would have
  // given 101 instead of 99. The new match number keeps the earlier call for M1 from deciding the
  // result.
  gStopPLMgr.HandleOpenPosiMatch(Match("M2", 1, 100.0));
  std::vector<PreOrderInfo> v = List();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0].cond.dTriggerPrice, 99.0, 1e-9);  // 98 + 10 ticks

  gPreOrderMgr.Clear();
  MatchInfo other = Match("M3", 1, 100.0);
  other.insInfo = InsInfo("Ag(T+D)", 1);  // no per-instrument setting
  gStopPLMgr.HandleOpenPosiMatch(other);
  EXPECT_TRUE(List().empty());

  Settings(0, 0, 0, 1, 5, 10, 0);  // server mode: the log lines only
  // Capturing starts after Settings, whose own log lines would otherwise break the exact
  // comparison below.
  sxl::Capture cap;
  gStopPLMgr.HandleOpenPosiMatch(Match("M4", 1, 100.0));
  EXPECT_TRUE(List().empty());
  std::vector<std::string> lines;
  for (const sxl::Line& l : cap.lines()) lines.push_back(l.text);
  EXPECT_EQ(lines, (std::vector<std::string>{"处理服务器止盈单", "处理服务器处理止损单", "开始服务器止盈止损刷新广播",
                                             "结束服务器止盈止损刷新广播"}));
}

// An order counts when it opens a position, is still open and has a setting for its instrument.
TEST_F(StopPL, ExitCheckLooksAtEveryOpenOpeningOrder) {
  UserFolder();
  Settings(0, 0, 0, 0, 5, 10, 0);
  EXPECT_FALSE(gOrderHandler.HasOpenOrderForStopPL());
  auto add = [](const char* local, const char* code, int kind, const char* status) {
    OrderInfo o;
    o.insInfo = InsInfo(code, 1);
    o.tradeType = TradeType(1, kind);
    o.strLocalOrderNo = local;
    o.strStatus = status;
    gOrderHandler.AddOrder(o);
  };
  add("L1", "Ag(T+D)", 3, "o");  // no setting for this instrument
  add("L2", "Au(T+D)", 3, "c");  // matched
  add("L3", "Au(T+D)", 4, "o");  // a closing order
  // Each of the three orders misses a different condition: the setting, the open status, the
  // opening kind.
  EXPECT_FALSE(gOrderHandler.HasOpenOrderForStopPL());
  add("L4", "Au(T+D)", 3, "p");  // a later opening order with a setting
  // The matching order was added last, so the search must go on past orders that do not count.
  // Status "p" is treated as open, like "o".
  EXPECT_TRUE(gOrderHandler.HasOpenOrderForStopPL());
}

TEST_F(StopPL, ClearEmptiesAndLogs) {
  UserFolder();
  Settings(0, 0, 0, 0, 5, 10, 0);
  gSettingMgr.SetSystemInt("checkAskCreatePreorder", 0);
  gStopPLMgr.HandleOpenPosiMatch(Match("M1", 1, 100.0));
  sxl::Capture cap;
  gStopPLMgr.Clear();
  gPreOrderMgr.Clear();
  EXPECT_TRUE(gStopPLMgr.GetInstSettings().empty());
  EXPECT_EQ(cap.count(",func:CStopPLMgr::Clear", "sys"), 1);
  EXPECT_EQ(cap.count(",func:CPreOrderMgr::Clear", "sys"), 1);
  PreOrderInfo p = Cond(100, 1);
  // The first id after clearing is 0, so 0 is a valid id and must not be read as a failure.
  EXPECT_EQ(gPreOrderMgr.Add(p), 0);  // ids start again
  // Clear also dropped the instrument settings, and without them the match below would create
  // nothing.
  Settings(0, 0, 0, 0, 5, 10, 0);
  gStopPLMgr.HandleOpenPosiMatch(Match("M1", 1, 100.0));  // the handled list was emptied too
  // The pre-order added by hand plus the take-profit and stop-loss of M1, which is handled a
  // second time.
  EXPECT_EQ(List().size(), 3u);
}

TEST_F(StopPL, TakeProfitSentRemovesTheStopLoss) {
  zytest::Peer peer("trade_server.py");
  UserFolder(&peer);
  gSettingMgr.SetSystemInt("checkAskCreatePreorder", 0);
  Settings(0, 0, 2, 0, 5, 10, 0);
  // Gives the instrument a last price between the two triggers, 99.5 and 101.0, so that neither is
  // reached at the start.
  Quote("Au(T+D)", {{"last", "100.2"}});
  gStopPLMgr.HandleOpenPosiMatch(Match("M1", 1, 100.0));
  std::vector<PreOrderInfo> v = List();
  ASSERT_EQ(v.size(), 2u);
  const int tp = v[0].nId, sl = v[1].nId;
  gWorkThreadHandler.Start();
  // Created after the pre-orders were added, so it receives just the notices of the send and the
  // removal.
  NoticeWnd notices;
  Quote("Au(T+D)", {{"last", "101.0"}});
  ASSERT_TRUE(WaitState(tp, PreOrderInfo::STATE_SENT));
  const std::vector<zytrade::Record> recs = WaitRecords(peer, 1);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(zytrade::BodyMember(recs[0], "entr_price"), "100.8");  // the last price - 2 ticks
  EXPECT_EQ(zytrade::BodyMember(recs[0], "bs"), "s");
  // The stop-loss is removed after the take-profit has become sent, so the wait above may end
  // before the removal. The worker is stopped first, then the removal and its notice are checked.
  gWorkThreadHandler.Stop();
  PreOrderInfo p;
  EXPECT_FALSE(gPreOrderMgr.GetPreOrder(sl, p));
  // Code 1 reports the take-profit's send result, code 3 the removal of its stop-loss, in that
  // order.
  EXPECT_EQ(notices.Take(), (Notices{{tp, 1}, {sl, 3}}));
}

}  // namespace
