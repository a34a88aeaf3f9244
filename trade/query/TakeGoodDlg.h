// The take-delivery page of the trade window: apply to take metal out of storage (510101
// oper_flag 2), list the applications of a period (1), cancel one (3) and preview the bill of an
// accepted one (510301). Take dates come from 504101. UI thread; the requests are synchronous.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>
#include <vector>

#include "BaseComboBox.h"
#include "BaseDateTimeCtrl.h"
#include "BaseDialog.h"
#include "BaseEdit.h"
#include "CmbProcode.h"
#include "CtrlAutoLayout.h"
#include "CustomButton.h"
#include "CustomListCtrl.h"
#include "ResultTable.h"

class CTakeGoodDlg : public ZYNS::CBaseDialog, public ZYNS::CCtrlAutoLayout {
 public:
  enum {
    IDD = 131,
    IDC_QUERY = 1000, IDC_PRINT = 1002, IDC_LIST = 1027, IDC_APPLY = 1039, IDC_CITY = 1044, IDC_STOR = 1046,
    IDC_MIN_WEIGHT = 1016, IDC_CERT_TYPE = 1053, IDC_VARIETY = 1055, IDC_CERT_NUM = 1057, IDC_WEIGHT = 1059,
    IDC_CANCEL_APP = 1062, IDC_PWD = 1081, IDC_TAKE_DATE = 1083, IDC_TAKE_DATE_LABEL = 1085, IDC_PWD2 = 1089,
    IDC_TAKE_MAN = 1091, IDC_START = 1133, IDC_END = 1134,
  };
  enum { kColumns = 19, kPwdLength = 6 };

  explicit CTakeGoodDlg(CWnd* pParent = nullptr);
  void DoUpdateGDI() override;

  // The dates of the list (cell 0 of each item) from the exchange date to days after it, in
  // list order; nothing for an exchange date that is no date.
  static std::vector<std::string> DatesInWindow(const CResultNode& dates, const std::string& exchDate, int days);
  // "" when the weight passes, else the key of its message. A step below 1 has no step rule.
  static std::string CheckWeight(long long weight, double minPickup, double pickupBase);
  // The take-date flag: the value read into a two-byte buffer is exactly "1".
  static bool ReadShowTakeDate();
  static std::string DefaultTakePwd();
  static std::string Text(const char* section, const char* key, const char* def);
  static void RegisterTemplate();

  // The input check; false after its message and focus.
  bool CheckInput();
  void OnApply();
  void OnQuery();
  void OnCancelApp();
  void OnPrintBill();
  ZYNS::CMulLanListCtl& GetList() { return m_list; }
  bool IsTakeDateShown() const { return m_bShowTakeDate; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange* pDX) override;
  void AddLayoutItems(ZYNS::CMateLayoutMgr* first, ZYNS::CMateLayoutMgr* second) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  void InitTakeDates();
  void OnVarietyChange();
  void OnCityChange();
  void OnTakeManChange();
  bool Fail(const std::string& text, int focus, HWND owner);
  bool Fail(const char* section, const char* key, const char* def, int focus) {
    return Fail(Text(section, key, def), focus, m_hWnd);
  }

  ZYNS::CLimitInputEdit m_edtWeight, m_edtPwd, m_edtPwd2, m_edtCertNum;
  ZYNS::CTextBtn m_btnQuery, m_btnPrint, m_btnCancel, m_btnApply;
  ZYNS::CDataComb m_cmbCity, m_cmbStor;
  ZYNS::CBaseComboBox m_cmbTakeMan;
  CCmbCodeTable m_cmbCertType;
  CCmbVariety m_cmbVariety;
  CString m_strWeight, m_strCertNum, m_strPwd, m_strPwd2;
  bool m_bShowTakeDate = true;
  ZYNS::CBaseComboBox m_cmbTakeDate;
  CResultNode m_takeDates;
  ZYNS::CMulLanListCtl m_list;
  ZYNS::CBaseDateTimeCtrl m_dtStart, m_dtEnd;
  int m_nTakeDays = 5;
};
