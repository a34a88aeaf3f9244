// Test support: a private folder under /tmp for a test's files, and its removal.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace zytest {

// A new folder "/tmp/<prefix>.XXXXXX" that only this test uses; empty when none could be made.
inline std::filesystem::path make_temp_dir(const std::string& prefix) {
  std::string tmpl = "/tmp/" + prefix + ".XXXXXX";
  return mkdtemp(tmpl.data()) ? std::filesystem::path(tmpl) : std::filesystem::path();
}

// Removes the folder and everything in it; nothing for an empty path or a folder already gone.
inline void remove_temp_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

}  // namespace zytest
