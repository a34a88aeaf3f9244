/*
 * Loads numbered name groups from a config section and returns names by group and position; a
 * small wrapper does the same for language texts by key. Groups are appended on loading, so call
 * Clear before loading again.
 */
#include "NameMgr.h"

#include <cstdlib>

#include "CfgFile.h"
#include "TextHelper.h"
#include "UISettingMgr.h"

namespace ZYNS {

int CNameMgr::Init() { return InitFrom(ui_setting_mgr.GetNameConvertFile().c_str()); }

int CNameMgr::InitFrom(const char* file) {
  std::vector<CString> lines;
  if (CCfgFile::ReadConfigSectionEntry(file, "名词转换", lines) == 0) return 0;
  for (size_t p = 0; p < lines.size(); ++p) {
    std::vector<CString> parts;
    GetForamtString(";", lines[p], parts);
    if (parts.size() < 2) continue;
    // The second field must equal the line's position: "a;0;x;y" as the first line makes group 0
    // with the names x and y.
    if (atoi(parts[1].GetString()) != static_cast<int>(p)) return 0;
    m_groups.emplace_back(parts.begin() + 2, parts.end());
  }
  return 1;
}

const std::vector<CString>& CNameMgr::GetVarietyNameGroup(E_CFG_VARIETY_INDEX group) const {
  // Static, so the returned reference stays valid after the call.
  static const std::vector<CString> empty;
  if (group < 0 || static_cast<size_t>(group) >= m_groups.size()) return empty;
  return m_groups[group];
}

const char* CNameMgr::GetName(E_CFG_VARIETY_INDEX group, int position) const {
  const std::vector<CString>& names = GetVarietyNameGroup(group);
  if (position < 0 || static_cast<size_t>(position) >= names.size()) return nullptr;
  // The pointer refers to the stored string and ends with Clear.
  return names[position].GetString();
}

}  // namespace ZYNS

int CConfigMgrVC::Load2(const std::string& section) {
  return m_cfg.Load(ZYNS::ui_setting_mgr.GetLanguageFile(), section);
}

CString CConfigMgrVC::GetProperty(const std::string& key, const std::string& def) const {
  return CString(m_cfg.GetProperty(key, def).c_str());
}
