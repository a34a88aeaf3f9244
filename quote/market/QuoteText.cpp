/*
 * Turns raw quote numbers into display text and answers small questions about codes, dates, ticks
 * and the favourites. Price text runs through FormatPrice, ratio text through Percent and clock
 * text through MinuteInDay, so a change in one of these reaches every function built on it. State
 * lives in two places: the favourites, held by the configuration manager, and the mark in
 * CCursorMoveCheck, where Mark must come before IsMoved can answer 0.
 */
#include "QuoteText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "MarketData.h"
#include "QuoteCfgMgr.h"

CString FormatPrice(int value, st_market_info* market, const char* code) {
  CString s;
  if (!market) return s;
  WORD unit = market->GetPriceUnit();
  // A unit of 0 leaves the value undivided. With unit 100 and two decimals, 12345 becomes
  // "123.45".
  double v = unit ? (double)value / unit : (double)value;
  s.Format("%.*f", market->GetStockDecimal(code ? code : ""), v);
  return s;
}

CString FormatValue(double value, int mode, st_market_info* market, const char* code) {
  // Mode 0 cuts the fraction before the price unit applies: 1234.9 is formatted as the raw price
  // 1234.
  if (mode == 0) return FormatPrice((int)value, market, code);
  CString s;
  s.Format(mode == 1 ? "%.0f" : "%.2f", value);
  return s;
}

// The arrow follows up alone and the sign of value is dropped: -150 with up false shows the down
// arrow and the price of 150. A null market leaves just the arrow.
CString FormatUpDown(int value, st_market_info* market, const char* code, bool up) {
  CString s = up ? "▲" : "▼";
  return s + FormatPrice(std::abs(value), market, code);
}

CString FormatRealValue(bool isNull, double value, bool asIs, const st_market_info* market) {
  CString s;
  if (isNull || (!asIs && !market)) return s;
  // asIs is tested first because market may be null in that case.
  WORD unit = asIs ? 1 : market->GetPriceUnit();
  s.Format("%.3f", unit ? value / unit : value);
  return s;
}

namespace {
CString Percent(double v) {
  CString s;
  s.Format("%.2f%%", v);
  return s;
}
// Changes minute in place, so callers hand in their own copy; on false it is left as it was.
bool MinuteInDay(int& minute) {
  if (minute < 0 || minute > 1440) return false;
  if (minute == 1440) minute = 0;
  return true;
}
}  // namespace

CString FormatChangeRatio(double a, double b) { return Percent(std::fabs(a - b) / b * 100); }
CString FormatRatioOf(double a, double b, double c) { return Percent(std::fabs((a - b) / c * 100)); }
CString FormatPercent(double x) { return Percent(x * 100); }

// Just the exact text "0" is replaced; "0.00" stays.
CString FormatEmptyAsUnderline(const CString& text) { return text.IsEmpty() || text == "0" ? CString("_") : text; }

CString FormatMinuteTime(int minute, int second) {
  CString s;
  if (MinuteInDay(minute)) s.Format("%02d:%02d:%02d", minute / 60, minute % 60, second);
  return s;
}

CString FormatHourMinute(int minute) {
  CString s;
  if (MinuteInDay(minute)) s.Format("%02d:%02d", minute / 60, minute % 60);
  return s;
}

CString FormatRealTimeClock(st_market_info* market, const BYTE* record) {
  if (!market || !record) return CString();
  return FormatMinuteTime(market->GetTimeByNumber(QGetU16(record + 8)), QGetU16(record + 10));
}

CString FormatTickClock(st_market_info* market, const st_stock_tick& tick) {
  if (!market) return CString();
  return FormatMinuteTime(market->GetTimeByNumber(tick.nTime), tick.cSecond);
}

CString FormatYear(int date) {
  CString s;
  s.Format("%04d", date / 10000);
  return s;
}

CString FormatYearMonth(int date) {
  CString s;
  s.Format("%04d/%02d", date / 10000, date / 100 % 100);
  return s;
}

CString FormatMonthDay(int date) {
  CString s;
  s.Format("%02d/%02d", date / 100 % 100, date % 100);
  return s;
}

CString GetWeekDayText(int day) {
  static const char* const names[] = {"日", "一", "二", "三", "四", "五", "六"};
  return day >= 1 && day <= 7 ? CString(names[day - 1]) : CString();
}

CString GetCodeString(const st_code_info* code) { return code ? CString(code->GetCode().c_str()) : CString(); }

bool IsSameCode(const st_code_info& a, const st_code_info& b) { return a == b; }

int GetPeriodMinutes(int period, int, int customCount) {
  switch (period) {
    case 1: return 5;
    case 2: return 15;
    case 3: return 30;
    case 4: return 60;
    case 5: return 180;
    case 9: return customCount;
    default: return 1;
  }
}

// 10 by 3 returns 3 with remainder 1. 2 by 3 has no whole step, so step itself becomes 2, the
// remainder 0 and the result 1; callers must read step again afterwards. Testing step >= 1 first
// keeps the division from a zero divisor.
int SplitCount(int count, int& step, int& remainder) {
  if (step >= 1 && count / step != 0) {
    remainder = count % step;
    return count / step;
  }
  remainder = 0;
  step = count;
  return 1;
}

void DateToSystemTime(int date, SYSTEMTIME& out) {
  memset(&out, 0, sizeof out);
  out.wYear = (WORD)(date / 10000);
  out.wMonth = (WORD)(date / 100 % 100);
  out.wDay = (WORD)(date % 100);
}

void MinuteDateToSystemTime(int year, int mmddhhmm, SYSTEMTIME& out) {
  memset(&out, 0, sizeof out);
  // Keeps the last eight digits. 3151430 gives month 3, day 15, hour 14, minute 30; seconds and
  // weekday stay 0.
  int v = mmddhhmm % 100000000;
  out.wYear = (WORD)year;
  out.wMonth = (WORD)(v / 1000000);
  out.wDay = (WORD)(v / 10000 % 100);
  out.wHour = (WORD)(v / 100 % 100);
  out.wMinute = (WORD)(v % 100);
}

// The right and bottom edges count as inside, unlike in the Win32 PtInRect.
bool PtInRectIncl(const RECT* r, int x, int y) {
  return r && r->left <= x && x <= r->right && r->top <= y && y <= r->bottom;
}

bool IsNewerTick(const st_stock_tick& prev, const st_stock_tick& cand, bool volumeMode) {
  if (volumeMode) return cand.nVolume != 0 && cand.nVolume > prev.nVolume;
  bool zero = cand.nTime == 0 && cand.cSide == 0 && cand.cSecond == 0 && cand.nPrice == 0 && cand.nVolume == 0 &&
              cand.nBuyPrice == 0 && cand.nSellPrice == 0 && cand.nOpenInterest == 0;
  // An all-zero candidate is never newer in this mode. Otherwise time decides, then the second,
  // and within the same second a price change in either direction counts.
  if (zero) return false;
  if (cand.nTime != prev.nTime) return cand.nTime > prev.nTime;
  if (cand.cSecond != prev.cSecond) return cand.cSecond > prev.cSecond;
  return cand.nPrice != prev.nPrice;
}

namespace {
// The callers test this pointer, so a missing list turns into false.
market_cfg_info* Favourites() { return GetQuoteCfgMgr()->GetMarketCfg(-1); }
}  // namespace

bool IsCustomStock(const st_code_info* code) {
  market_cfg_info* fav = code ? Favourites() : nullptr;
  return fav && fav->FindStock(code->GetCode());
}

bool AddCustomStock(const st_code_info* code) {
  market_cfg_info* fav = code ? Favourites() : nullptr;
  if (!fav) return false;
  stock_cfg_info s;
  s.code = code->GetCode();
  // The market is stored with the entry, but lookup and removal pass the code alone.
  s.market = code->wMarket;
  return fav->AddStock(s);
}

bool RemoveCustomStock(const st_code_info* code) {
  market_cfg_info* fav = code ? Favourites() : nullptr;
  return fav && fav->RemoveStock(code->GetCode());
}

void CCursorMoveCheck::Mark() {
  if (m_bMarked) return;
  GetCursorPos(&m_pt);
  m_bMarked = true;
}

int CCursorMoveCheck::IsMoved() {
  if (!m_bMarked) return 1;
  POINT p;
  GetCursorPos(&p);
  // The box includes its edge: marked at x 100, 105 is still inside and 106 is a move.
  if (std::abs(p.x - m_pt.x) <= 5 && std::abs(p.y - m_pt.y) <= 5) return 0;
  m_bMarked = false;
  return 1;
}

void CCursorMoveCheck::Reset() {
  m_bMarked = false;
  m_pt = POINT{0, 0};
}
