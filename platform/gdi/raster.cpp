// The pixel pipeline: coverage masks painted into 32-bit bitmaps with ROP2, brushes and clipping.
#include <algorithm>

#include "gdi_impl.h"

namespace plat::gdi {

void Mask::alloc(int x, int y, int ww, int hh) {
  x0 = x;
  y0 = y;
  w = std::max(ww, 0);
  h = std::max(hh, 0);
  stride = (w + 3) & ~3;
  a.assign((size_t)stride * h, 0);
}

MaskCanvas::MaskCanvas(Mask& m, bool antialias) : mask(m) {
  surf = cairo_image_surface_create_for_data(m.a.data(), CAIRO_FORMAT_A8, std::max(m.w, 1), std::max(m.h, 1),
                                             std::max(m.stride, 4));
  cr = cairo_create(surf);
  cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_translate(cr, -m.x0, -m.y0);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
}
MaskCanvas::~MaskCanvas() {
  cairo_destroy(cr);
  cairo_surface_flush(surf);
  cairo_surface_destroy(surf);
}

bool make_target(DC& dc, Target* t) {
  t->bmp = dc.bitmap();
  if (!t->bmp) return false;
  t->clip = dc.device_clip();
  t->clip_box = t->clip.box();
  return !t->clip.empty();
}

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

uint32_t rop2_apply(int rop2, uint32_t p, uint32_t d) {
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

template <class ColorAt>
static void paint_impl(const Target& t, const Mask& m, int rop2, ColorAt color_at) {
  Bitmap& b = *t.bmp;
  bool mono = b.mono();
  for (const Band& band : t.clip.bands) {
    int y1 = std::max(band.y1, m.y0), y2 = std::min(band.y2, m.y0 + m.h);
    for (int y = y1; y < y2; ++y) {
      uint32_t* row = b.row(y);
      const uint8_t* mrow = &m.a[(size_t)(y - m.y0) * m.stride];
      for (const Span& s : band.spans) {
        int x1 = std::max(s.x1, m.x0), x2 = std::min(s.x2, m.x0 + m.w);
        for (int x = x1; x < x2; ++x) {
          unsigned cov = mrow[x - m.x0];
          if (!cov) continue;
          uint32_t p;
          if (!color_at(x, y, &p)) continue;
          uint32_t d = row[x];
          uint32_t r;
          if (cov == 255 || rop2 != R2_COPYPEN) {
            r = rop2_apply(rop2, p, d);
          } else {
            unsigned inv = 255 - cov;
            unsigned rb = ((p >> 16 & 255) * cov + (d >> 16 & 255) * inv + 127) / 255;
            unsigned gg = ((p >> 8 & 255) * cov + (d >> 8 & 255) * inv + 127) / 255;
            unsigned bb = ((p & 255) * cov + (d & 255) * inv + 127) / 255;
            r = (rb << 16) | (gg << 8) | bb;
          }
          row[x] = mono ? to_mono(r) : r;
        }
      }
    }
  }
}

void paint_mask(const Target& t, const Mask& m, COLORREF color, int rop2) {
  if (m.empty()) return;
  uint32_t px = colorref_to_px(resolve_color(color));
  paint_impl(t, m, rop2, [px](int, int, uint32_t* p) {
    *p = px;
    return true;
  });
}

static bool hatch_bit(int hatch, int x, int y) {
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
  int ox = dc.st.brush_org.x + dc.origin.x, oy = dc.st.brush_org.y + dc.origin.y;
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

}  // namespace plat::gdi
