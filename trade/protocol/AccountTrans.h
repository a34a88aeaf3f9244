// Account query transactions: positions with funds and margin groups (102000), funds, storage,
// risk and forced-close orders. Storage columns begin "s_", deferred position columns "td_".
// Writers add string members in the order sent; readers read data with the empty default and
// never fail.
#pragma once
#include <string>

#include "TransCodec.h"

struct Req102000 {
  int oper_flag = 0;
  std::string acct_no;
  std::string is_check_stat;
  std::string qry_fund;
  std::string qry_surplus;
  std::string qry_storage;
  std::string qry_defer;
  std::string qry_ls_margin;
};

struct Req102001 {
  std::string acct_no;
};

struct Req102002 {
  std::string acct_no;
};

struct Req309901 {};

struct Req306901 {
  std::string acct_no;
  std::string instid;
  std::string start_date;
  std::string end_date;
};

// The 19 texts of the fund block.
struct FundBlock {
  std::string user_id, currency_id, curr_bal, curr_can_use, curr_can_get, in_bal, out_bal, real_buy, real_sell,
      exch_froz_bal, posi_margin, base_margin, take_margin, stor_margin, pt_reserve, ag_margin, forward_froz,
      exch_fare, float_surplus;
};
struct Rsp102000 : RspHead, FundBlock {
  CResultTable storage;    // query_value_stor
  CResultTable defer;      // query_value_defer
  CResultTable ls_margin;  // query_value_ls_margin
};
struct Rsp102001 : RspHead, FundBlock {};
struct Rsp102002 : RspHead {
  CResultTable storage;  // query_value
};
struct Rsp309901 : RspHead {
  std::string risk_degree, risk_degree2, risk_grade, margin_mem, margin_exch, debt_call, surplus, risk_curr_can_use,
      f_in_out_bal, risk_deg_yda, debt_call_yda, risk_days;
  CResultNode surplus_prod;
};
struct Rsp306901 : RspHead {
  CResultNode orders;  // query_value
};

void StructToJson(const Req102000& req, CReqJsonPacket& pkt);
void StructToJson(const Req102001& req, CReqJsonPacket& pkt);
void StructToJson(const Req102002& req, CReqJsonPacket& pkt);
void StructToJson(const Req309901& req, CReqJsonPacket& pkt);
void StructToJson(const Req306901& req, CReqJsonPacket& pkt);
void JsonToStruct(Rsp102000& rsp, const CRspJsonPacket& pkt);
void JsonToStruct(Rsp102001& rsp, const CRspJsonPacket& pkt);
void JsonToStruct(Rsp102002& rsp, const CRspJsonPacket& pkt);
void JsonToStruct(Rsp309901& rsp, const CRspJsonPacket& pkt);
void JsonToStruct(Rsp306901& rsp, const CRspJsonPacket& pkt);
