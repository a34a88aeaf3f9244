// The list canvas: columns, rows and their index, selection, scroll pages, sorting, hit
// tests, moves and which cells get drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListCanvas.h"

using ZYNS::CCell;
using ZYNS::CCellProperty;
using ZYNS::CHeadCell;
using ZYNS::CListCanvas;

namespace {

// Column property for the tests. It must be made with new, because Delete frees the object itself.
struct Prop : CCellProperty {
  int width;
  explicit Prop(int w) : width(w) {}
  void Delete() override { delete this; }
};

// Raised by each TextCell draw. It is shared by the whole program, so a test must set it to zero
// before counting.
int g_draws = 0;

struct TextCell : CCell {
  void Delete() override { delete this; }
  void Draw(ZYNS::st_cell_draw&) override { ++g_draws; }
  // Reduces the result of strcmp to -1, 0 or 1 and orders by bytes, so "B" sorts before "a". The
  // other cell must not be null.
  int Compare(CCell* other) override {
    int c = strcmp(GetText().c_str(), other->GetText().c_str());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
};

// Creates the cells and counts them. Header and data cells share both counters, so equal numbers
// at the end mean that as many cells came back through DeleteCell as were created. A refused
// header returns null before made is raised and so does not upset the balance.
struct Factory : ZYNS::ICellFactory {
  int made = 0, deleted = 0;
  bool refuse_head = false;
  CHeadCell* CreateHeadCell(CCellProperty* p) override {
    if (refuse_head) return nullptr;
    ++made;
    CHeadCell* h = CHeadCell::New(p);
    // The cast is unchecked: every property handed to this canvas has to be a Prop.
    h->SetWidth(static_cast<Prop*>(p)->width);
    return h;
  }
  CCell* CreateDataCell(CCellProperty*) override {
    ++made;
    return new TextCell;
  }
  void DeleteCell(CCell* c) override {
    ++deleted;
    c->Delete();
  }
};

struct Sink : ZYNS::IListEvent {
  std::vector<std::string> log;
  CListCanvas* canvas = nullptr;
  // Starts at -2, which is neither a row nor the -1 that means no selection, so a callback that
  // did not run can be told apart.
  int sel_during = -2;
  void DoListRowChanged(CListCanvas* l, int prev, int row) override {
    // Asks the canvas during the callback, to record whether the selection has already changed
    // when the listener hears of it.
    sel_during = l->GetSelRow();
    log.push_back("row " + std::to_string(prev) + " " + std::to_string(row));
  }
  void DoListColWidthChanged(CListCanvas*, int col, int w) override {
    log.push_back("width " + std::to_string(col) + " " + std::to_string(w));
  }
  void DoListMoveColBegin(CListCanvas*, int f, int t) override {
    log.push_back("col " + std::to_string(f) + " " + std::to_string(t));
  }
  void DoListMoveRowBegin(CListCanvas*, int f, int t) override {
    log.push_back("move " + std::to_string(f) + " " + std::to_string(t));
  }
};

// The canvas with its protected operations opened for the tests.
struct Canvas : CListCanvas {
  using CListCanvas::CListCanvas;
  using CListCanvas::HitTest;
  using CListCanvas::HitTestHead;
  using CListCanvas::MoveInsertCol;
  using CListCanvas::MoveInsertRow;
  using CListCanvas::SortCol;
  std::vector<int> Shown() const {
    std::vector<int> v;
    ForShownCols([&](int c) {
      v.push_back(c);
      // True lets the walk go on to the next shown column.
      return true;
    });
    return v;
  }
  // Column data is 100 plus the position at insertion, so columns can still be recognised after a
  // move: 102 is the one added third.
  void AddCols(const std::vector<int>& widths) {
    for (int w : widths) ASSERT_EQ(InsertCol(GetColCount(), 100 + GetColCount(), new Prop(w)), 1);
  }
  // Row data is the row count plus one, so the first rows carry 1, 2, 3. The values must differ,
  // because an append with data already present is refused. The column for the text has to exist
  // beforehand.
  void AddRows(const std::vector<std::string>& texts, int col = 0) {
    for (const std::string& t : texts) {
      ASSERT_NE(InsertItem(-1, GetRowCount() + 1), nullptr);
      SetItemText(col, GetRowCount() - 1, t.c_str());
    }
  }
  // Lists row data from top to bottom. With the numbering of AddRows, 3, 1, 2 means that the row
  // added third is now first.
  std::vector<DWORD_PTR> Order() const {
    std::vector<DWORD_PTR> v;
    for (int r = 0; r < GetRowCount(); ++r) v.push_back(GetRowData(r));
    return v;
  }
};

// The canvas is declared last, so it is built after the factory and sink it points to and
// destroyed before them.
struct CanvasTest : ::testing::Test {
  Factory factory;
  Sink sink;
  Canvas canvas{&factory, &sink};
};

TEST_F(CanvasTest, ShownColumnsWithFixedOnesAndAScrollPosition) {
  canvas.AddCols({10, 20, 30, 40, 50, 60, 70});
  canvas.SetFixedColCount(3);
  canvas.SetScrollColPos(2);
  // Three fixed columns plus a scroll position of 2 make column 5 the first scrolled one shown;
  // columns 3 and 4 are hidden.
  EXPECT_EQ(canvas.GetShowBeginCol(), 5);
  EXPECT_EQ(canvas.Shown(), (std::vector<int>{0, 1, 2, 5, 6}));
  // This total covers the scrolled columns from the first shown one onwards, so it shrinks as the
  // list scrolls. The document width below counts all columns that are not fixed, hidden ones
  // included: 220.
  EXPECT_EQ(canvas.GetColTotalWidth(), 60 + 70);
  EXPECT_EQ(canvas.GetFixedColTotalWidth(), 60);
  CSize doc;
  canvas.GetScrollDocSize(doc);
  EXPECT_EQ(doc.cx, 40 + 50 + 60 + 70);
  // SetFixedColCount scrolls back
  canvas.SetFixedColCount(1);
  EXPECT_EQ(canvas.GetScrollColPos(), 0);
  EXPECT_EQ(canvas.GetColTotalWidth(), 20 + 30 + 40 + 50 + 60 + 70);
}

TEST_F(CanvasTest, ColumnsAndRowsWithTheirIndexes) {
  canvas.AddCols({50, 50});
  ASSERT_NE(canvas.InsertItem(-1, 7), nullptr);
  EXPECT_EQ(canvas.InsertItem(-1, 7), nullptr);  // data already present
  EXPECT_EQ(canvas.GetRowCount(), 1);
  ASSERT_NE(canvas.InsertItem(0, 7), nullptr);  // at a position: not checked
  EXPECT_EQ(canvas.GetRowIndex((DWORD_PTR)7), 0);  // the row inserted last
  // With two rows present, -1 is the only negative position accepted, and 3 lies past the end.
  EXPECT_EQ(canvas.InsertItem(-2, 8), nullptr);
  EXPECT_EQ(canvas.InsertItem(3, 8), nullptr);
  // a column inserted later reaches every row; the new cells come from its property
  ASSERT_EQ(canvas.InsertCol(1, 555, new Prop(33)), 1);
  EXPECT_EQ(canvas.GetColCount(), 3);
  EXPECT_EQ(canvas.GetColIndex(555), 1);
  EXPECT_EQ(canvas.GetColWidth(1), 33);
  for (int r = 0; r < 2; ++r) EXPECT_EQ(canvas.GetRow(r)->GetItemCount(), 3);
  EXPECT_EQ(canvas.InsertCol(5, 556, new Prop(1)), 0);  // beyond the columns
  factory.refuse_head = true;
  EXPECT_EQ(canvas.InsertCol(0, 557, new Prop(1)), 0);
  // The failed header creation leaves no half-made column behind.
  EXPECT_EQ(canvas.GetColCount(), 3);
  // lookups outside answer null, 0 or -1
  EXPECT_EQ(canvas.GetColData(3), 0u);
  EXPECT_EQ(canvas.GetColData(-1), 0u);
  EXPECT_EQ(canvas.GetRowData(2), 0u);
  EXPECT_EQ(canvas.GetRow(-1), nullptr);
  EXPECT_EQ(canvas.GetCell(3, 0), nullptr);
  EXPECT_EQ(canvas.GetCell(0, 2), nullptr);
  EXPECT_EQ(canvas.GetHeadCell(3), nullptr);
  EXPECT_EQ(canvas.GetColWidth(9), 0);
  EXPECT_EQ(canvas.GetColIndex(999), -1);
  EXPECT_EQ(canvas.GetRowIndex((DWORD_PTR)999), -1);
  // The cast picks the overload that takes a row object instead of row data.
  EXPECT_EQ(canvas.GetRowIndex((const ZYNS::CListItem*)nullptr), -1);
  canvas.SetItemText(9, 9, "x");  // nothing
  // a fixed column deleted lowers the fixed count
  canvas.SetFixedColCount(2);
  canvas.DeleteCol(0);
  EXPECT_EQ(canvas.GetFixedColCount(), 1);
  EXPECT_EQ(canvas.GetColIndex(555), 0);
  EXPECT_EQ(canvas.GetRow(0)->GetItemCount(), 2);
  canvas.DeleteCol(7);
  EXPECT_EQ(canvas.GetColCount(), 2);
  canvas.DeleteAllCol();
  // Removing all columns takes the rows with it.
  EXPECT_EQ(canvas.GetRowCount(), 0);
  EXPECT_EQ(canvas.GetFixedColCount(), 0);
  EXPECT_EQ(factory.made, factory.deleted);
}

TEST_F(CanvasTest, SelectionAndItsNotification) {
  canvas.AddCols({50});
  canvas.AddRows({"a", "b", "c"});
  canvas.SetSelRow(1, TRUE, TRUE);
  EXPECT_EQ(sink.sel_during, -1);  // still the old selection while the sink hears it
  EXPECT_EQ(canvas.GetSelRow(), 1);
  canvas.SetSelRow(2, TRUE, TRUE);
  EXPECT_EQ(sink.sel_during, 1);
  EXPECT_FALSE(canvas.GetRow(1)->IsSel());
  EXPECT_TRUE(canvas.IsSelRow(2));
  canvas.SetSelRow(2, TRUE, TRUE);  // already selected: nothing
  canvas.SetSelRow(0, TRUE, FALSE);  // no notification
  canvas.SetSelRow(9, TRUE, TRUE);   // no such row
  // The second entry also gives -1 as the previous row, although row 1 was selected. A listener
  // that needs the old row can ask GetSelRow during the call, which still answers 1.
  EXPECT_EQ(sink.log, (std::vector<std::string>{"row -1 1", "row -1 2"}));
  EXPECT_EQ(canvas.GetSelRow(), 0);
  canvas.SetSelRow(1, FALSE, TRUE);  // not the selected one: nothing
  EXPECT_EQ(canvas.GetSelRow(), 0);
  canvas.SetSelRow(0, FALSE, TRUE);
  EXPECT_EQ(canvas.GetSelRow(), -1);
  canvas.SetSelRow(1, TRUE, FALSE);
  canvas.DeleteRow(1);  // the selected row deleted
  EXPECT_EQ(canvas.GetSelRow(), -1);
  EXPECT_EQ(canvas.GetRowCount(), 2);
  canvas.SetSelRow(0, TRUE, FALSE);
  canvas.UnSelRow();
  EXPECT_EQ(canvas.GetSelRow(), -1);
  // The mark on the row object has to be cleared together with the index held by the canvas.
  EXPECT_FALSE(canvas.GetRow(0)->IsSel());
}

TEST_F(CanvasTest, DeleteAllRowResetsOnlyTheRowPosition) {
  canvas.AddCols({50, 50, 50});
  canvas.AddRows({"a", "b", "c"});
  canvas.SetFixedColCount(1);
  canvas.SetScrollColPos(1);
  canvas.SetScrollRowPos(2);
  canvas.SetSelRow(2, TRUE, FALSE);
  canvas.DeleteAllRow();
  EXPECT_EQ(canvas.GetScrollRowPos(), 0);
  EXPECT_EQ(canvas.GetScrollColPos(), 1);
  EXPECT_EQ(canvas.GetSelRow(), -1);
  EXPECT_EQ(canvas.GetColCount(), 3);
}

TEST_F(CanvasTest, RowPageCountsWholeRows) {
  canvas.AddCols({50});
  for (int i = 0; i < 100; ++i) canvas.InsertItem(-1, i + 1);
  // The header takes 25 pixels and each row 28. The remaining 294 pixels hold 10.5 rows, which
  // counts as 10.
  canvas.SetRect(CRect(0, 0, 200, 25 + 28 * 10 + 14));  // room for 10.5 rows
  // Starting at -1 shows whether the call really filled in both results.
  int max = -1, page = -1;
  canvas.GetScrollRowPage(0, max, page);
  EXPECT_EQ(page, 10);
  EXPECT_EQ(max, 99);  // the last first row is max - page + 1 = 90: rows 90 to 99 show whole
  EXPECT_EQ(canvas.GetShowMaxRowCount(), 10);
  // Taking 15 pixels away leaves 279, just short of ten rows at 280, so the page drops to 9.
  canvas.GetScrollRowPage(15, max, page);  // a bar across takes more than the half row
  EXPECT_EQ(page, 9);
  canvas.SetRect(CRect(0, 0, 200, 25 + 20));  // less than one row: a page of one
  canvas.GetScrollRowPage(0, max, page);
  EXPECT_EQ(page, 1);
  canvas.SetRect(CRect(0, 0, 200, 25 + 28 * 100));  // everything fits: no page
  canvas.GetScrollRowPage(0, max, page);
  EXPECT_EQ(page, 0);
  EXPECT_EQ(max, 0);
}

TEST_F(CanvasTest, ColumnPageLetsTheLastPositionShowOnlyTheFixedColumns) {
  canvas.AddCols({100, 100, 100, 100, 100, 100});
  canvas.SetFixedColCount(1);
  canvas.SetRect(CRect(0, 0, 250, 300));
  int max = -1, page = -1;
  canvas.GetScrollColPage(0, max, page);
  // The third column is cut at 250 but still counts, unlike a partly visible row.
  EXPECT_EQ(page, 2);     // columns 0..2 reach 250, less the fixed one
  // The last position is max - page + 1 = 5. Added to the one fixed column this gives column 6,
  // past the last, so only the fixed column remains.
  EXPECT_EQ(max, 5 + 1);  // 5 scrollable columns, plus page - 1
  // Taking off the full 250 pixels leaves no width, and the answer is no page at all.
  canvas.GetScrollColPage(250, max, page);
  EXPECT_EQ(page, 0);
  EXPECT_EQ(max, 0);
}

TEST_F(CanvasTest, AutoScrollBringsTheSelectionIntoView) {
  canvas.AddCols({50});
  for (int i = 0; i < 30; ++i) canvas.InsertItem(-1, i + 1);
  // Five whole rows fit; the 10 spare pixels do not count as one.
  canvas.SetRect(CRect(0, 0, 100, 25 + 28 * 5 + 10));
  canvas.AutoScrollRowPage();  // no selection
  EXPECT_EQ(canvas.GetScrollRowPos(), 0);
  canvas.SetSelRow(7, TRUE, FALSE);
  canvas.AutoScrollRowPage();
  // Row 7 becomes the fifth visible row when the top row is 7 - 5 + 1 = 3.
  EXPECT_EQ(canvas.GetScrollRowPos(), 3);  // row 7 the last whole visible row
  canvas.SetSelRow(1, TRUE, FALSE);
  canvas.AutoScrollRowPage();
  // A row above the view becomes the top row.
  EXPECT_EQ(canvas.GetScrollRowPos(), 1);
}

TEST_F(CanvasTest, SortToggleTable) {
  canvas.AddCols({50, 50});
  canvas.AddRows({"b", "a", "c"});
  // The same column alternates between states 1 and 2, while a different column starts at 1.
  // Coming back to column 0 also starts at 1, because its earlier state is not remembered.
  struct Step {
    int col, sorted, state;
  } steps[] = {{0, 0, 1}, {0, 0, 2}, {0, 0, 1}, {1, 1, 1}, {0, 0, 1}, {0, 0, 2}};
  for (const Step& s : steps) {
    canvas.SortCol(s.col);
    EXPECT_EQ(canvas.GetSortInfo().nCol, s.sorted);
    EXPECT_EQ(canvas.GetSortInfo().nState, s.state);
  }
  EXPECT_EQ(canvas.Order(), (std::vector<DWORD_PTR>{3, 1, 2}));  // descending: c, b, a
}

TEST_F(CanvasTest, ExchangeSortDoesNotKeepTheOrderOfEqualRows) {
  canvas.AddCols({50});
  canvas.AddRows({"B", "B", "A"});  // rows 1 (B1), 2 (B2), 3 (A)
  canvas.SetSelRow(0, TRUE, FALSE);
  canvas.SortCol(0);
  // The first position meets B2, which is equal and stays, then A, which is smaller and changes
  // places with B1. That gives A, B2, B1, so the two equal rows end up reversed.
  EXPECT_EQ(canvas.Order(), (std::vector<DWORD_PTR>{3, 2, 1}));
  EXPECT_EQ(canvas.GetSelRow(), 2);  // the same row object, wherever it landed
  EXPECT_EQ(canvas.GetRowIndex((DWORD_PTR)1), 2);  // the index follows
  EXPECT_EQ(canvas.GetRowIndex((DWORD_PTR)3), 0);
}

TEST_F(CanvasTest, SortColumnFollowsColumnMoves) {
  canvas.AddCols({50, 50, 50, 50, 50});
  // The sort mark stays with its column. Moving column 1 to 4 closes the gap, so sorted column 3
  // becomes 2; moving 4 to 1 pushes 2 up to 3. A sorted column that is moved itself takes the
  // target position, and columns outside the moved range keep theirs.
  struct Case {
    int sorted, from, to, after;
  } cases[] = {{3, 1, 4, 2}, {2, 4, 1, 3}, {2, 2, 4, 4}, {2, 4, 2, 3}, {0, 1, 4, 0}, {4, 1, 3, 4}};
  for (const Case& c : cases) {
    canvas.SortCol(ZYNS::st_col_sort_data{c.sorted, 1});
    canvas.MoveInsertCol(c.from, c.to);
    EXPECT_EQ(canvas.GetSortInfo().nCol, c.after) << c.sorted << ": " << c.from << " -> " << c.to;
  }
}

TEST_F(CanvasTest, MovesCarryCellsAndRefusedPositionsChangeNothing) {
  canvas.AddCols({50, 50, 50});
  canvas.AddRows({"a", "b", "c"});
  canvas.SetItemText(2, 0, "a2");
  // Column 1 has no texts, so this sort sets the mark without changing the row order.
  canvas.SortCol(ZYNS::st_col_sort_data{1, 1});
  canvas.MoveInsertCol(2, 0);
  EXPECT_EQ(canvas.GetColData(0), 102u);
  EXPECT_EQ(canvas.GetColIndex(102), 0);
  EXPECT_EQ(canvas.GetCell(0, 0)->GetText(), "a2");
  EXPECT_EQ(canvas.GetCell(1, 0)->GetText(), "a");
  // Row 1 is taken out and put back at position 2, which leaves 2, 3, 1.
  EXPECT_EQ(canvas.MoveInsertRow(0, 2), 1);
  EXPECT_EQ(canvas.Order(), (std::vector<DWORD_PTR>{2, 3, 1}));
  // refused: no notification, no change
  sink.log.clear();
  EXPECT_EQ(canvas.MoveInsertRow(0, 3), 0);
  EXPECT_EQ(canvas.MoveInsertRow(-1, 0), 0);
  canvas.MoveInsertCol(0, 3);
  canvas.MoveInsertCol(5, 1);
  EXPECT_TRUE(sink.log.empty());
  // The accepted move above carried the sort mark from column 1 to 2, and the refused ones must
  // leave it there.
  EXPECT_EQ(canvas.GetSortInfo().nCol, 2);
  EXPECT_EQ(canvas.GetColData(0), 102u);
  EXPECT_EQ(canvas.Order(), (std::vector<DWORD_PTR>{2, 3, 1}));
}

TEST_F(CanvasTest, BodyHitTest) {
  canvas.AddCols({40, 50, 60, 70});
  canvas.AddRows({"a", "b", "c", "d", "e"});
  canvas.SetRect(CRect(10, 20, 400, 20 + 25 + 28 * 3));
  canvas.SetFixedColCount(1);
  // Column 0 covers x 10 to 50, column 2 goes on to 110 and column 3 to 180. The header ends at y
  // 45, and three rows of 28 fill the rest.
  canvas.SetScrollColPos(1);  // shown: 0, 2, 3
  canvas.SetScrollRowPos(1);
  struct Case {
    CPoint pt;
    int ok, row, col;
  } cases[] = {
      {{15, 30}, 1, -1, 0},   // header strip
      {{50, 50}, 1, 1, 0},    // first body row is row 1; x 50 is column 0's right boundary
      {{51, 50}, 1, 1, 2},
      {{160, 50 + 28}, 1, 2, 3},
      {{220, 50}, 0, -1, -1},  // right of the last column
      {{15, 50 + 56}, 1, 3, 0},
      {{15, 5}, 0, -1, -1},  // outside
  };
  for (const Case& c : cases) {
    int row = -1, col = -1;
    EXPECT_EQ(canvas.HitTest(c.pt, row, col), c.ok) << c.pt.x << "," << c.pt.y;
    // Row and column are compared only after a hit, so the test sets no rule for their values
    // after a miss.
    if (c.ok) {
      EXPECT_EQ(row, c.row) << c.pt.x << "," << c.pt.y;
      EXPECT_EQ(col, c.col) << c.pt.x << "," << c.pt.y;
    }
  }
  canvas.SetScrollRowPos(4);  // rows below the last answer 0
  int row, col;
  // With row 4 on top, the second body line would be row 5, but the last row is 4.
  EXPECT_EQ(canvas.HitTest(CPoint(15, 50 + 28), row, col), 0);
}

TEST_F(CanvasTest, HeaderResizeZones) {
  canvas.AddCols({50, 50, 50, 50, 50});
  canvas.SetRect(CRect(0, 0, 400, 300));
  const int b23 = 150;  // boundary of columns 2 and 3
  // Either side of a boundary resizes the column to its left, so 145 and 155 both give 2. The left
  // edge of column 0 has no such neighbour and gives -1. Just past the last column, 255 still
  // resizes column 4 although no column is hit.
  struct Case {
    int x, col, resize;
  } cases[] = {{b23 - 5, 2, 2}, {b23 + 5, 3, 2}, {3, 0, -1}, {9, 0, -1}, {25, 0, -1},
               {45, 0, 0},      {55, 1, 0},      {255, -1, 4}, {270, -1, -1}};
  for (const Case& c : cases) {
    int col = -9, resize = -9;
    EXPECT_EQ(canvas.HitTestHead(CPoint(c.x, 10), col, resize), 1) << c.x;
    EXPECT_EQ(col, c.col) << c.x;
    EXPECT_EQ(resize, c.resize) << c.x;
  }
  int col, resize;
  EXPECT_EQ(canvas.HitTestHead(CPoint(10, 40), col, resize), 0);  // below the header
  // the first scrolled column's left edge resizes the last fixed column
  canvas.SetFixedColCount(2);
  canvas.SetScrollColPos(1);  // shown 0, 1, 3, 4
  canvas.HitTestHead(CPoint(103, 10), col, resize);
  EXPECT_EQ(col, 3);
  // The neighbour is the column shown to the left, not the one numbered one lower: column 2 is
  // hidden, so column 1 is resized.
  EXPECT_EQ(resize, 1);
}

TEST_F(CanvasTest, DrawsOnlyTheVisibleCells) {
  canvas.AddCols({100, 100, 100, 100, 100});
  for (int i = 0; i < 50; ++i) canvas.InsertItem(-1, i + 1);
  // The third column and the fourth row are cut by the edge and still drawn, which gives 12 cells.
  canvas.SetRect(CRect(0, 0, 250, 25 + 28 * 3 + 5));  // 3 columns, 4 rows show
  HDC mem = CreateCompatibleDC(nullptr);
  CDC dc;
  dc.Attach(mem);
  g_draws = 0;
  canvas.Draw(&dc);
  EXPECT_EQ(g_draws, 4 * 3);  // header cells draw nothing here
  EXPECT_EQ(canvas.GetCell(1, 0)->GetRect(), CRect(100, 25, 200, 53));
  // Cell rectangles keep their full size: this one reaches x 300 although the canvas ends at 250.
  EXPECT_EQ(canvas.GetHeadCell(2)->GetRect(), CRect(200, 0, 300, 25));
  // The context has to be detached before DeleteDC, or the wrapper would still own a deleted
  // handle.
  dc.Detach();
  DeleteDC(mem);
}

}  // namespace
