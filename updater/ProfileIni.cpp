/*
 * Reads with an empty default, so a missing file, section or key gives an empty string, as do null
 * arguments and a zero size.
 */
#include "ProfileIni.h"

#include <windows.h>

#include <vector>

namespace upd {

std::string ReadProfileString(const char* section, const char* key, const char* path, size_t bufSize) {
  if (!section || !key || !path || bufSize == 0) return {};
  std::vector<char> buf(bufSize, '\0');
  DWORD n = GetPrivateProfileStringA(section, key, "", buf.data(), (DWORD)bufSize, path);
  return std::string(buf.data(), n < bufSize ? n : bufSize - 1);
}

}  // namespace upd
