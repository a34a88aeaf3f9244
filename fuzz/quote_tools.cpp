// The packet viewer's log reader: any bytes as a quote traffic log, cut into packets, each
// decoded and described, compressed runs joined and decompressed.
#include <MsgDataDlg.h>
#include <plat/paths.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file = zyfuzz::make_dir("fuzz_quote_tools") + "/quote_comm.log";
  if (size > (1u << 20)) return 0;
  FILE* f = (fopen)(file.c_str(), "wb");
  if (!f) abort();
  fwrite(data, 1, size, f);
  fclose(f);
  static CMsgDataDlg viewer;  // no window: the reader and the decoders only
  if (!viewer.LoadLogFile(plat::to_windows_path(file))) abort();
  CMsgDataDlg::Packets& packets = viewer.GetPackets();
  std::string text;
  for (size_t i = 0; i < packets.size(); ++i) {
    CMsgPacket& p = *packets[i];
    (void)p.GetMsgType();
    if (!p.Decode()) continue;
    CMsgDataDlg::DescribeMessage(p.GetBody(), p.GetBodySize(), text);
    std::vector<CMsgPacket*> run{&p};
    for (size_t j = i + 1; j < packets.size() && j < i + 4; ++j) run.push_back(packets[j].get());
    ZYNS::CBuffer out;
    if (JoinAndUnzip(run, out)) CMsgDataDlg::DescribeMessage(out.GetBuf(), out.GetBufSize(), text);
  }
  return 0;
}
