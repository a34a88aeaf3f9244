// The maximum order quantity of the account cache and the storage substitute it sells from.
#include <algorithm>
#include <cmath>

#include "CustomInfo.h"
#include "TradeContext.h"
#include "FareMgr.h"
#include "GlobalFunc.h"
#include "InstMgr.h"
#include "TradeType.h"
#include "VarietyMgr.h"

namespace {
// Well above the 0.00000001 that CalcFee adds, so a cost made of that addition alone still counts
// as zero.
const double kZero = 0.000001;

bool IsZero(double v) { return std::fabs(v) < kZero; }
double Sum(const CostPair& p) { return p.b + p.m; }
// Cuts toward zero, so a part of a lot does not count: 2.9 gives 2.
int Whole(double v) { return static_cast<int>(v); }
}  // namespace

std::string CSubVarietyMgr::GetSubstitute(const OrderCommon& order) const {
  // Sequence "1" has priority; "2" is tried only when the first has no name or no usable storage.
  for (const char* seq : {"1", "2"}) {
    const std::string name = FindSubstitute(order, seq);
    int usable = 0;
    if (!name.empty() && gCustomInfo.GetStorageCanUse(usable, InsInfo(name, 1)) && usable > 0) return name;
  }
  return std::string();
}

// Expects an order of one lot, so that the costs are per lot and dividing by them gives lots.
void CCustomInfoBase::MaxAmountByFund(int& r, OrderCommon& order, double usable) const {
  CostPair costs[3];
  const CSGEFareMgr* fares = global_func::GetFareMgr(1);
  if (!fares || !fares->CalcOrderCost(costs, order)) {
    r = 0;
    return;
  }
  const CostPair &fee = costs[0], &margin = costs[1], &extra = costs[2];
  const TradeType& t = order.tradeType;
  const bool buy = t.nDirection == TradeType::DIR_BUY;
  MarginGroup group;
  const std::string id = t.nKind == 3 ? fares->GetLargeSideGroup(order) : std::string();
  if (!id.empty() && GetMarginGroup(id, group)) {
    const double l = std::fabs(group.longPair.Sum()), s = std::fabs(group.shortPair.Sum());
    // Sides within 0.001 of each other count as equal, and the order takes the plain path below.
    const int c = l - s > 0.001 ? 1 : (l - s < -0.001 ? -1 : 0);
    // Opening the smaller side nets against the larger one.
    if ((c == 1 && !buy) || (c == -1 && buy)) {
      // The excess of the larger side is added to the usable funds. With sides 500 and 300, usable
      // 1000, fee 10 and margin 90, byAll is 1200 / 100 = 12, against 10 without netting. byFee is
      // 100, because the fee itself must still be paid from usable funds, and the smaller value,
      // 12, wins.
      const double d = c == 1 ? l - s : s - l;
      const int byFee = IsZero(Sum(fee)) ? -1 : Whole(usable / Sum(fee));
      const int byAll = IsZero(Sum(fee)) || IsZero(Sum(margin)) ? -1 : Whole((usable + d) / (Sum(margin) + Sum(fee)));
      r = byFee != -1 && byAll != -1 ? std::min(byFee, byAll) : std::max(byFee, byAll);
      return;
    }
  }
  const double total = Sum(fee) + Sum(margin) + Sum(extra);
  // Leaves r at the value the caller gave it, so callers start it at 0.
  if (IsZero(total)) return;
  r = Whole(usable / total);
  if (r <= 0) r = 0;
}

int CCustomInfoBase::MaxAmountByStorage(const OrderCommon& order, double unit) const {
  // Runs before the storage mutex is taken, because GetSubstitute reads the storage of gCustomInfo
  // itself and a std::mutex must not be locked twice by one thread.
  const std::string variety = gSubVarietyMgr.GetSubstitute(order);
  if (variety.empty() || unit == 0) return 0;
  StorageInfo s;
  {
    std::lock_guard<std::mutex> l(m_storageMutex);
    auto it = m_storage.find(InsInfo(variety, 1));
    if (it != m_storage.end()) s = it->second;
  }
  // With 5000 usable, 1000 frozen for offset and unit 1000 this gives 4; a variety without a
  // record gives 0.
  return Whole((s.s_can_use_amt - s.s_offset_froz) / unit);
}

int CCustomInfoBase::GetMaxOrderAmount(OrderCommon order) const {
  // The order is a copy, so setting one lot here does not reach the caller.
  order.nAmount = 1;
  int result = 0;
  const TradeType& t = order.tradeType;
  if (!t.IsValid() || !gInstMgr.FindInst(order.insInfo)) return 0;
  const double usable = GetUsableFund();
  double unit = 0, measure = 0;
  gInstMgr.GetMeasureUnit(unit, order.insInfo, true);
  gInstMgr.GetMeasureUnit(measure, order.insInfo, false);
  const bool buy = t.nDirection == TradeType::DIR_BUY;
  switch (gInstMgr.GetInstType(order.insInfo)) {
    case MARKET_SPOT:
      if (buy) {
        MaxAmountByFund(result, order, usable);
      } else {
        // Uses the underived measure unit: 2500 usable at 1000 per lot allows 2 lots.
        const int whole = Whole(measure);
        result = whole == 0 ? 0 : Whole(GetStorageUsable(order.insInfo)) / whole;
      }
      break;
    case MARKET_DEFER:
      if (t.nKind == 3) {
        MaxAmountByFund(result, order, usable);
      } else if (t.IsDeferClose()) {
        result = GetCanUseOfSide(order, t.IsLongSide());
      } else if (t.nKind == 8) {
        if (buy) {
          result = GetCanUseOfSide(order, true);
        } else {
          // The short side needs goods as well as a position, so the smaller limit holds; without
          // a position the storage is not looked up.
          const int b = GetCanUseOfSide(order, false);
          result = b > 0 ? std::min(b, MaxAmountByStorage(order, unit)) : 0;
        }
      } else {
        // Neutral-warehouse application: at the session's delivery test price.
        order.dPrice = gTradeContext.GetDeferDeliveryTestPrice(order);
        // Starts at 0 because MaxAmountByFund may return without writing it.
        int v = 0;
        MaxAmountByFund(v, order, usable);
        result = buy ? v : std::min(v, MaxAmountByStorage(order, unit));
      }
      break;
    case MARKET_FORWARD:
      MaxAmountByFund(result, order, usable);
      break;
    default:
      break;
  }
  return result;
}
