#include "BankTrans.h"

#include <iomanip>
#include <sstream>

#include "JsonReader.h"

using trans::DataText;
using trans::Put;
using trans::PutInt;

void StructToJson(const Req302401& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "acct_no", req.acct_no);
}

void StructToJson(const Req302102& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "acct_no", req.acct_no);
  Put(pkt, "cust_id", req.cust_id);
  Put(pkt, "cust_abbr", req.cust_abbr);
  Put(pkt, "branch_id", req.branch_id);
  Put(pkt, "is_show_sub", req.is_show_sub);
  Put(pkt, "access_way", req.access_way);
  Put(pkt, "check_stat", req.check_stat);
  Put(pkt, "send_stat", req.send_stat);
  Put(pkt, "term_type", req.term_type);
  Put(pkt, "in_account_flag", req.in_account_flag);
}

void StructToJson(const ReqU02703& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "acct_no", req.acct_no);
}

void JsonToStruct(RspU02703& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  ZYNS::CcJSONNode data = pkt.Data();
  rsp.should_change_card = DataText(data, "should_change_card");
  rsp.change_type = DataText(data, "change_type");
}

void StructToJson(const ReqGB15& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "acct_no", req.acct_no);
}

void StructToJson(const ReqGB14& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "acct_no", req.acct_no);
}

void JsonToStruct(RspGB14& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  ZYNS::CcJSONNode data = pkt.Data();
  rsp.balance = DataText(data, "balance");
}

void StructToJson(const ReqGB11& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "acct_no", req.acct_no);
  Put(pkt, "bind_card_flag", req.bind_card_flag);
  Put(pkt, "exch_bal", req.exch_bal);
}

void JsonToStruct(RspGB11& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  ZYNS::CcJSONNode data = pkt.Data();
  rsp.serial_no = DataText(data, "serial_no");
}

void StructToJson(const ReqGB13& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "acct_no", req.acct_no);
  Put(pkt, "serial_no", req.serial_no);
}

void JsonToStruct(RspGB13& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  ZYNS::CcJSONNode data = pkt.Data();
  rsp.status = DataText(data, "status");
}

void StructToJson(const ReqGB12& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "acct_no", req.acct_no);
  Put(pkt, "bind_card_flag", req.bind_card_flag);
  Put(pkt, "call_back_url", req.call_back_url);
  Put(pkt, "exch_bal", req.exch_bal);
}

void JsonToStruct(RspGB12& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  ZYNS::CcJSONNode data = pkt.Data();
  rsp.url = DataText(data, "url");
}

void StructToJson(const ReqGB2102& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "acct_no", req.acct_no);
  Put(pkt, "access_way", req.access_way);
  Put(pkt, "exch_bal", req.exch_bal);
  Put(pkt, "call_back_url", req.call_back_url);
  PutInt(pkt, "oper_flag", req.oper_flag);
}

void JsonToStruct(RspGB2102& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  ZYNS::CcJSONNode data = pkt.Data();
  rsp.url = DataText(data, "url");
}

void JsonToStruct(Rsp302401& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  rsp.bank_no = DataText(pkt.Data(), "bank_no");
}

void StructToJson(const Req302101& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  PutInt(pkt, "oper_flag", req.oper_flag);
  Put(pkt, "acct_no", req.acct_no);
  Put(pkt, "access_way", req.access_way);
  std::ostringstream amount;
  amount << std::fixed << std::setprecision(8) << std::left << req.exch_bal;
  Put(pkt, "exch_bal", amount.str());
  Put(pkt, "fund_pwd", req.fund_pwd);
  Put(pkt, "card_pwd", req.card_pwd);
  Put(pkt, "token_key", req.token_key);
}

void JsonToStruct(Rsp302101& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  (void)pkt.Data();  // looked up, not read
}

void JsonToStruct(Rsp302102& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  JsonToNode(pkt.Data(), rsp.flows, "query_value");
}

void JsonToStruct(RspGB15& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  JsonToTable(pkt.Data(), rsp.cards, "alm_result");
}
