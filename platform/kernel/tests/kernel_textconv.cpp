#include <gtest/gtest.h>

#include "plat/textconv.h"

TEST(TextConv, GbkRoundTrips) {
  // "中文" in GBK and UTF-8; "\xD5\x5C" is a GBK pair whose trail byte is a backslash
  const std::string gbk = "\xD6\xD0\xCE\xC4";
  EXPECT_EQ(plat::gbk_to_utf8(gbk), "\xE4\xB8\xAD\xE6\x96\x87");
  EXPECT_EQ(gbk, "中文");  // the compiler's execution character set is GBK
  EXPECT_EQ(plat::utf8_to_gbk(plat::gbk_to_utf8(gbk)), gbk);
  const std::string pair5c = "\x81\x5C";
  EXPECT_EQ(plat::utf16_to_gbk(plat::gbk_to_utf16(pair5c)), pair5c);
  EXPECT_EQ(plat::gbk_to_utf16(pair5c).size(), 1u);
  EXPECT_EQ(plat::gbk_to_utf8("\x80"), "\xE2\x82\xAC");  // code page 936: euro sign
}

TEST(TextConv, BadInputBecomesQuestionMarks) {
  EXPECT_EQ(plat::gbk_to_utf8("a\xFF" "b"), "a?b");
  EXPECT_EQ(plat::gbk_to_utf8("a\xD6"), "a?");  // lead byte at the end
  EXPECT_EQ(plat::utf8_to_gbk("\xC3"), "?");
}
