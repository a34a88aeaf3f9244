// Block transfers: PatBlt, BitBlt, StretchBlt, MaskBlt, AlphaBlend, TransparentBlt,
// GradientFill and the DIB-to-device calls. The common cases between colour bitmaps run
// as row loops (blt_fast.h) that give the bytes of the general per-pixel paths.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "blt_fast.h"
#include "gdi_impl.h"

namespace plat::gdi {

static inline uint32_t rop3(uint8_t code, uint32_t P, uint32_t S, uint32_t D) {
  switch (code) {
    case 0xCC: return S;
    case 0xF0: return P;
    case 0x88: return S & D;
    case 0xEE: return S | D;
    case 0x66: return S ^ D;
    case 0x33: return ~S;
    case 0x5A: return P ^ D;
    case 0x55: return ~D;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0xAA: return D;
  }
  uint32_t r = 0;
  if (code & 0x01) r |= ~P & ~S & ~D;
  if (code & 0x02) r |= ~P & ~S & D;
  if (code & 0x04) r |= ~P & S & ~D;
  if (code & 0x08) r |= ~P & S & D;
  if (code & 0x10) r |= P & ~S & ~D;
  if (code & 0x20) r |= P & ~S & D;
  if (code & 0x40) r |= P & S & ~D;
  if (code & 0x80) r |= P & S & D;
  return r;
}
static inline bool rop_uses_src(uint8_t c) { return ((c >> 2) & 0x33) != (c & 0x33); }
static inline bool rop_uses_pat(uint8_t c) { return ((c >> 4) & 0x0F) != (c & 0x0F); }

// The brush pattern pixel at device (x, y) of the destination DC.
struct PatternSource {
  DC* dc = nullptr;
  const Brush* br = nullptr;
  uint32_t solid = 0;
  bool is_solid = true;
  int ox = 0, oy = 0;
  uint32_t fg = 0, bk = 0;
  void init(DC& d) {
    dc = &d;
    br = d.st.brush.get();
    ox = d.st.brush_org.x + d.origin.x;
    oy = d.st.brush_org.y + d.origin.y;
    fg = colorref_to_px(resolve_color(d.st.text_color));
    bk = colorref_to_px(resolve_color(d.st.bk_color));
    if (!br || br->style == BS_NULL) {
      solid = 0;
      return;
    }
    if (br->style == BS_SOLID) {
      solid = colorref_to_px(resolve_color(br->dc_brush ? d.st.dc_brush_color : br->color));
      return;
    }
    is_solid = false;
  }
  uint32_t at(int x, int y) const {
    if (is_solid) return solid;
    if (br->style == BS_HATCHED) {
      int hx = (x - ox) & 7, hy = (y - oy) & 7;
      bool on = false;
      switch (br->hatch) {
        case HS_HORIZONTAL: on = hy == 7; break;
        case HS_VERTICAL: on = hx == 7; break;
        case HS_FDIAGONAL: on = hx == hy; break;
        case HS_BDIAGONAL: on = hx + hy == 7; break;
        case HS_CROSS: on = hx == 7 || hy == 7; break;
        default: on = hx == hy || hx + hy == 7; break;
      }
      return on ? colorref_to_px(resolve_color(br->color)) : bk;
    }
    int px = ((x - ox) % br->pw + br->pw) % br->pw, py = ((y - oy) % br->ph + br->ph) % br->ph;
    uint32_t v = br->pattern[(size_t)py * br->pw + px];
    return br->mono ? ((v & 0xFFFFFF) ? bk : fg) : (v & 0xFFFFFF);
  }
};

// Where source pixel centres lie for destination index k of a length-dl axis from a
// length-sl source: s0 + q + w1/(2 dl), q the first of the two pixels mixed and w1 the
// exact weight of the second (in [0, 2 dl)).
static inline void centre_pos(int sl, int dl, int k, int64_t* q, int64_t* w1) {
  const int64_t d2 = 2 * (int64_t)dl, X = (2 * (int64_t)k + 1) * sl - dl;
  *q = X >= 0 ? X / d2 : -((-X + d2 - 1) / d2);
  *w1 = X - *q * d2;
}

// A source image sampled for a destination rectangle: nearest or averaged (HALFTONE).
struct Sampler {
  const Bitmap* b = nullptr;
  std::vector<uint32_t> copy;  // when source and destination share a bitmap
  int sx = 0, sy = 0, sw = 0, sh = 0;  // source rect in source device pixels
  int dw = 0, dh = 0;
  bool flip_x = false, flip_y = false;
  bool halftone = false;
  int cw = 0;  // copy width

  uint32_t raw(int x, int y) const {
    if (!copy.empty()) return copy[(size_t)(y - sy) * cw + (x - sx)];
    return b->row(y)[x];
  }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < b->width && y < b->height; }
  // i, j: destination offsets within the destination rectangle
  bool sample(int i, int j, uint32_t* out) const {
    if (flip_x) i = dw - 1 - i;
    if (flip_y) j = dh - 1 - j;
    if (!halftone || (sw == dw && sh == dh)) {
      int x = sx + (int)((int64_t)i * sw / dw), y = sy + (int)((int64_t)j * sh / dh);
      if (!inside(x, y)) return false;
      *out = raw(x, y);
      return true;
    }
    if (sw > dw || sh > dh) {
      // box average over the source pixels that map to this destination pixel
      int x0 = sx + (int)((int64_t)i * sw / dw), x1 = sx + (int)((int64_t)(i + 1) * sw / dw);
      int y0 = sy + (int)((int64_t)j * sh / dh), y1 = sy + (int)((int64_t)(j + 1) * sh / dh);
      if (x1 <= x0) x1 = x0 + 1;
      if (y1 <= y0) y1 = y0 + 1;
      uint32_t acc[4] = {0, 0, 0, 0};
      uint32_t n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          if (!inside(x, y)) continue;
          uint32_t p = raw(x, y);
          acc[0] += p & 255;
          acc[1] += (p >> 8) & 255;
          acc[2] += (p >> 16) & 255;
          acc[3] += p >> 24;
          ++n;
        }
      if (!n) return false;
      *out = ((acc[0] + n / 2) / n) | (((acc[1] + n / 2) / n) << 8) | (((acc[2] + n / 2) / n) << 16) |
             (((acc[3] + n / 2) / n) << 24);
      return true;
    }
    // enlarging: bilinear between source pixel centres, the exact mix rounded half up
    int64_t qx, ax, qy, ay;
    centre_pos(sw, dw, i, &qx, &ax);
    centre_pos(sh, dh, j, &qy, &ay);
    const int x0 = sx + (int)qx, y0 = sy + (int)qy;
    const uint64_t a1 = (uint64_t)ax, a0 = 2 * (uint64_t)dw - a1, b1 = (uint64_t)ay, b0 = 2 * (uint64_t)dh - b1;
    const uint64_t D = 4 * (uint64_t)dw * (uint64_t)dh;
    auto px = [&](int x, int y) {
      x = std::clamp(x, sx, sx + sw - 1);
      y = std::clamp(y, sy, sy + sh - 1);
      x = std::clamp(x, 0, b->width - 1);
      y = std::clamp(y, 0, b->height - 1);
      return raw(x, y);
    };
    uint32_t p00 = px(x0, y0), p10 = px(x0 + 1, y0), p01 = px(x0, y0 + 1), p11 = px(x0 + 1, y0 + 1);
    uint32_t r = 0;
    for (int c = 0; c < 32; c += 8) {
      uint64_t n = (((p00 >> c) & 255) * a0 + ((p10 >> c) & 255) * a1) * b0 +
                   (((p01 >> c) & 255) * a0 + ((p11 >> c) & 255) * a1) * b1;
      r |= (uint32_t)((2 * n + D) / (2 * D)) << c;
    }
    *out = r;
    return true;
  }
};

struct BltRect {
  int x, y, w, h;  // device pixels of the destination
  bool fx, fy;
};

// Destination rectangle in device pixels (mirroring for negative sizes).
static bool dest_rect(DC& dc, int x, int y, int w, int h, BltRect* out) {
  RECT r;
  rect_to_device(dc, RECT{x, y, x + w, y + h}, &r);
  Matrix m = dc.xform();
  out->x = r.left;
  out->y = r.top;
  out->w = r.right - r.left;
  out->h = r.bottom - r.top;
  out->fx = (w < 0) != (m.m11 < 0);
  out->fy = (h < 0) != (m.m22 < 0);
  return out->w > 0 && out->h > 0;
}

static bool src_rect(DC& dc, int x, int y, int w, int h, int* sx, int* sy, int* sw, int* sh, bool* fx, bool* fy) {
  RECT r;
  rect_to_device(dc, RECT{x, y, x + w, y + h}, &r);
  *sx = r.left;
  *sy = r.top;
  *sw = r.right - r.left;
  *sh = r.bottom - r.top;
  *fx = w < 0;
  *fy = h < 0;
  return *sw > 0 && *sh > 0;
}

static void prepare_sampler(Sampler& s, const std::shared_ptr<Bitmap>& src, const std::shared_ptr<Bitmap>& dst) {
  s.b = src.get();
  if (src == dst) {
    // same pixels: read from a copy so that overlapping moves work
    int x0 = std::max(s.sx, 0), y0 = std::max(s.sy, 0);
    int x1 = std::min(s.sx + s.sw, src->width), y1 = std::min(s.sy + s.sh, src->height);
    s.cw = s.sw;
    s.copy.assign((size_t)s.sw * s.sh, 0);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) s.copy[(size_t)(y - s.sy) * s.cw + (x - s.sx)] = src->row(y)[x];
  }
}

// Runs f(row, y, x1, x2) for every non-empty run [x1, x2) of row y inside both r and the clip.
template <class F>
static void for_each_run(const Target& t, const BltRect& r, F f) {
  for (const Band& band : t.clip->bands) {
    int y1 = std::max(band.y1, r.y), y2 = std::min(band.y2, r.y + r.h);
    for (int y = y1; y < y2; ++y) {
      uint32_t* row = t.bmp->row(y);
      for (const Span& s : band.spans) {
        int x1 = std::max(s.x1, r.x), x2 = std::min(s.x2, r.x + r.w);
        if (x1 < x2) f(row, y, x1, x2);
      }
    }
  }
}

// Runs f(dx, dy, i, j) for every destination pixel inside the clip.
template <class F>
static void for_each_dest(const Target& t, const BltRect& r, F f) {
  for_each_run(t, r, [&](uint32_t* row, int y, int x1, int x2) {
    for (int x = x1; x < x2; ++x) f(row + x, x, y, x - r.x, y - r.y);
  });
}

// for_each_dest storing one value.
static void fill_dest(const Target& t, const BltRect& r, uint32_t v) {
  for_each_run(t, r, [&](uint32_t* row, int, int x1, int x2) { fill_px(row + x1, v, x2 - x1); });
}

// Row copy between two bitmaps (never overlapping): 32-byte moves where the machine has
// them, which keeps a whole-window copy at the speed of the composition's.
static void copy_px_plain(uint32_t* d, const uint32_t* s, int n) { std::memcpy(d, s, (size_t)n * 4); }
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) static void copy_px_avx2(uint32_t* d, const uint32_t* s, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) _mm256_storeu_si256((__m256i*)(d + i), _mm256_loadu_si256((const __m256i*)(s + i)));
  for (; i < n; ++i) d[i] = s[i];
}
#endif
using CopyPx = void (*)(uint32_t*, const uint32_t*, int);
static CopyPx pick_copy_px() {
#if defined(__x86_64__) && defined(__GNUC__)
  if (__builtin_cpu_supports("avx2")) return &copy_px_avx2;
#endif
  return &copy_px_plain;
}
static void copy_px(uint32_t* d, const uint32_t* s, int n) {
  static const CopyPx f = pick_copy_px();
  f(d, s, n);
}

// An unscaled, unmirrored SRCCOPY: the sampler's nearest pick is a row copy. Source
// pixels outside the source bitmap leave the destination as it is.
static void copy_rows(const Target& t, const BltRect& r, const Sampler& sm) {
  const Bitmap& b = *sm.b;
  int xlo = r.x - sm.sx, xhi = r.x - sm.sx + b.width;  // destination x range with a source pixel
  const bool apart = &b != t.bmp.get() || !sm.copy.empty();
  for (const Band& band : t.clip->bands) {
    int y1 = std::max(band.y1, r.y), y2 = std::min(band.y2, r.y + r.h);
    y1 = std::max(y1, r.y - sm.sy);
    y2 = std::min(y2, r.y - sm.sy + b.height);
    for (int y = y1; y < y2; ++y) {
      uint32_t* row = t.bmp->row(y);
      int sy = sm.sy + (y - r.y);
      for (const Span& s : band.spans) {
        int x1 = std::max({s.x1, r.x, xlo}), x2 = std::min({s.x2, r.x + r.w, xhi});
        if (x1 >= x2) continue;
        int sx = sm.sx + (x1 - r.x);
        const uint32_t* src = sm.copy.empty() ? b.row(sy) + sx : &sm.copy[(size_t)(sy - sm.sy) * sm.cw + (sx - sm.sx)];
        if (apart) copy_px(row + x1, src, x2 - x1);
        else std::memmove(row + x1, src, (size_t)(x2 - x1) * 4);
      }
    }
  }
}

// Whether the sampler picks nearest pixels that all lie inside the source bitmap.
static bool nearest_inside(const Sampler& s, const BltRect& r) {
  if (s.halftone && (s.sw != r.w || s.sh != r.h)) return false;
  return s.sx >= 0 && s.sy >= 0 && s.sx + s.sw <= s.b->width && s.sy + s.sh <= s.b->height;
}

// The nearest-sampled transfer as rows: f(dst, src, n) for every clip span of the
// destination, src holding the n source pixels that land on dst (gathered once per
// source row when scaled or mirrored). Only for nearest_inside samplers.
template <class F>
static void nearest_spans(const Target& t, const BltRect& r, const Sampler& s, F f) {
  int ex1 = std::max<int>(r.x, t.clip_box.left), ex2 = std::min<int>(r.x + r.w, t.clip_box.right);
  if (ex1 >= ex2) return;
  const bool direct = s.sw == r.w && !s.flip_x;
  std::vector<int> tab;
  std::vector<uint32_t> buf;
  if (!direct) {
    tab = nearest_columns(0, s.sw, r.w, s.flip_x);
    buf.resize((size_t)(ex2 - ex1));
  }
  int last = INT_MIN;
  for (const Band& band : t.clip->bands) {
    int y1 = std::max(band.y1, r.y), y2 = std::min(band.y2, r.y + r.h);
    for (int y = y1; y < y2; ++y) {
      int sy = nearest_row(s.sy, s.sh, r.h, y - r.y, s.flip_y);
      // srow[k]: source column s.sx + k
      const uint32_t* srow = s.copy.empty() ? s.b->row(sy) + s.sx : &s.copy[(size_t)(sy - s.sy) * s.cw];
      const uint32_t* line = srow + (ex1 - r.x);  // line[k]: what lands on destination x = ex1 + k
      if (!direct) {
        if (sy != last) gather_row(buf.data(), srow, tab.data() + (ex1 - r.x), ex2 - ex1);
        last = sy;
        line = buf.data();
      }
      uint32_t* row = t.bmp->row(y);
      for (const Span& sp : band.spans) {
        int x1 = std::max({sp.x1, r.x, ex1}), x2 = std::min({sp.x2, r.x + r.w, ex2});
        if (x1 < x2) f(row + x1, line + (x1 - ex1), x2 - x1);
      }
    }
  }
}

// One axis of a HALFTONE enlargement: for each destination index the two source indices
// (counted from the source start) and the weight of the second, w1/den in lowest terms.
struct BilinearAxis {
  std::vector<int> i0, i1;
  std::vector<uint32_t> w1;
  uint32_t den = 1;
  // s0, sl: source start and length; dl: destination length
  bool init(int s0, int sl, int dl, bool flip) {
    i0.resize((size_t)dl);
    i1.resize((size_t)dl);
    w1.resize((size_t)dl);
    uint64_t g = 2 * (uint64_t)dl;
    std::vector<uint64_t> w((size_t)dl);
    for (int i = 0; i < dl; ++i) {
      int64_t q, a;
      centre_pos(sl, dl, flip ? dl - 1 - i : i, &q, &a);
      g = std::gcd(g, (uint64_t)a);
      i0[(size_t)i] = std::clamp(s0 + (int)q, s0, s0 + sl - 1) - s0;
      i1[(size_t)i] = std::clamp(s0 + (int)q + 1, s0, s0 + sl - 1) - s0;
      w[(size_t)i] = (uint64_t)a;
    }
    if (2 * (uint64_t)dl / g >= (1u << 11)) return false;
    den = (uint32_t)(2 * (uint64_t)dl / g);
    for (size_t i = 0; i < w.size(); ++i) w1[i] = (uint32_t)(w[i] / g);
    return true;
  }
};

#if defined(__SSE2__)
// The mixed pixels of one destination row [ex1, ex2) eight channels at a time, for weights
// fine enough (den_x * den_y <= 128) that every sum stays in 16 bits. v is scratch of
// 4 * sw entries.
struct BilinearSimd {
  const BilinearAxis& ax;
  int sw, ex1, rx;
  std::vector<uint64_t> w0, w1;  // per destination column: its weights, four 16-bit copies
  std::vector<uint16_t> v;       // per source column: four channels mixed between two rows
  uint16_t d, m;                 // 2D and its reciprocal for floor(T / 2D)
  int sh;
  bool exact;                    // the reciprocal alone is exact
  BilinearSimd(const BilinearAxis& a, int sw_, int ex1_, int ex2, int rx_, uint32_t D) : ax(a), sw(sw_), ex1(ex1_), rx(rx_) {
    for (int x = ex1; x < ex2; ++x) {
      uint64_t a1 = ax.w1[(size_t)(x - rx)], a0 = ax.den - a1;
      w0.push_back(a0 * 0x0001000100010001ull);
      w1.push_back(a1 * 0x0001000100010001ull);
    }
    v.resize((size_t)sw * 4 + 8);
    d = (uint16_t)(2 * D);
    exact = division(d, 511 * D, &m, &sh);
  }
  // floor(T / d) for every T <= tmax as (T * m) >> (16 + sh) with a 16-bit m, when one
  // works (checked on every T, kept per d); else m and sh for an estimate one short at most
  static bool division(uint16_t d, uint32_t tmax, uint16_t* m, int* sh) {
    static std::atomic<uint32_t> cache[257];  // bit 31 known, bit 30 exact, m, sh << 16... per d
    uint32_t c = d <= 256 ? cache[d].load(std::memory_order_relaxed) : 0;
    if (c >> 31) {
      *m = (uint16_t)c;
      *sh = (int)((c >> 16) & 31);
      return (c >> 30) & 1;
    }
    bool ok = false;
    for (*sh = 0; *sh < 16 && !ok; ++*sh) {
      uint32_t mm = (uint32_t)(((1ull << (16 + *sh)) + d - 1) / d);
      if (mm > 0xFFFF) break;
      ok = true;
      for (uint32_t t = 0; t <= tmax && ok; ++t) ok = ((t * mm) >> (16 + *sh)) == t / d;
      if (ok) *m = (uint16_t)mm;
    }
    if (ok) --*sh;
    else {
      *sh = 0;
      while ((2u << *sh) < d) ++*sh;  // 2^sh < d <= 2^(sh+1)
      *m = (uint16_t)((1u << (16 + *sh)) / d);
    }
    if (d <= 256) cache[d] = (1u << 31) | (ok ? 1u << 30 : 0) | ((uint32_t)*sh << 16) | *m;
    return ok;
  }
  static __m128i pair(const uint64_t* lo, const uint64_t* hi) {
    return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64((const __m128i*)lo)), (const double*)hi));
  }
  void row(uint32_t* out, int n, const uint32_t* r0, const uint32_t* r1, uint32_t b0, uint32_t b1) {
    const __m128i z = _mm_setzero_si128();
    const __m128i vb0 = _mm_set1_epi16((short)b0), vb1 = _mm_set1_epi16((short)b1);
    uint16_t* pv = v.data();
    int k = 0;
    for (; k + 2 <= sw; k += 2) {
      __m128i p0 = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(r0 + k)), z);
      __m128i p1 = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(r1 + k)), z);
      _mm_storeu_si128((__m128i*)(pv + (size_t)k * 4), _mm_add_epi16(_mm_mullo_epi16(p0, vb0), _mm_mullo_epi16(p1, vb1)));
    }
    for (; k < sw; ++k)
      for (int c = 0; c < 4; ++c)
        pv[(size_t)k * 4 + c] = (uint16_t)(((r0[k] >> (8 * c)) & 255) * b0 + ((r1[k] >> (8 * c)) & 255) * b1);
    const uint64_t* v64 = reinterpret_cast<const uint64_t*>(pv);
    const __m128i vd = _mm_set1_epi16((short)d), vdm1 = _mm_set1_epi16((short)(d - 1)), vm = _mm_set1_epi16((short)m);
    const __m128i half = _mm_set1_epi16((short)(d / 2));
    const __m128i shift = _mm_cvtsi32_si128(sh);
    const int* i0 = ax.i0.data() + (ex1 - rx);
    const int* i1 = ax.i1.data() + (ex1 - rx);
    const uint64_t* pw0 = w0.data();
    const uint64_t* pw1 = w1.data();
    auto mix = [&](int a, int b, bool fix) {  // destination columns a and b
      __m128i va = pair(v64 + i0[a], v64 + i0[b]);
      __m128i vb = pair(v64 + i1[a], v64 + i1[b]);
      __m128i nn = _mm_add_epi16(_mm_mullo_epi16(va, pair(pw0 + a, pw0 + b)), _mm_mullo_epi16(vb, pair(pw1 + a, pw1 + b)));
      __m128i T = _mm_add_epi16(_mm_slli_epi16(nn, 1), half);  // 2N + D
      __m128i q = _mm_srl_epi16(_mm_mulhi_epu16(T, vm), shift);
      if (fix) q = _mm_sub_epi16(q, _mm_cmpgt_epi16(_mm_sub_epi16(T, _mm_mullo_epi16(q, vd)), vdm1));
      return _mm_packus_epi16(q, q);
    };
    int i = 0;
    if (exact)
      for (; i + 2 <= n; i += 2) _mm_storel_epi64((__m128i*)(out + i), mix(i, i + 1, false));
    else
      for (; i + 2 <= n; i += 2) _mm_storel_epi64((__m128i*)(out + i), mix(i, i + 1, true));
    if (i < n) out[i] = (uint32_t)_mm_cvtsi128_si32(mix(i, i, !exact));
  }
};
#endif

// A HALFTONE enlargement (source no larger than the destination on either axis) as rows:
// f(dst, src, n) for every clip span, src holding the n mixed pixels: the sampler's exact
// mix with the weights in lowest terms. False (nothing done) when they are too fine.
template <class F>
static bool bilinear_spans(const Target& t, const BltRect& r, const Sampler& s, F f, bool copy = false) {
  int ex1 = std::max<int>(r.x, t.clip_box.left), ex2 = std::min<int>(r.x + r.w, t.clip_box.right);
  if (ex1 >= ex2) return true;
  BilinearAxis ax, ay;
  if (!ax.init(s.sx, s.sw, r.w, s.flip_x) || !ay.init(s.sy, s.sh, r.h, s.flip_y)) return false;
  const uint32_t D = ax.den * ay.den, D2 = 2 * D;  // mixed value N / D
  std::vector<uint32_t> buf((size_t)(ex2 - ex1));
  auto src_row = [&](int k) {  // source row s.sy + k from column s.sx on
    return s.copy.empty() ? s.b->row(s.sy + k) + s.sx : &s.copy[(size_t)k * s.cw];
  };
#if defined(__SSE2__)
  std::unique_ptr<BilinearSimd> simd;
  if (D <= 128) simd = std::make_unique<BilinearSimd>(ax, s.sw, ex1, ex2, r.x, D);
#endif
  for (const Band& band : t.clip->bands) {
    int y1 = std::max(band.y1, r.y), y2 = std::min(band.y2, r.y + r.h);
    for (int y = y1; y < y2; ++y) {
      const size_t j = (size_t)(y - r.y);
      const uint32_t* r0 = src_row(ay.i0[j]);
      const uint32_t* r1 = src_row(ay.i1[j]);
      const uint32_t b1 = ay.w1[j], b0 = ay.den - b1;
      uint32_t* row = t.bmp->row(y);
#if defined(__SSE2__)
      // a copy onto one whole span goes straight into the destination row
      if (simd && copy && band.spans.size() == 1 && band.spans[0].x1 <= ex1 && band.spans[0].x2 >= ex2) {
        simd->row(row + ex1, ex2 - ex1, r0, r1, b0, b1);
        continue;
      }
      if (simd) simd->row(buf.data(), ex2 - ex1, r0, r1, b0, b1);
      else
#endif
        for (int x = ex1; x < ex2; ++x) {
          const size_t i = (size_t)(x - r.x);
          const uint32_t a1 = ax.w1[i], a0 = ax.den - a1;
          const uint32_t p00 = r0[ax.i0[i]], p10 = r0[ax.i1[i]], p01 = r1[ax.i0[i]], p11 = r1[ax.i1[i]];
          uint32_t out = 0;
          for (int c = 0; c < 32; c += 8) {
            uint32_t n = (((p00 >> c) & 255) * a0 + ((p10 >> c) & 255) * a1) * b0 +
                         (((p01 >> c) & 255) * a0 + ((p11 >> c) & 255) * a1) * b1;
            out |= ((2 * n + D) / D2) << c;  // N / D rounded half up
          }
          buf[(size_t)(x - ex1)] = out;
        }
      for (const Span& sp : band.spans) {
        int x1 = std::max({sp.x1, r.x, ex1}), x2 = std::min({sp.x2, r.x + r.w, ex2});
        if (x1 < x2) f(row + x1, buf.data() + (x1 - ex1), x2 - x1);
      }
    }
  }
  return true;
}

// The source range [lo, hi) averaged for each destination index of a HALFTONE reduction
// (counted from the source start), as the sampler picks it.
static void box_ranges(int sl, int dl, bool flip, std::vector<int>* lo, std::vector<int>* hi) {
  lo->resize((size_t)dl);
  hi->resize((size_t)dl);
  for (int i = 0; i < dl; ++i) {
    int k = flip ? dl - 1 - i : i;
    int a = (int)((int64_t)k * sl / dl), b = (int)((int64_t)(k + 1) * sl / dl);
    (*lo)[(size_t)i] = a;
    (*hi)[(size_t)i] = b > a ? b : a + 1;
  }
}

// A HALFTONE reduction (source larger than the destination on an axis) as rows: f(dst,
// src, n) for every clip span, src holding the n averaged pixels. Each destination row
// sums its source rows per column once; each pixel then adds its columns.
template <class F>
static void box_spans(const Target& t, const BltRect& r, const Sampler& s, F f) {
  int ex1 = std::max<int>(r.x, t.clip_box.left), ex2 = std::min<int>(r.x + r.w, t.clip_box.right);
  if (ex1 >= ex2) return;
  std::vector<int> xl, xh, yl, yh;
  box_ranges(s.sw, r.w, s.flip_x, &xl, &xh);
  box_ranges(s.sh, r.h, s.flip_y, &yl, &yh);
  // the source columns the visible destination columns use
  int c0 = INT_MAX, c1 = 0;
  for (int x = ex1; x < ex2; ++x) {
    c0 = std::min(c0, xl[(size_t)(x - r.x)]);
    c1 = std::max(c1, xh[(size_t)(x - r.x)]);
  }
  std::vector<uint32_t> sums((size_t)(c1 - c0) * 4), buf((size_t)(ex2 - ex1));
  for (const Band& band : t.clip->bands) {
    int y1 = std::max(band.y1, r.y), y2 = std::min(band.y2, r.y + r.h);
    for (int y = y1; y < y2; ++y) {
      const size_t j = (size_t)(y - r.y);
      std::fill(sums.begin(), sums.end(), 0u);
      for (int k = yl[j]; k < yh[j]; ++k) {
        const uint32_t* src = s.copy.empty() ? s.b->row(s.sy + k) + s.sx : &s.copy[(size_t)k * s.cw];
        uint32_t* acc = sums.data();
        for (int c = c0; c < c1; ++c, acc += 4) {
          uint32_t p = src[c];
          acc[0] += p & 255;
          acc[1] += (p >> 8) & 255;
          acc[2] += (p >> 16) & 255;
          acc[3] += p >> 24;
        }
      }
      const uint32_t rows = (uint32_t)(yh[j] - yl[j]);
      for (int x = ex1; x < ex2; ++x) {
        const size_t i = (size_t)(x - r.x);
        uint32_t a[4] = {0, 0, 0, 0};
        for (int c = xl[i]; c < xh[i]; ++c)
          for (int ch = 0; ch < 4; ++ch) a[ch] += sums[(size_t)(c - c0) * 4 + ch];
        const uint32_t n = rows * (uint32_t)(xh[i] - xl[i]);
        uint32_t out = 0;
        for (int ch = 0; ch < 4; ++ch) out |= ((a[ch] + n / 2) / n) << (8 * ch);
        buf[(size_t)(x - ex1)] = out;
      }
      uint32_t* row = t.bmp->row(y);
      for (const Span& sp : band.spans) {
        int x1 = std::max({sp.x1, r.x, ex1}), x2 = std::min({sp.x2, r.x + r.w, ex2});
        if (x1 < x2) f(row + x1, buf.data() + (x1 - ex1), x2 - x1);
      }
    }
  }
}

// Whether the sampler averages a HALFTONE reduction of pixels inside the source bitmap.
static bool box_inside(const Sampler& s, const BltRect& r) {
  if (!s.halftone || (s.sw <= r.w && s.sh <= r.h)) return false;
  return s.sx >= 0 && s.sy >= 0 && s.sx + s.sw <= s.b->width && s.sy + s.sh <= s.b->height;
}

// Whether the sampler mixes a HALFTONE enlargement from pixels inside the source bitmap.
static bool bilinear_inside(const Sampler& s, const BltRect& r) {
  if (!s.halftone || (s.sw == r.w && s.sh == r.h) || s.sw > r.w || s.sh > r.h) return false;
  return s.sx >= 0 && s.sy >= 0 && s.sx + s.sw <= s.b->width && s.sy + s.sh <= s.b->height;
}

// A nearest-sampled SRCCOPY straight into the destination rows: each source row is
// gathered once and the destination rows repeating it are copies of the one above.
static void stretch_copy(const Target& t, const BltRect& r, const Sampler& s) {
  std::vector<int> tab = nearest_columns(0, s.sw, r.w, s.flip_x);
  for (const Band& band : t.clip->bands) {
    int y1 = std::max(band.y1, r.y), y2 = std::min(band.y2, r.y + r.h);
    int last = INT_MIN;
    for (int y = y1; y < y2; ++y) {
      int sy = nearest_row(s.sy, s.sh, r.h, y - r.y, s.flip_y);
      uint32_t* row = t.bmp->row(y);
      const uint32_t* prev = sy == last ? t.bmp->row(y - 1) : nullptr;
      const uint32_t* srow = s.copy.empty() ? s.b->row(sy) + s.sx : &s.copy[(size_t)(sy - s.sy) * s.cw];
      last = sy;
      for (const Span& sp : band.spans) {
        int x1 = std::max(sp.x1, r.x), x2 = std::min(sp.x2, r.x + r.w);
        if (x1 >= x2) continue;
        if (prev) std::memcpy(row + x1, prev + x1, (size_t)(x2 - x1) * 4);
        else gather_row(row + x1, srow, tab.data() + (x1 - r.x), x2 - x1);
      }
    }
  }
}

// d = rop(P, s, d) over a row; the usual codes as plain loops.
static void rop_row(uint8_t code, uint32_t P, uint32_t* d, const uint32_t* s, int n) {
  switch (code) {
    case 0xCC: std::memmove(d, s, (size_t)n * 4); return;
    case 0x88: for (int i = 0; i < n; ++i) d[i] &= s[i]; return;
    case 0xEE: for (int i = 0; i < n; ++i) d[i] |= s[i]; return;
    case 0x66: for (int i = 0; i < n; ++i) d[i] ^= s[i]; return;
    case 0x33: for (int i = 0; i < n; ++i) d[i] = ~s[i]; return;
    case 0x44: for (int i = 0; i < n; ++i) d[i] = s[i] & ~d[i]; return;
    case 0x11: for (int i = 0; i < n; ++i) d[i] = ~(s[i] | d[i]); return;
    case 0xBB: for (int i = 0; i < n; ++i) d[i] = ~s[i] | d[i]; return;
    case 0xC0: for (int i = 0; i < n; ++i) d[i] = P & s[i]; return;
  }
  for (int i = 0; i < n; ++i) d[i] = rop3(code, P, s[i], d[i]);
}

// Locks one or two DCs without ordering deadlocks.
struct DcPairLock {
  std::recursive_mutex* a;
  std::recursive_mutex* b;
  DcPairLock(DC* x, DC* y) : a(&x->m), b(y && y != x ? &y->m : nullptr) {
    if (b) std::lock(*a, *b);
    else a->lock();
  }
  ~DcPairLock() {
    a->unlock();
    if (b) b->unlock();
  }
};

// Blits onto a printer page: copies of the source's pixels, fills for the pattern codes;
// codes that combine with the destination have no pixels to combine with and copy.
static BOOL vec_blt(DC& dst, const Target& t, const BltRect& dr, DC* src, uint8_t code, int xs, int ys, int ws,
                    int hs) {
  RECT r{dr.x, dr.y, dr.x + dr.w, dr.y + dr.h};
  if (!src) {
    if (code == 0xAA) return TRUE;
    COLORREF c = code == 0x00 ? 0 : code == 0xFF ? RGB(255, 255, 255)
                 : dst.st.brush && dst.st.brush->style != BS_NULL ? dst.st.brush->color : RGB(255, 255, 255);
    vec_fill_rect(t, r, c);
    return TRUE;
  }
  auto sb = src->bitmap();
  if (!sb) return FALSE;
  int sx, sy, sw, sh;
  bool fx, fy;
  if (!src_rect(*src, xs, ys, ws, hs, &sx, &sy, &sw, &sh, &fx, &fy)) return TRUE;
  vec_image(t, *sb, sx, sy, sw, sh, dr.x, dr.y, dr.w, dr.h);
  return TRUE;
}

BOOL do_blt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int xs, int ys, int ws, int hs, DWORD rop, bool stretch) {
  auto dst = get_dc(hdst);
  if (!dst) return FALSE;
  uint8_t code = (uint8_t)((rop >> 16) & 0xFF);
  bool use_src = rop_uses_src(code);
  std::shared_ptr<DC> src;
  if (use_src) {
    src = get_dc(hsrc);
    if (!src) return FALSE;
  }
  DcPairLock lk(dst.get(), src.get());
  Target t;
  if (!make_target(*dst, &t)) return TRUE;
  BltRect dr;
  if (!dest_rect(*dst, x, y, w, h, &dr)) return TRUE;
  if (t.vec) return vec_blt(*dst, t, dr, src.get(), code, xs, ys, stretch ? ws : w, stretch ? hs : h);
  PatternSource pat;
  pat.init(*dst);
  bool dst_mono = t.bmp->mono();
  if (!use_src) {
    bool keep_d = code == 0xAA;
    if (pat.is_solid && (code == 0xF0 || code == 0x00 || code == 0xFF)) {
      // constant result: a plain fill
      uint32_t v = (code == 0xF0 ? pat.solid : code == 0xFF ? 0xFFFFFFFFu : 0u) & 0x00FFFFFFu;
      if (dst_mono) v = to_mono(v);
      fill_dest(t, dr, v);
      return TRUE;
    }
    if (keep_d) return TRUE;
    if (pat.is_solid && !dst_mono && fast_blits()) {
      const uint32_t P = pat.solid;
      for_each_run(t, dr, [&](uint32_t* row, int, int x1, int x2) {
        for (int x = x1; x < x2; ++x) row[x] = rop3(code, P, 0, row[x]) & 0x00FFFFFFu;
      });
      return TRUE;
    }
    for_each_dest(t, dr, [&](uint32_t* d, int dx, int dy, int, int) {
      uint32_t r = rop3(code, pat.at(dx, dy), 0, *d) & 0x00FFFFFFu;
      *d = dst_mono ? to_mono(r) : r;
    });
    return TRUE;
  }
  auto sb = src->bitmap();
  if (!sb) return FALSE;
  Sampler s;
  bool sfx, sfy;
  if (!stretch) {
    ws = w;
    hs = h;
  }
  if (!src_rect(*src, xs, ys, ws, hs, &s.sx, &s.sy, &s.sw, &s.sh, &sfx, &sfy)) return TRUE;
  s.dw = dr.w;
  s.dh = dr.h;
  s.flip_x = dr.fx != sfx;
  s.flip_y = dr.fy != sfy;
  s.halftone = dst->st.stretch_mode == HALFTONE;
  prepare_sampler(s, sb, t.bmp);
  bool src_mono = sb->mono() && !dst_mono;
  bool to_mono_dst = dst_mono && !sb->mono();
  uint32_t fg = colorref_to_px(resolve_color(dst->st.text_color));
  uint32_t bk = colorref_to_px(resolve_color(dst->st.bk_color));
  uint32_t src_bk = colorref_to_px(resolve_color(src->st.bk_color));
  bool use_pat = rop_uses_pat(code);
  if (code == 0xCC && s.sw == dr.w && s.sh == dr.h && !s.flip_x && !s.flip_y && !sb->mono() && !dst_mono) {
    copy_rows(t, dr, s);
    return TRUE;
  }
  if (fast_blits() && !sb->mono() && !dst_mono && (!use_pat || pat.is_solid) && nearest_inside(s, dr)) {
    const uint32_t P = use_pat ? pat.solid : 0;
    if (code == 0xCC) stretch_copy(t, dr, s);
    else nearest_spans(t, dr, s, [&](uint32_t* d, const uint32_t* sp, int n) { rop_row(code, P, d, sp, n); });
    return TRUE;
  }
  if (fast_blits() && !sb->mono() && !dst_mono && (!use_pat || pat.is_solid) && box_inside(s, dr)) {
    const uint32_t P = use_pat ? pat.solid : 0;
    box_spans(t, dr, s, [&](uint32_t* d, const uint32_t* sp, int n) { rop_row(code, P, d, sp, n); });
    return TRUE;
  }
  if (fast_blits() && !sb->mono() && !dst_mono && (!use_pat || pat.is_solid) && bilinear_inside(s, dr)) {
    const uint32_t P = use_pat ? pat.solid : 0;
    if (bilinear_spans(
            t, dr, s, [&](uint32_t* d, const uint32_t* sp, int n) { rop_row(code, P, d, sp, n); }, code == 0xCC))
      return TRUE;
  }
  for_each_dest(t, dr, [&](uint32_t* d, int dx, int dy, int i, int j) {
    uint32_t sp;
    if (!s.sample(i, j, &sp)) return;
    if (src_mono) sp = (sp & 0xFFFFFF) ? bk : fg;
    else if (to_mono_dst) sp = (sp & 0xFFFFFF) == src_bk ? 0xFFFFFF : 0;
    uint32_t r = rop3(code, use_pat ? pat.at(dx, dy) : 0, sp, *d);
    *d = dst_mono ? to_mono(r) : r;
  });
  return TRUE;
}

}  // namespace plat::gdi

using namespace plat::gdi;

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  uint8_t code = (uint8_t)((rop >> 16) & 0xFF);
  if (rop_uses_src(code)) return FALSE;
  return do_blt(hdc, x, y, w, h, nullptr, 0, 0, 0, 0, rop, false);
}

BOOL WINAPI BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop) {
  return do_blt(dst, x, y, w, h, src, xs, ys, w, h, rop, false);
}

// Whether a copy of src's (xs, ys, w, h) onto dst's (x, y, w, h) is exactly the whole of
// src's bitmap onto every pixel of dst's surface bitmap, laid out alike: then exchanging
// the two bitmaps' pixels gives the destination what the copy would.
static bool whole_surface_copy(DC& dst, int x, int y, int w, int h, DC& src, int xs, int ys) {
  if (!dst.surface || dst.job || !src.memory || src.surface || src.job) return false;
  const std::shared_ptr<Bitmap>& db = dst.target;
  const std::shared_ptr<Bitmap>& sb = src.st.bmp;
  if (!db || !sb || db == sb || src.st.bitmap_h == default_bitmap()) return false;
  // the source's pixels are reached only through GDI (no DIB section view)
  if (sb->dib || db->borrowed() || db->mono() || sb->mono() || db->bpp != 32 || sb->bpp != 32) return false;
  if (db->width != sb->width || db->height != sb->height || db->top() != db->mem || sb->top() != sb->mem ||
      db->mem_stride != sb->mem_stride)
    return false;
  RECT d, s;
  if (w <= 0 || h <= 0) return false;  // negative sizes mirror
  if (!rect_to_device(dst, RECT{x, y, x + w, y + h}, &d) || !rect_to_device(src, RECT{xs, ys, xs + w, ys + h}, &s))
    return false;
  const RECT all{0, 0, db->width, db->height};
  auto same = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  if (!same(d, all) || !same(s, all)) return false;
  const Region& clip = dst.device_clip();
  return clip.is_rect() && same(clip.box(), all);
}

BOOL plat::gdi_blt_handover(HDC hdst, int x, int y, int w, int h, HDC hsrc, int xs, int ys, bool* handed) {
  if (handed) *handed = false;
  auto dst = get_dc(hdst);
  auto src = get_dc(hsrc);
  if (dst && src && dst != src) {
    DcPairLock lk(dst.get(), src.get());
    if (whole_surface_copy(*dst, x, y, w, h, *src, xs, ys)) {
      // what is known of each side's pixels goes with them (parked in a DIB section)
      Bitmap& surf = *dst->target;
      Bitmap& mem = *src->st.bmp;
      std::swap(surf.mem, mem.mem);
      surf.writes.fetch_add(1, std::memory_order_relaxed);
      mem.writes.fetch_add(1, std::memory_order_relaxed);
      Bitmap::Known of_surf = std::move(surf.known.on ? surf.known : surf.parked);
      Bitmap::Known of_mem = std::move(mem.known);
      surf.forget();
      mem.forget();
      (surf.dib ? surf.parked : surf.known) = std::move(of_mem);
      mem.known = std::move(of_surf);
      if (handed) *handed = true;
      return TRUE;
    }
  }
  return BitBlt(hdst, x, y, w, h, hsrc, xs, ys, SRCCOPY);
}

BOOL WINAPI StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop) {
  return do_blt(dst, x, y, w, h, src, xs, ys, ws, hs, rop, true);
}

BOOL WINAPI MaskBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int xs, int ys, HBITMAP mask, int xm, int ym,
                    DWORD rop) {
  if (!mask) return BitBlt(hdst, x, y, w, h, hsrc, xs, ys, (rop & 0x00FFFFFF));
  auto mb = get_bitmap(mask);
  auto dst = get_dc(hdst);
  auto src = get_dc(hsrc);
  if (!mb || !dst || !mb->mono()) return FALSE;
  uint8_t fore = (uint8_t)((rop >> 16) & 0xFF), back = (uint8_t)((rop >> 24) & 0xFF);
  DcPairLock lk(dst.get(), src.get());
  Target t;
  if (!make_target(*dst, &t)) return TRUE;
  BltRect dr;
  if (!dest_rect(*dst, x, y, w, h, &dr)) return TRUE;
  if (t.vec) return vec_blt(*dst, t, dr, src.get(), fore, xs, ys, w, h);
  PatternSource pat;
  pat.init(*dst);
  std::shared_ptr<Bitmap> sb = src ? src->bitmap() : nullptr;
  POINT so{0, 0};
  if (src) {
    RECT r;
    rect_to_device(*src, RECT{xs, ys, xs + w, ys + h}, &r);
    so = {r.left, r.top};
  }
  if (fast_blits() && pat.is_solid) {
    // the same per pixel, with the rows looked up once
    const uint32_t P = pat.solid;
    const bool fore_src = rop_uses_src(fore), back_src = rop_uses_src(back);
    for_each_run(t, dr, [&](uint32_t* row, int y, int x1, int x2) {
      int my = ym + (y - dr.y), sy = so.y + (y - dr.y);
      const uint32_t* mrow = my >= 0 && my < mb->height ? mb->row(my) : nullptr;
      const uint32_t* srow = sb && sy >= 0 && sy < sb->height ? sb->row(sy) : nullptr;
      for (int x = x1; x < x2; ++x) {
        int i = x - dr.x, mx = xm + i, sx = so.x + i;
        bool on = mrow && mx >= 0 && mx < mb->width && (mrow[mx] & 0xFFFFFF);
        uint32_t sp = 0;
        if (on ? fore_src : back_src) {
          if (!srow || sx < 0 || sx >= sb->width) continue;
          sp = srow[sx];
        }
        row[x] = rop3(on ? fore : back, P, sp, row[x]);
      }
    });
    return TRUE;
  }
  for_each_dest(t, dr, [&](uint32_t* d, int dx, int dy, int i, int j) {
    int mx = xm + i, my = ym + j;
    bool on = mx >= 0 && my >= 0 && mx < mb->width && my < mb->height && (mb->row(my)[mx] & 0xFFFFFF);
    uint8_t code = on ? fore : back;
    uint32_t sp = 0;
    if (rop_uses_src(code)) {
      if (!sb) return;
      int sx = so.x + i, sy = so.y + j;
      if (sx < 0 || sy < 0 || sx >= sb->width || sy >= sb->height) return;
      sp = sb->row(sy)[sx];
    }
    *d = rop3(code, pat.at(dx, dy), sp, *d);
  });
  return TRUE;
}

BOOL WINAPI AlphaBlend(HDC hdst, int x, int y, int w, int h, HDC hsrc, int xs, int ys, int ws, int hs, BLENDFUNCTION bf) {
  auto dst = get_dc(hdst);
  auto src = get_dc(hsrc);
  if (!dst || !src) return FALSE;
  if (w < 0 || h < 0 || ws < 0 || hs < 0 || bf.BlendOp != AC_SRC_OVER) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DcPairLock lk(dst.get(), src.get());
  auto sb = src->bitmap();
  if (!sb) return FALSE;
  Sampler s;
  bool sfx, sfy;
  if (!src_rect(*src, xs, ys, ws, hs, &s.sx, &s.sy, &s.sw, &s.sh, &sfx, &sfy)) return TRUE;
  // the source rectangle must lie inside the source surface
  if (s.sx < 0 || s.sy < 0 || s.sx + s.sw > sb->width || s.sy + s.sh > sb->height) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Target t;
  if (!make_target(*dst, &t)) return TRUE;
  BltRect dr;
  if (!dest_rect(*dst, x, y, w, h, &dr)) return TRUE;
  if (t.vec) {
    vec_image(t, *sb, s.sx, s.sy, s.sw, s.sh, dr.x, dr.y, dr.w, dr.h);
    return TRUE;
  }
  s.dw = dr.w;
  s.dh = dr.h;
  s.flip_x = s.flip_y = false;
  s.halftone = dst->st.stretch_mode == HALFTONE;
  prepare_sampler(s, sb, t.bmp);
  const unsigned ca = bf.SourceConstantAlpha;
  const bool per_pixel = (bf.AlphaFormat & AC_SRC_ALPHA) != 0;
  if (fast_blits() && !sb->mono() && !t.bmp->mono() && nearest_inside(s, dr)) {
    if (per_pixel) nearest_spans(t, dr, s, [&](uint32_t* d, const uint32_t* sp, int n) { over_row(d, sp, n, ca); });
    else nearest_spans(t, dr, s, [&](uint32_t* d, const uint32_t* sp, int n) { mix_row(d, sp, n, ca); });
    return TRUE;
  }
  if (fast_blits() && !sb->mono() && !t.bmp->mono() && box_inside(s, dr)) {
    if (per_pixel) box_spans(t, dr, s, [&](uint32_t* d, const uint32_t* sp, int n) { over_row(d, sp, n, ca); });
    else box_spans(t, dr, s, [&](uint32_t* d, const uint32_t* sp, int n) { mix_row(d, sp, n, ca); });
    return TRUE;
  }
  if (fast_blits() && !sb->mono() && !t.bmp->mono() && bilinear_inside(s, dr)) {
    bool done = per_pixel
                    ? bilinear_spans(t, dr, s, [&](uint32_t* d, const uint32_t* sp, int n) { over_row(d, sp, n, ca); })
                    : bilinear_spans(t, dr, s, [&](uint32_t* d, const uint32_t* sp, int n) { mix_row(d, sp, n, ca); });
    if (done) return TRUE;
  }
  for_each_dest(t, dr, [&](uint32_t* d, int, int, int i, int j) {
    uint32_t sp;
    if (!s.sample(i, j, &sp)) return;
    uint32_t dp = *d;
    uint32_t out = 0;
    if (per_pixel) {
      // premultiplied source, scaled by the constant alpha
      unsigned sa = ((sp >> 24) * ca + 127) / 255;
      unsigned inv = 255 - sa;
      for (int c = 0; c < 32; c += 8) {
        unsigned sv = (((sp >> c) & 255) * ca + 127) / 255;
        unsigned dv = (dp >> c) & 255;
        unsigned v = c == 24 ? sa + (dv * inv + 127) / 255 : sv + (dv * inv + 127) / 255;
        out |= std::min(v, 255u) << c;
      }
    } else {
      unsigned inv = 255 - ca;
      for (int c = 0; c < 32; c += 8) {
        unsigned v = (((sp >> c) & 255) * ca + ((dp >> c) & 255) * inv + 127) / 255;
        out |= std::min(v, 255u) << c;
      }
    }
    *d = out;
  });
  return TRUE;
}

BOOL WINAPI TransparentBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int xs, int ys, int ws, int hs, UINT clr) {
  auto dst = get_dc(hdst);
  auto src = get_dc(hsrc);
  if (!dst || !src || w <= 0 || h <= 0 || ws <= 0 || hs <= 0) return FALSE;
  DcPairLock lk(dst.get(), src.get());
  auto sb = src->bitmap();
  if (!sb) return FALSE;
  Sampler s;
  bool sfx, sfy;
  if (!src_rect(*src, xs, ys, ws, hs, &s.sx, &s.sy, &s.sw, &s.sh, &sfx, &sfy)) return FALSE;
  if (s.sx < 0 || s.sy < 0 || s.sx + s.sw > sb->width || s.sy + s.sh > sb->height) return FALSE;
  Target t;
  if (!make_target(*dst, &t)) return TRUE;
  BltRect dr;
  if (!dest_rect(*dst, x, y, w, h, &dr)) return TRUE;
  if (t.vec) {
    vec_image(t, *sb, s.sx, s.sy, s.sw, s.sh, dr.x, dr.y, dr.w, dr.h);
    return TRUE;
  }
  s.dw = dr.w;
  s.dh = dr.h;
  prepare_sampler(s, sb, t.bmp);
  uint32_t key = colorref_to_px(resolve_color(clr));
  bool mono_src = sb->mono();
  uint32_t fg = colorref_to_px(resolve_color(dst->st.text_color));
  uint32_t bk = colorref_to_px(resolve_color(dst->st.bk_color));
  if (fast_blits() && !mono_src && !t.bmp->mono() && nearest_inside(s, dr)) {
    nearest_spans(t, dr, s, [&](uint32_t* d, const uint32_t* sp, int n) { key_row(d, sp, n, key); });
    return TRUE;
  }
  for_each_dest(t, dr, [&](uint32_t* d, int, int, int i, int j) {
    uint32_t sp;
    if (!s.sample(i, j, &sp)) return;
    if ((sp & 0xFFFFFF) == key) return;
    if (mono_src) sp = (sp & 0xFFFFFF) ? bk : fg;
    *d = t.bmp->mono() ? to_mono(sp) : sp;
  });
  return TRUE;
}

BOOL WINAPI GradientFill(HDC hdc, PTRIVERTEX v, ULONG nv, PVOID mesh, ULONG nm, ULONG mode) {
  auto dc = get_dc(hdc);
  if (!dc || !v || !mesh) return FALSE;
  if (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V && mode != GRADIENT_FILL_TRIANGLE) return FALSE;
  std::lock_guard<std::recursive_mutex> lk(dc->m);
  Target t;
  if (!make_target(*dc, &t)) return TRUE;
  if (t.vec) return TRUE;  // not drawn on printer pages
  if (mode == GRADIENT_FILL_TRIANGLE) {
    auto* tri = (const GRADIENT_TRIANGLE*)mesh;
    for (ULONG k = 0; k < nm; ++k) {
      if (tri[k].Vertex1 >= nv || tri[k].Vertex2 >= nv || tri[k].Vertex3 >= nv) return FALSE;
      const TRIVERTEX& a = v[tri[k].Vertex1];
      const TRIVERTEX& b = v[tri[k].Vertex2];
      const TRIVERTEX& c = v[tri[k].Vertex3];
      Matrix m = dc->xform();
      double ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y;
      m.apply(ax, ay);
      m.apply(bx, by);
      m.apply(cx, cy);
      double det = (by - cy) * (ax - cx) + (cx - bx) * (ay - cy);
      if (std::fabs(det) < 1e-9) continue;
      BltRect r{(int)std::floor(std::min({ax, bx, cx})), (int)std::floor(std::min({ay, by, cy})), 0, 0, false, false};
      r.w = (int)std::ceil(std::max({ax, bx, cx})) - r.x;
      r.h = (int)std::ceil(std::max({ay, by, cy})) - r.y;
      for_each_dest(t, r, [&](uint32_t* d, int x, int y, int, int) {
        double px = x + 0.5, py = y + 0.5;
        double l1 = ((by - cy) * (px - cx) + (cx - bx) * (py - cy)) / det;
        double l2 = ((cy - ay) * (px - cx) + (ax - cx) * (py - cy)) / det;
        double l3 = 1 - l1 - l2;
        if (l1 < 0 || l2 < 0 || l3 < 0) return;
        auto ch = [&](COLOR16 p, COLOR16 q, COLOR16 s) {
          return (uint32_t)std::clamp((int)std::lround((p * l1 + q * l2 + s * l3) / 256.0), 0, 255);
        };
        *d = ch(a.Blue, b.Blue, c.Blue) | (ch(a.Green, b.Green, c.Green) << 8) | (ch(a.Red, b.Red, c.Red) << 16) |
             (ch(a.Alpha, b.Alpha, c.Alpha) << 24);
      });
    }
    return TRUE;
  }
  auto* rects = (const GRADIENT_RECT*)mesh;
  for (ULONG k = 0; k < nm; ++k) {
    if (rects[k].UpperLeft >= nv || rects[k].LowerRight >= nv) return FALSE;
    TRIVERTEX a = v[rects[k].UpperLeft], b = v[rects[k].LowerRight];
    if (a.x > b.x && mode == GRADIENT_FILL_RECT_H) std::swap(a, b);
    if (a.y > b.y && mode == GRADIENT_FILL_RECT_V) std::swap(a, b);
    RECT lr{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    RECT d;
    rect_to_device(*dc, lr, &d);
    BltRect r{d.left, d.top, d.right - d.left, d.bottom - d.top, false, false};
    if (r.w <= 0 || r.h <= 0) continue;
    bool horiz = mode == GRADIENT_FILL_RECT_H;
    int span = horiz ? r.w : r.h;
    for_each_dest(t, r, [&](uint32_t* px, int, int, int i, int j) {
      int pos = horiz ? i : j;
      auto ch = [&](COLOR16 p, COLOR16 q) {
        int64_t v16 = span > 1 ? p + ((int64_t)q - p) * pos / span : p;
        return (uint32_t)(v16 >> 8) & 255;
      };
      *px = ch(a.Blue, b.Blue) | (ch(a.Green, b.Green) << 8) | (ch(a.Red, b.Red) << 16) | (ch(a.Alpha, b.Alpha) << 24);
    });
  }
  return TRUE;
}

// DIB bits straight to a device: through a temporary 32-bit bitmap.
int WINAPI StretchDIBits(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const void* bits,
                         const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  if (!bmi || !bits || !get_dc(hdc)) return 0;
  int W = bmi->bmiHeader.biWidth, H = std::abs(bmi->bmiHeader.biHeight);
  if (W <= 0 || H <= 0) return 0;
  HBITMAP tmp = plat::gdi_create_dib32(W, H, true, nullptr);
  if (!tmp) return 0;
  SetDIBits(nullptr, tmp, 0, (UINT)H, bits, bmi, usage);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, tmp);
  // source y counts from the bottom for bottom-up input
  int sy = bmi->bmiHeader.biHeight > 0 ? H - ys - hs : ys;
  BOOL ok = StretchBlt(hdc, xd, yd, wd, hd, mem, xs, sy, ws, hs, rop);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(tmp);
  return ok ? hs : 0;
}

int WINAPI SetDIBitsToDevice(HDC hdc, int xd, int yd, DWORD w, DWORD h, int xs, int ys, UINT start, UINT lines,
                             const void* bits, const BITMAPINFO* bmi, UINT usage) {
  if (!bmi || start != 0) return 0;
  int H = std::abs(bmi->bmiHeader.biHeight);
  (void)lines;
  int sy = bmi->bmiHeader.biHeight > 0 ? H - ys - (int)h : ys;
  int ysrc = bmi->bmiHeader.biHeight > 0 ? H - sy - (int)h : sy;
  return StretchDIBits(hdc, xd, yd, (int)w, (int)h, xs, ysrc, (int)w, (int)h, bits, bmi, usage, SRCCOPY) ? (int)h : 0;
}
