// Time values: millisecond carry, arithmetic, comparisons, conversions and formats (TZ=Asia/Shanghai).
#include <gtest/gtest.h>

#include <cstring>

#include "Timing.h"

using namespace ZYNS;

namespace {
// Checks CTiming, a time held as seconds plus milliseconds, against worked values for arithmetic,
// comparison, conversion and text output. The clock readings expected here hold only in a zone
// eight hours ahead of UTC, so the tests depend on TZ being set before they run. MakeSt zeroes the
// whole structure and leaves wDayOfWeek at 0, so a correct weekday later on must come from the
// conversion and not from the input.
SYSTEMTIME MakeSt(int y, int mo, int d, int h, int mi, int s, int ms) {
  SYSTEMTIME st;
  std::memset(&st, 0, sizeof(st));
  st.wYear = y;
  st.wMonth = mo;
  st.wDay = d;
  st.wHour = h;
  st.wMinute = mi;
  st.wSecond = s;
  st.wMilliseconds = ms;
  return st;
}
}  // namespace

TEST(CTiming, AddMSecondCarriesAndBorrows) {
  // After an addition the milliseconds lie in 0 to 999 and the seconds carry the sign: 0 s minus
  // 2500 ms is stored as -3 s and 500 ms. Only the low 32 bits of the added amount count, so
  // 0x100000005 adds 5 ms.
  struct {
    int64_t s;
    int ms;
    int64_t add;
    int64_t es;
    int ems;
  } cases[] = {
      {0, 600, 1500, 2, 100},   {5, 100, -300, 4, 800},  {5, 0, -1000, 4, 0},     {0, 999, 1, 1, 0},
      {5, 0, -1, 4, 999},       {0, 0, -2500, -3, 500},  {7, 0, 0, 7, 0},         {0, 0, 3999, 3, 999},
      {0, 5, 0x100000000LL + 5, 0, 10},                  {10, 0, -0x100000000LL - 1000, 9, 0},
  };
  for (const auto& c : cases) {
    CTiming t(c.s, c.ms);
    t.AddMSecond(c.add);
    EXPECT_EQ(c.es, t.GetTotalSeconds()) << c.s << "." << c.ms << " + " << c.add;
    EXPECT_EQ(c.ems, t.GetMilliseconds()) << c.s << "." << c.ms << " + " << c.add;
  }
}

TEST(CTiming, ArithmeticAndComparison) {
  CTiming d = CTiming(10, 200) - CTiming(3, 500);
  EXPECT_EQ(CTiming(6, 700), d);
  EXPECT_EQ(CTiming(13, 700), CTiming(10, 200) + CTiming(3, 500));
  CTiming acc(1, 900);
  acc += CTiming(0, 200);
  EXPECT_EQ(CTiming(2, 100), acc);
  // 2.100 minus 2.101 is -0.001, held as -1 s plus 999 ms.
  acc -= CTiming(2, 101);
  EXPECT_EQ(CTiming(-1, 999), acc);

  EXPECT_TRUE(CTiming(5, 100) < CTiming(5, 200));
  EXPECT_TRUE(CTiming(5, 200) > CTiming(5, 100));
  // -1 s plus 900 ms means -0.1 s, so it sorts just below zero.
  EXPECT_TRUE(CTiming(-1, 900) < CTiming(0, 0));
  EXPECT_TRUE(CTiming(5, 100) <= CTiming(5, 100));
  EXPECT_TRUE(CTiming(5, 100) >= CTiming(5, 100));
  EXPECT_FALSE(CTiming(5, 100) != CTiming(5, 100));
  EXPECT_TRUE(CTiming(5, 100) != CTiming(5, 101));

  CTiming copy(d);
  copy.AddSecond(1);
  EXPECT_EQ(6, d.GetTotalSeconds());  // copies have their own value
}

TEST(CTiming, FromDoubleTruncatesBothParts) {
  CTiming a(2.25);
  EXPECT_EQ(2, a.GetTotalSeconds());
  EXPECT_EQ(250, a.GetMilliseconds());
  // Both parts are cut toward zero, so -1.5 becomes -1 s and -500 ms. Unlike after AddMSecond, the
  // milliseconds can be negative here.
  a = -1.5;
  EXPECT_EQ(-1, a.GetTotalSeconds());
  EXPECT_EQ(-500, a.GetMilliseconds());
  EXPECT_EQ(-1, static_cast<int64_t>(a));
  EXPECT_EQ(5, static_cast<int64_t>(CTiming(5, 999)));
}

TEST(CTiming, LocalAndUtcConversions) {
  SYSTEMTIME st;
  CTiming::time_t_to_systime(0, &st);
  EXPECT_EQ(1970, st.wYear);
  EXPECT_EQ(1, st.wMonth);
  EXPECT_EQ(1, st.wDay);
  EXPECT_EQ(0, st.wHour);

  SYSTEMTIME day2 = MakeSt(1970, 1, 2, 0, 0, 0, 0);
  // The two functions read the same fields differently: this one takes them as UTC, the next as
  // local time, which lies 8 * 3600 seconds earlier.
  EXPECT_EQ(86400, CTiming::systime_to_timet2(&day2));
  EXPECT_EQ(86400 - 8 * 3600, CTiming::systime_to_timet1(&day2));

  SYSTEMTIME local = MakeSt(2026, 12, 15, 8, 30, 15, 900);
  CTiming t(local);
  EXPECT_EQ(900, t.GetMilliseconds());
  // Seconds since local midnight: 8 * 3600 + 30 * 60 + 15 = 30615.
  EXPECT_EQ(30615, t.GetCutDayTotalSeconds());
  SYSTEMTIME back;
  t.GetTime(&back);
  EXPECT_EQ(2026, back.wYear);
  EXPECT_EQ(8, back.wHour);
  EXPECT_EQ(900, back.wMilliseconds);
  EXPECT_EQ(2, back.wDayOfWeek);  // a Tuesday
  struct tm tmv;
  t.GetTime(&tmv);
  EXPECT_EQ(30, tmv.tm_min);
}

TEST(CTiming, TextFormats) {
  CTiming t(0, 5);
  char buf[128];
  t.GetFormatTime(buf);
  EXPECT_STREQ("08:00:00", buf);
  t.GetFormat(buf);
  EXPECT_STREQ("1970-01-01 08:00:00", buf);
  t.GetFormat2(buf);
  EXPECT_STREQ("1970-01-01 08:00:00:005", buf);
  t.GetFormat3(buf);
  EXPECT_STREQ("19700101080000", buf);
  CTiming(1000000000, 0).GetFormat4(buf);
  EXPECT_STREQ("1000000000", buf);
  // Only the low 32 bits are printed, so 0x100000005 shows as 5.
  CTiming(0x100000005LL, 0).GetFormat4(buf);
  EXPECT_STREQ("5", buf);
  std::strcpy(buf, "keep");
  // A null time leaves the buffer untouched, so the caller must have put something valid there
  // beforehand.
  CTiming::GetFormat(nullptr, buf);
  EXPECT_STREQ("keep", buf);
}
