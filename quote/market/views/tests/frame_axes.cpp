// Value and time axes, price-axis colours and the grid, checked on the pixels they draw.
#include <gtest/gtest.h>

#include "Axes.h"
#include "DrawFunc.h"
#include "frame_canvas.h"

using frame_test::Canvas;

namespace {

struct Axes : ::testing::Test {
  static void SetUpTestSuite() { frame_test::LoadTheme(); }
};

TEST_F(Axes, OneTickLabelStaysBelowItsTick) {
  Canvas c(100, 100);
  CAxes axis;
  axis.SetRect(CRect(0, 0, 80, 100));
  CString labels[1] = {"8888"};
  int pos[1] = {40};
  axis.SetData(labels, pos, 1);
  axis.Draw(&c.dc);
  EXPECT_GT(c.Ink(0, 40, 80, 60), 0);
  EXPECT_EQ(c.Ink(0, 0, 80, 40), 0);
  EXPECT_EQ(c.Ink(78, 0, 100, 100), 0);  // right-aligned 2 pixels off the drawing area
}

TEST_F(Axes, VerticalPlacementFirstBelowLastAboveOthersCentred) {
  Canvas c(100, 200);
  CAxes axis;
  axis.SetKind(CAxes::em_right);
  axis.SetRect(CRect(0, 0, 80, 200));
  CString labels[3] = {"88", "88", "88"};
  int pos[3] = {20, 100, 180};
  axis.SetData(labels, pos, 3);
  axis.Draw(&c.dc);
  int h = frame_test::FontHeight(43);
  ASSERT_GT(h, 4);
  EXPECT_EQ(c.Ink(0, 0, 80, 20), 0);                     // first: below its tick
  EXPECT_GT(c.Ink(0, 20, 80, 20 + h), 0);
  EXPECT_GT(c.Ink(0, 100 - h / 2, 80, 100), 0);          // middle: centred
  EXPECT_GT(c.Ink(0, 100, 80, 100 + h - h / 2), 0);
  EXPECT_EQ(c.Ink(0, 181, 80, 200), 0);                  // last: above its tick
  EXPECT_GT(c.Ink(0, 180 - h, 80, 180), 0);
  EXPECT_EQ(c.Ink(0, 0, 2, 200), 0);                     // left-aligned, 2 pixels in
}

TEST_F(Axes, PriceAxisColoursAroundTheMiddle) {
  CPriceAxes axis;
  CString labels[5];
  int pos[5] = {0, 10, 20, 30, 40};
  axis.SetData(labels, pos, 5);
  COLORREF rise = frame_test::LineColor(6), fall = frame_test::LineColor(7), plain = frame_test::Color(1);
  ASSERT_NE(rise, fall);
  ASSERT_NE(rise, plain);
  const COLORREF expect[5] = {rise, rise, plain, fall, fall};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(axis.GetTextColor(i) & 0xFFFFFF, expect[i]) << i;
}

TEST_F(Axes, TimeLabelsSkipWithinTheGapAndStopAtTheRightEdge) {
  Canvas c(300, 40);
  CAxes axis;
  axis.SetKind(CAxes::em_time);
  axis.SetRect(CRect(0, 0, 200, 40));
  CString labels[5] = {"8", "8", "8", "8", "8"};
  // The last right edge starts at 0: a label within the gap of x 0 is skipped too.
  int pos[5] = {10, 40, 55, 100, 199};
  axis.SetData(labels, pos, 5);
  axis.Draw(&c.dc);
  EXPECT_EQ(c.Ink(0, 0, 30, 40), 0);
  EXPECT_GT(c.Ink(30, 0, 50, 40), 0);
  EXPECT_EQ(c.Ink(50, 0, 90, 40), 0);  // 15 pixels after the previous: skipped
  EXPECT_GT(c.Ink(90, 0, 110, 40), 0);
  EXPECT_EQ(c.Ink(150, 0, 300, 40), 0);
  EXPECT_EQ(c.Ink(0, 0, 300, 4), 0);  // kind 3 is 4 pixels lower
}

TEST_F(Axes, NoDataDrawsNothing) {
  Canvas c(100, 100);
  CAxes axis;
  axis.SetRect(CRect(0, 0, 100, 100));
  axis.Draw(&c.dc);
  CGrid grid;
  grid.SetRect(CRect(10, 10, 90, 90));
  grid.Draw(&c.dc);
  EXPECT_EQ(c.Ink(0, 0, 100, 100), 0);
  axis.Draw(nullptr);
}

TEST_F(Axes, GridWithTwoRowsDrawsOnlyItsFrame) {
  Canvas c(100, 100);
  CGrid grid;
  grid.SetRect(CRect(10, 10, 90, 90));
  int ys[2] = {10, 89};
  int xs[4] = {10, 30, 60, 89};
  grid.SetData(ys, 2);
  grid.Draw(&c.dc);
  EXPECT_GT(c.Ink(9, 9, 91, 10), 0);   // frame grown by one pixel
  EXPECT_EQ(c.Ink(11, 11, 89, 89), 0);
  // With columns the inner verticals appear; without rows they do not.
  grid.SetColData(xs, 4);
  grid.Draw(&c.dc);
  EXPECT_GT(c.Ink(30, 20, 31, 80), 0);
  EXPECT_GT(c.Ink(60, 20, 61, 80), 0);
  Canvas d(100, 100);
  grid.SetData(nullptr, 0);
  grid.Draw(&d.dc);
  EXPECT_EQ(d.Ink(11, 11, 89, 89), 0);
  EXPECT_GT(d.Ink(9, 9, 91, 10), 0);
}

TEST_F(Axes, GridMiddleLineUsesTheMiddlePen) {
  Canvas c(100, 100);
  CGrid grid;
  grid.SetRect(CRect(10, 10, 90, 90));
  int ys[5] = {10, 30, 50, 70, 89};
  grid.SetData(ys, 5);
  grid.SetMiddleLine(TRUE);
  grid.Draw(&c.dc);
  COLORREF normal = frame_test::LineColor(2), middle = frame_test::LineColor(4);
  EXPECT_EQ(c.At(50, 30), normal);
  EXPECT_EQ(c.At(50, 50), middle);
  EXPECT_EQ(c.At(50, 70), normal);
}

}  // namespace
