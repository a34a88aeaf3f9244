// A memory DC whose untouched (key-coloured) pixels blend as transparent, and an image list over 32-bit bitmaps.
#pragma once
#include <windows.h>

#include <vector>

#include "ZYToolsDef.h"

namespace ZYNS {

class ZYTOOLS_API CAlphaDC {
 public:
  CAlphaDC(const SIZE& size, COLORREF key);
  virtual ~CAlphaDC();
  CAlphaDC(const CAlphaDC&) = delete;
  CAlphaDC& operator=(const CAlphaDC&) = delete;

  operator HDC() const { return m_hDC; }
  operator HBITMAP() const { return m_hBitmap; }
  // Rewrites the pixels with the alpha (key pixels become transparent), then blends the whole section.
  void Draw(HDC target, int x, int y, int width, int height, BYTE alpha);

 protected:
  int Create();
  void Alpha(BYTE alpha);
  void Destory();

 private:
  HDC m_hDC = nullptr;
  HBITMAP m_hBitmap = nullptr;
  HGDIOBJ m_hOldBmp = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  BITMAPINFO m_info{};
  COLORREF m_clrKey = 0;
};

class ZYTOOLS_API CPngImageList {
 public:
  CPngImageList() = default;
  virtual ~CPngImageList();
  CPngImageList(const CPngImageList&) = delete;
  CPngImageList& operator=(const CPngImageList&) = delete;

  int Create();
  // Cuts the strip into width / cell width cells; the cell count, 0 on bad arguments.
  int Create(const SIZE& cell, HBITMAP strip);
  // Appends the block at the origin; its index, -1 when it does not fit the bitmap.
  int AddImg(HBITMAP bitmap, const SIZE* size, const POINT* origin);
  // Writes the cell's origin into out->left/top (right and bottom untouched).
  int GetImg(int index, RECT* out, HBITMAP* bitmap) const;
  int GetCount() const { return (int)m_cells.size(); }

 protected:
  void Destroy();

 private:
  struct Cell {
    HBITMAP bitmap;
    int x, y;
    int cx, cy;  // Create: the cell's right edge and height; AddImg: the block's size
  };
  int m_nCellWidth = 0;
  int m_nCellHeight = 0;
  std::vector<Cell*> m_cells;
};

}  // namespace ZYNS
