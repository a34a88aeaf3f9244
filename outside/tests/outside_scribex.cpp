#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "scribex.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

std::string win(const fs::path& p) { return outside_test::win(p.string()); }
std::string read_all(const fs::path& p) { return outside_test::read_all(p.string()); }

std::string today() { return outside_test::local_time("%Y%m%d"); }

class ScribexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = outside_test::make_temp_dir("sxl");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    CLog::Destory();
    sxl_set_user_param(1, "");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

int g_formatted = 0;
const char* counted(const char* s) {
  ++g_formatted;
  return s;
}

}  // namespace

TEST_F(ScribexTest, LinesGoToTheChannelFileOfTheDayWithTheLevelFilter) {
  CLog* log = CLog::CreateObject();
  ASSERT_EQ(log, CLog::GetObject());
  ASSERT_TRUE(log->Init(win(dir_ / "Log").c_str(), "", "sys=3,sys;user=4,user\\%0;quote_comm=0;*=1"));
  SXL_LOG("user", 3, "before login");
  sxl_set_user_param(1, "8001");

  SXL_LOG("sys", 3, "加载配置文件失败[code,%d],%s", 2, "a.xml");
  SXL_LOG("sys", 4, "detail %d", 1);          // above the level of sys
  SXL_LOG("user", 4, "请求,%s", "400101");
  SXL_LOG("quote_comm", 1, "%s", "off");      // channel switched off
  SXL_LOG("other", 2, "%s", "warning");       // default level 1
  SXL_LOG("other", 1, "%s", "error");

  std::string sys = read_all(dir_ / "Log" / "sys" / today() / "sys.log");
  std::regex line("加载配置文件失败\\[code,2\\],a\\.xml\tI \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} T\\d+\r\n");
  EXPECT_TRUE(std::regex_match(sys, line)) << sys;

  std::string user = read_all(dir_ / "Log" / "user" / "8001" / today() / "user.log");
  EXPECT_EQ(user.rfind("请求,400101\tD ", 0), 0u) << user;
  std::string before = read_all(dir_ / "Log" / "user" / "nouser" / today() / "user.log");
  EXPECT_EQ(before.rfind("before login\tI ", 0), 0u) << before;

  EXPECT_FALSE(fs::exists(dir_ / "Log" / today() / "quote_comm.log"));
  std::string other = read_all(dir_ / "Log" / today() / "other.log");
  EXPECT_EQ(other.find("warning"), std::string::npos);
  EXPECT_EQ(other.rfind("error\tE ", 0), 0u) << other;
}

TEST_F(ScribexTest, LevelsCanBeSetAndAreTestedBeforeFormatting) {
  CLog* log = CLog::CreateObject();
  ASSERT_TRUE(log->Init(win(dir_).c_str(), "kwtr", "sys=3"));
  EXPECT_EQ(sxl_get_level("sys"), 3);
  EXPECT_EQ(sxl_get_level("quote"), 3);  // unlisted: information
  EXPECT_TRUE(sxl_enabled("sys", 3));
  EXPECT_FALSE(sxl_enabled("sys", 4));
  EXPECT_FALSE(sxl_enabled("sys", 0));

  g_formatted = 0;
  SXL_LOG("sys", 4, "%s", counted("x"));
  EXPECT_EQ(g_formatted, 0);
  sxl_set_level("sys", 4);
  EXPECT_TRUE(log->IsEnable("sys", 4));
  SXL_LOG("sys", 4, "%s", counted("临时设置日志级别为调试模式"));
  EXPECT_EQ(g_formatted, 1);
  std::string s = read_all(dir_ / today() / "kwtr_sys.log");
  EXPECT_EQ(s.rfind("临时设置日志级别为调试模式\tD ", 0), 0u) << s;

  log->SetLevel("sys", 0);
  EXPECT_FALSE(sxl_enabled("sys", 1));
}

TEST_F(ScribexTest, MultiLineEntryKeepsItsLinesAndGetsTheMarkOnTheFirst) {
  CLog* log = CLog::CreateObject();
  ASSERT_TRUE(log->Init(win(dir_).c_str(), "", "quote_comm=4"));
  unsigned char pkt[20];
  for (int i = 0; i < 20; ++i) pkt[i] = static_cast<unsigned char>(i * 13);
  SXL_LOG("quote_comm", 4, "[%s]%s[size:%d]\r\n%s\r\n\r\n", sxl_now_text(), "发送请求", 20, sxl_hex_text(pkt, 20));
  std::string s = read_all(dir_ / today() / "quote_comm.log");
  size_t eol = s.find("\r\n");
  ASSERT_NE(eol, std::string::npos);
  std::string first = s.substr(0, eol);
  EXPECT_EQ(first.rfind("[", 0), 0u);
  // the first "]" still closes the caller's date-time, the direction follows it
  size_t close = first.find(']');
  EXPECT_EQ(first.substr(close + 1, std::string("发送请求").size()), "发送请求");
  EXPECT_EQ(s.substr(eol + 2), std::string(sxl_hex_text(pkt, 20)) + "\r\n\r\n\r\n");
}

TEST_F(ScribexTest, FailedInitialisationGivesTheReason) {
  CLog* log = CLog::CreateObject();
  EXPECT_FALSE(log->Init(win(dir_).c_str(), "", "sys=9"));
  EXPECT_NE(std::string(sxl_error_msg()).find("sys=9"), std::string::npos) << sxl_error_msg();
  EXPECT_FALSE(log->Init(win(dir_).c_str(), "", "sys=3,..\\..\\etc"));
  EXPECT_FALSE(log->Init("", "", "sys=3"));
  EXPECT_STRNE(sxl_error_msg(), "");
  std::ofstream(dir_ / "afile") << "x";
  EXPECT_FALSE(log->Init(win(dir_ / "afile" / "Log").c_str(), "", "sys=3"));
  EXPECT_NE(std::string(sxl_error_msg()).find("创建日志目录失败"), std::string::npos);
  // nothing initialised: nothing enabled
  EXPECT_FALSE(sxl_enabled("sys", 1));
  ASSERT_TRUE(log->Init(win(dir_).c_str(), "", "sys=3"));
  EXPECT_STREQ(sxl_error_msg(), "");
}

TEST_F(ScribexTest, DecodedLogFileIsItsText) {
  CLog* log = CLog::CreateObject();
  ASSERT_TRUE(log->Init(win(dir_).c_str(), "", "sys=3"));
  SXL_LOG("sys", 1, "第%d行", 1);
  SXL_LOG("sys", 3, "第%d行", 2);
  fs::path p = dir_ / today() / "sys.log";
  std::string bytes = read_all(p);
  ASSERT_EQ(sxl_decode(bytes.data(), bytes.size(), win(dir_ / "sys.log.tmp").c_str()), 1);
  std::string text = read_all(dir_ / "sys.log.tmp");
  EXPECT_EQ(text, bytes);
  EXPECT_NE(text.find("第1行\tE "), std::string::npos);
  EXPECT_NE(text.find("第2行\tI "), std::string::npos);
  // a target in a missing folder fails and leaves nothing
  EXPECT_EQ(sxl_decode(bytes.data(), bytes.size(), win(dir_ / "no" / "x.tmp").c_str()), 0);
  EXPECT_FALSE(fs::exists(dir_ / "no"));
  EXPECT_EQ(sxl_decode(nullptr, 5, win(dir_ / "y.tmp").c_str()), 0);
  // bytes that are no log of ours are refused, and nothing is written
  for (const std::string other : {std::string("plain text\r\n"), std::string("\x50\x4B\x03\x04\0\0", 6), std::string(),
                                  std::string("a\tI 2026-01-01 09:00:00 T1\r\n")}) {
    EXPECT_EQ(sxl_decode(other.data(), other.size(), win(dir_ / "z.tmp").c_str()), 0) << other;
    EXPECT_FALSE(fs::exists(dir_ / "z.tmp"));
  }
}

TEST(ScribexHex, SixteenBytesALine) {
  struct Case {
    size_t n;
    const char* text;
  } cases[] = {
      {0, ""},
      {3, "00 11 22"},
      {16, "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF"},
      {17, "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF\r\n00"},
  };
  unsigned char buf[17];
  for (int i = 0; i < 17; ++i) buf[i] = static_cast<unsigned char>((i % 16) * 0x11);
  for (auto& c : cases) EXPECT_STREQ(sxl_hex_text(buf, c.n), c.text) << c.n;
  // every dump line keeps its digits within the first 48 characters
  unsigned char big[100] = {};
  std::string h = sxl_hex_text(big, sizeof big);
  std::stringstream ss(h);
  std::string l;
  int lines = 0;
  while (std::getline(ss, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    EXPECT_LE(l.size(), 48u);
    ++lines;
  }
  EXPECT_EQ(lines, 7);
}

TEST(ScribexTime, DateTimeText) {
  std::string t = sxl_now_text();
  EXPECT_TRUE(std::regex_match(t, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}"))) << t;
  EXPECT_EQ(t.substr(0, 4), today().substr(0, 4));
}

TEST(ScribexCapture, KeepsEntriesAtItsLevelWithoutALogObject) {
  EXPECT_FALSE(sxl_enabled("sys", 1));
  {
    sxl::Capture cap(3);
    EXPECT_TRUE(sxl_enabled("sys", 3));
    EXPECT_FALSE(sxl_enabled("sys", 4));
    SXL_LOG("sys", 3, "socket成功关闭:%d", 5);
    SXL_LOG("sys", 4, "创建socket成功,socket:%d", 5);
    SXL_LOG("user", 1, "socket成功关闭:%d", 6);
    EXPECT_EQ(cap.count("socket成功关闭"), 2);
    EXPECT_EQ(cap.count("socket成功关闭", "sys"), 1);
    EXPECT_EQ(cap.count("创建socket成功"), 0);
    {
      sxl::Capture inner;
      SXL_LOG("sys", 4, "inner");
      EXPECT_EQ(inner.count("inner"), 1);
    }
    EXPECT_EQ(cap.count("inner"), 0);
    auto lines = cap.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].channel, "user");
    EXPECT_EQ(lines[1].level, 1);
    EXPECT_EQ(lines[1].text, "socket成功关闭:6");
    cap.clear();
    EXPECT_TRUE(cap.lines().empty());
  }
  EXPECT_FALSE(sxl_enabled("sys", 1));
}

TEST_F(ScribexTest, ConcurrentWritersKeepWholeLines) {
  CLog* log = CLog::CreateObject();
  ASSERT_TRUE(log->Init(win(dir_).c_str(), "", "sys=4"));
  constexpr int kThreads = 8, kLines = 300;
  std::vector<std::thread> ts;
  for (int t = 0; t < kThreads; ++t)
    ts.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) SXL_LOG("sys", 3, "thread %d line %d %s", t, i, "abcdefghijklmnopqrstuvwxyz");
    });
  for (auto& t : ts) t.join();
  std::stringstream ss(read_all(dir_ / today() / "sys.log"));
  std::string l;
  int n = 0;
  std::regex re("thread \\d+ line \\d+ abcdefghijklmnopqrstuvwxyz\tI [-0-9 :.]+ T\\d+\r");
  while (std::getline(ss, l)) {
    EXPECT_TRUE(std::regex_match(l, re)) << l;
    ++n;
  }
  EXPECT_EQ(n, kThreads * kLines);
}
