// The tick view: every trade of the day of one contract as a tape cut into pages, the page
// split into side-by-side long tick lists filled top to bottom, column after column, with a
// vertical scroll bar at the right moving one tick at a time. The hosting page forwards the
// 0x0601 reply and the 0x0A01 pushes; the view sends nothing. UI thread.
#pragma once
#include <windows.h>

#include <ScrollCanvas.h>

#include <memory>
#include <vector>

#include "ChartCanvas.h"
#include "RspHandleData.h"
#include "TickList.h"

struct st_show_view_info;
class CTickView;

class ZYQUOTE_API CTickScrollCanvas : public ZYNS::CScrollCanvas {
 public:
  explicit CTickScrollCanvas(CTickView* view);
  // Bars 0 and 1 ask the view; any other bar answers 0.
  int UpdateScrollParam(int bar, BOOL show, int& max, int& page, int& pos) override;

 private:
  CTickView* m_pView;
};

class ZYQUOTE_API CTickView : public CDrawView, public ZYNS::CScrollSupport, public ZYNS::IListEvent {
 public:
  enum { kScrollMargin = 15 };
  // info: the hosting page's contract context (not owned; may be null).
  CTickView(HWND owner, st_show_view_info* info);
  ~CTickView() override;

  // As many long tick lists as the primary screen's width holds (at least 1), and the bar.
  void BuildColumns();
  // Once: binds the columns to the contract and sets the bar up.
  void InitData();
  // Replaces the history by a 0x0601 reply's ticks (count i32 at 16, 24-byte ticks from 20;
  // the connection delivers only replies whose count fits), keeping only new trades; shows
  // the newest.
  void SetTicks(const BYTE* body);
  // Appends a pushed realtime record's tick; true when a shown row was added.
  bool AddTick(const ASK_DATA_EX& record);

  const st_code_info* GetCode() override;
  void UpdateRect() override;
  void Draw(CDC* pDC) override;
  int DoMouseMessage(UINT message, CPoint point, LRESULT* result) override;
  void DoChildMouseMessageNotify(ZYNS::CPrimitive* child, UINT message, CPoint point) override;
  int DoKeyMessage(UINT message, UINT vk, UINT flags, LRESULT* result) override;
  int DoMouseWheelMessage(USHORT keys, short delta, int x, int y, LRESULT* result) override;
  int DoScrollMessage(UINT message, int code, int position, LPARAM scroll_bar) override;

  void GetScrollViewSize(ZYNS::CScrollCanvas* canvas, CSize& size) override;
  void GetScrollDocSize(ZYNS::CScrollCanvas* canvas, CSize& size) override;
  void GetScrollParam(ZYNS::CScrollCanvas* canvas, int bar, int bar_size, int& max, int& page, int& pos) override;
  void SetScrollParam(ZYNS::CScrollCanvas* canvas, int bar, int pos) override;
  void DoListRowChanged(ZYNS::CListCanvas* list, int previous, int row) override;

  void FillColumns();
  void ClearColumns();
  // The cell of the selection; false without one.
  bool GetSelCell(int& col, int& row) const;
  void SelectCell(int col, int row);
  void ScrollBy(int n);
  void MoveSelection(int n);

  int GetRowsPerColumn() const { return m_nRows; }
  int GetShownColumns() const { return m_nShowCols; }
  int GetFirstVisible() const { return m_nFirst; }
  int GetScrollRange() const { return m_nRange; }
  int GetSelected() const { return m_nSel; }
  int GetTickCount() const { return m_nCount; }
  int GetColumnWidth() const { return m_nColWidth; }
  int GetCurrentColumn() const { return m_nCurCol; }
  const std::vector<st_stock_tick>& GetHistory() const { return m_history; }
  CTickList* GetColumn(int i) const { return i >= 0 && (size_t)i < m_cols.size() ? m_cols[(size_t)i].get() : nullptr; }
  int GetColumnCount() const { return (int)m_cols.size(); }
  CTickScrollCanvas* GetScrollCanvas() const { return m_scroll.get(); }

 private:
  int PageTicks() const { return m_nRows * m_nShowCols; }
  void UpdateScrollBar();
  bool IsNew(const st_stock_tick& last, const st_stock_tick& tick);

  int m_nRows = 0;
  int m_nCurCol = 0;
  int m_nColRows = 0;
  int m_nRange = 0;
  int m_nFirst = 0;
  int m_nShowCols = 0;
  int m_nColWidth = 0;
  int m_nMargin = kScrollMargin;
  int m_nSel = -1;
  int m_nCount = -1;
  std::vector<st_stock_tick> m_history;
  std::vector<std::unique_ptr<CTickList>> m_cols;
  std::unique_ptr<CTickScrollCanvas> m_scroll;
  st_show_view_info* m_pInfo;
  std::unique_ptr<CTickCellFactory> m_factory;
  bool m_bInit = false;
  bool m_bRouting = false;  // a child's mouse message is being handed to its column
  st_code_info m_code;
};
