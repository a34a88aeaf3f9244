/*
 * Checks the display text made from a number, a type code, a unit, a decimal count and a null
 * style. Table rows go through one helper that packs them into the formatter's input, and two more
 * tests cover ready-made text and the null styles called directly. All of them use the one shared
 * formatter instance.
 */
#include <gtest/gtest.h>

#include "ValueFormatter.h"

namespace {

struct FormatCase {
  double value;
  bool invalid;
  int type;
  int unit;
  int decimals;
  int null_type;
  const char* text;
};

// info holds the address of the local v, so it must not outlive this call; the CString is returned
// by value.
CString FormatCaseText(const FormatCase& c, const CString* text = nullptr) {
  CDataValue v(c.value);
  if (c.invalid) v.SetInvalid();
  st_value_format_info info;
  info.value = &v;
  info.text = text;
  info.value_type = c.type;
  info.unit = c.unit;
  info.decimals = (int16_t)c.decimals;
  info.null_type = c.null_type;
  return CValueFormatter::GetInstance().Format(info);
}

TEST(FrameFormat, Table) {
  const FormatCase cases[] = {
      {234567890, false, 5, 1, 0, 0, "2.35亿"},
      {15000, false, 5, 1, 0, 0, "1.50万"},
      {9999.6, false, 5, 1, 0, 0, "10000"},
      {100000000, false, 5, 1, 0, 0, "10000.00万"},
      {10000, false, 5, 1, 0, 0, "10000"},
      {0.0523, false, 4, 1, 0, 0, "5.23%"},
      {-12.9, false, 0, 1, 0, 0, "-12"},
      {12.9, false, 1, 1, 0, 0, "12"},
      {123456, false, 2, 100, 2, 0, "1234.56"},
      {123456, false, 3, 1000, 1, 0, "123.5"},
      {5, false, 7, 1, 0, 0, ""},
      {5, false, -1, 1, 0, 0, ""},
      {0, true, 0, 1, 0, 0, "-2147483648"},
      {0, true, 2, 1, 0, 1, ""},
      {0, true, 2, 1, 0, 2, "--"},
      {0, true, 2, 1, 0, 3, ""},
      {0, true, 7, 1, 0, 0, ""},
  };
  for (const FormatCase& c : cases)
    EXPECT_STREQ(FormatCaseText(c), c.text) << c.value << " type " << c.type << " null " << c.null_type;
}

// Type 6 passes the text through before the null style counts: style 2 would otherwise give "--".
// A null text pointer gives an empty string.
TEST(FrameFormat, TextIgnoresInvalidMarker) {
  CString text = "abc";
  EXPECT_STREQ(FormatCaseText({0, true, 6, 1, 0, 2, nullptr}, &text), "abc");
  EXPECT_STREQ(FormatCaseText({0, false, 6, 1, 0, 2, nullptr}, nullptr), "");
}

// A false result means the style is not handled, so formatting goes on with the raw value, as in
// the table's "-2147483648" row. Style 3 is handled yet leaves the text alone.
TEST(FrameFormat, NullStylesAndFormatters) {
  CString text = "keep";
  EXPECT_FALSE(CValueFormatter::FormatNull(0, text));
  EXPECT_STREQ(text, "keep");
  EXPECT_TRUE(CValueFormatter::FormatNull(3, text));
  EXPECT_STREQ(text, "keep");
  EXPECT_TRUE(CValueFormatter::FormatNull(2, text));
  EXPECT_STREQ(text, "--");
  EXPECT_TRUE(CValueFormatter::FormatNull(1, text));
  EXPECT_STREQ(text, "");
  auto& f = CValueFormatter::GetInstance();
  EXPECT_EQ(f.GetFormatter(7), nullptr);
  EXPECT_EQ(f.GetFormatter(-1), nullptr);
  EXPECT_EQ(f.GetFormatter(0), f.GetFormatter(1));
  EXPECT_EQ(f.GetFormatter(2), f.GetFormatter(3));
}

}  // namespace
