// Small drawing helpers shared by the list chain's row and header painting.
#pragma once
#include <windows.h>

namespace ZYNS::list_draw {

inline void FillSolid(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = ::CreateSolidBrush(c);
  ::FillRect(dc, &r, b);
  ::DeleteObject(b);
}

inline void Line(HDC dc, int x1, int y1, int x2, int y2) {
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
}

}  // namespace ZYNS::list_draw
