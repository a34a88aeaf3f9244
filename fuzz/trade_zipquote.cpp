// Packed quotation records of any shape (cut fields, unknown ids, any length) decode to 0 or -1
// without a crash; the input is the record before Base64.
#include <cstdint>
#include <string>

#include "BroadcastPacket.h"
#include "QuotationMgr.h"
#include "StringUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  CBroadcastPacket p;
  p.SetValue("instID", "Au(T+D)");
  p.SetValue("quoteDate", "20261217");
  p.SetValue("sZipBuff", ZYNS::base64Encode(raw));
  QtCommon qt;
  const int r = CQuotationMgr::DecodeZipQuotation(qt, p);
  if (r != 0 && r != -1) __builtin_trap();
  return 0;
}
