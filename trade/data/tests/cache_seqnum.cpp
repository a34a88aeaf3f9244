// Sequence numbers and the date helper.
#include <cctype>

#include "SeqNumHander.h"
#include "gtest/gtest.h"

namespace {

TEST(SeqNum, NextTable) {
  struct Case {
    int width, radix;
    const char *start, *next;
  } cases[] = {
      {8, 10, "10000", "10001"}, {8, 10, "99999", "00000000"}, {8, 16, "19", "1a"}, {8, 16, "1f", "20"},
      {3, 36, "0zz", "100"},     {2, 36, "z9", "za"},          {4, 2, "1011", "1100"}, {0, 10, "9", ""},
      {5, 10, "x", "00000"},  // a character outside the radix carries
  };
  for (const Case& c : cases) {
    CSeqNumHander s;
    ASSERT_TRUE(s.Init(c.width, c.radix, 1, c.start));
    EXPECT_EQ(s.Next(), c.next) << c.start << " radix " << c.radix;
  }
  CSeqNumHander s;
  s.Init(0, 10, 1, "9");
  EXPECT_EQ(s.Next(), "");
  EXPECT_EQ(s.Next(), "");  // stays empty
  EXPECT_EQ(s.GetCurrent(), "");
}

TEST(SeqNum, DefaultsAndRandomStart) {
  CSeqNumHander d;
  EXPECT_EQ(d.GetCurrent(), "0");
  EXPECT_EQ(d.Next(), "1");
  CSeqNumHander s;
  s.Init(6, 10, 1, "");
  ASSERT_EQ(s.GetCurrent().size(), 6u);
  for (char c : s.GetCurrent()) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)));
  CSeqNumHander keep;
  keep.Init(-1, 1, 0, "abc");  // width and radix stay 0 and 10
  EXPECT_EQ(keep.Next(), "");  // letters carry under radix 10, and the wrap has width 0
}

TEST(DateText, LocalMidnight) {
  const CTime t = DateStringToCTime("20261217");
  EXPECT_EQ(t.GetYear(), 2026);
  EXPECT_EQ(t.GetMonth(), 12);
  EXPECT_EQ(t.GetDay(), 17);
  EXPECT_EQ(t.GetHour(), 0);
  EXPECT_EQ(t.GetMinute(), 0);
  EXPECT_EQ(DateStringToCTime("2026121").GetTime(), 0);
  EXPECT_EQ(DateStringToCTime("").GetTime(), 0);
  // out of range: month 13 and 0, day 32, year 1899
  for (const char* text : {"20261317", "20260017", "20261232", "18991217"})
    EXPECT_EQ(DateStringToCTime(text).GetTime(), 0) << text;
}

}  // namespace
