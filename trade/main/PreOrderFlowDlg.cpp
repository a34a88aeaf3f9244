#include "PreOrderFlowDlg.h"

#include <algorithm>
#include <cstdio>

#include "CodeTableMgr.h"
#include "ConfirmDlg.h"
#include "EntryFlowDlg.h"
#include "FlowLayout.h"
#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "LanguageMgr.h"
#include "OrderText.h"
#include "PreModifyDlg.h"
#include "PreOrderSettingDlg.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "UiKit.h"
#include "ZYControlsApp.h"
#include "scribex.h"

using namespace ZYNS;

namespace {

std::string Tips(const char* key, const char* def) { return gLanguageMgr.GetTips(key, def); }
void Warn(const std::string& text) { gTradeContext.MessageBox(text.c_str(), gTradeContext.GetMainWnd()); }
std::string Or(const std::string& text, const char* def) { return text.empty() ? std::string(def) : text; }

const UINT kRadioIds[4] = {CPreOrderFlowDlg::WM_FILTER_UNSENT, CPreOrderFlowDlg::WM_FILTER_FAILED,
                           CPreOrderFlowDlg::WM_FILTER_SENT, CPreOrderFlowDlg::WM_FILTER_ALL};
const int kRadioFilter[4] = {0, 2, 1, 5};
const int kRadioWidth[4] = {70, 80, 70, 60};

bool IsStop(const PreOrderInfo& p) { return p.nKind == PreOrderInfo::KIND_LOSS || p.nKind == PreOrderInfo::KIND_PROFIT; }

}  // namespace

void trade_main::AddPreOrderTemplates() {
  const DWORD vis = WS_CHILD | WS_VISIBLE;
  const DWORD modal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  trade_ui::AddTemplateOnce(CPreOrderFlowDlg::IDD, [vis] {
    plat::DialogTemplate t(WS_CHILD | DS_SETFONT | DS_CONTROL | WS_CLIPCHILDREN, 0, 0, 0, 383, 176, "", 8,
                           "MS Shell Dlg");
    t.add("SysListView32", "", CListBaseDlg::IDC_LIST,
          vis | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED, 0, 0, 345, 176)
        .add("Button", "删除", CPreOrderFlowDlg::IDC_DELETE, vis | WS_TABSTOP | BS_PUSHBUTTON, 348, 0, 35, 58)
        .add("Button", "立即发送", CPreOrderFlowDlg::IDC_SEND, vis | WS_TABSTOP | BS_PUSHBUTTON, 348, 58, 35, 58)
        .add("Button", "改单", CPreOrderFlowDlg::IDC_MODIFY, vis | WS_TABSTOP | BS_PUSHBUTTON, 348, 116, 35, 60);
    return t;
  });
  trade_ui::AddTemplateOnce(CPreOrderSettingDlg::IDD, [vis, modal] {
    using D = CPreOrderSettingDlg;
    plat::DialogTemplate t(modal, 0, 0, 0, 323, 126, "预埋单", 8, "MS Shell Dlg");
    t.add("Button", "预埋（本地），手动发出", D::IDC_MANUAL, vis | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 9, 10,
          284, 10)
        .add("Button", "预埋（本地），当重新进入交易状态时发出", D::IDC_AUTO, vis | BS_AUTORADIOBUTTON, 9, 26, 284, 10)
        .add("Button", "条件（本地），当行情满足以下条件时发出", D::IDC_COND, vis | BS_AUTORADIOBUTTON, 9, 42, 284, 10)
        .add("Static", "当", D::IDC_WHEN, vis, 6, 60, 16, 8)
        .add("ComboBox", "", D::IDC_PRICE_KIND, vis | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 24, 58, 48, 45)
        .add("ComboBox", "", D::IDC_COMPARE, vis | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 77, 58, 65, 54)
        .add("ScrollEditEx", "", D::IDC_TRIGGER, vis | WS_TABSTOP, 149, 58, 58, 12)
        .add("Static", "时", D::IDC_TIME, vis, 214, 60, 9, 8)
        .add("Button", "使用服务器", D::IDC_SERVER, vis | WS_TABSTOP | BS_AUTOCHECKBOX, 241, 59, 56, 10)
        .add("Static", "提示", D::IDC_HINT, vis, 8, 77, 280, 8)
        .add("Button", "确定", IDOK, vis | WS_TABSTOP | BS_DEFPUSHBUTTON, 33, 91, 50, 16)
        .add("Button", "取消", IDCANCEL, vis | WS_TABSTOP | BS_PUSHBUTTON, 109, 91, 50, 16);
    return t;
  });
  trade_ui::AddTemplateOnce(CPreModifyDlg::IDD, [vis, modal] {
    using D = CPreModifyDlg;
    plat::DialogTemplate t(modal, 0, 0, 0, 259, 117, "预埋单修改", 8, "MS Shell Dlg");
    t.add("Static", "触发条件：", D::IDC_CONDITION, vis, 18, 14, 219, 8)
        .add("Static", "价格类型", D::IDC_PRICE_KIND, vis | SS_RIGHT, 22, 33, 45, 8)
        .add("Static", "##", D::IDC_COMPARE, vis, 75, 33, 16, 8)
        .add("ScrollEditEx", "", D::IDC_TRIGGER, vis | WS_TABSTOP, 99, 31, 93, 12)
        .add("Static", "静态", D::IDC_HINT, vis, 18, 64, 229, 16)
        .add("Button", "确定", IDOK, vis | WS_TABSTOP | BS_DEFPUSHBUTTON, 131, 86, 50, 14)
        .add("Button", "取消", IDCANCEL, vis | WS_TABSTOP | BS_PUSHBUTTON, 191, 86, 50, 14);
    return t;
  });
}

IMPLEMENT_DYNAMIC(CPreOrderFlowDlg, CAutoAdjustScrollCtrlBaseDlg)

BEGIN_MESSAGE_MAP(CPreOrderFlowDlg, CAutoAdjustScrollCtrlBaseDlg)
ON_MESSAGE(CPreOrderFlowDlg::WM_PRE_ORDER_CHANGED, OnPreOrderChanged)
ON_MESSAGE(CPreOrderFlowDlg::WM_FILTER_UNSENT, OnFilterUnsent)
ON_MESSAGE(CPreOrderFlowDlg::WM_FILTER_FAILED, OnFilterFailed)
ON_MESSAGE(CPreOrderFlowDlg::WM_FILTER_SENT, OnFilterSent)
ON_MESSAGE(CPreOrderFlowDlg::WM_FILTER_ALL, OnFilterAll)
ON_MESSAGE(CPreOrderFlowDlg::WM_ORDER_OPTIONS, OnOrderOptions)
ON_NOTIFY(NM_DBLCLK, CListBaseDlg::IDC_LIST, OnDblClkList)
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPreOrderFlowDlg::CPreOrderFlowDlg(CWnd* pParent) : CAutoAdjustScrollCtrlBaseDlg(IDD, pParent), m_panel(nullptr) {
  trade_main::AddPreOrderTemplates();
  SetListName("PreOrder");
  SetListId(15);
}

CPreOrderFlowDlg::~CPreOrderFlowDlg() = default;

void CPreOrderFlowDlg::DoDataExchange(CDataExchange* pDX) {
  CAutoAdjustScrollCtrlBaseDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DELETE, m_btnDelete);
  DDX_Control(pDX, IDC_SEND, m_btnSend);
  DDX_Control(pDX, IDC_MODIFY, m_btnModify);
}

BOOL CPreOrderFlowDlg::OnInitDialog() {
  // 1. the list base: columns "PreOrder" and the first fill
  CAutoAdjustScrollCtrlBaseDlg::OnInitDialog();
  m_btnDelete.InitButton();
  m_btnSend.InitButton();
  m_btnModify.InitButton();
  // 2. the unsent check
  if (gSettingMgr.IsSystemFlag("ActiveOrder")) StartTimer();
  // 3. the filter bar in the list's corner and below it
  CreateFilterBar();
  m_list.SetKeyNotify(true, true);
  m_list.PlaceScrollBars();
  // 4. the broadcasts and the texts
  Subscribe(true);
  SetLanguage();
  Layout();
  return TRUE;
}

void CPreOrderFlowDlg::CreateFilterBar() {
  if (!m_panel.Create(CScrollPanelDlg::IDD, &m_list)) return;
  m_panel.ShowWindow(SW_SHOW);
  m_panel.SetTarget(this);
  const CFontProperty* font = gdi_mgr.GetFontProperty(13);
  const std::string texts[4] = {Tips("readysend", "未发送"), Tips("sendfailed", "发送失败"), Tips("sended", "已发送"),
                                Or(gLanguageMgr.AllOrder, "全部")};
  for (int i = 0; i < 4; ++i) {
    DWORD style = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
    if (i == 0) style |= WS_GROUP | WS_TABSTOP;
    if (!m_radio[i].Create(texts[i].c_str(), style, CRect(0, 0, kRadioWidth[i], em_radio_height), &m_panel, kRadioIds[i]))
      continue;
    m_radio[i].InitButton();
    if (font) m_radio[i].SetFont(font->GetFont());
    m_panel.AddChild(&m_radio[i]);
  }
  MarkRadios();
  m_list.SetCornerWnd(&m_panel);
  m_list.SetCornerWndWidth(em_corner_width);
  SetBottomCtrl(&m_panel);
}

ZYNS::CRadioBtn* CPreOrderFlowDlg::GetRadio(UINT id) {
  for (int i = 0; i < 4; ++i)
    if (kRadioIds[i] == id) return &m_radio[i];
  return nullptr;
}

void CPreOrderFlowDlg::MarkRadios() {
  for (int i = 0; i < 4; ++i) {
    m_radio[i].SetCheck(kRadioFilter[i] == m_nFilter ? 1 : 0);
    if (::IsWindow(m_radio[i].m_hWnd)) m_radio[i].Invalidate(FALSE);
  }
}

LRESULT CPreOrderFlowDlg::SetFilter(int filter) {
  m_nFilter = filter;
  RefreshList();
  MarkRadios();
  return 1;
}

void CPreOrderFlowDlg::Subscribe(bool on) {
  for (UINT m : {(UINT)WM_PRE_ORDER_CHANGED, (UINT)WM_ORDER_OPTIONS}) {
    if (on)
      clibc_mgr.Subscribe(m, m_hWnd);
    else
      clibc_mgr.Unsubscribe(m, m_hWnd);
  }
  m_bSubscribed = on;
}

void CPreOrderFlowDlg::SetLanguage() {
  if (::IsWindow(m_btnDelete.m_hWnd)) m_btnDelete.SetWindowText(Or(gLanguageMgr.PreOrder_Delete, "删除").c_str());
  if (::IsWindow(m_btnSend.m_hWnd)) m_btnSend.SetWindowText(Or(gLanguageMgr.PreOrder_Send, "发送").c_str());
  if (::IsWindow(m_btnModify.m_hWnd)) m_btnModify.SetWindowText(Or(gLanguageMgr.PreOrder_Modify, "改单").c_str());
}

// ---- layout ---------------------------------------------------------------------------------

void CPreOrderFlowDlg::OnSize(UINT nType, int cx, int cy) {
  CAutoAdjustScrollCtrlBaseDlg::OnSize(nType, cx, cy);
  Layout();
}

void CPreOrderFlowDlg::Layout() {
  CWnd* const buttons[3] = {&m_btnDelete, &m_btnSend, &m_btnModify};
  flow_layout::Layout(*this, buttons, em_button_width, em_gap);
}

BOOL CPreOrderFlowDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && msg->hwnd == m_btnSend.m_hWnd &&
      ::IsWindow(m_panel.m_hWnd)) {
    m_panel.SetFocus();
    return TRUE;
  }
  return CAutoAdjustScrollCtrlBaseDlg::PreTranslateMessage(msg);
}

// ---- rows -----------------------------------------------------------------------------------

int CPreOrderFlowDlg::GetRowId(int row) const {
  return static_cast<int>(const_cast<CMulLanListCtl&>(m_list).GetItemData(row));
}

int CPreOrderFlowDlg::FindRow(int id) const {
  if (!::IsWindow(m_list.m_hWnd)) return -1;
  for (int i = 0, n = const_cast<CMulLanListCtl&>(m_list).GetItemCount(); i < n; ++i)
    if (GetRowId(i) == id) return i;
  return -1;
}

std::string CPreOrderFlowDlg::PriceText(const PreOrderInfo& p) {
  if (!IsStop(p)) return global_func::FormatOrderPrice(p.order);
  std::string text = global_func::GetTriggerPriceTypeText(p.cond.nOrderPriceKind);
  char ticks[32] = {};
  if (p.cond.nTicks > 0)
    snprintf(ticks, sizeof ticks, "+%dT", p.cond.nTicks);
  else if (p.cond.nTicks < 0)
    snprintf(ticks, sizeof ticks, " -%dT", -p.cond.nTicks);
  return text + ticks;
}

int CPreOrderFlowDlg::InsertRow(const PreOrderInfo& p) {
  if (!::IsWindow(m_list.m_hWnd)) return -1;
  const int row = m_list.InsertItem(0, "");
  if (row < 0) return -1;
  m_list.SetItemData(row, static_cast<DWORD_PTR>(p.nId));
  m_list.SetItemText(row, "Type", global_func::GetPreOrderTypeText(p).c_str());
  m_list.SetItemText(row, "State", CPreOrderMgr::GetStateText(p.nState).c_str());
  m_list.SetItemText(row, "TriCondition", CPreOrderMgr::GetTriggerText(p).c_str());
  m_list.SetItemText(row, "ProdCode", p.order.insInfo.strCode.c_str());
  m_list.SetItemText(row, "ExchType", global_func::GetTradeTypeText(p.order.tradeType).c_str());
  m_list.SetItemText(row, "Price", PriceText(p).c_str());
  m_list.SetItemText(row, "hand", std::to_string(p.order.nAmount).c_str());
  m_list.SetItemText(row, "Time", p.strTime.c_str());
  m_list.SetItemText(row, "OrderType", gCodeTableMgr.GetCodeDesc("order_type", p.order.strOrderType).c_str());
  return row;
}

void CPreOrderFlowDlg::SetStateCell(int row, int state) {
  m_list.SetItemText(row, "State", CPreOrderMgr::GetStateText(state).c_str());
  RecolorState();
}

void CPreOrderFlowDlg::RecolorState() {
  if (!::IsWindow(m_list.m_hWnd)) return;
  const std::string sent = CPreOrderMgr::GetStateText(PreOrderInfo::STATE_SENT);
  m_list.ClearItemColors();
  for (int row = 0, n = m_list.GetItemCount(); row < n; ++row) {
    const bool red = std::string((LPCSTR)m_list.GetItemTextByID(row, "State")) == sent;
    m_list.SetItemColorByID(row, "State", red ? RGB(255, 0, 0) : RGB(0, 0, 0), GetThemeColor(row % 2 ? 23 : 24, 0));
  }
  m_list.Invalidate(FALSE);
}

void CPreOrderFlowDlg::RefreshList() {
  if (!::IsWindow(m_list.m_hWnd)) return;
  m_list.DeleteAllItems();
  std::vector<PreOrderInfo> list;
  gPreOrderMgr.GetList(list, m_nFilter);
  for (const PreOrderInfo& p : list) InsertRow(p);
  RecolorState();
}

LRESULT CPreOrderFlowDlg::OnPreOrderChanged(WPARAM wParam, LPARAM lParam) {
  if (!::IsWindow(m_list.m_hWnd)) return 1;
  const int id = static_cast<int>(wParam);
  const int kind = static_cast<int>(lParam);
  if (kind == CPreOrderMgr::NOTICE_PARTNER) {
    const int row = FindRow(id);
    if (row >= 0) {
      m_list.DeleteItem(row);
      RecolorState();
    }
    return 1;
  }
  if (kind == CPreOrderMgr::NOTICE_CLEARED) {
    RefreshList();
    return 1;
  }
  PreOrderInfo p;
  if (!gPreOrderMgr.GetPreOrder(id, p)) return 1;
  int row = FindRow(id);
  switch (kind) {
    case CPreOrderMgr::NOTICE_ADDED:
      if (PassesFilter(p.nState) && row < 0) {
        InsertRow(p);
        RecolorState();
      }
      CheckUnsent(true);
      break;
    case CPreOrderMgr::NOTICE_SENT:
      if (row < 0) {
        // a pre-order that newly enters the filtered state
        if (PassesFilter(p.nState)) {
          InsertRow(p);
          RecolorState();
        }
      } else if (m_nFilter != 0 || p.nState == PreOrderInfo::STATE_UNSENT) {
        SetStateCell(row, p.nState);
      } else {
        m_list.DeleteItem(row);
        RecolorState();
      }
      break;
    case CPreOrderMgr::NOTICE_TRIGGER:
      if (row >= 0) m_list.SetItemText(row, "TriCondition", CPreOrderMgr::GetTriggerText(p).c_str());
      break;
    case NOTICE_AMOUNT:
      if (row >= 0) m_list.SetItemText(row, "hand", std::to_string(p.order.nAmount).c_str());
      break;
    default:
      break;
  }
  m_list.Invalidate(FALSE);
  return 1;
}

// ---- the unsent check -----------------------------------------------------------------------

void CPreOrderFlowDlg::StartTimer() {
  SetTimer(TIMER_UNSENT, (UINT)std::max(1, gSettingMgr.GetSystemInt("ActiveOrderCheckInterval")) * 1000u, nullptr);
}

void CPreOrderFlowDlg::CheckUnsent(bool force) {
  NotifyShowState(m_hWnd, gPreOrderMgr.HasUnsentPreOrder() ? 1 : 0, force);
}

LRESULT CPreOrderFlowDlg::OnOrderOptions(WPARAM, LPARAM) {
  if (gSettingMgr.IsSystemFlag("ActiveOrder")) {
    StartTimer();
  } else {
    KillTimer(TIMER_UNSENT);
    NotifyShowState(m_hWnd, 0, true);
  }
  return 1;
}

void CPreOrderFlowDlg::OnTimer(UINT_PTR id) {
  if (id == TIMER_UNSENT)
    CheckActiveOrder();
  else
    CAutoAdjustScrollCtrlBaseDlg::OnTimer(id);
}

// ---- commands -------------------------------------------------------------------------------

BOOL CPreOrderFlowDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_DELETE:
      DeleteSelection();
      return TRUE;
    case IDC_SEND:
      SendSelection(::IsWindow(m_list.m_hWnd) ? m_list.GetSelectionMark() : -1);
      return TRUE;
    case IDC_MODIFY:
      ModifySelection();
      return TRUE;
    default:
      break;
  }
  return CAutoAdjustScrollCtrlBaseDlg::OnCommand(wParam, lParam);
}

void CPreOrderFlowDlg::OnDblClkList(NMHDR* nm, LRESULT* result) {
  if (result) *result = 0;
  const auto* act = reinterpret_cast<const NMITEMACTIVATE*>(nm);
  if (act && act->iItem >= 0) SendSelection(act->iItem);
}

void CPreOrderFlowDlg::DeleteSelection() {
  if (!::IsWindow(m_list.m_hWnd) || m_list.GetSelectedCount() == 0) {
    Warn(Tips("SelNull", "当前没有选中项！"));
    return;
  }
  if (gTradeContext.MessageBoxEx(Tips("DelSelPreOrder", "确认删除所选预埋单？").c_str(), Tips("Confirm", "确认").c_str(),
                                 nullptr, MB_YESNO | MB_ICONINFORMATION) != IDYES)
    return;
  for (;;) {
    POSITION pos = m_list.GetFirstSelectedItemPosition();
    if (!pos) break;
    const int row = m_list.GetNextSelectedItem(pos);
    PreOrderInfo p;
    p.nId = GetRowId(row);
    gPreOrderMgr.Delete(p.nId);
    CPreOrderMgr::WriteLog(p, 3);
    if (!m_list.DeleteItem(row)) break;
  }
  if (m_list.GetItemCount() > 0) {
    m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetSelectionMark(0);
  }
  RecolorState();
}

void CPreOrderFlowDlg::SendSelection(int row) {
  if (row < 0) {
    Warn(Tips("SelNull", "当前没有选中项！"));
    return;
  }
  const int id = GetRowId(row);
  PreOrderInfo p;
  if (!gPreOrderMgr.GetPreOrder(id, p)) return;
  if (p.nState != PreOrderInfo::STATE_UNSENT) {
    Warn(Tips("statusIsNotNoSend", "当前项不处于未发送状态!"));
    return;
  }
  if (gSettingMgr.IsSystemFlag("PreOrderConfirm")) {
    // a stop order's price from the quotation first; without one the stored price stands
    if (IsStop(p)) gPreOrderMgr.UpdateOrderPrice(id, p);
    const std::string type = global_func::GetTradeTypeText(p.order.tradeType);
    char text[1024];
    if (p.order.tradeType.IsDDAorMA())
      snprintf(text, sizeof text, "下单: %s %s %d手", p.order.insInfo.strCode.c_str(), type.c_str(), p.order.nAmount);
    else
      snprintf(text, sizeof text, "下单: %s %s %d手 价格: %s", p.order.insInfo.strCode.c_str(), type.c_str(),
               p.order.nAmount, global_func::FormatOrderPrice(p.order).c_str());
    CConfirmDlg dlg(nullptr, 1);
    dlg.SetInfo(type, text);
    const INT_PTR result = dlg.DoModal();
    const int remind = dlg.IsRemindNextTime() ? 1 : 0;
    if (remind != gSettingMgr.GetSystemInt("PreOrderConfirm")) trade_main::WriteSystemSwitch("PreOrderConfirm", remind);
    if (result != IDOK) return;
  }
  SXL_LOG("user", 3, "手动发送预埋单.,line:%d,func:%s", __LINE__, "CPreOrderFlowDlg::SendSelection");
  if (!gPreOrderMgr.SendNow(id, true)) Warn(Tips("withoutPriceCannotSend", "当前项已不存在, 无法发送报单!"));
}

void CPreOrderFlowDlg::ModifySelection() {
  if (!::IsWindow(m_list.m_hWnd) || m_list.GetSelectedCount() == 0) {
    Warn(Tips("SelNull", "当前没有选中项！"));
    return;
  }
  if (m_list.GetSelectedCount() > 1) {
    Warn(Tips("ModifyOrderSelMore", "改单仅支持选中一个，当前选中过多！"));
    return;
  }
  const int mark = m_list.GetSelectionMark();
  if (mark < 0) {
    Warn(Tips("SelNull", "当前没有选中项！"));
    return;
  }
  const int id = GetRowId(mark);
  PreOrderInfo p;
  if (!gPreOrderMgr.GetPreOrder(id, p)) return;
  if (!IsStop(p)) {
    Warn(Tips("PreModifyTypeConditions", "只支持止盈止损单修改!"));
    return;
  }
  const std::string pair = p.cond.GetRelateMatchNo();
  if (!gPreOrderMgr.FreezeByMatch(pair, true)) {
    Warn(Tips("statusIsNotNoSend", "当前项不处于未发送状态!"));
    return;
  }
  CPreModifyDlg dlg(nullptr);
  dlg.SetPreOrder(p);
  if (dlg.DoModal() == IDOK) {
    PreOrderInfo edited;
    dlg.GetPreOrder(edited);
    if (global_func::ComparePriceType(edited.cond.dTriggerPrice, p.cond.dTriggerPrice) != 3)
      gPreOrderMgr.SetTriggerPrice(id, edited.cond.dTriggerPrice);
  }
  gPreOrderMgr.FreezeByMatch(pair, false);
}

void CPreOrderFlowDlg::OnDestroy() {
  KillTimer(TIMER_UNSENT);
  if (m_bSubscribed) Subscribe(false);
  CAutoAdjustScrollCtrlBaseDlg::OnDestroy();
}
