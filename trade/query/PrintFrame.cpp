/*
 * Shows a report as a print preview in a window of its own and prints it. The constructor creates
 * the frame and its view; the opener then fills the report and calls StartPreview, which puts the
 * frame in the owner's place as main window and hands the view to MFC's preview. MFC calls
 * OnBeginPrinting to measure and lay out the report, then OnPrint to draw it. On closing, the main
 * window is given back before the frame is gone, OnDestroy tells the notify window, and the
 * destructor shows the owner again.
 */
#include "PrintFrame.h"

#include "ReportDlg.h"

// ---- CPrintView --------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CPrintView, CScrollView)
BEGIN_MESSAGE_MAP(CPrintView, CScrollView)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
END_MESSAGE_MAP()

void CPrintView::OnDraw(CDC*) {}

// Passes over CScrollView's version, which would apply its scroll mapping to the DC; the report
// works with the page's size in pixels.
void CPrintView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) { CView::OnPrepareDC(pDC, pInfo); }

BOOL CPrintView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

void CPrintView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
  CScrollView::OnBeginPrinting(pDC, pInfo);
  m_nPageWidth = pDC->GetDeviceCaps(HORZRES);
  m_nPageHeight = pDC->GetDeviceCaps(VERTRES);
  m_reportMgr.SetPageSize(m_nPageWidth, m_nPageHeight);
  // A page 4800 pixels wide on a 1920 pixel screen gives 2.5; without the cast the integer
  // division would give 2.
  m_reportMgr.SetScaleX(static_cast<double>(m_nPageWidth) / ::GetSystemMetrics(SM_CXSCREEN));
  m_reportMgr.SetScaleY(static_cast<double>(m_nPageHeight) / ::GetSystemMetrics(SM_CYSCREEN));
  m_reportMgr.SetPageCount(1);  // the measuring draw lays out every part
  CDC* dc = GetDC();
  // Drawn on the view's own DC, so measuring leaves nothing on the printed page. Page size and
  // scale must be set before it, and the content height is read only after it.
  m_reportMgr.Draw(dc, pInfo);
  ReleaseDC(dc);
  int height = m_reportMgr.GetContentHeight();
  m_reportMgr.CalcPageLayout(pInfo, height);
}

// Replaces the default, which would call the empty OnDraw.
void CPrintView::OnPrint(CDC* pDC, CPrintInfo* pInfo) { m_reportMgr.Draw(pDC, pInfo); }

void CPrintView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) { CScrollView::OnEndPrinting(pDC, pInfo); }

void CPrintView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView) {
  CFrameWnd* frame = GetParentFrame();
  CScrollView::OnEndPrintPreview(pDC, pInfo, point, pView);
  if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
}

// ---- CPrintFrame -------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CPrintFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPrintFrame::CPrintFrame(CWnd* owner, CRuntimeClass* viewClass)
    : m_pOwner(owner), m_pViewClass(viewClass ? viewClass : RUNTIME_CLASS(CPrintView)) {
  m_hOwner = owner ? owner->GetSafeHwnd() : nullptr;
  // If OnCreate fails, the window is destroyed while the constructor is still running, and
  // CFrameWnd's PostNcDestroy would delete the object; the flag must be set before Create.
  m_bCreating = true;
  const BOOL created = Create(nullptr, "打印预览", WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CRect(0, 0, 800, 600));
  m_bCreating = false;
  if (!created || !m_hWnd) {
    AfxMessageBox("Failed to create view window\n");
    // A window-less view, so that the opener's filling of the report still has one; the
    // preview start then fails as a refused preview does and takes the frame object away.
    m_pPrintView = new CPrintView;
    m_bCreateFailed = true;
    return;
  }
  CenterWindow();
}

void CPrintFrame::PostNcDestroy() {
  if (m_bCreating) return;  // a failed creation keeps the object for the opener's StartPreview
  CFrameWnd::PostNcDestroy();
}

CPrintFrame::~CPrintFrame() {
  if (::IsWindow(m_hOwner)) ::ShowWindow(m_hOwner, SW_SHOW);
}

int CPrintFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  CCreateContext ctx;
  ctx.m_pNewViewClass = m_pViewClass;
  m_pPrintView = dynamic_cast<CPrintView*>(CreateView(&ctx, AFX_IDW_PANE_FIRST));  // another view goes with the frame
  return m_pPrintView ? 0 : -1;
}

void CPrintFrame::StartPreview() {
  if (m_bCreateFailed) {
    AfxMessageBox(AFX_IDP_COMMAND_FAILURE);
    // This view never had a window, so it does not delete itself as MFC views do when their window
    // goes. The caller must not use the frame after this branch.
    delete m_pPrintView;
    m_pPrintView = nullptr;
    delete this;  // the owner was never hidden; the destructor shows it anyway
    return;
  }
  if (!m_hWnd || !m_pPrintView) return;
  m_pPrintView->ShowWindow(SW_SHOW);
  SetActiveView(m_pPrintView);
  if (::IsWindow(m_hOwner)) {
    for (WPARAM kind : {ICON_SMALL, ICON_BIG}) {
      const LRESULT icon = ::SendMessageA(m_hOwner, WM_GETICON, kind, 0);
      SendMessage(WM_SETICON, kind, icon);
    }
  }
  ShowWindow(SW_SHOWMAXIMIZED);
  if (::IsWindow(m_hOwner)) ::ShowWindow(m_hOwner, SW_HIDE);
  // DoPrintPreview takes the application's main window as the frame to preview in, so this must
  // come before the call.
  if (CWinApp* app = AfxGetApp()) app->m_pMainWnd = this;
  // MFC keeps the state until the preview ends and then deletes it; after a refused start it is
  // deleted here.
  auto* state = new CPrintPreviewState;
  state->lpfnCloseProc = &CPrintFrame::ClosePreview;
  if (!m_pPrintView->DoPrintPreview(AFX_IDD_PREVIEW_TOOLBAR, m_pPrintView, RUNTIME_CLASS(CPreviewPrint), state)) {
    AfxMessageBox(AFX_IDP_COMMAND_FAILURE);
    delete state;
  }
}

BOOL CALLBACK CPrintFrame::ClosePreview(CFrameWnd* frame) {
  if (!frame) return FALSE;
  HWND pane = ::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST);
  // During a preview the preview view holds the first-pane id. FromHandlePermanent returns the
  // real object, which the cast needs to recognise its class.
  auto* preview = dynamic_cast<CPreviewPrint*>(CWnd::FromHandlePermanent(pane));
  if (preview) {
    // The flag stops OnClose from destroying the frame, which is done once below.
    preview->m_bClosing = true;
    preview->OnClose();  // only gives the main window back
  }
  frame->DestroyWindow();  // the close box ends the preview as Close does
  // FALSE stops CFrameWnd::OnClose from going on with a frame that is already gone.
  return FALSE;
}

void CPrintFrame::OnDestroy() {
  // a frame that goes otherwise than by Close leaves no main window behind
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) app->m_pMainWnd = GetOwnerWnd();
  // the views go first, then the notify window is told
  const HWND view = m_pPrintView ? m_pPrintView->m_hWnd : nullptr;
  if (HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST); pane && pane != view) ::DestroyWindow(pane);
  if (::IsWindow(view)) m_pPrintView->DestroyWindow();
  m_pPrintView = nullptr;
  CFrameWnd::OnDestroy();
  if (::IsWindow(m_hNotifyWnd)) ::SendMessageA(m_hNotifyWnd, CReportDlg::sm_uMsgPrintViewClose, 0, 0);
}

// ---- CPreviewPrint -----------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CPreviewPrint, CPreviewView)
BEGIN_MESSAGE_MAP(CPreviewPrint, CPreviewView)
ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnClose)
ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPrint)
ON_COMMAND(AFX_ID_PREVIEW_NUMPAGE, OnNumPage)
ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnNext)
ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPrev)
ON_COMMAND(AFX_ID_PREVIEW_ZOOMIN, OnZoomInEx)
ON_COMMAND(AFX_ID_PREVIEW_ZOOMOUT, OnZoomOutEx)
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CPreviewPrint::OnClose() {
  auto* frame = dynamic_cast<CPrintFrame*>(GetParentFrame());
  if (!frame) return;
  // MFC ends the message loop when the main window is destroyed, so the role must be handed back
  // before DestroyWindow.
  if (CWinApp* app = AfxGetApp()) app->m_pMainWnd = frame->GetOwnerWnd();
  if (!m_bClosing) frame->DestroyWindow();  // this view goes with it
}

void CPreviewPrint::OnPrint() {
  // Prints through the print view's own command, while the preview stays open.
  if (m_pPrintView && ::IsWindow(m_pPrintView->m_hWnd)) m_pPrintView->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
}

void CPreviewPrint::UpdateBar() {
  // MFC refreshes the bar when idle; this does it at once, so it must follow the base handler that
  // changes page or zoom. The 1 disables buttons without a handler.
  if (m_pToolBar && ::IsWindow(m_pToolBar->m_hWnd)) m_pToolBar->SendMessage(WM_IDLEUPDATECMDUI, 1, 0);
}

void CPreviewPrint::OnNumPage() {
  OnNumPageChange();
  UpdateBar();
}
void CPreviewPrint::OnNext() {
  OnNextPage();
  UpdateBar();
}
void CPreviewPrint::OnPrev() {
  OnPrevPage();
  UpdateBar();
}
void CPreviewPrint::OnZoomInEx() {
  OnZoomIn();
  UpdateBar();
}
void CPreviewPrint::OnZoomOutEx() {
  OnZoomOut();
  UpdateBar();
}
void CPreviewPrint::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  CPreviewView::OnVScroll(code, pos, bar);
  UpdateBar();
}
void CPreviewPrint::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  CPreviewView::OnHScroll(code, pos, bar);
  UpdateBar();
}
void CPreviewPrint::OnLButtonDown(UINT flags, CPoint point) {
  CPreviewView::OnLButtonDown(flags, point);
  UpdateBar();
}
