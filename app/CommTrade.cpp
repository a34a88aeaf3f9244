#include "CommTrade.h"

#include <cstring>

#include "AppCfg.h"
#include "CharsetConvert.h"
#include "TextHelper.h"
#include "scribex.h"

CCommTrade* comm_trade = nullptr;

CCommTrade::CCommTrade(int mode) : ZYNS::CSocket(mode) { SetServer("127.0.0.1", kDefaultPort); }

int CCommTrade::GetRecvSize(const BYTE* head) {
  const uint32_t v = (uint32_t(head[0]) << 24) | (uint32_t(head[1]) << 16) | (uint32_t(head[2]) << 8) | uint32_t(head[3]);
  return static_cast<int32_t>(v);
}

void CCommTrade::SetServer(const char* addr, WORD port) {
  m_server = ZYNS::ST_SERVER_INFO();
  std::strncpy(m_server.ip, addr ? addr : "", sizeof m_server.ip - 1);
  m_server.port = port;
}

int CCommTrade::QueryBulletinList(st_bulletin_list_req& req, st_bulletin_list_rsp& rsp, const char* code, int timeout) {
  req.topid = code;
  CReqJsonPacket request(code);
  bulletin::WriteRequest(request, req);
  CRspJsonPacket reply;
  const int result = SendData(request, reply, timeout);
  bulletin::ReadReply(reply, rsp);
  return result;
}

int CCommTrade::QueryBulletinDetail(st_bulletin_detail_req& req, st_bulletin_detail& rsp, const char* code,
                                    int timeout) {
  req.topid = code;
  CReqJsonPacket request(code);
  bulletin::WriteRequest(request, req);
  CRspJsonPacket reply;
  const int result = SendData(request, reply, timeout);
  bulletin::ReadReply(reply, rsp);
  return result;
}

int CCommTrade::SendData(CReqJsonPacket& req, CRspJsonPacket& rsp, int timeout) {
  const char* json = req.Json().GetJson();
  const std::string text = json ? json : "";
  const uint32_t total = static_cast<uint32_t>(4 + text.size() + 1);
  std::vector<BYTE> buf(total);
  buf[0] = BYTE(total >> 24);
  buf[1] = BYTE(total >> 16);
  buf[2] = BYTE(total >> 8);
  buf[3] = BYTE(total);
  std::memcpy(buf.data() + 4, text.c_str(), text.size() + 1);

  if (!Connect(m_server, m_nConnectTimeout)) return -1;
  SXL_LOG("sys", 3, "公告请求报文:%s", text.c_str());
  if (Send(GetSafeSocket(), buf.data(), total, timeout) != total) {
    Close();
    return -1;
  }
  std::vector<char> body;
  if (!RecvReply(body, timeout)) {
    Close();
    return -1;
  }
  ZYNS::CCharsetConvert conv(body.data(), ZYNS::CCharsetConvert::TYPE_UTF8);
  const char* gbk = conv.Ansi();
  const int decoded = rsp.Decode(gbk);
  if (decoded == -1) {
    SXL_LOG("sys", 1, "响应Json数据为空");
  } else if (decoded != 0) {
    SXL_LOG("sys", 1, "响应Json解析失败,%s", gbk);
  }
  if (decoded != 0) {
    Close();
    return -1;
  }
  SXL_LOG("sys", 3, "公告返回报文:%s", gbk);
  Close();
  return 0;
}

bool CCommTrade::RecvAll(BYTE* buf, UINT len, LONG start, int timeout) {
  UINT got = 0;
  while (got < len) {
    const int left = timeout - static_cast<int>(win_clock() - start);
    if (left <= 0 || Check(GetSafeSocket(), 1, left) != 1) {
      RecordError(ERR_RECV_TIMEOUT, 0, __LINE__, "CCommTrade::RecvReply");
      return false;
    }
    const UINT n = Recv(GetSafeSocket(), buf + got, len - got);
    if (n == 0) {
      RecordError(ERR_RECV, 0, __LINE__, "CCommTrade::RecvReply");
      return false;
    }
    got += n;
  }
  return true;
}

bool CCommTrade::RecvReply(std::vector<char>& body, int timeout) {
  const LONG start = win_clock();
  const int head_size = GetHeadSize();
  std::vector<BYTE> head(head_size);
  if (!RecvAll(head.data(), static_cast<UINT>(head_size), start, timeout)) return false;
  const int len = GetRecvSize(head.data());
  // A head that counts no body, or more than the cap, is refused before anything is allocated.
  if (len <= head_size || len - head_size > m_nMaxReply) {
    RecordError(ERR_RECV, 0, __LINE__, "CCommTrade::RecvReply");
    return false;
  }
  const UINT body_len = static_cast<UINT>(len - head_size);
  body.assign(body_len + 1, 0);
  return RecvAll(reinterpret_cast<BYTE*>(body.data()), body_len, start, timeout);
}

void CreateCommTrade() {
  if (comm_trade) return;
  comm_trade = new CCommTrade(0);
  const COtherCfg* item = app_cfg_mgr ? app_cfg_mgr->GetOtherCfg(3) : nullptr;
  if (!item) return;
  const std::string addr = item->GetAttrib("addr", "127.0.0.1");
  const LONG port = ZYNS::StringToInt(item->GetAttrib("port", "15300").c_str());
  comm_trade->SetServer(addr.c_str(), port > 0 && port < 65536 ? static_cast<WORD>(port) : WORD(CCommTrade::kDefaultPort));
  const LONG cap = ZYNS::StringToInt(item->GetAttrib("max_reply", "1048576").c_str());
  if (cap > 0) comm_trade->SetMaxReply(cap);
}

void DeleteCommTrade() {
  delete comm_trade;
  comm_trade = nullptr;
}
