// The tips list (child 15, template 128): the result tips collected by gTipsHandler under the
// filter all / read / unread; a double click opens one in the tips dialog. Esc, Close and Cancel
// only hide it. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "ListBaseDlg.h"
#include "ZYTradeDef.h"

class ZYTRADE_API CQueryTipsDlg : public CListBaseDlg {
  DECLARE_DYNAMIC(CQueryTipsDlg)

 public:
  enum { IDD = 128 };
  enum : UINT { IDC_ALL = 1079, IDC_READ = 1131, IDC_UNREAD = 1132 };
  enum { em_radio_row = 44 };

  explicit CQueryTipsDlg(CWnd* pParent);

  // Stores the filter (0 all, 1 read, 2 unread), marks its radio button and refills.
  void SetFilter(int filter);
  int GetFilter() const { return m_nFilter; }
  void RefreshList() override;
  void ResizeList() override;
  // The tip ids of the rows from the top.
  std::vector<int> RowIds();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override;
  void PostNcDestroy() override;
  afx_msg LRESULT OnUpdateTips(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDblClkList(NMHDR* nm, LRESULT* result);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  int m_nFilter = 0;
  bool m_bSubscribed = false;
};
