// One page of a query list: 200 rows of 20 columns (codes, money, dates, times, prices) formatted
// by their columns' formats through CListBase::FormatCell, put into the query dialog's list and
// the visible rows presented; against snprintf formatting the same values and pango drawing the
// visible texts onto a cairo surface of the list's size.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>
#include <windows.h>
#include <plat/winuser_dlg.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CodeTableMgr.h"
#include "GDIMgr.h"
#include "QueryBaseDlg.h"
#include "QueryModeMgr.h"
#include "SettingMgr.h"
#include "shipped_settings.h"

namespace {

// Times filling and painting a query list of 200 rows and 20 columns. Prepare writes the column
// configuration, initialises the managers, fills the code tables and registers a dialog template;
// the dialog is then created from it and RunQuery is timed together with the paints of list and
// header. Raw values are generated before the loop, so formatting, insertion and drawing are what
// is measured. The baseline formats the same values itself and draws just the part that fits the
// list.
constexpr int kRows = 200, kCols = 20, kColWidth = 90, kRowHeight = 24, kHeadHeight = 23;
// The columns add up to 1800 pixels and the rows to 4800, so the list shows only part of the page.
constexpr int kListWidth = 1200, kListHeight = 600;
constexpr UINT kTemplate = 950;

// Column ids of the page and their kinds: 0 code, 1 money, 2 date, 3 time, 4 price.
const char* const kIds[kCols] = {"exch_code",  "entr_date",   "entr_time",  "order_price", "entr_price",
                                 "order_type", "match_date",  "match_time", "deal_bal",    "price",
                                 "state",      "start_date",  "send_time",  "exch_bal",    "entr_amt",
                                 "trans_type", "create_date", "trans_time", "apply_bal",   "exch_price"};
// Runs parallel to kIds, so change both together. A kind picks the raw value, the column alignment
// and the baseline's formatting.
const int kKinds[kCols] = {0, 2, 3, 1, 4, 0, 2, 3, 1, 4, 0, 2, 3, 1, 4, 0, 2, 3, 1, 4};

std::string RawValue(int row, int col) {
  char buf[32];
  switch (kKinds[col]) {
    // The codes 0 to 2 match the three entries Prepare adds for each code type.
    case 0: return std::to_string(row % 3);
    // Row 1, column 3 gives 1000000 + 7919 + 3 and 13, so 1007922.13.
    case 1: snprintf(buf, sizeof buf, "%d.%02d", 1000000 + row * 7919 + col, (row * 13) % 100); return buf;
    // The day stays within 1 to 28: row 30 gives 20261203.
    case 2: snprintf(buf, sizeof buf, "202612%02d", 1 + row % 28); return buf;
    // Hours run from 9 to 14; row 1 gives 100107.
    case 3: snprintf(buf, sizeof buf, "%02d%02d%02d", 9 + row % 6, row % 60, (row * 7) % 60); return buf;
    default: snprintf(buf, sizeof buf, "%d.%02d", 400 + row % 50, (row * 3) % 100); return buf;
  }
}

// Thousands separators into a "%.2f" text.
std::string Grouped(const std::string& fixed) {
  // The text must contain a dot, since the digits before it set where the commas go.
  const size_t dot = fixed.find('.');
  const size_t start = fixed[0] == '-' ? 1 : 0;
  std::string out = fixed.substr(0, start);
  for (size_t i = start; i < dot; ++i) {
    out += fixed[i];
    // For 1007922.13 the dot is at 7, so commas follow indexes 0 and 3: 1,007,922.13. The first
    // test keeps a comma from landing right before the dot.
    if (i + 1 < dot && (dot - i - 1) % 3 == 0) out += ',';
  }
  return out + fixed.substr(dot);
}

// The function's own address identifies the module that holds this code, under which the dialog
// template is registered.
HMODULE Module() { return plat::resource_module_for(reinterpret_cast<const void*>(&Module)); }

class BenchQueryDlg : public CQueryBaseDlg {
 public:
  BenchQueryDlg() : CQueryBaseDlg(kTemplate, nullptr) { SetListName("BenchQuery"); }
  void DoQuery() override {
    for (int r = 0; r < kRows; ++r) {
      m_list.InsertItemWithData(r, 0);
      for (int c = 0; c < kCols; ++c) {
        // FormatCell rewrites its argument, so it gets a copy and raw keeps the unformatted values
        // for the next pass.
        std::string value = raw[r * kCols + c];
        FormatCell(value, kIds[c], "");
        m_list.SetItemText(r, c, value.c_str());
      }
    }
  }
  // Keeps the list at the size the baseline draws, whatever width and height are passed. The
  // window test covers calls made before the list exists.
  void MoveList(int, int, int top) override {
    if (::IsWindow(m_list.m_hWnd)) m_list.MoveWindow(0, top, kListWidth, kListHeight);
  }
  std::vector<std::string> raw;
};

// The configuration files are written before the managers initialise, and the template is
// registered before a dialog is created from it.
void Prepare(zybench::ShippedSettings& s) {
  s.CopyImages();
  std::string ids, names, widths, aligns, user;
  // Entry c of each list describes column c, with a separator after each entry, so the five lists
  // must stay equally long.
  for (int c = 0; c < kCols; ++c) {
    ids += std::string(kIds[c]) + "∧";
    names += std::string("列") + std::to_string(c) + "∧";
    widths += std::to_string(kColWidth) + "∧";
    aligns += std::string(kKinds[c] ? "1" : "0") + "∧";
    user += std::to_string(c) + "∧";
  }
  std::filesystem::create_directories(s.dir / "Setting" / "List");
  std::ofstream(s.dir / "Setting" / "List" / "BenchQuery.ini", std::ios::binary)
      << "[Info]\r\nAllColumnIDs=" << ids << "\r\nAllColumnNames=" << names << "\r\nAllColumnWidths=" << widths
      << "\r\nAllColumnAligns=" << aligns << "\r\nUserColumnIndexs=" << user << "\r\n";
  gSettingMgr.Init();
  CQueryModeMgr::GetInstance().Init();
  ZYNS::gdi_mgr.Init();
  // These are the four column ids of kind 0. Code 1 becomes the text ending in 1, the same text
  // the baseline's table holds.
  for (const char* type : {"exch_code", "order_type", "state", "trans_type"})
    for (int i = 0; i < 3; ++i) gCodeTableMgr.Add(type, {std::to_string(i), std::string("说明") + std::to_string(i)});
  plat::DialogTemplate t(WS_POPUP | DS_SETFONT, 0, 0, 0, 10, 10, "", 9, "宋体");
  // The control id lets the dialog find its list; the tiny size is replaced by MoveList.
  t.add("SysListView32", "", CQueryBaseDlg::IDC_LIST, WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 5, 5);
  plat::resource_add(Module(), RT_DIALOG, MAKEINTRESOURCEA(kTemplate), t.bytes());
}

void BM_QueryListFill(benchmark::State& state) {
  zybench::ShippedSettings settings("bench_query_base");
  Prepare(settings);
  BenchQueryDlg dlg;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) dlg.raw.push_back(RawValue(r, c));
  if (!dlg.Create(kTemplate, nullptr)) {
    state.SkipWithError("no dialog");
    return;
  }
  dlg.SetWindowPos(nullptr, 0, 0, kListWidth, kListHeight + 100, SWP_NOZORDER);
  dlg.ShowWindow(SW_SHOWNA);
  dlg.UpdateWindow();
  ZYNS::CMulLanListCtl& list = dlg.GetList();
  HWND header = list.GetHeaderCtrl()->m_hWnd;
  for (auto _ : state) {
    // UpdateWindow paints pending areas at once, so the drawing falls into this pass. The header
    // is a window of its own and needs its own call.
    dlg.RunQuery();
    UpdateWindow(list.m_hWnd);
    UpdateWindow(header);
  }
  // Reports the rows the list holds after the last pass, so a fill that went wrong shows in the
  // results.
  state.counters["rows"] = list.GetItemCount();
  dlg.DestroyWindow();
}
BENCHMARK(BM_QueryListFill)->Unit(benchmark::kMillisecond);

// Formats the same values with snprintf (codes looked up in a table) and draws the visible
// texts with pango onto a cairo surface of the list's size.
void BM_QueryListFill_Baseline(benchmark::State& state) {
  std::vector<std::string> raw;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) raw.push_back(RawValue(r, c));
  const char* const codes[3] = {"说明0", "说明1", "说明2"};
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kListWidth, kListHeight);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Arial 13px");
  pango_layout_set_font_description(layout, font);
  // (600 - 23) / 24 + 1 = 25 rows and 1200 / 90 + 1 = 14 columns; the extra one covers the cell
  // cut off at the edge.
  const int visible = (kListHeight - kHeadHeight) / kRowHeight + 1, shownCols = kListWidth / kColWidth + 1;
  std::vector<std::string> shown(raw.size());
  for (auto _ : state) {
    char buf[64];
    // All 4000 values are formatted although at most 350 are drawn, because the dialog's list is
    // also filled completely.
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        const std::string& v = raw[r * kCols + c];
        switch (kKinds[c]) {
          case 0: shown[r * kCols + c] = codes[atoi(v.c_str()) % 3]; break;
          // The precisions cut fixed fields out of the digits: 20261203 becomes 2026-12-03.
          case 2: snprintf(buf, sizeof buf, "%.4s-%.2s-%.2s", v.c_str(), v.c_str() + 4, v.c_str() + 6); shown[r * kCols + c] = buf; break;
          case 3: snprintf(buf, sizeof buf, "%.2s:%.2s:%.2s", v.c_str(), v.c_str() + 2, v.c_str() + 4); shown[r * kCols + c] = buf; break;
          // Money and prices share this case: two decimals, then thousands separators.
          default: {
            snprintf(buf, sizeof buf, "%.2f", atof(v.c_str()));
            shown[r * kCols + c] = Grouped(buf);
          }
        }
      }
    }
    cairo_set_source_rgb(cr, 0.04, 0.05, 0.06);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.84, 0.84, 0.84);
    for (int r = 0; r < visible && r < kRows; ++r)
      for (int c = 0; c < shownCols && c < kCols; ++c) {
        gchar* utf8 = g_convert(shown[r * kCols + c].c_str(), -1, "UTF-8", "GB18030", nullptr, nullptr, nullptr);
        pango_layout_set_text(layout, utf8 ? utf8 : "", -1);
        g_free(utf8);
        cairo_move_to(cr, c * kColWidth + 2, kHeadHeight + r * kRowHeight + 4);
        pango_cairo_show_layout(cr, layout);
      }
    cairo_surface_flush(surface);
  }
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_QueryListFill_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
