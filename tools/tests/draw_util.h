// Test helpers: 32-bit DIB canvases with direct pixel access, temporary folders, shots.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>
#include <plat/gdi_png.h>
#include <plat/paths.h>

#include <string>
#include <sys/stat.h>

namespace drawtest {

// A memory DC on a top-down 32-bit DIB; px(x, y) is 0xAARRGGBB counted from the top.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  int w, h;
  Canvas(int w_, int h_, uint32_t fill = 0xFF000000u, bool top_down = true) : w(w_), h(h_), td(top_down) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = top_down ? -h : h;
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
    if (dc) {
      SelectObject(dc, old);
      DeleteDC(dc);
    }
    if (bmp) DeleteObject(bmp);
  }
  // Gives up the bitmap (deselected); the caller owns it.
  HBITMAP release() {
    SelectObject(dc, old);
    DeleteDC(dc);
    dc = nullptr;
    HBITMAP b = bmp;
    bmp = nullptr;
    return b;
  }
  // Deselects the bitmap so it can be selected elsewhere (a bitmap lives in one DC at a time).
  HBITMAP unselect() {
    if (dc) {
      SelectObject(dc, old);
      DeleteDC(dc);
      dc = nullptr;
    }
    return bmp;
  }
  uint32_t& px(int x, int y) { return bits[(size_t)(td ? y : h - 1 - y) * w + x]; }
  uint32_t rgb(int x, int y) { return px(x, y) & 0xFFFFFF; }
  bool td;
};

inline std::string temp_dir() {
  char tmpl[] = "/tmp/zydrawXXXXXX";
  const char* d = mkdtemp(tmpl);
  return d ? d : "";
}

// Saves a picture for people under build/tests/shots (the test binary's folder).
inline void shot(HBITMAP bmp, const std::string& name) {
  std::string dir = std::string(ZY_TEST_BIN_DIR) + "/shots";
  mkdir(dir.c_str(), 0755);
  plat::save_bitmap_png(bmp, (dir + "/" + name + ".png").c_str());
}

// Reads a bitmap's pixel (x, y from the top) as 0xAARRGGBB through GetDIBits.
inline uint32_t dib_pixel(HBITMAP bmp, int x, int y) {
  BITMAP bm{};
  GetObjectA(bmp, sizeof bm, &bm);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = 40;
  bi.bmiHeader.biWidth = bm.bmWidth;
  bi.bmiHeader.biHeight = -bm.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  std::vector<uint32_t> px((size_t)bm.bmWidth * bm.bmHeight);
  HDC dc = GetDC(nullptr);
  GetDIBits(dc, bmp, 0, bm.bmHeight, px.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  return px[(size_t)y * bm.bmWidth + x];
}

}  // namespace drawtest
