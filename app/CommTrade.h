// The bulletin client: one blocking TCP exchange per query with the bulletin server (a 4-byte
// big-endian head counting the whole packet, compact JSON, a closing NUL). UI thread only;
// every call blocks for the whole exchange.
#pragma once
#include <string>
#include <vector>

#include "BulletinPacket.h"
#include "Socket.h"

class CCommTrade : public ZYNS::CSocket {
 public:
  enum { kDefaultPort = 15300, kConnectTimeout = 3000, kReplyTimeout = 5000, kDefaultMaxReply = 1 << 20 };

  explicit CCommTrade(int mode = 0);
  ~CCommTrade() override = default;

  virtual int GetHeadSize() { return 4; }
  // The head as a big-endian signed 32-bit number.
  virtual int GetRecvSize(const BYTE* head);

  // The endpoint (no proxy), the connect limit and the largest reply the client takes.
  void SetServer(const char* addr, WORD port);
  void SetConnectTimeout(int ms) { m_nConnectTimeout = ms; }
  void SetMaxReply(int bytes) { m_nMaxReply = bytes; }
  const ZYNS::ST_SERVER_INFO& GetServer() const { return m_server; }

  // The request's topid := code; the reply is decoded into rsp whatever the exchange gave.
  // The result of SendData.
  int QueryBulletinList(st_bulletin_list_req& req, st_bulletin_list_rsp& rsp, const char* code, int timeout);
  int QueryBulletinDetail(st_bulletin_detail_req& req, st_bulletin_detail& rsp, const char* code, int timeout);

  // One exchange: 0 when a reply was received and decoded, -1 otherwise (closed either way).
  int SendData(CReqJsonPacket& req, CRspJsonPacket& rsp, int timeout);

 protected:
  // The reply body (without the head, with the sender's NUL) within the time-out; false with
  // the error record set on a time-out, a head of 4 or less or above the cap, or a cut reply.
  bool RecvReply(std::vector<char>& body, int timeout);

 private:
  bool RecvAll(BYTE* buf, UINT len, LONG start, int timeout);

  ZYNS::ST_SERVER_INFO m_server;
  int m_nConnectTimeout = kConnectTimeout;
  int m_nMaxReply = kDefaultMaxReply;
};

// The bulletin socket of the running program: made by InitAppCfg, deleted by ReleaseAppCfg.
extern CCommTrade* comm_trade;

// Creates the bulletin socket from item 3 of Other.xml ("addr", "port", "max_reply") unless
// it exists; DeleteCommTrade deletes it.
void CreateCommTrade();
void DeleteCommTrade();
