// Process enumeration over /proc.
#include <dirent.h>

#include <algorithm>
#include <cstdlib>

#include "plat/kernel2.h"
#include "plat/winbase.h"

BOOL EnumProcesses(DWORD* ids, DWORD bytes, DWORD* needed) {
  if (!ids || !needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DIR* d = opendir("/proc");
  if (!d) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD n = 0, room = bytes / sizeof(DWORD);
  while (dirent* e = readdir(d)) {
    char* end;
    unsigned long pid = strtoul(e->d_name, &end, 10);
    if (*end || !pid) continue;
    if (n < room) ids[n] = (DWORD)pid;
    ++n;
  }
  closedir(d);
  // as on Windows: a full buffer means "maybe more"; the caller grows it and asks again
  *needed = std::min(n, room) * (DWORD)sizeof(DWORD);
  return TRUE;
}
