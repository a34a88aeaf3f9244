// The pre-order list: the change table, colours and cell texts, delete, send now with its
// claim, the unsent check and the filter bar.
#include <atomic>
#include <thread>

#include "preorders_fixture.h"
#include "scribex.h"

namespace preorders_test {
namespace {

class PreOrderList : public PreOrdersFolder {
 protected:
  void SetFilter(int filter) {
    const UINT msg = filter == 0   ? CPreOrderFlowDlg::WM_FILTER_UNSENT
                     : filter == 1 ? CPreOrderFlowDlg::WM_FILTER_SENT
                     : filter == 2 ? CPreOrderFlowDlg::WM_FILTER_FAILED
                                   : CPreOrderFlowDlg::WM_FILTER_ALL;
    List()->SendMessage(msg, 0, 0);
    ASSERT_EQ(List()->GetFilter(), filter);
  }
  // Adds and waits until its 2052 has been handled.
  int Add(const PreOrderInfo& p) {
    const int id = gPreOrderMgr.Add(p);
    hl::pump();
    return id;
  }
  // The list's tab page, after another page was selected so that a mark shows.
  CMyTabPage* ListPage() {
    auto* tab = dynamic_cast<CTabDlg*>(CWnd::FromHandlePermanent(::GetParent(List()->m_hWnd)));
    if (!tab) return nullptr;
    CMyTabPage* page = nullptr;
    for (int i = 0; i < tab->GetPageCount(); ++i) {
      auto* p = dynamic_cast<CMyTabPage*>(tab->Strip().GetPage(i));
      if (p && reinterpret_cast<CWnd*>(p->GetData()) == List())
        page = p;
      else
        tab->SelectPage(i);
    }
    return page;
  }
  ZYNS::CListControl::GridColor StateColor(int row) {
    ZYNS::CListControl::GridColor g;
    auto& list = List()->List();
    EXPECT_TRUE(list.FindItemColor(row, list.GetColumnIndex("State"), g)) << row;
    return g;
  }
};

// (filter, the pre-order's states in turn, each followed by 2052 kind 1) -> whether the row is
// there after the add and after each change, and its State text. Under "已发送" and "发送失败"
// a pre-order that newly enters the state appears at once.
TEST_F(PreOrderList, ChangeTable) {
  struct Case {
    const char* name;
    int filter;
    bool shownAtAdd;
    std::vector<std::pair<int, bool>> states;  // state, row there after it
    std::string lastText;
  } cases[] = {
      {"unsent: a sent one leaves", 0, true, {{1, false}}, ""},
      {"unsent: a failed one leaves", 0, true, {{2, false}}, ""},
      {"unsent: back to 0 stays", 0, true, {{0, true}}, "未发送"},
      {"sent: appears when sent, then failed stays", 1, false, {{1, true}, {2, true}}, "发送失败"},
      {"sent: a refused one does not appear", 1, false, {{2, false}}, ""},
      {"failed: appears when refused, then sent stays", 2, false, {{2, true}, {1, true}}, "已发送"},
      {"all: follows every state", 5, true, {{3, true}, {1, true}}, "已发送"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gPreOrderMgr.Clear();
    SetFilter(c.filter);
    ASSERT_TRUE(Rows().empty());
    const int id = Add(Manual());
    EXPECT_EQ(Rows().size(), c.shownAtAdd ? 1u : 0u);
    for (auto [state, shown] : c.states) {
      gPreOrderMgr.SetState(id, state);
      List()->SendMessage(CPreOrderFlowDlg::WM_PRE_ORDER_CHANGED, id, CPreOrderMgr::NOTICE_SENT);
      EXPECT_EQ(Rows(), shown ? std::vector<int>{id} : std::vector<int>{}) << state;
    }
    if (!c.lastText.empty() && !Rows().empty()) {
      EXPECT_EQ(Cell(0, "State"), c.lastText);
      EXPECT_EQ(StateColor(0).crText, c.lastText == "已发送" ? RGB(255, 0, 0) : RGB(0, 0, 0));
    }
  }
}

// The other change kinds, and notices for pre-orders the manager no longer has.
TEST_F(PreOrderList, TriggerAmountPartnerClearedAndUnknownIds) {
  SetFilter(5);
  const int cond = Add(Cond(300, 2));
  const int manual = Add(Manual());
  ASSERT_EQ(Rows(), (std::vector<int>{manual, cond}));
  EXPECT_EQ(Cell(1, "TriCondition"), "当最新价<=300.00时发出");
  EXPECT_EQ(Cell(0, "TriCondition"), "手动");
  ASSERT_TRUE(gPreOrderMgr.SetTriggerPrice(cond, 298.5));  // posts kind 2
  hl::pump();
  EXPECT_EQ(Cell(1, "TriCondition"), "当最新价<=298.50时发出");
  // kind 5: the quantity cell from the manager's copy
  List()->List().SetItemText(0, "hand", "x");
  List()->SendMessage(CPreOrderFlowDlg::WM_PRE_ORDER_CHANGED, manual, CPreOrderFlowDlg::NOTICE_AMOUNT);
  EXPECT_EQ(Cell(0, "hand"), "2");
  // an unknown id changes nothing
  for (int kind : {0, 1, 2, 5}) List()->SendMessage(CPreOrderFlowDlg::WM_PRE_ORDER_CHANGED, 999, kind);
  EXPECT_EQ(Rows(), (std::vector<int>{manual, cond}));
  // a removed partner loses its row even when the manager no longer has it
  gPreOrderMgr.Delete(cond);
  List()->SendMessage(CPreOrderFlowDlg::WM_PRE_ORDER_CHANGED, cond, CPreOrderMgr::NOTICE_SENT);
  EXPECT_EQ(Rows(), (std::vector<int>{manual, cond}));
  List()->SendMessage(CPreOrderFlowDlg::WM_PRE_ORDER_CHANGED, cond, CPreOrderMgr::NOTICE_PARTNER);
  EXPECT_EQ(Rows(), std::vector<int>{manual});
  // cleared saved pre-orders (kind 4): refilled
  gPreOrderMgr.ClearSaved();
  hl::pump();
  EXPECT_TRUE(Rows().empty());
}

// Fill order, the cells and the pre-orders restored at login.
TEST_F(PreOrderList, CellsAndNewestOnTop) {
  SetFilter(5);
  PreOrderInfo market = Manual(2);
  market.order.strOrderType = "3";
  const int loss = Add(Stop(1, 2, "M1", 295, 2, -3));
  const int profit = Add(Stop(2, 2, "M1", 310, 1, 2));
  const int plain = Add(Stop(2, 2, "M2", 310, 1, 0));
  const int m = Add(market);
  ASSERT_EQ(Rows(), (std::vector<int>{m, plain, profit, loss}));
  EXPECT_EQ(Cell(3, "Type"), "止损单（本地）");
  EXPECT_EQ(Cell(2, "Type"), "止盈单（本地）");
  EXPECT_EQ(Cell(3, "Price"), "最新价 -3T");
  EXPECT_EQ(Cell(2, "Price"), "最新价+2T");
  EXPECT_EQ(Cell(1, "Price"), "最新价");
  EXPECT_EQ(Cell(0, "Price"), "--");
  EXPECT_EQ(Cell(0, "Type"), "手动预埋单（本地）");
  EXPECT_EQ(Cell(0, "ProdCode"), "Au(T+D)");
  EXPECT_EQ(Cell(0, "ExchType"), global_func::GetTradeTypeText(market.order.tradeType));
  EXPECT_EQ(Cell(0, "hand"), "2");
  EXPECT_EQ(Cell(0, "Time"), "10:11:12");
  EXPECT_EQ(Cell(0, "State"), "未发送");
  EXPECT_EQ(Cell(3, "TriCondition"), "当最新价<=295.00时发出");
  PreOrderInfo priced = Manual();
  EXPECT_EQ(CPreOrderFlowDlg::PriceText(priced), "300.00");
  priced.order.tradeType = TradeType(1, 8);
  EXPECT_EQ(CPreOrderFlowDlg::PriceText(priced), "--");
  // saved, then restored at the next login: listed like added ones
  gPreOrderMgr.Save();
  gPreOrderMgr.Clear();
  List()->SendMessage(CPreOrderFlowDlg::WM_PRE_ORDER_CHANGED, (WPARAM)-1, CPreOrderMgr::NOTICE_CLEARED);
  ASSERT_TRUE(Rows().empty());
  gPreOrderMgr.Restore();
  ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 4; }));
}

// Red text exactly for state 1, on the backgrounds by row; recoloured after a deletion.
TEST_F(PreOrderList, StateColours) {
  SetFilter(5);
  std::vector<int> ids;
  for (int state : {0, 1, 2, 3, 4}) {
    const int id = Add(Manual());
    gPreOrderMgr.SetState(id, state);
    ids.push_back(id);
  }
  SetFilter(5);  // refilled with the states
  ASSERT_EQ(Rows().size(), 5u);
  for (int row = 0; row < 5; ++row) {
    const int state = 4 - row;
    const ZYNS::CListControl::GridColor g = StateColor(row);
    EXPECT_EQ(g.crText, state == 1 ? RGB(255, 0, 0) : RGB(0, 0, 0)) << row;
    EXPECT_EQ(g.crBack, Theme(row % 2 ? 23 : 24)) << row;
    ZYNS::CListControl::GridColor other;
    EXPECT_FALSE(List()->List().FindItemColor(row, List()->List().GetColumnIndex("Type"), other) &&
                 other.nColumn != -1);
  }
  // the top row deleted: the sent one moves from row 3 to row 2
  Select({0});
  {
    Answers answers({IDYES});
    List()->DeleteSelection();
  }
  ASSERT_EQ(Rows().size(), 4u);
  EXPECT_EQ(StateColor(2).crText, RGB(255, 0, 0));
  EXPECT_EQ(StateColor(2).crBack, Theme(24));
  EXPECT_EQ(StateColor(3).crText, RGB(0, 0, 0));
  EXPECT_EQ(StateColor(3).crBack, Theme(23));
}

TEST_F(PreOrderList, DeleteAsksOnceAndSelectsTheTopRow) {
  SetFilter(0);
  {
    Answers answers({IDOK});
    List()->DeleteSelection();
    EXPECT_EQ(answers.Texts(), std::vector<std::string>{"当前没有选中项！"});
  }
  std::vector<int> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(Add(Manual()));
  ASSERT_EQ(Rows().size(), 4u);
  Select({0, 1, 2});
  {  // declined: nothing goes
    Answers answers({IDNO});
    List()->DeleteSelection();
    EXPECT_EQ(answers.Texts(), std::vector<std::string>{"确认删除所选预埋单？"});
  }
  EXPECT_EQ(Rows().size(), 4u);
  sxl::Capture log;
  {
    Answers answers({IDYES});
    List()->DeleteSelection();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].caption, "确认");
  }
  EXPECT_EQ(Rows(), std::vector<int>{ids[0]});
  EXPECT_EQ(List()->List().GetSelectedCount(), 1u);
  EXPECT_EQ(List()->List().GetItemState(0, LVIS_SELECTED), (UINT)LVIS_SELECTED);
  std::vector<PreOrderInfo> left;
  gPreOrderMgr.GetList(left, 5);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].nId, ids[0]);
  for (int i = 1; i < 4; ++i)
    EXPECT_EQ(log.count("删除预埋单，ID:" + std::to_string(ids[i]), "user"), 1) << ids[i];
}

// Send now: a state other than 0 is refused; with "PreOrderConfirm" off it goes without a
// dialog and the row follows the manager's notice.
TEST_F(PreOrderList, SendNowRefusesAnythingButUnsentAndSendsWithoutConfirmation) {
  SetFilter(5);
  {
    Answers answers({IDOK});
    List()->SendSelection(-1);
    EXPECT_EQ(answers.Texts(), std::vector<std::string>{"当前没有选中项！"});
  }
  for (int state : {1, 2, 3, 4}) {
    SCOPED_TRACE(state);
    gPreOrderMgr.Clear();
    const int id = Add(Manual());
    if (state == 3)
      ASSERT_TRUE(gPreOrderMgr.Claim(id));  // the work thread holds it
    else
      gPreOrderMgr.SetState(id, state);
    SetFilter(5);
    Answers answers({IDOK});
    List()->SendSelection(0);
    EXPECT_EQ(answers.Texts(), std::vector<std::string>{"当前项不处于未发送状态!"});
    EXPECT_EQ(StateOf(id), state);
  }
  EXPECT_TRUE(UntilMarker().empty());
  // a pre-order gone between the click and the fetch: nothing
  const int gone = Add(Manual());
  SetFilter(0);
  gPreOrderMgr.Delete(gone);
  {
    Answers answers({});
    List()->SendSelection(0);
    EXPECT_TRUE(answers.shown().empty());
  }
  gPreOrderMgr.Clear();
  SetFilter(0);
  const int id = Add(Manual());
  sxl::Capture log;
  {
    Answers answers({});
    List()->SendSelection(0);
    EXPECT_TRUE(answers.shown().empty());
  }
  EXPECT_EQ(StateOf(id), PreOrderInfo::STATE_SENT);
  EXPECT_EQ(log.count("手动发送预埋单.", "user"), 1);
  ASSERT_TRUE(PumpUntil([&] { return Rows().empty(); }));
  const std::vector<zytrade::Record> sent = UntilMarker();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].exch_code, "400101");
  SetFilter(1);
  EXPECT_EQ(Rows(), std::vector<int>{id});
  // a double click on a row sends it now
  ShowListTab();
  SetFilter(0);
  const int clicked = Add(Manual());
  CRect r;
  List()->List().GetItemRect(0, &r, LVIR_BOUNDS);
  List()->List().ClientToScreen(&r);
  hl::double_click(r.left + 20, r.CenterPoint().y);
  ASSERT_TRUE(PumpUntil([&] { return StateOf(clicked) == PreOrderInfo::STATE_SENT; }));
  EXPECT_EQ(UntilMarker().size(), 1u);
}

// With "PreOrderConfirm" on a stop pre-order's price is recomputed first; without a quotation
// the stored price is shown and sent; a declined confirmation sends nothing.
TEST_F(PreOrderList, ConfirmationShowsTheRecomputedOrStoredPrice) {
  gSettingMgr.SetSystemInt("PreOrderConfirm", 1);
  SetFilter(0);
  const int stop = Add(Stop(1, 2, "M1", 295, 2, -3));
  const std::string type = global_func::GetTradeTypeText(TradeType(2, 4));
  {  // no quotation: the stored price
    Answers answers({IDCANCEL});
    List()->SendSelection(0);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].caption, type);
    EXPECT_EQ(answers.shown()[0].text, "下单: Au(T+D) " + type + " 2手 价格: 300.00");
  }
  EXPECT_EQ(StateOf(stop), PreOrderInfo::STATE_UNSENT);
  EXPECT_TRUE(UntilMarker().empty());
  Quote("Au(T+D)", {{"last", "310"}, {"highLimit", "330"}, {"lowLimit", "290"}});
  {
    Answers answers({IDOK});
    List()->SendSelection(0);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, "下单: Au(T+D) " + type + " 2手 价格: 309.97");
  }
  std::vector<zytrade::Record> sent = UntilMarker();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].json.find("309.97"), std::string::npos) << sent[0].json;
  // no quotation for this one: the stored price goes out
  gQuotationMgr.Clear();
  gPreOrderMgr.Clear();
  SetFilter(0);
  const int other = Add(Stop(2, 2, "M2", 310, 1, 2));
  {
    Answers answers({IDOK});
    List()->SendSelection(0);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, "下单: Au(T+D) " + type + " 2手 价格: 300.00");
  }
  EXPECT_EQ(StateOf(other), PreOrderInfo::STATE_SENT);
  sent = UntilMarker();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].json.find("300"), std::string::npos) << sent[0].json;
  // kinds 8 and 9: no price in the text
  gPreOrderMgr.Clear();
  SetFilter(0);
  PreOrderInfo delivery = Manual();
  delivery.order.tradeType = TradeType(1, 8);
  Add(delivery);
  {
    Answers answers({IDCANCEL});
    List()->SendSelection(0);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text,
              "下单: Au(T+D) " + global_func::GetTradeTypeText(delivery.order.tradeType) + " 2手");
  }
}

// A send the server refuses: state 2 and, under "发送失败", the row appears at once (the peer
// refuses 400101 here).
TEST_F(PreOrderList, RefusedSendAppearsUnderFailed) {
  WriteFile("state.json", "{\"codes\": {\"400101\": [\"ZY9999\"]}}");
  StartPeer({"state:" + (dir / "state.json").string()});
  SetFilter(2);
  const int cond = Add(Cond(300, 1));
  EXPECT_TRUE(Rows().empty());
  Quote("Au(T+D)", {{"last", "300.5"}});  // the work thread sends it
  ASSERT_TRUE(PumpUntil([&] { return Rows() == std::vector<int>{cond}; }));
  EXPECT_EQ(StateOf(cond), PreOrderInfo::STATE_FAILED);
  EXPECT_EQ(Cell(0, "State"), "发送失败");
  EXPECT_EQ(StateColor(0).crText, RGB(0, 0, 0));
  // a failed one is not sent now
  Answers answers({IDOK});
  List()->SendSelection(0);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"当前项不处于未发送状态!"});
  EXPECT_EQ(UntilMarker().size(), 1u);
}

// Send now on the UI thread and a trigger on the work thread for one pre-order at once place
// one order.
TEST_F(PreOrderList, SendNowAndATriggerAtOncePlaceOneOrder) {
  SetFilter(0);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    gQuotationMgr.Clear();
    const int id = Add(Cond(300, 1));
    ASSERT_EQ(List()->GetRowId(0), id);
    std::atomic<bool> go{false}, pushed{false};
    std::thread pusher([&] {
      while (!go) std::this_thread::yield();
      Quote("Au(T+D)", {{"last", "300.5"}});  // hands rev_quotation to this thread's windows
      pushed = true;
    });
    Answers answers({});  // "当前项不处于未发送状态!" when the trigger claimed it first
    go = true;
    List()->SendSelection(0);
    EXPECT_TRUE(PumpUntil([&] { return pushed.load(); }));
    pusher.join();
    ASSERT_TRUE(PumpUntil([&] { return StateOf(id) == PreOrderInfo::STATE_SENT; }));
    for (const Shown& s : answers.shown()) EXPECT_EQ(s.text, "当前项不处于未发送状态!");
    const std::vector<zytrade::Record> sent = UntilMarker();
    EXPECT_EQ(sent.size(), 1u);
    gPreOrderMgr.Delete(id);
    List()->SendMessage(CPreOrderFlowDlg::WM_PRE_ORDER_CHANGED, id, CPreOrderMgr::NOTICE_PARTNER);
    hl::pump();
  }
}

// An added row flashes the tab at once (also under a filter that hides it); the timer's check
// stops it; 2047 with "ActiveOrder" off stops the timer and sends a forced 0.
TEST_F(PreOrderList, UnsentCheckFlashesTheTab) {
  CMyTabPage* page = ListPage();
  ASSERT_NE(page, nullptr);
  SetFilter(2);
  EXPECT_FALSE(page->IsMarked());
  const int id = Add(Manual());
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(List()->GetLastState(), 1);
  EXPECT_TRUE(page->IsMarked());
  gPreOrderMgr.SetState(id, PreOrderInfo::STATE_SENT);
  List()->CheckActiveOrder();
  EXPECT_EQ(List()->GetLastState(), 0);
  EXPECT_FALSE(page->IsMarked());
  EXPECT_TRUE(List()->IsActiveOrder("anything"));
  Add(Manual());
  EXPECT_TRUE(page->IsMarked());
  gSettingMgr.SetSystemInt("ActiveOrder", 0);
  List()->SendMessage(CPreOrderFlowDlg::WM_ORDER_OPTIONS, 0, 0);
  EXPECT_EQ(List()->GetLastState(), 0);
  EXPECT_FALSE(page->IsMarked());
  // the timer is gone: a second kill answers false
  EXPECT_FALSE(::KillTimer(List()->m_hWnd, CPreOrderFlowDlg::TIMER_UNSENT));
  gSettingMgr.SetSystemInt("ActiveOrder", 1);
  List()->SendMessage(CPreOrderFlowDlg::WM_ORDER_OPTIONS, 0, 0);
  EXPECT_TRUE(::KillTimer(List()->m_hWnd, CPreOrderFlowDlg::TIMER_UNSENT));
}

// The four radio buttons (18 px, their widths), one marked at any time, each choosing its
// filter; the bar in the list's corner; the buttons' texts; Tab from the send button.
TEST_F(PreOrderList, FilterBarButtonsAndLayout) {
  ShowListTab();
  CPreOrderFlowDlg* dlg = List();
  const UINT ids[4] = {2053, 2054, 2055, 2056};
  const int widths[4] = {70, 80, 70, 60};
  const char* texts[4] = {"未发送", "发送失败", "已发送", "全部"};
  for (int i = 0; i < 4; ++i) {
    ZYNS::CRadioBtn* b = dlg->GetRadio(ids[i]);
    ASSERT_NE(b, nullptr);
    CRect r;
    b->GetWindowRect(&r);
    EXPECT_EQ(r.Width(), widths[i]);
    EXPECT_EQ(BoxAnswerer::Text(b->m_hWnd), texts[i]);
    EXPECT_EQ(::GetParent(b->m_hWnd), dlg->GetFilterBar().m_hWnd);
  }
  EXPECT_EQ(dlg->GetRadio(2053)->GetCheck(), 1);
  const int sent = Add(Manual());
  gPreOrderMgr.SetState(sent, PreOrderInfo::STATE_SENT);
  Add(Manual());
  for (auto [id, filter, rows] : std::vector<std::tuple<UINT, int, size_t>>{
           {2056, 5, 2}, {2056, 5, 2}, {2055, 1, 1}, {2054, 2, 0}, {2053, 0, 1}}) {
    CRect r;
    dlg->GetRadio(id)->GetWindowRect(&r);
    hl::click(r.CenterPoint().x, r.CenterPoint().y);
    hl::pump();
    EXPECT_EQ(dlg->GetFilter(), filter) << id;
    EXPECT_EQ(Rows().size(), rows) << id;
    int marked = 0;
    for (UINT b : ids) marked += dlg->GetRadio(b)->GetCheck();
    EXPECT_EQ(marked, 1) << id;
    EXPECT_EQ(dlg->GetRadio(id)->GetCheck(), 1) << id;
  }
  EXPECT_EQ(BoxAnswerer::Text(dlg->GetDeleteBtn().m_hWnd), "删除");
  EXPECT_EQ(BoxAnswerer::Text(dlg->GetSendBtn().m_hWnd), "发送");
  EXPECT_EQ(BoxAnswerer::Text(dlg->GetModifyBtn().m_hWnd), "改单");
  EXPECT_TRUE(::IsWindowVisible(dlg->GetModifyBtn().m_hWnd));
  // the right strip in thirds, the list beside it
  CRect client, del, send, modify, list;
  dlg->GetClientRect(&client);
  auto in = [&](CWnd& w, CRect& r) {
    w.GetWindowRect(&r);
    dlg->ScreenToClient(&r);
  };
  in(dlg->GetDeleteBtn(), del);
  in(dlg->GetSendBtn(), send);
  in(dlg->GetModifyBtn(), modify);
  in(dlg->List(), list);
  EXPECT_EQ(del.left, client.right - 50);
  EXPECT_EQ(del.Height(), client.Height() / 3);
  EXPECT_EQ(send.top, del.bottom);
  EXPECT_EQ(modify.top, send.bottom);
  EXPECT_EQ(modify.bottom, client.bottom);
  EXPECT_EQ(list.Width(), client.Width() - 52);
  hl::capture_window(GetTradeMainDlg()->m_hWnd, ShotsDir() + "/trade_preorders_list.png");
  // Tab from the send button to the bar, and from the bar back to the panel
  dlg->GetSendBtn().SetFocus();
  MSG tab{dlg->GetSendBtn().m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(dlg->PreTranslateMessage(&tab));
  HWND focus = ::GetFocus();
  EXPECT_TRUE(focus == dlg->GetFilterBar().m_hWnd || ::IsChild(dlg->GetFilterBar().m_hWnd, focus)) << focus;
  MSG back{focus, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(dlg->GetFilterBar().PreTranslateMessage(&back));
  focus = ::GetFocus();
  EXPECT_TRUE(focus == dlg->m_hWnd || ::IsChild(dlg->m_hWnd, focus)) << focus;
  EXPECT_FALSE(focus && ::IsChild(dlg->GetFilterBar().m_hWnd, focus));
}

}  // namespace
}  // namespace preorders_test
