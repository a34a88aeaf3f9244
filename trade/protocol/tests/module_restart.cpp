// RestartProgram from a program folder whose path has a blank: the test program is linked into
// such a folder and run there; its child test restarts it, and the restarted copy only records
// its start (through ZY_MODULE_RESTART_RECORD) and ends before any test runs. A failing start
// (the program's file gone) shows its message box.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <plat/paths.h>

#include "module_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The restarted copy: records where it runs from and ends at once.
const bool kRecorded = [] {
  const char* record = getenv("ZY_MODULE_RESTART_RECORD");
  if (!record || !*record) return false;
  std::ofstream(record, std::ios::app) << "started " << fs::read_symlink("/proc/self/exe").string() << "\n";
  _exit(0);
}();

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the program with the arguments and the extra environment entry; its exit status.
int RunProgram(const fs::path& program, const std::vector<std::string>& args, const std::string& env) {
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(const_cast<char*>(env.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WaitForText(const fs::path& p, const std::string& text) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    if (ReadAll(p).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class Restart : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[256];
    snprintf(tmpl, sizeof tmpl, "%s/restart folder XXXXXX", std::string(ZY_TEST_BIN_DIR).c_str());
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder = tmpl;
    copy = folder / "trade_module_tests";
    const fs::path self = fs::read_symlink("/proc/self/exe");
    std::error_code ec;
    fs::create_hard_link(self, copy, ec);
    if (ec) fs::copy_file(self, copy);
    out = folder / "out.txt";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  int RunChild(const char* test) {
    return RunProgram(copy, {std::string("--gtest_filter=RestartChild.") + test, "--gtest_also_run_disabled_tests"},
               "ZY_MODULE_RESTART_OUT=" + out.string());
  }
  fs::path folder, copy, out;
};

TEST_F(Restart, StartsTheRunningProgramFromAFolderWithABlank) {
  EXPECT_EQ(RunChild("DISABLED_ChildRestarts"), 0);
  ASSERT_TRUE(WaitForText(out, "started "));
  EXPECT_EQ(ReadAll(out), "started " + copy.string() + "\n");
}

TEST_F(Restart, FailedStartShowsItsMessage) {
  EXPECT_EQ(RunChild("DISABLED_ChildCannotRestart"), 0);
  const std::string text = ReadAll(out);
  EXPECT_EQ(text.rfind("box 重启失败[", 0), 0u) << text;
  EXPECT_NE(text.find(plat::to_windows_path(folder.string())), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 4), "][2]") << text;  // file not found
  EXPECT_EQ(text.find("started"), std::string::npos);
}

TEST(RestartCommandLine, PathQuotedArgumentsAfterABlank) {
  EXPECT_EQ(global_func::ProcessCommandLine("C:\\Program Files\\ZY\\KWTR.exe", ""), "\"C:\\Program Files\\ZY\\KWTR.exe\"");
  EXPECT_EQ(global_func::ProcessCommandLine("C:\\a b\\x.exe", "-u 1"), "\"C:\\a b\\x.exe\" -u 1");
  EXPECT_EQ(global_func::ProcessCommandLine(std::string(300, 'p'), "").size(), 260u);
}

// Child side: the restarted copy writes into the same file.
TEST(RestartChild, DISABLED_ChildRestarts) {
  const char* out = getenv("ZY_MODULE_RESTART_OUT");
  ASSERT_NE(out, nullptr);
  setenv("ZY_MODULE_RESTART_RECORD", out, 1);
  RestartProgram();
}

TEST(RestartChild, DISABLED_ChildCannotRestart) {
  const char* out = getenv("ZY_MODULE_RESTART_OUT");
  ASSERT_NE(out, nullptr);
  setenv("ZY_MODULE_RESTART_RECORD", out, 1);
  fs::remove(fs::read_symlink("/proc/self/exe"));  // the program's file is gone
  std::string text;
  zytrade::BoxAnswerer ok([&](HWND box) {
    char t[512] = {};
    GetDlgItemTextA(box, 0xFFFF, t, sizeof t);
    if (!*t) {
      for (HWND c = GetWindow(box, GW_CHILD); c && !*t; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[32] = {};
        GetClassNameA(c, cls, sizeof cls);
        if (strcasecmp(cls, "Static") == 0) GetWindowTextA(c, t, sizeof t);
      }
    }
    text = t;
    zytrade::BoxAnswerer::Click(box, IDOK);
    return true;
  });
  RestartProgram();
  std::ofstream(out, std::ios::app) << "box " << text;
}

}  // namespace
