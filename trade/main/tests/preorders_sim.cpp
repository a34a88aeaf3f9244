// Pre-orders against the exchange simulation over the real push channel: a manual pre-order
// sent now after its confirmation, a condition pre-order fired by a pushed quotation whose fill
// opens a short position and so makes the stop pair, and the stop-loss's trigger changed while
// a quotation that meets it arrives.
#include <cmath>

#include "preorders_fixture.h"
#include "scribex.h"

namespace preorders_test {
namespace {

class PreOrderSim : public PreOrdersFolder {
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
    for (auto [key, value] : std::vector<std::pair<const char*, int>>{{"PreOrderConfirm", 1},
                                                                        {"ActiveOrder", 1},
                                                                        {"checkAskCreatePreorder", 0},
                                                                        {"TipsAndFeedBackOrderSucceed", 0},
                                                                        {"TipsAndFeedBackOrderFail", 0},
                                                                        {"TipsAndFeedBackDealSucceed", 0}})
      gSettingMgr.SetSystemInt(key, value);
    gQuotationMgr.Clear();
    gPreOrderMgr.Clear();
    gStopPLMgr.Clear();
    // stop orders 5 ticks and take-profit 3 ticks from the match price
    gStopPLMgr.WriteStopPLSetting(0, 0, 0, 0);
    std::map<InsInfo, StopPLInstSetting> settings;
    settings[InsInfo("Au(T+D)", 1)] = StopPLInstSetting{5, 3, 0};
    gStopPLMgr.WriteInstSetting(settings);
    gStopPLMgr.LoadSettings();
    ASSERT_NE(Open(), nullptr);
    // the orders list, whose rows mark the orders of this run that get stop orders
    ASSERT_NE(GetTradeMainDlg()->GetChildWnd(11), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return peer->lines_with("CONN ").size() >= 1; }));
    // the session's notice of unconfirmed statements (the simulation's login answer) closed
    HWND notice = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (notice = zytest::own_window("#32770", "交易公告", true)) != nullptr; }));
    ::SendMessageA(notice, WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !zytest::own_window("#32770", "交易公告", true); }));
  }
  void TearDown() override {
    gStopPLMgr.Clear();
    PreOrdersFolder::TearDown();
  }
  void PushLast(int thousandths) {
    peer->command("pushq onRecvDeferQuotation|Au(T+D)|5=" + std::to_string(thousandths));
    ASSERT_TRUE(PumpUntil([&] {
      double last = 0;
      return gQuotationMgr.GetPrice(last, 1, InsInfo("Au(T+D)", 1)) && std::fabs(last * 1000 - thousandths) < 0.5;
    }));
  }
  std::vector<PreOrderInfo> OfKind(int kind) {
    std::vector<PreOrderInfo> all, out;
    gPreOrderMgr.GetList(all, 5);
    for (const PreOrderInfo& p : all)
      if (p.nKind == kind) out.push_back(p);
    return out;
  }
};

TEST_F(PreOrderSim, SendNowConditionTriggerStopPairAndItsModify) {
  CPreOrderFlowDlg* list = List();
  ASSERT_NE(list, nullptr);
  sxl::Capture log;
  // a manual buy resting below the ask, sent now after its confirmation
  const int manual = gPreOrderMgr.Add(Manual());
  ASSERT_TRUE(PumpUntil([&] { return Rows() == std::vector<int>{manual}; }));
  Select({0});
  {
    Answers answers({IDOK});
    list->SendMessage(WM_COMMAND, MAKEWPARAM(CPreOrderFlowDlg::IDC_SEND, BN_CLICKED),
                      (LPARAM)list->GetSendBtn().m_hWnd);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text,
              "下单: Au(T+D) " + global_func::GetTradeTypeText(TradeType(1, 3)) + " 2手 价格: 300.00");
  }
  EXPECT_EQ(StateOf(manual), PreOrderInfo::STATE_SENT);
  ASSERT_TRUE(PumpUntil([&] { return Rows().empty(); }));
  EXPECT_EQ(log.count("关联预埋单ID:" + std::to_string(manual), "user"), 1);

  // a condition sell at the bid: fired by the pushed quotation that meets it; the last price
  // after it (421.31) meets neither stop order of the short position it opens
  PreOrderInfo cond = Cond(421.30, 1);
  cond.order = Order(2, 3, 421.30, 2);
  const int c = gPreOrderMgr.Add(cond);
  ASSERT_TRUE(PumpUntil([&] { return Rows() == std::vector<int>{c}; }));
  EXPECT_EQ(Cell(0, "Type"), "条件单（本地）");
  PushLast(421200);
  EXPECT_EQ(StateOf(c), PreOrderInfo::STATE_UNSENT);
  PushLast(421310);
  ASSERT_TRUE(PumpUntil([&] { return StateOf(c) == PreOrderInfo::STATE_SENT; }));
  EXPECT_EQ(log.count("关联预埋单ID:" + std::to_string(c), "user"), 1);
  // the fill opened a short position: a buy stop-loss at >= 421.35 and a take-profit at <= 421.27
  ASSERT_TRUE(PumpUntil([&] { return OfKind(1).size() == 1 && OfKind(2).size() == 1 && Rows().size() == 2; }));
  const PreOrderInfo loss = OfKind(1)[0], profit = OfKind(2)[0];
  EXPECT_EQ(loss.order.tradeType.nDirection, TradeType::DIR_BUY);
  EXPECT_EQ(CPreOrderMgr::GetTriggerText(loss), "当最新价>=421.35时发出");
  EXPECT_EQ(CPreOrderMgr::GetTriggerText(profit), "当最新价<=421.27时发出");
  List()->SendMessage(CPreOrderFlowDlg::WM_FILTER_SENT, 0, 0);
  ASSERT_EQ(Rows(), (std::vector<int>{c, manual}));
  for (int row : {0, 1}) {
    EXPECT_EQ(Cell(row, "State"), "已发送");
    ZYNS::CListControl::GridColor g;
    ASSERT_TRUE(list->List().FindItemColor(row, list->List().GetColumnIndex("State"), g));
    EXPECT_EQ(g.crText, RGB(255, 0, 0));
  }
  List()->SendMessage(CPreOrderFlowDlg::WM_FILTER_UNSENT, 0, 0);
  const int lossRow = list->FindRow(loss.nId);
  ASSERT_GE(lossRow, 0);

  // 改单 on the stop-loss: a quotation that meets it while the dialog is open sends nothing
  Select({lossRow});
  std::string hint, refusal;
  int frozen = 0;
  bool asked = false;
  // The dialog's first step: the hint, the frozen pair, then a quotation of 421.40 (meets the
  // stop-loss) waited for on the dialog's own loop, then a price below the last.
  Script::Step first{"止损单触发价格修改", [&](HWND w) {
                       if (!asked) {
                         hint = BoxAnswerer::Text(::GetDlgItem(w, CPreModifyDlg::IDC_HINT));
                         frozen = (StateOf(loss.nId) == PreOrderInfo::STATE_FROZEN) +
                                  (StateOf(profit.nId) == PreOrderInfo::STATE_FROZEN);
                         peer->command("pushq onRecvDeferQuotation|Au(T+D)|5=421400");
                         asked = true;
                       }
                       double last = 0;
                       const bool got = gQuotationMgr.GetPrice(last, 1, InsInfo("Au(T+D)", 1));
                       if (!got || std::fabs(last - 421.4) > 0.0005)
                         return false;
                       dynamic_cast<CPreModifyDlg*>(CWnd::FromHandlePermanent(w))->GetTriggerEdit().SetText(CString("421.30"), false);
                       Script::Press(w, IDOK);
                       return true;
                     }};
  {
    Script script({first,
                   Box("交易系统", IDOK, &refusal),
                   {"止损单触发价格修改",
                    [](HWND w) {
                      dynamic_cast<CPreModifyDlg*>(CWnd::FromHandlePermanent(w))->GetTriggerEdit().SetText(CString("421.60"), false);
                      Script::Press(w, IDOK);
                      return true;
                    }},
                   Box("修改提醒", IDYES)});
    list->SendMessage(WM_COMMAND, MAKEWPARAM(CPreOrderFlowDlg::IDC_MODIFY, BN_CLICKED),
                      (LPARAM)list->GetModifyBtn().m_hWnd);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.unexpected().empty());
  }
  EXPECT_EQ(hint, "提示：修改止损价格需大于当前最新价");
  EXPECT_EQ(frozen, 2);
  EXPECT_EQ(refusal, "修改价格必须大于最新价");
  EXPECT_EQ(StateOf(loss.nId), PreOrderInfo::STATE_UNSENT);
  EXPECT_EQ(StateOf(profit.nId), PreOrderInfo::STATE_UNSENT);
  ASSERT_TRUE(PumpUntil([&] { return Cell(list->FindRow(loss.nId), "TriCondition") == "当最新价>=421.60时发出"; }));
  EXPECT_EQ(UntilMarker().size(), 2u);  // the manual and the condition pre-order only
  List()->SendMessage(CPreOrderFlowDlg::WM_FILTER_ALL, 0, 0);
  ShowListTab();
  hl::capture_window(GetTradeMainDlg()->m_hWnd, ShotsDir() + "/trade_preorders_sim.png");
}

}  // namespace
}  // namespace preorders_test
