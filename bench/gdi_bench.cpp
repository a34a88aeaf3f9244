// Drawing speed: a grid of short GBK cells, block transfers beside pixman doing the same
// work on the same pixels (BM_X_Baseline), long polylines.
#include <benchmark/benchmark.h>

#include "bench_util.h"
#include "pixman_util.h"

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
  // A negative height asks for characters of 12 pixels, not for a line cell of 12.
  HFONT f = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, PROOF_QUALITY, 6, "宋体");
  SelectObject(s.dc, f);
  SetBkMode(s.dc, TRANSPARENT);
  const char* names[] = {"黄金T+D", "白银T+D", "迷你黄金", "铂金9995", "黄金9999"};
  std::vector<std::string> cells;
  for (int i = 0; i < 1000; ++i) {
    char buf[64];
    // Odd cells are prices and even ones names: cell 7 is "307.07", cell 8 is names[3].
    if (i % 2) snprintf(buf, sizeof buf, "%d.%02d", 300 + i % 97, i % 100);
    else snprintf(buf, sizeof buf, "%s", names[i % 5]);
    cells.push_back(buf);
  }
  for (auto _ : st) {
    for (int i = 0; i < 1000; ++i) {
      // Rows are 5 apart but 20 high, so 100 rows fit the 500 lines by overlapping. The
      // transparent background mode keeps a row from wiping out the one above.
      RECT r{(i % 10) * 100, (i / 10) * 5, (i % 10) * 100 + 100, (i / 10) * 5 + 20};
      DrawTextA(s.dc, cells[i].c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | (i % 2 ? DT_RIGHT : DT_CENTER));
    }
  }
  st.SetItemsProcessed(st.iterations() * 1000);
  DeleteObject(f);
}
BENCHMARK(BM_DrawText1000GbkCells)->Unit(benchmark::kMillisecond);

// Per-pixel alpha that varies along the row, premultiplied.
void fill_premultiplied(HBITMAP bmp) {
  plat::DibPixels p;
  plat::gdi_bitmap_pixels(bmp, &p);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      // No colour part may exceed the alpha in premultiplied pixels, so each is taken as a
      // fraction of a. At x = 100, y = 50 the alpha is 150, red 75, green 50 and blue 150 * 4 / 8
      // = 75.
      uint32_t a = (uint32_t)(x + y) & 0xFF;
      plat::gdi_pixel_row(p, y)[x] = (a << 24) | ((a / 2) << 16) | ((a / 3) << 8) | (a * (x & 7) / 8);
    }
}

// Opaque colours varying over the bitmap (alpha 0, as GDI leaves it).
void fill_colours(HBITMAP bmp) {
  plat::DibPixels p;
  plat::gdi_bitmap_pixels(bmp, &p);
  // The product wraps at 32 bits and the shift by 8 clears the top byte, which keeps alpha 0. x =
  // 1 gives 0x9E3779 in row 0 and 0x9E3778 in row 1.
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) plat::gdi_pixel_row(p, y)[x] = ((uint32_t)(x * 2654435761u) >> 8) ^ (uint32_t)y;
}

// Holds one reference to each image and drops it in the destructor, so a pair must not be copied.
// Callers declare it after their surfaces, so it is destroyed before the bitmaps it was made from.
struct PixmanPair {
  pixman_image_t* src;
  pixman_image_t* dst;
  PixmanPair(HBITMAP s, HBITMAP d, pixman_format_code_t sf = PIXMAN_a8r8g8b8)
      : src(zybench::pixman_view(s, sf)), dst(zybench::pixman_view(d)) {}
  ~PixmanPair() {
    pixman_image_unref(src);
    pixman_image_unref(dst);
  }
};

// AlphaBlend of a sw x sh source onto 1920x1080 with constant alpha ca, per-pixel alpha or not.
void alpha_blend(benchmark::State& st, int sw, int sh, BYTE ca, bool per_pixel) {
  Surface src(sw, sh), dst(1920, 1080);
  // The pixels must suit the blend: AC_SRC_ALPHA expects premultiplied colours, while the plain
  // fill leaves alpha 0 and would vanish if its alpha were used.
  per_pixel ? fill_premultiplied(src.bmp) : fill_colours(src.bmp);
  BLENDFUNCTION bf{AC_SRC_OVER, 0, ca, (BYTE)(per_pixel ? AC_SRC_ALPHA : 0)};
  for (auto _ : st) AlphaBlend(dst.dc, 0, 0, 1920, 1080, src.dc, 0, 0, sw, sh, bf);
  // Items are target pixels, so a scaled run counts the same 2,073,600 per pass as an unscaled
  // one.
  st.SetItemsProcessed(st.iterations() * 1920 * 1080);
}

// pixman OVER of the same pixels (nearest pixels when scaled), through a solid mask of
// alpha ca below 255, the source alpha ignored without per-pixel alpha.
void alpha_blend_baseline(benchmark::State& st, int sw, int sh, BYTE ca, bool per_pixel) {
  Surface src(sw, sh), dst(1920, 1080);
  per_pixel ? fill_premultiplied(src.bmp) : fill_colours(src.bmp);
  // The x8 format makes pixman take the source as opaque, which the fill's alpha of 0 requires.
  PixmanPair p(src.bmp, dst.bmp, per_pixel ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8);
  // At equal size no scaling is set up, so the source is read pixel for pixel.
  if (sw != 1920 || sh != 1080) zybench::pixman_scale(p.src, 0, 0, sw, sh, 1920, 1080, PIXMAN_FILTER_NEAREST);
  // Multiplying by 257 spreads 8 bits over 16: 255 becomes 65535, exactly full, and 128 becomes
  // 32896.
  pixman_color_t alpha{0, 0, 0, (uint16_t)(ca * 257)};
  // A mask of 255 would change nothing, so it is left out and costs no time.
  pixman_image_t* mask = ca == 255 ? nullptr : pixman_image_create_solid_fill(&alpha);
  for (auto _ : st) pixman_image_composite32(PIXMAN_OP_OVER, p.src, mask, p.dst, 0, 0, 0, 0, 0, 0, 1920, 1080);
  if (mask) pixman_image_unref(mask);
  st.SetItemsProcessed(st.iterations() * 1920 * 1080);
}

void BM_AlphaBlendFullHd(benchmark::State& st) { alpha_blend(st, 1920, 1080, 255, true); }
BENCHMARK(BM_AlphaBlendFullHd)->Unit(benchmark::kMillisecond);
void BM_AlphaBlendFullHd_Baseline(benchmark::State& st) { alpha_blend_baseline(st, 1920, 1080, 255, true); }
BENCHMARK(BM_AlphaBlendFullHd_Baseline)->Unit(benchmark::kMillisecond);

// 1280x720 per-pixel alpha stretched to 1920x1080 (nearest pixels: the default stretch mode).
void BM_AlphaBlendScaled(benchmark::State& st) { alpha_blend(st, 1280, 720, 255, true); }
BENCHMARK(BM_AlphaBlendScaled)->Unit(benchmark::kMillisecond);
void BM_AlphaBlendScaled_Baseline(benchmark::State& st) { alpha_blend_baseline(st, 1280, 720, 255, true); }
BENCHMARK(BM_AlphaBlendScaled_Baseline)->Unit(benchmark::kMillisecond);

// Constant alpha 128 over the whole source, no per-pixel alpha.
void BM_AlphaBlendConstant128(benchmark::State& st) { alpha_blend(st, 1920, 1080, 128, false); }
BENCHMARK(BM_AlphaBlendConstant128)->Unit(benchmark::kMillisecond);
void BM_AlphaBlendConstant128_Baseline(benchmark::State& st) { alpha_blend_baseline(st, 1920, 1080, 128, false); }
BENCHMARK(BM_AlphaBlendConstant128_Baseline)->Unit(benchmark::kMillisecond);

void stretch_blt(benchmark::State& st, int mode) {
  Surface src(1280, 720), dst(1920, 1080);
  fill_colours(src.bmp);
  // StretchBlt takes the mode from the target context, not from the source.
  SetStretchBltMode(dst.dc, mode);
  for (auto _ : st) StretchBlt(dst.dc, 0, 0, 1920, 1080, src.dc, 0, 0, 1280, 720, SRCCOPY);
  st.SetItemsProcessed(st.iterations() * 1920 * 1080);
}

void stretch_baseline(benchmark::State& st, pixman_filter_t filter) {
  Surface src(1280, 720), dst(1920, 1080);
  fill_colours(src.bmp);
  PixmanPair p(src.bmp, dst.bmp);
  // Each target pixel advances two thirds of a source pixel, in both directions.
  zybench::pixman_scale(p.src, 0, 0, 1280, 720, 1920, 1080, filter);
  pixman_image_set_repeat(p.src, PIXMAN_REPEAT_PAD);  // the edge pixels carry on, as HALFTONE has them
  // The SRC operator overwrites the target without blending, as SRCCOPY does.
  for (auto _ : st) pixman_image_composite32(PIXMAN_OP_SRC, p.src, nullptr, p.dst, 0, 0, 0, 0, 0, 0, 1920, 1080);
  st.SetItemsProcessed(st.iterations() * 1920 * 1080);
}

void BM_StretchBltColorOnColor(benchmark::State& st) { stretch_blt(st, COLORONCOLOR); }
BENCHMARK(BM_StretchBltColorOnColor)->Unit(benchmark::kMillisecond);
// COLORONCOLOR repeats whole source pixels when enlarging, so nearest is its counterpart; HALFTONE
// below is set beside bilinear.
void BM_StretchBltColorOnColor_Baseline(benchmark::State& st) { stretch_baseline(st, PIXMAN_FILTER_NEAREST); }
BENCHMARK(BM_StretchBltColorOnColor_Baseline)->Unit(benchmark::kMillisecond);

void BM_StretchBltHalftone(benchmark::State& st) { stretch_blt(st, HALFTONE); }
BENCHMARK(BM_StretchBltHalftone)->Unit(benchmark::kMillisecond);
void BM_StretchBltHalftone_Baseline(benchmark::State& st) { stretch_baseline(st, PIXMAN_FILTER_BILINEAR); }
BENCHMARK(BM_StretchBltHalftone_Baseline)->Unit(benchmark::kMillisecond);

// A 256x256 icon strip keyed on magenta, drawn at 100 places of a full-HD target.
constexpr COLORREF kKey = RGB(255, 0, 255);
void fill_icon_strip(HBITMAP bmp) {
  plat::DibPixels p;
  plat::gdi_bitmap_pixels(bmp, &p);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      // Tiles of 16 x 16 whose column and row add up to a multiple of 3 are all key, and so are
      // the first two pixels of every tile row. This mixes long and short transparent runs: x =
      // 48, y = 0 is in tile 3 and is key, x = 40 is in tile 2 and is drawn.
      bool key = ((x / 16) + (y / 16)) % 3 == 0 || (x % 16) < 2;
      // Magenta reads the same in pixel order and in COLORREF order, as red and blue are equal.
      // The other colours run from 0x102030 to 0x10A9A6, so none can match the key by chance.
      plat::gdi_pixel_row(p, y)[x] = key ? 0x00FF00FFu : (0x00102030u + (uint32_t)(x * 131 + y * 7));
    }
}
// The steps are smaller than the 256 strip, so the copies overlap. The last one starts at (1494,
// 738) and ends at (1750, 994), inside the target, so nothing is clipped.
POINT strip_place(int i) { return POINT{(i % 10) * 166, (i / 10) * 82}; }

void BM_TransparentBlt100(benchmark::State& st) {
  Surface src(256, 256), dst(1920, 1080);
  fill_icon_strip(src.bmp);
  for (auto _ : st)
    for (int i = 0; i < 100; ++i) {
      POINT at = strip_place(i);
      TransparentBlt(dst.dc, at.x, at.y, 256, 256, src.dc, 0, 0, 256, 256, kKey);
    }
  st.SetItemsProcessed(st.iterations() * 100 * 256 * 256);
}
BENCHMARK(BM_TransparentBlt100)->Unit(benchmark::kMillisecond);

void BM_TransparentBlt100_Baseline(benchmark::State& st) {
  Surface src(256, 256), dst(1920, 1080);
  fill_icon_strip(src.bmp);
  // once beforehand: key pixels transparent, the rest opaque
  plat::DibPixels p;
  // This rewrites the source in place: OVER leaves the target alone where a pixel is 0 and
  // replaces it where alpha is 255, which gives the effect of a colour key. The key test is
  // therefore not in the baseline's timed loop.
  plat::gdi_bitmap_pixels(src.bmp, &p);
  for (int y = 0; y < p.height; ++y)
    for (uint32_t* px = plat::gdi_pixel_row(p, y); px < plat::gdi_pixel_row(p, y) + p.width; ++px)
      *px = (*px & 0xFFFFFF) == 0xFF00FFu ? 0 : (*px | 0xFF000000u);
  // The default source format reads alpha, so the values just written take effect.
  PixmanPair pp(src.bmp, dst.bmp);
  for (auto _ : st)
    for (int i = 0; i < 100; ++i) {
      POINT at = strip_place(i);
      pixman_image_composite32(PIXMAN_OP_OVER, pp.src, nullptr, pp.dst, 0, 0, 0, 0, at.x, at.y, 256, 256);
    }
  st.SetItemsProcessed(st.iterations() * 100 * 256 * 256);
}
BENCHMARK(BM_TransparentBlt100_Baseline)->Unit(benchmark::kMillisecond);

void BM_BitBltFullHd(benchmark::State& st) {
  Surface src(1920, 1080), dst(1920, 1080);
  fill_colours(src.bmp);
  for (auto _ : st) BitBlt(dst.dc, 0, 0, 1920, 1080, src.dc, 0, 0, SRCCOPY);
  st.SetItemsProcessed(st.iterations() * 1920 * 1080);
}
BENCHMARK(BM_BitBltFullHd)->Unit(benchmark::kMillisecond);

void BM_BitBltFullHd_Baseline(benchmark::State& st) {
  Surface src(1920, 1080), dst(1920, 1080);
  fill_colours(src.bmp);
  PixmanPair p(src.bmp, dst.bmp);
  for (auto _ : st) pixman_image_composite32(PIXMAN_OP_SRC, p.src, nullptr, p.dst, 0, 0, 0, 0, 0, 0, 1920, 1080);
  st.SetItemsProcessed(st.iterations() * 1920 * 1080);
}
BENCHMARK(BM_BitBltFullHd_Baseline)->Unit(benchmark::kMillisecond);

std::vector<POINT> chart_points() {
  std::vector<POINT> pts;
  // About five points share each x, and y jumps between 300 and 699, so the line is mostly steep
  // strokes. Point 1 is at x = 0, y = 500 + 319 - 200 = 619. The largest product, 9999 * 7919,
  // still fits an int.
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
  // The points are converted before the loop, so only the drawing is timed.
  for (auto& p : pts) gp.push_back(Gdiplus::Point(p.x, p.y));
  Gdiplus::Graphics g(s.dc);
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  Gdiplus::Pen pen(Gdiplus::Color(255, 255, 0, 0), 1.0f);
  for (auto _ : st) g.DrawLines(&pen, gp.data(), (INT)gp.size());
}
BENCHMARK(BM_Polyline10kAntiAliased)->Unit(benchmark::kMillisecond);
}  // namespace
