// VirtualQuery over /proc/self/maps and EnumProcesses over /proc.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plat/module.h"
#include "windows.h"

SIZE_T VirtualQuery(LPCVOID addr, PMEMORY_BASIC_INFORMATION info, SIZE_T length) {
  if (!info || length < sizeof(MEMORY_BASIC_INFORMATION)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  uintptr_t a = (uintptr_t)addr;
  FILE* f = (fopen)("/proc/self/maps", "r");
  if (!f) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  char line[512];
  bool found = false;
  uintptr_t lo = 0, hi = 0;
  char perms[8] = {};
  while (fgets(line, sizeof line, f)) {
    unsigned long s, e;
    if (sscanf(line, "%lx-%lx %7s", &s, &e, perms) != 3) continue;
    if (a >= s && a < e) {
      lo = s, hi = e, found = true;
      break;
    }
  }
  fclose(f);
  if (!found) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  memset(info, 0, sizeof *info);
  long page = sysconf(_SC_PAGESIZE);
  info->BaseAddress = (PVOID)(a & ~(uintptr_t)(page - 1));
  info->RegionSize = hi - (uintptr_t)info->BaseAddress;
  bool r = perms[0] == 'r', w = perms[1] == 'w', x = perms[2] == 'x';
  DWORD prot = !r ? PAGE_NOACCESS : x ? (w ? PAGE_EXECUTE_READWRITE : PAGE_EXECUTE_READ) : (w ? PAGE_READWRITE : PAGE_READONLY);
  info->Protect = info->AllocationProtect = prot;
  info->State = MEM_COMMIT;
  auto m = plat::module_for_address(addr);
  if (m) {
    info->AllocationBase = (PVOID)m->handle;
    info->Type = MEM_IMAGE;
  } else {
    info->AllocationBase = (PVOID)lo;
    info->Type = perms[3] == 's' ? MEM_MAPPED : MEM_PRIVATE;
  }
  SetLastError(NO_ERROR);
  return sizeof(MEMORY_BASIC_INFORMATION);
}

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
