// The held-character scrambler and the per-thread generator behind it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "Base64.h"
#include "OskScramble.h"

using namespace ZYNS;

namespace {

// Checks that a scrambled character survives the round trip, and takes a record apart layer by
// layer to pin its format. Clear removes the record key's XOR; the Base64 text beneath decodes to
// a 16-byte header and an inner text, which is XORed with a header byte and is Base64 again.
// Record goes the other way, wrapping arbitrary text to feed RestoreScrambledChar bad input.
// Header fields come from the generator, which tests seed with OskSrand when they need repeatable
// draws.
std::string Clear(const _PDVALUE& v) {
  std::string s(v.pText, v.nLen);
  for (char& c : s) c = (char)(c ^ (BYTE)v.nKey);
  return s;
}

// A record whose text (before the key's XOR) is the given one.
std::unique_ptr<_PDVALUE> Record(const std::string& clear) {
  auto v = std::make_unique<_PDVALUE>();
  v->nLen = (int)clear.size();
  // The extra zeroed byte terminates the text, since the loop writes only size() bytes.
  v->pText = (char*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, clear.size() + 1);
  for (size_t i = 0; i < clear.size(); ++i) v->pText[i] = (char)(clear[i] ^ (BYTE)v->nKey);
  return v;
}

TEST(Scrambler, EveryByteValueRestores) {
  OskSrand(1234);
  // An int counter, because a BYTE would wrap at 256 and never end the loop.
  for (int b = 0; b < 256; ++b) {
    std::unique_ptr<_PDVALUE> v(KeepScrambledChar((char)b));
    ASSERT_NE(v, nullptr) << b;
    EXPECT_GT(v->nKey, 0);
    char out = 0;
    ASSERT_EQ(RestoreScrambledChar(v.get(), out), 1) << b;
    // The cast matters where char is signed: 200 would otherwise compare as -56.
    EXPECT_EQ((BYTE)out, b);
  }
}

TEST(Scrambler, KeptTextAndInnerTextLengths) {
  std::unique_ptr<_PDVALUE> v(KeepScrambledChar('q'));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->nLen, kOskKeptTextLen);
  std::string kept = Clear(*v);
  BYTE block[kOskKeptTextLen + 1];
  CBase64 coder;
  // 40 bytes are the 16-byte header plus 24 characters of inner text.
  ASSERT_EQ(coder.Decode(kept.c_str(), block, (int)kept.size()), 40);
  st_random_header outer = st_random_header::FromBytes(block);
  EXPECT_EQ(outer.nLen8, kOskInnerTextLen);
  std::string inner(reinterpret_cast<char*>(block + 16), kOskInnerTextLen);
  for (char& c : inner) c = (char)(c ^ outer.cKeep5);
  BYTE a[kOskInnerTextLen + 1];
  CBase64 coder2;
  // 24 Base64 characters decode to 16 bytes, a second header-sized block with the character at
  // offset 5.
  ASSERT_EQ(coder2.Decode(inner.c_str(), a, kOskInnerTextLen), 16);
  EXPECT_EQ(a[5], 'q');
}

TEST(Scrambler, RecordsThatDoNotDecodeGiveNoCharacter) {
  std::unique_ptr<_PDVALUE> good(KeepScrambledChar('z'));
  ASSERT_NE(good, nullptr);
  const std::string kept = Clear(*good);
  // the outer header with an inner length beyond what follows, and beyond the buffers
  auto with_inner_length = [&](INT32 len) {
    std::vector<BYTE> block(kept.size() + 1);  // Decode's out holds n + 1 bytes
    CBase64 coder;
    coder.Decode(kept.c_str(), block.data(), (int)kept.size());
    // Overwrites the header's length field, low byte first: 25 becomes 19 00 00 00 in hex. One
    // more than the 24 characters that follow is already too long.
    block[8] = (BYTE)len, block[9] = (BYTE)(len >> 8), block[10] = (BYTE)(len >> 16), block[11] = (BYTE)(len >> 24);
    CBase64 enc;
    char* t = enc.Encode(block.data(), 40);
    std::string s(t);
    // The caller owns Encode's buffer; it is freed only after s has copied it.
    HeapFree(GetProcessHeap(), 0, t);
    return s;
  };
  struct Case {
    const char* name;
    std::string clear;
  } cases[] = {
      {"cut short", kept.substr(0, 20)},
      {"no outer header", kept.substr(0, 8)},
      {"not Base64", std::string(56, '#')},
      {"inner length past the record", with_inner_length(25)},
      {"inner length beyond the buffers", with_inner_length(100000)},
      {"negative inner length", with_inner_length(-4)},
      {"longer than the buffers", std::string(200, 'A')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = Record(c.clear);
    // A marker value, to show that a failed restore leaves the output untouched.
    char out = '?';
    EXPECT_EQ(RestoreScrambledChar(v.get(), out), 0);
    EXPECT_EQ(out, '?');
  }
  char out = '?';
  EXPECT_EQ(RestoreScrambledChar(nullptr, out), 0);
  _PDVALUE empty;
  EXPECT_EQ(RestoreScrambledChar(&empty, out), 0);
  EXPECT_EQ(out, '?');
}

TEST(Scrambler, EachThreadHasItsOwnGenerator) {
  OskSrand(7);
  std::vector<int> here;
  for (int i = 0; i < 5; ++i) here.push_back(OskRand());
  std::vector<int> there;
  std::thread t([&] {
    OskSrand(7);
    for (int i = 0; i < 5; ++i) there.push_back(OskRand());
  });
  // Joining first makes it safe to read what the thread wrote into there.
  t.join();
  EXPECT_EQ(here, there);
  // the other thread's draws did not move this thread's sequence
  OskSrand(7);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(OskRand(), here[i]);
  std::thread fresh([&] { there.assign(1, OskRand()); });  // unseeded: seed 1
  fresh.join();
  OskSrand(1);
  EXPECT_EQ(there[0], OskRand());
  for (int i = 0; i < 1000; ++i) {
    int v = OskRand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32767);
  }
}

TEST(Scrambler, HeaderDrawsAndLayout) {
  OskSrand(99);
  // The constructor itself draws the random fields, so the seed must be set before this line.
  st_random_header h;
  EXPECT_GE(h.cFill4, 1);
  EXPECT_LE(h.cFill4, 127);
  EXPECT_GE(h.cKeep5, 1);
  EXPECT_LE(h.cKeep5, 127);
  // five draws in order: offset 0, byte 4, byte 5, offsets 8 and 12
  OskSrand(99);
  // Declarators in one declaration are evaluated left to right, so the draws match the
  // constructor's order.
  int d0 = OskRand(), d4 = OskRand(), d5 = OskRand(), d8 = OskRand(), d12 = OskRand();
  EXPECT_EQ(h.nFill0, d0);
  // The remainder plus one gives 1 to 127: 126 becomes 127 and 127 becomes 1. Zero is impossible,
  // so an XOR with such a byte changes every character.
  EXPECT_EQ(h.cFill4, d4 % 0x7F + 1);
  EXPECT_EQ(h.cKeep5, d5 % 0x7F + 1);
  EXPECT_EQ(h.nLen8, d8);
  EXPECT_EQ(h.nFill12, d12);
  // Four different bytes reveal the order: the lowest, 04, must come first, at offset 8.
  h.nLen8 = 0x01020304;
  BYTE b[16];
  h.ToBytes(b);
  EXPECT_EQ(b[8], 0x04);
  EXPECT_EQ(b[11], 0x01);
  // Bytes 6 and 7 belong to no field and are written as zero.
  EXPECT_EQ(b[6], 0);
  EXPECT_EQ(b[7], 0);
  st_random_header back = st_random_header::FromBytes(b);
  EXPECT_EQ(back.nLen8, 0x01020304);
  EXPECT_EQ(back.nFill0, h.nFill0);
}

}  // namespace
