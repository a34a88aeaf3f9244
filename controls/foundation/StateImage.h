// State images: one bitmap holding several states side by side, optionally cut into slices
// marked by magenta pixels, or into a nine-grid.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>

#include <utility>
#include <vector>

#include "ZYControlsDef.h"

namespace ZYNS {

class ZYCONTROLS_API CBitImage {
 public:
  CBitImage() = default;
  CBitImage(HBITMAP bitmap, int states, int type);
  virtual ~CBitImage() = default;

  SIZE GetImageSize() const { return SIZE{m_nWidth, m_nHeight}; }
  int GetStatCount() const { return m_nStatCount; }
  int GetType() const { return m_nType; }
  // (state x w, 0, state x w + w, height), w = width / state count.
  int GetRect(int state, CRect& out) const;
  operator HBITMAP() const { return m_hBitmap; }
  operator const HBITMAP*() const { return &m_hBitmap; }

 protected:
  void ReImageSize();

  HBITMAP m_hBitmap = nullptr;
  int m_nStatCount = 0;
  int m_nType = 0;
  int m_nWidth = 0;
  int m_nHeight = 0;
};

class ZYCONTROLS_API CMoreBitImage : public CBitImage {
 public:
  CMoreBitImage() = default;
  CMoreBitImage(HBITMAP bitmap, int states, int elements, int type);

  int GetElementCount() const { return m_nElementCount; }
  void AutoSlice();
  int GetRect(int slice, int state, CRect& out) const;
  int GetSliceCount() const { return (int)m_slices.size(); }

 private:
  std::vector<std::pair<int, int>> m_slices;  // (offset, length) within a state
  int m_nElementCount = 0;
};

class ZYCONTROLS_API C9MoreBitImage : public CBitImage {
 public:
  C9MoreBitImage() { m_nType = 2; }
  C9MoreBitImage(HBITMAP bitmap, int states);

  void AutoSlice();
  int GetRect(int hslice, int vslice, int state, CRect& out) const;

 private:
  std::pair<int, int> m_h[3]{};
  std::pair<int, int> m_v[3]{};
};

// 0: only the first end keeps its size, 1: only the last, 2: both.
enum E_AUTO_DRAW_TYPE { E_AUTO_DRAW_FIRST = 0, E_AUTO_DRAW_LAST = 1, E_AUTO_DRAW_BOTH = 2 };

ZYCONTROLS_API void DrawAutoImg(const CBitImage* image, int state, HDC dc, const CRect& rect, BYTE alpha);
ZYCONTROLS_API void DrawAutoImg(const CMoreBitImage* image, int state, int slice, HDC dc, const CRect& rect,
                                BYTE alpha);
ZYCONTROLS_API void DrawAutoImg(const CMoreBitImage* image, int state, E_AUTO_DRAW_TYPE type, HDC dc,
                                const CRect& rect);
ZYCONTROLS_API void DrawAutoImg(const C9MoreBitImage* image, int state, HDC dc, const CRect& rect);

}  // namespace ZYNS
