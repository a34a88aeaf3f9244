// Tree view through real messages and injected input: items, expansion, selection by
// keyboard and mouse with the notification sequence, check boxes, hit tests, sorting,
// deletion, scrolling and custom draw.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "comctl_tree_host.h"

using namespace ctltest;
namespace hl = plat::headless;

namespace {

// Fixture for the tree tests. Each test calls make() with its own styles first, since the helpers
// need tree_, and most then call fill(). Notifications reaching the host are read through notes()
// and codes(), and answered through replies() or on_notify().
class Tree : public ::testing::Test {
 protected:
  void make(DWORD style, int w = 200, int h = 200) {
    host_ = host();
    // The client edge shifts the client area inside the window, so tests that read window pixels
    // must add that offset to client coordinates.
    tree_ = CreateWindowExA(WS_EX_CLIENTEDGE, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, 10, w,
                            h, host_, (HMENU)(UINT_PTR)1510, nullptr, nullptr);
    ASSERT_TRUE(tree_);
    hl::pump();
  }
  void TearDown() override {
    // Destroying the host takes the tree with it. The check covers a setup that failed before a
    // host existed, and the pump drains leftover messages.
    if (IsWindow(host_)) DestroyWindow(host_);
    hl::pump();
  }
  HTREEITEM add(const char* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST, LPARAM param = 0) {
    TVINSERTSTRUCTA is{};
    is.hParent = parent;
    is.hInsertAfter = after;
    is.item.mask = TVIF_TEXT | TVIF_PARAM;
    is.item.pszText = (LPSTR)text;
    is.item.lParam = param;
    return TreeView_InsertItem(tree_, &is);
  }
  std::string text(HTREEITEM i) {
    char buf[64] = {0};
    TVITEMA it{};
    it.mask = TVIF_TEXT;
    it.hItem = i;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    if (!TreeView_GetItem(tree_, &it)) return "<none>";
    return buf;
  }
  // Follows the sibling chain, so children of a collapsed parent are listed too. TVI_ROOT as
  // parent gives the top level.
  std::vector<std::string> children(HTREEITEM parent) {
    std::vector<std::string> v;
    for (HTREEITEM c = TreeView_GetChild(tree_, parent); c; c = TreeView_GetNextSibling(tree_, c)) v.push_back(text(c));
    return v;
  }
  // "Visible" here means not hidden under a collapsed parent. Rows scrolled out of the window
  // still count.
  std::vector<std::string> shown() {
    std::vector<std::string> v;
    for (HTREEITEM c = TreeView_GetRoot(tree_); c; c = TreeView_GetNextVisible(tree_, c)) v.push_back(text(c));
    return v;
  }
  // Label rectangle in client coordinates. The item must not sit in a collapsed branch, as it has
  // no rectangle there; HitTestFlags checks that refusal.
  RECT text_rect(HTREEITEM i) {
    RECT r{};
    TreeView_GetItemRect(tree_, i, &r, TRUE);
    return r;
  }
  void click_label(HTREEITEM i) {
    RECT r = text_rect(i);
    // Three pixels inside the label's left edge at mid height, clear of the button and state icon.
    click_at(tree_, r.left + 3, (r.top + r.bottom) / 2);
  }
  void key(UINT vk) {
    hl::press(vk);
    hl::pump();
  }
  // a small tree: 金 (黄金T+D, 黄金9995), 银 (白银T+D), 铂
  void fill() {
    // The params mirror the tree: 11 and 12 belong under 1, and 21 under 2. A delete notification
    // can thus be matched to its item once the handle is dead.
    gold_ = add("金", TVI_ROOT, TVI_LAST, 1);
    td_ = add("黄金T+D", gold_, TVI_LAST, 11);
    g95_ = add("黄金9995", gold_, TVI_LAST, 12);
    silver_ = add("银", TVI_ROOT, TVI_LAST, 2);
    ag_ = add("白银T+D", silver_, TVI_LAST, 21);
    pt_ = add("铂", TVI_ROOT, TVI_LAST, 3);
  }
  HWND host_ = nullptr, tree_ = nullptr;
  HTREEITEM gold_{}, td_{}, g95_{}, silver_{}, ag_{}, pt_{};
};

// TVS_LINESATROOT is needed for top-level items to get lines and buttons too; several tests look
// for a root button.
const DWORD kStd = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;

}  // namespace

TEST_F(Tree, InsertOrderAndNavigation) {
  make(kStd);
  fill();
  EXPECT_EQ(TreeView_GetCount(tree_), 6u);
  HTREEITEM first = add("首", TVI_ROOT, TVI_FIRST);
  // A sibling's handle as the insert position puts the new item right behind that sibling.
  HTREEITEM mid = add("中", TVI_ROOT, silver_);
  EXPECT_EQ(children(TVI_ROOT), (std::vector<std::string>{"首", "金", "银", "中", "铂"}));
  EXPECT_EQ(TreeView_GetRoot(tree_), first);
  EXPECT_EQ(TreeView_GetParent(tree_, g95_), gold_);
  EXPECT_EQ(TreeView_GetParent(tree_, gold_), nullptr);
  EXPECT_EQ(TreeView_GetPrevSibling(tree_, mid), silver_);
  EXPECT_EQ(TreeView_GetNextSibling(tree_, pt_), nullptr);
  // sorted insertion by text, case-insensitive
  HTREEITEM s = add("Zinc", TVI_ROOT, TVI_LAST);
  add("beta", s);
  add("Alpha", s);
  EXPECT_EQ(children(s), (std::vector<std::string>{"beta", "Alpha"}));
  // TVI_SORT below only finds a place for the new item among its siblings, so they have to be in
  // order already.
  TreeView_SortChildren(tree_, s, FALSE);
  EXPECT_EQ(children(s), (std::vector<std::string>{"Alpha", "beta"}));
  add("Gamma", s, TVI_SORT);
  add("alpha2", s, TVI_SORT);
  add("Aa", s, TVI_SORT);
  // Shows that case is ignored: a plain byte comparison would put "Gamma" before "alpha2" and
  // "beta".
  EXPECT_EQ(children(s), (std::vector<std::string>{"Aa", "Alpha", "alpha2", "beta", "Gamma"}));
  // item data and the children flag
  TVITEMA it{};
  it.mask = TVIF_PARAM | TVIF_CHILDREN | TVIF_STATE;
  it.hItem = gold_;
  ASSERT_TRUE(TreeView_GetItem(tree_, &it));
  EXPECT_EQ(it.lParam, 1);
  // A flag and not a count: 金 has two children and still reports 1.
  EXPECT_EQ(it.cChildren, 1);
  it.hItem = pt_;
  ASSERT_TRUE(TreeView_GetItem(tree_, &it));
  EXPECT_EQ(it.cChildren, 0);
  // a bad handle is refused, not followed
  it.hItem = (HTREEITEM)(UINT_PTR)0x7777;
  EXPECT_FALSE(TreeView_GetItem(tree_, &it));
  EXPECT_EQ(TreeView_GetNextSibling(tree_, (HTREEITEM)(UINT_PTR)0x7777), nullptr);
  TVINSERTSTRUCTA bad{};
  bad.hParent = (HTREEITEM)(UINT_PTR)0x7777;
  bad.hInsertAfter = TVI_LAST;
  EXPECT_EQ(TreeView_InsertItem(tree_, &bad), nullptr);
}

TEST_F(Tree, ExpandByMessageNotifiesOnlyTheFirstTime) {
  make(kStd);
  fill();
  EXPECT_EQ(shown(), (std::vector<std::string>{"金", "银", "铂"}));
  EXPECT_TRUE(TreeView_Expand(tree_, gold_, TVE_EXPAND));
  EXPECT_EQ(shown(), (std::vector<std::string>{"金", "黄金T+D", "黄金9995", "银", "铂"}));
  // The first expansion sets TVIS_EXPANDEDONCE. While that state is set, expanding or collapsing
  // by message sends nothing, as the empty list below confirms.
  EXPECT_EQ(codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA}));
  EXPECT_EQ(notes()[0].action, (UINT)TVE_EXPAND);
  EXPECT_EQ(notes()[0].new_item, gold_);
  EXPECT_EQ(notes()[0].new_param, 1);
  EXPECT_TRUE(TreeView_GetItemState(tree_, gold_, TVIS_EXPANDED | TVIS_EXPANDEDONCE) ==
              (TVIS_EXPANDED | TVIS_EXPANDEDONCE));
  notes().clear();
  EXPECT_TRUE(TreeView_Expand(tree_, gold_, TVE_COLLAPSE));
  // Toggling the item just collapsed opens it again, hence five rows.
  EXPECT_TRUE(TreeView_Expand(tree_, gold_, TVE_TOGGLE));
  EXPECT_TRUE(codes().empty());
  EXPECT_EQ(shown().size(), 5u);
  // nothing to expand
  EXPECT_FALSE(TreeView_Expand(tree_, pt_, TVE_EXPAND));
  // collapse-reset drops the children with their notifications
  TreeView_Expand(tree_, gold_, TVE_COLLAPSE | TVE_COLLAPSERESET);
  EXPECT_EQ(codes(), (std::vector<UINT>{TVN_DELETEITEMA, TVN_DELETEITEMA}));
  EXPECT_EQ(TreeView_GetChild(tree_, gold_), nullptr);
  EXPECT_EQ(TreeView_GetCount(tree_), 4u);
}

TEST_F(Tree, KeyboardSelectionAndExpansionSequence) {
  make(kStd);
  fill();
  SetFocus(tree_);
  hl::pump();
  // Discards whatever gaining focus sent, so the recorded sequence starts with the key itself.
  notes().clear();
  key(VK_DOWN);  // no selection yet: the first item
  EXPECT_EQ(TreeView_GetSelection(tree_), gold_);
  EXPECT_EQ(codes(), (std::vector<UINT>{TVN_KEYDOWN, TVN_SELCHANGINGA, TVN_SELCHANGEDA}));
  // Index 0 is TVN_KEYDOWN, so the selection change under test sits at index 1.
  EXPECT_EQ(notes()[1].action, (UINT)TVC_BYKEYBOARD);
  EXPECT_EQ(notes()[1].old_item, nullptr);
  EXPECT_EQ(notes()[1].new_item, gold_);
  EXPECT_TRUE(TreeView_GetItemState(tree_, gold_, TVIS_SELECTED));
  notes().clear();
  key(VK_RIGHT);  // expands
  EXPECT_EQ(codes(), (std::vector<UINT>{TVN_KEYDOWN, TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA}));
  notes().clear();
  key(VK_RIGHT);  // to the first child
  EXPECT_EQ(TreeView_GetSelection(tree_), td_);
  // From the first child, two steps down pass 黄金9995 and leave the branch for 银.
  key(VK_DOWN);
  key(VK_DOWN);
  EXPECT_EQ(TreeView_GetSelection(tree_), silver_);
  key(VK_UP);
  EXPECT_EQ(TreeView_GetSelection(tree_), g95_);
  key(VK_LEFT);  // to the parent
  EXPECT_EQ(TreeView_GetSelection(tree_), gold_);
  notes().clear();
  key(VK_LEFT);  // collapses, user actions always notify
  EXPECT_EQ(codes(), (std::vector<UINT>{TVN_KEYDOWN, TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA}));
  EXPECT_EQ(notes()[1].action, (UINT)TVE_COLLAPSE);
  key(VK_END);
  EXPECT_EQ(TreeView_GetSelection(tree_), pt_);
  key(VK_HOME);
  EXPECT_EQ(TreeView_GetSelection(tree_), gold_);
  // Expands everything below the selected 金. 银 stays closed, so its child is the one item of six
  // not shown.
  key(VK_MULTIPLY);
  EXPECT_EQ(shown().size(), 6u - 1u + 0u);  // 金 + 2 children, 银, 铂
  key(VK_SUBTRACT);
  EXPECT_EQ(shown().size(), 3u);
  key(VK_ADD);
  EXPECT_EQ(shown().size(), 5u);
  // incremental search by the first letter
  HTREEITEM z = add("Zinc");
  // Lower-case z has to find "Zinc", so the search ignores case.
  hl::type_text("z");
  hl::pump();
  EXPECT_EQ(TreeView_GetSelection(tree_), z);
}

TEST_F(Tree, SelChangingAndItemExpandingCanCancel) {
  make(kStd);
  fill();
  TreeView_SelectItem(tree_, silver_);
  // The host answers this code with TRUE, which vetoes the change. The veto must hold for the
  // message, the keyboard and the mouse alike.
  replies()[TVN_SELCHANGINGA] = TRUE;
  EXPECT_FALSE(TreeView_SelectItem(tree_, pt_));
  EXPECT_EQ(TreeView_GetSelection(tree_), silver_);
  SetFocus(tree_);
  hl::pump();
  key(VK_DOWN);
  EXPECT_EQ(TreeView_GetSelection(tree_), silver_);
  click_label(gold_);
  EXPECT_EQ(TreeView_GetSelection(tree_), silver_);
  // A refused click must not leave the clicked row marked as selected either.
  EXPECT_FALSE(TreeView_GetItemState(tree_, gold_, TVIS_SELECTED));
  replies().clear();
  replies()[TVN_ITEMEXPANDINGA] = TRUE;
  key(VK_RIGHT);
  EXPECT_FALSE(TreeView_GetItemState(tree_, silver_, TVIS_EXPANDED));
  // 金 was never expanded, so the message still asks the parent and can be refused. After a first
  // expansion it would no longer ask.
  EXPECT_FALSE(TreeView_Expand(tree_, gold_, TVE_EXPAND));
  EXPECT_EQ(shown().size(), 3u);
  replies().clear();
  EXPECT_TRUE(TreeView_Expand(tree_, gold_, TVE_EXPAND));
  EXPECT_EQ(shown().size(), 5u);
}

TEST_F(Tree, MouseClickDoubleClickAndButton) {
  make(kStd);
  fill();
  notes().clear();
  click_label(silver_);
  EXPECT_EQ(GetFocus(), tree_);
  EXPECT_EQ(TreeView_GetSelection(tree_), silver_);
  // NM_CLICK comes before the selection changes
  auto c = codes();
  // Index of the first notification with that code, or c.size() when there is none, which the
  // assertion on NM_CLICK rules out.
  auto at = [&](UINT code) { return std::find(c.begin(), c.end(), code) - c.begin(); };
  ASSERT_NE(at(NM_CLICK), (long)c.size());
  EXPECT_LT(at(NM_CLICK), at(TVN_SELCHANGINGA));
  EXPECT_LT(at(TVN_SELCHANGINGA), at(TVN_SELCHANGEDA));
  for (auto& n : notes())
    if (n.code == TVN_SELCHANGEDA) {
      EXPECT_EQ(n.action, (UINT)TVC_BYMOUSE);
    }
  // the plus box expands on the press
  RECT r = text_rect(gold_);
  TVHITTESTINFO ht{};
  // Probes from the left edge until the button is hit, so the test doesn't depend on the button's
  // exact place. ht.pt keeps the point found for the click.
  for (int x = 0; x < r.left; ++x) {
    ht.pt = POINT{x, (r.top + r.bottom) / 2};
    TreeView_HitTest(tree_, &ht);
    if (ht.flags == TVHT_ONITEMBUTTON) break;
  }
  ASSERT_EQ(ht.flags, (UINT)TVHT_ONITEMBUTTON);
  click_at(tree_, ht.pt.x, ht.pt.y);
  EXPECT_TRUE(TreeView_GetItemState(tree_, gold_, TVIS_EXPANDED));
  // Pressing the button opens the branch but leaves the selection where it was.
  EXPECT_EQ(TreeView_GetSelection(tree_), silver_);
  // a double click on a label toggles it
  notes().clear();
  // Expanding 金 pushed 银 two rows down, so its rectangle has to be read again.
  r = text_rect(silver_);
  POINT p = screen_pt(tree_, r.left + 3, (r.top + r.bottom) / 2);
  hl::double_click(p.x, p.y);
  hl::pump();
  EXPECT_TRUE(TreeView_GetItemState(tree_, silver_, TVIS_EXPANDED));
  c = codes();
  EXPECT_NE(std::find(c.begin(), c.end(), NM_DBLCLK), c.end());
  // a right click reports NM_RCLICK without moving the selection
  notes().clear();
  r = text_rect(pt_);
  p = screen_pt(tree_, r.left + 3, (r.top + r.bottom) / 2);
  // The last argument picks the right button.
  hl::click(p.x, p.y, 1);
  hl::pump();
  EXPECT_EQ(codes(), (std::vector<UINT>{NM_RCLICK}));
  EXPECT_EQ(TreeView_GetSelection(tree_), silver_);
}

TEST_F(Tree, SingleExpandAndFullRowSelect) {
  // Doesn't use kStd because full-row selection doesn't work together with TVS_HASLINES.
  make(TVS_HASBUTTONS | TVS_SINGLEEXPAND | TVS_FULLROWSELECT | TVS_SHOWSELALWAYS);
  fill();
  click_label(gold_);
  EXPECT_EQ(shown(), (std::vector<std::string>{"金", "黄金T+D", "黄金9995", "银", "铂"}));
  // a click far right of the text still selects the row, and the old branch closes
  RECT r = text_rect(silver_);
  // Sixty pixels past the label is still a hit thanks to TVS_FULLROWSELECT, and the selection
  // opens 银 while 金 closes.
  click_at(tree_, r.right + 60, (r.top + r.bottom) / 2);
  EXPECT_EQ(TreeView_GetSelection(tree_), silver_);
  EXPECT_EQ(shown(), (std::vector<std::string>{"金", "银", "白银T+D", "铂"}));
  // selecting a child keeps its own parent open
  click_label(ag_);
  EXPECT_TRUE(TreeView_GetItemState(tree_, silver_, TVIS_EXPANDED));
}

TEST_F(Tree, DragStartsBeginDrag) {
  make(kStd);
  fill();
  RECT r = text_rect(silver_);
  POINT a = screen_pt(tree_, r.left + 3, (r.top + r.bottom) / 2);
  SetFocus(tree_);
  hl::pump();
  notes().clear();
  // The distance is well beyond the system's drag threshold. The exact match below also shows that
  // a drag produces no click or selection change.
  hl::drag(a.x, a.y, a.x + 40, a.y + 30);
  hl::pump();
  ASSERT_EQ(codes(), (std::vector<UINT>{TVN_BEGINDRAGA}));
  EXPECT_EQ(notes()[0].new_item, silver_);
  // not with drag and drop switched off
  SetWindowLongA(tree_, GWL_STYLE, GetWindowLongA(tree_, GWL_STYLE) | TVS_DISABLEDRAGDROP);
  r = text_rect(pt_);  // elsewhere, or the second press makes a double click
  a = screen_pt(tree_, r.left + 3, (r.top + r.bottom) / 2);
  notes().clear();
  hl::drag(a.x, a.y, a.x + 40, a.y + 30);
  hl::pump();
  EXPECT_TRUE(codes().empty());
}

TEST_F(Tree, CheckBoxesBySpaceAndClick) {
  make(kStd | TVS_CHECKBOXES);
  fill();
  EXPECT_EQ(TreeView_GetCheckState(tree_, silver_), 0u);
  TreeView_SelectItem(tree_, silver_);
  SetFocus(tree_);
  hl::pump();
  key(VK_SPACE);
  EXPECT_EQ(TreeView_GetCheckState(tree_, silver_), 1u);
  key(VK_SPACE);
  EXPECT_EQ(TreeView_GetCheckState(tree_, silver_), 0u);
  // a click on the box toggles it and leaves the selection alone
  RECT r = text_rect(pt_);
  TVHITTESTINFO ht{};
  // The check box sits directly left of the label, so eight pixels back lands on it. The assertion
  // confirms this before the click relies on it.
  ht.pt = POINT{r.left - 8, (r.top + r.bottom) / 2};
  TreeView_HitTest(tree_, &ht);
  ASSERT_EQ(ht.flags, (UINT)TVHT_ONITEMSTATEICON);
  click_at(tree_, ht.pt.x, ht.pt.y);
  EXPECT_EQ(TreeView_GetCheckState(tree_, pt_), 1u);
  EXPECT_EQ(TreeView_GetSelection(tree_), silver_);
  TreeView_SetCheckState(tree_, gold_, TRUE);
  // State image 1 is the empty box and 2 the ticked one. The index is stored from bit 12, so
  // ticked is 0x2000, and the check state is index - 1 = 1.
  EXPECT_EQ(TreeView_GetItemState(tree_, gold_, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
}

TEST_F(Tree, HitTestFlags) {
  // The height must leave free space under the five rows, because one case expects TVHT_NOWHERE
  // two pixels above the bottom.
  make(kStd | TVS_CHECKBOXES, 200, 120);
  fill();
  TreeView_Expand(tree_, gold_, TVE_EXPAND);
  RECT lab = text_rect(td_);
  int y = (lab.top + lab.bottom) / 2;
  RECT cl;
  GetClientRect(tree_, &cl);
  int indent = (int)TreeView_GetIndent(tree_);
  // Points outside the client area report a direction instead of an item, and directions combine:
  // right of and above it gives both flags. Half an indent is the middle of a root item's button
  // column.
  struct Case {
    POINT pt;
    UINT flags;
    HTREEITEM item;
  } cases[] = {
      {{lab.left + 2, y}, TVHT_ONITEMLABEL, td_},
      {{lab.right + 5, y}, TVHT_ONITEMRIGHT, td_},
      {{lab.left - 8, y}, TVHT_ONITEMSTATEICON, td_},
      {{2, y}, TVHT_ONITEMINDENT, td_},
      {{indent / 2, (text_rect(gold_).top + text_rect(gold_).bottom) / 2}, TVHT_ONITEMBUTTON, gold_},
      {{10, cl.bottom - 2}, TVHT_NOWHERE, nullptr},
      {{10, -5}, TVHT_ABOVE, nullptr},
      {{10, cl.bottom + 5}, TVHT_BELOW, nullptr},
      {{-3, 10}, TVHT_TOLEFT, nullptr},
      {{cl.right + 3, -3}, TVHT_TORIGHT | TVHT_ABOVE, nullptr},
  };
  for (auto& c : cases) {
    TVHITTESTINFO ht{};
    ht.pt = c.pt;
    HTREEITEM got = TreeView_HitTest(tree_, &ht);
    // The point is printed because the table's cases share these lines, and a failure would not
    // otherwise say which one broke.
    EXPECT_EQ(ht.flags, c.flags) << c.pt.x << "," << c.pt.y;
    EXPECT_EQ(got, c.item) << c.pt.x << "," << c.pt.y;
    EXPECT_EQ(ht.hItem, c.item);
  }
  // a collapsed item has no rectangle
  RECT r{};
  // 银 was never expanded, so its child isn't displayed.
  EXPECT_FALSE(TreeView_GetItemRect(tree_, ag_, &r, TRUE));
}

TEST_F(Tree, ChildrenFilledWhenExpanding) {
  make(kStd);
  TVINSERTSTRUCTA is{};
  is.hParent = TVI_ROOT;
  is.hInsertAfter = TVI_LAST;
  is.item.mask = TVIF_TEXT | TVIF_CHILDREN;
  is.item.pszText = (LPSTR) "合约";
  is.item.cChildren = 1;  // children come later
  HTREEITEM lazy = TreeView_InsertItem(tree_, &is);
  is.item.pszText = (LPSTR) "回调";
  is.item.cChildren = I_CHILDRENCALLBACK;
  HTREEITEM asks = TreeView_InsertItem(tree_, &is);
  HWND tree = tree_;
  int asked = 0;
  on_notify() = [&](NMHDR* hdr) {
    // Runs before the branch opens, so a child inserted here is already shown by the same key
    // press.
    if (hdr->code == TVN_ITEMEXPANDINGA && ((NMTREEVIEWA*)hdr)->itemNew.hItem == lazy) {
      TVINSERTSTRUCTA c{};
      c.hParent = lazy;
      c.hInsertAfter = TVI_LAST;
      c.item.mask = TVIF_TEXT;
      c.item.pszText = (LPSTR) "Au99.99";
      TreeView_InsertItem(tree, &c);
    }
    // The same notification also asks for texts and images, so the mask is checked before
    // answering.
    if (hdr->code == TVN_GETDISPINFOA && (((NMTVDISPINFOA*)hdr)->item.mask & TVIF_CHILDREN)) {
      ++asked;
      ((NMTVDISPINFOA*)hdr)->item.cChildren = 0;
    }
  };
  RECT r = text_rect(lazy);
  TVHITTESTINFO ht{};
  ht.pt = POINT{(int)TreeView_GetIndent(tree_) / 2, (r.top + r.bottom) / 2};
  TreeView_HitTest(tree_, &ht);
  EXPECT_EQ(ht.flags, (UINT)TVHT_ONITEMBUTTON);  // a button before any child exists
  TreeView_SelectItem(tree_, lazy);
  SetFocus(tree_);
  hl::pump();
  key(VK_RIGHT);
  EXPECT_EQ(shown(), (std::vector<std::string>{"合约", "Au99.99", "回调"}));
  // the parent says the other item has none: no button, no expansion
  r = text_rect(asks);
  // The new child moved this item down one row, so both rectangle and point are computed afresh.
  ht.pt = POINT{(int)TreeView_GetIndent(tree_) / 2, (r.top + r.bottom) / 2};
  TreeView_HitTest(tree_, &ht);
  EXPECT_EQ(ht.flags, (UINT)TVHT_ONITEMINDENT);
  // Proves the missing button came from the parent's answer and not from a default.
  EXPECT_GT(asked, 0);
  EXPECT_FALSE(TreeView_Expand(tree_, asks, TVE_EXPAND));
}

TEST_F(Tree, SortWithCallback) {
  make(kStd);
  HTREEITEM p = add("p");
  // Each item's param is its number, as the compare function sees params and not texts.
  for (int v : {30, 10, 20}) add(std::to_string(v).c_str(), p, TVI_LAST, v);
  TVSORTCB cb{};
  cb.hParent = p;
  cb.lParam = -1;  // descending
  // For 30 and 10 with dir -1 the result is (30 - 10) * -1 = -20, which puts 30 first. With dir 1
  // it is 20 and the order turns round. Such small values fit the int.
  cb.lpfnCompare = [](LPARAM a, LPARAM b, LPARAM dir) -> int { return (int)((a - b) * dir); };
  ASSERT_TRUE(TreeView_SortChildrenCB(tree_, &cb, FALSE));
  EXPECT_EQ(children(p), (std::vector<std::string>{"30", "20", "10"}));
  cb.lParam = 1;
  TreeView_SortChildrenCB(tree_, &cb, FALSE);
  EXPECT_EQ(children(p), (std::vector<std::string>{"10", "20", "30"}));
}

TEST_F(Tree, DeleteNotifiesAndMovesTheCaret) {
  make(kStd);
  fill();
  // The item to be deleted holds the caret, so the control has to pick a new one.
  TreeView_SelectItem(tree_, silver_);
  notes().clear();
  ASSERT_TRUE(TreeView_DeleteItem(tree_, silver_));
  // the item and its child, then the caret moves to the next sibling
  ASSERT_GE(notes().size(), 2u);
  EXPECT_EQ(notes()[0].code, TVN_DELETEITEMA);
  EXPECT_EQ(notes()[0].old_item, silver_);
  EXPECT_EQ(notes()[0].old_param, 2);
  EXPECT_EQ(notes()[1].old_param, 21);
  EXPECT_EQ(TreeView_GetSelection(tree_), pt_);
  EXPECT_FALSE(TreeView_DeleteItem(tree_, silver_));  // stale handle
  notes().clear();
  ASSERT_TRUE(TreeView_DeleteAllItems(tree_));
  std::vector<LPARAM> params;
  for (auto& n : notes())
    if (n.code == TVN_DELETEITEMA) params.push_back(n.old_param);
  // Sorted because the deletion order isn't under test here. 2 and 21 are absent, as they went
  // with 银.
  std::sort(params.begin(), params.end());
  EXPECT_EQ(params, (std::vector<LPARAM>{1, 3, 11, 12}));
  EXPECT_EQ(TreeView_GetCount(tree_), 0u);
  EXPECT_EQ(TreeView_GetSelection(tree_), nullptr);
  EXPECT_EQ(TreeView_GetRoot(tree_), nullptr);
  // destroying the window reports the items it still holds
  add("x", TVI_ROOT, TVI_LAST, 99);
  notes().clear();
  // Only the tree is destroyed; TearDown still has the host to remove.
  DestroyWindow(tree_);
  ASSERT_EQ(notes().size(), 1u);
  EXPECT_EQ(notes()[0].old_param, 99);
}

TEST_F(Tree, ScrollsByBarWheelAndEnsureVisible) {
  make(kStd | WS_VSCROLL, 200, 100);
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 40; ++i) items.push_back(add(("行 " + std::to_string(i)).c_str()));
  int page = (int)TreeView_GetVisibleCount(tree_);
  ASSERT_GT(page, 2);
  SCROLLINFO si{sizeof si, SIF_ALL};
  ASSERT_TRUE(GetScrollInfo(tree_, SB_VERT, &si));
  // The range covers row indexes 0 to 39, so the last position that fills a page is 39 - page + 1
  // = 40 - page, as checked after SB_BOTTOM.
  EXPECT_EQ(si.nMax, 39);
  EXPECT_EQ((int)si.nPage, page);
  EXPECT_EQ(TreeView_GetFirstVisible(tree_), items[0]);
  SendMessageA(tree_, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(TreeView_GetFirstVisible(tree_), items[1]);
  SendMessageA(tree_, WM_VSCROLL, SB_PAGEDOWN, 0);
  // One line down and then a full page: 1 + page.
  EXPECT_EQ(TreeView_GetFirstVisible(tree_), items[1 + page]);
  SendMessageA(tree_, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(TreeView_GetFirstVisible(tree_), items[40 - page]);
  EXPECT_EQ(GetScrollPos(tree_, SB_VERT), 40 - page);
  SendMessageA(tree_, WM_VSCROLL, SB_TOP, 0);
  SetFocus(tree_);
  hl::pump();
  // the wheel scrolls three lines a notch
  RECT wr;
  GetWindowRect(tree_, &wr);
  hl::move(wr.left + 20, wr.top + 20);
  // One notch towards the user, from row 0 to row 3.
  hl::wheel(wr.left + 20, wr.top + 20, -WHEEL_DELTA);
  hl::pump();
  EXPECT_EQ(TreeView_GetFirstVisible(tree_), items[3]);
  TreeView_EnsureVisible(tree_, items[30]);
  RECT r = text_rect(items[30]);
  RECT cl;
  GetClientRect(tree_, &cl);
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.bottom, cl.bottom);
  // keyboard moves keep the caret on screen
  TreeView_SelectItem(tree_, items[0]);
  EXPECT_EQ(TreeView_GetFirstVisible(tree_), items[0]);
  SetFocus(tree_);
  hl::pump();
  for (int i = 0; i < page + 2; ++i) key(VK_DOWN);
  EXPECT_EQ(TreeView_GetSelection(tree_), items[page + 2]);
  // The list scrolls just enough to show the caret as the last row. With a page of 5 the caret is
  // on 7 and rows 3 to 7 are shown.
  EXPECT_EQ(TreeView_GetFirstVisible(tree_), items[3]);
}

TEST_F(Tree, HorizontalScrollForLongTexts) {
  make(kStd, 100, 120);
  HTREEITEM a = add("短");
  SCROLLINFO si{sizeof si, SIF_ALL};
  GetScrollInfo(tree_, SB_HORZ, &si);
  EXPECT_EQ(si.nMax, 0);  // everything fits
  HTREEITEM b = add("上海黄金交易所延期交收合约白银T+D");
  // GetScrollInfo reads the size and mask from the structure, so it is set up again before reuse.
  si = SCROLLINFO{sizeof si, SIF_ALL};
  ASSERT_TRUE(GetScrollInfo(tree_, SB_HORZ, &si));
  RECT rb = text_rect(b);
  // nMax is the last pixel column, hence + 1 to equal the right edge of the widest text.
  EXPECT_EQ(si.nMax + 1, rb.right);
  RECT cl;
  GetClientRect(tree_, &cl);
  EXPECT_EQ((int)si.nPage, cl.right);
  // Taken while unscrolled; later checks compare against it to prove both the ten-pixel step and
  // the return to the start.
  RECT before = text_rect(a);
  SendMessageA(tree_, WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(GetScrollPos(tree_, SB_HORZ), 10);
  EXPECT_EQ(text_rect(a).left, before.left - 10);
  SendMessageA(tree_, WM_HSCROLL, SB_RIGHT, 0);
  EXPECT_EQ(text_rect(b).right, cl.right);  // the end of the longest text at the right edge
  // hit tests follow the scrolled rows
  TVHITTESTINFO ht{};
  // rb was read before scrolling, but a horizontal scroll leaves the row's height on screen
  // unchanged, so its top and bottom still hold.
  ht.pt = POINT{cl.right - 5, (rb.top + rb.bottom) / 2};
  EXPECT_EQ(TreeView_HitTest(tree_, &ht), b);
  EXPECT_EQ(ht.flags, (UINT)TVHT_ONITEMLABEL);
  SendMessageA(tree_, WM_HSCROLL, SB_LEFT, 0);
  EXPECT_EQ(text_rect(a).left, before.left);
  // the long item gone, the bar goes too
  TreeView_DeleteItem(tree_, b);
  si = SCROLLINFO{sizeof si, SIF_ALL};
  GetScrollInfo(tree_, SB_HORZ, &si);
  EXPECT_EQ(si.nMax, 0);
  // no horizontal bar with TVS_NOHSCROLL
  SetWindowLongA(tree_, GWL_STYLE, GetWindowLongA(tree_, GWL_STYLE) | TVS_NOHSCROLL);
  add("上海黄金交易所延期交收合约白银T+D");
  // With the style set the request must do nothing, so 短 stays at its unscrolled place.
  SendMessageA(tree_, WM_HSCROLL, SB_RIGHT, 0);
  EXPECT_EQ(text_rect(a).left, before.left);
}

TEST_F(Tree, CustomDrawStagesAndColours) {
  make(kStd, 200, 150);
  fill();
  TreeView_Expand(tree_, gold_, TVE_EXPAND);
  // The answer to the first stage decides what follows: one flag asks for a call per item, the
  // other for the closing CDDS_POSTPAINT.
  replies()[NM_CUSTOMDRAW] = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
  notes().clear();
  // RDW_UPDATENOW paints before returning, so the notes hold this repaint when they are read.
  RedrawWindow(tree_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  std::vector<std::pair<DWORD, int>> seen;
  std::vector<HTREEITEM> order;
  for (auto& n : notes())
    if (n.code == NM_CUSTOMDRAW) {
      seen.push_back({n.stage, n.level});
      if (n.stage == CDDS_ITEMPREPAINT) order.push_back((HTREEITEM)n.spec);
    }
  // One pass over five shown items: 金 at level 0, its two children at level 1, then 银 and 铂 at
  // level 0.
  std::vector<std::pair<DWORD, int>> want = {{CDDS_PREPAINT, 0},     {CDDS_ITEMPREPAINT, 0}, {CDDS_ITEMPREPAINT, 1},
                                             {CDDS_ITEMPREPAINT, 1}, {CDDS_ITEMPREPAINT, 0}, {CDDS_ITEMPREPAINT, 0},
                                             {CDDS_POSTPAINT, 0}};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(order, (std::vector<HTREEITEM>{gold_, td_, g95_, silver_, pt_}));
  // the host paints level-1 texts red
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(tree_, &px, &w, &h));
  RECT wr, r = text_rect(td_), r0 = text_rect(gold_);
  GetWindowRect(tree_, &wr);
  POINT o = screen_pt(tree_, 0, 0);
  // The pixels cover the whole window, borders included, so client coordinates are moved by the
  // distance between the two origins.
  int dx = o.x - wr.left, dy = o.y - wr.top;
  auto count_red = [&](RECT rr) {
    int n = 0;
    for (int y = rr.top; y < rr.bottom; ++y)
      for (int x = rr.left; x < rr.right; ++x) {
        uint32_t p = px[(size_t)(y + dy) * w + (x + dx)];
        // Pixels are 0xRRGGBB. The limits accept strong red and leave out glyph edges blended with
        // the background.
        if (((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40) ++n;
      }
    return n;
  };
  EXPECT_GT(count_red(r), 5);
  EXPECT_EQ(count_red(r0), 0);
}

TEST_F(Tree, ItemStateTextAndColours) {
  make(kStd);
  fill();
  TVITEMA it{};
  it.mask = TVIF_TEXT | TVIF_STATE;
  it.hItem = silver_;
  it.pszText = (LPSTR) "白银";
  it.state = TVIS_BOLD | TVIS_SELECTED;
  // Only the bits in stateMask are written; other state bits stay as they were.
  it.stateMask = TVIS_BOLD | TVIS_SELECTED;
  ASSERT_TRUE(TreeView_SetItem(tree_, &it));
  EXPECT_EQ(text(silver_), "白银");
  // the selected state is the item's own; the caret does not move with it
  EXPECT_EQ(TreeView_GetItemState(tree_, silver_, TVIS_BOLD | TVIS_SELECTED), (UINT)(TVIS_BOLD | TVIS_SELECTED));
  EXPECT_EQ(TreeView_GetSelection(tree_), nullptr);
  // a short buffer gets a terminated prefix
  char buf[3];
  TVITEMA t2{};
  t2.mask = TVIF_TEXT;
  t2.hItem = td_;
  t2.pszText = buf;
  // Three bytes hold one double-byte character and the terminator.
  t2.cchTextMax = sizeof buf;
  ASSERT_TRUE(TreeView_GetItem(tree_, &t2));
  EXPECT_STREQ(buf, "黄");
  // The colour setters return the previous value, and -1 means none was set and the system colour
  // applies. CLR_DEFAULT below goes back to that.
  EXPECT_EQ(TreeView_SetBkColor(tree_, RGB(1, 2, 3)), (COLORREF)-1);
  EXPECT_EQ(TreeView_GetBkColor(tree_), RGB(1, 2, 3));
  EXPECT_EQ(TreeView_SetTextColor(tree_, RGB(4, 5, 6)), (COLORREF)-1);
  EXPECT_EQ(TreeView_SetTextColor(tree_, CLR_DEFAULT), RGB(4, 5, 6));
  EXPECT_EQ(TreeView_GetTextColor(tree_), (COLORREF)-1);
  int old = TreeView_SetItemHeight(tree_, 25);
  EXPECT_GT(old, 0);
  EXPECT_EQ(TreeView_GetItemHeight(tree_), 24);  // even heights without TVS_NONEVENHEIGHT
  TreeView_SetIndent(tree_, 30);
  EXPECT_EQ(TreeView_GetIndent(tree_), 30u);
  // callback texts come from the parent
  on_notify() = [](NMHDR* hdr) {
    if (hdr->code == TVN_GETDISPINFOA) {
      auto* di = (NMTVDISPINFOA*)hdr;
      // The control supplies the buffer, so the copy is bounded by cchTextMax, and it is written
      // only when the text is asked for.
      if (di->item.mask & TVIF_TEXT) snprintf(di->item.pszText, (size_t)di->item.cchTextMax, "%s", "回调");
    }
  };
  TVINSERTSTRUCTA is{};
  is.hParent = TVI_ROOT;
  is.hInsertAfter = TVI_LAST;
  is.item.mask = TVIF_TEXT;
  // The control stores no text for this item and asks the parent when it needs one, so the handler
  // must be in place first.
  is.item.pszText = LPSTR_TEXTCALLBACKA;
  HTREEITEM cbi = TreeView_InsertItem(tree_, &is);
  EXPECT_EQ(text(cbi), "回调");
}

TEST_F(Tree, Screenshot) {
  make(kStd | TVS_CHECKBOXES, 220, 180);
  fill();
  TreeView_Expand(tree_, gold_, TVE_EXPAND);
  TreeView_Expand(tree_, silver_, TVE_EXPAND);
  TreeView_SetCheckState(tree_, td_, TRUE);
  TreeView_SelectItem(tree_, g95_);
  SetFocus(tree_);
  hl::pump();
  std::string path = shots_dir() + "/ctl_tree.png";
  ASSERT_TRUE(hl::capture_window(host_, path));
  // lines are drawn: line-coloured pixels left of the labels
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(tree_, &px, &w, &h));
  // COLORREF keeps red in the low byte while pixels keep it in the high one: RGB(255, 0, 0) is
  // 0x0000FF and becomes 0xFF0000.
  auto rgb = [](COLORREF c) { return (uint32_t)((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c)); };
  RECT wr;
  GetWindowRect(tree_, &wr);
  POINT org = screen_pt(tree_, 0, 0);
  int lines = 0;
  // The scan below stops 16 pixels short of the label, which keeps the check box out of the count.
  RECT lab = text_rect(td_);
  for (int y = 0; y < lab.bottom; ++y)
    for (int x = 0; x < lab.left - 16; ++x)
      if ((px[(size_t)(y + org.y - wr.top) * w + (x + org.x - wr.left)] & 0xFFFFFF) == rgb(GetSysColor(COLOR_GRAYTEXT)))
        ++lines;
  EXPECT_GT(lines, 10);
  RECT sel = text_rect(g95_);
  // Just inside the label's corner, where the highlight background shows and not the glyphs. The
  // tree has focus, so the active highlight colour is expected.
  POINT o = screen_pt(tree_, sel.left + 1, sel.top + 3);
  uint32_t p = px[(size_t)(o.y - wr.top) * w + (o.x - wr.left)];
  EXPECT_EQ(p & 0xFFFFFF, rgb(GetSysColor(COLOR_HIGHLIGHT)));
}
