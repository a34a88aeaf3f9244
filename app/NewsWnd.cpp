#include "NewsWnd.h"

#include "GlobalMsg.h"
#include "main/GeRenZhongXinDlg.h"
#include "main/ZiXunDlg.h"

namespace {
void FitHosted(HWND hosted, int cx, int cy) {
  if (::IsWindow(hosted)) ::SetWindowPos(hosted, nullptr, 0, 0, cx, cy, SWP_NOZORDER);
}
}  // namespace

// CZhiXunWnd ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CZhiXunWnd, CClientWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

int CZhiXunWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CClientWnd::OnCreate(cs) == -1) return -1;
  m_hHosted = ::GetZiXunWnd(m_hWnd);
  if (m_hHosted) ::ShowWindow(m_hHosted, SW_SHOW);
  return 0;
}

void CZhiXunWnd::OnSize(UINT type, int cx, int cy) {
  CClientWnd::OnSize(type, cx, cy);
  FitHosted(m_hHosted, cx, cy);
}

void CZhiXunWnd::OnDestroy() {
  CClientWnd::OnDestroy();
  ::DestroyZiXunWnd();
  m_hHosted = nullptr;
}

// CUserInfoWnd -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CUserInfoWnd, CClientWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_CLOSE()
END_MESSAGE_MAP()

int CUserInfoWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CClientWnd::OnCreate(cs) == -1) return -1;
  m_hHosted = ::GetGeRenZhongXinWnd(m_hWnd, 1);
  if (m_hHosted) ::ShowWindow(m_hHosted, SW_SHOW);
  CenterWindow();
  return 0;
}

void CUserInfoWnd::OnSize(UINT type, int cx, int cy) {
  CClientWnd::OnSize(type, cx, cy);
  FitHosted(m_hHosted, cx, cy);
}

void CUserInfoWnd::OnDestroy() {
  CClientWnd::OnDestroy();
  ::DestroyGeRenZhongXinWnd();
  m_hHosted = nullptr;
}

void CUserInfoWnd::OnClose() {
  CClientWnd::OnClose();
  ::PostMessage(GetMainWindow(), WM_USER + 2, m_nPane, 0);
}
