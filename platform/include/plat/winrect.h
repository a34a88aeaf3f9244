// Win32 rectangle functions. Rectangles exclude their right and bottom edges.
#pragma once
#include "wintypes.h"

BOOL SetRect(LPRECT rc, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rc);
BOOL CopyRect(LPRECT dst, const RECT* src);
BOOL InflateRect(LPRECT rc, int dx, int dy);
BOOL OffsetRect(LPRECT rc, int dx, int dy);
// FALSE and an empty dst when the intersection is empty.
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
// Empty rectangles do not count; FALSE and an empty dst when both are empty.
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);
// a minus b, when b covers a whole side of a; otherwise a itself. FALSE when the result is empty.
BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* rc);
BOOL PtInRect(const RECT* rc, POINT pt);
