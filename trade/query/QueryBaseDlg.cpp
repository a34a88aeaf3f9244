/*
 * Runs the common life of a query dialog: it builds the button and list columns, flows the
 * condition controls into rows, and drives each query through the derived class's CheckCondition
 * and DoQuery. Initialisation attaches the list first, then InitQueryDlg creates the button and
 * loads the columns, and only then is the size updated. The button and a column change both end in
 * RunQuery. The subscription made in InitQueryDlg is given back in OnDestroy.
 */
#include "QueryBaseDlg.h"

#include <plat/afx_menu.h>

#include "CtrlProperty.h"
#include "FileManage.h"
#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "LanguageMgr.h"
#include "QueryModeMgr.h"
#include "SettingMgr.h"
#include "ZYControlsApp.h"

namespace {

std::vector<std::string> Cells(const CResultNode& node) {
  std::vector<std::string> out;
  for (int i = 0; i < node.GetItemCount(); ++i) out.push_back(node.GetCell(i));
  return out;
}

int ClientHeight(CWnd* wnd) {
  CRect r;
  wnd->GetClientRect(&r);
  return r.Height();
}

// Returning TRUE keeps the enumeration going. It covers the child windows that exist at the time
// of the call, so statics created later are not centred.
BOOL CALLBACK CentreStatic(HWND child, LPARAM) {
  if (ZYNS::CCtrlProperty::GetType(child) == ZYNS::CCtrlProperty::E_CTRL_STATIC) {
    const LONG style = ::GetWindowLongA(child, GWL_STYLE);
    if (!(style & SS_CENTERIMAGE)) ::SetWindowLongA(child, GWL_STYLE, style | SS_CENTERIMAGE);
  }
  return TRUE;
}

}  // namespace

BEGIN_MESSAGE_MAP(CQueryBaseDlg, ZYNS::CBaseDialog)
ON_BN_CLICKED(CQueryBaseDlg::IDC_QUERY, OnBnClickedQuery)
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_MESSAGE(CQueryBaseDlg::WM_OPTION_COLUMNS_CHANGED, OnColumnsChanged)
ON_NOTIFY(NM_RCLICK, CQueryBaseDlg::IDC_LIST, OnNMRclickList)
ON_NOTIFY(NM_DBLCLK, CQueryBaseDlg::IDC_LIST, OnNMDblclkList)
END_MESSAGE_MAP()

CQueryBaseDlg::CQueryBaseDlg(UINT templateId, CWnd* parent)
    : CBaseDialog(templateId, parent, em_option_esc | em_option_notify) {}

void CQueryBaseDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_list);
}

BOOL CQueryBaseDlg::OnInitDialog() {
  // The base's initialisation runs the data exchange that attaches m_list, which InitQueryDlg
  // needs for the style and the columns.
  CBaseDialog::OnInitDialog();
  // LayoutControls invalidates the whole dialog; with this style the background is not painted
  // over the children.
  ModifyStyle(0, WS_CLIPCHILDREN);
  InitQueryDlg();
  LoadColumnFormats();
  UpdateSize();
  return TRUE;
}

void CQueryBaseDlg::InitQueryDlg() {
  const std::string& text = gLanguageMgr.Query.empty() ? std::string("查询") : gLanguageMgr.Query;
  m_btnQuery.Create(text.c_str(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_QUERY);
  // Comes after the button is created, so that the button is among the children that get the font.
  DoUpdateGDI();
  LoadListColumns();
  ZYNS::clibc_mgr.Subscribe(WM_OPTION_COLUMNS_CHANGED, m_hWnd);
  ::EnumChildWindows(m_hWnd, CentreStatic, 0);
}

void CQueryBaseDlg::DoUpdateGDI() {
  if (::IsWindow(m_list.m_hWnd)) global_func::SetListCtrlStyle(&m_list, 24);
  if (::IsWindow(m_hWnd)) {
    const ZYNS::CFontProperty* font = ZYNS::gdi_mgr.GetFontProperty(0);
    SetChildFont(font ? font->GetFont() : nullptr, m_hWnd);
  }
  CBaseDialog::DoUpdateGDI();
}

void CQueryBaseDlg::LoadListColumns() {
  const std::string file = gSettingMgr.GetListCfgFile(m_strListName);
  if (!ZYNS::CFileManage::IsValid(file.c_str())) {
    const QueryModeInfo* def = CQueryModeMgr::GetInstance().FindQueryMode(m_strListName);
    // Returns before DeleteAllColumns, so a failed write leaves the list as it was.
    if (!def || !ZYNS::CCustomListCtrl::CreateColumnConfigFile(file, Cells(def->columnIds), Cells(def->columnTitles),
                                                               Cells(def->columnExtra)))
      return;
  }
  if (!::IsWindow(m_list.m_hWnd)) return;
  m_list.DeleteAllColumns();
  m_list.InitColumns(file);
  global_func::SetListCtrlStyle(&m_list, 24);
  m_list.InitCtrl(m_list.m_hWnd);
}

void CQueryBaseDlg::RunQuery() {
  if (!CheckCondition()) return;
  m_list.DeleteAllItems();
  DoQuery();
  m_list.ClearSortMark();
}

void CQueryBaseDlg::AddConditionItem(CWnd* first, CWnd* second, bool single) {
  if (!single) {
    m_vecConditionPairs.emplace_back(first, second);
    return;
  }
  if (first) m_vecConditionButtons.push_back(first);
  if (second) m_vecConditionButtons.push_back(second);
}

void CQueryBaseDlg::OnBnClickedQuery() {
  m_btnQuery.EnableWindow(FALSE);
  // Set before the query runs. WM_TIMER arrives through the message loop, so a query that blocks
  // without pumping messages keeps the button disabled until it returns, even past the 100 ms.
  SetTimer(TIMER_QUERY, 100, nullptr);
  RunQuery();
}

void CQueryBaseDlg::OnTimer(UINT_PTR nIDEvent) {
  if (::IsWindow(m_btnQuery.m_hWnd) && !m_btnQuery.IsWindowEnabled()) {
    m_btnQuery.EnableWindow(TRUE);
    // SetTimer repeats by itself; killing the timer here makes it fire once per click.
    KillTimer(TIMER_QUERY);
  }
  CBaseDialog::OnTimer(nIDEvent);
}

void CQueryBaseDlg::OnSize(UINT nType, int cx, int cy) {
  LayoutControls(cx, cy);
  CBaseDialog::OnSize(nType, cx, cy);
}

// With the default sizes and cx = 500, pairs start at x = 10, 230 and 450; the third needs 450 +
// 200 > 500, so it moves to x = 10 and y goes from 10 to 50. An item already at the left margin
// never wraps, as a new row would give it no more room.
void CQueryBaseDlg::Wrap(int& x, int& y, int width, int cx, int indent) const {
  if (x + width > cx && x != m_nMarginLeft) {
    y += m_nRowHeight + m_nRowGap;
    x = m_nMarginLeft + indent;
  }
}

void CQueryBaseDlg::PlaceButton(CWnd* wnd, int& x, int y) {
  wnd->MoveWindow(x, y, m_nButtonWidth, m_nButtonHeight);
  x += m_nButtonWidth + m_nItemGap;
}

// The window tests let this run from a WM_SIZE that comes before the controls exist. MoveList is
// called even then, so an override must test its windows too.
void CQueryBaseDlg::LayoutControls(int cx, int cy) {
  int x = m_nMarginLeft, y = m_nMarginTop;
  for (const auto& [label, input] : m_vecConditionPairs) {
    Wrap(x, y, m_nLabelWidth + m_nInputWidth + m_nMarginLeft, cx, 0);
    // Skips the pair as a whole: without a label window the input is not moved either.
    if (!label || !::IsWindow(label->m_hWnd)) continue;
    CRect lr;
    label->GetClientRect(&lr);
    const int labelRight = x + std::max(m_nLabelWidth, lr.Width());
    label->MoveWindow(x, y, labelRight - x, lr.Height());
    const int inputLeft = labelRight + m_nLabelGap;
    if (input && ::IsWindow(input->m_hWnd)) {
      CRect ir;
      // The window rectangle includes the borders, so the height survives repeated layouts; its
      // screen position is not used.
      input->GetWindowRect(&ir);
      input->MoveWindow(inputLeft, y, m_nInputWidth, ir.Height());
    }
    // Advances even without an input window, which leaves the input's place empty.
    x = inputLeft + m_nInputWidth + m_nItemGap;
  }
  if (::IsWindow(m_btnQuery.m_hWnd)) {
    Wrap(x, y, m_nItemGap + m_nButtonWidth, cx, m_nWrapIndent);
    PlaceButton(&m_btnQuery, x, y);
  }
  for (CWnd* wnd : m_vecConditionButtons) {
    Wrap(x, y, m_nLabelWidth + m_nInputWidth, cx, m_nWrapIndent);
    if (wnd && ::IsWindow(wnd->m_hWnd)) PlaceButton(wnd, x, y);
  }
  // With one row and the default sizes the list starts at 10 + 25 + 10 + 0 = 45.
  MoveList(cx, cy, y + m_nButtonHeight + m_nRowGap + m_nListGap);
  if (::IsWindow(m_hWnd)) Invalidate(TRUE);
}

LRESULT CQueryBaseDlg::OnColumnsChanged(WPARAM wParam, LPARAM) {
  if (static_cast<int>(wParam) != ColumnSettingId) return 0;
  LoadListColumns();
  // The rebuilt columns need their rows filled again, which here means querying again; if
  // CheckCondition refuses, the rows are not refilled.
  RunQuery();
  return 1;
}

void CQueryBaseDlg::OnNMRclickList(NMHDR*, LRESULT* result) {
  if (!m_bListMenu) return;
  // The cursor position is in screen coordinates, as TrackPopupMenu expects.
  POINT pt;
  ::GetCursorPos(&pt);
  CMenu menu;
  if (menu.CreatePopupMenu()) {
    AddListMenuItems(&menu);
    menu.TrackPopupMenu(TPM_LEFTBUTTON, pt.x, pt.y, this);
    menu.DestroyMenu();
  }
  if (result) *result = 0;
}

void CQueryBaseDlg::OnNMDblclkList(NMHDR* nm, LRESULT*) {
  const NMITEMACTIVATE* act = reinterpret_cast<const NMITEMACTIVATE*>(nm);
  // iItem is -1 when the double click hits no row.
  if (act && act->iItem >= 0) OnListDblClk(act->iItem);
}

void CQueryBaseDlg::OnDestroy() {
  // Kept before the base handler runs, so the subscription is removed under the handle it was made
  // with.
  HWND self = m_hWnd;
  CBaseDialog::OnDestroy();
  ZYNS::clibc_mgr.Unsubscribe(WM_OPTION_COLUMNS_CHANGED, self);
}
