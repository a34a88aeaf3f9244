/*
 * Checks the cipher frame that CEncryption writes and reads: the bytes ENCN, a 32-bit payload
 * length with its low byte first, four reserved bytes and the payload, all XORed with the key
 * repeated from the frame's first byte. Expected frames come from a separate builder, so a mistake
 * made alike in Encode and Decode cannot cancel out in a round trip. The later tests fix what the
 * object keeps after success and refusal, and when the caller's count is left alone or set to 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Encryption.h"

using TOOL::CEncryption;

namespace {
std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The frame as the format defines it, built independently of the class.
std::vector<uint8_t> frame(const std::vector<uint8_t>& payload, const std::string& key, uint32_t lenField) {
  // The header starts as zeros, so the reserved word at offsets 8 to 11 shows the bare key bytes
  // after the XOR.
  std::vector<uint8_t> f(12 + payload.size(), 0);
  // lenField is separate from the payload's size so that FrameChecks can build frames with a wrong
  // length; 5 is stored as 05 00 00 00.
  const uint8_t head[8] = {'E', 'N', 'C', 'N', (uint8_t)lenField, (uint8_t)(lenField >> 8),
                           (uint8_t)(lenField >> 16), (uint8_t)(lenField >> 24)};
  std::copy(head, head + 8, f.begin());
  std::copy(payload.begin(), payload.end(), f.begin() + 12);
  // The key index counts from the frame's start, not the payload's: with a 3-byte key, the
  // payload's first byte at offset 12 meets key byte 0. The key must not be empty, or the modulo
  // divides by zero.
  for (size_t i = 0; i < f.size(); ++i) f[i] ^= (uint8_t)key[i % key.size()];
  return f;
}
}  // namespace

TEST(Encryption, EncodeMatchesTheFrameLayout) {
  CEncryption e;
  e.SetKey("k3y!");
  auto payload = bytes("<file_list/>");
  uint32_t n = 0;
  const uint8_t* c = e.Encode(payload.data(), (uint32_t)payload.size(), &n);
  ASSERT_NE(c, nullptr);
  auto expect = frame(payload, "k3y!", (uint32_t)payload.size());
  ASSERT_EQ(n, expect.size());
  EXPECT_EQ(std::vector<uint8_t>(c, c + n), expect);
  uint32_t n2 = 0;
  // Pointer equality: the getter returns the buffer Encode gave out, not a copy.
  EXPECT_EQ(e.GetCipherData(&n2), c);
  EXPECT_EQ(n2, n);
}

TEST(Encryption, RoundTripAcrossObjects) {
  std::vector<uint8_t> payload(5000);
  // 7 is odd, so the pattern runs through all 256 byte values, zero included; code that treated
  // the payload as text would cut it short.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = (uint8_t)(i * 7 + 3);
  CEncryption a, b;
  a.SetKey("a-nineteen-byte-key");
  b.SetKey("a-nineteen-byte-key");
  uint32_t n = 0, m = 0;
  const uint8_t* c = a.Encode(payload.data(), (uint32_t)payload.size(), &n);
  ASSERT_NE(c, nullptr);
  const uint8_t* p = b.Decode(c, n, &m);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(p, p + m), payload);
  uint32_t g = 0;
  EXPECT_EQ(b.GetDecipherData(&g), p);
  EXPECT_EQ(g, payload.size());
}

TEST(Encryption, EmptyPayloadIsATwelveByteFrame) {
  CEncryption e;
  e.SetKey("x");
  uint32_t n = 99;
  const uint8_t* c = e.Encode(nullptr, 0, &n);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(n, 12u);
  uint32_t m = 99;
  // An empty payload still decodes to a non-null pointer, so null means refusal only and the
  // length has to be read from the count.
  EXPECT_NE(e.Decode(c, n, &m), nullptr);
  EXPECT_EQ(m, 0u);
}

TEST(Encryption, FrameChecks) {
  const std::string key = "key";
  auto payload = bytes("hello");
  struct Case {
    const char* what;
    std::vector<uint8_t> in;
    bool ok;
  };
  auto good = frame(payload, key, 5);
  auto trailing = good;
  // 18 bytes with a length field of 5: the size must be exactly 12 + 5, not merely enough.
  trailing.push_back(0x55);
  auto truncated = good;
  truncated.pop_back();
  auto badMagic = frame(payload, key, 5);
  // XOR carries a flipped bit straight through: the first byte decodes to 'D' (0x44) instead of
  // 'E' (0x45).
  badMagic[0] ^= 1;
  auto reserved = bytes("hello");
  // Built by hand because frame() can only write zeros into the reserved word.
  std::vector<uint8_t> rsv = {'E', 'N', 'C', 'N', 5, 0, 0, 0, 9, 9, 9, 9};
  rsv.insert(rsv.end(), reserved.begin(), reserved.end());
  for (size_t i = 0; i < rsv.size(); ++i) rsv[i] ^= (uint8_t)key[i % key.size()];
  std::vector<Case> cases = {
      {"good", good, true},
      {"length one more", frame(payload, key, 6), false},
      {"length one less", frame(payload, key, 4), false},
      {"bytes after the payload", trailing, false},
      {"truncated", truncated, false},
      {"bad magic", badMagic, false},
      {"reserved word ignored", rsv, true},
      {"other key", frame(payload, "yek", 5), false},
      {"short", std::vector<uint8_t>(good.begin(), good.begin() + 11), false},
      {"empty", {}, false},
  };
  for (auto& c : cases) {
    CEncryption e;
    e.SetKey(key.c_str());
    // A value no case produces, so a refused Decode that touched the count would show.
    uint32_t n = 777;
    const uint8_t* p = e.Decode(c.in.data(), (uint32_t)c.in.size(), &n);
    EXPECT_EQ(p != nullptr, c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(n, 5u) << c.what;
      EXPECT_EQ(std::string((const char*)p, n), "hello") << c.what;
    } else {
      EXPECT_EQ(n, 777u) << c.what;
    }
  }
}

TEST(Encryption, KeyLengths) {
  // one-byte key scrambles every byte with it; a key longer than the frame is used as far as it reaches
  CEncryption e;
  e.SetKey("\x5a");
  uint32_t n = 0;
  const uint8_t* c = e.Encode((const uint8_t*)"ab", 2, &n);
  ASSERT_NE(c, nullptr);
  const uint8_t expect1[] = {'E' ^ 0x5a, 'N' ^ 0x5a, 'C' ^ 0x5a, 'N' ^ 0x5a, 2 ^ 0x5a, 0x5a, 0x5a, 0x5a,
                             0x5a,       0x5a,       0x5a,       0x5a,       'a' ^ 0x5a, 'b' ^ 0x5a};
  EXPECT_EQ(std::vector<uint8_t>(c, c + n), std::vector<uint8_t>(expect1, expect1 + sizeof expect1));

  std::string longKey(40, 'q');
  // 40 different characters from 'A' on, none of them zero, so c_str() passes the whole key and a
  // wrong index gives a wrong byte.
  for (size_t i = 0; i < longKey.size(); ++i) longKey[i] = (char)('A' + i);
  e.SetKey(longKey.c_str());
  c = e.Encode((const uint8_t*)"z", 1, &n);
  ASSERT_NE(c, nullptr);
  // The frame is 12 + 1 bytes, so only the first 13 key bytes count; 'z' at offset 12 meets 'M'.
  EXPECT_EQ(std::vector<uint8_t>(c, c + n), frame(bytes("z"), longKey.substr(0, 13), 1));
}

TEST(Encryption, NoKeyChangesNothing) {
  CEncryption e;
  uint32_t n = 5;
  EXPECT_EQ(e.Encode((const uint8_t*)"a", 1, &n), nullptr);
  EXPECT_EQ(e.Decode((const uint8_t*)"a", 1, &n), nullptr);
  EXPECT_EQ(n, 5u);
  e.SetKey("");  // an empty key is no key
  EXPECT_EQ(e.Encode((const uint8_t*)"a", 1, &n), nullptr);
  // Unlike Encode and Decode, which leave the count at 5, the getter sets it to 0 when it has
  // nothing.
  EXPECT_EQ(e.GetCipherData(&n), nullptr);
  EXPECT_EQ(n, 0u);
}

TEST(Encryption, RejectedDecodeDropsTheEarlierResult) {
  CEncryption e;
  e.SetKey("kk");
  auto good = frame(bytes("data"), "kk", 4);
  uint32_t n = 0;
  ASSERT_NE(e.Decode(good.data(), (uint32_t)good.size(), &n), nullptr);
  // without a key the earlier result stays
  CEncryption keep;
  keep.SetKey("kk");
  ASSERT_NE(keep.Decode(good.data(), (uint32_t)good.size(), &n), nullptr);
  keep.SetKey(nullptr);
  // The same 3 bytes are given to e below, so the missing key alone decides that the earlier
  // result survives here.
  EXPECT_EQ(keep.Decode(good.data(), 3, &n), nullptr);
  uint32_t g = 0;
  const uint8_t* kept = keep.GetDecipherData(&g);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(std::string((const char*)kept, g), "data");
  // a rejected decode with a key drops it
  EXPECT_EQ(e.Decode(good.data(), 3, &n), nullptr);
  EXPECT_EQ(e.GetDecipherData(&g), nullptr);
  EXPECT_EQ(g, 0u);
}
