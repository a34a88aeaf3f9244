/*
 * Edits the stop-loss and take-profit defaults and a table of per-instrument offsets held by
 * gStopPLMgr. InitData sets up the edit, the combos and the columns and then loads the values; it
 * needs the controls that OnInitDialog prepares. Add, Modify and Delete change list rows only,
 * through SetRow and ReadRow, and mark the page modified. SaveSetting collects the rows into a
 * map, writes both parts and has the manager load them again.
 */
#include "OptionStopPLSettingDlg.h"

#include <cstdlib>
#include <vector>

#include "GlobalFunc.h"
#include "LanguageMgr.h"
#include "ModifyInstStopPLDlg.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "UiKit.h"

namespace {
// Column ids of the list. SetRow and ReadRow must use the same ones, or a saved value would land
// in another field.
const char kCode[] = "instID";
const char kLoss[] = "Loss";
const char kProfit[] = "surplus";
const char kTrailing[] = "FollowLoss";
// A row shows the code alone, so each InsInfo rebuilt from a row gets this value as its second
// argument.
const int kExchType = 1;

// An empty or non-numeric cell gives 0.
int CellInt(const CString& text) { return std::atoi(text.GetString()); }
}  // namespace

BEGIN_MESSAGE_MAP(COptionStopPLSettingDlg, COptionBaseDlg)
ON_BN_CLICKED(COptionStopPLSettingDlg::IDC_ADD, OnAdd)
ON_BN_CLICKED(COptionStopPLSettingDlg::IDC_MODIFY, OnModify)
ON_BN_CLICKED(COptionStopPLSettingDlg::IDC_DELETE, OnDelete)
END_MESSAGE_MAP()

COptionStopPLSettingDlg::COptionStopPLSettingDlg(CWnd* pParent) : COptionBaseDlg(IDD, pParent) {}

void COptionStopPLSettingDlg::DoDataExchange(CDataExchange* pDX) {
  COptionBaseDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_list);
  DDX_Control(pDX, IDC_TICKS, m_editTicks);
  DDX_Control(pDX, IDC_BASIS, m_cmbBasis);
  DDX_Control(pDX, IDC_PRICE_TYPE, m_cmbPrice);
  DDX_Control(pDX, IDC_SERVER, m_chkServer);
  DDX_Control(pDX, IDC_ADD, m_btnAdd);
  DDX_Control(pDX, IDC_MODIFY, m_btnModify);
  DDX_Control(pDX, IDC_DELETE, m_btnDelete);
}

BOOL COptionStopPLSettingDlg::OnInitDialog() {
  COptionBaseDlg::OnInitDialog();
  m_list.InitCtrl(m_list.m_hWnd);
  m_cmbBasis.InitCtrl(m_cmbBasis.m_hWnd);
  m_cmbPrice.InitCtrl(m_cmbPrice.m_hWnd);
  SubClassChildCtrl(m_hWnd);
  DoUpdateGDI();
  return TRUE;
}

void COptionStopPLSettingDlg::InitData() {
  global_func::InitScrollEditInt(m_editTicks, 0, 999, 1);
  m_cmbBasis.SetItemData(m_cmbBasis.InsertString(0, "每笔开仓成交价"), 0);
  // The item data, not the row index, is what SelectedData returns and SaveSetting writes.
  m_cmbPrice.SetItemData(m_cmbPrice.InsertString(0, "最新价"), 0);
  m_cmbPrice.SetItemData(m_cmbPrice.InsertString(1, "买卖价"), 1);
  // Old columns are removed before the configured ones are added, so none appear twice.
  m_list.DeleteAllColumns();
  m_list.InitColumns(gSettingMgr.GetListCfgFile("StopPL"));
  global_func::SetListCtrlStyle(&m_list, 24);
  m_list.SetSortEnabled(false);
  // Removes the single-selection style, so several rows can be selected.
  m_list.ModifyStyle(LVS_SINGLESEL, 0);
  // Has to come last: SetCurSel needs the combo rows, and SetRow needs the columns.
  LoadStopSettings();
}

void COptionStopPLSettingDlg::LoadStopSettings() {
  m_cmbBasis.SetCurSel(gStopPLMgr.GetBasis() != 0 ? 1 : 0);
  // Any non-zero flag selects row 1, so a stored 3 shows as row 1 and a later save of a modified
  // page writes 1.
  m_cmbPrice.SetCurSel(gStopPLMgr.GetOrderPriceFlag() != 0 ? 1 : 0);
  CString ticks;
  ticks.Format("%d", gStopPLMgr.GetTicks());
  m_editTicks.SetText(ticks, false);
  m_chkServer.ShowWindow(SW_HIDE);
  for (const auto& [ins, entry] : gStopPLMgr.GetInstSettings()) {
    const int row = m_list.InsertItem(m_list.GetItemCount(), "");
    SetRow(row, ins, entry);
  }
}

void COptionStopPLSettingDlg::SetRow(int row, const InsInfo& ins, const StopPLInstSetting& entry) {
  m_list.SetItemText(row, kCode, ins.strCode.c_str());
  m_list.SetItemText(row, kLoss, std::to_string(entry.nStopLossAjust).c_str());
  m_list.SetItemText(row, kProfit, std::to_string(entry.nStopProfitAjust).c_str());
  m_list.SetItemText(row, kTrailing, std::to_string(entry.nDysAjust).c_str());
}

// The reverse of SetRow: a loss offset of 15 is shown as "15" and read back as 15.
void COptionStopPLSettingDlg::ReadRow(int row, InsInfo& ins, StopPLInstSetting& entry) {
  ins = InsInfo(m_list.GetItemTextByID(row, kCode).GetString(), kExchType);
  entry.nStopProfitAjust = CellInt(m_list.GetItemTextByID(row, kProfit));
  entry.nStopLossAjust = CellInt(m_list.GetItemTextByID(row, kLoss));
  entry.nDysAjust = CellInt(m_list.GetItemTextByID(row, kTrailing));
}

// Shows the tip itself when no row is marked, so callers only have to return on -1.
int COptionStopPLSettingDlg::SelectedRow() {
  const int row = m_list.GetSelectionMark();
  if (row == -1) gTradeContext.MessageBox(gLanguageMgr.GetTips("SelNull", "当前没有选中项！").c_str(), m_hWnd);
  return row;
}

void COptionStopPLSettingDlg::OnAdd() {
  // The codes already in the table go to the dialog along with the add mode.
  std::vector<InsInfo> taken;
  for (int r = 0; r < m_list.GetItemCount(); ++r)
    taken.emplace_back(m_list.GetItemTextByID(r, kCode).GetString(), kExchType);
  CModifyInstStopPLDlg dlg(this);
  dlg.SetMode(true, taken);
  if (dlg.DoModal() != IDOK) return;
  // The row is made only after IDOK; a cancelled dialog leaves the list and the modified flag
  // alone.
  const int row = m_list.InsertItem(m_list.GetItemCount(), "");
  SetRow(row, dlg.GetInst(), dlg.GetEntry());
  SetModified();
}

void COptionStopPLSettingDlg::OnModify() {
  const int row = SelectedRow();
  if (row == -1) return;
  InsInfo ins;
  StopPLInstSetting entry;
  ReadRow(row, ins, entry);
  CModifyInstStopPLDlg dlg(this);
  // The dialog starts from the values in the row, which may hold edits not saved yet.
  dlg.SetMode(false, ins, entry);
  if (dlg.DoModal() != IDOK) return;
  SetRow(row, dlg.GetInst(), dlg.GetEntry());
  SetModified();
}

void COptionStopPLSettingDlg::OnDelete() {
  const int row = SelectedRow();
  if (row == -1) return;
  const std::string text = gLanguageMgr.GetTips("IsDel", "确定删除？");
  const std::string caption = gLanguageMgr.GetTips("Tips", "提示");
  // Any answer other than Yes keeps the row.
  if (gTradeContext.MessageBoxEx(text.c_str(), caption.c_str(), m_hWnd, MB_ICONINFORMATION | MB_YESNO) != IDYES)
    return;
  m_list.DeleteItem(row);
  SetModified();
}

bool COptionStopPLSettingDlg::CheckInput() {
  UpdateData(TRUE);
  return true;
}

int COptionStopPLSettingDlg::SelectedData(CComboBox& combo) {
  const int sel = combo.GetCurSel();
  // -1 stands for a combo with nothing selected, which has no item data to read.
  return sel < 0 ? -1 : static_cast<int>(combo.GetItemData(sel));
}

void COptionStopPLSettingDlg::SaveSetting() {
  // Without write permission the user gets the tip and nothing is written, in memory or on disk.
  if (!gSettingMgr.IsConfigWritable()) {
    gTradeContext.MessageBox(
        gLanguageMgr.GetTips("SaveFailed", "当前系统登录用户不是管理员，没有权限修改配置，无法保存！").c_str(), m_hWnd);
    return;
  }
  // OK saves every page that was made, so a page merely looked at ends here.
  if (!m_bModified) return;
  const int basis = SelectedData(m_cmbBasis);
  const int priceType = SelectedData(m_cmbPrice);
  const int ticks = CellInt(m_editTicks.GetText());
  const int server = m_chkServer.GetCheck() == BST_CHECKED ? 1 : 0;
  gStopPLMgr.WriteStopPLSetting(basis, priceType, ticks, server);
  // Built from the whole list, so a deleted instrument is simply absent from what is written.
  std::map<InsInfo, StopPLInstSetting> rows;
  for (int r = 0; r < m_list.GetItemCount(); ++r) {
    InsInfo ins;
    StopPLInstSetting entry;
    ReadRow(r, ins, entry);
    // With two rows for one code, loss 5 and then loss 8, the map keeps 8.
    rows[ins] = entry;  // a later row of the same code wins
  }
  gStopPLMgr.WriteInstSetting(rows);
  // Follows both writes, so the manager picks up the general values and the instrument rows
  // together.
  gStopPLMgr.LoadSettings();
}

void COptionStopPLSettingDlg::DoUpdateGDI() {
  global_func::SetListCtrlStyle(&m_list, 24);
  // The colours are set only once the edit has a window.
  if (::IsWindow(m_editTicks.m_hWnd)) {
    m_editTicks.SetTextColor(GetThemeColor(1, m_editTicks.GetTextColor()));
    m_editTicks.SetBkgndColor(GetThemeColor(0, m_editTicks.GetBkgndColor()));
  }
  COptionBaseDlg::DoUpdateGDI();
}
