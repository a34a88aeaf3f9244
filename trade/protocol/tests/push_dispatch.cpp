// The push dispatch on the UI thread: the table, the account filter, the log mask, the order,
// cancel, match, state and system handlers, the tips and the cache work items.
#include <windows.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "push_fixture.h"
#include "LanguageMgr.h"
#include "scribex.h"

namespace zytrade {
namespace {

// Empties the delayed-query worker's queue (a stop of the running worker discards it).
void DrainDelayed() {
  // The queue is discarded by stopping a running worker, so it is started here just to be stopped.
  // On return the worker is stopped again, and later requests stay in the queue where a test can
  // count them.
  gDelayReqHandler.Start(60000);
  gDelayReqHandler.Stop();
}

// Feeds report texts straight into gBroadcastHandler on the test's own thread, with no socket or
// peer between. The results are read from the process-wide store, quotation cache, tips and trade
// context, and from the window messages that wnd records. That state is shared between tests, so
// tests which count things clear it first.
class Dispatch : public PushFolder {
 protected:
  void SetUp() override {
    PushFolder::SetUp();
    // Nothing connects to this address: no test in this group starts the connection manager or
    // registers. The tests that need other settings call Session again with extra lines.
    Session("127.0.0.1:7001");
    gLanguageMgr.LoadTexts();
  }
  // The handlers run inside this call, so store, cache and tips can be checked as soon as it
  // returns. Messages that are sent to the window are recorded by then too, while posted ones need
  // a PumpUntil first.
  void Push(const std::string& body) { gBroadcastHandler.OnRevPacket(Packet(body)); }
  // The order number is derived from the local one: L1 gets orderNo NL1, which is how tests find
  // the same order by either number. Every field ends with '#', so extra has to end with one as
  // well.
  static std::string Order(const std::string& api, const std::string& local, const std::string& status,
                           const std::string& extra = "") {
    return "#ApiName=" + api + "#amount=2#buyOrSell=b#instID=Au(T+D)#localOrderNo=" + local +
           "#offSetFlag=0#orderNo=N" + local + "#price=400.5#remainAmount=2#status=" + status + "#" + extra;
  }
  // Carries volume and no amount, so the stored lot count comes from the fallback field. The order
  // number is built as in Order, which ties a match to the order pushed with the same local
  // number.
  static std::string Match(const std::string& api, const std::string& local, const std::string& no,
                           const std::string& extra = "") {
    return "#ApiName=" + api + "#buyOrSell=b#instID=Au(T+D)#localOrderNo=" + local + "#matchNo=" + no +
           "#offsetFlag=0#orderNo=N" + local + "#price=400.5#volume=2#" + extra;
  }
  PushMainWnd wnd;
};

// Pins the size, both ends and one inner position, so adding or moving an entry has to be
// reflected here. The double loop compares each pair once, 37 * 36 / 2 = 666 comparisons, to show
// that no name occurs twice.
TEST_F(Dispatch, TableHasTheEntriesInOrderOnce) {
  const auto& t = CBroadcastHandler::GetTable();
  ASSERT_EQ(t.size(), 37u);
  EXPECT_EQ(t.front().name, "onRecvSpotQuotation");
  EXPECT_EQ(t[4].name, "ReqSpotOrder");
  EXPECT_EQ(t.back().name, "ConState");
  EXPECT_EQ(t.back().category, 7);
  for (size_t i = 0; i < t.size(); ++i)
    for (size_t j = i + 1; j < t.size(); ++j) EXPECT_NE(t[i].name, t[j].name);
}

TEST_F(Dispatch, AliasesTakeOnePathAndNamesAreCaseSensitive) {
  Push(Order("ReqSpotOrder", "L1", "1"));
  Push(Order("onRecvRtnSpotOrder", "L2", "1"));
  Push(Order("onrecvrtnspotorder", "L3", "1"));
  // The result of the wait is not asserted. It gives the two accepted reports up to 2 s to show at
  // the window; the checks that decide the test read the store.
  PumpUntil([] { return PushMainWnd::Count(global_msg::rec_entry_flow) >= 2; }, 2000);
  OrderInfo a, b, c;
  a.strLocalOrderNo = "L1";
  b.strLocalOrderNo = "L2";
  c.strLocalOrderNo = "L3";
  ASSERT_TRUE(gOrderHandler.FindOrderByLocalNo(a));
  ASSERT_TRUE(gOrderHandler.FindOrderByLocalNo(b));
  EXPECT_FALSE(gOrderHandler.FindOrderByLocalNo(c));
  EXPECT_EQ(a.tradeType, TradeType(1, 1));
  EXPECT_EQ(b.tradeType, TradeType(1, 1));
  EXPECT_EQ(a.insInfo.strCode, "Au(T+D)");
  EXPECT_DOUBLE_EQ(a.dPrice, 400.5);
  EXPECT_EQ(a.nAmount, 2);
  EXPECT_EQ(a.strOrderNo, "NL1");
}

// The first number of TradeType follows buyOrSell: b gives 1 and s gives 2. The second follows the
// kind of report and its flag: a deferred order with offSetFlag=0 gives 3, a delivery application
// gives 8, and a delivery match with middleFlag=1 gives 9.
TEST_F(Dispatch, DeferredKindsFromTheirFlags) {
  Push(Order("onRecvRtnDeferOrder", "L1", "1"));
  Push("#ApiName=onRecvRtnDeferDeliveryAppOrder#buyOrSell=s#localOrderID=L2#status=1#");
  Push(Match("onRecvRtnDeferDeliveryAppMatch", "L3", "M3", "middleFlag=1#"));
  OrderInfo a, b;
  a.strLocalOrderNo = "L1";
  b.strLocalOrderNo = "L2";
  ASSERT_TRUE(gOrderHandler.FindOrderByLocalNo(a));
  ASSERT_TRUE(gOrderHandler.FindOrderByLocalNo(b));  // localOrderID stands in
  EXPECT_EQ(a.tradeType, TradeType(1, 3));
  EXPECT_EQ(b.tradeType, TradeType(2, 8));
  std::vector<MatchInfo> m;
  gOrderHandler.GetMatchList(m);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].tradeType, TradeType(1, 9));
  EXPECT_EQ(m[0].nAmount, 2);  // volume when amount is absent
  // The key is the match number followed by the order number, here M3 + NL3. A repeated report is
  // recognised by this pair.
  EXPECT_EQ(m[0].strMatchKey, "M3NL3");
}

// Reports for another account are dropped before any handler; the session's are taken.
TEST_F(Dispatch, ForeignAccountsDropped) {
  // A report names its account in acct_no or in the comma-separated AcctNos, where one matching
  // entry is enough (A4). Entries are compared whole: A5 holds the session's account with a
  // further digit appended and is still foreign.
  struct Case {
    std::string body;
    bool taken;
  } cases[] = {
      {Order("onRecvRtnSpotOrder", "A1", "1", "acct_no=0100000002#"), false},
      {Order("onRecvRtnSpotOrder", "A2", "1", "acct_no=" + std::string(kUser) + "#"), true},
      {Order("onRecvRtnSpotOrder", "A3", "1", "AcctNos=0100000002,0100000003#"), false},
      {Order("onRecvRtnSpotOrder", "A4", "1", "AcctNos=0100000002," + std::string(kUser) + "#"), true},
      {Order("onRecvRtnSpotOrder", "A5", "1", "AcctNos=01000000012#"), false},
      {Match("onRecvRtnSpotMatch", "A6", "M6", "acct_no=x#"), false},
      {"#ApiName=onRecvRtnSpotOrderCancel#acct_no=x#localOrderNo=A7#status=d#", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // Store, recorded messages and log capture start empty for each case, so the counts below are
    // 0 or 1 for this one push.
    gOrderHandler.Clear();
    PushMainWnd::Got().clear();
    sxl::Capture log;
    Push(c.body);
    std::vector<OrderInfo> orders;
    std::vector<MatchInfo> matches;
    gOrderHandler.GetOrderList(orders, 0);
    gOrderHandler.GetMatchList(matches);
    EXPECT_EQ(orders.size() + matches.size(), c.taken ? 1u : 0u);
    EXPECT_EQ(PushMainWnd::Got().size(), c.taken ? 1u : 0u);
    EXPECT_EQ(log.count("广播账户不符"), c.taken ? 0 : 1);
    // The line that reports the drop must not carry the foreign account number, so each such line
    // is searched for the one used in the cases.
    for (const auto& l : log.lines())
      if (l.text.find("广播账户不符") != std::string::npos) {
        EXPECT_EQ(l.text.find("0100000002"), std::string::npos);
      }
  }
  // A risk change for another account reaches no window; one for the session does.
  PushMainWnd::Got().clear();
  Push("#AcctNos=0100000009#ApiName=onCustRiskDegreeChange#risk_degree=0.5#risk_grade=3#");
  Push("#ApiName=onRiskNotify#acct_no=0100000009#notify_title=t#");
  EXPECT_EQ(PushMainWnd::Got().size(), 0u);
  Push("#AcctNos=" + std::string(kUser) + "#ApiName=onCustRiskDegreeChange#risk_degree=0.5#risk_grade=3#");
  Push("#ApiName=onRiskNotify#acct_no=" + std::string(kUser) + "#notify_title=t#");
  // Both messages are already recorded without pumping because they are sent, not posted. The key
  // is the account, a colon, and then the risk grade (3) or the notice title (t).
  ASSERT_EQ(PushMainWnd::Got().size(), 2u);
  EXPECT_EQ(PushMainWnd::Got()[0].key, std::string(kUser) + ":3");  // read during the send
  EXPECT_EQ(PushMainWnd::Got()[1].key, std::string(kUser) + ":t");
}

// The print setting is a bit mask. 11 is 8 + 2 + 1 and lacks 4 and 32, so under it the quotation
// (category 0) and the unknown name (category 8) are not logged. With 4 the quotation is logged,
// and with 32 the unknown or missing name is, while an order report is not.
TEST_F(Dispatch, LogMask) {
  struct Case {
    const char* mask;
    const char* body;
    int category;
    bool logged;
  } cases[] = {
      {"11", "#ApiName=onRecvRtnSpotOrder#localOrderNo=X#", 3, true},
      {"11", "#ApiName=onRecvRtnSpotMatch#matchNo=1#", 4, true},
      {"11", "#ApiName=onRecvRtnSpotOrderCancel#localOrderNo=X#", 5, true},
      {"11", "#ApiName=onRecvRtnSpotInstStateUpdate#instID=Au99.99#", 1, true},
      {"11", "#ApiName=onSysStatChange#m_sys_stat=1#", 7, true},
      {"11", "#ApiName=onRecvSpotQuotation#instID=Au99.99#", 0, false},
      {"11", "#ApiName=NoSuchName#", 8, false},
      {"4", "#ApiName=onRecvSpotQuotation#instID=Au99.99#", 0, true},
      {"32", "#ApiName=NoSuchName#", 8, true},
      {"32", "#a=1#", 8, true},  // no name at all
      {"32", "#ApiName=onRecvRtnSpotOrder#localOrderNo=X#", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " " + c.body);
    Session("127.0.0.1:7001", std::string("print=") + c.mask + "\r\n");
    sxl::Capture log;
    Push(c.body);
    // The logged text is the category in brackets followed by the whole packet as received,
    // including what Packet adds to the body.
    const std::string line = "广播[" + std::to_string(c.category) + "]" + Packet(c.body);
    EXPECT_EQ(log.count(line, "user"), c.logged ? 1 : 0);
  }
  // A short or malformed text is an empty packet: dropped, logged under bit 32 only.
  sxl::Capture log;
  // The mask in force here is still 32, set by the last case of the loop. Reordering the cases so
  // that another mask comes last would break the two counts below.
  gBroadcastHandler.OnRevPacket("0000");
  gBroadcastHandler.OnRevPacket("");
  EXPECT_EQ(log.count("广播[8]0000"), 1);
  EXPECT_EQ(log.count("广播[8]"), 1);
}

TEST_F(Dispatch, SessionIdMaskedInLogs) {
  // With this mask the raw packet is logged besides the handler's own line, so the id has to be
  // masked in two places. Both are checked below.
  Session("127.0.0.1:7001", "print=8\r\n");
  sxl::Capture log;
  Push("#ApiName=onForceLogout#hint_msg=bye#session_id=SECRET42#");
  EXPECT_EQ(log.count("SECRET42"), 0);
  EXPECT_EQ(log.count("接收强退广播：******** bye"), 1);
  EXPECT_EQ(log.count("session_id=********#"), 1);
  // The mask keeps the length of the value: ab becomes two asterisks, as SECRET42 became eight.
  // The field name has to match whole, so xsession_id keeps its value.
  EXPECT_EQ(CBroadcastHandler::MaskSessionId("#a=1#session_id=ab#xsession_id=c#"), "#a=1#session_id=**#xsession_id=c#");
}

TEST_F(Dispatch, RspCodeEmptyIsSuccessOtherCodeFailsWithOneTip) {
  Push(Order("onRecvRtnSpotOrder", "L1", "o"));
  OrderInfo a;
  a.strLocalOrderNo = "L1";
  ASSERT_TRUE(gOrderHandler.FindOrderByLocalNo(a));
  EXPECT_EQ(a.strStatus, "o");
  EXPECT_EQ(gTipsHandler.GetCount(), 0);
  // A failing code overrides the reported status: this order is pushed with status 1 and stored
  // with 2. The tip takes its text from RspMsg.
  Push(Order("onRecvRtnSpotOrder", "L2", "1", "RspCode=00000001#RspMsg=资金不足#"));
  OrderInfo b;
  b.strLocalOrderNo = "L2";
  ASSERT_TRUE(gOrderHandler.FindOrderByLocalNo(b));
  EXPECT_EQ(b.strStatus, "2");
  ASSERT_EQ(gTipsHandler.GetCount(), 1);
  // The same failed report again is not taken by the store: no second tip.
  Push(Order("onRecvRtnSpotOrder", "L2", "1", "RspCode=00000001#RspMsg=资金不足#"));
  EXPECT_EQ(gTipsHandler.GetCount(), 1);
  std::vector<ResultTip> tips;
  gTipsHandler.GetTips(tips, 0);
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0].strTitle, "报单错误提示！");
  EXPECT_EQ(tips[0].nType, 1);
  EXPECT_EQ(tips[0].nShowMode, 1);
  // rfind from position 0 can match only at the start of the text, so this pins the first line of
  // the message and leaves the rest free.
  EXPECT_EQ(tips[0].strMsg.rfind("本地报单号：L2\r\n", 0), 0u);
  EXPECT_NE(tips[0].strMsg.find("提示信息：资金不足\r\n"), std::string::npos);
}

TEST_F(Dispatch, RepeatedMatchChangesNothing) {
  gSettingMgr.SetSystemInt("TipsAndFeedBackDealSucceed", 1);
  // A fill gets its tip when its local order number is on the pending list. The L9 match at the
  // end is new to the store as well, but was not added here and raises none.
  gBroadcastHandler.AddPendingOrder("L1");
  Push(Match("onRecvRtnDeferMatch", "L1", "M1"));
  Push(Match("onRecvRtnDeferMatch", "L1", "M1"));
  EXPECT_EQ(PushMainWnd::Count(global_msg::rec_match_flow), 1u);
  EXPECT_EQ(gTipsHandler.GetCount(), 1);
  std::vector<ResultTip> tips;
  gTipsHandler.GetTips(tips, 0);
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0].strTitle, "挂单成交");
  EXPECT_EQ(tips[0].nType, 8);
  EXPECT_EQ(tips[0].strMsg.rfind("报单号：NL1\r\n 合约代码：Au(T+D)\r\n ", 0), 0u);
  EXPECT_NE(tips[0].strMsg.find("手数：2\r\n"), std::string::npos);
  // Not on the pending list: no tip.
  Push(Match("onRecvRtnDeferMatch", "L9", "M9"));
  EXPECT_EQ(gTipsHandler.GetCount(), 1);
}

// With local match history on, a fill already announced gets no tip, except from the spot handler.
TEST_F(Dispatch, SpotMatchTipSkipsTheNotifiedTest) {
  Session("127.0.0.1:7001", "LocalMatchHis=1\r\n");
  gSettingMgr.SetSystemInt("TipsAndFeedBackDealSucceed", 1);
  // The history is a singleton that outlives the test, so it is emptied before use and again at
  // the end.
  CHisMatchNo::GetInstance().ClearHistory();
  for (const char* local : {"S1", "D1"}) {
    gBroadcastHandler.AddPendingOrder(local);
    // The entry must equal the match pushed later. For S1 that is match number MS1 and order
    // number NS1, the same values Match builds from its arguments. The first IsHisMatchFlow call
    // returns false and records the entry as a side effect, so a later call for the same match
    // finds it.
    MatchInfo m;
    m.strMatchNo = std::string("M") + local;
    m.strOrderNo = std::string("N") + local;
    m.MakeKey();
    ASSERT_FALSE(CHisMatchNo::GetInstance().IsHisMatchFlow(m));  // now announced
  }
  Push(Match("onRecvRtnSpotMatch", "S1", "MS1"));
  EXPECT_EQ(gTipsHandler.GetCount(), 1);
  Push(Match("onRecvRtnDeferMatch", "D1", "MD1"));
  EXPECT_EQ(gTipsHandler.GetCount(), 1);
  // The history holds back just the tip: both matches still reach the window.
  EXPECT_EQ(PushMainWnd::Count(global_msg::rec_match_flow), 2u);
  CHisMatchNo::GetInstance().ClearHistory();
}

TEST_F(Dispatch, CancelForUnknownOrderAddsItWithTheCancelStatus) {
  // The cancel carries enough fields to build an order from. s with offSetFlag=1 becomes
  // TradeType(2, 4), and no cancel message goes out because the store held nothing to cancel.
  Push("#ApiName=onRecvRtnDeferOrderCancel#buyOrSell=s#instID=Ag(T+D)#localOrderNo=C1#offSetFlag=1#orderNo=NC1#status=d#");
  OrderInfo o;
  o.strLocalOrderNo = "C1";
  ASSERT_TRUE(gOrderHandler.FindOrderByLocalNo(o));
  EXPECT_EQ(o.strStatus, "d");
  EXPECT_EQ(o.tradeType, TradeType(2, 4));
  EXPECT_EQ(PushMainWnd::Count(global_msg::rec_order_cancel), 0u);
  // Known now: the next cancel cancels it (the store sends rec_order_cancel).
  Push(Order("onRecvRtnSpotOrder", "C2", "o"));
  // This cancel gives the local number as localOrderID, which stands in for localOrderNo, and
  // leaves out the instrument and direction because the stored order has them.
  Push("#ApiName=onRecvRtnSpotOrderCancel#localOrderID=C2#orderNo=NC2#RspMsg=ok#status=d#");
  ASSERT_EQ(PushMainWnd::Count(global_msg::rec_order_cancel), 1u);
  EXPECT_EQ(PushMainWnd::Of(global_msg::rec_order_cancel)[0].key, "C2");
}

TEST_F(Dispatch, QuotationsAndStatesReachTheCacheAndWindowsInOrder) {
  Push("#ApiName=onRecvDeferQuotation#instID=Au(T+D)#last=401.5#");
  Push("#ApiName=onRecvRtnDeferInstStateUpdate#SequenceNo=7#instID=Au(T+D)#tradeState=2#");
  Push("#ApiName=onRecvSpotQuotation#instID=Au99.99#last=399#");
  Push("#ApiName=onRecvDeferDeliveryQuotation#askLot=4#bidLot=3#instID=Au(T+D)#midaskLot=6#midbidLot=5#");
  Push("#ApiName=onRecvRtnSpotInstStateUpdate#instID=Au99.99#tradeState=#");  // empty state: nothing
  std::vector<std::string> keys;
  for (const Seen& s : PushMainWnd::Got()) keys.push_back(s.key);
  // Five pushes leave three records. The delivery quotation changes the cache without a recorded
  // message, and the empty tradeState is ignored. The key of a state change is the instrument, a
  // colon and the new state.
  EXPECT_EQ(keys, (std::vector<std::string>{"Au(T+D)", "Au(T+D):2", "Au99.99"}));
  QtCommon q;
  q.insInfo = InsInfo("Au(T+D)", 1);
  ASSERT_TRUE(gQuotationMgr.GetQuotation(q));
  EXPECT_DOUBLE_EQ(q.last, 401.5);
  EXPECT_EQ(gQuotationMgr.GetInstState("Au(T+D)"), "2");
  // Delivery quotations are kept in a map of their own. The one pushed for Au(T+D) therefore left
  // the last price of 401.5 in the ordinary quotation untouched.
  const auto dd = gQuotationMgr.GetDeferDeliveryQuotations();
  ASSERT_EQ(dd.count("Au(T+D)"), 1u);
  const DeferDeliveryQuote& d = dd.at("Au(T+D)");
  EXPECT_EQ(d.bidLot, 3);
  EXPECT_EQ(d.midaskLot, 6);
}

TEST_F(Dispatch, SysInitClearsPendingAndPostsSysInit) {
  gBroadcastHandler.AddPendingOrder("P1");
  // Added twice on purpose: a clear that took out a single copy would leave P1 to be found after
  // the initialisation.
  gBroadcastHandler.AddPendingOrder("P1");
  EXPECT_TRUE(gBroadcastHandler.FindPendingOrder("P1", false));
  Push(Order("onRecvRtnSpotOrder", "L1", "o"));
  // new_exch_date becomes the exchange date and old_exch_date the system date. The order store is
  // emptied in the same step.
  Push("#ApiName=onSysInit#new_exch_date=20261218#old_exch_date=20261217#");
  EXPECT_FALSE(gBroadcastHandler.FindPendingOrder("P1", false));
  std::vector<OrderInfo> all;
  gOrderHandler.GetOrderList(all, 0);
  EXPECT_TRUE(all.empty());
  EXPECT_EQ(gTradeContext.GetExchDate(), "20261218");
  EXPECT_EQ(gTradeContext.GetSysDate(), "20261217");
  // This message is posted, so it arrives only once the queue is pumped.
  ASSERT_TRUE(PumpUntil([] { return PushMainWnd::Count(global_msg::sys_init) == 1; }));
  EXPECT_EQ(PushMainWnd::Of(global_msg::sys_init)[0].wp, 1u);
}

TEST_F(Dispatch, SysStatChangeSetsTheSession) {
  for (const char* area : {"", "spd"}) {
    SCOPED_TRACE(area);
    SetArea(area);
    // A marker that shows where the system date comes from. In the spd area it is taken from
    // sys_date in the push; in the other round it is the last exchange date, so the marker turns
    // up.
    gTradeContext.SetLastExchDate("old");
    PushMainWnd::Got().clear();
    // The two status fields differ so that a mix-up shows: m_sys_stat (2) is the one stored,
    // b_sys_stat (9) is not.
    Push("#ApiName=onSysStatChange#b_sys_stat=9#exch_date=20261218#m_sys_stat=2#sys_date=20261217#");
    EXPECT_EQ(gTradeContext.GetSysStat(), "2");
    EXPECT_EQ(gTradeContext.GetExchDate(), "20261218");
    EXPECT_EQ(gTradeContext.GetSysDate(), std::string(area) == "spd" ? "20261217" : "old");
    ASSERT_TRUE(PumpUntil([] { return PushMainWnd::Count(global_msg::sys_stat_change) == 1; }));
    EXPECT_EQ(PushMainWnd::States(), std::vector<WPARAM>{2});
  }
}

TEST_F(Dispatch, ConStateBroadcastsOnlyOnAChange) {
  // con_state 1 stands for state 2 and 0 for state 0. The six pushes make three changes: 1 gives
  // 2, the second 1 nothing, 0 gives 0, x and the empty value nothing, and the last 1 gives 2
  // again. This needs the shared state to be other than 2 at the start.
  for (const char* s : {"1", "1", "0", "x", "", "1"}) Push(std::string("#ApiName=ConState#con_state=") + s + "#");
  PumpUntil([] { return PushMainWnd::Count(global_msg::sys_stat_change) >= 3; }, 2000);
  EXPECT_EQ(PushMainWnd::States(), (std::vector<WPARAM>{2, 0, 2}));
  EXPECT_EQ(gConnectStateMgr.GetConnectState(), 2);
  // Also leaves the shared state at 0, so a later test can again see the change to 2.
  Push("#ApiName=ConState#con_state=0#");
  EXPECT_EQ(gConnectStateMgr.GetConnectState(), 0);
}

// The cache items ask the delayed-query worker (not started: its queue shows what was asked).
TEST_F(Dispatch, CacheItemsAskTheDelayedQueries) {
  // The table owns the items from new until the loop calls Delete on each. DoWork is called
  // directly, without gWorkCache and its delay. A first number of 0 in TradeType means no
  // direction, and such an item asks nothing.
  struct Case {
    const char* name;
    ZYNS::IWorkPara* item;
    bool asks;
  } cases[] = {
      {"risk", new CCacheReqRisk, true},
      {"order flow", new CCacheReqOrderFlow, true},
      {"match flow", new CCacheReqMatchFlow, true},
      {"fund", new CCacheReqFund, true},
      {"after order", new CCacheReqOrderAfterData(TradeType(1, 1)), true},
      {"after order, no direction", new CCacheReqOrderAfterData(TradeType(0, 1)), false},
      {"after match", new CCacheReqMatchAfterData(TradeType(2, 3)), true},
      {"after match, no direction", new CCacheReqMatchAfterData(TradeType(0, 3)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied before each case, so whatever is in the queue afterwards was asked by this one item.
    DrainDelayed();
    ASSERT_EQ(gDelayReqHandler.GetQueueSize(), 0u);
    c.item->DoWork();
    EXPECT_EQ(gDelayReqHandler.GetQueueSize() > 0, c.asks);
    c.item->Delete();
  }
  DrainDelayed();
}

// An order push queues slot 4, a cancel of a known order queues it through ReqOrderAfterData,
// a match slot 5: each runs once its 2 s have passed.
TEST_F(Dispatch, PushesQueueTheAfterTradeRefresh) {
  DrainDelayed();
  gWorkCache.Start();
  Push(Order("onRecvRtnSpotOrder", "W1", "o"));
  // The push has put an item in the work cache but asked nothing yet. The 5 s limit of the next
  // wait leaves room for the item's 2 s delay.
  EXPECT_EQ(gDelayReqHandler.GetQueueSize(), 0u);
  EXPECT_TRUE(PumpUntil([] { return gDelayReqHandler.GetQueueSize() > 0; }, 5000));
  DrainDelayed();
  // W1 is known from the order push above, which this refresh depends on. The queue was drained in
  // between, so the wait cannot be satisfied by the order's own request.
  Push("#ApiName=onRecvRtnSpotOrderCancel#localOrderNo=W1#orderNo=NW1#status=d#");
  EXPECT_TRUE(PumpUntil([] { return gDelayReqHandler.GetQueueSize() > 0; }, 5000));
  DrainDelayed();
  Push("#ApiName=onRecvRtnSpotOrderCancel#localOrderNo=W2#orderNo=NW2#status=d#");  // unknown: added only
  Push(Match("onRecvRtnSpotMatch", "W1", "M1"));
  EXPECT_TRUE(PumpUntil([] { return gDelayReqHandler.GetQueueSize() > 0; }, 5000));
  gWorkCache.Clear();
  gWorkCache.Stop();
  DrainDelayed();
}

TEST_F(Dispatch, ReqOrderAfterDataNeedsAKnownOrder) {
  DrainDelayed();
  gWorkCache.Start();
  CancelInfo unknown;
  unknown.strOrderNo = "NX";
  gDelayReqHandler.ReqOrderAfterData(unknown);
  Push(Order("onRecvRtnDeferOrder", "K1", "o"));  // queues slot 4 itself
  // Removes the item that the K1 push queued by itself. Without this the wait below would succeed
  // even if ReqOrderAfterData did nothing.
  gWorkCache.Clear();
  CancelInfo known;
  // The order is looked up by its order number, NK1 being what Order derives from K1.
  known.strOrderNo = "NK1";
  gDelayReqHandler.ReqOrderAfterData(known);
  EXPECT_TRUE(PumpUntil([] { return gDelayReqHandler.GetQueueSize() > 0; }, 5000));
  gWorkCache.Clear();
  gWorkCache.Stop();
  DrainDelayed();
}

}  // namespace
}  // namespace zytrade
