/*
 * Stands in for the trading server in offline mode. Requests are answered from stored texts found
 * by request code, while push traffic comes from two threads that StartOffline launches and Clear
 * ends. One thread turns lines of .dat files into a queue that Fetch empties; the other walks
 * listed orders through their states and calls the push handlers directly. Where both order
 * mutexes are needed, m_mutex is taken before m_incomingMutex; keep that order, or two threads can
 * block each other.
 */
#include "SimulateMgr.h"

#include <algorithm>
#include <cstdio>

#include "BroadcastHandler.h"
#include "BroadcastPacket.h"
#include "ConfigMgr.h"
#include "OrderText.h"
#include "scribex.h"
#include "HttpComm.h"
#include "TradeConst.h"
#include "UISettingMgr.h"


// Adds one body field to the code to tell variants of a request apart: 903001 with para_id 7 gives
// "903001_7". For 600100 and 600200 the query_id alone is the section name.
std::string CSimulateMgr::SecondSection(const CReqJsonPacket& req) {
  const std::string& code = req.m_strExchCode;
  if (code == "600100" || code == "600200") return req.GetBodyString("query_id");
  if (code == "903001") return code + "_" + req.GetBodyString("para_id");
  return code + "_" + req.GetBodyString("oper_flag");
}

std::string CSimulateMgr::GetRspBody(const std::string& section) const {
  std::string file = ZYNS::ui_setting_mgr.GetSettingPath() + trade_const::kSimulateFolder.GetString() + "\\" +
                     trade_const::kSimulateData.GetString();
  ZYNS::CConfigMgr cfg;
  cfg.Load(file, section);
  return cfg.GetProperty("rsp_body", "");
}

// The section named by the code alone wins; the second one counts only while the first has no
// rsp_body. An empty rsp_body equals a missing one, and answer is untouched on -1.
int CSimulateMgr::GetSimRsp(const CReqJsonPacket& req, std::string& answer) const {
  std::string body = GetRspBody(req.m_strExchCode);
  if (body.empty()) body = GetRspBody(SecondSection(req));
  if (body.empty()) return -1;
  answer = body;
  return 0;
}

// ---- offline start and the simulated reports ----


std::string CSimulateMgr::GetBrcFolder() {
  return ZYNS::ui_setting_mgr.GetSettingPath() + trade_const::kSimulateFolder.GetString() + "\\Brc\\";
}

void CSimulateMgr::StartOffline() {
  // Folder and number generators are set before each Start, because the new threads may use them
  // at once and the setters take no lock.
  gSimBrcProvider.SetFolder(GetBrcFolder());
  gSimBrcProvider.Start();
  gOrderHandlerSim.InitSeqNum();
  gOrderHandlerSim.Start();
}

void CSimulateMgr::Clear() {
  gSimBrcProvider.Clear();
  gOrderHandlerSim.Clear();
}

namespace {
bool IsDeferKind(int kind) { return kind >= 3 && kind <= 7; }

std::string NowText() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char buf[32];
  snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond);
  return buf;
}
}  // namespace

void CSimulateMgr::FillOrderPacket(CBroadcastPacket& p, const OrderInfo& o, const std::string& code,
                                   const std::string& msg) {
  p.SetValue("buyOrSell", global_func::GetBSCode(o.tradeType.nDirection));
  if (IsDeferKind(o.tradeType.nKind)) p.SetValue("offSetFlag", global_func::GetDeferKindCode(o.tradeType.nKind));
  p.SetValue("instID", o.insInfo.strCode);
  p.SetValue("price", o.dPrice);
  p.SetValue("amount", o.nAmount);
  p.SetValue("orderNo", o.strOrderNo);
  p.SetValue("localOrderNo", o.strLocalOrderNo);
  p.SetValue("applyTime", o.strApplyTime);
  p.SetValue("remainAmount", o.nRemainAmount);
  p.SetValue("status", o.strStatus);
  p.SetValue("RspMsg", msg);
  p.SetValue("RspCode", code);
}

void CSimulateMgr::FillMatchPacket(CBroadcastPacket& p, const MatchInfo& m) {
  p.SetValue("buyOrSell", global_func::GetBSCode(m.tradeType.nDirection));
  if (IsDeferKind(m.tradeType.nKind)) p.SetValue("offsetFlag", global_func::GetDeferKindCode(m.tradeType.nKind));
  if (m.tradeType.nKind == 9) p.SetValue("middleFlag", "1");
  p.SetValue("instID", m.insInfo.strCode);
  p.SetValue("price", m.dPrice);
  p.SetValue("amount", m.nAmount);
  p.SetValue("orderNo", m.strOrderNo);
  p.SetValue("localOrderNo", m.strLocalOrderNo);
  p.SetValue("matchTime", m.strMatchTime);
  p.SetValue("matchNo", m.strMatchNo);
}

// The handler runs on the caller's thread, and from Pass with m_mutex held: it may call AddOrder
// but not GetCount, which would lock the same mutex again. Kinds without a case go to the defer
// handler.
void CSimulateMgr::SimulateOrder(const OrderInfo& order, const std::string& code, const std::string& msg) {
  CBroadcastPacket p;
  FillOrderPacket(p, order, code, msg);
  switch (order.tradeType.nKind) {
    case 1: gBroadcastHandler.onRecvSpotOrder(p); break;
    case 2: gBroadcastHandler.onRecvForwardOrder(p); break;
    case 8: gBroadcastHandler.onRecvDeferDeliveryAppOrder(p); break;
    case 9: gBroadcastHandler.onRecvMiddleAppOrder(p); break;
    default: gBroadcastHandler.onRecvDeferOrder(p); break;
  }
}

// The part shared with the order is copied in one assignment through the base class. Kinds 8 and 9
// use the same match handler; the middleFlag from FillMatchPacket marks kind 9.
void CSimulateMgr::SimulateMatch(const OrderInfo& order, const std::string& matchNo) {
  MatchInfo m;
  static_cast<OrderCommon&>(m) = order;
  m.strLocalOrderNo = order.strLocalOrderNo;
  m.strOrderNo = order.strOrderNo;
  m.strMatchNo = matchNo;
  m.strMatchTime = NowText();
  CBroadcastPacket p;
  FillMatchPacket(p, m);
  const int kind = order.tradeType.nKind;
  if (kind == 8 || kind == 9)
    gBroadcastHandler.onRecvRtnDeferDeliveryAppMatch(p);
  else if (kind == 1)
    gBroadcastHandler.onRecvRtnSpotMatch(p);
  else if (kind == 2)
    gBroadcastHandler.onRecvRtnForwardMatch(p);
  else
    gBroadcastHandler.onRecvRtnDeferMatch(p);
}

void CSimulateMgr::SimulateCancel(const OrderInfo& order) {
  CBroadcastPacket p;
  p.SetValue("instID", order.insInfo.strCode);
  p.SetValue("orderNo", order.strOrderNo);
  p.SetValue("localOrderNo", order.strLocalOrderNo);
  switch (order.tradeType.nKind) {
    case 1: gBroadcastHandler.onRecvRtnSpotOrderCancel(p); break;
    case 2: gBroadcastHandler.onRecvRtnForwardOrderCancel(p); break;
    case 8: gBroadcastHandler.onRecvRtnDeferDeliveryAppOrderCancel(p); break;
    case 9: gBroadcastHandler.onRecvRtnMiddleAppOrderCancel(p); break;
    default: gBroadcastHandler.onRecvRtnDeferOrderCancel(p); break;
  }
}

// ---- the packet-file provider ----

void CSimBrcProvider::Fetch(std::string& out) {
  // The pause comes before the lock, so the provider thread can keep queueing meanwhile. With an
  // empty queue, out keeps the caller's text.
  Sleep(500);
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_queue.empty()) return;
  out = m_queue.front();
  m_queue.pop_front();
}

size_t CSimBrcProvider::GetQueueSize() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_queue.size();
}

void CSimBrcProvider::Clear() {
  SXL_LOG("sys", 4, "等待结束,line:%d,func:%s", __LINE__, "CSimBrcProvider::Clear");
  // Stop must come before the lock: the thread takes m_mutex while scanning, so waiting for it
  // with the mutex held could hang. Once it has ended, m_seqNos needs no lock.
  Stop(INFINITE);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
  }
  m_seqNos.clear();
  SXL_LOG("sys", 4, "完成结束,line:%d,func:%s", __LINE__, "CSimBrcProvider::Clear");
}

// Lines are decoded just to read seqNo; the queue gets the raw text. A line without seqNo is
// queued again at every scan, while a known seqNo is skipped until Clear, so a growing file
// delivers only its new numbered lines.
void CSimBrcProvider::QueueFile(const std::string& path) {
  ZYNS::CConfigMgr2 cfg;
  if (cfg.Load(path.c_str(), "") != 0) return;
  std::vector<std::string> lines;
  cfg.GetSection(lines, "");
  std::lock_guard<std::mutex> lock(m_mutex);
  for (const std::string& line : lines) {
    if (IsPlanStop()) break;
    CBroadcastPacket p;
    p.Decode(line.c_str(), static_cast<int>(line.size()));
    std::string seq;
    p.GetValue("seqNo", seq);
    if (!seq.empty()) {
      if (std::find(m_seqNos.begin(), m_seqNos.end(), seq) != m_seqNos.end()) continue;
      m_seqNos.push_back(seq);
    }
    m_queue.push_back(line);
  }
}

// The folder must end with a backslash, as names are appended directly. The extension test is
// case-sensitive: a.dat is read, a.DAT is not.
void CSimBrcProvider::Scan(const std::string& folder) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((folder + "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = fd.cFileName;
    if (name == "." || name == "..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      Scan(folder + name + "\\");
      continue;
    }
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.compare(dot, std::string::npos, ".dat") == 0) QueueFile(folder + name);
  } while (!IsPlanStop() && FindNextFileA(h, &fd));
  FindClose(h);
}

void CSimBrcProvider::Run() {
  while (!IsPlanStop()) {
    bool full;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // At 100 or more waiting texts the backlog is dropped and this round does not scan; at 99
      // the scan still runs and may take the queue past 100.
      full = m_queue.size() > 99;
      if (full) m_queue.clear();
    }
    if (!full) Scan(m_strFolder);
    Sleep(200);
  }
}

// ---- the simulated orders ----

void COrderHandlerSim::InitSeqNum() {
  const char* starts[] = {"10000", "20000", "30000"};
  for (int i = 0; i < 3; ++i) m_seq[i].Init(8, 10, 1, starts[i]);
}

void COrderHandlerSim::AddOrder(const OrderInfo& order) {
  std::lock_guard<std::mutex> lock(m_incomingMutex);
  m_incoming.push_back(order);
}

size_t COrderHandlerSim::GetCount() {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::lock_guard<std::mutex> in(m_incomingMutex);
  return m_orders.size() + m_incoming.size();
}

void COrderHandlerSim::Clear() {
  SXL_LOG("sys", 4, "等待结束,line:%d,func:%s", __LINE__, "COrderHandlerSim::Clear");
  Stop(INFINITE);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_orders.clear();
    std::lock_guard<std::mutex> in(m_incomingMutex);
    m_incoming.clear();
  }
  SXL_LOG("sys", 4, "完成结束,line:%d,func:%s", __LINE__, "COrderHandlerSim::Clear");
}

// Moves an order by at most one state per pass. Amount 5 without a status is reported as "1" in
// the first pass, "o" in the second and "c" with its match in the third, then leaves the list.
// Amount 31 ends in an error, and 32 stays at "o".
void COrderHandlerSim::Pass() {
  std::lock_guard<std::mutex> lock(m_mutex);
  {
    // This lock is released before reports go out, so AddOrder works even from a handler during a
    // pass. splice moves the nodes and leaves m_incoming empty.
    std::lock_guard<std::mutex> in(m_incomingMutex);
    for (OrderInfo& o : m_incoming) {
      if (o.strLocalOrderNo.empty()) o.strLocalOrderNo = m_seq[0].Next();
      if (o.strOrderNo.empty()) o.strOrderNo = m_seq[1].Next();
      if (o.nRemainAmount == 0) o.nRemainAmount = o.nAmount;
    }
    m_orders.splice(m_orders.end(), m_incoming);
  }
  // A stop request cuts short only the thread's own passes; a direct call to Pass still walks the
  // whole list.
  for (auto it = m_orders.begin(); it != m_orders.end() && !(m_bInRun && IsPlanStop());) {
    OrderInfo& o = *it;
    bool remove = false;
    const std::string status = o.strStatus;
    if (status.empty()) {
      o.strStatus = "1";
      CSimulateMgr::SimulateOrder(o, "RSP000000", "报入二级系统成功");
    } else if (status == "1") {
      if (o.nAmount == 31) {
        o.strStatus = "2";
        CSimulateMgr::SimulateOrder(o, "00000001", "模拟正在申报后出错");
        remove = true;
      } else {
        o.strStatus = "o";
        CSimulateMgr::SimulateOrder(o, "RSP000000", "报入一级系统成功");
      }
    } else if (status == "o") {
      if (o.nAmount == 31) {
        o.strStatus = "2";
        CSimulateMgr::SimulateOrder(o, "00000002", "模拟报入一级系统后出错");
        remove = true;
      } else if (o.nAmount != 32) {
        o.strStatus = "c";
        o.nRemainAmount = 0;
        CSimulateMgr::SimulateOrder(o, "RSP000000", "已成交");
        CSimulateMgr::SimulateMatch(o, m_seq[2].Next());
        remove = true;
      }
    } else if (status == "d") {
      CSimulateMgr::SimulateCancel(o);
      CSimulateMgr::SimulateOrder(o, "RSP000000", "已撤销");
      remove = true;
    }
    it = remove ? m_orders.erase(it) : std::next(it);
  }
}

void COrderHandlerSim::Run() {
  m_bInRun = true;
  while (!IsPlanStop()) {
    Pass();
    // Twenty naps of 50 ms make up the one-second pause, so a stop is noticed within about 50 ms.
    for (int i = 0; i < 20 && !IsPlanStop(); ++i) Sleep(50);
  }
  m_bInRun = false;
}
