/*
 * Checks free text helpers that parse and print numbers, sizes and rectangles, split, search and
 * replace GBK text, and escape Chinese characters for URLs. Most cases are table rows, some chosen
 * so that the second byte of a GBK pair equals the character sought, which a character-aware
 * helper must pass over. Two groups depend on call order: the long form of Replace measures in one
 * call and writes in the next, and a block from AllocTSTR goes back through FreeTSTR.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextHelper.h"

using namespace ZYNS;

namespace {
// Turns the results into std::string so that whole vectors can be compared with literal lists.
// Passing the length keeps a zero byte from cutting a text short.
std::vector<std::string> texts(const std::vector<CString>& v) {
  std::vector<std::string> r;
  for (const auto& s : v) r.emplace_back(s.GetString(), (size_t)s.GetLength());
  return r;
}
// string_find's answer for "not found"; 0 would not do, since it is a valid index.
const unsigned kNone = (unsigned)-1;
}  // namespace

TEST(TextHelper, NumberReaders) {
  EXPECT_EQ(StringToInt("42"), 42);
  EXPECT_EQ(StringToInt("  -17abc"), -17);
  EXPECT_EQ(StringToInt("abc"), 0);
  EXPECT_EQ(StringToInt("99999999999"), INT32_MAX);  // saturates at the 32-bit range
  EXPECT_EQ(StringToInt("-99999999999"), INT32_MIN);
  EXPECT_EQ(StringToInt("2147483648"), INT32_MAX);
  EXPECT_EQ(StringToInt("-2147483648"), INT32_MIN);
  EXPECT_EQ(StringToInt(nullptr), 0);
  EXPECT_EQ(StringToUInt("4294967295"), 4294967295u);
  EXPECT_EQ(StringToUInt("4294967296"), 4294967295u);
  // -1 wraps to the top value, the same result as for a number above the range, so the two cannot
  // be told apart afterwards.
  EXPECT_EQ(StringToUInt("-1"), 4294967295u);
  EXPECT_EQ(StringToHex("0xFF"), 255u);
  EXPECT_EQ(StringToHex("ff"), 255u);
  // Hex input is capped at the signed 32-bit maximum although the result is unsigned.
  EXPECT_EQ(StringToHex("FFFFFFFF"), 0x7FFFFFFFu);
  EXPECT_EQ(StringToHex("xyz"), 0u);
  EXPECT_EQ(StringToHex("0x"), 0u);
  EXPECT_DOUBLE_EQ(StringToDouble("3.25kg"), 3.25);
  EXPECT_DOUBLE_EQ(StringToDouble("none"), 0.0);
}

TEST(TextHelper, NumberTexts) {
  // The argument is unsigned but printed as signed: 4294967295 has the same 32 bits as -1.
  EXPECT_STREQ(IntString(4294967295u), "-1");
  EXPECT_STREQ(IntString(2147483648u), "-2147483648");
  EXPECT_STREQ(IntString(123), "123");
  EXPECT_STREQ(HexString(255), "0xFF");
  EXPECT_STREQ(HexString(0), "0x0");
  EXPECT_STREQ(FloatToString(3.14159, 2), "3.14");
  EXPECT_STREQ(FloatToString(2.0, 0), "2");
  EXPECT_STREQ(FloatToString(-0.125, 3), "-0.125");
  EXPECT_STREQ(FormatPercentString(0.1234), "12.34%");
  char buf[8];
  // The return value is the text length without the terminator: "1.50" is 4.
  EXPECT_EQ(FloatToString(1.5, buf, sizeof buf, 2), 4);
  EXPECT_STREQ(buf, "1.50");
  EXPECT_EQ(FloatToString(123456.0, buf, sizeof buf, 2), -1);  // 9 bytes do not fit in 8
  // A failed call leaves an empty string, not a cut-off number.
  EXPECT_STREQ(buf, "");
  // Halves round away from zero, on both sides.
  struct { double in; int out; } round[] = {{2.5, 3}, {-2.5, -3}, {0.49, 0}, {-0.49, 0}, {0.0, 0}, {7.0, 7}};
  for (auto& c : round) EXPECT_EQ(FloatToInt(c.in), c.out) << c.in;
  EXPECT_EQ(FloatToInt(2.5f), 3);
}

TEST(TextHelper, SizeAndRectTexts) {
  SIZE sz = {10, -20};
  RECT rc = {1, 2, 3, 4};
  EXPECT_EQ(FormatSIZEToStr(sz), "10,-20");
  EXPECT_EQ(FormatRectToStr(rc), "1,2,3,4");
  // A rectangle needs exactly four fields. A trailing comma does not count as a fifth, but three
  // or five fields give all zeros. A field that is no number reads as 0 and leaves the others
  // intact.
  struct { const char* in; LONG l, t, r, b; } rects[] = {
      {"1,2,3,4", 1, 2, 3, 4}, {"1,2,3,4,", 1, 2, 3, 4}, {"1,2,3", 0, 0, 0, 0},
      {"1,2,3,4,5", 0, 0, 0, 0}, {"", 0, 0, 0, 0}, {"-5, 6,x,8", -5, 6, 0, 8},
  };
  for (auto& c : rects) {
    CRect r = FormatStrToRect(c.in);
    EXPECT_EQ(r.left, c.l) << c.in;
    EXPECT_EQ(r.top, c.t) << c.in;
    EXPECT_EQ(r.right, c.r) << c.in;
    EXPECT_EQ(r.bottom, c.b) << c.in;
  }
  CSize s = FormatStrToSIZE("10,abc");
  EXPECT_EQ(s.cx, 10);
  EXPECT_EQ(s.cy, 0);
  // A size needs two fields, so a lone 7 is not taken as cx.
  s = FormatStrToSIZE("7");
  EXPECT_EQ(s.cx, 0);
  EXPECT_EQ(FormatStrToRect(nullptr).left, 0);
  EXPECT_EQ(FormatStrToSIZE(FormatSIZEToStr(sz).c_str()).cy, -20);
}

TEST(TextHelper, TrimAndShowString) {
  CString s(" \t x y \r\n");
  TrimString(s);
  EXPECT_STREQ(s, "x y");
  EXPECT_STREQ(data_to_show_string("\x0A\xFF", 2, 16), "0a ff ");
  // In base 10 the byte is read as signed, so 0xFF prints as -1, while base 16 shows its plain
  // bits as ff.
  EXPECT_STREQ(data_to_show_string("\x0A\xFF", 2, 10), "10 -1 ");
  EXPECT_STREQ(data_to_show_string("\x0A\xFF", 2, 8), "");
  EXPECT_STREQ(data_to_show_string(nullptr, 2, 16), "");
}

TEST(TextHelper, GetForamtString) {
  // A single empty piece at the end is dropped, while others are kept. After 0x81 the first bar or
  // backslash completes a pair and only the next one splits.
  struct { const char* sep; const char* in; std::vector<std::string> out; } cases[] = {
      {",", "a,,b", {"a", "", "b"}},
      {",", ",a,", {"", "a"}},
      {",", "abc", {"abc"}},
      {",", "", {}},
      {";", "x;y", {"x", "y"}},
      {"::", "a::b", {"a", "b"}},
      // a pair whose trail byte is the separator stays whole
      {"|", "\x81|\x82|x", {"\x81|\x82|x"}},
      {"|", "\x81||x", {"\x81|", "x"}},
      {"\\", "\x81\\\\y", {"\x81\\", "y"}},
      {",", "\x81,a,b", {"\x81,a", "b"}},
  };
  for (auto& c : cases) {
    // A new vector for each row, because GetForamtString adds to whatever it already holds.
    std::vector<CString> v;
    int n = GetForamtString(c.sep, CString(c.in), v);
    EXPECT_EQ(texts(v), c.out) << c.in;
    EXPECT_EQ(n, (int)c.out.size()) << c.in;
  }
  std::vector<CString> v{CString("keep")};
  EXPECT_EQ(GetForamtString(",", CString("a,b"), v), 3);  // appends, returns the size
  EXPECT_EQ(texts(v), (std::vector<std::string>{"keep", "a", "b"}));
  // A refused separator returns 0 rather than the vector's size, and the three entries stay.
  EXPECT_EQ(GetForamtString(nullptr, CString("a,b"), v), 0);
  EXPECT_EQ(GetForamtString("", CString("a,b"), v), 0);
  EXPECT_EQ(v.size(), 3u);
}

TEST(TextHelper, StringFind) {
  // Results are byte offsets, and the start offset itself is included in the search. For B0 A1 A1
  // and the pattern A1 A1, the plain search matches at 1. The aware search steps over the pair B0
  // A1 to offset 2, where a single byte is left, and finds nothing.
  struct { std::string data, pat; unsigned start; int aware; unsigned out; } cases[] = {
      {"hello", "ll", 0, 0, 2},
      {"hello", "ll", 3, 0, kNone},
      {"hello", "lo", 3, 1, 3},
      {"hello", "hello!", 0, 0, kNone},
      {"hello", "h", 5, 0, kNone},
      {"\xB0\xA1\xA1", "\xA1\xA1", 0, 0, 1},      // plain search finds it inside the pair
      {"\xB0\xA1\xA1", "\xA1\xA1", 0, 1, kNone},  // character-aware does not
      {"\x81|a|", "|", 0, 1, 3},                   // "|" as a trail byte is passed over
      {"\x81|a|", "|", 0, 0, 1},
      {"\x81\\x", "\\", 0, 1, kNone},
      {"\x81,x,", ",", 0, 1, 3},
      {"\x81\\x", "x", 0, 1, 2},
      {"ab\xD6\xD0" "cd", "cd", 0, 1, 4},
  };
  for (auto& c : cases)
    EXPECT_EQ(string_find(c.data.data(), (unsigned)c.data.size(), c.pat.data(), (unsigned)c.pat.size(), c.start,
                          c.aware),
              c.out)
        << c.data << " / " << c.pat;
  EXPECT_EQ(string_find(nullptr, 3, "a", 1, 0, 0), kNone);
  EXPECT_EQ(string_find("abc", 3, nullptr, 1, 0, 0), kNone);
}

TEST(TextHelper, ChinaBytesAndStrings) {
  EXPECT_TRUE(is_china_byte('\x81'));
  EXPECT_FALSE(is_china_byte('a'));
  // The cast selects the wide form, whose border lies at 256: 0xFF is below it, 256 counts.
  EXPECT_TRUE(is_china_byte((WCHAR)0x4E2D));
  EXPECT_FALSE(is_china_byte((WCHAR)0xFF));
  EXPECT_TRUE(is_china_byte((WCHAR)256));
  // The given length bounds the test. A high byte counts only if a second high byte follows within
  // it, so a pair cut to length 1 fails, as does 0xB0 followed by "a".
  struct { const char* s; unsigned n; bool out; } cases[] = {
      {"中", 2, true}, {"a中", 3, true}, {"abc", 3, false}, {"\xB0", 1, false},
      {"a\xB0", 2, false}, {"\xB0" "a", 2, false}, {nullptr, 4, false}, {"中", 1, false},
  };
  for (auto& c : cases) EXPECT_EQ(is_china_string(c.s, c.n), c.out) << (c.s ? c.s : "null");
}

TEST(TextHelper, ReplaceCharacter) {
  // A writable array, since this form of Replace edits the text in place.
  char a[] = "a|b\x81|c|";
  Replace(a, '|', '/');
  EXPECT_STREQ(a, "a/b\x81|c/");
  char b[] = "x\\y\x81\\";
  Replace(b, '\\', '/');
  EXPECT_STREQ(b, "x/y\x81\\");
  Replace(nullptr, 'a', 'b');
}

TEST(TextHelper, ReplaceTwoPhase) {
  struct { const char* pat; const char* rep; const char* src; int cs; const char* out; } cases[] = {
      {"ab", "X", "abcab", 1, "XcX"},
      {"AB", "X", "abcAb", 0, "XcX"},
      {"AB", "X", "abcAb", 1, "abcAb"},
      {"a", "aa", "aaa", 1, "aaaaaa"},
      {",", ";", "\x81,a,", 1, "\x81,a;"},
      {"|", "", "\x81||", 1, "\x81|"},
      {"中", "国", "中文中", 1, "国文国"},
      {"", "x", "abc", 1, "abc"},
  };
  for (auto& c : cases) {
    char* out = nullptr;
    char* cache = nullptr;
    // An arbitrary value, to show that the first call sets len by itself.
    unsigned len = 12345;
    // With out null, this call only measures: it stores the result length in len and leaves
    // working data in cache for the second call. For "aaa" with "a" replaced by "aa", len becomes
    // 6.
    Replace(c.pat, c.rep, c.src, out, cache, len, c.cs);
    // A source without a match leaves a cache as well, so the second call belongs to that case
    // too.
    ASSERT_NE(cache, nullptr) << c.src;
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(len, strlen(c.out)) << c.src;
    // len leaves out the terminator, hence one more byte.
    std::vector<char> buf(len + 1, 0);
    out = buf.data();
    Replace(c.pat, c.rep, c.src, out, cache, len, c.cs);
    EXPECT_EQ(cache, nullptr);
    EXPECT_STREQ(buf.data(), c.out) << c.src;
  }
}

TEST(TextHelper, ChinaToUrl) {
  std::string out = "old";
  // The GBK character is turned into its three UTF-8 bytes, each written as a percent sign and two
  // lower-case digits. ASCII, including the slash, passes through, and the old content of out is
  // replaced.
  ChinaToUrlA("a中b/", out);
  EXPECT_EQ(out, "a%e4%b8%adb/");
  ChinaToUrlA(nullptr, out);
  EXPECT_EQ(out, "");
  std::u16string w = u"old";
  ChinaToUrlW(u"a中\u00e9", w);
  // U+00E9 is not ASCII but lies below 256, so it is left as it is.
  EXPECT_EQ(w, u"a%e4%b8%ad\u00e9");
  ChinaToUrlW(nullptr, w);
  EXPECT_TRUE(w.empty());
}

TEST(TextHelper, AllocAndFreeTstr) {
  char* p = AllocTSTR(nullptr, 10);
  ASSERT_NE(p, nullptr);
  // Eleven bytes, because a request for 10 characters includes room for a terminator.
  for (int i = 0; i < 11; i++) EXPECT_EQ(p[i], 0);
  FreeTSTR(p);
  EXPECT_EQ(p, nullptr);
  // FreeTSTR has set p to null, which makes a second call on the same variable harmless.
  FreeTSTR(p);
  EXPECT_EQ(AllocTSTR(nullptr, 0), nullptr);
  EXPECT_EQ(AllocTSTR("", 0), nullptr);
  // Length 0 takes the whole source, while a smaller length cuts it: "hello" with 3 gives "hel".
  p = AllocTSTR("hello", 0);
  EXPECT_STREQ(p, "hello");
  FreeTSTR(p);
  p = AllocTSTR("hello", 3);
  EXPECT_STREQ(p, "hel");
  FreeTSTR(p);
  p = AllocTSTR("hi", 6);  // a shorter source is not read past its end
  EXPECT_STREQ(p, "hi");
  FreeTSTR(p);
}
