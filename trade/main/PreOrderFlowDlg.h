// The pre-order list of the trade main window (child 13, template 534): the pre-orders of
// gPreOrderMgr under a state filter (0 unsent, 1 sent, 2 failed, 5 all), following the
// manager's 2052 notices row by row; delete, send now and the stop pre-orders' trigger change;
// the filter bar (template 118) in the list's corner. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>

#include "ChildControlMgr.h"
#include "CustomButton.h"
#include "ListBaseDlg.h"
#include "PreOrderMgr.h"
#include "ScrollPanelDlg.h"
#include "TradeSplitter.h"
#include "ZYTradeDef.h"

class ZYTRADE_API CPreOrderFlowDlg : public CAutoAdjustScrollCtrlBaseDlg,
                                     public CCfgWnd,
                                     public ZYNS::CShowActiveOrderInterface {
  DECLARE_DYNAMIC(CPreOrderFlowDlg)

 public:
  enum { IDD = 534 };
  enum : UINT {
    IDC_DELETE = 1009,
    IDC_SEND = 1056,
    IDC_MODIFY = 2216,
    WM_PRE_ORDER_CHANGED = 2052,  // wParam the id, lParam the change kind
    WM_FILTER_UNSENT = 2053,
    WM_FILTER_FAILED = 2054,
    WM_FILTER_SENT = 2055,
    WM_FILTER_ALL = 2056,
    WM_ORDER_OPTIONS = 2047,
  };
  enum : UINT_PTR { TIMER_UNSENT = 1002 };
  enum { em_corner_width = 320, em_button_width = 50, em_gap = 2, em_radio_height = 18 };
  // Change kinds of 2052 besides the manager's 0 to 4.
  enum { NOTICE_AMOUNT = 5 };

  explicit CPreOrderFlowDlg(CWnd* pParent);
  ~CPreOrderFlowDlg() override;

  void SetLanguage() override;
  // Every row again: the pre-orders of the filter, the manager's last on top.
  void RefreshList() override;
  void CheckActiveOrder() override { CheckUnsent(false); }
  bool IsActiveOrder(const std::string&) override { return true; }
  // HasUnsentPreOrder to NotifyShowState.
  void CheckUnsent(bool force);

  // Commands.
  void DeleteSelection();
  void SendSelection(int row);
  void ModifySelection();

  // The row whose item data is the id, else -1.
  int FindRow(int id) const;
  int GetRowId(int row) const;
  // The "Price" cell of a pre-order.
  static std::string PriceText(const PreOrderInfo& info);
  // The "State" cells' colours: red text for the text of state 1, else black, on the rows'
  // backgrounds (23 odd, 24 even).
  void RecolorState();

  int GetFilter() const { return m_nFilter; }
  ZYNS::CMulLanListCtl& List() { return m_list; }
  CScrollPanelDlg& GetFilterBar() { return m_panel; }
  ZYNS::CRadioBtn* GetRadio(UINT id);
  ZYNS::CTextBtn& GetDeleteBtn() { return m_btnDelete; }
  ZYNS::CTextBtn& GetSendBtn() { return m_btnSend; }
  ZYNS::CTextBtn& GetModifyBtn() { return m_btnModify; }
  // Tab on the send button moves the focus to the filter bar.
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnPreOrderChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFilterUnsent(WPARAM, LPARAM) { return SetFilter(0); }
  afx_msg LRESULT OnFilterFailed(WPARAM, LPARAM) { return SetFilter(2); }
  afx_msg LRESULT OnFilterSent(WPARAM, LPARAM) { return SetFilter(1); }
  afx_msg LRESULT OnFilterAll(WPARAM, LPARAM) { return SetFilter(5); }
  afx_msg LRESULT OnOrderOptions(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDblClkList(NMHDR* nm, LRESULT* result);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  LRESULT SetFilter(int filter);
  void MarkRadios();
  void CreateFilterBar();
  void Layout();
  void Subscribe(bool on);
  void StartTimer();
  int InsertRow(const PreOrderInfo& info);
  void SetStateCell(int row, int state);
  bool PassesFilter(int state) const { return m_nFilter == 5 || m_nFilter == state; }

  ZYNS::CTextBtn m_btnDelete, m_btnSend, m_btnModify;
  CScrollPanelDlg m_panel;
  ZYNS::CRadioBtn m_radio[4];
  int m_nFilter = 0;
  bool m_bSubscribed = false;
};

namespace trade_main {
// Adds templates 107, 534 and 535 to the module's resource table once.
ZYTRADE_API void AddPreOrderTemplates();
}  // namespace trade_main
