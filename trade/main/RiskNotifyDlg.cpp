#include "RiskNotifyDlg.h"

#include "FormatHelper.h"
#include "PosiDlg.h"

CRiskNotifyDlg::CRiskNotifyDlg(CWnd* pParent) : CBaseDialog(IDD, pParent, em_option_esc | em_option_enter) {
  trade_main::AddAccountTemplates();
}

BOOL CRiskNotifyDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SubClassChildCtrl(m_hWnd);
  ShowFields();
  return TRUE;
}

std::string CRiskNotifyDlg::RiskText(const std::string& risk) {
  const double v = atof(global_func::RemoveComma(global_func::FormatNumberText(risk, true, 2, 2)).c_str());
  char text[64];
  snprintf(text, sizeof text, "%.0f%%", v * 100);
  return text;
}

std::string CRiskNotifyDlg::AmountText(const std::string& amount) {
  return global_func::FormatNumberText(amount, true, 2, 2);
}

std::string CRiskNotifyDlg::DateText(const std::string& date) {
  return global_func::FormatDateText(date.substr(0, 8));
}

void CRiskNotifyDlg::SetNotice(const RiskNotice& notice) {
  m_notice = notice;
  ShowFields();
}

void CRiskNotifyDlg::ShowFields() {
  if (!::IsWindow(m_hWnd)) return;
  ::SetDlgItemTextA(m_hWnd, IDC_TITLE, m_notice.notify_title.c_str());
  ::SetDlgItemTextA(m_hWnd, IDC_ACCT, m_notice.acct_no.c_str());
  ::SetDlgItemTextA(m_hWnd, IDC_RISK, RiskText(m_notice.risk_idx1).c_str());
  ::SetDlgItemTextA(m_hWnd, IDC_CALL, AmountText(m_notice.call_margin).c_str());
  ::SetDlgItemTextA(m_hWnd, IDC_DATE, DateText(m_notice.exch_date).c_str());
  ::SetDlgItemTextA(m_hWnd, IDC_CONTENT, m_notice.notify_content.c_str());
}

std::string CRiskNotifyDlg::GetFieldText(UINT id) const {
  char buf[4096] = {};
  if (::IsWindow(m_hWnd)) ::GetDlgItemTextA(m_hWnd, (int)id, buf, sizeof buf);
  return buf;
}
