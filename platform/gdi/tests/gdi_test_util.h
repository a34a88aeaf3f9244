// Helpers for the drawing tests: a memory DC on a 32-bit DIB with direct pixel access.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "plat/wintypes.h"
#include "plat/winerror.h"
#include "plat/winbase.h"
#include "plat/wingdi.h"
#include "plat/gdi_internal.h"
#include "plat/gdi_png.h"

struct Canvas {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  int w, h;
  bool top_down;
  Canvas(int w_, int h_, bool td = true, uint32_t fill = 0xFF000000u) : w(w_), h(h_), top_down(td) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = td ? -h : h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = (uint32_t*)p;
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bmp);
    for (int i = 0; i < w * h; ++i) bits[i] = fill;
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
  // pixel at (x, y) counted from the top, 0xAARRGGBB
  uint32_t& px(int x, int y) { return bits[(size_t)(top_down ? y : h - 1 - y) * w + x]; }
  uint32_t rgb(int x, int y) { return px(x, y) & 0xFFFFFF; }
  // save a picture for people when ZY_SAVE_PNG is set
  void save(const std::string& name) {
    if (const char* d = getenv("ZY_SAVE_PNG")) plat::save_bitmap_png(bmp, (std::string(d) + "/" + name + ".png").c_str());
  }
};

inline std::string temp_dir() {
  char tmpl[] = "/tmp/zygdiXXXXXX";
  const char* d = mkdtemp(tmpl);
  return d ? d : "/tmp";
}
