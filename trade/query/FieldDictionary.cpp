// The field-format dictionary: the display format id of each field key of the server's result
// tables, and the few queries that show one field in their own way.
#include <map>
#include <string>
#include <utility>

#include "ListBase.h"

namespace {

typedef std::pair<const char*, int> Entry;

// 161 insertions of 159 keys, in this order; a repeated key keeps its first entry.
const Entry kFieldEntries[] = {
    {"impawn_flag", 1}, {"apply_stat", 1}, {"b_impawn_stat", 1}, {"b_c_impawn_stat", 1}, {"c_impawn_stat", 1},
    {"impawn_stat", 1}, {"check_stat", 1}, {"term_type", 1}, {"c_term_type", 1}, {"o_term_type", 1},
    {"e_term_type", 1}, {"b_c_lend_stat", 1}, {"c_lend_stat", 1}, {"b_lend_stat", 1}, {"lend_stat", 1},
    {"send_stat", 1}, {"b_send_stat", 1}, {"b_sheet_stat", 1}, {"lend_type", 1}, {"lend_flag", 1},
    {"b_pickup_type", 1}, {"cert_type", 1}, {"cert_type_id", 1}, {"trade_state", 1}, {"etf_bind_flag", 1},
    {"draw_type", 1}, {"state", 1}, {"offset_exch_type", 1}, {"exch_code", 1}, {"auto_send_comp", 1},
    {"b_etf_trade_type", 1}, {"trans_type", 1}, {"fee_code", 1}, {"sub_fee_code", 1}, {"order_type", 1},
    {"fc_order_state", 1}, {"b_etf_bind_flag", 1}, {"b_etf_trade_state", 1}, {"offset_stat", 1},
    {"charge_stat", 1}, {"offset_prod_type", 1}, {"b_variety_type", 1}, {"yes_no", 1},
    {"offset_prod_stat", 1}, {"forex_type", 1}, {"currency_id", 1}, {"pledge_state", 1}, {"delegate_type", 1},
    {"entr_price_type", 1}, {"trigger_condition", 1}, {"trigger_value_type", 1}, {"trigger_status", 1},
    {"send_status", 1},
    // inserted a second time; the first entry stays
    {"e_term_type", 1}, {"b_variety_type", 1},
    {"lend_bal", 2}, {"trade_draw", 2}, {"self_draw", 2}, {"take_margin", 2}, {"app_amount", 2},
    {"weight1", 2}, {"weight2", 2}, {"weight3", 2}, {"weight4", 2}, {"weight5", 2}, {"total_weight", 2},
    {"total_volume", 2}, {"volume", 2}, {"lend_rate", 2}, {"quantity", 2}, {"effectivequantity", 2},
    {"deliveryquantity", 2}, {"breachdealquantity", 2}, {"duequantity", 2}, {"tradefeerate", 2},
    {"tradefee", 2}, {"gujiaamount", 2}, {"zhehouamount", 2}, {"auto_send_price", 2}, {"entr_price", 2},
    {"price", 2}, {"entr_amt", 2}, {"remain_amount", 2}, {"exch_fare", 2}, {"case_bal", 2},
    {"froz_trans_fee", 2}, {"froz_diff_fee", 2}, {"real_case_bal", 2}, {"etf_exch_fare", 2},
    {"froz_case_bal", 2}, {"std_amount", 2}, {"real_amount", 2}, {"warehourse_bal", 2}, {"fee_value", 2},
    {"exch_price", 2}, {"pledge_fee", 2}, {"trigger_value", 2},
    {"froz_amt", 3}, {"offset_froz", 3},
    {"due_date", 4}, {"o_date", 4}, {"c_date", 4}, {"start_date", 4}, {"exch_date", 4}, {"app_date", 4},
    {"app_end_date", 4}, {"cancel_date", 4}, {"appdate", 4}, {"duedate", 4}, {"actualduedate", 4},
    {"submitdate", 4}, {"transdate", 4}, {"create_date", 4}, {"terminate_date", 4}, {"send_date", 4},
    {"entr_date", 4}, {"match_date", 4}, {"effect_date", 4}, {"trans_date", 4}, {"fee_date", 4},
    {"liqu_date", 4},
    {"app_time", 5}, {"cancel_time", 5}, {"apptime", 5}, {"e_exch_time", 5}, {"c_exch_time", 5},
    {"send_time", 5}, {"entr_time", 5}, {"match_time", 5}, {"trans_time", 5},
    {"variety_id", 6}, {"prod_code", 6},
    {"stor_id", 7},
    {"city_code", 8},
    {"etf_id", 9},
    {"prod_code1", 10}, {"prod_code2", 10}, {"prod_code3", 10}, {"prod_code4", 10}, {"prod_code5", 10},
    {"order_price", 11}, {"match_avg_price", 11}, {"then_avail_bal", 11}, {"then_profit_loss", 11},
    {"then_total_margin", 11}, {"loan_bal", 11}, {"apply_bal", 11}, {"offset_bal", 11},
    {"today_offset_quota", 11}, {"breach_bal", 11}, {"breach_exchange", 11}, {"discount_rate", 11},
    {"exch_bal", 11}, {"deal_bal", 11},
    {"f_offset_quota", 12}, {"f_avaliable_offset_quota", 12}, {"f_used_offset_quota", 12},
    {"f_offset_entr_margin", 12},
    {"then_risk", 14},
    {"offset_id", 15},
    {"trigger_time", 16},
};

const struct {
  const char* query;
  const char* field;
  int id;
} kQueryEntries[] = {
    {"ConditionOrderTradeHis", "o_date", 5}, {"ImpawnDetail", "impawn_std_amt", 17},
    {"LendDetail", "lend_std_amt", 17},     {"ImpawnCancelDetail", "impawn_std_amt", 17},
    {"LendReturnDetail", "c_lend_amt", 17}, {"FpCustBreach", "volume", 17},
};

struct Dictionary {
  std::map<std::string, int> fields;
  std::map<std::string, std::map<std::string, int>> queries;
  Dictionary() {
    for (const Entry& e : kFieldEntries) fields.insert({e.first, e.second});
    for (const auto& q : kQueryEntries) queries[q.query].insert({q.field, q.id});
  }
};

}  // namespace

int CListBase::BuildCodeDictionary(const std::string& fieldKey, const std::string& queryName) {
  // Built on the first call (thread-safe static), read-only afterwards.
  static const Dictionary dict;
  if (!queryName.empty()) {
    auto q = dict.queries.find(queryName);
    if (q != dict.queries.end()) {
      auto f = q->second.find(fieldKey);
      if (f != q->second.end()) return f->second;
    }
  }
  auto f = dict.fields.find(fieldKey);
  return f == dict.fields.end() ? 0 : f->second;
}
