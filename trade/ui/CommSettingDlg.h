// The proxy settings the login window opens: direct, or through an HTTP, SOCKS4 or SOCKS5
// proxy (optionally the browser's), written to the shared proxy file and re-read at once.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "BaseComboBox.h"
#include "BaseDialog.h"
#include "BaseEdit.h"
#include "CustomButton.h"

class CCommSettingDlg : public ZYNS::CBaseDialog {
 public:
  enum { IDD = 100 };
  enum : UINT { IDC_TYPE = 1050, IDC_ADDRESS = 1045, IDC_PORT = 1047, IDC_USER = 1048, IDC_PASSWORD = 1007,
                IDC_USE_IE = 1052 };

  explicit CCommSettingDlg(CWnd* parent);

  int GetUseIeFlag() const { return m_nUseIe; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnApply();
  afx_msg void OnUseIeProxy();
  afx_msg void OnTypeChanged();
  DECLARE_MESSAGE_MAP()

 private:
  int SelectedType();
  // Edits on for a proxy type, off for none; SOCKS4 has no user and password.
  void EnableByType();

  ZYNS::CTextBtn m_btnApply;
  ZYNS::CTextBtn m_btnClose;
  ZYNS::CDataComb m_cmbType;
  ZYNS::CBaseEdit m_editAddress;
  ZYNS::CBaseEdit m_editPort;
  ZYNS::CBaseEdit m_editUser;
  ZYNS::CBaseEdit m_editPassword;
  CString m_strAddress;
  CString m_strPort;
  CString m_strUser;
  CString m_strPassword;
  int m_nUseIe = 0;
};

namespace trade_ui {
HMODULE AddCommSettingTemplate();
}  // namespace trade_ui
