// The orders list: the filter and status table, the blink pass, cancelling, the active-order
// notice and the filter bar.
#include "orders_fixture.h"

#include "TabDlg.h"

namespace orders_test {
namespace {

class OrdersList : public OrdersFolder {};

// (filter, MatchFlash, the order's statuses in turn) -> rows after the messages, the row's
// stored status, a blink entry, and the rows after the blink time ran out.
TEST_F(OrdersList, FilterStatusTable) {
  struct Case {
    const char* name;
    int filter;
    int flash;
    std::vector<std::string> statuses;
    std::vector<std::string> rows;
    std::string stored;
    bool blinking;
    std::vector<std::string> rowsAfter;
  } cases[] = {
      {"valid o p c blinks and leaves", 1, 1, {"o", "p", "c"}, {"L1"}, "c", true, {}},
      {"valid without flash leaves at c", 1, 0, {"o", "p", "c"}, {}, "", false, {}},
      {"all c blinks and stays", 0, 1, {"o", "c"}, {"L1"}, "c", true, {"L1"}},
      {"invalid rejected added once, updated", 2, 1, {"2", "2"}, {"L1"}, "2", false, {"L1"}},
      // the entry of an order without a row waits for the next refill
      {"matched shows only c", 3, 1, {"o", "p"}, {}, "", true, {}},
      {"matched c", 3, 1, {"o", "c"}, {"L1"}, "c", true, {"L1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gOrderHandler.Clear();
    gSettingMgr.SetSystemInt("MatchFlash", c.flash);
    CEntryFlowDlg* dlg = Orders();
    ASSERT_NE(dlg, nullptr);
    dlg->SendMessage(CEntryFlowDlg::WM_FILTER_CHANGED, c.filter == 1 ? 0 : 1, 0);
    dlg->SendMessage(CEntryFlowDlg::WM_FILTER_CHANGED, c.filter, 0);
    ASSERT_EQ(dlg->GetFilter(), c.filter);
    EXPECT_TRUE(Rows(dlg).empty());
    for (const std::string& s : c.statuses) Push(OrderPush("L1", s, s == "c" ? 0 : (s == "p" ? 1 : 2)));
    EXPECT_EQ(Rows(dlg), c.rows);
    if (!c.rows.empty()) {
      EXPECT_EQ(dlg->GetRowItem(0)->strStatus, c.stored);
      EXPECT_EQ(Cell(dlg->GetList(), 0, "localOrderNo"), "L1");
      EXPECT_EQ(Cell(dlg->GetList(), 0, "applyTime"), "09:30:15");
    }
    EXPECT_EQ(dlg->HasBlink("L1"), c.blinking);
    dlg->BlinkPass(::GetTickCount() + 2001);
    EXPECT_EQ(Rows(dlg), c.rowsAfter);
    EXPECT_EQ(dlg->HasBlink("L1"), c.rows.empty() && c.blinking);
    if (!c.rowsAfter.empty()) {
      ZYNS::CListControl::GridColor g;
      ASSERT_TRUE(dlg->GetList().FindItemColor(0, 0, g));
      EXPECT_EQ(g.crText, Theme(1));
      EXPECT_EQ(g.crBack, Theme(24));
    }
  }
}

// A cancel report removes the row under filters 1 and 3 and shows "d" under 0 and 2, where the
// row's stored status becomes "d" as well.
TEST_F(OrdersList, CancelReportByFilter) {
  for (int filter : {0, 1, 2}) {
    SCOPED_TRACE(filter);
    gOrderHandler.Clear();
    CEntryFlowDlg* dlg = Orders();
    dlg->SendMessage(CEntryFlowDlg::WM_FILTER_CHANGED, filter == 0 ? 1 : 0, 0);
    dlg->SendMessage(CEntryFlowDlg::WM_FILTER_CHANGED, filter, 0);
    Push(OrderPush("C1", "o"));
    if (filter == 2) EXPECT_TRUE(Rows(dlg).empty());
    Push(CancelPush("C1"));
    if (filter == 1) {
      EXPECT_TRUE(Rows(dlg).empty());
      continue;
    }
    if (filter == 2) {  // a cancel report adds no row; the refill shows the cancelled order
      EXPECT_TRUE(Rows(dlg).empty());
      dlg->RefreshList();
    }
    ASSERT_EQ(Rows(dlg), std::vector<std::string>{"C1"});
    EXPECT_EQ(dlg->GetRowItem(0)->strStatus, "d");
    EXPECT_EQ(Cell(dlg->GetList(), 0, "state"), gCodeTableMgr.GetCodeDesc("b_entr_stat", "d").empty()
                                                   ? "d"
                                                   : gCodeTableMgr.GetCodeDesc("b_entr_stat", "d"));
  }
}

TEST_F(OrdersList, MatchRowsUnderTheirOrderAndBadMessages) {
  CEntryFlowDlg* dlg = Orders();
  dlg->SendMessage(CEntryFlowDlg::WM_FILTER_CHANGED, 0, 0);
  Push(OrderPush("M1", "o"));
  Push(OrderPush("M2", "o"));
  Push(MatchPush("M1", "X1"));
  Push(MatchPush("M1", "X1"));  // the store drops the repeat
  Push(MatchPush("Z9", "X9"));  // no row: nothing
  EXPECT_EQ(Rows(dlg), (std::vector<std::string>{"M2", "M1"}));
  Expand(dlg, 1);
  EXPECT_EQ(Rows(dlg), (std::vector<std::string>{"M2", "M1", "-M1"}));
  EXPECT_EQ(Cell(dlg->GetList(), 2, "matchNo"), "X1");
  EXPECT_EQ(Cell(dlg->GetList(), 2, "matchTime"), "09:30:20");
  // messages without a record
  dlg->SendMessage(global_msg::rec_entry_flow, 0, 0);
  dlg->SendMessage(global_msg::rec_match_flow, 0, 0);
  dlg->SendMessage(global_msg::rec_order_cancel, 0, 0);
  EXPECT_EQ(Rows(dlg).size(), 3u);
  // a refill keeps the store's order, last on top, and the matches below
  dlg->RefreshList();
  EXPECT_EQ(Rows(dlg), (std::vector<std::string>{"M2", "M1"}));
  EXPECT_EQ(dlg->GetList().Children(dlg->GetList().FindNode(1)).size(), 1u);
  dlg->SendMessage(global_msg::sys_init, 0, 0);
  EXPECT_TRUE(Rows(dlg).empty());
}

TEST_F(OrdersList, BlinkPassTicks) {
  CEntryFlowDlg* dlg = Orders();
  dlg->SendMessage(CEntryFlowDlg::WM_FILTER_CHANGED, 0, 0);
  Push(OrderPush("B1", "p", 1));
  ASSERT_EQ(Rows(dlg), std::vector<std::string>{"B1"});
  struct Case {
    const char* name;
    const char* status;
    int part, all;
    DWORD start, now;
    bool blinks;
  } cases[] = {
      {"part 0 blinks on", "p", 0, 2, 1000, 1000 + 3600000, true},
      {"part -1 stops", "p", -1, 2, 1000, 1001, false},
      {"part 2 inside", "p", 2, 2, 1000, 3000, true},
      {"part 2 after", "p", 2, 2, 1000, 3001, false},
      {"all 0 stops", "c", 2, 0, 1000, 1001, false},
      {"all 2 inside", "c", 2, 2, 1000, 2500, true},
      {"across the wrap inside", "p", 2, 2, 0xFFFFFC00u, 0x00000200u, true},
      {"across the wrap after", "c", 2, 2, 0xFFFFFC00u, 0x00000C00u, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gSettingMgr.SetSystemInt("PartMatchTime", c.part);
    gSettingMgr.SetSystemInt("AllMatchTime", c.all);
    dlg->RecordBlink("B1", c.status, c.start);
    dlg->BlinkPass(c.now);
    EXPECT_EQ(dlg->HasBlink("B1"), c.blinks);
    ZYNS::CListControl::GridColor g;
    ASSERT_TRUE(dlg->GetList().FindItemColor(0, 0, g));
    EXPECT_EQ(g.crBack, Theme(24));
    if (!c.blinks) {
      EXPECT_EQ(g.crText, Theme(1));
      continue;
    }
    // the flag alternates 25 and 1
    st_match_flash e;
    ASSERT_TRUE(dlg->GetBlink("B1", e));
    const COLORREF first = g.crText;
    dlg->BlinkPass(c.now);
    ASSERT_TRUE(dlg->GetList().FindItemColor(0, 0, g));
    EXPECT_NE(g.crText, first);
    EXPECT_TRUE((first == Theme(25) && g.crText == Theme(1)) || (first == Theme(1) && g.crText == Theme(25)));
    dlg->ClearBlink();
  }
  // a refill ends the blinking of a partly matched order
  gSettingMgr.SetSystemInt("PartMatchTime", 0);
  dlg->RecordBlink("B1", "p");
  dlg->RefreshList();
  EXPECT_EQ(dlg->GetBlinkCount(), 0u);
}

TEST_F(OrdersList, CancelSelectionAndCancelAll) {
  CEntryFlowDlg* dlg = Orders();
  dlg->SendMessage(CEntryFlowDlg::WM_FILTER_CHANGED, 0, 0);
  {  // an empty list
    Answerer a({IDOK});
    dlg->CancelAll();
    dlg->CancelSelected();
    EXPECT_EQ(a.Texts(), (std::vector<std::string>{"当前没有报单流水！", "当前没有选中项！"}));
  }
  for (const char* s : {"2", "3", "s", "c"}) Push(OrderPush(std::string("F") + s, s, 0));
  {
    Answerer a({IDOK});
    dlg->CancelAll();
    EXPECT_EQ(a.Texts(), std::vector<std::string>{"当前没有有效报单！"});
  }
  // an order row with one of its match rows selected cancels once
  Push(OrderPush("V1", "p", 1));
  Push(MatchPush("V1", "Y1"));
  ASSERT_EQ(Rows(dlg).front(), "V1");
  Expand(dlg, 0);
  ASSERT_EQ(Rows(dlg)[1], "-V1");
  Select(dlg, {0, 1});
  dlg->CancelSelected();
  ASSERT_TRUE(PumpUntil([&] { return Count("406101") == 1; }));
  EXPECT_NE(Of("406101")[0].json.find("\"NV1\""), std::string::npos);
  // only a match row selected: no valid order
  Select(dlg, {1});
  {
    Answerer a({IDOK});
    dlg->CancelSelected();
    EXPECT_EQ(a.Texts(), std::vector<std::string>{"请选择有效报单！"});
  }
  // after its cancel report, cancel all sends nothing for it
  Push(CancelPush("V1"));
  {
    Answerer a({IDOK});
    dlg->CancelAll();
    EXPECT_EQ(a.Texts(), std::vector<std::string>{"当前没有有效报单！"});
  }
  EXPECT_EQ(CountAtLeast("406101", 1), 1u);
}

// The list keeps only the row count and states: a selection stays on its order as rows come
// and go above it; a refill clears it; the match rows listed at a refill are those the store had
// then, with a later match after them.
TEST_F(OrdersList, SelectionFollowsItsOrderAndRefilledMatches) {
  CEntryFlowDlg* dlg = Orders();
  auto& list = dlg->GetList();
  auto selected = [&] { return list.GetNextItem(-1, LVNI_SELECTED); };
  dlg->SendMessage(CEntryFlowDlg::WM_FILTER_CHANGED, 0, 0);
  Push(OrderPush("S1", "o"));
  Push(OrderPush("S2", "o"));
  Select(dlg, {1});
  Push(OrderPush("S3", "o"));  // a new top row
  ASSERT_EQ(Rows(dlg), (std::vector<std::string>{"S3", "S2", "S1"}));
  EXPECT_EQ(selected(), 2);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 2);
  EXPECT_EQ(list.GetSelectionMark(), 2);
  EXPECT_EQ(list.GetNextItem(2, LVNI_SELECTED), -1);
  Push(MatchPush("S1", "X1"));
  dlg->RefreshList();  // as many rows again
  ASSERT_EQ(Rows(dlg), (std::vector<std::string>{"S3", "S2", "S1"}));
  EXPECT_EQ(selected(), -1);
  EXPECT_EQ(list.GetSelectionMark(), -1);
  Push(MatchPush("S1", "X2"));  // after the refill
  Expand(dlg, 2);
  ASSERT_EQ(Rows(dlg), (std::vector<std::string>{"S3", "S2", "S1", "-S1", "-S1"}));
  EXPECT_EQ(Cell(list, 3, "matchNo"), "X1");
  EXPECT_EQ(Cell(list, 4, "matchNo"), "X2");
  EXPECT_EQ(Cell(list, 2, "localOrderNo"), "S1");
  EXPECT_EQ(Cell(list, 3, "localOrderNo"), "");
  // a row removed above the selection: it moves up with its order; the removed one's goes
  dlg->SendMessage(CEntryFlowDlg::WM_FILTER_CHANGED, 1, 0);
  ASSERT_EQ(Rows(dlg), (std::vector<std::string>{"S3", "S2", "S1"}));
  Select(dlg, {0, 2});
  Push(OrderPush("S2", "2"));  // no longer valid: its row goes
  ASSERT_EQ(Rows(dlg), (std::vector<std::string>{"S3", "S1"}));
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(list.GetNextItem(0, LVNI_SELECTED), 1);
  EXPECT_EQ(list.GetNextItem(1, LVNI_SELECTED), -1);
  EXPECT_EQ(list.GetItemCount(), 2);
}

TEST_F(OrdersList, CancelConfirmation) {
  gSettingMgr.SetSystemInt("CancelOrderConfirm", 1);
  CEntryFlowDlg* dlg = Orders();
  Push(OrderPush("K1", "o"));
  Push(OrderPush("K2", "o"));
  {  // declined: nothing sent
    Answerer a({IDCANCEL});
    dlg->CancelAll();
    ASSERT_EQ(a.shown().size(), 1u);
    EXPECT_EQ(a.shown()[0].text, "撤单: 报单号NK2\r\n撤单: 报单号NK1\r\n");
  }
  EXPECT_EQ(Count("406101"), 0u);
  {  // Cancel with the box ticked writes nothing
    Answerer a({-IDCANCEL});
    dlg->CancelAll();
  }
  EXPECT_EQ(UserInt("System", "CancelOrderConfirm"), 1);
  {  // "下次不再提醒" with OK
    Answerer a({-IDOK});
    Select(dlg, {0});
    dlg->CancelSelected();
    EXPECT_EQ(a.shown().size(), 1u);
  }
  ASSERT_TRUE(PumpUntil([&] { return Count("406101") == 1; }));
  EXPECT_EQ(UserInt("System", "CancelOrderConfirm"), 0);
  {
    Answerer a({});
    dlg->CancelAll();  // no question
    EXPECT_TRUE(a.shown().empty());
  }
  ASSERT_TRUE(PumpUntil([&] { return Count("406101") == 3; }));
}

TEST_F(OrdersList, ActiveOrderNotice) {
  CEntryFlowDlg* dlg = Orders();
  auto* tab = dynamic_cast<CTabDlg*>(CWnd::FromHandlePermanent(::GetParent(dlg->m_hWnd)));
  ASSERT_NE(tab, nullptr);
  CMyTabPage* page = nullptr;
  for (int i = 0; i < tab->GetPageCount(); ++i) {
    auto* p = dynamic_cast<CMyTabPage*>(tab->Strip().GetPage(i));
    if (p && reinterpret_cast<CWnd*>(p->GetData()) == dlg)
      page = p;
    else
      tab->SelectPage(i);  // another page: the list's tab gets the mark
  }
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->IsMarked());
  Push(OrderPush("A1", "o"));
  EXPECT_EQ(dlg->GetLastState(), 1);
  EXPECT_TRUE(page->IsMarked());
  EXPECT_TRUE(dlg->IsActiveOrder("A1"));
  Push(OrderPush("A1", "c", 0));
  EXPECT_FALSE(dlg->IsActiveOrder("A1"));
  dlg->CheckActiveOrder();
  EXPECT_EQ(dlg->GetLastState(), 0);
  EXPECT_FALSE(page->IsMarked());
  hl::pump();
  hl::capture_window(GetTradeMainDlg()->m_hWnd, ShotsDir() + "/trade_orders_tab.png");
  // 2047 with ActiveOrder off: the timer stops and a forced 0
  Push(OrderPush("A2", "o"));
  EXPECT_TRUE(page->IsMarked());
  gSettingMgr.SetSystemInt("ActiveOrder", 0);
  dlg->SendMessage(CEntryFlowDlg::WM_ORDER_OPTIONS, 0, 0);
  EXPECT_FALSE(page->IsMarked());
  EXPECT_EQ(dlg->GetLastState(), 0);
}

TEST_F(OrdersList, FilterBarGeometryAndMarks) {
  struct Case {
    int width;
    std::vector<int> lefts;
  } cases[] = {{300, {2, 69, 136, 203}}, {400, {10, 95, 180, 265}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const std::vector<CRect> r = CEntryFlowCtrlDlg::LayoutButtons(CRect(0, 0, c.width, 24));
    ASSERT_EQ(r.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(r[i].left, c.lefts[i]);
      EXPECT_EQ(r[i].Width(), i == 3 ? 55 : 65);
      EXPECT_EQ(r[i].top, 1);
      EXPECT_EQ(r[i].Height(), 22);
    }
  }
  CEntryFlowDlg* dlg = Orders();
  CEntryFlowCtrlDlg& bar = dlg->GetFilterBar();
  EXPECT_EQ(bar.GetMarkedFilter(), 1);
  auto clickButton = [&](UINT id) {
    CRect r;
    bar.GetButton(id)->GetWindowRect(&r);
    hl::click(r.CenterPoint().x, r.CenterPoint().y);
    hl::pump();
  };
  for (auto [id, filter] : std::vector<std::pair<UINT, int>>{{CEntryFlowCtrlDlg::IDC_ALL, 0},
                                                             {CEntryFlowCtrlDlg::IDC_ALL, 0},
                                                             {CEntryFlowCtrlDlg::IDC_MATCH, 3},
                                                             {CEntryFlowCtrlDlg::IDC_VALID, 1}}) {
    clickButton(id);
    EXPECT_EQ(dlg->GetFilter(), filter);
    int marked = 0;
    for (UINT b : {1033u, 1035u, 1037u, 1079u}) marked += bar.GetButton(b)->GetCheck();
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(bar.GetMarkedFilter(), filter);
  }
  // Tab inside the bar gives the focus to the orders panel
  bar.GetButton(CEntryFlowCtrlDlg::IDC_ALL)->SetFocus();
  MSG tab{bar.GetButton(CEntryFlowCtrlDlg::IDC_ALL)->m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(bar.PreTranslateMessage(&tab));
  const HWND focus = ::GetFocus();
  EXPECT_TRUE(focus == dlg->m_hWnd || ::IsChild(dlg->m_hWnd, focus)) << focus;
  EXPECT_FALSE(focus && ::IsChild(bar.m_hWnd, focus));
}

}  // namespace
}  // namespace orders_test

namespace orders_test {
namespace {

// What the lists take from the shipped settings: colours and the font of both themes, the
// switches, the language keys and the column files with every column the cells fill.
TEST_F(OrdersList, ShippedSettings) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    ZYNS::ui_setting_mgr.SetStyleTheme(theme);
    ZYNS::gdi_mgr.Clear();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    for (int c : {0, 1, 23, 24, 25}) EXPECT_NE(ZYNS::gdi_mgr.GetColorProperty(c), nullptr) << c;
    EXPECT_NE(ZYNS::gdi_mgr.GetFontProperty(13), nullptr);
  }
  const std::string setting = std::string(ZY_SOURCE_DIR) + "/bundle/Setting/";  // as shipped
  EXPECT_EQ(::GetPrivateProfileIntA("info", "ModifyOrderDelay", -1, (setting + "config.ini").c_str()), 5000);
  for (const char* key : {"AllMatchTime", "PartMatchTime", "MatchFlash", "CancelOrderConfirm", "ModifyOrderConfirm",
                          "ActiveOrder", "TipsAndFeedBackCancelSucceed", "TipsAndFeedBackCancelFail",
                          "TipsAndFeedBackOrderSucceed", "TipsAndFeedBackOrderFail"})
    EXPECT_NE(::GetPrivateProfileIntA("System", key, -99, (setting + "config_user.ini").c_str()), -99) << key;
  for (const char* lang : {"chs.ini", "eng.ini"}) {
    const std::string file = setting + "language/" + lang;
    char text[256] = {};
    for (const char* key : {"ValidOrder", "InvalidOrder", "MatchOrder", "AllOrder", "ModifyOrder", "CancelOrder",
                            "CancelAllOrder", "OrderNo"}) {
      ::GetPrivateProfileStringA("Custom", key, "", text, sizeof text, file.c_str());
      EXPECT_STRNE(text, "") << lang << " " << key;
    }
    ::GetPrivateProfileStringA("EntryMatchFlowDlg", "title", "", text, sizeof text, file.c_str());
    EXPECT_STRNE(text, "") << lang;
  }
  struct List {
    const char* name;
    std::vector<std::string> ids;
  } lists[] = {
      {"EntrFlow",
       {"instID", "exchType", "price", "amount", "remainAmount", "state", "orderType", "applyTime", "rspMsg",
        "localOrderNo", "orderNo", "matchNo", "matchTime"}},
      {"MatchFlow", {"instID", "exchType", "amount", "price", "matchNo", "matchTime", "orderNo"}},
  };
  for (const List& l : lists) {
    SCOPED_TRACE(l.name);
    ZYNS::CMulLanListCtl list;
    ZYNS::ColumnConfig cfg;
    ASSERT_TRUE(list.ReadColumnConfig(gSettingMgr.GetListCfgFile(l.name), cfg));
    for (const std::string& id : l.ids) EXPECT_NE(std::find(cfg.ids.begin(), cfg.ids.end(), id), cfg.ids.end()) << id;
    EXPECT_EQ(cfg.titles.size(), cfg.ids.size());
    EXPECT_EQ(cfg.widths.size(), cfg.ids.size());
  }
}

}  // namespace
}  // namespace orders_test
