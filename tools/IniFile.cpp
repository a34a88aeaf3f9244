/*
 * Reads and writes the entries of one INI file through the Win32 profile calls, using the path
 * copied at construction. Both string readers go through ReadValue, which settles the default, and
 * the integer writer goes through the string writer. The key lister sizes its buffer from the file
 * itself.
 */
#include "IniFile.h"

#include <cstdio>
#include <cstring>

namespace ZYNS {

CIniFile::CIniFile(const char* path) {
  std::memset(m_szPath, 0, sizeof(m_szPath));
  if (path) std::snprintf(m_szPath, sizeof(m_szPath), "%s", path);
}

CIniFile::~CIniFile() = default;

bool CIniFile::ReadValue(const char* section, const char* key, const char* def, std::string& value) {
  if (!m_szPath[0]) return false;
  char buf[1024] = {0};
  DWORD n = GetPrivateProfileStringA(section, key, "", buf, sizeof(buf), m_szPath);
  // An entry that is present but empty counts as absent; without def the result is an empty string
  // and still true.
  if ((n == 0 || !buf[0]) && def)
    value = def;
  else
    value = buf;
  return true;
}

void CIniFile::GetIniString(const char* section, const char* key, char* out, size_t outSize, const char* def) {
  std::string value;
  if (!out || outSize == 0 || !ReadValue(section, key, def, value)) return;
  size_t n = std::min(value.size(), outSize - 1);
  std::memcpy(out, value.data(), n);
  out[n] = '\0';
}

CString CIniFile::GetIniStringEx(const char* section, const char* key, const char* def) {
  std::string value;
  ReadValue(section, key, def, value);
  return CString(value.c_str());
}

int CIniFile::GetIniInt(const char* section, const char* key, int def) {
  return static_cast<int>(GetPrivateProfileIntA(section, key, def, m_szPath));
}

int CIniFile::SetIniString(const char* section, const char* key, const char* value) {
  // The Win32 call deletes the key when given a null value, so null is refused here.
  if (!value) return 0;
  return WritePrivateProfileStringA(section, key, value, m_szPath);
}

int CIniFile::SetIniInt(const char* section, const char* key, int value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%d", value);
  return SetIniString(section, key, text);
}

int CIniFile::GetIniSectionEntry(const char* section, std::vector<std::string>& out) {
  if (!m_szPath[0]) return 0;
  out.clear();
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!GetFileAttributesExA(m_szPath, GetFileExInfoStandard, &info)) return 0;
  uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // The upper limit keeps size + 2 within the DWORD passed below.
  if (size == 0 || size > 0x7FFFFFF0u) return 0;
  // room for every name plus the terminating empty name
  std::vector<char> buf(static_cast<size_t>(size) + 2, '\0');
  // A null key returns the names, each ended by a zero byte: keys a and bc give n = 5, and pos
  // steps 0, 2, 5.
  DWORD n = GetPrivateProfileStringA(section, nullptr, "", buf.data(), static_cast<DWORD>(buf.size()), m_szPath);
  size_t end = std::min<size_t>(n, buf.size());
  for (size_t pos = 0; pos < end && buf[pos];) {
    size_t len = strnlen(&buf[pos], end - pos);
    out.emplace_back(&buf[pos], len);
    pos += len + 1;
  }
  return 1;
}

}  // namespace ZYNS
