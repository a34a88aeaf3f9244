// The modify road against the trading peer (the cancel report through the push dispatch while
// the busy box waits) and the modify-order dialog's checks.
#include "orders_fixture.h"

#include "QuotationMgr.h"

namespace orders_test {
namespace {

class Modify : public OrdersFolder {
 protected:
  // Handles the modify dialog (quantity and price typed) and the busy box (the cancel report
  // pushed when report is set); other boxes are answered in turn.
  Answerer::Act Road(const std::string& amount, const std::string& price, bool report) {
    return [=](HWND box) {
      CWnd* w = CWnd::FromHandlePermanent(box);
      if (auto* m = dynamic_cast<CModifyOrderDlg*>(w)) {
        if (box == m_modify || !::IsWindowEnabled(box)) return true;
        if (m->GetPriceEdit().IsEnable() && m->GetPriceEdit().GetText().IsEmpty()) return true;  // still starting
        m_modify = box;
        m->GetAmountEdit().SetText(CString(amount.c_str()), false);
        if (m->GetPriceEdit().IsEnable()) m->GetPriceEdit().SetText(CString(price.c_str()), false);
        Answerer::Press(box, IDOK);
        return true;
      }
      if (dynamic_cast<CBusyDlg*>(w)) {
        ++busy;
        if (report && busy == 3) Push(CancelPush("R1"));  // a moment into the wait
        return true;
      }
      return false;
    };
  }
  void Resting() {
    Push(OrderPush("R1", "o"));
    CEntryFlowDlg* dlg = Orders();
    ASSERT_EQ(Rows(dlg), std::vector<std::string>{"R1"});
    Select(dlg, {0});
  }
  int busy = 0;
  HWND m_modify = nullptr;
};

TEST_F(Modify, CancelReportInTimeOrdersAgain) {
  gSettingMgr.SetSystemInt("TipsAndFeedBackOrderSucceed", 1);
  Resting();
  {
    Answerer a({}, Road("3", "421.8", true));
    Orders()->Modify();
    EXPECT_TRUE(a.shown().empty());
  }
  EXPECT_EQ(busy > 0, true);
  ASSERT_EQ(CountAtLeast("406101", 1), 1u);
  EXPECT_NE(Of("406101")[0].json.find("\"NR1\""), std::string::npos);
  ASSERT_EQ(CountAtLeast("400101", 1), 1u);
  const std::string order = Of("400101")[0].json;
  EXPECT_NE(order.find("421.8"), std::string::npos) << order;
  EXPECT_NE(order.find("\"3\""), std::string::npos) << order;
  const std::vector<ResultTip> tips = Tips2();
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0].strMsg.rfind("改单成功！\r\n", 0), 0u) << tips[0].strMsg;
  EXPECT_EQ(tips[0].nShowMode, 1);
  EXPECT_TRUE(Orders()->GetPendingModifyKey().empty());
}

TEST_F(Modify, NewOrderRefusedShowsTipD) {
  StartPeer({}, R"({"codes": {"400101": ["ZY9999"]}})");
  gSettingMgr.SetSystemInt("TipsAndFeedBackOrderFail", 1);
  Resting();
  {
    Answerer a({}, Road("2", "421.6", true));
    Orders()->Modify();
  }
  EXPECT_EQ(CountAtLeast("400101", 1), 1u);
  const std::vector<ResultTip> tips = Tips2();
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_NE(tips[0].strMsg.find("撤单成功，新报单下单失败！"), std::string::npos) << tips[0].strMsg;
}

TEST_F(Modify, CancelRefusedShowsTipA) {
  StartPeer({}, R"({"codes": {"406101": ["ZY9999"]}})");
  gSettingMgr.SetSystemInt("TipsAndFeedBackCancelFail", 1);
  Resting();
  {
    Answerer a({}, Road("2", "421.6", true));
    Orders()->Modify();
  }
  EXPECT_EQ(busy, 0);
  EXPECT_EQ(Count("400101"), 0u);
  const std::vector<ResultTip> tips = Tips2();
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0].strTitle, "改单失败");
  EXPECT_NE(tips[0].strMsg.find("(NR1)撤单失败，不执行新报单下单！"), std::string::npos) << tips[0].strMsg;
}

TEST_F(Modify, CancelReportHeldBackShowsTipB) {
  StartPeer({}, "", "ModifyOrderDelay=300\r\n");
  ASSERT_EQ(gSettingMgr.GetModifyOrderDelay(), 300);
  Resting();
  {
    Answerer a({}, Road("2", "421.6", false));
    Orders()->Modify();
  }
  EXPECT_GT(busy, 0);
  EXPECT_EQ(CountAtLeast("406101", 1), 1u);
  EXPECT_EQ(Count("400101"), 0u);
  std::vector<ResultTip> tips = Tips2();
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_NE(tips[0].strMsg.find("因回报超时导致新报单未发出"), std::string::npos) << tips[0].strMsg;
  // a busy box already showing: tip B at once
  Push(OrderPush("R2", "o"));
  Select(Orders(), {0});
  bool inner = false;
  {
    Answerer a({}, [&](HWND box) {
      CWnd* w = CWnd::FromHandlePermanent(box);
      if (dynamic_cast<CBusyDlg*>(w)) {
        if (inner && Tips2().size() >= 2) gTradeContext.CloseBusyDlg(false);
        return true;
      }
      auto* m = dynamic_cast<CModifyOrderDlg*>(w);
      if (m && !inner) {
        inner = true;
        Answerer::Press(box, IDOK);
      }
      return m != nullptr;
    });
    // the outer box runs while the modify asks for its own
    ::PostMessageA(Orders()->m_hWnd, WM_COMMAND, CEntryFlowDlg::IDC_MODIFY, 0);
    gTradeContext.ShowBusyDlg(60000);
  }
  EXPECT_EQ(Count("400101"), 0u);
  EXPECT_EQ(Tips2().size(), 2u);
}

TEST_F(Modify, SelectionRefusals) {
  CEntryFlowDlg* dlg = Orders();
  Push(OrderPush("S1", "o"));
  Push(OrderPush("S2", "o"));
  Push(OrderPush("S3", "c", 0));
  Answerer a({IDOK, IDOK, IDOK});
  Select(dlg, {});
  dlg->Modify();
  Select(dlg, {0, 1});
  dlg->Modify();
  dlg->SendMessage(CEntryFlowDlg::WM_FILTER_CHANGED, 0, 0);
  Select(dlg, {0});  // S3, fully matched
  dlg->Modify();
  EXPECT_EQ(a.Texts(), (std::vector<std::string>{"当前没有选中项！", "改单仅支持选中一个，当前选中过多！", "请选择有效报单！"}));
  EXPECT_EQ(Count("406101"), 0u);
}

// The dialog alone: (quantity, price, kind, price type) -> the boxes it shows and the result.
TEST_F(Modify, DialogTable) {
  Push("#ApiName=onRecvDeferQuotation#instID=Au(T+D)#highLimit=450#lowLimit=380#last=421.5#");
  QtCommon qt;
  qt.insInfo.strCode = "Au(T+D)";
  ASSERT_TRUE(gQuotationMgr.GetQuotation(qt));
  ASSERT_DOUBLE_EQ(qt.highLimit, 450);
  const bool quoted = true;
  struct Case {
    const char* name;
    std::string amount, price;
    int kind;
    std::string priceType;
    std::vector<std::string> boxes;
    int result;
    double price_out;
  } cases[] = {
      {"empty quantity", "", "421", 3, "", {"手数必须大于0！"}, IDCANCEL, 0},
      {"letters", "ab", "421", 3, "", {"手数必须大于0！"}, IDCANCEL, 0},
      {"equal to the limit", "2", "450.0005", 3, "", {}, IDOK, 450.0005},
      {"above the limit", "2", "450.01", 3, "", {"报单价格不在涨跌范围之内！"}, IDCANCEL, 0},
      {"market price", "2", "", 3, "3", {}, IDOK, 0},
      {"delivery application", "2", "", 8, "", {}, IDOK, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderInfo o;
    o.insInfo.strCode = "Au(T+D)";
    o.insInfo.nExchType = 1;
    o.tradeType = TradeType(1, c.kind);
    o.strOrderType = c.priceType;
    o.dPrice = 421.5;
    o.nAmount = 1;
    CModifyOrderDlg dlg(nullptr);
    dlg.SetOrder(o);
    bool typed = false, disabled = false;
    int enabledTicks = 0;
    std::string upper;
    Answerer a({IDOK}, [&](HWND box) {
      auto* m = dynamic_cast<CModifyOrderDlg*>(CWnd::FromHandlePermanent(box));
      if (!m) return false;
      if (!typed) {
        typed = true;
        char t[64] = {};
        ::GetDlgItemTextA(box, CModifyOrderDlg::IDC_UP_LIMIT, t, sizeof t);
        upper = t;
        disabled = !m->GetPriceEdit().IsEnable();
        m->GetAmountEdit().SetText(CString(c.amount.c_str()), false);
        if (!disabled) m->GetPriceEdit().SetText(CString(c.price.c_str()), false);
        Answerer::Press(box, IDOK);
      } else if (::IsWindowEnabled(box) && ++enabledTicks == 5) {  // the warning has returned
        Answerer::Press(box, IDCANCEL);
      }
      return true;
    });
    EXPECT_EQ(dlg.DoModal(), c.result);
    EXPECT_EQ(a.Texts(), c.boxes);
    const bool priced = c.kind == 3 && c.priceType.empty();
    EXPECT_EQ(disabled, !priced);
    if (priced && quoted) EXPECT_EQ(upper, "<=450.00");
    if (c.result == IDOK) {
      OrderInfo out;
      dlg.GetOrder(out);
      EXPECT_EQ(out.nAmount, 2);
      EXPECT_NEAR(out.dPrice, c.price_out, 1e-9);
    }
  }
}

TEST_F(Modify, ConfirmationRemindAndDecline) {
  gSettingMgr.SetSystemInt("ModifyOrderConfirm", 1);
  OrderInfo o;
  o.insInfo.strCode = "Au(T+D)";
  o.tradeType = TradeType(1, 3);
  o.dPrice = 421.5;
  o.nAmount = 1;
  auto run = [&](std::vector<int> answers, std::vector<Shown>* shown) {
    CModifyOrderDlg dlg(nullptr);
    dlg.SetOrder(o);
    HWND seen = nullptr;
    Answerer a(answers, [&](HWND box) {
      if (!dynamic_cast<CModifyOrderDlg*>(CWnd::FromHandlePermanent(box))) return false;
      if (seen != box && ::IsWindowEnabled(box)) {
        seen = box;
        Answerer::Press(box, IDOK);
      }
      return true;
    });
    const INT_PTR r = dlg.DoModal();
    *shown = a.shown();
    return r;
  };
  std::vector<Shown> shown;
  EXPECT_EQ(run({IDCANCEL}, &shown), IDCANCEL);  // declined: closes with Cancel
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "改单: 价格:421.50 手数:1\r\n");
  EXPECT_EQ(run({-IDOK}, &shown), IDOK);
  EXPECT_EQ(UserInt("System", "ModifyOrderConfirm"), 0);
  EXPECT_EQ(run({}, &shown), IDOK);
  EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace orders_test
