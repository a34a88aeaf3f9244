// MFC's CPoint, CSize and CRect: the Win32 structures with members. Rectangles exclude
// their right and bottom edges.
#pragma once
#include "wintypes.h"
#include "winrect.h"

#include <utility>

// Adds constructors, operators and conversions to the plain Win32 point, size and rectangle
// without adding data, so the objects can be passed straight to Win32 calls. The operators mix the
// three types: the difference of two points is a size, and adding a point or size to a rectangle
// moves it, while adding a RECT pointer grows it side by side. CRect does some of its arithmetic
// itself and leaves the rest to the Win32 functions of the same name. Nothing puts reversed edges
// in order except NormalizeRect.
class CSize;
class CRect;

class CPoint : public tagPOINT {
 public:
  CPoint() noexcept { x = y = 0; }
  CPoint(int ix, int iy) noexcept { x = ix, y = iy; }
  CPoint(POINT p) noexcept { x = p.x, y = p.y; }
  CPoint(SIZE s) noexcept { x = s.cx, y = s.cy; }
  explicit CPoint(LPARAM packed) noexcept {  // MAKELPARAM(x, y): signed 16-bit halves
    // The SHORT cast keeps the sign, which matters for positions left of or above the origin. A
    // packed value of 0x0014FFF6 gives x = -10 and y = 20; without the cast x would be 65526.
    x = (SHORT)LOWORD(packed);
    y = (SHORT)HIWORD(packed);
  }
  void Offset(int dx, int dy) noexcept { x += dx, y += dy; }
  void Offset(POINT p) noexcept { Offset(p.x, p.y); }
  void Offset(SIZE s) noexcept { Offset(s.cx, s.cy); }
  void SetPoint(int ix, int iy) noexcept { x = ix, y = iy; }
  bool operator==(POINT p) const noexcept { return x == p.x && y == p.y; }
  bool operator!=(POINT p) const noexcept { return !(*this == p); }
  void operator+=(SIZE s) noexcept { Offset(s); }
  void operator-=(SIZE s) noexcept { Offset(-s.cx, -s.cy); }
  void operator+=(POINT p) noexcept { Offset(p); }
  void operator-=(POINT p) noexcept { Offset(-p.x, -p.y); }
  CPoint operator+(SIZE s) const noexcept { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(SIZE s) const noexcept { return CPoint(x - s.cx, y - s.cy); }
  CPoint operator-() const noexcept { return CPoint(-x, -y); }
  CPoint operator+(POINT p) const noexcept { return CPoint(x + p.x, y + p.y); }
  // Subtracting a point gives the distance as a CSize, whereas subtracting a SIZE gives a moved
  // CPoint: (30, 20) - (10, 5) is the size (20, 15).
  inline CSize operator-(POINT p) const noexcept;
  inline CRect operator+(const RECT* r) const noexcept;
  inline CRect operator-(const RECT* r) const noexcept;
};

class CSize : public tagSIZE {
 public:
  CSize() noexcept { cx = cy = 0; }
  CSize(int w, int h) noexcept { cx = w, cy = h; }
  CSize(SIZE s) noexcept { cx = s.cx, cy = s.cy; }
  CSize(POINT p) noexcept { cx = p.x, cy = p.y; }
  explicit CSize(DWORD packed) noexcept {
    cx = (SHORT)LOWORD(packed);
    cy = (SHORT)HIWORD(packed);
  }
  void SetSize(int w, int h) noexcept { cx = w, cy = h; }
  bool operator==(SIZE s) const noexcept { return cx == s.cx && cy == s.cy; }
  bool operator!=(SIZE s) const noexcept { return !(*this == s); }
  void operator+=(SIZE s) noexcept { cx += s.cx, cy += s.cy; }
  void operator-=(SIZE s) noexcept { cx -= s.cx, cy -= s.cy; }
  CSize operator+(SIZE s) const noexcept { return CSize(cx + s.cx, cy + s.cy); }
  CSize operator-(SIZE s) const noexcept { return CSize(cx - s.cx, cy - s.cy); }
  CSize operator-() const noexcept { return CSize(-cx, -cy); }
  CPoint operator+(POINT p) const noexcept { return CPoint(cx + p.x, cy + p.y); }
  // The result is a CPoint, although subtracting a SIZE from a CSize gives a CSize.
  CPoint operator-(POINT p) const noexcept { return CPoint(cx - p.x, cy - p.y); }
  inline CRect operator+(const RECT* r) const noexcept;
  inline CRect operator-(const RECT* r) const noexcept;
};

class CRect : public tagRECT {
 public:
  CRect() noexcept { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) noexcept { left = l, top = t, right = r, bottom = b; }
  CRect(const RECT& r) noexcept { CopyRect(&r); }
  CRect(const RECT* r) noexcept { CopyRect(r); }
  // The second argument is an extent, not a corner: point (10, 20) with size (30, 40) gives the
  // edges 10, 20, 40, 60. Two POINT arguments select the corner constructor below instead.
  CRect(POINT p, SIZE s) noexcept { left = p.x, top = p.y, right = p.x + s.cx, bottom = p.y + s.cy; }
  CRect(POINT tl, POINT br) noexcept { left = tl.x, top = tl.y, right = br.x, bottom = br.y; }

  // Needs no + 1 because the right edge is excluded. The value is negative while left and right
  // are reversed.
  int Width() const noexcept { return right - left; }
  int Height() const noexcept { return bottom - top; }
  CSize Size() const noexcept { return CSize(Width(), Height()); }
  // Views left and top as a CPoint, so writing through the reference changes the rectangle. This
  // relies on the edges lying in the order x, y and on CPoint having no data or virtual functions
  // of its own.
  CPoint& TopLeft() noexcept { return *reinterpret_cast<CPoint*>(&left); }
  CPoint& BottomRight() noexcept { return *reinterpret_cast<CPoint*>(&right); }
  const CPoint& TopLeft() const noexcept { return *reinterpret_cast<const CPoint*>(&left); }
  const CPoint& BottomRight() const noexcept { return *reinterpret_cast<const CPoint*>(&right); }
  // Integer division drops the fraction towards zero: edges 0 and 5 give 2, and edges -3 and 0
  // give -1.
  CPoint CenterPoint() const noexcept { return CPoint((left + right) / 2, (top + bottom) / 2); }
  operator LPRECT() noexcept { return this; }
  operator LPCRECT() const noexcept { return this; }

  BOOL IsRectEmpty() const noexcept { return ::IsRectEmpty(this); }
  // Stricter than IsRectEmpty, which accepts any rectangle without area: (5, 5, 5, 9) is empty but
  // not null.
  BOOL IsRectNull() const noexcept { return left == 0 && right == 0 && top == 0 && bottom == 0; }
  // For (0, 0, 10, 10) the point (9, 9) is inside and (10, 5) is outside. A rectangle with
  // reversed edges contains no point.
  BOOL PtInRect(POINT p) const noexcept { return ::PtInRect(this, p); }
  void SetRect(int l, int t, int r, int b) noexcept { left = l, top = t, right = r, bottom = b; }
  void SetRect(POINT tl, POINT br) noexcept { SetRect(tl.x, tl.y, br.x, br.y); }
  void SetRectEmpty() noexcept { left = top = right = bottom = 0; }
  void CopyRect(const RECT* r) noexcept {
    // The commas make the four assignments one statement under the if, so a null source changes
    // nothing. With semicolons, three of them would run regardless.
    if (r) left = r->left, top = r->top, right = r->right, bottom = r->bottom;
  }
  BOOL EqualRect(const RECT* r) const noexcept { return ::EqualRect(this, r); }

  void InflateRect(int x, int y) noexcept { ::InflateRect(this, x, y); }
  void InflateRect(SIZE s) noexcept { InflateRect(s.cx, s.cy); }
  // The fields of r are amounts for the four sides, not coordinates: (1, 2, 3, 4) moves left out
  // by 1, top by 2, right by 3 and bottom by 4.
  void InflateRect(const RECT* r) noexcept {
    left -= r->left, top -= r->top, right += r->right, bottom += r->bottom;
  }
  void InflateRect(int l, int t, int r, int b) noexcept { left -= l, top -= t, right += r, bottom += b; }
  void DeflateRect(int x, int y) noexcept { InflateRect(-x, -y); }
  void DeflateRect(SIZE s) noexcept { InflateRect(-s.cx, -s.cy); }
  void DeflateRect(const RECT* r) noexcept {
    left += r->left, top += r->top, right -= r->right, bottom -= r->bottom;
  }
  // Nothing stops the edges from crossing: (0, 0, 10, 10) deflated by 6 on every side becomes (6,
  // 6, 4, 4), which counts as empty.
  void DeflateRect(int l, int t, int r, int b) noexcept { left += l, top += t, right -= r, bottom -= b; }
  void OffsetRect(int x, int y) noexcept { ::OffsetRect(this, x, y); }
  void OffsetRect(POINT p) noexcept { OffsetRect(p.x, p.y); }
  void OffsetRect(SIZE s) noexcept { OffsetRect(s.cx, s.cy); }
  // Sets right first, while Width() still sees the old left. Moving edges 10 and 30 to x = 50
  // gives right = 20 + 50 = 70 and then left = 50; the other order would lose the width.
  void MoveToX(int x) noexcept { right = Width() + x, left = x; }
  void MoveToY(int y) noexcept { bottom = Height() + y, top = y; }
  void MoveToXY(int x, int y) noexcept { MoveToX(x), MoveToY(y); }
  void MoveToXY(POINT p) noexcept { MoveToXY(p.x, p.y); }
  // Needed for a rectangle dragged out backwards, because the Win32 tests treat reversed edges as
  // empty. Each axis is swapped on its own: (30, 5, 10, 20) becomes (10, 5, 30, 20).
  void NormalizeRect() noexcept {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  // Returns FALSE and leaves this rectangle all zero when a and b don't overlap; sharing just an
  // edge is no overlap.
  BOOL IntersectRect(const RECT* a, const RECT* b) noexcept { return ::IntersectRect(this, a, b); }
  BOOL UnionRect(const RECT* a, const RECT* b) noexcept { return ::UnionRect(this, a, b); }
  // Cuts b away only if what remains is still a rectangle: (0, 0, 10, 10) minus (5, 0, 10, 10) is
  // (0, 0, 5, 10). If b covers just a corner or the middle, the result is a unchanged.
  BOOL SubtractRect(const RECT* a, const RECT* b) noexcept { return ::SubtractRect(this, a, b); }

  CRect& operator=(const RECT& r) noexcept {
    CopyRect(&r);
    return *this;
  }
  bool operator==(const RECT& r) const noexcept { return ::EqualRect(this, &r) != 0; }
  bool operator!=(const RECT& r) const noexcept { return !(*this == r); }
  void operator+=(POINT p) noexcept { OffsetRect(p); }
  void operator+=(SIZE s) noexcept { OffsetRect(s); }
  // Grows the sides and does not form a union. A CRect on the right converts to a pointer and ends
  // up here too, so use |= to join two rectangles.
  void operator+=(const RECT* r) noexcept { InflateRect(r); }
  void operator-=(POINT p) noexcept { OffsetRect(-p.x, -p.y); }
  void operator-=(SIZE s) noexcept { OffsetRect(-s.cx, -s.cy); }
  void operator-=(const RECT* r) noexcept { DeflateRect(r); }
  void operator&=(const RECT& r) noexcept { ::IntersectRect(this, this, &r); }
  void operator|=(const RECT& r) noexcept { ::UnionRect(this, this, &r); }
  CRect operator+(POINT p) const noexcept {
    CRect r(*this);
    r.OffsetRect(p);
    return r;
  }
  CRect operator-(POINT p) const noexcept {
    CRect r(*this);
    r.OffsetRect(-p.x, -p.y);
    return r;
  }
  CRect operator+(SIZE s) const noexcept {
    CRect r(*this);
    r.OffsetRect(s);
    return r;
  }
  CRect operator-(SIZE s) const noexcept {
    CRect r(*this);
    r.OffsetRect(-s.cx, -s.cy);
    return r;
  }
  CRect operator+(const RECT* o) const noexcept {
    CRect r(*this);
    r.InflateRect(o);
    return r;
  }
  CRect operator-(const RECT* o) const noexcept {
    CRect r(*this);
    r.DeflateRect(o);
    return r;
  }
  CRect operator&(const RECT& o) const noexcept {
    CRect r;
    ::IntersectRect(&r, this, &o);
    return r;
  }
  CRect operator|(const RECT& o) const noexcept {
    CRect r;
    ::UnionRect(&r, this, &o);
    return r;
  }
};

// These bodies stand after the three classes because they build a CSize or CRect by value, which
// needs the complete type.
inline CSize CPoint::operator-(POINT p) const noexcept { return CSize(x - p.x, y - p.y); }
inline CRect CPoint::operator+(const RECT* r) const noexcept { return CRect(r) + *this; }
// Moves the rectangle back by the point, despite the order of the operands: point (3, 4) - (10,
// 10, 20, 20) gives (7, 6, 17, 16).
inline CRect CPoint::operator-(const RECT* r) const noexcept { return CRect(r) - *this; }
inline CRect CSize::operator+(const RECT* r) const noexcept { return CRect(r) + *this; }
inline CRect CSize::operator-(const RECT* r) const noexcept { return CRect(r) - *this; }
