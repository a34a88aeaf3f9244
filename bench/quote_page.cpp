// The quote-list page: one pushed realtime record through the page up to the pixels the pane
// presents, for a listed contract other than the right panel's (its row's changed cells) and
// for the panel's contract (its row, the depth head, both panels and one more tick row).
#include <benchmark/benchmark.h>

#include <GDIMgr.h>
#include <GlobalMsg.h>
#include <MDC.h>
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
#include <memory>
#include <string>
#include <vector>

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

long Area(HRGN rgn) {
  DWORD size = GetRegionData(rgn, 0, nullptr);
  std::vector<BYTE> buf(size);
  auto* data = (RGNDATA*)buf.data();
  if (!size || !GetRegionData(rgn, size, data)) return 0;
  long area = 0;
  const RECT* r = (const RECT*)data->Buffer;
  for (DWORD i = 0; i < data->rdh.nCount; ++i) area += (long)(r[i].right - r[i].left) * (r[i].bottom - r[i].top);
  return area;
}

// The pane of the main program: the page's picture kept in a memory DC, drawn only where
// the window is invalid, the presented pixels (the invalid region's) counted.
struct Pane {
  HWND hwnd = nullptr;
  CDataShowViewInterface* page = nullptr;
  std::unique_ptr<ZYNS::CMDC> back;
  long presented = 0;
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = (Pane*)GetWindowLongPtrA(h, GWLP_USERDATA);
    if (self && self->page) {
      LRESULT r = 0;
      if (self->page->DoWindowMessage(m, w, l, &r)) return r;
      if (m == WM_PAINT) {
        // the invalid region only: two changed places apart do not repaint the box around both
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(h, rgn, FALSE);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HDC mem = self->back->GetDC();
        int saved = SaveDC(mem);
        SelectClipRgn(mem, rgn);
        self->page->DrawView(CDC::FromHandle(mem));
        RestoreDC(mem, saved);
        SelectClipRgn(dc, rgn);
        BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
               ps.rcPaint.bottom - ps.rcPaint.top, mem, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
        self->presented += Area(rgn);
        DeleteObject(rgn);
        EndPaint(h, &ps);
        return 0;
      }
    }
    return DefWindowProcA(h, m, w, l);
  }
  Pane() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "quote_page_bench_pane";
    RegisterClassA(&wc);
    hwnd = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                           nullptr, nullptr);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)this);
    back = std::make_unique<ZYNS::CMDC>(hwnd, kWidth, kHeight);
    ZYNS::st_quote_list_page_info rec;
    rec.window = hwnd;
    rec.tab_item_id = 1;  // the shipped gold market, the panel on its first contract
    page = CreateQuoteShowView(&rec);
    if (!page) return;
    page->SetRect(CRect(0, 0, kWidth, kHeight));
    page->Refresh();
  }
  ~Pane() {
    DestroyDataShowView(page);
    page = nullptr;
    DestroyWindow(hwnd);
  }
  CQuoteShowView* Page() const { return dynamic_cast<CQuoteShowView*>(page); }
};

// A program folder copy with the module started and the shipped gold contracts stored.
struct Setup {
  fs::path dir;
  bool ok = false;
  Setup() {
    char tmpl[] = "/tmp/zyqpage.XXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir = tmpl;
    std::error_code ec;
    fs::copy(fs::path(ZY_DIST_DIR) / "Setting", dir / "Setting", fs::copy_options::recursive, ec);
    fs::copy(fs::path(ZY_DIST_DIR) / "Res", dir / "Res", fs::copy_options::recursive, ec);
    ZYNS::RegisterGlobalMessages();
    ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(dir.string() + "/").c_str());
    if (!ZYNS::name_mgr.Init() || !ZYNS::gdi_mgr.Init() || InitZYQuoteDll() != 1) return;
    static const char* const kCodes[] = {"AU9999", "AG9999", "AUTD"};
    static const char* const kNames[] = {"黄金9999", "白银9999", "黄金延期"};
    std::string a(20, '\0');
    QPutU16((BYTE*)&a[0], 0x0101);
    QPutU16((BYTE*)&a[16], 1);
    std::string h(32, '\0'), e(80, '\0'), n(4, '\0');
    QPutU16((BYTE*)&h[20], 0x6100);
    QPutU16((BYTE*)&h[22], 1);
    QPutU32((BYTE*)&h[24], 20261217);
    QPutU16((BYTE*)&e[20], 0x6100);
    QPutU16((BYTE*)&e[26], 100);
    QPutU16((BYTE*)&e[28], 240);
    for (int s = 0; s < 11; ++s) QPutU32((BYTE*)&e[32 + 4 * s], 0xFFFFFFFFu);
    QPutU16((BYTE*)&e[32], 570);
    QPutU16((BYTE*)&e[34], 690);
    QPutU16((BYTE*)&e[36], 780);
    QPutU16((BYTE*)&e[38], 900);
    QPutU16((BYTE*)&n[0], 3);
    a += h + e + n;
    for (int i = 0; i < 3; ++i) {
      std::string r(32, '\0');
      memcpy(&r[0], kNames[i], strlen(kNames[i]));
      QPutU16((BYTE*)&r[16], 0x6100);
      memcpy(&r[18], kCodes[i], strlen(kCodes[i]));
      QPutU32((BYTE*)&r[24], 38800);
      a += r;
    }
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
    long was = f.pane.presented;
    page->DoRspData((WPARAM)push.data(), (LPARAM)(push.data() + 20));
    UpdateWindow(f.pane.hwnd);
    presented += f.pane.presented - was;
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
