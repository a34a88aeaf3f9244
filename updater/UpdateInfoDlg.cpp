/*
 * Shows the current and the new version with the release notes and passes the user's choice to the
 * parent window, by WM_USER + 1 for the update and WM_USER + 2 for later.
 */
#include "UpdateInfoDlg.h"

#include "Resource.h"
#include "UpdEnv.h"

BEGIN_MESSAGE_MAP(CUpdateInfoDlg, CDialog)
ON_WM_SIZE()
ON_BN_CLICKED(IDC_BTN_UPDATE, OnBtnUpdate)
ON_BN_CLICKED(IDC_BTN_LATER, OnBtnLater)
END_MESSAGE_MAP()

CUpdateInfoDlg::CUpdateInfoDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CUpdateInfoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemTextA(m_hWnd, IDC_STATIC_CURVER, g_updConfig.GetCurVersion().c_str());
  SetDlgItemTextA(m_hWnd, IDC_STATIC_NEWVER, g_updConfig.GetNewVersion().c_str());
  m_hRichHistory = ::GetDlgItem(m_hWnd, IDC_RICHEDIT_HISTORY);
  ::SetWindowTextA(m_hRichHistory, g_updConfig.GetHistoryText().c_str());
  m_move.Add(m_hRichHistory, 15, nullptr);
  m_move.Add(::GetDlgItem(m_hWnd, IDC_BTN_UPDATE), 8, nullptr);
  m_move.Add(::GetDlgItem(m_hWnd, IDC_BTN_LATER), 8, nullptr);
  return TRUE;
}

void CUpdateInfoDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // A size message can come before the controls are created, so the button is looked up first.
  if (::GetDlgItem(m_hWnd, IDC_BTN_UPDATE)) m_move.Move(cx, cy);
}

void CUpdateInfoDlg::OnBtnUpdate() { ::SendMessageA(::GetParent(m_hWnd), WM_USER + 1, 0, 0); }

void CUpdateInfoDlg::OnBtnLater() {
  // The result is stored before the parent is told, so it is already there when the parent handles
  // the message.
  g_updConfig.SetUpdateResult(0);
  ::SendMessageA(::GetParent(m_hWnd), WM_USER + 2, 0, 0);
}
