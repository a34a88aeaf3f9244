// CTime/CTimeSpan (seconds since 1970, local time for the calendar fields) and
// COleDateTime/COleDateTimeSpan (days since 1899-12-30 as a double).
#pragma once
#include <compare>
#include <ctime>

#include "wintypes.h"
#include "afxstr.h"

// Provides two families of date arithmetic: one holds a 64-bit count of seconds, the other a
// double count of days with a status beside it. In both, the difference of two points is a span,
// and a point plus a span is a point. Calendar fields are not stored; they are worked out from the
// single number when asked for. Failure shows differently: CTime uses the value -1, while
// COleDateTime uses m_status, which callers must check after construction because a constructor
// returns nothing.
typedef int64_t __time64_t;
// In the OLE DATE format the whole part is the day and the size of the fraction is the time of
// day, even for negative values. So -1.25 is 06:00 and -1.75 is 18:00 on 1899-12-29, and before
// day 0 the raw doubles do not sort in time order.
typedef double DATE;

#ifndef VAR_TIMEVALUEONLY
// One test guards both macros, so a header that defines VAR_TIMEVALUEONLY earlier must define
// VAR_DATEVALUEONLY as well.
#define VAR_TIMEVALUEONLY ((DWORD)0x00000001)
#define VAR_DATEVALUEONLY ((DWORD)0x00000002)
#endif

class CTimeSpan {
 public:
  CTimeSpan() noexcept : m_timeSpan(0) {}
  // Not explicit, so a plain number of seconds converts to a span, as in time + 60.
  CTimeSpan(__time64_t seconds) noexcept : m_timeSpan(seconds) {}
  // The casts widen each operand before it is multiplied; in 32 bits the product would overflow
  // from 24856 days on. Fields may exceed their usual range and simply add up: 0 days, 25 hours
  // equals 1 day, 1 hour.
  CTimeSpan(LONG days, int hours, int minutes, int seconds) noexcept
      : m_timeSpan(((int64_t)days * 24 * 3600) + (int64_t)hours * 3600 + (int64_t)minutes * 60 + seconds) {}
  LONGLONG GetDays() const noexcept { return m_timeSpan / (24 * 3600); }
  LONGLONG GetTotalHours() const noexcept { return m_timeSpan / 3600; }
  // The component getters subtract the next larger unit from a total. For 100000 seconds: 1 day,
  // 27 - 24 = 3 hours, 1666 - 1620 = 46 minutes, 100000 - 99960 = 40 seconds. Division truncates
  // toward zero, so a negative span has components that are negative or zero: -90 seconds gives -1
  // minute and -30 seconds.
  LONG GetHours() const noexcept { return (LONG)(GetTotalHours() - GetDays() * 24); }
  LONGLONG GetTotalMinutes() const noexcept { return m_timeSpan / 60; }
  LONG GetMinutes() const noexcept { return (LONG)(GetTotalMinutes() - GetTotalHours() * 60); }
  LONGLONG GetTotalSeconds() const noexcept { return m_timeSpan; }
  LONG GetSeconds() const noexcept { return (LONG)(GetTotalSeconds() - GetTotalMinutes() * 60); }
  __time64_t GetTimeSpan() const noexcept { return m_timeSpan; }
  // %D days, %H hours, %M minutes, %S seconds, %% a percent sign
  CString Format(LPCSTR fmt) const;

  CTimeSpan operator+(CTimeSpan s) const noexcept { return CTimeSpan(m_timeSpan + s.m_timeSpan); }
  CTimeSpan operator-(CTimeSpan s) const noexcept { return CTimeSpan(m_timeSpan - s.m_timeSpan); }
  CTimeSpan& operator+=(CTimeSpan s) noexcept {
    m_timeSpan += s.m_timeSpan;
    return *this;
  }
  CTimeSpan& operator-=(CTimeSpan s) noexcept {
    m_timeSpan -= s.m_timeSpan;
    return *this;
  }
  // Compares the seconds, and being defaulted also supplies == and !=.
  auto operator<=>(const CTimeSpan&) const = default;

 private:
  __time64_t m_timeSpan;
};

class CTime {
 public:
  // The default is the time value 0, the start of 1970, and not a distinct empty state.
  CTime() noexcept : m_time(0) {}
  CTime(__time64_t t) noexcept : m_time(t) {}
  // Local time. Fields out of range carry over as mktime does; a year before 1900
  // or a time that cannot be represented gives the time value -1.
  CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);
  CTime(const SYSTEMTIME& st, int dst = -1);
  CTime(const FILETIME& ft, int dst = -1);  // UTC file time
  static CTime GetCurrentTime();
  static BOOL IsValidFILETIME(const FILETIME& ft);

  __time64_t GetTime() const noexcept { return m_time; }
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday
  struct tm* GetLocalTm(struct tm* out) const;
  struct tm* GetGmtTm(struct tm* out) const;
  bool GetAsSystemTime(SYSTEMTIME& st) const;
  CString Format(LPCSTR fmt) const;  // strftime of the local time ("%#d" etc. drop leading zeros)
  CString FormatGmt(LPCSTR fmt) const;

  // Plain addition on the seconds: a day means 86400 seconds, so across a daylight saving change
  // the local hour shifts. The value -1 gets no special treatment, so test for it before doing
  // arithmetic.
  CTime operator+(CTimeSpan s) const noexcept { return CTime(m_time + s.GetTimeSpan()); }
  CTime operator-(CTimeSpan s) const noexcept { return CTime(m_time - s.GetTimeSpan()); }
  // With both minus operators present, time - 60 is ambiguous, since a number converts to CTime as
  // well as to CTimeSpan; write CTimeSpan(60).
  CTimeSpan operator-(CTime t) const noexcept { return CTimeSpan(m_time - t.m_time); }
  CTime& operator+=(CTimeSpan s) noexcept {
    m_time += s.GetTimeSpan();
    return *this;
  }
  CTime& operator-=(CTimeSpan s) noexcept {
    m_time -= s.GetTimeSpan();
    return *this;
  }
  auto operator<=>(const CTime&) const = default;

 private:
  __time64_t m_time;
};

class COleDateTimeSpan {
 public:
  enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };
  COleDateTimeSpan() noexcept : m_span(0), m_status(valid) {}
  COleDateTimeSpan(double days) noexcept : m_span(days), m_status(valid) {}
  COleDateTimeSpan(LONG days, int hours, int minutes, int seconds) noexcept { SetDateTimeSpan(days, hours, minutes, seconds); }
  void SetDateTimeSpan(LONG days, int hours, int minutes, int seconds) noexcept {
    // The divisors are doubles so that parts of a day survive; with integers, 12 / 24 would be 0.
    // 1 day and 12 hours gives 1.5.
    m_span = days + hours / 24.0 + minutes / (24.0 * 60) + seconds / (24.0 * 3600);
    m_status = valid;
  }
  DateTimeSpanStatus GetStatus() const noexcept { return m_status; }
  void SetStatus(DateTimeSpanStatus s) noexcept { m_status = s; }
  double GetTotalDays() const noexcept { return m_span; }
  // Unlike the CTimeSpan totals, these keep the fraction: a span of 0.0625 days is 1.5 hours, not
  // 1.
  double GetTotalHours() const noexcept { return m_span * 24; }
  double GetTotalMinutes() const noexcept { return m_span * 24 * 60; }
  double GetTotalSeconds() const noexcept { return m_span * 24 * 3600; }
  LONG GetDays() const noexcept;  // the components of the span rounded to whole seconds
  LONG GetHours() const noexcept;
  LONG GetMinutes() const noexcept;
  LONG GetSeconds() const noexcept;
  CString Format(LPCSTR fmt) const;  // as CTimeSpan::Format
  operator double() const noexcept { return m_span; }
  COleDateTimeSpan operator+(const COleDateTimeSpan& o) const noexcept { return COleDateTimeSpan(m_span + o.m_span); }
  COleDateTimeSpan operator-(const COleDateTimeSpan& o) const noexcept { return COleDateTimeSpan(m_span - o.m_span); }
  COleDateTimeSpan operator-() const noexcept { return COleDateTimeSpan(-m_span); }
  // Exact comparison of doubles: spans of the same length reached by different sums may differ in
  // the last bits and compare unequal.
  bool operator==(const COleDateTimeSpan& o) const noexcept { return m_span == o.m_span; }
  bool operator<(const COleDateTimeSpan& o) const noexcept { return m_span < o.m_span; }
  bool operator>(const COleDateTimeSpan& o) const noexcept { return m_span > o.m_span; }

  double m_span;
  DateTimeSpanStatus m_status;
};

class COleDateTime {
 public:
  enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

  // A default object is valid and stands for midnight on 1899-12-30, so it cannot be told from a
  // real value by its status.
  COleDateTime() noexcept : m_dt(0), m_status(valid) {}
  COleDateTime(DATE dt) noexcept : m_dt(dt), m_status(valid) {}
  // The argument type picks the unit: the 64-bit integer 86400 is one day after the start of 1970,
  // while the double 86400.0 is day 86400 after 1899-12-30. A plain int matches both constructors
  // equally well and does not compile without a cast.
  COleDateTime(__time64_t t);  // local time of t
  COleDateTime(const SYSTEMTIME& st);
  COleDateTime(const FILETIME& ft);  // UTC file time, shown as local time
  // The result code of SetDateTime is dropped here, so check GetStatus when the fields may be out
  // of range.
  COleDateTime(int year, int month, int day, int hour, int minute, int second) {
    SetDateTime(year, month, day, hour, minute, second);
  }
  static COleDateTime GetCurrentTime();

  DateTimeStatus GetStatus() const noexcept { return m_status; }
  // Changes only the status; the stored date stays as it was.
  void SetStatus(DateTimeStatus s) noexcept { m_status = s; }
  // 0 and a valid value when the fields make a date from year 100 to 9999; 1 and
  // an invalid value otherwise.
  int SetDateTime(int year, int month, int day, int hour, int minute, int second);
  int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
  // 1899-12-30 is day 0, so the value is just the fraction of a day: 18:00:00 gives 0.75.
  int SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }
  // Dates "2026-12-15", "2026/12/15", "2026.12.15", "2026年12月15日" or "12/15/2026",
  // times "10:20" or "10:20:30" (with AM/PM), or both; false and an invalid value otherwise.
  bool ParseDateTime(LPCSTR text, DWORD flags = 0, LCID lcid = 0x0400);

  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday
  int GetDayOfYear() const;
  bool GetAsSystemTime(SYSTEMTIME& st) const;
  CString Format(LPCSTR fmt) const;  // strftime codes
  // The locale's form: "2026/12/15 10:20:30"; no time part at midnight, no date part on
  // 1899-12-30; VAR_DATEVALUEONLY / VAR_TIMEVALUEONLY pick one part.
  CString Format(DWORD flags = 0, LCID lcid = 0x0400) const;
  // Hands out the number whatever the status, so check GetStatus first.
  operator DATE() const noexcept { return m_dt; }

  COleDateTime operator+(const COleDateTimeSpan& s) const;
  COleDateTime operator-(const COleDateTimeSpan& s) const;
  COleDateTimeSpan operator-(const COleDateTime& o) const;
  // Built on operator+, and -= on operator-, so the compound forms take over both the value and
  // the status those produce.
  COleDateTime& operator+=(const COleDateTimeSpan& s) { return *this = *this + s; }
  COleDateTime& operator-=(const COleDateTimeSpan& s) { return *this = *this - s; }
  // The status takes part too: equal numbers with different statuses are unequal.
  bool operator==(const COleDateTime& o) const noexcept { return m_status == o.m_status && m_dt == o.m_dt; }
  bool operator!=(const COleDateTime& o) const noexcept { return !(*this == o); }
  bool operator<(const COleDateTime& o) const noexcept;
  // This and the next two are derived from operator<, so a change in how it treats status or early
  // dates reaches them all.
  bool operator>(const COleDateTime& o) const noexcept { return o < *this; }
  bool operator<=(const COleDateTime& o) const noexcept { return !(o < *this); }
  bool operator>=(const COleDateTime& o) const noexcept { return !(*this < o); }

  // Public and separate from m_status: code that writes it directly must set the status itself.
  DATE m_dt;
  DateTimeStatus m_status;

 private:
  bool fields(struct tm& t) const;
};
