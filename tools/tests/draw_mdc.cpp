// Memory DCs, the transparent-bitmap rule, CAlphaDC and CPngImageList.
#include "AlphaDC.h"
#include "MDC.h"
#include "draw_util.h"

using namespace ZYNS;
using drawtest::Canvas;

namespace {
// Paints small 32-bit bitmaps through the memory DC, transparent bitmap, alpha DC and image list
// classes and compares exact pixels, sizes and return codes. Several tests draw into a source
// object, copy it onto a Canvas and read that canvas's memory; GdiFlush comes before such reads
// because GDI may still hold batched drawing calls. The helper here indexes a bitmap's bits in
// memory order, so it shows the alpha byte and does not flip rows: in a bottom-up bitmap of height
// 2, row_in_memory 1 is the top row.
uint32_t raw(const CTransparentBitmap&, BYTE* bits, int w, int x, int row_in_memory) {
  return ((uint32_t*)bits)[(size_t)row_in_memory * w + x];
}
}  // namespace

TEST(DrawMdc, BitmapConstructorDrawsIntoTheBitmap) {
  Canvas target(6, 4, 0xFF000000u);
  // A bitmap can be selected into only one DC at a time, so the canvas has to let go of it before
  // CMDC can select it.
  HBITMAP own = target.release();
  {
    CMDC mdc(own);
    ASSERT_NE(nullptr, mdc.GetDC());
    SIZE sz{};
    ASSERT_EQ(1, mdc.GetMembmpSize(sz));
    EXPECT_EQ(6, sz.cx);
    EXPECT_EQ(4, sz.cy);
    EXPECT_EQ(1, mdc.FillSolidMemDC(RGB(10, 20, 30)));
  }
  // A COLORREF keeps red in its low byte while a DIB pixel keeps it in bits 16 to 23, so RGB(10,
  // 20, 30) reads back as 0x0A141E. The mask drops alpha, which plain GDI fills do not set
  // usefully.
  EXPECT_EQ(0x0A141Eu, drawtest::dib_pixel(own, 5, 3) & 0xFFFFFF);
  DeleteObject(own);  // still valid: the memory DC did not own it

  // A null bitmap leaves the object without a DC, and the later calls then report 0 instead of
  // drawing.
  CMDC none((HBITMAP) nullptr);
  SIZE sz{};
  EXPECT_EQ(nullptr, none.GetDC());
  EXPECT_EQ(0, none.GetMembmpSize(sz));
  EXPECT_EQ(0, none.FillSolidMemDC(0));
}

TEST(DrawMdc, BitBltCopiesAtMostTheBitmapSize) {
  CMDC mdc(nullptr, 3, 2);
  ASSERT_NE(nullptr, mdc.GetDC());
  SIZE sz{};
  ASSERT_EQ(1, mdc.GetMembmpSize(sz));
  EXPECT_EQ(3, sz.cx);
  EXPECT_EQ(2, sz.cy);
  mdc.FillSolidMemDC(RGB(255, 0, 0));
  Canvas out(8, 8, 0xFF00FF00u);
  // The target rectangle is 7 by 7, but the 3 by 2 bitmap covers only x 1 to 3 and y 1 to 2;
  // nothing is stretched.
  mdc.BitBlt(out.dc, RECT{1, 1, 8, 8});
  GdiFlush();
  EXPECT_EQ(0xFF0000u, out.rgb(1, 1));
  EXPECT_EQ(0xFF0000u, out.rgb(3, 2));
  EXPECT_EQ(0x00FF00u, out.rgb(4, 1));  // beyond the bitmap's width
  EXPECT_EQ(0x00FF00u, out.rgb(1, 3));  // beyond its height
  EXPECT_EQ(0x00FF00u, out.rgb(0, 0));
}

TEST(DrawMdc, TransparentBitmapRule) {
  CTransparentBitmap tb(4, 2);
  ASSERT_NE(nullptr, (HBITMAP)tb);
  EXPECT_EQ(4, tb.GetWidth());
  EXPECT_EQ(2, tb.GetHeight());
  EXPECT_EQ(32, tb.GetOnePixelSize());
  {
    CMDC mdc((HBITMAP)tb);
    RECT r{1, 0, 3, 1};  // GDI writes these two pixels with alpha 0
    HBRUSH br = CreateSolidBrush(RGB(0, 0, 200));
    FillRect(mdc, &r, br);
    DeleteObject(br);
  }
  // This has to come before DisposeTransparent, whose rule looks at alpha: 0x80 is not 0, so the
  // pixel keeps its value.
  tb.SetPixel(0, 0, 0x80402010u);  // top-left, kept with its alpha
  tb.SetPixel(9, 9, 0x12345678u);  // outside: ignored
  // Turns GDI's alpha-less output into blendable pixels: the drawn 0x000000C8 becomes 0xFF0000C8,
  // while pixels nobody touched end as 0.
  tb.DisposeTransparent();
  Canvas view(1, 1);
  BITMAP bm{};
  // For a DIB section GetObject also fills bmBits, which gives the test the pixel memory itself.
  GetObjectA((HBITMAP)tb, sizeof bm, &bm);
  BYTE* bits = (BYTE*)bm.bmBits;
  ASSERT_NE(nullptr, bits);
  // rows are bottom-up: row 0 from the top is the last row in memory
  EXPECT_EQ(0x80402010u, raw(tb, bits, 4, 0, 1));
  EXPECT_EQ(0xFF0000C8u, raw(tb, bits, 4, 1, 1));  // drawn: opaque
  EXPECT_EQ(0xFF0000C8u, raw(tb, bits, 4, 2, 1));
  EXPECT_EQ(0u, raw(tb, bits, 4, 3, 1));  // untouched: all bytes 0
  for (int x = 0; x < 4; ++x) EXPECT_EQ(0u, raw(tb, bits, 4, x, 0));
  // After the first pass the untouched pixels have alpha 0, the same mark that GDI-drawn pixels
  // carried before it, so the rule cannot simply be applied again.
  tb.DisposeTransparent();  // once only
  EXPECT_EQ(0xFF0000C8u, raw(tb, bits, 4, 1, 1));
  EXPECT_EQ(0x80402010u, raw(tb, bits, 4, 0, 1));
}

TEST(DrawMdc, Create32BmpTopDownFillsOnlyItsPixels) {
  BITMAPINFO info;
  BYTE* bits = nullptr;
  // The negative height asks for top-down rows, yet the image size must come out positive: 3 * 2 *
  // 4 = 24 bytes.
  HBITMAP bmp = CTransparentBitmap::Create32Bmp(3, -2, info, &bits);
  ASSERT_NE(nullptr, bmp);
  ASSERT_NE(nullptr, bits);
  EXPECT_EQ(24u, info.bmiHeader.biSizeImage);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(0xFF, bits[i]) << i;
  DeleteObject(bmp);
}

TEST(DrawMdc, TransparentBitmapBlendsOnlyWhatWasDrawn) {
  CTransparentBitmap tb(4, 2);
  CMDC mdc((HBITMAP)tb);
  RECT r{0, 0, 2, 2};
  HBRUSH br = CreateSolidBrush(RGB(255, 255, 0));
  FillRect(mdc, &r, br);
  DeleteObject(br);
  tb.DisposeTransparent();
  Canvas out(4, 2, 0xFF0000FFu);
  // With a constant alpha of 255 only the pixels' own alpha decides: the opaque yellow columns 0
  // and 1 replace the blue, and the zero pixels in columns 2 and 3 let it through.
  EXPECT_TRUE(mdc.AlphaBlend(out.dc, RECT{0, 0, 4, 2}, 255));
  GdiFlush();
  EXPECT_EQ(0xFFFF00u, out.rgb(1, 1));
  EXPECT_EQ(0x0000FFu, out.rgb(2, 0));
  EXPECT_EQ(0x0000FFu, out.rgb(3, 1));
}

TEST(DrawMdc, AlphaDcKeyPixelsAreTransparent) {
  const COLORREF key = RGB(1, 2, 3);
  CAlphaDC adc(SIZE{3, 1}, key);
  ASSERT_NE(nullptr, (HDC)adc);
  // Only pixel 0 is drawn; the other two must already hold the key colour from construction, or
  // they would show up in the copy.
  SetPixel(adc, 0, 0, RGB(200, 100, 50));
  Canvas out(3, 1, 0xFF000000u);
  adc.Draw(out.dc, 0, 0, 3, 1, 255);
  GdiFlush();
  EXPECT_EQ(0xC86432u, out.rgb(0, 0));
  EXPECT_EQ(0u, out.rgb(1, 0));  // key pixel: target unchanged
  Canvas half(3, 1, 0xFF000000u);
  CAlphaDC adc2(SIZE{3, 1}, key);
  SetPixel(adc2, 2, 0, RGB(200, 100, 50));
  adc2.Draw(half.dc, 0, 0, 3, 1, 128);
  GdiFlush();
  uint32_t c = half.rgb(2, 0);
  // Half strength over black gives 200 * 128 / 255, about 100, and 100 * 128 / 255, about 50; the
  // tolerance of 1 allows for rounding.
  EXPECT_NEAR((int)((c >> 16) & 0xFF), 100, 1);
  EXPECT_NEAR((int)((c >> 8) & 0xFF), 50, 1);
  EXPECT_EQ(0u, half.rgb(0, 0));
}

TEST(DrawMdc, PngImageListCutsAndAdds) {
  Canvas strip(100, 20);
  CPngImageList list;
  EXPECT_EQ(0, list.Create(SIZE{30, 20}, nullptr));
  EXPECT_EQ(0, list.Create(SIZE{0, 20}, strip.bmp));
  EXPECT_EQ(0, list.Create(SIZE{30, 21}, strip.bmp));  // taller than the bitmap
  EXPECT_EQ(3, list.Create(SIZE{30, 20}, strip.bmp));  // the 10-pixel rest is dropped
  // Odd starting values reveal which fields GetImg writes. Image 2 starts at 2 * 30 = 60.
  RECT r{-1, -1, -7, -7};
  HBITMAP b = nullptr;
  ASSERT_EQ(1, list.GetImg(2, &r, &b));
  EXPECT_EQ(60, r.left);
  EXPECT_EQ(0, r.top);
  EXPECT_EQ(-7, r.right);  // not written
  EXPECT_EQ(strip.bmp, b);
  EXPECT_EQ(0, list.GetImg(3, &r, nullptr));
  EXPECT_EQ(0, list.GetImg(-1, &r, nullptr));

  SIZE whole{100, 20}, more{101, 20};
  POINT o{0, 0}, neg{-1, 0};
  // The result is the new image's index, 3 after the cut images 0 to 2. The size and origin must
  // stay inside the 100 by 20 bitmap, so a width of 101 gives -1.
  EXPECT_EQ(3, list.AddImg(strip.bmp, &whole, &o));
  EXPECT_EQ(-1, list.AddImg(strip.bmp, &more, &o));
  EXPECT_EQ(-1, list.AddImg(strip.bmp, &whole, &neg));
  EXPECT_EQ(-1, list.AddImg(strip.bmp, nullptr, &o));
  EXPECT_EQ(-1, list.AddImg(nullptr, &whole, &o));
  EXPECT_EQ(1, list.Create());
  EXPECT_EQ(0, list.GetImg(0, &r, nullptr));
}

TEST(DrawMdc, WindowConstructorTakesTheClientSizeWhenASideIsBelowOne) {
  HWND wnd = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 30, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, wnd);
  RECT client{};
  GetClientRect(wnd, &client);
  // One side below 1 is enough to discard both: {0, 7} yields the full client size, not a height
  // of 7.
  for (SIZE asked : {SIZE{0, 7}, SIZE{7, 0}, SIZE{-1, -1}}) {
    CMDC mdc(wnd, asked.cx, asked.cy);
    SIZE sz{};
    ASSERT_EQ(1, mdc.GetMembmpSize(sz));
    EXPECT_EQ(client.right, sz.cx);
    EXPECT_EQ(client.bottom, sz.cy);
  }
  {
    CMDC mdc(wnd, 4, 3);  // both given: the window's size does not matter
    SIZE sz{};
    ASSERT_EQ(1, mdc.GetMembmpSize(sz));
    EXPECT_EQ(4, sz.cx);
    EXPECT_EQ(3, sz.cy);
    mdc.FillSolidMemDC(RGB(0, 0, 255));
    Canvas out(40, 30, 0xFF000000u);
    mdc.BitBlt(out.dc, wnd);  // into the window's client rectangle, at most the bitmap's size
    GdiFlush();
    EXPECT_EQ(0x0000FFu, out.rgb(3, 2));
    EXPECT_EQ(0u, out.rgb(4, 2));
    mdc.BitBlt(nullptr, wnd);  // a null target does nothing
  }
  DestroyWindow(wnd);
}
