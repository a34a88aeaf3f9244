/*
 * Edits the three stop distances of one deferred instrument. The caller picks add or edit mode
 * with SetMode before the run; OnInitDialog fills the combo and boxes from that state, and OnOK
 * reads them back into m_ins and m_entry. The caller fetches these with GetInst and GetEntry after
 * OK.
 */
#include "ModifyInstStopPLDlg.h"

#include <cstdlib>
#include <string>

#include "GlobalFunc.h"
#include "InstMgr.h"
#include "NameMgr.h"
#include "OptionBaseDlg.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "UiKit.h"

CModifyInstStopPLDlg::CModifyInstStopPLDlg(CWnd* pParent) : CBaseDialog(IDD, pParent, em_option_esc | em_option_enter) {
  trade_options::AddOptionTemplates();
}

void CModifyInstStopPLDlg::SetMode(bool add, const std::vector<InsInfo>& taken) {
  m_bAdd = add;
  m_taken = taken;
}

void CModifyInstStopPLDlg::SetMode(bool add, const InsInfo& ins, const StopPLInstSetting& entry) {
  m_bAdd = add;
  m_ins = ins;
  m_entry = entry;
}

// Any id other than the profit and trailing boxes gives the stop-loss box.
CScrollEditEx& CModifyInstStopPLDlg::GetEdit(UINT id) {
  if (id == IDC_STOP_PROFIT) return m_editStopProfit;
  if (id == IDC_TRAILING) return m_editTrailing;
  return m_editStopLoss;
}

void CModifyInstStopPLDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_INST, m_cmbInst);
  DDX_Control(pDX, IDC_STOP_LOSS, m_editStopLoss);
  DDX_Control(pDX, IDC_STOP_PROFIT, m_editStopProfit);
  DDX_Control(pDX, IDC_TRAILING, m_editTrailing);
  DDX_Control(pDX, IDOK, m_btnOk);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

void CModifyInstStopPLDlg::SetLanguage() {
  CConfigMgrVC reader;
  reader.Load2("ModifyInstStopPL");
  if (m_bAdd) {
    SetWindowText(reader.GetProperty("AddInst", "添加品种止盈止损"));
    m_btnOk.SetWindowText(reader.GetProperty("Add", "添加"));
  } else {
    SetWindowText(reader.GetProperty("ModifyInst", "修改品种止盈止损"));
    m_btnOk.SetWindowText(reader.GetProperty("Modify", "修改"));
  }
}

BOOL CModifyInstStopPLDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetLanguage();
  for (CScrollEditEx* e : {&m_editStopLoss, &m_editStopProfit, &m_editTrailing}) {
    e->SetTextColor(GetThemeColor(1, e->GetTextColor()));
    e->SetBkgndColor(GetThemeColor(0, e->GetBkgndColor()));
  }
  m_cmbInst.InitCtrl(m_cmbInst.m_hWnd);
  std::vector<InsInfo> all;
  gInstMgr.GetInstList(all, 1, MARKET_DEFER);
  int found = -1;
  // Instruments in m_taken are not offered, so add mode cannot pick one a second time.
  for (const InsInfo& ins : all) {
    bool taken = false;
    for (const InsInfo& t : m_taken) taken = taken || t == ins;
    if (taken) continue;
    // Inserting at the current count appends, which keeps the order of the instrument manager; the
    // returned index lets edit mode select its instrument.
    const int at = m_cmbInst.InsertString(m_cmbInst.GetCount(), ins.strCode.c_str());
    if (ins.strCode == m_ins.strCode) found = at;
  }
  // In edit mode the instrument is fixed. Should it not be in the list, nothing is selected, yet
  // the result is still right because OnOK leaves m_ins alone in this mode.
  if (!m_bAdd) {
    if (found >= 0) m_cmbInst.SetCurSel(found);
    m_cmbInst.EnableWindow(FALSE);
  } else if (m_cmbInst.GetCount() > 0) {
    m_cmbInst.SetCurSel(0);
  }
  // Nothing left to offer in add mode: OK would take the text of a missing item.
  if (m_bAdd && m_cmbInst.GetCount() == 0) m_btnOk.EnableWindow(FALSE);

  const struct {
    CScrollEditEx* edit;
    int value;
  } fields[] = {{&m_editStopLoss, m_entry.nStopLossAjust},
                {&m_editStopProfit, m_entry.nStopProfitAjust},
                {&m_editTrailing, m_entry.nDysAjust}};
  for (const auto& f : fields) {
    global_func::InitScrollEditInt(*f.edit, 0, 100000, 1);
    f.edit->SetText(CString(std::to_string(f.value).c_str()), false);
  }
  // With trailing stops switched off the box is zeroed as well as hidden, because OnOK reads it
  // regardless. An entry that came in with a trailing distance of 5 leaves with 0.
  if (!gSettingMgr.IsStopPLDys()) {
    m_editTrailing.SetText(CString("0"), false);
    m_editTrailing.ShowWindow(SW_HIDE);
    if (CWnd* label = GetDlgItem(IDC_TRAILING_LABEL)) label->ShowWindow(SW_HIDE);
  }
  SubClassChildCtrl(m_hWnd);
  return TRUE;
}

void CModifyInstStopPLDlg::OnOK() {
  if (m_bAdd) {
    const int sel = m_cmbInst.GetCurSel();
    if (sel < 0) return;
    CString code;
    m_cmbInst.GetLBText(sel, code);
    m_ins.strCode = code.GetString();
  }
  // atoi gives 0 for an empty box, so a blank field counts as not set.
  m_entry.nStopProfitAjust = std::atoi(m_editStopProfit.GetText().GetString());
  m_entry.nStopLossAjust = std::atoi(m_editStopLoss.GetText().GetString());
  m_entry.nDysAjust = std::atoi(m_editTrailing.GetText().GetString());
  // At least one distance must be non-zero. Otherwise the dialog stays open, with m_entry already
  // holding the zeros.
  if (m_entry.nStopProfitAjust == 0 && m_entry.nStopLossAjust == 0 && m_entry.nDysAjust == 0) {
    gTradeContext.MessageBox("调整价位不能全部为0", m_hWnd);
    m_editStopLoss.SetFocus();
    return;
  }
  std::string summary = "品种" + m_ins.strCode + "\r\n";
  const struct {
    const char* name;
    int value;
  } lines[] = {{"止损", m_entry.nStopLossAjust}, {"止盈", m_entry.nStopProfitAjust}, {"追踪止损", m_entry.nDysAjust}};
  // Only distances in use are listed: 10, 0 and 5 give a stop-loss line and a trailing line.
  for (const auto& l : lines)
    if (l.value != 0) summary += std::string("设置了") + l.name + "，调整价位为" + std::to_string(l.value) + "\r\n";
  gTradeContext.MessageBox(summary.c_str(), m_hWnd);
  // Called last, since it closes the dialog; the early returns above keep it open.
  CBaseDialog::OnOK();
}
