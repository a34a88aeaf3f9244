#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "peer.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

using outside_test::win;
std::string read_all(const fs::path& p) { return outside_test::read_all(p.string()); }

class DumporaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = outside_test::make_temp_dir("dumpora");
    ASSERT_FALSE(dir_.empty());
    fs::create_directories(dir_ + "/app dir/dump");
    std::ofstream(dir_ + "/app dir/dump/20261215093000123.dmp", std::ios::binary) << std::string("MDMP\0\1\2", 7);
    std::ofstream(dir_ + "/system_info.txt") << "唯一标识:\r\nABC\r\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  int run(const std::string& arg_text, std::vector<std::string> env = {}) {
    // the platform hands the argument text over split at blanks, in UTF-8
    std::vector<std::string> args;
    std::stringstream ss(arg_text);
    std::string w;
    while (std::getline(ss, w, ' ')) args.push_back(outside_test::gbk_to_utf8(w));
    if (env.empty()) env.push_back("OSS_C_SDK_CONFIG=" + dir_ + "/none.ini");
    return outside_test::run_program(std::string(ZY_DIST_DIR) + "/Dumpora", args, env);
  }
  std::string dir_;
};

}  // namespace

TEST_F(DumporaTest, MainProgramCrashLeavesTheReportFolder) {
  std::string dump = win(dir_ + "/app dir/dump/20261215093000123.dmp");
  std::string text = "KelvoV2|2.3.1|" + win(dir_ + "/app dir/KWTR.exe") + "|" + dump + "?" + win(dir_ + "/system_info.txt") +
                     "?" + win(dir_ + "/gone.txt");
  ASSERT_EQ(run(text), 0);
  fs::path report = dir_ + "/app dir/dump/20261215093000123";
  EXPECT_EQ(read_all(report / "20261215093000123.dmp"), std::string("MDMP\0\1\2", 7));
  EXPECT_EQ(read_all(report / "system_info.txt"), "唯一标识:\r\nABC\r\n");
  std::string r = read_all(report / "report.txt");
  EXPECT_EQ(r.rfind("产品:KelvoV2\r\n版本:2.3.1\r\n程序:" + win(dir_ + "/app dir/KWTR.exe") + "\r\n转储文件:" + dump + "\r\n", 0), 0u) << r;
  EXPECT_NE(r.find("附加文件:" + win(dir_ + "/system_info.txt") + "\r\n"), std::string::npos) << r;
  EXPECT_NE(r.find("附加文件:" + win(dir_ + "/gone.txt") + " (缺失)\r\n"), std::string::npos) << r;
}

TEST_F(DumporaTest, ChineseTextsComeBackInGbk) {
  std::string dump = win(dir_ + "/app dir/dump/20261215093000123.dmp");
  ASSERT_EQ(run("测试程序|版本号v1.0|" + win(dir_ + "/app dir/测试.exe") + "|" + dump), 0);
  std::string r = read_all(dir_ + "/app dir/dump/20261215093000123/report.txt");
  EXPECT_EQ(r.rfind("产品:测试程序\r\n版本:版本号v1.0\r\n程序:" + win(dir_ + "/app dir/测试.exe") + "\r\n", 0), 0u) << r;
}

TEST_F(DumporaTest, LibraryHandlerFormatAndUpload) {
  std::string cdir = dir_ + "/ca";
  fs::create_directory(cdir);
  outside_test::TestCa ca;
  ASSERT_TRUE(ca.make(cdir));
  zytest::Peer peer("http_peer.py", {"--tls", ca.cert, ca.key, "--key", "AK", "sk"}, outside_test::kPeerReadyMs);
  std::ofstream(dir_ + "/oss.ini") << "[oss]\nEndpoint=https://127.0.0.1:" << peer.port()
                                   << "\nBucket=b\nAccessKeyId=AK\nAccessKeySecret=sk\n";
  std::string dump = win(dir_ + "/app dir/dump/20261215093000123.dmp");
  ASSERT_EQ(run("Client|abc|" + dump, {"OSS_C_SDK_CONFIG=" + dir_ + "/oss.ini", "SSL_CERT_FILE=" + ca.ca}), 0);
  std::string r = read_all(dir_ + "/app dir/dump/20261215093000123/report.txt");
  EXPECT_EQ(r.rfind("产品:Client\r\n信息:abc\r\n转储文件:" + dump + "\r\n", 0), 0u) << r;
  EXPECT_FALSE(peer.wait_line("PUT /b/crash/Client/20261215093000123/ 0").empty());
  EXPECT_FALSE(peer.wait_line("PUT /b/crash/Client/20261215093000123/20261215093000123.dmp 7").empty());
  EXPECT_FALSE(peer.wait_line("PUT /b/crash/Client/20261215093000123/report.txt").empty());
}

TEST_F(DumporaTest, BadArgumentsOrMissingDump) {
  EXPECT_EQ(run(""), 2);
  EXPECT_EQ(run("KelvoV2 only"), 2);
  EXPECT_EQ(run("|x|" + win(dir_ + "/app dir/dump/20261215093000123.dmp")), 2);
  EXPECT_EQ(run("KelvoV2|1|p|" + win(dir_ + "/app dir/dump/none.dmp")), 1);
  EXPECT_FALSE(fs::exists(dir_ + "/app dir/dump/none"));
  EXPECT_FALSE(fs::exists(dir_ + "/app dir/dump/20261215093000123"));
}
