// A K-line view over the shipped settings and theme, in a headless host window, with two
// markets in the store (0x6100 of category 1 with AU9999, 0x6300 of category 2 with XAU;
// sessions 09:30-11:30 and 13:00-15:00, price unit 100, trading date 20261217).
#pragma once
#include <MarketData.h>
#include <ViewSetting.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KLineView.h"
#include "host_fixture.h"
#include "list_util.h"

namespace kline_test {

constexpr WORD kGold = 0x6100;
constexpr WORD kForex = 0x6300;

inline st_code_info Code(WORD market, const char* text) { return qtest::code_of(market, text); }

// A 0x0101 answer with the two markets.
inline std::string MarketAnswer() {
  return ltest::markets_answer({{kGold, {{"AU9999", "黄金", 30000}}}, {kForex, {{"XAU", "伦敦金", 30000}}}});
}

inline st_kline_data Bar(UINT time, int open, int high, int low, int close, UINT volume = 1000, int hold = 0) {
  st_kline_data b;
  b.time = time;
  b.open = open;
  b.high = high;
  b.low = low;
  b.close = close;
  b.volume = volume;
  b.hold = hold;
  return b;
}

// A 0x0402 body of the bars, oldest first; count overrides the count field when >= 0.
inline std::string KLineBody(const std::vector<st_kline_data>& bars, int count = -1) {
  std::string b(20, '\0');
  QPutU16((BYTE*)&b[0], 0x0402);
  QPutU32((BYTE*)&b[16], (UINT)(count >= 0 ? count : (int)bars.size()));
  for (const st_kline_data& k : bars) {
    std::string r(32, '\0');
    k.Write((BYTE*)&r[0]);
    b += r;
  }
  return b;
}

// A realtime record of len bytes: point index, day high and low, last price, volume.
inline std::string Push(const st_code_info& code, int len, int k, int high, int low, int last, UINT volume = 0) {
  std::string r = ltest::record(code.wMarket, code.GetCode().c_str(), len,
                                {{36, high}, {40, low}, {44, last}, {48, (int)volume}});
  if (len >= 10) QPutU16((BYTE*)&r[8], (WORD)k);
  return r;
}

// Day bars from 2026-09-01 on (weekdays only, from Tuesday): rises, falls and a flat stretch.
inline std::vector<st_kline_data> DayBars(int n) {
  std::vector<st_kline_data> v;
  int close = 30000, y = 2026, m = 9, d = 1;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int wd = 2;  // 2026-09-01 is a Tuesday
  for (int i = 0; i < n; ++i) {
    int open = close;
    int c = i % 10 < 6 ? close + 40 + (i % 3) * 15 : close - 70;
    if (i >= n - 4) c = close;  // flat at the end
    int hi = std::max(open, c) + 20, lo = std::min(open, c) - 15;
    v.push_back(Bar((UINT)(y * 10000 + m * 100 + d), open, hi, lo, c, 1000 + (UINT)(i * 97) % 4000, 5000 + i));
    close = c;
    do {
      if (++d > days[m - 1]) {
        d = 1;
        if (++m > 12) {
          m = 1;
          ++y;
        }
      }
      wd = (wd + 1) % 7;
    } while (wd == 0 || wd == 6);
  }
  return v;
}

class KLineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host_test::LoadShippedTheme();
    GetViewSettingMgr()->Release();
    GetViewSettingMgr()->Load();
    static bool markets = false;
    if (!markets) {
      std::string a = MarketAnswer();
      GetMarketData()->InitAllMarket((const BYTE*)a.data(), (int)a.size());
      markets = true;
    }
    ASSERT_NE(GetMarketData()->GetMarket(kGold), nullptr);
    host = std::make_unique<host_test::Host>(0, 0, 800, 600);
  }
  void TearDown() override {
    view.reset();
    host.reset();
    GetViewSettingMgr()->Release();
  }
  // A view of the contract for the period, laid out over the host's client area.
  CKLineView* Make(WORD market, const char* code, int period_type, int unit = 1, int count = 0) {
    period.type = period_type;
    period.unit = unit;
    period.count = count;
    info = st_show_view_info();
    info.code = code;
    Code(market, code).Write(info.stock);
    info.market = GetMarketData()->GetMarket(market);
    view = std::make_unique<CKLineView>(host->hwnd, &period, &info);
    view->SetParent(host.get());
    view->SetRect(CRect(0, 0, 800, 600));
    return view.get();
  }
  void Feed(const std::vector<st_kline_data>& bars, int count = -1) {
    std::string b = KLineBody(bars, count);
    view->UpdateData((const BYTE*)b.data(), (int)b.size());
  }
  int PushRecord(const std::string& r) { return view->OnPushData((const BYTE*)r.data(), (int)r.size()); }

  std::unique_ptr<host_test::Host> host;
  st_kline_period period;
  st_show_view_info info;
  std::unique_ptr<CKLineView> view;
};

}  // namespace kline_test
