/*
 * Scrolls a dialog's client area over a larger document with two bars drawn in strips cut from the
 * non-client area. m_ptOrigin is the shared state: the document's offset in pixels, zero or
 * negative, while the bars count in units. Size changes go through CorrectScroll, which mends the
 * origin, and then UpdateScrollBar, which picks the bars and their ranges from it. Scroll commands
 * go the other way: the bar's position moves first, then WindowProc turns it into pixels, scrolls
 * the window and stores the new origin.
 */
#include "ScrollDlg.h"

#include <algorithm>

#include "GDIMgr.h"

namespace ZYNS {

IMPLEMENT_DYNAMIC(CScrollDlg, CDialog)

BEGIN_MESSAGE_MAP(CScrollDlg, CDialog)
ON_WM_SIZE()
ON_WM_NCCALCSIZE()
END_MESSAGE_MAP()

CScrollDlg::CScrollDlg(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {
  for (CColorScrollBar* bar : {&m_vBar, &m_hBar}) {
    bar->SetBackColor(0xFFFFFF);
    bar->SetBorderColor(0xB4B4B4);
    bar->SetFrontColor(0x222222);
  }
}

CScrollDlg::~CScrollDlg() {
  m_vBar.Release();
  m_hBar.Release();
}

// m_bEnableScroll has to be set before this runs, because the bars are bound to the dialog's
// window here.
BOOL CScrollDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_bEnableScroll) InitScrollBar();
  return TRUE;
}

void CScrollDlg::InitScrollBar() {
  m_hBar.SetTypeStyle(CDrawScrollBar::E_TYPE_HORZ);
  m_hBar.SetShowStyle(CDrawScrollBar::E_SHOW_NONCLIENT);
  m_hBar.SetOwnerWnd(m_hWnd, m_hWnd);
  m_vBar.SetTypeStyle(CDrawScrollBar::E_TYPE_VERT);
  m_vBar.SetShowStyle(CDrawScrollBar::E_SHOW_NONCLIENT);
  m_vBar.SetOwnerWnd(m_hWnd, m_hWnd);
}

LRESULT CScrollDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base class and the message map run first, so the corner square is painted over a frame
  // that is already drawn.
  LRESULT result = CDialog::WindowProc(message, wParam, lParam);
  if (!m_bEnableScroll) return result;
  switch (message) {
    case WM_DESTROY:
      m_vBar.Release();  // bound second, released first
      m_hBar.Release();
      break;
    case WM_PAINT:
    case WM_NCPAINT:
      DrawNcPaint();
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (ScrollBarMessageDispose(message, wParam, lParam) == 1) {
        int px = 0, py = 0;
        GetPosPixel(0, m_nXUnit, px);
        GetPosPixel(1, m_nYUnit, py);
        // The distance is the new origin minus the old one. With the origin at -30 and a bar
        // position worth 50 pixels, -50 + 30 scrolls by -20, and the origin then becomes -50.
        ScrollWindow(-px - m_ptOrigin.x, -py - m_ptOrigin.y);
        m_ptOrigin = CPoint(-px, -py);
      }
      break;
    case WM_MOUSEWHEEL:
      // The wheel drives the vertical bar. It comes back here as a WM_VSCROLL, so the origin is
      // changed in the case above.
      MouseWheelMessageDispose(message, wParam, lParam, 1);
      break;
    default:
      break;
  }
  return result;
}

void CScrollDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  if (!::IsWindow(m_hWnd) || !m_bEnableScroll) return;
  SetSBRect();
  if (m_bUpdating) return;  // showing a bar resized the client area: the running update goes on
  // The origin is mended first because UpdateScrollBar derives both the extents and the bar
  // positions from it.
  CorrectScroll();
  UpdateScrollBar();
  Invalidate(FALSE);
}

void CScrollDlg::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp) {
  // rgrc[0] is the first rectangle for either value of bCalcValidRects, so it can be used without
  // a test. The strips come off the proposed window rectangle before the base class takes off the
  // borders, which leaves the bars between the client area and the border.
  if (m_bEnableScroll && lpncsp) {
    if (m_vBar.IsShow()) lpncsp->rgrc[0].right -= m_nBarWidth;
    if (m_hBar.IsShow()) lpncsp->rgrc[0].bottom -= m_nBarWidth;
  }
  CDialog::OnNcCalcSize(bCalcValidRects, lpncsp);
}

// With update 0 the bars keep their old ranges until the next UpdateScrollBar.
void CScrollDlg::SetDocSize(const CSize& size, int update) {
  m_sizeDoc = size;
  if (update) UpdateScrollBar();
}

// Nothing moves or resizes here. SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE again, and that
// is how a changed bar visibility reaches the client size.
BOOL CScrollDlg::RecalcLayout() {
  return ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CScrollDlg::ShowScrollBar(UINT bar, int show) {
  // Other bar numbers change no visibility and just refresh the frame.
  if (bar <= 1) {
    CColorScrollBar& b = GetScrollBar(bar);
    if ((b.IsShow() != 0) != (show != 0)) b.SetShow(show ? 1 : 0);
  }
  RecalcLayout();
  Invalidate(FALSE);
}

void CScrollDlg::IsScrollBarShow(int& horz, int& vert) {
  horz = m_hBar.IsShow();
  vert = m_vBar.IsShow();
}

// Window coordinates start at the window's top left corner, as does the DC from GetWindowDC, so
// the result serves for drawing there.
CRect CScrollDlg::ClientInWindow() {
  CRect c;
  GetClientRect(&c);
  CWnd::ClientToScreen(&c);
  CRect w;
  GetWindowRect(&w);
  c.OffsetRect(-w.left, -w.top);
  return c;
}

void CScrollDlg::SetSBRect() {
  if (!::IsWindow(m_hWnd)) return;
  const CRect c = ClientInWindow();
  // Each bar lies just outside the client area: with the client's right edge at 303 and a width of
  // 17, the vertical bar spans 303 to 320.
  if (m_vBar.IsShow()) m_vBar.Move(CRect(c.right, c.top, c.right + m_nBarWidth, c.bottom));
  if (m_hBar.IsShow()) m_hBar.Move(CRect(c.left, c.bottom, c.right, c.bottom + m_nBarWidth));
}

void CScrollDlg::DrawNcPaint() {
  // The corner square exists only when both bars show, as neither bar covers it.
  if (!m_hBar.IsShow() || !m_vBar.IsShow() || !::IsWindow(m_hWnd)) return;
  const CColorProperty* corner = gdi_mgr.GetColorProperty(27);
  if (!corner) return;
  const CRect c = ClientInWindow();
  HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return;
  HBRUSH brush = ::CreateSolidBrush(corner->GetColor());
  RECT square{c.right, c.bottom, c.right + m_nBarWidth, c.bottom + m_nBarWidth};
  ::FillRect(dc, &square, brush);
  ::DeleteObject(brush);
  ::ReleaseDC(m_hWnd, dc);
}

void CScrollDlg::SetSBGdi() {
  if (!m_bEnableScroll) return;
  const CColorProperty* track = gdi_mgr.GetColorProperty(27);
  const CColorProperty* thumb = gdi_mgr.GetColorProperty(26);
  // A property that is not found leaves the bars' present colour alone.
  for (CColorScrollBar* bar : {&m_hBar, &m_vBar}) {
    if (track) bar->SetBackColor(track->GetColor());
    if (thumb) {
      bar->SetFrontColor(thumb->GetColor());
      bar->SetBorderColor(thumb->GetColor());
    }
  }
}

void CScrollDlg::InitScrollBarInfo(UINT bar, int client, int document, int pixelPos, int unit, int) {
  if (!::IsWindow(m_hWnd)) return;
  CColorScrollBar& b = GetScrollBar(bar);
  SCROLLINFO si{sizeof si, SIF_ALL};
  if (!b.GetScrollInfo(&si, SIF_ALL)) return;
  CScrollBarSetting::CalcScrollInfo(si, client, document, pixelPos, unit);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
  b.SetScrollInfo(&si, TRUE);
}

void CScrollDlg::GetPosPixel(int bar, int unit, int& pixels) { pixels = unit * GetScrollBar(bar).GetScrollPos(); }

void CScrollDlg::UpdateScrollBar() {
  CRect client;
  GetClientRect(&client);
  const int W = client.Width(), H = client.Height();
  CSize doc;
  GetDocSize(doc);
  int h = 0, v = 0, th = 0, tv = 0;
  IsScrollBarShow(h, v);
  GetScrollBarWidth(th, tv);
  const int t = th;
  bool needH = doc.cx > W, needV = doc.cy > H;
  // A bar that appears takes its width from the other direction, so one bar can bring in the
  // other. For a client of 300 x 200 and a document of 400 x 190, the horizontal bar leaves 183 of
  // height and the vertical one is needed too. A bar that goes gives the width back: at height
  // 200, a document of 210 fits in 217 and the vertical bar can go as well.
  if (needH != (h != 0)) {
    if (needH && doc.cy > H - t) needV = true;
    if (!needH && doc.cy <= H + t) needV = false;
  } else if (needV != (v != 0)) {
    if (needV && doc.cx > W - t) needH = true;
    if (!needV && doc.cx <= W + t) needH = false;
  }
  // Each frame change sends WM_SIZE before ShowScrollBar returns. The flag stops OnSize from
  // entering this method again halfway.
  m_bUpdating = true;
  if (needH != (h != 0)) ShowScrollBar(0, needH);
  if (needV != (v != 0)) ShowScrollBar(1, needV);
  m_bUpdating = false;
  SetSBRect();
  // The extent reaches at least to the end of the visible part, so the present origin stays a
  // valid position: a document of 400 in a client of 300 with the origin at -120 gets 420.
  const int extentX = std::max<int>(doc.cx, W - m_ptOrigin.x), extentY = std::max<int>(doc.cy, H - m_ptOrigin.y);
  // Read again, since the bars shown or hidden above have changed the client size.
  GetClientRect(&client);
  const int shown = (needH ? 1 : 0) | (needV ? 2 : 0);
  InitScrollBarInfo(0, client.Width(), extentX, -m_ptOrigin.x, m_nXUnit, shown);
  InitScrollBarInfo(1, client.Height(), extentY, -m_ptOrigin.y, m_nYUnit, shown);
}

// After the window grows, pulls the document back so that no empty space of a unit or more stays
// beyond its end. An empty client, as when minimized, leaves the origin alone.
void CScrollDlg::CorrectScroll() {
  CRect client;
  GetClientRect(&client);
  CSize doc;
  GetDocSize(doc);
  if (client.IsRectEmpty() || (doc.cx < 1 && doc.cy < 1)) return;
  const int W = client.Width(), H = client.Height();
  // For a client of 300, a document of 400, an origin of -150 and a unit of 10, 450 >= 410 holds,
  // delta is 50 and the origin becomes -100.
  if (m_ptOrigin.x < 0 && W - m_ptOrigin.x >= doc.cx + m_nXUnit) {
    int delta = W - (m_ptOrigin.x + doc.cx);
    // A document smaller than the client would be pushed past the start, so the move ends at
    // origin 0.
    if (m_ptOrigin.x + delta > 0) delta = -m_ptOrigin.x;
    m_ptOrigin.x += delta;
    ScrollWindow(delta, 0);
  }
  if (m_ptOrigin.y < 0 && H - m_ptOrigin.y >= doc.cy + m_nYUnit) {
    int delta = H - (m_ptOrigin.y + doc.cy);
    if (m_ptOrigin.y + delta > 0) delta = -m_ptOrigin.y;
    m_ptOrigin.y += delta;
    ScrollWindow(0, delta);
  }
}

int CScrollDlg::ScrollBarMessageDispose(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_HSCROLL && message != WM_VSCROLL) return 0;
  CColorScrollBar& bar = GetScrollBar(message == WM_HSCROLL ? 0 : 1);
  SCROLLINFO si{sizeof si, SIF_ALL};
  bar.GetScrollInfo(&si, SIF_ALL);
  // A command that changes nothing returns 0, and WindowProc then leaves the window and origin as
  // they are.
  if (!CScrollBarSetting::ApplyScrollCommand(si, wParam)) return 0;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
  bar.SetScrollInfo(&si, TRUE);
  return 1;
}

int CScrollDlg::MouseWheelMessageDispose(UINT message, WPARAM wParam, LPARAM, UINT bar) {
  if (message != WM_MOUSEWHEEL) return 0;
  CColorScrollBar& b = GetScrollBar(bar);
  if (!b.IsShow()) return 0;
  SCROLLINFO si{sizeof si, SIF_ALL};
  if (!b.GetScrollInfo(&si, SIF_ALL)) return 0;
  int pos = 0;
  if (!CScrollBarSetting::WheelPosition(si, wParam, pos)) return 0;
  // The wheel step is sent as a thumb drag to the new position, so it takes the same path as a
  // drag of the bar.
  SendMessage(bar == 1 ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, pos), 0);
  return 1;
}

}  // namespace ZYNS
