/*
 * Keeps the code entries by type with lookups in both directions, and fetches system parameters on
 * demand. The base's load calls ParseTable or ParseNode, and each replaces the whole map under the
 * lock; the lookups copy their results out under the same lock, so callers never hold references
 * into the map.
 */
#include "CodeTableMgr.h"

#include "AlmHtmQuery.h"


namespace {
typedef ZYNS::CAutoLock Lock;
const char kSubFeeCode[] = "sub_fee_code";
}  // namespace

bool CCodeTableMgr::LoadFromServer() {
  CResultTable table;
  return TakeServerTable(QueryTable(Req100101{}, "100101", table), table);
}

void CCodeTableMgr::ParseTable(const CResultTable& table) {
  // Held over clearing and refilling, so that no lookup sees half a table. Add takes the same lock
  // again, so it must allow re-entry by its holder.
  Lock lock(m_lock.Get());
  m_map.clear();
  for (int r = 0; r < table.GetRowCount(); ++r)
    Add(table.GetString(r, "code_type"), Entry(table.GetString(r, "code_id"), table.GetString(r, "code_desc")));
}

void CCodeTableMgr::ParseNode(const CResultNode& node) {
  Lock lock(m_lock.Get());
  m_map.clear();
  // The cells go by position: 0 is the type, 1 the id, 2 the description.
  for (int i = 0; i < node.GetItemCount(); ++i)
    Add(node.GetSubCell(i, 0), Entry(node.GetSubCell(i, 1), node.GetSubCell(i, 2)));
}

std::vector<CCodeTableMgr::Entry> CCodeTableMgr::GetCodeList(const std::string& type) const {
  Lock lock(m_lock.Get());
  auto it = m_map.find(type);
  return it == m_map.end() ? std::vector<Entry>() : it->second;
}

std::string CCodeTableMgr::GetCodeDesc(const std::string& type, const std::string& id) const {
  Lock lock(m_lock.Get());
  auto it = m_map.find(type);
  if (it != m_map.end())
    for (const Entry& e : it->second)
      if (e.first == id) return e.second;
  return id;
}

// The reverse lookup: when two entries share a description the first one's id wins, and an unknown
// description comes back unchanged.
std::string CCodeTableMgr::GetCodeId(const std::string& type, const std::string& desc) const {
  Lock lock(m_lock.Get());
  auto it = m_map.find(type);
  if (it != m_map.end())
    for (const Entry& e : it->second)
      if (e.second == desc) return e.first;
  return desc;
}

std::vector<CCodeTableMgr::Entry> CCodeTableMgr::GetSubFeeCodes(const std::string& prefix) const {
  std::vector<Entry> out;
  if (prefix == "06") return out;
  Lock lock(m_lock.Get());
  auto it = m_map.find(kSubFeeCode);
  if (it == m_map.end()) return out;
  // An empty prefix matches every entry.
  for (const Entry& e : it->second)
    if (e.first.compare(0, prefix.size(), prefix) == 0 && e.first.size() >= prefix.size()) out.push_back(e);
  return out;
}

void CCodeTableMgr::Add(const std::string& type, const Entry& entry) {
  Lock lock(m_lock.Get());
  m_map[type].push_back(entry);
}

void CCodeTableMgr::Clear() {
  Lock lock(m_lock.Get());
  m_map.clear();
}

std::string CSystemParamMgr::GetParaValue(const std::string& id, const std::string& def, bool refresh) {
  if (!refresh) {
    std::lock_guard<std::mutex> g(m_mutex);
    auto it = m_map.find(id);
    if (it != m_map.end()) return it->second;
  }
  Req903001 req{id};
  RspTable rsp;
  // The default is not stored, so the next call asks the server again.
  if (gTradeHandler.QuerySystemPara(req, rsp, 2) != 0 || rsp.table.GetRowCount() < 1) return def;
  std::string value = rsp.table.GetString(0, "para_value");
  // The lock was free during the request, so two callers may ask for the same id at once; the
  // later answer stays.
  std::lock_guard<std::mutex> g(m_mutex);
  m_map[id] = value;
  return value;
}

void CSystemParamMgr::Clear() {
  std::lock_guard<std::mutex> g(m_mutex);
  m_map.clear();
}
