// A list repaint formats its prices: FormatNumberText and FormatPriceByInst over 10,000 prices,
// beside FormatNumber_Baseline (snprintf "%.2f" with the same grouping done by hand).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FormatHelper.h"
#include "InstMgr.h"
#include "OrderText.h"

namespace {

// Formats the same 10,000 prices in three ways: from number text, through an instrument lookup,
// and by hand. Prices() runs before each loop, so building the input is not timed.
const int kPrices = 10000;

std::vector<double> Prices() {
  std::vector<double> v;
  // Runs from 300 to about 123743.65, so the texts have three to six digits before the point, with
  // and without a comma.
  for (int i = 0; i < kPrices; ++i) v.push_back(300.0 + i * 12.3456);
  return v;
}

void FormatNumberText_10000(benchmark::State& state) {
  std::vector<std::string> texts;
  // FormatNumberText takes text, so the doubles are converted ahead of the timed loop.
  for (double p : Prices()) {
    char buf[64];
    snprintf(buf, sizeof buf, "%f", p);
    texts.push_back(buf);
  }
  for (auto _ : state)
    for (const std::string& t : texts) benchmark::DoNotOptimize(global_func::FormatNumberText(t, true, 2, 2));
}
BENCHMARK(FormatNumberText_10000)->Unit(benchmark::kMillisecond);

void FormatPriceByInst_10000(benchmark::State& state) {
  ProdCodeInfo au;
  au.insInfo = InsInfo("Au(T+D)", 1);
  au.dTick = 0.01;
  au.nMarket = 1;
  gInstMgr.AddInst(au);
  // Must match the code and number given to insInfo above for the lookup to find the instrument.
  const InsInfo key("Au(T+D)", 1);
  const std::vector<double> prices = Prices();
  for (auto _ : state)
    for (double p : prices) benchmark::DoNotOptimize(global_func::FormatPriceByInst(p, key));
  gInstMgr.Clear();
}
BENCHMARK(FormatPriceByInst_10000)->Unit(benchmark::kMillisecond);

void FormatNumber_Baseline(benchmark::State& state) {
  const std::vector<double> prices = Prices();
  for (auto _ : state)
    for (double p : prices) {
      char buf[64];
      const int n = snprintf(buf, sizeof buf, "%.2f", p);
      const char* dot = static_cast<const char*>(memchr(buf, '.', n));
      const int digits = dot ? static_cast<int>(dot - buf) : n;
      std::string out;
      out.reserve(n + digits / 3);
      for (int i = 0; i < digits; ++i) {
        // For 12345.68, digits is 5 and the comma falls at i = 2, giving 12,345.68. A minus sign
        // would count as a digit, so this relies on prices not being negative.
        if (i > 0 && (digits - i) % 3 == 0) out += ',';
        out += buf[i];
      }
      out.append(buf + digits, n - digits);
      benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(FormatNumber_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
