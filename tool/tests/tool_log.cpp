/*
 * Checks the log class from its pure formatting up to the file it writes. The hex dump and the
 * time stamp are compared as exact text, without a file. The last test takes one log object
 * through Init, Open, writing and Close, then reads the file back to show that text put outside an
 * open period is dropped and that reopening appends.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Log.h"
#include "temp_dir.h"

using TOOL::CLog;

namespace {
std::string dump(const std::string& bytes) {
  TOOL::CString text;
  CLog::DataToHexText(bytes.data(), (int)bytes.size(), text);
  return std::string(text);
}
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}
}  // namespace

TEST(ToolLog, HexDumps) {
  // The text column starts after 51 characters: three bytes take 9 and need 42 spaces, while eight
  // take 24 plus the middle gap and need 26.
  EXPECT_EQ(dump("AB\n"), "41 42 0a " + std::string(42, ' ') + "AB.");
  EXPECT_EQ(dump("01234567"), "30 31 32 33 34 35 36 37  " + std::string(26, ' ') + "01234567");
  std::string line16 = "30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66   0123456789abcdef\r\n";
  EXPECT_EQ(dump("0123456789abcdef"), line16);
  EXPECT_EQ(dump(std::string("0123456789abcdef") + '\x7f'), line16 + "7f " + std::string(48, ' ') + ".");
  EXPECT_EQ(dump(""), "");
  EXPECT_EQ(CLog::DataToHexText("x", 0), nullptr);
  char* t = CLog::DataToHexText("\x20\x7e\x1f", 3);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::string(t), "20 7e 1f " + std::string(42, ' ') + " ~.");
  // The two-argument form returns an array that the caller must free with delete[].
  delete[] t;
}

TEST(ToolLog, DateTimeStamp) {
  SYSTEMTIME st{};
  st.wYear = 2024, st.wMonth = 3, st.wDay = 5, st.wHour = 8, st.wMinute = 15, st.wSecond = 2, st.wMilliseconds = 7;
  char buf[64];
  EXPECT_EQ(CLog::FormatDateTime(st, buf, sizeof buf), 19);
  EXPECT_STREQ(buf, "[2024/3/5 8:15:2:7]");
}

TEST(ToolLog, WritesOnlyWhileOpen) {
  auto dir = zytest::make_temp_dir("tool_log");
  std::string path = (dir / "a.log").string();
  CLog log;
  log.PutText("before");  // nothing open: nothing written, no failure
  log.PutEnter();
  EXPECT_EQ(log.Init(path.c_str()), 1);
  log.PutText("before open");
  ASSERT_EQ(log.Open(), 1);
  log.PutText("one");
  log.PutData("\0\x01", 2);
  log.PutEnter();
  log.PutHexText("AB", 2);
  log.PutDateTime();
  log.Fflush();
  log.Close();
  log.PutText("after close");
  std::string got = read_file(path);
  // The count 7 is needed because the literal contains a zero byte, where a plain C string would
  // stop.
  std::string want = std::string("one\0\x01\r\n", 7) + "41 42 " + std::string(45, ' ') + "AB\r\n";
  ASSERT_GE(got.size(), want.size());
  EXPECT_EQ(got.substr(0, want.size()), want);
  // The clock decides what follows, so only the brackets are checked.
  std::string stamp = got.substr(want.size());
  EXPECT_EQ(stamp.front(), '[');
  EXPECT_EQ(stamp.back(), ']');
  // a second Open appends
  ASSERT_EQ(log.Open(), 1);
  log.PutText("more");
  log.Close();
  EXPECT_EQ(read_file(path), got + "more");
  zytest::remove_temp_dir(dir);
}
