// The session context's rest: the busy dialog, the favourites-first instrument list, the delivery
// test price (and the maximum quantity of a neutral-warehouse application at it), and Clear.
#include <plat/userheadless.h>

#include <sys/stat.h>

#include <set>

#include "BroadcastComm.h"
#include "BusyDlg.h"
#include "CodeTableMgr.h"
#include "CustomInfo.h"
#include "DelayReqHandler.h"
#include "FareMgr.h"
#include "InstMgr.h"
#include "LoginTrans.h"
#include "QuotationMgr.h"
#include "SelInstMgr.h"
#include "SimulateMgr.h"
#include "TradeThread.h"
#include "module_fixture.h"
#include "packed_quote.h"

namespace {

using zytrade::Table;

// Runs step on a thread timer inside the busy dialog's modal loop until it returns true.
class DuringBusy {
 public:
  // Create the object before ShowBusyDlg, which blocks until the dialog ends. A timer without a
  // window posts WM_TIMER to the thread, and the dialog's own modal loop dispatches it to Tick
  // about every 20 ms.
  explicit DuringBusy(std::function<bool()> step) {
    Step() = std::move(step);
    m_timer = SetTimer(nullptr, 0, 20, &DuringBusy::Tick);
  }
  ~DuringBusy() {
    KillTimer(nullptr, m_timer);
    Step() = nullptr;
  }

 private:
  // A timer callback gets no user pointer, so the step is kept in one static shared by all
  // objects. A later object replaces the step of an earlier one, and while both live, both timers
  // run the new step.
  static std::function<bool()>& Step() {
    static std::function<bool()> f;
    return f;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    CBusyDlg* dlg = gTradeContext.GetBusyDlg();
    // Ticks that arrive before the dialog has its window, or after it has gone, are skipped. The
    // test for an empty step matters because calling an empty std::function throws. A step that
    // returned true is dropped, so it does not run again.
    if (dlg && ::IsWindow(dlg->m_hWnd) && Step() && Step()()) Step() = nullptr;
  }
  UINT_PTR m_timer;
};

class Busy : public zytrade::TradeFolder {};

TEST_F(Busy, EndsItselfAtItsLimitCountingItsDots) {
  std::set<int> dots;
  bool visible = false, shot = false;
  DuringBusy watch([&] {
    CBusyDlg* dlg = gTradeContext.GetBusyDlg();
    visible = visible || IsWindowVisible(dlg->m_hWnd);
    dots.insert(dlg->GetDotCount());
    // The picture is taken in the state with all three dots. shot takes the capture's result, so a
    // failed capture is tried again on a later tick.
    if (!shot && dlg->GetDotCount() == 3) {
      UpdateWindow(dlg->m_hWnd);
      const std::string shots = std::string(ZY_TEST_BIN_DIR) + "/shots";
      mkdir(shots.c_str(), 0755);
      shot = plat::headless::capture_window(dlg->m_hWnd, shots + "/module_busy_dialog.png");
    }
    EXPECT_TRUE(gTradeContext.IsBusy());
    // Returning false keeps the step running on every tick and leaves it to the time limit to end
    // the dialog.
    return false;
  });
  EXPECT_FALSE(gTradeContext.ShowBusyDlg(1500));  // cancel at the limit
  EXPECT_FALSE(gTradeContext.IsBusy());
  EXPECT_TRUE(visible);
  EXPECT_TRUE(shot);
  EXPECT_GE(dots.size(), 3u);  // 0 to 3 dots, one more every 200 ms
  // The set is ordered, so rbegin is the highest count seen. At 200 ms a dot, 1500 ms gives about
  // seven changes, enough to pass 3 and show that the count wraps around.
  EXPECT_LE(*dots.rbegin(), 3);
  // The dialog object outlives its window: GetBusyDlg still returns it, and the next test shows it
  // again.
  EXPECT_FALSE(::IsWindow(gTradeContext.GetBusyDlg()->m_hWnd));
}

TEST_F(Busy, SecondRequestReturnsAtOnceAndCloseEndsWithOk) {
  // Starts as true so that the later false can only come from the nested call, which runs inside
  // the first dialog's modal loop.
  bool second = true;
  DuringBusy watch([&] {
    second = gTradeContext.ShowBusyDlg(60000);  // while one shows: false at once
    gTradeContext.CloseBusyDlg(true);
    return true;
  });
  EXPECT_TRUE(gTradeContext.ShowBusyDlg(60000));
  EXPECT_FALSE(second);
  EXPECT_FALSE(gTradeContext.IsBusy());
  // and again with the same dialog, ended with cancel
  DuringBusy again([&] {
    gTradeContext.CloseBusyDlg(false);
    return true;
  });
  EXPECT_FALSE(gTradeContext.ShowBusyDlg(60000));
  gTradeContext.CloseBusyDlg(true);  // no dialog shown: only the flag
  EXPECT_FALSE(gTradeContext.IsBusy());
}

class SessionRest : public zytrade::TradeFolder {
 protected:
  void SetUp() override {
    TradeFolder::SetUp();
    gInstMgr.ParseTable(Table({"prod_code", "variety_type", "active_flag", "measure_unit", "market_id"},
                              {{"Ag(T+D)", "3", "1", "1", "02"},
                               {"Au(T+D)", "1", "1", "1", "02"},
                               {"Au99.99", "1", "1", "1", "00"},
                               {"mAu(T+D)", "1", "1", "1", "02"}}));
  }
  // These managers are globals shared by all tests of the program, so instruments, quotations or
  // fares left behind would change the results of later tests.
  void TearDown() override {
    gQuotationMgr.Clear();
    gSystemParamMgr.Clear();
    gSelInstMgr.Clear();
    gInstMgr.Clear();
    gCustomInfo.Clear();
    gFareMgr.Clear();
    TradeFolder::TearDown();
  }
  static void Quote(const char* code, const char* average, const char* lastClose, const char* lastSettle) {
    gQuotationMgr.UpdateQuotation(zytrade::MakePacket(
        {{"instID", code}, {"average", average}, {"lastClose", lastClose}, {"lastSettle", lastSettle}}));
  }
  static OrderCommon Neutral(const char* code) {
    OrderCommon o;
    o.insInfo = InsInfo(code, 1);
    o.tradeType = TradeType(TradeType::DIR_BUY, 9);
    return o;
  }
};

TEST_F(SessionRest, FavouritesFirstOnceEach) {
  Configure("");
  // The literals are split because a hex escape takes in every hex digit that follows: without the
  // break, the A of Au99.99 or the digit 1 would become part of \xC4. The two bytes end each
  // entry, and mAu(T+D) is listed twice on purpose.
  WriteFile("Setting/VAVOptional.ini",
            "[info]\r\nAllColumnIDs=mAu(T+D)\xA1\xC4" "Au99.99\xA1\xC4" "mAu(T+D)\xA1\xC4\r\n"
            "UserColumnIndexs=0\xA1\xC4" "1\xA1\xC4" "2\xA1\xC4\r\n");
  gSelInstMgr.Reload();
  std::vector<InsInfo> list = {InsInfo("Ag(T+D)")};  // already in the list: kept once, in front
  gTradeContext.GetFavouriteFirstInstList(list, 1, 6);
  // Ag(T+D) stays in front as it was already there, then come the favourites in their own order
  // with the second mAu(T+D) dropped, and last Au(T+D), the one instrument of the table not yet
  // listed.
  EXPECT_EQ(list, (std::vector<InsInfo>{InsInfo("Ag(T+D)"), InsInfo("mAu(T+D)"), InsInfo("Au99.99"), InsInfo("Au(T+D)")}));
  list.clear();
  gTradeContext.GetFavouriteFirstInstList(list, 1, 1);  // deferred only
  // Au99.99 is left out although it is a favourite. The instruments that are not favourites follow
  // in table order, Ag(T+D) before Au(T+D).
  EXPECT_EQ(list, (std::vector<InsInfo>{InsInfo("mAu(T+D)"), InsInfo("Ag(T+D)"), InsInfo("Au(T+D)")}));
}

TEST_F(SessionRest, DeliveryTestPriceAndTheNeutralApplicationAtIt) {
  // The base parameter answered "lastClose"; the rate request refused: the default 0.07.
  zytest::Peer peer("trade_server.py",
                    {"body:{\"rsp_code\":\"ZY0000\",\"rsp_msg\":\"ok\",\"data\":{\"htm_para_info\":"
                     "[{\"para_id\":\"DeferDeliveryTestPriceBasePrice\",\"para_value\":\"lastClose\"}]}}",
                     "next", "code:ZY9999"});
  ConfigurePeer(peer);
  // Without an average the base is the last close, raised by the rate: 100 * 1.07 = 107. The last
  // settlement differs so that a wrong base would show, as 90 * 1.07 = 96.3.
  Quote("Au(T+D)", "0", "100", "90");
  EXPECT_NEAR(gTradeContext.GetDeferDeliveryTestPrice(Neutral("Au(T+D)")), 107.0, 1e-9);
  // An average other than zero is the price itself; neither the base nor the rate is applied to
  // it.
  Quote("Ag(T+D)", "250.5", "100", "90");
  EXPECT_DOUBLE_EQ(gTradeContext.GetDeferDeliveryTestPrice(Neutral("Ag(T+D)")), 250.5);
  Quote("mAu(T+D)", "0", "0", "90");  // a zero base: the last close, zero too
  EXPECT_DOUBLE_EQ(gTradeContext.GetDeferDeliveryTestPrice(Neutral("mAu(T+D)")), 0.0);
  EXPECT_DOUBLE_EQ(gTradeContext.GetDeferDeliveryTestPrice(Neutral("Xx")), 0.0);  // no quotation

  // Margin 10 % of the turnover per lot: 1100 / 10.7 → 102 lots at the test price (none at 0).
  gFareMgr.Rebuild(Table({"fare_model_type", "prod_code", "fare_type", "fare_mode", "fare_value"},
                         {{"2", "Au(T+D)", "125", "1", "0.1"}}),
                   Table({"prod_code", "group_id"}, {}));
  zytrade::SetArea("bj");
  Rsp102001 fund;
  fund.curr_can_use = "1100";
  gCustomInfo.OnFundAnswer(fund);
  // The margin per lot is 107 * 0.1 = 10.7, and 1100 / 10.7 = 102.8 is cut down to whole lots.
  EXPECT_EQ(gCustomInfo.GetMaxOrderAmount(Neutral("Au(T+D)")), 102);
  // The test price of mAu(T+D) is 0, so there is no margin to divide by, and the quantity is 0.
  EXPECT_EQ(gCustomInfo.GetMaxOrderAmount(Neutral("mAu(T+D)")), 0);
}

TEST_F(SessionRest, ClearEmptiesTheSessionAndStopsItsThreads) {
  Configure("");
  zytrade::SetArea("spd");
  gTradeContext.SetLoginId("0100000001");
  gTradeContext.SetPwdDigest("d");
  // Both threads must really run before Clear, otherwise finding them stopped afterwards would
  // prove nothing. The same goes for the order counted below.
  ASSERT_EQ(gWorkThreadHandler.Start(), 0);
  ASSERT_TRUE(gDelayReqHandler.Start(100));
  OrderInfo o;
  o.strLocalOrderNo = "L1";
  gOrderHandlerSim.AddOrder(o);
  ASSERT_EQ(gOrderHandlerSim.GetCount(), 1u);
  gTradeContext.Clear();
  EXPECT_EQ(gTradeContext.GetLoginId(), "");
  EXPECT_EQ(gTradeContext.GetUserId(), "");
  EXPECT_EQ(gTradeContext.GetPwdDigest(), "");
  EXPECT_EQ(gTradeContext.GetAreaCode(), "spd");  // Reset keeps it
  EXPECT_EQ(gOrderHandlerSim.GetCount(), 0u);
  EXPECT_FALSE(gWorkThreadHandler.IsRunning());
  EXPECT_FALSE(gDelayReqHandler.IsRunning());
}

}  // namespace
