// The trade main window: the top window of the trading module inside the main program's trade
// pane. It owns the lazy child-dialog registry and the splitter tree of trade_splitter.xml,
// starts the trading threads when it opens and is the module's message hub on the UI thread
// (child dialogs by id, tips, lock screen, log-out and exit, session end, push packets handed
// over by worker threads). One instance, made by CreateTradeMain. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>
#include <vector>

#include "BaseDialog.h"
#include "TradeSplitter.h"
#include "WndInfo.h"
#include "ZYTradeDef.h"

class ZYTRADE_API CTradeMainDlg : public ZYNS::CBaseDialog {
  DECLARE_DYNAMIC(CTradeMainDlg)

 public:
  enum { IDD = 101 };
  // Plain messages of this window.
  enum : UINT {
    WM_SESSION_END = WM_USER + 1,  // 1025: the server ended the session
    WM_IS_GRID_SHOW = WM_USER + 2,  // 1026: wParam grid id, lParam int* answer
    WM_SHOW_GRID = WM_USER + 3,     // 1027: wParam grid id, lParam show
  };
  enum : UINT_PTR { TIMER_NOTICE = 1000, TIMER_FUND = 1001 };
  // Kinds of ConfirmShutdown; any other value is an exit.
  enum { em_shutdown_exit = 0, em_shutdown_logout = 2, em_shutdown_clear_cache = 3 };
  enum { em_lock_width = 600, em_lock_height = 480 };

  explicit CTradeMainDlg(CWnd* pParent);
  ~CTradeMainDlg() override;

  // The dialog of a registered child (object and window made on first use, window under this
  // one); null for an id that is not registered.
  CDialog* GetChildWnd(int id);
  // Centred over its parent (the screen without one), on top and shown, not sized.
  static void ShowPopupChild(CDialog* dlg);
  // The confirmations before log-out (2), log-out with cache clearing (3) or exit (other);
  // 1 when the caller may go on, 0 when the user declined.
  int ConfirmShutdown(WORD kind);
  // trade_splitter.xml of the settings folder; 1 on success, 0 otherwise.
  int LoadLayout();
  int SaveLayout();
  // Reports 600501 then 600701 (tips on failure only), shown as a daily statement in the report
  // dialog (child 39); 1 when both answered and the dialog shows them.
  int ShowSettleReport(const std::string& report, const std::string& date);

  CChildWndRegistry& GetRegistry() { return m_registry; }
  CTradeSplitterMgr& GetSplitterMgr() { return m_splitter; }
  const std::vector<HWND>& GetHiddenWnds() const { return m_hiddenWnds; }
  // Milliseconds of timer 1001 (query_delay minutes).
  static UINT GetFundTimerPeriod();

  void DoUpdateGDI() override;

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange* pDX) override { CBaseDialog::DoDataExchange(pDX); }
  void OnOK() override {}
  void OnCancel() override {}

  void InitChildWndInfo();
  void AddChild(CWndInfo* info);
  void ClearCache();
  // Template query of a query-menu item: child 1000 + menuId, registered on its first request.
  void ShowModeQuery(UINT menuId);
  void LockScreen(BOOL lock);
  void HideOtherWnds();
  HWND MessageBoxParent() const;

  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnSplitterUpdate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetTradeChildWnd(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowTips(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnQueryTips(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDestroyPopupDlg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPopupChildDlg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOpenHelp(WPARAM, LPARAM) { return 0; }
  afx_msg LRESULT OnListColumnSetting(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLockScreen(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSysShutdown(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMainThreadMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSysStatChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSessionEnd(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIsGridShow(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowGrid(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CChildWndRegistry m_registry;
  CTradeSplitterMgr m_splitter;
  std::vector<HWND> m_hiddenWnds;  // disabled and hidden by the lock, in the order hidden
};

extern "C" {
// The trade main window under parent, over its whole client area; made once, the existing
// window on later calls; null when the dialog could not be made.
ZYTRADE_API HWND CreateTradeMain(HWND parent);
// The window, or null when there is none.
ZYTRADE_API HWND GetTradeMain();
// Saves the layout, destroys the window and deletes the object; nothing without one.
ZYTRADE_API void DestroyTradeMain();
}
// The object behind GetTradeMain; null when there is none.
ZYTRADE_API CTradeMainDlg* GetTradeMainDlg();

namespace trade_main {
// Adds templates 101 and 109 to the module's resource table once.
ZYTRADE_API void AddTemplates();
}  // namespace trade_main
