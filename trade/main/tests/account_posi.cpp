// The positions list: rows from position snapshots, the floating profit and loss of pushed
// quotations, the click roads, closing, reversing and the close trial against the trading peer.
#include "ClosePosTrialDlg.h"
#include "OrderText.h"
#include "account_fixture.h"

namespace account_test {
namespace {

class PosiList : public AccountFolder {
 protected:
  static void Notify(CPosiDlg* dlg, UINT code, int row) {
    NMITEMACTIVATE act = {};
    act.hdr.hwndFrom = dlg->GetList().m_hWnd;
    act.hdr.idFrom = CListBaseDlg::IDC_LIST;
    act.hdr.code = code;
    act.iItem = row;
    dlg->SendMessage(WM_NOTIFY, CListBaseDlg::IDC_LIST, (LPARAM)&act);
  }
  static std::string Cell(CPosiDlg* dlg, int row, const char* id) { return OrdersFolder::Cell(dlg->GetList(), row, id); }
  static std::string Json(const std::string& json, const std::string& key) {
    const size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return "";
    size_t v = at + key.size() + 3;
    while (v < json.size() && (json[v] == ' ' || json[v] == '"')) ++v;
    size_t end = json.find_first_of("\",}", v);
    return json.substr(v, end - v);
  }
  // The positions of two instruments listed (three rows), the list wide enough to show the
  // P/L column.
  CPosiDlg* ShowTwoInstruments() {
    Positions({{"Au(T+D)", 3, 2}, {"Ag(T+D)", 1, 0}});
    CPosiDlg* dlg = Posi();
    if (!dlg || !PumpUntil([&] { return PosiRows(dlg).size() == 3; })) return nullptr;
    dlg->SetWindowPos(nullptr, 0, 0, 1000, 200, SWP_NOMOVE | SWP_NOZORDER);
    hl::pump();
    return dlg;
  }
};

// Snapshots in sequence -> rows from the top: new instruments on top (the one handled last
// topmost), an instrument's short row above its long row, a side dropping to 0 losing its row.
TEST_F(PosiList, RowsFollowSnapshots) {
  CPosiDlg* dlg = Posi();
  ASSERT_NE(dlg, nullptr);
  // the peer's answer: two new instruments in one update
  EXPECT_EQ(PosiRows(dlg), (std::vector<std::string>{"Au(T+N1) S", "Au(T+N1) L", "Au(T+D) S", "Au(T+D) L"}));
  const int td = RowOf(dlg, "Au(T+D)", true);
  EXPECT_EQ(Cell(dlg, td, "long_short"), "多仓");
  EXPECT_EQ(Cell(dlg, td, "all_posi"), "3");
  EXPECT_EQ(Cell(dlg, td, "yes_posi"), "2");
  EXPECT_EQ(Cell(dlg, td, "tod_posi"), "1");
  EXPECT_EQ(Cell(dlg, td, "useful_posi"), "3");
  EXPECT_EQ(Cell(dlg, td, "open_avg"), "418.20");
  EXPECT_EQ(Cell(dlg, td, "avg_price"), "418.50");
  EXPECT_EQ(Cell(dlg, td, "gua_money"), "125,550.00");
  EXPECT_EQ(Cell(dlg, RowOf(dlg, "Au(T+D)", false), "long_short"), "空仓");
  struct Step {
    const char* name;
    std::vector<Side> posi;
    std::vector<std::string> rows;
  } steps[] = {
      {"the long part drops to 0", {{"Au(T+D)", 0, 2}, {"Au(T+N1)", 2, 1}}, {"Au(T+N1) S", "Au(T+N1) L", "Au(T+D) S"}},
      {"a new instrument with both sides",
       {{"Ag(T+D)", 1, 1}, {"Au(T+D)", 0, 2}, {"Au(T+N1)", 2, 1}},
       {"Ag(T+D) S", "Ag(T+D) L", "Au(T+N1) S", "Au(T+N1) L", "Au(T+D) S"}},
      {"a long part again: below its short row",
       {{"Ag(T+D)", 1, 1}, {"Au(T+D)", 4, 2}, {"Au(T+N1)", 2, 1}},
       {"Ag(T+D) S", "Ag(T+D) L", "Au(T+N1) S", "Au(T+N1) L", "Au(T+D) S", "Au(T+D) L"}},
      {"an instrument gone", {{"Au(T+D)", 4, 0}}, {"Au(T+D) L"}},
      {"two new instruments, the last handled on top",
       {{"Ag(T+D)", 0, 5}, {"Au(T+D)", 4, 0}, {"mAu(T+D)", 2, 0}},
       {"mAu(T+D) L", "Ag(T+D) S", "Au(T+D) L"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    Positions(s.posi);
    ASSERT_TRUE(PumpUntil([&] { return PosiRows(dlg) == s.rows; })) << ::testing::PrintToString(PosiRows(dlg));
  }
  EXPECT_EQ(Cell(dlg, RowOf(dlg, "Au(T+D)", true), "all_posi"), "4");
  // a full refresh (the column settings) builds the rows again in map order, each on top
  dlg->SendMessage(CListBaseDlg::WM_LIST_COLUMNS_CHANGED, CPosiDlg::COLUMN_PAGE, 0);
  EXPECT_EQ(PosiRows(dlg), (std::vector<std::string>{"mAu(T+D) L", "Au(T+D) L", "Ag(T+D) S"}));
}

// change_surplus writes the side's floating P/L with the instrument's decimals and no grouping;
// a row whose side text matches neither text stays.
TEST_F(PosiList, SurplusFollowsQuotations) {
  CPosiDlg* dlg = ShowTwoInstruments();
  ASSERT_NE(dlg, nullptr);
  ::RedrawWindow(dlg->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  const int agRow = RowOf(dlg, "Ag(T+D)", true);
  dlg->GetList().SetItemTextByID(agRow, "long_short", "x");
  Quote("Au(T+D)", 421.25, 421.5, 420.5);
  PosiInfo p(InsInfo("Au(T+D)", 1));
  ASSERT_TRUE(gCustomInfo.GetPosi(p));
  ASSERT_GT(p.longSide.floatSurplus, 1000);  // big enough for a thousands separator
  ASSERT_LT(p.shortSide.floatSurplus, -1000);
  EXPECT_EQ(Cell(dlg, RowOf(dlg, "Au(T+D)", true), "posi_pl"), global_func::FormatDouble(p.longSide.floatSurplus, 2));
  EXPECT_EQ(Cell(dlg, RowOf(dlg, "Au(T+D)", false), "posi_pl"), global_func::FormatDouble(p.shortSide.floatSurplus, 2));
  Quote("Ag(T+D)", 0, 0, 450);
  EXPECT_EQ(Cell(dlg, agRow, "posi_pl"), "0.00");  // as the row's writing left it
  dlg->GetList().SetItemTextByID(agRow, "long_short", "多仓");
  Quote("Ag(T+D)", 0, 0, 460);
  PosiInfo ag(InsInfo("Ag(T+D)", 1));
  ASSERT_TRUE(gCustomInfo.GetPosi(ag));
  ASSERT_NE(ag.longSide.floatSurplus, 0);
  EXPECT_EQ(Cell(dlg, agRow, "posi_pl"), global_func::FormatDouble(ag.longSide.floatSurplus, 0));  // tick 1
  // only the changed rows are painted again: the picture shows the new figures
  hl::pump();
  ::RedrawWindow(dlg->GetList().m_hWnd, nullptr, nullptr, RDW_UPDATENOW);
  hl::capture_window(dlg->m_hWnd, ShotsDir() + "/account_posi_surplus.png");
}

// A quotation repaints the two P/L cells it rewrote, not their rows nor the header; a hidden
// list takes the new figures and stays hidden.
TEST_F(PosiList, QuotationInvalidatesOnlyTheChangedCells) {
  CPosiDlg* dlg = ShowTwoInstruments();
  ASSERT_NE(dlg, nullptr);
  ZYNS::CListControl& list = dlg->GetList();
  Quote("Au(T+D)", 421.25, 421.5, 421.5);  // every row's P/L in the instrument's format
  ::RedrawWindow(dlg->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  CRect update;
  ASSERT_FALSE(::GetUpdateRect(list.m_hWnd, &update, FALSE));
  Quote("Au(T+D)", 421.25, 421.5, 421.75);
  const int plCol = list.GetColumnIndex("posi_pl");
  CRect longCell, shortCell, cells;
  ASSERT_TRUE(list.GetSubItemRect(RowOf(dlg, "Au(T+D)", true), plCol, LVIR_BOUNDS, longCell));
  ASSERT_TRUE(list.GetSubItemRect(RowOf(dlg, "Au(T+D)", false), plCol, LVIR_BOUNDS, shortCell));
  cells.UnionRect(&longCell, &shortCell);
  ASSERT_TRUE(::GetUpdateRect(list.m_hWnd, &update, FALSE));
  auto text = [](const CRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom);
  };
  EXPECT_EQ(text(update), text(cells));
  ::RedrawWindow(list.m_hWnd, nullptr, nullptr, RDW_UPDATENOW);
  EXPECT_FALSE(::GetUpdateRect(list.GetListHeader().m_hWnd, &update, FALSE));  // the header is not painted again
  PosiInfo p(InsInfo("Au(T+D)", 1));
  ASSERT_TRUE(gCustomInfo.GetPosi(p));
  EXPECT_EQ(Cell(dlg, RowOf(dlg, "Au(T+D)", true), "posi_pl"), global_func::FormatDouble(p.longSide.floatSurplus, 2));
  list.ShowWindow(SW_HIDE);
  Quote("Au(T+D)", 421.25, 421.5, 422.5);
  EXPECT_FALSE(list.GetStyle() & WS_VISIBLE);
  ASSERT_TRUE(gCustomInfo.GetPosi(p));
  EXPECT_EQ(Cell(dlg, RowOf(dlg, "Au(T+D)", false), "posi_pl"), global_func::FormatDouble(p.shortSide.floatSurplus, 2));
  list.ShowWindow(SW_SHOW);
}

// Texts written into the list between quotations (a cell, a row's code, a row removed) are
// read again: the next quotation sets every P/L cell to its figure.
TEST_F(PosiList, QuotationAfterTheListChangedRewritesItsCells) {
  Positions({{"Au(T+D)", 3, 2}, {"Ag(T+D)", 1, 0}});
  CPosiDlg* dlg = Posi();
  ASSERT_TRUE(PumpUntil([&] { return PosiRows(dlg).size() == 3; }));
  ZYNS::CListControl& list = dlg->GetList();
  const int plCol = list.GetColumnIndex("posi_pl");
  auto shownPl = [&](bool isLong) {
    PosiInfo p(InsInfo("Au(T+D)", 1));
    EXPECT_TRUE(gCustomInfo.GetPosi(p));
    return global_func::FormatDouble(isLong ? p.longSide.floatSurplus : p.shortSide.floatSurplus, 2);
  };
  Quote("Au(T+D)", 421.25, 421.5, 421.5);
  const int longRow = RowOf(dlg, "Au(T+D)", true);
  ASSERT_EQ(Cell(dlg, longRow, "posi_pl"), shownPl(true));
  list.SetItemText(longRow, plCol, "x");
  Quote("Ag(T+D)", 5500, 5501, 5501);  // Au's figures stay: its cells are still rewritten
  EXPECT_EQ(Cell(dlg, longRow, "posi_pl"), shownPl(true));
  // the Ag row takes the Au code: its P/L becomes the Au long figure
  const int agRow = RowOf(dlg, "Ag(T+D)", true);
  list.SetItemText(agRow, list.GetColumnIndex("prod_code"), "Au(T+D)");
  Quote("Ag(T+D)", 5500, 5501, 5502);
  EXPECT_EQ(Cell(dlg, agRow, "posi_pl"), shownPl(true));
  list.DeleteItem(longRow);
  const int shortRow = RowOf(dlg, "Au(T+D)", false);
  ASSERT_GE(shortRow, 0);
  list.SetItemText(shortRow, plCol, "y");
  Quote("Ag(T+D)", 5500, 5501, 5503);
  EXPECT_EQ(Cell(dlg, shortRow, "posi_pl"), shownPl(false));
}

// A click fills the order entry with a close of the usable amount at the best bid; a click on
// no row or with the setting off does nothing; a double click with no bid fills, then refuses.
TEST_F(PosiList, ClickFillsTheOrderEntry) {
  CPosiDlg* dlg = Posi();
  CTradeDlg* entry = OrderEntry();
  ASSERT_NE(entry, nullptr);
  Quote("Au(T+D)", 421.25, 421.5, 421.3);
  Notify(dlg, NM_CLICK, RowOf(dlg, "Au(T+D)", true));
  EXPECT_EQ(entry->GetCurInst().strCode, "Au(T+D)");
  EXPECT_EQ(std::string(entry->GetAmountEdit().GetText()), "3");
  EXPECT_EQ(std::string(entry->GetPriceEdit().GetText()), "421.25");
  Notify(dlg, NM_CLICK, RowOf(dlg, "Au(T+D)", false));
  EXPECT_EQ(std::string(entry->GetAmountEdit().GetText()), "2");
  EXPECT_EQ(std::string(entry->GetPriceEdit().GetText()), "421.50");
  Notify(dlg, NM_CLICK, -1);
  gSettingMgr.SetSystemInt("ClickUpdateOrder", 0);
  Notify(dlg, NM_CLICK, RowOf(dlg, "Au(T+D)", true));
  EXPECT_EQ(std::string(entry->GetAmountEdit().GetText()), "2");
  // no bid: the double click fills the entry, then "NoBid1"
  gQuotationMgr.Clear();
  Quote("Au(T+D)", 0, 421.5, 421.3);
  EXPECT_EQ(Boxes({IDOK}, [&] { Notify(dlg, NM_DBLCLK, RowOf(dlg, "Au(T+D)", true)); }),
            std::vector<std::string>{"当前市场不存在买一价，不允许此操作！"});
  EXPECT_EQ(std::string(entry->GetAmountEdit().GetText()), "3");
  gSettingMgr.SetSystemInt("DClickSendOrder", 0);
  EXPECT_TRUE(Boxes({}, [&] { Notify(dlg, NM_DBLCLK, RowOf(dlg, "Au(T+D)", true)); }).empty());
  EXPECT_TRUE(Orders().empty());
}

// Close decisions: forward, no bid or ask, the confirmation answered, ticked, switched off.
TEST_F(PosiList, CloseDecisions) {
  CPosiDlg* dlg = Posi();
  Quote("Au(T+D)", 421.25, 421.5, 421.3);
  Quote("Au(T+N1)", 421.0, 421.6, 421.3);
  const int before = UserInt("System", "CovPosiConfirm");
  Mark(dlg, RowOf(dlg, "Au(T+N1)", true));
  EXPECT_EQ(Boxes({IDOK}, [&] { dlg->SendMessage(CPosiDlg::WM_POSI_CLOSE); }),
            std::vector<std::string>{"远期合约，不允许平仓操作！"});
  Mark(dlg, RowOf(dlg, "Au(T+N1)", true));
  EXPECT_EQ(Boxes({IDOK}, [&] { dlg->SendMessage(CPosiDlg::WM_POSI_REVERSE); }),
            std::vector<std::string>{"远期合约，不支持反手操作！"});
  Mark(dlg, RowOf(dlg, "Au(T+N1)", true));
  EXPECT_EQ(Boxes({IDOK}, [&] { dlg->SendMessage(CPosiDlg::WM_POSI_TRIAL); }),
            std::vector<std::string>{"远期合约，不支持平仓试算操作！"});
  Mark(dlg, RowOf(dlg, "Au(T+D)", true));
  std::vector<Shown> shown;
  EXPECT_EQ(Boxes({IDCANCEL}, [&] { dlg->SendMessage(CPosiDlg::WM_POSI_CLOSE); }, &shown),
            std::vector<std::string>{"合约代码：Au(T+D)\r\n多空方向：多仓\r\n平仓数量：3\r\n价格：421.25\r\n"});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "平仓确认");
  EXPECT_EQ(UserInt("System", "CovPosiConfirm"), before);  // a Cancel changes no setting
  // no selection
  Mark(dlg, -1);
  EXPECT_EQ(Boxes({IDOK}, [&] { dlg->SendMessage(CPosiDlg::WM_POSI_CLOSE); }),
            std::vector<std::string>{"当前没有选中项！"});
  EXPECT_TRUE(Orders().empty());
  // OK with the box ticked: the close of the usable amount at the bid, the setting written 0
  Mark(dlg, RowOf(dlg, "Au(T+D)", true));
  EXPECT_EQ(Boxes({-IDOK}, [&] { dlg->SendMessage(CPosiDlg::WM_POSI_CLOSE); }).size(), 1u);
  ASSERT_EQ(CountAtLeast("400101", 1), 1u);
  const std::string close = Orders()[0];
  EXPECT_EQ(Json(close, "prod_code"), "Au(T+D)");
  EXPECT_EQ(Json(close, "bs"), "s");
  EXPECT_EQ(Json(close, "offset_flag"), "1");
  EXPECT_EQ(Json(close, "entr_amount"), "3");
  EXPECT_EQ(UserInt("System", "CovPosiConfirm"), 0);
  EXPECT_FALSE(gSettingMgr.IsSystemFlag("CovPosiConfirm"));
  ASSERT_EQ(TipsOf(4).size(), 1u);
  EXPECT_NE(TipsOf(4)[0].strMsg.find("\r\n提示信息：处理成功\r\n"), std::string::npos) << TipsOf(4)[0].strMsg;
  // the short row without asking now: a buy at the ask; no ask refuses with "NoAsk1"
  Mark(dlg, RowOf(dlg, "Au(T+D)", false));
  EXPECT_TRUE(Boxes({}, [&] { dlg->SendMessage(CPosiDlg::WM_POSI_CLOSE); }).empty());
  ASSERT_EQ(CountAtLeast("400101", 2), 2u);
  EXPECT_EQ(Json(Orders()[1], "bs"), "b");
  gQuotationMgr.Clear();
  Quote("Au(T+D)", 421.25, 0, 421.3);
  EXPECT_EQ(Boxes({IDOK}, [&] { dlg->SendMessage(CPosiDlg::WM_POSI_CLOSE); }),
            std::vector<std::string>{"当前市场不存在卖一价，不允许此操作！"});
  EXPECT_EQ(Count("400101"), 2u);
}

// A refused close shows a failure tip by the switches; a reverse opens only after a closed close.
TEST_F(PosiList, CloseRefusedAndReverse) {
  Start(false, {}, R"("codes": {"400101": ["ZY4001", "ZY0000", "ZY4001", "ZY0000", "ZY0000"]})");
  CPosiDlg* dlg = Posi();
  gSettingMgr.SetSystemInt("CovPosiConfirm", 0);
  gSettingMgr.SetSystemInt("OppCovConfirm", 0);
  Quote("Au(T+D)", 421.25, 421.5, 421.3);
  Mark(dlg, RowOf(dlg, "Au(T+D)", true));
  dlg->SendMessage(CPosiDlg::WM_POSI_CLOSE);  // ZY4001
  ASSERT_EQ(TipsOf(4).size(), 1u);
  EXPECT_NE(TipsOf(4)[0].strMsg.find("提示信息：应答 ZY4001"), std::string::npos);
  // the close passes, the open is refused: two-line tip of kind 5
  dlg->SendMessage(CPosiDlg::WM_POSI_REVERSE);
  ASSERT_EQ(CountAtLeast("400101", 3), 3u);
  std::vector<std::string> orders = Orders();
  EXPECT_EQ(Json(orders[1], "offset_flag"), "1");
  EXPECT_EQ(Json(orders[2], "offset_flag"), "0");
  EXPECT_EQ(Json(orders[2], "bs"), "s");  // closing a long sells, then opens a short
  EXPECT_EQ(Json(orders[2], "entr_amount"), "3");
  ASSERT_EQ(TipsOf(5).size(), 1u);
  OrderCommon closeOrder;
  closeOrder.insInfo = InsInfo("Au(T+D)", 1);
  closeOrder.tradeType = TradeType(TradeType::DIR_SELL, 4);
  closeOrder.nAmount = 3;
  closeOrder.dPrice = 421.25;
  OrderCommon openOrder = closeOrder;
  openOrder.tradeType.nKind = 3;
  EXPECT_EQ(TipsOf(5)[0].strMsg, "平仓成功：" + global_func::FormatOrderConfirm(closeOrder) + "\r\n开仓失败：" +
                                     global_func::FormatOrderConfirm(openOrder) + "\r\n");
  // both pass: the success tip
  dlg->SendMessage(CPosiDlg::WM_POSI_REVERSE);
  ASSERT_EQ(CountAtLeast("400101", 5), 5u);
  ASSERT_EQ(TipsOf(5).size(), 2u);
  EXPECT_EQ(TipsOf(5)[1].strMsg, "平仓：" + global_func::FormatOrderConfirm(closeOrder) + "\r\n开仓：" +
                                     global_func::FormatOrderConfirm(openOrder) + "\r\n");
  // a refused close sends no open order
  Start(false, {}, R"("codes": {"400101": ["ZY4001"]})");
  gSettingMgr.SetSystemInt("OppCovConfirm", 0);
  Quote("Au(T+D)", 421.25, 421.5, 421.3);
  dlg = Posi();
  Mark(dlg, RowOf(dlg, "Au(T+D)", true));
  dlg->SendMessage(CPosiDlg::WM_POSI_REVERSE);
  ASSERT_EQ(CountAtLeast("400101", 1), 1u);
  hl::pump();
  EXPECT_EQ(Count("400101"), 1u);
}

// The trial opens popup child 28 with kind 4, the side and the useful_posi amount.
TEST_F(PosiList, TrialOpensTheDialog) {
  CPosiDlg* dlg = Posi();
  EXPECT_TRUE(dlg->GetCtrlBar().IsTrialShown());
  EXPECT_TRUE(dlg->GetCtrlBar().GetButton(CPosiCtrlDlg::IDC_TRIAL).IsWindowVisible());
  Mark(dlg, RowOf(dlg, "Au(T+D)", false));
  dlg->GetCtrlBar().SendMessage(WM_COMMAND, MAKEWPARAM(CPosiCtrlDlg::IDC_TRIAL, BN_CLICKED), 0);
  auto* trial = dynamic_cast<CClosePosTrialDlg*>(GetTradeMainDlg()->GetChildWnd(28));
  ASSERT_NE(trial, nullptr);
  EXPECT_TRUE(trial->IsWindowVisible());
  EXPECT_EQ(trial->GetOrder().insInfo.strCode, "Au(T+D)");
  EXPECT_EQ(trial->GetOrder().tradeType.nKind, 4);
  EXPECT_EQ(trial->GetOrder().tradeType.nDirection, TradeType::DIR_BUY);
  EXPECT_EQ(trial->GetOrder().nAmount, 2);
  trial->ShowWindow(SW_HIDE);
}

// Button bar geometry: (client width, trial shown, Chinese) -> rectangles.
TEST(PosiCtrlLayout, Table) {
  struct Case {
    int width;
    bool trial, chinese;
    std::vector<CRect> rects;
  } cases[] = {
      {250, true, true, {{5, 1, 95, 19}, {100, 1, 160, 19}, {165, 1, 225, 19}}},
      {250, true, false, {{5, 1, 115, 19}, {120, 1, 180, 19}, {185, 1, 245, 19}}},
      {250, false, true, {{0, 0, 0, 0}, {5, 1, 65, 19}, {70, 1, 130, 19}}},
      {220, true, true, {{0, 1, 90, 19}, {90, 1, 150, 19}, {150, 1, 210, 19}}},  // gap 0 and margin 0
      {211, true, true, {{-3, 1, 87, 19}, {84, 1, 144, 19}, {141, 1, 201, 19}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(CPosiCtrlDlg::LayoutButtons(CRect(0, 0, c.width, 20), c.trial, c.chinese), c.rects);
  }
}

// A bank e-account customer: "--" in three columns, no change_surplus, no trial button.
TEST_F(PosiList, SpdCustomer) {
  Start(true);
  CPosiDlg* dlg = Posi();
  ASSERT_TRUE(PumpUntil([&] { return RowOf(dlg, "Au(T+D)", true) >= 0; }));  // the rows follow the answers
  const int row = RowOf(dlg, "Au(T+D)", true);
  EXPECT_EQ(Cell(dlg, row, "avg_price"), "--");
  EXPECT_EQ(Cell(dlg, row, "posi_pl"), "--");
  EXPECT_EQ(Cell(dlg, row, "gua_money"), "--");
  EXPECT_EQ(Cell(dlg, row, "open_avg"), "418.20");
  Quote("Au(T+D)", 421.25, 421.5, 425);
  EXPECT_EQ(Cell(dlg, row, "posi_pl"), "--");
  EXPECT_FALSE(dlg->GetCtrlBar().IsTrialShown());
  EXPECT_FALSE(dlg->GetCtrlBar().GetButton(CPosiCtrlDlg::IDC_TRIAL).IsWindowVisible());
}

}  // namespace
}  // namespace account_test
