// Order transactions: 400101 order, 406101 cancel, 407101 close-position trial and the paged query 600200.
// Writers add string members in the order sent; readers read data with the empty default and
// never fail.
#pragma once
#include <string>

#include "TransCodec.h"

struct Req400101 {
  std::string acct_no;
  std::string cust_id;
  std::string prod_code;
  std::string exch_type;
  std::string entr_price;
  int entr_amount = 0;
  std::string match_type;
  std::string client_serial_no;
  std::string b_market_id;
  std::string bs;
  std::string offset_flag;
  std::string cov_type;
  std::string deli_flag;
};

struct Rsp400101 : RspHead {
  std::string local_order_no;
};

struct Req406101 {
  std::string order_no;
};

struct Req407101 {
  std::string acct_no;
  std::string prod_code;
  std::string cov_bs;
  std::string cov_price;
  int cov_amount = 0;
};

struct Rsp407101 : RspHead {
  std::string acct_no, cust_abbr, prod_code, remain_long, remain_short, cov_exch_fare, cov_surplus, can_use_bal;
};

struct Req600200 {
  int oper_flag = 0;
  std::string login_branch_id, login_teller_id, acct_no;
  int paginal_num = 0, curr_page = 0;
  std::string query_id;
  CResultTable conditions;  // sent only when it holds exactly one row
  CResultNode view_fields;  // the names of the columns wanted, in order
};
// The normal shape (page values and alm_result in data) or, for a bank e-account customer at
// the time of reading, page values at the top and the rows in data.query_value.
struct Rsp600200 : RspHead {
  int paginal_num = 0, curr_page = 0, page_count = 0;
  CResultNode rows;
};

void StructToJson(const Req400101& req, CReqJsonPacket& pkt);
void JsonToStruct(Rsp400101& rsp, const CRspJsonPacket& pkt);
void StructToJson(const Req406101& req, CReqJsonPacket& pkt);
void StructToJson(const Req407101& req, CReqJsonPacket& pkt);
void JsonToStruct(Rsp407101& rsp, const CRspJsonPacket& pkt);
void StructToJson(const Req600200& req, CReqJsonPacket& pkt);
void JsonToStruct(Rsp600200& rsp, const CRspJsonPacket& pkt);
