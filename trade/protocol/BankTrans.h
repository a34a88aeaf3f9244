// Fund transfer and bank transactions: the bank link (302401, 302101, 302102, U02703) and the bank
// electronic account of "spd" customers (GB15, GB14, GB11, GB13, GB12, GB2102).
// Writers add string members in the order sent; readers read data with the empty default and
// never fail.
#pragma once
#include <string>

#include "TransCodec.h"

struct Req302401 {
  std::string acct_no;
};

struct Req302102 {
  std::string acct_no;
  std::string cust_id;
  std::string cust_abbr;
  std::string branch_id;
  std::string is_show_sub;
  std::string access_way;
  std::string check_stat;
  std::string send_stat;
  std::string term_type;
  std::string in_account_flag;
};

struct ReqU02703 {
  std::string acct_no;
};

struct RspU02703 : RspHead {
  std::string should_change_card, change_type;
};

struct ReqGB15 {
  std::string acct_no;
};

struct ReqGB14 {
  std::string acct_no;
};

struct RspGB14 : RspHead {
  std::string balance;
};

struct ReqGB11 {
  std::string acct_no;
  std::string exch_bal;
  std::string bind_card_flag;
};

struct RspGB11 : RspHead {
  std::string serial_no;
};

struct ReqGB13 {
  std::string acct_no;
  std::string serial_no;
};

struct RspGB13 : RspHead {
  std::string status;
};

struct ReqGB12 {
  std::string acct_no;
  std::string exch_bal;
  std::string bind_card_flag;
  std::string call_back_url;
};

struct RspGB12 : RspHead {
  std::string url;
};

struct ReqGB2102 {
  int oper_flag = 0;
  std::string acct_no;
  std::string access_way;
  std::string exch_bal;
  std::string call_back_url;
};

struct RspGB2102 : RspHead {
  std::string url;
};

struct Rsp302401 : RspHead {
  std::string bank_no;
  std::string in_pwd_rule, out_pwd_rule;  // set by the transfer dialog from system parameters
};
struct Req302101 {
  int oper_flag = 0;
  std::string acct_no, access_way;
  double exch_bal = 0.0;  // fixed notation, 8 decimals on the wire
  std::string fund_pwd, card_pwd, token_key;
};
struct Rsp302101 : RspHead {};
struct Rsp302102 : RspHead {
  CResultNode flows;  // query_value
};
struct RspGB15 : RspHead {
  CResultTable cards;  // alm_result
};

void StructToJson(const Req302401& req, CReqJsonPacket& pkt);
void StructToJson(const Req302102& req, CReqJsonPacket& pkt);
void StructToJson(const ReqU02703& req, CReqJsonPacket& pkt);
void JsonToStruct(RspU02703& rsp, const CRspJsonPacket& pkt);
void StructToJson(const ReqGB15& req, CReqJsonPacket& pkt);
void StructToJson(const ReqGB14& req, CReqJsonPacket& pkt);
void JsonToStruct(RspGB14& rsp, const CRspJsonPacket& pkt);
void StructToJson(const ReqGB11& req, CReqJsonPacket& pkt);
void JsonToStruct(RspGB11& rsp, const CRspJsonPacket& pkt);
void StructToJson(const ReqGB13& req, CReqJsonPacket& pkt);
void JsonToStruct(RspGB13& rsp, const CRspJsonPacket& pkt);
void StructToJson(const ReqGB12& req, CReqJsonPacket& pkt);
void JsonToStruct(RspGB12& rsp, const CRspJsonPacket& pkt);
void StructToJson(const ReqGB2102& req, CReqJsonPacket& pkt);
void JsonToStruct(RspGB2102& rsp, const CRspJsonPacket& pkt);
void JsonToStruct(Rsp302401& rsp, const CRspJsonPacket& pkt);
void StructToJson(const Req302101& req, CReqJsonPacket& pkt);
void JsonToStruct(Rsp302101& rsp, const CRspJsonPacket& pkt);
void JsonToStruct(Rsp302102& rsp, const CRspJsonPacket& pkt);
void JsonToStruct(RspGB15& rsp, const CRspJsonPacket& pkt);
