/*
 * Lets the user tick and reorder the columns of one list and stores the choice as a text of column
 * indexes. LoadColumns turns that text into list box items whose item data holds the column's
 * index, so an item can move without losing its identity. IsUnchanged builds the text back from
 * the ticked items into m_strCurrent, and SaveColumns depends on that side effect, since it writes
 * the text just built. SetParam has to name the list before the dialog is initialised, because the
 * name selects the column file.
 */
#include "SetColumnDlg.h"

#include "OptionSettingDlg.h"

#include <algorithm>
#include <cstdlib>

#include "ClientBroadcastMgr.h"
#include "IniFile.h"
#include "LanguageMgr.h"
#include "SettingMgr.h"
#include "StrHandler.h"
#include "TradeContext.h"
#include "UISettingMgr.h"
#include "ZYControlsApp.h"

namespace {
const char kSep[] = "∧";
const char kSection[] = "Info";

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  strHandler::SplitStrToVector(text, kSep, out, true, true);
  return out;
}
}  // namespace

BEGIN_MESSAGE_MAP(CSetColumnDlg, COptionBaseDlg)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CSetColumnDlg::CSetColumnDlg(CWnd* pParent) : COptionBaseDlg(IDD, pParent) { trade_options::AddOptionWindowTemplates(); }

void CSetColumnDlg::SetParam(const std::string& listName, const std::string&) { m_strListName = listName; }

void CSetColumnDlg::DoDataExchange(CDataExchange* pDX) {
  COptionBaseDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_COLUMNS, m_list);
  DDX_Control(pDX, IDC_UP, m_btnUp);
  DDX_Control(pDX, IDC_DOWN, m_btnDown);
  DDX_Control(pDX, IDC_SELECT_ALL, m_btnAll);
  DDX_Control(pDX, IDC_SELECT_NONE, m_btnNone);
  DDX_Control(pDX, IDC_DEFAULT, m_btnDefault);
  DDX_Control(pDX, IDC_SAVE, m_btnSave);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CSetColumnDlg::OnInitDialog() {
  COptionBaseDlg::OnInitDialog();
  // Adds items to m_list, so the control must already be attached through DoDataExchange.
  LoadColumns("UserColumnIndexs");
  m_list.RegisterAsDropTarget();
  m_list.InitSkin();
  SubClassChildCtrl(m_hWnd);
  return TRUE;
}

std::string CSetColumnDlg::ReadKey(const char* key) {
  ZYNS::CIniFile ini(gSettingMgr.GetListCfgFile(m_strListName).c_str());
  char buf[2000] = {};
  ini.GetIniString(kSection, key, buf, "");
  return buf;
}

std::vector<std::string> CSetColumnDlg::ReadColumnNames() {
  std::string names;
  if (ZYNS::ui_setting_mgr.GetLanguageType() == 1) names = ReadKey("AllColumnNamesEn");
  if (names.empty()) names = ReadKey("AllColumnNames");
  return Split(names);
}

// column is the index in the column file, not the row in the box; after a move the two differ. A
// column beyond the end of the flags counts as optional.
bool CSetColumnDlg::IsMustShow(int column) const {
  return column >= 0 && column < static_cast<int>(m_vMustShow.size()) && m_vMustShow[column] == "1";
}

// Works by appending, so a reload needs an empty box, which RestoreDefault provides with
// ResetContent.
void CSetColumnDlg::LoadColumns(const char* key) {
  m_vMustShow.clear();
  const std::vector<std::string> names = ReadColumnNames();
  if (names.empty()) return;
  const std::string value = ReadKey(key);
  std::vector<int> shown;
  for (const std::string& s : Split(value)) shown.push_back(atoi(s.c_str()));
  // The defaults are not recorded as stored. After RestoreDefault, IsUnchanged therefore still
  // compares with the user's saved columns, and a save is skipped only if the two texts agree.
  if (strcmp(key, "DefaultColumnIndexs") != 0) m_strStored = value;

  int height = 0;
  if (CDC* dc = GetDC()) {
    TEXTMETRICA tm{};
    dc->GetTextMetrics(&tm);
    height = tm.tmHeight;
    ReleaseDC(dc);
  }
  const int count = static_cast<int>(names.size());
  // Marks the columns already placed, so a repeated index is added once. With 4 columns and the
  // text 2∧0∧2∧9∧, columns 2 and 0 come first and ticked, the second 2 and the 9 are dropped, and
  // columns 1 and 3 follow unticked.
  std::vector<bool> taken(count, false);
  auto append = [&](int index, bool checked) {
    const int at = m_list.AddString(names[index].c_str());
    m_list.SetItemData(at, static_cast<DWORD_PTR>(index));
    m_list.SetCheck(at, checked ? BST_CHECKED : BST_UNCHECKED);
  };
  for (int index : shown) {
    if (index < 0 || index >= count || taken[index]) continue;
    taken[index] = true;
    append(index, true);
  }
  for (int index = 0; index < count; ++index)
    if (!taken[index]) append(index, false);
  if (height > 0)
    for (int i = 0; i < m_list.GetCount(); ++i) m_list.SetItemHeight(i, height);
  m_vMustShow = Split(ReadKey("ShowFlag"));
}

bool CSetColumnDlg::IsUnchanged() {
  // Ticked items are read from top to bottom, so column 2 above column 0 gives 2∧0∧, with a
  // separator after the last index too. The comparison is by text, which makes a mere change of
  // order count as a change.
  m_strCurrent.clear();
  for (int i = 0; i < m_list.GetCount(); ++i)
    if (m_list.GetCheck(i) == BST_CHECKED) m_strCurrent += std::to_string(m_list.GetItemData(i)) + kSep;
  return m_strStored == m_strCurrent;
}

void CSetColumnDlg::SaveColumns() {
  if (IsUnchanged()) return;
  m_strStored = m_strCurrent;
  ZYNS::CIniFile ini(gSettingMgr.GetListCfgFile(m_strListName).c_str());
  ini.SetIniString("info", "UserColumnIndexs", m_strCurrent.c_str());
  // Sent after the file is written, so that a receiver reading it again finds the new columns.
  // With a zero m_nNotifyId the save is silent.
  if (m_nNotifyId) ZYNS::clibc_mgr.Broadcast(static_cast<UINT>(m_nNotifyId), static_cast<WPARAM>(m_nPageId), 0, true);
}

bool CSetColumnDlg::CheckInput() {
  for (int i = 0; i < m_list.GetCount(); ++i)
    if (m_list.GetCheck(i) == BST_CHECKED) return true;
  gTradeContext.MessageBox("请至少选中一项！", m_hWnd);
  return false;
}

void CSetColumnDlg::SwapWithPrevious(int i) {
  if (i < 1 || i >= m_list.GetCount()) return;
  // Read before the deletion, which discards the upper item's state and shifts the lower one. For
  // rows A, B, C and i = 2, deleting B leaves A, C, and inserting B at 2 gives A, C, B; checks and
  // data are then set again on both rows.
  const int checkCur = m_list.GetCheck(i), checkPrev = m_list.GetCheck(i - 1);
  const DWORD_PTR dataCur = m_list.GetItemData(i), dataPrev = m_list.GetItemData(i - 1);
  CString textPrev;
  m_list.GetText(i - 1, textPrev);
  const int height = m_list.GetItemHeight(i - 1);
  m_list.DeleteString(i - 1);
  m_list.InsertString(i, textPrev);
  m_list.SetItemHeight(i, height);
  m_list.SetCheck(i - 1, checkCur);
  m_list.SetItemData(i - 1, dataCur);
  m_list.SetCheck(i, checkPrev);
  m_list.SetItemData(i, dataPrev);
}

void CSetColumnDlg::OnSelChange() {
  const int cur = m_list.GetCurSel();
  if (cur < 0) return;
  // The box has already changed the tick when this runs, so a required column is ticked again
  // afterwards rather than being blocked beforehand.
  if (m_list.GetCheck(cur) != BST_CHECKED && IsMustShow(static_cast<int>(m_list.GetItemData(cur)))) {
    gTradeContext.MessageBox("该项是必选项，不能去掉", m_hWnd);
    m_list.SetCheck(cur, BST_CHECKED);
  }
  SetModified();
}

void CSetColumnDlg::Move(bool up) {
  const int cur = m_list.GetCurSel();
  if (cur < 0) {
    gTradeContext.MessageBox(gLanguageMgr.GetTips("SelNull", "当前没有选中项！").c_str(), m_hWnd);
    return;
  }
  if (up && cur == 0) return;
  if (!up && cur == m_list.GetCount() - 1) return;
  // Moving down is the same exchange seen from the row below: row 2 going down calls
  // SwapWithPrevious(3). The selection is then set to the item's new row, so repeated clicks keep
  // moving the same item.
  SwapWithPrevious(up ? cur : cur + 1);
  SetModified();
  m_list.SetCurSel(up ? cur - 1 : cur + 1);
}

void CSetColumnDlg::CheckAll(bool on) {
  int kept = 0;
  for (int i = 0; i < m_list.GetCount(); ++i) {
    // Clearing leaves required columns as they are; it does not tick one that was off. The message
    // appears only if at least one of them stayed ticked.
    if (on || !IsMustShow(static_cast<int>(m_list.GetItemData(i))))
      m_list.SetCheck(i, on ? BST_CHECKED : BST_UNCHECKED);
    else if (m_list.GetCheck(i) == BST_CHECKED)
      ++kept;
  }
  SetModified();
  if (!on && kept) gTradeContext.MessageBox("当中有必须显示的列！", m_hWnd);
}

void CSetColumnDlg::RestoreDefault() {
  m_list.ResetContent();
  LoadColumns("DefaultColumnIndexs");
  SetModified();
}

BOOL CSetColumnDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDC_COLUMNS:
      if (code == LBN_SELCHANGE) OnSelChange();
      return TRUE;
    case IDC_UP:
    case IDC_DOWN:
      if (code == BN_CLICKED) Move(id == IDC_UP);
      return TRUE;
    case IDC_SELECT_ALL:
    case IDC_SELECT_NONE:
      if (code == BN_CLICKED) CheckAll(id == IDC_SELECT_ALL);
      return TRUE;
    case IDC_DEFAULT:
      if (code == BN_CLICKED) RestoreDefault();
      return TRUE;
    case IDC_SAVE:
      if (code == BN_CLICKED) SaveColumns();
      return TRUE;
    default:
      return COptionBaseDlg::OnCommand(wParam, lParam);
  }
}

HBRUSH CSetColumnDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // The brush is made on first use and kept as a member, because the list box goes on painting
  // with it after this handler returns.
  if (nCtlColor == CTLCOLOR_LISTBOX) {
    if (!m_brList.GetSafeHandle()) m_brList.CreateSolidBrush(GetBkgndColor());
    return m_brList;
  }
  return ZYNS::CBaseDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
