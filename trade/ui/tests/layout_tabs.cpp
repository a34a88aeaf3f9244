// The marked tabs of the trade window's tab strip: entries per mark, and the red dot drawn at a
// tab's top-right corner whether or not it is the selected tab.
#include <gtest/gtest.h>

#include "GDIMgr.h"
#include "MyLabel.h"
#include "theme_fixture.h"

namespace {

// A memory surface to draw a strip into.
struct Canvas {
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
  Canvas(int w, int h) {
    dc = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    bmp = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bmp);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
};

class MarkedTabs : public zytheme::ThemeFolder {
 protected:
  void SetUp() override {
    ThemeFolder::SetUp();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    strip.InitCtrl(0x141, nullptr, nullptr);
    strip.SetPageHeight(24);
    a = CreateMarkableTab(&strip, "委托", 1);
    b = CreateMarkableTab(&strip, "成交", 2);
    strip.InsertPage(a, -1);
    strip.InsertPage(b, -1);
    strip.SetRect(CRect(0, 0, 300, 24));
    strip.SetSelPage(a, FALSE);
  }
  void TearDown() override {
    strip.Clear();
    ThemeFolder::TearDown();
  }
  CMyLabel strip;
  CMyTabPage* a = nullptr;
  CMyTabPage* b = nullptr;
};

TEST_F(MarkedTabs, EntriesPerMark) {
  EXPECT_EQ(a->GetLength(), 80);
  EXPECT_EQ(b->GetData(), (DWORD_PTR)2);
  strip.MarkTab(b);
  strip.MarkTab(b);
  EXPECT_EQ(strip.MarkCount(b), 2);
  EXPECT_TRUE(b->IsMarked());
  strip.UnmarkTab(b);
  EXPECT_EQ(strip.MarkCount(b), 1);
  EXPECT_FALSE(b->IsMarked());
  strip.UnmarkTab(a);  // not marked: nothing changes
  EXPECT_FALSE(a->IsMarked());
  EXPECT_EQ(strip.MarkCount(b), 1);
  strip.UnmarkTab(nullptr);
  strip.MarkTab(nullptr);
  EXPECT_EQ(strip.MarkCount(nullptr), 0);
}

TEST_F(MarkedTabs, DotOnSelectedAndUnselectedTabs) {
  auto dotPixel = [&](CMyTabPage* tab) {
    Canvas canvas(300, 24);
    strip.Draw(CDC::FromHandle(canvas.dc));
    const CRect r = tab->GetRect();
    return GetPixel(canvas.dc, r.right - 4, r.top + 4);
  };
  const COLORREF plainA = dotPixel(a), plainB = dotPixel(b);
  EXPECT_NE(plainA, RGB(255, 0, 0));
  EXPECT_NE(plainB, RGB(255, 0, 0));
  strip.MarkTab(a);  // the selected tab
  strip.MarkTab(b);
  EXPECT_EQ(dotPixel(a), RGB(255, 0, 0));
  EXPECT_EQ(dotPixel(b), RGB(255, 0, 0));
  strip.UnmarkTab(b);
  EXPECT_EQ(dotPixel(b), plainB);
  // the dot stays in the corner: the pixel below it is the tab's own
  Canvas canvas(300, 24);
  strip.Draw(CDC::FromHandle(canvas.dc));
  const CRect r = a->GetRect();
  EXPECT_NE(GetPixel(canvas.dc, r.right - 4, r.top + 12), RGB(255, 0, 0));
}

// The tab dialogs' look: font 14 and the theme's tab colours; the hovered and the selected tab
// are filled with theirs, the others show the strip's background.
TEST_F(MarkedTabs, TabDialogLook) {
  const ZYNS::CColorProperty* hover = ZYNS::gdi_mgr.GetColorProperty(65);
  ASSERT_NE(hover, nullptr);
  ASSERT_NE(hover->GetColor(), ZYNS::gdi_mgr.GetColorProperty(138)->GetColor());  // the strip's own
  strip.ApplyTabDlgLook();
  EXPECT_EQ(strip.GetFont(), ZYNS::gdi_mgr.GetFontProperty(14));
  EXPECT_EQ(strip.ItemTextColor(), ZYNS::gdi_mgr.GetColorProperty(62)->GetColor());
  EXPECT_EQ(strip.ItemHighBackColor(), hover->GetColor());
  EXPECT_EQ(strip.ItemSelBackColor(), ZYNS::gdi_mgr.GetColorProperty(66)->GetColor());
  EXPECT_EQ(strip.GetItemBackColor(), ZYNS::gdi_mgr.GetColorProperty(67));
  EXPECT_EQ(strip.GetBackColor(), ZYNS::gdi_mgr.GetColorProperty(63));
  EXPECT_EQ(strip.GetFrameColor(), ZYNS::gdi_mgr.GetColorProperty(64));
  CMyTabPage* c = CreateMarkableTab(&strip, "持仓", 3);
  strip.InsertPage(c, -1);
  strip.SetRect(CRect(0, 0, 300, 24));
  b->Activate();  // under the pointer
  Canvas canvas(300, 24);
  strip.Draw(CDC::FromHandle(canvas.dc));
  auto fill = [&](CMyTabPage* tab) { return GetPixel(canvas.dc, tab->GetRect().left + 3, tab->GetRect().CenterPoint().y); };
  EXPECT_EQ(fill(a), ZYNS::gdi_mgr.GetColorProperty(66)->GetColor());
  EXPECT_EQ(fill(b), hover->GetColor());
  EXPECT_EQ(fill(c), ZYNS::gdi_mgr.GetColorProperty(63)->GetColor());
}

}  // namespace
