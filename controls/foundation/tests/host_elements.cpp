// Basic elements: text styles and sizes, the clock, pictures, bars, the fading container,
// and a host showing all of them.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>

#include "BasicPrimitive.h"
#include "DrawFunc.h"
#include "GdiProperty.h"
#include "GlobalMsg.h"
#include "host_fixture.h"

using ZYNS::CPrimitive;
using ZYNS::CText;

namespace {

// Exercises text, picture, bar, clock and fading-container elements, first through direct calls
// and at the end together in a real window. Tests on the Theme fixture load the shipped settings
// into gdi_mgr before asking it for fonts, colours or images; the rest need no theme. An element
// joins a container or the host through SetParent, which is also the way its messages travel
// upwards. Drawing is checked by pixels, either in a memory bitmap or read back from the host
// window after a forced paint.
struct Text : CText {
  using CText::GetTextFormat;
};

// Bits 1 and 2 choose the horizontal alignment and 1 wins, so 1 | 2 gives DT_CENTER alone. Bits 4
// and 8 add to it, and 4 brings DT_SINGLELINE along with DT_VCENTER.
TEST(BasicText, StyleToDrawTextFlags) {
  struct Case {
    DWORD style;
    DWORD flags;
  } cases[] = {
      {0, DT_LEFT | DT_TOP},
      {1, DT_CENTER},
      {2, DT_RIGHT},
      {1 | 2, DT_CENTER},
      {4, DT_VCENTER | DT_SINGLELINE},
      {8, DT_WORDBREAK},
      {2 | 4 | 8, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_WORDBREAK},
  };
  for (const Case& c : cases) {
    Text t;
    t.SetStyle(c.style);
    EXPECT_EQ(t.GetTextFormat(), c.flags) << c.style;
  }
}

TEST(BasicText, ModifyStyleClearsABitInBothMasks) {
  Text t;
  t.SetStyle(1);
  // Bit 4 stands in both the remove and the add mask and ends up clear, so 1 stays 1. With
  // separate bits, (1, 8) turns 1 into 8.
  t.ModifyStyle(4, 4);
  EXPECT_EQ(t.GetTextStyle(), 1u);
  t.ModifyStyle(1, 8);
  EXPECT_EQ(t.GetTextStyle(), 8u);
  CPrimitive& element = t;  // the element's own style sets it
  element.ModifyStyle(4, 4, 0);
  EXPECT_EQ(element.GetStyle(), 4u);
  EXPECT_EQ(t.GetTextStyle(), 8u);
  // the non-const GetId of a text answers 0; the element's id stays
  t.SetId(12);
  EXPECT_EQ(t.GetId(), 0u);
  EXPECT_EQ(static_cast<const CText&>(t).GetId(), 12);
}

struct Theme : ::testing::Test {
  // A failed ASSERT in the loader returns only from the loader, but googletest skips the test body
  // after a fatal failure in SetUp.
  void SetUp() override { host_test::LoadShippedTheme(); }
  const ZYNS::CFontProperty* Font() { return ZYNS::gdi_mgr.GetFontProperty(0); }
};

TEST_F(Theme, TextSizes) {
  CText t;
  CSize size(0, 0);
  EXPECT_EQ(t.RecalcSize(size), 0);  // no font
  ASSERT_NE(Font(), nullptr);
  t.SetFont(Font());
  HDC screen = GetDC(nullptr);
  SIZE blank{};
  // Measures a blank in the same font, so the expected size follows the theme's font instead of a
  // fixed number of pixels.
  ASSERT_TRUE(ZYNS::GetTextSizeEx(" ", Font()->GetFont(), screen, blank, 0));
  ReleaseDC(nullptr, screen);
  ASSERT_EQ(t.RecalcSize(size), 1);  // empty text: one line of a blank plus the margins (0, 1, 0, 1)
  EXPECT_EQ(size, CSize(blank.cx, blank.cy + 2));
  ZYNS::ILayoutInterface* layout = &t;
  CSize via(0, 0);
  EXPECT_EQ(layout->DoRecalcSize(via), 1);
  EXPECT_EQ(via, size);

  t.SetText("one two three four five six seven eight nine ten");
  t.SetMargin(ZYNS::CMargin(3, 1, 3, 1));
  CSize line(0, 0);
  ASSERT_EQ(t.RecalcSize(line), 1);
  // The single line must be wider than the 106 used below, or the wrapping check would prove
  // nothing.
  EXPECT_GT(line.cx, 106);
  t.SetStyle(ZYNS::em_text_wrap);
  // When wrapping, cx goes in as the width limit, side margins of 3 + 3 included, and comes back
  // as the width used.
  CSize wrapped(106, 0);  // 100 plus the margins
  ASSERT_EQ(t.RecalcSize(wrapped), 1);
  EXPECT_LE(wrapped.cx, 106);
  EXPECT_GT(wrapped.cy, line.cy);
}

TEST_F(Theme, RecordsMissingDrawNothing) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(GetDC(nullptr), 20, 20);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT all{0, 0, 20, 20};
  // A marker colour: if an element without its record painted here, the pixel read below would
  // change.
  ZYNS::DrawFillRect(dc, &all, RGB(1, 2, 3));
  CDC* cdc = CDC::FromHandle(dc);
  CText text;
  text.SetText("x");
  ZYNS::CPicture pic;
  ZYNS::CAstLine bar;
  for (CPrimitive* p : std::initializer_list<CPrimitive*>{&text, &pic, &bar}) {
    p->SetRect(CRect(0, 0, 20, 20));
    p->Draw(cdc);
    p->Draw(nullptr);
  }
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(1, 2, 3));
  CSize s;
  EXPECT_EQ(pic.RecalcSize(s), 0);
  EXPECT_EQ(text.GetTextColor(), 0u);  // black without a colour record
  // with records: the bar fills its rectangle, the picture draws state 0
  bar.SetLineProperty(ZYNS::gdi_mgr.GetColorProperty(121));
  bar.Draw(cdc);
  EXPECT_EQ(GetPixel(dc, 10, 10), ZYNS::gdi_mgr.GetColorProperty(121)->GetColor());
  // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
  // into a DC.
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}

// An alpha child of the fading container (as image buttons are).
struct AlphaChild : CPrimitive, ZYNS::CAlphaPrimitive {};

TEST(AutoShowView, FadesWithThePointer) {
  ZYNS::CAutoShowView view;
  AlphaChild a, b;
  CPrimitive plain;
  a.SetParent(&view);
  b.SetParent(&view);
  // This child has no alpha part, so the view has to get along with children it cannot fade.
  plain.SetParent(&view);
  view.Init();
  EXPECT_EQ(a.GetAlpha(), 20);
  EXPECT_EQ(b.GetAlpha(), 20);
  LRESULT r = 0;
  // from the background onto a child and out from the child: stays shown
  view.DoMouseMessage(WM_MOUSEHOVER, CPoint(1, 1), &r);
  EXPECT_EQ(a.GetAlpha(), 255);
  // The order imitates the pointer crossing onto a child: the child's hover arrives before the
  // view's leave, and that leave must not fade anything.
  a.DoMouseMessage(WM_MOUSEHOVER, CPoint(2, 2), &r);  // bubbles to the view
  view.DoMouseMessage(WM_MOUSELEAVE, CPoint(2, 2), &r);
  EXPECT_EQ(a.GetAlpha(), 255);
  EXPECT_EQ(b.GetAlpha(), 255);
  // back onto the background and out from it: fades
  view.DoMouseMessage(WM_MOUSEHOVER, CPoint(1, 1), &r);
  view.DoMouseMessage(WM_MOUSELEAVE, CPoint(-1, -1), &r);
  EXPECT_EQ(a.GetAlpha(), 20);
  EXPECT_EQ(b.GetAlpha(), 20);
}

TEST(AutoShowView, OtherMessagesGoToTheParent) {
  struct Parent : CPrimitive {
    int got = 0;
    int DoMouseMessage(UINT m, CPoint, LRESULT*) override { return ++got, 0; }
  } parent;
  ZYNS::CAutoShowView view;
  view.SetParent(&parent);
  LRESULT r = 0;
  // Neither a hover nor a leave, so the view hands it on, and the parent must count it exactly
  // once.
  view.DoMouseMessage(WM_LBUTTONDOWN, CPoint(1, 1), &r);
  EXPECT_EQ(parent.got, 1);
}


TEST_F(Theme, ClockRunsOnlyDirectlyUnderTheHost) {
  if (!::timer) ZYNS::RegisterGlobalMessages();
  host_test::Host host;
  ZYNS::CTimeText top, nested;
  CPrimitive box;
  top.SetParent(&host);
  box.SetParent(&host);
  // The box in between makes this clock a grandchild of the host; that is its only difference from
  // top.
  nested.SetParent(&box);
  top.SetFont(Font());
  nested.SetFont(Font());
  EXPECT_TRUE(top.GetText().IsEmpty());  // nothing until InitSysTime
  top.InitSysTime();
  nested.InitSysTime();
  std::string first_top = (const char*)top.GetText();
  std::string first_nested = (const char*)nested.GetText();
  EXPECT_TRUE(std::regex_match(first_top, std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]"))) << first_top;
  // Waits for a change of the displayed second, for at most the 10 seconds PumpUntil allows by
  // default.
  ASSERT_TRUE(host_test::PumpUntil([&] { return std::string((const char*)top.GetText()) != first_top; }));
  // Checked only after top has moved on, so an unchanged text means that nested got no tick, not
  // that no time passed.
  EXPECT_EQ(std::string((const char*)nested.GetText()), first_nested);
}

TEST_F(Theme, HostShowsEveryBasicElement) {
  host_test::Host host(50, 50, 320, 120);
  CText text;
  text.SetFont(ZYNS::gdi_mgr.GetFontProperty(0));
  text.SetColor(ZYNS::gdi_mgr.GetColorProperty(121));
  text.SetText("文本 Text");
  text.SetRect(CRect(10, 10, 150, 40));
  text.SetStyle(ZYNS::em_text_vcenter);
  ZYNS::CTimeText clock;
  clock.SetFont(ZYNS::gdi_mgr.GetFontProperty(0));
  clock.SetColor(ZYNS::gdi_mgr.GetColorProperty(121));
  clock.SetRect(CRect(160, 10, 300, 40));
  ZYNS::CPicture pic;
  pic.SetImage(ZYNS::gdi_mgr.GetImageProperty(0));
  CSize ps;
  ASSERT_EQ(pic.RecalcSize(ps), 1);
  pic.SetRect(CRect(CPoint(10, 50), ps));
  ZYNS::CAstLine bar;
  bar.SetLineProperty(ZYNS::gdi_mgr.GetColorProperty(122));
  bar.SetRect(CRect(10, 105, 310, 108));
  for (CPrimitive* p : std::initializer_list<CPrimitive*>{&text, &clock, &pic, &bar}) p->SetParent(&host);
  clock.InitSysTime();
  InvalidateRect(host.hwnd, nullptr, FALSE);
  // Paints at once through the window procedure, so the capture and the pixels read below show the
  // finished picture.
  UpdateWindow(host.hwnd);
  EXPECT_TRUE(host_test::Shot(host.hwnd, "host_basic_elements"));
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(plat::headless::window_pixels(host.hwnd, &px, &w, &h));
  COLORREF bg = ZYNS::gdi_mgr.GetColorProperty(0)->GetColor();
  COLORREF line = ZYNS::gdi_mgr.GetColorProperty(122)->GetColor();
  auto rgb = [&](int x, int y) {
    // Pixels hold red in bits 16 to 23, while a COLORREF holds it in the lowest byte: 0x28E107
    // becomes RGB(40, 225, 7).
    uint32_t v = px[(size_t)y * w + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  };
  EXPECT_EQ(rgb(315, 115), bg);      // theme colour 0 behind everything
  // The bar covers rows 105 to 107, as the bottom edge 108 is exclusive.
  EXPECT_EQ(rgb(100, 106), line);    // the bar
  int inked = 0;                     // the text drew something in its own colour region
  // Scans the text's 140 x 30 rectangle; the bound of 20 out of 4200 pixels is low because the
  // glyph shapes depend on the font.
  for (int y = 10; y < 40; ++y)
    for (int x = 10; x < 150; ++x) inked += rgb(x, y) != bg;
  EXPECT_GT(inked, 20);
}

}  // namespace
