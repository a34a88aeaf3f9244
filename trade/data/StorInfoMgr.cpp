/*
 * Fills two in-memory tables from server answers and answers lookups on them by id, code or text.
 * LoadFromServer queries a table and hands it to TakeServerTable; ParseTable and ParseNode empty
 * the manager first and then add record by record, so a parse replaces the content whole. The
 * records are owned by m_list, and m_index points at the same objects. The warehouses must be
 * filled before the cities, because AddIfStored asks the warehouse list while a city answer is
 * being read.
 */
#include "StorInfoMgr.h"

#include "AlmHtmQuery.h"

namespace {
typedef ZYNS::CAutoLock AutoLock;

// The warehouse columns in the order of the positional form.
const char* const kStorColumns[] = {"is_take", "zip_code", "fax",      "link_man",  "tel",
                                    "stor_id", "use_variety_type", "addr", "stor_name", "city_code"};
// Pairs with kStorColumns index by index, so both arrays must change together. ParseNode also
// takes the index as the cell number: is_take is cell 0 and city_code is cell 9.
std::string StorInfo::*const kStorFields[] = {&StorInfo::is_take, &StorInfo::zip_code, &StorInfo::fax,
                                              &StorInfo::link_man, &StorInfo::tel, &StorInfo::stor_id,
                                              &StorInfo::use_variety_type, &StorInfo::addr, &StorInfo::stor_name,
                                              &StorInfo::city_code};
}  // namespace

CStorInfoMgr& CStorInfoMgr::GetInstance() {
  static CStorInfoMgr instance;
  return instance;
}

bool CStorInfoMgr::LoadFromServer() {
  CResultTable table;
  return TakeServerTable(QueryTable(Req100601{}, "100601", table), table);
}

void CStorInfoMgr::Add(std::unique_ptr<StorInfo> info) {
  // The key and the pointer are read before the move, which leaves info null. With a repeated
  // stor_id the index goes on to the later record while the list keeps both.
  m_index[info->stor_id] = info.get();
  m_list.push_back(std::move(info));
}

void CStorInfoMgr::ParseTable(const CResultTable& table) {
  AutoLock lock(m_lock.Get());
  // Clear takes the lock a second time on this thread, so the lock has to be re-entrant.
  Clear();
  for (int r = 0; r < table.GetRowCount(); ++r) {
    auto info = std::make_unique<StorInfo>();
    for (int c = 0; c < 10; ++c) (*info).*kStorFields[c] = table.GetString(r, kStorColumns[c]);
    Add(std::move(info));
  }
}

void CStorInfoMgr::ParseNode(const CResultNode& node) {
  AutoLock lock(m_lock.Get());
  Clear();
  // The rows sit in the second child. A node with fewer than two items leaves the manager empty,
  // as Clear has already run.
  if (node.GetItemCount() < 2) return;
  CResultNode rows = node.GetChild(1);
  for (int i = 0; i < rows.GetItemCount(); ++i) {
    auto info = std::make_unique<StorInfo>();
    for (int c = 0; c < 10; ++c) (*info).*kStorFields[c] = rows.GetSubCell(i, c);
    Add(std::move(info));
  }
}

StorInfo CStorInfoMgr::GetStorInfo(const std::string& id) const {
  AutoLock lock(m_lock.Get());
  auto it = m_index.find(id);
  return it == m_index.end() ? StorInfo() : *it->second;
}

std::string CStorInfoMgr::GetStorName(const std::string& id) const { return GetStorInfo(id).stor_name; }

bool CStorInfoMgr::HasCity(const std::string& text) const {
  AutoLock lock(m_lock.Get());
  // A substring test: the text "75" is found in a city_code of "0755", and an empty text matches
  // as soon as there is one warehouse.
  for (const auto& s : m_list)
    if (s->city_code.find(text) != std::string::npos) return true;
  return false;
}

void CStorInfoMgr::Lock(bool take) {
  if (take)
    ZYNS::CAutoLock::Lock(m_lock.Get());
  else
    ZYNS::CAutoLock::UnLock(m_lock.Get());
}

void CStorInfoMgr::Clear() {
  AutoLock lock(m_lock.Get());
  m_index.clear();
  m_list.clear();
}

CCityInfoMgr& CCityInfoMgr::GetInstance() {
  static CCityInfoMgr instance;
  return instance;
}

bool CCityInfoMgr::LoadFromServer() {
  CResultTable table;
  return TakeServerTable(QueryTable(Req100701{}, "100701", table), table);
}

void CCityInfoMgr::AddIfStored(const CityInfo& info) {
  if (!CStorInfoMgr::GetInstance().HasCity(info.city_code)) return;
  // Held by unique_ptr, so the address put in the index stays good when the vector grows.
  m_list.push_back(std::make_unique<CityInfo>(info));
  m_index[info.city_code] = m_list.back().get();
}

void CCityInfoMgr::ParseTable(const CResultTable& table) {
  AutoLock lock(m_lock.Get());
  Clear();
  for (int r = 0; r < table.GetRowCount(); ++r)
    AddIfStored({table.GetString(r, "city_code"), table.GetString(r, "city_name"), table.GetString(r, "all_stor_id"),
                 table.GetString(r, "stor_id_default")});
}

void CCityInfoMgr::ParseNode(const CResultNode& node) {
  AutoLock lock(m_lock.Get());
  Clear();
  for (int i = 0; i < node.GetItemCount(); ++i)
    AddIfStored({node.GetSubCell(i, 0), node.GetSubCell(i, 1), node.GetSubCell(i, 2), node.GetSubCell(i, 3)});
}

std::optional<CityInfo> CCityInfoMgr::FindCity(const std::string& code) const {
  AutoLock lock(m_lock.Get());
  auto it = m_index.find(code);
  if (it == m_index.end()) return std::nullopt;
  return *it->second;
}

std::string CCityInfoMgr::GetCityName(const std::string& code) const {
  const std::optional<CityInfo> c = FindCity(code);
  return c ? c->city_name : std::string();
}

std::vector<CityInfo> CCityInfoMgr::GetList() const {
  AutoLock lock(m_lock.Get());
  std::vector<CityInfo> out;
  out.reserve(m_list.size());
  for (const auto& c : m_list) out.push_back(*c);
  return out;
}

void CCityInfoMgr::Lock(bool take) {
  if (take)
    ZYNS::CAutoLock::Lock(m_lock.Get());
  else
    ZYNS::CAutoLock::UnLock(m_lock.Get());
}

void CCityInfoMgr::Clear() {
  AutoLock lock(m_lock.Get());
  m_index.clear();
  m_list.clear();
}
