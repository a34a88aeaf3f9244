#include "MainTabWnd.h"

#include "GDIMgr.h"

BEGIN_MESSAGE_MAP(CMainTabWnd, CClientWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMainTabWnd::CMainTabWnd() {
  m_pLabel = new ZYNS::CImgLabel;
  m_pLabel->SetParent(static_cast<ZYNS::CPrimitive*>(this));
}

CMainTabWnd::~CMainTabWnd() {
  m_pLabel->Clear();
  m_pLabel->SetParent(nullptr);
  delete m_pLabel;
}

LRESULT CMainTabWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  HandMouseMessage(message, wParam, lParam, &result);
  return CClientWnd::WindowProc(message, wParam, lParam);
}

int CMainTabWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CClientWnd::OnCreate(cs) == -1) return -1;
  SetOwnerWnd(m_hWnd);
  m_pLabel->SetOwnerWnd(m_hWnd);
  m_pLabel->Init(0, ::GetParent(m_hWnd), nullptr, -1);
  return 0;
}

void CMainTabWnd::OnSize(UINT type, int cx, int cy) {
  CClientWnd::OnSize(type, cx, cy);
  m_pLabel->SetRect(CRect(0, 0, cx, cy));
}

void CMainTabWnd::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  ZYNS::CPrimitiveDC mdc(m_hWnd);
  CDC* dc = mdc.GetDcPtr();
  DrawView(dc);
  if (const ZYNS::CLineProperty* line = ZYNS::gdi_mgr.GetLineProperty(kSeparatorLine)) {
    HGDIOBJ old = ::SelectObject(dc->GetSafeHdc(), line->GetPen());
    ::MoveToEx(dc->GetSafeHdc(), client.right - 1, client.top, nullptr);
    ::LineTo(dc->GetSafeHdc(), client.right - 1, client.bottom);
    ::SelectObject(dc->GetSafeHdc(), old);
  }
  mdc.BitBlt(paint.GetSafeHdc(), m_hWnd);
}

void CMainTabWnd::OnDestroy() {
  CClientWnd::OnDestroy();
  m_pLabel->Clear();
}
