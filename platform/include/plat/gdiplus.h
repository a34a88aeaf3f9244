// GDI+ (flat C++ classes of namespace Gdiplus), drawn with anti-aliasing on the layer's
// 32-bit premultiplied surfaces.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "wintypes.h"
#include "wingdi.h"
#include "gdi_stream.h"

namespace Gdiplus {

typedef float REAL;
typedef DWORD ARGB;
typedef INT PixelFormat;

// Zero means success, so a Status can be tested as a boolean for failure. Many inline setters
// below return Ok whatever they are given, because they only store a value; what went wrong in an
// Image, FontFamily, Font or Graphics is read from its GetLastStatus.
enum Status {
  Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3, ObjectBusy = 4,
  InsufficientBuffer = 5, NotImplemented = 6, Win32Error = 7, WrongState = 8, Aborted = 9,
  FileNotFound = 10, ValueOverflow = 11, AccessDenied = 12, UnknownImageFormat = 13,
  FontFamilyNotFound = 14, FontStyleNotFound = 15, NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17, GdiplusNotInitialized = 18, PropertyNotFound = 19,
  PropertyNotSupported = 20
};

struct GdiplusStartupInput {
  UINT32 GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
  // All three parameters have defaults, so this is the default constructor too. GdiplusVersion is
  // not among them and stays 1 unless the caller assigns the field afterwards.
  GdiplusStartupInput(void* cb = nullptr, BOOL bg = FALSE, BOOL codecs = FALSE)
      : DebugEventCallback(cb), SuppressBackgroundThread(bg), SuppressExternalCodecs(codecs) {}
};
struct GdiplusStartupOutput {
  void* NotificationHook = nullptr;
  void* NotificationUnhook = nullptr;
};
// The token written here is what GdiplusShutdown takes back. GDI+ expects this call before other
// use of the library, and its objects to be destroyed before the shutdown, so a Graphics or Bitmap
// on the stack should go out of scope first.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

enum SmoothingMode {
  SmoothingModeInvalid = -1, SmoothingModeDefault = 0, SmoothingModeHighSpeed = 1,
  SmoothingModeHighQuality = 2, SmoothingModeNone = 3, SmoothingModeAntiAlias = 4,
  // SmoothingModeAntiAlias8x4 is another name for the value 4, so a switch cannot have a case for
  // it and for SmoothingModeAntiAlias as well.
  SmoothingModeAntiAlias8x4 = SmoothingModeAntiAlias, SmoothingModeAntiAlias8x8 = 5
};
enum InterpolationMode {
  InterpolationModeInvalid = -1, InterpolationModeDefault = 0, InterpolationModeLowQuality = 1,
  InterpolationModeHighQuality = 2, InterpolationModeBilinear = 3, InterpolationModeBicubic = 4,
  InterpolationModeNearestNeighbor = 5, InterpolationModeHighQualityBilinear = 6,
  InterpolationModeHighQualityBicubic = 7
};
enum TextRenderingHint {
  TextRenderingHintSystemDefault = 0, TextRenderingHintSingleBitPerPixelGridFit = 1,
  TextRenderingHintSingleBitPerPixel = 2, TextRenderingHintAntiAliasGridFit = 3,
  TextRenderingHintAntiAlias = 4, TextRenderingHintClearTypeGridFit = 5
};
enum PixelOffsetMode {
  PixelOffsetModeInvalid = -1, PixelOffsetModeDefault = 0, PixelOffsetModeHighSpeed = 1,
  PixelOffsetModeHighQuality = 2, PixelOffsetModeNone = 3, PixelOffsetModeHalf = 4
};
enum CompositingMode { CompositingModeSourceOver = 0, CompositingModeSourceCopy = 1 };
enum CompositingQuality {
  CompositingQualityInvalid = -1, CompositingQualityDefault = 0, CompositingQualityHighSpeed = 1,
  CompositingQualityHighQuality = 2, CompositingQualityGammaCorrected = 3, CompositingQualityAssumeLinear = 4
};
enum LinearGradientMode {
  LinearGradientModeHorizontal = 0, LinearGradientModeVertical = 1,
  LinearGradientModeForwardDiagonal = 2, LinearGradientModeBackwardDiagonal = 3
};
// Alternate is the even-odd rule, winding the non-zero rule. For two nested rectangles drawn in
// the same direction, a point in the inner one crosses two edges: alternate leaves a hole there,
// winding fills it.
enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };
enum Unit {
  UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3, UnitInch = 4, UnitDocument = 5, UnitMillimeter = 6
};
// The values are bits to be combined: BoldItalic is 1 | 2 = 3, and bold with underline is 1 | 4 =
// 5, which has no enumerator. That is why Font takes and keeps the style as INT.
enum FontStyle {
  FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2, FontStyleBoldItalic = 3,
  FontStyleUnderline = 4, FontStyleStrikeout = 8
};
enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };
// The values are bits, so a lock for reading and writing is 1 | 2 = 3. LockBits therefore takes
// its flags as UINT and not as this enum.
enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };
enum ImageType { ImageTypeUnknown = 0, ImageTypeBitmap = 1, ImageTypeMetafile = 2 };
// The order matters as soon as two transforms are combined. In GDI+, after a translation by (10,
// 0), a prepended scale by 2 acts on the point first, so (1, 0) goes to (12, 0); an appended one
// acts last and gives (22, 0).
enum MatrixOrder { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };
enum DashStyle { DashStyleSolid = 0, DashStyleDash = 1, DashStyleDot = 2, DashStyleDashDot = 3, DashStyleDashDotDot = 4 };
enum LineCap { LineCapFlat = 0, LineCapSquare = 1, LineCapRound = 2, LineCapTriangle = 3 };
enum LineJoin { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2 };
enum WrapMode { WrapModeTile = 0, WrapModeTileFlipX = 1, WrapModeTileFlipY = 2, WrapModeTileFlipXY = 3, WrapModeClamp = 4 };

// The flags from here down sit above bit 15. Below them a format holds an index in its low byte
// and its bits per pixel in the next, so (format >> 8) & 0xFF gives the depth.
#define PixelFormatIndexed 0x00010000
#define PixelFormatGDI 0x00020000
#define PixelFormatAlpha 0x00040000
#define PixelFormatPAlpha 0x00080000
#define PixelFormatExtended 0x00100000
#define PixelFormatCanonical 0x00200000
#define PixelFormatUndefined 0
#define PixelFormatDontCare 0
#define PixelFormat1bppIndexed (1 | (1 << 8) | PixelFormatIndexed | PixelFormatGDI)
#define PixelFormat8bppIndexed (3 | (8 << 8) | PixelFormatIndexed | PixelFormatGDI)
#define PixelFormat24bppRGB (8 | (24 << 8) | PixelFormatGDI)
#define PixelFormat32bppRGB (9 | (32 << 8) | PixelFormatGDI)
// Straight alpha: the colour channels are independent of the alpha. The value works out as 10 |
// 0x2000 | 0x40000 | 0x20000 | 0x200000 = 0x26200A, and its second byte 0x20 gives 32 bits per
// pixel.
#define PixelFormat32bppARGB (10 | (32 << 8) | PixelFormatAlpha | PixelFormatGDI | PixelFormatCanonical)
// The PAlpha flag sets premultiplied colours apart from PixelFormat32bppARGB. Half-transparent red
// is 0x80FF0000 there and 0x80800000 here, so pixels cannot be passed between the two without
// conversion.
#define PixelFormat32bppPARGB (11 | (32 << 8) | PixelFormatAlpha | PixelFormatPAlpha | PixelFormatGDI)

// One 32-bit value in the order 0xAARRGGBB. A COLORREF has red in its low byte and no alpha, so
// the two must be exchanged through SetFromCOLORREF and ToCOLORREF, not by copying the number.
class Color {
 public:
  Color() : argb_(0xFF000000u) {}
  Color(BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(255, r, g, b)) {}
  Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(a, r, g, b)) {}
  // Takes the number as it stands, alpha included: 0x00FF0000 is a red that is fully transparent.
  // Not being explicit, it also lets constants such as Color::Red be passed where a Color is
  // expected.
  Color(ARGB argb) : argb_(argb) {}
  BYTE GetA() const { return (BYTE)(argb_ >> 24); }
  BYTE GetR() const { return (BYTE)(argb_ >> 16); }
  BYTE GetG() const { return (BYTE)(argb_ >> 8); }
  BYTE GetB() const { return (BYTE)argb_; }
  BYTE GetAlpha() const { return GetA(); }
  BYTE GetRed() const { return GetR(); }
  BYTE GetGreen() const { return GetG(); }
  BYTE GetBlue() const { return GetB(); }
  ARGB GetValue() const { return argb_; }
  void SetValue(ARGB argb) { argb_ = argb; }
  // The channels are picked out one by one because the byte orders differ: red is 0x000000FF as a
  // COLORREF and becomes 0xFFFF0000 here. Alpha is set to 255, since a COLORREF carries none.
  void SetFromCOLORREF(COLORREF c) { argb_ = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
  // The alpha is dropped, so a translucent colour does not survive the way to a COLORREF and back;
  // it returns opaque.
  COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }
  static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
    // Each channel is widened to ARGB before the shift. A BYTE would otherwise be promoted to int,
    // and 255 << 24 does not fit a signed 32-bit int. For example (255, 0, 128, 0) gives
    // 0xFF008000.
    return ((ARGB)a << 24) | ((ARGB)r << 16) | ((ARGB)g << 8) | (ARGB)b;
  }
  // Green is the half-bright 0x008000, not 0x00FF00, and Transparent is white with alpha 0. The
  // fixed underlying type keeps values with the top bit set unsigned.
  enum : ARGB { Black = 0xFF000000u, White = 0xFFFFFFFFu, Red = 0xFFFF0000u, Green = 0xFF008000u,
                Blue = 0xFF0000FFu, Transparent = 0x00FFFFFFu, Gray = 0xFF808080u };

 private:
  ARGB argb_;
};

struct Point {
  INT X = 0, Y = 0;
  Point() = default;
  Point(INT x, INT y) : X(x), Y(y) {}
};
struct PointF {
  REAL X = 0, Y = 0;
  PointF() = default;
  PointF(REAL x, REAL y) : X(x), Y(y) {}
  // Implicit on purpose of use: a Point can be passed where a function has just a PointF form,
  // such as DrawString. A float holds whole numbers exactly up to 16777216, far beyond usual pixel
  // coordinates.
  PointF(const Point& p) : X((REAL)p.X), Y((REAL)p.Y) {}
};
struct Size {
  INT Width = 0, Height = 0;
  Size() = default;
  Size(INT w, INT h) : Width(w), Height(h) {}
};
struct SizeF {
  REAL Width = 0, Height = 0;
  SizeF() = default;
  SizeF(REAL w, REAL h) : Width(w), Height(h) {}
};
// Holds a position and a size, unlike the Win32 RECT with its four edges: the RECT {10, 20, 110,
// 70} corresponds to Rect(10, 20, 100, 50).
struct Rect {
  INT X = 0, Y = 0, Width = 0, Height = 0;
  Rect() = default;
  Rect(INT x, INT y, INT w, INT h) : X(x), Y(y), Width(w), Height(h) {}
  INT GetLeft() const { return X; }
  INT GetTop() const { return Y; }
  INT GetRight() const { return X + Width; }
  INT GetBottom() const { return Y + Height; }
  BOOL IsEmptyArea() const { return Width <= 0 || Height <= 0; }
  // The right and bottom edges are outside: Rect(10, 10, 5, 5) contains (14, 14) but not (15, 15).
  // Adjoining rectangles thus share no point, and one with zero or negative size contains nothing.
  BOOL Contains(INT x, INT y) const { return x >= X && x < X + Width && y >= Y && y < Y + Height; }
  // Moves every edge outwards, so the size grows by twice the amount: (10, 10, 20, 20) inflated by
  // 5 becomes (5, 5, 30, 30). Negative amounts shrink and are not limited: (0, 0, 4, 4) by -3
  // becomes (3, 3, -2, -2), which IsEmptyArea reports as empty.
  void Inflate(INT dx, INT dy) { X -= dx; Y -= dy; Width += 2 * dx; Height += 2 * dy; }
  void Offset(INT dx, INT dy) { X += dx; Y += dy; }
};
struct RectF {
  REAL X = 0, Y = 0, Width = 0, Height = 0;
  RectF() = default;
  RectF(REAL x, REAL y, REAL w, REAL h) : X(x), Y(y), Width(w), Height(h) {}
  // Lets a Rect stand in for a RectF argument, as in the layout parameter of DrawString. Where a
  // function has both forms, the exact match wins and this conversion is not used.
  RectF(const Rect& r) : X((REAL)r.X), Y((REAL)r.Y), Width((REAL)r.Width), Height((REAL)r.Height) {}
  REAL GetLeft() const { return X; }
  REAL GetTop() const { return Y; }
  REAL GetRight() const { return X + Width; }
  REAL GetBottom() const { return Y + Height; }
  BOOL IsEmptyArea() const { return Width <= 0 || Height <= 0; }
  BOOL Contains(REAL x, REAL y) const { return x >= X && x < X + Width && y >= Y && y < Y + Height; }
  void Inflate(REAL dx, REAL dy) { X -= dx; Y -= dy; Width += 2 * dx; Height += 2 * dy; }
  void Offset(REAL dx, REAL dy) { X += dx; Y += dy; }
};

// Describes locked pixels between Bitmap::LockBits and UnlockBits. The member PixelFormat has the
// same name as its type, which is why the type is written out in full there.
struct BitmapData {
  UINT Width = 0;
  UINT Height = 0;
  // Signed, unlike the width and height, so that a step to the next row can also go backwards in
  // memory. Rows must be reached through it and not through Width times the pixel size.
  INT Stride = 0;
  ::Gdiplus::PixelFormat PixelFormat = 0;
  void* Scan0 = nullptr;
  UINT_PTR Reserved = 0;
};

// An affine transform, applied in GDI+ to row vectors: x' = x*m11 + y*m21 + dx and y' = x*m12 +
// y*m22 + dy. A Graphics holds one by value for its world transform.
class Matrix {
 public:
  Matrix() {}
  Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) : m_{m11, m12, m21, m22, dx, dy} {}
  Status Translate(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
  Status Scale(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
  Status Rotate(REAL degrees, MatrixOrder order = MatrixOrderPrepend);
  Status Multiply(const Matrix* m, MatrixOrder order = MatrixOrderPrepend);
  Status Reset() { *this = Matrix(); return Ok; }
  // Writes six values in the order m11, m12, m21, m22, dx, dy; the caller's array must have room
  // for them all.
  Status GetElements(REAL* out) const { for (int i = 0; i < 6; ++i) out[i] = m_[i]; return Ok; }
  // Works in place: both pointers are input and output, so a caller who still needs the original
  // coordinates has to copy them first.
  void TransformPoint(REAL* x, REAL* y) const;
  // Starts as the identity, which Reset relies on when it assigns a fresh Matrix.
  REAL m_[6] = {1, 0, 0, 1, 0, 0};
};

class Brush {
 public:
  virtual ~Brush() = default;
  // Gives the caller a new brush of the same concrete type, to be deleted by the caller. A Pen
  // uses a clone so as not to depend on the lifetime of the brush it was made from; the virtual
  // destructor lets it be deleted as a Brush.
  virtual Brush* Clone() const = 0;
  Status GetLastStatus() const { return Ok; }
};

class SolidBrush : public Brush {
 public:
  explicit SolidBrush(const Color& c) : color_(c) {}
  Status GetColor(Color* c) const { *c = color_; return Ok; }
  Status SetColor(const Color& c) { color_ = c; return Ok; }
  Brush* Clone() const override { return new SolidBrush(*this); }
  Color color_;
};

class LinearGradientBrush : public Brush {
 public:
  LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& c1, const Color& c2);
  LinearGradientBrush(const Point& p1, const Point& p2, const Color& c1, const Color& c2);
  // The type of the fourth argument chooses between this form and the angle form below. An int
  // does not convert to the enum, so a plain 1 is taken as an angle of 1 and not as
  // LinearGradientModeVertical.
  LinearGradientBrush(const RectF& rc, const Color& c1, const Color& c2, LinearGradientMode mode);
  LinearGradientBrush(const Rect& rc, const Color& c1, const Color& c2, LinearGradientMode mode);
  LinearGradientBrush(const RectF& rc, const Color& c1, const Color& c2, REAL angle, BOOL scalable = FALSE);
  LinearGradientBrush(const Rect& rc, const Color& c1, const Color& c2, REAL angle, BOOL scalable = FALSE);
  Status SetLinearColors(const Color& c1, const Color& c2) { c1_ = c1; c2_ = c2; return Ok; }
  // Writes two entries, so the argument must point to an array of at least two colours.
  Status GetLinearColors(Color* colors) const { colors[0] = c1_; colors[1] = c2_; return Ok; }
  Status SetWrapMode(WrapMode m) { wrap_ = m; return Ok; }
  Status GetRectangle(RectF* rc) const { *rc = rect_; return Ok; }
  Brush* Clone() const override { return new LinearGradientBrush(*this); }
  // the gradient line, in the brush's coordinates
  PointF p1_, p2_;
  Color c1_, c2_;
  RectF rect_;
  // In GDI+ this decides the colour beyond the ends of the gradient line: tiling starts again, so
  // a point at 1.25 of its length looks like 0.25, while a mirrored tile gives 0.75.
  WrapMode wrap_ = WrapModeTile;
};

class Pen {
 public:
  Pen(const Color& c, REAL width = 1.0f) : color_(c), width_(width) {}
  Pen(const Brush* brush, REAL width = 1.0f);
  // Needs its own clone of the brush: with the pointer merely copied, two pens would own one brush
  // and it would be freed twice. Clone goes through here as well.
  Pen(const Pen& o);
  // A generated assignment would overwrite brush_, losing the brush owned so far and sharing the
  // other pen's. Use Clone or the copy constructor instead.
  Pen& operator=(const Pen&) = delete;
  ~Pen();
  Status SetColor(const Color& c) { color_ = c; return Ok; }
  Status GetColor(Color* c) const { *c = color_; return Ok; }
  Status SetWidth(REAL w) { width_ = w; return Ok; }
  REAL GetWidth() const { return width_; }
  Status SetDashStyle(DashStyle d) { dash_ = d; return Ok; }
  DashStyle GetDashStyle() const { return dash_; }
  Status SetLineCap(LineCap start, LineCap end, int /*dash cap*/) { start_cap_ = start; end_cap_ = end; return Ok; }
  Status SetStartCap(LineCap c) { start_cap_ = c; return Ok; }
  Status SetEndCap(LineCap c) { end_cap_ = c; return Ok; }
  Status SetLineJoin(LineJoin j) { join_ = j; return Ok; }
  Pen* Clone() const { return new Pen(*this); }
  Status GetLastStatus() const { return Ok; }
  Color color_;
  REAL width_;
  DashStyle dash_ = DashStyleSolid;
  LineCap start_cap_ = LineCapFlat, end_cap_ = LineCapFlat;
  LineJoin join_ = LineJoinMiter;
  Brush* brush_ = nullptr;  // owned clone, or null for the solid colour
};

// Collects figures as a list of drawing operations. The INT, PointF, Point and rectangle forms of
// the Add functions convert their arguments and hand over to the REAL forms, so a change in
// behaviour belongs there.
class GraphicsPath {
 public:
  explicit GraphicsPath(FillMode mode = FillModeAlternate) : fill_mode_(mode) {}
  Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
  // The casts select the REAL overload; without them the call would pick this one again and
  // recurse. Calls mixing int and float arguments, or using double literals, are ambiguous between
  // the two.
  Status AddLine(INT x1, INT y1, INT x2, INT y2) { return AddLine((REAL)x1, (REAL)y1, (REAL)x2, (REAL)y2); }
  Status AddLine(const PointF& a, const PointF& b) { return AddLine(a.X, a.Y, b.X, b.Y); }
  Status AddLine(const Point& a, const Point& b) { return AddLine(a.X, a.Y, b.X, b.Y); }
  Status AddLines(const PointF* pts, INT n);
  Status AddLines(const Point* pts, INT n);
  // The rectangle bounds the whole ellipse and, as in GDI+, angles are degrees running clockwise
  // from the x axis. In (0, 0, 100, 100) a start of 0 and a sweep of 90 runs from (100, 50) to
  // (50, 100).
  Status AddArc(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep);
  Status AddArc(INT x, INT y, INT w, INT h, REAL start, REAL sweep) { return AddArc((REAL)x, (REAL)y, (REAL)w, (REAL)h, start, sweep); }
  Status AddArc(const RectF& r, REAL start, REAL sweep) { return AddArc(r.X, r.Y, r.Width, r.Height, start, sweep); }
  Status AddArc(const Rect& r, REAL start, REAL sweep) { return AddArc(r.X, r.Y, r.Width, r.Height, start, sweep); }
  Status AddPie(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep);
  Status AddPie(INT x, INT y, INT w, INT h, REAL start, REAL sweep) { return AddPie((REAL)x, (REAL)y, (REAL)w, (REAL)h, start, sweep); }
  Status AddPie(const RectF& r, REAL start, REAL sweep) { return AddPie(r.X, r.Y, r.Width, r.Height, start, sweep); }
  Status AddPie(const Rect& r, REAL start, REAL sweep) { return AddPie(r.X, r.Y, r.Width, r.Height, start, sweep); }
  Status AddEllipse(REAL x, REAL y, REAL w, REAL h);
  Status AddEllipse(INT x, INT y, INT w, INT h) { return AddEllipse((REAL)x, (REAL)y, (REAL)w, (REAL)h); }
  Status AddEllipse(const RectF& r) { return AddEllipse(r.X, r.Y, r.Width, r.Height); }
  Status AddEllipse(const Rect& r) { return AddEllipse(r.X, r.Y, r.Width, r.Height); }
  Status AddRectangle(const RectF& r);
  // The explicit RectF picks the other overload; passing r itself would call this function without
  // end.
  Status AddRectangle(const Rect& r) { return AddRectangle(RectF(r)); }
  Status AddPolygon(const PointF* pts, INT n);
  Status AddPolygon(const Point* pts, INT n);
  Status AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4);
  Status StartFigure();
  Status CloseFigure();
  Status CloseAllFigures();
  Status Reset();
  Status SetFillMode(FillMode m) { fill_mode_ = m; return Ok; }
  FillMode GetFillMode() const { return fill_mode_; }
  INT GetPointCount() const;
  Status GetBounds(RectF* bounds, const Matrix* m = nullptr, const Pen* pen = nullptr) const;
  Status GetBounds(Rect* bounds, const Matrix* m = nullptr, const Pen* pen = nullptr) const;
  BOOL IsVisible(REAL x, REAL y) const;
  BOOL IsVisible(INT x, INT y) const { return IsVisible((REAL)x, (REAL)y); }
  // A member-wise copy is enough, because the operations are plain values in a vector. The caller
  // owns the new path.
  GraphicsPath* Clone() const { return new GraphicsPath(*this); }
  Status GetLastStatus() const { return Ok; }

  // Figures as segments: 'M' move, 'L' line, 'C' cubic (three points), 'Z' close.
  struct Op {
    char kind;
    // A cubic has four points but stores three, two controls and the end; its start is where the
    // preceding operation ended. A 'C' therefore needs an operation before it.
    PointF pts[3];
  };
  std::vector<Op> ops_;
  // Starts true because an empty path has no current point that a line could start from.
  bool new_figure_ = true;
  FillMode fill_mode_;

 private:
  void line_or_move(const PointF& p);
};

class FontFamily {
 public:
  // Leaves ok_ false, so a default-made family reports FontFamilyNotFound and is not available.
  FontFamily() {}
  FontFamily(const WCHAR* name, void* collection = nullptr);
  Status GetLastStatus() const { return ok_ ? Ok : FontFamilyNotFound; }
  BOOL IsAvailable() const { return ok_; }
  std::string family_;  // host family name (UTF-8)
  bool ok_ = false;
};

class Font {
 public:
  // The unit defaults to points, not pixels: at 96 dpi a size of 12 means 12 * 96 / 72 = 16
  // pixels. Pass UnitPixel for a size already in pixels.
  Font(const FontFamily* family, REAL size, INT style = FontStyleRegular, Unit unit = UnitPoint);
  Font(const WCHAR* family, REAL size, INT style = FontStyleRegular, Unit unit = UnitPoint, void* coll = nullptr);
  Font(HDC hdc);
  Font(HDC hdc, HFONT font);
  Font(HDC hdc, const LOGFONTA* lf);
  Status GetLastStatus() const { return ok_ ? Ok : GenericError; }
  BOOL IsAvailable() const { return ok_; }
  REAL GetSize() const { return size_; }
  INT GetStyle() const { return style_; }
  REAL GetHeight(REAL dpi) const;
  std::string family_;
  REAL size_ = 0;     // in unit_
  INT style_ = 0;
  Unit unit_ = UnitPoint;
  bool ok_ = false;
  // Use this rather than size_ or GetSize for drawing measures, since those two are in unit_ and
  // the same number means different heights in different units.
  REAL pixel_size() const;
};

class StringFormat {
 public:
  StringFormat(INT flags = 0, LANGID lang = 0) : flags_(flags) {}
  Status SetAlignment(StringAlignment a) { align_ = a; return Ok; }
  Status SetLineAlignment(StringAlignment a) { line_align_ = a; return Ok; }
  StringAlignment GetAlignment() const { return align_; }
  StringAlignment GetLineAlignment() const { return line_align_; }
  Status SetFormatFlags(INT f) { flags_ = f; return Ok; }
  // The result is const, as is that of GenericTypographic. To change alignment or flags, copy the
  // object into a StringFormat of your own and set them there.
  static const StringFormat* GenericDefault();
  static const StringFormat* GenericTypographic();
  INT flags_;
  StringAlignment align_ = StringAlignmentNear;
  StringAlignment line_align_ = StringAlignmentNear;
};
// These flags are bits for the constructor or SetFormatFlags; both together are 0x5000.
// SetFormatFlags replaces the whole set, so flags to be kept must be passed again.
#define StringFormatFlagsNoWrap 0x00001000
#define StringFormatFlagsNoClip 0x00004000

class Image {
 public:
  Image(const WCHAR* filename, BOOL icm = FALSE);
  Image(IStream* stream, BOOL icm = FALSE);
  virtual ~Image();
  static Image* FromFile(const WCHAR* filename, BOOL icm = FALSE);
  static Image* FromStream(IStream* stream, BOOL icm = FALSE);
  UINT GetWidth() const { return (UINT)width_; }
  UINT GetHeight() const { return (UINT)height_; }
  PixelFormat GetPixelFormat() const { return format_; }
  // A width of 0 marks an image without pixels, which is how one that holds no picture reads as
  // ImageTypeUnknown.
  ImageType GetType() const { return width_ > 0 ? ImageTypeBitmap : ImageTypeUnknown; }
  Status GetLastStatus() const { return status_; }
  Image* Clone() const;
  // Premultiplied BGRA, rows top-down, stride width*4.
  std::vector<uint32_t> pix_;
  // Pixel (x, y) is pix_[y * width_ + x], as the rows follow one another without padding. The
  // sizes and pix_ must change together.
  int width_ = 0, height_ = 0;
  // What the image reports, not how pix_ is laid out: the default names straight alpha while the
  // storage is premultiplied.
  PixelFormat format_ = PixelFormat32bppARGB;
  Status status_ = Ok;
  // LockBits bookkeeping
  std::vector<uint8_t> lock_buf_;
  Rect lock_rect_;
  UINT lock_flags_ = 0;
  // The layout the caller asked for may differ from that of pix_, so it has to be remembered for
  // the unlock. With a single set of these fields an image can keep track of one lock at a time.
  PixelFormat lock_format_ = 0;
  bool locked_ = false;

 protected:
  // For the Bitmap constructors that take neither a file nor a stream; it leaves a 0 x 0 image
  // with status Ok for them to fill in.
  Image() {}
  void load_bytes(const void* data, size_t size);
};

class Bitmap : public Image {
 public:
  Bitmap(const WCHAR* filename, BOOL icm = FALSE) : Image(filename, icm) {}
  Bitmap(IStream* stream, BOOL icm = FALSE) : Image(stream, icm) {}
  Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
  Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0);
  Bitmap(HBITMAP hbm, HPALETTE pal);
  Bitmap(HICON icon);
  // The result comes from new, so it is not null when loading fails; check GetLastStatus instead.
  // The caller deletes the bitmap.
  static Bitmap* FromFile(const WCHAR* filename, BOOL icm = FALSE) { return new Bitmap(filename, icm); }
  static Bitmap* FromStream(IStream* stream, BOOL icm = FALSE) { return new Bitmap(stream, icm); }
  static Bitmap* FromHBITMAP(HBITMAP hbm, HPALETTE pal) { return new Bitmap(hbm, pal); }
  Status LockBits(const Rect* rc, UINT flags, PixelFormat format, BitmapData* data);
  Status UnlockBits(BitmapData* data);
  Status GetPixel(INT x, INT y, Color* c) const;
  Status SetPixel(INT x, INT y, const Color& c);
  // By the GDI+ contract the caller owns the handle and frees it with DeleteObject; the one from
  // GetHICON goes to DestroyIcon.
  Status GetHBITMAP(const Color& background, HBITMAP* out) const;
  Status GetHICON(HICON* out) const;
};

// Draws onto a DC or an image. The setters store modes, transform and clip for later drawing
// calls, so they must come before the drawing they are meant to affect. Most INT, point and
// rectangle forms convert and hand over to the REAL form of the same name.
class Graphics {
 public:
  explicit Graphics(HDC hdc);
  explicit Graphics(Image* image);
  ~Graphics();
  // The target is held through a unique_ptr and so has one owner; a copy could not share it.
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  static Graphics* FromHDC(HDC hdc) { return new Graphics(hdc); }
  static Graphics* FromImage(Image* image) { return new Graphics(image); }

  Status SetSmoothingMode(SmoothingMode m) { smoothing_ = m; return Ok; }
  SmoothingMode GetSmoothingMode() const { return smoothing_; }
  Status SetInterpolationMode(InterpolationMode m) { interp_ = m; return Ok; }
  InterpolationMode GetInterpolationMode() const { return interp_; }
  Status SetTextRenderingHint(TextRenderingHint h) { text_hint_ = h; return Ok; }
  TextRenderingHint GetTextRenderingHint() const { return text_hint_; }
  Status SetPixelOffsetMode(PixelOffsetMode m) { pixel_offset_ = m; return Ok; }
  Status SetCompositingMode(CompositingMode m) { comp_mode_ = m; return Ok; }
  Status SetCompositingQuality(CompositingQuality) { return Ok; }
  // Nothing is stored. The three accepted units need no scaling to pixels on a display, and the
  // others are refused rather than drawn at the wrong size.
  Status SetPageUnit(Unit u) { return u == UnitPixel || u == UnitDisplay || u == UnitWorld ? Ok : NotImplemented; }

  // Changes the current transform instead of replacing it, so repeated calls add up. Save it with
  // GetTransform and put it back with SetTransform, or start afresh with ResetTransform.
  Status TranslateTransform(REAL dx, REAL dy, MatrixOrder o = MatrixOrderPrepend) { return xf_.Translate(dx, dy, o); }
  Status ScaleTransform(REAL sx, REAL sy, MatrixOrder o = MatrixOrderPrepend) { return xf_.Scale(sx, sy, o); }
  Status RotateTransform(REAL deg, MatrixOrder o = MatrixOrderPrepend) { return xf_.Rotate(deg, o); }
  Status ResetTransform() { return xf_.Reset(); }
  // Copies the matrix: later changes to *m have no effect here. The pointer is dereferenced
  // unchecked and must not be null.
  Status SetTransform(const Matrix* m) { xf_ = *m; return Ok; }
  Status GetTransform(Matrix* m) const { *m = xf_; return Ok; }
  Status SetClip(const Rect& rc);
  Status SetClip(const RectF& rc);
  Status ResetClip();

  Status Clear(const Color& c);
  Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
  Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2) { return DrawLine(pen, (REAL)x1, (REAL)y1, (REAL)x2, (REAL)y2); }
  Status DrawLine(const Pen* pen, const PointF& a, const PointF& b) { return DrawLine(pen, a.X, a.Y, b.X, b.Y); }
  Status DrawLine(const Pen* pen, const Point& a, const Point& b) { return DrawLine(pen, a.X, a.Y, b.X, b.Y); }
  Status DrawLines(const Pen* pen, const PointF* pts, INT n);
  Status DrawLines(const Pen* pen, const Point* pts, INT n);
  Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL w, REAL h);
  Status DrawRectangle(const Pen* pen, INT x, INT y, INT w, INT h) { return DrawRectangle(pen, (REAL)x, (REAL)y, (REAL)w, (REAL)h); }
  Status DrawRectangle(const Pen* pen, const RectF& r) { return DrawRectangle(pen, r.X, r.Y, r.Width, r.Height); }
  Status DrawRectangle(const Pen* pen, const Rect& r) { return DrawRectangle(pen, r.X, r.Y, r.Width, r.Height); }
  Status FillRectangle(const Brush* br, REAL x, REAL y, REAL w, REAL h);
  Status FillRectangle(const Brush* br, INT x, INT y, INT w, INT h) { return FillRectangle(br, (REAL)x, (REAL)y, (REAL)w, (REAL)h); }
  Status FillRectangle(const Brush* br, const RectF& r) { return FillRectangle(br, r.X, r.Y, r.Width, r.Height); }
  Status FillRectangle(const Brush* br, const Rect& r) { return FillRectangle(br, r.X, r.Y, r.Width, r.Height); }
  Status DrawEllipse(const Pen* pen, REAL x, REAL y, REAL w, REAL h);
  Status DrawEllipse(const Pen* pen, INT x, INT y, INT w, INT h) { return DrawEllipse(pen, (REAL)x, (REAL)y, (REAL)w, (REAL)h); }
  Status DrawEllipse(const Pen* pen, const RectF& r) { return DrawEllipse(pen, r.X, r.Y, r.Width, r.Height); }
  Status DrawEllipse(const Pen* pen, const Rect& r) { return DrawEllipse(pen, r.X, r.Y, r.Width, r.Height); }
  Status FillEllipse(const Brush* br, REAL x, REAL y, REAL w, REAL h);
  Status FillEllipse(const Brush* br, INT x, INT y, INT w, INT h) { return FillEllipse(br, (REAL)x, (REAL)y, (REAL)w, (REAL)h); }
  Status FillEllipse(const Brush* br, const RectF& r) { return FillEllipse(br, r.X, r.Y, r.Width, r.Height); }
  Status FillEllipse(const Brush* br, const Rect& r) { return FillEllipse(br, r.X, r.Y, r.Width, r.Height); }
  Status DrawArc(const Pen* pen, REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep);
  Status DrawArc(const Pen* pen, const RectF& r, REAL start, REAL sweep) { return DrawArc(pen, r.X, r.Y, r.Width, r.Height, start, sweep); }
  // There are no INT forms for arcs and pies in this class, so the rectangle is converted to REAL
  // right here.
  Status DrawArc(const Pen* pen, const Rect& r, REAL start, REAL sweep) { return DrawArc(pen, (REAL)r.X, (REAL)r.Y, (REAL)r.Width, (REAL)r.Height, start, sweep); }
  Status DrawPie(const Pen* pen, REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep);
  Status DrawPie(const Pen* pen, const RectF& r, REAL start, REAL sweep) { return DrawPie(pen, r.X, r.Y, r.Width, r.Height, start, sweep); }
  Status DrawPie(const Pen* pen, const Rect& r, REAL start, REAL sweep) { return DrawPie(pen, (REAL)r.X, (REAL)r.Y, (REAL)r.Width, (REAL)r.Height, start, sweep); }
  Status FillPie(const Brush* br, REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep);
  Status FillPie(const Brush* br, const RectF& r, REAL start, REAL sweep) { return FillPie(br, r.X, r.Y, r.Width, r.Height, start, sweep); }
  Status FillPie(const Brush* br, const Rect& r, REAL start, REAL sweep) { return FillPie(br, (REAL)r.X, (REAL)r.Y, (REAL)r.Width, (REAL)r.Height, start, sweep); }
  Status DrawPolygon(const Pen* pen, const PointF* pts, INT n);
  Status DrawPolygon(const Pen* pen, const Point* pts, INT n);
  Status FillPolygon(const Brush* br, const PointF* pts, INT n);
  Status FillPolygon(const Brush* br, const Point* pts, INT n);
  Status DrawPath(const Pen* pen, const GraphicsPath* path);
  Status FillPath(const Brush* br, const GraphicsPath* path);
  Status DrawImage(Image* image, INT x, INT y);
  Status DrawImage(Image* image, REAL x, REAL y);
  Status DrawImage(Image* image, INT x, INT y, INT w, INT h);
  Status DrawImage(Image* image, REAL x, REAL y, REAL w, REAL h);
  Status DrawImage(Image* image, const Rect& dst);
  Status DrawImage(Image* image, const RectF& dst);
  // The source rectangle selects the part of the image to draw and dst the place and size it gets,
  // so differing sizes mean scaling.
  Status DrawImage(Image* image, const Rect& dst, INT sx, INT sy, INT sw, INT sh, Unit unit, const void* attrs = nullptr);
  Status DrawImage(Image* image, const RectF& dst, REAL sx, REAL sy, REAL sw, REAL sh, Unit unit, const void* attrs = nullptr);
  Status DrawString(const WCHAR* s, INT n, const Font* font, const PointF& origin, const Brush* br);
  Status DrawString(const WCHAR* s, INT n, const Font* font, const RectF& layout, const StringFormat* fmt, const Brush* br);
  Status DrawString(const WCHAR* s, INT n, const Font* font, const PointF& origin, const StringFormat* fmt, const Brush* br);
  // The text is measured without being drawn, and the method is const. The counts are optional, as
  // both pointers default to null.
  Status MeasureString(const WCHAR* s, INT n, const Font* font, const RectF& layout, const StringFormat* fmt,
                       RectF* bounds, INT* fitted = nullptr, INT* lines = nullptr) const;
  Status MeasureString(const WCHAR* s, INT n, const Font* font, const PointF& origin, RectF* bounds) const;
  // Pair each call with ReleaseHDC, and do not draw through the Graphics in between, as GDI+
  // requires.
  HDC GetHDC();
  void ReleaseHDC(HDC hdc);
  Status Flush(int = 0) { return Ok; }
  Status GetLastStatus() const { return status_; }

  // Declared but incomplete here, so the constructors and the destructor of Graphics must be
  // defined where the full type is known; the unique_ptr cannot delete it otherwise.
  struct Target;  // where the drawing lands (layer-internal)

 private:
  Status fill_ops(const Brush* br, const GraphicsPath& p);
  Status stroke_ops(const Pen* pen, const GraphicsPath& p);
  std::unique_ptr<Target> target_;
  SmoothingMode smoothing_ = SmoothingModeDefault;
  InterpolationMode interp_ = InterpolationModeDefault;
  TextRenderingHint text_hint_ = TextRenderingHintSystemDefault;
  PixelOffsetMode pixel_offset_ = PixelOffsetModeDefault;
  CompositingMode comp_mode_ = CompositingModeSourceOver;
  Matrix xf_;
  // Needed beside clip_, because an empty rectangle is a clip in its own right that lets nothing
  // through and so cannot stand for no clip.
  bool has_clip_ = false;
  RectF clip_;
  Status status_ = Ok;
  HDC temp_hdc_ = nullptr;
};

}  // namespace Gdiplus
