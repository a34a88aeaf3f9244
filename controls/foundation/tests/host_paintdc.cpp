// The paint context's bitmap: kept between paints of one size, made anew for another size or
// for a paint inside a paint, and filled with the background every time; its picture copied
// out (or handed over) exactly as the plain copy would.
#include <optional>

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

namespace {

// A window painting a picture through CPrimitiveDC, copied out by the context's own BitBlt
// (handover where it can) or by the plain memory-DC copy.
struct PictureWindow : host_test::Host {
  bool plain_copy = false;
  bool area_paint = false;  // a context of the paint's rectangle only
  int paints = 0;
  std::function<void(HDC, int)> draw;  // (memory DC, paint number)
  static LRESULT CALLBACK PictureProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = static_cast<PictureWindow*>((Host*)GetWindowLongPtrA(h, GWLP_USERDATA));
    if (!self || m != WM_PAINT) return DefWindowProcA(h, m, w, l);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    {
      std::optional<ZYNS::CPrimitiveDC> part, whole;
      ZYNS::CPrimitiveDC& mdc = self->area_paint ? part.emplace(h, ps.rcPaint) : whole.emplace(h);
      if (self->draw) self->draw(mdc.GetDC(), ++self->paints);
      if (self->plain_copy) static_cast<ZYNS::CMDC&>(mdc).BitBlt(dc, h);
      else mdc.BitBlt(dc, h);
    }
    EndPaint(h, &ps);
    return 0;
  }
  PictureWindow(int w, int h, bool plain) : Host(0, 0, w, h), plain_copy(plain) {
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, (LONG_PTR)&PictureProc);
  }
  std::vector<uint32_t> Pixels() const {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(plat::headless::window_pixels(hwnd, &px, &w, &h));
    return px;
  }
};

void Fill(HDC dc, RECT r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// Each paint draws a square at a place and in a colour of its number, over the background.
void Squares(HDC dc, int n) { Fill(dc, RECT{n * 9, n * 5, n * 9 + 30, n * 5 + 20}, RGB(40 * n, 255 - 30 * n, 7 * n)); }

}  // namespace

TEST(PaintDC, PicturesCopiedOutEqualThePlainCopy) {
  host_test::LoadShippedTheme();
  PictureWindow fast(160, 100, false), plain(160, 100, true);
  fast.draw = plain.draw = Squares;
  auto both = [&](const std::function<void(HWND)>& step) {
    step(fast.hwnd);
    step(plain.hwnd);
    plat::headless::pump();
    EXPECT_EQ(fast.Pixels(), plain.Pixels());
  };
  both([](HWND h) { InvalidateRect(h, nullptr, FALSE); });
  both([](HWND h) {  // part of the window: the rest keeps the earlier picture
    RECT part{20, 10, 70, 50};
    InvalidateRect(h, &part, FALSE);
  });
  both([](HWND h) { SetWindowPos(h, nullptr, 0, 0, 220, 130, SWP_NOMOVE | SWP_NOZORDER); });
  both([](HWND h) { InvalidateRect(h, nullptr, FALSE); });
  EXPECT_EQ(fast.paints, plain.paints);
  EXPECT_GE(fast.paints, 4);
  // a picture was handed over: the next paint still starts from the background alone
  ZYNS::CPrimitiveDC dc(fast.hwnd);
  for (POINT p : {POINT{0, 0}, POINT{40, 25}, POINT{219, 129}}) EXPECT_EQ(GetPixel(dc.GetDC(), p.x, p.y), Background());
}

TEST(PaintDC, APaintInsideAPaintIsOverdrawnByTheOuterOne) {
  host_test::LoadShippedTheme();
  PictureWindow fast(120, 80, false), plain(120, 80, true);
  for (PictureWindow* w : {&fast, &plain}) {
    w->draw = [w](HDC dc, int n) {
      Squares(dc, n);
      if (n == 1) {  // the outer paint repaints the window from inside its own drawing
        InvalidateRect(w->hwnd, nullptr, FALSE);
        UpdateWindow(w->hwnd);
      }
    };
    InvalidateRect(w->hwnd, nullptr, FALSE);
    UpdateWindow(w->hwnd);
    EXPECT_EQ(w->paints, 2);
  }
  EXPECT_EQ(fast.Pixels(), plain.Pixels());
  std::vector<uint32_t> px = fast.Pixels();
  EXPECT_EQ(px[(size_t)10 * 120 + 15] & 0xFFFFFF, 0x28E107u);  // the outer square: RGB(40, 225, 7)
}

namespace {

// A context of a part: filled and clipped to the part, the window gets the same picture as
// from a context of the whole window.
TEST(PaintDC, AContextOfAPartFillsClipsAndCopiesThePartOnly) {
  host_test::LoadShippedTheme();
  {
    Host host(10, 10, 120, 80);
    ZYNS::CPrimitiveDC dc(host.hwnd, RECT{20, 10, 70, 200});
    RECT clip{};
    GetClipBox(dc.GetDC(), &clip);
    EXPECT_EQ(CRect(clip), CRect(20, 10, 70, 80));  // within the client area
    EXPECT_EQ(GetPixel(dc.GetDC(), 25, 15), Background());
  }
  PictureWindow part(160, 100, false), whole(160, 100, true);
  part.area_paint = true;
  part.draw = whole.draw = Squares;
  auto both = [&](const RECT* r) {
    InvalidateRect(part.hwnd, r, FALSE);
    InvalidateRect(whole.hwnd, r, FALSE);
    plat::headless::pump();
    EXPECT_EQ(part.Pixels(), whole.Pixels());
  };
  both(nullptr);
  const RECT squares{20, 10, 70, 50}, corner{150, 90, 160, 100};
  both(&squares);
  both(&corner);
  both(nullptr);
  EXPECT_EQ(part.paints, whole.paints);
  EXPECT_GE(part.paints, 4);
}

}  // namespace
