// The main window of the whole system: a modal frameless dialog (template 102) with the title
// bar on top, the navigation tab bar on the left, the status bar at the bottom and the page
// area between them. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>  // with the dialog classes

#include <map>
#include <mutex>

#include "ClientWnd.h"
#include "TipsButton.h"
#include "TipsHandle.h"
#include "Window.h"

namespace ZYNS {
class CMenuEx;
class CLabelItemCfgInfo;
}
template <class T>
class CJobEx;
class CMainTabWnd;
class CStatsBarWnd;
class CTitleBarWnd;

// What travels (by address, during the send) in wParam of sm_uMsgShowTipsInfo.
struct st_main_tips_info {
  CRect anchor{0, 0, 0, 0};  // screen coordinates
  int kind = 0;              // 0 personal information, 1 app download
  int show = 0;              // 1 show, 0 hide
  CString title;
  HWND wnd = nullptr;  // the hosted window, filled by the main dialog
  int style = 1;
};

// The main dialog's tips popup: a client tips window (image 54) around a hosted window.
class CMainTipsHandle : public ZYNS::CTipsHandle {
 public:
  static UINT sm_uMsgShowTipsInfo;
  CMainTipsHandle() = default;
  ~CMainTipsHandle() override;

  void DoShowTips(ZYNS::TIPS_INFO& info) override;
  HWND GetWnd() override { return nullptr; }
  // Makes the popup if needed, puts the title and the hosted window in, keeps the anchor.
  void SetTipsInfo(const st_main_tips_info* info);
  ZYNS::CClientTipsWnd* GetTipsWnd();

 private:
  ZYNS::CClientTipsWnd* m_pTipsWnd = nullptr;
  CRect m_rcAnchor{0, 0, 0, 0};
  int m_nStyle = 1;
};

class CKWTRDlg : public CDialog, public ZYNS::CDrawFrame {
 public:
  enum : UINT { IDD = 102 };
  enum : UINT { IDC_TITLE_BAR = 1001, IDC_TAB_BAR = 1002, IDC_STATS_BAR = 1003 };
  enum : UINT_PTR { TIMER_FILE_CLEAR = 2, TIMER_BULLETIN = 3 };
  // The trade tab's item id; the shipped menus' exit command (handled as command 0).
  enum : int { kTradeTabItem = 5, kExitCommand = 109 };

  explicit CKWTRDlg(CWnd* parent);
  ~CKWTRDlg() override;
  // Template 102 in the program's resource table; once.
  static void RegisterTemplate();

  HWND GetWnd() override { return m_hWnd; }

  // Selects the tab of the item id (with notify the page switch runs).
  void SelectTab(int item, BOOL notify);
  // The trade tab after a trading login, else the quote tab.
  void SelectDefaultTab();
  // Frame record 18 (title height, tab width, status height) lays the bars and the page out;
  // false (logged, nothing moved) without exactly three values.
  bool ReSize();
  void RestoreWindowRect();
  void SaveWindowRect();
  void RunFileClear();
  // F2 trade tab, F6 quote tab, other keys to the current pane; nothing while locked.
  int HandHotKey(UINT message, UINT key, LPARAM lParam);

  CMainTabWnd* GetTabBar() const { return m_pTabBar; }
  CTitleBarWnd* GetTitleBar() const { return m_pTitleBar; }
  CStatsBarWnd* GetStatsBar() const { return m_pStatsBar; }
  const CRect& GetPageRect() const { return m_rcPage; }
  const CRect& GetTitleRect() const { return m_rcTitle; }
  const CRect& GetTabRect() const { return m_rcTab; }
  const CRect& GetStatsRect() const { return m_rcStats; }
  bool IsLaidOut() const { return m_bLaidOut; }
  CClientWnd* GetCurPane() const { return m_pCurPane; }
  void SetCurPane(CClientWnd* pane) { m_pCurPane = pane; }

  // The quote connection (KWTRQuote.cpp). The login job (id 10) runs LoginQuote on a worker
  // of the shared job queue; LoginQuote connects to the chosen server ("sel" -1: a random
  // one), false without a list, a server or the connection.
  // JobExecute runs with the quote lock that ClaimLive took for it: the job asks ClaimLive
  // before it touches its dialog, which may be gone by then.
  void JobExecute(CJobEx<CKWTRDlg>* job);
  void JobDelete(CJobEx<CKWTRDlg>* job);
  static bool ClaimLive(CKWTRDlg* dlg);
  bool LoginQuote();

  // F1 key-downs are not translated; the focus manager may take keys while a pane shows.
  BOOL PreTranslateMessage(MSG* msg) override;

  // Pages and panes (KWTRPages.cpp). CreatePane makes the pane of the number by its table
  // row (null for a number without a row or a failed creation) and registers it.
  CClientWnd* CreatePane(int pane, const ZYNS::CLabelItemCfgInfo* item);
  CClientWnd* FindPane(int pane) const;
  // Also WM_USER + 2 (wParam the number) from a separate pane that was closed.
  void DestroyPane(int pane);
  // A technical-analysis page (kind 1 to 3) of the current pane's instrument in the quote pane.
  void OpenAnalysisPage(int kind, int period, int param1, int param2);
  // The tab item of the page shown (-1 before any) and the pane its "param" names.
  int GetCurTabItem() const { return m_nCurTabItem; }
  CClientWnd* GetFenShiChart() const { return m_pFenShiWnd; }
  CClientWnd* GetKLineChart() const { return m_pKLineWnd; }

 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnClose();
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg BOOL OnNcActivate(BOOL active);
  afx_msg BOOL OnCopyData(CWnd* from, COPYDATASTRUCT* data);
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  afx_msg LRESULT OnUpdateStyle(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSysShutdown(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnHookMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowTipsInfo(WPARAM wParam, LPARAM lParam);
  // Menus (KWTRMenu.cpp): privileges filtered from the last item to the first, menu 1 the
  // quote servers (ids 47 + i, checked while connected), menu 0 the theme items.
  afx_msg LRESULT OnMenuShow(WPARAM wParam, LPARAM lParam);
  // WM_USER + 1: the server at the index (nothing when already connected to it).
  afx_msg LRESULT OnSwitchServer(WPARAM wParam, LPARAM lParam);
  // Before each reconnect try: the next server (auto_swith) or the chosen one.
  afx_msg LRESULT OnQuoteCommRetry(WPARAM wParam, LPARAM lParam);
  // To the status bar; after a break the connection is stopped and reconnects.
  afx_msg LRESULT OnSysStatChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCommRspData(WPARAM wParam, LPARAM lParam);
  // A packet of the quote module's test dialog, to the current pane.
  afx_msg LRESULT OnRspData(WPARAM wParam, LPARAM lParam);
  // 1, 2, 14 only with the trade main window, 3 only without; 41..46 checked for the theme in
  // use; 101, 102 as the current pane answers.
  afx_msg LRESULT OnMenuItemState(WPARAM wParam, LPARAM lParam);
  // The trading module first, then 3, 0 (and 109), 47..97, 41..46, 103, 98..100 and 1030..1039
  // (technical-analysis pages).
  afx_msg LRESULT OnMenuCommand(WPARAM wParam, LPARAM lParam);
  // Pages (KWTRPages.cpp): the navigation tab strip's notifications 6, 9, 10 and 11.
  afx_msg LRESULT OnTabNotify(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetMainTabChanger(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOpenPage(WPARAM wParam, LPARAM lParam);
  // A trade panel's chart window (wParam: st_fenshi_wnd_req); -1 for an unknown instrument.
  afx_msg LRESULT OnGetFenShiWnd(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDestroyPaneMsg(WPARAM wParam, LPARAM lParam);
  // init_market and update_stock to every pane, the chart windows and the status bar.
  afx_msg LRESULT OnInitMarket(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUpdateStock(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  LRESULT OnTabSelected(const ZYNS::CLabelItemCfgInfo* item);
  void ForwardToPanes(UINT message, WPARAM wParam, LPARAM lParam);

  void PutVersion();
  void CreateBars();
  void BuildServerMenu(ZYNS::CMenuEx* menu);
  // Unless the quote module is in test mode.
  void QueueQuoteLogin();
  // The dialogs alive, for the login job (which may run after its dialog has gone).
  void SetLive(bool live);
  // Holds m_quoteLock; on the UI thread (serve) it serves sent messages while it waits, at
  // most a little over the connect time-out (then it goes on unlocked).
  class QuoteLock {
   public:
    QuoteLock(std::timed_mutex& m, bool serve);
    ~QuoteLock();

   private:
    std::timed_mutex& m_mutex;
    bool m_bLocked = false;
  };
  std::timed_mutex m_quoteLock;

  HICON m_hIcon = nullptr;
  std::map<int, CClientWnd*> m_mapPane;
  CMainTabWnd* m_pTabBar = nullptr;
  CStatsBarWnd* m_pStatsBar = nullptr;
  CTitleBarWnd* m_pTitleBar = nullptr;
  CClientWnd* m_pCurPane = nullptr;
  // The current tab record, kept as its item id and "param" (the theme's records are
  // replaced when the theme changes).
  int m_nCurTabItem = -1, m_nCurTabPane = -1;
  CClientWnd* m_pFenShiWnd = nullptr;
  CClientWnd* m_pKLineWnd = nullptr;
  CMainTipsHandle* m_pTipsHandle = nullptr;
  CRect m_rcPage{0, 0, 0, 0}, m_rcTitle{0, 0, 0, 0}, m_rcTab{0, 0, 0, 0}, m_rcStats{0, 0, 0, 0};
  bool m_bLaidOut = false;
};
