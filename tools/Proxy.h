// Proxy and server address records and the proxy tunnel handshakes.
#pragma once
#include <windows.h>
#include <winsock2.h>

#include <string>

#include "ZYToolsDef.h"

namespace ZYNS {

// How to reach a server through a proxy. type: 0 none, 1 HTTP, 2 SOCKS4, 3 SOCKS4A, 4 SOCKS5.
struct ZYTOOLS_API ST_PROXY_INFO {
  ST_PROXY_INFO();
  ST_PROXY_INFO(const ST_PROXY_INFO& other);
  ST_PROXY_INFO& operator=(const ST_PROXY_INFO& other);

  char ip[16];  // dotted IPv4 text, zero-terminated
  int type;
  int port;
  std::string user;
  std::string password;
};

// A server address with the proxy record used to reach it.
struct ZYTOOLS_API ST_SERVER_INFO {
  ST_SERVER_INFO();
  ST_SERVER_INFO(const ST_SERVER_INFO& other);
  ST_SERVER_INFO& operator=(const ST_SERVER_INFO& other);

  char ip[16];
  WORD port;
  ST_PROXY_INFO proxy;
};

// Tunnel handshakes run on a socket already connected to the proxy. Results: 1 the tunnel
// stands, 0 socket 0, -1 proxy not reachable, -2 refused / remote unreachable / bad address,
// -3 authentication impossible or refused, -4 request not sent whole, -5 answer incomplete.
// Each step waits at most timeout ms (blocking and non-blocking sockets alike).
class ZYTOOLS_API CProxy {
 public:
  enum { DEFAULT_TIMEOUT = 10000 };

  CProxy();
  ~CProxy();

  // Connects the socket to the proxy; on a non-blocking socket waits up to timeout ms.
  static int ConnectProxyServer(SOCKET s, const char* ip, WORD port, int timeout = DEFAULT_TIMEOUT);
  // HTTP CONNECT; Basic credentials are sent only when a user is given.
  static int HTTPHostConnect(SOCKET s, const char* host, WORD port, const char* user, const char* password,
                             int timeout = DEFAULT_TIMEOUT);
  // SOCKS4 CONNECT with the given user id (null: empty).
  static int SOCKS4ProxyConnect(SOCKET s, const char* host, WORD port, const char* user = nullptr,
                                int timeout = DEFAULT_TIMEOUT);
  // SOCKS4 CONNECT of a numeric address with an empty user id.
  static int SOCKS4AProxyConnect(SOCKET s, const char* host, WORD port, int timeout = DEFAULT_TIMEOUT);
  // SOCKS5 CONNECT; offers user/password authentication when a user is given.
  static int SOCKS5ProxyConnect(SOCKET s, const char* host, WORD port, const char* user, const char* password,
                                int timeout = DEFAULT_TIMEOUT);

  static void GetErrorString(int result, std::string& text);
  static void ShutdownSock(SOCKET s);
  // "a.b.c.d" into four bytes in that order; fields that do not parse stay 0. Always 1.
  static int StringIpTo4Byte(const char* ip, BYTE out[4]);
  // Resolves a name to dotted text in a 16-byte output; 0 when it does not resolve.
  static int HostToIP(const char* host, char out[16]);
  // Builds a GET request head into out (which must start empty and be large enough).
  static int FormatHttpRequestHeader(char* out, const char* host, int unused1, const char* path, long& length,
                                     const char* cookie, const char* referer, long rangeStart, long rangeEnd,
                                     int unused2);

  // The proxy settings file (proxy.ini, section "proxy").
  static bool ReadProxyCfg(const char* path, ST_PROXY_INFO& info);
  static void WriteProxyCfg(const char* path, const ST_PROXY_INFO& info);
};

}  // namespace ZYNS
