// The statement written into a new workbook made from the report template: the fixed blocks'
// values into the template's cells, the list sections below row 25, the application left
// visible and nothing saved.
#include <string>

#include "ExcelAutomation.h"
#include "RYJDReport.h"
#include "SettingMgr.h"

namespace {

const BYTE* Args(const char* vts) { return reinterpret_cast<const BYTE*>(vts); }

using X = CExcelAutomation;


struct ListDef {
  std::vector<const char*> starts;
  const char* end;
  std::vector<int> aligns;
  const char* title;
  const char* unit;
};

// The sheet being written: its Range and Cells.
class SheetWriter {
 public:
  explicit SheetWriter(COleDispatchDriver& sheet) : m_sheet(sheet) { X::Take(m_cells, m_sheet, xl_dispid::Cells); }

  void Text(int row, int column, const std::string& text) { m_helper.SetCellText(m_cells, row, column, text); }

  // The range from the first cell to the second.
  void Range(COleDispatchDriver& into, const std::string& from, const std::string& to) {
    LPDISPATCH d = nullptr;
    m_sheet.InvokeHelper(xl_dispid::Range, DISPATCH_PROPERTYGET, VT_DISPATCH, &d, Args(VTS_BSTR VTS_BSTR),
                         from.c_str(), to.c_str());
    into.ReleaseDispatch();
    into.AttachDispatch(d, TRUE);
  }
  void Range(COleDispatchDriver& into, const char* fromLetters, const char* toLetters, int row) {
    Range(into, m_helper.CellName(fromLetters, row), m_helper.CellName(toLetters, row));
  }

  static void Merge(COleDispatchDriver& range) {
    range.InvokeHelper(xl_dispid::Merge, DISPATCH_METHOD, VT_EMPTY, nullptr, Args(VTS_I4), 0L);
  }
  static void BorderAround(COleDispatchDriver& range, long colorIndex, long color) {
    range.InvokeHelper(xl_dispid::BorderAround, DISPATCH_METHOD, VT_EMPTY, nullptr, Args(VTS_I4 VTS_I4 VTS_I4 VTS_I4),
                       1L, 3L, colorIndex, color);
  }

  // Contents and fills of A<row>:AU25 cleared to white and every cell's frame of rows row to 25
  // in A to AZ drawn white over the template's lines.
  void BlankFrom(int row) {
    COleDispatchDriver range;
    Range(range, m_helper.CellName("A", row), "AU25");
    range.InvokeHelper(xl_dispid::ClearContents, DISPATCH_METHOD, VT_EMPTY, nullptr, Args(VTS_NONE));
    COleDispatchDriver interior;
    X::Take(interior, range, xl_dispid::Interior);
    X::PutInt(interior, xl_dispid::Color, static_cast<int>(RGB(255, 255, 255)));
    for (int r = row; r <= 25; ++r)
      for (int c = 1; c <= 52; ++c) {
        const std::string cell = m_helper.CellName(m_helper.ColumnName(c), r);
        Range(range, cell, cell);
        BorderAround(range, 2, static_cast<int>(RGB(255, 255, 255)));
      }
  }

  // A list block at row r with n data rows; the first free row below it.
  int ListBlock(int r, const ListDef& def, const CPrintListTable& list, int n) {
    COleDispatchDriver range;
    Range(range, "b", "v", r);
    Merge(range);
    X::PutDouble(range, xl_dispid::RowHeight, 20);
    Range(range, "w", "AX", r);
    Merge(range);
    X::PutInt(range, xl_dispid::HorizontalAlignment, 4);
    X::PutDouble(range, xl_dispid::RowHeight, 20);
    const int cols = static_cast<int>(def.starts.size());
    for (int row = r + 1; row <= r + 1 + n; ++row) {
      const bool header = row == r + 1;
      for (int i = 0; i < cols; ++i) {
        const std::string last = m_helper.PrevColumn(i + 1 < cols ? def.starts[i + 1] : def.end);
        Range(range, m_helper.CellName(def.starts[i], row), m_helper.CellName(last, row));
        Merge(range);
        X::PutInt(range, xl_dispid::HorizontalAlignment, header ? 3 : def.aligns[i]);
        COleDispatchDriver font;
        X::Take(font, range, xl_dispid::Font);
        if (header) {
          X::PutBool(font, xl_dispid::Bold, true);
          COleDispatchDriver interior;
          X::Take(interior, range, xl_dispid::Interior);
          X::PutInt(interior, xl_dispid::Color, static_cast<int>(RGB(192, 192, 192)));
        } else {
          X::PutDouble(font, xl_dispid::Size, 9);
        }
        BorderAround(range, 1, 0);
      }
      X::PutDouble(range, xl_dispid::RowHeight, header ? 28.25 : 20.25);
    }
    Text(r, 2, def.title);
    Text(r, 23, def.unit);
    for (int k = 0; k <= n; ++k)
      for (int i = 0; i < cols; ++i)
        Text(r + 1 + k, m_helper.ColumnNumber(def.starts[i]), static_cast<LPCSTR>(list.GetCellText(i, k)));
    return r + 2 + n;
  }

  CExcelHelper& Helper() { return m_helper; }

 private:
  COleDispatchDriver& m_sheet;
  COleDispatchDriver m_cells;
  CExcelHelper m_helper;
};

const char* const kGridColumns[3][3] = {{"E", "U", "AM"}, {"H", "Y", "AQ"}, {"G", "X", "AO"}};
const char* const kFundLabelColumns[3] = {"C", "Q", "AH"};

}  // namespace

bool CRYJDReport::ExportExcel(std::string& error) {
  error.clear();
  const bool ole = SUCCEEDED(::CoInitialize(nullptr));
  bool done = false;
  {
    COleDispatchDriver app;
    COleException failure;
    if (!app.CreateDispatch("Excel.Application", &failure)) {
      error = "创建Excel服务失败！";
    } else {
      try {
        done = WriteWorkbook(app);
        X::PutBool(app, xl_dispid::Visible, true);
      } catch (COleDispatchException* e) {
        error = e->m_strDescription.IsEmpty() ? std::to_string(e->m_scError) : std::string(e->m_strDescription);
        e->Delete();
      } catch (COleException* e) {
        char code[32];
        snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(e->m_sc));
        error = code;
        e->Delete();
      }
      // Released while still invisible after a failure: nothing is shown or kept.
      app.ReleaseDispatch();
    }
  }
  if (ole) ::CoUninitialize();
  return done;
}

bool CRYJDReport::WriteWorkbook(COleDispatchDriver& app) {
  COleDispatchDriver books, book, sheets, sheet;
  X::Take(books, app, xl_dispid::Workbooks);
  const std::string path = gSettingMgr.GetReportPath() + "report.xls";
  LPDISPATCH d = nullptr;
  books.InvokeHelper(xl_dispid::Add, DISPATCH_METHOD, VT_DISPATCH, &d, Args(VTS_BSTR), path.c_str());
  book.AttachDispatch(d, TRUE);
  X::Take(sheets, book, xl_dispid::Worksheets);
  d = nullptr;
  sheets.InvokeHelper(xl_dispid::Item, DISPATCH_PROPERTYGET, VT_DISPATCH, &d, Args(VTS_BSTR), "sheet1");
  sheet.AttachDispatch(d, TRUE);
  sheet.InvokeHelper(xl_dispid::Name, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, Args(VTS_BSTR),
                     m_nReportType == TYPE_DAILY ? "日结单" : "月结单");
  SheetWriter w(sheet);
  CExcelHelper& h = w.Helper();
  w.Text(2, 2, static_cast<LPCSTR>(m_strTitle));
  int r = 6;
  auto value = [](const CPrintTable& t, int p, CPrintTable::Half half) {
    return std::string(static_cast<LPCSTR>(t.GetCellText(p % 3, p / 3, half)));
  };
  if (!m_bHasCustInfo) {
    w.BlankFrom(r);
    return false;
  }
  for (int p = 0; p < 5; ++p)
    w.Text(7 + p / 3, h.ColumnNumber(kGridColumns[0][p % 3]), value(m_tblCustInfo, p, CPrintTable::VALUE));
  r = 10;
  if (!m_bHasFundInfo) {
    w.BlankFrom(r);
    return false;
  }
  for (int p = 0; p < 14; ++p)
    w.Text(11 + p / 3, h.ColumnNumber(kGridColumns[1][p % 3]), value(m_tblFundInfo, p, CPrintTable::VALUE));
  for (int p = 0; p < 14; ++p)
    w.Text(11 + p / 3, h.ColumnNumber(kFundLabelColumns[p % 3]), value(m_tblFundInfo, p, CPrintTable::LABEL));
  r = 17;
  if (!m_bHasFundDetail) {
    w.BlankFrom(r);
    return false;
  }
  for (int p = 0; p < 21; ++p)
    w.Text(18 + p / 3, h.ColumnNumber(kGridColumns[2][p % 3]), value(m_tblFundDetail, p, CPrintTable::VALUE));
  w.Text(25, h.ColumnNumber("G"), static_cast<LPCSTR>(m_strNetAmount));
  r = 26;
  static const ListDef kLists[] = {
      {{"B", "D", "J", "N", "S", "W", "AA", "AD", "AJ", "AN", "AR"}, "AY", {2, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, "库存信息",
       "单位：克"},
      {{"B", "F", "K", "R", "V", "Z", "AC", "AI", "AP", "AT"}, "BA", {2, 2, 4, 4, 4, 4, 4, 4, 4, 4}, "延期持仓信息",
       "数量:手  金额:元"},
      {{"B", "L", "AK"}, "AZ", {2, 4, 4}, "本期盈亏信息", "单位:元"},
      {{"B", "I", "M", "T", "AB", "AF", "AL", "AS"}, "AX", {2, 2, 2, 2, 4, 4, 4, 4}, "成交流水", "数量:手  金额:元"},
      {{"B", "G", "N", "U", "AA", "AJ"}, "AP", {2, 2, 2, 4, 2, 4}, "出入金流水", ""},
  };
  const CPrintListTable* lists[] = {&m_lstStorage, &m_lstDefer, &m_lstSurplus, &m_lstMatch, &m_lstFundFlow};
  const int rows[] = {m_nStorageRows, m_nDeferRows, m_nSurplusRows, m_nMatchRows, m_nFundFlowRows};
  for (int i = 0; i < 5; ++i) {
    if (rows[i] <= 0) continue;
    COleDispatchDriver spacer;
    const std::string cell = h.CellName("b", r);
    w.Range(spacer, cell, cell);
    X::PutDouble(spacer, xl_dispid::RowHeight, 10);
    ++r;
    r = w.ListBlock(r, kLists[i], *lists[i], rows[i]);
  }
  return true;
}
