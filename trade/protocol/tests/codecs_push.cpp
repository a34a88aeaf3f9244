// Push packets: the wire format both ways, the pair getters and setters, decoding bounds.
#include <gtest/gtest.h>

#include <string>

#include "BroadcastPacket.h"

namespace {

// Checks CBroadcastPacket in both directions of the wire format. Setters store keyed pairs, Encode
// writes an eight-digit count followed by "#key=value#" text, and Decode reads such text back into
// pairs that the getters return as strings, ints or doubles. Pairs flattens a packet's content and
// Encoded its wire form, so the tests compare whole strings. Decode merges into what a packet
// already holds, so the table tests build a fresh packet for each case.
std::string Pairs(const CPairPacket& p) {
  std::string out;
  for (const auto& kv : p.GetPairs()) out += kv.first + "=" + kv.second + ";";
  return out;
}

// Starting n at -1 makes an Encode that leaves the length unset fail the check. Returning
// std::string copies the text, so the result does not depend on the packet's own buffer.
std::string Encoded(CBroadcastPacket& p) {
  int n = -1;
  const char* text = p.Encode(&n);
  EXPECT_EQ(n, static_cast<int>(strlen(text)));
  return text;
}

// The count covers the body with its outer "#" signs: "#ApiName=ConnectTest#" is 1 + 7 + 1 + 11 +
// 1 = 21 characters. Pairs come out in key order, not in the order they were set.
TEST(PushPacket, EncodeExamples) {
  CBroadcastPacket heart;
  heart.SetValue("ApiName", "ConnectTest");
  EXPECT_EQ(Encoded(heart), "00000021#ApiName=ConnectTest#");
  CBroadcastPacket state;
  state.SetValue("con_state", 1);
  state.SetValue("ApiName", std::string("ConState"));
  EXPECT_EQ(Encoded(state), "00000030#ApiName=ConState#con_state=1#");
  CBroadcastPacket empty;
  EXPECT_EQ(Encoded(empty), "00000001#");
  // Setting "k" again replaces its value, and a null key or null value adds no pair. A double is
  // written with eight decimals, so the body is 1 + 12 + 1 + 3 + 1 = 18 characters.
  CBroadcastPacket twice;
  twice.SetValue("k", "1");
  twice.SetValue("k", "2");
  twice.SetValue(nullptr, "x");
  twice.SetValue("n", static_cast<const char*>(nullptr));
  twice.SetValue("d", 1.5);
  EXPECT_EQ(Encoded(twice), "00000018#d=1.50000000#k=2#");
  std::string joined;
  twice.Join(joined, "|", ":");
  EXPECT_EQ(joined, "#d:1.50000000|k:2|");
}

// A length of 0 reads up to the terminating NUL; otherwise the length is an upper bound. The
// leading digits are not compared with the body, since "00000000" still yields pairs. Only the
// first "=" splits a pair, so "b=x=y" gives the value "x=y", and a piece without "=" is dropped.
TEST(PushPacket, DecodeTable) {
  const struct {
    const char* name;
    std::string text;
    int length;
    std::string pairs;
  } cases[] = {
      {"example", "00000020#a=1#b=x=y#junk##c=#", 0, "a=1;b=x=y;c=;"},
      {"eight characters", "00000000", 0, ""},
      {"short", "0000", 0, ""},
      {"nine characters, no pair", "00000001#", 0, ""},
      {"no equals", "00000005#abc#", 0, ""},
      {"quoted hash kept", "00000000#q=\"a#b\"#r=1#", 0, "q=a#b;r=1;"},
      {"unbalanced quote runs to the end", "00000000#q=\"a#b#", 0, "q=a#b#;"},
      {"repeated key keeps the last", "00000000#k=1#k=2#", 0, "k=2;"},
      {"stops at a NUL", std::string("00000000#a=1#\0b=2#", 19), 19, "a=1;"},
      {"bounded by the length", "00000000#a=1#b=2#", 13, "a=1;"},
      {"length beyond the text", "00000000#a=1#", 400, "a=1;"},
  };
  for (const auto& c : cases) {
    CBroadcastPacket p;
    p.Decode(c.text.c_str(), c.length);
    EXPECT_EQ(Pairs(p), c.pairs) << c.name;
  }
  CBroadcastPacket none;
  EXPECT_EQ(none.Decode(nullptr, 0), -1);
  EXPECT_EQ(none.GetName(), "");
}

// Backslashes are text: the encoder writes values raw, so decoding must not unescape them.
TEST(PushPacketRepairs, BackslashesKeepTheirText) {
  const struct {
    const char* name;
    std::string body;
    std::string pairs;
  } cases[] = {
      {"at the end of a value", "#dir=C:\\gold\\#n=1#", "dir=C:\\gold\\;n=1;"},
      {"at the end of the text", "#n=1#dir=x\\", "dir=x\\;n=1;"},
      {"in the middle", "#msg=a\\nb\\101#", "msg=a\\nb\\101;"},
      {"doubled", "#p=\\\\srv\\\\share#", "p=\\\\srv\\\\share;"},
      {"before a quote", "#q=\"x\\\"#r=1#", "q=x\\;r=1;"},
      {"a lone backslash", "#k=\\#", "k=\\;"},
  };
  for (const auto& c : cases) {
    const std::string text = "00000000" + c.body;
    CBroadcastPacket p;
    p.Decode(text.c_str(), static_cast<int>(text.size()));
    EXPECT_EQ(Pairs(p), c.pairs) << c.name;
  }
  CBroadcastPacket sent;
  sent.SetValue("path", "D:\\data\\");
  sent.SetValue("ApiName", "onRecvRtnOrder");
  CBroadcastPacket got;
  // The temporary string from Encoded lives until the end of this statement, long enough for
  // Decode to read it.
  got.Decode(Encoded(sent).c_str(), 0);
  std::string path;
  EXPECT_EQ(got.GetValue("path", path), 0);
  EXPECT_EQ(path, "D:\\data\\");
  EXPECT_EQ(got.GetName(), "onRecvRtnOrder");
}

TEST(PushPacket, RoundTripMergeAndGetters) {
  CBroadcastPacket p;
  p.SetValue("ApiName", "onRecvDeferQuotation");
  p.SetValue("last", 420.5);
  p.SetValue("vol", 12);
  p.SetValue("text", "a=b");
  p.SetValue("hash", "x#y");
  int n = 0;
  // The "#" in "x#y" ends that pair on the wire; the remaining "y" has no "=" and is dropped,
  // which is why "hash" reads back as "x".
  std::string wire = p.Encode(&n);
  CBroadcastPacket back;
  back.Decode(wire.c_str(), n);
  EXPECT_EQ(back.GetName(), "onRecvDeferQuotation");
  std::string s;
  EXPECT_EQ(back.GetValue("text", s), 0);
  EXPECT_EQ(s, "a=b");
  EXPECT_EQ(back.GetValue("hash", s), 0);
  EXPECT_EQ(s, "x");  // a "#" in a value does not come back
  double d = 0;
  EXPECT_EQ(back.GetValue("last", d), 0);
  EXPECT_DOUBLE_EQ(d, 420.5);

  CBroadcastPacket merged;
  merged.SetValue("keep", "1");
  merged.SetValue("k", "old");
  // Decoding replaces "k" but leaves "keep" in place, so reusing a packet carries old pairs along.
  merged.Decode("00000000#k=new#", 0);
  EXPECT_EQ(Pairs(merged), "k=new;keep=1;");

  CBroadcastPacket g;
  // Number getters take the leading digits and report success for any key that is present: "12abc"
  // gives 12 and "abc" gives 0. An absent key returns -1 and leaves the number untouched, whereas
  // a string output is emptied.
  g.Decode("00000000#a=12abc#b=abc#", 0);
  int i = -5;
  EXPECT_EQ(g.GetValue("a", i), 0);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(g.GetValue("b", i), 0);
  EXPECT_EQ(i, 0);
  i = 77;
  EXPECT_EQ(g.GetValue("absent", i), -1);
  EXPECT_EQ(i, 77);
  d = 7.5;
  EXPECT_EQ(g.GetValue("absent", d), -1);
  EXPECT_DOUBLE_EQ(d, 7.5);
  s = "x";
  EXPECT_EQ(g.GetValue("absent", s), -1);
  EXPECT_EQ(s, "");
  EXPECT_EQ(g.GetValue(nullptr, s), -1);
  std::string key = "x";
  g.GetRouteKey(key);
  EXPECT_EQ(key, "");
  EXPECT_STREQ(g.GetExtra("a", "b"), "");
}

// The virtual bases as the packet interface is reached from the channel.
TEST(PushPacket, ThroughTheInterface) {
  CBroadcastPacket p;
  CPacket* base = &p;
  base->Decode("00000000#ApiName=ConState#", 0);
  EXPECT_EQ(base->GetName(), "ConState");
  EXPECT_NE(dynamic_cast<CPacketRouteable*>(base), nullptr);
}

}  // namespace
