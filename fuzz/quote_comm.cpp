// Received quote packets: splitting (decompression, combined bodies), the count checks,
// realtime lists, the tick conversion and the whole handling with no live window.
#include <QuoteComm.h>
#include <RspHandleData.h>
#include <ZYQuote.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (SetTestMode(), InitZYQuoteDll() == 1);
  if (!started || size > (1u << 20)) return 0;
  ZYNS::COMM_BUF packet;
  if (size && packet.Alloc((UINT)size)) packet.Copy((UINT)size, data);

  CRspHandleData rsp{st_packet_view(packet)};
  for (int i = 0; i < rsp.GetCount(); ++i) {
    ASK_DATA_EX m = rsp.GetAt(i);
    if (!m.pData || m.nLen < 2 || m.pData < rsp.GetBuf() || m.pData + m.nLen > rsp.GetBuf() + rsp.GetBufSize())
      abort();  // every sub-message lies inside the payload
    DataParsing::CheckReplyCount(m.pData, m.nLen);
    std::vector<ASK_DATA_EX> records;
    DataParsing::ParsingRealTimeBody(m.pData, m.nLen, records);
    for (const ASK_DATA_EX& r : records) {
      if (r.pData + r.nLen > m.pData + m.nLen) abort();
      st_stock_tick tick;
      DataParsing::CommRealTimeDataToStockTick(r, tick);
    }
  }
  GetQuoteComm()->HandRecvData((WPARAM)&packet, 0);
  GetQuoteComm()->TestCommRecvData(packet, nullptr);
  return 0;
}
