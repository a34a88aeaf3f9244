// A trading reply as the transport decodes it: any bytes either parse into the reply document
// (whose head then reads) or leave an empty document with the transport's own result.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "HttpComm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  CRspJsonPacket rsp;
  if (!rsp.Decode(text.c_str())) {
    rsp.Reset();
    rsp.SetResult("Loca1003", "x");
  }
  RspHead head;
  ReadRspHead(head, rsp);
  if (!rsp.Root()) abort();
  return 0;
}
