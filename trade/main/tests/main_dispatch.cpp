// The trade main window's dispatcher and confirmations: the child table for a normal and a bank
// e-account session, the log-out and exit decision table, the timers, the connection-state
// handler of bank e-account customers and push packets handed over from a worker thread.
#include <gtest/gtest.h>

#include <thread>

#include "OrderHandler.h"
#include "PopupMessageDlg.h"
#include "QuotationMgr.h"
#include "StopPLMgr.h"
#include "TipsHandler.h"
#include "main_answers.h"
#include "scribex.h"

namespace main_test {
namespace {

class Dispatch : public MainFolder {
 protected:
  // Opens the window for a session logged in with these members of the login answer.
  CTradeMainDlg* OpenAs(std::vector<std::string> overrides, const std::string& info = "") {
    std::vector<std::string> args;
    for (const std::string& o : overrides) args.push_back("set:U80101:" + o);
    peer = std::make_unique<zytest::Peer>("trade_server.py", args);
    LogIn(*peer, 1, info);
    return Open();
  }
  size_t Count(const std::string& code) { return zytrade::RecordsOf(*peer, code).size(); }
  std::unique_ptr<zytest::Peer> peer;
};

TEST_F(Dispatch, ChildTableForNormalAndBankCustomers) {
  for (const char* area : {"bj", "spd"}) {
    SCOPED_TRACE(area);
    CTradeMainDlg* main = OpenAs({std::string("area_code=") + area, "no_affirm_rpt_num=0"});
    ASSERT_NE(main, nullptr);
    const bool spd = std::string(area) == "spd";
    // for a normal customer these open their dialogs (28 the close-position trial, checked by the
    // account windows' registry test; 21, 35 and 36 by the wiring tests)
    for (int id : spd ? std::vector<int>{21, 28, 35, 36} : std::vector<int>{}) {
      SCOPED_TRACE(id);
      Answers a({IDOK});
      main->SendMessage(global_msg::popup_child_dlg, id, 0);
      hl::pump();
      EXPECT_EQ(a.Texts(), std::vector<std::string>{"暂不支持该功能"});
      if (CWndInfo* info = main->GetRegistry().Find(id)) EXPECT_EQ(info->GetWndPtr(), nullptr);
    }
    // 24 asks to log out, 25 to exit (declined: nothing handed back)
    for (auto [id, caption] : {std::pair<int, const char*>{24, "系统注销提示"}, {25, "系统退出提示"}}) {
      Answers a({IDNO});
      main->SendMessage(global_msg::popup_child_dlg, id, 0);
      ASSERT_EQ(a.shown().size(), 1u);
      EXPECT_EQ(a.shown()[0].caption, caption);
    }
    hl::pump();
    EXPECT_TRUE(program.Of(global_msg::sys_shutdown).empty());
    // the password changes, modal (closed unchanged)
    for (int id : {19, 20}) {
      Answers a({IDCANCEL});
      main->SendMessage(global_msg::popup_child_dlg, id, 0);
      ASSERT_EQ(a.shown().size(), 1u) << id;
    }
    // an id nobody registered
    main->SendMessage(global_msg::popup_child_dlg, 99, 0);
    EXPECT_EQ(main->GetRegistry().Find(99), nullptr);
    // a dialog of another kind than the row expects: 42 when it is not the pop-up
    main->GetRegistry().Add(new CDialogWndInfo<CTipsDlg>(42, trade_ui::IDD_TIPS));
    main->SendMessage(global_msg::popup_child_dlg, 42, 1);
    main->SendMessage(global_msg::destroy_popup_dlg, 0, 0);  // nothing
    // 26 locks
    main->SendMessage(global_msg::popup_child_dlg, 26, 0);
    EXPECT_EQ(gTradeContext.GetLockScreen(), 1);
    main->SendMessage(global_msg::lock_screen, 0, 0);
    DestroyTradeMain();
    StopThreads();
  }
}

TEST_F(Dispatch, TipsShowUnlessLockedAndTheThemeColoursTheBars) {
  CTradeMainDlg* main = OpenAs({"no_affirm_rpt_num=0"});
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->GetSplitterMgr().GetBarColor(), ZYNS::gdi_mgr.GetColorProperty(60)->GetColor());
  EXPECT_EQ(main->GetSplitterMgr().GetGridColor(), ZYNS::gdi_mgr.GetColorProperty(0)->GetColor());
  ResultTip tip;
  tip.strTitle = "下单成功";
  tip.strMsg = "合约代码：Au(T+D)";
  const int id = gTipsHandler.Add(tip);
  gTradeContext.SetLockScreen(1);
  main->SendMessage(global_msg::show_tips, id, 0);
  EXPECT_EQ(main->GetRegistry().Find(14)->GetWndPtr(), nullptr);  // locked: nothing
  gTradeContext.SetLockScreen(0);
  main->SendMessage(global_msg::show_tips, id, 0);
  auto* tips = dynamic_cast<CTipsDlg*>(main->GetRegistry().Find(14)->GetWndPtr());
  ASSERT_NE(tips, nullptr);
  EXPECT_TRUE(tips->IsWindowVisible());
  EXPECT_EQ(tips->GetCurTip(), id);
  EXPECT_EQ(::GetWindowLongA(tips->m_hWnd, GWL_STYLE) & (WS_CHILD | WS_POPUP | WS_CAPTION), WS_POPUP | WS_CAPTION);
  ResultTip read;
  ASSERT_TRUE(gTipsHandler.GetTip(id, read));
  EXPECT_EQ(read.bRead, 1);
  EXPECT_EQ(main->SendMessage(global_msg::query_tips, 0, 0), 1);  // the notices list comes later
}

TEST_F(Dispatch, ClearCacheConfirmedHandsBackALogin) {
  CTradeMainDlg* main = OpenAs({"no_affirm_rpt_num=0"});
  ASSERT_NE(main, nullptr);
  {
    Answers a({IDNO});
    main->SendMessage(global_msg::popup_child_dlg, 31, 0);
    EXPECT_EQ(a.Texts(), std::vector<std::string>{"要清除缓存，必须要重新登录，确认要清除吗？"});
  }
  hl::pump();
  EXPECT_TRUE(program.Of(global_msg::sys_shutdown).empty());
  Answers a({IDYES, IDYES});
  main->SendMessage(global_msg::popup_child_dlg, 31, 0);
  ASSERT_EQ(a.shown().size(), 2u);
  EXPECT_EQ(a.shown()[1].caption, "系统注销提示");
  ASSERT_TRUE(PumpUntil([&] { return !program.Of(global_msg::sys_shutdown).empty(); }));
  EXPECT_EQ(program.Of(global_msg::sys_shutdown)[0], (Notice{global_msg::sys_shutdown, 1, 0}));
  EXPECT_EQ(Count("U02301"), 1u);
}

TEST_F(Dispatch, ShutdownDecisionTable) {
  struct Case {
    const char* name;
    int kind;
    std::vector<int> answers;
    bool serverMode, openWithStop, unsent;
    int result;
    std::vector<std::string> texts;
    bool loggedOut, saved;
  } cases[] = {
      {"exit declined", 0, {IDNO}, false, true, true, 0, {"确认退出系统？"}, false, true},
      {"exit", 0, {IDYES}, false, false, false, 1, {"确认退出系统？"}, true, false},
      {"log out", 2, {IDYES}, false, false, false, 1, {"确认注销系统？"}, true, false},
      {"local stop orders declined", 0, {IDYES, IDNO}, false, true, false, 0,
       {"确认退出系统？",
        "系统中有未成交的开仓委托报单，退出系统后，若该报单成交，系统无法生成本地止损止盈条件单。确认退出Lumeko系统吗？"},
       false, true},
      {"server stop orders", 2, {IDYES, IDYES}, true, true, false, 1,
       {"确认注销系统？",
        "系统中有未成交的开仓委托报单，退出系统后，若该报单成交，系统无法生成自动止损止盈条件单并存放于服务器。确认退出Lumeko系统吗？"},
       true, false},
      {"pre-orders kept", 0, {IDYES, IDYES}, false, false, true, 1,
       {"确认退出系统？", "当前存在未发送的本地预埋单，是否保存配置文件？"}, true, true},
      {"pre-orders dropped", 3, {IDYES, IDNO}, false, false, true, 1,
       {"确认注销系统？", "当前存在未发送的本地预埋单，是否保存配置文件？"}, true, false},
  };
  CTradeMainDlg* main = OpenAs({"no_affirm_rpt_num=0"});
  ASSERT_NE(main, nullptr);
  gSettingMgr.SetSystemInt("checkAskCreatePreorder", 0);
  size_t logouts = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gStopPLMgr.WriteStopPLSetting(0, 0, 0, c.serverMode ? 1 : 0);
    std::map<InsInfo, StopPLInstSetting> stops;
    stops[InsInfo("Au(T+D)", 1)] = StopPLInstSetting{5, 5, 0};
    gStopPLMgr.WriteInstSetting(stops);
    gStopPLMgr.LoadSettings();
    gOrderHandler.Clear();
    if (c.openWithStop) {
      OrderInfo o;
      o.insInfo = InsInfo("Au(T+D)", 1);
      o.tradeType = TradeType(1, 3);
      o.strLocalOrderNo = "L1";
      o.strStatus = "o";
      gOrderHandler.AddOrder(o);
    }
    gPreOrderMgr.Clear();
    if (c.unsent) {
      PreOrderInfo p;
      p.order.insInfo = InsInfo("Au(T+D)", 1);
      p.order.tradeType = TradeType(1, 3);
      p.order.nAmount = 1;
      p.order.dPrice = 400;
      gPreOrderMgr.Add(p);
    }
    const std::string cache = gSettingMgr.GetServerDataFile();
    ::WritePrivateProfileStringA("Info", "code_table", "cached", cache.c_str());
    Answers a(c.answers);
    EXPECT_EQ(main->ConfirmShutdown((WORD)c.kind), c.result);
    EXPECT_EQ(a.Texts(), c.texts);
    if (c.loggedOut) ++logouts;
    ASSERT_TRUE(PumpUntil([&] { return Count("U02301") == logouts; }));
    if (c.result) {
      std::vector<PreOrderInfo> list;
      gPreOrderMgr.GetList(list, 5);
      EXPECT_EQ(!list.empty(), c.saved);  // Save keeps the list, ClearSaved empties it
      char cached[32] = {};
      ::GetPrivateProfileStringA("Info", "code_table", "", cached, sizeof cached, cache.c_str());
      EXPECT_EQ(std::string(cached).empty(), c.kind == 3);  // the cached code tables emptied
    }
  }
  EXPECT_EQ(Count("U02301"), logouts);
  gStopPLMgr.Clear();
  gOrderHandler.Clear();
}

TEST_F(Dispatch, ShutdownWithoutResultStillHandsBack) {
  CTradeMainDlg* main = OpenAs({"no_affirm_rpt_num=0"});
  ASSERT_NE(main, nullptr);
  Answers a({IDYES});
  main->SendMessage(global_msg::sys_shutdown, 1, 0);
  ASSERT_TRUE(PumpUntil([&] { return !program.Of(global_msg::sys_shutdown).empty(); }));
  EXPECT_EQ(program.Of(global_msg::sys_shutdown)[0], (Notice{global_msg::sys_shutdown, 1, 0}));
}

TEST_F(Dispatch, NoticeTimerOnceWithTheUnconfirmedCount) {
  for (int count : {2, 0}) {
    SCOPED_TRACE(count);
    sxl::Capture cap(3);
    CTradeMainDlg* main = OpenAs({"no_affirm_rpt_num=" + std::to_string(count)});
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return cap.count("延时获取公告信息...", "user") == 1; }));
    EXPECT_FALSE(::KillTimer(main->m_hWnd, CTradeMainDlg::TIMER_NOTICE));  // killed when it fired
    CWndInfo* info = main->GetRegistry().Find(42);
    ASSERT_NE(info, nullptr);
    auto* popup = dynamic_cast<CPoupMessageExDlg*>(info->GetWndPtr());
    if (count) {
      ASSERT_NE(popup, nullptr);
      EXPECT_EQ(popup->GetMessage(), "您有2天的日结单未确认");
      EXPECT_TRUE(popup->IsWindowVisible());
    } else {
      EXPECT_EQ(popup, nullptr);
    }
    DestroyTradeMain();
    StopThreads();
  }
}

TEST_F(Dispatch, FundTimerFollowsQueryDelay) {
  struct Case {
    const char* info;
    UINT ms;
  } cases[] = {{"", 300000}, {"query_delay=3\r\n", 300000}, {"query_delay=7\r\n", 420000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info);
    Session("127.0.0.1:1", c.info);
    EXPECT_EQ(CTradeMainDlg::GetFundTimerPeriod(), c.ms);
  }
}

TEST_F(Dispatch, ConnectionStateOfBankCustomersPollsTheFlows) {
  CTradeMainDlg* main = OpenAs({"area_code=spd", "no_affirm_rpt_num=0"});
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(gTradeContext.IsSpdCust());
  PumpUntil([&] { return Count("102001") >= 1; });
  const size_t before = Count("6002000");
  main->SendMessage(::sys_stat_change, 2, 0);
  ASSERT_TRUE(PumpUntil([&] { return Count("6002000") >= before + 2; }));
  gOrderQuery.StartTimer();
  ASSERT_TRUE(gOrderQuery.IsTimerRunning());
  main->SendMessage(::sys_stat_change, 0, 0);
  EXPECT_FALSE(gOrderQuery.IsTimerRunning());
}

TEST_F(Dispatch, ConnectionStateOfOtherCustomersDoesNothing) {
  CTradeMainDlg* main = OpenAs({"no_affirm_rpt_num=0"});
  ASSERT_NE(main, nullptr);
  gOrderQuery.StartTimer();
  main->SendMessage(::sys_stat_change, 0, 0);
  EXPECT_TRUE(gOrderQuery.IsTimerRunning());
  gOrderQuery.StopTimer();
}

TEST_F(Dispatch, PushPacketsFromAWorkerThreadRunOnTheWindowsThread) {
  CTradeMainDlg* main = OpenAs({"no_affirm_rpt_num=0"});
  ASSERT_NE(main, nullptr);
  const std::string quote = zytrade::Packet(zytrade::Body({{"ApiName", "onRecvSpotQuotation"}, {"instID", "Au99.99"},
                                                           {"last", "401.5"}}));
  bool sent = false;
  std::thread worker([&] {
    global_func::SendMainThreadMsg(0, new std::string(quote));  // waits until handled
    global_func::SendMainThreadMsg(7, new std::string("x"));    // another type: freed unread
    sent = true;
  });
  ASSERT_TRUE(PumpUntil([&] { return sent; }));
  worker.join();
  QtCommon qt;
  qt.insInfo = InsInfo("Au99.99", 1);
  ASSERT_TRUE(gQuotationMgr.GetQuotation(qt));
  EXPECT_DOUBLE_EQ(qt.last, 401.5);
  main->SendMessage(global_msg::main_thread_msg, 0, 0);  // no record
}

}  // namespace
}  // namespace main_test
