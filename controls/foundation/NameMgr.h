// Name groups of Setting\NameConvert.cfg and the language-text reader.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>

#include <string>
#include <vector>

#include "ConfigMgr.h"
#include "ZYControlsDef.h"

namespace ZYNS {

typedef int E_CFG_VARIETY_INDEX;

class ZYCONTROLS_API CNameMgr {
 public:
  // 1, or 0 when the file cannot be read or an entry's index differs from its position.
  int Init();
  // Same, from a given file.
  int InitFrom(const char* file);
  const std::vector<CString>& GetVarietyNameGroup(E_CFG_VARIETY_INDEX group) const;
  const char* GetName(E_CFG_VARIETY_INDEX group, int position) const;
  void Clear() { m_groups.clear(); }

 private:
  std::vector<std::vector<CString>> m_groups;
};

ZYCONTROLS_API extern CNameMgr name_mgr;

}  // namespace ZYNS

class ZYCONTROLS_API CConfigMgrVC {
 public:
  int Load2(const std::string& section);
  CString GetProperty(const std::string& key, const std::string& def) const;
  ZYNS::CConfigMgr m_cfg;
};
