// Statement printing speed: a daily statement with 2,000 match rows laid out and printed to a
// PDF file through the printer DC, against the same pages' lines and texts drawn with cairo and
// pango straight onto a PDF surface; and one preview page drawn into the preview window.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>
#include <unistd.h>
#include <windows.h>
#include <plat/afxwin.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DeliveryTrans.h"
#include "PrintFrame.h"
#include "ReportMgr.h"
#include "plat/gdi_internal.h"
#include "plat/textconv.h"
#include "plat/userheadless.h"
#include "plat/winspool.h"
#include "report_util.h"

namespace {

// The print benchmark, its baseline and the preview all take their data from Statement(), so this
// one number sets the page count for all three.
constexpr int kMatches = 2000;

// The pairs hold std::string by value, so literals and std::to_string results can be mixed in one
// braced list and stay alive until the call returns.
void Row(CResultTable& t, int r, std::initializer_list<std::pair<const char*, std::string>> cells) {
  for (auto& c : cells) t.AddCell(r, c.first, c.second);
}

// A daily statement: one row in each grid's table, a few storage, deferred, profit and fund
// transfer rows, and the match rows.
Rsp600701 MakeStatement(int matches) {
  Rsp600701 rsp;
  // Tables are addressed by position, and the report finds cells by column name; 1 to 4 and 6 to 9
  // are filled here, while 5 stays as constructed.
  Row(rsp.tables[1], 0, {{"acct_no", "1020000088"}, {"cust_abbr", "张三"}, {"account_no", "6222020200112233"},
                         {"risk_index", "35.20%"}, {"need_bal", "0"}});
  const char* fund[] = {"last_bal", "margin", "curr_bal", "curr_can_use", "base_margin", "reserve"};
  // Gives "1000.5" for last_bal up to "6000.5" for reserve, so each amount has a fraction to
  // format.
  for (int i = 0; i < 6; ++i) rsp.tables[2].AddCell(0, fund[i], std::to_string(1000 * (i + 1)) + ".5");
  Row(rsp.tables[3], 0, {{"in_bal", "5000"}, {"out_bal", "-1200.5"}, {"surplus", "350.25"}, {"exch_fare", "-12.75"}});
  for (int r = 0; r < 6; ++r)
    Row(rsp.tables[4], r, {{"variety_id", r % 2 ? "Ag99.9" : "Au9999"}, {"last_amt", std::to_string(1000 * r)},
                           {"curr_can_use", "2000"}, {"buy_amt", "1000"}, {"curr_amt", std::to_string(3000 + r)}});
  for (int r = 0; r < 4; ++r)
    Row(rsp.tables[6], r, {{"prod_code", "Au(T+D)"}, {"long_short", "多"}, {"curr_amt", std::to_string(3 + r)},
                           {"open_price", "401.5"}, {"hold_price", "402.25"}});
  for (int r = 0; r < 4; ++r)
    Row(rsp.tables[7], r, {{"prod_code", "Au(T+D)"}, {"settle_price", "403.1"}, {"market_surplus", "120.5"}});
  for (int r = 0; r < matches; ++r) {
    // Sixteen bytes hold the letter, the widest int and the terminator; padding to five digits
    // makes row 1999 "M02000" and "D02000".
    char no[16], order[16];
    std::snprintf(no, sizeof no, "M%05d", r + 1);
    std::snprintf(order, sizeof order, "D%05d", r + 1);
    Row(rsp.tables[8], r, {{"match_no", no}, {"order_no", order}, {"prod_code", "Au(T+D)"},
                           {"exch_code", r % 2 ? "卖平" : "买开"}, {"match_price", "402.5"}, {"match_amt", "1"},
                           {"match_bal", "402500"}, {"exch_fare", "40.25"}});
  }
  for (int r = 0; r < 5; ++r)
    Row(rsp.tables[9], r, {{"exch_date", "20261216"}, {"serial_no", "S" + std::to_string(r)}, {"access_way", "1"},
                           {"exch_bal", "1000"}});
  return rsp;
}

const Rsp600701& Statement() {
  // Built on the first call and then shared by reference, so later iterations and benchmarks reuse
  // one statement instead of filling the tables again.
  static const Rsp600701 rsp = MakeStatement(kMatches);
  return rsp;
}

// The process id keeps parallel runs apart, and the tag keeps the baseline's file from sharing a
// name with the printed one.
std::string OutPath(const char* tag) { return "/tmp/zy_report_bench_" + std::to_string(getpid()) + tag + ".pdf"; }
std::string WinPath(const std::string& host) {
  // Turns a host path into the drive form StartDocA is given: "/tmp/a.pdf" becomes "Z:\tmp\a.pdf".
  std::string win = "Z:" + host;
  for (auto& c : win)
    if (c == '/') c = '\\';
  return win;
}

// The print view's begin printing on the printer DC. The page count.
int Layout(CReportMgr& mgr, CPrintInfo& info, HDC printer) {
  return reporttest::Layout(mgr, info, GetDeviceCaps(printer, HORZRES), GetDeviceCaps(printer, VERTRES));
}

void BM_StatementPrint(benchmark::State& st) {
  // Two spellings of one file: win names it for the print job, host for the unlink after the loop.
  const std::string host = OutPath(""), win = WinPath(host);
  int pages = 0;
  for (auto _ : st) {
    // A new manager and printer DC per iteration put filling, layout, drawing and PDF output all
    // inside the measured time; the baseline times only the drawing and the output.
    CReportMgr mgr;
    mgr.SetReportType(CReportBase::TYPE_DAILY);
    mgr.SetTitle("日结单");
    mgr.SetReportData(Statement());
    HDC dc = CreateDCA("WINSPOOL", nullptr, nullptr, nullptr);
    CPrintInfo info;
    // Layout has to precede StartDocA's page loop, because its result is the number of pages to
    // print, and it needs the open DC for the page size.
    pages = Layout(mgr, info, dc);
    // The third member is the output file, which sends the job to that path instead of a device
    // port.
    DOCINFOA di{sizeof di, "bench", win.c_str(), nullptr, 0};
    StartDocA(dc, &di);
    for (int p = 1; p <= pages; ++p) {
      // Pages count from 1, and the number must be set before Draw, which learns from info which
      // page to paint.
      info.m_nCurPage = static_cast<UINT>(p);
      StartPage(dc);
      mgr.Draw(CDC::FromHandle(dc), &info);
      EndPage(dc);
    }
    EndDoc(dc);
    DeleteDC(dc);
  }
  // Every iteration wrote to the same path, so one unlink clears them all.
  unlink(host.c_str());
  st.counters["pages"] = pages;
  st.SetItemsProcessed(st.iterations() * pages);
}
BENCHMARK(BM_StatementPrint)->Unit(benchmark::kMillisecond);

// The same pages as lines and centred texts (UTF-8), in printer pixels.
struct Text {
  // The box the text is centred in: Pango's alignment handles the width, and the drawing loop
  // works out the vertical offset from h.
  int x, y, w, h;
  std::string utf8;
};
struct PageShapes {
  // Each line is {x1, y1, x2, y2}.
  std::vector<std::array<int, 4>> lines;
  std::vector<Text> texts;
};

// Walks the laid-out statement's page plan: title band, section titles, grid cells and list
// cells with their borders, as the report draws them.
std::vector<PageShapes> Shapes(CRYJDReport& r) {
  std::vector<PageShapes> out;
  // The two axes scale separately, so heights go through ScaleY and the side margin through
  // ScaleX.
  const int rowH = r.ScaleY(r.m_nRowHeight), headH = r.ScaleY(r.m_nListHeaderHeight), gap = r.ScaleY(r.m_nSectionGap);
  const int left = r.ScaleX(r.m_nMargin), right = r.m_nPageWidth - r.ScaleX(r.m_nMargin);
  auto text = [](PageShapes& s, int x, int y, int w, int h, const CString& t) {
    // Blank cells add no text. The report's strings are GBK, while Pango accepts only UTF-8, hence
    // the conversion here.
    if (!t.IsEmpty()) s.texts.push_back({x, y, w, h, plat::gbk_to_utf8(t.GetString())});
  };
  for (const CRYJDReport::Page& page : r.GetPages()) {
    PageShapes s;
    int y = 0;
    if (page.titleBand) {
      text(s, 0, 0, r.m_nPageWidth, r.ScaleY(r.m_nTitleHeight), r.m_strTitle);
      s.lines.push_back({r.m_nMargin, r.ScaleY(r.m_nTitleHeight), r.m_nPageWidth - r.m_nMargin, r.ScaleY(r.m_nTitleHeight)});
      // Content starts one empty row below the title band; a page without the band starts at 0.
      y = r.ScaleY(r.m_nTitleHeight) + rowH;
    }
    for (const CRYJDReport::Slice& slice : page.slices) {
      // Both words share one heading row, in boxes 2000 pixels wide against the left and right
      // margins, before y moves below it.
      text(s, left, y, 2000, rowH, "section");
      text(s, right - 2000, y, 2000, rowH, "unit");
      y += rowH;
      const CPrintTable* grid = slice.section == CRYJDReport::SEC_CUST   ? &r.m_tblCustInfo
                                : slice.section == CRYJDReport::SEC_FUND ? &r.m_tblFundInfo
                                : slice.section == CRYJDReport::SEC_DETAIL ? &r.m_tblFundDetail
                                                                           : nullptr;
      if (grid) {
        // Grid cells carry the positions of their own layout, so they are shifted to the current
        // y: with a grid top of 500 and y at 800, dy is 300 and a cell at 520 lands at 820.
        const int dy = y - grid->GetRect().top;
        for (int i = 0; i < grid->GetCols() * grid->GetRows(); ++i) {
          const st_print_cell* c = grid->GetCell(i);
          if (!c || c->bCovered) continue;
          for (const st_cell_part* part : {&c->label, &c->value}) {
            const CRect& pr = part->rect;
            // Only the top and left edges are recorded, so an edge shared by two neighbours is not
            // drawn twice.
            s.lines.push_back({pr.left, pr.top + dy, pr.right, pr.top + dy});
            s.lines.push_back({pr.left, pr.top + dy, pr.left, pr.bottom + dy});
            text(s, pr.left, pr.top + dy, pr.Width(), pr.Height(), part->strText);
          }
        }
        y += grid->GetRect().Height() + gap;
        continue;
      }
      // Any section not named above ends up as the fund flow list, so a new section kind needs its
      // own branch here or among the grids.
      const CPrintListTable* list = slice.section == CRYJDReport::SEC_STORAGE   ? &r.m_lstStorage
                                    : slice.section == CRYJDReport::SEC_DEFER   ? &r.m_lstDefer
                                    : slice.section == CRYJDReport::SEC_SURPLUS ? &r.m_lstSurplus
                                    : slice.section == CRYJDReport::SEC_MATCH   ? &r.m_lstMatch
                                                                                : &r.m_lstFundFlow;
      // Captures y by reference and moves it down by the row's height, so successive calls stack.
      // It draws top and left edges plus one closing right edge; the bottom comes from the next
      // row or from the line after the last one.
      auto row = [&](int rr, int height) {
        int x = left;
        for (int c = 0; c < list->GetCols(); ++c) {
          const int w = list->GetColumnWidth(c);
          s.lines.push_back({x, y, x + w, y});
          s.lines.push_back({x, y, x, y + height});
          text(s, x, y, w, height, list->GetCell(c, rr)->strText);
          x += w;
        }
        s.lines.push_back({x, y, x, y + height});
        y += height;
      };
      // Row -1 is the header, repeated for each slice, so a list continued on another page gets it
      // again. The range is half open: first 40 and last 42 draw rows 40 and 41.
      row(-1, headH);
      for (int rr = slice.first; rr < slice.last; ++rr) row(rr, list->GetCell(0, rr)->rect.Height());
      s.lines.push_back({left, y, right, y});
      y += gap;
    }
    char footer[64];
    // The page is pushed only after its footer, so out.size() is still one short: on the third
    // page it is 2, printed as 3.
    std::snprintf(footer, sizeof footer, "第%d页   共%d页", static_cast<int>(out.size() + 1), static_cast<int>(r.GetPages().size()));
    text(s, 0, r.m_nPageHeight - 200, r.m_nPageWidth, 100, footer);
    out.push_back(std::move(s));
  }
  return out;
}

void BM_StatementPrint_Baseline(benchmark::State& st) {
  CReportMgr mgr;
  mgr.SetReportType(CReportBase::TYPE_DAILY);
  mgr.SetTitle("日结单");
  mgr.SetReportData(Statement());
  HDC dc = CreateDCA("WINSPOOL", nullptr, nullptr, nullptr);
  CPrintInfo info;
  // The DC only supplies the page size and can go right after. Shapes must follow Layout, since it
  // walks the pages planned there.
  Layout(mgr, info, dc);
  DeleteDC(dc);
  const std::vector<PageShapes> pages = Shapes(mgr.Statement());
  const std::string path = OutPath("_base");
  const std::string family = plat::gdi_map_face("宋体");
  // A4 in points: 210 mm is about 595.3 and 297 mm about 841.9.
  const double w_pt = 210 / 25.4 * 72, h_pt = 297 / 25.4 * 72;
  for (auto _ : st) {
    cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), w_pt, h_pt);
    cairo_t* cr = cairo_create(s);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string(family.c_str());
    // An absolute size skips the font map's resolution. At the 72/600 scale below, 83 units come
    // out as 9.96 points.
    pango_font_description_set_absolute_size(desc, 83 * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    for (const PageShapes& page : pages) {
      cairo_save(cr);
      cairo_scale(cr, 72.0 / 600, 72.0 / 600);
      // Translating after scaling makes the offset 100 printer pixels, or 12 points; in the other
      // order it would be 100 points. The save and restore around each page stop the transforms
      // from piling up.
      cairo_translate(cr, 100, 100);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_set_line_width(cr, 1);
      for (const auto& l : page.lines) {
        // The half-pixel shift centres a line of width 1 on its pixel. All lines join one path
        // that is stroked once.
        cairo_move_to(cr, l[0] + 0.5, l[1] + 0.5);
        cairo_line_to(cr, l[2] + 0.5, l[3] + 0.5);
      }
      cairo_stroke(cr);
      for (const Text& t : page.texts) {
        // Centring and wrapping both need a width, which Pango takes in units of 1/PANGO_SCALE.
        pango_layout_set_width(layout, t.w * PANGO_SCALE);
        pango_layout_set_text(layout, t.utf8.data(), static_cast<int>(t.utf8.size()));
        int tw = 0, th = 0;
        pango_layout_get_pixel_size(layout, &tw, &th);
        // Text taller than its box starts above it: h 100 and th 120 give an offset of -10.
        cairo_move_to(cr, t.x, t.y + (t.h - th) / 2);
        pango_cairo_show_layout(cr, layout);
      }
      cairo_restore(cr);
      cairo_show_page(cr);
    }
    pango_font_description_free(desc);
    g_object_unref(layout);
    cairo_destroy(cr);
    // Finishing writes out the rest of the PDF, so the file output counts in the iteration.
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
  }
  unlink(path.c_str());
  st.counters["pages"] = static_cast<double>(pages.size());
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(pages.size()));
}
BENCHMARK(BM_StatementPrint_Baseline)->Unit(benchmark::kMillisecond);

// One preview page of the statement redrawn in the preview window at screen scale (the layer
// keeps no page image): the frame the user waits for on "下一页".
void BM_PreviewPage(benchmark::State& st) {
  CWnd opener;
  opener.CreateEx(0, AfxRegisterWndClass(0), "opener", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400),
                  nullptr, 0);
  auto* frame = new CPrintFrame(&opener);
  // Later lookup and teardown go through this handle, not through the frame pointer.
  const HWND hFrame = frame->m_hWnd;
  CReportMgr& mgr = frame->GetPrintView()->GetReportMgr();
  mgr.SetReportType(CReportBase::TYPE_DAILY);
  mgr.SetTitle("日结单");
  mgr.SetPrintMode(1);
  mgr.SetReportData(Statement());
  frame->StartPreview();
  // Handles the queued messages before the preview pane is looked up.
  plat::headless::pump();
  // Returns only a CWnd already attached to the handle, so null means that no preview object
  // exists.
  CWnd* preview = CWnd::FromHandlePermanent(::GetDlgItem(hFrame, AFX_IDW_PANE_FIRST));
  if (!preview) {
    st.SkipWithError("no preview");
    return;
  }
  preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);  // a page of match rows
  plat::headless::pump();
  for (auto _ : st) {
    // Without a fresh invalid region UpdateWindow would send no WM_PAINT; with it, the paint runs
    // synchronously inside the iteration.
    preview->InvalidateRect(nullptr, FALSE);
    preview->UpdateWindow();
  }
  ::DestroyWindow(hFrame);
  // The frame goes before its opener, with its remaining messages handled in between.
  plat::headless::pump();
  opener.DestroyWindow();
}
BENCHMARK(BM_PreviewPage)->Unit(benchmark::kMillisecond);

}  // namespace
