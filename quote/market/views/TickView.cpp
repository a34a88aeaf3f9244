/*
 * Keeps the accepted ticks of one contract in m_history and shows a window of them, starting at
 * index m_nFirst, across several tick lists. BuildColumns comes first, then InitData, and
 * UpdateRect sets the rows and columns per page that the paging arithmetic depends on. SetTicks
 * replaces the history and refills the page, while AddTick appends at the write position held in
 * m_nCurCol and m_nColRows. Keys, wheel and scroll bar move m_nFirst or the selection m_nSel, both
 * of which are indexes into the history, and then refill the columns.
 */
#include "TickView.h"

#include <algorithm>

#include "GDIMgr.h"
#include "MarketData.h"
#include "QuoteText.h"
#include "ShowView.h"

CTickScrollCanvas::CTickScrollCanvas(CTickView* view) : ZYNS::CScrollCanvas(view), m_pView(view) {}

int CTickScrollCanvas::UpdateScrollParam(int bar, BOOL show, int& max, int& page, int& pos) {
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  m_pView->GetScrollParam(this, bar, show ? (int)CTickView::kScrollMargin : 0, max, page, pos);
  return 1;
}

CTickView::CTickView(HWND owner, st_show_view_info* info) : m_pInfo(info), m_factory(new CTickCellFactory) {
  SetOwnerWnd(owner);
  SetTabTop();
}

CTickView::~CTickView() {
  // The columns hold a raw pointer to m_factory, which is declared after them and would otherwise
  // be destroyed first.
  m_cols.clear();
  m_scroll.reset();
}

const st_code_info* CTickView::GetCode() {
  if (!m_pInfo) return nullptr;
  // Read afresh on each call, so a contract change in the page's context is picked up. The pointer
  // returned refers to m_code, which the next call overwrites.
  m_code = st_code_info::Read(m_pInfo->GetCode());
  return m_code.IsEmpty() ? nullptr : &m_code;
}

void CTickView::BuildColumns() {
  m_cols.clear();
  m_scroll.reset();
  auto first = std::make_unique<CTickList>(this, m_factory.get(), this, CTickList::kLong);
  first->InitCol();
  m_nColWidth = first->GetColTotalWidth();
  m_cols.push_back(std::move(first));
  // The first list is built alone to learn the column width. A 1920 pixel screen with columns of
  // 300 gives 6 lists; with no width there is just the one.
  int n = m_nColWidth > 0 ? std::max(1, GetSystemMetrics(SM_CXSCREEN) / m_nColWidth) : 1;
  while ((int)m_cols.size() < n) {
    auto col = std::make_unique<CTickList>(this, m_factory.get(), this, CTickList::kLong);
    col->InitCol();
    m_cols.push_back(std::move(col));
  }
  m_scroll = std::make_unique<CTickScrollCanvas>(this);
  m_scroll->SetParent(this);
  m_scroll->InitData();
}

void CTickView::InitData() {
  // Only the lists present at the first call are bound, so BuildColumns has to run before it.
  if (m_bInit) return;
  m_bInit = true;
  for (auto& c : m_cols) c->InitData();
  if (m_scroll) m_scroll->InitData();
}

bool CTickView::IsNew(const st_stock_tick& last, const st_stock_tick& tick) {
  const st_code_info* code = GetCode();
  return IsNewerTick(last, tick, code && IsVolumeValid(*code));
}

void CTickView::UpdateScrollBar() {
  if (m_scroll) m_scroll->UpdateScrollBar();
}

void CTickView::SetTicks(const BYTE* body) {
  m_nCount = 0;
  m_history.clear();
  if (!body) return;
  int n = QGetI32(body + QH_COUNT);
  if (n <= 0) return;
  m_history.reserve((size_t)n);
  for (int i = 0; i < n; ++i) {
    st_stock_tick t = ReadStockTick(body + QH_SIZE + kStockTickBytes * i);
    // Compared with the last tick kept, not the last one read, so one refused tick doesn't become
    // the measure for the next.
    if (m_history.empty() || IsNew(m_history.back(), t)) m_history.push_back(t);
  }
  m_nCount = (int)m_history.size();
  m_nSel = -1;
  m_nRange = m_nCount;
  // The newest tick becomes the top row and the rest of the page stays free for pushes. With 500
  // ticks kept, m_nFirst is 499 and one row is shown.
  m_nFirst = m_nCount - 1;
  FillColumns();
  UpdateScrollBar();
}

bool CTickView::AddTick(const ASK_DATA_EX& record) {
  const st_code_info* code = GetCode();
  if (!record.pData || record.nLen < st_code_info::SIZE || !code || !(st_code_info::Read(record.pData) == *code))
    return false;
  // -1 means that no history has been set yet; a push that arrives first starts the count at 0.
  if (m_nCount == -1) m_nCount = 0;
  st_stock_tick tick;
  DataParsing::CommRealTimeDataToStockTick(record, tick);
  if (!m_history.empty() && !IsNew(m_history.back(), tick)) return false;
  m_history.push_back(tick);
  ++m_nCount;
  // With 30 ticks to a page and m_nFirst at 100, tick 130 is at distance 30 and goes on to turn
  // the page. Tick 131 is at distance 31, so the user is looking further back and only the history
  // and the bar grow.
  if (m_nCount - 1 - m_nFirst > PageTicks()) {  // the page shown is elsewhere
    ++m_nRange;
    UpdateScrollBar();
    return false;
  }
  if (m_nColRows >= m_nRows) {
    if (++m_nCurCol >= m_nShowCols) {  // turn the page
      m_nFirst += PageTicks();
      ClearColumns();
      // The selected tick was on the page just cleared.
      m_nSel = -1;
    }
    m_nColRows = 0;
  }
  ++m_nColRows;
  ++m_nRange;
  UpdateScrollBar();
  CTickList* col = GetColumn(m_nCurCol);
  if (!col) return false;
  // The tick is already in the history, so its predecessor is at size - 2. It gives the first row
  // of a fresh column a baseline for its differences.
  if (!col->HasLastTick() && m_history.size() >= 2) col->SetLastTick(m_history[m_history.size() - 2]);
  col->AddTick(tick);
  return true;
}

void CTickView::ClearColumns() {
  for (auto& c : m_cols) c->Clear();
  // The write position goes back to the top of the first column together with the rows, since
  // AddTick continues from it.
  m_nCurCol = 0;
  m_nColRows = 0;
}

void CTickView::FillColumns() {
  ClearColumns();
  if (m_nCount == -1 || m_cols.empty()) return;
  // The tick just before the page is the baseline of its first row; at m_nFirst 0 there is none.
  if (m_nFirst > 0 && (size_t)m_nFirst <= m_history.size()) m_cols[0]->SetLastTick(m_history[(size_t)m_nFirst - 1]);
  for (int i = std::max(m_nFirst, 0); i < m_nCount && i < m_nFirst + PageTicks(); ++i) {
    if (m_nColRows >= m_nRows) {
      if (++m_nCurCol >= std::min(m_nShowCols, (int)m_cols.size())) {
        // Leaves the position on the last shown column with its rows full, the state in which
        // AddTick turns the page on the next tick.
        m_nCurCol = std::min(m_nShowCols, (int)m_cols.size()) - 1;
        break;
      }
      m_nColRows = 0;
      // Each column computes its own differences. With 10 rows and m_nFirst at 100, the second
      // column starts at tick 110 and is seeded with tick 109.
      if (i > 0) m_cols[(size_t)m_nCurCol]->SetLastTick(m_history[(size_t)i - 1]);
    }
    // Only rows the list accepted are counted, so m_nColRows matches what the column really holds.
    if (m_cols[(size_t)m_nCurCol]->AddTick(m_history[(size_t)i])) ++m_nColRows;
  }
}

void CTickView::UpdateRect() {
  ClearColumns();
  int selCol = -1, selRow = -1;
  // Taken before m_nRows changes, because the cell is derived from the old row count. The
  // selection is restored by cell, so after a resize it may fall on another tick.
  bool had = GetSelCell(selCol, selRow);
  CRect rc = GetRect();
  int built = (int)m_cols.size();
  if (m_nColWidth <= 0)
    m_nShowCols = 1;
  else
    m_nShowCols = std::clamp((rc.Width() - m_nMargin) / m_nColWidth, 1, std::max(built, 1));
  for (int i = 0; i < built; ++i) {
    CTickList* col = m_cols[(size_t)i].get();
    if (i >= m_nShowCols) {
      // Lists beyond the shown ones get an empty rectangle, so they take no space and no mouse
      // hits.
      col->SetRect(CRect(0, 0, 0, 0));
      continue;
    }
    CRect c(rc.left + i * m_nColWidth, rc.top, rc.left + (i + 1) * m_nColWidth, rc.bottom);
    // The last shown column takes up the width left over before the scroll bar.
    if (i == m_nShowCols - 1 && c.right < rc.right - m_nMargin) c.right = rc.right - m_nMargin;
    col->SetRect(c);
  }
  // Must follow the SetRect calls, as the row count is measured from the list's client area.
  m_nRows = built ? m_cols[0]->GetVisibleRows() : 0;
  if (m_nCount <= 0) {
    m_nRange = 0;
    m_nFirst = 0;
  } else {
    m_nRange = m_nCount;
    FillColumns();
    if (had) SelectCell(selCol, selRow);
  }
  if (m_scroll) m_scroll->SetRect(CRect(rc.right - m_nMargin, rc.top, rc.right, rc.bottom));
}

void CTickView::Draw(CDC* pDC) {
  const ZYNS::CLineProperty* line = ZYNS::gdi_mgr.GetLineProperty(18);
  for (int i = 0; i < m_nShowCols && i < (int)m_cols.size(); ++i) {
    CTickList* col = m_cols[(size_t)i].get();
    col->Draw(pDC);
    if (i == m_nShowCols - 1 || !line || !line->GetPen()) continue;
    const CRect& c = col->GetRect();
    HGDIOBJ old = ::SelectObject(pDC->GetSafeHdc(), line->GetPen());
    ::MoveToEx(pDC->GetSafeHdc(), c.right - 1, c.top, nullptr);
    ::LineTo(pDC->GetSafeHdc(), c.right - 1, c.bottom);
    ::SelectObject(pDC->GetSafeHdc(), old);
  }
  if (m_scroll) m_scroll->Draw(pDC);
}

bool CTickView::GetSelCell(int& col, int& row) const {
  if (m_nSel < 0 || m_nRows <= 0) return false;
  // The inverse of the index computed in DoListRowChanged: with m_nFirst 100, 10 rows and tick 123
  // selected, the cell is column 2, row 3. It isn't checked whether the selection lies on the
  // page.
  col = (m_nSel - m_nFirst) / m_nRows;
  row = (m_nSel - m_nFirst) % m_nRows;
  return true;
}

void CTickView::SelectCell(int col, int row) {
  if (m_nCount <= 0 || m_nRows <= 0) return;
  // A cell outside the shown columns falls back to the first cell.
  if (col < 0 || col >= m_nShowCols || row < 0) col = row = 0;
  int index = col * m_nRows + m_nFirst + row;
  if (index > m_nCount - 1) {
    // A cell past the newest tick moves to that tick. With 105 ticks, m_nFirst 100 and 10 rows,
    // cell (1, 2) means index 112 and becomes 104, cell (0, 4).
    index = m_nCount - 1;
    col = (index - m_nFirst) / m_nRows;
    row = (index - m_nFirst) % m_nRows;
  }
  if (CTickList* list = GetColumn(col)) {
    // Unselected first, so that SetSelRow isn't handed the row the list already has selected.
    // m_nSel isn't written here but in DoListRowChanged.
    if (list->GetSelRow() == row) list->UnSelRow();
    list->SetSelRow(row, TRUE, TRUE);
  }
  Refresh();
}

void CTickView::DoListRowChanged(ZYNS::CListCanvas* list, int, int row) {
  for (int i = 0; i < (int)m_cols.size(); ++i) {
    if (m_cols[(size_t)i].get() == list) {
      m_nSel = i * m_nRows + m_nFirst + row;
      continue;
    }
    // The selection belongs to the whole view, so a row chosen in one list removes the one in any
    // other shown list.
    if (i < m_nShowCols && m_cols[(size_t)i]->GetSelRow() >= 0) {
      m_cols[(size_t)i]->UnSelRow();
      m_cols[(size_t)i]->Refresh();
    }
  }
}

void CTickView::ScrollBy(int n) {
  if (n < 0) {
    if (m_nFirst == 0) return;
    m_nFirst = std::max(m_nFirst + n, 0);
  } else if (n > 0) {
    if (m_nFirst >= m_nCount - 1) return;
    // The page may start as late as the newest tick, leaving the rows below it empty.
    m_nFirst = std::min(m_nFirst + n, m_nCount - 1);
  }
  UpdateScrollBar();
  FillColumns();
}

void CTickView::MoveSelection(int n) {
  if (m_nCount <= 0 || m_nSel < 0) return;
  if (n < 0) {
    if (m_nSel == 0) return;
    m_nSel = std::max(m_nSel + n, 0);
    if (m_nSel < m_nFirst) {
      // Moves the page so that the selected tick becomes its first, which is why cell (0, 0)
      // follows. m_nSel has to be updated before this distance is taken.
      ScrollBy(m_nSel - m_nFirst);
      SelectCell(0, 0);
    } else {
      SelectCell((m_nSel - m_nFirst) / m_nRows, (m_nSel - m_nFirst) % m_nRows);
    }
  } else if (n > 0) {
    if (m_nSel == m_nCount - 1) return;
    m_nSel = std::min(m_nSel + n, m_nCount - 1);
    // With 30 ticks to a page and m_nFirst at 100, stepping on from 129 gives 130, which is off
    // the page, so the page then starts at 130.
    if (m_nSel >= m_nFirst + PageTicks()) {
      ScrollBy(m_nSel - m_nFirst);
      SelectCell(0, 0);
    } else {
      SelectCell((m_nSel - m_nFirst) / m_nRows, (m_nSel - m_nFirst) % m_nRows);
    }
  }
  Refresh();
}

int CTickView::DoKeyMessage(UINT message, UINT vk, UINT, LRESULT*) {
  if (message != WM_KEYDOWN) return 0;
  int col = -1, row = -1;
  bool sel = GetSelCell(col, row);
  auto scroll = [&](int n) {
    ScrollBy(n);
    // Page keys keep the highlighted cell in place, so the selected tick changes with the page.
    if (sel) SelectCell(col, row);
    Refresh();
  };
  switch (vk) {
    case VK_PRIOR: scroll(-PageTicks()); break;
    case VK_NEXT: scroll(PageTicks()); break;
    case VK_HOME: scroll(-m_nFirst); break;
    // Overshoots when the page isn't at the start; ScrollBy cuts it back to the newest tick.
    case VK_END: scroll(m_nRange - 1); break;
    case VK_LEFT:
      if (sel && col > 0) MoveSelection(-m_nRows);
      break;
    case VK_RIGHT:
      if (sel && col < m_nShowCols - 1) MoveSelection(m_nRows);
      break;
    case VK_UP:
      if (sel)
        MoveSelection(-1);
      else
        SelectCell(m_nShowCols - 1, m_nRows - 1);
      break;
    case VK_DOWN:
      if (sel)
        MoveSelection(1);
      else
        SelectCell(0, 0);
      break;
    default: return 0;
  }
  return 1;
}

int CTickView::DoMouseMessage(UINT message, CPoint point, LRESULT* result) {
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) SetFocus(TRUE);
  return CDrawView::DoMouseMessage(message, point, result);
}

void CTickView::DoChildMouseMessageNotify(ZYNS::CPrimitive* child, UINT message, CPoint point) {
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) SetFocus(TRUE);
  // The column's handler can notify this view again while it works; the flag ends that loop.
  if (m_bRouting) return;
  // a message that reached a row or cell of a column is the column's own
  for (int i = 0; i < m_nShowCols && i < (int)m_cols.size(); ++i) {
    CTickList* col = m_cols[(size_t)i].get();
    if (col == child || !col->GetRect().PtInRect(point)) continue;
    m_bRouting = true;
    LRESULT r = 0;
    col->DoMouseMessage(message, point, &r);
    m_bRouting = false;
    return;
  }
  CDrawView::DoChildMouseMessageNotify(child, message, point);
}

int CTickView::DoMouseWheelMessage(USHORT, short delta, int, int, LRESULT*) {
  // One tick per wheel message whatever the size of delta; a negative delta moves towards newer
  // ticks.
  if (m_nSel >= 0 && delta != 0) MoveSelection(delta < 0 ? 1 : -1);
  return 1;
}

int CTickView::DoScrollMessage(UINT message, int code, int position, LPARAM scroll_bar) {
  return m_scroll ? m_scroll->DoScrollMessage(message, code, position, scroll_bar) : 0;
}

void CTickView::GetScrollViewSize(ZYNS::CScrollCanvas*, CSize& size) { size = CSize(GetRect().Width(), 1); }

void CTickView::GetScrollDocSize(ZYNS::CScrollCanvas*, CSize& size) { size = CSize(1, 5); }

void CTickView::GetScrollParam(ZYNS::CScrollCanvas* canvas, int bar, int, int& max, int& page, int& pos) {
  if (canvas != m_scroll.get() || bar != SB_VERT) return;
  page = PageTicks();
  // Windows lets the thumb reach max - page + 1, which here is m_nRange - 1, the newest tick on
  // top. A range of 500 and a page of 30 give max 528 and a last position of 499.
  max = m_nRange + page - 2;
  pos = m_nFirst;
  // Applies to an empty range, where max + 1 is one less than the page.
  if (max + 1 < page) page = max + 1;
}

void CTickView::SetScrollParam(ZYNS::CScrollCanvas* canvas, int bar, int pos) {
  if (canvas != m_scroll.get() || bar != SB_VERT || pos == m_nFirst) return;
  int col = -1, row = -1;
  bool sel = GetSelCell(col, row);
  // The inner max keeps the bounds in order when there are no ticks. The bar isn't updated here,
  // as the position comes from it.
  m_nFirst = std::clamp(pos, 0, std::max(m_nCount - 1, 0));
  FillColumns();
  if (sel) SelectCell(col, row);
  Refresh();
}
