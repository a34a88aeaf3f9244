// Every pushed quotation goes through UpdateQuotation: 10,000 packed quotations over 50 held
// deferred positions, with two windows subscribed to the quotation and surplus messages, beside
// DecodeZip_Baseline (the Base64 decode of the same packets alone).
#include <benchmark/benchmark.h>

#include <windows.h>

#include <string>
#include <vector>

#include "AccountTrans.h"
#include "CustomInfo.h"
#include "GlobalMsg.h"
#include "InstMgr.h"
#include "QuotationMgr.h"
#include "StringUtil.h"
#include "ZYControlsApp.h"
#include "packed_quote.h"

namespace {

// Measures pushed quotations from packet to window message. Setup fills the instrument and
// position caches and opens the subscribed windows, and Packets() builds the input before timing
// starts. Each pass feeds every packet to gQuotationMgr, then drains the message queue inside the
// timed region. Setup's destructor empties the global caches again, so nothing is left for the
// next benchmark. The baseline uses the same packets but needs no Setup.
const int kQuotes = 10000;
const int kPositions = 50;

// Instruments, positions and packets all take their codes from here, so a quotation names an
// instrument that is held.
std::string Code(int i) { return "I" + std::to_string(i) + "(T+D)"; }

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // Registered message ids lie from 0xC000 to 0xFFFF, so the subscribed messages cost almost
  // nothing here and the rest get default handling.
  if (m >= 0xC000) return 0;  // the registered messages
  return DefWindowProcA(h, m, wp, lp);
}

// Instruments, positions and the two subscribed windows.
class Setup {
 public:
  Setup() {
    // Comes first because the subscriptions below read the global_msg ids.
    global_func::RegisterGlobalMsg();
    const std::vector<std::string> instCols = {"prod_code",   "variety_type", "variety_id",
                                               "active_flag", "measure_unit", "market_id"};
    const std::vector<std::string> deferCols = {"td_prod_code",     "td_long_amt",           "td_short_amt",
                                                "td_can_use_long",  "td_can_use_short",      "td_long_posi_avg_price",
                                                "td_short_posi_avg_price"};
    CResultTable inst, defer;
    for (const std::string& c : instCols) inst.AddColumn(c);
    for (const std::string& c : deferCols) defer.AddColumn(c);
    for (int i = 0; i < kPositions; ++i) {
      // Values pair with instCols by position, so a column added there needs its value at the same
      // place here. The position row below follows deferCols in the same way.
      const std::vector<std::string> row = {Code(i), "1", "V", "1", "1000", "02"};
      for (size_t c = 0; c < row.size(); ++c) inst.AddCell(i, instCols[c], row[c]);
      const std::vector<std::string> posi = {Code(i), "2", "1", "2", "1", "400", "410"};
      for (size_t c = 0; c < posi.size(); ++c) defer.AddCell(i, deferCols[c], posi[c]);
    }
    gInstMgr.ParseTable(inst);
    Rsp102000 rsp;
    rsp.defer = defer;
    gCustomInfo.OnPosiAnswer(rsp);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "BenchQuoteWnd";
    // The library may call a benchmark function several times, each with a new Setup. Registering
    // the class again then fails without effect, and the windows use the first registration.
    RegisterClassA(&wc);
    for (HWND& w : m_wnds) {
      w = CreateWindowExA(0, "BenchQuoteWnd", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                          nullptr);
      for (UINT m : {global_msg::rev_quotation, global_msg::change_surplus, global_msg::change_total_surplus})
        ZYNS::clibc_mgr.Subscribe(m, w);
    }
  }
  // Windows are unsubscribed before they are destroyed, so no subscription outlives its handle.
  ~Setup() {
    for (HWND w : m_wnds) {
      for (UINT m : {global_msg::rev_quotation, global_msg::change_surplus, global_msg::change_total_surplus})
        ZYNS::clibc_mgr.Unsubscribe(m, w);
      DestroyWindow(w);
    }
    gCustomInfo.Clear();
    gQuotationMgr.Clear();
    gInstMgr.Clear();
  }
  // A null window handle takes messages for any window of this thread, so one call serves both.
  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }

 private:
  HWND m_wnds[2] = {};
};

// A busy open: last, bid1/ask1 with lots, volume and time, the last price moving by a tick.
std::vector<CBroadcastPacket> Packets() {
  std::vector<CBroadcastPacket> v;
  v.reserve(kQuotes);
  for (int i = 0; i < kQuotes; ++i) {
    // Codes repeat every 50 packets and prices every 97, so successive quotations of one
    // instrument differ: the first code gets 400000, 400500, then 400030 at i = 0, 50 and 100.
    const unsigned long long last = 400000 + (i % 97) * 10;
    const std::string packed = zytrade::PackedField(5, last) + zytrade::PackedField(8, last - 10) +
                               zytrade::PackedField(9, 3000) + zytrade::PackedField(18, last + 10) +
                               zytrade::PackedField(19, 5000) + zytrade::PackedField(16, 1000ull * i, 6) +
                               zytrade::PackedField(37, 93000 + i % 60, 3);
    // Each of the 50 codes gets 200 of the 10,000 packets.
    v.push_back(zytrade::MakePacket({{"instID", Code(i % kPositions)}, {"sZipBuff", ZYNS::base64Encode(packed)},
                                     {"quoteDate", "20261217"}}));
  }
  return v;
}

void UpdateQuotation_10000(benchmark::State& state) {
  Setup setup;
  const std::vector<CBroadcastPacket> packets = Packets();
  for (auto _ : state) {
    for (const CBroadcastPacket& p : packets) gQuotationMgr.UpdateQuotation(p);
    Setup::Pump();
  }
  // kIsRate divides the total by the elapsed time, giving quotations per second.
  state.counters["quotes/s"] = benchmark::Counter(static_cast<double>(kQuotes) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(UpdateQuotation_10000)->Unit(benchmark::kMillisecond);

void DecodeZip_Baseline(benchmark::State& state) {
  const std::vector<CBroadcastPacket> packets = Packets();
  for (auto _ : state)
    for (const CBroadcastPacket& p : packets) {
      std::string zip;
      // Fetching the field into a new string is timed along with the decode.
      p.GetValue("sZipBuff", zip);
      benchmark::DoNotOptimize(ZYNS::base64Decode(zip));
    }
  state.counters["quotes/s"] = benchmark::Counter(static_cast<double>(kQuotes) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeZip_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main() and runs the benchmarks registered in every file linked into the program, so no
// other file there may define it.
BENCHMARK_MAIN();
