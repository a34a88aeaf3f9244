// The managers' tables from fixture tables and their cache forms: instruments, varieties and
// substitutes, warehouses and cities, code tables, favourites, fees and order costs.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CodeTableMgr.h"
#include "FareMgr.h"
#include "GlobalFunc.h"
#include "InstMgr.h"
#include "SelInstMgr.h"
#include "StorInfoMgr.h"
#include "VarietyMgr.h"
#include "trade_fixture.h"

namespace {

using zytrade::Table;

const std::vector<std::string> kInstColumns = {"prod_code", "prod_name", "variety_type", "variety_id",
                                               "tick",      "upper_limit_value", "lower_limit_value",
                                               "active_flag", "exch_unit", "measure_unit", "market_id"};

void LoadInstruments() {
  gInstMgr.ParseTable(Table(kInstColumns, {
                                              {"Au(T+D)", "黄金延期", "1", "Au9999", "0.01", "450", "380", "1", "kg", "1000", "02"},
                                              {"Ag(T+D)", "白银延期", "3", "Ag99.9", "1", "6000", "5000", "1", "kg", "1000", "02"},
                                              {"Au99.99", "黄金现货", "1", "Au9999", "0.01", "450", "380", "1", "g", "0.4", "00"},
                                              {"Pt", "铂金", "1", "Pt", "x", "", "", "0", "g", "0.1", "00"},
                                              {"Fwd", "远期", "1", "", "", "", "", "1", "", "1", "01"},
                                              {"M3", "", "1", "", "", "", "", "1", "", "1", "03"},
                                              {"M5", "", "1", "", "", "", "", "1", "", "1", "05"},
                                              {"None", "", "1", "", "", "", "", "1", "", "1", ""},
                                              {"Au(T+D)", "第二行", "1", "", "", "", "", "1", "", "5", "02"},
                                          }));
}

TEST(Instruments, TableRules) {
  LoadInstruments();
  EXPECT_EQ(gInstMgr.GetTable().size(), 4u);
  for (const char* dropped : {"Fwd", "M3", "M5", "None"}) {
    EXPECT_EQ(gInstMgr.FindInst(InsInfo(dropped)), nullptr) << dropped;
    EXPECT_EQ(gInstMgr.GetInstType(InsInfo(dropped)), 6) << dropped;
  }
  const ProdCodeInfo* au = gInstMgr.FindInst(InsInfo("Au(T+D)", 0));
  ASSERT_NE(au, nullptr);
  EXPECT_EQ(au, gInstMgr.FindInst(InsInfo("Au(T+D)", 1)));
  EXPECT_EQ(gInstMgr.FindInst(InsInfo("Au(T+D)", 2)), nullptr);
  EXPECT_EQ(au->strName, "黄金延期");  // the first of two rows stays
  EXPECT_EQ(au->nMarket, 1);
  EXPECT_DOUBLE_EQ(au->dUpperLimit, 450);
  double v = 0;
  EXPECT_TRUE(gInstMgr.GetMeasureUnit(v, InsInfo("Ag(T+D)"), true));
  EXPECT_DOUBLE_EQ(v, 1.0);  // variety type 2 ("3"): measure unit / 1,000
  EXPECT_TRUE(gInstMgr.GetMeasureUnit(v, InsInfo("Au(T+D)"), true));
  EXPECT_DOUBLE_EQ(v, 1000.0);
  EXPECT_TRUE(gInstMgr.GetTick(v, InsInfo("Pt")));
  EXPECT_DOUBLE_EQ(v, 0.0);  // "x" reads as 0
  EXPECT_FALSE(gInstMgr.GetTick(v, InsInfo("nope")));
  EXPECT_EQ(gInstMgr.ToHands(2500, InsInfo("Au(T+D)")), 2);
  EXPECT_EQ(gInstMgr.ToHands(2500, InsInfo("Au99.99")), 0);  // unit 0.4 rounds to 0
  EXPECT_EQ(gInstMgr.ToQuantity(3, InsInfo("Pt")), 0);        // 3 x 0.1 + 0.5 truncates to 0
  EXPECT_EQ(gInstMgr.ToQuantity(3, InsInfo("Au(T+D)")), 3000);
  EXPECT_EQ(gInstMgr.ToQuantity(3, InsInfo("nope")), 0);
  EXPECT_EQ(gInstMgr.GetInstName(InsInfo("nope")), "nope");

  std::vector<InsInfo> all;
  gInstMgr.GetInstList(all, 1, 6);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].strCode, "Ag(T+D)");
  EXPECT_EQ(all[3].strCode, "Pt");
  std::vector<InsInfo> spot, none, match;
  gInstMgr.GetInstList(spot, 0, 0);
  gInstMgr.GetInstList(none, 2, 6);
  gInstMgr.GetMatchInst(match, 1, 6, "t+D");
  EXPECT_EQ(spot.size(), 2u);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(match.size(), 2u);
}

TEST(Instruments, PositionalForm) {
  CResultNode root;
  for (const auto& row : std::vector<std::vector<std::string>>{
           {"Au(T+D)", "黄金延期", "3", "Au9999", "0.01", "450", "380", "1", "kg", "1000", "02"},
           {"Fwd", "远期", "1", "", "", "", "", "1", "", "1", "01"},
           {"short"}}) {
    CResultNode child;
    for (const std::string& v : row) child.AddValue(v);
    root.AddChild(child);
  }
  gInstMgr.ParseNode(root);
  ASSERT_EQ(gInstMgr.GetTable().size(), 1u);
  const ProdCodeInfo* au = gInstMgr.FindInst(InsInfo("Au(T+D)"));
  ASSERT_NE(au, nullptr);
  EXPECT_DOUBLE_EQ(au->dUnit, 1.0);
  EXPECT_EQ(au->nActive, 1);
}

TEST(Varieties, ListsAndSubstitutes) {
  gVarietyMgr.ParseTable(Table({"variety_id", "name", "abbr", "variety_type", "min_pickup", "pickup_base",
                                "weight_unit", "destroy_flag"},
                               {{"Au9999", "黄金9999", "Au", "1", "1000", "1000", "g", "0"},
                                {"Old", "旧", "O", "1", "", "", "g", "1"},
                                {"NoFlag", "无", "N", "1", "", "", "g", ""},
                                {"Ag99.9", "白银99.9", "Ag", "3", "15000", "1000", "g", "0"}}));
  ASSERT_EQ(gVarietyMgr.GetList().size(), 2u);
  EXPECT_EQ(gVarietyMgr.GetList()[1].strName, "白银99.9");
  EXPECT_EQ(gVarietyMgr.GetVarietyName("Au9999"), "黄金9999");
  EXPECT_EQ(gVarietyMgr.GetVarietyName("Old"), "");
  EXPECT_EQ(gVarietyMgr.GetVarietyAbbr("Ag99.9"), "Ag");
  EXPECT_EQ(gVarietyMgr.GetVarietyId("黄金9999"), "Au9999");
  EXPECT_EQ(gVarietyMgr.GetVarietyId("x"), "");

  gSubVarietyMgr.ParseTable(Table({"prod_code", "seq_no", "variety_id"},
                                  {{"Au(T+D)", "1", "Au9999"}, {"Au(T+D)", "2", "Missing"}}));
  OrderCommon order;
  order.insInfo = InsInfo("Au(T+D)");
  EXPECT_EQ(gSubVarietyMgr.FindSubstitute(order, "1"), "黄金9999");
  EXPECT_EQ(gSubVarietyMgr.FindSubstitute(order, "2"), "");  // matches, the variety is missing
  EXPECT_EQ(gSubVarietyMgr.FindSubstitute(order, "3"), "");

  // the positional variety form: cell 7 is the destroy flag, which the record leaves empty
  CResultNode root;
  CResultNode row;
  for (const char* v : {"Cu", "铜", "C", "1", "5", "1", "kg", "0"}) row.AddValue(v);
  root.AddChild(row);
  gVarietyMgr.ParseNode(root);
  ASSERT_EQ(gVarietyMgr.GetList().size(), 1u);
  EXPECT_EQ(gVarietyMgr.GetList()[0].strDestroyFlag, "");
  EXPECT_DOUBLE_EQ(gVarietyMgr.GetList()[0].dMinPickup, 5.0);
}

TEST(Warehouses, CitiesKeptOnlyWithAWarehouse) {
  CStorInfoMgr& stor = CStorInfoMgr::GetInstance();
  CCityInfoMgr& city = CCityInfoMgr::GetInstance();
  stor.Clear();
  city.ParseTable(Table({"city_code", "city_name", "all_stor_id", "stor_id_default"}, {{"SH", "上海", "", ""}}));
  EXPECT_TRUE(city.GetList().empty());  // no warehouses: no city

  const std::vector<std::string> cols = {"stor_id", "stor_name", "addr", "tel", "fax", "link_man", "zip_code",
                                         "use_variety_type", "is_take", "city_code"};
  stor.ParseTable(Table(cols, {{"S01", "上海库", "", "", "", "", "", "1", "1", "SH01"},
                               {"S02", "北京库", "", "", "", "", "", "1", "1", "BJ"},
                               {"S01", "上海二库", "", "", "", "", "", "1", "1", "SH02"}}));
  EXPECT_EQ(stor.GetList().size(), 3u);
  EXPECT_EQ(stor.GetStorName("S01"), "上海二库");  // the index finds the later row
  EXPECT_EQ(stor.GetStorName("S09"), "");
  EXPECT_EQ(stor.GetStorInfo("S02").city_code, "BJ");
  EXPECT_TRUE(stor.HasCity("SH"));

  city.ParseTable(Table({"city_code", "city_name", "all_stor_id", "stor_id_default"},
                        {{"SH", "上海", "S01", "S01"}, {"GZ", "广州", "", ""}, {"BJ", "北京", "S02", "S02"}}));
  ASSERT_EQ(city.GetList().size(), 2u);
  EXPECT_EQ(city.GetCityName("SH"), "上海");
  EXPECT_FALSE(city.FindCity("GZ").has_value());
  EXPECT_EQ(city.FindCity("BJ")->stor_id_default, "S02");

  // the positional warehouse form is a table text read as a nested list: item 1 holds the rows
  CResultTable t = Table({"is_take", "zip_code", "fax", "link_man", "tel", "stor_id", "use_variety_type", "addr",
                          "stor_name", "city_code"},
                         {{"1", "518000", "", "", "", "S07", "1", "", "深圳库", "SZ"}});
  stor.ParseNode(CResultNode(t.ToText(), 0));
  ASSERT_EQ(stor.GetList().size(), 1u);
  EXPECT_EQ(stor.GetStorName("S07"), "深圳库");
  EXPECT_EQ(stor.GetStorInfo("S07").zip_code, "518000");
  stor.ParseNode(CResultNode("a", 0));
  EXPECT_TRUE(stor.GetList().empty());
}

TEST(CodeTables, Lookups) {
  gCodeTableMgr.ParseTable(Table({"code_type", "code_id", "code_desc"},
                                 {{"b_buyorsell", "b", "买"},
                                  {"b_buyorsell", "b", "买入"},
                                  {"sub_fee_code", "0101", "手续费"},
                                  {"sub_fee_code", "0601", "仓储费"},
                                  {"sub_fee_code", "0", "短"}}));
  EXPECT_EQ(gCodeTableMgr.GetCodeDesc("b_buyorsell", "b"), "买");
  EXPECT_EQ(gCodeTableMgr.GetCodeDesc("b_buyorsell", "x"), "x");
  EXPECT_EQ(gCodeTableMgr.GetCodeDesc("none", "b"), "b");
  EXPECT_EQ(gCodeTableMgr.GetCodeId("b_buyorsell", "买入"), "b");
  EXPECT_EQ(gCodeTableMgr.GetCodeId("b_buyorsell", "?"), "?");
  EXPECT_EQ(gCodeTableMgr.GetCodeList("b_buyorsell").size(), 2u);
  EXPECT_TRUE(gCodeTableMgr.GetCodeList("none").empty());
  EXPECT_EQ(gCodeTableMgr.GetSubFeeCodes("06").size(), 0u);
  EXPECT_EQ(gCodeTableMgr.GetSubFeeCodes("").size(), 3u);
  EXPECT_EQ(gCodeTableMgr.GetSubFeeCodes("01").size(), 1u);
  EXPECT_EQ(gCodeTableMgr.GetSubFeeCodes("01019").size(), 0u);  // an id shorter than the prefix
}

class Favourites : public zytrade::TradeFolder {};

TEST_F(Favourites, OrderActivityAndRepeats) {
  Configure("");
  LoadInstruments();
  gInstMgr.AddInst([] {
    ProdCodeInfo p;
    p.insInfo = InsInfo("C", 1);
    p.nMarket = 0;
    return p;
  }());
  gInstMgr.AddInst([] {
    ProdCodeInfo p;
    p.insInfo = InsInfo("A", 1);
    p.nMarket = 1;
    return p;
  }());
  gSelInstMgr.Reload();
  EXPECT_TRUE(gSelInstMgr.GetList().empty());  // no file
  WriteFile("Setting/VAVOptional.ini",
            "[info]\r\nAllColumnIDs=A\xA1\xC4" "B\xA1\xC4" "C\xA1\xC4" "Pt\xA1\xC4" "Au(T+D)\xA1\xC4\r\n"
            "UserColumnIndexs=2\xA1\xC4" "0\xA1\xC4" "1\xA1\xC4" "3\xA1\xC4" "9\xA1\xC4" "0\xA1\xC4\r\n");
  gSelInstMgr.Reload();
  std::vector<InsInfo> one, zero, deferred, match;
  gSelInstMgr.GetInstList(one, 1, 6);
  ASSERT_EQ(one.size(), 3u);  // B unknown, Pt inactive, 9 outside the list
  EXPECT_EQ(one[0].strCode, "C");
  EXPECT_EQ(one[1].strCode, "A");
  EXPECT_EQ(one[2].strCode, "A");
  gSelInstMgr.GetInstList(zero, 0, 6);
  EXPECT_EQ(zero.size(), 2u);
  gSelInstMgr.GetInstList(deferred, 1, 1);
  EXPECT_EQ(deferred.size(), 2u);
  gSelInstMgr.GetMatchInst(match, 6, "c");
  EXPECT_EQ(match.size(), 1u);
}

TEST(Fees, CalcFeeTable) {
  const struct {
    const char* mode;
    double value, turnover, unit;
    int amount;
    double fee;
  } cases[] = {
      {"1", 0.0005, 200000, 0, 0, 100.00000001}, {"2", 0.5, 0, 1000, 2, 1000.00000001},
      {"3", 10, 0, 0, 2, 20.00000001},           {"1", 0.0000005, 200000, 0, 0, 0.0},
      {"9", 5, 100, 1, 1, 0.00000001},
  };
  for (const auto& c : cases) {
    FareInfo f;
    f.strFareType = "103";
    f.nMode = global_func::GetFareModeIndex(c.mode);
    f.dValue = c.value;
    EXPECT_NEAR(CFareMgr::CalcFee(c.turnover, c.unit, c.amount, f), c.fee, 1e-12) << c.mode << " " << c.value;
  }
}

TEST(Fees, OrderCosts) {
  LoadInstruments();
  gFareMgr.Rebuild(Table({"fare_model_type", "prod_code", "fare_type", "fare_mode", "fare_value"},
                         {{"2", "Au(T+D)", "103", "1", "0.0005"},
                          {"1", "Au(T+D)", "103", "1", "0.0001"},
                          {"2", "Au(T+D)", "105", "1", "0.1"},
                          {"2", "Au99.99", "101", "1", "0.0005"}}),
                   Table({"prod_code", "group_id"}, {{"Au(T+D)", "G1"}}));
  OrderCommon open;
  open.insInfo = InsInfo("Au(T+D)");
  open.tradeType = TradeType(1, 3);
  open.dPrice = 400;
  open.nAmount = 1;
  EXPECT_EQ(gFareMgr.GetLargeSideGroup(open), "G1");
  CostPair c[3];
  ASSERT_TRUE(gFareMgr.CalcOrderCost(c, open));
  EXPECT_NEAR(c[0].b, 400000 * 0.0005 + 1e-8, 1e-9);
  EXPECT_NEAR(c[0].m, 400000 * 0.0001 + 1e-8, 1e-9);
  EXPECT_NEAR(c[1].b, 40000 + 1e-8, 1e-6);
  EXPECT_EQ(c[1].m, 0.0);
  for (int kind : {4, 5, 6, 7, 8}) {
    CostPair z[3];
    open.tradeType = TradeType(2, kind);
    ASSERT_TRUE(gFareMgr.CalcOrderCost(z, open));
    for (const CostPair& p : z) EXPECT_TRUE(p.b == 0 && p.m == 0) << kind;
  }
  // a spot purchase of 1 lot at 300 with unit 1,000
  gInstMgr.AddInst([] {
    ProdCodeInfo p;
    p.insInfo = InsInfo("S1000", 1);
    p.nMarket = 0;
    p.dMeasureUnit = p.dUnit = 1000;
    return p;
  }());
  OrderCommon spot;
  spot.insInfo = InsInfo("S1000");
  spot.tradeType = TradeType(1, 1);
  spot.dPrice = 300;
  spot.nAmount = 1;
  CostPair s[3];
  ASSERT_TRUE(gFareMgr.CalcOrderCost(s, spot));
  EXPECT_DOUBLE_EQ(s[1].b, 300000);
  EXPECT_DOUBLE_EQ(s[1].m, 0);
  OrderCommon noDir = spot;
  noDir.tradeType = TradeType(0, 1);
  EXPECT_FALSE(gFareMgr.CalcOrderCost(s, noDir));
  OrderCommon unknown = spot;
  unknown.insInfo = InsInfo("nope");
  CostPair u[3];
  u[0].b = 7;
  EXPECT_TRUE(gFareMgr.CalcOrderCost(u, unknown));
  EXPECT_EQ(u[0].b, 7);
  // fare_model_type "2" goes to the b list, "1" to the m list
  EXPECT_DOUBLE_EQ(gFareMgr.FindFare(open, "103", CFareTemplateMgr::LIST_B).dValue, 0.0005);
  EXPECT_DOUBLE_EQ(gFareMgr.FindFare(open, "103", CFareTemplateMgr::LIST_M).dValue, 0.0001);
  EXPECT_TRUE(gFareMgr.FindFare(open, "999", CFareTemplateMgr::LIST_B).strFareType.empty());
}

TEST(GlobalFuncs, Mappings) {
  EXPECT_EQ(global_func::ParseMarketId("00"), 0);
  EXPECT_EQ(global_func::ParseMarketId("01"), 2);
  EXPECT_EQ(global_func::ParseMarketId("02"), 1);
  EXPECT_EQ(global_func::ParseMarketId("99"), 6);
  EXPECT_EQ(global_func::ParseVarietyType("3"), 2);
  EXPECT_EQ(global_func::ParseVarietyType("2"), 3);
  EXPECT_EQ(global_func::ParseVarietyType("x"), 0);
  EXPECT_EQ(global_func::GetFareModeIndex(""), 3);
  EXPECT_EQ(global_func::GetFareMgr(1), &gFareMgr);
  EXPECT_EQ(global_func::GetFareMgr(0), nullptr);
  EXPECT_TRUE(global_func::IsZero(0.000001));
  EXPECT_TRUE(global_func::IsZero(-0.000001));
  EXPECT_FALSE(global_func::IsZero(0.0000011));
  EXPECT_TRUE(global_func::ContainsNoCase("Au(T+D)", "t+d"));
  std::vector<InsInfo> v = {InsInfo("a"), InsInfo("b"), InsInfo("a"), InsInfo("c"), InsInfo("b")};
  RemoveDuplicates(v);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[2].strCode, "c");
}

// Lookups that answer copies, from four threads while the UI thread parses new tables.
TEST(Concurrency, CopiesBelongToOneTable) {
  auto instTable = [](const char* name, const char* tick) {
    return Table(kInstColumns, {{"Au(T+D)", name, "1", "", tick, "", "", "1", "", "1000", "02"}});
  };
  auto codeTable = [](const char* desc) { return Table({"code_type", "code_id", "code_desc"}, {{"t", "1", desc}}); };
  gInstMgr.ParseTable(instTable("old", "0.01"));
  gCodeTableMgr.ParseTable(codeTable("old"));
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      while (!stop) {
        std::string n = gInstMgr.GetInstName(InsInfo("Au(T+D)"));
        double tick = 0;
        gInstMgr.GetTick(tick, InsInfo("Au(T+D)"));
        std::string d = gCodeTableMgr.GetCodeDesc("t", "1");
        auto list = gCodeTableMgr.GetCodeList("t");
        if ((n != "old" && n != "new") || (d != "old" && d != "new") || list.size() != 1 ||
            (tick != 0.01 && tick != 0.05))
          ++bad;
        (void)gInstMgr.GetInstType(InsInfo("Au(T+D)"));
      }
    });
  for (int i = 0; i < 300; ++i) {
    gInstMgr.ParseTable(instTable(i % 2 ? "old" : "new", i % 2 ? "0.01" : "0.05"));
    gCodeTableMgr.ParseTable(codeTable(i % 2 ? "old" : "new"));
  }
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace

// A reader of the cities while the reference data reloads on another thread: every record it
// gets is whole (run under the sanitizer build, a read of a freed record is reported).
TEST(WarehousesRepairs, CitiesReadWhileReloading) {
  CStorInfoMgr& stor = CStorInfoMgr::GetInstance();
  CCityInfoMgr& city = CCityInfoMgr::GetInstance();
  const std::vector<std::string> cols = {"stor_id", "stor_name", "addr", "tel", "fax", "link_man", "zip_code",
                                         "use_variety_type", "is_take", "city_code"};
  stor.ParseTable(Table(cols, {{"S01", "上海库", "", "", "", "", "", "1", "1", "SH01"}}));
  const CResultTable cities = Table({"city_code", "city_name", "all_stor_id", "stor_id_default"},
                                    {{"SH", "上海市区", "S01,S03,S05", "S01"}});
  city.ParseTable(cities);
  std::atomic<bool> done{false};
  std::thread reload([&] {
    for (int i = 0; i < 2000; ++i) city.ParseTable(cities);
    done = true;
  });
  int seen = 0, bad = 0;
  do {
    const std::optional<CityInfo> c = city.FindCity("SH");
    if (c) {
      ++seen;
      bad += c->city_name != "上海市区" || c->all_stor_id != "S01,S03,S05";
    }
    for (const CityInfo& each : city.GetList()) bad += each.city_code != "SH";
  } while (!done);
  reload.join();
  EXPECT_EQ(bad, 0);
  EXPECT_GT(seen, 0);
  stor.Clear();
  city.Clear();
}
