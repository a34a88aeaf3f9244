// The line drawers by their pixels, the pane's rows, and the whole view drawn at 800x600 in
// the dark theme (saved as a screenshot) with its candles, overlay, indicator bars and frame.
#include <plat/userheadless.h>

#include "frame_canvas.h"
#include "kline_fixture.h"

using namespace kline_test;

namespace {

class KLinePanes : public KLineFixture {};

COLORREF Line(int id) { return ZYNS::gdi_mgr.GetLineProperty(id)->GetColor() & 0xFFFFFF; }
COLORREF TechLine(int style) { return ZYNS::gdi_mgr.GetTechLineProperty(style)->GetColor() & 0xFFFFFF; }

}  // namespace

TEST_F(KLinePanes, MacdBarsRiseFromTheBaseRowAndValueZeroIsRising) {
  CTechMACD macd;
  macd.SetRect(CRect(0, 0, 100, 100));
  int x[] = {10, 20, 30};
  CInt rows[] = {CInt(20), CInt(80), CInt(50)};
  CTechLineData d;
  d.x = x;
  d.rows = rows;
  d.base = 50;
  d.count = 3;
  macd.SetLineData(d);
  frame_test::Canvas c(100, 100);
  macd.Draw(&c.dc);
  EXPECT_EQ(c.At(10, 30), Line(6));  // above the base row: rising
  EXPECT_EQ(c.At(20, 70), Line(7));  // below: falling
  EXPECT_EQ(c.Count(Line(6), 30, 0, 31, 100), 0);  // value 0: a bar of no height...
  EXPECT_EQ(c.Count(Line(7), 30, 0, 31, 100), 0);  // ...never in the falling colour
}

TEST_F(KLinePanes, VolumeBarsOutlinedWhenRisingFilledWhenFalling) {
  Make(kGold, "AU9999", 6);
  CTechCanvas* pane = view->GetTechPane(0);
  ASSERT_STREQ(pane->GetTechCode(), "VOL");
  auto* vol = dynamic_cast<CTechVol*>(pane->GetLineSet()->GetAt(0).drawer);
  ASSERT_NE(vol, nullptr);
  vol->SetRect(CRect(0, 0, 300, 100));  // takes the view's bar width
  ASSERT_EQ(vol->GetBarWidth(), 5);
  // bar 0 open = close (outlined), bar 1 flat above bar 0 (outlined), bar 2 flat below (filled),
  // bar 3 falling (filled), bar 4 rising (outlined)
  st_kline_data r[5] = {Bar(1, 10, 10, 10, 10), Bar(2, 12, 12, 12, 12), Bar(3, 11, 11, 11, 11), Bar(4, 15, 15, 9, 9),
                        Bar(5, 9, 15, 9, 15)};
  int x[] = {100, 140, 180, 220, 260};
  CInt rows[5] = {CInt(40), CInt(40), CInt(40), CInt(40), CInt(40)};
  CTechLineData d;
  d.x = x;
  d.rows = rows;
  d.records = r;
  d.count = 5;
  vol->SetLineData(d);
  EXPECT_TRUE(d.IsUp(0));
  EXPECT_TRUE(d.IsUp(1));
  EXPECT_FALSE(d.IsUp(2));
  EXPECT_FALSE(d.IsUp(3));
  EXPECT_TRUE(d.IsUp(4));
  frame_test::Canvas c(300, 100);
  vol->Draw(&c.dc);
  // width 5 at x = 100: from 98 up to (not including) 103
  EXPECT_EQ(c.At(98, 60), Line(6));
  EXPECT_EQ(c.At(102, 60), Line(6));
  EXPECT_EQ(c.At(97, 60), 0u);
  EXPECT_EQ(c.At(103, 60), 0u);
  EXPECT_EQ(c.At(100, 60), 0u);  // outlined: hollow inside
  EXPECT_EQ(c.At(140, 60), 0u);
  EXPECT_EQ(c.At(180, 60), Line(7));  // filled
  EXPECT_EQ(c.At(220, 60), Line(7));
  EXPECT_EQ(c.At(260, 60), 0u);
}

TEST_F(KLinePanes, RowsAreClampedToTheRectangle) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(120));
  CTechCanvas* macd = view->GetTechPane(1);
  CRect d;
  macd->GetDrawRect(d);
  for (int k = 0; k < 3; ++k) {
    const CTechLineSet::Entry& e = macd->GetLineSet()->GetAt(k);
    const CTechLineData& p = e.drawer->GetLineData();
    ASSERT_GT(p.count, 0) << k;
    for (int i = 0; i < p.count; ++i) {
      EXPECT_GE(p.GetY(i), d.top);
      EXPECT_LE(p.GetY(i), d.bottom - 1);
    }
  }
  // the MACD minimum is negative here: the base row is the row of the value 0
  ASSERT_LT(macd->GetMinimum(), 0);
  double range = macd->GetMaximum() - macd->GetMinimum();
  int h = d.Height() - 1;
  EXPECT_EQ(macd->GetLineSet()->GetAt(2).drawer->GetLineData().base, (int)(d.top + (range + macd->GetMinimum()) * h / range));
}

TEST_F(KLinePanes, ViewScreenshot) {
  Make(kGold, "AU9999", 6);
  view->SetInJSFXPage(true);
  view->SetActivePane(1);
  Feed(DayBars(160));
  frame_test::Canvas c(800, 600);
  c.mdc.FillSolidMemDC(ZYNS::gdi_mgr.GetColorProperty(0)->GetColor());
  view->Draw(&c.dc);

  CKLineCanvas* main = view->GetMainPane();
  const st_kline_candles& k = main->GetCandles();
  ASSERT_GT(k.count, 10u);
  int first = view->GetFirstVisible();
  // a rising (hollow, rising colour) and a falling (filled, falling colour) candle body
  int rising = -1, falling = -1;
  for (UINT i = 1; i < k.count; ++i) {
    const st_kline_row& r = k.rows[i];
    if (std::abs(r.open - r.close) < 4) continue;
    if (r.close < r.open && rising < 0) rising = (int)i;
    if (r.close > r.open && falling < 0) falling = (int)i;
  }
  ASSERT_GE(rising, 0);
  ASSERT_GE(falling, 0);
  const st_kline_row& up = k.rows[rising];
  EXPECT_EQ(c.At(k.x[rising] - 2, (up.open + up.close) / 2), Line(6));
  const st_kline_row& down = k.rows[falling];
  EXPECT_EQ(c.At(k.x[falling], (down.open + down.close) / 2), Line(7));

  // the MA overlay's first line passes between two bars
  const CTechLineData& ma = main->GetLineSet()->GetAt(0).drawer->GetLineData();
  ASSERT_GT(ma.count, 20);
  int i = ma.count / 2;
  int x0 = ma.GetX(i), y0 = ma.GetY(i), y1 = ma.GetY(i + 1);
  int found = c.Count(TechLine(main->GetLineSet()->GetAt(0).cfg->style), x0 + 3, std::min(y0, y1) - 1, x0 + 4,
                      std::max(y0, y1) + 2);
  EXPECT_GT(found, 0);

  // MACD bars above and below the base row
  CTechCanvas* macd = view->GetTechPane(1);
  const CTechLineData& bars = macd->GetLineSet()->GetAt(2).drawer->GetLineData();
  int above = -1, below = -1;
  for (int j = 0; j < bars.count; ++j) {
    if (bars.GetY(j) < bars.base - 2 && above < 0) above = j;
    if (bars.GetY(j) > bars.base + 2 && below < 0) below = j;
  }
  ASSERT_GE(above, 0);
  ASSERT_GE(below, 0);
  EXPECT_EQ(c.At(bars.GetX(above), bars.base - 1), Line(6));
  EXPECT_EQ(c.At(bars.GetX(below), bars.base + 1), Line(7));

  // the frame of the active pane
  const CRect& r = macd->GetRect();
  EXPECT_EQ(c.At(r.left, (r.top + r.bottom) / 2), Line(17));
  EXPECT_NE(c.At(view->GetTechPane(0)->GetRect().left, (view->GetTechPane(0)->GetRect().top + view->GetTechPane(0)->GetRect().bottom) / 2),
            Line(17));
  (void)first;

  // the same view in its window, for people to look at
  view->SetCursorIndex(first + 40);
  view->LockCursor();
  view->SnapCursor();
  view->UpdateTexts();
  ::InvalidateRect(host->hwnd, nullptr, FALSE);
  ::UpdateWindow(host->hwnd);
  EXPECT_TRUE(host_test::Shot(host->hwnd, "kline_view"));
}

TEST_F(KLinePanes, BarsStartFromTheBottomWhenTheMinimumIsNotNegative) {
  Make(kGold, "AU9999", 6);
  std::vector<st_kline_data> bars;
  for (int i = 0; i < 60; ++i) bars.push_back(Bar(20260101 + (UINT)i, 30000 + i * 50, 30100 + i * 50, 29950 + i * 50, 30050 + i * 50));
  Feed(bars);
  view->SetTech("MACD", 0);
  CTechCanvas* pane = view->GetTechPane(0);
  ASSERT_STREQ(pane->GetTechCode(), "MACD");
  ASSERT_GE(pane->GetMinimum(), 0);  // a steady rise: DIF, DEA and the bars stay positive
  CRect d;
  pane->GetDrawRect(d);
  EXPECT_EQ(pane->GetLineSet()->GetAt(2).drawer->GetLineData().base, d.bottom - 1);
}
