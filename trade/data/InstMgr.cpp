/*
 * Holds the instrument table and answers lookups on it by code. Both parsers empty the table and
 * refill it under one hold of the lock, keeping spot and deferred instruments only, so a locked
 * reader does not meet a half-filled table. They call Clear and AddInst, which take the same lock
 * again, so it has to allow re-entry by its holder. The getters share Find and differ in what they
 * return for an unknown instrument.
 */
#include "InstMgr.h"

#include <cmath>
#include <cstdlib>

#include "AlmHtmQuery.h"
#include "GlobalFunc.h"


namespace {
typedef ZYNS::CAutoLock Lock;
double Number(const std::string& s) { return strtod(s.c_str(), nullptr); }
}  // namespace

bool CInstMgr::LoadFromServer() {
  CResultTable table;
  return TakeServerTable(QueryTable(Req100201{}, "100201", table), table);
}

// Needs the variety type and measure unit set first. A measure unit of 1000 becomes 1 for variety
// type 2 and stays 1000 for the others.
void CInstMgr::Derive(ProdCodeInfo& info) {
  info.dUnit = info.nVarietyType == 2 ? info.dMeasureUnit / 1000.0 : info.dMeasureUnit;
}

void CInstMgr::ParseTable(const CResultTable& table) {
  Lock lock(m_lock.Get());
  Clear();
  for (int r = 0; r < table.GetRowCount(); ++r) {
    ProdCodeInfo info;
    info.nMarket = global_func::ParseMarketId(table.GetString(r, "market_id"));
    if (info.nMarket != MARKET_SPOT && info.nMarket != MARKET_DEFER) continue;
    info.insInfo = InsInfo(table.GetString(r, "prod_code"), 1);
    info.strName = table.GetString(r, "prod_name");
    info.dTick = table.GetDouble(r, "tick");
    info.dUpperLimit = Number(table.GetString(r, "upper_limit_value"));
    info.dLowerLimit = Number(table.GetString(r, "lower_limit_value"));
    info.strExchUnit = table.GetString(r, "exch_unit");
    info.strVarietyId = table.GetString(r, "variety_id");
    info.nActive = table.GetString(r, "active_flag") == "1" ? 1 : 0;
    info.dMeasureUnit = Number(table.GetString(r, "measure_unit"));
    info.nVarietyType = global_func::ParseVarietyType(table.GetString(r, "variety_type"));
    Derive(info);
    AddInst(info);
  }
}

// Reads the same fields as ParseTable, but by cell position, so the indexes must match the order
// in which the node's cells are stored.
void CInstMgr::ParseNode(const CResultNode& node) {
  Lock lock(m_lock.Get());
  Clear();
  for (int i = 0; i < node.GetItemCount(); ++i) {
    ProdCodeInfo info;
    info.nMarket = global_func::ParseMarketId(node.GetSubCell(i, 10));
    if (info.nMarket != MARKET_SPOT && info.nMarket != MARKET_DEFER) continue;
    info.insInfo = InsInfo(node.GetSubCell(i, 0), 1);
    info.strName = node.GetSubCell(i, 1);
    info.nVarietyType = global_func::ParseVarietyType(node.GetSubCell(i, 2));
    info.strVarietyId = node.GetSubCell(i, 3);
    info.dTick = Number(node.GetSubCell(i, 4));
    info.dUpperLimit = Number(node.GetSubCell(i, 5));
    info.dLowerLimit = Number(node.GetSubCell(i, 6));
    info.nActive = node.GetSubCell(i, 7) == "1" ? 1 : 0;
    info.strExchUnit = node.GetSubCell(i, 8);
    info.dMeasureUnit = Number(node.GetSubCell(i, 9));
    Derive(info);
    AddInst(info);
  }
}

// The caller must hold the lock. Exchange types 0 and 1 reach the same record, because the table
// is keyed by code alone.
const ProdCodeInfo* CInstMgr::Find(const InsInfo& ins) const {
  if (ins.nExchType != 0 && ins.nExchType != 1) return nullptr;
  auto it = m_table.find(ins.strCode);
  return it == m_table.end() ? nullptr : &it->second;
}

const ProdCodeInfo* CInstMgr::FindInst(const InsInfo& ins) const {
  Lock lock(m_lock.Get());
  // The lock ends on return while the pointer still refers into the map, so it must not be kept
  // across a Clear or a reload.
  return Find(ins);
}

// For an unknown instrument out keeps its old value, so the result has to be checked;
// GetMeasureUnit works the same way.
bool CInstMgr::GetTick(double& out, const InsInfo& ins) const {
  Lock lock(m_lock.Get());
  const ProdCodeInfo* p = Find(ins);
  if (p) out = p->dTick;
  return p != nullptr;
}

int CInstMgr::GetInstType(const InsInfo& ins) const {
  Lock lock(m_lock.Get());
  const ProdCodeInfo* p = Find(ins);
  return p ? p->nMarket : MARKET_NONE;
}

bool CInstMgr::GetMeasureUnit(double& out, const InsInfo& ins, bool derived) const {
  Lock lock(m_lock.Get());
  const ProdCodeInfo* p = Find(ins);
  if (p) out = derived ? p->dUnit : p->dMeasureUnit;
  return p != nullptr;
}

int CInstMgr::ToHands(int quantity, const InsInfo& ins) const {
  Lock lock(m_lock.Get());
  const ProdCodeInfo* p = Find(ins);
  if (!p) return 0;
  // The unit is rounded to a whole number and the division drops the remainder: 2500 at unit 1000
  // gives 2 hands. A unit below 0.5 rounds to 0 and gives 0 instead of dividing by zero.
  const long unit = std::lround(p->dMeasureUnit);
  return unit == 0 ? 0 : static_cast<int>(quantity / unit);
}

int CInstMgr::ToQuantity(int hands, const InsInfo& ins) const {
  Lock lock(m_lock.Get());
  const ProdCodeInfo* p = Find(ins);
  // Here the unit keeps its fraction, and adding 0.5 before the cut rounds non-negative results to
  // the nearest: 3 hands at 0.5 make 1.5, returned as 2.
  return p ? static_cast<int>(hands * p->dMeasureUnit + 0.5) : 0;
}

std::string CInstMgr::GetInstName(const InsInfo& ins) const {
  Lock lock(m_lock.Get());
  const ProdCodeInfo* p = Find(ins);
  return p ? p->strName : ins.strCode;
}

void CInstMgr::GetInstList(std::vector<InsInfo>& out, int exchType, int market) const {
  GetMatchInst(out, exchType, market, std::string());
}

// Appends to out without emptying it, in code order. MARKET_NONE and an empty text each switch
// their filter off.
void CInstMgr::GetMatchInst(std::vector<InsInfo>& out, int exchType, int market, const std::string& text) const {
  if (exchType != 0 && exchType != 1) return;
  Lock lock(m_lock.Get());
  for (const auto& kv : m_table) {
    if (market != MARKET_NONE && kv.second.nMarket != market) continue;
    if (!text.empty() && !global_func::ContainsNoCase(kv.first, text)) continue;
    out.push_back(kv.second.insInfo);
  }
}

void CInstMgr::Clear() {
  Lock lock(m_lock.Get());
  // Ends the life of every record pointer handed out so far.
  m_table.clear();
}

void CInstMgr::AddInst(const ProdCodeInfo& info) {
  if (info.insInfo.nExchType != 1) return;
  Lock lock(m_lock.Get());
  m_table.emplace(info.insInfo.strCode, info);
}
