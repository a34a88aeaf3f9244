#include "MenuDataMgr.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>

#include "NameMgr.h"
#include "TextHelper.h"
#include "UISettingMgr.h"

namespace ZYNS {

namespace {

bool IsName(const pugi::xml_node& node, const char* name) {
  return node.type() == pugi::node_element && strcasecmp(node.name(), name) == 0;
}

bool ReadFileBytes(const char* path, std::string& out) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  char chunk[16384];
  size_t n;
  while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0) out.append(chunk, n);
  bool ok = ferror(f) == 0;
  fclose(f);
  return ok;
}

}  // namespace

// ---- CMenuItemData -----------------------------------------------------------------------------
CMenuItemData::~CMenuItemData() {
  for (CMenuItemData* child : m_children) delete child;
}

void CMenuItemData::ParseAttributes(const pugi::xml_node& node) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* name = a.name();
    const char* value = a.value();
    if (strcasecmp(name, "id") == 0) {
      if (*value) m_nId = static_cast<int>(atol(value));
    } else if (strcasecmp(name, "menu_id") == 0) {
      if (*value) m_nMenuId = static_cast<UINT>(StringToUInt(value));
    } else if (strcasecmp(name, "short_cut") == 0) {
      if (*value) m_strShortCut = value;
    } else if (strcasecmp(name, "menu_name") == 0) {
      m_strMenuText = value;
    } else if (strcasecmp(name, "query_id") == 0) {
      m_strQueryId = value;
    } else if (strcasecmp(name, "show") == 0) {
      m_bShow = strcmp(value, "1") == 0;
    } else if (strcasecmp(name, "mode_create") == 0) {
      m_bModeCreate = strcmp(value, "1") == 0;
    } else if (strcasecmp(name, "image") == 0) {
      if (*value) m_nImage = static_cast<UINT>(StringToUInt(value));
    }
  }
}

// ---- CMenuData ---------------------------------------------------------------------------------
CMenuData::~CMenuData() { Free(); }

void CMenuData::Free() {
  m_items.clear();
  delete m_pRoot;
  m_pRoot = nullptr;
}

bool CMenuData::Init(const char* path) {
  m_strPath = path ? path : "";
  return LoadMenuConfig();
}

bool CMenuData::LoadMenuConfig() {
  Free();
  std::string bytes;
  if (!ReadFileBytes(m_strPath.c_str(), bytes)) return false;
  pugi::xml_document doc;
  if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto)) return false;
  pugi::xml_node root = doc.document_element();
  if (!IsName(root, "menu")) return false;
  m_pRoot = new CMenuItemData;
  ParsingMenuItem(root, m_pRoot);
  return true;
}

void CMenuData::ParsingMenuItem(const pugi::xml_node& node, CMenuItemData* parent) {
  for (pugi::xml_node child = node.first_child(); child && IsName(child, "item"); child = child.next_sibling()) {
    CMenuItemData* item = new CMenuItemData;
    item->ParseAttributes(child);
    item->m_pParent = parent;
    parent->m_children.push_back(item);
    if (item->m_nId != 0) m_items[static_cast<UINT>(item->m_nId)] = item;
    ParsingMenuItem(child, item);
  }
}

CMenuItemData* CMenuData::GetMenuItemData(UINT id) const {
  if (id == 0) return nullptr;
  auto it = m_items.find(id);
  return it == m_items.end() ? nullptr : it->second;
}

BOOL CMenuData::IsMenuValid(UINT id) const {
  const CMenuItemData* item = GetMenuItemData(id);
  return item && item->IsShow();
}

// ---- CMenuDataMgr ------------------------------------------------------------------------------
CMenuDataMgr::~CMenuDataMgr() { Clear(); }

void CMenuDataMgr::Fail(int index) {
  st_error_info info(static_cast<DWORD>(index));
  SetError(info);
}

int CMenuDataMgr::Init() {
  if (m_pMenus) return 0;
  const std::vector<CString> names = name_mgr.GetVarietyNameGroup(2);
  if (names.size() < MENU_CFG_FILE_COUNT) {
    Fail(static_cast<int>(names.size()));
    return 0;
  }
  m_pMenus = new CMenuData[MENU_CFG_FILE_COUNT];
  const std::string folder = ui_setting_mgr.GetMenuCfgPath();
  for (int i = 0; i < MENU_CFG_FILE_COUNT; ++i) {
    const std::string path = folder + names[i].GetString();
    if (!m_pMenus[i].Init(path.c_str())) {
      Fail(i);
      return 0;
    }
  }
  return 1;
}

CMenuData* CMenuDataMgr::GetMenu(E_MENU_CFG_FILENAME index) const {
  if (!m_pMenus || index < 0 || index >= MENU_CFG_FILE_COUNT) return nullptr;
  return &m_pMenus[index];
}

void CMenuDataMgr::Clear() {
  delete[] m_pMenus;
  m_pMenus = nullptr;
}

}  // namespace ZYNS
