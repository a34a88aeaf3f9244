/*
 * Holds one customer's funds, risk, positions, storage and margin groups, and revalues positions
 * as prices move. Server answers are parsed into the maps and structs, each guarded by its own
 * mutex, and messages then tell the rest of the program to read again. A quotation updates the
 * floating surplus of the matching position, then the total, and queues new risk and fund
 * requests. Locks nest in one order only: the fund mutex may be held while the position mutexes
 * are taken, so never take it while holding one of those.
 */
#include "CustomInfo.h"

#include <windows.h>

#include <cstdlib>

#include "CacheReq.h"
#include "GlobalMsg.h"
#include "InstMgr.h"
#include "QuotationMgr.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "TradeType.h"
#include "VarietyMgr.h"
#include "ZYControlsApp.h"


namespace {
const double kTolerance = 0.001;

// Text that does not start with a number, an empty one included, gives 0.
double Num(const std::string& text) { return strtod(text.c_str(), nullptr); }

// The caller holds the risk mutex. Unlike the other figures, risk_degree2 goes to -999 and not to
// 0.
void ResetRisk(RiskInfo& r) {
  r.risk_degree = 0;
  r.risk_degree2 = -999.0;
  r.debt_call = r.risk_curr_can_use = r.risk_deg_yda = r.debt_call_yda = r.risk_days = 0;
}

// Sides without an amount are left out because UpdateSurplus skips them, so their floatSurplus may
// be out of date. The caller holds the map's mutex.
double SideSum(const PosiMap& map) {
  double sum = 0;
  for (const auto& [key, p] : map) {
    if (p.longSide.amount > 0) sum += p.longSide.floatSurplus;
    if (p.shortSide.amount > 0) sum += p.shortSide.floatSurplus;
  }
  return sum;
}

// One side of a deferred-position row; the columns differ only in "long"/"short".
void ReadSide(PosiSide& side, const CResultTable& t, int row, const std::string& ls) {
  // With ls as "long" this reads td_long_amt, and the usable amount comes from td_can_use_long.
  side.amount = t.GetInt(row, "td_" + ls + "_amt");
  if (side.amount < 0) side.amount = 0;
  side.canUse = t.GetInt(row, "td_can_use_" + ls);
  side.openAvgPrice = t.GetDouble(row, "td_" + ls + "_open_avg_price");
  side.posiAvgPrice = t.GetDouble(row, "td_" + ls + "_posi_avg_price");
  side.margin = t.GetDouble(row, "td_" + ls + "_margin");
  side.todayOpen = t.GetInt(row, "td_day_open_" + ls);
  // Keeps old plus today's equal to the amount: with 5 held and 8 opened today the old part would
  // be -3, so it becomes 0 and today's part 5.
  side.oldAmount = side.amount - side.todayOpen;
  if (side.oldAmount < 0) {
    side.oldAmount = 0;
    side.todayOpen = side.amount;
  }
}
}  // namespace

void CCustomInfoBase::Post(unsigned msg, long wp) const { ZYNS::clibc_mgr.Broadcast(msg, wp, 0, true); }

double CCustomInfoBase::CalcFloatSurplus(double price, double cost, int amount, double unit, bool bLong) {
  // An instrument the table does not know keeps unit -1: no made-up figure.
  if (price <= 0 || cost <= 0 || unit < 0) return 0;
  // Gains have the opposite sign on the two sides: 2 lots with unit 100, cost 9.5 and price 10
  // give 100 when long and -100 when short.
  const double diff = bLong ? price - cost : cost - price;
  const double result = amount * diff * unit;
  // Rounding leftovers within 0.001 of zero become a plain 0, so a flat position shows no tiny
  // gain or loss.
  return (result > -kTolerance && result < kTolerance) ? 0 : result;
}

void CCustomInfoBase::UpdateSurplus(PosiInfo& posi, double price) {
  // OnQuotation compares the next price with this one. When posi sits in a shared map, the caller
  // must hold that map's mutex.
  posi.lastPrice = price;
  for (PosiSide* side : {&posi.longSide, &posi.shortSide}) {
    if (side->amount <= 0) continue;
    const double cost = side->GetCostPrice();
    side->floatSurplus = CalcFloatSurplus(price, cost, side->amount, posi.unit, side->bLong);
  }
}

// Each block releases its mutex before the next is taken, so this never holds two at once and
// cannot clash with the nested locking in UpdateTotalSurplus.
void CCustomInfoBase::Clear() {
  {
    std::lock_guard<std::mutex> l(m_storageMutex);
    m_storage.clear();
  }
  {
    std::lock_guard<std::mutex> l(m_deferMutex);
    m_deferPosi.clear();
  }
  {
    std::lock_guard<std::mutex> l(m_forwardMutex);
    m_forwardPosi.clear();
  }
  {
    std::lock_guard<std::mutex> l(m_marginMutex);
    m_marginGroups.clear();
  }
  {
    std::lock_guard<std::mutex> l(m_fundMutex);
    m_fund = FundInfo();
  }
  std::lock_guard<std::mutex> l(m_riskMutex);
  ResetRisk(m_risk);
}

void CCustomInfoBase::ParseFund(const FundBlock& f) {
  std::lock_guard<std::mutex> l(m_fundMutex);
  m_fund.curr_bal = Num(f.curr_bal);
  m_fund.curr_can_use = Num(f.curr_can_use);
  m_fund.exch_froz_bal = Num(f.exch_froz_bal);
  m_fund.curr_can_get = Num(f.curr_can_get);
  m_fund.posi_margin = Num(f.posi_margin);
  // For other customers the answer's figure is ignored and the one computed by UpdateTotalSurplus
  // stays.
  if (gTradeContext.IsSpdCust()) m_fund.float_surplus = Num(f.float_surplus);
}

void CCustomInfoBase::ParseRisk(const Rsp309901& r) {
  std::lock_guard<std::mutex> l(m_riskMutex);
  m_risk.risk_degree = Num(r.risk_degree);
  m_risk.risk_degree2 = Num(r.risk_degree2);
  m_risk.risk_grade = r.risk_grade;
  m_risk.debt_call = Num(r.debt_call);
  m_risk.risk_curr_can_use = Num(r.risk_curr_can_use);
  m_risk.risk_deg_yda = Num(r.risk_deg_yda);
  m_risk.debt_call_yda = Num(r.debt_call_yda);
  m_risk.risk_days = Num(r.risk_days);
}

void CCustomInfoBase::OnRiskAnswer(const Rsp309901& rsp) {
  ParseRisk(rsp);
  Post(global_msg::risk_degree_change, 0);
}

void CCustomInfoBase::ParseMarginGroups(const CResultTable& t) {
  std::lock_guard<std::mutex> l(m_marginMutex);
  m_marginGroups.clear();
  for (int row = 0; row < t.GetRowCount(); ++row) {
    const std::string id = t.GetString(row, "ls_group_id");
    // A group's long and short rows share one entry: the first row creates it, the second finds it
    // and fills the other pair. Any long_short other than "1" counts as short.
    MarginGroup& g = m_marginGroups[id];
    g.ls_group_id = id;
    MarginPair& pair = t.GetString(row, "long_short") == "1" ? g.longPair : g.shortPair;
    pair.sum_b_margin = t.GetDouble(row, "sum_b_margin");
    pair.sum_m_margin = t.GetDouble(row, "sum_m_margin");
  }
}

void PosiInfo::Reset() {
  // A negative unit marks an unknown one, for which CalcFloatSurplus answers 0. insInfo must be
  // set before this call, as both sides copy it; their amounts are not touched.
  unit = -1.0;
  lastPrice = 0.0;
  longSide.insInfo = shortSide.insInfo = insInfo;
  longSide.bLong = true;
  shortSide.bLong = false;
}

void CCustomInfoBase::ParseDeferPosi(const CResultTable& t) {
  // Built aside and swapped in at the end, so readers see the old map or the new one, never a
  // partial one, and no position mutex is held during the instrument and quotation lookups.
  PosiMap built;
  for (int row = 0; row < t.GetRowCount(); ++row) {
    const std::string code = t.GetString(row, "td_prod_code");
    if (code.empty()) continue;
    const InsInfo key(code, m_nExchType);
    PosiInfo& p = built[key];
    // Starts afresh on every row, so of two rows with the same code the later one stands.
    p = PosiInfo(key);
    double unit = -1;
    if (gInstMgr.GetMeasureUnit(unit, key, true)) p.unit = unit;
    ReadSide(p.longSide, t, row, "long");
    ReadSide(p.shortSide, t, row, "short");
    QtCommon qt;
    qt.insInfo = key;
    if (gQuotationMgr.GetQuotation(qt)) UpdateSurplus(p, qt.last);
  }
  {
    std::lock_guard<std::mutex> l(m_deferMutex);
    m_deferPosi.swap(built);
  }
  // Must come after the block above has released the mutex: the total is summed under m_deferMutex
  // again, and a std::mutex cannot be locked twice by one thread.
  UpdateTotalSurplus();
}

void CCustomInfoBase::ParseStorage(const CResultTable& t) {
  std::lock_guard<std::mutex> l(m_storageMutex);
  m_storage.clear();
  for (int row = 0; row < t.GetRowCount(); ++row) {
    // The map is keyed by variety name with type 1, not by the row's variety id, so lookups must
    // pass the same kind of key.
    const InsInfo key(gVarietyMgr.GetVarietyName(t.GetString(row, "s_variety_id")), 1);
    StorageInfo& s = m_storage[key];
    s.insInfo = key;
    s.s_curr_amt = t.GetInt(row, "s_curr_amt");
    s.s_can_use_amt = t.GetInt(row, "s_can_use_amt");
    s.s_entr_sell_amt = t.GetInt(row, "s_entr_sell_amt");
    s.s_offset_froz = t.GetInt(row, "s_offset_froz");
  }
}

double CCustomInfoBase::CalcTotalSurplus() const {
  double sum = 0;
  {
    std::lock_guard<std::mutex> l(m_deferMutex);
    sum += SideSum(m_deferPosi);
  }
  std::lock_guard<std::mutex> l(m_forwardMutex);
  return sum + SideSum(m_forwardPosi);
}

void CCustomInfoBase::UpdateTotalSurplus() {
  if (!gTradeContext.IsSpdCust()) {
    std::lock_guard<std::mutex> l(m_fundMutex);
    // Takes both position mutexes, one after the other, while the fund mutex is held. This sets
    // the lock order for the whole class.
    m_fund.float_surplus = CalcTotalSurplus();
  }
  Post(global_msg::change_total_surplus, 0);
}

void CCustomInfoBase::OnQuotation(QtCommon qt) {
  const int market = gInstMgr.GetInstType(qt.insInfo);
  // Only types 1 and 2 have a position map; quotations of other instruments end here.
  PosiMap* map = market == 1 ? &m_deferPosi : market == 2 ? &m_forwardPosi : nullptr;
  if (!map) return;
  std::mutex& mutex = market == 1 ? m_deferMutex : m_forwardMutex;
  PosiInfo copy;
  bool revalued = false;
  {
    std::lock_guard<std::mutex> l(mutex);
    auto it = map->find(qt.insInfo);
    // Compares with the price last used for valuing, so small steps add up: from 400, a move to
    // 400.0005 is skipped, but a later 400.0015 is valued.
    if (it != map->end() && (it->second.lastPrice - qt.last > kTolerance || qt.last - it->second.lastPrice > kTolerance)) {
      UpdateSurplus(it->second, qt.last);
      copy = it->second;
      revalued = true;
    }
  }
  // Everything below runs with the position mutex released, because UpdateTotalSurplus takes it
  // again.
  if (!revalued) return;
  gWorkCache.AddWork(CCacheReqRisk::WORK_ID, new CCacheReqRisk, 60);
  if (gTradeContext.IsSpdCust())
    gWorkCache.AddWork(CCacheReqFund::WORK_ID, new CCacheReqFund, gSettingMgr.GetFundRefreshInterval());
  UpdateTotalSurplus();
  // Receivers get a pointer to a local copy. It is valid only until this function returns, so they
  // must not keep it.
  ZYNS::clibc_mgr.Broadcast(global_msg::change_surplus, reinterpret_cast<WPARAM>(&copy), 0, false);
}

FundInfo CCustomInfoBase::GetFund() const {
  std::lock_guard<std::mutex> l(m_fundMutex);
  return m_fund;
}

RiskInfo CCustomInfoBase::GetRisk() const {
  std::lock_guard<std::mutex> l(m_riskMutex);
  return m_risk;
}

// Returns a copy, so the caller can walk it without a lock while answers and quotations go on
// changing the original.
PosiMap CCustomInfoBase::GetDeferPosiMap() const {
  std::lock_guard<std::mutex> l(m_deferMutex);
  return m_deferPosi;
}

PosiMap CCustomInfoBase::GetForwardPosiMap() const {
  std::lock_guard<std::mutex> l(m_forwardMutex);
  return m_forwardPosi;
}

StorageMap CCustomInfoBase::GetStorageMap() const {
  std::lock_guard<std::mutex> l(m_storageMutex);
  return m_storage;
}

// posi brings the key in its insInfo and is overwritten as a whole when found; otherwise it stays
// as it was. The map is passed by reference and read only once its mutex is held.
bool CCustomInfoBase::FindIn(const PosiMap& map, std::mutex& mutex, PosiInfo& posi) {
  std::lock_guard<std::mutex> l(mutex);
  auto it = map.find(posi.insInfo);
  if (it == map.end()) return false;
  posi = it->second;
  return true;
}

bool CCustomInfoBase::GetDeferPosi(PosiInfo& posi) const { return FindIn(m_deferPosi, m_deferMutex, posi); }
bool CCustomInfoBase::GetForwardPosi(PosiInfo& posi) const { return FindIn(m_forwardPosi, m_forwardMutex, posi); }

bool CCustomInfoBase::GetPosi(PosiInfo& posi) const {
  if (!gInstMgr.FindInst(posi.insInfo)) return false;
  const int market = gInstMgr.GetInstType(posi.insInfo);
  if (market == 1) return GetDeferPosi(posi);
  if (market == 2) return GetForwardPosi(posi);
  return false;
}

bool CCustomInfoBase::GetCanUsePosi(int& out, const InsInfo& ins, bool bLong) const {
  PosiInfo p;
  p.insInfo = ins;
  // Deferred positions win over forward ones. When neither map has the instrument, out is left
  // untouched.
  if (!GetDeferPosi(p) && !GetForwardPosi(p)) return false;
  out = bLong ? p.longSide.canUse : p.shortSide.canUse;
  return true;
}

int CCustomInfoBase::GetCanUseOfSide(const OrderCommon& order, bool bLong) const {
  PosiInfo p;
  p.insInfo = order.insInfo;
  // Looks at deferred positions only. The 0 for a missing position cannot be told from a position
  // with nothing usable.
  if (!GetDeferPosi(p)) return 0;
  return bLong ? p.longSide.canUse : p.shortSide.canUse;
}

bool CCustomInfoBase::GetStorageCanUse(int& out, const InsInfo& variety) const {
  std::lock_guard<std::mutex> l(m_storageMutex);
  auto it = m_storage.find(variety);
  if (it == m_storage.end()) return false;
  out = it->second.s_can_use_amt;
  return true;
}

double CCustomInfoBase::GetStorageUsable(const InsInfo& variety) const {
  int v = 0;
  return GetStorageCanUse(v, variety) ? v : 0;
}

double CCustomInfoBase::GetStorageOffsetFrozen(const InsInfo& variety) const {
  std::lock_guard<std::mutex> l(m_storageMutex);
  auto it = m_storage.find(variety);
  // The sign is turned: a stored 5 comes back as -5.
  return it == m_storage.end() ? 0 : -static_cast<double>(it->second.s_offset_froz);
}

bool CCustomInfoBase::GetMarginGroup(const std::string& id, MarginGroup& out) const {
  std::lock_guard<std::mutex> l(m_marginMutex);
  auto it = m_marginGroups.find(id);
  if (it == m_marginGroups.end()) return false;
  out = it->second;
  return true;
}

void CCustomInfo::Clear() {
  // The base figures go first, under their own mutexes; the kept answers have a separate one.
  CCustomInfoBase::Clear();
  std::lock_guard<std::mutex> l(m_answerMutex);
  m_lastFund = Rsp102001();
  m_lastPosi = Rsp102000();
  m_lastStorage = Rsp102002();
}

void CCustomInfo::OnFundAnswer(const Rsp102001& rsp) {
  {
    // The whole answer is kept under its own mutex, which is released before the parsing takes
    // others. The message goes out last, so a receiver reading the funds finds the new figures.
    std::lock_guard<std::mutex> l(m_answerMutex);
    m_lastFund = rsp;
  }
  ParseFund(rsp);
  Post(global_msg::update_cust_fund, m_nExchType);
}

void CCustomInfo::OnPosiAnswer(const Rsp102000& rsp) {
  {
    std::lock_guard<std::mutex> l(m_answerMutex);
    m_lastPosi = rsp;
  }
  // Margin groups come first because ParseDeferPosi already broadcasts the surplus change, and its
  // receivers should find the new groups by then.
  ParseMarginGroups(rsp.ls_margin);
  ParseDeferPosi(rsp.defer);
  Post(global_msg::update_posi, m_nExchType);
}

void CCustomInfo::OnStorageAnswer(const Rsp102002& rsp) {
  {
    std::lock_guard<std::mutex> l(m_answerMutex);
    m_lastStorage = rsp;
  }
  ParseStorage(rsp.storage);
  Post(global_msg::update_store, m_nExchType);
}

// Before the first answer and after Clear this is a default-built one.
Rsp102001 CCustomInfo::GetLastFundAnswer() const {
  std::lock_guard<std::mutex> l(m_answerMutex);
  return m_lastFund;
}

Rsp102000 CCustomInfo::GetLastPosiAnswer() const {
  std::lock_guard<std::mutex> l(m_answerMutex);
  return m_lastPosi;
}

Rsp102002 CCustomInfo::GetLastStorageAnswer() const {
  std::lock_guard<std::mutex> l(m_answerMutex);
  return m_lastStorage;
}
