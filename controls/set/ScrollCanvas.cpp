/*
 * Lays out two drawn scroll bars along the edges of a canvas and keeps them in step with a client
 * that knows the sizes and the scroll position. A layout pass decides which bars are needed, shows
 * or hides them, asks the client for each bar's values and then places the bars. Scroll commands
 * move a bar first, then pass both positions to the client and refresh. Wheel turns take the same
 * path by way of a scroll message sent to the owner window. InitData must run before the first
 * layout, since it sets the bar thickness and parents.
 */
#include "ScrollCanvas.h"

#include "GDIMgr.h"

namespace ZYNS {

CScrollCanvas::CScrollCanvas(CScrollSupport* client) : m_pClient(client) {}

CScrollCanvas::~CScrollCanvas() {}

void CScrollCanvas::InitData() { InitScrollBar(); }

void CScrollCanvas::InitScrollBar() {
  m_vScroll.SetParent(this);
  m_hScroll.SetParent(this);
  m_nThickness = 15;
  for (CColorScrollBarEx* bar : {&m_vScroll, &m_hScroll}) {
    bar->SetBackColor(gdi_mgr.GetColorProperty(139));
    bar->SetBorderColor(gdi_mgr.GetColorProperty(141));
    bar->SetFrontColor(gdi_mgr.GetColorProperty(140));
    bar->SetShowStyle(CDrawScrollBarEx::E_SHOW_CLIENT);
  }
  m_hScroll.SetTypeStyle(CDrawScrollBarEx::E_TYPE_HORZ);
  m_vScroll.SetTypeStyle(CDrawScrollBarEx::E_TYPE_VERT);
}

void CScrollCanvas::IsScrollBarShow(BOOL& h, BOOL& v) const {
  h = m_hScroll.IsShow();
  v = m_vScroll.IsShow();
}

void CScrollCanvas::ShowScrollBar(int bar, BOOL show) {
  CDrawScrollBarEx* b = GetScrollBar(bar);
  // The negations reduce both BOOLs to 0 or 1, so two different nonzero values count as equal and
  // SetShow runs only on a real change.
  if (!b->IsShow() != !show) b->SetShow(show);
}

void CScrollCanvas::UpdateRect() {
  CRect rc = m_rect;
  // Has to come before SetSBRect, which places the bars according to the visibility decided here.
  UpdateScrollBar();
  SetSBRect(rc);
}

void CScrollCanvas::SetSBRect(CRect& rect) {
  BOOL h, v;
  IsScrollBarShow(h, v);
  int w = m_nThickness;
  if (v) {
    // The vertical bar stops above a shown horizontal one, which gets the corner. In a 200 by 100
    // canvas at the origin with thickness 15, the vertical bar spans x 185 to 200 and y 0 to 85,
    // the horizontal one x 0 to 200 and y 85 to 100.
    m_vScroll.SetRect(CRect(rect.right - w, rect.top, rect.right, h ? rect.bottom - w : rect.bottom));
    rect.right -= w;
  }
  if (h) {
    m_hScroll.SetRect(CRect(rect.left, rect.bottom - w, m_rect.right, rect.bottom));
    rect.bottom -= w;
  }
}

// Uses the current visibility of the bars and decides nothing itself, so the result is up to date
// only after UpdateScrollBar.
void CScrollCanvas::RecalcViewRect(CRect& rect) const {
  rect = m_rect;
  if (m_vScroll.IsShow()) rect.right -= m_nThickness;
  if (m_hScroll.IsShow()) rect.bottom -= m_nThickness;
}

void CScrollCanvas::UpdateScrollBar() {
  if (m_rect.IsRectEmpty() || !m_pClient) return;
  BOOL h, v;
  IsScrollBarShow(h, v);
  int w = m_nThickness;
  CSize view(0, 0), doc(0, 0);
  m_pClient->GetScrollViewSize(this, view);
  // The client reports the view including the space of shown bars, so that space is taken off
  // before comparing with the document.
  if (v) view.cx -= w;
  if (h) view.cy -= w;
  m_pClient->GetScrollDocSize(this, doc);
  BOOL needH = doc.cx > view.cx, needV = doc.cy > view.cy;
  // one cross-correction: a bar appearing or vanishing changes the other dimension
  if (!needH != !h) {
    // With no bars, a view of 200 by 100 and a document of 250 by 90, the horizontal bar is needed
    // and leaves a height of 85; 90 no longer fits, so the vertical bar is needed too.
    if (needH && doc.cy > view.cy - w) needV = TRUE;
    else if (!needH && doc.cy <= view.cy + w) needV = FALSE;
  } else if (!needV != !v) {
    if (needV && doc.cx > view.cx - w) needH = TRUE;
    else if (!needV && doc.cx <= view.cx + w) needH = FALSE;
  }
  // Both bars are switched before the loop below, because UpdateScrollParam reads the visibility
  // of the bar across to work out the space it takes.
  ShowScrollBar(SB_HORZ, needH);
  ShowScrollBar(SB_VERT, needV);
  for (int bar : {SB_HORZ, SB_VERT}) {
    BOOL show = bar == SB_HORZ ? needH : needV;
    int max = 0, page = 0, pos = 0;
    UpdateScrollParam(bar, show, max, page, pos);
    InitScrollBarInfo(bar, max, page, pos, show);
  }
}

int CScrollCanvas::UpdateScrollParam(int bar, BOOL show, int& max, int& page, int& pos) {
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  // the bar across takes its thickness off the side this bar pages (the vertical bar pages
  // the height, which a shown horizontal bar shortens); the bar's own thickness does not
  (void)show;
  BOOL h = FALSE, v = FALSE;
  IsScrollBarShow(h, v);
  BOOL across = bar == SB_VERT ? h : v;
  m_pClient->GetScrollParam(this, bar, across ? m_nThickness : 0, max, page, pos);
  // A reference to the member for this bar, so the assignment at the end records the page for the
  // next call.
  int& last = bar == SB_VERT ? m_nLastVPage : m_nLastHPage;
  // Skipped when no earlier page is known, when the page is unchanged and when the view is at the
  // start.
  if (last != 0 && last != page && pos > 0) {
    // With the page growing from 10 to 14 at position 20, the new position is 16: the end was 20 +
    // 10 = 30 and is still 16 + 14 = 30.
    pos = page == 0 ? 0 : pos - (page - last);  // the end of the view stays where it was
    m_pClient->SetScrollParam(this, bar, pos);
  }
  last = page;
  return 1;
}

void CScrollCanvas::InitScrollBarInfo(int bar, int max, int page, int pos, BOOL show) {
  CDrawScrollBarEx* b = GetScrollBar(bar);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  // Read first so that a shown bar keeps its track position, which is not set below; a hidden bar
  // has all its values cleared.
  b->GetScrollInfo(&si, SIF_ALL);
  if (show) {
    si.nPage = (UINT)page;
    si.nMin = 0;
    si.nMax = max;
    si.nPos = pos;
  } else {
    si.nPage = 0;
    si.nMin = si.nMax = si.nPos = si.nTrackPos = 0;
  }
  si.fMask = SIF_ALL;
  b->SetScrollInfo(&si, FALSE);
}

void CScrollCanvas::GetSbPos(int bar, int& pos) { pos = GetScrollBar(bar)->GetScrollPos(); }

void CScrollCanvas::SetSbPos(int bar, int pos) { GetScrollBar(bar)->SetScrollPos(pos, FALSE); }

// Only shown bars count as a hit. A point in the view area gives 0 although it lies inside the
// canvas rectangle.
int CScrollCanvas::PtInRect(const CPoint& point) const {
  for (const CDrawScrollBarEx* bar : {&m_hScroll, &m_vScroll})
    if (bar->IsShow() && bar->GetRect().PtInRect(point)) return 1;
  return 0;
}

void CScrollCanvas::Draw(CDC* pDC) {
  CPrimitive::Draw(pDC);
  DrawNcPaint(pDC);
}

// Passes a left button press to the shown bar under the point. The press counts as handled even
// when it hits neither bar; other mouse messages return 0.
int CScrollCanvas::DoMouseMessage(UINT message, CPoint point, LRESULT* result) {
  if (message != WM_LBUTTONDOWN) return 0;
  for (CDrawScrollBarEx* bar : {static_cast<CDrawScrollBarEx*>(&m_hScroll), static_cast<CDrawScrollBarEx*>(&m_vScroll)})
    if (bar->IsShow() && bar->GetRect().PtInRect(point)) bar->DoMouseMessage(message, point, result);
  return 1;
}

int CScrollCanvas::DoScrollMessage(UINT message, int code, int, LPARAM scroll_bar) {
  CDrawScrollBarEx* bar = message == WM_HSCROLL ? &m_hScroll : &m_vScroll;
  // The drawn bars have no window handle, so lParam carries the address of the bar object, and a
  // message from another source is turned away here.
  if (scroll_bar != (LPARAM)bar) return 0;
  return ScrollBarMessageDispose(code, bar);
}

int CScrollCanvas::ScrollBarMessageDispose(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_HSCROLL && message != WM_VSCROLL) return 0;
  CDrawScrollBarEx* bar = message == WM_HSCROLL ? &m_hScroll : &m_vScroll;
  if (lParam != (LPARAM)bar) return 0;
  return ScrollBarMessageDispose(LOWORD(wParam), bar);
}

int CScrollCanvas::ScrollBarMessageDispose(int code, CDrawScrollBarEx* bar) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  bar->GetScrollInfo(&si, SIF_ALL);
  int pos = si.nPos;
  switch (code) {
    case SB_LINEUP: pos -= 1; break;
    case SB_LINEDOWN: pos += 1; break;
    case SB_PAGEUP: pos -= (int)si.nPage; break;
    case SB_PAGEDOWN: pos += (int)si.nPage; break;
    // The thumb position is taken from the bar's track position, not from the message, so whoever
    // sends SB_THUMBTRACK must store it in the bar first.
    case SB_THUMBTRACK: pos = si.nTrackPos; break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = si.nMax; break;
    default: break;
  }
  if (pos < si.nMin) pos = si.nMin;
  int last = si.nMax - (int)si.nPage + 1;
  if (pos > last) pos = last;
  // Compared after the clamping, so a line down at the last position returns 0 and the client is
  // not told.
  if (pos == si.nPos) return 0;
  si.nPos = pos;
  si.nTrackPos = pos;
  si.fMask = SIF_ALL;
  bar->SetScrollInfo(&si, TRUE);
  // Read after SetScrollInfo so that the moved bar reports its new position; the other bar's
  // position is passed along unchanged.
  int h = m_hScroll.GetScrollPos(), v = m_vScroll.GetScrollPos();
  ScrollWindow(h, v);
  return 1;
}

void CScrollCanvas::ScrollWindow(int h_pos, int v_pos) {
  m_pClient->SetScrollParam(this, SB_VERT, v_pos);
  m_pClient->SetScrollParam(this, SB_HORZ, h_pos);
  Refresh(nullptr);
}

// The wheel drives the vertical bar only, and the message counts as handled even if that bar is
// hidden or already at its end.
int CScrollCanvas::DoMouseWheelMessage(USHORT, short delta, int, int, LRESULT*) {
  MouseWheelMessageDispose(delta, &m_vScroll);
  return 1;
}

void CScrollCanvas::MouseWheelMessageDispose(UINT message, WPARAM wParam) {
  if (message == WM_MOUSEWHEEL) MouseWheelMessageDispose((short)HIWORD(wParam), &m_vScroll);
}

void CScrollCanvas::MouseWheelMessageDispose(short delta, CDrawScrollBarEx* bar) {
  if (!bar->IsShow()) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  bar->GetScrollInfo(&si, SIF_ALL);
  int step = delta > 0 ? -3 : 3;
  int last = si.nMax - (int)si.nPage + 1;
  if ((si.nPos == si.nMin && step < 0) || (si.nPos == last && step > 0)) return;
  int pos = si.nPos + step;
  if (pos < si.nMin) pos = si.nMin;
  if (pos > last) pos = last;
  // Only the track position is stored, not nPos. The thumb-track handling compares the two, so
  // writing nPos here would make the move look already done and the client would never be told.
  si.nTrackPos = pos;
  si.fMask = SIF_TRACKPOS;
  bar->SetScrollInfo(&si, FALSE);
  UINT msg = bar == &m_hScroll ? WM_HSCROLL : WM_VSCROLL;
  ::SendMessageA(GetOwnerWnd(), msg, MAKEWPARAM(SB_THUMBTRACK, pos & 0xFFFF), (LPARAM)bar);
}

}  // namespace ZYNS
