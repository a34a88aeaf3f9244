// A full repaint of the trade list (CMulLanListCtl) showing 40 rows of 12 columns with its
// header and image scroll bars under the shipped theme; against cairo and pango drawing the
// same cells straight.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <plat/winuser_dlg.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CustomListCtrl.h"
#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "list_baseline.h"
#include "shipped_settings.h"

namespace {

constexpr int kRows = 40, kCols = 12, kColWidth = 100, kRowHeight = 24, kHeadHeight = 23;
constexpr int kWidth = kCols * kColWidth + 20, kHeight = kHeadHeight + kRows * kRowHeight;

using zybench::GbkText;

void BM_MulLanListRepaint40x12(benchmark::State& state) {
  zybench::ShippedSettings settings("bench_trade_lists");
  settings.CopyImages();
  if (ZYNS::gdi_mgr.Init() != 1) {
    state.SkipWithError("no theme");
    return;
  }
  plat::DialogTemplate t(WS_POPUP | DS_SETFONT, 0, 0, 0, 10, 10, "", 9, "宋体");
  t.add("SysListView32", "", 1100, WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 5, 5);
  const std::vector<uint8_t> bytes = t.bytes();
  CDialog dlg;
  if (!dlg.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(bytes.data()), nullptr)) {
    state.SkipWithError("no dialog");
    return;
  }
  dlg.SetWindowPos(nullptr, 0, 0, kWidth + 2, kHeight + 2, SWP_NOZORDER);
  {
    ZYNS::CMulLanListCtl list;
    list.SubclassDlgItem(1100, &dlg);
    list.MoveWindow(0, 0, kWidth + 2, kHeight + 2);
    list.InitCtrl(list.m_hWnd);
    global_func::SetListCtrlStyle(&list, kRowHeight);
    std::vector<std::string> ids;
    for (int c = 0; c < kCols; ++c) {
      list.InsertColumn(c, c ? "最新价" : "品种", LVCFMT_RIGHT, kColWidth);
      ids.push_back("c" + std::to_string(c));
    }
    list.SetColumnIDs(ids);
    list.CreateScrollBars();
    for (int r = 0; r < 100; ++r) {
      list.InsertItemWithData(r, (DWORD_PTR)(r + 1));
      for (int c = 0; c < kCols; ++c) list.SetItemText(r, c, GbkText(r, c).c_str());
    }
    list.SortColumn(3, 0);
    list.SetItemState(5, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    dlg.ShowWindow(SW_SHOWNA);
    list.Invalidate(TRUE);
    list.UpdateWindow();
    HWND header = list.GetHeaderCtrl()->m_hWnd;
    for (auto _ : state) {
      InvalidateRect(list.m_hWnd, nullptr, FALSE);
      UpdateWindow(list.m_hWnd);
      UpdateWindow(header);
      UpdateWindow(list.GetVScrollBar().m_hWnd);
    }
    dlg.DestroyWindow();
  }
}
BENCHMARK(BM_MulLanListRepaint40x12)->Unit(benchmark::kMillisecond);

// The same cells drawn straight.
void BM_MulLanListRepaint40x12_Baseline(benchmark::State& state) {
  zybench::RunListBaseline(state, zybench::ListShape{kRows, kCols, kColWidth, kRowHeight, kHeadHeight}, &GbkText);
}
BENCHMARK(BM_MulLanListRepaint40x12_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
