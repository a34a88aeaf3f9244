/*
 * Holds two lookup tables filled from configuration: banks by numeric id, and transaction codes by
 * route index. GetUrl combines the second with a frame entry to form the address a request goes
 * to.
 */
#include "OtherCfgMgr.h"

#include <strings.h>

#include <cstdlib>
#include <vector>

#include "GDIMgr.h"
#include "SettingMgr.h"
#include "TextHelper.h"
#include "UISettingMgr.h"
#include "scribex.h"


namespace {
const int kTradeRouteEntry = 16;
}  // namespace

bool CBankInfoCfg::ParsingAttrib(const pugi::xml_attribute& attr) {
  // The base class gets each attribute first; only what it does not recognise is tested for the
  // icon.
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (strcasecmp(attr.name(), "icon") == 0) {
    m_strIcon = attr.value();
    return true;
  }
  return false;
}

void CBankInfoCfg::AddAttrib(pugi::xml_node& node) {
  CZYNSCfgBase::AddAttrib(node);
  node.append_attribute("icon").set_value(m_strIcon.c_str());
}

int COtherCfgMgr::Load() {
  CString path((ZYNS::ui_setting_mgr.GetFrameCfgPath() + "bank_info.xml").c_str());
  if (ZYNS::LoadCfg(path, m_banks) != 0) SXL_LOG("sys", 3, "加载银行信息配置文件失败");
  return 1;
}

const CBankInfoCfg* COtherCfgMgr::FindBank(const std::string& code) const {
  // Leading zeros do not matter: "0012" finds bank 12. Text without digits looks up id 0.
  return m_banks.Find(atoi(code.c_str()));
}

void COtherCfgMgr::Clear() { ZYNS::ClearCfg(m_banks); }

int CTradeRouteMap::Load() { return Load(gSettingMgr.GetTradeRoute()); }

int CTradeRouteMap::Load(const std::string& setting) {
  m_map.clear();
  std::vector<CString> pieces;
  ZYNS::GetForamtString(";", CString(setting.c_str()), pieces);
  for (const CString& piece : pieces) {
    std::vector<CString> parts;
    // Pieces without exactly two parts are skipped: "A,3;B;C,1" maps A to 3 and C to 1. If a code
    // is repeated, the last index wins.
    if (ZYNS::GetForamtString(",", piece, parts) != 2) continue;
    m_map[parts[0].GetString()] = ZYNS::StringToInt(parts[1].GetString());
  }
  return 0;
}

int CTradeRouteMap::GetIndex(const std::string& code) const {
  auto it = m_map.find(code);
  return it == m_map.end() ? 0 : it->second;
}

std::string CTradeRouteMap::GetUrl(const std::string& code, const std::string& base) const {
  const ZYNS::CFrameProperty* entry = ZYNS::gdi_mgr.GetFrameCfgInfo(kTradeRouteEntry);
  if (!entry) return base;
  return base + entry->GetValue(GetIndex(code), "").GetString();
}
