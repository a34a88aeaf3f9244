// Writes the statement workbook template (Setting/Report/report.xls): the sheet "sheet1" whose
// rows 1 to 25 hold the title line and the labels and frames of the customer, fund and fund
// movement blocks; the statement export fills the values in.
// Usage: make_report_template OUT_FILE. Drives the spreadsheet stand-in, which writes the
// workbook into the documents folder of a temporary HOME when the application is released.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ExcelAutomation.h"

namespace fs = std::filesystem;

namespace {

using X = CExcelAutomation;

const BYTE* Args(const char* vts) { return reinterpret_cast<const BYTE*>(vts); }

const int kWhite = static_cast<int>(RGB(255, 255, 255));
const int kLabelFill = static_cast<int>(RGB(242, 242, 242));

class Template {
 public:
  explicit Template(COleDispatchDriver& sheet) : m_sheet(sheet) { X::Take(m_cells, m_sheet, xl_dispid::Cells); }

  void Range(COleDispatchDriver& into, const std::string& from, const std::string& to) {
    LPDISPATCH d = nullptr;
    m_sheet.InvokeHelper(xl_dispid::Range, DISPATCH_PROPERTYGET, VT_DISPATCH, &d, Args(VTS_BSTR VTS_BSTR),
                         from.c_str(), to.c_str());
    into.ReleaseDispatch();
    into.AttachDispatch(d, TRUE);
  }

  // One framed area of a row: merged, aligned, optionally filled, with its text.
  void Box(int row, const char* first, const char* last, const char* text, int align, bool label) {
    COleDispatchDriver range;
    Range(range, m_helper.CellName(first, row), m_helper.CellName(last, row));
    range.InvokeHelper(xl_dispid::Merge, DISPATCH_METHOD, VT_EMPTY, nullptr, Args(VTS_I4), 0L);
    X::PutInt(range, xl_dispid::HorizontalAlignment, align);
    X::PutInt(range, xl_dispid::VerticalAlignment, 2);
    if (label) {
      COleDispatchDriver interior;
      X::Take(interior, range, xl_dispid::Interior);
      X::PutInt(interior, xl_dispid::Color, kLabelFill);
    }
    range.InvokeHelper(xl_dispid::BorderAround, DISPATCH_METHOD, VT_EMPTY, nullptr, Args(VTS_I4 VTS_I4 VTS_I4 VTS_I4),
                       1L, 2L, 1L, 0L);
    if (text && *text) m_helper.SetCellText(m_cells, row, m_helper.ColumnNumber(first), text);
  }

  // A block's title line: the title on the left, the unit on the right, no frame.
  void Heading(int row, const char* title, const char* unit) {
    COleDispatchDriver range;
    Range(range, m_helper.CellName("B", row), m_helper.CellName("V", row));
    range.InvokeHelper(xl_dispid::Merge, DISPATCH_METHOD, VT_EMPTY, nullptr, Args(VTS_I4), 0L);
    COleDispatchDriver font;
    X::Take(font, range, xl_dispid::Font);
    X::PutBool(font, xl_dispid::Bold, true);
    Range(range, m_helper.CellName("W", row), m_helper.CellName("AX", row));
    range.InvokeHelper(xl_dispid::Merge, DISPATCH_METHOD, VT_EMPTY, nullptr, Args(VTS_I4), 0L);
    X::PutInt(range, xl_dispid::HorizontalAlignment, 4);
    m_helper.SetCellText(m_cells, row, 2, title);
    m_helper.SetCellText(m_cells, row, 23, unit);
  }

  void Height(int row, double points) {
    COleDispatchDriver range;
    const std::string cell = m_helper.CellName("A", row);
    Range(range, cell, cell);
    X::PutDouble(range, xl_dispid::RowHeight, points);
  }

  // Every column from A to BA the same width; the whole area in the body font.
  void Columns() {
    COleDispatchDriver range;
    Range(range, "A1", "BA25");
    X::PutDouble(range, xl_dispid::ColumnWidth, 2.75);
    COleDispatchDriver font;
    X::Take(font, range, xl_dispid::Font);
    X::PutText(font, xl_dispid::Name, "宋体");
    X::PutDouble(font, xl_dispid::Size, 10);
    X::Take(font, range, xl_dispid::Interior);
    X::PutInt(font, xl_dispid::Color, kWhite);
  }

  void Title() {
    COleDispatchDriver range;
    Range(range, "B2", "AX2");
    range.InvokeHelper(xl_dispid::Merge, DISPATCH_METHOD, VT_EMPTY, nullptr, Args(VTS_I4), 0L);
    X::PutInt(range, xl_dispid::HorizontalAlignment, 3);
    COleDispatchDriver font;
    X::Take(font, range, xl_dispid::Font);
    X::PutBool(font, xl_dispid::Bold, true);
    X::PutDouble(font, xl_dispid::Size, 18);
    COleDispatchDriver border;
    Range(border, "B3", "AX3");
    COleDispatchDriver borders;
    X::Take(borders, border, xl_dispid::Borders);
    LPDISPATCH d = nullptr;
    borders.InvokeHelper(xl_dispid::Item, DISPATCH_PROPERTYGET, VT_DISPATCH, &d, Args(VTS_I4), long{xlEdgeTop});
    COleDispatchDriver top(d);
    X::PutInt(top, xl_dispid::LineStyle, xlContinuous);
    X::PutInt(top, xl_dispid::Weight, -4138);
    Height(2, 30);
  }

 private:
  COleDispatchDriver& m_sheet;
  COleDispatchDriver m_cells;
  CExcelHelper m_helper;
};

struct Pair {
  const char *labelFrom, *labelTo, *valueFrom, *valueTo;
};

void Grid(Template& t, int firstRow, int rows, const Pair (&pairs)[3], const char* const* labels, int count) {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 3; ++c) {
      const int p = r * 3 + c;
      t.Box(firstRow + r, pairs[c].labelFrom, pairs[c].labelTo, p < count && labels ? labels[p] : "", 2, true);
      t.Box(firstRow + r, pairs[c].valueFrom, pairs[c].valueTo, "", 4, false);
    }
    t.Height(firstRow + r, 20);
  }
}

void Fill(Template& t) {
  t.Columns();
  t.Title();
  t.Height(4, 10);
  t.Height(5, 10);
  t.Heading(6, "客户信息", "金额:元");
  t.Height(6, 20);
  static const Pair kCust[3] = {{"B", "D", "E", "P"}, {"Q", "T", "U", "AG"}, {"AH", "AL", "AM", "AX"}};
  static const char* const kCustLabels[] = {"交易编码", "客户名称", "银行账号", "风险度", "追缴资金"};
  Grid(t, 7, 2, kCust, kCustLabels, 5);
  t.Height(9, 10);
  t.Heading(10, "资金信息", "单位:元");
  t.Height(10, 20);
  // the fund labels change with the statement type: the export writes them
  static const Pair kFund[3] = {{"C", "G", "H", "P"}, {"Q", "X", "Y", "AG"}, {"AH", "AP", "AQ", "AX"}};
  Grid(t, 11, 5, kFund, nullptr, 0);
  for (int r = 11; r <= 15; ++r) t.Box(r, "B", "B", "", 3, true);
  t.Height(16, 10);
  t.Heading(17, "资金发生明细", "单位:元");
  t.Height(17, 20);
  static const Pair kDetail[3] = {{"B", "F", "G", "P"}, {"Q", "W", "X", "AG"}, {"AH", "AN", "AO", "AX"}};
  static const char* const kDetailLabels[] = {
      "存入金额", "转出金额", "买入金额",   "卖出金额",   "本期盈亏", "交易手续费", "交割手续费",
      "质押登记费", "租借登记费", "溢短金额", "品种升贴水", "条块升贴水", "品牌升贴水", "白银滞纳金",
      "白银罚款", "仓储费",   "运保费",   "超期费",     "递延费",   "违约金",     "入账利息"};
  Grid(t, 18, 7, kDetail, kDetailLabels, 21);
  t.Box(25, "B", "F", "轧差", 2, true);
  t.Box(25, "G", "AX", "", 4, false);
  t.Height(25, 20);
}

// The workbook built and handed to the stand-in, which writes it when released visible.
bool Build() {
  COleDispatchDriver app, books, book, sheets, sheet;
  if (!app.CreateDispatch("Excel.Application")) {
    std::fprintf(stderr, "make_report_template: the spreadsheet application cannot be created\n");
    return false;
  }
  try {
    X::Take(books, app, xl_dispid::Workbooks);
    LPDISPATCH d = nullptr;
    books.InvokeHelper(xl_dispid::Add, DISPATCH_METHOD, VT_DISPATCH, &d, Args(VTS_NONE));
    book.AttachDispatch(d, TRUE);
    X::Take(sheets, book, xl_dispid::Worksheets);
    d = nullptr;
    sheets.InvokeHelper(xl_dispid::Item, DISPATCH_PROPERTYGET, VT_DISPATCH, &d, Args(VTS_I4), 1L);
    sheet.AttachDispatch(d, TRUE);
    X::PutText(sheet, xl_dispid::Name, "sheet1");
    {
      Template t(sheet);
      Fill(t);
    }
    X::PutBool(app, xl_dispid::Visible, true);
  } catch (COleDispatchException* e) {
    std::fprintf(stderr, "make_report_template: %s\n", static_cast<LPCSTR>(e->m_strDescription));
    e->Delete();
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_report_template OUT_FILE\n");
    return 2;
  }
  char pattern[] = "/tmp/report_template_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string home = pattern;
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("ZY_HEADLESS", "1", 1);
  ::CoInitialize(nullptr);
  const bool built = Build();
  ::CoUninitialize();
  int rc = 1;
  std::error_code ec;
  if (built)
    for (auto& e : fs::directory_iterator(home + "/Documents", ec))
      if (e.path().extension() == ".xlsx") {
        const fs::path out = argv[1], tmp = out.string() + ".tmp";
        fs::copy_file(e.path(), tmp, fs::copy_options::overwrite_existing, ec);
        if (!ec) fs::rename(tmp, out, ec);
        rc = ec ? 1 : 0;
        if (ec) std::fprintf(stderr, "make_report_template: %s: %s\n", out.c_str(), ec.message().c_str());
        break;
      }
  fs::remove_all(home, ec);
  return rc;
}
