// Layer-internal: the Windows view of the file system (drive Z: is the Linux root,
// backslash separators, GBK names, case-insensitive resolution when the exact name
// is missing) and the program/library name mapping.
#pragma once
#include <string>
#include <string_view>

namespace plat {
// "Z:\\home\\u\\a.txt", "\\home\\u\\a.txt", "a\\b" (relative to the current directory)
// -> UTF-8 Linux path. Existing components are matched case-insensitively when the
// exact name is missing. "X.exe" resolves to the executable "X", "X.dll" to "libX.so"
// when with_module_mapping is set.
std::string to_host_path(std::string_view win_path, bool with_module_mapping = false);
// UTF-8 Linux path -> "Z:\\..." in GBK.
std::string to_windows_path(std::string_view host_path);
}  // namespace plat
