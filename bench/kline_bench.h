// The K-line benchmarks' common set-up: the shipped theme and settings, one market with
// AU9999, and a 0x0402 body of 10,000 day bars.
#pragma once
#include <plat/paths.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "GDIMgr.h"
#include "KLineView.h"
#include "MarketData.h"
#include "NameMgr.h"
#include "UISettingMgr.h"
#include "ViewSetting.h"
#include "quote_bench.h"

namespace kline_bench {

constexpr int kWidth = 1920, kHeight = 1080, kBars = 10000;
constexpr WORD kMarket = 0x6100;

inline bool Setup() {
  static int ready = -1;
  if (ready >= 0) return ready == 1;
  ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(std::string(ZY_DIST_DIR) + "/").c_str());
  ready = ZYNS::name_mgr.Init() && ZYNS::gdi_mgr.Init() ? 1 : 0;
  GetViewSettingMgr()->Load();
  // one market: sessions 09:30-11:30 and 13:00-15:00, price unit 100, contract AU9999
  std::string a = zybench::GoldMarketAnswer({{"AU9999", ""}}, 0, 20261217);
  GetMarketData()->InitAllMarket((const BYTE*)a.data(), (int)a.size());
  return ready == 1 && GetMarketData()->GetMarket(kMarket);
}

inline std::string Body() {
  std::string b(20 + 32 * kBars, '\0');
  QPutU16((BYTE*)&b[0], 0x0402);
  QPutU32((BYTE*)&b[16], kBars);
  int close = 300000;
  for (int i = 0; i < kBars; ++i) {
    st_kline_data k;
    k.time = 19900101 + (UINT)i;
    k.open = close;
    close += (int)((i * 7919) % 61) - 30;
    k.close = close;
    k.high = std::max(k.open, k.close) + 10 + i % 13;
    k.low = std::min(k.open, k.close) - 10 - i % 11;
    k.volume = 1000 + (UINT)((i * 311) % 4000);
    k.Write((BYTE*)&b[20 + 32 * i]);
  }
  return b;
}

// A view of AU9999 over the whole screen size with the bars loaded.
inline std::unique_ptr<CKLineView> MakeView(st_kline_period& period, st_show_view_info& info) {
  info.code = "AU9999";
  st_code_info c;
  c.wMarket = kMarket;
  memcpy(c.szCode, "AU9999", 6);
  c.Write(info.stock);
  info.market = GetMarketData()->GetMarket(kMarket);
  auto view = std::make_unique<CKLineView>(nullptr, &period, &info);
  view->SetRect(CRect(0, 0, kWidth, kHeight));
  std::string b = Body();
  view->UpdateData((const BYTE*)b.data(), (int)b.size());
  return view;
}

}  // namespace kline_bench
