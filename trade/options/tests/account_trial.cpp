// The close-position trial against the trading-server peer: presets from the account cache
// (its 102000 reply), the input check with its focus, and 407101 with the answer shown.
#include <gtest/gtest.h>
#include <plat/userheadless.h>
#include <sys/stat.h>

#include "ClosePosTrialDlg.h"
#include "CodeTableMgr.h"
#include "CustomInfo.h"
#include "GDIMgr.h"
#include "InstMgr.h"
#include "LanguageMgr.h"
#include "QuotationMgr.h"
#include "SettingMgr.h"
#include "TradeThread.h"
#include "account_fixture.h"
#include "handler_fixture.h"

namespace {

using zytrade::BoxAnswerer;

// The message of a box: its longest static text.
std::string acct_box_text(HWND box) {
  std::string best;
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassNameA(c, cls, sizeof cls);
    // Buttons and other children are skipped. Among the static ones only a strictly longer text
    // replaces the best, so the first wins a tie, and a box without such text gives an empty
    // string.
    if (_stricmp(cls, "Static") != 0) continue;
    const std::string t = BoxAnswerer::Text(c);
    if (t.size() > best.size()) best = t;
  }
  return best;
}

TEST(CloseType, ByTemplateDirectionThenUsableAmounts) {
  // In the cases that force a choice, the current type is the opposite of the expected one, so a
  // function that merely returned its input would fail them.
  const struct {
    int direction, canLong, canShort;
    const char* current;
    const char* type;
  } cases[] = {
      {1, 0, 0, "s", "b"}, {1, 5, 0, "s", "b"}, {1, 0, 5, "s", "b"},  // buy template: always "b"
      {2, 0, 0, "b", "s"}, {2, 0, 5, "b", "s"}, {2, 5, 0, "b", "s"},  // sell template: always "s"
      {0, 3, 0, "b", "s"}, {0, 3, 4, "b", "s"}, {0, 0, 4, "s", "b"},  // none: long first, then short
      {0, 0, 0, "s", "s"}, {0, 0, 0, "b", "b"},                      // none usable: unchanged
  };
  for (const auto& c : cases)
    EXPECT_EQ(CClosePosTrialDlg::ChooseCloseType(c.direction, c.canLong, c.canShort, c.current), c.type)
        << c.direction << " " << c.canLong << " " << c.canShort;
}

class Trial : public zytrade::HandlerFolder {
 protected:
  void SetUp() override {
    HandlerFolder::SetUp();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    global_func::RegisterGlobalMsg();
    gLanguageMgr.LoadTexts();
    // These caches are global and outlive a test. They are emptied here and again in TearDown,
    // since a position left over from another test would change the presets.
    gInstMgr.Clear();
    gCodeTableMgr.Clear();
    gQuotationMgr.Clear();
    gCustomInfo.Clear();
    gInstMgr.AddInst(acct_test::Inst("Au(T+D)", "黄金延期", MARKET_DEFER, 1, 0.01, 420, 370, "1", 1000));
    gInstMgr.AddInst(acct_test::Inst("Ag(T+D)", "白银延期", MARKET_DEFER, 2, 1, 5400, 4600, "1", 1));
    gCodeTableMgr.Add("exch_code", {"4044", "延期平多仓买"});
    gCodeTableMgr.Add("exch_code", {"4043", "延期平空仓卖"});
  }
  // The dialog goes before the caches it reads are emptied.
  void TearDown() override {
    if (dlg.m_hWnd) dlg.DestroyWindow();
    if (main.m_hWnd) main.DestroyWindow();
    gCustomInfo.Clear();
    gInstMgr.Clear();
    gCodeTableMgr.Clear();
    gQuotationMgr.Clear();
    gTradeContext.SetTradeMainWnd(nullptr);
    HandlerFolder::TearDown();
  }
  // The peer's position reply, stored by the request handler in the account cache (Au(T+D):
  // usable long 2, short 1).
  void LoadPositions() {
    // Call this after LogIn, because it queries the peer, and before Open, because the dialog
    // takes its presets from the cache when it is created.
    Req102000 req;
    req.oper_flag = 1;
    Rsp102000 rsp;
    ASSERT_EQ(gTradeHandler.QueryPosi(req, rsp, 3), 0);
    // Only the instrument is set, as the key of the lookup. A reply without this position then
    // fails here instead of later as a puzzling preset.
    PosiInfo p(InsInfo("Au(T+D)", 1));
    ASSERT_TRUE(gCustomInfo.GetPosi(p));
  }
  // The current instrument must be set before Create, which reads it for the presets. An empty
  // code stands for no instrument selected.
  void Open(const char* current = "Au(T+D)") {
    ASSERT_TRUE(main.CreateEx(0, "Static", "主窗口", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 600), nullptr, 0));
    gTradeContext.SetTradeMainWnd(main.m_hWnd);
    gTradeContext.SetCurInst(InsInfo(current, 1));
    ASSERT_TRUE(dlg.Create(CClosePosTrialDlg::IDD, &main));
    dlg.ShowWindow(SW_SHOW);
    plat::headless::pump();
  }
  std::string Item(UINT id) { return BoxAnswerer::Text(::GetDlgItem(dlg.m_hWnd, id)); }
  // Gives the data behind the selected entry, "b" or "s", not the text on display.
  std::string Type() { return dlg.GetCloseTypeCombo().GetCurSelData().GetString(); }
  std::string Amount() { return dlg.GetAmountEdit().GetText().GetString(); }
  static OrderCommon Template(const char* code, int direction) {
    OrderCommon o;
    o.insInfo = InsInfo(code, 1);
    o.tradeType = TradeType(direction, 4);
    return o;
  }
  bool Shot(const std::string& name) {
    const std::string d = std::string(ZY_TEST_BIN_DIR) + "/shots";
    mkdir(d.c_str(), 0755);
    plat::headless::pump();
    return plat::headless::capture_window(dlg.m_hWnd, d + "/" + name + ".png");
  }

  CWnd main;
  CClosePosTrialDlg dlg;
};

TEST_F(Trial, PresetsFromTheCachedPositionAndTheTemplate) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  LogIn();
  LoadPositions();
  Open();
  // current instrument, no direction, usable long 2: sell, the long amount
  EXPECT_EQ(dlg.GetInstCombo().GetCurInst().strCode, "Au(T+D)");
  // A usable long position is closed by selling, so the type is "s" and the amount is the long 2.
  EXPECT_EQ(Type(), "s");
  EXPECT_EQ(Amount(), "2");
  EXPECT_EQ(Item(CClosePosTrialDlg::IDC_POSI), "多仓:2  空仓:1");
  // a buy template: "b" whatever the position, the short amount
  dlg.SetOrderInfo(Template("Au(T+D)", TradeType::DIR_BUY));
  // Buying closes the short side, so the amount changes from the long 2 to the short 1.
  EXPECT_EQ(Type(), "b");
  EXPECT_EQ(Amount(), "1");
  // no direction again, the other type picked by hand: the refresh picks the fitting one
  dlg.SetOrderInfo(Template("Au(T+D)", TradeType::DIR_NONE));
  dlg.GetCloseTypeCombo().SetCurSelByData("b");
  // Windows sends no CBN_SELCHANGE for a selection made in code, so the test sends it. With no
  // direction and usable long 2, the refresh has to turn the "b" back into "s".
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CClosePosTrialDlg::IDC_CLOSE_TYPE, CBN_SELCHANGE),
                  (LPARAM)dlg.GetCloseTypeCombo().m_hWnd);
  EXPECT_EQ(Type(), "s");
  // an instrument without position: no change of type, zero amounts
  dlg.SetOrderInfo(Template("Ag(T+D)", TradeType::DIR_NONE));
  // The "s" is left over from the previous step, since with nothing usable on either side the type
  // stays as it was. The close direction checked below, 2, follows from it.
  EXPECT_EQ(Type(), "s");
  EXPECT_EQ(Item(CClosePosTrialDlg::IDC_POSI), "多仓:0  空仓:0");
  EXPECT_EQ(dlg.GetCloseDirection(), 2);
  // no instrument: no position text
  dlg.SetOrderInfo(OrderCommon());
  EXPECT_EQ(Item(CClosePosTrialDlg::IDC_POSI), "");
}

TEST_F(Trial, InputCheckInItsOrderWithFocus) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  LogIn();
  LoadPositions();
  Open("");  // no current instrument
  auto check = [&](const std::string& expected, HWND focus) {
    std::string text;
    {
      // CheckInput does not return while its message box is open, so the answerer has to exist
      // beforehand. It reads the text before clicking OK, as the box is gone afterwards.
      BoxAnswerer answer([&](HWND box) {
        text = acct_box_text(box);
        BoxAnswerer::Click(box, IDOK);
        return true;
      });
      EXPECT_FALSE(dlg.CheckInput());
      plat::headless::pump();
    }
    EXPECT_EQ(text, expected);
    HWND f = ::GetFocus();
    // The focus may sit on a window inside the control, so a child counts as well.
    EXPECT_TRUE(f == focus || ::IsChild(focus, f)) << expected;
  };
  // The checks run in the order instrument, type, price, amount. Each step below repairs the last
  // fault and leaves or creates the next one, so a different order in CheckInput would show the
  // wrong message.
  check("当前没有选中合约代码！", dlg.GetInstCombo().m_hWnd);
  dlg.SetOrderInfo(Template("Au(T+D)", TradeType::DIR_NONE));
  // An index of -1 clears the selection that the template has just made.
  dlg.GetCloseTypeCombo().SetCurSel(-1);
  check("平仓类型没有选中", dlg.GetCloseTypeCombo().m_hWnd);
  dlg.GetCloseTypeCombo().SetCurSel(0);
  dlg.GetPriceEdit().SetText("0.5", false);
  check("请输入价格", dlg.GetPriceEdit().m_hWnd);
  dlg.GetPriceEdit().SetText("400.5", false);
  dlg.GetAmountEdit().SetText("0", false);
  check("请输入手数", dlg.GetAmountEdit().m_hWnd);
  dlg.GetAmountEdit().SetText("2", false);
  // With all four inputs valid no box may open; there is no answerer here to close one.
  EXPECT_TRUE(dlg.CheckInput());
}

TEST_F(Trial, SendsTheTrialAndShowsTheAnswer) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  LogIn();
  LoadPositions();
  Open();
  dlg.GetPriceEdit().SetText("401.50", false);
  dlg.GetAmountEdit().SetText("2", false);
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CClosePosTrialDlg::IDC_TRIAL, BN_CLICKED),
                  (LPARAM)::GetDlgItem(dlg.m_hWnd, CClosePosTrialDlg::IDC_TRIAL));
  // The three records are the login, the position query and the trial, so the trial is recs[2].
  // The exact count also rules out a second trial from a single click.
  auto recs = WaitRecords(peer, 3);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[2].exch_code, "407101");
  EXPECT_EQ(zytrade::BodyMember(recs[2], "prod_code"), "Au(T+D)");
  // The test never sets the type: "s" is the preset from the usable long position.
  EXPECT_EQ(zytrade::BodyMember(recs[2], "cov_bs"), "s");
  // The price is sent as typed, with its trailing zero.
  EXPECT_EQ(zytrade::BodyMember(recs[2], "cov_price"), "401.50");
  EXPECT_EQ(zytrade::BodyMember(recs[2], "cov_amount"), "2");
  EXPECT_EQ(zytrade::BodyMember(recs[2], "acct_no"), "0100000001");
  EXPECT_EQ(Item(CClosePosTrialDlg::IDC_FEE), "12.50");
  EXPECT_EQ(Item(CClosePosTrialDlg::IDC_PL), "-300.00");
  EXPECT_EQ(Item(CClosePosTrialDlg::IDC_USEFUL_BAL), "10,000.00");
    // the remains as the reply's codec gives them
  EXPECT_EQ(Item(CClosePosTrialDlg::IDC_LONG_LEFT), "3.00");
  EXPECT_EQ(Item(CClosePosTrialDlg::IDC_SHORT_LEFT), "0");
  EXPECT_TRUE(Shot("account_close_trial"));
}

TEST_F(Trial, AFailedTrialLeavesTheResultsEmpty) {
  // The login, the position query and the first trial get the normal answers; the fourth request
  // is refused.
  zytest::Peer peer("trade_server.py", {"fixture", "next", "fixture", "next", "fixture", "next", "code:ZY9999"});
  ConfigurePeer(peer);
  LogIn();
  LoadPositions();
  Open();
  dlg.GetPriceEdit().SetText("401.50", false);
  dlg.GetAmountEdit().SetText("2", false);
  // This first trial fills the fields. Without it, empty fields at the end would not show that the
  // second trial clears old results.
  dlg.OnTrial();  // answered
  EXPECT_EQ(Item(CClosePosTrialDlg::IDC_FEE), "12.50");
  dlg.OnTrial();  // refused
  auto recs = WaitRecords(peer, 4);
  ASSERT_EQ(recs.size(), 4u);
  // The refused trial did reach the peer, so the fields are empty because of its answer and not
  // because the input check stopped it.
  EXPECT_EQ(recs[3].exch_code, "407101");
  for (UINT id : {CClosePosTrialDlg::IDC_FEE, CClosePosTrialDlg::IDC_PL, CClosePosTrialDlg::IDC_LONG_LEFT,
                  CClosePosTrialDlg::IDC_USEFUL_BAL, CClosePosTrialDlg::IDC_SHORT_LEFT})
    EXPECT_EQ(Item(id), "") << id;
}

}  // namespace
