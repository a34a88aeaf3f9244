// Texts of prices, ratios, dates and trading times; codes and counts; the favourites; the
// cursor-move check that tells a click from a drag. UI thread.
#pragma once
#include <windows.h>
#include <plat/afxstr.h>

#include "QuoteStruct.h"
#include "RspHandleData.h"

class st_market_info;

// value / price unit with the contract's decimals; empty for a null market.
ZYQUOTE_API CString FormatPrice(int value, st_market_info* market, const char* code);
// mode 0 FormatPrice, 1 "%.0f", other "%.2f".
ZYQUOTE_API CString FormatValue(double value, int mode, st_market_info* market, const char* code);
ZYQUOTE_API CString FormatUpDown(int value, st_market_info* market, const char* code, bool up);
// "%.3f" of the value as it is, or of the value / the market's price unit (empty for a null
// market); empty for no value.
ZYQUOTE_API CString FormatRealValue(bool isNull, double value, bool asIs, const st_market_info* market);
ZYQUOTE_API CString FormatChangeRatio(double a, double b);
ZYQUOTE_API CString FormatRatioOf(double a, double b, double c);
ZYQUOTE_API CString FormatPercent(double x);
ZYQUOTE_API CString FormatEmptyAsUnderline(const CString& text);
// "HH:MM:SS" of a minute of the day (1440 counts as 0); empty outside 0..1440.
ZYQUOTE_API CString FormatMinuteTime(int minute, int second);
ZYQUOTE_API CString FormatHourMinute(int minute);
ZYQUOTE_API CString FormatRealTimeClock(st_market_info* market, const BYTE* record);
ZYQUOTE_API CString FormatTickClock(st_market_info* market, const st_stock_tick& tick);
ZYQUOTE_API CString FormatYear(int date);
ZYQUOTE_API CString FormatYearMonth(int date);
ZYQUOTE_API CString FormatMonthDay(int date);
// 1 Sunday ... 7 Saturday; empty otherwise.
ZYQUOTE_API CString GetWeekDayText(int day);

ZYQUOTE_API CString GetCodeString(const st_code_info* code);
ZYQUOTE_API bool IsSameCode(const st_code_info& a, const st_code_info& b);
ZYQUOTE_API int GetPeriodMinutes(int period, int unused, int customCount);
// Steps of step in count (the remainder out); no whole step, or a step below 1: one step
// of the whole count.
ZYQUOTE_API int SplitCount(int count, int& step, int& remainder);
ZYQUOTE_API void DateToSystemTime(int date, SYSTEMTIME& out);
ZYQUOTE_API void MinuteDateToSystemTime(int year, int mmddhhmm, SYSTEMTIME& out);
ZYQUOTE_API bool PtInRectIncl(const RECT* rect, int x, int y);
// Whether the candidate tick follows the previous one (by volume, or by time and price).
ZYQUOTE_API bool IsNewerTick(const st_stock_tick& prev, const st_stock_tick& cand, bool volumeMode);

// The favourites (custom market -1); false for a null code or without the list.
ZYQUOTE_API bool IsCustomStock(const st_code_info* code);
ZYQUOTE_API bool AddCustomStock(const st_code_info* code);
ZYQUOTE_API bool RemoveCustomStock(const st_code_info* code);

class ZYQUOTE_API CCursorMoveCheck {
 public:
  // Keeps the cursor position once until reset.
  void Mark();
  // 1 when not marked, or when the cursor left the 5-pixel box (the mark then cleared).
  int IsMoved();
  void Reset();

 private:
  bool m_bMarked = false;
  POINT m_pt{0, 0};
};
