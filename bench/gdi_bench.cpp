// Drawing speed: a grid of short GBK cells, a full-HD AlphaBlend, long polylines.
#include <benchmark/benchmark.h>

#include "bench_util.h"

#include <cstdio>
#include <vector>

#include "plat/wintypes.h"
#include "plat/winerror.h"
#include "plat/winbase.h"
#include "plat/wingdi.h"
#include "plat/gdi_internal.h"
#include "plat/gdiplus.h"

namespace {
using zybench::Surface;

// 1,000 cells of a quote list: names and prices, right-aligned and centred.
void BM_DrawText1000GbkCells(benchmark::State& st) {
  Surface s(1000, 500);
  HFONT f = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, PROOF_QUALITY, 6, "宋体");
  SelectObject(s.dc, f);
  SetBkMode(s.dc, TRANSPARENT);
  const char* names[] = {"黄金T+D", "白银T+D", "迷你黄金", "铂金9995", "黄金9999"};
  std::vector<std::string> cells;
  for (int i = 0; i < 1000; ++i) {
    char buf[64];
    if (i % 2) snprintf(buf, sizeof buf, "%d.%02d", 300 + i % 97, i % 100);
    else snprintf(buf, sizeof buf, "%s", names[i % 5]);
    cells.push_back(buf);
  }
  for (auto _ : st) {
    for (int i = 0; i < 1000; ++i) {
      RECT r{(i % 10) * 100, (i / 10) * 5, (i % 10) * 100 + 100, (i / 10) * 5 + 20};
      DrawTextA(s.dc, cells[i].c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | (i % 2 ? DT_RIGHT : DT_CENTER));
    }
  }
  st.SetItemsProcessed(st.iterations() * 1000);
  DeleteObject(f);
}
BENCHMARK(BM_DrawText1000GbkCells)->Unit(benchmark::kMillisecond);

void BM_AlphaBlendFullHd(benchmark::State& st) {
  Surface src(1920, 1080), dst(1920, 1080);
  plat::DibPixels p;
  plat::gdi_bitmap_pixels(src.bmp, &p);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) plat::gdi_pixel_row(p, y)[x] = 0x80400000u | (uint32_t)(x & 0x3F);
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  for (auto _ : st) AlphaBlend(dst.dc, 0, 0, 1920, 1080, src.dc, 0, 0, 1920, 1080, bf);
  st.SetItemsProcessed(st.iterations() * 1920 * 1080);
}
BENCHMARK(BM_AlphaBlendFullHd)->Unit(benchmark::kMillisecond);

std::vector<POINT> chart_points() {
  std::vector<POINT> pts;
  for (int i = 0; i < 10000; ++i) pts.push_back({i * 1900 / 10000, 500 + (int)((i * 7919) % 400) - 200});
  return pts;
}

void BM_Polyline10kAliased(benchmark::State& st) {
  Surface s(1920, 1080);
  auto pts = chart_points();
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  SelectObject(s.dc, pen);
  for (auto _ : st) Polyline(s.dc, pts.data(), (int)pts.size());
  DeleteObject(pen);
}
BENCHMARK(BM_Polyline10kAliased)->Unit(benchmark::kMillisecond);

void BM_Polyline10kAntiAliased(benchmark::State& st) {
  Surface s(1920, 1080);
  auto pts = chart_points();
  std::vector<Gdiplus::Point> gp;
  for (auto& p : pts) gp.push_back(Gdiplus::Point(p.x, p.y));
  Gdiplus::Graphics g(s.dc);
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  Gdiplus::Pen pen(Gdiplus::Color(255, 255, 0, 0), 1.0f);
  for (auto _ : st) g.DrawLines(&pen, gp.data(), (INT)gp.size());
}
BENCHMARK(BM_Polyline10kAntiAliased)->Unit(benchmark::kMillisecond);
}  // namespace
