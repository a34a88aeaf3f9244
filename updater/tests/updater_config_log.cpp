/*
 * Pins down how the updater reads its ini files and writes its log. The ini tests go from the
 * bottom up: ReadProfileString first, then CUpdateConfig, which combines the installed Update.ini
 * with the one in TempUpdate, then CUpdSettings, whose Apply changes the defaults of later
 * download requests. The log tests cover the line format, the restart at the size limit and
 * writing from several threads. They read the log while it is still open, so Write must have
 * passed its line to the file by the time it returns.
 */
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "InetSession.h"
#include "Logs.h"
#include "ProfileIni.h"
#include "UpdSettings.h"
#include "UpdateConfig.h"
#include "upd_test_util.h"

using updtest::slurp;
using updtest::TempDir;

TEST(ProfileIni, LikeTheProfileFunctions) {
  TempDir d;
  // The same key under [Other] comes first and must not be taken, and the blanks inside the
  // brackets and around the key and value must be dropped.
  std::string p = d.write("a.ini",
                          "; comment\r\n[Other]\r\nIP=wrong\r\n[ update ]\r\n  ip =  http://h/u  \r\nQuoted=\"a b\"\r\n"
                          "VERSION=1.2.3\r\n[Next]\r\nLate=1");
  EXPECT_EQ(upd::ReadProfileString("UPDATE", "Ip", p.c_str()), "http://h/u");
  EXPECT_EQ(upd::ReadProfileString("Update", "Quoted", p.c_str()), "a b");
  EXPECT_EQ(upd::ReadProfileString("Update", "Missing", p.c_str()), "");
  EXPECT_EQ(upd::ReadProfileString("Update", "VERSION", (d.path + "none.ini").c_str()), "");
  // Late stands in the next section, so a search in Update has to stop at the following section
  // header.
  EXPECT_EQ(upd::ReadProfileString("Update", "Late", p.c_str()), "");
  EXPECT_EQ(upd::ReadProfileString("next", "LATE", p.c_str()), "1");
  d.write("long.ini", "[s]\nk=" + std::string(2000, 'x') + "\n");
  // Values are cut at 1023 characters: 2000 go in and 1023 come out.
  EXPECT_EQ(upd::ReadProfileString("s", "k", (d.path + "long.ini").c_str()).size(), 1023u);
}

TEST(UpdateConfig, ReadsBothCopies) {
  struct {
    const char* what;
    std::string newIni;  // empty: no file
    std::string oldIni;
    std::string base, cur, ver, hist, app;
    bool must;
  } cases[] = {
      {"full", "[Update]\nConstraint=1\nVERSION=3.2.1.7\nIP=http://up.example/u\nHistoryLogFile=notes.txt\nAppName=KWTR.exe\n",
       "[Update]\nVERSION=3.1.0\n", "http://up.example/u/", "3.1.0", "3.2.1", "notes.txt", "KWTR.exe", true},
      {"IP already ends in /", "[Update]\nIP=http://up.example/u/\nConstraint=true\n", "",
       "http://up.example/u/", "0.0.0", "0.0.0", "", "", false},
      {"no IP gives the default", "[Update]\nConstraint=2\nVERSION=2.1\n", "[update]\nversion=1.2.3\n",
       "http://default/base/", "1.2.3", "0.2.1", "", "", false},
      {"no files at all", "", "", "http://default/base/", "0.0.0", "0.0.0", "", "", false},
      {"Constraint yes", "[Update]\nConstraint=yes\n", "", "http://default/base/", "0.0.0", "0.0.0", "", "", false},
  };
  for (auto& c : cases) {
    TempDir inst;
    std::string temp = inst.path + "TempUpdate/";
    // The folder is made for each row, so the rows without a new ini test a missing file and not a
    // missing folder.
    std::filesystem::create_directories(temp);
    if (!c.newIni.empty()) inst.write("TempUpdate/Update.ini", c.newIni);
    if (!c.oldIni.empty()) inst.write("Update.ini", c.oldIni);
    CUpdateConfig cfg;
    EXPECT_EQ(cfg.GetUpdateResult(), -1);
    cfg.Read(inst.path, temp, "http://default/base/");
    EXPECT_EQ(cfg.GetBaseAddress(), c.base) << c.what;
    EXPECT_EQ(cfg.GetCurVersion(), c.cur) << c.what;
    EXPECT_EQ(cfg.GetNewVersion(), c.ver) << c.what;
    EXPECT_EQ(cfg.GetHistoryFile(), c.hist) << c.what;
    EXPECT_EQ(cfg.GetAppName(), c.app) << c.what;
    EXPECT_EQ(cfg.IsMustUpgrade(), c.must) << c.what;
  }
}

TEST(UpdateConfig, ReleaseNotes) {
  TempDir inst;
  std::string temp = inst.path + "TempUpdate/";
  inst.write("TempUpdate/Update.ini", "[Update]\nHistoryLogFile=notes.txt\n");
  // The explicit length keeps the zero byte and some text after it in the file. The notes are
  // expected to end before that byte.
  inst.write("TempUpdate/notes.txt", std::string("新版本\r\nline 2\0hidden", 20));
  CLogs log;
  ASSERT_TRUE(log.Open((inst.path + "Update.log").c_str()));
  CUpdateConfig cfg;
  cfg.Read(inst.path, temp, "");
  ASSERT_TRUE(cfg.LoadHistoryText(temp, &log));
  EXPECT_EQ(cfg.GetHistoryText(), "新版本\r\nline 2");

  CUpdateConfig none;  // no file name: fails, nothing logged
  EXPECT_FALSE(none.LoadHistoryText(temp, &log));
  inst.write("TempUpdate/Update.ini", "[Update]\nHistoryLogFile=gone.txt\n");
  CUpdateConfig missing;
  missing.Read(inst.path, temp, "");
  EXPECT_FALSE(missing.LoadHistoryText(temp, &log));
  EXPECT_EQ(missing.GetHistoryText(), "");
  std::string logText = slurp(inst.path + "Update.log");
  // The log names the full path that was tried, not just the name from the ini.
  EXPECT_NE(logText.find("[    失败] 打开更新日志文件 " + temp + "gone.txt 失败\r\n"), std::string::npos) << logText;
}

TEST(UpdSettings, ReadsTheShippedFile) {
  CUpdSettings s;
  s.Read((std::string(ZY_SOURCE_DIR) + "/bundle/Patchel1.ini").c_str());
  EXPECT_EQ(s.m_strFileListKey.size(), 19u);
  EXPECT_EQ(s.m_strFileListKey.find('\0'), std::string::npos);
  // 64 hex digits are the 32 bytes of an Ed25519 public key.
  EXPECT_EQ(s.m_strPublicKey.size(), 64u);
  EXPECT_FALSE(s.m_strDefaultAddress.empty());
  EXPECT_EQ(s.m_strDefaultAddress.back(), '/');
  EXPECT_GT(s.m_nConnectTimeout, 0);
  EXPECT_GT(s.m_nLowSpeedTime, 0);

  TempDir d;
  std::string p = d.write("p.ini", "[settings]\nConnectTimeout=7\nLowSpeedTime=9\nLowSpeedLimit=-3\n");
  CUpdSettings t;
  t.Read(p.c_str());
  EXPECT_EQ(t.m_strPublicKey, "");
  t.Apply();
  // The request must be made after Apply, because it takes its timeouts from the defaults at the
  // moment it is constructed.
  DOWNLOAD_REQUEST r;
  EXPECT_EQ(r.m_nConnectTimeout, 7);
  EXPECT_EQ(r.m_nLowSpeedTime, 9);
  EXPECT_EQ(r.m_nLowSpeedLimit, 1);  // not a positive number: the default stays
  // Apply outlasts the object it is called on, so the shipped values are put back here; otherwise
  // later tests in the same process would run with the 7 and 9 set above.
  s.Apply();
}

TEST(UpdateLog, LineFormat) {
  TempDir d;
  std::string p = d.path + "Update.log";
  CLogs log;
  EXPECT_FALSE(log.Write(upd::LOG_NORMAL, "before open"));  // dropped
  EXPECT_FALSE(log.Open(nullptr));
  ASSERT_TRUE(log.Open(p.c_str()));
  EXPECT_FALSE(log.Open(p.c_str()));  // already open
  EXPECT_TRUE(log.Write(upd::LOG_NORMAL, "Patchel1.exe 启动!"));
  // The percent signs arrive as an argument and must appear in the log unchanged, which shows that
  // a logged text is not itself read as a format.
  const char* outside = "100%s%d";
  EXPECT_TRUE(log.Write(upd::LOG_FAIL, "下载文件失败:%d,%d,%s", 6, 22, outside));
  std::string text = slurp(p);
  std::regex line(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] \[    正常\] Patchel1\.exe 启动!\r\n)"
                  R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] \[    失败\] 下载文件失败:6,22,100%s%d\r\n)");
  EXPECT_TRUE(std::regex_match(text, line)) << text;
  EXPECT_EQ(text.find("before open"), std::string::npos);

  struct tm t = {};
  // The struct counts years from 1900 and months from 0, so 119 and 4 give 2019-05.
  t.tm_year = 2019 - 1900;
  t.tm_mon = 4;
  t.tm_mday = 7;
  t.tm_hour = 9;
  t.tm_min = 2;
  t.tm_sec = 1;
  EXPECT_EQ(CLogs::TimeText(t), "[2019-05-07 09:02:01]");
}

TEST(UpdateLog, StartsAfreshAtTheLimit) {
  TempDir d;
  // A file of exactly kSizeLimit bytes already counts as full, while one byte less is still
  // appended to.
  std::string p = d.write("Update.log", std::string(CLogs::kSizeLimit, 'x'));
  CLogs log;
  ASSERT_TRUE(log.Open(p.c_str()));
  ASSERT_TRUE(log.Write(upd::LOG_NORMAL, "first of the new file"));
  std::string text = slurp(p);
  EXPECT_LT(text.size(), 100u);
  EXPECT_NE(text.find("first of the new file\r\n"), std::string::npos);
  // just below the limit: appended
  updtest::TempDir d2;
  std::string p2 = d2.write("Update.log", std::string(CLogs::kSizeLimit - 1, 'x'));
  CLogs log2;
  ASSERT_TRUE(log2.Open(p2.c_str()));
  ASSERT_TRUE(log2.Write(upd::LOG_NORMAL, "appended"));
  // The size is judged before a line is added, so a file may end up over the limit by the line
  // just written.
  EXPECT_GT(slurp(p2).size(), (size_t)CLogs::kSizeLimit);
}

TEST(UpdateLog, ThreadsDoNotInterleave) {
  TempDir d;
  std::string p = d.path + "Update.log";
  CLogs log;
  ASSERT_TRUE(log.Open(p.c_str()));
  // Four threads write 300 lines each of about 90 bytes, over 100000 bytes in all, so the limit is
  // passed about five times.
  log.SetSizeLimit(20000);  // several fresh starts while the threads write
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; ++t)
    ts.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) log.Write(upd::LOG_NORMAL, "thread %d line %d %s", t, i, std::string(40, 'a' + t).c_str());
    });
  for (auto& t : ts) t.join();
  std::string text = slurp(p);
  ASSERT_FALSE(text.empty());
  EXPECT_LE(text.size(), 20000u + 200u);
  // The back-reference demands 40 equal letters, so a line mixed from two threads does not match.
  // getline removes only the line feed, hence the \r at the end.
  std::regex line(R"(\[[-\d: ]{19}\] \[    正常\] thread (\d) line \d+ ([a-d])\2{39}\r)");
  std::istringstream in(text);
  std::string l;
  int n = 0;
  while (std::getline(in, l)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, line)) << l;
    // Each thread has its own letter, thread 2 for example 'c', which ties the start of a line to
    // its end.
    EXPECT_EQ(m[2].str()[0], 'a' + (m[1].str()[0] - '0'));
    ++n;
  }
  // Each fresh start drops the earlier lines, so the count is well below 1200 and only a lower
  // bound can be asked for.
  EXPECT_GT(n, 10);
}
