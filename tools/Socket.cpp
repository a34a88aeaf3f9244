/*
 * Wraps one TCP socket, which either connects to a server, directly or through a proxy, or listens
 * for clients. Connect creates the socket, sets its blocking mode and buffer sizes, and then runs
 * Tunnel or a plain connect; Bind, Listen and Accept form the other path, in that order. Send and
 * Recv take the socket as a parameter, so they also serve accepted sockets, and the versions with
 * a budget loop until the full count is moved or the time is spent. Failures are stored through
 * RecordError in the inherited last-error record. WinSock has to be started before any of this,
 * which InitWSA does.
 */
#include "Socket.h"

#include <scribex.h>

#include <cstring>

namespace ZYNS {

namespace {
const char kSend[] = "ZYNS::CSocket::Send";
const char kRecv[] = "ZYNS::CSocket::Recv";

bool bad_socket(SOCKET s) { return s == 0 || s == INVALID_SOCKET; }

// 1500 ms becomes 1 second and 500000 microseconds.
void to_timeval(int ms, timeval& tv) {
  tv.tv_sec = ms / 1000;
  tv.tv_usec = (ms % 1000) * 1000;
}

// Milliseconds left of a budget that started at 'start' (0 when spent).
int left_of(LONG start, int budget) {
  // With a budget of 3000 and 1200 ms gone, 1800 remain.
  LONG spent = win_clock() - start;
  return spent >= budget ? 0 : budget - (int)spent;
}

// Waits up to `ms` for `s` to take data (for_write) or to have some; false when select
// itself fails. Nothing to wait for when the budget is spent.
bool wait_ready(SOCKET s, bool for_write, int ms) {
  // Returning true sends the caller back to its own budget test, which then ends the loop as a
  // time-out and not as a failure.
  if (ms <= 0) return true;
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  timeval tv;
  to_timeval(ms, tv);
  // A time-out of select (0) also counts as success here, for the same reason. WinSock ignores the
  // first argument.
  return select(0, for_write ? nullptr : &set, for_write ? &set : nullptr, nullptr, &tv) >= 0;
}
}  // namespace

CSocket::CSocket(int nonBlocking) : m_hSocket(INVALID_SOCKET), m_nNonBlocking(nonBlocking), m_nBufSize(0) {}

CSocket::~CSocket() { Close(); }

void CSocket::RecordError(DWORD type, DWORD sysError, int line, const char* func) {
  st_error_info e(type, sysError, nullptr, line, func);
  SetError(e);
}

// Types without a case of their own, the time-outs among them, get the text of the default branch;
// null and type 0 give an empty string.
CString CSocket::GetErrorString(const st_error_info* info) {
  if (!info) return CString();
  switch (info->type) {
    case 0: return CString();
    case ERR_CREATE: return CString("创建socket失败");
    case ERR_PROXY_CONNECT: return CString("代理服务连接失败");
    case ERR_PROXY_LOGIN: return CString("登录代理服务失败");
    case ERR_CLOSE: return CString("关闭socket失败");
    case ERR_CONNECT: return CString("连接服务失败");
    case ERR_RECV: return CString("接收数据失败");
    case ERR_SEND: return CString("发送数据失败");
    default: return CString("未定义错误");
  }
}

int CSocket::InitWSA() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return 0;
  // WSAStartup can succeed with a version other than the one asked for, and that start must be
  // undone before reporting failure. Each successful call needs its own ReleaseWSA.
  if (LOBYTE(data.wVersion) != 1 || HIBYTE(data.wVersion) != 1) {
    WSACleanup();
    return 0;
  }
  return 1;
}

int CSocket::ReleaseWSA() { return WSACleanup() == 0 ? 1 : 0; }

// Only stores the size; the overload without arguments applies it to the open socket. 0 leaves the
// system's sizes alone, and a negative value keeps the earlier setting.
void CSocket::SetBufSize(int size) {
  if (size >= 0) m_nBufSize = size;
}

void CSocket::SetBufSize() {
  if (m_hSocket == INVALID_SOCKET || m_nBufSize <= 0) return;
  int v = m_nBufSize;
  setsockopt(m_hSocket, SOL_SOCKET, SO_RCVBUF, &v, sizeof v);
  setsockopt(m_hSocket, SOL_SOCKET, SO_SNDBUF, &v, sizeof v);
}

int CSocket::SetBlock() {
  // Blocking mode is set explicitly as well, with 0, so the call is made for both modes.
  u_long arg = m_nNonBlocking ? 1 : 0;
  if (ioctlsocket(m_hSocket, FIONBIO_WIN, &arg) == SOCKET_ERROR) {
    RecordError(ERR_SET_BLOCK, (DWORD)WSAGetLastError());
    return 0;
  }
  return 1;
}

bool CSocket::IsSeverityError(const st_error_info* info) const {
  if (!info) return false;
  switch (info->type) {
    case ERR_INVALID_SOCKET:
    case ERR_RECV:
    case ERR_CHECK_SELECT:
    case ERR_CHECK_OTHER: return true;
    default: return false;
  }
}

// For kinds 1 and 2 a result of 1 can also mean that the peer has closed the connection; the
// following receive then gets 0 bytes.
int CSocket::Check(SOCKET s, int kind, int timeout) {
  if (kind < 0 || kind > 2) return -2;
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  timeval tv;
  to_timeval(timeout, tv);
  int r = select(0, kind == 0 ? nullptr : &set, kind == 0 ? &set : nullptr, nullptr, timeout > 0 ? &tv : nullptr);
  if (r >= 1) {
    if (FD_ISSET(s, &set)) return 1;
    RecordError(ERR_CHECK_OTHER, (DWORD)WSAGetLastError());
    return r;
  }
  if (r == 0) {
    RecordError(ERR_CHECK_TIMEOUT, (DWORD)WSAGetLastError());
    return 0;
  }
  RecordError(ERR_CHECK_SELECT, (DWORD)WSAGetLastError());
  return -1;
}

// On a blocking socket send itself does the waiting, and the budget is looked at only between
// calls. After a short count those bytes are already on their way, so a caller cannot simply
// repeat the whole message.
UINT CSocket::Send(SOCKET s, const BYTE* data, UINT len, int budget) {
  if (!data || len == 0 || bad_socket(s)) {
    RecordError(ERR_ARGUMENT, 0, __LINE__, kSend);
    return 0;
  }
  UINT sent = 0;
  LONG start = win_clock();
  for (;;) {
    int r = send(s, (const char*)data + sent, (int)(len - sent), 0);
    if (r == SOCKET_ERROR) {
      int err = WSAGetLastError();
      if (!(m_nNonBlocking && err == WSAEWOULDBLOCK)) {
        RecordError(ERR_SEND, (DWORD)err);
        return sent;
      }
      // The send buffer is full: wait for room within the budget rather than leave a
      // partial message on the wire.
      if (!wait_ready(s, true, left_of(start, budget))) {
        RecordError(ERR_SEND, (DWORD)WSAGetLastError());
        return sent;
      }
    } else if (r > 0) {
      sent += (UINT)r;
    }
    // Tested before the clock, so that data completed just past the budget still counts as sent.
    if (sent == len) return len;
    if (win_clock() - start > budget) break;
  }
  RecordError(ERR_SEND_TIMEOUT, 0);
  return sent;
}

// A short count has three causes: an error, a spent budget or a peer that closed. The last one
// records nothing new, so the error record may still hold an older failure.
UINT CSocket::Recv(SOCKET s, BYTE* buf, UINT len, int budget) {
  if (!buf || len == 0) {
    RecordError(ERR_ARGUMENT, 0, __LINE__, kRecv);
    return 0;
  }
  if (bad_socket(s)) {
    RecordError(ERR_INVALID_SOCKET, 0);
    return 0;
  }
  UINT got = 0;
  LONG start = win_clock();
  for (;;) {
    // Asks only for the missing bytes, so whatever follows this message stays in the socket: for
    // len = 10, a first receive of 4 is followed by a request for 6.
    int r = recv(s, (char*)buf + got, (int)(len - got), 0);
    if (r == 0) {
      SXL_LOG("sys", 3, "recv返回0,服务端socket主动关闭,已接收数据大小:%d", (int)got);
      return got;
    }
    if (r == SOCKET_ERROR) {
      int err = WSAGetLastError();
      if (!(m_nNonBlocking && err == WSAEWOULDBLOCK)) {
        RecordError(ERR_RECV, (DWORD)err);
        return got;
      }
      // Nothing yet: wait for data within the budget instead of spinning.
      if (!wait_ready(s, false, left_of(start, budget))) {
        RecordError(ERR_RECV, (DWORD)WSAGetLastError());
        return got;
      }
    } else {
      got += (UINT)r;
    }
    if (got == len) return len;
    if (win_clock() - start > budget) break;
  }
  RecordError(ERR_RECV_TIMEOUT, 0);
  return got;
}

// 0 stands for a closed peer, for no data yet on a non-blocking socket and for an error alike; of
// these only the error is recorded.
UINT CSocket::Recv(SOCKET s, BYTE* buf, UINT size) {
  if (!buf || size == 0) {
    RecordError(ERR_ARGUMENT, 0, __LINE__, kRecv);
    return 0;
  }
  if (bad_socket(s)) {
    RecordError(ERR_INVALID_SOCKET, 0);
    return 0;
  }
  int r = recv(s, (char*)buf, (int)size, 0);
  if (r == 0) {
    SXL_LOG("sys", 3, "recv返回0,服务端socket主动关闭");
    return 0;
  }
  if (r == SOCKET_ERROR) {
    int err = WSAGetLastError();
    if (!(m_nNonBlocking && err == WSAEWOULDBLOCK)) RecordError(ERR_RECV, (DWORD)err);
    return 0;
  }
  return (UINT)r;
}

// Works in two stages: first the TCP connection to the proxy, then the proxy's own protocol that
// makes it reach the server. The proxy type picks the protocol: 1 HTTP, 2 SOCKS4, 3 SOCKS4A, 4
// SOCKS5.
int CSocket::Tunnel(const ST_SERVER_INFO& server, int timeout) {
  const ST_PROXY_INFO& p = server.proxy;
  // A direct connect takes 0 as no limit; through a proxy the default applies instead.
  if (timeout <= 0) timeout = CProxy::DEFAULT_TIMEOUT;
  if (CProxy::ConnectProxyServer(m_hSocket, p.ip, (WORD)p.port, timeout) != 1) {
    RecordError(ERR_PROXY_CONNECT, 0);
    return 0;
  }
  int r;
  switch (p.type) {
    case 1: r = CProxy::HTTPHostConnect(m_hSocket, server.ip, server.port, p.user.c_str(), p.password.c_str(), timeout); break;
    case 2: r = CProxy::SOCKS4ProxyConnect(m_hSocket, server.ip, server.port, p.user.c_str(), timeout); break;
    case 3: r = CProxy::SOCKS4AProxyConnect(m_hSocket, server.ip, server.port, timeout); break;
    case 4: r = CProxy::SOCKS5ProxyConnect(m_hSocket, server.ip, server.port, p.user.c_str(), p.password.c_str(), timeout); break;
    // An unknown type ends as a proxy login failure; Connect then closes the connection already
    // made to the proxy.
    default: r = -2; break;
  }
  if (r != 1) {
    RecordError(ERR_PROXY_LOGIN, 0);
    return 0;
  }
  return 1;
}

int CSocket::Connect(const ST_SERVER_INFO& server, int timeout) {
  // An open socket is kept without comparing its server, so changing the target needs a Close
  // first.
  if (m_hSocket != INVALID_SOCKET) return 1;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    RecordError(ERR_CREATE, (DWORD)WSAGetLastError());
    return 0;
  }
  m_hSocket = s;
  SXL_LOG("sys", 4, "创建socket成功,socket:%d,this:0x%X", (int)s, (unsigned)(uintptr_t)this);
  // Has to come before connecting: only a non-blocking connect returns at once and leaves the
  // waiting to the select below, where the timeout applies.
  if (!SetBlock()) {
    CloseKeepError();
    return 0;
  }
  SetBufSize();
  if (server.proxy.type != 0) {
    if (!Tunnel(server, timeout)) {
      CloseKeepError();
      return 0;
    }
  } else {
    sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons(server.port);
    addr.sin_addr.s_addr = inet_addr(server.ip);
    if (connect(s, (const sockaddr*)&addr, sizeof addr) == SOCKET_ERROR) {
      int err = WSAGetLastError();
      // WSAEWOULDBLOCK on a non-blocking socket means that the connect is still under way.
      if (!(m_nNonBlocking && err == WSAEWOULDBLOCK)) {
        RecordError(ERR_CONNECT, (DWORD)err);
        CloseKeepError();
        return 0;
      }
      // WinSock reports a completed connect as writable and a failed one in the exception set, so
      // both are watched.
      fd_set wr, ex;
      FD_ZERO(&wr);
      FD_SET(s, &wr);
      FD_ZERO(&ex);
      FD_SET(s, &ex);
      timeval tv;
      to_timeval(timeout, tv);
      int r = select(0, nullptr, &wr, &ex, timeout > 0 ? &tv : nullptr);
      if (r == 0) {
        RecordError(ERR_CONNECT_TIMEOUT, 0);
        CloseKeepError();
        return 0;
      }
      if (r < 0) {
        RecordError(ERR_CONNECT_SELECT, 0);
        CloseKeepError();
        return 0;
      }
      // A refused or failed connect shows in the exception set: report it as the failed
      // connect it is, with its error.
      int soerr = 0;
      int len = sizeof soerr;
      getsockopt(s, SOL_SOCKET, SO_ERROR, &soerr, &len);
      if (FD_ISSET(s, &ex) || soerr != 0) {
        // Falls back to "refused" when the exception set is marked but the socket gives no error
        // of its own.
        RecordError(ERR_CONNECT, (DWORD)(soerr ? soerr : WSAECONNREFUSED));
        CloseKeepError();
        return 0;
      }
    }
  }
  SXL_LOG("sys", 4, "socket连接成功,socket:%d,this:0x%X", (int)s, (unsigned)(uintptr_t)this);
  return 1;
}

// Shutting down a socket that never connected fails and records ERR_CLOSE, which would hide the
// reason for the failed connect; the record is therefore saved and put back.
void CSocket::CloseKeepError() {
  st_error_info keep;
  keep = m_lastError;
  Close();
  m_lastError = keep;
}

// A failed shutdown is recorded but does not stop the close, so 1 can be returned with ERR_CLOSE
// in the record. The handle is cleared only once closesocket has succeeded.
int CSocket::Close() {
  SOCKET s = m_hSocket;
  if (s == INVALID_SOCKET) return 1;
  SXL_LOG("sys", 3, "开始关闭socket:%d", (int)s);
  if (shutdown(s, SD_BOTH) == SOCKET_ERROR) {
    RecordError(ERR_CLOSE, (DWORD)WSAGetLastError());
    SXL_LOG("sys", 2, "Close Socket,error:%u,socket_error:%u", (unsigned)m_lastError.type,
            (unsigned)m_lastError.sys_error);
  }
  if (closesocket(s) == SOCKET_ERROR) {
    RecordError(ERR_CLOSE, 0);
    return 0;
  }
  SXL_LOG("sys", 3, "socket成功关闭:%d", (int)s);
  m_hSocket = INVALID_SOCKET;
  return 1;
}

// Drops any socket already held and then listens on all local interfaces after Listen is called.
// Port 0 lets the system choose a free port.
int CSocket::Bind(WORD port) {
  Close();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    RecordError(ERR_CREATE, (DWORD)WSAGetLastError());
    return 0;
  }
  m_hSocket = s;
  sockaddr_in addr;
  memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(s, (const sockaddr*)&addr, sizeof addr) == SOCKET_ERROR) {
    RecordError(ERR_BIND, (DWORD)WSAGetLastError());
    return 0;
  }
  if (m_nNonBlocking) return SetBlock();
  return 1;
}

int CSocket::Listen() {
  if (m_hSocket == INVALID_SOCKET) return 0;
  if (listen(m_hSocket, SOMAXCONN) == SOCKET_ERROR) {
    RecordError(ERR_LISTEN, (DWORD)WSAGetLastError());
    return 0;
  }
  return 1;
}

// The returned socket is not stored here: the caller owns it and has to close it. Failure is 0 and
// not INVALID_SOCKET, and Send and Recv refuse both. On a non-blocking listener, having no client
// waiting also counts as a failure.
SOCKET CSocket::Accept() {
  if (m_hSocket == INVALID_SOCKET) return 0;
  SOCKET s = accept(m_hSocket, nullptr, nullptr);
  if (s == INVALID_SOCKET) {
    RecordError(ERR_ACCEPT, (DWORD)WSAGetLastError());
    return 0;
  }
  return s;
}

}  // namespace ZYNS
