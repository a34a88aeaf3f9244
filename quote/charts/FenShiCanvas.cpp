/*
 * Fills the two panes of the time-share chart and hands them their data. Setup builds the title,
 * axes, grid and line styles and puts the member elements into the element tree; UpdateRect then
 * gives the lines and bars the pane's drawing rectangle. The setters pass positions already worked
 * out by the caller to the point data, grid, axes or marks, and scale nothing themselves.
 */
#include "FenShiCanvas.h"

#include "GDIMgr.h"

namespace fenshi_pane {
void SetAxisLabels(CAxes* axis, const CString* texts, const int* y, int n) {
  if (axis) axis->SetData(texts, y, n > 0 ? (UINT)n : 0);
}

// Makes the member element the parent's next top-most child (again when it already was one).
void Attach(ZYNS::CPrimitive* parent, ZYNS::CPrimitive* child) {
  // A child that is already here is split off first, so a repeated Setup puts the elements back in
  // the order of its list.
  if (child->GetParent() == parent) parent->SplitChild(child);
  child->SetParent(parent);
}
}  // namespace fenshi_pane

// ---- CFenShiCanvas ---------------------------------------------------------------------------
CFenShiCanvas::CFenShiCanvas(ZYNS::CPrimitive* parent) : CNormCanvas(parent) {
  // The line is bound once to the address of the point member; later SetPriceLine calls only
  // refill that member.
  m_priceLine.SetLineData(&m_pricePoints);
  m_averageLine.SetLineData(&m_averagePoints);
}

void CFenShiCanvas::Setup() {
  RemoveOverlays();
  SetTitle(nullptr);
  SetLeftAxis(new CPriceAxes);
  SetRightAxis(new CPriceAxes);
  // The next line uses m_pGrid unchecked, so this call has to leave a grid there even though it is
  // passed null.
  SetGrid(nullptr);
  m_pGrid->SetMiddleLine(TRUE);
  m_priceLine.SetLineProperty(ZYNS::gdi_mgr.GetLineProperty(0));
  m_averageLine.SetLineProperty(ZYNS::gdi_mgr.GetLineProperty(1));
  for (ZYNS::CPrimitive* e : {(ZYNS::CPrimitive*)&m_priceLine, (ZYNS::CPrimitive*)&m_averageLine,
                              (ZYNS::CPrimitive*)&m_highMark, (ZYNS::CPrimitive*)&m_lowMark})
    fenshi_pane::Attach(this, e);
}

void CFenShiCanvas::UpdateRect() {
  // The base lays out the pane first; the drawing rectangle read below depends on that layout.
  CNormCanvas::UpdateRect();
  CRect draw;
  GetDrawRect(draw);
  m_priceLine.SetRect(draw);
  m_averageLine.SetRect(draw);
}

void CFenShiCanvas::SetPriceLine(const int* x, const int* y, int n) { m_pricePoints.SetData(x, y, n); }

void CFenShiCanvas::SetAverageLine(const int* x, const int* y, int n) { m_averagePoints.SetData(x, y, n); }

void CFenShiCanvas::SetGridLines(const int* x, int nx, const int* y, int ny) { SetGridData(x, nx, y, ny); }

void CFenShiCanvas::SetLeftLabels(const CString* texts, const int* y, int n) {
  fenshi_pane::SetAxisLabels(m_pLeftAxis, texts, y, n);
}

void CFenShiCanvas::SetRightLabels(const CString* texts, const int* y, int n) {
  fenshi_pane::SetAxisLabels(m_pRightAxis, texts, y, n);
}

void CFenShiCanvas::PlaceMark(CMarkText& mark, const char* text, CPoint point, const CRect& bound, BOOL below) {
  mark.SetText(text);
  // Null or empty text collapses the mark to an empty rectangle; the view clears both marks this
  // way by passing "".
  if (!text || !*text) {
    mark.SetRect(CRect(0, 0, 0, 0));
    return;
  }
  mark.PlaceAt(point, bound, below);
}

void CFenShiCanvas::SetHighMark(const char* text, CPoint point, const CRect& bound, int, int) {
  PlaceMark(m_highMark, text, point, bound, FALSE);
}

void CFenShiCanvas::SetLowMark(const char* text, CPoint point, const CRect& bound, int, int) {
  PlaceMark(m_lowMark, text, point, bound, TRUE);
}

// ---- CZongChiCanvas --------------------------------------------------------------------------
CZongChiCanvas::CZongChiCanvas(ZYNS::CPrimitive* parent) : CNormCanvas(parent) {
  m_holdingLine.SetLineData(&m_holdingPoints);
}

void CZongChiCanvas::Setup() {
  m_holdingLine.SetLineProperty(ZYNS::gdi_mgr.GetLineProperty(5));
  RemoveOverlays();
  SetGrid(nullptr);
  SetLeftAxis(nullptr);
  SetRightAxis(nullptr);
  // Elements still held by this pane from an earlier Setup are split off before AddOverlay takes
  // them again.
  for (ZYNS::CPrimitive* e : {(ZYNS::CPrimitive*)&m_volumeBars, (ZYNS::CPrimitive*)&m_holdingLine})
    if (e->GetParent() == this) SplitChild(e);
  AddOverlay(&m_volumeBars);
  AddOverlay(&m_holdingLine);
}

void CZongChiCanvas::UpdateRect() {
  CNormCanvas::UpdateRect();
  CRect draw;
  GetDrawRect(draw);
  m_volumeBars.SetRect(draw);
  m_holdingLine.SetRect(draw);
}

void CZongChiCanvas::SetVolumeBars(int max_volume, const int* prices, const int* volumes, int n, const int* x) {
  // No length goes with these two arrays; the count n reaches the bars through SetPillars, so
  // prices, volumes and x each need n entries.
  m_volumeBars.SetData(max_volume, prices, volumes);
  m_volumeBars.SetPillars(x, n, 1);
}

void CZongChiCanvas::SetHoldingLine(const int* x, const int* y, int n) { m_holdingPoints.SetData(x, y, n); }

void CZongChiCanvas::SetGridLines(const int* x, int nx, const int* y, int ny) { SetGridData(x, nx, y, ny); }

void CZongChiCanvas::SetLeftLabels(const CString* texts, const int* y, int n) {
  fenshi_pane::SetAxisLabels(m_pLeftAxis, texts, y, n);
}

void CZongChiCanvas::SetRightLabels(const CString* texts, const int* y, int n) {
  fenshi_pane::SetAxisLabels(m_pRightAxis, texts, y, n);
}
