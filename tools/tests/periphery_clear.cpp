/*
 * Runs the log clearing of CFileClear on real files in a temporary folder, with write times pushed
 * into the past. Some tests drive RunClear on an object and check at once, one pins down Split,
 * and the others go through RunClearEx, where an ini file holds the entries and the last_date that
 * keeps a day from running twice. RunClearEx leaves the deleting to threadedJobQ, which the suite
 * starts before its first test and stops after its last, so the daily test polls until a file is
 * gone.
 */
#include <gtest/gtest.h>
#include <scribex.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "FileClear.h"
#include "IniFile.h"
#include "MThreadedJobQ.h"
#include "support.h"

using outside_test::win;
namespace fs = std::filesystem;

namespace {

class ClearTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { threadedJobQ.Start(); }
  static void TearDownTestSuite() { threadedJobQ.Stop(); }
  void SetUp() override { dir_ = outside_test::make_temp_dir("zy_clear"); ASSERT_FALSE(dir_.empty()); }
  void TearDown() override { fs::remove_all(dir_); }
  // A file whose last write lies age_seconds in the past.
  void file(const std::string& rel, long long age_seconds) {
    // An ofstream creates no folders, and its silent failure would surface only at utimensat.
    fs::create_directories(fs::path(dir_ + "/" + rel).parent_path());
    std::ofstream(dir_ + "/" + rel) << "x";
    struct timespec ts[2];
    // The time is set after the write, because writing would move it back to now.
    ts[0].tv_sec = ts[1].tv_sec = time(nullptr) - age_seconds;
    ts[0].tv_nsec = ts[1].tv_nsec = 0;
    // A failing ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(utimensat(AT_FDCWD, (dir_ + "/" + rel).c_str(), ts, 0), 0);
  }
  bool has(const std::string& rel) { return fs::exists(dir_ + "/" + rel); }
  // Opening truncates the file, so a last_date from an earlier run is gone too.
  void ini(const std::string& body) { std::ofstream(dir_ + "/FileClear.ini", std::ios::binary) << "[LogClear]\r\n" << body; }
  std::string last_date() {
    ZYNS::CIniFile f(win(dir_ + "/FileClear.ini").c_str());
    return (const char*)f.GetIniStringEx("LogClear", "last_date", "");
  }
  bool wait_gone(const std::string& rel) {
    // Up to 600 rounds of 100 ms, about a minute. The return looks once more, so a file that goes
    // during the last sleep still counts.
    for (int i = 0; i < 600 && has(rel); i++) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return !has(rel);
  }
  std::string base() { return win(dir_) + "\\"; }
  std::string dir_;
};

const long long kDay = 86400;

TEST_F(ClearTest, AgeEndingAndEmptiedFolders) {
  // With a limit of 7 days, old.log is a minute past it and young.log an hour short, margins wide
  // enough that the running time of the test does not matter.
  file("logs/old.log", 7 * kDay + 60);
  file("logs/young.log", 6 * kDay + 23 * 3600);
  file("logs/app.LOG", 8 * kDay);
  file("logs/.log", 9 * kDay);
  file("logs/keep.dat", 9 * kDay);
  file("logs/notes.txt", 9 * kDay);
  file("logs/sub/deep/a.log", 10 * kDay);
  file("logs/mixed/b.log", 10 * kDay);
  file("logs/mixed/c.bin", 10 * kDay);

  ZYNS::CFileClear c;
  EXPECT_EQ(c.RunClear(), 0);  // no folder yet
  EXPECT_EQ(c.SetLogPath(win(dir_ + "/nothere").c_str()), 0);
  ASSERT_EQ(c.SetLogPath((win(dir_ + "/logs") + "\\").c_str()), 1);
  EXPECT_EQ(c.RunClear(), 0);  // no endings
  c.SetMaxDay(7);
  c.AddFileTypeName(".log");
  c.AddFileTypeName(".txt");
  ASSERT_EQ(c.RunClear(), 1);

  // Endings match without regard to case, so app.LOG goes, while a file named just .log stays
  // despite its 9 days. logs/sub/deep loses its only file and is removed with it.
  struct { const char* rel; bool kept; } cases[] = {
      {"logs/old.log", false},   {"logs/young.log", true}, {"logs/app.LOG", false},
      {"logs/.log", true},       {"logs/keep.dat", true},  {"logs/notes.txt", false},
      {"logs/sub/deep", false},  {"logs/sub", true},  // held no file of its own      {"logs/mixed/b.log", false},
      {"logs/mixed/c.bin", true}, {"logs", true},
  };
  for (auto& k : cases) EXPECT_EQ(has(k.rel), k.kept) << k.rel;
}

TEST_F(ClearTest, MaxDayBelowOneCountsAsOne) {
  file("l/half.log", kDay / 2);
  file("l/day.log", kDay + 60);
  ZYNS::CFileClear c;
  ASSERT_EQ(c.SetLogPath(win(dir_ + "/l").c_str()), 1);
  // Taken literally, a limit of 0 would delete half.log as well; counted as 1 day it spares the 12
  // hours old file and takes the one of a day and a minute.
  c.SetMaxDay(0);
  c.AddFileTypeName(".log");
  c.RunClear();
  EXPECT_TRUE(has("l/half.log"));
  EXPECT_FALSE(has("l/day.log"));
}

TEST_F(ClearTest, SplitKeepsInnerEmptyPiecesAndDropsAnEmptyTail) {
  using V = std::vector<std::string>;
  EXPECT_EQ(ZYNS::CFileClear::Split("a;;b;", ";"), (V{"a", "", "b"}));
  EXPECT_EQ(ZYNS::CFileClear::Split(";a", ";"), (V{"", "a"}));
  // An empty text gives no pieces at all, not one empty piece.
  EXPECT_EQ(ZYNS::CFileClear::Split("", ";"), V{});
  EXPECT_EQ(ZYNS::CFileClear::Split("x｜y", "｜"), (V{"x", "y"}));
}

TEST_F(ClearTest, ModeOffOrMissingDoesNothing) {
  // The second body has no mode line, which counts as off. The entry itself would match old.log,
  // so only the mode keeps the file.
  for (const char* body : {"mode=0\r\ninfo=logsˇ1ˇ.log\r\n", "info=logsˇ1ˇ.log\r\n"}) {
    file("logs/old.log", 30 * kDay);
    ini(body);
    ZYNS::CFileClear::RunClearEx(base().c_str(), "FileClear.ini", "20261215");
    EXPECT_EQ(last_date(), "") << body;
    EXPECT_TRUE(has("logs/old.log"));
  }
}

TEST_F(ClearTest, DailyRunQueuesValidEntriesAndSkipsTheRest) {
  fs::create_directories(dir_ + "/cfg");
  fs::create_directories(dir_ + "/outside");
  file("outside/victim.log", 30 * kDay);
  file("cfg/logs/old.log", 30 * kDay);
  file("cfg/two/old.log", 30 * kDay);
  file("cfg/four/old.log", 30 * kDay);
  file("cfg/same/old.log", 30 * kDay);
  // Entries are parted by ｜ and their fields, folder, days and endings, by ˇ. Here two has a field
  // too few, four has one too many, outside climbs out of the base folder and missing does not
  // exist. The valid entry comes last, so its clearing also shows that the bad ones did not end
  // the loop.
  std::ofstream(dir_ + "/cfg/FileClear.ini", std::ios::binary)
      << "[LogClear]\r\nmode=1\r\nlast_date=20261214\r\ninfo=twoˇ1｜fourˇ1ˇ.logˇx｜..\\outsideˇ1ˇ.log｜"
         "missingˇ1ˇ.log｜logsˇ7ˇ.txt;.log\r\n";
  std::string cfg = win(dir_ + "/cfg") + "\\";
  sxl::Capture cap(4);
  ZYNS::CFileClear::RunClearEx(cfg.c_str(), "FileClear.ini", "20261215");
  EXPECT_TRUE(wait_gone("cfg/logs/old.log"));
  // Checked only after the wait: right after the call these files would still exist even if they
  // had been queued.
  EXPECT_TRUE(has("cfg/two/old.log"));
  EXPECT_TRUE(has("cfg/four/old.log"));
  EXPECT_TRUE(has("outside/victim.log"));
  EXPECT_EQ(cap.count("日志清理路径不存在", "sys"), 1);
  EXPECT_EQ(cap.count("outside", "sys"), 1);
  ZYNS::CIniFile f(win(dir_ + "/cfg/FileClear.ini").c_str());
  EXPECT_EQ(std::string((const char*)f.GetIniStringEx("LogClear", "last_date", "")), "20261215");

  // The same date again: nothing runs.
  file("cfg/logs/again.log", 30 * kDay);
  ZYNS::CFileClear::RunClearEx(cfg.c_str(), "FileClear.ini", "20261215");
  // Something that must not happen cannot be awaited, so a fixed pause gives a wrongly queued job
  // time to show.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(has("cfg/logs/again.log"));
  // The next date clears the same file, which proves that only the date had held it back.
  ZYNS::CFileClear::RunClearEx(cfg.c_str(), "FileClear.ini", "20261216");
  EXPECT_TRUE(wait_gone("cfg/logs/again.log"));
}

}  // namespace
