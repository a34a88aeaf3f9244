#include "KWTRDlg.h"

#include <plat/winuser_dlg.h>

#include <cstdlib>

#include "BarWnd.h"
#include "BulletinCheck.h"
#include "ZYControlsApp.h"
#include "ControlFocus.h"
#include "FileClear.h"
#include "GDIMgr.h"
#include "HookMgr.h"
#include "IniFile.h"
#include "KWTR.h"
#include "LongComm.h"
#include "MainTabWnd.h"
#include "MenuEx.h"
#include "ProcessHelper.h"
#include "QuoteComm.h"
#include "TradeImports.h"
#include "UISettingMgr.h"
#include "ZYQuote.h"
#include "main/GeRenZhongXinDlg.h"
#include "protocol/GlobalMsg.h"
#include "scribex.h"

UINT CMainTipsHandle::sm_uMsgShowTipsInfo = ::RegisterWindowMessageA("CMainTipsHandle::sm_uMsgShowTipsInfo");

namespace {

constexpr int kMainFrameRecord = 18;
constexpr int kTipsImage = 54;
constexpr int kTradeTab = 5;
constexpr int kQuoteTab = 3;
constexpr int kTradePane = 4;

// Frame record 18 with exactly three values, else null (logged).
const ZYNS::CFrameProperty* MainFrameRecord() {
  const ZYNS::CFrameProperty* f = ZYNS::gdi_mgr.GetFrameCfgInfo(kMainFrameRecord);
  if (f && f->Get().size() == 3) return f;
  SXL_LOG("sys", 1, "主窗口配置错误");
  return nullptr;
}

int RecordValue(const ZYNS::CFrameProperty* f, int pos, const char* def) {
  return atoi(f ? f->GetValue(pos, def).GetString() : def);
}

}  // namespace

// Tips popup ---------------------------------------------------------------------------------

CMainTipsHandle::~CMainTipsHandle() {
  if (!m_pTipsWnd) return;
  if (::IsWindow(m_pTipsWnd->GetSafeHwnd())) m_pTipsWnd->DestroyWindow();
  delete m_pTipsWnd;
}

ZYNS::CClientTipsWnd* CMainTipsHandle::GetTipsWnd() {
  if (!m_pTipsWnd) {
    m_pTipsWnd = new ZYNS::CClientTipsWnd;
    m_pTipsWnd->Create();
    m_pTipsWnd->SetGdi(ZYNS::gdi_mgr.GetImageProperty(kTipsImage));
  }
  return m_pTipsWnd;
}

void CMainTipsHandle::SetTipsInfo(const st_main_tips_info* info) {
  ZYNS::CClientTipsWnd* wnd = GetTipsWnd();
  wnd->SetTitleText(info->title.GetString());
  if (::IsWindow(wnd->GetSafeHwnd()) && info->wnd) wnd->SetClient(info->wnd);
  m_rcAnchor = info->anchor;
  m_nStyle = info->style;
}

void CMainTipsHandle::DoShowTips(ZYNS::TIPS_INFO& info) {
  ZYNS::CTipsHandle::DoShowTips(info);
  info.anchor = m_rcAnchor;
  info.offset = CSize(5, 0);
  info.style = m_nStyle;
  info.tips_wnd = m_pTipsWnd;
}

// Main dialog --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKWTRDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_REGISTERED_MESSAGE(update_style, OnUpdateStyle)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(global_msg::sys_shutdown, OnSysShutdown)
ON_REGISTERED_MESSAGE(hook_message, OnHookMessage)
ON_REGISTERED_MESSAGE(CMainTipsHandle::sm_uMsgShowTipsInfo, OnShowTipsInfo)
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_WM_CLOSE()
ON_WM_CREATE()
ON_WM_NCACTIVATE()
ON_WM_COPYDATA()
ON_WM_HELPINFO()
ON_REGISTERED_MESSAGE(ZYNS::CMenuEx::sm_uMsgMenuShow, OnMenuShow)
ON_REGISTERED_MESSAGE(ZYNS::CMenuEx::sm_uMsgMenuItemState, OnMenuItemState)
ON_REGISTERED_MESSAGE(ZYNS::CMenuEx::sm_uMsgMenuCommand, OnMenuCommand)
ON_MESSAGE(WM_USER + 1, OnSwitchServer)
ON_REGISTERED_MESSAGE(CQuoteComm::sm_uMsgQuoteComm, OnQuoteCommRetry)
ON_REGISTERED_MESSAGE(::sys_stat_change, OnSysStatChange)
ON_REGISTERED_MESSAGE(comm_rsp_data, OnCommRspData)
ON_REGISTERED_MESSAGE(rsp_data, OnRspData)
ON_REGISTERED_MESSAGE(ZYNS::CLabel::sm_uMsgTabNotifyMessage, OnTabNotify)
ON_REGISTERED_MESSAGE(set_main_tab_changer, OnSetMainTabChanger)
ON_REGISTERED_MESSAGE(open_page, OnOpenPage)
ON_REGISTERED_MESSAGE(global_msg::get_fenshi_wnd, OnGetFenShiWnd)
ON_MESSAGE(WM_USER + 2, OnDestroyPaneMsg)
ON_REGISTERED_MESSAGE(init_market, OnInitMarket)
ON_REGISTERED_MESSAGE(update_stock, OnUpdateStock)
END_MESSAGE_MAP()

void CKWTRDlg::RegisterTemplate() {
  static const bool done = [] {
    plat::DialogTemplate t(WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_SETFONT, 0, 0,
                           0, 600, 375, "Kelvo", 9, "宋体");
    plat::resource_add(nullptr, RT_DIALOG, MAKEINTRESOURCEA(IDD), t.bytes());
    return true;
  }();
  (void)done;
}

CKWTRDlg::CKWTRDlg(CWnd* parent) : CDialog(IDD, parent) {
  SetLive(true);
  RegisterTemplate();
  m_hIcon = ZYNS::gdi_mgr.GetMainIcon();
  const ZYNS::CFrameProperty* f = MainFrameRecord();
  const SIZE min_track{800, 650};
  ZYNS::CDrawFrame::Init(0, RecordValue(f, 0, "40"), &min_track);
}

CKWTRDlg::~CKWTRDlg() { SetLive(false); }

BOOL CKWTRDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
  PutVersion();
  SetWindowText("Kelvo");
  SetMainWindow(m_hWnd);
  CreateBars();
  RestoreWindowRect();
  ReSize();
  SelectDefaultTab();
  QueueQuoteLogin();
  ZYNS::clibc_mgr.Subscribe(update_style, m_hWnd);
  ZYNS::clibc_mgr.Subscribe(hook_message, m_hWnd);
  SetTimer(TIMER_FILE_CLEAR, 86400000, nullptr);
  RunFileClear();
  m_bLaidOut = true;
  return TRUE;
}

void CKWTRDlg::PutVersion() {
  ZYNS::CIniFile ini((ZYNS::ui_setting_mgr.GetSysPath() + "Update.ini").c_str());
  const CString version = ini.GetIniStringEx("Update", "VERSION", "");
  const CString ip = ini.GetIniStringEx("Update", "IP", "");
  SXL_LOG("sys", 3, "当前版本:%s,更新地址:%s", version.GetString(), ip.GetString());
}

void CKWTRDlg::CreateBars() {
  const CRect empty(0, 0, 0, 0);
  const DWORD style = WS_CHILD | WS_VISIBLE;
  if (!m_pTitleBar) {
    m_pTitleBar = new CTitleBarWnd;
    m_pTitleBar->CreateWnd("标题栏", style, empty, this, IDC_TITLE_BAR);
  }
  if (!m_pStatsBar) {
    m_pStatsBar = new CStatsBarWnd;
    m_pStatsBar->CreateWnd("状态栏", style, empty, this, IDC_STATS_BAR);
  }
  if (!m_pTabBar) {
    m_pTabBar = new CMainTabWnd;
    m_pTabBar->CreateWnd("导航栏", style, empty, this, IDC_TAB_BAR);
  }
  if (!m_pTipsHandle) m_pTipsHandle = new CMainTipsHandle;
}

bool CKWTRDlg::ReSize() {
  const ZYNS::CFrameProperty* f = MainFrameRecord();
  if (!f) return false;
  const int title = RecordValue(f, 0, "40"), tab = RecordValue(f, 1, "100"), stats = RecordValue(f, 2, "30");
  CRect c;
  GetClientRect(&c);
  m_rcTitle = CRect(c.left, c.top, c.right, c.top + title);
  m_rcTab = CRect(c.left, c.top + title, c.left + tab, c.bottom);
  m_rcStats = CRect(c.left + tab, c.bottom - stats, c.right, c.bottom);
  m_rcPage = CRect(c.left + tab, c.top + title, c.right, c.bottom - stats);
  if (m_pTabBar && ::IsWindow(m_pTabBar->m_hWnd)) m_pTabBar->MoveWindow(&m_rcTab, TRUE);
  if (m_pCurPane && ::IsWindow(m_pCurPane->m_hWnd)) m_pCurPane->MoveWindow(&m_rcPage, FALSE);
  if (m_pTitleBar && ::IsWindow(m_pTitleBar->m_hWnd)) m_pTitleBar->MoveWindow(&m_rcTitle, TRUE);
  if (m_pStatsBar && ::IsWindow(m_pStatsBar->m_hWnd)) m_pStatsBar->MoveWindow(&m_rcStats, TRUE);
  Invalidate();
  return true;
}

void CKWTRDlg::RestoreWindowRect() {
  ZYNS::CPopWndRectInfo* rec = ZYNS::gdi_mgr.GetPopWindowRectInfo(0);
  if (!rec) rec = ZYNS::gdi_mgr.AddPopWindowRectInfo(0);
  if (!rec) return;
  if (!rec->IsRectValid()) {
    // no placement kept yet: 0, 0, 1200 x 750
    MoveWindow(0, 0, 1200, 750, FALSE);
    rec->GetWindowRect(m_hWnd);
  }
  rec->SetWindowRect(m_hWnd);
}

void CKWTRDlg::SaveWindowRect() {
  if (ZYNS::CPopWndRectInfo* rec = ZYNS::gdi_mgr.GetPopWindowRectInfo(0)) rec->GetWindowRect(m_hWnd);
}

void CKWTRDlg::RunFileClear() {
  SXL_LOG("sys", 3, "执行文件清理...");
  SYSTEMTIME now;
  GetSystemTime(&now);
  CString today;
  today.Format("%04d%02d%02d", now.wYear, now.wMonth, now.wDay);
  ZYNS::CFileClear::RunClearEx(CString(ZYNS::ui_setting_mgr.GetSettingPath().c_str()), "FileClear.ini", today);
}

void CKWTRDlg::SelectTab(int item, BOOL notify) {
  if (!m_pTabBar) return;
  ZYNS::CImgLabel* label = m_pTabBar->GetLabel();
  const int index = label->GetPageIndex(item);
  if (index >= 0) label->SetSelPage(index, notify);
}

void CKWTRDlg::SelectDefaultTab() { SelectTab(theApp.GetLoginKind() == 1 ? kTradeTab : kQuoteTab, TRUE); }

int CKWTRDlg::HandHotKey(UINT message, UINT key, LPARAM lParam) {
  if (trade_import::LockScreen()) return 0;
  if (key == VK_F2) {
    SelectTab(kTradeTab, TRUE);
    return 1;
  }
  if (key == VK_F6) {
    SelectTab(kQuoteTab, TRUE);
    return 1;
  }
  if (m_pCurPane && ::IsWindow(m_pCurPane->m_hWnd)) return m_pCurPane->DoHookKey(message, key, lParam);
  return 0;
}

BOOL CKWTRDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1) return FALSE;
    if (m_pCurPane && ZYNS::ctrl_focus_mgr.HandFocusSwitch(msg)) return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

LRESULT CKWTRDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandOtherMessage(message, wParam, lParam, &result)) return result;
  return CDialog::DefWindowProc(message, wParam, lParam);
}

void CKWTRDlg::OnPaint() {
  if (!IsIconic()) {
    CPaintDC dc(this);
    Draw(&dc);
    return;
  }
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
  CRect rect;
  GetClientRect(&rect);
  dc.DrawIcon((rect.Width() - cx + 1) / 2, (rect.Height() - cy + 1) / 2, m_hIcon);
}

HCURSOR CKWTRDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

LRESULT CKWTRDlg::OnUpdateStyle(WPARAM, LPARAM) {
  Invalidate(TRUE);
  return 0;
}

void CKWTRDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (!m_bLaidOut) return;
  ReSize();
  Invalidate();
}

void CKWTRDlg::OnTimer(UINT_PTR id) {
  if (id == TIMER_FILE_CLEAR) RunFileClear();
  if (id == TIMER_BULLETIN) {
    KillTimer(TIMER_BULLETIN);
    bulletin::CheckAtTimer(m_hWnd);
  }
  CDialog::OnTimer(id);
}

BOOL CKWTRDlg::OnEraseBkgnd(CDC*) { return TRUE; }

void CKWTRDlg::OnClose() {
  int result = 0;
  if (HWND trade = trade_import::TradeMain()) {
    ::SendMessage(trade, global_msg::sys_shutdown, 0, reinterpret_cast<LPARAM>(&result));
  } else if (::MessageBoxA(m_hWnd, "是否退出系统？", "提示", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
    result = 1;
  }
  if (result == 1) CDialog::OnOK();
}

int CKWTRDlg::OnCreate(LPCREATESTRUCT cs) { return CDialog::OnCreate(cs); }

BOOL CKWTRDlg::OnNcActivate(BOOL active) { return CDialog::OnNcActivate(active); }

BOOL CKWTRDlg::OnCopyData(CWnd* from, COPYDATASTRUCT* data) {
  ZYNS::ShowProcessWnd(data, m_hWnd);
  return CDialog::OnCopyData(from, data);
}

BOOL CKWTRDlg::OnHelpInfo(HELPINFO*) { return TRUE; }

LRESULT CKWTRDlg::OnSysShutdown(WPARAM wParam, LPARAM) {
  if (wParam == 0) {
    DestroyWindow();
  } else if (wParam == 1) {
    trade_import::DestroyTrade();
    DestroyPane(kTradePane);
    trade_import::ReleaseTrade();
    trade_import::InitTrade();
    theApp.ResetLoginKind();
    theApp.Login();
    SelectDefaultTab();
    if (m_pTitleBar && ::IsWindow(m_pTitleBar->m_hWnd)) m_pTitleBar->PostMessage(WM_USER + 1, 0, 0);
    if (m_pStatsBar && ::IsWindow(m_pStatsBar->m_hWnd)) m_pStatsBar->PostMessage(WM_USER + 1, 0, 0);
  }
  return 0;
}

LRESULT CKWTRDlg::OnHookMessage(WPARAM wParam, LPARAM) {
  const auto* info = reinterpret_cast<const ZYNS::st_hook_msg_info*>(wParam);
  if (info && (info->message == WM_KEYDOWN || info->message == WM_KEYUP) && ZYNS::IsFirstKeyDown(info->param2))
    HandHotKey(info->message, info->param1, info->param2);
  return 0;
}

LRESULT CKWTRDlg::OnShowTipsInfo(WPARAM wParam, LPARAM) {
  auto* info = reinterpret_cast<st_main_tips_info*>(wParam);
  if (!info || !m_pTipsHandle) return 0;
  if (info->kind == 0 || info->kind == 1) {
    if (info->show == 1) {
      // the personal-centre panel: information for kind 0, the app picture for kind 1
      info->wnd = ::GetGeRenZhongXinWnd(m_hWnd, info->kind != 0);
      info->title = info->kind == 0 ? "个人信息" : "手机APP下载";
      ::UpdateGeRenZhongXinInfo();
    } else {
      ::DestroyGeRenZhongXinWnd();
    }
  }
  m_pTipsHandle->SetTipsInfo(info);
  m_pTipsHandle->ShowTips(info->show == 1 ? ZYNS::em_show_tips : ZYNS::em_hide_tips);
  return 0;
}

CClientWnd* CKWTRDlg::FindPane(int pane) const {
  auto it = m_mapPane.find(pane);
  return it == m_mapPane.end() ? nullptr : it->second;
}

void CKWTRDlg::DestroyPane(int pane) {
  auto it = m_mapPane.find(pane);
  if (it == m_mapPane.end()) return;
  CClientWnd* wnd = it->second;
  m_mapPane.erase(it);
  if (m_pCurPane == wnd) m_pCurPane = nullptr;
  if (::IsWindow(wnd->m_hWnd)) wnd->DestroyWindow();
  delete wnd;
}

template <class T>
void DestroyOwned(T*& wnd) {
  if (!wnd) return;
  if (::IsWindow(wnd->m_hWnd)) wnd->DestroyWindow();
  delete wnd;
  wnd = nullptr;
}

void CKWTRDlg::OnDestroy() {
  CDialog::OnDestroy();
  theApp.SendUsageReport(true);
  ZYNS::clibc_mgr.Unsubscribe(update_style, m_hWnd);
  ZYNS::clibc_mgr.Unsubscribe(hook_message, m_hWnd);
  DestroyOwned(m_pTitleBar);
  DestroyOwned(m_pStatsBar);
  DestroyOwned(m_pTabBar);
  DestroyOwned(m_pFenShiWnd);
  DestroyOwned(m_pKLineWnd);
  ::DestroyGeRenZhongXinWnd();
  delete m_pTipsHandle;
  m_pTipsHandle = nullptr;
  for (auto& pane : m_mapPane) {
    if (::IsWindow(pane.second->m_hWnd)) pane.second->DestroyWindow();
    delete pane.second;
  }
  m_mapPane.clear();
  m_pCurPane = nullptr;
  if (CQuoteComm* comm = GetQuoteComm()) {
    QuoteLock lock(m_quoteLock, true);
    comm->Stop();
  }
  SaveWindowRect();
}
