// The updater's host window: shows the new-version page or the download page, decides
// when it may close, and restarts the main program when it goes.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

class CUpdateInfoDlg;
class CUpdateDlg;

class CMainDlg : public CDialog {
 public:
  enum { IDD = 130 };
  explicit CMainDlg(CWnd* pParent = nullptr);
  ~CMainDlg() override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg LRESULT OnNextPage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFinish(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void PlacePage(CDialog* page);
  void RestartClient();

  CUpdateInfoDlg* m_pInfoDlg = nullptr;
  CUpdateDlg* m_pUpdateDlg = nullptr;
  CDialog* m_pCurPage = nullptr;
  int m_nCloseAllowed = 0;
};
