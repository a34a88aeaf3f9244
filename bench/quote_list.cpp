// The quote list: a full repaint of 40 rows of 12 shipped columns beside cairo and pango
// drawing the same fills, lines and texts; one pushed record changing one cell up to the
// pixels presented; a second of 1,000 pushes into a 200-row list with its repaints and timer.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <CharsetConvert.h>
#include <GDIMgr.h>
#include <GlobalMsg.h>
#include <MDC.h>
#include <MarketData.h>
#include <NameMgr.h>
#include <PrimitiveHandle.h>
#include <QuoteCfgBase.h>
#include <QuoteCfgMgr.h>
#include <QuoteDataMgr.h>
#include <QuoteList.h>
#include <UISettingMgr.h>
#include <ZYQuote.h>
#include <plat/gdi_internal.h>
#include <plat/paths.h>
#include <plat/userheadless.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "quote_bench.h"

namespace fs = std::filesystem;

namespace {

// Runs the real quote list inside a headless window and times a full repaint, a single pushed
// change and a steady stream of pushes, with a cairo and pango drawing of the same cells for
// comparison. A process-wide setup prepares a private program folder, starts the quote module and
// fills the store; each benchmark checks its result and skips if it failed. Each then builds its
// own pane and list view. Pushes travel through the view, which invalidates parts of the window,
// and the pane paints those parts when the window is updated.
constexpr int kContracts = 200, kShown = 40;

std::string Code(int i) { return "G" + std::to_string(1000 + i); }

// A realtime record (layout B) of contract i with this latest price and second.
std::string Record(int i, int latest, int second) {
  std::string r(144, '\0');
  BYTE* p = (BYTE*)&r[0];
  QPutU16(p, 0x6100);
  // The code is five characters, such as G1005, so the byte before the next field at offset 8
  // stays zero.
  memcpy(p + 2, Code(i).data(), Code(i).size());
  QPutU16(p + 8, 30);
  QPutU16(p + 10, (WORD)second);
  // Matches the previous close that Setup gives every contract in the market answer.
  QPutU32(p + 24, 38000);
  QPutU32(p + 32, (UINT)(latest - 10));
  QPutU32(p + 36, (UINT)(latest + 50));
  QPutU32(p + 40, (UINT)(latest - 50));
  QPutU32(p + 44, (UINT)latest);
  QPutU32(p + 56, (UINT)(latest - 1));
  QPutU32(p + 96, (UINT)(latest + 1));
  return r;
}

// Setup passes temporaries, so the pointer handed to SetData is good only for the length of the
// call.
void Store(const std::string& r) { GetQuoteDataMgr()->SetData(ASK_DATA_EX{(BYTE*)r.data(), (int)r.size()}); }

// The element host of a pane: a kept memory picture, drawn only where the window is invalid.
struct Pane : ZYNS::CPrimitiveHandle {
  // Must stay declared before hwnd, which is initialised from it.
  zybench::PresentingPane window;
  HWND hwnd;
  HWND GetWnd() override { return hwnd; }
  long Presented() const { return window.presented; }
  Pane(int w, int h) : window("quote_list_bench_pane", w, h), hwnd(window.hwnd) {
    // Both callbacks capture this, so a Pane must stay at one address; ListInPane keeps it on the
    // heap. They are set after the window exists, so messages sent during its creation don't reach
    // them.
    window.draw = [this](CDC* dc) { DrawView(dc); };
    window.hook = [this](UINT m, WPARAM w, LPARAM l, LRESULT* r) {
      return !HandMouseMessage(m, w, l, r) && HandOtherMessage(m, w, l, r);
    };
  }
};

// A program folder copy with 200 contracts of market 0x6100 shown by column list 1.
struct Setup {
  zybench::ProgramFolderCopy copy{"zyqlist"};
  bool ok = false;
  Setup() {
    const fs::path& dir = copy.dir;
    // Every early return leaves ok false, which makes the benchmarks skip instead of running on a
    // half-built module.
    if (dir.empty()) return;
    static const char* const kNames[] = {"黄金", "白银", "铂金", "钯金", "黄金延期", "白银延期", "迷你黄金", "国际金"};
    std::string exten = "<market id=\"24832\" decimal=\"2\">";
    for (int i = 0; i < kContracts; ++i) exten += "<item code=\"" + Code(i) + "\" child_type=\"1\"/>";
    // Both files replace the copies in the private folder and must be written before
    // InitZYQuoteDll runs. Market id 24832 is 0x6100.
    std::ofstream(dir / "Setting" / "QuoteCfg" / "stock_exten.xml", std::ios::binary) << exten << "</market>";
    std::ofstream(dir / "Setting" / "QuoteCfg" / "market.xml", std::ios::binary)
        << "<market id=\"24832\" name=\"gold\" list_id=\"1\"/>";
    ZYNS::RegisterGlobalMessages();
    ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(dir.string() + "/").c_str());
    if (!ZYNS::name_mgr.Init() || !ZYNS::gdi_mgr.Init() || InitZYQuoteDll() != 1) return;
    // the market answer: 200 contracts with Chinese names
    std::vector<std::pair<std::string, std::string>> contracts;
    // Eight names with numbers 1 to 25 give 200 different ones: contract 10 takes the third name
    // and the number 2.
    for (int i = 0; i < kContracts; ++i) contracts.push_back({Code(i), std::string(kNames[i % 8]) + std::to_string(i / 8 + 1)});
    std::string a = zybench::GoldMarketAnswer(contracts, 38000);
    GetMarketData()->InitAllMarket((const BYTE*)a.data(), (int)a.size());
    // Latest prices rise by 10 per contract from the previous close: contract 0 stands at 38000,
    // unchanged, and contract 199 at 39990.
    for (int i = 0; i < kContracts; ++i) Store(Record(i, 38000 + 10 * i, 0));
    // The market is looked up before its count, so a missing one ends as false rather than a null
    // dereference.
    ok = GetMarketData()->GetMarket(0x6100) && GetMarketData()->GetMarket(0x6100)->GetStockCount() == kContracts;
  }
};

Setup& setup() {
  // Built on first use and kept to the end of the process, so the module starts once however often
  // the benchmarks run.
  static Setup s;
  return s;
}

// A list view of the market in a pane of rows shown rows.
struct ListInPane {
  std::unique_ptr<Pane> pane;
  // Declared after the pane so that it is destroyed first, while its parent and window still
  // exist.
  std::unique_ptr<CQuoteListViews> view;
  int width = 0, height = 0;
  explicit ListInPane(int rows) {
    st_show_view_info info;
    info.market_id = 0x6100;
    info.UpdateStockInfo();
    // 25 pixels for the heading and 28 a row, so 40 rows make 1,145. The width is the sum of the
    // configured column widths, so no column is cut off.
    height = 25 + 28 * rows;
    width = 0;
    quote_list_cfg_info* list = GetQuoteCfgMgr()->GetListCfg(1);
    for (int id : list->field_ids) width += GetQuoteCfgMgr()->GetFieldCfg(id)->width;
    pane = std::make_unique<Pane>(width, height);
    view = std::make_unique<CQuoteListViews>(pane->hwnd, info, nullptr);
    view->SetParent(pane.get());
    view->ReloadList();
    view->SetRect(CRect(0, 0, width, height));
    view->UpdateAllRows();
    // The cairo baseline paints row 3 in the selected colour, so the two must name the same row.
    view->GetQuoteList()->SetSelRow(3, TRUE, FALSE);
    // Paints the whole window once now, so that later updates present only what a push has
    // invalidated.
    InvalidateRect(pane->hwnd, nullptr, FALSE);
    UpdateWindow(pane->hwnd);
  }
};

void BM_QuoteListFullRepaint40x12(benchmark::State& state) {
  if (!setup().ok) return state.SkipWithError("no quote module");
  ListInPane l(kShown);
  CQuoteList* list = l.view->GetQuoteList();
  // The name and the baseline both promise 40 rows of 12 columns; another column configuration is
  // reported instead of being timed.
  if (list->GetColCount() != 12 || list->GetRowCount() < kShown) return state.SkipWithError("not 40 x 12");
  ZYNS::CMDC mdc(nullptr, l.width, l.height);
  CDC* dc = CDC::FromHandle(mdc.GetDC());
  for (auto _ : state) {
    // Goes straight to a memory DC, so window invalidation and presenting have no part in the
    // figure.
    list->Draw(dc);
    benchmark::ClobberMemory();
  }
}

// The same cells with cairo and pango: fills, two lines each, GBK texts laid out in the
// theme's faces, aligned by the cells' formats; one copy of the picture at the end.
void BM_QuoteListFullRepaint40x12_Baseline(benchmark::State& state) {
  if (!setup().ok) return state.SkipWithError("no quote module");
  ListInPane l(kShown);
  CQuoteList* list = l.view->GetQuoteList();
  struct Cell {
    CRect rc;
    double back[3], ink[3], line[3];
    std::string text;  // GBK
    bool right, head;
  };
  auto rgb = [](COLORREF c, double* out) {
    out[0] = GetRValue(c) / 255.0;
    out[1] = GetGValue(c) / 255.0;
    out[2] = GetBValue(c) / 255.0;
  };
  auto color = [](int id) { return ZYNS::gdi_mgr.GetColorProperty(id)->GetColor(); };
  std::vector<Cell> cells;
  // Row -1 is the heading, so the table holds 41 * 12 = 492 cells. Rectangles, colours and texts
  // are gathered here, before the timed loop, which leaves only conversion, layout and drawing to
  // measure.
  for (int r = -1; r < kShown; ++r)
    for (int c = 0; c < list->GetColCount(); ++c) {
      Cell cell{};
      list->GetCellRect(c, r, cell.rc);
      auto* field = GetQuoteCfgMgr()->GetFieldCfg((int)list->GetColData(c));
      cell.head = r < 0;
      cell.right = (field->style.format & DT_RIGHT) != 0;
      if (cell.head) {
        cell.text = field->get_name();
        rgb(color(125), cell.back);
        rgb(color(124), cell.ink);
        rgb(ZYNS::gdi_mgr.GetLineProperty(10)->GetColor(), cell.line);
      } else {
        auto* q = dynamic_cast<CQuoteCell*>(list->GetCell(c, r));
        cell.text = q->GetText();
        // Ids 127 and 126 are the selected and the ordinary background; the ink follows the sign
        // of the cell's direction, with 17 for zero.
        rgb(color(r == 3 ? 127 : 126), cell.back);
        rgb(color(q->GetCellData()->GetDirection() > 0 ? 122 : q->GetCellData()->GetDirection() < 0 ? 123 : 17), cell.ink);
        rgb(ZYNS::gdi_mgr.GetLineProperty(12)->GetColor(), cell.line);
      }
      cells.push_back(cell);
    }
  auto face = [](int id) {
    const LOGFONTA& lf = ZYNS::gdi_mgr.GetFontProperty(id)->GetLogFont();
    PangoFontDescription* d = pango_font_description_from_string(plat::gdi_map_face(lf.lfFaceName).c_str());
    // The sign of lfHeight only tells how the height is measured, so it is dropped: -16 becomes 16
    // * PANGO_SCALE, an absolute size in device units.
    pango_font_description_set_absolute_size(d, std::abs(lf.lfHeight) * PANGO_SCALE);
    if (lf.lfWeight >= 700) pango_font_description_set_weight(d, PANGO_WEIGHT_BOLD);
    return d;
  };
  PangoFontDescription* headFont = face(52);
  PangoFontDescription* cellFont = face(53);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, l.width, l.height);
  std::vector<unsigned char> copy((size_t)cairo_image_surface_get_stride(surface) * l.height);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  for (auto _ : state) {
    for (const Cell& c : cells) {
      cairo_rectangle(cr, c.rc.left, c.rc.top, c.rc.Width(), c.rc.Height());
      cairo_set_source_rgb(cr, c.back[0], c.back[1], c.back[2]);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, c.line[0], c.line[1], c.line[2]);
      // The lines are filled rectangles one pixel thick, which avoids the half-pixel offsets that
      // strokes would need.
      cairo_rectangle(cr, c.rc.right - 1, c.rc.top, 1, c.rc.Height());
      cairo_rectangle(cr, c.rc.left, c.rc.bottom - 1, c.rc.Width(), 1);
      cairo_fill(cr);
      if (c.text.empty()) continue;
      // The conversion stays inside the loop, so turning GBK into UTF-8 counts as part of drawing
      // a text.
      ZYNS::CCharsetConvert text(c.text.c_str(), ZYNS::CCharsetConvert::TYPE_ANSI);
      pango_layout_set_font_description(layout, c.head ? headFont : cellFont);
      pango_layout_set_text(layout, text.Utf8(), -1);
      int w = 0, h = 0;
      pango_layout_get_pixel_size(layout, &w, &h);
      // Right-aligned text ends 2 pixels before the edge, other text is centred: in a cell from
      // 100 to 160 a text 30 wide starts at 128 or at 115.
      int x = c.right ? c.rc.right - 2 - w : c.rc.left + (c.rc.Width() - w) / 2;
      cairo_move_to(cr, x, c.rc.top + (c.rc.Height() - h) / 2);
      cairo_set_source_rgb(cr, c.ink[0], c.ink[1], c.ink[2]);
      pango_cairo_show_layout(cr, layout);
    }
    // cairo may still hold drawing back, so the surface is flushed before its bytes are read
    // directly.
    cairo_surface_flush(surface);
    memcpy(copy.data(), cairo_image_surface_get_data(surface), copy.size());
    benchmark::DoNotOptimize(copy.data());
  }
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  pango_font_description_free(headFont);
  pango_font_description_free(cellFont);
}

void BM_QuoteListPushOneCell(benchmark::State& state) {
  if (!setup().ok) return state.SkipWithError("no quote module");
  ListInPane l(kShown);
  CQuoteList* list = l.view->GetQuoteList();
  int timeCol = list->GetColIndex(69);
  if (timeCol < 0) return state.SkipWithError("no time column");
  // contract 5 as stored, then records that only move its clock by a second
  std::string base = Record(5, 38050, 0);
  Store(base);
  // Brings rows and window up to date first, so the first measured push doesn't pay for earlier
  // changes.
  list->UpdateAllRows();
  UpdateWindow(l.pane->hwnd);
  int second = 0;
  long presented = 0, changed = 0;
  for (auto _ : state) {
    // Runs 1 to 59 and then 0, so each record differs from the one before, even across the wrap.
    second = (second + 1) % 60;
    std::string r = Record(5, 38050, second);
    CQuoteCell* cell = dynamic_cast<CQuoteCell*>(list->GetCell(timeCol, 5));
    // Copied before the push, since the comparison below needs the old text after the cell has
    // changed. Row 5 is taken to show contract 5.
    std::string before = cell->GetText();
    long was = l.pane->Presented();
    l.view->OnRealtimePush((const BYTE*)r.data(), (int)r.size());
    // Sends the paint at once if something is invalid, so the pixel count read next already
    // includes this push.
    UpdateWindow(l.pane->hwnd);
    presented += l.pane->Presented() - was;
    changed += cell->GetText() != before;
  }
  // Averaged over the iterations: 1 means that the time cell's text changed on every push.
  state.counters["cells_changed"] = benchmark::Counter((double)changed, benchmark::Counter::kAvgIterations);
  state.counters["pixels_presented"] = benchmark::Counter((double)presented, benchmark::Counter::kAvgIterations);
}

// One second of pushes: 1,000 records over the 200 contracts, the window painted at 60 Hz
// and the highlight timer's messages handled as they come.
void BM_QuoteListPushes(benchmark::State& state) {
  if (!setup().ok) return state.SkipWithError("no quote module");
  ListInPane l(kShown);  // all 200 rows, 40 of them shown
  std::vector<std::string> records;
  // 37 shares no factor with 200, so any 200 pushes in a row touch every contract once, and the
  // 1,000 touch each five times.
  for (int k = 0; k < 1000; ++k) records.push_back(Record((k * 37) % kContracts, 38000 + (k * 13) % 400, k % 60));
  for (auto _ : state) {
    for (int k = 0; k < 1000; ++k) {
      l.view->OnRealtimePush((const BYTE*)records[k].data(), (int)records[k].size());
      // True at k = 16, 33 and so on up to 985, which gives 58 updates; the one after the loop
      // makes 59, close to 60 a second.
      if (k % 17 == 16) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        UpdateWindow(l.pane->hwnd);
      }
    }
    // The last 14 pushes come after the final update inside the loop, so their changes are painted
    // here.
    UpdateWindow(l.pane->hwnd);
  }
  // CPU seconds per second of pushes
  state.counters["core_share"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_QuoteListFullRepaint40x12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuoteListFullRepaint40x12_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuoteListPushOneCell)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuoteListPushes)->Unit(benchmark::kMillisecond);
