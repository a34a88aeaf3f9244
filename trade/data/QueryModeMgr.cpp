#include "QueryModeMgr.h"

#include "ConfigMgr.h"
#include "SettingMgr.h"
#include "StringUtil.h"

namespace {
// A value item as a one-cell node, so that copied lists keep what the file says.
CResultNode AsList(const CResultNode& parent, int i) {
  if (parent.GetItems()[(size_t)i].kind == 1) return parent.GetChild(i);
  CResultNode one;
  one.AddValue(parent.GetCell(i));
  return one;
}

bool IsList(const CResultNode& parent, int i) {
  return i >= 0 && i < parent.GetItemCount() && parent.GetItems()[(size_t)i].kind == 1;
}

std::string Kind(const std::string& cell) {
  const std::string kind = ZYNS::trim(cell);
  const size_t dot = kind.rfind('.');
  return dot == std::string::npos ? kind : kind.substr(dot + 1);
}
}  // namespace

CQueryModeMgr& CQueryModeMgr::GetInstance() {
  static CQueryModeMgr instance;
  return instance;
}

bool CQueryModeMgr::Init() {
  Clear();
  ZYNS::CConfigMgr cfg;
  cfg.Load(gSettingMgr.GetSettingFile("QueryFrame.ini"), "info");
  const std::string text = cfg.GetProperty(GetDataKey());
  if (!ZYNS::trim(text).empty()) ParseNode(CResultNode(text, 0));
  return true;
}

const QueryModeInfo* CQueryModeMgr::FindQueryMode(const std::string& name) const {
  auto it = m_modes.find(name);
  return it == m_modes.end() ? nullptr : it->second.get();
}

std::string CQueryModeMgr::GetColumnFormat(const QueryModeInfo* info, const std::string& columnId) {
  if (!info) return std::string();
  auto it = info->formats.find(columnId);
  return it == info->formats.end() ? std::string() : it->second;
}

void CQueryModeMgr::Clear() { m_modes.clear(); }

bool CQueryModeMgr::ReadHeader(const CResultNode& def, QueryModeInfo& out) {
  if (def.GetItemCount() != 7 || !IsList(def, 0)) return false;
  const CResultNode header = def.GetChild(0);
  if (header.GetItemCount() != 5) return false;
  out.name = ZYNS::trim(header.GetCell(0));
  out.header2 = ZYNS::trim(header.GetCell(1));
  return true;
}

bool CQueryModeMgr::ReadBody(const CResultNode& def, QueryModeInfo& out) {
  out.columnIds = AsList(def, 2);
  out.columnTitles = AsList(def, 3);
  out.columnExtra = AsList(def, 5);
  // the input elements: an even number of five-cell lists (none when the item is empty)
  if (IsList(def, 1)) {
    const CResultNode inputs = def.GetChild(1);
    if (inputs.GetItemCount() % 2 != 0) return false;
    for (int e = 0; e < inputs.GetItemCount(); ++e) {
      if (!IsList(inputs, e)) return false;
      const CResultNode cells = inputs.GetChild(e);
      if (cells.GetItemCount() != 5) return false;
      out.items.push_back(std::make_unique<QueryModeItem>(
          QueryModeItem{ZYNS::trim(cells.GetCell(1)), Kind(cells.GetCell(2)), ZYNS::trim(cells.GetCell(0))}));
    }
  } else if (!ZYNS::trim(def.GetCell(1)).empty()) {
    return false;
  }
  const CResultNode ids = out.columnIds, formats = AsList(def, 6);
  if (ids.GetItemCount() < 1 || formats.GetItemCount() < ids.GetItemCount()) return false;
  for (int k = 0; k < ids.GetItemCount(); ++k) {
    const std::string value = ZYNS::trim(formats.GetCell(k));
    if (!value.empty()) out.formats[ZYNS::trim(ids.GetCell(k))] = value;
  }
  return true;
}

void CQueryModeMgr::ParseNode(const CResultNode& node) {
  for (int i = 0; i < node.GetItemCount(); ++i) {
    auto info = std::make_unique<QueryModeInfo>();
    const CResultNode def = IsList(node, i) ? node.GetChild(i) : CResultNode();
    if (!IsList(node, i) || !ReadHeader(def, *info)) {
      Clear();
      return;
    }
    if (m_modes.count(info->name)) continue;  // a repeated name keeps the first
    if (!ReadBody(def, *info)) {
      Clear();
      return;
    }
    m_modes[info->name] = std::move(info);
  }
}
