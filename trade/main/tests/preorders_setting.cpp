// The pre-order setting dialog: the add road's decision table, the condition row, the hint and
// the trigger price, and the order entry's pre-order button.
#include <regex>

#include "preorders_fixture.h"

namespace preorders_test {
namespace {

class PreOrderSetting : public PreOrdersFolder {
 protected:
  // The dialog shown modeless for its looks (the caller destroys it).
  std::unique_ptr<CPreOrderSettingDlg> Show(const OrderCommon& order) {
    auto dlg = std::make_unique<CPreOrderSettingDlg>(nullptr);
    dlg->SetOrder(order);
    EXPECT_TRUE(dlg->Create(CPreOrderSettingDlg::IDD, &program));
    dlg->ShowWindow(SW_SHOW);
    hl::pump();
    return dlg;
  }
  static CRect In(CWnd* dlg, UINT id) {
    CRect r;
    ::GetWindowRect(::GetDlgItem(dlg->m_hWnd, (int)id), &r);
    ::MapWindowPoints(nullptr, dlg->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  static CRect Outer(CWnd* dlg) {
    CRect r;
    dlg->GetWindowRect(&r);
    return r;
  }
  static std::string Text(HWND dlg, UINT id) {
    char t[512] = {};
    ::GetDlgItemTextA(dlg, (int)id, t, sizeof t);
    return t;
  }
  static void Click(HWND dlg, UINT id) { ::SendMessageA(::GetDlgItem(dlg, (int)id), BM_CLICK, 0, 0); }
  // The dialog modal with the steps; its result.
  static INT_PTR Run(const OrderCommon& order, std::vector<Script::Step> steps, int* added = nullptr,
                     std::vector<Shown>* unexpected = nullptr) {
    Script script(std::move(steps));
    CPreOrderSettingDlg dlg(nullptr);
    dlg.SetOrder(order);
    const INT_PTR result = dlg.DoModal();
    EXPECT_TRUE(script.Done());
    if (added) *added = dlg.GetAddedId();
    if (unexpected) *unexpected = script.unexpected();
    else EXPECT_TRUE(script.unexpected().empty()) << script.unexpected()[0].text;
    return result;
  }
  // A dialog step: clicks the radio, runs more on the dialog, then presses the button.
  static Script::Step Dialog(UINT radio, int button, std::function<void(CPreOrderSettingDlg*)> more = nullptr) {
    return {"预埋单", [=](HWND w) {
              Click(w, radio);
              if (more) more(dynamic_cast<CPreOrderSettingDlg*>(CWnd::FromHandlePermanent(w)));
              Script::Press(w, button);
              return true;
            }};
  }
  static std::vector<PreOrderInfo> All() {
    std::vector<PreOrderInfo> out;
    gPreOrderMgr.GetList(out, 5);
    return out;
  }
};

using D = CPreOrderSettingDlg;

TEST_F(PreOrderSetting, ManualAddsKindThreeWithTheTemplateAndTheTime) {
  int id = -1;
  EXPECT_EQ(Run(Order(1, 3, 301.5, 4), {Dialog(D::IDC_MANUAL, IDOK)}, &id), IDOK);
  const std::vector<PreOrderInfo> all = All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].nId, id);
  EXPECT_EQ(all[0].nKind, PreOrderInfo::KIND_HAND);
  EXPECT_EQ(all[0].nState, PreOrderInfo::STATE_UNSENT);
  EXPECT_EQ(all[0].order.insInfo.strCode, "Au(T+D)");
  EXPECT_DOUBLE_EQ(all[0].order.dPrice, 301.5);
  EXPECT_EQ(all[0].order.nAmount, 4);
  EXPECT_TRUE(std::regex_match(all[0].strTime, std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]"))) << all[0].strTime;
}

// With "checkAskCreatePreorder" on the manager's add tip follows the added pre-order.
TEST_F(PreOrderSetting, AddTipWhenAsked) {
  gSettingMgr.SetSystemInt("checkAskCreatePreorder", 1);
  std::vector<Shown> others;  // the tips window that pops up
  EXPECT_EQ(Run(Order(), {Dialog(D::IDC_MANUAL, IDOK)}, nullptr, &others), IDOK);
  std::vector<ResultTip> tips;
  gTipsHandler.GetTips(tips, 0);
  int added = 0;
  for (const ResultTip& t : tips)
    if (t.strTitle == "添加预埋单成功") {
      ++added;
      EXPECT_NE(t.strMsg.find("手动预埋单（本地）"), std::string::npos) << t.strMsg;
    }
  EXPECT_EQ(added, 1);
  for (const Shown& s : others) EXPECT_NE(s.caption, "交易系统") << s.text;
}

// The automatic kind: a state that allows the trade asks first (No keeps the dialog open with
// nothing added); one that does not adds at once; the state's first character is kept.
TEST_F(PreOrderSetting, AutomaticAsksWhileTheStateAllowsTheTrade) {
  State("Au(T+D)", "3");
  std::string question;
  size_t whileOpen = 99;
  int id = -1;
  EXPECT_EQ(Run(Order(), {Dialog(D::IDC_AUTO, IDOK), Box("提示", IDNO, &question),
                          {"预埋单", [&](HWND w) {
                             whileOpen = All().size();
                             Script::Press(w, IDOK);
                             return true;
                           }},
                          Box("提示", IDYES)},
                &id),
            IDOK);
  EXPECT_EQ(question, "当前合约处于可交易状态，下一次进入可交易状态才会发出！\r\n是否继续？");
  EXPECT_EQ(whileOpen, 0u);
  PreOrderInfo p;
  ASSERT_TRUE(gPreOrderMgr.GetPreOrder(id, p));
  EXPECT_EQ(p.nKind, PreOrderInfo::KIND_AUTO);
  EXPECT_EQ(p.cond.GetLastState(), '3');

  // a state that does not allow an opening order, and no state at all: no question
  for (auto [state, last] : std::vector<std::pair<std::string, char>>{{"1", '1'}, {"", 0}}) {
    SCOPED_TRACE(state);
    gQuotationMgr.Clear();
    if (!state.empty()) State("Au(T+D)", state);
    EXPECT_EQ(Run(Order(), {Dialog(D::IDC_AUTO, IDOK)}, &id), IDOK);
    ASSERT_TRUE(gPreOrderMgr.GetPreOrder(id, p));
    EXPECT_EQ(p.nKind, PreOrderInfo::KIND_AUTO);
    EXPECT_EQ(p.cond.GetLastState(), last);
  }
}

// A condition the cached quotation already meets is refused; one it does not meet is added as
// kind 0 and later sent by the work thread when a quotation meets it.
TEST_F(PreOrderSetting, ConditionAlreadyMetIsRefusedAndAnotherIsAddedAndFires) {
  Quote("Au(T+D)", {{"last", "305"}, {"ask1", "305.5"}, {"bid1", "304.5"}});
  std::string refusal;
  EXPECT_EQ(Run(Order(), {Dialog(D::IDC_COND, IDOK,
                                 [](CPreOrderSettingDlg* d) {
                                   d->GetCompareCombo().SetCurSel(0);  // ">="
                                   d->GetTriggerEdit().SetText(CString("300"), false);
                                 }),
                          Box("提示", IDOK, &refusal), Box("预埋单", IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(refusal, "当前合约已满足当前设置条件，不能添加本地条件预埋单！");
  EXPECT_TRUE(All().empty());

  int id = -1;
  EXPECT_EQ(Run(Order(), {Dialog(D::IDC_COND, IDOK,
                                 [](CPreOrderSettingDlg* d) {
                                   EXPECT_EQ(d->GetCompareCombo().GetCurCompareType(), 2);  // a buy: "<="
                                   d->GetTriggerEdit().SetText(CString("300"), false);
                                 })},
                &id),
            IDOK);
  PreOrderInfo p;
  ASSERT_TRUE(gPreOrderMgr.GetPreOrder(id, p));
  EXPECT_EQ(p.nKind, PreOrderInfo::KIND_COND);
  EXPECT_EQ(p.cond.nTriggerPriceKind, 1);
  EXPECT_EQ(p.cond.nCompare, 2);
  EXPECT_DOUBLE_EQ(p.cond.dTriggerPrice, 300);
  EXPECT_EQ(p.nState, PreOrderInfo::STATE_UNSENT);
  EXPECT_EQ(CPreOrderMgr::GetTriggerText(p), "当最新价<=300.00时发出");
  // the list shows it under "未发送"
  ASSERT_TRUE(PumpUntil([&] { return Rows() == std::vector<int>{id}; }));
  EXPECT_EQ(Cell(0, "Type"), "条件单（本地）");
  EXPECT_EQ(Cell(0, "TriCondition"), "当最新价<=300.00时发出");
  hl::capture_window(List()->m_hWnd, ShotsDir() + "/trade_preorders_unsent.png");
  Quote("Au(T+D)", {{"last", "301"}});
  EXPECT_EQ(StateOf(id), PreOrderInfo::STATE_UNSENT);
  Quote("Au(T+D)", {{"last", "299.5"}});
  ASSERT_TRUE(PumpUntil([&] { return StateOf(id) == PreOrderInfo::STATE_SENT && Rows().empty(); }));
  EXPECT_EQ(CountAtLeast("400101", 1), 1u);
}

TEST_F(PreOrderSetting, NoKindChosenIsRefused) {
  std::string warning;
  EXPECT_EQ(Run(Order(), {{"预埋单",
                           [](HWND w) {
                             ::CheckRadioButton(w, D::IDC_MANUAL, D::IDC_COND, 0);
                             ::CheckDlgButton(w, D::IDC_MANUAL, BST_UNCHECKED);
                             Script::Press(w, IDOK);
                             return true;
                           }},
                          Box("交易系统", IDOK, &warning), Box("预埋单", IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(warning, "请选择预埋单类型！");
  EXPECT_TRUE(All().empty());
}

// The hint with and without a price, the comparison a side starts at and the disabled
// condition option of delivery and neutral-warehouse applications.
TEST_F(PreOrderSetting, HintAndStartingComparisonBySideAndKind) {
  struct Case {
    int direction, kind;
    bool condition;
    int compare;
  } cases[] = {{1, 3, true, 2}, {2, 3, true, 1}, {1, 8, false, 0}, {2, 9, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 10 + c.direction);
    const OrderCommon order = Order(c.direction, c.kind, 300, 3);
    auto dlg = Show(order);
    const std::string type = global_func::GetTradeTypeText(order.tradeType);
    EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, D::IDC_COND)) != 0, c.condition);
    if (c.condition) {
      EXPECT_EQ(Text(dlg->m_hWnd, D::IDC_HINT), "Au(T+D)按价格300.00" + type + "3手");
      EXPECT_EQ(dlg->GetCompareCombo().GetCurCompareType(), c.compare);
    } else {
      EXPECT_EQ(Text(dlg->m_hWnd, D::IDC_HINT), "Au(T+D)" + type + "3手");
    }
    EXPECT_EQ(dlg->GetCompareCombo().GetCount(), 3);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dlg->m_hWnd, D::IDC_SERVER)));
    EXPECT_EQ(::IsDlgButtonChecked(dlg->m_hWnd, D::IDC_MANUAL), BST_CHECKED);
    dlg->DestroyWindow();
  }
}

// The condition row: hidden at first, 28 pixels; OK and Cancel move with it; the same option
// twice changes nothing.
TEST_F(PreOrderSetting, ConditionRowGrowsAndShrinksTheDialog) {
  auto dlg = Show(Order());
  const HWND w = dlg->m_hWnd;
  const CRect hidden = Outer(dlg.get());
  const CRect ok = In(dlg.get(), IDOK), cancel = In(dlg.get(), IDCANCEL), hint = In(dlg.get(), D::IDC_HINT);
  EXPECT_FALSE(dlg->IsRowShown());
  for (UINT id : {D::IDC_WHEN, D::IDC_PRICE_KIND, D::IDC_COMPARE, D::IDC_TRIGGER, D::IDC_TIME})
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(w, (int)id))) << id;
  hl::capture_window(w, ShotsDir() + "/trade_preorder_setting_manual.png");
  Click(w, D::IDC_COND);
  hl::pump();
  EXPECT_TRUE(dlg->IsRowShown());
  EXPECT_EQ(Outer(dlg.get()).Height(), hidden.Height() + 28);
  EXPECT_EQ(Outer(dlg.get()).Width(), hidden.Width());
  EXPECT_EQ(In(dlg.get(), IDOK).top, ok.top + 28);
  EXPECT_EQ(In(dlg.get(), IDCANCEL).top, cancel.top + 28);
  EXPECT_EQ(In(dlg.get(), D::IDC_HINT).top, hint.top + 28);
  for (UINT id : {D::IDC_WHEN, D::IDC_PRICE_KIND, D::IDC_COMPARE, D::IDC_TRIGGER, D::IDC_TIME})
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(w, (int)id))) << id;
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(w, D::IDC_SERVER)));
  Click(w, D::IDC_COND);
  hl::pump();
  EXPECT_EQ(Outer(dlg.get()).Height(), hidden.Height() + 28);
  EXPECT_EQ(In(dlg.get(), IDOK).top, ok.top + 28);
  hl::capture_window(w, ShotsDir() + "/trade_preorder_setting_condition.png");
  for (UINT back : {D::IDC_MANUAL, D::IDC_AUTO}) {
    Click(w, back);
    hl::pump();
    EXPECT_EQ(Outer(dlg.get()).Height(), hidden.Height()) << back;
    EXPECT_EQ(In(dlg.get(), IDOK).top, ok.top);
    EXPECT_EQ(In(dlg.get(), IDCANCEL).top, cancel.top);
    Click(w, D::IDC_COND);
    hl::pump();
  }
  dlg->DestroyWindow();
}

// The trigger price: the quotation's value of the chosen kind by the tick without separators,
// 0 without a quotation; 2028 after a new kind.
TEST_F(PreOrderSetting, TriggerPriceFollowsThePriceKind) {
  {
    auto dlg = Show(Order());
    EXPECT_EQ(std::string(dlg->GetTriggerEdit().GetText()), "0.00");
    EXPECT_EQ(dlg->GetTriggerEdit().GetTextColor(), Theme(1));
    EXPECT_EQ(dlg->GetTriggerEdit().GetBkgndColor(), Theme(0));
    dlg->DestroyWindow();
  }
  Quote("Au(T+D)", {{"last", "1305.25"}, {"ask1", "1306.5"}, {"bid1", "1304"}});
  auto dlg = Show(Order());
  CCmbQtPriceType& kinds = dlg->GetPriceKindCombo();
  EXPECT_EQ(kinds.GetCurPriceType(), 1);
  EXPECT_EQ(std::string(dlg->GetTriggerEdit().GetText()), "1305.25");
  for (auto [index, text] : std::vector<std::pair<int, std::string>>{{1, "1306.50"}, {2, "1304.00"}, {0, "1305.25"}}) {
    kinds.SetCurSel(index);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_PRICE_KIND, CBN_SELCHANGE), (LPARAM)kinds.m_hWnd);
    ASSERT_TRUE(PumpUntil([&, text = text] { return std::string(dlg->GetTriggerEdit().GetText()) == text; }))
        << std::string(dlg->GetTriggerEdit().GetText());
  }
  dlg->DestroyWindow();
}

// The order entry's pre-order button, beside the order button: the checks, then the dialog
// with the entered order.
TEST_F(PreOrderSetting, OrderEntryButtonOpensTheDialogForTheEnteredOrder) {
  CTradeDlg* entry = OrderEntry();
  ASSERT_NE(entry, nullptr);
  ZYNS::CTextBtn& button = entry->GetPreOrderBtn();
  ASSERT_TRUE(::IsWindowVisible(button.m_hWnd));
  entry->SetOrderInfo(Order(2, 3, 310.5, 3), FALSE);
  hl::pump();
  hl::capture_window(entry->m_hWnd, ShotsDir() + "/trade_preorder_entry.png");
  std::string hint;
  int id = -1;
  {
    Script script({{"预埋单", [&](HWND w) {
                      hint = Text(w, D::IDC_HINT);
                      auto* dlg = dynamic_cast<CPreOrderSettingDlg*>(CWnd::FromHandlePermanent(w));
                      id = dlg ? 0 : -1;
                      Script::Press(w, IDOK);
                      return true;
                    }}});
    CRect r;
    button.GetWindowRect(&r);
    hl::click(r.CenterPoint().x, r.CenterPoint().y);
    ASSERT_TRUE(PumpUntil([&] { return script.Done() && !zytest::own_window("#32770", "预埋单"); }));
    EXPECT_TRUE(script.unexpected().empty());
  }
  EXPECT_EQ(id, 0);
  const OrderCommon order = Order(2, 3, 310.5, 3);
  EXPECT_EQ(hint, "Au(T+D)按价格310.50" + global_func::GetTradeTypeText(order.tradeType) + "3手");
  const std::vector<PreOrderInfo> all = All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].nKind, PreOrderInfo::KIND_HAND);
  EXPECT_EQ(all[0].order.tradeType.nDirection, 2);
  EXPECT_EQ(all[0].order.nAmount, 3);
  EXPECT_DOUBLE_EQ(all[0].order.dPrice, 310.5);
  // a quantity the checks refuse opens nothing
  entry->SetOrderInfo(Order(2, 3, 310.5, 3), FALSE);
  entry->GetAmountEdit().SetText(CString("0"), false);
  Answers answers({IDOK});
  entry->SendMessage(WM_COMMAND, MAKEWPARAM(CTradeDlg::IDC_PRE_ORDER, BN_CLICKED), (LPARAM)button.m_hWnd);
  EXPECT_EQ(answers.shown().size(), 1u);
  EXPECT_EQ(All().size(), 1u);
}

}  // namespace
}  // namespace preorders_test
