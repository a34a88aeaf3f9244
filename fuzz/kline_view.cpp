// The K-line view's readers: 0x0402 reply bodies, realtime push records and indicator
// definition files (with every definition then evaluated).
// Input: byte 0 selects the reader (0 a reply, 1 a push after a fixed block of minute bars,
// 2 a tech.xml), byte 1 the period type of the view; the rest is the body, record or file.
#include <KLineView.h>
#include <UISettingMgr.h>
#include <ViewSetting.h>
#include <plat/paths.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "fuzz_dir.h"

namespace {

std::string Block() {
  std::string b(20 + 32 * 20, '\0');
  QPutU16((BYTE*)&b[0], 0x0402);
  QPutU32((BYTE*)&b[16], 20);
  for (int i = 0; i < 20; ++i) {
    st_kline_data k;
    k.time = 3612171400 + (UINT)i;
    k.open = 30000 + i;
    k.high = 30050 + i * 3;
    k.low = 29950 - i;
    k.close = 30000 + (i % 4) * 20;
    k.volume = (UINT)(i * 100);
    k.Write((BYTE*)&b[20 + 32 * i]);
  }
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    std::string d = zyfuzz::make_dir("fuzz_kline_view");
    ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(d + "/").c_str());
    std::string cfg = d + "/Setting/QuoteCfg";
    (void)!system(("mkdir -p '" + cfg + "'").c_str());
    std::ifstream in(std::string(ZY_SOURCE_DIR) + "/bundle/Setting/QuoteCfg/tech.xml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::ofstream(cfg + "/tech.xml", std::ios::binary) << text.str();
    GetViewSettingMgr()->Load();
    if (!GetViewSettingMgr()->FindTech("MACD")) abort();
    return d;
  }();
  if (size < 2 || size > (1u << 20)) return 0;
  const BYTE* body = data + 2;
  int len = (int)size - 2;
  st_kline_period period;
  period.type = data[1] % 10;
  period.unit = data[1] / 10 % 2;
  period.count = data[1] % 7;
  st_show_view_info info;
  st_code_info code;
  code.wMarket = 0x6100;
  memcpy(code.szCode, "AU9999", 6);
  code.Write(info.stock);
  switch (data[0] % 3) {
    case 0: {
      CKLineView view(nullptr, &period, &info);
      view.SetRect(CRect(0, 0, 640, 480));
      view.UpdateData(body, len);
      view.UpdateData(body, len);
      view.Scroll(-3);
      break;
    }
    case 1: {
      CKLineView view(nullptr, &period, &info);
      view.SetRect(CRect(0, 0, 640, 480));
      std::string b = Block();
      view.UpdateData((const BYTE*)b.data(), (int)b.size());
      view.OnPushData(body, len);
      break;
    }
    default: {
      std::string path = dir + "/fuzz_tech.xml";
      FILE* f = (fopen)(path.c_str(), "wb");
      if (!f) break;
      fwrite(body, 1, (size_t)len, f);
      fclose(f);
      CTechTargetList list;
      list.Load(plat::to_windows_path(path));
      std::string b = Block();
      std::vector<st_kline_data> bars;
      for (int i = 0; i < 20; ++i) bars.push_back(st_kline_data::Read((const BYTE*)b.data() + 20 + 32 * i));
      for (int i = 0; i < list.GetCount(); ++i) {
        const CTechTarget* t = list.GetAt(i);
        std::vector<st_tech_line_values> lines(t->GetLineCount());
        CalcTechLines(t, bars.data(), (UINT)bars.size(), true, lines.data(), t->GetLineCount());
        t->GetTitle();
        t->GetExplain();
      }
      break;
    }
  }
  return 0;
}
