// The server-side customer data window: funds, storage and deferred positions as the account
// cache's last replies hold them, one list page each. The pages ask for fresh data through the
// delayed requests (or directly on "刷新") and redraw when the cache announces new data.
#pragma once
#include <windows.h>

#include <string>

#include "ListBaseDlg.h"
#include "TabDlg.h"

// One page: its list name, column-settings id, refresh command and the query it sends.
class ZYTRADE_API CServerDataPage : public CListBaseDlg {
 public:
  CServerDataPage(UINT templateId, CWnd* parent, const char* listName, int listId, UINT refreshId);
  void AddContextMenuItems(CMenu* menu) override;
  UINT GetRefreshId() const { return m_nRefreshId; }
  // The page's query sent at once (tip mode 2); the request handler's result.
  virtual int QueryNow() = 0;
  virtual void Redraw() = 0;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  virtual void Subscribe(bool on) = 0;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  UINT m_nRefreshId;
};

class ZYTRADE_API CServerFundDlg : public CServerDataPage {
 public:
  enum { IDD = 519, IDC_REFRESH = 1025 };
  explicit CServerFundDlg(CWnd* parent = nullptr);
  void RefreshList() override;
  int QueryNow() override;
  void Redraw() override;
  // Only the floating profit or loss, the current balance and the usable balance.
  void RedrawSurplus();

 protected:
  void Subscribe(bool on) override;
  afx_msg LRESULT OnUpdateFund(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnChangeSurplus(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
  void EnsureRow();
};

class ZYTRADE_API CServerStoreDlg : public CServerDataPage {
 public:
  enum { IDD = 517, IDC_REFRESH = 2038 };
  explicit CServerStoreDlg(CWnd* parent = nullptr);
  void RefreshList() override;
  int QueryNow() override;
  void Redraw() override;

 protected:
  void Subscribe(bool on) override;
  afx_msg LRESULT OnUpdateStore(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class ZYTRADE_API CServerPosiDlg : public CServerDataPage {
 public:
  enum { IDD = 518, IDC_REFRESH = 2036 };
  explicit CServerPosiDlg(CWnd* parent = nullptr);
  void RefreshList() override;
  int QueryNow() override;
  void Redraw() override;

 protected:
  void Subscribe(bool on) override;
  afx_msg LRESULT OnUpdatePosi(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class ZYTRADE_API CCurCustomDataDlg : public CTabDlg {
 public:
  enum : UINT { IDD = 528 };
  explicit CCurCustomDataDlg(CWnd* parent = nullptr);
  virtual void InitPages();
  CServerFundDlg& GetFundPage() { return m_fund; }
  CServerStoreDlg& GetStorePage() { return m_store; }
  CServerPosiDlg& GetPosiPage() { return m_posi; }

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CServerPosiDlg m_posi;
  CServerStoreDlg m_store;
  CServerFundDlg m_fund;
};
