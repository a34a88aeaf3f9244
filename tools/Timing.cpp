/*
 * Keeps a point in time, or a span, as whole seconds plus milliseconds in a small heap record that
 * each object owns alone, and converts it to and from calendar fields and text. Calendar input
 * goes through systime_to_timet1 and calendar output through LocalTm, both in the machine's local
 * time; systime_to_timet2 and the two-argument time_t_to_systime work in UTC instead. Sums and
 * differences end in AddMSecond, which brings the milliseconds back into 0 to 999. The two-part
 * constructor stores its arguments unchanged, and the comparisons look at the raw parts, so they
 * expect normalised values.
 */
#include "Timing.h"

#include <cstdio>
#include <cstring>

namespace ZYNS {

namespace {
// FILETIME value of 1970-01-01 00:00:00 UTC, as FILETIME counts 100 ns ticks from 1601.
// Subtracting it moves a tick count to the 1970 base, adding it moves back.
constexpr int64_t kEpochFileTime = 116444736000000000LL;
constexpr int64_t kTicksPerSecond = 10000000LL;

void LocalTm(int64_t seconds, struct tm* out) {
  std::memset(out, 0, sizeof(*out));
  __time64_t t = seconds;
  _localtime64_s(out, &t);
}
}  // namespace

CTiming::CTiming() : m_pValue(new Value{0, 0}) {}
// Copies the record, not the pointer: every destructor deletes its record, so a shared one would
// be freed twice.
CTiming::CTiming(const CTiming& other) : m_pValue(new Value(*other.m_pValue)) {}
CTiming::CTiming(double seconds) : m_pValue(new Value{0, 0}) { *this = seconds; }
CTiming::CTiming(const SYSTEMTIME& st) : m_pValue(new Value{0, 0}) { SetTime(&st); }
CTiming::CTiming(int64_t seconds, int msec) : m_pValue(new Value{seconds, msec}) {}
CTiming::~CTiming() { delete m_pValue; }

CTiming& CTiming::operator=(const CTiming& other) {
  *m_pValue = *other.m_pValue;
  return *this;
}

// The cast cuts toward zero and the rest becomes milliseconds: 2.75 gives 2 and 750, -2.75 gives
// -2 and -750.
CTiming& CTiming::operator=(double seconds) {
  m_pValue->seconds = static_cast<int64_t>(seconds);
  m_pValue->msec = static_cast<int32_t>((seconds - static_cast<double>(m_pValue->seconds)) * 1000.0);
  return *this;
}

CTiming& CTiming::operator=(const SYSTEMTIME& st) {
  SetTime(&st);
  return *this;
}

void CTiming::InitTime() {
  m_pValue->seconds = _time64(nullptr);
  m_pValue->msec = 0;
}

void CTiming::SetTime(const SYSTEMTIME* st) {
  if (!st) return;
  m_pValue->seconds = systime_to_timet1(st);
  m_pValue->msec = st->wMilliseconds;
}

void CTiming::GetTime(struct tm* out) const {
  if (out) LocalTm(m_pValue->seconds, out);
}

void CTiming::GetTime(SYSTEMTIME* out) const {
  if (out) time_t_to_systime(m_pValue->seconds, static_cast<WORD>(m_pValue->msec), out);
}

int64_t CTiming::GetTotalSeconds() const { return m_pValue->seconds; }
int CTiming::GetMilliseconds() const { return m_pValue->msec; }

int CTiming::GetCutDayTotalSeconds() const {
  SYSTEMTIME st;
  GetTime(&st);
  // The milliseconds are zeroed too, so subtracting midnight from a normalised value never borrows
  // a second.
  st.wHour = st.wMinute = st.wSecond = st.wMilliseconds = 0;
  CTiming midnight(st);
  return static_cast<int>((*this - midnight).GetTotalSeconds());
}

void CTiming::AddSecond(int64_t n) { m_pValue->seconds += n; }

void CTiming::AddMSecond(int64_t n) {
  // 32-bit sum of the milliseconds and the low half of n, wrapping as the 32-bit original does
  int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(m_pValue->msec) + static_cast<uint32_t>(n));
  // Carries whole seconds out: 900 + 250 = 1150 adds one second and leaves 150.
  if (sum >= 1000) {
    m_pValue->seconds += sum / 1000;
    sum %= 1000;
  } else if (sum < 0) {
    // The borrow is rounded up so that the remainder cannot stay negative: a sum of -1500 gives k
    // = 2499 / 1000 = 2 and leaves 500. The negation is done in 64 bits because -2^31 has no
    // positive 32-bit counterpart.
    int64_t k = (-static_cast<int64_t>(sum) + 999) / 1000;
    m_pValue->seconds -= k;
    sum = static_cast<int32_t>(sum + 1000 * k);
  }
  m_pValue->msec = sum;
}

// Also counts the whole seconds still held in unnormalised milliseconds: CTiming(5, 2500) gives 7.
CTiming::operator int64_t() const { return m_pValue->seconds + m_pValue->msec / 1000; }

CTiming::operator struct tm() const {
  struct tm t;
  GetTime(&t);
  return t;
}

CTiming::operator SYSTEMTIME() const {
  SYSTEMTIME st;
  GetTime(&st);
  return st;
}

CTiming::operator COleDateTime() const { return COleDateTime(static_cast<__time64_t>(static_cast<int64_t>(*this))); }

CTiming CTiming::operator+(const CTiming& b) const {
  CTiming r(*this);
  r.AddSecond(b.m_pValue->seconds);
  r.AddMSecond(b.m_pValue->msec);
  return r;
}

// Adds the negated parts and lets AddMSecond settle the borrow: 5 s 200 ms minus 3 s 700 ms passes
// through 2 s and -500 ms to reach 1 s 500 ms.
CTiming CTiming::operator-(const CTiming& b) const {
  CTiming r(*this);
  r.AddSecond(-b.m_pValue->seconds);
  r.AddMSecond(-static_cast<int64_t>(b.m_pValue->msec));
  return r;
}

CTiming& CTiming::operator+=(const CTiming& b) { return *this = *this + b; }
CTiming& CTiming::operator-=(const CTiming& b) { return *this = *this - b; }

bool CTiming::operator==(const CTiming& b) const {
  return m_pValue->seconds == b.m_pValue->seconds && m_pValue->msec == b.m_pValue->msec;
}
bool CTiming::operator!=(const CTiming& b) const { return !(*this == b); }
// The seconds decide, and the milliseconds count only on a tie. The other three orderings are
// derived from this one, so a change here changes them too.
bool CTiming::operator<(const CTiming& b) const {
  if (m_pValue->seconds != b.m_pValue->seconds) return m_pValue->seconds < b.m_pValue->seconds;
  return m_pValue->msec < b.m_pValue->msec;
}
bool CTiming::operator>(const CTiming& b) const { return b < *this; }
bool CTiming::operator<=(const CTiming& b) const { return !(b < *this); }
bool CTiming::operator>=(const CTiming& b) const { return !(*this < b); }

void CTiming::GetFormatTime(char* buf) const {
  if (!buf) return;
  struct tm t;
  GetTime(&t);
  strftime(buf, 10, "%H:%M:%S", &t);
}

void CTiming::GetFormat(char* buf) const {
  if (!buf) return;
  struct tm t;
  GetTime(&t);
  strftime(buf, 100, "%Y-%m-%d %H:%M:%S", &t);
}

void CTiming::GetFormat(const SYSTEMTIME* st, char* buf) {
  if (!st || !buf) return;
  // the caller's buffer holds 24 bytes: cut to fit
  if (std::snprintf(buf, 24, "%04d-%02d-%02d %02d:%02d:%02d:%03d", st->wYear, st->wMonth, st->wDay, st->wHour,
                    st->wMinute, st->wSecond, st->wMilliseconds) < 0)
    buf[0] = 0;
}

void CTiming::GetFormat2(char* buf) const {
  SYSTEMTIME st;
  GetTime(&st);
  // A null buf needs no check here, since the static GetFormat returns at once on it.
  GetFormat(&st, buf);
}

void CTiming::GetFormat3(char* buf) const {
  if (!buf) return;
  SYSTEMTIME st;
  GetTime(&st);
  // Fourteen digits and the terminator fill the 15 bytes exactly for a four-digit year.
  if (std::snprintf(buf, 15, "%04d%02d%02d%02d%02d%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                    st.wSecond) < 0)
    buf[0] = 0;
}

void CTiming::GetFormat4(char* buf) const {
  if (!buf) return;
  std::snprintf(buf, 15, "%d", static_cast<int32_t>(m_pValue->seconds));
}

// SYSTEMTIME holds the full year and months from 1, struct tm years since 1900 and months from 0:
// March 2024 becomes tm_year 124 and tm_mon 2. _mktime64 ignores the weekday and day of year
// passed in, and returns -1 for a time it cannot represent. A null st gives 0, the same value as
// the start of 1970.
int64_t CTiming::systime_to_timet1(const SYSTEMTIME* st) {
  if (!st) return 0;
  struct tm t;
  std::memset(&t, 0, sizeof(t));
  t.tm_year = st->wYear - 1900;
  t.tm_mon = st->wMonth - 1;
  t.tm_mday = st->wDay;
  t.tm_hour = st->wHour;
  t.tm_min = st->wMinute;
  t.tm_sec = st->wSecond;
  t.tm_wday = st->wDayOfWeek;
  t.tm_yday = 0;
  t.tm_isdst = 0;
  return _mktime64(&t);
}

int64_t CTiming::systime_to_timet2(const SYSTEMTIME* st) {
  if (!st) return 0;
  FILETIME ft;
  if (!SystemTimeToFileTime(st, &ft)) return 0;
  int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  // The integer division drops the milliseconds.
  return (ticks - kEpochFileTime) / kTicksPerSecond;
}

void CTiming::time_t_to_systime(int64_t seconds, SYSTEMTIME* st) {
  if (!st) return;
  // The cast keeps the seconds within about 1901 to 2038, so the tick product cannot overflow 64
  // bits; 0 seconds gives exactly kEpochFileTime.
  int64_t ticks = static_cast<int64_t>(static_cast<int32_t>(seconds)) * kTicksPerSecond + kEpochFileTime;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  FileTimeToSystemTime(&ft, st);
}

void CTiming::time_t_to_systime(int64_t seconds, WORD msec, SYSTEMTIME* st) {
  if (!st) return;
  struct tm t;
  LocalTm(seconds, &t);
  st->wYear = static_cast<WORD>(t.tm_year + 1900);
  st->wMonth = static_cast<WORD>(t.tm_mon + 1);
  st->wDayOfWeek = static_cast<WORD>(t.tm_wday);
  st->wDay = static_cast<WORD>(t.tm_mday);
  st->wHour = static_cast<WORD>(t.tm_hour);
  st->wMinute = static_cast<WORD>(t.tm_min);
  st->wSecond = static_cast<WORD>(t.tm_sec);
  st->wMilliseconds = msec;
}

}  // namespace ZYNS
