#include <dlfcn.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "support.h"
#include "oss_c_sdk.h"
#include "peer.h"

namespace {

std::vector<std::pair<int64_t, int64_t>> g_progress;
void on_progress(int64_t done, int64_t total) { g_progress.emplace_back(done, total); }

std::string md5_hex(const std::string& d) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(d.data(), d.size(), md, &len, EVP_md5(), nullptr);
  char out[40];
  for (unsigned i = 0; i < len; ++i) snprintf(out + 2 * i, 3, "%02x", md[i]);
  return std::string(out, 2 * len);
}

const char* u8s(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The library as the program loads it: by file name from the program folder.
struct Oss {
  void* h = nullptr;
  oss_initialize_fn init = nullptr;
  oss_deinitialize_fn deinit = nullptr;
  oss_create_dir_fn create_dir = nullptr;
  oss_put_object_to_dir_fn put = nullptr;
  oss_multipart_upload_from_file_with_progress_fn multipart = nullptr;
  bool load() {
    h = dlopen((std::string(ZY_DIST_DIR) + "/liboss_c_sdk.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return false;
    init = reinterpret_cast<oss_initialize_fn>(dlsym(h, "oss_initialize"));
    deinit = reinterpret_cast<oss_deinitialize_fn>(dlsym(h, "oss_deinitialize"));
    create_dir = reinterpret_cast<oss_create_dir_fn>(dlsym(h, "oss_create_dir"));
    put = reinterpret_cast<oss_put_object_to_dir_fn>(dlsym(h, "oss_put_object_to_dir"));
    multipart = reinterpret_cast<oss_multipart_upload_from_file_with_progress_fn>(
        dlsym(h, "oss_multipart_upload_from_file_with_progress"));
    return init && deinit && create_dir && put && multipart;
  }
  ~Oss() {
    if (h) dlclose(h);
  }
};

class OssTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = outside_test::make_temp_dir("oss");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(ca_.make(dir_));
    setenv("SSL_CERT_FILE", ca_.ca.c_str(), 1);
    setenv("OSS_C_SDK_CONFIG", (dir_ + "/oss.ini").c_str(), 1);
    ASSERT_TRUE(oss_.load()) << dlerror();
    g_progress.clear();
  }
  void TearDown() override {
    oss_.deinit();
    unsetenv("SSL_CERT_FILE");
    unsetenv("OSS_C_SDK_CONFIG");
    std::filesystem::remove_all(dir_);
  }
  void config(int port, const std::string& secret = "s3cr3t", const std::string& scheme = "https") {
    std::ofstream(dir_ + "/oss.ini") << "[oss]\r\nEndpoint=" << scheme << "://127.0.0.1:" << port
                                     << "/\r\nBucket=kwtr-logs\r\nAccessKeyId=AK1\r\nAccessKeySecret=" << secret
                                     << "\r\n";
  }
  std::unique_ptr<zytest::Peer> peer(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--tls", ca_.cert, ca_.key, "--key", "AK1", "s3cr3t"};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<zytest::Peer>("http_peer.py", args, outside_test::kPeerReadyMs);
  }
  std::string file(const std::string& name, size_t size) {
    std::string data(size, '\0');
    std::mt19937 rng(7);
    for (auto& c : data) c = static_cast<char>(rng());
    std::ofstream(dir_ + "/" + name, std::ios::binary) << data;
    return data;
  }
  std::string dir_;
  outside_test::TestCa ca_;
  Oss oss_;
};

}  // namespace

TEST_F(OssTest, MultipartUploadOfFiveMegabytesReportsProgressToTheTotal) {
  auto p = peer();
  config(p->port());
  ASSERT_EQ(oss_.init(), 1);
  const size_t size = 5 * 1024 * 1024 + 4321;
  std::string data = file(u8s(u8"日志包.lzip"), size);
  std::string local = "Z:" + dir_ + u8s(u8"/日志包.lzip");
  for (auto& c : local)
    if (c == '/') c = '\\';
  const char* object = u8s(u8"project/logs/20261215/090507_8001 用户.lzip");
  ASSERT_EQ(oss_.multipart(nullptr, local.c_str(), object, 0, 0, -1, -1, on_progress), 1);

  std::string done = p->wait_line("COMPLETE");
  EXPECT_EQ(done, std::string("COMPLETE ") + u8s(u8"/kwtr-logs/project/logs/20261215/090507_8001 用户.lzip") +
                      " 6 " + std::to_string(size) + " md5=" + md5_hex(data));
  ASSERT_GE(g_progress.size(), 3u);
  EXPECT_EQ(g_progress.front().first, 0);
  for (size_t i = 1; i < g_progress.size(); ++i) EXPECT_GT(g_progress[i].first, g_progress[i - 1].first);
  EXPECT_EQ(g_progress.back().first, static_cast<int64_t>(size));
  for (auto& pr : g_progress) EXPECT_EQ(pr.second, static_cast<int64_t>(size));
}

TEST_F(OssTest, CreateDirAndPutObject) {
  auto p = peer();
  config(p->port());
  ASSERT_EQ(oss_.init(), 1);
  EXPECT_EQ(oss_.create_dir(nullptr, "project/logs/20261215/"), 1);
  EXPECT_FALSE(p->wait_line("PUT /kwtr-logs/project/logs/20261215/ 0 md5=d41d8cd98f00b204e9800998ecf8427e").empty());
  std::string data = file("dump.dmp", 3000);
  EXPECT_EQ(oss_.put(nullptr, "crash/r1/", (dir_ + "/dump.dmp").c_str()), 1);
  EXPECT_FALSE(p->wait_line("PUT /kwtr-logs/crash/r1/dump.dmp 3000 md5=" + md5_hex(data)).empty());
}

TEST_F(OssTest, FailingPartGivesFailureAndAbortsTheUpload) {
  auto p = peer({"--fail", "partNumber=3", "500"});
  config(p->port());
  ASSERT_EQ(oss_.init(), 1);
  file("a.bin", 5 * 1024 * 1024);
  EXPECT_EQ(oss_.multipart(nullptr, (dir_ + "/a.bin").c_str(), "x/a.bin", 0, 0, -1, -1, on_progress), 0);
  EXPECT_FALSE(p->wait_line("ABORT /kwtr-logs/x/a.bin").empty());
  for (auto& l : p->lines()) EXPECT_EQ(l.find("COMPLETE"), std::string::npos) << l;
  EXPECT_LT(g_progress.back().first, g_progress.back().second);
}

TEST_F(OssTest, WrongSecretIsDenied) {
  auto p = peer();
  config(p->port(), "wrong");
  ASSERT_EQ(oss_.init(), 1);
  EXPECT_EQ(oss_.create_dir(nullptr, "d/"), 0);
  EXPECT_FALSE(p->wait_line("DENY PUT /kwtr-logs/d/").empty());
}

TEST_F(OssTest, BadSettingsOrNamesFailWithoutARequest) {
  auto p = peer();
  EXPECT_EQ(oss_.init(), 0);  // no settings file
  EXPECT_EQ(oss_.create_dir(nullptr, "d/"), 0);
  config(p->port(), "s3cr3t", "http");  // plain http is refused
  EXPECT_EQ(oss_.init(), 0);
  config(p->port());
  ASSERT_EQ(oss_.init(), 1);
  file("f.bin", 10);
  const char* bad[] = {"../f.bin", "/abs/f.bin", "a//f.bin", "a/./f.bin", "dir/"};
  for (const char* name : bad)
    EXPECT_EQ(oss_.multipart(nullptr, (dir_ + "/f.bin").c_str(), name, 0, 0, -1, -1, nullptr), 0) << name;
  EXPECT_EQ(oss_.create_dir(nullptr, "no-slash"), 0);
  EXPECT_EQ(oss_.multipart(nullptr, (dir_ + "/missing.bin").c_str(), "m.bin", 0, 0, -1, -1, nullptr), 0);
  EXPECT_TRUE(p->lines().empty());
}
