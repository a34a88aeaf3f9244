// The update configuration: the installed Update.ini (installed version) and the new
// copy in TempUpdate\ (server, offered version, mandatory flag, release notes, program).
#pragma once
#include <string>

class CLogs;

class CUpdateConfig {
 public:
  // installDir and tempDir end in a separator; defaultAddress: the setting used when IP is empty.
  void Read(const std::string& installDir, const std::string& tempDir, const std::string& defaultAddress);
  // Loads TempUpdate\ + release-notes file name, up to its first zero byte.
  bool LoadHistoryText(const std::string& tempDir, CLogs* log);
  void Clear();

  const std::string& GetBaseAddress() const { return m_strBaseAddress; }
  const std::string& GetCurVersion() const { return m_strCurVersion; }
  const std::string& GetNewVersion() const { return m_strNewVersion; }
  const std::string& GetHistoryFile() const { return m_strHistoryFile; }
  const std::string& GetHistoryText() const { return m_strHistoryText; }
  bool IsMustUpgrade() const { return m_nMustUpgrade != 0; }
  const std::string& GetAppName() const { return m_strAppName; }
  int GetUpdateResult() const { return m_nUpdateResult; }
  void SetUpdateResult(int r) { m_nUpdateResult = r; }

 private:
  std::string m_strBaseAddress;
  std::string m_strCurVersion;
  std::string m_strNewVersion;
  std::string m_strHistoryFile;
  std::string m_strHistoryText;
  bool m_bHistoryLoaded = false;
  int m_nMustUpgrade = 0;
  std::string m_strAppName;
  int m_nUpdateResult = -1;
};
