/*
 * Wraps opening, status and removal of files so that a null path simply counts as failure;
 * FileStatus leaves its outputs untouched when it fails.
 */
#include "UpdFile.h"

#include <windows.h>

namespace upd {

FILE* OpenFile(const char* path, const char* mode) { return path ? plat_fopen(path, mode) : nullptr; }

bool FileStatus(const char* path, int64_t& size, bool& regular) {
  struct _stat64 st;
  if (!path || _stat64(path, &st) != 0) return false;
  size = st.st_size;
  regular = (st.st_mode & _S_IFMT) == _S_IFREG;
  return true;
}

bool RemoveFile(const char* path) { return path && plat_remove(path) == 0; }

}  // namespace upd
