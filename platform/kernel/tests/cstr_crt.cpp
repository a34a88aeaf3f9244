/*
 * Checks the Microsoft C runtime functions for comparing, copying, formatting, scanning and number
 * conversion, then the multi-byte string functions, bit helpers and RECT arithmetic. The expected
 * values follow Windows rules: long is 32 bits, and a double-byte character is never split or
 * matched by its trail byte. Tests do not depend on each other, but inside a test the buffers are
 * reused, so many checks rely on what the line before left behind.
 */
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

namespace {

TEST(Crt, CaseInsensitiveCompare) {
  EXPECT_EQ(_stricmp("Hello", "hELLO"), 0);
  EXPECT_LT(_stricmp("abc", "ABD"), 0);
  EXPECT_GT(_stricmp("abc", "AB"), 0);
  // letters fold to lower case: '[' (0x5B) sorts before 'A' folded to 'a' (0x61)
  EXPECT_LT(_stricmp("[", "A"), 0);
  EXPECT_EQ(_strnicmp("abcX", "ABCy", 3), 0);
  EXPECT_NE(_strnicmp("abcX", "ABCy", 4), 0);
  EXPECT_EQ(_strnicmp("a", "b", 0), 0);
}

TEST(Crt, SafeCopies) {
  char b[4];
  EXPECT_EQ(strcpy_s(b, "abc"), 0);
  EXPECT_STREQ(b, "abc");
  // abcd needs 5 bytes and b has 4, so the copy is refused and b is emptied, not cut.
  EXPECT_EQ(strcpy_s(b, "abcd"), ERANGE);
  EXPECT_STREQ(b, "");
  EXPECT_EQ(strcpy_s(b, sizeof b, nullptr), EINVAL);
  EXPECT_EQ(strncpy_s(b, "abcdef", 2), 0);
  EXPECT_STREQ(b, "ab");
  EXPECT_EQ(strncpy_s(b, "abcdef", _TRUNCATE), STRUNCATE);
  EXPECT_STREQ(b, "abc");
  // The count asks for 5 characters plus a terminator. Unlike _TRUNCATE, a plain count that does
  // not fit is an error and empties b.
  EXPECT_EQ(strncpy_s(b, "abcdef", 5), ERANGE);
  EXPECT_STREQ(b, "");
  strcpy_s(b, "a");
  EXPECT_EQ(strcat_s(b, "bc"), 0);
  EXPECT_STREQ(b, "abc");
  EXPECT_EQ(strcat_s(b, "d"), ERANGE);
  EXPECT_STREQ(b, "");
  strcpy_s(b, "a");
  EXPECT_EQ(strncat_s(b, "bcdef", _TRUNCATE), STRUNCATE);
  EXPECT_STREQ(b, "abc");
  char m[4] = "xyz";
  EXPECT_EQ(memcpy_s(m, 2, "abc", 3), ERANGE);
  EXPECT_EQ(m[0], 0);  // the destination is cleared
  EXPECT_EQ(memcpy_s(m, 4, "abc", 3), 0);
  // Source and destination overlap: ab moves up one place and gives aab, which needs the move and
  // not the copy function.
  EXPECT_EQ(memmove_s(m + 1, 3, m, 2), 0);
  EXPECT_EQ(std::string(m, 3), "aab");
}

TEST(Crt, PrintfFamilyTruncation) {
  char b[5];
  // _snprintf: exactly full is not terminated and returns the count; longer gives -1
  memset(b, '#', sizeof b);
  EXPECT_EQ(_snprintf(b, 4, "%s", "abcd"), 4);
  EXPECT_EQ(std::string(b, 5), "abcd#");
  memset(b, '#', sizeof b);
  EXPECT_EQ(_snprintf(b, 4, "%d", 123456), -1);
  EXPECT_EQ(std::string(b, 5), "1234#");
  EXPECT_EQ(_snprintf(b, 5, "%d", 12), 2);
  EXPECT_STREQ(b, "12");
  // _snprintf_s with _TRUNCATE: cut, terminated, -1
  EXPECT_EQ(_snprintf_s(b, sizeof b, _TRUNCATE, "%s", "abcdef"), -1);
  EXPECT_STREQ(b, "abcd");
  EXPECT_EQ(_snprintf_s(b, sizeof b, 2, "%s", "abcdef"), -1);
  EXPECT_STREQ(b, "ab");
  EXPECT_EQ(_snprintf_s(b, sizeof b, _TRUNCATE, "%s", "ab"), 2);
  // sprintf_s: must fit
  EXPECT_EQ(sprintf_s(b, "%d", 1234), 4);
  EXPECT_STREQ(b, "1234");
  EXPECT_EQ(sprintf_s(b, "%d", 12345), -1);
  EXPECT_STREQ(b, "");
  // -1, the bar and 8589934592 (2 to the 33rd) make 2 + 1 + 10 = 13 characters, without the
  // terminator.
  EXPECT_EQ(_scprintf("%ld|%I64d", (LONG)-1, (int64_t)1 << 33), 13);
  char big[64];
  // %ld has to read 32 bits, as long does on Windows; taken as a 64-bit value, the same argument
  // could print as 4294967295.
  EXPECT_EQ(_stprintf(big, "%ld", 0xFFFFFFFFu), 2);
  EXPECT_STREQ(big, "-1");
}

TEST(Crt, ScanfSizes) {
  LONG l = 7;
  int64_t q = 0;
  // after lies right behind v, so an 8-byte store through %ld would change its pattern.
  struct {
    LONG v;
    int after;
  } pair = {0, 0x5A5A};
  EXPECT_EQ(_stscanf("-12 34 8589934592", "%ld %ld %I64d", &l, &pair.v, &q), 3);
  EXPECT_EQ(l, -12);
  EXPECT_EQ(pair.v, 34);
  EXPECT_EQ(pair.after, 0x5A5A);  // %ld wrote 32 bits only
  EXPECT_EQ(q, 8589934592LL);
  EXPECT_EQ(plat::win_scanf_format("%5lu%[^,]%%%I32d"), "%5u%[^,]%%%d");
}

TEST(Crt, NumbersToText) {
  char b[80];
  struct Case {
    // A std::string, so that each result is copied out of b before the next row's call overwrites
    // it.
    std::string got;
    const char* want;
  } cases[] = {
      {_itoa(-42, b, 10), "-42"},
      {_itoa(-1, b, 16), "ffffffff"},
      {_itoa(255, b, 2), "11111111"},
      {_ltoa(INT32_MIN, b, 10), "-2147483648"},
      {_ultoa(4294967295u, b, 10), "4294967295"},
      {_i64toa(INT64_MIN, b, 10), "-9223372036854775808"},
      {_i64toa(-1, b, 16), "ffffffffffffffff"},
      {_ui64toa(UINT64_MAX, b, 36), "3w5e11264sgsf"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  char s[4];
  EXPECT_EQ(_itoa_s(123, s, 10), 0);
  EXPECT_STREQ(s, "123");
  EXPECT_EQ(_itoa_s(-123, s, 10), ERANGE);
  EXPECT_STREQ(s, "");
  EXPECT_EQ(_itoa_s(1, s, 1), EINVAL);
  EXPECT_EQ(_atoi64(" -9000000000x"), -9000000000LL);
  EXPECT_EQ(_strtoui64("ff", nullptr, 16), 255u);
  EXPECT_EQ(_ttol("99999999999"), INT32_MAX);  // Windows long is 32 bits
  EXPECT_EQ(_tcstoul("-1", nullptr, 10), 0xFFFFFFFFu);
  EXPECT_EQ(_tcstoul("4294967296", nullptr, 10), 0xFFFFFFFFu);
  EXPECT_EQ(_ttoi("12abc"), 12);
}

TEST(Crt, MultiByteFunctionsSkipTrailBytes) {
  // Offsets: a 0, pair 1-2, backslash 3, b 4, pair 5-6, bar 7. The trail bytes equal the backslash
  // and the bar, so a byte-wise search would stop at 2 or 6.
  const unsigned char* s = (const unsigned char*)"a\x81\x5C\\b\x81\x7C|";
  EXPECT_EQ(_mbschr(s, '\\'), s + 3);
  EXPECT_EQ(_mbsrchr(s, '\\'), s + 3);
  EXPECT_EQ(_mbschr(s, '|'), s + 7);
  EXPECT_EQ(_mbschr(s, 0x815C), s + 1);  // a double-byte character value
  EXPECT_EQ(_mbsstr(s, (const unsigned char*)"\\b"), s + 3);
  EXPECT_EQ(_mbsstr(s, (const unsigned char*)"\x5C\x5C"), nullptr);
  EXPECT_EQ(_mbsinc(s + 1), s + 3);
  EXPECT_EQ(_mbsdec(s, s + 3), s + 1);
  EXPECT_EQ(_mbslen(s), 6u);
  EXPECT_TRUE(_ismbblead(0x81));
  EXPECT_FALSE(_ismbblead('\\'));
  EXPECT_TRUE(_ismbstrail(s, s + 2));
  EXPECT_FALSE(_ismbstrail(s, s + 3));
  EXPECT_EQ(_mbscspn(s, (const unsigned char*)"\\|"), 3u);
  EXPECT_STREQ(_tcschr("x\x81\x7C|", '|'), "|");
  unsigned char up[] = "ab\x81\x61z";
  EXPECT_STREQ((char*)_mbsupr(up), "AB\x81\x61Z");
  EXPECT_EQ(_tcsicmp("\x81\x61", "\x81\x41"), 1);  // trail bytes are not folded
  EXPECT_EQ(_tcsicmp("aBc", "AbC"), 0);
  unsigned char tok[] = "a|\x81\x7C|b";
  unsigned char* ctx = nullptr;
  // The first call passes the buffer, later ones null, and ctx carries the position between them.
  // The bar in 81 7C is a trail byte and does not end the token.
  EXPECT_STREQ((char*)_mbstok_s(tok, (const unsigned char*)"|", &ctx), "a");
  EXPECT_STREQ((char*)_mbstok_s(nullptr, (const unsigned char*)"|", &ctx), "\x81\x7C");
  EXPECT_STREQ((char*)_mbstok_s(nullptr, (const unsigned char*)"|", &ctx), "b");
  EXPECT_EQ(_mbstok_s(nullptr, (const unsigned char*)"|", &ctx), nullptr);
  unsigned char nb[4];
  _mbsnbcpy(nb, (const unsigned char*)"a\x81\x5C", 2);  // the pair would be cut
  EXPECT_EQ(nb[0], 'a');
  EXPECT_EQ(nb[1], 0);
  char tc[4] = "xyz";
  _tcsncpy(tc, "a中", 2);  // the multi-byte build's _tcsncpy counts bytes and keeps pairs whole
  EXPECT_EQ(tc[0], 'a');
  EXPECT_EQ(tc[1], 0);
}

TEST(Crt, Bits) {
  EXPECT_EQ(_rotl(0x80000001u, 1), 3u);
  EXPECT_EQ(_rotr(3u, 1), 0x80000001u);
  EXPECT_EQ(_byteswap_ulong(0x11223344u), 0x44332211u);
  EXPECT_EQ(_byteswap_ushort(0x1122), 0x2211);
  EXPECT_EQ(_byteswap_uint64(0x1122334455667788ull), 0x8877665544332211ull);
  EXPECT_TRUE(_isnan(std::nan("")));
  EXPECT_FALSE(_finite(HUGE_VAL));
}

TEST(Crt, WinRect) {
  RECT r;
  SetRect(&r, 0, 0, 10, 10);
  EXPECT_TRUE(PtInRect(&r, POINT{0, 0}));
  EXPECT_FALSE(PtInRect(&r, POINT{10, 5}));  // right and bottom are outside
  EXPECT_FALSE(PtInRect(&r, POINT{5, 10}));
  RECT a = {0, 0, 10, 10}, b = {5, 5, 20, 20}, out;
  EXPECT_TRUE(IntersectRect(&out, &a, &b));
  // The cast binds the temporary to a const reference, which allows its address to be taken; it
  // lives until the end of the full expression.
  EXPECT_TRUE(EqualRect(&out, &(const RECT&)RECT{5, 5, 10, 10}));
  RECT c = {10, 0, 20, 10};
  EXPECT_FALSE(IntersectRect(&out, &a, &c));  // touching edges do not intersect
  EXPECT_TRUE(IsRectEmpty(&out));
  EXPECT_TRUE(UnionRect(&out, &a, &c));
  EXPECT_TRUE(EqualRect(&out, &(const RECT&)RECT{0, 0, 20, 10}));
  RECT e = {3, 3, 3, 8};  // empty: ignored by UnionRect
  EXPECT_TRUE(UnionRect(&out, &e, &a));
  EXPECT_TRUE(EqualRect(&out, &a));
  RECT left = {0, 0, 4, 10};
  // left covers the full height of a, so what remains is still one rectangle.
  EXPECT_TRUE(SubtractRect(&out, &a, &left));
  EXPECT_TRUE(EqualRect(&out, &(const RECT&)RECT{4, 0, 10, 10}));
  RECT mid = {2, 2, 4, 4};
  EXPECT_TRUE(SubtractRect(&out, &a, &mid));  // a hole cannot be subtracted
  EXPECT_TRUE(EqualRect(&out, &a));
  EXPECT_FALSE(SubtractRect(&out, &a, &(const RECT&)RECT{-1, -1, 11, 11}));
  // r is still {0, 0, 10, 10} from the top. The sides move out by 2 and top and bottom move in by
  // 1, giving {-2, 1, 12, 9}; the offset below turns that into {0, 0, 14, 8}.
  InflateRect(&r, 2, -1);
  EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{-2, 1, 12, 9}));
  OffsetRect(&r, 2, -1);
  EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{0, 0, 14, 8}));
  RECT inverted = {5, 0, 0, 5};
  EXPECT_TRUE(IsRectEmpty(&inverted));
  EXPECT_FALSE(IsRectEmpty(&r));
}

}  // namespace
