/*
 * Gives option pages their shared start-up, change reporting and saving. InitData fills the
 * controls after the base has initialised, edits report through SetModified, and the Write
 * functions update memory and then the user file.
 */
#include "OptionBaseDlg.h"

#include "ClientBroadcastMgr.h"
#include "IniFile.h"
#include "PriceEdit.h"
#include "SettingMgr.h"
#include "ZYControlsApp.h"

BEGIN_MESSAGE_MAP(COptionBaseDlg, ZYNS::CBaseDialog)
ON_MESSAGE(WM_PRICE_EDIT_CHANGE, OnEditChange)
END_MESSAGE_MAP()

COptionBaseDlg::COptionBaseDlg(UINT nIDTemplate, CWnd* pParent)
    : CBaseDialog(nIDTemplate, pParent, em_option_esc | em_option_enter) {
  trade_options::AddOptionTemplates();
}

BOOL COptionBaseDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  InitData();
  ModifyStyle(WS_CLIPCHILDREN, 0);
  return TRUE;
}

BOOL COptionBaseDlg::PreTranslateMessage(MSG* pMsg) {
  // Swallows Enter before any control or the dialog's default button can act on it.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) return TRUE;
  return CBaseDialog::PreTranslateMessage(pMsg);
}

void COptionBaseDlg::SetModified() {
  // Set before the message, which is sent and not posted, so a parent that asks IsModified while
  // handling it gets true.
  m_bModified = true;
  if (CWnd* parent = GetParent()) ::SendMessageA(parent->m_hWnd, WM_OPTION_PAGE_MODIFIED, 0, 0);
}

LRESULT COptionBaseDlg::OnEditChange(WPARAM, LPARAM) {
  SetModified();
  return 1;
}

void COptionBaseDlg::SaveCheckOption(const CButton& box, const char* key) {
  int flag = gSettingMgr.GetSystemInt(key);
  const bool checked = box.GetCheck() == BST_CHECKED;
  // A non-zero value survives a checked box: 2 stays 2 and is not reduced to 1.
  if (checked && flag == 0)
    flag = 1;
  else if (!checked && flag != 0)
    flag = 0;
  WriteSystemInt(key, flag);
}

void COptionBaseDlg::WriteSystemInt(const char* key, int value, const char* section) {
  // Memory goes first, so readers of the settings manager see the new value even if the file write
  // fails.
  gSettingMgr.SetSystemInt(key, value);
  ZYNS::CIniFile ini(gSettingMgr.GetUserCfgFile().c_str());
  ini.SetIniInt(section, key, value);
}

void COptionBaseDlg::WriteSystemText(const char* key, const std::string& value, const char* section) {
  gSettingMgr.SetSystemText(key, value);
  ZYNS::CIniFile ini(gSettingMgr.GetUserCfgFile().c_str());
  ini.SetIniString(section, key, value.c_str());
}

void COptionBaseDlg::Broadcast(UINT msg) { ZYNS::clibc_mgr.Broadcast(msg, 0, 0, true); }
