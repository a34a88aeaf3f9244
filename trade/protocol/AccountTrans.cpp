#include "AccountTrans.h"

#include "JsonReader.h"

using trans::DataText;
using trans::Put;
using trans::PutInt;

void StructToJson(const Req102000& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  PutInt(pkt, "oper_flag", req.oper_flag);
  Put(pkt, "acct_no", req.acct_no);
  Put(pkt, "is_check_stat", req.is_check_stat);
  Put(pkt, "qry_fund", req.qry_fund);
  Put(pkt, "qry_surplus", req.qry_surplus);
  Put(pkt, "qry_storage", req.qry_storage);
  Put(pkt, "qry_defer", req.qry_defer);
  Put(pkt, "qry_ls_margin", req.qry_ls_margin);
}

void StructToJson(const Req102001& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "acct_no", req.acct_no);
}

void StructToJson(const Req102002& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "acct_no", req.acct_no);
}

void StructToJson(const Req309901& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
}

void StructToJson(const Req306901& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "acct_no", req.acct_no);
  Put(pkt, "instid", req.instid);
  Put(pkt, "start_date", req.start_date);
  Put(pkt, "end_date", req.end_date);
}

namespace {
const char* const kStorKeys[] = {"variety_id", "curr_amt",   "curr_can_use", "curr_can_get", "day_deposit",
                                 "day_draw",   "buy_amt",    "sell_amt",     "entr_amt",     "app_froz_amt",
                                 "impawn_in",  "impawn_out", "storage_price"};
const char* const kStorColumns[] = {"s_variety_id",    "s_curr_amt",      "s_can_use_amt",   "s_can_get_amt",
                                    "s_day_deposit",   "s_day_draw",      "s_real_buy_amt",  "s_real_sell_amt",
                                    "s_entr_sell_amt", "s_app_froz_amt",  "s_impawn_in",     "s_impawn_out",
                                    "s_unit_cost"};
const char* const kDeferKeys[] = {
    "prod_code",        "long_amt",         "short_amt",         "can_use_long",      "can_use_short",
    "day_open_long",    "day_open_short",   "day_cov_long",      "day_cov_short",     "day_deli_long",
    "deli_short_amt",   "day_cov_long_froz", "day_cov_short_froz", "deli_long_froz",   "deli_short_froz",
    "long_open_price",  "short_open_price", "long_posi_price",   "short_posi_price",  "long_margin",
    "short_margin",     "last_settle_price", "day_settle_price"};
const char* const kDeferColumns[] = {
    "td_prod_code",           "td_long_amt",             "td_short_amt",           "td_can_use_long",
    "td_can_use_short",       "td_day_open_long",        "td_day_open_short",      "td_day_cov_long",
    "td_day_cov_short",       "td_day_deli_long",        "td_day_deli_short",      "td_day_cov_long_froz",
    "td_day_cov_short_froz",  "td_day_deli_long_forz",   "td_day_deli_short_forz", "td_long_open_avg_price",
    "td_short_open_avg_price", "td_long_posi_avg_price", "td_short_posi_avg_price", "td_long_margin",
    "td_short_margin",        "td_last_settle_price",    "td_day_settle_price"};
const char* const kMarginColumns[] = {"long_short", "ls_group_id", "sum_b_margin", "sum_m_margin"};
static_assert(sizeof(kStorKeys) == sizeof(kStorColumns) && sizeof(kDeferKeys) == sizeof(kDeferColumns));

void ReadFund(FundBlock& f, const ZYNS::CcJSONNode& data) {
  std::string* fields[] = {&f.user_id,     &f.currency_id, &f.curr_bal,      &f.curr_can_use, &f.curr_can_get,
                           &f.in_bal,      &f.out_bal,     &f.real_buy,      &f.real_sell,    &f.exch_froz_bal,
                           &f.posi_margin, &f.base_margin, &f.take_margin,   &f.stor_margin,  &f.pt_reserve,
                           &f.ag_margin,   &f.forward_froz, &f.exch_fare,    &f.float_surplus};
  static const char* const kKeys[] = {"user_id",     "currency_id", "curr_bal",    "curr_can_use", "curr_can_get",
                                      "in_bal",      "out_bal",     "real_buy",    "real_sell",    "exch_froz_bal",
                                      "posi_margin", "base_margin", "take_margin", "stor_margin",  "pt_reserve",
                                      "ag_margin",   "forward_froz", "exch_fare",  "float_surplus"};
  static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == 19);
  for (int i = 0; i < 19; ++i) *fields[i] = DataText(data, kKeys[i]);
}

void ReadStorage(const ZYNS::CcJSONNode& data, const char* member, CResultTable& table) {
  trans::ReadFixedTable(data, member, kStorKeys, kStorColumns, 13, table);
}
}  // namespace

void JsonToStruct(Rsp102000& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  ZYNS::CcJSONNode data = pkt.Data();
  ReadFund(rsp, data);
  ReadStorage(data, "query_value_stor", rsp.storage);
  trans::ReadFixedTable(data, "query_value_defer", kDeferKeys, kDeferColumns, 23, rsp.defer);
  trans::ReadFixedTable(data, "query_value_ls_margin", kMarginColumns, kMarginColumns, 4, rsp.ls_margin);
}

void JsonToStruct(Rsp102001& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  ReadFund(rsp, pkt.Data());
}

void JsonToStruct(Rsp102002& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  ReadStorage(pkt.Data(), "query_value", rsp.storage);
}

void JsonToStruct(Rsp309901& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  ZYNS::CcJSONNode data = pkt.Data();
  std::string* fields[] = {&rsp.risk_degree,  &rsp.risk_degree2,      &rsp.risk_grade,   &rsp.margin_mem,
                           &rsp.margin_exch,  &rsp.debt_call,         &rsp.surplus,      &rsp.risk_curr_can_use,
                           &rsp.f_in_out_bal, &rsp.risk_deg_yda,      &rsp.debt_call_yda, &rsp.risk_days};
  static const char* const kKeys[] = {"risk_degree",  "risk_degree2", "risk_grade",    "margin_mem",
                                      "margin_exch",  "debt_call",    "surplus",       "risk_curr_can_use",
                                      "f_in_out_bal", "risk_deg_yda", "debt_call_yda", "risk_days"};
  for (int i = 0; i < 12; ++i) *fields[i] = DataText(data, kKeys[i]);
  JsonToNode(data, rsp.surplus_prod, "surplus_prod");
}

void JsonToStruct(Rsp306901& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  JsonToNode(pkt.Data(), rsp.orders, "query_value");
}
