// The trading module's text lookups and cache texts: GetTips over the shipped Chinese
// language file (every pre-order list row asks it) beside the platform's profile reader, and
// the result table's text form at the size of an instrument cache (2,000 rows, 20 columns).
#include <benchmark/benchmark.h>

#include <string>

#include "LanguageMgr.h"
#include "ResultTable.h"
#include "UISettingMgr.h"
#include "plat/winbase.h"
#include "shipped_settings.h"

namespace {

zybench::ShippedSettings& Settings() {
  static zybench::ShippedSettings s("trade_bench");
  ZYNS::ui_setting_mgr.SetLanguageType(0);
  return s;
}

void GetTips(benchmark::State& state) {
  Settings();
  CLanguageMgr mgr;
  for (auto _ : state) benchmark::DoNotOptimize(mgr.GetTips("readysend", "未发送"));
}
BENCHMARK(GetTips)->Unit(benchmark::kMicrosecond);

void GetTips_Baseline(benchmark::State& state) {
  Settings();
  std::string file = ZYNS::ui_setting_mgr.GetLanguageFile();
  char buf[256];
  for (auto _ : state) {
    GetPrivateProfileStringA("Tips", "readysend", "未发送", buf, sizeof buf, file.c_str());
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(GetTips_Baseline)->Unit(benchmark::kMicrosecond);

CResultTable CacheTable() {
  CResultTable t;
  for (int c = 0; c < 20; ++c) t.AddColumn("column_" + std::to_string(c));
  for (int r = 0; r < 2000; ++r)
    for (int c = 0; c < 20; ++c) t.AddCell(r, "column_" + std::to_string(c), "v" + std::to_string(r * 20 + c));
  return t;
}

void ResultTable_Parse(benchmark::State& state) {
  std::string text = CacheTable().ToText();
  for (auto _ : state) {
    CResultTable t;
    t.Parse(text);
    benchmark::DoNotOptimize(t.GetRowCount());
  }
}
BENCHMARK(ResultTable_Parse)->Unit(benchmark::kMillisecond);

void ResultTable_ToText(benchmark::State& state) {
  CResultTable t = CacheTable();
  for (auto _ : state) benchmark::DoNotOptimize(t.ToText());
}
BENCHMARK(ResultTable_ToText)->Unit(benchmark::kMillisecond);

}  // namespace
