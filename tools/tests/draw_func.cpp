// Skin stretchers, AlphaBlendEx, arrows, text measuring, fonts, rotation, grip and GDI+ shapes.
#include <plat/afxgdi.h>

#include <cmath>

#include "DrawFunc.h"
#include "draw_util.h"

using namespace ZYNS;
using drawtest::Canvas;

namespace {
// The channel tells the row (red, green, blue from top to bottom) and its value tells the column
// (0x10, 0x20, 0x30), so a wrong pixel shows which part it was taken from. Full alpha keeps the
// values exact when they are blended.
const uint32_t kNine[3][3] = {{0xFF100000u, 0xFF200000u, 0xFF300000u},
                              {0xFF001000u, 0xFF002000u, 0xFF003000u},
                              {0xFF000010u, 0xFF000020u, 0xFF000030u}};
// No part of the skin uses magenta, so a stretch that reads from a gap cannot match an expected
// colour.
const uint32_t kGap = 0xFFFF00FFu;

// A nine-colour skin with parts of 3 pixels and gaps of `gap` pixels filled with magenta.
Canvas* nine_source(int gap) {
  const int side = 9 + 2 * gap;
  Canvas* c = new Canvas(side, side, kGap);
  // Maps a coordinate to part 0, 1 or 2, or to -1 inside a gap. With gap 1 the side is 11: 0..2 is
  // part 0, 3 is a gap, 4..6 is part 1, 7 is a gap and 8..10 is part 2.
  auto region = [gap](int p) { return p < 3 ? 0 : (p >= 3 + gap && p < 6 + gap) ? 1 : p >= 6 + 2 * gap ? 2 : -1; };
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if (region(x) >= 0 && region(y) >= 0) c->px(x, y) = kNine[region(y)][region(x)];
  // GDI can select a bitmap into only one DC at a time, so the canvas lets go of it before the
  // handle is passed to a drawing function.
  c->unselect();
  return c;
}
}  // namespace

TEST(DrawFunc, Draw9SamplesEveryRegionAtSeveralSizes) {
  for (int gap : {0, 1})
    for (SIZE d : {SIZE{9, 9}, SIZE{20, 15}, SIZE{64, 40}, SIZE{7, 31}}) {
      // nine_source returns a canvas made with new, and the unique_ptr frees it after each size.
      std::unique_ptr<Canvas> src(nine_source(gap));
      // The canvas is 2 pixels larger on each side than the destination, which leaves a grey
      // border to show drawing outside the rectangle.
      Canvas out(d.cx + 4, d.cy + 4, 0xFF777777u);
      Draw9(out.dc, RECT{2, 2, 2 + d.cx, 2 + d.cy}, &src->bmp, nullptr, 3, 3, 3, 3, gap);
      // GDI may batch its calls, so they are flushed before the pixels are read straight from
      // memory.
      GdiFlush();
      // destination columns: 3 | d - 6 | 3
      const int xs[3][2] = {{2, 4}, {5, 2 + d.cx - 4}, {2 + d.cx - 3, 2 + d.cx - 1}};
      const int ys[3][2] = {{2, 4}, {5, 2 + d.cy - 4}, {2 + d.cy - 3, 2 + d.cy - 1}};
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
          for (int yi : {0, 1})
            for (int xi : {0, 1}) {
              // Each pair holds the first and last pixel of a part. For width 20 the middle runs
              // from 5 to 18 and the right part from 19 to 21; for width 7 the middle is the
              // single column 5.
              const int x = xs[c][xi], y = ys[r][yi];
              if (x >= 2 + d.cx || y >= 2 + d.cy || (c == 1 && d.cx <= 6) || (r == 1 && d.cy <= 6)) continue;
              EXPECT_EQ(kNine[r][c], out.px(x, y))
                  << "gap " << gap << " size " << d.cx << "x" << d.cy << " region " << r << c << " at " << x << ","
                  << y;
            }
      EXPECT_EQ(0xFF777777u, out.px(1, 1));  // outside the destination untouched
      EXPECT_EQ(0xFF777777u, out.px(2 + d.cx, 2 + d.cy));
      if (gap == 1 && d.cx == 64) drawtest::shot(out.bmp, "draw9_gap1_64x40");
    }
}

TEST(DrawFunc, Draw9WithTwentyFourBitSkinCopiesWithoutBlending) {
  // CreateBitmap without initial bits leaves the contents undefined, so the block below fills the
  // bitmap with blue.
  HBITMAP ddb = CreateBitmap(9, 9, 1, 24, nullptr);
  ASSERT_NE(nullptr, ddb);
  {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ddb);
    RECT all{0, 0, 9, 9};
    HBRUSH br = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &all, br);
    DeleteObject(br);
    // The bitmap has to leave this DC before Draw9 gets it, as it could not be selected into a
    // second one.
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  Canvas out(18, 18, 0xFF00FF00u);
  Draw9(out.dc, RECT{0, 0, 18, 18}, &ddb, nullptr, 3, 3, 3, 3, 0);
  GdiFlush();
  // GDI leaves alpha 0 in a 24-bit bitmap; blending would have kept the green background
  EXPECT_EQ(0x0000FFu, out.rgb(0, 0));
  EXPECT_EQ(0x0000FFu, out.rgb(9, 9));
  EXPECT_EQ(0x0000FFu, out.rgb(17, 17));
  DeleteObject(ddb);
}

TEST(DrawFunc, DrawH3WithoutFirstPartSkipsOnlyTheLastGap) {
  // source columns: 0..3 middle (blue), 4..5 gap (magenta), 6..7 last part (red)
  Canvas src(8, 2, 0xFF0000FFu);
  for (int y = 0; y < 2; ++y) {
    src.px(4, y) = src.px(5, y) = kGap;
    src.px(6, y) = src.px(7, y) = 0xFFFF0000u;
  }
  src.unselect();
  Canvas out(12, 2, 0xFF000000u);
  // The middle part is 8 - 2 - 2 = 4 source columns, stretched over 12 - 2 = 10 destination
  // columns. If the gap were not taken off, magenta would be stretched in with the blue.
  DrawH3(out.dc, RECT{0, 0, 12, 2}, &src.bmp, nullptr, 0, 2, 2);
  GdiFlush();
  for (int x = 0; x < 10; ++x) EXPECT_EQ(0xFF0000FFu, out.px(x, 1)) << x;
  EXPECT_EQ(0xFFFF0000u, out.px(10, 0));
  EXPECT_EQ(0xFFFF0000u, out.px(11, 1));
}

TEST(DrawFunc, DrawV3BottomComesFromTheSourcesLastRows) {
  Canvas src(2, 6, 0xFF00FF00u);  // top 2 red, middle 2 green, bottom 2 blue
  for (int x = 0; x < 2; ++x) {
    src.px(x, 0) = src.px(x, 1) = 0xFFFF0000u;
    src.px(x, 4) = src.px(x, 5) = 0xFF0000FFu;
  }
  src.unselect();
  Canvas out(2, 12, 0xFF000000u);
  // The 12 destination rows split into 2 | 8 | 2: the ends keep their height and only the green
  // middle is stretched, over rows 2 to 9.
  DrawV3(out.dc, RECT{0, 0, 2, 12}, &src.bmp, nullptr, 2, 2, 0);
  GdiFlush();
  EXPECT_EQ(0xFFFF0000u, out.px(0, 0));
  EXPECT_EQ(0xFFFF0000u, out.px(1, 1));
  for (int y = 2; y < 10; ++y) EXPECT_EQ(0xFF00FF00u, out.px(0, y)) << y;
  EXPECT_EQ(0xFF0000FFu, out.px(0, 10));
  EXPECT_EQ(0xFF0000FFu, out.px(1, 11));
}

TEST(DrawFunc, AlphaBlendExMinusOneUsesTheBitmapsSize) {
  Canvas src(3, 2, 0xFFFF0000u);
  src.unselect();
  Canvas out(10, 10, 0xFF000000u);
  // The width of -1 brings in the bitmap's own 3 x 2 size, so columns 1 to 3 and rows 1 to 2 are
  // painted.
  AlphaBlendEx(out.dc, 1, 1, -1, 8, &src.bmp, 0, 0, -1, -1, 255);
  GdiFlush();
  EXPECT_EQ(0xFF0000u, out.rgb(1, 1));
  EXPECT_EQ(0xFF0000u, out.rgb(3, 2));
  EXPECT_EQ(0u, out.rgb(4, 1));
  EXPECT_EQ(0u, out.rgb(1, 3));  // the given height 8 is ignored

  Canvas half(1, 1, 0xFF000000u);  // constant alpha blends a 32-bit skin
  AlphaBlendEx(half.dc, 0, 0, 1, 1, &src.bmp, 0, 0, 1, 1, 128);
  GdiFlush();
  // Red 255 at constant alpha 128 over black gives 255 x 128 / 255 = 128; the tolerance of 1
  // allows for rounding.
  EXPECT_NEAR((int)((half.px(0, 0) >> 16) & 0xFF), 128, 1);
}

TEST(DrawFunc, DownArrowCorners) {
  // 9 x 9, scale 0.5: n = 4 -> 5, m = 3; corners (2, 3), (7, 3), (4, 6)
  Canvas out(11, 11, 0xFF000000u);
  HBRUSH br = CreateSolidBrush(RGB(255, 255, 255));
  DrawDownArrow(out.dc, br, RECT{1, 1, 10, 10}, 0.5f, 0);
  DeleteObject(br);
  GdiFlush();
  drawtest::shot(out.bmp, "down_arrow_9x9");
  // The corners count from the rectangle's top left at (1, 1), hence the 1 + in each probe.
  EXPECT_EQ(0xFFFFFFu, out.rgb(1 + 2, 1 + 3));  // first corner
  EXPECT_EQ(0xFFFFFFu, out.rgb(1 + 5, 1 + 3));  // along the base toward the second corner
  EXPECT_EQ(0u, out.rgb(1 + 7, 1 + 3));         // region excludes the right edge
  EXPECT_EQ(0u, out.rgb(1 + 1, 1 + 3));
  EXPECT_EQ(0u, out.rgb(1 + 4, 1 + 2));         // above the base
  EXPECT_EQ(0xFFFFFFu, out.rgb(1 + 4, 1 + 4));  // centre column below the base
  EXPECT_EQ(0u, out.rgb(1 + 4, 1 + 6));         // tip row excluded
  // The left side runs from (2, 3) to (4, 6), so at row 5 it has moved to x = 2 + 2 x 2 / 3 = 3.3
  // and column 2 lies outside.
  EXPECT_EQ(0u, out.rgb(1 + 2, 1 + 5));         // narrows downwards
}

TEST(DrawFunc, ArrowsPointTheirWay) {
  // Fill count per row/column grows toward the base: compare the two ends.
  struct Case {
    void (*fn)(HDC, HBRUSH, const RECT&, float, int);
    bool vertical;
    bool base_first;  // base at the top/left
  } cases[] = {{DrawDownArrow, true, true}, {DrawUpArrow, true, false},
               {DrawRightArrow, false, true}, {DrawLeftArrow, false, false}};
  for (const Case& c : cases) {
    Canvas out(21, 21, 0xFF000000u);
    HBRUSH br = CreateSolidBrush(RGB(255, 255, 255));
    c.fn(out.dc, br, RECT{0, 0, 21, 21}, 0.6f, 0);
    DeleteObject(br);
    GdiFlush();
    std::vector<int> counts;
    for (int i = 0; i < 21; ++i) {
      int n = 0;
      // Vertical arrows are counted row by row and horizontal ones column by column. Empty lines
      // are dropped, so the first and last counts belong to the two ends of the arrow, wherever it
      // sits in the canvas.
      for (int j = 0; j < 21; ++j) n += (c.vertical ? out.rgb(j, i) : out.rgb(i, j)) ? 1 : 0;
      if (n) counts.push_back(n);
    }
    ASSERT_GE(counts.size(), 3u);
    if (c.base_first)
      EXPECT_GT(counts.front(), counts.back());
    else
      EXPECT_LT(counts.front(), counts.back());
  }
}

TEST(DrawFunc, TextSizes) {
  SIZE sz{5, 5};
  // Null text sets the size to zero in both functions, but GetTextSize returns 1 and GetTextSizeEx
  // returns 0. The cast picks the overload that takes a DC.
  EXPECT_EQ(1, GetTextSize(nullptr, (HDC) nullptr, sz));
  EXPECT_EQ(0, sz.cx);
  EXPECT_EQ(0, sz.cy);
  sz = {5, 5};
  EXPECT_EQ(0, GetTextSizeEx(nullptr, (HDC) nullptr, sz, 0));
  EXPECT_EQ(0, sz.cx);

  // Win32 has a CreateFontA too, so the namespace is spelled out.
  HFONT font = ZYNS::CreateFontA(-14, "宋体", 0);
  ASSERT_NE(nullptr, font);
  SIZE one{}, two{};
  ASSERT_TRUE(GetTextSize("ab", font, nullptr, one));
  ASSERT_TRUE(GetTextSize("abab", font, nullptr, two));
  EXPECT_GT(one.cx, 0);
  EXPECT_GT(two.cx, one.cx);
  // wrapping at a width narrower than the text adds lines
  SIZE flat{}, wrapped{};
  GetTextSizeEx("aaaa bbbb cccc dddd", font, nullptr, flat, 0);
  // A width of 0 sets no limit, so flat holds the unwrapped size, and half its width forces at
  // least one break.
  GetTextSizeEx("aaaa bbbb cccc dddd", font, nullptr, wrapped, flat.cx / 2);
  EXPECT_GT(wrapped.cy, flat.cy);
  EXPECT_LE(wrapped.cx, flat.cx / 2 + 1);
  EXPECT_GT(GetFontHeight(font), 0);
  EXPECT_EQ(0, GetFontHeight(nullptr));
  DeleteObject(font);
}

TEST(DrawFunc, CreateFontStyleBits) {
  struct Case {
    UINT style;
    LONG weight;
    BYTE italic, underline, strike;
  } cases[] = {{0, 100, 0, 0, 0}, {1, 100, 1, 0, 0}, {2, 100, 0, 1, 0}, {4, 700, 0, 0, 0}, {8, 100, 0, 0, 1},
               {15, 700, 1, 1, 1}};
  // The style is a set of bits: 1 italic, 2 underline, 4 bold and 8 strikeout. Without bit 4 the
  // weight is 100, with it 700, and 15 turns on all four.
  for (const Case& c : cases) {
    HFONT f = ZYNS::CreateFontA(-12, "Arial", c.style);
    ASSERT_NE(nullptr, f);
    LOGFONTA lf{};
    ASSERT_TRUE(GetObjectA(f, sizeof lf, &lf));
    EXPECT_EQ(c.weight, lf.lfWeight) << c.style;
    EXPECT_EQ(c.italic, lf.lfItalic) << c.style;
    EXPECT_EQ(c.underline, lf.lfUnderline) << c.style;
    EXPECT_EQ(c.strike, lf.lfStrikeOut) << c.style;
    EXPECT_EQ(GB2312_CHARSET, lf.lfCharSet);
    EXPECT_EQ(-12, lf.lfHeight);
    DeleteObject(f);
  }
}

TEST(DrawFunc, FormatTextTruncation) {
  HFONT font = ZYNS::CreateFontA(-12, "宋体", 0);
  std::vector<std::string> lines{"keep"};
  // The return value counts only the lines added, 3 here, while the vector holds 4 with "keep"
  // still in front. Two line feeds in a row yield an empty line.
  EXPECT_EQ(3, FormatTextTruncation("ab\n\ncd", 10000, font, lines));
  ASSERT_EQ(4u, lines.size());  // not cleared first
  EXPECT_EQ("ab", lines[1]);
  EXPECT_EQ("", lines[2]);
  EXPECT_EQ("cd", lines[3]);

  lines.clear();
  // A carriage return is dropped and does not break the line.
  EXPECT_EQ(1, FormatTextTruncation("a\rb", 10000, font, lines));
  EXPECT_EQ("ab", lines[0]);

  // a width of one wide character keeps each GBK pair together
  SIZE w{};
  GetTextSize("中", font, nullptr, w);
  lines.clear();
  EXPECT_EQ(3, FormatTextTruncation("中文字", w.cx, font, lines));
  EXPECT_EQ("中", lines[0]);
  EXPECT_EQ("字", lines[2]);

  // a character wider than the width first closes the empty line
  lines.clear();
  EXPECT_EQ(2, FormatTextTruncation("中", 1, font, lines));
  EXPECT_EQ("", lines[0]);
  EXPECT_EQ("中", lines[1]);
  DeleteObject(font);
}

TEST(DrawFunc, RotatePointInEveryQuadrant) {
  struct Case {
    int deg;
    double x, y, ex, ey;
  } cases[] = {
      {90, 20, 10, 10, 20},   // right of the centre
      {90, 0, 10, 10, 0},     // left of the centre
      {90, 10, 20, 0, 10},    // below, on the vertical through it
      {90, 10, 0, 20, 10},    // above, on the vertical
      {180, 0, 0, 20, 20},    // upper left
      {-90, 20, 20, 20, 0},
  };
  // y grows downwards, so a positive angle turns clockwise on the screen. With dx, dy measured
  // from the centre, 90 degrees maps them to (-dy, dx): (20, 10) has the offset (10, 0), which
  // becomes (0, 10), the point (10, 20).
  for (const Case& c : cases) {
    double x = c.x, y = c.y;
    RotatePoint(c.deg, 10.0, 10.0, x, y);
    EXPECT_NEAR(c.ex, x, 1e-4) << c.deg << " " << c.x << "," << c.y;
    EXPECT_NEAR(c.ey, y, 1e-4) << c.deg << " " << c.x << "," << c.y;
    POINT centre{10, 10}, p{(LONG)c.x, (LONG)c.y};
    RotatePoint(c.deg, &centre, &p);
    // The POINT form must hit the exact integers: a computed 19.9999 that was merely cut off would
    // give 19.
    EXPECT_EQ((LONG)c.ex, p.x);
    EXPECT_EQ((LONG)c.ey, p.y);
  }
  POINT centre{3, 3}, same{3, 3};
  // A point on the centre has no direction to turn from and must stay where it is.
  RotatePoint(90, &centre, &same);
  EXPECT_EQ(3, same.x);
  RotatePoint(90, &centre, nullptr);  // ignored
}

TEST(DrawFunc, RotateDcTurnsDrawing) {
  Canvas out(20, 20, 0xFF000000u);
  POINT centre{10, 10};
  // RotateDC returns the graphics mode it found, which RestoreRotatedDC needs to put the DC back.
  int mode = RotateDC(out.dc, 90, &centre);
  EXPECT_EQ(GM_COMPATIBLE, mode);
  // Relative to the centre the bar covers 2..8 across and -1..1 down; turned by 90 degrees it
  // covers x 9..11 and y 12..18, so (10, 15) is lit and (15, 10) stays black.
  RECT r{12, 9, 18, 11};  // a bar right of the centre turns below it
  HBRUSH br = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(out.dc, &r, br);
  // GDI refuses to go back to GM_COMPATIBLE while a world transform is set, so the transform must
  // be reset to identity before the mode.
  RestoreRotatedDC(out.dc, mode);
  RECT r2{0, 0, 2, 2};
  FillRect(out.dc, &r2, br);
  DeleteObject(br);
  GdiFlush();
  EXPECT_NE(0u, out.rgb(10, 15));
  EXPECT_EQ(0u, out.rgb(15, 10));
  EXPECT_NE(0u, out.rgb(0, 0));  // identity again
  EXPECT_EQ(GM_COMPATIBLE, GetGraphicsMode(out.dc));
}

TEST(DrawFunc, OpacityAndBrushColour) {
  // The factor is the share of the second colour, and fractions are cut off: 255 x 0.5 = 127.5
  // becomes 127. At 0 the first colour comes back unchanged.
  EXPECT_EQ(RGB(127, 0, 127), Opacity(RGB(255, 0, 0), RGB(0, 0, 255), 0.5f));
  EXPECT_EQ(RGB(10, 20, 30), Opacity(RGB(10, 20, 30), RGB(200, 200, 200), 0.0f));
  HBRUSH br = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_EQ(RGB(1, 2, 3), GetBrushColor(br));
  DeleteObject(br);
}

TEST(DrawFunc, MoveFlagDots) {
  Canvas out(20, 6, 0xFF000000u);
  CDC* dc = CDC::FromHandle(out.dc);
  DrawMoveFlag(dc, CRect(0, 0, 20, 6), TRUE, RGB(0, 0, 255), RGB(255, 255, 255), RGB(255, 0, 0), 3);
  GdiFlush();
  // dots at x = (20 - 12) / 2 = 4, 8, 12; y = 2
  for (int x : {4, 8, 12}) {
    // A dot covers (x, 2) to (x + 1, 3), and the red shadow reaches one pixel further right and
    // down.
    EXPECT_EQ(0xFFFFFFu, out.rgb(x, 2)) << x;
    EXPECT_EQ(0xFFFFFFu, out.rgb(x + 1, 3)) << x;
    EXPECT_EQ(0xFF0000u, out.rgb(x + 2, 4)) << x;  // shadow corner
  }
  EXPECT_EQ(0x0000FFu, out.rgb(0, 0));
  // A fourth dot would start at x = 16, so background here shows that the count of 3 is kept.
  EXPECT_EQ(0x0000FFu, out.rgb(16, 2));
}

TEST(DrawFunc, PieAndEllipse) {
  Canvas out(40, 40, 0xFF000000u);
  {
    // The inner block destroys the Graphics object before the pixels are read, so GDI+ has no
    // drawing left pending.
    Gdiplus::Graphics g(out.dc);
    DrawEllipse(RGB(0, 255, 0), CRect(0, 0, 41, 41), g);
    DrawPie(0, 90, RGB(255, 0, 0), RGB(255, 0, 0), CRect(0, 0, 40, 40), g);
  }
  GdiFlush();
  drawtest::shot(out.bmp, "pie_ellipse");
  // GDI+ measures angles clockwise from the x axis. The probes at 28 and 12 lie 8 pixels from the
  // centre on both axes, about 11.3 away and well inside the radius of 20; (1, 1) is about 26.9
  // away.
  EXPECT_EQ(0xFF0000u, out.rgb(28, 28));  // 0..90 degrees: lower right quarter
  EXPECT_EQ(0x00FF00u, out.rgb(12, 12));  // ellipse elsewhere
  EXPECT_EQ(0u, out.rgb(1, 1));           // outside the ellipse
}

TEST(DrawFunc, LinesFramesAndFills) {
  Canvas c(8, 6, 0xFF000000u);
  POINT a{1, 1}, b{5, 1};
  DrawLine(c.dc, &a, &b, RGB(255, 0, 0));
  RECT fill{1, 3, 4, 5};
  DrawFillRect(c.dc, &fill, RGB(0, 255, 0));
  GdiFlush();
  EXPECT_EQ(0xFF0000u, c.rgb(1, 1));
  EXPECT_EQ(0xFF0000u, c.rgb(4, 1));
  EXPECT_EQ(0u, c.rgb(5, 1));  // the end point is not drawn
  EXPECT_EQ(0x00FF00u, c.rgb(3, 4));
  EXPECT_EQ(0u, c.rgb(4, 4));  // right and bottom excluded

  Canvas f(8, 8, 0xFF000000u);
  // The right and bottom edges are exclusive, so the border runs along 1 and 5 and leaves 6
  // untouched.
  RECT r{1, 1, 6, 6};
  DrawFrame(f.dc, &r, RGB(0, 0, 255));
  GdiFlush();
  for (POINT p : {POINT{1, 1}, POINT{5, 1}, POINT{1, 5}, POINT{5, 5}, POINT{3, 1}}) EXPECT_EQ(0x0000FFu, f.rgb(p.x, p.y));
  EXPECT_EQ(0u, f.rgb(3, 3));  // inside untouched
  EXPECT_EQ(0u, f.rgb(6, 6));

  // the pen form: the same square border, and the DC's pen is given back
  Canvas g(8, 8, 0xFF000000u);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
  HGDIOBJ before = GetCurrentObject(g.dc, OBJ_PEN);
  DrawFrame(g.dc, &r, pen);
  GdiFlush();
  EXPECT_EQ(before, GetCurrentObject(g.dc, OBJ_PEN));
  for (POINT p : {POINT{1, 1}, POINT{5, 1}, POINT{1, 5}, POINT{5, 5}, POINT{1, 3}, POINT{5, 3}})
    EXPECT_EQ(0xFFFF00u, g.rgb(p.x, p.y)) << p.x << "," << p.y;
  EXPECT_EQ(0u, g.rgb(3, 3));
  EXPECT_EQ(0u, g.rgb(6, 5));
  // The caller still owns the pen after DrawFrame. It can be deleted here because it is no longer
  // selected into the DC.
  DeleteObject(pen);
}

TEST(DrawFunc, DrawTextRestoresTheDc) {
  Canvas c(60, 20, 0xFF000000u);
  HFONT font = ZYNS::CreateFontA(-14, "宋体", 0);
  HGDIOBJ old_font = GetCurrentObject(c.dc, OBJ_FONT);
  // The colour, mode and background set here differ from what the text is drawn with, so a value
  // that DrawTextA failed to restore would show.
  SetTextColor(c.dc, RGB(1, 2, 3));
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(0, 0, 200));
  RECT r{0, 0, 60, 20};
  ZYNS::DrawTextA(c.dc, "HH", &r, RGB(255, 255, 255), font, DT_LEFT | DT_TOP | DT_SINGLELINE);
  GdiFlush();
  EXPECT_EQ(old_font, GetCurrentObject(c.dc, OBJ_FONT));
  EXPECT_EQ(RGB(1, 2, 3), GetTextColor(c.dc));
  EXPECT_EQ(OPAQUE, GetBkMode(c.dc));
  int lit = 0, boxed = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) {
      uint32_t p = c.rgb(x, y);
      // White text has both red and blue high, while the blue background colour has no red and
      // cannot be counted as text.
      if ((p & 0xFF) > 128 && ((p >> 16) & 0xFF) > 128) ++lit;
      if (p == 0x0000C8u) ++boxed;  // the DC's background colour
    }
  EXPECT_GT(lit, 4);     // white text was drawn
  EXPECT_EQ(0, boxed);   // on a transparent background
  EXPECT_EQ(0u, c.rgb(59, 19));
  DeleteObject(font);
}
