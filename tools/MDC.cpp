/*
 * Provides off-screen drawing surfaces and copies them to a target DC. CMDC keeps a bitmap
 * selected in a memory DC from construction to destruction, and its copy methods limit themselves
 * to the surface size read from that DC. CTransparentBitmap exposes the pixel bytes of a DIB
 * section filled with 0xFF, so that after GDI drawing the alpha byte tells drawn pixels from
 * untouched ones. DisposeTransparent turns that marking into real alpha and belongs after drawing
 * and before blending.
 */
#include "MDC.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ZYNS {

CMDC::CMDC(HWND wnd, int width, int height) {
  if (width < 1 || height < 1) {
    RECT rc{};
    ::GetClientRect(wnd, &rc);
    width = rc.right - rc.left;
    height = rc.bottom - rc.top;
  }
  // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap and
  // would yield a monochrome one.
  HDC screen = ::GetDC(nullptr);
  if (!screen) return;
  m_hOwnBmp = ::CreateCompatibleBitmap(screen, width, height);
  ::ReleaseDC(nullptr, screen);
  init(m_hOwnBmp);
}

CMDC::CMDC(HBITMAP bitmap) {
  if (bitmap) init(bitmap);
}

// A memory DC compatible with the screen, the bitmap selected.
void CMDC::init(HBITMAP bitmap) {
  m_hMemDC = ::CreateCompatibleDC(nullptr);
  if (m_hMemDC && bitmap) m_hOldBmp = ::SelectObject(m_hMemDC, bitmap);
}

// The old bitmap goes back first, since GDI does not delete a bitmap that is still selected. A
// bitmap passed in by the caller is deselected but not deleted.
CMDC::~CMDC() {
  if (m_hMemDC && m_hOldBmp) ::SelectObject(m_hMemDC, m_hOldBmp);
  if (m_hOwnBmp) ::DeleteObject(m_hOwnBmp);
  if (m_hMemDC) ::DeleteDC(m_hMemDC);
}

// Reads the size from the clip box, so a clip region set on the DC shrinks the result. Returns 0
// and leaves size alone when there is no DC.
int CMDC::GetMembmpSize(SIZE& size) const {
  if (!m_hMemDC) return 0;
  RECT rc{};
  ::GetClipBox(m_hMemDC, &rc);
  size.cx = rc.right - rc.left;
  size.cy = rc.bottom - rc.top;
  return 1;
}

int CMDC::FillSolidMemDC(COLORREF color) {
  if (!m_hMemDC) return 0;
  RECT rc{};
  ::GetClipBox(m_hMemDC, &rc);
  // ETO_OPAQUE with an empty string paints just the rectangle in the background colour; the former
  // colour is then restored.
  COLORREF old = ::SetBkColor(m_hMemDC, color);
  ::ExtTextOutA(m_hMemDC, 0, 0, ETO_OPAQUE, &rc, "", 0, nullptr);
  ::SetBkColor(m_hMemDC, old);
  return 1;
}

void CMDC::BitBlt(HDC target, const RECT& rect) {
  SIZE sz{};
  if (!GetMembmpSize(sz)) return;
  // Copies at most the surface size: a 300-wide target and a 200-wide surface give w = 200,
  // without stretching.
  int w = std::min<int>(rect.right - rect.left, sz.cx);
  int h = std::min<int>(rect.bottom - rect.top, sz.cy);
  ::BitBlt(target, rect.left, rect.top, w, h, m_hMemDC, 0, 0, SRCCOPY);
}

void CMDC::BitBlt(HDC target, HWND wnd) {
  if (!target) return;
  RECT rc{};
  ::GetClientRect(wnd, &rc);
  BitBlt(target, rc);
}

int CMDC::AlphaBlend(HDC target, const RECT& rect, BYTE alpha) {
  SIZE sz{};
  if (!GetMembmpSize(sz)) return 0;
  int w = std::min<int>(rect.right - rect.left, sz.cx);
  int h = std::min<int>(rect.bottom - rect.top, sz.cy);
  // The constant alpha scales the per-pixel alpha, and AC_SRC_ALPHA expects colour bytes already
  // multiplied by their alpha.
  BLENDFUNCTION bf{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
  return ::AlphaBlend(target, rect.left, rect.top, w, h, m_hMemDC, 0, 0, w, h, bf);
}

// ---- CTransparentBitmap

CTransparentBitmap::CTransparentBitmap(int width, int height) {
  m_hBitmap = Create32Bmp(width, height, m_info, &m_pBits);
}

CTransparentBitmap::~CTransparentBitmap() {
  if (m_hBitmap) ::DeleteObject(m_hBitmap);
}

// The caller owns the returned bitmap and must delete it. The bits belong to the bitmap and are
// invalid once it is deleted.
HBITMAP CTransparentBitmap::Create32Bmp(int width, int height, BITMAPINFO& info, BYTE** bits) {
  memset(&info, 0, sizeof info);
  BITMAPINFOHEADER& h = info.bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 32;
  h.biCompression = BI_RGB;
  h.biSizeImage = (DWORD)std::abs(width) * 4 * (DWORD)std::abs(height);  // a top-down DIB has a negative height
  void* p = nullptr;
  HBITMAP bmp = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
  // Marks each pixel as untouched; plain GDI drawing typically writes 0 to the alpha byte, which
  // BitmapAlpha looks for.
  if (bmp && p) memset(p, 0xFF, h.biSizeImage);
  if (bits) *bits = bmp ? static_cast<BYTE*>(p) : nullptr;
  return bmp;
}

// Alpha values 1 to 254 stay as they are. Cleared pixels lose their colour bytes too, as
// premultiplied blending would otherwise add the white.
void CTransparentBitmap::BitmapAlpha(BYTE* bits, const BITMAPINFO& info) {
  if (!bits) return;
  const size_t n = (size_t)std::abs(info.bmiHeader.biWidth) * std::abs(info.bmiHeader.biHeight);
  for (size_t i = 0; i < n; ++i) {
    BYTE* p = bits + i * 4;
    if (p[3] == 0)
      p[3] = 255;
    else if (p[3] == 255)
      memset(p, 0, 4);
  }
}

void CTransparentBitmap::DisposeTransparent() {
  // The conversion must run once: a second pass would see drawn pixels at 255 and erase them, and
  // turn transparent ones opaque black.
  if (m_bDisposed) return;
  m_bDisposed = true;
  ::GdiFlush();
  BitmapAlpha(m_pBits, m_info);
}

void CTransparentBitmap::SetPixel(unsigned x, unsigned y, DWORD value) {
  if (!m_pBits || x >= (unsigned)GetWidth() || y >= (unsigned)GetHeight()) return;
  ::GdiFlush();
  // Rows are stored bottom-up. In a 4 x 3 bitmap, x = 2, y = 0 gives row 2 and byte offset (2 * 4
  // + 2) * 4 = 40.
  const size_t row = (size_t)GetHeight() - y - 1;
  BYTE* p = m_pBits + (row * GetWidth() + x) * 4;
  // Memory order is blue, green, red, alpha, so value reads as 0xAARRGGBB.
  p[0] = (BYTE)value;
  p[1] = (BYTE)(value >> 8);
  p[2] = (BYTE)(value >> 16);
  p[3] = (BYTE)(value >> 24);
}

int CTransparentBitmap::AlphaBlend(HDC target, int x, int y, int w, int h, HDC source, int xs, int ys, int ws,
                                   int hs, BYTE alpha) {
  BLENDFUNCTION bf{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
  return ::AlphaBlend(target, x, y, w, h, source, xs, ys, ws, hs, bf);
}

int CTransparentBitmap::GetWidth() const { return m_hBitmap ? m_info.bmiHeader.biWidth : 0; }
int CTransparentBitmap::GetHeight() const { return m_hBitmap ? m_info.bmiHeader.biHeight : 0; }

void CTransparentBitmap::GetBmpBitsData(HBITMAP bitmap) {
  // Reads the bits and discards them: kept for callers, it has no effect.
  BITMAP bm{};
  if (!bitmap || !::GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = bm.bmWidth;
  info.bmiHeader.biHeight = bm.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<BYTE> tmp((size_t)bm.bmWidth * 4 * bm.bmHeight);
  HDC screen = ::GetDC(nullptr);
  ::GetDIBits(screen, bitmap, 0, bm.bmHeight, tmp.data(), &info, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
}

}  // namespace ZYNS
