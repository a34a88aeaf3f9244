// One-pixel lines drawn straight into the bitmap give the mask path's pixels: every
// direction, clipped and zero-length segments, styled pens, viewport origins, banded clip
// regions, both DIB orientations and mono bitmaps.
#include <functional>
#include <string>
#include <vector>

#include "gdi_test_util.h"

namespace {

struct Seg {
  POINT a, b;
};

// Logical coordinates on a 40x23 bitmap (before the viewport origin moves them).
const std::vector<Seg> kSegs = {
    {{2, 3}, {30, 3}},     {{30, 5}, {2, 5}},    {{4, 1}, {4, 20}},    {{6, 20}, {6, 1}},     // axis-aligned
    {{10, 10}, {10, 10}},  {{-5, 7}, {50, 7}},   {{35, -10}, {35, 40}}, {{-10, -10}, {-3, -10}},  // zero, clipped
    {{50, 2}, {60, 2}},    {{20, 22}, {20, 30}}, {{39, 21}, {39, -4}}, {{0, 0}, {39, 22}},    // outside, edges
    {{39, 0}, {0, 22}},    {{3, 0}, {8, 22}},    {{8, 22}, {3, 0}},    {{-6, 30}, {45, -8}},  // slopes
    {{18, -300}, {22, 400}}, {{27, 410}, {25, -290}}, {{-500, 3}, {600, 19}}, {{610, 20}, {-490, 2}},  // long
};
// A path crossing its own pixels (back over a run, then up and down a column).
const std::vector<POINT> kBack = {{5, 12}, {25, 12}, {15, 12}, {15, 2}, {15, 18}, {2, 18}, {36, 9}};
// A chart line: about four points to a column, up and down by up to the whole height and
// beyond it; runs of one column that overlap, touch, or are a pixel apart.
std::vector<POINT> dense_path() {
  std::vector<POINT> v;
  uint32_t r = 4321;
  for (int i = 0; i < 170; ++i) {
    r = r * 1664525u + 1013904223u;
    int y = (int)((r >> 16) % 31) - 4;
    if (i % 9 == 3) y = v.back().y + 2;  // a gap of one pixel in the column
    if (i % 9 == 5) y = v.back().y - 1;
    v.push_back(POINT{i / 4 - 1, y});
  }
  return v;
}
// Steep segments hopping between neighbouring columns, and back along a row.
const std::vector<POINT> kHops = {{10, 0}, {11, 22}, {10, 3}, {12, 20}, {9, 1},  {9, 1},
                                  {9, 8}, {20, 8}, {14, 8}, {30, 9}, {3, 10}, {38, 11}};

struct PenCase {
  const char* name;
  int style, width, bk_mode, rop2;
  bool dc_pen;
};
const PenCase kPens[] = {
    {"solid 0", PS_SOLID, 0, OPAQUE, R2_COPYPEN, false},
    {"solid 1", PS_SOLID, 1, OPAQUE, R2_COPYPEN, false},
    {"DC pen", PS_SOLID, 1, OPAQUE, R2_COPYPEN, true},
    {"dot opaque", PS_DOT, 1, OPAQUE, R2_COPYPEN, false},
    {"dash-dot transparent", PS_DASHDOT, 0, TRANSPARENT, R2_COPYPEN, false},
    {"solid xor", PS_SOLID, 1, OPAQUE, R2_XORPEN, false},
    {"dot opaque xor", PS_DOT, 1, OPAQUE, R2_XORPEN, false},
    {"solid 3", PS_SOLID, 3, OPAQUE, R2_COPYPEN, false},
};

struct Op {
  std::string name;
  std::function<void(HDC)> run;
  bool draws = true;  // false: zero length or wholly outside in every case (one-pixel pens)
};
std::vector<Op> ops() {
  std::vector<Op> v;
  // each segment alone, so that no other line hides a wrong pixel
  for (size_t i = 0; i < kSegs.size(); ++i) {
    Seg s = kSegs[i];
    v.push_back({"MoveToEx LineTo #" + std::to_string(i), [s](HDC d) {
                   MoveToEx(d, s.a.x, s.a.y, nullptr);
                   LineTo(d, s.b.x, s.b.y);
                 }, i != 4 && i != 7 && i != 8});
  }
  v.insert(v.end(), {
      {"LineTo chain", [](HDC d) {
         MoveToEx(d, kBack[0].x, kBack[0].y, nullptr);
         for (size_t i = 1; i < kBack.size(); ++i) LineTo(d, kBack[i].x, kBack[i].y);
       }},
      {"Polyline", [](HDC d) { Polyline(d, kBack.data(), (int)kBack.size()); }},
      {"PolylineTo", [](HDC d) {
         MoveToEx(d, 1, 1, nullptr);
         PolylineTo(d, kBack.data(), (DWORD)kBack.size());
       }},
      {"Polyline dense", [](HDC d) {
         auto v = dense_path();
         Polyline(d, v.data(), (int)v.size());
       }},
      {"Polyline hops", [](HDC d) { Polyline(d, kHops.data(), (int)kHops.size()); }},
      {"PolyPolyline", [](HDC d) {
         // runs of one column and of one row, alone and after each other
         POINT p[] = {{7, 2}, {7, 9}, {7, 10}, {7, 16}, {7, 9}, {7, 4}, {8, 3}, {8, 20}, {2, 6}, {30, 6},
                      {12, 6}, {35, 6}, {33, 2}, {31, 21}, {31, 21}, {32, 5}};
         DWORD counts[] = {2, 2, 2, 2, 2, 3, 3};
         PolyPolyline(d, p, counts, 7);
       }},
      {"Polygon", [](HDC d) {
         SelectObject(d, GetStockObject(NULL_BRUSH));
         POINT tri[] = {{3, 2}, {33, 8}, {12, 20}, {12, 2}};
         Polygon(d, tri, 4);
       }},
  });
  return v;
}

// Destination of one case: a 40x23 bitmap, 32-bit (top-down or bottom-up) or mono.
struct Case {
  bool top_down, mono, banded_clip, origin;
};
const int kW = 40, kH = 23;

std::vector<COLORREF> run(const Op& op, const PenCase& pc, const Case& c, bool fast) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp;
  if (c.mono) {
    bmp = CreateBitmap(kW, kH, 1, 1, nullptr);
  } else {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kW;
    bi.bmiHeader.biHeight = c.top_down ? -kH : kH;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  }
  HGDIOBJ old_bmp = SelectObject(dc, bmp);
  // deterministic background: a pen that writes the wrong pixel shows
  uint32_t r = 12345;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      r = r * 1664525u + 1013904223u;
      SetPixel(dc, x, y, (r >> 8) & 0xFFFFFF);
    }
  if (c.banded_clip) {
    HRGN a = CreateRectRgn(0, 0, kW / 3 + 1, kH / 2), b = CreateRectRgn(kW / 2, 1, kW, kH),
         e = CreateEllipticRgn(2, kH / 2, kW / 2 + 3, kH);
    CombineRgn(a, a, b, RGN_OR);
    CombineRgn(a, a, e, RGN_OR);
    SelectClipRgn(dc, a);
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(e);
  }
  if (c.origin) {
    SetViewportOrgEx(dc, 3, -2, nullptr);
    SetWindowOrgEx(dc, -1, 2, nullptr);
  }
  HPEN pen = pc.dc_pen ? (HPEN)GetStockObject(DC_PEN) : CreatePen(pc.style, pc.width, RGB(0x20, 0xC0, 0x70));
  SetDCPenColor(dc, RGB(0xE0, 0x10, 0x90));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  SetBkColor(dc, RGB(0x10, 0x20, 0xF0));
  SetBkMode(dc, pc.bk_mode);
  SetROP2(dc, pc.rop2);
  plat::gdi_set_fast_blits(fast);
  op.run(dc);
  plat::gdi_set_fast_blits(true);
  SelectClipRgn(dc, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  std::vector<COLORREF> out;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) out.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old_pen);
  if (!pc.dc_pen) DeleteObject(pen);
  SelectObject(dc, old_bmp);
  DeleteObject(bmp);
  DeleteDC(dc);
  return out;
}

TEST(GdiLinePaths, DirectLinesGiveTheMaskPathsPixels) {
  std::vector<Case> cases;
  for (int v = 0; v < 8; ++v) cases.push_back({(v & 1) != 0, false, (v & 2) != 0, (v & 4) != 0});
  cases.push_back({true, true, false, false});
  cases.push_back({true, true, true, true});
  Op none{"none", [](HDC) {}};
  std::vector<std::vector<COLORREF>> untouched;
  for (const Case& c : cases) untouched.push_back(run(none, kPens[0], c, true));
  for (const Op& op : ops()) {
    bool drew = false;
    for (const PenCase& pc : kPens)
      for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(testing::Message() << op.name << ", " << pc.name << ", top-down " << c.top_down << " mono "
                                        << c.mono << " banded clip " << c.banded_clip << " origin " << c.origin);
        auto fast = run(op, pc, c, true);
        auto general = run(op, pc, c, false);
        ASSERT_EQ(fast.size(), general.size());
        size_t i = 0;
        while (i < fast.size() && fast[i] == general[i]) ++i;
        if (i < fast.size())
          ADD_FAILURE() << "pixel " << i % kW << "," << i / kW << ": " << std::hex << fast[i] << " against "
                        << general[i];
        if (pc.width <= 1) drew = drew || fast != untouched[k];
      }
    // the comparison is not between two untouched bitmaps (nor draws what it should not)
    EXPECT_EQ(drew, op.draws) << op.name;
  }
}

// The rules on known pixels: a segment covers its first point and stops before its last.
TEST(GdiLinePaths, LastPixelIsLeftOut) {
  Canvas cv(12, 8);
  SelectObject(cv.dc, GetStockObject(WHITE_PEN));
  struct {
    POINT a, b;
    int x1, y1, x2, y2;  // covered pixels, inclusive
  } rows[] = {
      {{2, 1}, {7, 1}, 2, 1, 6, 1},  // rightwards: 2..6
      {{7, 3}, {2, 3}, 3, 3, 7, 3},  // leftwards: 7..3
      {{9, 1}, {9, 6}, 9, 1, 9, 5},  // down: 1..5
      {{11, 6}, {11, 1}, 11, 2, 11, 6},  // up: 6..2
  };
  for (auto& r : rows) {
    MoveToEx(cv.dc, r.a.x, r.a.y, nullptr);
    LineTo(cv.dc, r.b.x, r.b.y);
  }
  MoveToEx(cv.dc, 0, 5, nullptr);
  LineTo(cv.dc, 0, 5);  // zero length: nothing
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) {
      bool want = false;
      for (auto& r : rows) want = want || (x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2);
      EXPECT_EQ(cv.rgb(x, y), want ? 0xFFFFFFu : 0u) << x << "," << y;
    }
  POINT cur;
  GetCurrentPositionEx(cv.dc, &cur);
  EXPECT_EQ(cur.x, 0);
  EXPECT_EQ(cur.y, 5);
}

}  // namespace
