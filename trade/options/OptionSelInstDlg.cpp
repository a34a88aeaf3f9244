/*
 * Lets the user move instruments between a list of candidates and an ordered list of favourites.
 * Fill loads both lists from the managers; after that the list rows themselves are the working
 * copy, and Add, Remove and Move change nothing but rows. SaveSetting turns the right list, top to
 * bottom, into the strings of the ini file, then reloads gSelInstMgr and broadcasts. Buttons and
 * double clicks lead to the same three operations.
 */
#include "OptionSelInstDlg.h"

#include <algorithm>
#include <vector>

#include "GlobalFunc.h"
#include "GlobalMsg.h"
#include "IniFile.h"
#include "LanguageMgr.h"
#include "OptionSettingDlg.h"
#include "SelInstMgr.h"
#include "SettingMgr.h"
#include "TradeContext.h"

namespace {
// Written after each entry, the last one included.
const char kSep[] = "∧";
const char kCode[] = "instID";
const char kName[] = "instName";

// Searching from -1 includes row 0; the result is -1 when nothing is selected.
int FirstSelected(CListCtrl& list) { return list.GetNextItem(-1, LVNI_SELECTED); }

void SelectOnly(CListCtrl& list, int row) {
  for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}
}  // namespace

COptionSelInstDlg::COptionSelInstDlg(CWnd* pParent) : COptionBaseDlg(IDD, pParent) {
  // The dialog template has to be registered before the page window can be created from IDD.
  trade_options::AddOptionWindowTemplates();
}

void COptionSelInstDlg::DoDataExchange(CDataExchange* pDX) {
  COptionBaseDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LEFT, m_left);
  DDX_Control(pDX, IDC_RIGHT, m_right);
  DDX_Control(pDX, IDC_ADD, m_btnAdd);
  DDX_Control(pDX, IDC_REMOVE, m_btnRemove);
  DDX_Control(pDX, IDC_UP, m_btnUp);
  DDX_Control(pDX, IDC_DOWN, m_btnDown);
}

BOOL COptionSelInstDlg::OnInitDialog() {
  COptionBaseDlg::OnInitDialog();
  struct {
    ZYNS::CMulLanListCtl* list;
    const char* file;
  } lists[] = {{&m_left, "instlist"}, {&m_right, "selinstlist"}};
  for (auto& l : lists) {
    l.list->InitCtrl(l.list->m_hWnd);
    // Columns have to exist before Fill, because cells are written by column id.
    l.list->InitColumns(gSettingMgr.GetListCfgFile(l.file));
    global_func::SetListCtrlStyle(l.list, 24);
    // Row order on the right is the favourites order that gets saved, so the user must not be able
    // to sort it away.
    l.list->SetSortEnabled(false);
  }
  Fill();
  SubClassChildCtrl(m_hWnd);
  return TRUE;
}

void COptionSelInstDlg::Fill() {
  std::vector<InsInfo> favourites, all;
  gSelInstMgr.GetInstList(favourites, 1, MARKET_NONE);
  gInstMgr.GetInstList(all, 1, MARKET_NONE);
  m_left.DeleteAllItems();
  for (const InsInfo& ins : all) {
    // Type 5 is kept out of the candidates only; the favourites loop below has no such test.
    if (gInstMgr.GetInstType(ins) == 5) continue;
    if (std::find(favourites.begin(), favourites.end(), ins) != favourites.end()) continue;
    if (const ProdCodeInfo* info = gInstMgr.FindInst(ins)) InsertRow(m_left, *info, m_left.GetItemCount());
  }
  m_right.DeleteAllItems();
  for (const InsInfo& ins : favourites)
    if (const ProdCodeInfo* info = gInstMgr.FindInst(ins)) InsertRow(m_right, *info, m_right.GetItemCount());
}

int COptionSelInstDlg::FindRow(const std::string& code, ZYNS::CMulLanListCtl& list) {
  for (int i = 0; i < list.GetItemCount(); ++i)
    if (code == list.GetItemTextByID(i, kCode).GetString()) return i;
  return -1;
}

// Restores just the code and the name, the two fields InsertRow puts into a row; the other fields
// of ProdCodeInfo keep what its constructor gave them.
ProdCodeInfo COptionSelInstDlg::ReadRow(ZYNS::CMulLanListCtl& list, int row) {
  ProdCodeInfo info;
  info.insInfo = InsInfo(list.GetItemTextByID(row, kCode).GetString(), 1);
  info.strName = list.GetItemTextByID(row, kName).GetString();
  return info;
}

void COptionSelInstDlg::InsertRow(ZYNS::CMulLanListCtl& list, const ProdCodeInfo& inst, int position) {
  // The cells are filled through the index InsertItem returns, which is where the row really went.
  const int row = list.InsertItem(position, "");
  list.SetItemTextByID(row, kCode, inst.insInfo.strCode.c_str());
  list.SetItemTextByID(row, kName, inst.strName.c_str());
}

void COptionSelInstDlg::AddFavouriteRow(const ProdCodeInfo& inst, int position) {
  InsertRow(m_right, inst, position < 0 ? m_right.GetItemCount() : position);
  SetModified();
}

void COptionSelInstDlg::Add() {
  for (int row = FirstSelected(m_left); row >= 0;) {
    const ProdCodeInfo inst = ReadRow(m_left, row);
    if (FindRow(inst.insInfo.strCode, m_right) < 0) {
      AddFavouriteRow(inst, -1);
      m_left.DeleteItem(row);
      // Deleting shifts the later rows up, so the search starts again from the top: with rows 2
      // and 5 selected, row 2 goes and the old row 5 is found as row 4.
      row = FirstSelected(m_left);
    } else {
      // A code that is already a favourite stays on the left and stays selected; going on from
      // this row keeps the loop from finding it forever.
      row = m_left.GetNextItem(row, LVNI_SELECTED);
    }
  }
  if (m_left.GetItemCount() > 0) SelectOnly(m_left, 0);
  m_left.SetFocus();
}

void COptionSelInstDlg::Remove() {
  bool removed = false;
  for (int row = FirstSelected(m_right); row >= 0; row = FirstSelected(m_right)) {
    // The row has to be read before it is deleted, as its cells are the only copy used to put it
    // back on the left.
    const ProdCodeInfo inst = ReadRow(m_right, row);
    m_right.DeleteItem(row);
    // Each row goes in at the top, so removing A and then B leaves B above A. The lookup avoids a
    // second row for the same code.
    if (FindRow(inst.insInfo.strCode, m_left) < 0) InsertRow(m_left, inst, 0);
    removed = true;
  }
  if (m_right.GetItemCount() > 0) SelectOnly(m_right, 0);
  if (removed)
    SetModified();
  else
    gTradeContext.MessageBox("请选择需要删除的品种", m_hWnd);
}

void COptionSelInstDlg::Move(bool up) {
  const int mark = m_right.GetSelectionMark();
  // The selection mark is kept apart from the selected state and may be unset or past the end, so
  // it is checked against the present row count.
  if (mark < 0 || mark >= m_right.GetItemCount()) {
    gTradeContext.MessageBox(gLanguageMgr.GetTips("SelNull", "当前没有选中项！").c_str(), m_hWnd);
    return;
  }
  if (up && mark == 0) return;
  if (!up && mark == m_right.GetItemCount() - 1) return;
  const ProdCodeInfo inst = ReadRow(m_right, mark);
  m_right.DeleteItem(mark);
  // The target counts rows after the deletion. With four rows and mark 1, down deletes row 1, the
  // old row 2 becomes row 1, and inserting at 2 puts the moved row just behind it.
  const int to = up ? mark - 1 : mark + 1;
  AddFavouriteRow(inst, to);
  // Mark and selection follow the row, so pressing the same button again moves the same instrument
  // one step further.
  m_right.SetSelectionMark(to);
  SelectOnly(m_right, to);
  m_right.EnsureVisible(to, FALSE);
}

bool COptionSelInstDlg::CheckInput() {
  UpdateData(TRUE);
  return true;
}

void COptionSelInstDlg::SaveSetting() {
  std::string codes, indexes;
  for (int i = 0; i < m_right.GetItemCount(); ++i) {
    // Favourites A and B give "A∧B∧" here and "0∧1∧" for the indexes; an empty list gives two
    // empty strings.
    codes += std::string(m_right.GetItemTextByID(i, kCode).GetString()) + kSep;
    indexes += std::to_string(i) + kSep;
  }
  ZYNS::CIniFile ini(gSettingMgr.GetIniFile("VAVOptional").c_str());
  ini.SetIniString("info", "AllColumnIDs", codes.c_str());
  ini.SetIniString("info", "DefaultColumnIndexs", indexes.c_str());
  ini.SetIniString("info", "UserColumnIndexs", indexes.c_str());
  if (!m_nNotifyId) return;
  // Reload comes before the broadcast so that receivers asking gSelInstMgr see the saved list.
  gSelInstMgr.Reload();
  Broadcast(static_cast<UINT>(m_nNotifyId));
}

BOOL COptionSelInstDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_ADD: Add(); return TRUE;
      case IDC_REMOVE: Remove(); return TRUE;
      case IDC_UP: Move(true); return TRUE;
      case IDC_DOWN: Move(false); return TRUE;
      default: break;
    }
  }
  return COptionBaseDlg::OnCommand(wParam, lParam);
}

BOOL COptionSelInstDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->code == NM_DBLCLK && (hdr->idFrom == IDC_LEFT || hdr->idFrom == IDC_RIGHT)) {
    const auto* act = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
    // A double click on the empty part of a list has item -1 and is ignored. Otherwise Add or
    // Remove works on all selected rows, not on iItem.
    if (act->iItem >= 0) {
      if (hdr->idFrom == IDC_LEFT)
        Add();
      else
        Remove();
    }
    *pResult = 0;
    return TRUE;
  }
  return COptionBaseDlg::OnNotify(wParam, lParam, pResult);
}

void COptionSelInstDlg::DoUpdateGDI() {
  if (::IsWindow(m_left.m_hWnd)) global_func::SetListCtrlStyle(&m_left, 24);
  if (::IsWindow(m_right.m_hWnd)) global_func::SetListCtrlStyle(&m_right, 24);
  COptionBaseDlg::DoUpdateGDI();
}
