// The statement view on screen: one wheel step painted from the rendered bands of a statement
// with 1,800 match rows, against the same region copied between two cairo image surfaces (a
// band's size to the view's size); and the two renders after a resize.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <windows.h>
#include <plat/afxwin.h>

#include <memory>
#include <string>

#include "DeliveryTrans.h"
#include "ReportView.h"
#include "plat/userheadless.h"

namespace {

// The size of the view's window, and of the baseline's target surface, so both fill the same
// number of pixels.
constexpr int kMatches = 1800, kWidth = 980, kHeight = 618;

Rsp600701 MakeStatement() {
  Rsp600701 rsp;
  CResultTable& risk = rsp.tables[1];
  risk.AddCell(0, "acct_no", "1020000088");
  risk.AddCell(0, "cust_abbr", "张三");
  rsp.tables[2].AddCell(0, "curr_bal", "1000.5");
  rsp.tables[3].AddCell(0, "in_bal", "5000");
  for (int r = 0; r < kMatches; ++r) {
    char no[16];
    // Numbers run from "M00001" to "M01800".
    std::snprintf(no, sizeof no, "M%05d", r + 1);
    CResultTable& m = rsp.tables[8];
    m.AddCell(r, "match_no", no);
    m.AddCell(r, "prod_code", "Au(T+D)");
    m.AddCell(r, "exch_code", r % 2 ? "卖平" : "买开");
    m.AddCell(r, "match_price", "402.5");
    m.AddCell(r, "match_amt", "1");
    m.AddCell(r, "match_bal", "402500");
  }
  return rsp;
}

// Owns a popup parent and the statement view inside it, shown and fully rendered on construction,
// so the benchmarks start from finished bands.
struct View {
  CWnd parent;
  std::unique_ptr<CReportView> view;
  View() {
    parent.CreateEx(0, AfxRegisterWndClass(0), "日结单查询", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight + 32),
                    nullptr, 0);
    view = std::make_unique<CReportView>();
    view->GetReportMgr().SetReportType(CReportBase::TYPE_DAILY);
    view->GetReportMgr().SetPrintMode(0);
    view->Create(CReportView::IDD, &parent, MakeStatement(), "2026年12月16日客户日结单");
    view->MoveWindow(0, 0, kWidth, kHeight);
    view->ShowWindow(SW_SHOW);
    // The first call measures and the second draws; both are needed before there is anything to
    // scroll.
    view->Render();
    view->Render();
    plat::headless::pump();
  }
  ~View() {
    // The child window is destroyed explicitly before its parent, while both objects still exist.
    view->DestroyWindow();
    parent.DestroyWindow();
  }
};

void BM_ReportViewScroll(benchmark::State& state) {
  View v;
  HWND h = v.view->m_hWnd;
  for (auto _ : state) {
    ::SendMessageA(h, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-120), 0);
    // Jumps back to the top once less than a view's height remains, so the wheel steps keep
    // moving: with content 5000 high, that happens from position 4382. FALSE skips the scroll
    // bar's redraw.
    if (::GetScrollPos(h, SB_VERT) >= v.view->GetContentHeight() - kHeight) ::SetScrollPos(h, SB_VERT, 0, FALSE);
    ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  state.counters["bands"] = v.view->GetBandCount();
}
BENCHMARK(BM_ReportViewScroll)->Unit(benchmark::kMillisecond);

void BM_ReportViewScroll_Baseline(benchmark::State& state) {
  cairo_surface_t* band = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, CReportView::kBandHeight);
  cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* fill = cairo_create(band);
  cairo_set_source_rgb(fill, 1, 1, 1);
  cairo_paint(fill);
  cairo_destroy(fill);
  int y = 0;
  for (auto _ : state) {
    // Keeps y below kBandHeight - kHeight, so the copied region stays within the band. This
    // requires a band taller than the view, or the modulus would be zero or negative.
    y = (y + kHeight) % (CReportView::kBandHeight - kHeight);
    cairo_t* cr = cairo_create(window);
    // SOURCE replaces the target pixels instead of blending over them, which makes this a plain
    // copy.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The offset -y puts the band's row y at the window's row 0.
    cairo_set_source_surface(cr, band, 0, -y);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Completes any pending drawing, so its cost falls within the iteration.
    cairo_surface_flush(window);
  }
  cairo_surface_destroy(window);
  cairo_surface_destroy(band);
}
BENCHMARK(BM_ReportViewScroll_Baseline)->Unit(benchmark::kMillisecond);

// The wait the user sees once per resize: the measuring and the drawing render.
void BM_ReportViewRender(benchmark::State& state) {
  // The constructor has already rendered once, so the loop times repeated renders of an unchanged
  // statement and width.
  View v;
  for (auto _ : state) {
    v.view->Render();
    v.view->Render();
  }
  state.counters["height"] = v.view->GetContentHeight();
}
BENCHMARK(BM_ReportViewRender)->Unit(benchmark::kMillisecond);

}  // namespace
