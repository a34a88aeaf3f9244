// One 1920 x 1080 chart frame (500 candles, volume bars, three 500-point lines, grid, both
// price axes) drawn by the chart elements into a memory DC, beside cairo drawing the same
// shapes on an image surface; and the cross cursor moved over the drawn frame.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <string>

#include <plat/paths.h>

#include "ChartCanvas.h"
#include "CrossCursor.h"
#include "DataBox.h"
#include "GDIMgr.h"
#include "MDC.h"
#include "NameMgr.h"
#include "UISettingMgr.h"

namespace {

// Draws the same synthetic chart through the chart elements and through plain cairo calls, and
// times the cross cursor moving over the finished picture. Shapes computes the pixel coordinates
// once, and Frame wires them into two canvases, their overlays and a cursor. The theme has to be
// loaded before a Frame is built, because Frame takes its line properties from it. The drawing
// benchmarks repaint the whole picture on each pass, whereas the cursor benchmark draws the frame
// once and then works on top of it.
constexpr int kWidth = 1920, kHeight = 1080, kBars = 500, kLines = 3;

bool LoadTheme() {
  // -1 means not tried yet, 0 failed and 1 loaded; a failure is remembered too, so later
  // benchmarks skip without trying again.
  static int loaded = -1;
  if (loaded < 0) {
    ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(std::string(ZY_DIST_DIR) + "/").c_str());
    loaded = ZYNS::name_mgr.Init() && ZYNS::gdi_mgr.Init() ? 1 : 0;
  }
  return loaded == 1;
}

// The shapes of the frame in pixels, shared by both benchmarks.
struct Shapes {
  CRect price{83, 23, 1837, 760}, volume{83, 766, 1837, 1050};
  st_kline_row rows[kBars];
  int xs[kBars], ys[kLines][kBars], prices[kBars], vols[kBars];
  Shapes() {
    for (int i = 0; i < kBars; ++i) {
      // The integer half makes the steps alternate between 3 and 4 pixels: 85, 88, 92, 95. The
      // last bar lands on 85 + 1497 + 249 = 1831, inside the right edge at 1837.
      xs[i] = price.left + 2 + i * 3 + i / 2;
      int open = price.top + 100 + (i * 37) % 500, close = price.top + 100 + (i * 53 + 20) % 500;
      // These are y coordinates, so the high is the smaller number. Bar 0 opens at 123 and closes
      // at 143, which gives high 103, low 163 and a falling candle.
      rows[i] = {std::min(open, close) - 20, std::max(open, close) + 20, open, close};
      // The three lines are one saw-tooth shifted by 40 bars each, with y between 173 and 572.
      for (int l = 0; l < kLines; ++l) ys[l][i] = price.top + 150 + ((i + l * 40) * 29) % 400;
      // Negated because y grows downwards while prices grow upwards.
      prices[i] = -close;
      vols[i] = 100 + (i * 71) % 900;
    }
  }
};

struct Frame : CDrawView {
  // Shapes is held by reference, so it must outlive the frame; both users declare it first.
  explicit Frame(const Shapes& s) : s(s) {
    price = new CNormCanvas(this);
    price->SetCaption("AU9999");
    price->SetTitle(nullptr);
    price->UpdateTitle();
    price->SetLeftAxis(new CPriceAxes);
    price->SetRightAxis(new CPriceAxes);
    price->SetGrid(nullptr);
    price->SetValueRange(100000, 200000);
    volume = new CNormCanvas(this);
    volume->SetLeftAxis(nullptr);
    volume->SetRightAxis(nullptr);
    volume->SetGrid(nullptr);
    candles.SetColors(ZYNS::gdi_mgr.GetLineProperty(7), ZYNS::gdi_mgr.GetLineProperty(6));
    candles.SetBarWidth(3);
    price->AddOverlay(&candles);
    for (int l = 0; l < kLines; ++l) {
      curves[l].SetData(s.xs, s.ys[l], kBars);
      lines[l].SetLineData(&curves[l]);
      lines[l].SetLineProperty(ZYNS::gdi_mgr.GetLineProperty(10 + l));
      price->AddOverlay(&lines[l]);
    }
    volume->AddOverlay(&bars);
    cursor = new CCrossCursorCanvas(this);
    // Rectangles come before the ticks, and the ticks before the labels and axes, since each step
    // builds on the one before. The canvases split at 764 and leave 26 pixels at the bottom.
    // Shapes holds its own fixed rectangles, so a change of layout here has to be made there too.
    SetRect(CRect(0, 0, kWidth, kHeight));
    price->SetRect(CRect(0, 0, kWidth, 764));
    volume->SetRect(CRect(0, 764, kWidth, kHeight - 26));
    CSize size;
    price->GetTitle()->CalcSize(size);
    price->UpdateRect();
    volume->UpdateRect();
    int h, n;
    price->CalcTickPositions(h, n);
    // n is the index of the last label, so n + 1 are written on each side, falling by 10 from
    // 2000; label 3 formats 1970.
    for (int i = 0; i <= n; ++i) price->GetLeftLabels()[i] = price->GetRightLabels()[i] = price->FormatValue(2000 - i * 10);
    price->UpdateAxes();
    volume->CalcTickPositions(h, n);
    volume->UpdateAxes();
    data = {s.rows, s.xs, kBars};
    candles.SetData(&data);
    bars.SetPillars(s.xs, kBars, 3);
    bars.SetData(1000, s.prices, s.vols);
    cursor->SetRect(GetRect());
    CRect area;
    price->GetDrawRect(area);
    // The CRect carries four distances from the edges rather than a rectangle, so the right one is
    // measured back from kWidth.
    cursor->SetMargin(CRect(area.left, area.top, kWidth - area.right, 26));
    for (int i = 0; i < 4; ++i) cursor->SetText(i, "1456.90");
    cursor->SetState(CCrossCursorCanvas::em_cross);
  }
  ~Frame() override {
    // The overlays are members of this object, so they are detached before the canvases that point
    // to them are deleted.
    price->RemoveOverlays();
    volume->RemoveOverlays();
    delete price;
    delete volume;
    delete cursor;
  }
  const st_code_info* GetCode() override { return nullptr; }

  const Shapes& s;
  CNormCanvas* price;
  CNormCanvas* volume;
  CCrossCursorCanvas* cursor;
  CKLine candles;
  st_kline_candles data;
  CCurveLineData curves[kLines];
  CLine lines[kLines];
  CLiangPillar bars;
};

void ChartFrame(benchmark::State& state) {
  if (!LoadTheme()) return state.SkipWithError("no theme");
  Shapes s;
  Frame frame(s);
  // Frame starts with the cross showing; it is hidden so that the pass covers the chart alone, as
  // the baseline does.
  frame.cursor->SetState(CCrossCursorCanvas::em_hide);
  ZYNS::CMDC mdc(nullptr, kWidth, kHeight);
  CDC dc;
  dc.Attach(mdc.GetDC());
  for (auto _ : state) {
    mdc.FillSolidMemDC(RGB(0, 0, 0));
    frame.Draw(&dc);
    // Completes any batched drawing, so its cost falls inside the pass that caused it.
    GdiFlush();
  }
  // The DC belongs to mdc; left attached, it would be deleted by the CDC destructor as well.
  dc.Detach();
}

void ChartFrame_Baseline(benchmark::State& state) {
  Shapes s;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_width(cr, 1);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_select_font_face(cr, "sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.5, 0.1, 0.1);  // grid and frames
    for (const CRect& r : {s.price, s.volume}) {
      for (int y = r.top + 30; y < r.bottom; y += 30) {
        // Half a pixel centres a one-pixel line on its row instead of straddling two.
        cairo_move_to(cr, r.left, y + 0.5);
        cairo_line_to(cr, r.right, y + 0.5);
      }
      cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1);
    }
    cairo_stroke(cr);
    for (int y = s.price.top; y < s.price.bottom; y += 30) {  // both axes' labels
      cairo_set_source_rgb(cr, 1, 0.2, 0.2);
      cairo_move_to(cr, 10, y + 12);
      cairo_show_text(cr, "1456.90");
      cairo_move_to(cr, s.price.right + 4, y + 12);
      cairo_show_text(cr, "1456.90");
    }
    cairo_move_to(cr, s.price.left + 2, 16);
    cairo_show_text(cr, "AU9999");
    for (int i = 0; i < kBars; ++i) {  // candles: shadow and body
      const st_kline_row& k = s.rows[i];
      bool rise = k.open >= k.close;
      cairo_set_source_rgb(cr, rise ? 1 : 0, rise ? 0.2 : 0.8, 0.2);
      cairo_move_to(cr, s.xs[i] + 0.5, k.high);
      cairo_line_to(cr, s.xs[i] + 0.5, k.low);
      cairo_stroke(cr);
      // A bar that opens and closes at the same y still gets a body one pixel high.
      int top = std::min(k.open, k.close), h = std::max(1, std::abs(k.open - k.close));
      if (rise) {
        // A two-pixel outline stroked one pixel wide covers three columns, the same width as the
        // filled falling body.
        cairo_rectangle(cr, s.xs[i] - 1 + 0.5, top + 0.5, 2, h);
        cairo_stroke(cr);
      } else {
        cairo_rectangle(cr, s.xs[i] - 1, top, 3, h);
        cairo_fill(cr);
      }
      // Scaled to a full height of 282 pixels for 1000: volume 100 gives 28 and 999 gives 281.
      // Ending at bottom - 1 keeps the bar off the frame line.
      int vh = s.vols[i] * (s.volume.Height() - 2) / 1000;  // volume bar
      cairo_rectangle(cr, s.xs[i] - 1, s.volume.bottom - 1 - vh, 3, vh);
      cairo_fill(cr);
    }
    for (int l = 0; l < kLines; ++l) {
      cairo_set_source_rgb(cr, 1, 1, l * 0.4);
      cairo_move_to(cr, s.xs[0], s.ys[l][0]);
      for (int i = 1; i < kBars; ++i) cairo_line_to(cr, s.xs[i], s.ys[l][i]);
      cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// The cross erased and drawn at the next point (XOR), the four labels and the data box.
void CursorMove(benchmark::State& state) {
  if (!LoadTheme()) return state.SkipWithError("no theme");
  Shapes s;
  Frame frame(s);
  ZYNS::CMDC mdc(nullptr, kWidth, kHeight);
  CDC dc;
  dc.Attach(mdc.GetDC());
  mdc.FillSolidMemDC(RGB(0, 0, 0));
  frame.Draw(&dc);
  CDataBox box;
  for (int i = 0; i < 8; ++i) {
    box.AddLabel("开盘");
    box.AddPriceText()->SetText("1456.90");
  }
  CSize size;
  box.CalcSize(size);
  int step = 0;
  // Taken by reference, so the line follows the position that SetPos gives the cursor.
  CCrossLine& line = frame.cursor->GetCrossLine();
  for (auto _ : state) {
    // The two periods differ, so the path doesn't repeat at once: step 1400 is back at x 200 but
    // has y 300.
    CPoint p(200 + step % 1400, 100 + step % 600);
    ++step;
    // Has to come before SetPos, after which the old point is no longer known to the line.
    line.Draw(&dc);  // erase at the old point
    frame.cursor->SetPos(p);
    line.Draw(&dc);
    frame.cursor->GetNonius().Draw(&dc);
    box.SetRect(CRect(p.x + 20, p.y, p.x + 20 + size.cx, p.y + size.cy));
    box.UpdateRect();
    box.Draw(&dc);
    GdiFlush();
  }
  dc.Detach();
}

}  // namespace

BENCHMARK(ChartFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(ChartFrame_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(CursorMove)->Unit(benchmark::kMicrosecond);
