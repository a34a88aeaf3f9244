#include "EntryFlowDlg.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "CodeTableMgr.h"
#include "ConfirmDlg.h"
#include "DelayReqHandler.h"
#include "DialogTemplates.h"
#include "FlowLayout.h"
#include "FormatHelper.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "LanguageMgr.h"
#include "ModifyOrderDlg.h"
#include "OrderText.h"
#include "SettingMgr.h"
#include "TipsHandler.h"
#include "TradeConst.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "UiKit.h"
#include "BroadcastHandler.h"
#include "ZYControlsApp.h"

using namespace ZYNS;

namespace {

std::string Tips(const char* key, const char* def) { return gLanguageMgr.GetTips(key, def); }
void Warn(const std::string& text) { gTradeContext.MessageBox(text.c_str(), gTradeContext.GetMainWnd()); }
std::string Or(const std::string& text, const char* def) { return text.empty() ? std::string(def) : text; }
COLORREF ThemeColor(int id) { return GetThemeColor(id, 0); }
bool IsValid(const std::string& status) { return global_func::IsOrderStatusInFilter(status, 1); }
std::string StateText(const std::string& status) {
  const std::string d = gCodeTableMgr.GetCodeDesc(trade_const::kEntrStat, status);
  return d.empty() ? status : d;
}
std::string Int(int v) { return std::to_string(v); }

// The cells of an order row and of a match row, by column id.
void OrderCells(const OrderInfo& o, ZYNS::TreeTexts& out) {
  out["instID"] = o.insInfo.strCode;
  out["exchType"] = global_func::GetTradeTypeText(o.tradeType);
  out["price"] = global_func::FormatOrderPrice(o);
  out["amount"] = Int(o.nAmount);
  out["remainAmount"] = Int(o.nRemainAmount);
  out["state"] = StateText(o.strStatus);
  out["orderType"] = global_func::GetOrderTypeText(o.strLocalOrderNo);
  out["applyTime"] = global_func::FormatTimeText(o.strApplyTime);
  out["rspMsg"] = o.strMsg;
  out["localOrderNo"] = o.strLocalOrderNo;
  out["orderNo"] = o.strOrderNo;
}
void MatchCells(const MatchInfo& m, ZYNS::TreeTexts& out) {
  out["instID"] = m.insInfo.strCode;
  out["exchType"] = global_func::GetTradeTypeText(m.tradeType);
  out["amount"] = Int(m.nAmount);
  out["price"] = global_func::FormatPriceByInst(m.dPrice, m.insInfo);
  out["matchNo"] = m.strMatchNo;
  out["matchTime"] = global_func::FormatTimeText(m.strMatchTime);
}

}  // namespace

// The records of rows added together, orders first, then matches; a row's cells are formatted
// from its record when the list first shows or reads them. An order's match rows are made when
// first needed from the store's matches of the order among the first matchCount stored, those
// there were when the rows were added (the store only appends).
struct CEntryFlowDlg::FlowRows : ZYNS::TreeTextSource {
  std::vector<OrderInfo> orders;
  size_t matchCount = 0;
  std::vector<MatchInfo> matches;
  void FillTexts(size_t index, ZYNS::TreeTexts& out) const override {
    if (index < orders.size())
      OrderCells(orders[index], out);
    else if (index - orders.size() < matches.size())
      MatchCells(matches[index - orders.size()], out);
  }
  void MakeChildren(size_t index, std::vector<ZYNS::TreeChild>& out) const override {
    if (index >= orders.size() || matchCount == 0) return;
    auto rows = std::make_shared<FlowRows>();
    gOrderHandler.GetMatchesOfOrder(rows->matches, orders[index].strOrderNo, matchCount);
    for (size_t k = 0; k < rows->matches.size(); ++k) {
      const MatchInfo& m = rows->matches[k];
      out.push_back({rows, k, (DWORD_PTR) new st_flow_item{m.insInfo, m.strLocalOrderNo, m.strOrderNo, ""}});
    }
  }
};

void DeleteFlowItem(DWORD_PTR data) { delete reinterpret_cast<st_flow_item*>(data); }

void trade_main::WriteSystemSwitch(const char* key, int value) {
  gSettingMgr.SetSystemInt(key, value);
  ::WritePrivateProfileStringA("System", key, std::to_string(value).c_str(), gSettingMgr.GetUserCfgFile().c_str());
}

void trade_main::AddOrderListTemplates() {
  const DWORD vis = WS_CHILD | WS_VISIBLE;
  const DWORD panel = WS_CHILD | DS_SETFONT | DS_CONTROL | WS_CLIPCHILDREN;
  trade_ui::AddTemplateOnce(CEntryFlowDlg::IDD, [vis, panel] {
    plat::DialogTemplate t(panel, 0, 0, 0, 400, 150, "", 9, "宋体");
    t.add("SysListView32", "", CListBaseDlg::IDC_LIST,
          vis | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | LVS_OWNERDATA, 0, 0, 360, 150)
        .add("Button", "撤单", CEntryFlowDlg::IDC_CANCEL_ORDER, vis | WS_TABSTOP | BS_PUSHBUTTON, 365, 0, 35, 50)
        .add("Button", "全撤", CEntryFlowDlg::IDC_CANCEL_ALL, vis | WS_TABSTOP | BS_PUSHBUTTON, 365, 50, 35, 50)
        .add("Button", "改单", CEntryFlowDlg::IDC_MODIFY, vis | WS_TABSTOP | BS_PUSHBUTTON, 365, 100, 35, 50);
    return t;
  });
  trade_ui::AddTemplateOnce(113, [vis, panel] {
    plat::DialogTemplate t(panel, 0, 0, 0, 400, 150, "", 9, "宋体");
    t.add("SysListView32", "", CListBaseDlg::IDC_LIST,
          vis | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED, 0, 0, 400, 150);
    return t;
  });
  trade_ui::AddTemplateOnce(CEntryFlowCtrlDlg::IDD, [vis] {
    plat::DialogTemplate t(WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 180, 12, "", 9, "宋体");
    t.add("Button", "有效单", CEntryFlowCtrlDlg::IDC_VALID, vis | WS_TABSTOP | BS_RADIOBUTTON, 5, 1, 40, 10)
        .add("Button", "无效单", CEntryFlowCtrlDlg::IDC_INVALID, vis | WS_TABSTOP | BS_RADIOBUTTON, 48, 1, 40, 10)
        .add("Button", "成交单", CEntryFlowCtrlDlg::IDC_MATCH, vis | WS_TABSTOP | BS_RADIOBUTTON, 91, 1, 40, 10)
        .add("Button", "全部", CEntryFlowCtrlDlg::IDC_ALL, vis | WS_TABSTOP | BS_RADIOBUTTON, 134, 1, 34, 10);
    return t;
  });
  trade_ui::AddTemplateOnce(112, [vis] {
    plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT, 0, 0, 0, 420, 240,
                           "同一报单下的所有成交单", 9, "宋体");
    t.add("Static", "报单流水", 1061, vis, 5, 4, 410, 10)
        .add("SysListView32", "", 1102, vis | WS_BORDER | LVS_REPORT | LVS_OWNERDRAWFIXED, 5, 16, 410, 56)
        .add("Static", "成交流水", 1063, vis, 5, 76, 410, 10)
        .add("SysListView32", "", 1101, vis | WS_BORDER | LVS_REPORT | LVS_OWNERDRAWFIXED, 5, 88, 410, 146);
    return t;
  });
  trade_ui::AddTemplateOnce(119, [vis] {
    plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME, 0, 0, 0, 160, 84, "改单", 9,
                           "宋体");
    t.add("Static", "手数", 1008, vis | SS_RIGHT | SS_CENTERIMAGE, 4, 8, 30, 13)
        .add("ScrollEditEx", "", 1019, vis | WS_TABSTOP, 38, 8, 60, 13)
        .add("Static", "价格", 1009, vis | SS_RIGHT | SS_CENTERIMAGE, 4, 28, 30, 13)
        .add("ScrollEditEx", "", 1020, vis | WS_TABSTOP, 38, 28, 60, 13)
        .add("Static", "", 1010, vis | SS_CENTERIMAGE, 102, 24, 56, 10)
        .add("Static", "", 1012, vis | SS_CENTERIMAGE, 102, 35, 56, 10)
        .add("Button", "确定", IDOK, vis | WS_TABSTOP | BS_DEFPUSHBUTTON, 30, 60, 44, 16)
        .add("Button", "取消", IDCANCEL, vis | WS_TABSTOP | BS_PUSHBUTTON, 86, 60, 44, 16);
    return t;
  });
}

// ---- the filter bar -------------------------------------------------------------------------

namespace {
const UINT kFilterIds[4] = {CEntryFlowCtrlDlg::IDC_VALID, CEntryFlowCtrlDlg::IDC_INVALID, CEntryFlowCtrlDlg::IDC_MATCH,
                            CEntryFlowCtrlDlg::IDC_ALL};
const int kFilterOf[4] = {1, 2, 3, 0};
}  // namespace

BEGIN_MESSAGE_MAP(CEntryFlowCtrlDlg, ZYNS::CBaseDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CEntryFlowCtrlDlg::CEntryFlowCtrlDlg(CWnd* pParent) : CBaseDialog(IDD, pParent, em_option_esc | em_option_enter) {
  trade_main::AddOrderListTemplates();
}

void CEntryFlowCtrlDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  for (int i = 0; i < 4; ++i) DDX_Control(pDX, kFilterIds[i], m_btn[i]);
}

ZYNS::CRadioBtn* CEntryFlowCtrlDlg::GetButton(UINT id) {
  for (int i = 0; i < 4; ++i)
    if (kFilterIds[i] == id) return &m_btn[i];
  return nullptr;
}

int CEntryFlowCtrlDlg::GetMarkedFilter() {
  for (int i = 0; i < 4; ++i)
    if (m_btn[i].GetCheck()) return kFilterOf[i];
  return -1;
}

BOOL CEntryFlowCtrlDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  for (auto& b : m_btn) b.InitButton();
  DoUpdateGDI();
  SetLanguage();
  Mark(IDC_VALID);
  Layout();
  return TRUE;
}

void CEntryFlowCtrlDlg::DoUpdateGDI() {
  CBaseDialog::DoUpdateGDI();
  const CFontProperty* f = gdi_mgr.GetFontProperty(13);
  for (auto& b : m_btn) {
    if (f) b.SetFont(f->GetFont());
    if (::IsWindow(b.m_hWnd)) b.Invalidate(FALSE);
  }
}

void CEntryFlowCtrlDlg::SetLanguage() {
  const std::string texts[4] = {Or(gLanguageMgr.ValidOrder, "有效单"), Or(gLanguageMgr.InvalidOrder, "无效单"),
                                Or(gLanguageMgr.MatchOrder, "成交单"), Or(gLanguageMgr.AllOrder, "全部")};
  for (int i = 0; i < 4; ++i)
    if (::IsWindow(m_btn[i].m_hWnd)) m_btn[i].SetWindowText(texts[i].c_str());
}

void CEntryFlowCtrlDlg::Mark(UINT id) {
  for (int i = 0; i < 4; ++i) {
    m_btn[i].SetCheck(kFilterIds[i] == id ? 1 : 0);
    if (::IsWindow(m_btn[i].m_hWnd)) m_btn[i].Invalidate(FALSE);
  }
}

BOOL CEntryFlowCtrlDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  for (int i = 0; i < 4; ++i) {
    if (kFilterIds[i] != id || HIWORD(wParam) != BN_CLICKED) continue;
    if (m_pOwner && ::IsWindow(m_pOwner->m_hWnd))
      ::SendMessageA(m_pOwner->m_hWnd, CEntryFlowDlg::WM_FILTER_CHANGED, (WPARAM)kFilterOf[i], 0);
    Mark(id);
    return TRUE;
  }
  return CBaseDialog::OnCommand(wParam, lParam);
}

BOOL CEntryFlowCtrlDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && m_pOwner && ::IsWindow(m_pOwner->m_hWnd)) {
    ::SetFocus(m_pOwner->m_hWnd);
    return TRUE;
  }
  return CBaseDialog::PreTranslateMessage(msg);
}

std::vector<CRect> CEntryFlowCtrlDlg::LayoutButtons(const CRect& client) {
  int gap = (client.Width() - 4 * em_btn_width - em_margin - 2 * em_margin) / 4;
  gap = std::max(0, std::min(20, gap));
  const int left = gap < em_margin ? gap : em_margin;
  const int top = client.top + 1, height = client.Height() - 2;
  std::vector<CRect> out;
  int x = client.left + left;
  for (int i = 0; i < 4; ++i) {
    const int w = i == 3 ? em_last_width : em_btn_width;
    out.emplace_back(x, top, x + w, top + height);
    x += w + gap;
  }
  return out;
}

void CEntryFlowCtrlDlg::OnSize(UINT nType, int cx, int cy) {
  CBaseDialog::OnSize(nType, cx, cy);
  Layout();
}

void CEntryFlowCtrlDlg::Layout() {
  CRect c;
  GetClientRect(&c);
  const std::vector<CRect> r = LayoutButtons(c);
  for (int i = 0; i < 4; ++i)
    if (::IsWindow(m_btn[i].m_hWnd)) m_btn[i].MoveWindow(&r[(size_t)i]);
}

// ---- the orders list ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CEntryFlowDlg, CAutoAdjustScrollCtrlBaseDlg)

BEGIN_MESSAGE_MAP(CEntryFlowDlg, CAutoAdjustScrollCtrlBaseDlg)
ON_REGISTERED_MESSAGE(global_msg::rec_entry_flow, OnRecEntryFlow)
ON_REGISTERED_MESSAGE(global_msg::rec_match_flow, OnRecMatchFlow)
ON_REGISTERED_MESSAGE(global_msg::rec_order_cancel, OnRecOrderCancel)
ON_REGISTERED_MESSAGE(global_msg::sys_init, OnSysInit)
ON_MESSAGE(CEntryFlowDlg::WM_ORDER_OPTIONS, OnOrderOptions)
ON_MESSAGE(CEntryFlowDlg::WM_FILTER_CHANGED, OnFilterChanged)
ON_NOTIFY(NM_DBLCLK, CListBaseDlg::IDC_LIST, OnDblClkList)
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CEntryFlowDlg::CEntryFlowDlg(CWnd* pParent) : CAutoAdjustScrollCtrlBaseDlg(IDD, pParent), m_ctrlDlg(nullptr) {
  trade_main::AddOrderListTemplates();
  SetListName("EntrFlow");
  SetListId(10);
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_blinkMutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

CEntryFlowDlg::~CEntryFlowDlg() { pthread_mutex_destroy(&m_blinkMutex); }

void CEntryFlowDlg::DoDataExchange(CDataExchange* pDX) {
  CAutoAdjustScrollCtrlBaseDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CANCEL_ORDER, m_btnCancel);
  DDX_Control(pDX, IDC_CANCEL_ALL, m_btnCancelAll);
  DDX_Control(pDX, IDC_MODIFY, m_btnModify);
}

BOOL CEntryFlowDlg::OnInitDialog() {
  // 1. tree mode, 2. the list base (columns "EntrFlow", first fill)
  m_list.SetTreeMode(true);
  CAutoAdjustScrollCtrlBaseDlg::OnInitDialog();
  m_btnCancel.InitButton();
  m_btnCancelAll.InitButton();
  m_btnModify.InitButton();
  // 3. the filter bar in the list's corner and below it
  if (m_ctrlDlg.Create(CEntryFlowCtrlDlg::IDD, &m_list)) {
    m_ctrlDlg.ShowWindow(SW_SHOW);
    m_ctrlDlg.SetOwner(this);
    m_list.SetCornerWnd(&m_ctrlDlg);
    m_list.SetCornerWndWidth(em_corner_width);
  }
  m_list.SetAutoDeleteItemData(true, &DeleteFlowItem);
  SetBottomCtrl(&m_ctrlDlg);
  m_list.SetKeyNotify(true, true);
  m_list.PlaceScrollBars();
  // 4. timers
  if (gSettingMgr.IsSystemFlag("ActiveOrder"))
    SetTimer(TIMER_ACTIVE, (UINT)std::max(1, gSettingMgr.GetSystemInt("ActiveOrderCheckInterval")) * 1000u, nullptr);
  if (gSettingMgr.IsSystemFlag("MatchFlash"))
    SetTimer(TIMER_BLINK, (UINT)std::max(1, gSettingMgr.GetSystemInt("MatchCheckInterval")) * 1000u, nullptr);
  // 5. the broadcasts
  Subscribe(true);
  SetLanguage();
  RefreshList();
  Layout();
  return TRUE;
}

void CEntryFlowDlg::Subscribe(bool on) {
  const UINT msgs[] = {global_msg::rec_entry_flow, global_msg::rec_match_flow, global_msg::rec_order_cancel,
                       global_msg::sys_init, WM_ORDER_OPTIONS};
  for (UINT m : msgs) {
    if (on)
      clibc_mgr.Subscribe(m, m_hWnd);
    else
      clibc_mgr.Unsubscribe(m, m_hWnd);
  }
  m_bSubscribed = on;
}

void CEntryFlowDlg::SetLanguage() {
  if (::IsWindow(m_btnCancel.m_hWnd)) m_btnCancel.SetWindowText(Or(gLanguageMgr.CancelOrder, "撤单").c_str());
  if (::IsWindow(m_btnCancelAll.m_hWnd)) m_btnCancelAll.SetWindowText(Or(gLanguageMgr.CancelAllOrder, "全撤").c_str());
  if (::IsWindow(m_btnModify.m_hWnd)) m_btnModify.SetWindowText(Or(gLanguageMgr.ModifyOrder, "改单").c_str());
  if (::IsWindow(m_ctrlDlg.m_hWnd)) m_ctrlDlg.SetLanguage();
}

void CEntryFlowDlg::AddContextMenuItems(CMenu* menu) {
  if (!menu) return;
  CListBaseDlg::AddContextMenuItems(menu);
  menu->AppendMenu(MF_STRING, ID_MENU_MODIFY, Or(gLanguageMgr.ModifyOrder, "改单").c_str());
  if (gTradeContext.IsSpdCust()) menu->AppendMenu(MF_STRING, ID_MENU_REFRESH, "刷新");
}

// ---- layout ---------------------------------------------------------------------------------

void CEntryFlowDlg::OnSize(UINT nType, int cx, int cy) {
  CAutoAdjustScrollCtrlBaseDlg::OnSize(nType, cx, cy);
  Layout();
}

void CEntryFlowDlg::Layout() {
  CWnd* const buttons[3] = {&m_btnCancel, &m_btnCancelAll, &m_btnModify};
  flow_layout::Layout(*this, buttons, em_button_width, em_gap);
}

BOOL CEntryFlowDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && msg->hwnd == m_btnModify.m_hWnd &&
      ::IsWindow(m_ctrlDlg.m_hWnd)) {
    m_ctrlDlg.SetFocus();
    return TRUE;
  }
  return CAutoAdjustScrollCtrlBaseDlg::PreTranslateMessage(msg);
}

// ---- rows -----------------------------------------------------------------------------------

st_flow_item* CEntryFlowDlg::GetRowItem(int row) {
  return reinterpret_cast<st_flow_item*>(m_list.GetItemData(row));
}

void CEntryFlowDlg::SetNormalColor(int row) {
  if (row < 0) return;
  m_list.SetItemColor(row, -1, ThemeColor(1), ThemeColor(row % 2 ? 23 : 24));
}

void CEntryFlowDlg::RefreshList() {
  ClearBlink();
  // a virtual list changes its row count once; rows of another list are rebuilt without
  // drawing and one repaint (rows, header, bars) follows
  const bool drawn = ::IsWindow(m_list.m_hWnd) && (m_list.GetStyle() & WS_VISIBLE) && !m_list.IsVirtualTree();
  if (drawn) m_list.SetRedraw(FALSE);
  m_list.BeginRowBatch();
  m_list.DeleteAllItems();
  // one snapshot of the orders (and the matches so far); the rows take their cells from it when
  // shown
  auto rows = std::make_shared<FlowRows>();
  rows->matchCount = gOrderHandler.GetMatchCount();
  gOrderHandler.GetOrderList(rows->orders, m_nFilter);
  for (size_t i = 0; i < rows->orders.size(); ++i) AddRows(rows, i);
  m_list.EndRowBatch();
  if (drawn) {
    m_list.SetRedraw(TRUE);
    m_list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN);
  } else if (::IsWindow(m_list.m_hWnd)) {
    m_list.Invalidate(FALSE);
  }
}

int CEntryFlowDlg::AddOrderRow(const OrderInfo& order) {
  if (!::IsWindow(m_list.m_hWnd)) return -1;
  auto rows = std::make_shared<FlowRows>();
  rows->orders.push_back(order);
  rows->matchCount = gOrderHandler.GetMatchCount();
  return AddRows(rows, 0);
}

int CEntryFlowDlg::AddRows(const std::shared_ptr<FlowRows>& rows, size_t order) {
  const OrderInfo& o = rows->orders[order];
  const int row = m_list.InsertItem(0, "");
  if (row < 0) return -1;
  m_list.SetTextSource(rows, order);
  m_list.SetItemData(row, (DWORD_PTR) new st_flow_item{o.insInfo, o.strLocalOrderNo, o.strOrderNo, o.strStatus});
  if (rows->matchCount > 0) m_list.SetChildSource(rows, order);
  gBroadcastHandler.AddPendingOrder(o.strLocalOrderNo);
  return row;
}

void CEntryFlowDlg::AddMatchRow(int orderRow, const MatchInfo& match) {
  if (orderRow < 0) return;
  ZYNS::TreeNode* parent = m_list.FindNode(orderRow);
  if (!parent || parent->pParent) return;
  auto rows = std::make_shared<FlowRows>();
  rows->matches.push_back(match);
  const int row = m_list.InsertItem(orderRow + 1 + (int)m_list.Children(parent).size(), "", parent);
  m_list.SetTextSource(rows, 0);
  m_list.SetItemData(row, (DWORD_PTR) new st_flow_item{match.insInfo, match.strLocalOrderNo, match.strOrderNo, ""});
}

void CEntryFlowDlg::UpdateOrderRow(int row, const OrderInfo& o) {
  st_flow_item* item = GetRowItem(row);  // makes the row's node current
  if (!m_list.GetCurrentNode()) return;
  m_list.SetItemText(row, "remainAmount", Int(o.nRemainAmount).c_str());
  m_list.SetItemText(row, "state", StateText(o.strStatus).c_str());
  m_list.SetItemText(row, "applyTime", global_func::FormatTimeText(o.strApplyTime).c_str());
  m_list.SetItemText(row, "rspMsg", o.strMsg.c_str());
  m_list.SetItemText(row, "orderNo", o.strOrderNo.c_str());
  if (item) {
    item->strOrderNo = o.strOrderNo;
    item->strStatus = o.strStatus;
  }
}

int CEntryFlowDlg::FindRow(const std::string& localNo) {
  if (!::IsWindow(m_list.m_hWnd)) return -1;
  if (m_list.IsTreeMode())
    return m_list.FindRowIf([&](DWORD_PTR data) {
      const auto* item = reinterpret_cast<const st_flow_item*>(data);
      return item && item->strKey == localNo;
    });
  const int n = m_list.GetItemCount();
  for (int i = 0; i < n; ++i) {
    const st_flow_item* item = GetRowItem(i);
    if (item && item->strKey == localNo) return i;
  }
  return -1;
}

// ---- the order store's messages ----------------------------------------------------------------

LRESULT CEntryFlowDlg::OnRecEntryFlow(WPARAM wParam, LPARAM) {
  const auto* pushed = reinterpret_cast<const OrderInfo*>(wParam);
  if (!pushed || !::IsWindow(m_list.m_hWnd)) return 1;
  // the stored record: the merge keeps a smaller remaining amount and the apply time
  OrderInfo order = *pushed;
  OrderInfo stored;
  stored.strLocalOrderNo = pushed->strLocalOrderNo;
  if (gOrderHandler.FindOrderByLocalNo(stored)) order = stored;
  const std::string& status = order.strStatus;
  const bool blink = gSettingMgr.IsSystemFlag("MatchFlash") && (status == "c" || status == "p");
  const bool valid = IsValid(status);
  int row = FindRow(order.strLocalOrderNo);
  switch (m_nFilter) {
    case 0:
      if (row < 0)
        AddOrderRow(order);
      else
        UpdateOrderRow(row, order);
      if (blink) RecordBlink(order.strLocalOrderNo, status);
      break;
    case 1:
      if (row < 0) {
        if (valid) AddOrderRow(order);
        if (blink) RecordBlink(order.strLocalOrderNo, status);
      } else if (blink) {
        UpdateOrderRow(row, order);
        RecordBlink(order.strLocalOrderNo, status);
      } else if (valid) {
        UpdateOrderRow(row, order);
      } else if (!order.strLocalOrderNo.empty()) {
        m_list.DeleteItem(row);
      }
      if (valid) CheckActiveOrderEx(true);
      break;
    case 2:
      if (global_func::IsOrderStatusInFilter(status, 2)) {
        if (row < 0)
          AddOrderRow(order);
        else
          UpdateOrderRow(row, order);
      }
      if (blink) RemoveBlink(order.strLocalOrderNo);
      break;
    case 3:
      if (status == "c") {
        if (row < 0)
          AddOrderRow(order);
        else
          UpdateOrderRow(row, order);
      }
      if (blink) RecordBlink(order.strLocalOrderNo, status);
      break;
    default:
      break;
  }
  m_list.Invalidate(FALSE);
  return 1;
}

LRESULT CEntryFlowDlg::OnRecMatchFlow(WPARAM wParam, LPARAM) {
  const auto* match = reinterpret_cast<const MatchInfo*>(wParam);
  if (!match || !::IsWindow(m_list.m_hWnd)) return 1;
  const int row = FindRow(match->strLocalOrderNo);
  if (row >= 0) AddMatchRow(row, *match);
  m_list.Invalidate(FALSE);
  return 1;
}

LRESULT CEntryFlowDlg::OnRecOrderCancel(WPARAM wParam, LPARAM) {
  const auto* cancel = reinterpret_cast<const CancelInfo*>(wParam);
  if (!cancel || !::IsWindow(m_list.m_hWnd)) return 1;
  int row = FindRow(cancel->strLocalOrderNo);
  if (row >= 0 && !global_func::IsOrderStatusInFilter("d", m_nFilter)) {
    m_list.DeleteItem(row);
    row = -1;
  }
  if (row >= 0) {
    st_flow_item* item = GetRowItem(row);
    m_list.SetItemText(row, "state", StateText("d").c_str());
    if (item) item->strStatus = "d";  // as the store has it: no second cancel for this order
  }
  if (!m_strPendingModify.empty() && m_strPendingModify == cancel->strLocalOrderNo) {
    OrderInfo stored;
    stored.strLocalOrderNo = m_strPendingModify;
    if (gOrderHandler.FindOrderByLocalNo(stored) && stored.strStatus == "d") {
      gTradeContext.CloseBusyDlg(true);
      m_strPendingModify.clear();
    }
  }
  m_list.Invalidate(FALSE);
  return 1;
}

LRESULT CEntryFlowDlg::OnSysInit(WPARAM, LPARAM) {
  ClearBlink();
  if (::IsWindow(m_list.m_hWnd)) m_list.DeleteAllItems();
  return 1;
}

LRESULT CEntryFlowDlg::OnFilterChanged(WPARAM wParam, LPARAM) {
  const int filter = (int)wParam;
  if (filter < 0 || filter > 3 || filter == m_nFilter) return 1;
  m_nFilter = filter;
  RefreshList();
  return 1;
}

// ---- blinking -------------------------------------------------------------------------------

namespace {
struct BlinkLock {
  explicit BlinkLock(pthread_mutex_t& m) : mutex(m) { pthread_mutex_lock(&mutex); }
  ~BlinkLock() { pthread_mutex_unlock(&mutex); }
  pthread_mutex_t& mutex;
};
}  // namespace

void CEntryFlowDlg::RecordBlink(const std::string& localNo, const std::string& status, DWORD tick) {
  BlinkLock lock(m_blinkMutex);
  auto it = m_blink.find(localNo);
  st_match_flash entry;
  entry.dwTick = tick ? tick : ::GetTickCount();
  entry.strLocalOrderNo = localNo;
  entry.strStatus = status;
  entry.nFlag = it == m_blink.end() ? 1 : it->second.nFlag;
  m_blink[localNo] = entry;
}

void CEntryFlowDlg::RemoveBlink(const std::string& localNo) {
  BlinkLock lock(m_blinkMutex);
  auto it = m_blink.find(localNo);
  if (it == m_blink.end()) return;
  m_blink.erase(it);
  SetNormalColor(FindRow(localNo));
}

void CEntryFlowDlg::ClearBlink() {
  BlinkLock lock(m_blinkMutex);
  if (::IsWindow(m_list.m_hWnd)) {
    const COLORREF text = ThemeColor(1), odd = ThemeColor(23), even = ThemeColor(24);
    for (int i = 0, n = m_list.GetItemCount(); i < n; ++i) {
      // a row already in its normal colours keeps them (and is not redrawn one by one)
      ZYNS::CListControl::GridColor gc;
      const COLORREF back = i % 2 ? odd : even;
      if (m_list.FindItemColor(i, -1, gc) && gc.crText == text && gc.crBack == back) continue;
      SetNormalColor(i);
    }
  }
  m_blink.clear();
}

bool CEntryFlowDlg::HasBlink(const std::string& localNo) const {
  BlinkLock lock(m_blinkMutex);
  return m_blink.count(localNo) != 0;
}

bool CEntryFlowDlg::GetBlink(const std::string& localNo, st_match_flash& out) const {
  BlinkLock lock(m_blinkMutex);
  auto it = m_blink.find(localNo);
  if (it == m_blink.end()) return false;
  out = it->second;
  return true;
}

size_t CEntryFlowDlg::GetBlinkCount() const {
  BlinkLock lock(m_blinkMutex);
  return m_blink.size();
}

void CEntryFlowDlg::Blink(int row, st_match_flash& entry) {
  const COLORREF back = ThemeColor(row % 2 ? 23 : 24);
  m_list.SetItemColor(row, -1, ThemeColor(entry.nFlag ? 25 : 1), back);
  entry.nFlag = entry.nFlag ? 0 : 1;
}

void CEntryFlowDlg::BlinkPass(DWORD now) {
  if (!::IsWindow(m_list.m_hWnd)) return;
  BlinkLock lock(m_blinkMutex);
  const int part = gSettingMgr.GetSystemInt("PartMatchTime");
  const int all = gSettingMgr.GetSystemInt("AllMatchTime");
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    ZYNS::TreeNode* node = m_list.FindNode(row);
    const st_flow_item* item = GetRowItem(row);
    if (!item) continue;
    auto it = m_blink.find(item->strKey);
    if (it == m_blink.end()) continue;
    if (node && node->pParent) {
      SetNormalColor(row);
      continue;
    }
    st_match_flash& entry = it->second;
    const DWORD elapsed = now - entry.dwTick;  // unsigned: the tick count's wrap changes nothing
    if (entry.strStatus == "p") {
      if (part == 0 || (part != -1 && part > 0 && elapsed <= (DWORD)part * 1000u)) {
        Blink(row, entry);
      } else {
        m_blink.erase(it);
        SetNormalColor(row);
      }
    } else if (entry.strStatus == "c") {
      if (all > 0 && elapsed <= (DWORD)all * 1000u) {
        Blink(row, entry);
      } else {
        m_blink.erase(it);
        SetNormalColor(row);
        if (m_nFilter == 1) {
          m_list.DeleteItem(row);
          --row;  // the pass goes on with the row that follows
        }
      }
    }
  }
  m_list.Invalidate(FALSE);
}

// ---- active orders --------------------------------------------------------------------------

bool CEntryFlowDlg::IsActiveOrder(const std::string& localNo) {
  OrderInfo o;
  o.strLocalOrderNo = localNo;
  return gOrderHandler.FindOrderByLocalNo(o) && IsValid(o.strStatus);
}

void CEntryFlowDlg::CheckActiveOrderEx(bool force) {
  std::vector<OrderInfo> valid;
  gOrderHandler.GetOrderList(valid, 1);
  NotifyShowState(m_hWnd, valid.empty() ? 0 : 1, force);
}

LRESULT CEntryFlowDlg::OnOrderOptions(WPARAM, LPARAM) {
  if (gSettingMgr.IsSystemFlag("ActiveOrder")) {
    SetTimer(TIMER_ACTIVE, (UINT)std::max(1, gSettingMgr.GetSystemInt("ActiveOrderCheckInterval")) * 1000u, nullptr);
  } else {
    KillTimer(TIMER_ACTIVE);
    NotifyShowState(m_hWnd, 0, true);
  }
  return 1;
}

void CEntryFlowDlg::OnTimer(UINT_PTR id) {
  if (id == TIMER_ACTIVE)
    CheckActiveOrder();
  else if (id == TIMER_BLINK)
    BlinkPass(::GetTickCount());
  else
    CAutoAdjustScrollCtrlBaseDlg::OnTimer(id);
}

// ---- commands -------------------------------------------------------------------------------

BOOL CEntryFlowDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_CANCEL_ORDER:
      CancelSelected();
      return TRUE;
    case IDC_CANCEL_ALL:
      CancelAll();
      return TRUE;
    case IDC_MODIFY:
    case ID_MENU_MODIFY:
      Modify();
      return TRUE;
    case ID_MENU_REFRESH:
      gDelayReqHandler.ReqOrderFlow();
      return TRUE;
    default:
      return CAutoAdjustScrollCtrlBaseDlg::OnCommand(wParam, lParam);
  }
}

void CEntryFlowDlg::OnDblClkList(NMHDR* nm, LRESULT* result) {
  if (result) *result = 0;
  const auto* act = reinterpret_cast<const NMITEMACTIVATE*>(nm);
  if (act && act->iItem >= 0) CancelSelected();
}

void CEntryFlowDlg::CancelSelected() {
  if (!::IsWindow(m_list.m_hWnd) || m_list.GetSelectedCount() == 0) {
    Warn(Tips("SelNull", "当前没有选中项！"));
    return;
  }
  std::vector<std::string> orderNos;
  POSITION pos = m_list.GetFirstSelectedItemPosition();
  while (pos) {
    const int row = m_list.GetNextSelectedItem(pos);
    const st_flow_item* item = GetRowItem(row);
    if (item && !item->strStatus.empty() && IsValid(item->strStatus)) orderNos.push_back(item->strOrderNo);
  }
  if (orderNos.empty()) {
    Warn(Tips("OrderInvalid", "请选择有效报单！"));
    return;
  }
  CancelOrders(orderNos);
}

void CEntryFlowDlg::CancelAll() {
  if (!::IsWindow(m_list.m_hWnd) || m_list.GetItemCount() == 0) {
    Warn(Tips("EntryFlowNull", "当前没有报单流水！"));
    return;
  }
  std::vector<std::string> orderNos;
  for (int row = 0, n = m_list.GetItemCount(); row < n; ++row) {
    const st_flow_item* item = GetRowItem(row);
    if (item && !item->strStatus.empty() && IsValid(item->strStatus)) orderNos.push_back(item->strOrderNo);
  }
  if (orderNos.empty()) {
    Warn(Tips("AllOrderInvalid", "当前没有有效报单！"));
    return;
  }
  CancelOrders(orderNos);
}

void CEntryFlowDlg::CancelOrders(const std::vector<std::string>& orderNos) {
  if (gSettingMgr.IsSystemFlag("CancelOrderConfirm")) {
    const std::string caption = Or(gLanguageMgr.CancelOrder, "撤单");
    const std::string no = Or(gLanguageMgr.OrderNo, "报单号");
    std::string text;
    for (const std::string& n : orderNos) {
      char line[512];
      snprintf(line, sizeof line, "%s: %s%s", caption.c_str(), no.c_str(), n.c_str());
      text += line;
      text += "\r\n";
    }
    CConfirmDlg dlg(nullptr, 1);
    dlg.SetInfo(caption, text);
    const INT_PTR result = dlg.DoModal();
    const int remind = dlg.IsRemindNextTime() ? 1 : 0;
    if (remind != gSettingMgr.GetSystemInt("CancelOrderConfirm")) trade_main::WriteSystemSwitch("CancelOrderConfirm", remind);
    if (result != IDOK) return;
  }
  const int mode = global_func::GetTipsShowMode(gSettingMgr.IsSystemFlag("TipsAndFeedBackCancelSucceed"),
                                                gSettingMgr.IsSystemFlag("TipsAndFeedBackCancelFail"));
  for (const std::string& n : orderNos) {
    Req406101 req;
    req.order_no = n;
    RspHead rsp;
    gTradeHandler.CancelOrder(req, rsp, mode);
  }
}

void CEntryFlowDlg::Modify() {
  if (!::IsWindow(m_list.m_hWnd) || m_list.GetSelectedCount() == 0) {
    Warn(Tips("SelNull", "当前没有选中项！"));
    return;
  }
  if (m_list.GetSelectedCount() > 1) {
    Warn(Tips("ModifyOrderSelMore", "改单仅支持选中一个，当前选中过多！"));
    return;
  }
  const int mark = m_list.GetSelectionMark();
  if (mark < 0) return;
  const st_flow_item* item = GetRowItem(mark);
  if (!item) return;
  OrderInfo oldOrder;
  oldOrder.strLocalOrderNo = item->strKey;
  if (!gOrderHandler.FindOrderByLocalNo(oldOrder)) return;
  if (!IsValid(oldOrder.strStatus)) {
    Warn(Tips("SelInvalid", "请选择有效报单！"));
    return;
  }
  // 3. the edit
  CModifyOrderDlg dlg(nullptr);
  dlg.SetOrder(oldOrder);
  if (dlg.DoModal() != IDOK) return;
  OrderInfo newOrder;
  dlg.GetOrder(newOrder);
  // 4. the new order: the old one's template with the edited price and quantity
  OrderCommon order = static_cast<const OrderCommon&>(newOrder);
  // 5., 6. cancel the old order
  Req406101 req;
  req.order_no = oldOrder.strOrderNo;
  RspHead cancelRsp;
  const int ok = gTradeHandler.CancelOrder(req, cancelRsp, gSettingMgr.IsSystemFlag("TipsAndFeedBackCancelSucceed") ? 1 : 3);
  if (ok != 0) {
    if (gSettingMgr.IsSystemFlag("TipsAndFeedBackCancelFail")) ShowModifyTip('A', oldOrder, newOrder, cancelRsp.rsp_msg);
    return;
  }
  // 7. wait for the cancel report
  m_strPendingModify = oldOrder.strLocalOrderNo;
  const bool waited = gTradeContext.ShowBusyDlg(gSettingMgr.GetModifyOrderDelay());
  m_strPendingModify.clear();
  if (!waited) {
    ShowModifyTip('B', oldOrder, newOrder, "");
    return;
  }
  // 9., 10. the new order
  Rsp400101 orderRsp;
  const int sent = gTradeHandler.Order(orderRsp, order, 3);
  const int mode = global_func::GetTipsShowMode(gSettingMgr.IsSystemFlag("TipsAndFeedBackOrderSucceed"),
                                                gSettingMgr.IsSystemFlag("TipsAndFeedBackOrderFail"));
  if (sent == 0 && (mode == 0 || mode == 1)) ShowModifyTip('C', oldOrder, newOrder, orderRsp.rsp_msg);
  if (sent != 0 && (mode == 0 || mode == 2)) ShowModifyTip('D', oldOrder, newOrder, orderRsp.rsp_msg);
}

void CEntryFlowDlg::ShowModifyTip(char tip, const OrderInfo& oldOrder, const OrderInfo& newOrder,
                                  const std::string& msg) {
  const std::string modify = Tips("ModifyOrder", "改单"), colon = gLanguageMgr.GetColon();
  const std::string failed = Or(gLanguageMgr.failed, "失败"), sus = Or(gLanguageMgr.sus, "成功");
  const std::string original = Tips("OriginalOrder", "原报单");
  const std::string originalInfo = Tips("OriginalOrderInfo", "原报单信息");
  const std::string modifyInfo = Tips("ModifyOrderInfo", "改单信息");
  const std::string tipsText = Tips("Tips", "提示信息");
  const std::string oldText = global_func::FormatOrderConfirm(oldOrder);
  const std::string newText = global_func::FormatOrderConfirm(newOrder);
  std::string text, title;
  auto line = [](std::initializer_list<std::string> parts) {
    std::string s;
    for (const std::string& p : parts) s += p;
    return s + "\r\n";
  };
  switch (tip) {
    case 'A':
      title = "改单失败";
      text = line({modify, failed, colon, original, "(", oldOrder.strOrderNo, ")",
                   Tips("CancelFailed", "撤单失败，不执行新报单下单！")}) +
             line({tipsText, colon, msg});
      break;
    case 'B':
      text = line({modify, failed, colon, original, "(", oldOrder.strOrderNo, ")",
                   Tips("CancelSus", "撤单发出成功，因回报超时导致新报单未发出，请等待撤单状态成功后再次手动报单！")}) +
             line({originalInfo, colon, oldText}) + line({modifyInfo, colon, newText});
      break;
    case 'C':
      text = line({modify, sus, "！"}) + line({originalInfo, colon, oldText}) + line({modifyInfo, colon, newText}) +
             line({tipsText, colon, msg});
      break;
    default:
      text = line({modify, failed, colon, original, "(", oldOrder.strOrderNo, ")",
                   Tips("CancelSus", "撤单成功，新报单下单失败！")}) +
             line({originalInfo, colon, oldText}) + line({modifyInfo, colon, newText}) + line({tipsText, colon, msg});
      break;
  }
  ResultTip t;
  t.strTitle = title;
  t.strMsg = text;
  t.nType = 2;
  t.nShowMode = 1;
  gTradeContext.ShowTips(t);
}

void CEntryFlowDlg::OnDestroy() {
  if (gSettingMgr.IsSystemFlag("ActiveOrder")) KillTimer(TIMER_ACTIVE);
  if (gSettingMgr.IsSystemFlag("MatchFlash")) KillTimer(TIMER_BLINK);
  if (m_bSubscribed) Subscribe(false);
  ClearBlink();
  CAutoAdjustScrollCtrlBaseDlg::OnDestroy();
}
