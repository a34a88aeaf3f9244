// What every transaction writer and reader shares: string members in the order sent (integers
// as "%ld" text) and text members of the reply's data with the empty default.
#pragma once
#include <string>

#include "HttpComm.h"
#include "ResultTable.h"
#include "TextHelper.h"

namespace trans {

inline void Put(CReqJsonPacket& pkt, const char* name, const std::string& value) {
  pkt.Body().Add(name, value.c_str());
}
inline void PutInt(CReqJsonPacket& pkt, const char* name, int value) {
  pkt.Body().Add(name, ZYNS::IntString(static_cast<ULONG>(value)).GetString());
}
// An array of the node's values as strings, in order.
void PutArray(CReqJsonPacket& pkt, const char* name, const CResultNode& values);
inline std::string DataText(const ZYNS::CcJSONNode& data, const char* name) {
  return ZYNS::CcJSONNode(data.FindItem(name)).GetStringEx("");
}
inline int DataInt(const ZYNS::CcJSONNode& data, const char* name) {
  return ZYNS::StringToInt(DataText(data, name).c_str());
}
// A table of fixed columns: row i per element i with a cell for every column (the server key
// keys[c] read into column columns[c]); the columns are listed once element 0 is in.
void ReadFixedTable(const ZYNS::CcJSONNode& data, const char* member, const char* const* keys,
                    const char* const* columns, int count, CResultTable& table);

}  // namespace trans

// Replies that carry one result table or one nested list; the member is chosen by the reply's
// transaction code.
struct RspTable : RspHead {
  CResultTable table;
};
struct RspNode : RspHead {
  CResultNode node;
};
// Replies that carry only the result.
void JsonToStruct(RspHead& rsp, const CRspJsonPacket& pkt);
void JsonToStruct(RspTable& rsp, const CRspJsonPacket& pkt);
void JsonToStruct(RspNode& rsp, const CRspJsonPacket& pkt);
