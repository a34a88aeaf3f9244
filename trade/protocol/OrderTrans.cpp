/*
 * Maps the order structs to and from the JSON packets of the trading transport. Each writer starts
 * with WriteReqCommon and then adds its own members; each reader fills the shared head with
 * ReadRspHead before it takes its fields from the data node. The member names are the protocol's,
 * so a renamed struct field must not change the string beside it. The paged query is the special
 * case: its request ends with caller-supplied conditions, and its reply has two shapes.
 */
#include "OrderTrans.h"

#include "JsonReader.h"
#include "TradeContext.h"

using trans::DataText;
using trans::Put;
using trans::PutInt;

// The price travels as text exactly as the caller formatted it, while the amount is written as an
// integer.
void StructToJson(const Req400101& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "acct_no", req.acct_no);
  Put(pkt, "cust_id", req.cust_id);
  Put(pkt, "prod_code", req.prod_code);
  Put(pkt, "exch_type", req.exch_type);
  Put(pkt, "entr_price", req.entr_price);
  PutInt(pkt, "entr_amount", req.entr_amount);
  Put(pkt, "match_type", req.match_type);
  Put(pkt, "client_serial_no", req.client_serial_no);
  Put(pkt, "b_market_id", req.b_market_id);
  Put(pkt, "bs", req.bs);
  Put(pkt, "offset_flag", req.offset_flag);
  Put(pkt, "cov_type", req.cov_type);
  Put(pkt, "deli_flag", req.deli_flag);
}

void JsonToStruct(Rsp400101& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  ZYNS::CcJSONNode data = pkt.Data();
  rsp.local_order_no = DataText(data, "local_order_no");
}

void StructToJson(const Req406101& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "order_no", req.order_no);
}

void StructToJson(const Req407101& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "acct_no", req.acct_no);
  Put(pkt, "prod_code", req.prod_code);
  Put(pkt, "cov_bs", req.cov_bs);
  Put(pkt, "cov_price", req.cov_price);
  PutInt(pkt, "cov_amount", req.cov_amount);
}

void JsonToStruct(Rsp407101& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  ZYNS::CcJSONNode data = pkt.Data();
  rsp.acct_no = DataText(data, "acct_no");
  rsp.cust_abbr = DataText(data, "cust_abbr");
  rsp.prod_code = DataText(data, "prod_code");
  rsp.remain_long = DataText(data, "remain_long");
  rsp.remain_short = DataText(data, "remain_short");
  rsp.cov_exch_fare = DataText(data, "cov_exch_fare");
  rsp.cov_surplus = DataText(data, "cov_surplus");
  rsp.can_use_bal = DataText(data, "can_use_bal");
}

void StructToJson(const Req600200& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  PutInt(pkt, "oper_flag", req.oper_flag);
  // The teller goes out before the branch, although the struct declares them the other way round.
  Put(pkt, "login_teller_id", req.login_teller_id);
  Put(pkt, "login_branch_id", req.login_branch_id);
  Put(pkt, "acct_no", req.acct_no);
  PutInt(pkt, "paginal_num", req.paginal_num);
  PutInt(pkt, "curr_page", req.curr_page);
  Put(pkt, "query_id", req.query_id);
  trans::PutArray(pkt, "alm_view_field", req.view_fields);
  // No rows, or more than one, end the request here without conditions. Any new fixed member must
  // therefore be added above this line, or it would be sent only with conditions.
  if (req.conditions.GetRowCount() != 1) return;
  // The column names of the row become the member names themselves, so the caller must use
  // protocol names in the table.
  for (const auto& cell : req.conditions.GetRow(0)) Put(pkt, cell.first.c_str(), cell.second);  // byte order
}

void JsonToStruct(Rsp600200& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  ZYNS::CcJSONNode data = pkt.Data();
  // Read once, so that page values and rows are taken from the same shape. The choice rests on the
  // session and not on the reply's content.
  const bool spd = gTradeContext.IsSpdCust();
  ZYNS::CcJSONNode pages = spd ? pkt.Root() : data;
  rsp.paginal_num = trans::DataInt(pages, "paginal_num");
  rsp.curr_page = trans::DataInt(pages, "curr_page");
  rsp.page_count = trans::DataInt(pages, "page_count");
  JsonToNode(data, rsp.rows, spd ? "query_value" : "alm_result");
}
