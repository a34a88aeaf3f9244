#include "StoreDlg.h"

#include "ConfirmDlg.h"
#include "CustomInfo.h"
#include "EntryFlowDlg.h"
#include "FormatHelper.h"
#include "GlobalMsg.h"
#include "InstMgr.h"
#include "LanguageMgr.h"
#include "OrderText.h"
#include "PosiDlg.h"
#include "QuotationMgr.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "NameMgr.h"
#include "UISettingMgr.h"
#include "UiKit.h"
#include "ZYControlsApp.h"

using namespace ZYNS;

namespace {
std::string Or(const std::string& text, const char* def) { return text.empty() ? std::string(def) : text; }
std::string Grams(int v) { return global_func::FormatMoney(v, 0); }
}  // namespace

IMPLEMENT_DYNAMIC(CStoreDlg, CAutoAdjustScrollCtrlBaseDlg)

BEGIN_MESSAGE_MAP(CStoreDlg, CAutoAdjustScrollCtrlBaseDlg)
ON_REGISTERED_MESSAGE(global_msg::update_store, OnUpdateStore)
ON_MESSAGE(CStoreDlg::IDC_TAKE_DELIVERY, OnTakeDelivery)
ON_NOTIFY(NM_CLICK, CListBaseDlg::IDC_LIST, OnClickList)
ON_NOTIFY(NM_DBLCLK, CListBaseDlg::IDC_LIST, OnDblClkList)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CStoreDlg::CStoreDlg(CWnd* pParent) : CAutoAdjustScrollCtrlBaseDlg(IDD, pParent), m_panel(nullptr) {
  trade_main::AddAccountTemplates();
  SetListName("Store");
  SetListId(COLUMN_PAGE);
  SetBottomCtrl(&m_panel);
}

BOOL CStoreDlg::OnInitDialog() {
  CAutoAdjustScrollCtrlBaseDlg::OnInitDialog();  // columns from "Store", then RefreshList
  clibc_mgr.Subscribe(global_msg::update_store, m_hWnd);
  m_bSubscribed = true;
  // the corner panel with the take-delivery button
  if (m_panel.Create(CScrollPanelDlg::IDD, &m_list)) {
    m_panel.ShowWindow(SW_SHOW);
    m_panel.SetTarget(this);
    const int width = ui_setting_mgr.GetLanguageType() == 1 ? 120 : 60;
    const std::string text = Or(gLanguageMgr.Inventory_TakeDelivery, "提货");
    if (m_btnTake.Create(text.c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, width, 18), &m_panel,
                         IDC_TAKE_DELIVERY)) {
      m_btnTake.InitButton();
      m_panel.AddChild(&m_btnTake);
    }
    m_panel.DoUpdateGDI();
    m_list.SetCornerWnd(&m_panel);
    m_list.SetCornerWndWidth(em_corner_width);
  }
  m_list.PlaceCornerWnd();
  UpdateSize();
  return TRUE;
}

void CStoreDlg::AddContextMenuItems(CMenu* menu) {
  if (!menu) return;
  CListBaseDlg::AddContextMenuItems(menu);
  menu->AppendMenu(MF_STRING, ID_MENU_REFRESH, Or(gLanguageMgr.Refresh, "刷新").c_str());
}

void CStoreDlg::RefreshList() {
  if (!::IsWindow(m_list.m_hWnd)) return;
  m_list.DeleteAllItems();
  int row = 0;
  for (const auto& [ins, s] : gCustomInfo.GetStorageMap()) {
    const int r = m_list.InsertItem(row, "");
    if (r < 0) continue;
    m_list.SetItemTextByID(r, "prod_code", s.insInfo.strCode.c_str());
    m_list.SetItemTextByID(r, "all_amt", Grams(s.s_curr_amt).c_str());
    m_list.SetItemTextByID(r, "useful_amt", Grams(s.s_can_use_amt).c_str());
    m_list.SetItemTextByID(r, "exch_freeze", Grams(s.s_entr_sell_amt).c_str());
    m_list.SetItemTextByID(r, "s_offset_froz", Grams(s.s_offset_froz).c_str());
    ++row;
  }
  m_list.Invalidate(FALSE);
}

bool CStoreDlg::GetOrderFromRow(int row, OrderCommon& order) {
  if (!::IsWindow(m_list.m_hWnd) || row < 0 || row >= m_list.GetItemCount()) return false;
  const InsInfo key((LPCSTR)m_list.GetItemTextByID(row, "prod_code"), gCustomInfo.GetExchType());
  const StorageMap map = gCustomInfo.GetStorageMap();
  auto it = map.find(key);
  if (it == map.end()) return false;
  const StorageInfo& s = it->second;
  order = OrderCommon();
  order.insInfo = s.insInfo;
  order.tradeType = TradeType(TradeType::DIR_SELL, 1);
  order.dPrice2 = s.s_can_use_amt / 1000.0;
  order.nAmount = gInstMgr.ToHands(s.s_can_use_amt, s.insInfo);
  double price = 0;
  if (gQuotationMgr.GetPrice(price, 2, s.insInfo)) order.dPrice = price;
  return true;
}

void CStoreDlg::OnRowClick(int row) {
  OrderCommon order;
  if (row >= 0 && gSettingMgr.IsSystemFlag("ClickUpdateOrder") && GetOrderFromRow(row, order))
    clibc_mgr.Broadcast(global_msg::update_trade, (WPARAM)&order, 0, false);
  if (::IsWindow(m_hWnd)) SetFocus();
}

void CStoreDlg::OnRowDblClick(int row) {
  OrderCommon order;
  if (row >= 0 && gSettingMgr.IsSystemFlag("DbClickUpdateTrade") && GetOrderFromRow(row, order)) {
    clibc_mgr.Broadcast(global_msg::update_trade, (WPARAM)&order, 0, false);
    if (global_func::CompareDouble(order.dPrice, 0.0, 0.001) == 0) {
      trade_main::AccountWarn(trade_main::AccountTips("NoBid1", "当前市场不存在买一价，不允许此操作！"));
      return;
    }
    bool go = true;
    if (gSettingMgr.IsSystemFlag("CovPosiConfirm")) {
      const std::string colon = gLanguageMgr.GetColon();
      char text[1024];
      snprintf(text, sizeof text, "%s%s%s\r\n\r\n%s%s%s%s\r\n%s%s%s\r\n", Or(gLanguageMgr.Inst, "合约代码").c_str(),
               colon.c_str(), order.insInfo.strCode.c_str(), trade_main::AccountTips("SellWeight", "卖出库存重量").c_str(),
               colon.c_str(), global_func::FormatPrice3(order.dPrice2).c_str(), Or(gLanguageMgr.Kg, "千克").c_str(),
               Or(gLanguageMgr.Price, "价格").c_str(), colon.c_str(),
               global_func::FormatPriceByInst(order.dPrice, order.insInfo).c_str());
      CConfirmDlg dlg(nullptr, 1);
      dlg.SetInfo(trade_main::AccountTips("SellStoreConfirm", "卖出库存确认"), text);
      const INT_PTR result = dlg.DoModal();
      const int remind = dlg.IsRemindNextTime() ? 1 : 0;
      if (remind != gSettingMgr.GetSystemInt("CovPosiConfirm")) trade_main::WriteSystemSwitch("CovPosiConfirm", remind);
      go = result == IDOK;
    }
    if (go) {
      Rsp400101 rsp;
      gTradeHandler.Order(rsp, order,
                          global_func::GetTipsShowMode(gSettingMgr.IsSystemFlag("TipsAndFeedBackOrderSucceed"),
                                                       gSettingMgr.IsSystemFlag("TipsAndFeedBackOrderFail")));
    }
  }
  if (::IsWindow(m_hWnd)) SetFocus();
}

void CStoreDlg::OnClickList(NMHDR* nm, LRESULT* result) {
  if (result) *result = 0;
  const auto* act = reinterpret_cast<const NMITEMACTIVATE*>(nm);
  OnRowClick(act ? act->iItem : -1);
}

void CStoreDlg::OnDblClkList(NMHDR* nm, LRESULT* result) {
  if (result) *result = 0;
  const auto* act = reinterpret_cast<const NMITEMACTIVATE*>(nm);
  OnRowDblClick(act ? act->iItem : -1);
}

LRESULT CStoreDlg::OnUpdateStore(WPARAM, LPARAM) {
  RefreshList();
  return 1;
}

LRESULT CStoreDlg::OnTakeDelivery(WPARAM, LPARAM) {
  gTradeContext.SendMsgToMain(global_msg::popup_child_dlg, 21, 0);
  return 1;
}

BOOL CStoreDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ID_MENU_REFRESH && lParam == 0) {
    Req102002 req;
    Rsp102002 rsp;
    gTradeHandler.QueryStorage(req, rsp, 2);
    return TRUE;
  }
  return CAutoAdjustScrollCtrlBaseDlg::OnCommand(wParam, lParam);
}

BOOL CStoreDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && ::IsWindow(m_panel.m_hWnd) &&
      !::IsChild(m_panel.m_hWnd, msg->hwnd)) {
    m_panel.SetFocus();
    return TRUE;
  }
  return CAutoAdjustScrollCtrlBaseDlg::PreTranslateMessage(msg);
}

void CStoreDlg::OnDestroy() {
  HWND self = m_hWnd;
  CAutoAdjustScrollCtrlBaseDlg::OnDestroy();
  if (m_bSubscribed) {
    clibc_mgr.Unsubscribe(global_msg::update_store, self);
    m_bSubscribed = false;
  }
}
