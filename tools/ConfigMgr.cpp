/*
 * Loads sectioned text files through one shared line reader, ForEachLine, which passes trimmed
 * lines to a callback. The two Load methods differ in that callback: one splits lines into keys
 * and values, the other stores them whole. Both add to what earlier loads left, so a repeated key
 * is overwritten in CConfigMgr, while a section loaded twice has its lines twice in CConfigMgr2.
 */
#include "ConfigMgr.h"

#include <cstdio>

#include "StringUtil.h"

namespace ZYNS {

namespace cfgtext {
// The callback stops the reading by returning false; the result only tells whether the file was
// opened. Carriage return and line feed each end a line, and the empty line between the two is
// dropped. The end of the file also ends a line, so an unterminated last one is delivered.
template <class Fn>
bool ForEachLine(const char* file, Fn fn) {
  FILE* f = file ? fopen(file, "r") : nullptr;
  if (!f) return false;
  std::string line;
  bool more = true;
  while (more) {
    int c = fgetc(f);
    if (c != EOF && c != '\r' && c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    if (c == EOF) more = false;
    std::string t = trim(line);
    line.clear();
    if (t.empty() || t[0] == '#') continue;
    if (!fn(t)) break;
  }
  fclose(f);
  return true;
}
}  // namespace cfgtext

namespace {
// The header must have passed bIsSection: "[net]" gives "net". Blanks inside the brackets stay
// part of the name, and the comparison in the loaders heeds case.
std::string SectionName(const std::string& header) { return header.substr(1, header.size() - 2); }
}  // namespace

bool CConfigBase::bIsSection(const std::string& line) {
  return line.size() > 2 && line.front() == '[' && line.back() == ']';
}

int CConfigMgr::Load(const std::string& file, const std::string& section) {
  bool started = false;
  bool ok = cfgtext::ForEachLine(file.c_str(), [&](const std::string& line) {
    if (bIsSection(line)) {
      if (SectionName(line) == section) {
        started = true;
        return true;
      }
      // Another section's header is passed over before the wanted one is found and ends the
      // reading after it.
      return !started;
    }
    if (!started) return true;
    // The first equals sign splits the line: "a = b=c" gives key "a" and value "b=c". Lines
    // without one are ignored.
    size_t eq = line.find('=');
    if (eq != std::string::npos) m_mapProperty[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    return true;
  });
  return ok ? 0 : -1;
}

std::string CConfigMgr::GetProperty(const std::string& key) const { return GetProperty(key, std::string()); }

std::string CConfigMgr::GetProperty(const std::string& key, const std::string& def) const {
  auto it = m_mapProperty.find(key);
  return it == m_mapProperty.end() ? def : it->second;
}

bool CConfigMgr::GetProperty(std::string& out, const std::string& key, const std::string& def) const {
  auto it = m_mapProperty.find(key);
  // The output receives the default when the key is absent, whereas GetProperty2 leaves it
  // untouched.
  out = it == m_mapProperty.end() ? def : it->second;
  return it != m_mapProperty.end();
}

bool CConfigMgr::GetProperty2(std::string& out, const std::string& key) const {
  auto it = m_mapProperty.find(key);
  if (it == m_mapProperty.end()) return false;
  out = it->second;
  return true;
}

// The value comes first and the key second.
void CConfigMgr::AddProperty(const std::string& value, const std::string& key) { m_mapProperty[key] = value; }

std::map<std::string, std::string> CConfigMgr::GetMap() const { return m_mapProperty; }

bool CConfigMgr::bIsSection(const std::string& line) const { return CConfigBase::bIsSection(line); }

int CConfigMgr2::Load(const char* file, const std::string& section) {
  bool started = false;
  bool ok = cfgtext::ForEachLine(file, [&](const std::string& line) {
    if (section.empty()) {
      m_mapSection[section].push_back(line);
      return true;
    }
    if (bIsSection(line)) {
      // Any further header ends the section, even one of the same name, where CConfigMgr::Load
      // would read on.
      if (started) return false;
      if (SectionName(line) != section) return true;
      started = true;
    }
    if (started) m_mapSection[section].push_back(line);
    return true;
  });
  return ok ? 0 : -1;
}

bool CConfigMgr2::GetSection(std::vector<std::string>& out, const std::string& section) const {
  auto it = m_mapSection.find(section);
  if (it == m_mapSection.end() || it->second.empty()) return false;
  out = it->second;
  return true;
}

}  // namespace ZYNS
