// The connection against the quote test server over loopback: login, markets, heartbeat,
// the refused heartbeat and reconnect to a second server, combined compressed replies,
// push fan-out, a packet inside a message box's loop, the resilience run and the load run.
#include <SystemInfo.h>
#include <scribex.h>

#include <pugixml.hpp>

#include <numeric>
#include <set>

#include "comm_util.h"
#include "plat/userheadless.h"
#include "own_window.h"

using namespace qtest;

namespace {

class QuotePeer : public QuoteFolder {
 protected:
  std::vector<Got>& Of(HWND w) { return Windows::get().got[w]; }
  Windows& W() { return Windows::get(); }
  bool WaitInits(size_t n, int ms = 15000) {
    return pump_until([&] { return W().inits.size() >= n; }, ms);
  }
  bool WaitLine(zytest::Peer& p, const std::string& text, size_t n = 1, int ms = 15000) {
    return pump_until([&] { return p.lines_with(text).size() >= n; }, ms);
  }
  // Sends a request for a window (numbered with value) and returns its index.
  BYTE Send(CReqHandleData& r, UINT value) {
    EXPECT_EQ(SendQuoteReq(&r, 1, value), 1);
    return r.GetReqData()[2];
  }
  void SendSubscriptions() {
    CReqHandleData a(nullptr), b(nullptr);
    a.S_0xA01();
    b.S_0xA02();
    SendQuoteReq(&a, 1, (UINT)-1);
    SendQuoteReq(&b, 1, (UINT)-1);
  }
  // The peer's push sets of its current connection.
  std::string Stats(zytest::Peer& p) {
    size_t before = p.lines_with("STATS ").size();
    p.command("stats");
    if (!WaitLine(p, "STATS ", before + 1)) return "";
    return p.lines_with("STATS ").back();
  }
  // Whether the peer's sets of its current connection list exactly these codes.
  bool SetsAre(zytest::Peer& p, const std::string& a01, const std::string& a02) {
    return pump_until([&] {
      std::string s = Stats(p);
      return s.find("\"a01\": [" + a01 + "]") != std::string::npos &&
             s.find("\"a02\": [" + a02 + "]") != std::string::npos;
    }, 15000);
  }
  size_t Pushes(HWND w) {
    size_t n = 0;
    for (auto& g : Of(w)) n += g.type == QT_PUSH;
    return n;
  }
  int LastNumber(const std::string& line) { return std::atoi(line.substr(line.rfind(' ') + 1).c_str()); }
  // Asks the peer to push n records; waits until the windows together received what it sent.
  bool PushAndCount(zytest::Peer& p, int n, std::vector<HWND> wnds) {
    size_t before = 0;
    for (HWND w : wnds) before += Pushes(w);
    // "PUSHED " lines only: a "SPUSHED " line of an earlier command may still be on its way
    auto pushed = [&] {
      std::vector<std::string> out;
      for (auto& l : p.lines())
        if (l.rfind("PUSHED ", 0) == 0) out.push_back(l);
      return out;
    };
    size_t lines = pushed().size();
    p.command("push " + std::to_string(n));
    if (!pump_until([&] { return pushed().size() >= lines + 1; })) return false;
    int sent = LastNumber(pushed().back());
    if (sent != n) return false;
    return pump_until([&] {
      size_t got = 0;
      for (HWND w : wnds) got += Pushes(w);
      return got == before + (size_t)sent;
    });
  }
  // Connected and initialised, with one window subscribed to C00000's full pushes (null on failure).
  HWND StartSubscribed(zytest::Peer& p) {
    StartAt(p.port(), Host());
    if (!WaitInits(1)) return nullptr;
    HWND a = Requester();
    Subscribe(QT_PUSH, code_of(0x6100, "C00000"), a);
    SendSubscriptions();
    return SetsAre(p, "\"6100:C00000\"", "") ? a : nullptr;
  }
  // A command, carried out before the test goes on.
  void Do(zytest::Peer& p, const std::string& cmd) {
    size_t before = p.lines_with("DONE " + cmd).size();
    p.command(cmd);
    ASSERT_TRUE(WaitLine(p, "DONE " + cmd, before + 1)) << cmd;
  }
  void ExpectNoViolation(zytest::Peer& p) {
    msgs(p);  // all it printed so far
    for (auto& l : p.lines_with("VIOLATION")) ADD_FAILURE() << l;
  }
};

}  // namespace

TEST_F(QuotePeer, LogsInAsksForMarketsAndBeatsOnlyAfterInitialisation) {
  zytest::Peer peer("quote_server.py", {"--contracts", "6"});
  HWND host = Host();
  CQuoteComm* c = StartAt(peer.port(), host);
  ASSERT_TRUE(WaitInits(1));
  EXPECT_EQ(W().inits[0], 0u);
  EXPECT_TRUE(c->IsLogin());
  EXPECT_TRUE(c->IsInitMarket());
  ASSERT_TRUE(WaitLine(peer, "MSG 0x0905", 1, 60000));  // one heartbeat period after the market answer

  std::vector<std::string> all = msgs(peer);
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(all[0].rfind("MSG 0x0102 ", 0), 0u);
  EXPECT_EQ(field(all[0], "user"), ZYNS::GetComputerUnique());
  EXPECT_EQ(field(all[0], "password_ok"), "true");
  EXPECT_EQ(field(all[0], "flags"), "4");
  EXPECT_EQ(all[1].rfind("MSG 0x0101 ", 0), 0u);
  EXPECT_EQ(all[2].rfind("MSG 0x0902 ", 0), 0u);
  EXPECT_EQ(field(all[1], "index"), "2");
  EXPECT_EQ(field(all[2], "index"), "3");
  ExpectNoViolation(peer);  // a heartbeat before the market answer is one
  EXPECT_EQ(peer.lines_with("CONN ").size(), 1u);
}

TEST_F(QuotePeer, LateStateMessagesOfAnEndedConnectionLeaveTheNextOneLoggedIn) {
  zytest::Peer peer("quote_server.py", {"--contracts", "3"});
  CQuoteComm* c = StartAt(peer.port(), Host());
  ASSERT_TRUE(WaitInits(1));
  ASSERT_TRUE(pump_until([&] { return W().states.size() >= 2; }));  // connecting, connected
  // The break's state message holds the state thread until the next connection is up and
  // initialised; the closing and connecting messages queued behind it come after that.
  W().reconnect = false;
  bool up = false;
  W().on_stat = [&] {
    c->Stop();
    c->StartRetryConnect();
    up = pump_until([&] { return W().inits.size() >= 2; }, 60000);
  };
  peer.command("reset");
  ASSERT_TRUE(pump_until([&] { return up && !W().states.empty() && W().states.back() == ZYNS::COMM_STAT_CONNECTED; },
                         60000));
  EXPECT_NE(std::find(W().states.begin(), W().states.end(), (int)ZYNS::COMM_STAT_BROKEN), W().states.end());
  EXPECT_TRUE(c->IsLogin());
  EXPECT_TRUE(c->IsInitMarket());
  // the heartbeat of the live connection goes out instead of breaking it
  ASSERT_TRUE(WaitLine(peer, "MSG 0x0905", 1, 60000));
  EXPECT_EQ(peer.lines_with("CONN ").size(), 2u);
  ExpectNoViolation(peer);
}

TEST_F(QuotePeer, WrongPasswordIsWhatThePeerSees) {
  WriteSettings("00000000000000000000000000000000", 0);
  zytest::Peer peer("quote_server.py", {"--contracts", "3"});
  StartAt(peer.port(), Host());
  ASSERT_TRUE(WaitLine(peer, "MSG 0x0102"));
  EXPECT_EQ(field(msgs(peer, "0x0102")[0], "password_ok"), "false");
  EXPECT_TRUE(WaitLine(peer, "VIOLATION 0 wrong password"));
}

TEST_F(QuotePeer, HeldMarketAnswerDropsTheConnectionWhichReconnectsToTheSecondServer) {
  zytest::Peer first("quote_server.py", {"--contracts", "3"});
  zytest::Peer second("quote_server.py", {"--contracts", "3"});
  first.command("hold on");
  ASSERT_TRUE(WaitLine(first, "HOLD on"));  // in force before the client connects
  W().next_ports = {second.port()};
  HWND host = Host();
  StartAt(first.port(), host);
  ASSERT_TRUE(WaitInits(1, 60000));  // the refused heartbeat is one period away
  EXPECT_GE(W().retries, 1);
  EXPECT_NE(std::find(W().states.begin(), W().states.end(), (int)ZYNS::COMM_STAT_BROKEN), W().states.end());
  EXPECT_EQ(msgs(first, "0x0905").size(), 0u);  // refused: never written
  EXPECT_EQ(msgs(first, "0x0101").size(), 1u);
  EXPECT_TRUE(WaitLine(first, "CLOSED 0"));
  EXPECT_TRUE(WaitLine(second, "MSG 0x0102"));  // the peer prints after it answered
  EXPECT_EQ(msgs(second, "0x0102").size(), 1u);
  EXPECT_TRUE(GetQuoteComm()->IsInitMarket());
  ExpectNoViolation(first);
  ExpectNoViolation(second);
}

TEST_F(QuotePeer, CombinedRepliesReachTheWindowThatAskedWithItsValue) {
  zytest::Peer peer("quote_server.py", {"--contracts", "6"});
  StartAt(peer.port(), Host());
  ASSERT_TRUE(WaitInits(1));
  st_code_info c0 = code_of(0x6100, "C00000"), c1 = code_of(0x6300, "C00001"), c2 = code_of(0x8100, "C00002");
  const char* modes[] = {"combinedzip", "combined", "zip", "plain"};
  for (const char* mode : modes) {
    Do(peer, std::string("mode ") + mode);
    HWND rt = Requester(), fs = Requester(), kl = Requester(), page = Requester();
    Subscribe(QT_PUSH, c1, page);
    CReqHandleData r1(rt), r2(fs), never(fs), r3(kl), sub(page), all(page);
    r1.S_0x201({c0, c1, c2});
    r2.S_0x301(c0);
    r3.S_0x402(c2, 6, 0, 40, 0, 0);
    SendQuoteReq(&r1, 0, 11);
    SendQuoteReq(&r2, 0, 22);
    SendQuoteReq(&r3, 0, 33);
    sub.S_0xA01();
    all.S_0x8FFE({&r1, &never, &r2, &r3, &sub});
    size_t before = msgs(peer, "0x8001").size();
    ASSERT_EQ(SendQuoteReq(&all, 1, (UINT)-1), 1) << mode;
    ASSERT_TRUE(pump_until([&] { return !Of(rt).empty() && !Of(fs).empty() && !Of(kl).empty(); })) << mode;
    EXPECT_EQ(Of(rt)[0].type, QT_REALTIME);
    EXPECT_EQ(Of(rt)[0].value, 11);
    EXPECT_EQ(Of(rt)[0].count, 3);
    EXPECT_EQ(Of(fs)[0].value, 22);
    EXPECT_EQ(Of(kl)[0].type, QT_KLINE);
    EXPECT_EQ(Of(kl)[0].value, 33);
    EXPECT_EQ(Of(page).size(), 0u) << mode;
    ASSERT_TRUE(pump_until([&] { return msgs(peer, "0x8001").size() > before; }));
    std::string rec = msgs(peer, "0x8001").back();
    // four inner bodies; the subscription unnumbered, the others with their index and key
    EXPECT_NE(rec.find("\"type\": \"0x0201\""), std::string::npos);
    EXPECT_NE(rec.find("\"type\": \"0x0301\""), std::string::npos);
    EXPECT_NE(rec.find("\"type\": \"0x0402\""), std::string::npos);
    EXPECT_NE(rec.find("\"index\": " + std::to_string(r1.GetReqData()[2]) + ", \"key\": " +
                       std::to_string(QGetU32(r1.GetReqData() + 4))),
              std::string::npos)
        << rec;
    EXPECT_NE(rec.find("\"codes\": [\"6300:C00001\"], \"count\": 1, \"flags\": 0, \"index\": 0, \"key\": 0"),
              std::string::npos)
        << rec;
  }
  ASSERT_NE(GetQuoteDataMgr()->GetData("C00002"), nullptr);
  EXPECT_EQ(GetQuoteDataMgr()->GetData("C00002")->nLen, 56);
  EXPECT_GE(W().updates, 4);
  ExpectNoViolation(peer);
}

TEST_F(QuotePeer, PushesFanOutToLiveSubscribedWindows) {
  zytest::Peer peer("quote_server.py", {"--contracts", "6"});
  StartAt(peer.port(), Host());
  ASSERT_TRUE(WaitInits(1));
  HWND a = Requester(), b = Requester(), dead = Requester(), s = Requester();
  st_code_info c0 = code_of(0x6100, "C00000"), c1 = code_of(0x6300, "C00001"), c2 = code_of(0x8100, "C00002");
  Subscribe(QT_PUSH, c0, a);
  Subscribe(QT_PUSH, c0, b);
  Subscribe(QT_PUSH, c1, dead);
  Subscribe(QT_SHORT_PUSH, c2, s);
  SendSubscriptions();
  ASSERT_TRUE(SetsAre(peer, "\"6100:C00000\", \"6300:C00001\"", "\"8100:C00002\""));
  DestroyWindow(dead);
  peer.command("push 10");
  ASSERT_TRUE(WaitLine(peer, "PUSHED 10"));
  ASSERT_TRUE(pump_until([&] { return Pushes(a) == 5 && Pushes(b) == 5; }));
  for (auto& g : Of(a)) EXPECT_EQ(g.code, "C00000");
  EXPECT_TRUE(Of(dead).empty());

  peer.command("spush 6100:C00004,8100:C00002");
  ASSERT_TRUE(pump_until([&] { return !Of(s).empty(); }));
  EXPECT_EQ(Of(s)[0].type, QT_SHORT_PUSH);
  EXPECT_EQ(Of(s)[0].count, 2);
  EXPECT_EQ(Of(s)[0].code, "C00004");  // the whole body
  ExpectNoViolation(peer);
}

namespace {
std::function<void()> g_box_step;
void CALLBACK box_timer(HWND, UINT, UINT_PTR, DWORD) {
  if (g_box_step) g_box_step();
}
}  // namespace

TEST_F(QuotePeer, APacketArrivingDuringAMessageBoxIsHandledInItsLoop) {
  zytest::Peer peer("quote_server.py", {"--contracts", "3"});
  HWND a = StartSubscribed(peer);
  ASSERT_TRUE(a);
  bool asked = false, closed = false;
  size_t inBox = 0;
  int ticks = 0;
  g_box_step = [&] {
    HWND box = zytest::own_window("#32770", "提示");
    if (!box || closed) return;
    if (!asked) {
      asked = true;
      peer.command("push 3");
    }
    inBox = Pushes(a);
    if (inBox == 3 || ++ticks > 1500) {
      closed = true;
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
  };
  UINT_PTR t = SetTimer(nullptr, 0, 10, box_timer);
  EXPECT_EQ(MessageBoxA(nullptr, "行情", "提示", MB_OK), IDOK);
  KillTimer(nullptr, t);
  g_box_step = nullptr;
  EXPECT_EQ(inBox, 3u);
}

TEST_F(QuotePeer, ResilienceRunKeepsSubscriptionsAndPushes) {
  zytest::Peer peer("quote_server.py", {"--contracts", "9"});
  StartAt(peer.port(), Host());
  ASSERT_TRUE(WaitInits(1));
  HWND a = Requester(), b = Requester(), s = Requester();
  Subscribe(QT_PUSH, code_of(0x6100, "C00000"), a);
  Subscribe(QT_PUSH, code_of(0x6300, "C00004"), a);
  Subscribe(QT_PUSH, code_of(0x8100, "C00002"), b);
  Subscribe(QT_SHORT_PUSH, code_of(0x6100, "C00003"), s);
  SendSubscriptions();
  // in the route's code order
  const std::string a01 = "\"6100:C00000\", \"8100:C00002\", \"6300:C00004\"", a02 = "\"6100:C00003\"";
  ASSERT_TRUE(SetsAre(peer, a01, a02));
  sxl::Capture cap(SXL_LEVEL_ERROR);

  // junk before the answer, split writes, merged writes, a count above the records sent
  struct Step {
    const char* command;
  } steps[] = {{"junk 37"}, {"writes split"}, {"writes merged"}, {"overcount"}, {"writes whole"}};
  for (auto& st : steps) {
    Do(peer, st.command);
    ASSERT_TRUE(PushAndCount(peer, 12, {a, b})) << st.command;
  }
  EXPECT_GE(cap.count("行情数据解析错误,长度不够", "quote"), 1);

  // after each reconnect: subscribed again, and pushes reach the same windows
  auto reconnected = [&](size_t inits, const char* what) {
    ASSERT_TRUE(WaitInits(inits, 30000)) << what;
    ASSERT_TRUE(SetsAre(peer, a01, a02)) << what;
    size_t before = Of(s).size();
    peer.command("spush");
    ASSERT_TRUE(pump_until([&] { return Of(s).size() == before + 1; })) << what;
    ASSERT_TRUE(PushAndCount(peer, 8, {a, b})) << what;
  };
  // silence: the next connections get no login answer, so their heartbeat is refused
  size_t conns = peer.lines_with("CONN ").size();
  Do(peer, "silent on");
  peer.command("reset");
  ASSERT_TRUE(WaitLine(peer, "CLOSED", conns + 1, 30000));  // a silent connection dropped
  Do(peer, "silent off");
  reconnected(2, "silence");
  peer.command("reset");
  reconnected(3, "abrupt close");
  peer.command("restart 700");
  ASSERT_TRUE(WaitLine(peer, "UP"));
  reconnected(4, "restart on the same port");
  EXPECT_NE(std::find(W().states.begin(), W().states.end(), (int)ZYNS::COMM_STAT_CONNECT_FAILED), W().states.end());

  // every push of every connection reached its windows, and all codes stayed subscribed
  for (auto& g : Of(a)) EXPECT_TRUE(g.code == "C00000" || g.code == "C00004") << g.code;
  for (auto& g : Of(b)) EXPECT_EQ(g.code, "C00002");
  ExpectNoViolation(peer);
}

TEST_F(QuotePeer, GarbageShortAndOversizedPacketsAreSkipped) {
  WriteSettings(kPassword, 4096);
  zytest::Peer peer("quote_server.py", {"--contracts", "3"});
  HWND a = StartSubscribed(peer);
  ASSERT_TRUE(a);
  sxl::Capture cap(SXL_LEVEL_ERROR);
  const char* junk[] = {
      "send 32303130010000000a",                  // a one-byte body
      "send 32303130050000000102ff0000",          // a short realtime answer
      "send 32303130160000000180000010000000640000000000000000000000000000",  // compressed, past the body
      "send 0001020304050607",                    // noise without a head
  };
  for (const char* j : junk) Do(peer, j);
  ASSERT_TRUE(PushAndCount(peer, 4, {a}));
  EXPECT_EQ(cap.count("解压缩数据失败", "sys"), 1);
  // a head announcing more than the configured largest body ends the connection
  // (the long connection looks at a head once a byte after it has arrived)
  peer.command("send 3230313000200000" + std::string(32, '0'));
  ASSERT_TRUE(WaitInits(2, 30000));
  EXPECT_NE(std::find(W().states.begin(), W().states.end(), (int)ZYNS::COMM_STAT_BROKEN), W().states.end());
  ASSERT_TRUE(SetsAre(peer, "\"6100:C00000\"", ""));
  ASSERT_TRUE(PushAndCount(peer, 4, {a}));
  ExpectNoViolation(peer);
}

TEST_F(QuotePeer, LoadRunEveryPushedRecordReachesItsWindow) {
  const int kContracts = 2000, kWindows = 20;
  zytest::Peer peer("quote_server.py", {"--contracts", std::to_string(kContracts)});
  StartAt(peer.port(), Host());
  ASSERT_TRUE(WaitInits(1));
  std::vector<HWND> wnds;
  std::vector<st_code_info> codes;
  const WORD markets[] = {0x6100, 0x6300, 0x8100};
  for (int i = 0; i < kWindows; ++i) wnds.push_back(Requester());
  for (int i = 0; i < kContracts; ++i) {
    char text[8];
    snprintf(text, sizeof text, "C%05d", i);
    codes.push_back(code_of(markets[i % 3], text));
    Subscribe(QT_PUSH, codes.back(), wnds[i % kWindows]);
  }
  CReqHandleData snap(wnds[0]);
  snap.S_0x201(codes);
  Send(snap, 77);
  ASSERT_TRUE(pump_until([&] { return !Of(wnds[0]).empty(); }, 30000));
  EXPECT_EQ(Of(wnds[0])[0].value, 77);
  EXPECT_EQ(Of(wnds[0])[0].count, kContracts);
  for (auto& c : codes) ASSERT_NE(GetQuoteDataMgr()->GetData(c.GetCode()), nullptr) << c.GetCode();
  EXPECT_EQ(GetQuoteDataMgr()->GetData("C01999")->nLen, 144);
  EXPECT_EQ(GetQuoteDataMgr()->GetData("C01997")->nLen, 56);

  SendSubscriptions();
  ASSERT_TRUE(pump_until([&] { return Stats(peer).find("C01999") != std::string::npos; }, 30000));
  size_t before = 0;
  for (HWND w : wnds) before += Pushes(w);
  peer.command("stream 5000 10");
  ASSERT_TRUE(WaitLine(peer, "STREAMED ", 1, 60000));
  int sent = LastNumber(peer.lines_with("STREAMED ").back());
  EXPECT_GT(sent, 10000);
  ASSERT_TRUE(pump_until([&] {
    size_t got = 0;
    for (HWND w : wnds) got += Pushes(w);
    return got == before + (size_t)sent;
  }, 30000));
  ExpectNoViolation(peer);
}

TEST_F(QuotePeer, ShippedServerListNamesPortsThePeerServes) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((std::string(ZY_SOURCE_DIR) + "/bundle/Setting/quote_server.xml").c_str()));
  pugi::xml_node list = doc.find_child_by_attribute("id", "0");
  ASSERT_TRUE(list);
  EXPECT_STREQ(list.attribute("sel").value(), "-1");
  EXPECT_STREQ(list.attribute("auto_swith").value(), "1");
  std::vector<int> ports;
  for (pugi::xml_node s : list.children()) {
    EXPECT_STREQ(s.attribute("addr").value(), "127.0.0.1");
    ports.push_back(s.attribute("port").as_int());
  }
  ASSERT_EQ(ports.size(), 2u);
  HWND host = Host();
  ASSERT_EQ(InitZYQuoteDll(), 1);
  for (size_t i = 0; i < ports.size(); ++i) {
    zytest::Peer peer("quote_server.py", {"--port", std::to_string(ports[i]), "--contracts", "3"});
    ASSERT_EQ(peer.port(), ports[i]);
    CQuoteComm* c = StartAt(ports[i], host);
    ASSERT_TRUE(WaitInits(i + 1)) << ports[i];
    c->Stop();
  }
}
