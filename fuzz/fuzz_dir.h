// A private folder for one fuzz target's files, made once per process.
#pragma once

#include <stdlib.h>

#include <string>

namespace zyfuzz {

// Memory-backed when /dev/shm exists (every input rewrites files); aborts when no folder can be made,
// so a target never writes outside its own folder.
inline std::string make_dir(const char* tag) {
  std::string shm = std::string("/dev/shm/") + tag + ".XXXXXX";
  if (mkdtemp(shm.data())) return shm;
  std::string tmp = std::string("/tmp/") + tag + ".XXXXXX";
  if (mkdtemp(tmp.data())) return tmp;
  abort();
}

}  // namespace zyfuzz
