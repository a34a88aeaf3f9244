#include "ModifyOrderDlg.h"

#include <cstdlib>

#include "ConfirmDlg.h"
#include "EntryFlowDlg.h"
#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "LanguageMgr.h"
#include "OrderText.h"
#include "QuotationMgr.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "UiKit.h"

namespace {
std::string Or(const std::string& text, const char* def) { return text.empty() ? std::string(def) : text; }
}  // namespace

CModifyOrderDlg::CModifyOrderDlg(CWnd* pParent) : CBaseDialog(IDD, pParent, em_option_esc | em_option_enter) {
  trade_main::AddOrderListTemplates();
}

void CModifyOrderDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_AMOUNT, m_editAmount);
  DDX_Control(pDX, IDC_PRICE, m_editPrice);
  DDX_Control(pDX, IDOK, m_btnOk);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

bool CModifyOrderDlg::IsPricedOrder(const OrderCommon& order) {
  return !order.tradeType.IsDDAorMA() && !global_func::IsMarketPriceType(order.strOrderType);
}

BOOL CModifyOrderDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_btnOk.InitButton();
  m_btnCancel.InitButton();
  global_func::InitAmountEdit(m_editAmount, 1);
  global_func::InitPriceEdit(m_editPrice, m_order.insInfo);
  m_editAmount.SetText(CString(std::to_string(m_order.nAmount).c_str()), false);
  for (CScrollEditEx* e : {&m_editAmount, &m_editPrice}) {
    e->SetTextColor(GetThemeColor(1, 0x000000));
    e->SetBkgndColor(GetThemeColor(0, 0xFFFFFF));
  }
  SetLanguage();
  if (!IsPricedOrder(m_order)) {
    m_editPrice.SetText(CString("--"), false);
    m_editPrice.Enable(false);
    return TRUE;
  }
  m_editPrice.SetText(m_order.dPrice);
  QtCommon qt;
  qt.insInfo = m_order.insInfo;
  if (gQuotationMgr.GetQuotation(qt)) {
    ::SetDlgItemTextA(m_hWnd, (int)IDC_UP_LIMIT, ("<=" + global_func::FormatPriceByInst(qt.highLimit, m_order.insInfo)).c_str());
    ::SetDlgItemTextA(m_hWnd, (int)IDC_LOW_LIMIT, (">=" + global_func::FormatPriceByInst(qt.lowLimit, m_order.insInfo)).c_str());
  }
  return TRUE;
}

void CModifyOrderDlg::SetLanguage() { SetWindowText(Or(gLanguageMgr.ModifyOrder, "改单").c_str()); }

BOOL CModifyOrderDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
    const HWND focus = ::GetFocus();
    const bool inAmount = focus && (focus == m_editAmount.m_hWnd || ::IsChild(m_editAmount.m_hWnd, focus));
    if (inAmount)
      m_editPrice.SetFocus();
    else
      m_editAmount.SetFocus();
    return TRUE;
  }
  return CBaseDialog::PreTranslateMessage(msg);
}

void CModifyOrderDlg::OnOK() {
  const CString amount = m_editAmount.GetText();
  m_order.nAmount = atoi((LPCSTR)amount);
  if (m_order.nAmount <= 0) {
    gTradeContext.MessageBox(gLanguageMgr.GetTips("AmountNull", "手数必须大于0！").c_str(), m_hWnd);
    m_editAmount.SetFocus();
    return;
  }
  const CString price = m_editPrice.GetText();
  m_order.dPrice = IsPricedOrder(m_order) ? atof((LPCSTR)price) : 0.0;
  if (IsPricedOrder(m_order) && gQuotationMgr.CheckLimitPrice(m_order.dPrice, m_order.insInfo) == -1) {
    gTradeContext.MessageBox(gLanguageMgr.GetTips("PriceException", "报单价格不在涨跌范围之内！").c_str(), m_hWnd);
    m_editPrice.SetFocus();
    return;
  }
  INT_PTR result = IDOK;
  if (gSettingMgr.IsSystemFlag("ModifyOrderConfirm")) {
    const std::string caption = Or(gLanguageMgr.ModifyOrder, "改单");
    char text[1024];
    snprintf(text, sizeof text, "%s: %s:%s %s:%d\r\n", caption.c_str(), Or(gLanguageMgr.Price, "价格").c_str(),
             global_func::FormatPriceByInst(m_order.dPrice, m_order.insInfo).c_str(),
             Or(gLanguageMgr.Hand, "手数").c_str(), m_order.nAmount);
    CConfirmDlg dlg(nullptr, 1);
    dlg.SetInfo(caption, text);
    result = dlg.DoModal();
    const int remind = dlg.IsRemindNextTime() ? 1 : 0;
    if (remind != gSettingMgr.GetSystemInt("ModifyOrderConfirm")) trade_main::WriteSystemSwitch("ModifyOrderConfirm", remind);
  }
  EndDialog(result == IDOK ? IDOK : IDCANCEL);
}
