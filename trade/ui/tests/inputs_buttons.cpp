// The colour button (state colours, disabled look, hover by timer), the spin button's halves
// and pressed drawing, and the list toolbar button's theme.
#include "GuiColorButton.h"
#include "inputs_fixture.h"

namespace inputs_test {
namespace {

class Buttons : public InputsFolder {};

// Counts the paint messages a window gets.
class CountingColorButton : public CGuiColorButton {
 public:
  int paints = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) ++paints;
    return CGuiColorButton::WindowProc(message, wParam, lParam);
  }
};

class TestSpin : public CBaseSpinButtonCtrl {
 public:
  using CBaseSpinButtonCtrl::GetButtonRect;
  using CBaseSpinButtonCtrl::HitTest;
};

TEST_F(Buttons, ColourButtonStatesAndDisabledLook) {
  CountingColorButton b;
  ASSERT_TRUE(b.Create("买入", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 110, 40), &parent, 200));
  hl::pump();
  EXPECT_EQ(WindowPixel(b.m_hWnd, 0, 0), COLORREF(0x99A8AC));  // border
  EXPECT_EQ(WindowPixel(b.m_hWnd, 3, 3), COLORREF(0xD7E5E5));  // unchecked background
  b.SetUnSelColor(0x112233, 0x445566);
  b.SetBkgndColor(0x0000FF);  // stored only
  hl::pump();
  EXPECT_EQ(WindowPixel(b.m_hWnd, 3, 3), COLORREF(0x112233));
  b.EnableWindow(FALSE);
  hl::pump();
  EXPECT_EQ(WindowPixel(b.m_hWnd, 0, 0), GetSysColor(COLOR_INACTIVEBORDER));
  EXPECT_EQ(WindowPixel(b.m_hWnd, 3, 3), GetSysColor(COLOR_BTNFACE));
  bool grey = false;
  for (int y = 5; y < 25 && !grey; ++y)
    for (int x = 5; x < 95 && !grey; ++x) grey = WindowPixel(b.m_hWnd, x, y) == GetSysColor(COLOR_GRAYTEXT);
  EXPECT_TRUE(grey);
  EXPECT_EQ(b.DoSetFocus(1), 0);  // disabled
  b.EnableWindow(TRUE);
  EXPECT_EQ(b.DoSetFocus(0), 0);
  EXPECT_EQ(b.DoSetFocus(1), 1);
  EXPECT_EQ(b.DoIsFocus(), 1);
  hl::capture_window(parent.m_hWnd, ShotsDir() + "/inputs_colorbutton.png");
  b.DestroyWindow();
}

TEST_F(Buttons, HoverOnAndOffRepaintsOnceEach) {
  CountingColorButton b;
  ASSERT_TRUE(b.Create("卖出", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 110, 40), &parent, 201));
  hl::pump();
  POINT c = Centre(b.m_hWnd);
  b.paints = 0;
  hl::move(c.x, c.y);
  hl::pump();
  EXPECT_TRUE(b.IsHover());
  EXPECT_EQ(b.paints, 1);
  hl::move(c.x + 3, c.y);  // moving inside repaints nothing
  hl::pump();
  EXPECT_EQ(b.paints, 1);
  b.SendMessage(WM_TIMER, 1, 0);  // the cursor is still inside
  EXPECT_TRUE(b.IsHover());
  hl::move(c.x + 300, c.y + 200);
  hl::pump();
  // The tick reads the position of the last message: post a mouse move outside first.
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  b.SendMessage(WM_TIMER, 1, 0);
  EXPECT_FALSE(b.IsHover());
  EXPECT_EQ(b.paints, 2);
  b.DestroyWindow();
}

TEST_F(Buttons, SpinHalvesAndPressedDrawing) {
  TestSpin spin;
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 30, 51), &parent, 202));
  hl::pump();
  CRect top, bottom;
  spin.GetButtonRect(CBaseSpinButtonCtrl::BUTTON_FIRST, top);
  spin.GetButtonRect(CBaseSpinButtonCtrl::BUTTON_SECOND, bottom);
  EXPECT_EQ(top, CRect(0, 0, 20, 20));
  EXPECT_EQ(bottom, CRect(0, 21, 20, 41));
  EXPECT_EQ(spin.HitTest(CPoint(5, 20)), CBaseSpinButtonCtrl::BUTTON_NONE);  // the middle row
  EXPECT_EQ(WindowPixel(spin.m_hWnd, 1, 1), COLORREF(0xB16000));
  EXPECT_EQ(WindowPixel(spin.m_hWnd, 1, 20), GetSysColor(COLOR_BTNFACE));
  std::vector<uint32_t> before, pressed;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(spin.m_hWnd, &before, &w, &h));
  RECT r;
  spin.GetWindowRect(&r);
  hl::button(r.left + 10, r.bottom - 5, 0, true);
  hl::pump();
  EXPECT_EQ(spin.GetPressed(), CBaseSpinButtonCtrl::BUTTON_SECOND);
  ASSERT_TRUE(hl::window_pixels(spin.m_hWnd, &pressed, &w, &h));
  EXPECT_NE(before, pressed);  // the lower arrow moved by its offset
  hl::button(r.left + 10, r.bottom - 5, 0, false);
  hl::pump();
  EXPECT_EQ(spin.GetPressed(), CBaseSpinButtonCtrl::BUTTON_NONE);
  std::vector<uint32_t> released;
  ASSERT_TRUE(hl::window_pixels(spin.m_hWnd, &released, &w, &h));
  EXPECT_EQ(before, released);
  spin.DestroyWindow();

  TestSpin horz;  // odd width: the middle column keeps the background
  ASSERT_TRUE(horz.Create(WS_CHILD | WS_VISIBLE | UDS_HORZ, CRect(40, 10, 81, 30), &parent, 203));
  horz.SetBackColor(0x00FF00);
  horz.Invalidate();
  hl::pump();
  horz.GetButtonRect(CBaseSpinButtonCtrl::BUTTON_FIRST, top);
  horz.GetButtonRect(CBaseSpinButtonCtrl::BUTTON_SECOND, bottom);
  EXPECT_EQ(top, CRect(0, 0, 20, 20));
  EXPECT_EQ(bottom, CRect(21, 0, 41, 20));
  EXPECT_EQ(WindowPixel(horz.m_hWnd, 20, 1), COLORREF(0x00FF00));
  EXPECT_EQ(WindowPixel(horz.m_hWnd, 1, 1), COLORREF(0xB16000));
  horz.DestroyWindow();
}

TEST_F(Buttons, ListToolbarButtonTakesThemeFont13) {
  CListToolbarBtn b;
  ASSERT_TRUE(b.Create("刷新", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 80, 34), &parent, 204));
  b.UpdateGDI();
  EXPECT_EQ(b.GetTextFont(), ZYNS::gdi_mgr.GetFontProperty(13)->GetFont());
  b.DestroyWindow();
}

}  // namespace
}  // namespace inputs_test
