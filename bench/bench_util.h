// Shared pieces of the drawing benchmarks.
#pragma once
#include "plat/gdi_internal.h"
#include "plat/winbase.h"
#include "plat/wingdi.h"
#include "plat/wintypes.h"

namespace zybench {

// A memory DC with a bottom-up 32-bit DIB selected.
struct Surface {
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
  Surface(int w, int h) {
    bmp = plat::gdi_create_dib32(w, h, false, nullptr);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bmp);
  }
  ~Surface() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
};

// The i-th 100x20 cell of a 12-column, 40-row grid.
inline RECT grid_cell(int i) {
  int x = (i % 12) * 100, y = (i / 12 % 40) * 20;
  return RECT{x, y, x + 100, y + 20};
}

}  // namespace zybench
