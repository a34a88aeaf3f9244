#include "BusyDlg.h"

#include "DialogTemplates.h"
#include "MDC.h"

BEGIN_MESSAGE_MAP(CBusyDlg, CDialog)
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CBusyDlg::CBusyDlg(CWnd* pParent) : CDialog(trade_ui::IDD_BUSY, pParent) { trade_ui::AddDialogTemplates(); }

BOOL CBusyDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SwitchToThisWindow(m_hWnd, TRUE);
  m_nStartTick = win_clock();
  SetDots(m_nDotCount);
  SetTimer(em_timer_dots, em_tick_ms, nullptr);
  return TRUE;
}

void CBusyDlg::SetDots(int count) {
  m_nDotCount = count;
  m_strText = "正在处理中，请稍等";
  for (int i = 0; i < count; ++i) m_strText += "．";
}

void CBusyDlg::OnTimer(UINT_PTR id) {
  if (id != em_timer_dots) {
    CDialog::OnTimer(id);
    return;
  }
  SetDots(m_nDotCount >= 3 ? 0 : m_nDotCount + 1);
  Invalidate(FALSE);
  if (win_clock() - m_nStartTick >= m_nTimeout) {
    KillTimer(em_timer_dots);
    Finish(FALSE);
  }
}

void CBusyDlg::Finish(BOOL ok) {
  if (::IsWindow(m_hWnd)) KillTimer(em_timer_dots);
  m_nStartTick = 0;
  m_nDotCount = 0;
  m_bCanClose = 1;
  if (!::IsWindow(m_hWnd)) return;
  if (ok)
    OnOK();
  else
    OnCancel();
}

void CBusyDlg::OnOK() {
  if (m_bCanClose) CDialog::OnOK();
}

void CBusyDlg::OnCancel() {
  if (m_bCanClose) CDialog::OnCancel();
}

void CBusyDlg::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  {
    CRect client;
    GetClientRect(&client);
    ZYNS::CMDC mem(m_hWnd, client.Width(), client.Height());
    HDC mdc = mem.GetDC();
    ::SetBkColor(mdc, RGB(170, 170, 170));
    ::ExtTextOutA(mdc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    // the frame in the DC's own pen; its inside keeps the grey
    HGDIOBJ brush = ::SelectObject(mdc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(mdc, client.left, client.top, client.right, client.bottom);
    ::SelectObject(mdc, brush);
    HGDIOBJ font = ::SelectObject(mdc, (HFONT)SendMessage(WM_GETFONT));
    ::SetBkMode(mdc, TRANSPARENT);
    ::DrawTextA(mdc, m_strText.c_str(), (int)m_strText.size(), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(mdc, font);
    mem.BitBlt(dc, m_hWnd);
  }
  ::EndPaint(m_hWnd, &ps);
}

void CBusyDlg::OnDestroy() {
  KillTimer(em_timer_dots);
  m_nStartTick = 0;
  m_nDotCount = 0;
  CDialog::OnDestroy();
}
