// TCP client socket over WinSock with time budgets in milliseconds, proxy tunnels and a
// last-error record for every failure.
#pragma once
#include <windows.h>
#include <winsock2.h>

#include "Exception.h"
#include "Proxy.h"
#include "ZYToolsDef.h"

namespace ZYNS {

class ZYTOOLS_API CSocket : public CException {
 public:
  // Failure types recorded in the last error.
  enum {
    ERR_ARGUMENT = (DWORD)-2,
    ERR_CREATE = 2,
    ERR_PROXY_CONNECT = 3,
    ERR_PROXY_LOGIN = 4,
    ERR_BIND = 5,
    ERR_LISTEN = 6,
    ERR_CLOSE = 7,
    ERR_INVALID_SOCKET = 9,
    ERR_CONNECT = 10,
    ERR_CONNECT_TIMEOUT = 11,
    ERR_CONNECT_SELECT = 12,
    ERR_ACCEPT = 14,
    ERR_RECV = 18,
    ERR_SEND = 19,
    ERR_RECV_TIMEOUT = 20,
    ERR_SEND_TIMEOUT = 21,
    ERR_CHECK_TIMEOUT = 22,
    ERR_CHECK_SELECT = 23,
    ERR_CHECK_OTHER = 24,
    ERR_SET_BLOCK = 25,
  };

  explicit CSocket(int nonBlocking = 0);
  virtual ~CSocket();

  CString GetErrorString(const st_error_info* info) override;

  static int InitWSA();
  static int ReleaseWSA();

  SOCKET GetSafeSocket() const { return m_hSocket; }
  int IsConnect() const { return m_hSocket != INVALID_SOCKET ? 1 : 0; }
  void SetBufSize(int size);
  void SetBufSize();
  int SetBlock();
  bool IsSeverityError(const st_error_info* info) const;

  // kind 0: writable, 1 or 2: readable; timeout <= 0 waits without limit.
  // 1 ready, 0 time-out, -1 failure, -2 unknown kind.
  int Check(SOCKET s, int kind, int timeout);
  // Sends all bytes within the budget; the number sent.
  UINT Send(SOCKET s, const BYTE* data, UINT len, int budget);
  // Receives exactly len bytes within the budget; the number received.
  UINT Recv(SOCKET s, BYTE* buf, UINT len, int budget);
  // One receive of at most size bytes.
  UINT Recv(SOCKET s, BYTE* buf, UINT size);

  int Connect(const ST_SERVER_INFO& server, int timeout);
  int Close();

  int Bind(WORD port);
  int Listen();
  SOCKET Accept();

 protected:
  void RecordError(DWORD type, DWORD sysError, int line = -1, const char* func = nullptr);

  SOCKET m_hSocket;
  int m_nNonBlocking;
  int m_nBufSize;

 private:
  // Closes after a failure without recording over it.
  void CloseKeepError();
  int Tunnel(const ST_SERVER_INFO& server, int timeout);
};

}  // namespace ZYNS
