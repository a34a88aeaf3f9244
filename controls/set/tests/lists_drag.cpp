// Long presses: rows picked up by a fixed cell and columns by a header cell, dragged under a
// translucent image with a drop line; cancelled by movement; the loops and WM_QUIT.
#include "lists_fixture.h"

#include <functional>

using lists_test::Button;
using lists_test::Move;
using lists_test::ViewFixture;
using host_test::Script;

namespace {

struct DragFixture : ViewFixture {
  void SetUp() override {
    ViewFixture::SetUp();
    if (HasFatalFailure()) return;
    list->SetFixedColCount(1);
  }
};

TEST_F(DragFixture, PressingANonFixedCellSelectsAndNeverDrags) {
  Move(300, RowY(2));
  Button(300, RowY(2), true);
  plat::headless::pump();
  EXPECT_EQ(list->GetSelRow(), 2);
  EXPECT_FALSE(list->IsDragging());
  EXPECT_EQ(GetCapture(), nullptr);  // no long-press loop holds the mouse
  Button(300, RowY(2), false);
  plat::headless::pump();
}

TEST_F(DragFixture, AFixedCellHeldPicksTheRowUpAndDropsItBelow) {
  const int y1 = RowY(1);
  Move(30, y1);
  plat::headless::pump();
  CPoint shot_drop(-1, -1);
  Script script({
      {[&] { return list->IsDragging(); },
       [&] {
         for (int y = y1; y <= RowY(5) + 6; y += 20) Move(30, y);
         Move(30, RowY(5) + 6);  // the lower half of row 5
       }},
      {[&] { return list->GetRowDrag().nDrop >= 0; },
       [&] {
         UpdateWindow(host.hwnd);
         shot_drop = CPoint(list->GetRowDrag().nDrop, list->GetRowDrag().nMark);
         host_test::Shot(host.hwnd, "list_row_drag");
         Button(30, RowY(5) + 6, false);
       }},
  });
  Button(30, y1, true);
  ASSERT_TRUE(host_test::PumpUntil([&] { return script.Done() && !list->IsDragging(); }));
  EXPECT_EQ(shot_drop.x, 5);
  EXPECT_EQ(shot_drop.y, 25 + 28 * 6 + 1);  // the drop line under row 5
  EXPECT_EQ(Order(7), (std::vector<DWORD_PTR>{1, 3, 4, 5, 6, 2, 7}));
  EXPECT_EQ(sink.log, (std::vector<std::string>{"row -1 1"}));  // the move is the list's own
  EXPECT_EQ(list->GetSelRow(), 5);  // the selected row moved with it
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DragFixture, AHeaderCellHeldMovesTheColumn) {
  const int x1 = 60 + 70;  // middle of column 1
  Move(x1, 12);
  plat::headless::pump();
  Script script({
      {[&] { return list->IsDragging(); },
       [&] {
         for (int x = x1; x < 200 + 250; x += 40) Move(x, 12);
         Move(200 + 250, 12);  // the right half of column 2
       }},
      {[&] { return list->GetColDrag().nDrop >= 0; },
       [&] {
         UpdateWindow(host.hwnd);
         host_test::Shot(host.hwnd, "list_col_drag");
         Button(200 + 250, 12, false);
       }},
  });
  Button(x1, 12, true);
  ASSERT_TRUE(host_test::PumpUntil([&] { return script.Done() && !list->IsDragging(); }));
  EXPECT_EQ(list->GetColData(1), 3u);
  EXPECT_EQ(list->GetColData(2), 2u);
  EXPECT_EQ(record.field_ids, (std::vector<int>{1, 3, 2, 4}));  // the record follows
  EXPECT_EQ(list->GetSortInfo().nCol, -1);  // a drag is no header click
}

// Drop positions: the column under the point and which half of it.
TEST_F(DragFixture, ColumnDropTable) {
  // five columns of 100 pixels, the first fixed
  list->DeleteAllCol();
  ZYNS::st_list_field_cfg_info* field = ZYNS::list_mgr.GetFieldCfg(1);
  for (int c = 0; c < 6; ++c) {
    auto* prop = ZYNS::CNormCellProperty::New();
    prop->m_nWidth = 100;
    prop->m_pFieldCfg = field;
    prop->m_pList = list;
    ASSERT_EQ(list->InsertCol(c, 10 + c, prop), 1);
  }
  list->SetFixedColCount(1);
  list->SetListCfg(nullptr);
  view->SetRect(CRect(0, 0, 640, 400));
  plat::headless::pump();
  struct Case {
    int from, x, moved_to;  // -1: nothing moves
  } cases[] = {{2, 575, 5}, {2, 525, 4}, {2, 125, 1}, {2, 225, -1}, {2, 275, -1}, {3, 40, -1}};
  for (const Case& c : cases) {
    std::vector<DWORD> before;
    for (int i = 0; i < 6; ++i) before.push_back(list->GetColData(i));
    const int x0 = 100 * c.from + 50;
    Move(x0, 12);
    plat::headless::pump();
    Script script({
        {[&] { return list->IsDragging(); },
         [&] {
           Move((x0 + c.x) / 2, 12);
           Move(c.x, 12);
         }},
        {[&] { return true; }, [&] { Button(c.x, 12, false); }},
    });
    Button(x0, 12, true);
    ASSERT_TRUE(host_test::PumpUntil([&] { return script.Done() && !list->IsDragging(); })) << c.x;
    std::vector<DWORD> want = before;
    if (c.moved_to >= 0) {
      DWORD moved = want[c.from];
      want.erase(want.begin() + c.from);
      want.insert(want.begin() + c.moved_to, moved);
    }
    std::vector<DWORD> got;
    for (int i = 0; i < 6; ++i) got.push_back(list->GetColData(i));
    EXPECT_EQ(got, want) << c.from << " to x " << c.x;
    Move(320, 300);
    plat::headless::pump();
  }
}

TEST_F(DragFixture, MovementWithinTheLongPressCancelsAndTheReleaseSorts) {
  const int x1 = 60 + 70;
  Move(x1, 12);
  plat::headless::pump();
  Button(x1, 12, true);
  Move(x1 + 30, 12);  // moved before 500 ms: no pick-up
  plat::headless::pump();  // returns once the long-press loop gave up
  EXPECT_FALSE(list->IsDragging());
  Button(x1 + 30, 12, false);
  plat::headless::pump();
  EXPECT_EQ(list->GetSortInfo().nCol, 1);
  EXPECT_EQ(list->GetColData(1), 2u);
}

TEST_F(DragFixture, AHeaderClickNeedsTheReleaseOnTheSameColumnOutsideTheResizeZones) {
  struct Case {
    const char* name;
    int release_x;
    int sorted;  // -1: no click
  } cases[] = {
      {"another column", 60 + 140 + 100, -1},
      {"a resize zone of the same column", 60 + 140 - 3, -1},
      {"the same column", 60 + 100, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int x0 = 60 + 40;
    Move(x0, 12);
    plat::headless::pump();
    Button(x0, 12, true);
    Move(c.release_x, 12);
    Button(c.release_x, 12, false);
    plat::headless::pump();
    EXPECT_EQ(list->GetSortInfo().nCol, c.sorted);
    EXPECT_FALSE(list->IsDragging());
    Move(320, 300);  // away, so that the next press is no double click
    plat::headless::pump();
  }
}

TEST_F(DragFixture, AnEarlyReleaseLeavesNoLateTimerMessage) {
  Move(30, RowY(1));
  plat::headless::pump();
  plat::headless::click(100 + 30, 100 + RowY(1));
  plat::headless::pump();
  EXPECT_EQ(list->GetSelRow(), 1);
  // a popup menu opened now runs its own loop for longer than the long press: nothing may
  // post it the 0x401/0x402 that would close it
  bool over = false;
  int stray = 0;
  UINT_PTR t = SetTimer(host.hwnd, 77, ZYNS::CNormList::kLongPressMs + 300, nullptr);
  MSG msg;
  while (!over && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (!msg.hwnd && (msg.message == WM_USER + 1 || msg.message == WM_USER + 2)) ++stray;
    if (msg.hwnd == host.hwnd && msg.message == WM_TIMER && msg.wParam == t) over = true;
    DispatchMessageA(&msg);
  }
  KillTimer(host.hwnd, t);
  EXPECT_EQ(stray, 0);
}

TEST_F(DragFixture, QuitEndsTheLongPressLoopAndReachesTheOuterLoop) {
  Move(30, RowY(1));
  plat::headless::pump();
  Script script({{[] { return true; }, [] { PostQuitMessage(7); }}});
  Button(30, RowY(1), true);
  plat::headless::pump();
  EXPECT_TRUE(script.Done());
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(list->IsDragging());
  EXPECT_EQ(GetCapture(), nullptr);
  Button(30, RowY(1), false);
  plat::headless::pump();
}

// Each move in its own timer tick, so that no two merge.
TEST_F(DragFixture, ADividerDraggedLeftOfItsColumnKeepsTheLastWidthNotNegative) {
  Move(58, 12);  // column 0's right edge zone (60 wide)
  plat::headless::pump();
  std::vector<int> widths;
  Script script({
      {[] { return true; }, [] { Move(30, 12); }},
      {[] { return true; }, [&] { widths.push_back(list->GetColWidth(0)); Move(-2, 12); }},
      {[] { return true; }, [&] { widths.push_back(list->GetColWidth(0)); Move(-30, 12); }},
      {[] { return true; }, [&] { widths.push_back(list->GetColWidth(0)); Button(-30, 12, false); }},
  });
  Button(58, 12, true);
  ASSERT_TRUE(host_test::PumpUntil([&] { return script.Done() && GetCapture() == nullptr; }));
  EXPECT_EQ(widths, (std::vector<int>{32, 0, 0}));  // 0 is possible, a negative width is ignored
  EXPECT_EQ(list->GetColWidth(0), 0);
}

TEST_F(DragFixture, QuitEndsTheResizeLoopAndReachesTheOuterLoop) {
  const int divider = 60 + 140;
  Move(divider - 2, 12);
  plat::headless::pump();
  Script script({{[] { return true; }, [] { PostQuitMessage(9); }}});
  Button(divider - 2, 12, true);
  plat::headless::pump();
  EXPECT_TRUE(script.Done());
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 9u);
  EXPECT_EQ(GetCapture(), nullptr);
  Button(divider - 2, 12, false);
  plat::headless::pump();
}

}  // namespace
