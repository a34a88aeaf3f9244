#include "KWTR.h"

#include <plat/afxdisp_ole.h>
#include <plat/cc_base.h>

#include <cstring>
#include <vector>

#include "AppCfg.h"
#include "CrashHandler.h"
#include "DebugTool.h"
#include "FileManage.h"
#include "IniFile.h"
#include "KWTRDlg.h"
#include "MThreadedJobQ.h"
#include "ProcessHelper.h"
#include "Proxy.h"
#include "Socket.h"
#include "SystemInfo.h"
#include "Timing.h"
#include "TradeImports.h"
#include "UISettingMgr.h"
#include "ZYControlsDll.h"
#include "ZYQuote.h"
#include "countor.h"
#include "scribex.h"

CKWTRApp theApp;

namespace {

std::string ProgramFolder() {
  char folder[MAX_PATH + 1] = {};
  ZYNS::GetCurrentPath(nullptr, folder, nullptr);
  return folder;
}

// A program of the folder: "X.exe" is the executable X on this system.
bool ProgramExists(const std::string& exe) {
  if (ZYNS::CFileManage::IsValid(exe.c_str())) return true;
  return exe.size() > 4 && strcasecmp(exe.c_str() + exe.size() - 4, ".exe") == 0 &&
         ZYNS::CFileManage::IsValid(exe.substr(0, exe.size() - 4).c_str());
}

std::string ReadVersion() {
  char version[1024] = {};
  GetPrivateProfileStringA("Update", "VERSION", "", version, sizeof version, (ProgramFolder() + "update.ini").c_str());
  return version;
}

// The log: one folder per channel under the setting folder's log\ (FileClear.ini cleans them).
bool InitLog() {
  CLog* object = CLog::CreateObject();
  return object && object->Init((ProgramFolder() + "Setting\\log\\").c_str(), "",
                                "sys=4,sys;user=3,user;quote=3,quote;quote_comm=3,quote");
}

}  // namespace

CKWTRApp::CKWTRApp() = default;

bool IsAnotherInstanceRunning() {
  if (!ZYNS::CheckRunInSameDirectory()) return false;
  char folder[MAX_PATH + 1] = {}, file[MAX_PATH + 1] = {};
  ZYNS::GetCurrentPath(nullptr, folder, file);
  const std::string path = std::string(folder) + file;
  PROCESSENTRY32* list = nullptr;
  const int count = ZYNS::FindAppProcess(path.c_str(), list);
  const DWORD self = GetCurrentProcessId();
  for (int i = 0; i < count; ++i) {
    if (list[i].th32ProcessID == self) continue;
    ZYNS::ShowProcessWnd(list[i].th32ProcessID);
    ZYNS::FreeFindAppProcess(list);
    return true;
  }
  ZYNS::FreeFindAppProcess(list);
  return false;
}

int CKWTRApp::StartUpdater() {
  if (strstr(GetCmdLine(), "UUPDATE")) return 0;
  const std::string updater = ProgramFolder() + "Patchel2.exe";
  if (!ProgramExists(updater)) {
    ::MessageBoxA(nullptr, "客户端重要文件丢失， 请重新安装客户端程序！", "错误", MB_OK | MB_ICONERROR);
    return 1;
  }
  unsigned long error = 0;
  if (ZYNS::RunFileExe(updater.c_str(), "UPDATE", SW_HIDE, &error) == static_cast<unsigned long>(-1))
    ::MessageBoxA(nullptr, "更新程序运行失败！", "提示", MB_OK | MB_ICONWARNING);
  return 0;
}

BOOL CKWTRApp::InitInstance() {
  INITCOMMONCONTROLSEX icc;
  icc.dwSize = 8;
  icc.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&icc);
  CWinApp::InitInstance();
  AfxEnableControlContainer();
  SetRegistryKey(_T("应用程序向导生成的本地应用程序"));

  if (IsAnotherInstanceRunning()) return FALSE;
  if (StartUpdater()) return FALSE;
  InstallCrashHandler();
  if (!InitLog()) {
    AfxMessageBox(sxl_error_msg());
    return FALSE;
  }
  if (!InitZYControlsDll()) {
    AfxMessageBox("初始化控件模块失败", MB_OK);
    return FALSE;
  }
  if (!trade_import::InitTrade()) {
    AfxMessageBox("初始化交易模块失败", MB_OK);
    return FALSE;
  }
  if (!InitZYQuoteDll()) {
    AfxMessageBox("初始化行情模块失败", MB_OK);
    return FALSE;
  }
  WriteSystemInfo();
  InitDll();
  ZYNS::CSocket::InitWSA();
  InitAppCfg();
  if (!Login()) return FALSE;

  CKWTRDlg dlg(nullptr);
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;
  return FALSE;
}

int CKWTRApp::ExitInstance() {
  ReleaseDll();
  trade_import::ReleaseTrade();
  ReleaseZYControlsDll();
  ReleaseZYQuoteDll();
  ZYNS::CSocket::ReleaseWSA();
  ReleaseAppCfg();
  SXL_LOG("sys", 4, "threadedJobQ.Stop()");
  threadedJobQ.Stop();
  CLog::Destory();
  ZYNS::DebugToolMemTrack();
  DebugControlsMemTrack();
  DebugQuoteMemTrack();
  return CWinApp::ExitInstance();
}

bool CKWTRApp::Login() {
  if (m_nLoginKind == 1) return true;
  const int kind = ShowLoginDlg();
  if (kind == 0) return false;
  if (trade_import::OffLineMode()) SetTestMode();
  m_nLoginKind = kind;
  SendUsageReport(false);
  return true;
}

void CKWTRApp::SendUsageReport(bool exit) {
  if (m_nLoginKind != 1 && m_nLoginKind != 2) return;
  COtherCfg* item = app_cfg_mgr ? app_cfg_mgr->GetOtherCfg(0) : nullptr;
  if (!item) return;
  const std::string server = item->GetAttrib("svr_addr", "");
  if (server.empty()) return;
  const int timeout = atoi(item->GetAttrib("timeout", "30").c_str());
  ZYNS::ST_PROXY_INFO proxy;
  ZYNS::CProxy::ReadProxyCfg(ZYNS::ui_setting_mgr.GetProxyCfgFile().c_str(), proxy);
  COUNTOR_PROXY_INFO comm;
  memcpy(comm.ip, proxy.ip, sizeof comm.ip);
  comm.ip[sizeof comm.ip - 1] = 0;
  comm.type = proxy.type;
  comm.port = proxy.port;
  comm.user = proxy.user;
  comm.password = proxy.password;
  SetCommInfo(server.c_str(), static_cast<unsigned short>(timeout), comm);

  COUNTOR_I1000 record;
  record.version = ReadVersion();
  record.product = "Kelvo";
  record.platform = "PC";
  record.machine = ZYNS::GetComputerUnique();
  record.kind = "req";
  ZYNS::CTiming now;
  now.InitTime();
  char seconds[32] = {};
  now.GetFormat4(seconds);
  record.time = seconds;
  if (exit) {
    record.event = "P002";
  } else if (m_nLoginKind == 2) {
    record.event = "P000";
  } else {
    char user[50] = {};
    trade_import::UserId(user);
    user[sizeof user - 1] = 0;
    record.user = user;
    record.event = "P001";
  }
  SendI1000(record);
}

std::string CKWTRApp::GetSystemInfoPath() const { return ZYNS::ui_setting_mgr.GetTempPathA() + "system_info.txt"; }

std::string CKWTRApp::MakeSystemInfo(const std::vector<ZYNS::st_network_info>& adapters) {
  std::string text = "唯一标识:\r\n";
  text += ZYNS::GetComputerUnique();
  text += "\r\n";
  char line[2048];
  char name[20] = {}, bits[20] = {};
  ZYNS::CSystemInfo::getOsInfo(name, bits);
  snprintf(line, sizeof line, "操作系统信息:%s %s\r\n", name, bits);
  text += line;
  char id[50] = {}, brand[100] = {}, clock[50] = {};
  ZYNS::CSystemInfo::getCpuInfo(id, brand, clock);
  snprintf(line, sizeof line, "CPU信息:%s %s [%s]\r\n", brand, clock, id);
  text += line;
  char memory[256] = {};
  ZYNS::CSystemInfo::getMemoryInfo(memory);
  snprintf(line, sizeof line, "内存信息:%s\r\n", memory);
  text += line;
  text += "网卡信息:\r\n";
  for (const ZYNS::st_network_info& a : adapters) {
    snprintf(line, sizeof line, "连接:%s \r\n型号:%s \r\nIP地址:%s \r\nMAC地址:%s \r\n", a.szName, a.szDescription, a.szIP,
             a.szMac);
    text += line;
  }
  return text;
}

void CKWTRApp::WriteSystemInfo() {
  const std::string path = GetSystemInfoPath();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::vector<ZYNS::st_network_info> adapters;
  ZYNS::CSystemInfo::getNetworkInfo(adapters);
  const std::string text = MakeSystemInfo(adapters);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  CCrashHandler::GetInstance().AddFile(path);
}
