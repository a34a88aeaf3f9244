/*
 * Exercises the helpers of strHandler and strHandlerVC with literals: splitting, cutting at the
 * left, turning date texts into YYYYMMDD and counting separators. The output strings live on from
 * call to call, so several checks depend on what the call before left in them.
 */
#include <gtest/gtest.h>

#include "StrHandler.h"

namespace {

TEST(ThemeStrings, SplitFlags) {
  struct Case {
    const char* text;
    // append adds the text after the last separator: "a,b" gives a without it, a and b with it.
    // skip drops empty pieces, so "a,,b," still gives a and b.
    bool append, skip;
    std::vector<std::string> expect;
  } cases[] = {{"a,b", false, false, {"a"}}, {"a,b", true, false, {"a", "b"}}, {"a,,b,", true, true, {"a", "b"}},
               {"a,,b", true, false, {"a", "", "b"}}};
  for (const Case& c : cases) {
    // The entry already there must survive: results are added behind it.
    std::vector<std::string> out{"keep"};
    strHandler::SplitStrToVector(c.text, ",", out, c.append, c.skip);
    std::vector<std::string> expect{"keep"};
    expect.insert(expect.end(), c.expect.begin(), c.expect.end());
    EXPECT_EQ(out, expect) << c.text;
  }
  std::vector<int> ints;
  strHandler::SplitStrToVector(CString("1;x;3"), CString(";"), ints, true, false);
  // A piece that is no number becomes 0 and keeps its place.
  EXPECT_EQ(ints, (std::vector<int>{1, 0, 3}));
}

TEST(ThemeStrings, SplitToStrAndLeftSubRight) {
  std::string l, r;
  strHandler::SplitStrToStr("=a=b", "=", l, r);
  EXPECT_EQ(l, "a");
  EXPECT_EQ(r, "a=b");
  strHandler::SplitStrToStr("key=value", "=", l, r);
  EXPECT_EQ(l, "key");
  EXPECT_EQ(r, "value");
  // Without a separator both outputs are emptied, so key and value from the call before must not
  // remain.
  strHandler::SplitStrToStr("none", "=", l, r);
  EXPECT_EQ(l + r, "");
  EXPECT_EQ(strHandler::LeftSubRight("a/b/c", '/', 1), "a/b");
  // The number says how many separators to cut at, from the right.
  EXPECT_EQ(strHandler::LeftSubRight("a/b/c", '/', 2), "a");
  EXPECT_EQ(strHandler::LeftSubRight("a/b/c", '/', 0), "a/b/c");
  EXPECT_EQ(strHandler::LeftSubRight("abc", '/', 1), "abc");
}

TEST(ThemeStrings, DateTexts) {
  std::string out;
  EXPECT_TRUE(strHandler::FormatDate("5 三月 2020", out));
  EXPECT_EQ(out, "20200305");
  out = "x";
  EXPECT_FALSE(strHandler::FormatDate("5 2020", out));
  EXPECT_EQ(out, "x");
  EXPECT_FALSE(strHandler::FormatDate("5 March 2020", out));
  // A failed call can still have written: the year is already in out when the month is refused.
  EXPECT_EQ(out, "2020");
  EXPECT_TRUE(strHandler::FormatDate2("2020/3/5 10:20:30", out));
  EXPECT_EQ(out, "20200305");
  EXPECT_FALSE(strHandler::FormatDate2("2020-03-05", out));
  EXPECT_TRUE(strHandler::FormatDate3("12Dec19", out));
  EXPECT_EQ(out, "20191212");
  EXPECT_TRUE(strHandler::FormatDate3("05Mar20", out));
  EXPECT_EQ(out, "20200305");
  // Month names are matched with their case.
  EXPECT_FALSE(strHandler::FormatDate3("12dec19", out));
}

TEST(ThemeStrings, Counting) {
  EXPECT_EQ(strHandlerVC::FindCount("a;;b", ";", 0), 1);
  // Counting starts at index 2, so the separator at index 1 is left out.
  EXPECT_EQ(strHandlerVC::FindCount("a;b;c", ";", 2), 1);
  EXPECT_EQ(strHandlerVC::FindFeedLineCount("a\nb\nc", 0), 2);
  EXPECT_EQ(strHandlerVC::FindFeedLineCount("a\nb\nc", 2), 1);
  std::vector<CString> lines;
  EXPECT_EQ(strHandlerVC::FindFeedLineCount("ab\ncd\n", lines, 0), 2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], CString("ab"));
}

}  // namespace
