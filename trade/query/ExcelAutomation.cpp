#include "ExcelAutomation.h"

#include <cstdio>

namespace {
void Assign(COleDispatchDriver& ref, LPDISPATCH disp) {
  ref.ReleaseDispatch();
  ref.AttachDispatch(disp, TRUE);
}
}  // namespace

CExcelAutomation::~CExcelAutomation() {
  m_range.ReleaseDispatch();
  m_sheet.ReleaseDispatch();
  m_sheets.ReleaseDispatch();
  m_book.ReleaseDispatch();
  m_books.ReleaseDispatch();
  m_app.ReleaseDispatch();
  if (m_bOle) ::CoUninitialize();
}

void CExcelAutomation::Take(COleDispatchDriver& into, COleDispatchDriver& obj, DISPID id, WORD flags) {
  LPDISPATCH d = nullptr;
  obj.InvokeHelper(id, flags, VT_DISPATCH, &d, reinterpret_cast<const BYTE*>(VTS_NONE));
  Assign(into, d);
}

void CExcelAutomation::PutInt(COleDispatchDriver& obj, DISPID id, int value) {
  obj.InvokeHelper(id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(VTS_I4), value);
}

void CExcelAutomation::PutDouble(COleDispatchDriver& obj, DISPID id, double value) {
  obj.InvokeHelper(id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(VTS_R8), value);
}

void CExcelAutomation::PutBool(COleDispatchDriver& obj, DISPID id, bool value) {
  obj.InvokeHelper(id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(VTS_BOOL),
                   value ? TRUE : FALSE);
}

void CExcelAutomation::PutText(COleDispatchDriver& obj, DISPID id, const std::string& value) {
  obj.InvokeHelper(id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(VTS_BSTR),
                   value.c_str());
}

bool CExcelAutomation::Start(bool visible) {
  if (!m_bOle) m_bOle = SUCCEEDED(::CoInitialize(nullptr));
  COleException error;
  if (!m_app.CreateDispatch("Excel.Application", &error)) {
    ::MessageBoxA(nullptr, "创建Excel服务失败!", nullptr, MB_OK);
    return false;
  }
  PutBool(m_app, xl_dispid::ScreenUpdating, visible);
  PutBool(m_app, xl_dispid::Visible, visible);
  return true;
}

bool CExcelAutomation::AddWorkbook() {
  Take(m_books, m_app, xl_dispid::Workbooks);
  LPDISPATCH d = nullptr;
  m_books.InvokeHelper(xl_dispid::Add, DISPATCH_METHOD, VT_DISPATCH, &d, reinterpret_cast<const BYTE*>(VTS_I4), 1);
  Assign(m_book, d);
  Take(m_sheets, m_book, xl_dispid::Worksheets);
  return true;
}

void CExcelAutomation::SelectSheet(int index) {
  LPDISPATCH d = nullptr;
  m_sheets.InvokeHelper(xl_dispid::Item, DISPATCH_PROPERTYGET, VT_DISPATCH, &d, reinterpret_cast<const BYTE*>(VTS_I4),
                        index);
  Assign(m_sheet, d);
  m_sheet.InvokeHelper(xl_dispid::Activate, DISPATCH_METHOD, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(VTS_NONE));
}

void CExcelAutomation::NameSheet(const std::string& name) { PutText(m_sheet, xl_dispid::Name, name); }

void CExcelAutomation::SelectCells() { Take(m_range, m_sheet, xl_dispid::Cells); }

void CExcelAutomation::WriteCell(int row, int column, const std::string& value) {
  SelectCells();
  m_range.InvokeHelper(xl_dispid::Item, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr,
                       reinterpret_cast<const BYTE*>(VTS_I4 VTS_I4 VTS_BSTR), row, column, value.c_str());
}

void CExcelAutomation::SelectRange(const std::string& cells, int rows, int columns) {
  LPDISPATCH d = nullptr;
  m_sheet.InvokeHelper(xl_dispid::Range, DISPATCH_PROPERTYGET, VT_DISPATCH, &d,
                       reinterpret_cast<const BYTE*>(VTS_BSTR VTS_BSTR), cells.c_str(), cells.c_str());
  Assign(m_range, d);
  d = nullptr;
  m_range.InvokeHelper(xl_dispid::Resize, DISPATCH_PROPERTYGET, VT_DISPATCH, &d,
                       reinterpret_cast<const BYTE*>(VTS_I4 VTS_I4), rows, columns);
  Assign(m_range, d);
}

void CExcelAutomation::SetFont(const std::string& name, int size, bool bold, COLORREF color, COLORREF interior,
                               bool italic, bool underline) {
  COleDispatchDriver font;
  Take(font, m_range, xl_dispid::Font);
  PutText(font, xl_dispid::Name, name);
  PutInt(font, xl_dispid::Size, size);
  PutBool(font, xl_dispid::Bold, bold);
  PutInt(font, xl_dispid::Color, static_cast<int>(color));
  PutBool(font, xl_dispid::Italic, italic);
  PutBool(font, xl_dispid::Underline, underline);
  COleDispatchDriver fill;
  Take(fill, m_range, xl_dispid::Interior);
  PutInt(fill, xl_dispid::Color, static_cast<int>(interior));
}

void CExcelAutomation::SetCellSize(const std::string& cells, int rows, int columns, int rowHeight, int columnWidth) {
  SelectRange(cells, rows, columns);
  PutInt(m_range, xl_dispid::RowHeight, rowHeight);
  PutInt(m_range, xl_dispid::ColumnWidth, columnWidth);
  PutInt(m_range, xl_dispid::HorizontalAlignment, xlCenter);
}

void CExcelAutomation::SetAlignment(const std::string& cells, int rows, int columns, int horizontal, int vertical) {
  SelectRange(cells, rows, columns);
  PutInt(m_range, xl_dispid::HorizontalAlignment, horizontal);
  PutInt(m_range, xl_dispid::VerticalAlignment, vertical);
}

void CExcelAutomation::SetNumberFormat(const std::string& cells, int rows, int columns, const std::string& format) {
  SelectRange(cells, rows, columns);
  PutText(m_range, xl_dispid::NumberFormat, format);
}

void CExcelAutomation::AutoFitColumns(const std::string& cells, int rows, int columns) {
  SelectRange(cells, rows, columns);
  Take(m_range, m_range, xl_dispid::EntireColumn);
  m_range.InvokeHelper(xl_dispid::AutoFit, DISPATCH_METHOD, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(VTS_NONE));
}

void CExcelAutomation::DrawGrid(const std::string& cells, int rows, int columns) {
  SelectRange(cells, rows, columns);
  COleDispatchDriver borders;
  Take(borders, m_range, xl_dispid::Borders);
  for (int index = xlEdgeLeft; index <= xlInsideHorizontal; ++index) {
    if ((index == xlInsideHorizontal && rows == 1) || (index == xlInsideVertical && columns == 1)) continue;
    LPDISPATCH d = nullptr;
    borders.InvokeHelper(xl_dispid::Item, DISPATCH_PROPERTYGET, VT_DISPATCH, &d,
                         reinterpret_cast<const BYTE*>(VTS_I4), index);
    COleDispatchDriver border(d);
    PutInt(border, xl_dispid::LineStyle, xlContinuous);
    PutInt(border, xl_dispid::Weight, xlThin);
  }
}

void CExcelAutomation::ReleaseAll(bool show) {
  m_range.ReleaseDispatch();
  m_sheet.ReleaseDispatch();
  m_sheets.ReleaseDispatch();
  m_book.ReleaseDispatch();
  m_books.ReleaseDispatch();
  if (show && m_app.m_lpDispatch) {
    PutBool(m_app, xl_dispid::ScreenUpdating, true);
    PutBool(m_app, xl_dispid::Visible, true);
  }
  m_app.ReleaseDispatch();
  if (m_bOle) ::CoUninitialize();
  m_bOle = false;
}

void CExcelAutomation::Finish() { ReleaseAll(true); }

void CExcelAutomation::Abandon() { ReleaseAll(false); }

std::string CExcelAutomation::GetCellName(int row, int column) {
  char buf[32];
  if (column < 26)
    snprintf(buf, sizeof buf, "%c%d", 65 + column, row);
  else
    snprintf(buf, sizeof buf, "%c%c%d", 64 + column / 26, 65 + column % 26, row);
  return buf;
}

std::string CExcelHelper::ColumnName(int column) const {
  const int q = (column - 1) / 26, m = (column - 1) % 26;
  char buf[8];
  if (q == 0)
    snprintf(buf, sizeof buf, "%c", 65 + m);
  else
    snprintf(buf, sizeof buf, "%c%c", 64 + q, 65 + m);
  return buf;
}

int CExcelHelper::ColumnNumber(const std::string& letters) const {
  if (letters.size() == 1) return LetterNumber(letters[0]);
  if (letters.size() == 2) return LetterNumber(letters[0]) * 26 + LetterNumber(letters[1]);
  ::MessageBoxA(nullptr, "暂时不支持，如果需要，则改进算法！", nullptr, MB_OK);
  return -1;
}

std::string CExcelHelper::CellName(const std::string& letters, int row) const {
  char buf[32];
  snprintf(buf, sizeof buf, "%s%d", letters.c_str(), row);
  return buf;
}

std::string CExcelHelper::PrevColumn(const std::string& letters) const {
  std::string s = letters;
  for (size_t i = s.size(); i-- > 0;) {
    if (s[i] != 'A') {
      --s[i];
      break;
    }
    if (i == 0) {
      s.erase(0, 1);
      break;
    }
    s[i] = 'Z';
  }
  return s;
}

void CExcelHelper::SetCellText(COleDispatchDriver& cells, int row, int column, const std::string& text) const {
  cells.InvokeHelper(xl_dispid::Item, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr,
                     reinterpret_cast<const BYTE*>(VTS_I4 VTS_I4 VTS_BSTR), row, column, text.c_str());
}
