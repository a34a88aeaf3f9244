// The pre-order setting dialog (template 107): turns a checked order template of the order
// entry into a manual (3), automatic (4, sent when the instrument enters a trading state again)
// or condition (0) pre-order of gPreOrderMgr. Ends with OK only after a pre-order was added.
// UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "BaseDialog.h"
#include "CmbProcode.h"
#include "CustomButton.h"
#include "PreOrderMgr.h"
#include "PriceEdit.h"
#include "ZYTradeDef.h"

class ZYTRADE_API CPreOrderSettingDlg : public ZYNS::CBaseDialog {
 public:
  enum { IDD = 107 };
  enum : UINT {
    IDC_PRICE_KIND = 1065,
    IDC_COMPARE = 1066,
    IDC_WHEN = 1067,
    IDC_TIME = 1068,
    IDC_HINT = 1069,
    IDC_SERVER = 1070,
    IDC_MANUAL = 1071,
    IDC_AUTO = 1072,
    IDC_COND = 1073,
    IDC_TRIGGER = 1020,
  };
  enum { em_row_height = 28 };

  explicit CPreOrderSettingDlg(CWnd* pParent);

  // Before DoModal: a copy of the order template.
  void SetOrder(const OrderCommon& order) { m_order = order; }
  const OrderCommon& GetOrder() const { return m_order; }
  // The id of the pre-order added by OK, -1 before.
  int GetAddedId() const { return m_nAddedId; }
  bool IsRowShown() const { return m_bRowShown; }
  void SetLanguage() override;

  CCmbQtPriceType& GetPriceKindCombo() { return m_cmbPriceKind; }
  CCmbCompareType& GetCompareCombo() { return m_cmbCompare; }
  CScrollEditEx& GetTriggerEdit() { return m_editTrigger; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg LRESULT OnPriceKindChange(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // Shows or hides the condition row and moves the hint, OK and Cancel by its height.
  void ShowConditionRow(bool show);
  // The cached quotation's value of the selected trigger price kind (0 without a quotation).
  void ShowTriggerPrice();
  void ShowServerNotice();

  OrderCommon m_order;
  CCmbQtPriceType m_cmbPriceKind;
  CCmbCompareType m_cmbCompare;
  CScrollEditEx m_editTrigger;
  ZYNS::CTextBtn m_btnOk, m_btnCancel;
  bool m_bRowShown = true;
  int m_nFullWidth = 0, m_nFullHeight = 0;
  int m_nAddedId = -1;
};
