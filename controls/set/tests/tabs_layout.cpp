// Tab-strip layout: stretch, arrow and clip modes, arrow presses, styles and page lookups.
#include <functional>

#include "tabs_fixture.h"

using namespace ZYNS;
using tabs_test::WishPage;

namespace {

// Checks tab geometry through a CLabel strip filled with WishPage tabs whose lengths are fixed by
// the test, so expected rectangles are exact numbers. Most tests set a style, insert tabs, call
// SetRect to run the layout and then read the rectangles back. A table drives the layout modes and
// arrow presses; the other tests cover style changes, style words, page indexes and measured
// captions. The file-level CWinApp object gives MFC its application object before any test starts.
struct TestApp : CWinApp {
} test_app;

class TabLayout : public tabs_test::ThemeSuite {
 protected:
  void TearDown() override { strip.Clear(); }
  // Index -1 appends, so the order of the wishes is the page order. A failing ASSERT_GE leaves
  // only Make; the calling test goes on.
  void Make(UINT style, std::initializer_list<int> wishes) {
    strip.InitCtrl(style, nullptr, nullptr);
    for (int w : wishes) ASSERT_GE(strip.InsertPage(new WishPage(&strip, w), -1), 0);
  }
  static std::vector<CRect> Rects(CLabel& strip) {
    std::vector<CRect> out;
    for (int i = 0; i < strip.GetPageCount(); ++i) out.push_back(strip.GetPage(i)->GetRect());
    return out;
  }
  // "-" no arrows shown, else each arrow's rectangle and "d"/"e" for disabled/enabled.
  static std::string Arrows(CLabel& strip) {
    // IsShowArrow has to be asked first: GetArrow returns null before the first layout, and after
    // it the arrows exist even when the tabs fit.
    if (!strip.IsShowArrow()) return "-";
    std::string s;
    for (int i = 0; i < 2; ++i) {
      CRect r;
      strip.GetArrow(i)->GetRect(r);
      s += (i ? " " : "") + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom) + (strip.GetArrow(i)->IsDisable() ? "d" : "e");
    }
    return s;
  }
  CLabel strip;
};

constexpr UINT kHorzTop = CLabel::em_style_horz | CLabel::em_style_top;
constexpr UINT kVertLeft = CLabel::em_style_vert | CLabel::em_style_left;

// One step of a layout sequence: what is done, then the tab rectangles and arrows expected.
struct Step {
  // Steps of a sequence run on the same strip, so the expected values build on where the step
  // before left the tabs and the offset.
  const char* what;
  std::function<void(CLabel&)> act;
  std::vector<CRect> tabs;
  std::string arrows;
  int offset;
};

struct Sequence {
  const char* name;
  UINT style;
  std::vector<int> wishes;
  std::vector<Step> steps;
};

// In the vertical sequence the arrows take 0..15 and 135..150, so the tabs scroll in the band
// 15..135 and the first one starts at 15 + offset. At offset 10 the middle tab spans 105..185; the
// second arrow pulls its end back by 50 to 135, giving offset -40. The next press finds that tab
// ending exactly at 135 and brings in a whole further tab: -40 - 80 = -120. The first arrow goes
// back the same way, by 40 to -80 and then by 80 to 0.
TEST_F(TabLayout, RectangleTable) {
  // The layout lambdas capture these two by reference, so they have to stay in scope until the
  // loop below has run. In the stretch row the widths 56 + 51 + 40 fill 150 less the lead of 3:
  // the longer tabs give up length and the shortest keeps its 40.
  const CRect wide(0, 0, 150, 30), tall(0, 0, 30, 150);
  const std::vector<Sequence> table = {
      {"stretch 80/60/40 in 150",
       kHorzTop | CLabel::em_style_stretch,
       {80, 60, 40},
       {{"layout", [&](CLabel& t) { t.SetRect(wide); },
         {{3, 5, 59, 25}, {59, 5, 110, 25}, {110, 5, 150, 25}}, "-", 10}}},
      {"arrow mode overflowing at the first layout",
       kHorzTop | CLabel::em_style_arrow,
       {80, 80, 80},
       {{"layout", [&](CLabel& t) { t.SetRect(wide); },
         {{28, 10, 108, 30}, {108, 10, 188, 30}, {188, 10, 268, 30}}, "3,10,18,30d 135,10,150,30e", 10},
        {"wider: no overflow", [&](CLabel& t) { t.SetRect(CRect(0, 0, 400, 30)); },
         {{3, 10, 83, 30}, {83, 10, 163, 30}, {163, 10, 243, 30}}, "-", 0}}},
      {"vertical left style: right band, presses at both ends",
       kVertLeft | CLabel::em_style_arrow,
       {80, 80, 80},
       {{"layout", [&](CLabel& t) { t.SetRect(tall); },
         {{10, 25, 30, 105}, {10, 105, 30, 185}, {10, 185, 30, 265}}, "10,0,30,15d 10,135,30,150e", 10},
        {"second arrow: half-hidden tab ends at the band end", [](CLabel& t) { t.DoDownArrow(t.GetArrow(1)); },
         {{10, -25, 30, 55}, {10, 55, 30, 135}, {10, 135, 30, 215}}, "10,0,30,15e 10,135,30,150e", -40},
        {"second arrow: exact end, one tab further", [](CLabel& t) { t.DoDownArrow(t.GetArrow(1)); },
         {{10, -105, 30, -25}, {10, -25, 30, 55}, {10, 55, 30, 135}}, "10,0,30,15e 10,135,30,150d", -120},
        {"second arrow at the end: nothing", [](CLabel& t) { t.DoDownArrow(t.GetArrow(1)); },
         {{10, -105, 30, -25}, {10, -25, 30, 55}, {10, 55, 30, 135}}, "10,0,30,15e 10,135,30,150d", -120},
        {"first arrow: half-hidden tab starts at the band start", [](CLabel& t) { t.DoDownArrow(t.GetArrow(0)); },
         {{10, -65, 30, 15}, {10, 15, 30, 95}, {10, 95, 30, 175}}, "10,0,30,15e 10,135,30,150e", -80},
        {"first arrow: exact start, the tab before comes in", [](CLabel& t) { t.DoDownArrow(t.GetArrow(0)); },
         {{10, 15, 30, 95}, {10, 95, 30, 175}, {10, 175, 30, 255}}, "10,0,30,15d 10,135,30,150e", 0}}},
      {"clip mode shows no arrows",
       kHorzTop | CLabel::em_style_clip,
       {80, 80, 80},
       {{"layout", [&](CLabel& t) { t.SetRect(wide); },
         {{3, 10, 83, 30}, {83, 10, 163, 30}, {163, 10, 243, 30}}, "-", 0}}},
      {"centred across in arrow mode",
       kHorzTop | CLabel::em_style_arrow | CLabel::em_style_center,
       {40, 40},
       {{"layout", [&](CLabel& t) { t.SetRect(wide); }, {{3, 5, 43, 25}, {43, 5, 83, 25}}, "-", 0}}},
      {"empty strip", kHorzTop | CLabel::em_style_arrow, {},
       {{"layout", [&](CLabel& t) { t.SetRect(wide); }, {}, "-", 0}}},
  };
  for (const Sequence& seq : table) {
    SCOPED_TRACE(seq.name);
    // A fresh strip for each sequence, because InitCtrl takes effect only once and the scroll
    // offset carries over between steps.
    CLabel one;
    one.InitCtrl(seq.style, nullptr, nullptr);
    for (int w : seq.wishes) one.InsertPage(new WishPage(&one, w), -1);
    for (const Step& s : seq.steps) {
      SCOPED_TRACE(s.what);
      s.act(one);
      EXPECT_EQ(Rects(one), s.tabs);
      EXPECT_EQ(Arrows(one), s.arrows);
      EXPECT_EQ(one.GetScrollOffset(), s.offset);
    }
    // TearDown clears only the fixture's own strip, so this one is cleared here.
    one.Clear();
  }
}

TEST_F(TabLayout, ModifyStyleRecomputesOnlyWhenLeavingStretch) {
  Make(kHorzTop | CLabel::em_style_stretch, {80, 60, 40});
  strip.SetRect(CRect(0, 0, 150, 30));
  ASSERT_EQ(strip.GetPage(0)->GetRect().Width(), 56);
  // Leaving stretch brings back the wished 80 and 60 in place of the shrunk widths, without
  // another SetRect.
  EXPECT_EQ(strip.ModifyStyle(kHorzTop | CLabel::em_style_arrow), 1);
  EXPECT_EQ(strip.GetPage(0)->GetRect().Width(), 80);
  EXPECT_EQ(strip.GetPage(1)->GetRect().Width(), 60);
  static_cast<WishPage*>(strip.GetPage(0))->wish = 33;
  // Wish and rectangle are made to disagree so that the width shows what ran: 33 would mean
  // RecalcRect was called, 70 that the rectangle was left alone. Entering stretch keeps the 70.
  strip.GetPage(0)->SetRect(CRect(0, 0, 70, 20));
  EXPECT_EQ(strip.ModifyStyle(kHorzTop | CLabel::em_style_stretch), 1);
  EXPECT_EQ(strip.GetPage(0)->GetRect().Width(), 70);
  // Turning the strip recomputes: the wished length now runs down.
  EXPECT_EQ(strip.ModifyStyle(kVertLeft | CLabel::em_style_stretch), 1);
  EXPECT_EQ(strip.GetPage(0)->GetRect().Height(), 33);
  // An invalid word is ignored.
  EXPECT_EQ(strip.ModifyStyle(kHorzTop | CLabel::em_style_arrow | CLabel::em_style_clip), 0);
  // A refused word leaves the previous style whole; none of its bits are taken over.
  EXPECT_EQ(strip.GetStyle(), kVertLeft | CLabel::em_style_stretch);
}

// The refused words differ from accepted ones by a bit or two. With 0x101, either 0x40 or 0x80 is
// accepted (0x141, 0x181), but neither (0x101) or both (0x1C1) is not. Dropping the lowest bit is
// allowed, as 0x140 shows.
TEST_F(TabLayout, StyleValidity) {
  struct Case {
    UINT style;
    BOOL valid;
  } cases[] = {
      {0x141, TRUE},  {0x181, TRUE},  {0x212, TRUE},  {0x422, TRUE},   {0x1141, TRUE}, {0x140, TRUE},
      {0x101, FALSE}, {0x1C1, FALSE}, {0x141 | 0x200, FALSE}, {0x041, FALSE}, {0x111, FALSE}, {0x142, FALSE},
      {0x0, FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(CLabel::IsStyleValid(c.style), c.valid) << std::hex << c.style;
  CLabel s;
  s.InitCtrl(0x101, nullptr, nullptr);  // invalid: the style stays 0
  EXPECT_EQ(s.GetStyle(), 0u);
  s.InitCtrl(0x141, nullptr, nullptr);  // later calls do nothing
  EXPECT_EQ(s.GetStyle(), 0u);
  // The refused word still used up the one initialisation, which is why the valid 0x141 after it
  // had no effect.
  EXPECT_TRUE(s.IsInit());
  // A valid word without orientation leaves the tabs where they are.
  CLabel none;
  none.InitCtrl(0x140, nullptr, nullptr);
  none.InsertPage(new WishPage(&none, 50), -1);
  none.SetRect(CRect(0, 0, 150, 30));
  // This is the rectangle RecalcRect set: the strip doesn't count as vertical, so the wish of 50
  // is the width, and SetRect adds no lead of 3.
  EXPECT_EQ(none.GetPage(0)->GetRect(), CRect(0, 0, 50, 20));
  none.Clear();
}

TEST_F(TabLayout, InsertSplitDeleteAndLookups) {
  Make(kHorzTop | CLabel::em_style_arrow, {10, 20});
  auto* outside = new WishPage(&strip, 30);
  // With two pages the accepted indexes are 0 to 2, and -1 to append. A refused page is not taken
  // over by the strip, so the same object can be inserted further down.
  EXPECT_EQ(strip.InsertPage(outside, 3), -1);
  EXPECT_EQ(strip.InsertPage(outside, -2), -1);
  EXPECT_EQ(strip.InsertPage(nullptr, 0), -1);
  EXPECT_EQ(strip.GetPageCount(), 2);
  EXPECT_EQ(strip.InsertPage(outside, 0), 0);
  EXPECT_EQ(strip.GetPage(0), outside);
  // An index equal to the page count appends. The wishes now run 30, 10, 20, 40.
  EXPECT_EQ(strip.InsertPage(new WishPage(&strip, 40), 3), 3);
  EXPECT_EQ(strip.GetPageCount(), 4);
  EXPECT_EQ(strip.GetPage(4), nullptr);
  EXPECT_EQ(strip.GetPage(-1), nullptr);
  strip.SetSelPage(1, FALSE);
  EXPECT_EQ(strip.GetSelPageIndex(), 1);
  // Takes out the page wishing 10, which is the selected one; no neighbour is selected in its
  // place.
  CTabPage* split = strip.SplitPage(1);
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(strip.GetSelPage(), nullptr);
  EXPECT_EQ(strip.GetSelPageIndex(), -1);
  EXPECT_EQ(strip.GetPageCount(), 3);
  EXPECT_EQ(strip.SplitPage(3), nullptr);
  // A split page no longer belongs to the strip, so Clear in TearDown would not reach it.
  split->Delete();
  strip.DeletePage(7);  // bad indexes do nothing
  strip.SetSelPage(9, TRUE);
  strip.SetSelPage(nullptr, TRUE);
  EXPECT_EQ(strip.GetSelPage(), nullptr);
  EXPECT_EQ(strip.GetArrow(0), nullptr);  // no layout yet: no arrows
  strip.SetRect(CRect(0, 0, 200, 30));
  CSize size;
  strip.GetLabelSize(size);
  // The label size is the lead of 3 plus the remaining tabs, 93 in all, while DoRecalcSize below
  // replaces it with the strip's own 200 x 30.
  EXPECT_EQ(size, CSize(3 + 30 + 20 + 40, 30));
  EXPECT_NE(strip.GetArrow(1), nullptr);
  EXPECT_EQ(strip.GetArrow(2), nullptr);
  EXPECT_EQ(strip.DoRecalcSize(size), TRUE);
  EXPECT_EQ(size, CSize(200, 30));
}

TEST_F(TabLayout, NaturalSizesUseFont14) {
  CTextLabel text;
  text.InitCtrl(kHorzTop | CLabel::em_style_stretch, nullptr, nullptr);
  auto* plain = CTabPage::New(&text, "黄金", 0);
  auto* fixed = new CTextTabPage(&text, "黄金", 64, 0);
  text.InsertPage(plain, -1);
  text.InsertPage(fixed, -1);
  SIZE sz;
  // The expected width is measured with the same theme font rather than written as a number,
  // because it depends on the fonts installed. The tabs add 12 to it.
  GetTextSize("黄金", gdi_mgr.GetFontProperty(14)->GetFont(), nullptr, sz);
  // With a width of 0 the comparisons below could pass without the caption having been measured.
  ASSERT_GT(sz.cx, 0);
  EXPECT_EQ(plain->GetRect(), CRect(0, 0, sz.cx + 12, 20));
  EXPECT_EQ(plain->GetTmpRect(), plain->GetRect());
  EXPECT_EQ(fixed->GetRect(), CRect(0, 0, sz.cx + 12, 20));  // stretch mode measures the caption
  text.ModifyStyle(kHorzTop | CLabel::em_style_arrow);
  EXPECT_EQ(fixed->GetRect(), CRect(0, 0, 64, 20));
  EXPECT_EQ(fixed->GetTmpRect(), CRect(0, 0, sz.cx + 12, 20));  // the natural size stays
  // Turning the strip swaps the axes: the length runs down and the 20 becomes the width.
  text.ModifyStyle(kVertLeft | CLabel::em_style_arrow);
  EXPECT_EQ(plain->GetRect(), CRect(0, 0, 20, sz.cx + 12));
  EXPECT_EQ(fixed->GetRect(), CRect(0, 0, 20, 64));
  text.Clear();
}

}  // namespace
