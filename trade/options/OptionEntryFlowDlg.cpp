/*
 * Loads the active-order flag and the two flash times from gSettingMgr into a check box and two
 * number edits, and writes them back on a save. OnInitDialog fills the controls, and a click on
 * the box marks the page modified. SaveSetting goes through CheckInput first, then updates the
 * settings in memory, then the user's ini file, and broadcasts last.
 */
#include "OptionEntryFlowDlg.h"

#include <cstdlib>

#include "GlobalFunc.h"
#include "IniFile.h"
#include "LanguageMgr.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "UiKit.h"

namespace {
const char kActiveKey[] = "ActiveOrder";
const char kPartKey[] = "PartMatchTime";
const char kAllKey[] = "AllMatchTime";
}  // namespace

COptionEntryFlowDlg::COptionEntryFlowDlg(CWnd* pParent) : COptionBaseDlg(IDD, pParent) {}

void COptionEntryFlowDlg::DoDataExchange(CDataExchange* pDX) {
  COptionBaseDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ACTIVE_ORDER, m_chkActive);
  DDX_Control(pDX, IDC_PART_TIME, m_editPart);
  DDX_Control(pDX, IDC_ALL_TIME, m_editAll);
}

BOOL COptionEntryFlowDlg::OnInitDialog() {
  COptionBaseDlg::OnInitDialog();
  m_chkActive.SetCheck(gSettingMgr.IsSystemFlag(kActiveKey) ? BST_CHECKED : BST_UNCHECKED);
  // The partial-match range starts at -1 and the full-match range at 0; both end at 100.
  global_func::InitScrollEditInt(m_editPart, -1, 100, 1);
  global_func::InitScrollEditInt(m_editAll, 0, 100, 1);
  CString text;
  text.Format("%d", gSettingMgr.GetSystemInt(kPartKey));
  m_editPart.SetText(text, false);
  text.Format("%d", gSettingMgr.GetSystemInt(kAllKey));
  m_editAll.SetText(text, false);
  SubClassChildCtrl(m_hWnd);
  DoUpdateGDI();
  return TRUE;
}

void COptionEntryFlowDlg::DoUpdateGDI() {
  for (CScrollEditEx* e : {&m_editPart, &m_editAll}) {
    // A colour update may come before DDX_Control has attached the edits, so an edit without a
    // window is skipped.
    if (!::IsWindow(e->m_hWnd)) continue;
    e->SetTextColor(GetThemeColor(1, e->GetTextColor()));
    e->SetBkgndColor(GetThemeColor(0, e->GetBkgndColor()));
  }
  COptionBaseDlg::DoUpdateGDI();
}

BOOL COptionEntryFlowDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_ACTIVE_ORDER) SetModified();
  return COptionBaseDlg::OnCommand(wParam, lParam);
}

bool COptionEntryFlowDlg::CheckInput() {
  UpdateData(TRUE);
  // The check stops at the first empty edit, so one call shows at most one tip.
  if (m_editPart.GetText().IsEmpty()) {
    gTradeContext.MessageBox(gLanguageMgr.GetTips("PartTimeNull", "部分成交闪烁时间不能为空").c_str(), m_hWnd);
    return false;
  }
  if (m_editAll.GetText().IsEmpty()) {
    gTradeContext.MessageBox(gLanguageMgr.GetTips("AllMatchTimeNull", "全部成交闪烁时间不能为空").c_str(), m_hWnd);
    return false;
  }
  return true;
}

void COptionEntryFlowDlg::SaveSetting() {
  if (!CheckInput()) return;
  const int active = m_chkActive.GetCheck() == BST_CHECKED ? 1 : 0;
  // Must be worked out before SetSystemInt below, which would make both sides equal and hide the
  // change.
  const bool changed = active != (gSettingMgr.IsSystemFlag(kActiveKey) ? 1 : 0);
  if (changed) gSettingMgr.SetSystemInt(kActiveKey, active);
  const CString part = m_editPart.GetText();
  const CString all = m_editAll.GetText();
  // Memory gets the parsed number while the ini file gets the text as typed: "07" is kept as 7
  // here and written as "07" below.
  gSettingMgr.SetSystemInt(kPartKey, std::atoi(part.GetString()));
  gSettingMgr.SetSystemInt(kAllKey, std::atoi(all.GetString()));
  ZYNS::CIniFile ini(gSettingMgr.GetUserCfgFile().c_str());
  ini.SetIniString("system", kPartKey, part.GetString());
  ini.SetIniString("system", kAllKey, all.GetString());
  // Comes last so that a receiver of the broadcast that reads the settings again finds the new
  // times as well as the new flag.
  if (changed && m_nNotifyId != 0) {
    WriteSystemInt(kActiveKey, active);
    Broadcast(static_cast<UINT>(m_nNotifyId));
  }
}
