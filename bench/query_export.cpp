// The list export of 1,000 rows x 12 columns through ExportToExcel until the spreadsheet
// stand-in has written its workbook at release, against libxlsxwriter writing the same cells,
// formats, borders and heights; and one page of 20 rows filled into the paged query list with
// its paint.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <windows.h>
#include <plat/afxcmn_listview.h>
#include <plat/afxwin.h>
#include <plat/winuser_dlg.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GDIMgr.h"
#include "ListBase.h"
#include "PageQueryDlg.h"
#include "QueryModeMgr.h"
#include "SettingMgr.h"
#include "shipped_settings.h"

namespace {

namespace fs = std::filesystem;

// Measures two list operations: exporting 1,000 rows to a workbook, with a direct libxlsxwriter
// baseline, and filling a paged query list with one answer of 20 rows. CellText supplies the cell
// values for all of them, and WriteColumns writes the list configuration that must be in place
// before the lists are used. Docs redirects the home directory so that exported books land in a
// temporary place. Setup stays outside the timed loops, and the removal of exported books is
// excluded by pausing the timer.
constexpr int kRows = 1000, kCols = 12;
const char* const kIds[kCols] = {"match_no", "prod_code", "exch_code", "match_price", "match_amount", "exch_bal",
                                 "match_date", "match_time", "order_no", "cust_id", "deal_bal", "trans_type"};

std::string CellText(int r, int c) {
  // The kind repeats every four columns. Row 1 gives M100001, Ag(T+D), 421.50 and 2.
  switch (c % 4) {
    case 0: return "M" + std::to_string(100000 + r);
    case 1: return r % 2 ? "Ag(T+D)" : "Au(T+D)";
    case 2: return std::to_string(420 + r % 50) + ".50";
    default: return std::to_string(1 + r % 9);
  }
}

// Must exist before the export runs, because it points HOME and the configuration directory at a
// folder named after the process. The folder goes away with the object.
struct Docs {
  Docs() {
    home = fs::temp_directory_path() / ("bench_query_export." + std::to_string(getpid()));
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  }
  ~Docs() {
    // The error_code form reports failure without throwing, which matters in a destructor.
    std::error_code ec;
    fs::remove_all(home, ec);
  }
  // Drops the books of the last pass so that they do not pile up between passes.
  void Clear() {
    std::error_code ec;
    fs::remove_all(home / "Documents", ec);
  }
  fs::path home;
};

class ExportedList : public CListBase {
 public:
  void LayoutControls(int, int) override {}
};

// The list argument becomes the file name and must equal the name given to SetListName. Entry c of
// each string describes column c.
void WriteColumns(const fs::path& setting, const char* list, const char* const* ids, int n) {
  std::string all, names, user, aligns;
  for (int c = 0; c < n; ++c) {
    all += std::string(ids[c]) + "∧";
    names += std::string("列") + std::to_string(c) + "∧";
    user += std::to_string(c) + "∧";
    // The third and fourth column of each group of four are marked 1. The baseline right-aligns
    // the same columns.
    aligns += std::string(c % 4 >= 2 ? "1" : "0") + "∧";
  }
  fs::create_directories(setting / "List");
  std::ofstream(setting / "List" / (std::string(list) + ".ini"), std::ios::binary)
      << "[Info]\r\nAllColumnIDs=" << all << "\r\nAllColumnNames=" << names << "\r\nAllColumnAligns=" << aligns
      << "\r\nUserColumnIndexs=" << user << "\r\n";
}

void BM_ListExport(benchmark::State& state) {
  zybench::ShippedSettings settings("bench_query_export");
  Docs docs;
  WriteColumns(settings.dir / "Setting", "ExportBench", kIds, kCols);
  gSettingMgr.Init();
  CQueryModeMgr::GetInstance().Init();
  CWnd host;
  host.CreateEx(0, "Static", "", WS_POPUP, CRect(0, 0, 800, 600), nullptr, 0);
  CListCtrl list;
  list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 800, 600), &host, 1100);
  for (int c = 0; c < kCols; ++c) list.InsertColumn(c, (std::string("列") + std::to_string(c)).c_str(), LVCFMT_LEFT, 60);
  for (int r = 0; r < kRows; ++r) {
    // InsertItem creates the row and sets column 0; SetItemText can fill the rest only once the
    // row exists.
    list.InsertItem(r, CellText(r, 0).c_str());
    for (int c = 1; c < kCols; ++c) list.SetItemText(r, c, CellText(r, c).c_str());
  }
  ExportedList base;
  // The name comes first, since it says which list's column formats are loaded.
  base.SetListName("ExportBench");
  base.LoadColumnFormats();
  for (auto _ : state) {
    base.ExportToExcel(&list);  // the book is written when Finish releases the application
    state.PauseTiming();
    docs.Clear();
    state.ResumeTiming();
  }
  host.DestroyWindow();
}
BENCHMARK(BM_ListExport)->Unit(benchmark::kMillisecond);

void BM_ListExport_Baseline(benchmark::State& state) {
  Docs docs;
  const fs::path file = docs.home / "baseline.xlsx";
  for (auto _ : state) {
    lxw_workbook* book = workbook_new(file.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "ExportBench");
    // Formats belong to their workbook, so the twelve combinations are rebuilt in each pass and
    // shared by the cells.
    lxw_format* formats[2][2][3];  // header or data, text or general, alignment
    for (int h = 0; h < 2; ++h)
      for (int t = 0; t < 2; ++t)
        for (int a = 0; a < 3; ++a) {
          lxw_format* f = workbook_add_format(book);
          format_set_font_name(f, "SimSun");
          format_set_font_size(f, h ? 14 : 11);
          if (h) format_set_bold(f);
          format_set_bg_color(f, LXW_COLOR_WHITE);
          format_set_pattern(f, LXW_PATTERN_SOLID);
          // The format "@" marks a cell as text, so its digits are not treated as a number.
          if (t) format_set_num_format(f, "@");
          format_set_align(f, a == 0 ? LXW_ALIGN_LEFT : a == 1 ? LXW_ALIGN_RIGHT : LXW_ALIGN_CENTER);
          format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
          format_set_border(f, LXW_BORDER_THIN);
          formats[h][t][a] = f;
        }
    worksheet_set_row(sheet, 0, 30, nullptr);
    for (int r = 1; r <= kRows; ++r) worksheet_set_row(sheet, r, 18, nullptr);
    worksheet_set_column(sheet, 0, kCols - 1, 20, nullptr);
    for (int c = 0; c < kCols; ++c) {
      // Columns 2, 6 and 10 hold prices and are written as numbers; the others are text. Column 3
      // is text but still right-aligned.
      const int text = c % 4 == 2 ? 0 : 1, align = c % 4 >= 2 ? 1 : 0;
      worksheet_write_string(sheet, 0, c, ("列" + std::to_string(c)).c_str(), formats[1][text][align]);
      // Data starts one row down because row 0 holds the header.
      for (int r = 0; r < kRows; ++r) {
        const std::string v = CellText(r, c);
        if (text)
          worksheet_write_string(sheet, r + 1, c, v.c_str(), formats[0][text][align]);
        else
          worksheet_write_number(sheet, r + 1, c, atof(v.c_str()), formats[0][text][align]);
      }
    }
    // Closing assembles and writes the file, then frees the book with its formats, so most of the
    // output cost falls here.
    workbook_close(book);
  }
}
BENCHMARK(BM_ListExport_Baseline)->Unit(benchmark::kMillisecond);

constexpr UINT kPageTemplate = 951;
const char* const kPageIds[kCols] = {"num",       "match_no",   "prod_code", "exch_code", "match_price", "match_amount",
                                     "exch_bal",  "match_date", "match_time", "order_no", "deal_bal",    "trans_type"};

HMODULE Module() { return plat::resource_module_for(reinterpret_cast<const void*>(&Module)); }

// One answer of 20 rows filled as the paged query fills it.
class PageFillDlg : public CPageQueryGessDlg {
 public:
  PageFillDlg() : CPageQueryGessDlg(kPageTemplate, nullptr) { SetListName("PageBench"); }
  // Returns the prepared answer without sending a request. The page numbers go back through the
  // reference parameters.
  void QueryPage(int& pageCount, int& currentPage) override {
    FillList(answer);
    pageCount = answer.page_count;
    currentPage = answer.curr_page;
  }
  Rsp600200 answer;
};

void BM_PageFill(benchmark::State& state) {
  zybench::ShippedSettings settings("bench_query_page");
  // The dialog's resources are copied into the temporary settings folder before the managers
  // initialise.
  fs::copy(fs::path(ZY_BENCH_SOURCE_DIR) / "bundle" / "Res", settings.dir / "Res", fs::copy_options::recursive);
  WriteColumns(settings.dir / "Setting", "PageBench", kPageIds, kCols);
  gSettingMgr.Init();
  CQueryModeMgr::GetInstance().Init();
  ZYNS::gdi_mgr.Init();
  plat::DialogTemplate t(WS_POPUP | DS_SETFONT, 0, 0, 0, 10, 10, "成交流水", 9, "宋体");
  t.add("SysListView32", "", CQueryBaseDlg::IDC_LIST, WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 5, 5);
  plat::resource_add(Module(), RT_DIALOG, MAKEINTRESOURCEA(kPageTemplate), t.bytes());
  PageFillDlg dlg;
  std::string rows;
  for (int r = 0; r < 20; ++r) {
    std::string row;
    // Starts at 1 because the answer carries no value for the leading num column. A row therefore
    // has 11 fields, each followed by the field separator, and the row ends with the row
    // separator.
    for (int c = 1; c < kCols; ++c) row += CellText(r, c) + RESULT_SEP_LEVEL1;
    rows += row + RESULT_SEP_LEVEL0;
  }
  dlg.answer.rows.Parse(rows, 0);
  // Describes the answer as page 2 of 5 with 20 rows to a page, matching the rows built above.
  dlg.answer.paginal_num = 20;
  dlg.answer.curr_page = 2;
  dlg.answer.page_count = 5;
  if (!dlg.Create(kPageTemplate, nullptr)) {
    state.SkipWithError("no dialog");
    return;
  }
  dlg.SetWindowPos(nullptr, 0, 0, 900, 640, SWP_NOZORDER);
  dlg.ShowWindow(SW_SHOWNA);
  dlg.UpdateWindow();
  ZYNS::CMulLanListCtl& list = dlg.GetList();
  for (auto _ : state) {
    // Refills the list from the same answer; the two updates then force list and header to paint
    // within the pass.
    dlg.RunQuery();
    UpdateWindow(list.m_hWnd);
    UpdateWindow(list.GetHeaderCtrl()->m_hWnd);
  }
  state.counters["rows"] = list.GetItemCount();
  dlg.DestroyWindow();
}
BENCHMARK(BM_PageFill)->Unit(benchmark::kMillisecond);

}  // namespace
