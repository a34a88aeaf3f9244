// The risk notice window (child 40, template 533): the last pushed risk notice in six read-only
// fields. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>

#include "BaseDialog.h"
#include "BroadcastHandler.h"
#include "ZYTradeDef.h"

class ZYTRADE_API CRiskNotifyDlg : public ZYNS::CBaseDialog {
 public:
  enum { IDD = 533 };
  enum : UINT {
    IDC_TITLE = 1501,
    IDC_ACCT = 1361,
    IDC_RISK = 1362,
    IDC_CALL = 1363,
    IDC_DATE = 1364,
    IDC_CONTENT = 1529,
  };

  explicit CRiskNotifyDlg(CWnd* pParent);
  // Copies the notice and refreshes the fields.
  void SetNotice(const RiskNotice& notice);
  const RiskNotice& GetNotice() const { return m_notice; }
  std::string GetFieldText(UINT id) const;
  // The texts of the percentage, amount and date fields.
  static std::string RiskText(const std::string& risk);
  static std::string AmountText(const std::string& amount);
  static std::string DateText(const std::string& date);

 protected:
  BOOL OnInitDialog() override;

 private:
  void ShowFields();

  RiskNotice m_notice;
};
