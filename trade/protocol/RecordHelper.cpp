// The operations of the shared trade records that need the session or the reference data.
#include <iomanip>
#include <sstream>

#include "CustomInfo.h"
#include "FareMgr.h"
#include "GlobalFunc.h"
#include "InstMgr.h"
#include "OrderText.h"
#include "QtCommon.h"
#include "TradeContext.h"

// The session's customer type decides which of the two averages counts as cost.
double PosiSide::GetCostPrice() const { return gTradeContext.IsSpdCust() ? openAvgPrice : posiAvgPrice; }

double LotCost::GetTotal() const {
  double total = 0;
  for (const CostPair& p : parts) total += p.b + p.m;
  return total;
}

// The return code is dropped, so a quotation without any usable price yields 0.
double QtCommon::GetPrice(int kind) const {
  double price = 0;
  global_func::GetDefaultOrderPrice(price, *this, kind);
  return price;
}

// Swaps 1 and 2 before the lookup: kind 1 starts from the bid and kind 2 from the ask. Other kinds
// pass unchanged.
double QtCommon::GetOppositePrice(int kind) const { return GetPrice(kind == 1 ? 2 : kind == 2 ? 1 : kind); }

double QtCommon::GetRefPrice() const { return GetValue(gInstMgr.GetInstType(insInfo) == 1 ? 12 : 13); }

namespace {
// Negative decimals leave number formatting alone, as the integer overloads need.
template <class T>
std::string Pad(const T& value, int decimals, int width, char fill, char align) {
  std::ostringstream os;
  if (decimals >= 0) os << std::fixed << std::setprecision(decimals);
  if (align == 'L' || align == 'l') os << std::left;
  else if (align == 'R' || align == 'r') os << std::right;
  // A width of -1 means no padding. The width holds only for the next output, so it must be set
  // directly before the value.
  if (static_cast<short>(width) != -1) os << std::setw(width) << std::setfill(fill);
  os << value;
  return os.str();
}
}  // namespace

std::string FormatDouble(double value, int decimals, int width, char fill, char align) {
  return Pad(value, decimals, width, fill, align);
}
std::string FormatDouble(int value, int width, char fill, char align) { return Pad(value, -1, width, fill, align); }
std::string FormatDouble(long long value, int width, char fill, char align) {
  return Pad(value, -1, width, fill, align);
}
