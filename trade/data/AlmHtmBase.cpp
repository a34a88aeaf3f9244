/*
 * Fills the reference-data managers from the ini cache or the trading server, and runs the load of
 * all of them. A server reply is cached as text with a type flag and then parsed; a cache load
 * reads both back, and the flag picks ParseTable or ParseNode. CCacheDataMgr chains the managers'
 * loads and keeps a flag in another ini file that forces the next download to use the server.
 */
#include "AlmHtmBase.h"

#include <vector>

#include "CodeTableMgr.h"
#include "FareMgr.h"
#include "GbkText.h"
#include "IniFile.h"
#include "InstMgr.h"
#include "SettingMgr.h"
#include "StorInfoMgr.h"
#include "VarietyMgr.h"

namespace {
// The two spellings must reach one section, which works because Win32 profile lookups ignore case.
const char kWriteSection[] = "Info";
const char kReadSection[] = "info";

bool HoldsSeparator(const std::string& s) {
  for (const char* sep : {RESULT_SEP_LEVEL0, RESULT_SEP_LEVEL1, RESULT_SEP_LEVEL2, RESULT_SEP_LEVEL3})
    if (ZYNS::gbk::find(s.data(), s.size(), sep, 2, 0) != static_cast<size_t>(-1)) return true;
  return false;
}

bool TableHoldsSeparator(const CResultTable& t) {
  for (const std::string& c : t.GetColumns())
    if (HoldsSeparator(c)) return true;
  for (int r = 0; r < t.GetRowCount(); ++r)
    for (const auto& kv : t.GetRow(r))
      if (HoldsSeparator(kv.first) || HoldsSeparator(kv.second)) return true;
  return false;
}
}  // namespace

bool CAlmHtmBase::Load(bool fromCache) { return fromCache ? LoadFromCache() : LoadFromServer(); }

std::string CAlmHtmBase::GetCacheFile() const { return gSettingMgr.GetServerDataFile(); }

void CAlmHtmBase::SaveCache(const std::string& text, bool isTable) {
  const std::string file = GetCacheFile();
  // A manager without a type key writes no flag. IsTableCache then answers false and its text is
  // read back as a node.
  if (!m_strTypeKey.empty())
    WritePrivateProfileStringA(kWriteSection, m_strTypeKey.c_str(), isTable ? "1" : "", file.c_str());
  if (!m_strDataKey.empty()) WritePrivateProfileStringA(kWriteSection, m_strDataKey.c_str(), text.c_str(), file.c_str());
}

bool CAlmHtmBase::IsTableCache() const {
  if (m_strTypeKey.empty()) return false;
  ZYNS::CIniFile ini(GetCacheFile().c_str());
  return ini.GetIniStringEx(kReadSection, m_strTypeKey.c_str(), "") == "1";
}

std::string CAlmHtmBase::ReadCache() const {
  if (m_strDataKey.empty()) return std::string();
  const std::string file = GetCacheFile();
  // Grow the buffer until the value fits: a cut text would lose rows without a sign.
  for (size_t size = static_cast<size_t>(m_nReadLimit > 0 ? m_nReadLimit : 1024);; size *= 4) {
    std::vector<char> buf(size, '\0');
    DWORD n = GetPrivateProfileStringA(kReadSection, m_strDataKey.c_str(), "", buf.data(), static_cast<DWORD>(size),
                                       file.c_str());
    // A cut value returns size - 1, so only a smaller n proves that it fits: 1023 from a buffer of
    // 1024 leads to another try with 4096. From 2^28 bytes on, whatever was read is returned.
    if (n + 1 < size || size >= (1u << 28)) return std::string(buf.data(), n);
  }
}

bool CAlmHtmBase::LoadFromCache() { return LoadFromText(ReadCache(), IsTableCache()); }

bool CAlmHtmBase::LoadFromText(const std::string& text, bool isTable) {
  if (text.empty()) return false;
  if (isTable) {
    CResultTable table;
    table.Parse(text);
    // Turned away before ParseTable, since a manager may empty its map first, as CCodeTableMgr
    // does.
    if (table.GetRowCount() < 1) return false;
    ParseTable(table);
    return true;
  }
  CResultNode node(text, 0);
  if (node.GetItemCount() < 1) return false;
  ParseNode(node);
  return true;
}

bool CAlmHtmBase::TakeServerTable(int result, CResultTable& table) {
  if (result != 0 || table.GetRowCount() < 1) return false;
  std::string text = table.ToText();
  // An empty cached text makes the next LoadFromCache fail, so Download falls back to the server.
  // The rows in hand are still parsed now.
  SaveCache(TableHoldsSeparator(table) ? std::string() : text, true);
  ParseTable(table);
  return true;
}

bool CCacheDataMgr::LoadAll(bool fromCache) {
  return gCodeTableMgr.Load(fromCache) && gVarietyMgr.Load(fromCache) && gInstMgr.Load(fromCache) &&
         gFareMgr.Load() && gSubVarietyMgr.Load(fromCache) && CStorInfoMgr::GetInstance().Load(fromCache) &&
         CCityInfoMgr::GetInstance().Load(fromCache);
}

bool CCacheDataMgr::Download() {
  if (IsDownPara()) {
    if (!LoadAll(false)) return false;
    // Reset only after every table has loaded, so a failed download is forced again next time.
    SetDownPara(false);
    return true;
  }
  // One table missing from the cache is enough to load them all from the server, including those
  // the cache had already filled.
  return LoadAll(true) || LoadAll(false);
}

void CCacheDataMgr::ResetCache() {
  // Set before the keys are emptied, so the next Download goes to the server even if the emptying
  // is cut short.
  SetDownPara(true);
  ZYNS::CIniFile ini(gSettingMgr.GetServerDataFile().c_str());
  // These must match the keys the managers are built with, such as code_table and code_table_type
  // for CCodeTableMgr. A key left out here would keep its old cached text.
  static const char* const kInfoKeys[] = {"code_table_type",        "code_table",        "variety_type",
                                          "variety",                "variety_substitue_type", "variety_substitue",
                                          "prod_code_type",         "prod_code",         "store_code_type",
                                          "store_code",             "city_code_type",    "city_code"};
  for (const char* k : kInfoKeys) ini.SetIniString(kWriteSection, k, "");
  ini.SetIniString("FeeTemplate", "alm_b_fare_list", "");
  ini.SetIniString("FeeTemplate", "alm_m_fare_list", "");
}

bool CCacheDataMgr::IsDownPara() const {
  ZYNS::CIniFile ini(gSettingMgr.GetSysCfgFile().c_str());
  return ini.GetIniStringEx("info", "is_down_para", "") == "1";
}

void CCacheDataMgr::SetDownPara(bool on) {
  ZYNS::CIniFile ini(gSettingMgr.GetSysCfgFile().c_str());
  ini.SetIniString("info", "is_down_para", on ? "1" : "0");
}
