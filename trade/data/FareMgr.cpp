/*
 * Keeps the customer's fee rates in two lists, b and m, and prices an order from them. Load
 * fetches the tables and Rebuild replaces the lists under the lock. CalcOrderCost then chooses fee
 * codes by market, kind and direction, looks each code up in both lists and turns the rates into
 * amounts. Until a load has succeeded no rate is found, and the parts that depend on rates stay 0.
 */
#include "FareMgr.h"

#include <cstdlib>

#include "GlobalFunc.h"
#include "TradeHandler.h"
#include "InstMgr.h"
#include "RefTrans.h"
#include "TradeContext.h"


namespace {
typedef ZYNS::CAutoLock Lock;
const double kFeeEpsilon = 0.00000001;
}  // namespace

std::string CFareTemplateMgr::GetLargeSideGroup(const OrderCommon& order) const {
  Lock lock(m_lock.Get());
  for (const FareTemplateInfo& g : m_groups)
    if (g.insInfo == order.insInfo) return g.strGroupId;
  return std::string();
}

FareInfo CFareTemplateMgr::FindFare(const OrderCommon& order, const std::string& fareType, int list) const {
  Lock lock(m_lock.Get());
  // Only the code is compared here, while GetLargeSideGroup compares the exchange type too.
  for (const FareInfo& f : list == LIST_M ? m_mList : m_bList)
    if (f.insInfo.strCode == order.insInfo.strCode && f.strFareType == fareType) return f;
  FareInfo none;
  // The empty fee type is the not-found mark that CalcFeePair tests.
  none.strFareType.clear();
  return none;
}

// The large-side groups stay; only Rebuild replaces them.
void CFareTemplateMgr::Clear() {
  Lock lock(m_lock.Get());
  m_bList.clear();
  m_mList.clear();
}

void CFareTemplateMgr::Rebuild(const CResultTable& fares, const CResultTable& groups) {
  Lock lock(m_lock.Get());
  m_groups.clear();
  for (int r = 0; r < groups.GetRowCount(); ++r)
    m_groups.push_back({InsInfo(groups.GetString(r, "prod_code"), 1), groups.GetString(r, "group_id")});
  m_bList.clear();
  m_mList.clear();
  for (int r = 0; r < fares.GetRowCount(); ++r) {
    FareInfo f;
    f.insInfo = InsInfo(fares.GetString(r, "prod_code"), 1);
    f.strFareType = fares.GetString(r, "fare_type");
    f.nMode = global_func::GetFareModeIndex(fares.GetString(r, "fare_mode"));
    f.dValue = strtod(fares.GetString(r, "fare_value").c_str(), nullptr);
    (fares.GetString(r, "fare_model_type") == "1" ? m_mList : m_bList).push_back(f);
  }
}

bool CFareMgr::Load() {
  Req204101 req;
  Rsp204101 rsp;
  // The query runs before Rebuild takes the lock, so readers are not held up while the server
  // answers.
  if (gTradeHandler.QueryFare(req, rsp, 2) != 0) return false;
  Rebuild(rsp.fare_info, rsp.largeside_inst_group);
  return true;
}

// The mode decides what the rate multiplies. With rate 2, 3 lots and unit 1000, mode 1 gives 6000
// and mode 2 gives 6, each plus the epsilon. A zero rate returns exactly 0, without the epsilon.
double CFareMgr::CalcFee(double turnover, double unit, int amount, const FareInfo& fare) {
  if (global_func::IsZero(fare.dValue)) return 0.0;
  double fee = 0.0;
  switch (fare.nMode) {
    case 0: fee = fare.dValue * turnover; break;
    case 1: fee = fare.dValue * amount * unit; break;
    case 2: fee = fare.dValue * amount; break;
    default: break;
  }
  return fee + kFeeEpsilon;
}

void CFareMgr::CalcFeePair(CostPair& out, double unit, double turnover, int amount, const FareInfo& b,
                           const FareInfo& m) {
  // A missing rate leaves its part as it was, which is 0 for a fresh CostPair.
  if (!b.strFareType.empty()) out.b = CalcFee(turnover, unit, amount, b);
  if (!m.strFareType.empty()) out.m = CalcFee(turnover, unit, amount, m);
}

void CFareMgr::PairFrom(CostPair& out, const OrderCommon& order, const char* code, double unit,
                        double turnover) const {
  CalcFeePair(out, unit, turnover, order.nAmount, FindFare(order, code, LIST_B), FindFare(order, code, LIST_M));
}

bool CFareMgr::CalcOrderCost(CostPair costs[3], const OrderCommon& order) const {
  const TradeType& t = order.tradeType;
  if (!t.IsValid()) return false;
  const ProdCodeInfo* inst = gInstMgr.FindInst(order.insInfo);
  // An unknown instrument still counts as success, with the costs left untouched; only an invalid
  // trade type returns false.
  if (!inst) return true;
  const double unit = inst->dUnit;
  // With unit 1000, 2 lots at 400.5 make a turnover of 801000.
  const double turnover = unit * order.nAmount * order.dPrice;
  CostPair& fee = costs[0];
  CostPair& margin = costs[1];
  CostPair& extra = costs[2];
  switch (inst->nMarket) {
    case MARKET_DEFER:
      // Deferred orders of kinds other than 9 and 3 add no cost here.
      if (t.nKind == 9) {
        PairFrom(margin, order, t.nDirection == TradeType::DIR_SELL ? "105" : "125", unit, turnover);
        if (t.nDirection == TradeType::DIR_BUY) PairFrom(extra, order, "108", unit, turnover);
      } else if (t.nKind == 3) {
        PairFrom(margin, order, t.IsLongSide() ? "105" : "125", unit, turnover);
        PairFrom(fee, order, "103", unit, turnover);
      }
      break;
    case MARKET_SPOT:
      if (t.nDirection == TradeType::DIR_BUY) {
        // A spot purchase is paid in full, so the whole turnover stands in the margin slot and m
        // stays 0.
        margin.b = turnover;
        PairFrom(fee, order, "101", unit, turnover);
        if (inst->nVarietyType == 3) PairFrom(extra, order, "106", unit, turnover);
      } else {
        PairFrom(fee, order, "102", unit, turnover);
      }
      break;
    case MARKET_FORWARD:
      PairFrom(margin, order, "105", unit, turnover);
      PairFrom(fee, order, "103", unit, turnover);
      break;
    default:
      break;
  }
  return true;
}
