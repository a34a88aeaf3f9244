// GDI+ on the layer's surfaces: paths rasterised by cairo into coverage masks, then
// composited (premultiplied source-over) with solid or gradient brushes.
#include "plat/gdiplus.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "gdi/blt_fast.h"
#include "gdi/internal.h"
#include "plat/paths.h"

namespace Gdiplus {

using plat::gdi::Mask;
using plat::gdi::MaskCanvas;
using plat::gdi::Region;

// Count of startups not yet shut down. GdiplusStartup derives its token from it, and
// GdiplusShutdown lowers it for a nonzero token without comparing the token's value.
static std::atomic<int> g_started{0};

// Pointers are tested first, then the version, which must be 1, and then the rule that suppressing
// the background thread requires an output structure. The token is the new count plus 0x1000, so
// the first call yields 0x1001, a nonzero value as GdiplusShutdown expects.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
  if (!token || !input) return InvalidParameter;
  if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
  if (input->SuppressBackgroundThread && !output) return InvalidParameter;
  if (output) *output = GdiplusStartupOutput{};
  *token = (ULONG_PTR)(++g_started + 0x1000);
  return Ok;
}
void GdiplusShutdown(ULONG_PTR token) {
  // The test against zero keeps surplus shutdown calls from driving the count negative.
  if (token && g_started > 0) --g_started;
}

// ---------------------------------------------------------------- Matrix
static void mul(const REAL* a, const REAL* b, REAL* out) {  // a then b
  // The product is built in r because apply_order passes the same array as an input and as out;
  // writing straight to out would spoil terms still to be read. Points are row vectors, with the
  // translation in elements 4 and 5. Scaling by 2 and then moving by 10 gives r[4] = 10, while
  // moving first and then scaling gives 20.
  REAL r[6];
  r[0] = a[0] * b[0] + a[1] * b[2];
  r[1] = a[0] * b[1] + a[1] * b[3];
  r[2] = a[2] * b[0] + a[3] * b[2];
  r[3] = a[2] * b[1] + a[3] * b[3];
  r[4] = a[4] * b[0] + a[5] * b[2] + b[4];
  r[5] = a[4] * b[1] + a[5] * b[3] + b[5];
  std::copy(r, r + 6, out);
}
// Prepend makes op act on points before the existing matrix, append makes it act after. Translate,
// Scale, Rotate and Multiply go through here, so the order rule lives in one place.
static Status apply_order(REAL* m, const REAL* op, MatrixOrder o) {
  if (o == MatrixOrderPrepend) mul(op, m, m);
  else mul(m, op, m);
  return Ok;
}
Status Matrix::Translate(REAL dx, REAL dy, MatrixOrder o) {
  REAL t[6] = {1, 0, 0, 1, dx, dy};
  return apply_order(m_, t, o);
}
Status Matrix::Scale(REAL sx, REAL sy, MatrixOrder o) {
  REAL t[6] = {sx, 0, 0, sy, 0, 0};
  return apply_order(m_, t, o);
}
// With y pointing down, a positive angle turns clockwise on screen: 90 degrees gives {0, 1, -1,
// 0}, which takes (1, 0) to (0, 1), the point below the origin.
Status Matrix::Rotate(REAL deg, MatrixOrder o) {
  double a = deg * M_PI / 180;
  REAL t[6] = {(REAL)std::cos(a), (REAL)std::sin(a), (REAL)-std::sin(a), (REAL)std::cos(a), 0, 0};
  return apply_order(m_, t, o);
}
Status Matrix::Multiply(const Matrix* m, MatrixOrder o) {
  if (!m) return InvalidParameter;
  return apply_order(m_, m->m_, o);
}
// Both results are computed before either is stored, since each depends on the old x and the old
// y.
void Matrix::TransformPoint(REAL* x, REAL* y) const {
  REAL nx = *x * m_[0] + *y * m_[2] + m_[4];
  REAL ny = *x * m_[1] + *y * m_[3] + m_[5];
  *x = nx;
  *y = ny;
}

// ---------------------------------------------------------------- brushes and pens
LinearGradientBrush::LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& c1, const Color& c2)
    : p1_(p1), p2_(p2), c1_(c1), c2_(c2) {
  // The points may come in any order, so the rectangle is built from minima and absolute
  // differences and its size is never negative. The gradient direction stays in p1_ and p2_.
  rect_ = RectF(std::min(p1.X, p2.X), std::min(p1.Y, p2.Y), std::fabs(p2.X - p1.X), std::fabs(p2.Y - p1.Y));
}
LinearGradientBrush::LinearGradientBrush(const Point& p1, const Point& p2, const Color& c1, const Color& c2)
    : LinearGradientBrush(PointF(p1), PointF(p2), c1, c2) {}
LinearGradientBrush::LinearGradientBrush(const RectF& rc, const Color& c1, const Color& c2, LinearGradientMode mode)
    : c1_(c1), c2_(c2), rect_(rc) {
  // Each mode picks two corners of the rectangle as gradient ends. The default case runs from the
  // top right to the bottom left corner, so an unlisted mode value gets that diagonal too.
  switch (mode) {
    case LinearGradientModeHorizontal: p1_ = {rc.X, rc.Y}; p2_ = {rc.X + rc.Width, rc.Y}; break;
    case LinearGradientModeVertical: p1_ = {rc.X, rc.Y}; p2_ = {rc.X, rc.Y + rc.Height}; break;
    case LinearGradientModeForwardDiagonal: p1_ = {rc.X, rc.Y}; p2_ = {rc.X + rc.Width, rc.Y + rc.Height}; break;
    default: p1_ = {rc.X + rc.Width, rc.Y}; p2_ = {rc.X, rc.Y + rc.Height}; break;
  }
}
LinearGradientBrush::LinearGradientBrush(const Rect& rc, const Color& c1, const Color& c2, LinearGradientMode mode)
    : LinearGradientBrush(RectF(rc), c1, c2, mode) {}
LinearGradientBrush::LinearGradientBrush(const RectF& rc, const Color& c1, const Color& c2, REAL angle, BOOL)
    : c1_(c1), c2_(c2), rect_(rc) {
  // The gradient line passes through the rectangle's centre, and half is the rectangle's half
  // extent projected on the line's direction, so the colour ends fall where the outermost corners
  // project. A 100 by 50 rectangle gets half = 50 at 0 degrees, 25 at 90 degrees and about 53 at
  // 45 degrees.
  double a = angle * M_PI / 180;
  double cx = rc.X + rc.Width / 2, cy = rc.Y + rc.Height / 2;
  double half = (std::fabs(rc.Width * std::cos(a)) + std::fabs(rc.Height * std::sin(a))) / 2;
  p1_ = {(REAL)(cx - half * std::cos(a)), (REAL)(cy - half * std::sin(a))};
  p2_ = {(REAL)(cx + half * std::cos(a)), (REAL)(cy + half * std::sin(a))};
}
LinearGradientBrush::LinearGradientBrush(const Rect& rc, const Color& c1, const Color& c2, REAL angle, BOOL s)
    : LinearGradientBrush(RectF(rc), c1, c2, angle, s) {}

// The pen keeps its own clone, so the caller may destroy the brush after construction. For a solid
// brush the colour is copied to color_ as well, though stroke_ops prefers brush_ whenever it is
// set.
Pen::Pen(const Brush* brush, REAL width) : width_(width) {
  if (brush) {
    brush_ = brush->Clone();
    if (auto* sb = dynamic_cast<const SolidBrush*>(brush)) color_ = sb->color_;
  }
}
// The brush is cloned rather than shared because each pen deletes its own brush_ in the
// destructor.
Pen::Pen(const Pen& o)
    : color_(o.color_), width_(o.width_), dash_(o.dash_), start_cap_(o.start_cap_), end_cap_(o.end_cap_),
      join_(o.join_), brush_(o.brush_ ? o.brush_->Clone() : nullptr) {}
Pen::~Pen() { delete brush_; }

// ---------------------------------------------------------------- paths
void GraphicsPath::line_or_move(const PointF& p) {
  // After a start or close of a figure the point becomes a move, otherwise a line that joins it to
  // the current figure. Two AddLine calls in a row therefore give M L L L, with the second line
  // linked to the first.
  Op op{new_figure_ ? 'M' : 'L', {p, {}, {}}};
  ops_.push_back(op);
  new_figure_ = false;
}
Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2) {
  line_or_move({x1, y1});
  ops_.push_back({'L', {{x2, y2}, {}, {}}});
  return Ok;
}
// A single point is accepted and adds just one op; the pointer and the count are checked before
// anything is stored.
Status GraphicsPath::AddLines(const PointF* pts, INT n) {
  if (!pts || n < 1) return InvalidParameter;
  line_or_move(pts[0]);
  for (INT i = 1; i < n; ++i) ops_.push_back({'L', {pts[i], {}, {}}});
  return Ok;
}
Status GraphicsPath::AddLines(const Point* pts, INT n) {
  if (!pts || n < 1) return InvalidParameter;
  std::vector<PointF> v(pts, pts + n);
  // The integer overloads convert to floats and forward, so the op building stays in one place.
  return AddLines(v.data(), n);
}
// Arcs are kept as 'A' ops: pts[0] = (x, y), pts[1] = (w, h), pts[2] = (start, sweep);
// they continue the current figure with a line to their start.
Status GraphicsPath::AddArc(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
  if (w <= 0 || h <= 0) return InvalidParameter;
  // The lower-case kind makes emit_path begin a new sub-path at the arc's start; the upper-case
  // one lets cairo draw a line from the current point to that start.
  ops_.push_back({new_figure_ ? 'a' : 'A', {{x, y}, {w, h}, {start, sweep}}});
  new_figure_ = false;
  return Ok;
}
// The figure runs from the centre along a line to the arc's start, round the arc, and back to the
// centre through the close. The arc must be of the upper-case kind, or the first of the two
// straight edges would be lost.
Status GraphicsPath::AddPie(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
  if (w <= 0 || h <= 0) return InvalidParameter;
  StartFigure();
  ops_.push_back({'M', {{x + w / 2, y + h / 2}, {}, {}}});
  ops_.push_back({'A', {{x, y}, {w, h}, {start, sweep}}});
  ops_.push_back({'Z', {}});
  new_figure_ = true;
  return Ok;
}
Status GraphicsPath::AddEllipse(REAL x, REAL y, REAL w, REAL h) {
  if (w <= 0 || h <= 0) return InvalidParameter;
  // The earlier figure is left open, as StartFigure only sets a flag. Setting new_figure_ again
  // after the close makes the next segment begin with a move instead of extending the closed
  // ellipse.
  StartFigure();
  ops_.push_back({'a', {{x, y}, {w, h}, {0, 360}}});
  ops_.push_back({'Z', {}});
  new_figure_ = true;
  return Ok;
}
Status GraphicsPath::AddRectangle(const RectF& r) {
  StartFigure();
  ops_.push_back({'M', {{r.X, r.Y}, {}, {}}});
  ops_.push_back({'L', {{r.X + r.Width, r.Y}, {}, {}}});
  ops_.push_back({'L', {{r.X + r.Width, r.Y + r.Height}, {}, {}}});
  ops_.push_back({'L', {{r.X, r.Y + r.Height}, {}, {}}});
  ops_.push_back({'Z', {}});
  new_figure_ = true;
  return Ok;
}
// At least three points are needed. The close op supplies the edge from the last point back to the
// first, so the caller does not have to repeat the first point.
Status GraphicsPath::AddPolygon(const PointF* pts, INT n) {
  if (!pts || n < 3) return InvalidParameter;
  StartFigure();
  ops_.push_back({'M', {pts[0], {}, {}}});
  for (INT i = 1; i < n; ++i) ops_.push_back({'L', {pts[i], {}, {}}});
  ops_.push_back({'Z', {}});
  new_figure_ = true;
  return Ok;
}
Status GraphicsPath::AddPolygon(const Point* pts, INT n) {
  if (!pts || n < 3) return InvalidParameter;
  std::vector<PointF> v(pts, pts + n);
  return AddPolygon(v.data(), n);
}
// The start point goes through line_or_move, so consecutive curves join up; the C op holds only
// the two control points and the end.
Status GraphicsPath::AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4) {
  line_or_move({x1, y1});
  ops_.push_back({'C', {{x2, y2}, {x3, y3}, {x4, y4}}});
  return Ok;
}
Status GraphicsPath::StartFigure() {
  new_figure_ = true;
  return Ok;
}
Status GraphicsPath::CloseFigure() {
  // An empty path or one that already ends in a close gets no further close op, so repeated calls
  // are harmless.
  if (!ops_.empty() && ops_.back().kind != 'Z') ops_.push_back({'Z', {}});
  new_figure_ = true;
  return Ok;
}
Status GraphicsPath::CloseAllFigures() {
  // close every open figure: insert a close before each move that follows an open figure
  std::vector<Op> out;
  // The flag tells whether ops since the last close still await one. A path M L M L becomes M L Z
  // M L Z, and a figure that was already closed gets no second Z. Only M and the lower-case arc
  // count as figure starts, since the upper-case arc continues a figure.
  bool open = false;
  for (auto& op : ops_) {
    if ((op.kind == 'M' || op.kind == 'a') && open) out.push_back({'Z', {}});
    if (op.kind == 'Z') open = false;
    else open = true;
    out.push_back(op);
  }
  if (open) out.push_back({'Z', {}});
  ops_.swap(out);
  new_figure_ = true;
  return Ok;
}
// The fill mode goes back to alternate along with the ops, so a caller wanting winding fill has to
// set it again after a reset.
Status GraphicsPath::Reset() {
  ops_.clear();
  new_figure_ = true;
  fill_mode_ = FillModeAlternate;
  return Ok;
}
INT GraphicsPath::GetPointCount() const {
  INT n = 0;
  for (auto& op : ops_) n += op.kind == 'C' ? 3 : op.kind == 'Z' ? 0 : (op.kind == 'A' || op.kind == 'a') ? 4 : 1;
  return n;
}

// Emits the path into cairo (current transform applies).
static void emit_path(cairo_t* cr, const GraphicsPath& p) {
  // Drops whatever path the context still holds, since cairo would otherwise add these ops to it.
  // Cairo converts each point with the matrix in force when the point is added, so callers set
  // their matrix before calling this.
  cairo_new_path(cr);
  for (auto& op : p.ops_) {
    switch (op.kind) {
      case 'M': cairo_move_to(cr, op.pts[0].X, op.pts[0].Y); break;
      case 'L': cairo_line_to(cr, op.pts[0].X, op.pts[0].Y); break;
      case 'C':
        cairo_curve_to(cr, op.pts[0].X, op.pts[0].Y, op.pts[1].X, op.pts[1].Y, op.pts[2].X, op.pts[2].Y);
        break;
      case 'Z': cairo_close_path(cr); break;
      case 'a':
      case 'A': {
        double x = op.pts[0].X, y = op.pts[0].Y, w = op.pts[1].X, h = op.pts[1].Y;
        double start = op.pts[2].X, sweep = op.pts[2].Y;
        double rx = w / 2, ry = h / 2;
        // angles are measured on the ellipse itself: convert to the parametric angle
        auto param = [&](double deg) {
          // On an ellipse with rx = 2 and ry = 1, a visible angle of 45 degrees becomes atan2(2,
          // 1), about 63.4 degrees; the parametric point there is (0.89, 0.89), which does lie on
          // the 45 degree ray. On a circle the two angles agree.
          double a = deg * M_PI / 180;
          double t = std::atan2(rx * std::sin(a), ry * std::cos(a));
          // keep whole turns
          double turns = std::floor(deg / 360.0);
          double base = t < 0 ? t + 2 * M_PI : t;
          return base + turns * 2 * M_PI;
        };
        double a1 = param(start), a2;
        // Sweeps of a full circle or more are drawn as exactly one turn in the direction of their
        // sign; sending them through param could make the end coincide with the start and lose the
        // circle.
        if (std::fabs(sweep) >= 360) {
          a2 = a1 + (sweep > 0 ? 2 * M_PI : -2 * M_PI);
        } else {
          a2 = param(start + sweep);
          if (sweep > 0 && a2 < a1) a2 += 2 * M_PI;
          if (sweep < 0 && a2 > a1) a2 -= 2 * M_PI;
        }
        // Without a new sub-path cairo_arc would draw a line from the current point to the start
        // of the arc.
        if (op.kind == 'a') cairo_new_sub_path(cr);
        // Moving and scaling the axes turns cairo's unit circle into the ellipse. The restore
        // drops that scale again, so the following ops keep their own coordinates and a later
        // stroke is not squashed by it. The nonzero sizes demanded by AddArc, AddPie and
        // AddEllipse keep the scale invertible.
        cairo_save(cr);
        cairo_translate(cr, x + rx, y + ry);
        cairo_scale(cr, rx, ry);
        if (sweep >= 0) cairo_arc(cr, 0, 0, 1, a1, a2);
        else cairo_arc_negative(cr, 0, 0, 1, a1, a2);
        cairo_restore(cr);
        break;
      }
    }
  }
}

Status GraphicsPath::GetBounds(RectF* b, const Matrix* m, const Pen* pen) const {
  if (!b) return InvalidParameter;
  // Nothing is painted here: the one-pixel surface exists only because cairo needs a context to
  // hold a path and work out its extents.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(s);
  if (m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m->m_[0], m->m_[1], m->m_[2], m->m_[3], m->m_[4], m->m_[5]);
    cairo_set_matrix(cr, &cm);
  }
  emit_path(cr, *this);
  double x1, y1, x2, y2;
  cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  // A pen widens the box by half its width on every side, so a width of 4 moves each edge out by 2
  // and adds 4 to both width and height.
  double g = pen ? pen->GetWidth() / 2 : 0;
  *b = RectF((REAL)(x1 - g), (REAL)(y1 - g), (REAL)(x2 - x1 + 2 * g), (REAL)(y2 - y1 + 2 * g));
  return Ok;
}
Status GraphicsPath::GetBounds(Rect* b, const Matrix* m, const Pen* pen) const {
  RectF f;
  Status s = GetBounds(&f, m, pen);
  if (s != Ok || !b) return s == Ok ? InvalidParameter : s;
  *b = Rect((INT)std::floor(f.X), (INT)std::floor(f.Y), (INT)std::ceil(f.Width), (INT)std::ceil(f.Height));
  return Ok;
}
BOOL GraphicsPath::IsVisible(REAL x, REAL y) const {
  // The context serves only for the hit test, so one pixel is enough. The point is tested in the
  // path's own coordinates with no transform, and the path's fill mode decides whether overlapping
  // areas count as inside.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(s);
  emit_path(cr, *this);
  cairo_set_fill_rule(cr, fill_mode_ == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  BOOL in = cairo_in_fill(cr, x, y);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return in;
}

// ---------------------------------------------------------------- fonts
static std::string utf8_of(const WCHAR* s, int n) {
  // A negative length means the string ends at its terminator; a null pointer gives an empty
  // result whatever the length.
  std::u16string u;
  if (s) {
    if (n < 0)
      for (const WCHAR* p = s; *p; ++p) u += *p;
    else
      u.assign(s, s + n);
  }
  return plat::utf16_to_utf8(u);
}

FontFamily::FontFamily(const WCHAR* name, void*) {
  // map_face takes a GBK name, hence the conversion from UTF-16. A null name is still mapped, as
  // an empty string, but ok_ stays false, and fonts built from the family inherit that.
  std::string gbk = plat::utf16_to_gbk(std::u16string(name ? name : u""));
  family_ = plat::gdi::map_face(gbk.c_str(), 0);
  ok_ = name != nullptr;
}
// A null family leaves a usable face name in place while ok_ is false, so DrawString refuses the
// font with InvalidParameter.
Font::Font(const FontFamily* family, REAL size, INT style, Unit unit)
    : family_(family ? family->family_ : "WenQuanYi Micro Hei"), size_(size), style_(style), unit_(unit),
      ok_(family && family->ok_ && size > 0) {}
Font::Font(const WCHAR* family, REAL size, INT style, Unit unit, void*)
    : size_(size), style_(style), unit_(unit), ok_(family && size > 0) {
  std::string gbk = plat::utf16_to_gbk(std::u16string(family ? family : u""));
  family_ = plat::gdi::map_face(gbk.c_str(), 0);
}
Font::Font(HDC hdc, const LOGFONTA* lf) {
  if (!lf) return;
  family_ = plat::gdi::map_face(lf->lfFaceName, lf->lfPitchAndFamily);
  // A negative lfHeight is the em size itself, a positive one is a cell height of which 80 percent
  // is taken as em, and zero falls back to 12. So -16 gives 16, and 20 gives 16 as well. The unit
  // is pixels, so pixel_size returns the value unchanged.
  size_ = (REAL)(lf->lfHeight < 0 ? -lf->lfHeight : (lf->lfHeight ? lf->lfHeight * 0.8 : 12));
  unit_ = UnitPixel;
  style_ = (lf->lfWeight >= FW_BOLD ? FontStyleBold : 0) | (lf->lfItalic ? FontStyleItalic : 0) |
           (lf->lfUnderline ? FontStyleUnderline : 0) | (lf->lfStrikeOut ? FontStyleStrikeout : 0);
  ok_ = true;
  (void)hdc;
}
Font::Font(HDC hdc, HFONT font) {
  // The LOGFONT is used only when GetObjectA fills the whole structure; otherwise the members keep
  // their defaults.
  LOGFONTA lf{};
  if (font && GetObjectA(font, sizeof lf, &lf) == (int)sizeof lf) *this = Font(hdc, &lf);
}
Font::Font(HDC hdc) : Font(hdc, (HFONT)GetCurrentObject(hdc, OBJ_FONT)) {}
// Converts to pixels at a fixed 96 per inch, without asking any device: 12 points give 16 pixels,
// 25.4 millimetres give 96, and 300 document units give 96. Units without a case of their own are
// taken as pixels already.
REAL Font::pixel_size() const {
  switch (unit_) {
    case UnitPoint: return size_ * 96 / 72;
    case UnitInch: return size_ * 96;
    case UnitMillimeter: return size_ * 96 / 25.4f;
    case UnitDocument: return size_ * 96 / 300;
    default: return size_;
  }
}
// The line height is estimated as 1.2 times the em size rather than read from the face. A 12 point
// font gives 16 * 1.2 = 19.2 at 96 dpi and twice that at 192.
REAL Font::GetHeight(REAL dpi) const { return pixel_size() * 1.2f * dpi / 96; }

const StringFormat* StringFormat::GenericDefault() {
  // One shared object lives for the rest of the process, so callers must not delete the pointer
  // they receive.
  static StringFormat f;
  return &f;
}
const StringFormat* StringFormat::GenericTypographic() {
  static StringFormat f(StringFormatFlagsNoClip);
  return &f;
}

// ---------------------------------------------------------------- images
static void premultiply_into(const plat::DecodedImage& d, Image* img) {
  img->width_ = d.width;
  img->height_ = d.height;
  img->pix_ = d.pixels;
  // The decoder delivers straight alpha, while pix_ is kept premultiplied, as cairo and composite
  // expect. With alpha 128, a channel of 200 becomes 200 * 128 / 255 = 100. Opaque pixels would
  // come out unchanged and are skipped.
  for (auto& p : img->pix_) {
    uint32_t a = p >> 24;
    if (a == 255) continue;
    p = (a << 24) | ((((p >> 16) & 255) * a / 255) << 16) | ((((p >> 8) & 255) * a / 255) << 8) | ((p & 255) * a / 255);
  }
  // The format only reports what the source looked like; pix_ holds 32 bits per pixel in each
  // case.
  img->format_ = d.has_alpha ? PixelFormat32bppARGB : (d.bpp <= 8 ? PixelFormat8bppIndexed : PixelFormat24bppRGB);
  img->status_ = Ok;
}

void Image::load_bytes(const void* data, size_t size) {
  plat::DecodedImage d;
  if (!plat::gdi_decode_image(data, size, &d)) {
    // A failed decode is split in two: data of no recognised kind gives UnknownImageFormat, while
    // a recognised kind that cannot be decoded gives GenericError. Size and pixels are not touched
    // in either case.
    status_ = plat::gdi_sniff_image(data, size) == plat::ImageFormat::Unknown ? UnknownImageFormat : GenericError;
    return;
  }
  premultiply_into(d, this);
}

Image::Image(const WCHAR* filename, BOOL) {
  if (!filename) {
    status_ = InvalidParameter;
    return;
  }
  // The name goes from UTF-16 to GBK first because to_host_path is given the GBK form, and its
  // result is what the file is opened with.
  std::string gbk = plat::utf16_to_gbk(std::u16string(filename));
  std::string host = plat::to_host_path(gbk);
  std::vector<uint8_t> bytes;
  if (!plat::gdi::read_host_file(host.c_str(), &bytes)) {
    status_ = FileNotFound;
    return;
  }
  load_bytes(bytes.data(), bytes.size());
}

Image::Image(IStream* stream, BOOL) {
  if (!stream) {
    status_ = InvalidParameter;
    return;
  }
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  // Reads chunks until the stream fails, returns no bytes, or more than 512 MiB have been
  // gathered. Bytes delivered together with a failure code are kept, and whatever was gathered is
  // then passed to the decoder, which settles the final status.
  for (;;) {
    ULONG got = 0;
    HRESULT hr = stream->Read(buf, sizeof buf, &got);
    if (got) bytes.insert(bytes.end(), buf, buf + got);
    if (FAILED(hr) || got == 0 || bytes.size() > (512u << 20)) break;
  }
  load_bytes(bytes.data(), bytes.size());
}

Image::~Image() = default;
Image* Image::FromFile(const WCHAR* f, BOOL icm) { return new Image(f, icm); }
Image* Image::FromStream(IStream* s, BOOL icm) { return new Image(s, icm); }
Image* Image::Clone() const {
  // The Bitmap constructor rejects sizes below 1, so an image that never loaded is cloned through
  // a 1 by 1 placeholder. The members are then overwritten, so the copy has the original's size,
  // pixels and status, even a failed one.
  auto* c = new Bitmap(width_ > 0 ? width_ : 1, height_ > 0 ? height_ : 1, format_);
  c->pix_ = pix_;
  c->width_ = width_;
  c->height_ = height_;
  c->status_ = status_;
  return c;
}

Bitmap::Bitmap(INT w, INT h, PixelFormat format) {
  // The product is taken in 64 bits so that large sizes cannot wrap around. The limit is 2^26
  // pixels: 8192 by 8192 is just allowed and takes 256 MiB at four bytes each. A rejected bitmap
  // keeps its status and has no pixels.
  if (w <= 0 || h <= 0 || (int64_t)w * h > (1ll << 26)) {
    status_ = InvalidParameter;
    return;
  }
  width_ = w;
  height_ = h;
  format_ = format;
  pix_.assign((size_t)w * h, 0);
}
Bitmap::Bitmap(INT w, INT h, INT stride, PixelFormat format, BYTE* scan0) : Bitmap(w, h, format) {
  // The pixels are copied, so scan0 need not outlive the constructor. With a null scan0 the bitmap
  // stays at zero, which is transparent black. The signed offset lets a negative stride walk
  // upwards through a bottom-up buffer.
  if (status_ != Ok || !scan0) return;
  for (int y = 0; y < h; ++y) {
    const BYTE* s = scan0 + (ptrdiff_t)y * stride;
    for (int x = 0; x < w; ++x) {
      uint32_t p;
      // Three-byte pixels are stored blue, green, red and become opaque. Of the four-byte formats,
      // RGB has its alpha byte forced to 255, straight ARGB is premultiplied, and anything else is
      // stored as it comes, which suits PARGB.
      if (format == PixelFormat24bppRGB) {
        p = 0xFF000000u | ((uint32_t)s[x * 3 + 2] << 16) | ((uint32_t)s[x * 3 + 1] << 8) | s[x * 3];
      } else {
        memcpy(&p, s + x * 4, 4);
        if (format == PixelFormat32bppRGB) p |= 0xFF000000u;
        else if (format == PixelFormat32bppARGB) {
          uint32_t a = p >> 24;
          p = (a << 24) | ((((p >> 16) & 255) * a / 255) << 16) | ((((p >> 8) & 255) * a / 255) << 8) | ((p & 255) * a / 255);
        }
      }
      pix_[(size_t)y * w + x] = p;
    }
  }
}
Bitmap::Bitmap(HBITMAP hbm, HPALETTE) {
  plat::DibPixels p;
  if (!plat::gdi_bitmap_pixels(hbm, &p)) {
    status_ = InvalidParameter;
    return;
  }
  width_ = p.width;
  height_ = p.height;
  format_ = PixelFormat32bppRGB;  // the alpha of a GDI bitmap is not used
  pix_.resize((size_t)width_ * height_);
  for (int y = 0; y < height_; ++y) {
    const uint32_t* r = plat::gdi_pixel_row(p, y);
    // Forcing alpha to 255 makes the pixels opaque, since drawing code reads the top byte as
    // coverage and would treat a zero there as transparent.
    for (int x = 0; x < width_; ++x) pix_[(size_t)y * width_ + x] = r[x] | 0xFF000000u;
  }
}
Bitmap::Bitmap(HICON icon) {
  std::vector<uint32_t> px;
  int w, h;
  if (!plat::gdi_icon_pixels(icon, &px, &w, &h, nullptr, nullptr)) {
    status_ = InvalidParameter;
    return;
  }
  width_ = w;
  height_ = h;
  pix_ = px;
  format_ = PixelFormat32bppARGB;
}

// Copies a rectangle of pix_ into a buffer in the requested format and notes rectangle, flags and
// format for UnlockBits. One lock at a time is allowed. The rectangle must lie wholly inside the
// bitmap and only four pixel formats are accepted; each refusal happens before data is changed.
Status Bitmap::LockBits(const Rect* rc, UINT flags, PixelFormat fmt, BitmapData* data) {
  if (!data || status_ != Ok) return InvalidParameter;
  if (locked_) return WrongState;
  Rect r = rc ? *rc : Rect(0, 0, width_, height_);
  if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || r.X + r.Width > width_ || r.Y + r.Height > height_)
    return InvalidParameter;
  int bpp = fmt == PixelFormat24bppRGB ? 3 : 4;
  if (fmt != PixelFormat24bppRGB && fmt != PixelFormat32bppRGB && fmt != PixelFormat32bppARGB && fmt != PixelFormat32bppPARGB)
    return InvalidParameter;
  // Rows are padded to a multiple of four bytes: 5 pixels of 3 bytes need 15, which becomes 16.
  int stride = ((r.Width * bpp) + 3) & ~3;
  BYTE* dst;
  // With the user buffer flag the caller supplies both Scan0 and Stride, and its memory must cover
  // the rectangle. Otherwise the buffer is lock_buf_, owned by the bitmap and usable only until
  // UnlockBits clears it.
  if (flags & ImageLockModeUserInputBuf) {
    if (!data->Scan0) return InvalidParameter;
    dst = (BYTE*)data->Scan0;
    stride = data->Stride;
  } else {
    lock_buf_.assign((size_t)stride * r.Height, 0);
    dst = lock_buf_.data();
  }
  // Without the read flag the buffer is not filled from the image: an internal one holds zeros, a
  // caller's one keeps its contents.
  if (flags & ImageLockModeRead) {
    for (int y = 0; y < r.Height; ++y) {
      BYTE* o = dst + (ptrdiff_t)y * stride;
      for (int x = 0; x < r.Width; ++x) {
        uint32_t p = pix_[(size_t)(r.Y + y) * width_ + r.X + x];
        uint32_t a = p >> 24;
        // Straight ARGB needs the premultiplication undone. At alpha 128 a stored 100 becomes 100
        // * 255 / 128 = 199, so a channel that began as 200 can lose a step on the way through.
        // The minimum guards against stored colours larger than their alpha, which a PARGB write
        // can leave behind.
        if (fmt == PixelFormat32bppARGB && a && a < 255)
          p = (a << 24) | (std::min<uint32_t>(((p >> 16) & 255) * 255 / a, 255) << 16) |
              (std::min<uint32_t>(((p >> 8) & 255) * 255 / a, 255) << 8) | std::min<uint32_t>((p & 255) * 255 / a, 255);
        else if (fmt == PixelFormat32bppARGB && a == 0)
          p = 0;
        if (bpp == 3) {
          o[x * 3] = p & 255;
          o[x * 3 + 1] = (p >> 8) & 255;
          o[x * 3 + 2] = (p >> 16) & 255;
        } else {
          memcpy(o + x * 4, &p, 4);
        }
      }
    }
  }
  data->Width = (UINT)r.Width;
  data->Height = (UINT)r.Height;
  data->Stride = stride;
  data->PixelFormat = fmt;
  data->Scan0 = dst;
  lock_rect_ = r;
  lock_flags_ = flags;
  lock_format_ = fmt;
  locked_ = true;
  return Ok;
}

// Expects the BitmapData filled by LockBits, as Scan0 and Stride are read from it, while the
// rectangle and format come from the values saved at lock time. Calling it without a lock gives
// WrongState.
Status Bitmap::UnlockBits(BitmapData* data) {
  if (!locked_ || !data) return WrongState;
  // The entire rectangle is written back, not just changed pixels, so code that locks for writing
  // without reading has to fill all of it. The conversions mirror those of the buffer constructor
  // and restore the premultiplied form.
  if (lock_flags_ & ImageLockModeWrite) {
    int bpp = lock_format_ == PixelFormat24bppRGB ? 3 : 4;
    const BYTE* src = (const BYTE*)data->Scan0;
    for (int y = 0; y < lock_rect_.Height; ++y) {
      const BYTE* s = src + (ptrdiff_t)y * data->Stride;
      for (int x = 0; x < lock_rect_.Width; ++x) {
        uint32_t p;
        if (bpp == 3) {
          p = 0xFF000000u | ((uint32_t)s[x * 3 + 2] << 16) | ((uint32_t)s[x * 3 + 1] << 8) | s[x * 3];
        } else {
          memcpy(&p, s + x * 4, 4);
          if (lock_format_ == PixelFormat32bppRGB) p |= 0xFF000000u;
          if (lock_format_ == PixelFormat32bppARGB) {
            uint32_t a = p >> 24;
            p = (a << 24) | ((((p >> 16) & 255) * a / 255) << 16) | ((((p >> 8) & 255) * a / 255) << 8) | ((p & 255) * a / 255);
          }
        }
        pix_[(size_t)(lock_rect_.Y + y) * width_ + lock_rect_.X + x] = p;
      }
    }
  }
  locked_ = false;
  // This ends the life of the internal buffer, so a Scan0 pointer into it must not be used
  // afterwards.
  lock_buf_.clear();
  return Ok;
}

Status Bitmap::GetPixel(INT x, INT y, Color* c) const {
  if (!c || x < 0 || y < 0 || x >= width_ || y >= height_) return InvalidParameter;
  uint32_t p = pix_[(size_t)y * width_ + x];
  uint32_t a = p >> 24;
  // Colours are returned with straight alpha. Values of 0 and 255 need no division, and excluding
  // 0 also avoids dividing by zero.
  if (a && a < 255)
    p = (a << 24) | (std::min<uint32_t>(((p >> 16) & 255) * 255 / a, 255) << 16) |
        (std::min<uint32_t>(((p >> 8) & 255) * 255 / a, 255) << 8) | std::min<uint32_t>((p & 255) * 255 / a, 255);
  *c = Color(p);
  return Ok;
}
Status Bitmap::SetPixel(INT x, INT y, const Color& c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return InvalidParameter;
  uint32_t a = c.GetA();
  // The colour arrives with straight alpha and is stored premultiplied; half-transparent red (128,
  // 255, 0, 0) is kept as (128, 128, 0, 0).
  pix_[(size_t)y * width_ + x] = (a << 24) | ((c.GetR() * a / 255) << 16) | ((c.GetG() * a / 255) << 8) | (c.GetB() * a / 255);
  return Ok;
}
// Builds a new 32-bit DIB and writes the image over the background colour into it. The handle is
// not retained by the bitmap, so the caller has to delete it. Rows are written back to back
// starting at bits, in the order of pix_.
Status Bitmap::GetHBITMAP(const Color& bg, HBITMAP* out) const {
  if (!out || status_ != Ok) return InvalidParameter;
  void* bits = nullptr;
  *out = plat::gdi_create_dib32(width_, height_, true, &bits);
  if (!*out) return OutOfMemory;
  uint32_t* d = (uint32_t*)bits;
  uint32_t ba = bg.GetA();
  for (size_t i = 0; i < pix_.size(); ++i) {
    uint32_t p = pix_[i], a = p >> 24, inv = 255 - a;
    // A fully transparent background contributes nothing, so the premultiplied pixels are passed
    // on together with their alpha.
    if (ba == 0) {
      d[i] = p;
      continue;
    }
    // Source-over on a background that is premultiplied on the fly. A pixel with alpha 128 and red
    // 100 over opaque white gives 100 + 255 * 127 / 255 = 227, and its alpha becomes 128 + 127 =
    // 255.
    uint32_t r = ((p >> 16) & 255) + bg.GetR() * ba / 255 * inv / 255;
    uint32_t g = ((p >> 8) & 255) + bg.GetG() * ba / 255 * inv / 255;
    uint32_t b = (p & 255) + bg.GetB() * ba / 255 * inv / 255;
    uint32_t oa = a + ba * inv / 255;
    d[i] = (std::min(oa, 255u) << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
  }
  return Ok;
}
Status Bitmap::GetHICON(HICON* out) const {
  if (!out || status_ != Ok) return InvalidParameter;
  plat::DecodedImage d;
  d.width = width_;
  d.height = height_;
  d.has_alpha = true;
  d.pixels = pix_;
  // A DecodedImage carries straight alpha, as premultiply_into shows, so the copy is converted
  // back before the icon is made. The bitmap's own pixels are not altered.
  for (auto& p : d.pixels) {
    uint32_t a = p >> 24;
    if (a && a < 255)
      p = (a << 24) | (std::min<uint32_t>(((p >> 16) & 255) * 255 / a, 255) << 16) |
          (std::min<uint32_t>(((p >> 8) & 255) * 255 / a, 255) << 8) | std::min<uint32_t>((p & 255) * 255 / a, 255);
  }
  *out = plat::gdi_icon_from_image(d, false);
  return *out ? Ok : GenericError;
}

// ---------------------------------------------------------------- Graphics
struct Graphics::Target {
  // either a DC's bitmap or an image's pixels
  HDC hdc = nullptr;
  std::shared_ptr<plat::gdi::DC> dc;
  Image* image = nullptr;
  // filled per operation
  uint8_t* top = nullptr;
  int w = 0, h = 0, stride = 0;
  double ox = 0, oy = 0;  // device offset of the logical origin
  Region clip;
};

Graphics::Graphics(HDC hdc) : target_(new Target) {
  target_->hdc = hdc;
  // The shared pointer keeps the DC object alive as long as this Graphics holds it. A handle that
  // yields no DC leaves an error status, which the drawing calls return.
  target_->dc = plat::gdi::get_dc(hdc);
  if (!target_->dc) status_ = InvalidParameter;
}
Graphics::Graphics(Image* image) : target_(new Target) {
  // Only the raw pointer is stored, so the image must outlive the Graphics; drawing writes
  // directly into its pixels.
  target_->image = image;
  if (!image || image->status_ != Ok || image->width_ <= 0) status_ = InvalidParameter;
}
Graphics::~Graphics() = default;

// Locks the target for one drawing operation: pixels, origin, clip.
struct Surface {
  // Held for as long as the Surface exists, so the DC cannot be changed by other threads between
  // opening the surface and the last pixel written. It stays empty for an image target, which has
  // no lock here.
  std::unique_lock<std::recursive_mutex> lock;
  uint32_t* row(int y) const { return reinterpret_cast<uint32_t*>(top + (ptrdiff_t)y * stride); }
  uint8_t* top = nullptr;
  int w = 0, h = 0, stride = 0;
  double ox = 0, oy = 0;
  Region clip;
  bool ok = false;
};

// Two outcomes must be told apart by callers: a null top means there is nothing to draw on and is
// reported as InvalidParameter, while ok = false with a valid top means the clip is empty, which
// counts as success without drawing.
static Surface open_surface(Graphics::Target& t, bool has_clip, const RectF& clip, const Matrix& xf) {
  Surface s;
  if (t.image) {
    Image* im = t.image;
    s.top = (uint8_t*)im->pix_.data();
    s.w = im->width_;
    s.h = im->height_;
    s.stride = im->width_ * 4;
    s.clip = Region::rect(0, 0, s.w, s.h);
  } else if (t.dc) {
    s.lock = std::unique_lock<std::recursive_mutex>(t.dc->m);
    auto b = t.dc->bitmap();
    if (!b) return s;
    s.top = b->top();
    s.w = b->width;
    s.h = b->height;
    s.stride = b->stride();
    plat::gdi::Matrix m = t.dc->xform();
    // The DC's own translation is handed on as ox and oy, and is added after the Graphics
    // transform, so world coordinates follow the DC's logical origin.
    s.ox = m.dx;
    s.oy = m.dy;
    s.clip = t.dc->device_clip();
  } else {
    return s;
  }
  if (has_clip) {
    // the clip rectangle is in world coordinates; use its transformed bounding box
    double xs[4] = {clip.X, clip.X + clip.Width, clip.X, clip.X + clip.Width};
    double ys[4] = {clip.Y, clip.Y, clip.Y + clip.Height, clip.Y + clip.Height};
    double x1 = 1e18, y1 = 1e18, x2 = -1e18, y2 = -1e18;
    // All four corners are transformed because after a rotation or mirroring any of them can be
    // the outermost. The edges are then rounded to whole pixels: 10.4 to 15.4 clips to columns 10
    // up to but not including 15. The result can only shrink the existing clip, since the two
    // regions are intersected.
    for (int i = 0; i < 4; ++i) {
      REAL px = (REAL)xs[i], py = (REAL)ys[i];
      xf.TransformPoint(&px, &py);
      x1 = std::min<double>(x1, px + s.ox);
      y1 = std::min<double>(y1, py + s.oy);
      x2 = std::max<double>(x2, px + s.ox);
      y2 = std::max<double>(y2, py + s.oy);
    }
    s.clip = Region::combine(s.clip, Region::rect((int)std::lround(x1), (int)std::lround(y1), (int)std::lround(x2), (int)std::lround(y2)), RGN_AND);
  }
  s.ok = !s.clip.empty();
  return s;
}

Status Graphics::SetClip(const Rect& rc) { return SetClip(RectF(rc)); }
Status Graphics::SetClip(const RectF& rc) {
  // The rectangle is stored as given and is mapped by open_surface on each drawing call, with the
  // transform in force at that moment.
  has_clip_ = true;
  clip_ = rc;
  return Ok;
}
Status Graphics::ResetClip() {
  has_clip_ = false;
  return Ok;
}

// Source colour at a device pixel for a brush (premultiplied 0xAARRGGBB).
struct BrushSampler {
  bool solid = true;
  uint32_t color = 0;
  const LinearGradientBrush* lg = nullptr;
  // Gradient start, direction and squared length in device pixels. They are set only for a
  // gradient, and at() does not read them while solid is true.
  double x1, y1, dx, dy, len2;
  static uint32_t premul(const Color& c) {
    uint32_t a = c.GetA();
    return (a << 24) | ((c.GetR() * a / 255) << 16) | ((c.GetG() * a / 255) << 8) | (c.GetB() * a / 255);
  }
  // Prepares the brush once per drawing call, so that at() has little to do per pixel. Unsupported
  // brush kinds and null return false, which callers turn into NotImplemented. A gradient brush is
  // kept by pointer and must outlive the sampler.
  bool init(const Brush* b, const Matrix& xf, double ox, double oy) {
    if (auto* s = dynamic_cast<const SolidBrush*>(b)) {
      color = premul(s->color_);
      return true;
    }
    if (auto* g = dynamic_cast<const LinearGradientBrush*>(b)) {
      solid = false;
      lg = g;
      REAL ax = g->p1_.X, ay = g->p1_.Y, bx = g->p2_.X, by = g->p2_.Y;
      xf.TransformPoint(&ax, &ay);
      xf.TransformPoint(&bx, &by);
      x1 = ax + ox;
      y1 = ay + oy;
      dx = bx - ax;
      dy = by - ay;
      len2 = dx * dx + dy * dy;
      // Both ends fall on one point, so the division in at() would be by zero; the first colour is
      // used throughout instead.
      if (len2 <= 0) {
        solid = true;
        color = premul(g->c1_);
      }
      return true;
    }
    return false;
  }
  uint32_t at(int x, int y) const {
    if (solid) return color;
    // Projects the pixel's centre on the gradient line: 0 is the first end, 1 the second. For a
    // horizontal line of length 100 starting at 0, the pixel at x = 24 gives 24.5 * 100 / 10000 =
    // 0.245.
    double t = ((x + 0.5 - x1) * dx + (y + 0.5 - y1) * dy) / len2;
    if (lg->wrap_ == WrapModeClamp) {
      t = std::clamp(t, 0.0, 1.0);
    } else {
      // Outside 0 to 1 the gradient repeats, and the flip modes mirror every odd tile so that the
      // colours meet without a jump. For t = 1.25 the fraction 0.25 lies in tile 1 and becomes
      // 0.75; for t = -0.25 the fraction 0.75 lies in tile -1 and becomes 0.25.
      double f = t - std::floor(t);
      if (lg->wrap_ == WrapModeTileFlipX || lg->wrap_ == WrapModeTileFlipXY) {
        if ((int64_t)std::floor(t) % 2 != 0) f = 1 - f;
      }
      t = f;
    }
    const Color &a = lg->c1_, &b = lg->c2_;
    // The colours are mixed with straight alpha and premultiplied only afterwards. The bytes are
    // promoted to int, so a falling channel gives a negative difference rather than wrapping. From
    // 0 to 255 at t = 0.25 the result is 64.
    auto mix = [&](BYTE p, BYTE q) { return (uint32_t)std::lround(p + (q - p) * t); };
    Color c((BYTE)mix(a.GetA(), b.GetA()), (BYTE)mix(a.GetR(), b.GetR()), (BYTE)mix(a.GetG(), b.GetG()),
            (BYTE)mix(a.GetB(), b.GetB()));
    return premul(c);
  }
};

static void composite(const Surface& s, const Mask& m, const BrushSampler& br, bool copy_mode) {
  // Walks the clip's bands and spans and cuts each to the mask's rectangle. Both use device
  // coordinates, with x0 and y0 as the mask's top left corner, so they must be subtracted to index
  // the mask but not the surface row.
  for (const auto& band : s.clip.bands) {
    int y1 = std::max(band.y1, m.y0), y2 = std::min(band.y2, m.y0 + m.h);
    for (int y = y1; y < y2; ++y) {
      uint32_t* row = s.row(y);
      const uint8_t* mr = &m.a[(size_t)(y - m.y0) * m.stride];
      for (const auto& sp : band.spans) {
        int x1 = std::max(sp.x1, m.x0), x2 = std::min(sp.x2, m.x0 + m.w);
        for (int x = x1; x < x2; ++x) {
          unsigned cov = mr[x - m.x0];
          // Pixels outside the shape stay untouched in both modes, and the brush is not evaluated
          // for them.
          if (!cov) continue;
          uint32_t src = br.at(x, y), d = row[x];
          uint32_t out = 0;
          // Copy mode replaces the pixel, alpha included, instead of blending by source alpha.
          // Partial coverage at the edges still mixes old and new: at 128 a channel of 255 over 0
          // gives 128.
          if (copy_mode) {
            for (int c = 0; c < 32; c += 8) {
              unsigned v = (((src >> c) & 255) * cov + ((d >> c) & 255) * (255 - cov) + 127) / 255;
              out |= v << c;
            }
          } else {
            // Coverage scales the source first, then the destination is weakened by what alpha is
            // left. An opaque 200 at coverage 128 over 100 gives 100 + 50 = 150. Adding 127 rounds
            // the divisions, and the minimum keeps an excess from spilling into the neighbouring
            // channel.
            unsigned sa = ((src >> 24) * cov + 127) / 255;
            unsigned inv = 255 - sa;
            for (int c = 0; c < 32; c += 8) {
              unsigned sv = c == 24 ? sa : (((src >> c) & 255) * cov + 127) / 255;
              unsigned v = sv + (((d >> c) & 255) * inv + 127) / 255;
              out |= std::min(v, 255u) << c;
            }
          }
          row[x] = out;
        }
      }
    }
  }
}

static bool aa_on(SmoothingMode m) {
  return m == SmoothingModeAntiAlias || m == SmoothingModeHighQuality || m == SmoothingModeAntiAlias8x8;
}

// Rasterises path ops (fill or stroke) in device space into a mask over the clip box.
static bool rasterise(const Surface& s, const GraphicsPath& p, const Matrix& xf, bool aa, PixelOffsetMode pom,
                      const Pen* pen, Mask* m) {
  RECT box = s.clip.box();
  // bound the mask by the path extents
  cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(tmp);
  // In the default offset modes whole coordinates mean pixel centres, while cairo puts them on
  // pixel corners, hence the shift by half a pixel. A line of width 1 at y = 10 is then centred on
  // 10.5 and fills row 10 exactly instead of half covering rows 9 and 10.
  double half = (pom == PixelOffsetModeHalf || pom == PixelOffsetModeHighQuality) ? 0 : 0.5;
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, xf.m_[0], xf.m_[1], xf.m_[2], xf.m_[3], xf.m_[4] + s.ox + half, xf.m_[5] + s.oy + half);
  cairo_set_matrix(cr, &cm);
  emit_path(cr, p);
  double x1, y1, x2, y2;
  // The path is already stored in device space, so with the identity matrix the extents come back
  // in device pixels, ready to be compared with the clip box.
  cairo_identity_matrix(cr);
  if (pen) {
    // Under the identity matrix the pen has to be scaled by hand: the root of the determinant's
    // magnitude gives the mean scale, and 2 is added as slack. A width of 3 at scale 2 gives 3 * 2
    // + 2 = 8.
    cairo_set_line_width(cr, std::max(pen->width_, 1.0f) * std::sqrt(std::fabs(xf.m_[0] * xf.m_[3] - xf.m_[1] * xf.m_[2])) + 2);
    cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
  } else {
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(tmp);
  if (x2 <= x1 && y2 <= y1 && !pen) return false;
  // The mask covers only the overlap of shape and clip, with two spare pixels around the shape, so
  // a small shape on a large surface stays cheap. No overlap returns false, which callers treat as
  // success with nothing to draw.
  RECT r{std::max<LONG>(box.left, (LONG)std::floor(x1) - 2), std::max<LONG>(box.top, (LONG)std::floor(y1) - 2),
         std::min<LONG>(box.right, (LONG)std::ceil(x2) + 2), std::min<LONG>(box.bottom, (LONG)std::ceil(y2) + 2)};
  if (r.left >= r.right || r.top >= r.bottom) return false;
  m->alloc(r.left, r.top, r.right - r.left, r.bottom - r.top);
  MaskCanvas c(*m, aa);
  cairo_matrix_t mm;
  // The same transform as for the extents, moved by the mask's corner so that its first pixel
  // matches device position (x0, y0).
  cairo_matrix_init(&mm, xf.m_[0], xf.m_[1], xf.m_[2], xf.m_[3], xf.m_[4] + s.ox + half - m->x0,
                    xf.m_[5] + s.oy + half - m->y0);
  cairo_set_matrix(c.cr, &mm);
  emit_path(c.cr, p);
  if (pen) {
    cairo_set_line_width(c.cr, std::max(pen->width_, 0.0f) > 0 ? pen->width_ : 1.0);
    // A pen without width draws one device pixel at any zoom. The matrix may be reset here because
    // the path points were converted when they were added; only the pen's shape depends on it now.
    if (pen->width_ <= 0) {
      cairo_identity_matrix(c.cr);
      cairo_set_line_width(c.cr, 1);
    }
    cairo_set_line_cap(c.cr, pen->start_cap_ == LineCapRound ? CAIRO_LINE_CAP_ROUND
                             : pen->start_cap_ == LineCapSquare ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(c.cr, pen->join_ == LineJoinRound ? CAIRO_LINE_JOIN_ROUND
                              : pen->join_ == LineJoinBevel ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER);
    double w = pen->width_ > 0 ? pen->width_ : 1;
    std::vector<double> dash;
    // Dash lengths are multiples of the pen width, alternating on and off: a dashed pen of width 2
    // draws 6 and skips 2. Other styles leave the vector empty and the line solid.
    switch (pen->dash_) {
      case DashStyleDash: dash = {3 * w, w}; break;
      case DashStyleDot: dash = {w, w}; break;
      case DashStyleDashDot: dash = {3 * w, w, w, w}; break;
      case DashStyleDashDotDot: dash = {3 * w, w, w, w, w, w}; break;
      default: break;
    }
    if (!dash.empty()) cairo_set_dash(c.cr, dash.data(), (int)dash.size(), 0);
    cairo_stroke(c.cr);
  } else {
    cairo_set_fill_rule(c.cr, p.fill_mode_ == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(c.cr);
  }
  return true;
}

// Common end of the fill calls: open the surface, prepare the brush, rasterise a coverage mask,
// composite. The Surface lives to the end of the function, so the DC lock spans all of these
// steps. An empty clip or a shape outside it returns Ok.
Status Graphics::fill_ops(const Brush* br, const GraphicsPath& p) {
  if (!br) return InvalidParameter;
  if (status_ != Ok) return status_;
  Surface s = open_surface(*target_, has_clip_, clip_, xf_);
  if (!s.top) return InvalidParameter;
  if (!s.ok) return Ok;
  BrushSampler bs;
  if (!bs.init(br, xf_, s.ox, s.oy)) return NotImplemented;
  Mask m;
  if (!rasterise(s, p, xf_, aa_on(smoothing_), pixel_offset_, nullptr, &m)) return Ok;
  composite(s, m, bs, comp_mode_ == CompositingModeSourceCopy);
  return Ok;
}

Status Graphics::stroke_ops(const Pen* pen, const GraphicsPath& p) {
  if (!pen) return InvalidParameter;
  if (status_ != Ok) return status_;
  Surface s = open_surface(*target_, has_clip_, clip_, xf_);
  if (!s.top) return InvalidParameter;
  if (!s.ok) return Ok;
  BrushSampler bs;
  // A brush takes precedence over the plain colour. Without one the sampler keeps its default of
  // solid, so setting the colour is enough.
  if (pen->brush_) {
    if (!bs.init(pen->brush_, xf_, s.ox, s.oy)) return NotImplemented;
  } else {
    bs.color = BrushSampler::premul(pen->color_);
  }
  Mask m;
  if (!rasterise(s, p, xf_, aa_on(smoothing_), pixel_offset_, pen, &m)) return Ok;
  composite(s, m, bs, comp_mode_ == CompositingModeSourceCopy);
  return Ok;
}

Status Graphics::Clear(const Color& c) {
  if (status_ != Ok) return status_;
  // The rectangle from SetClip is not passed on, so the clear is bounded by the target and, for a
  // DC, by the DC's own clip region. Pixels are overwritten with the premultiplied colour, alpha
  // included, not blended.
  Surface s = open_surface(*target_, false, clip_, xf_);
  if (!s.top) return InvalidParameter;
  uint32_t v = BrushSampler::premul(c);
  for (auto& band : s.clip.bands)
    for (int y = band.y1; y < band.y2; ++y)
      for (auto& sp : band.spans) std::fill(s.row(y) + sp.x1, s.row(y) + sp.x2, v);
  return Ok;
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
  GraphicsPath p;
  p.AddLine(x1, y1, x2, y2);
  return stroke_ops(pen, p);
}
Status Graphics::DrawLines(const Pen* pen, const PointF* pts, INT n) {
  if (!pts || n < 2) return InvalidParameter;
  GraphicsPath p;
  p.AddLines(pts, n);
  return stroke_ops(pen, p);
}
Status Graphics::DrawLines(const Pen* pen, const Point* pts, INT n) {
  if (!pts || n < 2) return InvalidParameter;
  GraphicsPath p;
  p.AddLines(pts, n);
  return stroke_ops(pen, p);
}
Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL w, REAL h) {
  GraphicsPath p;
  p.AddRectangle(RectF(x, y, w, h));
  return stroke_ops(pen, p);
}
Status Graphics::FillRectangle(const Brush* br, REAL x, REAL y, REAL w, REAL h) {
  GraphicsPath p;
  p.AddRectangle(RectF(x, y, w, h));
  return fill_ops(br, p);
}
Status Graphics::DrawEllipse(const Pen* pen, REAL x, REAL y, REAL w, REAL h) {
  GraphicsPath p;
  // A width or height of zero or less makes AddEllipse fail; the call then succeeds without
  // drawing. Arcs and pies are handled in the same way.
  if (p.AddEllipse(x, y, w, h) != Ok) return Ok;
  return stroke_ops(pen, p);
}
Status Graphics::FillEllipse(const Brush* br, REAL x, REAL y, REAL w, REAL h) {
  GraphicsPath p;
  if (p.AddEllipse(x, y, w, h) != Ok) return Ok;
  return fill_ops(br, p);
}
Status Graphics::DrawArc(const Pen* pen, REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
  GraphicsPath p;
  if (p.AddArc(x, y, w, h, start, sweep) != Ok) return Ok;
  return stroke_ops(pen, p);
}
Status Graphics::DrawPie(const Pen* pen, REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
  GraphicsPath p;
  if (p.AddPie(x, y, w, h, start, sweep) != Ok) return Ok;
  return stroke_ops(pen, p);
}
Status Graphics::FillPie(const Brush* br, REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
  GraphicsPath p;
  if (p.AddPie(x, y, w, h, start, sweep) != Ok) return Ok;
  return fill_ops(br, p);
}
Status Graphics::DrawPolygon(const Pen* pen, const PointF* pts, INT n) {
  GraphicsPath p;
  // AddPolygon does the checking, so a null pointer or fewer than three points is reported as an
  // error, unlike an empty ellipse.
  if (p.AddPolygon(pts, n) != Ok) return InvalidParameter;
  return stroke_ops(pen, p);
}
Status Graphics::DrawPolygon(const Pen* pen, const Point* pts, INT n) {
  GraphicsPath p;
  if (p.AddPolygon(pts, n) != Ok) return InvalidParameter;
  return stroke_ops(pen, p);
}
Status Graphics::FillPolygon(const Brush* br, const PointF* pts, INT n) {
  GraphicsPath p;
  if (p.AddPolygon(pts, n) != Ok) return InvalidParameter;
  return fill_ops(br, p);
}
Status Graphics::FillPolygon(const Brush* br, const Point* pts, INT n) {
  GraphicsPath p;
  if (p.AddPolygon(pts, n) != Ok) return InvalidParameter;
  return fill_ops(br, p);
}
Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path) {
  if (!path) return InvalidParameter;
  return stroke_ops(pen, *path);
}
Status Graphics::FillPath(const Brush* br, const GraphicsPath* path) {
  if (!path) return InvalidParameter;
  return fill_ops(br, *path);
}

Status Graphics::DrawImage(Image* image, INT x, INT y) { return DrawImage(image, (REAL)x, (REAL)y); }
Status Graphics::DrawImage(Image* image, REAL x, REAL y) {
  if (!image) return InvalidParameter;
  return DrawImage(image, RectF(x, y, (REAL)image->width_, (REAL)image->height_), 0, 0, (REAL)image->width_,
                   (REAL)image->height_, UnitPixel);
}
Status Graphics::DrawImage(Image* image, INT x, INT y, INT w, INT h) {
  return DrawImage(image, (REAL)x, (REAL)y, (REAL)w, (REAL)h);
}
Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL w, REAL h) {
  if (!image) return InvalidParameter;
  return DrawImage(image, RectF(x, y, w, h), 0, 0, (REAL)image->width_, (REAL)image->height_, UnitPixel);
}
Status Graphics::DrawImage(Image* image, const Rect& d) { return DrawImage(image, RectF(d)); }
Status Graphics::DrawImage(Image* image, const RectF& d) {
  if (!image) return InvalidParameter;
  return DrawImage(image, d, 0, 0, (REAL)image->width_, (REAL)image->height_, UnitPixel);
}
Status Graphics::DrawImage(Image* image, const Rect& d, INT sx, INT sy, INT sw, INT sh, Unit u, const void* a) {
  return DrawImage(image, RectF(d), (REAL)sx, (REAL)sy, (REAL)sw, (REAL)sh, u, a);
}
// The other overloads end here. The source rectangle is scaled into a temporary premultiplied
// picture of the affected device area, which is then laid over the target within the clip.
Status Graphics::DrawImage(Image* image, const RectF& d, REAL sx, REAL sy, REAL sw, REAL sh, Unit unit, const void*) {
  if (!image || image->status_ != Ok || image->width_ <= 0) return InvalidParameter;
  if (unit != UnitPixel && unit != UnitWorld) return NotImplemented;
  if (status_ != Ok) return status_;
  // Empty rectangles draw nothing, and leaving early also avoids dividing by a zero source size
  // below. Negative destination sizes pass this test and mirror the image through a negative
  // scale.
  if (sw == 0 || sh == 0 || d.Width == 0 || d.Height == 0) return Ok;
  Surface s = open_surface(*target_, has_clip_, clip_, xf_);
  if (!s.top) return InvalidParameter;
  if (!s.ok) return Ok;
  RECT box = s.clip.box();
  {
    // only the device pixels the destination rectangle touches
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    // All four corners go through the transform, since rotation or mirroring can make any of them
    // the extreme one.
    for (double cx : {(double)d.X, (double)d.X + d.Width})
      for (double cy : {(double)d.Y, (double)d.Y + d.Height}) {
        double X = xf_.m_[0] * cx + xf_.m_[2] * cy + xf_.m_[4] + s.ox, Y = xf_.m_[1] * cx + xf_.m_[3] * cy + xf_.m_[5] + s.oy;
        x0 = std::min(x0, X), x1 = std::max(x1, X), y0 = std::min(y0, Y), y1 = std::max(y1, Y);
      }
    if (x0 > -1e9 && y0 > -1e9 && x1 < 1e9 && y1 < 1e9) {  // false for NaN as well
      box.left = std::max<LONG>(box.left, (LONG)std::floor(x0) - 1);
      box.top = std::max<LONG>(box.top, (LONG)std::floor(y0) - 1);
      box.right = std::min<LONG>(box.right, (LONG)std::ceil(x1) + 1);
      box.bottom = std::min<LONG>(box.bottom, (LONG)std::ceil(y1) + 1);
      if (box.left >= box.right || box.top >= box.bottom) return Ok;
    }
  }
  int bw = box.right - box.left, bh = box.bottom - box.top;
  // draw the image into a premultiplied temp over that box, then composite it
  cairo_surface_t* src = cairo_image_surface_create_for_data((unsigned char*)image->pix_.data(), CAIRO_FORMAT_ARGB32,
                                                             image->width_, image->height_, image->width_ * 4);
  // A new cairo image surface starts fully transparent, so pixels the image does not reach carry
  // alpha 0 and leave the target as it is. The source surface above wraps the image's own pixels
  // without copying, so they must stay in place until it is destroyed.
  cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bw, bh);
  cairo_t* cr = cairo_create(tmp);
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, xf_.m_[0], xf_.m_[1], xf_.m_[2], xf_.m_[3], xf_.m_[4] + s.ox - box.left, xf_.m_[5] + s.oy - box.top);
  cairo_set_matrix(cr, &cm);
  cairo_rectangle(cr, d.X, d.Y, d.Width, d.Height);
  cairo_clip(cr);
  // Read for a source point, the steps run backwards: subtract the source origin, scale, add the
  // destination origin. With sx = 5, a source width of 10 drawn 20 wide at 100, column 7 lands at
  // (7 - 5) * 2 + 100 = 104.
  cairo_translate(cr, d.X, d.Y);
  cairo_scale(cr, d.Width / sw, d.Height / sh);
  cairo_translate(cr, -sx, -sy);
  cairo_set_source_surface(cr, src, 0, 0);
  // The filter and the extend mode belong to the current source pattern, so they have to be set
  // after the source surface is chosen.
  cairo_pattern_set_filter(cairo_get_source(cr), interp_ == InterpolationModeNearestNeighbor ? CAIRO_FILTER_NEAREST
                                                 : (interp_ == InterpolationModeHighQualityBicubic ||
                                                    interp_ == InterpolationModeHighQuality)
                                                     ? CAIRO_FILTER_BEST
                                                     : CAIRO_FILTER_GOOD);
  // Repeats the border pixels beyond the image, so filtering at the edges does not mix in
  // transparency; the clip set earlier stops the repeated pixels from showing outside the
  // destination.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Cairo may still have drawing pending, and the pixels must not be read directly before a flush.
  cairo_surface_flush(tmp);
  const uint8_t* tp = cairo_image_surface_get_data(tmp);
  int ts = cairo_image_surface_get_stride(tmp);
  for (auto& band : s.clip.bands)
    for (int y = std::max<int>(band.y1, box.top); y < std::min<int>(band.y2, box.bottom); ++y) {
      uint32_t* row = s.row(y);
      const uint32_t* trow = (const uint32_t*)(tp + (ptrdiff_t)(y - box.top) * ts);
      for (auto& sp : band.spans) {
        int xa = std::max<int>(sp.x1, box.left), xb = std::min<int>(sp.x2, box.right);
        if (xa >= xb) continue;
        // over_row does plain source-over, so copy mode has to take the loop below.
        if (comp_mode_ != CompositingModeSourceCopy && plat::gdi::fast_blits()) {
          // premultiplied: a transparent pixel is 0 and leaves the destination as it is
          plat::gdi::over_row(row + xa, trow + (xa - box.left), xb - xa, 255);
          continue;
        }
        for (int x = xa; x < xb; ++x) {
          uint32_t p = trow[x - box.left];
          uint32_t a = p >> 24;
          if (!a) continue;
          if (a == 255 || comp_mode_ == CompositingModeSourceCopy) {
            row[x] = p;
            continue;
          }
          uint32_t dp = row[x], out = 0;
          // The source is already premultiplied, so only the destination is scaled. With alpha
          // 128, a source of 100 over 200 gives 100 + 100 = 200.
          for (int c = 0; c < 32; c += 8) out |= std::min(((p >> c) & 255) + (((dp >> c) & 255) * (255 - a) + 127) / 255, 255u) << c;
          row[x] = out;
        }
      }
    }
  cairo_surface_destroy(tmp);
  cairo_surface_destroy(src);
  return Ok;
}

Status Graphics::DrawString(const WCHAR* s, INT n, const Font* font, const PointF& origin, const Brush* br) {
  // A rectangle of size zero stands for a bare origin: string_layout then sets no wrap width, and
  // DrawString neither aligns the text nor clips it to the rectangle.
  return DrawString(s, n, font, RectF(origin.X, origin.Y, 0, 0), nullptr, br);
}
Status Graphics::DrawString(const WCHAR* s, INT n, const Font* font, const PointF& origin, const StringFormat* fmt,
                            const Brush* br) {
  return DrawString(s, n, font, RectF(origin.X, origin.Y, 0, 0), fmt, br);
}

static PangoLayout* string_layout(const WCHAR* s, INT n, const Font* font, const RectF& lay, const StringFormat* fmt) {
  // The font map is created once and shared by all layouts, so callers must hold the text mutex,
  // as DrawString and MeasureString do. The caller owns the returned layout and releases it with
  // g_object_unref.
  static PangoFontMap* fm = [] {
    PangoFontMap* m = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(m), 96.0);
    return m;
  }();
  PangoContext* ctx = pango_font_map_create_context(fm);
  PangoLayout* l = pango_layout_new(ctx);
  // The layout holds its own reference to the context, so this one can be dropped at once.
  g_object_unref(ctx);
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, font->family_.c_str());
  // The absolute size is in device units and bypasses the font map's resolution, because
  // pixel_size has already converted to pixels; a size in points would be scaled a second time.
  pango_font_description_set_absolute_size(d, font->pixel_size() * PANGO_SCALE);
  if (font->style_ & FontStyleBold) pango_font_description_set_weight(d, PANGO_WEIGHT_BOLD);
  if (font->style_ & FontStyleItalic) pango_font_description_set_style(d, PANGO_STYLE_ITALIC);
  pango_layout_set_font_description(l, d);
  pango_font_description_free(d);
  std::string u = utf8_of(s, n);
  pango_layout_set_text(l, u.data(), (int)u.size());
  if (lay.Width > 0 && !(fmt && (fmt->flags_ & StringFormatFlagsNoWrap))) {
    pango_layout_set_width(l, (int)(lay.Width * PANGO_SCALE));
    pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
  }
  if (fmt && lay.Width > 0) {
    pango_layout_set_alignment(l, fmt->align_ == StringAlignmentCenter ? PANGO_ALIGN_CENTER
                                  : fmt->align_ == StringAlignmentFar ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
  }
  return l;
}

// Text is drawn as a coverage mask and then coloured by composite, which lets gradient brushes
// work on it. The blend is source-over regardless of the compositing mode, as copy_mode is passed
// as false.
Status Graphics::DrawString(const WCHAR* s, INT n, const Font* font, const RectF& lay, const StringFormat* fmt,
                            const Brush* br) {
  if (!s || !font || !br || !font->ok_) return InvalidParameter;
  if (status_ != Ok) return status_;
  // the DC first, then text: the order the GDI text functions take them
  Surface surf = open_surface(*target_, has_clip_ || lay.Width > 0, lay.Width > 0 ? lay : clip_, xf_);
  if (!surf.top) return InvalidParameter;
  if (!surf.ok) return Ok;
  std::lock_guard<std::mutex> tl(plat::gdi::text_mutex());
  BrushSampler bs;
  if (!bs.init(br, xf_, surf.ox, surf.oy)) return NotImplemented;
  PangoLayout* l = string_layout(s, n, font, lay, fmt);
  int pw, ph;
  pango_layout_get_pixel_size(l, &pw, &ph);
  double y = lay.Y;
  // Vertical alignment is done by hand because pango aligns lines only horizontally. Text 20 high
  // in a rectangle of 100 moves down by 40 when centred and by 80 when set to the far edge.
  if (fmt && lay.Height > 0) {
    if (fmt->line_align_ == StringAlignmentCenter) y += (lay.Height - ph) / 2;
    else if (fmt->line_align_ == StringAlignmentFar) y += lay.Height - ph;
  }
  RECT box = surf.clip.box();
  Mask m;
  m.alloc(box.left, box.top, box.right - box.left, box.bottom - box.top);
  {
    // The single-bit hints turn antialiasing off. The inner block destroys the canvas before
    // composite reads the mask.
    MaskCanvas c(m, text_hint_ != TextRenderingHintSingleBitPerPixel && text_hint_ != TextRenderingHintSingleBitPerPixelGridFit);
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, xf_.m_[0], xf_.m_[1], xf_.m_[2], xf_.m_[3], xf_.m_[4] + surf.ox - m.x0, xf_.m_[5] + surf.oy - m.y0);
    cairo_set_matrix(c.cr, &cm);
    cairo_move_to(c.cr, lay.X, y);
    pango_cairo_show_layout(c.cr, l);
  }
  g_object_unref(l);
  composite(surf, m, bs, false);
  return Ok;
}

// Uses the same layout as DrawString, so measured and drawn line breaks agree. No surface is
// opened, only the text lock is taken, and the size is in layout pixels without the world
// transform.
Status Graphics::MeasureString(const WCHAR* s, INT n, const Font* font, const RectF& lay, const StringFormat* fmt,
                               RectF* bounds, INT* fitted, INT* lines) const {
  if (!s || !font || !bounds) return InvalidParameter;
  std::lock_guard<std::mutex> tl(plat::gdi::text_mutex());
  PangoLayout* l = string_layout(s, n, font, lay, fmt);
  int pw, ph;
  pango_layout_get_pixel_size(l, &pw, &ph);
  *bounds = RectF(lay.X, lay.Y, (REAL)pw, (REAL)ph);
  if (fitted) {
    int len = n;
    if (len < 0) {
      len = 0;
      while (s[len]) ++len;
    }
    *fitted = len;
  }
  if (lines) *lines = pango_layout_get_line_count(l);
  g_object_unref(l);
  return Ok;
}
Status Graphics::MeasureString(const WCHAR* s, INT n, const Font* font, const PointF& o, RectF* bounds) const {
  return MeasureString(s, n, font, RectF(o.X, o.Y, 0, 0), nullptr, bounds);
}

// For a DC target this is the original handle. For an image the pixels are copied into a DIB
// selected into a temporary DC, so GDI drawing reaches the image only when ReleaseHDC copies it
// back. A second call before that returns null.
HDC Graphics::GetHDC() {
  if (target_->dc) return target_->hdc;
  if (!target_->image || temp_hdc_) return nullptr;
  void* bits = nullptr;
  HBITMAP b = plat::gdi_create_dib32(target_->image->width_, target_->image->height_, true, &bits);
  memcpy(bits, target_->image->pix_.data(), target_->image->pix_.size() * 4);
  temp_hdc_ = CreateCompatibleDC(nullptr);
  SelectObject(temp_hdc_, b);
  return temp_hdc_;
}
void Graphics::ReleaseHDC(HDC hdc) {
  // Only the temporary DC made by GetHDC is handled; a handle returned for a DC target passes
  // through untouched, since it belongs to the caller.
  if (!temp_hdc_ || hdc != temp_hdc_) return;
  HBITMAP b = plat::gdi_dc_bitmap(temp_hdc_);
  plat::DibPixels p;
  if (plat::gdi_bitmap_pixels(b, &p))
    for (int y = 0; y < p.height; ++y)
      memcpy(&target_->image->pix_[(size_t)y * p.width], plat::gdi_pixel_row(p, y), (size_t)p.width * 4);
  HGDIOBJ old = SelectObject(temp_hdc_, GetStockObject(DEFAULT_GUI_FONT));
  (void)old;
  // The DC goes first, because a bitmap cannot be deleted while it is selected into one. Clearing
  // temp_hdc_ then allows GetHDC to be called again.
  DeleteDC(temp_hdc_);
  DeleteObject(b);
  temp_hdc_ = nullptr;
}

}  // namespace Gdiplus
