// The trading transport's busiest work: reading a 1,000-row, 20-member list reply (Decode and
// JsonToTable) beside cJSON parsing and walking the same text with values copied to strings,
// and building the form of an order (MakeForm with its check code).
#include <benchmark/benchmark.h>
#include <cjson/cJSON.h>

#include <string>

#include "HttpComm.h"
#include "JsonReader.h"

namespace {

std::string ListReply() {
  std::string s = R"({"rsp_code":"ZY0000","rsp_msg":"ok","data":{"alm_result":[)";
  for (int r = 0; r < 1000; ++r) {
    s += r ? ",{" : "{";
    for (int c = 0; c < 20; ++c) {
      if (c) s += ",";
      s += "\"member_" + std::to_string(c) + "\":";
      s += c % 3 == 0 ? std::to_string(r * 1.25 + c) : "\"text " + std::to_string(r) + "\"";
    }
    s += "}";
  }
  return s + "]}}";
}

void ListReply_DecodeAndTable(benchmark::State& state) {
  const std::string text = ListReply();
  for (auto _ : state) {
    CRspJsonPacket rsp;
    rsp.Decode(text.c_str());
    CResultTable t;
    JsonToTable(rsp.Data(), t, "alm_result");
    benchmark::DoNotOptimize(t.GetRowCount());
  }
}
BENCHMARK(ListReply_DecodeAndTable)->Unit(benchmark::kMillisecond);

void JsonToTable_Baseline(benchmark::State& state) {
  const std::string text = ListReply();
  char buf[64];
  for (auto _ : state) {
    cJSON* root = cJSON_Parse(text.c_str());
    cJSON* rows = cJSON_GetObjectItem(cJSON_GetObjectItem(root, "data"), "alm_result");
    size_t n = 0;
    for (cJSON* row = rows ? rows->child : nullptr; row; row = row->next)
      for (cJSON* m = row->child; m; m = m->next) {
        std::string name = m->string, value;
        if (cJSON_IsString(m)) value = m->valuestring;
        else if (cJSON_IsNumber(m)) value = (snprintf(buf, sizeof buf, "%.2f", m->valuedouble), buf);
        n += name.size() + value.size();
      }
    cJSON_Delete(root);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(JsonToTable_Baseline)->Unit(benchmark::kMillisecond);

void OrderForm(benchmark::State& state) {
  const char* members[][2] = {{"oper_flag", "1"},      {"acct_no", "0100000001"}, {"cust_id", "0100000001"},
                              {"prod_code", "Au(T+D)"}, {"exch_code", "4041"},     {"bs", "b"},
                              {"entr_price", "420.50"}, {"entr_amount", "5"},      {"offset_flag", "0"},
                              {"deli_flag", ""},        {"market_id", "01"},       {"order_send_type", "1"},
                              {"local_order_no", "10000001"}};
  const std::string head = R"({"h_bank_no":"0000","h_branch_id":"B00101","h_session_id":"S-7f3a9c",)"
                           R"("h_term_id":"0000","h_term_type":"82","h_uid":"0100000001","h_area_code":"bj"})";
  for (auto _ : state) {
    CReqJsonPacket pkt;
    pkt.m_strExchCode = "400101";
    pkt.SetHead(head);
    for (auto& m : members) pkt.Body().Add(m[0], m[1]);
    std::string form;
    pkt.MakeForm(form, nullptr);
    benchmark::DoNotOptimize(form);
  }
}
BENCHMARK(OrderForm)->Unit(benchmark::kMicrosecond);

}  // namespace
