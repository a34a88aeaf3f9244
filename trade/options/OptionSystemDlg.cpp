/*
 * Shows the idle-lock minutes in one edit and stores them when the number changed. The text
 * travels through m_strLock: OnInitDialog fills it from the settings manager, the data exchange
 * moves it, and SaveSetting parses it after CheckInput has pulled in the edit's content.
 */
#include "OptionSystemDlg.h"

#include <cstdlib>

#include "NameMgr.h"
#include "SettingMgr.h"

namespace {
const char kLockKey[] = "AutoLockScreenFreeTime";
}

COptionSystemDlg::COptionSystemDlg(CWnd* pParent) : COptionBaseDlg(IDD, pParent) {}

void COptionSystemDlg::DoDataExchange(CDataExchange* pDX) {
  COptionBaseDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LOCK_TIME, m_editLock);
  DDX_Text(pDX, IDC_LOCK_TIME, m_strLock);
}

BOOL COptionSystemDlg::OnInitDialog() {
  m_strLock.Format("%d", gSettingMgr.GetSystemInt(kLockKey));
  COptionBaseDlg::OnInitDialog();
  CConfigMgrVC reader;
  reader.Load2("OptionSetting");
  SetDlgItemTextA(m_hWnd, IDC_LOCK_LABEL, reader.GetProperty("LockScreenFreeTime", "锁屏等待时间（分）"));
  m_editLock.IniInt(CNumCommn::MIN_MAX, 1, 0, 360);
  m_editLock.SetLimitText(3);
  m_editLock.SetWindowText(m_strLock);
  m_editLock.InitCtrl(m_editLock.m_hWnd);
  SubClassChildCtrl(m_hWnd);
  return TRUE;
}

bool COptionSystemDlg::CheckInput() {
  UpdateData(TRUE);
  return true;
}

void COptionSystemDlg::SaveSetting() {
  if (!CheckInput()) return;
  const int minutes = std::atoi(m_strLock.GetString());  // leading digits; empty gives 0
  // Equal numbers end here without a write; with 5 stored, an emptied edit parses as 0 and is
  // written.
  if (minutes == gSettingMgr.GetSystemInt(kLockKey)) return;
  WriteSystemInt(kLockKey, minutes);
}
