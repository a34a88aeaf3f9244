// The depth panel: its rows in both show modes, quotations of its instrument only, clicks and
// double clicks on prices reaching the order entry, and the grid-12 toggle.
#include "quotes_fixture.h"

#include "OrderText.h"

namespace quotes_test {
namespace {

using D = CMultiQtDlg;

class Depth : public QuotesFolder {
 protected:
  static CRect Rect(D* d, int id) {
    ZYNS::CPrimitive* p = d->GetElement(id);
    return p ? p->GetRect() : CRect(-1, -1, -1, -1);
  }
  static bool Shown(D* d, int id) {
    ZYNS::CPrimitive* p = d->GetElement(id);
    return p && p->IsShow();
  }
  static void SetMode(int mode) {
    gSettingMgr.SetSystemInt("MultiQtShowMode", mode);
    ZYNS::clibc_mgr.Broadcast(global_msg::change_multi_qt_show_mode, 0, 0, false);
  }
  static void Click(D* d, int id, bool dbl = false) {
    const CRect r = ScreenRect(d, d->GetElement(id));
    if (dbl)
      hl::double_click(r.CenterPoint().x, r.CenterPoint().y);
    else
      hl::click(r.CenterPoint().x, r.CenterPoint().y);
  }
  static int GridShown(int grid) {
    int shown = -1;
    ::SendMessageA(GetTradeMain(), CTradeMainDlg::WM_IS_GRID_SHOW, grid, reinterpret_cast<LPARAM>(&shown));
    return shown;
  }
};

TEST_F(Depth, RowsByShowModeAndClientSize) {
  // shipped frame entry 1: rows 30 and 15 high, labels 40 wide, half the rest for the price
  const struct Case {
    const char* name;
    int mode, w, h;
    CRect top[3];  // label, price and volume of the top row (the highest ask level shown)
    CRect ask1, separator, bid1, lastBid;
    int levels;
  } cases[] = {
      {"ten levels, 240 wide", 0, 240, 400,
       {{5, 3, 45, 18}, {50, 3, 135, 18}, {140, 3, 225, 18}}, {5, 138, 45, 153}, {5, 154, 235, 155},
       {5, 156, 45, 171}, {5, 291, 45, 306}, 10},
      {"ten levels, 301 wide", 0, 301, 500,
       {{5, 3, 45, 18}, {50, 3, 165, 18}, {170, 3, 286, 18}}, {5, 138, 45, 153}, {5, 154, 296, 155},
       {5, 156, 45, 171}, {5, 291, 45, 306}, 10},
      {"five levels, 240 wide", 1, 240, 400,
       {{5, 3, 45, 33}, {50, 3, 135, 33}, {140, 3, 225, 33}}, {5, 123, 45, 153}, {5, 154, 235, 155},
       {5, 156, 45, 186}, {5, 276, 45, 306}, 5},
      {"five levels, 301 wide", 1, 301, 500,
       {{5, 3, 45, 33}, {50, 3, 165, 33}, {170, 3, 286, 33}}, {5, 123, 45, 153}, {5, 154, 296, 155},
       {5, 156, 45, 186}, {5, 276, 45, 306}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gSettingMgr.SetSystemInt("MultiQtShowMode", c.mode);
    D* d = Alone<D>(c.w, c.h);
    CRect client;
    d->GetClientRect(&client);
    ASSERT_EQ(client.Size(), CSize(c.w, c.h));
    const int top = c.levels;
    EXPECT_EQ(Rect(d, D::LabelId(false, top)), c.top[0]);
    EXPECT_EQ(Rect(d, D::PriceId(false, top)), c.top[1]);
    EXPECT_EQ(Rect(d, D::VolumeId(false, top)), c.top[2]);
    EXPECT_EQ(Rect(d, D::LabelId(false, 1)), c.ask1);
    EXPECT_EQ(Rect(d, D::ID_SEPARATOR), c.separator);
    EXPECT_EQ(Rect(d, D::LabelId(true, 1)), c.bid1);
    EXPECT_EQ(Rect(d, D::LabelId(true, c.levels)), c.lastBid);
    // rows run from the top: each ask level above the one below it
    for (int level = 1; level < c.levels; ++level)
      EXPECT_LT(Rect(d, D::LabelId(false, level + 1)).top, Rect(d, D::LabelId(false, level)).top);
    for (int level = 1; level <= 10; ++level)
      EXPECT_EQ(Shown(d, D::PriceId(true, level)), level <= c.levels) << level;
    const CRect toggle = Rect(d, D::ID_TOGGLE);
    EXPECT_EQ(toggle.right, c.w - 5);
    EXPECT_EQ(toggle.top, 3);
    EXPECT_GT(toggle.Width(), 0);
    EXPECT_GT(toggle.Height(), 0);
  }
}

TEST_F(Depth, HiddenLevelsComeBackWithTheirCurrentTexts) {
  D* d = Alone<D>(240, 400);
  Select(d, kAu);
  SetMode(1);
  const CRect before = Rect(d, D::PriceId(false, 8));
  EXPECT_FALSE(Shown(d, D::PriceId(false, 8)));
  SendQuote(d, Levels(kAu, 421.30, 421.50, 0.01));  // written while hidden
  EXPECT_EQ(Rect(d, D::PriceId(false, 8)), before);  // hidden rows keep their places
  SetMode(0);
  for (int id : {D::LabelId(false, 8), D::PriceId(false, 8), D::VolumeId(false, 8)}) EXPECT_TRUE(Shown(d, id)) << id;
  EXPECT_EQ(d->GetElementText(D::LabelId(false, 8)), "卖八");
  EXPECT_EQ(d->GetElementText(D::PriceId(false, 8)), "421.57");
  EXPECT_EQ(d->GetElementText(D::VolumeId(false, 8)), "160");
  EXPECT_EQ(d->GetElementText(D::LabelId(true, 10)), "买十");
  EXPECT_EQ(d->GetElementText(D::PriceId(true, 10)), "421.21");
  EXPECT_EQ(d->GetElementText(D::VolumeId(true, 10)), "100");
}

TEST_F(Depth, QuotationsOfAnotherInstrumentAndNullRecordsAreIgnored) {
  D* d = Alone<D>(240, 400);
  Select(d, kAu);
  SendQuote(d, Levels(kAu, 421.30, 421.50, 0.01));
  for (const InsInfo& other : {InsInfo("Au(T+D)", 2), InsInfo("Ag(T+D)", 1)}) {
    SendQuote(d, Levels(other, 5000, 5001, 1));
    EXPECT_EQ(d->GetElementText(D::PriceId(true, 1)), "421.30") << other.strCode << other.nExchType;
  }
  EXPECT_EQ(d->SendMessage(global_msg::rev_quotation, 0, 0), 1);
  EXPECT_EQ(d->SendMessage(global_msg::update_trade, 0, 0), 1);
  EXPECT_EQ(d->GetInst(), kAu);
  // a new instrument without a cached quotation shows the empty record
  Select(d, InsInfo("Ag(T+D)", 1));
  EXPECT_EQ(d->GetElementText(D::PriceId(false, 1)), "0");
  EXPECT_EQ(d->GetElementText(D::VolumeId(false, 1)), "0");
}

TEST_F(Depth, NotificationsOtherThanClicksAndClicksOffPricesSendNothing) {
  D* d = Alone<D>(240, 400);
  Select(d, kAu);
  SendQuote(d, Levels(kAu, 421.30, 421.50, 0.01));
  for (WPARAM v : {WPARAM(D::PriceId(false, 1)) | 0x10000, WPARAM(D::PriceId(false, 1)) | 0x30000,
                   WPARAM(D::LabelId(false, 1)), WPARAM(D::VolumeId(true, 2)), WPARAM(D::ID_SEPARATOR), WPARAM(61)})
    d->SendMessage(::button_click, v, 0);
  EXPECT_TRUE(trades.empty());
  d->SendMessage(::button_click, D::PriceId(true, 4) | 0x50000, 0);
  ASSERT_EQ(trades.size(), 1u);
  EXPECT_EQ(trades[0].order.tradeType.nDirection, TradeType::DIR_SELL);
  EXPECT_DOUBLE_EQ(trades[0].order.dPrice, 421.27);
  EXPECT_EQ(trades[0].lParam, 1);
}

TEST_F(Depth, ToggleWithoutGrid12KeepsItsMarkAndTip) {
  D* d = Alone<D>(240, 400);
  auto* toggle = dynamic_cast<ZYNS::CCheckButton*>(d->GetElement(D::ID_TOGGLE));
  ASSERT_NE(toggle, nullptr);
  d->SendMessage(::splitter_init, 0, 0);
  for (int i = 0; i < 2; ++i) {
    Click(d, D::LabelId(true, 1));  // no double click of the toggle
    Click(d, D::ID_TOGGLE);
    ASSERT_TRUE(PumpUntil([&] { return toggle->GetCheck() == ZYNS::CCheckButton::em_check; }));
    hl::pump();
    EXPECT_EQ(toggle->GetCheck(), ZYNS::CCheckButton::em_check);
    EXPECT_STREQ(toggle->GetTipsText(), "显示");
  }
  EXPECT_TRUE(trades.empty());
}

class DepthInWindow : public Depth {
 protected:
  void SetUp() override {
    Depth::SetUp();
    StartSim();
    depth = Child<D>(4);
    ASSERT_NE(depth, nullptr);
    ASSERT_TRUE(depth->IsWindowVisible());
    Select(depth, kAu);
    ASSERT_TRUE(peer->command("qt Au(T+D)"));
    ASSERT_TRUE(PumpUntil([&] { return depth->GetQuotation().ask[9] > 0; }));
    trades.clear();
  }
  D* depth = nullptr;
};

TEST_F(DepthInWindow, PushedQuotationShowsTenLevelsAndBothModesArePictured) {
  const QtCommon& q = depth->GetQuotation();
  EXPECT_DOUBLE_EQ(q.bid[0], 421.30);
  EXPECT_DOUBLE_EQ(q.ask[0], 421.50);
  for (int level = 1; level <= 10; ++level) {
    EXPECT_EQ(depth->GetElementText(D::PriceId(false, level)), global_func::FormatPriceByInst(q.ask[level - 1], kAu));
    EXPECT_EQ(depth->GetElementText(D::VolumeId(true, level)), std::to_string(q.bidLot[level - 1]));
    EXPECT_GT(q.bidLot[level - 1], 0);
  }
  EXPECT_EQ(depth->GetElementText(D::PriceId(false, 10)), "421.59");
  EXPECT_EQ(depth->GetElementText(D::PriceId(true, 10)), "421.21");
  depth->UpdateWindow();
  hl::capture_window(depth->m_hWnd, ShotsDir() + "/trade_quotes_depth10.png");
  // the next quotation of the instrument updates the rows
  ASSERT_TRUE(peer->command("quote Au(T+D) 421.40 421.60"));
  ASSERT_TRUE(peer->command("qt Au(T+D)"));
  ASSERT_TRUE(PumpUntil([&] { return depth->GetElementText(D::PriceId(true, 1)) == "421.40"; }));
  SetMode(1);
  EXPECT_EQ(Rect(depth, D::LabelId(false, 1)).Height(), 30);
  EXPECT_FALSE(Shown(depth, D::PriceId(false, 6)));
  depth->UpdateWindow();
  hl::capture_window(depth->m_hWnd, ShotsDir() + "/trade_quotes_depth5.png");
  SetMode(0);
}

TEST_F(DepthInWindow, AskClickProposesABuyAndBidDoubleClickSendsASell) {
  CTradeDlg* entry = OrderEntry();
  ASSERT_NE(entry, nullptr);
  const QtCommon q = depth->GetQuotation();
  // label, volume and separator first: only the price after them is heard
  Click(depth, D::LabelId(false, 3));
  Click(depth, D::VolumeId(false, 3));
  Click(depth, D::ID_SEPARATOR);
  Click(depth, D::PriceId(false, 3));
  ASSERT_TRUE(PumpUntil([&] { return !trades.empty(); }));
  ASSERT_EQ(trades.size(), 1u);
  EXPECT_EQ(trades[0].order.insInfo, kAu);
  EXPECT_EQ(trades[0].order.tradeType.nDirection, TradeType::DIR_BUY);
  EXPECT_EQ(trades[0].order.tradeType.nKind, 3);
  EXPECT_DOUBLE_EQ(trades[0].order.dPrice, q.ask[2]);
  EXPECT_EQ(trades[0].lParam, 0);
  EXPECT_EQ(entry->GetSide(), TradeType::DIR_BUY);
  EXPECT_EQ(std::string(entry->GetPriceEdit().GetText()), "421.52");
  EXPECT_EQ(Count("400101"), 0u);
  // a double click on bid 1: a sell at the best bid, sent
  trades.clear();
  Click(depth, D::PriceId(true, 1), true);
  ASSERT_TRUE(PumpUntil([&] {
    for (const TradeNotice& t : trades)
      if (t.lParam == 1) return true;
    return false;
  }));
  const TradeNotice& sent = trades.back();
  EXPECT_EQ(sent.lParam, 1);
  EXPECT_EQ(sent.order.tradeType.nDirection, TradeType::DIR_SELL);
  EXPECT_DOUBLE_EQ(sent.order.dPrice, 421.30);
  ASSERT_TRUE(PumpUntil([&] { return Count("400101") >= 1; }));
  const std::vector<zytrade::Record> recs = zytrade::Records(*peer);
  std::string body;
  for (const zytrade::Record& r : recs)
    if (r.exch_code == "400101") body = r.json;
  EXPECT_NE(body.find("\"prod_code\":\"Au(T+D)\""), std::string::npos) << body;
  EXPECT_NE(body.find("\"bs\":\"s\""), std::string::npos) << body;
  EXPECT_NE(body.find("421.3"), std::string::npos) << body;
}

TEST_F(DepthInWindow, ToggleHidesAndShowsGrid12) {
  auto* toggle = dynamic_cast<ZYNS::CCheckButton*>(depth->GetElement(D::ID_TOGGLE));
  ASSERT_NE(toggle, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return std::string(toggle->GetTipsText()) == "隐藏"; }));  // after splitter_init
  EXPECT_EQ(GridShown(12), 1);
  EXPECT_EQ(toggle->GetCheck(), ZYNS::CCheckButton::em_uncheck);
  Click(depth, D::ID_TOGGLE);
  ASSERT_TRUE(PumpUntil([&] { return GridShown(12) == 0; }));
  EXPECT_STREQ(toggle->GetTipsText(), "显示");
  EXPECT_EQ(toggle->GetCheck(), ZYNS::CCheckButton::em_check);
  Click(depth, D::LabelId(true, 1));  // elsewhere first: the next press is no double click
  Click(depth, D::ID_TOGGLE);
  ASSERT_TRUE(PumpUntil([&] { return GridShown(12) == 1; }));
  EXPECT_STREQ(toggle->GetTipsText(), "隐藏");
  EXPECT_EQ(toggle->GetCheck(), ZYNS::CCheckButton::em_uncheck);
  EXPECT_TRUE(trades.empty());
}

TEST_F(DepthInWindow, TheOrderEntrysChoiceReachesTheDepthPanelAndTheCard) {
  CTradeDlg* entry = OrderEntry();
  auto* card = Child<CCardQtDlg>(6);
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(card, nullptr);
  const InsInfo ag("Ag(T+D)", 1);
  // a user's pick: the selection, then its notification (the combo posts exchange_sel_change)
  entry->GetInstCombo().SetCurInst(ag, false);
  entry->SendMessage(WM_COMMAND, MAKEWPARAM(CTradeDlg::IDC_INST, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(entry->GetInstCombo().m_hWnd));
  ASSERT_TRUE(PumpUntil([&] { return depth->GetInst() == ag && card->GetInst() == ag; }));
  ASSERT_TRUE(peer->command("qt Ag(T+D)"));
  ASSERT_TRUE(PumpUntil([&] { return depth->GetQuotation().bid[0] > 0; }));
  EXPECT_EQ(depth->GetElementText(D::PriceId(true, 1)), "5,420");
  EXPECT_EQ(card->GetText(CCardQtDlg::ID_NAME)->GetText(), CString("白银延期"));
}

}  // namespace
}  // namespace quotes_test
