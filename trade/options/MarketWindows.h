// The market windows of the trading menu: contract details (every instrument's reference data),
// delivery quotes (deferred instruments with the exchange's delivery application counts) and the
// trading state of every instrument by market. UI thread only.
#pragma once
#include <windows.h>

#include <string>
#include <unordered_map>

#include "BaseDialog.h"
#include "ChildMove.h"
#include "CustomListCtrl.h"
#include "ListBaseDlg.h"

struct DeferDeliveryQuote;
struct ProdCodeInfo;
struct OrderCommon;

class ZYTRADE_API CContractDetailsDlg : public CListBaseDlg {
 public:
  enum { IDD = 525 };
  explicit CContractDetailsDlg(CWnd* parent = nullptr);
  void RefreshList() override;
  // The cells of one instrument by column id.
  static std::string CellText(const ProdCodeInfo& info, const std::string& column);
};

class ZYTRADE_API CDeliveryQtDlg : public CListBaseDlg {
 public:
  enum { IDD = 523 };
  explicit CDeliveryQtDlg(CWnd* parent = nullptr);
  void RefreshList() override;
  void UpdateInstRows(const DeferDeliveryQuote& quote);
  void SetRowCounts(int row, const DeferDeliveryQuote& quote);
  // The order template of a double click on row/column id; false for no row.
  bool BuildOrder(int row, const std::string& column, OrderCommon& out) const;
  // A double click on a row and column: the template broadcast to update_trade.
  void OnDoubleClick(int row, int column);

 protected:
  BOOL OnInitDialog() override;
  afx_msg LRESULT OnDeliveryQuotation(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDblClkList(NMHDR* nm, LRESULT* result);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  // The row showing an instrument, or -1.
  int FindInstRow(const std::string& code);
  void IndexRows();

  ZYNS::CChildMove m_mover;
  std::unordered_map<std::string, int> m_rowOfCode;  // prod_code -> row, as the rows were filled
};

class ZYTRADE_API CTradeStateDlg : public ZYNS::CBaseDialog {
 public:
  enum { IDD = 516, IDC_SPOT = 1075, IDC_FORWARD = 1076, IDC_DEFER = 1077 };
  explicit CTradeStateDlg(CWnd* parent = nullptr);
  void FillMarketList(const std::string& marketId, ZYNS::CMulLanListCtl& list);
  void UpdateInstState(ZYNS::CMulLanListCtl& list, const std::string& code, const std::string& state);
  ZYNS::CMulLanListCtl& GetList(const std::string& marketId);
  void DoUpdateGDI() override;

 protected:
  BOOL OnInitDialog() override;
  afx_msg LRESULT OnInstStateChange(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  ZYNS::CMulLanListCtl m_listSpot, m_listForward, m_listDefer;
  ZYNS::CChildMove m_mover;
  ZYNS::CChildScaleMove m_scaleFrames, m_scaleLists;
};

namespace account_windows {
// Neutral-warehouse direction of a double click: the smaller side is taken; equal counts go by
// the column (mid_bid_numb buys, mid_ask_numb sells).
int NeutralDirection(int buyCount, int sellCount, const std::string& column);
}  // namespace account_windows
