// The options page tree: tree-order walks, multiple selection through real clicks, the text
// search, and the flicker-free paint that leaves plain items as the platform draws them.
#include <gtest/gtest.h>
#include <windows.h>
#include <afxcmn.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include <map>
#include <string>
#include <vector>

#include "CJTreeCtrl.h"
#include "dlgbase_fixture.h"

namespace hl = plat::headless;

namespace {

// SubclassDlgItem finds the tree by this id, so the other trees made under the same parent use
// 1511 and 1512.
constexpr UINT kTreeId = 1510;

// Market / Gold price / gold_bar, agold; golden gold / Orders / my gold / GOLD
struct Items {
  // The letters a, b and c are the roots, a digit marks a child and a further letter a child of
  // that: a1b is the second child of a1, the first child of a.
  HTREEITEM a, a1, a1a, a1b, a2, b, b1, c;
};

// Takes the base class, so the same items can go into the tested tree and into a plain one for
// comparison.
Items Fill(CTreeCtrl& tree) {
  Items i{};
  i.a = tree.InsertItem("Market");
  i.a1 = tree.InsertItem("Gold price", i.a);
  i.a1a = tree.InsertItem("gold_bar", i.a1);
  i.a1b = tree.InsertItem("agold", i.a1);
  i.a2 = tree.InsertItem("golden gold", i.a);
  i.b = tree.InsertItem("Orders");
  i.b1 = tree.InsertItem("my gold", i.b);
  i.c = tree.InsertItem("GOLD");
  // The parents are expanded after their children are in, since an item without children has
  // nothing to expand. All eight items are then visible, which the clicks and visible ranges rely
  // on.
  for (HTREEITEM h : {i.a, i.a1, i.b}) tree.Expand(h, TVE_EXPAND);
  return i;
}

// Lets a test make the search refuse one chosen item. While rejected is null every hit is
// accepted.
class RejectingTree : public CCJTreeCtrl {
 public:
  HTREEITEM rejected = nullptr;
  BOOL AcceptSearchHit(HTREEITEM item) override { return item != rejected; }
};

// The tested tree sits in a popup that plays the options dialog, filled and expanded anew for each
// test.
class Tree : public dlgbase_trade::TradeDialogs {
 protected:
  void SetUp() override {
    TradeDialogs::SetUp();
    ASSERT_TRUE(dlg.CreateEx(0, nullptr, "选项", WS_POPUP | WS_VISIBLE, 40, 40, 440, 260, nullptr, nullptr));
    // the template's tree, subclassed as the options dialog does
    HWND raw = ::CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | 0x27, 10, 10, 200, 220, dlg.m_hWnd,
                                 (HMENU)(UINT_PTR)kTreeId, nullptr, nullptr);
    ASSERT_NE(raw, nullptr);
    // The control is attached before it is filled, so the items are inserted through the tested
    // class.
    ASSERT_TRUE(tree.SubclassDlgItem(kTreeId, &dlg));
    items = Fill(tree);
    hl::pump();
  }
  void TearDown() override {
    // The tree is a child window and goes with the dialog; the pump clears the queue before the
    // base class tears down.
    dlg.DestroyWindow();
    hl::pump();
    TradeDialogs::TearDown();
  }
  // A click at the middle of an item's text, with keys held.
  void ClickItem(HTREEITEM item, std::vector<UINT> keys = {}) {
    CRect rc;
    // TRUE asks for the rectangle of the text alone. The call fails for an item that is not
    // visible, for example under a collapsed parent. The ASSERT then leaves only this helper.
    ASSERT_TRUE(tree.GetItemRect(item, &rc, TRUE));
    CPoint p = rc.CenterPoint();
    tree.ClientToScreen(&p);
    // The keys go down before the click and up after it, so the tree sees them held while it
    // handles the mouse message.
    for (UINT k : keys) hl::key_down(k);
    hl::click(p.x, p.y);
    for (UINT k : keys) hl::key_up(k);
    hl::pump();
  }
  // Reads each item's selected state directly, in tree order. It does not use FirstSelected or
  // NextSelected, which answer nothing while multiple selection is off, so it can check both
  // modes.
  std::vector<HTREEITEM> Selected() {
    std::vector<HTREEITEM> out;
    for (HTREEITEM h = tree.GetRootItem(); h; h = tree.NextInTreeOrder(h))
      if (tree.GetItemState(h, TVIS_SELECTED) & TVIS_SELECTED) out.push_back(h);
    return out;
  }
  CWnd dlg;
  RejectingTree tree;
  Items items{};
};

TEST_F(Tree, WalksInTreeOrder) {
  const std::vector<HTREEITEM> order = {items.a,  items.a1, items.a1a, items.a1b,
                                        items.a2, items.b,  items.b1,  items.c};
  std::vector<HTREEITEM> fwd, back;
  for (HTREEITEM h = tree.GetRootItem(); h; h = tree.NextInTreeOrder(h)) fwd.push_back(h);
  EXPECT_EQ(fwd, order);
  // Walks backwards from the last item and puts each one in front, so a correct walk gives the
  // same list as the forward one.
  for (HTREEITEM h = items.c; h; h = tree.PrevInTreeOrder(h)) back.insert(back.begin(), h);
  EXPECT_EQ(back, order);
  // The last descendant is found through the last child at each level: a2 is the last child of a
  // and has no children, so it wins over a1b, which lies deeper.
  EXPECT_EQ(tree.LastDescendant(items.a), items.a2);
  EXPECT_EQ(tree.LastDescendant(items.a1), items.a1b);
  EXPECT_EQ(tree.LastDescendant(nullptr), items.a2);  // the first root's
  EXPECT_EQ(tree.LastDescendant(items.c), items.c);
  EXPECT_EQ(tree.LastItem(), items.c);
  EXPECT_EQ(tree.NextInTreeOrder(nullptr), nullptr);
  EXPECT_EQ(tree.GetStyle() & 0x27, 0x27u);
  // one created by code gets the same styles
  CCJTreeCtrl made;
  // Only WS_CHILD is passed, so the style bits checked next must have been added by the class.
  ASSERT_TRUE(made.Create(WS_CHILD, CRect(0, 0, 50, 50), &dlg, 1511));
  EXPECT_EQ(made.GetStyle() & 0x27, 0x27u);
  EXPECT_EQ(made.LastDescendant(nullptr), nullptr);  // empty tree
  EXPECT_EQ(made.SearchItem("gold"), nullptr);
  EXPECT_EQ(made.FirstSelected(), nullptr);
}

TEST_F(Tree, QueriesAnswerNothingWhileMultiSelectIsOff) {
  tree.SelectItem(items.a1);
  EXPECT_EQ(tree.FirstSelected(), nullptr);
  EXPECT_EQ(tree.NextSelected(items.a), nullptr);
  EXPECT_EQ(tree.PrevSelected(items.c), nullptr);
  // With the mode off, SelectRange reports failure and, like DeselectAll, changes nothing: a1 is
  // still the one selected item.
  EXPECT_FALSE(tree.SelectRange(items.a1, items.a2));
  tree.DeselectAll();
  EXPECT_EQ(Selected(), std::vector<HTREEITEM>{items.a1});
  // a Ctrl+click is the platform's: one selected item
  ClickItem(items.b, {VK_CONTROL});
  EXPECT_EQ(Selected(), std::vector<HTREEITEM>{items.b});
}

TEST_F(Tree, SelectRangeBothWaysAndUnmet) {
  tree.EnableMultiSelect(TRUE);
  // One item before the range and one after it are selected beforehand, to show what SelectRange
  // does with items outside it.
  tree.SetItemState(items.a, TVIS_SELECTED, TVIS_SELECTED);
  tree.SetItemState(items.c, TVIS_SELECTED, TVIS_SELECTED);
  ASSERT_TRUE(tree.SelectRange(items.a1, items.a2));
  // the first root keeps its state; later items are cleared
  EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{items.a, items.a1, items.a1a, items.a1b, items.a2}));
  EXPECT_EQ(tree.GetSelectedItem(), items.a2);
  // The ends are given in reverse. The items from a1b to b1 are selected, a1 and a1a of the
  // earlier range are cleared, and the second argument, a1b, becomes the current item.
  ASSERT_TRUE(tree.SelectRange(items.b1, items.a1b));
  EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{items.a, items.a1b, items.a2, items.b, items.b1}));
  EXPECT_EQ(tree.GetSelectedItem(), items.a1b);
  EXPECT_EQ(tree.FirstSelected(), items.a);
  // The walk starts after the item given and skips the cleared a1 and a1a.
  EXPECT_EQ(tree.NextSelected(items.a), items.a1b);
  EXPECT_EQ(tree.PrevSelected(items.b), items.a2);
  // neither is visible
  tree.Expand(items.a1, TVE_COLLAPSE);
  // Both ends are hidden under the collapsed a1, so the walk over visible items meets neither and
  // the range is refused.
  EXPECT_FALSE(tree.SelectRange(items.a1a, items.a1b));
  tree.DeselectAll();
  EXPECT_TRUE(Selected().empty());
}

TEST_F(Tree, CtrlShiftAndPlainClicks) {
  tree.EnableMultiSelect(TRUE);
  // Each click builds on the selection left by the one before, so the order of these steps
  // matters.
  ClickItem(items.a1);
  EXPECT_EQ(Selected(), std::vector<HTREEITEM>{items.a1});
  ClickItem(items.b, {VK_CONTROL});  // adds, keeping the previous item
  EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{items.a1, items.b}));
  ClickItem(items.a1, {VK_CONTROL});  // toggles it off again
  EXPECT_EQ(Selected(), std::vector<HTREEITEM>{items.b});
  ClickItem(items.c);  // a plain click clears the selection
  EXPECT_EQ(Selected(), std::vector<HTREEITEM>{items.c});
  EXPECT_EQ(tree.GetAnchor(), nullptr);
  // A plain click leaves no anchor. The Shift+click that follows takes the item selected until
  // then, a1a, as the anchor.
  ClickItem(items.a1a);
  ClickItem(items.b, {VK_SHIFT});  // the visible range from the anchor
  EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{items.a1a, items.a1b, items.a2, items.b}));
  EXPECT_EQ(tree.GetAnchor(), items.a1a);
  // The new range runs from the anchor a1a up to a1. The items selected below the anchor before,
  // a1b to b, are dropped.
  ClickItem(items.a1, {VK_SHIFT});  // the anchor stays, the range turns round
  EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{items.a1, items.a1a}));
  hl::capture_window(dlg.m_hWnd, shots_dir() + "/trade_cjtree_multiselect.png");
  ClickItem(items.c, {VK_CONTROL});  // Ctrl clears the anchor
  EXPECT_EQ(tree.GetAnchor(), nullptr);
}

TEST_F(Tree, SearchTable) {
  // The search begins next to start, in the chosen direction, and reaches start itself last, after
  // wrapping round. That is why "market" from a, going backward, finds a again.
  struct Case {
    const char* text;
    bool matchCase, down, whole;
    // With whole words and matching case from a, "Gold price" fails on case, "gold_bar" on the '_'
    // after the word and "agold" on the 'a' before it. In "golden gold" the first occurrence fails
    // but the second fits, so a2 is found.
    HTREEITEM start, want;
  } cases[] = {
      {"", false, true, false, items.a, nullptr},
      {"gold", false, true, false, items.a, items.a1},       // case-insensitive
      {"gold", true, true, false, items.a, items.a1a},       // case-sensitive
      {"gold", true, true, true, items.a, items.a2},         // '_' and 'a' are not word ends; "golden gold"
      {"gold", true, true, true, items.a2, items.b1},        // the blank is
      {"gold", false, true, true, items.b1, items.c},        //
      {"gold", false, true, true, items.c, items.a1},        // forward wraps to the first root
      {"gold", false, false, true, items.a, items.c},        // backward wraps to the last item
      {"gold", false, false, true, items.b, items.a2},       //
      {"Silver", false, true, false, items.a2, nullptr},     //
      {"golden", false, true, true, items.a2, items.a2},     // the start reached again
      {"market", false, false, false, items.a, items.a},     //
  };
  for (const Case& c : cases)
    EXPECT_EQ(tree.SearchItem(c.text, c.matchCase, c.down, c.whole, c.start), c.want)
        << c.text << " case " << c.matchCase << " down " << c.down << " whole " << c.whole;
  // without a start: the selected item
  tree.SelectItem(items.b1);
  // The selected item b1 is the start, so the next whole word without regard to case is "GOLD" in
  // c.
  EXPECT_EQ(tree.SearchItem("gold", FALSE, TRUE, TRUE), items.c);
  // a hit the tree refuses is passed over
  tree.rejected = items.c;
  // With c refused the search does not stop but wraps to the top and takes "Gold price".
  EXPECT_EQ(tree.SearchItem("gold", FALSE, TRUE, TRUE, items.b1), items.a1);
  EXPECT_EQ(tree.SearchItem(nullptr), nullptr);
}

TEST_F(Tree, WholeWordNeighbours) {
  // Letters and '_' next to the word spoil a whole-word match; blanks, digits and the ends of the
  // text do not. "goldgold gold" shows that every occurrence has to be tried: the first two touch
  // each other and only the last stands alone.
  struct Case {
    const char* text;
    bool whole;
  } cases[] = {{"gold", true}, {"a gold", true}, {"gold a", true}, {"agold", false}, {"golda", false},
               {"_gold", false}, {"gold_", false}, {"1gold2", true}, {"goldgold gold", true}, {"金gold", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(CCJTreeCtrl::TextMatches(c.text, "gold", true, true), c.whole) << c.text;
    // Without the whole-word rule every text in the table matches, so a refusal above comes from
    // the neighbours alone.
    EXPECT_TRUE(CCJTreeCtrl::TextMatches(c.text, "gold", true, false)) << c.text;
  }
  EXPECT_FALSE(CCJTreeCtrl::TextMatches("Gold", "gold", true, false));
  EXPECT_TRUE(CCJTreeCtrl::TextMatches("Gold", "GOLD", false, true));
  // An empty search text matches nothing, though it could be said to be part of any text.
  EXPECT_FALSE(CCJTreeCtrl::TextMatches("gold", "", false, false));
}

TEST_F(Tree, PaintsOwnLooksAndLeavesPlainItemsAsThePlatform) {
  // the plain tree beside it, with the same items
  CTreeCtrl plain;
  // The rectangle is 200 by 220 like that of the tested tree, and the styles and items are the
  // same, so rows can be compared pixel by pixel.
  ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | 0x27, CRect(220, 10, 420, 230), &dlg, 1512));
  Fill(plain);
  tree.SetItemLookColor(items.a1, RGB(200, 0, 0));
  tree.SetItemBoldState(items.a1, TRUE);
  tree.SetItemLookColor(items.b1, RGB(0, 0, 220));
  EXPECT_TRUE(tree.IsItemBold(items.a1));
  EXPECT_EQ(tree.ItemLookColor(items.b1), RGB(0, 0, 220));
  // (COLORREF)-1 means that the item has no colour of its own.
  EXPECT_EQ(tree.ItemLookColor(items.c), (COLORREF)-1);
  LOGFONTA lf{};
  // Bold is a state of the item and not a font of its own, so there is no font to report for a1.
  EXPECT_FALSE(tree.ItemLookFont(items.a1, &lf));
  tree.SelectItem(items.c);
  // The same item is selected in both trees, so that the highlighted row of c is compared like
  // with like.
  plain.SelectItem(items.c);
  dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  hl::pump();
  hl::capture_window(dlg.m_hWnd, shots_dir() + "/trade_cjtree_looks.png");

  // Collects the pixels of an item's whole row, since FALSE asks for the full line and not only
  // the text. The first 190 of the control's 200 columns are read.
  auto row = [](CTreeCtrl& t, HTREEITEM item) {
    CRect rc;
    t.GetItemRect(item, &rc, FALSE);
    std::vector<COLORREF> px;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = 0; x < 190; ++x) px.push_back(ClientPixel(t.m_hWnd, x, y));
    return px;
  };
  std::map<std::string, HTREEITEM> plainItems;
  // Item handles differ between the two controls, so the rows are paired by text, which is unique
  // in Fill. Walking the visible items reaches all of them because every parent is expanded.
  for (HTREEITEM h = plain.GetRootItem(); h; h = plain.GetNextVisibleItem(h)) plainItems[(const char*)plain.GetItemText(h)] = h;
  for (HTREEITEM h : {items.a, items.a1a, items.a1b, items.a2, items.b, items.c})
    EXPECT_EQ(row(tree, h), row(plain, plainItems[(const char*)tree.GetItemText(h)])) << tree.GetItemText(h);
  for (HTREEITEM h : {items.a1, items.b1})
    EXPECT_NE(row(tree, h), row(plain, plainItems[(const char*)tree.GetItemText(h)])) << tree.GetItemText(h);
  // the own colours are there
  auto has = [&](HTREEITEM h, COLORREF c) {
    // Looks for the exact colour, so one pixel of text that is not blended with the background is
    // enough.
    for (COLORREF p : row(tree, h))
      if (p == c) return true;
    return false;
  };
  EXPECT_TRUE(has(items.a1, RGB(200, 0, 0)));
  EXPECT_TRUE(has(items.b1, RGB(0, 0, 220)));
  // a selected item keeps the platform's drawing
  tree.SelectItem(items.b1);
  // b1 keeps its blue look colour, but while it is selected its row must be equal to the plain
  // tree's highlighted row.
  plain.SelectItem(plainItems["my gold"]);
  dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  hl::pump();
  EXPECT_EQ(row(tree, items.b1), row(plain, plainItems["my gold"]));

  // the background is never erased
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, 8, 8);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  ::SetPixel(mem, 3, 3, RGB(255, 0, 255));
  // The tree must answer nonzero, which tells the system that the background is taken care of, and
  // yet leave the marker pixel in the DC as it was. An erase would have painted over it.
  EXPECT_NE(tree.SendMessage(WM_ERASEBKGND, (WPARAM)mem, 0), 0);
  EXPECT_EQ(::GetPixel(mem, 3, 3), RGB(255, 0, 255));
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
}

}  // namespace
