// Lines, shapes and area fills.
#include <algorithm>
#include <cmath>
#include <functional>

#include "blt_fast.h"
#include "gdi_impl.h"

namespace plat::gdi {

using PathFn = std::function<void(cairo_t*)>;

// Multiplies a printer page's device transform by the DC's.
static void vec_transform(cairo_t* cr, const Matrix& x) {
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, x.m11, x.m12, x.m21, x.m22, x.dx, x.dy);
  // cairo applies the newly added matrix before the one already in place, so logical points pass
  // through the DC's transform first and the page's second.
  cairo_transform(cr, &cm);
}

// Replaces the canvas matrix. A mask's first pixel stands for device point (x0, y0), so the shift
// is reduced by that: with x0 = 50, device column 60 is drawn in mask column 10.
static void set_xform(cairo_t* cr, const Mask& m, const Matrix& x) {
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, x.m11, x.m12, x.m21, x.m22, x.dx - m.x0, x.dy - m.y0);
  cairo_set_matrix(cr, &cm);
}

// Device bounding box of logical points, grown by `grow` pixels.
static RECT device_bbox(DC& dc, const double* xy, int n, int grow) {
  Matrix x = dc.xform();
  double x1 = 1e18, y1 = 1e18, x2 = -1e18, y2 = -1e18;
  for (int i = 0; i < n; ++i) {
    double px = xy[2 * i], py = xy[2 * i + 1];
    x.apply(px, py);
    x1 = std::min(x1, px);
    y1 = std::min(y1, py);
    x2 = std::max(x2, px);
    y2 = std::max(y2, py);
  }
  // Clamping before the cast keeps huge coordinates within LONG and leaves room to add grow
  // without overflow.
  auto clampd = [](double v) { return (LONG)std::max(-1e9, std::min(1e9, v)); };
  // Right and bottom are exclusive, hence the extra 1. Points from 2.3 to 5.0 with grow 1 give
  // left 1 and right 7.
  return RECT{clampd(std::floor(x1)) - grow, clampd(std::floor(y1)) - grow, clampd(std::ceil(x2)) + grow + 1,
              clampd(std::ceil(y2)) + grow + 1};
}

// All four corners are passed because under a rotation or shear any of them can be the outermost.
static RECT bbox_of_rect(DC& dc, double l, double t, double r, double b, int grow) {
  double xy[8] = {l, t, r, t, l, b, r, b};
  return device_bbox(dc, xy, 4, grow);
}

// The stock DC pen is recognised by its handle and takes its colour from the DC's state, so
// SetDCPenColor has effect without selecting a new pen.
static COLORREF pen_color(DC& dc, const Pen& p) {
  return is_dc_pen(dc.st.pen_h) ? dc.st.dc_pen_color : p.color;
}

static bool pen_visible(const Pen* p) { return p && p->base_style() != PS_NULL; }

static int pen_device_width(DC& dc, const Pen& p) {
  // Extended cosmetic pens are one pixel wide whatever width they carry.
  if ((p.style & PS_TYPE_MASK) == PS_COSMETIC && p.ext) return 1;
  int w = std::max(p.width, 1);
  if (w > 1) {
    Matrix x = dc.xform();
    // The square root of the determinant gives one width for uneven scales: 2 across and 8 down
    // make 4, so a pen of 3 becomes 12. Widths of 0 and 1 skip this and stay one pixel at any
    // scale.
    double s = std::sqrt(std::fabs(x.m11 * x.m22 - x.m12 * x.m21));
    w = std::max(1, (int)std::lround(w * s));
  }
  return w;
}

// Lengths alternate drawn and skipped, starting with drawn. Each pattern needs an even number of
// entries, since the steppers take an even index to mean drawn and wrap at the end. An empty
// pattern means a solid line.
static const std::vector<int>& dash_pattern(int style) {
  static const std::vector<int> dash{18, 6}, dot{3, 3}, dashdot{9, 6, 3, 6}, dashdotdot{9, 3, 3, 3, 3, 3},
      alt{1, 1}, none;
  switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashdot;
    case PS_DASHDOTDOT: return dashdotdot;
    case PS_ALTERNATE: return alt;
  }
  return none;
}

// The pixels of a one-pixel line from (x0, y0) towards (x1, y1), the last one left out.
template <class Plot>
static void bresenham(int x0, int y0, int x1, int y1, Plot&& plot) {
  int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  if (dx >= dy) {
    // Starting at half the major length centres the steps. From (0, 0) to (4, 2) the plotted
    // pixels are (0, 0), (1, 0), (2, 1) and (3, 1). A line of zero length plots nothing.
    int err = dx / 2;
    for (int i = 0; i < dx; ++i) {
      plot(x0, y0);
      x0 += sx;
      err -= dy;
      if (err < 0) {
        y0 += sy;
        err += dx;
      }
    }
  } else {
    int err = dy / 2;
    for (int i = 0; i < dy; ++i) {
      plot(x0, y0);
      y0 += sy;
      err -= dx;
      if (err < 0) {
        x0 += sx;
        err += dy;
      }
    }
  }
}

// The pixels of `bresenham` as runs along the major axis: `run(x1, x2, y1, y2)` gets the
// inclusive pixels of one row (shallow lines) or one column (steep ones), found a run at a
// time by division rather than a pixel at a time.
template <class Run>
static void bresenham_runs(int x0, int y0, int x1, int y1, Run&& run) {
  // The difference of two ints may not fit in an int, so the arithmetic is done in 64 bits.
  int64_t dx = std::abs((int64_t)x1 - x0), dy = std::abs((int64_t)y1 - y0);
  bool steep = dy > dx;
  int64_t major = steep ? dy : dx, minor = steep ? dx : dy;
  int64_t a = steep ? y0 : x0, b = steep ? x0 : y0;  // along and across the major axis
  int step = (steep ? y0 < y1 : x0 < x1) ? 1 : -1, side = (steep ? x0 < x1 : y0 < y1) ? 1 : -1;
  int64_t err = major / 2;
  for (int64_t left = major; left > 0; b += side) {
    // bresenham moves across once err - k * minor < 0: after k = err / minor + 1 pixels
    int64_t k = minor ? std::min(left, err / minor + 1) : left;
    // Runs are reported low to high even when the line goes backwards, so the run then reaches
    // from a - (k - 1) up to a.
    int64_t lo = step > 0 ? a : a - (k - 1), hi = step > 0 ? a + (k - 1) : a;
    if (steep) run(b, b, lo, hi);
    else run(lo, hi, b, b);
    a += step * k;
    left -= k;
    // Leaves err as the per-pixel loop would have it after k pixels and one sideways step. From
    // (0, 0) to (4, 2), err 2 gives k = 2 for columns 0 to 1, stays 2, and gives columns 2 to 3 on
    // the next row.
    err += major - k * minor;
  }
}

// One-pixel lines through device points, last pixel of each segment excluded; styled
// pens mark gaps in `gaps` (drawn in the background colour when the mode is OPAQUE).
struct Stepper {
  Mask* on;
  // Null when gaps are not to be drawn; plot then drops those pixels.
  Mask* gaps;
  const std::vector<int>* pat;
  // The place in the pattern is kept from one line() to the next, so dashes run on around the
  // corners of a polyline instead of restarting.
  int pos = 0, idx = 0;
  void plot(int x, int y) {
    bool draw = true;
    if (pat && !pat->empty()) {
      draw = (idx % 2) == 0;
      if (++pos >= (*pat)[idx]) {
        pos = 0;
        idx = (idx + 1) % (int)pat->size();
      }
    }
    Mask* m = draw ? on : gaps;
    // The bounds are tested after the pattern has advanced. Pixels outside the mask thus use up
    // dash length too, and the dashes stay in place however the drawing is clipped.
    if (!m || x < m->x0 || y < m->y0 || x >= m->x0 + m->w || y >= m->y0 + m->h) return;
    m->at(x, y) = 255;
  }
  void line(int x0, int y0, int x1, int y1) {
    bresenham(x0, y0, x1, y1, [this](int x, int y) { plot(x, y); });
  }
};

// One-pixel lines in R2_COPYPEN go straight into the bitmap: the pixels of the mask path
// without a mask. A pixel the line crosses twice takes the pen's colour either way; the
// styled pens' opaque gaps only where no pixel is crossed twice (a single segment).
// Solid pens gather the pixels of a path into runs (a steep line's pixels of one column,
// a path going up and down one column) and write each run once: the same pixels, each
// written once however often the path crosses it. `flush` writes the last run. Lines
// nearer the diagonal go a pixel at a time.
struct DirectPen {
  Bitmap& b;
  // Held by reference along with the bitmap, so both must outlive the pen; direct_poly makes one
  // for a single call.
  const Region& clip;
  // The clip's bounding box, and the sole bounds check before rows are written, so the clip must
  // lie within the bitmap.
  RECT box;
  uint32_t px, bk;
  // True when the clip is one rectangle; the box test then decides alone and the region's bands
  // need not be searched.
  bool rect;
  const std::vector<int>* pat;  // styled pens: dash lengths
  bool opaque_gaps;
  int pos = 0, idx = 0;
  // the pending run: pixels [x1, x2] x [y1, y2] of one row or one column; x1 > x2 when none
  int64_t rx1 = 1, rx2 = 0, ry1 = 0, ry2 = 0;

  void put(int x, int y, uint32_t v) {
    if (x < box.left || y < box.top || x >= box.right || y >= box.bottom) return;
    if (rect || clip.contains(x, y)) b.row(y)[x] = v;
  }
  // the half-open run [x1, x2) of row y
  void hrun(int y, int64_t x1, int64_t x2) {
    if (y < box.top || y >= box.bottom) return;
    x1 = std::max<int64_t>(x1, box.left);
    x2 = std::min<int64_t>(x2, box.right);
    if (x1 >= x2) return;
    uint32_t* row = b.row(y);
    if (rect) {
      fill_px(row + x1, px, (int)(x2 - x1));
      return;
    }
    for (const Band& band : clip.bands) {
      // Bands are taken in order from top to bottom, so once one starts below y no later one can
      // hold the row. A row lies in one band at most, which is why the loop also returns after
      // drawing its spans.
      if (y < band.y1) return;
      if (y >= band.y2) continue;
      for (const Span& s : band.spans) {
        int64_t l = std::max<int64_t>(x1, s.x1), r = std::min<int64_t>(x2, s.x2);
        if (l < r) fill_px(row + l, px, (int)(r - l));
      }
      return;
    }
  }
  // the half-open run [y1, y2) of column x
  void vrun(int x, int64_t y1, int64_t y2) {
    if (x < box.left || x >= box.right) return;
    y1 = std::max<int64_t>(y1, box.top);
    y2 = std::min<int64_t>(y2, box.bottom);
    for (const Band& band : clip.bands) {
      // A column can cross several bands. Each takes its own part of the run, and draws it if x
      // falls within one of its spans.
      int64_t t = std::max<int64_t>(y1, band.y1), e = std::min<int64_t>(y2, band.y2);
      if (t >= e) continue;
      bool in = rect;
      for (size_t i = 0; !in && i < band.spans.size(); ++i) in = x >= band.spans[i].x1 && x < band.spans[i].x2;
      if (!in) continue;
      // Going down a column adds the stride in bytes, which avoids asking for the row address at
      // each pixel.
      uint8_t* p = reinterpret_cast<uint8_t*>(b.row((int)t) + x);
      for (int64_t y = t; y < e; ++y, p += b.stride()) *reinterpret_cast<uint32_t*>(p) = px;
    }
  }
  void flush() {
    if (rx1 > rx2) return;
    // Runs are stored with inclusive ends, while hrun and vrun take half-open ones, hence the + 1.
    // A single pixel counts as a column.
    if (rx1 == rx2) vrun((int)rx1, ry1, ry2 + 1);
    else hrun((int)ry1, rx1, rx2 + 1);
    // Marks the run as empty, so another flush writes nothing.
    rx1 = 1, rx2 = 0;
  }
  // adds pixels [x1, x2] x [y1, y2] (one row or one column) to the pending run, or writes
  // that run and starts the next with them
  void gather(int64_t x1, int64_t x2, int64_t y1, int64_t y2) {
    if (rx1 <= rx2) {
      // The + 1 lets runs that merely touch be joined as well as those that overlap. With rows 3
      // to 7 of a column pending, rows 8 to 10 extend it to 3 to 10, and going back over 4 to 6
      // adds nothing.
      if (x1 == x2 && rx1 == rx2 && x1 == rx1 && y1 <= ry2 + 1 && y2 + 1 >= ry1) {  // same column
        ry1 = std::min(ry1, y1);
        ry2 = std::max(ry2, y2);
        return;
      }
      if (y1 == y2 && ry1 == ry2 && y1 == ry1 && x1 <= rx2 + 1 && x2 + 1 >= rx1) {  // same row
        rx1 = std::min(rx1, x1);
        rx2 = std::max(rx2, x2);
        return;
      }
      flush();
    }
    rx1 = x1, rx2 = x2, ry1 = y1, ry2 = y2;
  }
  void line(int x0, int y0, int x1, int y1) {
    if (pat) {
      // the pattern runs on over every pixel, clipped or not, as Stepper's does
      bresenham(x0, y0, x1, y1, [this](int x, int y) {
        bool draw = (idx % 2) == 0;
        if (++pos >= (*pat)[idx]) {
          pos = 0;
          idx = (idx + 1) % (int)pat->size();
        }
        if (draw) put(x, y, px);
        else if (opaque_gaps) put(x, y, bk);
      });
    } else if (y0 == y1) {
      // The end point is left out in either direction: 2 to 5 gives columns 2 to 4, and 5 to 2
      // gives columns 3 to 5. Equal ends give no pixels.
      if (x0 < x1) gather(x0, (int64_t)x1 - 1, y0, y0);
      else if (x0 > x1) gather((int64_t)x1 + 1, x0, y0, y0);
    } else if (x0 == x1) {
      if (y0 < y1) gather(x0, x0, y0, (int64_t)y1 - 1);
      else gather(x0, x0, (int64_t)y1 + 1, y0);
    } else {
      // runs of a few pixels cost more as runs than as pixels
      int64_t dx = std::abs((int64_t)x1 - x0), dy = std::abs((int64_t)y1 - y0);
      // Runs are used when they average at least four pixels: (0, 0) to (8, 2) qualifies, (0, 0)
      // to (8, 3) does not. Single pixels may be written while a run is pending, because both have
      // the same colour and their order does not show.
      if (std::max(dx, dy) >= 4 * std::min(dx, dy))
        bresenham_runs(x0, y0, x1, y1, [this](int64_t l, int64_t r, int64_t t, int64_t e) { gather(l, r, t, e); });
      else
        bresenham(x0, y0, x1, y1, [this](int x, int y) { put(x, y, px); });
    }
  }
};

// Whether DirectPen draws `n` points (`closed` or not) with the DC's pen.
static bool direct_pen(DC& dc, const Matrix& x, size_t n, bool closed) {
  const Pen* pen = dc.st.pen.get();
  // Direct writing can stand in for the mask only under R2_COPYPEN, where writing a pixel twice
  // changes nothing; a raster operation such as XOR would undo itself where a path crosses.
  if (!fast_blits() || dc.job || dc.st.rop2 != R2_COPYPEN || !pen_visible(pen) || !x.translation_only() ||
      pen_device_width(dc, *pen) != 1)
    return false;
  // With opaque gaps, a later gap could overwrite a dash already drawn at a crossing. One open
  // segment never crosses itself; longer styled paths in OPAQUE mode go through the masks, where
  // the dashes are painted last.
  bool single = n <= 2 && !closed;
  return single || dash_pattern(pen->base_style()).empty() || dc.st.bk_mode != OPAQUE;
}

// Draws device-translated points with DirectPen into `b` clipped to `clip`.
static void direct_poly(DC& dc, Bitmap& b, const Region& clip, const Matrix& x, const POINT* pts, size_t n,
                        bool closed) {
  if (clip.empty() || n < 2) return;
  // Monochrome bitmaps take the pen and background colours already reduced by to_mono, so the row
  // writes below need no further conversion.
  auto bitmap_px = [&](COLORREF c) {
    uint32_t v = colorref_to_px(resolve_color(c));
    return b.mono() ? to_mono(v) : v;
  };
  const auto& pat = dash_pattern(dc.st.pen->base_style());
  DirectPen d{b,           clip, clip.box(), bitmap_px(pen_color(dc, *dc.st.pen)), bitmap_px(dc.st.bk_color),
              clip.is_rect(), pat.empty() ? nullptr : &pat, dc.st.bk_mode == OPAQUE};
  int ox = (int)std::lround(x.dx), oy = (int)std::lround(x.dy);
  for (size_t i = 0; i + 1 < n; ++i) d.line(pts[i].x + ox, pts[i].y + oy, pts[i + 1].x + ox, pts[i + 1].y + oy);
  // The closing segment also draws the last point, which the open segments leave out.
  if (closed) d.line(pts[n - 1].x + ox, pts[n - 1].y + oy, pts[0].x + ox, pts[0].y + oy);
  // Solid lines may still be waiting in the pending run; without this the last one would be
  // missing.
  d.flush();
}

// Strokes a polyline (closed or open) with the DC's pen.
static void stroke_poly(DC& dc, const Target& t, const POINT* pts, size_t n, bool closed) {
  const Pen* pen = dc.st.pen.get();  // (selected: alive while the DC's lock is held)
  if (!pen_visible(pen) || n < 2) return;
  if (!t.vec) {
    Matrix x = dc.xform();
    if (direct_pen(dc, x, n, closed)) {
      direct_poly(dc, *t.bmp, *t.clip, x, pts, n, closed);
      return;
    }
  }
  int w = pen_device_width(dc, *pen);
  std::vector<double> xy;
  xy.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    xy.push_back(pts[i].x);
    xy.push_back(pts[i].y);
  }
  Matrix x = dc.xform();
  COLORREF color = pen_color(dc, *pen);
  if (t.vec) {
    std::vector<double> dashes;
    // Patterns are given for a one-unit pen and grow with the width: {18, 6} at width 3 gives
    // dashes of 54 and gaps of 18.
    for (int d : dash_pattern(pen->base_style())) dashes.push_back(d * (double)w);
    vec_draw(t, [&](cairo_t* cr) {
      for (size_t i = 0; i < n; ++i) {
        double px = pts[i].x, py = pts[i].y;
        x.apply(px, py);
        // one-pixel lines run through pixel centres
        if (w <= 1) px += 0.5, py += 0.5;
        if (i == 0) cairo_move_to(cr, px, py);
        else cairo_line_to(cr, px, py);
      }
      if (closed) cairo_close_path(cr);
    }, color, w, &dashes);
    return;
  }
  Mask m;
  // The box is widened by the pen width and a margin so that caps and joins fit in the mask. When
  // no mask results there is nothing to paint.
  if (!clip_mask_rect(t, device_bbox(dc, xy.data(), (int)n, w + 2), &m)) return;
  if (w <= 1 && x.translation_only()) {
    int st = pen->base_style();
    const auto& pat = dash_pattern(st);
    Mask gaps;
    bool opaque_gaps = !pat.empty() && dc.st.bk_mode == OPAQUE;
    // The gaps get a mask of the same size because they are painted in another colour.
    if (opaque_gaps) gaps.alloc(m.x0, m.y0, m.w, m.h);
    Stepper s{&m, opaque_gaps ? &gaps : nullptr, pat.empty() ? nullptr : &pat};
    int ox = (int)std::lround(x.dx), oy = (int)std::lround(x.dy);
    for (size_t i = 0; i + 1 < n; ++i)
      s.line(pts[i].x + ox, pts[i].y + oy, pts[i + 1].x + ox, pts[i + 1].y + oy);
    if (closed) s.line(pts[n - 1].x + ox, pts[n - 1].y + oy, pts[0].x + ox, pts[0].y + oy);
    // Gaps go first, so that where the line crosses itself the pen's colour ends up on top.
    if (opaque_gaps) paint_mask(t, gaps, dc.st.bk_color, dc.st.rop2);
    paint_mask(t, m, color, dc.st.rop2);
    return;
  }
  {
    MaskCanvas c(m, false);
    set_xform(c.cr, m, x);
    // pixel centres: offset half a pixel in device space
    cairo_matrix_t cm;
    cairo_get_matrix(c.cr, &cm);
    cm.x0 += 0.5;
    cm.y0 += 0.5;
    cairo_set_matrix(c.cr, &cm);
    cairo_move_to(c.cr, pts[0].x, pts[0].y);
    for (size_t i = 1; i < n; ++i) cairo_line_to(c.cr, pts[i].x, pts[i].y);
    if (closed) cairo_close_path(c.cr);
    // The path is already recorded in device space by now. Resetting the matrix keeps it in place
    // while stopping the width, which pen_device_width has already scaled, from being scaled
    // again.
    cairo_identity_matrix(c.cr);
    cairo_set_line_width(c.cr, w);
    UINT cap = pen->style & PS_ENDCAP_MASK, join = pen->style & PS_JOIN_MASK;
    cairo_set_line_cap(c.cr, cap == PS_ENDCAP_FLAT ? CAIRO_LINE_CAP_BUTT
                             : cap == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(c.cr, join == PS_JOIN_MITER ? CAIRO_LINE_JOIN_MITER
                              : join == PS_JOIN_BEVEL ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_ROUND);
    // Overrides the cap chosen above: at one pixel wide, a round or square cap would lengthen the
    // line.
    if (w <= 1) cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(c.cr);
  }
  paint_mask(t, m, color, dc.st.rop2);
}

// Fills a path given in logical coordinates with the DC's brush.
static void fill_path(DC& dc, const Target& t, RECT dev_bbox, const PathFn& path, bool winding) {
  auto br = dc.st.brush;
  if (!br || br->style == BS_NULL) return;
  if (t.vec) {
    // On vector output a brush becomes one flat colour. The DC brush colour is tested first, and
    // pattern brushes fall back to the text colour.
    COLORREF c = br->dc_brush ? dc.st.dc_brush_color : br->style == BS_PATTERN ? dc.st.text_color : br->color;
    vec_draw(t, [&](cairo_t* cr) {
      vec_transform(cr, dc.xform());
      path(cr);
    }, c, 0, nullptr, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    return;
  }
  Mask m;
  if (!clip_mask_rect(t, dev_bbox, &m)) return;
  {
    MaskCanvas c(m, false);
    set_xform(c.cr, m, dc.xform());
    path(c.cr);
    // The rule decides what happens where parts of the path overlap: with even-odd, a ring drawn
    // inside another leaves a hole.
    cairo_set_fill_rule(c.cr, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(c.cr);
  }
  paint_mask_brush(dc, t, m, *br, dc.st.rop2);
}

// Strokes a closed path drawn by `path` (logical coordinates, pixel-centre based).
static void stroke_path(DC& dc, const Target& t, RECT dev_bbox, const PathFn& path) {
  auto pen = dc.st.pen;
  if (!pen_visible(pen.get())) return;
  int w = pen_device_width(dc, *pen);
  if (t.vec) {
    vec_draw(t, [&](cairo_t* cr) {
      vec_transform(cr, dc.xform());
      path(cr);
    }, pen_color(dc, *pen), w);
    return;
  }
  Mask m;
  // The caller's box encloses the outline's path, and the stroke reaches beyond it on both sides.
  // The box came by value, so growing it here does not affect the caller.
  dev_bbox.left -= w;
  dev_bbox.top -= w;
  dev_bbox.right += w;
  dev_bbox.bottom += w;
  if (!clip_mask_rect(t, dev_bbox, &m)) return;
  {
    MaskCanvas c(m, false);
    set_xform(c.cr, m, dc.xform());
    path(c.cr);
    // As in stroke_poly, the path keeps its device position and the line width is taken in pixels.
    cairo_identity_matrix(c.cr);
    cairo_set_line_width(c.cr, w);
    cairo_stroke(c.cr);
  }
  paint_mask(t, m, pen_color(dc, *pen), dc.st.rop2);
}

// Swaps the edges where needed so that r - l and b - t are never negative, which the size tests
// and radii of the callers count on.
static void norm(int& l, int& t, int& r, int& b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
}

}  // namespace plat::gdi

using namespace plat::gdi;

// Declares the locked DC, a drawing target and a visible flag in the calling function. When
// visible is false nothing can be drawn, yet callers still check arguments, move the current
// position and report success. The lock is taken before the target is built, as the target depends
// on the DC's state.
#define DRAW_DC(h, fail)                          \
  auto dcp = get_dc(h);                           \
  if (!dcp) return fail;                          \
  DC& dc = *dcp;                                  \
  std::lock_guard<std::recursive_mutex> dc_lock(dc.m); \
  Target tg;                                      \
  bool visible = make_target(dc, &tg)

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  // Nothing is drawn here, so the DC is looked up directly and no drawing target is prepared.
  auto dcp = get_dc(hdc);
  if (!dcp) return FALSE;
  std::lock_guard<std::recursive_mutex> lk(dcp->m);
  if (old) *old = dcp->st.cur_pos;
  dcp->st.cur_pos = {x, y};
  return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  DRAW_DC(hdc, FALSE);
  POINT seg[2] = {dc.st.cur_pos, POINT{x, y}};
  if (visible) stroke_poly(dc, tg, seg, 2, false);
  // The position moves even when nothing is visible, so that later lines start in the right place.
  // The end pixel was left out of this line and is drawn by the next one if it goes on from there.
  dc.st.cur_pos = {x, y};
  return TRUE;
}

BOOL WINAPI Polyline(HDC hdc, const POINT* pts, int n) {
  DRAW_DC(hdc, FALSE);
  if (!pts || n < 2) return FALSE;
  if (visible) stroke_poly(dc, tg, pts, (size_t)n, false);
  return TRUE;
}

BOOL WINAPI PolylineTo(HDC hdc, const POINT* pts, DWORD n) {
  DRAW_DC(hdc, FALSE);
  if (!pts) return FALSE;
  // The current position becomes the first point. With n = 0 it is the sole one; stroke_poly then
  // draws nothing and the position stays.
  std::vector<POINT> v{dc.st.cur_pos};
  v.insert(v.end(), pts, pts + n);
  if (visible) stroke_poly(dc, tg, v.data(), v.size(), false);
  if (n) dc.st.cur_pos = pts[n - 1];
  return TRUE;
}

BOOL WINAPI PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD n) {
  DRAW_DC(hdc, FALSE);
  if (!pts || !counts) return FALSE;
  const POINT* p = pts;
  for (DWORD i = 0; i < n; ++i) {
    // Counts are tested as the loop goes, so polylines before a too-short one have already been
    // drawn when the call fails.
    if (counts[i] < 2) return FALSE;
    if (visible) stroke_poly(dc, tg, p, counts[i], false);
    p += counts[i];
  }
  return TRUE;
}

static BOOL poly_polygon(HDC hdc, const POINT* pts, const INT* counts, int npolys) {
  DRAW_DC(hdc, FALSE);
  if (!pts || !counts || npolys <= 0) return FALSE;
  int total = 0;
  for (int i = 0; i < npolys; ++i) {
    // All counts are tested before any drawing, and their sum tells how many points may be read
    // from pts.
    if (counts[i] < 2) return FALSE;
    total += counts[i];
  }
  if (!visible) return TRUE;
  std::vector<double> xy;
  for (int i = 0; i < total; ++i) {
    xy.push_back(pts[i].x);
    xy.push_back(pts[i].y);
  }
  RECT bb = device_bbox(dc, xy.data(), total, 2);
  // All polygons go into one path and are filled together, so the fill rule applies across them:
  // under ALTERNATE a polygon inside another cuts a hole. Filling them one by one would cover it.
  fill_path(dc, tg, bb, [&](cairo_t* cr) {
    const POINT* p = pts;
    for (int k = 0; k < npolys; ++k) {
      cairo_move_to(cr, p[0].x, p[0].y);
      for (int i = 1; i < counts[k]; ++i) cairo_line_to(cr, p[i].x, p[i].y);
      cairo_close_path(cr);
      p += counts[k];
    }
  }, dc.st.poly_fill == WINDING);
  // Outlines follow the fill so that the pen lies on top of the brush along the edges.
  const POINT* p = pts;
  for (int k = 0; k < npolys; ++k) {
    stroke_poly(dc, tg, p, (size_t)counts[k], true);
    p += counts[k];
  }
  return TRUE;
}

BOOL WINAPI Polygon(HDC hdc, const POINT* pts, int n) {
  INT c = n;
  return poly_polygon(hdc, pts, &c, 1);
}
BOOL WINAPI PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int n) {
  return poly_polygon(hdc, pts, counts, n);
}

BOOL WINAPI PolyBezier(HDC hdc, const POINT* pts, DWORD n) {
  DRAW_DC(hdc, FALSE);
  // One starting point plus three for each curve: 4, 7 or 10 points are accepted, 5 or 6 are not.
  if (!pts || n < 4 || (n - 1) % 3) return FALSE;
  if (!visible) return TRUE;
  // flatten, then stroke as a polyline
  std::vector<POINT> out{pts[0]};
  // Each curve starts where the previous one ended: the first uses points 0 to 3, the next 3 to 6.
  for (DWORD i = 1; i + 2 < n; i += 3) {
    POINT a = pts[i - 1], b = pts[i], c = pts[i + 1], d = pts[i + 2];
    // Sixteen straight pieces replace each curve. The count starts at 1 because the point for t =
    // 0 is already in the list, so two curves give 33 points.
    for (int k = 1; k <= 16; ++k) {
      double t = k / 16.0, u = 1 - t;
      double x = u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x;
      double y = u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y;
      out.push_back(POINT{(LONG)std::lround(x), (LONG)std::lround(y)});
    }
  }
  stroke_poly(dc, tg, out.data(), out.size(), false);
  return TRUE;
}

BOOL WINAPI Rectangle(HDC hdc, int l, int t, int r, int b) {
  DRAW_DC(hdc, FALSE);
  norm(l, t, r, b);
  if (!visible || r - l < 1 || b - t < 1) return TRUE;
  auto pen = dc.st.pen;
  bool has_pen = pen_visible(pen.get());
  int pw = has_pen ? std::max(pen->width, 1) : 0;
  if (has_pen && pen->base_style() == PS_INSIDEFRAME && pw > 1) {
    // the pen stays inside the rectangle
    double h = pw / 2.0;
    RECT bb = bbox_of_rect(dc, l, t, r, b, 1);
    // For (0, 0, 20, 10) with a pen of 4, the stroke's centre line is (2, 2, 18, 8), which puts
    // its outer edge exactly on the rectangle, and the brush fills (4, 4, 16, 6) inside it.
    fill_path(dc, tg, bb, [&](cairo_t* cr) { cairo_rectangle(cr, l + pw, t + pw, r - l - 2 * pw, b - t - 2 * pw); }, false);
    stroke_path(dc, tg, bb, [&](cairo_t* cr) { cairo_rectangle(cr, l + h, t + h, r - l - pw, b - t - pw); });
    return TRUE;
  }
  RECT bb = bbox_of_rect(dc, l, t, r, b, 1);
  if (has_pen) {
    // The fill stops one unit short of each edge, where the outline goes. This matters for raster
    // operations that depend on the destination, since brush and pen would otherwise both act on
    // those pixels.
    fill_path(dc, tg, bb, [&](cairo_t* cr) { cairo_rectangle(cr, l + 1, t + 1, r - l - 2, b - t - 2); }, false);
    // Right and bottom are exclusive, so the outline of (0, 0, 10, 5) runs through columns 0 and 9
    // and rows 0 and 4.
    POINT pts[4] = {{l, t}, {r - 1, t}, {r - 1, b - 1}, {l, b - 1}};
    // A thin outline without scaling goes through stroke_poly for whole pixels. Otherwise it is
    // stroked as a path, shifted half a unit to run through pixel centres.
    if (pw <= 1 && dc.xform().translation_only()) {
      stroke_poly(dc, tg, pts, 4, true);
    } else {
      stroke_path(dc, tg, bb, [&](cairo_t* cr) { cairo_rectangle(cr, l + 0.5, t + 0.5, r - l - 1, b - t - 1); });
    }
  } else {
    // without a pen the filled area is one pixel smaller
    fill_path(dc, tg, bb, [&](cairo_t* cr) { cairo_rectangle(cr, l, t, r - l - 1, b - t - 1); }, false);
  }
  return TRUE;
}

static void round_rect_path(cairo_t* cr, double l, double t, double r, double b, double rx, double ry) {
  // The radii are limited to half the sides, so opposite corners never overlap. At exactly half,
  // the straight parts vanish and the shape is an ellipse.
  rx = std::min(rx, (r - l) / 2);
  ry = std::min(ry, (b - t) / 2);
  // Reached for a corner size of 0, and also below it, since shape subtracts half a unit from the
  // radii. Scaling by zero would leave cairo with an unusable matrix.
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, l, t, r - l, b - t);
    return;
  }
  auto corner = [&](double cx, double cy, double a1, double a2) {
    // A unit circle drawn under a scale of rx by ry gives an elliptical corner. The matrix is
    // restored afterwards, while the points already in the path keep their place.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, a1, a2);
    cairo_restore(cr);
  };
  // Starts without a current point, so no line leads in from earlier drawing. From then on cairo
  // joins each arc to the one before with a straight line, which forms the sides.
  cairo_new_sub_path(cr);
  corner(r - rx, t + ry, -M_PI / 2, 0);
  corner(r - rx, b - ry, 0, M_PI / 2);
  corner(l + rx, b - ry, M_PI / 2, M_PI);
  corner(l + rx, t + ry, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

static BOOL shape(HDC hdc, int l, int t, int r, int b, double rx, double ry) {
  DRAW_DC(hdc, FALSE);
  norm(l, t, r, b);
  if (!visible || r - l < 1 || b - t < 1) return TRUE;
  RECT bb = bbox_of_rect(dc, l, t, r, b, 1);
  bool has_pen = pen_visible(dc.st.pen.get());
  // With a pen, the fill follows the same half-unit inset path as the stroke; without one it
  // reaches the full rectangle.
  double in = has_pen ? 0.5 : 0;
  fill_path(dc, tg, bb, [&](cairo_t* cr) { round_rect_path(cr, l + in, t + in, r - in, b - in, rx - in, ry - in); }, false);
  if (has_pen)
    stroke_path(dc, tg, bb, [&](cairo_t* cr) { round_rect_path(cr, l + 0.5, t + 0.5, r - 0.5, b - 0.5, rx - 0.5, ry - 0.5); });
  return TRUE;
}

BOOL WINAPI Ellipse(HDC hdc, int l, int t, int r, int b) {
  // Radii of half the box turn the rounded rectangle into an ellipse. The absolute values are
  // needed because the corners are put in order later, inside shape.
  return shape(hdc, l, t, r, b, std::abs(r - l) / 2.0, std::abs(b - t) / 2.0);
}
BOOL WINAPI RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h) {
  // The corner arguments are the full width and height of the rounding ellipse, so each is halved
  // into a radius.
  return shape(hdc, l, t, r, b, std::abs(w) / 2.0, std::abs(h) / 2.0);
}

enum class ArcKind { Arc, Pie, Chord, ArcTo };

static BOOL arc_common(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, ArcKind kind) {
  DRAW_DC(hdc, FALSE);
  norm(l, t, r, b);
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
  double rx = (r - l) / 2.0 - 0.5, ry = (b - t) / 2.0 - 0.5;
  if (rx <= 0 || ry <= 0) return TRUE;
  // Dividing by the radii turns the ellipse into the unit circle that cairo draws before scaling.
  // The points give a direction and need not lie on the curve: with radii 20 and 10, an offset of
  // (20, 10) means 45 degrees.
  double a1 = std::atan2((ys - cy) / ry, (xs - cx) / rx);
  double a2 = std::atan2((ye - cy) / ry, (xe - cx) / rx);
  bool ccw = dc.st.arc_dir == AD_COUNTERCLOCKWISE;
  auto arc = [&](cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    double e = a2;
    // The end angle is moved a full turn where needed, so that the sweep goes the chosen way. From
    // 0 to a quarter turn, counterclockwise makes the end -3/2 pi and sweeps 270 degrees. Equal
    // angles give the whole ellipse.
    if (ccw) {
      if (e >= a1) e -= 2 * M_PI;
      cairo_arc_negative(cr, 0, 0, 1, a1, e);
    } else {
      if (e <= a1) e += 2 * M_PI;
      cairo_arc(cr, 0, 0, 1, a1, e);
    }
    cairo_restore(cr);
  };
  RECT bb = bbox_of_rect(dc, l, t, r, b, 2);
  if (kind == ArcKind::ArcTo) {
    // The position moves to the end of the curve itself, not to the given end point, and does so
    // before the visibility test so that hidden drawing moves it too.
    dc.st.cur_pos = {(LONG)std::lround(cx + rx * std::cos(a2)), (LONG)std::lround(cy + ry * std::sin(a2))};
  }
  if (!visible) return TRUE;
  if (kind == ArcKind::Pie || kind == ArcKind::Chord) {
    auto closed = [&](cairo_t* cr) {
      cairo_new_path(cr);
      // For a pie the path starts at the centre: cairo adds the line to the start of the arc, and
      // closing the path draws the other radius. A chord has no such point, so closing joins the
      // two ends of the arc.
      if (kind == ArcKind::Pie) cairo_move_to(cr, cx, cy);
      arc(cr);
      cairo_close_path(cr);
    };
    fill_path(dc, tg, bb, [&](cairo_t* cr) {
      cairo_translate(cr, 0.5, 0.5);
      closed(cr);
    }, false);
    stroke_path(dc, tg, bb, [&](cairo_t* cr) {
      cairo_translate(cr, 0.5, 0.5);
      closed(cr);
    });
  } else {
    stroke_path(dc, tg, bb, [&](cairo_t* cr) {
      cairo_translate(cr, 0.5, 0.5);
      cairo_new_path(cr);
      arc(cr);
    });
  }
  return TRUE;
}

BOOL WINAPI Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return arc_common(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Arc);
}
BOOL WINAPI ArcTo(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return arc_common(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::ArcTo);
}
BOOL WINAPI Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return arc_common(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Pie);
}
BOOL WINAPI Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return arc_common(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Chord);
}
BOOL WINAPI AngleArc(HDC hdc, int x, int y, DWORD r, FLOAT start, FLOAT sweep) {
  double a1 = start * M_PI / 180, a2 = (start + sweep) * M_PI / 180;
  // Angles run counterclockwise in degrees while y grows downwards, so the sine is subtracted:
  // radius 10 at 90 degrees starts at (x, y - 10).
  int xs = x + (int)std::lround(r * std::cos(a1)), ys = y - (int)std::lround(r * std::sin(a1));
  int xe = x + (int)std::lround(r * std::cos(a2)), ye = y - (int)std::lround(r * std::sin(a2));
  {
    auto dcp = get_dc(hdc);
    if (!dcp) return FALSE;
  }
  // Joins the current position to the start of the arc before ArcTo draws the curve and moves the
  // position to its end.
  LineTo(hdc, xs, ys);
  // The sign of the sweep chooses the direction for this one arc; the DC's own setting is put back
  // afterwards.
  int old = SetArcDirection(hdc, sweep >= 0 ? AD_COUNTERCLOCKWISE : AD_CLOCKWISE);
  BOOL ok = ArcTo(hdc, x - (int)r, y - (int)r, x + (int)r, y + (int)r, xs, ys, xe, ye);
  SetArcDirection(hdc, old);
  return ok;
}

// ---- rectangles and regions with a given brush (user32 and gdi32)
namespace {
// The classic Windows colour scheme.
const COLORREF kSysColors[31] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
    RGB(240, 240, 240)};
}  // namespace

COLORREF plat::gdi_sys_color(int index) {
  // An index outside the table gives 0, which is black, and no error.
  if (index < 0 || index >= (int)(sizeof kSysColors / sizeof kSysColors[0])) return 0;
  return kSysColors[index];
}
static COLORREF sys_color(int index) { return plat::gdi_sys_color(index); }

// f paints only through the raster primitives (which note what they write).
static BOOL with_brush(HDC hdc, HBRUSH hbr, const std::function<void(DC&, Target&, const Brush&)>& f) {
  auto dcp = get_dc(hdc);
  if (!dcp) return FALSE;
  DC& dc = *dcp;
  std::lock_guard<std::recursive_mutex> dc_lock(dc.m);
  Target tg;
  bool visible = make_target(dc, &tg, true);
  std::shared_ptr<Brush> br;
  // Small handle values are not handles but a colour index plus one: 6 means index 5 of the table.
  // Zero is not among them and goes to get_brush. The temporary brush lives just for this call.
  if ((uintptr_t)hbr > 0 && (uintptr_t)hbr <= 31) {
    // COLOR_xxx + 1: a system colour brush
    br = std::make_shared<Brush>();
    br->color = sys_color((int)(uintptr_t)hbr - 1);
  } else {
    br = get_brush(hbr);
  }
  // A bad brush makes the call fail even when nothing would have been visible.
  if (!br) return FALSE;
  if (visible) f(dc, tg, *br);
  return TRUE;
}

int WINAPI FillRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
  if (!rc) return FALSE;
  return with_brush(hdc, hbr, [&](DC& dc, Target& t, const Brush& br) {
    RECT d;
    // Under a pure translation the device rectangle is the exact area and can be filled directly,
    // unless it is empty. With scaling or rotation, d merely bounds the mask and the rectangle is
    // drawn through the transform.
    if (rect_to_device(dc, *rc, &d)) {
      if (d.left < d.right && d.top < d.bottom) fill_device_rect(dc, t, d, br, R2_COPYPEN);
      return;
    }
    Mask m;
    if (!clip_mask_rect(t, d, &m)) return;
    {
      MaskCanvas c(m, false);
      set_xform(c.cr, m, dc.xform());
      cairo_rectangle(c.cr, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top);
      cairo_fill(c.cr);
    }
    paint_mask_brush(dc, t, m, br, R2_COPYPEN);
  });
}

int WINAPI FrameRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
  if (!rc) return FALSE;
  if (rc->right <= rc->left || rc->bottom <= rc->top) return TRUE;
  return with_brush(hdc, hbr, [&](DC& dc, Target& t, const Brush& br) {
    RECT d;
    rect_to_device(dc, *rc, &d);
    // Top and bottom take the full width, and the sides leave out those two rows so that the
    // corners are not painted again. A frame 4 by 3 has two rows of 4 and one pixel at each side.
    // The frame stays one device pixel thick at any scale.
    RECT sides[4] = {{d.left, d.top, d.right, d.top + 1},
                     {d.left, d.bottom - 1, d.right, d.bottom},
                     {d.left, d.top + 1, d.left + 1, d.bottom - 1},
                     {d.right - 1, d.top + 1, d.right, d.bottom - 1}};
    for (auto& s : sides)
      if (s.left < s.right && s.top < s.bottom) fill_device_rect(dc, t, s, br, R2_COPYPEN);
  });
}

BOOL WINAPI InvertRect(HDC hdc, const RECT* rc) {
  if (!rc) return FALSE;
  DRAW_DC(hdc, FALSE);
  if (!visible) return TRUE;
  RECT d;
  rect_to_device(dc, *rc, &d);
  Mask m;
  if (!clip_mask_rect(tg, d, &m)) return TRUE;
  // The mask is filled completely because the whole rectangle is wanted. The colour passed next
  // plays no part, as R2_NOT depends on the destination alone.
  std::fill(m.a.begin(), m.a.end(), 255);
  paint_mask(tg, m, 0, R2_NOT);
  return TRUE;
}

// A dotted frame (every other pixel) drawn with XOR, so that drawing it twice removes it.
BOOL WINAPI DrawFocusRect(HDC hdc, const RECT* rc) {
  if (!rc) return FALSE;
  DRAW_DC(hdc, FALSE);
  if (!visible) return TRUE;
  RECT d;
  rect_to_device(dc, *rc, &d);
  if (d.right - d.left < 1 || d.bottom - d.top < 1) return TRUE;
  Mask m;
  if (!clip_mask_rect(tg, d, &m)) return TRUE;
  auto put = [&](int x, int y) {
    // The dots are chosen by device position, not by distance along the frame, so a second call
    // with the same rectangle and mapping hits the same pixels and XOR restores them.
    if (x >= m.x0 && y >= m.y0 && x < m.x0 + m.w && y < m.y0 + m.h && ((x + y) & 1) == 0) m.at(x, y) = 255;
  };
  for (int x = d.left; x < d.right; ++x) {
    put(x, d.top);
    if (d.bottom - 1 != d.top) put(x, d.bottom - 1);
  }
  // The corner rows are done already, so the sides run between them.
  for (int y = d.top + 1; y < d.bottom - 1; ++y) {
    put(d.left, y);
    if (d.right - 1 != d.left) put(d.right - 1, y);
  }
  paint_mask(tg, m, RGB(255, 255, 255), R2_XORPEN);
  return TRUE;
}

static Region device_region(DC& dc, const Region& r) {
  Region g = r;
  Matrix x = dc.xform();
  // Regions are shifted by the DC's translation and not scaled; their size stays in device pixels.
  g.offset((int)std::lround(x.dx), (int)std::lround(x.dy));
  return g;
}

static void paint_region(DC& dc, const Target& t, const Region& dev, const Brush& br, int rop2, COLORREF color,
                         bool use_color) {
  // A colour passed by the caller overrides the brush. A pattern brush without a usable size
  // counts as plain, so it can take the rectangle route.
  bool patterned = !use_color && (br.style == BS_HATCHED || (br.style == BS_PATTERN && br.pw > 0 && br.ph > 0));
  if (!patterned && fast_blits()) {
    // one colour: the region's rectangles (disjoint) filled as rectangles
    Brush solid;
    solid.color = use_color ? color : br.dc_brush ? dc.st.dc_brush_color : br.color;
    if (!use_color && br.style == BS_NULL) return;
    // It matters that the rectangles do not overlap: under an operation such as R2_NOT, a pixel
    // covered twice would return to its old value.
    for (auto& rc : dev.rects()) fill_device_rect(dc, t, rc, solid, rop2);
    return;
  }
  RECT box = dev.box();
  Mask m;
  if (!clip_mask_rect(t, box, &m)) return;
  // Each rectangle is cut to the mask before its pixels are set, since the mask may cover less
  // than the region after clipping.
  for (auto& rc : dev.rects())
    for (int y = std::max<int>(rc.top, m.y0); y < std::min<int>(rc.bottom, m.y0 + m.h); ++y)
      for (int x = std::max<int>(rc.left, m.x0); x < std::min<int>(rc.right, m.x0 + m.w); ++x) m.at(x, y) = 255;
  if (use_color) paint_mask(t, m, color, rop2);
  else paint_mask_brush(dc, t, m, br, rop2);
}

BOOL WINAPI FillRgn(HDC hdc, HRGN rgn, HBRUSH hbr) {
  auto r = get_region(rgn);
  if (!r) return FALSE;
  return with_brush(hdc, hbr, [&](DC& dc, Target& t, const Brush& br) {
    paint_region(dc, t, device_region(dc, r->rgn), br, R2_COPYPEN, 0, false);
  });
}

BOOL WINAPI PaintRgn(HDC hdc, HRGN rgn) {
  auto r = get_region(rgn);
  if (!r) return FALSE;
  DRAW_DC(hdc, FALSE);
  // Uses the selected brush and the DC's raster operation, where FillRgn takes a brush argument
  // and always copies.
  if (visible && dc.st.brush) paint_region(dc, tg, device_region(dc, r->rgn), *dc.st.brush, dc.st.rop2, 0, false);
  return TRUE;
}

BOOL WINAPI InvertRgn(HDC hdc, HRGN rgn) {
  auto r = get_region(rgn);
  if (!r) return FALSE;
  DRAW_DC(hdc, FALSE);
  // The empty brush just fills the parameter: with use_color set, the colour 0 is used, and R2_NOT
  // ignores that as well.
  if (visible) paint_region(dc, tg, device_region(dc, r->rgn), Brush{}, R2_NOT, 0, true);
  return TRUE;
}

// The frame is the region minus the region shrunk by w and h (from all four sides).
BOOL WINAPI FrameRgn(HDC hdc, HRGN rgn, HBRUSH hbr, int w, int h) {
  auto r = get_region(rgn);
  if (!r || w <= 0 || h <= 0) return FALSE;
  Region in = r->rgn;
  // A point stays in the inner region if the points w to its left and right, and then h above and
  // below, are inside too. A square from 0 to 10 with w and h of 2 shrinks to 2 to 8, leaving a
  // frame 2 thick.
  for (int dx : {-w, w}) {
    Region s = r->rgn;
    s.offset(dx, 0);
    in = Region::combine(in, s, RGN_AND);
  }
  for (int dy : {-h, h}) {
    Region s = r->rgn;
    s.offset(0, dy);
    in = Region::combine(in, s, RGN_AND);
  }
  Region frame = Region::combine(r->rgn, in, RGN_DIFF);
  return with_brush(hdc, hbr, [&](DC& dc, Target& t, const Brush& br) {
    paint_region(dc, t, device_region(dc, frame), br, R2_COPYPEN, 0, false);
  });
}

// ---- pixels
COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DRAW_DC(hdc, CLR_INVALID);
  double fx = x, fy = y;
  dc.xform().apply(fx, fy);
  // The tiny addition keeps a coordinate that rounding error has put just below a whole number,
  // such as 2.9999999999, from falling into the pixel before.
  int dx = (int)std::floor(fx + 1e-9), dy = (int)std::floor(fy + 1e-9);
  // This test also guards the row access below. A point outside the clip is reported as
  // CLR_INVALID, which SetPixelV turns into FALSE.
  if (!visible || !tg.clip->contains(dx, dy)) return CLR_INVALID;
  if (tg.vec) {
    vec_fill_rect(tg, RECT{dx, dy, dx + 1, dy + 1}, color);
    return resolve_color(color);
  }
  uint32_t px = colorref_to_px(resolve_color(color));
  // The value returned is the colour really stored, so on a monochrome bitmap it can differ from
  // the one asked for.
  if (tg.bmp->mono()) px = to_mono(px);
  tg.bmp->row(dy)[dx] = px;
  return px_to_colorref(px);
}
BOOL WINAPI SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  DRAW_DC(hdc, CLR_INVALID);
  double fx = x, fy = y;
  dc.xform().apply(fx, fy);
  int dx = (int)std::floor(fx + 1e-9), dy = (int)std::floor(fy + 1e-9);
  // Printer output has no bitmap to read from, so it fails like a point outside the clip.
  if (!visible || !tg.bmp || !tg.clip->contains(dx, dy)) return CLR_INVALID;
  return px_to_colorref(tg.bmp->row(dy)[dx]);
}

BOOL WINAPI ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type) {
  DRAW_DC(hdc, FALSE);
  if (!visible || !tg.bmp || !dc.st.brush) return FALSE;
  double fx = x, fy = y;
  dc.xform().apply(fx, fy);
  int sx = (int)std::floor(fx), sy = (int)std::floor(fy);
  if (!tg.clip->contains(sx, sy)) return FALSE;
  uint32_t c = colorref_to_px(resolve_color(color));
  Bitmap& b = *tg.bmp;
  // FLOODFILLSURFACE spreads across pixels of the given colour, while border mode spreads until it
  // meets that colour. The top byte of the bitmap's pixel is masked off before comparing.
  auto inside = [&](int px, int py) {
    uint32_t v = b.row(py)[px] & 0xFFFFFF;
    return type == FLOODFILLSURFACE ? v == c : v != c;
  };
  // A starting pixel that does not qualify fails the call before any mask is allocated.
  if (!inside(sx, sy)) return FALSE;
  RECT box = tg.clip_box;
  Mask m;
  m.alloc(box.left, box.top, box.right - box.left, box.bottom - box.top);
  // An explicit stack replaces recursion, so a large area cannot exhaust the call stack.
  std::vector<POINT> stack{{sx, sy}};
  while (!stack.empty()) {
    POINT p = stack.back();
    stack.pop_back();
    // The bounds come first because m.at and the row access in inside() need coordinates within
    // them.
    if (p.x < box.left || p.y < box.top || p.x >= box.right || p.y >= box.bottom) continue;
    // A pixel can be pushed by several neighbours. The mask doubles as the record of visited
    // pixels, which drops the repeats and lets the loop end.
    if (m.at(p.x, p.y) || !tg.clip->contains(p.x, p.y) || !inside(p.x, p.y)) continue;
    m.at(p.x, p.y) = 255;
    // The fill spreads to four neighbours and not diagonally, so a one-pixel diagonal border holds
    // it back.
    stack.push_back({p.x + 1, p.y});
    stack.push_back({p.x - 1, p.y});
    stack.push_back({p.x, p.y + 1});
    stack.push_back({p.x, p.y - 1});
  }
  // Painting waits until the search is over, because inside() reads the bitmap and would otherwise
  // see pixels the fill had changed.
  paint_mask_brush(dc, tg, m, *dc.st.brush, R2_COPYPEN);
  return TRUE;
}
BOOL WINAPI FloodFill(HDC hdc, int x, int y, COLORREF color) { return ExtFloodFill(hdc, x, y, color, FLOODFILLBORDER); }
