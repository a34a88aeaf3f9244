/*
 * Builds a tree of popup menus from the menu definitions, styles it from the theme and destroys it
 * again. Init releases the previous set, creates one root per definition file, fills each root
 * recursively and only then applies the styles, because styling walks the finished trees. The
 * roots belong to m_menus and each sub-menu hangs on the item that opens it. The id map merely
 * points into those trees, so its entries are valid only until Release.
 */
#include "MenuMgr.h"

#include <cstdlib>

#include "GDIMgr.h"
#include "MenuBar.h"
#include "NameMgr.h"

namespace ZYNS {

namespace {

COLORREF Colour(int id) {
  const CColorProperty* c = gdi_mgr.GetColorProperty(id);
  return c ? c->GetColor() : RGB(0, 0, 0);
}

HFONT Font(int id) {
  const CFontProperty* f = gdi_mgr.GetFontProperty(id);
  return f ? f->GetFont() : nullptr;
}

// The default covers both a missing entry and, passed on to GetValue, a missing position.
CString FrameValue(int entry, int pos, const char* def) {
  const CFrameProperty* p = gdi_mgr.GetFrameCfgInfo(entry);
  return p ? p->GetValue(pos, def) : CString(def);
}

int FrameInt(int entry, int pos, const char* def) { return atoi(FrameValue(entry, pos, def).GetString()); }

// The caption is also the placeholder's identity: IsNullMenuItem compares this text byte for byte,
// so adding and recognising must share one constant.
const char kNullCaption[] = "空";

}  // namespace

CMenuMgr::~CMenuMgr() { Release(); }

int CMenuMgr::Init() {
  Release();  // a second call replaces the first set
  m_menus.assign(MENU_CFG_FILE_COUNT, nullptr);
  for (int i = 0; i < MENU_CFG_FILE_COUNT; ++i) {
    CMenuEx* menu = new CMenuEx;
    menu->Create();
    // A missing definition leaves an empty menu in its slot, not a null one.
    if (const CMenuData* data = menu_data_mgr.GetMenu(i))
      if (const CMenuItemData* root = data->GetRootItemData()) ParsingMenuItem(menu, root);
    m_menus[i] = menu;
  }
  UpdateMenuStyle();
  UpdateMenuBarStyle();
  return 1;
}

// Each shown child with text gets a provisional sub-menu, which is kept only if the recursive call
// adds a command item to it. A child whose own children are all separators therefore stays a plain
// command.
int CMenuMgr::ParsingMenuItem(CMenuEx* menu, const CMenuItemData* data) {
  int added = 0;
  for (const CMenuItemData* child : data->GetChildren()) {
    if (!child->IsShow() || !IsMenuItemShow(static_cast<UINT>(child->GetId()))) continue;
    // Empty text marks a separator; it leaves added unchanged and its children are not visited.
    if (child->GetMenuText().IsEmpty()) {
      menu->InsertMenuA(CSeparateItem::New(), -1);
      continue;
    }
    CMenuItem* item = CMenuItem::New(child->GetMenuText().GetString(), child->GetId(),
                                     static_cast<int>(child->GetImage()));
    item->SetHotKey(child->GetMenuText().GetString());
    menu->InsertMenuA(item, -1);
    added = 1;

    CMenuEx* sub = new CMenuEx;
    sub->SetItemHeight(menu->GetItemHeight());
    sub->Create();
    if (ParsingMenuItem(sub, child)) {
      item->SetChildMenu(sub);
      // 0xFFFFFFFF means the sub-menu has no id to register; it stays reachable through its item.
      // If an id repeats, the map keeps the later sub-menu.
      if (child->GetMenuId() != 0xFFFFFFFF) {
        sub->SetMenuId(child->GetMenuId());
        m_subMenus[child->GetMenuId()] = sub;
      }
    } else {
      sub->Destroy();
      delete sub;
    }
  }
  return added;
}

CMenuEx* CMenuMgr::GetMenu(E_MENU_CFG_FILENAME index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_menus.size()) return nullptr;
  return m_menus[index];
}

CMenuEx* CMenuMgr::GetMenu(UINT menu_id) const {
  auto it = m_subMenus.find(menu_id);
  return it == m_subMenus.end() ? nullptr : it->second;
}

CMenuItemData* CMenuMgr::GetMenuItemData(E_MENU_CFG_FILENAME index, UINT id) const {
  const CMenuData* data = menu_data_mgr.GetMenu(index);
  return data ? data->GetMenuItemData(id) : nullptr;
}

void CMenuMgr::UpdateStyle() {
  UpdateMenuBarStyle();
  UpdateMenuStyle();
}

void CMenuMgr::UpdateMenuStyle() {
  // The strip is created once and shared by all menus until Release.
  if (!m_pImage) {
    m_pImage = CMenuImage::New();
    if (const CImageProperty* img = gdi_mgr.GetImageProperty(41))
      if (const CBitImage* bits = img->GetImage()) m_pImage->SetImage(*bits);
  }
  const tagMenuGdiInfo info = {Colour(71), Colour(72), Colour(73), Colour(74), Colour(75), Colour(76),
                               Colour(77), Colour(78), Colour(79), Font(38),  FrameInt(7, 2, "28"),
                               m_pImage};
  for (CMenuEx* menu : m_menus)
    if (menu) UpdateMenuStyle(menu, info);
}

void CMenuMgr::UpdateMenuStyle(CMenuEx* menu, const tagMenuGdiInfo& info) {
  for (int i = 0, n = menu->GetItemCount(); i < n; ++i)
    if (CMenuItem* item = dynamic_cast<CMenuItem*>(menu->GetItem(i)))
      if (CMenuEx* child = item->GetChildMenu()) UpdateMenuStyle(child, info);
  menu->SetGdi(info);
}

void CMenuMgr::UpdateMenuBarStyle() {
  CPoint offset(0, 0);
  const CString size = FrameValue(10, 0, "700,5");
  const char* text = size.GetString();
  // The default "700,5" gives x 700 and y 5; without a comma y stays 0.
  offset.x = atoi(text);
  if (const char* comma = strchr(text, ',')) offset.y = atoi(comma + 1);
  const tagMenuBarGdiInfo info = {Colour(80), Colour(81), Colour(82),           Colour(83),           Colour(84),
                                  Colour(78), Font(39),   FrameInt(10, 1, "25"), FrameInt(10, 2, "20"), offset};
  CMenuBar::CreateObject()->SetGdi(info);
}

// The children are found through the menu's items, so they must be released before the menu
// itself.
void CMenuMgr::ReleaseMenu(CMenuEx* menu) {
  for (int i = 0, n = menu->GetItemCount(); i < n; ++i)
    if (CMenuItem* item = dynamic_cast<CMenuItem*>(menu->GetItem(i)))
      if (CMenuEx* child = item->GetChildMenu()) ReleaseMenu(child);
  menu->Destroy();
  delete menu;
}

void CMenuMgr::Release() {
  for (CMenuEx* menu : m_menus)
    if (menu) ReleaseMenu(menu);
  m_menus.clear();
  // The image goes after the menus, which were given its pointer by SetGdi.
  if (m_pImage) m_pImage->Delete();
  m_pImage = nullptr;
  m_subMenus.clear();
}

void CMenuMgr::LoadThemeStyleMenuItem(CMenuEx* menu) {
  if (!menu) return;
  // Runs backwards so that a deletion does not shift the items still to be checked.
  for (int i = menu->GetItemCount() - 1; i >= 0; --i) {
    CMenuItem* item = dynamic_cast<CMenuItem*>(menu->GetItem(i));
    if (!item) continue;
    // The cast through int turns the placeholder's id into -1 even where long is wider than int.
    const long id = static_cast<long>(static_cast<int>(item->GetID()));
    if ((id >= 41 && id <= 46) || IsNullMenuItem(item)) menu->DeleteItem(i);
  }
  const std::vector<CString>& names = name_mgr.GetVarietyNameGroup(0);
  // Ids count up from 41 in group order, so the third name gets 43.
  for (size_t i = 0; i < names.size(); ++i)
    menu->InsertMenuA(CMenuItem::New(names[i].GetString(), static_cast<unsigned long>(41 + i), -1), -1);
}

void CMenuMgr::AddNullMenuItem(CMenuEx* menu) {
  if (menu) menu->InsertMenuA(CMenuItem::New(kNullCaption, static_cast<unsigned long>(-1), -1), -1);
}

BOOL CMenuMgr::IsNullMenuItem(CMenuItem* item) { return item && strcmp(item->GetText(), kNullCaption) == 0; }

}  // namespace ZYNS
