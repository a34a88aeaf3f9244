#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "peer.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p) { return outside_test::read_all(p.string()); }

// An installation folder of its own: a copy of Patchel2 and a stand-in updater that
// records its arguments and what it found in TempUpdate\.
class Patchel2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = outside_test::make_temp_dir("patchel2");
    ASSERT_FALSE(dir_.empty());
    inst_ = dir_ + "/inst/";
    fs::create_directories(inst_);
    fs::copy_file(std::string(ZY_DIST_DIR) + "/Patchel2", inst_ + "Patchel2");
    std::ofstream(dir_ + "/served.ini", std::ios::binary)
        << "[Update]\r\nVERSION=2.10.0\r\nIP=http://example.invalid/upd/\r\nConstraint=0\r\nAppName=KWTR.exe\r\n"
           "HistoryLogFile=更新说明.txt\r\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  void updater() {
    std::ofstream(inst_ + "Patchel1") << "#!/bin/sh\n"
                                         "d=$(dirname \"$0\")\n"
                                         "ls \"$d/TempUpdate/Download\" >/dev/null 2>&1 && found=download || found=none\n"
                                         "echo \"$* $found\" > \"$d/updater.tmp\"\n"
                                         "mv \"$d/updater.tmp\" \"$d/updater.txt\"\n";
    chmod((inst_ + "Patchel1").c_str(), 0755);
  }
  void installed(const std::string& version, int port) {
    std::ofstream(inst_ + "Update.ini") << "[Update]\r\nVERSION=" << version << "\r\nIP=http://127.0.0.1:" << port
                                        << "/upd\r\n";
  }
  std::unique_ptr<zytest::Peer> server(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--serve", "/upd/Update.ini", dir_ + "/served.ini"};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<zytest::Peer>("http_peer.py", args, outside_test::kPeerReadyMs);
  }
  int run(std::vector<std::string> args = {"UPDATE"}) { return outside_test::run_program(inst_ + "Patchel2", args); }
  std::string wait_updater() {
    for (int i = 0; i < outside_test::kWaitMs / 50 && !fs::exists(inst_ + "updater.txt"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return read_all(inst_ + "updater.txt");
  }
  std::string dir_, inst_;
};

}  // namespace

TEST_F(Patchel2Test, NewerVersionIsPlacedAndTheUpdaterStarted) {
  updater();
  auto peer = server();
  installed("2.9.7", peer->port());
  fs::create_directories(inst_ + "TempUpdate/Download/old");  // left from an earlier attempt
  std::ofstream(inst_ + "TempUpdate/Download/old/stale.dll") << "x";
  std::ofstream(inst_ + "TempUpdate/stale.xml") << "x";
  fs::create_directories(inst_ + "TempUpdate/Backup");  // the updater's replacement record stays
  std::ofstream(inst_ + "TempUpdate/Backup/journal") << "B a.dll\n";
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(wait_updater(), "UPDATE download\n");
  EXPECT_EQ(read_all(inst_ + "TempUpdate/Update.ini"), read_all(dir_ + "/served.ini"));
  EXPECT_TRUE(fs::is_directory(inst_ + "TempUpdate/Download"));
  EXPECT_FALSE(fs::exists(inst_ + "TempUpdate/Download/old"));
  EXPECT_FALSE(fs::exists(inst_ + "TempUpdate/stale.xml"));
  EXPECT_EQ(read_all(inst_ + "TempUpdate/Backup/journal"), "B a.dll\n");
  EXPECT_FALSE(peer->wait_line("GET /upd/Update.ini 200").empty());
}

TEST_F(Patchel2Test, DownloadsThroughTheUpdaterProxy) {
  updater();
  auto peer = server();
  zytest::Peer proxy("proxy_http.py", {"--auth", "u1:p1"}, outside_test::kPeerReadyMs);
  installed("2.9.7", peer->port());
  std::ofstream(inst_ + "Proxy.ini") << "[proxy]\r\nproxy=1\r\nproxytype=1\r\nip=127.0.0.1\r\nport=" << proxy.port()
                                     << "\r\nusr=u1\r\npassword=p1\r\n";
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(wait_updater(), "UPDATE download\n");
  EXPECT_FALSE(proxy.wait_line("REQ GET http://127.0.0.1:" + std::to_string(peer->port()) + "/upd/Update.ini").empty());
  EXPECT_FALSE(proxy.wait_line("AUTH ok u1").empty());
}

TEST_F(Patchel2Test, NothingToDo) {
  auto peer = server();
  installed("2.9.7", peer->port());
  EXPECT_EQ(run(), 1);  // no updater in the folder
  updater();
  EXPECT_EQ(run({}), 1);  // not started with UPDATE
  EXPECT_EQ(run({"--other"}), 1);
  EXPECT_TRUE(peer->lines().empty());
  installed("2.10.0", peer->port());  // already the offered version
  EXPECT_EQ(run({"update"}), 1);
  installed("2.10.0.1", peer->port());
  EXPECT_EQ(run(), 1);
  EXPECT_FALSE(fs::exists(inst_ + "TempUpdate"));
  EXPECT_FALSE(fs::exists(inst_ + "updater.txt"));
}

TEST_F(Patchel2Test, FailuresLeaveNoTempFolder) {
  updater();
  {
    auto peer = server({"--fail", "GET", "500"});
    installed("1.0.0", peer->port());
    EXPECT_EQ(run(), 2);
    EXPECT_FALSE(peer->wait_line("FAIL GET /upd/Update.ini 500").empty());
  }
  {
    std::ofstream(dir_ + "/served.ini") << "<html>not found</html>";
    auto peer = server();
    installed("1.0.0", peer->port());
    EXPECT_EQ(run(), 2);
  }
  std::ofstream(inst_ + "Update.ini") << "[Update]\r\nVERSION=1.0.0\r\n";  // no server address
  EXPECT_EQ(run(), 2);
  EXPECT_FALSE(fs::exists(inst_ + "TempUpdate"));
  EXPECT_FALSE(fs::exists(inst_ + "updater.txt"));
}
