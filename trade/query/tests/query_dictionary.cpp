// The field-format dictionary: per-query entries before the field's, exact keys, 0 for the rest.
#include <gtest/gtest.h>

#include "ListBase.h"

namespace {

// Checks two lookups of CListBase against tables of expected numbers: a field name with a query
// name to a format id, and a format name to a format id. Each table is walked to its end with
// non-fatal checks, so one wrong row doesn't hide the others. The lookups differ in two ways: an
// unknown field gives 0 but an unknown format name 17, and letter case counts only in the first.
TEST(FieldDictionary, FormatIdsOfFieldsAndQueries) {
  // The query can change the id: o_date is 4 with an empty query but 5 for ConditionOrderTradeHis,
  // and impawn_std_amt gives 17 under its two queries but 0 with an empty one.
  struct Case {
    const char* field;
    const char* query;
    int id;
  } cases[] = {
      {"volume", "", 2},
      {"volume", "FpCustBreach", 17},
      {"volume", "ImpawnDetail", 2},  // a query without an entry for the field
      {"o_date", "", 4},
      {"o_date", "ConditionOrderTradeHis", 5},
      {"o_date", "HisOrder", 4},
      {"impawn_std_amt", "", 0},
      {"impawn_std_amt", "ImpawnDetail", 17},
      {"impawn_std_amt", "ImpawnCancelDetail", 17},
      {"lend_std_amt", "LendDetail", 17},
      {"c_lend_amt", "LendReturnDetail", 17},
      {"e_term_type", "", 1},
      {"b_variety_type", "", 1},
      {"prod_code", "", 6},
      {"then_risk", "", 14},
      {"trigger_time", "", 16},
      {"warehourse_bal", "", 2},
      {"f_avaliable_offset_quota", "", 12},
      {"froz_amt", "", 3},
      {"stor_id", "", 7},
      {"city_code", "", 8},
      {"etf_id", "", 9},
      {"prod_code5", "", 10},
      {"deal_bal", "", 11},
      {"offset_id", "", 15},
      {"send_status", "", 1},
      {"trigger_value", "", 2},
      {"liqu_date", "", 4},
      {"trans_time", "", 5},
      {"no_such_field", "", 0},
      {"VOLUME", "", 0},
      {"o_date", "conditionordertradehis", 4},
      {"", "", 0},
      {"", "FpCustBreach", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CListBase::BuildCodeDictionary(c.field, c.query), c.id) << c.field << " / " << c.query;
}

// The whole name has to match: Fmt, a mere beginning, and FmtMoneyX, a known name with a letter
// more, both give 17, as the empty name does.
TEST(FieldDictionary, FormatNamesWithoutCase) {
  struct Case {
    const char* name;
    int id;
  } cases[] = {{"FmtNumber", 0}, {"fmtnum", 0},   {"FmtCode", 1},    {"FMTNUMZERO", 2}, {"FmtDate", 4},
               {"fmtdate", 4},   {"FmtTime", 5},  {"FmtMoney", 11},  {"FmtEMoney", 12}, {"FmtPrice", 13},
               {"FmtPercent", 14}, {"Whatever", 17}, {"", 17},       {"FmtMoneyX", 17}, {"Fmt", 17}};
  for (const Case& c : cases) EXPECT_EQ(CListBase::FormatNameToId(c.name), c.id) << c.name;
}

}  // namespace
