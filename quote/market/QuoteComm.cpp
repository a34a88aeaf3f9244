/*
 * Runs the quote connection: frames and numbers requests, logs in, and hands what arrives to the
 * stores and windows. A received packet is passed by a blocking message to the message window,
 * whose thread calls HandRecvData, which splits it and gives the parts to HandOne. The login
 * answer triggers the market requests, and the first market answer restores the subscriptions and
 * allows heartbeats. Replies find their window through the request index written by SendReq,
 * pushes through the push routes. One lock guards the index table and another keeps packets whole
 * on the wire.
 */
#include "QuoteComm.h"

#include <SystemInfo.h>
#include <GlobalMsg.h>
#include <UISettingMgr.h>
#include <scribex.h>

#include <string>
#include <vector>

#include "MarketData.h"
#include "QuoteDataMgr.h"
#include "ReqHandleData.h"
#include "RspHandleData.h"
#include "ZYQuote.h"

namespace {
const char kSettingsFile[] = "quote_login.ini";
// 16777216 bytes, used when the settings file has no limit or holds 0.
const UINT kDefaultMaxBody = 16u * 1024u * 1024u;

// A dump of a packet in the traffic log's form; the login's password is zeroed first.
void DumpPacket(const char* what, const BYTE* packet, UINT len) {
  if (!sxl_enabled("quote_comm", 4)) return;
  // The masking works on a copy, because the packet itself still has to be sent with its password.
  std::string copy((const char*)packet, len);
  // The length test guarantees that the password field lies inside the copy before it is
  // overwritten.
  if (len >= QPACKET_HEAD + LOGIN_BODY && QGetU16(packet + QPACKET_HEAD) == QT_LOGIN)
    memset(&copy[QPACKET_HEAD + LOGIN_PWD_AT], 0, LOGIN_PWD_LEN);
  std::string now = sxl_now_text();
  sxl_write("quote_comm", 4, "[%s]%s[size:%d]\r\n%s\r\n\r\n", now.c_str(), what, (int)len,
            sxl_hex_text(copy.data(), copy.size()));
}
}  // namespace

CQuoteComm::CQuoteComm()
    : ZYNS::CLongComm(this), m_cNextIndex(1), m_hMsgWnd(nullptr), m_bInitMarket(false), m_bLogin(false), m_uKeySerial(0) {
  SetMaxBodySize(kDefaultMaxBody);
}

CQuoteComm::~CQuoteComm() {
  // The connection's threads call back into this object: they end before it goes.
  m_hMsgWnd = nullptr;
  // The window handle was cleared first, so callbacks that begin while the threads are being
  // stopped send nothing. A blocking send to a window of the very thread that waits here could
  // hold up both.
  Stop();
  StopRecvDataRouteThread();
  StopStatNotifyThread();
  Clear();
}

void CQuoteComm::GetHeadFlag(const char*& flag, int& flagLen, int& restLen) {
  // Four flag bytes and four length bytes make up the QPACKET_HEAD of 8.
  flag = "2010";
  flagLen = 4;
  restLen = 4;
}

UINT CQuoteComm::GetRecvSize(const ZYNS::COMM_BUF& head) {
  const BYTE* p = head.GetBuf();
  if (!p || head.GetBufSize() < QPACKET_HEAD || memcmp(p, "2010", 4) != 0) return 0;
  // The length is little-endian: the bytes 14 00 00 00 after the flag give a body of 20.
  return QGetU32(p + 4);
}

std::string CQuoteComm::ReadSettings() {
  std::string path = ZYNS::ui_setting_mgr.GetQuoteCfgPath() + kSettingsFile;
  char pwd[LOGIN_PWD_LEN] = {};
  // A value too long for the buffer is cut by the API to LOGIN_PWD_LEN - 1 characters and a NUL.
  GetPrivateProfileStringA("login", "password", "", pwd, sizeof pwd, path.c_str());
  UINT maxBody = GetPrivateProfileIntA("comm", "max_body_size", (int)kDefaultMaxBody, path.c_str());
  if (maxBody == 0) maxBody = kDefaultMaxBody;
  // The connection and the response parser get the same limit, so a changed setting applies to
  // both.
  SetMaxBodySize(maxBody);
  CRspHandleData::SetMaxPayload(maxBody);
  std::string r = pwd;
  // Wipes the stack buffer; the returned string is the caller's to wipe, as SendLogin does after
  // building its request.
  SecureZeroMemory(pwd, sizeof pwd);
  return r;
}

bool CQuoteComm::SendLogin() {
  // A new connection's state starts here, before any of its answers is read: the state
  // messages come later on their own thread.
  m_bLogin = false;
  m_bInitMarket = false;
  SXL_LOG("sys", 4, "发送行情登陆请求");
  std::string pwd = ReadSettings();
  // An empty password is logged, but the login request is sent all the same.
  if (pwd.empty()) SXL_LOG("sys", 1, "未设置行情登录密码:%s", kSettingsFile);
  CReqHandleData req(nullptr);
  req.S_0x102(ZYNS::GetComputerUnique(), pwd.c_str());
  SecureZeroMemory(pwd.data(), pwd.size());
  return SendReq(&req, 1, (UINT)-1) == 1;
}

bool CQuoteComm::SendHello() {
  // Both flags are cleared by SendLogin, so after a reconnect heartbeats pause until the login and
  // a market answer have come in again.
  if (!m_bLogin || !m_bInitMarket) return false;
  SXL_LOG("sys", 4, "发送行情心跳包");
  CReqHandleData req(nullptr);
  req.S_0x905();
  if (IsTestMode()) return true;
  // The heartbeat bypasses SendReq, and so its logging, but takes the same lock so that it cannot
  // land in the middle of another packet.
  ZYNS::CAutoLock lock(m_csSend.Get());
  return SendData(req, 500) == 1;
}

void CQuoteComm::DoCommConnectStatChanger(ZYNS::E_COMM_CONNECT_STAT stat) {
  // A late message of an ended connection leaves the state of a newer one alone.
  if (stat != ZYNS::COMM_STAT_CONNECTED && stat != ZYNS::COMM_STAT_CONNECTING && !IsWorking()) {
    m_bLogin = false;
    m_bInitMarket = false;
  }
  SendToMsgWnd(sys_stat_change, 0, 0);
}

void CQuoteComm::DoCommRecvData(const ZYNS::COMM_BUF& packet) {
  // Passing the packet's address works because SendMessage returns only after the window has
  // handled the message; a posted message could outlive the packet.
  SendToMsgWnd(comm_rsp_data, (WPARAM)&packet, 0);
}

void CQuoteComm::DoRetryConnectBegin() { SendToMsgWnd(sm_uMsgQuoteComm, 0, 0); }

void CQuoteComm::SendToMsgWnd(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The handle is read once, so the test and the send use the same window even if another thread
  // changes it in between.
  HWND wnd = m_hMsgWnd;
  if (msg && wnd && IsWindow(wnd)) SendMessageA(wnd, msg, wParam, lParam);
}

BYTE CQuoteComm::GeneratedReqIndex(HWND wnd, UINT value, UINT& key) {
  // Indexes run from 1 to 126 and then start again at 1. A reused index takes over the existing
  // entry, so the window and value of the earlier request are replaced. The key keeps counting up
  // independently of the index.
  ZYNS::CAutoLock lock(m_csIndex.Get());
  BYTE index = m_cNextIndex;
  ReqFlag*& flag = m_reqFlags[index];
  if (!flag) flag = new ReqFlag{index, nullptr, 0};
  flag->hWnd = wnd;
  flag->value = value;
  m_cNextIndex = index >= 126 ? 1 : (BYTE)(index + 1);
  key = ++m_uKeySerial;
  return index;
}

int CQuoteComm::SendReq(CReqHandleData* req, int send, UINT value) {
  if (!req || !req->HasReqData()) return 0;
  BYTE* body = req->GetReqData();
  WORD type = QGetU16(body);
  // Heartbeats and compressed bodies, and bodies shorter than the body head, go out without an
  // index or key.
  if (type != QT_HELLO && type != QT_COMPRESSED && req->GetReqLen() >= QH_SIZE) {
    UINT key = 0;
    body[QH_INDEX] = GeneratedReqIndex(req->GetReqWnd(), value, key);
    QPutU32(body + QH_KEY, key);
  }
  // With send 0 the request is numbered and registered but not written, and the result is 0.
  if (!send) return 0;
  return SendReq(*req);
}

int CQuoteComm::SendReq(const ZYNS::COMM_BUF& packet) {
  if (IsTestMode()) return 1;
  if (packet.GetBufSize() == 0) return 0;
  ChangerReqData(packet.GetBuf(), packet.GetBufSize());
  // Held for the whole write, so that packets from different threads cannot mix on the connection.
  ZYNS::CAutoLock lock(m_csSend.Get());
  return SendData(packet, 500) == 1 ? 1 : 0;
}

void CQuoteComm::ChangerReqData(const BYTE* packet, UINT len) {
  WORD type = len >= QPACKET_HEAD + 2 ? QGetU16(packet + QPACKET_HEAD) : 0;
  SXL_LOG("quote", 3, "行情发送请求,交易码:0x%X,数据长度:%d", (unsigned)type, (int)len);
  DumpPacket("发送请求", packet, len);
}

void CQuoteComm::HandRecvData(WPARAM wParam, LPARAM) {
  const ZYNS::COMM_BUF* packet = (const ZYNS::COMM_BUF*)wParam;
  // A packet with nothing behind its head has no type to read and is dropped.
  if (!packet || packet->GetBufSize() <= QPACKET_HEAD) return;
  const BYTE* raw = packet->GetBuf();
  UINT len = packet->GetBufSize();
  CRspHandleData rsp{st_packet_view(*packet)};
  if (sxl_enabled("quote", 3)) {
    std::string text;
    char item[64];
    for (int i = 0; i < rsp.GetCount(); ++i) {
      ASK_DATA_EX m = rsp.GetAt(i);
      UINT key = m.nLen >= 8 ? QGetU32(m.pData + QH_KEY) : 0;
      snprintf(item, sizeof item, "%s0x%X[key:%X][size:%d]", i ? "," : "", (unsigned)QGetU16(m.pData), key, m.nLen);
      text += item;
    }
    sxl_write("quote", 3, "行情接收响应,交易码:0x%X,数据长度:%d,子交易码:%s", (unsigned)QGetU16(raw + QPACKET_HEAD),
              (int)len, text.c_str());
  }
  DumpPacket("接收响应", raw, len);
  // An exception ends the handling of this packet, including the sub-messages not yet reached, but
  // does not leave the window's message handler.
  try {
    for (int i = 0; i < rsp.GetCount(); ++i) HandOne(rsp.GetAt(i));
  } catch (...) {
    SXL_LOG("sys", 3, "收到行情数据解析出错");
  }
}

void CQuoteComm::HandOne(const ASK_DATA_EX& msg) {
  switch (QGetU16(msg.pData)) {
    case QT_LOGIN:
      HandLoginAnswer(msg);
      break;
    case QT_AFTER_LOGIN:
      break;
    case QT_INIT_MARKET:
      SXL_LOG("sys", 3, "市场初始化请求返回");
      HandMarketAnswer(msg, false);
      break;
    case QT_INIT_ONE_MARKET: {
      SXL_LOG("sys", 3, "单个市场初始化返回");
      int s = msg.nLen >= QH_SIZE ? QGetI16(msg.pData + QH_COUNT) : 0;
      // The answer is 132 bytes plus 32 per record, with at least one record counted: a count of 3
      // needs 228 bytes, a count of 0 needs 164.
      if (msg.nLen != 132 + 32 * std::max(s, 1)) {
        SXL_LOG("sys", 3, "单个市场初始化响应数据长度错误");
        break;
      }
      HandMarketAnswer(msg, true);
      break;
    }
    case QT_PUSH:
    case QT_SHORT_PUSH:
      SendSubscription(msg);
      break;
    default:
      RouteReply(msg);
      break;
  }
}

void CQuoteComm::HandLoginAnswer(const ASK_DATA_EX& msg) {
  m_bLogin = true;
  // The text starts at offset 24 and may lack a NUL, so its length is bounded by the end of the
  // message.
  if (msg.nLen > 24 && QGetI32(msg.pData + 20) > 0) {
    std::string id((const char*)msg.pData + 24, strnlen((const char*)msg.pData + 24, (size_t)msg.nLen - 24));
    SXL_LOG("sys", 3, "客户id:%s", id.c_str());
  }
  SXL_LOG("sys", 3, "成功登陆行情服务,开始发送市场初始化请求");
  SendSimple(&CReqHandleData::S_0x101);
  SendSimple(&CReqHandleData::S_0x902);
}

bool CQuoteComm::SendSimple(void (CReqHandleData::*build)()) {
  CReqHandleData req(nullptr);
  (req.*build)();
  return SendReq(&req, 1, (UINT)-1) == 1;
}

void CQuoteComm::HandMarketAnswer(const ASK_DATA_EX& msg, bool oneMarket) {
  if (oneMarket)
    GetMarketData()->InitOneMarket(msg.pData, msg.nLen);
  else
    GetMarketData()->InitAllMarket(msg.pData, msg.nLen);
  // The exchange returns the old value, so the resubscription happens once per login even if
  // several market answers follow. The store is filled before the flag is set and the window told.
  bool first = !m_bInitMarket.exchange(true);
  if (first) Resubscribe();
  SendToMsgWnd(init_market, oneMarket ? 1 : 0, 0);
}

void CQuoteComm::Resubscribe() {
  // Each subscription replaces the server's set: the routes are sent whole again.
  if (!GetPushWndRoute(QT_PUSH)->IsEmpty()) SendSimple(&CReqHandleData::S_0xA01);
  if (!GetPushWndRoute(QT_SHORT_PUSH)->IsEmpty()) SendSimple(&CReqHandleData::S_0xA02);
}

void CQuoteComm::RouteReply(const ASK_DATA_EX& msg) {
  if (msg.nLen < QH_SIZE) {
    SXL_LOG("quote", 1, "应答数据长度不足,交易码:0x%X,数据长度:%d", (unsigned)QGetU16(msg.pData), msg.nLen);
    return;
  }
  if (QGetU16(msg.pData) == QT_REALTIME) {
    std::vector<ASK_DATA_EX> records;
    DataParsing::ParsingRealTimeBody(msg.pData, msg.nLen, records);
    // The records that could be parsed are stored and announced before the count is checked; a
    // wrong count holds back just the reply to the asking window.
    for (const ASK_DATA_EX& r : records) GetQuoteDataMgr()->SetData(r);
    SendToMsgWnd(update_stock, 0, 0);
    if (!DataParsing::CheckRealTimeCount(msg.pData, msg.nLen, records.size())) return;
  } else if (!DataParsing::CheckReplyCount(msg.pData, msg.nLen)) {
    // the asking window still learns that its answer came, so that it may ask again
    std::vector<BYTE> empty = DataParsing::EmptyReplyOf(msg.pData, msg.nLen);
    if (!empty.empty()) DeliverReply(empty.data());
    return;
  }
  DeliverReply(msg.pData);
}

void CQuoteComm::DeliverReply(const BYTE* body) {
  HWND wnd = nullptr;
  UINT value = 0;
  {
    // Window and value are copied under the lock, which is released before the blocking send.
    // Otherwise other threads could not number requests until the window had finished. The entry
    // stays in the table until its index is reused or Clear runs.
    ZYNS::CAutoLock lock(m_csIndex.Get());
    auto it = m_reqFlags.find(body[QH_INDEX]);
    if (it == m_reqFlags.end()) return;
    wnd = it->second->hWnd;
    value = it->second->value;
  }
  // Going through LONG keeps the sign where LPARAM is 64 bits wide: (UINT)-1 arrives as -1, not as
  // 4294967295.
  if (wnd && IsWindow(wnd)) SendMessageA(wnd, rsp_data, (WPARAM)body, (LPARAM)(LONG)value);
}

int CQuoteComm::SendSubscription(const ASK_DATA_EX& msg) {
  WORD type = msg.nLen >= 2 ? QGetU16(msg.pData) : 0;
  CPushWndRoute* route = GetPushWndRoute(type);
  if (!route) return 0;
  std::map<HWND, UINT> wnds;
  if (type == QT_PUSH) {
    std::vector<ASK_DATA_EX> records;
    DataParsing::ParsingRealTimeBody(msg.pData, msg.nLen, records);
    for (const ASK_DATA_EX& r : records) {
      // GetWnds replaces the content of wnds, so windows of the previous record do not carry over.
      // A window subscribed to several of the contracts gets one message per record, with the
      // record in lParam.
      route->GetWnds(st_code_info::Read(r.pData).GetCode(), wnds);
      for (auto& kv : wnds)
        if (IsWindow(kv.first)) SendMessageA(kv.first, rsp_data, (WPARAM)msg.pData, (LPARAM)r.pData);
    }
    return 1;
  }
  if (!DataParsing::CheckReplyCount(msg.pData, msg.nLen)) return 1;
  int n = QGetI16(msg.pData + QH_COUNT);
  for (int i = 0; i < n; ++i) {
    // Records follow the 20-byte body head in steps of 32, so record 2 starts at offset 84. The
    // count check above has to pass before these offsets are read.
    route->GetWnds(st_code_info::Read(msg.pData + QH_SIZE + 32 * i).GetCode(), wnds);
    for (auto& kv : wnds) {
      if (!IsWindow(kv.first)) continue;
      SendMessageA(kv.first, rsp_data, (WPARAM)msg.pData, (LPARAM)msg.pData);
      return 1;
    }
  }
  return 1;
}

void CQuoteComm::TestCommRecvData(const ZYNS::COMM_BUF& packet, HWND wnd) {
  CRspHandleData rsp{st_packet_view(packet)};
  for (int i = 0; i < rsp.GetCount(); ++i) {
    ASK_DATA_EX m = rsp.GetAt(i);
    WORD type = QGetU16(m.pData);
    if (type == QT_INIT_MARKET) {
      SXL_LOG("sys", 3, "市场初始化请求返回");
      GetMarketData()->InitAllMarket(m.pData, m.nLen);
      continue;
    }
    if (type == QT_INIT_ONE_MARKET) {
      SXL_LOG("sys", 3, "单个市场初始化返回");
      GetMarketData()->InitOneMarket(m.pData, m.nLen);  // applied only when it holds its records
      continue;
    }
    // The stores are updated even without a live window; just the messages depend on it.
    bool live = wnd && IsWindow(wnd);
    if (type == QT_PUSH) {
      std::vector<ASK_DATA_EX> records;
      DataParsing::ParsingRealTimeBody(m.pData, m.nLen, records);
      for (const ASK_DATA_EX& r : records)
        if (live) SendMessageA(wnd, rsp_data, (WPARAM)m.pData, (LPARAM)r.pData);
      continue;
    }
    if (m.nLen < QH_SIZE) continue;
    if (type == QT_REALTIME) {
      std::vector<ASK_DATA_EX> records;
      DataParsing::ParsingRealTimeBody(m.pData, m.nLen, records);
      for (const ASK_DATA_EX& r : records) GetQuoteDataMgr()->SetData(r);
      if (!DataParsing::CheckRealTimeCount(m.pData, m.nLen, records.size())) continue;
    } else if (!DataParsing::CheckReplyCount(m.pData, m.nLen)) {
      continue;
    }
    // No request index is looked up here, so -2 takes the place of the value the asker would have
    // registered.
    if (live) SendMessageA(wnd, rsp_data, (WPARAM)m.pData, (LPARAM)-2);
  }
}

void CQuoteComm::Clear() {
  // The next index is not reset; GeneratedReqIndex creates missing entries again as they are
  // needed.
  ZYNS::CAutoLock lock(m_csIndex.Get());
  for (auto& kv : m_reqFlags) delete kv.second;
  m_reqFlags.clear();
}
