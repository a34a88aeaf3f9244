// The shipped setting files the main dialog's menus and the customer-service pane read.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "AppCfg.h"
#include "start_fixture.h"

namespace {

using namespace app_test;

const fs::path kSetting = fs::path(ZY_SOURCE_DIR) / "bundle" / "Setting";

struct MenuFile {
  std::set<int> commands;  // the items' "id"
  std::set<int> menus;     // the sub-menus' "menu_id"
};

MenuFile ReadMenu(const char* name) {
  const std::string text = Slurp(kSetting / "Menu" / name);
  MenuFile m;
  const std::regex item("<item id=\"([0-9]+)\""), menu("menu_id=\"([0-9]+)\"");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator(); ++it)
    m.commands.insert(std::stoi((*it)[1]));
  for (auto it = std::sregex_iterator(text.begin(), text.end(), menu); it != std::sregex_iterator(); ++it)
    m.menus.insert(std::stoi((*it)[1]));
  return m;
}

// Every command the main dialog handles or asks the state of is in the file that shows it.
TEST(ShippedMenus, HoldTheMainDialogsCommands) {
  struct Case {
    const char* file;
    std::vector<int> commands;
    std::vector<int> menus;
  };
  std::vector<int> periods;
  for (int id = 1030; id <= 1039; ++id) periods.push_back(id);
  std::vector<int> chart = periods;
  chart.insert(chart.end(), {98, 100, 101, 102});
  const Case cases[] = {
      {"menu_system.xml", {1, 2, 14, 41, 42, 109}, {0}},  // 109: the exit
      {"menu_quote.xml", {98, 99, 100, 21}, {1}},
      {"menu_analysis.xml", periods, {}},
      {"menu_chart.xml", chart, {}},
      {"menu_help.xml", {103, 104, 39}, {}},
      {"menu_trade.xml", {3}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const MenuFile m = ReadMenu(c.file);
    for (int id : c.commands) EXPECT_TRUE(m.commands.count(id)) << id;
    for (int id : c.menus) EXPECT_TRUE(m.menus.count(id)) << "menu_id " << id;
  }
  // the custom period's text (GBK)
  EXPECT_NE(Slurp(kSetting / "Menu" / "menu_analysis.xml").find("id=\"1039\" menu_name=\"自定义周期\""),
            std::string::npos);
  // no file gives the exit command 0 an item of its own
  for (const char* f : {"menu_system.xml", "menu_quote.xml", "menu_help.xml", "menu_trade.xml"})
    EXPECT_FALSE(ReadMenu(f).commands.count(0)) << f;
}

TEST(ShippedOther, ItemOneNamesTheCustomerServicePage) {
  CAppCfgMgr mgr;
  mgr.Load(kSetting.string() + "/");
  COtherCfg* usage = mgr.GetOtherCfg(0);
  COtherCfg* service = mgr.GetOtherCfg(1);
  ASSERT_NE(usage, nullptr);
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(usage->GetAttrib("svr_addr", "x"), "");
  EXPECT_EQ(service->GetAttrib("url", ""), "http://127.0.0.1:19130/kefu");
}

}  // namespace
