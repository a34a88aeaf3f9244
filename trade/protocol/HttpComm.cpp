/*
 * Turns one request packet into a form post carrying a check code, and the answer into a decoded
 * reply packet. SendData joins the stored head with the call's area code, has MakeForm add the
 * check code and encoding, logs a masked copy when printing is on, then takes the answer from the
 * simulator when offline or from the routed server otherwise. Transport failures are written into
 * the reply by SetResult as a code and message, so callers read them like a server's answer. Init
 * must run before the first send, since it supplies the base URL, time-out and head.
 */
#include "HttpComm.h"

#include <cstring>
#include <vector>

#include "Base64.h"
#include "CharsetConvert.h"
#include "HttpJson.h"
#include "LanguageMgr.h"
#include "MD5.h"
#include "OtherCfgMgr.h"
#include "SettingMgr.h"
#include "SimulateMgr.h"
#include "TradeConst.h"
#include "TradeContext.h"
#include "URLCode.h"
#include "scribex.h"


namespace {

const char kTermId[] = "0000";
const char kTermType[] = "82";

// One transaction code with the members to mask in its log text; unused places in members are null
// and get skipped.
struct MaskEntry {
  const char* code;
  const char* members[4];
};
// The quotes belong to each name: with them "exch_pwd" cannot match inside "old_exch_pwd", so both
// values are found separately.
const MaskEntry kMaskTable[] = {
    {"U80101", {"\"user_pwd\""}},
    {"U02401", {"\"old_pwd\"", "\"new_pwd\""}},
    {"202201", {"\"old_exch_pwd\"", "\"exch_pwd\"", "\"old_fund_pwd\"", "\"fund_pwd\""}},
    {"302101", {"\"fund_pwd\"", "\"card_pwd\""}},
    {"510101", {"\"app_pwd\""}},
};
// Session ids stay out of the logs: the head's and the login answer's.
const char* const kSessionMembers[] = {"\"h_session_id\"", "\"session_id\""};

std::string Utf8Of(const std::string& gbk) {
  if (gbk.empty()) return std::string();
  ZYNS::CCharsetConvert conv(gbk.c_str(), ZYNS::CCharsetConvert::TYPE_ANSI);
  const char* u = conv.Utf8();
  return u ? u : std::string();
}

}  // namespace

// ---- packets -------------------------------------------------------------------------------

void CReqJsonPacket::MakeForm(std::string& form, std::string* log) {
  // The check code is computed over the unencoded text; head, body and check code are then encoded
  // one by one, so that an & or = inside them cannot be taken for a form separator.
  const std::string body = BodyText();
  const std::string& head = m_strHead;
  const std::string plain = "exch_code=" + m_strExchCode + "&head=" + head + "&json=" + body;
  const std::string verify = MakeCheckCode(plain);
  form = "exch_code=" + m_strExchCode + "&head=" + EncodeBody(head) + "&json=" + EncodeBody(body) +
         "&verify_code=" + EncodeBody(verify);
  if (log) *log = plain + "&verify_code=" + verify;
}

std::string CReqJsonPacket::GetBodyString(const char* name) const {
  return ZYNS::CcJSONNode(m_body.FindItem(name)).GetStringEx("");
}

// A null text returns before the document is touched, while a parse failure replaces it; SendData
// and SendOffline call Reset after a failed decode.
int CRspJsonPacket::Decode(const char* text) {
  if (!text) {
    SXL_LOG("sys", 1, "响应Json数据为空");
    return 0;
  }
  if (!m_doc.Parse(text)) {
    m_doc.Init();  // an empty object in place of what did not parse
    SXL_LOG("sys", 1, "响应Json解析失败,%s", text);
    return 0;
  }
  return 1;
}

void CRspJsonPacket::SetResult(const std::string& code, const std::string& msg) {
  ZYNS::CcJSONNode root = Root();
  root.Add("rsp_msg", msg.c_str());
  root.Add("rsp_code", code.c_str());
}

void CRspJsonPacket::Reset() {
  m_doc.Parse("{}");
  m_doc.Init();
}

// ---- codec helpers -------------------------------------------------------------------------

void WriteReqHead(const ReqHead& head, ZYNS::CcJSONNode doc) {
  doc.Add("h_bank_no", head.h_bank_no.c_str());
  doc.Add("h_branch_id", head.h_branch_id.c_str());
  doc.Add("h_session_id", head.h_session_id.c_str());
  doc.Add("h_term_id", head.h_term_id.c_str());
  doc.Add("h_term_type", head.h_term_type.c_str());
  doc.Add("h_uid", head.h_uid.c_str());
  doc.Add("h_area_code", head.h_area_code.c_str());
}

void ReadRspHead(RspHead& head, const CRspJsonPacket& rsp) {
  ZYNS::CcJSONNode root = rsp.Root();
  head.rsp_msg = ZYNS::CcJSONNode(root.FindItem("rsp_msg")).GetStringEx("");
  head.rsp_code = ZYNS::CcJSONNode(root.FindItem("rsp_code")).GetStringEx("");
}

std::string EncodeBody(const std::string& text) {
  if (text.empty()) return std::string();
  std::string utf8 = Utf8Of(text);
  if (utf8.empty()) {
    SXL_LOG("sys", 1, "URL编码失败");
    return std::string();
  }
  // One byte more than the encoded length leaves room for the terminating zero, which the copy
  // into a string below relies on.
  std::vector<char> out(static_cast<size_t>(get_url_encode_length(utf8.c_str())) + 1, '\0');
  if (url_encode(utf8.c_str(), out.data(), static_cast<unsigned>(out.size())) != 0) {
    SXL_LOG("sys", 1, "URL编码失败");
    return std::string();
  }
  return std::string(out.data());
}

// The check key is appended before the conversion to UTF-8, so the digest covers it; the 16 digest
// bytes become 24 Base64 characters.
std::string MakeCheckCode(const std::string& plain) {
  std::string utf8 = Utf8Of(plain + "&check_code=" + gSettingMgr.GetCheckKey());
  BYTE digest[16];
  MD5::ToMD5(digest, utf8.data(), static_cast<UINT>(utf8.size()));
  ZYNS::CBase64 b64;
  char* text = b64.Encode(digest, 16);
  std::string out = text ? text : "";
  // The encoder's buffer is released to the process heap here, after its text has been copied.
  if (text) HeapFree(GetProcessHeap(), 0, text);
  return out;
}

void MaskJsonValue(std::string& text, const std::string& quotedName) {
  size_t at = text.find(quotedName);
  if (at == std::string::npos) return;
  // ":" and the opening quote; a server's reply may put blanks around the colon.
  size_t start = at + quotedName.size();
  auto blanks = [&](size_t i) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    return i;
  };
  start = blanks(start);
  if (start >= text.size() || text[start] != ':') return;
  start = blanks(start + 1);
  if (start >= text.size() || text[start] != '"') return;
  ++start;
  // A backslash skips the character after it, so an escaped quote does not end the value: ab\"c in
  // the text counts 1+1+2+1 and gets five asterisks.
  size_t end = start;
  while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
  // A text cut off right after a backslash steps one past the end.
  if (end > text.size()) end = text.size();
  for (size_t i = start; i < end; ++i) text[i] = '*';
}

void MaskLogPasswords(std::string& text, const std::string& code) {
  for (const MaskEntry& e : kMaskTable) {
    if (code != e.code) continue;
    for (const char* m : e.members)
      if (m) MaskJsonValue(text, m);
  }
  // Done for every code, as the request's log text contains the head with its session id.
  for (const char* m : kSessionMembers) MaskJsonValue(text, m);
}

// ---- transport -----------------------------------------------------------------------------

int CHttpCommBase::Init(const char* url) {
  m_strBaseUrl = url ? url : gSettingMgr.GetTradeSvr();
  m_nTimeout = static_cast<uint16_t>(gSettingMgr.GetTimeOut());
  ZYNS::CHttpClient::SetCAFile(gSettingMgr.GetCAFile().c_str());
  InitHead();
  return 1;
}

// Copies the values from gTradeContext; a session or user that changes there later reaches the
// requests when this runs again.
void CHttpCommBase::InitHead() {
  m_head.h_bank_no = gTradeContext.GetBankNo();
  m_head.h_branch_id = gTradeContext.GetBranchId();
  m_head.h_session_id = gTradeContext.GetSessionId();
  m_head.h_term_id = kTermId;
  m_head.h_term_type = kTermType;
  m_head.h_uid = gTradeContext.GetUserId();
  m_head.h_area_code = gTradeContext.GetAreaCode();
  MakeHeadJson();
}

std::string CHttpCommBase::HeadJson(const ReqHead& head) {
  ZYNS::CcJSON doc;
  doc.Init();
  WriteReqHead(head, ZYNS::CcJSONNode(static_cast<void*>(doc)));
  const char* text = doc.GetJson();
  return text ? text : "{}";
}

void CHttpCommBase::MakeHeadJson() { m_strHeadJson = HeadJson(m_head); }

int CHttpCommBase::SendOffline(CReqJsonPacket& req, CRspJsonPacket& rsp, bool print) {
  const char* code = req.m_strExchCode.c_str();
  std::string answer;
  if (gSimulateMgr.GetSimRsp(req, answer) != 0 || answer.empty()) {
    CString msg;
    msg.Format("没有找到离线数据,交易代码[%s]", code);
    rsp.SetResult(trade_const::kNoOfflineReply, msg.GetString());
    return -1;
  }
  if (rsp.Decode(answer.c_str())) {
    if (print) {
      std::string shown = answer;
      MaskLogPasswords(shown, req.m_strExchCode);
      SXL_LOG("user", 3, "离线响应,%s,%s", code, shown.c_str());
    } else {
      SXL_LOG("user", 3, "离线响应,%s", code);
    }
    return 0;
  }
  rsp.Reset();
  CString msg;
  msg.Format("离线数据解析失败,交易代码[%s]", code);
  rsp.SetResult(trade_const::kBadOfflineReply, msg.GetString());
  return -2;
}

int CHttpCommBase::SendData(CReqJsonPacket& req, CRspJsonPacket& rsp, const std::string& areaCode, int timeout) {
  // A copy per call: the area code is given by each request, and writing it to m_head would
  // disturb sends on other threads.
  ReqHead head = m_head;
  head.h_area_code = areaCode;
  req.SetHead(HeadJson(head));

  const bool print = gSettingMgr.IsPrint(1);
  std::string form, log;
  req.MakeForm(form, print ? &log : nullptr);
  const char* code = req.m_strExchCode.c_str();
  if (print) {
    MaskLogPasswords(log, req.m_strExchCode);
    SXL_LOG("user", 3, "请求,%s,%s", code, log.c_str());
  } else {
    SXL_LOG("user", 3, "请求,%s", code);
  }

  // Checked after the form is built and logged, so offline requests show up in the log as well.
  if (gSettingMgr.IsOffline()) return SendOffline(req, rsp, print);

  const std::string url = gTradeRouteMap.GetUrl(req.m_strExchCode, m_strBaseUrl);
  // A time-out of 0 or less means the configured one: 30 gives 30, 0 gives m_nTimeout.
  const uint16_t t = timeout > 0 ? static_cast<uint16_t>(timeout) : m_nTimeout;
  ZYNS::CHttpJson http(url.c_str(), t, false);
  http.SetProxy(gSettingMgr.GetProxy());
  if (!http.PostStringJson(form.c_str())) {
    SXL_LOG("sys", 1, "交易请求失败,交易码:%s,错误码:%d", code, http.GetErrorCode());
    std::string msg = gLanguageMgr.GetTips("NetworkErrow", "服务超时");
    rsp.SetResult(trade_const::kPostFailed, msg);
    return -1;
  }
  const char* reply = http.GetRspJson()->Ansi();
  if (reply && rsp.Decode(reply)) {
    if (print) {
      std::string shown = reply;
      MaskLogPasswords(shown, req.m_strExchCode);
      SXL_LOG("user", 3, "响应,%s,%s", code, shown.c_str());
    } else {
      SXL_LOG("user", 3, "响应,%s", code);
    }
    return 0;
  }
  // A null reply has skipped Decode in the test above; this call is made for its log line.
  if (!reply) rsp.Decode(nullptr);
  // Clears whatever the failed decode left, so the result below is the sole content of the reply.
  rsp.Reset();
  rsp.SetResult(trade_const::kBadReply, "响应数据出错");
  return -2;
}
