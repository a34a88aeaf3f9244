// The account panels inside the trade main window of a session against the trading peer: the
// demo account with deferred and forward positions of both sides ("102000_both"), its funds,
// storage and risk; optionally as a bank e-account ("spd") customer.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CustomInfoDlg.h"
#include "FundDlg.h"
#include "InstMgr.h"
#include "PosiDlg.h"
#include "QueryTipsDlg.h"
#include "QuotationMgr.h"
#include "RiskNotifyDlg.h"
#include "StoreDlg.h"
#include "orders_fixture.h"

namespace account_test {

using namespace orders_test;

class AccountFolder : public OrdersFolder {
 protected:
  void SetUp() override {
    MainFolder::SetUp();
    gInstMgr.Clear();  // the order entry's instruments
    gInstMgr.ParseTable(zytrade::Table(
        {"prod_code", "prod_name", "variety_type", "variety_id", "tick", "active_flag", "market_id", "measure_unit"},
        {{"Au(T+D)", "黄金延期", "1", "Au9999", "0.01", "1", "02", "1000"},
         {"Ag(T+D)", "白银延期", "3", "Ag99.9", "1", "1", "02", "1000"},
         {"mAu(T+D)", "迷你黄金", "1", "Au9999", "0.01", "1", "02", "100"},
         {"Au99.99", "黄金现货", "1", "Au9999", "0.01", "1", "00", "1000"},
         {"NYAuTN06", "纽约金", "1", "Au9999", "0.01", "1", "02", "1000"}}));
    // and a forward one, which the table's parsing leaves out
    ProdCodeInfo forward;
    forward.insInfo = InsInfo("Au(T+N1)", 1);
    forward.strName = "黄金远期";
    forward.nMarket = MARKET_FORWARD;
    forward.dTick = 0.01;
    forward.dMeasureUnit = forward.dUnit = 1000;
    gInstMgr.AddInst(forward);
    Start(false);
  }
  // The peer with these steps, logged in (as "spd" when asked), the window open and the
  // first account answers in the cache.
  // extra: further members of the peer's state file (e.g. R"("codes": {"400101": ["ZY4001"]})").
  void Start(bool spd, std::vector<std::string> steps = {}, const std::string& extra = "") {
    if (spd) steps.push_back("set:U80101:area_code=spd");
    std::string state = spd ? R"({"answers": {"102000": ["102000_both"], "102001": ["102001_spd"]})"
                            : R"({"answers": {"102000": ["102000_both"]})";
    DestroyTradeMain();
    StopThreads();
    gCustomInfo.Clear();  // the answers of this session only
    StartPeer(steps, state + (extra.empty() ? "" : ", " + extra) + "}");
    for (auto [key, value] : std::vector<std::pair<const char*, int>>{{"ClickUpdateOrder", 1},
                                                                        {"DClickSendOrder", 1},
                                                                        {"DbClickUpdateTrade", 1},
                                                                        {"CovPosiConfirm", 1},
                                                                        {"OppCovConfirm", 1},
                                                                        {"TipsAndFeedBackOrderSucceed", 1},
                                                                        {"TipsAndFeedBackOrderFail", 1},
                                                                        {"FundShowList", 1}})
      gSettingMgr.SetSystemInt(key, value);
    ASSERT_TRUE(PumpUntil([] { return gCustomInfo.GetDeferPosiMap().size() == 2; }));
    ASSERT_TRUE(PumpUntil([] { return !gCustomInfo.GetStorageMap().empty(); }));
    if (!spd) ASSERT_TRUE(PumpUntil([] { return gCustomInfo.GetRisk().risk_degree2 > -999; }));  // the last answer
    hl::pump();
  }
  CPosiDlg* Posi() { return dynamic_cast<CPosiDlg*>(GetTradeMainDlg()->GetChildWnd(8)); }
  CStoreDlg* Store() { return dynamic_cast<CStoreDlg*>(GetTradeMainDlg()->GetChildWnd(9)); }
  CFundDlg* Fund() { return dynamic_cast<CFundDlg*>(GetTradeMainDlg()->GetChildWnd(10)); }
  CCustomInfoDlg* Summary() { return dynamic_cast<CCustomInfoDlg*>(GetTradeMainDlg()->GetChildWnd(1)); }
  CQueryTipsDlg* TipsList() { return dynamic_cast<CQueryTipsDlg*>(GetTradeMainDlg()->GetChildWnd(15)); }
  CRiskNotifyDlg* RiskNotice() { return dynamic_cast<CRiskNotifyDlg*>(GetTradeMainDlg()->GetChildWnd(40)); }

  // A quotation of the instrument through the push dispatch (0 leaves a price out).
  static void Quote(const std::string& code, double bid, double ask, double last) {
    std::string body = "#ApiName=onRecvDeferQuotation#instID=" + code + "#";
    auto add = [&](const char* key, double v) {
      if (v != 0) body += std::string(key) + "=" + std::to_string(v) + "#";
    };
    add("bid1", bid);
    add("ask1", ask);
    add("last", last);
    Push(body);
  }
  // The deferred table of a position answer: rows of code, long amount, short amount (usable
  // the same), long and short floating prices.
  struct Side {
    std::string code;
    int longAmt, shortAmt;
  };
  static void Positions(const std::vector<Side>& sides) {
    std::vector<std::vector<std::string>> rows;
    for (const Side& s : sides)
      rows.push_back({s.code, std::to_string(s.longAmt), std::to_string(s.shortAmt), std::to_string(s.longAmt),
                      std::to_string(s.shortAmt), "400", "410", "1000", "500"});
    Rsp102000 rsp;
    rsp.defer = zytrade::Table({"td_prod_code", "td_long_amt", "td_short_amt", "td_can_use_long", "td_can_use_short",
                                "td_long_posi_avg_price", "td_short_posi_avg_price", "td_long_margin",
                                "td_short_margin"},
                               rows);
    gCustomInfo.OnPosiAnswer(rsp);
  }
  // "code L" / "code S" of the positions rows from the top.
  static std::vector<std::string> PosiRows(CPosiDlg* dlg) {
    std::vector<std::string> out;
    for (int i = 0; i < dlg->GetList().GetItemCount(); ++i) {
      const PosiRowKey* k = dlg->GetRowKey(i);
      out.push_back(k ? k->insInfo.strCode + (k->bLong ? " L" : " S") : "?");
    }
    return out;
  }
  static int RowOf(CPosiDlg* dlg, const std::string& code, bool isLong) {
    for (int i = 0; i < dlg->GetList().GetItemCount(); ++i) {
      const PosiRowKey* k = dlg->GetRowKey(i);
      if (k && k->insInfo.strCode == code && (k->bLong != 0) == isLong) return i;
    }
    return -1;
  }
  static void Mark(CListBaseDlg* dlg, int row) {
    auto& list = dlg->GetList();
    for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, LVIS_SELECTED);
    if (row >= 0) list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetSelectionMark(row);
  }
  // The boxes and dialogs shown while act runs, answered in turn (a fresh answerer per action:
  // a box may get the handle of the one closed just before).
  static std::vector<std::string> Boxes(std::vector<int> answers, const std::function<void()>& act,
                                        std::vector<Shown>* shown = nullptr) {
    Answerer boxes(std::move(answers));
    act();
    hl::pump();
    if (shown) *shown = boxes.shown();
    return boxes.Texts();
  }
  // The orders the peer recorded (400101) as their JSON texts.
  std::vector<std::string> Orders() {
    std::vector<std::string> out;
    for (const zytrade::Record& r : Of("400101")) out.push_back(r.json);
    return out;
  }
  std::vector<ResultTip> TipsOf(int kind) {
    std::vector<ResultTip> all, out;
    gTipsHandler.GetTips(all, 0);
    for (const ResultTip& t : all)
      if (t.nType == kind) out.push_back(t);
    return out;
  }
};

}  // namespace account_test
