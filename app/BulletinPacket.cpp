#include "BulletinPacket.h"

#include <cstdio>

#include "TextHelper.h"

int CRspJsonPacket::Decode(const char* text) {
  if (!text || !*text) return -1;
  return m_json.Parse(text) ? 0 : -2;
}

void CKeyValueRows::Clear() {
  m_names.clear();
  m_rows.clear();
}

bool CKeyValueRows::AddValue(int row, const CString& name, const CString& value) {
  if (row < 0 || row > GetRowCount()) return false;
  if (row == GetRowCount()) m_rows.emplace_back();
  m_rows[row].emplace(name, value);  // keeps an existing member's first value
  return true;
}

void CKeyValueRows::AddName(const CString& name) {
  for (const CString& n : m_names)
    if (n == name) return;
  m_names.push_back(name);
}

CString CKeyValueRows::GetValue(int row, const CString& name) const {
  if (row < 0 || row >= GetRowCount()) return CString();
  auto it = m_rows[row].find(name);
  return it == m_rows[row].end() ? CString() : it->second;
}

namespace bulletin {

CString JsonText(void* item) {
  ZYNS::CcJSONNode node(item);
  if (node.IsString()) return CString(node.GetString(""));
  if (node.IsNumber()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", node.GetFloat(0));
    return CString(buf);
  }
  return CString();
}

CString Normalise(const char* text) { return ZYNS::IntString(static_cast<ULONG>(ZYNS::StringToInt(text ? text : ""))); }

void WriteRequest(CReqJsonPacket& packet, const st_bulletin_list_req& req) {
  ZYNS::CcJSONNode data(ZYNS::CcJSONNode(packet.Json()).AddChild("data"));
  data.Add("topid", req.topid);
  data.Add("pagetag", req.pagetag);
  data.Add("pagesize", req.pagesize);
  data.Add("id", req.id);
}

void WriteRequest(CReqJsonPacket& packet, const st_bulletin_detail_req& req) {
  ZYNS::CcJSONNode data(ZYNS::CcJSONNode(packet.Json()).AddChild("data"));
  data.Add("topid", req.topid);
  data.Add("id", req.id);
}

namespace {
CString Member(const ZYNS::CcJSONNode& obj, const char* name) { return JsonText(obj.FindItem(name)); }
}  // namespace

void ReadReply(CRspJsonPacket& packet, st_bulletin_list_rsp& rsp) {
  ZYNS::CcJSONNode root(packet.Json());
  rsp.code = Normalise(Member(root, "code"));
  ZYNS::CcJSONNode data(root.FindItem("data"));
  rsp.hasmore = Member(data, "hasmore");
  ZYNS::CcJSONNode list(data.FindItem("list"));
  if (!list.IsArray()) return;
  const int count = list.GetArraySize();
  for (int i = 0; i < count; ++i) {
    ZYNS::CcJSONNode element(list.GetArrayItem(i));
    const int row = rsp.rows.GetRowCount();
    rsp.rows.AddRow();
    for (ZYNS::CcJSONNode m(element.GetChild()); m; m = ZYNS::CcJSONNode(m.GetNext())) {
      const char* name = m.GetName();
      if (!name) continue;
      if (i == 0) rsp.rows.AddName(name);
      rsp.rows.AddValue(row, name, JsonText(m));
    }
  }
}

void ReadReply(CRspJsonPacket& packet, st_bulletin_detail& rsp) {
  ZYNS::CcJSONNode root(packet.Json());
  rsp.code = Normalise(Member(root, "code"));
  ZYNS::CcJSONNode data(root.FindItem("data"));
  rsp.id = Member(data, "id");
  rsp.title = Member(data, "title");
  rsp.content = Member(data, "content");
  rsp.pubtime = Member(data, "pubtime");
  rsp.viewcount = Member(data, "viewcount");
}

}  // namespace bulletin
