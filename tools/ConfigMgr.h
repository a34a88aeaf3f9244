// Readers of plain text files divided into "[name]" sections: key=value lines of one section
// (CConfigMgr) and the raw lines of a file or of one section (CConfigMgr2). Texts are bytes of
// the system code page and are not converted.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "ZYToolsDef.h"

namespace ZYNS {

class ZYTOOLS_API CConfigBase {
 public:
  // True for a line longer than two characters that starts with "[" and ends with "]".
  static bool bIsSection(const std::string& line);
};

class ZYTOOLS_API CConfigMgr {
 public:
  // -1 when the file cannot be opened, else 0 (also when the section is absent).
  int Load(const std::string& file, const std::string& section);
  std::string GetProperty(const std::string& key) const;
  std::string GetProperty(const std::string& key, const std::string& def) const;
  bool GetProperty(std::string& out, const std::string& key, const std::string& def) const;
  bool GetProperty2(std::string& out, const std::string& key) const;
  void AddProperty(const std::string& value, const std::string& key);
  std::map<std::string, std::string> GetMap() const;
  bool bIsSection(const std::string& line) const;

 private:
  std::map<std::string, std::string> m_mapProperty;
};

class ZYTOOLS_API CConfigMgr2 : public CConfigBase {
 public:
  // Keeps the lines of the whole file (empty section name) or of one section, header included,
  // under the section's name; -1 when the file cannot be opened, else 0.
  int Load(const char* file, const std::string& section);
  bool GetSection(std::vector<std::string>& out, const std::string& section) const;

 private:
  std::map<std::string, std::vector<std::string>> m_mapSection;
};

}  // namespace ZYNS
