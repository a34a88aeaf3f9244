// Quote values and the trading-minute arithmetic of a market.
#include <DataValue.h>
#include <MarketData.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// A market of 570-690 and 780-900 (240 minutes), the other segments -1/-1.
struct TwoSegments : st_market_info {
  // Fills the raw block: the total at offset 60, then from 64 four bytes a segment, open before
  // close. All segments are first set to -1, so the unused ones stay marked; segment 1 starts at
  // 64 + 4 = 68.
  TwoSegments() {
    BYTE* b = GetBlock();
    QPutU16(b + 60, 240);
    for (int i = 0; i < TRADE_SEGMENTS; ++i) {
      QPutU16(b + 64 + 4 * i, (WORD)-1);
      QPutU16(b + 66 + 4 * i, (WORD)-1);
    }
    QPutU16(b + 64, 570);
    QPutU16(b + 66, 690);
    QPutU16(b + 68, 780);
    QPutU16(b + 70, 900);
  }
};

}  // namespace

// The break takes up no index: 690 and 780 both give 120, and index 120 maps back to 690, so 121
// is 781. Numbers count minutes from 1 and give their start: 120 is 689, 121 is 780. A step count
// is cut down, 240 / 50 giving 4.
TEST(QuoteMinutes, PositionsAndClockTimes) {
  TwoSegments m;
  struct Case {
    const char* what;
    int arg, expect;
  } cases[] = {
      {"index", 570, 0},   {"index", 600, 30},  {"index", 690, 120},   {"index", 780, 120},  {"index", 900, 240},
      {"index", 700, -1},  {"index", -5, -1},   {"inside", 239, 1},    {"inside", 240, 0},   {"inside", 0, 1},
      {"byindex", 0, 570}, {"byindex", 120, 690}, {"byindex", 121, 781}, {"byindex", 240, 900}, {"byindex", 241, -1},
      {"byindex", -1, -1}, {"bynumber", 0, 570}, {"bynumber", 1, 570}, {"bynumber", 2, 571}, {"bynumber", 120, 689},
      {"bynumber", 121, 780}, {"bynumber", 240, 899}, {"bynumber", 241, 900}, {"bynumber", 242, -1},
      {"bynumber", -1, -1}, {"steps", 30, 8},  {"steps", 50, 4},     {"steps", 0, 0},
  };
  for (auto& c : cases) {
    int got = 0;
    std::string w = c.what;
    if (w == "index") got = m.GetIndexByTime((UINT)c.arg);
    if (w == "inside") got = m.IsInTradeTime((UINT)c.arg);
    if (w == "byindex") got = m.GetTimeByIndex(c.arg);
    if (w == "bynumber") got = m.GetTimeByNumber(c.arg);
    if (w == "steps") got = m.GetStepCount(c.arg);
    EXPECT_EQ(got, c.expect) << c.what << " " << c.arg;
  }
  EXPECT_EQ(m.GetTotalTime(), 240);
}

// Step 30 gives indexes 0, 30 up to 240, nine times, and then the closing time once more, so 900
// appears twice. After 690 comes 810, as index 150 lies 30 minutes into the second segment. A
// capacity of 3 ends the output before the closing time.
TEST(QuoteMinutes, AxisTimes) {
  TwoSegments m;
  struct Case {
    int step, capacity;
    std::vector<int> expect;  // the entries written, -7 where untouched
  } cases[] = {
      {30, 12, {570, 600, 630, 660, 690, 810, 840, 870, 900, 900, -7, -7}},
      {50, 12, {900, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7}},
      {30, 3, {570, 600, 630}},
      {0, 2, {-7, -7}},  // no step: nothing (a division by zero otherwise)
  };
  for (auto& c : cases) {
    std::vector<st_axis_point> items(c.capacity);
    // A marker that is no valid time, so entries the call leaves alone can be told from written
    // ones.
    for (auto& p : items) p.nTime = -7;
    m.GetAxisTimes(items.data(), c.capacity, c.step);
    std::vector<int> got;
    for (auto& p : items) got.push_back(p.nTime);
    EXPECT_EQ(got, c.expect) << "step " << c.step << " capacity " << c.capacity;
  }
}

TEST(QuoteValue, InvalidMarkerComparisonAndConversion) {
  CDataValue invalid, other;
  EXPECT_TRUE(invalid.IsInvalid());
  // An invalid value sorts below every valid one tried, even -1e300, and two invalid values are
  // equal.
  EXPECT_EQ(invalid.Compare(CDataValue(-1e300)), -1);
  EXPECT_EQ(CDataValue(-1e300).Compare(invalid), 1);
  EXPECT_EQ(invalid.Compare(other), 0);
  EXPECT_TRUE(CDataValue(-9.255963134931783e+61).IsInvalid());
  EXPECT_FALSE(invalid.IsZero());
  EXPECT_TRUE(CDataValue(0).IsZero());
  EXPECT_TRUE(CDataValue(-0.0).IsZero());
  CDataValue nan(std::nan(""));
  // With NaN on either side the result is -1, whichever way round the two are compared.
  EXPECT_EQ(nan.Compare(CDataValue(1.0)), -1);
  EXPECT_EQ(CDataValue(1.0).Compare(nan), -1);
  EXPECT_TRUE(CDataValue(2.5).NotEquals(CDataValue(2.0)));
  EXPECT_TRUE(CDataValue(7u).Equals(CDataValue(7.0)));
  // Above INT_MAX, so an unsigned value must not pass through int on its way to double.
  EXPECT_EQ(CDataValue(4000000000u).GetDouble(), 4000000000.0);
  EXPECT_FLOAT_EQ(CDataValue(1.25f).GetFloat(), 1.25f);

  // Fractions are cut toward zero before the range matters: 2147483647.9 still fits as INT_MAX,
  // while 2147483648.0 does not and gives INT_MIN, as do NaN and the invalid marker.
  struct Case {
    double v;
    int expect;
  } ints[] = {{-2.7, -2}, {2.7, 2}, {0.0, 0}, {2147483647.9, INT_MAX}, {-2147483648.9, INT_MIN},
              {2147483648.0, INT_MIN}, {-1e300, INT_MIN}, {-9.255963134931783e+61, INT_MIN}};
  for (auto& c : ints) EXPECT_EQ(CDataValue(c.v).GetInt(), c.expect) << c.v;
  EXPECT_EQ(CDataValue(std::nan("")).GetInt(), INT_MIN);
  CDataValue v;
  v = 3;
  EXPECT_EQ(v.GetInt(), 3);
  v.SetInvalid();
  EXPECT_TRUE(v.IsInvalid());
}

TEST(QuoteValue, MarketTypesAndRecordNames) {
  // The same ids as in the configuration files: 24832, 25344 and 33024 in decimal.
  for (WORD t : {0x6100, 0x6300, 0x8100}) EXPECT_TRUE(IsQuoteMarketType(t)) << t;
  for (WORD t : {0x6200, 0x8200, 0x5100, 0}) EXPECT_FALSE(IsQuoteMarketType(t)) << t;
  BYTE rec[STOCK_RECORD_SIZE] = {};
  memcpy(rec + 8, "黄金9999", 8);
  EXPECT_EQ(GetStockRecordName(rec), "黄金9999");
  // A name that fills all 16 bytes has no terminator inside its field and must come back whole.
  memset(rec + 8, 'N', 16);
  EXPECT_EQ(GetStockRecordName(rec), std::string(16, 'N'));
  EXPECT_EQ(GetStockRecordName(nullptr), "");
}
