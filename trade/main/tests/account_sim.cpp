// The account panels of a session against the exchange simulation: fills move the positions,
// pushed quotations their floating profit and loss; close, reverse and the storage sale go to
// the simulation; its risk notices reach the summary and the notice window.
#include "CacheReq.h"
#include "account_fixture.h"

namespace account_test {
namespace {

class AccountSim : public AccountFolder {
 protected:
  void SetUp() override {
    MainFolder::SetUp();
    gCustomInfo.Clear();
    peer = std::make_unique<zytest::Peer>("exchange_sim.py", std::vector<std::string>{"--delay", "50"});
    int pushPort = 0;  // the READY line after the trading port's
    ASSERT_TRUE(PumpUntil([&] {
      for (const std::string& l : peer->lines_with("READY "))
        if (std::stoi(l.substr(6)) != peer->port()) pushPort = std::stoi(l.substr(6));
      return pushPort != 0;
    }));
    LogIn(*peer, pushPort);
    gWorkCache.Start();  // the refreshes after fills, as the module's start-up runs it
    for (const char* key : {"ClickUpdateOrder", "DClickSendOrder", "DbClickUpdateTrade", "CovPosiConfirm",
                            "OppCovConfirm", "TipsAndFeedBackOrderSucceed", "TipsAndFeedBackOrderFail", "FundShowList"})
      gSettingMgr.SetSystemInt(key, 1);
    gSettingMgr.SetSystemInt("MatchFlash", 0);
    gTipsHandler.Clear();
    CTradeMainDlg* main = Open();
    ASSERT_NE(main, nullptr);
    // the simulation's session has unconfirmed statements: no popup of them over the boxes
    ::KillTimer(main->m_hWnd, CTradeMainDlg::TIMER_NOTICE);
    ASSERT_TRUE(PumpUntil([&] { return peer->lines_with("CONN ").size() >= 1; }));
    ASSERT_TRUE(PumpUntil([] { return gCustomInfo.GetDeferPosiMap().size() == 2; }));
    ASSERT_TRUE(PumpUntil([] { return gCustomInfo.GetRisk().risk_degree2 > -999; }));
    if (CWndInfo* info = main->GetRegistry().Find(42))
      if (CWnd* popup = info->GetWndPtr()) popup->ShowWindow(SW_HIDE);
  }
  void TearDown() override {
    gWorkCache.Clear();
    gWorkCache.Stop();
    AccountFolder::TearDown();
  }
  void Command(const std::string& line) {
    const size_t n = peer->lines_with("DONE ").size();
    ASSERT_TRUE(peer->command(line));
    ASSERT_TRUE(PumpUntil([&] { return peer->lines_with("DONE ").size() > n; }));
  }
  static void DblClick(CListBaseDlg* dlg, int row) {
    auto& list = dlg->GetList();
    list.EnsureVisible(row, FALSE);
    CRect r;
    list.GetItemRect(row, &r, LVIR_BOUNDS);
    list.ClientToScreen(&r);
    hl::double_click(r.left + 20, (r.top + r.bottom) / 2);
  }
  // The storage list sits behind the positions' tab: its double click as the list sends it.
  static void NotifyDblClick(CStoreDlg* dlg, int row) {
    NMITEMACTIVATE act = {};
    act.hdr.hwndFrom = dlg->GetList().m_hWnd;
    act.hdr.idFrom = CListBaseDlg::IDC_LIST;
    act.hdr.code = NM_DBLCLK;
    act.iItem = row;
    dlg->SendMessage(WM_NOTIFY, CListBaseDlg::IDC_LIST, (LPARAM)&act);
  }
  // The panel on its own, sized, for a picture.
  static void Shot(CWnd* wnd, int w, int h, const std::string& name) {
    wnd->SetParent(nullptr);
    wnd->ModifyStyle(WS_CHILD, WS_POPUP);
    wnd->SetWindowPos(nullptr, 20, 20, w, h, SWP_NOZORDER | SWP_SHOWWINDOW);
    hl::pump();
    hl::capture_window(wnd->m_hWnd, ShotsDir() + "/" + name);
  }
};

TEST_F(AccountSim, FillsCloseReverseStorageAndRisk) {
  CPosiDlg* posi = Posi();
  CCustomInfoDlg* summary = Summary();
  CFundDlg* fund = Fund();
  ASSERT_TRUE(posi && summary && fund);
  EXPECT_EQ(fund->GetList().GetItemCount(), 1);
  EXPECT_EQ(summary->GetElementText(4), "客户号");
  // a buy of a new instrument fills: its long row on top
  Command("quote Ag(T+D) 5600 5610");
  OrderCommon buy;
  buy.insInfo = InsInfo("Ag(T+D)", 1);
  buy.tradeType = TradeType(TradeType::DIR_BUY, 3);
  buy.dPrice = 5610;
  buy.nAmount = 2;
  Rsp400101 rsp;
  ASSERT_EQ(gTradeHandler.Order(rsp, buy, 3), 0) << rsp.rsp_msg;
  ASSERT_TRUE(PumpUntil([&] { return !PosiRows(posi).empty() && PosiRows(posi)[0] == "Ag(T+D) L"; }))
      << ::testing::PrintToString(peer->lines_with("BOOK")) << ::testing::PrintToString(peer->lines_with("PUSHED"))
      << Count("102000");
  EXPECT_EQ(Cell(posi->GetList(), 0, "all_posi"), "2");
  EXPECT_EQ(Cell(posi->GetList(), 0, "useful_posi"), "2");
  EXPECT_EQ(Cell(posi->GetList(), 0, "avg_price"), "5,610.00");
  EXPECT_EQ(Cell(posi->GetList(), 0, "gua_money"), "1,122,000.00");
  // pushed quotations move its floating P/L
  Command("pushq onRecvDeferQuotation|Ag(T+D)|18=5640000,8=5630000,5=5635000");
  ASSERT_TRUE(PumpUntil([&] { return Cell(posi->GetList(), 0, "posi_pl") == "50"; }));  // 2 × 25 × 1
  Command("pushq onRecvDeferQuotation|Ag(T+D)|18=5600000,8=5590000,5=5595000");
  ASSERT_TRUE(PumpUntil([&] { return Cell(posi->GetList(), 0, "posi_pl") == "-30"; }));
  // a double click closes the usable amount at the best bid after "平仓确认"
  std::vector<Shown> shown;
  Boxes({IDOK}, [&] { DblClick(posi, 0); }, &shown);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "平仓确认");
  EXPECT_EQ(shown[0].text, "合约代码：Ag(T+D)\r\n多空方向：多仓\r\n平仓数量：2\r\n价格：5,590\r\n");
  EXPECT_EQ(std::string(OrderEntry()->GetAmountEdit().GetText()), "2");
  ASSERT_EQ(CountAtLeast("400101", 2), 2u);
  EXPECT_NE(Of("400101")[1].json.find("\"offset_flag\":\"1\""), std::string::npos);
  ASSERT_TRUE(PumpUntil([&] { return TipsOf(4).size() == 1; }));
  ASSERT_TRUE(PumpUntil([&] { return RowOf(posi, "Ag(T+D)", true) < 0; }));  // closed at the bid: filled
  // 反手 on the deferred short row: closes it, then opens a long of the same amount
  Command("pushq onRecvDeferQuotation|Au(T+D)|18=421500,8=421300,5=421400");
  ASSERT_TRUE(PumpUntil([] {
    double ask = 0;
    return gQuotationMgr.GetPrice(ask, 3, InsInfo("Au(T+D)", 1)) && ask > 0;
  }));
  Mark(posi, RowOf(posi, "Au(T+D)", false));
  Boxes({IDOK}, [&] { posi->SendMessage(CPosiDlg::WM_POSI_REVERSE); });
  ASSERT_EQ(CountAtLeast("400101", 4), 4u);
  const std::string open = Of("400101")[3].json;
  EXPECT_NE(open.find("\"offset_flag\":\"0\""), std::string::npos) << open;
  EXPECT_NE(open.find("\"bs\":\"b\""), std::string::npos) << open;
  ASSERT_TRUE(PumpUntil([&] { return TipsOf(5).size() == 1; }));
  // the storage list and its sale
  CStoreDlg* store = Store();
  ASSERT_TRUE(PumpUntil([&] { return store->GetList().GetItemCount() == 1; }));
  EXPECT_EQ(Cell(store->GetList(), 0, "useful_amt"), "2,500");
  Command("pushq onRecvSpotQuotation|Au99.99|18=421400,8=421100,5=421200");
  ASSERT_TRUE(PumpUntil([] {
    double bid = 0;
    return gQuotationMgr.GetPrice(bid, 2, InsInfo("Au99.99", 1)) && bid > 0;
  }));
  Boxes({IDOK}, [&] { NotifyDblClick(store, 0); }, &shown);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "卖出库存确认");
  ASSERT_EQ(CountAtLeast("400101", 5), 5u);
  ASSERT_TRUE(PumpUntil([&] { return Cell(store->GetList(), 0, "useful_amt") == "500"; }));
  // risk notices: another account's is dropped, the demo account's opens the window
  CRiskDegree* gauge = summary->GetGauge();
  ASSERT_NE(gauge, nullptr);
  const int level = gauge->GetRiskInfo().nLevel;
  Command("risk other");
  Command("pushq onRecvDeferQuotation|Au(T+D)|18=421600,8=421400,5=421450");  // behind it on the channel
  ASSERT_TRUE(PumpUntil([] {
    double last = 0;
    return gQuotationMgr.GetPrice(last, 1, InsInfo("Au(T+D)", 1)) && last > 421.44;
  }));
  EXPECT_EQ(gauge->GetRiskInfo().nLevel, level);
  EXPECT_FALSE(RiskNotice()->IsWindowVisible());
  Command("risk demo");
  ASSERT_TRUE(PumpUntil([&] { return gauge->GetRiskInfo().nLevel == 3; }));
  CRiskNotifyDlg* notice = RiskNotice();
  ASSERT_TRUE(PumpUntil([&] { return notice->IsWindowVisible() != FALSE; }));
  EXPECT_EQ(notice->GetFieldText(CRiskNotifyDlg::IDC_RISK), "85%");
  EXPECT_EQ(notice->GetFieldText(CRiskNotifyDlg::IDC_CALL), "2,500,000.50");
  hl::pump();
  hl::capture_window(notice->m_hWnd, ShotsDir() + "/account_sim_risk_notice.png");
  notice->ShowWindow(SW_HIDE);
  // the pictures last: a panel taken out as a popup is a dialog box the answerer would find
  Shot(posi, 900, 160, "account_sim_positions.png");
  Shot(store, 600, 120, "account_sim_storage.png");
  Shot(summary, 240, 520, "account_sim_summary.png");
  Shot(fund, 700, 80, "account_sim_funds.png");
}

}  // namespace
}  // namespace account_test
