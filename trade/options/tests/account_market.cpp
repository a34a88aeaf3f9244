// Contract details, delivery quotes and trading state: rows from the reference data, the
// quotation cache's own updates reaching the rows, and the double click's order template.
#include <gtest/gtest.h>

#include "MarketWindows.h"
#include "account_fixture.h"

namespace {

using acct_test::Windows;

// Checks three list windows, contract details, delivery quotes and trading state, through the
// texts of their cells. A fixture writes the list's column file first, and where rows need live
// data it stores them in gQuotationMgr before the dialog is created, so the first fill must pick
// them up. Later calls on the same manager must then reach the rows of the open dialog. Double
// clicks are followed to an entry window that collects the broadcast orders. The closing tests
// compare the shipped column files with the columns the windows fill and read the trial's messages
// in both languages.
std::string Cell(ZYNS::CMulLanListCtl& list, int row, const char* id) {
  return std::string(list.GetItemTextByID(row, id).GetString());
}

// ---- contract details ----

class Contract : public Windows {
 protected:
  void SetUp() override {
    Windows::SetUp();
    WriteColumns("ContractDetails", {{"prod_code", "合约代码"}, {"prod_name", "合约名称"}, {"variety_id", "品种类型"},
                                     {"tick", "最小变动价位"}, {"upper_limit_value", "涨停板"}, {"lower_limit_value", "跌停板"},
                                     {"exch_unit", "交易单位"}, {"measure_unit", "计量单位"}, {"market_id", "市场"}});
  }
};

TEST_F(Contract, CellsFormattedAndDescribed) {
  // The upper limit 12345.6 has to gain a separator and a second decimal, giving "12,345.60",
  // while the whole number 1000 gets the separator alone. The unit code "1" has a description,
  // unlike the "9" in the last case.
  const auto gold = acct_test::Inst("Au(T+D)", "黄金延期", MARKET_DEFER, 1, 0.01, 12345.6, 370.55, "1", 1000);
  const struct {
    ProdCodeInfo info;
    const char* column;
    const char* text;
  } cases[] = {
      {gold, "tick", "0.01"},
      {gold, "upper_limit_value", "12,345.60"},
      {gold, "lower_limit_value", "370.55"},
      {gold, "measure_unit", "1,000"},
      {gold, "exch_unit", "克/手"},
      {gold, "market_id", "延期"},
      {gold, "variety_id", "黄金"},
      // variety type 2 is code "3", type 3 code "2"
      {acct_test::Inst("Ag", "", MARKET_SPOT, 2, 1, 0, 0, "2", 1), "variety_id", "白银"},
      {acct_test::Inst("Pt", "", MARKET_FORWARD, 3, 1, 0, 0, "2", 1), "variety_id", "铂金"},
      {acct_test::Inst("Pt", "", MARKET_FORWARD, 3, 1, 0, 0, "2", 1), "market_id", "远期"},
      {acct_test::Inst("Pt", "", MARKET_SPOT, 3, 1, 0, 0, "2", 1), "market_id", "现货"},
      // a trading unit without description: the code itself
      {acct_test::Inst("Ag", "", MARKET_DEFER, 2, 1, 0, 0, "9", 1), "exch_unit", "9"},
  };
  // CellText needs no window, so the table covers formatting and descriptions apart from any list.
  // The column goes into the failure message because several cases share the same loop.
  for (const auto& c : cases) EXPECT_EQ(CContractDetailsDlg::CellText(c.info, c.column), c.text) << c.column;
}

// Codes compare by character value: '(' comes before '9', so Ag(T+D) precedes Ag99.99; '5' comes
// before 'D', so Au(T+5) precedes Au(T+D); and capitals come before small letters, which puts
// mAu(T+D) last.
TEST_F(Contract, OneRowPerInstrumentInCodeOrder) {
  CContractDetailsDlg dlg(&main);
  ASSERT_TRUE(dlg.Create(CContractDetailsDlg::IDD, &main));
  EXPECT_EQ(dlg.GetControlOption(), 3u);
  dlg.SetWindowPos(nullptr, 0, 0, 860, 260, SWP_NOZORDER);
  dlg.ShowWindow(SW_SHOW);
  auto& list = dlg.GetList();
  // A fatal check, since the loop and the cell checks below index rows 0 to 5.
  ASSERT_EQ(list.GetItemCount(), 6);
  const char* order[] = {"Ag(T+D)", "Ag99.99", "Au(T+5)", "Au(T+D)", "Au99.99", "mAu(T+D)"};
  for (int r = 0; r < 6; ++r) EXPECT_EQ(Cell(list, r, "prod_code"), order[r]);
  EXPECT_EQ(Cell(list, 3, "upper_limit_value"), "12,345.60");
  EXPECT_EQ(Cell(list, 3, "prod_name"), "黄金延期");
  EXPECT_EQ(Cell(list, 1, "tick"), "1.00");
  EXPECT_EQ(Cell(list, 0, "exch_unit"), "9");
  EXPECT_TRUE(Shot(dlg.m_hWnd, "account_contract_details"));
  dlg.DestroyWindow();
}

// ---- delivery quotes ----

class Delivery : public Windows {
 protected:
  void SetUp() override {
    Windows::SetUp();
    WriteColumns("DeliveryQt", {{"prod_code", "合约代码"}, {"prod_name", "合约名称"}, {"bid_numb", "交收买"},
                                {"ask_numb", "交收卖"}, {"mid_bid_numb", "中立仓买"}, {"mid_ask_numb", "中立仓卖"}});
    // Stored before the dialog exists, so these counts can only reach the row through the first
    // fill from the cache.
    gQuotationMgr.UpdateDeferDeliveryQuotation({"Au(T+D)", 1200, 3400, 56, 78});
    ASSERT_TRUE(dlg.Create(CDeliveryQtDlg::IDD, &main));
    dlg.SetWindowPos(nullptr, 0, 0, 640, 240, SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    // The entry stands in for the order window. It needs a handle before it can subscribe to
    // update_trade, and it stays hidden.
    ASSERT_TRUE(entry.CreateEx(0, "Static", "下单", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    ZYNS::clibc_mgr.Subscribe(global_msg::update_trade, entry.m_hWnd);
  }
  // The subscription ends while the entry's handle is still valid, so no broadcast goes to a
  // destroyed window. gtest runs this even after a fatal failure in SetUp, hence the test of the
  // dialog's handle.
  void TearDown() override {
    ZYNS::clibc_mgr.Unsubscribe(global_msg::update_trade, entry.m_hWnd);
    entry.DestroyWindow();
    if (dlg.m_hWnd) dlg.DestroyWindow();
    Windows::TearDown();
  }
  // SortColumn and OnDoubleClick take a column's index, not its id. Looking it up keeps the tests
  // independent of the order in the column file.
  int Column(const char* id) { return dlg.GetList().GetColumnIndex(id); }

  CDeliveryQtDlg dlg;
  acct_test::OrderEntry entry;
};

// Au(T+5) looks like a deferred code but belongs to the forward market, as the trading state tests
// show, so it has no row here.
TEST_F(Delivery, OnlyDeferredInstrumentsWithTheCachedCounts) {
  auto& list = dlg.GetList();
  ASSERT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(Cell(list, 0, "prod_code"), "Ag(T+D)");
  EXPECT_EQ(Cell(list, 1, "prod_code"), "Au(T+D)");
  EXPECT_EQ(Cell(list, 2, "prod_code"), "mAu(T+D)");
  EXPECT_EQ(Cell(list, 1, "bid_numb"), "1,200");
  EXPECT_EQ(Cell(list, 1, "ask_numb"), "3,400");
  EXPECT_EQ(Cell(list, 1, "mid_bid_numb"), "56");
  EXPECT_EQ(Cell(list, 1, "mid_ask_numb"), "78");
  // An instrument without a quotation shows blank cells, not "0"; a count that really is zero
  // shows "0", as the sort test checks.
  EXPECT_EQ(Cell(list, 0, "bid_numb"), "");
}

TEST_F(Delivery, QuotationUpdatesItsRowOnly) {
  auto& list = dlg.GetList();
  // The four numbers go to the bid, ask, neutral bid and neutral ask columns in that order, so the
  // last one, 4, must appear under mid_ask_numb.
  gQuotationMgr.UpdateDeferDeliveryQuotation({"Ag(T+D)", 12345, 2, 3, 4});
  EXPECT_EQ(Cell(list, 0, "bid_numb"), "12,345");
  EXPECT_EQ(Cell(list, 0, "mid_ask_numb"), "4");
  EXPECT_EQ(Cell(list, 1, "bid_numb"), "1,200");
  // no row for these: nothing changes; a null record does nothing
  gQuotationMgr.UpdateDeferDeliveryQuotation({"Au99.99", 9, 9, 9, 9});
  gQuotationMgr.UpdateDeferDeliveryQuotation({"XX", 9, 9, 9, 9});
  // Sent by hand with both parameters zero, the message must still return 1 and leave the rows
  // alone.
  EXPECT_EQ(dlg.SendMessage(global_msg::rev_defer_delivery_quotation, 0, 0), 1);
  // 9 serves as a marker: none of the counts stored so far is shown as "9", so finding it in a
  // cell would mean that one of the two foreign quotations was written to a row.
  for (int r = 0; r < list.GetItemCount(); ++r)
    for (const char* c : {"bid_numb", "ask_numb", "mid_bid_numb", "mid_ask_numb"}) EXPECT_NE(Cell(list, r, c), "9");
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_TRUE(Shot(dlg.m_hWnd, "account_delivery_quotes"));
}

// A header sort moves the rows: a quotation still reaches its instrument's row; negative and
// large counts keep their sign and separators.
TEST_F(Delivery, QuotationFindsItsRowAfterASort) {
  auto& list = dlg.GetList();
  ASSERT_EQ(list.SortColumn(Column("prod_code"), 1), 1);  // descending: mAu(T+D), Au(T+D), Ag(T+D)
  // The row numbers used below hold only if the sort really moved mAu(T+D) to the top and Ag(T+D)
  // from row 0 to row 2.
  ASSERT_EQ(Cell(list, 0, "prod_code"), "mAu(T+D)");
  // Covers the edges of digit grouping: the minus sign stays outside the groups, 1000 is the first
  // count with a separator, 999 has none and 0 is still printed.
  gQuotationMgr.UpdateDeferDeliveryQuotation({"Ag(T+D)", -1234567, 1000, 999, 0});
  EXPECT_EQ(Cell(list, 2, "bid_numb"), "-1,234,567");
  EXPECT_EQ(Cell(list, 2, "ask_numb"), "1,000");
  EXPECT_EQ(Cell(list, 2, "mid_bid_numb"), "999");
  EXPECT_EQ(Cell(list, 2, "mid_ask_numb"), "0");
  // Row 0 was Ag(T+D)'s place before the sort. A row number remembered from then would have put
  // the quotation here, in the row of mAu(T+D).
  EXPECT_EQ(Cell(list, 0, "bid_numb"), "");
  gQuotationMgr.UpdateDeferDeliveryQuotation({"Au(T+D)", 5, 6, 7, 8});
  EXPECT_EQ(Cell(list, 1, "bid_numb"), "5");
  EXPECT_EQ(Cell(list, 2, "bid_numb"), "-1,234,567");
}

// The larger count decides: more buyers than sellers gives 2, fewer gives 1. On a tie such as 4
// and 4 the clicked column decides, with mid_bid_numb giving 1 and mid_ask_numb 2.
TEST(NeutralWarehouse, DirectionTable) {
  const struct {
    int buy, sell;
    const char* column;
    int dir;
  } cases[] = {
      {5, 3, "mid_bid_numb", 2}, {5, 3, "mid_ask_numb", 2}, {3, 5, "mid_bid_numb", 1},
      {3, 5, "mid_ask_numb", 1}, {4, 4, "mid_bid_numb", 1}, {4, 4, "mid_ask_numb", 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(account_windows::NeutralDirection(c.buy, c.sell, c.column), c.dir) << c.buy << " " << c.sell << " " << c.column;
}

TEST_F(Delivery, DoubleClickHandsTheTemplateToTheOrderEntry) {
  // The two neutral counts differ only after the separator. If reading stopped at the comma, both
  // would be 12, and the tie would give direction 1 for mid_bid_numb; the expected 2 needs the
  // whole numbers 12345 and 12344.
  gQuotationMgr.UpdateDeferDeliveryQuotation({"Ag(T+D)", 7, 8, 12345, 12344});
  gQuotationMgr.UpdateDeferDeliveryQuotation({"mAu(T+D)", 7, 8, 20, 20});
  // The plain bid and ask columns fix the direction at 1 and 2 with kind 8. The neutral columns
  // use kind 9 and compare the row's two counts. A column without a count, such as prod_name,
  // gives direction 1 and kind 8.
  const struct {
    int row;
    const char* column;
    int dir, kind;
  } cases[] = {
      {1, "bid_numb", 1, 8},     {1, "ask_numb", 2, 8},     {0, "mid_bid_numb", 2, 9},  // "12,345" read as 12345
      {0, "mid_ask_numb", 2, 9}, {1, "mid_bid_numb", 1, 9}, {1, "mid_ask_numb", 1, 9},  // 56 < 78
      {2, "mid_bid_numb", 1, 9}, {2, "mid_ask_numb", 2, 9}, {1, "prod_name", 1, 8},
  };
  // Indexed by row, so it has to follow the list's code order.
  const char* codes[] = {"Ag(T+D)", "Au(T+D)", "mAu(T+D)"};
  for (const auto& c : cases) {
    // The entry keeps collecting orders, so it is emptied before each click; the size check then
    // proves that one click hands over exactly one order.
    entry.orders.clear();
    dlg.OnDoubleClick(c.row, Column(c.column));
    ASSERT_EQ(entry.orders.size(), 1u) << c.column;
    const OrderCommon& o = entry.orders[0];
    EXPECT_EQ(o.insInfo.strCode, codes[c.row]);
    EXPECT_EQ(o.insInfo.nExchType, 1);
    EXPECT_EQ(o.tradeType.nDirection, c.dir) << c.row << " " << c.column;
    EXPECT_EQ(o.tradeType.nKind, c.kind) << c.column;
    // No count from the row goes into the order: the amount is 1 and the price 0, whichever cell
    // was clicked.
    EXPECT_EQ(o.nAmount, 1);
    EXPECT_EQ(o.dPrice, 0.0);
  }
  // beside the rows: nothing
  entry.orders.clear();
  // The rows are 0 to 2, so -1 and 3 are the nearest values outside on either side.
  dlg.OnDoubleClick(-1, Column("bid_numb"));
  dlg.OnDoubleClick(3, Column("bid_numb"));
  EXPECT_TRUE(entry.orders.empty());
}

// ---- trading state ----

class State : public Windows {
 protected:
  void SetUp() override {
    Windows::SetUp();
    WriteColumns("TradeState", {{"Market", "市场"}, {"Inst", "合约"}, {"InstState", "状态"}});
    // States are stored before the dialog is created, so the first fill has to find them. "Z" is
    // there to show that a code without description appears as itself.
    gQuotationMgr.UpdateInstState({"Au99.99", "4", "1"});
    gQuotationMgr.UpdateInstState({"Au(T+D)", "2", "2"});
    gQuotationMgr.UpdateInstState({"Ag(T+D)", "Z", "3"});  // no description
    ASSERT_TRUE(dlg.Create(CTradeStateDlg::IDD, &main));
    dlg.ShowWindow(SW_SHOW);
    plat::headless::pump();
  }
  void TearDown() override {
    if (dlg.m_hWnd) dlg.DestroyWindow();
    Windows::TearDown();
  }
  CTradeStateDlg dlg;
};

TEST_F(State, ListsByMarketWithStateDescriptions) {
  // The lists are asked for by market code: "00" spot, "01" forward, "02" deferred. The control
  // ids 1075 to 1077 follow the same order of codes.
  auto& spot = dlg.GetList("00");
  auto& defer = dlg.GetList("02");
  auto& fwd = dlg.GetList("01");
  EXPECT_EQ(spot.GetDlgCtrlID(), 1075);
  EXPECT_EQ(fwd.GetDlgCtrlID(), 1076);
  EXPECT_EQ(defer.GetDlgCtrlID(), 1077);
  // The forward list is hidden but must be filled all the same, as its single row below shows.
  EXPECT_FALSE(fwd.IsWindowVisible());
  ASSERT_EQ(spot.GetItemCount(), 2);
  ASSERT_EQ(defer.GetItemCount(), 3);
  ASSERT_EQ(fwd.GetItemCount(), 1);
  EXPECT_EQ(Cell(spot, 1, "Inst"), "Au99.99");
  EXPECT_EQ(Cell(spot, 1, "Market"), "现货");
  EXPECT_EQ(Cell(spot, 1, "InstState"), "连续交易");
  EXPECT_EQ(Cell(spot, 0, "InstState"), "");  // no state known
  EXPECT_EQ(Cell(defer, 1, "InstState"), "集合竞价");
  EXPECT_EQ(Cell(defer, 0, "InstState"), "Z");
  EXPECT_EQ(Cell(fwd, 0, "Market"), "远期");
  EXPECT_TRUE(Shot(dlg.m_hWnd, "account_trade_state"));
}

TEST_F(State, ChangesReachTheRowsOfTheInstrumentsMarket) {
  auto& spot = dlg.GetList("00");
  auto& defer = dlg.GetList("02");
  auto& fwd = dlg.GetList("01");
  // a second row for one instrument in the deferred list
  const int extra = defer.InsertItemWithData(defer.GetItemCount(), 0);
  defer.SetItemTextByID(extra, "Inst", "Au(T+D)");
  gQuotationMgr.UpdateInstState({"Au(T+D)", "6", "4"});
  EXPECT_EQ(Cell(defer, 1, "InstState"), "收市");
  EXPECT_EQ(Cell(defer, extra, "InstState"), "收市");
  EXPECT_EQ(Cell(defer, 0, "InstState"), "Z");
  gQuotationMgr.UpdateInstState({"Au(T+5)", "0", "5"});  // the hidden forward list
  EXPECT_EQ(Cell(fwd, 0, "InstState"), "开市");
  // A code without description replaces the earlier description; the old text must not stay, as it
  // would show a state that no longer holds.
  gQuotationMgr.UpdateInstState({"Au99.99", "X", "6"});
  EXPECT_EQ(Cell(spot, 1, "InstState"), "X");
  // an unknown instrument, a null record: nothing
  gQuotationMgr.UpdateInstState({"Pd99", "6", "7"});
  EXPECT_EQ(dlg.SendMessage(global_msg::inst_state_change, 0, 0), 1);
  EXPECT_EQ(Cell(spot, 1, "InstState"), "X");
  EXPECT_EQ(Cell(defer, 2, "InstState"), "");
  EXPECT_EQ(Cell(fwd, 0, "InstState"), "开市");
}

TEST_F(State, FramesAndListsShareTheWidth) {
  dlg.SetWindowPos(nullptr, 0, 0, 900, 500, SWP_NOZORDER);
  plat::headless::pump();
  CRect a, b;
  dlg.GetList("00").GetWindowRect(&a);
  dlg.GetList("02").GetWindowRect(&b);
  // Two pixels of tolerance leave room for rounding when the width is divided.
  EXPECT_NEAR(a.Width(), b.Width(), 2);
  EXPECT_GT(b.left, a.right - 1);
  CRect c;
  dlg.GetClientRect(&c);
  // Equal widths alone would also hold for two collapsed lists, so together they must take more
  // than half of the client area.
  EXPECT_GT(a.Width() + b.Width(), c.Width() / 2);
}

}  // namespace

namespace {

// The shipped column files hold every column the windows fill.
TEST_F(Windows, ShippedColumnFilesHoldEveryFilledColumn) {
  // Kept by hand: a column newly filled by a window has to be added here. The ids must match the
  // files letter by letter, including day_deli_long_forz beside day_cov_long_froz.
  const std::pair<const char*, std::vector<const char*>> files[] = {
      {"ServerFund", {"r_surplus", "f_curr_bal", "f_can_use_bal", "f_can_get_bal", "f_exch_froz_bal", "f_posi_margin",
                      "f_base_margin", "f_take_margin", "f_stor_margin", "f_pt_reserve", "f_ag_margin"}},
      {"ServerStore", {"prod_code", "all_amt", "useful_amt", "can_get_amt", "today_in", "today_out", "exch_freeze",
                       "app_freeze_amt", "unit_cost", "s_offset_froz"}},
      {"ServerPosi", {"prod_code", "long_amt", "short_amt", "can_use_long", "can_use_short", "day_open_long",
                      "day_open_short", "day_cov_long", "day_cov_short", "day_deli_long", "day_deli_short",
                      "day_cov_long_froz", "day_cov_short_froz", "day_deli_long_forz", "day_deli_short_forz",
                      "long_open_avg_price", "short_open_avg_price", "long_posi_avg_price", "short_posi_avg_price",
                      "long_margin", "short_margin", "last_settle_price"}},
      {"DeliveryQt", {"prod_code", "prod_name", "bid_numb", "ask_numb", "mid_bid_numb", "mid_ask_numb"}},
      {"TradeState", {"Market", "Inst", "InstState"}},
      {"ContractDetails", {"prod_code", "prod_name", "variety_id", "tick", "upper_limit_value", "lower_limit_value",
                           "exch_unit", "measure_unit", "market_id"}},
  };
  for (const auto& f : files) {
    const std::string text = ReadFile(std::string("Setting/List/") + f.first + ".ini");
    ASSERT_FALSE(text.empty()) << f.first;
    const size_t at = text.find("AllColumnIDs=");
    ASSERT_NE(at, std::string::npos) << f.first;
    // 13 is the length of "AllColumnIDs=", so the ids start right behind the equals sign and run
    // up to the carriage return.
    const size_t from = at + 13;
    // The separator put in front lets the first id be searched like the others, enclosed on both
    // sides. Without the enclosure "bid_numb" would also be found inside "mid_bid_numb".
    const std::string ids = "∧" + text.substr(from, text.find('\r', from) - from);
    for (const char* id : f.second)
      EXPECT_NE(ids.find(std::string("∧") + id + "∧"), std::string::npos) << f.first << " " << id;
  }
  // the contract details window over its shipped file
  CContractDetailsDlg dlg(&main);
  ASSERT_TRUE(dlg.Create(CContractDetailsDlg::IDD, &main));
  // Nine headers are the nine ContractDetails ids of the table above; the fixture that writes its
  // own column file is not used here.
  EXPECT_EQ(dlg.GetList().GetHeaderCtrl()->GetItemCount(), 9);
  EXPECT_EQ(Cell(dlg.GetList(), 3, "upper_limit_value"), "12,345.60");
  dlg.DestroyWindow();
}

}  // namespace

#include "ClosePosTrialDlg.h"
#include "UISettingMgr.h"

namespace {

// The trial's amount message has its own key in both shipped languages.
TEST_F(Windows, TrialAmountMessageHasItsOwnKey) {
  ZYNS::ui_setting_mgr.SetLanguageType(1);
  // The fallback is Chinese while the language is English, so a missing key would show up as the
  // wrong text.
  EXPECT_EQ(CClosePosTrialDlg::Text("InputAmount", "请输入手数"), "Please enter the amount");
  EXPECT_EQ(CClosePosTrialDlg::Text("InputPrice", "请输入价格"), "Please enter the price");
  ZYNS::ui_setting_mgr.SetLanguageType(0);
  // The fallback "x" cannot be mistaken for the shipped text, so this result proves that the key
  // was found; the next line shows the fallback being used for an unknown key.
  EXPECT_EQ(CClosePosTrialDlg::Text("InputAmount", "x"), "请输入手数");
  EXPECT_EQ(CClosePosTrialDlg::Text("Missing", "默认"), "默认");
}

}  // namespace
