// Internals shared by the image codecs, icons, CImage and GDI+.
#pragma once
#include <string>
#include <vector>

#include "gdi_impl.h"

namespace plat::gdi {
bool read_host_file(const char* path, std::vector<uint8_t>* out);
// px: 0xAARRGGBB rows top-down (straight alpha)
bool encode_png(const uint32_t* px, int w, int h, bool alpha, std::vector<uint8_t>* out);
bool encode_bmp(const uint32_t* px, int w, int h, int bpp, std::vector<uint8_t>* out);
// writes to a temporary file beside `path`, then renames it into place
bool write_file_atomic(const char* path, const std::vector<uint8_t>& data);
// index >= 0: that entry of the directory; otherwise the best match for the size
bool decode_icon_dir(const uint8_t* d, size_t n, int want_cx, int want_cy, DecodedImage* out, std::string* e, int index);
}  // namespace plat::gdi
