#include "ListBase.h"

#include <windows.h>

#include <cctype>
#include <vector>

#include "FormatHelper.h"
#include "GlobalMsg.h"
#include "QueryModeMgr.h"
#include "SettingMgr.h"
#include "StrHandler.h"
#include "StringUtil.h"
#include "TradeContext.h"

namespace {
const char kListSep[] = "∧";

bool SameNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && !b[i];
}

// Parts at ":", each trimmed, empty ones dropped.
std::vector<std::string> FormatParts(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(':', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = ZYNS::trim(text.substr(start, end - start));
    if (!part.empty()) parts.push_back(part);
    start = end + 1;
  }
  return parts;
}
}  // namespace

int CListBase::FormatNameToId(const std::string& name) {
  static const struct {
    const char* name;
    int id;
  } kNames[] = {{"FmtNumber", FMT_NUMBER}, {"FmtNum", FMT_NUMBER},     {"FmtCode", FMT_CODE},
                {"FmtNumZero", FMT_NUM_ZERO}, {"FmtDate", FMT_DATE},     {"FmtTime", FMT_TIME},
                {"FmtMoney", FMT_MONEY},   {"FmtEMoney", FMT_EMONEY},    {"FmtPrice", FMT_PRICE},
                {"FmtPercent", FMT_PERCENT}};
  for (const auto& n : kNames)
    if (SameNoCase(name, n.name)) return n.id;
  return FMT_OTHER;
}

FieldFormat CListBase::ParseFormatText(const std::string& text) {
  FieldFormat f;
  const std::vector<std::string> parts = FormatParts(text);
  f.nFormatType = FormatNameToId(parts.empty() ? std::string() : parts[0]);
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].find(';') != std::string::npos) continue;
    f.SetDefaultText(parts[i]);
    break;
  }
  return f;
}

int CListBase::LoadColumnFormats() {
  m_mapColumnFormat.clear();
  const QueryModeInfo* def = CQueryModeMgr::GetInstance().FindQueryMode(m_strListName);
  std::vector<std::string> ids;
  strHandler::SplitStrToVector(GetListIniValue("AllColumnIDs"), kListSep, ids, true, true);
  if (ids.empty()) return -1;
  for (const std::string& id : ids) {
    const std::string text = CQueryModeMgr::GetColumnFormat(def, id);
    FieldFormat f;
    if (text.empty()) {
      f.nFormatType = BuildCodeDictionary(id, m_strListName);
      if (f.nFormatType == FMT_CODE) f.SetDefaultText(id);
    } else {
      f = ParseFormatText(text);
    }
    m_mapColumnFormat[id] = f;
  }
  return 0;
}

FieldFormat CListBase::GetColumnFormat(const std::string& columnId) const {
  auto it = m_mapColumnFormat.find(columnId);
  return it == m_mapColumnFormat.end() ? FieldFormat() : it->second;
}

std::string CListBase::GetListIniValue(const std::string& key) {
  char buf[2000] = {};
  GetPrivateProfileStringA("Info", key.c_str(), "", buf, sizeof buf, gSettingMgr.GetListCfgFile(m_strListName).c_str());
  return buf;
}

void CListBase::ShowColumnSetting() {
  gTradeContext.SendMsgToMain(global_msg::list_column_setting, static_cast<WPARAM>(ColumnSettingId), 0);
}

void CListBase::FormatCell(std::string& value, const std::string& columnId, const std::string& prodCode) {
  global_func::FormatFieldValue(GetColumnFormat(columnId), value, prodCode);
}
