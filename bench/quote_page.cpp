// The quote-list page: one pushed realtime record through the page up to the pixels the pane
// presents, for a listed contract other than the right panel's (its row's changed cells) and
// for the panel's contract (its row, the depth head, both panels and one more tick row).
#include <benchmark/benchmark.h>

#include <GDIMgr.h>
#include <GlobalMsg.h>
#include <MarketData.h>
#include <NameMgr.h>
#include <PageMgr.h>
#include <QuoteDataMgr.h>
#include <QuoteShowView.h>
#include <UISettingMgr.h>
#include <ZYQuote.h>
#include <plat/paths.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "quote_bench.h"


namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1280, kHeight = 800;

// A layout-B realtime record of a 0x6100 contract: prices around latest, five levels.
std::string Record(const char* code, int latest, int volume, int second) {
  std::string r(144, '\0');
  BYTE* p = (BYTE*)&r[0];
  QPutU16(p, 0x6100);
  memcpy(p + 2, code, strlen(code));
  QPutU16(p + 8, 30);
  QPutU16(p + 10, (WORD)second);
  QPutU32(p + 24, 38800);
  QPutU32(p + 32, (UINT)(latest - 10));
  QPutU32(p + 36, (UINT)(latest + 50));
  QPutU32(p + 40, (UINT)(latest - 50));
  QPutU32(p + 44, (UINT)latest);
  QPutU32(p + 48, (UINT)volume);
  for (int k = 0; k < 5; ++k) {
    QPutU32(p + 56 + 8 * k, (UINT)(latest - 1 - k));
    QPutU32(p + 60 + 8 * k, (UINT)(1000 * (k + 1)));
    QPutU32(p + 96 + 8 * k, (UINT)(latest + 1 + k));
    QPutU32(p + 100 + 8 * k, (UINT)(2000 * (k + 1)));
  }
  return r;
}

// A push sub-message holding one record, as the connection hands it to the page.
std::string Push(const std::string& record) {
  std::string b(20, '\0');
  QPutU16((BYTE*)&b[0], 0x0A01);
  QPutU16((BYTE*)&b[16], 1);
  return b + record;
}

// The pane of the main program hosting the page as the host contract says.
struct Pane {
  zybench::PresentingPane window{"quote_page_bench_pane", kWidth, kHeight};
  HWND hwnd = window.hwnd;
  CDataShowViewInterface* page = nullptr;
  Pane() {
    window.draw = [this](CDC* dc) { page->DrawView(dc); };
    window.hook = [this](UINT m, WPARAM w, LPARAM l, LRESULT* r) { return page && page->DoWindowMessage(m, w, l, r); };
    ZYNS::st_quote_list_page_info rec;
    rec.window = hwnd;
    rec.tab_item_id = 1;  // the shipped gold market, the panel on its first contract
    page = CreateQuoteShowView(&rec);
    if (!page) return;
    page->SetRect(CRect(0, 0, kWidth, kHeight));
    page->Refresh();
  }
  ~Pane() {
    window.draw = nullptr;
    window.hook = nullptr;
    DestroyDataShowView(page);
  }
  long Presented() const { return window.presented; }
  CQuoteShowView* Page() const { return dynamic_cast<CQuoteShowView*>(page); }
};

// A program folder copy with the module started and the shipped gold contracts stored.
struct Setup {
  zybench::ProgramFolderCopy copy{"zyqpage"};
  bool ok = false;
  Setup() {
    const fs::path& dir = copy.dir;
    if (dir.empty()) return;
    ZYNS::RegisterGlobalMessages();
    ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(dir.string() + "/").c_str());
    if (!ZYNS::name_mgr.Init() || !ZYNS::gdi_mgr.Init() || InitZYQuoteDll() != 1) return;
    std::string a = zybench::GoldMarketAnswer({{"AU9999", "黄金9999"}, {"AG9999", "白银9999"}, {"AUTD", "黄金延期"}}, 38800);
    GetMarketData()->InitAllMarket((const BYTE*)a.data(), (int)a.size());
    ok = GetMarketData()->GetMarket(0x6100) && GetMarketData()->GetMarket(0x6100)->GetStockCount() == 3;
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// A page filled by a realtime answer and a tick answer of 60 ticks, painted once.
struct FilledPage {
  Pane pane;
  int volume = 5000;
  bool ok = false;
  FilledPage() {
    CQuoteShowView* page = pane.Page();
    if (!page || !page->GetListView() || !page->GetRightView()) return;
    std::string answer(20, '\0');
    QPutU16((BYTE*)&answer[0], 0x0201);
    QPutU16((BYTE*)&answer[16], 3);
    for (const char* code : {"AU9999", "AG9999", "AUTD"}) answer += Record(code, 39000, volume, 0);
    GetQuoteDataMgr()->SetDataList((BYTE*)answer.data(), (int)answer.size());
    page->DoRspData((WPARAM)answer.data(), (LPARAM)page->GetListView()->GetKey());
    std::string ticks(20, '\0');
    QPutU16((BYTE*)&ticks[0], 0x0603);
    QPutU32((BYTE*)&ticks[16], 60);
    for (int i = 0; i < 60; ++i) {
      std::string t(24, '\0');
      QPutU16((BYTE*)&t[0], (WORD)(i / 2));
      QPutU32((BYTE*)&t[4], (UINT)(39000 + i % 7));
      QPutU32((BYTE*)&t[8], (UINT)(100 * (i + 1)));
      QPutU32((BYTE*)&t[12], 38999);
      QPutU32((BYTE*)&t[16], 39001);
      ticks += t;
    }
    page->DoRspData((WPARAM)ticks.data(), (LPARAM)page->GetRightView()->GetKey());
    InvalidateRect(pane.hwnd, nullptr, FALSE);
    UpdateWindow(pane.hwnd);
    ok = page->GetRightView()->GetTickList()->GetRowCount() > 0;
  }
};

// Records of one contract that each change its latest price (and, rising, its volume).
void PushLoop(benchmark::State& state, const char* code) {
  if (!setup().ok) return state.SkipWithError("no quote module");
  FilledPage f;
  if (!f.ok) return state.SkipWithError("page not filled");
  CQuoteShowView* page = f.pane.Page();
  long presented = 0;
  int k = 0;
  for (auto _ : state) {
    ++k;
    f.volume += 10;
    std::string push = Push(Record(code, 39000 + (k % 2 ? 7 : -7), f.volume, k % 60));
    long was = f.pane.Presented();
    page->DoRspData((WPARAM)push.data(), (LPARAM)(push.data() + 20));
    UpdateWindow(f.pane.hwnd);
    presented += f.pane.Presented() - was;
  }
  state.counters["pixels_presented"] = benchmark::Counter((double)presented, benchmark::Counter::kAvgIterations);
}

// A listed contract other than the panel's: its row's changed cells only.
void BM_QuotePagePushListed(benchmark::State& state) { PushLoop(state, "AG9999"); }

// The panel's contract: its row, the depth head, both panels and one more tick row.
void BM_QuotePagePushPanel(benchmark::State& state) { PushLoop(state, "AU9999"); }

}  // namespace

BENCHMARK(BM_QuotePagePushListed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuotePagePushPanel)->Unit(benchmark::kMicrosecond);
