#include "PreModifyDlg.h"

#include <cstdio>

#include "GlobalFunc.h"
#include "OrderText.h"
#include "PreOrderFlowDlg.h"
#include "QuotationMgr.h"
#include "TradeContext.h"
#include "UiKit.h"

CPreModifyDlg::CPreModifyDlg(CWnd* pParent) : CBaseDialog(IDD, pParent, em_option_esc | em_option_enter) {
  trade_main::AddPreOrderTemplates();
}

std::string CPreModifyDlg::KindName(int kind) { return kind == PreOrderInfo::KIND_PROFIT ? "止盈" : "止损"; }

bool CPreModifyDlg::NeedsAbove(const PreOrderInfo& p) {
  const bool buy = p.order.tradeType.nDirection == TradeType::DIR_BUY;
  return p.nKind == PreOrderInfo::KIND_PROFIT ? !buy : buy;
}

void CPreModifyDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TRIGGER, m_editTrigger);
  DDX_Text(pDX, IDC_HINT, m_strHint);
  DDX_Text(pDX, IDC_PRICE_KIND, m_strPriceKind);
  DDX_Text(pDX, IDC_COMPARE, m_strCompare);
}

BOOL CPreModifyDlg::OnInitDialog() {
  // 1.-4. before the base's data exchange shows the texts
  m_strKind = KindName(m_info.nKind);
  const std::string kindText = global_func::GetTriggerPriceTypeText(m_info.cond.nTriggerPriceKind);
  const std::string hint =
      "提示：修改" + m_strKind + "价格需" + (NeedsAbove(m_info) ? "大于" : "小于") + "当前" + kindText;
  m_strHint = hint.c_str();
  m_strPriceKind = kindText.c_str();
  m_strCompare = global_func::GetCompareTypeText(m_info.cond.nCompare).c_str();
  CBaseDialog::OnInitDialog();
  global_func::InitPriceEdit(m_editTrigger, m_info.order.insInfo);
  m_editTrigger.SetTextColor(GetThemeColor(1, 0x000000));
  m_editTrigger.SetBkgndColor(GetThemeColor(0, 0xFFFFFF));
  m_editTrigger.SetText(CString(global_func::FormatPriceNoComma(m_info.cond.dTriggerPrice, m_info.order.insInfo).c_str()),
                        false);
  SetWindowText((m_strKind + "单触发价格修改").c_str());
  // 5. skinned children
  SubClassChildCtrl(m_hWnd);
  return TRUE;
}

void CPreModifyDlg::OnOK() {
  // 1. a price above zero
  const double value = m_editTrigger.GetValue();
  if (global_func::IsZero(value)) {
    gTradeContext.MessageBox("修改价格必须大于0", m_hWnd);
    return;
  }
  // 2., 3. on the required side of the current price; equal is neither side
  double current = 0;
  if (!gQuotationMgr.GetPrice(current, m_info.cond.nTriggerPriceKind, m_info.order.insInfo)) current = 0;
  const int side = global_func::ComparePriceType(value, current);
  const bool above = NeedsAbove(m_info);
  if (side != (above ? 5 : 4)) {
    const std::string text = std::string(above ? "修改价格必须大于" : "修改价格必须小于") +
                             global_func::GetTriggerPriceTypeText(m_info.cond.nTriggerPriceKind);
    gTradeContext.MessageBox(text.c_str(), m_hWnd);
    return;
  }
  // 4. into the copy
  m_info.cond.dTriggerPrice = value;
  // 5. confirmed
  char text[1024];
  snprintf(text, sizeof text, "确认修改%s单，触发条件为：\n\n\t当%s %s %s 时发出\n", m_strKind.c_str(),
           global_func::GetTriggerPriceTypeText(m_info.cond.nTriggerPriceKind).c_str(),
           global_func::GetCompareTypeText(m_info.cond.nCompare).c_str(),
           global_func::FormatPriceByInst(value, m_info.order.insInfo).c_str());
  if (gTradeContext.MessageBoxEx(text, "修改提醒", m_hWnd, MB_YESNO | MB_ICONWARNING) == IDYES) EndDialog(IDOK);
}
