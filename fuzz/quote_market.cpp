// Market-initialisation answers (0x0101, 0x0105) and market cache files.
// Input: byte 0 selects the reader (0 all markets, 1 one market, 2 a cache file), the rest
// is the body or the file.
#include <MarketData.h>
#include <QuoteCfgMgr.h>
#include <UISettingMgr.h>
#include <plat/paths.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_dir.h"
#include "quote_cfg.h"

// Feeds one input to the market store, then reads back whatever the store holds. The first call
// builds a private settings folder with a small quote configuration, and the configuration manager
// must initialise from it before any reader runs. The selector byte then sends the body to one of
// two in-memory parsers or, by way of a file on disk, to the cache loader. All three paths end in
// the same walk over markets, stocks and time axes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    std::string d = zyfuzz::make_dir("fuzz_quote_market");
    ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(d + "/").c_str());
    (void)!system(("mkdir -p '" + d + "/Setting/Market'").c_str());
    zyfuzz::write_quote_cfg(
        d, "<market id=\"24832\"><item code=\"AU9999\" market=\"24832\"/></market>",
        "<market id=\"-1\"><item code=\"XAU\" market=\"25344\"/></market>",
        "<m id=\"24832\" decimal=\"2\"><i code=\"AU9999\" child_type=\"3\"/><i code=\"AG9999\"/></m>"
        "<m id=\"25344\"><i code=\"XAU\"/></m><m id=\"33024\"><i code=\"USDCNY\"/></m>");
    if (!GetQuoteCfgMgr()->Init()) abort();
    return d;
  }();
  if (size < 1 || size > (1u << 20)) return 0;
  const BYTE* body = data + 1;
  int len = (int)size - 1;
  CMarketData* store = GetMarketData();
  // The remainder maps every byte value to a reader: 7 gives 1, the one-market reader.
  switch (data[0] % 3) {
    case 0:
      store->InitAllMarket(body, len);
      break;
    case 1:
      store->InitOneMarket(body, len);
      break;
    default: {
      if (len < 4) break;  // a file without its version shows a message box
      std::string path = dir + "/Setting/Market/F.market";
      FILE* f = (fopen)(path.c_str(), "wb");
      if (!f) break;
      fwrite(body, 1, (size_t)len, f);
      fclose(f);
      // Clearing first keeps markets from earlier inputs out of this load; the other two cases
      // parse into the store as it stands.
      store->Clear();
      store->LoadMarketFile(plat::to_windows_path(path));
      break;
    }
  }
  for (int i = 0; i < store->GetMarketCount(); ++i) {
    st_market_info* m = store->GetMarketAt(i);
    for (int j = 0; j < m->GetStockCount(); ++j)
      if (!m->GetStockAt(j)) abort();
    // The array length and the 16 passed to GetAxisTimes must change together.
    st_axis_point axis[16];
    m->GetAxisTimes(axis, 16, 30);
    m->GetTimeByNumber(m->GetTotalTime());
  }
  return 0;
}
