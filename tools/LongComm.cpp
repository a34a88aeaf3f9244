/*
 * Keeps a connection alive over several threads. StartImpl connects, sends the login and starts
 * the receive and heartbeat threads; received chunks pass through m_queue to the dispatch thread,
 * where Reassemble cuts them into packets for the sink. States are posted to one thread, which
 * reports them in order. A break goes through BreakConnection, and reconnecting is a separate loop
 * begun by StartRetryConnect. m_bStop ends the work loops, while m_bOwnerStop also holds off
 * reconnecting. Init has to succeed before Start so that the scanner knows the head.
 */
#include "LongComm.h"

#include <scribex.h>

#include <algorithm>
#include <cstring>

namespace ZYNS {

CLongComm::CLongComm(CCommEvent* sink)
    : CCommBase(1),
      m_nTickMs(1000),
      m_nHelloTicks(10),
      m_nRecvTimeoutMs(5000),
      m_nRetryPauseMs(1000),
      m_nConnectTimeoutMs(5000),
      m_bWorking(false),
      m_bStop(false),
      m_bOwnerStop(false),
      m_lIdle(0),
      m_lBroken(0),
      m_pSink(sink),
      m_eStat(COMM_STAT_CLOSED),
      m_nExpected(0),
      m_nCollected(0),
      m_nHeadLen(0),
      m_bDelivering(false) {
  InitializeCriticalSection(&m_csAssembly);
  InitializeCriticalSection(&m_csQueue);
  InitializeCriticalSection(&m_csClose);
  // The events are manual-reset: one SetEvent on m_hWorkWake releases both the heartbeat and the
  // receive loop, and it stays set until StartImpl resets it.
  m_hWorkWake = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  m_hRetryWake = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  m_hStatReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  m_threadHello.Set(&CLongComm::HelloThreadFunc, this, 0);
  m_threadRecv.Set(&CLongComm::RecvThreadFunc, this, 0);
  m_threadRetry.Set(&CLongComm::RetryConnectThreadFunc, this, 0);
  m_threadRoute.Set(&CLongComm::RecvDataRouteThreadFunc, this, -1);
  m_threadStat.Set(&CLongComm::StatNotifyThreadFunc, this, 0);

  m_threadStat.Start();
  // States can be posted only once the thread has its message queue.
  if (m_hStatReady) WaitForSingleObject(m_hStatReady, 10000);
  SXL_LOG("sys", 3, "通信状态通知线程启动,线程id:%u", (unsigned)m_threadStat.GetThreadld());
  m_threadRoute.Start();
  SXL_LOG("sys", 3, "通信数据分发线程启动,线程id:%u", (unsigned)m_threadRoute.GetThreadld());
}

CLongComm::~CLongComm() {
  StopRecvDataRouteThread();
  StopStatNotifyThread();
  m_threadHello.Stop(0);
  m_threadRecv.Stop(0);
  m_threadRetry.Stop(0);
  ClearRecvBuf();
  ClearQueue();
  DeleteCriticalSection(&m_csAssembly);
  DeleteCriticalSection(&m_csQueue);
  DeleteCriticalSection(&m_csClose);
  if (m_hWorkWake) CloseHandle(m_hWorkWake);
  if (m_hRetryWake) CloseHandle(m_hRetryWake);
  if (m_hStatReady) CloseHandle(m_hStatReady);
}

// A value out of range leaves that setting as it was. Zero is accepted for helloTicks, which in
// silence then sends on every second step, and for retryPauseMs, which retries without a pause.
void CLongComm::SetPeriods(int tickMs, int helloTicks, int recvTimeoutMs, int retryPauseMs, int connectTimeoutMs) {
  if (tickMs > 0) m_nTickMs = tickMs;
  if (helloTicks >= 0) m_nHelloTicks = helloTicks;
  if (recvTimeoutMs > 0) m_nRecvTimeoutMs = recvTimeoutMs;
  if (retryPauseMs >= 0) m_nRetryPauseMs = retryPauseMs;
  if (connectTimeoutMs > 0) m_nConnectTimeoutMs = connectTimeoutMs;
}

bool CLongComm::Init() {
  if (m_headScan.GetBufSize() > 0) return true;
  const char* flag = nullptr;
  int flagLen = 0, restLen = 0;
  GetHeadFlag(flag, flagLen, restLen);
  if (!m_headScan.SetFlag(flag, flagLen, restLen) || m_headScan.GetBufSize() == 0) {
    SXL_LOG("sys", 1, "初始化报文头标识失败");
    return false;
  }
  return true;
}

void CLongComm::SetServer(const char* ip, WORD port) {
  memset(m_server.ip, 0, sizeof m_server.ip);
  // Copying one byte less than the field keeps the last zero set above as terminator.
  if (ip) strncpy(m_server.ip, ip, sizeof m_server.ip - 1);
  m_server.port = port;
}

void CLongComm::SetProxy(const ST_PROXY_INFO& proxy) { m_server.proxy = proxy; }

// Callers only queue the state and do not wait for the sink, so GetStat may lag behind. Without a
// thread id the state is dropped.
void CLongComm::PostCommStat(E_COMM_CONNECT_STAT stat) {
  DWORD tid = m_threadStat.GetThreadld();
  if (tid) PostThreadMessageA(tid, MSG_STAT, (WPARAM)stat, 0);
}

void CLongComm::StatNotify() {
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the message queue
  if (m_hStatReady) SetEvent(m_hStatReady);
  for (;;) {
    BOOL r = GetMessageA(&msg, nullptr, 0, 0);
    if (r == -1) continue;
    if (r == 0) break;
    bool quit = msg.message == MSG_QUIT;
    if (msg.message == MSG_STAT) DoConnectStatChanger((E_COMM_CONNECT_STAT)msg.wParam);
    DispatchMessageA(&msg);
    if (quit) break;
  }
  SXL_LOG("sys", 3, "连接状态通知线程退出:%d", (int)GetCurrentThreadId());
}

void CLongComm::DoConnectStatChanger(E_COMM_CONNECT_STAT stat) {
  m_eStat = stat;
  // The working flag is cleared where the break is detected (BreakConnection), so that a
  // late state message never clears the flag of a newer connection.
  if (stat == COMM_STAT_BROKEN) {
    ClearRecvBuf();
    // Posted, not called, so the sink gets BROKEN from the call below first and CLOSED in a later
    // pass of the message loop.
    PostCommStat(COMM_STAT_CLOSED);
  }
  if (m_pSink) m_pSink->DoCommConnectStatChanger(stat);
}

void CLongComm::DoRecvData(const COMM_BUF& packet) {
  if (m_pSink) m_pSink->DoCommRecvData(packet);
}

void CLongComm::DoRetryConnectBegin() {
  if (m_pSink) m_pSink->DoRetryConnectBegin();
}

bool CLongComm::Start() {
  m_bOwnerStop = false;
  return StartImpl(false);
}

bool CLongComm::StartImpl(bool fromRetry) {
  if (m_bWorking) return true;
  if (fromRetry && m_bOwnerStop) return false;
  m_bStop = false;
  PostCommStat(COMM_STAT_CONNECTING);
  if (!IsConnect()) {
    if (m_server.ip[0] == 0) {
      SXL_LOG("sys", 1, "未设置连接服务地址");
      return false;
    }
    SXL_LOG("sys", 3, "连接服务,%s:%d,代理类型:%d:", m_server.ip, (int)m_server.port, m_server.proxy.type);
    if (!Connect(m_server, m_nConnectTimeoutMs)) {
      SXL_LOG("sys", 2, "socket连接失败,socket_error:%u", (unsigned)GetLastError()->sys_error);
      PostCommStat(COMM_STAT_CONNECT_FAILED);
      return false;
    }
  }
  if (!SendLogin()) {
    SXL_LOG("sys", 2, "发送登录请求失败");
    PostCommStat(COMM_STAT_LOGIN_FAILED);
    return false;
  }
  // Workers of an earlier connection that was never stopped end here; stale chunks and a
  // half-assembled packet of that connection are dropped.
  if (m_threadHello.GetHandle() || m_threadRecv.GetHandle()) {
    m_bStop = true;
    SetEvent(m_hWorkWake);
    m_threadHello.Stop(INFINITE);
    m_threadRecv.Stop(INFINITE);
    m_bStop = false;
  }
  // The event may still be set from the last stop and would turn the waits of the work loops into
  // a busy loop.
  ResetEvent(m_hWorkWake);
  ClearQueue();
  ClearRecvBuf();
  InterlockedExchange(&m_lIdle, 0);
  // Rearms BreakConnection. This, the working flag and the CONNECTED message come before the
  // threads start, so a break found at once clears the flag and queues BROKEN behind CONNECTED.
  InterlockedExchange(&m_lBroken, 0);
  m_bWorking = true;
  PostCommStat(COMM_STAT_CONNECTED);
  m_threadRecv.Start();
  SXL_LOG("sys", 3, "通信数据接收线程启动,线程id:%u", (unsigned)m_threadRecv.GetThreadld());
  m_threadHello.Start();
  SXL_LOG("sys", 3, "通信心跳包线程启动,线程id:%u", (unsigned)m_threadHello.GetThreadld());
  return true;
}

void CLongComm::BreakConnection() {
  // The heartbeat, receive and dispatch threads can all find the same break; the first to change 0
  // to 1 handles it and the others return.
  if (InterlockedExchange(&m_lBroken, 1) != 0) return;
  // Cleared before the post, because a sink may start reconnecting on BROKEN and RetryConnect ends
  // at once while the flag is set.
  m_bWorking = false;
  PostCommStat(COMM_STAT_BROKEN);
  CloseLocked();
}

void CLongComm::CloseLocked() {
  CAutoLock lock(&m_csClose);
  if (!Close()) SXL_LOG("sys", 1, "释放socket失败");
}

void CLongComm::HelloProc() {
  while (!m_bStop && !m_threadHello.IsPlanStop()) {
    // m_lIdle counts silent steps, and a successful receive sets it to 0. With 10 steps of 1000 ms
    // it reaches 11 after eleven passes, so the first heartbeat goes out on the twelfth, about 11
    // s after the start.
    if (m_lIdle > m_nHelloTicks) {
      InterlockedExchange(&m_lIdle, 0);
      if (!SendHello()) {
        if (!m_bStop) {
          SXL_LOG("sys", 3, "心跳包发送失败,连接断开");
          BreakConnection();
        }
        break;
      }
    } else {
      InterlockedIncrement(&m_lIdle);
    }
    WaitForSingleObject(m_hWorkWake, (DWORD)m_nTickMs);
  }
  SXL_LOG("sys", 3, "心跳线程正常退出:%d", (int)GetCurrentThreadId());
}

void CLongComm::RecvProc() {
  while (!m_bStop && !m_threadRecv.IsPlanStop()) {
    if (!IsConnect()) {
      WaitForSingleObject(m_hWorkWake, 20);
      continue;
    }
    COMM_BUF chunk;
    int code = 0;
    if (RecvData(chunk, m_nRecvTimeoutMs, code)) {
      InterlockedExchange(&m_lIdle, 0);
      COMM_BUF* p = new COMM_BUF;
      p->MoveData(chunk);
      QueueChunk(p);
      m_threadRoute.WorkNow();
      continue;
    }
    // StopWork shuts the socket down to wake this receive, and that failure must not be reported
    // as a break.
    if (m_bStop || m_threadRecv.IsPlanStop()) break;  // woken by a stop
    const st_error_info* e = GetLastError();
    SXL_LOG("sys", 2, "RecvData,error:%d,socket_error:%ld,ret:%d", (int)e->type, (long)e->sys_error, code);
    if (IsSeverityError(e)) {
      SXL_LOG("sys", 2, "RecvData异常,通知连接断开,socket:%d", (int)GetSafeSocket());
      BreakConnection();
      break;
    }
  }
  SXL_LOG("sys", 3, "数据接收线程正常退出:%d", (int)GetCurrentThreadId());
}

void CLongComm::RecvDataRoute() {
  while (!m_bStop && !m_threadRoute.IsPlanStop()) {
    COMM_BUF* chunk;
    {
      // The lock covers only the pop, so the receive thread can append while a packet is being
      // handled.
      CAutoLock lock(&m_csQueue);
      if (m_queue.empty()) return;
      chunk = m_queue.front();
      m_queue.pop_front();
    }
    if (!chunk) continue;
    bool ok = Reassemble(chunk->GetBuf(), chunk->GetBufSize());
    delete chunk;
    if (!ok) {
      SXL_LOG("sys", 1, "报文长度超出上限,通知连接断开,socket:%d", (int)GetSafeSocket());
      // After a refused length the position of the next head is unknown, so the queued chunks are
      // dropped too.
      ClearQueue();
      BreakConnection();
    }
  }
}

// Progress is kept in members, so a packet may span chunks and a chunk may hold several packets.
// Take an 8-byte head announcing 20 bytes, received as 10 + 18: the first call takes the head and
// 2 body bytes, the second takes min(20 - 2, 18) = 18 and delivers 28 bytes.
bool CLongComm::Reassemble(const BYTE* data, UINT len) {
  CAutoLock lock(&m_csAssembly);
  UINT p = 0;
  while (p < len) {
    if (m_nExpected == 0) {
      const UINT at = p;
      p += m_headScan.PushBytes(data + p, len - p);
      if (!m_headScan.IsFull()) break;
      // the scanner holds exactly the head bytes
      UINT announced = GetRecvSize(m_headScan);
      if (announced == 0) {
        // Nothing to deliver; the rest of this chunk is dropped.
        ResetAssembly();
        break;
      }
      if (announced == 0xFFFFFFFFu || announced > m_nMaxBody) {
        ResetAssembly();
        return false;
      }
      const UINT head = m_headScan.GetBufSize();
      // A head split over two chunks is not in one piece at data + at: 3 of 8 bytes received
      // earlier give p - at = 5, and the path below copies the head from the scanner instead.
      if (p - at == head && len - p >= announced) {
        // the whole packet in this receive (the scanner took its head in one run): one copy
        m_headScan.Restart();
        if (m_packet.AllocUninit(head + announced)) memcpy(m_packet.GetBuf(), data + at, (size_t)head + announced);
        p += announced;
        Deliver();
        continue;
      }
      // the packet's one buffer: head, then the body as it arrives (empty if it cannot be had)
      m_nHeadLen = head;
      if (m_packet.AllocUninit(head + announced)) memcpy(m_packet.GetBuf(), m_headScan.GetBuf(), head);
      m_headScan.Restart();
      m_nExpected = announced;
    }
    if (m_nCollected < m_nExpected) {
      UINT take = std::min(m_nExpected - m_nCollected, len - p);
      // Without a buffer the body is still counted and skipped, so the next head is looked for at
      // the right byte.
      if (m_packet.GetBuf()) memcpy(m_packet.GetBuf() + m_nHeadLen + m_nCollected, data + p, take);
      m_nCollected += take;
      p += take;
    }
    if (m_nCollected < m_nExpected) break;
    m_nExpected = m_nCollected = 0;
    Deliver();
  }
  return true;
}

// Runs the handler with m_csAssembly held: a ClearRecvBuf on another thread waits until it
// returns, while one from the handler itself enters again and leaves m_packet alone because of the
// flag.
void CLongComm::Deliver() {
  // the packet stays whole while the handler has it, whatever the handler clears
  m_bDelivering = true;
  DoRecvData(m_packet);
  m_bDelivering = false;
  m_packet.Free();
}

void CLongComm::ClearRecvBuf() {
  CAutoLock lock(&m_csAssembly);
  ResetAssembly();
}

void CLongComm::ResetAssembly() {
  m_nExpected = 0;
  m_nCollected = 0;
  m_nHeadLen = 0;
  if (!m_bDelivering) m_packet.Free();
  m_headScan.Restart();
}

void CLongComm::QueueChunk(COMM_BUF* chunk) {
  CAutoLock lock(&m_csQueue);
  m_queue.push_back(chunk);
}

void CLongComm::ClearQueue() {
  CAutoLock lock(&m_csQueue);
  for (COMM_BUF* c : m_queue) delete c;
  m_queue.clear();
}

// Each round stops the old workers and closes the old socket before StartImpl makes a new
// connection. The loop also ends when a Start on another thread has succeeded.
void CLongComm::RetryConnect() {
  while (!m_threadRetry.IsPlanStop() && !m_bOwnerStop && !m_bWorking) {
    StopWork();
    CloseLocked();
    SXL_LOG("sys", 3, "重连中...");
    DoRetryConnectBegin();
    if (StartImpl(true) || m_bWorking) break;
    if (m_threadRetry.IsPlanStop() || m_bOwnerStop) break;
    WaitForSingleObject(m_hRetryWake, (DWORD)m_nRetryPauseMs);
  }
  SXL_LOG("sys", 3, "重连线程正常退出:%d", (int)GetCurrentThreadId());
}

void CLongComm::StopWork() {
  SXL_LOG("sys", 3, "准备关闭socket连接,停止通信线程");
  m_bStop = true;
  SetEvent(m_hWorkWake);
  // Wake a receive waiting on the socket; the loops see the stop flag and end quietly.
  {
    // m_csClose keeps CloseLocked from closing the socket between the check and the shutdown.
    CAutoLock lock(&m_csClose);
    if (IsConnect()) CProxy::ShutdownSock(GetSafeSocket());
  }
  m_threadHello.Stop(INFINITE);
  m_threadRecv.Stop(INFINITE);
  m_bWorking = false;
  InterlockedExchange(&m_lIdle, 0);
}

void CLongComm::Stop() {
  if (m_bOwnerStop) return;
  m_bOwnerStop = true;
  m_bStop = true;
  SetEvent(m_hWorkWake);
  SetEvent(m_hRetryWake);
  // The reconnect thread goes first because it could otherwise start new workers after StopWork.
  StopRetryConnect();
  StopWork();
  CloseLocked();
  PostCommStat(COMM_STAT_CLOSED);
}

bool CLongComm::StartRetryConnect() {
  SXL_LOG("sys", 3, "启动重连");
  m_bOwnerStop = false;
  HANDLE h = m_threadRetry.GetHandle();
  if (h) {
    DWORD code = 0;
    // A handle can outlast its thread; the exit code tells a running loop from an ended one, which
    // is stopped before the new start.
    if (GetExitCodeThread(h, &code) && code == STILL_ACTIVE) return true;  // already trying
    m_threadRetry.Stop(INFINITE);
  }
  // Left set by an earlier stop, it would cut short the pauses between tries.
  ResetEvent(m_hRetryWake);
  m_threadRetry.Start();
  SXL_LOG("sys", 3, "通信重连线程启动,线程id:%u", (unsigned)m_threadRetry.GetThreadld());
  return true;
}

void CLongComm::StopRetryConnect() {
  SXL_LOG("sys", 3, "准备关闭socket连接,停止重连线程");
  m_bStop = true;
  SetEvent(m_hRetryWake);
  m_threadRetry.Stop(INFINITE);
}

void CLongComm::StopRecvDataRouteThread() {
  m_threadRoute.Stop(INFINITE);
  ClearQueue();
  SXL_LOG("sys", 3, "数据分发线程结束");
}

void CLongComm::StopStatNotifyThread() {
  DWORD tid = m_threadStat.GetThreadld();
  if (tid) {
    // The loop blocks in GetMessageA and looks at no stop flag, so it is ended by a message;
    // states posted earlier are still reported first.
    PostThreadMessageA(tid, MSG_QUIT, 0, 0);
    m_threadStat.Stop(INFINITE);
  }
}

unsigned int CLongComm::StatNotifyThreadFunc(void* p) {
  static_cast<CLongComm*>(p)->StatNotify();
  return 0;
}
unsigned int CLongComm::HelloThreadFunc(void* p) {
  static_cast<CLongComm*>(p)->HelloProc();
  return 0;
}
unsigned int CLongComm::RecvThreadFunc(void* p) {
  static_cast<CLongComm*>(p)->RecvProc();
  return 0;
}
unsigned int CLongComm::RecvDataRouteThreadFunc(void* p) {
  static_cast<CLongComm*>(p)->RecvDataRoute();
  return 0;
}
unsigned int CLongComm::RetryConnectThreadFunc(void* p) {
  static_cast<CLongComm*>(p)->RetryConnect();
  return 0;
}

}  // namespace ZYNS
