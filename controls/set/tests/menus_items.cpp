// Menu items and the popup menu's look, layout, placement, alphas and scrolling.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <plat/userheadless.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "DrawFunc.h"
#include "MenuEx.h"
#include "MenuItem.h"
#include "host_fixture.h"

using ZYNS::CMenuEx;
using ZYNS::CMenuImage;
using ZYNS::CMenuItem;
using ZYNS::CSeparateItem;

namespace {

// Builds popup menus and items directly and checks their geometry, pixels and window attributes
// against values worked out by hand. Drawing tests paint into a memory bitmap and read single
// pixels back, while placement, alpha and scrolling tests create the menu window, show it and
// query it. The sizes share one model: a frame 1 pixel wide, items at least 150 wide and 40 high,
// and separators 4 high. The Menus fixture sets a 1024 x 768 screen, on which the expected
// positions depend. Items made with New are given to a menu; those on the stack are never
// inserted.
struct TestApp : CWinApp {
} test_app;

// What a fresh CMenuEx draws with: item background, selected item and image column. The tests
// comparing against these leave those three colours unset.
constexpr COLORREF kBack = RGB(255, 255, 255), kSel = RGB(192, 221, 252), kImgBack = RGB(240, 240, 240);

// A 32-bit strip of cells of 16 x 16, cell i filled with colours[i] (opaque).
HBITMAP MakeStrip(const std::vector<COLORREF>& colours) {
  const int n = (int)colours.size();
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = 16 * n;
  // A negative height makes the bitmap top-down, so row 0 in memory is the top row.
  bi.bmiHeader.biHeight = -16;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* px = (uint32_t*)bits;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16 * n; ++x) {
      COLORREF c = colours[x / 16];
      // COLORREF keeps red in the low byte, while a 32-bit bitmap pixel keeps blue there, so the
      // channels are put together again. The top byte 0xFF makes the pixel opaque.
      px[y * 16 * n + x] = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  // The caller owns the bitmap and must delete it.
  return bmp;
}

// A memory DC with a 32-bit bitmap to draw items into.
struct Canvas {
  HDC dc;
  HBITMAP bmp, old;
  Canvas(int w, int h) {
    dc = ::CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bmp = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The previous bitmap is kept because one still selected into a DC cannot be deleted; the
    // destructor selects it back first.
    old = (HBITMAP)::SelectObject(dc, bmp);
  }
  ~Canvas() {
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return ::GetPixel(dc, x, y); }
};

// Allows a small difference per channel for rounding in blending. The channel values are promoted
// to int, so a negative difference does not wrap before abs.
bool Near(COLORREF a, COLORREF b, int tol = 3) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tol && std::abs(GetGValue(a) - GetGValue(b)) <= tol &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tol;
}

struct Menus : ::testing::Test {
  void SetUp() override { plat::headless::set_screen_size(1024, 768); }
  // Puts the shared screen size back for later tests in the process.
  void TearDown() override { plat::headless::set_screen_size(1920, 1080); }
};

TEST(MenuItemHotKey, ParsingTable) {
  struct Case {
    const char* text;
    // The key set before parsing shows what a failure does to it. Text without a complete marker
    // leaves Q alone, but "One(&1)" has a complete marker holding a digit, so it fails and also
    // resets the key to a space.
    char before, after;
    BOOL result;
  } cases[] = {
      {"Save(&S)", ' ', 'S', TRUE}, {"save(&s)", ' ', 'S', TRUE}, {"One(&1)", 'Q', ' ', FALSE},
      {"Plain", 'Q', 'Q', FALSE},   {"(&x)", ' ', 'X', TRUE},     {"&x)", 'Q', 'Q', FALSE},
      {"Open(&O", 'Q', 'Q', FALSE},
  };
  for (const Case& c : cases) {
    CMenuItem item("", 1, -1);
    item.SetHotKey(c.before);
    EXPECT_EQ(item.SetHotKey(c.text), c.result) << c.text;
    EXPECT_EQ(item.GetHotKey(), c.after) << c.text;
  }
  // Replacing a text with a marker by one without keeps the old key; the marker stays in the text.
  CMenuItem item("Quote(&Q)", 7, -1);
  EXPECT_EQ(item.GetHotKey(), 'Q');
  EXPECT_STREQ(item.GetText(), "Quote(&Q)");
  item.SetText("Quote");
  EXPECT_EQ(item.GetHotKey(), 'Q');
  EXPECT_TRUE(item.IsHotKeyEqual('q'));
  EXPECT_TRUE(item.IsHotKeyEqual('Q'));
  EXPECT_FALSE(item.IsHotKeyEqual('R'));
  EXPECT_TRUE(CMenuItem::IsHotKeyValid('z'));
  EXPECT_FALSE(CMenuItem::IsHotKeyValid('1'));
  // '[' directly follows 'Z' in ASCII, so this tests the upper bound of the letter range.
  EXPECT_FALSE(CMenuItem::IsHotKeyValid('['));
}

TEST_F(Menus, WidthsHeightsAndItemList) {
  CMenuEx menu;
  CSize sz;
  menu.CalcClientSize(sz);
  EXPECT_EQ(sz, CSize(152, 2));  // empty: a framed box of the minimum width

  auto* item = CMenuItem::New("A fairly long menu item text for width", 1, -1);
  auto* sep = CSeparateItem::New();
  EXPECT_TRUE(menu.InsertMenuA(item, -1));
  // Index -1 appends and 0 puts the separator in front, so the item moves to index 1.
  EXPECT_TRUE(menu.InsertMenuA(sep, 0));  // before the item
  EXPECT_EQ(menu.GetItem(0), sep);
  EXPECT_EQ(menu.GetItem(1), item);
  EXPECT_EQ(menu.GetItem(2), nullptr);
  EXPECT_EQ(menu.GetItem(-1), nullptr);
  EXPECT_EQ(item->GetOwnerMenu(), &menu);

  SIZE text{};
  HDC dc = ::GetDC(nullptr);
  // Measures with the menu's own font, since the expected width below is built on it.
  ZYNS::GetTextSizeEx(item->GetText(), menu.GetFont(), dc, text, 0);
  ::ReleaseDC(nullptr, dc);
  // The 25 is the image column; 5 and 20 are added to it and the text width.
  EXPECT_EQ(item->CalcWidth(), text.cx + 5 + 25 + 20);
  // A separator asks for no width, so the text items and the minimum alone decide how wide the
  // menu is.
  EXPECT_EQ(sep->CalcWidth(), 0);
  EXPECT_EQ(sep->GetHeight(), 4);
  EXPECT_EQ(item->GetHeight(), 40);

  menu.CalcClientSize(sz);
  int expected_w = std::max(150, item->CalcWidth());
  EXPECT_EQ(menu.GetItemWidth(), expected_w);
  EXPECT_EQ(item->GetWidth(), expected_w);
  // The frame adds 2 in both directions; the height is 2 + 4 + 40 = 46.
  EXPECT_EQ(sz, CSize(expected_w + 2, 2 + 4 + 40));
  CRect r;
  EXPECT_TRUE(menu.GetItemRect(item, r));
  // Below the top frame row and the separator the item starts at 1 + 4 = 5 and ends at 45.
  EXPECT_EQ(r, CRect(1, 5, 1 + expected_w, 45));
  CMenuItem stranger("x", 2, -1);
  // An item that is not in this menu has no rectangle, and the call reports failure.
  EXPECT_FALSE(menu.GetItemRect(&stranger, r));

  menu.DeleteItem(5);  // ignored
  menu.DeleteItem(-1);
  EXPECT_EQ(menu.GetItemCount(), 2);
  // Removes the separator, so the item moves down to index 0.
  menu.DeleteItem(0);
  EXPECT_EQ(menu.GetItemCount(), 1);
  EXPECT_EQ(menu.GetItem(0), item);
}

TEST_F(Menus, NextAndLastValidItemWrap) {
  CMenuEx menu;
  auto* a = CMenuItem::New("a", 1, -1);
  auto* b = CMenuItem::New("b", 2, -1);
  auto* c = CMenuItem::New("c", 3, -1);
  menu.InsertMenuA(a, -1);
  menu.InsertMenuA(CSeparateItem::New(), -1);
  menu.InsertMenuA(b, -1);
  menu.InsertMenuA(c, -1);
  b->Disable(1);
  EXPECT_EQ(menu.GetNextValidItem(nullptr), a);
  // Passes over the separator and the disabled b.
  EXPECT_EQ(menu.GetNextValidItem(a), c);
  EXPECT_EQ(menu.GetNextValidItem(c), a);  // wraps
  EXPECT_EQ(menu.GetLastValidItem(nullptr), c);
  // Going back from the first item wraps to the end.
  EXPECT_EQ(menu.GetLastValidItem(a), c);
  c->Disable(1);
  EXPECT_EQ(menu.GetNextValidItem(a), a);  // a single valid item stays
  a->Disable(1);
  EXPECT_EQ(menu.GetNextValidItem(nullptr), nullptr);
  // With no valid item left the search gives null instead of circling.
  EXPECT_EQ(menu.GetLastValidItem(a), nullptr);
}

// A ticked item shows cell 0 whatever its index; a disabled selected one the grey cell at 50.
TEST_F(Menus, ItemPictureTickAndDisabled) {
  HBITMAP strip = MakeStrip({RGB(200, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0),
                             RGB(0, 160, 0)});
  ZYNS::CBitImage bit(strip, 6, 0);
  CMenuImage* image = CMenuImage::New();
  image->SetImage(bit);
  // One strip was supplied, so the grey one is made from it.
  ASSERT_NE(image->GetBmp(CMenuImage::em_image_gray), nullptr);
  // The normal strip is the caller's own handle, not a copy, so it must live as long as the image.
  EXPECT_EQ(image->GetBmp(CMenuImage::em_image_normal), strip);
  EXPECT_EQ(image->GetBmp(2), nullptr);
  CRect cell;
  EXPECT_TRUE(image->GetImageRect(5, cell));
  // Cells are 16 wide, so cell 5 starts at 5 * 16 = 80; index 6 is past the last one and fails.
  EXPECT_EQ(cell, CRect(80, 0, 96, 16));
  EXPECT_FALSE(image->GetImageRect(6, cell));

  CMenuEx menu;
  menu.SetImage(image);
  auto* item = CMenuItem::New("Item", 1, 5);
  menu.InsertMenuA(item, -1);
  CSize sz;
  menu.CalcClientSize(sz);
  Canvas cv(200, 40);
  const CRect r(0, 0, 200, 40);
  // (25 - 16) / 2 = 4 puts the cell at x 4 to 19, and (40 - 16) / 2 = 12 at y 12 to 27. The point
  // (1, 1) sampled later is in the column but outside the cell.
  const int cx = 12, cy = 20;  // inside the centred 16 x 16 cell of the 25-wide column

  item->Draw(cv.dc, r);
  EXPECT_TRUE(Near(cv.At(cx, cy), RGB(0, 160, 0)));
  EXPECT_TRUE(Near(cv.At(1, 1), kImgBack));  // image column outside the cell
  EXPECT_TRUE(Near(cv.At(150, 2), kBack));
  item->SetOk(1);
  item->Draw(cv.dc, r);
  EXPECT_TRUE(Near(cv.At(cx, cy), RGB(200, 0, 0)));
  // Removing the tick brings cell 5 back, so the tick did not overwrite the item's picture index.
  item->SetOk(0);
  item->Draw(cv.dc, r);
  EXPECT_TRUE(Near(cv.At(cx, cy), RGB(0, 160, 0)));

  // Disabled and selected: selected background everywhere, grey cell 5 at alpha 50.
  item->Disable(1);
  menu.SetSelItem(item);
  item->Draw(cv.dc, r);
  EXPECT_TRUE(Near(cv.At(1, 1), kSel));
  COLORREF got = cv.At(cx, cy);
  EXPECT_FALSE(Near(got, kSel, 1));
  // Each channel is g * 50 / 255 + s * 205 / 255 for one grey level g: solve per channel.
  int grey[3];
  for (int ch = 0; ch < 3; ++ch) {
    int s = ch == 0 ? GetRValue(kSel) : ch == 1 ? GetGValue(kSel) : GetBValue(kSel);
    int v = ch == 0 ? GetRValue(got) : ch == 1 ? GetGValue(got) : GetBValue(got);
    // Solves the blend for g. With s = 192 the background part is 192 * 205 / 255 = 154, so a
    // drawn value of 170 gives (170 - 154) * 255 / 50 = 81.
    grey[ch] = (v - s * 205 / 255) * 255 / 50;
  }
  // One step in a drawn channel is about five grey levels after the division by 50 / 255, so the
  // tolerance of 15 covers a rounding error of roughly three steps.
  EXPECT_NEAR(grey[0], grey[1], 15);
  EXPECT_NEAR(grey[1], grey[2], 15);
  EXPECT_GT(grey[1], 20);  // a picture, not the bare background
  // Text in the disabled colour even while selected.
  menu.SetDisableTextColor(RGB(255, 0, 0));
  item->Draw(cv.dc, r);
  bool red = false;
  // Starts right of the 25-wide image column. One exactly red pixel is enough, because smoothed
  // glyph edges mix with the background.
  for (int x = 30; x < 180 && !red; ++x)
    for (int y = 5; y < 35 && !red; ++y) red = cv.At(x, y) == RGB(255, 0, 0);
  EXPECT_TRUE(red);

  // Empties the menu before deleting the image its items draw from; the strip goes last because
  // the image uses that same handle.
  menu.Clear();
  image->Delete();
  ::DeleteObject(strip);
}

TEST_F(Menus, SeparatorLineOutsideImageColumn) {
  CMenuEx menu;
  menu.SetSeparateColor(RGB(10, 20, 30));
  auto* sep = CSeparateItem::New();
  menu.InsertMenuA(sep, -1);
  Canvas cv(200, 4);
  sep->Draw(cv.dc, CRect(0, 0, 200, 4));
  EXPECT_EQ(cv.At(24, 2), kImgBack);
  // Column 24 is the last of the image column and 25 the first of the line. The line is one row
  // thick: row 2 has the colour, rows 1 and 3 the background.
  EXPECT_EQ(cv.At(25, 2), RGB(10, 20, 30));
  EXPECT_EQ(cv.At(199, 2), RGB(10, 20, 30));
  EXPECT_EQ(cv.At(100, 1), kBack);
  EXPECT_EQ(cv.At(100, 3), kBack);
}

TEST_F(Menus, ScrollArrowDisabledColour) {
  CMenuEx menu;
  menu.SetDisableTextColor(RGB(0, 0, 255));
  menu.SetArrowColor(RGB(0, 128, 0));
  ZYNS::CMenuScrollArrow arrow;
  arrow.SetOwnerMenu(&menu);
  EXPECT_EQ(arrow.GetHeight(), 15);
  // Scans the whole box, so the test depends on the arrow's colour and not on its shape or
  // position.
  auto has = [](Canvas& cv, COLORREF c) {
    for (int x = 0; x < 60; ++x)
      for (int y = 0; y < 15; ++y)
        if (cv.At(x, y) == c) return true;
    return false;
  };
  Canvas cv(60, 15);
  arrow.Draw(cv.dc, CRect(0, 0, 60, 15));
  EXPECT_TRUE(has(cv, RGB(0, 128, 0)));
  EXPECT_EQ(cv.At(0, 0), kSel);
  arrow.m_bDisable = TRUE;
  arrow.Draw(cv.dc, CRect(0, 0, 60, 15));
  EXPECT_TRUE(has(cv, RGB(0, 0, 255)));
  // The second drawing must also cover the first one, or green pixels would remain.
  EXPECT_FALSE(has(cv, RGB(0, 128, 0)));
}

TEST_F(Menus, SetOkRepaintsOnlyOnChange) {
  CMenuEx menu;
  ASSERT_EQ(menu.Create(), 1);
  auto* item = CMenuItem::New("Tick", 1, -1);
  menu.InsertMenuA(item, -1);
  // Ticked before the menu is shown, so the later SetOk(1) changes nothing and must request no
  // painting.
  item->SetOk(1);
  menu.ShowMenu(ZYNS::em_menu_below, CRect(10, 10, 20, 20));
  plat::headless::pump();
  ::ValidateRect(menu.m_hWnd, nullptr);
  item->SetOk(1);
  // The update region was emptied just before, so any repaint request would show up here.
  EXPECT_FALSE(::GetUpdateRect(menu.m_hWnd, nullptr, FALSE));
  item->SetOk(0);
  EXPECT_TRUE(::GetUpdateRect(menu.m_hWnd, nullptr, FALSE));
  menu.HideMenu();
  menu.Destroy();
}

CRect WindowRect(CMenuEx& m) {
  CRect r;
  ::GetWindowRect(m.m_hWnd, &r);
  return r;
}

void Fill(CMenuEx& m, int n) {
  // Ids start at 1 on each call, so filling a menu twice repeats them; the placement test does
  // that and depends on the count alone.
  for (int i = 0; i < n; ++i) m.InsertMenuA(CMenuItem::New("item", i + 1, -1), -1);
}

TEST_F(Menus, PlacementTable) {
  CMenuEx menu;
  ASSERT_EQ(menu.Create(), 1);
  Fill(menu, 3);  // 152 x 122
  struct Case {
    // With several directions set one takes precedence; with none the window goes to (0, 0).
    UINT flags;
    // Below and above share the anchor's left edge and touch it. Right and left keep a gap of 2
    // and start 1 higher, which brings the first item inside the frame level with the anchor:
    // right 300 and top 100 give (302, 99).
    CRect anchor;
    // Where a side menu would run off the bottom it lines up with the anchor's bottom instead: 740
    // - 122 + 1 = 619, so the last item ends at 740.
    CPoint at;
  } cases[] = {
      {ZYNS::em_menu_below, CRect(100, 100, 180, 120), CPoint(100, 120)},
      {ZYNS::em_menu_below, CRect(100, 700, 180, 720), CPoint(100, 700 - 122)},     // opens above
      {ZYNS::em_menu_below, CRect(950, 100, 1000, 120), CPoint(1024 - 152, 120)},  // kept on screen
      {ZYNS::em_menu_below, CRect(-20, 100, 10, 120), CPoint(0, 120)},
      {ZYNS::em_menu_above, CRect(100, 300, 180, 320), CPoint(100, 300 - 122)},
      {ZYNS::em_menu_above, CRect(100, 50, 180, 70), CPoint(100, 70)},
      {ZYNS::em_menu_right, CRect(100, 100, 300, 140), CPoint(302, 99)},
      {ZYNS::em_menu_right, CRect(800, 100, 900, 140), CPoint(800 - 152 - 2, 99)},  // near the right edge
      {ZYNS::em_menu_right, CRect(100, 700, 300, 740), CPoint(302, 740 - 122 + 1)},
      {ZYNS::em_menu_left, CRect(400, 100, 500, 140), CPoint(400 - 154, 99)},
      {ZYNS::em_menu_left, CRect(100, 100, 200, 140), CPoint(202, 99)},
      {ZYNS::em_menu_right | ZYNS::em_menu_below, CRect(100, 100, 300, 140), CPoint(302, 99)},  // 8 first
      {ZYNS::em_menu_left | ZYNS::em_menu_above, CRect(400, 300, 500, 340), CPoint(246, 299)},   // 4 before 1
      {0, CRect(400, 300, 500, 340), CPoint(0, 0)},
  };
  for (const Case& c : cases) {
    menu.ShowMenu(c.flags, c.anchor);
    EXPECT_EQ(WindowRect(menu), CRect(c.at, CSize(152, 122))) << c.flags << " " << c.anchor.left << "," << c.anchor.top;
    menu.HideMenu();
  }
  // Fitting neither below nor above: the bottom on the screen's bottom.
  Fill(menu, 12);  // 15 items: 602 high
  // 15 items need 15 * 40 + 2 = 602 rows. Below, the menu would end at 420 + 602 = 1022, and above
  // it would start at 400 - 602 = -202, so its top becomes 768 - 602 = 166.
  menu.ShowMenu(ZYNS::em_menu_below, CRect(100, 400, 180, 420));
  EXPECT_EQ(WindowRect(menu), CRect(CPoint(100, 768 - 602), CSize(152, 602)));
  menu.HideMenu();
  menu.Destroy();
}

TEST_F(Menus, ShowAndHideAlphas) {
  CMenuEx menu;
  ASSERT_EQ(menu.Create(), 1);
  EXPECT_TRUE(::GetWindowLongA(menu.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);
  // Clicking the menu must not take activation from the window it belongs to.
  EXPECT_TRUE(::GetWindowLongA(menu.m_hWnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
  Fill(menu, 2);
  menu.ShowMenu(ZYNS::em_menu_below, CRect(10, 10, 20, 20));
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(::GetLayeredWindowAttributes(menu.m_hWnd, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 255);
  EXPECT_TRUE(menu.IsShow());
  EXPECT_EQ(CMenuEx::GetCurMenu(), &menu);
  menu.HideMenu();
  ASSERT_TRUE(::GetLayeredWindowAttributes(menu.m_hWnd, nullptr, &alpha, &flags));
  // Hiding ends at 50, not 0, and the window keeps that alpha afterwards.
  EXPECT_EQ(alpha, 50);
  EXPECT_FALSE(menu.IsShow());
  EXPECT_EQ(CMenuEx::GetCurMenu(), nullptr);
  menu.Destroy();
}

TEST_F(Menus, TallMenuScrollsWithArrows) {
  CMenuEx menu;
  ASSERT_EQ(menu.Create(), 1);
  Fill(menu, 30);
  menu.InsertMenuA(CSeparateItem::New(), 10);  // a separator must not stall a step
  // An anchor of no height at the top edge leaves the full screen below it. The content needs 30 *
  // 40 + 4 + 2 = 1206 rows, so it cannot fit and the height is held to 758, 10 less than the
  // screen.
  menu.ShowMenu(ZYNS::em_menu_below, CRect(10, 0, 20, 0));
  CRect w = WindowRect(menu);
  EXPECT_EQ(w.Height(), 758);
  ASSERT_TRUE(menu.IsScrolling());
  EXPECT_TRUE(menu.GetScrollArrow(0)->m_bDisable);
  EXPECT_FALSE(menu.GetScrollArrow(1)->m_bDisable);
  EXPECT_EQ(menu.HitTestPoint(CPoint(50, 5)), menu.GetScrollArrow(0));
  EXPECT_EQ(menu.HitTestPoint(CPoint(50, 750)), menu.GetScrollArrow(1));
  EXPECT_EQ(menu.HitTestPoint(CPoint(50, 20)), menu.GetItem(0));

  CRect area;
  menu.GetItemClientRect(area);
  // The frame row and a 15-high arrow come off at both ends: 1 + 15 = 16 at the top and 758 - 16 =
  // 742 at the bottom.
  EXPECT_EQ(area, CRect(1, 16, 151, 758 - 16));
  int steps = 0, last = 0;
  // Argument 0 moves towards the end and makes the offset more negative; the call returns false
  // once nothing is left to scroll. The limit of 100 keeps a broken stop condition from hanging
  // the test.
  while (menu.ScrollMenuItem(0) && steps < 100) {
    // Every step has to move the content, which catches a step stuck on the separator.
    ASSERT_LT(menu.GetScrollOffset(), last);
    last = menu.GetScrollOffset();
    ++steps;
  }
  EXPECT_LT(steps, 100);
  EXPECT_TRUE(menu.GetScrollArrow(1)->m_bDisable);
  EXPECT_FALSE(menu.GetScrollArrow(0)->m_bDisable);
  CRect lastRect;
  menu.GetItemRect(menu.GetItem(menu.GetItemCount() - 1), lastRect);
  // The last item ends flush with the item area, so scrolling leaves no empty rows below it.
  EXPECT_EQ(lastRect.bottom, area.bottom);

  steps = 0;
  while (menu.ScrollMenuItem(1) && steps < 100) ++steps;
  EXPECT_LT(steps, 100);
  // Scrolling back must land on exactly 0, since a final partial step could otherwise stop short
  // or overshoot.
  EXPECT_EQ(menu.GetScrollOffset(), 0);
  EXPECT_TRUE(menu.GetScrollArrow(0)->m_bDisable);
  EXPECT_FALSE(menu.GetScrollArrow(1)->m_bDisable);
  ::InvalidateRect(menu.m_hWnd, nullptr, FALSE);
  plat::headless::pump();
  host_test::Shot(menu.m_hWnd, "menu_scrolling");
  menu.HideMenu();
  menu.Destroy();
}

}  // namespace

namespace {

TEST(MenuLook, SetGdiAppliesEveryField) {
  CMenuEx menu;
  CMenuImage image;
  HFONT font = ZYNS::CreateFontA(14, "Sans", 0);
  // Each colour has a different red value, so two fields swapped in SetGdi would be caught. The
  // item height 28 likewise differs from the default 40.
  ZYNS::tagMenuGdiInfo info{RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(4, 0, 0), RGB(5, 0, 0), RGB(6, 0, 0),
                            RGB(7, 0, 0), RGB(8, 0, 0), RGB(9, 0, 0), font,         28,           &image};
  menu.SetGdi(info);
  // The first five colours are held as brushes, so the colour is read back from the brush; the
  // text and separator colours are plain values.
  EXPECT_EQ(ZYNS::GetBrushColor(menu.GetBorderColor()), RGB(1, 0, 0));
  EXPECT_EQ(ZYNS::GetBrushColor(menu.GetItemBackColor()), RGB(2, 0, 0));
  EXPECT_EQ(ZYNS::GetBrushColor(menu.GetSelItemBackColor()), RGB(3, 0, 0));
  EXPECT_EQ(ZYNS::GetBrushColor(menu.GetImageBackColor()), RGB(4, 0, 0));
  EXPECT_EQ(ZYNS::GetBrushColor(menu.GetArrowColor()), RGB(5, 0, 0));
  EXPECT_EQ(menu.GetTextColor(), RGB(6, 0, 0));
  EXPECT_EQ(menu.GetSelTextColor(), RGB(7, 0, 0));
  EXPECT_EQ(menu.GetDisableTextColor(), RGB(8, 0, 0));
  EXPECT_EQ(menu.GetSeparateColor(), RGB(9, 0, 0));
  // The menu keeps the very handle it was given, so the font must not be deleted until the menu is
  // done with it.
  EXPECT_EQ(menu.GetFont(), font);
  EXPECT_EQ(menu.GetItemHeight(), 28);
  EXPECT_EQ(menu.GetImage(CMenuImage::em_image_normal), nullptr);  // the image holds no strip
  ::DeleteObject(font);
}

}  // namespace
