// Test support: a private temporary folder, seen both ways.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "plat/winbase.h"
#include "plat/paths.h"

namespace k1test {

// Gives a test its own folder, created before the body and deleted after it. The folder is kept in
// both spellings: win_ goes to the calls under test, host_ lets a test prepare and inspect the
// same files directly.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/k1test.XXXXXX";
    // mkdtemp fills in the X's in place, hence the writable array. On failure host_ stays empty
    // and TearDown deletes nothing.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    host_ = tmpl;
    win_ = plat::to_windows_path(host_);
  }
  void TearDown() override {
    if (!host_.empty()) {
      std::string cmd = "chmod -R u+w '" + host_ + "' 2>/dev/null; rm -rf '" + host_ + "'";
      if (system(cmd.c_str()) != 0) {
      }
    }
  }
  // Windows path of a name inside the folder ("a\\b.txt" style, GBK)
  std::string w(const std::string& rel) const { return win_ + "\\" + rel; }
  std::string h(const std::string& rel) const { return host_ + "/" + rel; }
  void put(const std::string& rel_host, const std::string& content) const {
    std::ofstream(h(rel_host), std::ios::binary) << content;
  }
  // A missing file also reads as an empty string; exists() tells the two apart.
  std::string get(const std::string& rel_host) const {
    std::ifstream in(h(rel_host), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& rel_host) const {
    struct stat st;
    return ::stat(h(rel_host).c_str(), &st) == 0;
  }
  std::string host_, win_;
};

}  // namespace k1test
