// The quote list: one row per contract of a market configuration (or the favourites), the
// columns of the market's column list, values from the field calculators; changed cells are
// repainted alone and highlighted until the one-shot timer repaints them. The list view
// wraps it with its scroll canvas for the quote pages. UI thread, except the timer callback.
#pragma once
#include <windows.h>

#include <NormList.h>
#include <NormListView.h>
#include <Timer.h>

#include <atomic>
#include <utility>
#include <vector>

#include "QuoteCell.h"
#include "ShowView.h"

class CQuoteListViews;

class ZYQUOTE_API CQuoteList : public ZYNS::CNormList {
 public:
  CQuoteList(ZYNS::CPrimitive* parent, ZYNS::ICellFactory* factory, ZYNS::IListEvent* sink);
  ~CQuoteList() override;

  // Columns of the market's column list, rows of its contracts in configuration order.
  void InitData() override;
  // 1 when any cell of the row changed its text.
  int UpdateRowData(int row) override;
  // Fills the missing widths of the column list first, then sets the column's.
  void ChangeColWidth(int col, int width) override;
  // Moves the from-row's contract to the to-row's place in the market configuration, only
  // while the list is unsorted.
  void MoveRowOrder(int from, int to) override;
  void DoTimer(UINT timer_id) override;

  // The row's 52-byte stock record in the market store, or null.
  const BYTE* GetRowCode(int row) const { return (const BYTE*)GetRowData(row); }
  // Updates the row of this stock record; its changed cells are repainted and highlighted.
  void UpdateStock(const BYTE* stock);
  void UpdateAllRows();
  void StartHighlightTimer();

 private:
  void OnTimerProc(UINT timer_id);
  CQuoteListViews* GetListViews() const;
  // Invalidates the cells changed by the last updates and keeps them for the timer.
  void RefreshChanged();
  void RefreshCell(DWORD_PTR row_data, DWORD col_data);

  ZYNS::timer<CQuoteList> m_timer;
  std::atomic<HWND> m_hTimerWnd{nullptr};
  std::atomic<LPARAM> m_timerTarget{0};  // the top-level element above the list
  std::atomic<UINT> m_nTimerId{0};
  struct st_changed_cell {
    DWORD_PTR row;  // row data
    DWORD col;      // column data
    bool highlighted;
  };
  // The cells changed by the running update, and those highlighted since the timer last
  // fired (which it repaints).
  std::vector<st_changed_cell> m_changed;
  std::vector<std::pair<DWORD_PTR, DWORD>> m_highlighted;
};

class ZYQUOTE_API CQuoteListViews : public ZYNS::CNormListView {
 public:
  CQuoteListViews(HWND owner, const st_show_view_info& info, ZYNS::IListEvent* sink);
  ~CQuoteListViews() override;

  virtual void ReloadList();
  virtual const BYTE* GetCode() const { return m_info.GetCode(); }
  int GetKey() const { return m_nKey; }
  int IsKeyMatch(int key) const { return key == -2 || key == m_nKey ? 1 : 0; }
  CQuoteList* GetQuoteList() const;
  void UpdateAllRows();
  // A pushed realtime record of len bytes: stored, then its contract's row updated. A
  // record shorter than its kind's length, or of an unknown code, changes nothing.
  void OnRealtimePush(const BYTE* record, int len);
  void DoTimer(UINT timer_id) override;
  const st_show_view_info& GetShowInfo() const { return m_info; }

 private:
  st_show_view_info m_info;
  CQuoteCellFactory m_factory;
  int m_nKey;
};
