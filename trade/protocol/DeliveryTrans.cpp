/*
 * Translates between the plain request and response structs and the JSON packets. Each writer
 * calls WriteReqCommon first and then adds its own members; each reader takes the head through
 * ReadRspHead and then picks its members from the packet's data node. The functions keep no state,
 * so each transaction can be changed without touching the others. The quoted member names are the
 * contract with the server and must stay as they are, odd spellings included.
 */
#include "DeliveryTrans.h"

#include "JsonReader.h"

using trans::DataText;
using trans::Put;
using trans::PutInt;

void StructToJson(const Req510101& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  // The one numeric member here, hence PutInt; sheet numbers, amounts and dates are held as text
  // and go through Put unchanged.
  PutInt(pkt, "oper_flag", req.oper_flag);
  Put(pkt, "local_sheet_no", req.local_sheet_no);
  Put(pkt, "sheet_no", req.sheet_no);
  Put(pkt, "acct_no", req.acct_no);
  Put(pkt, "cust_id", req.cust_id);
  Put(pkt, "variety_id", req.variety_id);
  Put(pkt, "app_amount", req.app_amount);
  Put(pkt, "city_code", req.city_code);
  Put(pkt, "stor_id", req.stor_id);
  Put(pkt, "take_man", req.take_man);
  Put(pkt, "cert_type_id", req.cert_type_id);
  Put(pkt, "cert_num", req.cert_num);
  Put(pkt, "app_pwd", req.app_pwd);
  Put(pkt, "app_record", req.app_record);
  Put(pkt, "take_date", req.take_date);
  Put(pkt, "start_date", req.start_date);
  Put(pkt, "end_date", req.end_date);
  Put(pkt, "lend_check_no", req.lend_check_no);
}

void StructToJson(const Req504101& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "branch_id", req.branch_id);
  Put(pkt, "year", req.year);
  // The order of these calls sets the order of the members, not the struct, which declares
  // is_search_usefull before search_num.
  Put(pkt, "search_num", req.search_num);
  Put(pkt, "is_search_usefull", req.is_search_usefull);
}

void StructToJson(const Req510301& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "local_sheet_no", req.local_sheet_no);
  Put(pkt, "sheet_no", req.sheet_no);
  Put(pkt, "acct_no", req.acct_no);
  Put(pkt, "cust_id", req.cust_id);
  Put(pkt, "start_date", req.start_date);
  Put(pkt, "end_date", req.end_date);
}

void StructToJson(const Req600501& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "report_id", req.report_id);
  Put(pkt, "c_rdlc_ver", req.c_rdlc_ver);
}

void StructToJson(const Req409101& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "prod_code", req.prod_code);
  Put(pkt, "start_date", req.start_date);
  Put(pkt, "end_date", req.end_date);
}

void JsonToStruct(Rsp504101& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  ZYNS::CcJSONNode data = pkt.Data();
  rsp.year = DataText(data, "year");
  rsp.branch_id = DataText(data, "branch_id");
  // The dates are a list, so they are read into a result node instead of a text.
  JsonToValues(data, rsp.dates, "query_value");
}

void JsonToStruct(Rsp600501& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  ZYNS::CcJSONNode data = pkt.Data();
  rsp.report_id = DataText(data, "report_id");
  rsp.report_name = DataText(data, "report_name");
  rsp.cell_num = trans::DataInt(data, "cell_num");
  rsp.cell_inv_width = trans::DataInt(data, "cell_inv_width");
  rsp.cell_inv_height = trans::DataInt(data, "cell_inv_height");
  rsp.s_rdlc_ver = DataText(data, "s_rdlc_ver");
  // The two nodes are read differently: alm_data_source through JsonToValues, alm_options through
  // JsonToNode. Swapping the calls would change how the members are interpreted.
  JsonToValues(data, rsp.data_sources, "alm_data_source");
  JsonToNode(data, rsp.options, "alm_options");
}

void StructToJson(const Req600701& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "exch_date", req.exch_date);
  // The node is written as an array member, under a name that differs from the field's.
  trans::PutArray(pkt, "alm_ds_list", req.data_sources);
}

void JsonToStruct(Rsp600701& rsp, const CRspJsonPacket& pkt) {
  static const char* const kDaily[10] = {"Title", "AcctSettleRisk", "AcctSettleFund", "AcctSettleFundDetail",
                                         "AcctSettleStorage", "AcctSettleForward", "AcctSettleDefer",
                                         "AcctSettleSurplus", "AcctSettleMatchFlow", "AcctSettleFundInOutFlow"};
  // Both lists are parallel: position i fills tables[i] in either case, so a new entry needs the
  // same place in both. The nullptr entries at 5, 8 and 9 mark tables without a monthly member;
  // these stay as they were.
  static const char* const kMonthly[10] = {"TitleMonth", "AcctSettleRiskMonth", "AcctSettleFundMonth",
                                           "AcctSettleFundDetailMonth", "AcctSettleStorageMonth", nullptr,
                                           "AcctSettleDeferMonth", "AcctSettleSurplusMonth", nullptr, nullptr};
  ReadRspHead(rsp, pkt);
  ZYNS::CcJSONNode data = pkt.Data();
  // The presence of Title decides for the whole set, so daily and monthly members are never mixed.
  // Data with neither title is read by the monthly names.
  const char* const* members = data.FindItem("Title") ? kDaily : kMonthly;
  for (int i = 0; i < 10; ++i)
    if (members[i]) JsonToTable(data, rsp.tables[i], members[i]);
}
