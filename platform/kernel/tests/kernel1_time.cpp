/*
 * Checks the time calls of the Windows layer against fixed dates, against one another and against
 * the C library. The clock tests sleep for a known time and ask for at least nearly that much
 * progress, so a loaded machine still passes. The conversion tests go from calendar fields to
 * 64-bit file times and back. The local-time checks need TZ to be UTC+8 and fail in another zone.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "plat/winbase.h"

namespace {

TEST(Time, WinClockIsWallTimeSinceStartInMilliseconds) {
  LONG c0 = win_clock();
  EXPECT_GE(c0, 0);
  EXPECT_LT(c0, 60 * 1000);  // the process has just started
  std::clock_t cpu0 = std::clock();
  Sleep(300);
  LONG c1 = win_clock();
  std::clock_t cpu1 = std::clock();
  // sleeping advances the Windows clock by the wall time, not the CPU time
  EXPECT_GE(c1 - c0, 290);
  EXPECT_LT(c1 - c0, 30000);
  // A sleeping process uses hardly any CPU time: for 300 ms of wall time the CPU clock may advance
  // by less than 150 ms.
  EXPECT_LT((double)(cpu1 - cpu0) / CLOCKS_PER_SEC * 1000, (double)(c1 - c0) / 2);
  EXPECT_EQ(WIN_CLOCKS_PER_SEC, 1000);
}

TEST(Time, TickCountsAndPerformanceCounter) {
  DWORD t0 = GetTickCount();
  ULONGLONG t64 = GetTickCount64();
  LARGE_INTEGER f, a, b;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_EQ(f.QuadPart, 10000000);
  QueryPerformanceCounter(&a);
  Sleep(50);
  QueryPerformanceCounter(&b);
  // Unsigned subtraction gives the right distance even if the 32-bit count wraps between the two
  // readings.
  EXPECT_GE(GetTickCount() - t0, 45u);
  EXPECT_GE(GetTickCount64(), t64 + 45);
  // Multiplying first keeps the precision: 500000 counts * 1000 / 10000000 is 50 ms.
  EXPECT_GE((b.QuadPart - a.QuadPart) * 1000 / f.QuadPart, 45);
  DWORD a32 = GetTickCount();
  DWORD b32 = (DWORD)GetTickCount64();
  EXPECT_LT(b32 - a32, 1000u);  // the same clock
}

TEST(Time, SystemTimeFileTimeConversions) {
  struct Case {
    SYSTEMTIME st;
    // Units of 100 ns since 1601-01-01. 1970-01-01 lies 134774 days later, and 134774 * 86400 *
    // 10000000 is 116444736000000000.
    uint64_t ft;
  } cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
      {{2000, 2, 2, 29, 0, 0, 0, 0}, 125962560000000000ull},
      {{2026, 12, 2, 15, 12, 34, 56, 789}, 134418116967890000ull},
  };
  for (auto& c : cases) {
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft)) << c.st.wYear;
    EXPECT_EQ(((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime, c.ft) << c.st.wYear;
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(memcmp(&back, &c.st, sizeof back), 0) << c.st.wYear << " day of week " << back.wDayOfWeek;
  }
  // The third field is the weekday, so these are 29 February in a common year, month 13, hour 24,
  // a year before 1601 and 1000 milliseconds.
  SYSTEMTIME bad[] = {{2026, 2, 0, 29, 0, 0, 0, 0}, {2026, 13, 0, 1, 0, 0, 0, 0}, {2026, 1, 0, 1, 24, 0, 0, 0},
                      {1600, 12, 0, 31, 0, 0, 0, 0}, {2026, 1, 0, 1, 0, 0, 0, 1000}};
  for (auto& b : bad) {
    FILETIME ft;
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&b, &ft)) << b.wMonth << "/" << b.wDay;
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  }
  // With its highest bit set the value is beyond the range that converts to a date.
  FILETIME huge = {0xFFFFFFFF, 0xFFFFFFFF};
  SYSTEMTIME st;
  EXPECT_FALSE(FileTimeToSystemTime(&huge, &st));
  // The low half comes first, so x is 1 and y is 2^32: the high halves must decide.
  FILETIME x = {1, 0}, y = {0, 1};
  EXPECT_EQ(CompareFileTime(&x, &y), -1);
  EXPECT_EQ(CompareFileTime(&y, &x), 1);
  EXPECT_EQ(CompareFileTime(&x, &x), 0);
}

TEST(Time, LocalTimeIsChinaTime) {
  // the tests run with TZ=Asia/Shanghai: UTC+8 without daylight saving
  TIME_ZONE_INFORMATION tz;
  EXPECT_EQ(GetTimeZoneInformation(&tz), (DWORD)TIME_ZONE_ID_UNKNOWN);
  EXPECT_EQ(tz.Bias, -480);
  FILETIME utc = {0, 0}, local;
  // The weekday is given as 0 although the date is a Tuesday. The conversion ignores it, and the 2
  // expected below is computed from the date.
  SYSTEMTIME s = {2026, 12, 0, 15, 1, 30, 0, 0};
  SystemTimeToFileTime(&s, &utc);
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  SYSTEMTIME l;
  FileTimeToSystemTime(&local, &l);
  EXPECT_EQ(l.wHour, 9);
  EXPECT_EQ(l.wDayOfWeek, 2);
  FILETIME back;
  LocalFileTimeToFileTime(&local, &back);
  EXPECT_EQ(CompareFileTime(&back, &utc), 0);
  SYSTEMTIME l2;
  ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &s, &l2));
  EXPECT_EQ(l2.wHour, 9);
  // GetLocalTime is eight hours ahead of GetSystemTime
  SYSTEMTIME a, b;
  GetSystemTime(&a);
  GetLocalTime(&b);
  FILETIME fa, fb;
  SystemTimeToFileTime(&a, &fa);
  SystemTimeToFileTime(&b, &fb);
  int64_t diff_s = ((int64_t)(((uint64_t)fb.dwHighDateTime << 32) | fb.dwLowDateTime) -
                    (int64_t)(((uint64_t)fa.dwHighDateTime << 32) | fa.dwLowDateTime)) / 10000000;
  EXPECT_NEAR((double)diff_s, 8 * 3600.0, 5.0);
  EXPECT_FALSE(SetLocalTime(&b));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PRIVILEGE_NOT_HELD);
}

TEST(Time, CrtSixtyFourBitTime) {
  struct tm tm = {};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 11;
  tm.tm_mday = 15;
  tm.tm_hour = 9;
  tm.tm_min = 30;
  tm.tm_isdst = 0;
  __time64_t t = _mktime64(&tm);
  // 09:30 at UTC+8 is 01:30 UTC, 20802 days after 1970-01-01: 20802 * 86400 + 5400 = 1797298200.
  EXPECT_EQ(t, 1797298200LL);
  EXPECT_EQ(tm.tm_wday, 2);  // normalised fields are written back
  struct tm back;
  ASSERT_EQ(_localtime64_s(&back, &t), 0);
  EXPECT_EQ(back.tm_hour, 9);
  EXPECT_EQ(back.tm_mday, 15);
  ASSERT_EQ(_gmtime64_s(&back, &t), 0);
  EXPECT_EQ(back.tm_hour, 1);
  __time64_t neg = -1;
  EXPECT_EQ(_localtime64_s(&back, &neg), EINVAL);
  EXPECT_EQ(_localtime64_s(nullptr, &t), EINVAL);
  time_t tt = (time_t)t;
  ASSERT_EQ(localtime_s(&back, &tt), 0);
  EXPECT_EQ(back.tm_min, 30);
  // out of the run-time's range: before 1970
  struct tm old = {};
  old.tm_year = 60;
  old.tm_mday = 1;
  EXPECT_EQ(_mktime64(&old), -1);
  __time64_t now = _time64(nullptr);
  EXPECT_NEAR((double)now, (double)time(nullptr), 2.0);
  struct _timeb tb;
  _ftime(&tb);
  EXPECT_EQ(tb.timezone, -480);
  EXPECT_LT(tb.millitm, 1000);
}

}  // namespace
