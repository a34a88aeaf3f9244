// The main window's bars: one second of the status bar (the clock's new text and one realtime
// push of the index bar's contracts) and the pointer moving from one title-bar button to the
// next, each up to the pixels presented on the headless display, against cairo and pango
// drawing the same into an image of the bar's size.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <plat/paths.h>
#include <plat/userheadless.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BarWnd.h"
#include "BasicPrimitive.h"
#include "DuiMgr.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "KWTRDlg.h"
#include "MarketData.h"
#include "MenuDataMgr.h"
#include "MenuMgr.h"
#include "NameMgr.h"
#include "QuoteStruct.h"
#include "UISettingMgr.h"
#include "ZYQuote.h"
#include "views/ZhiShuView.h"
#include "list_baseline.h"

namespace hl = plat::headless;

namespace {

// The index bar's contracts as shipped (market, code, GBK name, previous close).
struct IndexContract {
  WORD market;
  const char* code;
  const char* name;
  UINT close;
};
const IndexContract kIndex[] = {{0x6100, "AU9999", "\xBB\xC6\xBD\xF0" "9999", 38800},
                                {0x6300, "XAU", "\xC2\xD7\xB6\xD8\xBD\xF0", 265000},
                                {0x8100, "USDCNY", "\xC3\xC0\xD4\xAA\xC8\xCB\xC3\xF1\xB1\xD2", 71000}};

// A 0x0101 answer of the three markets, one contract each (570-690 and 780-900, unit 100).
std::string MarketsAnswer() {
  std::string a(20, '\0');
  QPutU16((BYTE*)&a[0], 0x0101);
  QPutU16((BYTE*)&a[16], 3);
  for (const IndexContract& c : kIndex) {
    std::string h(32, '\0'), e(80, '\0'), n(4, '\0'), r(32, '\0');
    QPutU16((BYTE*)&h[20], c.market);
    QPutU16((BYTE*)&h[22], 1);
    QPutU16((BYTE*)&e[20], c.market);
    QPutU16((BYTE*)&e[26], 100);
    QPutU16((BYTE*)&e[28], 240);
    for (int s = 0; s < 11; ++s) QPutU32((BYTE*)&e[32 + 4 * s], 0xFFFFFFFFu);
    QPutU16((BYTE*)&e[32], 570);
    QPutU16((BYTE*)&e[34], 690);
    QPutU16((BYTE*)&e[36], 780);
    QPutU16((BYTE*)&e[38], 900);
    QPutU16((BYTE*)&n[0], 1);
    memcpy(&r[0], c.name, strlen(c.name));
    QPutU16((BYTE*)&r[16], c.market);
    memcpy(&r[18], c.code, strlen(c.code));
    QPutU32((BYTE*)&r[24], c.close);
    a += h + e + n + r;
  }
  return a;
}

// A 0x0A02 body: one 32-byte record (code, then the price at +8) per index contract.
std::string ShortPush(int step) {
  std::string b(20, '\0');
  QPutU16((BYTE*)&b[0], QT_SHORT_PUSH);
  QPutU16((BYTE*)&b[16], 3);
  for (const IndexContract& c : kIndex) {
    std::string r(32, '\0');
    QPutU16((BYTE*)&r[0], c.market);
    memcpy(&r[2], c.code, strlen(c.code));
    QPutU32((BYTE*)&r[8], c.close + (step % 7 - 3) * 10);
    b += r;
  }
  return b;
}

// The main dialog over the shipped program folder with the three markets in the store.
struct Main {
  CKWTRDlg* dlg = nullptr;
  bool ok = false;
  Main() {
    ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(std::string(ZY_DIST_DIR) + "/").c_str());
    ZYNS::RegisterGlobalMessages();
    ZYNS::dui_mgr.Init();
    if (!ZYNS::name_mgr.Init() || !ZYNS::gdi_mgr.Init() || InitZYQuoteDll() != 1) return;
    ZYNS::menu_data_mgr.Init();
    ZYNS::menu_mgr.Init();
    const std::string a = MarketsAnswer();
    GetMarketData()->InitAllMarket((const BYTE*)a.data(), (int)a.size());
    dlg = new CKWTRDlg(nullptr);
    if (!dlg->Create(CKWTRDlg::IDD, nullptr)) return;
    dlg->ShowWindow(SW_SHOW);
    hl::pump();
    CStatsBarWnd* stats = dlg->GetStatsBar();
    CTitleBarWnd* title = dlg->GetTitleBar();
    if (!stats || !title || !stats->GetClock() || !title->GetElement(CTitleBarWnd::IDE_MIN)) return;
    ::SendMessageA(stats->m_hWnd, init_market, 0, 0);
    hl::pump();
    ok = stats->GetIndexView() != nullptr;
  }
  CSize Size(HWND wnd) const {
    CRect r;
    ::GetClientRect(wnd, &r);
    return r.Size();
  }
};

// Counts the title bar's paints (a move can reach the window only at a later read of the queue).
WNDPROC g_titleProc = nullptr;
long g_titlePaints = 0;
LRESULT CALLBACK CountPaints(HWND h, UINT m, WPARAM w, LPARAM l) {
  g_titlePaints += m == WM_PAINT;
  return ::CallWindowProcA(g_titleProc, h, m, w, l);
}

Main& main_dlg() {
  static Main m;
  return m;
}

void StatusBarTick(benchmark::State& state) {
  Main& m = main_dlg();
  if (!m.ok) {
    state.SkipWithError("no main dialog");
    return;
  }
  CStatsBarWnd* stats = m.dlg->GetStatsBar();
  ZYNS::CTimeText* clock = stats->GetClock();
  std::vector<std::string> pushes;
  for (int i = 0; i < 7; ++i) pushes.push_back(ShortPush(i));
  // a push changes the index bar's prices
  CZhiShuCanvas& canvas = static_cast<CZhiShuShowView*>(stats->GetIndexView())->GetIndexView()->GetCanvas();
  CZhiShuBar* gold = canvas.GetBar("AU9999");
  ::SendMessageA(stats->m_hWnd, rsp_data, reinterpret_cast<WPARAM>(pushes[0].data()), 0);
  const std::string before = gold ? gold->GetPriceText().GetText().GetString() : "";
  ::SendMessageA(stats->m_hWnd, rsp_data, reinterpret_cast<WPARAM>(pushes[1].data()), 0);
  if (!gold || before.empty() || before == gold->GetPriceText().GetText().GetString()) {
    state.SkipWithError("the push changes no price");
    return;
  }
  int turn = 0;
  for (auto _ : state) {
    const int s = turn++;
    char text[16];
    snprintf(text, sizeof text, "%02d:%02d:%02d", 10 + s / 3600 % 10, s / 60 % 60, s % 60);
    clock->SetText(text);
    clock->Refresh(nullptr);
    ::SendMessageA(stats->m_hWnd, rsp_data, reinterpret_cast<WPARAM>(pushes[s % 7].data()), 0);
    // the paint presents what it changed on the display
    ::UpdateWindow(stats->m_hWnd);
  }
  hl::pump();
}
BENCHMARK(StatusBarTick)->Unit(benchmark::kMillisecond);

void StatusBarTick_Baseline(benchmark::State& state) {
  Main& m = main_dlg();
  if (!m.ok) {
    state.SkipWithError("no main dialog");
    return;
  }
  const CSize size = m.Size(m.dlg->GetStatsBar()->m_hWnd);
  const char8_t* const names[] = {u8"黄金9999", u8"伦敦金", u8"美元人民币"};
  int turn = 0;
  zybench::CairoText ct(size.cx, size.cy, "Sans 9");
  for (auto _ : state) {
    const int s = turn++;
    cairo_t* cr = ct.cr;
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.12);
    cairo_paint(cr);
    char buf[32];
    for (int i = 0; i < 3; ++i) {
      const double x = 10 + i * 240;
      const int price = (int)kIndex[i].close + (s % 7 - 3) * 10;
      const std::string texts[4] = {reinterpret_cast<const char*>(names[i]),
                                    (snprintf(buf, sizeof buf, "%.2f", price / 100.0), buf),
                                    (snprintf(buf, sizeof buf, "%+.2f", (s % 7 - 3) / 10.0), buf),
                                    s % 7 < 3 ? "\xE2\x86\x93" : "\xE2\x86\x91"};
      for (int t = 0; t < 4; ++t) {
        cairo_set_source_rgb(cr, 0.9, t ? 0.3 : 0.9, 0.3);
        pango_layout_set_text(ct.layout, texts[t].c_str(), -1);
        cairo_move_to(cr, x + t * 55, 6);
        pango_cairo_show_layout(cr, ct.layout);
      }
    }
    snprintf(buf, sizeof buf, "%02d:%02d:%02d", 10 + s / 3600 % 10, s / 60 % 60, s % 60);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    pango_layout_set_text(ct.layout, buf, -1);
    cairo_move_to(cr, size.cx - 80, 6);
    pango_cairo_show_layout(cr, ct.layout);
    cairo_surface_flush(ct.surface);
  }
}
BENCHMARK(StatusBarTick_Baseline)->Unit(benchmark::kMillisecond);

void TitleBarHover(benchmark::State& state) {
  Main& m = main_dlg();
  if (!m.ok) {
    state.SkipWithError("no main dialog");
    return;
  }
  CTitleBarWnd* title = m.dlg->GetTitleBar();
  CPoint at[2];
  const int ids[2] = {CTitleBarWnd::IDE_MIN, CTitleBarWnd::IDE_MAX};
  for (int i = 0; i < 2; ++i) {
    at[i] = title->GetElement(ids[i])->GetRect().CenterPoint();
    ::ClientToScreen(title->m_hWnd, &at[i]);
  }
  // the hover shows on the display
  std::vector<uint32_t> px;
  std::vector<RECT> rects;
  int w = 0, h = 0;
  hl::move(at[1].x, at[1].y);
  hl::pump();
  hl::presented(m.dlg->m_hWnd, &px, &w, &h, &rects);
  hl::move(at[0].x, at[0].y);
  hl::pump();
  ::UpdateWindow(title->m_hWnd);
  if (!hl::presented(m.dlg->m_hWnd, &px, &w, &h, &rects) || rects.empty()) {
    state.SkipWithError("hover presents nothing");
    return;
  }
  g_titleProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(title->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountPaints)));
  int turn = 0;
  for (auto _ : state) {
    const CPoint& p = at[turn++ % 2];
    const long paints = g_titlePaints;
    hl::move(p.x, p.y);
    // up to the paint of the new hover, which presents what it changed on the display
    for (int tries = 0; g_titlePaints == paints && tries < 1000; ++tries) {
      hl::pump();
      ::UpdateWindow(title->m_hWnd);
    }
  }
  ::SetWindowLongPtrA(title->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_titleProc));
  hl::leave_screen();
  hl::pump();
}
BENCHMARK(TitleBarHover)->Unit(benchmark::kMillisecond);

void TitleBarHover_Baseline(benchmark::State& state) {
  Main& m = main_dlg();
  if (!m.ok) {
    state.SkipWithError("no main dialog");
    return;
  }
  const CSize size = m.Size(m.dlg->GetTitleBar()->m_hWnd);
  const std::string res = std::string(ZY_DIST_DIR) + "/Res/dark/";
  cairo_surface_t* images[2] = {cairo_image_surface_create_from_png((res + "btn_min.png").c_str()),
                                cairo_image_surface_create_from_png((res + "btn_max.png").c_str())};
  if (cairo_surface_status(images[0]) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_status(images[1]) != CAIRO_STATUS_SUCCESS) {
    state.SkipWithError("no button images");
  } else {
    int turn = 0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.cx, size.cy);
    for (auto _ : state) {
      const int hot = turn++ % 2;
      cairo_t* cr = cairo_create(surface);
      cairo_set_source_rgb(cr, 0.1, 0.1, 0.12);
      cairo_paint(cr);
      for (int i = 0; i < 2; ++i) {
        // one state of the button's strip: normal or hot
        const int w = cairo_image_surface_get_width(images[i]) / 4;
        const int h = cairo_image_surface_get_height(images[i]);
        const double x = size.cx - 200 + i * 40;
        cairo_save(cr);
        cairo_rectangle(cr, x, 0, w, h);
        cairo_clip(cr);
        cairo_set_source_surface(cr, images[i], x - (i == hot ? w : 0), 0);
        cairo_paint(cr);
        cairo_restore(cr);
      }
      cairo_surface_flush(surface);
      cairo_destroy(cr);
    }
    cairo_surface_destroy(surface);
  }
  cairo_surface_destroy(images[0]);
  cairo_surface_destroy(images[1]);
}
BENCHMARK(TitleBarHover_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
