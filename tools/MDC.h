// Memory DC for double-buffered painting, and the 32-bit bitmap whose untouched pixels turn transparent.
#pragma once
#include <windows.h>

#include "ZYToolsDef.h"

namespace ZYNS {

class ZYTOOLS_API CMDC {
 public:
  // A bitmap of width x height compatible with the screen; the window's client size when either is below 1.
  CMDC(HWND wnd, int width, int height);
  // Draws into the given bitmap (not owned); a null bitmap gives an object without DC.
  explicit CMDC(HBITMAP bitmap);
  virtual ~CMDC();
  CMDC(const CMDC&) = delete;
  CMDC& operator=(const CMDC&) = delete;

  operator HDC() const { return m_hMemDC; }
  HDC GetDC() const { return m_hMemDC; }
  int GetMembmpSize(SIZE& size) const;
  int FillSolidMemDC(COLORREF color);
  void BitBlt(HDC target, const RECT& rect);
  void BitBlt(HDC target, HWND wnd);
  int AlphaBlend(HDC target, const RECT& rect, BYTE alpha);

 private:
  void init(HBITMAP bitmap);

  HDC m_hMemDC = nullptr;
  HGDIOBJ m_hOldBmp = nullptr;
  HBITMAP m_hOwnBmp = nullptr;
};

class ZYTOOLS_API CTransparentBitmap {
 public:
  CTransparentBitmap(int width, int height);
  ~CTransparentBitmap();
  CTransparentBitmap(const CTransparentBitmap&) = delete;
  CTransparentBitmap& operator=(const CTransparentBitmap&) = delete;

  // A 32-bit bottom-up DIB section of the size with every byte 0xFF.
  static HBITMAP Create32Bmp(int width, int height, BITMAPINFO& info, BYTE** bits);
  // Alpha 0 (drawn by GDI) becomes opaque, alpha 255 (untouched) becomes fully transparent.
  static void BitmapAlpha(BYTE* bits, const BITMAPINFO& info);
  void DisposeTransparent();
  // Column x, row y counted from the top; outside positions are ignored.
  void SetPixel(unsigned x, unsigned y, DWORD value);
  static int AlphaBlend(HDC target, int x, int y, int w, int h, HDC source, int xs, int ys, int ws, int hs,
                        BYTE alpha);
  int GetWidth() const;
  int GetHeight() const;
  int GetOnePixelSize() const { return m_info.bmiHeader.biBitCount; }
  static int GetOnePixeByteCount() { return 4; }
  operator HBITMAP() const { return m_hBitmap; }
  static void GetBmpBitsData(HBITMAP bitmap);

 private:
  HBITMAP m_hBitmap = nullptr;
  BYTE* m_pBits = nullptr;
  BITMAPINFO m_info{};
  bool m_bDisposed = false;
};

}  // namespace ZYNS
