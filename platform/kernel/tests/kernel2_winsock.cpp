#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <windows.h>
#include <winsock2.h>

namespace {

struct WsaInit {
  WsaInit() {
    WSADATA d;
    WSAStartup(MAKEWORD(1, 1), &d);
  }
  ~WsaInit() { WSACleanup(); }
};

sockaddr_in loopback(u_short port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = inet_addr("127.0.0.1");
  a.sin_port = htons(port);
  return a;
}

// A listening socket on 127.0.0.1, port chosen by the system.
SOCKET listener(u_short* port) {
  SOCKET l = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = loopback(0);
  EXPECT_EQ(0, bind(l, (sockaddr*)&a, sizeof(a)));
  EXPECT_EQ(0, listen(l, 4));
  int len = sizeof(a);
  EXPECT_EQ(0, getsockname(l, (sockaddr*)&a, &len));
  *port = ntohs(a.sin_port);
  return l;
}

// A loopback port that nobody listens on.
u_short closed_port() {
  u_short port;
  SOCKET l = listener(&port);
  closesocket(l);
  return port;
}

TEST(Kernel2Winsock, StartupGrantsAskedVersion) {
  WSADATA d;
  ASSERT_EQ(0, WSAStartup(MAKEWORD(1, 1), &d));
  EXPECT_EQ(MAKEWORD(1, 1), d.wVersion);
  WSACleanup();
  ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 0), &d));
  EXPECT_EQ(MAKEWORD(2, 0), d.wVersion);
  WSACleanup();
  EXPECT_EQ(WSAVERNOTSUPPORTED, WSAStartup(MAKEWORD(0, 9), &d));
}

TEST(Kernel2Winsock, FdSetIsAnArrayOfSockets) {
  fd_set s;
  FD_ZERO(&s);
  FD_SET((SOCKET)7, &s);
  FD_SET((SOCKET)3, &s);
  FD_SET((SOCKET)7, &s);
  EXPECT_EQ(2u, s.fd_count);
  EXPECT_EQ((SOCKET)7, s.fd_array[0]);
  EXPECT_TRUE(FD_ISSET((SOCKET)3, &s));
  FD_CLR((SOCKET)7, &s);
  EXPECT_EQ(1u, s.fd_count);
  EXPECT_FALSE(FD_ISSET((SOCKET)7, &s));
}

TEST(Kernel2Winsock, BlockingConnectRefused) {
  WsaInit w;
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_NE(INVALID_SOCKET, s);
  sockaddr_in a = loopback(closed_port());
  EXPECT_EQ(SOCKET_ERROR, connect(s, (sockaddr*)&a, sizeof(a)));
  EXPECT_EQ(WSAECONNREFUSED, WSAGetLastError());
  closesocket(s);
}

TEST(Kernel2Winsock, NonBlockingConnectCompletesThroughSelect) {
  WsaInit w;
  u_short port;
  SOCKET l = listener(&port);
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  u_long nb = 1;
  ASSERT_EQ(0, ioctlsocket(s, FIONBIO, &nb));
  sockaddr_in a = loopback(port);
  int r = connect(s, (sockaddr*)&a, sizeof(a));
  if (r == SOCKET_ERROR) {
    EXPECT_EQ(WSAEWOULDBLOCK, WSAGetLastError());
  }
  fd_set wr, ex;
  FD_ZERO(&wr);
  FD_ZERO(&ex);
  FD_SET(s, &wr);
  FD_SET(s, &ex);
  timeval tv{5, 0};
  ASSERT_EQ(1, select(0, nullptr, &wr, &ex, &tv));
  EXPECT_TRUE(FD_ISSET(s, &wr));
  EXPECT_FALSE(FD_ISSET(s, &ex));
  SOCKET c = accept(l, nullptr, nullptr);
  ASSERT_NE(INVALID_SOCKET, c);
  ASSERT_EQ(5, send(s, "hello", 5, 0));
  char buf[8] = {};
  ASSERT_EQ(5, recv(c, buf, sizeof(buf), 0));
  EXPECT_STREQ("hello", buf);
  // Nothing to read on a non-blocking socket.
  EXPECT_EQ(SOCKET_ERROR, recv(s, buf, sizeof(buf), 0));
  EXPECT_EQ(WSAEWOULDBLOCK, WSAGetLastError());
  closesocket(c);
  closesocket(s);
  closesocket(l);
}

TEST(Kernel2Winsock, NonBlockingConnectRefusedIsAnException) {
  WsaInit w;
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  u_long nb = 1;
  ASSERT_EQ(0, ioctlsocket(s, FIONBIO, &nb));
  sockaddr_in a = loopback(closed_port());
  int r = connect(s, (sockaddr*)&a, sizeof(a));
  ASSERT_EQ(SOCKET_ERROR, r);
  int first = WSAGetLastError();
  if (first != WSAECONNREFUSED) {
    EXPECT_EQ(WSAEWOULDBLOCK, first);
    fd_set wr, ex;
    FD_ZERO(&wr);
    FD_ZERO(&ex);
    FD_SET(s, &wr);
    FD_SET(s, &ex);
    timeval tv{5, 0};
    ASSERT_EQ(1, select(0, nullptr, &wr, &ex, &tv));
    EXPECT_FALSE(FD_ISSET(s, &wr));
    EXPECT_TRUE(FD_ISSET(s, &ex));
    int err = 0, len = sizeof(err);
    ASSERT_EQ(0, getsockopt(s, SOL_SOCKET, SO_ERROR, (char*)&err, &len));
    EXPECT_EQ(WSAECONNREFUSED, err);
  }
  closesocket(s);
}

TEST(Kernel2Winsock, SelectTimesOutAndRejectsEmptySets) {
  WsaInit w;
  u_short port;
  SOCKET l = listener(&port);
  fd_set rd;
  FD_ZERO(&rd);
  FD_SET(l, &rd);
  timeval tv{0, 20000};
  EXPECT_EQ(0, select(0, &rd, nullptr, nullptr, &tv));
  EXPECT_EQ(0u, rd.fd_count);
  fd_set none;
  FD_ZERO(&none);
  EXPECT_EQ(SOCKET_ERROR, select(0, &none, nullptr, nullptr, &tv));
  EXPECT_EQ(WSAEINVAL, WSAGetLastError());
  closesocket(l);
}

// Waits until the thread (once it has published its id) sleeps in the kernel, as a thread
// blocked in a socket call does; false after ten seconds.
bool asleep_in_kernel(const std::atomic<pid_t>& tid) {
  for (int i = 0; i < 10000; ++i) {
    if (pid_t t = tid.load()) {
      std::ifstream in("/proc/self/task/" + std::to_string(t) + "/stat");
      std::string stat((std::istreambuf_iterator<char>(in)), {});
      size_t paren = stat.rfind(')');  // the state follows the command name
      if (paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'S') return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(Kernel2Winsock, ClosesocketWakesBlockedRecv) {
  WsaInit w;
  u_short port;
  SOCKET l = listener(&port);
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = loopback(port);
  ASSERT_EQ(0, connect(s, (sockaddr*)&a, sizeof(a)));
  SOCKET c = accept(l, nullptr, nullptr);
  std::atomic<int> result{1};
  std::atomic<bool> done{false};
  std::atomic<pid_t> tid{0};
  std::thread t([&] {
    char buf[16];
    tid = (pid_t)syscall(SYS_gettid);
    result = recv(s, buf, sizeof(buf), 0);
    done = true;
  });
  EXPECT_TRUE(asleep_in_kernel(tid));  // inside the blocking recv
  EXPECT_FALSE(done);
  closesocket(s);
  t.join();
  EXPECT_EQ(SOCKET_ERROR, result.load());
  closesocket(c);
  closesocket(l);
}

TEST(Kernel2Winsock, ClosesocketWakesBlockedSelect) {
  WsaInit w;
  u_short port;
  SOCKET l = listener(&port);
  std::atomic<int> result{5};
  std::atomic<pid_t> tid{0};
  std::thread t([&] {
    fd_set rd;
    FD_ZERO(&rd);
    FD_SET(l, &rd);
    tid = (pid_t)syscall(SYS_gettid);
    result = select(0, &rd, nullptr, nullptr, nullptr);
  });
  EXPECT_TRUE(asleep_in_kernel(tid));  // inside the blocking select
  closesocket(l);
  t.join();
  EXPECT_EQ(SOCKET_ERROR, result.load());
}

TEST(Kernel2Winsock, OptionsAndErrors) {
  WsaInit w;
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  int size = 65536;
  ASSERT_EQ(0, setsockopt(s, SOL_SOCKET, SO_RCVBUF, (const char*)&size, sizeof(size)));
  int got = 0, len = sizeof(got);
  ASSERT_EQ(0, getsockopt(s, SOL_SOCKET, SO_RCVBUF, (char*)&got, &len));
  EXPECT_EQ(65536, got);
  BOOL nodelay = TRUE;
  ASSERT_EQ(0, setsockopt(s, IPPROTO_TCP, TCP_NODELAY, (const char*)&nodelay, sizeof(nodelay)));
  got = 0;
  len = sizeof(got);
  ASSERT_EQ(0, getsockopt(s, IPPROTO_TCP, TCP_NODELAY, (char*)&got, &len));
  EXPECT_NE(0, got);
  char buf[4];
  EXPECT_EQ(SOCKET_ERROR, send(s, buf, 4, 0));
  EXPECT_EQ(WSAENOTCONN, WSAGetLastError());
  closesocket(s);
  EXPECT_EQ(SOCKET_ERROR, closesocket(INVALID_SOCKET));
  EXPECT_EQ(WSAENOTSOCK, WSAGetLastError());
}

TEST(Kernel2Winsock, AddressesAndNames) {
  WsaInit w;
  EXPECT_EQ(htonl(0x7F000001), inet_addr("127.0.0.1"));
  EXPECT_EQ(INADDR_NONE, inet_addr("no.such"));
  in_addr a;
  a.s_addr = htonl(0xC0A80102);
  EXPECT_STREQ("192.168.1.2", inet_ntoa(a));
  char name[256];
  ASSERT_EQ(0, gethostname(name, sizeof(name)));
  hostent* h = gethostbyname(name);
  ASSERT_NE(nullptr, h);
  ASSERT_NE(nullptr, h->h_addr_list[0]);
  EXPECT_EQ(4, h->h_length);
  // Windows lists the interface addresses for the machine's own name: not the Debian
  // 127.0.1.1 alias of /etc/hosts.
  in_addr first;
  memcpy(&first, h->h_addr_list[0], 4);
  EXPECT_NE(htonl(0x7F000101), first.s_addr);
  EXPECT_EQ(nullptr, gethostbyname("no-such-host.invalid"));
  EXPECT_NE(0, WSAGetLastError());
  h = gethostbyname("127.0.0.1");
  ASSERT_NE(nullptr, h);
  memcpy(&first, h->h_addr_list[0], 4);
  EXPECT_EQ(htonl(0x7F000001), first.s_addr);
}

}  // namespace
