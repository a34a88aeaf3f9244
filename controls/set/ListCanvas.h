// The windowless grid: a header row and data rows of cells drawn as one element. The canvas
// owns the rows and the column layout (widths, fixed leading columns, scroll positions in
// whole rows and columns), the single selected row, the sort state and the hit tests; a cell
// factory makes every cell, a sink hears what changes. The canvas reacts to no input itself:
// the normal list drives it. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxgdi.h>

#include <string>

#include "GdiProperty.h"
#include "Primitive.h"
#include "XmlCfgBase.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class CListCanvas;
class CCellProperty;
class CHeadCell;

// What a cell needs to draw itself.
struct ZYCONTROLS_API st_cell_draw {
  CDC* pDC = nullptr;
  int nSortState = 0;  // header cells: 1 ascending, 2 descending when the column is sorted
  int bDrawLine = 1;   // grid lines
  int nSelect = 0;     // 1: a cell of the selected row; 2: a drag image
};

// The sorted column (-1 none) and its direction: 0 none, 1 ascending, 2 descending.
struct ZYCONTROLS_API st_col_sort_data {
  int nCol = -1;
  int nState = 0;
};

// Per-column data of the user's own; owned by the column's header cell.
class ZYCONTROLS_API CCellProperty {
 public:
  virtual ~CCellProperty() {}
  virtual void Delete() = 0;
};

class ZYCONTROLS_API CCell : public CPrimitive {
 public:
  CCell() = default;
  ~CCell() override = default;

  void Delete() override = 0;
  void Draw(CDC* pDC) override {}
  // A stale cell (scrolled away) never answers outside its list.
  int PtInRect(const CPoint& pt) const override;
  virtual void Draw(st_cell_draw& info) {}
  // -1, 0 or 1 against the other cell.
  virtual int Compare(CCell* other) { return 0; }
  virtual const std::string& GetText() const { return m_strText; }

  void SetText(const char* text) { m_strText = text ? text : ""; }
  // Vertical line one line width inside the right edge, then the horizontal one above the
  // bottom, each with its line record's pen; nothing for a null record.
  void DrawCapLine(CDC* pDC, const CLineProperty* line_x, const CLineProperty* line_y);

 protected:
  std::string m_strText;
};

class ZYCONTROLS_API CHeadCell : public CCell {
 public:
  // Takes the property (deleted with the cell).
  explicit CHeadCell(CCellProperty* property) : m_pProperty(property) {}
  ~CHeadCell() override;
  static CHeadCell* New(CCellProperty* property) { return new CHeadCell(property); }

  void Delete() override { delete this; }
  void SetWidth(int width) { m_nWidth = width; }
  int GetWidth() const { return m_nWidth; }
  CCellProperty* GetCellProperty() const { return m_pProperty; }
  // Up arrow for 1, down arrow for 2, nothing for 0; filled with the colour's brush.
  void DrawSortArrow(CDC* pDC, int direction, const CRect& rect, const CColorProperty* color);

 private:
  CHeadCell(const CHeadCell&) = delete;
  CHeadCell& operator=(const CHeadCell&) = delete;

  int m_nWidth = 0;
  CCellProperty* m_pProperty;
};

class ZYCONTROLS_API ICellFactory {
 public:
  virtual CHeadCell* CreateHeadCell(CCellProperty* property) = 0;
  virtual CCell* CreateDataCell(CCellProperty* property) = 0;
  virtual void DeleteCell(CCell* cell) = 0;

 protected:
  ~ICellFactory() {}
};

// The canvas comes first; every operation does nothing by default.
class ZYCONTROLS_API IListEvent {
 public:
  // previous is always -1.
  virtual void DoListRowChanged(CListCanvas* list, int previous, int row) {}
  virtual void DoListClickHeadCol(CListCanvas* list, int col) {}
  virtual void DoListDblclkRow(CListCanvas* list, int row) {}
  virtual void DoListColWidthChanged(CListCanvas* list, int col, int width) {}
  virtual void DoListMoveColBegin(CListCanvas* list, int from, int to) {}
  virtual void DoListMoveRowBegin(CListCanvas* list, int from, int to) {}

 protected:
  ~IListEvent() {}
};

// A row: its cells in column order, keyed by the column position each was made for (the
// header keys its cells by column data). Owns the cells; deletes them through the factory.
class ZYCONTROLS_API CListItem : public CPrimitive {
 public:
  explicit CListItem(CListCanvas* canvas) : m_pCanvas(canvas) {}
  ~CListItem() override;
  // A row with a data cell for each of the first col_count columns.
  static CListItem* New(CListCanvas* canvas, int col_count);

  void Delete() override { delete this; }
  virtual CCell* NewCell(int col);

  // -1 appends (refused when the key is present); null cell or a position beyond: 0.
  int InsertItem(int pos, DWORD key, CCell* cell);
  // A new cell for column pos (key pos), deleted again when it cannot be inserted.
  int InsertItem(int pos);
  void DeleteItem(int pos);
  void DeleteAllItem();
  // 0 when either position is not below the count.
  int MoveInsert(int from, int to);
  CCell* GetItem(int pos) const;
  DWORD GetItemData(int pos) const;
  int GetItemIndex(DWORD key) const { return m_cells.FindIndex(key); }
  int GetItemCount() const { return m_cells.GetCount(); }
  BOOL IsSel() const { return m_bSel; }
  void SetSel(BOOL sel) { m_bSel = sel; }

 private:
  CListItem(const CListItem&) = delete;
  CListItem& operator=(const CListItem&) = delete;

  CMapArray<DWORD, CCell*, DWORD, CCell> m_cells;
  BOOL m_bSel = FALSE;
  CListCanvas* m_pCanvas;
};

// The header row: its cells are the header cells, one per column.
class ZYCONTROLS_API CListHeader : public CListItem {
 public:
  explicit CListHeader(CListCanvas* canvas) : CListItem(canvas) {}
  void Delete() override { delete this; }
  CHeadCell* GetHeadCell(int pos) const { return static_cast<CHeadCell*>(GetItem(pos)); }
};

// Row data are pointer-sized (users keep record addresses there).
class ZYCONTROLS_API CListCanvas : public CPrimitive {
 public:
  // Neither is owned; the sink may be null.
  CListCanvas(ICellFactory* factory, IListEvent* sink);
  ~CListCanvas() override;

  void Draw(CDC* pDC) override;
  void UpdateRect() override {}
  virtual void InitData() {}
  // Refreshes one row from its data; 1 when it changed.
  virtual int UpdateRowData(int row) { return 0; }

  // Columns.
  // The factory makes the header cell; every row gets a data cell at pos. 0 (the property
  // deleted) when the factory makes none or pos is beyond the columns.
  int InsertCol(int pos, DWORD col_data, CCellProperty* property);
  void DeleteCol(int pos);
  void DeleteAllCol();
  int GetColCount() const { return m_pHeader->GetItemCount(); }
  // 0 outside the columns.
  DWORD GetColData(int pos) const { return m_pHeader->GetItemData(pos); }
  int GetColIndex(DWORD col_data) const { return m_pHeader->GetItemIndex(col_data); }
  CHeadCell* GetHeadCell(int pos) const { return m_pHeader->GetHeadCell(pos); }
  int GetColWidth(int pos) const;
  // Also scrolls back to the first non-fixed column.
  void SetFixedColCount(int count);
  int GetFixedColCount() const { return m_nFixedColCount; }
  int GetShowBeginCol() const { return m_nShowBeginCol; }
  int GetFixedColTotalWidth() const;
  // From the first shown column to the last.
  int GetColTotalWidth() const;

  // Rows.
  // pos -1 appends (refused when the data is present); null below -1 or beyond the rows.
  CListItem* InsertItem(int pos, DWORD_PTR row_data);
  void DeleteRow(int pos);
  void DeleteAllRow();
  int GetRowCount() const { return m_rows.GetCount(); }
  CListItem* GetRow(int pos) const;
  DWORD_PTR GetRowData(int pos) const;
  int GetRowIndex(const CListItem* row) const;
  int GetRowIndex(DWORD_PTR row_data) const { return m_rows.FindIndex(row_data); }
  CCell* GetCell(int col, int row) const;
  // Where a shown cell is drawn (row -1: its header cell), within the canvas; false when
  // the cell is not shown.
  bool GetCellRect(int col, int row, CRect& rect) const;
  void SetItemText(int col, int row, const char* text);
  int GetRowHeight() const { return m_nRowHeight; }
  void SetRowHeight(int height) { m_nRowHeight = height; }
  int GetHeadHeight() const { return m_nHeadHeight; }
  void SetHeadHeight(int height) { m_nHeadHeight = height; }

  // Selection. While the sink hears DoListRowChanged, GetSelRow still gives the old row.
  void SetSelRow(int row, BOOL select, BOOL notify);
  void UnSelRow();
  int GetSelRow() const { return m_pSelRow ? GetRowIndex(m_pSelRow) : -1; }
  BOOL IsSelRow(int row) const;

  // Scrolling, in whole rows and columns.
  void SetScrollRowPos(int pos) { m_nShowBeginRow = pos; }
  int GetScrollRowPos() const { return m_nShowBeginRow; }
  int GetShowBeginRow() const { return m_nShowBeginRow; }
  void SetScrollColPos(int pos) { m_nShowBeginCol = m_nFixedColCount + pos; }
  int GetScrollColPos() const { return m_nShowBeginCol - m_nFixedColCount; }
  void GetScrollDocSize(CSize& size) const;
  void GetScrollRowPage(int bar_size, int& max, int& page) const;
  void GetScrollColPage(int bar_size, int& max, int& page) const;
  int GetShowMaxRowCount() const;
  void AutoScrollRowPage();

  // Cells through the factory.
  CHeadCell* NewHeadCell(CCellProperty* property);
  CCell* NewDataCell(int col);
  void DeleteCell(CCell* cell);

  const st_col_sort_data& GetSortInfo() const { return m_sort; }

 protected:
  // Header click: a new column ascending, the same column toggled; then the exchange sort.
  void SortCol(int col);
  // Applies the given sort state.
  void SortCol(const st_col_sort_data& sort);
  // Owner-client point: row -1 in the header strip; 0 outside the rows and columns.
  int HitTest(const CPoint& pt, int& row, int& col) const;
  // 0 outside the header strip; else the column under the point and the column a press
  // there would resize (both -1 when none).
  int HitTestHead(const CPoint& pt, int& col, int& resize_col) const;
  // The modal column resize from start (owner-client coordinates).
  void HandMoveHeadCap(const CPoint& start, int col);
  int MoveInsertRow(int from, int to);
  int MoveInsertCol(int from, int to);
  void GetClientRect(CRect& rect) const;
  void GetHeadRect(CRect& rect) const;
  // Relative to the canvas's top-left corner; 0 when outside it.
  int SrceenToClient(CPoint& pt) const;
  void GetDocSize(CSize& size) const { size = CSize(0, 0); }
  // Shown column positions left to right: the fixed ones, then from the first shown column.
  template <class F>
  void ForShownCols(F&& f) const {
    int n = GetColCount();
    for (int c = 0; c < n; ++c)
      if (c < m_nFixedColCount || c >= m_nShowBeginCol)
        if (!f(c)) return;
  }

  IListEvent* m_pEvent;
  ICellFactory* m_pCellFactory;
  CListHeader* m_pHeader;
  CMapArray<DWORD_PTR, CListItem*, DWORD_PTR, CListItem> m_rows;
  int m_nRowHeight = 28;
  int m_nHeadHeight = 25;
  int m_nFixedColCount = 0;
  int m_nShowBeginRow = 0;
  int m_nShowBeginCol = 0;
  CListItem* m_pSelRow = nullptr;
  st_col_sort_data m_sort;

 private:
  CListCanvas(const CListCanvas&) = delete;
  CListCanvas& operator=(const CListCanvas&) = delete;

  void SortRows();
};

}  // namespace ZYNS
