// The K-line page: its reply dispatch by type and tag, its menu messages, and against the
// quote test server its combined first request, the older blocks, and the push subscription
// that it leaves to the other pages.
#include <MenuDataMgr.h>
#include <MenuEx.h>
#include <MenuMgr.h>
#include <PageMgr.h>
#include <scribex.h>

#include "KLineShowView.h"
#include "MarketData.h"
#include "QuoteCfgMgr.h"
#include "comm_util.h"
#include "kline_fixture.h"
#include "pages_util.h"

using namespace kline_test;

namespace {

class KLinePage : public KLineFixture {
 protected:
  void SetUp() override {
    KLineFixture::SetUp();
    if (!::req_data) ::req_data = RegisterWindowMessageA("global_msg::req_data");
  }
  void TearDown() override {
    page.reset();
    KLineFixture::TearDown();
  }
  CKLineShowView* MakePage(WORD market, const char* code) {
    st_show_view_info i;
    i.code = code;
    Code(market, code).Write(i.stock);
    i.market = GetMarketData()->GetMarket(market);
    page = std::make_unique<CKLineShowView>();
    page->SetData(i, 6, 1, 0, host->hwnd);
    page->SetRect(CRect(0, 0, 800, 600));
    return page.get();
  }
  int Rsp(const std::string& body, LPARAM tag) { return page->OnUpdateData((WPARAM)body.data(), tag); }
  std::unique_ptr<CKLineShowView> page;
};

std::string Head(WORD type, int value) {
  std::string b(20, '\0');
  QPutU16((BYTE*)&b[0], type);
  QPutU32((BYTE*)&b[16], (UINT)value);
  return b;
}

}  // namespace

TEST_F(KLinePage, RepliesGoToTheViewByTypeAndTag) {
  MakePage(kGold, "AU9999");
  CKLineView* v = page->GetView();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(page->GetTitle(), "AU9999");
  auto bars = DayBars(40);
  std::string block = KLineBody(std::vector<st_kline_data>(bars.begin() + 20, bars.end()));
  EXPECT_EQ(Rsp(block, (LPARAM)(v->GetKey() + 1)), 0);  // another view's reply
  EXPECT_EQ(v->GetBarCount(), 0);
  EXPECT_EQ(Rsp(block, (LPARAM)v->GetKey()), 0);
  EXPECT_EQ(v->GetBarCount(), 20);
  EXPECT_EQ(Rsp(KLineBody(std::vector<st_kline_data>(bars.begin(), bars.begin() + 20)), (LPARAM)-2), 0);
  EXPECT_EQ(v->GetBarCount(), 40);

  sxl::Capture log;
  EXPECT_EQ(Rsp(Head(QT_KLINE_POS, 77), (LPARAM)v->GetKey()), 0);
  EXPECT_EQ(v->GetBeginPosition(), 78);
  EXPECT_EQ(log.count("K线数据返回,位置:77", "sys"), 1);
  EXPECT_EQ(Rsp(Head(QT_KLINE_NODATA, 0), (LPARAM)(v->GetKey() + 1)), 0);
  EXPECT_EQ(v->IsNoMoreData(), 0);
  EXPECT_EQ(log.count("收到响应数据丢弃:0x206", "quote"), 1);
  EXPECT_EQ(log.count("K线数据返回,数据空", "sys"), 1);
  v->Scroll(-100);  // at the oldest bars: a request is pending
  ASSERT_EQ(v->IsRequestPending(), 1);
  EXPECT_EQ(Rsp(Head(QT_KLINE_FAIL, 0), (LPARAM)v->GetKey()), 0);
  EXPECT_EQ(log.count("K线数据返回,请求出错", "sys"), 1);
  EXPECT_EQ(v->IsRequestPending(), 1);  // kept as it was
  EXPECT_EQ(v->GetBarCount(), 40);
  EXPECT_EQ(Rsp(Head(QT_KLINE_NODATA, 0), (LPARAM)v->GetKey()), 0);
  EXPECT_EQ(v->IsNoMoreData(), 1);
  EXPECT_EQ(Rsp(Head(0x0301, 0), (LPARAM)v->GetKey()), -1);

  // a push for another contract leaves the bars
  int close = v->GetRecords()[39].close;
  std::string other = Push(Code(kForex, "XAU"), 144, 0, 0, 0, close + 500);
  EXPECT_EQ(Rsp(Head(QT_PUSH, 1), (LPARAM)other.data()), 0);
  EXPECT_EQ(v->GetRecords()[39].close, close);
  std::string mine = Push(Code(kGold, "AU9999"), 144, 0, 0, 0, close + 500);
  EXPECT_EQ(Rsp(Head(QT_PUSH, 1), (LPARAM)mine.data()), 0);
  EXPECT_EQ(v->GetRecords()[39].close, close + 500);
  EXPECT_EQ(v->GetBarCount(), 40);
}

TEST_F(KLinePage, MenuMessagesReachTheView) {
  MakePage(kGold, "AU9999");
  page->GetView()->SetContextPane(0);
  auto send = [&](UINT message, WPARAM w) {
    LRESULT r = 0;
    return page->DoOtherMessage(message, w, 0, &r);
  };
  ZYNS::CMenuItem* add = ZYNS::CMenuItem::New("", 105, -1);
  send(ZYNS::CMenuEx::sm_uMsgMenuCommand, (WPARAM)add);
  EXPECT_EQ(page->GetView()->GetTechPaneCount(), 3);
  for (int i = 0; i < 2; ++i) send(ZYNS::CMenuEx::sm_uMsgMenuCommand, (WPARAM)add);
  send(ZYNS::CMenuEx::sm_uMsgMenuItemState, (WPARAM)add);
  EXPECT_TRUE(add->IsDisable());  // more than 3 panes
  add->Delete();
  // other messages go on to the view
  CTechCanvas* first = page->GetView()->GetTechPane(0);
  send(CKLineView::sm_uMsgTechVasDel, (WPARAM)first);
  EXPECT_EQ(page->GetView()->GetTechPaneCount(), 4);
  EXPECT_NE(page->GetView()->GetTechPane(0), first);
}

TEST_F(KLinePage, PeriodItemsNeverReachTheViewAndAreNotPosted) {
  // 1030 to 1049 are the main window's, which the technical-analysis page posts them to
  HWND main = qtest::make_window(DefWindowProcA, "KLineMain");
  SetMainWindow(main);
  MakePage(kGold, "AU9999");
  page->GetView()->SetContextPane(0);
  auto command = [&](UINT id, const char* text) {
    ZYNS::CMenuItem* item = ZYNS::CMenuItem::New(text, id, -1);
    LRESULT r = 0;
    page->DoOtherMessage(ZYNS::CMenuEx::sm_uMsgMenuCommand, (WPARAM)item, 0, &r);
    item->Delete();
  };
  command(1005, "KDJ");  // an indicator item reaches the view
  EXPECT_STREQ(page->GetView()->GetTechPane(0)->GetTechCode(), "KDJ");
  for (UINT id : {1030u, 1036u, 1049u}) command(id, "RSI");
  EXPECT_STREQ(page->GetView()->GetTechPane(0)->GetTechCode(), "KDJ");
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, main, 0, 0, PM_REMOVE));
  SetMainWindow(nullptr);
  DestroyWindow(main);
}

TEST_F(KLinePage, CreationExportResolvesTheRecord) {
  auto* record = ZYNS::st_kline_page_info::New();
  record->kind = 4;
  record->code = "AU9999";
  record->param1 = 9;
  record->param2 = 0;
  record->param3 = 7;
  record->window = host->hwnd;
  CDataShowViewInterface* made = CreateKLineShowView(record);
  auto* p = dynamic_cast<CKLineShowView*>(made);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetPeriod().type, 9);
  EXPECT_EQ(p->GetPeriod().unit, 0);
  EXPECT_EQ(p->GetPeriod().count, 7);
  EXPECT_EQ(p->GetOwnerWnd(), host->hwnd);
  ASSERT_NE(p->GetView(), nullptr);
  EXPECT_EQ(p->GetView()->GetOwnerWnd(), host->hwnd);
  EXPECT_EQ(p->GetTitle(), "AU9999");
  DestroyDataShowView(made);
  record->Delete();
  EXPECT_EQ(CreateKLineShowView(nullptr), nullptr);
}

// ---- against the quote test server ----

namespace {

CKLineShowView* g_pages[4] = {};

class KLinePagePeer : public qtest::QuoteFolder {
 protected:
  void SetUp() override {
    host_test::LoadShippedTheme();
    qtest::QuoteFolder::SetUp();
    // the peer's contracts of market 0x6100 (C00000, C00003, C00006 with --contracts 9)
    std::ofstream(dir / "Setting" / "QuoteCfg" / "stock_exten.xml", std::ios::binary)
        << "<market id=\"24832\" decimal=\"2\"><item code=\"C00000\" child_type=\"1\"/>"
           "<item code=\"C00003\" child_type=\"1\"/><item code=\"C00006\" child_type=\"1\"/></market>";
  }
  void TearDown() override {
    pages_test::Pages().clear();
    for (auto& p : g_pages) {
      delete p;
      p = nullptr;
    }
    qtest::QuoteFolder::TearDown();
  }
  HWND Pane() {
    HWND w = qtest::make_window(pages_test::PaneProc, "KLinePane");
    made.push_back(w);
    return w;
  }
  CKLineShowView* Open(int slot, HWND pane, const char* code) {
    g_pages[slot] = pages_test::OpenKLinePage(pane, code);
    pages_test::Pages()[pane] = g_pages[slot];
    if (g_pages[slot]) g_pages[slot]->SetRect(CRect(0, 0, 800, 600));
    return g_pages[slot];
  }
  std::vector<std::string> Requests(zytest::Peer& p, const std::string& type) { return qtest::msgs(p, type); }
  bool SetIs(zytest::Peer& p, const std::string& want) {
    std::string got;
    bool ok = qtest::pump_until([&] { return (got = pages_test::A01Set(p)) == want; });
    EXPECT_EQ(got, want);
    return ok;
  }
  // The subscriptions the peer received: whole 0x0A01 messages, not those inside a combined one.
  size_t Subscriptions(zytest::Peer& p) { return Requests(p, "0x0A01").size(); }
};

}  // namespace

TEST_F(KLinePagePeer, OneCombinedRequestThenOlderBlocksOnLeft) {
  zytest::Peer peer("quote_server.py", {"--contracts", "6"});
  HWND pane = Pane();
  CKLineShowView* page = Open(0, pane, "C00000");  // before the login
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->RequestData(), 0);
  StartAt(peer.port(), Host());
  ASSERT_TRUE(qtest::pump_until([&] { return !qtest::Windows::get().inits.empty(); }));
  EXPECT_TRUE(Requests(peer, "0x8001").empty());
  page->DoInitMarket();
  CKLineView* v = page->GetView();
  ASSERT_TRUE(qtest::pump_until([&] { return v->GetBarCount() > 0; }));
  auto combined = Requests(peer, "0x8001");
  ASSERT_EQ(combined.size(), 1u);
  EXPECT_NE(combined[0].find("\"type\": \"0x0402\""), std::string::npos);
  EXPECT_NE(combined[0].find("\"type\": \"0x0A01\""), std::string::npos);
  EXPECT_TRUE(Requests(peer, "0x0402").empty());  // only inside the combined one
  EXPECT_TRUE(SetIs(peer, "\"6100:C00000\""));
  int n = v->GetBarCount();
  EXPECT_EQ(n, v->GetRequestCount());

  // Left at the oldest shown bars: one block, and the cursor moves one bar when it arrives
  LRESULT r = 0;
  v->DoKeyMessage(WM_KEYDOWN, VK_LEFT, 0, &r);
  v->SetCursorIndex(3);
  v->DoKeyMessage(WM_KEYDOWN, VK_LEFT, 0, &r);
  v->DoKeyMessage(WM_KEYDOWN, VK_LEFT, 0, &r);
  ASSERT_TRUE(qtest::pump_until([&] { return v->GetBarCount() > n; }));
  EXPECT_EQ(Requests(peer, "0x0402").size(), 1u);
  EXPECT_EQ(v->GetCursorIndex(), 3 + (v->GetBarCount() - n) - 1);
  EXPECT_EQ(v->IsRequestPending(), 0);

  // no more data: req_data asks nothing
  size_t done = peer.lines_with("DONE kline 0206").size();
  peer.command("kline 0206");
  ASSERT_TRUE(qtest::pump_until([&] { return peer.lines_with("DONE kline 0206").size() > done; }));
  page->DoReqData(1, 0);  // wParam 1 asks like 0
  ASSERT_TRUE(qtest::pump_until([&] { return v->IsNoMoreData() == 1; }));
  EXPECT_EQ(Requests(peer, "0x0402").size(), 2u);
  page->DoReqData(0, 0);
  qtest::pump_until([] { return false; }, 200);
  EXPECT_EQ(Requests(peer, "0x0402").size(), 2u);
}

// A block whose count does not fit its message: the module drops it, the view's request
// clears and the position sent behind it is not taken, so the next Left asks for the same
// block and the history has no gap.
TEST_F(KLinePagePeer, DroppedBlockIsAskedAgainWithoutAGap) {
  zytest::Peer peer("quote_server.py", {"--contracts", "6"});
  HWND pane = Pane();
  CKLineShowView* page = Open(0, pane, "C00000");
  ASSERT_NE(page, nullptr);
  StartAt(peer.port(), Host());
  ASSERT_TRUE(qtest::pump_until([&] { return !qtest::Windows::get().inits.empty(); }));
  page->DoInitMarket();
  CKLineView* v = page->GetView();
  ASSERT_TRUE(qtest::pump_until([&] { return v->GetBarCount() > 0; }));
  int first = v->GetBarCount();
  ASSERT_TRUE(qtest::pump_until([&] { return v->GetBeginPosition() == first; }));  // the 0x020C behind it

  peer.command("badcharts on");
  peer.wait_count("DONE badcharts on", 1);
  sxl::Capture log;
  LRESULT r = 0;
  v->DoKeyMessage(WM_KEYDOWN, VK_LEFT, 0, &r);  // the cursor shows
  v->SetCursorIndex(3);
  v->DoKeyMessage(WM_KEYDOWN, VK_LEFT, 0, &r);
  ASSERT_TRUE(qtest::pump_until([&] { return Requests(peer, "0x0402").size() == 1; }));
  ASSERT_TRUE(qtest::pump_until([&] { return v->IsRequestPending() == 0; }));
  EXPECT_GE(log.count("应答数据长度与数量不符,交易码:0x402", "quote"), 1);
  EXPECT_EQ(v->GetBarCount(), first);
  ASSERT_TRUE(qtest::pump_until([&] { return log.count("K线数据返回,位置:", "sys") >= 1; }));
  EXPECT_EQ(v->GetBeginPosition(), first);  // the dropped block's position is not taken

  peer.command("badcharts off");
  peer.wait_count("DONE badcharts off", 1);
  v->DoKeyMessage(WM_KEYDOWN, VK_LEFT, 0, &r);
  ASSERT_TRUE(qtest::pump_until([&] { return v->GetBarCount() > first; }));
  auto asked = Requests(peer, "0x0402");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(qtest::field(asked[0], "begin"), std::to_string(first));
  EXPECT_EQ(qtest::field(asked[1], "begin"), std::to_string(first));
  // one trading day after another, the oldest first
  const st_kline_data* bars = v->GetRecords();
  for (int i = 1; i < v->GetBarCount(); ++i) ASSERT_LT(bars[i - 1].time, bars[i].time) << i;
  EXPECT_EQ(v->GetBarCount(), first + v->GetRequestCount());
}

TEST_F(KLinePagePeer, ReleasingKeepsTheOtherPagesContractsSubscribed) {
  zytest::Peer peer("quote_server.py", {"--contracts", "9"});
  StartAt(peer.port(), Host());
  ASSERT_TRUE(qtest::pump_until([&] { return !qtest::Windows::get().inits.empty(); }));
  HWND a = Pane(), b = Pane();
  size_t before = Subscriptions(peer);
  CKLineShowView* pa = Open(0, a, "C00000");
  CKLineShowView* pb = Open(1, b, "C00003");
  ASSERT_TRUE(pa && pb);
  pa->RequestData();
  pb->RequestData();
  pb->RequestData();  // asked twice: still released by one change
  ASSERT_TRUE(SetIs(peer, "\"6100:C00000\", \"6100:C00003\""));
  size_t subs = Subscriptions(peer);
  EXPECT_EQ(subs, before + 2);  // one from each new page; the requests' came combined
  // the second page changes contract: the first page's stays
  st_show_view_info other;
  other.code = "C00006";
  other.market_id = 24832;
  pb->SetData(other, 6, 1, 0, b);
  ASSERT_TRUE(SetIs(peer, "\"6100:C00000\""));
  EXPECT_EQ(Subscriptions(peer), subs + 1);
  ASSERT_TRUE(qtest::pump_until([&] { return pa->GetView()->GetBarCount() > 0; }));
  // the first page's pushes keep arriving
  int close = pa->GetView()->GetRecords()[pa->GetView()->GetBarCount() - 1].close;
  peer.command("push 5");
  ASSERT_TRUE(qtest::pump_until([&] {
    const CKLineView* v = pa->GetView();
    return v->GetRecords()[v->GetBarCount() - 1].close != close;
  }));
  // the last entry of the route released: count 0
  pa->SetData(other, 6, 1, 0, a);
  ASSERT_TRUE(SetIs(peer, ""));
  auto last = Requests(peer, "0x0A01").back();
  EXPECT_EQ(qtest::field(last, "count"), "0");
}

namespace {
void Key(CKLineView* v, UINT vk) {
  LRESULT r = 0;
  v->DoKeyMessage(WM_KEYDOWN, vk, 0, &r);
}
}  // namespace

TEST(KLinePageShots, PageAndContextMenu) {
  using namespace ZYNS;
  host_test::LoadShippedTheme();
  GetViewSettingMgr()->Release();
  GetViewSettingMgr()->Load();
  std::string markets = MarketAnswer();
  GetMarketData()->InitAllMarket((const BYTE*)markets.data(), (int)markets.size());
  menu_data_mgr.Clear();
  ASSERT_EQ(menu_data_mgr.Init(), 1);
  ASSERT_EQ(menu_mgr.Init(), 1);
  HWND pane = qtest::make_window(pages_test::PaneProc, "KLinePane");
  SetWindowPos(pane, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
  st_show_view_info info;
  info.code = "AU9999";
  Code(kGold, "AU9999").Write(info.stock);
  info.market = GetMarketData()->GetMarket(kGold);
  auto* page = new CKLineShowView;
  g_pages[0] = page;
  pages_test::Pages()[pane] = page;
  page->SetData(info, 6, 1, 0, pane);
  page->SetRect(CRect(0, 0, 800, 600));
  CKLineView* v = page->GetView();
  std::string block = KLineBody(DayBars(120));
  page->OnUpdateData((WPARAM)block.data(), (LPARAM)v->GetKey());
  Key(v, VK_LEFT);
  for (int i = 0; i < 20; ++i) Key(v, VK_LEFT);
  RedrawWindow(pane, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  plat::headless::pump();
  EXPECT_TRUE(host_test::Shot(pane, "kline_page"));
  // the context menu of the second indicator pane: its loop ends with Esc
  CPoint at = v->GetTechPane(1)->GetRect().CenterPoint();
  PostThreadMessageA(GetCurrentThreadId(), WM_KEYDOWN, VK_ESCAPE, 0);
  v->ShowContextMenu(at.x, at.y);
  CMenuEx* menu = menu_mgr.GetMenu((UINT)4);
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(IsWindowVisible(menu->GetSafeHwnd()));
  // shown again outside a loop for the picture, its item states asked through the page
  EXPECT_TRUE(pages_test::ShotMenu(menu, pane, at, "kline_context_menu"));
  EXPECT_EQ(v->GetContextPane(), 1);
  pages_test::Pages().clear();
  delete page;
  g_pages[0] = nullptr;
  menu_mgr.Release();
  DestroyWindow(pane);
  GetViewSettingMgr()->Release();
}
