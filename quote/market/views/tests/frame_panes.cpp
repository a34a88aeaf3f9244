// Chart panes: the pane layout, tick positions, value texts, axis attachment, the drawing
// view's key and right-button rule.
#include <gtest/gtest.h>

#include <plat/paths.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ChartCanvas.h"
#include "MarketData.h"
#include "frame_canvas.h"
#include "temp_dir.h"

namespace {

// Stands in for the view behind a pane: it reports no contract until a code is set, and it records
// context menu calls with their last position.
struct TestView : CDrawView {
  const st_code_info* GetCode() override { return code.IsEmpty() ? nullptr : &code; }
  void ShowContextMenu(int x, int y) override {
    ++menus;
    at = CPoint(x, y);
  }
  st_code_info code;
  int menus = 0;
  CPoint at;
};

struct Panes : ::testing::Test {
  static void SetUpTestSuite() { frame_test::LoadTheme(); }
};

// Every rectangle follows from a 400 by 300 pane with a margin of 3, axes 80 wide and a title 20
// high. With title and both axes the area runs from 3 + 80 = 83 to 397 - 80 = 317 and starts at 3
// + 20 = 23. The title spans the width between the axes, not the whole pane.
TEST_F(Panes, LayoutTable) {
  struct Case {
    const char* what;
    bool title, left, right;
    CRect area, left_rc, right_rc, title_rc;
  } cases[] = {
      {"nothing", false, false, false, CRect(3, 3, 397, 297), CRect(), CRect(), CRect()},
      {"no title, left axis", false, true, false, CRect(83, 3, 397, 297), CRect(3, 3, 83, 297), CRect(), CRect()},
      {"both axes, no title", false, true, true, CRect(83, 3, 317, 297), CRect(3, 3, 83, 297),
       CRect(317, 3, 397, 297), CRect()},
      {"title and both axes", true, true, true, CRect(83, 23, 317, 297), CRect(3, 23, 83, 297),
       CRect(317, 23, 397, 297), CRect(83, 3, 317, 23)},
      {"title, right axis", true, false, true, CRect(3, 23, 317, 297), CRect(), CRect(317, 23, 397, 297),
       CRect(3, 3, 317, 23)},
  };
  for (const Case& c : cases) {
    TestView view;
    CNormCanvas pane(&view);
    // Passing null asks the pane for a default part rather than removing one; the getters below
    // return real objects.
    if (c.title) pane.SetTitle(nullptr);
    if (c.left) pane.SetLeftAxis(nullptr);
    if (c.right) pane.SetRightAxis(nullptr);
    pane.SetGrid(nullptr);
    pane.SetRect(CRect(0, 0, 400, 300));
    // SetRect stores the bounds and UpdateRect lays out the parts, so it has to come after the
    // parts are set.
    pane.UpdateRect();
    CRect area;
    pane.GetAreaRect(area);
    EXPECT_EQ(area, c.area) << c.what;
    // The grid lies one pixel inside the area on each side, which leaves room for the border.
    CRect inner = c.area;
    inner.DeflateRect(1, 1);
    EXPECT_EQ(pane.GetGrid()->GetRect(), inner) << c.what;
    if (c.left) { EXPECT_EQ(pane.GetLeftAxis()->GetRect(), c.left_rc) << c.what; }
    if (c.right) { EXPECT_EQ(pane.GetRightAxis()->GetRect(), c.right_rc) << c.what; }
    if (c.title) { EXPECT_EQ(pane.GetTitle()->GetRect(), c.title_rc) << c.what; }
    EXPECT_EQ(pane.GetDrawView(), &view);
  }
}

TEST_F(Panes, TitleItemsRightAlignedAndOverlaysInsideTheArea) {
  TestView view;
  CNormCanvas pane(&view);
  pane.SetTitle(nullptr);
  pane.SetRightAxis(nullptr);
  auto* a = ZYNS::CPrimitive::New();
  auto* b = ZYNS::CPrimitive::New();
  auto* hidden = ZYNS::CPrimitive::New();
  a->SetRect(CRect(0, 0, 20, 10));
  hidden->SetRect(CRect(0, 0, 50, 10));
  // A hidden item takes no room: b ends at 304, which is 307 - 3, as if the 50 wide item were not
  // there.
  hidden->SetShow(FALSE);
  b->SetRect(CRect(0, 0, 30, 12));
  pane.AddTitleItem(a);
  pane.AddTitleItem(hidden);
  pane.AddTitleItem(b);
  // These locals die before the pane does, so RemoveOverlays has to detach them first.
  ZYNS::CPrimitive o1, o2;
  pane.AddOverlay(&o1);
  pane.AddOverlay(&o2);
  pane.SetRect(CRect(10, 20, 410, 320));
  pane.UpdateRect();
  // Right edge: 410 - 3 - 80 = 327; each item moves left by its width plus 3.
  EXPECT_EQ(a->GetRect(), CRect(307, 23, 327, 33));
  EXPECT_EQ(b->GetRect(), CRect(274, 23, 304, 35));
  // The area is 13,43 to 327,317 (margin, title and right axis taken off), and overlays sit one
  // pixel inside it.
  EXPECT_EQ(o1.GetRect(), CRect(14, 44, 326, 316));
  EXPECT_EQ(o2.GetRect(), o1.GetRect());
  pane.RemoveOverlays();
  EXPECT_EQ(o1.GetParent(), nullptr);
  EXPECT_EQ(o2.GetParent(), nullptr);
  pane.ClearTitleItems();
  EXPECT_EQ(pane.GetChildCount(), 2);  // title and right axis
}

struct TickCase {
  int inner_height, spacing;
  std::vector<int> offsets;  // from the inner top, top to bottom
};

// The interval count is the height divided by the spacing, at least 1: 95 / 30 gives 3, while 20 /
// 30 and spacings of 0 or less give 1. The uneven offsets for 100 match stepping up from the
// bottom by 33.33 and truncating each time: 66.67 becomes 66, then 32.67 becomes 32. Plain
// multiples would give 33 instead.
TEST_F(Panes, TickPositions) {
  const TickCase cases[] = {
      {95, 30, {0, 31, 63, 95}},
      {100, 30, {0, 32, 66, 100}},
      {20, 30, {0, 20}},
      {95, 0, {0, 95}},
      {95, -5, {0, 95}},
      {60, 30, {0, 30, 60}},
  };
  for (const TickCase& c : cases) {
    TestView view;
    CNormCanvas pane(&view);
    pane.SetMargin(CRect(0, 0, 0, 0));
    // Two extra pixels pay for the border, so the inner height equals the case's value. With the
    // pane's top at 10 the first tick falls at 11.
    pane.SetRect(CRect(0, 10, 100, 10 + c.inner_height + 2));
    pane.UpdateRect();
    pane.SetTickSpace(c.spacing);
    int h = 0, n = 0;
    // n receives the number of intervals, one less than the number of ticks.
    pane.CalcTickPositions(h, n);
    EXPECT_EQ(h, c.inner_height);
    ASSERT_EQ(pane.GetTickCount(), (int)c.offsets.size()) << c.inner_height << "/" << c.spacing;
    EXPECT_EQ(n, (int)c.offsets.size() - 1);
    for (size_t i = 0; i < c.offsets.size(); ++i)
      EXPECT_EQ(pane.GetTickPositions()[i], 11 + c.offsets[i]) << c.inner_height << "/" << c.spacing << " #" << i;
  }
}

TEST_F(Panes, UpdateAxesHandsTicksToGridAndAxes) {
  TestView view;
  CNormCanvas pane(&view);
  pane.SetGrid(nullptr);
  // An explicit price axis is found by GetLeftPriceAxes, whereas the default axis created for null
  // on the right is not a price axis.
  pane.SetLeftAxis(new CPriceAxes);
  pane.SetRightAxis(nullptr);
  EXPECT_EQ(pane.GetRightAxis()->GetKind(), CAxes::em_right);
  EXPECT_EQ(pane.GetLeftAxis()->GetKind(), CAxes::em_left);
  EXPECT_NE(pane.GetLeftPriceAxes(), nullptr);
  EXPECT_EQ(pane.GetRightPriceAxes(), nullptr);
  pane.SetRect(CRect(0, 0, 400, 200));
  pane.UpdateRect();
  int h, n;
  // The ticks have to exist before UpdateAxes hands them on; it also fills h and n, which start
  // uninitialised.
  pane.CalcTickPositions(h, n);
  pane.UpdateAxes();
  EXPECT_EQ(pane.GetLeftAxis()->GetCount(), (UINT)n + 1);
  EXPECT_EQ(pane.GetRightAxis()->GetCount(), (UINT)n + 1);
}

// Rows map linearly to values with the top as the maximum: row 51 is 50 of 100 pixels down, so
// 2000 - 500 = 1500. Both border rows of the inner area, 1 and 101, still count as inside; 0 and
// 102 give no text.
TEST_F(Panes, ValueTextInsideTheInnerArea) {
  TestView view;
  CNormCanvas pane(&view);
  pane.SetMargin(CRect(0, 0, 0, 0));
  pane.SetRect(CRect(0, 0, 100, 102));  // inner 1..101, height 100
  pane.UpdateRect();
  pane.SetValueRange(1000, 2000);
  CString text;
  EXPECT_EQ(pane.GetValueText(1, text), 1);
  EXPECT_STREQ(text, "2000.00");
  EXPECT_EQ(pane.GetValueText(101, text), 1);
  EXPECT_STREQ(text, "1000.00");
  EXPECT_EQ(pane.GetValueText(51, text), 1);
  EXPECT_STREQ(text, "1500.00");
  EXPECT_EQ(pane.GetValueText(0, text), 0);
  EXPECT_EQ(pane.GetValueText(102, text), 0);
  int lo, hi;
  pane.GetValueRange(lo, hi);
  EXPECT_EQ(lo, 1000);
  EXPECT_EQ(hi, 2000);
  // A range without height still answers with its one value.
  pane.SetValueRange(5, 5);
  EXPECT_EQ(pane.GetValueText(30, text), 1);
  EXPECT_STREQ(text, "5.00");
}

TEST_F(Panes, FormatValueFallsBackToTwoDecimals) {
  TestView view;
  CNormCanvas pane(&view);
  EXPECT_STREQ(pane.FormatValue(1234.567), "1234.57");
  view.code.wMarket = 0x7777;  // a market the store does not know
  memcpy(view.code.szCode, "AU", 2);
  EXPECT_STREQ(pane.FormatValue(1234.567), "1234.57");
  // A pane without a view can still format, using the same two decimals as a view without a code
  // or with an unknown market.
  CNormCanvas orphan(nullptr);
  EXPECT_EQ(orphan.GetDrawView(), nullptr);
  EXPECT_STREQ(orphan.FormatValue(-1), "-1.00");
}

// A pane that formats its axis texts by the given value format.
struct FormatPane : CNormCanvas {
  FormatPane(CDrawView* view, int format) : CNormCanvas(view), format(format) {}
  int GetValueFormat() const override { return format; }
  int format;
};

TEST_F(Panes, FormatValueWithTheContractsMarketInTheStore) {
  // a cache file of market 0x7A00 (price unit 1000) holding contract "PT"
  std::string file(4 + MARKET_BLOCK_SIZE + 4 + STOCK_RECORD_SIZE, '\0');
  // The block follows a 4-byte lead. After the block come a 32-bit contract count, here 1, and the
  // contract records; the price unit sits at block offset 58.
  BYTE* block = (BYTE*)&file[4];
  QPutU16(block + 20, 0x7A00);
  QPutU16(block + 52, 0x7A00);
  QPutU16(block + 58, 1000);
  QPutU32((BYTE*)&file[4 + MARKET_BLOCK_SIZE], 1);
  st_code_info pt;
  pt.wMarket = 0x7A00;
  memcpy(pt.szCode, "PT", 2);
  pt.Write((BYTE*)&file[4 + MARKET_BLOCK_SIZE + 4]);
  std::filesystem::path dir = zytest::make_temp_dir("zyfmt");
  ASSERT_FALSE(dir.empty());
  std::string path = (dir / "7A00.market").string();
  // The parentheses keep a function-like macro named fopen from being expanded here.
  FILE* f = (fopen)(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(file.data(), 1, file.size(), f);
  fclose(f);
  ASSERT_TRUE(GetMarketData()->LoadMarketFile(plat::to_windows_path(path)));
  // The folder can go at once because the market has already been loaded into the store.
  zytest::remove_temp_dir(dir);
  ASSERT_NE(GetMarketData()->GetMarket(0x7A00), nullptr);

  TestView view;
  view.code = pt;
  // Format 0 drops the fraction and then divides by the price unit: 123456 / 1000 = 123.456, where
  // 123.45678 would have rounded to 123.457. A decimal count of -1 falls back to two places.
  // Formats 1 and 2 do not divide and use none and two decimals, whatever the contract says.
  struct Case {
    int format, decimals;
    const char* text;
  } cases[] = {{0, -1, "123.46"}, {0, 3, "123.456"}, {1, 3, "123457"}, {2, 3, "123456.78"}};
  for (const Case& c : cases) {
    // Changes the stored contract, which is where the pane looks the decimals up.
    GetMarketData()->GetMarket(0x7A00)->FindStock("PT")->decimal = c.decimals;
    FormatPane pane(&view, c.format);
    EXPECT_STREQ(pane.FormatValue(123456.78), c.text) << c.format << "/" << c.decimals;
  }
  // The store is global, so the made-up market must not stay behind for other tests.
  GetMarketData()->Clear();
}

TEST_F(Panes, DrawViewKeyAndRightButtonRule) {
  TestView a, b;
  EXPECT_NE(a.GetKey(), b.GetKey());
  EXPECT_TRUE(a.IsKeyMatch(a.GetKey()));
  EXPECT_FALSE(a.IsKeyMatch(b.GetKey()));
  // (UINT)-2 is accepted as a match besides the view's own key.
  EXPECT_TRUE(a.IsKeyMatch((UINT)-2));
  LRESULT r = 0;
  EXPECT_EQ(a.DoMouseMessage(WM_RBUTTONUP, CPoint(1, 1), &r), 1);
  EXPECT_EQ(a.menus, 0);  // no press
  a.DoMouseMessage(WM_RBUTTONDOWN, CPoint(5, 6), &r);
  a.DoMouseMessage(WM_RBUTTONUP, CPoint(7, 8), &r);
  EXPECT_EQ(a.menus, 1);
  EXPECT_EQ(a.at, CPoint(7, 8));
  a.DoMouseMessage(WM_RBUTTONUP, CPoint(9, 9), &r);
  EXPECT_EQ(a.menus, 2);  // the flag outlives the release
  // Leaving the view clears the press flag, so the release that follows opens no menu. The last
  // block checks the same for a leave between press and release.
  a.DoMouseMessage(WM_MOUSELEAVE, CPoint(0, 0), &r);
  a.DoMouseMessage(WM_RBUTTONUP, CPoint(9, 9), &r);
  EXPECT_EQ(a.menus, 2);
  a.DoMouseMessage(WM_RBUTTONDOWN, CPoint(5, 6), &r);
  a.DoMouseMessage(WM_MOUSELEAVE, CPoint(0, 0), &r);
  a.DoMouseMessage(WM_RBUTTONUP, CPoint(9, 9), &r);
  EXPECT_EQ(a.menus, 2);
}

}  // namespace
