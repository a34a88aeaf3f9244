/*
 * Loads the updater's settings from an ini file and hands the transfer limits to CInetSession as
 * its defaults.
 */
#include "UpdSettings.h"

#include <cstdlib>

#include "InetSession.h"
#include "ProfileIni.h"

void CUpdSettings::Read(const char* iniPath) {
  const char* s = "Settings";
  m_strFileListKey = upd::ReadProfileString(s, "FileListKey", iniPath);
  m_strDefaultAddress = upd::ReadProfileString(s, "DefaultAddress", iniPath);
  m_strPublicKey = upd::ReadProfileString(s, "UpdatePublicKey", iniPath);
  auto num = [&](const char* key, long& v) {
    std::string t = upd::ReadProfileString(s, key, iniPath);
    if (!t.empty()) {
      // Text that is not a number gives 0, and like zero or a negative value it keeps the current
      // limit: LowSpeedTime=0 leaves 60.
      long n = std::atol(t.c_str());
      if (n > 0) v = n;
    }
  };
  num("ConnectTimeout", m_nConnectTimeout);
  num("LowSpeedTime", m_nLowSpeedTime);
  num("LowSpeedLimit", m_nLowSpeedLimit);
}

void CUpdSettings::Apply() const { CInetSession::SetDefaultLimits(m_nConnectTimeout, m_nLowSpeedTime, m_nLowSpeedLimit); }
