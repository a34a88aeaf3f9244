// Print preview: the frame's preview mode, DoPrintPreview, and CPreviewView, which draws
// the print view's pages at the printer's scale into the window.
#include <algorithm>
#include <map>
#include <vector>

#include <windows.h>

#include "plat/afxwin.h"

namespace {

// Bars a frame hid for its preview, to show again afterwards.
std::map<HWND, std::vector<HWND>>& hidden_bars() {
  // Keyed by frame window, so several frames can be in preview without mixing up their bars.
  static auto* m = new std::map<HWND, std::vector<HWND>>;
  return *m;
}

constexpr int kMargin = 8;      // around the pages, in pixels
constexpr int kShadow = 3;      // shadow below and right of a page
constexpr int kScreenDpi = 96;  // "actual size" of the zoomed states

}  // namespace

// Switches the frame into preview and back. The same pState must be passed both times, as it
// carries the menu and the pane id needed for the way back.
void CFrameWnd::OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState) {
  if (!pState || !m_hWnd) return;
  if (bPreview) {
    m_lpfnCloseProc = pState->lpfnCloseProc;
    pState->hMenu = ::GetMenu(m_hWnd);
    // Taking the menu off the window does not destroy it, so it can be put back later.
    if (pState->hMenu) ::SetMenu(m_hWnd, nullptr);
    auto& hidden = hidden_bars()[m_hWnd];
    hidden.clear();
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      int id = ::GetDlgCtrlID(c);
      // Bars that were already hidden are not recorded, so leaving preview does not show them.
      if (id >= AFX_IDW_CONTROLBAR_FIRST && id <= AFX_IDW_CONTROLBAR_LAST && ::IsWindowVisible(c)) {
        ::ShowWindow(c, SW_HIDE);
        hidden.push_back(c);
      }
    }
    // The normal pane is hidden and renumbered, which frees its id for the preview view. The other
    // branch finds it again by the saved id.
    if (HWND pane = ::GetDlgItem(m_hWnd, (int)pState->nIDMainPane)) {
      ::ShowWindow(pane, SW_HIDE);
      ::SetWindowLongPtrA(pane, GWLP_ID, AFX_IDW_PANE_SAVE);
    }
  } else {
    m_lpfnCloseProc = nullptr;
    if (pState->hMenu) ::SetMenu(m_hWnd, pState->hMenu);
    auto it = hidden_bars().find(m_hWnd);
    if (it != hidden_bars().end()) {
      for (HWND c : it->second)
        if (::IsWindow(c)) ::ShowWindow(c, SW_SHOW);
      hidden_bars().erase(it);
    }
    if (HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_SAVE)) {
      ::SetWindowLongPtrA(pane, GWLP_ID, (LONG_PTR)pState->nIDMainPane);
      ::ShowWindow(pane, SW_SHOW);
    }
  }
  RecalcLayout();
}

BOOL CView::DoPrintPreview(UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass,
                           CPrintPreviewState* pState) {
  // The class check is what makes the static_cast further down valid.
  if (!m_hWnd || !pPrintView || !pState || !pPreviewViewClass ||
      !pPreviewViewClass->IsDerivedFrom(RUNTIME_CLASS(CPreviewView)))
    return FALSE;
  CFrameWnd* frame = GetParentFrame();
  if (!frame) return FALSE;
  auto* view = static_cast<CPreviewView*>(pPreviewViewClass->CreateObject());
  if (!view) return FALSE;
  // Recorded before the frame changes, because OnEndPrintPreview uses it to reactivate the view.
  pState->pViewActiveOld = frame->GetActiveView();
  frame->OnSetPreviewMode(TRUE, pState);
  auto* bar = new CDialogBar;
  if (!bar->Create(frame, nIDResource, CBRS_TOP, AFX_IDW_PREVIEW_BAR)) {
    // Neither object has a window yet, so both are deleted directly.
    delete bar;
    delete view;
    frame->OnSetPreviewMode(FALSE, pState);
    return FALSE;
  }
  // From here the bar deletes itself along with its window; the later paths call DestroyWindow and
  // no delete.
  bar->m_bAutoDelete = TRUE;
  view->m_pToolBar = bar;
  view->m_pOrigView = this;
  CCreateContext ctx;
  ctx.m_pCurrentFrame = frame;
  ctx.m_pLastView = this;
  // a failed Create deletes the view
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame, AFX_IDW_PANE_FIRST, &ctx)) {
    bar->DestroyWindow();
    frame->OnSetPreviewMode(FALSE, pState);
    return FALSE;
  }
  if (!view->SetPrintView(pPrintView)) {
    // refused (no printer, or the view declined): everything back as it was
    view->m_pToolBar = nullptr;
    bar->DestroyWindow();
    // The view has not been given pState yet, so destroying it leaves the state alive for the next
    // call and for the caller.
    view->DestroyWindow();
    frame->OnSetPreviewMode(FALSE, pState);
    return FALSE;
  }
  view->m_pPreviewState = pState;  // the preview owns the state from here on
  if (pState->pViewActiveOld) pState->pViewActiveOld->OnActivateView(FALSE, view, pState->pViewActiveOld);
  frame->SetActiveView(view);
  frame->RecalcLayout();
  // Sets the button states at once, without waiting for the next idle time.
  bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  frame->UpdateWindow();
  return TRUE;
}

void CView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT, CPreviewView* pView) {
  // The print view cleans up first, while the preview DC and print information still exist.
  OnEndPrinting(pDC, pInfo);
  if (!pView) return;
  CFrameWnd* frame = pView->GetParentFrame();
  if (pView->m_pToolBar) {
    pView->m_pToolBar->DestroyWindow();
    pView->m_pToolBar = nullptr;
  }
  if (frame) {
    CView* old = pView->m_pPreviewState ? pView->m_pPreviewState->pViewActiveOld : pView->m_pOrigView;
    // Has to come before OnSetPreviewMode, which gives the saved pane its id again; otherwise two
    // children would share that id.
    pView->SetDlgCtrlID(0);  // the pane id goes back to the original view
    if (pView->m_pPreviewState) frame->OnSetPreviewMode(FALSE, pView->m_pPreviewState);
    // The earlier view may have lost its window in the meantime; then no view is made active.
    frame->SetActiveView(old && old->m_hWnd ? old : nullptr);
  }
  pView->DestroyWindow();  // deletes the preview view
  // Uses the frame pointer fetched earlier, since pView is gone by now.
  if (frame && frame->m_hWnd) frame->RecalcLayout();
}

// ---- CPreviewView ---------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CPreviewView, CScrollView)
BEGIN_MESSAGE_MAP(CPreviewView, CScrollView)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
  ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnPreviewClose)
  ON_COMMAND(AFX_ID_PREVIEW_NUMPAGE, OnNumPageChange)
  ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnNextPage)
  ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPrevPage)
  ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPreviewPrint)
  ON_COMMAND(AFX_ID_PREVIEW_ZOOMIN, OnZoomIn)
  ON_COMMAND(AFX_ID_PREVIEW_ZOOMOUT, OnZoomOut)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NUMPAGE, OnUpdateNumPageChange)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NEXT, OnUpdateNextPage)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_PREV, OnUpdatePrevPage)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_ZOOMIN, OnUpdateZoomIn)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_ZOOMOUT, OnUpdateZoomOut)
END_MESSAGE_MAP()

CPreviewView::CPreviewView() { m_nMapMode = MM_TEXT; }

CPreviewView::~CPreviewView() {
  if (m_pPreviewDC) {
    // Detached first, so the DC is deleted exactly once, here and not again by the CDC destructor.
    HDC mem = m_pPreviewDC->Detach();
    ::DeleteDC(mem);
    delete m_pPreviewDC;
  }
  // Must happen before m_pPreviewInfo is deleted, so that m_dcPrint does not delete a DC it merely
  // borrows.
  m_dcPrint.Detach();  // owned by the print information
  delete m_pPreviewInfo;
  delete m_pPreviewState;
}

// Works once for each view. After FALSE some members may already be set; the caller destroys the
// view, and the destructor cleans them up.
BOOL CPreviewView::SetPrintView(CView* pPrintView) {
  if (!pPrintView || m_pPreviewInfo) return FALSE;
  m_pPrintView = pPrintView;
  m_pPreviewInfo = new CPrintInfo;
  m_pPreviewInfo->m_bPreview = TRUE;
  // The print view fills in the page range and obtains the printer DC that is read next.
  if (!m_pPrintView->OnPreparePrinting(m_pPreviewInfo)) return FALSE;
  HDC printer = m_pPreviewInfo->m_pPD->m_pd.hDC;
  if (!printer) return FALSE;
  m_dcPrint.Attach(printer);
  m_dcPrint.m_bPrinting = TRUE;
  HDC mem = ::CreateCompatibleDC(nullptr);
  if (!mem || !plat::gdi_set_device_scale(mem, printer, 1, 1)) {
    // No CDC holds the memory DC yet, so it is deleted by hand.
    if (mem) ::DeleteDC(mem);
    return FALSE;
  }
  m_pPreviewDC = new CDC;
  m_pPreviewDC->Attach(mem);
  m_pPreviewDC->m_bPrinting = TRUE;
  m_pPrintView->OnBeginPrinting(m_pPreviewDC, m_pPreviewInfo);
  // Anything other than 2 is treated as one page.
  m_nPages = m_pPreviewInfo->m_nNumPreviewPages == 2 ? 2 : 1;
  // Comes after OnBeginPrinting because LastPage may call the print view's OnPrepareDC, which can
  // depend on what was set up there.
  m_nCurrentPage = std::clamp(m_pPreviewInfo->m_nCurPage, m_pPreviewInfo->GetMinPage(), LastPage());
  m_nZoomState = 0;
  PositionPages();
  return TRUE;
}

UINT CPreviewView::LastPage() const {
  if (!m_pPreviewInfo) return 1;
  UINT min = m_pPreviewInfo->GetMinPage(), max = m_pPreviewInfo->GetMaxPage();
  // A maximum below the minimum is raised to it, so that the clamps using this result have a valid
  // range.
  if (max != 0xFFFF) return std::max(min, max);
  // length unknown: as far as the print view goes on
  UINT saved = m_pPreviewInfo->m_nCurPage;
  UINT last = min;
  // Tries pages until OnPrepareDC clears m_bContinuePrinting. If it does so at page 4 of a
  // document starting at 1, the result is 3; at the first page, the result is the minimum. The
  // search stops after 1000 pages.
  for (UINT p = min; p < min + 1000; ++p) {
    m_pPreviewInfo->m_nCurPage = p;
    m_pPreviewInfo->m_bContinuePrinting = TRUE;
    m_pPrintView->OnPrepareDC(m_pPreviewDC, m_pPreviewInfo);
    if (!m_pPreviewInfo->m_bContinuePrinting) break;
    last = p;
  }
  // Probing moved the current page in the shared print information, so it is put back.
  m_pPreviewInfo->m_nCurPage = saved;
  return last;
}

double CPreviewView::ZoomScale() const {
  int dpi = m_dcPrint.GetSafeHdc() ? ::GetDeviceCaps(m_dcPrint.m_hDC, LOGPIXELSX) : 600;
  // Window pixels for one printer dot: at 600 dpi 96/600 = 0.16, and 0.32 in the second zoom
  // state.
  return (double)kScreenDpi / std::max(dpi, 1) * (m_nZoomState == 2 ? 2 : 1);
}

// Fills rects with the page positions in client coordinates and returns how many are shown. It
// returns 0 without a window, a printer or a usable page size; rects must have room for max
// entries.
int CPreviewView::GetPageRects(CRect* rects, int max) const {
  if (!m_hWnd || !m_dcPrint.GetSafeHdc() || max <= 0) return 0;
  CRect client;
  GetClientRect(&client);
  int pw = ::GetDeviceCaps(m_dcPrint.m_hDC, PHYSICALWIDTH), ph = ::GetDeviceCaps(m_dcPrint.m_hDC, PHYSICALHEIGHT);
  if (pw <= 0 || ph <= 0) return 0;
  UINT last = LastPage();
  // In two-page mode the last page stands alone: with page 5 of 5 current, min(2, 1) gives one.
  int n = m_nZoomState == 0 ? (int)std::min<UINT>(m_nPages, last - m_nCurrentPage + 1) : 1;
  n = std::clamp(n, 1, max);
  double s;
  if (m_nZoomState == 0) {
    // Divides by the page mode and not by n, so a lone last page keeps its size. For a 1000 pixel
    // window and two pages: (1000 - 24 - 6) / 2 = 485.
    double avail_w = (client.Width() - (m_nPages + 1) * kMargin - kShadow * (int)m_nPages) / (double)m_nPages;
    double avail_h = client.Height() - 2 * kMargin - kShadow;
    // The smaller ratio makes the whole page fit without distortion; the floor keeps the scale
    // positive in tiny windows.
    s = std::max(0.01, std::min(avail_w / pw, avail_h / ph));
  } else {
    s = ZoomScale();
  }
  int w = std::max(1, (int)(pw * s)), h = std::max(1, (int)(ph * s));
  int total = n * w + (n - 1) * kMargin;
  // Centres the pages. One larger than the window starts at the margin, so scrolling can reach its
  // top left corner.
  int x0 = std::max(kMargin, (client.Width() - total) / 2), y0 = std::max(kMargin, (client.Height() - h) / 2);
  CPoint scroll = m_nZoomState ? GetDeviceScrollPosition() : CPoint(0, 0);
  for (int i = 0; i < n; ++i) {
    rects[i] = CRect(x0 + i * (w + kMargin), y0, x0 + i * (w + kMargin) + w, y0 + h);
    rects[i].OffsetRect(-scroll.x, -scroll.y);
  }
  return n;
}

void CPreviewView::PositionPages() {
  if (!m_hWnd) return;
  if (m_nZoomState == 0) {
    // whole pages: the vertical bar pages through the document
    m_totalDev = CSize(0, 0);
    ShowScrollBar(SB_HORZ, FALSE);
    UINT min = m_pPreviewInfo ? m_pPreviewInfo->GetMinPage() : 1, last = LastPage();
    // Positions count from 0: pages 1 to 5 with page 3 current give the range 0 to 4 and position
    // 2. OnVScroll adds the first page back.
    SCROLLINFO si{sizeof si, SIF_ALL & ~SIF_TRACKPOS, 0, (int)(last - min), 1, (int)(m_nCurrentPage - min), 0};
    SetScrollInfo(SB_VERT, &si, TRUE);
  } else {
    int pw = ::GetDeviceCaps(m_dcPrint.m_hDC, PHYSICALWIDTH), ph = ::GetDeviceCaps(m_dcPrint.m_hDC, PHYSICALHEIGHT);
    double s = ZoomScale();
    // Zoomed, the bars scroll over one page with a margin on both sides and its shadow.
    SetScrollSizes(MM_TEXT, CSize((int)(pw * s) + 2 * kMargin + kShadow, (int)(ph * s) + 2 * kMargin + kShadow));
  }
  // No erase is needed, since OnDraw paints the whole client area.
  Invalidate(FALSE);
}

// Out-of-range pages are clamped, so callers may pass one beyond the end. An unchanged page
// returns early and saves a redraw.
void CPreviewView::SetCurrentPage(UINT nPage, BOOL) {
  if (!m_pPreviewInfo) return;
  UINT page = std::clamp(nPage, m_pPreviewInfo->GetMinPage(), LastPage());
  if (page == m_nCurrentPage) return;
  m_nCurrentPage = page;
  m_pPreviewInfo->m_nCurPage = page;
  PositionPages();
}

void CPreviewView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) { CView::OnPrepareDC(pDC, pInfo); }

void CPreviewView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

// Claims the erase as done; a separate one before OnDraw's own fill would flicker.
BOOL CPreviewView::OnEraseBkgnd(CDC*) { return TRUE; }

// Draws the page into a bitmap of the size of rc and copies that to the window. It uses the shared
// preview DC and print information and restores them, so two pages can be drawn in turn.
void CPreviewView::RenderPage(CDC* pDC, UINT nPage, const CRect& rc) {
  HDC mem = m_pPreviewDC->m_hDC, printer = m_dcPrint.m_hDC;
  int w = rc.Width(), h = rc.Height();
  HBITMAP bmp = ::CreateCompatibleBitmap(pDC->m_hDC, w, h);
  if (!bmp) return;
  HGDIOBJ old_bmp = ::SelectObject(mem, bmp);
  // The fill below is given in bitmap pixels, so the printer scale is switched on after it.
  plat::gdi_set_device_scale(mem, nullptr, 1, 1);
  RECT all{0, 0, w, h};
  ::FillRect(mem, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  // Width and height get their own factors because w and h were rounded separately. A page 4960
  // dots wide in 620 pixels gives 0.125.
  double sx = (double)w / ::GetDeviceCaps(printer, PHYSICALWIDTH), sy = (double)h / ::GetDeviceCaps(printer, PHYSICALHEIGHT);
  plat::gdi_set_device_scale(mem, printer, sx, sy);
  // The print view may change mapping, fonts or clipping; restoring keeps that from reaching the
  // next page.
  int saved = ::SaveDC(mem);
  UINT cur = m_pPreviewInfo->m_nCurPage;
  // The current page is replaced for this drawing alone and put back afterwards, as the second
  // page shown is not the current one.
  m_pPreviewInfo->m_nCurPage = nPage;
  m_pPreviewInfo->m_bContinuePrinting = TRUE;
  m_pPrintView->OnPrepareDC(m_pPreviewDC, m_pPreviewInfo);
  // The printable area in printer dots, smaller than the physical page the scale is based on.
  m_pPreviewInfo->m_rectDraw.SetRect(0, 0, ::GetDeviceCaps(printer, HORZRES), ::GetDeviceCaps(printer, VERTRES));
  m_pPrintView->OnPrint(m_pPreviewDC, m_pPreviewInfo);
  m_pPreviewInfo->m_nCurPage = cur;
  ::RestoreDC(mem, saved);
  ::SelectObject(mem, old_bmp);
  // A fresh DC without the printer scale lets the bitmap be copied pixel for pixel. The bitmap had
  // to leave mem first, as it can be selected into one DC at a time.
  HDC copy = ::CreateCompatibleDC(pDC->m_hDC);
  HGDIOBJ old_copy = ::SelectObject(copy, bmp);
  ::BitBlt(pDC->m_hDC, rc.left, rc.top, w, h, copy, 0, 0, SRCCOPY);
  ::SelectObject(copy, old_copy);
  ::DeleteDC(copy);
  ::DeleteObject(bmp);
}

void CPreviewView::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, ::GetSysColor(COLOR_APPWORKSPACE));
  if (!m_pPrintView || !m_pPreviewDC) return;
  // Two are enough, because m_nPages is 1 or 2.
  CRect pages[2];
  int n = GetPageRects(pages, 2);
  for (int i = 0; i < n; ++i) {
    CRect shadow = pages[i];
    // Drawn before the page, which then covers everything but a strip to the right and below.
    shadow.OffsetRect(kShadow, kShadow);
    pDC->FillSolidRect(&shadow, RGB(64, 64, 64));
    RenderPage(pDC, m_nCurrentPage + i, pages[i]);
    pDC->FrameRect(&pages[i], CBrush::FromHandle((HBRUSH)::GetStockObject(BLACK_BRUSH)));
  }
}

void CPreviewView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  // The fitted scale and the scroll ranges depend on the window size.
  PositionPages();
}

void CPreviewView::OnLButtonDown(UINT, CPoint) {
  // Clicks go through the zoom states 0, 1, 2 and back to 0; two single steps out are needed from
  // 2.
  if (m_nZoomState < 2) OnZoomIn();
  else OnZoomOut(), OnZoomOut();
}

void CPreviewView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // Zoomed, the bar scrolls within the page; otherwise its actions turn pages.
  if (m_nZoomState) {
    CScrollView::OnVScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  UINT min = m_pPreviewInfo ? m_pPreviewInfo->GetMinPage() : 1;
  switch (nSBCode) {
    case SB_LINEDOWN:
    case SB_PAGEDOWN: OnNextPage(); break;
    case SB_LINEUP:
    case SB_PAGEUP: OnPrevPage(); break;
    case SB_TOP: SetCurrentPage(min, TRUE); break;
    case SB_BOTTOM: SetCurrentPage(LastPage(), TRUE); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: SetCurrentPage(min + nPos, TRUE); break;
  }
}

void CPreviewView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (m_nZoomState) CScrollView::OnHScroll(nSBCode, nPos, pScrollBar);
}

// Moves by one page in two-page mode too: 1 and 2 are followed by 2 and 3.
void CPreviewView::OnNextPage() { SetCurrentPage(m_nCurrentPage + 1, TRUE); }
void CPreviewView::OnPrevPage() {
  // Page numbers are unsigned: going below 0 would wrap round and be clamped to the last page.
  if (m_nCurrentPage > 1) SetCurrentPage(m_nCurrentPage - 1, TRUE);
}

void CPreviewView::OnNumPageChange() {
  m_nPages = m_nPages == 1 ? 2 : 1;
  // Changing the number of pages returns to the whole-page state, the one in which it has an
  // effect.
  m_nZoomState = 0;
  PositionPages();
}

void CPreviewView::OnZoomIn() {
  if (m_nZoomState >= 2) return;
  ++m_nZoomState;
  PositionPages();
}

void CPreviewView::OnZoomOut() {
  if (m_nZoomState == 0) return;
  --m_nZoomState;
  // Clears the scroll offset, so that the next zoom starts at the top left.
  if (m_nZoomState == 0) ScrollToPosition(CPoint(0, 0));
  PositionPages();
}

void CPreviewView::OnPreviewClose() {
  if (!m_pPrintView) return;
  if (m_pToolBar) {
    // The bar goes with its pointer cleared, so OnEndPrintPreview does not destroy it a second
    // time.
    m_pToolBar->DestroyWindow();
    m_pToolBar = nullptr;
  }
  // Tells the print view which page was showing when the preview closed.
  m_pPreviewInfo->m_nCurPage = m_nCurrentPage;
  // ends with this view destroyed: nothing of it is touched afterwards
  m_pPrintView->OnEndPrintPreview(m_pPreviewDC, m_pPreviewInfo, CPoint(0, 0), this);
}

void CPreviewView::OnPreviewPrint() {
  CWinThread* t = AfxGetThread();
  // Fetched before closing, which destroys this view; afterwards just the local pointer is used.
  CWnd* main = t ? t->m_pMainWnd : nullptr;
  OnPreviewClose();
  if (main && main->m_hWnd) main->SendMessage(WM_COMMAND, ID_FILE_PRINT);
}

void CPreviewView::OnUpdateNumPageChange(CCmdUI* pCmdUI) {
  // The caption names the mode a click leads to: "两页" is two pages, "一页" one page.
  pCmdUI->SetText(m_nPages == 1 ? "两页" : "一页");
  pCmdUI->Enable(m_nZoomState == 0 && m_pPreviewInfo && LastPage() > m_pPreviewInfo->GetMinPage());
}
void CPreviewView::OnUpdateNextPage(CCmdUI* pCmdUI) {
  UINT shown = m_nZoomState == 0 ? m_nPages : 1;
  // Compares the last page shown with the end: with pages 4 and 5 of 5 showing, 4 + 2 - 1 = 5
  // disables the button.
  pCmdUI->Enable(m_nCurrentPage + shown - 1 < LastPage());
}
void CPreviewView::OnUpdatePrevPage(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pPreviewInfo && m_nCurrentPage > m_pPreviewInfo->GetMinPage());
}
void CPreviewView::OnUpdateZoomIn(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nZoomState < 2); }
void CPreviewView::OnUpdateZoomOut(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nZoomState > 0); }
