// Menu definitions read from the seven menu files: one fixture folder per case.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "MenuDataMgr.h"
#include "theme_fixture.h"

using namespace ZYNS;
namespace fs = std::filesystem;

namespace {

// Loads a CMenuDataMgr from menu files written to disk, then checks what Init returns, the error
// type, and the item trees and id lookups left behind. WriteMenus lays the files down under the
// names that name_mgr gives for group 2, and Init then reads them by index. The table cases share
// one manager and one folder, so each ends with Clear; without it the next Init would return 0.
// When a file fails to load, the error type is its index, the files before it stay loaded and the
// later ones have no root.
const char kPlain[] = "<menu><item id='1' menu_name='x'/></menu>";

class MenuFiles : public zytheme::ThemeFolder {
 protected:
  void TearDown() override {
    // Clears the manager before the base fixture tears down the folder its files came from.
    mgr.Clear();
    ThemeFolder::TearDown();
  }
  // Writes all seven files: the plain one unless the case names the index.
  void WriteMenus(const std::map<int, std::string>& files) {
    for (int i = 0; i < MENU_CFG_FILE_COUNT; ++i) {
      const std::string rel = std::string("Setting/Menu/") + name_mgr.GetName(2, i);
      // An index absent from the map gets kPlain, which overwrites whatever the previous case left
      // in the shared folder. The text "-" removes the file instead, so {3, "-"} leaves indexes 0
      // to 2 and 4 to 6 on disk.
      auto it = files.find(i);
      if (it == files.end())
        WriteFile(rel, kPlain);
      else if (it->second == "-")
        fs::remove(dir / rel);
      else
        WriteFile(rel, it->second);
    }
  }
  CMenuDataMgr mgr;
};

struct FileCase {
  const char* name;
  std::map<int, std::string> files;
  int result;
  // Zero goes with success and also with a failure in file 0, so result is what tells the two
  // apart.
  DWORD error;
  std::function<void(CMenuDataMgr&)> check;
};

TEST_F(MenuFiles, CasesTable) {
  const FileCase cases[] = {
      {"item after a non-item sibling",
       {{0, "<menu><item id='1' menu_name='a'/><sep/><item id='2' menu_name='b'/></menu>"},
        {1, "<menu><item id='3' menu_name='p'><x/><item id='4' menu_name='q'/></item><item id='5'/></menu>"}},
       1, 0,
       [](CMenuDataMgr& m) {
         // Reading of a level stops at the first element that is not an item: <sep/> hides item 2,
         // so the root has one child.
         EXPECT_EQ(m.GetMenu(0)->GetRootItemData()->GetChildren().size(), 1u);
         EXPECT_EQ(m.GetMenu(0)->GetMenuItemData(2), nullptr);
         // The stop applies to one level at a time. Inside item 3 the <x/> hides item 4, while the
         // outer level carries on and still reads item 5.
         EXPECT_TRUE(m.GetMenu(1)->GetMenuItemData(3)->GetChildren().empty());
         EXPECT_EQ(m.GetMenu(1)->GetMenuItemData(4), nullptr);
         EXPECT_NE(m.GetMenu(1)->GetMenuItemData(5), nullptr);
       }},
      {"show 0 with children",
       {{0, "<menu><item id='7' menu_name='h' show='0' menu_id='9'><item id='8' menu_name='c'/></item></menu>"}}, 1, 0,
       [](CMenuDataMgr& m) {
         const CMenuData* d = m.GetMenu(0);
         EXPECT_FALSE(d->GetMenuItemData(7)->IsShow());
         EXPECT_FALSE(d->IsMenuValid(7));
         // Hiding is not inherited: item 8 stays valid under its hidden parent 7.
         EXPECT_TRUE(d->IsMenuValid(8));
         EXPECT_EQ(d->GetMenuItemData(8)->GetParent(), d->GetMenuItemData(7));
       }},
      {"duplicate id: the later item",
       {{0, "<menu><item id='8' menu_name='first'/><item id='8' menu_name='second'/><item menu_name='n1'/>"
            "<item menu_name='n2'/></menu>"}},
       1, 0,
       [](CMenuDataMgr& m) {
         const CMenuData* d = m.GetMenu(0);
         EXPECT_STREQ(d->GetMenuItemData(8)->GetMenuText().GetString(), "second");
         // The tree keeps both items with id 8, so four children remain although the id lookup
         // finds just the second.
         EXPECT_EQ(d->GetRootItemData()->GetChildren().size(), 4u);
         // Items without an id get -1, which is 0xFFFFFFFF as a key, so n1 and n2 collide and n2
         // wins.
         EXPECT_STREQ(d->GetMenuItemData(0xFFFFFFFF)->GetMenuText().GetString(), "n2");
         // One entry per distinct key: 8 and 0xFFFFFFFF.
         EXPECT_EQ(d->GetOrderMenuInfo().size(), 2u);
       }},
      {"id 0 is not in the map",
       {{0, "<menu><item id='0' menu_name='zero'/><item id='1' menu_name='one'/></menu>"}}, 1, 0,
       [](CMenuDataMgr& m) {
         EXPECT_EQ(m.GetMenu(0)->GetMenuItemData(0), nullptr);
         EXPECT_EQ(m.GetMenu(0)->GetOrderMenuInfo().size(), 1u);
         // The item with id 0 stays in the tree; it is absent from the lookup and from the order
         // list.
         EXPECT_EQ(m.GetMenu(0)->GetRootItemData()->GetChildren().size(), 2u);
       }},
      {"root MENU accepted", {{2, "<MENU><ITEM id='1' menu_name='x'/></MENU>"}}, 1, 0,
       [](CMenuDataMgr& m) { EXPECT_NE(m.GetMenu(2)->GetMenuItemData(1), nullptr); }},
      {"root menus refused", {{5, "<menus><item id='1' menu_name='x'/></menus>"}}, 0, 5,
       [](CMenuDataMgr& m) {
         EXPECT_NE(m.GetMenu(4)->GetRootItemData(), nullptr);
         EXPECT_EQ(m.GetMenu(5)->GetRootItemData(), nullptr);
         // File 6 is valid on disk, but loading stopped at index 5.
         EXPECT_EQ(m.GetMenu(6)->GetRootItemData(), nullptr);
       }},
      {"missing fourth file", {{3, "-"}}, 0, 3,
       [](CMenuDataMgr& m) {
         EXPECT_NE(m.GetMenu(2)->GetMenuItemData(1), nullptr);
         // The menu objects exist from the failing index on, but they have no root and an empty
         // order list.
         for (int i = 3; i < MENU_CFG_FILE_COUNT; ++i) {
           EXPECT_EQ(m.GetMenu(i)->GetRootItemData(), nullptr) << i;
           EXPECT_TRUE(m.GetMenu(i)->GetOrderMenuInfo().empty()) << i;
         }
       }},
      {"malformed first file", {{0, "<menu><item id='1'></menu>"}}, 0, 0,
       [](CMenuDataMgr& m) { EXPECT_EQ(m.GetMenu(1)->GetRootItemData(), nullptr); }},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteMenus(c.files);
    EXPECT_EQ(mgr.Init(), c.result);
    EXPECT_EQ(mgr.GetLastError()->type, c.error);
    c.check(mgr);
    mgr.Clear();
  }
}

TEST_F(MenuFiles, AttributesParseAndDefault) {
  WriteMenus({{0,
               "<menu>"
               "<item/>"
               "<item ID='12abc' Menu_Id='5x' IMAGE='x' short_cut='Ctrl+A' menu_name='打开(&amp;o)' query_id=' Q '"
               " show='2' mode_create='1' other='z'/>"
               "<item id='abc' menu_id='' image='' short_cut='' show='1' mode_create='yes'/>"
               "<item id='-3' menu_id='4294967294' image='7'/>"
               "</menu>"}});
  ASSERT_EQ(mgr.Init(), 1);
  const auto& items = mgr.GetMenu(0)->GetRootItemData()->GetChildren();
  // Must stop the test on a mismatch, because the loop below indexes the four entries of want by
  // the same i.
  ASSERT_EQ(items.size(), 4u);
  struct Want {
    // Leading digits are taken, so '12abc' gives 12; 'abc' has none and gives 0, while an absent
    // id gives -1.
    int id;
    // Absent and empty both give 0xFFFFFFFF, but 'x' gives 0. The value 4294967294 exceeds a
    // signed int and still arrives whole as 0xFFFFFFFE.
    UINT menu_id, image;
    const char *text, *query, *shortcut;
    // show is TRUE when absent or '1' and FALSE for '2'; mode_create is TRUE for '1' and FALSE for
    // 'yes' or when absent.
    BOOL show, mode;
  } want[] = {
      {-1, 0xFFFFFFFF, 0xFFFFFFFF, "", "", "", TRUE, FALSE},
      {12, 5, 0, "打开(&o)", " Q ", "Ctrl+A", FALSE, TRUE},
      {0, 0xFFFFFFFF, 0xFFFFFFFF, "", "", "", TRUE, FALSE},
      {-3, 0xFFFFFFFE, 7, "", "", "", TRUE, FALSE},
  };
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    const CMenuItemData* d = items[i];
    EXPECT_EQ(d->GetId(), want[i].id);
    EXPECT_EQ(d->GetMenuId(), want[i].menu_id);
    EXPECT_EQ(d->GetImage(), want[i].image);
    EXPECT_STREQ(d->GetMenuText().GetString(), want[i].text);
    EXPECT_STREQ(d->GetQueryId().GetString(), want[i].query);
    EXPECT_STREQ(d->GetShortCut().GetString(), want[i].shortcut);
    EXPECT_EQ(d->IsShow(), want[i].show);
    EXPECT_EQ(d->IsModeCreate(), want[i].mode);
    EXPECT_EQ(d->GetParent(), mgr.GetMenu(0)->GetRootItemData());
  }
  // The caption keeps the bytes read (GBK), and the unsigned key of -3 finds its item.
  EXPECT_EQ(mgr.GetMenu(0)->GetMenuItemData(static_cast<UINT>(-3)), items[3]);
  EXPECT_EQ(mgr.GetMenu(0)->GetMenuItemData(12), items[1]);
}

TEST_F(MenuFiles, SecondInitRefusedUntilClear) {
  WriteMenus({});
  ASSERT_EQ(mgr.Init(), 1);
  EXPECT_EQ(mgr.Init(), 0);
  // The refused call leaves the loaded data untouched.
  EXPECT_NE(mgr.GetMenu(6)->GetMenuItemData(1), nullptr);
  mgr.Clear();
  // After Clear the menu pointer itself is null, unlike a failed file load, where the object
  // remains without a root.
  EXPECT_EQ(mgr.GetMenu(0), nullptr);
  EXPECT_EQ(mgr.Init(), 1);
  EXPECT_EQ(mgr.GetMenu(7), nullptr);
  EXPECT_EQ(mgr.GetMenu(-1), nullptr);
}

TEST_F(MenuFiles, ShortNameGroupFailsAtTheFirstMissingName) {
  // Group 2 has five names for seven files. They fill indexes 0 to 4, so index 5 is the first
  // without a name and becomes the error type; no menu object is left, not even for the named
  // files.
  WriteFile("Setting/NameConvert.cfg",
            "[名词转换]\n主题;0;dark;light\n语言;1;chs.ini;eng.ini\n菜单;2;a.xml;b.xml;c.xml;d.xml;e.xml\n");
  Reinit();
  EXPECT_EQ(mgr.Init(), 0);
  EXPECT_EQ(mgr.GetLastError()->type, 5u);
  EXPECT_EQ(mgr.GetMenu(0), nullptr);
}

}  // namespace
