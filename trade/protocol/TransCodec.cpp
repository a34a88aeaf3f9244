/*
 * Fills the shared reply records from a decoded packet and writes lists of values into request
 * bodies. The table and node overloads of JsonToStruct read the head first, then pass the reply's
 * data to JsonToTable or JsonToNode with the member name that MemberOf picks from the packet's own
 * transaction code. ReadFixedTable serves replies whose columns are set by the caller instead of
 * by the reply.
 */
#include "TransCodec.h"

#include <cstring>

#include "JsonReader.h"

namespace {
struct MemberOfCode {
  const char* code;
  const char* member;
};
// The table or list member of data per transaction answered by RspTable or RspNode.
const MemberOfCode kMembers[] = {
    {"100101", "query_value"},   {"100201", "query_value"},           {"100401", "query_value"},
    {"100501", "query_value"},   {"100601", "htm_stor_info"},         {"100701", "htm_code_list"},
    {"903001", "htm_para_info"}, {"803101", "query_value"},           {"510101", "htm_take_sheet_detail"},
    {"409101", "htm_result"},    {"510301", "query_value"},
};

// A code that is not listed reads query_value, so a new transaction needs a row only if its member
// differs.
const char* MemberOf(const std::string& code) {
  for (const MemberOfCode& m : kMembers)
    if (code == m.code) return m.member;
  return "query_value";
}
}  // namespace

namespace trans {

void PutArray(CReqJsonPacket& pkt, const char* name, const CResultNode& values) {
  ZYNS::CcJSONNode array(pkt.Body().AddArray(name));
  for (int i = 0; i < values.GetItemCount(); ++i) array.AddArrayItem(values.GetCell(i).c_str());
}

// Keys and columns are paired by index, so both arrays need at least count entries.
void ReadFixedTable(const ZYNS::CcJSONNode& data, const char* member, const char* const* keys,
                    const char* const* columns, int count, CResultTable& table) {
  ZYNS::CcJSONNode array(data.FindItem(member));
  if (!array.IsArray()) return;
  int i = 0;
  for (ZYNS::CcJSONNode e(array.GetChild()); e; e = ZYNS::CcJSONNode(e.GetNext()), ++i) {
    // An element that is no object still gets its cells, all empty, which keeps row numbers equal
    // to element positions.
    const bool object = e.IsObject();
    for (int c = 0; c < count; ++c) {
      table.AddCell(i, columns[c], object ? DataText(e, keys[c]) : std::string());
      if (i == 0) table.AddColumn(columns[c]);
    }
  }
}

}  // namespace trans

void JsonToStruct(RspHead& rsp, const CRspJsonPacket& pkt) { ReadRspHead(rsp, pkt); }

void JsonToStruct(RspTable& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  JsonToTable(pkt.Data(), rsp.table, MemberOf(pkt.m_strExchCode));
}

void JsonToStruct(RspNode& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  JsonToNode(pkt.Data(), rsp.node, MemberOf(pkt.m_strExchCode));
}
