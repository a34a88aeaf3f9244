// The registry store file (the user can edit it): loading any content, enumerating
// and reading every value must not crash, and what is read is consistent.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include <windows.h>

#include "fuzz_dir.h"

#define FAIL()                                            \
  do {                                                    \
    fprintf(stderr, "check failed: line %d\n", __LINE__); \
    abort();                                              \
  } while (0)

namespace {
void walk(HKEY k, int depth) {
  char name[300];
  BYTE data[512];
  for (DWORD i = 0; i < 64; ++i) {
    DWORD nl = sizeof(name), type = 0, size = sizeof(data);
    LONG r = RegEnumValueA(k, i, name, &nl, nullptr, &type, data, &size);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r == ERROR_SUCCESS && nl != strlen(name)) FAIL();
  }
  if (depth > 4) return;
  for (DWORD i = 0; i < 64; ++i) {
    DWORD nl = sizeof(name);
    if (RegEnumKeyExA(k, i, name, &nl, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY sub;
    if (RegOpenKeyExA(k, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
      walk(sub, depth + 1);
      RegCloseKey(sub);
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string dir = [] {
    std::string d = zyfuzz::make_dir("fuzz_reg");
    setenv("XDG_CONFIG_HOME", d.c_str(), 1);
    mkdir((d + "/kwtr").c_str(), 0700);
    return d;
  }();
  std::string file = dir + "/kwtr/registry", tmp = file + ".in";
  FILE* f = fopen(tmp.c_str(), "wb");
  if (!f) return 0;
  fwrite("KWTRREG 1\n", 1, 10, f);
  fwrite(data, 1, size, f);
  fclose(f);
  rename(tmp.c_str(), file.c_str());  // a new file: the store reloads it
  walk(HKEY_CURRENT_USER, 0);
  return 0;
}
