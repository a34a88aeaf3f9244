// One wheel step of a news list of 500 articles in a 400-pixel window, painted and presented;
// against pango drawing the visible titles (with ellipsis) and times into a cairo surface of the
// list's size and copying it once.
#include <benchmark/benchmark.h>
#include <plat/afxwin.h>

#include <string>
#include <vector>

#include "ZiXunList.h"
#include "controls_bench_host.h"
#include "list_baseline.h"

namespace {

constexpr int kItems = 500, kWidth = 300, kHeight = 400, kRow = 30, kTime = 50;

std::string Title(int i) {
  static const char* titles[] = {"沪金早盘：现货黄金小幅走高，成交量较上一交易日明显放大", "白银/美元：短线震荡加剧",
                                 "交易所关于调整部分合约保证金比例的通知", "铂金库存变化及后市展望"};
  return std::string(titles[i % 4]) + " " + std::to_string(i);
}
std::string Time(int i) {
  char t[8];
  snprintf(t, sizeof t, "%02d:%02d", 8 + i / 60 % 12, i % 60);
  return t;
}

void BM_ZiXunListScroll(benchmark::State& state) {
  if (!zybench::LoadShippedTheme()) {
    state.SkipWithError("no theme");
    return;
  }
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), "news", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
  {
    CZiXunList list;
    list.Create(&parent, CRect(0, 0, kWidth, kHeight), 1001);
    for (int i = 0; i < kItems; ++i) {
      CZiXunItem* item = list.NewItem();
      item->m_strTitle = Title(i);
      item->m_strTime = Time(i);
      list.InsertItem(item, -1);
    }
    list.UpdateWindow();
    CRect r;
    list.GetWindowRect(&r);
    const LPARAM at = MAKELPARAM(r.left + 10, r.top + 10);
    bool down = true;
    for (auto _ : state) {
      if (down ? list.IsAtEnd() : list.IsAtTop()) down = !down;
      list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(down ? -120 : 120)), at);
      list.UpdateWindow();
    }
    list.DestroyWindow();
  }
  parent.DestroyWindow();
}
BENCHMARK(BM_ZiXunListScroll)->Unit(benchmark::kMillisecond);

void BM_ZiXunListScroll_Baseline(benchmark::State& state) {
  zybench::CairoText text(kWidth, kHeight, "Microsoft YaHei 12px");
  cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* wcr = cairo_create(window);
  std::vector<std::string> titles, times;
  for (int i = 0; i < kItems; ++i) titles.push_back(Title(i)), times.push_back(Time(i));
  cairo_t* cr = text.cr;
  PangoLayout* layout = text.layout;
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  int first = 0, step = 1;
  auto show = [&](const std::string& gbk, double x, double y, int width, bool right) {
    gchar* utf8 = g_convert(gbk.c_str(), -1, "UTF-8", "GB18030", nullptr, nullptr, nullptr);
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_text(layout, utf8 ? utf8 : "", -1);
    g_free(utf8);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    cairo_move_to(cr, right ? x + width - tw : x, y + (kRow - th) / 2.0);
    pango_cairo_show_layout(cr, layout);
  };
  for (auto _ : state) {
    const int last = kItems - kHeight / kRow;
    if (first + step < 0 || first + step > last) step = -step;
    first += step;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (int row = 0; row * kRow < kHeight + kRow && first + row < kItems; ++row) {
      const double y = row * kRow;
      cairo_set_source_rgb(cr, row % 2 ? 0.96 : 0.98, 0.97, 0.98);
      cairo_rectangle(cr, 0, y, kWidth, kRow);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0.12, 0.12, 0.13);
      show(titles[first + row], 3, y, kWidth - kTime - 3, false);
      show(times[first + row], kWidth - kTime, y, kTime - 3, true);
    }
    cairo_surface_flush(text.surface);
    cairo_set_source_surface(wcr, text.surface, 0, 0);
    cairo_paint(wcr);
    cairo_surface_flush(window);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(window));
  }
  cairo_destroy(wcr);
  cairo_surface_destroy(window);
}
BENCHMARK(BM_ZiXunListScroll_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
