/*
 * Mirrors eleven system flags in check boxes and one more in the instrument combo, and writes them
 * back on saving. kBoxes drives the binding, loading and saving by index. m_nChecked carries the
 * loaded flags into the boxes, while saving asks the box controls themselves. The deferred-mode
 * box and the combo are saved apart from the rest, because a change there can also be broadcast.
 */
#include "OptionTradeDlg.h"

#include "GlobalMsg.h"
#include "SettingMgr.h"

// The ten boxes saved by SaveCheckOption come first, in their save order; 1017 is last.
const COptionTradeDlg::Box COptionTradeDlg::kBoxes[BOX_COUNT] = {
    {IDC_ASK_CONFIRM, "AskConfirm"},
    {IDC_CANCEL_CONFIRM, "CancelOrderConfirm"},
    {IDC_MODIFY_CONFIRM, "ModifyOrderConfirm"},
    {IDC_COVPOSI_CONFIRM, "CovPosiConfirm"},
    {IDC_POSIOF_CONFIRM, "PosiOFConfirm"},
    {IDC_CLICK_UPDATE, "ClickUpdateOrder"},
    {IDC_DCLICK_SEND, "DClickSendOrder"},
    {IDC_OPPCOV_CONFIRM, "OppCovConfirm"},
    {IDC_PREORDER_CONFIRM, "PreOrderConfirm"},
    {IDC_ASK_PREORDER, "checkAskCreatePreorder"},
    {IDC_SHOW_DEFER, "ShowDeferMode"},
};

namespace {
// Index of the IDC_SHOW_DEFER entry. The plain save loop stops before it, so a new ordinary box
// has to be inserted ahead of it and BOX_COUNT raised.
const int kDeferBox = COptionTradeDlg::BOX_COUNT - 1;
}

COptionTradeDlg::COptionTradeDlg(CWnd* pParent) : COptionBaseDlg(IDD, pParent) {}

void COptionTradeDlg::DoDataExchange(CDataExchange* pDX) {
  COptionBaseDlg::DoDataExchange(pDX);
  for (int i = 0; i < BOX_COUNT; ++i) {
    DDX_Control(pDX, kBoxes[i].id, m_boxes[i]);
    DDX_Check(pDX, kBoxes[i].id, m_nChecked[i]);
  }
  DDX_Control(pDX, IDC_INST_RANGE, m_cmbInst);
}

CButton& COptionTradeDlg::GetBox(UINT id) {
  for (int i = 0; i < BOX_COUNT; ++i)
    if (kBoxes[i].id == id) return m_boxes[i];
  // An id that is not in the table yields the first box, not an error.
  return m_boxes[0];
}

BOOL COptionTradeDlg::OnInitDialog() {
  // Filled before the base call so that the dialog's initial data exchange can put the flags into
  // the boxes; no later step here does so.
  for (int i = 0; i < BOX_COUNT; ++i) m_nChecked[i] = gSettingMgr.IsSystemFlag(kBoxes[i].key) ? 1 : 0;
  COptionBaseDlg::OnInitDialog();
  // Hidden boxes remain in the table, so they are still loaded and passed to SaveCheckOption.
  GetBox(IDC_PREORDER_CONFIRM).ShowWindow(SW_HIDE);
  GetBox(IDC_ASK_PREORDER).ShowWindow(SW_HIDE);
  m_cmbInst.InitCtrl(m_cmbInst.m_hWnd);
  m_cmbInst.InsertString(0, "自选合约", "0");
  m_cmbInst.InsertString(1, "全部合约", "1");
  m_cmbInst.SetCurSelByData(gSettingMgr.IsSystemFlag("QtLoadAllInst") ? "1" : "0");
  SubClassChildCtrl(m_hWnd);
  return TRUE;
}

BOOL COptionTradeDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (code == BN_CLICKED)
    for (const Box& b : kBoxes)
      if (b.id == id) SetModified();
  if (code == CBN_SELCHANGE && id == IDC_INST_RANGE) SetModified();
  return COptionBaseDlg::OnCommand(wParam, lParam);
}

bool COptionTradeDlg::CheckInput() {
  UpdateData(TRUE);
  return true;
}

void COptionTradeDlg::SaveSetting() {
  if (!CheckInput()) return;
  for (int i = 0; i < kDeferBox; ++i) SaveCheckOption(m_boxes[i], kBoxes[i].key);

  const int defer = m_boxes[kDeferBox].GetCheck() == BST_CHECKED ? 1 : 0;
  // Comparing with the stored flag keeps an unchanged box from triggering a broadcast. With
  // m_nNotifyId at 0, only the SetSystemInt call is made.
  if (defer != (gSettingMgr.IsSystemFlag("ShowDeferMode") ? 1 : 0)) {
    gSettingMgr.SetSystemInt("ShowDeferMode", defer);
    if (m_nNotifyId != 0) {
      WriteSystemInt("ShowDeferMode", defer);
      Broadcast(static_cast<UINT>(m_nNotifyId));
    }
  }

  const int all = m_cmbInst.GetCurSelData() == "1" ? 1 : 0;
  // Nothing may follow that must run regardless, as an unchanged range leaves the method here.
  if (all == (gSettingMgr.IsSystemFlag("QtLoadAllInst") ? 1 : 0)) return;
  WriteSystemInt("QtLoadAllInst", all, "System");
  Broadcast(global_msg::sel_inst_change);
}
