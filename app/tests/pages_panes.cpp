// The main dialog's pages against a quote-server peer: the pane table, the navigation tab
// notifications, the page history, the chart windows of the trade panels, the analysis menu
// commands and the market fan-out. In-process over a copy of the shipped settings under the
// headless display.
#include <gtest/gtest.h>
#include <plat/paths.h>
#include <plat/userheadless.h>

#include <chrono>
#include <map>
#include <set>

#include <pugixml.hpp>

#include "AppCfg.h"
#include "BarWnd.h"
#include "CustServerWnd.h"
#include "FenShiShowView.h"
#include "GDIMgr.h"
#include "JSFXShowView.h"
#include "KLineShowView.h"
#include "KWTR.h"
#include "KWTRDlg.h"
#include "Label.h"
#include "LongComm.h"
#include "MThreadedJobQ.h"
#include "MainTabWnd.h"
#include "MenuEx.h"
#include "MenuItem.h"
#include "PageMgr.h"
#include "QuoteComm.h"
#include "QuoteShowView.h"
#include "QuoteWnd.h"
#include "TradeImports.h"
#include "ui/LoginDlg.h"
#include "TradeWnd.h"
#include "ZYQuote.h"
#include "host_fixture.h"
#include "main/FenShiWndReq.h"
#include "message_box.h"
#include "peer.h"
#include "protocol/GlobalMsg.h"
#include "protocol/TradeModule.h"
#include "shipped_folder.h"
#include "start_fixture.h"

namespace {

using namespace app_test;
namespace hl = plat::headless;

// Records, in order, which watched window got which watched message (windows subclassed).
struct Watch {
  static std::map<HWND, WNDPROC>& Old() {
    static std::map<HWND, WNDPROC> m;
    return m;
  }
  static std::vector<std::pair<HWND, UINT>>& Log() {
    static std::vector<std::pair<HWND, UINT>> v;
    return v;
  }
  static std::set<UINT>& Messages() {
    static std::set<UINT> s;
    return s;
  }
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (Messages().count(m)) Log().push_back({h, m});
    return ::CallWindowProcA(Old()[h], h, m, w, l);
  }
  static void Add(HWND h) {
    Old()[h] = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)&Proc));
  }
  static size_t Count(HWND h, UINT m) {
    size_t n = 0;
    for (auto& e : Log()) n += e.first == h && e.second == m;
    return n;
  }
  static void Reset() {
    for (auto& e : Old())
      if (::IsWindow(e.first)) ::SetWindowLongPtrA(e.first, GWLP_WNDPROC, (LONG_PTR)e.second);
    Old().clear();
    Log().clear();
    Messages().clear();
  }
};

// A pane of a test that answers a fixed instrument code.
class CodePane : public CClientWnd {
 public:
  std::string GetCurCode() override { return "AU9999"; }
};

// A plain top-level window standing for a trade panel.
struct Panel {
  CWnd wnd;
  explicit Panel(const char* name) {
    wnd.CreateEx(0, AfxRegisterWndClass(0), name, WS_POPUP | WS_VISIBLE, CRect(50, 50, 450, 350), nullptr, 0);
  }
  ~Panel() {
    if (::IsWindow(wnd.m_hWnd)) wnd.DestroyWindow();
  }
};

// The main dialog with the messages it sends itself and its timer ticks recorded.
class RecordingDlg : public CKWTRDlg {
 public:
  RecordingDlg() : CKWTRDlg(nullptr) {}
  std::vector<st_main_tips_info> tips;
  std::vector<std::chrono::steady_clock::time_point> bulletin_ticks;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == CMainTipsHandle::sm_uMsgShowTipsInfo && wParam)
      tips.push_back(*reinterpret_cast<st_main_tips_info*>(wParam));
    if (message == WM_TIMER && wParam == TIMER_BULLETIN) bulletin_ticks.push_back(std::chrono::steady_clock::now());
    return CKWTRDlg::WindowProc(message, wParam, lParam);
  }
};

class Pages : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ShippedFolder("app_pages");
    ZYNS::RegisterGlobalMessages();
    ASSERT_NO_FATAL_FAILURE(LoadShippedTheme(dir));
    ASSERT_EQ(InitZYTradeDll(), 1);
    ASSERT_EQ(InitZYQuoteDll(), 1);
    ZYNS::page_mgr.Clear();
    peer = std::make_unique<zytest::Peer>("quote_server.py", std::vector<std::string>{});
    WriteFile(dir / "Setting" / "quote_server.xml",
              "<list id=\"0\" name=\"行情服务器\" sel=\"10\" auto_swith=\"0\"><server id=\"10\" name=\"s0\" "
              "addr=\"127.0.0.1\" port=\"" +
                  std::to_string(peer->port()) + "\"/></list>");
    app_cfg_mgr = new CAppCfgMgr;
    app_cfg_mgr->Load(dir.string() + "/Setting/");
    threadedJobQ.Start();
  }
  void TearDown() override {
    script.reset();
    Watch::Reset();
    if (dlg && ::IsWindow(dlg->m_hWnd)) dlg->DestroyWindow();
    delete dlg;
    dlg = nullptr;
    threadedJobQ.Stop();
    DestroyTradeMain();
    ReleaseZYQuoteDll();
    ReleaseZYTradeDll();
    theApp.ResetLoginKind();
    ZYNS::page_mgr.Clear();
    delete app_cfg_mgr;
    app_cfg_mgr = nullptr;
    ZYNS::gdi_mgr.Clear();
    zytest::remove_temp_dir(dir);
  }
  // The main dialog shown, the quote connection logged in and the market initialised.
  void Open() {
    dlg = new RecordingDlg;
    ASSERT_TRUE(dlg->Create(CKWTRDlg::IDD, nullptr));
    dlg->ShowWindow(SW_SHOW);
    ASSERT_TRUE(host_test::PumpUntil([] { return GetQuoteComm()->IsInitMarket(); }, 60));
    hl::pump();
  }
  int SelectedItem() {
    ZYNS::CTabPage* page = dlg->GetTabBar()->GetLabel()->GetSelPage();
    auto* item = page ? reinterpret_cast<const ZYNS::CLabelItemCfgInfo*>(page->GetData()) : nullptr;
    return item ? item->get_id() : -1;
  }
  ZYNS::CImgLabel* Tabs() { return dlg->GetTabBar()->GetLabel(); }
  ZYNS::CTabPage* TabPage(int item) { return Tabs()->GetPage(Tabs()->GetPageIndex(item)); }
  // A notification of the navigation strip about the tab of the item.
  LRESULT Notify(int code, int item, int param = 1) {
    ZYNS::LABEL_MSG msg;
    msg.code = code;
    msg.strip = Tabs();
    msg.element = TabPage(item);
    msg.param = param;
    return dlg->SendMessage(ZYNS::CLabel::sm_uMsgTabNotifyMessage, 0, reinterpret_cast<LPARAM>(&msg));
  }
  CQuoteWnd* QuotePane() { return dynamic_cast<CQuoteWnd*>(dlg->FindPane(0)); }
  CQuoteShowView* QuoteView() {
    CQuoteWnd* pane = QuotePane();
    return pane ? dynamic_cast<CQuoteShowView*>(pane->GetView()) : nullptr;
  }
  // The code of the quote list's selected row (the first one once the list has rows).
  std::string SelectedCode() {
    CQuoteWnd* pane = QuotePane();
    return pane ? pane->GetCurCode() : std::string();
  }
  // Menu command to the main dialog.
  void Command(unsigned long id) {
    ZYNS::CMenuItem item("x", id, -1);
    dlg->SendMessage(ZYNS::CMenuEx::sm_uMsgMenuCommand, reinterpret_cast<WPARAM>(&item), 0);
    hl::pump();
  }
  // Posts a page record through the page history, as the quote pages do, and handles it.
  void OpenThroughHistory(ZYNS::st_page_info* page) {
    ZYNS::page_mgr.AddPage(page);
    ZYNS::page_mgr.OpenEndPage();
    hl::pump();
  }
  CFenShiWnd* Popup() { return dynamic_cast<CFenShiWnd*>(dlg->FindPane(1)); }
  std::string Text(HWND h) {
    char t[256] = {};
    ::GetWindowTextA(h, t, sizeof t);
    return t;
  }
  std::string ClassOf(HWND h) {
    char t[64] = {};
    ::GetClassNameA(h, t, sizeof t);
    return t;
  }
  // A shown dialog box of this process that is none of the main program's windows.
  HWND OtherDialog() {
    for (HWND h = FindWindowExA(nullptr, nullptr, "#32770", nullptr); h;
         h = FindWindowExA(nullptr, h, "#32770", nullptr)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(h, &pid);
      if (pid != GetCurrentProcessId() || h == dlg->m_hWnd || !IsWindowVisible(h)) continue;
      if (CWnd::FromHandlePermanent(h) && dynamic_cast<CClientWnd*>(CWnd::FromHandlePermanent(h))) continue;
      return h;
    }
    return nullptr;
  }
  ZYNS::st_quote_jsfx_page_info* AnalysisShown() {
    CQuoteWnd* pane = QuotePane();
    return pane ? dynamic_cast<ZYNS::st_quote_jsfx_page_info*>(pane->GetShownPage()) : nullptr;
  }
  // Steps run from the modal loops that follow (the previous script ended first).
  void Run(std::vector<host_test::Script::Step> steps) {
    script.reset();
    script = std::make_unique<host_test::Script>(std::move(steps));
  }
  fs::path dir;
  std::unique_ptr<zytest::Peer> peer;
  RecordingDlg* dlg = nullptr;
  std::unique_ptr<host_test::Script> script;
};

// Tab 3 opens the quote module's own list (the favourites) with the peer's prices; a double
// click on a row opens the technical-analysis page in the same pane.
TEST_F(Pages, QuoteTabShowsTheOwnListWithPrices) {
  Open();
  ASSERT_EQ(SelectedItem(), 3);
  CQuoteWnd* pane = QuotePane();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(dlg->GetCurPane(), pane);
  EXPECT_TRUE(pane->IsWindowVisible());
  CRect rect;
  pane->GetWindowRect(&rect);
  dlg->ScreenToClient(&rect);
  EXPECT_EQ(rect, dlg->GetPageRect());
  EXPECT_EQ(pane->GetDlgCtrlID(), 1004);
  ASSERT_TRUE(host_test::PumpUntil([&] { return !SelectedCode().empty(); }, 60));
  EXPECT_EQ(SelectedCode(), "AU9999");  // the one favourite of the shipped cust_market.xml
  EXPECT_TRUE(pane->IsOwnList());
  auto* shown = dynamic_cast<ZYNS::st_quote_list_page_info*>(pane->GetShownPage());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->tab_item_id, -1);
  EXPECT_EQ(QuoteView()->GetInfo().market_id, -1);  // the favourites
  // the prices: the page's requests answered to the pane
  Watch::Add(pane->m_hWnd);
  Watch::Messages() = {rsp_data};
  QuoteView()->RequestData();
  ASSERT_TRUE(host_test::PumpUntil([&] { return Watch::Count(pane->m_hWnd, rsp_data) >= 2; }, 60));
  hl::pump();
  pane->RedrawWindow();
  EXPECT_TRUE(host_test::Shot(dlg->m_hWnd, "app_quote_page"));
}

// The pane table: class, window name, child or separate window, styles, size and id.
TEST_F(Pages, CreatePaneByTheTable) {
  Open();
  struct Case {
    int number;
    const char* name;  // null: no pane
    bool child;
    DWORD style_on, style_off;
    CSize size;  // separate windows
  };
  const DWORD frame = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  const Case cases[] = {
      {1, "分时走势", false, frame | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_CHILD, CSize(0, 0)},
      {4, "交易", true, WS_CHILD, WS_VISIBLE, CSize()},
      {1006, "行情测试", false, frame | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_CHILD, CSize(0, 0)},
      {6, nullptr},
      {7, nullptr},
      {-1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    CClientWnd* pane = dlg->CreatePane(c.number, nullptr);
    if (!c.name) {
      EXPECT_EQ(pane, nullptr);
      EXPECT_EQ(dlg->FindPane(c.number), nullptr);
      continue;
    }
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(dlg->FindPane(c.number), pane);
    EXPECT_EQ(pane->GetPane(), c.number);
    ASSERT_TRUE(::IsWindow(pane->m_hWnd));
    EXPECT_EQ(Text(pane->m_hWnd), c.name);
    const DWORD style = pane->GetStyle();
    EXPECT_EQ(style & c.style_on, c.style_on);
    EXPECT_EQ(style & c.style_off, 0u);
    if (c.child) {
      EXPECT_EQ(::GetParent(pane->m_hWnd), dlg->m_hWnd);
      EXPECT_EQ(pane->GetDlgCtrlID(), c.number + 1004);
      CRect r;
      pane->GetWindowRect(&r);
      dlg->ScreenToClient(&r);
      EXPECT_EQ(r, dlg->GetPageRect());
    } else {
      EXPECT_EQ(ClassOf(pane->m_hWnd), "#32770");
      EXPECT_EQ(::GetWindow(pane->m_hWnd, GW_OWNER), nullptr);
      EXPECT_EQ(::GetAncestor(pane->m_hWnd, GA_PARENT), ::GetDesktopWindow());
      CRect r;
      pane->GetWindowRect(&r);
      EXPECT_EQ(r.Size(), c.size);
    }
  }
  // the trade pane made the trade main window inside itself, sized to it (no trading login)
  HWND trade = GetTradeMain();
  ASSERT_NE(trade, nullptr);
  EXPECT_EQ(::GetParent(trade), dlg->FindPane(4)->m_hWnd);
  CRect client, tr;
  dlg->FindPane(4)->GetClientRect(&client);
  ::GetWindowRect(trade, &tr);
  EXPECT_EQ(tr.Size(), client.Size());
  EXPECT_TRUE(::GetWindowLongA(trade, GWL_STYLE) & WS_VISIBLE);
}

// Closing a separate pane posts WM_USER + 2 with its number, which removes it; a new one can be
// made afterwards.
TEST_F(Pages, ClosingASeparatePaneRemovesIt) {
  Open();
  for (int number : {1, 1006}) {
    SCOPED_TRACE(number);
    CClientWnd* pane = dlg->CreatePane(number, nullptr);
    ASSERT_NE(pane, nullptr);
    HWND h = pane->m_hWnd;
    ::SendMessage(h, WM_CLOSE, 0, 0);
    MSG m;
    ASSERT_TRUE(::PeekMessage(&m, dlg->m_hWnd, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(number));
    hl::pump();
    EXPECT_EQ(dlg->FindPane(number), nullptr);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_NE(dlg->CreatePane(number, nullptr), nullptr);
  }
  // the current pane destroyed: no current pane, the tab record kept
  ASSERT_NE(dlg->GetCurPane(), nullptr);
  dlg->SendMessage(WM_USER + 2, 0, 0);
  EXPECT_EQ(dlg->GetCurPane(), nullptr);
  EXPECT_EQ(dlg->GetCurTabItem(), 3);
  dlg->SendMessage(WM_USER + 2, 77, 0);  // no such pane: nothing
}

// Tab 3 always opens the own list; tab 4 the group last chosen inside a quote page (0 first);
// set_main_tab_changer moves the highlight (with notify: the switch) and keeps the group.
TEST_F(Pages, ListGroupFollowsTheQuotePage) {
  Open();
  auto group = [&] {
    auto* shown = dynamic_cast<ZYNS::st_quote_list_page_info*>(QuotePane()->GetShownPage());
    return shown ? shown->tab_item_id : -99;
  };
  EXPECT_EQ(group(), -1);
  dlg->SelectTab(4, TRUE);
  hl::pump();
  EXPECT_EQ(group(), 0);
  EXPECT_FALSE(QuotePane()->IsOwnList());
  EXPECT_EQ(QuoteView()->GetInfo().market_id, -1);  // the shipped strip's item 0: the favourites
  // the quote page's choice of its tab item 2 (国际金): the strip follows without switching pages
  dlg->SendMessage(set_main_tab_changer, 4, 2);
  EXPECT_EQ(SelectedItem(), 4);
  EXPECT_EQ(QuotePane()->GetListGroup(), 2);
  EXPECT_EQ(group(), 0);  // no new page
  dlg->SendMessage(set_main_tab_changer, 3, -1);
  EXPECT_EQ(SelectedItem(), 3);
  EXPECT_EQ(dlg->GetCurTabItem(), 4);         // highlight only
  EXPECT_EQ(QuotePane()->GetListGroup(), 2);  // -1 keeps the group
  dlg->SelectTab(3, TRUE);
  hl::pump();
  EXPECT_EQ(group(), -1);
  dlg->SelectTab(4, TRUE);
  hl::pump();
  EXPECT_EQ(group(), 2);
  EXPECT_EQ(QuoteView()->GetInfo().market_id, 25344);
  // with the notify flag the switch runs
  dlg->SelectTab(3, TRUE);
  hl::pump();
  dlg->SendMessage(set_main_tab_changer, 4 | (1 << 16), 1);
  hl::pump();
  EXPECT_EQ(dlg->GetCurTabItem(), 4);
  EXPECT_EQ(QuotePane()->GetListGroup(), 1);
  dlg->SendMessage(set_main_tab_changer, 42, 0);  // no such tab: only the group
  EXPECT_EQ(SelectedItem(), 4);
  EXPECT_EQ(QuotePane()->GetListGroup(), 0);
}

// Code 9 answers, the tips of tab 0 on codes 10 and 11, unselected pages and pages of no pane.
TEST_F(Pages, TabNotifications) {
  Open();
  EXPECT_EQ(Notify(9, 0), 2);
  EXPECT_EQ(Notify(9, 3), 0);
  EXPECT_EQ(Notify(9, 4), 0);
  EXPECT_EQ(Notify(9, 2), 2);  // customer service: its window, never selected
  EXPECT_EQ(SelectedItem(), 3);
  // hover over tab 0: a personal-information tips request under the tab, in screen coordinates
  dlg->tips.clear();
  Notify(11, 0, 0);
  ASSERT_EQ(dlg->tips.size(), 1u);
  EXPECT_EQ(dlg->tips[0].kind, 0);
  EXPECT_EQ(dlg->tips[0].show, 1);
  EXPECT_EQ(dlg->tips[0].style, 8);
  CRect want = TabPage(0)->GetRect();
  CPoint origin(0, 0);
  dlg->GetTabBar()->ClientToScreen(&origin);
  want.OffsetRect(origin);
  EXPECT_EQ(dlg->tips[0].anchor, want);
  Notify(10, 0, 0);
  ASSERT_EQ(dlg->tips.size(), 2u);
  EXPECT_EQ(dlg->tips[1].kind, 0);
  EXPECT_EQ(dlg->tips[1].show, 0);
  Notify(11, 3, 0);
  Notify(10, 4, 0);
  EXPECT_EQ(dlg->tips.size(), 2u);
  // a page that became unselected: nothing
  CClientWnd* cur = dlg->GetCurPane();
  Notify(6, 4, 0);
  EXPECT_EQ(dlg->GetCurPane(), cur);
  EXPECT_EQ(dlg->GetCurTabItem(), 3);
  // an item whose "param" names no pane: nothing made, nothing switched
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<item id=\"9\" name=\"x\" param=\"77\"/>"));
  ZYNS::CLabelItemCfgInfo odd;
  odd.XmlToStruct(doc.first_child());
  ZYNS::CImgTabPage page(Tabs(), "x", -1, 64, reinterpret_cast<DWORD_PTR>(&odd));
  ZYNS::LABEL_MSG msg;
  msg.code = 6;
  msg.strip = Tabs();
  msg.element = &page;
  msg.param = 1;
  EXPECT_EQ(dlg->SendMessage(ZYNS::CLabel::sm_uMsgTabNotifyMessage, 0, reinterpret_cast<LPARAM>(&msg)), 0);
  EXPECT_EQ(dlg->FindPane(77), nullptr);
  EXPECT_EQ(dlg->GetCurPane(), cur);
  EXPECT_TRUE(cur->IsWindowVisible());
}

// The trade tab without a trading login asks for it; cancelled, the previous tab is selected
// again and nothing else happens.
TEST_F(Pages, TradeTabAsksForTheLoginAndCancelKeepsThePreviousTab) {
  Open();
  dlg->SelectTab(4, TRUE);
  hl::pump();
  int logins = 0;
  Run({
      {[&] { return GetLoginWnd() && ::IsWindowVisible(GetLoginWnd()); },
       [&] {
         ++logins;
         ::PostMessage(GetLoginWnd(), WM_CLOSE, 0, 0);
       }},
  });
  dlg->SelectTab(5, TRUE);
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(SelectedItem(), 4);
  EXPECT_EQ(dlg->GetCurTabItem(), 4);
  EXPECT_EQ(dlg->FindPane(4), nullptr);
  EXPECT_EQ(GetTradeMain(), nullptr);
  EXPECT_EQ(dlg->GetCurPane(), QuotePane());
  EXPECT_TRUE(QuotePane()->IsWindowVisible());
}

// Timer 3 (the bulletin check) runs 3,000 ms after a switch to tab 3, 4 or 5 and starts over
// with every such switch.
TEST_F(Pages, BulletinTimerRestartsWithEachSwitch) {
  Open();
  // Halfway through the first switch's wait, the second switch; a machine that stalled past
  // the first timer's end before the second switch tries again.
  std::chrono::steady_clock::time_point second;
  int next = 3;
  for (int tries = 0;; ++tries) {
    ASSERT_LT(tries, 10) << "the first switch's timer always ran before the second switch";
    const int tab = tries % 2 ? 3 : 4;  // each try switches to the other tab
    next = 7 - tab;
    dlg->bulletin_ticks.clear();
    const auto first = std::chrono::steady_clock::now();
    dlg->SelectTab(tab, TRUE);
    host_test::PumpUntil([&] { return std::chrono::steady_clock::now() - first > std::chrono::milliseconds(1500); }, 60);
    second = std::chrono::steady_clock::now();
    if (dlg->bulletin_ticks.empty() && second - first < std::chrono::milliseconds(2500)) break;
  }
  dlg->SelectTab(next, TRUE);
  ASSERT_TRUE(host_test::PumpUntil([&] { return !dlg->bulletin_ticks.empty(); }, 60));
  EXPECT_GE(dlg->bulletin_ticks[0] - second, std::chrono::milliseconds(3000));
}

// open_page: kinds 0 to 3 to the pane of the record's window; kind 4 into the time-share popup,
// made once at the bottom right of the work area with 900 x 500; kind 5 into a chart pane.
TEST_F(Pages, OpenPageRoutesTheRecords) {
  Open();
  CQuoteWnd* quote = QuotePane();
  // technical analysis (as the quote list's double click posts it)
  auto* jsfx = ZYNS::st_quote_jsfx_page_info::New();
  jsfx->kind = 1;
  jsfx->window = quote->m_hWnd;
  jsfx->code = "AU9999";
  jsfx->market_id = 24832;
  jsfx->param1 = 6;
  OpenThroughHistory(jsfx);
  EXPECT_EQ(quote->GetShownPage(), jsfx);
  EXPECT_NE(dynamic_cast<CJSFXShowView*>(quote->GetView()), nullptr);
  // a quote list again
  auto* list = ZYNS::st_quote_list_page_info::New();
  list->kind = 0;
  list->window = quote->m_hWnd;
  OpenThroughHistory(list);
  EXPECT_NE(dynamic_cast<CQuoteShowView*>(quote->GetView()), nullptr);
  // a record of a window that is no pane: nothing
  auto* stray = ZYNS::st_quote_jsfx_page_info::New();
  stray->kind = 2;
  stray->window = dlg->m_hWnd;
  OpenThroughHistory(stray);
  EXPECT_EQ(quote->GetShownPage(), list);
  // time-share: the popup
  RECT work;
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  auto* fenshi = ZYNS::st_fenshi_page_info::New();
  fenshi->kind = 4;
  fenshi->code = "AU9999";
  fenshi->market_id = 24832;
  OpenThroughHistory(fenshi);
  CFenShiWnd* popup = Popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(fenshi->window, popup->m_hWnd);
  CRect r;
  popup->GetWindowRect(&r);
  EXPECT_EQ(r, CRect(work.right - 900, work.bottom - 500, work.right, work.bottom));
  EXPECT_TRUE(popup->IsWindowVisible());
  EXPECT_EQ(Text(popup->m_hWnd), "[AU9999] 黄金9999 分时走势");
  EXPECT_NE(dynamic_cast<CFenShiShowView*>(popup->GetView()), nullptr);
  EXPECT_NE(popup->GetPageCopy(), fenshi);  // a copy
  EXPECT_EQ(::GetFocus(), popup->m_hWnd);
  Watch::Add(popup->m_hWnd);
  Watch::Messages() = {rsp_data};
  popup->GetView()->RequestData();
  ASSERT_TRUE(host_test::PumpUntil([&] { return Watch::Count(popup->m_hWnd, rsp_data) >= 1; }, 60));
  hl::pump();
  popup->RedrawWindow();
  EXPECT_TRUE(host_test::Shot(popup->m_hWnd, "app_fenshi_popup"));
  // the K-line period menu while a time-share shows: nothing
  ZYNS::CMenuItem five("5分钟", 1031, -1);
  popup->SendMessage(ZYNS::CMenuEx::sm_uMsgMenuCommand, reinterpret_cast<WPARAM>(&five), 0);
  EXPECT_NE(dynamic_cast<CFenShiShowView*>(popup->GetView()), nullptr);
  // another time-share: the same popup, where it was
  popup->MoveWindow(10, 10, 900, 500);
  auto* again = ZYNS::st_fenshi_page_info::New();
  again->kind = 4;
  again->code = "AG9999";
  again->market_id = 24832;
  OpenThroughHistory(again);
  EXPECT_EQ(Popup(), popup);
  popup->GetWindowRect(&r);
  EXPECT_EQ(r.TopLeft(), CPoint(10, 10));
  EXPECT_EQ(Text(popup->m_hWnd), "[AG9999] 白银9999 分时走势");
  // a K-line record for the popup's window: the K-line chart there, then its period menu
  auto* kline = ZYNS::st_kline_page_info::New();
  kline->kind = 5;
  kline->window = popup->m_hWnd;
  kline->code = "AU9999";
  kline->market_id = 24832;
  kline->param1 = 6;
  OpenThroughHistory(kline);
  EXPECT_NE(dynamic_cast<CKLineShowView*>(popup->GetView()), nullptr);
  EXPECT_EQ(Text(popup->m_hWnd), "[AU9999] 日线K线图");
  popup->SendMessage(ZYNS::CMenuEx::sm_uMsgMenuCommand, reinterpret_cast<WPARAM>(&five), 0);
  EXPECT_EQ(Text(popup->m_hWnd), "[AU9999] 5分钟K线图");
  ZYNS::CMenuItem none("x", 1045, -1);  // no period: "K线图" without a title
  popup->SendMessage(ZYNS::CMenuEx::sm_uMsgMenuCommand, reinterpret_cast<WPARAM>(&none), 0);
  EXPECT_EQ(Text(popup->m_hWnd), "[AU9999] K线图");
  // the custom period: cancelled nothing, else the two values
  ZYNS::CMenuItem custom("自定义", 1039, -1);
  Run({
      {[&] { return OtherDialog() != nullptr; }, [&] { ::PostMessage(OtherDialog(), WM_CLOSE, 0, 0); }},
  });
  popup->SendMessage(ZYNS::CMenuEx::sm_uMsgMenuCommand, reinterpret_cast<WPARAM>(&custom), 0);
  EXPECT_TRUE(script->Done());
  EXPECT_EQ(Text(popup->m_hWnd), "[AU9999] K线图");
  Run({
      {[&] { return OtherDialog() != nullptr; },
       [&] {
         HWND box = OtherDialog();
         HWND kind = ::GetDlgItem(box, 1000);
         ::SendMessage(kind, CB_SETCURSEL, 1, 0);
         ::SendMessage(box, WM_COMMAND, MAKEWPARAM(1000, CBN_SELCHANGE), (LPARAM)kind);
         ::SetDlgItemTextA(box, 1001, "3");
         ::PostMessage(box, WM_COMMAND, IDOK, 0);
       }},
  });
  popup->SendMessage(ZYNS::CMenuEx::sm_uMsgMenuCommand, reinterpret_cast<WPARAM>(&custom), 0);
  EXPECT_TRUE(script->Done());
  EXPECT_EQ(Text(popup->m_hWnd), "[AU9999] 3日K线图");
  // closing the popup removes pane 1
  popup->SendMessage(WM_CLOSE, 0, 0);
  hl::pump();
  EXPECT_EQ(dlg->FindPane(1), nullptr);
}

// get_fenshi_wnd: one time-share and one K-line chart window for all trade panels, made hidden
// under the first parent that asks with action 0.
TEST_F(Pages, ChartWindowsForTradePanels) {
  Open();
  Panel one("panel one"), two("panel two");
  auto ask = [&](st_fenshi_wnd_req& req) {
    return dlg->SendMessage(global_msg::get_fenshi_wnd, reinterpret_cast<WPARAM>(&req), 0);
  };
  st_fenshi_wnd_req a;
  a.action = 0;
  a.kind = 0;
  strcpy(a.code, "AU9999");
  a.id = 1001;
  a.rect = {5, 6, 305, 206};
  a.parent = one.wnd.m_hWnd;
  EXPECT_EQ(ask(a), 0);
  ASSERT_NE(a.wnd, nullptr);
  EXPECT_EQ(a.wnd, dlg->GetFenShiChart()->m_hWnd);
  EXPECT_EQ(::GetParent(a.wnd), one.wnd.m_hWnd);
  EXPECT_EQ(::GetDlgCtrlID(a.wnd), 1001);
  EXPECT_EQ(ClassOf(a.wnd), "#32770");
  EXPECT_EQ(Text(a.wnd), "[AU9999] 黄金9999 分时走势");
  EXPECT_FALSE(::IsWindowVisible(a.wnd));
  CRect r;
  ::GetWindowRect(a.wnd, &r);
  one.wnd.ScreenToClient(&r);
  EXPECT_EQ(r, CRect(5, 6, 305, 206));
  auto* chart = dynamic_cast<CFenShiWnd*>(dlg->GetFenShiChart());
  ASSERT_NE(chart, nullptr);
  EXPECT_NE(dynamic_cast<CFenShiShowView*>(chart->GetView()), nullptr);
  // the host shows it: the instrument's time-share chart
  ::ShowWindow(a.wnd, SW_SHOWNORMAL);
  ASSERT_TRUE(host_test::PumpUntil([&] { return peer->lines_with("\"type\": \"0x0301\"").size() > 0; }, 60));
  hl::pump();
  ::RedrawWindow(one.wnd.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_TRUE(host_test::Shot(one.wnd.m_hWnd, "app_trade_panel_chart"));
  // another panel: the same window, its parent unchanged
  st_fenshi_wnd_req b = a;
  b.wnd = nullptr;
  b.parent = two.wnd.m_hWnd;
  strcpy(b.code, "AG9999");
  EXPECT_EQ(ask(b), 0);
  EXPECT_EQ(b.wnd, a.wnd);
  EXPECT_EQ(::GetParent(a.wnd), one.wnd.m_hWnd);
  EXPECT_EQ(Text(a.wnd), "[AG9999] 白银9999 分时走势");
  // action 1: opens the instrument in the window given back
  st_fenshi_wnd_req c = a;
  c.action = 1;
  strcpy(c.code, "AU(T+D)");  // as the trading side writes it
  EXPECT_EQ(ask(c), 0);
  EXPECT_EQ(Text(a.wnd), "[AUTD] 黄金延期 分时走势");
  // K-line: its own window, daily
  st_fenshi_wnd_req k = a;
  k.wnd = nullptr;
  k.kind = 1;
  k.id = 1002;
  k.parent = two.wnd.m_hWnd;
  EXPECT_EQ(ask(k), 0);
  ASSERT_NE(k.wnd, nullptr);
  EXPECT_NE(k.wnd, a.wnd);
  EXPECT_EQ(::GetParent(k.wnd), two.wnd.m_hWnd);
  EXPECT_EQ(::GetDlgCtrlID(k.wnd), 1002);
  EXPECT_EQ(Text(k.wnd), "[AU9999] 日线K线图");
  // an unknown code: -1, nothing written; a full field without terminator is read to 11
  // characters; another kind: nothing
  const HWND sentinel = reinterpret_cast<HWND>(0x1234);
  st_fenshi_wnd_req u = a;
  u.wnd = sentinel;
  strcpy(u.code, "NOPE");
  EXPECT_EQ(ask(u), -1);
  EXPECT_EQ(u.wnd, sentinel);
  memcpy(u.code, "AU9999AU9999", 12);
  EXPECT_EQ(ask(u), -1);
  EXPECT_EQ(u.wnd, sentinel);
  memcpy(u.code, "AU9999\0\0\0\0\0\0", 12);
  u.kind = 2;
  EXPECT_EQ(ask(u), 0);
  EXPECT_EQ(u.wnd, sentinel);
  EXPECT_EQ(Text(a.wnd), "[AUTD] 黄金延期 分时走势");
  EXPECT_EQ(dlg->SendMessage(global_msg::get_fenshi_wnd, 0, 0), 0);
}

// Menu commands 98 to 100 and 1030 to 1039 open technical-analysis pages of the current pane's
// instrument in the quote pane; 1040 to 1049 and a cancelled 1039 do nothing.
TEST_F(Pages, AnalysisMenuCommands) {
  Open();
  ASSERT_TRUE(host_test::PumpUntil([&] { return SelectedCode() == "AU9999"; }, 60));
  struct Case {
    unsigned long id;
    int kind, period;
  };
  const Case cases[] = {{98, 1, 6}, {99, 3, 6}, {100, 2, 6}, {1030, 2, 0}, {1036, 2, 6}, {1038, 2, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Command(c.id);
    ZYNS::st_quote_jsfx_page_info* shown = AnalysisShown();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->kind, c.kind);
    EXPECT_EQ(shown->param1, c.period);
    EXPECT_EQ(shown->code, "AU9999");
    EXPECT_EQ(shown->market_id, 24832);
    EXPECT_EQ(shown->param2, 0);
    EXPECT_EQ(shown->param3, 0);
    EXPECT_EQ(shown->window, QuotePane()->m_hWnd);
  }
  // items 101 and 102: the technical-analysis page answers for them; the quote list does not
  auto state = [&](unsigned long id, int start) {
    ZYNS::CMenuItem item("x", id, -1);
    item.Disable(start);
    dlg->SendMessage(ZYNS::CMenuEx::sm_uMsgMenuItemState, reinterpret_cast<WPARAM>(&item), 0);
    return item.IsDisable();
  };
  EXPECT_EQ(state(102, 1), 0);
  EXPECT_EQ(state(101, 1), 0);  // a K-line chart shows (period 8)
  ZYNS::st_quote_jsfx_page_info* before = AnalysisShown();
  Command(1045);
  EXPECT_EQ(AnalysisShown(), before);
  Run({
      {[&] { return OtherDialog() != nullptr; }, [&] { ::PostMessage(OtherDialog(), WM_CLOSE, 0, 0); }},
      {[&] { return OtherDialog() != nullptr; },
       [&] {
         HWND box = OtherDialog();
         HWND kind = ::GetDlgItem(box, 1000);
         ::SendMessage(kind, CB_SETCURSEL, 0, 0);
         ::SendMessage(box, WM_COMMAND, MAKEWPARAM(1000, CBN_SELCHANGE), (LPARAM)kind);
         ::SetDlgItemTextA(box, 1001, "45");
         ::PostMessage(box, WM_COMMAND, IDOK, 0);
       }},
  });
  Command(1039);
  EXPECT_EQ(AnalysisShown(), before);
  Command(1039);
  EXPECT_TRUE(script->Done());
  ZYNS::st_quote_jsfx_page_info* custom = AnalysisShown();
  ASSERT_NE(custom, before);
  EXPECT_EQ(custom->param1, 9);
  EXPECT_EQ(custom->param2, 0);  // minutes
  EXPECT_EQ(custom->param3, 45);
  // a current pane that is not the quote pane: the quote pane takes its place and tab 4 lights
  CodePane other;
  ASSERT_TRUE(other.CreateWnd("other", WS_CHILD | WS_VISIBLE, dlg->GetPageRect(), dlg, 1999));
  QuotePane()->ShowWindow(SW_HIDE);
  dlg->SetCurPane(&other);
  Command(98);
  EXPECT_EQ(dlg->GetCurPane(), QuotePane());
  EXPECT_FALSE(other.IsWindowVisible());
  EXPECT_TRUE(QuotePane()->IsWindowVisible());
  EXPECT_EQ(dlg->GetCurTabItem(), 4);
  EXPECT_EQ(SelectedItem(), 4);  // the posted set_main_tab_changer (4, 0)
  EXPECT_EQ(AnalysisShown()->kind, 1);
  // no current pane, or an instrument the quote module does not know: nothing
  dlg->SetCurPane(nullptr);
  EXPECT_EQ(state(102, 0), 1);
  before = AnalysisShown();
  Command(98);
  EXPECT_EQ(AnalysisShown(), before);
  CQuoteTestWnd* blank = dynamic_cast<CQuoteTestWnd*>(dlg->CreatePane(1006, nullptr));
  ASSERT_NE(blank, nullptr);
  dlg->SetCurPane(blank);
  Command(99);
  EXPECT_EQ(AnalysisShown(), before);
  other.DestroyWindow();
}

// init_market and update_stock go by send to every pane in number order, then to the time-share
// and K-line chart windows and the status bar.
TEST_F(Pages, MarketMessagesFanOutInOrder) {
  Open();
  ASSERT_NE(dlg->CreatePane(1006, nullptr), nullptr);
  ASSERT_NE(dlg->CreatePane(1, nullptr), nullptr);
  Panel host("panel");
  st_fenshi_wnd_req req;
  strcpy(req.code, "AU9999");
  req.parent = host.wnd.m_hWnd;
  req.rect = {0, 0, 200, 100};
  dlg->SendMessage(global_msg::get_fenshi_wnd, reinterpret_cast<WPARAM>(&req), 0);
  req.kind = 1;
  req.wnd = nullptr;
  dlg->SendMessage(global_msg::get_fenshi_wnd, reinterpret_cast<WPARAM>(&req), 0);
  const std::vector<HWND> want{dlg->FindPane(0)->m_hWnd,      dlg->FindPane(1)->m_hWnd,     dlg->FindPane(1006)->m_hWnd,
                               dlg->GetFenShiChart()->m_hWnd, dlg->GetKLineChart()->m_hWnd, dlg->GetStatsBar()->m_hWnd};
  for (HWND h : want) Watch::Add(h);
  for (UINT message : {init_market, update_stock}) {
    SCOPED_TRACE(message);
    Watch::Log().clear();
    Watch::Messages() = {message};
    dlg->SendMessage(message, 0, 0);
    std::vector<HWND> got;
    for (auto& e : Watch::Log()) got.push_back(e.first);
    EXPECT_EQ(got, want);
  }
}

// Tab 2 opens the customer-service window (pane 5: the tab item's name and "size") with the
// page of Other.xml item 1; the selection stays; a second click brings the same window
// forward; closing it removes the pane. Without an address the view's own page shows.
TEST_F(Pages, CustomerServiceWindowShowsTheConfiguredPage) {
  WriteFile(dir / "kefu.html",
            "<html><head><meta charset=\"gbk\"><title>客服</title></head><body><h1>在线客服中心</h1>"
            "<p>工作时间：交易日 8:30 至 次日 2:30。</p><p>客服热线：400-000-0000</p></body></html>");
  zytest::Peer http("http_peer.py", {"--serve", "/kefu", (dir / "kefu.html").string()});
  WriteFile(dir / "Setting" / "Other.xml",
            "<item id=\"0\" svr_addr=\"\" timeout=\"30\"/><item id=\"1\" url=\"http://127.0.0.1:" +
                std::to_string(http.port()) + "/kefu\"/>");
  app_cfg_mgr->Load(dir.string() + "/Setting/");
  Open();
  EXPECT_EQ(CCustServerWnd::MakeUrl(), "http://127.0.0.1:" + std::to_string(http.port()) + "/kefu");
  EXPECT_EQ(Notify(9, 2), 2);
  EXPECT_EQ(SelectedItem(), 3);
  auto* pane = dynamic_cast<CCustServerWnd*>(dlg->FindPane(5));
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->IsWindowVisible());
  EXPECT_EQ(ClassOf(pane->m_hWnd), "#32770");
  EXPECT_EQ(Text(pane->m_hWnd), "客服");  // the tab item's name
  const DWORD style = pane->GetStyle();
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  EXPECT_EQ(style & WS_THICKFRAME, 0u);
  CRect r;
  pane->GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(900, 800));  // "size" of the tab item
  EXPECT_FALSE(http.wait_line("GET /kefu 200").empty());
  // the browser fills the client area
  HWND web = pane->GetWebClient().GetWebHwnd();
  ASSERT_NE(web, nullptr);
  CRect client, wr;
  pane->GetClientRect(&client);
  ::GetWindowRect(web, &wr);
  EXPECT_EQ(wr.Size(), client.Size());
  // the page drawn (dark text on the view's light ground)
  auto inked = [&] {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!hl::window_pixels(web, &px, &w, &h)) return false;
    size_t dark = 0;
    for (uint32_t p : px) dark += (p >> 24) == 0xFF && (p & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60;
    return dark > 200;
  };
  ASSERT_TRUE(host_test::PumpUntil(inked, 60));
  hl::pump();
  EXPECT_TRUE(host_test::Shot(pane->m_hWnd, "app_customer_service"));
  pane->MoveWindow(100, 50, 700, 500);
  pane->GetClientRect(&client);
  ::GetWindowRect(web, &wr);
  EXPECT_EQ(wr.Size(), client.Size());
  // again: the same window, brought forward
  EXPECT_EQ(Notify(9, 2), 2);
  EXPECT_EQ(dlg->FindPane(5), pane);
  EXPECT_EQ(http.lines_with("GET /kefu").size(), 1u);
  const HWND h = pane->m_hWnd;
  ::SendMessage(h, WM_CLOSE, 0, 0);
  hl::pump();
  EXPECT_EQ(dlg->FindPane(5), nullptr);
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_FALSE(::IsWindow(web));
  // no "url": the built-in address, the view's own page
  WriteFile(dir / "Setting" / "Other.xml", "<item id=\"1\"/>");
  app_cfg_mgr->Load(dir.string() + "/Setting/");
  EXPECT_EQ(CCustServerWnd::MakeUrl(), CCustServerWnd::kBuiltInUrl);
}

// A pane 5 made for a tab item takes its "size" and name.
TEST_F(Pages, SeparatePaneTakesTheTabItemsSizeAndName) {
  Open();
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<item id=\"2\" name=\"在线客服\" param=\"5\" size=\"600,400\"/>"));
  ZYNS::CLabelItemCfgInfo item;
  item.XmlToStruct(doc.first_child());
  CClientWnd* pane = dlg->CreatePane(5, &item);
  ASSERT_NE(pane, nullptr);
  CRect r;
  pane->GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(600, 400));
  EXPECT_EQ(Text(pane->m_hWnd), "在线客服");
  EXPECT_FALSE(pane->IsWindowVisible());  // shown by the tab
  dlg->DestroyPane(5);
  pane = dlg->CreatePane(5, nullptr);
  ASSERT_NE(pane, nullptr);
  pane->GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(900, 800));
  EXPECT_EQ(Text(pane->m_hWnd), "客服");
}

// A trading login through the trade tab against the trading-server peer: the trade main window
// fills pane 4, shown as it is; the customer-service address then ends in "?m=<login id>".
TEST_F(Pages, TradingLoginFillsTheTradePaneAndNamesTheLoginIdToCustomerService) {
  zytest::Peer trade("trade_server.py");
  std::string ini = Slurp(dir / "Setting" / "config.ini");
  const size_t at = ini.find("trade_svr=");
  ASSERT_NE(at, std::string::npos);
  ini.replace(at, ini.find('\n', at) - at, "trade_svr=http://127.0.0.1:" + std::to_string(trade.port()) + "/\r");
  const size_t off = ini.find("ShowOffLine=1");
  if (off != std::string::npos) ini.replace(off, 13, "ShowOffLine=0");
  WriteFile(dir / "Setting" / "config.ini", ini);
  ReleaseZYTradeDll();
  ASSERT_EQ(InitZYTradeDll(), 1);
  WriteFile(dir / "kefu.html", "<html><body><p>kefu</p></body></html>");
  zytest::Peer http("http_peer.py", {"--serve", "/kefu", (dir / "kefu.html").string()});
  const std::string url = "http://127.0.0.1:" + std::to_string(http.port()) + "/kefu";
  WriteFile(dir / "Setting" / "Other.xml", "<item id=\"1\" url=\"" + url + "\"/>");
  app_cfg_mgr->Load(dir.string() + "/Setting/");
  Open();
  auto login = [] { return static_cast<CLoginDlg*>(CWnd::FromHandlePermanent(GetLoginWnd())); };
  auto type_into = [](ZYNS::CWndEdit& field, const char* text) {
    ::SetFocus(field.GetEditCtrl()->m_hWnd);
    hl::type_text(text);
  };
  bool boxes_closed = false;
  Run({
      {[&] { return GetLoginWnd() && ::IsWindowVisible(GetLoginWnd()); },
       [&] { type_into(login()->GetUserEdit(), "13800000000"); }},
      {[] { return true; }, [&] { type_into(login()->GetPwdEdit(), "123456"); }},
      {[] { return true; },
       [&] { type_into(login()->GetCodeEdit(), login()->GetCodeImage().GetVerCode().GetString()); }},
      {[] { return true; }, [&] { ::PostMessage(GetLoginWnd(), WM_COMMAND, IDOK, 0); }},  // Enter: the login
      {[&] { return OtherDialog() != nullptr && OtherDialog() != GetLoginWnd(); },
       [&] {
         ::PostMessage(OtherDialog(), WM_CLOSE, 0, 0);  // the last-login notice
         boxes_closed = true;
       }},
  });
  dlg->SelectTab(5, TRUE);
  ASSERT_TRUE(host_test::PumpUntil([&] { return boxes_closed || theApp.GetLoginKind() == 1; }, 60));
  hl::pump();
  ASSERT_EQ(theApp.GetLoginKind(), 1);
  EXPECT_EQ(SelectedItem(), 5);
  EXPECT_EQ(dlg->GetCurTabItem(), 5);
  auto* pane = dynamic_cast<CTradeWnd*>(dlg->FindPane(4));
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(dlg->GetCurPane(), pane);
  EXPECT_TRUE(pane->IsWindowVisible());
  HWND main = GetTradeMain();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(::GetParent(main), pane->m_hWnd);
  EXPECT_TRUE(::IsWindowVisible(main));
  EXPECT_FALSE(QuotePane()->IsWindowVisible());
  char id[60] = {};
  ASSERT_EQ(GetLoginId(id), 1);
  EXPECT_STREQ(id, "13800000000");
  EXPECT_EQ(CCustServerWnd::MakeUrl(), url + "?m=13800000000");
  EXPECT_EQ(Notify(9, 2), 2);
  EXPECT_FALSE(http.wait_line("GET /kefu?m=13800000000 200").empty());
  EXPECT_EQ(SelectedItem(), 5);
  // logged in without an address: the view's own page, not the id as a file name
  WriteFile(dir / "Setting" / "Other.xml", "<item id=\"1\"/>");
  app_cfg_mgr->Load(dir.string() + "/Setting/");
  EXPECT_EQ(CCustServerWnd::MakeUrl(), CCustServerWnd::kBuiltInUrl);
}

}  // namespace
