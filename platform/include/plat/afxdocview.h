// MFC's frame and view framework as printing uses it: CFrameWnd, CView, CScrollView,
// control bars (CDialogBar), CPrintInfo, CPrintDialog, print preview (CPreviewView) and
// the common file dialog (CFileDialog). Included at the end of afxwin.h.
#pragma once
#include "commdlg.h"
#include "oleidl.h"

// Declares the frame, view and control-bar classes, and the printing, preview and file dialogs
// that work with them. A CFrameWnd lays out its bars around a pane and tracks one active view.
// Printing passes a single CPrintInfo through the view's virtuals: OnPreparePrinting,
// OnBeginPrinting, then OnPrepareDC and OnPrint for each page, and OnEndPrinting last. Preview
// takes the same path, but a CPreviewView shows the pages of another view on the screen, while
// CPrintPreviewState keeps what the frame needs to return to normal.
#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_PANE_LAST 0xE9FF
// Lies outside the 0xE900 to 0xE9FF pane range, so the normal pane can be parked under this id
// during preview while the preview view takes its place.
#define AFX_IDW_PANE_SAVE 0xEA21
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_IDW_PREVIEW_BAR 0xE802
#define AFX_IDW_DIALOGBAR 0xE805
#define AFX_IDW_CONTROLBAR_FIRST 0xE800
#define AFX_IDW_CONTROLBAR_LAST 0xE8FF
// The FWS_ flags use the low 16 bits of the style, below the WS_ bits, so both kinds can be
// combined in one dwStyle argument.
#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00004000L
#define FWS_SNAPTOBARS 0x00002000L
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)
#define AFX_FRAME_CLASS_NAME "AfxFrameOrView80sd"
#define CBRS_ALIGN_TOP 0x1000L
#define CBRS_ALIGN_BOTTOM 0x4000L
// A top bar draws its border on the bottom edge, the one facing the client area: 0x1000 | 0x0800 =
// 0x1800. The border macros may be defined further down because a macro is expanded only where it
// is used.
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_BOTTOM 0x0800L

#define ID_FILE_PAGE_SETUP 0xE105
#define ID_FILE_PRINT_SETUP 0xE106
#define ID_FILE_PRINT 0xE107
#define ID_FILE_PRINT_DIRECT 0xE108
#define ID_FILE_PRINT_PREVIEW 0xE109
#define AFX_ID_PREVIEW_CLOSE 0xE300
#define AFX_ID_PREVIEW_NUMPAGE 0xE301
#define AFX_ID_PREVIEW_NEXT 0xE302
#define AFX_ID_PREVIEW_PREV 0xE303
#define AFX_ID_PREVIEW_PRINT 0xE304
#define AFX_ID_PREVIEW_ZOOMIN 0xE305
#define AFX_ID_PREVIEW_ZOOMOUT 0xE306
#define AFX_IDD_PREVIEW_TOOLBAR 30723
#define AFX_IDP_COMMAND_FAILURE 61705

class CView;
class COleDataObject;

// A window whose drop-target events go to its own handlers when a COleDropTarget's are the
// defaults: the view classes derive from it (MFC's CView drag handlers).
namespace plat {
class ViewDropHandlers {
 public:
  virtual ~ViewDropHandlers() = default;
  // The default handlers refuse the drag, so a view accepts nothing until it overrides both this
  // and OnDragOver, which is asked again as the mouse moves.
  virtual DROPEFFECT OnDragEnter(COleDataObject* data, DWORD key_state, CPoint point) { return DROPEFFECT_NONE; }
  virtual DROPEFFECT OnDragOver(COleDataObject* data, DWORD key_state, CPoint point) { return DROPEFFECT_NONE; }
  virtual void OnDragLeave() {}
  virtual BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) { return FALSE; }
  virtual DROPEFFECT OnDropEx(COleDataObject* data, DROPEFFECT drop_default, DROPEFFECT drop_list, CPoint point) {
    // -1 means "not handled", which lets the caller go on to OnDrop. DROPEFFECT_NONE (0) would
    // instead count as an answer and end the drop there.
    return (DROPEFFECT)-1;
  }
  virtual DROPEFFECT OnDragScroll(DWORD key_state, CPoint point) { return DROPEFFECT_NONE; }
};
}  // namespace plat

class CFrameWnd;
class CDocument;
class CDocTemplate;
class CPreviewView;
class CPrintDialog;
struct CPrintPreviewState;

// Carries the view class, document and frame through window creation. It owns none of these
// objects, and a null member means there is none of that kind.
struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

// ---- control bars --------------------------------------------------------------------
class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
 public:
  // TRUE is for a bar allocated with new, which then deletes itself once its window is gone. A bar
  // that is a member of its frame must keep FALSE, or it would be freed twice.
  BOOL m_bAutoDelete = FALSE;
  DWORD m_dwStyle = 0;
  // Enables and checks the bar's items through the target's update handlers.
  virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);
  // Height the bar takes at the top or bottom of its frame.
  virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
  void PostNcDestroy() override;

 protected:
  // Handles the message sent when the message queue runs empty, so item states are refreshed in
  // idle time and not on every change.
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;  // items' commands go to the frame
  CSize m_sizeDefault{0, 0};
  DECLARE_MESSAGE_MAP()
};

// A bar made from a dialog template (modeless child dialog).
class CDialogBar : public CControlBar {
  DECLARE_DYNAMIC(CDialogBar)
 public:
  CDialogBar() = default;
  ~CDialogBar() override;
  virtual BOOL Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID);
  virtual BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

 protected:
  // Static because the system calls a dialog procedure without an object; the bar has to be found
  // from the window handle.
  static INT_PTR CALLBACK BarProc(HWND, UINT, WPARAM, LPARAM);
};

// ---- frames --------------------------------------------------------------------------
class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  static const CRect rectDefault;
  CFrameWnd();
  ~CFrameWnd() override;

  virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                      const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                      DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
  // One id names all of the frame's resources, such as the menu, the accelerators and the title
  // string, so they have to share the same number.
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
  CView* GetActiveView() const { return m_pViewActive; }
  // A null view leaves the frame with no active view. With bNotify FALSE the new view is not told
  // through OnActivateView.
  void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
  virtual CFrameWnd* GetActiveFrame() { return this; }
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  virtual void ActivateFrame(int nCmdShow = -1);
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
  virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
  // Only stores the string. The caption on the screen is left alone until OnUpdateFrameTitle
  // rebuilds it.
  void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
  CString GetTitle() const { return m_strTitle; }
  // Commands go to the active view first, then to the frame, then to the application.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override;
  // Print preview: the frame hides its menu and other bars; its close box calls the close
  // procedure, and the frame closes only when that answers TRUE.
  virtual void OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState);
  // Null means that the close box closes the frame normally.
  BOOL(CALLBACK* m_lpfnCloseProc)(CFrameWnd* pFrameWnd) = nullptr;

  CString m_strTitle;
  UINT m_nIDHelp = 0;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnNcDestroy();
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  // A plain pointer that does not keep the view alive, so it has to be cleared before the view is
  // destroyed. CView is a friend and can reach it.
  CView* m_pViewActive = nullptr;
  // Guards against re-entry: moving child windows during a layout can send size messages that ask
  // for another layout.
  BOOL m_bInRecalcLayout = FALSE;
  HMENU m_hMenuDefault = nullptr;
  DECLARE_MESSAGE_MAP()
  friend class CView;
};

// ---- printing -----------------------------------------------------------------------
class CPrintDialog : public CDialog {
  DECLARE_DYNAMIC(CPrintDialog)
 public:
  PRINTDLGA m_pd{};
  explicit CPrintDialog(BOOL bPrintSetupOnly,
                        DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                        PD_NOSELECTION,
                        CWnd* pParentWnd = nullptr);
  ~CPrintDialog() override;
  INT_PTR DoModal() override;
  // Fills m_pd for the default printer without showing a dialog.
  BOOL GetDefaults();
  // Hands out the handle stored in m_pd without creating one; it is null until a printer DC has
  // been obtained.
  HDC GetPrinterDC() const { return m_pd.hDC; }
  HDC CreatePrinterDC();
  int GetCopies() const { return m_pd.nCopies; }
  // PD_ALLPAGES is 0 and cannot be tested as a bit, so "all" is inferred when neither a page range
  // nor a selection is flagged.
  BOOL PrintAll() const { return (m_pd.Flags & (PD_PAGENUMS | PD_SELECTION)) == 0; }
  BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
  BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
  int GetFromPage() const { return m_pd.nFromPage; }
  int GetToPage() const { return m_pd.nToPage; }
  LPDEVMODEA GetDevMode() const;
  CString GetDeviceName() const;
  CString GetDriverName() const;
};

class CPageSetupDialog : public CDialog {
  DECLARE_DYNAMIC(CPageSetupDialog)
 public:
  PAGESETUPDLGA m_psd{};
  explicit CPageSetupDialog(DWORD dwFlags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS, CWnd* pParentWnd = nullptr);
  ~CPageSetupDialog() override;
  INT_PTR DoModal() override;
  // The unit follows the dialog's flags. With the default PSD_INHUNDREDTHSOFMILLIMETERS, A4 paper
  // comes back as 21000 by 29700.
  CSize GetPaperSize() const { return CSize(m_psd.ptPaperSize.x, m_psd.ptPaperSize.y); }
  LPDEVMODEA GetDevMode() const;
};

struct CPrintInfo {
  CPrintInfo();
  ~CPrintInfo();
  // Copying is ruled out because two objects would otherwise share the same m_pPD.
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;

  // The page accessors below use this pointer without a check, so it must be set for the whole
  // life of the object.
  CPrintDialog* m_pPD;
  BOOL m_bDocObject = FALSE;
  DWORD m_dwFlags = 0;
  BOOL m_bDirect = FALSE;
  BOOL m_bPreview = FALSE;
  // A view that cannot tell its page count in advance sets this to FALSE in OnPrepareDC to end the
  // job after the last page.
  BOOL m_bContinuePrinting = TRUE;
  UINT m_nCurPage = 1;
  UINT m_nNumPreviewPages = 0;  // 0: the application's setting
  CString m_strPageDesc;
  // Belongs to the view: what OnBeginPrinting allocates here, OnEndPrinting has to free.
  LPVOID m_lpUserData = nullptr;
  // The printable area of the current page. An OnPrint override can shrink it to keep room for a
  // header or footer before drawing the body.
  CRect m_rectDraw;
  int m_nJobNumber = 0;

  void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = (WORD)nMinPage; }
  // PRINTDLG stores page numbers in 16 bits, so they have to stay within 65535.
  void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = (WORD)nMaxPage; }
  UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
  UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
  UINT GetFromPage() const { return m_pPD->m_pd.nFromPage; }
  UINT GetToPage() const { return m_pPD->m_pd.nToPage; }
  // Zero-based position in the range: current page 5 with minimum page 3 gives 2. The subtraction
  // is unsigned, so m_nCurPage must not be below the minimum.
  UINT GetOffsetPage() const { return m_nCurPage - GetMinPage(); }
};

// Has to outlive the call to DoPrintPreview, which returns while the preview is still open, so it
// cannot be a local variable of the caller.
struct CPrintPreviewState {
  UINT nIDMainPane = AFX_IDW_PANE_FIRST;
  HMENU hMenu = nullptr;
  DWORD dwStates = 0;
  CView* pViewActiveOld = nullptr;
  BOOL(CALLBACK* lpfnCloseProc)(CFrameWnd* pFrameWnd) = nullptr;
  HACCEL hAccelTable = nullptr;
  CPrintPreviewState();
};

// ---- views -------------------------------------------------------------------------------
class CView : public CWnd, public plat::ViewDropHandlers {
  // Run-time type information only, without creation by class: OnDraw is pure virtual, so only
  // derived views can be instantiated.
  DECLARE_DYNAMIC(CView)
 public:
  CView() = default;
  ~CView() override;
  // Null for a view that was created without a document.
  CDocument* GetDocument() const { return m_pDocument; }
  CFrameWnd* GetParentFrame() const;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override;

  // Serves the screen, the printer and the preview alike, so it should draw in logical units and
  // not assume a screen DC.
  virtual void OnDraw(CDC* pDC) = 0;
  // pInfo is null when the view paints on the screen, so an override has to test it before using
  // page data.
  virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
  virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
  virtual void OnInitialUpdate() {}

  // printing
  virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
  // Meant to be called from an OnPreparePrinting override, after the page range has been set so
  // that the print dialog can show it. FALSE cancels the job.
  BOOL DoPreparePrinting(CPrintInfo* pInfo);
  virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {}
  virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) {}
  virtual void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView);
  BOOL DoPrintPreview(UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass,
                      CPrintPreviewState* pState);
  afx_msg void OnFilePrint();
  afx_msg void OnFilePrintPreview();

 protected:
  afx_msg void OnPaint();
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnDestroy();
  CDocument* m_pDocument = nullptr;
  DECLARE_MESSAGE_MAP()
};

class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)
 public:
  static const SIZE sizeDefault;
  CScrollView() = default;
  // Sizes are in units of nMapMode and are kept in pixels as well. By MFC's rule, a page size left
  // at the default becomes a tenth of the total, and a line a tenth of the page: 1000 pixels give
  // 100 and 10.
  void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                      const SIZE& sizeLine = sizeDefault);
  CPoint GetScrollPosition() const;        // logical units
  CPoint GetDeviceScrollPosition() const;  // pixels
  CSize GetTotalSize() const { return m_totalLog; }
  void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;
  void ScrollToPosition(POINT pt);  // logical units
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  // With bDoScroll FALSE nothing moves; the result only tells whether scrolling would be possible.
  virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);
  virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);

 protected:
  // Showing or hiding a scroll bar changes the client area and sends another WM_SIZE, so this can
  // be entered again through OnSize.
  void UpdateBars();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  // zDelta counts in multiples of 120 per wheel notch, and pt is in screen coordinates, not client
  // ones.
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  // 0 is not a valid mapping mode (MM_TEXT is 1), so it marks a view whose SetScrollSizes has not
  // been called yet.
  int m_nMapMode = 0;
  CSize m_totalLog{0, 0};
  CSize m_totalDev{0, 0};
  CSize m_pageDev{0, 0};
  CSize m_lineDev{0, 0};
  DECLARE_MESSAGE_MAP()
};

// ---- print preview --------------------------------------------------------------------
class CPreviewView : public CScrollView {
  // Needs creation by class, because DoPrintPreview receives the preview view as a CRuntimeClass
  // and not as an object.
  DECLARE_DYNCREATE(CPreviewView)
 public:
  CPreviewView();
  ~CPreviewView() override;
  void OnDraw(CDC* pDC) override;
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  BOOL SetPrintView(CView* pPrintView);
  virtual void SetCurrentPage(UINT nPage, BOOL bClearRatios);
  // Page rectangles of the current layout (client pixels), for tests and hit tests.
  int GetPageRects(CRect* rects, int max) const;
  UINT GetCurrentPage() const { return m_nCurrentPage; }
  UINT GetPageCount() const { return m_nPages; }
  UINT GetZoomState() const { return m_nZoomState; }

  // The view that renders the pages. It may differ from m_pOrigView, the view that preview was
  // started from.
  CView* m_pPrintView = nullptr;
  CView* m_pOrigView = nullptr;
  CDialogBar* m_pToolBar = nullptr;
  CPrintInfo* m_pPreviewInfo = nullptr;
  CPrintPreviewState* m_pPreviewState = nullptr;
  CDC* m_pPreviewDC = nullptr;
  // The printer's own DC. Measuring against it, and not the screen, makes line and page breaks in
  // the preview match the paper.
  CDC m_dcPrint;
  UINT m_nPages = 1;  // pages shown side by side: 1 or 2
  UINT m_nCurrentPage = 1;
  UINT m_nZoomState = 0;  // 0 whole page, 1 and 2 zoomed in

  afx_msg void OnPreviewClose();
  afx_msg void OnNumPageChange();
  afx_msg void OnNextPage();
  afx_msg void OnPrevPage();
  afx_msg void OnPreviewPrint();
  afx_msg void OnZoomIn();
  afx_msg void OnZoomOut();
  // The update handlers set the state of the toolbar buttons, for instance to disable a button
  // whose command cannot run now.
  afx_msg void OnUpdateNumPageChange(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNextPage(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePrevPage(CCmdUI* pCmdUI);
  afx_msg void OnUpdateZoomIn(CCmdUI* pCmdUI);
  afx_msg void OnUpdateZoomOut(CCmdUI* pCmdUI);

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  void PositionPages();
  void RenderPage(CDC* pDC, UINT nPage, const CRect& rc);
  UINT LastPage() const;
  double ZoomScale() const;
  DECLARE_MESSAGE_MAP()
};

// ---- file dialog ---------------------------------------------------------------------
class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)
 public:
  // The string pointers in this structure are borrowed, so the buffers behind them must stay valid
  // until DoModal returns.
  OPENFILENAMEA m_ofn{};
  CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
              DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
              CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
  ~CFileDialog() override;
  INT_PTR DoModal() override;
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  CString GetFolderPath() const;
  // The constructor's default flags hide the read-only box, so the answer reflects a user's choice
  // only when OFN_HIDEREADONLY is left out.
  BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }

 protected:
  BOOL m_bOpenFileDialog;
  // "Text|*.txt||" becomes "Text", NUL, "*.txt", NUL, NUL. The string has NULs inside, so code
  // that measures it with strlen would see only "Text".
  CString m_strFilter;  // the "|" form turned into NUL separators
  CString m_strDefExt;
  // A GBK character takes up to two bytes, so 260 * 2 = 520 bytes hold a path of MAX_PATH
  // double-byte characters. A large multiple selection needs a bigger buffer set in m_ofn.
  char m_szFileName[MAX_PATH * 2] = {0};
  char m_szFileTitle[MAX_PATH] = {0};
};

// The layer's fallback texts for the framework's own prompt ids (AFX_IDP_*), GBK.
const char* AfxFrameworkPrompt(UINT nID);
