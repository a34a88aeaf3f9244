// The tick view at 1920 pixels: a 0x0601 answer of 20,000 ticks with its first paint, and
// one pushed tick with the repaint it causes. The shipped configuration and theme of the
// program folder, one gold contract in the store.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <plat/paths.h>

#include "GDIMgr.h"
#include "MDC.h"
#include "MarketData.h"
#include "NameMgr.h"
#include "ShowView.h"
#include "TickView.h"
#include "UISettingMgr.h"
#include "ZYQuote.h"
#include "quote_bench.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kTicks = 20000;

std::string Tick(int i) {
  std::string t(24, '\0');
  QPutU16((BYTE*)&t[0], (WORD)(i / 120));
  t[3] = (char)(i % 60);
  QPutU32((BYTE*)&t[4], (UINT)(38800 + i % 300));
  QPutU32((BYTE*)&t[8], (UINT)(100 + i));
  QPutU32((BYTE*)&t[12], (UINT)(38799 + i % 300));
  QPutU32((BYTE*)&t[16], (UINT)(38801 + i % 300));
  QPutU32((BYTE*)&t[20], (UINT)(5000 + i % 17));
  return t;
}

// A copy of the program folder's settings, the module started, AU9999 in the store.
struct Folder {
  zybench::ProgramFolderCopy copy{"zytoolsbench"};
  std::string answer;
  bool ok = false;
  Folder() {
    if (copy.dir.empty()) return;
    ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(copy.dir.string() + "/").c_str());
    if (!ZYNS::name_mgr.Init() || !ZYNS::gdi_mgr.Init() || InitZYQuoteDll() != 1) return;
    std::string a = zybench::GoldMarketAnswer({{"AU9999", "AU9999"}}, 38800, 20261217);
    GetMarketData()->InitAllMarket((const BYTE*)a.data(), (int)a.size());
    answer.assign(20, '\0');
    QPutU16((BYTE*)&answer[0], QT_TICK);
    QPutU32((BYTE*)&answer[16], kTicks);
    for (int i = 0; i < kTicks; ++i) answer += Tick(i);
    ok = GetMarketData()->GetMarket(0x6100) != nullptr;
  }
  ~Folder() { ReleaseZYQuoteDll(); }
};

Folder& folder() {
  static Folder f;
  return f;
}

// The folder, or null with the benchmark marked failed.
Folder* Ready(benchmark::State& state) {
  Folder& f = folder();
  if (f.ok) return &f;
  state.SkipWithError("no quote module");
  return nullptr;
}

struct View {
  st_show_view_info info;
  CTickView view{nullptr, &info};
  ZYNS::CMDC mdc{nullptr, kWidth, kHeight};
  CDC dc;
  View() {
    st_code_info code;
    code.wMarket = 0x6100;
    memcpy(code.szCode, "AU9999", 6);
    code.Write(info.stock);
    view.BuildColumns();
    view.InitData();
    view.SetRect(CRect(0, 0, kWidth, kHeight));
    view.UpdateRect();
    dc.Attach(mdc.GetDC());
  }
  ~View() { dc.Detach(); }
};

void TickViewAnswer(benchmark::State& state) {
  Folder* ready = Ready(state);
  if (!ready) return;
  Folder& f = *ready;
  View v;
  for (auto _ : state) {
    v.view.SetTicks((const BYTE*)f.answer.data());
    v.view.Draw(&v.dc);
  }
  state.counters["ticks"] = v.view.GetTickCount();
  state.counters["columns"] = v.view.GetShownColumns();
}

// The pushes fill the newest page; each is drawn as the repaint of the row it added (the list
// draws only the cells inside the clip box).
void TickViewPush(benchmark::State& state) {
  Folder* ready = Ready(state);
  if (!ready) return;
  Folder& f = *ready;
  View v;
  std::string rec(144, '\0');
  memcpy(&rec[0], "\x00\x61" "AU9999", 8);
  int volume = 100 + kTicks, added = 0;
  HDC hdc = v.mdc.GetDC();
  for (auto _ : state) {
    state.PauseTiming();
    if (v.view.GetScrollRange() > kTicks + 2000) v.view.SetTicks((const BYTE*)f.answer.data());
    state.ResumeTiming();
    QPutU32((BYTE*)&rec[44], (UINT)(38800 + volume % 300));
    QPutU32((BYTE*)&rec[48], (UINT)++volume);
    if (!v.view.AddTick(ASK_DATA_EX{(BYTE*)rec.data(), (int)rec.size()})) continue;
    ++added;
    CTickList* col = v.view.GetColumn(v.view.GetCurrentColumn());
    CRect c = col->GetRect();
    int top = c.top + col->GetHeadHeight() + (col->GetRowCount() - 1) * col->GetRowHeight();
    ::SaveDC(hdc);
    ::IntersectClipRect(hdc, c.left, top, c.right, top + col->GetRowHeight());
    v.view.Draw(&v.dc);
    ::RestoreDC(hdc, -1);
  }
  state.counters["shown"] = added;
}

// For comparison: the whole 1920 x 1080 page of ticks drawn.
void TickViewFullPage(benchmark::State& state) {
  Folder* ready = Ready(state);
  if (!ready) return;
  Folder& f = *ready;
  View v;
  v.view.SetTicks((const BYTE*)f.answer.data());
  v.view.ScrollBy(-(v.view.GetRowsPerColumn() * v.view.GetShownColumns()));
  for (auto _ : state) v.view.Draw(&v.dc);
  state.counters["rows"] = v.view.GetRowsPerColumn() * v.view.GetShownColumns();
}

}  // namespace

BENCHMARK(TickViewAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(TickViewPush)->Unit(benchmark::kMillisecond);
BENCHMARK(TickViewFullPage)->Unit(benchmark::kMillisecond);
