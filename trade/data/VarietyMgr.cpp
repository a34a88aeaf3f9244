/*
 * Keeps the delivery varieties as a filtered list and the substitute varieties as the server's
 * table itself. A query result passes through TakeServerTable, and ParseTable replaces what was
 * held before. The name, abbreviation and id getters go through FindVariety, a linear walk that
 * stops at the first match. FindSubstitute joins the two: it finds a row by instrument and
 * sequence number and turns its variety_id into a name through gVarietyMgr.
 */
#include "VarietyMgr.h"

#include <cstdlib>

#include "AlmHtmQuery.h"


namespace {
typedef ZYNS::CAutoLock Lock;
}

bool CVarietyMgr::LoadFromServer() {
  CResultTable table;
  return TakeServerTable(QueryTable(Req100401{}, "100401", table), table);
}

void CVarietyMgr::ParseTable(const CResultTable& table) {
  Lock lock(m_lock.Get());
  m_list.clear();
  for (int r = 0; r < table.GetRowCount(); ++r) {
    // A row whose flag is not exactly "0" is dropped, an empty flag included.
    if (table.GetString(r, "destroy_flag") != "0") continue;
    VarietyInfo v;
    v.strId = table.GetString(r, "variety_id");
    v.strName = table.GetString(r, "name");
    v.strAbbr = table.GetString(r, "abbr");
    v.strType = table.GetString(r, "variety_type");
    v.dMinPickup = table.GetDouble(r, "min_pickup");
    v.dPickupBase = table.GetDouble(r, "pickup_base");
    v.strWeightUnit = table.GetString(r, "weight_unit");
    v.strDestroyFlag = table.GetString(r, "destroy_flag");
    m_list.push_back(v);
  }
}

void CVarietyMgr::ParseNode(const CResultNode& node) {
  Lock lock(m_lock.Get());
  m_list.clear();
  for (int i = 0; i < node.GetItemCount(); ++i) {
    // Cell 7 takes the place of the destroy_flag column in ParseTable.
    if (node.GetSubCell(i, 7) != "0") continue;
    VarietyInfo v;
    v.strId = node.GetSubCell(i, 0);
    v.strName = node.GetSubCell(i, 1);
    v.strAbbr = node.GetSubCell(i, 2);
    v.strType = node.GetSubCell(i, 3);
    // strtod gives 0 for text that does not start with a number.
    v.dMinPickup = strtod(node.GetSubCell(i, 4).c_str(), nullptr);
    v.dPickupBase = strtod(node.GetSubCell(i, 5).c_str(), nullptr);
    v.strWeightUnit = node.GetSubCell(i, 6);
    m_list.push_back(v);
  }
}

const VarietyInfo* CVarietyMgr::FindVariety(const std::string& key, bool byId) const {
  Lock lock(m_lock.Get());
  for (const VarietyInfo& v : m_list)
    if ((byId ? v.strId : v.strName) == key) return &v;
  return nullptr;
}

std::string CVarietyMgr::GetVarietyName(const std::string& id) const {
  // Held across the lookup and the copy, because FindVariety returns a pointer into m_list that a
  // parse or Clear on another thread would invalidate. FindVariety locks again, so the lock must
  // be re-entrant.
  Lock lock(m_lock.Get());
  const VarietyInfo* v = FindVariety(id, true);
  return v ? v->strName : std::string();
}

std::string CVarietyMgr::GetVarietyAbbr(const std::string& id) const {
  Lock lock(m_lock.Get());
  const VarietyInfo* v = FindVariety(id, true);
  return v ? v->strAbbr : std::string();
}

std::string CVarietyMgr::GetVarietyId(const std::string& name) const {
  Lock lock(m_lock.Get());
  const VarietyInfo* v = FindVariety(name, false);
  return v ? v->strId : std::string();
}

void CVarietyMgr::Clear() {
  Lock lock(m_lock.Get());
  m_list.clear();
}

bool CSubVarietyMgr::LoadFromServer() {
  CResultTable table;
  return TakeServerTable(QueryTable(Req100501{1}, "100501", table), table);
}

void CSubVarietyMgr::ParseTable(const CResultTable& table) {
  Lock lock(m_lock.Get());
  m_table = table;
}

std::string CSubVarietyMgr::FindSubstitute(const OrderCommon& order, const std::string& seqNo) const {
  Lock lock(m_lock.Get());
  for (int r = 0; r < m_table.GetRowCount(); ++r) {
    // The first matching row decides: if gVarietyMgr does not know its variety_id the result is
    // empty, and later rows are not tried.
    if (m_table.GetString(r, "prod_code") == order.insInfo.strCode && m_table.GetString(r, "seq_no") == seqNo)
      return gVarietyMgr.GetVarietyName(m_table.GetString(r, "variety_id"));
  }
  return std::string();
}

CResultTable CSubVarietyMgr::GetTable() const {
  Lock lock(m_lock.Get());
  return m_table;
}

void CSubVarietyMgr::Clear() {
  Lock lock(m_lock.Get());
  m_table.Clear();
}
