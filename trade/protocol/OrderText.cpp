/*
 * Translates between the integer kinds used in the module and the codes and texts of the trading
 * protocol. Small tables serve the simple mappings, switches the rest, and the display texts come
 * from the code table manager or the language manager. A trade type travels through GetExchCode to
 * a code, through gCodeTableMgr to a description, and through StripTradeTypePrefix to the short
 * text on screen. Prices pass through FormatPriceByInst, which asks gInstMgr for the tick, so
 * those texts depend on loaded reference data.
 */
#include "OrderText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "CodeTableMgr.h"
#include "FormatHelper.h"
#include "InstMgr.h"
#include "GlobalFunc.h"
#include "LanguageMgr.h"
#include "TradeConst.h"

namespace global_func {

namespace {
// One row of a mapping that CodeOf reads from value to code and ValueOf from code to value. Both
// stop at the first match, so a repeated value or code further down a table would never be found.
struct IntCode {
  int value;
  const char* code;
};
template <size_t N>
std::string CodeOf(const IntCode (&table)[N], int value) {
  for (const IntCode& e : table)
    if (e.value == value) return e.code;
  return "";
}
// The callers pass 0 as the fallback, so a table used here must not hold 0 as a real value, or an
// unknown code would look like a known one.
template <size_t N>
int ValueOf(const IntCode (&table)[N], const std::string& code, int otherwise) {
  for (const IntCode& e : table)
    if (code == e.code) return e.value;
  return otherwise;
}

// Values 1 and 2 are crossed with their codes: 1 gives "02" and 2 gives "01". GetMarketIndex can
// also yield 6, which has no row and so gives an empty code.
const IntCode kMarketIds[] = {{0, "00"}, {2, "01"}, {1, "02"}, {3, "03"}, {4, "99"}, {5, "05"}};
const IntCode kBS[] = {{1, "b"}, {2, "s"}};
// The codes do not follow the order of the kinds: kind 7 sits at "2", between kinds 4 and 5. Kinds
// 8 and 9 belong to kDeliKinds, so ParseDeferKindCode never returns them.
const IntCode kDeferKinds[] = {{3, "0"}, {4, "1"}, {7, "2"}, {5, "3"}, {6, "4"}};
const IntCode kDeliKinds[] = {{8, "0"}, {9, "1"}};
const IntCode kVarietyTypes[] = {{1, "1"}, {2, "3"}, {3, "2"}};
const IntCode kPriceKinds[] = {{1, "2"}, {2, "0"}, {3, "1"}};

// Removes as many leading bytes as the phrase has when the text contains it.
bool StripPhrase(std::string& text, const char* phrase) {
  if (text.find(phrase) == std::string::npos) return false;
  const size_t n = std::string(phrase).size();
  text = text.size() > n ? text.substr(n) : std::string();
  return true;
}
}  // namespace

int GetMarketIndex(int kind) { return TradeType(TradeType::DIR_NONE, kind).GetMarketType(); }
std::string GetMarketIdCode(int market) { return CodeOf(kMarketIds, market); }
std::string GetBSCode(int direction) { return CodeOf(kBS, direction); }
int ParseBS(const std::string& bs) { return ValueOf(kBS, bs, 0); }
int GetOppositeBS(int direction) { return direction == 1 ? 2 : direction == 2 ? 1 : 0; }
std::string GetDeferKindCode(int kind) { return CodeOf(kDeferKinds, kind); }
int ParseDeferKindCode(const std::string& code) { return ValueOf(kDeferKinds, code, 0); }
int ParseDeliKind(const std::string& code) { return ValueOf(kDeliKinds, code, 0); }
std::string GetVarietyTypeCode(int type) { return CodeOf(kVarietyTypes, type); }
std::string GetPriceKindCode(int kind) { return CodeOf(kPriceKinds, kind); }

// Buy takes the lower number of each pair except for kind 4, where buy is "4044" and the other
// side "4043". Any direction other than DIR_BUY gets the second code, including an order with no
// direction set.
std::string GetExchCode(const TradeType& type, int exchType) {
  if (exchType != 1) return "";
  const bool buy = type.nDirection == TradeType::DIR_BUY;
  switch (type.nKind) {
    case 1: return buy ? "4011" : "4012";
    case 2: return buy ? "4021" : "4022";
    case 3: return buy ? "4041" : "4042";
    case 4: return buy ? "4044" : "4043";
    case 8: return buy ? "4045" : "4046";
    case 9: return buy ? "4047" : "4048";
    default: return "";
  }
}

bool IsMarketPriceType(const std::string& t) { return t == "3" || t == "4" || t == "5"; }
bool IsDeferMarketKind(int kind) { return kind >= 3 && kind <= 9; }

// State codes are compared as whole strings, so an empty or longer state is refused, as is every
// kind without a case, such as 5 to 7.
bool IsInstStateAllowed(int kind, const std::string& s) {
  switch (kind) {
    case 1:
    case 2: return s == "5";
    case 3:
    case 4: return s == "3" || s == "5" || s == "7";
    case 8: return s == "7";
    case 9: return s == "9";
    default: return false;
  }
}

// Filters 1 to 3 have no status in common, so an order shows under at most one of them. A status
// that none of them lists still shows under filter 0, while an unknown filter hides everything.
bool IsOrderStatusInFilter(const std::string& s, int filter) {
  switch (filter) {
    case 0: return true;
    case 1: return s == "o" || s == "p";
    case 2: return s == "2" || s == "3" || s == "d" || s == "s";
    case 3: return s == "c";
    default: return false;
  }
}

int GetTipsShowMode(bool onSuccess, bool onFailure) {
  if (onSuccess && onFailure) return 0;
  if (onSuccess) return 1;
  if (onFailure) return 2;
  return 3;
}

std::string GetCompareTypeText(int kind) {
  static const char* const kTexts[] = {">=", "<=", "=", "<", ">"};
  return kind >= 1 && kind <= 5 ? kTexts[kind - 1] : "";
}

// The result uses the numbering of GetCompareTypeText, so it can be passed there: 3 gives "=", 4
// gives "<" and 5 gives ">".
int ComparePriceType(double a, double b) {
  const int c = CompareDouble(a, b, 0.001);
  return c == 0 ? 3 : c < 0 ? 4 : 5;
}

std::string GetTriggerPriceTypeText(int kind) {
  switch (kind) {
    case 1: return gLanguageMgr.LastPrice;
    case 2: return gLanguageMgr.Bid1Price;
    case 3: return gLanguageMgr.Ask1Price;
    default: return "";
  }
}

std::string GetLongShortText(bool isLong) { return isLong ? gLanguageMgr.LongPosi : gLanguageMgr.ShortPosi; }

// For example "180" has '8' in second-to-last place and reads as a forced close. A code shorter
// than two characters yields 0 and falls through to the normal text.
std::string GetOrderTypeText(const std::string& code) {
  const char c = code.size() >= 2 ? code[code.size() - 2] : 0;
  if (c == '8') return gLanguageMgr.ForceCovOrder;
  if (c == '2') return gLanguageMgr.FailedOrder;
  return gLanguageMgr.NormalOrder;
}

std::string GetPreOrderKindText(int kind, bool server) {
  static const char* const kKinds[] = {"条件单", "止损单", "止盈单", "手动预埋单", "自动预埋单"};
  if (kind < 0 || kind > 4) return "";
  return std::string(kKinds[kind]) + (server ? "（服务器）" : "（本地）");
}

// The market value is that of GetMarketIndex, not a market id code. Lengths are counted in bytes
// of the literals, so the text must be in the same encoding as this source.
std::string StripTradeTypePrefix(const std::string& text, int market) {
  std::string out = text;
  switch (market) {
    case 0: StripPhrase(out, "现货实盘"); break;
    case 1:
      // The shorter cut is tried only when the full phrase was absent; it drops "延期" and keeps
      // "中立仓".
      if (!StripPhrase(out, "现货延期交收") && out.find("延期中立仓") != std::string::npos)
        out = out.substr(std::string("延期").size());
      break;
    case 2: StripPhrase(out, "现货即期"); break;
    default: break;
  }
  return out;
}

std::string GetTradeTypeText(const TradeType& type) {
  const std::string desc = gCodeTableMgr.GetCodeDesc(trade_const::kExchCode, GetExchCode(type, 1));
  return StripTradeTypePrefix(desc, GetMarketIndex(type.nKind));
}

std::string GetMarketIdText(int market) {
  return gCodeTableMgr.GetCodeDesc(trade_const::kMarketId, GetMarketIdCode(market));
}

std::string GetVarietyTypeText(int type) {
  return gCodeTableMgr.GetCodeDesc(trade_const::kVarietyType, GetVarietyTypeCode(type));
}

std::string FormatPriceByInst(double price, const InsInfo& ins) {
  double tick = 0.01;
  // The default is set again on failure, so nothing the failed lookup may have left in tick
  // decides the number of decimals.
  if (!gInstMgr.GetTick(tick, ins)) tick = 0.01;
  return FormatNumber(price, CountDecimals(tick));
}

std::string FormatPriceNoComma(double price, const InsInfo& ins) { return RemoveComma(FormatPriceByInst(price, ins)); }

namespace {
// Decides for both FormatOrderPrice and FormatOrderConfirmShort whether a price is shown, which
// keeps the two texts in agreement.
bool IsPricelessOrder(const OrderCommon& order) {
  return order.tradeType.IsDDAorMA() || IsMarketPriceType(order.strOrderType);
}
std::string ExchCodeText(const OrderCommon& order) {
  return gCodeTableMgr.GetCodeDesc(trade_const::kExchCode, GetExchCode(order.tradeType, 1));
}
}  // namespace

std::string FormatOrderPrice(const OrderCommon& order) {
  return IsPricelessOrder(order) ? std::string("--") : FormatPriceByInst(order.dPrice, order.insInfo);
}

// Uses the trade type text without its market prefix and shows "--" for orders that carry no
// price. snprintf cuts anything beyond the buffer instead of overrunning it.
std::string FormatOrderDetail(const OrderCommon& order) {
  char buf[2048];
  snprintf(buf, sizeof buf, "%s：%s \r\n%s：%s \r\n%s：%s \r\n%s：%d \r\n", gLanguageMgr.Inst.c_str(),
           order.insInfo.strCode.c_str(), gLanguageMgr.TradeType.c_str(), GetTradeTypeText(order.tradeType).c_str(),
           gLanguageMgr.Price.c_str(), FormatOrderPrice(order).c_str(), gLanguageMgr.GetTips("Amount", "手数").c_str(),
           order.nAmount);
  return buf;
}

// Uses ExchCodeText, so the description keeps the market prefix that FormatOrderDetail removes.
// The price part is left out altogether for orders without one.
std::string FormatOrderConfirmShort(const OrderCommon& order) {
  char buf[2048];
  if (IsPricelessOrder(order))
    snprintf(buf, sizeof buf, "下单: %s %s %d手", order.insInfo.strCode.c_str(), ExchCodeText(order).c_str(),
             order.nAmount);
  else
    snprintf(buf, sizeof buf, "下单: %s %s %d手 价格: %s", order.insInfo.strCode.c_str(), ExchCodeText(order).c_str(),
             order.nAmount, FormatPriceByInst(order.dPrice, order.insInfo).c_str());
  return buf;
}

std::string FormatOrderConfirm(const OrderCommon& order) {
  char buf[2048];
  snprintf(buf, sizeof buf, "%s%s%s %s %d%s", order.insInfo.strCode.c_str(),
           gLanguageMgr.GetTips("Useprice", "以价格").c_str(), FormatPriceByInst(order.dPrice, order.insInfo).c_str(),
           ExchCodeText(order).c_str(), order.nAmount, gLanguageMgr.GetTips("Amounts", "手").c_str());
  return buf;
}

// Text that does not start with a number becomes 0 through atof and is shown as a zero price.
std::string FormatPriceCell(const std::string& text, const InsInfo& ins) {
  std::string t = text;
  NormalizeScientific(t);
  return FormatPriceByInst(atof(t.c_str()), ins);
}

// The measure is rounded to a whole number before dividing, and the result is cut towards zero:
// 2500 with a measure of 1000 gives 2 lots. A measure of 0.4 rounds to 0 and returns early, which
// avoids dividing by zero.
int GetLots(double quantity, const InsInfo& ins) {
  double unit = 0;
  if (!gInstMgr.GetMeasureUnit(unit, ins, false)) return 0;
  const long long per = std::llround(unit);
  if (per == 0) return 0;
  return static_cast<int>(quantity / static_cast<double>(per));
}

int GetDefaultOrderPrice(double& price, const QtCommon& qt, int side) {
  // Tries the best price of the side first and value 1, the last price, second. With side 2, a
  // zero bid and a last price of 380.5, price becomes 380.5 and the result is 0.
  for (int kind : {side == 2 ? 2 : 3, 1}) {
    price = qt.GetValue(kind);
    if (!IsZero(price)) return 0;
  }
  const int type = gInstMgr.GetInstType(qt.insInfo);
  // A result of 0 does not prove that a price was found: for other instrument types price is still
  // zero here, so callers must test it.
  if (type != MARKET_DEFER && type != MARKET_SPOT) return 0;
  price = qt.GetValue(type == MARKET_DEFER ? 12 : 13);
  return IsZero(price) ? -1 : 0;
}

std::string FormatDouble(double value, int decimals) {
  char buf[512];
  // Here "%.f" rounds to a whole number, and tiny values are not replaced by 0, so -0.3 prints as
  // "-0".
  if (decimals < 1) {
    snprintf(buf, sizeof buf, "%.f", value);
    return buf;
  }
  // Replacing tiny values makes -0.0000001 print as "0.00" rather than "-0.00". The cap of 99
  // decimals keeps even the largest double, with 309 digits before the point, within the buffer.
  snprintf(buf, sizeof buf, "%.*f", decimals > 99 ? 99 : decimals, std::fabs(value) < 1e-6 ? 0.0 : value);
  return buf;
}

// With a tolerance of 0.001, 10.0005 and 10 count as equal, while 10.002 against 10 gives 1. A NaN
// fails both tests and ends as -1.
int CompareDouble(double a, double b, double tolerance) {
  const double d = a - b;
  if (std::fabs(d) <= tolerance) return 0;
  return d > tolerance ? 1 : -1;
}

// Splits at the first 'E': "1.5E3" gives mantissa 1.5 and exponent 3, hence 1500. When the result
// is false, value is left untouched.
bool ParseScientific(const std::string& text, double& value) {
  const size_t e = text.find('E');
  if (e == std::string::npos) return false;
  const std::string mantissa = text.substr(0, e), exponent = text.substr(e + 1);
  if (exponent.find('.') != std::string::npos) return false;
  const int exp = atoi(exponent.c_str());
  const double m = mantissa.find('.') == std::string::npos ? static_cast<double>(atoll(mantissa.c_str()))
                                                            : atof(mantissa.c_str());
  value = m * std::pow(10.0, exp);
  return true;
}

// Text without an upper-case E stays exactly as it was. "%f" keeps six decimals, so "1.5E3"
// becomes "1500.000000" and "1E-7" becomes "0.000000".
void NormalizeScientific(std::string& text) {
  double v = 0;
  if (!ParseScientific(text, v)) return;
  char buf[512];
  snprintf(buf, sizeof buf, "%f", v);
  text = buf;
}

}  // namespace global_func

// Looks the entry up with find, so asking for a missing default does not add an empty one to the
// map.
std::string FieldFormat::GetDefaultText() const {
  auto it = entries.find("d");
  return it == entries.end() ? std::string() : it->second;
}

void FieldFormat::SetDefaultText(const std::string& text) { entries["d"] = text; }
