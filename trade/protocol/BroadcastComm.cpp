#include "BroadcastComm.h"

#include <cstring>

#include "BroadcastPacket.h"
#include "CheckHelper.h"
#include "DelayReqHandler.h"
#include "GlobalMsg.h"
#include "OrderQuery.h"
#include "SettingMgr.h"
#include "SimulateMgr.h"
#include "TradeContext.h"
#include "ZYControlsApp.h"
#include "scribex.h"


namespace {
const int kConnectMs = 5000;
const int kSendMs = 500;
const UINT kHeartbeatMs = 3000;

// A heap copy of the text for the UI thread, which frees it after the dispatch.
void HandOver(const char* text, size_t len) {
  global_func::SendMainThreadMsg(0, new std::string(text, len));
}
}  // namespace

UINT CCommTrade::ParseHead(const BYTE* head, size_t len) {
  if (!head || len < 8) return 0xFFFFFFFFu;
  UINT value = 0;
  for (size_t i = 0; i < 8; ++i) {
    if (head[i] < '0' || head[i] > '9') return 0xFFFFFFFFu;
    value = value * 10 + static_cast<UINT>(head[i] - '0');
  }
  return value;
}

UINT CCommTrade::GetRecvSize(const ZYNS::COMM_BUF& head) { return ParseHead(head.GetBuf(), head.GetBufSize()); }

CBroadcastComm::CBroadcastComm() : m_timer(this, &CBroadcastComm::TimeProc) {}

CBroadcastComm::~CBroadcastComm() { m_timer.Stop(); }

int CBroadcastComm::SendPacketLocked(CBroadcastPacket& packet, int budget) {
  int len = 0;
  const char* text = packet.Encode(&len);
  ZYNS::COMM_BUF buf;
  if (len <= 0 || !buf.Alloc(static_cast<UINT>(len))) return 0;
  buf.Copy(static_cast<UINT>(len), reinterpret_cast<const BYTE*>(text));
  return SendData(buf, budget);
}

int CBroadcastComm::Regist() {
  {
    std::lock_guard<std::recursive_mutex> lock(m_sockMutex);
    if (IsConnect()) return 1;
    ZYNS::ST_SERVER_INFO server;
    if (!gSettingMgr.GetBroadcastSvr(server)) {
      SXL_LOG("sys", 1, "获取广播服务失败");
      return 0;
    }
    SXL_LOG("sys", 3, "连接广播服务,%s:%d,代理类型:%d", server.ip, static_cast<int>(server.port),
            static_cast<int>(server.proxy.type));
    if (!Connect(server, kConnectMs)) {
      SXL_LOG("sys", 1, "连接广播服务失败,error:%d,socket_error:%ld", static_cast<int>(GetLastError()->type),
              static_cast<long>(GetLastError()->sys_error));
      return 0;
    }
    SXL_LOG("sys", 3, "连接服务成功");
    CBroadcastPacket reg;
    reg.SetValue("user_key", global_func::MakeRandomDigits(9));
    reg.SetValue("user_type", 2);
    reg.SetValue("user_id", gTradeContext.GetUserId());
    reg.SetValue("again_flag", 0);
    SXL_LOG("sys", 3, "注册广播...");
    if (!SendPacketLocked(reg, kSendMs)) {
      SXL_LOG("sys", 1, "注册广播失败,error:%d,socket_error:%ld", static_cast<int>(GetLastError()->type),
              static_cast<long>(GetLastError()->sys_error));
      // A connected channel that never registered would get no pushes: the reconnect thread
      // connects and registers again instead.
      Close();
      ++m_nGeneration;
      return 0;
    }
  }
  NotifyConState(1);
  m_timer.Start(kHeartbeatMs, TIME_PERIODIC);
  gSettingMgr.SaveCurSvr();
  // The server keeps no reports for a client that is away: after a break (not at the login's
  // first registration) today's order and match flows are read once, whatever the customer.
  const unsigned login = gTradeContext.GetLoginCount();
  if (m_nRegisteredLogin.exchange(login) == login) {
    SXL_LOG("sys", 3, "广播重新注册,查询报单和成交流水");
    gOrderQuery.Clear();
    gDelayReqHandler.ReqOrderFlow();
    gDelayReqHandler.ReqMatchFlow();
  }
  return 1;
}

int CBroadcastComm::Unregist() {
  SXL_LOG("sys", 3, "释放广播注册...");
  {
    std::lock_guard<std::recursive_mutex> lock(m_sockMutex);
    Close();
    ++m_nGeneration;
  }
  m_nIdle.exchange(0);
  m_timer.Stop();
  NotifyConState(0);
  return 0;
}

int CBroadcastComm::SendHeartbeat() {
  CBroadcastPacket p;
  p.SetValue("ApiName", "ConnectTest");
  std::lock_guard<std::recursive_mutex> lock(m_sockMutex);
  if (!IsConnect()) return 0;
  return SendPacketLocked(p, kSendMs);
}

void CBroadcastComm::NotifyConState(int state) {
  CBroadcastPacket p;
  p.SetValue("ApiName", "ConState");
  p.SetValue("con_state", state);
  int len = 0;
  const char* text = p.Encode(&len);
  HandOver(text, static_cast<size_t>(len));
}

void CBroadcastComm::TimeProc(UINT) {
  if (m_nIdle.load() <= 0) return;
  if (!SendHeartbeat()) {
    SXL_LOG("sys", 2, "发送心跳失败, 长连接服务断开");
    Unregist();
  }
}

int CBroadcastComm::RecvPacket(std::string& out) {
  bool connected;
  unsigned generation;
  {
    std::lock_guard<std::recursive_mutex> lock(m_sockMutex);
    connected = IsConnect() != 0;
    generation = m_nGeneration.load();
  }
  if (connected) {
    ZYNS::COMM_BUF buf;
    int code = 0;
    const int budget = gSettingMgr.GetTimeOut() * 1000;
    if (RecvDataEx(buf, budget, code)) {
      m_nIdle.exchange(0);
      const char* text = reinterpret_cast<const char*>(buf.GetBuf());
      out.assign(text, strnlen(text, buf.GetBufSize()));
      return 1;
    }
    ZYNS::st_error_info err;
    err.copy(GetLastError());
    SXL_LOG("sys", 2, "Trade RecvData,error:%d,socket_error:%ld,ret:%d", static_cast<int>(err.type),
            static_cast<long>(err.sys_error), code);
    if (IsSeverityError(&err)) {
      SXL_LOG("sys", 2, "接收数据异常, 开始重连");
      // After a close by another thread (and perhaps a new connection since) nothing is closed.
      if (m_nGeneration.load() == generation) Unregist();
    }
  }
  if (m_nIdle.load() <= 0) ++m_nIdle;
  return 0;
}

void CBroadcastReciver::Run() {
  while (!IsPlanStop()) {
    std::string text;
    if (gSettingMgr.IsOffline())
      gSimBrcProvider.Fetch(text);
    else
      gBroadcastComm.RecvPacket(text);
    if (!text.empty()) {
      if (IsPlanStop()) break;
      HandOver(text.data(), text.size());
    }
    Sleep(10);
  }
}

void CConnectStateMgr::HandleConnectStateChange(const std::string& conState) {
  const short state = conState == "1" ? 2 : 0;
  const short old = m_nState.load();
  if (state == old) return;
  SXL_LOG("user", 3, "长连接状态变更：当前状态ID：%d，上一次状态ID：%d", state, old);
  m_nState.store(state);
  ZYNS::clibc_mgr.Broadcast(global_msg::sys_stat_change, static_cast<WPARAM>(state), 0, true);
}

void CConnectStateMgr::Run() {
  if (gSettingMgr.IsOffline()) return;
  while (!IsPlanStop()) {
    // The state follows the channel through the UI thread and can lag it (a loss handled after
    // the next registration): a connected channel keeps its server.
    if (m_nState.load() == 0 && !gBroadcastComm.IsConnect()) {
      gSettingMgr.SelNextSvrInfo();
      if (IsPlanStop()) break;
      gBroadcastComm.Regist();
    }
    // One second, in slices so that a stop is seen at once.
    for (int i = 0; i < 20 && !IsPlanStop(); ++i) Sleep(50);
  }
}

void CConnectStateMgr::Clear() {
  Stop(INFINITE);
  // A registration that raced the teardown's Unregist leaves no channel behind.
  if (gBroadcastComm.IsConnect()) gBroadcastComm.Unregist();
}
