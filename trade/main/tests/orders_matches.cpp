// The matches list and the dialog of one order with its matches; screenshots of the orders list
// with a blinking row and of the dialog.
#include "orders_fixture.h"

#include "TabDlg.h"

namespace orders_test {
namespace {

class MatchesList : public OrdersFolder {
 protected:
  static std::vector<std::string> Keys(CMatchFlowDlg* dlg) {
    std::vector<std::string> out;
    auto& list = dlg->GetList();
    for (int i = 0; i < list.GetItemCount(); ++i) {
      const auto* item = reinterpret_cast<const st_flow_item*>(list.GetItemData(i));
      out.push_back(item ? item->strKey : "?");
    }
    return out;
  }
  // Opens the order dialog by the way given and keeps its two lists' cells.
  struct Seen {
    std::string title;
    std::vector<std::string> orderRow;  // instID, price, state, orderNo
    std::vector<std::string> matchNos, matchPrices;
  };
  Seen OpenBy(const std::function<void()>& open, const std::string& shot = "") {
    Seen seen;
    bool done = false;
    Answerer a({}, [&](HWND box) {
      auto* d = dynamic_cast<CEntryMatchFlowDlg*>(CWnd::FromHandlePermanent(box));
      if (!d) return false;
      if (!done) {
        done = true;
        seen.title = BoxAnswerer::Text(box);
        auto& o = d->GetOrderList();
        for (const char* id : {"instID", "price", "state", "orderNo"}) seen.orderRow.push_back(Cell(o, 0, id));
        auto& m = d->GetMatchList();
        for (int i = 0; i < m.GetItemCount(); ++i) {
          seen.matchNos.push_back(Cell(m, i, "matchNo"));
          seen.matchPrices.push_back(Cell(m, i, "price"));
        }
        if (!shot.empty()) hl::capture_window(box, ShotsDir() + "/" + shot);
        ::PostMessageA(box, WM_CLOSE, 0, 0);
      }
      return true;
    });
    open();
    EXPECT_TRUE(done);
    return seen;
  }
};

TEST_F(MatchesList, OneRowPerKeyNewestOnTop) {
  CMatchFlowDlg* dlg = Matches();
  ASSERT_NE(dlg, nullptr);
  Push(OrderPush("P1", "o"));
  Push(MatchPush("P1", "X1"));
  dlg->SendMessage(global_msg::rec_match_flow, 0, 0);  // no record: nothing
  MatchInfo again;
  again.strMatchNo = "X1";
  again.strOrderNo = "NP1";
  dlg->SendMessage(global_msg::rec_match_flow, (WPARAM)&again, 0);  // a repeated message
  again.strOrderNo = "NP2";                                          // the same number, another order
  dlg->SendMessage(global_msg::rec_match_flow, (WPARAM)&again, 0);
  Push(MatchPush("P1", "X2"));
  EXPECT_EQ(Keys(dlg), (std::vector<std::string>{"X2NP1", "X1NP2", "X1NP1"}));
  EXPECT_EQ(Cell(dlg->GetList(), 0, "matchTime"), "09:30:20");
  EXPECT_EQ(Cell(dlg->GetList(), 0, "orderNo"), "NP1");
  // a refill skips listed matches
  dlg->RefreshList();
  EXPECT_EQ(Keys(dlg).size(), 3u);
  dlg->SendMessage(global_msg::sys_init, 0, 0);
  EXPECT_TRUE(Keys(dlg).empty());
}

TEST_F(MatchesList, OrderWithItsMatchesByEveryWay) {
  CMatchFlowDlg* dlg = Matches();
  Push(OrderPush("Q1", "o"));
  for (const char* no : {"Y1", "Y2", "Y3"}) Push(MatchPush("Q1", no));
  Push(OrderPush("Q1", "c", 0));
  ASSERT_EQ(Keys(dlg).front(), "Y3NQ1");
  // the matches page of the layout's tab is shown
  auto* tab = dynamic_cast<CTabDlg*>(CWnd::FromHandlePermanent(::GetParent(dlg->m_hWnd)));
  ASSERT_NE(tab, nullptr);
  for (int i = 0; i < tab->GetPageCount(); ++i)
    if (reinterpret_cast<CWnd*>(tab->Strip().GetPage(i)->GetData()) == dlg) tab->SelectPage(i);
  hl::pump();
  ASSERT_TRUE(dlg->IsWindowVisible());
  auto& list = dlg->GetList();
  list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetSelectionMark(0);
  // by double click
  CRect r;
  list.GetItemRect(0, &r, LVIR_BOUNDS);
  list.ClientToScreen(&r);
  Seen s = OpenBy([&] { hl::double_click(r.left + 20, r.CenterPoint().y); hl::pump(); }, "trade_orders_match_dialog.png");
  EXPECT_EQ(s.title, "同一报单下的所有成交单");
  ASSERT_EQ(s.orderRow.size(), 4u);
  EXPECT_EQ(s.orderRow[0], "Au(T+D)");
  EXPECT_EQ(s.orderRow[3], "NQ1");
  EXPECT_EQ(s.matchNos, (std::vector<std::string>{"Y3", "Y2", "Y1"}));
  // by command 2032 and by the context menu's item
  s = OpenBy([&] { dlg->SendMessage(WM_COMMAND, CMatchFlowDlg::ID_MENU_VIEW_ORDER, 0); });
  EXPECT_EQ(s.matchNos.size(), 3u);
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  dlg->AddContextMenuItems(&menu);
  EXPECT_EQ(menu.GetMenuItemCount(), 2);  // column settings, the order's matches; no "刷新"
  EXPECT_EQ(menu.GetMenuItemID(1), (UINT)CMatchFlowDlg::ID_MENU_VIEW_ORDER);
  // an order the store no longer has: one row with only its order number
  gOrderHandler.Clear();
  s = OpenBy([&] { dlg->ShowOrderOfRow(0); });
  EXPECT_EQ(s.orderRow, (std::vector<std::string>{"", "0.00", "", "NQ1"}));  // the empty record's cells
  EXPECT_TRUE(s.matchNos.empty());
}

TEST_F(MatchesList, DeliveryApplicationPriceIsDashes) {
  CMatchFlowDlg* dlg = Matches();
  Push("#ApiName=onRecvRtnDeferDeliveryAppOrder#buyOrSell=s#localOrderNo=D1#orderNo=ND1#instID=Au(T+D)#amount=1"
       "#remainAmount=1#status=o#middleFlag=0#");
  Push(MatchPush("D1", "Z1", "onRecvRtnDeferDeliveryAppMatch", "middleFlag=0#"));
  ASSERT_EQ(Keys(dlg).size(), 1u);
  EXPECT_EQ(Cell(dlg->GetList(), 0, "price"), "--");
  Seen s = OpenBy([&] { dlg->ShowOrderOfRow(0); });
  EXPECT_EQ(s.matchPrices, std::vector<std::string>{"--"});
  EXPECT_EQ(s.orderRow[1], "--");
}

TEST_F(MatchesList, MarketPriceOrderPriceIsDashes) {
  CMatchFlowDlg* dlg = Matches();
  Push(OrderPush("M1", "c", 0, "onRecvRtnDeferOrder", "order_type=4#"));
  Push(MatchPush("M1", "X1"));
  ASSERT_EQ(Keys(dlg).size(), 1u);
  Seen s = OpenBy([&] { dlg->ShowOrderOfRow(0); });
  ASSERT_EQ(s.orderRow.size(), 4u);
  EXPECT_EQ(s.orderRow[1], "--");  // as in the orders list
  EXPECT_EQ(s.matchPrices, std::vector<std::string>{"421.50"});
}

// The orders list of the layout with a partly matched order blinking over a resting one.
TEST_F(MatchesList, OrdersListShot) {
  CEntryFlowDlg* orders = Orders();
  Push(OrderPush("W1", "o"));
  Push(OrderPush("W2", "o"));
  Push(MatchPush("W2", "V1"));
  Push(OrderPush("W2", "p", 1));
  ASSERT_TRUE(orders->HasBlink("W2"));
  orders->BlinkPass(::GetTickCount());
  ZYNS::CListControl::GridColor g;
  ASSERT_TRUE(orders->GetList().FindItemColor(0, 0, g));
  EXPECT_EQ(g.crText, Theme(25));
  Expand(orders, 0);
  hl::pump();
  hl::capture_window(orders->m_hWnd, ShotsDir() + "/trade_orders_blink.png");
  hl::capture_window(GetTradeMainDlg()->m_hWnd, ShotsDir() + "/trade_orders_main.png");
}

}  // namespace
}  // namespace orders_test
