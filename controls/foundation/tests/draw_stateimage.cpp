// State images: strip rectangles, marker slicing and the DrawAutoImg variants.
#include "StateImage.h"
#include "draw_util.h"

using namespace ZYNS;
using drawtest::Canvas;

namespace {
const uint32_t kMagenta = 0xFFFF00FFu;
}

TEST(StateImage, StripRectangles) {
  Canvas strip(120, 20);
  strip.unselect();
  CBitImage img(strip.bmp, 4, 0);
  EXPECT_EQ(120, img.GetImageSize().cx);
  EXPECT_EQ(20, img.GetImageSize().cy);
  CRect r;
  ASSERT_EQ(1, img.GetRect(3, r));
  EXPECT_EQ(CRect(90, 0, 120, 20), r);
  EXPECT_EQ(0, img.GetRect(4, r));
  EXPECT_EQ(0, img.GetRect(-1, r));
  CBitImage empty;
  EXPECT_EQ(0, empty.GetRect(0, r));
  CBitImage copy = img;  // plain values
  EXPECT_EQ((HBITMAP)img, (HBITMAP)copy);
  ASSERT_EQ(1, copy.GetRect(1, r));
  EXPECT_EQ(CRect(30, 0, 60, 20), r);
}

TEST(StateImage, HorizontalMarkersGiveSlices) {
  Canvas strip(90, 10, 0xFF202020u);
  strip.px(5, 0) = kMagenta;
  strip.px(24, 0) = kMagenta;
  strip.px(40, 0) = kMagenta;  // in state 1: not scanned
  strip.unselect();
  CMoreBitImage img(strip.bmp, 3, 3, 0);
  EXPECT_EQ(3, img.GetElementCount());
  img.AutoSlice();
  ASSERT_EQ(3, img.GetSliceCount());
  CRect r;
  const CRect expect[] = {CRect(0, 0, 5, 10), CRect(6, 0, 24, 10), CRect(25, 0, 30, 10)};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(1, img.GetRect(i, 0, r));
    EXPECT_EQ(expect[i], r) << i;
  }
  ASSERT_EQ(1, img.GetRect(1, 2, r));
  EXPECT_EQ(CRect(66, 0, 84, 10), r);
  EXPECT_EQ(0, img.GetRect(3, 0, r));
  EXPECT_EQ(0, img.GetRect(-1, 0, r));

  Canvas plain(60, 4);  // no markers: one slice over the whole state
  plain.unselect();
  CMoreBitImage one(plain.bmp, 2, 1, 0);
  one.AutoSlice();
  ASSERT_EQ(1, one.GetSliceCount());
  ASSERT_EQ(1, one.GetRect(0, 1, r));
  EXPECT_EQ(CRect(30, 0, 60, 4), r);
}

TEST(StateImage, VerticalMarkersAreReadFromTheRightmostColumn) {
  Canvas strip(8, 40, 0xFF202020u);  // 2 states of 20 rows
  strip.px(7, 4) = kMagenta;
  strip.px(0, 10) = kMagenta;  // left column: ignored
  strip.unselect();
  CMoreBitImage img(strip.bmp, 2, 2, 1);
  img.AutoSlice();
  ASSERT_EQ(2, img.GetSliceCount());
  CRect r;
  ASSERT_EQ(1, img.GetRect(0, 0, r));
  EXPECT_EQ(CRect(0, 0, 8, 4), r);
  ASSERT_EQ(1, img.GetRect(1, 1, r));
  EXPECT_EQ(CRect(0, 25, 8, 40), r);
}

TEST(StateImage, NineGridSlices) {
  // 2 states of 12 x 12: markers at x = 3, 8 on the top row and y = 2, 9 in the left column
  Canvas pic(24, 12, 0xFF404040u);
  pic.px(3, 0) = pic.px(8, 0) = kMagenta;
  pic.px(0, 2) = pic.px(0, 9) = kMagenta;
  pic.unselect();
  C9MoreBitImage img(pic.bmp, 2);
  EXPECT_EQ(2, img.GetType());
  img.AutoSlice();
  CRect r;
  ASSERT_EQ(1, img.GetRect(0, 0, 0, r));
  EXPECT_EQ(CRect(0, 0, 3, 2), r);
  ASSERT_EQ(1, img.GetRect(1, 1, 0, r));
  EXPECT_EQ(CRect(4, 3, 8, 9), r);
  ASSERT_EQ(1, img.GetRect(2, 2, 1, r));
  EXPECT_EQ(CRect(12 + 9, 10, 12 + 12, 12), r);
  C9MoreBitImage none;
  EXPECT_EQ(0, none.GetRect(0, 0, 0, r));
}

TEST(StateImage, NineGridIgnoresMarkersBeyondTheSecond) {
  Canvas pic(12, 12, 0xFF404040u);
  pic.px(2, 0) = pic.px(5, 0) = pic.px(8, 0) = kMagenta;
  pic.unselect();
  C9MoreBitImage img(pic.bmp, 1);
  img.AutoSlice();
  CRect r;
  ASSERT_EQ(1, img.GetRect(2, 0, 0, r));
  EXPECT_EQ(6, r.left);
  EXPECT_EQ(12, r.right);  // the last slice runs to the end of the state
}

TEST(StateImage, DrawStateAndSlice) {
  Canvas strip(4, 2, 0xFFFF0000u);  // state 0 red, state 1 blue
  for (int y = 0; y < 2; ++y) strip.px(2, y) = strip.px(3, y) = 0xFF0000FFu;
  strip.unselect();
  CBitImage img(strip.bmp, 2, 0);
  Canvas out(6, 6, 0xFF000000u);
  DrawAutoImg(&img, 1, out.dc, CRect(0, 0, 6, 6), 255);
  DrawAutoImg(&img, 5, out.dc, CRect(0, 0, 3, 3), 255);      // no such state: nothing
  DrawAutoImg((CBitImage*)nullptr, 0, out.dc, CRect(0, 0, 3, 3), 255);
  GdiFlush();
  EXPECT_EQ(0x0000FFu, out.rgb(0, 0));
  EXPECT_EQ(0x0000FFu, out.rgb(5, 5));
}

TEST(StateImage, ThreePartKeepsOnlyTheFirstEnd) {
  // one state 10 wide: slice 0 = x 0..2 (red), marker at 3, rest green with a blue last column
  Canvas strip(10, 2, 0xFF00FF00u);
  for (int y = 0; y < 2; ++y) {
    strip.px(0, y) = strip.px(1, y) = strip.px(2, y) = 0xFFFF0000u;
    strip.px(9, y) = 0xFF0000FFu;
  }
  strip.px(3, 0) = kMagenta;
  strip.unselect();
  CMoreBitImage img(strip.bmp, 1, 2, 0);
  img.AutoSlice();
  Canvas out(40, 2, 0xFF000000u);
  DrawAutoImg(&img, 0, E_AUTO_DRAW_FIRST, out.dc, CRect(0, 0, 40, 2));
  GdiFlush();
  drawtest::shot(out.bmp, "three_part_first");
  EXPECT_EQ(0xFF0000u, out.rgb(0, 1));
  EXPECT_EQ(0xFF0000u, out.rgb(2, 1));
  EXPECT_EQ(0x00FF00u, out.rgb(4, 1));   // middle starts after the end and its gap
  EXPECT_EQ(0x00FF00u, out.rgb(20, 1));
  EXPECT_EQ(0x0000FFu, out.rgb(39, 1));  // the last column stretched, not kept
  EXPECT_EQ(0x0000FFu, out.rgb(37, 1));

  Canvas both(40, 2, 0xFF000000u);
  CMoreBitImage img2(strip.bmp, 1, 2, 0);
  img2.AutoSlice();
  DrawAutoImg(&img2, 0, E_AUTO_DRAW_BOTH, both.dc, CRect(0, 0, 40, 2));
  GdiFlush();
  // slice 1 is x 4..9 (6 wide): the right end keeps its size, only x 39 is blue
  EXPECT_EQ(0x00FF00u, both.rgb(37, 1));
  EXPECT_EQ(0x0000FFu, both.rgb(39, 1));
}

TEST(StateImage, NineGridDraw) {
  // 7 x 7: corners 2 x 2 red, a 1-pixel gap at x/y = 2 and 4 (markers), centre green, edges blue
  Canvas pic(7, 7, 0xFF0000FFu);
  for (int y : {0, 1, 5, 6})
    for (int x : {0, 1, 5, 6}) pic.px(x, y) = 0xFFFF0000u;
  pic.px(3, 3) = 0xFF00FF00u;
  pic.px(2, 0) = pic.px(4, 0) = kMagenta;
  pic.px(0, 2) = pic.px(0, 4) = kMagenta;
  pic.unselect();
  C9MoreBitImage img(pic.bmp, 1);
  img.AutoSlice();
  Canvas out(30, 20, 0xFF000000u);
  DrawAutoImg(&img, 0, out.dc, CRect(0, 0, 30, 20));
  GdiFlush();
  drawtest::shot(out.bmp, "nine_grid_draw");
  EXPECT_EQ(0xFF0000u, out.rgb(0, 0));
  EXPECT_EQ(0xFF0000u, out.rgb(29, 19));
  EXPECT_EQ(0xFF0000u, out.rgb(28, 1));
  EXPECT_EQ(0x00FF00u, out.rgb(15, 10));  // centre stretched
  EXPECT_EQ(0x0000FFu, out.rgb(15, 0));   // top edge
  EXPECT_EQ(0x0000FFu, out.rgb(0, 10));   // left edge
  for (int x = 0; x < 30; ++x) EXPECT_NE(0xFF00FFu, out.rgb(x, 0)) << x;  // markers never drawn
}
