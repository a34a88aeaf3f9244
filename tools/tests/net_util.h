// Helpers of the networking tests.
#pragma once
#include <ZYTools.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "peer.h"

namespace nettest {

inline ZYNS::ST_SERVER_INFO server_at(int port, int proxyType = 0, int proxyPort = 0, const char* user = "",
                                      const char* password = "") {
  ZYNS::ST_SERVER_INFO s;
  strcpy(s.ip, "127.0.0.1");
  s.port = (WORD)port;
  s.proxy.type = proxyType;
  if (proxyType) {
    strcpy(s.proxy.ip, "127.0.0.1");
    s.proxy.port = proxyPort;
    s.proxy.user = user;
    s.proxy.password = password;
  }
  return s;
}

// A loopback port on which nothing listens.
inline int closed_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, (sockaddr*)&a, (socklen_t)sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, (sockaddr*)&a, &len);
  int port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

// Waits until pred holds, up to ms.
inline bool wait_until(const std::function<bool()>& pred, int ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return pred();
}

inline std::string hex(const BYTE* p, size_t n) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

// One argument list for a peer that plays each script on its own connection, in order.
inline std::vector<std::string> per_connection(const std::vector<std::vector<std::string>>& scripts) {
  std::vector<std::string> args;
  for (size_t i = 0; i < scripts.size(); ++i) {
    if (i) args.push_back("next");
    args.insert(args.end(), scripts[i].begin(), scripts[i].end());
  }
  return args;
}

// What a framed_server peer printed for its n-th connection.
inline std::vector<std::string> conn_lines(zytest::Peer& p, int n) {
  std::vector<std::string> out;
  bool in = false;
  for (auto& l : p.lines()) {
    if (l.rfind("CONN ", 0) == 0) {
      in = l == "CONN " + std::to_string(n);
      continue;
    }
    if (in) out.push_back(l);
  }
  return out;
}

}  // namespace nettest
