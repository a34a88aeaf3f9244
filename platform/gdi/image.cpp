// Image codecs: PNG, JPEG, BMP, GIF, ICO and CUR to 32-bit BGRA; PNG and BMP writers.
#include <gif_lib.h>
#include <png.h>
#include <setjmp.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "gdi_impl.h"
#include "image_impl.h"
#include "jpeg_codec.h"

namespace plat::gdi {

// Besides size_ok, decode_jpeg hands this limit to the JPEG codec, so one bound covers every
// format. At four bytes a pixel it caps a decoded image at 256 MiB.
static const int64_t kMaxPixels = 1ll << 26;  // 64 M pixels

// Returns false so that a decoder can store its message and leave in one statement; e may be null
// when the caller wants no text.
static bool fail(std::string* e, const char* msg) {
  if (e) *e = msg;
  return false;
}

// Builds the value byte by byte, so p needs no alignment and the result doesn't depend on the
// host's byte order. The caller must have checked that the bytes exist.
static uint16_t rd16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
static uint32_t rd32(const uint8_t* p) { return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24); }

// Takes 64-bit values so that neither a negative size nor the product can wrap before it is
// tested. 8192 x 8192 is exactly the limit and passes; 8192 x 8193 does not.
static bool size_ok(int64_t w, int64_t h) { return w > 0 && h > 0 && w <= 65535 && h <= 65535 && w * h <= kMaxPixels; }

// ---------------------------------------------------------------- PNG
static bool decode_png(const uint8_t* d, size_t n, DecodedImage* out, std::string* e) {
  // The simplified libpng API works in two steps: the begin call reads only the header, which lets
  // the size be checked before the pixel buffer is allocated.
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, d, n)) return fail(e, "bad PNG header");
  if (!size_ok(img.width, img.height)) {
    png_image_free(&img);
    return fail(e, "PNG too large");
  }
  // The alpha flag covers a palette's or a colour key's transparency (tRNS) as well;
  // colormap_entries is set for every image and says nothing about alpha.
  const bool alpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  const bool palette = (img.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  const int bit_depth = n > 24 ? d[24] : 8;  // IHDR: signature, length, type, width, height, depth
  // Overwriting the format asks libpng to convert whatever the file holds, which is why the alpha
  // and palette flags are taken from it beforehand.
  img.format = PNG_FORMAT_BGRA;
  out->width = (int)img.width;
  out->height = (int)img.height;
  out->pixels.assign((size_t)img.width * img.height, 0);
  // A row stride of 0 means tightly packed rows, which matches the width * height buffer assigned
  // above.
  if (!png_image_finish_read(&img, nullptr, out->pixels.data(), 0, nullptr)) {
    png_image_free(&img);
    return fail(e, "corrupt PNG data");
  }
  out->has_alpha = alpha;
  // A palette image keeps its index depth (2 bits widen to 4); every other one is colour.
  out->bpp = alpha ? 32 : palette ? (bit_depth <= 1 ? 1 : bit_depth <= 4 ? 4 : 8) : 24;
  return true;
}

// ---------------------------------------------------------------- JPEG
static bool decode_jpeg(const uint8_t* d, size_t n, DecodedImage* out, std::string* e) {
  int w = 0, h = 0;
  // The codec reports the size and fills the pixels itself, applying the pixel limit passed to it;
  // the output's other fields are set only after it succeeds.
  if (!jpeg_decode_argb(d, n, &w, &h, &out->pixels, e, kMaxPixels)) return false;
  out->width = w;
  out->height = h;
  out->has_alpha = false;
  out->bpp = 24;
  return true;
}

// ---------------------------------------------------------------- GIF
struct GifMem {
  // Read cursor over the caller's bytes, which are borrowed and must outlive the GIF handle. pos
  // never passes n, so n - pos can't wrap.
  const uint8_t* d;
  size_t n, pos;
};
// The giflib input callback. Near the end of the data it copies just what is left and returns that
// shorter count, which giflib takes as a read error; a negative len counts as zero.
static int gif_read(GifFileType* g, GifByteType* buf, int len) {
  auto* m = (GifMem*)g->UserData;
  size_t c = std::min<size_t>((size_t)std::max(len, 0), m->n - m->pos);
  memcpy(buf, m->d + m->pos, c);
  m->pos += c;
  return (int)c;
}

// The first frame, read record by record so that every size is checked against the image
// limit before anything is allocated for it (giflib's slurp would reserve a whole frame of
// any size a header claims, and read every later frame too).
static bool decode_gif(const uint8_t* d, size_t n, DecodedImage* out, std::string* e) {
  GifMem m{d, n, 0};
  int err = 0;
  GifFileType* g = DGifOpen(&m, gif_read, &err);
  if (!g) return fail(e, "bad GIF header");
  // Closes the handle on every return path, including the many early error returns below.
  struct Closer {
    GifFileType* g;
    ~Closer() {
      int err = 0;
      DGifCloseFile(g, &err);
    }
  } closer{g};
  if (!size_ok(g->SWidth, g->SHeight)) return fail(e, "corrupt GIF data");
  // Stays -1 unless a graphics control block before the first image names a transparent index. No
  // raster index equals -1, so the comparison in the pixel loop then never matches.
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(g, &type) != GIF_OK || type == TERMINATE_RECORD_TYPE) return fail(e, "corrupt GIF data");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(g, &code, &ext) != GIF_OK) return fail(e, "corrupt GIF data");
      // In giflib's extension buffer the first byte is the length and the data follows, hence ext
      // + 1 in the call below.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
      }
      // The remaining sub-blocks must be drained, until giflib hands back null, before the next
      // record type can be read.
      while (ext)
        if (DGifGetExtensionNext(g, &ext) != GIF_OK) return fail(e, "corrupt GIF data");
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(g) != GIF_OK) return fail(e, "corrupt GIF data");
    break;
  }
  const GifImageDesc& id = g->Image;
  // A frame's own colour table takes precedence over the one shared by the whole file; with
  // neither, the frame is rejected below.
  ColorMapObject* cmap = id.ColorMap ? id.ColorMap : g->SColorMap;
  // The frame has its own size, independent of the screen size checked earlier, and the raster is
  // allocated from it, so it needs its own check.
  if (!size_ok(id.Width, id.Height)) return fail(e, "GIF frame too large");
  if (!cmap || id.Left < 0 || id.Top < 0) return fail(e, "corrupt GIF frame");
  std::vector<GifByteType> raster((size_t)id.Width * id.Height);
  if (id.Interlace) {
    // Interlaced rows arrive in four passes, and giflib returns lines in file order. For a height
    // of 10 the passes fill rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
    static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = start[pass]; y < id.Height; y += step[pass])
        if (DGifGetLine(g, raster.data() + (size_t)y * id.Width, id.Width) != GIF_OK) return fail(e, "corrupt GIF data");
  } else {
    for (int y = 0; y < id.Height; ++y)
      if (DGifGetLine(g, raster.data() + (size_t)y * id.Width, id.Width) != GIF_OK) return fail(e, "corrupt GIF data");
  }
  out->width = g->SWidth;
  out->height = g->SHeight;
  // The output has the size of the logical screen, not of the frame. Pixels that the frame doesn't
  // cover stay 0, which is fully transparent.
  out->pixels.assign((size_t)out->width * out->height, 0);
  for (int y = 0; y < id.Height; ++y) {
    int py = id.Top + y;
    // A frame may reach beyond the screen; the part outside to the right or below is dropped here
    // and in the column loop.
    if (py >= out->height) break;
    for (int x = 0; x < id.Width; ++x) {
      int px = id.Left + x;
      if (px >= out->width) break;
      int idx = raster[(size_t)y * id.Width + x];
      // Skipped pixels keep the 0 from the initial fill. The ColorCount test also keeps an index
      // beyond a short colour table from reading past its end.
      if (idx == transparent || idx >= cmap->ColorCount) continue;
      GifColorType c = cmap->Colors[idx];
      out->pixels[(size_t)py * out->width + px] = 0xFF000000u | ((uint32_t)c.Red << 16) | ((uint32_t)c.Green << 8) | c.Blue;
    }
  }
  out->has_alpha = transparent >= 0 || id.Width < g->SWidth || id.Height < g->SHeight;
  out->bpp = out->has_alpha ? 32 : 8;
  return true;
}

// ---------------------------------------------------------------- BMP / DIB
// Decodes a DIB (info header, colours, bits). `icon`: the height is doubled and an AND
// mask follows the colour bits. bits_off: offset of the pixel bits from `d`, or 0 = right
// after the colour table.
static bool decode_dib(const uint8_t* d, size_t n, size_t bits_off, bool icon, DecodedImage* out, std::string* e) {
  if (n < 12) return fail(e, "truncated bitmap header");
  uint32_t hs = rd32(d);
  int64_t w, h;
  int bpp, planes;
  uint32_t comp = BI_RGB, clr_used = 0;
  uint32_t masks[4] = {0, 0, 0, 0};
  size_t pal_entry = 4;
  // The 12-byte core header has 16-bit sizes and three-byte colour entries without the padding
  // byte of the later headers.
  if (hs == 12) {
    w = rd16(d + 4);
    h = (int16_t)rd16(d + 6);
    planes = rd16(d + 8);
    bpp = rd16(d + 10);
    pal_entry = 3;
  } else if (hs >= 40 && hs <= n) {
    w = (int32_t)rd32(d + 4);
    h = (int32_t)rd32(d + 8);
    planes = rd16(d + 12);
    bpp = rd16(d + 14);
    comp = rd32(d + 16);
    clr_used = rd32(d + 32);
    // Headers of 52 bytes or more carry the colour masks inside themselves, and from 56 bytes an
    // alpha mask too. With a 40-byte header they follow it and are read further down.
    if (hs >= 52) {
      masks[0] = rd32(d + 40);
      masks[1] = rd32(d + 44);
      masks[2] = rd32(d + 48);
    }
    if (hs >= 56) masks[3] = rd32(d + 52);
  } else {
    return fail(e, "unknown bitmap header");
  }
  (void)planes;
  // A negative height marks rows stored from the top down. The sign must be noted before it is
  // removed, and h is 64 bits wide so that negating the smallest 32-bit value can't overflow.
  bool top_down = h < 0;
  if (h < 0) h = -h;
  // An icon's stored height counts colour rows plus mask rows, so a 32-row icon says 64. Halving
  // comes before the size check and before any allocation.
  if (icon) h /= 2;
  if (!size_ok(w, h)) return fail(e, "bad bitmap size");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return fail(e, "unsupported bit depth");
  size_t p = hs;
  // These 12 bytes sit between the header and the colour table, so p has to move past them or the
  // pixel bits would be read from the wrong place.
  if (comp == BI_BITFIELDS && hs == 40) {
    if (n < p + 12) return fail(e, "truncated bit masks");
    masks[0] = rd32(d + p);
    masks[1] = rd32(d + p + 4);
    masks[2] = rd32(d + p + 8);
    p += 12;
  }
  if (comp != BI_RGB && comp != BI_BITFIELDS && comp != BI_RLE8 && comp != BI_RLE4) return fail(e, "unsupported compression");
  if ((comp == BI_RLE8 && bpp != 8) || (comp == BI_RLE4 && bpp != 4)) return fail(e, "bad RLE depth");
  // A colour count of zero or above 256 means the full table for the depth, for example 16 entries
  // at 4 bits. Depths above 8 read no table.
  int ncol = bpp <= 8 ? (clr_used && clr_used <= 256u ? (int)clr_used : 1 << bpp) : 0;
  if (n < p + ncol * pal_entry) return fail(e, "truncated colour table");
  // Always 256 entries, whatever the file's table holds, so any index from an 8-bit pixel is in
  // range; indices without an entry give 0.
  std::vector<uint32_t> pal(256, 0);
  for (int i = 0; i < ncol; ++i) {
    const uint8_t* c = d + p + i * pal_entry;
    pal[i] = 0xFF000000u | ((uint32_t)c[2] << 16) | ((uint32_t)c[1] << 8) | c[0];
  }
  p += ncol * pal_entry;
  // An explicit offset replaces the position after the colour table. It counts from the info
  // header, so decode_bmp subtracts the 14-byte file header first.
  if (bits_off) p = bits_off;
  if (p > n) return fail(e, "bitmap bits outside the data");
  const uint8_t* bits = d + p;
  size_t avail = n - p;
  // Rows are padded to four bytes. A width of 5 at 24 bits is 120 bits, which rounds up to 4
  // words, or 16 bytes.
  size_t stride = (size_t)(((w * bpp) + 31) / 32) * 4;
  out->width = (int)w;
  out->height = (int)h;
  // Opaque black is what remains for pixels that run-length data skips or never reaches.
  out->pixels.assign((size_t)w * h, 0xFF000000u);
  // Maps a stored row to an output row, so in a bottom-up image row 0 lands on line h - 1.
  // Out-of-range positions are ignored, which the run-length decoder relies on, as its runs and
  // jumps may leave the image.
  auto put = [&](int x, int row, uint32_t px) {
    int y = top_down ? row : (int)h - 1 - row;
    if (x >= 0 && x < w && y >= 0 && y < h) out->pixels[(size_t)y * w + x] = px;
  };
  if (comp == BI_RLE8 || comp == BI_RLE4) {
    int x = 0, row = 0;
    size_t i = 0;
    // Every code takes two bytes. A first byte above zero is a run length; zero introduces an
    // escape: 0 ends the row, 1 ends the bitmap, 2 moves the position, and larger values announce
    // that many literal pixels.
    while (i + 1 < avail && row < h) {
      uint8_t a = bits[i], b = bits[i + 1];
      i += 2;
      if (a) {
        for (int k = 0; k < a; ++k) {
          // In 4-bit mode a run alternates between the high and low half of the byte. The pair 05
          // 12 (hex) gives the indices 1, 2, 1, 2, 1.
          int idx = comp == BI_RLE8 ? b : ((k & 1) ? (b & 15) : (b >> 4));
          put(x++, row, pal[idx]);
        }
      } else if (b == 0) {
        x = 0;
        ++row;
      } else if (b == 1) {
        break;
      } else if (b == 2) {
        if (i + 1 >= avail) break;
        x += bits[i];
        row += bits[i + 1];
        i += 2;
      } else {
        // Literal pixels take one byte each at 8 bits and half a byte at 4 bits, rounded up. Five
        // 4-bit pixels need 3 bytes.
        size_t bytes = comp == BI_RLE8 ? b : (b + 1) / 2;
        if (i + bytes > avail) break;
        for (int k = 0; k < b; ++k) {
          int idx = comp == BI_RLE8 ? bits[i + k] : ((k & 1) ? (bits[i + k / 2] & 15) : (bits[i + k / 2] >> 4));
          put(x++, row, pal[idx]);
        }
        // Literal data is padded to an even length, so 3 bytes advance the position by 4. Without
        // this the next code would be read one byte off.
        i += (bytes + 1) & ~(size_t)1;
      }
    }
    out->has_alpha = false;
    out->bpp = bpp;
    return true;
  }
  // This check belongs after the run-length branch, because only uncompressed rows have a fixed
  // stride. The row loop and the mask offset below depend on it.
  if (avail < stride * h) return fail(e, "truncated bitmap bits");
  // Extracts the field under mask m and scales it to 0-255 by its own maximum. With the mask
  // 0x03E0 a field value of 16 gives 16 * 255 / 31 = 131; an empty mask gives 0.
  auto mask_val = [](uint32_t v, uint32_t m) -> uint32_t {
    if (!m) return 0;
    int shift = __builtin_ctz(m);
    uint32_t max = m >> shift;
    return max ? ((v & m) >> shift) * 255 / max : 0;
  };
  bool any_alpha = false;
  for (int row = 0; row < h; ++row) {
    const uint8_t* s = bits + stride * row;
    for (int x = 0; x < w; ++x) {
      uint32_t px;
      switch (bpp) {
        case 32: {
          uint32_t v = rd32(s + x * 4);
          if (comp == BI_BITFIELDS) {
            px = (mask_val(v, masks[0]) << 16) | (mask_val(v, masks[1]) << 8) | mask_val(v, masks[2]);
            px |= (masks[3] ? mask_val(v, masks[3]) : 0) << 24;
          } else {
            px = v;
          }
          // Remembers whether any pixel has a non-zero top byte, since only after the whole image
          // is known can that byte be told apart from unused padding.
          any_alpha |= (px >> 24) != 0;
          break;
        }
        case 24: px = 0xFF000000u | ((uint32_t)s[x * 3 + 2] << 16) | ((uint32_t)s[x * 3 + 1] << 8) | s[x * 3]; break;
        case 16: {
          uint32_t v = rd16(s + x * 2);
          uint32_t mr = masks[0], mg = masks[1], mb = masks[2];
          // Without usable masks a 16-bit pixel is read as 5-5-5, with the top bit ignored.
          if (comp != BI_BITFIELDS || !(mr | mg | mb)) {
            mr = 0x7C00;
            mg = 0x03E0;
            mb = 0x001F;
          }
          px = 0xFF000000u | (mask_val(v, mr) << 16) | (mask_val(v, mg) << 8) | mask_val(v, mb);
          break;
        }
        case 8: px = pal[s[x]]; break;
        // The left pixel of each pair is in the high half of the byte; in the 1-bit case below,
        // the leftmost pixel is likewise the top bit.
        case 4: px = pal[(s[x / 2] >> ((x & 1) ? 0 : 4)) & 15]; break;
        default: px = pal[(s[x / 8] >> (7 - (x & 7))) & 1]; break;
      }
      put(x, row, px);
    }
  }
  if (bpp == 32) {
    if (!any_alpha) {
      for (auto& px : out->pixels) px |= 0xFF000000u;  // an unused alpha byte means opaque
    }
    out->has_alpha = any_alpha;
  }
  out->bpp = bpp;
  if (icon) {
    // AND mask: 1 = transparent (used when the colour has no alpha)
    size_t mstride = (size_t)((w + 31) / 32) * 4;
    // The mask starts right after the last colour row. The stride check above guarantees that this
    // offset lies within the data and that mavail doesn't wrap.
    const uint8_t* mbits = bits + stride * h;
    size_t mavail = avail - stride * h;
    if (!out->has_alpha) {
      // A mask that is cut short is ignored as a whole, leaving the colours as decoded.
      if (mavail >= mstride * h) {
        for (int row = 0; row < h; ++row)
          for (int x = 0; x < w; ++x) {
            // One bit per pixel, leftmost in the top bit. For x = 10 that is byte 1, bit 5.
            bool tr = (mbits[mstride * row + x / 8] >> (7 - (x & 7))) & 1;
            int y = top_down ? row : (int)h - 1 - row;
            uint32_t& px = out->pixels[(size_t)y * w + x];
            px = tr ? 0 : (px | 0xFF000000u);
          }
      }
      out->has_alpha = true;
    }
  }
  return true;
}

static bool decode_bmp(const uint8_t* d, size_t n, DecodedImage* out, std::string* e) {
  if (n < 14 + 12) return fail(e, "truncated BMP");
  uint32_t off = rd32(d + 10);
  // The offset counts from the start of the file, so it can't point into the 14-byte file header;
  // this also keeps the subtraction below from wrapping.
  if (off >= n || off < 14) return fail(e, "bad BMP bits offset");
  return decode_dib(d + 14, n - 14, off - 14, false, out, e);
}

// ---------------------------------------------------------------- ICO / CUR
bool decode_icon_dir(const uint8_t* d, size_t n, int want_cx, int want_cy, DecodedImage* out, std::string* e,
                     int index) {
  if (n < 6) return fail(e, "truncated icon header");
  int type = rd16(d + 2), count = rd16(d + 4);
  if (rd16(d) != 0 || (type != 1 && type != 2) || count == 0) return fail(e, "not an icon file");
  if (n < 6 + (size_t)count * 16) return fail(e, "truncated icon directory");
  int best = -1;
  int64_t best_score = INT64_MAX;
  // Gives each directory entry a score and keeps the lowest. The strict comparison means that the
  // earlier entry wins a tie, and an index past the end ends up at entry 0.
  for (int i = 0; i < count; ++i) {
    const uint8_t* en = d + 6 + i * 16;
    // Each size is a single byte, in which 0 stands for 256.
    int w = en[0] ? en[0] : 256, h = en[1] ? en[1] : 256;
    // In a cursor entry these bytes hold the hot spot's y instead of a depth, so all cursor images
    // count as equally deep.
    int bits = type == 1 ? rd16(en + 6) : 32;
    int64_t score;
    if (index >= 0) {
      score = i == index ? 0 : 1;
    } else if (want_cx <= 0 && want_cy <= 0) {
      score = -(int64_t)w * h * 64 - bits;  // the largest, deepest
    } else {
      int cx = want_cx > 0 ? want_cx : want_cy, cy = want_cy > 0 ? want_cy : want_cx;
      // One pixel of size difference costs 64, more than depths up to 32 can make up for. When 32
      // x 32 is wanted, a 32 x 32 entry scores -8 at 8 bits and -32 at 32 bits, while 48 x 48 at
      // 32 bits scores 2016.
      score = (int64_t)(std::abs(w - cx) + std::abs(h - cy)) * 64 - bits;
    }
    if (score < best_score) {
      best_score = score;
      best = i;
    }
  }
  const uint8_t* en = d + 6 + best * 16;
  uint32_t size = rd32(en + 8), off = rd32(en + 12);
  // Comparing size with n - off, after off is known to be below n, avoids a sum that could
  // overflow.
  if (off >= n || size > n - off) return fail(e, "icon image outside the file");
  const uint8_t* img = d + off;
  bool ok;
  // An entry holds either a whole PNG file or a DIB without the file header, and only its first
  // bytes tell which.
  if (size >= 8 && img[0] == 0x89 && img[1] == 'P' && img[2] == 'N' && img[3] == 'G') {
    ok = decode_png(img, size, out, e);
    out->has_alpha = true;
  } else {
    ok = decode_dib(img, size, 0, true, out, e);
  }
  if (!ok) return false;
  if (type == 2) {
    out->hot_x = rd16(en + 4);
    out->hot_y = rd16(en + 6);
  }
  return true;
}

}  // namespace plat::gdi

using namespace plat::gdi;

// Looks only at leading bytes, with a minimum length for each format, so a match doesn't mean that
// the rest will decode. Null or too-short data gives Unknown.
plat::ImageFormat plat::gdi_sniff_image(const void* data, size_t n) {
  auto* d = (const uint8_t*)data;
  if (!d) return ImageFormat::Unknown;
  if (n >= 8 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') return ImageFormat::Png;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageFormat::Jpeg;
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return ImageFormat::Bmp;
  if (n >= 6 && memcmp(d, "GIF8", 4) == 0) return ImageFormat::Gif;
  if (n >= 6 && d[0] == 0 && d[1] == 0 && d[2] == 1 && d[3] == 0) return ImageFormat::Ico;
  if (n >= 6 && d[0] == 0 && d[1] == 0 && d[2] == 2 && d[3] == 0) return ImageFormat::Cur;
  return ImageFormat::Unknown;
}

// Chooses the decoder by content. The wanted size matters only for icons and cursors, where it
// selects the directory entry; other formats keep their own size.
bool plat::gdi_decode_image(const void* data, size_t n, DecodedImage* out, std::string* e, int cx, int cy) {
  if (!out) return false;
  *out = DecodedImage{};
  auto* d = (const uint8_t*)data;
  bool ok = false;
  switch (gdi_sniff_image(data, n)) {
    case ImageFormat::Png: ok = decode_png(d, n, out, e); break;
    case ImageFormat::Jpeg: ok = decode_jpeg(d, n, out, e); break;
    case ImageFormat::Bmp: ok = decode_bmp(d, n, out, e); break;
    case ImageFormat::Gif: ok = decode_gif(d, n, out, e); break;
    case ImageFormat::Ico:
    case ImageFormat::Cur: ok = decode_icon_dir(d, n, cx, cy, out, e, -1); break;
    default: ok = fail(e, "unknown image format"); break;
  }
  // A decoder can fail after filling in sizes or pixels, so the output is reset and callers never
  // see half an image.
  if (!ok) *out = DecodedImage{};
  return ok;
}

bool plat::gdi_decode_file(const char* host_path, DecodedImage* out, std::string* e, int cx, int cy) {
  std::vector<uint8_t> bytes;
  if (!read_host_file(host_path, &bytes)) return fail(e, "cannot read file");
  return gdi_decode_image(bytes.data(), bytes.size(), out, e, cx, cy);
}

namespace plat::gdi {
bool read_host_file(const char* path, std::vector<uint8_t>* out) {
  if (!path) return false;
  FILE* f = (fopen)(path, "rb");  // a host path: not through the Windows-path fopen
  if (!f) return false;
  out->clear();
  uint8_t buf[65536];
  size_t r;
  while ((r = fread(buf, 1, sizeof buf, f)) > 0) {
    out->insert(out->end(), buf, buf + r);
    // Tested after each block of up to 64 KiB, so the vector can briefly exceed the 512 MiB limit
    // by less than one block before the read is refused.
    if (out->size() > (512u << 20)) {
      fclose(f);
      return false;
    }
  }
  fclose(f);
  return true;
}

bool encode_png(const uint32_t* px, int w, int h, bool alpha, std::vector<uint8_t>* out) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = (png_uint_32)w;
  img.height = (png_uint_32)h;
  img.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  std::vector<uint32_t> tmp;
  const uint32_t* src = px;
  // The caller's pixels are const, so forcing them opaque needs a copy; with alpha wanted they are
  // written straight from px.
  if (!alpha) {
    tmp.assign(px, px + (size_t)w * h);
    for (auto& p : tmp) p |= 0xFF000000u;
    src = tmp.data();
  }
  // With a null buffer libpng only reports the size needed. The second call writes into the
  // resized vector and updates size to the length used, to which the vector is then trimmed.
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, src, 0, nullptr)) return false;
  out->resize(size);
  if (!png_image_write_to_memory(&img, out->data(), &size, 0, src, 0, nullptr)) return false;
  out->resize(size);
  return true;
}

static void put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(x & 0xFF);
  v.push_back(x >> 8);
}
static void put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back((x >> (8 * i)) & 0xFF);
}

// Writes a 14-byte file header, a 40-byte info header and the rows. Depths other than 24 and 32
// fall back to 24, which drops alpha.
bool encode_bmp(const uint32_t* px, int w, int h, int bpp, std::vector<uint8_t>* out) {
  if (bpp != 24 && bpp != 32) bpp = 24;
  size_t stride = (size_t)((w * bpp + 31) / 32) * 4;
  size_t img = stride * h;
  out->clear();
  out->reserve(54 + img);
  out->push_back('B');
  out->push_back('M');
  put32(*out, (uint32_t)(54 + img));
  put16(*out, 0);
  put16(*out, 0);
  put32(*out, 54);
  put32(*out, 40);
  put32(*out, (uint32_t)w);
  put32(*out, (uint32_t)h);  // bottom-up
  put16(*out, 1);
  put16(*out, (uint16_t)bpp);
  put32(*out, BI_RGB);
  put32(*out, (uint32_t)img);
  put32(*out, 3780);
  put32(*out, 3780);
  put32(*out, 0);
  put32(*out, 0);
  // The positive height in the header promises bottom-up rows, so the last image line is written
  // first. Each row is then filled with zeros up to the stride.
  for (int y = h - 1; y >= 0; --y) {
    const uint32_t* r = px + (size_t)y * w;
    size_t start = out->size();
    for (int x = 0; x < w; ++x) {
      out->push_back(r[x] & 0xFF);
      out->push_back((r[x] >> 8) & 0xFF);
      out->push_back((r[x] >> 16) & 0xFF);
      if (bpp == 32) out->push_back(r[x] >> 24);
    }
    while (out->size() - start < stride) out->push_back(0);
  }
  return true;
}

// Writes everything to a sibling file and renames it over the target only after both the write and
// the close succeeded, since buffered data can still fail at close. On failure the temporary file
// is removed and the target keeps its old content.
bool write_file_atomic(const char* path, const std::vector<uint8_t>& data) {
  std::string tmp = std::string(path) + ".tmp";
  FILE* f = (fopen)(tmp.c_str(), "wb");  // host paths
  if (!f) return false;
  bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
  ok = (fclose(f) == 0) && ok;
  if (!ok || rename(tmp.c_str(), path) != 0) {
    remove(tmp.c_str());
    return false;
  }
  return true;
}
}  // namespace plat::gdi

// Scales each colour channel by alpha, rounding down: 200 at alpha 128 becomes 100. Run it once
// only, and don't also ask gdi_bitmap_from_image to premultiply, or the colours are scaled twice.
void plat::gdi_premultiply(DecodedImage* img) {
  for (auto& p : img->pixels) {
    uint32_t a = p >> 24;
    if (a == 255) continue;
    uint32_t r = ((p >> 16) & 255) * a / 255, g = ((p >> 8) & 255) * a / 255, b = (p & 255) * a / 255;
    p = (a << 24) | (r << 16) | (g << 8) | b;
  }
}

// Copies the image into a new 32-bit bitmap and returns null if that can't be created.
// Premultiplying happens on the copy, so img stays unchanged; its pixels must hold width * height
// values.
HBITMAP plat::gdi_bitmap_from_image(const DecodedImage& img, bool premultiply) {
  void* bits = nullptr;
  HBITMAP hb = gdi_create_dib32(img.width, img.height, false, &bits);
  if (!hb) return nullptr;
  DibPixels p;
  gdi_bitmap_pixels(hb, &p);
  for (int y = 0; y < img.height; ++y) {
    uint32_t* row = gdi_pixel_row(p, y);
    const uint32_t* s = &img.pixels[(size_t)y * img.width];
    for (int x = 0; x < img.width; ++x) {
      uint32_t v = s[x];
      if (premultiply) {
        uint32_t a = v >> 24;
        if (a != 255) {
          v = (a << 24) | ((((v >> 16) & 255) * a / 255) << 16) | ((((v >> 8) & 255) * a / 255) << 8) | ((v & 255) * a / 255);
        }
      }
      row[x] = v;
    }
  }
  return hb;
}
