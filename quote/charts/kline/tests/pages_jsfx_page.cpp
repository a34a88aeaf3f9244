// The technical-analysis page on the shipped settings, logged in to the quote test server:
// its layout and first combined request, the period tabs with F1, F5 and F8, the custom
// period, contract switches from its list, the two buttons, the menu messages, the favourites
// message and the push subscription it leaves to the other pages.
#include <GlobalMsg.h>
#include <MenuDataMgr.h>
#include <MenuEx.h>
#include <MenuItem.h>
#include <MenuMgr.h>
#include <PageMgr.h>

#include <algorithm>
#include <functional>
#include <set>

#include "JSFXShowView.h"
#include "KLineShowView.h"
#include "ManyKlineInputDlg.h"
#include "QuoteList.h"
#include "RightView.h"
#include "TickView.h"
#include "ViewSetting.h"
#include "host_fixture.h"
#include "list_util.h"
#include "pages_util.h"

namespace {

using pages_test::Text;

// The peer's contracts of 0x6100: AU9999 (child type 1), AG9999 (2), AUTD (3).
const char* kFavourites =
    "<market id=\"-1\" name=\"自选\" list_id=\"0\">"
    "<item id=\"0\" name=\"黄金9999\" code=\"AU9999\" market=\"24832\"/>"
    "<item id=\"0\" name=\"白银9999\" code=\"AG9999\" market=\"24832\"/></market>";

class JSFXPage : public ltest::ShippedQuoteFolder {
 protected:
  void SetUp() override {
    ltest::ShippedQuoteFolder::SetUp();
    ReleaseZYQuoteDll();
    std::ofstream(dir / "Setting" / "QuoteCfg" / "cust_market.xml", std::ios::binary) << kFavourites;
    peer = std::make_unique<zytest::Peer>("quote_server.py");
    StartAt(peer->port(), Host());
    ASSERT_TRUE(qtest::pump_until([] { return !qtest::Windows::get().inits.empty(); }));
    main = qtest::make_window(DefWindowProcA, "JSFXMain");
    made.push_back(main);
    SetMainWindow(main);
  }
  void TearDown() override {
    pages_test::Pages().clear();
    for (CDataShowViewInterface* p : pages) DestroyDataShowView(p);
    pages.clear();
    SetMainWindow(nullptr);
    if (CQuoteComm* c = GetQuoteComm()) c->Stop();
    ltest::ShippedQuoteFolder::TearDown();
    peer.reset();
  }
  HWND Pane(int w, int h) {
    HWND pane = qtest::make_window(pages_test::PaneProc, "JSFXPane");
    made.push_back(pane);
    SetWindowPos(pane, nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_SHOWWINDOW);
    return pane;
  }
  // A page of the kind (1 time-share, 2 K-line, 3 ticks) over the pane's client area, asked
  // for its data as the host does after creating it.
  CJSFXShowView* Open(int kind, const char* code, int type = 6, int unit = 1, int count = 0, HWND pane = nullptr) {
    if (!pane) pane = Pane(1100, 720);
    auto* record = ZYNS::st_quote_jsfx_page_info::New();
    record->kind = kind;
    record->code = code;
    record->market_id = 24832;
    record->param1 = type;
    record->param2 = unit;
    record->param3 = count;
    record->window = pane;
    auto* page = dynamic_cast<CJSFXShowView*>(CreateJSFXShowView(record));
    record->Delete();
    if (!page) return nullptr;
    pages.push_back(page);
    pages_test::Pages()[pane] = page;
    RECT rc;
    GetClientRect(pane, &rc);
    page->SetRect(CRect(rc));
    page->RequestData();
    return page;
  }
  // Whole messages of a type the peer received (a combined request arrives as 0x8001).
  std::vector<std::string> Msgs(const std::string& type) { return qtest::msgs(*peer, type); }
  std::vector<std::string> Combined() {
    std::vector<std::string> v;
    for (auto& l : Msgs("0x8001")) v.push_back(qtest::field(l, "inner_summary"));
    return v;
  }
  // Waits until the peer's 0x0A01 set is exactly these contracts.
  bool SetIs(const std::set<std::string>& want) {
    std::set<std::string> got;
    bool ok = qtest::pump_until([&] {
      got.clear();
      std::string s = pages_test::A01Set(*peer);
      for (size_t at = s.find('"'); at != std::string::npos; at = s.find('"', s.find('"', at + 1) + 1))
        got.insert(s.substr(at + 1, s.find('"', at + 1) - at - 1));
      return got == want;
    });
    EXPECT_EQ(got, want);
    return ok;
  }
  static void Key(CJSFXShowView* page, UINT vk) { page->DoHookKey(WM_KEYDOWN, vk, 0); }
  static HWND PaneOf(CJSFXShowView* page) { return page->GetOwnerWnd(); }
  static void Shot(CJSFXShowView* page, const char* name) {
    RedrawWindow(PaneOf(page), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    plat::headless::pump();
    EXPECT_TRUE(host_test::Shot(PaneOf(page), name));
  }
  // A click of the left button at a point of the pane, through the pane's messages; the
  // release is queued first, so that a loop the press starts ends on it.
  static void Click(HWND pane, CPoint p, bool twice = false) {
    LPARAM at = MAKELPARAM(p.x, p.y);
    SendMessageA(pane, WM_MOUSEMOVE, 0, at);
    for (UINT press : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}) {
      if (press == WM_LBUTTONDBLCLK && !twice) break;
      PostMessageA(pane, WM_LBUTTONUP, 0, at);
      SendMessageA(pane, press, MK_LBUTTON, at);
      MSG m;
      while (PeekMessageA(&m, pane, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    }
  }
  static CPoint RowPoint(CJSFXShowView* page, int row) {
    CRect r;
    EXPECT_TRUE(page->GetList()->GetQuoteList()->GetCellRect(0, row, r));
    return r.CenterPoint();
  }
  static std::string RowCode(CJSFXShowView* page, int row) {
    const BYTE* stock = page->GetList()->GetQuoteList()->GetRowCode(row);
    return stock ? st_code_info::Read(stock).GetCode() : "";
  }
  static std::string PageCode(CJSFXShowView* page) { return st_code_info::Read(page->GetInfo().GetCode()).GetCode(); }

  std::unique_ptr<zytest::Peer> peer;
  HWND main = nullptr;
  std::vector<CDataShowViewInterface*> pages;
};

}  // namespace

TEST_F(JSFXPage, BuildsItsPartsOnLayoutThreeAndAsksForThemInOneRequest) {
  CJSFXShowView* page = Open(2, "AUTD");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetTitle(), "AUTD");
  EXPECT_EQ(page->GetChartKind(), CJSFXShowView::em_chart_kline);
  EXPECT_EQ(page->GetSelPeriodId(), CJSFXShowView::em_tab_day);
  ASSERT_NE(page->GetKLineView(), nullptr);
  EXPECT_TRUE(page->GetKLineView()->IsInJSFXPage());
  EXPECT_EQ(page->GetFenShiView(), nullptr);
  EXPECT_EQ(page->GetTickView(), nullptr);
  // the list of the favourites; AUTD is not among them, so no row is selected
  ASSERT_NE(page->GetList(), nullptr);
  CQuoteList* list = page->GetList()->GetQuoteList();
  ASSERT_EQ(list->GetRowCount(), 2);
  EXPECT_EQ(RowCode(page, 0), "AU9999");
  EXPECT_EQ(list->GetSelRow(), -1);
  EXPECT_EQ(page->GetListTabs()->GetSelPageIndex(), 0);
  ASSERT_NE(page->GetRightPanel(), nullptr);
  EXPECT_TRUE(page->GetRightPanel()->IsShow());
  EXPECT_EQ(page->GetPanelButton()->GetTipsText(), "隐藏盘口");
  EXPECT_EQ(page->GetPanelButton()->GetCheck(), ZYNS::CCheckButton::em_uncheck);
  EXPECT_EQ(page->GetListButton()->GetTipsText(), "隐藏");
  // the indicator strips: the settings' choices, centred side by side 5 pixels apart
  EXPECT_EQ(page->GetMainTechTabs()->GetSelPage()->GetText(), "MA");
  EXPECT_EQ(page->GetPaneTechTabs()->GetSelPage()->GetText(), "VOL");
  CRect a = page->GetMainTechTabs()->GetRect(), b = page->GetPaneTechTabs()->GetRect();
  CRect chart = page->GetKLineView()->GetRect(), listTabs = page->GetListTabs()->GetRect();
  EXPECT_TRUE(a.Width() > 0 && b.Width() > 0);
  EXPECT_EQ(b.left, a.right + 5);
  EXPECT_LE(std::abs((a.left - chart.left) - (chart.right - b.right)), 1);
  EXPECT_EQ(a.top, chart.bottom);
  EXPECT_EQ(listTabs.top, chart.bottom + 24);
  EXPECT_EQ(page->GetList()->GetRect().top, listTabs.bottom);
  EXPECT_EQ(page->GetRightPanel()->GetRect().left, chart.right);
  // the depth head's cells sit inside the panel, wherever it lies
  CPanKouHead* head = page->GetRightPanel()->GetHead();
  ASSERT_GT(head->GetCellCount(), 0);
  EXPECT_EQ(head->GetCellAt(0)->DoGetRect().left, head->GetRect().left + 4);
  EXPECT_EQ(head->GetCellAt(0)->DoGetRect().top, head->GetRect().top);
  ASSERT_GT(head->GetCellCount(), 1);
  EXPECT_EQ(head->GetCellAt(1)->DoGetRect().right, head->GetCheckButton()->GetRect().left - 4);  // laid out once

  // one combined request: the bars, the panel's ticks, the list's quotes and the subscription
  ASSERT_TRUE(qtest::pump_until([&] { return page->GetKLineView()->GetBarCount() > 0; }));
  ASSERT_TRUE(qtest::pump_until([&] { return page->GetRightPanel()->GetTickList()->GetRowCount() > 0; }));
  auto combined = Combined();
  ASSERT_EQ(combined.size(), 1u);
  EXPECT_EQ(combined[0], "0x0402:6100:AUTD;0x0603:6100:AUTD;0x0201:6100:AU9999,6100:AG9999;"
                         "0x0A01:6100:AG9999,6100:AU9999,6100:AUTD");
  EXPECT_TRUE(Msgs("0x0A01").empty());
  EXPECT_TRUE(SetIs({"6100:AUTD", "6100:AU9999", "6100:AG9999"}));
  // pushes reach the chart, the list and the panel
  ASSERT_TRUE(qtest::pump_until([&] { return !list->GetCell(list->GetColIndex(8), 0)->GetText().empty(); }));
  int close = page->GetKLineView()->GetRecords()[page->GetKLineView()->GetBarCount() - 1].close;
  peer->command("push 12");
  ASSERT_TRUE(qtest::pump_until([&] {
    CKLineView* v = page->GetKLineView();
    return v->GetRecords()[v->GetBarCount() - 1].close != close;
  }));
  Shot(page, "kline_jsfx_page");

}

TEST_F(JSFXPage, FunctionKeysSwitchTheChart) {
  CJSFXShowView* page = Open(1, "AU9999");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetSelPeriodId(), CJSFXShowView::em_tab_fenshi);
  ASSERT_NE(page->GetFenShiView(), nullptr);
  EXPECT_FALSE(page->GetMainTechTabs()->IsShow());
  // the favourites' row of the page's contract is selected
  EXPECT_EQ(page->GetList()->GetQuoteList()->GetSelRow(), 0);
  ASSERT_TRUE(qtest::pump_until([&] { return page->GetFenShiView()->GetCount() > 0; }));
  Shot(page, "kline_jsfx_fenshi");
  // one more past day goes out alone, and its answer is shown
  size_t done = peer->lines_with("DONE hfenshi").size();
  peer->command("hfenshi 241");  // a whole day: 240 minutes and the open
  ASSERT_TRUE(qtest::pump_until([&] { return peer->lines_with("DONE hfenshi").size() > done; }));
  page->DoReqData(1, 0);
  ASSERT_TRUE(qtest::pump_until([&] { return page->GetFenShiView()->GetDays() == 1; }));
  ASSERT_EQ(Msgs("0x0304").size(), 1u);
  EXPECT_EQ(qtest::field(Msgs("0x0304").back(), "summary"), "0x0304:6100:AU9999@-1");
  Shot(page, "kline_jsfx_fenshi_two_days");

  struct Step {
    UINT key;
    int id;
    int kind;
    int type;
  } steps[] = {
      {VK_F5, 1, CJSFXShowView::em_chart_kline, 6},  {VK_F5, 0, CJSFXShowView::em_chart_fenshi, 6},
      {VK_F8, 1, CJSFXShowView::em_chart_kline, 6},  {VK_F8, 2, CJSFXShowView::em_chart_kline, 7},
      {VK_F1, 10, CJSFXShowView::em_chart_tick, 7},  {VK_F8, 1, CJSFXShowView::em_chart_kline, 6},
      {VK_F5, 0, CJSFXShowView::em_chart_fenshi, 6}, {VK_F1, 10, CJSFXShowView::em_chart_tick, 6},
      {VK_F5, 0, CJSFXShowView::em_chart_fenshi, 6},
  };
  for (const Step& s : steps) {
    Key(page, s.key);
    SCOPED_TRACE(s.id);
    EXPECT_EQ(page->GetSelPeriodId(), s.id);
    EXPECT_EQ(page->GetChartKind(), s.kind);
    EXPECT_EQ(page->GetFenShiView() != nullptr, s.kind == CJSFXShowView::em_chart_fenshi);
    EXPECT_EQ(page->GetKLineView() != nullptr, s.kind == CJSFXShowView::em_chart_kline);
    EXPECT_EQ(page->GetTickView() != nullptr, s.kind == CJSFXShowView::em_chart_tick);
    EXPECT_EQ(page->GetMainTechTabs()->IsShow(), s.kind == CJSFXShowView::em_chart_kline);
    if (s.kind == CJSFXShowView::em_chart_kline) {
      EXPECT_EQ(page->GetPeriod().type, s.type);
      EXPECT_TRUE(page->GetKLineView()->IsFocus());
    }
  }
  // F8 from the 180-minute chart (id 9) returns to the day chart
  page->GetPeriodTabs()->SetSelPage(page->GetPeriodTabs()->GetPageIndex(9), TRUE);
  EXPECT_EQ(page->GetPeriod().type, 5);
  Key(page, VK_F8);
  EXPECT_EQ(page->GetSelPeriodId(), 1);
  EXPECT_EQ(page->GetPeriod().type, 6);
  // the tick chart fills from its 0x0601 answer
  Key(page, VK_F1);
  ASSERT_NE(page->GetTickView(), nullptr);
  EXPECT_TRUE(page->GetTickView()->IsFocus());
  ASSERT_TRUE(qtest::pump_until([&] { return page->GetTickView()->GetTickCount() > 0; }));
  Shot(page, "kline_jsfx_ticks");
  EXPECT_FALSE(Msgs("0x8001").empty());
  EXPECT_NE(Combined().back().find("0x0601:6100:AU9999;0x0603:6100:AU9999"), std::string::npos) << Combined().back();
  // other keys are not used
  EXPECT_EQ(page->DoHookKey(WM_KEYDOWN, VK_F2, 0), 0);
  EXPECT_EQ(page->DoHookKey(WM_KEYUP, VK_F5, 0), 0);
  EXPECT_EQ(page->GetSelPeriodId(), 10);
}

TEST_F(JSFXPage, TheCustomTabRunsThePeriodDialogAndACancelKeepsTheTab) {
  CJSFXShowView* page = Open(2, "AU9999", 7);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetSelPeriodId(), 2);
  ASSERT_NE(page->GetKLineView(), nullptr);
  UINT week = page->GetKLineView()->GetKey();
  ZYNS::CTextLabel* tabs = page->GetPeriodTabs();
  int custom = tabs->GetPageIndex(CJSFXShowView::em_tab_custom);
  ASSERT_GE(custom, 0);
  // a real click on the tab, once cancelled and once confirmed
  auto choose = [&](bool ok) {
    bool seen = false;
    pages_test::WhileModal(
        [&] {
          HWND d = qtest::ThreadDialog("设定K线参数");
          if (!d || seen) return;
          seen = true;
          if (ok) {
            HWND combo = GetDlgItem(d, CManyKlineInputDlg::IDC_KIND);
            SendMessageA(combo, CB_SETCURSEL, 1, 0);
            SendMessageA(d, WM_COMMAND, MAKEWPARAM(CManyKlineInputDlg::IDC_KIND, CBN_SELCHANGE), (LPARAM)combo);
            SetDlgItemTextA(d, CManyKlineInputDlg::IDC_COUNT, "3");
          }
          PostMessageA(d, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
        },
        [&] {
          CRect r = tabs->GetPage(custom)->GetRect();
          Click(PaneOf(page), r.CenterPoint());
        });
    return seen;
  };
  ASSERT_TRUE(choose(false));
  EXPECT_EQ(page->GetSelPeriodId(), 2);
  EXPECT_EQ(page->GetKLineView()->GetKey(), week);
  EXPECT_EQ(page->GetPeriod().type, 7);
  ASSERT_TRUE(choose(true));
  EXPECT_EQ(page->GetSelPeriodId(), CJSFXShowView::em_tab_custom);
  EXPECT_EQ(page->GetPeriod().type, 9);
  EXPECT_EQ(page->GetPeriod().unit, 1);
  EXPECT_EQ(page->GetPeriod().count, 3);
  ASSERT_NE(page->GetKLineView(), nullptr);
  ASSERT_TRUE(qtest::pump_until([&] { return page->GetKLineView()->GetBarCount() > 0; }));
  // a page record of the custom period selects the custom tab
  CJSFXShowView* other = Open(2, "AG9999", 9, 0, 15);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetSelPeriodId(), CJSFXShowView::em_tab_custom);
  EXPECT_EQ(other->GetPeriod().type, 9);
  EXPECT_EQ(other->GetPeriod().unit, 0);
  EXPECT_EQ(other->GetPeriod().count, 15);
}

TEST_F(JSFXPage, ListTabsOffTheFirstPageAskNoQuotesButKeepTheListSubscribed) {
  CJSFXShowView* page = Open(1, "AUTD");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(qtest::pump_until([&] { return Combined().size() == 1; }));
  EXPECT_NE(Combined()[0].find("0x0201:"), std::string::npos);
  page->GetListTabs()->SetSelPage(1, TRUE);
  peer->command("stats");
  page->DoInitMarket();
  ASSERT_TRUE(qtest::pump_until([&] { return Combined().size() == 2; }));
  EXPECT_EQ(Combined()[1], "0x0603:6100:AUTD;0x0A01:6100:AG9999,6100:AU9999,6100:AUTD");
  EXPECT_TRUE(SetIs({"6100:AUTD", "6100:AU9999", "6100:AG9999"}));
  // the time-share requests went out alone, twice
  ASSERT_TRUE(qtest::pump_until([&] { return Msgs("0x0301").size() == 2 && Msgs("0x060B").size() == 2; }));
}

TEST_F(JSFXPage, OnlyADoubleClickOrEnterOnAnotherRowSwitchesTheContract) {
  CJSFXShowView* page = Open(2, "AU9999");
  ASSERT_NE(page, nullptr);
  HWND pane = PaneOf(page);
  CQuoteList* list = page->GetList()->GetQuoteList();
  ASSERT_EQ(list->GetSelRow(), 0);
  // views are told apart by their request keys (a new one may take the old one's address)
  UINT chart = page->GetKLineView()->GetKey();
  UINT panel = page->GetRightPanel()->GetKey();
  // chosen by the mouse or an arrow: the chart stays
  Click(pane, RowPoint(page, 1));
  EXPECT_EQ(list->GetSelRow(), 1);
  LRESULT r = 0;
  page->GetList()->DoKeyMessage(WM_KEYDOWN, VK_UP, 0, &r);
  EXPECT_EQ(list->GetSelRow(), 0);
  page->GetList()->DoKeyMessage(WM_KEYDOWN, VK_DOWN, 0, &r);
  EXPECT_EQ(list->GetSelRow(), 1);
  EXPECT_EQ(page->GetKLineView()->GetKey(), chart);
  EXPECT_EQ(PageCode(page), "AU9999");
  // a double click on the page's own contract changes nothing
  Click(pane, RowPoint(page, 0), true);
  EXPECT_EQ(page->GetKLineView()->GetKey(), chart);
  EXPECT_EQ(page->GetRightPanel()->GetKey(), panel);
  // a double click on another row: new chart and panel for that contract
  Click(pane, RowPoint(page, 1), true);
  EXPECT_EQ(PageCode(page), "AG9999");
  EXPECT_EQ(page->GetTitle(), "AG9999");
  ASSERT_NE(page->GetKLineView(), nullptr);
  EXPECT_NE(page->GetKLineView()->GetKey(), chart);
  EXPECT_NE(page->GetRightPanel()->GetKey(), panel);
  EXPECT_EQ(page->GetChartKind(), CJSFXShowView::em_chart_kline);
  ASSERT_TRUE(qtest::pump_until([&] { return page->GetKLineView()->GetBarCount() > 0; }));
  EXPECT_NE(Combined().back().find("0x0402:6100:AG9999;0x0603:6100:AG9999;0x0A01:"), std::string::npos)
      << Combined().back();
  // Enter takes the selected row
  page->GetList()->DoKeyMessage(WM_KEYDOWN, VK_UP, 0, &r);
  chart = page->GetKLineView()->GetKey();
  EXPECT_EQ(page->DoHookKey(WM_KEYDOWN, VK_RETURN, 0), 1);
  EXPECT_EQ(PageCode(page), "AU9999");
  EXPECT_NE(page->GetKLineView()->GetKey(), chart);
  EXPECT_TRUE(SetIs({"6100:AU9999", "6100:AG9999"}));
  // without a selected row Enter is not used
  list->SetSelRow(list->GetSelRow(), FALSE, FALSE);
  ASSERT_EQ(list->GetSelRow(), -1);
  EXPECT_EQ(page->DoHookKey(WM_KEYDOWN, VK_RETURN, 0), 0);
}

TEST_F(JSFXPage, TheButtonsHideThePanelAndTheListAndWriteTheirSettings) {
  CJSFXShowView* page = Open(2, "AU9999");
  ASSERT_NE(page, nullptr);
  HWND pane = PaneOf(page);
  st_quote_view_setting* setting = GetViewSettingMgr()->GetQuoteViewSetting();
  ASSERT_NE(setting, nullptr);
  RECT client;
  GetClientRect(pane, &client);
  Click(pane, page->GetPanelButton()->GetRect().CenterPoint());
  EXPECT_FALSE(setting->show_pankou);
  EXPECT_FALSE(page->GetRightPanel()->IsShow());
  EXPECT_EQ(page->GetPanelButton()->GetTipsText(), "显示盘口");
  EXPECT_EQ(page->GetKLineView()->GetRect().right, client.right);
  Click(pane, page->GetListButton()->GetRect().CenterPoint());
  EXPECT_FALSE(setting->show_list);
  EXPECT_FALSE(page->GetList()->IsShow());
  EXPECT_FALSE(page->GetListTabs()->IsShow());
  EXPECT_EQ(page->GetListButton()->GetTipsText(), "显示");
  EXPECT_EQ(page->GetKLineView()->GetRect().bottom, client.bottom - 24);  // the indicator strips below
  Shot(page, "kline_jsfx_page_chart_only");
  // a page made now starts with both hidden
  CJSFXShowView* next = Open(1, "AG9999");
  EXPECT_FALSE(next->GetRightPanel()->IsShow());
  EXPECT_FALSE(next->GetList()->IsShow());
  EXPECT_EQ(next->GetPanelButton()->GetCheck(), ZYNS::CCheckButton::em_check);
  EXPECT_EQ(next->GetListButton()->GetTipsText(), "显示");
  // and back
  Click(pane, page->GetPanelButton()->GetRect().CenterPoint());
  Click(pane, page->GetListButton()->GetRect().CenterPoint());
  EXPECT_TRUE(setting->show_pankou);
  EXPECT_TRUE(setting->show_list);
  EXPECT_TRUE(page->GetRightPanel()->IsShow());
  EXPECT_TRUE(page->GetList()->IsShow());
  EXPECT_EQ(page->GetPanelButton()->GetTipsText(), "隐藏盘口");
  EXPECT_EQ(page->GetListButton()->GetTipsText(), "隐藏");
}

TEST_F(JSFXPage, MenuMessagesAndTheIndicatorTabs) {
  CJSFXShowView* page = Open(1, "AU9999");
  ASSERT_NE(page, nullptr);
  auto send = [&](UINT message, ZYNS::CMenuItem* item, LRESULT* result = nullptr) {
    LRESULT r = 0;
    int handled = page->DoOtherMessage(message, (WPARAM)item, 0, result ? result : &r);
    return handled;
  };
  auto posted = [&]() {
    std::vector<WPARAM> v;
    MSG m;
    while (PeekMessageA(&m, main, ZYNS::CMenuEx::sm_uMsgMenuCommand, ZYNS::CMenuEx::sm_uMsgMenuCommand, PM_REMOVE))
      v.push_back(m.wParam);
    return v;
  };
  ZYNS::CMenuItem* panel = ZYNS::CMenuItem::New("", 101, -1);
  ZYNS::CMenuItem* list = ZYNS::CMenuItem::New("", 102, -1);
  ZYNS::CMenuItem* day = ZYNS::CMenuItem::New("", 1036, -1);
  ZYNS::CMenuItem* last = ZYNS::CMenuItem::New("", 1049, -1);
  ZYNS::CMenuItem* kdj = ZYNS::CMenuItem::New("KDJ", 1005, -1);
  // the time-share chart: 101 disabled, 102 enabled, the period items go nowhere
  LRESULT r = 0;
  EXPECT_EQ(send(ZYNS::CMenuEx::sm_uMsgMenuItemState, panel, &r), 1);
  EXPECT_EQ(r, 1);
  EXPECT_TRUE(panel->IsDisable());
  EXPECT_EQ(send(ZYNS::CMenuEx::sm_uMsgMenuItemState, list), 1);
  EXPECT_FALSE(list->IsDisable());
  send(ZYNS::CMenuEx::sm_uMsgMenuCommand, day);
  EXPECT_TRUE(posted().empty());
  // the K-line chart: 101 enabled, 1030 to 1049 posted to the main window
  Key(page, VK_F5);
  ASSERT_NE(page->GetKLineView(), nullptr);
  send(ZYNS::CMenuEx::sm_uMsgMenuItemState, panel);
  EXPECT_FALSE(panel->IsDisable());
  EXPECT_EQ(send(ZYNS::CMenuEx::sm_uMsgMenuCommand, day), 1);
  EXPECT_EQ(send(ZYNS::CMenuEx::sm_uMsgMenuCommand, last), 1);
  EXPECT_EQ(posted(), (std::vector<WPARAM>{(WPARAM)day, (WPARAM)last}));
  // the view's own items reach it: an indicator for the context pane
  CKLineView* v = page->GetKLineView();
  v->SetContextPane(0);
  send(ZYNS::CMenuEx::sm_uMsgMenuCommand, kdj);
  EXPECT_TRUE(posted().empty());
  EXPECT_STREQ(v->GetTechPane(0)->GetTechCode(), "KDJ");
  // the indicator tabs choose the main pane's and the active pane's indicator
  ZYNS::CTextLabel* main_tabs = page->GetMainTechTabs();
  main_tabs->SetSelPage(main_tabs->GetPageIndex(CString("BOLL")), TRUE);
  EXPECT_STREQ(v->GetMainPane()->GetTechCode(), "BOLL");
  ZYNS::CTextLabel* pane_tabs = page->GetPaneTechTabs();
  v->SetActivePane(0);
  pane_tabs->SetSelPage(pane_tabs->GetPageIndex(CString("RSI")), TRUE);
  EXPECT_STREQ(v->GetTechPane(0)->GetTechCode(), "RSI");
  // a click on another pane shows its indicator in the tabs
  ASSERT_GE(v->GetTechPaneCount(), 2);
  std::string second = v->GetTechPane(1)->GetTechCode();
  v->SelectPaneAt(v->GetTechPane(1)->GetRect().CenterPoint());
  EXPECT_EQ(v->GetActivePane(), 1);
  EXPECT_EQ(std::string(pane_tabs->GetSelPage()->GetText()), second);
  // the menu sends its messages to the view's owner window, the page's pane
  SendMessageA(PaneOf(page), ZYNS::CMenuEx::sm_uMsgMenuCommand, (WPARAM)day, 0);
  EXPECT_EQ(posted(), std::vector<WPARAM>{(WPARAM)day});
  for (ZYNS::CMenuItem* i : {panel, list, day, last, kdj}) i->Delete();
  // the shipped context menu holds the period items 1030 to 1039 besides 101 and 102
  ZYNS::menu_data_mgr.Clear();
  ASSERT_EQ(ZYNS::menu_data_mgr.Init(), 1);
  ASSERT_EQ(ZYNS::menu_mgr.Init(), 1);
  std::set<unsigned long> ids;
  std::function<void(ZYNS::CMenuEx*)> walk = [&](ZYNS::CMenuEx* menu) {
    for (int i = 0; menu && i < menu->GetItemCount(); ++i)
      if (auto* item = dynamic_cast<ZYNS::CMenuItem*>(menu->GetItem(i))) {
        ids.insert(item->GetID());
        walk(item->GetChildMenu());
      }
  };
  walk(ZYNS::menu_mgr.GetMenu((UINT)4));
  for (unsigned long id : {101ul, 102ul, 1030ul, 1036ul, 1039ul}) EXPECT_EQ(ids.count(id), 1u) << id;
  // the K-line view's context menu asks the page, through the pane, for the states of 101 and 102
  ZYNS::CMenuEx* context = ZYNS::menu_mgr.GetMenu((UINT)4);
  ZYNS::CMenuItem* shown = nullptr;
  for (int i = 0; i < context->GetItemCount(); ++i)
    if (auto* item = dynamic_cast<ZYNS::CMenuItem*>(context->GetItem(i)))
      if (item->GetID() == 101) shown = item;
  ASSERT_NE(shown, nullptr);
  shown->Disable(TRUE);
  CPoint at = v->GetTechPane(0)->GetRect().CenterPoint();
  PostThreadMessageA(GetCurrentThreadId(), WM_KEYDOWN, VK_ESCAPE, 0);
  v->ShowContextMenu(at.x, at.y);
  EXPECT_FALSE(shown->IsDisable());
  EXPECT_TRUE(pages_test::ShotMenu(context, PaneOf(page), at, "kline_jsfx_context_menu"));
  ZYNS::menu_mgr.Release();
}

TEST_F(JSFXPage, TheFavouritesMessageRebuildsTheList) {
  CJSFXShowView* page = Open(1, "AU9999");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(qtest::pump_until([&] { return Combined().size() == 1; }));
  market_cfg_info* favourites = GetQuoteCfgMgr()->GetMarketCfg(-1);
  ASSERT_NE(favourites, nullptr);
  stock_cfg_info autd;
  autd.code = "AUTD";
  autd.market = 24832;
  favourites->AddStock(autd);
  LRESULT r = 0;
  EXPECT_EQ(page->DoOtherMessage(update_custom_market_list, 0, 0, &r), 1);
  EXPECT_EQ(page->GetList()->GetQuoteList()->GetRowCount(), 3);
  EXPECT_EQ(RowCode(page, 2), "AUTD");
  ASSERT_TRUE(qtest::pump_until([&] { return Combined().size() == 2; }));
  EXPECT_EQ(Combined()[1], "0x0201:6100:AU9999,6100:AG9999,6100:AUTD;0x0A01:6100:AG9999,6100:AU9999,6100:AUTD");
  EXPECT_TRUE(SetIs({"6100:AUTD", "6100:AU9999", "6100:AG9999"}));
}

TEST_F(JSFXPage, RepliesForAnotherKeyOrAnotherPartAreLeftAlone) {
  CJSFXShowView* page = Open(3, "AU9999");
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->GetTickView(), nullptr);
  EXPECT_EQ(page->GetSelPeriodId(), CJSFXShowView::em_tab_tick);
  ASSERT_TRUE(qtest::pump_until([&] { return page->GetTickView()->GetTickCount() > 0; }));
  std::string ticks = qtest::body(QT_TICK, 0, 1, std::string(24, '\0'), true);
  int count = page->GetTickView()->GetTickCount();
  EXPECT_EQ(page->OnUpdateData((WPARAM)ticks.data(), (LPARAM)(page->GetTickView()->GetKey() + 1)), 0);
  EXPECT_EQ(page->GetTickView()->GetTickCount(), count);
  std::string bars = qtest::body(QT_KLINE, 0, 0, "", true);
  EXPECT_EQ(page->OnUpdateData((WPARAM)bars.data(), (LPARAM)-2), 0);  // no K-line view
  std::string fenshi = qtest::body(QT_FENSHI, 0, 0);
  EXPECT_EQ(page->OnUpdateData((WPARAM)fenshi.data(), (LPARAM)-2), 0);
  std::string other = qtest::body(0x0105, 0, 0);
  EXPECT_EQ(page->OnUpdateData((WPARAM)other.data(), (LPARAM)-2), -1);
  EXPECT_EQ(page->OnUpdateData(0, 0), -1);
  std::string none = qtest::body(QT_LAST_TICK, 0, 0, "", true);
  ASSERT_TRUE(qtest::pump_until([&] { return page->GetRightPanel()->GetTickList()->GetRowCount() > 0; }));
  int rows = page->GetRightPanel()->GetTickList()->GetRowCount();
  page->OnUpdateData((WPARAM)none.data(), (LPARAM)(page->GetRightPanel()->GetKey() + 1));
  EXPECT_EQ(page->GetRightPanel()->GetTickList()->GetRowCount(), rows);
  page->OnUpdateData((WPARAM)none.data(), (LPARAM)page->GetRightPanel()->GetKey());
  EXPECT_EQ(page->GetRightPanel()->GetTickList()->GetRowCount(), 0);
}

TEST_F(JSFXPage, ReleasingKeepsTheKLinePagesContractSubscribed) {
  // a K-line page on AUTD and a technical-analysis page on AU9999 (favourites AU9999, AG9999)
  HWND a = Pane(800, 600);
  CKLineShowView* kline = pages_test::OpenKLinePage(a, "AUTD");
  ASSERT_NE(kline, nullptr);
  pages.push_back(kline);
  pages_test::Pages()[a] = kline;
  kline->SetRect(CRect(0, 0, 800, 600));
  kline->RequestData();
  ASSERT_TRUE(SetIs({"6100:AUTD"}));
  size_t subs = Msgs("0x0A01").size();
  CJSFXShowView* page = Open(2, "AU9999");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(SetIs({"6100:AUTD", "6100:AU9999", "6100:AG9999"}));
  EXPECT_EQ(Msgs("0x0A01").size(), subs);  // the page's subscription came inside its combined request
  // switching the chart: the subscription of what remains, then the page's again
  Key(page, VK_F5);
  ASSERT_TRUE(qtest::pump_until([&] { return Msgs("0x0A01").size() == subs + 1; }));
  EXPECT_EQ(qtest::field(Msgs("0x0A01").back(), "summary"), "0x0A01:6100:AUTD");
  ASSERT_TRUE(SetIs({"6100:AUTD", "6100:AU9999", "6100:AG9999"}));
  // destroyed: the K-line page's contract stays, and its pushes keep arriving
  pages_test::Pages().erase(PaneOf(page));
  pages.erase(std::find(pages.begin(), pages.end(), page));
  DestroyDataShowView(page);
  ASSERT_TRUE(qtest::pump_until([&] { return Msgs("0x0A01").size() == subs + 2; }));
  EXPECT_EQ(qtest::field(Msgs("0x0A01").back(), "summary"), "0x0A01:6100:AUTD");
  ASSERT_TRUE(SetIs({"6100:AUTD"}));
  ASSERT_TRUE(qtest::pump_until([&] { return kline->GetView()->GetBarCount() > 0; }));
  CKLineView* v = kline->GetView();
  int close = v->GetRecords()[v->GetBarCount() - 1].close;
  peer->command("push 5");
  ASSERT_TRUE(qtest::pump_until([&] { return v->GetRecords()[v->GetBarCount() - 1].close != close; }));
  // the K-line page releases the last entry: count 0
  st_show_view_info other;
  other.code = "AG9999";
  other.market_id = 24832;
  kline->SetData(other, 6, 1, 0, a);
  ASSERT_TRUE(SetIs({}));
  EXPECT_EQ(qtest::field(Msgs("0x0A01").back(), "count"), "0");
}

TEST_F(JSFXPage, NothingIsAskedBeforeTheMarketsAreKnownThenEverything) {
  GetQuoteComm()->Stop();
  ReleaseZYQuoteDll();
  ASSERT_EQ(InitZYQuoteDll(), 1);  // started, not connected
  CJSFXShowView* page = Open(2, "AU9999");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->RequestData(), 0);
  EXPECT_EQ(page->RequestParts(CJSFXShowView::em_parts_list), 0);
  EXPECT_TRUE(GetPushWndRoute(QT_PUSH)->IsEmpty());
  EXPECT_EQ(CreateJSFXShowView(nullptr), nullptr);
  // logged in again: the market initialisation rebuilds the parts and asks for them all
  size_t inits = qtest::Windows::get().inits.size();
  size_t before = Combined().size();
  StartAt(peer->port(), Host());
  ASSERT_TRUE(qtest::pump_until([&] { return qtest::Windows::get().inits.size() > inits; }));
  EXPECT_EQ(Combined().size(), before);
  page->DoInitMarket();
  ASSERT_TRUE(qtest::pump_until([&] { return Combined().size() == before + 1; }));
  EXPECT_EQ(Combined().back(), "0x0402:6100:AU9999;0x0603:6100:AU9999;0x0201:6100:AU9999,6100:AG9999;"
                               "0x0A01:6100:AG9999,6100:AU9999");
  ASSERT_TRUE(qtest::pump_until([&] { return page->GetKLineView()->GetBarCount() > 0; }));
  EXPECT_EQ(page->GetList()->GetQuoteList()->GetRowCount(), 2);
  EXPECT_EQ(page->GetTitle(), "AU9999");
}
