// Both bars in a trading session against the exchange simulation on the demo market: the
// indicator once the push channel is connected (trading state 2) and the system-message button's
// counts as refused orders add tips.
#include <gtest/gtest.h>
#include <plat/userheadless.h>

#include "AppCfg.h"
#include "KWTR.h"
#include "LongComm.h"
#include "MThreadedJobQ.h"
#include "PrimitiveButton.h"
#include "QuoteComm.h"
#include "TradeImports.h"
#include "ZYQuote.h"
#include "bars_fixture.h"
#include "host_fixture.h"
#include "peer.h"
#include "protocol/GlobalMsg.h"
#include "ui/LoginDlg.h"
#include "ui/SysMsgBtn.h"
#include "TipsHandler.h"

namespace {

using namespace bars_test;

const std::string kDemo = std::string(ZY_SOURCE_DIR) + "/peers/demo_market.json";

class TradingBars : public MainBars {
 protected:
  void SetUp() override {
    MainBars::SetUp();
    quote = std::make_unique<zytest::Peer>("quote_server.py", std::vector<std::string>{"--demo", kDemo});
    sim = std::make_unique<zytest::Peer>("exchange_sim.py", std::vector<std::string>{"--demo", kDemo, "--delay", "20"});
    ASSERT_TRUE(sim->wait_count("READY ", 1));
    const std::string push_port = sim->lines_with("READY ").back().substr(6);
    app_test::WriteFile(dir / "Setting" / "quote_server.xml",
                        "<list id=\"0\" name=\"行情服务器\" sel=\"5\" auto_swith=\"0\"><server id=\"5\" name=\"Q\" "
                        "addr=\"127.0.0.1\" port=\"" + std::to_string(quote->port()) + "\"/></list>");
    Edit("config.ini", "trade_svr=[^\r\n]*", "trade_svr=http://127.0.0.1:" + std::to_string(sim->port()) + "/");
    Edit("config.ini", "broadcast_svr=[^\r\n]*", "broadcast_svr=127.0.0.1:" + push_port);
    Edit("config.ini", "ShowOffLine=1", "ShowOffLine=0");
    ASSERT_NO_FATAL_FAILURE(LoadSettings());
    ASSERT_EQ(InitZYTradeDll(), 1);
    ASSERT_EQ(InitZYQuoteDll(), 1);
    app_cfg_mgr = new CAppCfgMgr;
    app_cfg_mgr->Load(dir.string() + "/Setting/");
    threadedJobQ.Start();
  }
  void TearDown() override {
    script.reset();
    if (dlg && ::IsWindow(dlg->m_hWnd)) dlg->DestroyWindow();
    threadedJobQ.Stop();
    DestroyTradeMain();
    ReleaseZYQuoteDll();
    ReleaseZYTradeDll();
    theApp.ResetLoginKind();
    delete app_cfg_mgr;
    app_cfg_mgr = nullptr;
    MainBars::TearDown();
  }
  // A shown dialog box of this process other than the main dialog and the login window.
  HWND OtherDialog() {
    for (HWND h = FindWindowExA(nullptr, nullptr, "#32770", nullptr); h; h = FindWindowExA(nullptr, h, "#32770", nullptr)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(h, &pid);
      if (pid != GetCurrentProcessId() || h == dlg->m_hWnd || h == GetLoginWnd() || !IsWindowVisible(h)) continue;
      if (CWnd::FromHandlePermanent(h) && dynamic_cast<CClientWnd*>(CWnd::FromHandlePermanent(h))) continue;
      return h;
    }
    return nullptr;
  }
  // The trading login of the trade tab through the login window, the last-login notice closed.
  void LogIn() {
    auto login = [] { return static_cast<CLoginDlg*>(CWnd::FromHandlePermanent(GetLoginWnd())); };
    auto type_into = [](ZYNS::CWndEdit& field, const char* text) {
      ::SetFocus(field.GetEditCtrl()->m_hWnd);
      hl::type_text(text);
    };
    bool closed = false;
    script = std::make_unique<host_test::Script>(std::vector<host_test::Script::Step>{
        {[&] { return GetLoginWnd() && ::IsWindowVisible(GetLoginWnd()); },
         [&] { type_into(login()->GetUserEdit(), "0100000001"); }},
        {[] { return true; }, [&] { type_into(login()->GetPwdEdit(), "demo1234"); }},
        {[] { return true; },
         [&] { type_into(login()->GetCodeEdit(), login()->GetCodeImage().GetVerCode().GetString()); }},
        {[] { return true; }, [&] { ::PostMessage(GetLoginWnd(), WM_COMMAND, IDOK, 0); }},
        {[&] { return OtherDialog() != nullptr; },
         [&] {
           ::PostMessage(OtherDialog(), WM_CLOSE, 0, 0);  // the last-login notice
           closed = true;
         }},
    });
    dlg->SelectTab(5, TRUE);
    ASSERT_TRUE(host_test::PumpUntil([&] { return closed || theApp.GetLoginKind() == 1; }, 60));
    ASSERT_TRUE(host_test::PumpUntil([] { return GetTradeMain() != nullptr; }, 60));
    hl::pump();
  }
  ZYNS::CCommStatu* Comm() { return Stats()->GetCommStatu(); }
  std::string Tips() { return Comm()->GetTipsText().GetString(); }
  std::unique_ptr<zytest::Peer> quote, sim;
  std::unique_ptr<host_test::Script> script;
};

TEST_F(TradingBars, ConnectedPushChannelAndRefusedOrdersReachTheBars) {
  Open();
  ASSERT_TRUE(host_test::PumpUntil([] { return GetQuoteComm()->IsInitMarket(); }, 60));
  ASSERT_NO_FATAL_FAILURE(LogIn());
  // the push channel registered: trading state 2, both connected → state 0 with the trading lines
  ASSERT_TRUE(sim->wait_count("REG ", 1));
  ASSERT_TRUE(host_test::PumpUntil([&] { return GetTradeConnectState() == 2 && Comm()->GetCommState() == 0; }, 60))
      << Tips();
  EXPECT_EQ(Tips().rfind("行情服务：已连接(Q)\n交易服务：已连接\n交易状态：", 0), 0u) << Tips();
  EXPECT_NE(Tips().find("\n交易日期："), std::string::npos) << Tips();
  ZYNS::CSysMsgBtn* button = Title()->GetSysMsgBtn();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->IsShow());
  // three refused orders of the account: each adds an unread tip, and the button follows the store
  int total = -1, unread = -1;
  ASSERT_EQ(GetTipsCount(&total, &unread), 0);
  ASSERT_EQ(total, 0);
  const char* orders[] = {"refused Ag(T+D) b 5830 3", "refused Au(T+D) s 451.05 2", "refused Au99.99 b 450.12 1"};
  for (int n = 1; n <= 3; ++n) {
    ASSERT_TRUE(sim->command(orders[n - 1]));
    ASSERT_TRUE(host_test::PumpUntil([&] { return button->GetTotal() == n; }, 60)) << n;
    EXPECT_EQ(GetTipsCount(&total, &unread), n);
    EXPECT_EQ(total, n);
    EXPECT_EQ(button->GetUnread(), unread);
  }
  EXPECT_EQ(button->GetUnread(), 3);
  host_test::Shot(dlg->m_hWnd, "app_bars_trading");
}

}  // namespace
