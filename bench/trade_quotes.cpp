// One pushed quotation of the selected instrument through the push dispatch, the quotation cache
// and rev_quotation to the depth panel's twenty prices and volumes and to the quote card, both
// presented (painted) under the shipped theme; against pango drawing the same texts into cairo
// surfaces of the two panels' sizes.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BroadcastHandler.h"
#include "CardQtDlg.h"
#include "GDIMgr.h"
#include "InstMgr.h"
#include "MultiQtDlg.h"
#include "QuotationMgr.h"
#include "TradeContext.h"
#include "list_baseline.h"
#include "trade_settings.h"

namespace {

constexpr int kQuotes = 100;
// The labels "买一" and "卖一" in UTF-8 for pango (the sources compile to GBK texts).
const char kBuy[] = "\xe4\xb9\xb0\xe4\xb8\x80", kSell[] = "\xe5\x8d\x96\xe4\xb8\x80";
constexpr int kWidth = 384, kDepthHeight = 312, kCardHeight = 118;

double Price(int quote, bool bid, int level) { return 421.40 + (quote % kQuotes) * 0.01 + (bid ? -0.1 - level * 0.01 : 0.1 + level * 0.01); }
int Volume(int quote, bool bid, int level) { return 3 + (quote * 7 + level * (bid ? 5 : 11)) % 60; }

// Quotations of Au(T+D) with ten levels a side, each a tick above the one before.
std::vector<std::string> Packets() {
  std::vector<std::string> out;
  for (int i = 0; i < kQuotes; ++i) {
    std::string body = "#ApiName=onRecvDeferQuotation#instID=Au(T+D)#quoteDate=20261217#quoteTime=09:30:15";
    char field[96];
    snprintf(field, sizeof field, "#last=%.2f#lastSettle=420.80#lastClose=420.60#open=420.00#high=%.2f#low=419.00#volume=%d",
             421.40 + i * 0.01, 422.00 + i * 0.01, 1000 + i);
    body += field;
    for (int level = 0; level < 10; ++level) {
      snprintf(field, sizeof field, "#ask%d=%.2f#askLot%d=%d#bid%d=%.2f#bidLot%d=%d", level + 1, Price(i, false, level),
               level + 1, Volume(i, false, level), level + 1, Price(i, true, level), level + 1, Volume(i, true, level));
      body += field;
    }
    body += "#";
    char head[16];
    snprintf(head, sizeof head, "%08zu", body.size());
    out.push_back(std::string(head) + body);
  }
  return out;
}

CResultTable Instruments() {
  CResultTable t;
  const std::vector<std::string> cols = {"prod_code", "prod_name", "variety_type", "variety_id", "tick",
                                         "active_flag", "market_id", "measure_unit"};
  for (const std::string& c : cols) t.AddColumn(c);
  const std::vector<std::string> row = {"Au(T+D)", "黄金延期", "1", "Au9999", "0.01", "1", "02", "1000"};
  for (size_t c = 0; c < cols.size(); ++c) t.AddCell(0, cols[c], row[c]);
  return t;
}

template <class Dlg>
Dlg* Make(CWnd& host, int top, int height) {
  auto* dlg = new Dlg(&host);
  if (!dlg->Create(Dlg::IDD, &host)) {
    delete dlg;
    return nullptr;
  }
  dlg->MoveWindow(0, top, kWidth, height);
  dlg->ShowWindow(SW_SHOW);
  return dlg;
}

void BM_DepthPanelQuote(benchmark::State& state) {
  zybench::ShippedSettings settings("bench_trade_quotes");
  if (!zybench::PrepareTradeWindows(settings)) {
    state.SkipWithError("no theme");
    return;
  }
  gInstMgr.ParseTable(Instruments());
  const InsInfo au("Au(T+D)", 1);
  gTradeContext.SetCurInst(au);
  CWnd host;
  host.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kDepthHeight + kCardHeight, nullptr, nullptr);
  CMultiQtDlg* depth = Make<CMultiQtDlg>(host, 0, kDepthHeight);
  CCardQtDlg* card = Make<CCardQtDlg>(host, kDepthHeight, kCardHeight);
  if (!depth || !card) {
    state.SkipWithError("no panels");
    return;
  }
  const std::vector<std::string> packets = Packets();
  size_t i = 0;
  for (auto _ : state) {
    gBroadcastHandler.OnRevPacket(packets[i++ % packets.size()]);
    ::RedrawWindow(depth->m_hWnd, nullptr, nullptr, RDW_UPDATENOW);
    ::RedrawWindow(card->m_hWnd, nullptr, nullptr, RDW_UPDATENOW);
  }
  if (depth->GetElementText(CMultiQtDlg::PriceId(false, 10)).empty() || card->GetQuotation().last <= 0)
    state.SkipWithError("the quotation did not arrive");
  for (CDialog* d : {static_cast<CDialog*>(depth), static_cast<CDialog*>(card)}) {
    d->DestroyWindow();
    delete d;
  }
  host.DestroyWindow();
  gQuotationMgr.Clear();
  gInstMgr.Clear();
}
BENCHMARK(BM_DepthPanelQuote)->Unit(benchmark::kMillisecond);

// The depth panel's labels, prices and volumes and the card's twenty texts, laid out and drawn
// straight into surfaces of the two panels' sizes.
void BM_DepthPanelQuote_Baseline(benchmark::State& state) {
  zybench::CairoText depth(kWidth, kDepthHeight, "SimSun 13px");
  zybench::CairoText card(kWidth, kCardHeight, "Arial 13px");
  int i = 0;
  char text[32];
  auto show = [&](zybench::CairoText& ct, const char* t, double x, double y) {
    pango_layout_set_text(ct.layout, t, -1);
    cairo_move_to(ct.cr, x, y);
    pango_cairo_show_layout(ct.cr, ct.layout);
  };
  for (auto _ : state) {
    ++i;
    cairo_set_source_rgb(depth.cr, 0.96, 0.96, 0.97);
    cairo_paint(depth.cr);
    cairo_set_source_rgb(depth.cr, 0.1, 0.1, 0.1);
    for (int side = 0; side < 2; ++side)
      for (int level = 0; level < 10; ++level) {
        const double y = side ? 156 + level * 15 : 138 - level * 15;
        show(depth, side ? kBuy : kSell, 5, y);
        snprintf(text, sizeof text, "%.2f", Price(i, side, level));
        show(depth, text, 150, y);
        snprintf(text, sizeof text, "%d", Volume(i, side, level));
        show(depth, text, 330, y);
      }
    cairo_surface_flush(depth.surface);
    cairo_set_source_rgb(card.cr, 0.96, 0.96, 0.97);
    cairo_paint(card.cr);
    cairo_set_source_rgb(card.cr, 0.9, 0.1, 0.1);
    for (int k = 0; k < 20; ++k) {
      snprintf(text, sizeof text, "%.2f", 421.40 + (i % kQuotes) * 0.01 + k);
      show(card, text, 6 + (k % 4) * 90, 6 + (k / 4) * 22);
    }
    cairo_surface_flush(card.surface);
  }
}
BENCHMARK(BM_DepthPanelQuote_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
