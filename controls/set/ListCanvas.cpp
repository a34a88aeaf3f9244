/*
 * Keeps a grid in which a header row defines the columns and data rows hold cells at matching
 * positions. Cells come from a factory, which builds a data cell from the property object of its
 * column's head, so a head has to exist before its cells and go after them. Drawing, hit testing
 * and cell rectangles all walk the same shown columns and start at the same scroll row, so they
 * must agree on geometry. Selection is a row pointer, not an index, and therefore follows its row
 * through sorts and moves. An optional sink hears of selection, width and move changes.
 */
#include "ListCanvas.h"

#include "DrawFunc.h"
#include "Guards.h"
#include "ModalLoop.h"

namespace ZYNS {

// ---- cells ----

int CCell::PtInRect(const CPoint& pt) const {
  // Draw gives a cell its full rectangle even where it sticks out over the canvas edge, so a point
  // must also lie in the parent to count as a hit.
  const CPrimitive* list = GetParentPrimitive();
  if (list && !list->GetRect().PtInRect(pt)) return 0;
  return CPrimitive::PtInRect(pt);
}

namespace {

// A line from (x0, y0) along one axis to (x1, y1), its last pixel excluded. A solid line one
// pixel wide is the rectangle it covers, filled (the same pixels, far cheaper).
void CapLine(HDC dc, const CLineProperty* line, int x0, int y0, int x1, int y1) {
  if (!line || !line->GetPen()) return;
  if (line->GetPenStyle() == PS_SOLID && line->GetLineWidth() <= 1 && line->GetBrush()) {
    // The constant axis is widened by one because FillRect excludes the right and bottom edges: a
    // vertical line at x 99 from y 0 to 20 becomes (99, 0, 100, 20), which is 20 pixels, as LineTo
    // would draw.
    RECT rc{x0, y0, x0 == x1 ? x1 + 1 : x1, y0 == y1 ? y1 + 1 : y1};
    ::FillRect(dc, &rc, line->GetBrush());
    return;
  }
  HGDIOBJ old = ::SelectObject(dc, line->GetPen());
  POINT was;
  ::MoveToEx(dc, x0, y0, &was);
  ::LineTo(dc, x1, y1);
  ::MoveToEx(dc, was.x, was.y, nullptr);
  ::SelectObject(dc, old);
}

}  // namespace

void CCell::DrawCapLine(CDC* pDC, const CLineProperty* line_x, const CLineProperty* line_y) {
  if (!pDC) return;
  HDC dc = pDC->GetSafeHdc();
  const CRect& rc = GetRect();
  if (line_y) {
    int x = rc.right - line_y->GetLineWidth();
    CapLine(dc, line_y, x, rc.top, x, rc.bottom);
  }
  // Drawn second, so where the two lines meet in the bottom right corner this one's colour stays.
  if (line_x) {
    int y = rc.bottom - line_x->GetLineWidth();
    CapLine(dc, line_x, rc.left, y, rc.right, y);
  }
}

CHeadCell::~CHeadCell() {
  // The head owns its column's property. Data cells of the column are created from the same
  // object, which is why the canvas removes them before the head.
  if (m_pProperty) m_pProperty->Delete();
}

void CHeadCell::DrawSortArrow(CDC* pDC, int direction, const CRect& rect, const CColorProperty* color) {
  // Direction takes the values of the sort state: 0 draws nothing, 1 an up arrow, anything else a
  // down arrow.
  if (!pDC || direction == 0 || !color) return;
  if (direction == 1) DrawUpArrow(pDC->GetSafeHdc(), color->GetBrush(), rect, 0.5f, 0);
  else DrawDownArrow(pDC->GetSafeHdc(), color->GetBrush(), rect, 0.5f, 0);
}

// ---- rows ----

CListItem::~CListItem() { DeleteAllItem(); }

CListItem* CListItem::New(CListCanvas* canvas, int col_count) {
  CListItem* row = new CListItem(canvas);
  for (int c = 0; c < col_count; ++c) row->InsertItem(c);
  return row;
}

CCell* CListItem::NewCell(int col) { return m_pCanvas ? m_pCanvas->NewDataCell(col) : nullptr; }

// On 0 the cell has not been taken over and the caller still has to delete it.
int CListItem::InsertItem(int pos, DWORD key, CCell* cell) {
  if (!cell) return 0;
  if (pos == -1) return m_cells.Add(key, cell) ? 1 : 0;
  return m_cells.InsertAt(pos, key, cell) ? 1 : 0;
}

int CListItem::InsertItem(int pos) {
  // Appending to a row of three cells gives key 3 and asks for a cell of column 3, so the header
  // must already contain that column when this runs.
  DWORD key = pos == -1 ? (DWORD)GetItemCount() : (DWORD)pos;
  CCell* cell = NewCell(pos == -1 ? GetItemCount() : pos);
  if (!cell) return 0;
  if (InsertItem(pos, key, cell)) return 1;
  if (m_pCanvas) m_pCanvas->DeleteCell(cell);
  return 0;
}

void CListItem::DeleteItem(int pos) {
  CCell* cell = GetItem(pos);
  if (!cell) return;
  m_cells.RemoveAt(pos);
  if (m_pCanvas) m_pCanvas->DeleteCell(cell);
  else cell->Delete();
}

void CListItem::DeleteAllItem() {
  // Runs from the row's destructor too and hands the cells back through the canvas, so the canvas
  // and its factory must still be alive when a row dies.
  for (int i = GetItemCount() - 1; i >= 0; --i) {
    CCell* cell = m_cells.GetAt(i);
    if (m_pCanvas) m_pCanvas->DeleteCell(cell);
    else cell->Delete();
  }
  m_cells.Clear();
}

int CListItem::MoveInsert(int from, int to) { return m_cells.Move(from, to) ? 1 : 0; }

CCell* CListItem::GetItem(int pos) const {
  return pos >= 0 && pos < GetItemCount() ? m_cells.GetAt(pos) : nullptr;
}

// An invalid position gives 0, which a caller can't tell from a stored key of 0.
DWORD CListItem::GetItemData(int pos) const { return pos >= 0 && pos < GetItemCount() ? m_cells.GetKeyAt(pos) : 0; }

// ---- canvas: columns ----

CListCanvas::CListCanvas(ICellFactory* factory, IListEvent* sink)
    : m_pEvent(sink), m_pCellFactory(factory), m_pHeader(new CListHeader(this)) {}

// Rows go first, then heads, then the header itself. Cells are freed through the factory on the
// way, so the factory has to outlive the canvas.
CListCanvas::~CListCanvas() {
  DeleteAllRow();
  DeleteAllCol();
  m_pHeader->Delete();
}

// Takes over the property whatever the result: it is deleted here when no head could be made, and
// otherwise belongs to the head.
int CListCanvas::InsertCol(int pos, DWORD col_data, CCellProperty* property) {
  CHeadCell* head = NewHeadCell(property);
  if (!head) {
    if (property) property->Delete();
    return 0;
  }
  if (pos < -1 || pos > GetColCount() || !m_pHeader->InsertItem(pos, col_data, head)) {
    DeleteCell(head);
    return 0;
  }
  // Comes after the header insert because each row looks up the new head to build its cell. With
  // pos -1 every row appends at its own end.
  for (int r = 0; r < GetRowCount(); ++r) m_rows.GetAt(r)->InsertItem(pos);
  return 1;
}

void CListCanvas::DeleteCol(int pos) {
  if (pos < 0 || pos >= GetColCount()) return;
  // Removing a fixed column shrinks the fixed block; otherwise the first scrolling column would
  // slide into it.
  if (pos < m_nFixedColCount) --m_nFixedColCount;
  for (int r = 0; r < GetRowCount(); ++r) m_rows.GetAt(r)->DeleteItem(pos);
  m_pHeader->DeleteItem(pos);
}

void CListCanvas::DeleteAllCol() {
  m_nFixedColCount = 0;
  // Rows cannot outlive their columns, so clearing the columns also discards all row data and the
  // selection.
  DeleteAllRow();
  m_pHeader->DeleteAllItem();
}

int CListCanvas::GetColWidth(int pos) const {
  CHeadCell* head = GetHeadCell(pos);
  return head ? head->GetWidth() : 0;
}

void CListCanvas::SetFixedColCount(int count) {
  m_nFixedColCount = count;
  // Scrolls the columns back to the start: with 2 fixed columns, the first scrolling one shown is
  // column 2.
  m_nShowBeginCol = count;
}

int CListCanvas::GetFixedColTotalWidth() const {
  int sum = 0;
  // The count is stored unchecked by SetFixedColCount, hence the second bound.
  for (int c = 0; c < m_nFixedColCount && c < GetColCount(); ++c) sum += GetColWidth(c);
  return sum;
}

// Not the width of the whole grid: columns before m_nShowBeginCol, scrolled past or fixed, are
// left out.
int CListCanvas::GetColTotalWidth() const {
  int sum = 0;
  for (int c = m_nShowBeginCol < 0 ? 0 : m_nShowBeginCol; c < GetColCount(); ++c) sum += GetColWidth(c);
  return sum;
}

// ---- canvas: rows ----

CListItem* CListCanvas::InsertItem(int pos, DWORD_PTR row_data) {
  if (pos < -1 || pos > GetRowCount()) return nullptr;
  // Refuses a duplicate key before a row and its cells are built. For an insert at a position the
  // container's own answer decides, and a refused row is deleted again below.
  if (pos == -1 && m_rows.FindIndex(row_data) >= 0) return nullptr;
  CListItem* row = CListItem::New(this, GetColCount());
  bool ok = pos == -1 ? m_rows.Add(row_data, row) : m_rows.InsertAt(pos, row_data, row);
  if (!ok) {
    row->Delete();
    return nullptr;
  }
  return row;
}

void CListCanvas::DeleteRow(int pos) {
  CListItem* row = GetRow(pos);
  if (!row) return;
  // The selection is a bare pointer and must be dropped before the row is freed. The sink is not
  // told.
  if (row == m_pSelRow) m_pSelRow = nullptr;
  m_rows.RemoveAt(pos);
  row->Delete();
}

void CListCanvas::DeleteAllRow() {
  for (int r = GetRowCount() - 1; r >= 0; --r) m_rows.GetAt(r)->Delete();
  m_rows.Clear();
  m_pSelRow = nullptr;
  m_nShowBeginRow = 0;
}

CListItem* CListCanvas::GetRow(int pos) const {
  return pos >= 0 && pos < GetRowCount() ? m_rows.GetAt(pos) : nullptr;
}

DWORD_PTR CListCanvas::GetRowData(int pos) const {
  return pos >= 0 && pos < GetRowCount() ? m_rows.GetKeyAt(pos) : 0;
}

// Compares pointers without touching the row, so it may be asked about a row that has already been
// deleted; SetSelRow relies on this.
int CListCanvas::GetRowIndex(const CListItem* row) const {
  if (!row) return -1;
  for (int r = 0; r < GetRowCount(); ++r)
    if (m_rows.GetAt(r) == row) return r;
  return -1;
}

CCell* CListCanvas::GetCell(int col, int row) const {
  CListItem* item = GetRow(row);
  return item ? item->GetItem(col) : nullptr;
}

void CListCanvas::SetItemText(int col, int row, const char* text) {
  if (CCell* cell = GetCell(col, row)) cell->SetText(text);
}

// ---- selection ----

void CListCanvas::SetSelRow(int row, BOOL select, BOOL notify) {
  CListItem* item = GetRow(row);
  if (!item) return;
  // Deselecting acts only on the row that is selected now; for any other row it does nothing, and
  // it never notifies.
  if (!select) {
    if (item == m_pSelRow) {
      item->SetSel(FALSE);
      m_pSelRow = nullptr;
    }
    return;
  }
  if (item == m_pSelRow) return;
  if (m_pSelRow) m_pSelRow->SetSel(FALSE);
  item->SetSel(TRUE);
  // While the sink runs, m_pSelRow still names the previous row, although the selection marks on
  // both rows have already changed.
  if (notify && m_pEvent) m_pEvent->DoListRowChanged(this, -1, row);
  // the sink may have deleted rows meanwhile
  m_pSelRow = GetRowIndex(item) >= 0 ? item : nullptr;
}

void CListCanvas::UnSelRow() {
  if (m_pSelRow) m_pSelRow->SetSel(FALSE);
  m_pSelRow = nullptr;
}

BOOL CListCanvas::IsSelRow(int row) const {
  CListItem* item = GetRow(row);
  return item && item == m_pSelRow;
}

// ---- scrolling ----

void CListCanvas::GetScrollDocSize(CSize& size) const {
  int height = GetRowCount() * m_nRowHeight;
  int width = 0;
  // Fixed columns and the header are not part of the scrolled document.
  for (int c = m_nFixedColCount; c < GetColCount(); ++c) width += GetColWidth(c);
  size = CSize(width < 0 ? 0 : width, height < 0 ? 0 : height);
}

void CListCanvas::GetScrollRowPage(int bar_size, int& max, int& page) const {
  int avail = m_rect.Height() - m_nHeadHeight - bar_size;
  max = page = 0;
  // Leaves both results 0 when all rows fit, meaning there is nothing to scroll.
  if (avail <= 0 || m_nRowHeight <= 0 || avail >= GetRowCount() * m_nRowHeight) return;
  // whole rows: a page step never passes over a row that was only partly shown
  page = std::max(1, avail / m_nRowHeight);
  // Ten rows of 20 with 110 pixels available give page 5 and max 9, so a standard scroll bar stops
  // at 9 - 5 + 1 = 5, where rows 5 to 9 are shown.
  max = GetRowCount() - 1;
}

void CListCanvas::GetScrollColPage(int bar_size, int& max, int& page) const {
  int avail = m_rect.Width() - bar_size;
  max = page = 0;
  if (avail <= 0) return;
  max = GetColCount() - m_nFixedColCount;
  int sum = 0, added = 0;
  // Counts from column 0, fixed ones included, and takes in the column that crosses the edge. Six
  // columns of 50 with one fixed and 120 available count three, giving page 2 and max 5 + 2 - 1 =
  // 6.
  for (int c = 0; c < GetColCount() && sum < avail; ++c) {
    sum += GetColWidth(c);
    ++added;
  }
  page = added - m_nFixedColCount;
  max += page - 1;
}

int CListCanvas::GetShowMaxRowCount() const {
  int below = m_rect.Height() - m_nHeadHeight;
  // Only rows that fit entirely are counted; the remainder below them is dropped.
  return m_nRowHeight > 0 && below > 0 ? below / m_nRowHeight : 0;
}

void CListCanvas::AutoScrollRowPage() {
  int row = GetSelRow();
  if (row < 0) return;
  int whole = GetShowMaxRowCount();
  // Scrolls no further than needed: with 5 whole rows shown from row 0, selecting row 7 moves the
  // start to 3, so row 7 becomes the last whole row.
  if (row < m_nShowBeginRow) m_nShowBeginRow = row;
  else if (row > m_nShowBeginRow + whole - 1) m_nShowBeginRow = row - whole + 1;
}

// ---- cells through the factory ----

CHeadCell* CListCanvas::NewHeadCell(CCellProperty* property) {
  return m_pCellFactory ? m_pCellFactory->CreateHeadCell(property) : nullptr;
}

CCell* CListCanvas::NewDataCell(int col) {
  CHeadCell* head = GetHeadCell(col);
  // A cell can't be built without its column's property, so callers have to cope with null.
  if (!head || !head->GetCellProperty() || !m_pCellFactory) return nullptr;
  return m_pCellFactory->CreateDataCell(head->GetCellProperty());
}

void CListCanvas::DeleteCell(CCell* cell) {
  if (!cell) return;
  // The factory that creates the cells also disposes of them; Delete is used only when there is
  // none.
  if (m_pCellFactory) m_pCellFactory->DeleteCell(cell);
  else cell->Delete();
}

// ---- sorting ----

void CListCanvas::SortCol(int col) {
  if (col != m_sort.nCol) {
    m_sort.nCol = col;
    m_sort.nState = 1;
  } else {
    // Sorting the same column again flips between 1 and 2; a different column starts at 1.
    m_sort.nState = m_sort.nState == 1 ? 2 : 1;
  }
  SortRows();
  Refresh();
}

void CListCanvas::SortCol(const st_col_sort_data& sort) {
  m_sort = sort;
  SortRows();
  Refresh();
}

void CListCanvas::SortRows() {
  if (m_sort.nState == 0 || m_sort.nCol < 0) return;
  // State 1 swaps when the upper cell compares as 1, state 2 when it compares as -1. The test is
  // for equality, so a Compare returning other magnitudes would leave those rows unsorted.
  const int d = m_sort.nState == 1 ? 1 : -1;
  const int n = GetRowCount();
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      // Fetched anew for each pair because a swap changes which row sits at i. Values 3, 1, 2 in
      // state 1 become 1, 3, 2 and then 1, 2, 3. A pair with a missing cell stays as it is.
      CCell* a = GetCell(m_sort.nCol, i);
      CCell* b = GetCell(m_sort.nCol, j);
      if (a && b && a->Compare(b) == d) m_rows.Swap(i, j);
    }
}

// ---- hit tests ----

void CListCanvas::GetClientRect(CRect& rect) const {
  rect = m_rect;
  rect.top = m_rect.top + m_nHeadHeight;
  if (rect.top > rect.bottom) rect.top = rect.bottom;
}

void CListCanvas::GetHeadRect(CRect& rect) const {
  rect = m_rect;
  rect.bottom = m_rect.top + m_nHeadHeight;
  if (rect.bottom > m_rect.bottom) rect.bottom = m_rect.bottom;
}

// Expects a point in the coordinates of m_rect and makes it relative to the canvas corner; a point
// outside is left unchanged and gives 0.
int CListCanvas::SrceenToClient(CPoint& pt) const {
  if (!m_rect.PtInRect(pt)) return 0;
  pt.Offset(-m_rect.left, -m_rect.top);
  return 1;
}

int CListCanvas::HitTest(const CPoint& pt, int& row, int& col) const {
  CRect head, body;
  GetHeadRect(head);
  GetClientRect(body);
  if (head.PtInRect(pt)) {
    // Row -1 stands for the header, as it does in GetCellRect.
    row = -1;
  } else if (body.PtInRect(pt) && m_nRowHeight > 0) {
    // With the body starting at y 20, rows 20 high and row 3 on top, y 65 gives 45 / 20 = 2, plus
    // 3, so row 5. row may be written even when the result is 0, so use it only after a 1.
    row = (pt.y - body.top) / m_nRowHeight + m_nShowBeginRow;
    if (row >= GetRowCount()) return 0;
  } else {
    return 0;
  }
  int right = m_rect.left, found = -1;
  ForShownCols([&](int c) {
    right += GetColWidth(c);
    if (right >= pt.x) {
      found = c;
      return false;
    }
    return true;
  });
  if (found < 0) return 0;
  col = found;
  return 1;
}

// Returns 1 for any point in the header, even right of the last column, where col stays -1.
// resize_col is the column whose width a drag from there would change, or -1.
int CListCanvas::HitTestHead(const CPoint& pt, int& col, int& resize_col) const {
  col = resize_col = -1;
  CRect head;
  GetHeadRect(head);
  if (!head.PtInRect(pt)) return 0;
  int left = m_rect.left, shown = 0, last = -1, last_right = m_rect.left;
  ForShownCols([&](int c) {
    int right = left + GetColWidth(c);
    if (right > pt.x) {
      col = c;
      // For a column from 100 to 180, x 171 to 179 grips its own right edge and x 100 to 109 that
      // of its left neighbour. The right edge is tested first, so a column 8 wide still grips
      // itself and can be widened again.
      if (pt.x > right - 10) {
        resize_col = c;
      } else if (shown > 0 && pt.x < left + 10) {
        // The neighbour on screen may not be the previous index: with 2 fixed columns and
        // scrolling begun at column 5, the edge left of column 5 belongs to column 1.
        bool first_scrolled = c == m_nShowBeginCol && m_nFixedColCount > 0;
        resize_col = first_scrolled ? m_nFixedColCount - 1 : c - 1;
      }
      return false;
    }
    last = c;
    last_right = right;
    left = right;
    ++shown;
    return true;
  });
  // The last column can also be gripped from just outside its right edge, within 10 pixels.
  if (col < 0 && last >= 0 && pt.x < last_right + 10) resize_col = GetColCount() - 1;
  return 1;
}

// Runs its own message loop until a button message ends the drag. start must be in the owner
// window's client coordinates, since the cursor is converted to those.
void CListCanvas::HandMoveHeadCap(const CPoint& start, int col) {
  CHeadCell* head = GetHeadCell(col);
  HWND owner = GetOwnerWnd();
  if (!head || !owner) return;
  const int start_width = head->GetWidth();
  ::SetCapture(owner);
  MSG msg;
  while (GetModalMessage(msg)) {
    if (msg.message == WM_LBUTTONUP || msg.message == WM_LBUTTONDBLCLK || msg.message == WM_RBUTTONDOWN) break;
    if (msg.message != WM_MOUSEMOVE) {
      ::DispatchMessageA(&msg);
      // Dispatched messages can run arbitrary handlers, so the canvas is checked before its
      // members are used again.
      if (!IsPrimitiveValid(this)) {
        ::ReleaseCapture();  // the canvas went while the loop ran
        return;
      }
      continue;
    }
    POINT cur;
    ::GetCursorPos(&cur);
    ::ScreenToClient(owner, &cur);
    // Measured from the start of the drag, not from the last step, so errors don't add up: start
    // 200, width 80 and cursor 230 give 110. Negative widths are skipped, and the head is looked
    // up again in case its column has gone.
    int width = cur.x - start.x + start_width;
    if (width < 0 || !(head = GetHeadCell(col))) continue;
    head->SetWidth(width);
    if (m_pEvent) m_pEvent->DoListColWidthChanged(this, col, width);
    Refresh();
  }
  ::ReleaseCapture();
  UpdateRect();
  Refresh();
}

// ---- moves ----

int CListCanvas::MoveInsertRow(int from, int to) {
  int n = GetRowCount();
  if (from < 0 || to < 0 || from >= n || to >= n) return 0;
  // The sink is called before the move, so both indexes still refer to the old order.
  if (m_pEvent) m_pEvent->DoListMoveRowBegin(this, from, to);
  m_rows.Move(from, to);
  return 1;
}

int CListCanvas::MoveInsertCol(int from, int to) {
  int n = GetColCount();
  if (from < 0 || to < 0 || from >= n || to >= n) return 0;
  if (m_pEvent) m_pEvent->DoListMoveColBegin(this, from, to);
  // Keeps the sort mark on the same column as positions shift. Moving column 1 to 3 turns a sort
  // column of 2 into 1; moving 3 to 1 turns 1 into 2.
  int& s = m_sort.nCol;
  if (s == from) s = to;
  else if (from < to && s > from && s <= to) --s;
  else if (from > to && s >= to && s < from) ++s;
  if (!m_pHeader->MoveInsert(from, to)) return 0;
  for (int r = 0; r < GetRowCount(); ++r)
    if (!m_rows.GetAt(r)->MoveInsert(from, to)) break;
  return 0;
}

// ---- drawing ----

namespace {

// Cells wholly inside the canvas draw unclipped (a clip region makes every GDI call dearer);
// those crossing its edge draw clipped to it.
void DrawCellIn(CCell* cell, st_cell_draw& info, const CRect& canvas) {
  const CRect& rc = cell->GetRect();
  if (rc.right <= canvas.right && rc.bottom <= canvas.bottom && rc.left >= canvas.left && rc.top >= canvas.top) {
    cell->Draw(info);
    return;
  }
  // The narrowed clip must not last beyond this cell, or it would carry over to whatever is drawn
  // next on the same DC.
  CDcRestores keep(info.pDC->GetSafeHdc());
  info.pDC->IntersectClipRect(&canvas);
  cell->Draw(info);
}

}  // namespace

void CListCanvas::Draw(CDC* pDC) {
  if (!pDC || m_rect.IsRectEmpty()) return;
  // every shown cell gets its place; only those inside the clip box are drawn
  CRect clip;
  int kind = ::GetClipBox(pDC->GetSafeHdc(), &clip);
  if (kind == ERROR || kind == NULLREGION || clip.Width() <= 1 || clip.Height() <= 1) clip = m_rect;  // no surface to clip by
  auto visible = [&clip](const CRect& rc) {
    return rc.left < clip.right && rc.right > clip.left && rc.top < clip.bottom && rc.bottom > clip.top;
  };
  st_cell_draw info;
  info.pDC = pDC;
  info.bDrawLine = 1;
  int x = m_rect.left;
  ForShownCols([&](int c) {
    CHeadCell* head = GetHeadCell(c);
    // Set even if the head is not drawn, because hit tests on cells use the rectangle left by the
    // last Draw.
    head->SetRect(CRect(x, m_rect.top, x + head->GetWidth(), m_rect.top + m_nHeadHeight));
    info.nSortState = c == m_sort.nCol ? m_sort.nState : 0;
    if (visible(head->GetRect())) DrawCellIn(head, info, m_rect);
    x += head->GetWidth();
    return x <= m_rect.right;
  });
  // Data cells share the info record with the heads and would otherwise inherit the last head's
  // sort state.
  info.nSortState = 0;
  int y = m_rect.top + m_nHeadHeight;
  for (int r = m_nShowBeginRow < 0 ? 0 : m_nShowBeginRow; r < GetRowCount() && y < m_rect.bottom; ++r) {
    CListItem* row = m_rows.GetAt(r);
    info.nSelect = row == m_pSelRow ? 1 : 0;
    // One test per row spares the per-cell test for rows outside the clip box, whose cells still
    // get their places.
    bool rowVisible = y < clip.bottom && y + m_nRowHeight > clip.top;
    x = m_rect.left;
    ForShownCols([&](int c) {
      int w = GetColWidth(c);
      if (CCell* cell = row->GetItem(c)) {
        cell->SetRect(CRect(x, y, x + w, y + m_nRowHeight));
        if (rowVisible && visible(cell->GetRect())) DrawCellIn(cell, info, m_rect);
      }
      x += w;
      return x <= m_rect.right;
    });
    y += m_nRowHeight;
  }
}

// Works out where Draw would put a cell, without needing a Draw first. Row -1 means the head.
// Gives false for a cell scrolled out of view, and otherwise the part inside the canvas.
bool CListCanvas::GetCellRect(int col, int row, CRect& rect) const {
  if (col < 0 || col >= GetColCount() || row < -1 || row >= GetRowCount()) return false;
  int begin = m_nShowBeginRow < 0 ? 0 : m_nShowBeginRow;
  if (row >= 0 && row < begin) return false;
  int x = m_rect.left, left = -1, width = 0;
  ForShownCols([&](int c) {
    int w = GetColWidth(c);
    if (c == col) {
      left = x;
      width = w;
      return false;
    }
    x += w;
    return x <= m_rect.right;
  });
  if (left < 0 || left >= m_rect.right) return false;
  // With the canvas top at 0, a header of 20, rows of 20 and row 3 on top, row 5 starts at 20 + 2
  // * 20 = 60.
  int top = row < 0 ? m_rect.top : m_rect.top + m_nHeadHeight + (row - begin) * m_nRowHeight;
  int height = row < 0 ? m_nHeadHeight : m_nRowHeight;
  if (top >= m_rect.bottom) return false;
  rect.SetRect(left, top, left + width, top + height);
  rect.IntersectRect(&rect, &m_rect);
  return !rect.IsRectEmpty();
}

}  // namespace ZYNS
