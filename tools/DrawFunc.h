// Shared GDI and GDI+ drawing functions: skin stretchers, alpha blitter, arrows, text, frames, rotation.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>
#include <plat/afxgdi.h>
#include <gdiplus.h>

#include <string>
#include <vector>

#include "ZYToolsDef.h"

namespace ZYNS {

// Bitmaps and colours. A width of -1 means the bitmap's own size (destination or source).
ZYTOOLS_API void AlphaBlendEx(HDC dc, int x, int y, int width, int height, const HBITMAP* bitmap, int xs, int ys,
                              int ws, int hs, BYTE alpha);
// Margins are in pixels and keep their size when drawn; gap is the number of source pixels skipped
// beside each margin. A null source means the whole bitmap.
ZYTOOLS_API void Draw9(HDC dc, const RECT& dest, const HBITMAP* bitmap, const RECT* source, int left, int top,
                       int right, int bottom, int gap);
// first and last are the widths of the left and right ends.
ZYTOOLS_API void DrawH3(HDC dc, const RECT& dest, const HBITMAP* bitmap, const RECT* source, int first, int last,
                        int gap);
// first and last are the heights of the top and bottom ends.
ZYTOOLS_API void DrawV3(HDC dc, const RECT& dest, const HBITMAP* bitmap, const RECT* source, int first, int last,
                        int gap);
// Returns the former stretch mode, which a caller can set again later, or 0 on failure.
ZYTOOLS_API int SetImageDrawSmooth(HDC dc);
ZYTOOLS_API COLORREF Opacity(COLORREF first, COLORREF second, float x);
ZYTOOLS_API COLORREF GetBrushColor(HBRUSH brush);

// Lines, frames, text.
ZYTOOLS_API void DrawLine(HDC dc, POINT* from, POINT* to, COLORREF color);
// The right and bottom edges are left out: a rectangle from 0 to 10 fills pixels 0 to 9.
ZYTOOLS_API void DrawFillRect(HDC dc, RECT* rect, COLORREF color);
ZYTOOLS_API void DrawFrame(HDC dc, RECT* rect, COLORREF color);
// The pen stays the caller's to delete.
ZYTOOLS_API void DrawFrame(HDC dc, RECT* rect, HPEN pen);
ZYTOOLS_API void DrawDebugFrame(HDC dc, RECT* rect, COLORREF color);
// A null font keeps the one already selected in dc.
ZYTOOLS_API void DrawTextA(HDC dc, const char* text, RECT* rect, COLORREF color, HFONT font, UINT format);
ZYTOOLS_API int DrawImageList(HDC dc, HIMAGELIST list, int index, int x, int y);
ZYTOOLS_API int DrawImageListIcon(HDC dc, HIMAGELIST list, int index, int x, int y, int width, int height,
                                  int disabled);
// Measures the text as a single line, so line breaks in it start no new one.
ZYTOOLS_API int GetTextSize(const char* text, HDC dc, SIZE& size);
ZYTOOLS_API int GetTextSize(const char* text, HFONT font, HDC dc, SIZE& size);
// Returns the text height; a width of 0 or less means no wrapping.
ZYTOOLS_API int GetTextSizeEx(const char* text, HDC dc, SIZE& size, int width);
ZYTOOLS_API int GetTextSizeEx(const char* text, HFONT font, HDC dc, SIZE& size, int width);
// Returns 0 for a null font or a failed measurement.
ZYTOOLS_API int GetFontHeight(HFONT font);
// Style bits: 1 italic, 2 underline, 4 bold, 8 strike-out.
ZYTOOLS_API HFONT CreateFontA(int height, const char* face, UINT style);
// Appends to lines without clearing it and returns how many were added.
ZYTOOLS_API int FormatTextTruncation(const char* text, int width, HFONT font, std::vector<std::string>& lines);

// Shapes and transforms.
ZYTOOLS_API void DrawUpArrow(HDC dc, HBRUSH brush, const RECT& rect, float scale, int offset);
// In all four arrows, offset shifts the shape right and down by the same amount.
ZYTOOLS_API void DrawDownArrow(HDC dc, HBRUSH brush, const RECT& rect, float scale, int offset);
ZYTOOLS_API void DrawLeftArrow(HDC dc, HBRUSH brush, const RECT& rect, float scale, int offset);
ZYTOOLS_API void DrawRightArrow(HDC dc, HBRUSH brush, const RECT& rect, float scale, int offset);
ZYTOOLS_API void DrawMoveFlag(CDC* dc, const CRect& rect, BOOL horizontal, COLORREF background, COLORREF dot,
                              COLORREF shadow, int count);
ZYTOOLS_API int RotateDC(HDC dc, int degrees, POINT* centre);
ZYTOOLS_API void RestoreRotatedDC(HDC dc, int mode);
// x and y hold the point on entry and the rotated point on return.
ZYTOOLS_API void RotatePoint(int degrees, double cx, double cy, double& x, double& y);
ZYTOOLS_API void RotatePoint(int degrees, const POINT* centre, POINT* point);
// Angles are in degrees, clockwise from the right-hand end of the horizontal axis.
ZYTOOLS_API void DrawPie(int start, int sweep, COLORREF first, COLORREF second, CRect rect, Gdiplus::Graphics& g);
ZYTOOLS_API void DrawEllipse(COLORREF color, CRect rect, Gdiplus::Graphics& g);

}  // namespace ZYNS
