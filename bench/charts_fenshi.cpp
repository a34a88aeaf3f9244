// The time-share view with 30 days shown (29 past days and today, 1920 x 1080): one push
// merged with the relayout of every point, and a full redraw of the page into a memory DC,
// beside pango and cairo drawing the same lines, bars and texts on an image surface.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <plat/paths.h>

#include "CrossCursor.h"
#include "FenShiCanvas.h"
#include "FenShiView.h"
#include "GDIMgr.h"
#include "MDC.h"
#include "MarketData.h"
#include "NameMgr.h"
#include "QuoteCfgMgr.h"
#include "ShowView.h"
#include "UISettingMgr.h"
#include "ViewSetting.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 1920, kHeight = 1080, kMinutes = 240, kPoints = kMinutes + 1, kPastDays = 29;

void Put16(std::string& s, size_t at, int v) { QPutU16((BYTE*)&s[at], (WORD)v); }
void Put32(std::string& s, size_t at, int v) { QPutU32((BYTE*)&s[at], (UINT)v); }

st_code_info Code() {
  st_code_info c;
  c.wMarket = 0x6100;
  memcpy(c.szCode, "AUTD", 4);
  return c;
}

std::string InitAnswer() {
  std::string body(20, '\0'), blk(32, '\0'), entry(80, '\0'), count(4, '\0'), rec(32, '\0');
  Put16(body, 0, QT_INIT_MARKET);
  Put16(body, 16, 1);
  Put16(blk, 20, 0x6100);
  Put16(blk, 22, 1);
  Put32(blk, 24, 20261217);
  Put16(entry, 20, 0x6100);
  Put16(entry, 26, 100);
  Put16(entry, 28, kMinutes);
  for (int i = 0; i < 11; ++i) Put32(entry, 32 + 4 * i, -1);
  Put16(entry, 32, 570);
  Put16(entry, 34, 690);
  Put16(entry, 36, 780);
  Put16(entry, 38, 900);
  Put16(count, 0, 1);
  memcpy(&rec[0], "黄金延期", strlen("黄金延期"));
  Code().Write((BYTE*)&rec[16]);
  Put32(rec, 24, 45000);
  return body + blk + entry + count + rec;
}

// The theme of the program folder; the quote configuration in a private folder.
bool Start() {
  static int started = -1;
  if (started >= 0) return started == 1;
  started = 0;
  ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(std::string(ZY_DIST_DIR) + "/").c_str());
  if (!ZYNS::name_mgr.Init() || !ZYNS::gdi_mgr.Init()) return false;
  char tmpl[] = "/tmp/zyfenshi_bench.XXXXXX";
  if (!mkdtemp(tmpl)) return false;
  fs::path cfg = fs::path(tmpl) / "Setting" / "QuoteCfg";
  fs::create_directories(cfg);
  fs::path shipped = fs::path(ZY_SOURCE_DIR) / "bundle" / "Setting" / "QuoteCfg";
  for (const char* f : {"market.xml", "cust_market.xml", "multi_qt_list.xml", "card_qt_list.xml", "sys_field.xml",
                        "tick_qt_short_list.xml", "tick_qt_long_list.xml", "fenshi_view_setting.xml"})
    fs::copy_file(shipped / f, cfg / f, fs::copy_options::overwrite_existing);
  std::ofstream(cfg / "stock_exten.xml") << "<market id=\"24832\" decimal=\"2\"><item code=\"AUTD\" child_type=\"3\"/></market>";
  ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(std::string(tmpl) + "/").c_str());
  if (!GetQuoteCfgMgr()->Init()) return false;
  GetViewSettingMgr()->Load();
  std::string init = InitAnswer();
  GetMarketData()->InitAllMarket((const BYTE*)init.data(), (int)init.size());
  started = 1;
  return true;
}

int PriceAt(int day, int k) { return 45000 + (k * 37 + day * 11) % 160 - 80; }

// A view of 30 days: today's 241 minutes with open interest, 29 past days in front.
struct Chart {
  Chart() {
    owner = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    info.market_id = 0x6100;
    info.code = "AUTD";
    info.UpdateStockInfo();
    view = std::make_unique<CFenShiView>(owner, &mode, &info);
    view->SetRect(CRect(0, 0, kWidth, kHeight));
    std::string today(208 + 8 * kPoints, '\0');
    Put16(today, 0, QT_FENSHI);
    Put16(today, 16, kPoints);
    Put32(today, 48, 45080);
    Put32(today, 52, 44920);
    Put32(today, 68, 45000);
    for (int k = 0; k < kPoints; ++k) {
      Put32(today, 208 + 8 * k, PriceAt(29, k));
      Put32(today, 212 + 8 * k, 100 * (k + 1) + (k * k) % 700);
    }
    view->OnTodayData((const BYTE*)today.data());
    std::string hold(20 + 4 * kPoints, '\0');
    Put16(hold, 0, QT_MINUTE_VALUE);
    Put16(hold, 16, kPoints);
    for (int k = 0; k < kPoints; ++k) Put32(hold, 20 + 4 * k, 60000 + (k * 13) % 500);
    view->OnHoldingData((const BYTE*)hold.data());
    for (int d = 0; d < kPastDays; ++d) {
      std::string day(192 + 20 * kPoints, '\0');
      Put16(day, 0, QT_HIS_FENSHI);
      Put32(day, 16, 20261216 - d);
      Put32(day, 20, 45000);
      Put32(day, 28, 45080);
      Put32(day, 32, 44920);
      Put16(day, 188, kPoints);
      for (int k = 0; k < kPoints; ++k) {
        Put32(day, 192 + 20 * k, PriceAt(28 - d, k));
        Put32(day, 196 + 20 * k, 100 * (k + 1));
      }
      view->ChangeDays(1);
      view->OnHistoryData((const BYTE*)day.data());
    }
    MSG msg;
    while (::PeekMessageA(&msg, owner, 0, 0, PM_REMOVE)) {
    }
    view->GetCursor()->SetState(CFenShiView::em_cursor_locked);
    view->DoKeyMessage(WM_KEYDOWN, VK_LEFT, 0, nullptr);
    view->ShowDataBox(FALSE);
  }
  ~Chart() {
    view.reset();
    ::DestroyWindow(owner);
  }
  HWND owner;
  st_show_view_info info;
  st_fenshi_mode mode;
  std::unique_ptr<CFenShiView> view;
};

void FenShiPush(benchmark::State& state) {
  if (!Start()) return state.SkipWithError("no theme or quote configuration");
  Chart chart;
  if (chart.view->GetDays() != kPastDays) return state.SkipWithError("the days were not taken");
  std::string r(196, '\0');
  Code().Write((BYTE*)&r[0]);
  Put16(r, 8, kMinutes);
  Put32(r, 24, 45000);
  Put32(r, 36, 45080);
  Put32(r, 40, 44920);
  Put32(r, 56, 45000);
  int volume = 100 * kPoints + 1000, n = 0;
  for (auto _ : state) {
    Put32(r, 44, 45000 + n % 60 - 30);
    Put32(r, 48, volume += 7);
    Put32(r, 52, 60000 + n % 90);
    Put32(r, 104, 45001);
    ++n;
    benchmark::DoNotOptimize(chart.view->OnPushData((const BYTE*)r.data()));
  }
}

void FenShiRedraw(benchmark::State& state) {
  if (!Start()) return state.SkipWithError("no theme or quote configuration");
  Chart chart;
  ZYNS::CMDC mdc(nullptr, kWidth, kHeight);
  CDC dc;
  dc.Attach(mdc.GetDC());
  for (auto _ : state) {
    mdc.FillSolidMemDC(RGB(0, 0, 0));
    chart.view->Draw(&dc);
    GdiFlush();
  }
  dc.Detach();
}

// The same picture drawn directly: three 7230-point lines, 7230 one-pixel bars, the grid,
// the axis labels and time marks, the title texts, the high and low marks and the cursor.
void FenShiRedraw_Baseline(benchmark::State& state) {
  const int n = kPoints * (kPastDays + 1);
  CRect price(88, 20, 1832, 720), volume(88, 745, 1832, 1050);
  std::vector<double> xs(n), py(n), ay(n), hy(n), vh(n);
  for (int i = 0; i < n; ++i) {
    xs[i] = price.left + (double)i * price.Width() / n;
    py[i] = price.top + (i * 37 % 160) * price.Height() / 160.0;
    ay[i] = price.top + price.Height() / 2.0 + (i % 40) - 20;
    hy[i] = volume.top + (i * 13 % 500) * volume.Height() / 500.0;
    vh[i] = (i * 71 % 900) * volume.Height() / 900.0;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Micro Hei 9");
  pango_layout_set_font_description(layout, font);
  auto text = [&](double x, double y, const char* s) {
    cairo_move_to(cr, x, y);
    pango_layout_set_text(layout, s, -1);
    pango_cairo_show_layout(cr, layout);
  };
  auto polyline = [&](const std::vector<double>& ys) {
    cairo_move_to(cr, xs[0], ys[0]);
    for (int i = 1; i < n; ++i) cairo_line_to(cr, xs[i], ys[i]);
    cairo_stroke(cr);
  };
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.5, 0.1, 0.1);
    for (const CRect& r : {price, volume}) {
      for (int y = r.top + 40; y < r.bottom; y += 40) {
        cairo_move_to(cr, r.left, y + 0.5);
        cairo_line_to(cr, r.right, y + 0.5);
      }
      for (int d = 1; d <= kPastDays; ++d) {
        double x = r.left + (double)d * r.Width() / (kPastDays + 1);
        cairo_move_to(cr, x + 0.5, r.top);
        cairo_line_to(cr, x + 0.5, r.bottom);
      }
      cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1);
    }
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 1, 0.2, 0.2);
    for (int y = price.top; y <= price.bottom; y += 40) {
      text(10, y - 6, "450.80");
      text(price.right + 6, y - 6, "0.18%");
    }
    for (int y = volume.top; y <= volume.bottom; y += 40) {
      text(10, y - 6, "8999");
      text(volume.right + 6, y - 6, "60499");
    }
    for (int d = 0; d <= kPastDays; ++d) text(price.left + (double)d * price.Width() / (kPastDays + 1), 1058, "12/17");
    text(price.left, 2, (const char*)u8"黄金延期AUTD 近30日分时 均线 成交量 总持指标");  // pango takes UTF-8
    text(price.left + 300, price.top + 40, "450.80");
    text(price.left + 900, price.bottom - 40, "449.20");
    cairo_set_source_rgb(cr, 1, 0, 0);  // volume bars
    for (int i = 0; i < n; ++i) {
      cairo_move_to(cr, (int)xs[i] + 0.5, volume.bottom);
      cairo_line_to(cr, (int)xs[i] + 0.5, volume.bottom - vh[i]);
    }
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    polyline(py);
    cairo_set_source_rgb(cr, 1, 1, 0);
    polyline(ay);
    cairo_set_source_rgb(cr, 1, 0, 1);
    polyline(hy);
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);  // the cursor and its three labels
    cairo_move_to(cr, 1500.5, price.top);
    cairo_line_to(cr, 1500.5, volume.bottom);
    cairo_move_to(cr, price.left, 300.5);
    cairo_line_to(cr, price.right, 300.5);
    cairo_stroke(cr);
    text(20, 292, "450.12");
    text(price.right + 4, 292, "0.03%");
    text(1480, 1058, "12/17 15:00");
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  g_object_unref(layout);
  pango_font_description_free(font);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

BENCHMARK(FenShiPush)->Unit(benchmark::kMicrosecond);
BENCHMARK(FenShiRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(FenShiRedraw_Baseline)->Unit(benchmark::kMillisecond);
