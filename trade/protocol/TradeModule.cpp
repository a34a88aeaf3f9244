#include "TradeModule.h"

#include <plat/afxcmn_richedit.h>
#include <plat/afxwin.h>
#include <plat/kernel2.h>
#include <plat/winbase.h>

#include <functional>
#include <thread>

#include "BroadcastComm.h"
#include "BroadcastHandler.h"
#include "CacheReq.h"
#include "CodeTableMgr.h"
#include "CustomInfo.h"
#include "DelayReqHandler.h"
#include "FareMgr.h"
#include "FormatHelper.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "HttpComm.h"
#include "InstMgr.h"
#include "LanguageMgr.h"
#include "MenuMgr.h"
#include "OrderHandler.h"
#include "OrderQuery.h"
#include "OtherCfgMgr.h"
#include "PreOrderMgr.h"
#include "QuotationMgr.h"
#include "SelInstMgr.h"
#include "SettingMgr.h"
#include "ShortCutMgr.h"
#include "SimulateMgr.h"
#include "StopPLMgr.h"
#include "TipsHandler.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "TradeJob.h"
#include "TradeThread.h"
#include "UISettingMgr.h"
#include "VarietyMgr.h"
#include "ZYControlsApp.h"
#include "ZYTradeApp.h"
#include "scribex.h"

namespace {
bool g_bInitialised = false;
bool g_bAppStarted = false;
bool g_bQueuesStarted = false;
HINSTANCE g_hModule = nullptr;
CZYTradeApp* g_pApp = nullptr;

void LogStep(const char* text) { SXL_LOG("sys", 3, "%s", text); }

// Runs a stop that joins a thread on a helper thread while this (UI) thread serves the messages
// sent to it, so a thread blocked in a send to the UI thread can end.
void StopServingSent(const std::function<void()>& stop) {
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread helper([&] {
    stop();
    SetEvent(done);
  });
  for (;;) {
    const DWORD r = MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_SENDMESSAGE);
    if (r != WAIT_OBJECT_0 + 1) break;
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  helper.join();
  CloseHandle(done);
}

void CopyCut(char* out, size_t size, const std::string& text) {
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

namespace global_func {

HINSTANCE GetModuleBase(const void* address) {
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(address, &info, sizeof info) == 0) return nullptr;
  return static_cast<HINSTANCE>(info.AllocationBase);
}

int MenuCmdToChildId(UINT command) {
  const UINT c = command & 0xFFFF;
  if ((c >= 22 && c <= 32) || c == 108) return 1000;
  static const struct {
    UINT command;
    int child;
  } kTable[] = {{0, 25},  {1, 24},  {2, 26},  {4, 19},  {5, 20},  {6, 23},  {7, 27},  {8, 28},
                {9, 29},  {10, 30}, {11, 16}, {12, 21}, {13, 31}, {14, 22}, {15, 32}, {16, 43},
                {17, 34}, {18, 35}, {19, 36}, {20, 37}, {37, 17}, {38, 18}, {39, 33}, {40, 44}};
  for (const auto& e : kTable)
    if (e.command == c) return e.child;
  return -1;
}

std::string ProcessCommandLine(const std::string& path, const std::string& args) {
  std::string line = "\"" + path + "\"";
  if (!args.empty()) line += " " + args;
  if (line.size() > MAX_PATH) line.resize(MAX_PATH);
  return line;
}

long RunProcess(const std::string& path, const std::string& args, bool show, DWORD& error) {
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  GetVersionExA(&v);
  if (v.dwMinorVersion * 65536 + v.dwMajorVersion > 6) {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = path.c_str();
    info.lpParameters = args.c_str();
    info.nShow = show ? SW_SHOWNORMAL : SW_HIDE;
    if (!ShellExecuteExA(&info)) {
      error = GetLastError();
      return -1;
    }
    const long pid = info.hProcess ? static_cast<long>(GetProcessId(info.hProcess)) : 0;
    if (info.hProcess) CloseHandle(info.hProcess);
    return pid;
  }
  std::string line = ProcessCommandLine(path, args);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = show ? SW_SHOWNORMAL : SW_HIDE;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    error = GetLastError();
    return -1;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<long>(pi.dwProcessId);
}

void SetModuleApp(CZYTradeApp* app) { g_pApp = app; }
CZYTradeApp* GetModuleApp() { return g_pApp; }
bool IsModuleInitialised() { return g_bInitialised; }

}  // namespace global_func

extern "C" {

int InitZYTradeDll() {
  if (g_bInitialised) return 1;
  if (!g_hModule) g_hModule = global_func::GetModuleBase(reinterpret_cast<const void*>(&InitZYTradeDll));
  if (g_pApp && !g_bAppStarted) {
    // The layer runs only the program's InitInstance: the module's runs here, once.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    g_pApp->InitInstance();
    g_bAppStarted = true;
  }
  AfxInitRichEdit2();
  if (!CreateTradeObject()) return 0;
  global_func::RegisterGlobalMsg();
  g_bInitialised = true;
  SXL_LOG("sys", 3, "交易模块初始化完成");
  return 1;
}

int CreateTradeObject() {
  gTradeWindows = TradeWindowHandles{};
  if (!gSettingMgr.Init()) return 0;
  gTradeRouteMap.Load();
  gTradeContext.LoadBankBranch();
  gHttpComm.Init(nullptr);
  if (!g_bQueuesStarted) {  // a second call leaves the running queues alone
    gThreadedJobQ.Start();
    gWorkCache.Start();
    g_bQueuesStarted = true;
  }
  return gOtherCfgMgr.Load();
}

int DeleteTradeObject() {
  LogStep("交易模块开始释放");
  // Every thread and queue stops before the first object they use is cleared.
  LogStep("gBroadcastComm.Unregist()");
  gBroadcastComm.Unregist();
  LogStep("gConnectStateMgr.Clear()");
  gConnectStateMgr.Clear();
  LogStep("gBroadcastReciver.Clear()");
  gBroadcastReciver.Clear();
  LogStep("gDelayReqHandler.Clear()");
  StopServingSent([] { gDelayReqHandler.Stop(); });
  LogStep("gSimBrcProvider.Clear()");
  gSimBrcProvider.Clear();
  LogStep("gWorkThreadHandler.Clear()");
  StopServingSent([] { gWorkThreadHandler.Stop(); });
  LogStep("gThreadedJobQ.Stop()");
  gThreadedJobQ.Stop();
  LogStep("gWorkCache.Stop()");
  gWorkCache.Clear();
  gWorkCache.Stop();
  g_bQueuesStarted = false;
  gOrderQuery.StopTimer();
  gShortCutMgr.Stop();

  LogStep("gBroadcastHandler.Clear()");
  gBroadcastHandler.ClearPendingOrders();
  LogStep("gTradeHandler.Clear()");
  gTradeHandler.Clear();
  LogStep("gAlarmMgr.Clear()");
  gAlarmMgr.Clear();
  gCodeTableMgr.Clear();
  gInstMgr.Clear();
  gFareMgr.Clear();
  gSubVarietyMgr.Clear();
  gVarietyMgr.Clear();
  gSystemParamMgr.Clear();
  gCustomInfo.Clear();
  gSelInstMgr.Clear();
  LogStep("gOrderHandler.Clear()");
  gOrderHandler.Clear();
  LogStep("gOrderHandlerSim.Clear()");
  gOrderHandlerSim.Clear();
  LogStep("gPreOrderMgr.Clear()");
  gPreOrderMgr.Clear();
  gQuotationMgr.Clear();
  LogStep("gSimulateMgr.Clear()");
  gSimulateMgr.Clear();
  LogStep("gStopPLMgr.Clear()");
  gStopPLMgr.Clear();
  LogStep("gTipsHandler.Clear()");
  gTipsHandler.Clear();
  gTradeContext.Clear();
  gOtherCfgMgr.Clear();
  gOrderQuery.Clear();
  gTradeWindows = TradeWindowHandles{};
  LogStep("交易模块释放完成");
  return 0;
}

int ReleaseZYTradeDll() {
  if (!g_bInitialised) return 0;
  DeleteTradeObject();
  g_hModule = nullptr;
  g_bInitialised = false;
  return 0;
}

HINSTANCE GetZYTradeDllHandle() { return g_hModule; }

int IsTradePrivilegeVaild(int childId) {
  if (gTradeContext.IsSpdCust() && (childId == 21 || childId == 28 || childId == 35 || childId == 36)) return 0;
  return 1;
}

int IsMenuPrivilegeVaild(int command) {
  if (gTradeContext.IsSpdCust()) {
    static const int kRefused[] = {5, 8, 12, 18, 19, 20, 24, 25, 28, 29, 30, 31, 32};
    for (int c : kRefused)
      if (c == command) return 0;
    return 1;
  }
  return command == 108 ? 0 : 1;
}

void GetAreaCode(CString& out) { out = gTradeContext.GetAreaCode().c_str(); }

int IsOffLineMode() { return gSettingMgr.IsOffline() ? 1 : 0; }

int GetLoginId(char* out) {
  const std::string id = gTradeContext.GetLoginId();
  if (id.empty() || !out) return 0;
  CopyCut(out, 50, id);
  return 1;
}

int GetUserId(char* out) {
  const std::string id = gTradeContext.GetUserId();
  if (id.empty() || !out) return 0;
  CopyCut(out, 50, id);
  return 1;
}

int GetCurTradeStock(char* out) {
  const std::string code = gTradeContext.GetCurTradeStock();
  if (code.empty() || !out) return 0;
  CopyCut(out, 16, code);
  return 1;
}

int GetLockScreen(HWND* wnd, int* state) {
  const int s = gTradeContext.GetLockScreen();
  if (wnd) *wnd = hLockScreenWnd;
  if (state) *state = s;
  return s;
}

int IsLockScreen() { return gTradeContext.GetLockScreen(); }

HWND GetLoginWnd() { return hLoginWnd; }

int GetTradeConnectState() { return gConnectStateMgr.GetConnectState(); }

void GetTradeStatInfoString(CString& out, int notConnected) {
  out.Empty();
  if (notConnected) {
    out.Format("交易服务：%s", "未连接");
    return;
  }
  CString line;
  line.Format("交易服务：%s\n", "已连接");
  out += line;
  line.Format("交易状态：%s\n", gCodeTableMgr.GetCodeDesc("m_sys_stat", gTradeContext.GetSysStat()).c_str());
  out += line;
  line.Format("交易日期：%s", global_func::FormatDateText(gTradeContext.GetExchDate()).c_str());
  out += line;
}

void MsgSubscribe(UINT msg, HWND wnd) {
  if (wnd && ::IsWindow(wnd)) ZYNS::clibc_mgr.Subscribe(msg, wnd);
}

void MsgUnsubscribe(UINT msg, HWND wnd) { ZYNS::clibc_mgr.Unsubscribe(msg, wnd); }

void UpdateStyle(int theme) {
  ZYNS::ui_setting_mgr.SetStyleTheme(theme);
  // read in place: every window keeps its record pointers, which now hold the theme's values
  try {
    ZYNS::gdi_mgr.LoadGdi();
  } catch (int error) {
    SXL_LOG("sys", 1, "加载界面风格失败,theme:%d,error:%d", theme, error);
  }
  ZYNS::menu_mgr.UpdateStyle();
  ZYNS::clibc_mgr.Broadcast(::update_style, 0, 0, true);
}

int HandMenuCommand(int command) {
  HWND main = gTradeContext.GetTradeMainWnd();
  const int child = global_func::MenuCmdToChildId(static_cast<UINT>(command));
  if (!main || child == -1) return 0;
  ::SendMessageA(main, global_msg::popup_child_dlg, static_cast<WPARAM>(command) * 65536 + child, 0);
  return 1;
}

int PopupChildDlg(int childId) {
  gTradeContext.SendMsgToMain(global_msg::popup_child_dlg, static_cast<WPARAM>(childId), 0);
  return 0;
}

void ShowTipsListDlg() {
  int total = 0, unread = 0;
  gTipsHandler.GetCounts(total, unread);
  gTradeContext.PostMsgToMain(global_msg::query_tips, 0, unread > 0 ? 2 : 0);
}

void RestartProgram() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  DWORD error = 0;
  if (global_func::RunProcess(path, "", true, error) != -1) return;
  CString text;
  text.Format("重启失败[%s][%ld]", path, static_cast<long>(error));
  gTradeContext.MessageBoxEx(text, gLanguageMgr.SystemTitle.c_str(), nullptr, MB_OK);
}

}  // extern "C"
