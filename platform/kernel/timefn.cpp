/*
 * Answers Windows-style clock, calendar and time-zone calls from the POSIX clocks and the C
 * library's zone data. Calendar conversions meet in one number, the count of 100 ns units since
 * 1601: st_to_value checks a SYSTEMTIME and builds that number, value_to_st takes it apart, and
 * the zone conversions shift it by an offset in between. Elapsed-time calls read the monotonic
 * clock, while calls that return a date read the realtime clock. The run-time functions at the end
 * add range limits to the C library's conversions.
 */
#include <sys/time.h>
#include <time.h>

#include <cerrno>

#include "kernel1.h"
#include "plat/civil.h"
#include "plat/textconv.h"

using namespace plat;

namespace {

struct timespec now_ts(clockid_t id) {
  struct timespec ts;
  clock_gettime(id, &ts);
  return ts;
}

// Process start on the monotonic clock (taken when the library is loaded).
const struct timespec g_start = now_ts(CLOCK_MONOTONIC);

using plat::civil_from_days;
using plat::days_from_civil;

bool leap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The month indexes a 12-entry table, so m must already be 1 to 12.
unsigned days_in_month(unsigned y, unsigned m) {
  static const unsigned d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : d[m - 1];
}

// 100 ns units since 1601 <-> SYSTEMTIME (no zone)
constexpr int64_t kDays1601To1970 = 134774;
bool st_to_value(const SYSTEMTIME& st, uint64_t& v) {
  // The month is tested before days_in_month uses it as an index, so the order of these tests
  // matters. wDayOfWeek is ignored. Capping the year at 30827 keeps the result within the signed
  // 64-bit range that value_to_st accepts.
  if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
      st.wDay > days_in_month(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
      st.wMilliseconds > 999)
    return false;
  int64_t days = days_from_civil(st.wYear, st.wMonth, st.wDay) + kDays1601To1970;
  // 1970-01-02 00:00:01 gives 134775 days, so 11644560001 seconds and a final value of
  // 116445600010000000.
  int64_t secs = days * 86400 + st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
  v = (uint64_t)secs * 10000000ull + st.wMilliseconds * 10000ull;
  return true;
}
bool value_to_st(uint64_t v, SYSTEMTIME& st) {
  // Values with the top bit set are refused and st is left untouched.
  if (v > 0x7FFFFFFFFFFFFFFFull) return false;
  // Anything below a millisecond is dropped here, so a round trip through SYSTEMTIME can lose up
  // to 9999 units.
  uint64_t ms_total = v / 10000;
  uint64_t secs = ms_total / 1000;
  int64_t days = (int64_t)(secs / 86400);
  uint64_t sod = secs % 86400;
  int64_t y;
  unsigned m, d;
  civil_from_days(days - kDays1601To1970, y, m, d);
  st.wYear = (WORD)y;
  st.wMonth = (WORD)m;
  st.wDay = (WORD)d;
  // Sunday is 0: day 0 gives 1, and day 6 gives 7 % 7 = 0.
  st.wDayOfWeek = (WORD)((days + 1) % 7);  // 1601-01-01 was a Monday
  st.wHour = (WORD)(sod / 3600);
  st.wMinute = (WORD)(sod / 60 % 60);
  st.wSecond = (WORD)(sod % 60);
  st.wMilliseconds = (WORD)(ms_total % 1000);
  return true;
}

// Offset of local time from UTC (seconds east) at unix time t.
long gmtoff_at(time_t t) {
  struct tm tm;
  localtime_r(&t, &tm);
  return tm.tm_gmtoff;
}

void tm_to_st(const struct tm& tm, WORD ms, SYSTEMTIME* st) {
  // struct tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes year
  // 2024, month 1.
  st->wYear = (WORD)(tm.tm_year + 1900);
  st->wMonth = (WORD)(tm.tm_mon + 1);
  st->wDayOfWeek = (WORD)tm.tm_wday;
  st->wDay = (WORD)tm.tm_mday;
  st->wHour = (WORD)tm.tm_hour;
  st->wMinute = (WORD)tm.tm_min;
  st->wSecond = (WORD)tm.tm_sec;
  st->wMilliseconds = ms;
}

}  // namespace

// Keeps the low 32 bits, so the count wraps to 0 after 2^32 ms, about 49.7 days. Intervals should
// be taken by unsigned subtraction.
DWORD GetTickCount() { return (DWORD)GetTickCount64(); }
ULONGLONG GetTickCount64() {
  struct timespec ts = now_ts(CLOCK_MONOTONIC);
  return (ULONGLONG)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}
DWORD timeGetTime() { return GetTickCount(); }
BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  struct timespec ts = now_ts(CLOCK_MONOTONIC);
  // Counts 100 ns ticks, which must agree with the 10000000 per second that
  // QueryPerformanceFrequency reports. 2 s and 500 ns give 20000005.
  count->QuadPart = (LONGLONG)ts.tv_sec * 10000000 + ts.tv_nsec / 100;
  return TRUE;
}
BOOL QueryPerformanceFrequency(LARGE_INTEGER* freq) {
  if (!freq) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  freq->QuadPart = 10000000;
  return TRUE;
}

LONG win_clock() {
  struct timespec ts = now_ts(CLOCK_MONOTONIC);
  // The nanosecond difference may be negative and then corrects the seconds: from 5.9 s to 7.1 s
  // is 2 * 1000 - 800 = 1200 ms.
  int64_t ms = (int64_t)(ts.tv_sec - g_start.tv_sec) * 1000 + (ts.tv_nsec - g_start.tv_nsec) / 1000000;
  return (LONG)ms;
}

void GetSystemTimeAsFileTime(LPFILETIME ft) { *ft = ft_from_timespec(now_ts(CLOCK_REALTIME)); }
void GetSystemTime(LPSYSTEMTIME st) {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  value_to_st(ft_value(ft), *st);
}
void GetLocalTime(LPSYSTEMTIME st) {
  struct timespec ts = now_ts(CLOCK_REALTIME);
  struct tm tm;
  localtime_r(&ts.tv_sec, &tm);
  tm_to_st(tm, (WORD)(ts.tv_nsec / 1000000), st);
}
BOOL SetLocalTime(const SYSTEMTIME*) {
  // The clock is never changed. The call fails as if the process lacked the privilege, without
  // looking at its argument.
  SetLastError(ERROR_PRIVILEGE_NOT_HELD);
  return FALSE;
}
BOOL SetSystemTime(const SYSTEMTIME*) {
  SetLastError(ERROR_PRIVILEGE_NOT_HELD);
  return FALSE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft) {
  uint64_t v;
  if (!st || !ft || !st_to_value(*st, v)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *ft = ft_make(v);
  return TRUE;
}
BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st) {
  if (!ft || !st || !value_to_st(ft_value(*ft), *st)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local) {
  if (!utc || !local) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Uses the offset in force now, not the one at the file's time, so a summer stamp converted in
  // winter gets the winter offset.
  int64_t off = (int64_t)gmtoff_at(time(nullptr)) * 10000000;
  *local = ft_make(ft_value(*utc) + off);
  return TRUE;
}
BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME utc) {
  if (!utc || !local) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t off = (int64_t)gmtoff_at(time(nullptr)) * 10000000;
  *utc = ft_make(ft_value(*local) - off);
  return TRUE;
}
LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  uint64_t x = ft_value(*a), y = ft_value(*b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION tz) {
  if (!tz) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  tzset();
  // Clearing the record also terminates the names copied below and leaves the changeover dates at
  // zero.
  memset(tz, 0, sizeof *tz);
  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  // standard offset: the smaller offset of January and July
  time_t jan = now - (time_t)tm.tm_yday * 86400, jul = jan + 181 * 86400;
  long o1 = gmtoff_at(jan), o2 = gmtoff_at(jul);
  // Taking the smaller offset as standard works in both hemispheres, whichever of the two samples
  // falls in summer.
  long std_off = o1 < o2 ? o1 : o2, dst_off = o1 < o2 ? o2 : o1;
  // Bias is minutes to add to local time to reach UTC, hence the sign change. Offsets of 3600 and
  // 7200 seconds give Bias -60 and DaylightBias -60.
  tz->Bias = (LONG)(-std_off / 60);
  tz->StandardBias = 0;
  tz->DaylightBias = (LONG)(-(dst_off - std_off) / 60);
  std::u16string sn = utf8_to_utf16(tzname[0] ? tzname[0] : ""), dn = utf8_to_utf16(tzname[1] ? tzname[1] : "");
  // Stopping at 31 characters keeps the last element of the 32-element array as the terminator.
  for (size_t i = 0; i < sn.size() && i < 31; ++i) tz->StandardName[i] = sn[i];
  for (size_t i = 0; i < dn.size() && i < 31; ++i) tz->DaylightName[i] = dn[i];
  if (o1 == o2) return TIME_ZONE_ID_UNKNOWN;
  return tm.tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

// With a zone record: its bias (daylight rules are not applied); without: the local zone
// with the rules in force at that time.
BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* tz, const SYSTEMTIME* utc, LPSYSTEMTIME local) {
  uint64_t v;
  if (!utc || !local || !st_to_value(*utc, v)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t off_s;
  if (tz) {
    // Minutes west become seconds east: a total bias of 300 gives -18000.
    off_s = -(int64_t)(tz->Bias + tz->StandardBias) * 60;
  } else {
    time_t t = (time_t)((int64_t)(v / 10000000) - (int64_t)(kUnixEpochFt / 10000000));
    off_s = gmtoff_at(t);
  }
  // A negative offset wraps in unsigned arithmetic and so subtracts correctly. A result out of
  // range makes value_to_st refuse it.
  return value_to_st(v + off_s * 10000000, *local) ? TRUE : FALSE;
}
BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* tz, const SYSTEMTIME* local, LPSYSTEMTIME utc) {
  uint64_t v;
  if (!utc || !local || !st_to_value(*local, v)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t off_s;
  if (tz) {
    off_s = -(int64_t)(tz->Bias + tz->StandardBias) * 60;
  } else {
    struct tm tm = {};
    tm.tm_year = local->wYear - 1900;
    tm.tm_mon = local->wMonth - 1;
    tm.tm_mday = local->wDay;
    tm.tm_hour = local->wHour;
    tm.tm_min = local->wMinute;
    tm.tm_sec = local->wSecond;
    // -1 lets mktime decide from the zone rules whether daylight time applies to this local time.
    tm.tm_isdst = -1;
    time_t t = mktime(&tm);
    off_s = gmtoff_at(t);
  }
  // Only the offset comes from mktime. Shifting v itself keeps the milliseconds, which struct tm
  // cannot hold.
  return value_to_st(v - off_s * 10000000, *utc) ? TRUE : FALSE;
}

// ---- C run-time ----------------------------------------------------------------------------
__time64_t _time64(__time64_t* out) {
  __time64_t t = (__time64_t)time(nullptr);
  if (out) *out = t;
  return t;
}
// The Windows run-time accepts 0 .. 3000-12-31 23:59:59 UTC.
static const __time64_t kMaxTime64 = 32535215999LL;
errno_t _localtime64_s(struct tm* out, const __time64_t* t) {
  if (!out || !t) return EINVAL;
  if (*t < 0 || *t > kMaxTime64) {
    // Filling with 0xFF bytes sets each int field to -1, so a failed conversion cannot pass for a
    // date.
    memset(out, 0xFF, sizeof *out);
    return EINVAL;
  }
  time_t tt = (time_t)*t;
  if (!localtime_r(&tt, out)) return EINVAL;
  return 0;
}
errno_t _gmtime64_s(struct tm* out, const __time64_t* t) {
  if (!out || !t) return EINVAL;
  if (*t < 0 || *t > kMaxTime64) {
    memset(out, 0xFF, sizeof *out);
    return EINVAL;
  }
  time_t tt = (time_t)*t;
  if (!gmtime_r(&tt, out)) return EINVAL;
  return 0;
}
__time64_t _mktime64(struct tm* t) {
  if (!t) return -1;
  // Works on a copy, so the caller's fields are normalised on success and unchanged on failure.
  struct tm c = *t;
  errno = 0;
  time_t r = mktime(&c);
  if (r == (time_t)-1 && errno != 0) return -1;
  // Times before 1970 are refused even where mktime can express them.
  if (r < 0 || r > kMaxTime64) return -1;
  *t = c;
  return (__time64_t)r;
}
__time64_t _mkgmtime64(struct tm* t) {
  if (!t) return -1;
  struct tm c = *t;
  // timegm reads the fields as UTC, so the local zone plays no part.
  time_t r = timegm(&c);
  if (r < 0 || r > kMaxTime64) return -1;
  *t = c;
  return (__time64_t)r;
}
errno_t localtime_s(struct tm* out, const time_t* t) {
  __time64_t v = t ? (__time64_t)*t : 0;
  // A null time is passed on as null, so the callee reports EINVAL instead of converting the
  // placeholder 0.
  return _localtime64_s(out, t ? &v : nullptr);
}
errno_t gmtime_s(struct tm* out, const time_t* t) {
  __time64_t v = t ? (__time64_t)*t : 0;
  return _gmtime64_s(out, t ? &v : nullptr);
}
void _ftime64(struct __timeb64* tb) { _ftime64_s(tb); }
errno_t _ftime64_s(struct __timeb64* tb) {
  if (!tb) return EINVAL;
  struct timespec ts = now_ts(CLOCK_REALTIME);
  struct tm tm;
  localtime_r(&ts.tv_sec, &tm);
  tb->time = ts.tv_sec;
  tb->millitm = (unsigned short)(ts.tv_nsec / 1000000);
  TIME_ZONE_INFORMATION tz;
  GetTimeZoneInformation(&tz);
  // This is the standard offset in minutes west. Daylight time shows only in dstflag.
  tb->timezone = (short)tz.Bias;
  tb->dstflag = tm.tm_isdst > 0 ? 1 : 0;
  return 0;
}
