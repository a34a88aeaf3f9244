/*
 * Turns cell texts, merge marks and a rectangle into cell rectangles and paints them. Both classes
 * keep their cells row by row in one vector that SetSize rebuilds, so SetSize comes first: what
 * was set on cells before it is lost. Draw lays the cells out again before it paints.
 * CPrintListTable works out its column widths already in SetRect, so its weights and scale must be
 * set before that, while its row heights wait for Draw because they depend on the text widths in
 * the device context's font.
 */
#include "PrintTable.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {
void Line(CDC* pDC, int x1, int y1, int x2, int y2) {
  pDC->MoveTo(x1, y1);
  pDC->LineTo(x2, y2);
}
}  // namespace

// ---- CPrintTable -------------------------------------------------------------------------------
void CPrintTable::SetSize(int cols, int rows) {
  // A negative count becomes 0, so the cell count cannot turn into a huge number when it is cast
  // to size_t below.
  m_nCols = cols > 0 ? cols : 0;
  m_nRows = rows > 0 ? rows : 0;
  m_nCellCount = m_nCols * m_nRows;
  m_pCells.assign(static_cast<size_t>(m_nCellCount), st_print_cell{});
}

// Cells lie row by row: with 4 columns, column 1 of row 2 is cell 1 + 2 * 4 = 9. Column and row
// are tested separately because column 4 of row 0 would otherwise pass as cell 4, the first of row
// 1.
int CPrintTable::GetCellIndex(int col, int row) const {
  if (col < 0 || col > m_nCols - 1 || row < 0 || row > m_nRows - 1) return -1;
  return col + row * m_nCols;
}

// The pointer goes into the vector, so it holds only until the next SetSize.
st_print_cell* CPrintTable::Cell(int col, int row) {
  const int i = GetCellIndex(col, row);
  return i < 0 ? nullptr : &m_pCells[static_cast<size_t>(i)];
}

const st_print_cell* CPrintTable::GetCell(int index) const {
  return index < 0 || index >= m_nCellCount ? nullptr : &m_pCells[static_cast<size_t>(index)];
}

// A null entry empties its half of the cell instead of keeping the old text; cells from count on
// stay as they are.
void CPrintTable::SetTexts(const char* const* texts, int count, Half half) {
  if (!texts || count > m_nCellCount) return;
  for (int i = 0; i < count; ++i) {
    st_print_cell& c = m_pCells[static_cast<size_t>(i)];
    (half == LABEL ? c.label : c.value).strText = texts[i] ? texts[i] : "";
  }
}

CString CPrintTable::GetCellText(int col, int row, Half half) const {
  const int i = GetCellIndex(col, row);
  if (i < 0) return CString();
  const st_print_cell& c = m_pCells[static_cast<size_t>(i)];
  return half == LABEL ? c.label.strText : c.value.strText;
}

// Overwrites what SetCellAlign set on single cells, so set the general code first and the
// exceptions after it.
void CPrintTable::SetAlign(Half half, WORD code) {
  for (st_print_cell& c : m_pCells) (half == LABEL ? c.label : c.value).nAlign = code;
}

void CPrintTable::SetCellAlign(int col, int row, Half half, WORD code) {
  if (st_print_cell* c = Cell(col, row)) (half == LABEL ? c->label : c->value).nAlign = code;
}

void CPrintTable::SetCellText(int col, int row, Half half, const char* text) {
  if (st_print_cell* c = Cell(col, row)) (half == LABEL ? c->label : c->value).strText = text ? text : "";
}

// Marks the cells after firstCol, whose value half Layout then widens over them: MergeRight(0, 1,
// 3) marks columns 2 and 3 of row 0. Nothing is marked when either end lies outside the grid.
void CPrintTable::MergeRight(int row, int firstCol, int lastCol) {
  const int from = GetCellIndex(firstCol + 1, row), to = GetCellIndex(lastCol, row);
  if (from < 0 || to < 0) return;
  for (int i = from; i <= to; ++i) m_pCells[static_cast<size_t>(i)].bCovered = true;
}

void CPrintTable::MergeDown(int col, int firstRow, int lastRow) {
  const int from = GetCellIndex(col, firstRow + 1), to = GetCellIndex(col, lastRow);
  if (from < 0 || to < 0) return;
  for (int i = from; i <= to; ++i) m_pCells[static_cast<size_t>(i)].bNoTopLine = true;
}

// Splits the rectangle into equal cells and each cell into label and value. With a width of 302, 3
// columns and a label ratio of 0.5, cells are 100 wide and labels 50; if column 1 is covered,
// column 0 has its value from 50 to 200, and column 2 has its value from 250 to 302.
void CPrintTable::Layout() {
  if (m_nCols <= 0 || m_nRows <= 0) return;
  const int cellW = m_rcTable.Width() / m_nCols, cellH = m_rcTable.Height() / m_nRows;
  m_nLabelWidth = static_cast<int>(cellW * m_dLabelRatio);
  for (int i = 0; i < m_nRows; ++i) {
    for (int j = 0; j < m_nCols;) {
      st_print_cell& c = *Cell(j, i);
      const int left = m_rcTable.left + j * cellW, top = m_rcTable.top + i * cellH;
      c.label.rect.SetRect(left, top, left + m_nLabelWidth, top + cellH);
      c.value.rect.SetRect(left + m_nLabelWidth, top, left + cellW, top + cellH);
      ++j;
      // A covered cell gets no rectangle of its own; its whole width, label part included, goes to
      // the value on its left.
      while (j < m_nCols && Cell(j, i)->bCovered) {
        c.value.rect.right += cellW;
        ++j;
      }
      // Takes up the pixels lost in the division by the column count; Draw also relies on this
      // exact match to find the right border.
      if (j >= m_nCols) c.value.rect.right = m_rcTable.right;
    }
  }
}

void CPrintTable::DrawPart(CDC* pDC, const st_cell_part& part) const {
  // The margin is applied to a copy, so the rectangle from Layout stays true for the grid lines.
  CRect r = part.rect;
  UINT format = DT_SINGLELINE | DT_VCENTER;
  switch (part.nAlign) {
    case PRINT_ALIGN_LEFT: r.left += m_nTextMargin, format |= DT_LEFT; break;
    case PRINT_ALIGN_RIGHT: r.right -= m_nTextMargin, format |= DT_RIGHT; break;
    case PRINT_ALIGN_CENTER: r.right -= m_nTextMargin, format |= DT_CENTER; break;
    default: return;
  }
  pDC->DrawText(part.strText, &r, format);
}

void CPrintTable::Draw(CDC* pDC) {
  if (!pDC) return;
  Layout();
  for (const st_print_cell& c : m_pCells) {
    if (c.bCovered) break;  // covered cells only close the grid
    const CRect& l = c.label.rect;
    const CRect& v = c.value.rect;
    if (m_bGridLines) {
      Line(pDC, l.left, l.top, l.left, l.bottom);
      if (!c.bNoTopLine) Line(pDC, l.left, l.top, v.right, v.top);
      Line(pDC, v.left, v.top, v.left, v.bottom);
      // Other cells need no right line, since the next cell's left line closes them.
      if (v.right == m_rcTable.right) Line(pDC, v.right, v.top, v.right, v.bottom);
      if (l.bottom == m_rcTable.bottom) Line(pDC, l.left, l.bottom, v.right, v.bottom);
    }
    DrawPart(pDC, c.label);
    DrawPart(pDC, c.value);
  }
}

// ---- CPrintListTable ---------------------------------------------------------------------------
void CPrintListTable::SetSize(int cols, int rows) {
  m_nCols = cols > 0 ? cols : 0;
  m_nRows = rows > 0 ? rows : 0;
  // One row more than the data rows: the header is cells 0 to m_nCols - 1 and data row r starts at
  // (r + 1) * m_nCols. With 3 columns and 5 rows that makes 18 cells, data row 0 starting at cell
  // 3.
  m_nCellCount = (m_nRows + 1) * m_nCols;
  m_pCells.assign(static_cast<size_t>(m_nCellCount), st_list_cell{});
  m_pColumns.assign(static_cast<size_t>(m_nCols), st_list_column{});
}

void CPrintListTable::SetHeaderTexts(const char* const* texts, int count) {
  if (!texts || count > m_nCols) return;
  for (int i = 0; i < count; ++i) {
    st_list_cell& c = m_pCells[static_cast<size_t>(i)];
    c.strText = texts[i] ? texts[i] : "";
    c.nCol = i;
    c.nRow = -1;
  }
}

bool CPrintListTable::SetCellText(int col, int row, const char* text) {
  if (col < 0 || col > m_nCols - 1 || row < -1 || row > m_nRows - 1) return false;
  m_pCells[static_cast<size_t>(col + (row + 1) * m_nCols)].strText = text ? text : "";
  return true;
}

// Rows count from the header here, so the text that SetCellText stored for row 0 is read back as
// row 1.
CString CPrintListTable::GetCellText(int col, int row) const {
  if (col < 0 || col > m_nCols - 1 || row < 0 || row > m_nRows) return CString();
  return m_pCells[static_cast<size_t>(col + row * m_nCols)].strText;
}

const st_list_cell* CPrintListTable::GetCell(int col, int row) const {
  if (col < 0 || col > m_nCols - 1 || row < -1 || row > m_nRows - 1) return nullptr;
  return &m_pCells[static_cast<size_t>(col + (row + 1) * m_nCols)];
}

// Weights are base widths that SetRect scales, not proportions, and they take effect at the next
// SetRect.
bool CPrintListTable::SetColumnWeights(const int* weights, int count) {
  if (!weights || count > m_nCols) return false;
  for (int i = 0; i < count; ++i) m_pColumns[static_cast<size_t>(i)].nWeight = weights[i];
  return true;
}

int CPrintListTable::GetColumnWidth(int col) const {
  return col < 0 || col >= m_nCols ? 0 : m_pColumns[static_cast<size_t>(col)].nWidth;
}

// Each column gets its scaled weight plus an equal share of what is left. With a width of 100,
// scale 1 and weights 10, 20 and 30, the sum is 60 and the share 40 / 3 = 13, giving 23, 33 and
// 43; the last column adds the remainder 1, so the widths fill the 100.
void CPrintListTable::SetRect(const CRect& rc) {
  m_rcTable = rc;
  if (m_nCols <= 0) return;
  int sum = 0;
  for (const st_list_column& c : m_pColumns) sum = static_cast<int>(c.nWeight * m_dScaleX + sum);
  const int width = m_rcTable.Width();
  const int share = (width - sum) / m_nCols;
  for (int i = 0; i < m_nCols; ++i) {
    st_list_column& c = m_pColumns[static_cast<size_t>(i)];
    c.nWidth = static_cast<int>(c.nWeight * m_dScaleX + share);
    if (i == m_nCols - 1) c.nWidth += (width - sum) % m_nCols;
  }
}

void CPrintListTable::Layout(CDC* pDC) {
  if (m_nCols <= 0 || m_nRows <= 0 || !pDC) return;
  const double defWidth = static_cast<double>(m_rcTable.Width() / m_nCols);
  const int lineH = (m_rcTable.Height() - m_nHeaderHeight) / m_nRows;
  int top = m_rcTable.top;
  m_textWidths.assign(m_pCells.size(), 0);
  for (int row = -1; row < m_nRows; ++row) {
    const int height = row < 0 ? m_nHeaderHeight : lineH;
    int lines = 1;
    for (int col = 0; col < m_nCols; ++col) {
      int w = m_pColumns[static_cast<size_t>(col)].nWidth;
      // A width of 0, as SetSize leaves it, falls back to an equal part of the table.
      if (w == 0) w = static_cast<int>(std::lround(defWidth));
      const st_list_cell& c = m_pCells[static_cast<size_t>(col + (row + 1) * m_nCols)];
      const int text = pDC->GetTextExtent(c.strText).cx;
      m_textWidths[static_cast<size_t>(col + (row + 1) * m_nCols)] = text;
      // The widest text relative to its column sets the line count for the whole row: a text of
      // 250 in a column of 100 makes 3 lines.
      if (w > 0) lines = std::max(lines, static_cast<int>(std::ceil(static_cast<double>(text) / w)));
    }
    int x = m_rcTable.left;
    for (int col = 0; col < m_nCols; ++col) {
      int w = m_pColumns[static_cast<size_t>(col)].nWidth;
      if (w == 0) w = static_cast<int>(std::lround(defWidth));
      st_list_cell& c = m_pCells[static_cast<size_t>(col + (row + 1) * m_nCols)];
      // The height is known only after the first pass over the row, hence the second one. Rows
      // that wrap push the later ones down, so the table can end below its rectangle.
      c.rect.SetRect(x, top, x + w, top + lines * height);
      c.nCol = col;
      c.nRow = row;
      x += w;
    }
    top += lines * height;
  }
}

void CPrintListTable::Draw(CDC* pDC, int* bottom) {
  // Set before the early return, so the caller has a position to go on from even when nothing is
  // drawn.
  if (bottom) *bottom = m_rcTable.top;
  if (!pDC || m_nCols <= 0 || m_nRows <= 0) return;
  Layout(pDC);
  // The cells' borders (each cell's left and top, the last column's right, the last row's
  // bottom) as two connected paths: the row lines joined at alternate ends, then every column
  // line from the left edge to the right one joined along the top and the bottom. Two strokes
  // instead of two per cell.
  const st_list_cell& first = m_pCells.front();
  const st_list_cell& last = m_pCells.back();
  const int left = first.rect.left, right = last.rect.right, top = first.rect.top, foot = last.rect.bottom;
  std::vector<POINT> path;
  path.reserve(static_cast<size_t>(2 * (m_nRows + 2)));
  // With 2 data rows this runs from -1 to 2: the top of the header, the tops of both rows and the
  // foot, four lines in all.
  for (int row = -1; row <= m_nRows; ++row) {
    const int y = row < m_nRows ? m_pCells[static_cast<size_t>((row + 1) * m_nCols)].rect.top : foot;
    // Alternating the direction puts each joining piece on the left or right border, so no stroke
    // crosses the cells.
    const bool rightward = (row + 1) % 2 == 0;
    path.push_back({rightward ? left : right, y});
    path.push_back({rightward ? right : left, y});
  }
  pDC->Polyline(path.data(), static_cast<int>(path.size()));
  path.clear();
  for (int col = 0; col <= m_nCols; ++col) {
    // The header's cells serve for all rows, because Layout gives every row the same column edges.
    const int x = col < m_nCols ? m_pCells[static_cast<size_t>(col)].rect.left : right;
    const bool downward = col % 2 == 0;
    path.push_back({x, downward ? top : foot});
    path.push_back({x, downward ? foot : top});
  }
  pDC->Polyline(path.data(), static_cast<int>(path.size()));
  if (bottom) *bottom = foot;
  // The texts, centred; a text that fits its cell on one line is one line high without
  // measuring it again.
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  const UINT format = DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL;
  for (size_t i = 0; i < m_pCells.size(); ++i) {
    const st_list_cell& c = m_pCells[i];
    if (c.strText.IsEmpty()) continue;
    const CRect& r = c.rect;
    CRect text = r;
    int height;
    // A line break needs measuring even when the width fits, since the text then takes more than
    // one line.
    if (std::strchr(c.strText.GetString(), '\n') == nullptr && m_textWidths[i] <= r.Width()) {
      height = tm.tmHeight;
    } else {
      // DT_CALCRECT changes the rectangle instead of drawing, so it works on a copy.
      CRect measure = r;
      pDC->DrawText(c.strText, &measure, format | DT_CALCRECT);
      height = measure.Height();
    }
    // A text higher than its cell keeps the cell's top, so its beginning is what shows.
    if (height < r.Height()) text.top += (r.Height() - height) / 2;
    pDC->DrawText(c.strText, &text, format);
  }
}
