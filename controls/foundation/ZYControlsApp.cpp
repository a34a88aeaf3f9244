// The library's application object and its exported managers, all defined here so that
// they are constructed at load in this order and destroyed in the reverse order; and the
// library's start and release.
#include "ZYControlsApp.h"


#include <cstdio>

#include "ControlFocus.h"
#include "DuiMgr.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "HookMgr.h"
#include "ListCfgMgr.h"
#include "MenuDataMgr.h"
#include "MenuMgr.h"
#include "MThreadedJobQ.h"
#include "NameMgr.h"
#include "PageMgr.h"
#include "UISettingMgr.h"
#include "ZYControlsDll.h"

namespace ZYNS {

CZYControlsApp::CZYControlsApp() {}

BOOL CZYControlsApp::InitInstance() { return CWinApp::InitInstance(); }

int CZYControlsApp::ExitInstance() { return CWinApp::ExitInstance(); }

namespace {
CZYControlsApp theApp;
}  // namespace

CClientBroadcastMgr clibc_mgr;
CGDIMgr gdi_mgr;
CUISettingMgr ui_setting_mgr;
CNameMgr name_mgr;
CMenuDataMgr menu_data_mgr;
CHookMgr hook_mgr;
CMenuMgr menu_mgr;
COpenPageMgr page_mgr;
CListCfgMgr list_mgr;
CDuiMgr dui_mgr;
CControlFocusMgr ctrl_focus_mgr;

namespace {

int g_nInitialized = 0;

// The application's message box with only OK and no icon (AfxMessageBox would add the
// exclamation icon to a bare MB_OK).
int FailBox(const char* text) {
  CWinApp* app = AfxGetApp();
  HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
  if (HWND active = ::GetActiveWindow()) owner = active;
  ::MessageBoxA(owner, text, app && app->m_pszAppName ? app->m_pszAppName : "", MB_OK);
  return 0;
}

int FailBox(const char* format, const CException& source) {
  const st_error_info* error = source.GetLastError();
  char text[128];
  snprintf(text, sizeof text, format, error ? (int)error->type : 0);
  return FailBox(text);
}

}  // namespace

}  // namespace ZYNS

using namespace ZYNS;

extern "C" int InitZYControlsDll() {
  if (g_nInitialized) return 1;
  FindZYControlsDllHandle();
  RegisterGlobalMessages();
  if (!ui_setting_mgr.Init()) return FailBox("初始化系统文件夹失败");
  if (!name_mgr.Init()) return FailBox("初始化名词失败");
  if (!gdi_mgr.Init()) return FailBox("初始化GDI失败[error:%d]", gdi_mgr);
  if (!menu_data_mgr.Init()) return FailBox("初始化菜单配置数据失败[error:%d]", menu_data_mgr);
  menu_mgr.Init();
  dui_mgr.Init();
  CWndMsgPassHandle::Init();
  hook_mgr.InitMouseHook();
  hook_mgr.InitKeyboardHook();
  if (!list_mgr.Init()) return FailBox("加载列表配置失败");
  threadedJobQ.Start();
  g_nInitialized = 1;
  return 1;
}

extern "C" void ReleaseZYControlsDll() {
  if (!g_nInitialized) return;
  list_mgr.Clear();
  menu_mgr.Release();
  menu_data_mgr.Clear();
  gdi_mgr.Save();
  gdi_mgr.Clear();
  name_mgr.Clear();
  hook_mgr.ReleaseMouseHook();
  hook_mgr.ReleaseKeyboardHook();
  page_mgr.Clear();
  dui_mgr.Release();
  CWndMsgPassHandle::Release();
  threadedJobQ.Stop();
  g_nInitialized = 0;
}

extern "C" void DebugControlsMemTrack() {}
