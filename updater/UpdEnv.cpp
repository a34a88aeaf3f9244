/*
 * Holds the process-wide state of the updater. The constructor hooks the crash filter before
 * anything else is set up; Setup() then derives the folders from the program path and opens the
 * log, proxy and settings files there. Two helpers screen names before they are used as a program
 * name or joined to a folder.
 */
#include "UpdEnv.h"

#include "UpdUtil.h"
#include "UpdateFileList.h"

LPTOP_LEVEL_EXCEPTION_FILTER CUpdateEnv::s_prevFilter = nullptr;

CUpdateEnv::CUpdateEnv() { s_prevFilter = SetUnhandledExceptionFilter(&CUpdateEnv::CrashFilter); }

CUpdateEnv::~CUpdateEnv() {
  SetUnhandledExceptionFilter(s_prevFilter);
  m_pProxy.reset();
  m_log.Close();
  if (m_hMutex) CloseHandle(m_hMutex);
}

// Writes a small dump into the current directory, replacing an earlier one, then restores the
// previous filter. EXCEPTION_EXECUTE_HANDLER lets the process end without the system's error box.
LONG CUpdateEnv::CrashFilter(EXCEPTION_POINTERS* info) {
  HANDLE file = CreateFileA("dumpfile.dmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    MINIDUMP_EXCEPTION_INFORMATION ex;
    ex.ThreadId = GetCurrentThreadId();
    ex.ExceptionPointers = info;
    ex.ClientPointers = FALSE;
    MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &ex, nullptr, nullptr);
    CloseHandle(file);
  }
  SetUnhandledExceptionFilter(s_prevFilter);
  return EXCEPTION_EXECUTE_HANDLER;
}

bool CUpdateEnv::AnotherInstance() {
  std::string folder, name;
  upd::GetProgramPath(folder, name);
  std::string mutexName = folder + name;
  // A backslash in a mutex name separates a namespace prefix, so a raw path would not be accepted:
  // C:\App\Up.exe becomes C:.App.Up.exe.
  for (char& c : mutexName)
    if (c == '\\') c = '.';
  HANDLE h = CreateMutexA(nullptr, TRUE, mutexName.c_str());
  if (h && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(h);
    return true;
  }
  // The handle stays open until the destructor, since the name exists only while a handle to it
  // does.
  m_hMutex = h;
  return false;
}

void CUpdateEnv::Setup() {
  upd::GetProgramPath(m_strInstallDir, m_strProgramName);
  m_strTempDir = m_strInstallDir + "TempUpdate\\";
  m_strDownloadDir = m_strTempDir + "Download\\";
  m_log.Open((m_strInstallDir + "Update.log").c_str());
  CInetSession::ReadProxyFile((m_strInstallDir + "Proxy.ini").c_str(), m_pProxy);
  // Read() must precede Apply() and SetPublicKey(), which use the values it loads.
  m_settings.Read((m_strInstallDir + "Patchel1.ini").c_str());
  m_settings.Apply();
  m_bKeyValid = m_auth.SetPublicKey(m_settings.m_strPublicKey);
}

namespace upd {

std::string CheckedAppName(const CUpdateConfig& cfg, CLogs* log) {
  const std::string& name = cfg.GetAppName();
  if (name.empty()) return name;
  bool bare = name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos &&
              IsConfinedName(name);
  if (bare) return name;
  if (log) log->Write(LOG_ABNORMAL, "客户端程序名 %s 不是文件名, 不结束也不启动客户端程序", name.c_str());
  return std::string();
}

// An empty result means the name was refused, so callers must test for it before using the path.
std::string JoinConfined(const std::string& dir, const std::string& name) {
  return IsConfinedName(name) ? dir + name : std::string();
}

}  // namespace upd
