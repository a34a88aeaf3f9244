/*
 * Runs the options window from one table, kRows, which describes both the tree and the pages
 * behind it. BuildTree turns rows into tree items carrying the page id; selecting a leaf comes
 * back through OnNotify to ShowPage, which takes the page from m_pages or has CreatePage make it.
 * m_pages owns the page objects and m_pCurPage points at the visible one, or is null. A page must
 * pass CheckInput before it is left, and OK relies on that when it saves all pages made so far.
 */
#include "OptionSettingDlg.h"

#include "ConfigMgr.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "LanguageMgr.h"
#include "NameMgr.h"
#include "OptionEntryFlowDlg.h"
#include "OptionQuotationDlg.h"
#include "OptionSelInstDlg.h"
#include "OptionStopPLSettingDlg.h"
#include "OptionSystemDlg.h"
#include "OptionTipsAndFeedBackDlg.h"
#include "OptionTradeDlg.h"
#include "SetColumnDlg.h"
#include "TradeModule.h"

namespace {
enum { kFixed = 0, kOption = 1, kMenu = 2 };
// A kNoItem row has no place in the tree, yet its page can still be opened by id through ShowPage.
enum { kRoot = -1, kNoItem = -2 };

// The list names of the column pages.
const char kQtSel[] = "QtSel", kEntrFlow[] = "EntrFlow", kMatchFlow[] = "MatchFlow", kPosi[] = "Posi",
           kStore[] = "Store", kFund[] = "Fund", kPreOrder[] = "PreOrder", kAcctEntrFlow[] = "AcctEntrFlow",
           kAcctMatchFlow[] = "AcctMatchFlow", kAcctDeferPosiDetail[] = "AcctDeferPosiDetail",
           kAcctFundAutoInOutFlow[] = "AcctFundAutoInOutFlow", kAcctEntrFlowHis[] = "AcctEntrFlowHis",
           kAcctMatchFlowHis[] = "AcctMatchFlowHis", kAcctDeferPosiHis[] = "AcctDeferPosiHis",
           kAcctStorageHis[] = "AcctStorageHis", kAcctFundFlow[] = "AcctFundFlow", kAcctFundHis[] = "AcctFundHis",
           kAcctFundAutoInOutFlowAll[] = "AcctFundAutoInOutFlowAll", kAcctFareDetail[] = "AcctFareDetail",
           kDeliveryQt[] = "DeliveryQt", kContractDetails[] = "ContractDetails", kTakeGood[] = "TakeGood",
           kServerPosi[] = "ServerPosi", kServerStore[] = "ServerStore", kServerFund[] = "ServerFund",
           kQueryForceCosOrder[] = "QueryForceCosOrder";

// FindRow uses the id as an index, so row n must carry id n. A parent must also stand before its
// children, because BuildTree looks it up among the items already inserted.
const COptionSettingDlg::PageRow kRows[] = {
    {0, kRoot, kFixed, nullptr, "系统", 0, nullptr},
    {1, kRoot, kOption, "Trade", "下单", 0, nullptr},
    {2, kRoot, kOption, "EntryFlow", "报单流水", 0, nullptr},
    {3, kRoot, kOption, "Qt", "行情", 0, nullptr},
    {4, kRoot, kOption, "OptionalInst", "自选合约", 0, nullptr},
    {5, kRoot, kOption, "Tips", "提示及反馈", 0, nullptr},
    {6, kNoItem, kFixed, nullptr, "", 0, nullptr},
    {7, kRoot, kOption, "ListSetting", "表格设置", 0, nullptr},
    {8, 7, kOption, "MainForm", "主界面", 0, nullptr},
    {9, kNoItem, kFixed, nullptr, "", 0, kQtSel},
    {10, 8, kOption, "EntryFlow", "报单流水", 0, kEntrFlow},
    {11, 8, kOption, "MatchFlow", "成交流水", 0, kMatchFlow},
    {12, 8, kOption, "Posi", "持仓", 0, kPosi},
    {13, 8, kOption, "Store", "库存", 0, kStore},
    {14, 8, kOption, "Fund", "资金", 0, kFund},
    {15, kNoItem, kFixed, nullptr, "", 0, kPreOrder},
    {16, 7, kMenu, "TodData", "当日数据查询", 0, nullptr},
    {17, 16, kMenu, "TodOrders", "委托/申报查询", 0, kAcctEntrFlow},
    {18, 16, kMenu, "TodDeals", "成交查询", 0, kAcctMatchFlow},
    {19, 16, kMenu, "TodPosiDetails", "延期持仓明细查询", 24, kAcctDeferPosiDetail},
    {20, 16, kMenu, "TodFundTransfer", "保证金转账明细查询", 25, kAcctFundAutoInOutFlow},
    {21, 7, kMenu, "HisDataInquery", "历史数据查询", 0, nullptr},
    {22, 21, kMenu, "HisOrders", "委托/申报查询", 0, kAcctEntrFlowHis},
    {23, 21, kMenu, "HisDeals", "成交查询", 0, kAcctMatchFlowHis},
    {24, 21, kMenu, "HisPosi", "延期持仓查询", 28, kAcctDeferPosiHis},
    {25, 21, kMenu, "HisStore", "库存查询", 29, kAcctStorageHis},
    {26, 21, kMenu, "HisFundTransfer", "资金变动流水查询", 30, kAcctFundFlow},
    {27, 21, kMenu, "HisFund", "资金查询", 31, kAcctFundHis},
    {28, 21, kFixed, nullptr, "出入金流水查询", 108, kAcctFundAutoInOutFlowAll},
    {29, 21, kOption, "RiskFare", "费用明细", 32, kAcctFareDetail},
    {30, 7, kOption, "Other", "其它", 0, nullptr},
    {31, 30, kOption, "OtherDQt", "交收行情", 0, kDeliveryQt},
    {32, 30, kOption, "OtherContrancts", "合约代码详情", 0, kContractDetails},
    {33, 30, kOption, "OtherTakeGood", "提货", 0, kTakeGood},
    {34, 30, kOption, "OtherPosi", "持仓", 0, kServerPosi},
    {35, 30, kOption, "OtherStore", "库存", 0, kServerStore},
    {36, 30, kOption, "OtherFund", "资金", 0, kServerFund},
    {37, 30, kOption, "OtherForceCosOrder", "强平单", 0, kQueryForceCosOrder},
};
// Guards the number of rows only; their order and ids have to be kept right by hand.
static_assert(sizeof kRows / sizeof kRows[0] == COptionSettingDlg::kPageCount);

// The menu text of key as CLanguageMgr loaded it, or def.
std::string MenuText(const char* key, const char* def) {
// TextKeys.inc is a list of LANG_TEXT entries, and each one expands here to an if that compares
// its key. Entries of other sections never match; an empty loaded text gives def, and so does a
// key that is not in the list.
#define LANG_TEXT(section, member, k, d) \
  if (std::string(#section) == "Menu" && !strcmp(key, k)) return gLanguageMgr.member.empty() ? def : gLanguageMgr.member;
#include "TextKeys.inc"
#undef LANG_TEXT
  return def;
}
}  // namespace

const COptionSettingDlg::PageRow* COptionSettingDlg::PageTable() { return kRows; }

const COptionSettingDlg::PageRow* COptionSettingDlg::FindRow(int id) {
  // Ids outside 0 to 37 give null, which the callers below take as "no page".
  return id >= 0 && id < kPageCount ? &kRows[id] : nullptr;
}

BEGIN_MESSAGE_MAP(COptionSettingDlg, ZYNS::CBaseDialog)
ON_MESSAGE(WM_OPTION_PAGE_MODIFIED, OnPageModified)
ON_WM_DESTROY()
END_MESSAGE_MAP()

COptionSettingDlg::COptionSettingDlg(CWnd* pParent) : CBaseDialog(IDD, pParent, em_option_esc | em_option_notify) { trade_options::AddOptionWindowTemplates(); }

// Usually OnDestroy has emptied the map already; this call covers an object whose window was never
// created or never received WM_DESTROY.
COptionSettingDlg::~COptionSettingDlg() { DestroyPages(); }

void COptionSettingDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TREE, m_tree);
  DDX_Control(pDX, IDC_APPLY, m_btnApply);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Control(pDX, IDC_FRAME, m_frame);
}

COptionBaseDlg* COptionSettingDlg::GetPage(int id) const {
  auto it = m_pages.find(id);
  return it == m_pages.end() ? nullptr : it->second;
}

BOOL COptionSettingDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SubClassChildCtrl(m_hWnd);
  // Apply starts disabled, before BuildTree selects the first item and so brings up the first
  // page.
  m_btnApply.EnableWindow(FALSE);
  DoUpdateGDI();
  BuildTree();
  return FALSE;  // the tree has the focus
}

void COptionSettingDlg::BuildTree() {
  CConfigMgrVC reader;
  reader.Load2("OptionSetting");
  std::map<int, HTREEITEM> items;
  for (const PageRow& row : kRows) {
    if (row.parent == kNoItem) continue;
    // A row with a privilege number appears only if the check passes: row 19 depends on 24, while
    // row 17 has 0 and is not tested.
    if (row.privilege && !IsMenuPrivilegeVaild(row.privilege)) continue;
    HTREEITEM parent = TVI_ROOT;
    if (row.parent != kRoot) {
      auto it = items.find(row.parent);
      // A child whose parent got no item is dropped too, instead of ending up at the root.
      if (it == items.end()) continue;
      parent = it->second;
    }
    std::string text = row.text;
    // Fixed rows have a null key and keep the table text, so neither lookup is called for them.
    if (row.source == kOption)
      text = (LPCTSTR)reader.GetProperty(row.key, row.text);
    else if (row.source == kMenu)
      text = MenuText(row.key, row.text);
    HTREEITEM item = m_tree.InsertItem(text.c_str(), parent, TVI_LAST);
    m_tree.SetItemData(item, static_cast<DWORD_PTR>(row.id));
    items[row.id] = item;
  }
  // The selection change this causes reaches OnNotify, which opens the page of the first item if
  // it is a leaf.
  if (HTREEITEM first = m_tree.GetRootItem()) m_tree.SelectItem(first);
  m_tree.SetFocus();
}

UINT COptionSettingDlg::TemplateOf(int id) {
  const PageRow* row = FindRow(id);
  if (!row) return 0;
  // Column pages share one template and differ by list name. This test comes first because their
  // ids, 9 and up, lie outside kTemplates.
  if (row->list) return CSetColumnDlg::IDD;
  // Indexed by page id 0 to 6. The order must match the switch in NewPage, since CreatePage builds
  // the window of one from the template of the other.
  static const UINT kTemplates[] = {COptionSystemDlg::IDD,          COptionTradeDlg::IDD,
                                    COptionEntryFlowDlg::IDD,       COptionQuotationDlg::IDD,
                                    COptionSelInstDlg::IDD,         COptionTipsAndFeedBackDlg::IDD,
                                    COptionStopPLSettingDlg::IDD};
  return id < 7 ? kTemplates[id] : 0;
}

int COptionSettingDlg::NotifyOf(int id) {
  const PageRow* row = FindRow(id);
  if (!row) return 0;
  // All column pages send the same notification id. A result of 0 means the page gets no id, which
  // pages such as the favourites page test before they broadcast.
  if (row->list) return WM_OPTION_COLUMNS_CHANGED;
  switch (id) {
    case 1: return WM_OPTION_DEFER_MODE_CHANGED;
    case 2: return WM_OPTION_ACTIVE_ORDER_CHANGED;
    case 4: return static_cast<int>(global_msg::sel_inst_change);
    default: return 0;
  }
}

COptionBaseDlg* COptionSettingDlg::NewPage(int id) {
  const PageRow* row = FindRow(id);
  if (!row) return nullptr;
  if (row->list) {
    auto* page = new CSetColumnDlg(nullptr);
    // The list name tells this page which table's columns it edits, so it is set before the window
    // is created.
    page->SetParam(row->list, "");
    return page;
  }
  switch (id) {
    case 0: return new COptionSystemDlg(nullptr);
    case 1: return new COptionTradeDlg(nullptr);
    case 2: return new COptionEntryFlowDlg(nullptr);
    case 3: return new COptionQuotationDlg(nullptr);
    case 4: return new COptionSelInstDlg(nullptr);
    case 5: return new COptionTipsAndFeedBackDlg(nullptr);
    case 6: return new COptionStopPLSettingDlg(nullptr);
    default: return nullptr;  // a group
  }
}

COptionBaseDlg* COptionSettingDlg::CreatePage(int id) {
  const UINT tmpl = TemplateOf(id);
  // Groups such as id 7 have template 0, so no object is made for them.
  COptionBaseDlg* page = tmpl ? NewPage(id) : nullptr;
  if (!page) return nullptr;
  const int notify = NotifyOf(id);
  // Set before Create, so the id is already there while the page initialises.
  page->SetNotifyId(notify);
  if (!page->Create(tmpl, this)) {
    // The page is not in m_pages yet, so it is deleted here; the next ShowPage of this id tries
    // again.
    delete page;
    return nullptr;
  }
  page->SetPageId(id);
  m_pages[id] = page;
  CRect rc;
  m_frame.GetWindowRect(&rc);
  // The page is a child of this dialog and needs client coordinates. A frame at (200,10) of 400 by
  // 300 gives a page at (205,25) of 390 by 277, inside the border and below the caption.
  ScreenToClient(&rc);
  // above the frame, which is drawn first
  ::SetWindowPos(page->m_hWnd, HWND_TOP, rc.left + 5, rc.top + 15, rc.Width() - 10, rc.Height() - 23, 0);
  return page;
}

// Depth-first search: the item, then its children, then its next siblings. A null start, as for a
// leaf's children, ends at once with null.
HTREEITEM COptionSettingDlg::FindItem(HTREEITEM item, int id) {
  for (; item; item = m_tree.GetNextSiblingItem(item)) {
    if (static_cast<int>(m_tree.GetItemData(item)) == id) return item;
    if (HTREEITEM found = FindItem(m_tree.GetChildItem(item), id)) return found;
  }
  return nullptr;
}

int COptionSettingDlg::ShowPage(int id) {
  if (m_pCurPage) {
    // A refusal returns before anything is hidden, so the page with the bad input stays on screen.
    if (!m_pCurPage->CheckInput()) return 0;
    m_pCurPage->ShowWindow(SW_HIDE);
    m_pCurPage = nullptr;
    m_btnApply.EnableWindow(FALSE);
  }
  if (COptionBaseDlg* page = GetPage(id))
    m_pCurPage = page;
  else
    m_pCurPage = CreatePage(id);
  if (m_pCurPage) {
    // Pages keep their edits while hidden, so Apply is enabled again when the user returns to one
    // that was modified.
    if (m_pCurPage->IsModified()) m_btnApply.EnableWindow(TRUE);
    m_pCurPage->ShowWindow(SW_SHOW);
  }
  HTREEITEM item = FindItem(m_tree.GetRootItem(), id);
  // Selecting another item sends a selection change that enters ShowPage again with the same id.
  // That inner call finds the item already selected, so it goes no deeper. For id 9, which has no
  // item, the page is shown and the result is 0.
  return item ? m_tree.SelectItem(item) : 0;
}

BOOL COptionSettingDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->idFrom == IDC_TREE && hdr->code == TVN_SELCHANGEDA) {
    HTREEITEM item = m_tree.GetSelectedItem();
    // Items with children are groups; selecting one leaves the present page where it is.
    if (item && !m_tree.ItemHasChildren(item)) ShowPage(static_cast<int>(m_tree.GetItemData(item)));
    *pResult = 0;
    return TRUE;
  }
  return CBaseDialog::OnNotify(wParam, lParam, pResult);
}

BOOL COptionSettingDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_APPLY && HIWORD(wParam) == BN_CLICKED) {
    OnApply();
    return TRUE;
  }
  return CBaseDialog::OnCommand(wParam, lParam);
}

void COptionSettingDlg::OnApply() {
  if (!m_pCurPage || !m_pCurPage->CheckInput()) return;
  // Saving comes before the flag is touched, because the stop page's SaveSetting tests
  // m_bModified.
  m_pCurPage->SaveSetting();
  m_pCurPage->SetModifiedFlag();
  m_btnApply.EnableWindow(FALSE);
}

void COptionSettingDlg::OnOK() {
  // Only the visible page needs checking, since each hidden one passed CheckInput when it was
  // left. Pages never opened are not in m_pages and are not saved.
  if (m_pCurPage && !m_pCurPage->CheckInput()) return;
  for (auto& [id, page] : m_pages) page->SaveSetting();
  CBaseDialog::OnOK();
}

LRESULT COptionSettingDlg::OnPageModified(WPARAM, LPARAM) {
  m_btnApply.EnableWindow(TRUE);
  return 1;
}

void COptionSettingDlg::DoUpdateGDI() {
  if (::IsWindow(m_tree.m_hWnd)) {
    // With no colour property loaded the tree keeps its present colour.
    if (const ZYNS::CColorProperty* c = ZYNS::gdi_mgr.GetColorProperty(0)) m_tree.SetBkColor(c->GetColor());
    if (const ZYNS::CColorProperty* c = ZYNS::gdi_mgr.GetColorProperty(1)) m_tree.SetTextColor(c->GetColor());
  }
  CBaseDialog::DoUpdateGDI();
}

void COptionSettingDlg::DestroyPages() {
  for (auto& [id, page] : m_pages) {
    // The window goes before its object. Clearing the map and the pointer afterwards makes a
    // second call do nothing.
    if (::IsWindow(page->m_hWnd)) page->DestroyWindow();
    delete page;
  }
  m_pages.clear();
  m_pCurPage = nullptr;
}

void COptionSettingDlg::OnDestroy() {
  // Runs while the page windows still exist, because a parent gets WM_DESTROY before its children
  // do.
  DestroyPages();
  CBaseDialog::OnDestroy();
}
