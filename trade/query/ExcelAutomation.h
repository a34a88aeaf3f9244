// The spreadsheet application driven through OLE Automation ("Excel.Application") by the
// dispatch ids of its type library: CExcelAutomation starts it, adds a workbook, writes and
// formats cells and hands the visible application to the user; CExcelHelper names columns and
// cells. UI thread only. A failed automation call throws the platform's COleDispatchException*
// or COleException*; these classes do not catch them.
#pragma once
#include <windows.h>
#include <afxdisp.h>

#include <string>

// Spreadsheet constants.
enum : int {
  xlLeft = -4131,
  xlRight = -4152,
  xlCenter = -4108,
  xlContinuous = 1,
  xlThin = 2,
  xlEdgeLeft = 7,
  xlEdgeTop = 8,
  xlEdgeBottom = 9,
  xlEdgeRight = 10,
  xlInsideVertical = 11,
  xlInsideHorizontal = 12,
};

// Dispatch ids of the operations used.
namespace xl_dispid {
enum : DISPID {
  Workbooks = 0x23C, ScreenUpdating = 0x17E, Visible = 0x22E, Add = 0xB5, Worksheets = 0x1EE, Item = 0xAA,
  Activate = 0x130, Name = 0x6E, Cells = 0xEE, Range = 0xC5, Resize = 0x100, Font = 0x92, Interior = 0x81,
  Borders = 0x1B3, EntireColumn = 0xF6, AutoFit = 0xED, ColumnWidth = 0xF2, RowHeight = 0x110,
  HorizontalAlignment = 0x88, VerticalAlignment = 0x89, NumberFormat = 0xC1, Merge = 0x234, ClearContents = 0x71,
  BorderAround = 0x42B, LineStyle = 0x77, Weight = 0x78, Size = 0x68, Bold = 0x60, Color = 0x63, Italic = 0x65,
  Underline = 0x6A,
};
}  // namespace xl_dispid

class CExcelAutomation {
 public:
  CExcelAutomation() = default;
  // Releases the range, sheet, sheets, workbook, workbooks and the application, in this order.
  ~CExcelAutomation();
  CExcelAutomation(const CExcelAutomation&) = delete;
  CExcelAutomation& operator=(const CExcelAutomation&) = delete;

  // OLE for the thread, then the application; false after "创建Excel服务失败!" when it cannot be
  // created. Screen updating and visibility follow the argument.
  bool Start(bool visible);
  // A new workbook (template argument 1) and its worksheets; true.
  bool AddWorkbook();
  void SelectSheet(int index);
  void NameSheet(const std::string& name);
  // The current worksheet's Cells become the current range.
  void SelectCells();
  void WriteCell(int row, int column, const std::string& value);
  // The block of rows x columns whose top-left cell is that of the named cell or rectangle.
  void SelectRange(const std::string& cells, int rows, int columns);
  void SetFont(const std::string& name, int size, bool bold, COLORREF color, COLORREF interior, bool italic,
               bool underline);
  void SetCellSize(const std::string& cells, int rows, int columns, int rowHeight, int columnWidth);
  void SetAlignment(const std::string& cells, int rows, int columns, int horizontal, int vertical);
  void SetNumberFormat(const std::string& cells, int rows, int columns, const std::string& format);
  void AutoFitColumns(const std::string& cells, int rows, int columns);
  // Continuous thin lines on the edges and inside; no inside horizontal line for one row, no
  // inside vertical line for one column.
  void DrawGrid(const std::string& cells, int rows, int columns);
  // Everything but the application released, the application shown and released (it stays
  // open with the unsaved workbook), OLE ended; the object is empty afterwards.
  void Finish();
  // Releases everything while the application is still invisible (nothing is shown or kept).
  void Abandon();
  // "A1" style name of a 1-based row and a 0-based column index (0 to 701).
  static std::string GetCellName(int row, int column);

  // The object of a property read (or method call) of obj, held by into.
  static void Take(COleDispatchDriver& into, COleDispatchDriver& obj, DISPID id, WORD flags = DISPATCH_PROPERTYGET);
  static void PutInt(COleDispatchDriver& obj, DISPID id, int value);
  static void PutDouble(COleDispatchDriver& obj, DISPID id, double value);
  static void PutBool(COleDispatchDriver& obj, DISPID id, bool value);
  static void PutText(COleDispatchDriver& obj, DISPID id, const std::string& value);

 private:
  void ReleaseAll(bool show);

  COleDispatchDriver m_app;
  COleDispatchDriver m_books;
  COleDispatchDriver m_book;
  COleDispatchDriver m_sheets;
  COleDispatchDriver m_sheet;
  COleDispatchDriver m_range;
  bool m_bOle = false;
};

class CExcelHelper {
 public:
  // Letters of a 1-based column number (1 to 702).
  std::string ColumnName(int column) const;
  // The 1-based number of one or two letters; -1 after a message box for any other length.
  int ColumnNumber(const std::string& letters) const;
  std::string CellName(const std::string& letters, int row) const;
  // The letters of the column before ("" before A).
  std::string PrevColumn(const std::string& letters) const;
  int LetterNumber(char letter) const { return letter - 64; }
  // Item (row, column) of a cells range set to the text.
  void SetCellText(COleDispatchDriver& cells, int row, int column, const std::string& text) const;
};
