// Account query transactions: fund block, the fixed-column tables and the risk answer.
#include "AccountTrans.h"
#include "codecs_fixture.h"

namespace {

using zytrade::CodecPeer;
using zytrade::Columns;
using zytrade::Row;
using zytrade::Values;

class AccountCodecs : public CodecPeer {};

// Covers the three optional blocks of one reply: storage is absent, defer holds a proper element
// and a malformed one, and ls_margin is read with its own columns.
TEST_F(AccountCodecs, PositionsFundsAndMargins) {
  Req102000 req{1, "0101", "1", "0", "0", "0", "1", "1"};
  Rsp102000 rsp;
  EXPECT_EQ((Exchange(req, rsp, "102000")),
            R"({"oper_flag":"1","acct_no":"0101","is_check_stat":"1","qry_fund":"0","qry_surplus":"0",)"
            R"("qry_storage":"0","qry_defer":"1","qry_ls_margin":"1"})");
  // The two balances show both conversions: a JSON number is written with two decimals, while a
  // text such as 2.500 keeps the digits it arrived with.
  EXPECT_EQ(rsp.curr_bal, "2.50");
  EXPECT_EQ(rsp.curr_can_use, "2.500");
  EXPECT_EQ(rsp.float_surplus, "");  // true
  EXPECT_EQ(rsp.exch_fare, "");      // null
  EXPECT_EQ(rsp.posi_margin, "");    // an object
  // no query_value_stor: no columns, no rows
  EXPECT_EQ(rsp.storage.GetRowCount(), 0);
  EXPECT_TRUE(rsp.storage.GetColumns().empty());
  ASSERT_EQ(rsp.defer.GetRowCount(), 2);
  // The width comes from the reader's fixed column list and not from the keys of an element, which
  // is why both rows below also have 23 cells.
  EXPECT_EQ(rsp.defer.GetColumns().size(), 23u);
  EXPECT_EQ(rsp.defer.GetColumns()[10], "td_day_deli_short");
  EXPECT_EQ(rsp.defer.GetString(0, "td_long_amt"), "3.00");
  EXPECT_EQ(rsp.defer.GetRow(0).size(), 23u);  // the unlisted key "extra" is ignored
  EXPECT_EQ(rsp.defer.GetRow(1).size(), 23u);  // an element that is no object: a row of empty cells
  EXPECT_EQ(rsp.defer.GetString(1, "td_prod_code"), "");
  EXPECT_EQ(Columns(rsp.ls_margin), "long_short,ls_group_id,sum_b_margin,sum_m_margin,");
  EXPECT_EQ(rsp.ls_margin.GetString(0, "sum_b_margin"), "100.00");
}

TEST_F(AccountCodecs, FundsStorageRiskAndForcedClose) {
  Rsp102001 fund;
  EXPECT_EQ((Exchange(Req102001{"0101"}, fund, "102001")), R"({"acct_no":"0101"})");
  EXPECT_EQ(fund.curr_bal, "2.50");
  EXPECT_EQ(fund.curr_can_use, "2.500");
  EXPECT_EQ(fund.in_bal, "");
  EXPECT_EQ(fund.out_bal, "");
  EXPECT_EQ(fund.real_buy, "");
  EXPECT_EQ(fund.exch_fare, "0.00");

  Rsp102002 stor;
  EXPECT_EQ((Exchange(Req102002{"0101"}, stor, "102002")), R"({"acct_no":"0101"})");
  ASSERT_EQ(stor.storage.GetRowCount(), 1);
  EXPECT_EQ(stor.storage.GetColumns().size(), 13u);
  EXPECT_EQ(stor.storage.GetString(0, "s_can_use_amt"), "900");
  EXPECT_EQ(stor.storage.GetString(0, "s_unit_cost"), "400.12");  // 400.125 exactly, rounded to even
  // Looking up the cell itself separates two cases: s_impawn_out is a fixed column without a
  // usable value, so its cell exists and is empty, while s_offset_froz is not a column of this
  // table and gets no cell.
  EXPECT_EQ(stor.storage.GetRow(0).count("s_impawn_out"), 1u);
  EXPECT_EQ(stor.storage.GetString(0, "s_impawn_out"), "");
  EXPECT_EQ(stor.storage.GetRow(0).count("s_offset_froz"), 0u);

  Rsp309901 risk;
  // A request record without members still sends an object, so the body is {} and not an empty
  // text.
  EXPECT_EQ((Exchange(Req309901{}, risk, "309901")), "{}");
  EXPECT_EQ(risk.risk_degree, "0.25");
  EXPECT_EQ(risk.risk_degree2, "0.30");
  EXPECT_EQ(risk.risk_days, "2.00");
  EXPECT_EQ(risk.margin_mem, "");
  EXPECT_EQ(Values(risk.surplus_prod), "(Au(T+D),120.50)(Ag(T+D),-30.00)");

  Rsp306901 forced;
  EXPECT_EQ((Exchange(Req306901{"0101", "Au(T+D)", "20261201", "20261216"}, forced, "306901")),
            R"j({"acct_no":"0101","instid":"Au(T+D)","start_date":"20261201","end_date":"20261216"})j");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. It
  // fixes the first two rows and the first cell of the third; the fourth row is checked below by
  // its cell count alone.
  EXPECT_EQ(Values(forced.orders).rfind("(F1,Au(T+D),20261216)(F2,Ag(T+D),5.00)(FC20261216001,", 0), 0u);
  ASSERT_EQ(forced.orders.GetItemCount(), 4);
  EXPECT_EQ(forced.orders.GetChild(3).GetItemCount(), 28);
}

TEST(AccountReaders, MissingDataAndWrongShapes) {
  // The three replies fail at different depths: no data at all, data that is an array, and data
  // whose members have the wrong type (an object and a text where arrays belong) or are empty.
  const char* replies[] = {R"({"rsp_code":"Local001"})", R"({"data":[]})",
                           R"({"data":{"query_value_stor":{"a":1},"query_value_defer":"x","query_value":[]}})"};
  for (const char* r : replies) {
    // Packet and records are created anew for each reply, so values from an earlier round cannot
    // hide a reader that leaves a field unset.
    CRspJsonPacket pkt;
    pkt.Decode(r);
    Rsp102000 a;
    JsonToStruct(a, pkt);
    Rsp102002 s;
    JsonToStruct(s, pkt);
    Rsp309901 k;
    JsonToStruct(k, pkt);
    EXPECT_EQ(a.curr_bal, "") << r;
    // Row counts are not negative, so a sum of 0 means that each of the three tables is empty.
    EXPECT_EQ(a.storage.GetRowCount() + a.defer.GetRowCount() + a.ls_margin.GetRowCount(), 0) << r;
    EXPECT_TRUE(a.defer.GetColumns().empty()) << r;
    EXPECT_EQ(s.storage.GetRowCount(), 0) << r;
    EXPECT_EQ(k.surplus_prod.GetItemCount(), 0) << r;
  }
}

}  // namespace
