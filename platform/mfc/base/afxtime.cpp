// CTime, CTimeSpan, COleDateTime, COleDateTimeSpan.
#include <cmath>
#include <cstring>
#include <string>

#include "plat/afxtime.h"
#include "plat/civil.h"

namespace {

// This is 134774 days of 86400 seconds. It shifts FILETIME values to the 1970 epoch and is also
// the lower limit in IsValidFILETIME.
constexpr int64_t kFileTimeEpoch = 11644473600LL;  // seconds from 1601 to 1970
constexpr double kSecondsPerDay = 86400.0;

using plat::days_from_civil;
void civil_from_days(int64_t z, int& y, int& m, int& d) {
  int64_t yy;
  unsigned mm, dd;
  plat::civil_from_days(z, yy, mm, dd);
  y = (int)yy;
  m = (int)mm;
  d = (int)dd;
}
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// m must be 1 to 12, as it indexes the table directly. ole_from_fields tests the month first and
// relies on the short circuit for that.
int month_days(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// Works out to -25569. Adding it to a DATE's day number gives days since 1970, the count the civil
// helpers use.
const int64_t kOleEpochDays = days_from_civil(1899, 12, 30);

// DATE: the integer part counts days from 1899-12-30 and the fraction is the time of
// day, also for negative values (-1.25 is 1899-12-29 06:00). linear() maps it to a
// continuous day count.
double linear(double dt) {
  if (dt >= 0) return dt;
  double days = std::trunc(dt);
  // For -1.25 the day is -1 and the rest -0.25, which gives -0.75: a quarter of a day after the
  // start of day -1.
  return days - (dt - days);
}
// Inverse of linear(): -0.75 has floor -1 and fraction 0.25, so it becomes -1.25. Whole days have
// no fraction and stay as they are.
double from_linear(double lin) {
  if (lin >= 0) return lin;
  double days = std::floor(lin);
  double frac = lin - days;
  return frac == 0 ? days : days - frac;
}

// Field breakdown of a DATE rounded to whole seconds.
bool ole_fields(double dt, struct tm& t) {
  // Written as a negated range so that NaN fails too.
  if (!(dt > -657435.0 - 1e-9 && dt < 2958466.0)) return false;  // years 100..9999
  double lin = linear(dt);
  double day = std::floor(lin);
  // Fractions such as 1/86400 are not exact in a double, so rounding is needed; truncation could
  // show a second too few. Rounding may reach 86400, for example from 23:59:59.6, and then carries
  // into midnight of the next day.
  int64_t secs = (int64_t)std::llround((lin - day) * kSecondsPerDay);
  int64_t days = (int64_t)day;
  if (secs >= 86400) {
    secs -= 86400;
    ++days;
  }
  int y, m, d;
  civil_from_days(days + kOleEpochDays, y, m, d);
  memset(&t, 0, sizeof t);
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  t.tm_hour = (int)(secs / 3600);
  t.tm_min = (int)(secs / 60 % 60);
  t.tm_sec = (int)(secs % 60);
  // The remainder is negative for days well before 1970, so 7 is added. For DATE 0 the sum is
  // -25565, the remainder -1 and the result 6, a Saturday.
  int64_t w = (days + kOleEpochDays + 4) % 7;  // 1970-01-01 was a Thursday
  t.tm_wday = (int)(w < 0 ? w + 7 : w);
  t.tm_yday = (int)(days + kOleEpochDays - days_from_civil(y, 1, 1));
  t.tm_isdst = -1;
  return true;
}

// Strict check without normalising: 30 February is refused, not moved into March. On failure out
// is left untouched.
bool ole_from_fields(int y, int mo, int d, int h, int mi, int s, double& out) {
  if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > month_days(y, mo) || h < 0 || h > 23 || mi < 0 ||
      mi > 59 || s < 0 || s > 59)
    return false;
  double days = (double)(days_from_civil(y, mo, d) - kOleEpochDays);
  // Day and time are added on the continuous scale and converted last, so 1899-12-29 06:00 goes
  // from -0.75 to -1.25.
  out = from_linear(days + (h * 3600 + mi * 60 + s) / kSecondsPerDay);
  return true;
}

// strftime with the Windows "#" flag (no leading zeros) mapped to glibc's "-".
CString format_tm(const struct tm& t, LPCSTR fmt) {
  if (!fmt) return CString();
  std::string f;
  for (const char* p = fmt; *p; ++p) {
    // "%#d" becomes "%-d" and prints 5 instead of 05. The "%%" pair is consumed as a unit below,
    // so that its second percent sign cannot be taken for the start of a flag.
    if (p[0] == '%' && p[1] == '#') {
      f += "%-";
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      f += "%%";
      ++p;
    } else {
      f += *p;
    }
  }
  if (f.empty()) return CString();
  std::string buf(256, '\0');
  // strftime returns 0 both for a full buffer and for an empty result, so the two cannot be told
  // apart. The buffer grows fourfold from 256 bytes up to 4194304 on the eighth try, and then the
  // result is taken as empty.
  for (int tries = 0; tries < 8; ++tries) {
    size_t n = strftime(buf.data(), buf.size(), f.c_str(), &t);
    if (n > 0) return CString(buf.data(), (int)n);
    buf.resize(buf.size() * 4);
  }
  return CString();
}

// CTimeSpan/COleDateTimeSpan formatting.
CString format_span(int64_t days, int hours, int minutes, int seconds, LPCSTR fmt) {
  CString out;
  if (!fmt) return out;
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%' || !p[1]) {
      out += *p;
      continue;
    }
    ++p;
    char b[32];
    switch (*p) {
      case 'D': snprintf(b, sizeof b, "%lld", (long long)days); break;
      case 'H': snprintf(b, sizeof b, "%02d", hours); break;
      case 'M': snprintf(b, sizeof b, "%02d", minutes); break;
      case 'S': snprintf(b, sizeof b, "%02d", seconds); break;
      case '%': strcpy(b, "%"); break;
      default: snprintf(b, sizeof b, "%%%c", *p); break;
    }
    out += b;
  }
  return out;
}

void to_systemtime(const struct tm& t, SYSTEMTIME& st) {
  st.wYear = (WORD)(t.tm_year + 1900);
  st.wMonth = (WORD)(t.tm_mon + 1);
  st.wDayOfWeek = (WORD)t.tm_wday;
  st.wDay = (WORD)t.tm_mday;
  st.wHour = (WORD)t.tm_hour;
  st.wMinute = (WORD)t.tm_min;
  st.wSecond = (WORD)t.tm_sec;
  st.wMilliseconds = 0;
}

bool local_tm(__time64_t t, struct tm& out) {
  time_t tt = (time_t)t;
  // Negative times count as unset, -1 being the value of a failed CTime. Dates before 1970
  // therefore have no local fields.
  return t >= 0 && localtime_r(&tt, &out) != nullptr;
}

}  // namespace

// --- CTimeSpan / CTime ----------------------------------------------------------------

CString CTimeSpan::Format(LPCSTR fmt) const {
  return format_span(GetDays(), (int)GetHours(), (int)GetMinutes(), (int)GetSeconds(), fmt);
}

// Takes local time, and mktime normalises fields that are out of range, so 30 February becomes a
// day in March. dst goes to tm_isdst, where a negative value lets the library decide. A failure
// leaves m_time at -1.
CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst) : m_time(-1) {
  if (year < 1900) return;
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = dst;
  time_t r = mktime(&t);
  m_time = r == (time_t)-1 ? -1 : (__time64_t)r;
}
CTime::CTime(const SYSTEMTIME& st, int dst) : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, dst) {}
CTime::CTime(const FILETIME& ft, int) {
  uint64_t v = ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
  // FILETIME counts 100-nanosecond units, so ten million make a second; the fraction is dropped.
  // 116444736000000000 gives 0, the start of 1970.
  m_time = (__time64_t)(v / 10000000ULL) - kFileTimeEpoch;
}
CTime CTime::GetCurrentTime() { return CTime((__time64_t)time(nullptr)); }
BOOL CTime::IsValidFILETIME(const FILETIME& ft) {
  uint64_t v = ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
  return v / 10000000ULL >= (uint64_t)kFileTimeEpoch;
}

// Fills the caller's struct and returns it, or null when there is no struct or no valid time. No
// shared static buffer is involved.
struct tm* CTime::GetLocalTm(struct tm* out) const {
  if (!out || !local_tm(m_time, *out)) return nullptr;
  return out;
}
struct tm* CTime::GetGmtTm(struct tm* out) const {
  time_t tt = (time_t)m_time;
  if (!out || m_time < 0 || !gmtime_r(&tt, out)) return nullptr;
  return out;
}

namespace {
int field(const CTime& t, int tm::*member, int add) {
  struct tm x;
  // An invalid time reads as 0 in every field. add turns the tm numbering into the public one:
  // years since 1900, months from 0, and weekdays so that Sunday is 1.
  return t.GetLocalTm(&x) ? x.*member + add : 0;
}
}  // namespace
int CTime::GetYear() const { return field(*this, &tm::tm_year, 1900); }
int CTime::GetMonth() const { return field(*this, &tm::tm_mon, 1); }
int CTime::GetDay() const { return field(*this, &tm::tm_mday, 0); }
int CTime::GetHour() const { return field(*this, &tm::tm_hour, 0); }
int CTime::GetMinute() const { return field(*this, &tm::tm_min, 0); }
int CTime::GetSecond() const { return field(*this, &tm::tm_sec, 0); }
int CTime::GetDayOfWeek() const { return field(*this, &tm::tm_wday, 1); }

bool CTime::GetAsSystemTime(SYSTEMTIME& st) const {
  struct tm t;
  if (!GetLocalTm(&t)) return false;
  to_systemtime(t, st);
  return true;
}
CString CTime::Format(LPCSTR fmt) const {
  struct tm t;
  if (!GetLocalTm(&t)) return CString();
  return format_tm(t, fmt);
}
CString CTime::FormatGmt(LPCSTR fmt) const {
  struct tm t;
  if (!GetGmtTm(&t)) return CString();
  return format_tm(t, fmt);
}

// --- COleDateTimeSpan --------------------------------------------------------------------

namespace {
// Whole seconds of a span, rounded, with the sign kept.
int64_t span_seconds(double span) { return (int64_t)std::llround(span * kSecondsPerDay); }
}  // namespace
// All four getters split the same rounded number of seconds, so they agree with each other.
// Division truncates toward zero: a span of -1.5 is -129600 seconds and gives -1 day and -12
// hours.
LONG COleDateTimeSpan::GetDays() const noexcept { return (LONG)(span_seconds(m_span) / 86400); }
LONG COleDateTimeSpan::GetHours() const noexcept { return (LONG)(span_seconds(m_span) / 3600 % 24); }
LONG COleDateTimeSpan::GetMinutes() const noexcept { return (LONG)(span_seconds(m_span) / 60 % 60); }
LONG COleDateTimeSpan::GetSeconds() const noexcept { return (LONG)(span_seconds(m_span) % 60); }
CString COleDateTimeSpan::Format(LPCSTR fmt) const {
  return format_span(GetDays(), (int)GetHours(), (int)GetMinutes(), (int)GetSeconds(), fmt);
}

// --- COleDateTime ----------------------------------------------------------------------

COleDateTime::COleDateTime(__time64_t t) : m_dt(0), m_status(invalid) {
  struct tm x;
  // The stored DATE is local wall-clock time. If the conversion fails, the status stays invalid.
  if (local_tm(t, x)) SetDateTime(x.tm_year + 1900, x.tm_mon + 1, x.tm_mday, x.tm_hour, x.tm_min, x.tm_sec);
}
COleDateTime::COleDateTime(const SYSTEMTIME& st) {
  SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}
// Goes through CTime, so a UTC file time ends up as local time in whole seconds, and times before
// 1970 become invalid.
COleDateTime::COleDateTime(const FILETIME& ft) : COleDateTime(CTime(ft).GetTime()) {}
COleDateTime COleDateTime::GetCurrentTime() { return COleDateTime((__time64_t)time(nullptr)); }

// Returns 0 for success and 1 for failure, the reverse of a bool; ParseDateTime depends on this.
// Bad fields reset the value to 0 and mark it invalid.
int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
  double dt;
  if (ole_from_fields(year, month, day, hour, minute, second, dt)) {
    m_dt = dt;
    m_status = valid;
    return 0;
  }
  m_dt = 0;
  m_status = invalid;
  return 1;
}

bool COleDateTime::fields(struct tm& t) const { return m_status == valid && ole_fields(m_dt, t); }

namespace {
int ole_field(const COleDateTime& d, bool (COleDateTime::*get)(struct tm&) const, int tm::*member, int add) {
  struct tm t;
  // Null, invalid or out-of-range dates give -1 here, not the 0 that the CTime getters return.
  return (d.*get)(t) ? t.*member + add : -1;
}
}  // namespace
int COleDateTime::GetYear() const { return ole_field(*this, &COleDateTime::fields, &tm::tm_year, 1900); }
int COleDateTime::GetMonth() const { return ole_field(*this, &COleDateTime::fields, &tm::tm_mon, 1); }
int COleDateTime::GetDay() const { return ole_field(*this, &COleDateTime::fields, &tm::tm_mday, 0); }
int COleDateTime::GetHour() const { return ole_field(*this, &COleDateTime::fields, &tm::tm_hour, 0); }
int COleDateTime::GetMinute() const { return ole_field(*this, &COleDateTime::fields, &tm::tm_min, 0); }
int COleDateTime::GetSecond() const { return ole_field(*this, &COleDateTime::fields, &tm::tm_sec, 0); }
int COleDateTime::GetDayOfWeek() const { return ole_field(*this, &COleDateTime::fields, &tm::tm_wday, 1); }
int COleDateTime::GetDayOfYear() const { return ole_field(*this, &COleDateTime::fields, &tm::tm_yday, 1); }
bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const {
  struct tm t;
  if (!fields(t)) return false;
  to_systemtime(t, st);
  return true;
}

CString COleDateTime::Format(LPCSTR fmt) const {
  if (m_status == null) return CString();
  struct tm t;
  if (!fields(t)) return CString("Invalid DateTime");
  return format_tm(t, fmt);
}
CString COleDateTime::Format(DWORD flags, LCID) const {
  if (m_status == null) return CString();
  struct tm t;
  if (!fields(t)) return CString("Invalid DateTime");
  bool has_time = t.tm_hour || t.tm_min || t.tm_sec;
  // 1899-12-30 is day 0 of the DATE scale and stands for a bare time, so it is not printed as a
  // date.
  bool has_date = !(t.tm_year == -1 && t.tm_mon == 11 && t.tm_mday == 30);
  if (flags & VAR_DATEVALUEONLY) has_time = false, has_date = true;
  // Applied after the date flag, so time only wins when both are set.
  if (flags & VAR_TIMEVALUEONLY) has_time = true, has_date = false;
  CString s;
  if (has_date) s.Format("%d/%d/%d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  if (has_time) {
    if (!s.IsEmpty()) s += ' ';
    s.AppendFormat("%d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  }
  return s;
}

namespace {
// Cursor over zero-terminated text. lit and lit_nocase move only on a match, but number may have
// moved when it fails on too many digits, so callers save the position and restore it before
// trying another form.
struct Parser {
  const unsigned char* p;
  void blanks() {
    while (*p == ' ' || *p == '\t') ++p;
  }
  bool number(int& v, int max_digits) {
    if (*p < '0' || *p > '9') return false;
    v = 0;
    int n = 0;
    while (*p >= '0' && *p <= '9') {
      // Too many digits fail instead of stopping early, so "20245" is not read as 2024 with a 5
      // left over. The limit also keeps v from overflowing.
      if (++n > max_digits) return false;
      v = v * 10 + (*p++ - '0');
    }
    return true;
  }
  bool lit(const char* s) {
    size_t n = strlen(s);
    if (strncmp((const char*)p, s, n) != 0) return false;
    p += n;
    return true;
  }
  bool lit_nocase(const char* s) {
    size_t n = strlen(s);
    if (strncasecmp((const char*)p, s, n) != 0) return false;
    p += n;
    return true;
  }
};
}  // namespace

bool COleDateTime::ParseDateTime(LPCSTR text, DWORD flags, LCID) {
  m_dt = 0;
  m_status = invalid;
  if (!text) return false;
  Parser ps{(const unsigned char*)text};
  ps.blanks();
  // Starts at DATE 0, so text with only a time gets the date 1899-12-30 and text with only a date
  // gets midnight.
  int y = 1899, mo = 12, d = 30, h = 0, mi = 0, s = 0;
  bool have_date = false, have_time = false;
  const unsigned char* save = ps.p;
  int a, b, c;
  if (ps.number(a, 4)) {
    const unsigned char* after_a = ps.p;
    // a date: Y-M-D, Y/M/D, Y.M.D, Y年M月D日, or M/D/Y
    char sep = (char)*ps.p;
    // Both separators must be the same character: "2024-1/5" is no date.
    if ((sep == '-' || sep == '/' || sep == '.') && (++ps.p, ps.number(b, 2)) && *ps.p == (unsigned char)sep &&
        (++ps.p, ps.number(c, 4))) {
      // The number of digits decides the order. Four digits first means year, month, day;
      // otherwise only M/D/Y with slashes and a year of at least 100 is taken, so "3/4/24" is
      // refused as ambiguous.
      if (after_a - save == 4)
        y = a, mo = b, d = c;
      else if (sep == '/' && c >= 100)
        mo = a, d = b, y = c;
      else
        return false;
      have_date = true;
    } else {
      ps.p = after_a;
      if (after_a - save == 4 && ps.lit("年") && ps.number(b, 2) && ps.lit("月") && ps.number(c, 2) && ps.lit("日")) {
        y = a, mo = b, d = c;
        have_date = true;
      } else {
        // The number may have been an hour, as in "12:30", so the time parser below has to see it
        // again.
        ps.p = save;
      }
    }
  }
  ps.blanks();
  save = ps.p;
  if (ps.number(a, 2) && ps.lit(":") && ps.number(b, 2)) {
    h = a, mi = b;
    if (ps.lit(":") && !ps.number(s, 2)) return false;
    ps.blanks();
    // 12 PM stays 12 and 1 PM becomes 13, while 12 AM becomes 0. With a suffix the hour must be 1
    // to 12, so "13:00 PM" fails.
    if (ps.lit_nocase("PM")) {
      if (h < 1 || h > 12) return false;
      if (h != 12) h += 12;
    } else if (ps.lit_nocase("AM")) {
      if (h < 1 || h > 12) return false;
      if (h == 12) h = 0;
    }
    have_time = true;
  } else {
    ps.p = save;
  }
  ps.blanks();
  // Anything left over makes the whole text invalid, which also catches a time that was only
  // partly recognised.
  if (*ps.p || (!have_date && !have_time)) return false;
  // The flags discard a part only after parsing, so the unwanted part must still be well formed.
  // Field ranges are checked last, in SetDateTime.
  if (flags & VAR_TIMEVALUEONLY) y = 1899, mo = 12, d = 30;
  if (flags & VAR_DATEVALUEONLY) h = mi = s = 0;
  return SetDateTime(y, mo, d, h, mi, s) == 0;
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& s) const {
  COleDateTime r;
  if (m_status != valid || s.m_status != COleDateTimeSpan::valid) {
    r.m_status = invalid;
    return r;
  }
  // Adding to the raw DATE would go wrong before 1899-12-30: -1.25 plus 0.5 is -0.75, which means
  // 18:00 on the 30th. On the linear scale it is -0.25, stored as -1.75, the correct 18:00 on the
  // 29th.
  r.m_dt = from_linear(linear(m_dt) + s.m_span);
  struct tm t;
  // Used as a range check; the fields themselves are not needed.
  if (!ole_fields(r.m_dt, t)) r.m_status = invalid;
  return r;
}
COleDateTime COleDateTime::operator-(const COleDateTimeSpan& s) const { return *this + (-s); }
COleDateTimeSpan COleDateTime::operator-(const COleDateTime& o) const {
  COleDateTimeSpan r(linear(m_dt) - linear(o.m_dt));
  if (m_status != valid || o.m_status != valid) r.m_status = COleDateTimeSpan::invalid;
  return r;
}
// Raw values would sort wrongly below zero: -1.75 is 18:00 and -1.25 is 06:00 of the same day, yet
// -1.75 is the smaller number.
bool COleDateTime::operator<(const COleDateTime& o) const noexcept { return linear(m_dt) < linear(o.m_dt); }
