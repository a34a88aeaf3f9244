// GDI+ drawing on DCs and images.
#include "gdi_test_util.h"
#include "plat/gdiplus.h"

using namespace Gdiplus;

namespace {
std::u16string data16(const char* name) {
  // Bytes are widened one by one into UTF-16 units without decoding, so the source directory has
  // to be an ASCII path.
  std::string p = "Z:" + std::string(ZY_SOURCE_DIR) + "/platform/gdi/tests/data/" + name;
  for (auto& c : p)
    if (c == '/') c = '\\';
  return std::u16string(p.begin(), p.end());
}
}  // namespace

TEST(GdiPlus, StartupShutdown) {
  ULONG_PTR token = 0;
  GdiplusStartupInput in;
  ASSERT_EQ(GdiplusStartup(&token, &in, nullptr), Ok);
  EXPECT_NE(token, 0u);
  GdiplusStartupInput bad;
  bad.GdiplusVersion = 7;
  ULONG_PTR t2 = 0;
  // The refused startup opens no session, so token is the only one to shut down.
  EXPECT_EQ(GdiplusStartup(&t2, &bad, nullptr), UnsupportedGdiplusVersion);
  GdiplusShutdown(token);
}

TEST(GdiPlus, AntiAliasedEllipseOnBottomUpDib) {
  for (bool aa : {true, false}) {
    Canvas c(20, 20, false, 0);
    {
      // The Graphics lives in its own block and is gone before the canvas pixels are read.
      Graphics g(c.dc);
      g.SetSmoothingMode(aa ? SmoothingModeAntiAlias : SmoothingModeNone);
      SolidBrush b(Color(255, 255, 0, 0));
      ASSERT_EQ(g.FillEllipse(&b, 2, 2, 15, 15), Ok);
    }
    EXPECT_EQ(c.px(9, 9), 0xFFFF0000u);
    EXPECT_EQ(c.px(0, 0), 0u);
    int partial = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        uint32_t a = c.px(x, y) >> 24;
        // Edge pixels covered in part get an alpha strictly between 0 and 255. Without smoothing a
        // pixel is either filled or left alone, so the count must be zero.
        partial += a > 0 && a < 255;
      }
    if (aa) EXPECT_GT(partial, 10);
    else EXPECT_EQ(partial, 0);
  }
}

TEST(GdiPlus, PieWithVerticalGradientAndViewportOrigin) {
  Canvas c(40, 40, true, 0);
  SetViewportOrgEx(c.dc, 10, 10, nullptr);
  {
    Graphics g(c.dc);
    Rect r(0, 0, 20, 20);
    LinearGradientBrush br(r, Color(255, 255, 0, 0), Color(255, 0, 0, 255), LinearGradientModeVertical);
    GraphicsPath path;
    // A sweep of 360 degrees turns the pie into the whole ellipse.
    path.AddPie(r, 0, 360);
    ASSERT_EQ(g.FillPath(&br, &path), Ok);
  }
  // The viewport origin puts logical rows 0 to 20 on device rows 10 to 30. Row 12 is thus about a
  // tenth of the way down, where red is still near 230, and row 28 mirrors it for blue.
  uint32_t top = c.px(20, 12), bottom = c.px(20, 28);
  EXPECT_GT((top >> 16) & 0xFF, 180u);    // red near the top
  EXPECT_GT(bottom & 0xFF, 180u);         // blue near the bottom
  EXPECT_EQ(c.px(5, 5), 0u);              // origin moved by the viewport
  EXPECT_EQ(c.px(20, 5), 0u);
}

TEST(GdiPlus, PathsAndHitTest) {
  GraphicsPath p;
  p.AddLine(0, 0, 10, 0);
  p.AddLine(10, 0, 10, 10);
  // Closing adds the diagonal from (10,10) back to (0,0). The inside is where x exceeds y, so
  // (8,2) hits and (2,8) misses.
  p.CloseFigure();
  EXPECT_TRUE(p.IsVisible(8, 2));
  EXPECT_FALSE(p.IsVisible(2, 8));
  RectF b;
  ASSERT_EQ(p.GetBounds(&b), Ok);
  EXPECT_FLOAT_EQ(b.Width, 10);
  GraphicsPath e;
  e.AddEllipse(0, 0, 10, 10);
  EXPECT_TRUE(e.IsVisible(5, 5));
  // The point is inside the bounding box but about 6.4 from the centre, beyond the radius of 5.
  EXPECT_FALSE(e.IsVisible(0.5f, 0.5f));
  EXPECT_EQ(e.AddEllipse(0, 0, -1, 5), InvalidParameter);
  GraphicsPath arc;
  arc.AddArc(0.f, 0.f, 20.f, 20.f, 0.f, 90.f);  // clockwise on screen: right to bottom
  arc.CloseFigure();
  // The arc runs from (20,10) to (10,20), and (15,15) lies exactly on the chord that closes it, so
  // a point on the outline counts as visible. An arc swept the other way would miss it.
  EXPECT_TRUE(arc.IsVisible(15, 15));
  EXPECT_FALSE(arc.IsVisible(5, 5));
}

TEST(GdiPlus, BitmapFromFileLockBitsPremultiplied) {
  Bitmap bm(data16("alpha2x1.png").c_str());
  ASSERT_EQ(bm.GetLastStatus(), Ok);
  EXPECT_EQ(bm.GetWidth(), 2u);
  BitmapData d;
  Rect r(0, 0, 2, 1);
  ASSERT_EQ(bm.LockBits(&r, ImageLockModeRead, PixelFormat32bppPARGB, &d), Ok);
  uint32_t p0 = ((uint32_t*)d.Scan0)[0];
  EXPECT_NEAR((int)(p0 >> 24), 128, 1);
  // Full red times alpha equals alpha, which shows that the lock converted straight pixels to the
  // premultiplied format asked for.
  EXPECT_EQ((p0 >> 16) & 0xFF, p0 >> 24);
  // A bitmap takes one lock at a time; another is refused until UnlockBits.
  EXPECT_EQ(bm.LockBits(&r, ImageLockModeRead, PixelFormat32bppARGB, &d), WrongState);
  bm.UnlockBits(&d);
  // The write flag is what makes UnlockBits carry the edited pixel back into the bitmap.
  ASSERT_EQ(bm.LockBits(&r, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &d), Ok);
  uint32_t* px = (uint32_t*)d.Scan0;
  EXPECT_EQ((px[0] >> 16) & 0xFF, 255u);  // straight
  px[1] = 0x80FF0000u;
  bm.UnlockBits(&d);
  Color c;
  bm.GetPixel(1, 0, &c);
  EXPECT_EQ(c.GetA(), 0x80);
  EXPECT_EQ(c.GetR(), 0xFF);
  Rect outside(1, 0, 2, 1);
  // Column 1 plus width 2 passes the right edge of a 2-pixel image. Such a rectangle is rejected,
  // not clipped.
  EXPECT_EQ(bm.LockBits(&outside, ImageLockModeRead, PixelFormat32bppARGB, &d), InvalidParameter);
  Bitmap missing(u"Z:\\no\\such.png");
  EXPECT_EQ(missing.GetLastStatus(), FileNotFound);
}

TEST(GdiPlus, GraphicsOnImageAndDrawImage) {
  Bitmap src(2, 1, PixelFormat32bppARGB);
  {
    Graphics g(&src);
    g.Clear(Color(255, 0, 255, 0));
    // Must follow Clear, which would otherwise paint this pixel green as well.
    src.SetPixel(1, 0, Color(255, 0, 0, 255));
  }
  Color c;
  src.GetPixel(0, 0, &c);
  EXPECT_EQ(c.GetValue(), 0xFF00FF00u);
  Canvas dst(10, 10, true, 0);
  Graphics g(dst.dc);
  g.SetInterpolationMode(InterpolationModeNearestNeighbor);
  // Two source pixels spread over 4 x 2, so each becomes a solid 2 x 2 block: green in columns 2
  // and 3, blue in 4 and 5. Nearest neighbour keeps the border between them sharp.
  ASSERT_EQ(g.DrawImage(&src, 2, 2, 4, 2), Ok);
  EXPECT_EQ(dst.px(2, 2), 0xFF00FF00u);
  EXPECT_EQ(dst.px(3, 3), 0xFF00FF00u);
  EXPECT_EQ(dst.px(5, 3), 0xFF0000FFu);
  EXPECT_EQ(dst.px(6, 3), 0u);
  EXPECT_EQ(dst.px(2, 4), 0u);
  HBITMAP hb = nullptr;
  ASSERT_EQ(src.GetHBITMAP(Color(0, 0, 0, 0), &hb), Ok);
  plat::DibPixels p;
  ASSERT_TRUE(plat::gdi_bitmap_pixels(hb, &p));
  EXPECT_EQ(plat::gdi_pixel_row(p, 0)[1], 0xFF0000FFu);
  DeleteObject(hb);
}

TEST(GdiPlus, LinesAndTextDraw) {
  Canvas c(60, 30, true, 0);
  Graphics g(c.dc);
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  Pen pen(Color(255, 255, 255, 255), 2.0f);
  ASSERT_EQ(g.DrawLine(&pen, 0, 5, 59, 5), Ok);
  EXPECT_GT(c.px(30, 5) >> 24, 200u);
  EXPECT_EQ(c.px(30, 10), 0u);
  Font f(u"Arial", 12, FontStyleRegular, UnitPixel);
  SolidBrush br(Color(255, 255, 255, 255));
  ASSERT_EQ(g.DrawString(u"AB", -1, &f, PointF(2, 12), &br), Ok);
  int lit = 0;
  for (int y = 12; y < 30; ++y)
    for (int x = 0; x < 30; ++x) lit += (c.px(x, y) >> 24) > 128;
  // Glyph shapes depend on the font found, so the test asks for a minimum of lit pixels instead of
  // exact ones.
  EXPECT_GT(lit, 10);
  RectF bounds;
  ASSERT_EQ(g.MeasureString(u"AB", -1, &f, PointF(0, 0), &bounds), Ok);
  EXPECT_GT(bounds.Width, 8);
}
