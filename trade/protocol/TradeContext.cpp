/*
 * Keeps the state of the logged-in session and gives the trading module its common window
 * services: messages to the main window, centred message boxes, tips, a busy dialog and instrument
 * lists. SetLoginAnswer fills the session and Reset empties it; Clear does the Reset and also ends
 * the background workers. Most window calls go through GetMainWnd, so they reach the login window
 * while no main window exists.
 */
#include "TradeContext.h"

#include <plat/afxwin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "BroadcastComm.h"
#include "BusyDlg.h"
#include "CodeTableMgr.h"
#include "DelayReqHandler.h"
#include "GlobalFunc.h"
#include "GlobalMsg.h"
#include "IniFile.h"
#include "InstMgr.h"
#include "LanguageMgr.h"
#include "LoginTrans.h"
#include "QuotationMgr.h"
#include "SelInstMgr.h"
#include "SettingMgr.h"
#include "SimulateMgr.h"
#include "TextHelper.h"
#include "TipsHandler.h"
#include "TradeThread.h"
#include "ZYControlsApp.h"
#include "UISettingMgr.h"


namespace {
// The pending message-box hook of the context and the window the box is centred over; both are
// used on the thread that shows the box.
HHOOK g_hCbtHook = nullptr;
HWND g_hCentre = nullptr;

// With the owner at left 100 and 800 wide, a box 300 wide goes to 100 + (800 - 300) / 2 = 350.
// Size, z-order and activation stay unchanged.
void CentreOver(HWND box, HWND over) {
  RECT b, o;
  if (!GetWindowRect(box, &b) || !GetWindowRect(over, &o)) return;
  const int w = b.right - b.left, h = b.bottom - b.top;
  const int x = o.left + ((o.right - o.left) - w) / 2, y = o.top + ((o.bottom - o.top) - h) / 2;
  SetWindowPos(box, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

CTradeContext::~CTradeContext() {
  RemoveHook();
  if (m_pBusyDlg && ::IsWindow(m_pBusyDlg->m_hWnd)) m_pBusyDlg->DestroyWindow();
  delete m_pBusyDlg;
}

// The branch id read here lasts until SetLoginAnswer replaces it or Reset empties it; both leave
// the bank number alone.
void CTradeContext::LoadBankBranch() {
  ZYNS::CIniFile ini((ZYNS::ui_setting_mgr.GetSettingPath() + "config.ini").c_str());
  m_strBankNo = ini.GetIniStringEx("info", "bank_no", "0000").GetString();
  m_strBranchId = ini.GetIniStringEx("info", "branch_id", "B00000").GetString();
}

// The login counter is not cleared by Reset, so it keeps growing over repeated logins. The login
// id and password digest are not part of the answer and are not set here.
void CTradeContext::SetLoginAnswer(const RspU80101& rsp) {
  ++m_nLogins;
  m_strSessionId = rsp.session_id;
  m_strUid = rsp.uid;
  m_strUserId = rsp.user_id;
  m_strBranchName = rsp.branch_name;
  m_strBranchId = rsp.branch_id;
  m_strUserName = rsp.user_name;
  m_strCustName = rsp.cust_name;
  m_strCertNum = rsp.cert_num;
  m_strExchDate = rsp.exch_date;
  m_strLastExchDate = rsp.last_exch_date;
  m_strSysStat = rsp.m_sys_stat;
  m_strAreaCode = rsp.area_code;
  m_strFundUrl = rsp.fund_url;
  m_takeMen = rsp.alm_take_man_list;
  m_noReadBulletins = rsp.alm_noread_bulletin_list;
  m_nNoAffirmRptNum = ZYNS::StringToInt(rsp.no_affirm_rpt_num.c_str());
}

void CTradeContext::Reset() {
  m_strLoginId.clear();
  m_strSessionId.clear();
  m_strUid.clear();
  m_strUserId.clear();
  m_strBranchName.clear();
  m_strBranchId.clear();
  m_strUserName.clear();
  m_strCustName.clear();
  m_strCertNum.clear();
  m_strExchDate.clear();
  m_strLastExchDate.clear();
  m_strSysStat.clear();
  m_strPwdDigest.clear();
  m_takeMen.Clear();
  m_noReadBulletins.Clear();
  m_nNoAffirmRptNum = 0;
  m_curInst = InsInfo();
}

// IsWindow filters out a main window that was already destroyed. The result can be null when there
// is no login window either.
HWND CTradeContext::GetMainWnd() const {
  return m_hTradeMainWnd && IsWindow(m_hTradeMainWnd) ? m_hTradeMainWnd : hLoginWnd;
}

BOOL CTradeContext::PostMsgToMain(UINT msg, WPARAM wp, LPARAM lp) const {
  HWND main = GetMainWnd();
  return main ? PostMessageA(main, msg, wp, lp) : FALSE;
}

// Waits for the receiver but drops its result and returns 0. An answer has to come back through a
// structure passed by pointer, as GetTradeChildWnd does with q on its stack.
LRESULT CTradeContext::SendMsgToMain(UINT msg, WPARAM wp, LPARAM lp) const {
  HWND main = GetMainWnd();
  if (main) SendMessageA(main, msg, wp, lp);
  return 0;
}

HWND CTradeContext::GetTradeChildWnd(int id) const {
  TradeChildWndQuery q = {id, nullptr};
  SendMsgToMain(global_msg::get_trade_childwnd, 0, reinterpret_cast<LPARAM>(&q));
  return q.pWnd ? q.pWnd->GetSafeHwnd() : nullptr;
}

void CTradeContext::RemoveHook() {
  if (g_hCbtHook) UnhookWindowsHookEx(g_hCbtHook);
  g_hCbtHook = nullptr;
  g_hCentre = nullptr;
}

LRESULT CALLBACK CTradeContext::CbtProc(int code, WPARAM wp, LPARAM lp) {
  // The handle is copied first because the global is cleared below, before CallNextHookEx needs
  // it. Unhooking at the first activation keeps later windows of the thread from being moved and
  // relabelled.
  HHOOK hook = g_hCbtHook;
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(wp);
    if (IsWindow(box) && g_hCentre && IsWindow(g_hCentre)) CentreOver(box, g_hCentre);
    const bool chinese = ZYNS::ui_setting_mgr.GetLanguageType() == 0;
    SetDlgItemTextA(box, IDYES, chinese ? "是" : "Yes");
    SetDlgItemTextA(box, IDNO, chinese ? "否" : "No");
    SetDlgItemTextA(box, IDOK, chinese ? "确定" : "OK");
    SetDlgItemTextA(box, IDCANCEL, chinese ? "取消" : "Cancel");
    if (g_hCbtHook) UnhookWindowsHookEx(g_hCbtHook);
    g_hCbtHook = nullptr;
  }
  return CallNextHookEx(hook, code, wp, lp);
}

int CTradeContext::MessageBoxEx(const char* text, const char* caption, HWND parent, UINT type) {
  // Drops a hook left by an earlier box that was never activated. The new one covers the calling
  // thread only, so the box must be shown on this thread. Without a parent, a foreground window of
  // the same process becomes the owner, while centring still uses the main window.
  RemoveHook();
  g_hCbtHook = SetWindowsHookExA(WH_CBT, &CTradeContext::CbtProc, nullptr, GetCurrentThreadId());
  HWND owner = parent ? parent : GetMainWnd();
  g_hCentre = owner;
  if (!parent) {
    HWND fg = GetForegroundWindow();
    DWORD fgPid = 0, mainPid = 0;
    if (fg) GetWindowThreadProcessId(fg, &fgPid);
    if (GetMainWnd()) GetWindowThreadProcessId(GetMainWnd(), &mainPid);
    if (fg && mainPid != 0 && fgPid == mainPid) owner = fg;
  }
  return ::MessageBoxA(owner, text ? text : "", caption ? caption : "", type);
}

int CTradeContext::MessageBox(const char* text, HWND parent) {
  return MessageBoxEx(text, gLanguageMgr.SystemTitle.c_str(), parent, MB_ICONEXCLAMATION | MB_OK);
}

namespace global_func {
// For type 0, data must be a std::string made with new, since it is deleted here when no window
// exists. Otherwise the record goes to the window, and the call blocks until the message is
// handled.
void SendMainThreadMsg(int type, void* data) {
  MainThreadMsg* rec = new MainThreadMsg;
  rec->nType = type;
  rec->pData = data;
  HWND main = gTradeContext.GetMainWnd();
  if (!main) {
    if (type == 0) delete static_cast<std::string*>(data);
    delete rec;
    return;
  }
  SendMessageA(main, global_msg::main_thread_msg, reinterpret_cast<WPARAM>(rec), 0);
}
}  // namespace global_func

// The tip is stored first, because the messages carry only its id. Show mode 1 additionally posts
// show_tips to the main window.
bool CTradeContext::ShowTips(const ResultTip& tip) {
  const int id = gTipsHandler.Add(tip);
  ZYNS::clibc_mgr.Broadcast(global_msg::update_tips, static_cast<WPARAM>(id), 0, true);
  if (tip.nShowMode == 1 && GetMainWnd()) PostMsgToMain(global_msg::show_tips, static_cast<WPARAM>(id), 0);
  return true;
}

void CTradeContext::PlaySound(const std::string& sound) {
  if (!sound.empty()) gWorkThreadHandler.PostPlaySound(sound);
}

void CTradeContext::GetMatchInst(std::vector<InsInfo>& out, int exchType, int market, const std::string& text) const {
  std::vector<InsInfo> found;
  gSelInstMgr.GetMatchInst(found, market, text);
  gInstMgr.GetMatchInst(found, exchType, market, text);
  for (const InsInfo& ins : found)
    if (std::find(out.begin(), out.end(), ins) == out.end()) out.push_back(ins);
}

// DoModal runs a message loop, so this can be entered again while the dialog is open; m_bBusy
// makes such a call return false. The dialog object is created once and reused.
bool CTradeContext::ShowBusyDlg(int timeoutMs) {
  if (m_bBusy) return false;
  m_bBusy = 1;
  if (!m_pBusyDlg) m_pBusyDlg = new CBusyDlg(nullptr);
  m_pBusyDlg->SetTimeout(timeoutMs);
  const INT_PTR result = m_pBusyDlg->DoModal();
  m_bBusy = 0;
  return result == IDOK;
}

void CTradeContext::CloseBusyDlg(bool ok) {
  if (m_pBusyDlg) m_pBusyDlg->Finish(ok ? TRUE : FALSE);
  m_bBusy = 0;
}

// With out empty, favourites B, D and a full list A, B, C, D give B, D, A, C.
void CTradeContext::GetFavouriteFirstInstList(std::vector<InsInfo>& out, int exchType, int market) const {
  std::vector<InsInfo> favourites;
  gSelInstMgr.GetInstList(favourites, exchType, market);
  out.insert(out.end(), favourites.begin(), favourites.end());
  global_func::RemoveDuplicateInst(out);
  std::vector<InsInfo> all;
  gInstMgr.GetInstList(all, exchType, market);
  for (const InsInfo& ins : all)
    if (std::find(favourites.begin(), favourites.end(), ins) == favourites.end() &&
        std::find(out.begin(), out.end(), ins) == out.end())
      out.push_back(ins);
}

// A nonzero average is used as it is. Otherwise the configured base price is raised by the rate:
// lastSettle 400 and rate 0.07 give 428. A zero base falls back to lastClose, and a rate that is
// not a number counts as 0.
double CTradeContext::GetDeferDeliveryTestPrice(const OrderCommon& order) const {
  QtCommon qt;
  qt.insInfo = order.insInfo;
  if (!gQuotationMgr.GetQuotation(qt)) qt = QtCommon();
  if (std::fabs(qt.average) > 0.000001) return qt.average;
  const std::string base = gSystemParamMgr.GetParaValue("DeferDeliveryTestPriceBasePrice", "lastSettle", false);
  const std::string rate = gSystemParamMgr.GetParaValue("DeferDeliveryTestPriceUpRate", "0.07", false);
  double price = base == "average" ? qt.average : base == "lastClose" ? qt.lastClose : qt.lastSettle;
  if (global_func::IsZero(price)) price = qt.lastClose;
  return (1 + atof(rate.c_str())) * price;
}

void CTradeContext::Clear() {
  Reset();
  // The order thread is ended first, so it sends no more simulated reports while the receiver and
  // the other workers shut down.
  gOrderHandlerSim.Clear();
  gBroadcastReciver.Clear();
  gSimulateMgr.Clear();
  gWorkThreadHandler.Stop();
  gDelayReqHandler.Stop();
  RemoveHook();
}
