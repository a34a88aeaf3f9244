/*
 * Lets a child program crash in place of the test process and examines what the handler set up by
 * InstallException leaves in a dumps folder. The same child serves as the report program: started
 * that way, it writes its arguments to a file beside the dump, which wait_file reads. The last
 * test stays in this process and compares the whole text that __DEBUG_FILE writes.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "DebugTool.h"
#include "support.h"

using outside_test::read_all;
using outside_test::win;
namespace fs = std::filesystem;

namespace {

// Fourteen digits from year to second, like the stamp in a dump's name, so comparing the strings
// compares the times.
std::string local_stamp() { return outside_test::local_time("%Y%m%d%H%M%S"); }

class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = outside_test::make_temp_dir("zy_crash"); ASSERT_FALSE(dir_.empty()); }
  void TearDown() override { fs::remove_all(dir_); }
  // The one dump file of the folder, or "".
  std::string dump(const std::string& prefix) {
    for (auto& e : fs::directory_iterator(dir_ + "/dumps")) {
      std::string n = e.path().filename().string();
      // The size test has to precede substr, whose start would wrap round for a very short name.
      // The ending keeps the .args file beside the dump from being taken for it.
      if (n.rfind(prefix, 0) == 0 && n.size() > 4 && n.substr(n.size() - 4) == ".dmp") return n;
    }
    return "";
  }
  std::string wait_file(const std::string& path) {
    // the child writes one line: done when it ends with its line break
    std::string text;
    // The report program is a process of its own and may still be writing when the crashed child
    // is gone. Each round reads the file afresh, for about a minute at most; after that the
    // incomplete text goes back and fails the caller's comparison.
    for (int i = 0; i < 6000 && (text = read_all(path), text.empty() || text.back() != '\n'); i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return text;
  }
  std::string dir_;
};

TEST_F(CrashTest, FaultWritesTheDumpAndStartsTheReportProgram) {
  fs::create_directories(dir_ + "/dumps");
  std::string before = local_stamp();
  int rc = outside_test::run_program(ZY_PERIPHERY_CHILD,
                                     {"crash", win(dir_ + "/dumps"), "Client", win(ZY_PERIPHERY_CHILD), "abc"});
  std::string after = local_stamp();
  EXPECT_NE(rc, 3);  // the faulting line did not go on
  std::string name = dump("Client_");
  // The sample only supplies a length: 7 characters of prefix, 14 of stamp and 4 of ending make
  // 25.
  ASSERT_EQ(name.size(), std::string("Client_20261215090501.dmp").size()) << name;
  std::string stamp = name.substr(7, 14);
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, after);
  EXPECT_EQ(read_all(dir_ + "/dumps/" + name).rfind("KWTR-DUMP 1", 0), 0u);
  std::string args = wait_file(dir_ + "/dumps/" + name + ".args");
  // The child puts each argument on its own line, so one line means that name, argument and dump
  // path arrived as a single argument.
  EXPECT_EQ(args, "Client|abc|" + win(dir_ + "/dumps") + "\\" + name + "\n");
}

// The child turns "-" into a null pointer. A null name becomes NullDump and a null argument leaves
// an empty middle part, with both bars kept. The folder ends in a backslash here, yet the reported
// path has just one before the file name.
TEST_F(CrashTest, NoNameMeansNullDumpAndNoArgumentStillNamesTheDump) {
  fs::create_directories(dir_ + "/dumps");
  outside_test::run_program(ZY_PERIPHERY_CHILD, {"crash", win(dir_ + "/dumps") + "\\", "-", win(ZY_PERIPHERY_CHILD), "-"});
  std::string name = dump("NullDump_");
  ASSERT_FALSE(name.empty());
  std::string args = wait_file(dir_ + "/dumps/" + name + ".args");
  EXPECT_EQ(args, "NullDump||" + win(dir_ + "/dumps") + "\\" + name + "\n");
}

TEST_F(CrashTest, UnwritableFolderMeansNoReportProgram) {
  fs::create_directories(dir_ + "/dumps");
  outside_test::run_program(ZY_PERIPHERY_CHILD, {"crash", win(dir_ + "/missing"), "Client", win(ZY_PERIPHERY_CHILD), "abc"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(fs::is_empty(dir_ + "/dumps"));
  EXPECT_FALSE(fs::exists(dir_ + "/missing"));
}

TEST_F(CrashTest, DebugFilePrefixOnceAndWriteModes) {
  std::string path = win(dir_ + "/debug.txt");
  {
    ZYNS::__DEBUG_FILE f;
    ASSERT_NE(f.Create(path.c_str(), 0), 0);
    f.Write(3, "head");  // empty file: no leading line break
    f.SetFileAndLine("a.cpp", 12);
    f("value %d", 5);
    f("plain");
    f.Write(3, "tail%s", "!");
  }
  // The prefix of SetFileAndLine goes before the next line only, so "plain" has none. Calling f
  // ends a line with a break, while Write puts its break in front, hence the empty line before
  // "tail!" and no break after it.
  EXPECT_EQ(read_all(dir_ + "/debug.txt"), "head[0]a.cpp(12): value 5\r\nplain\r\n\r\ntail!");
  {
    ZYNS::__DEBUG_FILE f;
    ASSERT_NE(f.Create(path.c_str(), 1), 0);  // append: after what is there
    f.SetFileAndLine("b.cpp", 3);
    f("more");
    f.Exit();
    f("closed");  // nothing while closed
  }
  EXPECT_EQ(read_all(dir_ + "/debug.txt"), "head[0]a.cpp(12): value 5\r\nplain\r\n\r\ntail![0]b.cpp(3): more\r\n");
}

}  // namespace
