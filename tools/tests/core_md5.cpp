/*
 * Checks an MD5 implementation against known digests, at lengths around the block edges and when
 * input arrives in pieces. The one-call functions return lower-case hex text or fill 16 raw bytes;
 * hex turns raw bytes into the same text, so both routes can be compared. The stepwise route needs
 * MD5Init, any number of MD5Update calls, then MD5Final.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MD5.h"

namespace {

std::string pattern_bytes(size_t n) {
  std::string s(n, '\0');
  // The bytes run 3, 10, 17 and so on. As 7 is odd, the sequence repeats only after 256 bytes, so
  // neighbouring 64-byte blocks differ and a skipped one changes the digest.
  for (size_t i = 0; i < n; i++) s[i] = (char)((i * 7 + 3) & 255);
  return s;
}

std::string hex(const BYTE* d) {
  static const char h[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 16; i++) {
    s += h[d[i] >> 4];
    s += h[d[i] & 15];
  }
  return s;
}

}  // namespace

TEST(MD5, RfcTestSuite) {
  struct Case {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MD5::ToMD5(c.text, (UINT)strlen(c.text)), c.digest) << c.text;
    // The short form is the middle half of the 32 digits: for "abc" it is 3cd24fb0d6963f7d.
    EXPECT_EQ(MD5::ToMD5_16(c.text, (UINT)strlen(c.text)), std::string(c.digest).substr(8, 16)) << c.text;
  }
}

// MD5 appends one marker byte and an 8-byte length: 55 + 9 = 64 just fills a block, while 56
// spills into a second. 119 and 120 repeat that edge one block later, at 128.
TEST(MD5, BlockBoundaryLengths) {
  // reference digests of the byte pattern (i*7+3)&255, around the block and fill boundaries
  struct Case {
    size_t n;
    const char* digest;
  } cases[] = {
      {1, "8666683506aacd900bbd5a74ac4edf68"},
      {55, "52c0e574e1198de5fe3f8f11440dcb1b"},  // the length still fits in the last block
      {56, "46c9907fc908ee68b1e7b8e71286a518"},  // the fill needs a further block
      {57, "1c805dd236c35cab25fcb1bc73802c51"},
      {63, "a62f6d59e837867693f042f5b8f5a236"},
      {64, "7160b8fb5e9e4023d549c3971fbaeead"},
      {65, "70bd662e7aefbda85a0f7244167b7897"},
      {119, "e84905d4214f4d1ca56c2cdcc152b143"},
      {120, "e3eb5a6c8669ea01a8c185b8abc8a5dc"},
      {1000, "10046f077f2082ac19676b8079f1cb1a"},
  };
  for (const auto& c : cases) {
    std::string s = pattern_bytes(c.n);
    EXPECT_EQ(MD5::ToMD5(s.data(), (UINT)s.size()), c.digest) << c.n;
  }
}

TEST(MD5, PiecewiseUpdateMatchesOneCall) {
  std::string s = pattern_bytes(1000);
  std::string whole = MD5::ToMD5(s.data(), (UINT)s.size());
  // Sizes 63 and 65 fill the context's partial block at shifting offsets; 64 leaves no remainder
  // until the last 40 bytes.
  for (size_t piece : {1u, 63u, 64u, 65u}) {
    MD5_CTX ctx;
    MD5::MD5Init(&ctx);
    for (size_t off = 0; off < s.size(); off += piece) {
      // Cuts the last piece to what is left: fifteen pieces of 63 cover 945 bytes, leaving 55.
      size_t n = std::min(piece, s.size() - off);
      MD5::MD5Update(&ctx, (const BYTE*)s.data() + off, (UINT)n);
    }
    BYTE d[16];
    MD5::MD5Final(d, &ctx);
    EXPECT_EQ(hex(d), whole) << "pieces of " << piece;
    // the context is wiped
    const BYTE* raw = reinterpret_cast<const BYTE*>(&ctx);
    EXPECT_TRUE(std::all_of(raw, raw + sizeof ctx, [](BYTE b) { return b == 0; }));
  }
}

TEST(MD5, ZeroLengthIgnoresTextAndBytesFormMatches) {
  // The length decides what is hashed, not the terminator.
  EXPECT_EQ(MD5::ToMD5("not hashed", 0), "d41d8cd98f00b204e9800998ecf8427e");
  BYTE d[16];
  MD5::ToMD5(d, "abc", 3);
  EXPECT_EQ(hex(d), "900150983cd24fb0d6963f7d28e17f72");
  // GBK bytes are hashed as they are
  EXPECT_EQ(MD5::ToMD5("中文密码", 8), "cab54837b8cb3345b7d7bd03e904d1c8");
}
