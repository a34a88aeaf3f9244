// The plain-library side of the list repaint benchmarks: cairo and pango drawing the cells of a
// list straight (fills, grid lines, texts converted from GBK and laid out, the header, and one
// copy of the buffer to a second surface), and the surface-and-layout holder of other baselines.
#pragma once
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

namespace zybench {

// A cell text of the list benchmarks: instrument names in column 0, prices elsewhere (GBK).
inline std::string GbkText(int row, int col) {
  // Row 2, column 3 gives 317.29. The fraction is not padded, so row 0, column 1 gives 301.1.
  static const char* names[] = {"黄金延期", "白银延期", "铂金现货", "黄金现货"};
  if (col == 0) return names[row % 4];
  return std::to_string(300 + row * 7 + col) + "." + std::to_string((row * 13 + col) % 100);
}

// An image surface with its context, a pango layout on it and the layout's font, freed in reverse.
struct CairoText {
  CairoText(int width, int height, const char* font_name)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
        cr(cairo_create(surface)),
        layout(pango_cairo_create_layout(cr)),
        font(pango_font_description_from_string(font_name)) {
    pango_layout_set_font_description(layout, font);
  }
  ~CairoText() {
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  // The destructor releases raw handles, so a copy would release them twice.
  CairoText(const CairoText&) = delete;
  CairoText& operator=(const CairoText&) = delete;

  // Members are initialised in declaration order, and the context needs the surface just as the
  // layout needs the context. Keep this order.
  cairo_surface_t* surface;
  cairo_t* cr;
  PangoLayout* layout;
  PangoFontDescription* font;
};

struct ListShape {
  int rows, cols, colWidth, rowHeight, headHeight;
};

// The callback must return GB18030-compatible text. It runs once per cell before the timed loop,
// so generating texts costs the measurement nothing.
inline void RunListBaseline(benchmark::State& state, const ListShape& s, std::string (*text)(int, int)) {
  const int kRows = s.rows, kCols = s.cols, kColWidth = s.colWidth, kRowHeight = s.rowHeight,
            kHeadHeight = s.headHeight;
  // The surface is 20 pixels wider than the columns; that strip gets only the background paint.
  const int kWidth = kCols * kColWidth + 20, kHeight = kHeadHeight + kRows * kRowHeight;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_t* wcr = cairo_create(window);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* cell_font = pango_font_description_from_string("Arial 13px");
  PangoFontDescription* head_font = pango_font_description_from_string("Microsoft YaHei 12px");
  // Row-major, so the cell at row r and column c is read back as r * kCols + c.
  std::vector<std::string> texts;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) texts.push_back(text(r, c));
  const std::string head0 = "品种", head = "最新价";
  auto show = [&](const std::string& gbk, double x, double y, double w, PangoFontDescription* font) {
    // The conversion runs for each text drawn, inside the timed loop, as part of the repaint cost.
    // A failed conversion returns null and an empty text is drawn instead.
    gchar* utf8 = g_convert(gbk.c_str(), -1, "UTF-8", "GB18030", nullptr, nullptr, nullptr);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, utf8 ? utf8 : "", -1);
    g_free(utf8);
    // The size can be measured only after font and text are set, because the alignment below
    // depends on both.
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    // Right-aligns with a 2 pixel gap: a 50 pixel text in an 80 pixel column at x = 0 starts at
    // 28. The vertical offset uses integer division, so a 15 pixel text in a 24 pixel row moves
    // down 4.
    cairo_move_to(cr, x + w - 2 - tw, y + (kRowHeight - th) / 2);
    pango_cairo_show_layout(cr, layout);
  };
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 0.04, 0.05, 0.06);
    cairo_paint(cr);
    for (int c = 0; c < kCols; ++c) {
      const double x = c * kColWidth;
      cairo_set_source_rgb(cr, 0.12, 0.13, 0.16);
      cairo_rectangle(cr, x, 0, kColWidth, kHeadHeight);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0.2, 0.21, 0.24);
      // The right and bottom edges lie inside the cell, so filling the next column does not cover
      // them. Both rectangles share one fill.
      cairo_rectangle(cr, x + kColWidth - 1, 0, 1, kHeadHeight);
      cairo_rectangle(cr, x, kHeadHeight - 1, kColWidth, 1);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0.54, 0.56, 0.6);
      show(c ? head : head0, x, 0, kColWidth, head_font);
    }
    for (int r = 0; r < kRows; ++r) {
      const double y = kHeadHeight + r * kRowHeight;
      // Row 5 is drawn as selected, with another fill colour and no grid lines. A list of five
      // rows or fewer has no such row.
      const bool sel = r == 5;
      for (int c = 0; c < kCols; ++c) {
        const double x = c * kColWidth;
        cairo_set_source_rgb(cr, sel ? 0.12 : 0.04, sel ? 0.23 : 0.05, sel ? 0.37 : 0.06);
        cairo_rectangle(cr, x, y, kColWidth, kRowHeight);
        cairo_fill(cr);
        if (!sel) {
          cairo_set_source_rgb(cr, 0.23, 0.09, 0.09);
          cairo_rectangle(cr, x + kColWidth - 1, y, 1, kRowHeight);
          cairo_rectangle(cr, x, y + kRowHeight - 1, kColWidth, 1);
          cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 0.84, 0.84, 0.84);
        show(texts[r * kCols + c], x, y, kColWidth, cell_font);
      }
    }
    cairo_surface_flush(surface);
    // Both surfaces have the same size, so a paint at the origin copies the whole buffer. It stays
    // in the loop so that the copy is timed too.
    cairo_set_source_surface(wcr, surface, 0, 0);
    cairo_paint(wcr);
    cairo_surface_flush(window);
  }
  pango_font_description_free(cell_font);
  pango_font_description_free(head_font);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_destroy(wcr);
  cairo_surface_destroy(surface);
  cairo_surface_destroy(window);
}

}  // namespace zybench
