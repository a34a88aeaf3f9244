// The column configuration of the drawn lists: field records from other_list_field.xml and
// list records from other_list.xml in the quote-configuration folder.
#pragma once
#include "ListCfg.h"
#include "XmlCfgBase.h"
#include "ZYControlsDef.h"

namespace ZYNS {

typedef CMapArray<int, st_list_field_cfg_info*, int, st_list_field_cfg_info> ListFieldCfgMap;
typedef CMapArray<int, st_list_cfg_info*, int, st_list_cfg_info> ListCfgMap;

class ZYCONTROLS_API CListCfgMgr {
 public:
  CListCfgMgr() = default;
  ~CListCfgMgr();

  // Loads the field file, then the list file. 1, or 0 at the first file that fails (logged on
  // "sys"); the records read before the failure stay loaded.
  int Init();
  // Writes the field file, then the list file; a file that cannot be written is logged and the
  // other one is still written.
  void Save();
  // Frees every record of both lists.
  void Clear();

  st_list_cfg_info* GetListCfg(int list_id) const { return m_lists.Find(list_id); }
  st_list_field_cfg_info* GetFieldCfg(int field_id) const { return m_fields.Find(field_id); }
  const ListCfgMap& GetListInfo() const { return m_lists; }
  const ListFieldCfgMap& GetFieldInfo() const { return m_fields; }

 private:
  CListCfgMgr(const CListCfgMgr&) = delete;
  CListCfgMgr& operator=(const CListCfgMgr&) = delete;

  ListFieldCfgMap m_fields;
  ListCfgMap m_lists;
};

ZYCONTROLS_API extern CListCfgMgr list_mgr;

}  // namespace ZYNS
