// The matches list of the trade main window (child 12, template 113): today's matches, newest
// first, one row per match key; and the modal dialog of one order with its matches (template
// 112). UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>

#include "BaseDialog.h"
#include "ChildMove.h"
#include "CustomListCtrl.h"
#include "ListBaseDlg.h"
#include "OrderHandler.h"
#include "TradeSplitter.h"
#include "ZYTradeDef.h"

class ZYTRADE_API CMatchFlowDlg : public CListBaseDlg, public CCfgWnd {
  DECLARE_DYNAMIC(CMatchFlowDlg)

 public:
  enum { IDD = 113 };
  enum : UINT { ID_MENU_VIEW_ORDER = 2032, ID_MENU_REFRESH = 2040 };

  explicit CMatchFlowDlg(CWnd* pParent);

  void AddContextMenuItems(CMenu* menu) override;
  // Adds every match of the store not listed yet.
  void RefreshList() override;
  // The new row (at the top), or -1 when a row of the match's key exists.
  int AddMatch(const MatchInfo& match);
  // The row's order with its matches, modally; nothing for a row without data.
  void ShowOrderOfRow(int row);
  int FindRow(const std::string& matchKey);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnRecMatchFlow(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSysInit(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDblClkList(NMHDR* nm, LRESULT* result);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  bool m_bSubscribed = false;
};

class ZYTRADE_API CEntryMatchFlowDlg : public ZYNS::CBaseDialog {
 public:
  enum { IDD = 112 };
  enum : UINT { IDC_ORDER_LABEL = 1061, IDC_MATCH_LABEL = 1063, IDC_MATCH_LIST = 1101, IDC_ORDER_LIST = 1102 };

  explicit CEntryMatchFlowDlg(CWnd* pParent);
  void SetOrderNo(const std::string& orderNo) { m_strOrderNo = orderNo; }
  void SetLanguage() override;
  // The order row and the order's matches (the store's last on top).
  virtual void FillData();

  ZYNS::CMulLanListCtl& GetOrderList() { return m_orderList; }
  ZYNS::CMulLanListCtl& GetMatchList() { return m_matchList; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  ZYNS::CMulLanListCtl m_orderList, m_matchList;
  ZYNS::CChildMove m_mover;
  std::string m_strOrderNo;
};

namespace trade_main {
// The cells of a match row ("--" as the price of a delivery or neutral-warehouse application).
void FillMatchFlowCells(ZYNS::CListControl& list, int row, const MatchInfo& match);
}  // namespace trade_main
