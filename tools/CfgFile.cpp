/*
 * Gathers the lines of one bracketed section in a single pass: lines are skipped until the header
 * matches, then collected until the next line that opens with a bracket.
 */
#include "CfgFile.h"

#include <cstdio>
#include <string>

#include "TextHelper.h"

namespace ZYNS {

namespace {
// One line without its line end; false at the end of the file with nothing read.
bool ReadLine(FILE* f, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  // A last line without a line end still counts, because the first byte read sets the flag.
  while ((c = fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  return any;
}
}  // namespace

int CCfgFile::ReadConfigSectionEntry(const char* file, const char* section, std::vector<CString>& out) {
  if (!file || !section) return 0;
  struct _stat64 st;
  if (_stat64(file, &st) != 0 || st.st_size <= 0) return 0;
  FILE* f = _fsopen(file, "r+", _SH_DENYNO);
  if (!f) return 0;
  CString header;
  header.Format("[%s]", section);
  bool inside = false;
  std::string raw;
  while (ReadLine(f, raw)) {
    CString line(raw.c_str());
    TrimString(line);
    if (!inside) {
      if (line.CompareNoCase(header) == 0) inside = true;
      continue;
    }
    if (line.IsEmpty()) continue;
    // The bracket alone ends the section, so a repeated section of the same name further down is
    // not read.
    if (line[0] == '[') break;
    if (line.GetLength() >= 2 && (line[0] == '#' || (line[0] == ':' && line[1] == ':'))) continue;
    out.push_back(line);
  }
  fclose(f);
  return 1;
}

}  // namespace ZYNS
