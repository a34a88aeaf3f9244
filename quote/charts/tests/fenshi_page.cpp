// The time-share page against the quote test server: what it requests by mode and kind,
// the history requests, tags, the push release, and the page hosted by a headless pane
// window that draws the server's data (screenshots under the build's tests/shots/).
#include <gtest/gtest.h>

#include <plat/userheadless.h>
#include <scribex.h>

#include "CrossCursor.h"
#include "DataBox.h"
#include "FenShiCanvas.h"
#include "FenShiShowView.h"
#include "PageMgr.h"
#include "PrimitiveHandle.h"
#include "comm_util.h"
#include "fenshi_fixture.h"
#include "pane_paint.h"

namespace {

using qtest::field;
using qtest::msgs;

struct TestApp : CWinApp {
} test_app;

// The main program's chart pane: hosts one page as the host contract says.
struct Pane {
  static std::vector<Pane*>& Live() {
    static std::vector<Pane*> live;
    return live;
  }
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = (Pane*)::GetWindowLongPtrA(h, GWLP_USERDATA);
    CDataShowViewInterface* page = self ? self->page : nullptr;
    if (page) {
      LRESULT r = 0;
      if (page->DoWindowMessage(m, w, l, &r)) return r;
      if (rsp_data && m == rsp_data) return page->DoRspData(w, l), 0;
      if (req_data && m == req_data) return page->DoReqData(w, l), 0;
      if (init_market && m == init_market) {
        page->DoInitMarket();
        self->Fit();
        return 0;
      }
      if (m == WM_SIZE) return self->Fit(), 0;
      if (m == WM_PAINT) return qtest::PaintPage(h, page), 0;
    }
    return ::DefWindowProcA(h, m, w, l);
  }
  Pane(const char* code, const char* date, int x = 0, int w = 960, int h = 600) {
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.style = CS_DBLCLKS;
      wc.lpfnWndProc = &Proc;
      wc.lpszClassName = "fenshi_page_pane";
      ::RegisterClassA(&wc);
      registered = true;
    }
    hwnd = ::CreateWindowExA(0, "fenshi_page_pane", "", WS_POPUP, x, 0, w, h, nullptr, nullptr, nullptr, nullptr);
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)this);
    ZYNS::st_fenshi_page_info rec;
    rec.kind = 4;
    rec.window = hwnd;
    rec.param = date;
    rec.code = code;
    rec.market_id = fenshi_test::kGold;
    page = (CFenShiShowView*)CreateFenShiShowView(&rec);
    Live().push_back(this);
    Fit();
    requested = page->RequestData();
    ::ShowWindow(hwnd, SW_SHOW);
    ::UpdateWindow(hwnd);
  }
  ~Pane() {
    Live().erase(std::find(Live().begin(), Live().end(), this));
    DestroyDataShowView(page);
    page = nullptr;
    ::DestroyWindow(hwnd);
  }
  void Fit() {
    RECT rc;
    ::GetClientRect(hwnd, &rc);
    if (::IsRectEmpty(&rc)) return;
    page->SetRect(CRect(rc));
    page->Refresh();
  }
  CFenShiView* View() const { return page->GetView(); }
  HWND hwnd;
  CFenShiShowView* page;
  int requested = 0;
};

// One message through the loop, offered to the pages' pre-translation first.
bool PumpOne() {
  MSG msg;
  if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  for (Pane* p : Pane::Live())
    if (msg.hwnd == p->hwnd && p->page->PreTranslateMessage(&msg)) return true;
  ::TranslateMessage(&msg);
  ::DispatchMessageA(&msg);
  return true;
}

class FenShiPage : public qtest::QuoteFolder {
 protected:
  static void SetUpTestSuite() { frame_test::LoadTheme(); }
  void SetUp() override {
    QuoteFolder::SetUp();
    plat::headless::set_pump_one(&PumpOne);
    std::filesystem::path cfg = dir / "Setting" / "QuoteCfg", shipped = std::filesystem::path(ZY_SOURCE_DIR) / "bundle" / "Setting" / "QuoteCfg";
    std::ofstream(cfg / "stock_exten.xml", std::ios::binary) << fenshi_test::StockExten();
    for (const char* f : {"fenshi_view_setting.xml", "old_trade_time.xml"})
      std::filesystem::copy_file(shipped / f, cfg / f, std::filesystem::copy_options::overwrite_existing);
  }
  void TearDown() override {
    plat::headless::set_pump_one(plat::headless::default_pump_one());
    QuoteFolder::TearDown();
  }
  bool Connect(zytest::Peer& p) {
    StartAt(p.port(), Host());
    return qtest::pump_loop_until([] {
      CQuoteComm* comm = GetQuoteComm();
      return !qtest::Windows::get().inits.empty() && comm && comm->IsInitMarket();
    });
  }
  // The page's request records the peer printed after the first `from` ones (the
  // connection's own, heartbeats and a login after a reconnect, left out).
  std::vector<std::string> Since(zytest::Peer& p, size_t from) {
    std::vector<std::string> all = msgs(p), out;
    for (size_t i = from; i < all.size(); ++i)
      for (const char* type : {"MSG 0x8001", "MSG 0x0301", "MSG 0x0304", "MSG 0x060B", "MSG 0x0A01"})
        if (all[i].rfind(type, 0) == 0) out.push_back(all[i]);
    return out;
  }
  size_t Mark(zytest::Peer& p) { return msgs(p).size(); }
  // Waits for the next request record and gives its summary (combined: the inner ones).
  std::string Next(zytest::Peer& p, size_t from) {
    std::vector<std::string> got;
    qtest::pump_loop_until([&] {
      got = Since(p, from);
      return !got.empty();
    });
    if (got.empty()) return "";
    std::string inner = field(got[0], "inner_summary");
    return inner.empty() ? field(got[0], "summary") : "combined " + inner;
  }
  void Do(zytest::Peer& p, const std::string& cmd) {
    size_t before = p.lines_with("DONE " + cmd).size();
    p.command(cmd);
    ASSERT_TRUE(p.wait_count("DONE " + cmd, before + 1)) << cmd;
  }
  void ExpectNoViolation(zytest::Peer& p) {
    msgs(p);
    for (auto& l : p.lines_with("VIOLATION")) ADD_FAILURE() << l;
  }
};

TEST_F(FenShiPage, RequestsByModeAndKind) {
  zytest::Peer peer("quote_server.py");
  ASSERT_TRUE(Connect(peer));
  struct Case {
    const char* code;
    const char* date;
    const char* sent;
  } cases[] = {
      {"AU9999", "", "combined 0x0301:6100:AU9999;0x0A01:6100:AU9999"},
      {"AUTD", "", "combined 0x0301:6100:AUTD;0x060B:6100:AUTD;0x0A01:6100:AUTD"},
      {"AUTD", "20261216", "combined 0x0304:6100:AUTD@20261216"},
  };
  for (const Case& c : cases) {
    size_t from = Mark(peer);
    Pane pane(c.code, c.date);
    EXPECT_EQ(pane.requested, 1) << c.code << c.date;
    EXPECT_EQ(pane.page->GetMode().mode, *c.date ? 1 : 0);
    EXPECT_STREQ(pane.page->GetTitle(), c.code);
    EXPECT_EQ(Next(peer, from), c.sent) << c.code << c.date;
    // The replies reach the view through the host window.
    ASSERT_TRUE(qtest::pump_loop_until([&] { return pane.View()->GetCount() > 0; })) << c.code << c.date;
    EXPECT_EQ(Since(peer, from).size(), 1u) << c.code << c.date;  // one message and nothing else
    if (std::string(c.code) == "AUTD" && !*c.date) {
      EXPECT_TRUE(qtest::pump_loop_until([&] { return pane.View()->GetHoldings().ValueAt(1) != 0; }));
    }
    if (*c.date) continue;  // a past day subscribes nothing
    size_t before = Mark(peer);
    pane.page->UnsubscribePush();
    EXPECT_EQ(Next(peer, before), "0x0A01:") << c.code;  // recorded before the next case looks
  }
  ExpectNoViolation(peer);
}

TEST_F(FenShiPage, NothingBeforeTheMarketInitialisation) {
  zytest::Peer peer("quote_server.py");
  Do(peer, "hold on");
  StartAt(peer.port(), Host());
  ASSERT_TRUE(qtest::pump_loop_until([] { return GetQuoteComm()->IsLogin(); }));
  ASSERT_TRUE(peer.wait_count("MSG 0x0101", 1));
  size_t from = Mark(peer);
  Pane pane("AU9999", "");
  EXPECT_EQ(pane.requested, 0);
  pane.page->DoReqData(0, 0);
  qtest::pump_loop_until([] { return false; }, 300);
  EXPECT_TRUE(Since(peer, from).empty());
}

TEST_F(FenShiPage, HistoryRequestsCountBack) {
  zytest::Peer peer("quote_server.py");
  ASSERT_TRUE(Connect(peer));
  Do(peer, "hfenshi 241");
  Pane pane("AU9999", "");
  ASSERT_TRUE(qtest::pump_loop_until([&] { return pane.View()->GetCount() > 0; }));
  size_t from = Mark(peer);
  pane.page->DoReqData(0, 0);
  pane.View()->ChangeDays(1);  // posts req_data to the pane, which hands it to the page
  EXPECT_EQ(Next(peer, from), "0x0304:6100:AU9999@-1");
  ASSERT_TRUE(qtest::pump_loop_until([&] { return pane.View()->GetDays() == 1; }));
  EXPECT_EQ(pane.View()->GetDayRecords().SecondAt(0), 20261216);
  from = Mark(peer);
  pane.View()->ChangeDays(1);
  EXPECT_EQ(Next(peer, from), "0x0304:6100:AU9999@-2");
  ASSERT_TRUE(qtest::pump_loop_until([&] { return pane.View()->GetDays() == 2; }));
  EXPECT_EQ(pane.View()->GetDayRecords().SecondAt(0), 20261215);
  // No such day: the message, the days unchanged, the same offset asked the next time.
  Do(peer, "hfenshi_date -1");
  fenshi_test::BoxAnswerer boxes;  // lives as long as replies can come
  from = Mark(peer);
  pane.View()->ChangeDays(1);
  EXPECT_EQ(Next(peer, from), "0x0304:6100:AU9999@-3");
  ASSERT_TRUE(qtest::pump_loop_until([&] { return boxes.Saw("无更多的历史分时数据"); }));
  qtest::pump_loop_until([&] { return !pane.View()->IsHistoryPending(); });
  EXPECT_EQ(pane.View()->GetDays(), 2);
  from = Mark(peer);
  size_t shown = boxes.texts.size();
  pane.page->DoReqData(1, 0);
  EXPECT_EQ(Next(peer, from), "0x0304:6100:AU9999@-3");
  EXPECT_TRUE(qtest::pump_loop_until([&] { return boxes.texts.size() > shown; }));
  pane.page->UnsubscribePush();
  ExpectNoViolation(peer);
}

// A past day whose points do not fit its message: the module drops it, the view learns the
// answer came (the message of no such day), and the next Down asks for the same day again.
TEST_F(FenShiPage, DroppedHistoryReplyLetsTheDayBeAskedAgain) {
  zytest::Peer peer("quote_server.py");
  ASSERT_TRUE(Connect(peer));
  Do(peer, "hfenshi 241");
  Pane pane("AU9999", "");
  ASSERT_TRUE(qtest::pump_loop_until([&] { return pane.View()->GetCount() > 0; }));
  Do(peer, "badcharts on");
  fenshi_test::BoxAnswerer boxes;
  sxl::Capture log;
  size_t from = Mark(peer);
  pane.View()->ChangeDays(1);
  EXPECT_EQ(Next(peer, from), "0x0304:6100:AU9999@-1");
  ASSERT_TRUE(qtest::pump_loop_until([&] { return !pane.View()->IsHistoryPending(); }));
  EXPECT_GE(log.count("应答数据长度与数量不符,交易码:0x304", "quote"), 1);
  EXPECT_EQ(pane.View()->GetDays(), 0);
  Do(peer, "badcharts off");
  from = Mark(peer);
  pane.View()->ChangeDays(1);
  EXPECT_EQ(Next(peer, from), "0x0304:6100:AU9999@-1");
  ASSERT_TRUE(qtest::pump_loop_until([&] { return pane.View()->GetDays() == 1; }));
  EXPECT_EQ(pane.View()->GetDayRecords().SecondAt(0), 20261216);
  pane.page->UnsubscribePush();
  ExpectNoViolation(peer);
}

TEST_F(FenShiPage, TagsAndMessageTypes) {
  zytest::Peer peer("quote_server.py");
  ASSERT_TRUE(Connect(peer));
  Pane pane("AUTD", "");
  ASSERT_TRUE(qtest::pump_loop_until([&] { return pane.View()->GetCount() > 0; }));
  std::string today = fenshi_test::Msg0301(fenshi_test::Code(fenshi_test::kGold, "AUTD"), {{45000, 1}, {45010, 2}});
  std::string kline(20, '\0');
  fenshi_test::Put16(kline, 0, QT_KLINE);
  EXPECT_EQ(pane.page->HandleRspData(fenshi_test::B(kline), -2), -1);
  EXPECT_EQ(pane.page->HandleRspData(nullptr, -2), -1);
  EXPECT_EQ(pane.page->HandleRspData(fenshi_test::B(today), (LPARAM)(LONG)-2), 0);  // every view's tag
  EXPECT_EQ(pane.View()->GetCount(), 2);
  UINT old_key = pane.View()->GetKey();
  pane.page->DoInitMarket();  // a new view with a new key
  ASSERT_NE(pane.View()->GetKey(), old_key);
  EXPECT_EQ(pane.page->HandleRspData(fenshi_test::B(today), (LPARAM)old_key), 0);
  EXPECT_EQ(pane.View()->GetCount(), -1);  // the old view's reply is dropped
  // the new request's answer: the server's minutes so far (the opening and 120 more)
  ASSERT_TRUE(qtest::pump_loop_until([&] { return pane.View()->GetCount() == 121; }));
  pane.page->UnsubscribePush();
}

TEST_F(FenShiPage, ReleasingOneContractKeepsTheOthersPushing) {
  zytest::Peer peer("quote_server.py");
  ASSERT_TRUE(Connect(peer));
  Pane a("AU9999", "", 0), b("AUTD", "", 980);
  ASSERT_TRUE(qtest::pump_loop_until([&] { return a.View()->GetCount() > 0 && b.View()->GetCount() > 0; }));
  size_t from = Mark(peer);
  st_show_view_info other;
  other.market_id = fenshi_test::kGold;
  other.code = "AG9999";
  a.page->SetData(other, "", a.hwnd);
  EXPECT_EQ(Next(peer, from), "0x0A01:6100:AUTD");
  EXPECT_EQ(a.View()->GetCount(), -1);
  size_t pushed = peer.lines_with("PUSHEDAT").size();
  Do(peer, "pushat 6100:AUTD 121 45150 9000 6000 45120");  // the minute after the server's minutes so far
  ASSERT_TRUE(peer.wait_count("PUSHEDAT", pushed + 1));
  EXPECT_TRUE(qtest::pump_loop_until([&] { return b.View()->GetCount() == 122; }));
  EXPECT_EQ(b.View()->GetPrices().ValueAt(121), 45150);
  from = Mark(peer);
  other.code = "AU9999";
  b.page->SetData(other, "", b.hwnd);
  std::string last = Next(peer, from);
  EXPECT_EQ(last, "0x0A01:");  // nothing left: count 0
  EXPECT_EQ(field(Since(peer, from)[0], "count"), "0");
  ExpectNoViolation(peer);
}

int CountColour(const std::vector<uint32_t>& px, int w, const CRect& r, COLORREF c) {
  int n = 0;
  uint32_t want = GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if ((px[(size_t)y * w + x] & 0xFFFFFF) == want) ++n;
  return n;
}

// The server's own market: today's minutes so far, pushes that go on from them, and a day high
// and low that are the highest and lowest minute, so the marks sit on the line.
TEST_F(FenShiPage, ServersMarketDrawsOneUnbrokenLine) {
  zytest::Peer peer("quote_server.py");
  ASSERT_TRUE(Connect(peer));
  Pane pane("AU9999", "", 0, 960, 600);
  CFenShiView* view = pane.View();
  ASSERT_TRUE(qtest::pump_loop_until([&] { return view->GetCount() > 100; }));
  int first = view->GetCount();
  Do(peer, "push 12");  // four minutes on
  ASSERT_TRUE(qtest::pump_loop_until([&] { return view->GetCount() >= first + 3; }));
  int hi = INT_MIN, lo = INT_MAX;
  int today = view->GetDayMinutes() + 1, from = view->GetPrices().GetCount() - today;
  for (int i = from; i < from + view->GetCount(); ++i) {
    int p = view->GetPrices().ValueAt(i);
    ASSERT_NE(p, 0) << i;  // no gap in the line
    hi = std::max(hi, p), lo = std::min(lo, p);
  }
  int high = 0, low = 0;
  view->GetMarks(high, low);
  EXPECT_EQ(high, hi);
  EXPECT_EQ(low, lo);
  EXPECT_FALSE(view->GetPricePane()->GetHighMark().GetText().IsEmpty());
  ::InvalidateRect(pane.hwnd, nullptr, FALSE);
  ::UpdateWindow(pane.hwnd);
  ASSERT_TRUE(host_test::Shot(pane.hwnd, "charts_fenshi_server_market"));
  pane.page->UnsubscribePush();
  ExpectNoViolation(peer);
}

TEST_F(FenShiPage, HostedPageDrawsTheServersMinutes) {
  zytest::Peer peer("quote_server.py");
  ASSERT_TRUE(Connect(peer));
  std::string holding = "0,0,0";
  for (int i = 3; i < 120; ++i) holding += "," + std::to_string(6000 + (i * 13) % 97);
  Do(peer, "fenshi 120");
  Do(peer, "mvalues " + holding);
  Do(peer, "hfenshi 241");
  size_t from = Mark(peer);
  Pane pane("AUTD", "", 0, 960, 600);
  EXPECT_EQ(Next(peer, from), "combined 0x0301:6100:AUTD;0x060B:6100:AUTD;0x0A01:6100:AUTD");
  ASSERT_TRUE(qtest::pump_loop_until([&] { return pane.View()->GetCount() == 120 && pane.View()->GetHoldings().ValueAt(0) != 0; }));
  size_t pushed = peer.lines_with("PUSHEDAT").size();
  Do(peer, "pushat 6100:AUTD 121 44990 12300 6120 45000");
  ASSERT_TRUE(peer.wait_count("PUSHEDAT", pushed + 1));
  ASSERT_TRUE(qtest::pump_loop_until([&] { return pane.View()->GetCount() == 122; }));
  CFenShiView* view = pane.View();
  EXPECT_EQ(view->GetPrices().ValueAt(120), 44990);  // the gap minute takes the pushed price
  EXPECT_EQ(view->GetVolumes().ValueAt(120), 0);
  EXPECT_EQ(view->GetHoldings().ValueAt(121), 6120);
  EXPECT_STREQ(view->GetPricePane()->GetTitle()->GetTextAt(1)->GetText(), "当日分时");
  EXPECT_FALSE(view->GetPricePane()->GetHighMark().GetText().IsEmpty());
  EXPECT_FALSE(view->GetPricePane()->GetLowMark().GetText().IsEmpty());
  EXPECT_GT(view->GetTimeMarkTexts().GetCount(), 2);

  // The mouse over the price pane moves the cross; Left locks it on the last minute with the box.
  CRect price, volume;
  view->GetPricePane()->GetDrawRect(price);
  view->GetVolumePane()->GetDrawRect(volume);
  ::SetFocus(pane.hwnd);
  plat::headless::move(price.left + 200, price.top + 40);
  ASSERT_TRUE(qtest::pump_loop_until([&] { return view->GetCursor()->GetState() == CFenShiView::em_cursor_follow; }));
  EXPECT_FALSE(view->GetCursor()->GetText(3).IsEmpty());
  plat::headless::press(VK_LEFT);
  ASSERT_TRUE(qtest::pump_loop_until([&] { return view->GetCursorIndex() == 121; }));
  EXPECT_EQ(view->GetCursor()->GetState(), CFenShiView::em_cursor_locked);
  ASSERT_TRUE(qtest::pump_loop_until([&] { return view->GetBoxWnd()->IsVisible(); }));
  EXPECT_STREQ(view->GetBoxText(CFenShiView::em_row_change)->GetText(), "▼1.15");
  plat::headless::press(VK_LEFT);
  ASSERT_TRUE(qtest::pump_loop_until([&] { return view->GetCursorIndex() == 120; }));
  qtest::pump_loop_until([] { return false; }, 100);

  ASSERT_TRUE(host_test::Shot(pane.hwnd, "charts_fenshi_today"));
  ASSERT_TRUE(host_test::Shot(view->GetBoxWnd()->GetWnd(), "charts_fenshi_today_box"));
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(plat::headless::window_pixels(pane.hwnd, &px, &w, &h));
  EXPECT_GT(CountColour(px, w, price, frame_test::LineColor(0)), 50);  // the price line
  int bars = CountColour(px, w, volume, frame_test::LineColor(6)) + CountColour(px, w, volume, frame_test::LineColor(7));
  EXPECT_GT(bars, 50);  // volume bars
  EXPECT_GT(CountColour(px, w, volume, frame_test::LineColor(5)), 20);  // the open-interest line
  std::vector<uint32_t> box;
  int bw = 0, bh = 0;
  ASSERT_TRUE(plat::headless::window_pixels(view->GetBoxWnd()->GetWnd(), &box, &bw, &bh));
  EXPECT_GT(CountColour(box, bw, CRect(0, 0, bw, bh), frame_test::LineColor(7)), 5);  // "▼1.15" in the falling colour

  // Down asks for one more day: two days under "近2日分时"; Up drops it again.
  size_t before = Mark(peer);
  plat::headless::key_down(VK_DOWN);
  EXPECT_EQ(Next(peer, before), "0x0304:6100:AUTD@-1");
  ASSERT_TRUE(qtest::pump_loop_until([&] { return view->GetDays() == 1; }));
  plat::headless::key_down(VK_DOWN);  // held: no second request
  plat::headless::key_up(VK_DOWN);
  qtest::pump_loop_until([] { return false; }, 200);
  EXPECT_EQ(Since(peer, before).size(), 1u);
  EXPECT_STREQ(view->GetPricePane()->GetTitle()->GetTextAt(1)->GetText(), "近2日分时");
  EXPECT_EQ(view->GetCapacity(), 2 * fenshi_test::kPoints);
  ASSERT_TRUE(host_test::Shot(pane.hwnd, "charts_fenshi_two_days"));
  ASSERT_TRUE(plat::headless::window_pixels(pane.hwnd, &px, &w, &h));
  CRect left_half(price.left, price.top, price.left + price.Width() / 2, price.bottom);
  EXPECT_GT(CountColour(px, w, left_half, frame_test::LineColor(0)), 50);  // the past day's line
  plat::headless::press(VK_UP);
  ASSERT_TRUE(qtest::pump_loop_until([&] { return view->GetDays() == 0; }));
  EXPECT_STREQ(view->GetPricePane()->GetTitle()->GetTextAt(1)->GetText(), "当日分时");

  // A page of a past date: one 0x0304 with that date, nothing else.
  before = Mark(peer);
  Pane past("AUTD", "20261215", 980, 960, 600);
  EXPECT_EQ(Next(peer, before), "combined 0x0304:6100:AUTD@20261215");
  ASSERT_TRUE(qtest::pump_loop_until([&] { return past.View()->GetCount() == 241; }));
  qtest::pump_loop_until([] { return false; }, 100);
  EXPECT_EQ(Since(peer, before).size(), 1u);
  EXPECT_EQ(past.View()->GetTradeDate(), 20261215);
  ASSERT_TRUE(host_test::Shot(past.hwnd, "charts_fenshi_past_day"));
  pane.page->UnsubscribePush();
  ExpectNoViolation(peer);
}

}  // namespace
