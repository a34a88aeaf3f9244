// The trade main window against the trading and push peers: start-up in its order, the order
// entry in its grid, a pushed quotation on the order entry, an order with its confirmation and
// the statement question, locking and unlocking, log-out and the layout written at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "QuotationMgr.h"
#include "main_fixture.h"
#include "scribex.h"

namespace main_test {
namespace {

// ask 421.50 × 5, bid 421.25 × 3, last 421.30, limits 450 and 380
const char kAuQuote[] = "pushq onRecvDeferQuotation|Au(T+D)|18=421500,19=5000,8=421250,9=3000,5=421300,30=450000,31=380000";

// Each test starts its own scripted trading peer, logs in, opens the window and then checks up to
// three places: the windows themselves, the records the peer received and the notices collected in
// program. Much of this arrives through messages, so a check on a late effect has to wait in
// PumpUntil instead of reading once.
class Window : public MainFolder {
 protected:
  // Reads the peer's records afresh on each call, so it can be polled inside PumpUntil. Repeated
  // codes stay in the list.
  static std::vector<std::string> Codes(zytest::Peer& peer) {
    std::vector<std::string> out;
    for (const zytrade::Record& r : zytrade::Records(peer)) out.push_back(r.exch_code);
    return out;
  }
  static bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }
  static std::string Text(HWND wnd) { return BoxAnswerer::Text(wnd); }
  static CRect RectIn(HWND wnd, HWND parent) {
    CRect r;
    GetWindowRect(wnd, &r);
    // A null source window means screen coordinates. The rectangle is passed as two points, so
    // both corners are moved into the parent's client area.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // The trading peer's argument answering every order (400101) with the code.
  std::string OrdersAnswered(const char* code) {
    const std::string state = (dir / "state.json").string();
    // For ZY4034 the file holds {"codes": {"400101": ["ZY4034"]}}. The temporary stream closes at
    // the end of this statement, so the file is complete before its path is handed to the peer
    // being constructed.
    std::ofstream(state) << R"({"codes": {"400101": [")" << code << R"("]}})";
    return "state:" + state;
  }
  // Logged in to the peer without confirmation questions, the window opened and an order of 1
  // at 420.00 filled in on Au(T+D); null when a step failed.
  CTradeDlg* OrderFilledIn(zytest::Peer& trade) {
    LogIn(trade);
    // With the confirmation off, the boxes a test counts afterwards come from the server's answer
    // alone and not from placing the order.
    gSettingMgr.SetSystemInt("AskConfirm", 0);
    if (!Open()) return nullptr;
    CTradeDlg* entry = OrderEntry();
    // The fields are filled in only once the instrument is selected, so the order is sure to be
    // for Au(T+D).
    if (!entry || !PumpUntil([&] { return entry->GetCurInst().strCode == "Au(T+D)"; })) return nullptr;
    entry->GetAmountEdit().SetText(CString("1"), false);
    entry->GetPriceEdit().SetText(CString("420.00"), false);
    return entry;
  }
  // The order button clicked: the boxes shown are added to shown and answered with the buttons
  // in turn, until every button was given.
  void Ask(CTradeDlg* entry, std::vector<Shown>& shown, std::vector<int> buttons) {
    // With {IDYES, IDOK} the first box gets IDYES and the callback returns false; the second gets
    // IDOK and returns true, which ends the answering. The list needs at least one button, because
    // the first box already reads buttons[0]. Boxes are appended to shown, so a caller that reuses
    // the vector sees the total over its calls.
    size_t answered = 0;
    BoxAnswerer answer([&](HWND box) {
      shown.push_back({Text(box), BoxText(box)});
      BoxAnswerer::Click(box, buttons[answered++]);
      return answered == buttons.size();
    });
    // The answerer has to exist before this call, since a modal box holds the call until it is
    // answered. It also stays in scope for the pump, which covers boxes raised by messages still
    // queued.
    entry->OnBnClickedButtonAsk();
    hl::pump();
  }
};

TEST_F(Window, StartsFillsThePaneAndTakesAQuotationAndAnOrder) {
  zytest::Peer push("push_server.py", {"waitreg"});
  zytest::Peer trade("trade_server.py", {"set:U80101:no_affirm_rpt_num=0"});
  LogIn(trade, push.port());
  // Stores the two broadcasts in the same list that program.Of searches. It is set up before Open
  // so that neither can be missed.
  zytrade::SubscribedWnd watcher({&global_msg::open_trade, &::splitter_init}, [this](UINT m, WPARAM w, LPARAM l) {
    program.seen.push_back({m, w, l});
  });
  // The capture must also start before Open, because the start-up lines are logged while the
  // window is made.
  sxl::Capture cap(3);
  CTradeMainDlg* main = Open();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(GetTradeMain(), main->m_hWnd);
  EXPECT_EQ(CreateTradeMain(pane.m_hWnd), main->m_hWnd);  // once
  EXPECT_EQ(gTradeContext.GetMainWnd(), main->m_hWnd);
  EXPECT_EQ(RectIn(main->m_hWnd, pane.m_hWnd), CRect(0, 0, 1200, 760));
  // the four start-up lines in order
  std::vector<std::string> steps;
  for (const sxl::Line& l : cap.lines())
    if (l.channel == "sys") steps.push_back(l.text);
  const char* expected[] = {"进程id:", "初始化查询框架模板数据...", "初始化创建子窗口...", "初始化分隔..."};
  // Walks the log for the four prefixes as a subsequence: other lines may stand between them, but
  // the order must hold. Were the lines logged as 1, 3, 2, 4, at would stop at 2 and the check
  // below would fail.
  size_t at = 0;
  for (const std::string& s : steps)
    if (at < 4 && s.rfind(expected[at], 0) == 0) ++at;
  EXPECT_EQ(at, 4u);
  // the push registration once, connected; the initial queries
  ASSERT_TRUE(PumpUntil([&] { return push.lines_with("REG ").size() >= 1; }));
  ASSERT_TRUE(PumpUntil([] { return gConnectStateMgr.GetConnectState() == 2; }));
  ASSERT_TRUE(PumpUntil([&] {
    auto c = Codes(trade);
    return Has(c, "102000") && Has(c, "102001") && Has(c, "102002") && Has(c, "309901");
  }));
  ASSERT_TRUE(PumpUntil([&] { return !program.Of(global_msg::open_trade).empty() && !program.Of(::splitter_init).empty(); }));
  // Counted again after the queries and both notices have come, so that a repeated registration
  // during start-up would show here.
  EXPECT_EQ(push.lines_with("REG ").size(), 1u);
  // the order entry stands in its grid of the shipped layout, shown
  CTradeDlg* entry = OrderEntry();
  ASSERT_NE(entry, nullptr);
  // The result is left unchecked on purpose of the next assertion, which prints the instrument,
  // the combo's selection and its count when the wait ran out.
  PumpUntil([&] { return entry->IsWindowVisible() && entry->GetCurInst().strCode == "Au(T+D)"; }, 3000);
  ASSERT_TRUE(entry->IsWindowVisible()) << entry->GetCurInst().strCode << " combo:" << std::string(entry->GetInstCombo().GetCurInst().strCode) << " count:" << entry->GetInstCombo().GetCount();
  ASSERT_EQ(entry->GetCurInst().strCode, "Au(T+D)");
  const CRect er = RectIn(entry->m_hWnd, main->m_hWnd);
  EXPECT_GT(er.Width(), 200);
  EXPECT_GT(er.Height(), 300);
  // a quotation of the selected instrument
  push.command(kAuQuote);
  // The push carries thousandths: 421500 / 1000 is shown as 421.50, and the volume 5000 / 1000 as
  // 5. Only this first field is waited for; the others are expected to be filled by the same
  // quotation.
  ASSERT_TRUE(PumpUntil([&] { return Text(entry->GetBestAskBtn().m_hWnd) == "421.50"; }));
  EXPECT_EQ(Text(entry->GetBestBidBtn().m_hWnd), "421.25");
  EXPECT_EQ(Text(::GetDlgItem(entry->m_hWnd, CTradeDlg::IDC_ASK_VOL)), "5");
  EXPECT_EQ(Text(::GetDlgItem(entry->m_hWnd, CTradeDlg::IDC_BID_VOL)), "3");
  EXPECT_EQ(entry->GetPrimitiveText(CTradeDlg::PRIM_UP_TEXT), "450.00");
  EXPECT_EQ(entry->GetPrimitiveText(CTradeDlg::PRIM_LOW_TEXT), "380.00");
  // The price field took the ask, not the last price 421.30. The test never types a price, so this
  // is the one expected in the confirmation and in the order sent.
  EXPECT_EQ(std::string(entry->GetPriceEdit().GetText()), "421.50");
  // 2 hands and the order button
  entry->GetAmountEdit().SetText(CString("2"), false);
  hl::pump();
  hl::capture_window(main->m_hWnd, ShotsDir() + "/trade_main_window.png");
  hl::capture_window(entry->m_hWnd, ShotsDir() + "/trade_main_order_entry.png");
  std::string confirm;
  {
    BoxAnswerer ok([&](HWND box) {
      confirm = ConfirmText(box);
      BoxAnswerer::Click(box, IDOK);
      return true;
    });
    // SendMessage returns only after the click has been handled, box included, so the answerer
    // must already be in place.
    entry->GetOrderBtn().SendMessage(BM_CLICK, 0, 0);
    hl::pump();
  }
  EXPECT_EQ(confirm, "下单: Au(T+D) 延期开多 2手 价格: 421.50");
  ASSERT_TRUE(PumpUntil([&] { return Has(Codes(trade), "400101"); }));
  // The wait above guarantees at least one 400101 record, so the body checks in this loop do run.
  for (const zytrade::Record& r : zytrade::Records(trade))
    if (r.exch_code == "400101") {
      EXPECT_EQ(zytrade::BodyMember(r, "prod_code"), "Au(T+D)");
      EXPECT_EQ(zytrade::BodyMember(r, "entr_price"), "421.50");
      EXPECT_EQ(zytrade::BodyMember(r, "entr_amount"), "2");
      EXPECT_EQ(zytrade::BodyMember(r, "exch_type"), "4041");
    }
  EXPECT_EQ(std::string(entry->GetAmountEdit().GetText()), "2");  // the panel keeps its entries
  // the layout file is written when the window goes
  std::filesystem::remove(dir / "Setting" / "trade_splitter.xml");
  // The old layout file was removed just before, so finding one afterwards proves that closing the
  // window wrote it.
  DestroyTradeMain();
  EXPECT_EQ(GetTradeMain(), nullptr);
  EXPECT_EQ(GetTradeMainDlg(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(dir / "Setting" / "trade_splitter.xml"));
}

TEST_F(Window, OpensWithoutThePushServer) {
  zytest::Peer trade("trade_server.py", {"set:U80101:no_affirm_rpt_num=0"});
  // No push port is given here: the window and its order entry must come up although the
  // connection state does not reach 2.
  LogIn(trade);
  CTradeMainDlg* main = Open();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(::IsWindow(main->m_hWnd));
  EXPECT_NE(gConnectStateMgr.GetConnectState(), 2);
  ASSERT_NE(OrderEntry(), nullptr);
}

TEST_F(Window, StatementQuestionAfterZY4034OnTheOrderButton) {
  zytest::Peer trade("trade_server.py", {"set:U80101:no_affirm_rpt_num=0", OrdersAnswered("ZY4034")});
  CTradeDlg* entry = OrderFilledIn(trade);
  ASSERT_NE(entry, nullptr);
  std::vector<Shown> shown;
  // Answering the question with yes must lead on to the second box; both come out of a single
  // click on the order button.
  Ask(entry, shown, {IDYES, IDOK});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, "下单");
  EXPECT_EQ(shown[0].text, "未确认日结单，请确认日结单后再下单。是否现在确认日结单？");
  EXPECT_EQ(shown[1].text, "打开日结单确认");
}

TEST_F(Window, SessionEndedByTheServerAsksOnceForANewLogin) {
  zytest::Peer trade("trade_server.py", {"set:U80101:no_affirm_rpt_num=0", OrdersAnswered("SE0001")});
  CTradeDlg* entry = OrderFilledIn(trade);
  ASSERT_NE(entry, nullptr);
  std::vector<Shown> shown;
  Ask(entry, shown, {IDOK});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "连接超时，请重新登录!");
  ASSERT_TRUE(PumpUntil([&] { return !program.Of(global_msg::sys_shutdown).empty(); }));
  EXPECT_EQ(program.Of(global_msg::sys_shutdown)[0], (Notice{global_msg::sys_shutdown, 1, 0}));
  // a second order after the end asks no more and hands back no more
  Ask(entry, shown, {IDOK});
  // shown still holds the box of the first order, so a size of 1 means that the second order
  // raised none.
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(program.Of(global_msg::sys_shutdown).size(), 1u);
}

TEST_F(Window, LockHidesTheWindowsAndUnlockShowsExactlyThem) {
  zytest::Peer trade("trade_server.py", {"set:U80101:no_affirm_rpt_num=0"});
  LogIn(trade);
  CTradeMainDlg* main = Open();
  ASSERT_NE(main, nullptr);
  CWnd popup, captioned, plain;
  ASSERT_TRUE(popup.CreateEx(0, nullptr, "弹出", WS_POPUP | WS_VISIBLE, 10, 10, 100, 80, nullptr, nullptr));
  ASSERT_TRUE(captioned.CreateEx(0, nullptr, "标题", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 20, 20, 100, 80, nullptr,
                                 nullptr));
  ASSERT_TRUE(plain.CreateEx(0, nullptr, "无", WS_VISIBLE, 30, 30, 100, 80, nullptr, nullptr));
  // Windows gives a top-level window without WS_POPUP or WS_CHILD a caption of its own accord. The
  // styles are therefore stripped after creation, which makes this the one window that locking
  // must leave alone.
  plain.ModifyStyle(WS_CAPTION | WS_BORDER | WS_POPUP, 0);
  plain.ShowWindow(SW_SHOW);
  hl::pump();
  main->SendMessage(global_msg::popup_child_dlg, 26, 0);
  hl::pump();
  ASSERT_TRUE(::IsWindow(hLockScreenWnd));
  EXPECT_EQ(gTradeContext.GetLockScreen(), 1);
  EXPECT_FALSE(program.IsWindowVisible());
  EXPECT_FALSE(popup.IsWindowVisible());
  EXPECT_FALSE(popup.IsWindowEnabled());
  EXPECT_FALSE(captioned.IsWindowVisible());
  EXPECT_TRUE(plain.IsWindowVisible());
  EXPECT_TRUE(::IsWindowVisible(hLockScreenWnd));
  EXPECT_EQ(::GetWindowLongA(hLockScreenWnd, GWL_STYLE) & WS_CHILD, 0);  // top-level
  CRect lr;
  ::GetWindowRect(hLockScreenWnd, &lr);
  EXPECT_EQ(lr.Size(), CSize(600, 480));
  EXPECT_EQ(main->GetHiddenWnds().size(), 2u);
  hl::capture_window(hLockScreenWnd, ShotsDir() + "/trade_main_locked.png");
  // a session end while locked does nothing
  main->SendMessage(CTradeMainDlg::WM_SESSION_END, 0, 0);
  hl::pump();
  EXPECT_TRUE(program.Of(global_msg::sys_shutdown).empty());
  // Destroyed while it is still in the hidden list: unlocking must cope with a window that has
  // gone, and still empty the list.
  captioned.DestroyWindow();
  // A first parameter of 0 unlocks; 1 locks, as the next test does.
  main->SendMessage(global_msg::lock_screen, 0, 0);
  hl::pump();
  EXPECT_EQ(gTradeContext.GetLockScreen(), 0);
  EXPECT_TRUE(program.IsWindowVisible());
  EXPECT_TRUE(popup.IsWindowVisible());
  EXPECT_TRUE(popup.IsWindowEnabled());
  EXPECT_FALSE(::IsWindowVisible(hLockScreenWnd));
  EXPECT_TRUE(main->GetHiddenWnds().empty());
  // unlocked: the session end asks for a new login
  std::vector<Shown> shown;
  {
    BoxAnswerer ok([&](HWND box) {
      shown.push_back({Text(box), BoxText(box)});
      BoxAnswerer::Click(box, IDOK);
      return true;
    });
    main->SendMessage(CTradeMainDlg::WM_SESSION_END, 0, 0);
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "连接超时，请重新登录!");
  EXPECT_EQ(shown[0].caption, "提示");
  ASSERT_TRUE(PumpUntil([&] { return !program.Of(global_msg::sys_shutdown).empty(); }));
  EXPECT_EQ(program.Of(global_msg::sys_shutdown)[0], (Notice{global_msg::sys_shutdown, 1, 0}));
  popup.DestroyWindow();
  plain.DestroyWindow();
}

TEST_F(Window, LockWhileInvisibleHidesNoOtherWindow) {
  zytest::Peer trade("trade_server.py", {"set:U80101:no_affirm_rpt_num=0"});
  LogIn(trade);
  CTradeMainDlg* main = Open();
  ASSERT_NE(main, nullptr);
  CWnd popup;
  ASSERT_TRUE(popup.CreateEx(0, nullptr, "弹出", WS_POPUP | WS_VISIBLE, 10, 10, 100, 80, nullptr, nullptr));
  // The main window must be hidden before the lock message, since its own visibility decides
  // whether other windows are hidden too.
  main->ShowWindow(SW_HIDE);
  main->SendMessage(global_msg::lock_screen, 1, 0);
  hl::pump();
  EXPECT_TRUE(popup.IsWindowVisible());
  EXPECT_TRUE(main->GetHiddenWnds().empty());
  main->SendMessage(global_msg::lock_screen, 0, 0);
  popup.DestroyWindow();
}

TEST_F(Window, ExitConfirmedLogsOutAndHandsBack) {
  zytest::Peer trade("trade_server.py", {"set:U80101:no_affirm_rpt_num=0"});
  LogIn(trade);
  CTradeMainDlg* main = Open();
  ASSERT_NE(main, nullptr);
  // The window writes its answer through this pointer before SendMessage returns, and the later
  // notice carries the same address. The variable therefore has to outlive both.
  int result = 0;
  std::vector<Shown> shown;
  {
    BoxAnswerer yes([&](HWND box) {
      shown.push_back({Text(box), BoxText(box)});
      BoxAnswerer::Click(box, IDYES);
      return true;
    });
    main->SendMessage(global_msg::sys_shutdown, 0, reinterpret_cast<LPARAM>(&result));
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "系统退出提示");
  EXPECT_EQ(shown[0].text, "确认退出系统？");
  EXPECT_EQ(result, 1);
  // The confirmed exit must reach the trading server as U02301, besides being reported to the
  // program.
  ASSERT_TRUE(PumpUntil([&] { return Has(Codes(trade), "U02301"); }));
  ASSERT_TRUE(PumpUntil([&] { return !program.Of(global_msg::sys_shutdown).empty(); }));
  // An exit chosen by the user comes with 0 and the caller's result pointer, whereas a session
  // ended by the server comes with 1 and 0.
  EXPECT_EQ(program.Of(global_msg::sys_shutdown)[0],
            (Notice{global_msg::sys_shutdown, 0, reinterpret_cast<LPARAM>(&result)}));
}

}  // namespace
}  // namespace main_test
