// The modify-order dialog (template 119): the quantity and, for a priced order, the price of a
// copy of one valid order, checked against the instrument's limits and confirmed when the user
// wants it. It sends nothing. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "BaseDialog.h"
#include "CustomButton.h"
#include "OrderHandler.h"
#include "PriceEdit.h"
#include "ZYTradeDef.h"

class ZYTRADE_API CModifyOrderDlg : public ZYNS::CBaseDialog {
 public:
  enum { IDD = 119 };
  enum : UINT { IDC_AMOUNT = 1019, IDC_PRICE = 1020, IDC_UP_LIMIT = 1010, IDC_LOW_LIMIT = 1012 };

  explicit CModifyOrderDlg(CWnd* pParent);

  // Before DoModal: a copy of the order.
  void SetOrder(const OrderInfo& order) { m_order = order; }
  // After IDOK: the copy with the edited quantity and price.
  void GetOrder(OrderInfo& out) const { out = m_order; }
  // Neither a delivery or neutral-warehouse application nor a market-price order.
  static bool IsPricedOrder(const OrderCommon& order);
  void SetLanguage() override;

  CScrollEditEx& GetAmountEdit() { return m_editAmount; }
  CScrollEditEx& GetPriceEdit() { return m_editPrice; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  CScrollEditEx m_editAmount, m_editPrice;
  ZYNS::CTextBtn m_btnOk, m_btnCancel;
  OrderInfo m_order;
};
