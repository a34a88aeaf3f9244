// Elements: defaults, state word and styles, the tree with its registry, destruction in
// any order, owner windows, refresh, drawing, bubbling, copies, and an element of another
// library in a tree built here.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LayoutCfgInfo.h"
#include "Primitive.h"
#include "tree_fixture.h"
#include "treelib_element.h"

using ZYNS::CLayerList;
using ZYNS::CPrimitive;

namespace {

// Records what reaches it through the base tables.
struct Probe : CPrimitive {
  int updates = 0;
  int draws = 0;
  std::vector<int>* draw_order = nullptr;
  int notified = 0;
  CPrimitive* notified_child = nullptr;
  UINT notified_msg = 0;
  // When set, the base handler is not called and the notification goes no higher.
  bool stop_notify = false;
  std::vector<CLayerList*> destroyed;  // DestoryChild calls (as a root)

  // Counts without calling the base, so updates is the number of calls made by the setters.
  void UpdateRect() override { ++updates; }
  void Draw(CDC* pDC) override {
    ++draws;
    // The id is logged before the base goes on to the children, so a parent stands before its
    // children in the order.
    if (draw_order) draw_order->push_back(GetId());
    CPrimitive::Draw(pDC);
  }
  void DoChildMouseMessageNotify(CPrimitive* child, UINT msg, CPoint pt) override {
    ++notified;
    notified_child = child;
    notified_msg = msg;
    if (!stop_notify) CPrimitive::DoChildMouseMessageNotify(child, msg, pt);
  }
  // The pointer is stored for comparing addresses; the element behind it is being destroyed and
  // must not be used later.
  void DestoryChild(CLayerList* child) override { destroyed.push_back(child); }
};

std::vector<int> ChildIds(const CLayerList& parent) {
  std::vector<int> ids;
  // Follows the sibling links from the first child, which is the bottom one. The cast relies on
  // the children in these trees being CLayerList objects.
  for (ZYNS::CListNode* n = parent.get_first_child(); n; n = n->GetNext()) ids.push_back(static_cast<CLayerList*>(n)->GetId());
  return ids;
}

TEST(Primitive, Defaults) {
  CPrimitive p;
  EXPECT_EQ(p.GetId(), -1);
  EXPECT_EQ(p.GetStyle(), 0u);
  EXPECT_EQ(p.GetStateWord(), 0u);
  EXPECT_TRUE(p.GetRect().IsRectNull());
  EXPECT_EQ(p.GetOwnerWnd(), nullptr);
  EXPECT_TRUE(p.IsShow());
  EXPECT_FALSE(p.IsDisable());
  EXPECT_EQ(p.IsTabTop(), 0);
  EXPECT_EQ(p.IsKeyMessage(), 0);
  EXPECT_TRUE(ZYNS::IsPrimitiveValid(&p));
  EXPECT_EQ(CLayerList().GetId(), -1);
}

TEST(Primitive, StateWord) {
  using ZYNS::em_normal_state;
  using ZYNS::em_specia_state;
  CPrimitive p;
  p.SetShow(FALSE);
  p.SetState(ZYNS::em_state_hover);
  p.SetState(ZYNS::em_state_down);
  // Down has replaced hover in the low half, while the hide bit 0x40000 stays beside it: normal
  // states exclude one another, special states are separate bits.
  EXPECT_EQ(p.GetStateWord(), 0x40002u);
  EXPECT_EQ(p.IsState(ZYNS::em_state_down), 1u);
  EXPECT_EQ(p.IsState(ZYNS::em_state_hover), 0u);
  EXPECT_EQ(p.IsState(ZYNS::em_state_hide), 1u);
  // Asking for no special bit is answered 1 although the element is hidden; the same question
  // gives 0 once it is disabled.
  EXPECT_EQ(p.IsState((em_specia_state)0), 1u);
  p.SetDisable(TRUE);
  EXPECT_TRUE(p.IsDisable());
  EXPECT_EQ(p.IsState((em_specia_state)0), 0u);
  // Disabling puts 3 where down had 2, so the down state is lost and enabling later leads to 0,
  // not back to down.
  EXPECT_EQ(p.GetStateWord(), 0x40003u);
  p.SetDisable(FALSE);
  p.SetShow(TRUE);
  EXPECT_EQ(p.GetStateWord(), 0u);
  p.SetState((em_specia_state)0x30000, TRUE);
  EXPECT_EQ(p.IsState((em_specia_state)0x10000), 1u);
  // 0x10000 is set but 0x40000 is not, so the combined question fails.
  EXPECT_EQ(p.IsState((em_specia_state)0x50000), 0u);  // all bits must be set
}

TEST(Primitive, Styles) {
  struct Case {
    UINT style;
    DWORD remove, add;
    UINT expect;
    // The bits passed to IsStyle; for a value other than 0 they must all be set in the result.
    DWORD ask;
    bool answer;
  } cases[] = {
      {0, 0, 0, 0, 0, true},          // 0 asks for style bit 0 clear
      {1, 0, 0, 1, 0, false},
      {0, 0, 6, 6, 6, true},
      {0xF, 0x3, 0x10, 0x1C, 0x14, true},
      {0xF, 0x3, 0x10, 0x1C, 0x3, false},
  };
  for (const Case& c : cases) {
    CPrimitive p;
    p.ModifyStyle(0, c.style, 0);
    // Bits are removed first, then added: 0xF without 0x3 is 0xC, and with 0x10 it is 0x1C. The
    // third argument leaves no trace in the style.
    p.ModifyStyle(c.remove, c.add, 123);
    EXPECT_EQ(p.GetStyle(), c.expect);
    EXPECT_EQ(p.IsStyle(c.ask), c.answer) << c.style << " ask " << c.ask;
  }
}

TEST(Primitive, SetSizeAndSetRectCallUpdateRectOnce) {
  Probe p;
  p.SetRect(CRect(5, 5, 6, 6));
  EXPECT_EQ(p.updates, 1);
  p.SetSize(CSize(10, 20));
  // The top left corner stays and the size is laid off from it: 5 + 10 = 15 and 5 + 20 = 25.
  EXPECT_EQ(p.GetRect(), CRect(5, 5, 15, 25));
  EXPECT_EQ(p.updates, 2);
  ZYNS::ILayoutInterface* layout = &p;
  // The layout interface changes the same rectangle and must cause the same single UpdateRect call
  // as SetRect.
  layout->DoSetRect(CRect(1, 2, 3, 4));
  EXPECT_EQ(layout->DoGetRect(), CRect(1, 2, 3, 4));
  EXPECT_EQ(p.updates, 3);
  CSize size(9, 9);
  // The default answers 0; an element with a size of its own overrides this and returns 1, as the
  // module element further down does.
  EXPECT_EQ(layout->DoRecalcSize(size), 0);
  EXPECT_EQ(layout->DoIsShow(), 1);
  p.SetShow(FALSE);
  EXPECT_EQ(layout->DoIsShow(), 0);
}

TEST(Primitive, PtInRectExcludesRightAndBottom) {
  CPrimitive p;
  p.SetRect(CRect(10, 10, 20, 20));
  EXPECT_TRUE(p.PtInRect(CPoint(10, 10)));
  EXPECT_TRUE(p.PtInRect(CPoint(19, 19)));
  EXPECT_FALSE(p.PtInRect(CPoint(20, 15)));
  EXPECT_FALSE(p.PtInRect(CPoint(15, 20)));
}

TEST(Primitive, Margin) {
  ZYNS::CMargin m(1, 2, 3, 4);
  // The horizontal sum is left plus right, 1 + 3; the vertical one is top plus bottom, 2 + 4.
  EXPECT_EQ(m.GetH(), 4);
  EXPECT_EQ(m.GetV(), 6);
  CRect rc(10, 10, 20, 20);
  m.Inflate(rc);
  // Every side moves outwards by its own margin: 10 - 1, 10 - 2, 20 + 3, 20 + 4. Deflate must undo
  // exactly that.
  EXPECT_EQ(rc, CRect(9, 8, 23, 24));
  m.Deflate(rc);
  EXPECT_EQ(rc, CRect(10, 10, 20, 20));
  EXPECT_EQ((CRect)m, CRect(1, 2, 3, 4));
  ZYNS::CMargin s(CSize(5, 6));
  // A size gives its width to left and right and its height to top and bottom.
  EXPECT_EQ((CRect)s, CRect(5, 6, 5, 6));
  ZYNS::CMargin r(CRect(7, 8, 9, 10));
  EXPECT_EQ(r.GetL() + r.GetT() + r.GetR() + r.GetB(), 34);
  ZYNS::CMargin d;
  EXPECT_EQ((CRect)d, CRect(0, 0, 0, 0));
}

TEST(Primitive, SetParentAndGetChild) {
  CPrimitive root, a, b, c, x;
  a.SetId(1);
  b.SetId(2);
  c.SetId(2);
  x.SetId(9);
  a.SetParent(&root);
  c.SetParent(&root);
  // The sibling goes in before c in the list, although b is added later. Both have id 2, so the id
  // list cannot show the order; the GetChild check that follows does.
  b.SetParent(&root, &c);  // just below c
  EXPECT_EQ(ChildIds(root), (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(root.GetChild(2), &b);  // the first of two with the id
  EXPECT_EQ(root.GetChild(5), nullptr);
  a.SetParent(&root);  // already the parent: not moved
  // Naming a sibling does not move an element that already has this parent: a stays first.
  a.SetParent(&root, &c);
  EXPECT_EQ(root.get_first_child(), &a);
  x.SetParent(nullptr);
  x.SetParent(nullptr, &a);
  EXPECT_EQ(x.GetParent(), nullptr);
  x.SetParent(&root, nullptr);  // a null sibling appends
  EXPECT_EQ(root.GetEndChild(), &x);
  EXPECT_EQ(root.GetChild(9), &x);
  // grandchildren are not searched
  CPrimitive g;
  // Hangs below a, so it is in the tree of root but not among its direct children.
  g.SetId(7);
  g.SetParent(&a);
  EXPECT_EQ(root.GetChild(7), nullptr);
}

TEST(Primitive, DestructionTellsTheRootAndUnlinks) {
  Probe root;
  auto mid = std::make_unique<CPrimitive>();
  auto leaf = std::make_unique<CPrimitive>();
  auto other = std::make_unique<CPrimitive>();
  mid->SetParent(&root);
  other->SetParent(&root);
  leaf->SetParent(mid.get());
  // Addresses are saved because the pointers are empty after reset; they are compared, never
  // followed.
  CLayerList* leaf_addr = leaf.get();
  CLayerList* mid_addr = mid.get();
  leaf.reset();
  ASSERT_EQ(root.destroyed.size(), 1u);
  // The report climbs from leaf over mid to the top of the tree, so root hears of an element that
  // is not its own child.
  EXPECT_EQ(root.destroyed[0], leaf_addr);
  // IsChild tells whether an element has children, not whether it is one: mid still hangs under
  // root here.
  EXPECT_FALSE(mid->IsChild());
  mid.reset();
  ASSERT_EQ(root.destroyed.size(), 2u);
  EXPECT_EQ(root.destroyed[1], mid_addr);
  EXPECT_EQ(root.GetChildCount(), 1);
  EXPECT_EQ(root.get_first_child(), other.get());
}

TEST(Primitive, ParentDestroyedBeforeItsChild) {
  tree_test::Window wnd;
  auto parent = std::make_unique<Probe>();
  auto child = std::make_unique<CPrimitive>();
  auto grandchild = std::make_unique<CPrimitive>();
  parent->SetOwnerWnd(wnd);
  child->SetParent(parent.get());
  grandchild->SetParent(child.get());
  EXPECT_EQ(grandchild->GetOwnerWnd(), wnd.hwnd);  // climbs to the parent's window
  CLayerList* dead = parent.get();
  // The children are not destroyed with their parent. child keeps its link to the dead address, so
  // each climb has to ask the registry whether the parent still lives.
  parent.reset();
  EXPECT_FALSE(ZYNS::IsPrimitiveValid(dead));
  EXPECT_EQ(child->GetOwnerWnd(), nullptr);  // the stale parent counts as absent
  EXPECT_EQ(grandchild->GetOwnerWnd(), nullptr);
  child->DoMouseMessage(WM_LBUTTONDOWN, CPoint(1, 1), nullptr);  // no bubbling into the dead
  child.reset();  // touches no dead parent (ASan)
  // Now the direct parent is gone too, and the climb must end one step earlier.
  EXPECT_EQ(grandchild->GetOwnerWnd(), nullptr);
  grandchild.reset();
  EXPECT_FALSE(ZYNS::IsPrimitiveValid(nullptr));
}

TEST(Primitive, DeadAncestorHidesTheRoot) {
  // root outlives the others and counts the reports that reach it.
  Probe root;
  auto mid = std::make_unique<Probe>();
  auto leaf = std::make_unique<CPrimitive>();
  auto leaf2 = std::make_unique<CPrimitive>();
  mid->SetParent(&root);
  leaf->SetParent(mid.get());
  leaf2->SetParent(leaf.get());
  // mid destroyed first: the root hears of mid only
  mid.reset();
  // The way up ends at leaf, because the link from there leads to the destroyed mid. root must
  // therefore stay at one report.
  leaf2.reset();  // its parent (leaf) lives, but leaf's parent is dead
  leaf.reset();
  EXPECT_EQ(root.destroyed.size(), 1u);
  EXPECT_EQ(root.GetChildCount(), 0);
}

TEST(Primitive, OwnerWindowRectExAndFocusOfTheWindow) {
  tree_test::Window wnd;
  CPrimitive root, child;
  child.SetParent(&root);
  child.SetRect(CRect(5, 6, 15, 16));
  CRect out(1, 1, 1, 1);
  child.GetRectEx(out);
  EXPECT_EQ(out, CRect(1, 1, 1, 1));  // no owner window: untouched
  // Must be harmless while no element up the tree names a window.
  child.SetWndFocus();                // nothing
  root.SetOwnerWnd(wnd);
  POINT origin{0, 0};
  ClientToScreen(wnd, &origin);
  child.GetRectEx(out);
  // child has no window itself and uses the one of root. Its rectangle is in client coordinates,
  // so the screen position of the client origin is added to all four sides.
  EXPECT_EQ(out, CRect(5 + origin.x, 6 + origin.y, 15 + origin.x, 16 + origin.y));
  ::SetFocus(nullptr);
  child.SetWndFocus();
  EXPECT_EQ(::GetFocus(), wnd.hwnd);
  // an owner window that no longer exists
  HWND gone = tree_test::MakeWindow();
  CPrimitive lone;
  lone.SetOwnerWnd(gone);
  // lone still holds the handle, so the calls below must notice that the window is gone and leave
  // the rectangle as it is.
  DestroyWindow(gone);
  CRect keep(2, 2, 2, 2);
  lone.GetRectEx(keep);
  EXPECT_EQ(keep, CRect(2, 2, 2, 2));
  lone.Refresh(nullptr);
}

TEST(Primitive, RefreshInvalidatesTheGivenOwnOrWholeArea) {
  tree_test::Window wnd(200, 100);
  CRect client;
  GetClientRect(wnd, &client);
  struct Case {
    // The element's own rectangle. When it is empty and none is passed, the whole client area is
    // invalidated; a passed rectangle goes before the own one.
    CRect own;
    bool pass_rect;
    CRect expect;
  } cases[] = {
      {CRect(0, 0, 0, 0), false, client},
      {CRect(10, 10, 30, 20), false, CRect(10, 10, 30, 20)},
      {CRect(10, 10, 30, 20), true, CRect(50, 40, 60, 45)},
  };
  for (const Case& c : cases) {
    CPrimitive p;
    p.SetOwnerWnd(wnd);
    p.SetRect(c.own);
    // Clears what creation, SetRect or the case before has marked, so the update area read below
    // comes from Refresh alone.
    ValidateRect(wnd, nullptr);
    CRect given(50, 40, 60, 45);
    p.Refresh(c.pass_rect ? &given : nullptr);
    RECT upd{};
    EXPECT_TRUE(GetUpdateRect(wnd, &upd, FALSE));
    EXPECT_EQ(CRect(upd), c.expect);
  }
  // Must be clean again, or the last check would see the area left by the final case.
  ValidateRect(wnd, nullptr);
  CPrimitive none;  // no owner window: nothing
  none.Refresh(nullptr);
  RECT upd{};
  EXPECT_FALSE(GetUpdateRect(wnd, &upd, FALSE));
}

TEST(Primitive, DrawVisitsShownChildrenBottomFirst) {
  std::vector<int> order;
  Probe root, a, b, c, ga;
  for (Probe* p : {&root, &a, &b, &c, &ga}) p->draw_order = &order;
  root.SetId(0);
  a.SetId(1);
  b.SetId(2);
  c.SetId(3);
  ga.SetId(11);
  a.SetParent(&root);
  b.SetParent(&root);
  c.SetParent(&root);
  ga.SetParent(&a);
  b.SetShow(FALSE);
  root.Draw(nullptr);
  // 11 comes before 3: the subtree of a is finished before its next sibling starts. The hidden b
  // is left out.
  EXPECT_EQ(order, (std::vector<int>{0, 1, 11, 3}));
}

TEST(Primitive, MouseNotificationsBubbleToTheRootUnlessStopped) {
  Probe root, mid;
  CPrimitive leaf;
  mid.SetParent(&root);
  leaf.SetParent(&mid);
  LRESULT r = 0;
  EXPECT_EQ(leaf.DoMouseMessage(WM_LBUTTONUP, CPoint(3, 4), &r), 0);
  EXPECT_EQ(mid.notified, 1);
  EXPECT_EQ(root.notified, 1);
  // The sender stays the same on the way up: root is told of leaf, not of mid.
  EXPECT_EQ(root.notified_child, &leaf);
  EXPECT_EQ(root.notified_msg, (UINT)WM_LBUTTONUP);
  mid.stop_notify = true;
  leaf.DoMouseMessage(WM_MOUSEMOVE, CPoint(3, 4), &r);
  // mid still counts the second message but does not hand it to the base, so root stays at one.
  EXPECT_EQ(mid.notified, 2);
  EXPECT_EQ(root.notified, 1);
}

TEST(Primitive, CopiesAreUnlinkedElementsOfTheirOwn) {
  tree_test::Window wnd;
  CPrimitive parent;
  auto src = std::make_unique<CPrimitive>();
  CPrimitive kid;
  src->SetParent(&parent);
  kid.SetParent(src.get());
  src->SetId(4);
  src->SetRect(CRect(1, 2, 3, 4));
  src->ModifyStyle(0, 0x20);
  src->SetState(ZYNS::em_state_hover);
  src->SetOwnerWnd(wnd);
  // A window, a parent, a child and a Tab stop are given to the source so that the checks can tell
  // what a copy takes over and what it must not.
  src->SetTabTop();

  auto copy = std::make_unique<CPrimitive>(*src);
  EXPECT_TRUE(ZYNS::IsPrimitiveValid(copy.get()));
  EXPECT_EQ(copy->GetId(), 4);
  EXPECT_EQ(copy->GetRect(), CRect(1, 2, 3, 4));
  EXPECT_EQ(copy->GetStyle(), 0x20u);
  EXPECT_EQ(copy->GetStateWord(), src->GetStateWord());
  // The window is copied as a plain value, while the place in the tree and the Tab stop are not.
  EXPECT_EQ(copy->GetOwnerWnd(), wnd.hwnd);
  EXPECT_EQ(copy->GetParent(), nullptr);
  EXPECT_FALSE(copy->IsChild());
  EXPECT_EQ(copy->GetNext(), nullptr);
  EXPECT_EQ(copy->IsTabTop(), 0);
  EXPECT_EQ(parent.GetChildCount(), 1);

  CPrimitive target, tkid;
  CPrimitive tparent;
  target.SetParent(&tparent);
  tkid.SetParent(&target);
  // Assignment takes the values of src, such as its id, but target keeps its place: the parent and
  // child set above must still be linked.
  target = *src;
  EXPECT_EQ(target.GetId(), 4);
  EXPECT_EQ(target.GetParent(), &tparent);  // own links kept
  EXPECT_EQ(target.get_first_child(), &tkid);
  EXPECT_TRUE(ZYNS::IsPrimitiveValid(&target));
  // Assigning an element to itself must leave its values alone.
  target = target;
  EXPECT_EQ(target.GetId(), 4);

  copy.reset();
  // src leaves the list of parent, while kid outlives it and must find no window through the dead
  // link.
  src.reset();
  EXPECT_EQ(parent.GetChildCount(), 0);
  EXPECT_EQ(kid.GetOwnerWnd(), nullptr);
}

TEST(Primitive, NewAndDelete) {
  CPrimitive* p = CPrimitive::New();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(ZYNS::IsPrimitiveValid(p));
  CPrimitive parent;
  p->SetParent(&parent);
  // Goes with New, and must also take the element out of its parent's list, since parent lives on.
  p->Delete();
  EXPECT_EQ(parent.GetChildCount(), 0);
}

TEST(Primitive, RegistryAnswersFromAnyThread) {
  CPrimitive p;
  bool seen = false;
  // The thread function captures nothing, so the element and the place for the answer travel
  // together through its one pointer argument.
  std::pair<CPrimitive*, bool*> arg(&p, &seen);
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID a) -> DWORD {
        auto* pp = static_cast<std::pair<CPrimitive*, bool*>*>(a);
        *pp->second = ZYNS::IsPrimitiveValid(pp->first);
        return 0;
      },
      &arg, 0, nullptr);
  ASSERT_NE(t, nullptr);
  // The thread reads arg and writes seen on this stack, so it has to finish before the answer is
  // checked and the function returns.
  WaitForSingleObject(t, 10000);
  CloseHandle(t);
  EXPECT_TRUE(seen);
}

// ---- an element of another library -----------------------------------------------------------
TEST(ModuleElement, OverridesReachedThroughTheBaseAndRecognisedAsAnElement) {
  // The counters are shared by both module elements below, which are given their address, so they
  // are declared first and outlive them.
  treelib_calls calls;
  CPrimitive* root = CPrimitive::New();
  CPrimitive* elem = treelib_new_element(3, &calls);
  ASSERT_NE(elem, nullptr);
  elem->SetParent(root);
  CPrimitive inner;
  // A local element between heap ones: it has to be taken out of its parents before they are
  // deleted.
  inner.SetParent(elem);

  // recognised as an element on both sides of the boundary
  ZYNS::CTreeNode* node = root->get_first_child();
  EXPECT_EQ(dynamic_cast<CPrimitive*>(node), elem);
  EXPECT_TRUE(treelib_is_module_element(node));
  // root was made by CPrimitive::New, so the module must not take it for one of its own elements.
  EXPECT_FALSE(treelib_is_module_element(root));
  EXPECT_TRUE(ZYNS::IsPrimitiveValid(elem));
  EXPECT_EQ(root->GetChild(3), elem);  // the module's GetId, through the library's search

  // element table, through the base, from this library's code
  root->Draw(nullptr);
  EXPECT_EQ(calls.draw, 1);
  elem->SetRect(CRect(0, 0, 5, 5));
  EXPECT_EQ(calls.update_rect, 1);
  EXPECT_EQ(elem->PtInRect(CPoint(-1, 0)), 0);
  // The point lies far outside the 5 by 5 rectangle, so the default would answer 0; 1 shows that
  // the module's override ran.
  EXPECT_EQ(elem->PtInRect(CPoint(100, 100)), 1);
  // event table: the library's default bubbling reaches the module's handler
  LRESULT r = 0;
  // The override answers 1 and writes 7 into r, while the default handler returns 0.
  EXPECT_EQ(elem->DoMouseMessage(WM_LBUTTONDOWN, CPoint(1, 1), &r), 1);
  EXPECT_EQ(r, 7);
  // inner has no handler of its own, so the default one runs and notifies its parent, the module
  // element.
  inner.DoMouseMessage(WM_LBUTTONDOWN, CPoint(1, 1), &r);
  EXPECT_EQ(calls.child_notify, 1);
  EXPECT_EQ(calls.last_child, &inner);
  static_cast<ZYNS::CMessageEvent*>(elem)->DoTimer(42);
  EXPECT_EQ(calls.last_timer, 42u);

  // layout table, through the interface and through the layout engine
  ZYNS::ILayoutInterface* layout = treelib_layout_of(elem);
  // With several base classes the interface pointer can differ from the element's address; both
  // sides must reach the same one.
  EXPECT_EQ(layout, static_cast<ZYNS::ILayoutInterface*>(elem));
  CSize size;
  EXPECT_EQ(layout->DoRecalcSize(size), 1);
  EXPECT_EQ(size, CSize(33, 11));
  ZYNS::CLayoutItemInfo* item = ZYNS::CLayoutItemInfo::New();
  item->Init(layout);
  item->SetRect(CRect(2, 3, 35, 14));
  // The item does not just store the rectangle, it passes it on to the element. Its size matches
  // the one reported before: 35 - 2 = 33 and 14 - 3 = 11.
  EXPECT_EQ(calls.set_rect, 1);
  EXPECT_EQ(item->GetRect(), CRect(2, 3, 35, 14));
  EXPECT_TRUE(item->IsShow());
  elem->SetShow(FALSE);
  // The item asks the element at each call, so hiding the element shows at once without a new
  // Init.
  EXPECT_FALSE(item->IsShow());
  item->Delete();

  // the module's root override hears of destroyed descendants
  CPrimitive* leaf = CPrimitive::New();
  leaf->SetParent(&inner);
  leaf->Delete();
  // The report goes to root at the top of the tree and passes elem by.
  EXPECT_EQ(calls.destroy_child, 0);  // elem is not the root
  elem->SplitChild(&inner);
  CPrimitive* mroot = treelib_new_element(5, &calls);
  // inner now has a module element as its topmost ancestor, so the next destroyed leaf must be
  // reported to that override.
  inner.SetParent(mroot);
  leaf = CPrimitive::New();
  leaf->SetParent(&inner);
  leaf->Delete();
  EXPECT_EQ(calls.destroy_child, 1);
  // inner lives until the end of the test, longer than mroot, so it is unlinked before mroot goes.
  mroot->SplitChild(&inner);
  mroot->Delete();

  elem->Delete();
  EXPECT_EQ(root->GetChildCount(), 0);
  root->Delete();
}

}  // namespace
