// Tab control through real messages and injected input: items, selection by mouse and
// keyboard with cancellable notifications, geometry and hit tests.
#include <string>
#include <vector>

#include "comctl_tree_host.h"

using namespace ctltest;
namespace hl = plat::headless;

namespace {

// Drives a tab control inside the recording host window, by direct messages and by injected mouse
// and keyboard input. make() must come first in each test: it creates the host, which clears the
// recorded notifications and replies, and then the control. The tests fill in tabs, act on them,
// and compare the selection with the codes the host received. A reply placed in replies() lets a
// test refuse a selection change. TearDown destroys only the host, which takes the child control
// with it.
class Tabs : public ::testing::Test {
 protected:
  void make(DWORD style, int w = 360, int h = 160) {
    host_ = host(420, 240);
    // For a child window the menu argument carries the control id, so 300 is what the host sees as
    // idFrom.
    tab_ = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, 10, w, h, host_,
                           (HMENU)(UINT_PTR)300, nullptr, nullptr);
    ASSERT_TRUE(tab_);
    hl::pump();
  }
  void TearDown() override {
    DestroyWindow(host_);
    hl::pump();
  }
  // The default position lies far beyond the tabs used here, so the control appends and returns
  // the real index.
  int add(const char* text, int at = 1000, LPARAM param = 0) {
    TCITEMA it{};
    it.mask = TCIF_TEXT | TCIF_PARAM;
    it.pszText = (LPSTR)text;
    it.lParam = param;
    return TabCtrl_InsertItem(tab_, at, &it);
  }
  std::string text(int i) {
    char buf[64] = {0};
    TCITEMA it{};
    it.mask = TCIF_TEXT;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    if (!TabCtrl_GetItem(tab_, i, &it)) return "<none>";
    return buf;
  }
  void click_tab(int i) {
    RECT r{};
    // The rectangle is read afresh for each click because a change of selection can move the rows
    // of a multiline control.
    ASSERT_TRUE(TabCtrl_GetItemRect(tab_, i, &r));
    click_at(tab_, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void fill() {
    for (const char* s : {"行情", "委托", "持仓", "资金"}) add(s);
  }
  HWND host_ = nullptr, tab_ = nullptr;
};

}  // namespace

TEST_F(Tabs, ItemsAndSelectionByMessage) {
  make(0);
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), -1);
  EXPECT_EQ(add("行情", 0, 7), 0);
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), 0);  // the first tab is selected
  EXPECT_EQ(add("资金"), 1);
  // Inserting at 1 pushes 资金 to index 2; the selected tab at 0 does not move.
  EXPECT_EQ(add("委托", 1), 1);
  EXPECT_EQ(TabCtrl_GetItemCount(tab_), 3);
  EXPECT_EQ(text(1), "委托");
  EXPECT_EQ(text(5), "<none>");
  // The return value is the previous selection, here 0, not the new one.
  EXPECT_EQ(TabCtrl_SetCurSel(tab_, 2), 0);
  // An index past the end gives -1 and leaves the selection at 2.
  EXPECT_EQ(TabCtrl_SetCurSel(tab_, 9), -1);
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), 2);
  add("首", 0);  // inserting before keeps the same tab selected
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), 3);
  EXPECT_TRUE(TabCtrl_DeleteItem(tab_, 0));
  // The selection follows its tab: removing index 0 moves the selected one from 3 to 2.
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), 2);
  EXPECT_TRUE(TabCtrl_DeleteItem(tab_, 2));  // the selected one
  // Deleting the selected tab does not pass the selection to a neighbour.
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), -1);
  EXPECT_FALSE(TabCtrl_DeleteItem(tab_, 5));
  TCITEMA it{};
  it.mask = TCIF_PARAM;
  ASSERT_TRUE(TabCtrl_GetItem(tab_, 0, &it));
  EXPECT_EQ(it.lParam, 7);
  // The same structure is used again with another mask, so SetItem writes only the text.
  it.mask = TCIF_TEXT;
  it.pszText = (LPSTR) "报价";
  ASSERT_TRUE(TabCtrl_SetItem(tab_, 0, &it));
  EXPECT_EQ(text(0), "报价");
  EXPECT_TRUE(codes().empty());  // messages do not notify
  EXPECT_TRUE(TabCtrl_DeleteAllItems(tab_));
  EXPECT_EQ(TabCtrl_GetItemCount(tab_), 0);
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), -1);
}

TEST_F(Tabs, ClickSelectsAndChangingCanCancel) {
  make(0);
  fill();
  click_tab(2);
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), 2);
  // The question comes before the change and the report after it; the click itself is reported
  // last.
  EXPECT_EQ(codes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE, NM_CLICK}));
  EXPECT_EQ(notes()[0].id, 300u);
  notes().clear();
  // A nonzero answer refuses the change, so TCN_SELCHANGE is missing below while NM_CLICK still
  // arrives.
  replies()[TCN_SELCHANGING] = TRUE;
  click_tab(0);
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), 2);
  EXPECT_EQ(codes(), (std::vector<UINT>{TCN_SELCHANGING, NM_CLICK}));
  // a click beside the tabs selects nothing
  replies().clear();
  notes().clear();
  // Four short labels end well before x = 350 in a control 360 wide, so the point is on the
  // strip's level but on no tab.
  click_at(tab_, 350, 5);
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), 2);
  EXPECT_EQ(codes(), (std::vector<UINT>{NM_CLICK}));
}

TEST_F(Tabs, KeyboardArrowsAndCtrlTab) {
  make(0);
  fill();
  SetFocus(tab_);
  hl::pump();
  // Cleared after the pump, so whatever the focus change produced does not count in the comparison
  // below.
  notes().clear();
  hl::press(VK_RIGHT);
  hl::pump();
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), 1);
  EXPECT_EQ(codes(), (std::vector<UINT>{TCN_KEYDOWN, TCN_SELCHANGING, TCN_SELCHANGE}));
  hl::press(VK_END);
  hl::press(VK_RIGHT);  // stays on the last
  hl::pump();
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), 3);
  hl::key_down(VK_CONTROL);
  hl::press(VK_TAB);  // wraps to the first
  hl::key_up(VK_CONTROL);
  hl::pump();
  // Ctrl+Tab went from the last tab, 3, round to 0, whereas the arrows stop at both ends, as the
  // next key press shows.
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), 0);
  hl::press(VK_LEFT);
  hl::pump();
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), 0);
  // The refusal applies to the keyboard as it did to the mouse.
  replies()[TCN_SELCHANGING] = TRUE;
  hl::press(VK_RIGHT);
  hl::pump();
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), 0);
  replies().clear();
  notes().clear();
  TabCtrl_SetCurFocus(tab_, 2);  // without buttons it selects, with notifications
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), 2);
  EXPECT_EQ(TabCtrl_GetCurFocus(tab_), 2);
  EXPECT_EQ(codes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
}

TEST_F(Tabs, GeometryHitTestAndAdjustRect) {
  make(0);
  fill();
  RECT r0{}, r1{};
  ASSERT_TRUE(TabCtrl_GetItemRect(tab_, 0, &r0));
  ASSERT_TRUE(TabCtrl_GetItemRect(tab_, 1, &r1));
  // Neighbouring tabs share an edge with no gap or overlap.
  EXPECT_EQ(r0.right, r1.left);
  EXPECT_EQ(r0.top, r1.top);
  EXPECT_GT(r0.bottom - r0.top, 10);
  TCHITTESTINFO ht{};
  ht.pt = POINT{(r1.left + r1.right) / 2, (r1.top + r1.bottom) / 2};
  EXPECT_EQ(TabCtrl_HitTest(tab_, &ht), 1);
  EXPECT_EQ(ht.flags, (UINT)TCHT_ONITEMLABEL);
  // This point lies in the display area below the strip, still inside the 360 by 160 control.
  ht.pt = POINT{300, 120};
  EXPECT_EQ(TabCtrl_HitTest(tab_, &ht), -1);
  EXPECT_EQ(ht.flags, (UINT)TCHT_NOWHERE);
  // the display area lies under the strip, and the two directions undo each other
  RECT rc;
  GetClientRect(tab_, &rc);
  RECT d = rc;
  TabCtrl_AdjustRect(tab_, FALSE, &d);
  EXPECT_GE(d.top, r0.bottom);
  EXPECT_GT(d.left, rc.left);
  EXPECT_LT(d.right, rc.right);
  // TRUE goes the other way, from a display area to the window rectangle that would hold it.
  TabCtrl_AdjustRect(tab_, TRUE, &d);
  EXPECT_EQ(d.top, rc.top);
  EXPECT_EQ(d.bottom, rc.bottom);
  // fixed sizes
  SetWindowLongA(tab_, GWL_STYLE, GetWindowLongA(tab_, GWL_STYLE) | TCS_FIXEDWIDTH);
  // The fixed-width style has to be set before this, since otherwise the labels decide the width
  // and 70 would not hold.
  TabCtrl_SetItemSize(tab_, 70, 26);
  TabCtrl_GetItemRect(tab_, 2, &r1);
  EXPECT_EQ(r1.right - r1.left, 70);
  EXPECT_EQ(r1.bottom - r1.top, 26);
  EXPECT_EQ(TabCtrl_GetRowCount(tab_), 1);
}

TEST_F(Tabs, MultilineWrapsIntoRows) {
  // A width of 150 cannot hold five labels in one row.
  make(TCS_MULTILINE, 150);
  fill();
  add("交割申报");
  EXPECT_GT(TabCtrl_GetRowCount(tab_), 1);
  RECT a{}, b{};
  TabCtrl_GetItemRect(tab_, 0, &a);
  TabCtrl_GetItemRect(tab_, 4, &b);
  EXPECT_NE(a.top, b.top);
  // every tab stays reachable by a click
  for (int i = 0; i < 5; ++i) {
    click_tab(i);
    EXPECT_EQ(TabCtrl_GetCurSel(tab_), i);
  }
}

TEST_F(Tabs, Screenshot) {
  make(0, 300, 120);
  fill();
  TabCtrl_SetCurSel(tab_, 1);
  hl::pump();
  ASSERT_TRUE(hl::capture_window(host_, shots_dir() + "/ctl_tab.png"));
  // the selected tab is drawn raised above its neighbours' top edge
  RECT r{};
  TabCtrl_GetItemRect(tab_, 1, &r);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(tab_, &px, &w, &h));
  COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT);
  uint32_t want = (uint32_t)((GetRValue(hi) << 16) | (GetGValue(hi) << 8) | GetBValue(hi));
  int mid = (r.left + r.right) / 2;
  // The selected tab is drawn beyond its item rectangle, so the highlight edge is found two pixels
  // above r.top. The control has no border, so client coordinates index its pixels directly.
  EXPECT_EQ(px[(size_t)(r.top - 2) * w + mid] & 0xFFFFFF, want);
  RECT r0{};
  TabCtrl_GetItemRect(tab_, 0, &r0);
  EXPECT_EQ(px[(size_t)r0.top * w + (r0.left + r0.right) / 2] & 0xFFFFFF, want);
  // Two pixels above an unselected tab there is no edge, because that tab's highlight is at its
  // own top row.
  EXPECT_NE(px[(size_t)(r0.top - 2) * w + (r0.left + r0.right) / 2] & 0xFFFFFF, want);
}
