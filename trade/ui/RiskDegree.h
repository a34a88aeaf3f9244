// Windowless drawings of the account panel: the risk-degree gauge (a bar by level, a pointer,
// four level labels and, for levels 2 and 3, a tip box with the figure) and the ring chart of
// the funds with its legend. They only draw; the panel sets levels, values and the theme.
// UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <vector>

#include "GdiProperty.h"
#include "Primitive.h"

class CRiskDegree : public ZYNS::CPrimitive {
 public:
  struct RiskInfo {
    int nLevel = 4;  // 0 to 3 the risk bands, 4 no figure
    CString strTip;  // shown for levels 2 and 3
  };

  CRiskDegree();

  // Copies the level and text and redraws.
  void SetRiskInfo(const RiskInfo& info);
  void SetMargin(int left, int top, int right, int bottom) { m_rcMargin.SetRect(left, top, right, bottom); }
  // Images 67, 47 to 50, 51 and 52, font 40, colours 91 and 92 of the theme.
  void LoadTheme();
  // The width unchanged; the height the gauge needs.
  CSize CalcSize(int width) const;
  void Draw(CDC* pDC) override;

  // The pointer's centre for a level in a gauge of rectangle r (margins taken off); r.left for
  // a level outside 0 to 4.
  int PointerX(const CRect& r, int level) const;
  // The tip box for the level's pointer at x (text measured with the gauge's font on dc).
  CRect TipRect(HDC dc, const CRect& r, int x, int level) const;
  const RiskInfo& GetRiskInfo() const { return m_info; }

 private:
  CRect Inner() const;
  int BarHeight() const;
  CSize PointerSize() const;
  int FontHeight() const;
  CString TipText() const;
  void DrawLabels(HDC dc, const CRect& row) const;

  const ZYNS::CImageProperty* m_pRest = nullptr;
  const ZYNS::CImageProperty* m_pLevel[4] = {};
  const ZYNS::CImageProperty* m_pPointer = nullptr;
  const ZYNS::CImageProperty* m_pTip = nullptr;
  RiskInfo m_info;
  CRect m_rcMargin{0, 0, 0, 0};
  HFONT m_hFont = nullptr;
  COLORREF m_crTip = RGB(0, 0, 0);
  COLORREF m_crLabel = RGB(0, 0, 0);
  int m_nLabelGap = 1;
  CSize m_szTip{89, 40};
  CRect m_rcTipMargin{9, 4, 7, 17};
};

class CPieChart : public ZYNS::CPrimitive {
 public:
  struct PieItem {
    int nId = -1;
    const ZYNS::CColorProperty* pFirst = nullptr;
    const ZYNS::CColorProperty* pSecond = nullptr;  // also the legend swatch
    CString strName;
    CString strValue;
    double dValue = 0;
    int nSweep = 0;  // degrees, from CalcAngles
  };

  CPieChart() = default;

  int AddItem(const PieItem& item);
  // Null when the index is not below the count.
  PieItem* GetItem(int index);
  int GetCount() const { return (int)m_items.size(); }
  // Each non-zero value's share of 360 degrees, at least the minimum sweep; the largest slice
  // takes up the difference to 360. All values 0: every sweep 0.
  void CalcAngles();
  void Draw(CDC* pDC) override;

  void SetStartAngle(int v) { m_nStartAngle = v; }
  void SetMargin(int left, int top, int right, int bottom) { m_rcMargin.SetRect(left, top, right, bottom); }
  void SetDiscColor(const ZYNS::CColorProperty* c) { m_pDisc = c; }
  void SetHoleColor(const ZYNS::CColorProperty* c) { m_pHole = c; }
  void SetNameColor(const ZYNS::CColorProperty* c) { m_pName = c; }
  void SetValueColor(const ZYNS::CColorProperty* c) { m_pValue = c; }
  void SetRowSpacing(int v) { m_nRowSpacing = v; }
  void SetNameWidth(int v) { m_nNameWidth = v; }
  void SetPieFraction(float v) { m_fPie = v; }
  void SetHoleFraction(float v) { m_fHole = v; }
  void SetFont(const ZYNS::CFontProperty* f) { m_pFont = f; }

  // The pie's square and the legend rows (one a item) for the current rectangle.
  CRect PieRect() const;
  std::vector<CRect> LegendRows() const;
  // The left edge of a row's value column.
  int ValueLeft(const CRect& row) const;

 private:
  int RowHeight() const;
  void DrawRow(HDC dc, const PieItem& item, const CRect& row) const;

  std::vector<PieItem> m_items;
  int m_nStartAngle = 0;
  int m_nMinSweep = 3;
  CRect m_rcMargin{0, 0, 0, 0};
  const ZYNS::CColorProperty* m_pDisc = nullptr;
  const ZYNS::CColorProperty* m_pHole = nullptr;
  const ZYNS::CColorProperty* m_pName = nullptr;
  const ZYNS::CColorProperty* m_pValue = nullptr;
  int m_nRowSpacing = 10;
  int m_nSwatchGap = 5;
  int m_nNameWidth = 100;
  int m_nLegendGap = 10;
  float m_fPie = 0.9f;
  float m_fHole = 0.5f;
  float m_fSwatch = 0.5f;
  const ZYNS::CFontProperty* m_pFont = nullptr;
};
