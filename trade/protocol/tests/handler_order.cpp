// Orders against the trading-server peer: the local number, the trade-type fields, the tip, the
// result sound on the work thread and the order log; lost replies and re-logins never repeat a
// number; the reference-data downloads through the request API.
#include <set>

#include "AlmHtmBase.h"
#include "CodeTableMgr.h"
#include "InstMgr.h"
#include "LanguageMgr.h"
#include "SettingMgr.h"
#include "TradeThread.h"
#include "handler_fixture.h"
#include "scribex.h"

namespace {

using zytrade::BodyMember;
using zytrade::HeadArea;
using zytrade::SoundLog;
using zytrade::TestMainWnd;

// Sends orders, cancels and reference-data downloads through gTradeHandler to a scripted peer,
// then compares what the peer recorded with the tips, window messages, sound and log on the client
// side. SetUp and TearDown wrap the shared folder fixture, DeferOpenBuy supplies the order, and
// Serials extracts the numbers sent. The handlers are global objects, so state left by one test
// would reach the next without the clearing in the fixture. Where LogIn is called, its request is
// record 0 and shifts the indexes of the later ones.
class Orders : public zytrade::HandlerFolder {
 protected:
  // The tips are built from language texts, so these are loaded after the base fixture has
  // prepared the folder.
  void SetUp() override {
    HandlerFolder::SetUp();
    gLanguageMgr.LoadTexts();
  }
  // The work thread is stopped before the base class clears the handlers and removes its setup, so
  // no job runs during the clearing. Stop is also reached in tests that did not start the thread.
  void TearDown() override {
    gWorkThreadHandler.Stop();
    HandlerFolder::TearDown();
  }
  // The price 1234.5 appears as "1234.50" in the request and as "1,234.50" in the tip and the log.
  static OrderCommon DeferOpenBuy() {
    OrderCommon o;
    o.insInfo = InsInfo("Au(T+D)", 1);
    o.tradeType = TradeType(TradeType::DIR_BUY, 3);
    o.dPrice = 1234.5;
    o.nAmount = 2;
    return o;
  }
  // client_serial_no of every order the peer received.
  static std::vector<std::string> Serials(const std::vector<zytrade::Record>& recs) {
    // The records also contain logins, so they are filtered by the order code 400101; the order of
    // arrival is kept.
    std::vector<std::string> out;
    for (const auto& r : recs)
      if (r.exch_code == "400101") out.push_back(BodyMember(r, "client_serial_no"));
    return out;
  }
};

TEST_F(Orders, AnOrderCarriesTheNextNumberTipSoundAndLog) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  TestMainWnd main;
  SoundLog& sounds = SoundLog::Get();
  sounds.Clear();
  const std::string wav = (sounds.dir / "ok.wav").string();
  std::ofstream(wav) << "RIFF";
  // The result sound is played on the work thread, so it must be running before the order is sent.
  ASSERT_EQ(gWorkThreadHandler.Start(), 0);
  LogIn();
  gSettingMgr.SetSystemText("TipsAndFeedBackOrderSucceedSoundFile", plat::to_windows_path(wav));
  // Reading the next number does not use it up. The order below must therefore carry this very
  // value, in hexadecimal, as client_serial_no.
  const uint64_t next = gTradeHandler.GetNextOrderNo();
  char hex[32];
  snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(next));

  sxl::Capture cap;
  Rsp400101 rsp;
  EXPECT_EQ(gTradeHandler.Order(rsp, DeferOpenBuy(), 0), 0);
  // Two records: the login at index 0 and the order at index 1.
  auto recs = WaitRecords(peer, 2);
  ASSERT_EQ(recs.size(), 2u);
  const zytrade::Record& r = recs[1];
  EXPECT_EQ(r.exch_code, "400101");
  EXPECT_EQ(HeadArea(r), "bj");
  EXPECT_EQ(r.json,
            std::string(R"x({"acct_no":"0100000001","cust_id":"0100000001","prod_code":"Au(T+D)","exch_type":"4041",)x") +
                R"("entr_price":"1234.50","entr_amount":"2","match_type":"1","client_serial_no":")" + hex +
                R"(","b_market_id":"02","bs":"b","offset_flag":"0","cov_type":"","deli_flag":""})");

  ASSERT_EQ(gTipsHandler.GetCount(), 1);
  ResultTip tip;
  ASSERT_TRUE(gTipsHandler.GetTip(0, tip));
  EXPECT_EQ(tip.strTitle, "下单成功");
  const std::string colon = gLanguageMgr.GetColon();
  EXPECT_EQ(tip.strMsg, "合约代码" + colon + "Au(T+D)\r\n" + "交易方式" + colon +
                            gCodeTableMgr.GetCodeDesc("exch_code", "4041") + "\r\n" + "价格" + colon + "1,234.50\r\n" +
                            "手数" + colon + "2\r\n" + "本地报单号" + colon + "10000001\r\n" + "提示信息" + colon +
                            "处理成功\r\n");
  EXPECT_EQ(TestMainWnd::Count(global_msg::show_tips), 1);
  // The sound comes from another thread and a separate player process, so the test polls for the
  // line instead of reading it at once.
  ASSERT_TRUE(sounds.WaitLines(1));
  EXPECT_NE(sounds.Lines()[0].find("ok.wav"), std::string::npos);
  // Counting matches rather than stopping at the first one also catches an order that is logged
  // twice.
  int logged = 0;
  for (const auto& l : cap.lines())
    if (l.text.rfind("用户下单:成功,本地报单号:10000001,合约代码:Au(T+D),", 0) == 0) {
      ++logged;
      EXPECT_NE(l.text.find(",价格:1,234.50,手数:2,关联预埋单ID:,提示信息:处理成功"), std::string::npos) << l.text;
    }
  EXPECT_EQ(logged, 1);
  EXPECT_EQ(gTradeHandler.GetNextOrderNo(), next + 1);
}

// Mode 2 shows failures, and the single script step answers both orders with ZY4034. The first tip
// has six lines: contract, trade type, price, lots, local number and message. The second gains a
// seventh for pre-order 17, and its market order shows "--" as the price.
TEST_F(Orders, TipLinesWithAndWithoutAPreOrderAndMarketPrice) {
  zytest::Peer peer("trade_server.py", {"code:ZY4034"});
  ConfigurePeer(peer);
  OrderCommon o = DeferOpenBuy();
  Rsp400101 rsp;
  EXPECT_EQ(gTradeHandler.Order(rsp, o, 2), -1);
  o.strPreOrderId = "17";
  o.strOrderType = "4";  // a market-price order
  EXPECT_EQ(gTradeHandler.Order(rsp, o, 2), -1);
  EXPECT_EQ(rsp.rsp_code, "ZY4034");
  std::vector<ResultTip> tips;
  gTipsHandler.GetTips(tips, 0);
  ASSERT_EQ(tips.size(), 2u);
  auto lines = [](const std::string& t) {
    int n = 0;
    for (size_t p = t.find("\r\n"); p != std::string::npos; p = t.find("\r\n", p + 2)) ++n;
    return n;
  };
  EXPECT_EQ(tips[0].strTitle, "下单失败");
  EXPECT_EQ(lines(tips[0].strMsg), 6);
  EXPECT_EQ(lines(tips[1].strMsg), 7);
  EXPECT_NE(tips[1].strMsg.find("关联的预埋单ID" + gLanguageMgr.GetColon() + "17\r\n"), std::string::npos);
  EXPECT_NE(tips[1].strMsg.find("价格" + gLanguageMgr.GetColon() + "--\r\n"), std::string::npos);
}

// The first answer, se0001, ends the session. The second order and the cancel are answered ZY0000
// yet still return -2 and list no tip, while the peer records all three requests. The main window
// hears of the end once.
TEST_F(Orders, DeadSessionOrderSendsButShowsNothing) {
  zytest::Peer peer("trade_server.py", {"code:se0001", "next", "code:ZY0000"});
  ConfigurePeer(peer);
  TestMainWnd main;
  Rsp400101 rsp;
  EXPECT_EQ(gTradeHandler.Order(rsp, DeferOpenBuy(), 0), -2);
  EXPECT_EQ(gTradeHandler.Order(rsp, DeferOpenBuy(), 0), -2);
  Req406101 cancel;
  cancel.order_no = "A1";
  RspHead crsp;
  EXPECT_EQ(gTradeHandler.CancelOrder(cancel, crsp, 0), -2);
  EXPECT_EQ(gTipsHandler.GetCount(), 0);
  EXPECT_EQ(TestMainWnd::Count(1025), 1);
  EXPECT_EQ(WaitRecords(peer, 3).size(), 3u);
}

TEST_F(Orders, CancelTip) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  Req406101 cancel;
  cancel.order_no = "A1";
  RspHead rsp;
  EXPECT_EQ(gTradeHandler.CancelOrder(cancel, rsp, 0), 0);
  ResultTip tip;
  ASSERT_TRUE(gTipsHandler.GetTip(0, tip));
  const std::string colon = gLanguageMgr.GetColon();
  EXPECT_EQ(tip.strTitle, "");
  EXPECT_EQ(tip.strMsg, "撤单成功！\r\n报单号" + colon + "A1\r\n提示信息" + colon + "处理成功\r\n");
}

// The script answers the login, closes on the first order, stays silent on the second beyond
// time_out, and answers everything after that. A failed order still uses up its number, because
// the server may have received it; reusing the number could make two orders look like one.
TEST_F(Orders, LostRepliesAndAReloginNeverRepeatANumber) {
  zytest::Peer peer("trade_server.py", {"fixture", "next", "close", "next", "silence:7000", "next", "fixture"});
  ConfigurePeer(peer, "time_out=5\r\n");
  LogIn();
  Rsp400101 rsp;
  EXPECT_EQ(gTradeHandler.Order(rsp, DeferOpenBuy(), 3), -1);  // closed without a reply
  EXPECT_EQ(gTradeHandler.Order(rsp, DeferOpenBuy(), 3), -1);  // silence past time_out
  for (int i = 0; i < 20; ++i) EXPECT_EQ(gTradeHandler.Order(rsp, DeferOpenBuy(), 3), 0);
  // A logout and a login of the same user at once continue the numbers.
  gTradeHandler.Clear();
  LogIn();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(gTradeHandler.Order(rsp, DeferOpenBuy(), 3), 0);
  // 27 records are 2 logins plus 25 orders: 2 without a reply, 20 answered and 3 after the second
  // login.
  auto recs = WaitRecords(peer, 27);
  const auto serials = Serials(recs);
  ASSERT_EQ(serials.size(), 25u);  // each order once: no retry
  EXPECT_EQ(std::set<std::string>(serials.begin(), serials.end()).size(), 25u);
  // Indexes 0 to 21 belong to the first login and must rise by exactly one. The number after the
  // second login need only be greater, since a seed taken from a later time may jump ahead.
  for (size_t i = 1; i < 22; ++i)
    EXPECT_EQ(strtoull(serials[i].c_str(), nullptr, 16), strtoull(serials[i - 1].c_str(), nullptr, 16) + 1);
  EXPECT_GT(strtoull(serials[22].c_str(), nullptr, 16), strtoull(serials[21].c_str(), nullptr, 16));
}

// ---------------------------------------------------------------- reference-data downloads

TEST_F(Orders, DownloadsGoThroughTheRequestApi) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer, "is_down_para=1\r\n");
  LogIn();
  CCacheDataMgr mgr;
  ASSERT_TRUE(mgr.Download());
  auto recs = WaitRecords(peer, 8);
  ASSERT_EQ(recs.size(), 8u);
  // The downloads must arrive in this order after the login at index 0, hence the i + 1 below. Of
  // the seven, 204101 alone carries the area code; it is recs[4], whose account number is checked
  // next.
  const char* const codes[] = {"100101", "100401", "100201", "204101", "100501", "100601", "100701"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(recs[i + 1].exch_code, codes[i]);
    EXPECT_EQ(HeadArea(recs[i + 1]), std::string(codes[i]) == "204101" ? "bj" : "") << codes[i];
  }
  EXPECT_EQ(BodyMember(recs[4], "acct_no"), "0100000001");
  EXPECT_EQ(gTipsHandler.GetCount(), 0);  // successes show nothing
  EXPECT_EQ(gSystemParamMgr.GetParaValue("DeferDeliveryTestPriceUpRate", "d", true), "0.07");
  EXPECT_EQ(HeadArea(WaitRecords(peer, 9)[8]), "bj");
}

TEST_F(Orders, AFailingDownloadStepShowsItsFailureTip) {
  // The script answers the login and the first two downloads, then refuses the third. The last
  // step keeps answering, so a download that went on after the refusal would leave more than one
  // tip.
  zytest::Peer peer("trade_server.py", {"fixture", "next", "fixture", "next", "fixture", "next", "code:ZY1001"});
  ConfigurePeer(peer, "is_down_para=1\r\n");
  LogIn();
  CCacheDataMgr mgr;
  EXPECT_FALSE(mgr.Download());
  ASSERT_EQ(gTipsHandler.GetCount(), 1);
  ResultTip tip;
  ASSERT_TRUE(gTipsHandler.GetTip(0, tip));
  EXPECT_EQ(tip.strTitle, "获取合约信息失败");
  // A failed download leaves the flag set, so the parameters still count as to be downloaded.
  EXPECT_TRUE(mgr.IsDownPara());
}

}  // namespace
