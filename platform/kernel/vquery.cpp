// VirtualQuery over /proc/self/maps. A module image answers its HMODULE as allocation
// base, as on Windows, where the handle is the image's base address.
#include <cstdio>
#include <cstring>

#include "kernel1.h"
#include "plat/module.h"

namespace {

DWORD protect_of(const char* perms) {
  bool r = perms[0] == 'r', w = perms[1] == 'w', x = perms[2] == 'x';
  // Write is tested before read because Windows has no write-only protection: "-w-p" becomes
  // PAGE_READWRITE.
  if (x) return w ? PAGE_EXECUTE_READWRITE : r ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
  if (w) return PAGE_READWRITE;
  return r ? PAGE_READONLY : PAGE_NOACCESS;
}

}  // namespace

SIZE_T VirtualQuery(LPCVOID addr, PMEMORY_BASIC_INFORMATION info, SIZE_T length) {
  if (!info || length < sizeof(MEMORY_BASIC_INFORMATION)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  FILE* f = fopen("/proc/self/maps", "re");
  if (!f) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  uintptr_t a = (uintptr_t)addr;
  char line[4096];
  bool found = false;
  while (fgets(line, sizeof line, f)) {
    unsigned long start = 0, end = 0;
    char perms[5] = {0};
    int path_at = 0;
    // %n does not add to the count sscanf returns, so three means both addresses and the
    // permissions were read. path_at stays 0 if parsing stops before the path.
    if (sscanf(line, "%lx-%lx %4s %*s %*s %*s %n", &start, &end, perms, &path_at) < 3) continue;
    // The end address is exclusive. An address in a gap matches no line and the query fails.
    if (a < start || a >= end) continue;
    const char* path = path_at > 0 ? line + path_at : "";
    memset(info, 0, sizeof *info);
    info->BaseAddress = (PVOID)start;
    info->AllocationBase = (PVOID)start;
    info->RegionSize = end - start;
    info->State = MEM_COMMIT;
    info->Protect = info->AllocationProtect = protect_of(perms);
    // Bracketed names such as [heap] are not files, so they count as private memory, like lines
    // with no path.
    info->Type = *path && *path != '[' && *path != '\n' ? MEM_MAPPED : MEM_PRIVATE;
    found = true;
    break;
  }
  fclose(f);
  if (!found) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // BaseAddress and RegionSize still describe the single mapping; only the allocation base and
  // type move to the module.
  if (auto m = plat::module_for_address(addr)) {
    info->AllocationBase = (PVOID)m->handle;
    info->Type = MEM_IMAGE;
  }
  return sizeof(MEMORY_BASIC_INFORMATION);
}
