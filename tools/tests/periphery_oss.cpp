/*
 * Uploads through COss to a local HTTPS peer that plays the object storage service and prints the
 * requests it gets. peer() also writes the oss.ini that OSS_C_SDK_CONFIG points to, so the tests
 * call it before Init. The progress callback carries no user pointer, so its calls are gathered in
 * a global list that SetUp empties.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Oss.h"
#include "peer.h"
#include "support.h"

namespace {

std::vector<std::pair<int64_t, int64_t>> g_progress;
void on_progress(int64_t done, int64_t total) { g_progress.emplace_back(done, total); }

// In C++20 a u8 literal consists of char8_t and does not convert to const char*; the cast leaves
// the bytes as they are.
const char* u8s(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class OssUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = outside_test::make_temp_dir("zy_oss");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(ca_.make(dir_));
    setenv("SSL_CERT_FILE", ca_.ca.c_str(), 1);
    setenv("OSS_C_SDK_CONFIG", (dir_ + "/oss.ini").c_str(), 1);
    g_progress.clear();
  }
  void TearDown() override {
    unsetenv("SSL_CERT_FILE");
    unsetenv("OSS_C_SDK_CONFIG");
    std::filesystem::remove_all(dir_);
  }
  std::unique_ptr<zytest::Peer> peer() {
    auto p = std::make_unique<zytest::Peer>(
        "http_peer.py", std::vector<std::string>{"--tls", ca_.cert, ca_.key, "--key", "AK1", "s3cr3t"},
        outside_test::kPeerReadyMs);
    // The port is known only once the peer runs, so the file cannot be written in SetUp. The key
    // pair must equal the one given to the peer.
    std::ofstream(dir_ + "/oss.ini") << "[oss]\r\nEndpoint=https://127.0.0.1:" << p->port()
                                     << "/\r\nBucket=kwtr-logs\r\nAccessKeyId=AK1\r\nAccessKeySecret=s3cr3t\r\n"
                                        "PartSize=65536\r\n";
    return p;
  }
  std::string dir_;
  outside_test::TestCa ca_;
};

TEST_F(OssUploadTest, PrefixIsFixed) {
  std::string s;
  EXPECT_EQ(GetOssUserInfo(s), 1);
  EXPECT_EQ(s, "project/kwtr_windows/user_upload/kwtr_pc/");
}

TEST_F(OssUploadTest, ChineseNamesReachTheServiceAsUtf8WithProgress) {
  auto p = peer();
  // With parts of 65536 bytes this makes three full parts, 196608 bytes, and a fourth of 3392,
  // hence the 4 in the COMPLETE line.
  const size_t size = 200000;
  std::ofstream(dir_ + u8s(u8"/日志包.lzip"), std::ios::binary) << std::string(size, 'k');
  ZYNS::COss oss;
  ASSERT_EQ(oss.Init(), 1);
  EXPECT_EQ(oss.Init(), 1);
  std::string prefix;
  GetOssUserInfo(prefix);
  std::string folder = prefix + "logs/用户/";
  EXPECT_EQ(oss.CreateDir(folder.c_str()), 1);
  // A folder is stored as an object without content whose name ends in a slash.
  EXPECT_FALSE(p->wait_line(std::string("PUT /kwtr-logs/") + prefix + u8s(u8"logs/用户/ 0")).empty());

  std::string local = outside_test::win(dir_) + "\\日志包.lzip";
  std::string object = folder + "日志包.lzip";
  ASSERT_EQ(oss.UpLoadFile(local.c_str(), object.c_str(), on_progress), 1);
  std::string done = p->wait_line("COMPLETE");
  EXPECT_EQ(done.rfind(std::string("COMPLETE /kwtr-logs/") + prefix + u8s(u8"logs/用户/日志包.lzip 4 200000"), 0), 0u)
      << done;
  ASSERT_GE(g_progress.size(), 3u);
  EXPECT_EQ(g_progress.front().first, 0);
  EXPECT_EQ(g_progress.back().first, static_cast<int64_t>(size));
  // Strictly rising values from 0 to the full size rule out a repeated report as well as a step
  // back.
  for (size_t i = 1; i < g_progress.size(); ++i) EXPECT_GT(g_progress[i].first, g_progress[i - 1].first);
}

TEST_F(OssUploadTest, MissingLocalFileIsFailure) {
  // Needed although no file is sent, because peer() writes the configuration for Init.
  auto p = peer();
  ZYNS::COss oss;
  ASSERT_EQ(oss.Init(), 1);
  EXPECT_EQ(oss.UpLoadFile((outside_test::win(dir_) + "\\none.lzip").c_str(), "x/none.lzip", on_progress), 0);
}

}  // namespace
