// WinSock over BSD sockets.
//
// How the two APIs live together: the Linux socket headers come first, unchanged
// (sockaddr_in, htons, inet_addr, getaddrinfo, ... are theirs). Then:
//  - SOCKET is UINT_PTR holding the descriptor; INVALID_SOCKET is ~0.
//  - fd_set is renamed by a macro to plat_fd_set, the Windows form (a count and an array
//    of sockets), and FD_SET/FD_CLR/FD_ISSET/FD_ZERO are redefined for it. Layer code that
//    needs the Linux form writes ::fd_set after #undef fd_set (or uses poll).
//  - The SOCKET-typed functions (connect, send, recv, accept, bind, listen, shutdown,
//    setsockopt, getsockopt, getsockname, getpeername, sendto, recvfrom) are C++ template
//    overloads beside libc's (rules below); they keep the WinSock error (WSAGetLastError)
//    and Windows semantics. select takes the Windows fd_set. socket() is libc's: its
//    descriptor converts to SOCKET, and -1 becomes INVALID_SOCKET. Layer code that wants
//    libc's forms calls them with libc's exact parameter types (int, void*, size_t,
//    socklen_t).
//  - gethostbyname is renamed by a macro: for this machine's own name it lists the
//    addresses of the interfaces, as Windows does.
#pragma once
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <type_traits>

#include "wintypes.h"
#include "winerror.h"

typedef UINT_PTR SOCKET;
#define INVALID_SOCKET ((SOCKET)(~0))
#define SOCKET_ERROR (-1)
typedef struct sockaddr SOCKADDR, *PSOCKADDR, *LPSOCKADDR;
typedef struct sockaddr_in SOCKADDR_IN, *PSOCKADDR_IN, *LPSOCKADDR_IN;
typedef struct sockaddr_in6 SOCKADDR_IN6;
typedef struct sockaddr_storage SOCKADDR_STORAGE;
typedef struct in_addr IN_ADDR, *PIN_ADDR;
typedef struct hostent HOSTENT, *PHOSTENT, *LPHOSTENT;
typedef struct timeval TIMEVAL;
typedef struct addrinfo ADDRINFOA, *PADDRINFOA;

#ifndef FD_SETSIZE_WIN
#define FD_SETSIZE_WIN 64
#endif

struct plat_fd_set {
  UINT fd_count;
  SOCKET fd_array[FD_SETSIZE_WIN];
};

#define fd_set plat_fd_set
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET
#undef FD_ZERO
#define FD_ZERO(set) (((plat_fd_set*)(set))->fd_count = 0)
#define FD_SET(s, set) plat_fd_add((SOCKET)(s), (plat_fd_set*)(set))
#define FD_CLR(s, set) plat_fd_remove((SOCKET)(s), (plat_fd_set*)(set))
#define FD_ISSET(s, set) __WSAFDIsSet((SOCKET)(s), (plat_fd_set*)(set))

inline void plat_fd_add(SOCKET s, plat_fd_set* set) {
  for (UINT i = 0; i < set->fd_count; ++i)
    if (set->fd_array[i] == s) return;
  if (set->fd_count < FD_SETSIZE_WIN) set->fd_array[set->fd_count++] = s;
}
inline void plat_fd_remove(SOCKET s, plat_fd_set* set) {
  for (UINT i = 0; i < set->fd_count; ++i) {
    if (set->fd_array[i] == s) {
      for (UINT j = i + 1; j < set->fd_count; ++j) set->fd_array[j - 1] = set->fd_array[j];
      --set->fd_count;
      return;
    }
  }
}
int __WSAFDIsSet(SOCKET s, plat_fd_set* set);

// WinSock errors.
#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAENAMETOOLONG 10063
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

#define SD_RECEIVE 0x00
#define SD_SEND 0x01
#define SD_BOTH 0x02

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
typedef struct WSAData {
  WORD wVersion;
  WORD wHighVersion;
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
} WSADATA, *LPWSADATA;

// ioctlsocket also takes the Windows values of FIONBIO and FIONREAD.
#define FIONBIO_WIN 0x8004667Eu
#define FIONREAD_WIN 0x4004667Fu

// Versions 1.1 to 2.2 are granted (wVersion = the asked one, capped at 2.2);
// below 1.1 WSAVERNOTSUPPORTED.
int WSAStartup(WORD version, LPWSADATA data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int err);

// cmd: FIONBIO (Linux or Windows value) with *arg 0/1, FIONREAD.
int ioctlsocket(SOCKET s, long cmd, u_long* arg);
int closesocket(SOCKET s);

// The WinSock forms, called through the overloads below.
int plat_ws_connect(SOCKET s, const struct sockaddr* addr, int len);
int plat_ws_bind(SOCKET s, const struct sockaddr* addr, int len);
int plat_ws_listen(SOCKET s, int backlog);
SOCKET plat_ws_accept(SOCKET s, struct sockaddr* addr, int* len);
int plat_ws_send(SOCKET s, const char* buf, int len, int flags);
int plat_ws_recv(SOCKET s, char* buf, int len, int flags);
int plat_ws_sendto(SOCKET s, const char* buf, int len, int flags, const struct sockaddr* to, int tolen);
int plat_ws_recvfrom(SOCKET s, char* buf, int len, int flags, struct sockaddr* from, int* fromlen);
int plat_ws_shutdown(SOCKET s, int how);
int plat_ws_setsockopt(SOCKET s, int level, int name, const char* val, int len);
int plat_ws_getsockopt(SOCKET s, int level, int name, char* val, int* len);
int plat_ws_getsockname(SOCKET s, struct sockaddr* addr, int* len);
int plat_ws_getpeername(SOCKET s, struct sockaddr* addr, int* len);

// Overload rules: these templates match every argument exactly, so they win over libc's
// declarations unless a call matches libc's parameter types exactly (int descriptor,
// void* buffer, size_t or socklen_t lengths) -- then libc's plain function wins the tie.
// Windows-style calls (SOCKET, char*, int or sizeof lengths, int* lengths) come here.
#define PLAT_WS_SOCK template <class S_> requires std::is_integral_v<S_>
template <class S_, class L_> requires(std::is_integral_v<S_> && std::is_integral_v<L_>)
inline int connect(S_ s, const struct sockaddr* a, L_ len) { return plat_ws_connect((SOCKET)s, a, (int)len); }
template <class S_, class L_> requires(std::is_integral_v<S_> && std::is_integral_v<L_>)
inline int bind(S_ s, const struct sockaddr* a, L_ len) { return plat_ws_bind((SOCKET)s, a, (int)len); }
PLAT_WS_SOCK inline int listen(S_ s, int backlog) { return plat_ws_listen((SOCKET)s, backlog); }
PLAT_WS_SOCK inline SOCKET accept(S_ s, struct sockaddr* a, int* len) { return plat_ws_accept((SOCKET)s, a, len); }
template <class S_, class B_, class L_> requires(std::is_integral_v<S_> && std::is_integral_v<L_>)
inline int send(S_ s, const B_* buf, L_ len, int flags) { return plat_ws_send((SOCKET)s, (const char*)buf, (int)len, flags); }
template <class S_, class B_, class L_> requires(std::is_integral_v<S_> && std::is_integral_v<L_>)
inline int recv(S_ s, B_* buf, L_ len, int flags) { return plat_ws_recv((SOCKET)s, (char*)buf, (int)len, flags); }
template <class S_, class B_, class L_, class T_> requires(std::is_integral_v<S_> && std::is_integral_v<L_> && std::is_integral_v<T_>)
inline int sendto(S_ s, const B_* buf, L_ len, int flags, const struct sockaddr* to, T_ tolen) {
  return plat_ws_sendto((SOCKET)s, (const char*)buf, (int)len, flags, to, (int)tolen);
}
template <class S_, class B_, class L_> requires(std::is_integral_v<S_> && std::is_integral_v<L_>)
inline int recvfrom(S_ s, B_* buf, L_ len, int flags, struct sockaddr* from, int* fromlen) {
  return plat_ws_recvfrom((SOCKET)s, (char*)buf, (int)len, flags, from, fromlen);
}
PLAT_WS_SOCK inline int shutdown(S_ s, int how) { return plat_ws_shutdown((SOCKET)s, how); }
template <class S_, class B_, class L_> requires(std::is_integral_v<S_> && std::is_integral_v<L_>)
inline int setsockopt(S_ s, int level, int name, const B_* val, L_ len) {
  return plat_ws_setsockopt((SOCKET)s, level, name, (const char*)val, (int)len);
}
template <class S_, class B_> requires std::is_integral_v<S_>
inline int getsockopt(S_ s, int level, int name, B_* val, int* len) {
  return plat_ws_getsockopt((SOCKET)s, level, name, (char*)val, len);
}
PLAT_WS_SOCK inline int getsockname(S_ s, struct sockaddr* a, int* len) { return plat_ws_getsockname((SOCKET)s, a, len); }
PLAT_WS_SOCK inline int getpeername(S_ s, struct sockaddr* a, int* len) { return plat_ws_getpeername((SOCKET)s, a, len); }
#undef PLAT_WS_SOCK

// Windows select: nfds is ignored; sets are arrays of sockets; a failed non-blocking
// connect is reported in exceptfds (its error stays readable with SO_ERROR).
int select(int nfds, plat_fd_set* readfds, plat_fd_set* writefds, plat_fd_set* exceptfds, const struct timeval* tv);
int gethostname(char* name, int len);
struct hostent* plat_gethostbyname(const char* name);
#define gethostbyname plat_gethostbyname
