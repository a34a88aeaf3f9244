// The time-share view's layout: pane heights, the symmetric price scale and its labels,
// x positions, time marks and the high and low marks.
#include <gtest/gtest.h>

#include "FenShiCanvas.h"
#include "fenshi_fixture.h"

using namespace fenshi_test;

namespace {

// Checks the view's geometry against formulas worked out again in each test: pane rectangles from
// the settings, label rows and prices, point positions and marks. Prices are integers in
// hundredths, and the pair arrays hold a value together with its pixel position or second text.
// The label test changes the row height in the shared settings, so the fixture saves it before
// each test and puts it back afterwards.
struct FenShiLayout : ::testing::Test {
  static void SetUpTestSuite() { StartModule(); }
  void SetUp() override { saved_row = Setting()->row_height; }
  void TearDown() override { Setting()->row_height = saved_row; }
  int saved_row = 0;
};

// The price pane laid out with a drawing height of exactly h.
CRect PriceDrawHeight(ViewOn& v, int h) {
  // A trial rectangle shows how much height the pane's margins take, and the bottom is then moved
  // by the difference. If the trial left 60 and h is 200, the bottom goes from 100 to 240.
  CFenShiCanvas* pane = v.view->GetPricePane();
  CRect r(0, 0, 900, 100);
  pane->SetRect(r);
  CRect draw;
  pane->GetDrawRect(draw);
  r.bottom += h - draw.Height();
  pane->SetRect(r);
  pane->GetDrawRect(draw);
  EXPECT_EQ(draw.Height(), h);
  return draw;
}

// Label rows as offsets from the top T of the drawing area, so the expected lists do not depend on
// the margins.
std::vector<int> LabelYs(const CFenShiView* view, int T) {
  std::vector<int> ys;
  for (int i = 0; i < view->GetPriceLabels().GetCount(); ++i) ys.push_back(view->GetPriceLabels().SecondAt(i) - T);
  return ys;
}

TEST_F(FenShiLayout, PaneRectanglesFromTheSettings) {
  ViewOn v(kGold, "AU9999");
  v.Layout(CRect(0, 0, 1000, 700));
  const st_fenshi_view_setting* s = Setting();
  CRect r(0, 0, 1000, 700);
  ZYNS::CMargin(s->view_margin).Deflate(r);
  // H is what the two panes share once the gap between them and the time axis strip are taken off.
  int H = r.Height() - s->vas_cap - s->vas_client_margin.bottom;
  // The fraction is cut to whole pixels; the volume pane gets the remaining H - P, so no row is
  // lost.
  int P = (int)(H * s->fenshi_height);
  EXPECT_EQ(v.view->GetPricePane()->GetRect(), CRect(r.left, r.top, r.right, r.top + P));
  EXPECT_EQ(v.view->GetVolumePane()->GetRect(), CRect(r.left, r.top + P + s->vas_cap, r.right, r.top + H + s->vas_cap));
  EXPECT_EQ(v.view->GetTimeAxis()->GetRect(), CRect(r.left, r.bottom - s->vas_client_margin.bottom, r.right, r.bottom));
  ViewOn xau(kIntl, "XAU");  // no volume pane: the price pane takes everything
  xau.Layout(CRect(0, 0, 1000, 700));
  // Without a volume pane the vas_cap gap is not taken off either, only the time axis strip.
  EXPECT_EQ(xau.view->GetPricePane()->GetRect().bottom, r.top + r.Height() - s->vas_client_margin.bottom);
}

TEST_F(FenShiLayout, SymmetricPriceLabels) {
  // Each half is divided on its own. With 200 / 30, a half of 100 holds 3 rows, so the step is 100
  // / 3 rounded up to 34. It is counted inwards from both edges, giving 34, 68 and 166, 132, and
  // the shorter remainder of 32 falls next to the middle. A row taller than half leaves just the
  // edges and the middle.
  struct Case {
    const char* name;
    int height, row;
    std::vector<int> ys;
  } cases[] = {
      {"200 / 30", 200, 30, {0, 34, 68, 100, 132, 166, 200}},
      {"odd 201", 201, 30, {0, 34, 68, 100, 132, 166, 200}},  // reduced to 200: middle at T + (h - 1) / 2
      {"row above half", 200, 150, {0, 100, 200}},
  };
  for (const Case& c : cases) {
    Setting()->row_height = c.row;
    ViewOn v(kGold, "AU9999");
    v.view->OnTodayData(B(Msg0301(Code(kGold, "AU9999"), {{45012, 1}, {45112, 2}}, Today{0, 45112, 44912})));
    CRect draw = PriceDrawHeight(v, c.height);
    // The pane's rectangle was set directly, so the labels have to be laid out again for the new
    // height.
    v.view->LayoutPricePane();
    EXPECT_EQ(LabelYs(v.view, draw.top), c.ys) << c.name;
    const CPairArray<int, int>& labels = v.view->GetPriceLabels();
    // N is the number of steps; it is even because both halves have the same number, which makes N
    // / 2 the middle label, the reference price.
    int N = labels.GetCount() - 1;
    EXPECT_EQ(labels.ValueAt(0), 45112) << c.name;
    EXPECT_EQ(labels.ValueAt(N / 2), 45012) << c.name;
    EXPECT_EQ(labels.ValueAt(N), 44912) << c.name;
    EXPECT_STREQ(v.view->GetPriceLabelTexts().ValueAt(N / 2), "450.12") << c.name;
    EXPECT_STREQ(v.view->GetPriceLabelTexts().SecondAt(N / 2), "0.00%") << c.name;
  }
  // The loop left the row height at 150, which would give no label at 34.
  Setting()->row_height = 30;
  ViewOn v(kGold, "AU9999");
  v.view->OnTodayData(B(Msg0301(Code(kGold, "AU9999"), {{45012, 1}}, Today{0, 45112, 44912})));
  PriceDrawHeight(v, 200);
  v.view->LayoutPricePane();
  // V is the top price 45112 and R the half range 100: 34 * 200 / 200 = 34, so the label is 45078.
  // Its distance from 45012 is 66, or 0.15%.
  EXPECT_EQ(v.view->GetPriceLabels().ValueAt(1), 45112 - 34);  // V - (y - T) * 2R / h
  EXPECT_STREQ(v.view->GetPriceLabelTexts().ValueAt(1), "450.78");
  EXPECT_STREQ(v.view->GetPriceLabelTexts().SecondAt(1), "0.15%");
}

TEST_F(FenShiLayout, PointPositionsAndExtremes) {
  ViewOn v(kGold, "AU9999");
  v.Layout();
  v.view->OnTodayData(B(Msg0301(Code(kGold, "AU9999"), {{45012, 1}, {45112, 2}, {44912, 3}, {45112, 4}},
                                Today{0, 45112, 44912})));
  CRect draw;
  v.view->GetPricePane()->GetDrawRect(draw);
  // An odd height loses one pixel so that both halves are equal.
  int h = draw.Height() - (draw.Height() & 1);
  // Pixels per price unit: the scale spans 200 units, from 45112 down to 44912.
  double s = h / 200.0;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v.view->GetXs()[i], draw.left + i * draw.Width() / kPoints) << i;
    int price = v.view->GetPrices().ValueAt(i);
    // The cast covers the whole sum, top included; rounding the offset in another way could differ
    // by a pixel.
    EXPECT_EQ(v.view->GetPrices().SecondAt(i), (int)(draw.top + (45112 - price) * s)) << i;
  }
  int high, low;
  v.view->GetExtremeIndexes(high, low);
  EXPECT_EQ(high, 1);  // strictly higher moves it: the later equal price does not
  EXPECT_EQ(low, 2);
  const CMarkText& mark = v.view->GetPricePane()->GetHighMark();
  EXPECT_STREQ(mark.GetText(), "451.12");
  EXPECT_EQ(mark.GetAnchor().x, v.view->GetXs()[1]);
  EXPECT_STREQ(v.view->GetPricePane()->GetLowMark().GetText(), "449.12");
  // Single day: a time mark every 30 trading minutes.
  CRect area;
  v.view->GetPricePane()->GetAreaRect(area);
  // Time marks are spaced over the area rectangle, not the drawing rectangle used for the points.
  // Mark 2 stands 60 minutes after 09:30, hence 10:30.
  double z = (double)area.Width() / kPoints;
  EXPECT_EQ(v.view->GetTimeMarks().SecondAt(2), area.left + (int)(60 * z));
  EXPECT_STREQ(v.view->GetTimeMarkTexts().ValueAt(2), "10:30");
}

TEST_F(FenShiLayout, NoHalfRangePutsEverythingOnTheTopEdge) {
  ViewOn v(kGold, "AU9999");
  v.Layout();
  // High, low and prices are all 45012, so the half range is zero and a pixels-per-unit scale
  // would divide by zero.
  v.view->OnTodayData(B(Msg0301(Code(kGold, "AU9999"), {{45012, 1}, {45012, 2}}, Today{0, 45012, 45012})));
  CRect draw;
  v.view->GetPricePane()->GetDrawRect(draw);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(v.view->GetPrices().SecondAt(i), draw.top) << i;
    EXPECT_EQ(v.view->GetAverages().SecondAt(i), draw.top) << i;
  }
  const CPairArray<CString, CString>& texts = v.view->GetPriceLabelTexts();
  // Without this the loop below would pass on an empty label list.
  ASSERT_GT(texts.GetCount(), 2);
  for (int i = 0; i < texts.GetCount(); ++i) EXPECT_STREQ(texts.ValueAt(i), "450.12") << i;
  EXPECT_TRUE(v.view->GetPricePane()->GetHighMark().GetRect().IsRectEmpty());  // not moved
}

}  // namespace
