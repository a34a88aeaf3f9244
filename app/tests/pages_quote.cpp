// The main dialog's quote connection against three quote-server peers: the login job, the server
// switch and the reconnect rotation.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <plat/paths.h>
#include <plat/userheadless.h>

#include "AppCfg.h"
#include "GDIMgr.h"
#include "KWTRDlg.h"
#include "LongComm.h"
#include "MThreadedJobQ.h"
#include "MenuEx.h"
#include "MenuItem.h"
#include "MenuEx.h"
#include "MenuItem.h"
#include "NameMgr.h"
#include "QuoteComm.h"
#include "UISettingMgr.h"
#include "ZYControlsDll.h"
#include "ZYQuote.h"
#include "host_fixture.h"
#include "peer.h"
#include "scribex.h"
#include "protocol/GlobalMsg.h"
#include "shipped_folder.h"
#include "start_fixture.h"

namespace {

using namespace app_test;

class QuoteServers : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ShippedFolder("app_quote");
    ASSERT_NO_FATAL_FAILURE(LoadShippedTheme(dir));
    ZYNS::RegisterGlobalMessages();
    ASSERT_EQ(InitZYQuoteDll(), 1);
    for (int i = 0; i < 3; ++i)
      peers.emplace_back(
          std::make_unique<zytest::Peer>("quote_server.py", std::vector<std::string>{"--contracts", "3"}));
    threadedJobQ.Start();
  }
  void TearDown() override {
    if (dlg && ::IsWindow(dlg->m_hWnd)) dlg->DestroyWindow();
    delete dlg;
    threadedJobQ.Stop();
    ReleaseZYQuoteDll();
    ZYNS::gdi_mgr.Clear();
    delete app_cfg_mgr;
    app_cfg_mgr = nullptr;
    zytest::remove_temp_dir(dir);
  }
  // The list of the three peers (ids 10, 11, 12) with "sel" and "auto_swith".
  void UseServers(int sel, int auto_switch) {
    std::string xml = "<list id=\"0\" name=\"行情服务器\" sel=\"" + std::to_string(sel) + "\" auto_swith=\"" +
                      std::to_string(auto_switch) + "\">";
    for (int i = 0; i < 3; ++i)
      xml += "<server id=\"" + std::to_string(10 + i) + "\" name=\"s" + std::to_string(i) +
             "\" addr=\"127.0.0.1\" port=\"" + std::to_string(peers[i]->port()) + "\"/>";
    WriteFile(dir / "Setting" / "quote_server.xml", xml + "</list>");
    delete app_cfg_mgr;
    app_cfg_mgr = new CAppCfgMgr;
    app_cfg_mgr->Load(dir.string() + "/Setting/");
  }
  void Open() {
    dlg = new CKWTRDlg(nullptr);
    ASSERT_TRUE(dlg->Create(CKWTRDlg::IDD, nullptr));
  }
  size_t Conns(int i) { return peers[i]->lines_with("CONN ").size(); }
  bool WaitConn(int i, size_t n = 1) {
    return host_test::PumpUntil([&] { return Conns(i) >= n && GetQuoteComm()->GetStat() == ZYNS::COMM_STAT_CONNECTED; },
                                60);
  }
  int Sel() { return app_cfg_mgr->GetServerCfg()->GetSel(); }
  fs::path dir;
  std::vector<std::unique_ptr<zytest::Peer>> peers;
  CKWTRDlg* dlg = nullptr;
};

TEST_F(QuoteServers, JobConnectsToTheChosenServerThenSwitchesOnRequest) {
  UseServers(11, 1);
  Open();  // queues the login job
  ASSERT_TRUE(WaitConn(1));
  EXPECT_EQ(Conns(0) + Conns(2), 0u);  // once, to the chosen one
  // the server in use while connected: nothing
  dlg->SendMessage(WM_USER + 1, 1, 0);
  EXPECT_EQ(Sel(), 11);
  EXPECT_EQ(GetQuoteComm()->GetStat(), ZYNS::COMM_STAT_CONNECTED);
  // another: stopped, chosen, connected
  dlg->SendMessage(WM_USER + 1, 2, 0);
  EXPECT_EQ(Sel(), 12);
  ASSERT_TRUE(WaitConn(2));
  EXPECT_TRUE(peers[1]->wait_line("CLOSED", 60000).size() > 0);
  // an index outside the list keeps the server and logs in to it again
  dlg->SendMessage(WM_USER + 1, 7, 0);
  EXPECT_EQ(Sel(), 12);
  EXPECT_TRUE(WaitConn(2, 1));
  EXPECT_EQ(Conns(1), 1u);
}

TEST_F(QuoteServers, RandomChoiceWithoutSelAndNoServerForAMissingId) {
  UseServers(-1, 0);
  Open();
  ASSERT_TRUE(host_test::PumpUntil([&] { return Conns(0) + Conns(1) + Conns(2) >= 1; }, 60));
  EXPECT_GE(Sel(), 10);  // the random choice is the chosen one now
  EXPECT_LE(Sel(), 12);
  dlg->DestroyWindow();
  delete dlg;
  dlg = nullptr;
  UseServers(42, 0);
  Open();
  EXPECT_FALSE(dlg->LoginQuote());
}

TEST_F(QuoteServers, RotationMovesOnAndWrapsOnlyWithAutoSwitch) {
  UseServers(11, 1);
  Open();
  ASSERT_TRUE(WaitConn(1));
  const int want[] = {12, 10, 11};
  for (int id : want) {
    dlg->SendMessage(CQuoteComm::sm_uMsgQuoteComm, 0, 0);
    EXPECT_EQ(Sel(), id);
  }
  dlg->SendMessage(CQuoteComm::sm_uMsgQuoteComm, 1,
                   0);  // another wParam: nothing
  EXPECT_EQ(Sel(), 11);
  UseServers(11, 0);
  dlg->SendMessage(CQuoteComm::sm_uMsgQuoteComm, 0, 0);
  EXPECT_EQ(Sel(), 11);
}

TEST_F(QuoteServers, ServerMenuChecksTheChosenServerOnlyWhileConnected) {
  UseServers(11, 1);
  Open();
  ASSERT_TRUE(WaitConn(1));
  auto checks = [&] {
    ZYNS::CMenuEx menu;
    menu.SetMenuId(1);
    dlg->SendMessage(ZYNS::CMenuEx::sm_uMsgMenuShow, reinterpret_cast<WPARAM>(&menu), 0);
    std::string marks;
    for (int i = 0; i < menu.GetItemCount(); ++i)
      marks += dynamic_cast<ZYNS::CMenuItem*>(menu.GetItem(i))->IsOk() ? '1' : '0';
    return marks;
  };
  EXPECT_EQ(checks(), "010");
  GetQuoteComm()->Stop();
  ASSERT_TRUE(host_test::PumpUntil([] { return GetQuoteComm()->GetStat() != ZYNS::COMM_STAT_CONNECTED; }, 60))
      << GetQuoteComm()->GetStat();
  EXPECT_EQ(checks(), "000");
}

// A broken connection (the peer resets it and refuses for a while) is stopped and reconnects;
// without auto_swith the tries stay on the chosen server.
TEST_F(QuoteServers, BreakRestartsReconnecting) {
  UseServers(11, 0);
  Open();
  ASSERT_TRUE(WaitConn(1));
  peers[1]->command("restart 1500");
  ASSERT_TRUE(WaitConn(1, 2));
  EXPECT_EQ(Sel(), 11);
  EXPECT_EQ(Conns(0) + Conns(2), 0u);
}

// A server whose connection is never accepted (its queue full): the login job blocks in the
// connect until the time-out, holding the quote lock. A switch sent meanwhile waits for the job,
// serving sent messages, and then logs in to the server asked for.
TEST_F(QuoteServers, SwitchWhileTheJobIsStillConnectingWaitsForIt) {
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  const int silent_port = ntohs(addr.sin_port);
  int filler = ::socket(AF_INET, SOCK_STREAM, 0);  // fills the accept queue
  ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  WriteFile(dir / "Setting" / "quote_server.xml",
            "<list id=\"0\" name=\"行情服务器\" sel=\"20\" auto_swith=\"0\">"
            "<server id=\"20\" name=\"silent\" addr=\"127.0.0.1\" port=\"" +
                std::to_string(silent_port) +
                "\"/>"
                "<server id=\"11\" name=\"s1\" addr=\"127.0.0.1\" port=\"" +
                std::to_string(peers[1]->port()) + "\"/></list>");
  delete app_cfg_mgr;
  app_cfg_mgr = new CAppCfgMgr;
  app_cfg_mgr->Load(dir.string() + "/Setting/");
  sxl::Capture cap;
  Open();
  const std::string silent_line = "127.0.0.1:" + std::to_string(silent_port);
  ASSERT_TRUE(host_test::PumpUntil([&] { return cap.count(silent_line) > 0; }, 60));  // the job connects
  dlg->SendMessage(WM_USER + 1, 1, 0);
  // the switch ran after the job's connect had failed, then connected to the server asked for
  std::vector<std::string> order;
  for (const sxl::Line& line : cap.lines()) {
    if (line.text.find("行情服务连接失败") != std::string::npos) order.push_back("job failed");
    if (line.text.find("127.0.0.1:" + std::to_string(peers[1]->port())) != std::string::npos)
      order.push_back("switch connects");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"job failed", "switch connects"}));
  EXPECT_EQ(Sel(), 11);
  EXPECT_TRUE(WaitConn(1));
  EXPECT_EQ(Conns(0) + Conns(2), 0u);
  ::close(filler);
  ::close(listener);
}

}  // namespace
