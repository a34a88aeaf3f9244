// Fund transfer and bank transactions.
#include "BankTrans.h"
#include "codecs_fixture.h"

namespace {

using zytrade::CodecPeer;
using zytrade::Columns;
using zytrade::Row;
using zytrade::Values;

class BankCodecs : public CodecPeer {};

TEST_F(BankCodecs, BankLink) {
  Rsp302401 params;
  EXPECT_EQ((Exchange(Req302401{"0101"}, params, "302401")), R"({"acct_no":"0101"})");
  EXPECT_EQ(params.bank_no, "0001");
  EXPECT_EQ(params.in_pwd_rule, "");

  // The amount is a double sent as text with eight decimals. All three samples are exact in binary
  // (1234.125 is 1234 + 1/8), so the expected digits are plain zero padding and do not depend on
  // rounding.
  const struct {
    double amount;
    const char* text;
  } amounts[] = {{0.5, "0.50000000"}, {3, "3.00000000"}, {1234.125, "1234.12500000"}};
  for (const auto& a : amounts) {
    Req302101 t{2, "0101", "1", a.amount, "", "ABCD", ""};
    Rsp302101 rsp;
    EXPECT_EQ((Exchange(t, rsp, "302101")), std::string(R"({"oper_flag":"2","acct_no":"0101","access_way":"1",)") +
                                              R"("exch_bal":")" + a.text +
                                              R"(","fund_pwd":"","card_pwd":"ABCD","token_key":""})");
    EXPECT_EQ(rsp.rsp_code, "ZY0000");
  }

  // Only the account is set, yet all ten members are expected: an unset filter goes out as an
  // empty text and is not left out.
  Req302102 flow;
  flow.acct_no = "0101";
  Rsp302102 frsp;
  EXPECT_EQ((Exchange(flow, frsp, "302102")),
            R"({"acct_no":"0101","cust_id":"","cust_abbr":"","branch_id":"","is_show_sub":"","access_way":"",)"
            R"("check_stat":"","send_stat":"","term_type":"","in_account_flag":""})");
  // This has to be an ASSERT, because the cell reads below need row 0. Their second index is the
  // position inside the row, not a key.
  ASSERT_EQ(frsp.flows.GetChildCount(), 1);
  EXPECT_EQ(frsp.flows.GetSubCell(0, 7), "1000.00");
  EXPECT_EQ(frsp.flows.GetSubCell(0, 13), "备注");

  RspU02703 card;
  EXPECT_EQ((Exchange(ReqU02703{"0101"}, card, "U02703")), R"({"acct_no":"0101"})");
  EXPECT_EQ(card.should_change_card, "0.00");
  EXPECT_EQ(card.change_type, "2");
}

TEST_F(BankCodecs, ElectronicAccount) {
  RspGB15 cards;
  EXPECT_EQ((Exchange(ReqGB15{"0101"}, cards, "GB15")), R"({"acct_no":"0101"})");
  EXPECT_EQ(Columns(cards.cards), "bank_no,account_no,bind_card_flag,");
  // The remark of row 1 is readable although remark is not among the columns listed above, so the
  // column list is not a full list of the keys a row may hold.
  EXPECT_EQ(cards.cards.GetString(1, "remark"), "备用卡");

  RspGB14 bal;
  // The returned body is not compared here, but Exchange still checks the request's result, the
  // code and the verified flag.
  Exchange(ReqGB14{"0101"}, bal, "GB14");
  EXPECT_EQ(bal.balance, "12.00");

  RspGB11 top;
  // The record is filled by position with the amount before the card flag, while the body carries
  // bind_card_flag before exch_bal. Reordering the record's fields would swap the two values here
  // without a compile error, as both are text.
  EXPECT_EQ((Exchange(ReqGB11{"0101", "100.00", "1"}, top, "GB11")),
            R"({"acct_no":"0101","bind_card_flag":"1","exch_bal":"100.00"})");
  EXPECT_EQ(top.serial_no, "GB11-0001");

  RspGB13 status;
  EXPECT_EQ((Exchange(ReqGB13{"0101", "GB11-0001"}, status, "GB13")), R"({"acct_no":"0101","serial_no":"GB11-0001"})");
  EXPECT_EQ(status.status, "00");

  RspGB12 out;
  EXPECT_EQ((Exchange(ReqGB12{"0101", "50.00", "0", "about:blank"}, out, "GB12")),
            R"({"acct_no":"0101","bind_card_flag":"0","call_back_url":"about:blank","exch_bal":"50.00"})");
  EXPECT_EQ(out.url, "https://127.0.0.1/bank/withdraw");

  RspGB2102 tr;
  // The operation flag is the first field of the record but the last member of the body.
  EXPECT_EQ((Exchange(ReqGB2102{2, "0101", "2", "10.00", "about:blank"}, tr, "GB2102")),
            R"({"acct_no":"0101","access_way":"2","exch_bal":"10.00","call_back_url":"about:blank","oper_flag":"2"})");
  EXPECT_EQ(tr.url, "https://127.0.0.1/bank/transfer");
}

TEST(BankReaders, EmptyCardList) {
  CRspJsonPacket pkt;
  // With no first element there is nothing to take columns from, so an empty list leaves both the
  // columns and the rows empty.
  pkt.Decode(R"({"rsp_code":"ZY0000","data":{"alm_result":[]}})");
  RspGB15 rsp;
  JsonToStruct(rsp, pkt);
  EXPECT_TRUE(rsp.cards.GetColumns().empty());
  EXPECT_EQ(rsp.cards.GetRowCount(), 0);
}

}  // namespace
