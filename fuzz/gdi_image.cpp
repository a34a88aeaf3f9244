// Image files from themes and servers (PNG, JPEG, BMP, GIF, ICO, CUR): decoding must
// fail cleanly or give a picture whose size matches its pixels.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "plat/wintypes.h"
#include "plat/winerror.h"
#include "plat/winbase.h"
#include "plat/wingdi.h"
#include "plat/gdi_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::DecodedImage img;
  std::string err;
  if (plat::gdi_decode_image(data, size, &img, &err, 32, 32)) {
    if (img.width <= 0 || img.height <= 0 || img.pixels.size() != (size_t)img.width * img.height) abort();
    if (img.width <= 256 && img.height <= 256) {
      HBITMAP b = plat::gdi_bitmap_from_image(img, true);
      if (!b) abort();
      DeleteObject(b);
      HICON ic = plat::gdi_icon_from_image(img, false);
      if (!ic) abort();
      DestroyIcon(ic);
    }
  } else if (err.empty()) {
    abort();
  }
  return 0;
}
