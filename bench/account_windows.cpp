// One deferred-delivery quotation for one of 200 deferred instruments, from the quotation
// cache's update through rev_defer_delivery_quotation to the delivery-quote list's changed row
// presented, under the shipped theme and column file; against pango drawing the row's four
// count texts with their separators into a cairo surface of the row's size.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "InstMgr.h"
#include "LanguageMgr.h"
#include "list_baseline.h"
#include "MarketWindows.h"
#include "QuotationMgr.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "ZYControlsApp.h"
#include "trade_settings.h"

namespace {

constexpr int kInstruments = 200;

std::string Code(int i) {
  char c[32];
  snprintf(c, sizeof c, "D%03d(T+D)", i);
  return c;
}

void BM_DeliveryQtRow(benchmark::State& state) {
  zybench::ShippedSettings settings("bench_account_windows");
  if (!zybench::PrepareTradeWindows(settings)) {
    state.SkipWithError("no theme");
    return;
  }
  for (int i = 0; i < kInstruments; ++i) {
    ProdCodeInfo p;
    p.insInfo = InsInfo(Code(i), 1);
    p.strName = "延期" + std::to_string(i);
    p.nMarket = MARKET_DEFER;
    p.dTick = 0.01;
    gInstMgr.AddInst(p);
  }
  CWnd host;
  host.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr);
  gTradeContext.SetTradeMainWnd(host.m_hWnd);
  auto* dlg = new CDeliveryQtDlg(&host);
  if (!dlg->Create(CDeliveryQtDlg::IDD, &host)) {
    state.SkipWithError("no window");
    delete dlg;
    return;
  }
  dlg->MoveWindow(0, 0, 660, 460);
  dlg->ShowWindow(SW_SHOW);
  ::RedrawWindow(dlg->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  const std::string code = Code(3);  // a visible row
  int n = 0;
  for (auto _ : state) {
    ++n;
    gQuotationMgr.UpdateDeferDeliveryQuotation({code, 12000 + n, 3400 + n, 56 + n, 78 + n});
    ::RedrawWindow(dlg->GetList().m_hWnd, nullptr, nullptr, RDW_UPDATENOW);
  }
  if (dlg->GetList().GetItemCount() != kInstruments ||
      std::string(dlg->GetList().GetItemTextByID(3, "bid_numb").GetString()).empty())
    state.SkipWithError("the counts did not arrive");
  dlg->DestroyWindow();
  delete dlg;
  gTradeContext.SetTradeMainWnd(nullptr);
  host.DestroyWindow();
  gQuotationMgr.Clear();
  gInstMgr.Clear();
}
BENCHMARK(BM_DeliveryQtRow)->Unit(benchmark::kMillisecond);

void BM_DeliveryQtRow_Baseline(benchmark::State& state) {
  const int w = 640, h = 24;
  zybench::CairoText ct(w, h, "SimSun 12px");
  cairo_surface_t* surface = ct.surface;
  cairo_t* cr = ct.cr;
  PangoLayout* layout = ct.layout;
  int n = 0;
  for (auto _ : state) {
    ++n;
    char texts[4][32];
    const int counts[4] = {12000 + n, 3400 + n, 56 + n, 78 + n};
    for (int k = 0; k < 4; ++k) {
      const int v = counts[k];
      if (v >= 1000)
        snprintf(texts[k], sizeof texts[k], "%d,%03d", v / 1000, v % 1000);
      else
        snprintf(texts[k], sizeof texts[k], "%d", v);
    }
    cairo_set_source_rgb(cr, 0.08, 0.09, 0.11);
    cairo_paint(cr);
    for (int k = 0; k < 4; ++k) {
      cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
      pango_layout_set_text(layout, texts[k], -1);
      cairo_move_to(cr, 200 + k * 100, 4);
      pango_cairo_show_layout(cr, layout);
    }
    cairo_surface_flush(surface);
  }
}
BENCHMARK(BM_DeliveryQtRow_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace


