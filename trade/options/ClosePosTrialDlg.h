// The close-position trial (transaction 407101): the server says what closing part of a
// deferred position costs and leaves. Inputs preset from the account and quotation caches.
#pragma once
#include <windows.h>

#include <string>

#include "BaseDialog.h"
#include "CmbProcode.h"
#include "CustomButton.h"
#include "PriceEdit.h"
#include "TradeType.h"

class ZYTRADE_API CClosePosTrialDlg : public ZYNS::CBaseDialog {
 public:
  enum {
    IDD = 526,
    IDC_PRICE = 1020,
    IDC_INST = 1051,
    IDC_CLOSE_TYPE = 1052,
    IDC_AMOUNT = 1019,
    IDC_TRIAL = 1066,
    IDC_FEE = 1059,
    IDC_PL = 1060,
    IDC_LONG_LEFT = 1061,
    IDC_USEFUL_BAL = 1062,
    IDC_SHORT_LEFT = 1063,
    IDC_OFFSET_BAL = 2203,
    IDC_POSI = 1010,
  };
  explicit CClosePosTrialDlg(CWnd* parent = nullptr);

  void SetOrderInfo(const OrderCommon& order);
  // 2 when the selected close type is "s", else 1.
  int GetCloseDirection();
  void SetLanguage() override;
  void DoUpdateGDI() override;
  void Refresh();
  // The input check in its order: false after the message, with the focus on the control.
  bool CheckInput();
  void OnTrial();

  // The close type ("b"/"s") for the template direction and the usable amounts; current when
  // none fits.
  static std::string ChooseCloseType(int direction, int canUseLong, int canUseShort, const std::string& current);
  // Language text of a key of section PreLiqClearing, or def.
  static std::string Text(const char* key, const char* def);

  const OrderCommon& GetOrder() const { return m_order; }
  CCmbProcode& GetInstCombo() { return m_cmbInst; }
  ZYNS::CDataComb& GetCloseTypeCombo() { return m_cmbType; }
  CScrollEditEx& GetPriceEdit() { return m_editPrice; }
  CScrollEditEx& GetAmountEdit() { return m_editAmount; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnClickedTrial() { OnTrial(); }
  afx_msg void OnCloseTypeChange();
  afx_msg LRESULT OnInstSelChange(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void ShowResults();

  CScrollEditEx m_editPrice;
  CCmbProcode m_cmbInst;
  ZYNS::CDataComb m_cmbType;
  CScrollEditEx m_editAmount;
  ZYNS::CTextBtn m_btnTrial;
  std::string m_strFee, m_strPL, m_strLongLeft, m_strUsefulBal, m_strShortLeft, m_strOffsetBal;
  std::string m_strPosi;
  OrderCommon m_order;
};
