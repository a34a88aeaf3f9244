// A full repaint of a list view showing 40 rows and 12 columns of GBK texts in the default
// theme style, with a selected row and a sorted column; against cairo and pango drawing the
// same cells straight.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "NormListView.h"
#include "controls_bench_host.h"

namespace {

constexpr int kRows = 40, kCols = 12, kColWidth = 100, kRowHeight = 28, kHeadHeight = 25;
constexpr int kWidth = kCols * kColWidth + 20, kHeight = kHeadHeight + kRows * kRowHeight;

std::string GbkText(int row, int col) {
  static const char* names[] = {"黄金延期", "白银延期", "铂金现货", "黄金现货"};
  if (col == 0) return names[row % 4];
  return std::to_string(300 + row * 7 + col) + "." + std::to_string((row * 13 + col) % 100);
}

void BM_NormListViewRepaint40x12(benchmark::State& state) {
  if (!zybench::LoadShippedTheme()) {
    state.SkipWithError("no theme");
    return;
  }
  zybench::ElementHost host("bench_list_host", kWidth, kHeight);
  {
    ZYNS::st_list_field_cfg_info field;  // default style: every id -1
    field.style.format = DT_SINGLELINE | DT_VCENTER | DT_RIGHT;
    ZYNS::CNormListView view(host.hwnd, nullptr);
    view.SetParent(&host);
    ZYNS::CNormList* list = view.GetListVas();
    for (int c = 0; c < kCols; ++c) {
      auto* prop = ZYNS::CNormCellProperty::New();
      prop->m_nWidth = kColWidth;
      prop->m_pFieldCfg = &field;
      prop->m_pList = list;
      list->InsertCol(c, c + 1, prop);
      list->GetHeadCell(c)->SetText(c ? "最新价" : "品种");
    }
    for (int r = 0; r < 100; ++r) {
      list->InsertItem(-1, r + 1);
      for (int c = 0; c < kCols; ++c) list->SetItemText(c, r, GbkText(r, c).c_str());
    }
    list->SetSort(TRUE);
    list->DoClickHeadCol(3);
    list->SetSelRow(5, TRUE, FALSE);
    view.SetRect(CRect(0, 0, kWidth, kHeight));
    UpdateWindow(host.hwnd);
    for (auto _ : state) {
      InvalidateRect(host.hwnd, nullptr, FALSE);
      UpdateWindow(host.hwnd);
    }
  }
}
BENCHMARK(BM_NormListViewRepaint40x12)->Unit(benchmark::kMillisecond);

// The same cells: fills, grid lines, texts converted from GBK and laid out, the header, and
// one copy of the buffer to a second surface.
void BM_NormListViewRepaint40x12_Baseline(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_t* wcr = cairo_create(window);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* cell_font = pango_font_description_from_string("Arial 13px");
  PangoFontDescription* head_font = pango_font_description_from_string("Microsoft YaHei 12px");
  std::vector<std::string> texts;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) texts.push_back(GbkText(r, c));
  const std::string head0 = "品种", head = "最新价";
  auto show = [&](const std::string& gbk, double x, double y, double w, PangoFontDescription* font) {
    gchar* utf8 = g_convert(gbk.c_str(), -1, "UTF-8", "GB18030", nullptr, nullptr, nullptr);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, utf8 ? utf8 : "", -1);
    g_free(utf8);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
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
      cairo_rectangle(cr, x + kColWidth - 1, 0, 1, kHeadHeight);
      cairo_rectangle(cr, x, kHeadHeight - 1, kColWidth, 1);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0.54, 0.56, 0.6);
      show(c ? head : head0, x, 0, kColWidth, head_font);
    }
    for (int r = 0; r < kRows; ++r) {
      const double y = kHeadHeight + r * kRowHeight;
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
BENCHMARK(BM_NormListViewRepaint40x12_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
