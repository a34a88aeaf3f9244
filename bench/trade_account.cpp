// The positions list under the shipped theme and column file, 25 deferred instruments held long
// and short (50 rows), with the funds list and the account summary: PosiQuotation takes one
// quotation of a visible instrument through the account cache's revaluation, the change_surplus
// broadcast to its two rows' floating P/L cells and change_total_surplus to the funds and summary
// panels, all presented; against pango drawing the same changed cells' texts (two P/L cells, the
// funds row's and the summary's P/L and equity figures) into a cairo surface of the list's size.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <string>

#include "AccountTrans.h"
#include "CustomInfo.h"
#include "CustomInfoDlg.h"
#include "FundDlg.h"
#include "InstMgr.h"
#include "PosiDlg.h"
#include "QuotationMgr.h"
#include "TradeContext.h"
#include "list_baseline.h"
#include "trade_settings.h"

namespace {

constexpr int kInstruments = 25, kWidth = 900, kHeight = 320, kRowHeight = 24;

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
    fund = new CFundDlg(&host);
    if (fund->Create(CFundDlg::IDD, &host)) {
      fund->MoveWindow(0, kHeight, kWidth, 80);
      fund->ShowWindow(SW_SHOW);
    }
    summary = new CCustomInfoDlg(&host);
    if (summary->Create(CCustomInfoDlg::IDD, &host)) {
      summary->MoveWindow(kWidth, 0, 200, 520);
      summary->ShowWindow(SW_SHOW);
    }
    host.MoveWindow(0, 0, kWidth + 200, 520);
    Pump();
    Present();
  }
  static void Pump() {
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&m);
      ::DispatchMessage(&m);
    }
  }
  ~Panel() {
    for (CWnd* w : {static_cast<CWnd*>(fund), static_cast<CWnd*>(summary)})
      if (w) {
        if (w->m_hWnd) w->DestroyWindow();
        delete w;
      }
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
  void Present() { ::RedrawWindow(host.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); }
  // What the quotation changed, painted.
  void PresentChanged() { ::RedrawWindow(host.m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }
  zybench::ShippedSettings settings;
  CWnd host;
  CPosiDlg* dlg = nullptr;
  CFundDlg* fund = nullptr;
  CCustomInfoDlg* summary = nullptr;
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
    Panel::Pump();  // change_total_surplus, posted to the funds and summary panels
    p.PresentChanged();
  }
  bool changed = false;
  for (int r = 0; r < p.dlg->GetList().GetItemCount(); ++r)
    if (std::string(p.dlg->GetList().GetItemTextByID(r, "posi_pl").GetString()) != "0.00" &&
        !std::string(p.dlg->GetList().GetItemTextByID(r, "posi_pl").GetString()).empty())
      changed = true;
  if (!changed) state.SkipWithError("the floating P/L did not change");
}
BENCHMARK(BM_PosiQuotation)->Unit(benchmark::kMicrosecond);

// The changed cells' texts drawn straight: the two P/L cells, the funds row's P/L and equity,
// the summary's P/L and equity.
void BM_PosiQuotation_Baseline(benchmark::State& state) {
  zybench::CairoText ct(kWidth, kHeight, "SimSun 12px");
  cairo_surface_t* surface = ct.surface;
  cairo_t* cr = ct.cr;
  PangoLayout* layout = ct.layout;
  int n = 0;
  for (auto _ : state) {
    const double last = 420 + (++n % 2) * 0.5;
    const double pl[2] = {(last - 418.5) * 3000, (425 - last) * 2000};
    const double total = pl[0] + pl[1];
    const double values[6] = {pl[0], pl[1], total, 2.5 + total, total, 2.5 + total};
    for (int k = 0; k < 6; ++k) {
      char text[32];
      snprintf(text, sizeof text, "%.2f", values[k]);
      cairo_set_source_rgb(cr, 1, 1, 1);  // the cell's background
      cairo_rectangle(cr, 700 + (k % 2) * 100, 24 + (k / 2) * kRowHeight, 100, kRowHeight);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
      pango_layout_set_text(layout, text, -1);
      cairo_move_to(cr, 700 + (k % 2) * 100, 24 + (k / 2) * kRowHeight);
      pango_cairo_show_layout(cr, layout);
    }
    cairo_surface_flush(surface);
  }
}
BENCHMARK(BM_PosiQuotation_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
