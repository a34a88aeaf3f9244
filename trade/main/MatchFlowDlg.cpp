#include "MatchFlowDlg.h"

#include "CodeTableMgr.h"
#include "NameMgr.h"
#include "DelayReqHandler.h"
#include "EntryFlowDlg.h"
#include "FormatHelper.h"
#include "GlobalFunc.h"
#include "GlobalMsg.h"
#include "LanguageMgr.h"
#include "OrderText.h"
#include "SettingMgr.h"
#include "TradeConst.h"
#include "TradeContext.h"
#include "ZYControlsApp.h"

using namespace ZYNS;

namespace {
std::string Or(const std::string& text, const char* def) { return text.empty() ? std::string(def) : text; }
std::string PriceText(double price, const OrderCommon& o) {
  return o.tradeType.IsDDAorMA() ? std::string("--") : global_func::FormatPriceByInst(price, o.insInfo);
}
}  // namespace

void trade_main::FillMatchFlowCells(CListControl& list, int row, const MatchInfo& m) {
  list.SetItemTextByID(row, "instID", m.insInfo.strCode.c_str());
  list.SetItemTextByID(row, "exchType", global_func::GetTradeTypeText(m.tradeType).c_str());
  list.SetItemTextByID(row, "amount", std::to_string(m.nAmount).c_str());
  list.SetItemTextByID(row, "price", PriceText(m.dPrice, m).c_str());
  list.SetItemTextByID(row, "matchNo", m.strMatchNo.c_str());
  list.SetItemTextByID(row, "matchTime", global_func::FormatTimeText(m.strMatchTime).c_str());
  list.SetItemTextByID(row, "orderNo", m.strOrderNo.c_str());
}

// ---- the matches list -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CMatchFlowDlg, CListBaseDlg)

BEGIN_MESSAGE_MAP(CMatchFlowDlg, CListBaseDlg)
ON_REGISTERED_MESSAGE(global_msg::rec_match_flow, OnRecMatchFlow)
ON_REGISTERED_MESSAGE(global_msg::sys_init, OnSysInit)
ON_NOTIFY(NM_DBLCLK, CListBaseDlg::IDC_LIST, OnDblClkList)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMatchFlowDlg::CMatchFlowDlg(CWnd* pParent) : CListBaseDlg(IDD, pParent) {
  trade_main::AddOrderListTemplates();
  SetListName("MatchFlow");
  SetListId(11);
}

BOOL CMatchFlowDlg::OnInitDialog() {
  CListBaseDlg::OnInitDialog();
  clibc_mgr.Subscribe(global_msg::rec_match_flow, m_hWnd);
  clibc_mgr.Subscribe(global_msg::sys_init, m_hWnd);
  m_bSubscribed = true;
  m_list.SetAutoDeleteItemData(true, &DeleteFlowItem);
  RefreshList();
  return TRUE;
}

void CMatchFlowDlg::AddContextMenuItems(CMenu* menu) {
  if (!menu) return;
  CListBaseDlg::AddContextMenuItems(menu);
  if (::IsWindow(m_list.m_hWnd) && m_list.GetSelectionMark() >= 0)
    menu->AppendMenu(MF_STRING, ID_MENU_VIEW_ORDER, Or(gLanguageMgr.ViewMoreMatch, "查看同一报单下的所有成交单").c_str());
  if (gTradeContext.IsSpdCust()) menu->AppendMenu(MF_STRING, ID_MENU_REFRESH, "刷新");
}

void CMatchFlowDlg::RefreshList() {
  std::vector<MatchInfo> matches;
  gOrderHandler.GetMatchList(matches);
  for (const MatchInfo& m : matches) AddMatch(m);
}

int CMatchFlowDlg::FindRow(const std::string& key) {
  if (!::IsWindow(m_list.m_hWnd)) return -1;
  for (int i = 0, n = m_list.GetItemCount(); i < n; ++i) {
    const auto* item = reinterpret_cast<const st_flow_item*>(m_list.GetItemData(i));
    if (item && item->strKey == key) return i;
  }
  return -1;
}

int CMatchFlowDlg::AddMatch(const MatchInfo& match) {
  if (!::IsWindow(m_list.m_hWnd)) return -1;
  const std::string key = match.strMatchNo + match.strOrderNo;
  if (FindRow(key) >= 0) return -1;
  const int row = m_list.InsertItem(0, "");
  if (row < 0) return -1;
  trade_main::FillMatchFlowCells(m_list, row, match);
  m_list.SetItemData(row, (DWORD_PTR) new st_flow_item{match.insInfo, key, match.strOrderNo, ""});
  m_list.Invalidate(FALSE);
  return row;
}

void CMatchFlowDlg::ShowOrderOfRow(int row) {
  const auto* item = reinterpret_cast<const st_flow_item*>(m_list.GetItemData(row));
  if (!item) return;
  CEntryMatchFlowDlg dlg(nullptr);
  dlg.SetOrderNo(item->strOrderNo);
  dlg.DoModal();
}

LRESULT CMatchFlowDlg::OnRecMatchFlow(WPARAM wParam, LPARAM) {
  const auto* match = reinterpret_cast<const MatchInfo*>(wParam);
  if (match) AddMatch(*match);
  return 0;
}

LRESULT CMatchFlowDlg::OnSysInit(WPARAM, LPARAM) {
  if (::IsWindow(m_list.m_hWnd)) m_list.DeleteAllItems();
  return 1;
}

BOOL CMatchFlowDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case ID_MENU_VIEW_ORDER: {
      const int mark = ::IsWindow(m_list.m_hWnd) ? m_list.GetSelectionMark() : -1;
      if (mark >= 0) ShowOrderOfRow(mark);
      return TRUE;
    }
    case ID_MENU_REFRESH:
      gDelayReqHandler.ReqMatchFlow();
      return TRUE;
    default:
      return CListBaseDlg::OnCommand(wParam, lParam);
  }
}

void CMatchFlowDlg::OnDblClkList(NMHDR* nm, LRESULT* result) {
  if (result) *result = 0;
  const auto* act = reinterpret_cast<const NMITEMACTIVATE*>(nm);
  if (act && act->iItem >= 0) ShowOrderOfRow(act->iItem);
}

void CMatchFlowDlg::OnDestroy() {
  if (m_bSubscribed) {
    clibc_mgr.Unsubscribe(global_msg::rec_match_flow, m_hWnd);
    clibc_mgr.Unsubscribe(global_msg::sys_init, m_hWnd);
    m_bSubscribed = false;
  }
  CListBaseDlg::OnDestroy();
}

// ---- one order with its matches -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEntryMatchFlowDlg, ZYNS::CBaseDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CEntryMatchFlowDlg::CEntryMatchFlowDlg(CWnd* pParent) : CBaseDialog(IDD, pParent, em_option_esc | em_option_enter) {
  trade_main::AddOrderListTemplates();
}

void CEntryMatchFlowDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ORDER_LIST, m_orderList);
  DDX_Control(pDX, IDC_MATCH_LIST, m_matchList);
}

BOOL CEntryMatchFlowDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  for (CMulLanListCtl* list : {&m_orderList, &m_matchList}) {
    list->InitCtrl(list->m_hWnd);  // the skinned border, following theme changes
    global_func::SetListCtrlStyle(list, 24);
  }
  m_orderList.InitColumns(gSettingMgr.GetListCfgFile("EntrFlow"));
  m_matchList.InitColumns(gSettingMgr.GetListCfgFile("MatchFlow"));
  m_orderList.PlaceScrollBars();
  m_matchList.PlaceScrollBars();
  FillData();
  SetLanguage();
  m_mover.Add(GetDlgItem(IDC_ORDER_LABEL)->GetSafeHwnd(), CChildMove::MOVE_TL | CChildMove::MOVE_TR, "", nullptr);
  m_mover.Add(m_orderList.m_hWnd, CChildMove::MOVE_TL | CChildMove::MOVE_TR, "", nullptr);
  m_mover.Add(GetDlgItem(IDC_MATCH_LABEL)->GetSafeHwnd(), CChildMove::MOVE_TL | CChildMove::MOVE_BR, "", nullptr);
  m_mover.Add(m_matchList.m_hWnd, CChildMove::MOVE_TL | CChildMove::MOVE_BR, "", nullptr);
  SubClassChildCtrl(m_hWnd);
  return TRUE;
}

void CEntryMatchFlowDlg::SetLanguage() {
  CConfigMgrVC reader;
  reader.Load2("EntryMatchFlowDlg");
  SetWindowText(reader.GetProperty("title", "同一报单下的所有成交单"));
  ::SetDlgItemTextA(m_hWnd, (int)IDC_ORDER_LABEL, Or(gLanguageMgr.TabTitleEntryFlow, "报单流水").c_str());
  ::SetDlgItemTextA(m_hWnd, (int)IDC_MATCH_LABEL, Or(gLanguageMgr.TabTitleMatchFlow, "成交流水").c_str());
}

void CEntryMatchFlowDlg::FillData() {
  OrderInfo o;
  o.strOrderNo = m_strOrderNo;
  if (!gOrderHandler.FindOrderByOrderNo(o)) {
    o = OrderInfo();
    o.strOrderNo = m_strOrderNo;
  }
  const int row = m_orderList.InsertItem(0, "");
  if (row >= 0) {
    std::string state = gCodeTableMgr.GetCodeDesc(trade_const::kEntrStat, o.strStatus);
    if (state.empty()) state = o.strStatus;
    m_orderList.SetItemTextByID(row, "instID", o.insInfo.strCode.c_str());
    m_orderList.SetItemTextByID(row, "exchType", global_func::GetTradeTypeText(o.tradeType).c_str());
    m_orderList.SetItemTextByID(row, "price", global_func::FormatOrderPrice(o).c_str());
    m_orderList.SetItemTextByID(row, "amount", std::to_string(o.nAmount).c_str());
    m_orderList.SetItemTextByID(row, "remainAmount", std::to_string(o.nRemainAmount).c_str());
    m_orderList.SetItemTextByID(row, "state", state.c_str());
    m_orderList.SetItemTextByID(row, "orderType", global_func::GetOrderTypeText(o.strLocalOrderNo).c_str());
    m_orderList.SetItemTextByID(row, "applyTime", global_func::FormatTimeText(o.strApplyTime).c_str());
    m_orderList.SetItemTextByID(row, "rspMsg", o.strMsg.c_str());
    m_orderList.SetItemTextByID(row, "localOrderNo", o.strLocalOrderNo.c_str());
    m_orderList.SetItemTextByID(row, "orderNo", o.strOrderNo.c_str());
  }
  std::vector<MatchInfo> matches;
  gOrderHandler.GetMatchesOfOrder(matches, m_strOrderNo);
  for (const MatchInfo& m : matches) {
    const int r = m_matchList.InsertItem(0, "");
    if (r >= 0) trade_main::FillMatchFlowCells(m_matchList, r, m);
  }
}

void CEntryMatchFlowDlg::OnSize(UINT nType, int cx, int cy) {
  CBaseDialog::OnSize(nType, cx, cy);
  if (m_mover.GetCount()) m_mover.Move(cx, cy);
}
