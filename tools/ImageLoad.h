// Bitmap loading with premultiplied alpha, pixel filters and small bitmap utilities.
#pragma once
#include <windows.h>

#include "ZYToolsDef.h"

namespace ZYNS {

// Pixel filter for LoadResImagePianSe: called with one pixel (blue, green, red[, alpha]) and its bit count.
typedef void (*PixelFilter)(BYTE* pixel, WORD bits);

// Loads an image file; a 32-bit image comes back premultiplied. Null on failure; the caller owns it.
ZYTOOLS_API HBITMAP LoadResImage(const char* path);
// As above; a 32-bit image is cut to `part` (clamped to the image), any other is returned whole.
ZYTOOLS_API HBITMAP LoadResImage(const char* path, const RECT& part);
// Loads the resource of type "PNG" with that id from the module; premultiplied like LoadResImage.
// Null when the resource is missing or cannot be decoded.
ZYTOOLS_API HBITMAP LoadResourcePng(UINT id, HINSTANCE module);
// A new 32-bit bitmap whose pixels are the source's after the filter; null unless the source is 32-bit.
ZYTOOLS_API HBITMAP LoadResImagePianSe(HBITMAP source, PixelFilter filter);
// Grey filter: 0.30 R + 0.59 G + 0.11 B, times alpha / 255 for 32-bit pixels.
ZYTOOLS_API void GrayRGB(BYTE* pixel, WORD bits);
// Turns the bitmap into a tinted grey in place; the colour of pixel (0, 0) afterwards.
ZYTOOLS_API COLORREF MakeGrayAlphablend(HBITMAP bitmap, int weight, COLORREF tint);
ZYTOOLS_API int GetBitmapSize(HBITMAP bitmap, SIZE& size);
ZYTOOLS_API COLORREF GetBitmapPixelColor(HBITMAP bitmap, POINT pt);
ZYTOOLS_API HIMAGELIST BitmapToImageList(HBITMAP bitmap, int cx, int cy, COLORREF mask);
// Both rectangles carry a position in left/top and a size in right/bottom.
ZYTOOLS_API void DockBitmap(HDC source, const RECT& target, const RECT& area, HBITMAP& bitmap);
ZYTOOLS_API void WriteBMPFile(HBITMAP bitmap, const char* path);
ZYTOOLS_API HMODULE GetCurrentModule();

}  // namespace ZYNS
