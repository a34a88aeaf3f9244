// The main dialog's answers to the owner-drawn menus, in-process over a copy of the shipped
// settings under the headless display.
#include <gtest/gtest.h>
#include <plat/paths.h>
#include <plat/userheadless.h>

#include "AppCfg.h"
#include "GDIMgr.h"
#include "KWTR.h"
#include "KWTRDlg.h"
#include "MainTabWnd.h"
#include "MenuEx.h"
#include "MenuItem.h"
#include "MenuMgr.h"
#include "NameMgr.h"
#include "TradeImports.h"
#include "protocol/TradeModule.h"
#include "UISettingMgr.h"
#include "host_fixture.h"
#include "protocol/GlobalMsg.h"
#include "shipped_folder.h"
#include "start_fixture.h"

namespace {

using namespace app_test;
namespace hl = plat::headless;

class MainMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ShippedFolder("app_menus");
    ZYNS::RegisterGlobalMessages();
    ASSERT_NO_FATAL_FAILURE(LoadShippedTheme(dir));
    ASSERT_EQ(InitZYTradeDll(), 1);  // the trade tab asks for the login
    dlg = new CKWTRDlg(nullptr);
    ASSERT_TRUE(dlg->Create(CKWTRDlg::IDD, nullptr));
    dlg->ShowWindow(SW_SHOW);
    hl::pump();
  }
  void TearDown() override {
    if (dlg && ::IsWindow(dlg->m_hWnd)) dlg->DestroyWindow();
    delete dlg;
    ReleaseZYTradeDll();
    theApp.ResetLoginKind();
    delete app_cfg_mgr;
    app_cfg_mgr = nullptr;
    ZYNS::gdi_mgr.Clear();
    zytest::remove_temp_dir(dir);
  }
  void UseServers(const std::string& xml) {
    WriteFile(dir / "Setting" / "quote_server.xml", xml);
    delete app_cfg_mgr;
    app_cfg_mgr = new CAppCfgMgr;
    app_cfg_mgr->Load(dir.string() + "/Setting/");
  }
  static void Add(ZYNS::CMenuEx& menu, const char* text, unsigned long id) {
    menu.InsertMenuA(ZYNS::CMenuItem::New(text, id, -1), -1);
  }
  static std::vector<std::pair<unsigned long, std::string>> Items(ZYNS::CMenuEx& menu) {
    std::vector<std::pair<unsigned long, std::string>> out;
    for (int i = 0; i < menu.GetItemCount(); ++i)
      if (auto* item = dynamic_cast<ZYNS::CMenuItem*>(menu.GetItem(i))) out.push_back({item->GetID(), item->GetText()});
    return out;
  }
  void Show(ZYNS::CMenuEx& menu) {
    dlg->SendMessage(ZYNS::CMenuEx::sm_uMsgMenuShow, reinterpret_cast<WPARAM>(&menu), 0);
  }
  void State(ZYNS::CMenuItem& item) {
    dlg->SendMessage(ZYNS::CMenuEx::sm_uMsgMenuItemState, reinterpret_cast<WPARAM>(&item), 0);
  }
  void Command(ZYNS::CMenuItem* item) {
    dlg->SendMessage(ZYNS::CMenuEx::sm_uMsgMenuCommand, reinterpret_cast<WPARAM>(item), 0);
  }
  int SelectedItem() {
    ZYNS::CTabPage* page = dlg->GetTabBar()->GetLabel()->GetSelPage();
    auto* item = page ? reinterpret_cast<const ZYNS::CLabelItemCfgInfo*>(page->GetData()) : nullptr;
    return item ? item->get_id() : -1;
  }
  fs::path dir;
  CKWTRDlg* dlg = nullptr;
};

const char kThreeServers[] =
    "<list id=\"0\" name=\"行情服务器\" sel=\"1\" auto_swith=\"1\">"
    "<server id=\"0\" name=\"一\" addr=\"127.0.0.1\" port=\"1\"/>"
    "<server id=\"1\" name=\"二\" addr=\"127.0.0.1\" port=\"2\"/>"
    "<server id=\"2\" name=\"三\" addr=\"127.0.0.1\" port=\"3\"/></list>";

TEST_F(MainMenus, RefusedCommandsAreRemovedAndOthersStay) {
  ZYNS::CMenuEx menu;
  menu.SetMenuId(7);
  ASSERT_EQ(IsMenuPrivilegeVaild(108), 0);  // no customer logged in: 108 refused
  ASSERT_EQ(IsMenuPrivilegeVaild(3), 1);
  Add(menu, "a", 108);
  Add(menu, "b", 3);
  Add(menu, "c", 108);
  Add(menu, "d", 4);
  Show(menu);
  const std::vector<std::pair<unsigned long, std::string>> want{{3, "b"}, {4, "d"}};
  EXPECT_EQ(Items(menu), want);
}

TEST_F(MainMenus, ServerMenuListsTheServersInOrder) {
  UseServers(kThreeServers);
  ZYNS::CMenuEx menu;
  menu.SetMenuId(1);
  Add(menu, "old", 47);  // an item of an earlier showing and a placeholder go
  ZYNS::CMenuMgr::AddNullMenuItem(&menu);
  Add(menu, "keep", 98);
  Show(menu);
  const std::vector<std::pair<unsigned long, std::string>> want{{98, "keep"}, {47, "一"}, {48, "二"}, {49, "三"}};
  EXPECT_EQ(Items(menu), want);
  // no quote connection: no check mark, on the chosen server neither
  for (int i = 0; i < menu.GetItemCount(); ++i) EXPECT_EQ(dynamic_cast<ZYNS::CMenuItem*>(menu.GetItem(i))->IsOk(), 0);
  // shown again: the same items, not twice
  Show(menu);
  EXPECT_EQ(Items(menu), want);
}

TEST_F(MainMenus, EmptyOrMissingServerListGivesOnePlaceholder) {
  for (const char* xml : {"<list id=\"0\" sel=\"-1\"/>", ""}) {
    SCOPED_TRACE(xml);
    if (*xml)
      UseServers(xml);
    else {
      delete app_cfg_mgr;
      app_cfg_mgr = nullptr;
    }
    ZYNS::CMenuEx menu;
    menu.SetMenuId(1);
    Add(menu, "old", 50);
    Show(menu);
    ASSERT_EQ(menu.GetItemCount(), 1);
    EXPECT_TRUE(ZYNS::CMenuMgr::IsNullMenuItem(dynamic_cast<ZYNS::CMenuItem*>(menu.GetItem(0))));
  }
}

TEST_F(MainMenus, ThemeMenuGetsTheThemeItems) {
  ZYNS::CMenuEx menu;
  menu.SetMenuId(0);
  Add(menu, "stale", 43);
  Show(menu);
  const auto items = Items(menu);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], (std::pair<unsigned long, std::string>{41, "dark"}));
  EXPECT_EQ(items[1], (std::pair<unsigned long, std::string>{42, "light"}));
}

TEST_F(MainMenus, ItemStatesWithoutATradeMainWindow) {
  ASSERT_EQ(GetTradeMain(), nullptr);
  const int theme = ZYNS::ui_setting_mgr.GetStyleTheme();
  struct Case {
    unsigned long id;
    int disabled;  // -1: not touched
    int ok;        // -1: not touched
  };
  const Case cases[] = {
      {1, 1, -1},           {2, 1, -1},   {14, 1, -1},  {3, 0, -1},   {41, -1, theme == 0},
      {42, -1, theme == 1}, {101, 1, -1}, {102, 1, -1}, {98, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    for (int start : {0, 1}) {
      ZYNS::CMenuItem item("x", c.id, -1);
      item.Disable(start);
      item.SetOk(start);
      State(item);
      EXPECT_EQ(item.IsDisable(), c.disabled == -1 ? start : c.disabled);
      EXPECT_EQ(item.IsOk(), c.ok == -1 ? start : c.ok);
    }
  }
}

TEST_F(MainMenus, Commands) {
  MSG m;
  while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  Command(nullptr);
  ZYNS::CMenuItem none("x", static_cast<unsigned long>(-1), -1);
  Command(&none);
  EXPECT_FALSE(::PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_EQ(SelectedItem(), 3);
  // 3 selects the trade tab, which asks for the trading login; cancelled, tab 3 is selected again
  bool login_shown = false;
  host_test::Script script({
      {[&] { return GetLoginWnd() && ::IsWindowVisible(GetLoginWnd()); },
       [&] {
         login_shown = true;
         ::PostMessage(GetLoginWnd(), WM_CLOSE, 0, 0);
       }},
  });
  ZYNS::CMenuItem open_trade("x", 3, -1);
  Command(&open_trade);
  EXPECT_TRUE(login_shown);
  EXPECT_EQ(SelectedItem(), 3);
  EXPECT_EQ(dlg->GetCurTabItem(), 3);
  // 0 and the shipped exit command 109 post WM_CLOSE
  for (unsigned long id : {0ul, 109ul}) {
    ZYNS::CMenuItem exit("x", id, -1);
    Command(&exit);
    EXPECT_TRUE(::PeekMessage(&m, dlg->m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE)) << id;
  }
  // a server item: WM_USER + 1 with its index to the main window
  ZYNS::CMenuItem server("x", 49, -1);
  Command(&server);
  ASSERT_TRUE(::PeekMessage(&m, dlg->m_hWnd, WM_USER + 1, WM_USER + 1, PM_REMOVE));
  EXPECT_EQ(m.wParam, 2u);
  // 1040..1049 do nothing
  ZYNS::CMenuItem period("x", 1045, -1);
  Command(&period);
  EXPECT_EQ(SelectedItem(), 3);
  // the theme in use: nothing; the other: switched. The quote page goes first: a theme switch
  // frees the theme's records that a live page's layout still points at.
  dlg->DestroyPane(0);
  const int theme = ZYNS::ui_setting_mgr.GetStyleTheme();
  ZYNS::CMenuItem same("x", 41 + theme, -1), other("x", 41 + (1 - theme), -1);
  Command(&same);
  EXPECT_EQ(ZYNS::ui_setting_mgr.GetStyleTheme(), theme);
  Command(&other);
  EXPECT_EQ(ZYNS::ui_setting_mgr.GetStyleTheme(), 1 - theme);
}

}  // namespace
