// CScrollBar and CToolTipCtrl members that are more than one message.
#include <algorithm>
#include <cstring>

#include "plat/afxwin.h"

// Computes a scroll bar's furthest position and wraps tooltip messages in typed calls. Most
// tooltip methods share one path: FillInToolInfo clears a TOOLINFO and sets the fields that
// identify the tool, the method adds text, rectangle or module, and SendMessageA passes it to the
// control. Later calls must use the same window and id as AddTool, since these identify the tool.
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

int CScrollBar::GetScrollLimit() {
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE};
  if (!::GetScrollInfo(m_hWnd, SB_CTL, &si)) return 0;
  // With nMax 100 and a page of 10 the limit is 100 - 9 = 91. A page of 0 would give -1, so max
  // turns it into 0 and the limit stays 100.
  return si.nMax - std::max<int>((int)si.nPage - 1, 0);
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) { return CreateEx(pParentWnd, dwStyle, 0); }

BOOL CToolTipCtrl::CreateEx(CWnd* pParentWnd, DWORD dwStyle, DWORD dwStyleEx) {
  return CWnd::CreateEx(dwStyleEx, TOOLTIPS_CLASS, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr);
}

// A tool without an id is the window itself (its parent hears about it); with an id it
// is a rectangle of the window.
void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const {
  memset(&ti, 0, sizeof ti);
  ti.cbSize = sizeof ti;
  HWND h = pWnd ? pWnd->GetSafeHwnd() : nullptr;
  if (nIDTool == 0) {
    ti.hwnd = ::GetParent(h);
    // Tells the control that uId holds a window handle rather than a number.
    ti.uFlags = TTF_IDISHWND;
    ti.uId = (UINT_PTR)h;
  } else {
    ti.hwnd = h;
    ti.uId = nIDTool;
  }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  // Without a rectangle, the zeros from FillInToolInfo stay.
  if (lpRectTool) ti.rect = *lpRectTool;
  ti.hinst = AfxGetResourceHandle();
  // The id travels in the pointer itself, and hinst names the module whose string table holds it.
  ti.lpszText = (LPSTR)MAKEINTRESOURCEA(nIDText);
  return (BOOL)::SendMessageA(m_hWnd, TTM_ADDTOOL, 0, (LPARAM)&ti);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  if (lpRectTool) ti.rect = *lpRectTool;
  ti.lpszText = (LPSTR)lpszText;
  return (BOOL)::SendMessageA(m_hWnd, TTM_ADDTOOL, 0, (LPARAM)&ti);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ::SendMessageA(m_hWnd, TTM_DELTOOL, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.lpszText = (LPSTR)lpszText;
  ::SendMessageA(m_hWnd, TTM_UPDATETIPTEXT, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.hinst = AfxGetResourceHandle();
  ti.lpszText = (LPSTR)MAKEINTRESOURCEA(nIDText);
  ::SendMessageA(m_hWnd, TTM_UPDATETIPTEXT, 0, (LPARAM)&ti);
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  // Starts out empty, so str becomes empty if the control writes nothing.
  char buf[256] = {0};
  ti.lpszText = buf;
  ::SendMessageA(m_hWnd, TTM_GETTEXT, sizeof buf, (LPARAM)&ti);
  str = buf;
}

BOOL CToolTipCtrl::GetToolInfo(CToolInfo& ToolInfo, CWnd* pWnd, UINT_PTR nIDTool) const {
  FillInToolInfo(ToolInfo, pWnd, nIDTool);
  ToolInfo.szText[0] = 0;
  // The text lands in the caller's own structure, so lpszText is only good while that ToolInfo
  // exists.
  ToolInfo.lpszText = ToolInfo.szText;
  return (BOOL)::SendMessageA(m_hWnd, TTM_GETTOOLINFO, 0, (LPARAM)(TOOLINFO*)&ToolInfo);
}

BOOL CToolTipCtrl::GetToolInfo(LPTOOLINFO lpToolInfo, CWnd* pWnd, UINT_PTR nIDTool) const {
  if (!lpToolInfo) return FALSE;
  // FillInToolInfo clears the whole structure, so the caller's buffer pointer is saved and put
  // back for the control to write through.
  LPSTR text = lpToolInfo->lpszText;
  FillInToolInfo(*lpToolInfo, pWnd, nIDTool);
  lpToolInfo->lpszText = text;
  return (BOOL)::SendMessageA(m_hWnd, TTM_GETTOOLINFO, 0, (LPARAM)lpToolInfo);
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  if (lpRect) ti.rect = *lpRect;
  ::SendMessageA(m_hWnd, TTM_NEWTOOLRECT, 0, (LPARAM)&ti);
}

BOOL CToolTipCtrl::HitTest(CWnd* pWnd, CPoint pt, LPTOOLINFO lpToolInfo) const {
  TTHITTESTINFOA hi{};
  hi.hwnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
  hi.pt = POINT{pt.x, pt.y};
  hi.ti.cbSize = sizeof hi.ti;
  // Passes on the caller's text buffer; the rest of the structure is overwritten only on a hit.
  if (lpToolInfo) hi.ti.lpszText = lpToolInfo->lpszText;
  if (!::SendMessageA(m_hWnd, TTM_HITTEST, 0, (LPARAM)&hi)) return FALSE;
  if (lpToolInfo) *lpToolInfo = hi.ti;
  return TRUE;
}
