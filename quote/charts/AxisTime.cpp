/*
 * Turns a time mark into label text according to its kind.
 */
#include "AxisTime.h"

#include "QuoteText.h"

CString st_axis_time::ToString() const {
  switch (kind) {
    case em_hour_minute: {
      if (time <= 1440) return FormatHourMinute((int)time);
      // Above 1440 the last four digits count: 5130930 leaves 930, shown as 09:30.
      UINT hhmm = time % 10000;
      CString s;
      s.Format("%02u:%02u", hhmm / 100, hhmm % 100);
      return s;
    }
    case em_month_day: return FormatMonthDay((int)time);
    case em_year_month: return FormatYearMonth((int)time);
    case em_year: return FormatYear((int)time);
    default: return CString();
  }
}
