// The login's cache load (every login runs it) from a ServerData.ini of 2,000 instruments,
// 200 varieties and 1,000 code-table rows, and the instrument picker's match over 2,000
// instruments (asked at every keystroke).
#include <benchmark/benchmark.h>

#include <string>

#include "CodeTableMgr.h"
#include "InstMgr.h"
#include "SettingMgr.h"
#include "StorInfoMgr.h"
#include "VarietyMgr.h"
#include "shipped_settings.h"

namespace {

struct CacheFolder {
  CacheFolder() : settings("trade_refdata_bench") {
    gSettingMgr.Init();
    CResultTable inst, var, codes;
    for (const char* c : {"prod_code", "prod_name", "variety_type", "variety_id", "tick", "upper_limit_value",
                          "lower_limit_value", "active_flag", "exch_unit", "measure_unit", "market_id"})
      inst.AddColumn(c);
    for (int r = 0; r < 2000; ++r) {
      const std::string code = "INST" + std::to_string(r);
      const char* values[] = {code.c_str(), "名称", "1", "Au9999", "0.01", "450", "380", "1", "kg", "1000",
                              r % 2 ? "00" : "02"};
      for (int c = 0; c < 11; ++c) inst.AddCell(r, inst.GetColumns()[c], values[c]);
    }
    for (const char* c : {"variety_id", "name", "abbr", "variety_type", "min_pickup", "pickup_base", "weight_unit",
                          "destroy_flag"})
      var.AddColumn(c);
    for (int r = 0; r < 200; ++r) {
      var.AddCell(r, "variety_id", "V" + std::to_string(r));
      var.AddCell(r, "name", "品种" + std::to_string(r));
      var.AddCell(r, "destroy_flag", "0");
    }
    for (const char* c : {"code_type", "code_id", "code_desc"}) codes.AddColumn(c);
    for (int r = 0; r < 1000; ++r) {
      codes.AddCell(r, "code_type", "type" + std::to_string(r % 20));
      codes.AddCell(r, "code_id", std::to_string(r));
      codes.AddCell(r, "code_desc", "描述" + std::to_string(r));
    }
    gInstMgr.SaveCache(inst.ToText(), true);
    gVarietyMgr.SaveCache(var.ToText(), true);
    gCodeTableMgr.SaveCache(codes.ToText(), true);
  }
  zybench::ShippedSettings settings;
};

CacheFolder& Folder() {
  static CacheFolder f;
  return f;
}

// LoadAll (true) without its fee step, which always asks the server.
void CacheLoad_AllManagers(benchmark::State& state) {
  Folder();
  for (auto _ : state) {
    bool ok = gCodeTableMgr.Load(true) && gVarietyMgr.Load(true) && gInstMgr.Load(true);
    gSubVarietyMgr.Load(true);
    CStorInfoMgr::GetInstance().Load(true);
    CCityInfoMgr::GetInstance().Load(true);
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(CacheLoad_AllManagers)->Unit(benchmark::kMillisecond);

void Inst_GetMatchInst(benchmark::State& state) {
  Folder();
  gInstMgr.Load(true);
  for (auto _ : state) {
    std::vector<InsInfo> out;
    gInstMgr.GetMatchInst(out, 1, 6, "st12");
    benchmark::DoNotOptimize(out.size());
  }
}
BENCHMARK(Inst_GetMatchInst)->Unit(benchmark::kMicrosecond);

}  // namespace
