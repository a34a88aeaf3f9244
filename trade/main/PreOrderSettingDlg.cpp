#include "PreOrderSettingDlg.h"

#include <cstdio>

#include "NameMgr.h"
#include "GlobalFunc.h"
#include "LanguageMgr.h"
#include "OrderText.h"
#include "PreOrderFlowDlg.h"
#include "QuotationMgr.h"
#include "TradeContext.h"
#include "UiKit.h"

namespace {
std::string Tips(const char* key, const char* def) { return gLanguageMgr.GetTips(key, def); }
std::string Or(const std::string& text, const char* def) { return text.empty() ? std::string(def) : text; }

CRect ChildRect(CWnd* dlg, UINT id) {
  CRect r;
  if (HWND h = ::GetDlgItem(dlg->m_hWnd, (int)id)) {
    ::GetWindowRect(h, &r);
    ::MapWindowPoints(nullptr, dlg->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  }
  return r;
}
}  // namespace

BEGIN_MESSAGE_MAP(CPreOrderSettingDlg, ZYNS::CBaseDialog)
ON_MESSAGE(WM_QT_PRICE_TYPE_CHANGE, OnPriceKindChange)
END_MESSAGE_MAP()

CPreOrderSettingDlg::CPreOrderSettingDlg(CWnd* pParent) : CBaseDialog(IDD, pParent, em_option_esc | em_option_enter) {
  trade_main::AddPreOrderTemplates();
}

void CPreOrderSettingDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PRICE_KIND, m_cmbPriceKind);
  DDX_Control(pDX, IDC_COMPARE, m_cmbCompare);
  DDX_Control(pDX, IDC_TRIGGER, m_editTrigger);
  DDX_Control(pDX, IDOK, m_btnOk);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CPreOrderSettingDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_btnOk.InitButton();
  m_btnCancel.InitButton();
  // 1. the row shown, the full size
  m_bRowShown = true;
  CRect w;
  GetWindowRect(&w);
  m_nFullWidth = w.Width();
  m_nFullHeight = w.Height();
  // 2. no server-side condition orders; manual marked
  if (CWnd* server = GetDlgItem(IDC_SERVER)) server->ShowWindow(SW_HIDE);
  ::CheckRadioButton(m_hWnd, IDC_MANUAL, IDC_COND, IDC_MANUAL);
  // 3. the combos
  m_cmbCompare.InitCtrl(m_cmbCompare.m_hWnd);
  m_cmbCompare.ResetContent();
  for (int code = 1; code <= 3; ++code) m_cmbCompare.AddCompareType(code - 1, code);
  m_cmbCompare.SetCurSel(0);
  m_cmbPriceKind.InitCtrl(m_cmbPriceKind.m_hWnd);
  // 4. the hint
  const std::string code = m_order.insInfo.strCode;
  const std::string type = global_func::GetTradeTypeText(m_order.tradeType);
  char hint[512];
  if (m_order.tradeType.IsDDAorMA()) {
    if (CWnd* cond = GetDlgItem(IDC_COND)) cond->EnableWindow(FALSE);
    snprintf(hint, sizeof hint, "%s%s%d手", code.c_str(), type.c_str(), m_order.nAmount);
  } else {
    snprintf(hint, sizeof hint, "%s按价格%s%s%d手", code.c_str(), global_func::FormatOrderPrice(m_order).c_str(),
             type.c_str(), m_order.nAmount);
    if (m_order.tradeType.nDirection == TradeType::DIR_BUY) m_cmbCompare.SetCurSel(1);
    if (m_order.tradeType.nDirection == TradeType::DIR_SELL) m_cmbCompare.SetCurSel(0);
  }
  ::SetDlgItemTextA(m_hWnd, IDC_HINT, hint);
  // 5. manual is the default kind
  ShowConditionRow(false);
  // 6. the trigger price
  global_func::InitPriceEdit(m_editTrigger, m_order.insInfo);
  m_editTrigger.SetTextColor(GetThemeColor(1, 0x000000));
  m_editTrigger.SetBkgndColor(GetThemeColor(0, 0xFFFFFF));
  ShowTriggerPrice();
  SetLanguage();
  SubClassChildCtrl(m_hWnd);
  return TRUE;
}

void CPreOrderSettingDlg::SetLanguage() {
  CConfigMgrVC reader;
  reader.Load2("PreOrderSetting");
  SetWindowText(reader.GetProperty("title", "预埋单"));
  const struct {
    UINT id;
    const char* key;
    const char* def;
  } texts[] = {{IDC_MANUAL, "HandSend", "预埋（本地），手动发出"},
               {IDC_AUTO, "TradeStateSend", "预埋（本地），当重新进入交易状态时发出"},
               {IDC_COND, "CondiSend", "条件（本地），当行情满足以下条件时发出"},
               {IDC_WHEN, "When", "当"},
               {IDC_TIME, "time", "时"},
               {IDC_SERVER, "UseServer", "使用服务器"}};
  for (const auto& t : texts) ::SetDlgItemTextA(m_hWnd, (int)t.id, reader.GetProperty(t.key, t.def));
  if (::IsWindow(m_btnOk.m_hWnd)) m_btnOk.SetWindowText(Or(gLanguageMgr.Confirm, "确定").c_str());
  if (::IsWindow(m_btnCancel.m_hWnd)) m_btnCancel.SetWindowText(Or(gLanguageMgr.Cancel, "取消").c_str());
}

void CPreOrderSettingDlg::ShowConditionRow(bool show) {
  if (show == m_bRowShown) return;
  for (UINT id : {IDC_WHEN, IDC_PRICE_KIND, IDC_COMPARE, IDC_TRIGGER, IDC_TIME})
    if (CWnd* c = GetDlgItem(id)) c->ShowWindow(show ? SW_SHOW : SW_HIDE);
  const int dy = show ? em_row_height : -em_row_height;
  for (UINT id : {(UINT)IDC_HINT, (UINT)IDOK, (UINT)IDCANCEL}) {
    CWnd* c = GetDlgItem(id);
    if (!c) continue;
    CRect r = ChildRect(this, id);
    r.OffsetRect(0, dy);
    c->MoveWindow(&r, FALSE);
  }
  SetWindowPos(nullptr, 0, 0, m_nFullWidth, show ? m_nFullHeight : m_nFullHeight - em_row_height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_bRowShown = show;
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CPreOrderSettingDlg::ShowTriggerPrice() {
  QtCommon qt;
  qt.insInfo = m_order.insInfo;
  const double value = gQuotationMgr.GetQuotation(qt) ? qt.GetValue(m_cmbPriceKind.GetCurPriceType()) : 0.0;
  m_editTrigger.SetText(CString(global_func::FormatPriceNoComma(value, m_order.insInfo).c_str()), false);
}

LRESULT CPreOrderSettingDlg::OnPriceKindChange(WPARAM, LPARAM) {
  ShowTriggerPrice();
  return 1;
}

BOOL CPreOrderSettingDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_MANUAL:
      case IDC_AUTO:
        ShowConditionRow(false);
        return TRUE;
      case IDC_COND:
        ShowConditionRow(true);
        return TRUE;
      case IDC_SERVER:
        ShowServerNotice();
        return TRUE;
      default:
        break;
    }
  }
  return CBaseDialog::OnCommand(wParam, lParam);
}

void CPreOrderSettingDlg::ShowServerNotice() {
  const bool on = ::IsDlgButtonChecked(m_hWnd, IDC_SERVER) == BST_CHECKED;
  const std::string text = on ? Tips("ServerPreOrder", "注意：条件单将发往服务器，由服务器触发！")
                              : Tips("LocalPreOrder", "注意：条件单将保存在本机，由本机触发！");
  gTradeContext.MessageBox(text.c_str(), m_hWnd);
}

void CPreOrderSettingDlg::OnOK() {
  // 1. a new record with the template
  PreOrderInfo p;
  p.order = m_order;
  p.nKind = PreOrderInfo::KIND_NEW;
  p.nState = PreOrderInfo::STATE_UNSENT;
  const std::string caption = Tips("Tips", "提示");
  if (::IsDlgButtonChecked(m_hWnd, IDC_MANUAL) == BST_CHECKED) {
    // 2. manual
    p.nKind = PreOrderInfo::KIND_HAND;
  } else if (::IsDlgButtonChecked(m_hWnd, IDC_AUTO) == BST_CHECKED) {
    // 3. on the next trading state
    const std::string state = gQuotationMgr.GetInstState(m_order.insInfo.strCode);
    if (global_func::IsInstStateAllowed(m_order.tradeType.nKind, state)) {
      const std::string text = Tips("TradeStateSend", "当前合约处于可交易状态，下一次进入可交易状态才会发出！") +
                               "\r\n" + Tips("IsContinue", "是否继续？");
      if (gTradeContext.MessageBoxEx(text.c_str(), caption.c_str(), m_hWnd, MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return;
    }
    p.nKind = PreOrderInfo::KIND_AUTO;
    p.cond.SetLastState(state.empty() ? 0 : state[0]);
  } else if (::IsDlgButtonChecked(m_hWnd, IDC_COND) == BST_CHECKED) {
    // 4. on a price condition that is not met yet
    p.cond.nTriggerPriceKind = m_cmbPriceKind.GetCurPriceType();
    p.cond.dTriggerPrice = m_editTrigger.GetValue();
    p.cond.nCompare = m_cmbCompare.GetCurCompareType();
    p.nKind = PreOrderInfo::KIND_COND;
    QtCommon qt;
    qt.insInfo = m_order.insInfo;
    if (gQuotationMgr.GetQuotation(qt) && CPreOrderMgr::IsConditionMet(qt, p.cond)) {
      gTradeContext.MessageBoxEx(
          Tips("TradeConditionSend", "当前合约已满足当前设置条件，不能添加本地条件预埋单！").c_str(), caption.c_str(),
          m_hWnd, MB_OK | MB_ICONINFORMATION);
      return;
    }
  }
  // 5. no kind chosen
  if (p.nKind == PreOrderInfo::KIND_NEW) {
    gTradeContext.MessageBox(Tips("SelPreOrderType", "请选择预埋单类型！").c_str(), m_hWnd);
    return;
  }
  // 6. the creation time, the manager
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  char time[16];
  snprintf(time, sizeof time, "%02d:%02d:%02d", now.wHour, now.wMinute, now.wSecond);
  p.strTime = time;
  m_nAddedId = gPreOrderMgr.Add(p);
  EndDialog(IDOK);
}
