// A server's response head read by CHttpSocket's readers (the head, its fields, its status
// and its lines) over a loopback connection, and the same bytes as a URL for ParseURL.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "HttpSocket.h"

namespace {

// Plays both ends of an HTTP exchange in one thread. The listener is opened once and kept; for
// each input a client connects to it, and the accepted end sends the bytes and shuts its sending
// side before the client reads anything. The readers' results are then checked against each other
// and against the input, which the head must match from its first byte. Afterwards the same bytes
// go to the URL parser as a string.
int listener_port(int& fd) {
  fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so bind picks a free one and getsockname reads back which.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  if (fd < 0 || ::bind(fd, (sockaddr*)&a, sizeof a) != 0 || ::listen(fd, 4) != 0 ||
      ::getsockname(fd, (sockaddr*)&a, &n) != 0)
    abort();
  return ntohs(a.sin_port);
}

void read_head(const uint8_t* data, size_t size) {
  static int lfd = -1;
  static int port = listener_port(lfd);
  static bool wsa = TOOL::CHttpSocket::InitWSA() == 1;
  (void)wsa;
  TOOL::CHttpSocket s;
  if (!s.Socket() || !s.Connect("127.0.0.1", (unsigned short)port)) abort();
  // No second thread is needed: the kernel completes the connection in the listen queue before
  // accept is called.
  int peer = ::accept(lfd, nullptr, nullptr);
  if (peer < 0) abort();
  size_t at = 0;
  while (at < size) {
    ssize_t w = ::send(peer, data + at, size - at, MSG_NOSIGNAL);
    if (w <= 0) abort();
    at += (size_t)w;
  }
  ::shutdown(peer, SHUT_WR);
  if (!s.SendRequest("GET / HTTP/1.1\r\n\r\n", 0)) abort();
  int len = 0;
  const char* head = s.GetResponseHeader(len);
  if (len < 0 || len > TOOL::CHttpSocket::HEAD_SIZE || (size_t)len > size || memcmp(head, data, (size_t)len) != 0) abort();
  int state = s.GetServerState();
  if (state < -1 || state > 999) abort();
  char value[64];
  for (const char* name : {"Content-Length", "Location", ":", "\r\n"}) {
    int n = s.GetField(name, value, sizeof value);
    // A value of 63 characters plus its terminator fills the buffer, so 63 is the largest length
    // allowed; -1 is the only negative result accepted.
    if (n < -1 || n >= (int)sizeof value || (n > 0 && (int)strlen(value) != n)) abort();
  }
  char line[40];
  int total = 0, n;
  // A line longer than the 40-byte buffer has to come back in pieces, as the counts must add up to
  // exactly len.
  while ((n = s.GetResponseLine(line, sizeof line)) != -1) {
    if (n <= 0 || n > (int)sizeof line) abort();
    total += n;
    if (total > len) abort();
  }
  if (total != len) abort();
  ::close(peer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  read_head(data, size);
  std::string url(reinterpret_cast<const char*>(data), size);
  int scheme = 0;
  unsigned short port = 0;
  char host[TOOL::CHttpSocket::URL_SIZE], path[TOOL::CHttpSocket::URL_SIZE];
  int ok = TOOL::CHttpSocket::ParseURL(url.c_str(), scheme, host, path, port);
  if (ok && (strlen(host) >= sizeof host || strlen(path) >= sizeof path)) abort();
  // scheme starts at 0, so finding -1 shows that ParseURL itself set it on failure.
  if (!ok && scheme != -1) abort();
  return 0;
}
