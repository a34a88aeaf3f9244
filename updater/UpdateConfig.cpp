/*
 * Combines two copies of Update.ini: the installed one supplies only the current version, the new
 * one everything else. Read() must run before LoadHistoryText(), which needs the file name it
 * stores.
 */
#include "UpdateConfig.h"

#include <cstdio>

#include "Logs.h"
#include "ProfileIni.h"
#include "UpdFile.h"
#include "UpdateFileList.h"

// Assigning a fresh object also resets m_bHistoryLoaded. Read() does not, so notes already loaded
// stay in use until Clear() is called.
void CUpdateConfig::Clear() { *this = CUpdateConfig(); }

void CUpdateConfig::Read(const std::string& installDir, const std::string& tempDir, const std::string& defaultAddress) {
  const std::string newIni = tempDir + "Update.ini";
  const std::string oldIni = installDir + "Update.ini";
  auto get = [](const std::string& ini, const char* key) { return upd::ReadProfileString("Update", key, ini.c_str()); };

  m_nMustUpgrade = get(newIni, "Constraint") == "1" ? 1 : 0;
  // Both versions pass through ParseVersion and back to text, which gives them the same form.
  m_strCurVersion = ParseVersion(get(oldIni, "VERSION").c_str()).Text();
  m_strNewVersion = ParseVersion(get(newIni, "VERSION").c_str()).Text();
  std::string ip = get(newIni, "IP");
  if (!ip.empty()) {
    if (ip.back() != '/') ip += '/';
    m_strBaseAddress = ip;
  } else {
    m_strBaseAddress = defaultAddress;
  }
  m_strHistoryFile = get(newIni, "HistoryLogFile");
  m_strAppName = get(newIni, "AppName");
}

bool CUpdateConfig::LoadHistoryText(const std::string& tempDir, CLogs* log) {
  if (m_bHistoryLoaded) return true;
  if (m_strHistoryFile.empty()) return false;
  std::string path = tempDir + m_strHistoryFile;
  FILE* f = upd::OpenFile(path.c_str(), "rb");
  if (!f) {
    if (log) log->Write(upd::LOG_FAIL, "打开更新日志文件 %s 失败", path.c_str());
    return false;
  }
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  bool err = std::ferror(f) != 0;
  std::fclose(f);
  if (err) {
    if (log) log->Write(upd::LOG_FAIL, "读取更新日志文件 %s 失败", m_strHistoryFile.c_str());
    return false;
  }
  // Cuts at the first zero byte; a file that starts with one gives empty text, which still counts
  // as loaded.
  size_t z = text.find('\0');
  if (z != std::string::npos) text.resize(z);
  m_strHistoryText = text;
  m_bHistoryLoaded = true;
  return true;
}
