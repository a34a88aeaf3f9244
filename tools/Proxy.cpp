/*
 * Performs the opening exchange with a proxy so that the same socket afterwards carries the
 * caller's data to the target. A caller connects with ConnectProxyServer and then runs the one
 * handshake that fits the proxy; the handshakes send through send_all, read through recv_exact and
 * return a code that GetErrorString turns into text. CProxy holds no state, so everything a call
 * needs comes from its arguments and the socket. The time-out applies to each transfer, so a
 * handshake of several steps may take a multiple of it.
 */
#include "Proxy.h"

#include <cstdio>
#include <cstring>

#include "Base64.h"

namespace ZYNS {

namespace {

// Clearing all 16 bytes and copying at most 15 keeps the text terminated; null gives an empty
// address.
void copy_ip(char dst[16], const char* src) {
  memset(dst, 0, 16);
  if (src) strncpy(dst, src, 15);
}

DWORD remaining(DWORD start, int timeout) {
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is 512 ms
  // spent, leaving 9488 of 10000.
  DWORD spent = GetTickCount() - start;
  return spent >= (DWORD)timeout ? 0 : (DWORD)timeout - spent;
}

// Waits for readability or writability; false on time-out, failure or a socket error.
bool wait_ready(SOCKET s, bool write, DWORD ms) {
  fd_set set, ex;
  FD_ZERO(&set);
  FD_SET(s, &set);
  FD_ZERO(&ex);
  FD_SET(s, &ex);
  timeval tv;
  tv.tv_sec = (long)(ms / 1000);
  // select wants seconds and microseconds apart: 1500 ms becomes 1 s and 500000 us.
  tv.tv_usec = (long)(ms % 1000) * 1000;
  // The exception set is asked only with writability: there it reports a failed connect.
  int r = select(0, write ? nullptr : &set, write ? &set : nullptr, write ? &ex : nullptr, &tv);
  return r > 0 && FD_ISSET(s, &set) && !(write && FD_ISSET(s, &ex));
}

// Sends every byte within the time-out; the number sent.
int send_all(SOCKET s, const void* data, int n, int timeout) {
  const char* p = static_cast<const char*>(data);
  int sent = 0;
  // One deadline covers the whole buffer, not each partial send. Sending is tried first, and
  // waiting starts only when the socket takes no more.
  DWORD start = GetTickCount();
  while (sent < n) {
    int r = send(s, p + sent, n - sent, 0);
    if (r > 0) {
      sent += r;
      continue;
    }
    if (r == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) break;
    DWORD left = remaining(start, timeout);
    if (left == 0 || !wait_ready(s, true, left)) break;
  }
  return sent;
}

// Receives exactly n bytes within the time-out; the number received (less when the proxy
// closed, failed or was too slow).
int recv_exact(SOCKET s, void* buf, int n, int timeout) {
  char* p = static_cast<char*>(buf);
  int got = 0;
  DWORD start = GetTickCount();
  while (got < n) {
    DWORD left = remaining(start, timeout);
    // Waiting before recv keeps a blocking socket from hanging past the deadline.
    if (left == 0 || !wait_ready(s, false, left)) break;
    int r = recv(s, p + got, n - got, 0);
    if (r > 0) {
      got += r;
      continue;
    }
    if (r == 0) break;
    if (WSAGetLastError() != WSAEWOULDBLOCK) break;
  }
  return got;
}

// Network order, high byte first: port 1080 (0x0438) is written as 04 38.
void put_port(BYTE* p, WORD port) {
  p[0] = (BYTE)(port >> 8);
  p[1] = (BYTE)(port & 0xFF);
}

}  // namespace

ST_PROXY_INFO::ST_PROXY_INFO() : type(0), port(0) { memset(ip, 0, sizeof ip); }

// The default constructor runs first, so the assignment works on initialised members.
ST_PROXY_INFO::ST_PROXY_INFO(const ST_PROXY_INFO& other) : ST_PROXY_INFO() { *this = other; }

ST_PROXY_INFO& ST_PROXY_INFO::operator=(const ST_PROXY_INFO& other) {
  if (&other == this) return *this;
  char tmp[16];
  memcpy(tmp, other.ip, 16);
  // Forces a terminator before the text is copied, in case the source fills all 16 bytes. Going
  // through copy_ip also zeroes whatever follows the text.
  tmp[15] = 0;
  copy_ip(ip, tmp);
  type = other.type;
  port = other.port;
  user = other.user;
  password = other.password;
  return *this;
}

ST_SERVER_INFO::ST_SERVER_INFO() : port(0) { memset(ip, 0, sizeof ip); }

ST_SERVER_INFO::ST_SERVER_INFO(const ST_SERVER_INFO& other) : ST_SERVER_INFO() { *this = other; }

ST_SERVER_INFO& ST_SERVER_INFO::operator=(const ST_SERVER_INFO& other) {
  if (&other == this) return *this;
  memcpy(ip, other.ip, 16);
  ip[15] = 0;
  port = other.port;
  proxy = other.proxy;
  return *this;
}

CProxy::CProxy() {}
CProxy::~CProxy() {}

// port is in host order. A time-out of 0 or less selects DEFAULT_TIMEOUT while waiting for a
// pending connect.
int CProxy::ConnectProxyServer(SOCKET s, const char* ip, WORD port, int timeout) {
  if (s == 0) return 0;
  sockaddr_in addr;
  memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = inet_addr(ip ? ip : "");
  if (connect(s, (const sockaddr*)&addr, sizeof addr) != SOCKET_ERROR) return 1;
  if (WSAGetLastError() != WSAEWOULDBLOCK) return -1;
  // A non-blocking socket: wait for the connect to finish.
  if (!wait_ready(s, true, timeout > 0 ? (DWORD)timeout : (DWORD)DEFAULT_TIMEOUT)) return -1;
  int err = 0;
  int len = sizeof err;
  // Being writable does not prove that the connect succeeded; SO_ERROR holds its final outcome.
  if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) == SOCKET_ERROR || err != 0) return -1;
  return 1;
}

int CProxy::HTTPHostConnect(SOCKET s, const char* host, WORD port, const char* user, const char* password,
                            int timeout) {
  if (s == 0) return 0;
  char line[512];
  snprintf(line, sizeof line, "CONNECT %s:%d HTTP/1.1\r\nHost: %s:%d\r\n", host ? host : "", (int)port,
           host ? host : "", (int)port);
  std::string req = line;
  if (user && *user) {
    std::string cred = std::string(user) + ":" + (password ? password : "");
    CBase64 b64;
    char* enc = b64.Encode((const BYTE*)cred.data(), (int)cred.size());
    if (enc) {
      req += "Authorization: Basic ";
      req += enc;
      req += "\r\nProxy-Authorization: Basic ";
      req += enc;
      req += "\r\n";
      // The encoded text sits on the process heap and belongs to the caller, so it is released
      // here once both headers have copied it.
      HeapFree(GetProcessHeap(), 0, enc);
    }
  }
  req += "\r\n";
  if (send_all(s, req.data(), (int)req.size(), timeout) != (int)req.size()) return -4;

  // Read the answer up to the end of its head, byte by byte, so that nothing the server
  // sends through the tunnel afterwards is consumed here.
  std::string head;
  // Bounds the memory and time spent on a peer that never sends the blank line ending the head.
  const size_t kMaxHead = 8192;
  DWORD start = GetTickCount();
  while (head.size() < kMaxHead) {
    char c;
    // Each one-byte read gets only what is left of the common deadline, so a slow trickle cannot
    // extend it.
    int left = (int)remaining(start, timeout);
    if (left <= 0 || recv_exact(s, &c, 1, left) != 1) break;
    head += c;
    if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0) break;
  }
  if (head.empty()) return -5;
  int major = 0, minor = 0, status = 0;
  // "HTTP/1.0 200 OK" parses to 1, 0 and 200 and gives 1. Any other status, such as 407, gives -2.
  if (sscanf(head.c_str(), "HTTP/%d.%d %d", &major, &minor, &status) != 3) return -2;
  return status == 200 ? 1 : -2;
}

int CProxy::SOCKS4ProxyConnect(SOCKET s, const char* host, WORD port, const char* user, int timeout) {
  if (s == 0) return 0;
  std::string uid = user ? user : "";
  if (uid.size() > 255) uid.resize(255);
  std::string req(8, '\0');
  // Points into req, so the fixed fields must be filled before the appends below, which may move
  // the buffer.
  BYTE* p = (BYTE*)req.data();
  p[0] = 0x04;
  p[1] = 0x01;
  put_port(p + 2, port);
  StringIpTo4Byte(host, p + 4);
  // The user id ends with a zero byte. With "bob" the request is 8 + 3 + 1 = 12 bytes.
  req += uid;
  req += '\0';
  if (send_all(s, req.data(), (int)req.size(), timeout) != (int)req.size()) return -4;
  BYTE ans[8];
  if (recv_exact(s, ans, 8, timeout) != 8) return -5;
  // 0x5A is the SOCKS4 code for a granted request.
  return ans[1] == 0x5A ? 1 : -2;
}

int CProxy::SOCKS4AProxyConnect(SOCKET s, const char* host, WORD port, int timeout) {
  if (s == 0) return 0;
  in_addr_t a = inet_addr(host ? host : "");
  if (a == INADDR_NONE || a == 0) return -2;
  BYTE req[9];
  req[0] = 0x04;
  req[1] = 0x01;
  put_port(req + 2, port);
  memcpy(req + 4, &a, 4);  // inet_addr gives network order
  req[8] = 0;
  if (send_all(s, req, 9, timeout) != 9) return -4;
  BYTE ans[8];
  if (recv_exact(s, ans, 8, timeout) != 8) return -5;
  return ans[1] == 0x5A ? 1 : -2;
}

int CProxy::SOCKS5ProxyConnect(SOCKET s, const char* host, WORD port, const char* user, const char* password,
                               int timeout) {
  if (s == 0) return 0;
  bool haveCred = user && *user;
  // Offer user/password authentication besides "none" when credentials are set.
  BYTE greet[4] = {0x05, 0x01, 0x00, 0x02};
  int greetLen = 3;
  if (haveCred) {
    greet[1] = 0x02;
    greetLen = 4;
  }
  if (send_all(s, greet, greetLen, timeout) != greetLen) return -4;
  BYTE ans[2];
  if (recv_exact(s, ans, 2, timeout) != 2) return -5;
  if (ans[1] == 0xFF) return -2;  // no acceptable method: the proxy closes the connection
  if (ans[1] == 0x02) {
    // The proxy insists on a password login. An empty password is accepted here, a null one is
    // not.
    if (!haveCred || !password) return -3;
    size_t ul = strlen(user), pl = strlen(password);
    // Each length travels in a single byte, so 255 is the limit.
    if (ul > 255 || pl > 255) return -3;
    std::string sub;
    sub += (char)0x01;
    sub += (char)ul;
    sub.append(user, ul);
    sub += (char)pl;
    sub.append(password, pl);
    if (send_all(s, sub.data(), (int)sub.size(), timeout) != (int)sub.size()) return -4;
    if (recv_exact(s, ans, 2, timeout) != 2) return -5;
    if (ans[1] != 0) return -3;
  }
  // The last byte selects an IPv4 address, so host must be dotted text; a name has to be resolved
  // first, for example with HostToIP.
  BYTE req[10] = {0x05, 0x01, 0x00, 0x01};
  StringIpTo4Byte(host, req + 4);
  put_port(req + 8, port);
  if (send_all(s, req, 10, timeout) != 10) return -4;
  // Reply: version, code, reserved, address type, bound address, port.
  BYTE rep[4];
  if (recv_exact(s, rep, 4, timeout) != 4) return -5;
  if (rep[1] != 0) return -2;
  // The bound address is not used but must be read off the socket, or its bytes would pass for
  // tunnel data. IPv4 leaves 6 bytes; a name of length 9 leaves 11.
  int rest;
  switch (rep[3]) {
    case 0x01: rest = 4 + 2; break;
    case 0x04: rest = 16 + 2; break;
    case 0x03: {
      BYTE n;
      if (recv_exact(s, &n, 1, timeout) != 1) return -5;
      rest = n + 2;
      break;
    }
    default: return -5;
  }
  // Large enough for the longest reply, a 255-byte name plus the port, 257 bytes.
  BYTE tail[258];
  if (recv_exact(s, tail, rest, timeout) != rest) return -5;
  return 1;
}

// For failed results only: 1 would also get the general text, as -4 and -5 do.
void CProxy::GetErrorString(int result, std::string& text) {
  switch (result) {
    case 0: text = "socket无效"; break;
    case -1: text = "无法连接代理"; break;
    case -2: text = "与远程服务器通信失败"; break;
    case -3: text = "代理服务器账号认证失败"; break;
    default: text = "代理异常错误"; break;
  }
}

// Ends traffic both ways but leaves the handle open, so the socket still has to be closed.
void CProxy::ShutdownSock(SOCKET s) { shutdown(s, SD_BOTH); }

int CProxy::StringIpTo4Byte(const char* ip, BYTE out[4]) {
  // Zeros stand in for missing fields: "1.2" gives 1, 2, 0, 0.
  int v[4] = {0, 0, 0, 0};
  if (ip) sscanf(ip, "%d.%d.%d.%d", &v[0], &v[1], &v[2], &v[3]);
  for (int i = 0; i < 4; ++i) out[i] = (BYTE)v[i];
  return 1;
}

int CProxy::HostToIP(const char* host, char out[16]) {
  memset(out, 0, 16);
  hostent* h = gethostbyname(host ? host : "");
  if (!h) {
    printf("gethostbyname err!\n");
    return 0;
  }
  if (h->h_addrtype != AF_INET || !h->h_addr_list || !h->h_addr_list[0]) return 0;
  in_addr a;
  // Copied out at once because the hostent belongs to Winsock and a later lookup may reuse it.
  // Only the first address is taken.
  memcpy(&a, h->h_addr_list[0], 4);
  strncpy(out, inet_ntoa(a), 15);
  return 1;
}

int CProxy::FormatHttpRequestHeader(char* out, const char* host, int, const char* path, long& length,
                                    const char* cookie, const char* referer, long rangeStart, long rangeEnd,
                                    int) {
  std::string h = "GET ";
  h += path ? path : "";
  h += " HTTP/1.1\r\nHost:";
  h += host ? host : "";
  h += "\r\n";
  if (referer) h += std::string("Referer:") + referer + "\r\n";
  h += "Accept:*/*\r\n";
  h += "User-Agent:Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)\r\n";
  h += "Connection:Keep-Alive\r\n";
  if (cookie) h += std::string("Set Cookie:0") + cookie + "\r\n";
  // Start 100 and end 199 give "bytes=100-199"; an end not above the start leaves the range open,
  // "bytes=100-". A start of 0 sends no Range line.
  if (rangeStart > 0) {
    h += "Range: bytes=" + std::to_string(rangeStart) + "-";
    if (rangeEnd > rangeStart) h += std::to_string(rangeEnd);
    h += "\r\n";
  }
  h += "\r\n";
  // The head is appended behind the text already in out, so out must be terminated before the
  // call, and length counts that earlier text too.
  size_t had = strlen(out);
  memcpy(out + had, h.c_str(), h.size() + 1);
  length = (long)(had + h.size());
  return (int)length;
}

}  // namespace ZYNS
