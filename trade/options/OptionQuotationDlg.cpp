/*
 * Edits two click flags and the depth-level choice of the quotation settings. OnInitDialog loads
 * them from gSettingMgr, OnCommand marks the page modified when one of the three controls changes,
 * and SaveSetting writes just the values that differ from those in memory. A broadcast goes out
 * for a changed level choice, not for the flags.
 */
#include "OptionQuotationDlg.h"

#include "GlobalMsg.h"
#include "SettingMgr.h"

namespace {
const char kLevelsKey[] = "MultiQtShowMode";
}

COptionQuotationDlg::COptionQuotationDlg(CWnd* pParent) : COptionBaseDlg(IDD, pParent) {}

void COptionQuotationDlg::DoDataExchange(CDataExchange* pDX) {
  COptionBaseDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CLICK_UPDATE, m_chkClick);
  DDX_Control(pDX, IDC_DBCLICK_UPDATE, m_chkDbClick);
  DDX_Control(pDX, IDC_LEVELS, m_cmbLevels);
}

BOOL COptionQuotationDlg::OnInitDialog() {
  COptionBaseDlg::OnInitDialog();
  m_cmbLevels.InitCtrl(m_cmbLevels.m_hWnd);
  // The row index is itself the stored value of MultiQtShowMode, 0 for ten levels and 1 for five,
  // so reordering these rows would change the meaning of saved settings.
  m_cmbLevels.InsertString(0, "十档行情", "0");
  m_cmbLevels.InsertString(1, "五档行情", "0");
  m_cmbLevels.SetCurSel(gSettingMgr.GetSystemInt(kLevelsKey));
  m_chkClick.SetCheck(gSettingMgr.IsSystemFlag("ClickUpdateTrade") ? BST_CHECKED : BST_UNCHECKED);
  m_chkDbClick.SetCheck(gSettingMgr.IsSystemFlag("DbClickUpdateTrade") ? BST_CHECKED : BST_UNCHECKED);
  SubClassChildCtrl(m_hWnd);
  return TRUE;
}

BOOL COptionQuotationDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if ((code == BN_CLICKED && (id == IDC_CLICK_UPDATE || id == IDC_DBCLICK_UPDATE)) ||
      (code == CBN_SELCHANGE && id == IDC_LEVELS))
    SetModified();
  return COptionBaseDlg::OnCommand(wParam, lParam);
}

bool COptionQuotationDlg::CheckInput() {
  UpdateData(TRUE);
  return true;
}

void COptionQuotationDlg::SaveChangedFlag(const CButton& box, const char* key) {
  const bool checked = box.GetCheck() == BST_CHECKED;
  const int flag = gSettingMgr.GetSystemInt(key);
  // Any non-zero flag counts as set: a stored 2 with the box checked is left at 2, and with the
  // box cleared it becomes 0.
  if (checked && flag == 0)
    WriteSystemInt(key, 1);
  else if (!checked && flag != 0)
    WriteSystemInt(key, 0);
}

void COptionQuotationDlg::SaveSetting() {
  if (!CheckInput()) return;
  SaveChangedFlag(m_chkClick, "ClickUpdateTrade");
  SaveChangedFlag(m_chkDbClick, "DbClickUpdateTrade");
  const int levels = m_cmbLevels.GetCurSel();
  // An unchanged choice ends the save here, so the quote panels are not told to switch for
  // nothing.
  if (levels == gSettingMgr.GetSystemInt(kLevelsKey)) return;
  WriteSystemInt(kLevelsKey, levels, "System");
  Broadcast(global_msg::change_multi_qt_show_mode);
}
