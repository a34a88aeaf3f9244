#include "TradeMainDlg.h"

#include <unistd.h>

#include <algorithm>

#include <pugixml.hpp>

#include "AboutDlg.h"
#include "BankTransfer.h"
#include "CardQtDlg.h"
#include "ClosePosTrialDlg.h"
#include "ConfirmDlg.h"
#include "DialogTemplates.h"
#include "DelayReqHandler.h"
#include "EntryFlowDlg.h"
#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "GlobalMsg.h"
#include "BroadcastComm.h"
#include "BroadcastHandler.h"
#include "LanguageMgr.h"
#include "LockScreenDlg.h"
#include "MarketWindows.h"
#include "MatchFlowDlg.h"
#include "MenuMgr.h"
#include "ModeQueryDlg.h"
#include "ModifyPwdDlg.h"
#include "MultiQtDlg.h"
#include "OptionSettingDlg.h"
#include "OrderHandler.h"
#include "OrderQuery.h"
#include "PopupMessageDlg.h"
#include "PreOrderMgr.h"
#include "ProcessHelper.h"
#include "QueryModeMgr.h"
#include "QueryPayDirection.h"
#include "QueryStatementDlg.h"
#include "ReportDlg.h"
#include "ServerDataDlg.h"
#include "SettingMgr.h"
#include "StopPLMgr.h"
#include "TakeGoodDlg.h"
#include "TestDlg.h"
#include "TipsHandler.h"
#include "TradeContext.h"
#include "TradeDlg.h"
#include "TradeHandler.h"
#include "TradeModule.h"
#include "TradeThread.h"
#include "UserInfoDlg.h"
#include "UserToolDlg.h"
#include "UiKit.h"
#include "XmlCfgBase.h"
#include "ZYControlsApp.h"
#include "scribex.h"

using namespace ZYNS;

namespace {

CTradeMainDlg* g_pTradeMain = nullptr;

bool IsElement(const pugi::xml_node& node, const char* name) {
  return node.type() == pugi::node_element && _stricmp(node.name(), name) == 0;
}

// The Tips text of key, defaulting to def.
std::string Tips(const char* key, const char* def) { return gLanguageMgr.GetTips(key, def); }

}  // namespace

void trade_main::AddTemplates() {
  trade_ui::AddTemplateOnce(CTradeMainDlg::IDD, [] {
    return plat::DialogTemplate(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | DS_SETFONT | DS_CONTROL, 0, 0, 0, 600, 400, "", 9,
                                "宋体");
  });
  trade_main::AddOrderEntryTemplate();
}

IMPLEMENT_DYNAMIC(CTradeMainDlg, ZYNS::CBaseDialog)

BEGIN_MESSAGE_MAP(CTradeMainDlg, ZYNS::CBaseDialog)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_REGISTERED_MESSAGE(ZYNS::CSplitterMgr::sm_uMsgSplitterUpdate, OnSplitterUpdate)
ON_REGISTERED_MESSAGE(global_msg::get_trade_childwnd, OnGetTradeChildWnd)
ON_REGISTERED_MESSAGE(global_msg::show_tips, OnShowTips)
ON_REGISTERED_MESSAGE(global_msg::query_tips, OnQueryTips)
ON_REGISTERED_MESSAGE(global_msg::destroy_popup_dlg, OnDestroyPopupDlg)
ON_REGISTERED_MESSAGE(global_msg::popup_child_dlg, OnPopupChildDlg)
ON_REGISTERED_MESSAGE(global_msg::open_help, OnOpenHelp)
ON_REGISTERED_MESSAGE(global_msg::list_column_setting, OnListColumnSetting)
ON_REGISTERED_MESSAGE(global_msg::lock_screen, OnLockScreen)
ON_REGISTERED_MESSAGE(global_msg::sys_shutdown, OnSysShutdown)
ON_REGISTERED_MESSAGE(global_msg::main_thread_msg, OnMainThreadMsg)
ON_REGISTERED_MESSAGE(::sys_stat_change, OnSysStatChange)
ON_MESSAGE(WM_SESSION_END, OnSessionEnd)
ON_MESSAGE(WM_IS_GRID_SHOW, OnIsGridShow)
ON_MESSAGE(WM_SHOW_GRID, OnShowGrid)
END_MESSAGE_MAP()

CTradeMainDlg::CTradeMainDlg(CWnd* pParent) : CBaseDialog(IDD, pParent, em_option_esc | em_option_enter) {
  trade_main::AddTemplates();
}

CTradeMainDlg::~CTradeMainDlg() = default;

LRESULT CTradeMainDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CBaseDialog::WindowProc(message, wParam, lParam);
  if (m_hWnd) m_splitter.WindowMSG(0, m_hWnd, message, wParam, lParam);  // the bars follow the mouse
  return result;
}

BOOL CTradeMainDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
  // The push registration below hands its connection state to the session's main window.
  gTradeContext.SetTradeMainWnd(m_hWnd);
  SXL_LOG("sys", 3, "进程id:%u,主窗口线程id:%u", (unsigned)getpid(),
          (unsigned)::GetWindowThreadProcessId(m_hWnd, nullptr));
  SXL_LOG("sys", 3, "初始化查询框架模板数据...");
  CQueryModeMgr::GetInstance().Init();
  SXL_LOG("sys", 3, "初始化创建子窗口...");
  InitChildWndInfo();
  SXL_LOG("sys", 3, "初始化分隔...");
  LoadLayout();
  SetTimer(TIMER_NOTICE, 100, nullptr);
  SetTimer(TIMER_FUND, GetFundTimerPeriod(), nullptr);
  gDelayReqHandler.Start(700);
  gDelayReqHandler.ReqInitial();
  gWorkThreadHandler.Start();
  gBroadcastReciver.Start();
  gBroadcastComm.Regist();
  gConnectStateMgr.Start();
  clibc_mgr.Subscribe(global_msg::lock_screen, m_hWnd);
  clibc_mgr.Subscribe(::sys_stat_change, m_hWnd);
  clibc_mgr.Broadcast(global_msg::open_trade, 0, 0, true);
  return TRUE;
}

UINT CTradeMainDlg::GetFundTimerPeriod() { return (UINT)std::max(5, gSettingMgr.GetQueryDelay()) * 60u * 1000u; }

void CTradeMainDlg::AddChild(CWndInfo* info) { m_registry.Add(info); }

void CTradeMainDlg::InitChildWndInfo() {
  // In the order of the trade window's table; the panels of later pieces join at their place.
  AddChild(new CDialogWndInfo<CTradeDlg>(3, CTradeDlg::IDD));
  AddChild(new CDialogWndInfo<CMultiQtDlg>(4, CMultiQtDlg::IDD));
  AddChild(new CDialogWndInfo<CCardQtDlg>(6, CCardQtDlg::IDD));
  AddChild(new CDialogWndInfo<CEntryFlowDlg>(11, CEntryFlowDlg::IDD));
  AddChild(new CDialogWndInfo<CMatchFlowDlg>(12, CMatchFlowDlg::IDD));
  AddChild(new CDialogWndInfo<CUserToolDlg>(2, CUserToolDlg::IDD));
  AddChild(new CDialogWndInfo<CTipsDlg>(14, trade_ui::IDD_TIPS));
  bank_transfer::RegisterTransferChild(m_registry);  // 16
  AddChild(new CDialogWndInfo<CTakeGoodDlg>(21, CTakeGoodDlg::IDD));
  AddChild(new CDialogWndInfo<CClosePosTrialDlg>(28, CClosePosTrialDlg::IDD));
  AddChild(new CDialogWndInfo<CContractDetailsDlg>(30, CContractDetailsDlg::IDD));
  AddChild(new CDialogWndInfo<CTradeStateDlg>(29, CTradeStateDlg::IDD));
  AddChild(new CDialogWndInfo<CDeliveryQtDlg>(27, CDeliveryQtDlg::IDD));
  AddChild(new CDialogWndInfo<COptionSettingDlg>(22, COptionSettingDlg::IDD));
  AddChild(new CDialogWndInfo<CCurCustomDataDlg>(34, CCurCustomDataDlg::IDD));
  AddChild(new CDialogWndInfo<CQueryForceCosOrderDlg>(37, CModeQueryDlg::IDD));
  AddChild(new CDialogWndInfo<CQueryMemberNoticeDlg>(38, CModeQueryDlg::IDD));
  AddChild(new CDialogWndInfo<CQueryPayDirection>(44, CQueryPayDirection::IDD));
  AddChild(new CDialogWndInfo<CUserInfoDlg>(23, CUserInfoDlg::IDD));
  AddChild(new CDialogWndInfo<CReportDlg>(39, CReportDlg::IDD));
  AddChild(new CDialogWndInfo<CPoupMessageExDlg>(42, trade_ui::IDD_POPUP));
  auto* lock = new CDialogWndInfo<CLockScreenDlg>(26, CLockScreenDlg::IDD);
  AddChild(lock);
  if (lock->GetWnd()) lock->Create(m_hWnd);  // made at once: it counts the idle time
  if (gSettingMgr.IsDebugWindow()) AddChild(new CDialogWndInfo<CTestDlg>(43, CTestDlg::IDD));
}

CDialog* CTradeMainDlg::GetChildWnd(int id) {
  CWndInfo* info = m_registry.Find(id);
  const bool had = info && info->GetWndPtr() && ::IsWindow(info->GetWndPtr()->m_hWnd);
  CDialog* dlg = m_registry.GetOrCreate(id, m_hWnd);
  // a pane made again goes back to the place its freed predecessor left
  if (!had && dlg && ::IsWindow(dlg->m_hWnd)) m_splitter.RestorePane(id, dlg);
  return dlg;
}

void CTradeMainDlg::ShowPopupChild(CDialog* dlg) {
  if (!dlg || !::IsWindow(dlg->m_hWnd)) return;
  dlg->CenterWindow(dlg->GetParent());
  ::SetWindowPos(dlg->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

// ---- layout --------------------------------------------------------------------------------

int CTradeMainDlg::LoadLayout() {
  pugi::xml_document doc;
  const std::string path = gSettingMgr.GetSettingFile("trade_splitter.xml");
  if (cfgio::LoadDocument(path.c_str(), doc) != 0) return 0;
  pugi::xml_node frameNode = doc.document_element();
  if (!IsElement(frameNode, "frame")) return 0;
  CCfgFrame frame;
  frame.ParseNode(frameNode);  // rectangle and maximised flag: the main program sizes the window
  for (pugi::xml_node c = frameNode.first_child(); IsElement(c, "client"); c = c.next_sibling()) {
    CCfgClient client;
    client.ParseNode(c);
    if (client.m_strId != "view") continue;
    pugi::xml_node grid = c.first_child();
    if (!IsElement(grid, "grid")) return 0;
    m_splitter.Build(grid, this);
    if (::GetSystemMetrics(SM_CYSCREEN) <= 768) {
      SendMessage(WM_SHOW_GRID, 11, 0);
      SendMessage(WM_SHOW_GRID, 12, 0);
    }
  }
  clibc_mgr.Broadcast(::splitter_init, 0, 0, true);
  return 1;
}

int CTradeMainDlg::SaveLayout() {
  return trade_layout::Save(gSettingMgr.GetSettingFile("trade_splitter.xml"), m_splitter, this);
}

LRESULT CTradeMainDlg::OnSplitterUpdate(WPARAM wParam, LPARAM) {
  m_splitter.PlacePanes(wParam);
  return 0;
}

LRESULT CTradeMainDlg::OnIsGridShow(WPARAM wParam, LPARAM lParam) {
  if (lParam) *reinterpret_cast<int*>(lParam) = m_splitter.IsGridShown((int)wParam) ? 1 : 0;
  return 0;
}

LRESULT CTradeMainDlg::OnShowGrid(WPARAM wParam, LPARAM lParam) {
  m_splitter.ShowGrid((int)wParam, lParam != 0);
  return 0;
}

void CTradeMainDlg::DoUpdateGDI() {
  m_splitter.SetBarColor(GetThemeColor(60, RGB(200, 200, 200)));
  m_splitter.SetGridColor(GetThemeColor(0, RGB(0, 0, 0)));
  CBaseDialog::DoUpdateGDI();
}

// ---- plain handlers ------------------------------------------------------------------------

void CTradeMainDlg::OnPaint() {
  PAINTSTRUCT ps;
  ::BeginPaint(m_hWnd, &ps);
  ::EndPaint(m_hWnd, &ps);
}

void CTradeMainDlg::OnSize(UINT nType, int cx, int cy) {
  CBaseDialog::OnSize(nType, cx, cy);
  if (gTradeContext.GetLockScreen()) return;
  CRect r(0, 0, cx, cy);
  if (!r.IsRectEmpty()) m_splitter.UpdateRect(r);
}

void CTradeMainDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == TIMER_NOTICE) {
    SXL_LOG("user", 3, "延时获取公告信息...");
    KillTimer(TIMER_NOTICE);
    if (gTradeContext.GetNoAffirmRptNum() > 0) SendMessage(global_msg::popup_child_dlg, 42, 1);
  } else if (nIDEvent == TIMER_FUND) {
    gDelayReqHandler.ReqFundSurplus();
  }
  CBaseDialog::OnTimer(nIDEvent);
}

void CTradeMainDlg::OnDestroy() {
  CBaseDialog::OnDestroy();
  clibc_mgr.Unsubscribe(global_msg::lock_screen, m_hWnd);
  clibc_mgr.Unsubscribe(::sys_stat_change, m_hWnd);
  SaveLayout();  // before the panes go
  m_splitter.Destroy();
  m_registry.DestroyAll();
  CQueryModeMgr::GetInstance().Clear();
  // the trading threads run on until the module's release
}

// ---- child windows -------------------------------------------------------------------------

LRESULT CTradeMainDlg::OnGetTradeChildWnd(WPARAM, LPARAM lParam) {
  auto* q = reinterpret_cast<TradeChildWndQuery*>(lParam);
  if (q) q->pWnd = q->nId == 0 ? static_cast<CWnd*>(this) : GetChildWnd(q->nId);
  return 0;
}

LRESULT CTradeMainDlg::OnDestroyPopupDlg(WPARAM wParam, LPARAM) {
  if (!wParam) return 0;
  auto* wnd = reinterpret_cast<CWnd*>(wParam);
  m_splitter.ReleasePane(wnd);  // the layout must not keep the freed object
  m_registry.DestroyByObject(wnd);
  return 0;
}

LRESULT CTradeMainDlg::OnListColumnSetting(WPARAM wParam, LPARAM) {
  auto* options = dynamic_cast<COptionSettingDlg*>(GetChildWnd(22));
  if (!options || !::IsWindow(options->m_hWnd)) return 0;
  options->ShowPage(static_cast<int>(wParam));
  options->CenterWindow(CWnd::GetDesktopWindow());
  ::SetWindowPos(options->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  return 0;
}

LRESULT CTradeMainDlg::OnPopupChildDlg(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (!IsTradePrivilegeVaild(id)) {
    gTradeContext.MessageBox("暂不支持该功能", m_hWnd);
    return 0;
  }
  switch (id) {
    case 17:
    case 18:
      bank_transfer::RunTransferCommand(id);
      break;
    case 19:
    case 20: {
      CModifyPwdDlg dlg(id == 19 ? CModifyPwdDlg::KIND_LOGIN : CModifyPwdDlg::KIND_FUND, this, 5);
      dlg.DoModal();
      break;
    }
    case 24:
      SendMessage(global_msg::sys_shutdown, 1, 0);
      break;
    case 25:
      SendMessage(global_msg::sys_shutdown, 0, 0);
      break;
    case 26:
      SendMessage(global_msg::lock_screen, 1, 0);
      break;
    case 28:
      if (auto* trial = dynamic_cast<CClosePosTrialDlg*>(GetChildWnd(28))) {
        if (lParam) trial->SetOrderInfo(*reinterpret_cast<const OrderCommon*>(lParam));
        ShowPopupChild(trial);
      }
      break;
    case 31:
      ClearCache();
      break;
    case 33:
      OpenAboutDlg();
      break;
    case 35: {
      CQueryDailyStatementDlg dlg(this);
      dlg.DoModal();
      break;
    }
    case 36: {
      CQueryMonthlyStatementDlg dlg(this);
      dlg.DoModal();
      break;
    }
    case 39:
      ShowSettleReport("RptAcctSettleCollectTrader", gTradeContext.GetSysDate());
      break;
    case 42:
      if (auto* popup = dynamic_cast<CPoupMessageExDlg*>(GetChildWnd(42))) {
        popup->SetData((int)lParam);
        popup->Show(500, 3000, 500, 2, TRUE);
      }
      break;
    case 1000:
      ShowModeQuery(HIWORD(wParam));
      break;
    default:
      ShowPopupChild(GetChildWnd(id));
      break;
  }
  return 0;
}

void CTradeMainDlg::ShowModeQuery(UINT menuId) {
  const int id = 1000 + static_cast<int>(menuId);
  if (m_registry.Find(id)) {
    if (auto* query = dynamic_cast<CModeQueryDlg*>(GetChildWnd(id))) ShowPopupChild(query);
    return;
  }
  // the query menu's item names the definition
  const ZYNS::CMenuItemData* data = ZYNS::menu_mgr.GetMenuItemData(3, menuId);
  if (!data) return;
  AddChild(new CModeDialogInfo(id, static_cast<LPCSTR>(data->GetQueryId())));
  ShowPopupChild(GetChildWnd(id));
}

int CTradeMainDlg::ShowSettleReport(const std::string& report, const std::string& date) {
  Rsp600501 setting;
  if (gTradeHandler.QueryReportSetting(report, setting, 2) != 0) return 0;
  Req600701 req;
  req.exch_date = date;
  req.data_sources = setting.data_sources;
  Rsp600701 data;
  if (gTradeHandler.QueryReportData(req, data, 2) != 0) return 0;
  auto* dlg = dynamic_cast<CReportDlg*>(GetChildWnd(39));
  if (!dlg || !::IsWindow(dlg->m_hWnd)) return 0;
  dlg->CenterWindow();
  dlg->ShowWindow(SW_SHOWNORMAL);
  dlg->ShowReport(true, data, date);  // the window's only settlement report is the daily one
  return 1;
}

// ---- log-out and exit ----------------------------------------------------------------------

HWND CTradeMainDlg::MessageBoxParent() const {
  if (gTradeContext.GetLockScreen() && ::IsWindow(hLockScreenWnd)) return hLockScreenWnd;
  return m_hWnd;
}

int CTradeMainDlg::ConfirmShutdown(WORD kind) {
  const UINT type = MB_YESNO | MB_ICONINFORMATION;
  auto ask = [&](const std::string& title, const std::string& text) {
    return gTradeContext.MessageBoxEx(text.c_str(), title.c_str(), MessageBoxParent(), type) == IDYES;
  };
  const bool logout = kind == em_shutdown_logout || kind == em_shutdown_clear_cache;
  if (logout) {
    if (!ask(Tips("SysLogOutTips", "系统注销提示"), Tips("LogOutTorvik", "确认注销系统？"))) return 0;
  } else if (!ask(Tips("SysExitTips", "系统退出提示"), Tips("ExitTorvik", "确认退出系统？"))) {
    return 0;
  }
  const std::string exitTitle = Tips("SysExitTips", "系统退出提示");
  const bool openWithStop = gOrderHandler.HasOpenOrderForStopPL();
  if (!gStopPLMgr.IsServerMode() && openWithStop &&
      !ask(exitTitle, Tips("ExitWithOpenOrder",
                           "系统中有未成交的开仓委托报单，退出系统后，若该报单成交，系统无法生成本地止损止盈条件单。"
                           "确认退出Lumeko系统吗？")))
    return 0;
  if (gStopPLMgr.IsServerMode() && openWithStop &&
      !ask(exitTitle, Tips("ExitWithServerOpenOrder",
                           "系统中有未成交的开仓委托报单，退出系统后，若该报单成交，系统无法生成自动止损止盈条件单并存放"
                           "于服务器。确认退出Lumeko系统吗？")))
    return 0;
  bool save = false;
  if (gPreOrderMgr.HasUnsentPreOrder())
    save = ask(exitTitle, Tips("SavePreOrder", "当前存在未发送的本地预埋单，是否保存配置文件？"));
  ReqU02301 req;
  req.uid = gTradeContext.GetUid();
  RspHead rsp;
  gTradeHandler.Logout(req, rsp, 3);
  if (save)
    gPreOrderMgr.Save();
  else
    gPreOrderMgr.ClearSaved();
  if (kind == em_shutdown_clear_cache) gSettingMgr.ClearServerDataCache();
  return 1;
}

LRESULT CTradeMainDlg::OnSysShutdown(WPARAM wParam, LPARAM lParam) {
  const WORD kind = wParam ? em_shutdown_logout : em_shutdown_exit;
  if (ConfirmShutdown(kind) != 1) return 0;
  if (lParam) *reinterpret_cast<int*>(lParam) = 1;
  ::PostMessage(GetMainWindow(), global_msg::sys_shutdown, wParam, lParam);
  return 0;
}

void CTradeMainDlg::ClearCache() {
  if (gTradeContext.MessageBoxEx("要清除缓存，必须要重新登录，确认要清除吗？", "清除缓存数据", m_hWnd,
                                 MB_YESNO | MB_ICONINFORMATION) != IDYES)
    return;
  if (ConfirmShutdown(em_shutdown_clear_cache) == 1) ::PostMessage(GetMainWindow(), global_msg::sys_shutdown, 1, 0);
}

LRESULT CTradeMainDlg::OnSessionEnd(WPARAM, LPARAM) {
  if (gTradeContext.GetLockScreen()) return 0;
  gTradeContext.MessageBoxEx("连接超时，请重新登录!", "提示", GetMainWindow(), MB_OK | MB_ICONEXCLAMATION);
  gPreOrderMgr.Save();
  ::PostMessage(GetMainWindow(), global_msg::sys_shutdown, 1, 0);
  return 0;
}

// ---- lock screen ---------------------------------------------------------------------------

LRESULT CTradeMainDlg::OnLockScreen(WPARAM wParam, LPARAM) {
  gTradeContext.SetLockScreen((int)wParam);
  LockScreen(wParam != 0);
  return 0;
}

void CTradeMainDlg::HideOtherWnds() {
  if (!IsWindowVisible()) return;
  HWND mainWnd = GetMainWindow();
  CWndInfo* lock = m_registry.Find(26);
  HWND lockWnd = lock && lock->GetWndPtr() ? lock->GetWndPtr()->m_hWnd : nullptr;
  std::vector<HWND> windows;
  EnumProcessWnd((unsigned long)getpid(), windows);
  for (HWND w : windows) {
    if (w == mainWnd || w == lockWnd || !::IsWindowVisible(w)) continue;
    const LONG style = ::GetWindowLongA(w, GWL_STYLE);
    if (!(style & (WS_POPUP | WS_BORDER | WS_CAPTION))) continue;
    ::EnableWindow(w, FALSE);
    m_hiddenWnds.push_back(w);
    ::ShowWindow(w, SW_HIDE);
  }
}

void CTradeMainDlg::LockScreen(BOOL lock) {
  CWndInfo* info = m_registry.Find(26);
  CDialog* dlg = info ? info->GetWndPtr() : nullptr;
  HWND mainWnd = GetMainWindow();
  if (!dlg || !::IsWindow(dlg->m_hWnd) || !::IsWindow(mainWnd)) return;
  if (lock) {
    const bool foreground = ::GetForegroundWindow() == mainWnd;
    HideOtherWnds();
    ::ShowWindow(mainWnd, SW_HIDE);
    dlg->SetParent(nullptr);
    dlg->SetWindowPos(nullptr, 0, 0, em_lock_width, em_lock_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    dlg->ShowWindow(SW_SHOW);
    ZYNS::SwitchToThisWindow(dlg->m_hWnd, foreground ? 1 : 0);
    return;
  }
  dlg->ShowWindow(SW_HIDE);
  for (HWND w : m_hiddenWnds) {
    if (!::IsWindow(w)) continue;  // closed while locked
    ::ShowWindow(w, SW_SHOW);
    ::EnableWindow(w, TRUE);
  }
  m_hiddenWnds.clear();
  UpdateSize();
  ::ShowWindow(mainWnd, SW_SHOW);
  UpdateSize();
  ZYNS::SwitchToThisWindow(mainWnd, 1);
}

// ---- tips, push packets, connection state --------------------------------------------------

LRESULT CTradeMainDlg::OnShowTips(WPARAM wParam, LPARAM) {
  if (gTradeContext.GetLockScreen() || gTradeContext.IsBusy()) return 0;
  auto* tips = dynamic_cast<CTipsDlg*>(GetChildWnd(14));
  if (!tips || !::IsWindow(tips->m_hWnd)) return 0;
  tips->SetParent(nullptr);
  tips->ModifyStyle(WS_CHILD, WS_POPUP | WS_CAPTION);
  tips->ModifyStyleEx(0, WS_EX_APPWINDOW);
  tips->ShowTip((int)wParam);
  gTipsHandler.SetRead((int)wParam);
  clibc_mgr.Broadcast(global_msg::update_tips, wParam, 0, true);
  tips->ShowWindow(SW_SHOWNORMAL);
  ZYNS::SwitchToThisWindow(tips->m_hWnd, 0);
  return 0;
}

LRESULT CTradeMainDlg::OnQueryTips(WPARAM, LPARAM) {
  CDialog* list = GetChildWnd(15);  // the notices list comes with the risk notices
  if (list && ::IsWindow(list->m_hWnd)) {
    list->SetParent(nullptr);
    list->ModifyStyle(WS_CHILD, WS_POPUP | WS_CAPTION);
    list->ModifyStyleEx(0, WS_EX_APPWINDOW);
    list->CenterWindow();
    list->ShowWindow(SW_SHOW);
  }
  return 1;
}

LRESULT CTradeMainDlg::OnMainThreadMsg(WPARAM wParam, LPARAM) {
  auto* rec = reinterpret_cast<MainThreadMsg*>(wParam);
  if (!rec) return 0;
  // The record and its text belong to this window now, whatever the type.
  auto* text = static_cast<std::string*>(rec->pData);
  if (rec->nType == 0 && text) gBroadcastHandler.OnRevPacket(*text);
  delete text;
  delete rec;
  return 0;
}

LRESULT CTradeMainDlg::OnSysStatChange(WPARAM wParam, LPARAM) {
  if (!gTradeContext.IsSpdCust()) return 0;
  if (wParam == 2) {
    gOrderQuery.Clear();
    gDelayReqHandler.ReqOrderFlow();
    gDelayReqHandler.ReqMatchFlow();
  } else {
    gOrderQuery.StopTimer();
  }
  return 0;
}

// ---- exports -------------------------------------------------------------------------------

HWND CreateTradeMain(HWND parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the templates are the module's
  if (g_pTradeMain && ::IsWindow(g_pTradeMain->m_hWnd)) return g_pTradeMain->m_hWnd;
  delete g_pTradeMain;
  g_pTradeMain = new CTradeMainDlg(nullptr);
  CTradeMainDlg* dlg = g_pTradeMain;
  const BOOL made = dlg->Create(CTradeMainDlg::IDD, CWnd::FromHandle(parent));
  if (!made || !::IsWindow(dlg->m_hWnd)) {
    gTradeContext.SetTradeMainWnd(nullptr);
    delete dlg;
    g_pTradeMain = nullptr;
    return nullptr;
  }
  gTradeContext.SetTradeMainWnd(dlg->m_hWnd);
  CRect r;
  if (parent) ::GetClientRect(parent, &r);
  dlg->MoveWindow(&r);
  return dlg->m_hWnd;
}

HWND GetTradeMain() { return g_pTradeMain && ::IsWindow(g_pTradeMain->m_hWnd) ? g_pTradeMain->m_hWnd : nullptr; }

CTradeMainDlg* GetTradeMainDlg() { return g_pTradeMain; }

void DestroyTradeMain() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!g_pTradeMain) return;
  CTradeMainDlg* dlg = g_pTradeMain;
  g_pTradeMain = nullptr;
  if (::IsWindow(dlg->m_hWnd)) dlg->DestroyWindow();  // OnDestroy saves the layout
  delete dlg;
  gTradeContext.SetTradeMainWnd(nullptr);
}
