// The storage list of the trade main window (child 9, template 117): one row per variety of the
// account cache's storage map; a click fills the order entry with a spot sell of the usable
// storage, a double click also sends it; the take-delivery button in the list's corner.
// UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "CustomButton.h"
#include "ListBaseDlg.h"
#include "ScrollPanelDlg.h"
#include "TradeSplitter.h"
#include "TradeType.h"
#include "ZYTradeDef.h"

class ZYTRADE_API CStoreDlg : public CAutoAdjustScrollCtrlBaseDlg, public CCfgWnd {
  DECLARE_DYNAMIC(CStoreDlg)

 public:
  enum { IDD = 117 };
  enum : UINT { IDC_TAKE_DELIVERY = 2124, ID_MENU_REFRESH = 2038, COLUMN_PAGE = 13 };
  enum { em_corner_width = 85 };

  explicit CStoreDlg(CWnd* pParent);

  void AddContextMenuItems(CMenu* menu) override;
  // Rows rebuilt from a copy of the storage map.
  void RefreshList() override;
  // A spot sell of the row's usable storage; false when the storage map lacks the instrument.
  bool GetOrderFromRow(int row, OrderCommon& order);
  void OnRowClick(int row);
  void OnRowDblClick(int row);
  ZYNS::CTextBtn& GetTakeDeliveryBtn() { return m_btnTake; }
  CScrollPanelDlg& GetPanel() { return m_panel; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnUpdateStore(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTakeDelivery(WPARAM wParam, LPARAM lParam);
  afx_msg void OnClickList(NMHDR* nm, LRESULT* result);
  afx_msg void OnDblClkList(NMHDR* nm, LRESULT* result);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CScrollPanelDlg m_panel;
  ZYNS::CTextBtn m_btnTake;
  bool m_bSubscribed = false;
};
