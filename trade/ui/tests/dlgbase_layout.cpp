// The row layout (flow of groups, label and edit pairs, the theme's sizes), the child-control
// groups and the active-order notice.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include <map>
#include <string>
#include <vector>

#include "ChildControlMgr.h"
#include "CtrlAutoLayout.h"
#include "dlgbase_fixture.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

// Records each window's SetWindowPos requests that move or size it.
struct PosRecorder {
  // Requests are kept per window in order of arrival. The maps are static because a window
  // procedure is a plain function with no object to reach them through.
  static inline std::map<HWND, std::vector<WINDOWPOS>> seen;
  static inline std::map<HWND, WNDPROC> old;
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_WINDOWPOSCHANGING) {
      auto* wp = reinterpret_cast<WINDOWPOS*>(l);
      // A request that carries both flags, such as a plain show or hide, is dropped; one that
      // carries a single flag still moves or sizes the window and is kept. It is noted before the
      // window's own procedure can adjust it.
      if ((wp->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) seen[h].push_back(*wp);
    }
    return CallWindowProcA(old[h], h, m, w, l);
  }
  // The exchange returns the previous procedure, which Proc needs for passing messages on.
  static void Attach(HWND h) { old[h] = (WNDPROC)SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)&Proc); }
  static void Reset() {
    seen.clear();
    old.clear();
  }
};

// Gives each test an empty popup parent and a way to put controls in it that report their position
// requests. A test creates controls with Child, hands them to a layout or group object, and then
// compares their places through InParent and, where it matters that nothing was asked of a window,
// through PosRecorder.
class RowLayout : public dlgbase_trade::TradeDialogs {
 protected:
  void SetUp() override {
    TradeDialogs::SetUp();
    parent = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 20, 20, 500, 400, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(parent, nullptr);
    PosRecorder::Reset();
  }
  void TearDown() override {
    // The windows go first: destroying them still sends messages through Proc, which looks up
    // their old procedures in the map that Reset empties.
    DestroyWindow(parent);
    PosRecorder::Reset();
    TradeDialogs::TearDown();
  }
  // A null "in" means the fixture's own parent. The recorder is attached after creation, so the
  // initial placement is not recorded.
  HWND Child(const char* cls, int id, int x, int y, int w, int h, bool visible = true, HWND in = nullptr) {
    HWND c = CreateWindowExA(0, cls, "", WS_CHILD | (visible ? WS_VISIBLE : 0), x, y, w, h, in ? in : parent,
                             (HMENU)(INT_PTR)id, nullptr, nullptr);
    PosRecorder::Attach(c);
    return c;
  }
  // Maps to whatever parent the window has at the time, so it also works for a control that was
  // moved to another parent.
  static CRect InParent(HWND wnd) {
    CRect r;
    ::GetWindowRect(wnd, &r);
    ::MapWindowPoints(nullptr, ::GetParent(wnd), reinterpret_cast<LPPOINT>(&r), 2);
    return r;
  }
  HWND parent = nullptr;
};

TEST_F(RowLayout, FlowPlacesGroupsInRows) {
  struct Case {
    const char* name;
    int width;
    bool hideSecond;
    std::vector<CPoint> at;  // each group's top-left afterwards
    // Each group adds its width and a 10-pixel gap, and the margin comes last: three groups give
    // 10 + 3 * 110 + 10 = 350. The height is the last row's bottom plus 10.
    CSize out;
  } cases[] = {
      // 100-pixel groups, 10 apart: three fit in 400 less the right margin
      {"one row", 400, false, {{10, 10}, {120, 10}, {230, 10}}, {10 + 340, 10 + 20 + 10}},
      // narrower than one group plus the right margin: one group per row, rows 5 apart
      {"one per row", 100, false, {{10, 10}, {10, 35}, {10, 60}}, {10 + 120, 60 + 20 + 10}},
      {"two rows", 250, false, {{10, 10}, {120, 10}, {10, 35}}, {10 + 230, 35 + 20 + 10}},
      // a hidden first window: the group takes no place and does not move
      {"hidden group", 400, true, {{10, 10}, {300, 200}, {120, 10}}, {10 + 230, 10 + 20 + 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CControlAutoLayoutMgr mgr(parent);
    std::vector<HWND> first;
    // The first group already stands where the layout will put it, which lets the test see that no
    // needless move is requested.
    const CPoint start[3] = {{10, 10}, {300, 200}, {50, 300}};
    for (int i = 0; i < 3; ++i) {
      // Just the label of the second group is hidden; its edit stays visible, so the case shows
      // that the first window decides for the whole group.
      HWND a = Child("Static", 100 + i, start[i].x, start[i].y, 60, 20, !(c.hideSecond && i == 1));
      HWND b = Child("Edit", 200 + i, start[i].x + 70, start[i].y, 30, 14);
      mgr.AddGroup(2, a, b);
      first.push_back(a);
    }
    PosRecorder::seen.clear();
    CSize out;
    mgr.Layout(c.width, 0, &out);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(InParent(first[i]).TopLeft(), c.at[i]);
      EXPECT_EQ(mgr.GetGroups()[i]->rect.TopLeft(), c.at[i]);  // the group's rectangle follows
      EXPECT_EQ(InParent(::GetDlgItem(parent, 200 + i)).TopLeft(), c.at[i] + CPoint(70, 0));
    }
    // the group at its place and the hidden one were left alone
    EXPECT_TRUE(PosRecorder::seen[first[0]].empty());
    if (c.hideSecond) {
      EXPECT_TRUE(PosRecorder::seen[first[1]].empty());
    }
    EXPECT_EQ(out, c.out);
    for (HWND a : first) {
      // The edit goes first because its id is worked out from the label's. The next case uses the
      // same ids again, and GetDlgItem would find a leftover.
      DestroyWindow(::GetDlgItem(parent, ::GetDlgCtrlID(a) + 100));
      DestroyWindow(a);
    }
  }
}

TEST_F(RowLayout, AddGroupStopsAtNullAndSkipsNonWindows) {
  CControlAutoLayoutMgr mgr(parent);
  HWND a = Child("Static", 1, 30, 40, 50, 20);
  HWND b = Child("Static", 2, 90, 45, 50, 30);
  HWND dead = Child("Static", 3, 0, 0, 10, 10);
  DestroyWindow(dead);
  // The count includes the null. The destroyed handle is passed over and b is still reached,
  // whereas in the next call the null ends the list before b.
  mgr.AddGroup(4, a, dead, b, nullptr);
  mgr.AddGroup(3, a, nullptr, b);
  mgr.AddGroup(0);
  ASSERT_EQ(mgr.GetGroups().size(), 3u);
  EXPECT_EQ(mgr.GetGroups()[0]->wnds, (std::vector<HWND>{a, b}));
  // The union of (30, 40)-(80, 60) and (90, 45)-(140, 75).
  EXPECT_EQ(mgr.GetGroups()[0]->rect, CRect(30, 40, 140, 75));
  EXPECT_EQ(mgr.GetGroups()[1]->wnds, (std::vector<HWND>{a}));
  EXPECT_TRUE(mgr.GetGroups()[2]->wnds.empty());
  CSize out;
  mgr.Layout(1000, 0, &out);  // an empty group counts as visible and takes its (empty) place
  EXPECT_EQ(out, CSize(10 + 10 + 110 + 10 + 50 + 10 + 0 + 10, 10 + 35 + 10));
}

TEST_F(RowLayout, PairsTakeTheWidthsAndComboTheComboHeight) {
  CMateLayoutMgr mgr(parent, 80, 150, 6);
  HWND label = Child("Static", 1, 20, 30, 40, 12);
  HWND edit = Child("Edit", 2, 0, 0, 10, 10);
  HWND label2 = Child("Static", 3, 20, 70, 40, 12);
  HWND combo = Child("ComboBox", 4, 0, 0, 10, 10);
  mgr.AddPair(label, edit);
  mgr.AddPair(label2, combo);
  // The label keeps its corner and becomes 80 by 30. The edit follows at 100 + 6 = 106 in the same
  // row and is 150 wide, so it ends at 256.
  EXPECT_EQ(InParent(label), CRect(20, 30, 100, 60));
  EXPECT_EQ(InParent(edit), CRect(106, 30, 256, 60));
  ASSERT_FALSE(PosRecorder::seen[combo].empty());
  const WINDOWPOS& wp = PosRecorder::seen[combo].front();  // the combo then keeps its closed height
  EXPECT_EQ(CRect(wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy), CRect(106, 70, 256, 270));  // 200 high
  ASSERT_EQ(mgr.GetGroups().size(), 2u);
  EXPECT_EQ(mgr.GetGroups()[0]->wnds, (std::vector<HWND>{label, edit}));
  mgr.AddPair(nullptr, edit);  // no label: nothing
  EXPECT_EQ(mgr.GetGroups().size(), 2u);
}

// A dialog part that adds two rows to the first manager and one to the second.
class Rows : public CCtrlAutoLayout {
 public:
  // The call count shows whether Init ran the hook again, and the pointers give the test the
  // managers that are handed to the hook.
  int calls = 0;
  CMateLayoutMgr* first = nullptr;
  CMateLayoutMgr* second = nullptr;

 protected:
  void AddLayoutItems(CMateLayoutMgr* f, CMateLayoutMgr* s) override {
    ++calls;
    first = f, second = s;
    SetFirstTop(11);
    AddFirstPair(11, 12);
    AddFirstPair(13, 14);
    SetSecondTop(15);
    AddSecondPair(15, 16);
  }
};

TEST_F(RowLayout, InitReadsTheThemeRecordAndLaysOutBothManagers) {
  // In the short record, 12 turns up as the gap between pairs and 20 as the left margin, while
  // widths and row height fall back to 100, 180 and 30. With the single value 7 the left margin
  // falls back to 10 as well.
  struct Case {
    const char* name;
    const char* record;  // the frame.cfg line of entry 4, or null for the shipped one
    int label1, edit1, label2, edit2, row, gap, hgap, left;
  } cases[] = {
      {"shipped", nullptr, 70, 120, 70, 120, 24, 5, 10, 10},
      {"short record", "auto_layout;4;12;6;20", 100, 180, 100, 180, 30, 5, 12, 20},
      {"one value", "auto_layout;4;7", 100, 180, 100, 180, 30, 5, 7, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.record) {
      std::string cfg = ReadFile("Setting/frame.cfg");
      size_t at = cfg.find("auto_layout;4;");
      ASSERT_NE(at, std::string::npos);
      // The replaced span runs up to the newline and so takes the old carriage return with it; the
      // new record brings its own.
      cfg.replace(at, cfg.find('\n', at) - at, std::string(c.record) + "\r");
      WriteFile("Setting/frame.cfg", cfg);
      gdi_mgr.Clear();
      ASSERT_EQ(gdi_mgr.Init(), 1);
    }
    // Control 11 is at index 1 and control 16 at index 6. Index 0 stays null, which the clean-up
    // loop skips.
    HWND ids[7] = {};
    const int y[7] = {0, 40, 0, 90, 0, 200, 0};
    for (int id = 11; id <= 16; ++id)
      ids[id - 10] = Child(id % 2 ? "Static" : (id == 14 ? "ComboBox" : "Edit"), id, 5, y[id - 10], 30, 12,
                           true);
    Rows rows;
    rows.SetFirstTop(11);  // before Init: no managers, nothing happens
    rows.Init(parent);
    rows.Init(parent);  // once only
    EXPECT_EQ(rows.calls, 1);
    ASSERT_NE(rows.first, nullptr);
    ASSERT_NE(rows.second, nullptr);
    EXPECT_EQ(rows.first->GetRowHeight(), c.row);
    EXPECT_EQ(InParent(ids[1]).Size(), CSize(c.label1, c.row));
    // The edit is pulled from y = 0 to its label's row. With the shipped sizes it spans 5 + 70 + 5
    // = 80 to 200, and 40 to 64 downwards.
    EXPECT_EQ(InParent(ids[2]), CRect(5 + c.label1 + c.gap, 40, 5 + c.label1 + c.gap + c.edit1, 40 + c.row));
    EXPECT_EQ(InParent(ids[6]).Width(), c.edit2);
    // the first manager's rows start at control 11's top, the second's at control 15's
    rows.Relayout(2000, 0);
    CRect l11 = InParent(ids[1]), l13 = InParent(ids[3]), l15 = InParent(ids[5]);
    EXPECT_EQ(l11.TopLeft(), CPoint(c.left, 40));
    // At width 2000 the second pair fits beside the first, so control 13 leaves y = 90 for 40;
    // with the shipped sizes its x is 10 + 70 + 5 + 120 + 10 = 215.
    EXPECT_EQ(l13.TopLeft(), CPoint(c.left + c.label1 + c.gap + c.edit1 + c.hgap, 40));
    EXPECT_EQ(l15.TopLeft(), CPoint(c.left, 200));
    for (HWND h : ids)
      if (h) DestroyWindow(h);
  }
}

TEST_F(RowLayout, ChildGroupMovesShowsAndEnablesItsMembers) {
  HWND a = Child("Static", 1, 10, 10, 40, 20);
  HWND b = Child("Edit", 2, 60, 15, 40, 20);
  CChildControlMgr group;
  group.SetParent(parent);
  group.Add(a);
  EXPECT_EQ(group.GetRect(), CRect(10, 10, 50, 30));  // the first window's rectangle
  group.Add(b);
  EXPECT_EQ(group.GetRect(), CRect(10, 10, 100, 35));
  // (0, 0) and null change nothing, the rectangle included
  PosRecorder::seen.clear();
  POINT none{0, 0};
  group.MoveChildWindow(&none);
  group.MoveChildWindow(nullptr);
  EXPECT_TRUE(PosRecorder::seen[a].empty());
  EXPECT_EQ(group.GetRect(), CRect(10, 10, 100, 35));
  // a copy moves the same windows
  CChildControlMgr copy = group;
  POINT by{0, 15};
  copy.MoveChildWindow(&by);
  EXPECT_EQ(InParent(a).TopLeft(), CPoint(10, 25));
  EXPECT_EQ(InParent(b).TopLeft(), CPoint(60, 30));
  EXPECT_EQ(copy.GetRect(), CRect(10, 25, 100, 50));
  EXPECT_EQ(group.GetRect(), CRect(10, 10, 100, 35));  // the original's own rectangle
  // Clear keeps the rectangle and a later Add unites with it
  group.Clear();
  EXPECT_FALSE(group.IsShow());
  EXPECT_EQ(group.GetRect(), CRect(10, 10, 100, 35));
  HWND c = Child("Static", 3, 200, 100, 20, 20);
  group.Add(c);
  EXPECT_EQ(group.GetRect(), CRect(10, 10, 220, 120));
  group.Add(a);
  group.Add(b);
  // Removing and adding a again changes the order from c, a, b to c, b, a. The first place
  // matters, since IsShow goes by that member further down.
  group.Del(a);
  group.Add(a);  // now last
  EXPECT_TRUE(group.IsShow());
  group.ShowChildWindow(SW_HIDE);
  EXPECT_FALSE(group.IsShow());
  EXPECT_FALSE(::IsWindowVisible(a) || ::IsWindowVisible(b) || ::IsWindowVisible(c));
  group.ShowChildWindow(SW_SHOW);
  group.EnableChildWindow(FALSE);
  EXPECT_FALSE(::IsWindowEnabled(a) || ::IsWindowEnabled(b) || ::IsWindowEnabled(c));
  group.EnableChildWindow(TRUE);
  // a member that died and one that changed parent are skipped
  HWND other = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ::SetParent(b, other);
  DestroyWindow(c);
  CRect bBefore = InParent(b);
  group.ShowChildWindow(SW_HIDE);
  // The style bit is read because the new parent was not shown, and IsWindowVisible would report
  // false for its child in either case.
  EXPECT_TRUE(::GetWindowLongA(b, GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(group.IsShow());  // the first member is gone
  group.MoveChildWindow(&by);
  EXPECT_EQ(InParent(b), bBefore);
  EXPECT_EQ(InParent(a).TopLeft(), CPoint(10, 40));
  DestroyWindow(other);
  EXPECT_TRUE(CChildControlMgr::IsRectIntersect(CRect(0, 0, 10, 10), CRect(9, 9, 20, 20)));
  // Touching edges do not count: the first rectangle ends before x = 10, where the second begins.
  // The pair above shares one pixel.
  EXPECT_FALSE(CChildControlMgr::IsRectIntersect(CRect(0, 0, 10, 10), CRect(10, 0, 20, 10)));
}

TEST_F(RowLayout, AddGroupTakesTheChildrenOverTheGroupBox) {
  HWND box = Child("Button", 1, 10, 10, 200, 100);
  ::SetWindowLongA(box, GWL_STYLE, ::GetWindowLongA(box, GWL_STYLE) | BS_GROUPBOX);
  HWND in1 = Child("Static", 2, 20, 30, 50, 20);
  HWND in2 = Child("Edit", 3, 80, 30, 50, 20);
  HWND edge = Child("Edit", 4, 190, 100, 50, 20);  // reaches into the box
  HWND outside = Child("Edit", 5, 300, 300, 50, 20);
  (void)outside;
  CChildControlMgr group;
  group.SetParent(parent);
  EXPECT_EQ(group.AddGroup(box), 3);
  // The group's rectangle is the union of its three members, not the box: the last edit carries it
  // to 190 + 50 = 240 and 100 + 20 = 120.
  EXPECT_EQ(group.GetRect(), CRect(20, 30, 240, 120));
  POINT by{5, 0};
  group.MoveChildWindow(&by);
  EXPECT_EQ(InParent(in1).left, 25);
  EXPECT_EQ(InParent(in2).left, 85);
  EXPECT_EQ(InParent(edge).left, 195);
  // The box is not a member of its own group, so it stays while the others shift by 5.
  EXPECT_EQ(InParent(box).left, 10);
  HWND lone = CreateWindowExA(0, "Button", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  CChildControlMgr none;
  EXPECT_EQ(none.AddGroup(lone), 0);  // no parent
  HWND empty = Child("Button", 6, 0, 0, 20, 20, true, lone);
  EXPECT_EQ(none.AddGroup(empty), 0);  // no other child
  DestroyWindow(lone);
}

// The smallest concrete panel: the two overrides do nothing, as the test needs just the inherited
// NotifyShowState.
class Panel : public CShowActiveOrderInterface {
 public:
  void CheckActiveOrder() override {}
  bool IsActiveOrder(const std::string&) override { return false; }
};

TEST_F(RowLayout, ActiveOrderNoticeOnlyOnChangeOrWhenForced) {
  main.got.clear();
  // The notice goes to the pane's parent, so the pane is made a child of the recording main
  // window.
  HWND pane = Child("Static", 1, 0, 0, 20, 20, true, main.m_hWnd);
  Panel panel;
  struct Step {
    int state;
    bool force;
    int sent;  // notices received so far
  } steps[] = {{0, false, 0}, {1, false, 1}, {1, false, 1}, {1, true, 2}, {0, false, 3}, {0, true, 4}};
  for (const Step& s : steps) {
    panel.NotifyShowState(pane, s.state, s.force);
    EXPECT_EQ(main.Count(global_msg::flash_tab), s.sent);
    EXPECT_EQ(panel.GetLastState(), s.state);
  }
  ASSERT_FALSE(main.got.empty());
  EXPECT_EQ(main.got[0].wp, (WPARAM)pane);
  EXPECT_EQ(main.got[0].lp, 1);
  // without a parent, or without a window, nothing is sent
  HWND top = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
  panel.NotifyShowState(top, 1, true);
  DestroyWindow(pane);
  panel.NotifyShowState(pane, 1, true);
  EXPECT_EQ(main.Count(global_msg::flash_tab), 4);
  DestroyWindow(top);
}

}  // namespace
