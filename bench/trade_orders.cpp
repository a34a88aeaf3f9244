// The orders list under the shipped theme: EntryFlowRefill refills it from a store of 2,000
// orders with 3 matches each under filter 0 and paints the visible rows; EntryFlowPush takes one
// order report through the push dispatch and the store to the updated row presented; against
// pango drawing the same visible cells' texts into a cairo surface of the list's size.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BroadcastHandler.h"
#include "EntryFlowDlg.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "LanguageMgr.h"
#include "list_baseline.h"
#include "OrderHandler.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "ZYControlsApp.h"
#include "trade_settings.h"

namespace {

constexpr int kOrders = 2000, kMatches = 3, kWidth = 900, kHeight = 320, kRowHeight = 24, kColumns = 13;

std::string Packet(const std::string& body) {
  char head[16];
  snprintf(head, sizeof head, "%08zu", body.size());
  return head + body;
}
std::string OrderBody(int i, const char* status, int remain) {
  char b[512];
  snprintf(b, sizeof b,
           "#ApiName=onRecvRtnDeferOrder#amount=5#buyOrSell=b#instID=Au(T+D)#localOrderNo=L%05d#offSetFlag=0"
           "#orderNo=N%05d#price=%.2f#remainAmount=%d#status=%s#applyTime=0930%02d#",
           i, i, 420 + (i % 100) * 0.01, remain, status, i % 60);
  return b;
}

// A host window with the orders panel over the shipped settings, the store filled.
struct Panel {
  Panel() : settings("bench_trade_orders") {
    if (!zybench::PrepareTradeWindows(settings)) return;
    gSettingMgr.SetSystemInt("ActiveOrder", 0);
    gOrderHandler.Clear();
    for (int i = 0; i < kOrders; ++i) {
      gBroadcastHandler.OnRevPacket(Packet(OrderBody(i, "p", 2)));
      for (int m = 0; m < kMatches; ++m) {
        char b[512];
        snprintf(b, sizeof b,
                 "#ApiName=onRecvRtnDeferMatch#buyOrSell=b#instID=Au(T+D)#localOrderNo=L%05d#matchNo=M%05d%d"
                 "#offsetFlag=0#orderNo=N%05d#price=420.50#volume=1#matchTime=093020#",
                 i, i, m, i);
        gBroadcastHandler.OnRevPacket(Packet(b));
      }
    }
    host.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
    gTradeContext.SetTradeMainWnd(host.m_hWnd);
    dlg = new CEntryFlowDlg(nullptr);
    if (!dlg->Create(CEntryFlowDlg::IDD, &host)) {
      delete dlg;
      dlg = nullptr;
      return;
    }
    dlg->MoveWindow(0, 0, kWidth, kHeight);
    dlg->ShowWindow(SW_SHOW);
    dlg->SendMessage(CEntryFlowDlg::WM_FILTER_CHANGED, 0, 0);
  }
  ~Panel() {
    if (dlg) {
      dlg->DestroyWindow();
      delete dlg;
    }
    gTradeContext.SetTradeMainWnd(nullptr);
    host.DestroyWindow();
    gOrderHandler.Clear();
  }
  void Present() { ::RedrawWindow(dlg->GetList().m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); }
  zybench::ShippedSettings settings;
  CWnd host;
  CEntryFlowDlg* dlg = nullptr;
};

void BM_EntryFlowRefill(benchmark::State& state) {
  Panel p;
  if (!p.dlg) {
    state.SkipWithError("no panel");
    return;
  }
  for (auto _ : state) {
    p.dlg->RefreshList();
    p.Present();
  }
  if (p.dlg->GetList().GetItemCount() != kOrders) state.SkipWithError("rows missing");
}
BENCHMARK(BM_EntryFlowRefill)->Unit(benchmark::kMillisecond);

void BM_EntryFlowPush(benchmark::State& state) {
  Panel p;
  if (!p.dlg) {
    state.SkipWithError("no panel");
    return;
  }
  int i = 0, remain = 2;
  for (auto _ : state) {
    remain = remain == 2 ? 1 : 2;  // the store keeps the smaller one; the row is updated either way
    gBroadcastHandler.OnRevPacket(Packet(OrderBody(i++ % kOrders, "p", remain)));
    p.Present();
  }
}
BENCHMARK(BM_EntryFlowPush)->Unit(benchmark::kMillisecond);

// The visible cells' texts drawn straight.
void BM_EntryFlowRefill_Baseline(benchmark::State& state) {
  zybench::CairoText ct(kWidth, kHeight, "SimSun 12px");
  cairo_surface_t* surface = ct.surface;
  cairo_t* cr = ct.cr;
  PangoLayout* layout = ct.layout;
  const int rows = kHeight / kRowHeight;
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        char text[32];
        snprintf(text, sizeof text, c == 0 ? "Au(T+D)" : "%.2f", 420 + r * 0.01 + c);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        pango_layout_set_text(layout, text, -1);
        cairo_move_to(cr, c * 70 + 4, r * kRowHeight + 4);
        pango_cairo_show_layout(cr, layout);
      }
    cairo_surface_flush(surface);
  }
}
BENCHMARK(BM_EntryFlowRefill_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
