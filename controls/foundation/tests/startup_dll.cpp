// InitZYControlsDll and ReleaseZYControlsDll in child processes started from temporary
// copies of the program folder: the whole start, a second start, release and restart, and
// the failure table (one file removed per copy, the step's box answered by Enter).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes an edit step that overwrites one file below the folder it is given. The lambda keeps the
// bare pointers, so pass string literals or other text that outlives the call.
std::function<void(const fs::path&)> Write(const char* rel, const char* text) {
  return [rel, text](const fs::path& d) { std::ofstream(d / rel, std::ios::binary) << text; };
}

// Builds a program folder under /tmp for each test and runs the child from it. The child edits and
// rewrites settings, so Setting is a real copy and the shipped folder stays unchanged.
class StartupFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char tmpl[] = "/tmp/zystartup.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    const fs::path dist(ZY_DIST_DIR);
    for (const auto& e : fs::directory_iterator(dist))
      if (e.path().extension() == ".so") fs::create_symlink(e.path(), dir / e.path().filename());
    fs::copy(dist / "Setting", dir / "Setting", fs::copy_options::recursive);
    fs::copy(dist / "Res", dir / "Res", fs::copy_options::recursive);
    // the program itself is a copy: its own folder is where the settings are looked for
    fs::copy_file(fs::path(ZY_TEST_BIN_DIR) / "zyctl_startup_child", dir / "zyctl_startup_child");
  }
  void TearDown() override {
    // With an error code remove_all does not throw, so a failed clean-up does not fail the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Runs the child headless and turns its key=value lines into a map, adding the exit code under
  // "exit". Lines without '=' are ignored. If the child cannot be launched the map is empty, and
  // the expected "0" for "exit" then fails.
  std::map<std::string, std::string> Run(const std::string& mode) {
    std::map<std::string, std::string> out;
    std::string cmd = "ZY_HEADLESS=1 '" + (dir / "zyctl_startup_child").string() + "' " + mode + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char line[1024];
    while (fgets(line, sizeof line, p)) {
      std::string s(line);
      while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
      // Splits at the first '=' only, so "box=a=b" gives key "box" and value "a=b".
      size_t eq = s.find('=');
      if (eq != std::string::npos) out[s.substr(0, eq)] = s.substr(eq + 1);
    }
    int status = pclose(p);
    // -1 stands for a child that did not exit normally, for example one ended by a signal.
    out["exit"] = std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return out;
  }
  fs::path dir;
};

TEST_F(StartupFolder, StartsOnceReleasesAndStartsAgain) {
  auto r = Run("full");
  EXPECT_EQ(r["exit"], "0");
  // A key the child never printed reads as an empty string, so a child that stops early fails on
  // every key it did not reach.
  for (const char* key : {"handle_before", "init", "handle_own", "ids_nonzero", "theme", "menus", "menu_bar", "menu_data_again", "tips", "hook_key", "list1",
                          "job", "init2", "color_kept", "ids_same", "popup_written", "released", "init3",
                          "ids_again", "handle_kept", "list1_again", "menus_again"})
    EXPECT_EQ(r[key], "1") << key;
}

// Every case expects init to be 0 and a box with the given text. Only the two list cases expect
// menus, tips window and hook to be working all the same. The colour case removes both themes'
// files, so it does not depend on which one is active.
TEST_F(StartupFolder, FailureTable) {
  struct Case {
    std::vector<std::string> remove;
    std::string box;
    bool later_steps_started;  // menus, tips window and hooks
    std::function<void(const fs::path&)> edit;  // instead of a removal
  } cases[] = {
      {{"Setting/NameConvert.cfg"}, "初始化名词失败", false},
      {{"Setting/GdiCfg/dark/color.xml", "Setting/GdiCfg/light/color.xml"}, "初始化GDI失败[error:3]", false},
      {{"Setting/Menu/menu_analysis.xml"}, "初始化菜单配置数据失败[error:2]", false},
      {{"Setting/QuoteCfg/other_list.xml"}, "加载列表配置失败", true},
      {{"Setting/frame.cfg"}, "初始化GDI失败[error:4]", false},
      // malformed files
      {{}, "初始化菜单配置数据失败[error:3]", false, Write("Setting/Menu/menu_trade.xml", "<menu><item")},
      {{}, "加载列表配置失败", true, Write("Setting/QuoteCfg/other_list_field.xml", "<field id=")},
      // group 2 names six menu files: the seventh cannot be read
      {{}, "初始化菜单配置数据失败[error:6]", false,
       [](const fs::path& d) {
         // The text is read completely before the stream below truncates the same file. Erasing
         // from the semicolon leaves no empty name: "a;menu_chart.xml" becomes "a".
         std::string text = ReadFile(d / "Setting/NameConvert.cfg");
         size_t at = text.find(";menu_chart.xml");
         // A failed ASSERT here leaves only this lambda, not the test.
         ASSERT_NE(at, std::string::npos);
         text.erase(at, strlen(";menu_chart.xml"));
         std::ofstream(d / "Setting/NameConvert.cfg", std::ios::binary) << text;
       }},
  };
  for (const Case& c : cases) {
    // Gives each case a new folder, so damage from one case cannot reach the next. The last folder
    // is removed by the fixture's own TearDown.
    TearDown();
    SetUp();
    // fs::remove returns false for a file that is not there, so a wrong path in the table stops
    // the test.
    for (const std::string& f : c.remove) ASSERT_TRUE(fs::remove(dir / f)) << f;
    if (c.edit) c.edit(dir);
    auto r = Run("fail");
    EXPECT_EQ(r["exit"], "0") << c.box;
    EXPECT_EQ(r["init"], "0") << c.box;
    EXPECT_EQ(r["box"], c.box);
    EXPECT_EQ(r["box_buttons"], "1") << c.box;  // OK only
    EXPECT_EQ(r["box_icon"], "0") << c.box;
    EXPECT_EQ(r["menus"], c.later_steps_started ? "1" : "0") << c.box;
    EXPECT_EQ(r["tips"], c.later_steps_started ? "1" : "0") << c.box;
    EXPECT_EQ(r["hook_key"], c.later_steps_started ? "1" : "0") << c.box;
    EXPECT_EQ(r["popup_untouched"], "1") << c.box;
  }
}

}  // namespace
