// Printing speed: 20 report pages of text and grid lines to a PDF file through a printer
// DC, against the same pages drawn with cairo and pango straight onto a PDF surface.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plat/gdi_internal.h"
#include "plat/textconv.h"
#include "plat/winbase.h"
#include "plat/wingdi.h"
#include "plat/winspool.h"
#include "plat/wintypes.h"

namespace {

// Times the writing of a 20-page grid of texts to a PDF by two routes. Both take their texts from
// page_texts and share the grid constants, so they lay out the same cells. The printer route hands
// GBK text to GDI calls, while the baseline converts to UTF-8 beforehand and scales cairo to 600
// dpi units. Each pass creates its drawing objects, writes a complete document and closes it; the
// file is removed after the loop.
constexpr int kPages = 20, kRows = 60, kCols = 6;
// The grid ends at x = 200 + 6 * 700 = 4400 and y = 300 + 60 * 100 = 6300, inside an A4 sheet of
// about 4960 x 7016 pixels.
constexpr int kLeft = 200, kTop = 300, kRowH = 100, kColW = 700;  // printer pixels at 600 dpi

// The texts of one page (GBK), row-major.
std::vector<std::string> page_texts(int page) {
  std::vector<std::string> v;
  const char* names[] = {"黄金T+D", "白银T+D", "迷你黄金", "铂金9995", "黄金9999", "出入金"};
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      char buf[64];
      // The name shifts by one row per page. In the other columns, page 0, row 1, column 2 gives
      // 300 + 33 and 3, printed as 333.03.
      if (c == 0) snprintf(buf, sizeof buf, "%s", names[(r + page) % 6]);
      else snprintf(buf, sizeof buf, "%d.%02d", 300 + (r * 7 + c * 13 + page) % 97, (r + c) % 100);
      v.push_back(buf);
    }
  return v;
}

// The process id keeps simultaneous runs from writing the same file, and the tag separates the two
// benchmarks.
std::string out_path(const char* tag) { return "/tmp/zy_print_bench_" + std::to_string(getpid()) + tag + ".pdf"; }

void BM_PrintPages(benchmark::State& st) {
  std::vector<std::vector<std::string>> pages;
  for (int p = 0; p < kPages; ++p) pages.push_back(page_texts(p));
  std::string host = out_path("");
  // The GDI side takes a Windows path: /tmp/a.pdf becomes Z:\tmp\a.pdf. The host form is kept for
  // the unlink.
  std::string win = "Z:" + host;
  for (auto& c : win)
    if (c == '/') c = '\\';
  for (auto _ : st) {
    HDC dc = CreateDCA("WINSPOOL", nullptr, nullptr, nullptr);
    // A negative height asks for the character height: 83 pixels at 600 dpi is about 10 points.
    HFONT font = CreateFontA(-83, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    DOCINFOA di{sizeof di, "bench", win.c_str(), nullptr, 0};
    StartDocA(dc, &di);
    for (int p = 0; p < kPages; ++p) {
      StartPage(dc);
      HGDIOBJ old = SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      // The bound is inclusive because 60 rows need 61 lines to close the grid.
      for (int r = 0; r <= kRows; ++r) {
        MoveToEx(dc, kLeft, kTop + r * kRowH, nullptr);
        LineTo(dc, kLeft + kCols * kColW, kTop + r * kRowH);
      }
      for (int c = 0; c <= kCols; ++c) {
        MoveToEx(dc, kLeft + c * kColW, kTop, nullptr);
        LineTo(dc, kLeft + c * kColW, kTop + kRows * kRowH);
      }
      // Index 13 is row 2, column 1, so its text starts at x = 920, y = 508.
      for (int i = 0; i < kRows * kCols; ++i) {
        const std::string& t = pages[p][i];
        TextOutA(dc, kLeft + (i % kCols) * kColW + 20, kTop + (i / kCols) * kRowH + 8, t.c_str(), (int)t.size());
      }
      // The font must be out of the DC before DeleteObject below.
      SelectObject(dc, old);
      EndPage(dc);
    }
    EndDoc(dc);
    DeleteObject(font);
    DeleteDC(dc);
  }
  unlink(host.c_str());
  st.SetItemsProcessed(st.iterations() * kPages);
}
BENCHMARK(BM_PrintPages)->Unit(benchmark::kMillisecond);

void BM_PrintPages_Baseline(benchmark::State& st) {
  std::vector<std::vector<std::string>> pages;
  for (int p = 0; p < kPages; ++p) {
    std::vector<std::string> u;
    for (auto& t : page_texts(p)) u.push_back(plat::gbk_to_utf8(t));
    pages.push_back(u);
  }
  std::string path = out_path("_base");
  std::string family = plat::gdi_map_face("宋体");
  // A4 millimetres to points, about 595.3 x 841.9.
  const double w_pt = 210 / 25.4 * 72, h_pt = 297 / 25.4 * 72;
  for (auto _ : st) {
    cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), w_pt, h_pt);
    cairo_t* cr = cairo_create(s);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string(family.c_str());
    // An absolute size is in user units, so the page scale below shrinks these 83 units just like
    // the printer font's pixels.
    pango_font_description_set_absolute_size(desc, 83 * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    for (int p = 0; p < kPages; ++p) {
      // Save and restore bracket the page; without them the scale would compound from page to
      // page.
      cairo_save(cr);
      cairo_scale(cr, 72.0 / 600, 72.0 / 600);
      // Coming after the scale, the shift is in 600 dpi units: 100 of them are 12 points.
      cairo_translate(cr, 100, 100);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_set_line_width(cr, 1);
      for (int r = 0; r <= kRows; ++r) {
        // The half unit makes a line of width 1 cover one whole unit instead of straddling two.
        cairo_move_to(cr, kLeft, kTop + r * kRowH + 0.5);
        cairo_line_to(cr, kLeft + kCols * kColW, kTop + r * kRowH + 0.5);
      }
      for (int c = 0; c <= kCols; ++c) {
        cairo_move_to(cr, kLeft + c * kColW + 0.5, kTop);
        cairo_line_to(cr, kLeft + c * kColW + 0.5, kTop + kRows * kRowH);
      }
      // One stroke draws all 68 lines gathered in the path.
      cairo_stroke(cr);
      for (int i = 0; i < kRows * kCols; ++i) {
        const std::string& t = pages[p][i];
        pango_layout_set_text(layout, t.data(), (int)t.size());
        cairo_move_to(cr, kLeft + (i % kCols) * kColW + 20, kTop + (i / kCols) * kRowH + 8);
        pango_cairo_show_layout(cr, layout);
      }
      cairo_restore(cr);
      cairo_show_page(cr);
    }
    pango_font_description_free(desc);
    g_object_unref(layout);
    cairo_destroy(cr);
    // Finishing completes the PDF file, so its output is included in the timed pass.
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
  }
  unlink(path.c_str());
  st.SetItemsProcessed(st.iterations() * kPages);
}
BENCHMARK(BM_PrintPages_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
