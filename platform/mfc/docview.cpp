// Frames, views, scroll views, control bars, the print dialog classes, CPrintInfo, the
// standard print command and the application's printer settings.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include <windows.h>

#include "plat/afxwin.h"
#include "plat/winuser_dlg.h"

namespace {

// Both PreCreateWindow overrides call this whenever no class name was supplied. The registration
// result is dropped here, so a class that could not be registered only shows up when the window
// itself fails to create.
void register_frame_class() {
  WNDCLASSA wc{};
  // CS_DBLCLKS is needed for double-click messages to arrive at all; the two redraw styles repaint
  // the whole window when its width or height changes.
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.hIcon = ::LoadIconA(nullptr, IDI_APPLICATION);
  wc.lpszClassName = AFX_FRAME_CLASS_NAME;
  AfxRegisterClass(&wc);
}

// Both ends of the range count as bars; RecalcLayout uses this to tell bars from the pane and from
// other children.
bool is_bar_id(int id) { return id >= AFX_IDW_CONTROLBAR_FIRST && id <= AFX_IDW_CONTROLBAR_LAST; }

// Updates one item of a bar: enabled state, check and text on the item's window.
class BarCmdUI : public CCmdUI {
 public:
  // Touches the window only when its state really differs, because this runs on every idle pass.
  // Both sides are reduced to bool first, since any nonzero BOOL means true.
  void Enable(BOOL bOn) override {
    CCmdUI::Enable(bOn);
    HWND h = m_pOther->GetSafeHwnd();
    if (!h || (::IsWindowEnabled(h) != FALSE) == (bOn != FALSE)) return;
    // The focus has to move on before the control is disabled, otherwise keyboard input would stay
    // with a window that can no longer handle it.
    if (!bOn && ::GetFocus() == h) ::SendMessageA(::GetParent(h), WM_NEXTDLGCTL, 0, FALSE);
    ::EnableWindow(h, bOn);
  }
  // Only windows that report themselves as buttons get BM_SETCHECK; for other controls that
  // message number could mean something else.
  void SetCheck(int nCheck) override {
    CCmdUI::SetCheck(nCheck);
    HWND h = m_pOther->GetSafeHwnd();
    if (h && (::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)) ::SendMessageA(h, BM_SETCHECK, nCheck, 0);
  }
  // A null text leaves the window as it is, and an equal text is not written again, which avoids a
  // repaint on each idle update.
  void SetText(LPCTSTR text) override {
    CCmdUI::SetText(text);
    HWND h = m_pOther->GetSafeHwnd();
    char cur[256];
    if (!h || !text) return;
    ::GetWindowTextA(h, cur, sizeof cur);
    if (strcmp(cur, text) != 0) ::SetWindowTextA(h, text);
  }
};

}  // namespace

// Gives null for an id it does not know, so a caller passing another id must be ready for that.
const char* AfxFrameworkPrompt(UINT nID) {
  switch (nID) {
    case AFX_IDP_COMMAND_FAILURE: return "命令失败。";
  }
  return nullptr;
}

// ---- control bars ------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
BEGIN_MESSAGE_MAP(CControlBar, CWnd)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  // Only a permanent CFrameWnd parent can be the command target. With any other parent, or while
  // the bar is hidden, the update is skipped; wParam carries the flag for disabling items without
  // a handler.
  CWnd* parent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
  auto* frame = parent && parent->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(parent) : nullptr;
  if (frame && (GetStyle() & WS_VISIBLE)) OnUpdateCmdUI(frame, (BOOL)wParam);
  return 0;
}

// Walks the direct children and lets the target's update handlers set each one through BarCmdUI.
void CControlBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    int id = ::GetDlgCtrlID(c);
    // Static controls carry these ids. A dialog template stores -1 as the 16-bit 0xFFFF, so both
    // forms are tested.
    if (id == 0 || id == 0xFFFF || id == -1) continue;
    BarCmdUI ui;
    ui.m_nID = (UINT)id;
    ui.m_pOther = CWnd::FromHandle(c);
    ui.DoUpdate(pTarget, bDisableIfNoHndler);
  }
}

// The base answer is the window's present size, so whatever height the bar was last given is the
// height RecalcLayout sees next time.
CSize CControlBar::CalcFixedLayout(BOOL, BOOL) {
  CRect r;
  GetWindowRect(&r);
  return CSize(r.Width(), r.Height());
}

// The control that sent the notification gets the first chance through reflection. Otherwise the
// message goes on to the parent with its parameters unchanged, and TRUE is returned whatever the
// parent answered.
BOOL CControlBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (lParam && ReflectLastMsg((HWND)lParam)) return TRUE;
  HWND owner = ::GetParent(m_hWnd);
  if (!owner) return FALSE;
  ::SendMessageA(owner, WM_COMMAND, wParam, lParam);
  return TRUE;
}

// Without m_bAutoDelete the object belongs to whoever created it, for example as a member of a
// frame, and must not be deleted here.
void CControlBar::PostNcDestroy() {
  if (m_bAutoDelete) delete this;
}

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

CDialogBar::~CDialogBar() {
  // The window must not outlast the object its messages are routed to.
  if (m_hWnd) DestroyWindow();
}

// Returning TRUE for WM_INITDIALOG lets the dialog manager set the default focus; every other
// message is left to default handling.
INT_PTR CALLBACK CDialogBar::BarProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// The layer's own preview toolbar.
static const std::vector<uint8_t>& preview_toolbar_template() {
  // Built once, on first use, and then shared; callers copy the bytes.
  static const std::vector<uint8_t> bytes = [] {
    plat::DialogTemplate t(WS_CHILD | WS_VISIBLE | DS_CONTROL, 0, 0, 0, 320, 20, "", 9, "宋体");
    struct {
      const char* text;
      WORD id;
    } items[] = {{"打印", AFX_ID_PREVIEW_PRINT},   {"下一页", AFX_ID_PREVIEW_NEXT},   {"上一页", AFX_ID_PREVIEW_PREV},
                 {"两页", AFX_ID_PREVIEW_NUMPAGE}, {"放大", AFX_ID_PREVIEW_ZOOMIN},   {"缩小", AFX_ID_PREVIEW_ZOOMOUT},
                 {"关闭", AFX_ID_PREVIEW_CLOSE}};
    // Positions are in dialog units: seven buttons 40 wide at a pitch of 44 start at 4, 48 and so
    // on up to 268, so the last one ends at 308 within the template width of 320.
    short x = 4;
    for (auto& it : items) {
      t.add("Button", it.text, it.id, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, x, 3, 40, 14);
      x += 44;
    }
    return t.bytes();
  }();
  return bytes;
}

// Needs a parent that already has a window and refuses to run twice on one object. The template
// comes from the program's resources if present, otherwise from the built-in preview toolbar, and
// only for that toolbar's id.
BOOL CDialogBar::Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID) {
  if (!pParentWnd || !pParentWnd->m_hWnd || m_hWnd) return FALSE;
  HINSTANCE inst = AfxGetResourceHandle();
  const void* data = nullptr;
  std::vector<uint8_t> copy;
  if (HRSRC r = ::FindResourceA(inst, lpszTemplateName, RT_DIALOG)) {
    HGLOBAL g = ::LoadResource(inst, r);
    const void* p = g ? ::LockResource(g) : nullptr;
    DWORD n = ::SizeofResource(inst, r);
    if (p && n) copy.assign((const uint8_t*)p, (const uint8_t*)p + n);
  }
  // IS_INTRESOURCE comes first because the name may be a real string pointer, whose value must not
  // be compared as an id.
  if (copy.empty() && IS_INTRESOURCE(lpszTemplateName) &&
      (UINT)(UINT_PTR)lpszTemplateName == AFX_IDD_PREVIEW_TOOLBAR)
    copy = preview_toolbar_template();
  if (copy.empty()) return FALSE;
  data = copy.data();
  m_dwStyle = nStyle;
  // The hook ties the window being created to this object, so it has to be set directly before the
  // call and removed directly after it, also when creation fails.
  AfxHookWindowCreate(this);
  HWND h = ::CreateDialogIndirectParamA(inst, (LPCDLGTEMPLATE)data, pParentWnd->m_hWnd, BarProc, 0);
  AfxUnhookWindowCreate();
  if (!h) return FALSE;
  // If the hook did not attach this object to the new window, the window would have no owner, so
  // it is destroyed and the call fails.
  if (m_hWnd != h) {
    ::DestroyWindow(h);
    return FALSE;
  }
  // A template may describe a popup with a caption; the frame can only lay the bar out as a plain
  // child.
  ModifyStyle(WS_POPUP | WS_CAPTION, WS_CHILD);
  SetDlgCtrlID((int)nID);
  CRect r;
  GetWindowRect(&r);
  // Measured before the frame stretches the bar to its client width, so the template's own size is
  // what gets remembered.
  m_sizeDefault = CSize(r.Width(), r.Height());
  ShowWindow(SW_SHOW);
  return TRUE;
}
BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
  return Create(pParentWnd, MAKEINTRESOURCEA(nIDTemplate), nStyle, nID);
}

// Answers with the size stored by Create, which later moves by RecalcLayout do not alter.
CSize CDialogBar::CalcFixedLayout(BOOL, BOOL) { return m_sizeDefault; }

// ---- frames -------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_CLOSE()
  ON_WM_NCDESTROY()
  ON_WM_SETFOCUS()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

// A class name chosen by the caller or a derived class is kept; the shared frame class only fills
// the gap.
BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) {
    register_frame_class();
    cs.lpszClass = AFX_FRAME_CLASS_NAME;
  }
  return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
  // Kept apart from the window text: OnUpdateFrameTitle restores it, and OnFilePrint uses the
  // frame's title to name the print job.
  m_strTitle = lpszWindowName ? lpszWindowName : "";
  HMENU menu = nullptr;
  if (lpszMenuName) {
    menu = ::LoadMenuA(AfxGetResourceHandle(), lpszMenuName);
    if (!menu) return FALSE;
  }
  m_hMenuDefault = menu;
  // rectDefault is a marker, not a real rectangle. Its left is CW_USEDEFAULT and its right is 0,
  // so computing a width from it would overflow; all four values are replaced instead.
  bool dflt = CRect(rect) == rectDefault;
  int x = dflt ? CW_USEDEFAULT : rect.left, y = dflt ? CW_USEDEFAULT : rect.top;
  int w = dflt ? CW_USEDEFAULT : rect.right - rect.left, h = dflt ? CW_USEDEFAULT : rect.bottom - rect.top;
  if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, w, h,
                pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, menu, pContext)) {
    if (menu) ::DestroyMenu(menu);
    return FALSE;
  }
  return TRUE;
}

// One resource id serves for title, menu and icon. Title, menu and icon may each be missing
// without making the call fail.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  CString title;
  title.LoadString(nIDResource);
  // Only the first line of the string is the title: "Editor\nDocument" gives "Editor".
  int nl = title.Find('\n');
  if (nl >= 0) title = title.Left(nl);
  HINSTANCE inst = AfxGetResourceHandle();
  // Looked up beforehand because Create treats a menu that was named but cannot be loaded as an
  // error.
  LPCTSTR menu = ::FindResourceA(inst, MAKEINTRESOURCEA(nIDResource), RT_MENU) ? MAKEINTRESOURCEA(nIDResource) : nullptr;
  if (!Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, menu, 0, pContext)) return FALSE;
  if (HICON icon = ::LoadIconA(inst, MAKEINTRESOURCEA(nIDResource))) SendMessage(WM_SETICON, ICON_BIG, (LPARAM)icon);
  return TRUE;
}

// Runs inside CreateEx, before Create returns. lpCreateParams is the context handed to Create, and
// -1 makes Windows abandon the window. The layout comes last so that the new view is already there
// to be sized.
int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  auto* ctx = static_cast<CCreateContext*>(lpcs->lpCreateParams);
  if (!OnCreateClient(lpcs, ctx)) return -1;
  RecalcLayout();
  return 0;
}

// Without a context or a view class the frame is simply created empty, which counts as success.
BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  if (pContext && pContext->m_pNewViewClass) return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  // The class check is what makes the cast below valid, since CreateObject only returns a general
  // object pointer.
  if (!pContext || !pContext->m_pNewViewClass || !pContext->m_pNewViewClass->IsDerivedFrom(RUNTIME_CLASS(CWnd)))
    return nullptr;
  auto* view = static_cast<CWnd*>(pContext->m_pNewViewClass->CreateObject());
  if (!view) return nullptr;
  // a failed Create frees the view through its PostNcDestroy
  if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext)) return nullptr;
  return view;
}

// The new view is stored before anyone is notified, so code called back from OnActivateView
// already sees it as active. The old view hears first, then the new one; views without a window
// are not told.
void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
  CView* old = m_pViewActive;
  if (old == pViewNew) return;
  m_pViewActive = pViewNew;
  if (bNotify && old && old->m_hWnd) old->OnActivateView(FALSE, pViewNew, old);
  if (bNotify && pViewNew && pViewNew->m_hWnd) pViewNew->OnActivateView(TRUE, pViewNew, old);
}

// Bars take strips from the top or bottom of the client area in child order, and the pane gets the
// rest. With a client height of 300, a top bar of 20 and a bottom bar of 18, the pane starts at 20
// and is 262 high.
void CFrameWnd::RecalcLayout(BOOL) {
  // Moving children can lead back here through size messages; the flag turns such nested calls
  // into no-ops.
  if (m_bInRecalcLayout || !m_hWnd) return;
  m_bInRecalcLayout = TRUE;
  CRect client;
  GetClientRect(&client);
  HWND pane = nullptr;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    int id = ::GetDlgCtrlID(c);
    if (id == AFX_IDW_PANE_FIRST && !pane) pane = c;
    // Hidden bars take no room, so showing or hiding one needs another layout pass.
    if (!is_bar_id(id) || !::IsWindowVisible(c)) continue;
    CWnd* w = CWnd::FromHandlePermanent(c);
    CSize sz;
    bool bottom = false;
    if (w && w->IsKindOf(RUNTIME_CLASS(CControlBar))) {
      auto* bar = static_cast<CControlBar*>(w);
      sz = bar->CalcFixedLayout(TRUE, TRUE);
      bottom = (bar->m_dwStyle & CBRS_ALIGN_BOTTOM) != 0;
    } else {
      RECT r;
      ::GetWindowRect(c, &r);
      sz = CSize(r.right - r.left, r.bottom - r.top);
    }
    // Limiting the height to what remains keeps the client rectangle from turning negative in a
    // small window.
    int h = std::min<int>(sz.cy, client.Height());
    if (bottom) {
      ::MoveWindow(c, client.left, client.bottom - h, client.Width(), h, TRUE);
      client.bottom -= h;
    } else {
      ::MoveWindow(c, client.left, client.top, client.Width(), h, TRUE);
      client.top += h;
    }
  }
  // Must follow the loop, as the pane may come before some bars in child order.
  if (pane) ::MoveWindow(pane, client.left, client.top, client.Width(), client.Height(), TRUE);
  m_bInRecalcLayout = FALSE;
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
  // -1 means the caller has no preference: an iconic frame is restored, any other is just shown.
  if (nCmdShow == -1) nCmdShow = IsIconic() ? SW_RESTORE : SW_SHOW;
  ShowWindow(nCmdShow);
  BringWindowToTop();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!bAddToTitle || !(GetStyle() & FWS_ADDTOTITLE)) return;
  CString cur;
  GetWindowText(cur);
  // Compared first because this runs on idle, and setting an equal title would repaint the caption
  // each time.
  if (cur != m_strTitle) SetWindowText(m_strTitle);
}

// A nonzero lParam means a control sent this, and it may handle its own notification. Everything
// else goes through OnCmdMsg.
BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  HWND ctl = (HWND)lParam;
  if (ctl && ReflectLastMsg(ctl)) return TRUE;
  return OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr, nullptr);
}

// The order is active view, frame, application, and the first TRUE ends the search. A handler in
// the view therefore hides one for the same id in the frame.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  CView* view = GetActiveView();
  if (view && view->m_hWnd && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::OnSize(UINT nType, int, int) {
  Default();
  // A minimized frame has no useful client area, and laying out against it would squeeze the
  // children to nothing.
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnClose() {
  // in print preview the close box asks the preview state's procedure first
  if (m_lpfnCloseProc && !(*m_lpfnCloseProc)(this)) return;
  DestroyWindow();
}

void CFrameWnd::OnNcDestroy() {
  // the main window of a program's thread ends its message loop; a library's does not
  CWinApp* program = AfxGetAppModuleState()->m_pCurrentWinApp;
  // The application and the current thread are often the same object. Clearing m_pMainWnd on the
  // first round makes the second skip it, so the quit message is posted once.
  for (CWinThread* t : {static_cast<CWinThread*>(AfxGetApp()), AfxGetThread()}) {
    if (!t || t->m_pMainWnd != this) continue;
    t->m_pMainWnd = nullptr;
    bool library_app = t->IsKindOf(RUNTIME_CLASS(CWinApp)) && program && t != program;
    // PostQuitMessage acts on the calling thread, hence the test that t is that thread.
    if (!library_app && !AfxGetModuleState()->m_bDLL && t == AfxGetThread()) ::PostQuitMessage(0);
  }
  // Windows destroys a menu that is still attached to the window. Only a default menu that has
  // been replaced or detached is left for this code to free.
  if (m_hMenuDefault && ::GetMenu(m_hWnd) != m_hMenuDefault) ::DestroyMenu(m_hMenuDefault);
  m_hMenuDefault = nullptr;
  Default();
}

// Frames must be created with new, and no pointer to one may be used after its window has been
// destroyed.
void CFrameWnd::PostNcDestroy() { delete this; }

// The frame takes no keyboard input itself while it has a live view.
void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
  if (m_pViewActive && m_pViewActive->m_hWnd) m_pViewActive->SetFocus();
  else CWnd::OnSetFocus(pOldWnd);
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC) {
  // Reporting the background as erased avoids flicker, because the visible view paints over that
  // area itself.
  if (m_pViewActive && m_pViewActive->m_hWnd && m_pViewActive->IsWindowVisible()) return TRUE;
  return CWnd::OnEraseBkgnd(pDC);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  OnUpdateFrameTitle(TRUE);
  return 0;
}

// ---- views --------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CView, CWnd)
BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_PAINT()
  ON_WM_MOUSEACTIVATE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CView::~CView() = default;

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) {
    register_frame_class();
    cs.lpszClass = AFX_FRAME_CLASS_NAME;
  }
  // Keeps the view from painting over bars and other siblings in the frame.
  cs.style |= WS_CLIPSIBLINGS;
  return TRUE;
}

// As with frames, a view has to come from new; destroying its window frees it.
void CView::PostNcDestroy() { delete this; }

// The frame must forget the view here, since the object is deleted soon after. No notification is
// sent because the view is already going away.
void CView::OnDestroy() {
  CFrameWnd* frame = GetParentFrame();
  if (frame && frame->GetActiveView() == this) frame->SetActiveView(nullptr, FALSE);
  Default();
}

// Climbs through every parent, so a view nested inside other windows still finds its frame.
// Without a window, or without such an ancestor, the result is null.
CFrameWnd* CView::GetParentFrame() const {
  if (!m_hWnd) return nullptr;
  for (HWND p = ::GetParent(m_hWnd); p; p = ::GetParent(p)) {
    CWnd* w = CWnd::FromHandlePermanent(p);
    if (w && w->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(w);
  }
  return nullptr;
}

// The device context is prepared before drawing, so that OnDraw can work in logical coordinates,
// already scrolled in a CScrollView.
void CView::OnPaint() {
  CPaintDC dc(this);
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  int r = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  // A click that must not activate the window must not change the active view either.
  if (r == MA_NOACTIVATE || r == MA_NOACTIVATEANDEAT) return r;
  if (CFrameWnd* f = GetParentFrame()) f->SetActiveView(this);
  return r;
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
  if (!bActivate || pActivateView != this || !m_hWnd) return;
  HWND top = ::GetAncestor(m_hWnd, GA_ROOT);
  // Takes the focus only when the view's top-level window is the active one, so a view activated
  // in the background does not steal it.
  if (top && top == ::GetActiveWindow()) ::SetFocus(m_hWnd);
}

// pInfo is given only when printing. With the maximum left at 0xFFFF, page 1 sets the flag to true
// and page 2 sets it to false, which ends the loop in OnFilePrint. A derived view with a known
// length sets the maximum instead.
void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo) {
  // a document of unknown length prints one page
  if (pInfo) pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != 0xFFFF || pInfo->m_nCurPage == 1;
}

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }

// Leaves a printer device context in pInfo or returns FALSE. Preview and direct printing take the
// default printer without asking; otherwise the user chooses in the dialog, and cancelling ends
// the job.
BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
  if (!pInfo) return FALSE;
  CWinApp* app = AfxGetApp();
  PRINTDLGA& pd = pInfo->m_pPD->m_pd;
  // Set before the dialog opens, so it offers the whole range as the starting choice.
  pd.nFromPage = (WORD)pInfo->GetMinPage();
  pd.nToPage = (WORD)pInfo->GetMaxPage();
  if (pInfo->m_bPreview || pInfo->m_bDirect) {
    if (!pd.hDC) {
      if (app) app->GetPrinterDeviceDefaults(&pd);
      else pInfo->m_pPD->GetDefaults();
      // The defaults may supply printer names without a device context, in which case one is
      // created from those names.
      if (!pd.hDC && !pInfo->m_pPD->CreatePrinterDC()) return FALSE;
    }
  } else {
    INT_PTR r = app ? app->DoPrintDialog(pInfo->m_pPD) : pInfo->m_pPD->DoModal();
    if (r != IDOK) return FALSE;
  }
  if (!pd.hDC) return FALSE;
  pInfo->m_nNumPreviewPages = app ? app->m_nNumPreviewPages : 0;
  return TRUE;
}

static BOOL CALLBACK print_abort_proc(HDC, int) {
  // keeps the program responsive while pages are made
  MSG m;
  while (::PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
    // The message was only peeked at, so WM_QUIT stays in the queue for the main loop while FALSE
    // cancels the print job.
    if (m.message == WM_QUIT) return FALSE;
    if (CWinThread* t = AfxGetThread()) {
      if (!t->PumpMessage()) return FALSE;
    } else if (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&m);
      ::DispatchMessageA(&m);
    }
  }
  return TRUE;
}

// Runs the whole job in sequence: prepare, begin, start the document, loop over copies and pages,
// end or abort, clean up. Once OnBeginPrinting has been called, OnEndPrinting follows on either
// path.
void CView::OnFilePrint() {
  CPrintInfo info;
  const MSG* cur = GetCurrentMessage();
  if (cur && cur->message == WM_COMMAND && LOWORD(cur->wParam) == ID_FILE_PRINT_DIRECT) info.m_bDirect = TRUE;
  // The user cancelling also ends up here, so no message is shown.
  if (!OnPreparePrinting(&info)) return;
  HDC hdc = info.m_pPD->m_pd.hDC;
  if (!hdc) {
    AfxMessageBox(AfxFrameworkPrompt(AFX_IDP_COMMAND_FAILURE));
    return;
  }
  CDC dc;
  dc.Attach(hdc);
  dc.m_bPrinting = TRUE;
  CString title;
  if (CFrameWnd* f = GetParentFrame()) title = f->GetTitle();
  if (title.IsEmpty()) GetWindowText(title);
  DOCINFOA di{sizeof di, title.IsEmpty() ? "print" : (LPCSTR)title, nullptr, nullptr, 0};
  ::SetAbortProc(hdc, print_abort_proc);
  CWnd* main = AfxGetMainWnd();
  HWND main_h = main ? main->GetSafeHwnd() : nullptr;
  // Comes before the page range is read, so an override can still set the page limits from the
  // printer's metrics.
  OnBeginPrinting(&dc, &info);
  if (::StartDocA(hdc, &di) <= 0) {
    OnEndPrinting(&dc, &info);
    // info owns the device context and deletes it in its destructor; without the detach, dc would
    // delete it as well.
    dc.Detach();
    AfxMessageBox("无法开始打印：输出文件不能写入。", MB_ICONEXCLAMATION);
    return;
  }
  // The abort procedure dispatches messages during printing. Disabling the main window stops the
  // user from starting another command, or a second print, in the middle of this one.
  if (main_h) ::EnableWindow(main_h, FALSE);
  // Clamping turns an open range into a real one: from 1 to 0xFFFF with a maximum of 5 prints
  // pages 1 to 5.
  UINT first = std::clamp(info.GetFromPage(), info.GetMinPage(), info.GetMaxPage());
  UINT last = std::clamp(info.GetToPage(), info.GetMinPage(), info.GetMaxPage());
  // A reversed range prints backwards: first 3 and last 1 gives 3, 2, 1 and stops when the page
  // number reaches 0, which is last + step.
  int step = last >= first ? 1 : -1;
  bool error = false;
  int copies = std::max(1, (int)info.m_pPD->m_pd.nCopies);
  // Each copy runs through the full range, so copies come out as complete sets. A count of zero is
  // raised to one.
  for (int copy = 0; copy < copies && !error; ++copy) {
    for (info.m_nCurPage = first; info.m_nCurPage != last + step; info.m_nCurPage += step) {
      // This first call decides whether the page exists at all and sets the mapping for the
      // rectangle below; it must come before StartPage, or an extra blank page would be started.
      OnPrepareDC(&dc, &info);
      if (!info.m_bContinuePrinting) break;
      info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
      dc.DPtoLP(&info.m_rectDraw);
      if (::StartPage(hdc) <= 0) {
        error = true;
        break;
      }
      int saved = dc.SaveDC();
      // Prepared again once the page has started. Being inside SaveDC and RestoreDC, changes made
      // for one page do not carry over to the next.
      OnPrepareDC(&dc, &info);
      OnPrint(&dc, &info);
      dc.RestoreDC(saved);
      if (::EndPage(hdc) <= 0) {
        error = true;
        break;
      }
    }
  }
  if (!error) {
    if (::EndDoc(hdc) <= 0) error = true;
  } else {
    ::AbortDoc(hdc);
  }
  // Messages were dispatched in the meantime, so the main window may have been destroyed.
  if (main_h && ::IsWindow(main_h)) ::EnableWindow(main_h, TRUE);
  OnEndPrinting(&dc, &info);
  dc.Detach();  // the print information deletes it
}

// The state object is freed here only when the preview could not start; after a successful start
// it has to stay alive for the preview.
void CView::OnFilePrintPreview() {
  auto* state = new CPrintPreviewState;
  if (!DoPrintPreview(AFX_IDD_PREVIEW_TOOLBAR, this, RUNTIME_CLASS(CPreviewView), state)) {
    AfxMessageBox(AFX_IDP_COMMAND_FAILURE);
    delete state;
  }
}

// ---- scroll views ---------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CScrollView, CView)
const SIZE CScrollView::sizeDefault = {0, 0};
BEGIN_MESSAGE_MAP(CScrollView, CView)
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

// Logical to device sizes of a mapping mode (MM_TEXT: the same).
static CSize to_device(int map_mode, SIZE s) {
  // 0 stands for a mapping mode that was never set and is treated as device units.
  if (map_mode == MM_TEXT || map_mode == 0) return CSize(s.cx, s.cy);
  HDC dc = ::CreateCompatibleDC(nullptr);
  ::SetMapMode(dc, map_mode);
  // Taking the difference of two converted points leaves only the extent. The absolute value is
  // needed because the metric modes count y upwards, which makes device heights negative.
  POINT p[2] = {{0, 0}, {s.cx, s.cy}};
  ::LPtoDP(dc, p, 2);
  ::DeleteDC(dc);
  return CSize(std::abs(p[1].x - p[0].x), std::abs(p[1].y - p[0].y));
}

// Works in device units from here on. A zero page size becomes a tenth of the total, and a zero
// line size a tenth of the page but at least 1: a total of 1000 in MM_TEXT gives 100 and 10, a
// total of 50 gives 5 and 1. Without a window only the sizes are stored.
void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine) {
  m_nMapMode = nMapMode;
  m_totalLog = sizeTotal;
  m_totalDev = to_device(nMapMode, sizeTotal);
  m_pageDev = to_device(nMapMode, sizePage);
  m_lineDev = to_device(nMapMode, sizeLine);
  if (m_pageDev.cx == 0) m_pageDev.cx = m_totalDev.cx / 10;
  if (m_pageDev.cy == 0) m_pageDev.cy = m_totalDev.cy / 10;
  if (m_lineDev.cx == 0) m_lineDev.cx = std::max<LONG>(1, m_pageDev.cx / 10);
  if (m_lineDev.cy == 0) m_lineDev.cy = std::max<LONG>(1, m_pageDev.cy / 10);
  if (m_hWnd) {
    UpdateBars();
    Invalidate(TRUE);
  }
}

void CScrollView::UpdateBars() {
  // Showing or hiding a bar resizes the client area, which calls this again through OnSize; the
  // flag stops that recursion.
  static thread_local bool inside = false;
  if (inside || !m_hWnd) return;
  inside = true;
  // twice: a bar that appears takes room from the other direction
  for (int pass = 0; pass < 2; ++pass) {
    CRect client;
    GetClientRect(&client);
    for (int bar : {SB_HORZ, SB_VERT}) {
      SCROLLINFO si{sizeof si, SIF_ALL & ~SIF_TRACKPOS, 0, 0, 0, 0, 0};
      int total = bar == SB_HORZ ? m_totalDev.cx : m_totalDev.cy;
      int page = bar == SB_HORZ ? client.Width() : client.Height();
      // The range is inclusive. For a total of 1000 and a page of 300, nMax is 999 and the highest
      // position is 999 - 300 + 1 = 700, the same limit as the clamp below.
      si.nMax = std::max(0, total - 1);
      si.nPage = (UINT)std::max(0, page);
      // When the window grows, the old position may lie past the new end and is pulled back.
      si.nPos = std::clamp(GetScrollPos(bar), 0, std::max(0, total - page));
      SetScrollInfo(bar, &si, TRUE);
    }
  }
  inside = false;
}

CPoint CScrollView::GetDeviceScrollPosition() const { return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT)); }

// The bars hold device units, so other mapping modes need converting. In the metric modes a view
// scrolled down reports a negative y.
CPoint CScrollView::GetScrollPosition() const {
  CPoint p = GetDeviceScrollPosition();
  if (m_nMapMode == MM_TEXT || m_nMapMode == 0) return p;
  HDC dc = ::CreateCompatibleDC(nullptr);
  ::SetMapMode(dc, m_nMapMode);
  ::DPtoLP(dc, &p, 1);
  ::DeleteDC(dc);
  return p;
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const {
  nMapMode = m_nMapMode;
  sizeTotal = m_totalDev;
  sizePage = m_pageDev;
  sizeLine = m_lineDev;
}

// Takes logical units, the counterpart of GetScrollPosition, and passes the distance to
// OnScrollBy, which limits it to the valid range.
void CScrollView::ScrollToPosition(POINT pt) {
  CPoint dev = pt;
  if (m_nMapMode != MM_TEXT && m_nMapMode != 0) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::SetMapMode(dc, m_nMapMode);
    ::LPtoDP(dc, &dev, 1);
    ::DeleteDC(dc);
    // Logical y may be given with either sign in the metric modes, while bar positions are never
    // negative.
    dev.y = std::abs(dev.y);
  }
  CPoint cur = GetDeviceScrollPosition();
  OnScrollBy(CSize(dev.x - cur.x, dev.y - cur.y), TRUE);
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  if (pDC && m_nMapMode) {
    pDC->SetMapMode(m_nMapMode);
    CPoint org(0, 0);
    // On screen the origin moves up and left by the scroll position, so a position of 200 puts
    // device row 200 of the document at the top. A printed page must not depend on where the view
    // is scrolled.
    if (!pDC->IsPrinting()) org = -GetDeviceScrollPosition();
    pDC->SetViewportOrg(org);
  }
  CView::OnPrepareDC(pDC, pInfo);
}

// The code holds two bytes, horizontal in the low one and vertical in the high one; 0xFF means no
// movement in that direction. Each code becomes a target position, and the difference goes to
// OnScrollBy.
BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll) {
  CRect client;
  GetClientRect(&client);
  CSize by(0, 0);
  for (int bar : {SB_HORZ, SB_VERT}) {
    UINT code = bar == SB_HORZ ? LOBYTE(nScrollCode) : HIBYTE(nScrollCode);
    if (code == 0xFF) continue;
    int pos = GetScrollPos(bar);
    int line = bar == SB_HORZ ? m_lineDev.cx : m_lineDev.cy;
    int page = bar == SB_HORZ ? client.Width() : client.Height();
    int to = pos;
    switch (code) {
      case SB_TOP: to = 0; break;
      // Simply a position far beyond the end; OnScrollBy cuts it back to the last valid one.
      case SB_BOTTOM: to = INT_MAX / 2; break;
      case SB_LINEUP: to = pos - line; break;
      case SB_LINEDOWN: to = pos + line; break;
      case SB_PAGEUP: to = pos - page; break;
      case SB_PAGEDOWN: to = pos + page; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: {
        // nPos comes from a message with only 16 bits for it, so the 32-bit track position is
        // asked for and nPos is just the fallback.
        SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        to = GetScrollInfo(bar, &si, SIF_TRACKPOS) ? si.nTrackPos : (int)nPos;
        break;
      }
      default: break;
    }
    (bar == SB_HORZ ? by.cx : by.cy) = to - pos;
  }
  return OnScrollBy(by, bDoScroll);
}

// Returns whether any position would change; with bDoScroll FALSE it only answers that question.
// With a total of 1000, a page of 300 and position 680, a step of 100 ends at 700, and another
// step returns FALSE.
BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
  CRect client;
  GetClientRect(&client);
  bool moved = false;
  for (int bar : {SB_HORZ, SB_VERT}) {
    int d = bar == SB_HORZ ? sizeScroll.cx : sizeScroll.cy;
    if (!d) continue;
    int total = bar == SB_HORZ ? m_totalDev.cx : m_totalDev.cy;
    int page = bar == SB_HORZ ? client.Width() : client.Height();
    int pos = GetScrollPos(bar);
    int to = std::clamp(pos + d, 0, std::max(0, total - page));
    if (to == pos) continue;
    moved = true;
    if (bDoScroll) SetScrollPos(bar, to, TRUE);
  }
  if (moved && bDoScroll) Invalidate(TRUE);
  return moved;
}

void CScrollView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  // A new client size changes both the page size and the highest position.
  UpdateBars();
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // A scroll bar control inside the view also sends this message, but must not scroll the view.
  if (pScrollBar && pScrollBar->GetSafeHwnd()) return;  // a scroll bar control of our own
  OnScroll(MAKEWORD(nSBCode, 0xFF), nPos);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (pScrollBar && pScrollBar->GetSafeHwnd()) return;
  OnScroll(MAKEWORD(0xFF, nSBCode), nPos);
}

BOOL CScrollView::OnMouseWheel(UINT, short zDelta, CPoint) {
  // One notch of 120 forward gives -3, which is three lines up. The division drops fractions, so a
  // delta of 60 gives 0 and the message counts as not handled.
  int lines = -zDelta / WHEEL_DELTA * 3;
  if (!lines) return FALSE;
  return OnScrollBy(CSize(0, lines * m_lineDev.cy), TRUE);
}

// ---- print dialogs and information --------------------------------------------------------
IMPLEMENT_DYNAMIC(CPrintDialog, CDialog)

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) {
  m_pParentWnd = pParentWnd;
  m_pd.lStructSize = sizeof m_pd;
  // Setup only chooses a printer, so a device context is requested just for the print variant.
  m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : PD_RETURNDC);
  m_pd.nFromPage = 1;
  m_pd.nToPage = 0xFFFF;
  m_pd.nMinPage = 1;
  m_pd.nMaxPage = 0xFFFF;
  m_pd.nCopies = 1;
}
CPrintDialog::~CPrintDialog() = default;

// A failure of the common dialog is reported in the same way as the user cancelling.
INT_PTR CPrintDialog::DoModal() {
  CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  m_pd.hwndOwner = owner ? owner->GetSafeHwnd() : nullptr;
  return ::PrintDlgA(&m_pd) ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults() {
  DWORD flags = m_pd.Flags;
  // With this flag no dialog appears. The old flags are put back afterwards, so that a later
  // DoModal does show one.
  m_pd.Flags |= PD_RETURNDEFAULT;
  BOOL ok = ::PrintDlgA(&m_pd);
  m_pd.Flags = flags;
  return ok;
}

// Builds the context from the stored names and mode and keeps it in m_pd.hDC. Nothing in this
// class's destructor frees it, so whoever holds the structure must.
HDC CPrintDialog::CreatePrinterDC() {
  if (!m_pd.hDevNames) return nullptr;
  auto* names = (DEVNAMES*)::GlobalLock(m_pd.hDevNames);
  auto* dm = (DEVMODEA*)::GlobalLock(m_pd.hDevMode);
  const char* base = (const char*)names;
  // The names are stored as offsets from the start of the block. A missing mode block leaves dm
  // null, which means the driver's default settings.
  HDC h = names ? ::CreateDCA(base + names->wDriverOffset, base + names->wDeviceOffset, nullptr, dm) : nullptr;
  ::GlobalUnlock(m_pd.hDevNames);
  ::GlobalUnlock(m_pd.hDevMode);
  // The old context is given up only once a new one exists, so a failure leaves m_pd usable as
  // before.
  if (h && m_pd.hDC) ::DeleteDC(m_pd.hDC);
  if (h) m_pd.hDC = h;
  return h;
}

LPDEVMODEA CPrintDialog::GetDevMode() const { return (LPDEVMODEA)::GlobalLock(m_pd.hDevMode); }

CString CPrintDialog::GetDeviceName() const {
  auto* n = (DEVNAMES*)::GlobalLock(m_pd.hDevNames);
  return n ? CString((const char*)n + n->wDeviceOffset) : CString();
}
CString CPrintDialog::GetDriverName() const {
  auto* n = (DEVNAMES*)::GlobalLock(m_pd.hDevNames);
  return n ? CString((const char*)n + n->wDriverOffset) : CString();
}

IMPLEMENT_DYNAMIC(CPageSetupDialog, CDialog)
CPageSetupDialog::CPageSetupDialog(DWORD dwFlags, CWnd* pParentWnd) {
  m_pParentWnd = pParentWnd;
  m_psd.lStructSize = sizeof m_psd;
  m_psd.Flags = dwFlags;
}
CPageSetupDialog::~CPageSetupDialog() = default;
INT_PTR CPageSetupDialog::DoModal() {
  CWinApp* app = AfxGetApp();
  // The application's printer is offered unless the caller has already supplied a mode.
  if (app && !m_psd.hDevMode) {
    m_psd.hDevMode = app->m_hDevMode;
    m_psd.hDevNames = app->m_hDevNames;
  }
  CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  m_psd.hwndOwner = owner ? owner->GetSafeHwnd() : nullptr;
  BOOL ok = ::PageSetupDlgA(&m_psd);
  // The dialog may return different handles, so the application takes them over; the old ones are
  // not freed here.
  if (ok && app) app->SelectPrinter(m_psd.hDevNames, m_psd.hDevMode, FALSE);
  return ok ? IDOK : IDCANCEL;
}
LPDEVMODEA CPageSetupDialog::GetDevMode() const { return (LPDEVMODEA)::GlobalLock(m_psd.hDevMode); }

// Passing FALSE requests a device context, which this object then owns together with the dialog.
CPrintInfo::CPrintInfo() : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION)) {
  SetMinPage(1);
  SetMaxPage(0xFFFF);
  // Two formats separated by a newline: the first for a single page, the second for a range of
  // pages.
  m_strPageDesc = "第 %u 页\n第 %u-%u 页\n";
}

// This is why OnFilePrint detaches its CDC before returning: the context is deleted here, once.
CPrintInfo::~CPrintInfo() {
  if (m_pPD->m_pd.hDC) ::DeleteDC(m_pPD->m_pd.hDC);
  delete m_pPD;
}

CPrintPreviewState::CPrintPreviewState() = default;

// ---- the application's printer ------------------------------------------------------------
BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLGA* pPrintDlg) {
  if (!pPrintDlg) return FALSE;
  // The system default printer is looked up only while no printer is stored; after that the stored
  // choice is used.
  if (!m_hDevNames) {
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDEFAULT;
    if (!::PrintDlgA(&pd)) return FALSE;
    m_hDevMode = pd.hDevMode;
    m_hDevNames = pd.hDevNames;
  }
  // The handles are shared, not copied: the caller must not free them while the application still
  // holds them.
  pPrintDlg->hDevMode = m_hDevMode;
  pPrintDlg->hDevNames = m_hDevNames;
  // TRUE is returned even if no context could be created, so callers have to test hDC. It outlives
  // tmp because the dialog's destructor does not delete it.
  if (pPrintDlg->Flags & PD_RETURNDC) {
    CPrintDialog tmp(FALSE);
    tmp.m_pd.hDevMode = m_hDevMode;
    tmp.m_pd.hDevNames = m_hDevNames;
    pPrintDlg->hDC = tmp.CreatePrinterDC();
  }
  return TRUE;
}

INT_PTR CWinApp::DoPrintDialog(CPrintDialog* pPD) {
  if (!pPD) return IDCANCEL;
  PRINTDLGA probe{};
  probe.lStructSize = sizeof probe;
  // Called for its side effect of filling the application's handles. The probe lacks PD_RETURNDC,
  // so no device context is created.
  GetPrinterDeviceDefaults(&probe);
  pPD->m_pd.hDevMode = m_hDevMode;
  pPD->m_pd.hDevNames = m_hDevNames;
  INT_PTR r = pPD->DoModal();
  // Taken back even after a cancel, because the dialog may have reallocated or replaced the blocks
  // it was given.
  m_hDevMode = pPD->m_pd.hDevMode;
  m_hDevNames = pPD->m_pd.hDevNames;
  return r;
}

BOOL CWinApp::CreatePrinterDC(CDC& dc) {
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.Flags = PD_RETURNDC;
  if (!GetPrinterDeviceDefaults(&pd) || !pd.hDC) return FALSE;
  // On success dc holds the context and becomes responsible for it.
  return dc.Attach(pd.hDC);
}

void CWinApp::SelectPrinter(HANDLE hDevNames, HANDLE hDevMode, BOOL bFreeOld) {
  if (bFreeOld) {
    // Passing the current handle again must not free it, as it is stored once more just below.
    if (m_hDevNames && m_hDevNames != hDevNames) ::GlobalFree(m_hDevNames);
    if (m_hDevMode && m_hDevMode != hDevMode) ::GlobalFree(m_hDevMode);
  }
  m_hDevNames = (HGLOBAL)hDevNames;
  m_hDevMode = (HGLOBAL)hDevMode;
}

// The choice survives the local dialog object because DoPrintDialog copies the handles back into
// the application.
void CWinApp::OnFilePrintSetup() {
  CPrintDialog pd(TRUE);
  DoPrintDialog(&pd);
}
