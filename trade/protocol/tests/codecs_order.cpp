// Order transactions (400101, 406101, 407101, 600200) and the reference-data transactions.
#include "LoginTrans.h"
#include "OrderTrans.h"
#include "RefTrans.h"
#include "TradeType.h"
#include "codecs_fixture.h"

namespace {

using zytrade::CodecPeer;
using zytrade::Columns;
using zytrade::Row;
using zytrade::Values;

class OrderCodecs : public CodecPeer {};

TEST_F(OrderCodecs, OrderCancelAndCloseTrial) {
  // The three fields left unset below, offset_flag, cov_type and deli_flag, are still expected in
  // the body as empty texts.
  Req400101 order;
  order.acct_no = order.cust_id = "0100000001";
  order.prod_code = "Au(T+D)";
  order.exch_type = "4041";
  order.entr_price = "420.50";
  order.entr_amount = 5;
  order.match_type = "1";
  order.client_serial_no = "10000001";
  order.b_market_id = "01";
  order.bs = "b";
  Rsp400101 orsp;
  EXPECT_EQ((Exchange(order, orsp, "400101")),
            R"j({"acct_no":"0100000001","cust_id":"0100000001","prod_code":"Au(T+D)","exch_type":"4041",)j"
            R"("entr_price":"420.50","entr_amount":"5","match_type":"1","client_serial_no":"10000001",)"
            R"("b_market_id":"01","bs":"b","offset_flag":"","cov_type":"","deli_flag":""})");
  EXPECT_EQ(orsp.rsp_code, "ZY0000");
  EXPECT_EQ(orsp.local_order_no, "10000001");

  // A cancel is answered with the result alone, so the plain RspHead is enough and no data member
  // is read.
  RspHead crsp;
  EXPECT_EQ((Exchange(Req406101{"O-77"}, crsp, "406101")), R"({"order_no":"O-77"})");
  EXPECT_EQ(crsp.rsp_code, "ZY0000");

  // The record is filled by position, and side, price and amount are sent under the names cov_bs,
  // cov_price and cov_amount.
  Req407101 trial{"0100000001", "Au(T+D)", "s", "421.00", 2};
  Rsp407101 trsp;
  EXPECT_EQ((Exchange(trial, trsp, "407101")),
            R"j({"acct_no":"0100000001","prod_code":"Au(T+D)","cov_bs":"s","cov_price":"421.00","cov_amount":"2"})j");
  EXPECT_EQ(trsp.cust_abbr, "张三");
  EXPECT_EQ(trsp.remain_long, "3.00");
  EXPECT_EQ(trsp.cov_exch_fare, "12.50");
  EXPECT_EQ(trsp.cov_surplus, "-300.00");
  EXPECT_EQ(trsp.can_use_bal, "10000.00");
}

// Base query for the paging tests, returned by value so that each test can add view fields or
// conditions to its own copy. Both lists start empty.
Req600200 PageQuery() {
  Req600200 q;
  q.oper_flag = 2;
  q.login_branch_id = "B1";
  q.login_teller_id = q.acct_no = "0101";
  q.paginal_num = 20;
  q.curr_page = 1;
  q.query_id = "AcctEntrFlow";
  return q;
}

TEST_F(OrderCodecs, PageQueryBodies) {
  // The part of the body that all three cases share. It ends with a comma, so each case appends
  // only what follows query_id.
  const std::string start = R"({"oper_flag":"2","login_teller_id":"0101","login_branch_id":"B1","acct_no":"0101",)"
                            R"("paginal_num":"20","curr_page":"1","query_id":"AcctEntrFlow",)";
  Rsp600200 rsp;
  EXPECT_EQ((Exchange(PageQuery(), rsp, "600200")), start + R"("alm_view_field":[]})");

  Req600200 one = PageQuery();
  one.view_fields.AddValue("order_no");
  one.view_fields.AddValue("prod_code");
  // The cells of a single condition row become top-level members after alm_view_field. They are
  // sent in key order and not in the order added here: prod_code goes in first, but bs is expected
  // first.
  one.conditions.AddCell(0, "prod_code", "Au(T+D)");
  one.conditions.AddCell(0, "bs", "b");
  EXPECT_EQ((Exchange(one, rsp, "600200")),
            start + R"j("alm_view_field":["order_no","prod_code"],"bs":"b","prod_code":"Au(T+D)"})j");

  // Conditions are sent only when there is exactly one row. With two rows neither is written, and
  // the body equals that of a query without conditions.
  Req600200 two = PageQuery();
  two.conditions.AddCell(0, "bs", "b");
  two.conditions.AddCell(1, "bs", "s");
  EXPECT_EQ((Exchange(two, rsp, "600200")), start + R"("alm_view_field":[]})");
}

TEST_F(OrderCodecs, PageAnswersInBothShapes) {
  // This exchange has to come before the login answer is stored below, because the stored area
  // code changes how a page answer is read.
  Rsp600200 normal;
  Exchange(PageQuery(), normal, "600200");
  EXPECT_EQ(normal.paginal_num, 20);
  EXPECT_EQ(normal.curr_page, 1);
  EXPECT_EQ(normal.page_count, 3);
  EXPECT_EQ(Values(normal.rows), "(20261217,Au(T+D),b,420.50,2)(20261217,Ag(T+D),s,5600.00,1)");

  // the normal answer read for a bank e-account customer: values looked up at the top level
  RspU80101 login;
  // The area code switches the reader of Rsp600200 to the other answer shape. It is kept in the
  // global context, so it applies to both remaining exchanges of this test.
  login.area_code = "spd";
  gTradeContext.SetLoginAnswer(login);
  Rsp600200 misread;
  Exchange(PageQuery(), misread, "600200");
  // A shape that does not match raises no error: the request still succeeds, the numbers become 0
  // and the rows stay empty, just like a query that found nothing.
  EXPECT_EQ(misread.paginal_num, 0);
  EXPECT_EQ(misread.curr_page, 0);
  EXPECT_EQ(misread.page_count, 0);
  EXPECT_EQ(misread.rows.GetItemCount(), 0);

  Rsp600200 spd;
  // The same query under the code 6002000 is answered in the shape that the stored login expects,
  // so the values are found again.
  Exchange(PageQuery(), spd, "6002000");
  EXPECT_EQ(spd.paginal_num, 20);
  EXPECT_EQ(spd.page_count, 3);
  EXPECT_EQ(spd.rows.GetChildCount(), 2);
}

TEST(TradeTypeRecord, IsDeferClose) {
  // Kinds 4 to 7 count as a deferred close, both ends included. The loop also tries the neighbours
  // 3 and 8, which must give false.
  for (int kind = 0; kind <= 9; ++kind) EXPECT_EQ(TradeType(1, kind).IsDeferClose(), kind >= 4 && kind <= 7) << kind;
}

class RefCodecs : public CodecPeer {};

TEST_F(RefCodecs, BodiesAndTables) {
  // One entry per reference transaction. The columns text has a comma after every name, as Columns
  // writes it, and an empty row1 means that the second row is not compared.
  const struct {
    const char* code;
    std::string body;
    std::string columns;
    int rows;
    std::string row1;
  } cases[] = {
      {"100101", R"({"code_type":""})", "code_type,code_id,code_desc,", 8,
       "code_desc=延期;code_id=02;code_type=b_market_id;"},
      {"100201", R"({"market_id":"","active_flag":""})",
       "prod_code,prod_name,variety_type,variety_id,tick,upper_limit_value,lower_limit_value,active_flag,exch_unit,"
       "measure_unit,market_id,",
       4, ""},
      {"100401", "{}", "variety_id,name,abbr,variety_type,min_pickup,pickup_base,weight_unit,destroy_flag,", 3, ""},
      {"100501", R"({"oper_flag":"1"})", "prod_code,seq_no,variety_id,", 2,
       "prod_code=Au(T+D);seq_no=2.00;variety_id=Au9995;"},
      {"100601", "{}", "stor_id,stor_name,addr,tel,fax,link_man,zip_code,use_variety_type,is_take,city_code,", 2, ""},
      {"100701", "{}", "city_code,city_name,all_stor_id,stor_id_default,", 3, ""},
      {"903001", R"({"para_id":"DeferDeliveryTestPriceUpRate"})", "para_id,para_value,", 1, ""},
      {"803101", R"({"start_date":"20261201","end_date":"20261231","bulletin_id":"N1","title":"t"})",
       "bulletin_id,title,start_date,", 1, ""},
  };
  // The columns keep the order of the reply while Row prints cells by key: for 100101 the columns
  // start with code_type, but the row text starts with code_desc.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    RspTable rsp;
    std::string body;
    const std::string code = c.code;
    // Each request is a type of its own, so the table cannot hold it and the code selects it here.
    // A new entry in cases needs a matching line; without one the body stays empty and the
    // comparison below fails.
    if (code == "100101") body = Exchange(Req100101{}, rsp, code);
    if (code == "100201") body = Exchange(Req100201{}, rsp, code);
    if (code == "100401") body = Exchange(Req100401{}, rsp, code);
    if (code == "100501") body = Exchange(Req100501{1}, rsp, code);
    if (code == "100601") body = Exchange(Req100601{}, rsp, code);
    if (code == "100701") body = Exchange(Req100701{}, rsp, code);
    if (code == "903001") body = Exchange(Req903001{"DeferDeliveryTestPriceUpRate"}, rsp, code);
    if (code == "803101") body = Exchange(Req803101{"N1", "t", "20261201", "20261231"}, rsp, code);
    EXPECT_EQ(body, c.body);
    EXPECT_EQ(rsp.rsp_code, "ZY0000");
    EXPECT_EQ(Columns(rsp.table), c.columns);
    EXPECT_EQ(rsp.table.GetRowCount(), c.rows);
    if (!c.row1.empty()) {
      EXPECT_EQ(Row(rsp.table, 1), c.row1);
    }
  }
  RspTable para;
  Exchange(Req903001{"x"}, para, "903001");
  EXPECT_EQ(para.table.GetString(0, "para_value"), "0.07");
}

TEST_F(RefCodecs, FeeRatesAndGroups) {
  // This reply carries two tables, so it has a record of its own; RspTable reads a single member.
  Rsp204101 rsp;
  EXPECT_EQ((Exchange(Req204101{"0101"}, rsp, "204101")), R"({"acct_no":"0101"})");
  EXPECT_EQ(rsp.fare_info.GetRowCount(), 4);
  EXPECT_EQ(rsp.fare_info.GetString(0, "fare_value"), "0.0005");
  EXPECT_EQ(rsp.fare_info.GetString(2, "fare_value"), "0.10");  // a number: two decimals
  EXPECT_EQ(rsp.fare_info.GetString(1, "fare_value"), "0.0001");
  EXPECT_EQ(rsp.largeside_inst_group.GetRowCount(), 2);

  // an answer with only htm_fare_info leaves the second table empty
  CRspJsonPacket only;
  // Decoded directly and not fetched from the peer, which lets the test leave out the second
  // member.
  only.Decode(R"({"rsp_code":"ZY0000","data":{"htm_fare_info":[{"a":"1"}]}})");
  Rsp204101 one;
  JsonToStruct(one, only);
  EXPECT_EQ(one.fare_info.GetRowCount(), 1);
  EXPECT_EQ(one.largeside_inst_group.GetRowCount(), 0);
  EXPECT_TRUE(one.largeside_inst_group.GetColumns().empty());
}

}  // namespace
