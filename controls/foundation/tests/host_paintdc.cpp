// The paint context's bitmap: kept between paints of one size, made anew for another size or
// for a paint inside a paint, and filled with the background every time.
#include "host_fixture.h"

namespace {

using host_test::Host;

HBITMAP BitmapOf(const ZYNS::CPrimitiveDC& dc) { return (HBITMAP)GetCurrentObject(dc.GetDC(), OBJ_BITMAP); }

SIZE SizeOf(const ZYNS::CPrimitiveDC& dc) {
  SIZE s{};
  EXPECT_EQ(dc.GetMembmpSize(s), 1);
  return s;
}

COLORREF Background() {
  const ZYNS::CColorProperty* c = ZYNS::gdi_mgr.GetColorProperty(0);
  COLORREF color = c ? c->GetColor() : RGB(0, 0, 0);
  EXPECT_NE(color, RGB(255, 255, 255));  // the tests paint white over it
  return color;
}

TEST(PaintDC, SameSizeReusesTheBitmapAndRefillsIt) {
  host_test::LoadShippedTheme();
  Host host(10, 10, 120, 80);
  HBITMAP first;
  {
    ZYNS::CPrimitiveDC dc(host.hwnd);
    first = BitmapOf(dc);
    EXPECT_EQ(GetPixel(dc.GetDC(), 5, 5), Background());
    RECT r{0, 0, 120, 80};
    FillRect(dc.GetDC(), &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
  }
  ZYNS::CPrimitiveDC dc(host.hwnd);
  EXPECT_EQ(BitmapOf(dc), first);
  EXPECT_EQ(GetPixel(dc.GetDC(), 5, 5), Background());
  EXPECT_EQ(GetPixel(dc.GetDC(), 119, 79), Background());
}

TEST(PaintDC, ANewClientSizeGetsABitmapOfThatSize) {
  host_test::LoadShippedTheme();
  Host host(10, 10, 120, 80);
  { ZYNS::CPrimitiveDC dc(host.hwnd); }
  SetWindowPos(host.hwnd, nullptr, 0, 0, 200, 90, SWP_NOMOVE | SWP_NOZORDER);
  ZYNS::CPrimitiveDC dc(host.hwnd);
  SIZE s = SizeOf(dc);
  EXPECT_EQ(s.cx, 200);
  EXPECT_EQ(s.cy, 90);
  EXPECT_EQ(GetPixel(dc.GetDC(), 199, 89), Background());
}

TEST(PaintDC, APaintInsideAPaintDrawsIntoItsOwnBitmap) {
  host_test::LoadShippedTheme();
  Host host(10, 10, 120, 80);
  ZYNS::CPrimitiveDC outer(host.hwnd);
  RECT r{0, 0, 10, 10};
  FillRect(outer.GetDC(), &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
  {
    ZYNS::CPrimitiveDC inner(host.hwnd);
    EXPECT_NE(BitmapOf(inner), BitmapOf(outer));
    EXPECT_EQ(GetPixel(inner.GetDC(), 5, 5), Background());
  }
  EXPECT_EQ(GetPixel(outer.GetDC(), 5, 5), RGB(255, 255, 255));
}

TEST(PaintDC, AnEmptyClientStillGivesAContext) {
  host_test::LoadShippedTheme();
  Host host(10, 10, 0, 0);
  ZYNS::CPrimitiveDC dc(host.hwnd);
  EXPECT_NE(dc.GetDC(), nullptr);
}

}  // namespace
