/*
 * Holds an off-screen 32-bit bitmap that is blended onto a target with its untouched pixels left
 * out, and a list of rectangles cut from bitmaps. CAlphaDC fills its bitmap with a key colour,
 * callers paint over it through the DC, and Draw turns key pixels transparent before blending.
 * CPngImageList stores only positions and bitmap handles; deleting the bitmaps is left to others.
 */
#include "AlphaDC.h"

#include <cstring>

#include "ImageLoad.h"
#include "MDC.h"

namespace ZYNS {

// The result of Create is dropped; after a failure the null handles tell, and Draw tests them.
CAlphaDC::CAlphaDC(const SIZE& size, COLORREF key) : m_nWidth(size.cx), m_nHeight(size.cy), m_clrKey(key) {
  Create();
}

CAlphaDC::~CAlphaDC() { Destory(); }

int CAlphaDC::Create() {
  HDC screen = ::GetDC(nullptr);
  m_hDC = ::CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  if (!m_hDC) return 0;
  BYTE* bits = nullptr;
  m_hBitmap = CTransparentBitmap::Create32Bmp(m_nWidth, m_nHeight, m_info, &bits);
  if (!m_hBitmap || !bits) return 0;
  // Bytes in COLORREF order (red, green, blue, 0): each untouched pixel's value equals the key.
  BYTE* p = bits;
  for (size_t i = 0, n = m_info.bmiHeader.biSizeImage / 4; i < n; ++i, p += 4) {
    p[0] = GetRValue(m_clrKey);
    p[1] = GetGValue(m_clrKey);
    p[2] = GetBValue(m_clrKey);
    p[3] = 0;
  }
  // The previous bitmap is remembered because GDI cannot delete a bitmap that is still selected;
  // Destory puts it back first.
  m_hOldBmp = ::SelectObject(m_hDC, m_hBitmap);
  return 1;
}

// AlphaBlend expects colours already multiplied by their alpha, so each channel is scaled here:
// 200 at alpha 128 becomes 100.
void CAlphaDC::Alpha(BYTE alpha) {
  if (!m_hBitmap || m_nWidth <= 0 || m_nHeight <= 0) return;
  std::vector<DWORD> px((size_t)m_nWidth * m_nHeight);
  ::GetDIBits(m_hDC, m_hBitmap, 0, m_nHeight, px.data(), &m_info, DIB_RGB_COLORS);
  const float f = alpha / 255.0f;
  for (DWORD& v : px) {
    // Any pixel holding exactly the key value is cleared, even one that was painted that way.
    if (v == m_clrKey) {
      v = 0;
      continue;
    }
    DWORD b = (DWORD)((v & 0xFF) * f), g = (DWORD)(((v >> 8) & 0xFF) * f), r = (DWORD)(((v >> 16) & 0xFF) * f);
    v = ((DWORD)alpha << 24) | (r << 16) | (g << 8) | b;
  }
  ::SetDIBits(m_hDC, m_hBitmap, 0, m_nHeight, px.data(), &m_info, DIB_RGB_COLORS);
}

void CAlphaDC::Draw(HDC target, int x, int y, int width, int height, BYTE alpha) {
  if (!m_hDC || !m_hBitmap) return;
  Alpha(alpha);
  // The constant alpha stays 255, since the pixels already carry the requested alpha and it would
  // otherwise count twice.
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::AlphaBlend(target, x, y, width, height, m_hDC, 0, 0, m_nWidth, m_nHeight, bf);
}

void CAlphaDC::Destory() {
  if (m_hDC && m_hOldBmp) ::SelectObject(m_hDC, m_hOldBmp);
  m_hOldBmp = nullptr;
  if (m_hBitmap) ::DeleteObject(m_hBitmap);
  m_hBitmap = nullptr;
  if (m_hDC) ::DeleteDC(m_hDC);
  m_hDC = nullptr;
}

// ---- CPngImageList

CPngImageList::~CPngImageList() { Destroy(); }

void CPngImageList::Destroy() {
  for (Cell* c : m_cells) delete c;
  m_cells.clear();
  m_nCellWidth = m_nCellHeight = 0;
}

int CPngImageList::Create() {
  Destroy();
  return 1;
}

int CPngImageList::Create(const SIZE& cell, HBITMAP strip) {
  SIZE bs{};
  // Arguments are checked before Destroy, so a bad call leaves the current list as it was.
  if (!strip || cell.cx <= 0 || cell.cy <= 0 || !GetBitmapSize(strip, bs) || bs.cx < cell.cx || bs.cy < cell.cy)
    return 0;
  Destroy();
  // A remainder is ignored: a strip 100 wide with cells of 32 gives 3 cells.
  const int n = bs.cx / cell.cx;
  for (int i = 0; i < n; ++i) m_cells.push_back(new Cell{strip, i * (int)cell.cx, 0, (i + 1) * (int)cell.cx, (int)cell.cy});
  m_nCellWidth = cell.cx;
  m_nCellHeight = cell.cy;
  return n;
}

int CPngImageList::AddImg(HBITMAP bitmap, const SIZE* size, const POINT* origin) {
  SIZE bs{};
  if (!bitmap || !size || !origin || size->cx <= 0 || size->cy <= 0 || origin->x < 0 || origin->y < 0) return -1;
  if (!GetBitmapSize(bitmap, bs) || origin->x + size->cx > bs.cx || origin->y + size->cy > bs.cy) return -1;
  m_cells.push_back(new Cell{bitmap, (int)origin->x, (int)origin->y, (int)size->cx, (int)size->cy});
  return (int)m_cells.size() - 1;
}

// The bitmap pointer is optional, out is not.
int CPngImageList::GetImg(int index, RECT* out, HBITMAP* bitmap) const {
  if (index < 0 || index >= (int)m_cells.size() || !out) return 0;
  out->left = m_cells[index]->x;
  out->top = m_cells[index]->y;
  if (bitmap) *bitmap = m_cells[index]->bitmap;
  return 1;
}

}  // namespace ZYNS
