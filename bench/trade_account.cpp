// The positions list under the shipped theme and column file, 50 deferred instruments held long
// and short (100 rows): PosiQuotation takes one quotation of a visible instrument through the
// account cache's revaluation and the change_surplus broadcast to its two rows' floating P/L
// cells presented; against pango drawing the same two rows' texts into a cairo surface of the
// rows' size.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <string>

#include "AccountTrans.h"
#include "CustomInfo.h"
#include "InstMgr.h"
#include "PosiDlg.h"
#include "QuotationMgr.h"
#include "TradeContext.h"
#include "list_baseline.h"
#include "trade_settings.h"

namespace {

constexpr int kInstruments = 50, kWidth = 900, kHeight = 320, kRowHeight = 24, kColumns = 10;

std::string Code(int i) {
  char c[32];
  snprintf(c, sizeof c, "P%03d(T+D)", i);
  return c;
}

// A host window with the positions panel, the cache holding the positions.
struct Panel {
  Panel() : settings("bench_trade_account") {
    if (!zybench::PrepareTradeWindows(settings)) return;
    for (int i = 0; i < kInstruments; ++i) {
      ProdCodeInfo p;
      p.insInfo = InsInfo(Code(i), 1);
      p.strName = "延期" + std::to_string(i);
      p.nMarket = MARKET_DEFER;
      p.dTick = 0.01;
      p.dMeasureUnit = 1000;  // grams a hand
      p.dUnit = 1000;
      gInstMgr.AddInst(p);
    }
    Rsp102000 rsp;
    for (int i = 0; i < kInstruments; ++i) {
      auto cell = [&](const char* k, const std::string& v) { rsp.defer.AddCell(i, k, v); };
      cell("td_prod_code", Code(i));
      cell("td_long_amt", "3");
      cell("td_can_use_long", "3");
      cell("td_day_open_long", "1");
      cell("td_long_open_avg_price", "418.20");
      cell("td_long_posi_avg_price", "418.50");
      cell("td_long_margin", "125550");
      cell("td_short_amt", "2");
      cell("td_can_use_short", "2");
      cell("td_short_open_avg_price", "425.10");
      cell("td_short_posi_avg_price", "425.00");
      cell("td_short_margin", "85000");
    }
    gCustomInfo.OnPosiAnswer(rsp);
    host.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
    gTradeContext.SetTradeMainWnd(host.m_hWnd);
    dlg = new CPosiDlg(&host);
    if (!dlg->Create(CPosiDlg::IDD, &host)) {
      delete dlg;
      dlg = nullptr;
      return;
    }
    dlg->MoveWindow(0, 0, kWidth, kHeight);
    dlg->ShowWindow(SW_SHOW);
    dlg->UpdateRows();
    Present();
  }
  ~Panel() {
    if (dlg) {
      dlg->DestroyWindow();
      delete dlg;
    }
    gTradeContext.SetTradeMainWnd(nullptr);
    host.DestroyWindow();
    gCustomInfo.Clear();
    gQuotationMgr.Clear();
    gInstMgr.Clear();
  }
  void Present() { ::RedrawWindow(dlg->GetList().m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); }
  zybench::ShippedSettings settings;
  CWnd host;
  CPosiDlg* dlg = nullptr;
};

void BM_PosiQuotation(benchmark::State& state) {
  Panel p;
  if (!p.dlg) {
    state.SkipWithError("no panel");
    return;
  }
  if (p.dlg->GetList().GetItemCount() != 2 * kInstruments) {
    state.SkipWithError("rows missing");
    return;
  }
  QtCommon qt;
  qt.insInfo = InsInfo(Code(kInstruments - 1), 1);  // the top rows (codes descending)
  int n = 0;
  for (auto _ : state) {
    qt.last = 420 + (++n % 2) * 0.5;  // a changed price each time
    gCustomInfo.OnQuotation(qt);
    ::RedrawWindow(p.dlg->GetList().m_hWnd, nullptr, nullptr, RDW_UPDATENOW);
  }
  bool changed = false;
  for (int r = 0; r < p.dlg->GetList().GetItemCount(); ++r)
    if (std::string(p.dlg->GetList().GetItemTextByID(r, "posi_pl").GetString()) != "0.00" &&
        !std::string(p.dlg->GetList().GetItemTextByID(r, "posi_pl").GetString()).empty())
      changed = true;
  if (!changed) state.SkipWithError("the floating P/L did not change");
}
BENCHMARK(BM_PosiQuotation)->Unit(benchmark::kMicrosecond);

// The two rows' texts drawn straight.
void BM_PosiQuotation_Baseline(benchmark::State& state) {
  zybench::CairoText ct(kWidth, 2 * kRowHeight, "SimSun 12px");
  cairo_surface_t* surface = ct.surface;
  cairo_t* cr = ct.cr;
  PangoLayout* layout = ct.layout;
  int n = 0;
  for (auto _ : state) {
    const double last = 420 + (++n % 2) * 0.5;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < kColumns; ++c) {
        char text[32];
        if (c == 0)
          snprintf(text, sizeof text, "%s", Code(kInstruments - 1).c_str());
        else if (c == 8)
          snprintf(text, sizeof text, "%.2f", r == 0 ? (last - 418.5) * 3000 : (425 - last) * 2000);
        else
          snprintf(text, sizeof text, "%.2f", 418.2 + c);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        pango_layout_set_text(layout, text, -1);
        cairo_move_to(cr, c * 88 + 4, r * kRowHeight + 4);
        pango_cairo_show_layout(cr, layout);
      }
    cairo_surface_flush(surface);
  }
}
BENCHMARK(BM_PosiQuotation_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
