// The pre-order tests' session: instruments with ticks, a user folder for user_config.ini,
// cleared managers, quotations by named fields, and a window that keeps the 2052 notices.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "CustomInfo.h"
#include "GlobalMsg.h"
#include "InstMgr.h"
#include "LanguageMgr.h"
#include "LoginTrans.h"
#include "OrderHandler.h"
#include "OrderQuery.h"
#include "PreOrderMgr.h"
#include "QuotationMgr.h"
#include "StopPLMgr.h"
#include "TradeThread.h"
#include "handler_fixture.h"
#include "packed_quote.h"

namespace zytrade {

inline const UINT kPreOrderNotice = 2052;

// The 2052 notices (wParam as the id, lParam) in arrival order.
class NoticeWnd {
 public:
  NoticeWnd()
      : m_wnd({&kPreOrderNotice}, [this](UINT, WPARAM wp, LPARAM lp) {
          got.push_back({static_cast<int>(wp), static_cast<int>(lp)});
        }) {}
  std::vector<std::pair<int, int>> Take() {
    SubscribedWnd::Pump();
    std::vector<std::pair<int, int>> out;
    out.swap(got);
    return out;
  }
  std::vector<std::pair<int, int>> got;

 private:
  SubscribedWnd m_wnd;
};

class PreOrderFolder : public HandlerFolder {
 protected:
  void SetUp() override {
    HandlerFolder::SetUp();
    global_func::RegisterGlobalMsg();
    gLanguageMgr.LoadTexts();
    Login("bj");
    gInstMgr.ParseTable(Table({"prod_code", "variety_type", "variety_id", "active_flag", "measure_unit", "market_id", "tick"},
                              {{"Au(T+D)", "1", "Au9999", "1", "1000", "02", "0.1"},
                               {"Ag(T+D)", "2", "Ag99.9", "1", "1000", "02", "1"},
                               {"Au99.99", "1", "Au9999", "1", "1", "00", "0.01"}}));
    ClearAll();
  }
  void TearDown() override {
    gWorkThreadHandler.Stop();
    ClearAll();
    gInstMgr.Clear();
    gTradeContext.SetTradeMainWnd(nullptr);
    HandlerFolder::TearDown();
  }
  static void ClearAll() {
    gQuotationMgr.Clear();
    gPreOrderMgr.Clear();
    gOrderQuery.Clear();
    gStopPLMgr.Clear();
    gOrderHandler.Clear();
    gCustomInfo.Clear();
  }
  // The demo user of the area on the exchange date.
  static void Login(const std::string& area, const std::string& date = "20261217") {
    RspU80101 login;
    login.user_id = "0100000001";
    login.branch_id = "B00101";
    login.area_code = area;
    login.exch_date = date;
    gTradeContext.SetLoginAnswer(login);
  }
  // config.ini (optionally at a peer) and the user folder whose user_config.ini the managers use.
  // The configuration empties the session: the login comes again.
  void UserFolder(zytest::Peer* peer = nullptr, const std::string& info = "", const std::string& area = "bj") {
    if (peer)
      ConfigurePeer(*peer, info);
    else
      Configure(info);
    ASSERT_TRUE(gSettingMgr.SetUserFolder("u1"));
    Login(area);
  }
  static void Quote(const std::string& code, std::initializer_list<std::pair<const char*, std::string>> fields) {
    CBroadcastPacket p;
    p.SetValue("instID", code);
    for (const auto& kv : fields) p.SetValue(kv.first, kv.second);
    gQuotationMgr.UpdateQuotation(p);
  }
  // A condition pre-order on the last price of Au(T+D): buy to open one lot at the price.
  static PreOrderInfo Cond(double trigger, int compare, double price = 100) {
    PreOrderInfo p;
    p.nKind = PreOrderInfo::KIND_COND;
    p.order.insInfo = InsInfo("Au(T+D)", 1);
    p.order.tradeType = TradeType(1, 3);
    p.order.dPrice = price;
    p.order.nAmount = 1;
    p.cond.nTriggerPriceKind = 1;
    p.cond.dTriggerPrice = trigger;
    p.cond.nCompare = compare;
    return p;
  }
  // A stop order of kind 1 or 2 closing a long position of the match.
  static PreOrderInfo Stop(int kind, const std::string& match, double trigger, int compare) {
    PreOrderInfo p = Cond(trigger, compare);
    p.nKind = kind;
    p.order.tradeType = TradeType(2, 4);
    p.cond.nOrderPriceKind = 1;
    p.cond.bLong = 1;
    p.cond.SetRelateMatchNo(match);
    return p;
  }
  static int State(int id) {
    PreOrderInfo p;
    return gPreOrderMgr.GetPreOrder(id, p) ? p.nState : -1;
  }
  // Waits until the pre-order is in the state.
  static bool WaitState(int id, int state) {
    for (int i = 0; i < 3000; ++i) {
      if (State(id) == state) return true;
      usleep(2000);
    }
    return false;
  }
  // The requests the peer saw before a storage query sent now, which marks the end (the peer's
  // lines arrive on their own).
  std::vector<Record> UntilMarker(zytest::Peer& peer) {
    Req102002 req;
    Rsp102002 rsp;
    gTradeHandler.QueryStorage(req, rsp, 3);
    ++m_markers;
    std::vector<Record> recs;
    for (size_t n = 1; n < 1000; ++n) {
      recs = WaitRecords(peer, n);
      int markers = 0;
      for (const Record& r : recs) markers += r.exch_code == "102002";
      if (recs.size() < n || markers == m_markers) break;
    }
    std::vector<Record> out;
    for (const Record& r : recs)
      if (r.exch_code != "102002") out.push_back(r);
    return out;
  }
  int m_markers = 0;
};

}  // namespace zytrade
