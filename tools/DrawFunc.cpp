/*
 * Paints skins, text, arrows and other shapes on a device context the caller supplies, and
 * measures text. The skin stretchers cut source and destination into matching parts with
 * split_axis and send each part through draw_part to AlphaBlendEx, which blends or plainly copies
 * according to the bitmap's colour depth. The arrow functions work out a triangle and leave the
 * filling to fill_triangle. Functions that select a pen, font or bitmap put the former one back
 * before they return. RotateDC and RestoreRotatedDC are used as a pair: the mode returned by the
 * first goes into the second.
 */
#include "DrawFunc.h"

#include <cmath>

#include "ImageLoad.h"
#include "TextHelper.h"

namespace ZYNS {

namespace {
const double kPi = 3.1415926;

double radians(int degrees) { return degrees / 180.0 * kPi; }

void draw_part(HDC dc, int x, int y, int w, int h, const HBITMAP* bmp, int xs, int ys, int ws, int hs) {
  // A destination smaller than its margins gives the middle part a negative size, perhaps -1,
  // which AlphaBlendEx would take as the bitmap's own size. Such parts, and margins of 0, are
  // dropped here.
  if (w <= 0 || h <= 0 || ws <= 0 || hs <= 0) return;
  AlphaBlendEx(dc, x, y, w, h, bmp, xs, ys, ws, hs, 255);
}

// One axis of a three-part skin: source and destination start and size of each part.
struct Axis {
  int src[3], src_len[3], dst[3], dst_len[3];
};

// The end parts keep a and b pixels on both sides, so only the middle stretches. Source 0 to 30,
// destination 0 to 100, margins 5 and gap 1 give source parts at 0, 6 and 25 with lengths 5, 18
// and 5, and destination parts at 0, 5 and 95 with lengths 5, 90 and 5.
Axis split_axis(int s0, int s_len, int d0, int d_len, int a, int b, int g) {
  Axis ax{};
  // A gap exists only beside a real margin; with a margin of 0 the middle part reaches the edge of
  // the source.
  const int ga = a > 0 ? g : 0, gb = b > 0 ? g : 0;
  ax.src[0] = s0;
  ax.src_len[0] = a;
  ax.dst[0] = d0;
  ax.dst_len[0] = a;
  ax.src[1] = a > 0 ? s0 + a + g : s0;
  ax.src_len[1] = s_len - a - b - ga - gb;
  ax.dst[1] = d0 + a;
  ax.dst_len[1] = d_len - a - b;
  ax.src[2] = ax.src[1] + ax.src_len[1] + gb;
  ax.src_len[2] = b;
  ax.dst[2] = d0 + d_len - b;
  ax.dst_len[2] = b;
  return ax;
}

RECT source_rect(const HBITMAP* bmp, const RECT* source) {
  if (source) return *source;
  RECT r{0, 0, 0, 0};
  SIZE sz{};
  if (bmp && GetBitmapSize(*bmp, sz)) {
    r.right = sz.cx;
    r.bottom = sz.cy;
  }
  return r;
}

// A GDI region leaves out the pixels on its right and bottom edges, which matters for the corner
// points the arrow functions pass.
void fill_triangle(HDC dc, HBRUSH brush, const POINT pts[3]) {
  HRGN rgn = ::CreatePolygonRgn(pts, 3, WINDING);
  if (!rgn) return;
  ::FillRgn(dc, rgn, brush);
  ::DeleteObject(rgn);
}

// An odd base has a single middle pixel for the tip. A side of 12 at scale 0.5 gives 6, raised to
// 7, and the callers then use a height of (7 + 1) / 2 = 4.
int arrow_n(int side, float scale) {
  int n = (int)(side * scale);
  if (n % 2 == 0) ++n;
  return n;
}
}  // namespace

void AlphaBlendEx(HDC dc, int x, int y, int width, int height, const HBITMAP* bitmap, int xs, int ys, int ws,
                  int hs, BYTE alpha) {
  if (!dc || !bitmap || !*bitmap) return;
  BITMAP bm{};
  if (!::GetObjectA(*bitmap, sizeof bm, &bm)) return;
  // Only the width is tested: -1 there replaces the height too, whatever was passed for it. The
  // source size below follows the same rule.
  if (width == -1) {
    width = bm.bmWidth;
    height = bm.bmHeight;
  }
  if (ws == -1) {
    ws = bm.bmWidth;
    hs = bm.bmHeight;
  }
  // one memory DC per thread holds the source for the call (images are drawn for every paint)
  thread_local struct Source {
    HDC dc = ::CreateCompatibleDC(nullptr);
    ~Source() {
      if (dc) ::DeleteDC(dc);
    }
  } source;
  HDC mem = source.dc;
  if (!mem) return;
  HGDIOBJ old = ::SelectObject(mem, *bitmap);
  // Selecting fails, for instance, while the bitmap is still selected into another DC; nothing is
  // drawn then.
  if (!old) return;
  // A 32-bit bitmap is blended by its own alpha channel combined with alpha, and AlphaBlend
  // expects its colours already multiplied by that channel. Other depths are copied opaque, so
  // alpha has no effect on them.
  if (bm.bmBitsPixel == 32) {
    BLENDFUNCTION bf{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    ::AlphaBlend(dc, x, y, width, height, mem, xs, ys, ws, hs, bf);
  } else {
    ::StretchBlt(dc, x, y, width, height, mem, xs, ys, ws, hs, SRCCOPY);
  }
  ::SelectObject(mem, old);
}

void DrawH3(HDC dc, const RECT& dest, const HBITMAP* bitmap, const RECT* source, int first, int last, int gap) {
  RECT s = source_rect(bitmap, source);
  // The cut runs along x only; every part spans the full source height and is stretched to the
  // full destination height.
  Axis ax = split_axis(s.left, s.right - s.left, dest.left, dest.right - dest.left, first, last, gap);
  const int sh = s.bottom - s.top, dh = dest.bottom - dest.top;
  for (int i = 0; i < 3; ++i)
    draw_part(dc, ax.dst[i], dest.top, ax.dst_len[i], dh, bitmap, ax.src[i], s.top, ax.src_len[i], sh);
}

void DrawV3(HDC dc, const RECT& dest, const HBITMAP* bitmap, const RECT* source, int first, int last, int gap) {
  RECT s = source_rect(bitmap, source);
  // Here the cut runs along y, so the first and last parts keep their heights while the width
  // stretches as a whole.
  Axis ay = split_axis(s.top, s.bottom - s.top, dest.top, dest.bottom - dest.top, first, last, gap);
  const int sw = s.right - s.left, dw = dest.right - dest.left;
  for (int i = 0; i < 3; ++i)
    draw_part(dc, dest.left, ay.dst[i], dw, ay.dst_len[i], bitmap, s.left, ay.src[i], sw, ay.src_len[i]);
}

void Draw9(HDC dc, const RECT& dest, const HBITMAP* bitmap, const RECT* source, int left, int top, int right,
           int bottom, int gap) {
  RECT s = source_rect(bitmap, source);
  // Crossing two independent cuts gives nine cells: corners keep their size, edges stretch in one
  // direction and the centre in both.
  Axis ax = split_axis(s.left, s.right - s.left, dest.left, dest.right - dest.left, left, right, gap);
  Axis ay = split_axis(s.top, s.bottom - s.top, dest.top, dest.bottom - dest.top, top, bottom, gap);
  ay.src[2] = s.bottom - bottom;  // the bottom row comes from the source's last rows
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      draw_part(dc, ax.dst[col], ay.dst[row], ax.dst_len[col], ay.dst_len[row], bitmap, ax.src[col], ay.src[row],
                ax.src_len[col], ay.src_len[row]);
}

int SetImageDrawSmooth(HDC dc) { return ::SetStretchBltMode(dc, HALFTONE); }

// Each channel moves from first to second as x goes from 0 to 1, and the fraction is cut off: 100
// and 200 at 0.25 give 50 + 75 = 125. Keep x in that range, since the result must fit a BYTE.
COLORREF Opacity(COLORREF first, COLORREF second, float x) {
  auto mix = [x](int a, int b) { return (BYTE)(x * b + (1 - x) * a); };
  return RGB(mix(GetRValue(first), GetRValue(second)), mix(GetGValue(first), GetGValue(second)),
             mix(GetBValue(first), GetBValue(second)));
}

COLORREF GetBrushColor(HBRUSH brush) {
  LOGBRUSH lb{};
  // The failure value 0 is also the value of black, so a caller can't tell them apart.
  if (!brush || !::GetObjectA(brush, sizeof lb, &lb)) return 0;
  return lb.lbColor;
}

void DrawLine(HDC dc, POINT* from, POINT* to, COLORREF color) {
  if (!dc || !from || !to) return;
  // LineTo stops short of its end point, so the pixel at "to" is not painted by this pen. The pen
  // has to be selected out again before it can be deleted.
  HPEN pen = ::CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, from->x, from->y, nullptr);
  ::LineTo(dc, to->x, to->y);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

void DrawFillRect(HDC dc, RECT* rect, COLORREF color) {
  if (!dc || !rect) return;
  HBRUSH br = ::CreateSolidBrush(color);
  ::FillRect(dc, rect, br);
  ::DeleteObject(br);
}

void DrawFrame(HDC dc, RECT* rect, COLORREF color) {
  if (!dc || !rect) return;
  HBRUSH br = ::CreateSolidBrush(color);
  ::FrameRect(dc, rect, br);
  ::DeleteObject(br);
}

void DrawFrame(HDC dc, RECT* rect, HPEN pen) {
  if (!dc || !rect) return;
  // Because LineTo omits the end point, the left and top lines each miss one corner; the bottom
  // and right lines, which run on to r.right and r.bottom, paint them.
  HGDIOBJ old = ::SelectObject(dc, pen);
  const RECT& r = *rect;
  ::MoveToEx(dc, r.left, r.top, nullptr);
  ::LineTo(dc, r.left, r.bottom - 1);
  ::MoveToEx(dc, r.left, r.top, nullptr);
  ::LineTo(dc, r.right - 1, r.top);
  ::MoveToEx(dc, r.right - 1, r.top, nullptr);
  ::LineTo(dc, r.right - 1, r.bottom);
  ::MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  ::LineTo(dc, r.right, r.bottom - 1);
  ::SelectObject(dc, old);
}

void DrawDebugFrame(HDC, RECT*, COLORREF) {}

void DrawTextA(HDC dc, const char* text, RECT* rect, COLORREF color, HFONT font, UINT format) {
  if (!dc || !text || !rect) return;
  // Without a font the current one is selected again, so the restoring call at the end works the
  // same in both cases.
  HGDIOBJ old_font = ::SelectObject(dc, font ? (HGDIOBJ)font : ::GetCurrentObject(dc, OBJ_FONT));
  COLORREF old_color = ::SetTextColor(dc, color);
  int old_mode = ::SetBkMode(dc, TRANSPARENT);
  ::DrawTextA(dc, text, -1, rect, format);
  ::SetBkMode(dc, old_mode);
  ::SetTextColor(dc, old_color);
  ::SelectObject(dc, old_font);
}

int DrawImageList(HDC dc, HIMAGELIST list, int index, int x, int y) {
  return ::ImageList_Draw(list, index, dc, x, y, ILD_TRANSPARENT);
}

int DrawImageListIcon(HDC dc, HIMAGELIST list, int index, int x, int y, int width, int height, int disabled) {
  // The image list hands out a new icon, which belongs to this function and must be destroyed
  // after drawing.
  HICON icon = ::ImageList_GetIcon(list, index, ILD_NORMAL);
  if (!icon) return 0;
  // The brush is needed only with DSS_MONO, which paints the icon as a shape in that single
  // colour.
  HBRUSH grey = disabled ? ::CreateSolidBrush(RGB(175, 175, 175)) : nullptr;
  int ok = ::DrawStateA(dc, grey, nullptr, (LPARAM)icon, 0, x, y, width, height,
                        DST_ICON | (disabled ? DSS_MONO : 0));
  ::DestroyIcon(icon);
  if (grey) ::DeleteObject(grey);
  return ok;
}

int GetTextSize(const char* text, HDC dc, SIZE& size) {
  size.cx = size.cy = 0;
  // Null text counts as a success of size 0 by 0, unlike in GetTextSizeEx, which returns 0 for it.
  if (!text) return 1;
  return ::GetTextExtentPoint32A(dc, text, (int)strlen(text), &size);
}

int GetTextSize(const char* text, HFONT font, HDC dc, SIZE& size) {
  size.cx = size.cy = 0;
  if (!text) return 1;
  // With no DC given, the screen's is borrowed and has to be released below; a caller's DC is left
  // to the caller.
  HDC use = dc ? dc : ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(use, font);
  int r = GetTextSize(text, use, size);
  ::SelectObject(use, old);
  if (!dc) ::ReleaseDC(nullptr, use);
  return r;
}

int GetTextSizeEx(const char* text, HDC dc, SIZE& size, int width) {
  size.cx = size.cy = 0;
  if (!text) return 0;
  RECT rc{0, 0, 0, 0};
  UINT flags = DT_CALCRECT;
  // A positive width becomes the wrapping limit. Otherwise lines end only at the line breaks in
  // the text, and rc grows to the widest line.
  if (width > 0) {
    rc.right = width;
    flags |= DT_WORDBREAK | DT_EDITCONTROL;
  }
  int h = ::DrawTextA(dc, text, -1, &rc, flags);
  size.cx = rc.right;
  size.cy = rc.bottom;
  return h;
}

int GetTextSizeEx(const char* text, HFONT font, HDC dc, SIZE& size, int width) {
  size.cx = size.cy = 0;
  if (!text) return 0;
  HDC use = dc ? dc : ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(use, font);
  int r = GetTextSizeEx(text, use, size, width);
  ::SelectObject(use, old);
  if (!dc) ::ReleaseDC(nullptr, use);
  return r;
}

int GetFontHeight(HFONT font) {
  if (!font) return 0;
  SIZE sz{};
  // One character is enough, as GDI reports the font's height whatever the text is.
  if (!GetTextSize("国", font, nullptr, sz)) return 0;
  return sz.cy;
}

HFONT CreateFontA(int height, const char* face, UINT style) {
  // The style bits add up, so 5 means bold and italic. Without the bold bit the weight is 100,
  // lighter than the usual 400.
  return ::CreateFontA(height, 0, 0, 0, (style & 4) ? 700 : 100, (style & 1) ? 1 : 0, (style & 2) ? 1 : 0,
                       (style & 8) ? 1 : 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, 6,
                       face);
}

// Breaks text into lines by adding up the widths of single characters, without regard to word
// limits. With characters 8 wide and a width of 20, "abc" gives "ab" (16) and "c", since 24 would
// be too wide.
int FormatTextTruncation(const char* text, int width, HFONT font, std::vector<std::string>& lines) {
  if (!text) return 0;
  HDC screen = ::GetDC(nullptr);
  int saved = ::SaveDC(screen);
  ::SelectObject(screen, font);
  const size_t before = lines.size();
  std::string line;
  int line_width = 0;
  for (size_t i = 0; text[i];) {
    const unsigned char c = (unsigned char)text[i];
    // Two bytes with the high bit set form one character and must not be split. The terminator
    // lacks that bit, so a lone high byte at the end counts as one byte and the index can't pass
    // the end.
    size_t len = (c & 0x80) && ((unsigned char)text[i + 1] & 0x80) ? 2 : 1;
    if (len == 1 && c == '\n') {
      lines.push_back(line);
      line.clear();
      line_width = 0;
      ++i;
      continue;
    }
    if (len == 1 && c == '\r') {
      ++i;
      continue;
    }
    SIZE sz{};
    ::GetTextExtentPoint32A(screen, text + i, (int)len, &sz);
    if (line_width + sz.cx > width) {
      lines.push_back(line);
      line.assign(text + i, len);
      line_width = sz.cx;
    } else {
      line.append(text + i, len);
      line_width += sz.cx;
    }
    i += len;
  }
  // Text ending in a line break adds no empty last line: "a\n" gives one line.
  if (!line.empty()) lines.push_back(line);
  ::RestoreDC(screen, saved);
  ::ReleaseDC(nullptr, screen);
  return (int)(lines.size() - before);
}

void DrawDownArrow(HDC dc, HBRUSH brush, const RECT& r, float scale, int k) {
  const int W = r.right - r.left, H = r.bottom - r.top, n = arrow_n(W, scale), m = (n + 1) / 2;
  // In a 12 by 12 rectangle at scale 0.5 and k 0 the corners are (2,4), (9,4) and the tip (5,8),
  // relative to the top left.
  POINT p{r.left + (W - n) / 2 + k, r.top + (H - m) / 2 + k};
  POINT pts[3] = {p, {p.x + n, p.y}, {p.x + n / 2, p.y + m}};
  fill_triangle(dc, brush, pts);
}

void DrawUpArrow(HDC dc, HBRUSH brush, const RECT& r, float scale, int k) {
  const int W = r.right - r.left, H = r.bottom - r.top, n = arrow_n(W, scale), m = (n + 1) / 2;
  // The base starts one pixel further left and is two wider than in DrawDownArrow: the same 12 by
  // 12 case gives (1,8), (10,8) and the tip (5,3).
  POINT p{r.left + (W - n) / 2 + k - 1, r.bottom - (H - m) / 2 + k};
  POINT pts[3] = {p, {p.x + n + 2, p.y}, {p.x + n / 2 + 1, p.y - m - 1}};
  fill_triangle(dc, brush, pts);
}

void DrawRightArrow(HDC dc, HBRUSH brush, const RECT& r, float scale, int k) {
  // Sideways arrows take their base from the height, not the width. For 12 by 12 at 0.5 the
  // corners are (4,1), (4,9) and the tip (8,5).
  const int W = r.right - r.left, H = r.bottom - r.top, n = arrow_n(H, scale), m = (n + 1) / 2;
  POINT p{r.left + (W - m) / 2 + k, r.top + (H - n) / 2 + k - 1};
  POINT pts[3] = {p, {p.x, p.y + n + 1}, {p.x + m, p.y + n / 2 + 1}};
  fill_triangle(dc, brush, pts);
}

void DrawLeftArrow(HDC dc, HBRUSH brush, const RECT& r, float scale, int k) {
  const int W = r.right - r.left, H = r.bottom - r.top, n = arrow_n(H, scale), m = (n + 1) / 2;
  // Mirrors DrawRightArrow by measuring from the right edge; the same case gives (8,1), (8,9) and
  // the tip (4,5).
  POINT p{r.right - (W - m) / 2 + k, r.top + (H - n) / 2 + k - 1};
  POINT pts[3] = {p, {p.x, p.y + n + 1}, {p.x - m, p.y + n / 2 + 1}};
  fill_triangle(dc, brush, pts);
}

void DrawMoveFlag(CDC* dc, const CRect& rect, BOOL horizontal, COLORREF background, COLORREF dot,
                  COLORREF shadow, int count) {
  if (!dc || !dc->GetSafeHdc()) return;
  HDC hdc = dc->GetSafeHdc();
  RECT bg = rect;
  DrawFillRect(hdc, &bg, background);
  int x, y;
  if (horizontal) {
    // Each dot takes 4 pixels along the row, 2 for the dot and 2 free. Five dots in a width of 40
    // need 20, so the first starts at 10 and the last at 26.
    x = rect.left + (rect.Width() - count * 4) / 2;
    y = rect.top + (rect.Height() - 2) / 2;
  } else {
    x = rect.left + (rect.Width() - 2) / 2;
    y = rect.top + (rect.Height() - count * 4) / 2;
  }
  for (int i = 0; i < count; ++i) {
    // The shadow lies one pixel right and down and is painted first, so the dot covers their
    // shared pixel.
    RECT s{x + 1, y + 1, x + 3, y + 3};
    DrawFillRect(hdc, &s, shadow);
    RECT d{x, y, x + 2, y + 2};
    DrawFillRect(hdc, &d, dot);
    if (horizontal)
      x += 4;
    else
      y += 4;
  }
}

int RotateDC(HDC dc, int degrees, POINT* centre) {
  // World transforms work only in the advanced mode, so it is set even for 0 degrees, where the
  // transform itself is left alone.
  int old = ::SetGraphicsMode(dc, GM_ADVANCED);
  if (degrees != 0) {
    const double t = radians(degrees), c = std::cos(t), s = std::sin(t);
    const double cx = centre ? centre->x : 0, cy = centre ? centre->y : 0;
    XFORM xf{};
    xf.eM11 = (FLOAT)c;
    xf.eM12 = (FLOAT)s;
    xf.eM21 = (FLOAT)-s;
    xf.eM22 = (FLOAT)c;
    // These offsets keep the centre in place. For 90 degrees about (10,10) they are 20 and 0, so
    // (20,10) lands on (10,20), which is clockwise on screen.
    xf.eDx = (FLOAT)(cx - cx * c + cy * s);
    xf.eDy = (FLOAT)(cy - cy * c - cx * s);
    ::SetWorldTransform(dc, &xf);
  }
  return old;
}

void RestoreRotatedDC(HDC dc, int mode) {
  // The identity must come first, because GDI refuses to leave the advanced mode while another
  // transform is set. It also discards any transform the DC had before RotateDC.
  XFORM id{1, 0, 0, 1, 0, 0};
  ::SetWorldTransform(dc, &id);
  ::SetGraphicsMode(dc, mode);
}

void RotatePoint(int degrees, double cx, double cy, double& x, double& y) {
  // Turns the same way as RotateDC: the distance to the centre stays and the angle grows, so
  // (20,10) about (10,10) by 90 degrees gives (10,20).
  const double dx = x - cx, dy = y - cy;
  if ((dx == 0 && dy == 0) || degrees == 0) return;
  const double r = std::sqrt(dx * dx + dy * dy);
  // atan2 keeps the quadrant, so points left of the centre and on its vertical rotate correctly.
  const double a = std::atan2(dy, dx) + radians(degrees);
  x = cx + r * std::cos(a);
  y = cy + r * std::sin(a);
}

void RotatePoint(int degrees, const POINT* centre, POINT* point) {
  // A null centre leaves the point unchanged here, while RotateDC takes it as the origin.
  if (!centre || !point || degrees == 0 || (centre->x == point->x && centre->y == point->y)) return;
  double x = point->x, y = point->y;
  RotatePoint(degrees, centre->x, centre->y, x, y);
  point->x = FloatToInt(x);
  point->y = FloatToInt(y);
}

void DrawPie(int start, int sweep, COLORREF first, COLORREF second, CRect rect, Gdiplus::Graphics& g) {
  Gdiplus::GraphicsPath path;
  path.AddPie((INT)rect.left, (INT)rect.top, (INT)rect.Width(), (INT)rect.Height(), (Gdiplus::REAL)start,
              (Gdiplus::REAL)sweep);
  // The gradient spans the whole rectangle, not just the slice, so slices drawn with the same
  // rectangle and colours match at equal heights.
  Gdiplus::Rect box(rect.left, rect.top, rect.Width(), rect.Height());
  Gdiplus::LinearGradientBrush brush(box, Gdiplus::Color(255, GetRValue(first), GetGValue(first), GetBValue(first)),
                                     Gdiplus::Color(255, GetRValue(second), GetGValue(second), GetBValue(second)),
                                     Gdiplus::LinearGradientModeVertical);
  g.FillPath(&brush, &path);
}

void DrawEllipse(COLORREF color, CRect rect, Gdiplus::Graphics& g) {
  Gdiplus::GraphicsPath path;
  // The ellipse is one pixel smaller each way than the rectangle: 20 by 10 gives 19 by 9.
  path.AddEllipse((INT)rect.left, (INT)rect.top, (INT)rect.Width() - 1, (INT)rect.Height() - 1);
  Gdiplus::SolidBrush brush(Gdiplus::Color(255, GetRValue(color), GetGValue(color), GetBValue(color)));
  g.FillPath(&brush, &path);
}

}  // namespace ZYNS
