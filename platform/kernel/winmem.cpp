// EnumProcesses over /proc.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "windows.h"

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
  DWORD n = 0, cap = bytes / sizeof(DWORD);
  while (dirent* e = readdir(d)) {
    char* end;
    unsigned long pid = strtoul(e->d_name, &end, 10);
    if (*end || !pid) continue;
    if (n < cap) ids[n++] = (DWORD)pid;  // a list that does not fit is cut, as on Windows
  }
  closedir(d);
  *needed = n * (DWORD)sizeof(DWORD);
  return TRUE;
}
BOOL K32EnumProcesses(DWORD* ids, DWORD bytes, DWORD* needed) { return EnumProcesses(ids, bytes, needed); }
