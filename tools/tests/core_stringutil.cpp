/*
 * Checks string helpers for trimming, case, escaping, encoding, number texts, splitting and
 * replacing. Texts are plain bytes, with Chinese characters in GBK, where the second byte of a
 * pair can equal an ASCII character; several cases make sure such a byte is not taken for a letter
 * or delimiter. Encoders are run against their decoders over all 256 byte values, and most other
 * cases sit in tables of input and expected output.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StringUtil.h"

using namespace ZYNS;
using V = std::vector<std::string>;
using namespace std::string_literals;

TEST(StringUtil, TrimCaseAndNewLines) {
  EXPECT_EQ(trim("\ta b "), "a b");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trimLeft(" \t x "), "x ");
  EXPECT_EQ(trimRight(" x \t"), " x");
  EXPECT_EQ(trim("\nx\n"), "\nx\n");  // only tabs and spaces
  EXPECT_EQ(lowerstr("AbC中Z"), "abc中z");
  EXPECT_EQ(upperstr("aBc中z"), "ABC中Z");
  // GBK bytes whose low half looks like a letter are left alone
  EXPECT_EQ(upperstr("\xB0\x61"), "\xB0\x61");
  // As the second byte of a pair, 0x41 is no letter and stays. The Q after it is lowered, which
  // shows that the scan is back in step.
  EXPECT_EQ(lowerstr("\xB0\x41Q"), "\xB0\x41q");
  EXPECT_EQ(lowerstr("Q\xB0"), "q\xB0");
  EXPECT_EQ(stripNewLines("a\r\nb\nc\r"), "abc");
}

TEST(StringUtil, StripQuotes) {
  // Quotes are removed only as a pair. A lone quote is both the first and the last character, so
  // it must not count as two.
  struct { const char* in; const char* out; } cases[] = {
      {"\"ab\"", "ab"}, {"\"\"", ""}, {"\"", "\""}, {"\"ab", "\"ab"}, {"ab", "ab"}, {"", ""}};
  for (auto& c : cases) EXPECT_EQ(stripQuotes(c.in), c.out) << c.in;
}

TEST(StringUtil, StripSlashes) {
  // The fields are std::string because some results contain zero bytes: an unknown escape such as
  // \x, or a backslash at the end, yields a zero byte. Octal reading stops at the first character
  // that is not an octal digit, so \18 is byte 1 followed by the character 8.
  struct { std::string in, out; } cases[] = {
      {"\\101", "A"},
      {"\\n", "\n"},
      {"\\x", "\0x"s},
      {"\\\"\\'\\\\", "\"'\\"},
      {"\\a\\b\\f\\r\\t\\v", "\a\b\f\r\t\v"},
      {"\\1012", "A2"},   // at most three octal digits
      {"\\18", "\x01" "8"},
      {"end\\", "end\0"s},
      {"plain", "plain"},
  };
  for (auto& c : cases) EXPECT_EQ(stripSlashes(c.in), c.out) << c.in;
}

TEST(StringUtil, AddSlashes) {
  // With true as second argument, bytes such as 0xC8 become three octal digits: 200 = 3 * 64 + 1 *
  // 8 + 0, hence \310.
  EXPECT_EQ(addSlashes("\xC8", true), "\\310");
  EXPECT_EQ(addSlashes("\xC8", false), "\xC8");
  EXPECT_EQ(addSlashes("a\"b'c\\"), "a\\\"b\\'c\\\\");
  EXPECT_EQ(addSlashes("\a\b\t\n\v\f\r"), "\\a\\b\\t\\n\\v\\f\\r");
  EXPECT_EQ(addSlashes("\x01"s + "\0"s), "\\001\\000");
  EXPECT_EQ(addSlashes("\x7F", true), "\\177");
  // The third argument names extra characters to escape; a comma is 44, octal 054.
  EXPECT_EQ(addSlashes("a,b", false, ","), "a\\054b");
  // round trip through stripSlashes
  std::string all;
  for (int b = 0; b < 256; b++) all += (char)b;
  EXPECT_EQ(stripSlashes(addSlashes(all, true)), all);
}

TEST(StringUtil, FormEncoding) {
  // A space becomes "+", so a real plus has to become %2B or urlDecode would turn it into a space.
  struct { std::string in, out; } enc[] = {
      {" ", "+"}, {"/", "%2F"}, {"~", "~"}, {"a&b=c", "a%26b%3Dc"},
      {"\"#%+:;<>?@", "%22%23%25%2B%3A%3B%3C%3E%3F%40"},
      {"!$'()*,-.[\\]^_`{|}", "!$'()*,-.[\\]^_`{|}"},
      {"\x7F\x1F", "%7F%1F"}, {"中", "%D6%D0"},
  };
  for (auto& c : enc) EXPECT_EQ(urlEncode(c.in), c.out) << c.in;
  // A percent sign with fewer than two characters after it is kept as it stands. With two that are
  // not hex digits, as in %zz, both are consumed and the percent sign remains.
  struct { std::string in, out; } dec[] = {
      {"%2f", "/"}, {"%zz", "%"}, {"a+b", "a b"}, {"%4", "%4"}, {"%", "%"},
      {"%41%4a", "AJ"}, {"x%D6%D0", "x中"}, {"%2", "%2"},
  };
  for (auto& c : dec) EXPECT_EQ(urlDecode(c.in), c.out) << c.in;
  std::string all;
  for (int b = 0; b < 256; b++) all += (char)b;
  EXPECT_EQ(urlDecode(urlEncode(all)), all);
}

TEST(StringUtil, Base64AndHex) {
  std::string all;
  for (int b = 0; b < 256; b++) all += (char)b;
  // Lengths 0 to 256 cover the three remainders modulo 3 that decide the padding. Taking the end
  // of the string also varies the byte values that start a group.
  for (size_t n = 0; n <= all.size(); n++) {
    std::string part = all.substr(all.size() - n);
    std::string e = base64Encode(part);
    ASSERT_EQ(e.size() % 4, 0u);
    ASSERT_EQ(base64Decode(e), part) << n;
  }
  EXPECT_EQ(base64Encode("Man"), "TWFu");
  EXPECT_EQ(base64Encode("Ma"), "TWE=");
  EXPECT_EQ(base64Encode("M"), "TQ==");
  // Padding may be left out. A single character carries 6 bits, too few for a byte, so "T" decodes
  // to nothing.
  EXPECT_EQ(base64Decode("TWE"), "Ma");
  EXPECT_EQ(base64Decode("TQ"), "M");
  EXPECT_EQ(base64Decode("T"), "");
  EXPECT_EQ(base64Decode("TWFu=TWFu"), "Man");   // stops at "="
  EXPECT_EQ(base64Decode("TWFu\nTWFu"), "Man");  // stops at a foreign character

  EXPECT_EQ(hexEncode("\x0F\xA0"), "0FA0");
  EXPECT_EQ(hexDecode("0fa0"), "\x0F\xA0");
  EXPECT_EQ(hexDecode(hexEncode(all)), all);
  // An unpaired last digit becomes the high half of a byte whose low half is 0.
  EXPECT_EQ(hexDecode("F"), "\xF0");
}

TEST(StringUtil, NumberTexts) {
  // The width includes the sign: -5 at width 3 is -05, not -005.
  EXPECT_EQ(intstr(-5, 10, 3), "-05");
  EXPECT_EQ(uintstr(255, 16, 4), "00FF");
  // Width 0 forces no digit, so zero gives an empty text; width 1 is needed to print 0.
  EXPECT_EQ(uintstr(0, 10, 0), "");
  EXPECT_EQ(uintstr(0, 10, 1), "0");
  EXPECT_EQ(uintstr(4294967295u, 10, 0), "4294967295");
  EXPECT_EQ(uintstr(35, 36, 0), "Z");
  EXPECT_EQ(uintstr(5, 2, 0), "101");
  // INT32_MIN has no positive int counterpart, so a plain negation would overflow here.
  EXPECT_EQ(intstr(INT32_MIN, 10, 0), "-2147483648");
  EXPECT_EQ(intstr(42, 10, 0), "42");
  EXPECT_EQ(intstr(-1, 16, 0), "-1");
}

TEST(StringUtil, ImplodeExplode) {
  // An empty piece at the very end is dropped, but one at the start or in the middle is kept. In
  // the last row the first two commas belong to pairs, so only the third splits.
  struct { const char* delim; std::string in; V out; } cases[] = {
      {",", "a,,b", {"a", "", "b"}},
      {",", "a,b,", {"a", "b"}},
      {",", ",a", {"", "a"}},
      {",", "", {}},
      {",", "abc", {"abc"}},
      {"::", "a::b::::c", {"a", "b", "", "c"}},
      // GBK pairs whose trail byte is the delimiter are not split
      {"|", "\x81|x|\xB0|", {"\x81|x", "\xB0|"}},
      {"\\", "\x81\\a\\b", {"\x81\\a", "b"}},
      {",", "\x81,\x81,,c", {"\x81,\x81,", "c"}},
  };
  for (auto& c : cases) EXPECT_EQ(explode(c.delim, c.in), c.out) << c.in;
  EXPECT_EQ(implode("-", {"a", "", "b"}), "a--b");
  EXPECT_EQ(implode("-", {}), "");
  EXPECT_EQ(implode(",", explode(",", "x,y,z")), "x,y,z");
  // An empty delimiter splits nothing, and the whole text comes back as one piece.
  EXPECT_EQ(explode("", "abc"), V{"abc"});
}

TEST(StringUtil, ExplodeQuoted) {
  // Unlike explode, a trailing delimiter adds an empty piece and an empty text gives one. Quotes
  // are dropped even inside a piece and shield delimiters: in k="v#1"# the first # is text and the
  // second splits. An unclosed quote runs to the end.
  struct { const char* delim; std::string in; V out; } cases[] = {
      {",", "a,\"b,c\",d", {"a", "b,c", "d"}},
      {",", "a\\,b", {"a,b"}},
      {",", "a,", {"a", ""}},
      {",", "", {""}},
      {",", "\"x\\\"y\",z", {"x\"y", "z"}},
      {",", "\"open,end", {"open,end"}},
      {",", "a\\nb", {"a\nb"}},
      {"#", "k=\"v#1\"#k2=v2#", {"k=v#1", "k2=v2", ""}},
      {",", "x\\", {std::string("x\0", 2)}},
  };
  for (auto& c : cases) EXPECT_EQ(explodeQuoted(c.delim, c.in), c.out) << c.in;
}

TEST(StringUtil, Replace) {
  // Inserted text is not scanned again: "aaaa" becomes "aa", not "a", and replacing "." by "x."
  // comes to an end. An empty pattern changes nothing.
  struct { std::string in, pat, rep, out; } cases[] = {
      {"a.b.c", ".", "--", "a--b--c"},
      {"a.b.c", ".", "x.", "ax.bx.c"},
      {"aaaa", "aa", "a", "aa"},
      {"abc", "", "x", "abc"},
      {"", "a", "b", ""},
      // a pair whose trail byte equals the pattern is left alone
      {"\x81|a|", "|", "/", "\x81|a/"},
      {"\x81\\\\", "\\", "/", "\x81\\/"},
      {"\x81,a,", ",", ";", "\x81,a;"},
      {"中,中", ",", ";", "中;中"},
  };
  for (auto& c : cases) EXPECT_EQ(replace(c.in, c.pat, c.rep), c.out) << c.in;
}

TEST(StringUtil, SubRight) {
  // The count picks a delimiter from the right, and the result starts after it: 1 gives "c", 2
  // gives "b/c".
  EXPECT_EQ(SubRight("a/b/c", '/', 1), "c");
  EXPECT_EQ(SubRight("a/b/c", '/', 2), "b/c");
  EXPECT_EQ(SubRight("a/b/c", '/', 3), "/b/c");
  EXPECT_EQ(SubRight("a/b/c", '/', 0), "a/b/c");
  EXPECT_EQ(SubRight("abc", '/', 1), "abc");
  EXPECT_EQ(SubRight("/abc", '/', 1), "abc");
  EXPECT_EQ(SubRight("/abc", '/', 2), "/abc");
  EXPECT_EQ(SubRight("a\\b\\c", std::string("\\"), 2), "b\\c");
  EXPECT_EQ(SubRight("x::y", std::string("::"), 1), ":y");  // one character after the start
}
