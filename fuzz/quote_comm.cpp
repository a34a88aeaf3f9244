// Received quote packets: splitting (decompression, combined bodies), the count checks,
// realtime lists, the tick conversion and the whole handling with no live window.
#include <QuoteComm.h>
#include <RspHandleData.h>
#include <UISettingMgr.h>
#include <ZYQuote.h>
#include <plat/paths.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_dir.h"

namespace {
// A program folder with the least quote configuration the module starts from.
bool Start() {
  std::string d = zyfuzz::make_dir("fuzz_quote_comm");
  std::string cfg = d + "/Setting/QuoteCfg";
  (void)!system(("mkdir -p '" + cfg + "' '" + d + "/Setting/Market'").c_str());
  // Each pair is a path below cfg, with its leading slash, and the whole text of that file.
  const char* files[][2] = {{"/market.xml", "<market id=\"24832\"/>"},
                            {"/cust_market.xml", "<market id=\"-1\"/>"},
                            {"/sys_field.xml", "<field id=\"0\"/>"},
                            {"/multi_qt_list.xml", "<list id=\"0\"/>"},
                            {"/card_qt_list.xml", "<list id=\"0\"/>"},
                            {"/tick_qt_short_list.xml", "<list id=\"0\"/>"},
                            {"/tick_qt_long_list.xml", "<list id=\"0\"/>"},
                            {"/stock_exten.xml", "<m id=\"24832\"/>"}};
  for (auto& file : files) {
    // The parentheses keep a function-like macro named fopen from expanding here.
    FILE* f = (fopen)((cfg + file[0]).c_str(), "wb");
    if (!f) return false;
    fputs(file[1], f);
    fclose(f);
  }
  // The folder has to be set before InitZYQuoteDll runs; it is passed in Windows form with its
  // trailing slash.
  ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(d + "/").c_str());
  SetTestMode();
  return InitZYQuoteDll() == 1;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Start runs once per process; if it fails, every input returns at the next line.
  static const bool started = Start();
  if (!started || size > (1u << 20)) return 0;
  ZYNS::COMM_BUF packet;
  // With size zero or a failed Alloc nothing is copied, and the packet still goes through all the
  // steps below.
  if (size && packet.Alloc((UINT)size)) packet.Copy((UINT)size, data);

  CRspHandleData rsp{st_packet_view(packet)};
  for (int i = 0; i < rsp.GetCount(); ++i) {
    ASK_DATA_EX m = rsp.GetAt(i);
    // In a 10-byte payload a sub-message at offset 6 may have length 4, ending exactly at the end,
    // but not 5. Fewer than two bytes is never accepted.
    if (!m.pData || m.nLen < 2 || m.pData < rsp.GetBuf() || m.pData + m.nLen > rsp.GetBuf() + rsp.GetBufSize())
      abort();  // every sub-message lies inside the payload
    DataParsing::CheckReplyCount(m.pData, m.nLen);
    std::vector<ASK_DATA_EX> records;
    DataParsing::ParsingRealTimeBody(m.pData, m.nLen, records);
    for (const ASK_DATA_EX& r : records) {
      // A record may end where its message ends but not a byte later; this is tested before the
      // conversion gets the record.
      if (r.pData + r.nLen > m.pData + m.nLen) abort();
      st_stock_tick tick;
      DataParsing::CommRealTimeDataToStockTick(r, tick);
    }
  }
  GetQuoteComm()->HandRecvData((WPARAM)&packet, 0);
  GetQuoteComm()->TestCommRecvData(packet, nullptr);
  return 0;
}
