// A time-axis mark: a time value and the kind that says how it reads as a label.
#pragma once
#include <windows.h>
#include <plat/afxstr.h>

#include "ZYQuoteDef.h"

struct ZYQUOTE_API st_axis_time {
  enum { em_none = 0, em_hour_minute = 1, em_month_day = 2, em_year_month = 3, em_year = 4 };

  // Kind 1 "%02d:%02d": of a clock minute of the day (0 to 1440, 1440 read as 00:00), or
  // of the last four digits (hhmm) of a minute bar's time; kind 2 "%02d/%02d" month and day,
  // kind 3 "%04d/%02d" year and month, kind 4 "%04d" year, all of a date YYYYMMDD. Any other
  // kind gives an empty text.
  CString ToString() const;

  UINT time = 0;
  int kind = em_none;
};
