// The tips combo box: the hover tip of the box and of the open list, items that cannot be
// selected, the tip kept on the desktop, and the shared tip window's life.
#include "TipsCombox.h"
#include "inputs_fixture.h"

namespace inputs_test {
namespace {

// Each test gets a real combo box window that CTipsCombox subclasses, and drives it with messages
// sent straight to the box or its list, so the results need neither a real mouse nor waiting.
class TipsCombo : public InputsFolder {
 protected:
  void Place(CTipsCombox& box, int y) {
    HWND h = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 20, y, 120, 200,
                             parent.m_hWnd, nullptr, AfxGetInstanceHandle(), nullptr);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(box.SubclassWindow(h));
    // The style has no CBS_SORT, so items keep this order and the tests can name them by index: 1
    // is the one made unselectable, 2 the long name, 3 the last.
    for (const char* t : {"提示音一", "不可选", "提示音三（很长的名字）", "提示音四"}) box.AddString(t);
  }
};

TEST_F(TipsCombo, HoverShowsTheSelectedItemBelowTheBox) {
  CTipsCombox box;
  Place(box, 20);
  box.SetCurSel(2);
  HWND tip = CTipsCombox::GetTipWnd();
  ASSERT_NE(tip, nullptr);
  EXPECT_GE(GetWindowLongA(tip, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 1);
  box.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(10, 10));
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(Text(tip), "提示音三（很长的名字）");
  RECT b, t;
  box.GetWindowRect(&b);
  GetWindowRect(tip, &t);
  EXPECT_GE(t.top, b.bottom - 2);
  EXPECT_GT(t.right - t.left, 0);
  hl::pump();
  hl::capture_screen(ShotsDir() + "/inputs_tipscombo.png");
  // An entry in m_mapTips is keyed by item index and wins over the item's own text; 2 is the
  // current selection.
  box.m_mapTips[2] = "自定义提示";
  box.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(Text(tip), "自定义提示");
  box.SendMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(tip));
  box.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(10, 10));
  SendMessageA(tip, WM_TIMER, CTipsCombox::TIP_TIMER, 0);  // the tip's 9 seconds are over
  EXPECT_FALSE(IsWindowVisible(tip));
  box.m_bTipsOn = FALSE;
  box.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(10, 10));
  EXPECT_FALSE(IsWindowVisible(tip));
  box.DestroyWindow();
}

TEST_F(TipsCombo, NotSelectableItemsSkippedByWheelAndClicks) {
  CTipsCombox box;
  Place(box, 20);
  box.m_arrNotSelectable.Add(1);
  box.SetCurSel(0);
  box.SetFocus();
  // The wheel delta is the signed high word of wParam. The cast keeps the 16 bits of -120, which
  // read back as one notch down. From item 0 that would land on 1, so the selection goes on to 2;
  // the notch up skips 1 again.
  box.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(box.GetCurSel(), 2);
  box.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(box.GetCurSel(), 0);
  // A click on the item in the open list is eaten.
  box.ShowDropDown(TRUE);
  hl::pump();
  HWND list = box.m_info.hwndList;
  ASSERT_NE(list, nullptr);
  RECT item;
  // The rectangle is in the list's client coordinates, so points in it can go unchanged into the
  // mouse messages below.
  ASSERT_NE(SendMessageA(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item)), LB_ERR);
  LPARAM at = MAKELPARAM(item.left + 5, (item.top + item.bottom) / 2);
  EXPECT_EQ(SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at), 1);
  EXPECT_EQ(SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at), 1);
  EXPECT_EQ(box.GetCurSel(), 0);
  EXPECT_EQ(SendMessageA(list, WM_CAPTURECHANGED, 0, 0), 1);
  // Moving over an item shows its tip; moving within it does not show it again.
  ASSERT_NE(SendMessageA(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item)), LB_ERR);
  SendMessageA(list, WM_MOUSEMOVE, 0, MAKELPARAM(item.left + 5, item.top + 2));
  HWND tip = CTipsCombox::GetTipWnd();
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(Text(tip), "提示音四");
  // Hiding the tip by hand makes the next check decisive: if the second move over item 3 showed
  // the tip again, it would be visible.
  ShowWindow(tip, SW_HIDE);
  SendMessageA(list, WM_MOUSEMOVE, 0, MAKELPARAM(item.left + 8, item.top + 3));
  EXPECT_FALSE(IsWindowVisible(tip));
  SendMessageA(list, WM_MOUSELEAVE, 0, 0);
  box.ShowDropDown(FALSE);
  box.DestroyWindow();
}

TEST_F(TipsCombo, RectangleKeptOnTheDesktop) {
  RECT desk;
  GetWindowRect(GetDesktopWindow(), &desk);
  // 100 wide with 50 past the right edge: the rectangle moves left by 50 and keeps its width and
  // its top.
  RECT r = {desk.right - 50, 5, desk.right + 50, 25};
  CTipsCombox::KeepOnDesktop(r);
  EXPECT_EQ(r.right, desk.right);
  EXPECT_EQ(r.left, desk.right - 100);
  EXPECT_EQ(r.top, 5);
  // 20 wider than the desktop, so both edges cannot fit; the left one is kept.
  RECT wide = {desk.left - 10, 0, desk.right + 10, 10};
  CTipsCombox::KeepOnDesktop(wide);
  EXPECT_EQ(wide.left, desk.left);
  RECT inside = {10, 10, 20, 20};
  CTipsCombox::KeepOnDesktop(inside);
  EXPECT_EQ(inside.left, 10);
}

TEST_F(TipsCombo, LastInstanceTakesTheTipWindow) {
  HWND tip = nullptr;
  {
    CTipsCombox first;
    Place(first, 20);
    tip = CTipsCombox::GetTipWnd();
    {
      CTipsCombox second;
      Place(second, 60);
      EXPECT_EQ(CTipsCombox::GetTipWnd(), tip);  // one shared window
      second.DestroyWindow();
    }
    EXPECT_TRUE(IsWindow(tip));
    first.DestroyWindow();
  }
  EXPECT_FALSE(IsWindow(tip));
  EXPECT_EQ(CTipsCombox::GetTipWnd(), nullptr);
  EXPECT_EQ(CTipsCombox::GetProcRegistrySize(), 0u);
  // No window is attached here, so constructing the object is enough to make the tip window.
  CTipsCombox again;  // a new first instance makes a new one
  EXPECT_NE(CTipsCombox::GetTipWnd(), nullptr);
}

}  // namespace
}  // namespace inputs_test
