// A private folder for one fuzz target's files, made once per process and removed with
// everything in it when the process ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace zyfuzz {

// The folders made by this process; removed at exit, after the objects that were made
// after them (the targets' own file users).
class DirsToRemove {
 public:
  void add(const std::string& d) {
    std::lock_guard<std::mutex> lk(mu_);
    dirs_.push_back(d);
  }
  ~DirsToRemove() {
    std::error_code ec;
    for (auto& d : dirs_) std::filesystem::remove_all(d, ec);
  }

 private:
  std::mutex mu_;
  std::vector<std::string> dirs_;
};

inline DirsToRemove& dirs_to_remove() {
  static DirsToRemove d;
  return d;
}

// Memory-backed when /dev/shm exists (every input rewrites files); aborts when no folder can be made,
// so a target never writes outside its own folder.
inline std::string make_dir(const char* tag) {
  DirsToRemove& rm = dirs_to_remove();
  std::string shm = std::string("/dev/shm/") + tag + ".XXXXXX";
  if (mkdtemp(shm.data())) {
    rm.add(shm);
    return shm;
  }
  std::string tmp = std::string("/tmp/") + tag + ".XXXXXX";
  if (mkdtemp(tmp.data())) {
    rm.add(tmp);
    return tmp;
  }
  abort();
}

}  // namespace zyfuzz
