// Unpacks outside package bytes into a private folder; nothing may be written outside it.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ZipFolder.h"
#include "fuzz_dir.h"

namespace {

// Unpacks each input inside one folder tree that lives for the whole process. The tree holds the
// archive at the top and the target two levels down, so an entry that climbs one or two levels
// still lands where the listings after the call find it. The result of UnZipFolder is ignored,
// since a refused archive is a normal outcome.
struct Area {
  std::string host, package, target_win, outside;
  Area() {
    host = zyfuzz::make_dir("zy_fuzz_pkg");
    std::filesystem::create_directories(host + "/in/out");
    package = "Z:" + host + "/p.lzip";
    // A host of /h gives Z:\h\in\out once the loop below has turned the slashes.
    target_win = "Z:" + host + "/in/out";
    for (auto* s : {&package, &target_win})
      for (auto& c : *s)
        if (c == '/') c = '\\';
  }
  ~Area() { std::filesystem::remove_all(host); }
};

Area& area() {
  static Area a;
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Area& a = area();
  FILE* f = (fopen)((a.host + "/p.lzip").c_str(), "wb");
  if (!f) return 0;
  if (size) fwrite(data, size, 1, f);
  fclose(f);
  ZYNS::UnZipFolder(a.package.c_str(), a.target_win.c_str());
  // Only the target folder may have changed.
  for (auto& e : std::filesystem::directory_iterator(a.host)) {
    std::string n = e.path().filename().string();
    if (n != "p.lzip" && n != "in") abort();
  }
  for (auto& e : std::filesystem::directory_iterator(a.host + "/in"))
    if (e.path().filename() != "out") abort();
  std::error_code ec;
  // Emptying the target lets the next input start without files left by this one.
  if (!std::filesystem::is_empty(a.host + "/in/out", ec)) {
    std::filesystem::remove_all(a.host + "/in/out", ec);
    std::filesystem::create_directories(a.host + "/in/out");
  }
  return 0;
}
