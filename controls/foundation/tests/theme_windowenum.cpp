// Visiting the descendant windows of a window.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "LayoutCfgInfo.h"

using namespace ZYNS;

namespace {

class Recorder : public CWindowEnum {
 public:
  BOOL DoEnumChildWindow(HWND hWnd, st_enum_childwnd_param* param) override {
    seen.push_back(hWnd);
    // Adding both words lets one value check them: 5 and 7 must arrive as 12.
    words.push_back(param->wParam + param->lParam);
    // The window is logged before the test, so stopAfter counts visited windows: with 1, the first
    // visit compares 1 < 1 and ends the walk.
    return static_cast<int>(seen.size()) < stopAfter;
  }
  std::vector<HWND> seen;
  std::vector<LPARAM> words;
  int stopAfter = 1000;
};

class WindowEnum : public ::testing::Test {
 protected:
  void SetUp() override {
    top = CreateWindowExA(0, "Static", "top", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    a = CreateWindowExA(0, "Static", "a", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    b = CreateWindowExA(0, "Static", "b", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    // Child of a, not of top, so finding it needs a walk below the direct children.
    grand = CreateWindowExA(0, "Static", "g", WS_CHILD, 0, 0, 5, 5, a, nullptr, nullptr, nullptr);
    ASSERT_TRUE(a && b && grand);
  }
  // Destroying top takes its child windows with it, so they need no calls of their own.
  void TearDown() override { DestroyWindow(top); }
  HWND top = nullptr, a = nullptr, b = nullptr, grand = nullptr;
};

TEST_F(WindowEnum, VisitsEveryDescendantWithTheCallersWords) {
  Recorder r;
  st_enum_childwnd_param param;
  EXPECT_EQ(param.callback, nullptr);
  EXPECT_EQ(param.owner, nullptr);
  EXPECT_EQ(param.wParam, 0u);
  param.parent = top;
  param.wParam = 5;
  param.lParam = 7;
  // The block starts without callback and owner; the call fills both in, and they stay set
  // afterwards.
  r.EnumChildWindows(&param);
  EXPECT_EQ(param.owner, &r);
  EXPECT_NE(param.callback, nullptr);
  ASSERT_EQ(r.seen.size(), 3u);
  for (HWND h : {a, b, grand}) EXPECT_NE(std::find(r.seen.begin(), r.seen.end(), h), r.seen.end());
  for (LPARAM w : r.words) EXPECT_EQ(w, 12);
}

TEST_F(WindowEnum, ZeroFromTheVisitorStops) {
  Recorder r;
  r.stopAfter = 1;
  st_enum_childwnd_param param;
  param.parent = top;
  r.EnumChildWindows(&param);
  EXPECT_EQ(r.seen.size(), 1u);
}

TEST_F(WindowEnum, BaseVisitorAndMissingOwnerStopAtOnce) {
  CWindowEnum base;
  st_enum_childwnd_param param;
  param.parent = top;
  base.EnumChildWindows(&param);
  // The base visitor answers FALSE, so a class that does not override it ends the walk at the
  // first window.
  EXPECT_FALSE(base.DoEnumChildWindow(a, &param));
  st_enum_childwnd_param orphan;
  // The static callback gets the block as an LPARAM and must answer FALSE both for a block without
  // owner and for a null one.
  EXPECT_FALSE(CWindowEnum::_enumChildWnd(a, reinterpret_cast<LPARAM>(&orphan)));
  EXPECT_FALSE(CWindowEnum::_enumChildWnd(a, 0));
  // A block that already names a callback keeps it and its owner.
  Recorder r;
  st_enum_childwnd_param given;
  given.parent = top;
  given.callback = &CWindowEnum::_enumChildWnd;
  given.owner = &r;
  Recorder other;
  // The visits go to the owner in the block, not to the object the call is made on: r sees three
  // windows, other none.
  other.EnumChildWindows(&given);
  EXPECT_EQ(given.owner, &r);
  EXPECT_EQ(r.seen.size(), 3u);
  EXPECT_TRUE(other.seen.empty());
  EXPECT_FALSE(other.EnumChildWindows(nullptr));
}

}  // namespace
