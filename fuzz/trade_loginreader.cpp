// The login answer reader over any reply: it never fails and fills only what is there.
#include <cstdint>
#include <string>

#include "LoginTrans.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  CRspJsonPacket rsp;
  rsp.Decode(text.c_str());
  RspU80101 login;
  JsonToStruct(login, rsp);
  Rsp201202 info;
  JsonToStruct(info, rsp);
  Rsp220100 confirm;
  JsonToStruct(confirm, rsp);
  return 0;
}
