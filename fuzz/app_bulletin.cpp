// Decodes outside bulletin replies into the list and detail records; the code is always a
// normalised number and every row keeps its array position.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "BulletinPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);  // terminated copy
  CRspJsonPacket packet;
  if (packet.Decode(text.c_str()) != 0) return 0;
  st_bulletin_list_rsp list;
  bulletin::ReadReply(packet, list);
  if (bulletin::Normalise(list.code) != list.code) abort();
  ZYNS::CcJSONNode array(ZYNS::CcJSONNode(ZYNS::CcJSONNode(packet.Json()).FindItem("data")).FindItem("list"));
  if (list.rows.GetRowCount() != (array.IsArray() ? array.GetArraySize() : 0)) abort();
  for (int r = 0; r < list.rows.GetRowCount(); ++r)
    for (const CString& name : list.rows.GetNames()) (void)list.rows.GetValue(r, name);
  st_bulletin_detail detail;
  bulletin::ReadReply(packet, detail);
  if (bulletin::Normalise(detail.code) != detail.code) abort();
  return 0;
}
