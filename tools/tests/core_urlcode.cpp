/*
 * Checks percent encoding and decoding on two levels: the functions that write into a caller's
 * buffer of a given size, and CURLCode, which returns its result. The two encoders follow
 * different rules: url_encode turns a space into %20 and keeps - and _, while CURLCode::Encode
 * turns it into + and escapes both. enc and dec hand back the whole buffer next to the return
 * code, so a test can look at the text and at the bytes beyond the limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "URLCode.h"

using ZYNS::CURLCode;

namespace {

// Four extra '#' bytes follow the size told to url_encode, so a write past the limit shows as a
// changed '#'. The returned string keeps that tail and must be compared through c_str().
std::string enc(const std::string& in, unsigned size, int* rc) {
  std::string out(size + 4, '#');
  *rc = url_encode(in.c_str(), out.data(), size);
  return out;
}

std::string dec(const std::string& in, unsigned size, int* rc) {
  std::string out(size + 4, '#');
  *rc = url_decode(in.c_str(), out.data(), size);
  return out;
}

}  // namespace

TEST(UrlEncode, Table) {
  struct { std::string in, out; } cases[] = {
      {"a b", "a%20b"},
      {"&", "%26"},
      {"\xD6", "%D6"},
      {"AZaz09-._~", "AZaz09-._~"},
      {"+/=?%", "%2B%2F%3D%3F%25"},
      {"", ""},
  };
  for (auto& c : cases) {
    int rc = 1;
    std::string out = enc(c.in, 64, &rc);
    EXPECT_EQ(rc, 0) << c.in;
    EXPECT_STREQ(out.c_str(), c.out.c_str()) << c.in;
    EXPECT_EQ(get_url_encode_length(c.in.c_str()), (int)c.out.size()) << c.in;
  }
  EXPECT_EQ(get_url_encode_length("a b"), 5);
}

TEST(UrlEncode, BufferBounds) {
  int rc = 1;
  // The size has to cover the text and its NUL, so "ab" fits in 3 bytes and fails with 2.
  std::string out = enc("ab", 3, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_STREQ(out.c_str(), "ab");
  out = enc("ab", 2, &rc);
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(out[2], '#');  // nothing written past the size
  out = enc(" ", 3, &rc);  // "%20" needs 4 bytes
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(out[3], '#');
  out = enc(" ", 4, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_STREQ(out.c_str(), "%20");
  out = enc("", 0, &rc);
  EXPECT_EQ(rc, -1);
  char buf[4];
  EXPECT_EQ(url_encode(nullptr, buf, 4), -1);
  EXPECT_EQ(url_encode("a", nullptr, 4), -1);
}

TEST(UrlDecode, Table) {
  struct { std::string in, out; } cases[] = {
      {"%41%4a+", "AJ+"},
      {"%4", "%4"},
      {"%", "%"},
      {"%zz", "\xFF"},
      {"%g1", "\xF1"},
      {"x%D6%d0", "x\xD6\xD0"},
      {"plain", "plain"},
  };
  // Malformed escapes are no error: a % with fewer than two characters after it is copied, and a
  // non-hex digit counts as 15, so %g1 gives 0xF1.
  for (auto& c : cases) {
    int rc = 1;
    std::string out = dec(c.in, 64, &rc);
    EXPECT_EQ(rc, 0) << c.in;
    EXPECT_STREQ(out.c_str(), c.out.c_str()) << c.in;
  }
  int rc = 0;
  std::string out = dec("%41B", 3, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_STREQ(out.c_str(), "AB");
  out = dec("%41BC", 3, &rc);
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(out[3], '#');
  out = dec("", 1, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out[0], '\0');
  out = dec("", 0, &rc);
  EXPECT_EQ(rc, -1);
}

TEST(UrlEncode, RoundTripAllBytes) {
  std::string all;
  for (int b = 1; b < 256; b++) all += (char)b;
  // The length leaves out the NUL, so n + 1 is the smallest buffer that works.
  int n = get_url_encode_length(all.c_str());
  std::string e(n + 1, '\0');
  ASSERT_EQ(url_encode(all.c_str(), e.data(), n + 1), 0);
  ASSERT_EQ(url_encode(all.c_str(), e.data(), n), -1);  // exactly one byte short
  std::string d(all.size() + 1, '\0');
  ASSERT_EQ(url_decode(e.c_str(), d.data(), (unsigned)d.size()), 0);
  EXPECT_EQ(std::string(d.c_str()), all);
}

TEST(URLCode, EncodeDecode) {
  // Hex digits are lower case by default and upper case with false; Decode reads both.
  CURLCode lower, upper(false);
  EXPECT_EQ(lower.Encode("a b/"), "a+b%2f");
  EXPECT_EQ(upper.Encode("a b/"), "a+b%2F");
  EXPECT_EQ(lower.Encode("\t\n\v\f\r"), "+++++");
  EXPECT_EQ(lower.Encode("\xD6\xD0-_"), "%d6%d0%2d%5f");
  EXPECT_EQ(lower.Encode(nullptr), "");
  EXPECT_EQ(lower.Decode("a+b%2F"), "a b/");
  EXPECT_EQ(lower.Decode("%d6%D0"), "\xD6\xD0");
  std::string all;  // every byte but NUL and the white space that becomes "+"
  for (int b = 1; b < 256; b++)
    if (!(b >= 9 && b <= 13) && b != ' ') all += (char)b;
  EXPECT_EQ(lower.Decode(upper.Encode(all.c_str())), all);
  EXPECT_EQ(upper.Decode(lower.Encode(all.c_str())), all);
}

TEST(URLCode, PercentNearTheEndIsCopied) {
  CURLCode c;
  struct { std::string in, out; } cases[] = {
      {"%", "%"}, {"a%", "a%"}, {"a%4", "a%4"}, {"%4", "%4"}, {"%41", "A"}, {"+%", " %"},
  };
  for (auto& k : cases) {
    std::string got;
    EXPECT_NO_THROW(got = c.Decode(k.in)) << k.in;
    EXPECT_EQ(got, k.out) << k.in;
  }
}
