// A full repaint of a list view showing 40 rows and 12 columns of GBK texts in the default
// theme style, with a selected row and a sorted column; against cairo and pango drawing the
// same cells straight.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "NormListView.h"
#include "list_baseline.h"
#include "controls_bench_host.h"

namespace {

constexpr int kRows = 40, kCols = 12, kColWidth = 100, kRowHeight = 28, kHeadHeight = 25;
constexpr int kWidth = kCols * kColWidth + 20, kHeight = kHeadHeight + kRows * kRowHeight;

using zybench::GbkText;

void BM_NormListViewRepaint40x12(benchmark::State& state) {
  if (!zybench::LoadShippedTheme()) {
    state.SkipWithError("no theme");
    return;
  }
  zybench::ElementHost host("bench_list_host", kWidth, kHeight);
  {
    ZYNS::st_list_field_cfg_info field;  // default style: every id -1
    field.style.format = DT_SINGLELINE | DT_VCENTER | DT_RIGHT;
    ZYNS::CNormListView view(host.hwnd, nullptr);
    view.SetParent(&host);
    ZYNS::CNormList* list = view.GetListVas();
    for (int c = 0; c < kCols; ++c) {
      auto* prop = ZYNS::CNormCellProperty::New();
      prop->m_nWidth = kColWidth;
      prop->m_pFieldCfg = &field;
      prop->m_pList = list;
      list->InsertCol(c, c + 1, prop);
      list->GetHeadCell(c)->SetText(c ? "最新价" : "品种");
    }
    for (int r = 0; r < 100; ++r) {
      list->InsertItem(-1, r + 1);
      for (int c = 0; c < kCols; ++c) list->SetItemText(c, r, GbkText(r, c).c_str());
    }
    list->SetSort(TRUE);
    list->DoClickHeadCol(3);
    list->SetSelRow(5, TRUE, FALSE);
    view.SetRect(CRect(0, 0, kWidth, kHeight));
    UpdateWindow(host.hwnd);
    for (auto _ : state) {
      InvalidateRect(host.hwnd, nullptr, FALSE);
      UpdateWindow(host.hwnd);
    }
  }
}
BENCHMARK(BM_NormListViewRepaint40x12)->Unit(benchmark::kMillisecond);

// The same cells drawn straight.
void BM_NormListViewRepaint40x12_Baseline(benchmark::State& state) {
  zybench::RunListBaseline(state, zybench::ListShape{kRows, kCols, kColWidth, kRowHeight, kHeadHeight}, &GbkText);
}
BENCHMARK(BM_NormListViewRepaint40x12_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
