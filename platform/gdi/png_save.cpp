// PNG output of bitmaps and DCs.
#include <png.h>

#include <cstdio>
#include <vector>

#include "gdi_impl.h"
#include "plat/gdi_png.h"

namespace plat::gdi {

// Writes BGRA rows (top row first, given stride) as RGBA PNG. Returns false on I/O errors.
bool write_png_file(const char* path, const uint8_t* top, int w, int h, int stride, bool opaque, bool premultiplied) {
  // The parentheses keep a function-like macro named fopen from expanding here.
  FILE* f = (fopen)(path, "wb");  // a host path: not through the Windows-path fopen
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    if (png) png_destroy_write_struct(&png, nullptr);
    fclose(f);
    return false;
  }
  // Built before setjmp, so a jump back from libpng does not skip its constructor, and the early
  // return still frees it.
  std::vector<uint8_t> row((size_t)w * 4);
  // libpng reports errors by jumping back here, including a zero width or height rejected by
  // png_set_IHDR. png, info and f are not changed after this point, so their values still hold for
  // the cleanup.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = top + (ptrdiff_t)y * stride;
    for (int x = 0; x < w; ++x) {
      uint8_t b = s[x * 4], g = s[x * 4 + 1], r = s[x * 4 + 2], a = s[x * 4 + 3];
      // Opaque replaces alpha and leaves the colours alone. Otherwise partly transparent pixels
      // have premultiplication undone, since PNG stores straight alpha: a red of 64 at alpha 128
      // becomes 64 * 255 / 128 = 127. Alpha 0 is skipped because it would divide by zero.
      if (opaque) {
        a = 255;
      } else if (premultiplied && a && a < 255) {
        r = (uint8_t)std::min(255, r * 255 / a);
        g = (uint8_t)std::min(255, g * 255 / a);
        b = (uint8_t)std::min(255, b * 255 / a);
      }
      row[x * 4] = r;
      row[x * 4 + 1] = g;
      row[x * 4 + 2] = b;
      row[x * 4 + 3] = a;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Buffered data may reach the disk as late as this, so a failed close counts as a failed write.
  return fclose(f) == 0;
}

}  // namespace plat::gdi

bool plat::save_bitmap_png(HBITMAP bmp, const char* host_path, bool opaque) {
  auto b = gdi::get_bitmap(bmp);
  if (!b || !host_path) return false;
  return gdi::write_png_file(host_path, b->top(), b->width, b->height, b->stride(), opaque, true);
}

bool plat::save_dc_png(HDC hdc, const char* host_path, bool opaque) {
  auto dc = gdi::get_dc(hdc);
  if (!dc || !host_path) return false;
  // Held until the file is written, so code taking the same lock cannot change the DC midway.
  std::lock_guard<std::recursive_mutex> lk(dc->m);
  auto b = dc->bitmap();
  if (!b) return false;
  return gdi::write_png_file(host_path, b->top(), b->width, b->height, b->stride(), opaque, true);
}
