// The main window's layout on a size change: the bars and the tab bar moved and repainted up to
// the pixels presented, against cairo and pango filling and writing the same into an image.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <plat/paths.h>
#include <plat/userheadless.h>

#include <string>
#include <vector>

#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "KWTRDlg.h"
#include "list_baseline.h"
#include "NameMgr.h"
#include "UISettingMgr.h"

namespace {

const SIZE kSizes[] = {{1200, 750}, {1600, 900}};

void MainFrameResize(benchmark::State& state) {
  ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(std::string(ZY_DIST_DIR) + "/").c_str());
  ZYNS::RegisterGlobalMessages();
  if (!ZYNS::name_mgr.Init() || !ZYNS::gdi_mgr.Init()) {
    state.SkipWithError("no theme");
    return;
  }
  CKWTRDlg dlg(nullptr);
  if (!dlg.Create(CKWTRDlg::IDD, nullptr)) {
    state.SkipWithError("no main dialog");
    return;
  }
  dlg.ShowWindow(SW_SHOW);
  plat::headless::pump();
  int turn = 0;
  for (auto _ : state) {
    const SIZE s = kSizes[turn++ % 2];
    dlg.SetWindowPos(nullptr, 0, 0, s.cx, s.cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    // each paint presents what it changed on the display
    ::RedrawWindow(dlg.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  dlg.DestroyWindow();
  ZYNS::gdi_mgr.Clear();
}
BENCHMARK(MainFrameResize)->Unit(benchmark::kMillisecond);

void MainFrameResize_Baseline(benchmark::State& state) {
  // the tab captions, UTF-8 for pango
  const char8_t* const captions[] = {u8"个人信息", u8"自选", u8"行情", u8"交易", u8"资讯", u8"客服"};
  int turn = 0;
  for (auto _ : state) {
    const SIZE s = kSizes[turn++ % 2];
    zybench::CairoText ct(s.cx, s.cy, "Sans 9");
    cairo_surface_t* surface = ct.surface;
    cairo_t* cr = ct.cr;
    PangoLayout* layout = ct.layout;
    const double rects[4][4] = {{0, 0, (double)s.cx, 40},
                                {0, 40, 100, s.cy - 40.0},
                                {100, s.cy - 30.0, s.cx - 100.0, 30},
                                {100, 40, s.cx - 100.0, s.cy - 70.0}};
    for (int i = 0; i < 4; ++i) {
      cairo_set_source_rgb(cr, 0.05 * i, 0.06, 0.08);
      cairo_rectangle(cr, rects[i][0], rects[i][1], rects[i][2], rects[i][3]);
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.25);
    cairo_rectangle(cr, 99, 40, 1, s.cy - 40.0);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    for (int i = 0; i < 6; ++i) {
      pango_layout_set_text(layout, reinterpret_cast<const char*>(captions[i]), -1);
      cairo_move_to(cr, 20, 60 + i * 64);
      pango_cairo_show_layout(cr, layout);
    }
    cairo_surface_flush(surface);
  }
}
BENCHMARK(MainFrameResize_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
