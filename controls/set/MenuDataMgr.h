// The menu definitions: one tree of item records per menu file of Setting\Menu\ (the seven
// names of name group 2), read once at start-up.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>

#include <map>
#include <string>
#include <vector>

#include "Exception.h"
#include "ZYControlsDef.h"

namespace pugi {
class xml_node;
}

namespace ZYNS {

typedef int E_MENU_CFG_FILENAME;
enum : int { MENU_CFG_FILE_COUNT = 7 };

// One "item" element (the root "menu" is an item with every default).
class ZYCONTROLS_API CMenuItemData {
 public:
  CMenuItemData() = default;
  ~CMenuItemData();

  const CString& GetMenuText() const { return m_strMenuText; }
  int GetId() const { return m_nId; }
  UINT GetMenuId() const { return m_nMenuId; }
  const CString& GetQueryId() const { return m_strQueryId; }
  const CString& GetShortCut() const { return m_strShortCut; }
  BOOL IsShow() const { return m_bShow; }
  BOOL IsModeCreate() const { return m_bModeCreate; }
  UINT GetImage() const { return m_nImage; }
  CMenuItemData* GetParent() const { return m_pParent; }
  const std::vector<CMenuItemData*>& GetChildren() const { return m_children; }

 private:
  friend class CMenuData;
  CMenuItemData(const CMenuItemData&) = delete;
  CMenuItemData& operator=(const CMenuItemData&) = delete;
  void ParseAttributes(const pugi::xml_node& node);

  CString m_strMenuText;
  int m_nId = -1;
  UINT m_nMenuId = 0xFFFFFFFF;
  CString m_strQueryId;
  CString m_strShortCut;
  BOOL m_bShow = TRUE;
  BOOL m_bModeCreate = FALSE;
  UINT m_nImage = 0xFFFFFFFF;
  CMenuItemData* m_pParent = nullptr;
  std::vector<CMenuItemData*> m_children;
};

typedef std::map<UINT, CMenuItemData*> MenuItemDataMap;

// One menu file.
class ZYCONTROLS_API CMenuData {
 public:
  CMenuData() = default;
  ~CMenuData();

  // Stores the path and loads the file; false when it is missing, not well-formed or not
  // rooted in "menu".
  bool Init(const char* path);
  // Null for 0 and for unknown ids.
  CMenuItemData* GetMenuItemData(UINT id) const;
  BOOL IsMenuValid(UINT id) const;
  CMenuItemData* GetRootItemData() const { return m_pRoot; }
  const MenuItemDataMap& GetOrderMenuInfo() const { return m_items; }
  const std::string& GetPath() const { return m_strPath; }

 private:
  CMenuData(const CMenuData&) = delete;
  CMenuData& operator=(const CMenuData&) = delete;
  bool LoadMenuConfig();
  void ParsingMenuItem(const pugi::xml_node& node, CMenuItemData* parent);
  void Free();

  MenuItemDataMap m_items;
  std::string m_strPath;
  CMenuItemData* m_pRoot = nullptr;
};

class ZYCONTROLS_API CMenuDataMgr : public CException {
 public:
  CMenuDataMgr() = default;
  ~CMenuDataMgr();

  // 1; 0 when a file fails (the error type is its index, the files after it are not read) and
  // when called again while the menus are loaded.
  int Init();
  // The file's data; null before Init and for indexes outside 0 to 6.
  CMenuData* GetMenu(E_MENU_CFG_FILENAME index) const;
  void Clear();

 private:
  CMenuDataMgr(const CMenuDataMgr&) = delete;
  CMenuDataMgr& operator=(const CMenuDataMgr&) = delete;
  void Fail(int index);

  CMenuData* m_pMenus = nullptr;  // block of MENU_CFG_FILE_COUNT
};

ZYCONTROLS_API extern CMenuDataMgr menu_data_mgr;

}  // namespace ZYNS
