// The user information window: label and value rows painted on the dialog (bank account and
// the customer's branch), the label column as wide as the widest label.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "BaseDialog.h"

class ZYTRADE_API CUserInfoDlg : public ZYNS::CBaseDialog {
 public:
  enum { IDD = 515, kRowSpace = 20 };
  // Where one row went: the label's origin and the value's fitted rectangle.
  struct Row {
    POINT label;
    RECT value;
  };
  explicit CUserInfoDlg(CWnd* parent = nullptr);

  const std::vector<std::string>& GetLabels() const { return m_labels; }
  // The widest of the five labels in the DC's font.
  int LabelColumnWidth(HDC dc) const;
  // Draws the rows into dc over the client rectangle; the rows' places.
  std::vector<Row> DrawRows(HDC dc, const RECT& client) const;
  std::string GetBankAccount() const { return m_strBankAccount; }

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

  std::vector<std::string> m_labels;
  std::string m_strBankAccount;  // no login answer or reply carries the customer's bank account
};
