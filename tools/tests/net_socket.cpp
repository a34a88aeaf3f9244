// CSocket: connect, send and receive budgets, readiness checks and the error record.
#include <scribex.h>

#include "net_util.h"

using namespace ZYNS;
using nettest::server_at;

TEST(NetSocket, ErrorTextsByType) {
  CSocket s;
  struct Case {
    DWORD type;
    const char* text;
  } cases[] = {{0, ""},
               {2, "创建socket失败"},
               {3, "代理服务连接失败"},
               {4, "登录代理服务失败"},
               {7, "关闭socket失败"},
               {10, "连接服务失败"},
               {18, "接收数据失败"},
               {19, "发送数据失败"},
               {22, "未定义错误"},
               {(DWORD)-2, "未定义错误"}};
  for (auto& c : cases) {
    st_error_info e(c.type);
    // The text is chosen from the record passed in, not from the socket's own last error.
    // (DWORD)-2 wraps to 4294967294 and shares the text of type 22.
    EXPECT_STREQ(c.text, s.GetErrorString(&e).GetString()) << c.type;
  }
}

TEST(NetSocket, SeverityClasses) {
  CSocket s;
  for (DWORD t : {9u, 18u, 23u, 24u}) {
    st_error_info e(t);
    EXPECT_TRUE(s.IsSeverityError(&e)) << t;
  }
  // 22 and 20 are what a wait without data leaves behind, so a caller can go on using the
  // connection after them.
  for (DWORD t : {0u, 19u, 20u, 21u, 22u, 10u}) {
    st_error_info e(t);
    EXPECT_FALSE(s.IsSeverityError(&e)) << t;
  }
}

TEST(NetSocket, RefusedConnectRecordsTypeTenAndCloses) {
  int port = nettest::closed_port();
  for (int nb : {0, 1}) {
    CSocket s(nb);
    EXPECT_EQ(0, s.Connect(server_at(port), 3000)) << nb;
    EXPECT_EQ(10u, s.GetLastError()->type) << nb;
    // The system error tells a real refusal from a connect that merely ran out of its 3 seconds.
    EXPECT_EQ((DWORD)WSAECONNREFUSED, s.GetLastError()->sys_error) << nb;
    // A failed Connect must not leave a handle behind, in either mode.
    EXPECT_EQ(INVALID_SOCKET, s.GetSafeSocket());
    EXPECT_EQ(0, s.IsConnect());
  }
}

TEST(NetSocket, SecondConnectKeepsTheConnection) {
  zytest::Peer p("framed_server.py", {});
  CSocket s(1);
  ASSERT_EQ(1, s.Connect(server_at(p.port()), 3000));
  SOCKET h = s.GetSafeSocket();
  EXPECT_EQ(1, s.Connect(server_at(p.port()), 3000));
  // The same handle shows that the second Connect returned 1 without opening another socket.
  EXPECT_EQ(h, s.GetSafeSocket());
  ASSERT_NE("", p.wait_line("CONN 0"));
  EXPECT_EQ(1, s.Close());
  ASSERT_NE("", p.wait_line("EOF"));
  // Looked at only after EOF has been logged; a second accepted connection would appear as "CONN
  // 1".
  for (auto& l : p.lines()) EXPECT_NE("CONN 1", l);
}

TEST(NetSocket, CheckKinds) {
  zytest::Peer p("framed_server.py", {});
  CSocket s(1);
  ASSERT_EQ(1, s.Connect(server_at(p.port()), 3000));
  EXPECT_EQ(1, s.Check(s.GetSafeSocket(), 0, 2000));
  // The peer sends nothing, so kind 1 waits out its 300 ms and gives 0 with a mild error, while
  // kind 0 is ready at once on the same connection.
  EXPECT_EQ(0, s.Check(s.GetSafeSocket(), 1, 300));
  EXPECT_EQ(22u, s.GetLastError()->type);
  EXPECT_FALSE(s.IsSeverityError(s.GetLastError()));
  // Kind 3 is not accepted: the result is -2 and the error record keeps the 22 from the call
  // before.
  EXPECT_EQ(-2, s.Check(s.GetSafeSocket(), 3, 300));
  EXPECT_EQ(22u, s.GetLastError()->type);  // unchanged
}

TEST(NetSocket, ArgumentChecks) {
  CSocket s;
  BYTE b[4] = {1, 2, 3, 4};
  // 5 is just a number that passes as a handle; the zero length is what gets refused, with type -2
  // and the function's name in the record.
  EXPECT_EQ(0u, s.Send(5, b, 0, 100));
  EXPECT_EQ((DWORD)-2, s.GetLastError()->type);
  ASSERT_NE(nullptr, s.GetLastError()->func);
  EXPECT_STREQ("ZYNS::CSocket::Send", s.GetLastError()->func);
  EXPECT_GT(s.GetLastError()->line, 0);
  EXPECT_EQ(0u, s.Send(INVALID_SOCKET, b, 4, 100));
  EXPECT_EQ((DWORD)-2, s.GetLastError()->type);
  EXPECT_EQ(0u, s.Recv(5, nullptr, 4, 100));
  EXPECT_EQ((DWORD)-2, s.GetLastError()->type);
  EXPECT_STREQ("ZYNS::CSocket::Recv", s.GetLastError()->func);
  // Recv reports an invalid handle as type 9, which is severe, whereas Send above reports it as
  // -2.
  EXPECT_EQ(0u, s.Recv(INVALID_SOCKET, b, 4, 100));
  EXPECT_EQ(9u, s.GetLastError()->type);
  EXPECT_EQ(0u, s.Recv(0, b, 4));
  EXPECT_EQ(9u, s.GetLastError()->type);
}

TEST(NetSocket, RecvBudgetStopsAtPeerClose) {
  zytest::Peer p("framed_server.py", {"raw:616263", "close"});
  CSocket s(1);
  ASSERT_EQ(1, s.Connect(server_at(p.port()), 3000));
  // Created after Connect, so that only what is logged from here on is counted.
  sxl::Capture cap;
  BYTE buf[8] = {};
  // 8 bytes are asked for and 3 arrive before the close. Recv returns the short count and records
  // no error, so callers must compare the count with what they wanted.
  EXPECT_EQ(3u, s.Recv(s.GetSafeSocket(), buf, 8, 5000));
  EXPECT_EQ(0, memcmp(buf, "abc", 3));
  EXPECT_EQ(0u, s.GetLastError()->type);
  EXPECT_EQ(1, cap.count("已接收数据大小:3", "sys"));
}

TEST(NetSocket, RecvBudgetRunsOutOnSilence) {
  zytest::Peer p("framed_server.py", {});
  CSocket s(1);
  ASSERT_EQ(1, s.Connect(server_at(p.port()), 3000)) << s.GetLastError()->type << " " << s.GetLastError()->sys_error;
  BYTE buf[8];
  EXPECT_EQ(0u, s.Recv(s.GetSafeSocket(), buf, 8, 200));
  // Running out of budget without a byte gives type 20 here, where Check gives 22.
  EXPECT_EQ(20u, s.GetLastError()->type);
}

// A non-blocking send larger than the socket buffers waits for room instead of failing
// with a partial message.
TEST(NetSocket, LargeNonBlockingSendGoesOutWhole) {
  const UINT n = 8u << 20;
  // The peer starts reading 300 ms late, so 8 MiB (8388608 bytes) cannot fit into the buffers and
  // the send has to wait for room.
  zytest::Peer p("framed_server.py", {"sleep:300", "drain:" + std::to_string(n)});
  CSocket s(1);
  s.SetBufSize(65536);
  ASSERT_EQ(1, s.Connect(server_at(p.port()), 3000));
  std::vector<BYTE> data(n);
  // A repeating 0 to 250 pattern lets the peer notice lost or reordered bytes, not just a wrong
  // total.
  for (UINT i = 0; i < n; ++i) data[i] = (BYTE)(i % 251);
  EXPECT_EQ(n, s.Send(s.GetSafeSocket(), data.data(), n, 30000));
  EXPECT_EQ(0u, s.GetLastError()->type);
  EXPECT_EQ("DRAINED " + std::to_string(n) + " ok", p.wait_line("DRAINED", 30000));
}

TEST(NetSocket, CloseOfClosedSocketLogsNothing) {
  CSocket s;
  sxl::Capture cap;
  EXPECT_EQ(1, s.Close());
  EXPECT_TRUE(cap.lines().empty());
}

TEST(NetSocket, ProxyFailuresAreTypesThreeAndFour) {
  zytest::Peer target("framed_server.py", {});
  {
    CSocket s(1);
    // Nothing listens on the proxy's port, so the failure is reaching the proxy: type 3.
    EXPECT_EQ(0, s.Connect(server_at(target.port(), 4, nettest::closed_port()), 3000));
    EXPECT_EQ(3u, s.GetLastError()->type);
    EXPECT_EQ(INVALID_SOCKET, s.GetSafeSocket());
  }
  zytest::Peer proxy("proxy_http.py", {"--auth", "u:pw"});
  CSocket s(1);
  // This proxy is reached but wants u:pw and gets no user, so the failure is the login: type 4.
  // Its "AUTH none" line confirms that the request arrived.
  EXPECT_EQ(0, s.Connect(server_at(target.port(), 1, proxy.port()), 3000));
  EXPECT_EQ(4u, s.GetLastError()->type);
  EXPECT_EQ(INVALID_SOCKET, s.GetSafeSocket());
  EXPECT_NE("", proxy.wait_line("AUTH none"));
}

TEST(NetSocket, ServerSideAcceptsAClient) {
  CSocket srv;
  // Port 0 lets the system pick a free port, which is why getsockname has to be asked for it
  // below.
  ASSERT_EQ(1, srv.Bind(0));
  ASSERT_EQ(1, srv.Listen());
  sockaddr_in a{};
  // getsockname reads len as the size of the buffer, so it must be set before the call.
  int len = sizeof a;
  ASSERT_EQ(0, getsockname(srv.GetSafeSocket(), (sockaddr*)&a, &len));
  CSocket cli;
  ASSERT_EQ(1, cli.Connect(server_at(ntohs(a.sin_port)), 3000));
  // The system completes the connect from the listen queue, so Connect and then Accept work on one
  // thread.
  SOCKET acc = srv.Accept();
  EXPECT_NE(0u, acc);
  BYTE out[3] = {'x', 'y', 'z'};
  EXPECT_EQ(3u, cli.Send(cli.GetSafeSocket(), out, 3, 1000));
  BYTE in[3] = {};
  // acc is passed explicitly because srv's own handle is the listening socket, which carries no
  // data.
  EXPECT_EQ(3u, srv.Recv(acc, in, 3, 2000));
  EXPECT_EQ(0, memcmp(in, out, 3));
  // Accept returned a bare handle, so the test closes it itself.
  closesocket(acc);
}
