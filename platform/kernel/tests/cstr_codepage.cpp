/*
 * Pins down how the Windows calls for text conversion, character stepping and lstr strings behave
 * when the ANSI and OEM code pages are both GBK (936). Round trips go through to16 and from16,
 * which measure first and then convert into a buffer of just that size. Chinese characters in
 * narrow literals are compared as GBK bytes, so the code needs GBK as its execution character set.
 */
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

namespace {

// The first call only measures; the second must fill exactly n units. A failed conversion and an
// empty string both give n = 0 and come back empty, so tests that need the reason call the API
// themselves.
std::u16string to16(UINT cp, const std::string& s, DWORD flags = 0) {
  int n = MultiByteToWideChar(cp, flags, s.data(), (int)s.size(), nullptr, 0);
  std::u16string w(n, u'\0');
  if (n) {
    EXPECT_EQ(MultiByteToWideChar(cp, flags, s.data(), (int)s.size(), w.data(), n), n);
  }
  return w;
}
// When there is output, the caller sees the answer the second call puts in used. The default is
// null because CP_UTF8 does not accept this pointer.
std::string from16(UINT cp, const std::u16string& w, BOOL* used = nullptr) {
  int n = WideCharToMultiByte(cp, 0, w.data(), (int)w.size(), nullptr, 0, nullptr, used);
  std::string s(n, '\0');
  if (n) {
    EXPECT_EQ(WideCharToMultiByte(cp, 0, w.data(), (int)w.size(), s.data(), n, nullptr, used), n);
  }
  return s;
}

TEST(CodePage, GbkRoundTrips) {
  struct Case {
    std::string gbk;
    std::u16string wide;
  } cases[] = {
      {"abc", u"abc"},
      {"中文", u"\u4E2D\u6587"},
      {"\x81\x5C", u"\u4E57"},  // trail byte is a backslash
      {"\x81\x7C", u"\u4E85"},  // trail byte is a vertical bar
      {"a\\\x81\x5C|\x81\x7C", u"a\\\u4E57|\u4E85"},
      {"\x80", u"\u20AC"},
      {"\xA1\xA1", u"\u3000"},
      {"\xAA\xA1", u"\uE000"},  // user-defined area
      {"\xFF", u"\uF8F5"},
  };
  // CP_ACP and CP_OEMCP give the same results as 936 only while the process code pages are GBK,
  // which LeadBytesAndCharStepping checks.
  for (UINT cp : {(UINT)CP_ACP, (UINT)CP_OEMCP, 936u})
    for (const auto& c : cases) {
      EXPECT_EQ(to16(cp, c.gbk, MB_ERR_INVALID_CHARS), c.wide) << c.gbk;
      // Starting at TRUE shows that the call itself writes FALSE when nothing had to be replaced.
      BOOL used = TRUE;
      EXPECT_EQ(from16(cp, c.wide, &used), c.gbk);
      EXPECT_FALSE(used);
    }
}

TEST(CodePage, Utf8RoundTrips) {
  const std::string u8 = "a\xE4\xB8\xAD\xF0\x9F\x98\x80";  // a, U+4E2D, U+1F600
  const std::u16string w = u"a\u4E2D\U0001F600";
  EXPECT_EQ(to16(CP_UTF8, u8, MB_ERR_INVALID_CHARS), w);
  EXPECT_EQ(from16(CP_UTF8, w), u8);
}

TEST(CodePage, SizeQueryAndTerminator) {
  // -1: the terminator is converted and counted
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "中a", -1, nullptr, 0), 3);
  WCHAR w[8];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "中a", -1, w, 8), 3);
  EXPECT_EQ(w[0], u'\u4E2D');
  EXPECT_EQ(w[2], u'\0');
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "中a", -1, w, 0), 3);  // size 0 counts even with a buffer
  char none[1];
  // Two bytes for the character, one for a, one for the terminator. With size 0 this is a count
  // and none stays unwritten.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u4E2Da", -1, none, 0, nullptr, nullptr), 4);
  // an explicit length does not add one
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "中a", 3, w, 8), 2);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u4E2Da", -1, nullptr, 0, nullptr, nullptr), 4);
  char b[8];
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u4E2Da", -1, b, 8, nullptr, nullptr), 4);
  EXPECT_STREQ(b, "中a");
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u4E2D", -1, nullptr, 0, nullptr, nullptr), 4);
}

TEST(CodePage, BufferTooSmallAndBadArguments) {
  WCHAR w[2];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, w, 2), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  char b[3];
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(936, 0, u"\u4E2D\u6587", 2, b, 3, nullptr, nullptr), 0);  // needs 4
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);

  struct Bad {
    // A lambda without captures converts to this plain function pointer. Rows that need a buffer
    // declare it inside the lambda, so rows share nothing.
    int (*call)();
    DWORD err;
  } bad[] = {
      {[] { WCHAR w[2]; return MultiByteToWideChar(CP_ACP, 0, "abc", 0, w, 2); }, ERROR_INVALID_PARAMETER},
      {[] { WCHAR w[2]; return MultiByteToWideChar(CP_ACP, 0, nullptr, -1, w, 2); }, ERROR_INVALID_PARAMETER},
      {[] { return MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 2); }, ERROR_INVALID_PARAMETER},
      {[] { return MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, -1); }, ERROR_INVALID_PARAMETER},
      {[] { WCHAR w[2]; return MultiByteToWideChar(12345, 0, "abc", -1, w, 2); }, ERROR_INVALID_PARAMETER},
      {[] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "abc", -1, nullptr, 0); }, ERROR_INVALID_FLAGS},
      {[] { char b[3]; return WideCharToMultiByte(CP_UTF8, 0, u"a", -1, b, 3, "?", nullptr); },
       ERROR_INVALID_PARAMETER},
      {[] { char b[3]; return WideCharToMultiByte(CP_ACP, WC_ERR_INVALID_CHARS, u"a", -1, b, 3, nullptr, nullptr); },
       ERROR_INVALID_FLAGS},
      {[] { char b[3]; return WideCharToMultiByte(CP_ACP, 0, u"a", 0, b, 3, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
  };
  for (size_t i = 0; i < sizeof bad / sizeof bad[0]; ++i) {
    SetLastError(0);
    EXPECT_EQ(bad[i].call(), 0) << i;
    EXPECT_EQ(GetLastError(), bad[i].err) << i;
  }
}

TEST(CodePage, InvalidInput) {
  // a lead byte without a trail byte, an unmapped pair, a byte that is not a trail
  const std::string bad[] = {"a\xD6", "\x81\x7F", "\xD6" "1"};
  for (const auto& s : bad) {
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, s.data(), (int)s.size(), nullptr, 0), 0) << s;
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_UNICODE_TRANSLATION);
  }
  EXPECT_EQ(to16(936, "a\xD6"), u"a?");
  // Only the lead byte is replaced and the 1 survives. The literal is split because the hex escape
  // would otherwise take in the digit.
  EXPECT_EQ(to16(936, "\xD6" "1"), u"?1");
  // the terminator after a lone lead byte stays a terminator
  EXPECT_EQ(MultiByteToWideChar(936, 0, "\xD6", -1, nullptr, 0), 2);
  // UTF-8: invalid sequences become U+FFFD, or fail with the flag
  EXPECT_EQ(to16(CP_UTF8, "a\xC3"), u"a\uFFFD");
  EXPECT_EQ(to16(CP_UTF8, "\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // an encoded surrogate
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xC0\x80", 2, nullptr, 0), 0);
  // characters outside GBK: the default character, reported
  BOOL used = FALSE;
  // U+1F600 is two UTF-16 units but gives one question mark: a, one for U+0E01, one for the
  // surrogate pair.
  EXPECT_EQ(from16(936, u"a\u0E01\U0001F600", &used), "a??");
  EXPECT_TRUE(used);
  char b[8];
  EXPECT_EQ(WideCharToMultiByte(936, 0, u"\u0E01", 1, b, 8, "#", &used), 1);
  EXPECT_EQ(b[0], '#');
  // a lone surrogate to UTF-8
  EXPECT_EQ(from16(CP_UTF8, u"\xD800"), "\xEF\xBF\xBD");
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"\xD800", 1, nullptr, 0, nullptr, nullptr), 0);
}

TEST(CodePage, LeadBytesAndCharStepping) {
  EXPECT_EQ(GetACP(), 936u);
  EXPECT_EQ(GetOEMCP(), 936u);
  EXPECT_TRUE(IsDBCSLeadByte(0x81));
  EXPECT_TRUE(IsDBCSLeadByte(0xFE));
  EXPECT_FALSE(IsDBCSLeadByte(0x80));
  EXPECT_FALSE(IsDBCSLeadByte('\\'));
  EXPECT_FALSE(IsDBCSLeadByteEx(CP_UTF8, 0xE4));
  // Offsets: a at 0, the pair at 1 and 2, a real backslash at 3, the terminator at 4. Bytes 2 and
  // 3 are equal, so CharPrevA needs the start of the string to tell a trail byte from a backslash.
  const char* s = "a\x81\x5C\\";
  EXPECT_EQ(CharNextA(s), s + 1);
  EXPECT_EQ(CharNextA(s + 1), s + 3);
  EXPECT_EQ(CharNextA(s + 4), s + 4);  // stays on the terminator
  EXPECT_EQ(CharPrevA(s, s + 4), s + 3);
  EXPECT_EQ(CharPrevA(s, s + 3), s + 1);  // steps over the whole pair
  EXPECT_EQ(CharPrevA(s, s), s);
  const char* lone = "\xD6";
  EXPECT_EQ(CharNextA(lone), lone + 1);  // a lead byte before the terminator is one character
}

TEST(CodePage, LstrFunctions) {
  EXPECT_EQ(lstrlenA(nullptr), 0);
  EXPECT_EQ(lstrlenA("中文"), 4);
  EXPECT_EQ(lstrlenW(u"ab"), 2);
  char b[8];
  EXPECT_STREQ(lstrcpynA(b, "abcdef", 4), "abc");
  // Size 3 leaves two bytes before the terminator: a takes one, and the other cannot hold the
  // pair. Size 4 below is 1 + 2 + 1.
  EXPECT_STREQ(lstrcpynA(b, "a中", 3), "a");  // never half a pair
  EXPECT_STREQ(lstrcpynA(b, "a中", 4), "a中");
  lstrcpyA(b, "ab");
  EXPECT_STREQ(lstrcatA(b, "cd"), "abcd");
  EXPECT_EQ(lstrcmpiA("ABC", "abc"), 0);
  EXPECT_EQ(lstrcmpA("abc", "abc"), 0);
  // In bytes 0x61 is above 0x42, yet a sorts before B. Case decides only between equal letters,
  // lower case first, as the next line shows.
  EXPECT_LT(lstrcmpA("a", "B"), 0);  // word order, not byte order
  EXPECT_LT(lstrcmpA("a", "A"), 0);
  EXPECT_GT(lstrcmpA("b", "A"), 0);
  EXPECT_LT(lstrcmpiA("abc", "ABD"), 0);
  EXPECT_EQ(GetUserDefaultLCID(), 0x0804u);
  EXPECT_EQ(PRIMARYLANGID(GetUserDefaultLangID()), LANG_CHINESE);
}

}  // namespace
