// Helpers of the updater tests: a private temporary folder, files, independent ENCN frames.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace updtest {

// Peers are Python programs: on a loaded machine they start slowly.
constexpr int kPeerStartMs = 90000;
constexpr int kPeerLineMs = 30000;

struct TempDir {
  std::string path;  // ends in "/"
  TempDir() {
    char tmpl[] = "/tmp/upd_test_XXXXXX";
    char* p = mkdtemp(tmpl);
    if (!p) throw std::runtime_error("mkdtemp");
    path = std::string(p) + "/";
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string write(const std::string& name, const std::string& content) const {
    std::string p = path + name;
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
};

inline std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The frame as its format defines it, built apart from the class under test.
inline std::string encn(const std::string& payload, const std::string& key, long lenField = -1) {
  uint32_t n = lenField < 0 ? (uint32_t)payload.size() : (uint32_t)lenField;
  std::string f = "ENCN";
  for (int i = 0; i < 4; ++i) f.push_back((char)(n >> (8 * i)));
  f.append(4, '\0');
  f += payload;
  for (size_t i = 0; i < f.size(); ++i) f[i] = (char)(f[i] ^ key[i % key.size()]);
  return f;
}

inline int run(const std::string& cmd) { return std::system(cmd.c_str()); }

}  // namespace updtest
