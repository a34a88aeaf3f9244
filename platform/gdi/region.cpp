// Regions as banded spans, and the region API.
#include <algorithm>
#include <cmath>

#include "gdi_impl.h"

namespace plat::gdi {

// Edges may come in either order; right and bottom are exclusive. A rectangle without area yields
// no bands, which is how an empty region is stored.
Region Region::rect(int l, int t, int r, int b) {
  Region g;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (l < r && t < b) g.bands.push_back({t, b, {{l, r}}});
  return g;
}

// Bands run downwards and spans rightwards, so the outermost ones give the extremes, though x
// needs a look at every band. No band may have an empty span list, or front() and back() have
// nothing to return.
RECT Region::box() const {
  RECT rc{0, 0, 0, 0};
  if (bands.empty()) return rc;
  rc.top = bands.front().y1;
  rc.bottom = bands.back().y2;
  rc.left = INT32_MAX;
  rc.right = INT32_MIN;
  for (auto& b : bands) {
    rc.left = std::min<LONG>(rc.left, b.spans.front().x1);
    rc.right = std::max<LONG>(rc.right, b.spans.back().x2);
  }
  return rc;
}

int Region::complexity() const {
  if (bands.empty()) return NULLREGION;
  if (bands.size() == 1 && bands[0].spans.size() == 1) return SIMPLEREGION;
  return COMPLEXREGION;
}

bool Region::contains(int x, int y) const {
  for (auto& b : bands) {
    if (y < b.y1) return false;
    if (y >= b.y2) continue;
    for (auto& s : b.spans)
      if (x >= s.x1 && x < s.x2) return true;
    return false;
  }
  return false;
}

bool Region::intersects(const RECT& rc) const {
  for (auto& b : bands) {
    if (b.y2 <= rc.top || b.y1 >= rc.bottom) continue;
    for (auto& s : b.spans)
      if (s.x2 > rc.left && s.x1 < rc.right) return true;
  }
  return false;
}

void Region::offset(int dx, int dy) {
  for (auto& b : bands) {
    b.y1 += dy;
    b.y2 += dy;
    for (auto& s : b.spans) {
      s.x1 += dx;
      s.x2 += dx;
    }
  }
}

// Gives one form per area: empty bands go, and touching bands with equal spans merge, so 0..5 and
// 5..9 become 0..9. complexity() and operator== rely on this, as they look at band lists and not
// at areas.
void Region::normalize() {
  std::vector<Band> out;
  for (auto& b : bands) {
    if (b.spans.empty() || b.y1 >= b.y2) continue;
    if (!out.empty() && out.back().y2 == b.y1 && out.back().spans == b.spans) {
      out.back().y2 = b.y2;
    } else {
      out.push_back(b);
    }
  }
  bands.swap(out);
}

std::vector<RECT> Region::rects() const {
  std::vector<RECT> v;
  for (auto& b : bands)
    for (auto& s : b.spans) v.push_back({s.x1, b.y1, s.x2, b.y2});
  return v;
}

bool Region::operator==(const Region& o) const {
  if (bands.size() != o.bands.size()) return false;
  for (size_t i = 0; i < bands.size(); ++i)
    if (bands[i].y1 != o.bands[i].y1 || bands[i].y2 != o.bands[i].y2 || !(bands[i].spans == o.bands[i].spans))
      return false;
  return true;
}

// Between neighbouring x boundaries membership in a and b cannot change, so testing the left end
// settles the interval. With a = 0..10 and b = 5..15 the cuts are 0, 5, 10 and 15: RGN_XOR gives
// 0..5 and 10..15, and RGN_OR joins its three pieces into 0..15.
static std::vector<Span> span_op(const std::vector<Span>& a, const std::vector<Span>& b, int mode) {
  // sweep over the x boundaries
  std::vector<int> xs;
  for (auto& s : a) { xs.push_back(s.x1); xs.push_back(s.x2); }
  for (auto& s : b) { xs.push_back(s.x1); xs.push_back(s.x2); }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::vector<Span> out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    int x = xs[i];
    while (ia < a.size() && a[ia].x2 <= x) ++ia;
    while (ib < b.size() && b[ib].x2 <= x) ++ib;
    bool ina = ia < a.size() && a[ia].x1 <= x;
    bool inb = ib < b.size() && b[ib].x1 <= x;
    bool in = false;
    switch (mode) {
      case RGN_AND: in = ina && inb; break;
      case RGN_OR: in = ina || inb; break;
      case RGN_XOR: in = ina != inb; break;
      case RGN_DIFF: in = ina && !inb; break;
      default: in = ina; break;
    }
    if (!in) continue;
    if (!out.empty() && out.back().x2 == x) out.back().x2 = xs[i + 1];
    else out.push_back({x, xs[i + 1]});
  }
  return out;
}

// Sweeps over y as span_op does over x: between neighbouring band edges both regions have fixed
// spans, which span_op combines. The result is built separately, so it may be assigned to either
// operand.
Region Region::combine(const Region& a, const Region& b, int mode) {
  if (mode == RGN_COPY) return a;
  if (mode == RGN_AND && (a.empty() || b.empty())) return {};
  if (mode == RGN_AND && a.complexity() == SIMPLEREGION && b.complexity() == SIMPLEREGION) {
    // two rectangles: their intersection (every clip computation of a rectangular clip)
    const Band &p = a.bands[0], &q = b.bands[0];
    int l = std::max(p.spans[0].x1, q.spans[0].x1), r = std::min(p.spans[0].x2, q.spans[0].x2);
    int t = std::max(p.y1, q.y1), bottom = std::min(p.y2, q.y2);
    // rect() would swap reversed edges and turn a missing overlap into a real rectangle.
    if (l >= r || t >= bottom) return {};
    return rect(l, t, r, bottom);
  }
  std::vector<int> ys;
  for (auto& x : a.bands) { ys.push_back(x.y1); ys.push_back(x.y2); }
  for (auto& x : b.bands) { ys.push_back(x.y1); ys.push_back(x.y2); }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  static const std::vector<Span> none;
  Region out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    int y = ys[i];
    while (ia < a.bands.size() && a.bands[ia].y2 <= y) ++ia;
    while (ib < b.bands.size() && b.bands[ib].y2 <= y) ++ib;
    const auto& sa = ia < a.bands.size() && a.bands[ia].y1 <= y ? a.bands[ia].spans : none;
    const auto& sb = ib < b.bands.size() && b.bands[ib].y1 <= y ? b.bands[ib].spans : none;
    auto s = span_op(sa, sb, mode);
    if (!s.empty()) out.bands.push_back({y, ys[i + 1], std::move(s)});
  }
  // Rejoins strips that were cut at a band edge which made no difference to the result.
  out.normalize();
  return out;
}

// Row i covers y0 + i alone. Spans within a row must come sorted and disjoint; equal neighbouring
// rows merge in normalize().
Region Region::from_rows(int y0, const std::vector<std::vector<Span>>& rows) {
  Region g;
  for (size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].empty()) g.bands.push_back({y0 + (int)i, y0 + (int)i + 1, rows[i]});
  g.normalize();
  return g;
}

// Scanline fill of polygons, sampling pixel centres (x + 0.5, y + 0.5).
Region polygon_region(const POINT* pts, const INT* counts, int npolys, int mode) {
  struct Edge { double x1, y1, x2, y2; int dir; };
  std::vector<Edge> edges;
  int ymin = INT32_MAX, ymax = INT32_MIN;
  const POINT* p = pts;
  for (int k = 0; k < npolys; ++k) {
    int n = counts[k];
    for (int i = 0; i < n; ++i) {
      POINT a = p[i], b = p[(i + 1) % n];
      ymin = std::min<int>(ymin, a.y);
      ymax = std::max<int>(ymax, a.y);
      // A horizontal edge crosses no line through pixel centres and would cause a division by zero
      // below.
      if (a.y == b.y) continue;
      edges.push_back({(double)a.x, (double)a.y, (double)b.x, (double)b.y, a.y < b.y ? 1 : -1});
    }
    p += n;
  }
  if (edges.empty() || ymin >= ymax) return {};
  std::vector<std::vector<Span>> rows(ymax - ymin);
  std::vector<std::pair<double, int>> xs;
  for (int y = ymin; y < ymax; ++y) {
    double sy = y + 0.5;
    xs.clear();
    for (auto& e : edges) {
      double lo = std::min(e.y1, e.y2), hi = std::max(e.y1, e.y2);
      if (sy < lo || sy >= hi) continue;
      double x = e.x1 + (sy - e.y1) * (e.x2 - e.x1) / (e.y2 - e.y1);
      xs.push_back({x, e.dir});
    }
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    auto& row = rows[y - ymin];
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      wind += xs[i].second;
      // WINDING adds up edge directions, so an overlap of shapes drawn the same way stays filled;
      // otherwise every second gap between crossings is filled and the overlap becomes a hole.
      bool in = mode == WINDING ? wind != 0 : (i % 2) == 0;
      if (!in) continue;
      // A pixel counts if its centre lies between the crossings, the left one included: 2.5 gives
      // ceil(2.0) = 2 and 2.6 gives ceil(2.1) = 3. Shapes sharing an edge thus neither overlap nor
      // leave a gap.
      int x1 = (int)std::ceil(xs[i].first - 0.5), x2 = (int)std::ceil(xs[i + 1].first - 0.5);
      if (x1 >= x2) continue;
      if (!row.empty() && row.back().x2 >= x1) row.back().x2 = std::max(row.back().x2, x2);
      else row.push_back({x1, x2});
    }
  }
  return Region::from_rows(ymin, rows);
}

Region round_rect_region(int l, int t, int r, int b, int w, int h) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  // w and h are the full size of the corner ellipse, limited to the box. ellipse_region passes the
  // box size itself, negative if its edges are reversed, which abs() evens out.
  w = std::min(std::abs(w), r - l);
  h = std::min(std::abs(h), b - t);
  if (r - l <= 0 || b - t <= 0) return {};
  std::vector<std::vector<Span>> rows(b - t);
  double rx = w / 2.0, ry = h / 2.0;
  for (int y = t; y < b; ++y) {
    double sy = y + 0.5;
    double inset = 0;
    if (ry > 0) {
      double cy = -1;
      if (sy < t + ry) cy = t + ry;
      else if (sy > b - ry) cy = b - ry;
      if (cy >= 0) {
        double dy = (sy - cy) / ry;
        double f = 1 - dy * dy;
        if (f < 0) continue;
        inset = rx - rx * std::sqrt(f);
      }
    }
    // Ellipse in a box 0..4 by 0..4: row 0 has an inset of about 0.68, so x1 = ceil(0.18) = 1 and
    // x2 = ceil(2.82) = 3; row 1, with 0.06, spans 0..4.
    int x1 = (int)std::ceil(l + inset - 0.5), x2 = (int)std::ceil(r - inset - 0.5);
    if (x1 < x2) rows[y - t].push_back({x1, x2});
  }
  return Region::from_rows(t, rows);
}

Region ellipse_region(int l, int t, int r, int b) { return round_rect_region(l, t, r, b, r - l, b - t); }

}  // namespace plat::gdi

using namespace plat::gdi;

// An empty shape is stored like any other, so a region without area is not refused here.
static HRGN new_region(Region g) {
  auto o = std::make_shared<RegionObj>();
  o->rgn = std::move(g);
  return (HRGN)add_object(o);
}

HRGN WINAPI CreateRectRgn(int l, int t, int r, int b) { return new_region(Region::rect(l, t, r, b)); }
HRGN WINAPI CreateRectRgnIndirect(const RECT* rc) {
  return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}
HRGN WINAPI CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
  return new_region(round_rect_region(l, t, r, b, w, h));
}
HRGN WINAPI CreateEllipticRgn(int l, int t, int r, int b) { return new_region(ellipse_region(l, t, r, b)); }
HRGN WINAPI CreateEllipticRgnIndirect(const RECT* rc) {
  return rc ? CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}
HRGN WINAPI CreatePolygonRgn(const POINT* pts, int n, int mode) {
  if (!pts || n < 0) return nullptr;
  INT c = n;
  // Fewer than three points enclose nothing and make an empty region; null points or a negative
  // count are refused instead.
  return new_region(n >= 3 ? polygon_region(pts, &c, 1, mode) : Region{});
}
HRGN WINAPI CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int npolys, int mode) {
  if (!pts || !counts || npolys < 0) return nullptr;
  return new_region(polygon_region(pts, counts, npolys, mode));
}

// dst must exist and may also be a source. src2 is looked up only if the mode uses it, so RGN_COPY
// ignores it.
int WINAPI CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
  auto d = get_region(dst), a = get_region(src1);
  if (!d || !a || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    d->rgn = a->rgn;
  } else {
    auto b = get_region(src2);
    if (!b) return ERROR;
    d->rgn = Region::combine(a->rgn, b->rgn, mode);
  }
  return d->rgn.complexity();
}
BOOL WINAPI SetRectRgn(HRGN rgn, int l, int t, int r, int b) {
  auto d = get_region(rgn);
  if (!d) return FALSE;
  d->rgn = Region::rect(l, t, r, b);
  return TRUE;
}
BOOL WINAPI EqualRgn(HRGN a, HRGN b) {
  auto x = get_region(a), y = get_region(b);
  // ERROR is 0, so an unknown handle reads as FALSE.
  if (!x || !y) return ERROR;
  return x->rgn == y->rgn;
}
BOOL WINAPI PtInRegion(HRGN rgn, int x, int y) {
  auto d = get_region(rgn);
  return d && d->rgn.contains(x, y);
}
BOOL WINAPI RectInRegion(HRGN rgn, const RECT* rc) {
  auto d = get_region(rgn);
  if (!d || !rc) return FALSE;
  RECT r = *rc;
  // intersects() expects ordered edges, so a reversed rectangle is sorted first, in the local
  // copy.
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return d->rgn.intersects(r);
}
int WINAPI OffsetRgn(HRGN rgn, int dx, int dy) {
  auto d = get_region(rgn);
  if (!d) return ERROR;
  d->rgn.offset(dx, dy);
  return d->rgn.complexity();
}
int WINAPI GetRgnBox(HRGN rgn, LPRECT rc) {
  auto d = get_region(rgn);
  if (!d || !rc) return ERROR;
  *rc = d->rgn.box();
  return d->rgn.complexity();
}
// Works in two calls: with null data it returns the bytes needed, then it fills a buffer of at
// least that size. A smaller buffer gives 0 and is left untouched.
DWORD WINAPI GetRegionData(HRGN rgn, DWORD size, LPRGNDATA data) {
  auto d = get_region(rgn);
  if (!d) return 0;
  auto rects = d->rgn.rects();
  DWORD need = sizeof(RGNDATAHEADER) + (DWORD)(rects.size() * sizeof(RECT));
  if (!data) return need;
  if (size < need) return 0;
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = (DWORD)rects.size();
  data->rdh.nRgnSize = (DWORD)(rects.size() * sizeof(RECT));
  data->rdh.rcBound = d->rgn.box();
  if (!rects.empty()) memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RECT));
  return need;
}
