// Drawing a nine-grid skin over a 1920 x 1080 target, beside nine pixman composites of
// the same regions (BM_X_Baseline).
#include <benchmark/benchmark.h>
#include <windows.h>

#include "DrawFunc.h"
#include "pixman_util.h"

namespace {
// Times a 48 x 48 skin stretched over a large memory bitmap, through Draw9 and through pixman,
// with no gap and with a gap of 2 pixels. Each run builds its own Skin, which owns the bitmaps and
// the device context. The baseline wraps those bitmaps as pixman images, splits each axis in three
// with axis(), and composites the nine combinations.
HBITMAP make_dib(int w, int h, void** bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  // A negative height makes the bitmap top-down, with row 0 first in memory.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
}

struct Skin {
  void* sbits = nullptr;
  void* tbits = nullptr;
  HBITMAP skin, target;
  HDC dc;
  HGDIOBJ old;
  Skin() {
    skin = make_dib(48, 48, &sbits);
    // The shift clears the top byte, so the OR leaves every pixel opaque: i = 1 gives 0xFF9E3779.
    for (int i = 0; i < 48 * 48; ++i) static_cast<uint32_t*>(sbits)[i] = 0xFF000000u | (i * 2654435761u >> 8);
    target = make_dib(1920, 1080, &tbits);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, target);
  }
  ~Skin() {
    // GDI does not delete a bitmap still selected into a device context, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(target);
    DeleteObject(skin);
  }
};

void draw9(benchmark::State& state, int gap) {
  Skin s;
  const RECT dest{0, 0, 1920, 1080};
  for (auto _ : state) {
    ZYNS::Draw9(s.dc, dest, &s.skin, nullptr, 16, 16, 16, 16, gap);
    // GDI may batch calls; flushing makes the drawing finish inside the timed iteration.
    GdiFlush();
    benchmark::DoNotOptimize(s.tbits);
  }
}

// The nine parts of one axis: source start and length, destination start and length.
struct Part {
  int s, sl, d, dl;
};
// The gap is skipped in the source only. For 48 to 1920 with borders of 16 and a gap of 2, the
// middle takes 12 pixels from 18 and fills 1888 from 16; the last part goes from 32 to 1904.
void axis(int s_len, int d_len, int a, int b, int g, Part out[3]) {
  out[0] = {0, a, 0, a};
  out[1] = {a + g, s_len - a - b - 2 * g, a, d_len - a - b};
  out[2] = {s_len - b, b, d_len - b, b};
}

void draw9_baseline(benchmark::State& state, int gap) {
  Skin s;
  pixman_image_t* src = zybench::pixman_view(s.skin);
  pixman_image_t* dst = zybench::pixman_view(s.target);
  Part ax[3], ay[3];
  axis(48, 1920, 16, 16, gap, ax);
  axis(48, 1080, 16, 16, gap, ay);
  for (auto _ : state) {
    for (auto& py : ay)
      for (auto& px : ax) {
        // The source offset goes into the scaling step, so the composite starts at 0, 0.
        zybench::pixman_scale(src, px.s, py.s, px.sl, py.sl, px.dl, py.dl, PIXMAN_FILTER_NEAREST);
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, px.d, py.d, px.dl, py.dl);
      }
    benchmark::DoNotOptimize(s.tbits);
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

void BM_Draw9Skin1920x1080(benchmark::State& state) { draw9(state, 0); }
BENCHMARK(BM_Draw9Skin1920x1080)->Unit(benchmark::kMillisecond);
void BM_Draw9Skin1920x1080_Baseline(benchmark::State& state) { draw9_baseline(state, 0); }
BENCHMARK(BM_Draw9Skin1920x1080_Baseline)->Unit(benchmark::kMillisecond);

void BM_Draw9Skin1920x1080Gap(benchmark::State& state) { draw9(state, 2); }
BENCHMARK(BM_Draw9Skin1920x1080Gap)->Unit(benchmark::kMillisecond);
void BM_Draw9Skin1920x1080Gap_Baseline(benchmark::State& state) { draw9_baseline(state, 2); }
BENCHMARK(BM_Draw9Skin1920x1080Gap_Baseline)->Unit(benchmark::kMillisecond);
}  // namespace
