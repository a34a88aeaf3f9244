// Delivery and report transactions.
#include "DeliveryTrans.h"
#include "codecs_fixture.h"

namespace {

using zytrade::CodecPeer;
using zytrade::Columns;
using zytrade::Row;
using zytrade::Values;

class DeliveryCodecs : public CodecPeer {};

TEST_F(DeliveryCodecs, TakeDelivery) {
  Req510101 app;
  app.oper_flag = 2;
  app.acct_no = app.cust_id = app.app_record = "0101";
  app.app_pwd = "secret";
  RspTable rsp;
  // The integer flag 2 travels as the text "2". The answer is a plain RspTable, whose rows are
  // found under htm_take_sheet_detail because the reply's code is 510101.
  EXPECT_EQ((Exchange(app, rsp, "510101")),
            R"({"oper_flag":"2","local_sheet_no":"","sheet_no":"","acct_no":"0101","cust_id":"0101",)"
            R"("variety_id":"","app_amount":"","city_code":"","stor_id":"","take_man":"","cert_type_id":"",)"
            R"("cert_num":"","app_pwd":"secret","app_record":"0101","take_date":"","start_date":"","end_date":"",)"
            R"("lend_check_no":""})");
  EXPECT_EQ(Row(rsp.table, 0), "app_amount=1000.00;local_sheet_no=L1;sheet_no=S1;stat=1;take_man=李四;");

  // Fields are given by position: "1" is is_search_usefull and "10" is search_num, although the
  // body sends search_num first.
  Req504101 dates{"B00101", "", "1", "10"};
  Rsp504101 drsp;
  EXPECT_EQ((Exchange(dates, drsp, "504101")),
            R"({"branch_id":"B00101","year":"","search_num":"10","is_search_usefull":"1"})");
  EXPECT_EQ(drsp.year, "2026.00");
  EXPECT_EQ(drsp.branch_id, "B00101");
  // Square brackets mark plain values and not nested lists. The second date arrived as a number
  // and so gained two decimals; the third entry has no usable text but keeps its place as an empty
  // value.
  EXPECT_EQ(Values(drsp.dates), "[20261218][20261219.00][]");

  Req510301 bill;
  bill.sheet_no = "S1";
  RspNode brsp;
  EXPECT_EQ((Exchange(bill, brsp, "510301")),
            R"({"local_sheet_no":"","sheet_no":"S1","acct_no":"","cust_id":"","start_date":"","end_date":""})");
  // Rows of a nested list may differ in length: the first has three cells and the second two, and
  // no padding is added.
  EXPECT_EQ(Values(brsp.node), "(S1,Au9999,1000.00)(S1,上海库)");

  RspTable fee;
  EXPECT_EQ((Exchange(Req409101{"Au(T+D)", "20261201", "20261216"}, fee, "409101")),
            R"j({"prod_code":"Au(T+D)","start_date":"20261201","end_date":"20261216"})j");
  EXPECT_EQ(Columns(fee.table), "exch_date,prod_code,pay_direction,");
}

TEST_F(DeliveryCodecs, Statements) {
  Rsp600501 settings;
  EXPECT_EQ((Exchange(Req600501{"RptAcctSettleCollectTrader", ""}, settings, "600501")),
            R"({"report_id":"RptAcctSettleCollectTrader","c_rdlc_ver":""})");
  EXPECT_EQ(settings.report_name, "日结单");
  EXPECT_EQ(settings.cell_num, 12);
  EXPECT_EQ(settings.cell_inv_width, 30);
  EXPECT_EQ(settings.cell_inv_height, 20);
  EXPECT_EQ(Values(settings.data_sources), "[Title][AcctSettleFund][7.00]");
  EXPECT_EQ(Values(settings.options), "(opt,1.00)");

  Req600701 daily;
  daily.exch_date = "20261216";
  // The list read from the settings reply is sent back as it was parsed, so its third entry,
  // already turned into 7.00, goes out as the string "7.00".
  daily.data_sources = settings.data_sources;
  Rsp600701 d;
  EXPECT_EQ((Exchange(daily, d, "600701")), R"({"exch_date":"20261216","alm_ds_list":["Title","AcctSettleFund","7.00"]})");
  EXPECT_EQ(d.tables[0].GetString(0, "title"), "日结单");
  EXPECT_EQ(d.tables[2].GetString(0, "curr_bal"), "1000.50");
  EXPECT_EQ(d.tables[8].GetRowCount(), 1);
  // Tables 0, 2 and 8 are checked above; the loop covers the other seven of indexes 0 to 9.
  for (int i : {1, 3, 4, 5, 6, 7, 9}) EXPECT_EQ(d.tables[i].GetRowCount(), 0) << i;  // table 6 has no member

  Req600701 monthly;
  monthly.exch_date = "202611";
  Rsp600701 m;
  // No data sources were set, and the member is still sent, as an empty array.
  EXPECT_EQ((Exchange(monthly, m, "600701")), R"({"exch_date":"202611","alm_ds_list":[]})");
  EXPECT_EQ(m.tables[0].GetString(0, "month"), "202611");
  EXPECT_EQ(m.tables[2].GetString(0, "curr_bal"), "2000.00");
  EXPECT_EQ(m.tables[5].GetRowCount(), 0);  // forwards stay empty in a monthly statement
}

TEST(DeliveryReaders, StatementWithoutTitlesIsMonthly) {
  CRspJsonPacket pkt;
  // Both the monthly and the daily risk member are present, with different values, so reading "1"
  // and not "d" proves which of the two filled table 1.
  pkt.Decode(R"({"data":{"AcctSettleRiskMonth":[{"r":"1"}],"AcctSettleRisk":[{"r":"d"}]}})");
  Rsp600701 m;
  JsonToStruct(m, pkt);
  EXPECT_EQ(m.tables[0].GetRowCount(), 0);
  EXPECT_EQ(m.tables[1].GetString(0, "r"), "1");
}

}  // namespace
