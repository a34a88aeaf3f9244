// Quote texts, codes and counts, favourites and the cursor-move check.
#include <MarketData.h>
#include <QuoteCfgMgr.h>
#include <QuoteText.h>

#include "comm_util.h"
#include "plat/userheadless.h"

using namespace qtest;

TEST(QuoteText, TextsTable) {
  st_market_info m;
  // With a unit of 100, the raw price 98765 reads 987.65 and -5 reads -0.05.
  QPutU16(m.GetBlock() + 58, 100);  // price unit
  // 570 and 690 are minutes of the day, 09:30 and 11:30. Minute numbers count from 1 at the start,
  // so nTime 2 lands on 570 + 2 - 1 = 571, which is 09:31.
  QPutU16(m.GetBlock() + 64, 570);
  QPutU16(m.GetBlock() + 66, 690);
  // The other segments get 0xFFFF in both 16-bit halves, so the first one alone holds real times.
  for (int i = 1; i < TRADE_SEGMENTS; ++i) QPutU32(m.GetBlock() + 64 + 4 * i, 0xFFFFFFFFu);
  BYTE rec[196] = {};
  // The word at 8 is a minute number and the word at 10 the seconds: 570 + 31 - 1 = 600 gives
  // 10:00:07.
  QPutU16(rec + 8, 31);
  QPutU16(rec + 10, 7);
  st_stock_tick tick;
  tick.nTime = 2;
  tick.cSecond = 59;
  // The texts are made while the table is built, before the first check. FormatUpDown takes the
  // arrow from its flag and drops the sign of the number. FormatChangeRatio divides the difference
  // of 10 by 100, while FormatRatioOf divides the same 10 by its third argument, 50. Minute 1440
  // wraps to 00:00, and 1441 gives an empty text.
  struct Case {
    CString got;
    const char* expect;
  } cases[] = {
      {FormatPrice(98765, &m, "AU9999"), "987.65"},
      {FormatPrice(98765, nullptr, "AU9999"), ""},
      {FormatPrice(-5, &m, nullptr), "-0.05"},
      {FormatValue(98765, 0, &m, "X"), "987.65"},
      {FormatValue(2.5, 1, &m, "X"), "2"},
      {FormatValue(2.5, 2, &m, "X"), "2.50"},
      {FormatUpDown(-150, &m, "X", true), "▲1.50"},
      {FormatUpDown(150, &m, "X", false), "▼1.50"},
      {FormatRealValue(false, 123456.0, false, &m), "1234.560"},
      {FormatRealValue(false, -2.5, true, &m), "-2.500"},
      {FormatRealValue(false, 2.5, true, nullptr), "2.500"},
      {FormatRealValue(false, 2.5, false, nullptr), ""},
      {FormatRealValue(true, 2.5, true, &m), ""},
      {FormatChangeRatio(90, 100), "10.00%"},
      {FormatRatioOf(90, 100, 50), "20.00%"},
      {FormatPercent(0.0523), "5.23%"},
      {FormatEmptyAsUnderline(""), "_"},
      {FormatEmptyAsUnderline("0"), "_"},
      {FormatEmptyAsUnderline("0.0"), "0.0"},
      {FormatMinuteTime(1440, 30), "00:00:30"},
      {FormatMinuteTime(1441, 0), ""},
      {FormatMinuteTime(-1, 0), ""},
      {FormatMinuteTime(570, 5), "09:30:05"},
      {FormatHourMinute(905), "15:05"},
      {FormatHourMinute(2000), ""},
      {FormatRealTimeClock(&m, rec), "10:00:07"},
      {FormatRealTimeClock(nullptr, rec), ""},
      {FormatTickClock(&m, tick), "09:31:59"},
      {FormatYear(20261217), "2026"},
      {FormatYearMonth(20261217), "2026/12"},
      {FormatMonthDay(20260107), "01/07"},
      {GetWeekDayText(1), "日"},
      {GetWeekDayText(7), "六"},
      {GetWeekDayText(0), ""},
      {GetWeekDayText(8), ""},
      {GetCodeString(nullptr), ""},
  };
  for (auto& c : cases) EXPECT_STREQ((const char*)c.got, c.expect);
  st_code_info au = code_of(0x6100, "AU9999");
  EXPECT_STREQ((const char*)GetCodeString(&au), "AU9999");
  EXPECT_TRUE(IsSameCode(au, code_of(0x6100, "au9999")));
}

TEST(QuoteText, CountsDatesAndTicks) {
  struct Split {
    // The step goes in and comes back changed: 3 items in steps of 5 make one group and the step
    // shrinks to 3. A zero or negative step also gives one group holding the whole count.
    int count, step, result, remainder, stepAfter;
  } splits[] = {{3, 5, 1, 0, 3}, {12, 5, 2, 2, 5}, {10, 5, 2, 0, 5}, {7, 0, 1, 0, 7}, {7, -2, 1, 0, 7}};
  for (auto& s : splits) {
    // The remainder starts at -1, so a call that failed to write it would show.
    int step = s.step, rem = -1;
    EXPECT_EQ(SplitCount(s.count, step, rem), s.result) << s.count << "/" << s.step;
    EXPECT_EQ(rem, s.remainder) << s.count << "/" << s.step;
    EXPECT_EQ(step, s.stepAfter) << s.count << "/" << s.step;
  }
  // Kind 9 is not known and returns the last argument, 7.
  int minutes[][2] = {{0, 1}, {1, 5}, {2, 15}, {3, 30}, {4, 60}, {5, 180}, {6, 1}, {9, 7}};
  for (auto& p : minutes) EXPECT_EQ(GetPeriodMinutes(p[0], 99, 7), p[1]) << p[0];

  SYSTEMTIME t;
  // The fill leaves nonzero bytes everywhere, so the zero hour below proves that the call wrote
  // it.
  memset(&t, 0x55, sizeof t);
  DateToSystemTime(20261217, t);
  EXPECT_EQ(t.wYear, 2026);
  EXPECT_EQ(t.wMonth, 12);
  EXPECT_EQ(t.wDay, 17);
  EXPECT_EQ(t.wHour, 0);
  // 312170935 loses its leading 3 and splits into month 12, day 17 and 09:35; the year comes from
  // the first argument.
  MinuteDateToSystemTime(2025, 312170935, t);  // the last eight digits count
  EXPECT_EQ(t.wYear, 2025);
  EXPECT_EQ(t.wMonth, 12);
  EXPECT_EQ(t.wDay, 17);
  EXPECT_EQ(t.wHour, 9);
  EXPECT_EQ(t.wMinute, 35);
  // The right edge counts as inside, unlike with the Win32 PtInRect.
  RECT r{10, 10, 20, 20};
  EXPECT_TRUE(PtInRectIncl(&r, 20, 10));
  EXPECT_FALSE(PtInRectIncl(&r, 21, 10));
  EXPECT_FALSE(PtInRectIncl(nullptr, 0, 0));

  st_stock_tick prev, cand;
  prev.nTime = 10;
  prev.cSecond = 5;
  prev.nPrice = 100;
  prev.nVolume = 50;
  cand = prev;
  EXPECT_FALSE(IsNewerTick(prev, cand, false));  // same time and price
  cand.nPrice = 101;
  EXPECT_TRUE(IsNewerTick(prev, cand, false));
  cand = prev;
  cand.cSecond = 6;
  EXPECT_TRUE(IsNewerTick(prev, cand, false));
  // The minute outranks the second: 9:06 is older than 10:05.
  cand.nTime = 9;
  EXPECT_FALSE(IsNewerTick(prev, cand, false));
  EXPECT_FALSE(IsNewerTick(prev, st_stock_tick(), false));
  // With the flag set, a larger volume at the same time and price is enough.
  cand = prev;
  cand.nVolume = 51;
  EXPECT_TRUE(IsNewerTick(prev, cand, true));
  cand.nVolume = 50;
  EXPECT_FALSE(IsNewerTick(prev, cand, true));
}

class QuoteFavourites : public QuoteFolder {};

TEST_F(QuoteFavourites, AddTestRemove) {
  ASSERT_EQ(InitZYQuoteDll(), 1);
  st_code_info au = code_of(0x6100, "AU9999");
  EXPECT_FALSE(IsCustomStock(&au));
  EXPECT_TRUE(AddCustomStock(&au));
  EXPECT_FALSE(AddCustomStock(&au));
  EXPECT_TRUE(IsCustomStock(&au));
  // Favourites live in the market configuration -1, but each stock keeps its own market there.
  EXPECT_EQ(GetQuoteCfgMgr()->GetMarketCfg(-1)->FindStock("AU9999")->market, 0x6100);
  EXPECT_TRUE(RemoveCustomStock(&au));
  EXPECT_FALSE(RemoveCustomStock(&au));
  EXPECT_FALSE(IsCustomStock(nullptr));
  EXPECT_FALSE(AddCustomStock(nullptr));
}

TEST(QuoteText, CursorMoveCheck) {
  plat::headless::move(100, 100);
  plat::headless::pump();
  CCursorMoveCheck c;
  EXPECT_EQ(c.IsMoved(), 1);  // not marked
  c.Mark();
  plat::headless::move(105, 95);
  plat::headless::pump();
  c.Mark();  // no change while marked
  EXPECT_EQ(c.IsMoved(), 0);
  // The point is 6 from the mark at (100, 100), one more than the 5 accepted above. It is also
  // within 5 of (105, 95), so the result of 1 proves that the second Mark did not move the point.
  plat::headless::move(106, 100);
  plat::headless::pump();
  EXPECT_EQ(c.IsMoved(), 1);
  EXPECT_EQ(c.IsMoved(), 1);  // the mark was cleared
  c.Mark();
  EXPECT_EQ(c.IsMoved(), 0);
  c.Reset();
  EXPECT_EQ(c.IsMoved(), 1);
}
