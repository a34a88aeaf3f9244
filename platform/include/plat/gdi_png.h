// Layer helper: writes a bitmap or what a DC draws on to a PNG file, for tests and people.
#pragma once
#include "wintypes.h"

namespace plat {
// `host_path` is a Linux path. `opaque`: write every pixel with alpha 255 (GDI leaves
// alpha 0 in what it draws); otherwise the stored alpha is written (colours un-premultiplied).
bool save_bitmap_png(HBITMAP bmp, const char* host_path, bool opaque = true);
bool save_dc_png(HDC hdc, const char* host_path, bool opaque = true);
}  // namespace plat
