// JPEG decoding through libjpeg.
#include "jpeg_codec.h"

#include <setjmp.h>

#include <cstdio>

#include <jpeglib.h>

namespace plat::gdi {

namespace {
// Decodes a JPEG in memory into opaque pixels through libjpeg. A fatal library error must not
// return to the library, so jpeg_fail jumps back to the setjmp in jpeg_decode_argb, which destroys
// the decoder and reports false.
struct JpegErr {
  // Must stay first: jpeg_fail casts the library's error pointer back to JpegErr.
  jpeg_error_mgr mgr;
  jmp_buf jb;
};
void jpeg_fail(j_common_ptr c) { longjmp(((JpegErr*)c->err)->jb, 1); }
void jpeg_silent(j_common_ptr, int) {}
}  // namespace

bool jpeg_decode_argb(const uint8_t* d, size_t n, int* w, int* h, std::vector<uint32_t>* px, std::string* e,
                      int64_t max_pixels) {
  jpeg_decompress_struct cinfo;
  JpegErr err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  err.mgr.emit_message = jpeg_silent;
  // Declared before setjmp, so a jump back still leaves it to be destroyed normally.
  std::vector<uint8_t> row;
  if (setjmp(err.jb)) {
    jpeg_destroy_decompress(&cinfo);
    if (e) *e = "corrupt JPEG data";
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, d, (unsigned long)n);
  // Limits the size before any pixels are allocated; the 64-bit product cannot overflow.
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || cinfo.image_width == 0 || cinfo.image_height == 0 ||
      (int64_t)cinfo.image_width * cinfo.image_height > max_pixels) {
    jpeg_destroy_decompress(&cinfo);
    if (e) *e = "bad JPEG header";
    return false;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  *w = (int)cinfo.output_width;
  *h = (int)cinfo.output_height;
  int comps = cinfo.output_components;
  px->assign((size_t)*w * *h, 0xFF000000u);
  row.resize((size_t)*w * comps);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rp = row.data();
    int y = (int)cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &rp, 1);
    uint32_t* o = px->data() + (size_t)y * *w;
    for (int x = 0; x < *w; ++x) {
      const uint8_t* s = &row[(size_t)x * comps];
      // With fewer than three components, the first serves as grey for all channels.
      uint8_t r = s[0], g = comps >= 3 ? s[1] : s[0], b = comps >= 3 ? s[2] : s[0];
      o[x] = 0xFF000000u | ((uint32_t)r << 16) | ((uint32_t)g << 8) | b;
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace plat::gdi
