// The status bar inside the main dialog: the index view over the bar, the clock, and the
// connection indicator following the quote connection to a quote-server peer, also across a
// popup menu that was open while the connection broke.
#include <gtest/gtest.h>

#include <ctime>
#include <map>

#include "AppCfg.h"
#include "BasicPrimitive.h"
#include "LongComm.h"
#include "MThreadedJobQ.h"
#include "PrimitiveButton.h"
#include "QuoteComm.h"
#include "ZYQuote.h"
#include "bars_fixture.h"
#include "host_fixture.h"
#include "peer.h"
#include "views/ZhiShuView.h"

namespace {

using namespace bars_test;

class StatusBar : public MainBars {
 protected:
  void SetUp() override {
    MainBars::SetUp();
    ASSERT_NO_FATAL_FAILURE(LoadSettings());  // the quote configuration is read from there
    ASSERT_EQ(InitZYQuoteDll(), 1);
    threadedJobQ.Start();
  }
  void TearDown() override {
    if (dlg && ::IsWindow(dlg->m_hWnd)) dlg->DestroyWindow();
    threadedJobQ.Stop();
    ReleaseZYQuoteDll();
    delete app_cfg_mgr;
    app_cfg_mgr = nullptr;
    MainBars::TearDown();
  }
  // The quote-server list of one server named name on the peer's port, chosen (sel) or not.
  void UseServer(const std::string& name, int port, int sel) {
    app_test::WriteFile(dir / "Setting" / "quote_server.xml",
                        "<list id=\"0\" name=\"行情服务器\" sel=\"" + std::to_string(sel) +
                            "\" auto_swith=\"0\"><server id=\"5\" name=\"" + name +
                            "\" addr=\"127.0.0.1\" port=\"" + std::to_string(port) + "\"/></list>");
    delete app_cfg_mgr;
    app_cfg_mgr = new CAppCfgMgr;
    app_cfg_mgr->Load(dir.string() + "/Setting/");
  }
  ZYNS::CCommStatu* Comm() { return Stats()->GetCommStatu(); }
  std::string Tips() { return Comm()->GetTipsText().GetString(); }
  CZhiShuShowView* Index() { return dynamic_cast<CZhiShuShowView*>(Stats()->GetIndexView()); }
  static bool QuoteConnected() { return GetQuoteComm() && GetQuoteComm()->GetStat() == ZYNS::COMM_STAT_CONNECTED; }
};

TEST_F(StatusBar, IndexViewOverTheBarClockAndIndicatorOfLayoutSix) {
  Open();
  CRect client;
  Stats()->GetClientRect(&client);
  ASSERT_FALSE(client.IsRectEmpty());
  ASSERT_NE(Index(), nullptr);
  EXPECT_EQ(Index()->GetRect(), client);
  ASSERT_NE(Comm(), nullptr);
  ZYNS::CTimeText* clock = Stats()->GetClock();
  ASSERT_NE(clock, nullptr);
  // the clock started from the current time
  const std::string shown = clock->GetText().GetString();
  ASSERT_EQ(shown.size(), 8u) << shown;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int secs = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  const int shown_secs = std::stoi(shown.substr(0, 2)) * 3600 + std::stoi(shown.substr(3, 2)) * 60 + std::stoi(shown.substr(6, 2));
  EXPECT_LE(std::abs(secs - shown_secs) % 86400, 120) << shown;
  // and goes on
  ASSERT_TRUE(host_test::PumpUntil([&] { return std::string(clock->GetText().GetString()) != shown; }, 60));
  // both parts down: state 2
  ::SendMessageA(Stats()->m_hWnd, WM_USER + 1, 0, 0);
  EXPECT_EQ(Comm()->GetCommState(), 2);
  EXPECT_EQ(Tips(), "行情服务：未连接\n交易服务：未连接");
  // the indicator and the clock lie right on the bar, in its height
  EXPECT_TRUE(client.PtInRect(Comm()->GetRect().CenterPoint()));
  EXPECT_LT(clock->GetRect().right, Comm()->GetRect().left);
}

TEST_F(StatusBar, IndicatorFollowsTheQuoteConnectionAndTheChosenServersName) {
  zytest::Peer peer("quote_server.py");
  UseServer("A", peer.port(), 5);
  Open();
  ASSERT_TRUE(host_test::PumpUntil(QuoteConnected, 60));
  // sys_stat_change reaches the bar through the main dialog
  ASSERT_TRUE(host_test::PumpUntil([&] { return Comm()->GetCommState() == 1; }, 60)) << Tips();
  EXPECT_EQ(Tips(), "行情服务：已连接(A)\n交易服务：未连接");
  // no chosen server: the name is empty
  UseServer("A", peer.port(), -1);
  ::SendMessageA(Stats()->m_hWnd, WM_USER + 1, 0, 0);
  EXPECT_EQ(Tips(), "行情服务：已连接()\n交易服务：未连接");
  EXPECT_EQ(Comm()->GetCommState(), 1);
  // the server goes away
  peer.command("restart 600000");
  ASSERT_TRUE(host_test::PumpUntil([&] { return Comm()->GetCommState() == 2; }, 60)) << Tips();
  EXPECT_EQ(Tips(), "行情服务：未连接\n交易服务：未连接");
}

TEST_F(StatusBar, QuoteServerLostWhileTheStyleMenuIsOpenShowsOnceItHasClosed) {
  zytest::Peer peer("quote_server.py");
  UseServer("A", peer.port(), 5);
  Open();
  ASSERT_TRUE(host_test::PumpUntil([&] { return QuoteConnected() && Comm()->GetCommState() == 1; }, 60));
  ActionWnd action;
  std::thread worker([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ZYNS::CMenuEx::IsTracking() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    peer.command("restart 600000");
    while (QuoteConnected() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // the change's posted notice meets the open menu's loop
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    action.Run([] { ZYNS::CMenuEx::CloseMenu(); });
  });
  ::SendMessageA(Title()->m_hWnd, button_click, CTitleBarWnd::IDE_STYLE, 0);  // returns once closed
  worker.join();
  EXPECT_FALSE(QuoteConnected());
  EXPECT_TRUE(host_test::PumpUntil([&] { return Comm()->GetCommState() == 2; }, 60)) << Tips();
  EXPECT_EQ(Tips(), "行情服务：未连接\n交易服务：未连接");
}

TEST_F(StatusBar, MarketInitialisationFillsTheIndexBarAndItsPushesMoveIt) {
  zytest::Peer peer("quote_server.py");
  UseServer("A", peer.port(), 5);
  int inits = 0;
  Open();
  WindowTap tap(dlg->m_hWnd, [&](UINT m, WPARAM, LPARAM) { inits += m == init_market; });
  ASSERT_TRUE(host_test::PumpUntil([&] { return inits > 0; }, 60));
  // the main dialog hands init_market on to the bar
  ::SendMessageA(Stats()->m_hWnd, init_market, 0, 0);
  ASSERT_NE(Index(), nullptr);
  CZhiShuCanvas& canvas = Index()->GetIndexView()->GetCanvas();
  ASSERT_EQ(canvas.GetBarCount(), 3);
  EXPECT_STREQ(canvas.GetBar("AU9999")->GetNameText().GetText().GetString(), "黄金9999");
  CRect client;
  Stats()->GetClientRect(&client);
  EXPECT_EQ(Index()->GetRect(), client);  // laid out again
  // the bars start at the bar's top
  EXPECT_EQ(canvas.GetBarAt(0)->GetRect().top, 0);
  peer.command("spush 6100:AU9999,6300:XAU,8100:USDCNY");
  ASSERT_TRUE(host_test::PumpUntil(
      [&] { return !std::string(canvas.GetBar("AU9999")->GetPriceText().GetText().GetString()).empty(); }, 60));
  Stats()->Invalidate(FALSE);
  hl::pump();
  ASSERT_TRUE(host_test::Shot(Stats()->m_hWnd, "app_status_bar"));
}

TEST_F(StatusBar, DemoMarketPushesMoveTheIndexBarEverySecondWithoutCommands) {
  zytest::Peer peer("quote_server.py", {"--demo", std::string(ZY_SOURCE_DIR) + "/peers/demo_market.json"});
  UseServer("A", peer.port(), 5);
  int inits = 0;
  Open();
  WindowTap tap(dlg->m_hWnd, [&](UINT m, WPARAM, LPARAM) { inits += m == init_market; });
  ASSERT_TRUE(host_test::PumpUntil([&] { return inits > 0; }, 60));
  ::SendMessageA(Stats()->m_hWnd, init_market, 0, 0);
  ASSERT_NE(Index(), nullptr);
  CZhiShuCanvas& canvas = Index()->GetIndexView()->GetCanvas();
  ASSERT_EQ(canvas.GetBarCount(), 3);
  // the index contracts' prices change push after push, nothing asked of the peer
  std::map<std::string, std::vector<std::string>> seen;
  const char* const codes[] = {"AU9999", "XAU", "USDCNY"};
  for (const char* code : codes) ASSERT_NE(canvas.GetBar(code), nullptr) << code;
  EXPECT_TRUE(host_test::PumpUntil(
      [&] {
        bool all = true;
        for (const char* code : codes) {
          const std::string price = canvas.GetBar(code)->GetPriceText().GetText().GetString();
          std::vector<std::string>& s = seen[code];
          if (!price.empty() && (s.empty() || s.back() != price)) s.push_back(price);
          all = all && s.size() >= 3;
        }
        return all;
      },
      45))
      << seen["AU9999"].size() << " " << seen["XAU"].size() << " " << seen["USDCNY"].size();
  EXPECT_GE(peer.lines_with("\"type\": \"0x0A02\"").size(), 1u);
}

TEST_F(StatusBar, RspDataReachesTheIndexViewAndReqDataAnswersZero) {
  Open();
  ASSERT_NE(Index(), nullptr);
  CZhiShuCanvas& canvas = Index()->GetIndexView()->GetCanvas();
  ASSERT_GT(canvas.GetBarCount(), 0);
  CZhiShuBar* bar = canvas.GetBarAt(0);
  const std::string before = bar->GetPriceText().GetText().GetString();
  // a short push body for no known stock changes nothing; a wrong type is refused too
  BYTE body[64] = {};
  body[0] = 0x02, body[1] = 0x0A;
  EXPECT_EQ(::SendMessageA(Stats()->m_hWnd, rsp_data, reinterpret_cast<WPARAM>(body), 0), 0);
  EXPECT_EQ(::SendMessageA(Stats()->m_hWnd, req_data, reinterpret_cast<WPARAM>(body), 0), 0);
  EXPECT_EQ(std::string(bar->GetPriceText().GetText().GetString()), before);
}

TEST_F(StatusBar, ZeroHeightBarLaysNothingOutAndTheIndexViewKeepsItsRectangle) {
  Open();
  ASSERT_NE(Index(), nullptr);
  const CRect kept = Index()->GetRect();
  ASSERT_FALSE(kept.IsRectEmpty());
  CRect r;
  Stats()->GetWindowRect(&r);
  ::MapWindowPoints(nullptr, dlg->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  Stats()->MoveWindow(r.left, r.top, r.Width(), 0, TRUE);
  hl::pump();
  EXPECT_EQ(Index()->GetRect(), kept);
}

TEST_F(StatusBar, WithoutLayoutSixNoIndexViewIndicatorOrClock) {
  Edit("FrameCfg/layout.xml", "<layout id=\"6\"", "<layout id=\"96\"");
  Open();
  EXPECT_EQ(Stats()->GetIndexView(), nullptr);
  EXPECT_EQ(Stats()->GetCommStatu(), nullptr);
  EXPECT_EQ(Stats()->GetClock(), nullptr);
  for (UINT m : {init_market, sys_stat_change, static_cast<UINT>(WM_USER + 1)}) ::SendMessageA(Stats()->m_hWnd, m, 0, 0);
  BYTE body[32] = {};
  ::SendMessageA(Stats()->m_hWnd, rsp_data, reinterpret_cast<WPARAM>(body), 0);
  Stats()->Invalidate();
  hl::pump();
  EXPECT_TRUE(::IsWindow(Stats()->m_hWnd));
}

}  // namespace
