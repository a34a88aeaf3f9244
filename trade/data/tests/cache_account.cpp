// The customer account cache: floating P/L, the position, storage, fund and risk answers, the
// revaluation by quotations with its broadcasts, Clear, readers beside writers, and the
// request handler handing its answers over against the trading-server peer.
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "BroadcastPacket.h"
#include "CustomInfo.h"
#include "GlobalMsg.h"
#include "InstMgr.h"
#include "LoginTrans.h"
#include "QuotationMgr.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "VarietyMgr.h"
#include "ZYControlsApp.h"
#include "handler_fixture.h"
#include "packed_quote.h"
#include "StringUtil.h"

namespace {

using zytrade::SubscribedWnd;

using zytrade::Table;

using zytrade::SetArea;

// The values of a test row pair with these names by position. Many rows stop early, so a column
// added in the middle would shift the meaning of the values in the tests below.
const std::vector<std::string> kDefer = {"td_prod_code",           "td_long_amt",           "td_short_amt",
                                         "td_can_use_long",        "td_can_use_short",      "td_day_open_long",
                                         "td_day_open_short",      "td_long_open_avg_price", "td_short_open_avg_price",
                                         "td_long_posi_avg_price", "td_short_posi_avg_price", "td_long_margin"};

// Counts of the cache's messages and the last change_surplus position.
class AccountWatcher {
 public:
  // For change_surplus and rev_quotation the WPARAM is a pointer to the record. The handler copies
  // the record while it runs, so the tests can check the values after the call that sent the
  // message has returned.
  AccountWatcher()
      : m_wnd({&global_msg::update_cust_fund, &global_msg::update_store, &global_msg::update_posi,
               &global_msg::risk_degree_change, &global_msg::change_surplus, &global_msg::change_total_surplus,
               &global_msg::rev_quotation},
              [this](UINT m, WPARAM wp, LPARAM) {
                got.push_back(m);
                wparams.push_back(wp);
                if (m == global_msg::change_surplus) surplus = *reinterpret_cast<const PosiInfo*>(wp);
                if (m == global_msg::rev_quotation) quote = *reinterpret_cast<const QtCommon*>(wp);
              }) {}
  int Count(UINT m) const {
    int n = 0;
    for (UINT x : got) n += x == m;
    return n;
  }
  std::vector<UINT> got;
  // Runs parallel to got, index for index, until a test clears got alone. The peer test clears
  // neither and reads both by the same index.
  std::vector<WPARAM> wparams;
  PosiInfo surplus;
  QtCommon quote;

 private:
  // Declared last on purpose of order: members are built from top to bottom and destroyed in
  // reverse, so the vectors and records the handler writes to exist before the window does and
  // outlive it.
  SubscribedWnd m_wnd;
};

// Gives the tests one small market: two deferred instruments, one spot instrument and one variety
// whose id and name differ. Posi and Quote feed the account cache from its two sides, the position
// answer and the quotation, and Get reads the result back. Zz(T+D) is left out of the instrument
// table and serves as the unknown instrument.
class Account : public zytrade::HandlerFolder {
 protected:
  void SetUp() override {
    HandlerFolder::SetUp();
    global_func::RegisterGlobalMsg();
    SetArea("bj");
    gInstMgr.ParseTable(Table({"prod_code", "variety_type", "variety_id", "active_flag", "measure_unit", "market_id"},
                              {{"Au(T+D)", "1", "Au9999", "1", "1000", "02"},
                               {"Ag(T+D)", "2", "Ag99.9", "1", "1000", "02"},
                               {"Au99.99", "1", "Au9999", "1", "1", "00"}}));
    gVarietyMgr.ParseTable(Table({"variety_id", "name", "destroy_flag"}, {{"Au9999", "Au99.99", "0"}}));
    // A new position answer is valued at the cached last price, so a quotation left over from
    // another test would change the floating results.
    gQuotationMgr.Clear();
    gCustomInfo.Clear();
  }
  void TearDown() override {
    gCustomInfo.Clear();
    gQuotationMgr.Clear();
    gInstMgr.Clear();
    SetArea("bj");
    HandlerFolder::TearDown();
  }
  static void Posi(const std::vector<std::vector<std::string>>& rows) {
    Rsp102000 rsp;
    rsp.defer = Table(kDefer, rows);
    gCustomInfo.OnPosiAnswer(rsp);
  }
  static PosiInfo Get(const std::string& code) {
    PosiInfo p;
    p.insInfo = InsInfo(code, 1);
    // EXPECT only records the failure and goes on, so for a code that is not held the caller gets
    // p with little more than its instrument set.
    EXPECT_TRUE(gCustomInfo.GetDeferPosi(p)) << code;
    return p;
  }
  static void Quote(const std::string& code, const std::string& last) {
    CBroadcastPacket p;
    p.SetValue("instID", code);
    p.SetValue("last", last);
    gQuotationMgr.UpdateQuotation(p);
  }
};

TEST(AccountSurplus, FloatSurplusTable) {
  // A long side earns (price - cost) * amount * unit, here (101 - 100) * 2 * 1000 = 2000, and a
  // short side the negative of it. The other rows expect 0: a price difference of only 0.0000001,
  // the unit -1 of an unknown instrument, a price of 0 and a cost of 0.
  struct Case {
    double price, cost;
    int amount;
    double unit;
    bool bLong;
    double expected;
  } cases[] = {{101, 100, 2, 1000, true, 2000},    {101, 100, 2, 1000, false, -2000},
               {100.0000001, 100, 1, 1, true, 0}, {101, 100, 2, -1, true, 0},
               {0, 100, 2, 1000, true, 0},        {101, 0, 2, 1000, false, 0}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(CCustomInfoBase::CalcFloatSurplus(c.price, c.cost, c.amount, c.unit, c.bLong), c.expected)
        << c.price << " " << c.cost << " " << c.unit;
}

TEST_F(Account, DeferredRowsSidesAndUnits) {
  Posi({{"Au(T+D)", "5", "-3", "4", "0", "7", "0", "390", "410", "400", "405", "1000"},
        {"Ag(T+D)", "10", "0", "10", "0", "4", "0", "5000", "", "5000", "", ""},
        {"", "9"},
        {"Zz(T+D)", "2", "0", "2", "0", "0", "0", "100", "", "100", ""}});
  EXPECT_EQ(gCustomInfo.GetDeferPosiMap().size(), 3u);  // the row without a code is skipped
  const PosiInfo au = Get("Au(T+D)");
  EXPECT_EQ(au.longSide.amount, 5);
  // The row says 7 were opened today but only 5 are held, so todayOpen is capped at 5 and
  // oldAmount is 5 - 5 = 0. The Ag(T+D) row below needs no cap: 10 held less 4 opened today leaves
  // 6.
  EXPECT_EQ(au.longSide.todayOpen, 5);
  EXPECT_EQ(au.longSide.oldAmount, 0);
  EXPECT_EQ(au.longSide.canUse, 4);
  EXPECT_DOUBLE_EQ(au.longSide.margin, 1000);
  EXPECT_EQ(au.shortSide.amount, 0);  // negative becomes 0
  EXPECT_FALSE(au.shortSide.bLong);
  EXPECT_DOUBLE_EQ(au.unit, 1000);
  EXPECT_EQ(Get("Ag(T+D)").longSide.oldAmount, 6);
  // The position is kept even so. The unit -1 makes its floating result 0, which the next test
  // relies on when it adds up the total.
  EXPECT_DOUBLE_EQ(Get("Zz(T+D)").unit, -1);  // unknown to the instrument table

  int usable = 0;
  EXPECT_TRUE(gCustomInfo.GetCanUsePosi(usable, InsInfo("Ag(T+D)", 1), true));
  EXPECT_EQ(usable, 10);
  EXPECT_FALSE(gCustomInfo.GetCanUsePosi(usable, InsInfo("Pt", 1), true));
  OrderCommon order;
  order.insInfo = InsInfo("Au(T+D)", 1);
  EXPECT_EQ(gCustomInfo.GetCanUseOfSide(order, true), 4);
  order.insInfo = InsInfo("Pt", 1);
  // GetCanUseOfSide has no way to report a missing position, so it answers 0 where GetCanUsePosi
  // answers false.
  EXPECT_EQ(gCustomInfo.GetCanUseOfSide(order, true), 0);
  PosiInfo p;
  p.insInfo = InsInfo("Zz(T+D)", 1);
  // GetDeferPosi found this same code above; GetPosi also wants the instrument to be known.
  EXPECT_FALSE(gCustomInfo.GetPosi(p));  // missing from the instrument table
  p.insInfo = InsInfo("Au(T+D)", 1);
  EXPECT_TRUE(gCustomInfo.GetPosi(p));
  EXPECT_EQ(p.longSide.amount, 5);
}

TEST_F(Account, QuotationRevaluesAndBroadcasts) {
  AccountWatcher w;
  Posi({{"Au(T+D)", "2", "1", "2", "1", "0", "0", "390", "420", "400", "410"},
        {"Zz(T+D)", "2", "0", "2", "0", "0", "0", "100", "", "100", ""}});
  Quote("Au(T+D)", "401");
  // The position answer posts its messages, and they reach the watcher only when the queue is
  // pumped.
  SubscribedWnd::Pump();
  EXPECT_EQ(w.Count(global_msg::change_surplus), 1);
  EXPECT_EQ(w.Count(global_msg::rev_quotation), 1);
  EXPECT_EQ(w.Count(global_msg::update_posi), 1);
  EXPECT_EQ(w.Count(global_msg::change_total_surplus), 2);  // the answer and the quotation
  // The long side is (401 - 400) * 2 * 1000 = 2000 and the short side (410 - 401) * 1 * 1000 =
  // 9000. With the open averages 390 and 420 they would be 22000 and 19000, so the figures show
  // which average was used. Together they give the 11000 expected of the fund below.
  EXPECT_DOUBLE_EQ(w.surplus.longSide.floatSurplus, 2 * 1 * 1000.0);  // position average 400
  EXPECT_DOUBLE_EQ(w.surplus.shortSide.floatSurplus, 1 * 9 * 1000.0);
  EXPECT_DOUBLE_EQ(w.surplus.lastPrice, 401);
  EXPECT_DOUBLE_EQ(w.quote.last, 401);
  EXPECT_DOUBLE_EQ(gCustomInfo.GetFund().float_surplus, 11000);  // the unknown instrument adds 0

  // Within 0.001 of the last price, a spot instrument, an unknown one: nothing.
  w.got.clear();
  // This is 0.0005 away from 401, too little to revalue the position. The quotation manager still
  // keeps the new price, which the answer at the end of the test picks up.
  Quote("Au(T+D)", "401.0005");
  Quote("Au99.99", "300");
  Quote("Zz(T+D)", "101");
  SubscribedWnd::Pump();
  EXPECT_EQ(w.Count(global_msg::change_surplus), 0);
  EXPECT_EQ(w.Count(global_msg::change_total_surplus), 0);
  // rev_quotation goes out for each of the three quotations, whether or not a position was
  // revalued.
  EXPECT_EQ(w.Count(global_msg::rev_quotation), 3);

  // A new answer takes the cached last price (401.0005) at once.
  Posi({{"Au(T+D)", "1", "0", "1", "0", "0", "0", "390", "", "400", ""}});
  // (401.0005 - 400) * 1 * 1000 = 1000.5. The prices have no exact binary form, hence the
  // tolerance.
  EXPECT_NEAR(Get("Au(T+D)").longSide.floatSurplus, 1000.5, 1e-6);
}

TEST_F(Account, PackedQuotationRevaluesThePosition) {
  AccountWatcher w;
  Posi({{"Au(T+D)", "2", "1", "2", "1", "0", "0", "390", "420", "400", "410"}});
  SubscribedWnd::Pump();
  // Drops what the position answer posted, so the counts and the order below belong to the
  // quotation alone.
  w.got.clear();
  // last (id 5) 402.5 in six bytes, lastSettle (id 0) 399.
  const std::string packed = zytrade::PackedField(5, 402500, 6) + zytrade::PackedField(0, 399000);
  gQuotationMgr.UpdateQuotation(zytrade::MakePacket({{"instID", "Au(T+D)"}, {"sZipBuff", ZYNS::base64Encode(packed)}}));
  SubscribedWnd::Pump();
  ASSERT_EQ(w.Count(global_msg::change_surplus), 1);
  EXPECT_EQ(w.Count(global_msg::change_total_surplus), 1);
  ASSERT_EQ(w.Count(global_msg::rev_quotation), 1);
  // change_surplus comes before rev_quotation, both sent during the call.
  EXPECT_EQ(w.got.front(), global_msg::change_surplus);
  EXPECT_EQ(w.got.back(), global_msg::change_total_surplus);
  // Long: (402.5 - 400) * 2 * 1000 = 5000. Short: (410 - 402.5) * 1 * 1000 = 7500. The fund's
  // total at the end is their sum, 12500.
  EXPECT_DOUBLE_EQ(w.surplus.longSide.floatSurplus, 2 * 2.5 * 1000.0);
  EXPECT_DOUBLE_EQ(w.surplus.shortSide.floatSurplus, 1 * 7.5 * 1000.0);
  EXPECT_DOUBLE_EQ(w.quote.last, 402.5);
  EXPECT_DOUBLE_EQ(w.quote.lastSettle, 399);
  EXPECT_DOUBLE_EQ(gCustomInfo.GetFund().float_surplus, 12500);
}

TEST_F(Account, SpdCustomersUseOpenPriceAndTheAnswersFloat) {
  SetArea("spd");
  Rsp102001 fund;
  fund.curr_can_use = "100";
  fund.float_surplus = "-30";
  gCustomInfo.OnFundAnswer(fund);
  Posi({{"Au(T+D)", "2", "0", "2", "0", "0", "0", "398", "", "400", ""}});
  AccountWatcher w;
  Quote("Au(T+D)", "401");
  SubscribedWnd::Pump();
  // (401 - 398) * 2 * 1000 = 6000; the position average 400 would have given 2000.
  EXPECT_DOUBLE_EQ(w.surplus.longSide.floatSurplus, 2 * 3 * 1000.0);  // open average 398
  EXPECT_EQ(w.Count(global_msg::change_total_surplus), 1);
  EXPECT_DOUBLE_EQ(gCustomInfo.GetFund().float_surplus, -30);  // only from the fund answer
  // The usable 100 and the floating loss of -30 add up to 70. The position's own 6000 does not
  // enter.
  EXPECT_DOUBLE_EQ(gCustomInfo.GetUsableFund(), 70);

  SetArea("bj");
  gCustomInfo.OnFundAnswer(fund);
  EXPECT_DOUBLE_EQ(gCustomInfo.GetFund().float_surplus, -30);  // other customers: untouched by the answer
}

TEST_F(Account, StorageMarginsRiskAndClear) {
  Rsp102002 stor;
  stor.storage = Table({"s_variety_id", "s_curr_amt", "s_can_use_amt", "s_entr_sell_amt", "s_offset_froz"},
                       {{"Au9999", "1000", "900", "50", "9"}, {"Xx", "7", "7"}});
  gCustomInfo.OnStorageAnswer(stor);
  int usable = 0;
  // The row came in under the id Au9999. The cache turned that into the variety name Au99.99, and
  // the instrument code is looked up against the name.
  EXPECT_TRUE(gCustomInfo.GetStorageCanUse(usable, InsInfo("Au99.99", 1)));
  EXPECT_EQ(usable, 900);
  // The answer's 9 comes back with its sign turned.
  EXPECT_DOUBLE_EQ(gCustomInfo.GetStorageOffsetFrozen(InsInfo("Au99.99", 1)), -9);
  // Xx has no name in the variety table, so its row is stored under the empty name and is found
  // with an empty instrument code.
  EXPECT_DOUBLE_EQ(gCustomInfo.GetStorageUsable(InsInfo("", 1)), 7);  // a variety missing from the table
  EXPECT_DOUBLE_EQ(gCustomInfo.GetStorageUsable(InsInfo("Au9999", 1)), 0);  // keyed by name, not id

  Rsp102000 posi;
  posi.ls_margin = Table({"long_short", "ls_group_id", "sum_b_margin", "sum_m_margin"},
                         {{"1", "G1", "100", "200"}, {"2", "G1", "50", "25"}, {"0", "G2", "1", "2"}});
  gCustomInfo.OnPosiAnswer(posi);
  MarginGroup g;
  ASSERT_TRUE(gCustomInfo.GetMarginGroup("G1", g));
  // The row with long_short "1" fills the long pair, 100 + 200 = 300, and the row with "2" fills
  // the short pair of the same group, 50 + 25 = 75.
  EXPECT_DOUBLE_EQ(g.longPair.Sum(), 300);
  EXPECT_DOUBLE_EQ(g.shortPair.Sum(), 75);
  ASSERT_TRUE(gCustomInfo.GetMarginGroup("G2", g));
  // A long_short of "0" also lands in the short pair: 1 + 2 = 3.
  EXPECT_DOUBLE_EQ(g.shortPair.Sum(), 3);
  EXPECT_FALSE(gCustomInfo.GetMarginGroup("G3", g));

  // Before the first risk answer risk_degree2 holds -999, so it can be told apart from a real 0.
  // Clear brings this value back, while risk_degree goes to 0.
  EXPECT_DOUBLE_EQ(gCustomInfo.GetRisk().risk_degree2, -999.0);
  Rsp309901 risk;
  risk.risk_degree = "0.25";
  risk.risk_degree2 = "0.3";
  risk.risk_grade = "2";
  // Text that is no number, to show that it is read as 0.
  risk.risk_days = "x";
  gCustomInfo.OnRiskAnswer(risk);
  EXPECT_DOUBLE_EQ(gCustomInfo.GetRisk().risk_degree2, 0.3);
  EXPECT_EQ(gCustomInfo.GetRisk().risk_grade, "2");
  EXPECT_DOUBLE_EQ(gCustomInfo.GetRisk().risk_days, 0);

  Rsp102001 fund;
  fund.curr_bal = "5";
  gCustomInfo.OnFundAnswer(fund);
  gCustomInfo.Clear();
  EXPECT_DOUBLE_EQ(gCustomInfo.GetRisk().risk_degree2, -999.0);
  EXPECT_DOUBLE_EQ(gCustomInfo.GetRisk().risk_degree, 0);
  EXPECT_EQ(gCustomInfo.GetRisk().risk_grade, "2");  // texts unchanged
  EXPECT_DOUBLE_EQ(gCustomInfo.GetFund().curr_bal, 0);
  EXPECT_TRUE(gCustomInfo.GetStorageMap().empty());
  EXPECT_FALSE(gCustomInfo.GetMarginGroup("G1", g));
  // Clear also drops the stored raw answers, not only the records worked out from them.
  EXPECT_EQ(gCustomInfo.GetLastFundAnswer().curr_bal, "");
  EXPECT_EQ(gCustomInfo.GetLastStorageAnswer().storage.GetRowCount(), 0);
}

// Readers on worker threads while answers arrive: every copy is one whole answer.
TEST_F(Account, ReadersSeeWholeRecords) {
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 2; ++i)
    readers.emplace_back([&] {
      while (!stop) {
        // The checks run on a local copy, so a difference found below was already there when the
        // copy was made and did not arise between two reads.
        const PosiMap m = gCustomInfo.GetDeferPosiMap();
        // An empty map is allowed, since the readers start before the first answer. After that
        // each answer holds exactly two codes, so another size would mean a half-filled map.
        if (!m.empty() && m.size() != 2) ++torn;
        for (const auto& [k, p] : m)
          if (p.longSide.amount != p.longSide.canUse) ++torn;
        const FundInfo f = gCustomInfo.GetFund();
        if (f.curr_bal != f.curr_can_use) ++torn;
      }
    });
  for (int n = 1; n <= 200; ++n) {
    const std::string v = std::to_string(n);
    // Amount and usable amount get the same number in each round, as do the two fund fields below.
    // A reader that sees them differ has mixed two rounds.
    Posi({{"Au(T+D)", v, "0", v}, {"Ag(T+D)", v, "0", v}});
    Rsp102001 fund;
    fund.curr_bal = fund.curr_can_use = v;
    gCustomInfo.OnFundAnswer(fund);
  }
  // Must come before the joins, as the readers loop until they see it. The joins in turn keep stop
  // and torn, captured by reference, alive for as long as the threads use them.
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(torn.load(), 0);
  SubscribedWnd::Pump();
}

// The request handler hands successful answers to the cache, which posts its updates.
TEST_F(Account, HandlerAnswersAgainstThePeer) {
  // The four fixture steps serve the fund, storage, position and risk queries in turn. The last
  // step gives the fifth query an error code, which makes it return -1.
  zytest::Peer peer("trade_server.py", {"fixture", "next", "fixture", "next", "fixture", "next", "fixture", "next",
                                        "code:ZY9999"});
  ConfigurePeer(peer);
  SetArea("bj");
  AccountWatcher w;
  Req102001 rf;
  Rsp102001 af;
  ASSERT_EQ(gTradeHandler.QueryFund(rf, af, 3), 0);
  Req102002 rs;
  Rsp102002 as;
  ASSERT_EQ(gTradeHandler.QueryStorage(rs, as, 3), 0);
  Req102000 rp;
  Rsp102000 ap;
  ASSERT_EQ(gTradeHandler.QueryPosi(rp, ap, 3), 0);
  Req309901 rr;
  Rsp309901 ar;
  ASSERT_EQ(gTradeHandler.QueryRisk(rr, ar, 3), 0);
  EXPECT_TRUE(w.got.empty());  // posted, not sent
  SubscribedWnd::Pump();
  // The order follows the four queries. The position answer alone yields two messages, the total
  // first and update_posi after it.
  EXPECT_EQ(w.got, (std::vector<UINT>{global_msg::update_cust_fund, global_msg::update_store,
                                      global_msg::change_total_surplus, global_msg::update_posi,
                                      global_msg::risk_degree_change}));
  EXPECT_EQ(w.wparams[0], 1u);  // the exchange type
  EXPECT_EQ(w.wparams[4], 0u);

  const FundInfo f = gCustomInfo.GetFund();
  EXPECT_DOUBLE_EQ(f.curr_bal, 2.5);
  EXPECT_DOUBLE_EQ(f.curr_can_get, 1.25);
  EXPECT_DOUBLE_EQ(f.exch_froz_bal, 0.5);
  EXPECT_DOUBLE_EQ(f.posi_margin, 1300);
  EXPECT_DOUBLE_EQ(f.float_surplus, 0);  // no quotation yet; the answer's value is for "spd" only
  EXPECT_DOUBLE_EQ(f.GetCanGetBal(), 1.25);
  int usable = 0;
  EXPECT_TRUE(gCustomInfo.GetStorageCanUse(usable, InsInfo("Au99.99", 1)));
  EXPECT_EQ(usable, 900);
  const PosiInfo au = Get("Au(T+D)");
  EXPECT_EQ(au.longSide.amount, 3);
  EXPECT_EQ(au.longSide.todayOpen, 1);
  // 3 held less 1 opened today.
  EXPECT_EQ(au.longSide.oldAmount, 2);
  EXPECT_DOUBLE_EQ(au.longSide.posiAvgPrice, 400);
  EXPECT_DOUBLE_EQ(au.shortSide.openAvgPrice, 405);
  EXPECT_DOUBLE_EQ(au.shortSide.margin, 300);
  MarginGroup g;
  ASSERT_TRUE(gCustomInfo.GetMarginGroup("G1", g));
  EXPECT_DOUBLE_EQ(g.shortPair.Sum(), 75);
  EXPECT_DOUBLE_EQ(gCustomInfo.GetRisk().risk_degree, 0.25);
  EXPECT_EQ(gCustomInfo.GetLastPosiAnswer().defer.GetRowCount(), 2);  // the answer whole
  // The stored answer keeps the server's text, "2.50", while the fund record holds the parsed
  // number 2.5.
  EXPECT_EQ(gCustomInfo.GetLastPosiAnswer().curr_bal, "2.50");
  EXPECT_EQ(gCustomInfo.GetLastFundAnswer().curr_can_get, "1.25");

  // A failed answer leaves the records as they were.
  Rsp102001 failed;
  EXPECT_EQ(gTradeHandler.QueryFund(rf, failed, 3), -1);
  EXPECT_DOUBLE_EQ(gCustomInfo.GetFund().curr_bal, 2.5);
  SubscribedWnd::Pump();
  // Still the one message of the first query: a failed answer changes no record and announces
  // nothing.
  EXPECT_EQ(w.Count(global_msg::update_cust_fund), 1);
}

}  // namespace
