// Time-share replies and pushes: arbitrary sub-messages pass the quote module's reply
// validation, then go into the time-share view's readers; push bodies are split into their
// records as the connection does and each record goes to the view.
// Input: byte 0 picks the view (contract and mode) and bit 7 drops its oldest day first,
// byte 1 the message (0 today's minutes, 1 a past day, 2 minute values, 3 a push), the rest
// is the sub-message after its type.
#include <FenShiView.h>
#include <MarketData.h>
#include <QuoteCfgMgr.h>
#include <RspHandleData.h>
#include <ShowView.h>
#include <UISettingMgr.h>
#include <plat/paths.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_dir.h"
#include "quote_cfg.h"

namespace {

void Put16(std::string& s, size_t at, int v) { QPutU16((BYTE*)&s[at], (WORD)v); }
void Put32(std::string& s, size_t at, int v) { QPutU32((BYTE*)&s[at], (UINT)v); }

// One market 0x6100 of 240 trading minutes with AUTD (child type 3) and AU9999, and 0x8100.
std::string InitAnswer() {
  std::string body(20, '\0');
  Put16(body, 0, QT_INIT_MARKET);
  Put16(body, 16, 2);
  struct M {
    WORD type;
    std::vector<const char*> codes;
  } markets[] = {{0x6100, {"AUTD", "AU9999"}}, {0x8100, {"USDCNY"}}};
  for (const M& m : markets) {
    std::string blk(32, '\0'), entry(80, '\0'), count(4, '\0');
    Put16(blk, 20, m.type);
    Put16(blk, 22, 1);
    Put32(blk, 24, 20261217);
    Put16(entry, 20, m.type);
    Put16(entry, 26, 100);
    Put16(entry, 28, 240);
    for (int i = 0; i < 11; ++i) Put32(entry, 32 + 4 * i, -1);
    Put16(entry, 32, 570);
    Put16(entry, 34, 690);
    Put16(entry, 36, 780);
    Put16(entry, 38, 900);
    Put16(count, 0, (int)m.codes.size());
    std::string stocks;
    for (const char* c : m.codes) {
      std::string rec(32, '\0');
      st_code_info code;
      code.wMarket = m.type;
      memcpy(code.szCode, c, strlen(c));
      code.Write((BYTE*)&rec[16]);
      Put32(rec, 24, 45000);
      stocks += rec;
    }
    body += blk + entry + count + stocks;
  }
  return body;
}

struct Page {
  st_show_view_info info;
  st_fenshi_mode mode;
  std::unique_ptr<CFenShiView> view;
  int inputs = 0;
};

HWND Owner() {
  static HWND h = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 800, 500, nullptr, nullptr, nullptr, nullptr);
  return h;
}

void Renew(Page& p, WORD market, const char* code, int mode) {
  p.view.reset();
  p.info = st_show_view_info();
  p.info.market_id = market;
  p.info.code = code;
  p.info.UpdateStockInfo();
  p.mode.mode = mode;
  p.mode.date = mode ? 20261216 : 0;
  p.view = std::make_unique<CFenShiView>(Owner(), &p.mode, &p.info);
  p.view->SetRect(CRect(0, 0, 800, 500));
  p.inputs = 0;
}

void Setup() {
  std::string d = zyfuzz::make_dir("fuzz_charts_fenshi");
  ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(d + "/").c_str());
  zyfuzz::write_quote_cfg(d, "<market id=\"24832\"/><market id=\"33024\"/>", "<market id=\"-1\"/>",
                          "<m id=\"24832\" decimal=\"2\"><i code=\"AUTD\" child_type=\"3\"/><i code=\"AU9999\" "
                          "child_type=\"1\" price_region=\"1\"/></m><m id=\"33024\"><i code=\"USDCNY\"/></m>");
  if (!GetQuoteCfgMgr()->Init()) abort();
  std::string init = InitAnswer();
  GetMarketData()->InitAllMarket((const BYTE*)init.data(), (int)init.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Page* pages = new Page[4];  // kept to the end: the windows go before static destructors
  static const bool ready = [] {
    Setup();
    Renew(pages[0], 0x6100, "AUTD", 0);
    Renew(pages[1], 0x6100, "AU9999", 0);
    Renew(pages[2], 0x8100, "USDCNY", 0);
    Renew(pages[3], 0x6100, "AUTD", 1);
    return true;
  }();
  (void)ready;
  if (size < 2 || size > (1u << 16)) return 0;
  int which = data[0] & 3;
  Page& page = pages[which];
  CFenShiView* view = page.view.get();
  if (++page.inputs > 200) {  // the days shown grow with the inputs: start afresh now and then
    const st_code_info* c = view->GetCode();
    Renew(page, c ? c->wMarket : 0x6100, c ? c->GetCode().c_str() : "AUTD", page.mode.mode);
    view = page.view.get();
  }
  if (data[0] & 0x80) view->ChangeDays(0);
  static const WORD types[] = {QT_FENSHI, QT_HIS_FENSHI, QT_MINUTE_VALUE, QT_PUSH};
  WORD type = types[data[1] & 3];
  std::vector<BYTE> msg(size - 2 + 2);  // exactly as long as the sub-message: overreads are caught
  QPutU16(msg.data(), type);
  if (size > 2) memcpy(msg.data() + 2, data + 2, size - 2);
  int len = (int)msg.size();
  if (type == QT_PUSH) {
    const st_code_info* code = view->GetCode();
    if (code && len >= QH_SIZE + st_code_info::SIZE) code->Write(msg.data() + QH_SIZE);  // this contract's first
    std::vector<ASK_DATA_EX> records;
    DataParsing::ParsingRealTimeBody(msg.data(), len, records);
    if (!DataParsing::CheckRealTimeCount(msg.data(), len, records.size())) return 0;
    for (const ASK_DATA_EX& r : records) view->OnPushData(r.pData);
    return 0;
  }
  if (!DataParsing::CheckReplyCount(msg.data(), len)) return 0;
  switch (type) {
    case QT_FENSHI:
      view->OnTodayData(msg.data());
      break;
    case QT_HIS_FENSHI:
      // Today's page answers a day it did not get with a message box: give it whole days only.
      if (page.mode.mode == 0) {
        if (QGetI16(msg.data() + 188) != view->GetDayMinutes() + 1 || QGetI32(msg.data() + 16) == -1) break;
        if (view->GetDays() >= 29) break;
      }
      view->OnHistoryData(msg.data());
      break;
    default:
      view->OnHoldingData(msg.data());
      break;
  }
  return 0;
}
