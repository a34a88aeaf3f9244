// The two panes of the time-share chart: prices with the average line and the high and
// low marks, and volumes with the open-interest line. The view computes every position;
// the panes keep the arrays they are given (borrowed until the next call) and draw.
#pragma once
#include "ChartCanvas.h"
#include "ChartPrimitives.h"
#include "ZYQuoteDef.h"

class ZYQUOTE_API CFenShiCanvas : public CNormCanvas {
 public:
  explicit CFenShiCanvas(ZYNS::CPrimitive* parent);

  // Layers removed; a default title, a price axis on each side, a grid with the middle line
  // marked; the price line (line style 0), the average line (1) and both marks as children.
  void Setup();
  // The pane layout, then both lines take the drawing rectangle.
  void UpdateRect() override;

  void SetPriceLine(const int* x, const int* y, int n);
  void SetAverageLine(const int* x, const int* y, int n);
  void SetGridLines(const int* x, int nx, const int* y, int ny);
  void SetLeftLabels(const CString* texts, const int* y, int n);
  void SetRightLabels(const CString* texts, const int* y, int n);
  // Above the point (high) or below it (low), right of it when the text fits in bound, kept
  // inside bound; value and reference are the marked price and the reference price.
  void SetHighMark(const char* text, CPoint point, const CRect& bound, int value, int reference);
  void SetLowMark(const char* text, CPoint point, const CRect& bound, int value, int reference);

  const CLine& GetPriceLine() const { return m_priceLine; }
  const CLine& GetAverageLine() const { return m_averageLine; }
  const CCurveLineData& GetPricePoints() const { return m_pricePoints; }
  const CCurveLineData& GetAveragePoints() const { return m_averagePoints; }
  const CMarkText& GetHighMark() const { return m_highMark; }
  const CMarkText& GetLowMark() const { return m_lowMark; }

 private:
  void PlaceMark(CMarkText& mark, const char* text, CPoint point, const CRect& bound, BOOL below);

  CLine m_priceLine;
  CLine m_averageLine;
  CCurveLineData m_pricePoints;
  CCurveLineData m_averagePoints;
  CMarkText m_highMark;
  CMarkText m_lowMark;
};

class ZYQUOTE_API CZongChiCanvas : public CNormCanvas {
 public:
  explicit CZongChiCanvas(ZYNS::CPrimitive* parent);

  // The open-interest line takes line style 5; layers removed; a default grid and a default
  // axis on each side; the bars become the first layer and the line the next, over them.
  void Setup();
  void UpdateRect() override;

  void SetVolumeBars(int max_volume, const int* prices, const int* volumes, int n, const int* x);
  void SetHoldingLine(const int* x, const int* y, int n);
  void SetGridLines(const int* x, int nx, const int* y, int ny);
  // Volume texts on the left, open-interest texts on the right.
  void SetLeftLabels(const CString* texts, const int* y, int n);
  void SetRightLabels(const CString* texts, const int* y, int n);

  const CLiangPillar& GetVolumeBars() const { return m_volumeBars; }
  const CLine& GetHoldingLine() const { return m_holdingLine; }
  const CCurveLineData& GetHoldingPoints() const { return m_holdingPoints; }
  ZYNS::CPrimitive* GetFirstLayer() const { return m_pFirstOverlay; }

 private:
  CLiangPillar m_volumeBars;
  CLine m_holdingLine;
  CCurveLineData m_holdingPoints;
};

// Axis label texts at heights for a pane's axis; nothing without the axis.
namespace fenshi_pane {
void SetAxisLabels(CAxes* axis, const CString* texts, const int* y, int n);
}
