/*
 * Turns fixed byte offsets of a contract's realtime and stock records into one field's value, text
 * and direction. The contract's kind picks a record layout, and the layout decides where a figure
 * lies or whether it exists. Init or InitNoRecord sets the context up for a contract, Reset clears
 * the result before a field, and the table then runs the calculator stored at the field's type. A
 * calculator that lacks its data can return with the result untouched, so without Reset the
 * previous field's value would pass for this one's.
 */
#include "QuoteCalc.h"

#include <cmath>

#include "MarketData.h"
#include "QuoteText.h"

namespace {

// Realtime record layouts by contract kind; Zero is category 0 (prices read as 0).
enum Layout { kNone, kZero, kA, kB, kC, kD };

// The child type matters just in categories 1 and 2. kNone makes CalcCommonPrice leave the value
// alone, while kZero gives a price of 0.
Layout GetLayout(const st_quote_calc_info& c) {
  if (!c.pKind) return kNone;
  if (c.pKind->IsCategory(1) || c.pKind->IsCategory(2)) return c.pKind->IsChildType(3) ? kA : kB;
  if (c.pKind->IsCategory(3)) return kC;
  if (c.pKind->IsCategory(4)) return kD;
  return c.pKind->IsCategory(0) ? kZero : kNone;
}

// A field of the realtime record; false when it lies past the stored record.
bool ReadI32(const st_quote_calc_info& c, int at, int& v) {
  const BYTE* r = c.GetRecord();
  // A field must fit whole: offset 44 needs a record of at least 48 bytes, and a shorter one
  // yields no value.
  if (!r || at < 0 || at + 4 > c.GetRecordLen()) return false;
  v = QGetI32(r + at);
  return true;
}

bool ReadU16(const st_quote_calc_info& c, int at, UINT& v) {
  const BYTE* r = c.GetRecord();
  if (!r || at < 0 || at + 2 > c.GetRecordLen()) return false;
  v = QGetU16(r + at);
  return true;
}

// A field where -1 stands for no value.
bool ReadPresent(const st_quote_calc_info& c, int at, int& v) { return ReadI32(c, at, v) && v != -1; }

bool HasVolume(const st_quote_calc_info& c) {
  if (!c.pKind || c.pKind->IsCategory(2) || c.pKind->IsCategory(3)) return false;
  return c.pMarket && c.pStockInfo && !c.IsVolInvalid();
}

// Needs the value stored first. A price of 0 counts as no price and stays flat, so against a
// reference of 1000 it isn't shown as a fall; with the price region on, 0 is compared like other
// prices.
void PriceRule(st_quote_calc_info& c) {
  int v = c.value.GetInt();
  if ((v == 0 && !c.IsPriceRegion()) || v == c.nRefPrice)
    c.nDirection = 0;
  else
    c.nDirection = v > c.nRefPrice ? 1 : -1;
}

void SignRule(st_quote_calc_info& c) {
  double v = c.value.GetDouble();
  c.nDirection = v > 0 ? 1 : v < 0 ? -1 : 0;
}

void SetPrice(st_quote_calc_info& c, int v) {
  c.value = v;
  PriceRule(c);
}

// Types 0 to 3: a price every layout holds; 0 for category 0.
void CalcCommonPrice(st_quote_calc_info& c, int at) {
  Layout l = GetLayout(c);
  int v = 0;
  if (l == kZero)
    SetPrice(c, 0);
  else if (l != kNone && ReadI32(c, at, v))
    SetPrice(c, v);
}

void CalcLatest(st_quote_calc_info& c) { CalcCommonPrice(c, 44); }
void CalcHigh(st_quote_calc_info& c) { CalcCommonPrice(c, 36); }
void CalcLow(st_quote_calc_info& c) { CalcCommonPrice(c, 40); }
void CalcOpen(st_quote_calc_info& c) { CalcCommonPrice(c, 32); }

// Layout A carries this price in the realtime record; B, C and D take it from the stock record, so
// they have it without a realtime record too.
void CalcPreClose(st_quote_calc_info& c) {
  Layout l = GetLayout(c);
  int v = 0;
  if (l == kZero)
    SetPrice(c, 0);
  else if (l == kA) {
    if (ReadI32(c, 108, v)) SetPrice(c, v);
  } else if (l != kNone && c.pStockRecord)
    SetPrice(c, QGetI32(c.pStockRecord + 40));
}

// A price of layout A alone; absent as -1 where asked.
void CalcLayoutAPrice(st_quote_calc_info& c, int at, bool minusAbsent) {
  int v = 0;
  if (GetLayout(c) == kA && (minusAbsent ? ReadPresent(c, at, v) : ReadI32(c, at, v))) SetPrice(c, v);
}

void Calc5(st_quote_calc_info& c) { CalcLayoutAPrice(c, 60, false); }
void Calc15(st_quote_calc_info& c) { CalcLayoutAPrice(c, 76, true); }
void Calc16(st_quote_calc_info& c) { CalcLayoutAPrice(c, 80, true); }

void CalcPreSettle(st_quote_calc_info& c) {
  int v = 0;
  if (GetLayout(c) != kA || !ReadI32(c, 56, v)) return;
  // A zero falls back to the stock record's previous settlement at 44, then to its previous close
  // at 40. The realtime field must be readable first, or no fallback is tried.
  if (v == 0 && c.pStockRecord) v = QGetI32(c.pStockRecord + 44);
  if (v == 0 && c.pStockRecord) v = QGetI32(c.pStockRecord + 40);
  SetPrice(c, v);
}

void CalcAverage(st_quote_calc_info& c) {
  if (!c.pKind || !c.pKind->IsCategory(1)) return;
  int v = 0;
  if (ReadI32(c, GetLayout(c) == kA ? 104 : 140, v)) SetPrice(c, v);
}

// Type 8, and type 70 drawn as an arrow.
void CalcChange(st_quote_calc_info& c) {
  st_quote_calc_info l = c;
  CalcLatest(l);
  // The copy starts with c's value, so the invalid test works only if c was reset before. A
  // missing or zero price gives a change of 0, not minus the whole reference price.
  if (l.value.IsInvalid() || (l.value.GetInt() == 0 && !c.IsPriceRegion())) {
    c.value = 0;
    c.nDirection = 0;
    return;
  }
  c.value = (double)((long long)l.value.GetInt() - c.nRefPrice);
  SignRule(c);
}

void CalcAmplitude(st_quote_calc_info& c) {
  st_quote_calc_info h = c, w = c;
  CalcHigh(h);
  CalcLow(w);
  if (h.value.IsInvalid() || w.value.IsInvalid()) return;
  // High 1050, low 990 and reference 1000 give 60 / 1000 = 0.06. A reference not above 0 gives 0
  // without the price region; with it, a zero reference leaves no value.
  if (c.nRefPrice > 0 || c.IsPriceRegion()) {
    if (c.nRefPrice != 0) c.value = ((double)h.value.GetInt() - w.value.GetInt()) / c.nRefPrice;
  } else {
    c.value = 0.0;
  }
}

void CalcChangeRatio(st_quote_calc_info& c) {
  bool region = c.IsPriceRegion();
  if (c.nRefPrice <= 0 && !region) {
    c.value = 0.0f;
    return;
  }
  st_quote_calc_info l = c;
  CalcLatest(l);
  if (l.value.IsInvalid() || (l.value.GetInt() == 0 && !region)) {
    c.value = 0.0f;
    return;
  }
  if (c.nRefPrice == 0) return;  // with the price region on: no ratio to a zero price
  int latest = l.value.GetInt();
  float r = (float)(((double)latest - c.nRefPrice) / c.nRefPrice);
  float v = std::fabs(r);
  // The direction comes from comparing prices, as the quotient's sign turns over under a negative
  // reference: -90 against -100 gives 10 / -100 = -0.1, but the price rose, so +0.1 is stored.
  if ((!region && latest == 0) || latest == c.nRefPrice)
    c.nDirection = 0;
  else
    c.nDirection = latest > c.nRefPrice ? 1 : -1;
  c.value = c.nDirection == -1 ? -v : v;
}

void CalcTotalVolume(st_quote_calc_info& c) {
  Layout l = GetLayout(c);
  int v = 0;
  if (HasVolume(c) && (l == kA || l == kB) && ReadPresent(c, 48, v)) c.value = v;
}

void CalcCountPerUnit(st_quote_calc_info& c) {
  int v = 0;
  // Unsigned on both sides, so a count above 2147483647 stays positive. Both Init functions leave
  // nUnit at 1 or more, which keeps the divisor off zero.
  if (HasVolume(c) && ReadI32(c, 12, v)) c.value = CDataValue((UINT)v / (UINT)c.nUnit);
}

void CalcTurnover(st_quote_calc_info& c) {
  if (!HasVolume(c)) return;
  double number = 0;
  int v = 0;
  switch (GetLayout(c)) {
    case kZero:
      break;
    case kA:
      if (!ReadI32(c, 112, v)) return;
      number = v;
      break;
    case kB:
    case kD: {
      // Layouts B and D store the bits of a 32-bit float, so they are copied unconverted; a cast
      // from the integer would give a different number.
      if (!ReadI32(c, 52, v)) return;
      float f;
      UINT bits = (UINT)v;
      memcpy(&f, &bits, 4);
      number = f;
      break;
    }
    default:
      return;
  }
  if (number >= 0) c.value = number * 10000;
}

void CalcVolumeRatio(st_quote_calc_info& c) {
  if (!c.pStockRecord) return;
  int fiveDay = QGetI32(c.pStockRecord + 48);
  if (fiveDay == 0) {
    c.value = 0;
    return;
  }
  st_quote_calc_info v = c;
  CalcTotalVolume(v);
  UINT minute = 0;
  if (v.value.IsInvalid() || !ReadU16(c, 8, minute)) return;
  // Minutes count from 0, hence the plus 1. Volume 6000 at minute 119 of 241, a stock record
  // figure of 10000 and price unit 1 give 6000 * 241 / (120 * 10000) = 1.205. The unsigned product
  // can wrap to 0, which the next test catches.
  UINT divisor = (minute + 1) * (UINT)fiveDay;
  if (divisor == 0) return;
  c.value = (double)v.value.GetInt() * c.nMinuteCount / divisor * c.nPriceUnit;
  SignRule(c);
}

// Takes the direction from the caller, not from the number. There is no layout test: a long enough
// record will do.
void CalcUnsigned(st_quote_calc_info& c, int at, int direction) {
  int v = 0;
  if (!ReadI32(c, at, v)) return;
  c.value = CDataValue((UINT)v);
  c.nDirection = direction;
}

void Calc17(st_quote_calc_info& c) { CalcUnsigned(c, 16, 1); }
void Calc18(st_quote_calc_info& c) { CalcUnsigned(c, 20, -1); }
void Calc22(st_quote_calc_info& c) { CalcUnsigned(c, 28, 0); }

void CalcLayoutAInt(st_quote_calc_info& c, int at) {
  int v = 0;
  if (GetLayout(c) == kA && ReadPresent(c, at, v)) c.value = v;
}

void CalcOpenInterest(st_quote_calc_info& c) { CalcLayoutAInt(c, 52); }
void Calc21(st_quote_calc_info& c) { CalcLayoutAInt(c, 88); }

void CalcInterestIncrease(st_quote_calc_info& c) {
  st_quote_calc_info o = c, x = c;
  CalcOpenInterest(o);
  Calc21(x);
  if (o.value.IsInvalid() || x.value.IsInvalid()) return;
  long long d = (long long)o.value.GetInt() - x.value.GetInt();
  c.value = (double)(d < 0 ? 0 : d);
}

// Level k (1 to 5): the bid or ask price's offset, -1 where the layout has none.
int DepthAt(Layout l, bool ask, int k) {
  // A level takes 8 bytes, its volume 4 after its price. Layout A's third ask price lies at 156 +
  // 16 = 172, the volume at 176. Layout C has one level with prices alone.
  if (l == kA) return (ask ? 156 : 116) + 8 * (k - 1);
  if (l == kB) return (ask ? 96 : 56) + 8 * (k - 1);
  if (l == kC && k == 1) return ask ? 52 : 48;
  return -1;
}

// The five levels' volume totals of layouts A and B.
bool DepthTotals(const st_quote_calc_info& c, long long& bid, long long& ask) {
  Layout l = GetLayout(c);
  if (l != kA && l != kB) return false;
  bid = ask = 0;
  for (int k = 1; k <= 5; ++k) {
    int b = 0, a = 0;
    if (!ReadI32(c, DepthAt(l, false, k) + 4, b) || !ReadI32(c, DepthAt(l, true, k) + 4, a)) return false;
    bid += b;
    ask += a;
  }
  return true;
}

void CalcBidAskDiff(st_quote_calc_info& c) {
  long long b, a;
  if (DepthTotals(c, b, a)) c.value = (double)(b - a);
}

void CalcBidAskRatio(st_quote_calc_info& c) {
  long long b, a;
  if (!DepthTotals(c, b, a) || b + a == 0) return;
  c.value = (double)(b - a) / (double)(b + a);
  SignRule(c);
}

// Types 25 to 44: bid price, ask price, bid volume, ask volume of levels 1 to 5.
template <int Type>
void CalcDepth(st_quote_calc_info& c) {
  // Type 34 works out as k = 9 / 4 + 1 = 3 and which = 1: the ask price of level 3.
  constexpr int k = (Type - 25) / 4 + 1, which = (Type - 25) % 4;
  constexpr bool ask = which == 1 || which == 3, volume = which >= 2;
  Layout l = GetLayout(c);
  int at = DepthAt(l, ask, k);
  // Layout C's volumes must stop here: 4 bytes past its bid price at 48 lies the ask price at 52,
  // which would pass for a volume.
  if (at < 0 || (volume && l == kC)) return;
  if (volume && k == 1 && !HasVolume(c)) return;
  int v = 0;
  if (!ReadPresent(c, volume ? at + 4 : at, v)) return;
  if (!volume) {
    SetPrice(c, v);
  } else if (c.nPriceUnit != 0) {  // a divisor of 0 gives no value
    c.value = (int)((long long)v / c.nPriceUnit);
  }
}

void CalcName(st_quote_calc_info& c) {
  if (c.pStockRecord) c.strText = GetStockRecordName(c.pStockRecord).c_str();
}

void CalcShowCode(st_quote_calc_info& c) {
  if (!c.pStockRecord) return;
  c.strText = GetMarketData()->GetStockShowName(c.pMarket, st_code_info::Read(c.pStockRecord)).c_str();
}

void CalcTradeStatus(st_quote_calc_info& c) {
  UINT minute = 0;
  // The minute count is tested before it serves as the modulus below. With a count of 241, minute
  // 241 wraps to 0.
  if (!c.pMarket || c.nMinuteCount <= 0 || !ReadU16(c, 8, minute)) return;
  c.strText = c.pMarket->IsInTradeTime(minute % (UINT)c.nMinuteCount) ? "交易中" : "已收盘";
}

void CalcTradeDate(st_quote_calc_info& c) {
  if (c.pMarket) c.strText = FormatMonthDay((int)c.pMarket->GetTradeDate());
}

void CalcRecordTime(st_quote_calc_info& c) {
  // The formatter gets a bare pointer without a length, so the length has to be checked here.
  if (c.GetRecordLen() >= 12) c.strText = FormatRealTimeClock(c.pMarket, c.GetRecord());
}

void CalcNothing(st_quote_calc_info&) {}

}  // namespace

bool st_quote_calc_info::IsPriceRegion() const { return pStockInfo && pStockInfo->price_region; }

bool st_quote_calc_info::IsVolInvalid() const { return !pStockInfo || pStockInfo->vol_invalid; }

void st_quote_calc_info::Init(const st_realtime_entry* realtime, st_market_info* market, const BYTE* stockRecord,
                              const CStockKind* kind) {
  // Must come first: it clears pRealtime, sets nUnit to 1 and stores the kind GetLayout reads. The
  // unit is then read through pRealtime, and one below 1 is ignored because CalcCountPerUnit
  // divides by it.
  InitNoRecord(market, stockRecord, kind);
  pRealtime = realtime;
  int at = GetLayout(*this) == kA ? 84 : GetLayout(*this) == kB || GetLayout(*this) == kD ? 136 : -1;
  int unit = 0;
  if (at >= 0 && ReadI32(*this, at, unit) && unit >= 1) nUnit = unit;
}

// Copes with a null market or stock record by falling back to reference 0, 2 decimals, price unit
// 0 and minute count 1. The field id and the text are left to Reset.
void st_quote_calc_info::InitNoRecord(st_market_info* market, const BYTE* stockRecord, const CStockKind* kind) {
  pRealtime = nullptr;
  pKind = kind;
  nRefPrice = stockRecord ? QGetI32(stockRecord + (kind && kind->IsChildType(3) ? 44 : 40)) : 0;
  nUnit = 1;
  pStockRecord = stockRecord;
  pMarket = market;
  pStockInfo = market && stockRecord ? market->FindStock(st_code_info::Read(stockRecord).GetCode()) : nullptr;
  nPriceUnit = market ? (short)market->GetPriceUnit() : 0;
  nDecimal = (short)(pStockInfo && pStockInfo->decimal != -1 ? pStockInfo->decimal : 2);
  nMinuteCount = market ? market->GetTotalTime() + 1 : 1;
  value.SetInvalid();
  nDirection = 0;
}

void st_quote_calc_info::Reset(int fieldId) {
  nFieldId = fieldId;
  value.SetInvalid();
  nDirection = 0;
  strText.Empty();
}

CQuoteCalcTable::CQuoteCalcTable() {
  // A function's position is its type, so inserting or reordering shifts the types behind it:
  // these 25 fill 0 to 24 and the 20 depth functions 25 to 44. CalcNothing fills 45 to 64, for
  // which Calc still returns 1.
  static const QuoteCalcFunc head[] = {
      CalcLatest,      CalcHigh,         CalcLow,       CalcOpen,         CalcPreClose,
      Calc5,           CalcPreSettle,    CalcAverage,   CalcChange,       CalcAmplitude,
      CalcChangeRatio, CalcTotalVolume,  CalcCountPerUnit, CalcTurnover,  CalcVolumeRatio,
      Calc15,          Calc16,           Calc17,        Calc18,           CalcOpenInterest,
      CalcInterestIncrease, Calc21,      Calc22,        CalcBidAskDiff,   CalcBidAskRatio};
  static const QuoteCalcFunc depth[] = {
      CalcDepth<25>, CalcDepth<26>, CalcDepth<27>, CalcDepth<28>, CalcDepth<29>, CalcDepth<30>, CalcDepth<31>,
      CalcDepth<32>, CalcDepth<33>, CalcDepth<34>, CalcDepth<35>, CalcDepth<36>, CalcDepth<37>, CalcDepth<38>,
      CalcDepth<39>, CalcDepth<40>, CalcDepth<41>, CalcDepth<42>, CalcDepth<43>, CalcDepth<44>};
  int t = 0;
  for (QuoteCalcFunc f : head) m_funcs[t++] = f;
  for (QuoteCalcFunc f : depth) m_funcs[t++] = f;
  while (t < 65) m_funcs[t++] = CalcNothing;
  m_funcs[65] = CalcName;
  m_funcs[66] = CalcShowCode;
  m_funcs[67] = CalcTradeStatus;
  m_funcs[68] = CalcTradeDate;
  m_funcs[69] = CalcRecordTime;
  m_funcs[70] = CalcChange;
}

QuoteCalcFunc CQuoteCalcTable::GetCalc(int type) const {
  return type >= 0 && type < QUOTE_CALC_COUNT ? m_funcs[type] : nullptr;
}

int CQuoteCalcTable::Calc(int type, st_quote_calc_info& info) const {
  QuoteCalcFunc f = GetCalc(type);
  if (!f) return 0;
  f(info);
  return 1;
}

CQuoteCalcTable& GetQuoteCalcTable() {
  static CQuoteCalcTable table;
  return table;
}
