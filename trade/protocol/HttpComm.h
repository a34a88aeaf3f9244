// The trading transport: one form post per request (transaction code, JSON head, JSON body and
// check code), answered by one JSON reply, or by the stored offline answers. SendData keeps
// every per-request text in the call, so it may run on several threads at once; the head
// values change only through InitHead, during login, before other threads send.
#pragma once
#include <cstdint>
#include <string>

#include "CcJSON.h"
#include "Packet.h"

struct ReqHead {
  std::string h_bank_no;
  std::string h_branch_id;
  std::string h_session_id;
  std::string h_term_id;
  std::string h_term_type;
  std::string h_uid;
  std::string h_area_code;
};

struct RspHead {
  std::string rsp_code;
  std::string rsp_msg;
};

class CReqJsonPacket : public CJsonPacket {
 public:
  CReqJsonPacket() { m_body.Init(); }
  void SetHead(const std::string& head) { m_strHead = head; }
  const std::string& GetHead() const { return m_strHead; }
  // The posted form; the unencoded loggable form too when log is given.
  void MakeForm(std::string& form, std::string* log);
  // The text of a top-level body member (a number as "%.2f"); "" when absent.
  std::string GetBodyString(const char* name) const;
  ZYNS::CcJSONNode Body() const { return ZYNS::CcJSONNode(static_cast<void*>(m_body)); }
  std::string BodyText() { return m_body.GetJson() ? m_body.GetJson() : "{}"; }

  std::string m_strExchCode;

 private:
  std::string m_strHead;
  mutable ZYNS::CcJSON m_body;
};

class CRspJsonPacket : public CJsonPacket {
 public:
  CRspJsonPacket() { m_doc.Init(); }
  // 1 when the text parsed and replaced the reply document, else 0 (logged; the document is
  // then an empty object).
  int Decode(const char* text);
  using CJsonPacket::Decode;
  // Adds rsp_msg, then rsp_code.
  void SetResult(const std::string& code, const std::string& msg);
  // Replaces the document by an empty object.
  void Reset();
  ZYNS::CcJSONNode Root() const { return ZYNS::CcJSONNode(static_cast<void*>(m_doc)); }
  ZYNS::CcJSONNode Data() const { return ZYNS::CcJSONNode(m_doc.FindItem("data")); }

  std::string m_strExchCode;  // the request's code, for readers that serve several codes

 private:
  ZYNS::CcJSON m_doc;
};

void WriteReqHead(const ReqHead& head, ZYNS::CcJSONNode doc);
template <class Req>
void WriteReqCommon(const Req&, CReqJsonPacket&) {}
void ReadRspHead(RspHead& head, const CRspJsonPacket& rsp);
// GBK to UTF-8, then percent-encoded; "" for "".
std::string EncodeBody(const std::string& text);
// Base64 of the MD5 of plain + "&check_code=" + the check key, over UTF-8.
std::string MakeCheckCode(const std::string& plain);
// Masks the password members of the code (and the session ids) in a loggable text.
void MaskLogPasswords(std::string& text, const std::string& code);
// Replaces the value of the first occurrence of the quoted name by asterisks of its length.
void MaskJsonValue(std::string& text, const std::string& quotedName);

class CHttpCommBase {
 public:
  // Base URL (null: the trade_svr setting), time-out and head; always 1.
  int Init(const char* url);
  void InitHead();
  void MakeHeadJson();
  // 0 a reply was decoded, -1 no reply (post failed, no offline answer), -2 a reply that is not JSON.
  int SendData(CReqJsonPacket& req, CRspJsonPacket& rsp, const std::string& areaCode, int timeout);

  template <class Req, class Rsp>
  int Request(const Req& req, Rsp& rsp, const std::string& code, const std::string& areaCode, int timeout) {
    CReqJsonPacket reqPkt;
    CRspJsonPacket rspPkt;
    reqPkt.m_strExchCode = code;
    rspPkt.m_strExchCode = code;
    StructToJson(req, reqPkt);
    int rc = SendData(reqPkt, rspPkt, areaCode, timeout);
    JsonToStruct(rsp, rspPkt);
    return rc;
  }

  const ReqHead& GetHead() const { return m_head; }
  const std::string& GetHeadJson() const { return m_strHeadJson; }
  const std::string& GetBaseUrl() const { return m_strBaseUrl; }
  uint16_t GetTimeout() const { return m_nTimeout; }

 private:
  static std::string HeadJson(const ReqHead& head);
  int SendOffline(CReqJsonPacket& req, CRspJsonPacket& rsp, bool print);

  ReqHead m_head;
  std::string m_strHeadJson;
  std::string m_strBaseUrl;
  uint16_t m_nTimeout = 5;
};

extern CHttpCommBase gHttpComm;
