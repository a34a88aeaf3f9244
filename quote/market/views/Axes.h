// Chart decorations: value and time axes, the price axis colours and the background grid.
// The label and position arrays are borrowed from the owner of the data.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>
#include <plat/afxgdi.h>

#include "Primitive.h"
#include "ZYQuoteDef.h"

class ZYQUOTE_API CAxes : public ZYNS::CPrimitive {
 public:
  enum { em_left = 0, em_right = 1, em_bottom = 2, em_time = 3 };
  CAxes() = default;

  void Draw(CDC* pDC) override;
  virtual int GetTypeId() const { return 0; }
  virtual COLORREF GetTextColor(int index) const;

  void SetData(const CString* labels, const int* positions, UINT count) {
    m_pLabels = labels;
    m_pPositions = positions;
    m_uCount = count;
  }
  void SetKind(int kind) { m_nKind = kind; }
  int GetKind() const { return m_nKind; }
  void SetLabelGap(int gap) { m_nLabelGap = gap; }
  UINT GetCount() const { return m_uCount; }

 protected:
  void DrawVertical(HDC dc, HFONT font);
  void DrawHorizontal(HDC dc);

  int m_nKind = em_left;
  int m_nLabelGap = 20;
  const CString* m_pLabels = nullptr;
  const int* m_pPositions = nullptr;
  UINT m_uCount = 0;
  int m_nFont = 43;
  int m_nColor = 1;
};

// Labels above the middle in the rising colour, below it in the falling colour.
class ZYQUOTE_API CPriceAxes : public CAxes {
 public:
  COLORREF GetTextColor(int index) const override;

 protected:
  int m_nRiseLine = 6;
  int m_nFallLine = 7;
};

class ZYQUOTE_API CGrid : public ZYNS::CPrimitive {
 public:
  void Draw(CDC* pDC) override;
  int PtInRect(const CPoint&) const override { return 0; }
  virtual int GetTypeId() const { return 0; }

  void SetData(const int* y_positions, int y_count) {
    m_pY = y_positions;
    m_nYCount = y_count;
  }
  void SetColData(const int* x_positions, int x_count) {
    m_pX = x_positions;
    m_nXCount = x_count;
  }
  void SetMiddleLine(BOOL on) { m_nMiddle = on ? 1 : 0; }

 private:
  int m_nPen = 2;
  int m_nAltPen = 3;
  int m_nMiddlePen = 4;
  const int* m_pX = nullptr;
  const int* m_pY = nullptr;
  int m_nXCount = 0;
  int m_nYCount = 0;
  int m_nMiddle = 0;
};

// Theme lookups shared by the chart elements; a missing record gives the fallback.
namespace quote_gdi {
COLORREF Color(int index, COLORREF fallback = RGB(255, 255, 255));
COLORREF LineColor(int index, COLORREF fallback);
HPEN Pen(int index);
HFONT Font(int index);
void Line(HDC dc, int x1, int y1, int x2, int y2);
}  // namespace quote_gdi
