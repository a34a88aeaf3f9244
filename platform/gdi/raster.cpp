// The pixel pipeline: coverage masks painted into 32-bit bitmaps with ROP2, brushes and clipping.
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "blt_fast.h"
#include "gdi_impl.h"

namespace plat::gdi {

// Rows are padded to a multiple of four bytes (w = 5 gives stride 8), as cairo needs when
// MaskCanvas draws into the buffer. Negative sizes become 0, and assign() clears earlier coverage.
void Mask::alloc(int x, int y, int ww, int hh) {
  x0 = x;
  y0 = y;
  w = std::max(ww, 0);
  h = std::max(hh, 0);
  stride = (w + 3) & ~3;
  a.assign((size_t)stride * h, 0);
}

// Shrinks the mask to the box around its nonzero coverage and moves x0 and y0 along, so what
// remains keeps its place on the bitmap.
void Mask::crop() {
  int top = h, bottom = -1, left = w, right = -1;
  for (int y = 0; y < h; ++y) {
    const uint8_t* r = &a[(size_t)y * stride];
    int l = 0;
    while (l < w && !r[l]) ++l;
    if (l == w) continue;
    int rt = w - 1;
    while (!r[rt]) --rt;
    top = std::min(top, y);
    bottom = y;
    left = std::min(left, l);
    right = std::max(right, rt);
  }
  if (bottom < 0) {
    alloc(x0, y0, 0, 0);
    return;
  }
  if (left == 0 && top == 0 && right == w - 1 && bottom == h - 1) return;  // already tight
  Mask c;
  c.alloc(x0 + left, y0 + top, right - left + 1, bottom - top + 1);
  for (int y = 0; y < c.h; ++y) std::memcpy(&c.a[(size_t)y * c.stride], &a[(size_t)(y + top) * stride + left], (size_t)c.w);
  *this = std::move(c);
}

// Cairo draws straight into the bytes of m, so m must neither be freed nor reallocated while the
// canvas lives.
MaskCanvas::MaskCanvas(Mask& m, bool antialias) : mask(m) {
  surf = cairo_image_surface_create_for_data(m.a.data(), CAIRO_FORMAT_A8, std::max(m.w, 1), std::max(m.h, 1),
                                             std::max(m.stride, 4));
  cr = cairo_create(surf);
  cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  // Drawing uses bitmap coordinates: with x0 = 100, x = 103 lands in column 3 of the mask.
  cairo_translate(cr, -m.x0, -m.y0);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
}
MaskCanvas::~MaskCanvas() {
  cairo_destroy(cr);
  cairo_surface_flush(surf);
  cairo_surface_destroy(surf);
}

// Records that the whole bitmap holds px and that nothing was written since; it paints nothing, so
// the caller has to make that true. From then on lo and hi give, per row, the range that may
// differ, empty while lo >= hi.
void Bitmap::know(uint32_t px) {
  known.on = true;
  known.px = px;
  known.lo.assign((size_t)height, 0);
  known.hi.assign((size_t)height, 0);
  known.written.clear();
  known.written_all = false;
}

// While known.on is set, every changed pixel has to be reported here, or holds() would let a fill
// be skipped over it. Reporting too much is harmless.
void Bitmap::note_written(const RECT& r) {
  if (!known.on) return;
  int l = std::max<int>(r.left, 0), rt = std::min<int>(r.right, width);
  int t = std::max<int>(r.top, 0), b = std::min<int>(r.bottom, height);
  if (l >= rt || t >= b) return;
  constexpr size_t kMaxWritten = 8192;
  if (!known.written_all) {
    // Past 8192 rectangles the list is given up and refill() declines, but the row ranges below go
    // on, so holds() still works.
    if (known.written.size() < kMaxWritten) known.written.push_back(RECT{l, t, rt, b});
    else known.written_all = true;
  }
  for (int y = t; y < b; ++y) {
    int& lo = known.lo[(size_t)y];
    int& hi = known.hi[(size_t)y];
    if (lo >= hi) {
      lo = l;
      hi = rt;
    } else {
      // A row keeps one range: writes to 0..10 and 50..60 give 0..60, so the gap counts as written
      // too.
      lo = std::min(lo, l);
      hi = std::max(hi, rt);
    }
  }
}

// A false result means it is not certain: the row ranges may include pixels that still hold px. A
// rectangle reaching outside the bitmap also gives false.
bool Bitmap::holds(const RECT& r, uint32_t px) const {
  if (!known.on || px != known.px || r.left < 0 || r.top < 0 || r.right > width || r.bottom > height) return false;
  for (int y = r.top; y < r.bottom; ++y) {
    int lo = known.lo[(size_t)y], hi = known.hi[(size_t)y];
    if (lo < hi && lo < r.right && hi > r.left) return false;
  }
  return true;
}

// Every pixel of r (inside the bitmap) set to px, down the rows by pointer.
static void fill_rows(const Bitmap& b, const RECT& r, uint32_t px) {
  uint8_t* p = b.top() + (ptrdiff_t)r.top * b.stride() + (ptrdiff_t)r.left * 4;
  for (int y = r.top; y < r.bottom; ++y, p += b.stride()) fill_px(reinterpret_cast<uint32_t*>(p), px, r.right - r.left);
}

// Restores px by painting just the rectangles listed since know(). On false nothing was touched,
// and the caller has to fill everything itself.
bool Bitmap::refill(uint32_t px) {
  if (!known.on || known.px != px || known.written_all) return false;
  for (const RECT& r : known.written) fill_rows(*this, r, px);
  know(px);
  return true;
}

// Prepares t for painting on dc; false means there is nothing to paint on or the clip is empty.
// noted is the caller's promise to report its writes through note_written(); without it the bitmap
// must forget what it knew before pixels change.
bool make_target(DC& dc, Target* t, bool noted) {
  if (dc.job) return printer_target(dc, t);
  t->bmp = dc.bitmap_info();
  if (!t->bmp) return false;
  if (!noted || t->bmp->parked.on) t->bmp->forget();
  pixels_will_change(*t->bmp);
  // Borrowed, not copied: the DC's clip must stay alive and in place while t is used.
  t->clip = &dc.device_clip();
  t->clip_box = t->clip->box();
  return !t->clip->empty();
}

// If clip points at the source's own_clip, it must point at this object's copy instead, or it
// would dangle once the source is gone. A clip borrowed from elsewhere stays shared.
Target::Target(const Target& o)
    : bmp(o.bmp),
      clip(o.clip == &o.own_clip ? &own_clip : o.clip),
      clip_box(o.clip_box),
      vec(o.vec),
      vec_whole_page(o.vec_whole_page),
      own_clip(o.own_clip) {}

Target::Target(Target&& o) noexcept
    : bmp(std::move(o.bmp)),
      clip(o.clip == &o.own_clip ? &own_clip : o.clip),
      clip_box(o.clip_box),
      vec(o.vec),
      vec_whole_page(o.vec_whole_page),
      own_clip(std::move(o.own_clip)) {}

Target Target::clipped_to(const RECT& r) const {
  Target c;
  c.bmp = bmp;
  c.vec = vec;
  c.vec_whole_page = vec_whole_page;
  if (clip->is_rect()) {
    // (the common case: no combining)
    RECT b{std::max(clip_box.left, r.left), std::max(clip_box.top, r.top), std::min(clip_box.right, r.right),
           std::min(clip_box.bottom, r.bottom)};
    // The test for an overlap is needed because Region::rect swaps reversed edges: left 20 and
    // right 10 would become a real strip 10..20.
    c.set_own_clip(b.left < b.right && b.top < b.bottom ? Region::rect(b.left, b.top, b.right, b.bottom) : Region{});
  } else {
    c.set_own_clip(Region::combine(*clip, Region::rect(r.left, r.top, r.right, r.bottom), RGN_AND));
  }
  return c;
}

// Allocates m, fully clear, for the part of r inside the clip box; on false m is untouched. The
// finer shape of a complex clip is applied later by for_each_mask_run.
bool clip_mask_rect(const Target& t, RECT r, Mask* m) {
  RECT c = t.clip_box;
  r.left = std::max(r.left, c.left);
  r.top = std::max(r.top, c.top);
  r.right = std::min(r.right, c.right);
  r.bottom = std::min(r.bottom, c.bottom);
  if (r.left >= r.right || r.top >= r.bottom) return false;
  m->alloc(r.left, r.top, r.right - r.left, r.bottom - r.top);
  return true;
}

// p is the pen and d the present pixel. R2_XORPEN undoes itself, as d ^ p ^ p is d, and unlisted
// modes act as a copy.
static inline uint32_t rop2_px(int rop2, uint32_t p, uint32_t d) {
  switch (rop2) {
    case R2_BLACK: return 0;
    case R2_NOTMERGEPEN: return ~(d | p);
    case R2_MASKNOTPEN: return d & ~p;
    case R2_NOTCOPYPEN: return ~p & 0xFFFFFF;
    case R2_MASKPENNOT: return p & ~d;
    case R2_NOT: return ~d;
    case R2_XORPEN: return d ^ p;
    case R2_NOTMASKPEN: return ~(d & p);
    case R2_MASKPEN: return d & p;
    case R2_NOTXORPEN: return ~(d ^ p);
    case R2_NOP: return d;
    case R2_MERGENOTPEN: return d | (~p & 0xFFFFFF);
    case R2_MERGEPENNOT: return p | ~d;
    case R2_MERGEPEN: return d | p;
    case R2_WHITE: return 0xFFFFFF;
    default: return p;  // R2_COPYPEN
  }
}

uint32_t rop2_apply(int rop2, uint32_t p, uint32_t d) { return rop2_px(rop2, p, d); }

// Adding 127 rounds to the nearest value: 200 over 100 at coverage 64 gives (12800 + 19100 + 127)
// / 255 = 125. The top byte comes out 0.
static inline uint32_t blend_px(uint32_t p, uint32_t d, unsigned cov) {
  unsigned inv = 255 - cov;
  unsigned rb = ((p >> 16 & 255) * cov + (d >> 16 & 255) * inv + 127) / 255;
  unsigned gg = ((p >> 8 & 255) * cov + (d >> 8 & 255) * inv + 127) / 255;
  unsigned bb = ((p & 255) * cov + (d & 255) * inv + 127) / 255;
  return (rb << 16) | (gg << 8) | bb;
}

// A mask's coverage placed at bitmap pixels (x0, y0).
struct MaskView {
  const uint8_t* a;
  int x0, y0, w, h, stride;
  MaskView(const Mask& m, int dx = 0, int dy = 0)
      : a(m.a.data()), x0(m.x0 + dx), y0(m.y0 + dy), w(m.w), h(m.h), stride(m.stride) {}
};

// Calls f(row, mrow, x1, x2, y) for each clipped run of the mask, mrow indexed by bitmap x.
template <class F>
static void for_each_mask_run(const Target& t, const MaskView& m, F f) {
  Bitmap& b = *t.bmp;
  if (b.known.on) {
    const RECT& c = t.clip_box;
    b.note_written(RECT{std::max<LONG>(c.left, m.x0), std::max<LONG>(c.top, m.y0), std::min<LONG>(c.right, m.x0 + m.w),
                        std::min<LONG>(c.bottom, m.y0 + m.h)});
  }
  for (const Band& band : t.clip->bands) {
    int y1 = std::max(band.y1, m.y0), y2 = std::min(band.y2, m.y0 + m.h);
    for (int y = y1; y < y2; ++y) {
      uint32_t* row = b.row(y);
      // Shifted by m.x0 so that pixel and coverage share an index: with m.x0 = 10, mrow[12] is the
      // mask row's third byte.
      const uint8_t* mrow = m.a + (size_t)(y - m.y0) * m.stride - m.x0;
      for (const Span& s : band.spans) {
        int x1 = std::max(s.x1, m.x0), x2 = std::min(s.x2, m.x0 + m.w);
        if (x1 < x2) f(row, mrow, x1, x2, y);
      }
    }
  }
}

// For brushes whose colour depends on position: color_at sets the colour of a pixel or returns
// false to leave it alone, as between the lines of a transparent hatch.
template <class ColorAt>
static void paint_impl(const Target& t, const Mask& m, int rop2, ColorAt color_at) {
  bool mono = t.bmp->mono();
  for_each_mask_run(t, MaskView(m), [&](uint32_t* row, const uint8_t* mrow, int x1, int x2, int y) {
    for (int x = x1; x < x2; ++x) {
      unsigned cov = mrow[x];
      if (!cov) continue;
      uint32_t p;
      if (!color_at(x, y, &p)) continue;
      uint32_t d = row[x];
      // Partial coverage blends only for R2_COPYPEN; in other modes coverage 1 already applies the
      // whole operation.
      uint32_t r = (cov == 255 || rop2 != R2_COPYPEN) ? rop2_px(rop2, p, d) : blend_px(p, d, cov);
      row[x] = mono ? to_mono(r) : r;
    }
  });
}

#if defined(__SSE2__)
// blend_px over four pixels at a time (x / 255 as (x + 1 + (x >> 8)) >> 8, exact for the
// sums that occur); pixels without coverage are left as they are. Returns where it stopped.
static int blend_run4(uint32_t* row, const uint8_t* mrow, int x, int x2, uint32_t px) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i p16 = _mm_unpacklo_epi8(_mm_set1_epi32((int)px), zero);
  const __m128i full = _mm_set1_epi16(255), half = _mm_set1_epi16(127), one = _mm_set1_epi16(1);
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF), solid = _mm_set1_epi32((int)px);
  auto blend = [&](__m128i d, __m128i c) {
    // Sixteen bits suffice, as the largest sum is 255 * 255 + 127 = 65152. A sum of 32767 gives
    // (32767 + 1 + 127) >> 8 = 128, just as 32767 / 255 does.
    __m128i v = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(p16, c), _mm_mullo_epi16(d, _mm_sub_epi16(full, c))), half);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
  };
  for (; x + 4 <= x2; x += 4) {
    uint32_t cov4;
    // memcpy avoids an unaligned read, and one comparison then settles four clear or four full
    // pixels.
    std::memcpy(&cov4, mrow + x, 4);
    if (!cov4) continue;
    if (cov4 == 0xFFFFFFFFu) {
      _mm_storeu_si128((__m128i*)(row + x), solid);
      continue;
    }
    __m128i d = _mm_loadu_si128((const __m128i*)(row + x));
    __m128i c = _mm_cvtsi32_si128((int)cov4);
    c = _mm_unpacklo_epi8(c, c);
    c = _mm_unpacklo_epi16(c, c);  // each pixel's coverage in all four of its bytes
    __m128i r = _mm_packus_epi16(blend(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(c, zero)),
                                 blend(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(c, zero)));
    __m128i clear = _mm_cmpeq_epi32(c, zero);
    r = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, _mm_and_si128(r, rgb)));
    _mm_storeu_si128((__m128i*)(row + x), r);
  }
  return x;
}
#endif

// One colour: the common case (text, lines, solid fills), with the ROP2 fixed per loop.
template <int Rop2>
static void paint_solid(const Target& t, const MaskView& m, uint32_t px, int rop2) {
  bool mono = t.bmp->mono();
  uint32_t copy_px = mono ? to_mono(px) : px;
  for_each_mask_run(t, m, [&](uint32_t* row, const uint8_t* mrow, int x1, int x2, int) {
#if defined(__SSE2__)
    // Leaves at most three pixels for the loop below. Monochrome targets skip this, as their
    // blended results must pass through to_mono.
    if (Rop2 == R2_COPYPEN && !mono) x1 = blend_run4(row, mrow, x1, x2, px);
#endif
    for (int x = x1; x < x2; ++x) {
      unsigned cov = mrow[x];
      if (!cov) {
        // text masks are mostly clear: step over clear coverage eight at a time
        for (uint64_t eight; x + 9 <= x2; x += 8) {
          // Tests pixels x + 1 to x + 8, which the loop bound keeps inside the run. From x = 0,
          // eight zero bytes move x to 8, and the outer ++x goes on at 9.
          std::memcpy(&eight, mrow + x + 1, 8);
          if (eight) break;
        }
        continue;
      }
      uint32_t r;
      if (Rop2 == R2_COPYPEN) {
        if (cov == 255) {
          row[x] = copy_px;
          continue;
        }
        r = blend_px(px, row[x], cov);
      } else {
        // Rop2 = 0 is the loop for modes without one of their own, which read the mode at run
        // time.
        r = rop2_px(Rop2 ? Rop2 : rop2, px, row[x]);
      }
      row[x] = mono ? to_mono(r) : r;
    }
  });
}

void paint_mask(const Target& t, const Mask& m, COLORREF color, int rop2) { paint_mask_at(t, m, 0, 0, color, rop2); }

void paint_mask_at(const Target& t, const Mask& mask, int dx, int dy, COLORREF color, int rop2) {
  if (mask.empty() || rop2 == R2_NOP) return;
  if (t.vec) {
    // a page has no pixels to combine with: every mode that paints, paints its colour
    COLORREF c = rop2 == R2_BLACK ? 0 : rop2 == R2_WHITE ? RGB(255, 255, 255) : color;
    vec_mask(t, mask, dx, dy, c);
    return;
  }
  MaskView m(mask, dx, dy);
  uint32_t px = colorref_to_px(resolve_color(color));
#if defined(__SSE2__)
  {
    // the pixels under the mask are read: ask for all of their cache lines at once
    const RECT& c = t.clip_box;
    int x1 = std::max<int>(c.left, m.x0), x2 = std::min<int>(c.right, m.x0 + m.w);
    for (int y = std::max<int>(c.top, m.y0), y2 = std::min<int>(c.bottom, m.y0 + m.h); x1 < x2 && y < y2; ++y) {
      const char* row = reinterpret_cast<const char*>(t.bmp->row(y));
      for (int x = x1 & ~15; x < x2; x += 16) _mm_prefetch(row + (size_t)x * 4, _MM_HINT_T0);
    }
  }
#endif
  switch (rop2) {
    case R2_COPYPEN: paint_solid<R2_COPYPEN>(t, m, px, rop2); break;
    case R2_XORPEN: paint_solid<R2_XORPEN>(t, m, px, rop2); break;
    case R2_NOT: paint_solid<R2_NOT>(t, m, px, rop2); break;
    default: paint_solid<0>(t, m, px, rop2); break;
  }
}

// A solid colour over a device rectangle inside the clip box (clip applied), as paint_mask
// with full coverage. Pixels known to hold the colour already are left as they are.
static void fill_solid_rect(const Target& t, RECT r, uint32_t px, int rop2) {
  Bitmap& b = *t.bmp;
  bool mono = b.mono();
  bool copy = rop2 < R2_BLACK || rop2 > R2_WHITE || rop2 == R2_COPYPEN;
  uint32_t copy_px = mono ? to_mono(px) : px;
  const bool rect_clip = t.clip->is_rect();  // then r is exactly what is filled
  if (copy && rect_clip && fast_blits() && b.holds(r, copy_px)) return;
  // A fill of the whole bitmap either repaints just what changed since the last one in that colour
  // or starts a new record with know(), which fill_rows() below makes true.
  if (copy && rect_clip && !mono && !b.dib && r.left <= 0 && r.top <= 0 && r.right >= b.width && r.bottom >= b.height) {
    if (fast_blits() && b.refill(copy_px)) return;
    b.know(copy_px);
  } else {
    b.note_written(r);
  }
  if (copy && rect_clip) {
    fill_rows(b, r, copy_px);  // r lies inside the clip
    return;
  }
  for (const Band& band : t.clip->bands) {
    int y1 = std::max<int>(band.y1, r.top), y2 = std::min<int>(band.y2, r.bottom);
    for (int y = y1; y < y2; ++y) {
      uint32_t* row = b.row(y);
      for (const Span& s : band.spans) {
        int x1 = std::max<int>(s.x1, r.left), x2 = std::min<int>(s.x2, r.right);
        if (x1 >= x2) continue;
        if (copy) {
          fill_px(row + x1, copy_px, x2 - x1);
          continue;
        }
        for (int x = x1; x < x2; ++x) {
          uint32_t v = rop2_px(rop2, px, row[x]);
          row[x] = mono ? to_mono(v) : v;
        }
      }
    }
  }
}

static bool hatch_bit(int hatch, int x, int y) {
  // Masking also works left of and above the origin: -1 & 7 is 7, so the 8 by 8 cell repeats
  // without a break.
  x &= 7;
  y &= 7;
  switch (hatch) {
    case HS_HORIZONTAL: return y == 7;
    case HS_VERTICAL: return x == 7;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 7 || y == 7;
    case HS_DIAGCROSS: return x == y || x + y == 7;
  }
  return false;
}

void paint_mask_brush(DC& dc, const Target& t, const Mask& m, const Brush& br, int rop2) {
  if (m.empty() || br.style == BS_NULL) return;
  // Patterns are anchored to the brush origin in device coordinates and not to the shape, so
  // shapes painted separately line up.
  int ox = dc.st.brush_org.x + dc.origin.x, oy = dc.st.brush_org.y + dc.origin.y;
  if (t.vec && br.style != BS_SOLID) {
    // patterns print as their foreground colour
    paint_mask(t, m, br.style == BS_PATTERN ? dc.st.text_color : br.color, rop2);
    return;
  }
  if (br.style == BS_HATCHED) {
    uint32_t fg = colorref_to_px(resolve_color(br.color));
    uint32_t bk = colorref_to_px(resolve_color(dc.st.bk_color));
    bool opaque = dc.st.bk_mode == OPAQUE;
    int h = br.hatch;
    paint_impl(t, m, rop2, [=](int x, int y, uint32_t* p) {
      if (hatch_bit(h, x - ox, y - oy)) { *p = fg; return true; }
      if (!opaque) return false;
      *p = bk;
      return true;
    });
    return;
  }
  if (br.style == BS_PATTERN && br.pw > 0 && br.ph > 0) {
    uint32_t fg = colorref_to_px(resolve_color(dc.st.text_color));
    uint32_t bk = colorref_to_px(resolve_color(dc.st.bk_color));
    const Brush* b = &br;
    paint_impl(t, m, rop2, [=](int x, int y, uint32_t* p) {
      // The remainder keeps the sign of x - ox, so pw is added: for -3 and pw = 8, (-3 + 8) % 8 =
      // 5.
      int px = ((x - ox) % b->pw + b->pw) % b->pw, py = ((y - oy) % b->ph + b->ph) % b->ph;
      uint32_t v = b->pattern[(size_t)py * b->pw + px];
      *p = b->mono ? ((v & 0xFFFFFF) ? bk : fg) : (v & 0xFFFFFF);
      return true;
    });
    return;
  }
  COLORREF c = br.dc_brush ? dc.st.dc_brush_color : br.color;
  paint_mask(t, m, c, rop2);
}

// Fills a device rectangle with a brush (clip applied).
void fill_device_rect(DC& dc, const Target& t, RECT r, const Brush& br, int rop2) {
  bool patterned = br.style == BS_HATCHED || (br.style == BS_PATTERN && br.pw > 0 && br.ph > 0);
  // Plain colours need no mask. They are clipped to the clip box here, which fill_solid_rect()
  // relies on.
  if (!patterned) {
    if (br.style == BS_NULL) return;
    RECT c = t.clip_box;
    r.left = std::max(r.left, c.left);
    r.top = std::max(r.top, c.top);
    r.right = std::min(r.right, c.right);
    r.bottom = std::min(r.bottom, c.bottom);
    if (r.left >= r.right || r.top >= r.bottom) return;
    COLORREF col = br.dc_brush ? dc.st.dc_brush_color : br.color;
    if (t.vec) {
      if (rop2 != R2_NOP) vec_fill_rect(t, r, col);
      return;
    }
    fill_solid_rect(t, r, colorref_to_px(resolve_color(col)), rop2);
    return;
  }
  Mask m;
  if (!clip_mask_rect(t, r, &m)) return;
  std::fill(m.a.begin(), m.a.end(), 255);
  paint_mask_brush(dc, t, m, br, rop2);
}

}  // namespace plat::gdi
