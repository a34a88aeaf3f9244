// Reads one value of an INI file through the profile functions: section and key names
// compare without regard to ASCII case, blanks around names and values are dropped,
// one pair of enclosing quotes is removed, the value is cut to bufSize - 1 bytes.
#pragma once
#include <cstddef>
#include <string>

namespace upd {
std::string ReadProfileString(const char* section, const char* key, const char* path, size_t bufSize = 1024);
}  // namespace upd
