// The modal please-wait box: animated dots, a time-out after which it closes itself with
// Cancel, and OK only through Finish (TRUE). UI thread only; the work it waits for ends it
// through a posted message that calls Finish.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>

class CBusyDlg : public CDialog {
 public:
  enum { em_timer_dots = 1001, em_tick_ms = 200 };

  explicit CBusyDlg(CWnd* pParent);

  // The time-out of the next run; the box can no longer be closed by the user.
  void SetTimeout(int ms) {
    m_nTimeout = ms;
    m_bCanClose = 0;
  }
  // Ends the box: with OK when ok, else with Cancel.
  void Finish(BOOL ok);
  const std::string& GetText() const { return m_strText; }
  int GetDotCount() const { return m_nDotCount; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void SetDots(int count);

  std::string m_strText;
  int m_nTimeout = 3000;
  LONG m_nStartTick = 0;
  int m_nDotCount = 0;
  unsigned char m_bCanClose = 0;
};
