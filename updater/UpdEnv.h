// The update environment: what the updater sets up when it loads and uses throughout
// (folders, log, proxy, its settings and the update's authenticity key), the
// single-instance check and the crash-dump filter.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "InetSession.h"
#include "Logs.h"
#include "UpdSettings.h"
#include "UpdateAuth.h"
#include "UpdateConfig.h"

class CUpdateEnv {
 public:
  CUpdateEnv();   // installs the crash-dump filter
  ~CUpdateEnv();  // puts the previous filter back, drops the proxy, closes the log
  CUpdateEnv(const CUpdateEnv&) = delete;
  CUpdateEnv& operator=(const CUpdateEnv&) = delete;

  // True when another copy runs from the same program path (the mutex is kept otherwise).
  bool AnotherInstance();
  // The folders from the program path, the log file, the proxy file and the settings.
  void Setup();

  std::string m_strInstallDir;   // ends in "\"
  std::string m_strTempDir;      // m_strInstallDir + "TempUpdate\"
  std::string m_strDownloadDir;  // m_strTempDir + "Download\"
  std::string m_strProgramName;
  CLogs m_log;
  std::unique_ptr<PROXY_INFO> m_pProxy;
  CUpdSettings m_settings;
  CUpdateAuth m_auth;
  bool m_bKeyValid = true;  // false: UpdatePublicKey set but not a key

 private:
  static LONG CrashFilter(EXCEPTION_POINTERS* info);
  static LPTOP_LEVEL_EXCEPTION_FILTER s_prevFilter;
  HANDLE m_hMutex = nullptr;
};

// The program's objects, made when it loads (main.cpp).
extern CUpdateEnv g_updEnv;
extern CUpdateConfig g_updConfig;

namespace upd {
// AppName of the new Update.ini when it is a bare file name; empty otherwise (logged).
std::string CheckedAppName(const CUpdateConfig& cfg, CLogs* log);
// dir + name, or empty when the name could reach outside dir.
std::string JoinConfined(const std::string& dir, const std::string& name);
}  // namespace upd
