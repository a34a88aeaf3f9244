// The bank e-account transfer dialog and its top-up and withdrawal dialog against the
// trading-server peer, for an "spd" customer: the bound cards, the flow in pages of five, the
// balances, the transfer's tolerance and the bank page through a recording opener, and the
// top-up's result.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "BankTransfer.h"
#include "FormatHelper.h"
#include "SPTransferFundDlg.h"
#include "bank_fixture.h"

namespace {

using zybank::Boxes;
using Dlg = CSPTransferFundDlg;
namespace hl = plat::headless;

// A flow row of today's bank e-account transfers.
std::string FlowRow(int i) {
  // The tests rely on this order: row 0 shows as 50,000.00 and row 10, alone on the third page of
  // an eleven-row flow, as 45,000.00. From row 11 on the amounts repeat.
  const double amounts[] = {50000, 1200.5, 30000, 888.88, 100000, 2500, 64000.25, 15000, 7300, 990, 45000};
  char bal[32];
  std::snprintf(bal, sizeof bal, "%.2f", amounts[i % 11]);
  // Rows 1, 4, 7 and 10 are withdrawals ("2"), and rows 3, 7 and 11 are not yet credited ("0"), so
  // the first page of five already holds both texts of each column.
  return "{\"o_date\":\"20261217\",\"access_way\":\"" + std::string(i % 3 == 1 ? "2" : "1") + "\",\"exch_bal\":\"" + bal +
         "\",\"in_account_flag\":\"" + (i % 4 == 3 ? "0" : "1") + "\"}";
}

// The peer's state file: a flow of `rows` rows (0 gives an empty array) and the 102001 answer that
// carries the gold-account balance Open waits for. `answers` is raw JSON, one or more "code":
// [...] members without a leading comma; it is pasted in unchecked.
std::string State(int rows, const std::string& answers = "") {
  std::string flow;
  for (int i = 0; i < rows; ++i) flow += (i ? "," : "") + FlowRow(i);
  return "{\"flow\": {\"AcctFundAutoInOutFlowAll\": [" + flow + "]}, \"answers\": {\"102001\": [\"102001_market\"]" +
         (answers.empty() ? "" : ", " + answers) + "}}";
}

// Holds one transfer dialog at a time, owned by `dlg` and parented to `main`. A test writes the
// state, starts the peer and then calls Open, because the dialog queries the peer as soon as it is
// created.
class SpdTransfer : public zybank::BankFolder {
 protected:
  void SetUp() override {
    BankFolder::SetUp();
    // A real, visible window: the dialogs are created under it, and the code under test finds it
    // through the trade context.
    ASSERT_TRUE(main.CreateEx(0, "Static", "交易主窗口", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1000, 700), nullptr, 0));
    gTradeContext.SetTradeMainWnd(main.m_hWnd);
    // the desktop's opener: records its arguments, one a line
    opened = (dir / "opened.txt").string();
    std::filesystem::create_directories(dir / "bin");
    // Each argument goes on its own line, so an address split into two arguments would show as two
    // lines. The script appends, so the pages opened during a test add up in one file.
    std::ofstream(dir / "bin" / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + opened + "'\n";
    chmod((dir / "bin" / "xdg-open").c_str(), 0755);
    oldPath = getenv("PATH") ? getenv("PATH") : "";
    // The folder goes in front of the old PATH, so this xdg-open is found before an installed one
    // while the other programs stay reachable.
    setenv("PATH", ((dir / "bin").string() + ":" + oldPath).c_str(), 1);
  }
  // Undoes SetUp in reverse: the dialog goes first, while its parent and the peer still exist, and
  // the base class, which drops the peer, goes last.
  void TearDown() override {
    Close();
    setenv("PATH", oldPath.c_str(), 1);
    // Cleared before the window is destroyed, so the context does not keep a dead handle.
    gTradeContext.SetTradeMainWnd(nullptr);
    main.DestroyWindow();
    hl::pump();
    // The busy time is static and would carry over into the next test; the top-up tests shorten it
    // to 300.
    CSPPayDlg::SetBusyMs(10000);
    BankFolder::TearDown();
  }
  // Creates the dialog modeless in the given mode (0 deposit, 1 withdrawal) and returns once its
  // first jobs and the gold balance have arrived. It checks with EXPECT because gtest's ASSERT
  // macros need a void function.
  Dlg& Open(int mode) {
    dlg = std::make_unique<Dlg>(nullptr);
    dlg->SetMode(mode);
    EXPECT_TRUE(dlg->Create(Dlg::IDD, &main));
    dlg->ShowWindow(SW_SHOW);
    EXPECT_TRUE(zyquery::PumpUntil([&] { return dlg->HandledJobs() >= 2; }));
    // the fund answer's broadcast fills the gold-account balance
    Req102001 req;
    Rsp102001 rsp;
    // StartPeer has already queried the fund, but before this dialog existed to hear the
    // broadcast, so it is asked again here.
    gTradeHandler.QueryFund(req, rsp, 3);
    EXPECT_TRUE(zyquery::PumpUntil([&] { return Text(dlg.get(), Dlg::IDC_GOLD_BAL) == "268,500.75"; }));
    hl::pump();
    return *dlg;
  }
  // Does nothing harmful when no dialog was opened or its window is already gone. The pump runs
  // between destroying the window and deleting the object, so queued messages are handled while
  // the object still exists.
  void Close() {
    if (dlg && ::IsWindow(dlg->m_hWnd)) dlg->DestroyWindow();
    hl::pump();
    dlg.reset();
  }
  std::string Cell(int row, const char* id) { return static_cast<LPCSTR>(dlg->GetList().GetItemTextByID(row, id)); }
  // Empty while the opener has not run yet, since a file that cannot be opened reads as no text;
  // callers can therefore poll it.
  std::string Opened() {
    std::ifstream in(opened);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  void SetAmount(const std::string& text) {
    dlg->GetAmountEdit().SetWindowText(text.c_str());
    hl::pump();
  }

  CWnd main;
  std::unique_ptr<Dlg> dlg;
  std::string opened, oldPath;
};

TEST_F(SpdTransfer, CardsFlowPagesAndBalances) {
  // Eleven rows in pages of five give pages of 5, 5 and 1.
  WriteState(State(11));
  StartPeer("spd");
  Dlg& d = Open(0);
  EXPECT_EQ(d.GetCards().GetRowCount(), 2);
  EXPECT_EQ(Text(&d, Dlg::IDC_E_BAL), "12.00");  // GB14
  EXPECT_EQ(d.GetPageCount(), 3);
  EXPECT_EQ(d.GetCurrentPage(), 1);
  EXPECT_FALSE(Enabled(&d, Dlg::IDC_PREV));
  EXPECT_TRUE(Enabled(&d, Dlg::IDC_NEXT));
  EXPECT_TRUE(Enabled(&d, Dlg::IDC_REFRESH));
  EXPECT_TRUE(d.RefreshEnabledByJob());  // the job thread's enable reached the window
  ASSERT_EQ(d.GetList().GetItemCount(), 5);
  EXPECT_EQ(Cell(0, "o_date"), "20261217");
  EXPECT_EQ(Cell(0, "access_way"), "入金");
  EXPECT_EQ(Cell(0, "exch_bal"), "50,000.00");
  EXPECT_EQ(Cell(0, "in_account_flag"), "已入账");
  EXPECT_EQ(Cell(1, "access_way"), "出金");
  EXPECT_EQ(Cell(3, "in_account_flag"), "未入账");
  CString title;
  d.GetWindowText(title);
  EXPECT_EQ(std::string(title), "浦发账户入金");
  EXPECT_EQ(Text(&d, IDOK), "入金");
  EXPECT_EQ(Text(&d, Dlg::IDC_AMOUNT_LABEL), "入金金额：");
  // StartPeer ended by draining the records, so these are the requests made since, from opening
  // the dialog. They are looked up by code, so their order does not matter.
  const auto sent = NewRequests();
  const auto* gb15 = Find(sent, "GB15");
  ASSERT_NE(gb15, nullptr);
  EXPECT_EQ(Member(*gb15, "acct_no"), "1100000002");
  const auto* page = Find(sent, "6002000");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Member(*page, "oper_flag"), "2");
  EXPECT_EQ(Member(*page, "paginal_num"), "5");
  EXPECT_EQ(Member(*page, "curr_page"), "1");
  EXPECT_EQ(Member(*page, "query_id"), "AcctFundAutoInOutFlowAll");
  EXPECT_EQ(Member(*page, "login_branch_id"), "B0101");
  EXPECT_EQ(Member(*page, "start_date"), "20261217");
  EXPECT_EQ(Member(*page, "end_date"), "20261217");
  EXPECT_NE(page->json.find(R"("alm_view_field":["o_date","access_way","exch_bal","in_account_flag"])"), std::string::npos)
      << page->json;
  EXPECT_NE(Find(sent, "GB14"), nullptr);
  EXPECT_TRUE(zyquery::Shot(d.m_hWnd, "bank_spd_transfer"));
  // next page twice: the middle page enables both, the last only "上一页"
  Click(&d, Dlg::IDC_NEXT);
  // Click sends the command instead of posting it, so the handler has finished by now and no wait
  // is needed.
  EXPECT_EQ(d.GetCurrentPage(), 2);
  EXPECT_TRUE(Enabled(&d, Dlg::IDC_PREV));
  EXPECT_TRUE(Enabled(&d, Dlg::IDC_NEXT));
  Click(&d, Dlg::IDC_NEXT);
  EXPECT_EQ(d.GetCurrentPage(), 3);
  EXPECT_TRUE(Enabled(&d, Dlg::IDC_PREV));
  EXPECT_FALSE(Enabled(&d, Dlg::IDC_NEXT));
  EXPECT_EQ(d.GetList().GetItemCount(), 1);
  EXPECT_EQ(Cell(0, "exch_bal"), "45,000.00");
  Click(&d, Dlg::IDC_PREV);
  EXPECT_EQ(d.GetCurrentPage(), 2);
}

TEST_F(SpdTransfer, PagingEnableTable) {
  WriteState(State(3));
  StartPeer("spd");
  Dlg& d = Open(0);
  struct Case {
    int count, page;
    bool prev, next;
  } cases[] = {{1, 1, false, false}, {3, 1, false, true}, {3, 2, true, true}, {3, 3, true, false}, {0, 1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " of " + std::to_string(c.count));
    // Sets the buttons directly from a page count and a current page, without a query. No pages at
    // all (0, 1) must disable both, just like a single page.
    d.UpdatePaging(c.count, c.page);
    EXPECT_EQ(Enabled(&d, Dlg::IDC_PREV), c.prev);
    EXPECT_EQ(Enabled(&d, Dlg::IDC_NEXT), c.next);
  }
  EXPECT_FALSE(Enabled(&d, Dlg::IDC_PREV));  // one page from the peer as well
}

// Mode 0 is measured against the e-account's 12.00 and mode 1 against the gold account's
// 268,500.75. An excess of 0.001 still passes and 0.0011 is refused: 12.001 reaches the
// confirmation, 12.0011 gets the maximum message.
TEST_F(SpdTransfer, AmountToleranceAgainstTheBalanceOfTheMode) {
  WriteState(State(3));
  StartPeer("spd");
  struct Case {
    int mode;
    const char* amount;
    bool refused;
  } cases[] = {
      {0, "12", false}, {0, "12.001", false}, {0, "12.0011", true},
      {1, "268500.75", false}, {1, "268500.751", false}, {1, "268500.7511", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.amount);
    // Reopens only when the mode changes, so the three amounts of a mode share one dialog.
    if (!dlg || dlg->GetMode() != c.mode) Open(c.mode);
    SetAmount(c.amount);
    Boxes boxes(false);  // the confirmation answered No
    // Returns -1 either way, for a refused amount and for a confirmation answered No; the text of
    // the single box tells the two apart.
    EXPECT_EQ(dlg->DoTransfer(), -1);
    ASSERT_EQ(boxes.seen.size(), 1u);
    if (!c.refused)
      EXPECT_EQ(boxes.seen[0].text.rfind("    转账金额为：", 0), 0u) << boxes.seen[0].text;
    else if (c.mode == 0)
      EXPECT_EQ(boxes.seen[0].text, "您当前最大可入金金额为：12.00 \r\n如需入金更多，请先充值您的浦发电子账户");
    else
      EXPECT_EQ(boxes.seen[0].text, "您当前最大可出金金额为：268,500.75");
  }
  // The dialog is still in mode 1 from the last case; a zero amount must stop at its own message,
  // with no confirmation after it.
  SetAmount("0");
  Boxes boxes;
  dlg->DoTransfer();
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"请输入有效转账金额"}));
}

TEST_F(SpdTransfer, TransferOpensTheBankPageAndRefreshes) {
  WriteState(State(3));
  StartPeer("spd");
  Dlg& d = Open(0);
  // Drops the requests made by opening the dialog, so that sent[0] below is the transfer itself.
  NewRequests();
  SetAmount("10");
  // The amount in words is filled in with a delay and is quoted in the confirmation, so it must be
  // there before the transfer starts.
  EXPECT_TRUE(zyquery::PumpUntil([&] { return Text(&d, Dlg::IDC_CAPITAL) == "壹拾元整"; }));
  {
    Boxes boxes;
    EXPECT_EQ(d.DoTransfer(), 0);
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[0].text, "    转账金额为：10.00 元, 壹拾元整\r\n    确认要转账吗?");
    EXPECT_EQ(boxes.seen[1].text, "请在跳转的浦发网银界面转账\r\n转账结束后点击[确定]按钮");
  }
  // The opener is a separate process and may write its file after DoTransfer has returned.
  EXPECT_TRUE(zyquery::PumpUntil([&] { return !Opened().empty(); }));
  EXPECT_EQ(Opened(), "https://127.0.0.1/bank/transfer\n");  // one argument
  // Waits for the transfer and the two refresh queries. Only the transfer has a fixed place; the
  // other two are searched for.
  const auto sent = NewRequests(3);
  ASSERT_EQ(sent[0].exch_code, "GB2102");
  EXPECT_EQ(Member(sent[0], "oper_flag"), "2");
  EXPECT_EQ(Member(sent[0], "access_way"), "1");
  EXPECT_EQ(Member(sent[0], "exch_bal"), "10.00");
  EXPECT_EQ(Member(sent[0], "call_back_url"), "about:blank");
  EXPECT_NE(Find(sent, "6002000"), nullptr);
  EXPECT_NE(Find(sent, "GB14"), nullptr);
}

TEST_F(SpdTransfer, FailedBalanceShowsZeroAndEmptyFlowNoticesAfterEveryRefresh) {
  WriteState(State(0, "\"GB14\": [\"GB14_fail\"]"));
  StartPeer("spd");
  Boxes boxes;  // the GB14 failure tip
  Dlg& d = Open(0);
  EXPECT_EQ(Text(&d, Dlg::IDC_E_BAL), "0.00");
  EXPECT_TRUE(Enabled(&d, Dlg::IDC_REFRESH_BAL));
  // Boxes shown while opening are left out of the comparison below.
  const size_t before = boxes.seen.size();
  for (int i = 0; i < 2; ++i) {
    // Taken before the click, so the wait ends on a job handled after it and not on an earlier
    // one.
    const int handled = d.HandledJobs();
    Click(&d, Dlg::IDC_REFRESH);
    EXPECT_TRUE(zyquery::PumpUntil([&] { return d.HandledJobs() > handled; }));
    hl::pump();
  }
  const std::vector<std::string> texts = boxes.Texts();
  const std::vector<std::string> notices(texts.begin() + static_cast<long>(before), texts.end());
  EXPECT_EQ(notices, (std::vector<std::string>{"查询数据为空", "查询数据为空"}));
}

TEST_F(SpdTransfer, CommandForSpdCustomerClosesAtOnceWhenGb15Fails) {
  WriteState(State(3, "\"GB15\": [\"GB15_fail\"]"));
  StartPeer("spd");
  // returns: the dialog closed itself after the failure tip
  EXPECT_EQ(bank_transfer::RunTransferCommand(bank_transfer::CMD_DEPOSIT), IDCANCEL);
  const auto sent = NewRequests(1);
  // The exact list shows that neither the flow nor the balance was queried once GB15 had failed.
  EXPECT_EQ(Codes(sent), (std::vector<std::string>{"GB15"}));
}

// Needs no peer, only the bank list loaded in SetUp. An account shorter than four characters is
// shown whole ("789"), and a bank number without a name stands for itself ("9999").
TEST_F(SpdTransfer, CardTextsWithTheBankNameAndTheLastFourCharacters) {
  struct Case {
    const char* bank;
    const char* account;
    std::string shown;
  } cases[] = {
      {"0001", "6222000000001234", global_func::GetBankName("0001") + "(尾号1234)"},
      {"0003", "6222000000005678", global_func::GetBankName("0003") + "(尾号5678)"},
      {"0001", "789", global_func::GetBankName("0001") + "(尾号789)"},
      {"9999", "12345", "9999(尾号2345)"},
  };
  for (const Case& c : cases) EXPECT_EQ(CSPPayDlg::CardText(c.bank, c.account), c.shown) << c.account;
}

// Inside the pay dialog's modal loop: types the amount and presses OK once; once the boxes
// answered `after` boxes and the dialog is still there, closes it with Cancel (closed).
class PayDriver {
 public:
  // `boxes` is kept by reference and must outlive the driver, so declare it first. `after` is the
  // number of answered boxes from which a dialog still open gets cancelled: 1 for a plain refusal,
  // 2 for a confirmation and a result.
  PayDriver(std::string amount, bool clearCards, const Boxes& boxes, size_t after)
      : m_amount(std::move(amount)), m_clear(clearCards), m_boxes(boxes), m_after(after) {
    Self() = this;
    // A timer without a window is served by whichever message loop runs on this thread, the pay
    // dialog's modal one included. Its callback takes no user pointer, hence Self() and one driver
    // at a time.
    m_timer = SetTimer(nullptr, 0, 20, &PayDriver::Tick);
  }
  ~PayDriver() {
    KillTimer(nullptr, m_timer);
    Self() = nullptr;
  }
  // `closed` is the verdict on how the dialog ended: true when the driver had to cancel it, false
  // when it ended by itself.
  bool pressed = false, dropped = false, closed = false;
  std::string title, button, group;
  int cards = -1;
  std::string firstCard;

 private:
  static PayDriver*& Self() {
    static PayDriver* p = nullptr;
    return p;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    PayDriver* d = Self();
    if (!d) return;
    HWND w = zybank::FindDialog([](HWND h) { return GetDlgItem(h, CSPPayDlg::IDC_CARD) != nullptr; });
    if (!w) return;
    // Yields the dialog's own C++ object or null, not a temporary wrapper; on null the next tick
    // tries again.
    auto* pay = dynamic_cast<CSPPayDlg*>(CWnd::FromHandlePermanent(w));
    if (!pay) return;
    if (d->pressed) {
      // Sticky, because the list may have closed again by the time the test looks.
      d->dropped = d->dropped || pay->GetCardBox().GetDroppedState();
      // A modal box disables its owner, so an enabled dialog means the last box is gone and Cancel
      // will not arrive underneath it.
      if (!d->closed && d->m_boxes.seen.size() >= d->m_after && pay->IsWindowEnabled()) {
        d->closed = true;
        pay->PostMessage(WM_COMMAND, IDCANCEL);  // the dialog stayed: close it
      }
      return;
    }
    char t[128] = {};
    GetWindowTextA(w, t, sizeof t);
    // The texts are copied now because the dialog no longer exists when the test compares them.
    d->title = t;
    GetDlgItemTextA(w, IDOK, t, sizeof t);
    d->button = t;
    GetDlgItemTextA(w, CSPPayDlg::IDC_CARD_GROUP, t, sizeof t);
    d->group = t;
    d->cards = pay->GetCardBox().GetCount();
    if (d->cards > 0) {
      CString first;
      pay->GetCardBox().GetLBText(0, first);
      d->firstCard = static_cast<LPCSTR>(first);
    }
    zyquery::Shot(w, pay->GetCardBox().GetCount() ? "bank_spd_pay" : "bank_spd_pay_nocard");
    // Removes the preselected card to reach the check for a missing one.
    if (d->m_clear) pay->GetCardBox().SetCurSel(-1);
    pay->GetAmountEdit().SetWindowText(d->m_amount.c_str());
    d->pressed = true;
    // Posted, not sent: the OK handler shows boxes and would otherwise run their loops inside this
    // timer callback.
    pay->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }
  std::string m_amount;
  bool m_clear;
  const Boxes& m_boxes;
  size_t m_after;
  UINT_PTR m_timer;
};

TEST_F(SpdTransfer, TopUpSucceedsWithStatus00AndRefreshes) {
  WriteState(State(3));
  StartPeer("spd");
  CSPPayDlg::SetBusyMs(300);
  Dlg& d = Open(0);
  NewRequests();
  Boxes boxes;
  PayDriver drive("2000", false, boxes, 2);
  // Returns only when the modal pay dialog has ended, so the driver's fields are final below.
  Click(&d, Dlg::IDC_TOPUP);
  EXPECT_EQ(drive.title, "浦发电子账户充值");
  EXPECT_EQ(drive.button, "充值");
  EXPECT_EQ(drive.group, "付款账户选择");
  EXPECT_EQ(drive.cards, 2);
  EXPECT_EQ(drive.firstCard, "中国工商银行(尾号1234)");  // the bank's name from the bank data
  EXPECT_FALSE(drive.closed);  // ended with OK by itself
  ASSERT_EQ(boxes.seen.size(), 2u);
  EXPECT_EQ(boxes.seen[0].text, "    充值金额为：2,000.00 元, 确认要转账吗?");
  EXPECT_EQ(boxes.seen[1].text, "充值成功！");
  const auto sent = NewRequests(4);
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ(sent[0].exch_code, "GB11");
  EXPECT_EQ(Member(sent[0], "exch_bal"), "2000.00");
  EXPECT_EQ(Member(sent[0], "bind_card_flag"), "1");
  EXPECT_EQ(sent[1].exch_code, "GB13");
  // The serial number from the GB11 answer must be the one whose status GB13 asks for.
  EXPECT_EQ(Member(sent[1], "serial_no"), "GB11-0001");
  EXPECT_NE(Find(sent, "6002000"), nullptr);  // the flow and balance jobs again
  EXPECT_NE(Find(sent, "GB14"), nullptr);
}

TEST_F(SpdTransfer, TopUpWithAnotherStatusFailsAndStays) {
  WriteState(State(3, "\"GB13\": [\"GB13_fail\"]"));
  StartPeer("spd");
  CSPPayDlg::SetBusyMs(300);
  Dlg& d = Open(0);
  NewRequests();
  Boxes boxes;
  PayDriver drive("500", false, boxes, 2);
  Click(&d, Dlg::IDC_TOPUP);
  EXPECT_TRUE(drive.closed);  // still open after the result
  EXPECT_EQ(boxes.Texts().back(), "充值失败！");
  const auto sent = NewRequests(2);
  EXPECT_EQ(Codes(sent), (std::vector<std::string>{"GB11", "GB13"}));  // no refresh after a cancel
}

TEST_F(SpdTransfer, WithdrawalToCardChecksAndTheMissingUrl) {
  // The GB12 answers are used in turn: the first has no address, the second has one. The refused
  // inputs must therefore send nothing, or the fourth case would not meet the first answer.
  WriteState(State(3, "\"GB12\": [\"GB12_nourl\", \"GB12\"]"));
  StartPeer("spd");
  Dlg& d = Open(1);
  NewRequests();
  struct Case {
    const char* amount;
    bool clearCard;
    const char* text;
    size_t boxes;
  } cases[] = {
      {"0", false, "请输入有效提现金额", 1},
      {"12.0011", false, "您当前最大可提现金额为：12.00", 1},
      {"5", true, "请选择收款账户", 1},
      {"5", false, "获取网银URL失败！", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Boxes boxes;
    // The last case expects two boxes, the confirmation and then the failure; the others stop at
    // their first message.
    PayDriver drive(c.amount, c.clearCard, boxes, c.boxes);
    Click(&d, Dlg::IDC_TO_CARD);
    EXPECT_EQ(drive.title, "浦发电子账户提现");
    ASSERT_FALSE(boxes.seen.empty());
    EXPECT_EQ(boxes.seen.back().text, c.text);
    EXPECT_TRUE(drive.closed);  // the dialog stayed open
    // Refusing a missing card also drops down the card list for the user to choose from.
    if (c.clearCard) EXPECT_TRUE(drive.dropped);
  }
  // the next GB12 carries its address: opened, and the dialog ends with OK
  Boxes boxes;
  PayDriver drive("5", false, boxes, 2);
  Click(&d, Dlg::IDC_TO_CARD);
  EXPECT_FALSE(drive.closed);
  EXPECT_EQ(boxes.Texts().back(), "请在跳转的浦发网银界面转账\r\n转账结束后点击[确定]按钮");
  EXPECT_TRUE(zyquery::PumpUntil([&] { return !Opened().empty(); }));
  // As the opener's file grows with each call, a single line also shows that the failed attempts
  // above opened no page.
  EXPECT_EQ(Opened(), "https://127.0.0.1/bank/withdraw\n");
}

}  // namespace
