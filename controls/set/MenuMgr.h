// The popup menus built from the menu definitions: one root menu per menu file, sub-menus
// registered by their menu id, styled from the theme.
#pragma once
#include <map>
#include <vector>

#include "MenuDataMgr.h"
#include "MenuEx.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class ZYCONTROLS_API CMenuMgr {
 public:
  CMenuMgr() = default;
  ~CMenuMgr();

  // Builds the seven root menus with their windows, then applies both styles; a set built
  // before is released first. Always 1.
  int Init();
  CMenuEx* GetMenu(E_MENU_CFG_FILENAME index) const;
  // The sub-menu registered under menu_id, or null.
  CMenuEx* GetMenu(UINT menu_id) const;
  CMenuItemData* GetMenuItemData(E_MENU_CFG_FILENAME index, UINT id) const;

  void UpdateStyle();
  void UpdateMenuStyle();
  void UpdateMenuBarStyle();
  // Destroys every built menu (sub-menus before their parents), the menu image and the sub-menu
  // map. The menu bar stays: its owner deletes it.
  void Release();

  // Replaces the theme items (41 to 46) and placeholders by one item per theme name.
  static void LoadThemeStyleMenuItem(CMenuEx* menu);
  static void AddNullMenuItem(CMenuEx* menu);
  static BOOL IsNullMenuItem(CMenuItem* item);

 private:
  CMenuMgr(const CMenuMgr&) = delete;
  CMenuMgr& operator=(const CMenuMgr&) = delete;
  // Fills menu from data's children; 1 when an item other than a separator was added.
  int ParsingMenuItem(CMenuEx* menu, const CMenuItemData* data);
  void UpdateMenuStyle(CMenuEx* menu, const tagMenuGdiInfo& info);
  static void ReleaseMenu(CMenuEx* menu);
  BOOL IsMenuItemShow(UINT) const { return TRUE; }

  std::vector<CMenuEx*> m_menus;
  CMenuImage* m_pImage = nullptr;
  std::map<UINT, CMenuEx*> m_subMenus;
};

ZYCONTROLS_API extern CMenuMgr menu_mgr;

}  // namespace ZYNS
