// Child-window movers: anchors, references, groups and scaled rows.
#include <gtest/gtest.h>
#include <windows.h>

#include "ChildMove.h"
#include "layout_fixture.h"

using namespace ZYNS;
using namespace layout_test;

namespace {

// Checks the classes that move child windows when their parent changes size: CChildMove by anchors
// and references, CChildScaleMove by proportion along a row or column, CGroupChildMove by shares
// with fixed gaps. The tests lay out real windows, register them, resize the parent and then call
// Move() with the new size, since the parent's window procedure does not call the mover.
// Rectangles are in parent coordinates. Movers remember the layout at the time of registration, so
// the parent must have its starting size before a child is added. The fixture supplies a 400 by
// 300 parent and empties the shared move counter.
class ChildMoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = Parent(400, 300);
    ASSERT_NE(parent, nullptr);
    moves().clear();
  }
  // Destroying the parent also destroys the child windows still in it, so tests need not clean
  // them up.
  void TearDown() override { DestroyWindow(parent); }
  void Grow(int cx, int cy) { Resize(parent, cx, cy); }
  HWND parent = nullptr;
};

struct AnchorCase {
  UINT flags;
  RECT expect;
};

// The parent grows by 200 and 150. The results show one bit per corner: 1 holds left and top, 2
// left and bottom, 4 right and top, 8 right and bottom. Edges held on both sides stretch the
// child, so 3 grows only in height and 9 in both directions; with 8 alone the child keeps its size
// and shifts to (210,160).
TEST_F(ChildMoveTest, AnchorTable) {
  const AnchorCase cases[] = {
      {15, {10, 10, 590, 440}}, {8, {210, 160, 590, 440}}, {1, {10, 10, 390, 290}}, {3, {10, 10, 390, 440}},
      {5, {10, 10, 590, 290}},  {9, {10, 10, 590, 440}},   {2, {10, 160, 390, 440}}, {4, {210, 10, 590, 290}},
  };
  for (const AnchorCase& c : cases) {
    // Back to the starting size before the child is added, or its distances would be taken from
    // the 600 by 450 parent of the previous case.
    Grow(400, 300);
    HWND child = Child(parent, {10, 10, 390, 290});
    CChildMove mover;
    mover.Add(child, c.flags, nullptr);
    Grow(600, 450);
    mover.Move(600, 450);
    EXPECT_EQ(RectIn(child), c.expect) << "flags " << c.flags;
    DestroyWindow(child);
  }
}

// Add() for a window already in the list changes that entry and keeps its place, while AddGroup()
// appends without looking for earlier entries, so a and b are then listed twice.
TEST_F(ChildMoveTest, SecondAddReplacesInPlaceAndAddGroupAppends) {
  HWND a = Child(parent, {10, 10, 50, 50}), b = Child(parent, {60, 10, 100, 50});
  HWND frame = Child(parent, {0, 0, 200, 100}, 0), outside = Child(parent, {150, 150, 250, 250});
  CChildMove mover;
  mover.Add(a, 1, nullptr);
  mover.Add(b, 1, nullptr);
  mover.Add(a, 8, nullptr);
  ASSERT_EQ(mover.GetCount(), 2u);
  EXPECT_EQ(mover.GetInfo(0)->hWnd, a);
  EXPECT_EQ(mover.GetInfo(0)->uFlags, 8u);
  EXPECT_EQ(mover.GetInfo(1)->hWnd, b);
  EXPECT_EQ(mover.GetParentWnd(), parent);
  // a and b lie inside the frame; the frame and the outside child are not taken.
  EXPECT_EQ(mover.AddGroup(frame, 4, nullptr), 2);
  ASSERT_EQ(mover.GetCount(), 4u);
  EXPECT_EQ(mover.GetInfo(2)->hWnd, a);
  EXPECT_EQ(mover.GetInfo(3)->hWnd, b);
  (void)outside;
  // Removing a from the front brings b to index 0.
  mover.Del(a);
  EXPECT_EQ(mover.GetInfo(0)->hWnd, b);
  HWND lone = Parent(100, 100);
  HWND onlyFrame = Child(lone, {0, 0, 50, 50});
  CChildMove other;
  // The frame itself is never a member, so with no other child in the parent nothing is added.
  EXPECT_EQ(other.AddGroup(onlyFrame, 1, nullptr), 0);
  DestroyWindow(lone);
}

// A token names the child's own edge first and the reference's edge second. Edges are indexed left
// 0, top 1, right 2, bottom 3, and -1 means no reference.
TEST_F(ChildMoveTest, ReferenceTokens) {
  HWND child = Child(parent, {10, 10, 100, 50});
  HWND sibling = Child(parent, {120, 10, 200, 50});
  CChildMove mover;
  // The right edge is at 100 and the sibling's left at 120, which is stored as an offset of 20.
  // After the sibling moves to 220 the right edge becomes 220 - 20 = 200; the left edge stays.
  mover.Add(child, 0, "RL", sibling);
  EXPECT_EQ(mover.GetInfo(0)->nRefEdge[2], 0);
  EXPECT_EQ(mover.GetInfo(0)->nOffset[2], 20);
  SetWindowPos(sibling, nullptr, 220, 10, 80, 40, SWP_NOZORDER);
  // Zero sizes are enough here: with flags 0 the edges depend only on the reference windows.
  mover.Move(0, 0);
  EXPECT_EQ(RectIn(child), (RECT{10, 10, 200, 50}));

  // Across the axes: no effect.
  mover.Add(child, 0, "TL", sibling);
  SetWindowPos(sibling, nullptr, 300, 60, 80, 40, SWP_NOZORDER);
  mover.Move(0, 0);
  EXPECT_EQ(RectIn(child), (RECT{10, 10, 200, 50}));

  // Leading "|" ignored, an empty token takes its window, bad tokens are skipped, a null ends the list.
  mover.Add(child, 0, "|BT||x|L", sibling, sibling, sibling, sibling);
  const auto* info = mover.GetInfo(0);
  EXPECT_EQ(info->hRefWnd[3], sibling);
  EXPECT_EQ(info->nRefEdge[3], 1);
  EXPECT_EQ(info->nRefEdge[0], -1);
  EXPECT_EQ(info->nRefEdge[2], -1);
  // The null stands in the first place, so the list ends before BT and its valid window is not
  // reached either.
  mover.Add(child, 0, "RL|BT", nullptr, sibling);
  EXPECT_EQ(mover.GetInfo(0)->nRefEdge[2], -1);
  EXPECT_EQ(mover.GetInfo(0)->nRefEdge[3], -1);

  // A reference that is gone leaves its edge alone.
  mover.Add(child, 0, "RL", sibling);
  DestroyWindow(sibling);
  mover.Move(0, 0);
  EXPECT_EQ(RectIn(child), (RECT{10, 10, 200, 50}));
}

// The distances to the parent's edges are kept: right 400 - 100 = 300, so 500 gives 200, and
// bottom 300 - 50 = 250, so 350 gives 100. The token "Bb" also shows that a lower-case edge letter
// is accepted.
TEST_F(ChildMoveTest, ParentAsReference) {
  HWND child = Child(parent, {10, 10, 100, 50});
  CChildMove mover;
  mover.Add(child, 0, "RR|Bb", parent, parent);
  Grow(500, 350);
  mover.Move(0, 0);
  EXPECT_EQ(RectIn(child), (RECT{10, 10, 200, 100}));
}

// Move() removes entries whose window is gone, so the count falls from 3 to 2. Of the others, b
// with flag 1 keeps its place and must not receive a position change at all, while c shifts by 100
// both ways.
TEST_F(ChildMoveTest, DeadChildDroppedAndOnlyChangedChildrenMove) {
  HWND a = Child(parent, {10, 10, 50, 50}), b = Child(parent, {60, 10, 100, 50}), c = Child(parent, {10, 60, 50, 90});
  CChildMove mover;
  mover.Add(a, 15, nullptr);
  mover.Add(b, 1, nullptr);
  mover.Add(c, 8, nullptr);
  DestroyWindow(a);
  moves().clear();
  Grow(500, 400);
  // Cleared again after the resize, so that only changes made by Move() are counted.
  moves().clear();
  mover.Move(500, 400);
  EXPECT_EQ(mover.GetCount(), 2u);
  EXPECT_EQ(moves()[b], 0);
  EXPECT_EQ(moves()[c], 1);
  EXPECT_EQ(RectIn(c), (RECT{110, 160, 150, 190}));
  moves().clear();
  // At an unchanged size the target equals the present rectangle, so even c stays untouched.
  mover.Move(500, 400);
  EXPECT_EQ(moves()[c], 0);
}

// In the 430 wide row the gaps of 20 between and 10 after the windows make 30 fixed pixels. The
// other 400 are shared 1 to 3, so at 830 the 800 left give 200 and 600.
TEST_F(ChildMoveTest, ScaleRow) {
  Grow(430, 100);
  HWND a = Child(parent, {0, 5, 100, 50}), b = Child(parent, {120, 5, 420, 50});
  CChildScaleMove scale;
  EXPECT_EQ(scale.AddScale(parent, CChildScaleMove::MODE_HORZ, 2, a, b), 1);
  EXPECT_EQ(scale.GetFixedLength(), 30);
  Grow(830, 100);
  scale.Move(830, 100);
  EXPECT_EQ(RectIn(a), (RECT{0, 5, 200, 50}));
  EXPECT_EQ(RectIn(b), (RECT{220, 5, 820, 50}));
  // A column, started over: the null handle ends the list.
  HWND c = Child(parent, {0, 0, 50, 40});
  // The new call replaces the row, so a and b are no longer moved. The column has only c: 100 - 40
  // = 60 pixels are fixed, and a height of 200 leaves it 140.
  EXPECT_EQ(scale.AddScale(parent, 0, 3, c, nullptr, a), 1);
  Grow(830, 200);
  scale.Move(830, 200);
  EXPECT_EQ(RectIn(c), (RECT{0, 0, 50, 140}));
  EXPECT_EQ(RectIn(a), (RECT{0, 5, 200, 50}));
}

struct GroupCase {
  const char* name;
  int cx;
  int maxWidth;  // for the last member, -1 none
  RECT expect[3];
};

// Fixed are 120 for the first member and 80 for the gaps, 200 in all. A parent of 800 leaves 600,
// so 300 each; 801 leaves 601 and the odd pixel goes to the last member. At 300 only 50 each would
// remain, and both stop at 100 instead. A member with a maximum of its own is free of that floor
// and does shrink to 50.
TEST_F(ChildMoveTest, HorizontalGroupTable) {
  // One fixed member of 120 and two scalable ones of 200, gaps 10 and 50 after the last.
  const GroupCase cases[] = {
      {"wider", 800, -1, {{10, 0, 130, 30}, {140, 0, 440, 30}, {450, 0, 750, 30}}},
      {"odd width fills exactly", 801, -1, {{10, 0, 130, 30}, {140, 0, 440, 30}, {450, 0, 751, 30}}},
      {"narrower hits the floor", 300, -1, {{10, 0, 130, 30}, {140, 0, 240, 30}, {250, 0, 350, 30}}},
      {"maximum width", 800, 250, {{10, 0, 130, 30}, {140, 0, 440, 30}, {450, 0, 700, 30}}},
      {"a maximum lifts the floor", 300, 250, {{10, 0, 130, 30}, {140, 0, 240, 30}, {250, 0, 300, 30}}},
  };
  for (const GroupCase& c : cases) {
    Grow(600, 100);
    HWND m[3] = {Child(parent, {10, 0, 130, 30}), Child(parent, {140, 0, 340, 30}), Child(parent, {350, 0, 550, 30})};
    CGroupChildMove group;
    group.Add(m[0], 1, nullptr);
    group.Add(m[1], 0, nullptr);
    if (c.maxWidth > 0)
      group.Add(m[2], 0, c.maxWidth, 0, nullptr);
    else
      group.Add(m[2], 0, nullptr);
    // Gaps and shares are read from the windows as they stand, so this must follow the last Add()
    // and come before the parent is resized.
    group.InitGap(2);
    EXPECT_EQ(group.GetFixedLength(), 200) << c.name;
    EXPECT_EQ(group.GetGaps(), (std::vector<int>{10, 10, 10, 50})) << c.name;
    EXPECT_EQ(group.GetScales(), (std::vector<float>{0.f, 0.5f, 0.5f})) << c.name;
    Grow(c.cx, 100);
    group.Move(c.cx, 100);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(RectIn(m[i]), c.expect[i]) << c.name << " member " << i;
    for (HWND w : m) DestroyWindow(w);
  }
}

// Without a scalable member there is nothing to share: the shares are 0, and the extra 300 pixels
// stay empty at the end.
TEST_F(ChildMoveTest, GroupOfFixedMembersKeepsLengths) {
  HWND a = Child(parent, {10, 0, 130, 30}), b = Child(parent, {140, 0, 290, 30});
  CGroupChildMove group;
  group.Add(a, 1, nullptr);
  group.Add(b, 1, nullptr);
  group.InitGap(2);
  EXPECT_EQ(group.GetScales(), (std::vector<float>{0.f, 0.f}));
  Grow(900, 300);
  group.Move(900, 300);
  EXPECT_EQ(RectIn(a), (RECT{10, 0, 130, 30}));
  EXPECT_EQ(RectIn(b), (RECT{140, 0, 290, 30}));
}

// Here the members are stacked, while a also follows a sibling across the stack. The fixed length
// of 100 is taken once and keeps counting the height and gap of the member destroyed later.
TEST_F(ChildMoveTest, VerticalGroupWithReferencesAcrossAndDeadMember) {
  HWND side = Child(parent, {300, 0, 380, 20});
  HWND a = Child(parent, {0, 10, 100, 110}), b = Child(parent, {0, 120, 100, 220}), gone = Child(parent, {0, 230, 100, 240});
  CGroupChildMove group;
  group.Add(a, 0, "RL", side);
  group.Add(b, 0, nullptr);
  group.Add(gone, 1, nullptr);
  group.InitGap(0);
  EXPECT_EQ(group.GetFixedLength(), 300 - 200);
  DestroyWindow(gone);
  // The right edge of a was 200 pixels left of the sibling, so moving that to 400 brings it to
  // 200. b has no reference and keeps its width.
  SetWindowPos(side, nullptr, 400, 0, 80, 20, SWP_NOZORDER);
  Grow(600, 100);
  group.Move(600, 100);
  // Available 0: shares 0 keep the heights; the reference moves the right edge only.
  EXPECT_EQ(RectIn(a), (RECT{0, 10, 200, 110}));
  EXPECT_EQ(RectIn(b), (RECT{0, 120, 100, 220}));
  Grow(600, 130);
  group.Move(600, 130);
  // 30 to share: 15 each, below the 20-pixel floor.
  EXPECT_EQ(RectIn(a), (RECT{0, 10, 200, 30}));
  EXPECT_EQ(RectIn(b), (RECT{0, 40, 100, 60}));
}

}  // namespace
