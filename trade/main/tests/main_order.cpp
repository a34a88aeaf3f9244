// The order entry inside the trade main window: the trade kind by instrument and choice, the
// price by price type, side and quotation, typing a price, fills from other panels, the row
// layout and the primitives, the grid buttons, the account label, and the order checks.
#include <gtest/gtest.h>

#include <fstream>

#include "CustomInfo.h"
#include "OrderText.h"
#include "QuotationMgr.h"
#include "main_answers.h"
#include "packed_quote.h"

namespace main_test {
namespace {

class Entry : public MainFolder {
 protected:
  // Logs in with the peer's steps, opens the window with every instrument in the combo and
  // waits for the order entry on Au(T+D) and the first account answers.
  void Start(std::vector<std::string> steps = {}, const std::string& info = "") {
    steps.insert(steps.begin(), "set:U80101:no_affirm_rpt_num=0");
    peer = std::make_unique<zytest::Peer>("trade_server.py", steps);
    LogIn(*peer, 1, info);
    gSettingMgr.SetSystemInt("QtLoadAllInst", 1);
    ASSERT_NE(Open(), nullptr);
    entry = OrderEntry();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return entry->GetCurInst().strCode == "Au(T+D)"; }));
    ASSERT_TRUE(PumpUntil([] {
      PosiInfo p;
      p.insInfo = InsInfo("Au(T+D)", 1);
      return gCustomInfo.GetDeferPosi(p);
    }));
    hl::pump();
  }
  // The combo's choice of an instrument, as a user makes it.
  void Select(const char* code) {
    CCmbProcode& combo = entry->GetInstCombo();
    combo.SetCurInst(CString(code));
    combo.SendMessage(WM_COMMAND, MAKEWPARAM(CTradeDlg::IDC_INST, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.m_hWnd));
    hl::pump();
  }
  static void Quote(std::initializer_list<std::pair<const char*, std::string>> fields) {
    CBroadcastPacket p;
    for (const auto& [k, v] : fields) p.SetValue(k, v);
    gQuotationMgr.UpdateQuotation(p);
  }
  std::string Price() { return std::string(entry->GetPriceEdit().GetText()); }
  size_t Count(const std::string& code) { return zytrade::RecordsOf(*peer, code).size(); }
  CRect Rect(HWND wnd) {
    CRect r;
    ::GetWindowRect(wnd, &r);
    entry->ScreenToClient(&r);
    return r;
  }
  CRect Rect(int id) { return Rect(::GetDlgItem(entry->m_hWnd, id)); }
  std::unique_ptr<zytest::Peer> peer;
  CTradeDlg* entry = nullptr;
};

TEST_F(Entry, KindAndStatesByInstrumentAndChoice) {
  Start();
  Quote({{"instID", "Au(T+D)"}, {"ask1", "421.5"}, {"bid1", "421.25"}, {"last", "421.3"}});
  auto enabled = [](CRadioRowCtrl& row, int i) { return row.GetButton(i).IsWindowEnabled() != FALSE; };
  struct Case {
    const char* name;
    std::function<void()> act;
    int kind;
    bool kindRow, openClose, delivery, priceEnabled;
    const char* price;  // null: not looked at
  } cases[] = {
      {"spot", [&] { Select("Au99.99"); }, 1, false, false, false, true, nullptr},
      {"deferred", [&] { Select("Au(T+D)"); }, 3, true, true, true, true, "421.50"},
      {"NYAuTN06", [&] { Select("NYAuTN06"); }, 3, true, true, false, true, nullptr},
      {"delivery chosen", [&] { Select("Au(T+D)"); entry->SendMessage(WM_TRADE_TYPE_CHANGE, 0, 8); }, 8, true, false,
       true, false, "--"},
      {"defer chosen again", [&] { entry->SendMessage(WM_TRADE_TYPE_CHANGE, 0, 3); }, 3, true, true, true, true,
       "421.50"},
      {"unknown instrument", [&] { entry->HandleInstChanged(InsInfo("XX", 1)); }, 3, true, true, true, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    hl::pump();
    EXPECT_EQ(entry->GetKind(), c.kind);
    EXPECT_EQ(enabled(entry->GetTradeTypeCtrl(), 0), c.kindRow);
    EXPECT_EQ(enabled(entry->GetKPCtrl(), 0), c.openClose);
    EXPECT_EQ(enabled(entry->GetTradeTypeCtrl(), 1), c.delivery && c.kindRow);
    EXPECT_EQ(entry->GetPriceEdit().IsEnable() != 0, c.priceEnabled);
    if (c.price) {
      EXPECT_EQ(Price(), c.price);
    }
  }
  // the menu button is off while the price is "--"
  Select("Au(T+D)");
  entry->SendMessage(WM_TRADE_TYPE_CHANGE, 0, 9);
  EXPECT_TRUE(entry->GetPrimitive(CTradeDlg::PRIM_PRICE_MENU)->IsDisable());
  EXPECT_EQ(entry->GetPriceType(), CTradeDlg::PRICE_NONE);
  entry->SendMessage(WM_TRADE_TYPE_CHANGE, 0, 3);
  EXPECT_FALSE(entry->GetPrimitive(CTradeDlg::PRIM_PRICE_MENU)->IsDisable());
  EXPECT_EQ(entry->GetPriceType(), CTradeDlg::PRICE_COUNTER);
}

TEST_F(Entry, PriceByTypeSideAndQuotation) {
  Start();
  struct Case {
    const char* name;
    const char* code;
    int type, side;
    std::vector<std::pair<const char*, std::string>> quote;
    const char* price;
  } cases[] = {
      {"counter buy", "Au(T+D)", 33, 1, {{"ask1", "421.5"}, {"bid1", "421.25"}, {"last", "421.3"}}, "421.50"},
      {"counter sell", "Au(T+D)", 33, 2, {{"ask1", "421.5"}, {"bid1", "421.25"}, {"last", "421.3"}}, "421.25"},
      {"queue buy", "Au(T+D)", 34, 1, {{"ask1", "421.5"}, {"bid1", "421.25"}, {"last", "421.3"}}, "421.25"},
      {"queue sell", "Au(T+D)", 34, 2, {{"ask1", "421.5"}, {"bid1", "421.25"}, {"last", "421.3"}}, "421.50"},
      {"last", "Au(T+D)", 35, 1, {{"ask1", "421.5"}, {"bid1", "421.25"}, {"last", "421.3"}}, "421.30"},
      {"specified stays", "Au(T+D)", 36, 1, {{"ask1", "421.5"}, {"bid1", "421.25"}, {"last", "421.3"}}, "400.00"},
      {"no ask 1: last", "Au(T+D)", 33, 1, {{"bid1", "421.25"}, {"last", "421.3"}}, "421.30"},
      {"deferred without last: last settlement", "Au(T+D)", 33, 1, {{"lastSettle", "420"}, {"lastClose", "419"}},
       "420.00"},
      {"spot without last: last close", "Au99.99", 33, 1, {{"lastSettle", "420"}, {"lastClose", "399"}}, "399.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select(c.code);
    gQuotationMgr.Clear();
    entry->SendMessage(WM_BS_CHANGE, 0, c.side);
    entry->GetPriceEdit().SetText(CString("400.00"), false);
    entry->OnMenuChoice(c.type);
    CBroadcastPacket p;
    p.SetValue("instID", c.code);
    for (const auto& [k, v] : c.quote) p.SetValue(k, v);
    gQuotationMgr.UpdateQuotation(p);
    hl::pump();
    EXPECT_EQ(entry->GetPriceType(), c.type);
    EXPECT_EQ(Price(), c.price);
  }
  // a quotation of another instrument, or of the same code on another exchange, is ignored
  Select("Au(T+D)");
  entry->OnMenuChoice(33);
  const std::string before = Price();
  Quote({{"instID", "Ag(T+D)"}, {"ask1", "5000"}});
  QtCommon other;
  other.insInfo = InsInfo("Au(T+D)", 2);
  other.ask[0] = 999;
  entry->SendMessage(global_msg::rev_quotation, reinterpret_cast<WPARAM>(&other), 0);
  EXPECT_EQ(Price(), before);
}

TEST_F(Entry, TypingAPriceSpecifiesItUntilCounterIsChosen) {
  Start();
  Quote({{"instID", "Au(T+D)"}, {"ask1", "421.5"}, {"bid1", "421.25"}});
  EXPECT_EQ(Price(), "421.50");
  entry->GetPriceEdit().SetFocus();
  hl::pump();
  ::SendMessageA(entry->GetPriceEdit().GetEdit().m_hWnd, EM_SETSEL, 0, -1);
  hl::type_text("418.5");
  hl::pump();
  EXPECT_EQ(entry->GetPriceType(), CTradeDlg::PRICE_SPECIFIED);
  EXPECT_EQ(entry->GetPrimitiveText(CTradeDlg::PRIM_PRICE_MENU), "指定价");
  const std::string typed = Price();
  Quote({{"instID", "Au(T+D)"}, {"ask1", "422"}});
  EXPECT_EQ(Price(), typed);
  entry->OnMenuChoice(33);  // the menu's choice refills at once
  EXPECT_EQ(Price(), "422.00");
  EXPECT_EQ(entry->GetPrimitiveText(CTradeDlg::PRIM_PRICE_MENU), "对手价");
  // a best-price click keeps the clicked price and shows the counter type
  entry->SendMessage(WM_BS_CHANGE, 0, 1);
  entry->GetBestBidBtn().SendMessage(BM_CLICK, 0, 0);
  hl::pump();
  EXPECT_EQ(Price(), "421.25");
  EXPECT_EQ(entry->GetPriceType(), CTradeDlg::PRICE_COUNTER);
}

TEST_F(Entry, FillsFromOtherPanels) {
  const std::string state = (dir / "state.json").string();
  std::ofstream(state) << R"({"codes": {"400101": ["ZY4034"]}})";
  Start({"state:" + state});
  Quote({{"instID", "Au99.99"}, {"ask1", "399.5"}, {"bid1", "399.25"}});
  OrderCommon o;
  o.insInfo = InsInfo("Au99.99", 1);
  o.tradeType = TradeType(2, 1);
  o.dPrice = 398.75;
  // null and invisible: ignored
  entry->SendMessage(global_msg::update_trade, 0, 0);
  entry->ShowWindow(SW_HIDE);
  entry->SendMessage(global_msg::update_trade, reinterpret_cast<WPARAM>(&o), 0);
  EXPECT_EQ(entry->GetCurInst().strCode, "Au(T+D)");
  entry->ShowWindow(SW_SHOW);
  // 0 hands with an empty amount edit: 1 hand, the order's price and side
  entry->GetAmountEdit().SetText(CString(""), false);
  entry->SendMessage(global_msg::update_trade, reinterpret_cast<WPARAM>(&o), 0);
  EXPECT_EQ(entry->GetCurInst().strCode, "Au99.99");
  EXPECT_EQ(std::string(entry->GetAmountEdit().GetText()), "1");
  EXPECT_EQ(Price(), "398.75");
  EXPECT_EQ(entry->GetSide(), 2);
  EXPECT_EQ(entry->GetPriceType(), CTradeDlg::PRICE_SPECIFIED);
  // a delivery application shows the trade-kind row for this run, not in the file
  ASSERT_FALSE(CTradeDlg::IsTradeKindRowShown());
  OrderCommon d;
  d.insInfo = InsInfo("Au(T+D)", 1);
  d.tradeType = TradeType(1, 8);
  d.nAmount = 3;
  entry->SendMessage(global_msg::update_trade, reinterpret_cast<WPARAM>(&d), 0);
  EXPECT_EQ(entry->GetKind(), 8);
  EXPECT_TRUE(CTradeDlg::IsTradeKindRowShown());
  EXPECT_TRUE(entry->GetTradeTypeCtrl().IsWindowVisible());
  EXPECT_EQ(Price(), "--");
  EXPECT_EQ(UserInt("system", "ShowDeferMode"), 0);
  // sent at once: the checks, 400101 and no statement question on this road
  gSettingMgr.SetSystemInt("AskConfirm", 0);
  OrderCommon s;
  s.insInfo = InsInfo("Au(T+D)", 1);
  s.tradeType = TradeType(1, 3);
  s.dPrice = 420;
  s.nAmount = 2;
  Answers a({});
  entry->SendMessage(global_msg::update_trade, reinterpret_cast<WPARAM>(&s), 1);
  ASSERT_TRUE(PumpUntil([&] { return Count("400101") == 1; }));
  hl::pump();
  EXPECT_TRUE(a.shown().empty());
  for (const zytrade::Record& r : zytrade::Records(*peer))
    if (r.exch_code == "400101") {
      EXPECT_EQ(zytrade::BodyMember(r, "entr_price"), "420.00");
      EXPECT_EQ(zytrade::BodyMember(r, "entr_amount"), "2");
    }
}

TEST_F(Entry, TradeKindRowFollowsShowDeferMode) {
  Start();
  // off at start: group 0 hidden, the lower rows 15 pixels up from the template's places
  const CRect box1 = Rect(CTradeDlg::IDC_GROUP1);
  const CRect box2 = Rect(CTradeDlg::IDC_GROUP2);
  const int bsOff = Rect(CTradeDlg::IDC_BS).top - box1.top;
  const int amountOff = Rect(CTradeDlg::IDC_AMOUNT).top - box2.top;
  EXPECT_FALSE(entry->GetTradeTypeCtrl().IsWindowVisible());
  gSettingMgr.SetSystemInt("ShowDeferMode", 1);
  entry->SendMessage(CTradeDlg::WM_DEFER_MODE_CHANGED, 0, 0);
  EXPECT_TRUE(entry->GetTradeTypeCtrl().IsWindowVisible());
  EXPECT_EQ(Rect(CTradeDlg::IDC_BS).top - box1.top, bsOff + 15);
  EXPECT_EQ(Rect(CTradeDlg::IDC_AMOUNT).top - box2.top, amountOff + 15);
  gSettingMgr.SetSystemInt("ShowDeferMode", 0);
  entry->SendMessage(CTradeDlg::WM_DEFER_MODE_CHANGED, 0, 0);
  EXPECT_FALSE(entry->GetTradeTypeCtrl().IsWindowVisible());
  EXPECT_EQ(Rect(CTradeDlg::IDC_BS).top - box1.top, bsOff);
  // the primitives sit by the edits
  const CRect price = Rect(entry->GetPriceEdit().m_hWnd);
  const CRect amount = Rect(entry->GetAmountEdit().m_hWnd);
  const CRect menu = entry->GetPrimitive(CTradeDlg::PRIM_PRICE_MENU)->GetRect();
  EXPECT_EQ(menu.Size(), CSize(65, 24));
  EXPECT_EQ(menu.right, price.left - 3);
  EXPECT_EQ(menu.top, price.top + (price.Height() - 24) / 2);
  EXPECT_EQ(entry->GetPrimitive(CTradeDlg::PRIM_MAX_PIC)->GetRect().left, amount.right + 3);
  EXPECT_EQ(entry->GetPrimitive(CTradeDlg::PRIM_UP_PIC)->GetRect().left, price.right + 3);
  EXPECT_EQ(entry->GetPrimitive(CTradeDlg::PRIM_UP_PIC)->GetRect().top, price.top - 1);
  CRect client;
  entry->GetClientRect(&client);
  EXPECT_EQ(entry->GetPrimitive(CTradeDlg::PRIM_GRID10_BTN)->GetRect().TopLeft(), CPoint(3, 3));
  const CRect b8 = entry->GetPrimitive(CTradeDlg::PRIM_GRID11_BTN)->GetRect();
  EXPECT_EQ(b8.left, 3);
  EXPECT_EQ(b8.bottom, client.bottom - 3);
  // a recreated panel lays the row out by the setting again
  CTradeMainDlg* main = GetTradeMainDlg();
  main->SendMessage(global_msg::destroy_popup_dlg, reinterpret_cast<WPARAM>(entry), 0);
  entry = OrderEntry();
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(::IsWindowVisible(entry->GetTradeTypeCtrl().m_hWnd) && entry->IsWindowVisible());
  EXPECT_EQ(Rect(CTradeDlg::IDC_BS).top - Rect(CTradeDlg::IDC_GROUP1).top, bsOff);
}

TEST_F(Entry, GridButtonsFollowTheirGrids) {
  Start();
  CTradeMainDlg* main = GetTradeMainDlg();
  auto* b7 = dynamic_cast<ZYNS::CCheckButton*>(entry->GetPrimitive(CTradeDlg::PRIM_GRID10_BTN));
  auto* b8 = dynamic_cast<ZYNS::CCheckButton*>(entry->GetPrimitive(CTradeDlg::PRIM_GRID11_BTN));
  ASSERT_TRUE(b7 && b8);
  EXPECT_EQ(b7->GetCheck(), ZYNS::CCheckButton::em_check);  // after splitter_init
  EXPECT_EQ(std::string(b7->GetTipsText()), "隐藏");
  entry->SendMessage(::button_click, CTradeDlg::PRIM_GRID10_BTN, 0);
  EXPECT_FALSE(main->GetSplitterMgr().IsGridShown(10));
  EXPECT_EQ(b7->GetCheck(), ZYNS::CCheckButton::em_uncheck);
  EXPECT_EQ(std::string(b7->GetTipsText()), "显示");
  entry->SendMessage(::button_click, CTradeDlg::PRIM_GRID10_BTN, 0);
  EXPECT_TRUE(main->GetSplitterMgr().IsGridShown(10));
  EXPECT_EQ(std::string(b7->GetTipsText()), "隐藏");
  entry->SendMessage(::button_click, CTradeDlg::PRIM_GRID11_BTN, 0);
  EXPECT_FALSE(main->GetSplitterMgr().IsGridShown(11));
  EXPECT_EQ(std::string(b8->GetTipsText()), "显示");
  entry->SendMessage(::button_click, MAKEWPARAM(CTradeDlg::PRIM_GRID11_BTN, 5), 0);  // a double click: nothing
  EXPECT_FALSE(main->GetSplitterMgr().IsGridShown(11));
}

TEST_F(Entry, AccountLabelBySpotAndDeferred) {
  Start({R"x(set:102002:query_value=[{"variety_id":"Au9999","curr_amt":3000,"curr_can_use":2500}])x"});
  ASSERT_TRUE(PumpUntil([] {
    int v = 0;
    return gCustomInfo.GetStorageCanUse(v, InsInfo("Au99.99", 1)) && v == 2500;
  }));
  const HWND label = ::GetDlgItem(entry->m_hWnd, CTradeDlg::IDC_ACCOUNT);
  Select("Au(T+D)");
  entry->SendMessage(global_msg::update_posi, 0, 0);
  EXPECT_EQ(BoxAnswerer::Text(label), "多:3 空:1");
  Select("Au99.99");
  EXPECT_EQ(BoxAnswerer::Text(label), "2.500 千克");
}

TEST_F(Entry, PriceMenuChoosesAndMarksTheType) {
  Start();
  Quote({{"instID", "Au(T+D)"}, {"ask1", "421.5"}, {"bid1", "421.25"}, {"last", "421.3"}});
  ZYNS::CMenuEx* menu = ZYNS::menu_mgr.GetMenu((UINT)3);
  ASSERT_NE(menu, nullptr);
  auto item = [&](unsigned long id) -> ZYNS::CMenuItem* {
    for (int i = 0; i < menu->GetItemCount(); ++i)
      if (auto* it = dynamic_cast<ZYNS::CMenuItem*>(menu->GetItem(i)); it && it->GetID() == id) return it;
    return nullptr;
  };
  ASSERT_NE(item(35), nullptr);
  entry->SendMessage(ZYNS::CMenuEx::sm_uMsgMenuCommand, reinterpret_cast<WPARAM>(item(35)), 0);
  EXPECT_EQ(entry->GetPriceType(), 35);
  EXPECT_EQ(entry->GetPrimitiveText(CTradeDlg::PRIM_PRICE_MENU), "最新价");
  EXPECT_EQ(Price(), "421.30");
  for (unsigned long id : {33ul, 34ul, 35ul, 36ul}) {
    entry->SendMessage(ZYNS::CMenuEx::sm_uMsgMenuItemState, reinterpret_cast<WPARAM>(item(id)), 0);
    EXPECT_EQ(item(id)->IsOk(), id == 35 ? 1 : 0) << id;
  }
  // the menu button pops the menu up under itself
  static bool shown;
  shown = false;
  const UINT_PTR t = ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
    ZYNS::CMenuEx* m = ZYNS::menu_mgr.GetMenu((UINT)3);
    if (m && m->IsShow()) {
      shown = true;
      ZYNS::CMenuEx::CloseMenu();
    }
  });
  entry->SendMessage(::button_click, CTradeDlg::PRIM_PRICE_MENU, 0);
  ::KillTimer(nullptr, t);
  EXPECT_TRUE(shown);
  EXPECT_EQ(entry->GetPriceType(), 35);  // closed without a choice
}

TEST_F(Entry, ClearingByMode) {
  Start();
  Quote({{"instID", "Au(T+D)"}, {"ask1", "421.5"}, {"bid1", "421.25"}});
  auto fill = [&] {
    entry->GetAmountEdit().SetText(CString("3"), false);
    entry->GetPriceEdit().SetText(CString("421.00"), false);
  };
  fill();
  entry->ClearOrderInfo(4);  // nothing
  EXPECT_EQ(std::string(entry->GetAmountEdit().GetText()), "3");
  entry->ClearOrderInfo(3);
  EXPECT_EQ(std::string(entry->GetAmountEdit().GetText()), "");
  EXPECT_EQ(Price(), "421.00");
  fill();
  entry->ClearOrderInfo(2);
  EXPECT_EQ(std::string(entry->GetAmountEdit().GetText()), "");
  EXPECT_EQ(Price(), "");
  fill();
  entry->ClearOrderInfo(1);
  EXPECT_EQ(Price(), "");
  EXPECT_TRUE(entry->GetCurInst().strCode.empty());
  EXPECT_EQ(BoxAnswerer::Text(entry->GetInstCombo().m_hWnd), "");
  EXPECT_EQ(BoxAnswerer::Text(::GetDlgItem(entry->m_hWnd, CTradeDlg::IDC_ACCOUNT)), "");
  EXPECT_EQ(entry->GetBSCtrl().GetBSFlag(), 0);
  EXPECT_EQ(entry->GetKPCtrl().GetKPFlag(), 0);
  EXPECT_EQ(entry->GetPrimitiveText(CTradeDlg::PRIM_MAX_TEXT), "0");
  EXPECT_EQ(entry->GetPrimitiveText(CTradeDlg::PRIM_UP_TEXT), "0.00");
  EXPECT_EQ(BoxAnswerer::Text(entry->GetBestAskBtn().m_hWnd), "0.00");
}

// ---- the order checks ----

class Checks : public Entry {
 protected:
  static OrderCommon Order(const char* code, int side, int kind, int hands, double price = 420) {
    OrderCommon o;
    o.insInfo = InsInfo(code, 1);
    o.tradeType = TradeType(side, kind);
    o.nAmount = hands;
    o.dPrice = price;
    return o;
  }
};

TEST_F(Checks, InstrumentSideAndKind) {
  Start();
  struct Case {
    const char* name;
    const char* area;
    OrderCommon order;
    std::vector<std::string> texts;
    bool ok;
  } cases[] = {
      {"empty code", "bj", Order("", 1, 3, 1), {"请选择合约代码！"}, false},
      {"bank customer spot", "spd", Order("Au99.99", 1, 1, 1), {"暂未开通该交易品种"}, false},
      {"bank customer Au(T+D)", "spd", Order("Au(T+D)", 1, 3, 1), {}, true},
      {"no side", "bj", Order("Au(T+D)", 0, 3, 1), {"请选择买卖方向！"}, false},
      {"no kind", "bj", Order("Au(T+D)", 1, 0, 1), {"请选择开平方向！"}, false},
      {"whole", "bj", Order("Au99.99", 1, 1, 1), {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zytrade::SetArea(c.area);
    Answers a({IDOK});
    EXPECT_EQ(CTradeDlg::GetOrderInfo(c.order), c.ok);
    EXPECT_EQ(a.Texts(), c.texts);
  }
}

TEST_F(Checks, NoHandsBeforeAnyPriceCheckAndLettersReadAsZero) {
  Start();
  Quote({{"instID", "Au(T+D)"}, {"ask1", "421.5"}, {"highLimit", "450"}, {"lowLimit", "380"}});
  EXPECT_EQ(CTradeDlg::ReadHands("abc"), 0);
  EXPECT_EQ(CTradeDlg::ReadHands("2x"), 0);
  EXPECT_EQ(CTradeDlg::ReadPrice("4a0"), 0);
  EXPECT_EQ(CTradeDlg::ReadPrice("1,234.50"), 1234.5);
  entry->GetAmountEdit().SetText(CString(""), false);
  entry->GetPriceEdit().SetText(CString("999.00"), false);  // outside the limits too
  Answers a({IDOK});
  entry->OnBnClickedButtonAsk();
  hl::pump();
  EXPECT_EQ(a.Texts(), std::vector<std::string>{"手数必须大于0！"});
  EXPECT_EQ(::GetFocus(), entry->GetAmountEdit().GetEdit().m_hWnd);
  EXPECT_EQ(Count("400101"), 0u);
}

TEST_F(Checks, PriceLimits) {
  for (const char* flag : {"0", "1"}) {
    SCOPED_TRACE(flag);
    Start({}, std::string("CheckTradePrice=") + flag + "\r\n");
    Quote({{"instID", "Au(T+D)"}, {"ask1", "421.5"}, {"highLimit", "450"}, {"lowLimit", "380"}});
    struct Case {
      OrderCommon order;
      bool ok;
    } cases[] = {
        {Order("Au(T+D)", 1, 3, 1, 460), flag[0] == '0'},
        {Order("Au(T+D)", 1, 3, 1, 379.99), flag[0] == '0'},
        {Order("Au(T+D)", 1, 3, 1, 450), true},
        {Order("Au(T+D)", 1, 8, 1, 460), true},
        {Order("Au(T+D)", 1, 9, 1, 460), true},
        {Order("mAu(T+D)", 1, 3, 1, 9999), true},  // no quotation
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.order.dPrice);
      Answers a({IDOK});
      EXPECT_EQ(CTradeDlg::CheckPrice(c.order, entry->GetPriceEdit()), c.ok);
      EXPECT_EQ(a.Texts(), c.ok ? std::vector<std::string>{} : std::vector<std::string>{"报单价格不在涨跌范围之内！"});
    }
    DestroyTradeMain();
    StopThreads();
  }
}

TEST_F(Checks, OverflowWarning) {
  Start({R"x(set:102000:query_value_defer=[{"prod_code":"Au(T+D)","long_amt":3,"short_amt":"0","can_use_long":3,"can_use_short":0}])x"});
  ASSERT_TRUE(PumpUntil([] {
    int v = 0;
    return gCustomInfo.GetCanUsePosi(v, InsInfo("Au(T+D)", 1), true) && v == 3;
  }));
  gSettingMgr.SetSystemInt("AskConfirm", 0);
  const std::string overflow = "平仓/卖出库存超过当前可用量，继续报单？";
  struct Case {
    const char* name;
    OrderCommon order;
    bool shown;
  } cases[] = {
      {"closing 5 long with 3 usable", Order("Au(T+D)", 2, 4, 5), true},
      {"closing 3 long with 3 usable", Order("Au(T+D)", 2, 4, 3), false},
      {"closing 5 short with none usable", Order("Au(T+D)", 1, 4, 5), false},
      {"selling 2 spot hands without storage", Order("Au99.99", 2, 1, 2), true},
      {"buying spot", Order("Au99.99", 1, 1, 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answers a({IDOK});
    EXPECT_TRUE(CTradeDlg::CheckOrder(c.order));
    EXPECT_EQ(a.Texts(), c.shown ? std::vector<std::string>{overflow} : std::vector<std::string>{});
  }
  {
    Answers a({IDCANCEL});  // refused
    EXPECT_FALSE(CTradeDlg::CheckOrder(Order("Au(T+D)", 2, 4, 5)));
  }
  {
    Answers a({-IDOK});  // ticked: the warning goes off
    EXPECT_TRUE(CTradeDlg::CheckOrder(Order("Au(T+D)", 2, 4, 5)));
    EXPECT_EQ(gSettingMgr.GetSystemInt("PosiOFConfirm"), 0);
    EXPECT_EQ(UserInt("system", "PosiOFConfirm"), 0);
  }
  Answers a({IDOK});
  EXPECT_TRUE(CTradeDlg::CheckOrder(Order("Au(T+D)", 2, 4, 5)));
  EXPECT_TRUE(a.shown().empty());
}

TEST_F(Checks, OrderConfirmationAndItsSwitch) {
  Start();
  gSettingMgr.SetSystemInt("PosiOFConfirm", 0);
  const OrderCommon order = Order("Au(T+D)", 1, 3, 2, 421.5);
  struct Case {
    const char* name;
    std::vector<int> answers;
    bool ok;
    size_t boxes;
    int askConfirm;  // in memory and in the file afterwards
  } cases[] = {
      {"cancelled", {IDCANCEL}, false, 1, 1},
      {"ticked with Cancel", {-IDCANCEL}, false, 1, 1},
      {"ticked, then No", {-IDOK, IDNO}, true, 2, 1},
      {"ticked, then Yes", {-IDOK, IDYES}, true, 2, 0},
      {"switched off", {}, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answers a(c.answers);
    EXPECT_EQ(CTradeDlg::CheckOrder(order), c.ok);
    ASSERT_EQ(a.shown().size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(a.shown()[0].text, "下单: Au(T+D) 延期开多 2手 价格: 421.50");
      EXPECT_EQ(a.shown()[0].caption, global_func::GetTradeTypeText(order.tradeType));
    }
    if (c.boxes == 2) {
      EXPECT_EQ(a.shown()[1].text, "关闭此提示可能造成意外报单，确认下次不提示？");
    }
    EXPECT_EQ(gSettingMgr.GetSystemInt("AskConfirm"), c.askConfirm);
    EXPECT_EQ(UserInt("system", "AskConfirm"), c.askConfirm);  // the shipped file's section is "system"
  }
}

}  // namespace
}  // namespace main_test
