// Chart primitives on the pixels they draw: gapped lines, candles, volume bars, marks, texts.
#include <gtest/gtest.h>

#include "ChartPrimitives.h"
#include "GDIMgr.h"
#include "frame_canvas.h"

using frame_test::Canvas;

namespace {

// The pens and colours used below come from the theme, so it is loaded once before the first test
// of the suite.
struct Primitives : ::testing::Test {
  static void SetUpTestSuite() { frame_test::LoadTheme(); }
};

// The third point, at y 500, lies outside the 100 high rectangle. Both segments touching it are
// dropped, which leaves 10 to 30 and 70 to 90 drawn and a gap between them.
TEST_F(Primitives, LineBreaksAtPointsOutsideAndNeedsTwoPoints) {
  Canvas c(100, 100);
  CLine line;
  line.SetRect(CRect(0, 0, 100, 100));
  line.SetLineProperty(ZYNS::gdi_mgr.GetLineProperty(2));
  int xs[5] = {10, 30, 50, 70, 90}, ys[5] = {10, 10, 500, 10, 10};
  CCurveLineData data;
  data.SetData(xs, ys, 5);
  line.SetLineData(&data);
  line.Draw(&c.dc);
  EXPECT_GT(c.Ink(15, 10, 25, 11), 5);
  EXPECT_GT(c.Ink(75, 10, 85, 11), 5);
  EXPECT_EQ(c.Ink(32, 0, 68, 100), 0);  // the gap
  EXPECT_EQ(c.Ink(0, 12, 100, 100), 0);

  Canvas d(100, 100);
  // The line keeps a pointer to data, so the new count of 1 takes effect without another
  // SetLineData; data must therefore outlive its use by the line.
  data.SetData(xs, ys, 1);
  line.Draw(&d.dc);
  EXPECT_EQ(d.Ink(0, 0, 100, 100), 0);
  line.SetLineData(nullptr);
  line.Draw(&d.dc);
  EXPECT_EQ(d.Ink(0, 0, 100, 100), 0);
  // An index outside the current points gives 0 instead of reading past the arrays.
  EXPECT_EQ(data.GetX(5), 0);
  EXPECT_EQ(data.GetY(-1), 0);
}

// Values are pixel rows, so a smaller number is a higher price: opening at 60 and closing at 30 is
// a rise. When open equals close, the previous close decides, and the first row counts as rising.
TEST_F(Primitives, CandleDirectionsDojiAndShadows) {
  CKLine k;
  k.SetRect(CRect(0, 0, 200, 100));
  // Rows: high, low, open, close (y grows downwards).
  st_kline_row rows[5] = {
      {40, 60, 50, 50},  // first doji: rising
      {30, 50, 40, 40},  // doji above the previous close: rising
      {50, 70, 60, 60},  // doji below the previous close: falling
      {30, 70, 60, 30},  // rising, high equals close: no upper shadow
      {20, 80, 30, 60},  // falling with both shadows
  };
  int xs[5] = {20, 50, 80, 110, 140};
  st_kline_candles data{rows, xs, 5};
  k.SetData(&data);
  // A width of 9 puts the body 4 pixels either side of its centre, so the candle at 110 has its
  // left side at 106.
  k.SetBarWidth(9);
  EXPECT_TRUE(k.IsRising(0));
  EXPECT_TRUE(k.IsRising(1));
  EXPECT_FALSE(k.IsRising(2));
  EXPECT_TRUE(k.IsRising(3));
  EXPECT_FALSE(k.IsRising(4));
  // An index past the last row answers false.
  EXPECT_FALSE(k.IsRising(5));

  Canvas c(200, 100);
  const ZYNS::CColorProperty* rise = ZYNS::gdi_mgr.GetLineProperty(6);
  const ZYNS::CColorProperty* fall = ZYNS::gdi_mgr.GetLineProperty(7);
  // The falling colour is the first argument.
  k.SetColors(fall, rise);
  k.Draw(&c.dc);
  COLORREF r = rise->GetColor() & 0xFFFFFF, f = fall->GetColor() & 0xFFFFFF;
  // With equal theme colours the checks below could not tell a rise from a fall.
  ASSERT_NE(r, f);
  EXPECT_EQ(c.At(18, 50), r);
  EXPECT_EQ(c.At(48, 40), r);
  EXPECT_EQ(c.At(78, 60), f);
  // Hollow rising body, no upper shadow above its close.
  EXPECT_EQ(c.At(106, 45), r);   // left side
  EXPECT_EQ(c.At(110, 45), 0u);  // hollow
  EXPECT_EQ(c.Ink(100, 0, 120, 30), 0);
  // Filled falling body with shadows.
  EXPECT_EQ(c.At(140, 45), f);
  EXPECT_EQ(c.At(140, 25), f);
  EXPECT_EQ(c.At(140, 70), f);
  EXPECT_EQ(c.Ink(0, 81, 200, 100), 0);
}

// Colour follows the price change: 5 to 3 falls, 3 to 3 keeps falling, 3 to 7 rises, 7 to 7 keeps
// rising; the first bar counts as rising. Height is the volume's share of the maximum, so 50 of
// 100 leaves row 40 empty and 10 of 100 leaves row 85 empty.
TEST_F(Primitives, VolumeBarsKeepTheLastChangeOverEqualPrices) {
  Canvas c(100, 100);
  CLiangPillar bars;
  bars.SetRect(CRect(0, 0, 100, 100));
  int xs[5] = {10, 20, 30, 40, 50}, prices[5] = {5, 3, 3, 7, 7}, vols[5] = {100, 50, 50, 100, 10};
  bars.SetPillars(xs, 5, 1);
  bars.SetData(100, prices, vols);
  bars.Draw(&c.dc);
  COLORREF r = frame_test::LineColor(6), f = frame_test::LineColor(7);
  const COLORREF expect[5] = {r, f, f, r, r};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c.At(xs[i], 98), expect[i]) << i;
  EXPECT_EQ(c.At(10, 5), r);                   // full height
  EXPECT_EQ(c.At(20, 40), 0u);                 // half height
  EXPECT_EQ(c.At(50, 85), 0u);
  // direction goes in and out: with equal prices it is left unchanged and picks the colour.
  int direction = 1;
  EXPECT_EQ(bars.GetBarColor(4, 4, direction) & 0xFFFFFF, r);
  EXPECT_EQ(direction, 1);

  Canvas d(100, 100);
  // Neither a zero maximum nor missing prices may draw anything, and the zero must not be divided
  // by.
  bars.SetData(0, prices, vols);  // no scale
  bars.Draw(&d.dc);
  bars.SetData(100, nullptr, vols);
  bars.Draw(&d.dc);
  EXPECT_EQ(d.Ink(0, 0, 100, 100), 0);

  Canvas w(100, 100);
  bars.SetData(100, prices, vols);
  bars.SetPillars(xs, 1, 5);
  bars.Draw(&w.dc);
  // One full bar, 5 pixels wide and 99 of the 100 rows high.
  EXPECT_EQ(w.Count(r, 0, 0, 100, 100), 5 * 99);
}

TEST_F(Primitives, MarkFlipsLeftAtTheRightEdge) {
  CMarkText mark;
  mark.SetText("1234.5");
  CSize size;
  ASSERT_TRUE(mark.RecalcSizeWithOffset(size));
  CRect bound(0, 0, 200, 100);
  // FALSE places the text above the point with its bottom 3 pixels higher, at 47; the anchor is 2
  // pixels above the point.
  mark.PlaceAt(CPoint(50, 50), bound, FALSE);
  EXPECT_TRUE(mark.IsRight());
  EXPECT_EQ(mark.GetRect(), CRect(50, 50 - size.cy - 3, 50 + size.cx, 47));
  EXPECT_EQ(mark.GetAnchor(), CPoint(50, 48));
  // TRUE places it below. No room is left to the right of 195, so the text ends there instead, and
  // its bottom is held at the bound's 100.
  mark.PlaceAt(CPoint(195, 98), bound, TRUE);
  EXPECT_FALSE(mark.IsRight());
  EXPECT_EQ(mark.GetRect(), CRect(195 - size.cx, 100 - size.cy, 195, 100));
  EXPECT_EQ(mark.GetAnchor(), CPoint(195, 100));
  mark.PlaceAtRange(CPoint(100, 98), bound, 120, 110);  // both below: placed above, unclamped
  EXPECT_EQ(mark.GetRect().top, 98 - size.cy - 3);

  Canvas c(200, 100);
  mark.PlaceAt(CPoint(195, 50), bound, FALSE);
  mark.Draw(&c.dc);
  EXPECT_GT(c.Ink(195 - size.cx, 50 - size.cy - 3, 195, 50), 0);
  EXPECT_EQ(c.Ink(0, 0, 195 - size.cx, 100), 0);
  // Drawing a mark without text or position has to be harmless.
  CMarkText empty;
  empty.Draw(&c.dc);
}

// The sign of the direction picks the colour: red for up and green for down by default, the base
// colour for 0. SetRiseColor replaces the red.
TEST_F(Primitives, PriceTextColoursAndTitle) {
  CPriceText t;
  t.SetColor(ZYNS::gdi_mgr.GetColorProperty(1));
  t.SetDirection(1);
  EXPECT_EQ(t.GetTextColor(), RGB(255, 0, 0));
  t.SetDirection(-1);
  EXPECT_EQ(t.GetTextColor(), RGB(0, 255, 0));
  t.SetDirection(0);
  EXPECT_EQ(t.GetTextColor(), ZYNS::gdi_mgr.GetColorProperty(1)->GetColor());
  t.SetRiseColor(ZYNS::gdi_mgr.GetColorProperty(0));
  t.SetDirection(1);
  EXPECT_EQ(t.GetTextColor(), ZYNS::gdi_mgr.GetColorProperty(0)->GetColor());

  CTitle title;
  CSize size;
  ASSERT_TRUE(title.CalcSize(size));
  EXPECT_EQ(size, CSize(0, 4));  // the margin only
  title.AddText("AB", ZYNS::gdi_mgr.GetColorProperty(1));
  title.AddText("CDE", nullptr);
  ASSERT_TRUE(title.CalcSize(size));
  // CalcSize has set the text widths, so they are read after it. UpdateRect then lays the texts
  // side by side, the second starting where the first ends, 2 pixels from the top.
  int w0 = title.GetTextAt(0)->GetRect().Width(), w1 = title.GetTextAt(1)->GetRect().Width();
  EXPECT_EQ(size.cx, w0 + w1);
  EXPECT_EQ(title.GetTextAt(2), nullptr);
  title.UpdateRect();
  EXPECT_EQ(title.GetTextAt(1)->GetRect().left, w0);
  EXPECT_EQ(title.GetTextAt(0)->GetRect().top, 2);
}

}  // namespace
