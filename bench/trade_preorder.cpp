// Every pushed quotation runs the pre-order triggers: HandleRevQuotation of 10,000 quotations
// against 200 pending pre-orders (conditions and trailing stop-losses over 50 instruments), none
// of them firing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "PreOrderMgr.h"
#include "SettingMgr.h"

namespace {

const int kQuotes = 10000;
const int kInstruments = 50;
const int kPreOrders = 200;

std::string Code(int i) { return "I" + std::to_string(i) + "(T+D)"; }

void HandleRevQuotation_10000(benchmark::State& state) {
  gSettingMgr.SetSystemInt("checkAskCreatePreorder", 0);
  for (int i = 0; i < kPreOrders; ++i) {
    PreOrderInfo p;
    p.order.insInfo = InsInfo(Code(i % kInstruments), 1);
    p.order.tradeType = TradeType(2, 4);
    p.order.nAmount = 1;
    p.cond.nTriggerPriceKind = 1;
    if (i % 2 == 0) {  // a condition far above the market
      p.nKind = PreOrderInfo::KIND_COND;
      p.cond.dTriggerPrice = 1000;
      p.cond.nCompare = 1;
    } else {  // a trailing stop-loss far below it
      p.nKind = PreOrderInfo::KIND_LOSS;
      p.cond.dTriggerPrice = 100;
      p.cond.nCompare = 2;
      p.cond.bLong = 1;
      p.cond.dRefPrice = 400;
      p.cond.dTrailLevel = 100;
      p.cond.dTrailThreshold = 300;
    }
    gPreOrderMgr.Add(p);
  }
  std::vector<QtCommon> quotes(kQuotes);
  for (int i = 0; i < kQuotes; ++i) {
    quotes[i].insInfo = InsInfo(Code(i % kInstruments), 1);
    quotes[i].last = 400 + (i % 7) * 0.5;
    quotes[i].bid[0] = quotes[i].last - 0.1;
    quotes[i].ask[0] = quotes[i].last + 0.1;
  }
  for (auto _ : state)
    for (const QtCommon& q : quotes) gPreOrderMgr.HandleRevQuotation(q);
  state.counters["quotes/s"] = benchmark::Counter(static_cast<double>(kQuotes) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
  gPreOrderMgr.Clear();
}
BENCHMARK(HandleRevQuotation_10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
