// Pixel rules of GDI drawing on 32-bit DIBs.
#include <algorithm>
#include <functional>
#include <vector>

#include "gdi_test_util.h"

// Draws with GDI calls on small 32-bit surfaces and checks which pixels change and to what value,
// from lines, raster operations and block transfers to regions, clipping, DC rules and shapes. A
// test usually builds a Canvas, draws through its dc and reads back either px, the whole 32-bit
// value with its top byte, or rgb, the colour alone. Colours go in as COLORREF with red in the low
// byte and come out as pixels with blue there, so RGB(255, 0, 0) is expected as 0xFF0000. The
// known-fill test at the end also turns the global fast-blit switch off for a reference run, and
// has to turn it on again.
TEST(GdiLines, LineExcludesLastPixel) {
  Canvas c(10, 10, true, 0x00FFFFFF);
  MoveToEx(c.dc, 1, 1, nullptr);
  LineTo(c.dc, 5, 1);
  EXPECT_EQ(c.rgb(1, 1), 0u);
  EXPECT_EQ(c.rgb(4, 1), 0u);
  EXPECT_EQ(c.rgb(5, 1), 0xFFFFFFu) << "last pixel must stay";
  POINT cur;
  GetCurrentPositionEx(c.dc, &cur);
  // The current position moves to the end point although that pixel was not painted, so a
  // following LineTo starts there and chained lines paint each joint once.
  EXPECT_EQ(cur.x, 5);
  // vertical and diagonal as well
  MoveToEx(c.dc, 8, 2, nullptr);
  LineTo(c.dc, 8, 6);
  EXPECT_EQ(c.rgb(8, 5), 0u);
  EXPECT_EQ(c.rgb(8, 6), 0xFFFFFFu);
  MoveToEx(c.dc, 0, 9, nullptr);
  // The diagonal goes one column right and one row up at a time: (0, 9), (1, 8), (2, 7). The next
  // pixel, (3, 6), is the end point and stays white.
  LineTo(c.dc, 3, 6);
  EXPECT_EQ(c.rgb(2, 7), 0u);
  EXPECT_EQ(c.rgb(3, 6), 0xFFFFFFu);
}

TEST(GdiLines, Polyline10kPointsClippedToSurface) {
  Canvas c(64, 64, false, 0);
  std::vector<POINT> pts;
  // Both coordinates run from -50 to 149 while the surface is 0 to 63, so many vertices lie
  // outside it: i = 0 gives (-50, -50) and i = 10 gives (20, 80). Segments between them have to be
  // cut at the edges, since a write at an unclipped position would land outside the bitmap's
  // memory.
  for (int i = 0; i < 10000; ++i) pts.push_back({(i * 7) % 200 - 50, (i * 13) % 200 - 50});
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ o = SelectObject(c.dc, pen);
  EXPECT_TRUE(Polyline(c.dc, pts.data(), (int)pts.size()));
  SelectObject(c.dc, o);
  DeleteObject(pen);
  int red = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) red += c.rgb(x, y) == 0xFF0000u;
  // A lower bound is enough here: it shows that the visible parts are drawn, and that the polyline
  // is not dropped because points of it lie outside.
  EXPECT_GT(red, 100);
}

TEST(GdiRects, FrameRectStaysInside) {
  Canvas c(10, 10, true, 0x00FFFFFF);
  HBRUSH br = CreateSolidBrush(RGB(0, 0, 255));
  // Right and bottom are exclusive, so the frame covers columns 2 to 5 and rows 2 to 6.
  RECT r{2, 2, 6, 7};
  FrameRect(c.dc, &r, br);
  DeleteObject(br);
  EXPECT_EQ(c.rgb(2, 2), 0x0000FFu);
  EXPECT_EQ(c.rgb(5, 6), 0x0000FFu);  // right-1, bottom-1
  EXPECT_EQ(c.rgb(6, 6), 0xFFFFFFu);
  EXPECT_EQ(c.rgb(5, 7), 0xFFFFFFu);
  EXPECT_EQ(c.rgb(3, 3), 0xFFFFFFu);  // interior untouched
}

TEST(GdiRects, FillRectLeavesAlphaZeroAndExcludesRightBottom) {
  // The background starts with 0xFF in the top byte so that the fill's zero there can be told from
  // a byte left alone.
  Canvas c(8, 8, false, 0xFF102030u);
  // As a COLORREF this is 0x001E140A. The pixel holds the channels the other way round,
  // 0x000A141E, and unequal channels make a wrong order show.
  HBRUSH br = CreateSolidBrush(RGB(10, 20, 30));
  RECT r{1, 1, 4, 3};
  EXPECT_TRUE(FillRect(c.dc, &r, br));
  DeleteObject(br);
  EXPECT_EQ(c.px(1, 1), 0x000A141Eu);  // alpha 0, bytes B G R
  EXPECT_EQ(c.px(3, 2), 0x000A141Eu);
  EXPECT_EQ(c.px(4, 2), 0xFF102030u);
  EXPECT_EQ(c.px(3, 3), 0xFF102030u);
}

TEST(GdiRects, RectangleWithPenAndBrush) {
  Canvas c(10, 10, true, 0x00FFFFFF);
  HBRUSH br = CreateSolidBrush(RGB(0, 255, 0));
  HGDIOBJ ob = SelectObject(c.dc, br);
  // No pen was selected, so the outline comes from the DC's default black pen. The shape covers
  // columns 1 to 5 and rows 1 to 4, outline included, which leaves columns 2 to 4 and rows 2 to 3
  // to the brush.
  Rectangle(c.dc, 1, 1, 6, 5);
  SelectObject(c.dc, ob);
  DeleteObject(br);
  EXPECT_EQ(c.rgb(1, 1), 0u);         // black pen outline
  EXPECT_EQ(c.rgb(5, 4), 0u);
  EXPECT_EQ(c.rgb(6, 4), 0xFFFFFFu);
  EXPECT_EQ(c.rgb(2, 2), 0x00FF00u);  // brush inside
  EXPECT_EQ(c.rgb(4, 3), 0x00FF00u);
}

TEST(GdiRop, XorTwiceRestoresAndIsBitwise) {
  Canvas c(16, 4, true, 0xFF336699u);
  // One pixel gets another colour and another top byte, so the test sees that the result depends
  // on each pixel's own value.
  c.px(3, 1) = 0x80123456u;
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0xF0, 0x0F, 0xAA));
  HGDIOBJ o = SelectObject(c.dc, pen);
  SetROP2(c.dc, R2_XORPEN);
  MoveToEx(c.dc, 0, 1, nullptr);
  LineTo(c.dc, 16, 1);
  // COLORREF 0xAA0FF0 is pixel 0xF00FAA
  EXPECT_EQ(c.px(0, 1), 0xFF336699u ^ 0x00F00FAAu);
  // 0x80123456 ^ 0x00F00FAA is 0x80E23BFC: the pen's top byte is zero, so XOR keeps the 0x80. That
  // is what lets the second pass bring back all 32 bits.
  EXPECT_EQ(c.px(3, 1), 0x80123456u ^ 0x00F00FAAu);
  MoveToEx(c.dc, 0, 1, nullptr);
  LineTo(c.dc, 16, 1);
  EXPECT_EQ(c.px(0, 1), 0xFF336699u);
  EXPECT_EQ(c.px(3, 1), 0x80123456u);
  SelectObject(c.dc, o);
  DeleteObject(pen);
}

TEST(GdiRop, Rop2Table) {
  // The operation works on all 32 bits with the pen as 0x0000FF00, so the top byte takes part.
  // R2_MASKPEN gives 0xFF0F0F0F & 0x0000FF00 = 0x00000F00 and loses it, R2_NOT turns 0xFF into
  // 0x00, and R2_MERGEPEN keeps it.
  struct Case { int rop; uint32_t expect; } cases[] = {
      {R2_COPYPEN, 0x0000FF00u}, {R2_NOT, ~0xFF0F0F0Fu}, {R2_NOTXORPEN, ~(0xFF0F0F0Fu ^ 0x0000FF00u)},
      {R2_XORPEN, 0xFF0F0F0Fu ^ 0x0000FF00u}, {R2_MERGEPEN, 0xFF0FFF0Fu}, {R2_MASKPEN, 0x00000F00u},
      {R2_NOP, 0xFF0F0F0Fu}, {R2_BLACK, 0u}};
  for (auto& cs : cases) {
    // Each operation starts from a new surface, because the expected values are worked out from
    // 0xFF0F0F0F and not from the previous result.
    Canvas c(4, 1, true, 0xFF0F0F0Fu);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    HGDIOBJ o = SelectObject(c.dc, pen);
    SetROP2(c.dc, cs.rop);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 4, 0);
    EXPECT_EQ(c.px(1, 0), cs.expect) << "rop " << cs.rop;
    SelectObject(c.dc, o);
    DeleteObject(pen);
  }
}

TEST(GdiRop, PatBltRops) {
  // The destination is green so that the operations differ: PATINVERT with the red brush gives
  // 0x00FF00 ^ 0xFF0000 = 0xFFFF00, while DSTINVERT ignores the brush and gives 0xFF00FF.
  Canvas c(4, 4, true, 0xFF00FF00u);
  HBRUSH br = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ o = SelectObject(c.dc, br);
  EXPECT_TRUE(PatBlt(c.dc, 0, 0, 1, 1, PATCOPY));
  EXPECT_TRUE(PatBlt(c.dc, 1, 0, 1, 1, PATINVERT));
  EXPECT_TRUE(PatBlt(c.dc, 2, 0, 1, 1, DSTINVERT));
  EXPECT_TRUE(PatBlt(c.dc, 3, 0, 1, 1, WHITENESS));
  EXPECT_TRUE(PatBlt(c.dc, 0, 1, 1, 1, BLACKNESS));
  // The refused call aims at the pixel that BLACKNESS has just written, which must still be black
  // when it is read below.
  EXPECT_FALSE(PatBlt(c.dc, 0, 1, 1, 1, SRCCOPY));  // needs a source
  EXPECT_EQ(c.rgb(0, 0), 0xFF0000u);
  EXPECT_EQ(c.rgb(1, 0), 0xFFFF00u);
  EXPECT_EQ(c.rgb(2, 0), 0xFF00FFu);
  EXPECT_EQ(c.rgb(3, 0), 0xFFFFFFu);
  EXPECT_EQ(c.rgb(0, 1), 0u);
  // PATINVERT twice restores
  PatBlt(c.dc, 1, 0, 1, 1, PATINVERT);
  EXPECT_EQ(c.rgb(1, 0), 0x00FF00u);
  SelectObject(c.dc, o);
  DeleteObject(br);
}

TEST(GdiBlt, BitBltRops) {
  Canvas src(2, 1, true), dst(2, 5, true);
  src.px(0, 0) = 0x80F0F000u;
  src.px(1, 0) = 0x000000FFu;
  // The operations are bitwise over the whole pixel, top byte included. SRCINVERT, for example,
  // gives 0x80F0F000 ^ 0x00F0F0F0 = 0x800000F0. Each case has its own row of the destination.
  struct Case { DWORD rop; uint32_t d0, expect0; } cases[] = {
      {SRCCOPY, 0xFF123456u, 0x80F0F000u},
      {SRCAND, 0xFFFF00FFu, 0x80F00000u},
      {SRCPAINT, 0x000000FFu, 0x80F0F0FFu},
      {SRCINVERT, 0x00F0F0F0u, 0x800000F0u},
      {NOTSRCCOPY, 0, ~0x80F0F000u},
  };
  int row = 0;
  for (auto& cs : cases) {
    dst.px(0, row) = cs.d0;
    EXPECT_TRUE(BitBlt(dst.dc, 0, row, 1, 1, src.dc, 0, 0, cs.rop));
    EXPECT_EQ(dst.px(0, row), cs.expect0) << std::hex << cs.rop;
    ++row;
  }
}

TEST(GdiBlt, BitBltOverlappingSameBitmap) {
  Canvas c(6, 1, true);
  for (int i = 0; i < 6; ++i) c.px(i, 0) = (uint32_t)i;
  // Source and destination overlap by four pixels. A plain copy from left to right would read
  // pixels it had already overwritten and spread the 0 along the row; the right result is 0, 0, 1,
  // 2, 3, 4.
  BitBlt(c.dc, 1, 0, 5, 1, c.dc, 0, 0, SRCCOPY);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(c.px(i, 0), (uint32_t)(i - 1));
}

TEST(GdiBlt, AlphaBlendPremultiplied) {
  Canvas src(1, 1, true), dst(2, 1, true, 0x00000000u);
  // Red 200 is larger than alpha 128, which a properly premultiplied pixel never has. Over an
  // empty destination the value comes through unchanged.
  src.px(0, 0) = 0x80C80000u;  // red 200 premultiplied at alpha 128
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, bf));
  EXPECT_EQ(dst.px(0, 0), 0x80C80000u);
  // over white: 200 + 255 * 127 / 255
  dst.px(1, 0) = 0xFFFFFFFFu;
  ASSERT_TRUE(AlphaBlend(dst.dc, 1, 0, 1, 1, src.dc, 0, 0, 1, 1, bf));
  // Green and blue are 0 + 127 = 0x7F and alpha is 128 + 127 = 255. Red would be 200 + 127 = 327,
  // so it has to stop at 255 and must not wrap round or carry into the alpha byte.
  EXPECT_EQ(dst.px(1, 0), 0xFFFF7F7Fu);
  // constant alpha 128 halves the source
  dst.px(0, 0) = 0;
  BLENDFUNCTION half{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};
  AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, half);
  // The constant alpha scales colour and alpha alike: 200 * 128 / 255 is 100, and 128 * 128 / 255
  // is 64.
  EXPECT_EQ((dst.px(0, 0) >> 16) & 0xFF, 100u);
  EXPECT_EQ(dst.px(0, 0) >> 24, 64u);
}

TEST(GdiBlt, AlphaBlendRejectsSourceOutsideBitmap) {
  Canvas src(4, 4, true), dst(8, 8, true);
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // A source rectangle that leaves the 4 x 4 bitmap, past its end or before its start, makes the
  // call fail instead of being clipped. The destination size is not the limit: stretching the
  // whole source to 8 x 8 succeeds.
  EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 5, 5, src.dc, 0, 0, 5, 5, bf));
  EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 4, 4, src.dc, -1, 0, 4, 4, bf));
  EXPECT_TRUE(AlphaBlend(dst.dc, 0, 0, 8, 8, src.dc, 0, 0, 4, 4, bf));
}

TEST(GdiBlt, StretchBltHalftoneSizeAndAverage) {
  Canvas src(4, 4, false), dst(8, 8, true, 0xFF0000FFu);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.px(x, y) = ((x + y) % 2) ? 0x00FFFFFFu : 0;
  SetStretchBltMode(dst.dc, HALFTONE);
  // Each target pixel averages a 2 x 2 block of two black and two white pixels, which is 127.5 and
  // comes out as 0x80. Picking a single source pixel would give pure black or white.
  ASSERT_TRUE(StretchBlt(dst.dc, 1, 1, 2, 2, src.dc, 0, 0, 4, 4, SRCCOPY));
  // a checkerboard shrunk to half is grey, and only the 2x2 target changes
  EXPECT_EQ(dst.rgb(1, 1), 0x808080u);
  EXPECT_EQ(dst.rgb(2, 2), 0x808080u);
  EXPECT_EQ(dst.rgb(3, 3), 0x0000FFu);
  EXPECT_EQ(dst.rgb(0, 0), 0x0000FFu);
  // enlarging keeps the size too
  SetStretchBltMode(dst.dc, COLORONCOLOR);
  // At twice the size, target (x, y) takes source (x / 2, y / 2): (1, 1) reads the black (0, 0),
  // (2, 0) reads the white (1, 0) and (7, 7) reads the black (3, 3).
  StretchBlt(dst.dc, 0, 0, 8, 8, src.dc, 0, 0, 4, 4, SRCCOPY);
  EXPECT_EQ(dst.rgb(0, 0), 0u);
  EXPECT_EQ(dst.rgb(1, 1), 0u);
  EXPECT_EQ(dst.rgb(2, 0), 0xFFFFFFu);
  EXPECT_EQ(dst.rgb(7, 7), 0u);
}

TEST(GdiBlt, TransparentBltSkipsKey) {
  Canvas src(2, 1, true), dst(2, 1, true, 0x00112233u);
  src.px(0, 0) = 0x00FF00FFu;
  src.px(1, 0) = 0x00000001u;
  // Magenta has the same value as a COLORREF and as a pixel, so this checks the skipping of the
  // key and not the byte order.
  EXPECT_TRUE(TransparentBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, RGB(255, 0, 255)));
  EXPECT_EQ(dst.px(0, 0), 0x00112233u);
  EXPECT_EQ(dst.px(1, 0), 0x00000001u);
}

TEST(GdiBlt, GradientFillHorizontal) {
  Canvas c(5, 2, true);
  // Vertex colours have 16 bits a channel, with the 8-bit value in the high byte. Column 2 of 4 is
  // halfway: 0xFF00 * 2 / 4 = 0x7F80, whose high byte is 0x7F.
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {4, 2, 0xFF00, 0, 0, 0}};
  GRADIENT_RECT gr{0, 1};
  ASSERT_TRUE(GradientFill(c.dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(c.rgb(0, 0), 0u);
  EXPECT_EQ((c.rgb(2, 1) >> 16) & 0xFF, 0x7Fu);
  EXPECT_EQ(c.rgb(4, 0), 0u);  // right edge excluded
}

TEST(GdiClip, RegionClipsDrawing) {
  Canvas c(10, 10, true, 0);
  HRGN r1 = CreateRectRgn(0, 0, 5, 5), r2 = CreateRectRgn(3, 3, 8, 8);
  // CombineRgn writes into a region that already exists, so an empty one is made first to receive
  // the result.
  HRGN both = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(both, r1, r2, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(SelectClipRgn(c.dc, both), COMPLEXREGION);
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 8);
  HBRUSH br = CreateSolidBrush(RGB(255, 255, 255));
  RECT all{0, 0, 10, 10};
  FillRect(c.dc, &all, br);
  EXPECT_EQ(c.rgb(1, 1), 0xFFFFFFu);
  EXPECT_EQ(c.rgb(7, 7), 0xFFFFFFu);
  // (7, 1) and (1, 7) lie inside the bounding box of the two squares but in neither square. They
  // stay black only if the fill follows the region itself and not its box.
  EXPECT_EQ(c.rgb(7, 1), 0u);
  EXPECT_EQ(c.rgb(1, 7), 0u);
  EXPECT_EQ(c.rgb(8, 8), 0u);
  // ExcludeClipRect and IntersectClipRect work on top, SaveDC/RestoreDC bring it back
  int s = SaveDC(c.dc);
  ExcludeClipRect(c.dc, 0, 0, 2, 2);
  IntersectClipRect(c.dc, 0, 0, 4, 4);
  // What is left is the 4 x 4 square without its 2 x 2 corner, an L shape, so the result is still
  // complex although its box is simple.
  EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.right, 4);
  RestoreDC(c.dc, s);
  GetClipBox(c.dc, &box);
  EXPECT_EQ(box.right, 8);
  SelectClipRgn(c.dc, nullptr);
  // With no clip region the box is the whole 10 x 10 surface.
  EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 10);
  DeleteObject(br);
  DeleteObject(r1);
  DeleteObject(r2);
  DeleteObject(both);
}

TEST(GdiRegion, RectanglesIntersect) {
  struct Case {
    RECT a, b;
    int result;
    RECT box;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 15, 15}, SIMPLEREGION, {5, 5, 10, 10}},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, NULLREGION, {0, 0, 0, 0}},   // touching
      {{0, 0, 10, 10}, {20, 20, 30, 30}, NULLREGION, {0, 0, 0, 0}},  // apart
      {{0, 0, 10, 10}, {2, 3, 4, 5}, SIMPLEREGION, {2, 3, 4, 5}},    // inside
      {{0, 0, 10, 10}, {0, 0, 0, 0}, NULLREGION, {0, 0, 0, 0}},      // empty
  };
  for (const Case& c : cases) {
    HRGN a = CreateRectRgnIndirect(&c.a), b = CreateRectRgnIndirect(&c.b), d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, RGN_AND), c.result) << c.b.left;
    // An intersection does not depend on the order of its operands, so each pair is tried both
    // ways round.
    EXPECT_EQ(CombineRgn(d, b, a, RGN_AND), c.result) << c.b.left;
    RECT box;
    GetRgnBox(d, &box);
    // For an empty result the box must be all zeros, also for rectangles that share the edge x =
    // 10, because right edges are exclusive.
    EXPECT_TRUE(box.left == c.box.left && box.top == c.box.top && box.right == c.box.right && box.bottom == c.box.bottom) << c.b.left << ": " << box.left << "," << box.top << "," << box.right << "," << box.bottom;
    for (HRGN h : {a, b, d}) DeleteObject(h);
  }
}

TEST(GdiRegion, CombineAndQueries) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
  // The points are chosen to tell the modes apart. (12, 2) is in the bounding box of the union but
  // in neither square, (6, 6) is in both and so drops out of the XOR, and (2, 7) is in a alone and
  // so stays in the difference.
  struct Case { int mode; int result; POINT in, out; } cases[] = {
      {RGN_AND, SIMPLEREGION, {6, 6}, {2, 2}},
      {RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}},
      {RGN_XOR, COMPLEXREGION, {2, 2}, {6, 6}},
      {RGN_DIFF, COMPLEXREGION, {2, 7}, {7, 7}},
  };
  for (auto& cs : cases) {
    EXPECT_EQ(CombineRgn(d, a, b, cs.mode), cs.result) << cs.mode;
    EXPECT_TRUE(PtInRegion(d, cs.in.x, cs.in.y)) << cs.mode;
    EXPECT_FALSE(PtInRegion(d, cs.out.x, cs.out.y)) << cs.mode;
  }
  // OffsetRgn changes the region in place: a is now (3, 4) to (13, 14), and the checks below use
  // the moved one.
  EXPECT_EQ(OffsetRgn(a, 3, 4), SIMPLEREGION);
  RECT box;
  GetRgnBox(a, &box);
  EXPECT_EQ(box.left, 3);
  EXPECT_EQ(box.bottom, 14);
  EXPECT_FALSE(PtInRegion(a, 13, 5));  // right edge excluded
  // A value that is no region handle has to be reported as ERROR, not followed as a pointer.
  EXPECT_EQ(CombineRgn(d, a, (HRGN)(uintptr_t)0x1234, RGN_AND), ERROR);
  // The long side runs along x + y = 10, so (1, 1) is inside and (8, 8) is well beyond it.
  POINT tri[3] = {{0, 0}, {10, 0}, {0, 10}};
  HRGN p = CreatePolygonRgn(tri, 3, ALTERNATE);
  EXPECT_TRUE(PtInRegion(p, 1, 1));
  EXPECT_FALSE(PtInRegion(p, 8, 8));
  // The corner ellipse is 10 wide and 10 high, which rounds off 5 pixels at each corner. (0, 0) is
  // therefore cut away, while (10, 0) lies on the straight part of the top edge.
  HRGN rr = CreateRoundRectRgn(0, 0, 20, 20, 10, 10);
  EXPECT_FALSE(PtInRegion(rr, 0, 0));
  EXPECT_TRUE(PtInRegion(rr, 10, 0));
  EXPECT_TRUE(PtInRegion(rr, 10, 10));
  for (HRGN h : {a, b, d, p, rr}) DeleteObject(h);
}

TEST(GdiRegion, FillAndFrameRgn) {
  Canvas c(10, 10, true, 0);
  HRGN r = CreateRectRgn(2, 2, 8, 8);
  HBRUSH br = CreateSolidBrush(RGB(255, 0, 0));
  EXPECT_TRUE(FrameRgn(c.dc, r, br, 1, 1));
  EXPECT_EQ(c.rgb(2, 2), 0xFF0000u);
  EXPECT_EQ(c.rgb(7, 7), 0xFF0000u);
  EXPECT_EQ(c.rgb(3, 3), 0u);
  EXPECT_TRUE(FillRgn(c.dc, r, br));
  EXPECT_EQ(c.rgb(3, 3), 0xFF0000u);
  EXPECT_EQ(c.rgb(8, 8), 0u);
  DeleteObject(br);
  DeleteObject(r);
}

TEST(GdiDc, ViewportOriginAndSurfaceDc) {
  Canvas c(20, 20, true, 0);
  SetViewportOrgEx(c.dc, 5, 5, nullptr);
  SetPixel(c.dc, 0, 0, RGB(1, 2, 3));
  EXPECT_EQ(c.rgb(5, 5), 0x010203u);
  // GetPixel maps its point through the same origin as SetPixel, so logical (0, 0) finds the pixel
  // that the surface holds at (5, 5).
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(1, 2, 3));
  SetViewportOrgEx(c.dc, 0, 0, nullptr);
  // a child-window style DC: origin (10, 10), visible 10..15
  HDC s = plat::gdi_create_surface_dc(c.bmp, POINT{10, 10}, RECT{10, 10, 15, 15});
  ASSERT_TRUE(s);
  HBRUSH br = CreateSolidBrush(RGB(0, 0, 255));
  // The rectangle reaches far beyond the surface on all sides, so the painted area is decided by
  // the clip alone.
  RECT all{-100, -100, 100, 100};
  FillRect(s, &all, br);
  EXPECT_EQ(c.rgb(10, 10), 0x0000FFu);
  EXPECT_EQ(c.rgb(14, 14), 0x0000FFu);
  EXPECT_EQ(c.rgb(15, 15), 0u);
  EXPECT_EQ(c.rgb(9, 9), 0u);
  RECT box;
  GetClipBox(s, &box);
  // The visible rectangle was given in bitmap coordinates but the clip box is relative to the DC's
  // origin: 10 to 15 becomes 0 to 5.
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 5);
  // selecting a clip region cannot widen the visible area
  HRGN big = CreateRectRgn(-50, -50, 50, 50);
  SelectClipRgn(s, big);
  GetClipBox(s, &box);
  EXPECT_EQ(box.right, 5);
  // a new visible area, then a new origin as well: it clips to the new ones
  struct Base { POINT origin; RECT vis; POINT in, out; LONG box_right, box_bottom; } bases[] = {
      {{10, 10}, {10, 12, 13, 18}, {12, 17}, {11, 11}, 3, 8},
      {{2, 2}, {2, 2, 6, 8}, {5, 7}, {12, 12}, 4, 6},
  };
  for (const Base& b : bases) {
    ASSERT_TRUE(plat::gdi_set_surface_dc_base(s, b.origin, b.vis));
    // The surface is cleared through its memory, because a fill through the DC would be cut by the
    // very clip under test.
    for (int i = 0; i < c.w * c.h; ++i) c.bits[i] = 0;
    FillRect(s, &all, br);
    EXPECT_EQ(c.rgb(b.in.x, b.in.y), 0x0000FFu) << b.origin.x;
    EXPECT_EQ(c.rgb(b.out.x, b.out.y), 0u) << b.origin.x;
    EXPECT_EQ(c.rgb(b.vis.right, b.vis.bottom - 1), 0u) << b.origin.x;
    GetClipBox(s, &box);
    EXPECT_EQ(box.right, b.box_right);
    EXPECT_EQ(box.bottom, b.box_bottom);
  }
  EXPECT_EQ(plat::gdi_dc_bitmap(s), c.bmp);
  DeleteObject(big);
  DeleteObject(br);
  DeleteDC(s);
}

// A memory bitmap filled whole before each drawing and handed over to a window's bitmap
// gets that bitmap's memory back: each fill leaves nothing of earlier drawings, also of what
// was drawn into the window's bitmap while it held that memory.
TEST(GdiDc, FillsOfHandedMemoryLeaveNothingOfEarlierDrawings) {
  // (the larger one is memory of more than a huge page)
  for (SIZE size : {SIZE{48, 30}, SIZE{1100, 520}}) {
    SCOPED_TRACE(size.cx);
    const int W = size.cx, H = size.cy;
    void* bits = nullptr;
    HBITMAP window = plat::gdi_create_dib32(W, H, true, &bits);
    HDC surface = plat::gdi_create_surface_dc(window, POINT{0, 0}, RECT{0, 0, W, H});
    ASSERT_TRUE(surface);
    // One drawing: a fill of the whole bitmap, then content that depends on n. Frames and their
    // reference images both come from it, so any difference is due to the memory's history.
    auto draw = [&](HDC dc, int n) {
      SetBkColor(dc, RGB(10, 20, 30));
      RECT all{0, 0, W, H};
      // With a length of 0 no glyph is drawn, and ETO_OPAQUE fills the rectangle with the
      // background colour. This is the whole fill that has to wipe out whatever the memory held.
      ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &all, "", 0, nullptr);
      if (n < 0) {  // more separate writes than are kept apart
        // The first 8200 fills hit the same pixel (0, 0), and the last hundred are scattered over
        // the bitmap: at 48 x 30, i = 8200 goes to (40, 11). The scattered ones are what a later
        // fill would miss if it cleaned up only the writes it had recorded.
        for (int i = 0; i < 8300; ++i) {
          int x = i < 8200 ? 0 : i % W, y = i < 8200 ? 0 : 1 + i % H;
          RECT p{x, y, x + 1, y + 1};
          FillRect(dc, &p, (HBRUSH)GetStockObject(GRAY_BRUSH));
        }
        return;
      }
      // The mark moves right and the text moves left as n grows, so leftovers of another frame do
      // not hide under the current one. Frame 17 has its mark at (17, 8) to (21, 11) and its text
      // at x = 13.
      RECT mark{n, n / 2, n + 4, n / 2 + 3};
      FillRect(dc, &mark, (HBRUSH)GetStockObject(WHITE_BRUSH));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(255, 255, 0));
      TextOutA(dc, 30 - n, 16, "Ag", 2);
    };
    auto pixels = [&](HDC dc, HBITMAP b) {
      std::vector<uint32_t> px((size_t)W * H);
      BITMAPINFO bi{};
      // The negative height asks for rows from the top down, so both sides of a comparison have
      // the same layout.
      bi.bmiHeader = {sizeof(BITMAPINFOHEADER), W, -H, 1, 32, BI_RGB};
      GetDIBits(dc, b, 0, H, px.data(), &bi, DIB_RGB_COLORS);
      return px;
    };
    // The reference image is drawn on a newly created bitmap that has been through no handover.
    auto expected = [&](int n) {
      HDC dc = CreateCompatibleDC(nullptr);
      HBITMAP b = CreateCompatibleBitmap(nullptr, W, H);
      HGDIOBJ old = SelectObject(dc, b);
      draw(dc, n);
      std::vector<uint32_t> px = pixels(dc, b);
      SelectObject(dc, old);
      DeleteObject(b);
      DeleteDC(dc);
      return px;
    };
    HDC pic = CreateCompatibleDC(nullptr);
    HBITMAP pic_bmp = CreateCompatibleBitmap(nullptr, W, H);
    HGDIOBJ pic_old = SelectObject(pic, pic_bmp);
    auto frame = [&](int n) {
      draw(pic, n);
      bool handed = false;
      // `handed` tells that the memory itself changed sides. Without that the two bitmaps would
      // not take turns with their memory, and the checks below would prove nothing.
      plat::gdi_blt_handover(surface, 0, 0, W, H, pic, 0, 0, &handed);
      EXPECT_TRUE(handed);
    };
    // (reading pixels makes the bitmap forget what it held: read at the end only)
    for (int n : {1, 5, 9, 13, 17}) frame(n);
    EXPECT_TRUE(pixels(surface, window) == expected(17));  // (no dump of the pixels)
    for (int n : {1, 5, 9}) frame(n);
    // After frame 9 the window holds this memory. Frame 13 is drawn on the other block and the
    // handover returns this one, so frame 17 has to erase the dot. The dot's rows 2 to 5 are clear
    // of that frame's mark and text, so a remnant would show.
    RECT dot{20, 2, 24, 6};  // into the memory that frame 17 draws on
    FillRect(surface, &dot, (HBRUSH)GetStockObject(BLACK_BRUSH));
    for (int n : {13, 17}) frame(n);
    EXPECT_TRUE(pixels(surface, window) == expected(17));
    // Frame 7 gets back the memory that frame -1 filled with its many small writes, because the
    // two blocks alternate.
    for (int n : {-1, 3, 7}) frame(n);
    EXPECT_TRUE(pixels(surface, window) == expected(7));
    SelectObject(pic, pic_old);
    DeleteObject(pic_bmp);
    DeleteDC(pic);
    DeleteDC(surface);
    DeleteObject(window);
  }
}

TEST(GdiDc, SelectObjectRules) {
  Canvas c(4, 4);
  HBITMAP b2 = CreateCompatibleBitmap(c.dc, 4, 4);
  HDC other = CreateCompatibleDC(nullptr);
  // c.bmp is still selected into c.dc, so the second DC must refuse it and keep its own bitmap.
  EXPECT_EQ(SelectObject(other, c.bmp), nullptr) << "a bitmap is in one DC at a time";
  EXPECT_FALSE(DeleteObject(c.bmp)) << "selected bitmaps cannot be deleted";
  // The DC's original bitmap comes back here and has to be selected again before b2 can be
  // deleted.
  HGDIOBJ o = SelectObject(other, b2);
  EXPECT_EQ(GetObjectType(o), (DWORD)OBJ_BITMAP);
  BITMAP bm;
  EXPECT_EQ(GetObject(b2, sizeof bm, &bm), (int)sizeof bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(bm.bmWidth, 4);
  EXPECT_EQ(GetObjectType(other), (DWORD)OBJ_MEMDC);
  // Deleting a stock object reports success and does nothing, which the GetObject call below
  // confirms by still reading the white brush.
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));  // stock objects survive
  LOGBRUSH lb;
  EXPECT_EQ(GetObject(GetStockObject(WHITE_BRUSH), sizeof lb, &lb), (int)sizeof lb);
  EXPECT_EQ(lb.lbColor, RGB(255, 255, 255));
  EXPECT_EQ(GetObject(GetStockObject(NULL_BRUSH), sizeof lb, &lb), (int)sizeof lb);
  EXPECT_EQ(lb.lbStyle, (UINT)BS_NULL);
  // a pen deleted while selected keeps drawing until deselected
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
  HGDIOBJ op = SelectObject(c.dc, pen);
  // Unlike a selected bitmap, a selected pen accepts the deletion, so the call returns true while
  // the DC goes on using the pen.
  EXPECT_TRUE(DeleteObject(pen));
  MoveToEx(c.dc, 0, 0, nullptr);
  LineTo(c.dc, 2, 0);
  EXPECT_EQ(c.rgb(0, 0), 0x090909u);
  SelectObject(c.dc, op);
  SelectObject(other, o);
  DeleteDC(other);
  EXPECT_TRUE(DeleteObject(b2));
  // Once deleted, the handle must no longer be known as any kind of object, and its type reads 0.
  EXPECT_EQ(GetObjectType(b2), 0u);
}

TEST(GdiDc, WorldTransformRotatesDrawing) {
  Canvas c(20, 20, true, 0);
  EXPECT_FALSE(SetWorldTransform(c.dc, nullptr));
  // A world transform is accepted only in GM_ADVANCED, so the mode has to change before the matrix
  // is set.
  SetGraphicsMode(c.dc, GM_ADVANCED);
  // 90 degrees about (10, 10): x' = -y + 20, y' = x
  XFORM xf{0, 1, -1, 0, 20, 0};
  ASSERT_TRUE(SetWorldTransform(c.dc, &xf));
  // Logical (2, 5) goes to x' = -5 + 20 = 15 and y' = 2. The opposite rotation or swapped matrix
  // terms would put the pixel elsewhere.
  SetPixel(c.dc, 2, 5, RGB(255, 255, 255));
  EXPECT_EQ(c.rgb(15, 2), 0xFFFFFFu);
  // The matrix must be the identity again before the DC leaves GM_ADVANCED, since GDI refuses the
  // change back while another transform is set. SetGraphicsMode returns the previous mode.
  ModifyWorldTransform(c.dc, nullptr, MWT_IDENTITY);
  EXPECT_EQ(SetGraphicsMode(c.dc, GM_COMPATIBLE), GM_ADVANCED);
}

TEST(GdiBitmaps, DibBitsBottomUpAndGetPixel) {
  Canvas c(3, 2, false, 0);
  // bottom-up: the first stored row is the bottom one
  c.bits[0] = 0x00FF0000u;
  EXPECT_EQ(GetPixel(c.dc, 0, 1), RGB(255, 0, 0));
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 3;
  bi.bmiHeader.biHeight = -2;  // ask top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  uint32_t out[6] = {};
  EXPECT_EQ(GetDIBits(c.dc, c.bmp, 0, 2, out, &bi, DIB_RGB_COLORS), 2);
  // Rows now come from the top and are 3 pixels wide, so index 3 is (0, 1), the pixel that the
  // bottom-up surface stores first.
  EXPECT_EQ(out[3], 0x00FF0000u);
  out[0] = 0x00000077u;
  // The same header describes the input, so the top-down rows are turned over again on the way in,
  // and out[0] lands at (0, 0).
  EXPECT_EQ(SetDIBits(c.dc, c.bmp, 0, 2, out, &bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(0, 0, 0x77));
  // CreateBitmap bits are top-down rows; GetBitmapBits gives them back
  uint32_t cb[4] = {1, 2, 3, 4};
  HBITMAP hb = CreateBitmap(2, 2, 1, 32, cb);
  uint32_t back[4] = {};
  // The result is the number of bytes copied, 16 for 2 x 2 pixels of 32 bits. back[2] is the first
  // pixel of the second row.
  EXPECT_EQ(GetBitmapBits(hb, sizeof back, back), (LONG)sizeof back);
  EXPECT_EQ(back[2], 3u);
  DeleteObject(hb);
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, 0, nullptr, nullptr, 0), nullptr);
}

TEST(GdiBitmaps, MonochromeMaskBlt) {
  // the classic mask: BitBlt a colour bitmap into a mono one, background colour -> white
  Canvas c(2, 1, true);
  c.px(0, 0) = 0x00FF00FFu;
  c.px(1, 0) = 0x00123456u;
  HBITMAP mono = CreateBitmap(2, 1, 1, 1, nullptr);
  HDC mdc = CreateCompatibleDC(nullptr);
  HGDIOBJ o = SelectObject(mdc, mono);
  // The background colour is set on the colour DC, the source: the conversion to mono compares
  // each source pixel with that DC's background colour.
  SetBkColor(c.dc, RGB(255, 0, 255));
  BitBlt(mdc, 0, 0, 2, 1, c.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mdc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mdc, 1, 0), RGB(0, 0, 0));
  // and back: white -> bk colour, black -> text colour of the destination
  Canvas d(2, 1, true);
  SetBkColor(d.dc, RGB(1, 1, 1));
  SetTextColor(d.dc, RGB(2, 2, 2));
  BitBlt(d.dc, 0, 0, 2, 1, mdc, 0, 0, SRCCOPY);
  EXPECT_EQ(d.rgb(0, 0), 0x010101u);
  EXPECT_EQ(d.rgb(1, 0), 0x020202u);
  SelectObject(mdc, o);
  DeleteDC(mdc);
  DeleteObject(mono);
}

TEST(GdiShapes, EllipseAndPieStayInBox) {
  Canvas c(30, 30, true, 0x00FFFFFF);
  HBRUSH br = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ o = SelectObject(c.dc, br);
  Ellipse(c.dc, 5, 5, 25, 25);
  EXPECT_EQ(c.rgb(15, 15), 0xFF0000u);
  EXPECT_EQ(c.rgb(5, 5), 0xFFFFFFu);  // corner outside the ellipse
  EXPECT_EQ(c.rgb(15, 5), 0u);        // top of the outline
  EXPECT_EQ(c.rgb(15, 25), 0xFFFFFFu);
  // Columns 4 and 25 are the neighbours of the box 5 to 25, whose right edge is exclusive, so the
  // outline must not touch either in any row.
  for (int y = 0; y < 30; ++y) {
    EXPECT_EQ(c.rgb(25, y), 0xFFFFFFu);
    EXPECT_EQ(c.rgb(4, y), 0xFFFFFFu);
  }
  // a quarter pie: from 3 o'clock counterclockwise to 12 o'clock
  Canvas p(30, 30, true, 0x00FFFFFF);
  SelectObject(p.dc, br);
  // The radials point to (30, 15) and (15, 0), and the arc runs counterclockwise between them,
  // which leaves the upper right quarter. Drawn the other way round, the pie would cover the three
  // other quarters, where (10, 20) and (10, 10) are checked.
  Pie(p.dc, 0, 0, 30, 30, 30, 15, 15, 0);
  EXPECT_EQ(p.rgb(20, 10), 0xFF0000u);
  EXPECT_EQ(p.rgb(10, 20), 0xFFFFFFu);
  EXPECT_EQ(p.rgb(10, 10), 0xFFFFFFu);
  // The brush is selected in both DCs, so it has to leave both before it is deleted.
  SelectObject(p.dc, o);
  SelectObject(c.dc, o);
  DeleteObject(br);
}

TEST(GdiShapes, HatchBrushTransparentAndOpaque) {
  Canvas c(8, 8, true, 0x00FFFFFF);
  HBRUSH br = CreateHatchBrush(HS_CROSS, RGB(0, 0, 0));
  RECT r{0, 0, 8, 8};
  SetBkMode(c.dc, TRANSPARENT);
  FillRect(c.dc, &r, br);
  int black = 0, white = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) (c.rgb(x, y) == 0 ? black : white)++;
  // One row and one column of 8 pixels share a pixel, which makes 8 + 8 - 1 = 15 black ones and
  // leaves 64 - 15 = 49 gaps.
  EXPECT_EQ(black, 15);
  EXPECT_EQ(white, 49);
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(0, 255, 0));
  FillRect(c.dc, &r, br);
  // (0, 0) is a gap of the pattern: transparent mode leaves gaps alone, opaque mode paints them in
  // the background colour.
  EXPECT_EQ(c.rgb(0, 0), 0x00FF00u);
  DeleteObject(br);
}

TEST(GdiShapes, FocusRectTwiceRemoves) {
  Canvas c(10, 10, true, 0x00336699);
  RECT r{1, 1, 9, 9};
  DrawFocusRect(c.dc, &r);
  bool changed = false;
  // The focus rectangle is dotted, so the test asks only that some pixel of the top edge changes,
  // not which one.
  for (int x = 1; x < 9; ++x) changed |= c.px(x, 1) != 0x00336699u;
  EXPECT_TRUE(changed);
  DrawFocusRect(c.dc, &r);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(c.px(x, y), 0x00336699u);
  InvertRect(c.dc, &r);
  // The inversion covers all 32 bits: 0x00336699 becomes 0xFFCC9966, top byte included.
  EXPECT_EQ(c.px(2, 2), ~0x00336699u);
}

TEST(GdiPng, SaveBitmapWritesFile) {
  Canvas c(3, 3);
  std::string dir = temp_dir();
  std::string path = dir + "/a.png";
  ASSERT_TRUE(plat::save_bitmap_png(c.bmp, path.c_str()));
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_TRUE(f);
  unsigned char sig[8];
  ASSERT_EQ(fread(sig, 1, 8, f), 8u);
  fclose(f);
  // A PNG file starts with the byte 0x89, so the first letter of its signature is at index 1.
  EXPECT_EQ(sig[1], 'P');
  EXPECT_TRUE(plat::save_dc_png(c.dc, path.c_str()));
  EXPECT_FALSE(plat::save_bitmap_png(nullptr, path.c_str()));
  // The folder must be empty before rmdir can remove it, so the file goes first.
  remove(path.c_str());
  rmdir(dir.c_str());
}

// The clip a drawing call uses follows every change of what makes it, on one DC.
TEST(GdiClip, DrawingFollowsEachClipChange) {
  Canvas c(20, 20, true, 0);
  Canvas small(6, 6, true, 0);
  HBRUSH br = CreateSolidBrush(RGB(255, 255, 255));
  // It stays larger than the surface even after the viewport moves by (4, 4), so the painted box
  // shows the clip and not the rectangle.
  RECT all{-50, -50, 50, 50};
  // after each step: clear, fill everything, and see the painted box
  auto painted = [&](Canvas& k) {
    // `k` is the canvas whose bitmap is in c.dc at that moment. It is cleared through its memory,
    // which no clip can limit, while the fill goes through c.dc.
    for (int i = 0; i < k.w * k.h; ++i) k.bits[i] = 0;
    FillRect(c.dc, &all, br);
    // The box starts turned inside out, and the first painted pixel gives it real edges. If
    // nothing is painted it stays that way and matches no expected rectangle.
    RECT r{k.w, k.h, 0, 0};
    for (int y = 0; y < k.h; ++y)
      for (int x = 0; x < k.w; ++x)
        if (k.rgb(x, y)) r = RECT{std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x + 1),
                                  std::max<LONG>(r.bottom, y + 1)};
    return r;
  };
  auto expect = [](RECT r, RECT e, const char* step) {
    EXPECT_TRUE(r.left == e.left && r.top == e.top && r.right == e.right && r.bottom == e.bottom)
        << step << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  };
  expect(painted(c), RECT{0, 0, 20, 20}, "no clip");
  HRGN a = CreateRectRgn(2, 2, 8, 8);
  SelectClipRgn(c.dc, a);
  expect(painted(c), RECT{2, 2, 8, 8}, "SelectClipRgn");
  OffsetClipRgn(c.dc, 3, 1);
  expect(painted(c), RECT{5, 3, 11, 9}, "OffsetClipRgn");
  int saved = SaveDC(c.dc);
  IntersectClipRect(c.dc, 0, 0, 7, 7);
  expect(painted(c), RECT{5, 3, 7, 7}, "IntersectClipRect");
  SetViewportOrgEx(c.dc, 4, 4, nullptr);  // the clip stays in device pixels
  expect(painted(c), RECT{5, 3, 7, 7}, "SetViewportOrgEx");
  // Going back undoes two changes at once, the intersected clip and the viewport origin, both made
  // after SaveDC.
  RestoreDC(c.dc, saved);
  expect(painted(c), RECT{5, 3, 11, 9}, "RestoreDC");
  SelectObject(small.dc, small.old);  // a bitmap goes to one DC at a time
  HGDIOBJ big = SelectObject(c.dc, small.bmp);
  // The clip (5, 3) to (11, 9) is still selected but the bitmap is only 6 x 6, so one column is
  // left, 5, with rows 3 to 5. A clip worked out for the larger bitmap would allow writes past the
  // end of this one.
  expect(painted(small), RECT{5, 3, 6, 6}, "smaller bitmap");
  SelectObject(c.dc, big);
  SelectObject(small.dc, small.bmp);
  SelectClipRgn(c.dc, nullptr);
  expect(painted(c), RECT{0, 0, 20, 20}, "clip removed");
  DeleteObject(a);
  DeleteObject(br);
}

// A memory bitmap filled whole with one colour remembers it: a later fill of that colour is
// skipped only where nothing has written since. After each writer, a fill of the colour over
// its area gives the same pixels as with the skipping off.
TEST(GdiKnownFill, FillsAreSkippedOnlyOverPixelsHoldingTheirColour) {
  const int W = 64, H = 40;
  const COLORREF kBack = RGB(11, 12, 15);
  // A writer and the area that is filled with kBack after it. The steps run in order on one DC, so
  // the bitmap and settings such as the background mode carry over from step to step; only the
  // background colour and the pixels are set afresh each time.
  struct Step {
    const char* name;
    std::function<void(HDC)> write;  // then kBack is filled over `area`
    RECT area;
    bool inside = true;  // the writer draws inside the area
  };
  HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
  HBITMAP pattern_bmp = CreateCompatibleBitmap(nullptr, 8, 8);
  HDC source = CreateCompatibleDC(nullptr);
  // The DC holds the only handle to this bitmap, so the clean-up gets it back from SelectObject.
  HGDIOBJ source_old = SelectObject(source, CreateCompatibleBitmap(nullptr, 16, 16));
  RECT all16{0, 0, 16, 16};
  FillRect(source, &all16, red);
  HBRUSH pattern = CreatePatternBrush(pattern_bmp);
  const std::vector<Step> steps = {
      {"nothing written", [](HDC) {}, {4, 4, 30, 20}, false},
      {"text", [](HDC dc) {
         SetBkMode(dc, TRANSPARENT);
         SetTextColor(dc, RGB(255, 255, 255));
         TextOutA(dc, 2, 2, "Ag", 2);
       }, {0, 0, 20, 15}},
      {"opaque text", [](HDC dc) {
         SetBkMode(dc, OPAQUE);
         SetBkColor(dc, RGB(0, 90, 0));
         TextOutA(dc, 30, 20, "x", 1);
       }, {28, 18, 50, 40}},
      {"another colour", [red](HDC dc) {
         RECT r{30, 5, 40, 10};
         FillRect(dc, &r, red);
       }, {25, 0, 45, 15}},
      {"a fill of the colour beside another colour", [red](HDC dc) {
         // The red strip ends at column 51 and the area starts at 52: the two touch but share no
         // pixel, so `inside` is false.
         RECT r{50, 0, 52, 40};
         FillRect(dc, &r, red);
       }, {52, 0, 64, 40}, false},
      {"block transfer", [source](HDC dc) { BitBlt(dc, 5, 20, 10, 10, source, 0, 0, SRCCOPY); }, {0, 18, 20, 32}},
      {"pixel", [](HDC dc) { SetPixel(dc, 40, 30, RGB(1, 2, 3)); }, {38, 28, 42, 32}},
      {"line", [](HDC dc) {
         MoveToEx(dc, 0, 35, nullptr);
         LineTo(dc, 63, 35);
       }, {0, 34, 64, 37}},
      {"ellipse", [](HDC dc) { Ellipse(dc, 10, 10, 30, 30); }, {8, 8, 32, 32}},
      {"pattern brush", [pattern](HDC dc) {
         RECT r{0, 0, 12, 12};
         FillRect(dc, &r, pattern);
       }, {0, 0, 12, 12}},
      {"bits set", [](HDC dc) {
         // The bitmap is taken from the DC because each run makes its own. SetDIBits writes to it
         // directly, without a drawing call on the DC, and still has to count as a write.
         HBITMAP b = (HBITMAP)GetCurrentObject(dc, OBJ_BITMAP);
         std::vector<uint32_t> px((size_t)W * H, 0x00123456u);
         BITMAPINFO bi{};
         bi.bmiHeader = {sizeof(BITMAPINFOHEADER), W, -H, 1, 32, BI_RGB};
         SetDIBits(dc, b, 0, H, px.data(), &bi, DIB_RGB_COLORS);
       }, {10, 10, 20, 20}},
      {"clip of two bands", [red](HDC dc) {
         HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(20, 20, 40, 30);
         CombineRgn(a, a, b, RGN_OR);
         SelectClipRgn(dc, a);
         RECT r{0, 0, W, H};
         FillRect(dc, &r, red);
         // The clip must go before the step returns, or the fills after it would be limited to the
         // two bands as well.
         SelectClipRgn(dc, nullptr);
         DeleteObject(a);
         DeleteObject(b);
       }, {0, 0, 40, 12}},
      {"a whole fill of another colour", [red](HDC dc) {
         RECT r{0, 0, W, H};
         FillRect(dc, &r, red);
       }, {0, 0, 30, 30}},
  };
  // Runs all steps on a new bitmap with skipping on or off. The fast run stores one image a step,
  // after the fill; the plain run stores two, before and after it.
  auto run = [&](bool fast, std::vector<std::vector<uint32_t>>* shots) {
    plat::gdi_set_fast_blits(fast);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(nullptr, W, H);
    HGDIOBJ old = SelectObject(dc, bmp);
    HBRUSH back = CreateSolidBrush(kBack);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), W, -H, 1, 32, BI_RGB};
    for (const Step& s : steps) {
      // as a paint context starts: the whole bitmap in the background colour
      SetBkColor(dc, kBack);
      RECT all{0, 0, W, H};
      ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &all, "", 0, nullptr);
      RECT part{2, 2, 60, 38};
      // This fills an inner part with the colour it already has, so the bitmap's record has to
      // survive such a fill and still be right when the writer comes.
      FillRect(dc, &part, back);
      s.write(dc);
      // before (reading the bits makes the bitmap forget: the skipping run reads only after)
      // and after the fill of the colour
      for (int k = fast ? 1 : 0; k < 2; ++k) {
        if (k) FillRect(dc, &s.area, back);
        std::vector<uint32_t> px((size_t)W * H);
        GetDIBits(dc, bmp, 0, H, px.data(), &bi, DIB_RGB_COLORS);
        shots->push_back(px);
      }
    }
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteObject(back);
    DeleteDC(dc);
    // The switch is global, so it goes back to true for whatever runs next.
    plat::gdi_set_fast_blits(true);
  };
  std::vector<std::vector<uint32_t>> fast, plain;
  run(true, &fast);
  run(false, &plain);
  ASSERT_EQ(fast.size(), steps.size());
  ASSERT_EQ(plain.size(), 2 * steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].name);
    // plain[2 * i + 1] is the image after the fill of step i. If the fast run had wrongly skipped
    // that fill, the writer's pixels would still be in its image.
    EXPECT_EQ(fast[i], plain[2 * i + 1]);
    // the writers left pixels of another colour where the fill goes (or, beside it, none)
    const RECT& a = steps[i].area;
    // As a pixel, kBack is 0x000B0C0F, and `other` counts the area's pixels that differ from it
    // before the fill. Without this check a writer that missed its area would pass, since skipping
    // the fill there changes nothing.
    int other = 0;
    for (int y = a.top; y < a.bottom; ++y)
      for (int x = a.left; x < a.right; ++x) other += plain[2 * i][(size_t)y * W + x] != 0x000B0C0Fu;
    EXPECT_EQ(other > 0, steps[i].inside);
  }
  // Selecting the old bitmap returns the 16 x 16 one, which is then out of the DC and can be
  // deleted.
  DeleteObject(SelectObject(source, source_old));
  DeleteDC(source);
  DeleteObject(pattern);
  DeleteObject(pattern_bmp);
  DeleteObject(red);
}
