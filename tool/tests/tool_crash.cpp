// Crash handlers: the dump name and argument text, Init's refusals, and real faults of a
// child program run from a folder of its own with the Dumpora stand-in beside it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CrashReport.h"
#include "ProgramException.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// "Z:\..." of a host path (the test folders' names are ASCII).
std::string win(const fs::path& p) {
  std::string s = "Z:" + p.string();
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

bool is_dump_name(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + 21 || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < prefix.size() + 17; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return name.compare(prefix.size() + 17, 4, ".dmp") == 0;
}

// The dump files in folder whose names are prefix, 17 digits and ".dmp".
std::vector<std::string> dumps_in(const fs::path& folder, const std::string& prefix = "") {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file() && is_dump_name(e.path().filename().string(), prefix))
      out.push_back(e.path().filename().string());
  return out;
}

// The report program runs on after the crashed program; its report.txt appears whole
// (written through a rename).
bool wait_for_file(const fs::path& p) {
  for (int i = 0; i < 1200; ++i) {
    if (fs::exists(p)) return true;
    Sleep(50);
  }
  return false;
}

class CrashProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = zytest::make_temp_dir("tool_crash");
    ASSERT_FALSE(dir_.empty());
    fs::copy_file(std::string(ZY_TEST_BIN_DIR) + "/tool_crash_child", dir_ / "tool_crash_child");
    fs::copy_file(std::string(ZY_DIST_DIR) + "/Dumpora", dir_ / "Dumpora");  // the layer's "Dumpora.exe"
  }
  void TearDown() override { zytest::remove_temp_dir(dir_); }

  DWORD run(const std::string& mode) {
    std::string cmd = "\"" + (dir_ / "tool_crash_child").string() + "\" " + mode;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi)) return 999;
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 999;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
  }
  std::string program() {
    char path[MAX_PATH];
    std::string host = (dir_ / "tool_crash_child").string();
    GetModuleFileNameA(nullptr, path, MAX_PATH);  // the layer's form of a program's name
    return win(host) + (strstr(path, ".exe") ? ".exe" : "");
  }

  fs::path dir_;
};

LONG test_filter(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }

}  // namespace

TEST(ToolCrashText, DumpNameOfTheLocalTime) {
  struct Case {
    SYSTEMTIME st;
    const char* name;
  } cases[] = {
      {{2024, 3, 2, 5, 8, 15, 2, 7}, "20240305081502007.dmp"},     // 7 ms: three digits
      {{2026, 12, 4, 31, 23, 59, 59, 999}, "20261231235959999.dmp"},
      {{2024, 1, 2, 9, 0, 0, 0, 120}, "20240109000000120.dmp"},   // month and day below 10
  };
  for (auto& c : cases) {
    char name[22];
    memset(name, 'x', sizeof name);
    TOOL::FormatDumpName(c.st, name);
    EXPECT_STREQ(name, c.name);
  }
}

TEST(ToolCrashText, ReportArguments) {
  TOOL::CrashInfo info;
  info.strProgramName = "测试程序";
  info.strVersion = "版本号v1.0";
  info.strProgramPath = "Z:\\app\\x.exe";
  char buf[256];
  ASSERT_TRUE(TOOL::BuildReportArguments(info, "Z:\\app\\dump\\", "1.dmp", buf, sizeof buf));
  EXPECT_STREQ(buf, "测试程序|版本号v1.0|Z:\\app\\x.exe|Z:\\app\\dump\\1.dmp");
  EXPECT_EQ(std::count(buf, buf + strlen(buf), '|'), 3);  // exactly four parts
  info.lstFiles = {"a", "b"};
  ASSERT_TRUE(TOOL::BuildReportArguments(info, "Z:\\app\\dump\\", "1.dmp", buf, sizeof buf));
  EXPECT_STREQ(buf, "测试程序|版本号v1.0|Z:\\app\\x.exe|Z:\\app\\dump\\1.dmp?a?b");
  // an extra file that does not fit is left out, with those after it
  TOOL::CrashInfoX86 small;
  small.strProgramName = "n";
  small.lstFiles = {"ab", "longer file", "c"};
  ASSERT_TRUE(TOOL::BuildReportArguments(small, "", "d", buf, 12));
  EXPECT_STREQ(buf, "n|||d?ab");
  EXPECT_FALSE(TOOL::BuildReportArguments(small, "", "a long dump name", buf, 12));
}

TEST(ToolCrashText, RecordsStartEmpty) {
  TOOL::CrashInfoX86 x86;
  TOOL::CrashInfo plain;
  EXPECT_EQ(x86.pfnCallBack, nullptr);
  EXPECT_EQ(plain.pfnCallBack, nullptr);
  EXPECT_TRUE(x86.strProgramName.empty() && x86.strVersion.empty() && x86.strProgramPath.empty() && x86.lstFiles.empty());
}

TEST_F(CrashProgramFolder, InitRefusesAndInstallsNothing) {
  LPTOP_LEVEL_EXCEPTION_FILTER before = SetUnhandledExceptionFilter(test_filter);
  _invalid_parameter_handler handler = _get_invalid_parameter_handler();
  TOOL::CrashInfo info;
  TOOL::CrashInfoX86 info86;
  std::string dump = win(dir_) + "\\dump\\";
  std::string report = win(dir_) + "\\Dumpora.exe";
  std::string missing = win(dir_) + "\\NoReport.exe";
  std::ofstream(dir_ / "file") << "x";
  std::string blocked = win(dir_) + "\\file\\dump\\";  // a folder under a file cannot be made
  EXPECT_EQ(TOOL::CProgramException::CreateObject()->Init(dump.c_str(), missing.c_str(), info), 0);
  EXPECT_EQ(TOOL::CProgramException::CreateObject()->Init(blocked.c_str(), report.c_str(), info), 0);
  EXPECT_EQ(TOOL::CProgramExceptionX86::CreateObject()->Init(dump.c_str(), missing.c_str(), info86), 0);
  EXPECT_EQ(TOOL::CProgramExceptionX86::CreateObject()->Init(blocked.c_str(), report.c_str(), info86), 0);
  EXPECT_TRUE(fs::is_directory(dir_ / "dump"));  // step 1 ran before the program check
  EXPECT_FALSE(fs::exists(dir_ / "file" / "dump"));
  // the filter in place is still ours, not pinned; the handler unchanged
  EXPECT_EQ(SetUnhandledExceptionFilter(before), test_filter);
  EXPECT_EQ(_get_invalid_parameter_handler(), handler);
}

TEST_F(CrashProgramFolder, TestEndsWithMinusOneAndTheReportProgramGetsTheDump) {
  std::ofstream(dir_ / u8"文件列表1.txt", std::ios::binary) << "list one\r\n";
  EXPECT_EQ(run("test"), 0xFFu);  // -1
  auto dumps = dumps_in(dir_ / "dump");
  ASSERT_EQ(dumps.size(), 1u);
  std::string name = dumps[0];
  EXPECT_EQ(read_all(dir_ / "dump" / name).rfind("KWTR-DUMP 1\n", 0), 0u);
  EXPECT_NE(read_all(dir_ / "dump" / name).find("exception e06d7363"), std::string::npos);  // the thrown -1
  fs::path folder = dir_ / "dump" / name.substr(0, 17);
  ASSERT_TRUE(wait_for_file(folder / "report.txt"));
  std::string r = read_all(folder / "report.txt");
  std::string want = "产品:测试程序\r\n版本:版本号v1.0\r\n程序:" + program() + "\r\n转储文件:" + win(dir_) + "\\dump\\" +
                     name + "\r\n附加文件:" + win(dir_) + "\\文件列表1.txt\r\n";
  EXPECT_EQ(r.rfind(want, 0), 0u) << r;
  EXPECT_EQ(r.find("文件列表2.txt"), std::string::npos);
  EXPECT_EQ(read_all(folder / u8"文件列表1.txt"), "list one\r\n");
  EXPECT_EQ(read_all(folder / name), read_all(dir_ / "dump" / name));
}

TEST_F(CrashProgramFolder, X86TestReachesThePinnedFilterThroughTheRunTime) {
  std::ofstream(dir_ / u8"文件列表1.txt") << "1";
  std::ofstream(dir_ / u8"文件列表2.txt") << "2";
  EXPECT_EQ(run("testx86") & 0xFF, STATUS_INVALID_CRT_PARAMETER & 0xFF);
  auto dumps = dumps_in(dir_ / "dump");
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_NE(read_all(dir_ / "dump" / dumps[0]).find("exception c0000417"), std::string::npos);
  fs::path folder = dir_ / "dump" / dumps[0].substr(0, 17);
  ASSERT_TRUE(wait_for_file(folder / "report.txt"));
  std::string r = read_all(folder / "report.txt");
  EXPECT_NE(r.find("\r\n附加文件:" + win(dir_) + "\\文件列表1.txt\r\n附加文件:" + win(dir_) + "\\文件列表2.txt\r\n"),
            std::string::npos)
      << r;
  EXPECT_EQ(read_all(folder / u8"文件列表2.txt"), "2");
}

TEST_F(CrashProgramFolder, PinnedFilterKeepsItsPlaceAndTakesTheFault) {
  std::ofstream(dir_ / u8"附加.txt") << "extra";
  EXPECT_EQ(run("pinned"), 0x05u);  // the filter answered 1: ended with the fault's code
  EXPECT_FALSE(fs::exists(dir_ / "marker.txt"));  // the later filters never came in
  // the folder was given without its final backslash: the dump lies beside it
  EXPECT_TRUE(fs::is_directory(dir_ / "dumps"));
  EXPECT_TRUE(fs::is_empty(dir_ / "dumps"));
  auto dumps = dumps_in(dir_, "dumps");
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_NE(read_all(dir_ / dumps[0]).find("exception c0000005"), std::string::npos);
  fs::path folder = dir_ / dumps[0].substr(0, 22);
  ASSERT_TRUE(wait_for_file(folder / "report.txt"));
  std::string r = read_all(folder / "report.txt");
  // no callback: the record given to Init as it was
  std::string want = "产品:无回调\r\n版本:v2\r\n程序:p\r\n转储文件:" + win(dir_) + "\\" + dumps[0] + "\r\n附加文件:" +
                     win(dir_) + "\\附加.txt\r\n";
  EXPECT_EQ(r.rfind(want, 0), 0u) << r;
  EXPECT_EQ(read_all(folder / u8"附加.txt"), "extra");
}

TEST_F(CrashProgramFolder, FaultWhileTheFilterRunsGoesToThePreviousFilter) {
  EXPECT_EQ(run("nested"), 0x05u);
  EXPECT_EQ(read_all(dir_ / "marker.txt"), "callback\nprevious C0000005\n");
  auto dumps = dumps_in(dir_ / "dump");
  ASSERT_EQ(dumps.size(), 1u);  // written before the callback ran
  EXPECT_FALSE(fs::exists(dir_ / "dump" / dumps[0].substr(0, 17)));  // no report program started
}

TEST_F(CrashProgramFolder, DumpThatCannotBeCreatedAnswersZero) {
  // answer 0: the fault takes its default way (the signal, not an exit with the code)
  EXPECT_EQ(run("nodump"), EXCEPTION_ACCESS_VIOLATION);
  EXPECT_FALSE(fs::exists(dir_ / "gone"));
  EXPECT_FALSE(fs::exists(dir_ / "marker.txt"));
}
