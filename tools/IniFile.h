// One INI file read and written through the Win32 profile functions.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>  // CString

#include <cstddef>
#include <string>
#include <vector>

#include "ZYToolsDef.h"

namespace ZYNS {

class ZYTOOLS_API CIniFile {
 public:
  explicit CIniFile(const char* path);
  virtual ~CIniFile();

  // Reads the value (at most 1023 bytes) into out, which holds outSize bytes; an absent or empty
  // value is replaced by def when def is given. The result is cut to fit and always terminated.
  // Nothing happens when the bound path is empty.
  void GetIniString(const char* section, const char* key, char* out, size_t outSize, const char* def);
  template <size_t N>
  void GetIniString(const char* section, const char* key, char (&out)[N], const char* def) {
    GetIniString(section, key, out, N, def);
  }
  CString GetIniStringEx(const char* section, const char* key, const char* def);
  int GetIniInt(const char* section, const char* key, int def);
  int SetIniString(const char* section, const char* key, const char* value);
  int SetIniInt(const char* section, const char* key, int value);
  // Key names of the section in file order; 1 when the file could be read, else 0.
  int GetIniSectionEntry(const char* section, std::vector<std::string>& out);

 private:
  bool ReadValue(const char* section, const char* key, const char* def, std::string& value);

  char m_szPath[260];
};

}  // namespace ZYNS
