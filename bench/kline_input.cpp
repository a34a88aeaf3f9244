// One drag step of one bar and one zoom step of the K-line view at 1920 x 1080 with 10,000
// bars loaded, each with its relayout, indicator ranges and the redraw.
#include <benchmark/benchmark.h>

#include <memory>

#include "MDC.h"
#include "kline_bench.h"

namespace {

using namespace kline_bench;

struct Fixture {
  Fixture() {
    view = MakeView(period, info);
    view->Scroll(-kBars / 2);  // the middle: no request for older bars
    dc.Attach(mdc.GetDC());
  }
  ~Fixture() { dc.Detach(); }
  void Redraw() {
    mdc.FillSolidMemDC(ZYNS::gdi_mgr.GetColorProperty(0)->GetColor());
    view->Draw(&dc);
    GdiFlush();
  }
  st_kline_period period;
  st_show_view_info info;
  std::unique_ptr<CKLineView> view;
  ZYNS::CMDC mdc{nullptr, kWidth, kHeight};
  CDC dc;
};

// What a drag by the threshold does: one bar towards older bars (and back on the next step).
void KLineDragStep(benchmark::State& state) {
  if (!Setup()) return state.SkipWithError("no theme or market");
  Fixture f;
  int n = 0;
  for (auto _ : state) {
    f.view->Scroll(n++ % 2 ? 1 : -1);
    f.Redraw();
  }
  state.counters["bars"] = f.view->GetVisibleCount();
}

// Up and Down in turn: one column-width step each time.
void KLineZoomStep(benchmark::State& state) {
  if (!Setup()) return state.SkipWithError("no theme or market");
  Fixture f;
  int n = 0;
  for (auto _ : state) {
    f.view->Zoom(n++ % 2 == 0);
    f.Redraw();
  }
  state.counters["bars"] = f.view->GetVisibleCount();
}

}  // namespace

BENCHMARK(KLineDragStep)->Unit(benchmark::kMillisecond);
BENCHMARK(KLineZoomStep)->Unit(benchmark::kMillisecond);
