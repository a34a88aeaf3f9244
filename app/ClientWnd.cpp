#include "ClientWnd.h"

#include "ZYControlsApp.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "ZYQuote.h"

// CBaseWnd -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_REGISTERED_MESSAGE(update_style, OnUpdateStyle)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SHOWWINDOW()
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CBaseWnd::CreateWnd(const char* name, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  static const LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
  if (style & WS_CHILD) return Create(cls, name, style, rect, parent, id);
  return CreateEx(0, cls, name, style, rect, parent, 0);
}

void CBaseWnd::OnStyleChanged() {
  if (::IsWindow(m_hWnd)) Invalidate();
}

int CBaseWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  if (HICON icon = ZYNS::gdi_mgr.GetMainIcon()) ::SetClassLongPtr(m_hWnd, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
  ZYNS::clibc_mgr.Subscribe(update_style, m_hWnd);
  return 0;
}

void CBaseWnd::OnDestroy() {
  CWnd::OnDestroy();
  ZYNS::clibc_mgr.Unsubscribe(update_style, m_hWnd);
}

void CBaseWnd::OnShowWindow(BOOL show, UINT status) { CWnd::OnShowWindow(show, status); }

void CBaseWnd::OnPaint() { ValidateRect(nullptr); }

LRESULT CBaseWnd::OnUpdateStyle(WPARAM, LPARAM) {
  OnStyleChanged();
  return 0;
}

// CClientWnd ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CClientWnd, CBaseWnd)
ON_REGISTERED_MESSAGE(req_data, OnReqData)
ON_REGISTERED_MESSAGE(rsp_data, OnRspData)
ON_WM_CREATE()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

int CClientWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CBaseWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  return 0;
}

void CClientWnd::OnShowWindow(BOOL show, UINT status) {
  CBaseWnd::OnShowWindow(show, status);
  ZYNS::st_enum_childwnd_param param;
  param.parent = m_hWnd;
  param.owner = this;
  param.wParam = show;
  param.lParam = status;
  EnumChildWindows(&param);
}

BOOL CClientWnd::DoEnumChildWindow(HWND hWnd, ZYNS::st_enum_childwnd_param* param) {
  char cls[16] = {};
  ::GetClassNameA(hWnd, cls, sizeof cls);
  if (strcmp(cls, "#32770") == 0) ::SendMessage(hWnd, WM_SHOWWINDOW, param->wParam, param->lParam);
  return TRUE;
}

LRESULT CClientWnd::OnReqData(WPARAM wParam, LPARAM lParam) { return DoReqData(wParam, lParam); }
LRESULT CClientWnd::OnRspData(WPARAM wParam, LPARAM lParam) { return DoRspData(wParam, lParam); }
