// The trading module's session: what the login answer tells, the bank and branch defaults, the
// current instrument, and the one way to the main window (posts, sends, message boxes). All
// operations run on the UI thread except global_func::SendMainThreadMsg (push receive thread).
#pragma once
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "InsInfo.h"
#include "ResultTable.h"

struct RspU80101;
struct ResultTip;
struct OrderCommon;
class CWnd;
class CBusyDlg;

// Allocated by SendMainThreadMsg and deleted by its receiver.
struct MainThreadMsg {
  int nType = -1;  // 0: data is a heap std::string with one push packet's text
  void* pData = nullptr;
};

// lParam block of get_trade_childwnd.
struct TradeChildWndQuery {
  int nId;
  CWnd* pWnd;
};

class CTradeContext {
 public:
  CTradeContext() = default;
  ~CTradeContext();

  bool IsSpdCust() const { return m_strAreaCode == "spd"; }
  bool IsNotSpdCust() const { return !IsSpdCust(); }
  std::string GetAreaCode() const { return m_strAreaCode; }
  std::string GetUserId() const { return m_strUserId; }
  std::string GetBranchId() const { return m_strBranchId; }
  std::string GetExchDate() const { return m_strExchDate; }
  void SetExchDate(const std::string& d) { m_strExchDate = d; }
  std::string GetSysDate() const { return m_strLastExchDate; }
  void SetLastExchDate(const std::string& d) { m_strLastExchDate = d; }
  std::string GetSysStat() const { return m_strSysStat; }
  void SetSysStat(const std::string& s) { m_strSysStat = s; }
  std::string GetPwdDigest() const { return m_strPwdDigest; }
  void SetPwdDigest(const std::string& d) { m_strPwdDigest = d; }
  InsInfo& GetCurInst() { return m_curInst; }
  void SetCurInst(const InsInfo& ins) { m_curInst = ins; }
  std::string GetCurTradeStock() const { return m_curInst.strCode; }
  int GetLockScreen() const { return m_nLockScreen; }
  void SetLockScreen(int state) { m_nLockScreen = state; }
  std::string GetLoginId() const { return m_strLoginId; }
  void SetLoginId(const std::string& id) { m_strLoginId = id; }
  std::string GetSessionId() const { return m_strSessionId; }
  std::string GetUid() const { return m_strUid; }
  std::string GetBankNo() const { return m_strBankNo; }
  std::string GetBranchName() const { return m_strBranchName; }
  std::string GetUserName() const { return m_strUserName; }
  std::string GetCustName() const { return m_strCustName; }
  std::string GetCertNum() const { return m_strCertNum; }
  std::string GetTokenKey() const { return m_strTokenKey; }
  std::string GetFundUrl() const { return m_strFundUrl; }
  int GetNoAffirmRptNum() const { return m_nNoAffirmRptNum; }
  bool IsShowLastLogin() const { return m_bShowLastLogin != 0; }
  bool IsManualTransfer() const { return m_bManualTransfer != 0; }
  const CResultNode& GetTakeManList() const { return m_takeMen; }
  const CResultNode& GetNoReadBulletinList() const { return m_noReadBulletins; }
  // The user id is not empty and begins with "0".
  bool IsUserIdZeroPrefixed() const { return !m_strUserId.empty() && m_strUserId[0] == '0'; }

  // bank_no (default "0000") and branch_id (default "B00000") of section info of config.ini.
  void LoadBankBranch();
  void SetLoginAnswer(const RspU80101& rsp);
  // Counts the login answers taken: tells one login from the next. Any thread.
  unsigned GetLoginCount() const { return m_nLogins.load(); }
  // Empties the login data; the bank number loaded from config.ini stays.
  void Reset();
  // Appends the favourites of the market filter whose code contains the text (letter case
  // ignored), then the exchange's instruments of the filter that contain it and are not yet in
  // the list.
  void GetMatchInst(std::vector<InsInfo>& out, int exchType, int market, const std::string& text) const;

  // The trade main window when it exists, else the login window.
  HWND GetMainWnd() const;
  void SetTradeMainWnd(HWND wnd) { m_hTradeMainWnd = wnd; }
  // The trade main window only (null when it does not exist).
  HWND GetTradeMainWnd() const { return m_hTradeMainWnd && IsWindow(m_hTradeMainWnd) ? m_hTradeMainWnd : nullptr; }
  BOOL PostMsgToMain(UINT msg, WPARAM wp, LPARAM lp) const;
  LRESULT SendMsgToMain(UINT msg, WPARAM wp, LPARAM lp) const;
  HWND GetTradeChildWnd(int id) const;
  // A warning box (OK) with the caption SystemTitle; the button pressed.
  int MessageBox(const char* text, HWND parent);
  int MessageBoxEx(const char* text, const char* caption, HWND parent, UINT type);
  // Removes a pending message-box hook and forgets the centring window.
  void RemoveHook();
  // Lists the tip (update_tips broadcast with its id) and, for show mode 1, posts show_tips to
  // the main window; true.
  bool ShowTips(const ResultTip& tip);
  // Queues the sound on the work thread; nothing for "".
  void PlaySound(const std::string& sound);

  // Runs the busy dialog modally until CloseBusyDlg or the time limit (then Cancel); true when
  // it ended with OK. False at once while one is shown.
  bool ShowBusyDlg(int timeoutMs);
  // Ends the busy dialog (OK when ok) and clears the busy flag.
  void CloseBusyDlg(bool ok);
  bool IsBusy() const { return m_bBusy != 0; }
  CBusyDlg* GetBusyDlg() const { return m_pBusyDlg; }

  // Appends the favourites of the exchange type and market filter (6: all), drops repeats, then
  // the instruments of gInstMgr for them that are not favourites.
  void GetFavouriteFirstInstList(std::vector<InsInfo>& out, int exchType, int market) const;
  // The instrument's average price when it is not zero; else (1 + DeferDeliveryTestPriceUpRate)
  // × the base named by DeferDeliveryTestPriceBasePrice ("average", "lastClose", else
  // lastSettle; lastClose when the base is zero).
  double GetDeferDeliveryTestPrice(const OrderCommon& order) const;
  // The teardown's: Reset, the simulated orders, the receive thread and the offline store
  // cleared, the work and delayed-request threads stopped, the message-box hook removed.
  void Clear();

 private:
  static LRESULT CALLBACK CbtProc(int code, WPARAM wp, LPARAM lp);

  std::string m_strLoginId, m_strSessionId, m_strUid, m_strBranchName, m_strBranchId, m_strBankNo, m_strUserId,
      m_strUserName, m_strCustName, m_strCertNum;
  int m_nNoAffirmRptNum = 0;
  std::string m_strExchDate, m_strLastExchDate, m_strSysStat;
  CResultNode m_takeMen, m_noReadBulletins;
  std::string m_strPwdDigest;
  unsigned char m_bBusy = 0, m_bShowLastLogin = 1, m_bManualTransfer = 1;
  int m_nLockScreen = 0;
  InsInfo m_curInst;
  std::string m_strTokenKey, m_strAreaCode, m_strFundUrl;
  HWND m_hTradeMainWnd = nullptr;
  std::atomic<unsigned> m_nLogins{0};
  CBusyDlg* m_pBusyDlg = nullptr;
};

extern CTradeContext gTradeContext;

namespace global_func {
// Sends main_thread_msg with a new record to the main window and waits until it was handled.
// Without a main window the record and the text are freed and the message is lost.
void SendMainThreadMsg(int type, void* data);
}  // namespace global_func
