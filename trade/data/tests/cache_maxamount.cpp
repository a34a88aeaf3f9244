// The maximum order quantity over caches filled from answers, and the storage substitute.
#include <string>
#include <vector>

#include "CustomInfo.h"
#include "FareMgr.h"
#include "InstMgr.h"
#include "LoginTrans.h"
#include "TradeContext.h"
#include "VarietyMgr.h"
#include "trade_fixture.h"

namespace {

using zytrade::Table;

// Fills the shared caches as server answers would and checks the largest order quantity worked out
// from them. SetUp loads instruments, varieties, substitutes and fees; Storage, Fund and Positions
// then pass answers to gCustomInfo, each taking the place of the previous answer of its type.
// GetMaxAmount picks its limits by the order's direction and kind: funds, usable positions,
// storage, or several together.
void Storage(const std::vector<std::vector<std::string>>& rows) {
  Rsp102002 stor;
  stor.storage = Table({"s_variety_id", "s_can_use_amt", "s_offset_froz"}, rows);
  gCustomInfo.OnStorageAnswer(stor);
}

OrderCommon Order(const std::string& code, int direction, int kind, double price = 0) {
  OrderCommon o;
  o.insInfo = InsInfo(code, 1);
  o.tradeType = TradeType(direction, kind);
  o.dPrice = price;
  // No expected maximum equals 77, so a result that merely echoed the order's own quantity would
  // be noticed.
  o.nAmount = 77;
  return o;
}

class MaxAmount : public zytrade::TradeFolder {
 protected:
  void SetUp() override {
    TradeFolder::SetUp();
    zytrade::SetArea("bj");
    gCustomInfo.Clear();
    // Units of 1 and 1000 keep lots and stored amounts apart. Free(T+D) gets no fee rows below and
    // serves the case without a cost.
    gInstMgr.ParseTable(Table({"prod_code", "variety_type", "active_flag", "measure_unit", "market_id"},
                              {{"Sp", "1", "1", "1", "00"},
                               {"Sp2", "1", "1", "1000", "00"},
                               {"Au(T+D)", "1", "1", "1000", "02"},
                               {"Free(T+D)", "1", "1", "1", "02"}}));
    gVarietyMgr.ParseTable(Table({"variety_id", "name", "destroy_flag"},
                                 {{"V2", "Sp2", "0"}, {"VA", "A", "0"}, {"VB", "B", "0"}}));
    // VB is listed before VA but has the higher seq_no, so choosing by row order would give the
    // wrong substitute.
    gSubVarietyMgr.ParseTable(Table({"prod_code", "seq_no", "variety_id"},
                                    {{"Au(T+D)", "2", "VB"}, {"Au(T+D)", "1", "VA"}, {"Sp", "1", "Vx"}}));
    // Per-lot fees (mode 3: value × amount): spot buy 0.5 + 0.5; deferred open 10, margins 2000.
    gFareMgr.Rebuild(Table({"fare_model_type", "prod_code", "fare_type", "fare_mode", "fare_value"},
                           {{"2", "Sp", "101", "3", "0.5"},
                            {"1", "Sp", "101", "3", "0.5"},
                            {"2", "Au(T+D)", "103", "3", "10"},
                            {"2", "Au(T+D)", "105", "3", "2000"},
                            {"2", "Au(T+D)", "125", "3", "2000"}}),
                     Table({"prod_code", "group_id"}, {{"Au(T+D)", "G1"}}));
  }
  void TearDown() override {
    gCustomInfo.Clear();
    gFareMgr.Clear();
    gSubVarietyMgr.Clear();
    gInstMgr.Clear();
    TradeFolder::TearDown();
  }
  static void Fund(const std::string& usable) {
    Rsp102001 f;
    f.curr_can_use = usable;
    gCustomInfo.OnFundAnswer(f);
  }
  static void Positions(const std::string& longUse, const std::string& shortUse) {
    Rsp102000 p;
    // Both totals are 9 while the usable amounts are lower, so a limit taken from the wrong column
    // shows up.
    p.defer = Table({"td_prod_code", "td_long_amt", "td_short_amt", "td_can_use_long", "td_can_use_short"},
                    {{"Au(T+D)", "9", "9", longUse, shortUse}});
    p.ls_margin = Table({"long_short", "ls_group_id", "sum_b_margin", "sum_m_margin"},
                        {{"1", "G1", "6000", "4000"}, {"2", "G1", "-4000", "0"}});
    gCustomInfo.OnPosiAnswer(p);
  }
};

TEST_F(MaxAmount, SubstituteBySequenceWithUsableStorage) {
  const OrderCommon o = Order("Au(T+D)", 2, 8);
  EXPECT_EQ(gSubVarietyMgr.GetSubstitute(o), "");
  Storage({{"VB", "10"}});
  EXPECT_EQ(gSubVarietyMgr.GetSubstitute(o), "B");
  // Both varieties now have stock; VA wins by seq_no 1 although its row comes second. The answer
  // is the variety's name, A, not its id.
  Storage({{"VB", "10"}, {"VA", "5"}});
  EXPECT_EQ(gSubVarietyMgr.GetSubstitute(o), "A");
  // A storage row with amount 0 does not count as cover.
  Storage({{"VA", "0"}, {"VB", "0"}});
  EXPECT_EQ(gSubVarietyMgr.GetSubstitute(o), "");
  EXPECT_EQ(gSubVarietyMgr.GetSubstitute(Order("Sp", 2, 1)), "");  // a variety missing from the list
}

TEST_F(MaxAmount, ExamplesByMarketAndKind) {
  Positions("6", "5");
  // For VA, 3500 usable at 1000 a lot covers 3 lots; the 500 in the third column must not lift
  // that to 4. The V2 row is shorter than the header and has no such cell.
  Storage({{"V2", "2500"}, {"VA", "3500", "500"}});
  struct Case {
    const char* what;
    std::string usable;
    OrderCommon order;
    int expected;
  } cases[] = {
      {"spot purchase", "100000", Order("Sp", 1, 1, 250), 398},
      {"spot sale: storage 2500 / unit 1000", "0", Order("Sp2", 2, 1), 2},
      {"open the smaller short side: netting", "1000", Order("Au(T+D)", 2, 3, 400), 3},
      {"open the larger long side: plain", "1000", Order("Au(T+D)", 1, 3, 400), 0},
      {"plain with room", "5000", Order("Au(T+D)", 1, 3, 400), 2},
      {"close the long side", "0", Order("Au(T+D)", 2, 4), 6},
      {"close the short side", "0", Order("Au(T+D)", 1, 5), 5},
      {"delivery purchase: long usable", "0", Order("Au(T+D)", 1, 8), 6},
      {"delivery sale: storage cover of 3 lots", "0", Order("Au(T+D)", 2, 8), 3},
      {"no per-lot cost: plain leaves 0", "100000", Order("Free(T+D)", 1, 3, 10), 0},
      {"no direction", "100000", Order("Sp", 0, 1, 250), 0},
      {"unknown instrument", "100000", Order("Pt", 1, 1, 250), 0},
      {"forward kind of a deferred instrument ", "100000", Order("Au(T+D)", 1, 2, 400), 0},
  };
  // Only the funds change from case to case. Positions and storage stay as set above, which is why
  // closing and delivery cases have a result with funds of 0.
  for (const Case& c : cases) {
    Fund(c.usable);
    EXPECT_EQ(gCustomInfo.GetMaxAmount(c.order), c.expected) << c.what;
  }
  Positions("6", "0");
  // Storage still covers 3 lots, but a delivery sale is also bound by the usable short position,
  // now 0.
  EXPECT_EQ(gCustomInfo.GetMaxOrderAmount(Order("Au(T+D)", 2, 8)), 0);  // no short usable
}

TEST_F(MaxAmount, NettingWithoutFeeOrMarginTakesTheOtherBound) {
  Fund("1000");
  Positions("6", "5");
  gFareMgr.Rebuild(Table({"fare_model_type", "prod_code", "fare_type", "fare_mode", "fare_value"},
                         {{"2", "Au(T+D)", "125", "3", "2000"}}),
                   Table({"prod_code", "group_id"}, {{"Au(T+D)", "G1"}}));
  // Starts at a value that is neither expected result, so the call has to write r itself.
  int r = -5;
  OrderCommon o = Order("Au(T+D)", 2, 3, 400);
  // Mode 3 is value × amount, so a quantity of 1 makes the fee 10; the preset 77 would make it
  // 770.
  o.nAmount = 1;
  gCustomInfo.MaxAmountByFund(r, o, 1000);
  EXPECT_EQ(r, -1);  // both bounds undefined without a fee
  gFareMgr.Clear();
  gFareMgr.Rebuild(Table({"fare_model_type", "prod_code", "fare_type", "fare_mode", "fare_value"},
                         {{"2", "Au(T+D)", "103", "3", "10"}}),
                   Table({"prod_code", "group_id"}, {{"Au(T+D)", "G1"}}));
  // 1000 / 10 would be exactly 100; the epsilon added to the fee brings the quotient just under
  // it, and cutting the fraction leaves 99. The absent margin sets no limit.
  gCustomInfo.MaxAmountByFund(r, o, 1000);
  EXPECT_EQ(r, 99);  // by the fee alone (10 plus the fee epsilon)
}

}  // namespace
