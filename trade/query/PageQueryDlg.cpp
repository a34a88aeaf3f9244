/*
 * Runs list queries page by page and keeps the bar under the list in step with the answers. The
 * page selector is both input and output: SendPageQuery reads its selection as the wanted page,
 * and DoQuery rebuilds it from the answer's page count and page. The navigation handlers therefore
 * set the selection where needed and run the query again. The view fields come from the list's
 * column settings and fix both the columns asked for and the order in which FillRow reads the
 * cells, so they must be rebuilt when those settings change.
 */
#include "PageQueryDlg.h"

#include <plat/afx_menu.h>

#include <algorithm>
#include <cstdlib>

#include "CodeTableMgr.h"
#include "FormatHelper.h"
#include "GlobalFunc.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "TradeHandler.h"

namespace {
// The controls stand 30 above the bottom and are 25 high, which leaves 5 free below them and 5
// between them and the list.
const int kBarHeight = 35;

// Queries whose rows carry an instrument (the price format takes its decimals).
bool RowsHaveProduct(const std::string& query) {
  static const char* const kQueries[] = {"AcctEntrFlow", "AcctMatchFlow", "AcctDeferPosiDetail", "AcctEntrFlowHis",
                                         "AcctMatchFlowHis"};
  return std::any_of(std::begin(kQueries), std::end(kQueries), [&](const char* q) { return query == q; });
}
}  // namespace

BEGIN_MESSAGE_MAP(CPageQueryBaseDlg, CQueryBaseDlg)
ON_BN_CLICKED(CPageQueryBaseDlg::IDC_FIRST, OnFirst)
ON_BN_CLICKED(CPageQueryBaseDlg::IDC_PREV, OnPrev)
ON_BN_CLICKED(CPageQueryBaseDlg::IDC_NEXT, OnNext)
ON_BN_CLICKED(CPageQueryBaseDlg::IDC_LAST, OnLast)
ON_CBN_SELCHANGE(CPageQueryBaseDlg::IDC_PAGE, OnPageChanged)
ON_CBN_SELCHANGE(CPageQueryBaseDlg::IDC_PAGE_SIZE, OnPageSizeChanged)
ON_BN_CLICKED(CPageQueryBaseDlg::IDC_COLUMNS, OnColumns)
ON_BN_CLICKED(CPageQueryBaseDlg::IDC_EXPORT, OnExport)
END_MESSAGE_MAP()

void CPageQueryBaseDlg::InitQueryDlg() {
  // The bar exists only in dialogs with paging, so layout, refilling and requests test for its
  // windows first. MoveList replaces the empty rectangles.
  if (HasPaging()) {
    const DWORD button = WS_CHILD | WS_VISIBLE, combo = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST;
    const CRect none(0, 0, 0, 0);
    m_btnFirst.Create("|<<", button, none, this, IDC_FIRST);
    m_btnPrev.Create("<", button, none, this, IDC_PREV);
    m_btnNext.Create(">", button, none, this, IDC_NEXT);
    m_btnLast.Create(">>|", button, none, this, IDC_LAST);
    m_cmbPage.Create(combo, none, this, IDC_PAGE);
    m_cmbPageSize.Create(combo, none, this, IDC_PAGE_SIZE);
    m_btnColumns.Create("设置显示列", button, none, this, IDC_COLUMNS);
    m_btnExport.Create("导出Excel", button, none, this, IDC_EXPORT);
    m_cmbPage.InitCtrl(m_cmbPage.m_hWnd);
    m_cmbPageSize.InitCtrl(m_cmbPageSize.m_hWnd);
  }
  InitPageCombo();
  InitPageSizeCtrl();
  CQueryBaseDlg::InitQueryDlg();
}

void CPageQueryBaseDlg::InitPageCombo() {
  if (!::IsWindow(m_cmbPage.m_hWnd)) return;
  m_cmbPage.ResetContent();
  m_cmbPage.AddString("第1页");
  m_cmbPage.SetCurSel(0);
}

void CPageQueryBaseDlg::InitPageSizeCtrl() {
  if (!::IsWindow(m_cmbPageSize.m_hWnd)) return;
  m_cmbPageSize.ResetContent();
  if (gTradeContext.IsSpdCust()) {
    m_cmbPageSize.SetItemData(m_cmbPageSize.AddString("每页 20 条记录"), 20);
  } else {
    // Codes are compared as numbers: "20" and "020" count as one size, and 100 sorts after 20,
    // which it would not do as text.
    std::vector<std::pair<int, std::string>> sizes;  // value, description; the first of a value kept
    for (const CCodeTableMgr::Entry& e : gCodeTableMgr.GetCodeList("paginal_num")) {
      const int value = atoi(e.first.c_str());
      if (std::none_of(sizes.begin(), sizes.end(), [&](const auto& s) { return s.first == value; }))
        sizes.emplace_back(value, e.second);
    }
    std::stable_sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [value, text] : sizes) m_cmbPageSize.SetItemData(m_cmbPageSize.AddString(text.c_str()), value);
  }
  if (m_cmbPageSize.GetCount() > 0) m_cmbPageSize.SetCurSel(0);
}

void CPageQueryBaseDlg::DoQuery() {
  int count = 1, current = 1;
  QueryPage(count, current);
  RefillPageCombo(count, current);
}

void CPageQueryBaseDlg::RefillPageCombo(int count, int current) {
  if (!::IsWindow(m_cmbPage.m_hWnd)) return;
  m_cmbPage.ResetContent();
  for (int page = 1; page <= count; ++page) {
    CString text;
    text.Format("第%d页", page);
    m_cmbPage.AddString(text);
  }
  // The selector counts from 0 and pages from 1, so page 3 of 5 selects index 2. A count of 0
  // leaves the selector empty, and the next request then asks for page 0.
  m_cmbPage.SetCurSel(current - 1);
}

void CPageQueryBaseDlg::MoveList(int cx, int cy, int top) {
  const bool paging = HasPaging();
  const int bar = paging ? kBarHeight : m_nMarginLeft;
  // For a height of 600 and a top of 80 a paged list gets 600 - 80 - 35 = 485 and ends at 565,
  // above the bar at 570. Without paging the side margin is kept at the bottom too.
  if (::IsWindow(m_list.m_hWnd)) m_list.MoveWindow(m_nMarginLeft, top, cx - 2 * m_nMarginLeft, cy - top - bar);
  if (!paging) return;
  const int y = cy - 30, h = 25;
  CWnd* buttons[] = {&m_btnFirst, &m_btnPrev, &m_btnNext, &m_btnLast};
  for (int i = 0; i < 4; ++i)
    if (::IsWindow(buttons[i]->m_hWnd)) buttons[i]->MoveWindow(10 + 50 * i, y, 40, h);
  if (::IsWindow(m_cmbPage.m_hWnd)) m_cmbPage.MoveWindow(210, y, 110, 100);
  if (::IsWindow(m_cmbPageSize.m_hWnd)) m_cmbPageSize.MoveWindow(330, y, 110, 100);
  if (::IsWindow(m_btnColumns.m_hWnd)) m_btnColumns.MoveWindow(450, y, 110, h);
  if (::IsWindow(m_btnExport.m_hWnd)) m_btnExport.MoveWindow(570, y, 110, h);
}

void CPageQueryBaseDlg::AddListMenuItems(CMenu* menu) {
  if (!menu) return;
  // A menu command arrives with notification code 0, the same as BN_CLICKED, so the button entries
  // of the message map serve these two items as well.
  menu->AppendMenu(MF_STRING, IDC_COLUMNS, "设置显示列");
  menu->AppendMenu(MF_STRING, IDC_EXPORT, "导出Excel");
}

void CPageQueryBaseDlg::ShowNotice(const char* text) { AfxMessageBox(text, MB_OK); }

void CPageQueryBaseDlg::GoToPage(bool allowed, int index, const char* refusal) {
  if (m_list.GetItemCount() == 0) return;
  if (!allowed) {
    ShowNotice(refusal);
    return;
  }
  // The selection must change before the query, because SendPageQuery takes the wanted page from
  // it.
  m_cmbPage.SetCurSel(index);
  RunQuery();
}

void CPageQueryBaseDlg::OnFirst() { GoToPage(m_cmbPage.GetCurSel() > 0, 0, "已经是首页"); }
void CPageQueryBaseDlg::OnPrev() { GoToPage(m_cmbPage.GetCurSel() > 0, m_cmbPage.GetCurSel() - 1, "已经是首页"); }
void CPageQueryBaseDlg::OnNext() {
  // On the last of 5 pages sel is 4 and 4 < 4 fails, so the move is refused; an empty selector
  // gives -1 < -1 and is refused too.
  const int sel = m_cmbPage.GetCurSel();
  GoToPage(sel < m_cmbPage.GetCount() - 1, sel + 1, "已经是末页");
}
void CPageQueryBaseDlg::OnLast() {
  GoToPage(m_cmbPage.GetCurSel() < m_cmbPage.GetCount() - 1, m_cmbPage.GetCount() - 1, "已经是末页");
}

void CPageQueryBaseDlg::OnPageChanged() {
  if (m_list.GetItemCount() == 0) return;
  RunQuery();
}

void CPageQueryBaseDlg::OnPageSizeChanged() {
  if (m_list.GetItemCount() == 0) return;
  // A page number does not carry over to another size: 200 rows make 10 pages of 20 but only 2 of
  // 100, so the query starts again at page 1.
  InitPageCombo();
  RunQuery();
}

void CPageQueryBaseDlg::OnColumns() { ShowColumnSetting(); }

void CPageQueryBaseDlg::OnExport() { ExportToExcel(&m_list); }

// ---- the server's paged query -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPageQueryGessDlg, CPageQueryBaseDlg)
ON_MESSAGE(CQueryBaseDlg::WM_OPTION_COLUMNS_CHANGED, OnColumnsChangedGess)
END_MESSAGE_MAP()

void CPageQueryGessDlg::InitQueryDlg() {
  CPageQueryBaseDlg::InitQueryDlg();
  BuildViewFields();
}

LRESULT CPageQueryGessDlg::OnColumnsChangedGess(WPARAM wParam, LPARAM) {
  // Changes to other column settings are left alone. For its own, the fields are rebuilt before
  // the query that sends them, and the query runs even when the list is empty.
  if (static_cast<int>(wParam) != ColumnSettingId) return 0;
  LoadListColumns();
  BuildViewFields();
  RunQuery();
  return 1;
}

void CPageQueryGessDlg::BuildViewFields() {
  m_viewFields.Clear();
  m_viewFields.Parse(global_func::ListViewFields(gSettingMgr.GetListCfgFile(m_strListName)), 0);
}

void CPageQueryGessDlg::QueryPage(int& pageCount, int& currentPage) {
  Rsp600200 rsp;
  rsp.page_count = rsp.curr_page = 1;
  // Both results stay 1 when the request fails, so DoQuery then resets the selector to a single
  // page.
  pageCount = currentPage = 1;
  if (SendPageQuery(rsp) != 0) return;
  FillList(rsp);
  pageCount = rsp.page_count;
  currentPage = rsp.curr_page;
}

int CPageQueryGessDlg::SendPageQuery(Rsp600200& rsp) {
  Req600200 req;
  req.login_teller_id = req.acct_no = gTradeContext.GetUserId();
  req.login_branch_id = gTradeContext.GetBranchId();
  // no page-size entries (no "paginal_num" codes): 20, the bank e-account customers' size
  req.paginal_num = 20;
  // Three cases: the selected size, the default above when the selector has no selection, and 0
  // for a dialog without the bar.
  if (::IsWindow(m_cmbPageSize.m_hWnd) && m_cmbPageSize.GetCurSel() >= 0)
    req.paginal_num = static_cast<int>(m_cmbPageSize.GetItemData(m_cmbPageSize.GetCurSel()));
  else if (!::IsWindow(m_cmbPageSize.m_hWnd))
    req.paginal_num = 0;
  req.curr_page = ::IsWindow(m_cmbPage.m_hWnd) && m_cmbPage.GetCurSel() >= 0 ? m_cmbPage.GetCurSel() + 1 : 0;
  req.query_id = GetQueryName();
  req.view_fields = m_viewFields;
  for (const auto& [field, value] : GetConditions()) req.conditions.AddCell(0, field, value);
  CString caption;
  GetWindowText(caption);
  return gTradeHandler.PageQuery(req, rsp, static_cast<LPCSTR>(caption), 2);
}

void CPageQueryGessDlg::FillList(const Rsp600200& rsp) {
  if (rsp.rows.GetItemCount() == 0) {
    gTradeContext.MessageBox("查询数据为空", m_hWnd);
    return;
  }
  for (int i = 0; i < rsp.rows.GetItemCount(); ++i) {
    m_list.InsertItem(i, "");
    // Numbers run on across pages, using the answer's own page and size: the first row of page 3
    // at 20 a page is 0 + 2 * 20 + 1 = 41.
    const CString num = IntToCString(i + (rsp.curr_page - 1) * rsp.paginal_num + 1);
    m_list.SetItemTextByID(i, "num", num);
    FillRow(rsp.rows.GetChild(i), i);
  }
}

void CPageQueryGessDlg::FillRow(const CResultNode& row, int index) {
  // The instrument is looked up before the loop because a price column may stand before prod_code;
  // it is empty when prod_code is not among the view fields.
  const std::string product = RowsHaveProduct(GetQueryName()) ? FindRowValue(row, "prod_code") : std::string();
  for (int k = 0; k < m_viewFields.GetItemCount(); ++k) {
    const std::string field = m_viewFields.GetCell(k);
    std::string value = row.GetCell(k);
    FormatCell(value, field, product);
    m_list.SetItemTextByID(index, field, value.c_str());
  }
}

std::string CPageQueryGessDlg::FindRowValue(const CResultNode& row, const std::string& field) const {
  int position = -1;
  for (int k = 0; k < m_viewFields.GetItemCount(); ++k)
    if (m_viewFields.GetCell(k) == field) position = k;
  return position < 0 ? std::string() : row.GetCell(position);
}
