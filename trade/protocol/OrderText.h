// Order texts and code mappings of the trading module: protocol codes to the module's integer
// kinds and back, order predicates, display texts of kinds and comparisons, plain number texts,
// and the list-cell format record. Nothing here keeps state.
#pragma once
#include <map>
#include <string>

#include "QtCommon.h"
#include "TradeType.h"

namespace global_func {

// Trade kind 1 → 0, 2 → 2, 0 → 6, any other → 1.
int GetMarketIndex(int kind);
// 0 "00", 2 "01", 1 "02", 3 "03", 4 "99", 5 "05"; others "".
std::string GetMarketIdCode(int market);
std::string GetBSCode(int direction);  // 1 "b", 2 "s"
int ParseBS(const std::string& bs);    // "b" 1, "s" 2, else 0
int GetOppositeBS(int direction);
std::string GetDeferKindCode(int kind);  // 3 "0", 4 "1", 7 "2", 5 "3", 6 "4"
int ParseDeferKindCode(const std::string& code);
int ParseDeliKind(const std::string& code);        // "0" 8, "1" 9
std::string GetVarietyTypeCode(int type);          // 1 "1", 2 "3", 3 "2"
std::string GetPriceKindCode(int kind);            // 1 "2", 2 "0", 3 "1"
// The exchange code of an order of the trade type; "" unless exchType is 1 (and for kinds 5 to 7).
std::string GetExchCode(const TradeType& type, int exchType);

bool IsMarketPriceType(const std::string& priceType);  // "3", "4", "5"
bool IsDeferMarketKind(int kind);                      // kinds 3 to 9
bool IsInstStateAllowed(int kind, const std::string& state);
bool IsOrderStatusInFilter(const std::string& status, int filter);
// 0 both, 1 success only, 2 failure only, 3 neither.
int GetTipsShowMode(bool onSuccess, bool onFailure);

std::string GetCompareTypeText(int kind);  // 1 ">=" … 5 ">"
// 3 equal (within 0.001), 4 a below b, 5 a above b.
int ComparePriceType(double a, double b);
std::string GetTriggerPriceTypeText(int kind);
std::string GetLongShortText(bool isLong);
// By the second-to-last character: '8' forced close, '2' failed, else normal.
std::string GetOrderTypeText(const std::string& code);
// Kind text followed by "（服务器）" or "（本地）".
std::string GetPreOrderKindText(int kind, bool server);
// The description without its market prefix ("现货实盘", "现货延期交收", "现货即期"; a leading
// "延期" of "延期中立仓").
std::string StripTradeTypePrefix(const std::string& text, int market);

// The description of code type "exch_code" for GetExchCode (type, 1) without its market prefix.
std::string GetTradeTypeText(const TradeType& type);
std::string GetMarketIdText(int market);       // description of code type "b_market_id"
std::string GetVarietyTypeText(int type);      // description of code type "b_variety_type"

// The price grouped, with as many decimals as the instrument's tick (0.01 when unknown).
std::string FormatPriceByInst(double price, const InsInfo& ins);
std::string FormatPriceNoComma(double price, const InsInfo& ins);
// "--" for kinds 8 and 9 and market-price types, else FormatPriceByInst.
std::string FormatOrderPrice(const OrderCommon& order);
std::string FormatOrderDetail(const OrderCommon& order);
std::string FormatOrderConfirmShort(const OrderCommon& order);
std::string FormatOrderConfirm(const OrderCommon& order);
// List format 13: the number of the text (exponent form first made plain) by the instrument.
std::string FormatPriceCell(const std::string& text, const InsInfo& ins);
// The quantity in lots of the instrument; 0 when unknown or when its measure rounds to 0.
int GetLots(double quantity, const InsInfo& ins);

// The default order price of the quotation: bid1 for side 2 (else ask1), then last, then
// lastSettle (deferred) or lastClose (spot); 0 when one is not zero, -1 when the last tried is
// zero too. Instruments of other kinds stop after last (0, price 0).
int GetDefaultOrderPrice(double& price, const QtCommon& qt, int side);

// decimals below 1: "%.f"; otherwise that many decimals, magnitudes below 1e-6 as 0.
std::string FormatDouble(double value, int decimals);
// 0 within the tolerance, 1 when a is above b by more, -1 otherwise.
int CompareDouble(double a, double b, double tolerance);
// mantissa "E" exponent (upper-case E; no "." after it).
bool ParseScientific(const std::string& text, double& value);
// A text in that notation becomes "%f" of its value.
void NormalizeScientific(std::string& text);

}  // namespace global_func

// The display format of one list column: a format type (0 none) and text entries.
struct FieldFormat {
  FieldFormat() = default;
  std::string GetDefaultText() const;  // entry "d", "" when absent
  void SetDefaultText(const std::string& text);

  int nFormatType = 0;
  std::map<std::string, std::string> entries;
};
