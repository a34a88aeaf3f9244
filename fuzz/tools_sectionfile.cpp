// Reads outside section files with every section reader; the lines they return must be trimmed,
// non-empty and free of line ends.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "CfgFile.h"
#include "ConfigMgr.h"
#include "IniFile.h"
#include "fuzz_dir.h"

namespace {

// Writes each input to one file and reads it back through four separate configuration readers.
// Each reader opens the file by path, so the stream that writes it is closed first. What the
// readers return is checked for shape only, since arbitrary bytes have no expected content, and
// both manager classes must report success whatever the file holds.
const std::string& Folder() {
  static const std::string dir = zyfuzz::make_dir("zyfuzzsec");
  return dir;
}

// The empty test comes first because front and back are undefined on an empty string.
void CheckLine(const std::string& line) {
  if (line.empty() || line.find_first_of("\r\n") != std::string::npos) abort();
  if (line.front() == ' ' || line.front() == '\t' || line.back() == ' ' || line.back() == '\t') abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/in.txt";
  {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ZYNS::CConfigMgr mgr;
  if (mgr.Load(path, "a") != 0) abort();
  for (const auto& kv : mgr.GetMap()) {
    if (kv.first.find_first_of("\r\n") != std::string::npos) abort();
  }

  // One object loads with an empty section name and the other with just "a"; the checks below
  // differ accordingly.
  ZYNS::CConfigMgr2 all, one;
  if (all.Load(path.c_str(), "") != 0 || one.Load(path.c_str(), "a") != 0) abort();
  std::vector<std::string> lines;
  if (all.GetSection(lines, "")) {
    for (const auto& l : lines) {
      CheckLine(l);
      if (l[0] == '#') abort();
    }
  }
  // The section's own header line must come first in the list.
  if (one.GetSection(lines, "a") && lines.front() != "[a]") abort();

  std::vector<CString> entries;
  ZYNS::CCfgFile::ReadConfigSectionEntry(path.c_str(), "A", entries);
  for (auto& e : entries) {
    if (e.IsEmpty() || e[0] == '[') abort();
  }

  ZYNS::CIniFile ini(path.c_str());
  std::vector<std::string> keys;
  ini.GetIniSectionEntry("a", keys);
  char buf[32];
  ini.GetIniString("a", keys.empty() ? "k" : keys.front().c_str(), buf, "d");
  // The text must end inside the 32-byte buffer, so 31 characters is the longest allowed.
  if (std::char_traits<char>::length(buf) >= sizeof(buf)) abort();
  return 0;
}
