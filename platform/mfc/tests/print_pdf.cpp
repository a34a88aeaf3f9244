// Printer DCs on PDF pages: device caps, jobs, output files, CUPS, errors.
#include <gtest/gtest.h>
#include <afxwin.h>

#include <cstring>

#include "plat/textconv.h"
#include "print_util.h"

using printtest::Env;

namespace {

HDC printer(short paper = 0, short orient = 0, short dpi = 0) {
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  if (paper) dm.dmFields |= DM_PAPERSIZE, dm.dmPaperSize = paper;
  if (orient) dm.dmFields |= DM_ORIENTATION, dm.dmOrientation = orient;
  if (dpi) dm.dmFields |= DM_PRINTQUALITY, dm.dmPrintQuality = dpi;
  return CreateDCA("WINSPOOL", nullptr, nullptr, &dm);
}

// A job of one empty page; true when every step succeeded.
bool print_blank(HDC dc, const DOCINFOA& di) {
  return StartDocA(dc, &di) > 0 && StartPage(dc) > 0 && EndPage(dc) > 0 && EndDoc(dc) > 0;
}

// printer pixels at 600 dpi (offset 100) to pixels of a 150-dpi rendering
int at150(int printer_px) { return (printer_px + 100) / 4; }

}  // namespace

TEST(PrintCaps, PaperOrientationAndResolution) {
  Env env;
  struct {
    short paper, orient, dpi;
    int phys_w, phys_h, off, horz, vert, logpx;
  } cases[] = {
      {0, 0, 0, 4961, 7016, 100, 4761, 6816, 600},  // the default: A4 portrait at 600 dpi
      {DMPAPER_A4, DMORIENT_LANDSCAPE, 0, 7016, 4961, 100, 6816, 4761, 600},
      {DMPAPER_LETTER, DMORIENT_PORTRAIT, 300, 2550, 3300, 50, 2450, 3200, 300},
      {DMPAPER_A5, 0, 600, 3496, 4961, 100, 3296, 4761, 600},
  };
  for (auto& c : cases) {
    HDC dc = printer(c.paper, c.orient, c.dpi);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.phys_w) << c.paper;
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.phys_h) << c.paper;
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), c.off);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), c.off);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.horz);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.vert);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.logpx);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.logpx);
    DeleteDC(dc);
  }
  // names that are not our printer, and a paper we do not know
  EXPECT_EQ(CreateDCA("WINSPOOL", "NoSuchPrinter", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PRINTER_NAME);
  EXPECT_EQ(printer(77), nullptr);
  HDC named = CreateDCA(nullptr, "PDF", nullptr, nullptr);
  EXPECT_NE(named, nullptr);
  DeleteDC(named);
}

TEST(PrintCaps, PointFontsScaleWithThePrinter) {
  Env env;
  HDC dc = printer();
  CDC cdc;
  cdc.Attach(dc);
  CFont f;
  ASSERT_TRUE(f.CreatePointFont(100, "宋体", &cdc));
  LOGFONTA lf;
  f.GetObject(sizeof lf, &lf);
  EXPECT_EQ(lf.lfHeight, -83);  // 10 points at 600 dpi
  cdc.Detach();
  DeleteDC(dc);
}

TEST(PrintJob, PagesTextLinesAndFillsReachThePdf) {
  Env env;
  HDC dc = printer();
  DOCINFOA di{sizeof di, "月结单", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &di), 0);
  HFONT font = CreateFontA(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
  for (int page = 1; page <= 2; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    HGDIOBJ old = SelectObject(dc, font);
    char text[64];
    snprintf(text, sizeof text, "黄金 Page %d", page);
    TextOutA(dc, 400, 400, text, (int)strlen(text));
    SelectObject(dc, old);
    HPEN pen = CreatePen(PS_SOLID, 8, RGB(0, 0, 0));
    old = SelectObject(dc, pen);
    MoveToEx(dc, 400, 1200, nullptr);
    LineTo(dc, 4400, 1200);  // a horizontal rule
    SelectObject(dc, old);
    DeleteObject(pen);
    RECT box{400, 2000 + page * 400, 1400, 2400 + page * 400};  // moves down with the page
    FillRect(dc, &box, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  DeleteObject(font);
  DeleteDC(dc);

  std::string pdf = plat::print_last_output();
  ASSERT_EQ(pdf.rfind(env.docs + "/", 0), 0u) << pdf;
  EXPECT_NE(pdf.find(plat::gbk_to_utf8("月结单-")), std::string::npos);
  EXPECT_EQ(printtest::pdf_pages(pdf), 2);
  EXPECT_NE(printtest::pdf_text(pdf, 1).find(plat::gbk_to_utf8("黄金 Page 1")), std::string::npos);
  EXPECT_NE(printtest::pdf_text(pdf, 2).find(plat::gbk_to_utf8("黄金 Page 2")), std::string::npos);
  for (int page = 1; page <= 2; ++page) {
    plat::DecodedImage img;
    ASSERT_TRUE(printtest::render(pdf, page, 150, &img));
    EXPECT_EQ(img.width, 1241);  // 4961 printer pixels at a quarter of the resolution
    // the rule: ink along it, none just above it
    EXPECT_GT(printtest::ink(img, at150(600), at150(1196), at150(4200), at150(1204)), 700);
    EXPECT_EQ(printtest::ink(img, at150(600), at150(1100), at150(4200), at150(1180)), 0);
    // the box of this page is black, the other page's is not
    int top = 2000 + page * 400, other = 2000 + (3 - page) * 400;
    EXPECT_GT(printtest::ink(img, at150(450), at150(top + 40), at150(1350), at150(top + 360)), 200 * 70);
    EXPECT_EQ(printtest::ink(img, at150(450), at150(other + 150), at150(1350), at150(other + 250)), 0);
    // some ink where the text is
    EXPECT_GT(printtest::ink(img, at150(400), at150(400), at150(1600), at150(520)), 50);
  }
  // no temporary file left beside it
  EXPECT_EQ(env.doc_files().find(".print-"), std::string::npos);
}

TEST(PrintJob, SequenceErrorsAndBadHandles) {
  Env env;
  HDC dc = printer();
  SetLastError(0);
  EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_EQ(AbortDoc(dc), SP_ERROR);
  EXPECT_TRUE(LineTo(dc, 100, 100));  // drawing outside a page is harmless
  DOCINFOA di{sizeof di, "x", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &di), 0);
  EXPECT_EQ(StartDocA(dc, &di), SP_ERROR);  // one document at a time
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_EQ(env.doc_files(), "");  // an aborted job leaves nothing
  DeleteDC(dc);

  SetLastError(0);
  EXPECT_EQ(StartDocA(nullptr, &di), SP_ERROR);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  EXPECT_EQ(StartPage(dc), SP_ERROR);  // deleted
  HDC mem = CreateCompatibleDC(nullptr);
  EXPECT_EQ(StartDocA(mem, &di), SP_ERROR);  // not a printer
  DeleteDC(mem);

  // a DC deleted with a job open aborts it
  dc = printer();
  ASSERT_GT(StartDocA(dc, &di), 0);
  StartPage(dc);
  DeleteDC(dc);
  EXPECT_EQ(env.doc_files(), "");
}

TEST(PrintJob, OutputFoldersAndNames) {
  Env env;
  DOCINFOA di{sizeof di, "a/b:c", nullptr, nullptr, 0};
  // two jobs in the same second never share a file
  std::string first;
  for (int i = 0; i < 2; ++i) {
    HDC dc = printer();
    ASSERT_TRUE(print_blank(dc, di));
    DeleteDC(dc);
    std::string out = plat::print_last_output();
    EXPECT_NE(out, first);
    EXPECT_EQ(out.find("a/b"), std::string::npos);  // separators do not reach the name
    first = out;
  }
  // an explicit output file (Windows path) is written as named
  std::string target = env.root + "/named.pdf";
  std::string win = "Z:" + target;
  for (auto& ch : win)
    if (ch == '/') ch = '\\';
  DOCINFOA named{sizeof named, "n", win.c_str(), nullptr, 0};
  HDC dc = printer();
  ASSERT_TRUE(print_blank(dc, named));
  EXPECT_EQ(plat::print_last_output(), target);
  EXPECT_EQ(printtest::pdf_pages(target), 1);
  // a missing folder for the output file, and a documents "folder" that is a file
  DOCINFOA missing{sizeof missing, "n", "Z:\\no\\such\\folder\\x.pdf", nullptr, 0};
  EXPECT_EQ(StartDocA(dc, &missing), SP_ERROR);
  DeleteDC(dc);
  Env env2;
  std::ofstream(env2.docs) << "not a folder";
  dc = printer();
  EXPECT_EQ(StartDocA(dc, &di), SP_ERROR);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  DeleteDC(dc);
}

TEST(PrintCups, DefaultDestinationGetsTheFile) {
  Env env;
  EXPECT_FALSE(plat::print_has_cups());
  EXPECT_EQ(plat::print_printer_name(), "PDF");
  env.fake_cups("Office");
  EXPECT_TRUE(plat::print_has_cups());
  EXPECT_EQ(plat::print_printer_name(), "Office");
  char name[64];
  DWORD n = 2;
  EXPECT_FALSE(GetDefaultPrinterA(name, &n));
  EXPECT_EQ(n, 7u);
  n = sizeof name;
  EXPECT_TRUE(GetDefaultPrinterA(name, &n));
  EXPECT_STREQ(name, "Office");
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_COPIES;
  dm.dmCopies = 3;  // the printer makes the copies
  HDC dc = CreateDCA("WINSPOOL", "Office", nullptr, &dm);
  ASSERT_NE(dc, nullptr);
  DOCINFOA di{sizeof di, "rpt", nullptr, nullptr, 0};
  ASSERT_TRUE(print_blank(dc, di));
  DeleteDC(dc);
  std::string pdf = plat::print_last_output();
  // lp runs in the background: wait for its log
  std::string log;
  for (int i = 0; i < 500 && log.find(pdf) == std::string::npos; ++i) {
    usleep(10000);
    log = env.lp_log();
  }
  EXPECT_NE(log.find("-d Office -n 3"), std::string::npos) << log;
  EXPECT_NE(log.find(pdf), std::string::npos) << log;
}

TEST(PrintCups, WithoutLpTheFileStaysInDocuments) {
  Env env;
  HDC dc = printer();
  DOCINFOA di{sizeof di, "rpt", nullptr, nullptr, 0};
  ASSERT_TRUE(print_blank(dc, di));
  DeleteDC(dc);
  EXPECT_EQ(printtest::pdf_pages(plat::print_last_output()), 1);
  EXPECT_EQ(env.lp_log(), "");
}
