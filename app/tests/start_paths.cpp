// The built program started as a child process from a temporary program folder, driven from
// inside by the preloaded script runner (its boxes answered, its login closed).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>

#include "start_fixture.h"

namespace {

using namespace app_test;

// Gives each test its own program folder, so a test can delete or damage files before the program
// starts. Start writes the script, runs KWTR to its end and gathers exit state and driver lines.
// Its files are named after the name passed in, so two runs in one folder need different names.
class StartPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = zytest::make_temp_dir("app_start");
    const fs::path dist(ZY_DIST_DIR);
    // The libraries are only linked, while the folders and programs below are real copies: tests
    // remove, overwrite or chmod them, and through a link that would reach ZY_DIST_DIR.
    for (const auto& e : fs::directory_iterator(dist))
      if (e.path().extension() == ".so") fs::create_symlink(e.path(), dir / e.path().filename());
    fs::copy(dist / "Setting", dir / "Setting", fs::copy_options::recursive);
    fs::copy(dist / "Res", dir / "Res", fs::copy_options::recursive);
    for (const char* f : {"KWTR", "Patchel2", "Patchel1", "Patchel1.ini", "Dumpora", "Update.ini"}) fs::copy_file(dist / f, dir / f);
    fs::create_directories(dir / "home");
  }
  void TearDown() override { zytest::remove_temp_dir(dir); }

  struct Run {
    ChildResult result;
    std::vector<std::string> driver;  // what the script runner wrote
    // Compares whole lines, so "LOGIN" matches what "say LOGIN" leaves but not a longer line
    // containing it. No script here says "EXIT"; that line comes from the runner itself.
    bool Has(const std::string& line) const {
      return std::find(driver.begin(), driver.end(), line) != driver.end();
    }
  };
  // Puts one command per line into name.script and points the runner at name.driver, the same path
  // Start reads afterwards. HOME and XDG_CONFIG_HOME lie inside the temporary folder, which keeps
  // the user's own settings out of the run.
  std::vector<std::string> Env(const std::string& name, const std::vector<std::string>& script) {
    const fs::path sc = dir / (name + ".script"), out = dir / (name + ".driver");
    std::string text;
    for (const auto& l : script) text += l + "\n";
    WriteFile(sc, text);
    return {"LD_PRELOAD=" + std::string(ZY_TEST_BIN_DIR) + "/libupd_flow_driver.so", "ZY_UPD_PROGRAM=KWTR",
            "ZY_UPD_SCRIPT=" + sc.string(), "ZY_UPD_OUT=" + out.string(),
            "ZY_UPD_SHOTS=" + std::string(ZY_TEST_BIN_DIR) + "/shots", "ZY_UPD_DEADLINE_MS=60000", "ZY_HEADLESS=1",
            "HOME=" + (dir / "home").string(), "XDG_CONFIG_HOME=" + (dir / "home" / ".config").string()};
  }
  // A file that does not exist gives an empty list, which lets callers poll for a driver file
  // before the child has created it.
  static std::vector<std::string> Lines(const fs::path& p) {
    std::vector<std::string> r;
    std::ifstream in(p, std::ios::binary);
    for (std::string l; std::getline(in, l);) r.push_back(l);
    return r;
  }
  // Blocks until the child ends or 120 s pass, twice the 60000 ms deadline handed to the runner.
  // The driver file is read only after that wait, so a finished run is seen with all its lines.
  Run Start(const std::string& name, const std::vector<std::string>& args, const std::vector<std::string>& script) {
    Child child(dir / "KWTR", args, dir / (name + ".out"), Env(name, script));
    Run r;
    r.result = child.Wait(std::chrono::seconds(120));
    r.driver = Lines(dir / (name + ".driver"));
    return r;
  }
  // The main log's text (GBK), empty without one.
  std::string SysLog() {
    // The directory iterator throws on a folder that is not there, hence the check first.
    if (!fs::exists(dir / "Setting" / "log")) return "";
    // Searches subfolders too and takes the first sys.log met.
    for (const auto& e : fs::recursive_directory_iterator(dir / "Setting" / "log"))
      if (e.path().filename() == "sys.log") return Slurp(e.path());
    return "";
  }
  fs::path dir;
};

// Closes the login window (the dialog that holds the user-name label).
const std::vector<std::string> kCloseLogin = {"box 用户名", "say LOGIN", "close"};

TEST_F(StartPaths, LoginCancelledEndsWithTheReleaseSteps) {
  Run r = Start("cancel", {}, kCloseLogin);
  ASSERT_TRUE(r.result.ended);
  EXPECT_EQ(r.result.exit_code, 0);
  EXPECT_TRUE(r.Has("LOGIN"));
  EXPECT_TRUE(r.Has("EXIT"));
  // the second-stage updater was started with "UPDATE" and found no update server
  EXPECT_TRUE(WaitFor([&] { return Slurp(dir / "cancel.out").find("Patchel2: no update server") != std::string::npos; }));
  const std::string sys = SysLog();
  const size_t quote = sys.find("行情模块初始化完成"), stop = sys.find("threadedJobQ.Stop()");
  EXPECT_NE(quote, std::string::npos);
  EXPECT_NE(stop, std::string::npos);
  // A missing text gives npos, the largest size_t, so with the stop line absent this comparison
  // would still hold. The two checks above are what rule that out.
  EXPECT_LT(quote, stop);
  // system_info.txt in the cache folder, with this machine's adapters
  const std::string info = Slurp(dir / "cache" / "system_info.txt");
  // Searching backwards from position 0 can match only at the very start, so this is a "begins
  // with" test.
  EXPECT_EQ(info.rfind("唯一标识:\r\n", 0), 0u);
  EXPECT_NE(info.find("网卡信息:\r\n"), std::string::npos);
  // the quote-server list is written back with "sel" -1 and both servers
  const std::string servers = Slurp(dir / "Setting" / "quote_server.xml");
  EXPECT_NE(servers.find("sel=\"-1\""), std::string::npos);
  EXPECT_NE(servers.find("port=\"18601\""), std::string::npos);
  EXPECT_NE(servers.find("port=\"18602\""), std::string::npos);
}

TEST_F(StartPaths, WithoutPatchel2TheProgramEndsWithItsBox) {
  fs::remove(dir / "Patchel2");
  Run r = Start("nopatch", {}, {"box 客户端重要文件丢失， 请重新安装客户端程序！", "say BOX", "key 13"});
  ASSERT_TRUE(r.result.ended);
  EXPECT_TRUE(r.Has("BOX"));
  EXPECT_TRUE(r.Has("EXIT"));
  EXPECT_FALSE(fs::exists(dir / "cache" / "system_info.txt"));  // start-up stopped before the modules
}

// Removes the same file as the test before, but here the start must reach the login. The switch is
// passed as the second argument, after a plain "x".
TEST_F(StartPaths, UUPDATESkipsTheUpdaterCheck) {
  fs::remove(dir / "Patchel2");
  Run r = Start("uupdate", {"x", "/UUPDATE"}, kCloseLogin);
  ASSERT_TRUE(r.result.ended);
  EXPECT_TRUE(r.Has("LOGIN"));
  // Neither the updater's own output nor a message naming it may show up in what the child
  // printed.
  EXPECT_EQ(r.result.out.find("Patchel2"), std::string::npos);
}

TEST_F(StartPaths, FailingUpdaterStartWarnsAndGoesOn) {
  // The file still exists, so the missing-file box does not come; it is running it that fails.
  // With no execute bit left at all, even root cannot execute it.
  fs::permissions(dir / "Patchel2", fs::perms::owner_read | fs::perms::owner_write);  // not executable
  // Two boxes come in turn: the warning has to be answered before the login window can appear and
  // be closed.
  Run r = Start("badpatch", {}, {"box 更新程序运行失败！", "say WARNED", "key 13", "box 用户名", "say LOGIN", "close"});
  ASSERT_TRUE(r.result.ended);
  EXPECT_TRUE(r.Has("WARNED"));
  EXPECT_TRUE(r.Has("LOGIN"));
}

TEST_F(StartPaths, LogInitialisationFailingShowsTheLibraryText) {
  fs::remove_all(dir / "Setting" / "log");
  // A plain file under this name prevents a folder from being created there, so the old folder has
  // to be removed first.
  WriteFile(dir / "Setting" / "log", "a file where the log folder goes");
  Run r = Start("nolog", {}, {"box Setting", "say BOX", "key 13"});
  ASSERT_TRUE(r.result.ended);
  EXPECT_TRUE(r.Has("BOX"));
  EXPECT_FALSE(fs::exists(dir / "cache" / "system_info.txt"));
}

TEST_F(StartPaths, ModuleStartFailures) {
  struct Case {
    const char* name;
    std::vector<const char*> remove;
    std::vector<std::string> script;
    const char* logged;  // in the main log, or null
  };
  // In both cases two boxes follow each other, first the one of the failing part, then the
  // program's own. "OURS" is therefore written only if the first was found and answered.
  const Case cases[] = {
      {"controls", {"Setting/frame.cfg"},
       {"box 初始化GDI失败[error:4]", "say LIBRARY", "key 13", "box 初始化控件模块失败", "say OURS", "key 13"},
       nullptr},
      {"quote", {"Setting/QuoteCfg/sys_field.xml", "Setting/QuoteCfg/user_field.xml"},
       {"box 加载系统行情字段配置文件失败", "say MODULE", "key 13", "box 初始化行情模块失败", "say OURS", "key 13"},
       "读取行情配置失败"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (const char* f : c.remove) fs::remove(dir / f);
    Run r = Start(c.name, {}, c.script);
    ASSERT_TRUE(r.result.ended);
    EXPECT_TRUE(r.Has("OURS"));
    EXPECT_TRUE(r.Has("EXIT"));
    if (c.logged) EXPECT_NE(SysLog().find(c.logged), std::string::npos);
    // The stop step is logged even though a module failed to start, so the release steps run on
    // this path as well.
    EXPECT_NE(SysLog().find("threadedJobQ.Stop()"), std::string::npos);
    TearDown();
  }
}

TEST_F(StartPaths, MutexOfAnotherProgramDoesNotStopTheStart) {
  // the instance mutex's name: the program's full path with '.' for each backslash
  std::string name = "Z:" + (dir / "KWTR.exe").string();
  // For example "Z:/tmp/a/KWTR.exe" becomes "Z:.tmp.a.KWTR.exe".
  for (char& ch : name)
    if (ch == '/') ch = '.';
  Child holder(fs::path(ZY_TEST_BIN_DIR) / "kernel2_child", {"mutex", name, "60000"}, dir / "holder.out");
  ASSERT_GT(holder.pid(), 0);
  WaitFor([&] { return fs::exists(dir / "holder.out"); });
  Run r = Start("mutex", {}, kCloseLogin);
  ASSERT_TRUE(r.result.ended);
  // Reaching the login shows that a taken mutex name alone does not count as a running instance.
  EXPECT_TRUE(r.Has("LOGIN"));
}

TEST_F(StartPaths, SecondInstanceFromTheSameFolderHandsOverAndEnds) {
  // The first instance stays at its login because its script waits for the file "go" before it
  // closes the window.
  Child first(dir / "KWTR", {}, dir / "first.out",
              Env("first", {"box 用户名", "say LOGIN", "file " + (dir / "go").string(), "close"}));
  // The second start has to wait until the first instance has come this far, or there would be
  // nothing to hand over to.
  ASSERT_TRUE(WaitFor([&] { return Lines(dir / "first.driver").size() >= 2; }, std::chrono::seconds(120)));
  Run second = Start("second", {}, {"box 用户名", "say LOGIN"});
  ASSERT_TRUE(second.result.ended);
  EXPECT_EQ(second.result.exit_code, 0);
  EXPECT_FALSE(second.Has("LOGIN"));
  EXPECT_TRUE(second.Has("EXIT"));
  // Must be checked before "go" is written, since that file lets the first instance close.
  EXPECT_TRUE(first.Running());
  WriteFile(dir / "go", "");
  ChildResult r = first.Wait(std::chrono::seconds(120));
  EXPECT_TRUE(r.ended);
}

}  // namespace
