// The card transfer dialog against the trading-server peer: the page instance of the trade
// window's registry (child 16) with its fund values and flow, the password forms by the bank's
// system parameters, the input checks, the card-change check, the answers' messages, and jobs
// that outlive a closing dialog.
#include <gtest/gtest.h>
#include <openssl/md5.h>

#include <atomic>
#include <thread>

#include "BankTransfer.h"
#include "TransferFundDlg.h"
#include "WndInfo.h"
#include "bank_fixture.h"

namespace {

using zybank::Boxes;
namespace hl = plat::headless;
using Dlg = CTransferFundDlg;

// A bare member with no trailing comma, because State puts it first in the "answers" object and
// adds the separators itself. That way the fund query 102001 has its answer in each state built
// here.
const char kMarketFund[] = R"("102001": ["102001_market"])";

// Both arguments are raw JSON members without their outer braces. Separators and the "params"
// object are written just when there is something to hold, so State("") gives {"answers":
// {"102001": ["102001_market"]}} and stays valid JSON.
std::string State(const std::string& answers, const std::string& params = "") {
  std::string s = "{\"answers\": {" + std::string(kMarketFund) + (answers.empty() ? "" : ", " + answers) + "}";
  if (!params.empty()) s += ", \"params\": {" + params + "}";
  return s + "}";
}

// The main window has to exist before the registry opens a page, as it is the page's parent. The
// dialogs belong to the registry; dlg merely points at the page opened last and dangles after
// DestroyAll.
class CardTransfer : public zybank::BankFolder {
 protected:
  void SetUp() override {
    BankFolder::SetUp();
    ASSERT_TRUE(main.CreateEx(0, "Static", "交易主窗口", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1000, 700), nullptr, 0));
    gTradeContext.SetTradeMainWnd(main.m_hWnd);
    bank_transfer::RegisterTransferChild(registry);
  }
  // Undone in reverse: the pages go while their parent window still exists, then the context
  // forgets the handle, then the window goes. The pump handles what is still posted before the
  // base folder is taken down.
  void TearDown() override {
    registry.DestroyAll();
    gTradeContext.SetTradeMainWnd(nullptr);
    main.DestroyWindow();
    hl::pump();
    BankFolder::TearDown();
  }
  // The bank peer started with the answers (and the market fund query's).
  void Serve(const std::string& answers) {
    // The state has to be on disk before the peer starts, so that the first requests of a page
    // already meet the scripted answers.
    WriteState(State(answers));
    StartPeer();
  }
  // The page instance as the trade main window opens child 16, once both jobs came back.
  Dlg& OpenPage() {
    dlg = static_cast<Dlg*>(registry.GetOrCreate(bank_transfer::CHILD_TRANSFER, main.m_hWnd));
    EXPECT_NE(dlg, nullptr);
    dlg->SetWindowPos(nullptr, 0, 0, 960, 560, SWP_NOZORDER | SWP_NOACTIVATE);
    dlg->ShowWindow(SW_SHOW);
    // The two jobs are the system parameters and the flow. Until both are handled the password
    // rules and the rows may still be missing, and a test that clicked earlier would depend on
    // timing.
    EXPECT_TRUE(zyquery::PumpUntil([&] { return dlg->HandledJobs() >= 2; }));
    hl::pump();
    return *dlg;
  }
  // Fills both inputs without key messages, so the edit's character filter is not exercised here;
  // the tests about typing send WM_CHAR instead. The final pump lets posted follow-ups of the
  // change run.
  void Type(const std::string& amount, const std::string& pwd) {
    dlg->GetAmountEdit().SetWindowText(amount.c_str());
    if (pwd.empty())
      dlg->GetPwdEdit().Clear();
    else
      dlg->GetPwdEdit().SetText(pwd.c_str());
    hl::pump();
  }
  std::string Cell(int row, const char* id) { return static_cast<LPCSTR>(dlg->GetList().GetItemTextByID(row, id)); }

  CWnd main;
  CChildWndRegistry registry;
  Dlg* dlg = nullptr;
};

TEST_F(CardTransfer, PageShowsFundValuesBothButtonsAndTheFlowByColumnId) {
  Serve("");
  Dlg& d = OpenPage();
  EXPECT_EQ(d.GetMode(), Dlg::MODE_BOTH);
  EXPECT_EQ(Text(&d, Dlg::IDC_CURR_BAL), "268,500.75");
  EXPECT_EQ(Text(&d, Dlg::IDC_CAN_USE), "150,320.40");
  EXPECT_EQ(Text(&d, Dlg::IDC_CAN_GET), "120,000.00");
  CRect in, out;
  d.GetDlgItem(Dlg::IDC_DEPOSIT)->GetWindowRect(&in);
  d.GetDlgItem(Dlg::IDC_WITHDRAW)->GetWindowRect(&out);
  EXPECT_TRUE(d.GetDlgItem(Dlg::IDC_DEPOSIT)->IsWindowVisible() && d.GetDlgItem(Dlg::IDC_WITHDRAW)->IsWindowVisible());
  EXPECT_LE(std::abs(in.left - out.left), 3);  // one place
  // the parameter job: the bank and its two rules (903001 per bank)
  EXPECT_EQ(d.GetBankNo(), "0001");
  EXPECT_EQ(d.GetInPwdRule(), "1");
  EXPECT_EQ(d.GetOutPwdRule(), "");
  // a handled job is deleted by the queue's thread after its answer came back
  EXPECT_TRUE(zyquery::PumpUntil([&] { return d.LiveJobs() == 0; }));
  // The nine columns are the nine ids read below. Codes such as access_way and check_stat appear
  // as words and the amount gets separators, while send_stat is shown as 1.
  ASSERT_EQ(d.GetList().GetHeaderCtrl()->GetItemCount(), 9);
  ASSERT_EQ(d.GetList().GetItemCount(), 1);
  EXPECT_EQ(Cell(0, "serial_no"), "T1");
  EXPECT_EQ(Cell(0, "account_no"), "6222000000001234");
  EXPECT_EQ(Cell(0, "account_name"), "张三");
  EXPECT_EQ(Cell(0, "access_way"), "入金");
  EXPECT_EQ(Cell(0, "exch_bal"), "1,000.00");
  EXPECT_EQ(Cell(0, "check_stat"), "已复核");
  EXPECT_EQ(Cell(0, "send_stat"), "1");
  EXPECT_EQ(Cell(0, "in_account_flag"), "否");
  EXPECT_EQ(Cell(0, "remark"), "备注");
  const auto sent = NewRequests();
  const auto* para = Find(sent, "302401");
  ASSERT_NE(para, nullptr);
  EXPECT_EQ(Member(*para, "acct_no"), "1100000002");
  EXPECT_NE(Find(sent, "302102"), nullptr);
  EXPECT_TRUE(zyquery::Shot(d.m_hWnd, "bank_transfer_page"));
}

// The job is given the Recorder's window instead of the dialog's, and runs inside a Wrapper that
// notes when execute returns. If the message arrives while that note is still false, the executer
// was waiting in the send.
TEST_F(CardTransfer, JobsComeBackOnTheUiThreadWhileTheExecuterWaits) {
  Serve("");
  // a job of the dialog's kind whose window is a test window: the executer is blocked in the send
  struct Probe {
    DWORD handler = 0;
    // Atomic because the executer's thread sets it while the test's thread polls it; handler is
    // written and read on the window's own thread.
    std::atomic<bool> returned{false};
  } probe;
  class Recorder : public CWnd {
   public:
    Probe* p = nullptr;
    // Starts as true, so the test also fails if the message never arrives.
    bool sawReturned = true;

   protected:
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
      if (m == Dlg::FlowJob::MSG_JOB_DONE) {
        p->handler = GetCurrentThreadId();
        sawReturned = p->returned.load();
      }
      return CWnd::WindowProc(m, w, l);
    }
  } rec;
  rec.p = &probe;
  ASSERT_TRUE(rec.CreateEx(0, "Static", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  Dlg owner(nullptr);
  // The owner has no window of its own here; the job's answer goes to the handle passed as second
  // argument.
  auto* job = new Dlg::FlowJob(&owner, rec.m_hWnd, Dlg::JOB_FLOW);
  struct Wrapper : CJob {
    Dlg::FlowJob* inner;
    Probe* p;
    void execute() override {
      inner->execute();
      p->returned = true;
    }
  };
  auto* w = new Wrapper;
  w->inner = job;
  w->p = &probe;
  // The queue deletes the wrapper but knows nothing of the inner job. That one must outlive it,
  // since its result and rows are read below, and the test deletes it by hand.
  w->setAutoDelete(1);
  gThreadedJobQ.addJob(w);
  // Pumping is required, not just waiting: a send from another thread completes only when this
  // thread handles messages, so a plain wait would leave both sides stuck.
  EXPECT_TRUE(zyquery::PumpUntil([&] { return probe.returned.load(); }));
  EXPECT_EQ(probe.handler, GetCurrentThreadId());
  EXPECT_FALSE(rec.sawReturned);  // handled before the executer went on
  EXPECT_TRUE(job->GetResult());
  EXPECT_EQ(job->m_rsp.flows.GetItemCount(), 1);
  delete job;
  rec.DestroyWindow();
}

// The password form: deposit and withdrawal by the value of the bank's parameter.
TEST_F(CardTransfer, PasswordFormByAccessWayAndParameter) {
  struct Case {
    const char* name;
    UINT command;
    // Pasted into the state as JSON, which is why the values carry their own quotes and null does
    // not.
    const char* param;  // "null": unset
    bool card;
  } cases[] = {
      {"deposit, in rule 1", Dlg::IDC_DEPOSIT, "\"1\"", true},
      {"deposit, in rule unset", Dlg::IDC_DEPOSIT, "null", false},
      {"deposit, in rule 0", Dlg::IDC_DEPOSIT, "\"0\"", false},
      {"withdraw, out rule 1", Dlg::IDC_WITHDRAW, "\"1\"", true},
      {"withdraw, out rule unset", Dlg::IDC_WITHDRAW, "null", false},
      {"withdraw, out rule 0", Dlg::IDC_WITHDRAW, "\"0\"", false},
  };
  bool started = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string key = c.command == Dlg::IDC_DEPOSIT ? "BankCardPwdIsUseByInBal0001" : "BankCardPwdIsUseByOutBal0001";
    // The rule of the other direction is held at 1. In the unset and 0 cases, a dialog that looked
    // at the wrong rule would send card_pwd and fail.
    const std::string other = c.command == Dlg::IDC_DEPOSIT ? "BankCardPwdIsUseByOutBal0001" : "BankCardPwdIsUseByInBal0001";
    // The peer is started once and the state rewritten for each case, so this relies on the
    // running peer picking up the new file.
    WriteState(State("", "\"" + key + "\": " + c.param + ", \"" + other + "\": \"1\""));
    if (!started) StartPeer();
    started = true;
    // Parameters kept from the previous case have to go before the next page opens, otherwise its
    // rules could still be the old ones.
    gSystemParamMgr.Clear();
    // GetOrCreate would hand back the existing page. Destroying it gives a fresh dialog, whose
    // count of handled jobs starts again, so OpenPage really waits for the new parameters.
    registry.DestroyAll();
    bank_transfer::RegisterTransferChild(registry);
    Dlg& d = OpenPage();
    NewRequests();
    Type("1500", "135790");
    {
      Boxes boxes;
      Click(&d, c.command);
      // One box is the confirmation, the other the result, so a refused input or an extra warning
      // shows up as a different count.
      ASSERT_EQ(boxes.seen.size(), 2u);
      EXPECT_EQ(boxes.seen[1].text, "处理成功");
    }
    const auto sent = NewRequests();
    const auto* t = Find(sent, "302101");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Member(*t, "access_way"), c.command == Dlg::IDC_DEPOSIT ? "1" : "2");
    EXPECT_EQ(Member(*t, "exch_bal"), "1500.00000000");
    EXPECT_EQ(Member(*t, "oper_flag"), "2");
    EXPECT_EQ(Member(*t, "acct_no"), "1100000002");
    if (c.card) {
      // The two password fields exclude each other: the one not chosen by the rule is sent empty.
      EXPECT_EQ(Member(*t, "fund_pwd"), "");
      const std::string cipher = Member(*t, "card_pwd");
      // 1024 bits are 128 bytes, and two hex digits for each byte give 256 characters.
      EXPECT_EQ(cipher.size(), 256u);  // one block of the 1024-bit key
      EXPECT_EQ(cipher.find_first_not_of("0123456789ABCDEF"), std::string::npos);
      EXPECT_EQ(Decrypt(cipher), "135790");
    } else {
      EXPECT_EQ(Member(*t, "card_pwd"), "");
      EXPECT_EQ(Member(*t, "fund_pwd"), CTradeHandler::EncryptPwd("135790", true));
    }
  }
}

TEST_F(CardTransfer, DepositConfirmsWithCapitalsAndClearsAfterSuccess) {
  Serve("");
  Dlg& d = OpenPage();
  NewRequests();
  Type("1500", "135790");
  // The confirmation quotes the capitals, so they must be on screen before the button is clicked.
  EXPECT_TRUE(zyquery::PumpUntil([&] { return Text(&d, Dlg::IDC_CAPITAL) == "壹仟伍佰元整"; }))
      << Text(&d, Dlg::IDC_CAPITAL);
  Boxes boxes;
  Click(&d, Dlg::IDC_DEPOSIT);
  ASSERT_EQ(boxes.seen.size(), 2u);
  EXPECT_EQ(boxes.seen[0].text, "    转账金额为：1500 元, 壹仟伍佰元整, 确认要转账吗?");
  EXPECT_EQ(boxes.seen[1].text, "处理成功");  // the server's rsp_msg
  EXPECT_EQ(Text(&d, Dlg::IDC_AMOUNT), "");
  EXPECT_EQ(Text(&d, Dlg::IDC_CAPITAL), "");
  // Filled beforehand, so that a GetText which left its argument alone could not pass for a
  // cleared password.
  std::string pwd = "x";
  d.GetPwdEdit().GetText(pwd);
  EXPECT_EQ(pwd, "");
  // U02703 (no change), 302101, the fund query, then the flow job again
  const auto sent = NewRequests(4);
  std::vector<std::string> first = Codes(sent);
  // Only the first three have a fixed order; the flow comes from a queued job and is looked up
  // separately. If fewer codes arrived, resize pads with empty strings and the comparison fails
  // cleanly.
  first.resize(3);
  EXPECT_EQ(first, (std::vector<std::string>{"U02703", "302101", "102001"}));
  EXPECT_NE(Find(sent, "302102"), nullptr);
}

TEST_F(CardTransfer, WithdrawalWithoutServerMessageShowsTheDefaultText) {
  Serve("\"302101\": [\"302101_nomsg\"]");
  Dlg& d = OpenPage();
  NewRequests();
  Type("200.5", "135790");
  Boxes boxes;
  Click(&d, Dlg::IDC_WITHDRAW);
  ASSERT_EQ(boxes.seen.size(), 2u);
  EXPECT_EQ(boxes.seen[1].text, "转账成功！");
  const auto sent = NewRequests(3);
  EXPECT_EQ(Codes(sent)[0], "302101");  // no card check for withdrawals
  EXPECT_EQ(Member(sent[0], "exch_bal"), "200.50000000");
}

// Each row spoils one input and leaves the others valid, so the text names the check that fired.
// CheckInput is called directly, hence a single box and no confirmation.
TEST_F(CardTransfer, InputChecksInOrderWithTheirFocus) {
  Serve("");
  struct Case {
    const char* user;
    const char* amount;
    const char* pwd;
    const char* text;
    UINT focus;  // 0: none asked
  } cases[] = {
      {"0123000001", "100", "135790", "暂不支持法人客户", 0},
      {"1100000002", "", "135790", "金额不能为空", Dlg::IDC_AMOUNT},
      {"1100000002", "0", "135790", "发生金额必须大于0!", Dlg::IDC_AMOUNT},
      {"1100000002", "0.00", "135790", "发生金额必须大于0!", Dlg::IDC_AMOUNT},
      {"1100000002", "-1", "135790", "发生金额必须大于0!", Dlg::IDC_AMOUNT},
      {"1100000002", "100", "", "请输入资金密码！", Dlg::IDC_PWD},
  };
  Dlg& d = OpenPage();
  NewRequests();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " [" + c.amount + "] [" + c.pwd + "]");
    // The page stays open while the user changes, so the customer check has to look at the current
    // login and not at the one from when the page was opened.
    Login(c.user);
    Type(c.amount, c.pwd);
    // Takes the focus away from the dialog first. Without it, focus left on the amount by the
    // previous row would satisfy the check of the next one.
    main.SetFocus();
    Boxes boxes;
    EXPECT_FALSE(d.CheckInput());
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, c.text);
    hl::pump();
    if (c.focus == Dlg::IDC_AMOUNT) { EXPECT_EQ(::GetFocus(), d.GetAmountEdit().m_hWnd); }
    if (c.focus == Dlg::IDC_PWD) EXPECT_TRUE(d.GetPwdEdit().IsChild(CWnd::GetFocus()) || ::GetFocus() == d.GetPwdEdit().m_hWnd);
  }
  EXPECT_TRUE(NewRequests().empty());
}

// Traced: 1 and 2 stay, a is dropped, the point and 5 stay, b is dropped, 6 is the second decimal,
// x is dropped, and 7 would be a third decimal.
TEST_F(CardTransfer, LettersAreNotTypedIntoTheAmount) {
  Serve("");
  Dlg& d = OpenPage();
  d.GetAmountEdit().SetFocus();
  for (char ch : std::string("12a.5b6x7"))
    d.GetAmountEdit().SendMessage(WM_CHAR, static_cast<WPARAM>(ch), 0);
  EXPECT_EQ(Text(&d, Dlg::IDC_AMOUNT), "12.56");  // letters dropped; two decimals at most
}

TEST_F(CardTransfer, CardChangeAskedTwiceOpensThePageOnceThenStopsSilently) {
  // a card-change page in the web-page record (entry 2)
  std::ifstream in(dir / "Setting" / "frame.cfg", std::ios::binary);
  std::string cfg((std::istreambuf_iterator<char>(in)), {});
  in.close();
  const std::string line = "600,400\r\n";
  const size_t at = cfg.find("web_pages;15;");
  ASSERT_NE(at, std::string::npos);
  const size_t end = cfg.find('\n', at);
  // The entry has to join the end of the same record, so it goes in front of the line break: one
  // character earlier when the line ends in \r\n, directly before \n otherwise.
  cfg.insert(end - (cfg[end - 1] == '\r' ? 1 : 0), ";换卡∧https://127.0.0.1/bank/changecard∧600,400");
  WriteFile("Setting/frame.cfg", cfg);
  // Read again after the file was changed and before the page opens, so that the new web page
  // entry is known.
  ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
  (void)line;
  // One listed answer serves both U02703 requests. The first leads to the question and the web
  // page, the second still demands a change, and the deposit stops before 302101.
  Serve("\"U02703\": [\"U02703_change\"]");
  Dlg& d = OpenPage();
  NewRequests();
  Type("1500", "135790");
  Boxes boxes;
  Click(&d, Dlg::IDC_DEPOSIT);
  // the confirmation, then one question about the card; no message after the second answer
  ASSERT_EQ(boxes.seen.size(), 2u);
  EXPECT_EQ(boxes.seen[1].text, "您需要换卡才能入金，确认换卡？");
  EXPECT_EQ(boxes.webPages, 1);
  const auto sent = NewRequests(3);
  EXPECT_EQ(Codes(sent)[0], "U02703");
  EXPECT_EQ(Codes(sent)[1], "U02703");
  EXPECT_EQ(Find(sent, "302101"), nullptr);
  std::string pwd = "x";
  d.GetPwdEdit().GetText(pwd);
  EXPECT_EQ(pwd, "");  // cleared after the attempt
}

TEST_F(CardTransfer, MissingOrUnreadableCertificateSendsNothing) {
  Serve("");
  for (const char* content : {"", "-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n"}) {
    SCOPED_TRACE(*content ? "unreadable" : "missing");
    std::filesystem::remove(certPath);
    if (*content) std::ofstream(certPath) << content;
    // A new page for each state of the certificate, opened after the file on disk has changed, so
    // nothing held by the earlier dialog carries over.
    registry.DestroyAll();
    bank_transfer::RegisterTransferChild(registry);
    Dlg& d = OpenPage();
    NewRequests();
    Type("1500", "135790");
    Boxes boxes;
    Click(&d, Dlg::IDC_DEPOSIT);
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[1].text, "银行证书读取失败，无法加密银行卡密码！");
    const auto sent = NewRequests(1);  // the card check, then the flow job of the attempt
    // The deposit rule is 1 in the peer's default answers, so the card password needs the
    // certificate's key. Without it the attempt has to end before the transfer request.
    EXPECT_EQ(Find(sent, "302101"), nullptr);
  }
}

TEST_F(CardTransfer, ShortFlowRowsGiveEmptyCellsAndTheEmptyNoticeShowsOnce) {
  // Used in order, the last one repeating: opening the page takes the short row, and both
  // refreshes and the later StartJob get the empty answer.
  Serve("\"302102\": [\"302102_short\", \"302102_empty\"]");
  Dlg& d = OpenPage();
  ASSERT_EQ(d.GetList().GetItemCount(), 1);
  EXPECT_EQ(Cell(0, "access_way"), "出金");
  EXPECT_EQ(Cell(0, "exch_bal"), "250.50");
  EXPECT_EQ(Cell(0, "check_stat"), "");
  EXPECT_EQ(Cell(0, "remark"), "");
  Boxes boxes;
  for (int i = 0; i < 2; ++i) {
    // Taken before the click, since the count keeps growing over the dialog's life and only an
    // increase proves that this refresh was answered.
    const int before = d.HandledJobs();
    Click(&d, Dlg::IDC_REFRESH);
    EXPECT_TRUE(zyquery::PumpUntil([&] { return d.HandledJobs() > before; }));
    hl::pump();
  }
  // the flag is cleared by the first empty answer; a refresh sets it again
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"查询数据为空", "查询数据为空"}));
  EXPECT_EQ(d.GetList().GetItemCount(), 0);
  // an empty flow without the refresh command shows nothing
  const int before = d.HandledJobs();
  // Started directly, past the refresh command, so the notice is not asked for. The same Boxes
  // object is still listening, and its count has to stay at two.
  d.StartJob(Dlg::JOB_FLOW);
  EXPECT_TRUE(zyquery::PumpUntil([&] { return d.HandledJobs() > before; }));
  hl::pump();
  EXPECT_EQ(boxes.seen.size(), 2u);
}

TEST_F(CardTransfer, PasswordEditKeepsSixteenCharacters) {
  Serve("");
  Dlg& d = OpenPage();
  NewRequests();
  d.GetPwdEdit().Clear();
  d.GetPwdEdit().SetFocus();
  // The password control may pass the focus to a child window, so the characters go to whichever
  // window really holds it.
  HWND focus = ::GetFocus();
  for (char ch : std::string("A1b2C3d4E5f6G7h8I9j0")) ::SendMessageA(focus, WM_CHAR, static_cast<WPARAM>(ch), 0);
  std::string typed;
  d.GetPwdEdit().GetText(typed);
  // Twenty characters are sent and the first sixteen kept, with their case; I9j0 is dropped.
  EXPECT_EQ(typed, "A1b2C3d4E5f6G7h8");
  d.GetAmountEdit().SetWindowText("100");
  Boxes boxes;
  Click(&d, Dlg::IDC_WITHDRAW);
  const auto sent = NewRequests(1);
  const auto* t = Find(sent, "302101");
  ASSERT_NE(t, nullptr);
  // A withdrawal with its rule unset uses the fund password, so the hash shows that the request is
  // built from the sixteen kept characters and not from all that was typed.
  EXPECT_EQ(Member(*t, "fund_pwd"), CTradeHandler::EncryptPwd("A1b2C3d4E5f6G7h8", true));
}

TEST_F(CardTransfer, ExchBalWrittenWithEightDecimals) {
  for (auto [value, text] : {std::pair{0.5, "0.50000000"}, {3.0, "3.00000000"}, {1500.0, "1500.00000000"}}) {
    // Converted without a dialog or peer. The amount travels as a quoted string, and the three
    // values are exact in binary, so no rounding blurs the digits.
    Req302101 req;
    req.exch_bal = value;
    CReqJsonPacket pkt;
    StructToJson(req, pkt);
    EXPECT_NE(pkt.BodyText().find(std::string("\"exch_bal\":\"") + text + "\""), std::string::npos) << pkt.BodyText();
  }
}

TEST_F(CardTransfer, FundPasswordIsTheMiddleSixteenMd5Digits) {
  const std::string pwd = "135790";
  unsigned char md[16];
  MD5(reinterpret_cast<const unsigned char*>(pwd.data()), pwd.size(), md);
  char hex[33] = {};
  // Each call writes two digits and a terminator, which the next call overwrites; the last
  // terminator lands in hex[32], hence the 33 bytes.
  for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", md[i]);
  // Digits 8 to 23 of the 32, which are bytes 4 to 11 of the hash, in lower case. HexUpper below
  // gives capitals and keeps leading zeros, so 0x0F becomes 0F.
  EXPECT_EQ(CTradeHandler::EncryptPwd(pwd, true), std::string(hex).substr(8, 16));
  const unsigned char bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
  EXPECT_EQ(bank_transfer::HexUpper(bytes, 4), "000FA5FF");
}

TEST_F(CardTransfer, ClosingWithJobsQueuedOrRunningDeletesEachOnceAndSendsNothingAfter) {
  // the second 302102 stalls in the peer; a slow job holds the only executer first
  Serve("");
  // With a single executer the slow job keeps everything behind it queued. The queue is shared by
  // the whole program, so the count is raised again at the end.
  gThreadedJobQ.GetQueue()->setMaxNoOfExecuter(1);
  struct Slow : CJob {
    Dlg* dlg = nullptr;
    std::atomic<bool>* release = nullptr;
    void execute() override {
      // Gives up after 6000 waits of 10 ms, about a minute, so a missed release cannot hang the
      // run.
      for (int i = 0; i < 6000 && !release->load(); ++i) Sleep(10);
    }
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "queued behind a slow job" : "running (stalled request)");
    std::atomic<bool> release{false};
    // The old peer is reset first, because the assignment alone would start the new one while the
    // old was still running.
    if (round == 1) peer.reset(), peer = std::make_unique<zytest::Peer>("trade_server.py", std::vector<std::string>{"silence:1500"}),
                    ConfigurePeer(*peer);
    auto* d = new Dlg(nullptr);
    d->SetMode(Dlg::MODE_DEPOSIT);
    ASSERT_TRUE(d->Create(Dlg::IDD, &main));
    if (round == 0) {
      auto* slow = new Slow;
      slow->release = &release;
      gThreadedJobQ.addJob(slow);
      d->StartJob(Dlg::JOB_FLOW);
    }
    EXPECT_GE(d->LiveJobs(), 1);
    const HWND hwnd = d->m_hWnd;
    // DestroyWindow keeps this thread busy, so the release has to come from another one. It waits
    // until the dialog is closing, which keeps the executer occupied until then, and it reads d,
    // so it is joined before the delete.
    std::thread releaser([&] {
      for (int i = 0; i < 6000 && !d->IsClosing(); ++i) Sleep(5);
      release = true;
    });
    d->DestroyWindow();  // waits for its jobs, serving their sends
    releaser.join();
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(d->LiveJobs(), 0);
    const int handled = d->HandledJobs();
    delete d;
    hl::pump();
    // At most three jobs exist: two from opening the dialog and, in the first round, the one from
    // StartJob. A higher count would mean that a job was handled twice.
    EXPECT_LE(handled, 3);
  }
  gThreadedJobQ.GetQueue()->setMaxNoOfExecuter(2);
}

TEST_F(CardTransfer, DepositCommandRunsTheModalDialogWithOneButton) {
  Serve("");
  // Both start as the opposite of what is expected, so a check that never ran fails the test.
  bool deposit = false, withdraw = true;
  std::string title;
  UINT_PTR timer = SetTimer(nullptr, 0, 20, nullptr);
  // inside the modal loop: check and close once the jobs came back
  struct Closer {
    // A timer callback gets no user pointer, and a local class cannot have static data members, so
    // the current object is kept in a static inside this function.
    static Closer*& Self() {
      static Closer* p = nullptr;
      return p;
    }
    bool* deposit;
    bool* withdraw;
    std::string* title;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
      Closer* c = Self();
      if (!c) return;
      HWND w = zytest::own_window("#32770", nullptr, true);
      if (!w) return;
      // Another dialog, or a window without a permanent CWnd, gives null here, and the tick simply
      // tries again 20 ms later.
      auto* dlg = dynamic_cast<Dlg*>(CWnd::FromHandlePermanent(w));
      if (!dlg || dlg->HandledJobs() < 2) return;
      *c->deposit = dlg->GetDlgItem(Dlg::IDC_DEPOSIT)->IsWindowVisible() != FALSE;
      *c->withdraw = dlg->GetDlgItem(Dlg::IDC_WITHDRAW)->IsWindowVisible() != FALSE;
      CString t;
      dlg->GetWindowText(t);
      *c->title = static_cast<LPCSTR>(t);
      // Cleared before closing, so that later ticks return at once. The close is posted rather
      // than sent, which lets this callback finish before the dialog goes away.
      Self() = nullptr;
      dlg->PostMessage(WM_CLOSE);
    }
  } closer{&deposit, &withdraw, &title};
  Closer::Self() = &closer;
  KillTimer(nullptr, timer);
  timer = SetTimer(nullptr, 0, 20, &Closer::Tick);
  // Returns only when the modal dialog has ended; its message loop is what runs Tick.
  bank_transfer::RunTransferCommand(bank_transfer::CMD_DEPOSIT);
  KillTimer(nullptr, timer);
  Closer::Self() = nullptr;
  EXPECT_TRUE(deposit);
  EXPECT_FALSE(withdraw);
  EXPECT_EQ(title, "入金");
}

}  // namespace
