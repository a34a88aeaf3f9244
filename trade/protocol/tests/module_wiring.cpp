// The module's objects after a session against the trading-server peer: the release leaves every
// manager of the module empty, and a second start loads the routes and the bank list again.
#include <functional>

#include "AlmHtmBase.h"
#include "BroadcastHandler.h"
#include "CodeTableMgr.h"
#include "CustomInfo.h"
#include "FareMgr.h"
#include "InstMgr.h"
#include "LoginTrans.h"
#include "OrderHandler.h"
#include "OrderQuery.h"
#include "OtherCfgMgr.h"
#include "PreOrderMgr.h"
#include "QuotationMgr.h"
#include "SelInstMgr.h"
#include "ShortCutMgr.h"
#include "SimulateMgr.h"
#include "TipsHandler.h"
#include "TradeHandler.h"
#include "VarietyMgr.h"
#include "module_fixture.h"
#include "packed_quote.h"

namespace {

class Wiring : public zymodule::ModuleFolder {};

// The same order serves as the entry put into both order handlers and as the key of the fare
// lookup, so both concern one instrument and trade type.
OrderCommon AuOrder() {
  OrderCommon o;
  o.insInfo = InsInfo("Au(T+D)", 1);
  o.tradeType = TradeType(TradeType::DIR_BUY, 3);
  return o;
}

TEST_F(Wiring, ReleaseEmptiesEveryManagerAndTheNextStartLoadsAgain) {
  zytest::Peer peer("trade_server.py");
  // The route entry reads as code and index: 400101,2 makes GetIndex("400101") return 2. The
  // second start gets 3 for the same code, so an index kept from the first one would be noticed.
  ConfigurePeer(peer, "is_down_para=1\r\ntrade_route=400101,2\r\n");
  // The start has to come before the session is filled, as a release without a start does nothing
  // and would leave the managers full.
  ASSERT_EQ(InitZYTradeDll(), 1);
  EXPECT_EQ(gTradeRouteMap.GetIndex("400101"), 2);
  EXPECT_GT(gOtherCfgMgr.GetCount(), 0);

  // A session: the login, the downloads, and what pushes and the user add.
  ReqU80101 req;
  req.user_id = "0100000001";
  req.user_pwd = "123456";
  RspU80101 rsp;
  ASSERT_EQ(gTradeHandler.Login(req, rsp, 3), 0);
  gTradeContext.SetLoginAnswer(rsp);
  gTradeContext.SetLoginId("0100000001");
  CCacheDataMgr cache;
  ASSERT_TRUE(cache.Download());
  // "x" is the fallback, so reading 0.07 shows that the value came from the peer.
  EXPECT_EQ(gSystemParamMgr.GetParaValue("DeferDeliveryTestPriceUpRate", "x", false), "0.07");
  WriteFile("Setting/VAVOptional.ini", "[info]\r\nAllColumnIDs=Au(T+D)\xA1\xC4\r\nUserColumnIndexs=0\xA1\xC4\r\n");
  gSelInstMgr.Reload();
  ResultTip tip;
  tip.strMsg = "t";
  gTipsHandler.Add(tip);
  OrderInfo order;
  // The cast assigns only the OrderCommon part of the order; the fields that OrderInfo adds are
  // set one by one below.
  static_cast<OrderCommon&>(order) = AuOrder();
  order.strLocalOrderNo = "L1";
  order.strOrderNo = "N1";
  order.strStatus = "o";
  gOrderHandler.AddOrder(order);
  gOrderHandlerSim.AddOrder(order);
  gQuotationMgr.UpdateQuotation(zytrade::MakePacket({{"instID", "Au(T+D)"}, {"last", "401"}}));
  Rsp102001 fund;
  fund.curr_can_use = "5000";
  gCustomInfo.OnFundAnswer(fund);
  gBroadcastHandler.AddPendingOrder("L2");
  gShortCutMgr.Start();
  gOrderQuery.StartTimer();

  // Taken after the session's own requests. The final check allows exactly one more, so neither
  // the release nor the emptiness checks below may send a request.
  const size_t recsBefore = peer.lines_with("REC ").size();
  QtCommon qt;
  qt.insInfo = InsInfo("Au(T+D)", 1);
  // Each row pairs a manager's name with a test for emptiness that reads the live global at the
  // time of the call, so the same rows can be run before and after the release.
  const struct {
    const char* manager;
    std::function<bool()> empty;
  } managers[] = {
      {"gCodeTableMgr", [] { return gCodeTableMgr.GetCodeList("b_market_id").empty(); }},
      {"gInstMgr", [] { return gInstMgr.GetTable().empty(); }},
      {"gFareMgr", [] { return gFareMgr.FindFare(AuOrder(), "103", CFareMgr::LIST_B).strFareType.empty(); }},
      {"gVarietyMgr", [] { return gVarietyMgr.GetList().empty(); }},
      {"gSubVarietyMgr", [] { return gSubVarietyMgr.GetTable().GetRowCount() == 0; }},
      {"gSelInstMgr", [] { return gSelInstMgr.GetList().empty(); }},
      {"gTipsHandler", [] { return gTipsHandler.GetCount() == 0; }},
      {"gOrderHandler", [] {
         std::vector<OrderInfo> orders;
         gOrderHandler.GetOrderList(orders, 0);
         return orders.empty();
       }},
      {"gOrderHandlerSim", [] { return gOrderHandlerSim.GetCount() == 0; }},
      {"gQuotationMgr", [&] { return !gQuotationMgr.GetQuotation(qt); }},
      {"gCustomInfo", [] { return gCustomInfo.GetFund().curr_can_use == 0; }},
      {"gBroadcastHandler", [] { return !gBroadcastHandler.FindPendingOrder("L2", false); }},
      {"gShortCutMgr", [] { return !gShortCutMgr.IsHooked(); }},
      {"gOrderQuery", [] { return !gOrderQuery.IsTimerRunning(); }},
      {"gOtherCfgMgr", [] { return gOtherCfgMgr.GetCount() == 0; }},
      {"gTradeContext", [] { return gTradeContext.GetUserId().empty() && gTradeContext.GetLoginId().empty(); }},
  };
  // Every test must first report data. One that is true from the outset would pass after the
  // release without showing that anything was cleared.
  for (const auto& m : managers) EXPECT_FALSE(m.empty()) << m.manager << " filled by the session";
  ReleaseZYTradeDll();
  for (const auto& m : managers) EXPECT_TRUE(m.empty()) << m.manager << " after the release";
  // The system parameters were emptied: the value is asked for again.
  EXPECT_EQ(gSystemParamMgr.GetParaValue("DeferDeliveryTestPriceUpRate", "x", false), "0.07");
  // The one extra request shows that the value was fetched again; an answer from data that
  // survived the release would leave the count unchanged.
  EXPECT_EQ(peer.lines_with("REC ").size(), recsBefore + 1);

  // Replaces the whole settings file while the module is stopped, so the new route can only arrive
  // through the next start.
  WriteFile("Setting/config.ini", "[info]\r\nbroadcast_svr=127.0.0.1:7001\r\ncheck_key=" + std::string(zytrade::kDemoKey) +
                                      "\r\ntrade_route=400101,3\r\n");
  ASSERT_EQ(InitZYTradeDll(), 1);
  EXPECT_EQ(gTradeRouteMap.GetIndex("400101"), 3);
  // The count was 0 after the release, so a positive one means that this start loaded the list
  // anew.
  EXPECT_GT(gOtherCfgMgr.GetCount(), 0);
}

}  // namespace
