// The modify road of the pre-order list and the modify dialog: the frozen pair, the stored
// trigger, the side table and the confirmation.
#include "preorders_fixture.h"
#include "scribex.h"

namespace preorders_test {
namespace {

class PreOrderModify : public PreOrdersFolder {
 protected:
  void SetUp() override {
    PreOrdersFolder::SetUp();
    List()->SendMessage(CPreOrderFlowDlg::WM_FILTER_ALL, 0, 0);
  }
  static std::string Text(HWND dlg, UINT id) {
    char t[512] = {};
    ::GetDlgItemTextA(dlg, (int)id, t, sizeof t);
    return t;
  }
  static CPreModifyDlg* Of(HWND w) { return dynamic_cast<CPreModifyDlg*>(CWnd::FromHandlePermanent(w)); }
  // A dialog step: the new value, then OK.
  static Script::Step Enter(const std::string& caption, const std::string& value,
                            std::function<void(HWND)> before = nullptr) {
    return {caption, [=](HWND w) {
              if (before) before(w);
              Of(w)->GetTriggerEdit().SetText(CString(value.c_str()), false);
              Script::Press(w, IDOK);
              return true;
            }};
  }
  // The dialog modal on a copy of the pre-order with the steps; its result and the copy after.
  static INT_PTR Run(const PreOrderInfo& p, std::vector<Script::Step> steps, PreOrderInfo* out = nullptr) {
    Script script(std::move(steps));
    CPreModifyDlg dlg(nullptr);
    dlg.SetPreOrder(p);
    const INT_PTR result = dlg.DoModal();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.unexpected().empty()) << script.unexpected()[0].caption << ": " << script.unexpected()[0].text;
    if (out) dlg.GetPreOrder(*out);
    return result;
  }
};

// Modify on the stop-loss of a pair: both frozen while the dialog is open, so a quotation that
// meets either trigger sends nothing; the new trigger stored and shown; both unfrozen.
TEST_F(PreOrderModify, PairFrozenWhileOpenAndTheNewTriggerStored) {
  // a long position opened at 300: the stop-loss sells at <= 295, the take-profit at >= 310
  const int loss = gPreOrderMgr.Add(Stop(1, 2, "M1", 295, 2));
  const int profit = gPreOrderMgr.Add(Stop(2, 2, "M1", 310, 1));
  const int other = gPreOrderMgr.Add(Stop(1, 2, "M2", 295, 2));
  ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 3; }));
  ASSERT_EQ(Rows(), (std::vector<int>{other, profit, loss}));
  Quote("Au(T+D)", {{"last", "300"}, {"highLimit", "330"}, {"lowLimit", "270"}});
  Select({2});
  std::string hint, title, confirm;
  int frozen = 0;
  sxl::Capture log;
  {
    Script script({{"止损单触发价格修改",
                    [&](HWND w) {
                      title = BoxAnswerer::Text(w);
                      hint = Text(w, CPreModifyDlg::IDC_HINT);
                      frozen = (StateOf(loss) == PreOrderInfo::STATE_FROZEN) + (StateOf(profit) == PreOrderInfo::STATE_FROZEN);
                      EXPECT_EQ(StateOf(other), PreOrderInfo::STATE_UNSENT);
                      EXPECT_EQ(std::string(Of(w)->GetTriggerEdit().GetText()), "295.00");
                      EXPECT_EQ(Text(w, CPreModifyDlg::IDC_PRICE_KIND), "最新价");
                      EXPECT_EQ(Text(w, CPreModifyDlg::IDC_COMPARE), "<=");
                      hl::capture_window(w, ShotsDir() + "/trade_preorder_modify.png");
                      Quote("Au(T+D)", {{"last", "311"}});  // meets the take-profit
                      Quote("Au(T+D)", {{"last", "294"}});  // meets the stop-loss
                      Of(w)->GetTriggerEdit().SetText(CString("290.5"), false);
                      Script::Press(w, IDOK);
                      return true;
                    }},
                   Box("修改提醒", IDYES, &confirm)});
    List()->ModifySelection();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.unexpected().empty());
  }
  EXPECT_EQ(title, "止损单触发价格修改");
  EXPECT_EQ(hint, "提示：修改止损价格需小于当前最新价");
  EXPECT_EQ(frozen, 2);
  EXPECT_EQ(confirm, "确认修改止损单，触发条件为：\n\n\t当最新价 <= 290.50 时发出\n");
  EXPECT_EQ(StateOf(loss), PreOrderInfo::STATE_UNSENT);
  EXPECT_EQ(StateOf(profit), PreOrderInfo::STATE_UNSENT);
  PreOrderInfo p;
  ASSERT_TRUE(gPreOrderMgr.GetPreOrder(loss, p));
  EXPECT_DOUBLE_EQ(p.cond.dTriggerPrice, 290.5);
  ASSERT_TRUE(PumpUntil([&] { return Cell(2, "TriCondition") == "当最新价<=290.50时发出"; }));
  EXPECT_EQ(log.count("修改预埋单,ID:" + std::to_string(loss), "user"), 1);
  // the other pair fired meanwhile (sent from the work thread, its answer handled on this
  // one: sending until then); its request was the only one
  EXPECT_TRUE(PumpUntil([&] { return StateOf(other) == PreOrderInfo::STATE_SENT; })) << StateOf(other);
  const std::vector<zytrade::Record> sent = UntilMarker();
  EXPECT_EQ(sent.size(), 1u);
}

// Cancel and an unchanged trigger (within 0.001) store nothing; the pair is unfrozen in both
// cases.
TEST_F(PreOrderModify, CancelAndAnEqualTriggerStoreNothing) {
  const int loss = gPreOrderMgr.Add(Stop(1, 1, "M9", 305, 1));  // a buy closing a short position
  const int profit = gPreOrderMgr.Add(Stop(2, 1, "M9", 290, 2));
  ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 2; }));
  Quote("Au(T+D)", {{"last", "300"}});
  sxl::Capture log;
  Select({1});
  {
    Script script({Box("止损单触发价格修改", IDCANCEL)});
    List()->ModifySelection();
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(StateOf(loss), PreOrderInfo::STATE_UNSENT);
  EXPECT_EQ(StateOf(profit), PreOrderInfo::STATE_UNSENT);
  {
    Script script({Enter("止损单触发价格修改", "305.00"), Box("修改提醒", IDYES)});
    List()->ModifySelection();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.unexpected().empty());
  }
  EXPECT_EQ(StateOf(loss), PreOrderInfo::STATE_UNSENT);
  EXPECT_EQ(StateOf(profit), PreOrderInfo::STATE_UNSENT);
  EXPECT_EQ(log.count("修改预埋单", "user"), 0);
  // the take-profit of the pair, to a new value
  Select({0});
  {
    Script script({Enter("止盈单触发价格修改", "288",
                         [](HWND w) { EXPECT_EQ(Text(w, CPreModifyDlg::IDC_HINT), "提示：修改止盈价格需小于当前最新价"); }),
                   Box("修改提醒", IDYES)});
    List()->ModifySelection();
    EXPECT_TRUE(script.Done());
  }
  PreOrderInfo p;
  ASSERT_TRUE(gPreOrderMgr.GetPreOrder(profit, p));
  EXPECT_DOUBLE_EQ(p.cond.dTriggerPrice, 288);
  EXPECT_EQ(log.count("修改预埋单,ID:" + std::to_string(profit), "user"), 1);
}

// The refusals of the modify command.
TEST_F(PreOrderModify, OnlyOneStopPreOrderInAFreezableState) {
  {
    Answers none({IDOK});
    List()->ModifySelection();
    EXPECT_EQ(none.Texts(), std::vector<std::string>{"当前没有选中项！"});
  }
  gPreOrderMgr.Add(Manual());
  gPreOrderMgr.Add(Cond(300, 1));
  PreOrderInfo automatic = Manual();
  automatic.nKind = PreOrderInfo::KIND_AUTO;
  gPreOrderMgr.Add(automatic);
  const int sent = gPreOrderMgr.Add(Stop(1, 2, "M5", 295, 2));
  gPreOrderMgr.SetState(sent, PreOrderInfo::STATE_SENT);
  ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 4; }));
  List()->SendMessage(CPreOrderFlowDlg::WM_FILTER_ALL, 0, 0);
  Answers answers({});
  for (int row : {1, 2, 3}) {
    Select({row});
    List()->ModifySelection();
  }
  Select({0, 1});
  List()->ModifySelection();
  Select({0});
  List()->ModifySelection();
  // a pre-order gone between the click and the fetch: nothing
  gPreOrderMgr.Delete(List()->GetRowId(1));
  Select({1});
  List()->ModifySelection();
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"只支持止盈止损单修改!", "只支持止盈止损单修改!",
                                                        "只支持止盈止损单修改!", "改单仅支持选中一个，当前选中过多！",
                                                        "当前项不处于未发送状态!"}));
  EXPECT_EQ(StateOf(sent), PreOrderInfo::STATE_SENT);
}

// The side table: (kind, direction, trigger price kind, quotation, value) -> the refusal or the
// confirmation.
TEST_F(PreOrderModify, SideTable) {
  struct Case {
    const char* name;
    int kind, direction, triggerKind;
    bool quoted;
    const char* value;
    const char* refusal;  // null: confirmed
  } cases[] = {
      {"stop-loss buy below", 1, 1, 1, true, "299", "修改价格必须大于最新价"},
      {"stop-loss buy equal", 1, 1, 1, true, "300", "修改价格必须大于最新价"},
      {"stop-loss buy above", 1, 1, 1, true, "301", nullptr},
      {"stop-loss sell above", 1, 2, 1, true, "301", "修改价格必须小于最新价"},
      {"stop-loss sell below", 1, 2, 1, true, "299", nullptr},
      {"take-profit buy above", 2, 1, 1, true, "301", "修改价格必须小于最新价"},
      {"take-profit buy below", 2, 1, 1, true, "299", nullptr},
      {"take-profit sell bid1 below", 2, 2, 2, true, "297", "修改价格必须大于买一价"},
      {"take-profit sell bid1 above", 2, 2, 2, true, "298.5", nullptr},
      {"no quotation: stop-loss buy", 1, 1, 1, false, "0.01", nullptr},
      {"no quotation: stop-loss sell", 1, 2, 1, false, "5", "修改价格必须小于最新价"},
      {"zero before any quotation", 1, 2, 1, false, "0", "修改价格必须大于0"},
      {"letters read as zero", 1, 1, 1, true, "abc", "修改价格必须大于0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gQuotationMgr.Clear();
    if (c.quoted) Quote("Au(T+D)", {{"last", "300"}, {"bid1", "298"}, {"ask1", "302"}});
    const PreOrderInfo p = Stop(c.kind, c.direction, "S1", 250, 1, 0, c.triggerKind);
    const std::string caption = std::string(c.kind == 1 ? "止损" : "止盈") + "单触发价格修改";
    std::string shown;
    PreOrderInfo after;
    if (c.refusal) {
      EXPECT_EQ(Run(p, {Enter(caption, c.value), Box("交易系统", IDOK, &shown), Box(caption, IDCANCEL)}, &after),
                IDCANCEL);
      EXPECT_EQ(shown, c.refusal);
      EXPECT_DOUBLE_EQ(after.cond.dTriggerPrice, 250);
    } else {
      EXPECT_EQ(Run(p, {Enter(caption, c.value), Box("修改提醒", IDYES, &shown)}, &after), IDOK);
      EXPECT_NE(shown.find("时发出"), std::string::npos) << shown;
      EXPECT_DOUBLE_EQ(after.cond.dTriggerPrice, atof(c.value));
    }
  }
}

// No in the confirmation keeps the dialog open with the new value in the copy; a second OK
// checks again.
TEST_F(PreOrderModify, NoKeepsTheDialogOpenAndASecondOkChecksAgain) {
  Quote("Au(T+D)", {{"last", "300"}});
  const PreOrderInfo p = Stop(1, 1, "S2", 305, 1);
  std::string refusal;
  PreOrderInfo seen;
  PreOrderInfo after;
  EXPECT_EQ(Run(p, {Enter("止损单触发价格修改", "306"), Box("修改提醒", IDNO),
                    Enter("止损单触发价格修改", "299",
                          [&](HWND w) { Of(w)->GetPreOrder(seen); }),
                    Box("交易系统", IDOK, &refusal), Enter("止损单触发价格修改", "307"), Box("修改提醒", IDYES)},
                &after),
            IDOK);
  EXPECT_DOUBLE_EQ(seen.cond.dTriggerPrice, 306);
  EXPECT_EQ(refusal, "修改价格必须大于最新价");
  EXPECT_DOUBLE_EQ(after.cond.dTriggerPrice, 307);
  EXPECT_EQ(after.nId, p.nId);
  EXPECT_EQ(after.order.nAmount, p.order.nAmount);
}

}  // namespace
}  // namespace preorders_test
