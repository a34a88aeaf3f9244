// Focus orders: element Tab stops per owner window, and dialog control chains moved by
// Enter, Tab and Shift+Tab over real edit windows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <plat/userheadless.h>

#include "ControlFocus.h"
#include "FocusMgr.h"
#include "Primitive.h"
#include "tree_fixture.h"

using ZYNS::CPrimitive;

namespace {

// Logs its focus changes as "<id>+" / "<id>-".
struct FocusProbe : CPrimitive {
  explicit FocusProbe(int id, std::string* log) : log(log) { SetId(id); }
  std::string* log;
  void DoFocusChangeMessage(BOOL gained) override { *log += std::to_string(GetId()) + (gained ? "+" : "-"); }
};

TEST(ElementFocus, SetFocusOnTabStops) {
  tree_test::Window wnd;
  std::string log;
  CPrimitive root;
  root.SetOwnerWnd(wnd);
  FocusProbe a(1, &log), b(2, &log), plain(3, &log);
  a.SetParent(&root);
  b.SetParent(&root);
  plain.SetParent(&root);
  a.SetTabTop();
  b.SetTabTop();
  EXPECT_EQ(a.IsTabTop(), 1);
  a.SetFocus();
  EXPECT_EQ(log, "1+");
  EXPECT_EQ(a.IsFocus(), 1);
  a.SetFocus();  // again: loses, then gains
  EXPECT_EQ(log, "1+1-1+");
  b.SetFocus();
  EXPECT_EQ(log, "1+1-1+1-2+");
  EXPECT_EQ(a.IsFocus(), 0);
  EXPECT_EQ(b.IsFocus(), 1);
  plain.SetFocus();  // not a Tab stop: nothing
  EXPECT_EQ(log, "1+1-1+1-2+");
  EXPECT_EQ(b.IsFocus(), 1);
  EXPECT_EQ(plain.IsFocus(), 0);
  ::SetFocus(nullptr);
  a.SetFocus(TRUE);  // the window first
  EXPECT_EQ(::GetFocus(), wnd.hwnd);
  EXPECT_EQ(a.IsFocus(), 1);
}

TEST(ElementFocus, WithoutOwnerWindowOnlyTheFlag) {
  std::string log;
  FocusProbe lone(1, &log);
  lone.SetTabTop();
  EXPECT_EQ(lone.IsTabTop(), 1);
  lone.SetFocus();
  EXPECT_EQ(log, "");
  EXPECT_EQ(lone.IsFocus(), 0);
}

TEST(ElementFocus, DestroyingTheFocusedElementLeavesNothingFocused) {
  tree_test::Window wnd;
  std::string log;
  auto a = std::make_unique<FocusProbe>(1, &log);
  FocusProbe b(2, &log);
  a->SetOwnerWnd(wnd);
  b.SetOwnerWnd(wnd);
  a->SetTabTop();
  b.SetTabTop();
  a->SetFocus();
  log.clear();
  a.reset();
  EXPECT_EQ(log, "");  // no focus-change call
  EXPECT_EQ(b.IsFocus(), 0);
  b.SetFocus();
  EXPECT_EQ(log, "2+");  // the focused one was gone: nobody loses
}

TEST(ElementFocus, ElementOutlivingItsParentLeavesItsTabOrder) {
  tree_test::Window wnd;
  std::string log;
  auto root = std::make_unique<CPrimitive>();
  auto child = std::make_unique<FocusProbe>(1, &log);
  root->SetOwnerWnd(wnd);
  child->SetParent(root.get());
  child->SetTabTop();
  child->SetFocus();
  root.reset();    // the child can no longer name its window
  child.reset();   // but still leaves the window's list (ASan: no stale node)
  FocusProbe next(2, &log);
  next.SetOwnerWnd(wnd);
  next.SetTabTop();
  log.clear();
  next.SetFocus();
  EXPECT_EQ(log, "2+");
}

// The Tab walk on a window's list (the library's source, built into this test).
TEST(ElementFocus, TabMovesWithoutWrap) {
  std::string log;
  FocusProbe a(1, &log), b(2, &log), c(3, &log);
  HWND w = (HWND)0x5151;  // any key: the walk never touches the window
  ZYNS::CFocusMgr& mgr = ZYNS::CFocusMgr::Get();
  EXPECT_EQ(mgr.GetFocusInfo(w), nullptr);
  EXPECT_EQ(ZYNS::CFocusMgr::TabSwitch(nullptr, false), 0);
  for (FocusProbe* p : {&a, &b, &c}) mgr.AddTabStop(w, p);
  ZYNS::st_focus_info* info = mgr.GetFocusInfo(w);
  ASSERT_NE(info, nullptr);
  struct Step {
    bool backwards;
    int result;
    const char* log;
  } steps[] = {
      {false, 1, "1+"}, {false, 1, "1-2+"}, {false, 1, "2-3+"}, {false, 0, "3-"}, {false, 1, "1+"},
      {true, 0, "1-"},  {true, 1, "3+"},    {true, 1, "3-2+"},
  };
  for (const Step& s : steps) {
    log.clear();
    EXPECT_EQ(ZYNS::CFocusMgr::TabSwitch(info, s.backwards), s.result) << s.log;
    EXPECT_EQ(log, s.log);
  }
  b.SetShow(FALSE);  // hidden and disabled stops are not skipped
  c.SetDisable(TRUE);
  log.clear();
  EXPECT_EQ(ZYNS::CFocusMgr::TabSwitch(info, false), 1);
  EXPECT_EQ(log, "2-3+");
  EXPECT_TRUE(mgr.IsFocus(w, &c));
  for (FocusProbe* p : {&a, &b, &c}) ZYNS::CFocusMgr::LeaveTabOrder(p);
  EXPECT_EQ(mgr.GetFocusInfo(w), nullptr);  // the emptied list is gone
}

// ---- control chains ----------------------------------------------------------------------------
// A chain member over a real edit window, as the skinned controls implement it.
struct EditCtrl : ZYNS::IFocusSwitchInterface {
  HWND hwnd = nullptr;
  int DoSetFocus(BOOL set) override {
    if (!set || !::IsWindow(hwnd) || !::IsWindowVisible(hwnd) || !::IsWindowEnabled(hwnd)) return 0;
    ::SetFocus(hwnd);
    return 1;
  }
  int DoIsFocus() override { return ::GetFocus() == hwnd ? 1 : 0; }
};

struct ChainFixture : ::testing::Test {
  HWND dlg = nullptr;
  HWND group = nullptr;
  EditCtrl edits[3];
  ZYNS::st_ctrl_focus_info* nodes[3] = {};

  void SetUp() override {
    dlg = tree_test::MakeWindow(300, 200, nullptr, WS_POPUP | WS_VISIBLE);
    ASSERT_NE(dlg, nullptr);
    group = ::CreateWindowExA(0, "BUTTON", "group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 5, 100, 200, 80, dlg, nullptr,
                              nullptr, nullptr);
    for (int i = 0; i < 3; ++i) {
      HWND parent = i == 2 ? group : dlg;  // the third edit sits inside the group box
      edits[i].hwnd = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10 + 30 * i, 100, 22,
                                        parent, (HMENU)(INT_PTR)(100 + i), nullptr, nullptr);
      ASSERT_NE(edits[i].hwnd, nullptr);
    }
    ::SetActiveWindow(dlg);
    ZYNS::CControlFocus* chain = ZYNS::ctrl_focus_mgr.AddFocusInfo(dlg);
    const WORD flags[3] = {1, 3, 1};
    for (int i = 0; i < 3; ++i) nodes[i] = chain->InsertCtrl(&edits[i], flags[i], i ? nodes[i - 1] : nullptr);
  }
  void TearDown() override {
    ZYNS::ctrl_focus_mgr.DelFocusInfo(dlg);
    if (::IsWindow(dlg)) ::DestroyWindow(dlg);
    plat::headless::key_up(VK_SHIFT);
    plat::headless::pump();
  }
  int Key(UINT vk, int from) {
    MSG m{};
    m.hwnd = edits[from].hwnd;
    m.message = WM_KEYDOWN;
    m.wParam = vk;
    return ZYNS::ctrl_focus_mgr.HandFocusSwitch(&m);
  }
  ZYNS::CControlFocus* Chain() { return ZYNS::ctrl_focus_mgr.GetFocusInfo(dlg); }
};

TEST_F(ChainFixture, EnterTabAndShiftTabWalkTheChain) {
  ASSERT_EQ(Chain()->GetCount(), 3);
  ::SetFocus(dlg);
  EXPECT_EQ(Key(VK_TAB, 0), 1);  // a first Tab only marks the first node
  EXPECT_EQ(Chain()->GetCurrent(), nodes[0]);
  EXPECT_EQ(::GetFocus(), dlg);
  struct Step {
    UINT vk;
    bool shift;
    int from;
    int expect;  // the edit with the focus and the current node afterwards
  } steps[] = {
      {VK_RETURN, false, 0, 1},  // Enter: the next node with flag 2
      {VK_TAB, false, 1, 2},     // Tab: the next node with flag 1 (inside the group box)
      {VK_TAB, false, 2, 2},     // at the end: stays, key consumed
      {VK_RETURN, false, 2, 2},  // no Enter stop after it
      {VK_TAB, true, 2, 1},      // Shift+Tab backwards
      {VK_TAB, true, 1, 0},
      {VK_TAB, true, 0, 0},      // at the front: stays
  };
  for (const Step& s : steps) {
    if (s.shift) plat::headless::key_down(VK_SHIFT);
    else plat::headless::key_up(VK_SHIFT);
    plat::headless::pump();
    EXPECT_EQ(Key(s.vk, s.from), 1);
    EXPECT_EQ(Chain()->GetCurrent(), nodes[s.expect]) << "from " << s.from << " vk " << s.vk;
    EXPECT_EQ(::GetFocus(), edits[s.expect].hwnd) << "from " << s.from << " vk " << s.vk;
  }
}

TEST_F(ChainFixture, HiddenAndDisabledControlsRefuseAndTheKeyIsStillConsumed) {
  Chain()->FocusSwitchSet(nodes[0], TRUE);
  edits[0].DoSetFocus(TRUE);
  ::ShowWindow(edits[1].hwnd, SW_HIDE);
  EXPECT_EQ(Key(VK_RETURN, 0), 1);  // the only Enter stop is hidden
  EXPECT_EQ(Chain()->GetCurrent(), nodes[0]);
  EXPECT_EQ(Key(VK_TAB, 0), 1);  // Tab skips the refusing control
  EXPECT_EQ(Chain()->GetCurrent(), nodes[2]);
  ::EnableWindow(edits[0].hwnd, FALSE);
  plat::headless::key_down(VK_SHIFT);
  plat::headless::pump();
  EXPECT_EQ(Key(VK_TAB, 2), 1);  // everything before it refuses
  EXPECT_EQ(Chain()->GetCurrent(), nodes[2]);
  EXPECT_EQ(::GetFocus(), edits[2].hwnd);
}

TEST_F(ChainFixture, ControlsMoveTheCurrentNodeAndOtherMessagesAreNotTaken) {
  edits[2].FocusSwitchSet(TRUE);  // a click into the third control
  EXPECT_EQ(Chain()->GetCurrent(), nodes[2]);
  edits[0].FocusSwitchSet(FALSE);  // a loss changes nothing
  EXPECT_EQ(Chain()->GetCurrent(), nodes[2]);
  EXPECT_EQ(edits[1].GetFocusChain(), Chain());

  MSG m{};
  m.hwnd = edits[0].hwnd;
  m.message = WM_KEYUP;
  m.wParam = VK_TAB;
  EXPECT_EQ(ZYNS::ctrl_focus_mgr.HandFocusSwitch(&m), 0);
  m.message = WM_KEYDOWN;
  m.wParam = 'A';
  EXPECT_EQ(ZYNS::ctrl_focus_mgr.HandFocusSwitch(&m), 0);
  EXPECT_EQ(ZYNS::ctrl_focus_mgr.HandFocusSwitch(nullptr), 0);
  tree_test::Window other;  // a window without chain
  m.hwnd = other;
  m.wParam = VK_TAB;
  EXPECT_EQ(ZYNS::ctrl_focus_mgr.HandFocusSwitch(&m), 0);
  EXPECT_EQ(ZYNS::ctrl_focus_mgr.GetFocusInfo(other), nullptr);
  ZYNS::ctrl_focus_mgr.DelFocusInfo(other);  // nothing
  EXPECT_EQ(ZYNS::ctrl_focus_mgr.AddFocusInfo(dlg), Chain());  // the existing chain
}

TEST_F(ChainFixture, ChainsAndControlsForgetEachOther) {
  {
    EditCtrl temp;
    temp.hwnd = edits[0].hwnd;
    ZYNS::st_ctrl_focus_info* n = Chain()->InsertCtrl(&temp, 1, nullptr);
    Chain()->FocusSwitchSet(n, TRUE);
    EXPECT_EQ(Chain()->GetCount(), 4);
  }  // destroyed in the chain: its node leaves
  EXPECT_EQ(Chain()->GetCount(), 3);
  EXPECT_EQ(Chain()->GetCurrent(), nullptr);
  EXPECT_EQ(Key(VK_TAB, 0), 1);
  EXPECT_EQ(Chain()->GetCurrent(), nodes[0]);

  ZYNS::ctrl_focus_mgr.DelFocusInfo(dlg);
  EXPECT_EQ(ZYNS::ctrl_focus_mgr.GetFocusInfo(dlg), nullptr);
  EXPECT_EQ(edits[0].GetFocusChain(), nullptr);
  edits[0].FocusSwitchSet(TRUE);  // no chain: nothing
  EXPECT_EQ(Key(VK_TAB, 0), 0);
}

}  // namespace
