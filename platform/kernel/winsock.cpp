/*
 * Provides the WinSock calls on top of Linux sockets, with the SOCKET value used directly as the
 * file descriptor. The socket calls check their arguments, run the system call and record the
 * outcome as the thread's WinSock error. Two tables indexed by descriptor carry news between
 * calls: closesocket raises a counter that blocking calls compare before and after waiting, and
 * select stores a connect error for a later SO_ERROR query. Host lookup returns storage owned by
 * the calling thread, which its next lookup overwrites.
 */
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "plat/winbase.h"
#include "plat/winsock.h"

namespace {

thread_local int t_wsa_error = 0;
// WinSock's error is the thread's last error too, as on Windows: a failure also sets
// GetLastError (a success leaves it alone).
void set_wsa_error(int e) {
  t_wsa_error = e;
  if (e) SetLastError((DWORD)e);
}
// Counts successful WSAStartup calls not yet matched by WSACleanup. The socket calls do not
// consult it.
std::atomic<int> g_startups{0};

// Per-descriptor state: a close counter (a blocked call sees that its socket was closed)
// and the error of a failed connect taken by select, handed out by SO_ERROR.
constexpr int kMaxFd = 65536;
// The counter is only ever raised, never reset, so a waiter notices the close even if the
// descriptor number has been reused meanwhile.
std::atomic<uint32_t> g_close_epoch[kMaxFd];
// Zero means no stored error. The value is an errno, mapped only when it is handed out.
std::atomic<int> g_pending_error[kMaxFd];

// Several Linux errors share one WinSock code, and an unlisted one becomes WSAEINVAL. EAGAIN also
// covers EWOULDBLOCK, which has the same value on Linux.
int map_errno(int e) {
  switch (e) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: case ENFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK;  // a non-blocking connect under way
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: case EPIPE: return WSAECONNRESET;
    case ENOBUFS: case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ENAMETOOLONG: return WSAENAMETOOLONG;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
  }
}

// Reads errno, so it must run before anything else can change it. Callers that check for a close
// first save errno and put it back.
int fail_errno() {
  set_wsa_error(map_errno(errno));
  return SOCKET_ERROR;
}
int fail(int wsa) {
  set_wsa_error(wsa);
  return SOCKET_ERROR;
}
// A range check only, which keeps the descriptor inside the two tables. Whether it is an open
// socket is left to the system call.
bool valid(SOCKET s) { return s != INVALID_SOCKET && s < (SOCKET)kMaxFd; }
uint32_t epoch(SOCKET s) { return g_close_epoch[s].load(std::memory_order_acquire); }

// After a blocking call returned: was the socket closed meanwhile?
int closed_during(SOCKET s, uint32_t before) {
  if (epoch(s) != before) return fail(WSAEINTR);
  return 0;
}

// Clears the WinSock error but leaves GetLastError as it was.
int ok(int r) {
  set_wsa_error(0);
  return r;
}

}  // namespace

int WSAStartup(WORD version, LPWSADATA data) {
  BYTE major = LOBYTE(version), minor = HIBYTE(version);
  // The major version is in the low byte. 1.0 and below are refused, yet data still reports 2.2 so
  // the caller can see what is on offer.
  if (major < 1 || (major == 1 && minor < 1)) {
    if (data) {
      memset(data, 0, sizeof(*data));
      data->wVersion = MAKEWORD(2, 2);
      data->wHighVersion = MAKEWORD(2, 2);
    }
    return WSAVERNOTSUPPORTED;
  }
  WORD granted = version;
  // A request above 2.2 is granted 2.2, so 3.0 gets 2.2 while 1.1 stays 1.1.
  if (major > 2 || (major == 2 && minor > 2)) granted = MAKEWORD(2, 2);
  if (data) {
    memset(data, 0, sizeof(*data));
    data->wVersion = granted;
    data->wHighVersion = MAKEWORD(2, 2);
    data->iMaxSockets = 32767;
    data->iMaxUdpDg = 65467;
    strcpy(data->szDescription, "WinSock 2.0");
    strcpy(data->szSystemStatus, "Running");
  }
  ++g_startups;
  return 0;
}

int WSACleanup() {
  int n = g_startups.load();
  // Decrements only while the count is positive, so simultaneous cleanups cannot push it below
  // zero. A failed exchange reloads n, and the test runs again.
  while (n > 0 && !g_startups.compare_exchange_weak(n, n - 1)) {
  }
  if (n <= 0) return fail(WSANOTINITIALISED);
  return ok(0);
}

int WSAGetLastError() { return t_wsa_error; }
// Unlike set_wsa_error, this passes zero on as well, so clearing the WinSock error also clears the
// thread's last error.
void WSASetLastError(int err) {
  t_wsa_error = err;
  SetLastError((DWORD)err);
}

int __WSAFDIsSet(SOCKET s, plat_fd_set* set) {
  if (!set) return 0;
  // Bounded by the array size too, so an oversized fd_count cannot lead past the end of the array.
  for (UINT i = 0; i < set->fd_count && i < FD_SETSIZE_WIN; ++i)
    if (set->fd_array[i] == s) return 1;
  return 0;
}

int ioctlsocket(SOCKET s, long cmd, u_long* arg) {
  if (!valid(s)) return fail(WSAENOTSOCK);
  if (!arg) return fail(WSAEFAULT);
  if ((unsigned long)cmd == FIONBIO_WIN || cmd == FIONBIO) {
    int fl = fcntl((int)s, F_GETFL);
    if (fl < 0) return fail_errno();
    // Changes only the non-blocking bit; the descriptor's other status flags are written back as
    // read.
    fl = *arg ? (fl | O_NONBLOCK) : (fl & ~O_NONBLOCK);
    if (fcntl((int)s, F_SETFL, fl) < 0) return fail_errno();
    return ok(0);
  }
  if ((unsigned long)cmd == FIONREAD_WIN || cmd == FIONREAD) {
    int n = 0;
    if (ioctl((int)s, FIONREAD, &n) < 0) return fail_errno();
    *arg = (u_long)n;
    return ok(0);
  }
  return fail(WSAEINVAL);
}

int closesocket(SOCKET s) {
  if (!valid(s)) return fail(WSAENOTSOCK);
  int fd = (int)s;
  int type = 0;
  socklen_t tl = sizeof(type);
  // Asking for the socket type fails on a descriptor that is not a socket, so an ordinary file
  // with this number is not closed by mistake.
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, (void*)&type, &tl) < 0) return fail(WSAENOTSOCK);
  // Must come before the shutdown: a thread woken by it compares the counter at once, and with the
  // old value it would take the wake-up for a normal end of stream.
  g_close_epoch[s].fetch_add(1, std::memory_order_acq_rel);
  // Keeps the next socket with this number from inheriting the old one's error.
  g_pending_error[s].store(0);
  // Wakes threads blocked in recv, accept or select on it before the descriptor goes.
  ::shutdown(fd, SHUT_RDWR);
  if (::close(fd) < 0) return fail_errno();
  return ok(0);
}

int plat_ws_connect(SOCKET s, const struct sockaddr* addr, int len) {
  if (!valid(s)) return fail(WSAENOTSOCK);
  if (!addr || len <= 0) return fail(WSAEFAULT);
  // An error left from an earlier attempt must not be reported for this one.
  g_pending_error[s].store(0);
  uint32_t e = epoch(s);
  int r;
  do r = ::connect((int)s, addr, (socklen_t)len);
  while (r < 0 && errno == EINTR && epoch(s) == e);
  if (r < 0) {
    // Saved because the calls that record an error may change errno.
    int err = errno;
    if (closed_during(s, e)) return SOCKET_ERROR;
    errno = err;
    return fail_errno();
  }
  return ok(0);
}

int plat_ws_bind(SOCKET s, const struct sockaddr* addr, int len) {
  if (!valid(s)) return fail(WSAENOTSOCK);
  if (!addr || len <= 0) return fail(WSAEFAULT);
  if (::bind((int)s, addr, (socklen_t)len) < 0) return fail_errno();
  return ok(0);
}

int plat_ws_listen(SOCKET s, int backlog) {
  if (!valid(s)) return fail(WSAENOTSOCK);
  if (::listen((int)s, backlog) < 0) return fail_errno();
  return ok(0);
}

SOCKET plat_ws_accept(SOCKET s, struct sockaddr* addr, int* len) {
  if (!valid(s)) {
    set_wsa_error(WSAENOTSOCK);
    return INVALID_SOCKET;
  }
  uint32_t e = epoch(s);
  socklen_t sl = len ? (socklen_t)*len : 0;
  int r;
  // SOCK_CLOEXEC keeps the accepted socket from being inherited by a program started through exec.
  do r = ::accept4((int)s, addr, len ? &sl : nullptr, SOCK_CLOEXEC);
  while (r < 0 && errno == EINTR && epoch(s) == e);
  if (r < 0) {
    int err = errno;
    // If the listener was closed, WSAEINTR is already recorded. Otherwise the error of accept
    // itself is reported.
    if (!closed_during(s, e)) {
      errno = err;
      fail_errno();
    }
    return INVALID_SOCKET;
  }
  if (len) *len = (int)sl;
  set_wsa_error(0);
  return (SOCKET)r;
}

int plat_ws_send(SOCKET s, const char* buf, int len, int flags) {
  if (!valid(s)) return fail(WSAENOTSOCK);
  if (len < 0 || (!buf && len > 0)) return fail(WSAEFAULT);
  uint32_t e = epoch(s);
  ssize_t r;
  // MSG_NOSIGNAL turns a write to a lost connection into EPIPE instead of a SIGPIPE, whose default
  // action ends the process. Of the caller's flags only MSG_OOB is passed on.
  do r = ::send((int)s, (const void*)buf, (size_t)len, (flags & MSG_OOB) | MSG_NOSIGNAL);
  while (r < 0 && errno == EINTR && epoch(s) == e);
  if (r < 0) {
    int err = errno;
    if (closed_during(s, e)) return SOCKET_ERROR;
    if (err == EPIPE) {
      // Linux says EPIPE both for "never connected" and for "connection gone".
      sockaddr_storage ss;
      socklen_t sl = sizeof(ss);
      // Having no peer address here means ENOTCONN, which maps to WSAENOTCONN. Otherwise EPIPE
      // stands and maps to WSAECONNRESET.
      if (::getpeername((int)s, (sockaddr*)&ss, &sl) < 0 && errno == ENOTCONN) err = ENOTCONN;
    }
    errno = err;
    return fail_errno();
  }
  return ok((int)r);
}

int plat_ws_recv(SOCKET s, char* buf, int len, int flags) {
  if (!valid(s)) return fail(WSAENOTSOCK);
  if (len < 0 || (!buf && len > 0)) return fail(WSAEFAULT);
  uint32_t e = epoch(s);
  ssize_t r;
  do r = ::recv((int)s, (void*)buf, (size_t)len, flags & (MSG_OOB | MSG_PEEK | MSG_WAITALL));
  while (r < 0 && errno == EINTR && epoch(s) == e);
  int err = errno;
  // Checked even when recv succeeded: the shutdown in closesocket makes a blocked recv return 0,
  // which would look like the peer ending the connection.
  if (closed_during(s, e)) return SOCKET_ERROR;
  if (r < 0) {
    errno = err;
    return fail_errno();
  }
  return ok((int)r);
}

int plat_ws_sendto(SOCKET s, const char* buf, int len, int flags, const struct sockaddr* to, int tolen) {
  if (!valid(s)) return fail(WSAENOTSOCK);
  if (len < 0 || (!buf && len > 0)) return fail(WSAEFAULT);
  ssize_t r = ::sendto((int)s, (const void*)buf, (size_t)len, (flags & MSG_OOB) | MSG_NOSIGNAL, to, (socklen_t)tolen);
  if (r < 0) return fail_errno();
  return ok((int)r);
}

int plat_ws_recvfrom(SOCKET s, char* buf, int len, int flags, struct sockaddr* from, int* fromlen) {
  if (!valid(s)) return fail(WSAENOTSOCK);
  if (len < 0 || (!buf && len > 0)) return fail(WSAEFAULT);
  uint32_t e = epoch(s);
  socklen_t sl = fromlen ? (socklen_t)*fromlen : 0;
  ssize_t r;
  do r = ::recvfrom((int)s, (void*)buf, (size_t)len, flags & (MSG_OOB | MSG_PEEK), from, fromlen ? &sl : nullptr);
  while (r < 0 && errno == EINTR && epoch(s) == e);
  int err = errno;
  // As in plat_ws_recv, a close outranks whatever recvfrom returned, and the caller's fromlen then
  // stays unchanged.
  if (closed_during(s, e)) return SOCKET_ERROR;
  if (r < 0) {
    errno = err;
    return fail_errno();
  }
  if (fromlen) *fromlen = (int)sl;
  return ok((int)r);
}

int plat_ws_shutdown(SOCKET s, int how) {
  if (!valid(s)) return fail(WSAENOTSOCK);
  // An unknown value becomes -1 and is refused before the system call.
  int h = how == SD_RECEIVE ? SHUT_RD : how == SD_SEND ? SHUT_WR : how == SD_BOTH ? SHUT_RDWR : -1;
  if (h < 0) return fail(WSAEINVAL);
  if (::shutdown((int)s, h) < 0) return fail_errno();
  return ok(0);
}

int plat_ws_setsockopt(SOCKET s, int level, int name, const char* val, int len) {
  if (!valid(s)) return fail(WSAENOTSOCK);
  if (!val || len <= 0) return fail(WSAEFAULT);
  // Windows takes a BOOL or DWORD for the integer options; Linux wants an int.
  if (level == SOL_SOCKET && name == SO_LINGER) {
    // The Windows record is two 16-bit fields, while Linux uses two ints, so each field is
    // widened. On a little-endian machine the bytes 01 00 05 00 mean on, with 5 seconds.
    if (len < 4) return fail(WSAEFAULT);
    struct linger l;
    u_short onoff, secs;
    memcpy(&onoff, val, 2);
    memcpy(&secs, val + 2, 2);
    l.l_onoff = onoff;
    l.l_linger = secs;
    if (::setsockopt((int)s, level, name, (const void*)&l, (socklen_t)sizeof(l)) < 0) return fail_errno();
    return ok(0);
  }
  if (level == SOL_SOCKET && (name == SO_RCVTIMEO || name == SO_SNDTIMEO)) {
    if (len < 4) return fail(WSAEFAULT);
    DWORD ms;
    memcpy(&ms, val, 4);
    struct timeval tv;
    // Windows gives the timeout in milliseconds: 1500 becomes 1 second and 500000 microseconds.
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    if (::setsockopt((int)s, level, name, (const void*)&tv, (socklen_t)sizeof(tv)) < 0) return fail_errno();
    return ok(0);
  }
  int iv = 0;
  // A value shorter than four bytes is taken from its first byte alone, unsigned, so a one-byte
  // TRUE works.
  if (len >= 4) memcpy(&iv, val, 4);
  else iv = (unsigned char)val[0];
  if (::setsockopt((int)s, level, name, (const void*)&iv, (socklen_t)sizeof(iv)) < 0) return fail_errno();
  return ok(0);
}

int plat_ws_getsockopt(SOCKET s, int level, int name, char* val, int* len) {
  if (!valid(s)) return fail(WSAENOTSOCK);
  if (!val || !len || *len <= 0) return fail(WSAEFAULT);
  if (level == SOL_SOCKET && name == SO_ERROR) {
    if (*len < 4) return fail(WSAEFAULT);
    int err = 0;
    socklen_t sl = sizeof(err);
    if (::getsockopt((int)s, level, name, (void*)&err, &sl) < 0) return fail_errno();
    // Taking the stored error also clears it, matching the way the kernel's own SO_ERROR is reset
    // by reading. If both hold an error, the kernel's is returned and the stored one is dropped.
    int pending = g_pending_error[s].exchange(0);
    if (err == 0) err = pending;
    // The socket's error goes out as a WinSock code in val, while the call itself succeeds.
    int w = map_errno(err);
    memcpy(val, &w, 4);
    *len = 4;
    return ok(0);
  }
  if (level == SOL_SOCKET && (name == SO_RCVTIMEO || name == SO_SNDTIMEO)) {
    if (*len < 4) return fail(WSAEFAULT);
    struct timeval tv{};
    socklen_t sl = sizeof(tv);
    if (::getsockopt((int)s, level, name, (void*)&tv, &sl) < 0) return fail_errno();
    // The reverse of the conversion in plat_ws_setsockopt: 1 second and 500000 microseconds give
    // 1500.
    DWORD ms = (DWORD)(tv.tv_sec * 1000 + tv.tv_usec / 1000);
    memcpy(val, &ms, 4);
    *len = 4;
    return ok(0);
  }
  int iv = 0;
  socklen_t sl = sizeof(iv);
  if (::getsockopt((int)s, level, name, (void*)&iv, &sl) < 0) return fail_errno();
  // Linux reports doubled buffer sizes (its bookkeeping); Windows reports what was set.
  if (level == SOL_SOCKET && (name == SO_RCVBUF || name == SO_SNDBUF)) iv /= 2;
  // A buffer under four bytes receives only the low byte. len is rewritten to the number of bytes
  // stored.
  if (*len >= 4) {
    memcpy(val, &iv, 4);
    *len = 4;
  } else {
    val[0] = (char)iv;
    *len = 1;
  }
  return ok(0);
}

int plat_ws_getsockname(SOCKET s, struct sockaddr* addr, int* len) {
  if (!valid(s)) return fail(WSAENOTSOCK);
  if (!addr || !len) return fail(WSAEFAULT);
  // sl carries the buffer size in and the address's real size out, so a returned length larger
  // than the buffer means the address was cut short.
  socklen_t sl = (socklen_t)*len;
  if (::getsockname((int)s, addr, &sl) < 0) return fail_errno();
  *len = (int)sl;
  return ok(0);
}

int plat_ws_getpeername(SOCKET s, struct sockaddr* addr, int* len) {
  if (!valid(s)) return fail(WSAENOTSOCK);
  if (!addr || !len) return fail(WSAEFAULT);
  socklen_t sl = (socklen_t)*len;
  if (::getpeername((int)s, addr, &sl) < 0) return fail_errno();
  *len = (int)sl;
  return ok(0);
}

// Built on poll: the sets are merged into one list, waited on, then rebuilt from the results. The
// first argument is ignored. Any failure return leaves the caller's sets as they were.
int select(int, plat_fd_set* rd, plat_fd_set* wr, plat_fd_set* ex, const struct timeval* tv) {
  struct Entry {
    SOCKET s;
    short events;
  };
  std::vector<pollfd> pfds;
  auto add = [&](plat_fd_set* set, short ev) -> bool {
    if (!set) return true;
    if (set->fd_count > FD_SETSIZE_WIN) return false;
    for (UINT i = 0; i < set->fd_count; ++i) {
      SOCKET s = set->fd_array[i];
      if (!valid(s)) return false;
      bool found = false;
      // A socket in several sets gets one entry with the events combined, so membership in rd and
      // wr gives POLLIN and POLLOUT together.
      for (auto& p : pfds)
        if (p.fd == (int)s) {
          p.events |= ev;
          found = true;
        }
      if (!found) pfds.push_back(pollfd{(int)s, ev, 0});
    }
    return true;
  };
  if (!add(rd, POLLIN) || !add(wr, POLLOUT) || !add(ex, POLLPRI)) return fail(WSAENOTSOCK);  // a failed connect shows as POLLERR, always reported
  if (pfds.empty()) return fail(WSAEINVAL);
  // poll does not fail on a bad descriptor but marks its entry, so each one is checked first to
  // make the whole call fail.
  for (auto& p : pfds) {
    int type;
    socklen_t tl = sizeof(type);
    if (::getsockopt(p.fd, SOL_SOCKET, SO_TYPE, (void*)&type, &tl) < 0) return fail(WSAENOTSOCK);
  }
  // Runs parallel to pfds, index by index, and must be filled before the wait begins.
  std::vector<uint32_t> epochs;
  for (auto& p : pfds) epochs.push_back(epoch((SOCKET)p.fd));

  using clock = std::chrono::steady_clock;
  const bool forever = tv == nullptr;
  auto deadline = clock::now();
  if (tv) deadline += std::chrono::seconds(tv->tv_sec) + std::chrono::microseconds(tv->tv_usec);
  int r;
  for (;;) {
    int wait_ms = -1;
    if (!forever) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
      wait_ms = left < 0 ? 0 : (int)left;
      // Less than a millisecond left rounds down to 0, which would end the wait early: with 400
      // microseconds to go, poll gets 1. A zero timeout stays 0 and returns at once.
      if (wait_ms == 0 && deadline > clock::now()) wait_ms = 1;
    }
    r = ::poll(pfds.data(), pfds.size(), wait_ms);
    if (r >= 0) break;
    // After a signal the loop works out the remaining time from the fixed deadline, so
    // interruptions do not lengthen the wait.
    if (errno != EINTR) return fail_errno();
  }
  for (size_t i = 0; i < pfds.size(); ++i)
    if (epoch((SOCKET)pfds[i].fd) != epochs[i]) return fail(WSAEINTR);

  auto in_set = [](plat_fd_set* set, SOCKET s) { return set && __WSAFDIsSet(s, set); };
  // Results go into fresh sets because in_set still reads the caller's originals, which are
  // overwritten only at the end.
  plat_fd_set rdo{}, wro{}, exo{};
  for (auto& p : pfds) {
    SOCKET s = (SOCKET)p.fd;
    short re = p.revents;
    if (!re) continue;
    int err = 0;
    if (re & (POLLOUT | POLLERR)) {
      // A failed connect: Windows reports it in exceptfds, never as writable.
      socklen_t sl = sizeof(err);
      // Reading SO_ERROR clears it in the kernel, so it is read only for sockets watched for write
      // or exception. A socket watched just for reading keeps its error for the next recv.
      if (in_set(ex, s) || in_set(wr, s)) {
        ::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, (void*)&err, &sl);
        if (err) g_pending_error[s].store(err);
      }
    }
    // Hangup and error count as readable, since a recv would then return at once instead of
    // blocking.
    if (in_set(rd, s) && (re & (POLLIN | POLLHUP | POLLERR))) plat_fd_add(s, &rdo);
    if (in_set(wr, s) && (re & POLLOUT) && !err) plat_fd_add(s, &wro);
    if (in_set(ex, s) && ((re & POLLPRI) || err)) plat_fd_add(s, &exo);
  }
  if (rd) *rd = rdo;
  if (wr) *wr = wro;
  if (ex) *ex = exo;
  // A socket ready in two sets is counted twice.
  return ok((int)(rdo.fd_count + wro.fd_count + exo.fd_count));
}

int gethostname(char* name, int len) {
  if (!name || len <= 0) return fail(WSAEFAULT);
  char buf[256] = {};
  if (::gethostname(buf, sizeof(buf) - 1) < 0) return fail_errno();
  // The terminator needs room too: a four-letter name requires a len of 5. A short buffer is
  // refused, not given a cut-off name.
  if ((int)strlen(buf) + 1 > len) return fail(WSAEFAULT);
  strcpy(name, buf);
  return ok(0);
}

namespace {
// Windows keeps one hostent per thread.
struct HostBuf {
  hostent h{};
  std::string name;
  std::vector<in_addr> addrs;
  std::vector<char*> addr_ptrs;
  char* aliases[1] = {nullptr};
};
thread_local HostBuf t_host;

std::vector<in_addr> interface_addresses() {
  std::vector<in_addr> v, loop;
  ifaddrs* ifa = nullptr;
  if (getifaddrs(&ifa) != 0) return v;
  for (ifaddrs* p = ifa; p; p = p->ifa_next) {
    // Skips interfaces that are down, have no address or carry something other than IPv4.
    if (!p->ifa_addr || p->ifa_addr->sa_family != AF_INET || !(p->ifa_flags & IFF_UP)) continue;
    in_addr a = ((sockaddr_in*)p->ifa_addr)->sin_addr;
    (p->ifa_flags & IFF_LOOPBACK ? loop : v).push_back(a);
  }
  freeifaddrs(ifa);
  // Loopback addresses are returned only when no other interface that is up has an IPv4 address.
  if (v.empty()) v = loop;
  return v;
}
}  // namespace

struct hostent* plat_gethostbyname(const char* name) {
  if (!name) {
    set_wsa_error(WSAEFAULT);
    return nullptr;
  }
  char self[256] = {};
  ::gethostname(self, sizeof(self) - 1);
  HostBuf& hb = t_host;
  hb.addrs.clear();
  // An empty name means this machine, as does its own host name in any letter case. Both are
  // answered from the interfaces without asking the resolver.
  if (*name == 0 || strcasecmp(name, self) == 0) {
    hb.name = self;
    hb.addrs = interface_addresses();
  } else {
    in_addr lit;
    // A dotted address is taken literally and needs no lookup.
    if (inet_pton(AF_INET, name, &lit) == 1) {
      hb.name = name;
      hb.addrs.push_back(lit);
    } else {
      addrinfo hints{}, *res = nullptr;
      hints.ai_family = AF_INET;
      // Fixing the socket type keeps getaddrinfo from listing each address once per type.
      hints.ai_socktype = SOCK_STREAM;
      hints.ai_flags = AI_CANONNAME;
      int r = ::getaddrinfo(name, nullptr, &hints, &res);
      if (r != 0) {
        // Only a temporary failure and a permanent server failure keep their own codes; other
        // resolver errors are reported as host not found.
        set_wsa_error((r == EAI_AGAIN) ? WSATRY_AGAIN : (r == EAI_FAIL ? WSANO_RECOVERY : WSAHOST_NOT_FOUND));
        return nullptr;
      }
      hb.name = res->ai_canonname ? res->ai_canonname : name;
      for (addrinfo* p = res; p; p = p->ai_next) {
        in_addr a = ((sockaddr_in*)p->ai_addr)->sin_addr;
        bool dup = false;
        // Drops repeated addresses while keeping the resolver's order.
        for (auto& x : hb.addrs) dup |= x.s_addr == a.s_addr;
        if (!dup) hb.addrs.push_back(a);
      }
      freeaddrinfo(res);
    }
  }
  if (hb.addrs.empty()) {
    set_wsa_error(WSANO_DATA);
    return nullptr;
  }
  hb.addr_ptrs.clear();
  // Pointers are taken only once addrs is complete, since a later push_back could move the
  // elements and leave them dangling. A null entry ends the list.
  for (auto& a : hb.addrs) hb.addr_ptrs.push_back((char*)&a);
  hb.addr_ptrs.push_back(nullptr);
  hb.h.h_name = hb.name.data();
  hb.h.h_aliases = hb.aliases;
  hb.h.h_addrtype = AF_INET;
  // The length in bytes of one IPv4 address, the only family returned here.
  hb.h.h_length = 4;
  hb.h.h_addr_list = hb.addr_ptrs.data();
  set_wsa_error(0);
  return &hb.h;
}
