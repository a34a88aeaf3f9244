// The root drawing element of a chart-like page and its panes: the common chart pane with
// title, value axes, grid, drawing area and overlays; the time-axis strip.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>
#include <plat/afxgdi.h>

#include <vector>

#include "Axes.h"
#include "ChartPrimitives.h"
#include "Primitive.h"
#include "QuoteStruct.h"
#include "ZYQuoteDef.h"

class ZYQUOTE_API CDrawView : public ZYNS::CPrimitive {
 public:
  // The request key that addresses every view.
  enum : UINT { em_key_all = (UINT)-2 };
  CDrawView();

  // The contract the view shows, or null.
  virtual const st_code_info* GetCode() = 0;
  virtual void DoUpdateCustom() {}
  virtual void ShowContextMenu(int x, int y) {}

  int DoMouseMessage(UINT message, CPoint point, LRESULT* result) override;

  UINT GetKey() const { return m_uKey; }
  bool IsKeyMatch(UINT key) const { return key == m_uKey || key == em_key_all; }

 private:
  UINT m_uKey;
  int m_nRButton = 0;
};

class ZYQUOTE_API CCanvas : public ZYNS::CPrimitive {
 public:
  explicit CCanvas(ZYNS::CPrimitive* parent);
  virtual CDrawView* GetDrawView() const;
};

class ZYQUOTE_API CNormCanvas : public CCanvas {
 public:
  explicit CNormCanvas(ZYNS::CPrimitive* parent);
  ~CNormCanvas() override;

  void Draw(CDC* pDC) override { ZYNS::CPrimitive::Draw(pDC); }
  void UpdateRect() override;
  virtual int GetTickSpace() const { return m_nTickSpace; }
  // 0 the contract's price format, 1 integers, other two decimals.
  virtual int GetValueFormat() const { return 0; }

  void SetTitle(CTitle* title);
  void UpdateTitle();
  CTitle* GetTitle() const { return m_pTitle; }
  void SetLeftAxis(CAxes* axis);
  void SetRightAxis(CAxes* axis);
  void SetGrid(CGrid* grid);
  CAxes* GetLeftAxis() const { return m_pLeftAxis; }
  CAxes* GetRightAxis() const { return m_pRightAxis; }
  CGrid* GetGrid() const { return m_pGrid; }
  CPriceAxes* GetLeftPriceAxes() const { return dynamic_cast<CPriceAxes*>(m_pLeftAxis); }
  CPriceAxes* GetRightPriceAxes() const { return dynamic_cast<CPriceAxes*>(m_pRightAxis); }
  void SetLeftAxisData(const CString* labels, const int* positions, UINT count);
  void SetRightAxisData(const CString* labels, const int* positions, UINT count);
  void SetGridData(const int* xs, int x_count, const int* ys, int y_count);

  void AddTitleItem(ZYNS::CPrimitive* item);
  void ClearTitleItems();
  void AddOverlay(ZYNS::CPrimitive* element);
  void RemoveOverlays();

  void SetMargin(const CRect& margin) { m_margin.SetMargin(margin); }
  void SetAxisMargin(const CRect& margin) { m_axisMargin.SetMargin(margin); }
  void SetCaption(const char* caption) { m_strCaption = caption ? caption : ""; }
  const CString& GetCaption() const { return m_strCaption; }
  void SetValueRange(int minimum, int maximum) {
    m_dMin = minimum;
    m_dMax = maximum;
  }
  void GetValueRange(int& minimum, int& maximum) const {
    minimum = (int)m_dMin;
    maximum = (int)m_dMax;
  }
  void SetTickSpace(int pixels) { m_nTickSpace = pixels; }

  // Tick positions over the inner drawing area, top to bottom; the tables are made anew.
  void CalcTickPositions(int& height, int& count);
  void UpdateAxes();
  // Ticks, their values and left labels from the value range, handed to grid and axes; for
  // the panes of a K-line view (whose first visible bar it settles first).
  void CalcAxisLabels();
  int GetTickCount() const { return m_nTickCount; }
  const int* GetTickPositions() const { return m_tickPos.data(); }
  int* GetTickValues() { return m_tickValue.data(); }
  CString* GetLeftLabels() { return m_leftLabels.data(); }
  CString* GetRightLabels() { return m_rightLabels.data(); }

  void LayoutTitle();
  void LayoutTitleItems();
  void GetAreaRect(CRect& rect) const { rect = m_rcArea; }
  void GetDrawRect(CRect& rect) const {
    rect = m_rcArea;
    rect.DeflateRect(1, 1);
  }

  CString FormatValue(double value);
  // 0 outside the inner drawing area; else 1 with the text of the value at y.
  int GetValueText(int y, CString& text);

 protected:
  CTitle* m_pTitle = nullptr;
  std::vector<ZYNS::CPrimitive*> m_titleItems;
  CGrid* m_pGrid = nullptr;
  CAxes* m_pLeftAxis = nullptr;
  CAxes* m_pRightAxis = nullptr;
  ZYNS::CPrimitive* m_pFirstOverlay = nullptr;
  ZYNS::CMargin m_margin{3, 3, 3, 3};
  ZYNS::CMargin m_axisMargin{80, 20, 80, 30};
  CRect m_rcArea{0, 0, 0, 0};
  int m_nTitleItemGap = 3;
  int m_nTickCount = 0;
  std::vector<int> m_tickValue;
  std::vector<int> m_tickPos;
  std::vector<CString> m_leftLabels;
  std::vector<CString> m_rightLabels;
  double m_dMin = 0;
  double m_dMax = 0;
  int m_nTickSpace = 30;
  CString m_strCaption;
};

// The strip with the time axis under a chart.
class ZYQUOTE_API CTimeAxesCanvas : public ZYNS::CPrimitive {
 public:
  explicit CTimeAxesCanvas(ZYNS::CPrimitive* parent);
  void UpdateRect() override { m_axes.SetRect(m_rect); }
  int PtInRect(const CPoint&) const override { return 0; }
  void SetData(const CString* labels, const int* positions, UINT count) { m_axes.SetData(labels, positions, count); }
  CAxes& GetAxes() { return m_axes; }

 private:
  CAxes m_axes;
};
