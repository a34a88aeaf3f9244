// Indicator evaluation over 10,000 bars: the fifteen shipped indicators with their defaults,
// and what one push recomputes on a K-line page (MA, VOL and MACD).
#include <Expresion.h>
#include <TechTarget.h>
#include <benchmark/benchmark.h>
#include <plat/paths.h>

#include <vector>

namespace {

// Times indicator calculation over a generated series of 10,000 bars. The bars come from a fixed
// integer walk, so runs see the same input: a bar opens at the previous close and moves by -30 to
// 30. Run looks the indicator codes up in a list loaded on first use, allocates the output lines
// once and times just the calculations.
std::vector<st_kline_data> Bars(int n) {
  std::vector<st_kline_data> r(n);
  int close = 300000;
  for (int i = 0; i < n; ++i) {
    st_kline_data& b = r[i];
    b.open = close;
    close += (int)((i * 7919) % 61) - 30;
    b.close = close;
    b.high = std::max(b.open, b.close) + (i % 13);
    b.low = std::min(b.open, b.close) - (i % 11);
    b.volume = 1000 + (UINT)((i * 311) % 4000);
  }
  return r;
}

CTechTargetList& Shipped() {
  static CTechTargetList list;
  // An empty list triggers the load, which happens during lookup and so stays outside the timed
  // loop.
  if (list.GetCount() == 0) list.Load(plat::to_windows_path(std::string(ZY_SOURCE_DIR) + "/bundle/Setting/QuoteCfg/tech.xml"));
  return list;
}

void Run(benchmark::State& state, const std::vector<const char*>& codes) {
  std::vector<st_kline_data> bars = Bars(10000);
  std::vector<const CTechTarget*> techs;
  for (const char* c : codes)
    if (const CTechTarget* t = Shipped().Find(c)) techs.push_back(t);
  // An unknown code leaves techs shorter than codes; stopping here avoids timing a smaller set and
  // indexing an empty lines below.
  if (techs.size() != codes.size()) {
    state.SkipWithError("shipped tech.xml not found");
    return;
  }
  std::vector<std::vector<st_tech_line_values>> lines;
  for (const CTechTarget* t : techs) lines.emplace_back(t->GetLineCount());
  for (auto _ : state) {
    for (size_t i = 0; i < techs.size(); ++i)
      CalcTechLines(techs[i], bars.data(), (UINT)bars.size(), true, lines[i].data(), techs[i]->GetLineCount());
    benchmark::DoNotOptimize(lines[0][0].values);
  }
}

void BM_FifteenIndicators10k(benchmark::State& state) {
  Run(state, {"MA", "BOLL", "VOL", "MACD", "KDJ", "RSI", "CR", "PSY", "WR", "DMA", "TRIX", "BIAS", "ARBR", "CCI", "DMI"});
}
BENCHMARK(BM_FifteenIndicators10k)->Unit(benchmark::kMillisecond);

void BM_PushRecalc10k(benchmark::State& state) { Run(state, {"MA", "VOL", "MACD"}); }
BENCHMARK(BM_PushRecalc10k)->Unit(benchmark::kMicrosecond);

}  // namespace
