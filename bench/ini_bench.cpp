// GetPrivateProfileString on a 1 MB INI file, as the trading module reads its caches
// at login: lookups served from the parsed-file cache, and a full parse after a change.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "plat/paths.h"
#include "plat/winbase.h"

namespace {

// Owns a private directory with one INI file, and removes the file first because rmdir takes only
// an empty directory.
struct IniFixture {
  std::string dir, host, win;
  int sections = 0;
  IniFixture() {
    char tmpl[] = "/tmp/ini_bench.XXXXXX";
    dir = mkdtemp(tmpl);
    host = dir + "/cache.ini";
    std::string data;
    // Only whole sections are added, so the file ends just past 1 MB with all 20 keys in its last
    // section.
    while (data.size() < (1u << 20)) {
      data += "[Sec" + std::to_string(sections) + "]\r\n";
      for (int k = 0; k < 20; ++k)
        data += "Key" + std::to_string(k) + " = value of key " + std::to_string(k) + " in " + std::to_string(sections) + "\r\n";
      ++sections;
    }
    // The parentheses keep a function-like macro named fopen from being expanded. Binary mode
    // writes the \r\n unchanged.
    FILE* f = (fopen)(host.c_str(), "wb");
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
    win = plat::to_windows_path(host);
  }
  ~IniFixture() {
    unlink(host.c_str());
    rmdir(dir.c_str());
  }
};

// Built on first use and shared by the benchmarks. BM_ReadAfterChange changes only Key0 of Sec0,
// which the others do not read.
IniFixture& fixture() {
  static IniFixture f;
  return f;
}

void BM_CachedLookupLastSection(benchmark::State& st) {
  auto& f = fixture();
  std::string sec = "Sec" + std::to_string(f.sections - 1);
  char buf[256];
  for (auto _ : st) {
    // Key names ignore case, so "key19" finds Key19, the last key of the last section.
    DWORD n = GetPrivateProfileStringA(sec.c_str(), "key19", "", buf, sizeof buf, f.win.c_str());
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_CachedLookupLastSection);

void BM_CachedIntLookup(benchmark::State& st) {
  auto& f = fixture();
  for (auto _ : st) benchmark::DoNotOptimize(GetPrivateProfileIntA("Sec10", "Key3", 0, f.win.c_str()));
}
BENCHMARK(BM_CachedIntLookup);

void BM_KeyListOfSection(benchmark::State& st) {
  auto& f = fixture();
  char buf[4096];
  // A null key returns the section's key names, each ended by a null; 20 names take 110 bytes plus
  // a final null.
  for (auto _ : st) benchmark::DoNotOptimize(GetPrivateProfileStringA("Sec100", nullptr, "", buf, sizeof buf, f.win.c_str()));
}
BENCHMARK(BM_KeyListOfSection);

// A write invalidates the cache: the next read parses the whole megabyte again.
void BM_ReadAfterChange(benchmark::State& st) {
  auto& f = fixture();
  char buf[256];
  int i = 0;
  for (auto _ : st) {
    st.PauseTiming();
    // The counter makes each value new, so the file really changes; the write itself is not timed.
    WritePrivateProfileStringA("Sec0", "Key0", std::to_string(i++).c_str(), f.win.c_str());
    st.ResumeTiming();
    benchmark::DoNotOptimize(GetPrivateProfileStringA("Sec5", "Key5", "", buf, sizeof buf, f.win.c_str()));
  }
}
BENCHMARK(BM_ReadAfterChange)->Unit(benchmark::kMillisecond);

}  // namespace
