// The push dispatch at a busy open: 10,000 quotation packets decoded and dispatched to the
// quotation cache and one subscribed window (target: at least 50,000 packets a second), beside
// Decode_Baseline, the bare split of the same lines.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <string>
#include <vector>

#include "BroadcastHandler.h"
#include "GlobalMsg.h"
#include "QuotationMgr.h"
#include "StringUtil.h"
#include "ZYControlsApp.h"

namespace {

const int kPackets = 10000;

std::vector<std::string> MakePackets() {
  std::vector<std::string> out;
  for (int i = 0; i < kPackets; ++i) {
    char body[512];
    const double p = 400 + (i % 100) * 0.01;
    snprintf(body, sizeof body,
             "#ApiName=onRecvDeferQuotation#ask1=%.2f#askLot1=3#average=%.2f#bid1=%.2f#bidLot1=5#high=%.2f#"
             "instID=INST%d#last=%.2f#lastClose=399.00#lastSettle=399.50#low=%.2f#open=400.00#quoteDate=20261217#"
             "quoteTime=9:30:%02d#volume=%d#",
             p + 0.02, p, p - 0.02, p + 1, i % 20, p, p - 1, i % 60, 1000 + i);
    char head[16];
    snprintf(head, sizeof head, "%08zu", strlen(body));
    out.push_back(std::string(head) + body);
  }
  return out;
}

const std::vector<std::string>& Packets() {
  static const std::vector<std::string> p = MakePackets();
  return p;
}

int g_seen = 0;
LRESULT CALLBACK CountProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m != 0 && m == global_msg::rev_quotation) {
    ++g_seen;
    return 0;
  }
  return DefWindowProcA(h, m, wp, lp);
}

HWND Subscriber() {
  static HWND wnd = [] {
    global_func::RegisterGlobalMsg();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CountProc;
    wc.lpszClassName = "PushBenchWnd";
    RegisterClassA(&wc);
    HWND h = CreateWindowExA(0, "PushBenchWnd", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ZYNS::clibc_mgr.Subscribe(global_msg::rev_quotation, h);
    return h;
  }();
  return wnd;
}

void Dispatch_Quotations(benchmark::State& state) {
  Subscriber();
  const auto& packets = Packets();
  for (auto _ : state) {
    g_seen = 0;
    for (const std::string& p : packets) gBroadcastHandler.OnRevPacket(p);
    benchmark::DoNotOptimize(g_seen);
  }
  if (g_seen != kPackets) state.SkipWithError("a quotation did not reach the window");
  state.SetItemsProcessed(state.iterations() * kPackets);
  gQuotationMgr.Clear();
}
BENCHMARK(Dispatch_Quotations)->Unit(benchmark::kMillisecond);

void Decode_Baseline(benchmark::State& state) {
  const auto& packets = Packets();
  for (auto _ : state) {
    size_t n = 0;
    for (const std::string& p : packets) n += ZYNS::explodeQuoted("#", p.substr(8)).size();
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kPackets);
}
BENCHMARK(Decode_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
