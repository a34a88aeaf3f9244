// The print tables on a memory DC: covered cells, merged rows, grid lines off, wrapped rows and
// column widths from weights.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>

#include "PrintTable.h"
#include "report_util.h"

namespace {

using reporttest::Surface;

TEST(PrintTable, CoveredCellsCloseTheLastRow) {
  CPrintTable t;
  t.SetSize(3, 8);
  t.MergeRight(7, 0, 2);
  t.SetRect(CRect(0, 0, 300, 160));
  Surface s(320, 180);
  t.Draw(s.cdc);
  const st_print_cell* last = t.GetCell(t.GetCellIndex(0, 7));
  EXPECT_EQ(last->value.rect.right, 300);  // one box to the right edge
  EXPECT_TRUE(t.GetCell(t.GetCellIndex(1, 7))->bCovered);
  // row 6 has lines at the cell borders x = 100 and 200; row 7 none inside
  EXPECT_TRUE(s.Ink(100, 130));
  EXPECT_TRUE(s.Ink(200, 130));
  EXPECT_FALSE(s.AnyInk(CRect(60, 142, 299, 159)));
  EXPECT_TRUE(s.Ink(300, 150));  // the right edge
  EXPECT_TRUE(s.Ink(10, 140));   // the row's top line
  EXPECT_TRUE(s.Ink(150, 160 - 1) || s.Ink(150, 160));  // the bottom line
  // the label halves of a row: half the cell width
  EXPECT_EQ(t.GetCell(t.GetCellIndex(1, 2))->label.rect, CRect(100, 40, 150, 60));
  EXPECT_EQ(t.GetCell(t.GetCellIndex(2, 2))->value.rect, CRect(250, 40, 300, 60));
}

TEST(PrintTable, MergeDownJoinsRows) {
  CPrintTable t;
  t.SetSize(1, 4);
  t.MergeDown(0, 0, 1);
  t.SetRect(CRect(0, 0, 200, 80));
  Surface s(220, 100);
  t.Draw(s.cdc);
  EXPECT_FALSE(s.AnyInk(CRect(5, 19, 95, 22)));  // no line between rows 0 and 1
  EXPECT_TRUE(s.Ink(50, 40));                   // the line between rows 1 and 2
  EXPECT_TRUE(s.Ink(50, 0));
}

TEST(PrintTable, WithoutGridLinesOnlyTexts) {
  CPrintTable t;
  t.SetSize(2, 1);
  const char* labels[] = {"甲", "乙"};
  t.SetTexts(labels, 2, CPrintTable::LABEL);
  t.SetGridLines(false);
  t.SetRect(CRect(0, 0, 200, 30));
  Surface s(220, 40);
  t.Draw(s.cdc);
  EXPECT_FALSE(s.AnyInk(CRect(0, 0, 200, 2)));    // no top line
  EXPECT_FALSE(s.AnyInk(CRect(48, 0, 52, 30)));   // no line between the halves
  EXPECT_TRUE(s.AnyInk(CRect(5, 0, 48, 30)));     // the first label, at the margin
  EXPECT_TRUE(s.AnyInk(CRect(105, 0, 148, 30)));  // the second
}

TEST(PrintTable, AlignmentsAndBounds) {
  CPrintTable t;
  t.SetSize(3, 2);
  const char* values[] = {"1", "2", "3", "4", "5", "6"};
  t.SetTexts(values, 6, CPrintTable::VALUE);
  t.SetTexts(values, 7, CPrintTable::LABEL);  // more than the cells: nothing
  EXPECT_EQ(t.GetCellText(0, 0, CPrintTable::LABEL), "");
  EXPECT_EQ(t.GetCellText(2, 1, CPrintTable::VALUE), "6");
  for (auto [c, r] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
    EXPECT_EQ(t.GetCellIndex(c, r), -1);
    EXPECT_EQ(t.GetCellText(c, r, CPrintTable::VALUE), "");
  }
  t.MergeRight(5, 0, 2);  // outside: nothing
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(t.GetCell(i)->bCovered);
  t.SetRect(CRect(0, 0, 300, 40));
  // value half of cell (0, 0): x 50 to 100, text margin 5
  struct Case {
    WORD code;
    int inkFrom, inkTo;  // where the value "1" is drawn
    bool shown;
  } cases[] = {{PRINT_ALIGN_LEFT, 55, 70, true},
               {PRINT_ALIGN_RIGHT, 80, 95, true},
               {PRINT_ALIGN_CENTER, 62, 84, true},
               {3, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    t.SetCellAlign(0, 0, CPrintTable::VALUE, c.code);
    t.SetGridLines(false);
    Surface s(320, 50);
    t.Draw(s.cdc);
    EXPECT_EQ(s.AnyInk(CRect(51, 0, 99, 20)), c.shown);
    if (c.shown) {
      EXPECT_TRUE(s.AnyInk(CRect(c.inkFrom, 0, c.inkTo, 20)));
      EXPECT_FALSE(s.AnyInk(CRect(51, 0, c.inkFrom - 3, 20)));
      EXPECT_FALSE(s.AnyInk(CRect(c.inkTo + 3, 0, 99, 20)));
    }
  }
}

TEST(PrintListTable, ColumnWidthsFromWeights) {
  CPrintListTable l;
  l.SetSize(8, 2);
  const int weights[] = {170, 100, 100, 100, 100, 100, 100, 100};
  EXPECT_FALSE(l.SetColumnWeights(weights, 9));
  EXPECT_TRUE(l.SetColumnWeights(weights, 8));
  l.SetRect(CRect(0, 0, 1000, 100));
  EXPECT_EQ(l.GetColumnWidth(0), 186);
  for (int c = 1; c < 7; ++c) EXPECT_EQ(l.GetColumnWidth(c), 116) << c;
  EXPECT_EQ(l.GetColumnWidth(7), 118);
  CPrintListTable equal;
  equal.SetSize(3, 1);
  equal.SetRect(CRect(0, 0, 100, 40));
  EXPECT_EQ(equal.GetColumnWidth(0), 33);
  EXPECT_EQ(equal.GetColumnWidth(2), 34);
  // texts: header row -1, rows 0.. when set; read back with the header as row 0
  EXPECT_TRUE(l.SetCellText(1, -1, "报单号"));
  EXPECT_TRUE(l.SetCellText(0, 1, "A1"));
  EXPECT_FALSE(l.SetCellText(8, 0, "x"));
  EXPECT_FALSE(l.SetCellText(0, 2, "x"));
  EXPECT_EQ(l.GetCellText(1, 0), "报单号");
  EXPECT_EQ(l.GetCellText(0, 2), "A1");
  EXPECT_EQ(l.GetCellText(0, 3), "");
}

TEST(PrintListTable, AWideTextMakesItsRowTaller) {
  Surface s(420, 200);
  CPrintListTable l;
  l.SetSize(3, 2);
  const char* header[] = {"代码", "名称", "数量"};
  l.SetHeaderTexts(header, 3);
  l.SetHeaderHeight(20);
  l.SetRect(CRect(0, 0, 300, 60));  // data lines of 20
  // a text 2.3 columns wide
  std::string wide = "甲";
  while (s.cdc->GetTextExtent(wide.c_str()).cx < 230) wide += " 甲";
  while (s.cdc->GetTextExtent((wide + " 甲").c_str()).cx <= 230) wide += " 甲";
  ASSERT_GT(s.cdc->GetTextExtent(wide.c_str()).cx, 200);
  l.SetCellText(1, 0, wide.c_str());
  l.SetCellText(0, 0, "1");
  l.SetCellText(0, 1, "2");
  int bottom = 0;
  l.Draw(s.cdc, &bottom);
  EXPECT_EQ(l.GetCell(0, -1)->rect, CRect(0, 0, 100, 20));
  EXPECT_EQ(l.GetCell(0, 0)->rect, CRect(0, 20, 100, 80));  // three lines
  EXPECT_EQ(l.GetCell(2, 1)->rect, CRect(200, 80, 300, 100));
  EXPECT_EQ(bottom, 100);
  // the short text "1" is centred vertically in the tall row: no ink in its top line
  EXPECT_FALSE(s.AnyInk(CRect(2, 22, 98, 38)));
  EXPECT_TRUE(s.AnyInk(CRect(2, 40, 98, 60)));
}

TEST(PrintListTable, EveryCellIsBoxed) {
  for (int cols : {1, 2, 3, 4}) {
    for (int rows : {1, 2, 5}) {
      Surface s(420, 200);
      CPrintListTable l;
      l.SetSize(cols, rows);
      l.SetHeaderHeight(20);
      l.SetRect(CRect(10, 10, 410, 30 + 20 * rows));
      int bottom = 0;
      l.Draw(s.cdc, &bottom);  // no texts: only the borders
      for (int r = -1; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
          const CRect rc = l.GetCell(c, r)->rect;
          const int mx = (rc.left + rc.right) / 2, my = (rc.top + rc.bottom) / 2;
          EXPECT_TRUE(s.Ink(rc.left, my)) << cols << "x" << rows << " cell " << c << "," << r << " left";
          EXPECT_TRUE(s.Ink(mx, rc.top)) << cols << "x" << rows << " cell " << c << "," << r << " top";
          if (c == cols - 1) EXPECT_TRUE(s.Ink(rc.right, my)) << cols << "x" << rows << " row " << r << " right";
          if (r == rows - 1) EXPECT_TRUE(s.Ink(mx, rc.bottom)) << cols << "x" << rows << " col " << c << " bottom";
          EXPECT_FALSE(s.AnyInk(CRect(rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2)));  // nothing inside
        }
      EXPECT_EQ(bottom, 30 + 20 * rows);
      EXPECT_FALSE(s.AnyInk(CRect(0, bottom + 2, 420, 200)));  // nothing below the table
    }
  }
}

}  // namespace
