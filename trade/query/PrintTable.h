// The boxes of the printed reports: a grid of label/value cells (CPrintTable) and a list with a
// header row and word-wrapping rows (CPrintListTable). Both draw with the device context's
// current pen and font, in the device units of the rectangle they are given. UI thread.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <vector>

// Alignment codes of a cell half: 0 left, 2 right, 6 centred; any other code hides the text.
enum : WORD { PRINT_ALIGN_LEFT = 0, PRINT_ALIGN_RIGHT = 2, PRINT_ALIGN_CENTER = 6 };

struct st_cell_part {
  WORD nAlign = PRINT_ALIGN_LEFT;
  CString strText;
  CRect rect;
};

struct st_print_cell {
  st_cell_part label, value;
  bool bCovered = false;    // covered by a horizontal merge with the cell on its left
  bool bNoTopLine = false;  // continues the cell above: no line between them
};

class CPrintTable {
 public:
  enum Half { LABEL = 0, VALUE = 1 };

  void SetSize(int cols, int rows);
  // -1 outside the grid.
  int GetCellIndex(int col, int row) const;
  // Cells 0 to count - 1 in index order; nothing when count exceeds the cells.
  void SetTexts(const char* const* texts, int count, Half half);
  // "" outside the grid.
  CString GetCellText(int col, int row, Half half) const;
  void SetAlign(Half half, WORD code);
  void SetCellAlign(int col, int row, Half half, WORD code);
  void SetCellText(int col, int row, Half half, const char* text);
  void MergeRight(int row, int firstCol, int lastCol);
  void MergeDown(int col, int firstRow, int lastRow);
  void SetRect(const CRect& rc) { m_rcTable = rc; }
  const CRect& GetRect() const { return m_rcTable; }
  void SetGridLines(bool on) { m_bGridLines = on; }
  void SetTextMargin(int margin) { m_nTextMargin = margin; }
  int GetCols() const { return m_nCols; }
  int GetRows() const { return m_nRows; }
  const st_print_cell* GetCell(int index) const;
  void Layout();
  void Draw(CDC* pDC);

 private:
  st_print_cell* Cell(int col, int row);
  void DrawPart(CDC* pDC, const st_cell_part& part) const;

  int m_nTextMargin = 5;
  int m_nLabelWidth = 0;
  double m_dLabelRatio = 0.5;
  int m_nCols = 0, m_nRows = 0;
  CRect m_rcTable;
  int m_nCellCount = 0;
  std::vector<st_print_cell> m_pCells;
  bool m_bGridLines = true;
};

struct st_list_cell {
  int nCol = 0;
  int nRow = -1;  // -1 the header
  CRect rect;
  CString strText;
};

struct st_list_column {
  int nWidth = 0;
  int nWeight = 0;
};

class CPrintListTable {
 public:
  void SetSize(int cols, int rows);
  // Nothing when count exceeds the columns.
  void SetHeaderTexts(const char* const* texts, int count);
  // Row -1 is the header; false outside.
  bool SetCellText(int col, int row, const char* text);
  // Row 0 the header, rows 1 to the row count the data rows; "" outside.
  CString GetCellText(int col, int row) const;
  bool SetColumnWeights(const int* weights, int count);
  void SetHeaderHeight(int height) { m_nHeaderHeight = height; }
  void SetScale(double x, double y) { m_dScaleX = x, m_dScaleY = y; }
  // Stores the rectangle and computes the column widths.
  void SetRect(const CRect& rc);
  const CRect& GetRect() const { return m_rcTable; }
  int GetCols() const { return m_nCols; }
  int GetRows() const { return m_nRows; }
  int GetColumnWidth(int col) const;
  const st_list_cell* GetCell(int col, int row) const;  // row -1 the header
  // Needs at least one data row.
  void Layout(CDC* pDC);
  // The bottom of the last data row, or the table's top without data rows.
  void Draw(CDC* pDC, int* bottom);

 private:
  int m_nHeaderHeight = 0;
  int m_nCols = 0, m_nRows = 0;
  int m_nCellCount = 0;
  CRect m_rcTable;
  std::vector<st_list_cell> m_pCells;
  std::vector<st_list_column> m_pColumns;
  std::vector<int> m_textWidths;  // each cell's text width, measured by the last Layout
  double m_dScaleX = 1.0, m_dScaleY = 1.0;
};
