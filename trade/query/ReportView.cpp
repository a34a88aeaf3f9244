#include "ReportView.h"

#include <plat/paths.h>
#include <plat/winuser_dlg.h>

#include <algorithm>

#include "GDIMgr.h"

namespace {
HMODULE Module() { return plat::resource_module_for(reinterpret_cast<const void*>(&Module)); }

COLORREF BackColor() {
  const ZYNS::CColorProperty* c = ZYNS::gdi_mgr.GetColorProperty(61);
  return c ? c->GetColor() : RGB(255, 255, 255);
}

void Fill(HDC dc, int w, int h, COLORREF color) {
  HBRUSH br = CreateSolidBrush(color);
  RECT r{0, 0, w, h};
  FillRect(dc, &r, br);
  DeleteObject(br);
}
}  // namespace

void CReportView::RegisterTemplate() {
  static const bool done = [] {
    plat::DialogTemplate t(WS_CHILD | WS_VSCROLL | WS_HSCROLL | DS_SETFONT, 0, 0, 0, 243, 150, "", 8, "MS Shell Dlg");
    plat::resource_add(Module(), RT_DIALOG, MAKEINTRESOURCEA(IDD), t.bytes());
    return true;
  }();
  (void)done;
}

BEGIN_MESSAGE_MAP(CReportView, ZYNS::CBaseDialog)
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CReportView::CReportView() : CBaseDialog(IDD, nullptr, 0) { RegisterTemplate(); }

CReportView::~CReportView() { FreeBands(); }

BOOL CReportView::Create(UINT nIDTemplate, CWnd* pParent, const Rsp600701& rsp, const char* title) {
  m_reportMgr.SetReportData(rsp);
  m_reportMgr.SetTitle(title);
  RegisterTemplate();
  return CDialog::Create(nIDTemplate, pParent);
}

BOOL CReportView::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_reportMgr.CalcPageLayout(m_reportMgr.GetPrintInfo(), m_nContentHeight);
  SetTimer(TIMER_REPAINT, 40, nullptr);
  return TRUE;
}

BOOL CReportView::PreTranslateMessage(MSG* pMsg) {
  if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) &&
      (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_RETURN))
    return TRUE;
  return CBaseDialog::PreTranslateMessage(pMsg);
}

void CReportView::OnTimer(UINT_PTR id) {
  if (id != TIMER_REPAINT) {
    CBaseDialog::OnTimer(id);
    return;
  }
  if (m_bRepaintOnTick) {
    m_bRepaintOnTick = false;
    Invalidate(FALSE);
  }
  if (m_bPostHeight) {
    m_bPostHeight = false;
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_REPORT_HEIGHT, m_reportMgr.GetFirstPartHeight(), 0);
  }
}

void CReportView::OnSize(UINT nType, int cx, int cy) {
  CBaseDialog::OnSize(nType, cx, cy);
  UpdateScrollBars();
  m_reportMgr.SetPageSize(cx, cy);
  m_bSecondPass = false;
  m_bRerender = true;
  m_bRepaintOnTick = true;
}

void CReportView::UpdateScrollBars() {
  if (!::IsWindow(m_hWnd)) return;
  CRect rc;
  GetClientRect(&rc);
  SCROLLINFO si{sizeof si};
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nPos = 0;
  si.nMax = m_nContentHeight < rc.Height() ? 0 : m_nContentHeight;
  si.nPage = static_cast<UINT>(rc.Height());
  ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
  si.nMax = m_nContentWidth < rc.Width() ? 0 : m_nContentWidth;
  si.nPage = static_cast<UINT>(rc.Width());
  ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
}

void CReportView::FreeBand(Band& b) {
  SelectObject(b.dc, b.old);
  DeleteObject(b.bmp);
  DeleteDC(b.dc);
  b = Band{};
}

void CReportView::FreeBands() {
  for (Band& b : m_bands) FreeBand(b);
  m_bands.clear();
}

void CReportView::Render() {
  CRect rc;
  GetClientRect(&rc);
  const int width = std::max<int>(rc.Width(), m_nContentWidth);
  const int height = std::max<int>(rc.Height(), m_nContentHeight);
  const COLORREF back = BackColor();
  HDC screen = ::GetDC(m_hWnd);
  // Bands of the same size are drawn over again (each is filled first): the second render
  // after a resize and renders at an unchanged size allocate nothing.
  std::vector<Band> kept;
  kept.swap(m_bands);
  size_t next = 0;
  for (int top = 0; top < height; top += kBandHeight) {
    Band b;
    b.top = top;
    b.width = width;
    b.height = std::min(kBandHeight, height - top);
    if (next < kept.size() && kept[next].width == b.width && kept[next].height == b.height) {
      b.dc = kept[next].dc;
      b.bmp = kept[next].bmp;
      b.old = kept[next].old;
      kept[next].dc = nullptr;
    } else {
      b.dc = CreateCompatibleDC(screen);
      b.bmp = CreateCompatibleBitmap(screen, width, b.height);
      b.old = SelectObject(b.dc, b.bmp);
    }
    ++next;
    const int saved = SaveDC(b.dc);  // (a kept band starts from the same state as a new one)
    Fill(b.dc, width, b.height, back);
    SetBkMode(b.dc, TRANSPARENT);
    // Every band draws the whole report shifted up by its top; the band's edges clip it.
    SetViewportOrgEx(b.dc, 0, -top, nullptr);
    m_reportMgr.Draw(CDC::FromHandle(b.dc), m_reportMgr.GetPrintInfo());
    RestoreDC(b.dc, saved);
    m_bands.push_back(b);
  }
  ::ReleaseDC(m_hWnd, screen);
  for (Band& b : kept)
    if (b.dc) FreeBand(b);
  int content = m_reportMgr.GetContentHeight();
  m_reportMgr.CalcPageLayout(m_reportMgr.GetPrintInfo(), content);
  if (content != m_nContentHeight) {
    m_nContentHeight = content;
    UpdateScrollBars();
  }
}

void CReportView::CopyFromBands(HDC dc, int x, int y, int w, int h, int sx, int sy) const {
  for (const Band& b : m_bands) {
    const int from = std::max(sy, b.top), to = std::min(sy + h, b.top + b.height);
    if (from >= to) continue;
    BitBlt(dc, x, y + (from - sy), w, to - from, b.dc, sx, from - b.top, SRCCOPY);
  }
}

void CReportView::OnPaint() {
  CPaintDC paint(this);
  CRect rc;
  GetClientRect(&rc);
  if (rc.IsRectEmpty()) return;
  if (m_bRerender) {
    m_bRerender = false;
    Render();
    if (!m_bSecondPass) {
      m_bSecondPass = true;
      m_bRerender = true;
      Invalidate(FALSE);
    }
  }
  // The bands cover the client area (they are at least as large as it): they are copied to the
  // window directly, which gives the picture the memory bitmap would, without its copy.
  const int sx = GetScrollPos(SB_HORZ), sy = GetScrollPos(SB_VERT);
  if (m_bands.empty()) {
    Fill(paint.m_hDC, rc.Width(), rc.Height(), BackColor());
    return;
  }
  CopyFromBands(paint.m_hDC, rc.left, rc.top, rc.Width(), rc.Height(), sx, sy);
  // below the last band (a scroll position past the content): the background
  const int covered = m_bands.back().top + m_bands.back().height - sy;
  if (covered < rc.Height()) {
    HBRUSH br = CreateSolidBrush(BackColor());
    RECT below{rc.left, rc.top + std::max(covered, 0), rc.right, rc.bottom};
    FillRect(paint.m_hDC, &below, br);
    DeleteObject(br);
  }
}

void CReportView::Scroll(int bar, UINT code, int trackPos) {
  SCROLLINFO si{sizeof si};
  si.fMask = SIF_ALL;
  ::GetScrollInfo(m_hWnd, bar, &si);
  const int page = static_cast<int>(si.nPage);
  int pos = si.nPos;
  switch (code) {
    case SB_LINEUP: pos = std::max(0, std::max(si.nMin, pos - page)); break;
    case SB_PAGEUP: pos = std::max(si.nMin, pos - page); break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: pos = std::min(si.nMax, pos + page); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = trackPos; break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = si.nMax; break;
    default: break;
  }
  if (pos != si.nPos) SetScrollPos(bar, pos, TRUE);
  m_bRepaintOnTick = true;
}

void CReportView::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  Scroll(SB_VERT, code, static_cast<int>(pos));
  CBaseDialog::OnVScroll(code, pos, bar);
}

void CReportView::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  Scroll(SB_HORZ, code, static_cast<int>(pos));
  CBaseDialog::OnHScroll(code, pos, bar);
}

BOOL CReportView::OnMouseWheel(UINT flags, short delta, CPoint pt) {
  if (delta < 0)
    SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  else if (delta > 0)
    SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  return CBaseDialog::OnMouseWheel(flags, delta, pt);
}

void CReportView::OnDestroy() {
  FreeBands();
  KillTimer(TIMER_REPAINT);
  CBaseDialog::OnDestroy();
}
