// The busiest packets: a deferred-quotation push packet of 40 pairs decoded and encoded (many
// times a second per instrument), the 600200 reader over a 500-row page and the 102000 reader
// over a full account answer.
#include <benchmark/benchmark.h>

#include <string>

#include "AccountTrans.h"
#include "BroadcastPacket.h"
#include "OrderTrans.h"

namespace {

// Times packet decoding, encoding and conversion to structs, with the input text built once before
// each loop. The push runs share this packet, whose two named fields and 38 prices make the 40
// pairs. The two readers build a JSON answer by hand, then decode it and pass it to JsonToStruct
// on every iteration.
std::string QuotationPacket() {
  CBroadcastPacket p;
  p.SetValue("ApiName", "onRecvDeferQuotation");
  p.SetValue("instID", "Au(T+D)");
  for (int i = 0; i < 38; ++i) p.SetValue(("price_" + std::to_string(i)).c_str(), 420.25 + i);
  int n = 0;
  return p.Encode(&n);
}

void Push_Decode(benchmark::State& state) {
  const std::string wire = QuotationPacket();
  for (auto _ : state) {
    // A new packet each time, so no pairs from the previous decode remain.
    CBroadcastPacket p;
    p.Decode(wire.c_str(), static_cast<int>(wire.size()));
    benchmark::DoNotOptimize(p.GetName());
  }
}
BENCHMARK(Push_Decode)->Unit(benchmark::kMicrosecond);

void Push_Encode(benchmark::State& state) {
  CBroadcastPacket p;
  const std::string wire = QuotationPacket();
  p.Decode(wire.c_str(), static_cast<int>(wire.size()));
  int n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(p.Encode(&n));
}
BENCHMARK(Push_Encode)->Unit(benchmark::kMicrosecond);

void Page600200_Read(benchmark::State& state) {
  std::string text = R"({"rsp_code":"ZY0000","rsp_msg":"ok","data":{"paginal_num":"500","curr_page":"1",)"
                     R"("page_count":"1","alm_result":[)";
  // Commas go before every row and cell but the first, since JSON allows no trailing comma. Row 0
  // holds v0 to v19, row 1 starts at v20, and the last cell is v9999.
  for (int r = 0; r < 500; ++r) {
    text += r ? ",[" : "[";
    for (int c = 0; c < 20; ++c) text += (c ? "," : "") + std::string("\"v") + std::to_string(r * 20 + c) + "\"";
    text += "]";
  }
  text += "]}}";
  for (auto _ : state) {
    // Packet and result are created anew, so their allocation and release are part of the time.
    CRspJsonPacket pkt;
    pkt.Decode(text.c_str());
    Rsp600200 rsp;
    JsonToStruct(rsp, pkt);
    benchmark::DoNotOptimize(rsp.rows.GetChildCount());
  }
}
BENCHMARK(Page600200_Read)->Unit(benchmark::kMillisecond);

void Account102000_Read(benchmark::State& state) {
  // Amounts come both as bare numbers and as quoted text, so the reader meets both forms.
  std::string text = R"({"rsp_code":"ZY0000","rsp_msg":"ok","data":{"curr_bal":1000000.5,"curr_can_use":"900000",)"
                     R"("query_value_stor":[)";
  for (int r = 0; r < 20; ++r)
    text += std::string(r ? "," : "") + R"({"variety_id":"V)" + std::to_string(r) + R"(","curr_amt":1000,"storage_price":400.5})";
  text += R"(],"query_value_defer":[)";
  // 40 deferred rows that differ only in their code, after 20 storage rows built the same way.
  for (int r = 0; r < 40; ++r)
    text += std::string(r ? "," : "") + R"({"prod_code":"P)" + std::to_string(r) +
            R"(","long_amt":3,"short_amt":1,"long_open_price":420.5,"short_open_price":421,"long_margin":12000})";
  text += R"(],"query_value_ls_margin":[{"long_short":"1","ls_group_id":"G1","sum_b_margin":1,"sum_m_margin":2}]}})";
  for (auto _ : state) {
    CRspJsonPacket pkt;
    pkt.Decode(text.c_str());
    Rsp102000 rsp;
    JsonToStruct(rsp, pkt);
    benchmark::DoNotOptimize(rsp.defer.GetRowCount());
  }
}
BENCHMARK(Account102000_Read)->Unit(benchmark::kMillisecond);

}  // namespace
