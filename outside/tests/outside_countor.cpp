#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "countor.h"
#include "support.h"
#include "peer.h"
#include "scribex.h"

namespace {

class CountorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = outside_test::make_temp_dir("countor");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(ca_.make(dir_));
    setenv("SSL_CERT_FILE", ca_.ca.c_str(), 1);
    ASSERT_EQ(InitDll(), 1);
  }
  void TearDown() override {
    ReleaseDll();
    unsetenv("SSL_CERT_FILE");
    std::filesystem::remove_all(dir_);
  }
  std::vector<std::string> tls() { return {"--tls", ca_.cert, ca_.key}; }
  static COUNTOR_I1000 record(const char* event) {
    COUNTOR_I1000 r;
    r.version = "2.3.1";
    r.product = "Kelvo";
    r.platform = "PC";
    r.machine = "机器-01";
    r.user = "8001";
    r.kind = "req";
    r.time = "1797300000";
    r.event = event;
    return r;
  }
  std::string dir_;
  outside_test::TestCa ca_;
};

}  // namespace

TEST_F(CountorTest, RecordReachesTheServerAsJson) {
  zytest::Peer peer("http_peer.py", tls(), outside_test::kPeerReadyMs);
  std::string url = "https://127.0.0.1:" + std::to_string(peer.port()) + "/usage/i1000";
  ASSERT_EQ(SetCommInfo(url.c_str(), 10, COUNTOR_PROXY_INFO{}), 1);
  ASSERT_EQ(SendI1000(record("P001")), 1);
  std::string line = peer.wait_line("POST /usage/i1000", outside_test::kWaitMs);
  ASSERT_FALSE(line.empty());
  EXPECT_NE(line.find("\"event\":\"P001\""), std::string::npos) << line;
  EXPECT_NE(line.find("\"user\":\"8001\""), std::string::npos) << line;
  EXPECT_NE(line.find(reinterpret_cast<const char*>(u8"\"machine\":\"机器-01\"")), std::string::npos) << line;  // GBK in, UTF-8 out
  EXPECT_NE(line.find("\"reserved\":\"\""), std::string::npos) << line;
}

TEST_F(CountorTest, ReleaseSendsWhatIsQueued) {
  zytest::Peer peer("http_peer.py", tls(), outside_test::kPeerReadyMs);
  std::string url = "127.0.0.1:" + std::to_string(peer.port()) + "/u";  // no scheme: https
  ASSERT_EQ(SetCommInfo(url.c_str(), 10, COUNTOR_PROXY_INFO{}), 1);
  ASSERT_EQ(SendI1000(record("P000")), 1);
  ASSERT_EQ(SendI1000(record("P001")), 1);
  ASSERT_EQ(SendI1000(record("P002")), 1);
  ReleaseDll();
  EXPECT_EQ(SendI1000(record("P002")), 0);  // released
  peer.wait_line("P002", 3000);
  auto lines = peer.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("P000"), std::string::npos);
  EXPECT_NE(lines[2].find("P002"), std::string::npos);
}

TEST_F(CountorTest, GoesThroughTheHttpProxyWithItsCredentials) {
  zytest::Peer peer("http_peer.py", tls(), outside_test::kPeerReadyMs);
  zytest::Peer proxy("proxy_http.py", {"--auth", "pu:pp"}, outside_test::kPeerReadyMs);
  COUNTOR_PROXY_INFO px;
  strcpy(px.ip, "127.0.0.1");
  px.type = 1;
  px.port = proxy.port();
  px.user = "pu";
  px.password = "pp";
  std::string url = "https://127.0.0.1:" + std::to_string(peer.port()) + "/u";
  ASSERT_EQ(SetCommInfo(url.c_str(), 10, px), 1);
  ASSERT_EQ(SendI1000(record("P001")), 1);
  EXPECT_FALSE(peer.wait_line("POST /u", outside_test::kWaitMs).empty());
  EXPECT_FALSE(proxy.wait_line("REQ CONNECT 127.0.0.1:" + std::to_string(peer.port())).empty());
  EXPECT_FALSE(proxy.wait_line("AUTH ok pu").empty());
}

TEST_F(CountorTest, UntrustedCertificateFailsAndIsLogged) {
  outside_test::TestCa other;
  std::string odir = dir_ + "/other";
  std::filesystem::create_directory(odir);
  ASSERT_TRUE(other.make(odir));
  zytest::Peer peer("http_peer.py", {"--tls", other.cert, other.key}, outside_test::kPeerReadyMs);
  sxl::Capture cap(2);
  std::string url = "https://127.0.0.1:" + std::to_string(peer.port()) + "/u";
  ASSERT_EQ(SetCommInfo(url.c_str(), 10, COUNTOR_PROXY_INFO{}), 1);
  ASSERT_EQ(SendI1000(record("P001")), 1);
  ReleaseDll();
  EXPECT_EQ(cap.count("使用统计上报失败,事件:P001", "sys"), 1);
  EXPECT_TRUE(peer.lines().empty());
}

TEST_F(CountorTest, ServerErrorIsLoggedNotFatal) {
  zytest::Peer peer("http_peer.py", {"--tls", ca_.cert, ca_.key, "--fail", "POST", "503"}, outside_test::kPeerReadyMs);
  sxl::Capture cap(2);
  std::string url = "https://127.0.0.1:" + std::to_string(peer.port()) + "/u";
  ASSERT_EQ(SetCommInfo(url.c_str(), 10, COUNTOR_PROXY_INFO{}), 1);
  ASSERT_EQ(SendI1000(record("P002")), 1);
  ReleaseDll();
  EXPECT_FALSE(peer.wait_line("FAIL POST /u 503").empty());
  EXPECT_EQ(cap.count("HTTP状态:503"), 1);
}

TEST_F(CountorTest, PlainHttpOrEmptyAddressIsRefused) {
  EXPECT_EQ(SetCommInfo("http://127.0.0.1:1/u", 5, COUNTOR_PROXY_INFO{}), 0);
  EXPECT_EQ(SendI1000(record("P001")), 0);
  EXPECT_EQ(SetCommInfo("", 5, COUNTOR_PROXY_INFO{}), 0);
  EXPECT_EQ(SetCommInfo(nullptr, 5, COUNTOR_PROXY_INFO{}), 0);
  EXPECT_EQ(SendI1000(record("P001")), 0);
}
