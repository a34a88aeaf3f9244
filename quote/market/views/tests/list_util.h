// Helpers of the quote list tests: a started module on a private folder whose store holds
// the given markets, and hand-made realtime records.
#pragma once
#include <GDIMgr.h>
#include <MarketData.h>
#include <NameMgr.h>
#include <QuoteCfgMgr.h>
#include <QuoteDataMgr.h>
#include <UISettingMgr.h>

#include <initializer_list>
#include <utility>

#include "comm_util.h"

namespace ltest {

using namespace qtest;

struct StockDef {
  const char* code;
  const char* name;
  UINT preClose;
  UINT fiveDay = 5000;
};
struct MarketDef {
  WORD type;
  std::vector<StockDef> stocks;
};

// Trading time entry of a market: 570-690 and 780-900, price unit 100, 240 minutes.
inline std::string time_entry(WORD type, const char* name) {
  std::string e(80, '\0');
  memcpy(&e[0], name, strlen(name));
  QPutU16((BYTE*)&e[20], type);
  QPutU16((BYTE*)&e[26], 100);
  QPutU16((BYTE*)&e[28], 240);
  for (int i = 0; i < 11; ++i) QPutU32((BYTE*)&e[32 + 4 * i], 0xFFFFFFFFu);
  QPutU16((BYTE*)&e[32], 570);
  QPutU16((BYTE*)&e[34], 690);
  QPutU16((BYTE*)&e[36], 780);
  QPutU16((BYTE*)&e[38], 900);
  return e;
}

// A 0x0101 answer of the markets, dated 2026-12-17.
inline std::string markets_answer(const std::vector<MarketDef>& markets) {
  std::string out = body(0x0101, 2, (int)markets.size());
  for (auto& m : markets) {
    std::string h(32, '\0');
    QPutU16((BYTE*)&h[20], m.type);
    QPutU16((BYTE*)&h[22], 1);
    QPutU32((BYTE*)&h[24], 20261217);
    out += h + time_entry(m.type, "市场");
    std::string n(4, '\0');
    QPutU16((BYTE*)&n[0], (WORD)m.stocks.size());
    out += n;
    for (auto& s : m.stocks) {
      std::string r(32, '\0');
      memcpy(&r[0], s.name, strlen(s.name));
      code_of(m.type, s.code).Write((BYTE*)&r[16]);
      QPutU32((BYTE*)&r[24], s.preClose);
      QPutU32((BYTE*)&r[28], s.fiveDay);
      out += r;
    }
  }
  return out;
}

// A realtime record of len bytes with the code and the given 32-bit fields.
inline std::string record(WORD market, const char* code, int len, std::initializer_list<std::pair<int, int>> fields) {
  std::string r((size_t)len, '\0');
  code_of(market, code).Write((BYTE*)&r[0]);
  for (auto& [at, v] : fields)
    if (at + 4 <= len) QPutU32((BYTE*)&r[at], (UINT)v);
  return r;
}

// The module started on a folder with these extension items, the store filled.
class QuoteStoreFolder : public QuoteFolder {
 protected:
  void Start(const std::string& exten, const std::vector<MarketDef>& markets) {
    std::ofstream(dir / "Setting" / "QuoteCfg" / "stock_exten.xml", std::ios::binary) << exten;
    ASSERT_EQ(InitZYQuoteDll(), 1);
    std::string a = markets_answer(markets);
    GetMarketData()->InitAllMarket((const BYTE*)a.data(), (int)a.size());
  }
};

// The shipped program folder (settings and theme pictures) with the module started and the
// shipped 0x6100 contracts in the store.
class ShippedQuoteFolder : public QuoteFolder {
 protected:
  void SetUp() override {
    QuoteFolder::SetUp();
    fs::remove_all(dir / "Setting");
    fs::copy(fs::path(ZY_SOURCE_DIR) / "bundle" / "Setting", dir / "Setting", fs::copy_options::recursive);
    fs::copy(fs::path(ZY_SOURCE_DIR) / "bundle" / "Res", dir / "Res", fs::copy_options::recursive);
    WriteSettings(kPassword, 0);
    ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(dir.string() + "/").c_str());
    ZYNS::name_mgr.Clear();
    ASSERT_EQ(ZYNS::name_mgr.Init(), 1);
    ZYNS::gdi_mgr.Clear();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    ASSERT_EQ(InitZYQuoteDll(), 1);
  }
  void FillStore(const std::vector<MarketDef>& markets = {{0x6100,
                                                           {{"AU9999", "黄金9999", 38800},
                                                            {"AG9999", "白银9999", 5800},
                                                            {"AUTD", "黄金延期", 38700}}}}) {
    std::string a = markets_answer(markets);
    GetMarketData()->InitAllMarket((const BYTE*)a.data(), (int)a.size());
  }
  void TearDown() override {
    QuoteFolder::TearDown();
    ZYNS::ui_setting_mgr.SetStyleTheme(0);
  }
};

// A realtime record of the shipped 0x6100 contracts: layout A for AUTD, B for the others.
inline std::string gold_record(const char* code, int latest, int volume = 100, int bid = 0, int close = 38800) {
  bool a = std::string(code) == "AUTD";
  int len = a ? 196 : 144;
  return record(0x6100, code, len,
                {{8, 30}, {24, close}, {a ? 56 : 140, a ? close : 0}, {36, latest + 50}, {40, latest - 50}, {32, latest - 10}, {44, latest}, {48, volume},
                 {a ? 116 : 56, bid ? bid : latest - 1}, {a ? 156 : 96, latest + 1}});
}

}  // namespace ltest
