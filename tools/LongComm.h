// The self-healing long connection: connect and login, continuous receive, reassembly of
// framed packets, heartbeat after idle, state notification and reconnect, on five threads.
#pragma once
#include <atomic>
#include <deque>
#include <vector>

#include "CommBase.h"
#include "LockSection.h"
#include "ThreadEx.h"
#include "ZYToolsDef.h"

namespace ZYNS {

enum E_COMM_CONNECT_STAT {
  COMM_STAT_CLOSED = 0,          // closed or idle
  COMM_STAT_CONNECTED = 1,       // connected and the login request sent
  COMM_STAT_CONNECTING = 2,      // a Start is under way
  COMM_STAT_CONNECT_FAILED = 3,  // the connect failed
  COMM_STAT_LOGIN_FAILED = 4,    // sending the login request failed
  COMM_STAT_BROKEN = 5,          // the connection broke; always followed by 0
};

// Event sink of a long connection; called on the connection's threads.
class ZYTOOLS_API CCommEvent {
 public:
  virtual void DoCommConnectStatChanger(E_COMM_CONNECT_STAT stat) = 0;
  virtual void DoCommRecvData(const COMM_BUF& packet) = 0;
  virtual void DoRetryConnectBegin() = 0;

 protected:
  ~CCommEvent() = default;
};

class ZYTOOLS_API CLongComm : public CCommBase {
 public:
  enum { MSG_STAT = WM_USER + 1, MSG_QUIT = WM_USER + 2 };

  explicit CLongComm(CCommEvent* sink);
  virtual ~CLongComm();

  virtual bool SendLogin() = 0;
  virtual void SendLoginOut() = 0;
  virtual bool SendHello() = 0;
  virtual void DoRecvData(const COMM_BUF& packet);
  virtual void DoConnectStatChanger(E_COMM_CONNECT_STAT stat);
  virtual void DoRetryConnectBegin();

  bool Init();
  void SetServer(const char* ip, WORD port);
  void SetProxy(const ST_PROXY_INFO& proxy);
  E_COMM_CONNECT_STAT GetStat() const { return m_eStat.load(); }
  bool Start();
  void Stop();
  bool StartRetryConnect();

  // Timing: the heartbeat loop's step (1000 ms) and the idle steps before a heartbeat (10),
  // the budget of each receive (5000 ms), the pause between reconnect tries (1000 ms) and
  // the connect time-out (5000 ms).
  void SetPeriods(int tickMs, int helloTicks, int recvTimeoutMs, int retryPauseMs, int connectTimeoutMs = 5000);

 protected:
  const ST_SERVER_INFO& GetServerInfo() const { return m_server; }
  // A connection is up (set once its login went out, cleared where its break is found).
  bool IsWorking() const { return m_bWorking; }

  void PostCommStat(E_COMM_CONNECT_STAT stat);
  void StatNotify();
  void HelloProc();
  void RecvProc();
  void RecvDataRoute();
  void RetryConnect();
  void ClearRecvBuf();
  // Feeds received bytes to the reassembly: heads found by the scanner, bodies copied into
  // the packet's one buffer, each whole packet to DoRecvData. False: a head announced a
  // body over the limit (the connection is to be broken).
  bool Reassemble(const BYTE* data, UINT len);
  // Appends a received chunk (taken over) to the queue of the dispatch thread.
  void QueueChunk(COMM_BUF* chunk);
  void StopWork();
  void StopRetryConnect();
  void StopRecvDataRouteThread();
  void StopStatNotifyThread();

  static unsigned int StatNotifyThreadFunc(void* p);
  static unsigned int HelloThreadFunc(void* p);
  static unsigned int RecvThreadFunc(void* p);
  static unsigned int RecvDataRouteThreadFunc(void* p);
  static unsigned int RetryConnectThreadFunc(void* p);

 private:
  bool StartImpl(bool fromRetry);
  // Reports the break of the current connection once: state 5 and the socket closed.
  void BreakConnection();
  void CloseLocked();
  void ResetAssembly();  // m_csAssembly held
  void Deliver();        // m_packet to DoRecvData, then freed (m_csAssembly held)
  void ClearQueue();

  CThreadEx m_threadHello;
  CThreadEx m_threadRecv;
  CThreadEx m_threadRetry;
  CThreadEx m_threadRoute;
  CThreadEx m_threadStat;

  int m_nTickMs;
  int m_nHelloTicks;
  int m_nRecvTimeoutMs;
  int m_nRetryPauseMs;
  int m_nConnectTimeoutMs;

  std::atomic<bool> m_bWorking;
  std::atomic<bool> m_bStop;       // the work loops end when they see it
  std::atomic<bool> m_bOwnerStop;  // Stop was called and no Start or reconnect since
  LONG m_lIdle;
  LONG m_lBroken;
  CCommEvent* m_pSink;
  std::atomic<E_COMM_CONNECT_STAT> m_eStat;
  ST_SERVER_INFO m_server;
  CHeadBuf m_headScan;
  UINT m_nExpected;   // body bytes of the packet being reassembled (0: looking for a head)
  UINT m_nCollected;  // of them received
  UINT m_nHeadLen;
  COMM_BUF m_packet;  // head and body in one buffer
  bool m_bDelivering;  // m_packet is with DoRecvData
  CRITICAL_SECTION m_csAssembly;
  std::deque<COMM_BUF*> m_queue;
  CRITICAL_SECTION m_csQueue;
  CRITICAL_SECTION m_csClose;
  HANDLE m_hWorkWake;   // wakes the heartbeat and receive loops
  HANDLE m_hRetryWake;  // wakes the reconnect pause
  HANDLE m_hStatReady;  // the state thread has its message queue
};

}  // namespace ZYNS
