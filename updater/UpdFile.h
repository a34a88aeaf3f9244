// The file calls of the updater, in one place: Windows paths (as the layer translates
// them) with GBK names; they take the paths the updater works
// with (the installation, temporary and download folders and the names of the list).
#pragma once
#include <cstdint>
#include <cstdio>

namespace upd {
FILE* OpenFile(const char* path, const char* mode);
// false when the path's status cannot be read
bool FileStatus(const char* path, int64_t& size, bool& regular);
bool RemoveFile(const char* path);
}  // namespace upd
