// The primitives of a list repaint, one at a time: solid cell fills, a short GBK cell
// text, ExtTextOut with an opaque background, and the double-buffer copy to the window.
#include <benchmark/benchmark.h>

#include "bench_util.h"

#include "plat/gdi_internal.h"
#include "plat/winbase.h"
#include "plat/wingdi.h"
#include "plat/wintypes.h"

namespace {

using zybench::Surface;

HFONT song12() {
  return CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, PROOF_QUALITY, 6, "宋体");
}

// A 100x20 cell background, as a report list fills every cell.
void BM_FillRectCell(benchmark::State& st) {
  Surface s(1280, 900);
  HBRUSH b = CreateSolidBrush(RGB(239, 242, 248));
  int i = 0;
  for (auto _ : st) {
    RECT r = zybench::grid_cell(i);
    FillRect(s.dc, &r, b);
    ++i;
  }
  st.SetItemsProcessed(st.iterations());
  DeleteObject(b);
}
BENCHMARK(BM_FillRectCell);

// One short GBK cell, right-aligned and vertically centred.
void BM_DrawTextGbkCell(benchmark::State& st) {
  Surface s(1280, 900);
  HFONT f = song12();
  HGDIOBJ of = SelectObject(s.dc, f);
  SetBkMode(s.dc, TRANSPARENT);
  SetTextColor(s.dc, RGB(200, 0, 0));
  int i = 0;
  for (auto _ : st) {
    RECT r = zybench::grid_cell(i);
    DrawTextA(s.dc, "黄金T+D", -1, &r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    ++i;
  }
  st.SetItemsProcessed(st.iterations());
  SelectObject(s.dc, of);
  DeleteObject(f);
}
BENCHMARK(BM_DrawTextGbkCell);

// ExtTextOut of a price with ETO_OPAQUE | ETO_CLIPPED (background and text in one call).
void BM_ExtTextOutOpaqueCell(benchmark::State& st) {
  Surface s(1280, 900);
  HFONT f = song12();
  HGDIOBJ of = SelectObject(s.dc, f);
  SetBkColor(s.dc, RGB(255, 255, 255));
  int i = 0;
  for (auto _ : st) {
    RECT r = zybench::grid_cell(i);
    ExtTextOutA(s.dc, r.left + 2, r.top + 3, ETO_OPAQUE | ETO_CLIPPED, &r, "385.42", 6, nullptr);
    ++i;
  }
  st.SetItemsProcessed(st.iterations());
  SelectObject(s.dc, of);
  DeleteObject(f);
}
BENCHMARK(BM_ExtTextOutOpaqueCell);

// The double-buffer flush: a 1280x900 SRCCOPY between memory DCs.
void BM_BitBltCopy1280x900(benchmark::State& st) {
  Surface a(1280, 900), b(1280, 900);
  for (auto _ : st) BitBlt(b.dc, 0, 0, 1280, 900, a.dc, 0, 0, SRCCOPY);
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_BitBltCopy1280x900)->Unit(benchmark::kMicrosecond);

}  // namespace
