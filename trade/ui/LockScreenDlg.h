// The lock screen: counts the idle minutes and asks the trade main window to lock when the
// user has neither moved the mouse nor pressed a key for the configured time; while locked it
// is the window where the login password unlocks. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <memory>

#include "BaseDialog.h"
#include "CustomButton.h"
#include "HookMgr.h"
#include "OskEdit.h"

class CLockScreenDlg : public ZYNS::CBaseDialog {
 public:
  enum { IDD = 522 };
  enum : UINT { IDC_PWD = 1007, IDC_TIPS = 1083, TIMER_COUNTDOWN = 1001 };

  explicit CLockScreenDlg(CWnd* parent);
  ~CLockScreenDlg() override;

  // One unlock attempt with the typed password.
  void TryUnlock();
  LONG GetCountdown() const { return m_nCountdown; }
  const CRect& GetPictureRect() const { return m_rcPicture; }
  ZYNS::COskEdit& GetPwdEdit() { return m_editPwd; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void SetLanguage() override;
  void OnOK() override;
  void OnCancel() override {}
  afx_msg LRESULT OnHookMessage(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void StartCountdown();
  void StopCountdown();
  // Tells the main window, restarts the countdown and empties the edit.
  void Unlock();

  ZYNS::COskEdit m_editPwd;
  ZYNS::CTextBtn m_btnUnlock;
  std::unique_ptr<ZYNS::CWndMsgPassHandle> m_pPassHandle;
  CRect m_rcPicture;
  CPoint m_ptLastMouse{-1, -1};
  volatile LONG m_nCountdown = 0;
};

namespace trade_ui {
// Registers the lock screen's template once; the module it is registered under.
HMODULE AddLockScreenTemplate();
}  // namespace trade_ui
