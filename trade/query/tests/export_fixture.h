// The documents folder the spreadsheet stand-in writes its workbooks into (HOME and
// XDG_CONFIG_HOME of the test program), and the workbooks read back with xlsauto_dump.py.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "peer.h"
#include "support.h"

// UTF-8 text (what openpyxl prints) beside the GBK literals the calls take.
#define U8(s) std::string((const char*)u8##s)

namespace zyexport {

namespace fs = std::filesystem;

class Env : public ::testing::Environment {
 public:
  void SetUp() override {
    home() = outside_test::make_temp_dir("query_export");
    setenv("HOME", home().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home() + "/.config").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(home(), ec);
  }
  static std::string& home() {
    static std::string h;
    return h;
  }
};

// Registered once for the test program.
inline ::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new Env);

inline std::string Docs() { return Env::home() + "/Documents"; }

inline std::vector<fs::path> Books() {
  std::vector<fs::path> v;
  if (fs::exists(Docs()))
    for (auto& e : fs::directory_iterator(Docs()))
      if (e.path().extension() == ".xlsx") v.push_back(e.path());
  std::sort(v.begin(), v.end());
  return v;
}

inline void ClearDocs() {
  std::error_code ec;
  fs::remove_all(Docs(), ec);
}

// The book's lines as openpyxl sees them, keyed by their first three fields ("cell SHEET A1").
inline std::map<std::string, std::string> ReadBack(const fs::path& book) {
  const std::string out = Env::home() + "/dump.txt";
  const int rc = outside_test::run_program(zytest::python(),
                                           {std::string(ZY_SOURCE_DIR) + "/outside/tests/xlsauto_dump.py", book.string(), out});
  EXPECT_EQ(rc, 0) << "openpyxl could not read " << book;
  std::map<std::string, std::string> m;
  std::ifstream f(out);
  std::string line;
  while (std::getline(f, line)) {
    std::vector<std::string> parts;
    std::stringstream ss(line);
    std::string p;
    while (std::getline(ss, p, '\t')) parts.push_back(p);
    if (parts.size() < 2) continue;
    const std::string key = parts[0] + " " + parts[1] + (parts.size() > 2 ? " " + parts[2] : "");
    std::string rest;
    for (size_t i = 3; i < parts.size(); ++i) rest += (i > 3 ? "|" : "") + parts[i];
    m[key] = rest;
  }
  return m;
}

// Field k (0-based) of a cell line: value, bold, font colour, fill, number format, h-align,
// borders l,t,r,b, border colours, font face, font size.
inline std::string Field(const std::string& line, int k) {
  std::stringstream ss(line);
  std::string p;
  for (int i = 0; std::getline(ss, p, '|'); ++i)
    if (i == k) return p;
  return "?";
}

}  // namespace zyexport
