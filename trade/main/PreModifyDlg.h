// The trigger-price change of one stop-loss or take-profit pre-order (template 535): the new
// price must lie on the far side of the current price of the trigger kind (by kind and order
// direction) and is confirmed. It works on its own copy; the caller stores the price. UI
// thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "BaseDialog.h"
#include "CustomButton.h"
#include "PreOrderMgr.h"
#include "PriceEdit.h"
#include "ZYTradeDef.h"

class ZYTRADE_API CPreModifyDlg : public ZYNS::CBaseDialog {
 public:
  enum { IDD = 535 };
  enum : UINT { IDC_CONDITION = 2217, IDC_PRICE_KIND = 2218, IDC_COMPARE = 2219, IDC_TRIGGER = 1020, IDC_HINT = 1582 };

  explicit CPreModifyDlg(CWnd* pParent);

  void SetPreOrder(const PreOrderInfo& info) { m_info = info; }
  // After OK: the copy with the new trigger price.
  void GetPreOrder(PreOrderInfo& out) const { out = m_info; }
  // "止损" for kind 1, "止盈" for kind 2.
  static std::string KindName(int kind);
  // The new price must be above (true) the current price: a stop-loss on a buy, a take-profit
  // on a sell.
  static bool NeedsAbove(const PreOrderInfo& info);

  CScrollEditEx& GetTriggerEdit() { return m_editTrigger; }
  const CString& GetHintText() const { return m_strHint; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  PreOrderInfo m_info;
  CScrollEditEx m_editTrigger;
  CString m_strHint, m_strPriceKind, m_strCompare;
  std::string m_strKind;
};
