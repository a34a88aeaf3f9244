// The browser stand-in's view laying out and painting a local page of 40 paragraphs in a
// 900 x 800 view, against pango laying out and drawing the same paragraphs on a cairo surface.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <plat/paths.h>

#include <GDIMgr.h>
#include <NameMgr.h>
#include <UISettingMgr.h>

#include <cstdio>
#include <string>
#include <vector>

#include "list_baseline.h"
#include "webvane_impl.h"

namespace {

constexpr int kWidth = 900, kHeight = 800, kParagraphs = 40, kMargin = 12;

std::string Paragraph(int i) {
  return "第" + std::to_string(i + 1) +
         "条 会员单位应当在交易日15:30前完成资金清算，Au99.99、Ag(T+D)等品种的保证金比例按交易所公告执行，"
         "逾期未补足保证金的持仓将按规定强行平仓，由此产生的损失由客户自行承担。";
}

// The page as a file of the program's kind (GBK) under /tmp; its Windows path.
std::string WritePage() {
  std::string html = "<html><head><meta charset=\"gbk\"><title>交易细则</title></head><body>";
  for (int i = 0; i < kParagraphs; ++i) html += "<p>" + Paragraph(i) + "</p>";
  html += "</body></html>";
  std::string path = "/tmp/app_webview_bench_" + std::to_string(getpid()) + ".html";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "";
  std::fwrite(html.data(), 1, html.size(), f);
  std::fclose(f);
  return path;
}

void WebViewPage(benchmark::State& state) {
  ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(std::string(ZY_DIST_DIR) + "/").c_str());
  if (!ZYNS::name_mgr.Init() || !ZYNS::gdi_mgr.Init()) {
    state.SkipWithError("no theme");
    return;
  }
  const std::string path = WritePage();
  HWND host = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                              nullptr, nullptr);
  RECT rc{0, 0, kWidth, kHeight};
  HWND view = webvane::create_view(host, rc, 1, WS_CHILD | WS_VISIBLE);
  if (path.empty() || !view) {
    state.SkipWithError("no view");
    return;
  }
  const std::string url = plat::to_windows_path(path);
  for (auto _ : state) {
    webvane::navigate(view, url);  // reads, lays out and invalidates
    UpdateWindow(view);
  }
  if (webvane::view_text(view).find("强行平仓") == std::string::npos) state.SkipWithError("page not shown");
  DestroyWindow(host);
  std::remove(path.c_str());
}
BENCHMARK(WebViewPage)->Unit(benchmark::kMillisecond);

void WebViewPage_Baseline(benchmark::State& state) {
  zybench::CairoText ct(kWidth, kHeight, "Microsoft YaHei 12px");
  std::vector<std::string> texts;
  for (int i = 0; i < kParagraphs; ++i) texts.push_back(Paragraph(i));
  pango_layout_set_width(ct.layout, (kWidth - 2 * kMargin) * PANGO_SCALE);
  pango_layout_set_wrap(ct.layout, PANGO_WRAP_WORD_CHAR);
  for (auto _ : state) {
    cairo_set_source_rgb(ct.cr, 1, 1, 1);
    cairo_paint(ct.cr);
    cairo_set_source_rgb(ct.cr, 0.13, 0.13, 0.13);
    int y = kMargin;
    for (const std::string& gbk : texts) {
      gchar* utf8 = g_convert(gbk.c_str(), -1, "UTF-8", "GB18030", nullptr, nullptr, nullptr);
      pango_layout_set_text(ct.layout, utf8 ? utf8 : "", -1);
      g_free(utf8);
      int w = 0, h = 0;
      pango_layout_get_pixel_size(ct.layout, &w, &h);
      cairo_move_to(ct.cr, kMargin, y);
      pango_cairo_show_layout(ct.cr, ct.layout);
      y += h + 8;
    }
    cairo_surface_flush(ct.surface);
    benchmark::DoNotOptimize(y);
  }
}
BENCHMARK(WebViewPage_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
