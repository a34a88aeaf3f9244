// A page switch of the main window between the quote tab (3) and the trade tab (5) with both panes
// made: the old pane hidden, the new one shown in the page area, the title bar told, up to the
// pixels presented; against cairo copying a pane-sized picture into the page area and pango
// drawing the tab bar's captions.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <plat/paths.h>
#include <plat/userheadless.h>

#include <string>

#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "KWTRDlg.h"
#include "NameMgr.h"
#include "PageMgr.h"
#include "TradeImports.h"
#include "UISettingMgr.h"
#include "ZYQuote.h"
#include "list_baseline.h"

namespace {

void TabSwitch(benchmark::State& state) {
  ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(std::string(ZY_DIST_DIR) + "/").c_str());
  ZYNS::RegisterGlobalMessages();
  if (!ZYNS::name_mgr.Init() || !ZYNS::gdi_mgr.Init() || !InitZYTradeDll() || !InitZYQuoteDll()) {
    state.SkipWithError("no theme or modules");
    return;
  }
  SetTestMode();  // no quote login job
  {
    CKWTRDlg dlg(nullptr);
    if (!dlg.Create(CKWTRDlg::IDD, nullptr)) {
      state.SkipWithError("no main dialog");
      return;
    }
    dlg.ShowWindow(SW_SHOW);
    // the trade pane made before: the trade tab then needs no login
    if (!dlg.CreatePane(4, nullptr) || !GetTradeMain()) {
      state.SkipWithError("no trade pane");
      return;
    }
    dlg.SelectTab(5, TRUE);
    dlg.SelectTab(3, TRUE);
    plat::headless::pump();
    int turn = 0;
    for (auto _ : state) {
      dlg.SelectTab(turn++ % 2 ? 3 : 5, TRUE);
      plat::headless::pump();  // the title bar's refresh, the quote tab's page opened and painted
      ::RedrawWindow(dlg.m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    ZYNS::page_mgr.Clear();
    dlg.DestroyWindow();
  }
  DestroyTradeMain();
  ReleaseZYQuoteDll();
  ReleaseZYTradeDll();
  ZYNS::gdi_mgr.Clear();
}
BENCHMARK(TabSwitch)->Unit(benchmark::kMillisecond);

void TabSwitch_Baseline(benchmark::State& state) {
  const char8_t* const captions[] = {u8"个人信息", u8"自选", u8"行情", u8"交易", u8"资讯", u8"客服"};
  const int width = 1200, height = 750, title = 40, tabs = 100, status = 30;
  const int pane_w = width - tabs, pane_h = height - title - status;
  cairo_surface_t* pane[2] = {cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pane_w, pane_h),
                              cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pane_w, pane_h)};
  for (int i = 0; i < 2; ++i) {
    cairo_t* cr = cairo_create(pane[i]);
    cairo_set_source_rgb(cr, 0.04 + 0.02 * i, 0.05, 0.06);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  zybench::CairoText ct(width, height, "Sans 9");
  int turn = 0;
  for (auto _ : state) {
    cairo_t* cr = ct.cr;
    cairo_set_source_surface(cr, pane[turn++ % 2], tabs, title);
    cairo_rectangle(cr, tabs, title, pane_w, pane_h);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.07, 0.08, 0.1);
    cairo_rectangle(cr, 0, title, tabs, height - title);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    for (int i = 0; i < 6; ++i) {
      pango_layout_set_text(ct.layout, reinterpret_cast<const char*>(captions[i]), -1);
      cairo_move_to(cr, 30, title + 40 + i * 64);
      pango_cairo_show_layout(cr, ct.layout);
    }
    cairo_surface_flush(ct.surface);
  }
  cairo_surface_destroy(pane[0]);
  cairo_surface_destroy(pane[1]);
}
BENCHMARK(TabSwitch_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
