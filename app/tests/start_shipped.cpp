// What the program folder ships for the main program, and the generator that writes it.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "AppCfg.h"
#include "start_fixture.h"

namespace {

using namespace app_test;

// The committed files in the source tree, not the built folder in ZY_DIST_DIR.
const fs::path kBundle = fs::path(ZY_SOURCE_DIR) / "bundle";

TEST(ShippedFiles, QuoteServerListNamesTwoLocalServers) {
  CAppCfgMgr mgr;
  ASSERT_TRUE(mgr.Load((kBundle / "Setting").string() + "/"));
  CServerCfg* list = mgr.GetServerCfg();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->get_name(), "行情服务器");
  EXPECT_EQ(list->GetSel(), -1);
  EXPECT_TRUE(list->IsAutoSwitch());
  ASSERT_EQ(list->GetCount(), 2);
  const struct {
    int id;
    const char* name;
    WORD port;
  } want[] = {{0, "行情服务一", 18601}, {1, "行情服务二", 18602}};
  // Looks servers up by id, so their order in the list does not matter; the count of 2 above
  // excludes extra entries.
  for (const auto& w : want) {
    CServerInfo* s = list->GetServerById(w.id);
    ASSERT_NE(s, nullptr) << w.id;
    EXPECT_EQ(s->get_name(), w.name);
    EXPECT_EQ(s->GetAddr(), "127.0.0.1");
    EXPECT_EQ(s->GetPort(), w.port);
  }
  COtherCfg* usage = mgr.GetOtherCfg(0);
  ASSERT_NE(usage, nullptr);
  // The default "x" tells an empty attribute from a missing one, which would return "x". An empty
  // address is what keeps usage reports from being sent.
  EXPECT_EQ(usage->GetAttrib("svr_addr", "x"), "");
  EXPECT_EQ(usage->GetAttrib("timeout", ""), "30");
}

TEST(ShippedFiles, MainWindowRecordsAndNavigationTabs) {
  const std::string frame = Slurp(kBundle / "Setting" / "frame.cfg");
  EXPECT_NE(frame.find("main_window;18;40;100;30\r\n"), std::string::npos);
  pugi::xml_document popup;
  ASSERT_TRUE(popup.load_file((kBundle / "Setting" / "FrameCfg" / "popup_window_info.xml").c_str()));
  // The records are looked up directly under the document, without a root element around them. If
  // none matched, pugixml would return an empty node whose attributes read as "", and the
  // comparisons below would fail.
  pugi::xml_node rec = popup.find_child_by_attribute("item", "id", "0");
  EXPECT_STREQ(rec.attribute("name").value(), "main_window");
  EXPECT_STREQ(rec.attribute("rect").value(), "-1,-1,-1,-1");
  EXPECT_TRUE(fs::exists(kBundle / "Res" / "main_frame.ico"));

  pugi::xml_document tabs;
  ASSERT_TRUE(tabs.load_file((kBundle / "Setting" / "FrameCfg" / "tab.xml").c_str()));
  pugi::xml_node nav = tabs.find_child_by_attribute("tab", "id", "0");
  ASSERT_TRUE(nav);
  // item id -> pane number ("param")
  const std::vector<std::pair<int, int>> want = {{0, 3}, {3, 0}, {4, 0}, {5, 4}, {1, 2}, {2, 5}};
  // Filled in file order, so moving a tab fails the comparison even when every id keeps its pane:
  // id 5 must come fourth, with pane 4.
  std::vector<std::pair<int, int>> got;
  for (pugi::xml_node item : nav.children("item")) got.emplace_back(item.attribute("id").as_int(), item.attribute("param").as_int());
  EXPECT_EQ(got, want);
  EXPECT_STREQ(nav.find_child_by_attribute("item", "id", "2").attribute("size").value(), "900,800");
  EXPECT_STREQ(nav.find_child_by_attribute("item", "id", "0").attribute("hover").value(), "1");
}

TEST(ShippedFiles, Patchel2FromACopyFindsNoUpdateServer) {
  const std::string ini = Slurp(kBundle / "Update.ini");
  EXPECT_NE(ini.find("[Update]\r\nVERSION="), std::string::npos);
  EXPECT_NE(ini.find("\r\nIP=\r\n"), std::string::npos);
  fs::path dir = zytest::make_temp_dir("app_patchel2");
  // The programs run beside their own copy of Update.ini, taken from the built folder, whereas the
  // text checks above read the source tree.
  for (const char* f : {"Patchel2", "Patchel1", "Update.ini"}) fs::copy_file(fs::path(ZY_DIST_DIR) / f, dir / f);
  Child child(dir / "Patchel2", {"UPDATE"}, dir / "out.txt");
  ChildResult r = child.Wait();
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.find("Patchel2: no update server"), std::string::npos) << r.out;
  zytest::remove_temp_dir(dir);
}

TEST(ShippedFiles, GeneratorGivesTheCommittedFiles) {
  fs::path dir = zytest::make_temp_dir("app_generator");
  fs::create_directories(dir / "bundle");
  // Only the tools are copied, so whatever else lies in this bundle after the run was written by
  // the generator.
  fs::copy(kBundle / "tools", dir / "bundle" / "tools", fs::copy_options::recursive);
  const std::string cmd = "python3 '" + (dir / "bundle" / "tools" / "make_theme.py").string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  int compared = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir / "bundle")) {
    if (!e.is_regular_file()) continue;
    const fs::path rel = fs::relative(e.path(), dir / "bundle");
    // The tools were copied, not generated; comparing them would prove nothing and would raise the
    // count.
    if (*rel.begin() == "tools") continue;
    EXPECT_EQ(Slurp(e.path()), Slurp(kBundle / rel)) << rel;
    ++compared;
  }
  // Without this lower bound, a generator that wrote nothing would pass, as the loop would have
  // nothing to compare.
  EXPECT_GT(compared, 100);
  // The loop visits just the files that were generated, so one the generator stopped writing would
  // go unnoticed there. These four are required by name.
  for (const char* f : {"Update.ini", "Setting/Other.xml", "Setting/FileClear.ini", "Setting/FrameCfg/tab.xml"})
    EXPECT_TRUE(fs::exists(dir / "bundle" / f)) << f;
  zytest::remove_temp_dir(dir);
}

}  // namespace
