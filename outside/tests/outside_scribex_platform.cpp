// Scribex in a process that has the platform loaded.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <thread>

#include "scribex.h"
#include "support.h"

TEST(ScribexPlatform, LinesCarryThePlatformThreadId) {
  std::string dir = outside_test::make_temp_dir("sxlp");
  ASSERT_FALSE(dir.empty());
  CLog* log = CLog::CreateObject();
  ASSERT_TRUE(log->Init(outside_test::win(dir).c_str(), "", "sys=3"));
  DWORD ids[2] = {};
  std::thread t([&] {
    ids[0] = GetCurrentThreadId();
    SXL_LOG("sys", 3, "worker");
  });
  t.join();
  ids[1] = GetCurrentThreadId();
  SXL_LOG("sys", 3, "ui");
  CLog::Destory();
  std::string text;
  for (auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.path().filename() == "sys.log") text = outside_test::read_all(e.path().string());
  EXPECT_NE(text.find(" T" + std::to_string(ids[0]) + "\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" T" + std::to_string(ids[1]) + "\r\n"), std::string::npos) << text;
  EXPECT_NE(ids[0], ids[1]);
  std::filesystem::remove_all(dir);
}

TEST(ScribexPlatform, ChannelNameStaysInTheLogFolder) {
  std::string dir = outside_test::make_temp_dir("sxlc");
  ASSERT_FALSE(dir.empty());
  std::filesystem::create_directory(dir + "/log");
  CLog* log = CLog::CreateObject();
  ASSERT_TRUE(log->Init(outside_test::win(dir + "/log").c_str(), "", "*=3"));
  SXL_LOG("../../escape", 3, "x");
  CLog::Destory();
  int inside = 0;
  for (auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    EXPECT_EQ(e.path().string().rfind(dir + "/log/", 0), 0u) << e.path();
    ++inside;
  }
  EXPECT_EQ(inside, 1);
  std::filesystem::remove_all(dir);
}
