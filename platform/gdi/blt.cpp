// Block transfers: PatBlt, BitBlt, StretchBlt, MaskBlt, AlphaBlend, TransparentBlt,
// GradientFill and the DIB-to-device calls.
#include <algorithm>
#include <cmath>
#include <cstring>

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
    // enlarging: bilinear between source pixel centres
    double fx = sx + (i + 0.5) * sw / dw - 0.5, fy = sy + (j + 0.5) * sh / dh - 0.5;
    int x0 = (int)std::floor(fx), y0 = (int)std::floor(fy);
    double ax = fx - x0, ay = fy - y0;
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
      double v = ((p00 >> c) & 255) * (1 - ax) * (1 - ay) + ((p10 >> c) & 255) * ax * (1 - ay) +
                 ((p01 >> c) & 255) * (1 - ax) * ay + ((p11 >> c) & 255) * ax * ay;
      r |= (uint32_t)std::lround(v) << c;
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
  for (const Band& band : t.clip.bands) {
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

// An unscaled, unmirrored SRCCOPY: the sampler's nearest pick is a row copy. Source
// pixels outside the source bitmap leave the destination as it is.
static void copy_rows(const Target& t, const BltRect& r, const Sampler& sm) {
  const Bitmap& b = *sm.b;
  int xlo = r.x - sm.sx, xhi = r.x - sm.sx + b.width;  // destination x range with a source pixel
  for (const Band& band : t.clip.bands) {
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
        std::memmove(row + x1, src, (size_t)(x2 - x1) * 4);
      }
    }
  }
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
    for_each_dest(t, dr, [&](uint32_t* d, int dx, int dy, int, int) {
      if (keep_d) return;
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
  if (per_pixel && ca == 255 && s.sw == dr.w && s.sh == dr.h && s.copy.empty()) {
    // unscaled per-pixel blend: straight row loops
    for (const Band& band : t.clip.bands) {
      int y1 = std::max(band.y1, dr.y), y2 = std::min(band.y2, dr.y + dr.h);
      for (int y = y1; y < y2; ++y) {
        uint32_t* drow = t.bmp->row(y);
        const uint32_t* srow = sb->row(s.sy + (y - dr.y)) + s.sx - dr.x;
        for (const Span& sp : band.spans) {
          int x1 = std::max(sp.x1, dr.x), x2 = std::min(sp.x2, dr.x + dr.w);
          for (int x = x1; x < x2; ++x) {
            uint32_t sp_ = srow[x];
            uint32_t sa = sp_ >> 24;
            if (sa == 255) {
              drow[x] = sp_;
              continue;
            }
            if (sa == 0 && (sp_ & 0xFFFFFF) == 0) continue;
            uint32_t inv = 255 - sa, dp = drow[x];
            // two channels at a time: (d * inv + 127) / 255 via the usual shift trick
            uint32_t rb = (dp & 0x00FF00FFu) * inv + 0x00800080u;
            rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
            uint32_t ag = ((dp >> 8) & 0x00FF00FFu) * inv + 0x00800080u;
            ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
            uint32_t d2 = rb | (ag << 8);
            // saturating add of the source
            uint32_t out = 0;
            for (int c = 0; c < 32; c += 8) out |= std::min(((sp_ >> c) & 255) + ((d2 >> c) & 255), 255u) << c;
            drow[x] = out;
          }
        }
      }
    }
    return TRUE;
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
