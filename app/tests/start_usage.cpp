// Usage reports against the HTTPS peer that records Countor's posts, and system_info.txt.
#include <gtest/gtest.h>

#include <plat/paths.h>

#include <regex>

#include "AppCfg.h"
#include "CrashHandler.h"
#include "KWTR.h"
#include "UISettingMgr.h"
#include "countor.h"
#include "peer.h"
#include "start_fixture.h"
#include "support.h"

namespace {

using namespace app_test;

// Runs the report code inside the test process against the globals it uses: ui_setting_mgr,
// app_cfg_mgr and the quote module. A test first installs its configuration with UseOther, then
// calls theApp.SendUsageReport and reads what the peer recorded.
class UsageReports : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = zytest::make_temp_dir("app_usage");
    ASSERT_TRUE(ca.make(dir.string()));
    // Makes the test's own certificate authority the trusted one, so that HTTPS to the local peer
    // can be verified. TearDown unsets it for later tests.
    setenv("SSL_CERT_FILE", ca.ca.c_str(), 1);
    ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(dir.string() + "/").c_str());
    WriteFile(dir / "Setting" / "quote_server.xml", "<list id=\"0\" sel=\"-1\"/>");
    ASSERT_EQ(InitDll(), 1);
  }
  void TearDown() override {
    ReleaseDll();
    unsetenv("SSL_CERT_FILE");
    delete app_cfg_mgr;
    // The pointer is global and outlives the fixture; left dangling, it would be deleted a second
    // time by the next UseOther.
    app_cfg_mgr = nullptr;
    zytest::remove_temp_dir(dir);
  }
  // Replaces the whole global configuration, so pointers obtained from the previous one are no
  // longer valid afterwards. Load gets the folder with its trailing slash.
  void UseOther(const std::string& xml) {
    WriteFile(dir / "Setting" / "Other.xml", xml);
    delete app_cfg_mgr;
    app_cfg_mgr = new CAppCfgMgr;
    app_cfg_mgr->Load(dir.string() + "/Setting/");
  }
  std::string Url(const zytest::Peer& peer) { return "https://127.0.0.1:" + std::to_string(peer.port()) + "/usage"; }
  fs::path dir;
  outside_test::TestCa ca;
};

TEST_F(UsageReports, GuestStartAndExitCarryTheNineFieldsInOrder) {
  zytest::Peer peer("http_peer.py", {"--tls", ca.cert, ca.key}, outside_test::kPeerReadyMs);
  // without item 0, or with an empty address, nothing is sent
  theApp.ResetLoginKind();
  UseOther("<item id=\"1\" url=\"x\"/>");
  theApp.SendUsageReport(false);
  UseOther("<item id=\"0\" svr_addr=\"\"/>");
  theApp.SendUsageReport(true);

  // Cut to 16 bits, 70000 becomes 70000 - 65536 = 4464.
  UseOther("<item id=\"0\" svr_addr=\"" + Url(peer) + "\" timeout=\"70000\"/>");  // the time-out cut to 16 bits
  // The two clock readings enclose both posts, so the time in the report can be checked without
  // knowing it exactly.
  const long before = time(nullptr);
  theApp.SendUsageReport(false);
  theApp.SendUsageReport(true);
  const std::string start = peer.wait_line("POST /usage", outside_test::kWaitMs);
  // Waits for the event code, because "POST /usage" would already be satisfied by the first
  // report.
  const std::string exit = peer.wait_line("P002", outside_test::kWaitMs);
  const long after = time(nullptr);
  ASSERT_FALSE(start.empty());
  ASSERT_FALSE(exit.empty());
  EXPECT_NE(start.find("\"event\":\"P000\""), std::string::npos) << start;  // the first post: nothing came before
  EXPECT_NE(start.find("\"user\":\"\""), std::string::npos) << start;
  EXPECT_NE(exit.find("\"event\":\"P002\""), std::string::npos) << exit;
  // Counted after both posts have arrived: four calls were made, and the two without a usable
  // address must have left no line.
  EXPECT_EQ(peer.lines_with("POST /usage").size(), 2u) << "nothing without item 0 or its address";
  // Kept in a named string because the array below stores only its c_str() pointer.
  const std::string machine = std::string("\"machine\":\"") + ZYNS::GetComputerUnique() + "\"";
  const char* const order[] = {"\"version\":\"\"", "\"product\":\"Kelvo\"", "\"platform\":\"PC\"", machine.c_str(),
                               "\"user\":", "\"kind\":\"req\"", "\"time\":", "\"reserved\":\"\"", "\"event\":"};
  size_t at = 0;
  for (const char* field : order) {
    // Each search begins where the previous field was found, so a field that stands too early in
    // the text is not found and the test fails.
    const size_t next = start.find(field, at);
    ASSERT_NE(next, std::string::npos) << field << " in " << start;
    at = next;
  }
  // The matches point into start, which therefore has to stay alive and unchanged while m is used.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(start, m, std::regex("\"time\":\"([0-9]+)\"")));
  EXPECT_GE(std::stol(m[1]), before);
  EXPECT_LE(std::stol(m[1]), after);
}

TEST(SystemInfo, OneBlockOfFourLinesPerAdapter) {
  // With no adapters the text ends right after the adapter heading. regex_match has to cover the
  // whole text, so any stray block would fail.
  const std::string none = CKWTRApp::MakeSystemInfo({});
  const std::regex head(
      "唯一标识:\r\n[0-9a-f]{16}\r\n操作系统信息:[^\r\n]* [^\r\n]*\r\nCPU信息:[^\r\n]* [^\r\n]* \\[[^\r\n]*\\]\r\n"
      "内存信息:[^\r\n]*\r\n网卡信息:\r\n");
  EXPECT_TRUE(std::regex_match(none, head)) << none;
  std::vector<ZYNS::st_network_info> two(2);
  strcpy(two[0].szName, "eth0");
  strcpy(two[0].szDescription, "virtio");
  strcpy(two[0].szIP, "10.0.0.5");
  strcpy(two[0].szMac, "02-00-00-00-00-01");
  // Only the name is set here; the three other lines must still appear, with nothing between the
  // colon and the trailing space.
  strcpy(two[1].szName, "lo");
  const std::string text = CKWTRApp::MakeSystemInfo(two);
  // Compares from the adapter heading on, leaving out the part above it that differs between
  // machines.
  EXPECT_EQ(text.substr(text.find("网卡信息:\r\n")),
            "网卡信息:\r\n"
            "连接:eth0 \r\n型号:virtio \r\nIP地址:10.0.0.5 \r\nMAC地址:02-00-00-00-00-01 \r\n"
                      "连接:lo \r\n型号: \r\nIP地址: \r\nMAC地址: \r\n");
}

TEST(SystemInfo, WrittenToTheCacheFolderAndAddedToTheCrashFiles) {
  fs::path dir = zytest::make_temp_dir("app_sysinfo");
  fs::create_directories(dir / "cache");
  ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(dir.string() + "/").c_str());
  theApp.WriteSystemInfo();
  const std::string text = Slurp(dir / "cache" / "system_info.txt");
  EXPECT_EQ(text.rfind("唯一标识:\r\n", 0), 0u);
  const std::string arg = CCrashHandler::GetInstance().MakeArgument("d.dmp");
  // Takes the tail one character longer than the path, to include the "?" in front: for a path of
  // 30 characters, the last 31.
  EXPECT_EQ(arg.substr(arg.size() - theApp.GetSystemInfoPath().size() - 1), "?" + theApp.GetSystemInfoPath());
  // an unwritable cache folder: no file, nothing added, start-up would go on
  fs::remove_all(dir / "cache");
  WriteFile(dir / "cache", "a file where the folder goes");
  theApp.WriteSystemInfo();
  // The argument is the same as before the failed write, so the path added by the first call is
  // neither dropped nor added twice.
  EXPECT_EQ(CCrashHandler::GetInstance().MakeArgument("d.dmp"), arg);
  zytest::remove_temp_dir(dir);
}

}  // namespace
