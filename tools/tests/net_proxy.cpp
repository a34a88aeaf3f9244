// Proxy tunnel handshakes: exact bytes against a scripted peer, and whole connections
// through the HTTP and SOCKS proxy peers.
#include "net_util.h"

using namespace ZYNS;
using nettest::server_at;

namespace {

// A blocking connection to a scripted peer that plays the proxy.
struct RawProxy {
  // own is declared before peer, and members are initialised in that order, so peer can bind to
  // *own. sock comes last and is therefore destroyed first, closing the connection before the peer
  // goes away.
  explicit RawProxy(std::vector<std::string> script) : own(new zytest::Peer("framed_server.py", std::move(script))), peer(*own) {
    // ASSERT macros return from the function and cannot be used in a constructor, so a failed
    // connect is reported here and the test runs on.
    EXPECT_EQ(1, sock.Connect(server_at(peer.port()), 3000));
  }
  // The next connection to a peer that plays one script per connection.
  explicit RawProxy(zytest::Peer& shared) : peer(shared) { EXPECT_EQ(1, sock.Connect(server_at(peer.port()), 3000)); }
  SOCKET s() { return sock.GetSafeSocket(); }
  // Stays empty when the peer is shared; peer then refers to an object of the caller, which must
  // outlive this one.
  std::unique_ptr<zytest::Peer> own;
  zytest::Peer& peer;
  CSocket sock;
};

}  // namespace

TEST(NetProxy, Socks4RequestBytesCarryTheConfiguredUser) {
  // 11 bytes are 2 for version and command, 2 for the port, 4 for the address, 2 for "ab" and 1
  // closing zero. Without a user the request is 9 bytes, as in the tests below.
  RawProxy p({"recv:11", "raw:005a000000000000"});
  EXPECT_EQ(1, CProxy::SOCKS4ProxyConnect(p.s(), "10.0.0.1", 8080, "ab", 3000));
  EXPECT_EQ("RECV 04011f900a000001616200", p.peer.wait_line("RECV"));
}

TEST(NetProxy, Socks4Answers) {
  struct Case {
    std::vector<std::string> script;
    int result;
  } cases[] = {
      {{"recv:9", "raw:005b000000000000"}, -2},
      {{"recv:9", "raw:005a", "close"}, -5},
  };
  for (auto& c : cases) {
    RawProxy p(c.script);
    // A complete answer with 5b is a refusal, -2. Two bytes and then a close is a broken exchange,
    // -5.
    EXPECT_EQ(c.result, CProxy::SOCKS4ProxyConnect(p.s(), "127.0.0.1", 80, nullptr, 3000));
  }
}

TEST(NetProxy, Socks4aNeedsANumericAddress) {
  {
    RawProxy p({});
    // The script is empty, so the -2 cannot come from a proxy's answer: the host name itself is
    // turned down.
    EXPECT_EQ(-2, CProxy::SOCKS4AProxyConnect(p.s(), "example.invalid", 80, 3000));
  }
  RawProxy p({"recv:9", "raw:005a000000000000"});
  EXPECT_EQ(1, CProxy::SOCKS4AProxyConnect(p.s(), "127.0.0.1", 443, 3000));
  // 443 is 01bb, and the last 00 is the empty user's terminator.
  EXPECT_EQ("RECV 040101bb7f00000100", p.peer.wait_line("RECV"));
  // Socket 0 gives 0, the result whose text is the one for an invalid socket.
  EXPECT_EQ(0, CProxy::SOCKS4AProxyConnect(0, "127.0.0.1", 443, 3000));
}

TEST(NetProxy, Socks5MethodAndAuthenticationBranches) {
  const std::string connectReq = "RECV 050100017f0000011f90";  // 127.0.0.1:8080
  // Version, success, reserved, address type 1, then 4 address bytes and 2 port bytes: 10 in all.
  const std::string ok = "raw:05000001000000000000";
  struct Case {
    const char* name;
    const char* user;
    const char* password;
    std::vector<std::string> script;
    int result;
    std::vector<std::string> lines;  // RECV lines in order
  } cases[] = {
      {"no auth", nullptr, nullptr, {"recv:3", "raw:0500", "recv:10", ok}, 1, {"RECV 050100", connectReq}},
      {"auth asked, no user", nullptr, nullptr, {"recv:3", "raw:0502"}, -3, {"RECV 050100"}},
      {"user/password", "u", "pw", {"recv:4", "raw:0502", "recv:6", "raw:0100", "recv:10", ok}, 1,
       {"RECV 05020002", "RECV 010175027077", connectReq}},
      {"auth refused", "u", "pw", {"recv:4", "raw:0502", "recv:6", "raw:0101"}, -3,
       {"RECV 05020002", "RECV 010175027077"}},
      {"no acceptable method", nullptr, nullptr, {"recv:3", "raw:05ff"}, -2, {"RECV 050100"}},
      {"connect refused", nullptr, nullptr, {"recv:3", "raw:0500", "recv:10", "raw:05050001000000000000"}, -2,
       {"RECV 050100", connectReq}},
      {"domain reply", nullptr, nullptr, {"recv:3", "raw:0500", "recv:10", "raw:050000030361626301bb"}, 1,
       {"RECV 050100", connectReq}},
      {"short reply", nullptr, nullptr, {"recv:3", "raw:0500", "recv:10", "raw:05", "close"}, -5,
       {"RECV 050100", connectReq}},
  };
  std::vector<std::vector<std::string>> scripts;
  for (auto& c : cases) scripts.push_back(c.script);
  zytest::Peer peer("framed_server.py", nettest::per_connection(scripts));
  int n = 0;
  for (auto& c : cases) {
    RawProxy p(peer);
    // With a user the client offers two methods (05 02 00 02) and, if 02 is chosen, sends 01 01 75
    // 02 70 77: "u" and "pw", each behind its length. The domain reply carries a length byte 3 and
    // "abc" in place of the 4 address bytes, and must still be read as success.
    EXPECT_EQ(c.result, CProxy::SOCKS5ProxyConnect(p.s(), "127.0.0.1", 8080, c.user, c.password, 3000)) << c.name;
    // Closing first lets the peer reach its EOF; waiting with the socket still open could use up
    // the whole 5 seconds.
    p.sock.Close();
    // the peer's lines of this connection are complete at its EOF, or, where the peer closes
    // first (no EOF then), once it has read what it reads
    const bool peer_closes = c.script.back() == "close";
    auto received = [&] {
      std::vector<std::string> got;
      // rfind with position 0 tests only the start of the line, so it works as a prefix check.
      for (auto& l : nettest::conn_lines(peer, n))
        if (l.rfind("RECV", 0) == 0) got.push_back(l);
      return got;
    };
    // The outcome of the wait is not checked here; if it runs out, the comparison below shows
    // which lines are absent.
    nettest::wait_until([&] {
      auto l = nettest::conn_lines(peer, n);
      return !l.empty() && (l.back() == "EOF" || (peer_closes && received().size() >= c.lines.size()));
    }, 5000);
    std::vector<std::string> got = received();
    EXPECT_EQ(c.lines, got) << c.name;
    ++n;
  }
}

TEST(NetProxy, HttpConnectStatusAndHeaders) {
  struct Case {
    const char* name;
    const char* user;
    // The doubled backslashes hand the peer the characters \r\n as escapes, not as real line ends.
    std::vector<std::string> script;
    int result;
    bool auth;
  } cases[] = {
      {"200", "", {"recvhead", "text:HTTP/1.1 200 Connection established\\r\\n\\r\\n"}, 1, false},
      {"200 with user", "u", {"recvhead", "text:HTTP/1.1 200 OK\\r\\n\\r\\n"}, 1, true},
      {"407", "u", {"recvhead", "text:HTTP/1.1 407 Proxy Authentication Required\\r\\n\\r\\n"}, -2, true},
      {"not http", "", {"recvhead", "text:hello there\\r\\n\\r\\n"}, -2, false},
      {"head in pieces", "", {"recvhead", "text:HTTP/1.0 200 OK\\r\\nX-A: 1\\r\\n\\r\\n", "split:5,9,3"}, 1, false},
  };
  std::vector<std::vector<std::string>> scripts;
  for (auto& c : cases) scripts.push_back(c.script);
  zytest::Peer peer("framed_server.py", nettest::per_connection(scripts));
  int n = 0;
  for (auto& c : cases) {
    RawProxy p(peer);
    // The password is "pw" in every case, so the empty user alone must keep the credentials out of
    // the request.
    EXPECT_EQ(c.result, CProxy::HTTPHostConnect(p.s(), "127.0.0.1", 5555, c.user, "pw", 3000)) << c.name;
    p.sock.Close();
    nettest::wait_until([&] {
      auto l = nettest::conn_lines(peer, n);
      return !l.empty() && l.back() == "EOF";
    }, 5000);
    auto lines = nettest::conn_lines(peer, n++);
    // Stops the test before lines[0] and lines[1] are read from a list that is too short.
    ASSERT_GE(lines.size(), 2u) << c.name;
    EXPECT_EQ("HDR CONNECT 127.0.0.1:5555 HTTP/1.1", lines[0]) << c.name;
    EXPECT_EQ("HDR Host: 127.0.0.1:5555", lines[1]) << c.name;
    int proxyAuth = 0, auth = 0;
    for (auto& l : lines) {
      // dTpwdw== is "u:pw" in Base64. Whole lines are compared and counted, so a header sent twice
      // fails as well as one left out.
      proxyAuth += l == "HDR Proxy-Authorization: Basic dTpwdw==";
      auth += l == "HDR Authorization: Basic dTpwdw==";
    }
    EXPECT_EQ(c.auth ? 1 : 0, proxyAuth) << c.name;
    EXPECT_EQ(c.auth ? 1 : 0, auth) << c.name;
  }
}

// The reply is read up to the end of its head only: what follows belongs to the tunnel.
TEST(NetProxy, HttpConnectLeavesTunnelBytesUnread) {
  // Head and DATA are one text step, so both may already be waiting when the head is read; reading
  // in larger blocks would swallow the tunnel's first bytes.
  RawProxy p({"recvhead", "text:HTTP/1.1 200 OK\\r\\n\\r\\nDATA"});
  EXPECT_EQ(1, CProxy::HTTPHostConnect(p.s(), "127.0.0.1", 80, nullptr, nullptr, 3000));
  BYTE buf[4] = {};
  EXPECT_EQ(4u, p.sock.Recv(p.s(), buf, 4, 3000));
  EXPECT_EQ(0, memcmp(buf, "DATA", 4));
}

TEST(NetProxy, AddressHelpersAndTexts) {
  BYTE b[4];
  CProxy::StringIpTo4Byte("192.168.1.20", b);
  EXPECT_EQ("c0a80114", nettest::hex(b, 4));
  CProxy::StringIpTo4Byte("7.x", b);
  // b still holds c0a80114 from the call before, so the three zeros show that parts which are not
  // numbers are written as 0, not left alone.
  EXPECT_EQ("07000000", nettest::hex(b, 4));
  std::string t;
  CProxy::GetErrorString(-3, t);
  EXPECT_EQ("代理服务器账号认证失败", t);
  CProxy::GetErrorString(-5, t);
  EXPECT_EQ("代理异常错误", t);
  CProxy::GetErrorString(0, t);
  EXPECT_EQ("socket无效", t);
  char out[512] = "";
  long len = 0;
  CProxy::FormatHttpRequestHeader(out, "h.example", 0, "/a", len, "c=1", "http://r/", 100, 200, 0);
  EXPECT_STREQ("GET /a HTTP/1.1\r\nHost:h.example\r\nReferer:http://r/\r\nAccept:*/*\r\n"
               "User-Agent:Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)\r\nConnection:Keep-Alive\r\n"
               "Set Cookie:0c=1\r\nRange: bytes=100-200\r\n\r\n",
               out);
  // The length is returned through len and does not count the terminating zero.
  EXPECT_EQ((long)strlen(out), len);
}

// Whole connections through the proxy peers, each delivering the server's greeting.
TEST(NetProxy, ConnectThroughEveryProxyType) {
  zytest::Peer target("framed_server.py", {"frame:HI"});
  zytest::Peer http("proxy_http.py", {});
  zytest::Peer httpAuth("proxy_http.py", {"--auth", "u:pw"});
  zytest::Peer socks("proxy_socks.py", {});
  zytest::Peer socksAuth("proxy_socks.py", {"--auth", "u:pw"});
  struct Case {
    const char* name;
    int type;
    // Points at one of the peers above, which have to stay alive for the whole loop.
    zytest::Peer* proxy;
    const char* user;
    const char* password;
    // Ends at the colon where the target's port follows, because that port differs from run to
    // run.
    const char* seen;
  } cases[] = {
      {"http", 1, &http, "", "", "REQ CONNECT 127.0.0.1:"},
      {"http auth", 1, &httpAuth, "u", "pw", "AUTH ok u"},
      {"socks4", 2, &socksAuth, "u", "", "SOCKS4 CONNECT 127.0.0.1:"},
      {"socks4a", 3, &socks, "", "", "SOCKS4 CONNECT 127.0.0.1:"},
      {"socks5", 4, &socks, "", "", "SOCKS5 CONNECT 127.0.0.1:"},
      {"socks5 auth", 4, &socksAuth, "u", "pw", "SOCKS5 AUTH ok u"},
  };
  for (auto& c : cases) {
    for (int nb : {0, 1}) {
      // The socket lives for one pass only, so its connection is closed before the next pass uses
      // the same target and proxy peers.
      CSocket s(nb);
      ASSERT_EQ(1, s.Connect(server_at(target.port(), c.type, c.proxy->port(), c.user, c.password), 5000))
          << c.name << " nb=" << nb << " type=" << s.GetLastError()->type;
      BYTE buf[10] = {};
      // The target speaks first, so nothing is sent. "HI" comes framed as 8 head bytes and 2 body
      // bytes, hence 10 bytes with the text at offset 8.
      EXPECT_EQ(10u, s.Recv(s.GetSafeSocket(), buf, 10, 5000)) << c.name;
      EXPECT_EQ(0, memcmp(buf + 8, "HI", 2)) << c.name;
      // The greeting would also arrive over a direct connection; the proxy's own log line shows
      // that the tunnel was used.
      EXPECT_NE("", c.proxy->wait_line(c.seen, 3000)) << c.name;
    }
  }
}
