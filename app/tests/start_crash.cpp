// The crash handler in a child program copied into a temporary program folder beside a
// stand-in Dumpora that records its argument text.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <regex>

#include "start_fixture.h"

namespace {

using namespace app_test;

class CrashHandlerChild : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = zytest::make_temp_dir("app_crash");
    CopyProgram(fs::path(ZY_TEST_BIN_DIR) / "app_crash_child", dir / "CrashApp");
  }
  void TearDown() override { zytest::remove_temp_dir(dir); }
  void AddReporter() { CopyProgram(fs::path(ZY_TEST_BIN_DIR) / "app_dumpora_standin", dir / "Dumpora"); }
  ChildResult Run(const std::vector<std::string>& args) {
    Child child(dir / "CrashApp", args, dir / "out.txt");
    return child.Wait();
  }
  std::vector<std::string> Dumps() {
    std::vector<std::string> names;
    if (fs::exists(dir / "dump"))
      for (auto& e : fs::directory_iterator(dir / "dump")) names.push_back(e.path().filename().string());
    return names;
  }
  // The recorded argument, once the stand-in has written it.
  std::string Recorded() {
    WaitFor([&] { return fs::exists(dir / "dumpora_args.txt"); });
    return Slurp(dir / "dumpora_args.txt");
  }
  std::string WinDir() const { return "Z:" + std::regex_replace(dir.string(), std::regex("/"), "\\") + "\\"; }
  fs::path dir;
};

TEST_F(CrashHandlerChild, FaultWritesTheDumpAndStartsTheReporter) {
  struct Case {
    const char* name;
    const char* update_ini;  // null: none
    const char* version;
  };
  const Case cases[] = {
      {"version from Update.ini", "[Update]\r\nVERSION=2.3.4\r\nIP=\r\n", "2.3.4"},
      {"no Update.ini", nullptr, "未知版本"},
      {"Update.ini without VERSION", "[Update]\r\nIP=\r\n", "未知版本"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "dump");
    fs::remove(dir / "dumpora_args.txt");
    fs::remove(dir / "Update.ini");
    if (c.update_ini) WriteFile(dir / "Update.ini", c.update_ini);
    AddReporter();
    ChildResult r = Run({"fault"});
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.signal, 0);  // ended by the filter's answer, not by the signal
    const std::vector<std::string> dumps = Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_TRUE(std::regex_match(dumps[0], std::regex("[0-9]{17}\\.dmp"))) << dumps[0];
    EXPECT_EQ(Slurp(dir / "dump" / dumps[0]).rfind("KWTR-DUMP 1\n", 0), 0u);
    EXPECT_EQ(Recorded(), "KelvoV2|" + std::string(c.version) + "|" + WinDir() + "CrashApp.exe|" + WinDir() + "dump\\" +
                              dumps[0]);
  }
}

TEST_F(CrashHandlerChild, ExtraFileFollowsTheDumpPath) {
  AddReporter();
  ChildResult r = Run({"file", "Z:\\tmp\\cache\\system_info.txt"});
  ASSERT_TRUE(r.ended);
  const std::vector<std::string> dumps = Dumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(Recorded(), "KelvoV2|未知版本|" + WinDir() + "CrashApp.exe|" + WinDir() + "dump\\" + dumps[0] +
                            "?Z:\\tmp\\cache\\system_info.txt");
}

TEST_F(CrashHandlerChild, WithoutReporterNoFilterIsInstalled) {
  ChildResult r = Run({"fault"});
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.signal, SIGSEGV);  // the default end
  EXPECT_TRUE(fs::is_directory(dir / "dump"));
  EXPECT_TRUE(Dumps().empty());
}

TEST_F(CrashHandlerChild, LaterFilterDoesNotReplaceTheHandler) {
  AddReporter();
  ChildResult r = Run({"later"});
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.out.find("replaced"), std::string::npos) << r.out;
  EXPECT_EQ(Dumps().size(), 1u);
  EXPECT_FALSE(Recorded().empty());
}

TEST_F(CrashHandlerChild, SecondFaultWritesNoSecondDump) {
  AddReporter();
  ChildResult r = Run({"twice"});
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "1 1\n");
  EXPECT_EQ(Dumps().size(), 1u);
}

}  // namespace
