#include <gtest/gtest.h>

#include <string>

#include "Base64.h"

using ZYNS::CBase64;

namespace {

// Encode through CBase64 and release the heap block the way callers do.
bool encode(const std::string& bytes, std::string* out) {
  CBase64 b;
  char* p = b.Encode((const BYTE*)bytes.data(), (int)bytes.size());
  if (!p) return false;
  *out = p;
  // the block is n * 4 + 5 bytes and zero beyond the text
  for (size_t i = out->size(); i < bytes.size() * 4 + 5; i++)
    if (p[i]) return false;
  HeapFree(GetProcessHeap(), 0, p);
  return true;
}

std::string decode(const std::string& text, int* written, int n = -1) {
  if (n < 0) n = (int)text.size();
  std::string out((size_t)n + 8, '#');
  CBase64 b;
  *written = b.Decode(text.c_str(), (BYTE*)out.data(), n);
  return out;
}

}  // namespace

TEST(Base64, EncodeKnownTexts) {
  struct { std::string in, out; } cases[] = {
      {"Man", "TWFu"}, {"Ma", "TWE="}, {"M", "TQ=="}, {"", ""}, {"\xFF\xFE\xFD", "//79"},
  };
  for (auto& c : cases) {
    std::string got;
    ASSERT_TRUE(encode(c.in, &got)) << c.in;
    EXPECT_EQ(got, c.out) << c.in;
  }
  CBase64 b;
  EXPECT_EQ(b.Encode(nullptr, 3), nullptr);
  EXPECT_STREQ(CBase64::m_sBase64Alphabet, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
}

TEST(Base64, DecodeRules) {
  int n = -1;
  std::string out = decode("TWFu", &n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(out.substr(0, 4), std::string("Man\0", 4));  // n + 1 bytes cleared
  out = decode("TWE=", &n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(out.substr(0, 2), "Ma");
  out = decode("TW\nFu", &n);
  EXPECT_EQ(n, 0);
  out = decode("TW Fu", &n);
  EXPECT_EQ(n, 0);
  out = decode("TWFuTWFu", &n, 4);  // only the first n characters; n + 1 bytes cleared
  EXPECT_EQ(n, 3);
  EXPECT_EQ(out[4], '\0');
  EXPECT_EQ(out[5], '#');
  // a byte with the high bit set reads as its low seven bits
  out = decode("\xD4WFu", &n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(out.substr(0, 3), "Man");

  CBase64 b;
  BYTE buf[8];
  EXPECT_EQ(b.Decode(nullptr, buf, 4), 0);
  EXPECT_EQ(b.Decode("TWFu", nullptr, 4), 0);
  EXPECT_EQ(b.Decode("TWFu", buf, 0), 0);
  EXPECT_EQ(b.Decode("TWFu", buf, -1), 0);
}

TEST(Base64, RoundTripOfAllByteValues) {
  std::string all;
  for (int i = 0; i < 256; i++) all += (char)i;
  CBase64 b;  // one object used again and again keeps no state between calls
  for (size_t len : {256u, 255u, 254u, 1u, 2u, 3u}) {
    for (size_t off = 0; off + len <= all.size(); off += (len == 256 ? 1 : 37)) {
      std::string part = all.substr(off, len);
      char* p = b.Encode((const BYTE*)part.data(), (int)part.size());
      ASSERT_NE(p, nullptr);
      std::string text = p;
      HeapFree(GetProcessHeap(), 0, p);
      ASSERT_EQ(text.size() % 4, 0u);
      std::string back(text.size() + 1, '\0');
      int n = b.Decode(text.c_str(), (BYTE*)back.data(), (int)text.size());
      ASSERT_EQ(n, (int)part.size());
      ASSERT_EQ(back.substr(0, n), part);
    }
  }
}
