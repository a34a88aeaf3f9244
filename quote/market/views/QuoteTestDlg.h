// The quote test window: a menu of tool pages (the packet viewer among them), opened by the
// module's OpenTestDlg. Modeless, UI thread.
#pragma once
#include <windows.h>
#include <afxwin.h>

#include <map>

#include "ZYQuoteDef.h"

class ZYQUOTE_API CQuoteTestDlg : public CDialog {
 public:
  CQuoteTestDlg();
  ~CQuoteTestDlg() override;

  // Creates the window (template 9003) with the module's resources.
  BOOL CreateWindowFor(CWnd* parent);
  // The page stored for a menu command (null when none).
  CWnd* GetPage(UINT command) const;
  CWnd* GetCurrentPage() const { return m_pCurPage; }
  void FitPage();

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnMenuCommand(UINT nID);
  DECLARE_MESSAGE_MAP()

 private:
  std::map<UINT, CWnd*> m_pages;  // owned
  HMENU m_hMenu = nullptr;
  CWnd* m_pCurPage = nullptr;
};

// The module whose resource table holds the quote tools' templates and menus.
HINSTANCE QuoteToolsModule();
// The module's release: destroys and frees the test window.
void ReleaseTestDlg();
// The test window of OpenTestDlg (null before the first call and after release).
ZYQUOTE_API CQuoteTestDlg* GetTestDlg();

extern "C" {
// Creates the quote test window once, with the given parent, and shows it.
ZYQUOTE_API void OpenTestDlg(HWND parent);
}
