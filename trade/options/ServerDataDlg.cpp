/*
 * Shows the account cache's funds, storage and positions as list pages inside one tabbed window. A
 * page asks for data in RefreshList or QueryNow but draws nothing from the call itself; its cells
 * are filled later, when a subscribed broadcast runs the handler that calls Redraw. Redraw then
 * copies the last reply out of gCustomInfo and writes it by column id. The base class subscribes a
 * page while its window exists and drops the subscription when the window goes. The tabbed window
 * holds the pages as members and creates and destroys their windows itself.
 */
#include "ServerDataDlg.h"

#include <plat/winuser_dlg.h>

#include "AccountTrans.h"
#include "CustomInfo.h"
#include "DelayReqHandler.h"
#include "FormatHelper.h"
#include "GlobalMsg.h"
#include "LanguageMgr.h"
#include "TradeHandler.h"
#include "UiKit.h"
#include "VarietyMgr.h"
#include "ZYControlsApp.h"

namespace {

// One template body serves the three pages: a report list covering the full 300 by 150 dialog
// units. The list carries the base class's IDC_LIST, so the pages differ only in the template id
// passed here.
void AddPageTemplate(UINT id) {
  plat::DialogTemplate t(WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 300, 150, "", 9, "宋体");
  t.add("SysListView32", "", CListBaseDlg::IDC_LIST, WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 0,
        0, 300, 150);
  plat::resource_add(trade_ui::TemplateModule(), RT_DIALOG, MAKEINTRESOURCEA(id), t.bytes());
}

// Read as a number, thousands separators and 2 decimals; an empty text is 0.00.
std::string Money(const std::string& text) { return global_func::FormatNumberStr(text, 2); }

// Language entries can be empty; the built-in text then takes their place, as for the tab titles
// in InitPages.
std::string Text(const std::string& text, const char* def) { return text.empty() ? std::string(def) : text; }

}  // namespace

// ---- page base ----

BEGIN_MESSAGE_MAP(CServerDataPage, CListBaseDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CServerDataPage::CServerDataPage(UINT templateId, CWnd* parent, const char* listName, int listId, UINT refreshId)
    : CListBaseDlg(templateId, parent), m_nRefreshId(refreshId) {
  // The initialiser of a function-local static runs once, so the first page constructed, whichever
  // it is, registers the templates for all three. The ids are the IDD values of the storage,
  // position and fund pages; a further page class needs its own id in this list before it can be
  // created.
  static const bool added = [] {
    for (UINT id : {517u, 518u, 519u}) AddPageTemplate(id);
    return true;
  }();
  (void)added;
  SetListName(listName);
  SetListId(listId);
}

BOOL CServerDataPage::OnInitDialog() {
  CListBaseDlg::OnInitDialog();  // the columns and a first RefreshList
  Subscribe(true);
  // Asks again now that the window is subscribed, so that an answer announced from here on reaches
  // this page. The request made inside the base call went out before Subscribe.
  RefreshList();
  return TRUE;
}

void CServerDataPage::AddContextMenuItems(CMenu* menu) {
  if (!menu) return;
  menu->AppendMenu(MF_STRING, m_nRefreshId, Text(gLanguageMgr.Refresh, "刷新").c_str());
  CListBaseDlg::AddContextMenuItems(menu);
}

BOOL CServerDataPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A menu command arrives with lParam 0, while a control's notification carries the control's
  // window handle there. The test keeps a control that happens to share the id from starting a
  // query.
  if (LOWORD(wParam) == m_nRefreshId && lParam == 0) {
    QueryNow();
    return TRUE;
  }
  return CListBaseDlg::OnCommand(wParam, lParam);
}

void CServerDataPage::OnDestroy() {
  // Subscriptions are keyed by message and m_hWnd, so this has to run while the handle is still
  // valid, before the base class handles the destruction.
  Subscribe(false);
  CListBaseDlg::OnDestroy();
}

// ---- funds ----

BEGIN_MESSAGE_MAP(CServerFundDlg, CServerDataPage)
ON_REGISTERED_MESSAGE(global_msg::update_cust_fund, OnUpdateFund)
ON_REGISTERED_MESSAGE(global_msg::change_surplus, OnChangeSurplus)
END_MESSAGE_MAP()

CServerFundDlg::CServerFundDlg(CWnd* parent) : CServerDataPage(IDD, parent, "ServerFund", 36, IDC_REFRESH) {}

void CServerFundDlg::Subscribe(bool on) {
  for (UINT m : {global_msg::update_cust_fund, global_msg::change_surplus}) {
    if (on)
      ZYNS::clibc_mgr.Subscribe(m, m_hWnd);
    else
      ZYNS::clibc_mgr.Unsubscribe(m, m_hWnd);
  }
}

void CServerFundDlg::RefreshList() {
  gDelayReqHandler.ReqFundSurplus();
  gDelayReqHandler.ReqRisk();
}

int CServerFundDlg::QueryNow() {
  Req102001 req;
  // The reply object is local and ends with this call. What the list shows is read from
  // gCustomInfo in Redraw.
  Rsp102001 rsp;
  return gTradeHandler.QueryFund(req, rsp, 2);
}

// The funds list is a single row, and both redraw paths write to item 0. Either broadcast may come
// first, so the row is made on demand and then reused instead of being rebuilt.
void CServerFundDlg::EnsureRow() {
  if (m_list.GetItemCount() == 0) m_list.InsertItemWithData(0, 0);
}

void CServerFundDlg::RedrawSurplus() {
  if (!m_list.m_hWnd) return;
  EnsureRow();
  const FundInfo fund = gCustomInfo.GetFund();
  m_list.SetItemTextByID(0, "r_surplus", global_func::FormatMoney(fund.GetFloatSurplus(), 2).c_str());
  m_list.SetItemTextByID(0, "f_curr_bal", global_func::FormatMoney(fund.GetCurrBal(), 2).c_str());
  m_list.SetItemTextByID(0, "f_can_use_bal", global_func::FormatMoney(fund.GetCanUseBal(), 2).c_str());
}

void CServerFundDlg::Redraw() {
  if (!m_list.m_hWnd) return;
  // Has to come first: it creates row 0, which the loop below writes into. The three cells it
  // fills come from the cached FundInfo numbers, the others from the texts of the last reply.
  RedrawSurplus();
  const Rsp102001 rsp = gCustomInfo.GetLastFundAnswer();
  // Pairs a list column id with the reply field that feeds it; the names can differ, as with
  // f_can_get_bal and curr_can_get. The pointers lead into the local rsp, which must live until
  // the loop is done.
  const std::pair<const char*, const std::string*> cells[] = {
      {"f_can_get_bal", &rsp.curr_can_get}, {"f_exch_froz_bal", &rsp.exch_froz_bal}, {"f_posi_margin", &rsp.posi_margin},
      {"f_base_margin", &rsp.base_margin},  {"f_take_margin", &rsp.take_margin},     {"f_stor_margin", &rsp.stor_margin},
      {"f_pt_reserve", &rsp.pt_reserve},    {"f_ag_margin", &rsp.ag_margin}};
  for (const auto& c : cells) m_list.SetItemTextByID(0, c.first, Money(*c.second).c_str());
}

LRESULT CServerFundDlg::OnUpdateFund(WPARAM, LPARAM) {
  Redraw();
  return 0;
}

LRESULT CServerFundDlg::OnChangeSurplus(WPARAM wParam, LPARAM) {
  if (wParam) RedrawSurplus();  // the position copy itself is not read
  return 0;
}

// ---- storage ----

BEGIN_MESSAGE_MAP(CServerStoreDlg, CServerDataPage)
ON_REGISTERED_MESSAGE(global_msg::update_store, OnUpdateStore)
END_MESSAGE_MAP()

CServerStoreDlg::CServerStoreDlg(CWnd* parent) : CServerDataPage(IDD, parent, "ServerStore", 35, IDC_REFRESH) {}

void CServerStoreDlg::Subscribe(bool on) {
  if (on)
    ZYNS::clibc_mgr.Subscribe(global_msg::update_store, m_hWnd);
  else
    ZYNS::clibc_mgr.Unsubscribe(global_msg::update_store, m_hWnd);
}

void CServerStoreDlg::RefreshList() { gDelayReqHandler.ReqStorage(); }

int CServerStoreDlg::QueryNow() {
  Req102002 req;
  Rsp102002 rsp;
  return gTradeHandler.QueryStorage(req, rsp, 2);
}

void CServerStoreDlg::Redraw() {
  if (!m_list.m_hWnd) return;
  // The table is rebuilt from nothing, so rows that are no longer in the reply disappear, and a
  // reply without rows leaves the list empty.
  m_list.DeleteAllItems();
  const Rsp102002 rsp = gCustomInfo.GetLastStorageAnswer();
  const CResultTable& t = rsp.storage;
  // List column id first, reply column second: all_amt shows s_curr_amt. These amounts are written
  // as the reply's text, whereas the unit cost goes through Money and the product cell shows a
  // name looked up from the variety id.
  static const std::pair<const char*, const char*> kPlain[] = {
      {"all_amt", "s_curr_amt"},     {"useful_amt", "s_can_use_amt"},   {"can_get_amt", "s_can_get_amt"},
      {"today_in", "s_day_deposit"}, {"today_out", "s_day_draw"},       {"exch_freeze", "s_entr_sell_amt"},
      {"app_freeze_amt", "s_app_froz_amt"}, {"s_offset_froz", "s_offset_froz"}};
  for (int r = 0; r < t.GetRowCount(); ++r) {
    m_list.InsertItemWithData(r, 0);
    m_list.SetItemTextByID(r, "prod_code", gVarietyMgr.GetVarietyName(t.GetString(r, "s_variety_id")).c_str());
    for (const auto& c : kPlain) m_list.SetItemTextByID(r, c.first, t.GetString(r, c.second).c_str());
    m_list.SetItemTextByID(r, "unit_cost", Money(t.GetString(r, "s_unit_cost")).c_str());
  }
}

LRESULT CServerStoreDlg::OnUpdateStore(WPARAM, LPARAM) {
  Redraw();
  return 0;
}

// ---- positions ----

BEGIN_MESSAGE_MAP(CServerPosiDlg, CServerDataPage)
ON_REGISTERED_MESSAGE(global_msg::update_posi, OnUpdatePosi)
END_MESSAGE_MAP()

CServerPosiDlg::CServerPosiDlg(CWnd* parent) : CServerDataPage(IDD, parent, "ServerPosi", 34, IDC_REFRESH) {}

void CServerPosiDlg::Subscribe(bool on) {
  if (on)
    ZYNS::clibc_mgr.Subscribe(global_msg::update_posi, m_hWnd);
  else
    ZYNS::clibc_mgr.Unsubscribe(global_msg::update_posi, m_hWnd);
}

void CServerPosiDlg::RefreshList() { gDelayReqHandler.ReqDeferForward(); }

int CServerPosiDlg::QueryNow() {
  Req102000 req;
  req.oper_flag = 1;
  Rsp102000 rsp;
  return gTradeHandler.QueryPosi(req, rsp, 2);
}

void CServerPosiDlg::Redraw() {
  if (!m_list.m_hWnd) return;
  m_list.DeleteAllItems();
  const Rsp102000 rsp = gCustomInfo.GetLastPosiAnswer();
  const CResultTable& t = rsp.defer;
  // One string serves two lookups: as it stands it is the list's column id, and with "td_" in
  // front it is the reply's column, so long_amt is read from td_long_amt. A changed spelling here
  // affects both sides, and a column whose two names differ by more than the prefix cannot go into
  // these arrays.
  static const char* const kPlain[] = {"prod_code",          "long_amt",           "short_amt",         "can_use_long",
                                       "can_use_short",      "day_open_long",      "day_open_short",    "day_cov_long",
                                       "day_cov_short",      "day_deli_long",      "day_deli_short",    "day_cov_long_froz",
                                       "day_cov_short_froz", "day_deli_long_forz", "day_deli_short_forz"};
  static const char* const kMoney[] = {"long_open_avg_price", "short_open_avg_price", "long_posi_avg_price",
                                       "short_posi_avg_price", "long_margin", "short_margin", "last_settle_price"};
  for (int r = 0; r < t.GetRowCount(); ++r) {
    m_list.InsertItemWithData(r, 0);
    for (const char* c : kPlain) m_list.SetItemTextByID(r, c, t.GetString(r, std::string("td_") + c).c_str());
    for (const char* c : kMoney) m_list.SetItemTextByID(r, c, Money(t.GetString(r, std::string("td_") + c)).c_str());
  }
}

LRESULT CServerPosiDlg::OnUpdatePosi(WPARAM, LPARAM) {
  Redraw();
  return 0;
}

// ---- the tabbed window ----

BEGIN_MESSAGE_MAP(CCurCustomDataDlg, CTabDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CCurCustomDataDlg::CCurCustomDataDlg(CWnd* parent) : CTabDlg(parent), m_posi(this), m_store(this), m_fund(this) {
  trade_ui::AddTemplateOnce(IDD, [] {
    return plat::DialogTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN | DS_SETFONT, 0, 0, 0,
                                420, 220, "即时资金库存及持仓", 9, "宋体");
  });
}

BOOL CCurCustomDataDlg::OnInitDialog() {
  CTabDlg::OnInitDialog();
  InitPages();
  SetWindowText(Text(gLanguageMgr.CustomInfo, "即时资金库存及持仓").c_str());
  return TRUE;
}

void CCurCustomDataDlg::InitPages() {
  // The order of this table decides the order in which pages are added: funds, storage, positions.
  // It is independent of the member order in the class.
  const struct {
    CServerDataPage* page;
    UINT id;
    const std::string* title;
    const char* def;
  } pages[] = {{&m_fund, CServerFundDlg::IDD, &gLanguageMgr.TabTitleFund, "资金"},
               {&m_store, CServerStoreDlg::IDD, &gLanguageMgr.TabTitleStore, "库存"},
               {&m_posi, CServerPosiDlg::IDD, &gLanguageMgr.TabTitlePosi, "持仓"}};
  for (const auto& p : pages) {
    // A page whose window cannot be created is left out, and the remaining ones are still added.
    if (!p.page->Create(p.id, this)) continue;
    p.page->SetWindowText(Text(*p.title, p.def).c_str());
    AddPage(p.page);
  }
  SelectCfgPage();
  UpdateSize();
}

void CCurCustomDataDlg::OnDestroy() {
  CTabDlg::OnDestroy();
  // The pages are members, so their windows are destroyed here but the objects are not deleted.
  // IsWindow skips a page that was never created or is already gone. Destroying a page's window
  // also runs its OnDestroy, which ends its subscriptions.
  for (CWnd* p : {static_cast<CWnd*>(&m_fund), static_cast<CWnd*>(&m_store), static_cast<CWnd*>(&m_posi)})
    if (::IsWindow(p->m_hWnd)) p->DestroyWindow();
}
