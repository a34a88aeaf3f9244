// Presenting a window after a change: the headless display is handed only the changed
// rectangles, clipped by the windows above them, and its picture stays the full one.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "fill_window.h"
#include "plat/userheadless.h"
#include "plat/wingdi.h"
#include "plat/winuser.h"

namespace hl = plat::headless;

namespace {

long area(const std::vector<RECT>& rs) {
  long a = 0;
  for (const RECT& r : rs) a += (long)(r.right - r.left) * (r.bottom - r.top);
  return a;
}
bool overlaps(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool inside(const RECT& outer, const RECT& r) {
  return r.left >= outer.left && r.top >= outer.top && r.right <= outer.right && r.bottom <= outer.bottom;
}

// A 1920x1080 top-level window with 40 children of 200x180 in 8 columns and 5 rows.
struct Grid : testing::Test {
  HWND top = nullptr;
  std::vector<HWND> kids;
  static RECT child_rect(int i) {
    int x = 20 + (i % 8) * 236, y = 40 + (i / 8) * 206;
    return RECT{x, y, x + 200, y + 180};
  }
  void SetUp() override {
    zytest::fill_colour() = RGB(10, 20, 30);
    zytest::register_fill_class("ComposeFill");
    top = CreateWindowExA(0, "ComposeFill", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1920, 1080, nullptr, nullptr, nullptr,
                          nullptr);
    ASSERT_TRUE(top);
    for (int i = 0; i < 40; ++i) {
      RECT r = child_rect(i);
      kids.push_back(CreateWindowExA(0, "ComposeFill", "", WS_CHILD | WS_VISIBLE, r.left, r.top, 200, 180, top,
                                     nullptr, nullptr, nullptr));
    }
    UpdateWindow(top);
    hl::pump();
    hl::presented(top, nullptr, nullptr, nullptr, nullptr);  // what showing it presented
  }
  void TearDown() override {
    DestroyWindow(top);
    hl::pump();
  }
  std::vector<RECT> presented_now(std::vector<uint32_t>* px = nullptr) {
    std::vector<RECT> rs;
    int w = 0, h = 0;
    EXPECT_TRUE(hl::presented(top, px, &w, &h, &rs));
    return rs;
  }
};

TEST_F(Grid, OneCellOfAChildPresentsOnlyThatCell) {
  zytest::fill_colour() = RGB(200, 40, 90);
  RECT cell{30, 50, 130, 70};
  InvalidateRect(kids[9], &cell, FALSE);
  UpdateWindow(kids[9]);
  std::vector<uint32_t> shown;
  auto rs = presented_now(&shown);
  RECT c9 = child_rect(9);
  RECT expect{c9.left + 30, c9.top + 50, c9.left + 130, c9.top + 70};
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rs[0].left, expect.left);
  EXPECT_EQ(rs[0].top, expect.top);
  EXPECT_EQ(rs[0].right, expect.right);
  EXPECT_EQ(rs[0].bottom, expect.bottom);
  // the presented picture is the full composition, the new cell in it
  std::vector<uint32_t> full;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(top, &full, &w, &h));
  ASSERT_EQ(shown.size(), full.size());
  EXPECT_TRUE(shown == full);
  EXPECT_EQ(shown[(size_t)(expect.top + 5) * w + expect.left + 5] & 0xFFFFFF, 0xC8285Au);
  EXPECT_EQ(shown[(size_t)(expect.top - 1) * w + expect.left] & 0xFFFFFF, 0x0A141Eu);
}

// A change inside a grandchild: what the windows beneath it show there is composed away, the
// picture is still the full composition.
TEST_F(Grid, AChangeInANestedChildShowsOnlyTheNestedChild) {
  zytest::fill_colour() = RGB(90, 90, 10);
  HWND inner = CreateWindowExA(0, "ComposeFill", "", WS_CHILD | WS_VISIBLE, 40, 30, 100, 80, kids[3], nullptr,
                               nullptr, nullptr);
  ASSERT_TRUE(inner);
  UpdateWindow(inner);
  presented_now();
  zytest::fill_colour() = RGB(7, 200, 9);
  RECT cell{10, 10, 60, 40};
  InvalidateRect(inner, &cell, FALSE);
  UpdateWindow(inner);
  std::vector<uint32_t> shown;
  auto rs = presented_now(&shown);
  ASSERT_EQ(rs.size(), 1u);
  std::vector<uint32_t> full;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(top, &full, &w, &h));
  EXPECT_TRUE(shown == full);
  const RECT c3 = child_rect(3);
  EXPECT_EQ(shown[(size_t)(c3.top + 30 + 20) * w + c3.left + 40 + 20] & 0xFFFFFF, 0x07C809u);
  EXPECT_EQ(shown[(size_t)(c3.top + 30 + 5) * w + c3.left + 40 + 5] & 0xFFFFFF, 0x5A5A0Au);
  EXPECT_EQ(shown[(size_t)(c3.top + 5) * w + c3.left + 5] & 0xFFFFFF, 0x0A141Eu);
}

TEST_F(Grid, ACellOfTheParentIsClippedByTheChildrenAboveIt) {
  zytest::fill_colour() = RGB(1, 2, 3);
  // crosses the left edge of child 0 and the gap below it
  RECT cell{150, 200, 250, 240};
  InvalidateRect(top, &cell, FALSE);
  UpdateWindow(top);
  auto rs = presented_now();
  RECT c0 = child_rect(0);
  ASSERT_FALSE(rs.empty());
  RECT covered{std::max(cell.left, c0.left), std::max(cell.top, c0.top), std::min(cell.right, c0.right),
               std::min(cell.bottom, c0.bottom)};
  for (const RECT& r : rs) {
    EXPECT_TRUE(inside(cell, r));
    EXPECT_FALSE(overlaps(r, c0));
  }
  EXPECT_EQ(area(rs), 100L * 40 - (long)(covered.right - covered.left) * (covered.bottom - covered.top));
  // the part under the child still shows the child
  std::vector<uint32_t> full;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(top, &full, &w, &h));
  EXPECT_EQ(full[(size_t)210 * w + 210] & 0xFFFFFF, 0x0A141Eu);
  EXPECT_EQ(full[(size_t)230 * w + 160] & 0xFFFFFF, 0x010203u);
}

// After a child moves, the next present holds where it was and where it is, not the whole
// window, and the picture is the full composition.
TEST_F(Grid, MovingAChildPresentsWhereItWasAndWhereItIs) {
  const RECT was = child_rect(3), now{5, 5, 205, 185};
  SetWindowPos(kids[3], nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  hl::pump();
  RECT cell{1900, 1000, 1910, 1010};  // right of the last column of children
  InvalidateRect(top, &cell, FALSE);
  UpdateWindow(top);
  std::vector<uint32_t> shown;
  auto rs = presented_now(&shown);
  auto covered = [&](const RECT& want) {
    for (int y = want.top; y < want.bottom; y += 7)
      for (int x = want.left; x < want.right; x += 7) {
        bool in = false;
        for (const RECT& r : rs) in |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        if (!in) return false;
      }
    return true;
  };
  EXPECT_TRUE(covered(was));
  EXPECT_TRUE(covered(now));
  EXPECT_TRUE(covered(cell));
  EXPECT_LT(area(rs), 1920L * 1080 / 8);
  std::vector<uint32_t> full;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(top, &full, &w, &h));
  EXPECT_TRUE(shown == full);
}

// A child hidden and shown again keeps its picture without a repaint; one never painted, or
// invalidated while hidden, is painted when shown.
TEST_F(Grid, AChildShownAgainIsRepaintedOnlyWhenItNeedsIt) {
  zytest::fill_colour() = RGB(250, 0, 0);  // what a repaint would fill with
  HWND fresh = CreateWindowExA(0, "ComposeFill", "", WS_CHILD, 1900, 1040, 20, 20, top, nullptr, nullptr, nullptr);
  ASSERT_TRUE(fresh);
  for (HWND k : {kids[5], kids[6]}) ShowWindow(k, SW_HIDE);
  hl::pump();
  InvalidateRect(kids[6], nullptr, FALSE);
  for (HWND k : {kids[5], kids[6], fresh}) ShowWindow(k, SW_SHOWNA);
  hl::pump();
  std::vector<uint32_t> shown;
  presented_now(&shown);
  ASSERT_EQ(shown.size(), 1920u * 1080);
  auto at = [&](const RECT& r) { return shown[(size_t)(r.top + r.bottom) / 2 * 1920 + (r.left + r.right) / 2] & 0xFFFFFF; };
  EXPECT_EQ(at(child_rect(5)), 0x0A141Eu);
  EXPECT_EQ(at(child_rect(6)), 0xFA0000u);
  EXPECT_EQ(at(RECT{1900, 1040, 1920, 1060}), 0xFA0000u);
  std::vector<uint32_t> full;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(top, &full, &w, &h));
  EXPECT_TRUE(shown == full);
}

// A DC kept from GetDC that draws nothing adds nothing to the next composition.
TEST_F(Grid, AKeptDcThatDrawsNothingIsNotComposedAgain) {
  HDC kept = GetDC(kids[9]);
  ASSERT_TRUE(kept);
  RECT other{0, 0, 10, 10};
  InvalidateRect(kids[0], &other, FALSE);
  UpdateWindow(kids[0]);
  presented_now();
  InvalidateRect(kids[0], &other, FALSE);
  UpdateWindow(kids[0]);
  auto rs = presented_now();
  const RECT c9 = child_rect(9);
  for (const RECT& r : rs) EXPECT_FALSE(overlaps(r, c9));
  ReleaseDC(kids[9], kept);
}

}  // namespace

// A DC kept from GetDC draws without a release: after the child is resized, what it draws
// follows the child's new surface and reaches the presented picture at the next composition.
TEST_F(Grid, AKeptDcPresentsWhatItDrawsAfterAResize) {
  HDC kept = GetDC(kids[9]);
  ASSERT_TRUE(kept);
  SetWindowPos(kids[9], nullptr, 0, 0, 150, 100, SWP_NOMOVE | SWP_NOZORDER);
  hl::pump();
  presented_now();
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{140, 90, 150, 100};  // only inside the new, smaller surface
  FillRect(kept, &r, red);
  DeleteObject(red);
  RECT c9 = child_rect(9);
  RECT other{0, 0, 10, 10};
  InvalidateRect(kids[0], &other, FALSE);  // some other change triggers a composition
  UpdateWindow(kids[0]);
  std::vector<uint32_t> shown;
  auto rs = presented_now(&shown);
  bool covered = false;
  for (const RECT& p : rs) covered |= inside(p, RECT{c9.left + 140, c9.top + 90, c9.left + 150, c9.top + 100});
  EXPECT_TRUE(covered);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[(size_t)(c9.top + 95) * 1920 + c9.left + 145] & 0xFFFFFF, 0xFF0000u);
  ReleaseDC(kids[9], kept);
}

// A large child that keeps drawing where it is draws straight into its top-level window's
// picture; whatever happens around it, the presented picture stays the one composed from
// every window's surface.
struct InPlace : testing::Test {
  static std::map<HWND, COLORREF>& colours() {
    static std::map<HWND, COLORREF> m;
    return m;
  }
  static std::map<HWND, int>& paints() {
    static std::map<HWND, int> m;
    return m;
  }
  static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_ERASEBKGND) return 1;
    if (m != WM_PAINT) return DefWindowProcA(h, m, wp, lp);
    ++paints()[h];
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HBRUSH br = CreateSolidBrush(colours()[h]);
    FillRect(dc, &ps.rcPaint, br);
    DeleteObject(br);
    EndPaint(h, &ps);
    return 0;
  }
  static uint32_t px_of(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
  static constexpr COLORREF kGrey = RGB(90, 90, 90), kRed = RGB(220, 30, 30), kGreen = RGB(30, 200, 60),
                            kBlue = RGB(20, 40, 230), kYellow = RGB(240, 230, 20);
  HWND top = nullptr, a = nullptr;
  HWND make(HWND parent, int x, int y, int w, int h, COLORREF c) {
    HWND r = CreateWindowExA(0, "InPlaceFill", "", (parent ? WS_CHILD : WS_POPUP | WS_CLIPCHILDREN) | WS_VISIBLE, x,
                             y, w, h, parent, nullptr, nullptr, nullptr);
    colours()[r] = c;
    return r;
  }
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "InPlaceFill";
    RegisterClassA(&wc);
    top = make(nullptr, 0, 0, 800, 600, kGrey);
    a = make(top, 50, 40, 400, 300, kRed);
    ASSERT_TRUE(top && a);
    settle();
  }
  // The child painted whole, as often as it takes to be drawn in place where it fits.
  void keep_drawing(HWND w) {
    for (int i = 0; i < 4; ++i) {
      InvalidateRect(w, nullptr, FALSE);
      settle();
    }
  }
  void TearDown() override {
    DestroyWindow(top);
    hl::pump();
  }
  void settle() {
    hl::pump();
    UpdateWindow(top);
    hl::pump();
  }
  // The presented picture, checked against a fresh composition of the surfaces.
  std::vector<uint32_t> shown() {
    std::vector<uint32_t> px, fresh;
    int w = 0, h = 0, fw = 0, fh = 0;
    EXPECT_TRUE(hl::presented(top, &px, &w, &h, nullptr));
    EXPECT_TRUE(hl::window_pixels(top, &fresh, &fw, &fh));
    EXPECT_EQ(w, fw);
    EXPECT_EQ(h, fh);
    size_t diff = 0;
    for (size_t i = 0; i < px.size() && i < fresh.size(); ++i) diff += (px[i] & 0xFFFFFF) != (fresh[i] & 0xFFFFFF);
    EXPECT_EQ(diff, 0u) << "presented pixels that differ from the windows' surfaces";
    width = w;
    return px;
  }
  int width = 0;
  uint32_t at(const std::vector<uint32_t>& px, int x, int y) const { return px[(size_t)y * width + x] & 0xFFFFFF; }
};

TEST_F(InPlace, ALargeChildDrawsInPlaceAndPresentsWhatItDraws) {
  EXPECT_FALSE(hl::drawn_in_place(a));  // painted once, when shown
  keep_drawing(a);
  EXPECT_TRUE(hl::drawn_in_place(a));
  auto px = shown();
  EXPECT_EQ(at(px, 10, 10), px_of(kGrey));
  EXPECT_EQ(at(px, 250, 190), px_of(kRed));
  colours()[a] = kBlue;
  RECT part{10, 10, 60, 60};
  InvalidateRect(a, &part, FALSE);
  UpdateWindow(a);
  std::vector<RECT> rects;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::presented(top, nullptr, &w, &h, &rects));
  ASSERT_EQ(rects.size(), 1u);  // what it drew is presented, and only that
  EXPECT_EQ(rects[0].left, 60);
  EXPECT_EQ(rects[0].top, 50);
  EXPECT_EQ(rects[0].right, 110);
  EXPECT_EQ(rects[0].bottom, 100);
  px = shown();
  EXPECT_EQ(at(px, 70, 60), px_of(kBlue));
  EXPECT_EQ(at(px, 250, 190), px_of(kRed));
  EXPECT_TRUE(hl::drawn_in_place(a));
  // a small child is composed as before
  HWND small = make(top, 500, 400, 100, 80, kGreen);
  keep_drawing(small);
  EXPECT_FALSE(hl::drawn_in_place(small));
  EXPECT_EQ(at(shown(), 550, 440), px_of(kGreen));
}

// Each change around the child, then the child painting again: the picture stays whole.
TEST_F(InPlace, EveryChangeAroundItKeepsThePictureWhole) {
  struct Case {
    const char* name;
    std::function<void(InPlace&)> change;
    POINT probe;      // where the change shows (top-level window coordinates)
    COLORREF colour;  // what shows there
    bool in_place;    // whether it is drawn in place again once it keeps drawing
  };
  const Case cases[] = {
      {"a sibling over it",
       [](InPlace& t) {
         HWND b = t.make(t.top, 100, 100, 100, 100, kGreen);
         SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
       },
       {150, 150}, kGreen, false},
      {"a sibling beneath it, reaching out",
       [](InPlace& t) {
         HWND b = t.make(t.top, 400, 300, 200, 200, kGreen);
         SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
       },
       {440, 330}, kRed, false},
      {"moved", [](InPlace& t) { SetWindowPos(t.a, nullptr, 200, 150, 0, 0, SWP_NOZORDER | SWP_NOSIZE); }, {60, 50},
       kGrey, true},
      {"sized larger", [](InPlace& t) { SetWindowPos(t.a, nullptr, 0, 0, 500, 400, SWP_NOZORDER | SWP_NOMOVE); },
       {520, 420}, kRed, true},
      {"the top-level window sized",
       [](InPlace& t) { SetWindowPos(t.top, nullptr, 0, 0, 900, 700, SWP_NOZORDER | SWP_NOMOVE); }, {850, 650}, kGrey, true},
      {"hidden", [](InPlace& t) { ShowWindow(t.a, SW_HIDE); }, {250, 190}, kGrey, true},
      {"a child of its own", [](InPlace& t) { t.make(t.a, 10, 10, 50, 50, kYellow); }, {70, 60}, kYellow, false},
      {"drawn through GetDC",
       [](InPlace& t) {
         HDC dc = GetDC(t.a);
         RECT r{100, 100, 140, 140};
         HBRUSH br = CreateSolidBrush(kBlue);
         FillRect(dc, &r, br);
         DeleteObject(br);
         ReleaseDC(t.a, dc);
       },
       {170, 160}, kBlue, true},
      {"destroyed", [](InPlace& t) { DestroyWindow(t.a); }, {250, 190}, kGrey, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    keep_drawing(a);
    ASSERT_TRUE(hl::drawn_in_place(a));
    const int painted = paints()[a];
    c.change(*this);
    settle();
    auto px = shown();
    EXPECT_EQ(at(px, c.probe.x, c.probe.y), px_of(c.colour));
    if (!IsWindow(a)) continue;
    if (IsWindowVisible(a) && std::string(c.name) != "moved" && std::string(c.name) != "sized larger")
      EXPECT_EQ(paints()[a], painted) << "its picture is kept without a paint";
    ShowWindow(a, SW_SHOW);
    colours()[a] = kBlue;
    keep_drawing(a);
    EXPECT_EQ(hl::drawn_in_place(a), c.in_place);
    px = shown();
    RECT r;
    GetWindowRect(a, &r);
    EXPECT_EQ(at(px, r.right - 3, r.bottom - 3), px_of(kBlue));
    // what it draws next lands in the picture too
    colours()[a] = kYellow;
    RECT corner{0, 0, 8, 8};
    InvalidateRect(a, &corner, FALSE);
    settle();
    EXPECT_EQ(at(shown(), r.left + 2, r.top + 2), px_of(kYellow));
  }
}

// After the window's size changed the child has its pixels back, and another thread asking
// for the picture sees it whole; the child is drawn in place again once it keeps drawing.
TEST_F(InPlace, AnotherThreadPresentingAfterAResizeSeesTheWholePicture) {
  keep_drawing(a);
  ASSERT_TRUE(hl::drawn_in_place(a));
  SetWindowPos(top, nullptr, 0, 0, 900, 700, SWP_NOZORDER | SWP_NOMOVE);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  std::thread([&] { EXPECT_TRUE(hl::presented(top, &px, &w, &h, nullptr)); }).join();
  ASSERT_EQ(w, 900);
  ASSERT_EQ(h, 700);
  EXPECT_EQ(px[(size_t)190 * w + 250] & 0xFFFFFF, px_of(kRed));
  EXPECT_FALSE(hl::drawn_in_place(a));
  settle();
  EXPECT_EQ(at(shown(), 850, 650), px_of(kGrey));
  keep_drawing(a);
  EXPECT_TRUE(hl::drawn_in_place(a));
  EXPECT_EQ(at(shown(), 250, 190), px_of(kRed));
}
