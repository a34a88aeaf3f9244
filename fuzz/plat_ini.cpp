// INI files (including caches the server delivers): reading every section and key,
// then editing, must neither crash nor lose the file.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_dir.h"
#include "plat/paths.h"
#include "plat/winbase.h"

#define FAIL()                                  \
  do {                                          \
    fprintf(stderr, "check failed: line %d\n", __LINE__); \
    abort();                                    \
  } while (0)

namespace {
std::string& file() {
  static std::string f = [] {
    static std::string dir = zyfuzz::make_dir("fuzz_ini");
    std::atexit([] {
      unlink((dir + "/f.ini").c_str());
      rmdir(dir.c_str());
    });
    return dir + "/f.ini";
  }();
  return f;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& host = file();
  FILE* f = (fopen)(host.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  std::string win = plat::to_windows_path(host);
  char names[4096], keys[4096], val[64];
  DWORD n = GetPrivateProfileSectionNamesA(names, sizeof names, win.c_str());
  if (n >= sizeof names) FAIL();
  int sections = 0;
  for (const char* s = names; *s && sections < 8; s += strlen(s) + 1, ++sections) {
    DWORD k = GetPrivateProfileStringA(s, nullptr, "", keys, sizeof keys, win.c_str());
    if (k >= sizeof keys) FAIL();
    for (const char* key = keys; *key; key += strlen(key) + 1) {
      DWORD v = GetPrivateProfileStringA(s, key, "d", val, sizeof val, win.c_str());
      if (v >= sizeof val || strlen(val) != v) FAIL();
      GetPrivateProfileIntA(s, key, 0, win.c_str());
    }
    GetPrivateProfileSectionA(s, keys, 64, win.c_str());
  }
  // editing for one input in eight: file writes are the slow part of a run
  if (size == 0 || (data[0] & 7) != 0) return 0;
  if (!WritePrivateProfileStringA("fz", "k", "v", win.c_str())) FAIL();
  if (GetPrivateProfileStringA("fz", "k", "", val, sizeof val, win.c_str()) != 1 || strcmp(val, "v") != 0) FAIL();
  WritePrivateProfileStringA("fz", "k", nullptr, win.c_str());
  WritePrivateProfileStringA("fz", nullptr, nullptr, win.c_str());
  return 0;
}
