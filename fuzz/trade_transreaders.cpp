// The transaction readers over any reply; the first input byte picks the reader.
#include <cstdint>
#include <string>

#include "AccountTrans.h"
#include "BankTrans.h"
#include "DeliveryTrans.h"
#include "OrderTrans.h"
#include "RefTrans.h"

namespace {
// Decodes one input as a reply packet and passes it to a single reader. Read fills a fresh struct
// of its type through the matching JsonToStruct overload, and its instances sit in a table of
// function pointers so that a byte can choose the type at run time.
template <class Rsp>
void Read(const CRspJsonPacket& pkt) {
  Rsp rsp;
  JsonToStruct(rsp, pkt);
}
typedef void (*Reader)(const CRspJsonPacket&);
const Reader kReaders[] = {
    Read<Rsp400101>, Read<Rsp407101>, Read<Rsp600200>, Read<RspTable>,  Read<RspNode>,   Read<Rsp204101>,
    Read<Rsp504101>, Read<Rsp600501>, Read<Rsp600701>, Read<Rsp102000>, Read<Rsp102001>, Read<Rsp102002>,
    Read<Rsp309901>, Read<Rsp306901>, Read<Rsp302401>, Read<Rsp302101>, Read<Rsp302102>, Read<RspU02703>,
    Read<RspGB15>,   Read<RspGB14>,   Read<RspGB11>,   Read<RspGB13>,   Read<RspGB12>,   Read<RspGB2102>,
};
const char* const kCodes[] = {"100101", "100601", "510101", "510301", "409101", "600200"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t count = sizeof(kReaders) / sizeof(kReaders[0]);
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  CRspJsonPacket pkt;
  // Byte 30 picks code 0 here and reader 6 below; as 24 readers divide evenly by 6 codes, each
  // reader always meets the same code. The 6 must match the length of kCodes.
  pkt.m_strExchCode = kCodes[data[0] % 6];
  // The result is not tested, so readers also run on a packet that failed to decode.
  pkt.Decode(text.c_str());
  kReaders[data[0] % count](pkt);
  return 0;
}
