// Popup menus built from the menu definitions, their styles and release, and the shipped menus.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <plat/userheadless.h>

#include <functional>
#include <set>

#include "GDIMgr.h"
#include "ListCfgMgr.h"
#include "MenuBar.h"
#include "MenuMgr.h"
#include "host_fixture.h"
#include "scribex.h"
#include "theme_fixture.h"

using namespace ZYNS;
namespace fs = std::filesystem;

namespace {

// MFC expects one application object; as a static it exists before any test runs.
struct TestApp : CWinApp {
} test_app;

// Fixture that builds real menu windows from a theme folder. A test calls Build, inspects the
// menus through mgr, and TearDown releases everything in dependency order.
class MenuBuild : public zytheme::ThemeFolder {
 protected:
  void SetUp() override {
    ThemeFolder::SetUp();
    // A fixed screen size keeps popup placement the same on each run; TearDown sets 1920 x 1080
    // again.
    plat::headless::set_screen_size(1024, 768);
  }
  void TearDown() override {
    // Building logs nothing on "sys".
    for (const sxl::Line& l : cap.lines()) EXPECT_NE(l.channel, "sys") << l.text;
    // Menus go before the definitions and the theme, since they use fonts owned by gdi_mgr. The
    // menu bar survives mgr.Release, so it is deleted separately.
    mgr.Release();
    menu_data_mgr.Clear();
    CMenuBar::DeleteObject();
    gdi_mgr.Clear();
    plat::headless::pump();
    plat::headless::set_screen_size(1920, 1080);
    ThemeFolder::TearDown();
  }
  // Replaces file 0 (the others stay shipped), then loads the theme and builds the menus.
  void Build(const char* file0 = nullptr) {
    // The file must be written before menu_data_mgr.Init reads the folder. A null file0 leaves
    // whatever is there, including text written by an earlier Build in the same test.
    if (file0) WriteFile(std::string("Setting/Menu/") + name_mgr.GetName(2, 0), file0);
    // The order matters: the menus take their colours and fonts from the theme and their items
    // from the definitions. An ASSERT failing here ends Build only, not the calling test.
    ASSERT_EQ(gdi_mgr.Init(), 1);
    ASSERT_EQ(menu_data_mgr.Init(), 1) << menu_data_mgr.GetLastError()->type;
    ASSERT_EQ(mgr.Init(), 1);
  }
  // Gives null for a separator, which Windows relies on to skip such entries; tests that
  // dereference the result must know the entry is a real item.
  static CMenuItem* Item(CMenuEx* menu, int i) { return dynamic_cast<CMenuItem*>(menu->GetItem(i)); }
  static bool IsSeparator(CMenuEx* menu, int i) { return dynamic_cast<CSeparateItem*>(menu->GetItem(i)) != nullptr; }
  // Every menu window reachable from the root menus.
  std::set<HWND> Windows() {
    std::set<HWND> out;
    // A std::function, because the lambda has to call itself for each child menu. The set counts a
    // window once even if it is reached twice.
    std::function<void(CMenuEx*)> walk = [&](CMenuEx* m) {
      out.insert(m->GetSafeHwnd());
      for (int i = 0; i < m->GetItemCount(); ++i)
        if (CMenuItem* it = Item(m, i))
          if (it->GetChildMenu()) walk(it->GetChildMenu());
    };
    for (int i = 0; i < MENU_CFG_FILE_COUNT; ++i)
      if (mgr.GetMenu(i)) walk(mgr.GetMenu(i));
    return out;
  }
  CMenuMgr mgr;
  sxl::Capture cap;
};

// One level with each special case: an empty name makes a separator, show='0' drops an item
// together with its sub-menu 21, menu 22 holds nothing but a separator and a hidden item, and id 6
// occurs twice.
const char kLevels[] =
    "<menu><item menu_name='top' menu_id='20'>"
    "<item id='1' menu_name='打开(&amp;o)' image='3'/>"
    "<item menu_name=''/>"
    "<item id='2' menu_name='hidden' show='0' menu_id='21'><item id='3' menu_name='c'/></item>"
    "<item id='4' menu_name='empty' menu_id='22'><item menu_name=''/><item id='5' menu_name='h' show='0'/></item>"
    "<item id='6' menu_name='dup'/>"
    "<item id='6' menu_name='dup2' menu_id='23'><item id='7' menu_name='leaf'/><item menu_name=''/></item>"
    "</item></menu>";

TEST_F(MenuBuild, ItemsSeparatorsAndSubMenusPerLevel) {
  Build(kLevels);
  CMenuEx* root = mgr.GetMenu(0);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->GetItemCount(), 1);
  CMenuEx* top = Item(root, 0)->GetChildMenu();
  ASSERT_NE(top, nullptr);
  // The argument type picks the overload: unsigned 20u looks up a menu id, while a plain int such
  // as 0 is a file index.
  EXPECT_EQ(mgr.GetMenu(20u), top);
  EXPECT_EQ(top->GetMenuId(), 20u);
  // shown: 打开, separator, empty, dup, dup2 (hidden item left out)
  ASSERT_EQ(top->GetItemCount(), 5);
  // The XML entity becomes a plain ampersand, which marks the next letter as the hot key; the key
  // is reported in upper case.
  EXPECT_STREQ(Item(top, 0)->GetText(), "打开(&o)");
  EXPECT_EQ(Item(top, 0)->GetHotKey(), 'O');
  EXPECT_EQ(Item(top, 0)->GetImageIndex(), 3);
  EXPECT_EQ(Item(top, 0)->GetChildMenu(), nullptr);
  EXPECT_TRUE(IsSeparator(top, 1));
  EXPECT_EQ(Item(top, 2)->GetID(), 4u);
  EXPECT_EQ(Item(top, 2)->GetChildMenu(), nullptr);  // only separators and hidden items below
  EXPECT_EQ(Item(top, 2)->GetImageIndex(), -1);
  EXPECT_EQ(Item(top, 3)->GetID(), 6u);
  EXPECT_EQ(Item(top, 4)->GetID(), 6u);
  CMenuEx* sub = Item(top, 4)->GetChildMenu();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->GetParentMenuItem(), Item(top, 4));
  EXPECT_EQ(sub->GetItemCount(), 2);
  EXPECT_TRUE(IsSeparator(sub, 1));
  EXPECT_EQ(mgr.GetMenu(23u), sub);
  // Neither the hidden item's menu nor the one without a usable entry was built, so their ids find
  // nothing.
  EXPECT_EQ(mgr.GetMenu(21u), nullptr);
  EXPECT_EQ(mgr.GetMenu(22u), nullptr);
  EXPECT_EQ(mgr.GetMenu(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(mgr.GetMenu(7), nullptr);  // file index out of range
  // The map keeps the later duplicate; both were built.
  EXPECT_STREQ(mgr.GetMenuItemData(0, 6)->GetMenuText().GetString(), "dup2");
  // Separators are written without an id and must not turn up under id 0.
  EXPECT_EQ(mgr.GetMenuItemData(0, 0), nullptr);
}

TEST_F(MenuBuild, StylesFromTheThemeAndTheFrameEntries) {
  Build(kLevels);
  CMenuEx* top = Item(mgr.GetMenu(0), 0)->GetChildMenu();
  const COLORREF text = gdi_mgr.GetColorProperty(76)->GetColor();
  // Root, drop-down and nested sub-menu are all checked, so a style applied to the top level alone
  // would fail.
  for (CMenuEx* m : {mgr.GetMenu(0), top, mgr.GetMenu(23u)}) {
    EXPECT_EQ(m->GetItemHeight(), 28);
    EXPECT_EQ(m->GetTextColor(), text);
    EXPECT_EQ(m->GetSelTextColor(), gdi_mgr.GetColorProperty(77)->GetColor());
    EXPECT_EQ(m->GetSeparateColor(), gdi_mgr.GetColorProperty(79)->GetColor());
    EXPECT_EQ(m->GetFont(), gdi_mgr.GetFontProperty(38)->GetFont());
  }
  CRect cell;
  EXPECT_TRUE(top->GetImageRect(0, cell));  // the shared image of id 41
  CMenuBar* bar = CMenuBar::GetObject();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetOffset(), CPoint(700, 5));
}

TEST_F(MenuBuild, UpdateStyleFollowsAThemeChange) {
  Build(kLevels);
  const COLORREF darkText = gdi_mgr.GetColorProperty(76)->GetColor();
  const COLORREF darkBarText = gdi_mgr.GetColorProperty(83)->GetColor();
  ui_setting_mgr.SetStyleTheme(1);
  // Choosing the theme does not change the loaded colours; LoadGdi reads them again.
  ASSERT_EQ(gdi_mgr.LoadGdi(), 1);
  const COLORREF lightText = gdi_mgr.GetColorProperty(76)->GetColor();
  // With equal colours in both themes the checks below would pass even if UpdateStyle did nothing.
  ASSERT_NE(lightText, darkText);
  // Menus keep their own copy of the colours, so the old one stays until UpdateStyle runs.
  EXPECT_EQ(mgr.GetMenu(23u)->GetTextColor(), darkText);
  mgr.UpdateStyle();
  for (CMenuEx* m : {mgr.GetMenu(0), mgr.GetMenu(20u), mgr.GetMenu(23u)}) EXPECT_EQ(m->GetTextColor(), lightText);
  EXPECT_EQ(CMenuBar::GetObject()->GetDefaultTextColor(), gdi_mgr.GetColorProperty(83)->GetColor());
  EXPECT_NE(CMenuBar::GetObject()->GetDefaultTextColor(), darkBarText);
  // ui_setting_mgr is shared between tests, so the first theme is selected again.
  ui_setting_mgr.SetStyleTheme(0);
}

TEST_F(MenuBuild, FrameEntryWithoutValueTwoGivesHeight28) {
  std::string frame = ReadFile("Setting/frame.cfg");
  const std::string entry = "popup_menu;7;0;0;28";
  // Stops here if the shipped entry changes; otherwise replace would be called with npos and
  // throw.
  ASSERT_NE(frame.find(entry), std::string::npos);
  frame.replace(frame.find(entry), entry.size(), "popup_menu;7;0;0");
  WriteFile("Setting/frame.cfg", frame);
  Build(kLevels);
  EXPECT_EQ(mgr.GetMenu(0)->GetItemHeight(), 28);
  EXPECT_EQ(mgr.GetMenu(23u)->GetItemHeight(), 28);
  // 16 is the length of the searched text. A height of 33 shows that the value is really read,
  // since 28 alone could also be the default.
  frame.replace(frame.find("popup_menu;7;0;0"), 16, "popup_menu;7;0;0;33");
  WriteFile("Setting/frame.cfg", frame);
  // The three managers are emptied in the same order as in TearDown, so that Build loads the
  // changed frame file afresh.
  mgr.Release();
  menu_data_mgr.Clear();
  gdi_mgr.Clear();
  // File 0 still holds kLevels from the first Build; the menu checked next comes from file 3.
  Build();
  EXPECT_EQ(mgr.GetMenu(3)->GetItemHeight(), 33);
}

TEST_F(MenuBuild, ThemeItemsReplacePlaceholderAndOldThemeItems) {
  Build();
  CMenuEx menu;
  ASSERT_EQ(menu.Create(), 1);
  menu.InsertMenuA(CMenuItem::New("keep", 5, -1), -1);
  CMenuMgr::AddNullMenuItem(&menu);
  for (int id : {41, 42, 43}) menu.InsertMenuA(CMenuItem::New("old", id, -1), -1);
  menu.InsertMenuA(CSeparateItem::New(), -1);
  menu.InsertMenuA(CMenuItem::New("keep2", 47, -1), -1);
  EXPECT_TRUE(CMenuMgr::IsNullMenuItem(Item(&menu, 1)));
  // GetID is unsigned, so the placeholder's id needs the cast to compare with -1.
  EXPECT_EQ(static_cast<int>(Item(&menu, 1)->GetID()), -1);
  EXPECT_FALSE(CMenuMgr::IsNullMenuItem(Item(&menu, 0)));
  EXPECT_FALSE(CMenuMgr::IsNullMenuItem(nullptr));
  CMenuMgr::LoadThemeStyleMenuItem(&menu);
  // Seven entries went in. The placeholder and the old items 41, 42 and 43 leave, and two theme
  // items are appended: 7 - 4 + 2 = 5. Item 47 stays, so it does not count as a theme item.
  ASSERT_EQ(menu.GetItemCount(), 5);
  EXPECT_STREQ(Item(&menu, 0)->GetText(), "keep");
  EXPECT_TRUE(IsSeparator(&menu, 1));
  EXPECT_EQ(Item(&menu, 2)->GetID(), 47u);
  EXPECT_STREQ(Item(&menu, 3)->GetText(), "dark");
  EXPECT_EQ(Item(&menu, 3)->GetID(), 41u);
  EXPECT_STREQ(Item(&menu, 4)->GetText(), "light");
  EXPECT_EQ(Item(&menu, 4)->GetID(), 42u);
  EXPECT_EQ(Item(&menu, 4)->GetImageIndex(), -1);
  // Items 41 and 42 from the first call are removed before being added again; without that the
  // count would be 7.
  CMenuMgr::LoadThemeStyleMenuItem(&menu);  // a second call replaces them again
  EXPECT_EQ(menu.GetItemCount(), 5);
  // This menu was created by the test and is unknown to mgr, so mgr.Release would not destroy its
  // window.
  menu.Destroy();
}

TEST_F(MenuBuild, ReleaseDestroysEveryMenuWindow) {
  Build(kLevels);
  // The handles are collected first, because after Release there are no menus left to walk.
  const std::set<HWND> windows = Windows();
  // Seven root menus, one per file, and at least three sub-menus; kLevels alone supplies two, with
  // ids 20 and 23.
  EXPECT_GE(windows.size(), 7u + 3u);
  for (HWND h : windows) EXPECT_TRUE(::IsWindow(h));
  mgr.Release();
  for (HWND h : windows) EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(mgr.GetMenu(0), nullptr);
  EXPECT_EQ(mgr.GetMenu(23u), nullptr);
  EXPECT_NE(CMenuBar::GetObject(), nullptr);  // the bar stays for its owner
  mgr.Release();                             // twice is harmless
}

// A second Init without Release builds a new set and frees the first: no menu window of the
// first set is left behind.
TEST_F(MenuBuild, SecondInitReleasesTheFirstSet) {
  Build(kLevels);
  const std::set<HWND> first = Windows();
  ASSERT_EQ(mgr.Init(), 1);
  const std::set<HWND> second = Windows();
  EXPECT_EQ(second.size(), first.size());
  size_t alive = 0;
  // The system may give a new window the handle value of a destroyed one, so a live handle counts
  // as left over only if the second set does not contain it.
  for (HWND h : first)
    if (::IsWindow(h) && !second.count(h)) ++alive;
  EXPECT_EQ(alive, 0u);
  EXPECT_NE(mgr.GetMenu(0), nullptr);
}

// Command ids and menu ids the program's parts use, by file.
struct ShippedIds {
  int file;
  std::vector<int> commands;
};

TEST_F(MenuBuild, ShippedFolderInitialisesAndCarriesEveryUsedId) {
  Build();
  // The list definitions of the same folder must load too; they are cleared at once because
  // TearDown does not do it.
  ASSERT_EQ(list_mgr.Init(), 1);
  list_mgr.Clear();
  const ShippedIds ids[] = {
      {0, {1, 2, 4, 5, 13, 14, 41, 42, 109}},
      {1, {21, 98, 99, 100}},
      {2, {1030, 1031, 1032, 1033, 1034, 1035, 1036, 1037, 1038, 1039}},
      {3, {3, 6, 7, 8, 9, 10, 11, 12, 17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 37, 38, 40, 108}},
      {4, {39, 103, 104}},
      {5, {33, 34, 35, 36}},
      {6, {101, 102, 105, 106, 107}},
  };
  for (const ShippedIds& f : ids)
    for (int id : f.commands) {
      const CMenuItemData* d = mgr.GetMenuItemData(f.file, id);
      // An ASSERT, since the next lines dereference d; the message names the missing file and id.
      ASSERT_NE(d, nullptr) << "file " << f.file << " id " << id;
      EXPECT_FALSE(d->GetMenuText().IsEmpty()) << id;
      EXPECT_TRUE(menu_data_mgr.GetMenu(f.file)->IsMenuValid(id)) << id;
    }
  // The template queries name their server queries.
  for (int id : {22, 32, 108}) EXPECT_FALSE(mgr.GetMenuItemData(3, id)->GetQueryId().IsEmpty()) << id;
  // Menu ids: themes, quote servers, indicators, price types, chart context menu.
  for (UINT id : {0u, 1u, 2u, 3u, 4u}) EXPECT_NE(mgr.GetMenu(id), nullptr) << id;
  // 3u and 0u are menu ids here, whereas the loop below passes an int and so gets the root menus
  // by file index.
  EXPECT_EQ(Item(mgr.GetMenu(3u), 0)->GetID(), 33u);
  EXPECT_EQ(Item(mgr.GetMenu(0u), 0)->GetID(), 41u);
  // The menu bar takes the first item of the root menus 0 to 4, each with its drop-down.
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(mgr.GetMenu(i)->GetItemCount(), 1) << i;
    EXPECT_NE(Item(mgr.GetMenu(i), 0)->GetChildMenu(), nullptr) << i;
  }
}

// The message window of the demonstration: opens the sub-menu's first item with a click once
// it shows and records the chosen items.
struct ClickHost : host_test::Host {
  CMenuEx* root = nullptr;
  std::vector<CMenuItem*> commands;
  ClickHost() : Host(100, 100, 400, 300) { SetWindowLongPtrA(hwnd, GWLP_WNDPROC, (LONG_PTR)&MsgProc); }
  static LRESULT CALLBACK MsgProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = (ClickHost*)GetWindowLongPtrA(h, GWLP_USERDATA);
    // The root menu sends the same message when it opens; without this comparison the click would
    // be aimed before the sub-menu exists.
    if (self && m == CMenuEx::sm_uMsgMenuShow && (CMenuEx*)w != self->root) {
      // The sub-menu opens right of the root's item, its first item level with it.
      CRect r;
      self->root->GetItemRect(self->root->GetItem(0), r);
      ::ClientToScreen(self->root->GetSafeHwnd(), &r.TopLeft());
      ::ClientToScreen(self->root->GetSafeHwnd(), &r.BottomRight());
      // 60 pixels past the item's right edge lies inside the sub-menu, and half an item height
      // down is the middle of its first item: 14 pixels for a height of 28.
      const int x = r.right + 60, y = r.top + ((CMenuEx*)w)->GetItemHeight() / 2;
      plat::headless::move(x, y);
      plat::headless::button(x, y, 0, true);
      plat::headless::button(x, y, 0, false);
    }
    if (self && m == CMenuEx::sm_uMsgMenuCommand) self->commands.push_back((CMenuItem*)w);
    return Proc(h, m, w, l);
  }
};

TEST_F(MenuBuild, RootMenuOfFileZeroDeliversTheClickedCommand) {
  Build();
  ClickHost host;
  // Must be set before the menu is tracked, because MsgProc compares against root and dereferences
  // it.
  host.root = mgr.GetMenu(0);
  plat::headless::leave_screen();
  ::SetActiveWindow(host.hwnd);
  ::SetFocus(host.hwnd);
  plat::headless::pump();
  // Items are 28 high from y = 141: the root's single item "系统" opens on arrival.
  plat::headless::move(150, 150);
  // The menu opens below the rectangle's bottom edge at 140, so the pointer placed at (150, 150)
  // is already over the first item.
  host.root->TrackPopupMenu(em_menu_below, CRect(120, 120, 200, 140), host.hwnd, nullptr, host.hwnd);
  plat::headless::pump();
  // Exactly one command: opening the sub-menu must not count as a choice, and the click must not
  // be delivered twice.
  ASSERT_EQ(host.commands.size(), 1u);
  // Follows the definitions along the same path as the click: the root's first item, then the
  // first entry of its sub-menu.
  const CMenuItemData* first = menu_data_mgr.GetMenu(0)->GetRootItemData()->GetChildren()[0]->GetChildren()[0];
  EXPECT_EQ(static_cast<int>(host.commands[0]->GetID()), first->GetId());
  EXPECT_EQ(host.commands[0]->GetID(), 2u);
  EXPECT_STREQ(host.commands[0]->GetText(), first->GetMenuText().GetString());
}

}  // namespace
