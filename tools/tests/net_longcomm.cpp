// Long connection: states, reassembly, heartbeat, break and reconnect against the framed
// server peer.
#include <scribex.h>

#include "net_util.h"

using namespace ZYNS;
using nettest::wait_until;

namespace {

// Records what the connection hands to its sink. A base class placed before the
// connection, so that it outlives the connection's threads.
struct Recorder : public CCommEvent {
  void DoCommConnectStatChanger(E_COMM_CONNECT_STAT s) override {
    std::lock_guard<std::mutex> lk(m);
    states.push_back((int)s);
  }
  void DoCommRecvData(const COMM_BUF& packet) override {
    std::lock_guard<std::mutex> lk(m);
    std::string whole((const char*)packet.GetBuf(), packet.GetBufSize());
    UINT announced = whole.size() >= 8 ? (UINT)(BYTE)whole[4] | (UINT)(BYTE)whole[5] << 8 |
                                             (UINT)(BYTE)whole[6] << 16 | (UINT)(BYTE)whole[7] << 24
                                       : 0;
    if (whole.size() < 8 || whole.compare(0, 4, "2010") != 0 || announced != whole.size() - 8)
      packets.push_back("BAD");
    else
      packets.push_back(whole.substr(8));
  }
  void DoRetryConnectBegin() override { ++retries; }

  std::vector<int> States() {
    std::lock_guard<std::mutex> lk(m);
    return states;
  }
  std::vector<std::string> Packets() {
    std::lock_guard<std::mutex> lk(m);
    return packets;
  }
  bool WaitStates(size_t n, int ms = 10000) {
    return wait_until([&] { return States().size() >= n; }, ms);
  }

  std::atomic<int> retries{0};
  std::mutex m;
  std::vector<int> states;
  std::vector<std::string> packets;
};

// The quote protocol's framing with a login "LOGIN" and a heartbeat "HELLO".
class TestComm : public Recorder, public CLongComm {
 public:
  TestComm() : CLongComm(static_cast<Recorder*>(this)) { SetPeriods(100, 3, 1000, 200, 3000); }
  ~TestComm() { Stop(); }

  void GetHeadFlag(const char*& flag, int& flagLen, int& restLen) override {
    flag = "2010";
    flagLen = 4;
    restLen = 4;
  }
  UINT GetRecvSize(const COMM_BUF& head) override {
    const BYTE* p = head.GetBuf();
    if (!p || head.GetBufSize() < 8) return 0;
    return (UINT)p[4] | (UINT)p[5] << 8 | (UINT)p[6] << 16 | (UINT)p[7] << 24;
  }
  bool SendFrame(const char* text) {
    COMM_BUF m;
    UINT n = (UINT)strlen(text);
    m.Alloc(8 + n);
    BYTE* p = m.GetBuf();
    memcpy(p, "2010", 4);
    p[4] = (BYTE)n;
    memcpy(p + 8, text, n);
    return SendData(m, 2000) == 1;
  }
  bool SendLogin() override { return loginOk && SendFrame("LOGIN"); }
  void SendLoginOut() override {}
  bool SendHello() override { return helloOk && SendFrame("HELLO"); }

  std::atomic<bool> loginOk{true};
  std::atomic<bool> helloOk{true};
};

using V = std::vector<int>;
using S = std::vector<std::string>;

}  // namespace

TEST(NetLongComm, StartWithoutServer) {
  sxl::Capture cap;
  TestComm c;
  ASSERT_TRUE(c.Init());
  EXPECT_FALSE(c.Start());
  ASSERT_TRUE(c.WaitStates(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(V({2}), c.States());
  EXPECT_EQ(1, cap.count("未设置连接服务地址", "sys"));
}

TEST(NetLongComm, StartAgainstRefusedPort) {
  TestComm c;
  ASSERT_TRUE(c.Init());
  c.SetServer("127.0.0.1", (WORD)nettest::closed_port());
  EXPECT_FALSE(c.Start());
  ASSERT_TRUE(c.WaitStates(2));
  EXPECT_EQ(V({2, 3}), c.States());
  EXPECT_TRUE(wait_until([&] { return c.GetStat() == COMM_STAT_CONNECT_FAILED; }));
}

TEST(NetLongComm, LoginSendFailure) {
  zytest::Peer p("framed_server.py", {});
  TestComm c;
  ASSERT_TRUE(c.Init());
  c.loginOk = false;
  c.SetServer("127.0.0.1", (WORD)p.port());
  EXPECT_FALSE(c.Start());
  ASSERT_TRUE(c.WaitStates(2));
  EXPECT_EQ(V({2, 4}), c.States());
  EXPECT_TRUE(wait_until([&] { return c.GetStat() == COMM_STAT_LOGIN_FAILED; }));
}

TEST(NetLongComm, ConnectLoginAndStop) {
  zytest::Peer p("framed_server.py", {"recvframe"});
  TestComm c;
  ASSERT_TRUE(c.Init());
  c.SetServer("127.0.0.1", (WORD)p.port());
  ASSERT_TRUE(c.Start());
  EXPECT_EQ("FRAME LOGIN", p.wait_line("FRAME"));
  ASSERT_TRUE(c.WaitStates(2));
  EXPECT_TRUE(c.Start());  // already working: nothing posted
  c.Stop();
  ASSERT_TRUE(c.WaitStates(3));
  c.Stop();  // a second Stop does nothing
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(V({2, 1, 0}), c.States());
  EXPECT_NE("", p.wait_line("EOF"));
  ASSERT_TRUE(c.Start());  // connects again
  EXPECT_NE("", p.wait_line("CONN 1"));
  ASSERT_TRUE(c.WaitStates(5));
  EXPECT_EQ(V({2, 1, 0, 2, 1}), c.States());
}

namespace {

// A stream cut one way: the peer's script after the login, and the packets that must come out.
struct CutCase {
  const char* name;
  std::vector<std::string> script;
  S packets;
};

// Each case on its own connection of one framed peer; then the packets, and no break.
void RunCutCases(const std::vector<CutCase>& cases) {
  std::vector<std::vector<std::string>> scripts;
  for (auto& c : cases) {
    scripts.push_back({"recvframe", "sleep:100"});
    scripts.back().insert(scripts.back().end(), c.script.begin(), c.script.end());
  }
  zytest::Peer p("framed_server.py", nettest::per_connection(scripts));
  int n = 0;
  for (auto& c : cases) {
    // Connections are served one at a time: wait until the previous one has ended.
    if (n) {
      EXPECT_TRUE(wait_until([&] {
        auto l = nettest::conn_lines(p, n - 1);
        return !l.empty() && l.back() == "EOF";
      })) << c.name;
    }
    ++n;
    TestComm comm;
    ASSERT_TRUE(comm.Init());
    comm.SetServer("127.0.0.1", (WORD)p.port());
    ASSERT_TRUE(comm.Start()) << c.name;
    EXPECT_TRUE(wait_until([&] { return comm.Packets().size() >= c.packets.size(); })) << c.name;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(c.packets, comm.Packets()) << c.name;
    EXPECT_EQ(V({2, 1}), comm.States()) << c.name;  // connected, logged in; no break
    comm.Stop();
  }
}

}  // namespace

TEST(NetLongComm, ReassemblyHowEverTheStreamIsCut) {
  RunCutCases({
      {"two packets in one chunk", {"frame:A1", "frame:B22", "flush"}, {"A1", "B22"}},
      {"one packet in three chunks", {"frame:ABCDEFGHIJ", "split:5,6"}, {"ABCDEFGHIJ"}},
      {"head split 3+5", {"frame:XYZ", "split:3,5"}, {"XYZ"}},
      {"packet and a half, then the rest", {"frame:one", "frame:two", "split:14", "frame:three"},
       {"one", "two", "three"}},
      {"noise before a head", {"raw:deadbeef0031", "frame:OK"}, {"OK"}},
      {"zero head drops its chunk", {"head:0", "frame:LOST", "flush", "sleep:300", "frame:NEXT"}, {"NEXT"}},
      {"binary body", {"raw:323031300300000000ff32", "frame:end"}, {std::string("\0\xff\x32", 3), "end"}},
  });
}

// A head that ends a receive is taken at once: a bodiless packet left in the scanner would be
// found only with the next receive, and the rest of that receive dropped with it; a head whose
// body comes later waits for exactly that body. The peer sends what follows the head only after
// the client's heartbeat, so the head is a receive of its own.
TEST(NetLongCommRepairs, HeadEndingAReceiveIsTakenAtOnce) {
  RunCutCases({
      {"bodiless packet, then nothing", {"head:0", "flush", "recvframe", "frame:NEXT"}, {"NEXT"}},
      {"head, its body after a pause", {"head:4", "flush", "recvframe", "text:BODY", "frame:NEXT"}, {"BODY", "NEXT"}},
  });
}

// A head announcing more than the cap ends the connection instead of being awaited.
TEST(NetLongComm, OversizedHeadBreaksTheConnection) {
  for (const char* len : {"2147483648", "4294967295"}) {
    zytest::Peer p("framed_server.py", {"recvframe", std::string("head:") + len, "fill:100"});
    TestComm c;
    ASSERT_TRUE(c.Init());
    c.SetServer("127.0.0.1", (WORD)p.port());
    ASSERT_TRUE(c.Start());
    ASSERT_TRUE(c.WaitStates(4)) << len;
    EXPECT_EQ(V({2, 1, 5, 0}), c.States()) << len;
    EXPECT_TRUE(c.Packets().empty());
    EXPECT_NE("", p.wait_line("EOF"));
  }
}

TEST(NetLongComm, HeartbeatAfterIdle) {
  zytest::Peer p("framed_server.py", {"frames"});
  TestComm c;
  ASSERT_TRUE(c.Init());
  c.SetServer("127.0.0.1", (WORD)p.port());
  ASSERT_TRUE(c.Start());
  ASSERT_TRUE(wait_until([&] {
    int n = 0;
    for (auto& l : p.lines()) n += l == "FRAME HELLO";
    return n >= 2;
  }));
  auto lines = p.lines();
  EXPECT_EQ("FRAME LOGIN", lines.at(1));
  EXPECT_EQ("FRAME HELLO", lines.at(2));
}

TEST(NetLongComm, FailedHeartbeatBreaks) {
  zytest::Peer p("framed_server.py", {"frames"});
  TestComm c;
  ASSERT_TRUE(c.Init());
  c.helloOk = false;
  c.SetServer("127.0.0.1", (WORD)p.port());
  ASSERT_TRUE(c.Start());
  ASSERT_TRUE(c.WaitStates(4));
  EXPECT_EQ(V({2, 1, 5, 0}), c.States());
  EXPECT_NE("", p.wait_line("EOF"));
}

TEST(NetLongComm, DroppedPeerGivesBrokenThenClosed) {
  for (const char* how : {"close", "reset"}) {
    zytest::Peer p("framed_server.py", {"recvframe", "frame:last", how});
    TestComm c;
    ASSERT_TRUE(c.Init());
    c.SetServer("127.0.0.1", (WORD)p.port());
    ASSERT_TRUE(c.Start());
    ASSERT_TRUE(c.WaitStates(4)) << how;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(V({2, 1, 5, 0}), c.States()) << how;
  }
}

// After a break the owner stops and starts the reconnect; the server comes back after a
// pause and the tries end with a connection.
TEST(NetLongComm, ReconnectWhenThePeerComesBack) {
  zytest::Peer p("framed_server.py", {"recvframe", "down:1500", "close", "next", "recvframe", "frame:BACK"});
  TestComm c;
  ASSERT_TRUE(c.Init());
  c.SetServer("127.0.0.1", (WORD)p.port());
  ASSERT_TRUE(c.Start());
  ASSERT_TRUE(c.WaitStates(4));
  EXPECT_EQ(V({2, 1, 5, 0}), c.States());
  c.Stop();
  ASSERT_TRUE(c.StartRetryConnect());
  ASSERT_TRUE(wait_until([&] { return c.Packets().size() == 1; }, 20000));
  EXPECT_EQ(S({"BACK"}), c.Packets());
  EXPECT_NE("", p.wait_line("CONN 1"));
  // the connected state is noted after the packet may already have been handed over
  ASSERT_TRUE(wait_until([&] { return c.States().back() == 1; }, 20000));
  V st = c.States();
  // 2,1,5,0, the Stop's 0, then tries: (2,3)... and finally 2,1.
  ASSERT_GE(st.size(), 9u);
  EXPECT_EQ(V({2, 1, 5, 0, 0}), V(st.begin(), st.begin() + 5));
  EXPECT_EQ(V({2, 1}), V(st.end() - 2, st.end()));
  int fails = 0;
  for (size_t i = 5; i + 2 < st.size(); i += 2) {
    EXPECT_EQ(2, st[i]);
    EXPECT_EQ(3, st[i + 1]);
    ++fails;
  }
  EXPECT_GE(fails, 2);
  EXPECT_EQ(fails + 1, c.retries.load());
  EXPECT_EQ(COMM_STAT_CONNECTED, c.GetStat());
}

// Stop does not wait out the receive budget or the heartbeat step.
TEST(NetLongComm, StopWakesTheWorkers) {
  zytest::Peer p("framed_server.py", {"recvframe"});
  TestComm c;
  c.SetPeriods(60000, 10, 60000, 60000);
  ASSERT_TRUE(c.Init());
  c.SetServer("127.0.0.1", (WORD)p.port());
  ASSERT_TRUE(c.Start());
  ASSERT_NE("", p.wait_line("FRAME LOGIN"));
  auto t0 = std::chrono::steady_clock::now();
  c.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
}
