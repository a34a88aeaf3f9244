// The first links of the trading module's report list: header-click sorting (CSortListCtrl) and
// the owner-drawn rows, cells and header with their colours, column ids, key notifications and
// freeing of row data (CListControl). The windows hold the chain's last class, CMulLanListCtl
// (CustomListCtrl.h); everything runs on the UI thread.
#pragma once
#include <windows.h>
#include <afxcmn.h>

#include <list>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "CustomBorder.h"
#include "ZYTradeDef.h"

namespace ZYNS {

class CSortListCtrl;

// The last sort, also the argument of the row comparison.
struct SortInfo {
  CSortListCtrl* pList = nullptr;
  int nColumn = -1;
  int bAscending = 1;  // 1 ascending, 0 descending
  int bNumeric = 1;    // 1 while every cell of the sort column is a number
};

// What the list keeps per configured column: its index and whether its width is fixed (a
// fixed column refuses divider drags and keeps its stored width when the layout is saved).
struct ColumnInfo {
  virtual ~ColumnInfo() = default;
  int nIndex = 0;
  bool bFixedWidth = false;
};

// The list's own header: drawn through a memory DC with the sort mark, forced height, no
// divider double click.
class ZYTRADE_API CListHeaderCtrl : public CHeaderCtrl {
  DECLARE_DYNAMIC(CListHeaderCtrl)

 public:
  SortInfo m_sort;  // copied from the list after each header click
  int m_nHeight = 23;
  COLORREF m_crBorder = 0xE5D3B6;
  COLORREF m_crText = 0;
  COLORREF m_crBack = 0;

  // The sort mark's triangle inside an item rectangle: apex first; ascending points up.
  static void SortMarkPoints(const RECT& item, bool ascending, POINT out[3]);

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class ZYTRADE_API CSortListCtrl : public CListCtrl, public CCustomBorder {
  DECLARE_DYNAMIC(CSortListCtrl)

 public:
  CSortListCtrl();
  ~CSortListCtrl() override;

  // Slot 1: asked on a header click; true lets the list sort by that column.
  virtual bool OnColumnClick(int column);
  // Slot 2: after each sort; order[j] is the old index of the row now at j.
  virtual void RemapItems(const std::vector<int>& order);

  // direction -1 toggles the column's stored one, 0 ascending, 1 descending. 1 when sorted,
  // -2 when the column's header item cannot be read, 0 for another direction value.
  int SortColumn(int column, int direction);
  void SetSortEnabled(bool enabled) { m_bSortEnabled = enabled; }
  bool IsSortEnabled() const { return m_bSortEnabled; }
  const SortInfo& GetSortInfo() const { return m_sort; }

  // Every other character a digit, ',', '-' or '.', the first a digit or '-'; empty counts.
  static bool IsNumberText(const char* text);
  // The value of a number text: a leading '-' is the sign, other '-' and every ',' dropped.
  static double NumberValue(const char* text);
  // The comparison of two cell texts under a sort state.
  static int CompareTexts(const char* a, const char* b, const SortInfo& sort);

 protected:
  static int CALLBACK CompareRows(LPARAM row1, LPARAM row2, LPARAM sort);

  SortInfo m_sort;
  bool m_bSortEnabled = true;
  std::vector<std::string> m_sortTexts;  // the sort column by old row index, during a sort
};

class ZYTRADE_API CListControl : public CSortListCtrl {
  DECLARE_DYNAMIC(CListControl)

 public:
  struct GridColor {
    int nRow = 0;
    int nColumn = -1;  // -1: the whole row
    COLORREF crText = 0;
    COLORREF crBack = 0;
  };
  // Frees the object a row's item data points to.
  using RowDataDeleter = void (*)(DWORD_PTR data);

  CListControl();
  ~CListControl() override;

  // Slot 3: may change the text-drawing format of one cell.
  virtual void FormatCellText(int& format, const CString& text);
  // Slot 4: the record kept for each configured column.
  virtual ColumnInfo* NewColumnInfo();
  // Slot 5: draws one cell's text with the current text format.
  virtual void DrawCellText(CDC* pDC, CRect rect, int column, int row);
  void RemapItems(const std::vector<int>& order) override;
  void InitCtrl(HWND ctrl) override;

  // Deleting a row then frees its item data with the deleter (default: a CObject).
  void SetAutoDeleteItemData(bool on, RowDataDeleter deleter = nullptr);
  void SetKeyNotify(bool enter, bool arrows) {
    m_bEnterNotify = enter;
    m_bArrowNotify = arrows;
  }
  // false (row data kept) when the row cannot be deleted.
  BOOL DeleteItem(int row);
  // Every row from the last to the first, then the sort mark goes; 1.
  BOOL DeleteAllItems();
  void DeleteAllColumns();
  // The row, or -1 (no data set).
  int InsertItemWithData(int row, DWORD_PTR data);
  void SetColumnIDs(const std::vector<std::string>& ids);
  int GetColumnIndex(const std::string& id) const;
  // Empty when no record has that index.
  std::string GetColumnID(int column) const;
  ColumnInfo* GetColumnInfo(int column) const;
  bool SetItemTextByID(int row, const std::string& id, LPCSTR text);
  // A cell's new text with only that cell painted again; the whole row for column 0, paired
  // rows or a list not shown (as the list view's own setting does).
  bool SetCellText(int row, int column, LPCSTR text);
  CString GetItemTextByID(int row, const std::string& id) const;
  // Reads of the list view's own state (and its redraw switch) sent straight to its
  // procedure: the subclassing procedures and message maps in front of it handle none of them.
  LRESULT ReadListView(UINT message, WPARAM wParam, LPARAM lParam) const;
  // A cell's text read that way ("" for no such cell).
  CString CellText(int row, int column) const;
  // The same into a buffer: the length, or -1 when the text does not fit.
  int CellText(int row, int column, char* text, int size) const;
  // Changes at every message through this window that can change the items' texts, rows or
  // columns (texts the list view makes itself, by label edits or LVN_GETDISPINFO, not counted).
  unsigned ContentStamp() const { return m_contentStamp; }
  void SetItemColor(int row, int column, COLORREF text, COLORREF back);
  void SetItemColorByID(int row, const std::string& id, COLORREF text, COLORREF back);
  void ClearItemColors();
  // The cell-colour record that applies to a cell, copied; false when none.
  bool FindItemColor(int row, int column, GridColor& out) const;
  int GetSelectedItemCount() const;
  void ClearSortMark() { m_header.m_sort.nColumn = -1; }
  void SetRowHeight(int height);
  int GetRowHeight() const { return m_nRowHeight; }
  void SetTextFormat(int format) { m_nTextFormat = format; }
  int GetTextFormat() const { return m_nTextFormat; }
  // The format of a column from its alignment: 36 left, 38 right, 37 centred.
  int GetColumnFormat(int column) const;

  // Theme setters.
  void SetOddRowColor(COLORREF c);
  void SetEvenRowColor(COLORREF c);
  void SetSelectColor(COLORREF c);
  void SetGridLineColor(COLORREF c);
  void SetInactiveFocusColor(COLORREF c) { m_crInactiveFocus = c; }
  void SetHeaderTextColor(COLORREF c) { m_header.m_crText = c; }
  void SetHeaderBackColor(COLORREF c) { m_header.m_crBack = c; }
  void SetHeaderBorderColor(COLORREF c) { m_header.m_crBorder = c; }
  COLORREF GetOddRowColor() const { return m_crOddRow; }
  COLORREF GetEvenRowColor() const { return m_crEvenRow; }
  COLORREF GetSelectColor() const { return m_crSelect; }
  COLORREF GetGridLineColor() const { return m_crGridLine; }
  COLORREF GetInactiveFocusColor() const { return m_crInactiveFocus; }
  CListHeaderCtrl& GetListHeader() { return m_header; }
  std::vector<COLORREF>& RowTextColors() { return m_rowTextColors; }
  // Ids of the columns whose cells span both rows of a row pair; rows pair while not empty.
  std::set<std::string>& MergedColumns() { return m_mergedColumns; }

  void DrawItem(LPDRAWITEMSTRUCT dis) override;

 protected:
  void PreSubclassWindow() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnNcPaint();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void MeasureItem(LPMEASUREITEMSTRUCT mis);
  afx_msg BOOL OnColumnClickReflect(NMHDR* nm, LRESULT* result);
  afx_msg void OnItemChanging(NMHDR* nm, LRESULT* result);
  afx_msg LRESULT OnUpdateStyle(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  // The handling of one header click; true when the click counts as handled.
  virtual bool HandleColumnClick(int column);
  void ApplyStyleFix();
  void SubclassHeader();
  void ApplyBorderColors();
  // The Enter and arrow notifications; true when the key is swallowed.
  bool HandleKeyNotify(UINT key);
  void NotifyParent(UINT code, int item);
  bool WheelScrolls() const;
  void DoubleBufferedPaint();
  // The client-sized bitmap the paints draw into, kept while the size stays.
  HBITMAP PaintBuffer(HDC screen, int width, int height);
  void FreePaintBuffer();
  void FreeColumnRecords();
  void FreeRowData(DWORD_PTR data) const;
  COLORREF RowBackColor(int row) const;
  COLORREF InactiveColor() const;
  COLORREF RowTextColor(int row) const;
  // Draws the cell texts and grid line of a plain row.
  void DrawPlainRow(CDC* dc, int row, const CRect& rc, COLORREF back);
  void DrawPairedRows(CDC* dc, int row, const CRect& rc);
  // The cell of a column for a row rectangle; column 0 starts at the row's left edge.
  bool CellRect(int row, int column, const CRect& rowRect, CRect& out) const;
  void DrawCell(CDC* dc, int row, int column, CRect cell, COLORREF rowText);

  bool m_bInactiveFocus = true;
  COLORREF m_crInactiveFocus = 0;
  COLORREF m_crOddRow = 0xFFFFFF;
  COLORREF m_crEvenRow = 0xF8F2EF;
  COLORREF m_crSelect = 0xFAE7CE;
  COLORREF m_crGridLine = 0xE2BD93;
  std::vector<COLORREF> m_rowTextColors;
  CListHeaderCtrl m_header;
  bool m_bHeaderSubclassed = false;
  int m_nRowHeight = 16;
  int m_nTextFormat = DT_SINGLELINE | DT_VCENTER | DT_WORDBREAK;
  std::set<std::string> m_mergedColumns;
  std::map<std::string, ColumnInfo*> m_columnIds;  // the same records as m_columns
  std::vector<ColumnInfo*> m_columns;                // owned, in column order
  // by row, each row's records in the order they were set; entered under m_csColors by ClearItemColors
  std::unordered_map<int, std::vector<GridColor>> m_cellColors;
  CRITICAL_SECTION m_csColors;
  bool m_bEnterNotify = false;
  bool m_bArrowNotify = false;
  bool m_bDeleteRowData = false;
  RowDataDeleter m_pfnDeleter = nullptr;
  bool m_bSubscribed = false;
  HBITMAP m_hPaintBmp = nullptr;
  CSize m_paintSize{0, 0};
  unsigned m_contentStamp = 0;
};

}  // namespace ZYNS
