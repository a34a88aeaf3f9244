// Shared helpers of the tools-sys tests: private temporary folders and child programs.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <windows.h>
#include <plat/paths.h>

namespace systest {

// A fresh folder removed with everything in it at the end.
struct TempDir {
  std::string host;
  TempDir() {
    char tmpl[] = "/tmp/tools-sys-XXXXXX";
    char* p = mkdtemp(tmpl);
    host = p ? p : "";
  }
  ~TempDir() {
    std::error_code ec;
    if (!host.empty()) std::filesystem::remove_all(host, ec);
  }
  // Windows view of a path below the folder ("" = the folder itself), no closing backslash.
  std::string win(const std::string& rel = "") const {
    std::string w = plat::to_windows_path(rel.empty() ? host : host + "/" + rel);
    while (!w.empty() && w.back() == '\\') w.pop_back();
    return w;
  }
  std::string path(const std::string& rel) const { return host + "/" + rel; }
  void write(const std::string& rel, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(path(rel)).parent_path());
    std::ofstream(path(rel)) << text;
  }
  bool exists(const std::string& rel) const { return std::filesystem::exists(path(rel)); }
};

inline std::string read_file(const std::string& host_path) {
  std::ifstream in(host_path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs a shell-free command line of this test (our own fixed programs) and returns its output.
inline std::string run_capture(const std::string& cmd) {
  std::string out;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return out;
  char buf[256];
  while (fgets(buf, sizeof(buf), f)) out += buf;
  pclose(f);
  return out;
}

}  // namespace systest
