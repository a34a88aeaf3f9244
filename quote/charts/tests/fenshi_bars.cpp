// One-pixel volume bars drawn a column at a time give the pixels of drawing every bar in
// order: many bars to a column in both colours, clip regions, origins, and the cases that
// must be drawn bar by bar (x going back, bars below the baseline, a mixing ROP, a scaled
// mapping, a rotation, styled and wide pens) or go another way (the mask path).
#include <gtest/gtest.h>

#include <plat/gdi_internal.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ChartPrimitives.h"
#include "frame_canvas.h"

namespace {

constexpr int kW = 160, kH = 120;
const CRect kPane(10, 12, 150, 112);

struct Bars {
  std::vector<int> x, prices, volumes;
  int max_volume = 1000;
};

// 997 bars over 140 columns, prices walking up, down and flat, some volumes 0.
Bars Dense() {
  Bars b;
  uint32_t r = 7;
  int price = 500;
  for (int i = 0; i < 997; ++i) {
    r = r * 1664525u + 1013904223u;
    b.x.push_back(kPane.left + i * kPane.Width() / 997);
    price += (int)((r >> 24) % 3) - 1;
    b.prices.push_back(price);
    b.volumes.push_back((r >> 8) % 7 == 0 ? 0 : (int)((r >> 12) % 1000));
  }
  return b;
}

// Each bar by itself in order, the pen of its direction (a price below the one before
// falls, above it rises, an equal one keeps the direction), from the baseline up.
void DrawBarByBar(HDC dc, const Bars& b) {
  int bottom = kPane.bottom - 1, direction = 1, previous = 0;
  for (size_t i = 0; i < b.x.size(); ++i) {
    if (b.prices[i] != previous) direction = b.prices[i] < previous ? -1 : 1;
    previous = b.prices[i];
    int h = (int)((double)b.volumes[i] / b.max_volume * kPane.Height());
    HGDIOBJ old = ::SelectObject(dc, ZYNS::gdi_mgr.GetLineProperty(direction < 0 ? 7 : 6)->GetPen());
    ::MoveToEx(dc, b.x[i], bottom, nullptr);
    ::LineTo(dc, b.x[i], bottom - h);
    ::SelectObject(dc, old);
  }
}

void DrawPillar(HDC dc, const Bars& b) {
  CLiangPillar bars;
  bars.SetRect(kPane);
  bars.SetPillars(b.x.data(), (int)b.x.size(), 1);
  bars.SetData(b.max_volume, b.prices.data(), b.volumes.data());
  CDC cdc;
  cdc.Attach(dc);
  bars.Draw(&cdc);
  cdc.Detach();
}

// The canvas after `setup` (state of the DC) and `draw`, on a noisy background.
std::vector<COLORREF> Render(const std::function<void(HDC)>& setup, const std::function<void(HDC)>& draw) {
  frame_test::Canvas c(kW, kH);
  HDC dc = c.mdc.GetDC();
  uint32_t r = 99;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      r = r * 1664525u + 1013904223u;
      ::SetPixel(dc, x, y, (r >> 8) & 0xFFFFFF);
    }
  int saved = ::SaveDC(dc);
  setup(dc);
  draw(dc);
  ::RestoreDC(dc, saved);
  plat::gdi_set_fast_blits(true);
  std::vector<COLORREF> out;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) out.push_back(c.At(x, y));
  return out;
}

struct VolumeBars : ::testing::Test {
  static void SetUpTestSuite() { frame_test::LoadTheme(); }
};

// Line styles 6 and 7 (the bars' pens) with another style and width while it lives.
struct BarPens {
  BarPens(int style, int width) {
    for (int i = 0; i < 2; ++i) {
      const ZYNS::CLineProperty* p = ZYNS::gdi_mgr.GetLineProperty(6 + i);
      saved[i] = {p->GetPenStyle(), p->GetLineWidth()};
      Restyle(p, style, width);
    }
  }
  ~BarPens() {
    for (int i = 0; i < 2; ++i) Restyle(ZYNS::gdi_mgr.GetLineProperty(6 + i), saved[i].first, saved[i].second);
  }
  // the manager lends its records read-only; the test changes them in place and back
  static void Restyle(const ZYNS::CLineProperty* record, int style, int width) {
    auto* p = const_cast<ZYNS::CLineProperty*>(record);
    std::string name = p->get_name();
    COLORREF color = p->GetColor();
    p->Clear();
    p->Set(name, style, width, color);
    p->Update();
  }
  std::pair<int, int> saved[2];
};

TEST_F(VolumeBars, ColumnsGiveTheBarByBarPixels) {
  COLORREF rise = frame_test::LineColor(6), fall = frame_test::LineColor(7);
  ASSERT_NE(rise, fall);
  struct Case {
    std::string name;
    std::function<void(Bars&)> data;
    std::function<void(HDC)> setup;
    int pen_style = PS_SOLID, pen_width = 1;
  };
  auto none = [](HDC) {};
  auto plain = [](Bars&) {};
  const Case cases[] = {
      {"dense", plain, none},
      {"banded clip", plain,
       [](HDC dc) {
         HRGN a = ::CreateRectRgn(0, 0, 60, 70), b = ::CreateRectRgn(90, 30, kW, kH),
              e = ::CreateEllipticRgn(20, 60, 110, kH);
         ::CombineRgn(a, a, b, RGN_OR);
         ::CombineRgn(a, a, e, RGN_OR);
         ::SelectClipRgn(dc, a);
         ::DeleteObject(a);
         ::DeleteObject(b);
         ::DeleteObject(e);
       }},
      {"origin", plain, [](HDC dc) { ::SetViewportOrgEx(dc, 5, -7, nullptr); }},
      {"above the pane", [](Bars& b) { b.max_volume = 400; }, none},
      {"x going back", [](Bars& b) {
         for (size_t i = 0; i < b.x.size(); ++i) b.x[i] = kPane.left + 40 + (int)(i % 2);  // two columns, in turns
       }, none},
      {"below the baseline", [](Bars& b) {
         for (size_t i = 0; i < b.x.size(); i += 5) b.volumes[i] = -b.volumes[i] / 10;
       }, none},
      {"xor", plain, [](HDC dc) { ::SetROP2(dc, R2_XORPEN); }},
      {"scaled", plain,
       [](HDC dc) {
         ::SetMapMode(dc, MM_ANISOTROPIC);
         ::SetWindowExtEx(dc, 2, 2, nullptr);
         ::SetViewportExtEx(dc, 3, 3, nullptr);
       }},
      {"rotated", plain,
       [](HDC dc) {
         ::SetGraphicsMode(dc, GM_ADVANCED);
         XFORM x{0.866f, 0.5f, -0.5f, 0.866f, 50.0f, -30.0f};
         ::SetWorldTransform(dc, &x);
       }},
      {"mask path", plain, [](HDC) { plat::gdi_set_fast_blits(false); }},
      {"dotted pens", plain, none, PS_DOT, 1},
      {"wide pens", plain, none, PS_SOLID, 2},
      {"solid pens of width 0", plain, none, PS_SOLID, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BarPens pens(c.pen_style, c.pen_width);
    Bars b = Dense();
    c.data(b);
    auto want = Render(c.setup, [&](HDC dc) { DrawBarByBar(dc, b); });
    auto got = Render(c.setup, [&](HDC dc) { DrawPillar(dc, b); });
    auto untouched = Render(c.setup, [](HDC) {});
    ASSERT_EQ(got.size(), want.size());
    size_t i = 0;
    while (i < got.size() && got[i] == want[i]) ++i;
    if (i < got.size())
      ADD_FAILURE() << "pixel " << i % kW << "," << i / kW << ": " << std::hex << got[i] << " against " << want[i];
    // both colours drawn: not a comparison of two untouched canvases
    int rising = 0, falling = 0, changed = 0;
    for (size_t k = 0; k < want.size(); ++k) {
      changed += want[k] != untouched[k];
      rising += want[k] == rise;
      falling += want[k] == fall;
    }
    EXPECT_GT(changed, 150);
    if (c.name != "xor") {
      EXPECT_GT(rising, 40);
      EXPECT_GT(falling, 40);
    }
  }
}

// A column shows, at each height, the last bar that reaches it.
TEST_F(VolumeBars, AColumnShowsTheLastBarAtEachHeight) {
  COLORREF rise = frame_test::LineColor(6), fall = frame_test::LineColor(7);
  Bars b;
  b.max_volume = 100;
  // one column: rising 80, falling 50, rising 20, falling 0, then a falling 30 next door
  b.x = {40, 40, 40, 40, 41};
  b.prices = {5, 4, 6, 3, 3};
  b.volumes = {80, 50, 20, 0, 30};
  frame_test::Canvas c(kW, kH);
  DrawPillar(c.mdc.GetDC(), b);
  int bottom = kPane.bottom - 1;  // heights are a share of the pane's 100 rows
  for (int h = 1; h <= 90; ++h) {
    COLORREF want = h <= 20 ? rise : h <= 50 ? fall : h <= 80 ? rise : 0;
    EXPECT_EQ(c.At(40, bottom - h + 1), want) << "height " << h;
    EXPECT_EQ(c.At(41, bottom - h + 1), h <= 30 ? fall : 0) << "height " << h;
  }
}

}  // namespace
