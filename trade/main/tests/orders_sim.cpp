// The order store and the orders list follow the exchange simulation: an order that crosses the
// market fills and leaves the valid filter; a resting one is cancelled.
#include "orders_fixture.h"

namespace orders_test {
namespace {

class Simulated : public OrdersFolder {
 protected:
  void SetUp() override {
    MainFolder::SetUp();
    peer = std::make_unique<zytest::Peer>("exchange_sim.py", std::vector<std::string>{"--delay", "50"});
    int pushPort = 0;  // the READY line after the trading port's
    ASSERT_TRUE(PumpUntil([&] {
      for (const std::string& l : peer->lines_with("READY "))
        if (std::stoi(l.substr(6)) != peer->port()) pushPort = std::stoi(l.substr(6));
      return pushPort != 0;
    }));
    LogIn(*peer, pushPort);
    gSettingMgr.SetSystemInt("MatchFlash", 1);
    gSettingMgr.SetSystemInt("CancelOrderConfirm", 0);
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return peer->lines_with("CONN ").size() >= 1; }));
  }
  static OrderCommon Buy(double price) {
    OrderCommon o;
    o.insInfo = InsInfo("Au(T+D)", 1);
    o.tradeType = TradeType(TradeType::DIR_BUY, 3);
    o.dPrice = price;
    o.nAmount = 2;
    return o;
  }
  static std::string Keys0(CMatchFlowDlg* m) {
    const auto* item = m ? reinterpret_cast<const st_flow_item*>(m->GetList().GetItemData(0)) : nullptr;
    return item ? item->strKey : "";
  }
  static std::string StoredStatus(const std::string& local) {
    OrderInfo o;
    o.strLocalOrderNo = local;
    return gOrderHandler.FindOrderByLocalNo(o) ? o.strStatus : "";
  }
};

TEST_F(Simulated, FillAndCancelFollowTheBook) {
  CEntryFlowDlg* dlg = Orders();
  ASSERT_NE(dlg, nullptr);
  // a buy at the ask fills at once
  Rsp400101 rsp;
  ASSERT_EQ(gTradeHandler.Order(rsp, Buy(421.50), 3), 0) << rsp.rsp_msg;
  const std::string filled = rsp.local_order_no;
  ASSERT_FALSE(filled.empty());
  ASSERT_TRUE(PumpUntil([&] { return StoredStatus(filled) == "c"; }));
  std::vector<MatchInfo> matches;
  gOrderHandler.GetMatchList(matches);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].nAmount, 2);
  EXPECT_EQ(Keys0(Matches()), matches[0].strMatchKey);
  EXPECT_TRUE(dlg->HasBlink(filled));  // it blinks under "有效单", then leaves
  dlg->BlinkPass(::GetTickCount() + 60000);
  EXPECT_EQ(dlg->FindRow(filled), -1);
  // a resting order, cancelled from the list
  ASSERT_EQ(gTradeHandler.Order(rsp, Buy(421.00), 3), 0);
  const std::string resting = rsp.local_order_no;
  ASSERT_TRUE(PumpUntil([&] { return dlg->FindRow(resting) >= 0; }));
  EXPECT_EQ(StoredStatus(resting), "o");
  Select(dlg, {dlg->FindRow(resting)});
  dlg->CancelSelected();
  ASSERT_TRUE(PumpUntil([&] { return StoredStatus(resting) == "d"; }));
  EXPECT_EQ(dlg->FindRow(resting), -1);
  EXPECT_EQ(peer->lines_with("\"exch_code\": \"406101\"").size(), 1u);
}

}  // namespace
}  // namespace orders_test
