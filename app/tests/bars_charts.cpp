// The trade window's chart hosts inside the main program (offline trading login): the request
// block, the requests the hosts send to the main window with get_fenshi_wnd, and the chart
// window kept over the host. Until the main dialog answers the request itself, the watch
// below answers an action-0 request as the main program does: a hidden child of the host.
#include <gtest/gtest.h>

#include <plat/userhandles.h>

#include <cstddef>
#include <cstring>

#include "ChartHostDlg.h"
#include "KWTR.h"
#include "TradeType.h"
#include "ZYControlsApp.h"
#include "bars_fixture.h"
#include "host_fixture.h"
#include "scribex.h"
#include "ui/LoginDlg.h"

namespace {

using namespace bars_test;

// A shown dialog box of this process other than the login window and the main window.
HWND OtherBox() {
  for (HWND h = ::FindWindowExA(nullptr, nullptr, "#32770", nullptr); h; h = ::FindWindowExA(nullptr, h, "#32770", nullptr)) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    if (pid == ::GetCurrentProcessId() && h != GetLoginWnd() && h != GetMainWindow() && ::IsWindowVisible(h)) return h;
  }
  return nullptr;
}

TEST(ChartRequestBlock, FortyEightBytesWithTheFieldsAtTheirOffsets) {
  EXPECT_EQ(sizeof(st_fenshi_wnd_req), 48u);
  struct Field {
    const char* name;
    size_t at, want;
  };
  const Field fields[] = {
      {"action", offsetof(st_fenshi_wnd_req, action), 0}, {"kind", offsetof(st_fenshi_wnd_req, kind), 4},
      {"code", offsetof(st_fenshi_wnd_req, code), 8},    {"window", offsetof(st_fenshi_wnd_req, wnd), 20},
      {"id", offsetof(st_fenshi_wnd_req, id), 24},    {"rect", offsetof(st_fenshi_wnd_req, rect), 28},
      {"parent", offsetof(st_fenshi_wnd_req, parent), 44},
  };
  for (const Field& f : fields) EXPECT_EQ(f.at, f.want) << f.name;
  // integers little-endian
  st_fenshi_wnd_req req{};
  req.id = 0x01020304;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&req);
  EXPECT_EQ(bytes[24], 0x04);
  EXPECT_EQ(bytes[27], 0x01);
}

TEST(ChartRequestBlock, WindowHandleThroughTheThirtyTwoBitFieldAndBack) {
  HWND wnd = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(wnd, nullptr);
  st_fenshi_wnd_req req{};
  req.wnd = wnd;
  req.parent = wnd;
  EXPECT_EQ(static_cast<HWND>(req.wnd), wnd);
  EXPECT_EQ(static_cast<HWND>(req.parent), wnd);
  EXPECT_EQ(req.wnd.value, plat::window_own_value(wnd));
  EXPECT_TRUE(::IsWindow(req.wnd));
  ::DestroyWindow(wnd);
  EXPECT_FALSE(::IsWindow(req.wnd));
}

// What the hosts asked, and the chart windows made for action 0.
struct Requests {
  std::vector<st_fenshi_wnd_req> seen;
  std::map<int, HWND> charts;  // by kind
  bool answer = true;          // make the chart window when nobody else did
  void Watch(UINT m, WPARAM w) {
    if (m != global_msg::get_fenshi_wnd || !w) return;
    auto* req = reinterpret_cast<st_fenshi_wnd_req*>(w);
    seen.push_back(*req);
  }
  void After(UINT m, WPARAM w) {
    if (m != global_msg::get_fenshi_wnd || !w || !answer) return;
    auto* req = reinterpret_cast<st_fenshi_wnd_req*>(w);
    if (req->action != 0 || req->wnd.value) return;
    HWND& chart = charts[req->kind];
    if (!::IsWindow(chart)) {
      const CRect r = CRect(req->rect);
      chart = ::CreateWindowExA(0, "#32770", req->kind ? "K线图" : "分时走势", WS_CHILD, r.left, r.top, r.Width(),
                                r.Height(), req->parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(req->id)),
                                nullptr, nullptr);
    }
    req->wnd = chart;
  }
};

// Watches the main dialog's get_fenshi_wnd before and after its own handling.
class RequestTap {
 public:
  RequestTap(HWND wnd, Requests& r) : m_hWnd(wnd), m_r(r) {
    Current() = this;
    m_old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  ~RequestTap() {
    if (::IsWindow(m_hWnd)) ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_old));
    Current() = nullptr;
  }

 private:
  static RequestTap*& Current() {
    static RequestTap* t = nullptr;
    return t;
  }
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    RequestTap* self = Current();
    self->m_r.Watch(m, w);
    const LRESULT r = ::CallWindowProcA(self->m_old, h, m, w, l);
    self->m_r.After(m, w);
    return r;
  }
  HWND m_hWnd;
  Requests& m_r;
  WNDPROC m_old = nullptr;
};

class ChartHosts : public MainBars {
 protected:
  void SetUp() override {
    MainBars::SetUp();
    ASSERT_NO_FATAL_FAILURE(LoadSettings());
    ASSERT_EQ(InitZYTradeDll(), 1);
  }
  void TearDown() override {
    tap.reset();
    if (dlg && ::IsWindow(dlg->m_hWnd)) dlg->DestroyWindow();
    delete dlg;
    dlg = nullptr;
    DestroyTradeMain();
    ReleaseZYTradeDll();
    theApp.ResetLoginKind();
    MainBars::TearDown();
  }
  // The offline login through the login window (its offline box ticked), then the main dialog.
  bool LogInOffline() {
    host_test::Script script({
        {[] { return GetLoginWnd() && ::IsWindowVisible(GetLoginWnd()); },
         [] {
           auto* login = static_cast<CLoginDlg*>(CWnd::FromHandlePermanent(GetLoginWnd()));
           ZYNS::CPrimitive* box = login->GetItem(CLoginDlg::BOX_OFFLINE);
           CRect r = box->GetRect();
           POINT c{r.CenterPoint().x, r.CenterPoint().y};
           ::ClientToScreen(GetLoginWnd(), &c);
           hl::click(c.x, c.y);
         }},
        {[] { return true; }, [] { ::PostMessage(GetLoginWnd(), WM_COMMAND, IDOK, 0); }},
        {[] { return !GetLoginWnd() || OtherBox() != nullptr; },
         [] {
           if (HWND box = OtherBox()) ::PostMessage(box, WM_CLOSE, 0, 0);
         }},
    });
    theApp.ResetLoginKind();
    return theApp.Login();
  }
  // The main dialog with the request watch, then the trade main window in its trade pane.
  void OpenTrade() {
    Open();
    tap = std::make_unique<RequestTap>(dlg->m_hWnd, req);
    trade = CreateTradeMain(dlg->m_hWnd);
    ASSERT_NE(trade, nullptr);
    hl::pump();
  }
  CChartHostDlg* Host(int child) {
    CTradeMainDlg* main = GetTradeMainDlg();
    return main ? dynamic_cast<CChartHostDlg*>(main->GetChildWnd(child)) : nullptr;
  }
  void Trade(const std::string& code) {
    OrderCommon order;
    order.insInfo = InsInfo(code);
    ZYNS::clibc_mgr.Broadcast(global_msg::update_trade, reinterpret_cast<WPARAM>(&order), 0, false);
  }
  static CRect ClientOf(HWND h) {
    CRect r;
    ::GetClientRect(h, &r);
    return r;
  }
  static CRect RectIn(HWND child, HWND parent) {
    CRect r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  std::vector<st_fenshi_wnd_req> Of(int kind) {
    std::vector<st_fenshi_wnd_req> out;
    for (const auto& r : req.seen)
      if (r.kind == kind) out.push_back(r);
    return out;
  }
  Requests req;
  std::unique_ptr<RequestTap> tap;
  HWND trade = nullptr;
};

TEST_F(ChartHosts, TimeShareHostAsksOnceThenFollowsTheTradedInstrument) {
  ASSERT_TRUE(LogInOffline());
  OpenTrade();
  CChartHostDlg* host = Host(7);
  ASSERT_NE(host, nullptr);
  EXPECT_NE(dynamic_cast<CFenShiQtDlg*>(host), nullptr);
  EXPECT_TRUE(host->GetStyle() & WS_CLIPCHILDREN);
  if (Of(0).empty()) Trade("Au(T+D)");  // no instrument selected at creation: the first choice asks
  ASSERT_EQ(Of(0).size(), 1u);
  const st_fenshi_wnd_req first = Of(0)[0];
  EXPECT_EQ(first.action, 0);
  EXPECT_EQ(first.id, 1001);
  EXPECT_EQ(static_cast<HWND>(first.parent), host->m_hWnd);
  CRect client;
  host->GetClientRect(&client);
  EXPECT_EQ(CRect(first.rect), client);
  EXPECT_GT(std::strlen(first.code), 0u);
  // the chart window is shown over the whole host
  HWND chart = host->GetChartWnd();
  ASSERT_NE(chart, nullptr);
  EXPECT_TRUE(::IsWindowVisible(chart));
  EXPECT_EQ(RectIn(chart, host->m_hWnd), client);
  // another instrument: one action-1 request with the new code and the old id and rectangle
  const std::string other = std::string(first.code) == "Ag(T+D)" ? "Au(T+D)" : "Ag(T+D)";
  Trade(other);
  ASSERT_EQ(Of(0).size(), 2u);
  const st_fenshi_wnd_req second = Of(0)[1];
  EXPECT_EQ(second.action, 1);
  EXPECT_STREQ(second.code, other.c_str());
  EXPECT_EQ(second.id, 1001);
  EXPECT_EQ(CRect(second.rect), CRect(first.rect));
  EXPECT_EQ(static_cast<HWND>(second.wnd), chart);
  // the same instrument again, or an empty code: nothing
  Trade(other);
  Trade("");
  EXPECT_EQ(Of(0).size(), 2u);
  // a code that does not fit the block: nothing, one log line
  sxl::Capture cap;
  Trade("ABCDEFGHIJKL");
  EXPECT_EQ(Of(0).size(), 2u);
  EXPECT_EQ(cap.count("ABCDEFGHIJKL,kind:0"), 1);
  EXPECT_STREQ(host->GetRequest().code, other.c_str());
}

TEST_F(ChartHosts, ResizeMovesAndHidingHidesTheChartWindow) {
  ASSERT_TRUE(LogInOffline());
  OpenTrade();
  CChartHostDlg* host = Host(7);
  ASSERT_NE(host, nullptr);
  if (!host->GetChartWnd()) Trade("Au(T+D)");
  HWND chart = host->GetChartWnd();
  ASSERT_NE(chart, nullptr);
  CRect r = RectIn(host->m_hWnd, ::GetParent(host->m_hWnd));
  host->MoveWindow(r.left, r.top, r.Width() - 37, r.Height() - 21, TRUE);
  EXPECT_EQ(RectIn(chart, host->m_hWnd), ClientOf(host->m_hWnd));
  host->ShowWindow(SW_HIDE);
  EXPECT_FALSE(::IsWindowVisible(chart));
  EXPECT_FALSE(::GetWindowLongA(chart, GWL_STYLE) & WS_VISIBLE);
  host->ShowWindow(SW_SHOW);
  EXPECT_TRUE(::GetWindowLongA(chart, GWL_STYLE) & WS_VISIBLE);
}

TEST_F(ChartHosts, KLineHostAsksWithKindOneAndIdTenOhTwo) {
  ASSERT_TRUE(LogInOffline());
  OpenTrade();
  CChartHostDlg* host = Host(45);  // made now, as when its tab is first shown
  ASSERT_NE(host, nullptr);
  EXPECT_NE(dynamic_cast<CKLineQtDlg*>(host), nullptr);
  if (Of(1).empty()) Trade("Au(T+D)");
  ASSERT_GE(Of(1).size(), 1u);
  EXPECT_EQ(Of(1)[0].action, 0);
  EXPECT_EQ(Of(1)[0].id, 1002);
  EXPECT_EQ(static_cast<HWND>(Of(1)[0].parent), host->m_hWnd);
}

TEST_F(ChartHosts, HostWithoutChartWindowIgnoresSizingAndShowingAndDetailShowsItsText) {
  ASSERT_TRUE(LogInOffline());
  req.answer = false;  // nobody gives a chart window
  OpenTrade();
  CChartHostDlg* host = Host(7);
  ASSERT_NE(host, nullptr);
  Trade("Au(T+D)");
  Trade("Ag(T+D)");
  EXPECT_EQ(host->GetChartWnd(), nullptr);
  // without a window every request stays an action-0 request
  for (const auto& r : Of(0)) EXPECT_EQ(r.action, 0);
  host->ShowWindow(SW_HIDE);
  host->ShowWindow(SW_SHOW);
  host->MoveCtrl();
  EXPECT_TRUE(::IsWindow(host->m_hWnd));
  // the tick-detail panel: its template's text only
  CTradeMainDlg* main = GetTradeMainDlg();
  auto* detail = dynamic_cast<CDetailQtDlg*>(main->GetChildWnd(5));
  ASSERT_NE(detail, nullptr);
  char text[32] = {};
  HWND label = ::GetWindow(detail->m_hWnd, GW_CHILD);
  ASSERT_NE(label, nullptr);
  ::GetWindowTextA(label, text, sizeof text);
  EXPECT_STREQ(text, "明细行情");
}

}  // namespace

#include "AppCfg.h"
#include "FenShiShowView.h"
#include "FenShiView.h"
#include "MThreadedJobQ.h"
#include "QuoteWnd.h"
#include "QuoteComm.h"
#include "ZYQuote.h"
#include "peer.h"

namespace {

using namespace bars_test;

// The real main program answers: the quote module's charts of the traded instrument in the hosts.
TEST_F(ChartHosts, TheMainProgramsChartsOfTheTradedInstrument) {
  // no trading login: an offline one would put the quote module in test mode
  ASSERT_EQ(InitZYQuoteDll(), 1);
  threadedJobQ.Start();
  zytest::Peer peer("quote_server.py");
  app_test::WriteFile(dir / "Setting" / "quote_server.xml",
                      "<list id=\"0\" name=\"行情服务器\" sel=\"5\" auto_swith=\"0\"><server id=\"5\" name=\"A\" "
                      "addr=\"127.0.0.1\" port=\"" + std::to_string(peer.port()) + "\"/></list>");
  delete app_cfg_mgr;
  app_cfg_mgr = new CAppCfgMgr;
  app_cfg_mgr->Load(dir.string() + "/Setting/");
  req.answer = false;
  Open();
  int inits = 0;
  {
    WindowTap tap_init(dlg->m_hWnd, [&](UINT m, WPARAM, LPARAM) { inits += m == init_market; });
    ASSERT_TRUE(host_test::PumpUntil([&] { return inits > 0; }, 60));
  }
  tap = std::make_unique<RequestTap>(dlg->m_hWnd, req);
  trade = CreateTradeMain(dlg->m_hWnd);
  ASSERT_NE(trade, nullptr);
  hl::pump();
  CChartHostDlg* fenshi = Host(7);
  CChartHostDlg* kline = Host(45);
  ASSERT_NE(fenshi, nullptr);
  ASSERT_NE(kline, nullptr);
  Trade("AU9999");
  HWND chart = fenshi->GetChartWnd();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart, static_cast<HWND>(dlg->GetFenShiChart()->m_hWnd));
  EXPECT_EQ(::GetParent(chart), fenshi->m_hWnd);
  EXPECT_TRUE(::IsWindowVisible(chart));
  EXPECT_EQ(RectIn(chart, fenshi->m_hWnd), ClientOf(fenshi->m_hWnd));
  char title[64] = {};
  ::GetWindowTextA(chart, title, sizeof title);
  EXPECT_NE(std::string(title).find("AU9999"), std::string::npos) << title;
  // the trading side's code of another instrument: the same window switches to it
  Trade("Au(T+D)");
  ::GetWindowTextA(chart, title, sizeof title);
  EXPECT_NE(std::string(title).find("AUTD"), std::string::npos) << title;
  EXPECT_EQ(fenshi->GetChartWnd(), chart);
  EXPECT_EQ(Of(0).back().action, 1);
  ASSERT_NE(kline->GetChartWnd(), nullptr);
  EXPECT_EQ(::GetParent(kline->GetChartWnd()), kline->m_hWnd);
  ASSERT_TRUE(host_test::PumpUntil([&] { return peer.lines_with("\"type\": \"0x0301\"").size() > 0; }, 60));
  // the picture once the time-share shows the answer
  auto* shown = dynamic_cast<CFenShiWnd*>(dlg->GetFenShiChart());
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(host_test::PumpUntil([&] {
    auto* page = dynamic_cast<CFenShiShowView*>(shown->GetView());
    return page && page->GetView() && page->GetView()->GetCount() > 1;
  }, 60));
  hl::pump();
  // the trade window in front of the quote page, as the trade tab shows it
  ::SetWindowPos(trade, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  ::RedrawWindow(trade, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  hl::pump();
  ASSERT_TRUE(host_test::Shot(trade, "app_trade_window_charts"));
  // a second time-share host asking to open gets the same window back, left in the first host
  {
    const size_t asked = Of(0).size();
    CFenShiQtDlg second(nullptr);
    // the template is the trading module's
    const HINSTANCE own = AfxGetResourceHandle();
    AfxSetResourceHandle(plat::resource_module_for(reinterpret_cast<const void*>(&CreateTradeMain)));
    const BOOL made = second.Create(CChartHostDlg::IDD, CWnd::FromHandle(trade));
    AfxSetResourceHandle(own);
    ASSERT_TRUE(made);  // it asks for the traded instrument as it opens
    ASSERT_EQ(Of(0).size(), asked + 1);
    EXPECT_EQ(Of(0).back().action, 0);
    EXPECT_STREQ(Of(0).back().code, "Au(T+D)");
    EXPECT_EQ(static_cast<HWND>(Of(0).back().parent), second.m_hWnd);
    EXPECT_EQ(second.GetChartWnd(), chart);
    EXPECT_EQ(::GetParent(chart), fenshi->m_hWnd);
    EXPECT_EQ(fenshi->GetChartWnd(), chart);
    second.DestroyWindow();
  }
  EXPECT_TRUE(::IsWindow(chart));
  DestroyTradeMain();
  dlg->DestroyWindow();
  threadedJobQ.Stop();
  ReleaseZYQuoteDll();
  delete app_cfg_mgr;
  app_cfg_mgr = nullptr;
}

TEST_F(ChartHosts, EveryDemoInstrumentHasItsChartsWithTheShippedQuoteConfiguration) {
  ASSERT_EQ(InitZYQuoteDll(), 1);
  threadedJobQ.Start();
  zytest::Peer peer("quote_server.py", {"--demo", std::string(ZY_SOURCE_DIR) + "/peers/demo_market.json"});
  app_test::WriteFile(dir / "Setting" / "quote_server.xml",
                      "<list id=\"0\" name=\"行情服务器\" sel=\"5\" auto_swith=\"0\"><server id=\"5\" name=\"A\" "
                      "addr=\"127.0.0.1\" port=\"" + std::to_string(peer.port()) + "\"/></list>");
  delete app_cfg_mgr;
  app_cfg_mgr = new CAppCfgMgr;
  app_cfg_mgr->Load(dir.string() + "/Setting/");
  Open();
  int inits = 0;
  {
    WindowTap tap_init(dlg->m_hWnd, [&](UINT m, WPARAM, LPARAM) { inits += m == init_market; });
    ASSERT_TRUE(host_test::PumpUntil([&] { return inits > 0; }, 60));
  }
  HWND panel = ::CreateWindowExA(0, "#32770", "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, dlg->m_hWnd, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(panel, nullptr);
  // the trading codes of the demo script, their quote contracts, ticks and limits
  const struct {
    const char *trading, *quote;
    int tick, low, high;
  } instruments[] = {{"Au(T+D)", "AUTD", 1, 41948, 48262},
                     {"Ag(T+D)", "AGTD", 100, 542200, 623800},
                     {"Au99.99", "AU99", 1, 41861, 48163},
                     {"Au(T+N1)", "AUTN1", 1, 41990, 48310}};
  for (int kind = 0; kind < 2; ++kind) {
    st_fenshi_wnd_req r{};
    for (const auto& [trading, quote, tick, low, high] : instruments) {
      SCOPED_TRACE(std::string(trading) + " kind " + std::to_string(kind));
      r.action = r.wnd.value ? 1 : 0;
      r.kind = kind;
      std::memset(r.code, 0, sizeof r.code);
      std::strcpy(r.code, trading);
      r.id = 1001 + kind;
      r.rect = CRect(0, 0, 400, 300);
      r.parent = panel;
      EXPECT_EQ(::SendMessageA(dlg->m_hWnd, global_msg::get_fenshi_wnd, reinterpret_cast<WPARAM>(&r), 0), 0);
      ASSERT_TRUE(::IsWindow(r.wnd));
      char title[64] = {};
      ::GetWindowTextA(r.wnd, title, sizeof title);
      EXPECT_NE(std::string(title).find(quote), std::string::npos) << title;
      if (kind != 0) continue;
      // the time-share shows the walk: today's minutes, on the tick and within the limits
      auto* wnd = dynamic_cast<CFenShiWnd*>(CWnd::FromHandlePermanent(r.wnd));
      ASSERT_NE(wnd, nullptr);
      auto view = [&]() -> CFenShiView* {
        auto* page = dynamic_cast<CFenShiShowView*>(wnd->GetView());
        return page ? page->GetView() : nullptr;
      };
      ASSERT_TRUE(host_test::PumpUntil([&] { return view() && view()->GetCount() > 1; }, 60));
      const CPairArray<int, int>& prices = view()->GetPrices();
      for (int i = 0; i < view()->GetCount(); ++i) {
        const int p = prices.GetValues()[i];
        EXPECT_TRUE(p >= low && p <= high && p % tick == 0) << i << ": " << p;
      }
    }
  }
  // the peer answered the charts' history of the last instrument
  EXPECT_TRUE(host_test::PumpUntil([&] { return peer.lines_with("\"type\": \"0x0301\"").size() > 0; }, 60));
  dlg->DestroyWindow();
  threadedJobQ.Stop();
  ReleaseZYQuoteDll();
  delete app_cfg_mgr;
  app_cfg_mgr = nullptr;
}

}  // namespace
