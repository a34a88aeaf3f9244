// One pushed quotation of the selected instrument through the push dispatch, the quotation
// cache and rev_quotation to the order entry, with its price buttons, limits and price edit
// presented (the order entry and its children painted) under the shipped theme; against pango
// drawing the same six texts into a cairo surface of the order entry's size.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BroadcastHandler.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "InstMgr.h"
#include "LanguageMgr.h"
#include "list_baseline.h"
#include "MenuDataMgr.h"
#include "MenuMgr.h"
#include "QuotationMgr.h"
#include "SelInstMgr.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "TradeDlg.h"
#include "ZYControlsApp.h"
#include "trade_settings.h"

namespace {

constexpr int kQuotes = 100;

// Quotations of Au(T+D) whose prices move by a tick each.
std::vector<std::string> Packets() {
  std::vector<std::string> out;
  for (int i = 0; i < kQuotes; ++i) {
    char body[256];
    const double p = 420 + i * 0.01;
    snprintf(body, sizeof body,
             "#ApiName=onRecvDeferQuotation#ask1=%.2f#askLot1=%d#bid1=%.2f#bidLot1=%d#highLimit=450.00#"
             "instID=Au(T+D)#last=%.2f#lowLimit=380.00#",
             p + 0.02, 3 + i % 5, p - 0.02, 5 + i % 7, p);
    char head[16];
    snprintf(head, sizeof head, "%08zu", strlen(body));
    out.push_back(std::string(head) + body);
  }
  return out;
}

CResultTable Instruments() {
  CResultTable t;
  const std::vector<std::string> cols = {"prod_code", "variety_type", "variety_id", "tick", "active_flag",
                                         "market_id", "measure_unit"};
  for (const std::string& c : cols) t.AddColumn(c);
  const std::vector<std::string> row = {"Au(T+D)", "1", "Au9999", "0.01", "1", "02", "1000"};
  for (size_t c = 0; c < cols.size(); ++c) t.AddCell(0, cols[c], row[c]);
  return t;
}

void BM_OrderEntryQuote(benchmark::State& state) {
  zybench::ShippedSettings settings("bench_trade_main");
  if (!zybench::PrepareTradeWindows(settings)) {
    state.SkipWithError("no theme");
    return;
  }
  if (ZYNS::menu_data_mgr.Init() == 1) ZYNS::menu_mgr.Init();  // the price types' captions
  gInstMgr.ParseTable(Instruments());
  gSelInstMgr.Reload();
  CWnd host;
  host.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 460, nullptr, nullptr);
  gTradeContext.SetTradeMainWnd(host.m_hWnd);
  auto* entry = new CTradeDlg(nullptr);
  if (!entry->Create(CTradeDlg::IDD, &host)) {
    state.SkipWithError("no order entry");
    delete entry;
    return;
  }
  entry->MoveWindow(0, 0, 260, 440);
  entry->ShowWindow(SW_SHOW);  // the layout shows it in the trade main window
  entry->HandleInstChanged(InsInfo("Au(T+D)", 1));
  const std::vector<std::string> packets = Packets();
  size_t i = 0;
  for (auto _ : state) {
    gBroadcastHandler.OnRevPacket(packets[i++ % packets.size()]);
    ::RedrawWindow(entry->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  if (!entry->IsWindowVisible() || std::string(entry->GetPriceEdit().GetText()).empty())
    state.SkipWithError("the price did not arrive");
  entry->DestroyWindow();
  delete entry;
  gTradeContext.SetTradeMainWnd(nullptr);
  host.DestroyWindow();
  gQuotationMgr.Clear();
  gInstMgr.Clear();
  gSelInstMgr.Clear();
}
BENCHMARK(BM_OrderEntryQuote)->Unit(benchmark::kMillisecond);

// The six texts (best ask and bid, their volumes, the two limits) laid out and drawn straight.
void BM_OrderEntryQuote_Baseline(benchmark::State& state) {
  zybench::CairoText ct(260, 440, "SimSun 12px");
  cairo_surface_t* surface = ct.surface;
  cairo_t* cr = ct.cr;
  PangoLayout* layout = ct.layout;
  int i = 0;
  for (auto _ : state) {
    const double p = 420 + (i++ % kQuotes) * 0.01;
    char texts[6][32];
    snprintf(texts[0], 32, "%.2f", p + 0.02);
    snprintf(texts[1], 32, "%d", 3 + i % 5);
    snprintf(texts[2], 32, "%.2f", p - 0.02);
    snprintf(texts[3], 32, "%d", 5 + i % 7);
    snprintf(texts[4], 32, "450.00");
    snprintf(texts[5], 32, "380.00");
    const double places[6][2] = {{75, 160}, {168, 160}, {75, 180}, {168, 180}, {190, 130}, {190, 145}};
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.97);
    cairo_paint(cr);
    for (int k = 0; k < 6; ++k) {
      cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
      pango_layout_set_text(layout, texts[k], -1);
      cairo_move_to(cr, places[k][0], places[k][1]);
      pango_cairo_show_layout(cr, layout);
    }
    cairo_surface_flush(surface);
  }
}
BENCHMARK(BM_OrderEntryQuote_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
