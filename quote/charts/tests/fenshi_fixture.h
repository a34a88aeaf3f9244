// Shared pieces of the time-share tests: a private program folder with the shipped quote
// configuration and a contract list of every kind, the started quote module with its
// markets, hand-built quote messages and realtime records, and a message-box answerer.
#pragma once
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <plat/paths.h>

#include "FenShiView.h"
#include "GlobalMsg.h"
#include "MarketData.h"
#include "QuoteCfgMgr.h"
#include "QuoteDataMgr.h"
#include "RspHandleData.h"
#include "ShowView.h"
#include "UISettingMgr.h"
#include "ViewSetting.h"
#include "ZYQuote.h"
#include "frame_canvas.h"
#include "own_window.h"

namespace fenshi_test {

namespace fs = std::filesystem;

// Sets up a quote module without a server and supplies the bytes that a server would send. One
// contract list feeds both the binary market answer and the XML extension file, so the two always
// name the same contracts. StartModule has to run first, since ViewOn looks its contract up in the
// module's data. After that the message builders return strings, B lends their bytes to a view
// handler, and ViewOn reads the stored series back.
constexpr WORD kGold = 0x6100, kIntl = 0x6300, kFx = 0x8100;
constexpr int kDate = 20261217;
constexpr int kMinutes = 240;  // 570-690 and 780-900
// The opening minute is a point as well, so the indexes run from 0 to 240.
constexpr int kPoints = kMinutes + 1;

// The copy is bounded by the field and brings no terminator, so a text longer than the field is
// cut.
inline st_code_info Code(WORD market, const char* text) {
  st_code_info c;
  c.wMarket = market;
  memcpy(c.szCode, text, strnlen(text, sizeof c.szCode));
  return c;
}

// Contracts: (market, code, child type, zero price valid, previous close).
struct Contract {
  WORD market;
  const char* code;
  // 0 means no child type, and StockExten then leaves the attribute out.
  int child;
  int zero_valid;
  // Goes into the stock record as a stored integer; several tests expect it back as the reference
  // price.
  int prev_close;
};
inline const std::vector<Contract>& Contracts() {
  static const std::vector<Contract> list = {
      {kGold, "AU9999", 1, 0, 45012}, {kGold, "AG9999", 2, 0, 5830},   {kGold, "AUTD", 3, 0, 45105},
      {kGold, "AGTD", 3, 1, 5900},    {kGold, "AUZ", 1, 1, 45000},     {kIntl, "XAU", 0, 0, 265010},
      {kIntl, "XAG", 0, 0, 3150},     {kFx, "USDCNY", 0, 0, 71250},
  };
  return list;
}

// Overwrites bytes in place and never grows the string, so the caller must size it first. Only the
// low 16 bits are kept: -1 is written as 0xFFFF.
inline void Put16(std::string& s, size_t at, int v) { QPutU16((BYTE*)&s[at], (WORD)v); }
inline void Put32(std::string& s, size_t at, int v) { QPutU32((BYTE*)&s[at], (UINT)v); }

// The market-initialisation answer of the contracts above: 240 trading minutes a day.
inline std::string InitAnswer() {
  // The answer is a 20-byte head followed by the markets. Each market is a 32-byte block, an
  // 80-byte entry, a 4-byte count and 32 bytes per contract, so every offset below is relative to
  // its own piece.
  std::string body(20, '\0');
  Put16(body, 0, QT_INIT_MARKET);
  int markets = 0;
  for (WORD type : {kGold, kIntl, kFx}) {
    ++markets;
    std::string blk(32, '\0');
    Put16(blk, 20, type);
    Put16(blk, 22, 1);
    Put32(blk, 24, kDate);
    Put32(blk, 28, 1);
    std::string entry(80, '\0');
    memcpy(&entry[0], "M", 1);
    Put16(entry, 20, type);
    Put16(entry, 26, type == kFx ? 10000 : 100);
    Put16(entry, 28, kMinutes);
    // All segments are first marked unused with -1, then the first two get the real sessions.
    // Segments left at zero would not carry that mark.
    for (int i = 0; i < TRADE_SEGMENTS; ++i) {
      Put16(entry, 32 + 4 * i, -1);
      Put16(entry, 34 + 4 * i, -1);
    }
    Put16(entry, 32, 570);
    Put16(entry, 34, 690);
    Put16(entry, 36, 780);
    Put16(entry, 38, 900);
    std::string stocks;
    int n = 0;
    for (const Contract& c : Contracts()) {
      if (c.market != type) continue;
      std::string rec(32, '\0');
      std::string name = std::string("名") + c.code;
      // At most 15 bytes are copied, so the 16-byte name field keeps a closing zero before the
      // code at offset 16.
      memcpy(&rec[0], name.data(), std::min<size_t>(name.size(), 15));
      Code(c.market, c.code).Write((BYTE*)&rec[16]);
      Put32(rec, 24, c.prev_close);
      Put32(rec, 28, 5000);
      stocks += rec;
      ++n;
    }
    std::string count(4, '\0');
    Put16(count, 0, n);
    body += blk + entry + count + stocks;
  }
  // The number of markets is known only after the loop, so this head field is filled in last.
  Put16(body, 16, markets);
  return body;
}

// Writes an attribute only where the contract has a nonzero value, so the reader's handling of
// absent attributes is exercised too. The text is plain ASCII and therefore valid under the GB2312
// declaration.
inline std::string StockExten() {
  std::string xml = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n";
  for (WORD type : {kGold, kIntl, kFx}) {
    xml += "<market id=\"" + std::to_string(type) + "\" decimal=\"2\">\n";
    for (const Contract& c : Contracts()) {
      if (c.market != type) continue;
      xml += std::string("<item code=\"") + c.code + "\"";
      if (c.child) xml += " child_type=\"" + std::to_string(c.child) + "\"";
      if (c.zero_valid) xml += " price_region=\"1\"";
      xml += "/>\n";
    }
    xml += "</market>\n";
  }
  return xml;
}

// The module started on a private copy of the shipped setting folder, with the markets.
inline void StartModule(bool markets = true) {
  // An inline function has one such flag for the whole program, so the first call decides whether
  // the markets are loaded and later calls do nothing. It is set only at the end: a failed
  // assertion returns early and leaves it false.
  static bool started = false;
  if (started) return;
  frame_test::LoadTheme();
  // mkdtemp writes the final name into this buffer, so it must be a writable array.
  char tmpl[] = "/tmp/zyfenshi.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  fs::path dir = tmpl;
  fs::create_directories(dir / "Setting");
  fs::copy(fs::path(ZY_SOURCE_DIR) / "bundle" / "Setting" / "QuoteCfg", dir / "Setting" / "QuoteCfg", fs::copy_options::recursive);
  // The test's own contract list replaces any copied file of that name. The temporary stream
  // closes at the end of this statement, so the file is complete before the module starts and
  // reads its settings.
  std::ofstream(dir / "Setting" / "QuoteCfg" / "stock_exten.xml", std::ios::binary) << StockExten();
  ZYNS::RegisterGlobalMessages();
  ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(dir.string() + "/").c_str());
  ASSERT_EQ(InitZYQuoteDll(), 1);
  if (markets) {
    std::string init = InitAnswer();
    GetMarketData()->InitAllMarket((const BYTE*)init.data(), (int)init.size());
  }
  started = true;
}

inline st_fenshi_view_setting* Setting() { return GetViewSettingMgr()->GetFenShiViewSetting(); }

// ---- quote messages ----------------------------------------------------------------------------
struct Point {
  int price;
  int volume;  // cumulative, or the point's own volume (category 3)
};

// The bytes not set here stay zero, so a builder writes only the fields it needs. The size must
// cover at least the 18 bytes used here.
inline std::string Head(WORD type, const st_code_info& code, int count, size_t size) {
  std::string m(size, '\0');
  Put16(m, 0, type);
  code.Write((BYTE*)&m[8]);
  Put16(m, 16, count);
  return m;
}

struct Today {
  int a0 = 0, high = 0, low = 0, b0 = 0, c0 = 0;
};
// Points start at offset 208 with 8 bytes each, so point 1 has its price at 216 and its volume at
// 220. A count of 0 or more overrides the number of points, so a message can claim more or fewer
// than it holds.
inline std::string Msg0301(const st_code_info& code, const std::vector<Point>& pts, const Today& t = {}, int count = -1) {
  std::string m = Head(QT_FENSHI, code, count < 0 ? (int)pts.size() : count, 208 + 8 * pts.size());
  Put32(m, 44, t.a0);
  Put32(m, 48, t.high);
  Put32(m, 52, t.low);
  Put32(m, 68, t.b0);
  Put32(m, 120, t.c0);
  for (size_t k = 0; k < pts.size(); ++k) {
    Put32(m, 208 + 8 * k, pts[k].price);
    Put32(m, 212 + 8 * k, pts[k].volume);
  }
  return m;
}

struct Day {
  int date = kDate - 1, ref = 0, high = 0, low = 0;
};
inline std::string Msg0304(const st_code_info& code, const std::vector<Point>& pts, const Day& d, int count = -1) {
  // The head's count is passed as 0 because in this message the date takes that place; the real
  // count goes to offset 188.
  std::string m = Head(QT_HIS_FENSHI, code, 0, 192 + 20 * pts.size());
  Put32(m, 16, d.date);
  Put32(m, 20, d.ref);
  Put32(m, 28, d.high);
  Put32(m, 32, d.low);
  Put16(m, 188, count < 0 ? (int)pts.size() : count);
  for (size_t k = 0; k < pts.size(); ++k) {
    Put32(m, 192 + 20 * k, pts[k].price);
    Put32(m, 196 + 20 * k, pts[k].volume);
  }
  return m;
}

// A whole past day: every point at price, cumulative volume growing by 10.
inline std::string FullDay(const st_code_info& code, const Day& d, int price) {
  std::vector<Point> pts;
  // Volumes run from 10 to 2410, so every minute has traded 10.
  for (int k = 0; k < kPoints; ++k) pts.push_back({price, 10 * (k + 1)});
  return Msg0304(code, pts, d);
}

inline std::string Msg060B(const st_code_info& code, const std::vector<int>& values) {
  std::string m = Head(QT_MINUTE_VALUE, code, (int)values.size(), 20 + 4 * values.size());
  for (size_t k = 0; k < values.size(); ++k) Put32(m, 20 + 4 * k, values[k]);
  return m;
}

// Tests name these fields in designated initializers, which must follow the order of declaration.
struct Push {
  int minute = 0, reference = 0, open = 0, high = 0, low = 0, last = 0, volume = 0, holding = 0, ref_b = 0,
      average = 0;
};
// A realtime record of the length its code's kind gives; fields beyond that length are left out.
inline std::string Record(const st_code_info& code, const Push& p) {
  BYTE head[8];
  code.Write(head);
  // The length is looked up from the encoded code, so the code has to be written before the record
  // can be sized.
  std::string r((size_t)DataParsing::GetRealTimeDataLen(head), '\0');
  memcpy(&r[0], head, 8);
  Put16(r, 8, p.minute);
  auto put = [&](size_t at, int v) {
    // A field is written only if all four of its bytes fit. In a 32-byte record the one at 24 goes
    // in and the one at 32 is dropped.
    if (at + 4 <= r.size()) Put32(r, at, v);
  };
  put(24, p.reference);
  put(32, p.open);
  put(36, p.high);
  put(40, p.low);
  put(44, p.last);
  put(48, p.volume);
  put(52, p.holding);
  put(56, p.ref_b);
  put(104, p.average);
  return r;
}

// The pointer is good only as long as the string lives. A temporary passed straight into a handler
// call lasts until that call has returned.
inline const BYTE* B(const std::string& s) { return (const BYTE*)s.data(); }

// ---- a view on a contract ------------------------------------------------------------------------
inline HWND OwnerWindow() {
  // The window is never shown; it gives the view an owner whose queue receives its requests.
  // STATIC is a system class, so nothing has to be registered.
  HWND h = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1000, 700, nullptr, nullptr, nullptr, nullptr);
  return h;
}

struct ViewOn {
  ViewOn(WORD market, const char* code, int mode = 0, int date = 0) {
    owner = OwnerWindow();
    info.market_id = market;
    info.code = code;
    // The contract's details are filled in from the module before the view is built on them.
    info.UpdateStockInfo();
    this->mode.mode = mode;
    this->mode.date = date;
    view = new CFenShiView(owner, &this->mode, &info);
  }
  ~ViewOn() {
    // The view goes first, while its owner window still exists.
    delete view;
    ::DestroyWindow(owner);
  }
  void Layout(const CRect& r = CRect(0, 0, 1000, 700)) { view->SetRect(r); }
  static std::vector<int> Values(const CPairArray<int, int>& series, int from, int to) {
    // Copies from the raw array without looking at the count, so a test can also read slots not
    // yet filled. The caller must keep the end within the capacity.
    return std::vector<int>(series.GetValues() + from, series.GetValues() + to);
  }
  std::vector<int> Prices(int from, int to) const { return Values(view->GetPrices(), from, to); }
  std::vector<int> Volumes(int from, int to) const { return Values(view->GetVolumes(), from, to); }
  std::vector<int> Averages(int from, int to) const { return Values(view->GetAverages(), from, to); }
  std::vector<int> Holdings(int from, int to) const { return Values(view->GetHoldings(), from, to); }
  // req_data posts waiting in the owner's queue (taken out).
  int TakeRequests() {
    int n = 0;
    MSG msg;
    while (::PeekMessageA(&msg, owner, req_data, req_data, PM_REMOVE)) ++n;
    return n;
  }
  HWND owner;
  st_show_view_info info;
  st_fenshi_mode mode;
  CFenShiView* view;
};

// Answers every "提示" message box shown while it lives with OK, keeping its text.
struct BoxAnswerer {
  BoxAnswerer() {
    // Registered before the timer starts, because Tick finds its object only through this pointer.
    self() = this;
    // Without a window the system picks the timer id, which is why it is kept for KillTimer. The
    // ticks arrive through the message loop that the modal box itself runs.
    timer = ::SetTimer(nullptr, 0, 10, &Tick);
  }
  ~BoxAnswerer() {
    ::KillTimer(nullptr, timer);
    self() = nullptr;
  }
  static BoxAnswerer*& self() {
    static BoxAnswerer* s = nullptr;
    return s;
  }
  static BOOL CALLBACK Child(HWND h, LPARAM l) {
    char text[256] = {};
    ::GetWindowTextA(h, text, sizeof text);
    // Joins the texts of all child controls, button captions included, which is why Saw looks for
    // a part and not for equality.
    if (*text) *(std::string*)l += text;
    return TRUE;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    BoxAnswerer* s = self();
    HWND box = zytest::own_window("#32770", "提示");
    if (!s || !box || !::IsWindowVisible(box)) return;
    std::string text;
    ::EnumChildWindows(box, &Child, (LPARAM)&text);
    // The text is saved before OK is posted, since the box and its controls are gone once it is
    // handled.
    s->texts.push_back(text);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  }
  bool Saw(const std::string& part) const {
    for (auto& t : texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
  UINT_PTR timer;
  std::vector<std::string> texts;
};

}  // namespace fenshi_test
