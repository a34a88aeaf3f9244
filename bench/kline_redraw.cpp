// A full K-line redraw at 1920 x 1080 with 10,000 bars loaded at the default column width:
// candles with the high and low marks, the MA overlay, the VOL and MACD panes, axes, grid,
// titles, the locked cross cursor and the data box; beside cairo and pango drawing the same
// candles, lines, bars and texts straight onto an image surface.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <plat/paths.h>

#include <string>
#include <vector>

#include "DataBox.h"
#include "kline_bench.h"
#include "GDIMgr.h"
#include "KLineView.h"
#include "MDC.h"
#include "MarketData.h"
#include "NameMgr.h"
#include "UISettingMgr.h"
#include "ViewSetting.h"

namespace {

// Pango takes UTF-8: these literals stay UTF-8 in the GBK build.
#define U8(s) reinterpret_cast<const char*>(u8##s)

using namespace kline_bench;

// A view with its cursor locked on the middle visible bar, and a filled data box. MakeView comes
// first because it sets the size and loads the bars, on which the visible range depends.
struct View {
  View() {
    view = MakeView(period, info);
    view->SetCursorIndex(view->GetFirstVisible() + view->GetVisibleCount() / 2);
    view->LockCursor();
    view->SnapCursor();
    view->UpdateTexts();
    const char* labels[] = {"日期", "开盘", "最高", "最低", "收盘", "成交量", "总持", "涨跌幅", "振幅", "数值"};
    for (const char* l : labels) {
      box.AddLabel(l);
      box.AddPriceText()->SetText("3012.45");
    }
    CSize size;
    // The box must have its labels and prices before it is measured, and its rectangle before
    // UpdateRect.
    box.CalcSize(size);
    box.SetRect(CRect(20, 40, 20 + size.cx, 40 + size.cy));
    box.UpdateRect();
  }
  // The view is given the addresses of period and info, so they are declared before it and outlive
  // it.
  st_kline_period period;
  st_show_view_info info;
  std::unique_ptr<CKLineView> view;
  CDataBox box;
};

void KLineRedraw(benchmark::State& state) {
  if (!Setup()) return state.SkipWithError("no theme or market");
  View v;
  ZYNS::CMDC mdc(nullptr, kWidth, kHeight);
  CDC dc;
  dc.Attach(mdc.GetDC());
  COLORREF back = ZYNS::gdi_mgr.GetColorProperty(0)->GetColor();
  for (auto _ : state) {
    // Each pass starts from a plain background, so no frame draws over the last one.
    mdc.FillSolidMemDC(back);
    v.view->Draw(&dc);
    v.box.Draw(&dc);
    // GDI may batch its calls; flushing makes the pass include all its drawing.
    GdiFlush();
  }
  // dc only borrows the handle from mdc, so it lets go before its own destructor could delete it.
  dc.Detach();
  state.counters["bars"] = v.view->GetVisibleCount();
}

// The same shapes from the view's own geometry, drawn by cairo and pango.
void KLineRedraw_Baseline(benchmark::State& state) {
  if (!Setup()) return state.SkipWithError("no theme or market");
  View v;
  CKLineCanvas* main = v.view->GetMainPane();
  // The candles and lines are taken by reference from the view, so v must outlive the loop and
  // must not be laid out again during it.
  const st_kline_candles& k = main->GetCandles();
  std::vector<const CTechLineData*> lines;
  for (int i = 0; i < main->GetLineSet()->GetCount(); ++i) lines.push_back(&main->GetLineSet()->GetAt(i).drawer->GetLineData());
  CTechCanvas* vol = v.view->GetTechPane(0);
  CTechCanvas* macd = v.view->GetTechPane(1);
  std::vector<const CTechLineData*> volLines, macdLines;
  // In the volume pane entry 0 holds the bars and the averages follow; in the MACD pane the two
  // lines come first and the bars are entry 2.
  for (int i = 1; i < vol->GetLineSet()->GetCount(); ++i) volLines.push_back(&vol->GetLineSet()->GetAt(i).drawer->GetLineData());
  for (int i = 0; i < 2; ++i) macdLines.push_back(&macd->GetLineSet()->GetAt(i).drawer->GetLineData());
  const CTechLineData& volBars = vol->GetLineSet()->GetAt(0).drawer->GetLineData();
  const CTechLineData& macdBars = macd->GetLineSet()->GetAt(2).drawer->GetLineData();
  CRect panes[3];
  main->GetDrawRect(panes[0]);
  vol->GetDrawRect(panes[1]);
  macd->GetDrawRect(panes[2]);
  int volBottom = panes[1].bottom;

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_width(cr, 1);
  // Shapes are drawn without smoothing. A line one unit wide covers whole pixels only when it runs
  // through their centres, hence the 0.5 added to the coordinates below.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Sans 9");
  pango_layout_set_font_description(layout, font);
  auto text = [&](const char* s, int x, int y) {
    cairo_move_to(cr, x, y);
    pango_layout_set_text(layout, s, -1);
    pango_cairo_show_layout(cr, layout);
  };
  auto polyline = [&](const CTechLineData& d) {
    // The first point starts the path and the rest extend it, so the whole line is one stroke.
    for (int i = 0; i < d.GetCount(); ++i) (i ? cairo_line_to : cairo_move_to)(cr, d.GetX(i) + 0.5, d.GetY(i) + 0.5);
    cairo_stroke(cr);
  };
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.06);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.4, 0.1, 0.1);  // grid, frames
    for (const CRect& r : panes) {
      for (int y = r.top + 40; y < r.bottom; y += 40) {
        cairo_move_to(cr, r.left, y + 0.5);
        cairo_line_to(cr, r.right, y + 0.5);
      }
      // Half a pixel in and one pixel smaller, the frame's stroke stays inside the pane.
      cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1);
    }
    // The grid and frames of the three panes form one path and are stroked together.
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);  // axis labels, titles, time labels
    for (const CRect& r : panes)
      for (int y = r.top; y < r.bottom; y += 40) text("3012.45", 10, y - 6);
    text(U8("AU9999 日线图 MA(5,10,20,60) MA1: 3012.450 MA2: 3012.450 MA3: 3012.450 MA4: 3012.450"), panes[0].left, 6);
    text("VOL(5,10) VOL: 2700.000 MA5: 2506.000 MA10: 2263.500", panes[1].left, panes[1].top - 20);
    text("MACD(26,12,9) DIF: 0.196 DEA: 0.331 MACD: -0.270", panes[2].left, panes[2].top - 20);
    for (int x = panes[0].left; x < panes[0].right; x += 120) text("2026/12", x, kHeight - 24);
    for (UINT i = 0; i < k.count; ++i) {  // candles: shadow and body
      const st_kline_row& row = k.rows[i];
      // Rows hold screen heights, which grow downwards, so an open at y = 300 and a close at y =
      // 280 is a rise. An unchanged price counts as a rise too.
      bool rise = row.open >= row.close;
      cairo_set_source_rgb(cr, rise ? 1 : 0.1, rise ? 0.23 : 0.76, rise ? 0.23 : 0.35);
      cairo_move_to(cr, k.x[i] + 0.5, row.high);
      cairo_line_to(cr, k.x[i] + 0.5, row.low);
      cairo_stroke(cr);
      // With open and close on the same line the body still gets a height of 1 and stays visible.
      int top = std::min(row.open, row.close), h = std::max(1, std::abs(row.open - row.close));
      if (rise) {
        // The outline is 4 wide but its stroke adds half a pixel on both sides, so it covers the
        // same 5 columns as the filled body of a fall.
        cairo_rectangle(cr, k.x[i] - 2 + 0.5, top + 0.5, 4, h);
        cairo_stroke(cr);
      } else {
        cairo_rectangle(cr, k.x[i] - 2, top, 5, h);
        cairo_fill(cr);
      }
    }
    for (int i = 0; i < volBars.GetCount(); ++i) {  // volume bars
      cairo_rectangle(cr, volBars.GetX(i) - 2, volBars.GetY(i), 5, volBottom - volBars.GetY(i));
      cairo_fill(cr);
    }
    for (int i = 0; i < macdBars.GetCount(); ++i) {  // MACD bars
      cairo_move_to(cr, macdBars.GetX(i) + 0.5, macdBars.GetY(i));
      // Bars run from their value to the common base line, so they can point up or down.
      cairo_line_to(cr, macdBars.GetX(i) + 0.5, macdBars.base);
    }
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 1, 0.85, 0);
    for (auto* l : lines) polyline(*l);
    for (auto* l : volLines) polyline(*l);
    for (auto* l : macdLines) polyline(*l);
    cairo_set_source_rgb(cr, 1, 1, 1);  // marks, cursor and its labels
    // The marks sit at fixed places, a third and half of the way along, since only the cost of
    // drawing them matters. Text hangs down from its y, so the upper one starts 16 above the high.
    text("3100.00", k.x[k.count / 3], k.rows[k.count / 3].high - 16);
    text("2900.00", k.x[k.count / 2], k.rows[k.count / 2].low + 2);
    cairo_move_to(cr, 900.5, 0);
    cairo_line_to(cr, 900.5, kHeight);
    cairo_move_to(cr, 0, 500.5);
    cairo_line_to(cr, kWidth, 500.5);
    cairo_stroke(cr);
    text("3012.45", 10, 492);
    text(U8("2026/12/17, 四"), 880, kHeight - 20);
    cairo_rectangle(cr, 20, 40, 100, 180);  // the data box
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (int i = 0; i < 10; ++i) {
      text(U8("开盘"), 26, 52 + 16 * i);
      text("3012.45", 70, 52 + 16 * i);
    }
    // Finishes any pending drawing, so the pixels handed to DoNotOptimize are complete.
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  pango_font_description_free(font);
  // The layout is a GObject and is released by reference count. It goes before the context it was
  // made from, and the context before its surface.
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

BENCHMARK(KLineRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(KLineRedraw_Baseline)->Unit(benchmark::kMillisecond);
