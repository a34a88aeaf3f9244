// Sorting by header clicks, key notifications, divider handling and rows of the list chain,
// through real clicks and keys on a list view of a dialog.
#include <plat/userheadless.h>

#include "lists_fixture.h"

namespace lists_test {
namespace {

class SortTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    WriteList(ColumnFile());
    ASSERT_TRUE(list->InitColumns(ListFile()));
  }
  void FillColumn0(const std::vector<std::string>& texts) {
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < texts.size(); ++i) rows.push_back({texts[i], "r" + std::to_string(i)});
    Fill(rows);
  }
};

struct SortCase {
  const char* name;
  std::vector<std::string> cells;
  std::vector<int> clicks;  // header items clicked in turn
  int ascending;            // after the last click
  std::vector<std::string> order;
};

TEST_F(SortTest, HeaderClicksTable) {
  const SortCase cases[] = {
      {"first click descends, numbers with commas", {"950", "1,200", "30"}, {0}, 0, {"1,200", "950", "30"}},
      {"second click ascends", {"950", "1,200", "30"}, {0, 0}, 1, {"30", "950", "1,200"}},
      {"third click descends again", {"950", "1,200", "30"}, {0, 0, 0}, 0, {"1,200", "950", "30"}},
      {"another column ascends first", {"b", "a", "c"}, {1, 0}, 1, {"a", "b", "c"}},
      {"dates compare as their digits", {"2024-05-01", "2023-12-31", "2024-01-15"}, {0, 0}, 1,
       {"2023-12-31", "2024-01-15", "2024-05-01"}},
      {"negative numbers keep their sign", {"-5", "3", "-12", "0"}, {0, 0}, 1, {"-12", "-5", "0", "3"}},
      {"negative with commas", {"-950", "-1,200", "5"}, {0, 0}, 1, {"-1,200", "-950", "5"}},
      {"one text cell sorts as text ignoring case", {"b10", "A2", "c1", "9"}, {0, 0}, 1, {"9", "A2", "b10", "c1"}},
      {"empty cells count as numbers", {"20", "", "3"}, {0, 0}, 1, {"", "3", "20"}},
  };
  for (const SortCase& c : cases) {
    list->DeleteAllItems();
    FillColumn0(c.cells);
    // a fresh column: every header item back to "untouched"
    for (int i = 0; i < 4; ++i) {
      HDITEMA hi{};
      hi.mask = HDI_LPARAM;
      hi.lParam = 0;
      list->GetHeaderCtrl()->SetItem(i, &hi);
    }
    for (int column : c.clicks) ClickHeader(column);
    EXPECT_EQ(Column(0), c.order) << c.name;
    EXPECT_EQ(list->GetSortInfo().bAscending, c.ascending) << c.name;
    EXPECT_EQ(list->GetListHeader().m_sort.nColumn, c.clicks.back()) << c.name;
  }
}

TEST_F(SortTest, DataAndCellColoursFollowTheirRows) {
  FillColumn0({"3", "1", "2"});
  list->SetItemColor(0, -1, 0x0000FF, 0);  // "3"
  list->SetItemColor(2, 1, 0x00FF00, 0);   // "2", column 1 only
  ClickHeader(0);
  ClickHeader(0);  // ascending
  ASSERT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(list->CListCtrl::GetItemData(0), (DWORD_PTR)101);
  EXPECT_EQ(list->CListCtrl::GetItemData(1), (DWORD_PTR)102);
  EXPECT_EQ(list->CListCtrl::GetItemData(2), (DWORD_PTR)100);
  ZYNS::CListControl::GridColor gc;
  ASSERT_TRUE(list->FindItemColor(2, 0, gc));
  EXPECT_EQ(gc.crText, 0x0000FFu);
  ASSERT_TRUE(list->FindItemColor(1, 1, gc));
  EXPECT_EQ(gc.crText, 0x00FF00u);
  EXPECT_FALSE(list->FindItemColor(1, 0, gc));
  EXPECT_FALSE(list->FindItemColor(0, 1, gc));
}

TEST_F(SortTest, SingleColumnSortsAndLosesItsHelperColumn) {
  list->DeleteAllColumns();
  list->InsertColumn(0, "唯一", LVCFMT_LEFT, 100);
  for (const char* t : {"b", "c", "a"}) list->InsertItem(list->GetItemCount(), t);
  ASSERT_EQ(list->SortColumn(0, 0), 1);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(list->GetHeaderCtrl()->GetItemCount(), 1);
}

TEST_F(SortTest, SortMarkDrawnAndClearedByDeleteAll) {
  FillColumn0({"1", "2"});
  ClickHeader(2);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  auto markPixels = [&] {
    list->GetHeaderCtrl()->Invalidate(FALSE);
    plat::headless::pump();
    plat::headless::window_pixels(list->GetHeaderCtrl()->m_hWnd, &px, &w, &h);
    int n = 0;
    for (uint32_t p : px) n += (p & 0xFFFFFF) == 0x567DB1;
    return n;
  };
  EXPECT_GT(markPixels(), 5);
  Shot("lists_sort_mark");
  list->DeleteAllItems();
  EXPECT_EQ(list->GetListHeader().m_sort.nColumn, -1);
  EXPECT_EQ(markPixels(), 0);
}

TEST_F(SortTest, UnreadableHeaderItemSortsNothing) {
  FillColumn0({"2", "1"});
  EXPECT_EQ(list->SortColumn(9, -1), -2);
  EXPECT_EQ(list->SortColumn(0, 5), 0);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"2", "1"}));
}

TEST_F(SortTest, SortingSwitchedOffOrTreeModeIgnoresClicks) {
  FillColumn0({"2", "1", "3"});
  list->SetSortEnabled(false);
  ClickHeader(0);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"2", "1", "3"}));
  list->SetSortEnabled(true);
  list->SetTreeMode(true);
  EXPECT_FALSE(list->IsSortEnabled());
  list->SetSortEnabled(true);
  ClickHeader(0);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"2", "1", "3"}));
  EXPECT_EQ(list->GetSortInfo().nColumn, -1);
}

// ---- keys, wheel and dividers ----------------------------------------------------------------

TEST_F(SortTest, EnterAndArrowNotifications) {
  FillColumn0({"a", "b", "c"});
  list->SetKeyNotify(true, true);
  list->SetSelectionMark(1);
  list->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_EQ(dlg->notes.size(), 1u);
  EXPECT_EQ(dlg->notes[0].code, (UINT)NM_DBLCLK);
  EXPECT_EQ(dlg->notes[0].item, 1);  // and no NM_RETURN: the key was swallowed
  dlg->notes.clear();
  list->SendMessage(WM_KEYDOWN, VK_UP, 0);
  ASSERT_FALSE(dlg->notes.empty());
  EXPECT_EQ(dlg->notes[0].code, (UINT)NM_CLICK);
  EXPECT_EQ(dlg->notes[0].item, 0);
  dlg->notes.clear();
  list->SetSelectionMark(2);
  list->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  for (const Note& n : dlg->notes) EXPECT_NE(n.code, (UINT)NM_CLICK);
  dlg->notes.clear();
  list->SetSelectionMark(-1);
  list->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_EQ(dlg->notes.size(), 1u);
  EXPECT_EQ(dlg->notes[0].code, (UINT)NM_RETURN);  // the list handled the key
}

TEST_F(SortTest, WheelPassedOnlyWhenRowsExceedAPage) {
  std::vector<std::string> many;
  for (int i = 0; i < 200; ++i) many.push_back(std::to_string(i));
  FillColumn0(many);
  plat::headless::pump();
  CRect r;
  list->GetWindowRect(&r);
  plat::headless::wheel(r.CenterPoint().x, r.CenterPoint().y, -WHEEL_DELTA);
  plat::headless::pump();
  EXPECT_GT(list->GetTopIndex(), 0);
}

TEST_F(SortTest, DividerDoubleClickKeepsWidthAndFixedColumnRefusesDrag) {
  CHeaderCtrl* header = list->GetHeaderCtrl();
  CRect r0, r1;
  header->GetItemRect(0, &r0);
  header->GetItemRect(1, &r1);
  header->ClientToScreen(&r0);
  header->ClientToScreen(&r1);
  const int w0 = list->GetColumnWidth(0), w1 = list->GetColumnWidth(1);
  plat::headless::double_click(r0.right - 1, r0.CenterPoint().y);
  plat::headless::pump();
  EXPECT_EQ(list->GetColumnWidth(0), w0);

  list->GetColumnInfo(0)->bFixedWidth = true;
  plat::headless::move(r0.right - 1, r0.CenterPoint().y);
  plat::headless::button(r0.right - 1, r0.CenterPoint().y, 0, true);
  plat::headless::pump();
  EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_CROSS));
  plat::headless::move(r0.right + 40, r0.CenterPoint().y);
  plat::headless::button(r0.right + 40, r0.CenterPoint().y, 0, false);
  plat::headless::pump();
  EXPECT_EQ(list->GetColumnWidth(0), w0);

  plat::headless::drag(r1.right - 1, r1.CenterPoint().y, r1.right + 30, r1.CenterPoint().y);
  plat::headless::pump();
  EXPECT_EQ(list->GetColumnWidth(1), w1 + 31);
}

// ---- rows -----------------------------------------------------------------------------------

struct Counted : CObject {
  static int alive;
  Counted() { ++alive; }
  ~Counted() override { --alive; }
};
int Counted::alive = 0;

TEST_F(SortTest, DeleteItemFreesRowDataAfterTheRow) {
  list->SetAutoDeleteItemData(true);
  list->InsertItemWithData(0, (DWORD_PTR) new Counted);
  list->InsertItemWithData(1, 0);  // null data is skipped
  list->InsertItemWithData(2, (DWORD_PTR) new Counted);
  ASSERT_EQ(Counted::alive, 2);
  EXPECT_FALSE(list->CListControl::DeleteItem(7));
  EXPECT_EQ(Counted::alive, 2);
  EXPECT_TRUE(list->CListControl::DeleteItem(0));
  EXPECT_EQ(Counted::alive, 1);
  EXPECT_TRUE(list->DeleteItem(0));
  EXPECT_EQ(list->DeleteAllItems(), TRUE);
  EXPECT_EQ(Counted::alive, 0);
}

std::vector<DWORD_PTR> g_freed;
void RecordFree(DWORD_PTR data) { g_freed.push_back(data); }

TEST_F(SortTest, DeleteAllItemsFreesEveryRowsDataFromTheLast) {
  g_freed.clear();
  list->SetAutoDeleteItemData(true, &RecordFree);
  for (int r = 0; r < 300; ++r) list->InsertItemWithData(r, r % 7 == 3 ? 0 : (DWORD_PTR)(1000 + r));
  list->SetItemColor(4, -1, 0x112233, 0x445566);
  EXPECT_EQ(list->DeleteAllItems(), TRUE);
  EXPECT_EQ(list->GetItemCount(), 0);
  std::vector<DWORD_PTR> want;
  for (int r = 299; r >= 0; --r)
    if (r % 7 != 3) want.push_back((DWORD_PTR)(1000 + r));
  EXPECT_EQ(g_freed, want);
  ZYNS::CListControl::GridColor gc;
  EXPECT_TRUE(list->FindItemColor(4, 1, gc));  // cell colours are not rows: they stay
  SCROLLINFO si{sizeof si, SIF_RANGE};
  GetScrollInfo(list->m_hWnd, SB_VERT, &si);
  EXPECT_EQ(si.nMax, 0);
  EXPECT_EQ(list->DeleteAllItems(), TRUE);  // nothing left to free
  EXPECT_EQ(g_freed.size(), want.size());
}

TEST_F(SortTest, ColumnIdsAndUnknownIds) {
  Fill({{"AU", "黄金", "5", "2026-12-17"}});
  EXPECT_EQ(list->GetColumnIndex("qty"), 2);
  EXPECT_EQ(list->GetColumnIndex("nope"), -1);
  EXPECT_EQ(list->GetColumnID(3), "date");
  EXPECT_EQ(list->GetColumnID(9), "");
  EXPECT_TRUE(list->SetItemTextByID(0, "qty", "7"));
  EXPECT_EQ(std::string(list->GetItemTextByID(0, "qty")), "7");
  EXPECT_FALSE(list->SetItemTextByID(0, "nope", "x"));
  EXPECT_EQ(std::string(list->GetItemTextByID(0, "nope")), "");
  EXPECT_EQ(std::string(list->GetItemTextByID(5, "qty")), "");
  list->SetItemColorByID(0, "nope", 0x123456, 0);
  ZYNS::CListControl::GridColor gc;
  ASSERT_TRUE(list->FindItemColor(0, 2, gc));
  EXPECT_EQ(gc.nColumn, -1);
  list->ClearItemColors();
  EXPECT_FALSE(list->FindItemColor(0, 2, gc));
  list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(list->GetSelectedItemCount(), 1);
}

TEST_F(SortTest, PairedRowsDrawAMergedColumnOnceOverBothRows) {
  Fill({{"合并", "上", "1", ""}, {"", "下", "2", ""}});
  list->MergedColumns().insert("code");
  int w = 0;
  POINT o{};
  std::vector<uint32_t> px = Pixels(w, &o);
  CRect row0, cell0, cell1;
  list->GetItemRect(0, &row0, LVIR_BOUNDS);
  list->GetSubItemRect(0, 0, LVIR_LABEL, cell0);
  list->GetSubItemRect(0, 1, LVIR_LABEL, cell1);
  const COLORREF grid = list->GetGridLineColor();
  const uint32_t gridPx = (GetRValue(grid) << 16) | (GetGValue(grid) << 8) | GetBValue(grid);
  const int y = row0.bottom - 1;  // between the two rows of the pair
  auto at = [&](int x, int yy) { return px[(size_t)(yy + o.y) * (size_t)w + (size_t)(x + o.x)]; };
  EXPECT_NE(at(cell0.left + 3, y), gridPx);  // merged: no divider
  EXPECT_EQ(at(cell1.left + 3, y), gridPx);  // plain column: divided
  EXPECT_EQ(at(cell1.left + 3, y + row0.Height()), gridPx);  // the pair's bottom edge
  Shot("lists_paired_rows");
}

}  // namespace
}  // namespace lists_test
