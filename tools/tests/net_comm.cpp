// Framed connection base: framed and raw receive, send, and the head scanner.
#include "net_util.h"

using namespace ZYNS;
using nettest::server_at;

namespace {

// "2010" + 32-bit little-endian body length.
class QuoteComm : public CCommBase {
 public:
  QuoteComm() : CCommBase(1) {}
  UINT GetRecvSize(const COMM_BUF& head) override {
    const BYTE* p = head.GetBuf();
    // A missing or short head gives length 0, the same value a zero head announces, which
    // RecvDataEx answers with code -3.
    if (!p || head.GetBufSize() < 8) return 0;
    // Each byte is widened to UINT before its shift, so a top byte of 0x80 or more cannot run into
    // the sign bit of an int. Bytes 05 00 00 00 give 5.
    return (UINT)p[4] | (UINT)p[5] << 8 | (UINT)p[6] << 16 | (UINT)p[7] << 24;
  }
};

// The body length as eight decimal digits.
class PushComm : public CCommBase {
 public:
  PushComm() : CCommBase(1) {}
  UINT GetRecvSize(const COMM_BUF& head) override {
    // The head has no terminating zero, so it is copied with its size before strtoul reads it.
    // "00000010" gives 10, since base 10 is fixed and leading zeros do not mean octal.
    std::string t((const char*)head.GetBuf(), head.GetBufSize());
    return (UINT)strtoul(t.c_str(), nullptr, 10);
  }
};

}  // namespace

TEST(NetComm, FramedReceiveOfOneMessage) {
  zytest::Peer p("framed_server.py", {"frame:hello"});
  QuoteComm c;
  ASSERT_EQ(1, c.Connect(server_at(p.port()), 3000));
  COMM_BUF out;
  // 99 is a marker: a receive that succeeds must leave code untouched.
  int code = 99;
  ASSERT_EQ(1, c.RecvDataEx(out, 3000, code));
  EXPECT_EQ(99, code);
  // 8 head bytes, 5 body bytes and one zero appended after the body make 14, so index 13 is the
  // terminator that lets the body be read as a C string.
  ASSERT_EQ(14u, out.GetBufSize());
  EXPECT_EQ(0, memcmp(out.GetBuf(), "2010", 4));
  EXPECT_STREQ("hello", (const char*)out.GetBuf() + 8);
  EXPECT_EQ(0, out.GetBuf()[13]);
}

TEST(NetComm, FramedReceiveOfEightDigitHead) {
  zytest::Peer p("framed_server.py", {"frame8:ApiName=x#", "frame8:k=v#"});
  PushComm c;
  ASSERT_EQ(1, c.Connect(server_at(p.port()), 3000));
  for (const char* body : {"ApiName=x#", "k=v#"}) {
    COMM_BUF out;
    int code = 0;
    ASSERT_EQ(1, c.RecvDataEx(out, 3000, code));
    // 8 + 10 + 1 = 19 for the first body and 8 + 4 + 1 = 13 for the second. Both come over one
    // connection, so the first receive must stop exactly at its own end.
    EXPECT_EQ(8 + strlen(body) + 1, out.GetBufSize());
    EXPECT_STREQ(body, (const char*)out.GetBuf() + 8);
  }
}

TEST(NetComm, FramedReceiveFailures) {
  struct Case {
    const char* name;
    std::vector<std::string> script;
    int code;
    DWORD type;
  } cases[] = {
      {"zero head", {"head:0"}, -3, 18},
      {"all-ones head", {"head:4294967295"}, -3, 18},
      {"head over the cap", {"head:2147483647", "fill:64"}, -3, 18},
      {"partial head", {"raw:323031300500", "close"}, -2, 18},
      {"partial body", {"head:100", "text:abcde", "close"}, -5, 18},
      {"silence", {}, -1, 22},
  };
  std::vector<std::vector<std::string>> scripts;
  for (auto& c : cases) scripts.push_back(c.script);
  // Scripts are matched to cases by connection order, so the loop below must connect once per
  // case, in table order.
  zytest::Peer p("framed_server.py", nettest::per_connection(scripts));
  for (auto& c : cases) {
    QuoteComm comm;
    ASSERT_EQ(1, comm.Connect(server_at(p.port()), 3000)) << c.name;
    COMM_BUF out;
    int code = 0;
    EXPECT_EQ(0, comm.RecvDataEx(out, 500, code)) << c.name;
    // -3 is a refused length, -2 a close inside the head, -5 a close inside the body and -1 a
    // budget that ran out. Only the last leaves type 22 instead of 18.
    EXPECT_EQ(c.code, code) << c.name;
    EXPECT_EQ(c.type, comm.GetLastError()->type) << c.name;
  }
}

TEST(NetComm, RawReceive) {
  zytest::Peer p("framed_server.py", {"sleep:400", "fill:3000000", "sleep:300", "close"});
  QuoteComm c;
  ASSERT_EQ(1, c.Connect(server_at(p.port()), 3000));
  COMM_BUF out;
  int code = 0;
  // The peer sleeps 400 ms and the budget is 200 ms, so this call times out. The error is not
  // severe, and the same connection goes on to deliver all the data below.
  EXPECT_EQ(0, c.RecvData(out, 200, code));
  EXPECT_EQ(-1, code);
  EXPECT_EQ(22u, c.GetLastError()->type);
  EXPECT_FALSE(c.IsSeverityError(c.GetLastError()));
  UINT total = 0;
  bool ordered = true;
  // The loop ends on the peer's close, not on a timeout: the 300 ms pause before it is well inside
  // the 3000 ms budget.
  while (c.RecvData(out, 3000, code)) {
    EXPECT_EQ(22u, c.GetLastError()->type);  // a receive that works records nothing
    EXPECT_LE(out.GetBufSize(), 1048576u);
    // total carries the stream position across receives. A lost block of 1048576 bytes would shift
    // the pattern by 149 (1048576 % 251) and clear the flag.
    for (UINT i = 0; i < out.GetBufSize(); ++i) ordered &= out.GetBuf()[i] == (BYTE)((total + i) % 251);
    total += out.GetBufSize();
  }
  EXPECT_EQ(3000000u, total);
  EXPECT_TRUE(ordered);
  EXPECT_EQ(-2, code);
  EXPECT_EQ(18u, c.GetLastError()->type);
  EXPECT_TRUE(c.IsSeverityError(c.GetLastError()));
}

TEST(NetComm, SendData) {
  QuoteComm idle;
  COMM_BUF empty;
  EXPECT_EQ(0, idle.SendData(empty, 100));
  EXPECT_EQ(0u, idle.GetLastError()->type);

  zytest::Peer p("framed_server.py", {"recvframe"});
  QuoteComm c;
  ASSERT_EQ(1, c.Connect(server_at(p.port()), 3000));
  COMM_BUF msg;
  msg.Alloc(10);
  // The length must be given as 10 (4 + 4 + 2), because the literal holds zero bytes and strlen
  // would stop after 5.
  memcpy(msg.GetBuf(), "2010\x02\0\0\0OK", 10);
  EXPECT_EQ(1, c.SendData(msg, 3000));
  EXPECT_EQ("FRAME OK", p.wait_line("FRAME"));
}

TEST(NetComm, HeadScannerSetFlag) {
  struct Case {
    const char* flag;
    int flagLen, restLen;
    bool ok;
  } cases[] = {{nullptr, 0, 8, true}, {"2010", 4, 4, true}, {"2010", 0, 4, false}, {"2010", 4, 0, false}};
  for (auto& c : cases) {
    CHeadBuf h;
    // A null flag goes with length 0, but a real flag needs a length above 0, and the rest may not
    // be empty.
    EXPECT_EQ(c.ok, h.SetFlag(c.flag, c.flagLen, c.restLen)) << c.flagLen << "/" << c.restLen;
    if (c.ok) { EXPECT_EQ((UINT)(c.flagLen + c.restLen), h.GetBufSize()); }
  }
  CHeadBuf any;
  ASSERT_TRUE(any.SetFlag(nullptr, 0, 8));
  // With no flag set there is nothing to match, so bytes that never occur in "2010" are taken too.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(any.PushByte((BYTE)(0xF0 + i)));
  EXPECT_TRUE(any.IsFull());
}

TEST(NetComm, HeadScannerPushByte) {
  CHeadBuf h;
  ASSERT_TRUE(h.SetFlag("2010", 4, 4));
  const BYTE head[] = {'2', '0', '1', '0', 5, 0, 0, 0};
  for (BYTE b : head) EXPECT_TRUE(h.PushByte(b));
  EXPECT_TRUE(h.IsFull());
  EXPECT_EQ(0, memcmp(h.GetBuf(), head, 8));
  EXPECT_FALSE(h.PushByte(1));  // a ninth byte resets
  EXPECT_FALSE(h.IsFull());
  EXPECT_EQ(0, h.GetFill());

  // 2, 2, 0, 1, 0: the second 2 is rejected and dropped, so no head starts.
  const BYTE noise[] = {'2', '2', '0', '1', '0'};
  for (BYTE b : noise) h.PushByte(b);
  EXPECT_EQ(0, h.GetFill());
  // The sum is 0x32, the character '2', so it starts a new head; the 'x' after it does not match
  // '0' and empties the scanner again.
  EXPECT_TRUE(h.PushByte(0x80 + 0x32 - 0x80));
  EXPECT_FALSE(h.PushByte('x'));
  EXPECT_EQ(0, h.GetFill());
}
