/*
 * Lays out a chart canvas and turns its height into ticks, and back from a pixel to a value.
 * UpdateRect cuts the rectangle into title strip, side axes and drawing area, and gives the grid
 * and the overlays the drawing rectangle. CalcTickPositions then sizes the tick and label arrays
 * for that rectangle, and UpdateAxes lends them to the grid and axes. Value texts depend on the
 * market of the code shown by the parent CDrawView.
 */
#include "ChartCanvas.h"

#include "GDIMgr.h"
#include "MarketData.h"
#include "ProcessHelper.h"
#include "QuoteText.h"
#include "TextHelper.h"

// ---- CDrawView -------------------------------------------------------------------------------
CDrawView::CDrawView() : m_uKey((UINT)ZYNS::CreateKey()) {}

// A release opens the menu if a press was seen first. Leaving the view forgets the press, so
// dragging out and back before letting go opens nothing.
int CDrawView::DoMouseMessage(UINT message, CPoint point, LRESULT* result) {
  switch (message) {
    case WM_RBUTTONDOWN:
      m_nRButton = 1;
      break;
    case WM_RBUTTONUP:
      if (m_nRButton) ShowContextMenu(point.x, point.y);
      break;
    case WM_MOUSELEAVE:
      m_nRButton = 0;
      break;
  }
  return 1;
}

// ---- CCanvas ---------------------------------------------------------------------------------
CCanvas::CCanvas(ZYNS::CPrimitive* parent) {
  if (parent) SetParent(parent);
}

// Gives null when the canvas has no parent or sits in something other than a CDrawView; callers
// must check.
CDrawView* CCanvas::GetDrawView() const { return dynamic_cast<CDrawView*>(GetParentPrimitive()); }

// ---- CNormCanvas -----------------------------------------------------------------------------
CNormCanvas::CNormCanvas(ZYNS::CPrimitive* parent) : CCanvas(parent) {}

CNormCanvas::~CNormCanvas() {
  ClearTitleItems();
  delete m_pTitle;
  delete m_pGrid;
  delete m_pLeftAxis;
  delete m_pRightAxis;
}

// The canvas takes ownership and deletes the old title first, so the title passed in must not be
// the one already held. Null installs a plain one.
void CNormCanvas::SetTitle(CTitle* title) {
  delete m_pTitle;
  m_pTitle = title ? title : new CTitle;
  m_pTitle->SetParent(this);
}

void CNormCanvas::UpdateTitle() {
  if (m_pTitle && !m_strCaption.IsEmpty())
    m_pTitle->AddText(m_strCaption, ZYNS::gdi_mgr.GetColorProperty(1));
}

void CNormCanvas::SetLeftAxis(CAxes* axis) {
  delete m_pLeftAxis;
  m_pLeftAxis = axis ? axis : new CAxes;
  m_pLeftAxis->SetParent(this);
}

void CNormCanvas::SetRightAxis(CAxes* axis) {
  delete m_pRightAxis;
  m_pRightAxis = axis ? axis : new CAxes;
  m_pRightAxis->SetParent(this);
  // A new axis is a left one by default, so the side is set here for a passed axis as well.
  m_pRightAxis->SetKind(CAxes::em_right);
}

void CNormCanvas::SetGrid(CGrid* grid) {
  delete m_pGrid;
  m_pGrid = grid ? grid : new CGrid;
  m_pGrid->SetParent(this);
}

void CNormCanvas::SetLeftAxisData(const CString* labels, const int* positions, UINT count) {
  if (CPriceAxes* axis = GetLeftPriceAxes()) axis->SetData(labels, positions, count);
}

void CNormCanvas::SetRightAxisData(const CString* labels, const int* positions, UINT count) {
  if (CPriceAxes* axis = GetRightPriceAxes()) axis->SetData(labels, positions, count);
}

void CNormCanvas::SetGridData(const int* xs, int x_count, const int* ys, int y_count) {
  if (!m_pGrid) return;
  m_pGrid->SetColData(xs, x_count);
  m_pGrid->SetData(ys, y_count);
}

// The canvas takes the item over: ClearTitleItems calls Delete on it.
void CNormCanvas::AddTitleItem(ZYNS::CPrimitive* item) {
  if (!item) return;
  m_titleItems.push_back(item);
  item->SetParent(this);
}

void CNormCanvas::ClearTitleItems() {
  for (ZYNS::CPrimitive* item : m_titleItems) item->Delete();
  m_titleItems.clear();
}

// Only the first overlay is remembered. UpdateRect and RemoveOverlays reach the others by
// following GetNext from it, so a child linked after it is treated as an overlay too.
void CNormCanvas::AddOverlay(ZYNS::CPrimitive* element) {
  if (!element) return;
  if (!m_pFirstOverlay) m_pFirstOverlay = element;
  element->SetParent(this);
}

void CNormCanvas::RemoveOverlays() {
  ZYNS::CTreeNode* node = m_pFirstOverlay;
  m_pFirstOverlay = nullptr;
  while (node && node->GetParent() == this) {
    // The next node is read before SplitChild unlinks this one. Overlays are detached here, not
    // deleted.
    ZYNS::CTreeNode* next = static_cast<ZYNS::CTreeNode*>(node->GetNext());
    SplitChild(node);
    node = next;
  }
}

void CNormCanvas::LayoutTitle() {
  if (!m_pTitle) return;
  CRect r = m_rect;
  m_margin.Deflate(r);
  if (m_pLeftAxis) r.left += m_axisMargin.GetL();
  if (m_pRightAxis) r.right -= m_axisMargin.GetR();
  r.bottom = r.top + m_axisMargin.GetT();
  m_pTitle->SetRect(r);
  m_pTitle->UpdateRect();
}

void CNormCanvas::LayoutTitleItems() {
  int x = m_rect.right - m_margin.GetR();
  if (m_pRightAxis) x -= m_axisMargin.GetR();
  int y = m_rect.top + m_margin.GetT();
  // Items are placed from right to left, and hidden ones take no room. From x 500 with a gap of 5,
  // widths 40 and 30 land at 460-500 and 425-455.
  for (ZYNS::CPrimitive* item : m_titleItems) {
    if (!item->IsShow()) continue;
    const CRect& r = item->GetRect();
    int w = r.Width(), h = r.Height();
    item->SetRect(CRect(x - w, y, x, y + h));
    x -= w + m_nTitleItemGap;
  }
}

void CNormCanvas::UpdateRect() {
  LayoutTitle();
  CRect inner = m_rect;
  m_margin.Deflate(inner);
  int top = m_pTitle ? inner.top + m_axisMargin.GetT() : inner.top;
  if (m_pLeftAxis)
    m_pLeftAxis->SetRect(CRect(inner.left, top, inner.left + m_axisMargin.GetL(), inner.bottom));
  if (m_pRightAxis)
    m_pRightAxis->SetRect(CRect(inner.right - m_axisMargin.GetR(), top, inner.right, inner.bottom));
  m_rcArea = CRect(inner.left, top, inner.right, inner.bottom);
  if (m_pLeftAxis) m_rcArea.left += m_axisMargin.GetL();
  if (m_pRightAxis) m_rcArea.right -= m_axisMargin.GetR();
  CRect draw;
  GetDrawRect(draw);
  if (m_pGrid) m_pGrid->SetRect(draw);
  LayoutTitleItems();
  for (ZYNS::CListNode* n = m_pFirstOverlay; n; n = n->GetNext())
    if (auto* e = dynamic_cast<ZYNS::CPrimitive*>(n)) e->SetRect(draw);
}

void CNormCanvas::CalcTickPositions(int& height, int& count) {
  CRect draw;
  GetDrawRect(draw);
  int H = draw.Height() > 0 ? draw.Height() : 0, T = draw.top;
  int s = GetTickSpace();
  int n, r;
  if (s < 1 || H < s) {  // a spacing below 1 would divide by zero: one interval
    n = 1;
    s = H;
    r = 0;
  } else {
    n = H / s;
    r = H % s;
  }
  m_nTickCount = n + 1;
  m_tickValue.assign(n + 1, 0);
  m_tickPos.assign(n + 1, 0);
  m_leftLabels.assign(n + 1, CString());
  m_rightLabels.assign(n + 1, CString());
  // The pixels left over by the division are spread over the intervals from the bottom up. For H
  // 103 and s 20 there are 5 intervals and 3 spare pixels, so d is 1 and the offsets from the top
  // are 103, 82, 61, 40, 20 and 0.
  int d = r / n + (r % n ? 1 : 0);
  int e = T + H;
  for (int i = n; i >= 0; --i) {
    m_tickPos[i] = e;
    r -= d;
    e -= d + s;
    if (r <= 0) d = 0;
  }
  // Rounding d up can overshoot: H 51 with s 20 gives d 6 and would put the top tick at -1, so it
  // is pinned to the top.
  m_tickPos[0] = T;
  height = H;
  count = n;
}

// The grid and axes keep raw pointers into these vectors, so this must run again after each
// CalcTickPositions, which may move their storage.
void CNormCanvas::UpdateAxes() {
  if (m_pGrid) m_pGrid->SetData(m_tickPos.data(), m_nTickCount);
  if (m_nTickCount < 2) return;
  if (m_pLeftAxis) m_pLeftAxis->SetData(m_leftLabels.data(), m_tickPos.data(), m_nTickCount);
  if (m_pRightAxis) m_pRightAxis->SetData(m_rightLabels.data(), m_tickPos.data(), m_nTickCount);
}

CString CNormCanvas::FormatValue(double value) {
  CDrawView* view = GetDrawView();
  const st_code_info* code = view ? view->GetCode() : nullptr;
  st_market_info* market = code ? GetMarketData()->GetMarket(code->wMarket) : nullptr;
  if (!market) return ZYNS::FloatToString(value, 2);
  // The leading colons are needed because the member of the same name hides the global function.
  return ::FormatValue(value, GetValueFormat(), market, code->GetCode().c_str());
}

int CNormCanvas::GetValueText(int y, CString& text) {
  CRect draw;
  GetDrawRect(draw);
  if (y < draw.top || y > draw.bottom) return 0;
  int H = draw.Height();
  // This is the value of one pixel, and 0 for an empty area, where the text shows m_dMin. With top
  // 100, height 200 and a range of 10 to 30 it is 0.1, so y 150 reads (200 + 100 - 150) * 0.1 + 10
  // = 25.
  double p = H > 0 ? (m_dMax > m_dMin ? m_dMax - m_dMin : m_dMin - m_dMax) / H : 0.0;
  text = FormatValue((H + draw.top - y) * p + m_dMin);
  return 1;
}

// ---- CTimeAxesCanvas -------------------------------------------------------------------------
CTimeAxesCanvas::CTimeAxesCanvas(ZYNS::CPrimitive* parent) {
  if (parent) SetParent(parent);
  // The time kind sends the axis through the horizontal drawing. It is a member here, so it is
  // linked as a child but, unlike the axes of CNormCanvas, is never replaced or deleted.
  m_axes.SetKind(CAxes::em_time);
  m_axes.SetParent(this);
}
