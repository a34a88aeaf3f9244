// Market data: a 0x0101 answer of three markets with 2,000 contracts each applied to the
// store (cache files included), the three cache files read back against plain stdio, and
// the trading-minute conversions every chart point makes.
#include <MarketData.h>
#include <QuoteCfgMgr.h>
#include <UISettingMgr.h>
#include <benchmark/benchmark.h>
#include <plat/paths.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <utility>
#include <string>

namespace {

// Fills the market store from a synthetic answer in a temporary program folder, then times
// applying that answer, loading the cache files and converting trading minutes. One shared folder
// object writes the configuration, initialises the managers and applies the answer once, in that
// order. The benchmarks that need the store ask for this object before their timed loops, so its
// setup cost isn't measured. The minute conversion needs none of it and works on a market block
// filled in by hand.
const WORD kMarkets[] = {0x6100, 0x6300, 0x8100};

std::string code(int i) {
  char c[16];
  snprintf(c, sizeof c, "C%05d", i % 100000);
  return c;
}

// A program folder with the extension configuration of every contract; the store filled.
struct Folder {
  std::string dir, answer;
  Folder() {
    char tmpl[] = "/tmp/zyqbench.XXXXXX";
    dir = mkdtemp(tmpl);
    (void)!system(("mkdir -p " + dir + "/Setting/QuoteCfg " + dir + "/Setting/Market").c_str());
    // The configuration manager is initialised only after this root is set and the files below are
    // written.
    ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(dir + "/").c_str());
    std::string xml;
    for (WORD t : kMarkets) {
      xml += "<m id=\"" + std::to_string(t) + "\" decimal=\"2\">";
      for (int i = 0; i < 2000; ++i) xml += "<i code=\"" + code(i) + "\" child_type=\"" + std::to_string(1 + i % 2) + "\"/>";
      xml += "</m>";
    }
    // The decimal ids are those of kMarkets: 24832 is 0x6100, 25344 is 0x6300 and 33024 is 0x8100.
    std::string markets = "<market id=\"24832\" list_id=\"0\"/><market id=\"25344\"/><market id=\"33024\"/>";
    const std::pair<const char*, std::string> files[] = {{"stock_exten.xml", xml},
                                                         {"market.xml", markets},
                                                         {"cust_market.xml", "<market id=\"-1\"/>"},
                                                         {"multi_qt_list.xml", "<list id=\"0\"/>"},
                                                         {"card_qt_list.xml", "<list id=\"0\"/>"},
                                                         {"sys_field.xml", "<field id=\"0\"/>"},
                                                         {"tick_qt_short_list.xml", "<list id=\"0\"/>"},
                                                         {"tick_qt_long_list.xml", "<list id=\"0\"/>"}};
    for (auto& [name, text] : files) {
      FILE* f = (fopen)((dir + "/Setting/QuoteCfg/" + name).c_str(), "wb");
      fwrite(text.data(), 1, text.size(), f);
      fclose(f);
    }
    // Without the configuration no later figure would mean anything, so the whole run ends here.
    if (!GetQuoteCfgMgr()->Init()) abort();
    answer.assign(20, '\0');
    QPutU16((BYTE*)&answer[0], 0x0101);
    QPutU16((BYTE*)&answer[16], 3);
    for (WORD t : kMarkets) {
      // Each market takes a 32-byte head, an 80-byte time entry and a 4-byte count, so the count
      // sits at 112 and the contracts start at 116. With 2,000 records of 32 bytes a market comes
      // to 64,116 bytes, and the answer to 20 + 3 * 64,116 = 192,368.
      std::string b(32 + 80 + 4, '\0');
      QPutU16((BYTE*)&b[20], t);
      QPutU16((BYTE*)&b[22], 1);
      QPutU16((BYTE*)&b[32 + 20], t);  // the time entry names its market too
      QPutU16((BYTE*)&b[32 + 26], 100);
      QPutU16((BYTE*)&b[32 + 28], 240);
      QPutU16((BYTE*)&b[112], 2000);
      for (int i = 0; i < 2000; ++i) {
        std::string r(32, '\0');
        memcpy(&r[0], "NAME", 4);
        QPutU16((BYTE*)&r[16], t);
        memcpy(&r[18], code(i).data(), 6);
        QPutU32((BYTE*)&r[24], (UINT)(40000 + i));
        b += r;
      }
      answer += b;
    }
    GetMarketData()->InitAllMarket((const BYTE*)answer.data(), (int)answer.size());
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// Built on the first call and kept until the process exits, so the directory and its cache files
// outlast every benchmark that reads them.
Folder& folder() {
  static Folder f;
  return f;
}

void MarketInit(benchmark::State& state) {
  Folder& f = folder();
  for (auto _ : state) {
    GetMarketData()->Clear();  // every contract new: the whole merge and all three files
    GetMarketData()->InitAllMarket((const BYTE*)f.answer.data(), (int)f.answer.size());
  }
}

void MarketCacheLoad(benchmark::State& state) {
  folder();
  // The count is tested first, so a store without the three markets is reported before any market
  // is looked up.
  if (GetMarketData()->GetMarketCount() != 3 || GetMarketData()->GetMarket(0x6100)->GetStockCount() != 2000)
    state.SkipWithError(("the store was not filled: " + std::to_string(GetMarketData()->GetMarketCount())).c_str());
  for (auto _ : state) {
    state.PauseTiming();
    // Emptying the store is left out of the time, so the load starts from nothing and is measured
    // alone.
    GetMarketData()->Clear();
    state.ResumeTiming();
    GetMarketData()->LoadMarketFiles();
    benchmark::DoNotOptimize(GetMarketData()->GetMarketCount());
  }
}

void MarketCacheLoad_Baseline(benchmark::State& state) {
  Folder& f = folder();
  // The buffer holds 6,280 + 104,000 = 110,280 bytes, the most that one fread can take from a
  // file.
  std::string buf(6280 + 52 * 2000, '\0');
  for (auto _ : state) {
    for (const char* name : {"6100", "6300", "8100"}) {
      FILE* in = (fopen)((f.dir + "/Setting/Market/" + name + ".market").c_str(), "rb");
      size_t n = fread(buf.data(), 1, buf.size(), in);
      fclose(in);
      benchmark::DoNotOptimize(n);
    }
  }
}

void TradeMinute(benchmark::State& state) {
  st_market_info m;
  BYTE* b = m.GetBlock();
  QPutU16(b + 60, 240);
  // Every segment slot is first set to all ones, then the first two are overwritten with 570-690
  // and 780-900, two 16-bit ends to a slot; their lengths, 120 + 120, make the 240 at offset 60.
  for (int i = 0; i < TRADE_SEGMENTS; ++i) QPutU32(b + 64 + 4 * i, 0xFFFFFFFFu);
  QPutU16(b + 64, 570);
  QPutU16(b + 66, 690);
  QPutU16(b + 68, 780);
  QPutU16(b + 70, 900);
  long calls = 0;
  for (auto _ : state) {
    // Runs from 0 to 241 inclusive, one past the 240 minutes, so a pass makes 242 round trips, or
    // 484 conversions.
    for (int n = 0; n <= 241; ++n) {
      int t = m.GetTimeByNumber(n);
      benchmark::DoNotOptimize(m.GetIndexByTime((UINT)t));
    }
    calls += 2 * 242;
  }
  state.SetItemsProcessed(calls);
}

}  // namespace

// Run alone under a filter, each of the first three still works, since each calls folder() itself.
BENCHMARK(MarketInit)->Unit(benchmark::kMillisecond);
BENCHMARK(MarketCacheLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(MarketCacheLoad_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(TradeMinute);
