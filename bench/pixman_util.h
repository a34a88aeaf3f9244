// The pixel library side of the drawing benchmarks: pixman images over the same bitmaps.
#pragma once
#include <pixman.h>

#include "plat/gdi_internal.h"

namespace zybench {

// An a8r8g8b8 image over a 32-bit bitmap's rows (x8r8g8b8: its alpha byte ignored).
inline pixman_image_t* pixman_view(HBITMAP bmp, pixman_format_code_t fmt = PIXMAN_a8r8g8b8) {
  plat::DibPixels p;
  if (!plat::gdi_bitmap_pixels(bmp, &p)) return nullptr;
  return pixman_image_create_bits(fmt, p.width, p.height, reinterpret_cast<uint32_t*>(p.bits), p.stride);
}

// Source rectangle (sx, sy, sw, sh) sampled onto a dw x dh destination rectangle.
inline void pixman_scale(pixman_image_t* src, int sx, int sy, int sw, int sh, int dw, int dh,
                         pixman_filter_t filter) {
  pixman_transform_t t = {{{pixman_int_to_fixed(sw) / dw, 0, pixman_int_to_fixed(sx)},
                           {0, pixman_int_to_fixed(sh) / dh, pixman_int_to_fixed(sy)},
                           {0, 0, pixman_fixed_1}}};
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, filter, nullptr, 0);
}

}  // namespace zybench
