// List-cell formats by type, and by the field-format dictionary.
#include "CodeTableMgr.h"
#include "FormatHelper.h"
#include "InstMgr.h"
#include "OrderText.h"
#include "StorInfoMgr.h"
#include "VarietyMgr.h"
#include "trade_fixture.h"

namespace {

using zytrade::Table;

// Checks how raw field values become list-cell text, first by numeric format type and then by
// field name through a dictionary. The setup fills the global code, instrument, variety, warehouse
// and city tables that the lookups read, and the teardown clears them so that no rows leak into
// later tests. Format hands FormatFieldValue its own copy of the value, which is rewritten in
// place, and returns it.
class CellFormats : public zytrade::TradeFolder {
 protected:
  void SetUp() override {
    TradeFolder::SetUp();
    gCodeTableMgr.ParseTable(Table({"code_type", "code_id", "code_desc"},
                                   {{"exch_code", "4011", "现货买入"}, {"exch_code", "4012", "现货卖出"},
                                    {"b_variety_type", "1", "黄金"}}));
    // The tick decides the decimals of type 13: 0.01 and 0.05 give two, 1 gives none, so 1234.7
    // shows as 1,235 for Ag(T+D).
    gInstMgr.ParseTable(Table({"prod_code", "tick", "active_flag", "market_id"},
                              {{"Au(T+D)", "0.01", "1", "02"}, {"Ag(T+D)", "1", "1", "02"}, {"Pt", "0.05", "1", "00"}}));
    gVarietyMgr.ParseTable(Table({"variety_id", "name", "abbr", "destroy_flag"}, {{"Au9999", "Au99.99", "金", "0"}}));
    CStorInfoMgr::GetInstance().ParseTable(Table({"stor_id", "stor_name", "city_code"}, {{"S1", "上海库", "SH"}}));
    CCityInfoMgr::GetInstance().ParseTable(Table({"city_code", "city_name"}, {{"SH", "上海"}}));
  }
  void TearDown() override {
    gCodeTableMgr.Clear();
    gInstMgr.Clear();
    gVarietyMgr.Clear();
    CCityInfoMgr::GetInstance().Clear();
    CStorInfoMgr::GetInstance().Clear();
    TradeFolder::TearDown();
  }
  static std::string Format(int type, std::string value, const std::string& extra = "", const std::string& d = "") {
    FieldFormat f;
    f.nFormatType = type;
    // Type 1 uses this text as the code type to look up; with none set, the code "4011" comes back
    // as it is.
    if (!d.empty()) f.SetDefaultText(d);
    global_func::FormatFieldValue(f, value, extra);
    return value;
  }
};

TEST_F(CellFormats, ByType) {
  // Type 1 splits at commas, trims each part and looks it up, so "4011, 4012 ,9" gives two names
  // and keeps the unknown 9. Type 4 adds dashes to eight digits only, so the seven of 2026121 stay
  // as they are. Type 5 fills 93005 up to six digits before cutting it into 09:30:05. Type 16
  // drops what follows the last dot.
  const struct {
    int type;
    const char *value, *extra, *d, *shown;
  } cases[] = {
      {1, "4011, 4012 ,9", "", "exch_code", "现货买入,现货卖出,9"},
      {1, "4011", "", "", "4011"},  // no code type
      {2, "1234567.891", "", "", "1,234,567.89"},
      {2, "-5", "", "", "-5.00"},
      {3, "1.5E3", "", "", "1,500.00"},
      {3, "9876.5", "", "", "9,876.50"},
      {4, "20261217", "", "", "2026-12-17"},
      {4, "2026121", "", "", "2026121"},
      {5, "93005", "", "", "09:30:05"},
      {6, "Au9999", "", "", "Au99.99"},
      {6, "Unknown", "", "", "Unknown"},
      {7, "S1", "", "", "上海库"},
      {8, "SH", "", "", "上海"},
      {0, "1234.5", "", "", "1234.5"},
      {9, "1234.5", "", "", "1234.5"},
      {10, "Au,Ag", "", "", "Au,Ag"},
      {11, "", "", "", ""},
      {11, "1234.5", "", "", "1,234.50"},
      {12, "1.5E3", "", "", "1,500.00"},
      {13, "1234.5", "Au(T+D)", "", "1,234.50"},
      {13, "1234.7", "Ag(T+D)", "", "1,235"},
      {13, "1.25E2", "Pt", "", "125.00"},
      {14, "0.1234", "", "", "12.34%"},
      {15, "Au9999", "", "", "金"},
      {16, "file.name.txt", "", "", "file.name"},
      {16, "plain", "", "", "plain"},
      {17, "x", "", "", "x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Format(c.type, c.value, c.extra, c.d), c.shown) << c.type << " " << c.value;
  // Empty input stays empty for every type from 0 to 17, even with an instrument and a code type
  // supplied, so a blank cell never turns into 0.00.
  for (int t = 0; t <= 17; ++t) EXPECT_EQ(Format(t, "", "Au(T+D)", "exch_code"), "") << t;
}

TEST_F(CellFormats, ByTheFieldDictionary) {
  EXPECT_EQ(global_func::FormatValueByField("exch_code", "4012"), "现货卖出");  // 1, the field as code type
  EXPECT_EQ(global_func::FormatValueByField("b_variety_type", "1"), "黄金");
  EXPECT_EQ(global_func::FormatValueByField("entr_price", "1234.5"), "1,234.50");  // 2
  EXPECT_EQ(global_func::FormatValueByField("exch_date", "20261217"), "2026-12-17");  // 4
  // A field the dictionary does not know falls back to type 0, which leaves even a value that
  // looks like a date unchanged.
  EXPECT_EQ(global_func::FormatValueByField("no_such_field", "20261217"), "20261217");  // 0
  EXPECT_EQ(global_func::FormatValueByField("exch_date", ""), "");
}

}  // namespace
