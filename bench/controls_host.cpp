// Painting an element host of 500 texts, against cairo and pango drawing the same.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "BasicPrimitive.h"
#include "controls_bench_host.h"
#include "list_baseline.h"

namespace {

// 500 texts fill 50 rows of 10 columns, which end at y = 1049 and so fit the 1080 lines.
constexpr int kWidth = 1920, kHeight = 1080, kTexts = 500;

// The i-th text cell: 10 columns of 190 x 21.
RECT Cell(int i) {
  // The steps are 192 and 21 but a cell is 190 x 20, which leaves a gap of 2 to the right and 1
  // below. Text 499 gets column 9, row 49: x 1728 to 1918, y 1029 to 1049.
  int x = (i % 10) * 192, y = (i / 10) * 21;
  return RECT{x, y, x + 190, y + 20};
}

std::string GbkText(int i) { return i % 2 ? "成交量 " + std::to_string(i * 37) : "AU9999 " + std::to_string(i); }
std::string Utf8Text(int i) {
  return i % 2 ? std::string(reinterpret_cast<const char*>(u8"成交量 ")) + std::to_string(i * 37)
               : "AU9999 " + std::to_string(i);
}

void HostPaint500Texts(benchmark::State& state) {
  if (!zybench::LoadShippedTheme()) {
    state.SkipWithError("no theme");
    return;
  }
  zybench::ElementHost host("bench_host", kWidth, kHeight);
  std::vector<std::unique_ptr<ZYNS::CText>> texts;
  for (int i = 0; i < kTexts; ++i) {
    auto t = std::make_unique<ZYNS::CText>();
    // Fonts alternate between 0 and 1 and colours cycle through 121 to 123, so neighbouring texts
    // differ in both.
    t->SetFont(ZYNS::gdi_mgr.GetFontProperty(i % 2));
    t->SetColor(ZYNS::gdi_mgr.GetColorProperty(121 + i % 3));
    t->SetText(GbkText(i).c_str());
    t->SetStyle(ZYNS::em_text_vcenter);
    t->SetRect(Cell(i));
    t->SetParent(&host);
    texts.push_back(std::move(t));
  }
  for (auto _ : state) {
    // UpdateWindow paints at once, but only if something is invalid; without this call the loop
    // would time nothing.
    InvalidateRect(host.hwnd, nullptr, FALSE);
    UpdateWindow(host.hwnd);
  }
  // The texts go while the host they name as parent still has its window.
  texts.clear();
}
BENCHMARK(HostPaint500Texts)->Unit(benchmark::kMillisecond);

void HostPaint500Texts_Baseline(benchmark::State& state) {
  zybench::CairoText ct(kWidth, kHeight, "Sans 9");
  cairo_surface_t* surface = ct.surface;
  cairo_t* cr = ct.cr;
  PangoLayout* layout = ct.layout;
  std::vector<std::string> texts;
  for (int i = 0; i < kTexts; ++i) texts.push_back(Utf8Text(i));
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.07);  // the background fill
    cairo_paint(cr);
    for (int i = 0; i < kTexts; ++i) {
      RECT rc = Cell(i);
      cairo_set_source_rgb(cr, 0.8, (i % 3) * 0.3, 0.2);
      // The one layout takes a new text for each cell, so laying out the text is part of the
      // measured time.
      pango_layout_set_text(layout, texts[i].c_str(), -1);
      cairo_move_to(cr, rc.left, rc.top + 3);
      pango_cairo_show_layout(cr, layout);
    }
    cairo_surface_flush(surface);
  }
}
BENCHMARK(HostPaint500Texts_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
