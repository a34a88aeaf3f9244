// The bulletin server's packets: JSON requests and replies, their records and the key/value
// rows of a list reply. Plain data, used on the UI thread by the bulletin client.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>  // CString

#include <map>
#include <vector>

#include "CcJSON.h"

// Packet interface: decode a buffer, encode into a buffer, name.
class CPacket {
 public:
  virtual ~CPacket() = default;
  // The bytes used, 0 when nothing was decoded.
  virtual int Decode(const char* data, int len) = 0;
  // The bytes written into the buffer of size bytes.
  virtual int Encode(char* buf, int size) = 0;
  virtual const char* GetName() = 0;
};

// Empty results for all three operations; the bulletin code works on the JSON document.
class CJsonPacket : public CPacket {
 public:
  int Decode(const char*, int) override { return 0; }
  int Encode(char*, int) override { return 0; }
  const char* GetName() override { return ""; }
};

// A request: the transaction code, a second text (empty for bulletins) and the JSON document
// whose root object receives the request.
class CReqJsonPacket : public CJsonPacket {
 public:
  explicit CReqJsonPacket(const char* code = "") : m_strCode(code) { m_json.Init(); }
  const CString& GetCode() const { return m_strCode; }
  ZYNS::CcJSON& Json() { return m_json; }

 private:
  CString m_strCode;
  CString m_strExtra;
  ZYNS::CcJSON m_json;
};

// A reply: the JSON document filled by Decode.
class CRspJsonPacket : public CJsonPacket {
 public:
  // The reply text (GBK). 0 when decoded; -1 for a null or empty text, -2 when it is no JSON.
  int Decode(const char* text);
  using CJsonPacket::Decode;
  ZYNS::CcJSON& Json() { return m_json; }

 private:
  ZYNS::CcJSON m_json;
};

// Rows of member name to text; the column names are the first row's members in their order.
class CKeyValueRows {
 public:
  void Clear();
  // Appends a row first when row is the number of rows; an existing member keeps its first
  // value. False for a row beyond that.
  bool AddValue(int row, const CString& name, const CString& value);
  // Appends an empty row.
  void AddRow() { m_rows.emplace_back(); }
  // Adds a column name unless it is listed.
  void AddName(const CString& name);
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  // The member's text, empty when the row or the member is absent.
  CString GetValue(int row, const CString& name) const;
  const std::vector<CString>& GetNames() const { return m_names; }

 private:
  std::vector<CString> m_names;
  std::vector<std::map<CString, CString>> m_rows;
};

struct st_bulletin_list_req {
  CString topid;
  CString pagetag;
  CString pagesize;
  CString id;
};

struct st_bulletin_detail_req {
  CString topid;
  CString id;
};

struct st_bulletin_list_rsp {
  CString code;
  CString hasmore;
  CKeyValueRows rows;
  void Clear() {
    code.Empty();
    hasmore.Empty();
    rows.Clear();
  }
};

struct st_bulletin_detail {
  CString code;
  CString id;
  CString title;
  CString content;
  CString pubtime;
  CString viewcount;
};

namespace bulletin {
// A reply member as text: a string as it stands, a number with two decimals, else empty.
CString JsonText(void* item);
// The text read as a decimal integer (strtol) and printed again with "%ld".
CString Normalise(const char* text);
// The request records into a request document ({"data":{...}}).
void WriteRequest(CReqJsonPacket& packet, const st_bulletin_list_req& req);
void WriteRequest(CReqJsonPacket& packet, const st_bulletin_detail_req& req);
// The reply document into the records; a document without root leaves them empty, code "0".
void ReadReply(CRspJsonPacket& packet, st_bulletin_list_rsp& rsp);
void ReadReply(CRspJsonPacket& packet, st_bulletin_detail& rsp);
}  // namespace bulletin
