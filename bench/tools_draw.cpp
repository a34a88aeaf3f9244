// Drawing a nine-grid skin over a 1920 x 1080 target.
#include <benchmark/benchmark.h>
#include <windows.h>

#include "DrawFunc.h"

namespace {
HBITMAP make_dib(int w, int h, void** bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
}

void BM_Draw9Skin1920x1080(benchmark::State& state) {
  void* sbits = nullptr;
  HBITMAP skin = make_dib(48, 48, &sbits);
  for (int i = 0; i < 48 * 48; ++i) static_cast<uint32_t*>(sbits)[i] = 0xFF000000u | (i * 2654435761u >> 8);
  void* tbits = nullptr;
  HBITMAP target = make_dib(1920, 1080, &tbits);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  const RECT dest{0, 0, 1920, 1080};
  for (auto _ : state) {
    ZYNS::Draw9(dc, dest, &skin, nullptr, 16, 16, 16, 16, 0);
    GdiFlush();
    benchmark::DoNotOptimize(tbits);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(target);
  DeleteObject(skin);
}
BENCHMARK(BM_Draw9Skin1920x1080)->Unit(benchmark::kMillisecond);
}  // namespace
