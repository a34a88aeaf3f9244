// The time-share panes and the label heights they are given.
#include <gtest/gtest.h>

#include <vector>

#include "FenShiCanvas.h"
#include "PaneLabels.h"
#include "frame_canvas.h"

namespace {

// The labels keep their heights in the second array, so that is the one compared.
std::vector<int> Heights(const CPairArray<int, int>& a) {
  return std::vector<int>(a.GetSeconds(), a.GetSeconds() + a.GetCount());
}

// A height of 100 with a least gap of 30 gives 3 gaps; 100 / 3 rounded up is 34, so the labels go
// 100, 66, 32 and the top gap takes the remaining 32. A height below the gap, or a gap of 0,
// leaves only top and bottom.
TEST(FenShiLabels, FromTheBottom) {
  struct Case {
    int height, gap;
    std::vector<int> y;  // from T
  } cases[] = {
      {100, 30, {0, 32, 66, 100}},
      {95, 30, {0, 31, 63, 95}},  // gaps 32, 32, 31 from the bottom
      {20, 30, {0, 20}},
      {90, 30, {0, 30, 60, 90}},
      {50, 0, {0, 50}},
  };
  for (const Case& c : cases) {
    CPairArray<int, int> labels;
    // The result is the number of gaps, one less than the labels; the top of 7 shows that the
    // heights are offset by it.
    int n = CalcLabelsFromBottom(7, c.height, c.gap, labels);
    EXPECT_EQ(n + 1, (int)c.y.size()) << c.height << "/" << c.gap;
    std::vector<int> want;
    for (int y : c.y) want.push_back(7 + y);
    EXPECT_EQ(Heights(labels), want) << c.height << "/" << c.gap;
  }
}

// Each half is divided from its outer edge: 100 / 30 gives 3 gaps of 34, 34 and 32, so the two
// short ones meet at the middle. Even a height of 0 keeps three labels, all at the top.
TEST(FenShiLabels, SymmetricAboutTheMiddle) {
  struct Case {
    int height, gap;
    std::vector<int> y;
  } cases[] = {
      {200, 30, {0, 34, 68, 100, 132, 166, 200}},
      {40, 30, {0, 20, 40}},   // a gap above half the height: top, middle, bottom
      {120, 30, {0, 30, 60, 90, 120}},
      {0, 30, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    CPairArray<int, int> labels;
    // Here n counts the gaps of one half, which makes 2n + 1 labels with the middle one shared.
    int n = CalcSymmetricLabels(21, c.height, c.gap, labels);
    EXPECT_EQ(2 * n + 1, (int)c.y.size()) << c.height;
    std::vector<int> want;
    for (int y : c.y) want.push_back(21 + y);
    EXPECT_EQ(Heights(labels), want) << c.height;
  }
}

// The theme is loaded once, before the first test of the suite, because the drawn pixels are
// compared with its line colours.
struct Panes : ::testing::Test {
  static void SetUpTestSuite() { frame_test::LoadTheme(); }
};

TEST_F(Panes, DrawRectIsTheAreaDeflatedByOne) {
  CZongChiCanvas pane(nullptr);
  // With both margins zero, only the deflation by one separates the two rectangles.
  pane.SetMargin(CRect(0, 0, 0, 0));
  pane.SetAxisMargin(CRect(0, 0, 0, 0));
  pane.SetRect(CRect(10, 20, 110, 220));
  pane.UpdateRect();
  CRect area, draw;
  pane.GetAreaRect(area);
  pane.GetDrawRect(draw);
  EXPECT_EQ(area, CRect(10, 20, 110, 220));
  EXPECT_EQ(draw, CRect(11, 21, 109, 219));
}

TEST_F(Panes, PriceSetupMakesPriceAxesAndMarkedGrid) {
  CFenShiCanvas pane(nullptr);
  pane.Setup();
  pane.Setup();  // again: one of each, nothing doubled
  ASSERT_NE(pane.GetLeftPriceAxes(), nullptr);
  ASSERT_NE(pane.GetRightPriceAxes(), nullptr);
  EXPECT_EQ(pane.GetRightAxis()->GetKind(), CAxes::em_right);
  EXPECT_NE(pane.GetTitle(), nullptr);
  ASSERT_NE(pane.GetGrid(), nullptr);
  int lines = 0;
  // Counted by type among the pane's children, so lines added again by the second Setup would show
  // up as more than 2.
  for (ZYNS::CListNode* n = pane.get_first_child(); n; n = n->GetNext())
    if (dynamic_cast<CLine*>(n)) ++lines;
  EXPECT_EQ(lines, 2);
}

TEST_F(Panes, VolumeSetupPutsTheBarsFirstAndTheLineOverThem) {
  CZongChiCanvas pane(nullptr);
  CLine stray;
  // Setup is expected to detach an overlay added before it, which leaves the bars as the first
  // layer.
  pane.AddOverlay(&stray);
  pane.Setup();
  EXPECT_EQ(pane.GetFirstLayer(), &pane.GetVolumeBars());
  EXPECT_EQ(pane.GetVolumeBars().GetNext(), &pane.GetHoldingLine());
  EXPECT_NE(stray.GetParent(), &pane);
  pane.Setup();
  EXPECT_EQ(pane.GetFirstLayer(), &pane.GetVolumeBars());
  EXPECT_EQ(pane.GetTitle(), nullptr);
  EXPECT_EQ(pane.GetRightAxis()->GetKind(), CAxes::em_right);
  EXPECT_EQ(pane.GetLeftPriceAxes(), nullptr);  // plain value axes
}

TEST_F(Panes, LinesBarsAndMarksDraw) {
  frame_test::Canvas canvas(400, 300);
  CFenShiCanvas price(nullptr);
  price.SetMargin(CRect(0, 0, 0, 0));
  price.SetAxisMargin(CRect(40, 20, 40, 0));
  price.Setup();
  price.SetRect(CRect(0, 0, 400, 150));
  price.UpdateRect();
  CRect draw;
  price.GetDrawRect(draw);
  int px[] = {draw.left, draw.left + 100, draw.left + 200};
  // The first segment is level, so the pixel halfway along it lies exactly on the line; the last
  // point is 80 higher and carries the high mark.
  int py[] = {draw.top + 100, draw.top + 100, draw.top + 20};
  price.SetPriceLine(px, py, 3);
  price.SetHighMark("4567.00", CPoint(px[2], py[2]), draw, 0, 0);
  price.SetLowMark("", CPoint(0, 0), CRect(), 0, 0);
  price.Draw(&canvas.dc);
  EXPECT_EQ(canvas.At(draw.left + 50, draw.top + 100), frame_test::LineColor(0));
  const CRect& mark = price.GetHighMark().GetRect();
  EXPECT_LE(mark.bottom, py[2]);
  EXPECT_GE(mark.top, draw.top);
  EXPECT_GT(canvas.Ink(mark.left, mark.top, mark.right, mark.bottom), 0);
  EXPECT_TRUE(price.GetLowMark().GetRect().IsRectEmpty());

  CZongChiCanvas volume(nullptr);
  volume.SetMargin(CRect(0, 0, 0, 0));
  volume.SetAxisMargin(CRect(40, 0, 40, 0));
  volume.Setup();
  volume.SetRect(CRect(0, 150, 400, 300));
  volume.UpdateRect();
  volume.GetDrawRect(draw);
  int vx[] = {draw.left + 10, draw.left + 20, draw.left + 30};
  int prices[] = {100, 101, 99};
  // The 100 fills the draw area, which is 150 - 2 = 148 high; the 25 reaches 148 / 4 = 37 from the
  // bottom, so the pixel 80 above the bottom stays background.
  int vols[] = {50, 100, 25};
  volume.SetVolumeBars(100, prices, vols, 3, vx);
  int hy[] = {draw.bottom - 20, draw.bottom - 20, draw.bottom - 20};
  volume.SetHoldingLine(vx, hy, 3);
  volume.Draw(&canvas.dc);
  // The second bar rises to the top; the line crosses it drawn over it.
  EXPECT_EQ(canvas.At(vx[1], draw.bottom - 60), frame_test::LineColor(6));
  EXPECT_EQ(canvas.At(vx[1], draw.bottom - 20), frame_test::LineColor(5));
  EXPECT_EQ(canvas.At(vx[2], draw.bottom - 80), 0u);  // the third bar is a quarter high
}

}  // namespace
