// A chart page hosted by a headless pane window the way the main program hosts pages:
// title, price axes, grid, a gapped line, candles, volume bars, marks and a time axis; mouse
// moves move the cross cursor and show the data box beside it without taking the focus.
#include <gtest/gtest.h>

#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include <utility>
#include <vector>

#include "ChartCanvas.h"
#include "CrossCursor.h"
#include "DataBox.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "HookMgr.h"
#include "ZYControlsApp.h"
#include "ShowView.h"
#include "ZYQuote.h"
#include "frame_canvas.h"

namespace {

// Runs two chart pages in headless popup windows and follows mouse moves and keys from the window
// message to pixels, cursor, data box and key log. A pane's window procedure offers messages to
// its page first, then handles hiding, hook keys, size and paint itself. The page passes its
// rectangle to the view and owns the data box, which the view borrows to show the value under the
// mouse. The view derives its sample bars from the laid-out price area, so the rectangle has to be
// set before the first paint. Both panes share the theme and the kept box place, which the test
// resets at its start and end.
struct TestApp : CWinApp {
} test_app;

constexpr int kBars = 40;

// The chart: a view with a price pane, a volume pane, a time strip and the cursor on top.
struct ChartView : CDrawView {
  // Needs a loaded theme, because the candle and line colours are taken from the graphics manager
  // here. The overlays are members added by address, while the axes are allocated for the canvas.
  ChartView() {
    price = new CNormCanvas(this);
    price->SetCaption("AU9999 日线");
    price->SetTitle(nullptr);
    price->UpdateTitle();
    price->SetLeftAxis(new CPriceAxes);
    price->SetRightAxis(new CPriceAxes);
    price->SetGrid(nullptr);
    price->GetGrid()->SetMiddleLine(TRUE);
    price->SetValueRange(1000, 2000);
    candles.SetColors(ZYNS::gdi_mgr.GetLineProperty(7), ZYNS::gdi_mgr.GetLineProperty(6));
    candles.SetBarWidth(7);
    line.SetLineProperty(ZYNS::gdi_mgr.GetLineProperty(10));
    price->AddOverlay(&candles);
    price->AddOverlay(&line);
    price->AddOverlay(&high);
    price->AddOverlay(&low);
    volume = new CNormCanvas(this);
    volume->SetLeftAxis(nullptr);
    volume->SetRightAxis(nullptr);
    volume->SetGrid(nullptr);
    volume->AddOverlay(&bars);
    times = new CTimeAxesCanvas(this);
    cursor = new CCrossCursorCanvas(this);
  }
  // The overlays are members of this view and not heap objects, so they are taken off the canvases
  // before those are deleted. The canvases go in the destructor body, while the members are still
  // alive.
  ~ChartView() override {
    price->RemoveOverlays();
    volume->RemoveOverlays();
    delete price;
    delete volume;
    delete times;
    delete cursor;
  }
  const st_code_info* GetCode() override { return nullptr; }

  // The order matters: rectangles first, then the title size and UpdateRect, then tick positions,
  // then the axis labels made from them. Only after that is the drawing area read, and every
  // sample coordinate below is derived from it.
  void Layout(const CRect& rc) {
    SetRect(rc);
    price->SetRect(CRect(rc.left, rc.top, rc.right, rc.top + 260));
    volume->SetRect(CRect(rc.left, rc.top + 260, rc.right, rc.bottom - 24));
    times->SetRect(CRect(rc.left + 83, rc.bottom - 24, rc.right - 83, rc.bottom));
    CSize title_size;
    price->GetTitle()->CalcSize(title_size);
    price->UpdateRect();
    volume->UpdateRect();
    times->UpdateRect();
    int h, n;
    price->CalcTickPositions(h, n);
    for (int i = 0; i <= n; ++i) {
      // Maps a tick's distance from the first tick onto the range 2000 to 1000. With h at 200, a
      // tick 50 pixels below the first gives 2000 - 50 * 1000 / 200 = 1750. The inner test avoids
      // dividing by zero when the pane has no height.
      int v = 2000 - (price->GetTickPositions()[i] - price->GetTickPositions()[0]) * 1000 / (h ? h : 1);
      price->GetLeftLabels()[i] = price->FormatValue(v);
      price->GetRightLabels()[i] = price->FormatValue(v);
    }
    price->UpdateAxes();
    volume->CalcTickPositions(h, n);
    volume->UpdateAxes();
    CRect area;
    price->GetDrawRect(area);
    cursor->SetRect(CRect(rc.left, rc.top, rc.right, rc.bottom));
    cursor->SetMargin(CRect(area.left, area.top, rc.right - area.right, rc.bottom - 24 - area.bottom));
    // Integer division, so the bars may end short of the right edge: an area 634 wide gives a
    // pitch of 15, and 40 bars use 600 pixels.
    int pitch = area.Width() / kBars;
    for (int i = 0; i < kBars; ++i) {
      xs[i] = area.left + pitch / 2 + i * pitch;
      // Repeatable sample values between 60 and 159 pixels below the top of the area. Bar 1 opens
      // at 60 + 37 = 97 and closes at 60 + 73 = 133, both counted from the top.
      int open = area.top + 60 + (i * 37) % 100, close = area.top + 60 + (i * 53 + 20) % 100;
      // These are pixel rows, which grow downwards, so the high is the smaller number. Bar 1 spans
      // 87 to 143 from the top of the area.
      rows[i] = {std::min(open, close) - 10, std::max(open, close) + 10, open, close};
      ys[i] = (i == 20) ? area.bottom + 100 : (open + close) / 2;  // one off-scale value: a gap
      // A close nearer the top is a smaller y but a higher price; the minus sign turns the rows
      // into numbers that rise with the price.
      prices[i] = -close;
      // Gives 100 to 999, which stays under the maximum of 1000 handed to the volume bars below.
      vols[i] = 100 + (i * 71) % 900;
      // Bars 0, 8, 16, 24 and 32 get a label; the others pass an empty string so that the arrays
      // stay the same length.
      labels[i] = (i % 8 == 0) ? "10:00" : "";
    }
    // The rows and x positions are members, so they live as long as the view that draws from them.
    data = {rows, xs, kBars};
    candles.SetData(&data);
    curve.SetData(xs, ys, kBars);
    line.SetLineData(&curve);
    CRect va;
    volume->GetDrawRect(va);
    bars.SetPillars(xs, kBars, 5);
    bars.SetData(1000, prices, vols);
    (void)va;
    times->SetData(labels, xs, kBars);
    high.SetText("高 1999.00");
    low.SetText("低 1001.00");
    high.PlaceAt(CPoint(xs[5], rows[5].high), area, FALSE);
    low.PlaceAt(CPoint(xs[kBars - 2], rows[kBars - 2].low), area, TRUE);
  }

  // Moves over the panes reach the view as child notifications.
  void DoChildMouseMessageNotify(ZYNS::CPrimitive*, UINT message, CPoint point) override { OnMouse(message, point); }
  // Moves that reach the view itself share OnMouse with those passed on by the panes, then
  // continue to the base class, whose result is returned.
  int DoMouseMessage(UINT message, CPoint point, LRESULT* result) override {
    OnMouse(message, point);
    return CDrawView::DoMouseMessage(message, point, result);
  }
  // Acts only on moves inside the cursor's area and only once the page has supplied the box.
  // Anything else leaves the cursor, the texts and the counter as they were.
  void OnMouse(UINT message, CPoint point) {
    if (message == WM_MOUSEMOVE && box) {
      CRect c;
      cursor->GetCursorRect(c);
      if (c.PtInRect(point)) {
        cursor->SetState(CCrossCursorCanvas::em_cross);
        cursor->SetPos(point);
        CString v;
        price->GetValueText(point.y, v);
        // Texts 1 and 2 are the left and right labels and both show the price at the mouse row; 0
        // is the top label and 3 the bottom one.
        cursor->SetText(1, v);
        cursor->SetText(2, v);
        cursor->SetText(0, "2026-12-17");
        cursor->SetText(3, "10:30");
        value->SetText(v);
        value->SetDirection(1);
        // The box is placed by screen coordinates, 4 pixels inside the top left corner of the
        // cursor area, so the client point is converted first.
        POINT screen{c.left + 4, c.top + 4};
        ::ClientToScreen(GetOwnerWnd(), &screen);
        box->ShowBox(TRUE, screen.x, screen.y);
        ::InvalidateRect(box->GetSafeHwnd(), nullptr, FALSE);
        Refresh();
        // Counted last, so a test that waits for this number finds the cursor, labels and box
        // already updated.
        ++moves;
      }
    }
  }

  CNormCanvas* price;
  CNormCanvas* volume;
  CTimeAxesCanvas* times;
  CCrossCursorCanvas* cursor;
  CKLine candles;
  CLine line;
  CCurveLineData curve;
  CLiangPillar bars;
  CMarkText high, low;
  st_kline_row rows[kBars];
  st_kline_candles data;
  int xs[kBars], ys[kBars], prices[kBars], vols[kBars];
  CString labels[kBars];
  // Borrowed from the page, which deletes it; null until the page gets its owner window.
  CBoxInfoWnd* box = nullptr;
  CPriceText* value = nullptr;
  int moves = 0;
};

// The smallest page the host contract allows: it forwards its rectangle to the view, records hook
// keys and owns the data box. Data requests have nothing to fetch.
struct ChartPage : CDataShowViewBase {
  ChartPage() { view.SetParent(this); }
  ~ChartPage() override { delete box; }
  void UpdateStockInfo() override {}
  int RequestData() override { return 1; }
  void DoInitMarket() override {}
  void DoRspData(WPARAM, LPARAM) override {}
  void DoReqData(WPARAM, LPARAM) override {}
  int DoHookKey(UINT message, UINT vk, LPARAM) override {
    keys.push_back({message, vk});
    return 1;
  }
  CString GetTitle() override { return "黄金 分时"; }
  void DrawView(CDC* pDC) override { ZYNS::CPrimitiveHandle::DrawView(pDC); }
  void SetRect(const CRect& rect) override {
    ZYNS::CPrimitive::SetRect(rect);
    view.Layout(rect);
  }
  std::vector<std::pair<UINT, UINT>> keys;
  // The base class stores the window first, then the box is created with it as owner and as the
  // window to notify. The texts are added before CalcSize, because the window takes its size from
  // them. The view gets its pointers last.
  void SetOwnerWnd(HWND hwnd) override {
    CDataShowViewBase::SetOwnerWnd(hwnd);
    box = new CBoxInfoWnd;
    box->SetNotifyWnd(hwnd);
    box->Create(hwnd, nullptr);
    box->GetDataBox()->AddLabel("价格");
    view.value = box->GetDataBox()->AddPriceText();
    CSize size;
    box->GetDataBox()->CalcSize(size);
    box->SetSize(size);
    view.box = box;
  }
  HWND GetWnd() override { return GetOwnerWnd(); }
  ChartView view;
  CBoxInfoWnd* box = nullptr;
};

// The pane window: drives its page by the host contract.
struct Pane {
  // The pane pointer is stored only after CreateWindowExA returns, so messages sent during
  // creation find no pane and go to the default procedure. The same happens once the page pointer
  // has been cleared.
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = (Pane*)::GetWindowLongPtrA(h, GWLP_USERDATA);
    if (self && self->page) {
      LRESULT r = 0;
      if (self->page->DoWindowMessage(m, w, l, &r)) return r;
      // The id is zero until it is registered, and WM_NULL is zero as well; without the second
      // test a WM_NULL would count as a request to hide.
      if (m == hide_info_box && hide_info_box) {
        ++self->hides;
        return 0;
      }
      if (m == hook_message && hook_message && w) {  // 6. keys of the keyboard hook
        auto* key = (const ZYNS::st_hook_msg_info*)w;
        if (key->message == WM_KEYDOWN || key->message == WM_KEYUP)
          self->page->DoHookKey(key->message, key->param1, key->param2);
        return 0;
      }
      // An empty client area is skipped, so the page is not laid out with no room to draw in.
      if (m == WM_SIZE) {
        RECT rc;
        ::GetClientRect(h, &rc);
        if (!::IsRectEmpty(&rc)) {
          self->page->SetRect(CRect(rc));
          self->page->Refresh();
        }
        return 0;
      }
      if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(h, &ps);
        // The page is drawn into a memory bitmap over a filled background and copied to the window
        // in one step, so no half-drawn state is seen.
        ZYNS::CPrimitiveDC mem(h);
        mem.FillBackgroud();
        self->page->DrawView(mem.GetDcPtr());
        mem.BitBlt(dc, h);
        ::EndPaint(h, &ps);
        return 0;
      }
    }
    return ::DefWindowProcA(h, m, w, l);
  }
  explicit Pane(int x) {
    // A window class can be registered only once per process under one name, and the test creates
    // two panes.
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = &Proc;
      wc.lpszClassName = "frame_chart_pane";
      ::RegisterClassA(&wc);
      registered = true;
    }
    hwnd = ::CreateWindowExA(0, "frame_chart_pane", "", WS_POPUP, x, 40, 800, 420, nullptr, nullptr, nullptr, nullptr);
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)this);
    // 1. create, owner window, rectangle, refresh, request.
    page = new ChartPage;
    page->SetOwnerWnd(hwnd);
    RECT rc;
    ::GetClientRect(hwnd, &rc);
    page->SetRect(CRect(rc));
    page->Refresh();
    page->RequestData();
    ::SetWindowTextA(hwnd, page->GetTitle());  // 7. the caption
    ZYNS::clibc_mgr.Subscribe(hook_message, hwnd);
    ::ShowWindow(hwnd, SW_SHOWNA);
    ::UpdateWindow(hwnd);
  }
  // Works backwards: hook messages stop first, then the page goes together with its box. The
  // pointer is cleared before DestroyWindow, whose messages still arrive at Proc.
  ~Pane() {
    ZYNS::clibc_mgr.Unsubscribe(hook_message, hwnd);
    DestroyDataShowView(page);  // 8.
    page = nullptr;
    ::DestroyWindow(hwnd);
  }
  HWND hwnd;
  ChartPage* page = nullptr;
  int hides = 0;
};

struct Chart : ::testing::Test {
  static void SetUpTestSuite() {
    frame_test::LoadTheme();
    ZYNS::RegisterGlobalMessages();
    // Registering the same string again yields the same id, so this agrees with any other code
    // that registers it.
    if (!hide_info_box) hide_info_box = ::RegisterWindowMessageA("global_msg::hide_info_box");
  }
};

TEST_F(Chart, HostedChartCursorAndDataBox) {
  // Clears the kept box place, which would otherwise win over the place asked for in OnMouse.
  ZYNS::gdi_mgr.GetPopWindowRectInfo(1)->Reset(1);
  // Each pane is 800 wide, so they cover 20 to 820 and 900 to 1700 and a mouse point falls on one
  // of them only.
  Pane first(20), second(900);
  ::SetForegroundWindow(first.hwnd);
  ::SetFocus(first.hwnd);
  host_test::PumpUntil([] { return true; });
  ChartView& v = first.page->view;
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(plat::headless::window_pixels(first.hwnd, &px, &w, &h));
  host_test::Shot(first.hwnd, "quote_frame_chart");
  auto at = [&](int x, int y) { return px[y * w + x] & 0xFFFFFF; };
  // The pieces are on screen: candles in the rising or falling colour, volume bars, the gap.
  COLORREF rise = frame_test::LineColor(6), fall = frame_test::LineColor(7);
  // COLORREF keeps red in the low byte, while the window pixels keep it in the high one: pure red
  // is 0x0000FF there and 0xFF0000 here.
  auto rgb = [](COLORREF c) { return (uint32_t)(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c)); };
  int candle_px = 0, volume_px = 0;
  for (int y = 0; y < 260; ++y)
    for (int x = 83; x < 717; ++x) candle_px += at(x, y) == rgb(rise) || at(x, y) == rgb(fall);
  // The volume pane runs from row 260 to 396; the probe stays inside it and clear of the candles
  // above and the time strip below.
  for (int y = 262; y < 390; ++y)
    for (int x = 83; x < 717; ++x) volume_px += at(x, y) == rgb(rise) || at(x, y) == rgb(fall);
  EXPECT_GT(candle_px, 200);
  EXPECT_GT(volume_px, 200);

  // Mouse moves over the chart move the cross and show the box, focus stays.
  POINT p{300, 120};
  ::ClientToScreen(first.hwnd, &p);
  plat::headless::move(p.x, p.y);
  bool seen = host_test::PumpUntil([&] { return v.moves > 0 && first.page->box->IsVisible(); }, 3);
  ASSERT_TRUE(seen) << v.moves << " " << first.page->box->IsVisible() << " " << (void*)first.page->HitTest(CPoint(300, 120));
  EXPECT_EQ(v.cursor->GetPos(), CPoint(300, 120));
  EXPECT_FALSE(v.cursor->GetText(1).IsEmpty());
  plat::headless::move(p.x + 40, p.y + 30);
  // The second move adds 40 and 30 to the first point, so the cursor has to follow to 340, 150 in
  // client coordinates.
  ASSERT_TRUE(host_test::PumpUntil([&] { return v.cursor->GetPos() == CPoint(340, 150); }));
  host_test::PumpUntil([] { return true; });
  EXPECT_EQ(::GetFocus(), first.hwnd);
  host_test::Shot(first.hwnd, "quote_frame_chart_cursor");
  host_test::Shot(first.page->box->GetSafeHwnd(), "quote_frame_chart_box");

  // The second chart's box asks the first chart to hide its own.
  ChartView& v2 = second.page->view;
  POINT q{300, 120};
  ::ClientToScreen(second.hwnd, &q);
  plat::headless::move(q.x, q.y);
  ASSERT_TRUE(host_test::PumpUntil([&] { return v2.moves > 0; }));
  // Exactly one request is expected, and none at the second pane, whose box is the one now
  // showing.
  EXPECT_EQ(first.hides, 1);
  EXPECT_EQ(second.hides, 0);

  // Keys of the keyboard hook reach the pages; the captions are the pages' titles.
  char caption[64] = {};
  ::GetWindowTextA(first.hwnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "黄金 分时");
  ASSERT_EQ(ZYNS::hook_mgr.InitKeyboardHook(), 1);
  plat::headless::press(VK_F5);
  host_test::PumpUntil([&] { return first.page->keys.size() >= 2; });
  // Released before the checks, so a failed assertion cannot leave the hook installed for other
  // tests.
  ZYNS::hook_mgr.ReleaseKeyboardHook();
  // One press makes a down and an up message. The size is asserted first because the next lines
  // index the vector.
  ASSERT_EQ(first.page->keys.size(), 2u);
  EXPECT_EQ(first.page->keys[0], std::make_pair((UINT)WM_KEYDOWN, (UINT)VK_F5));
  EXPECT_EQ(first.page->keys[1], std::make_pair((UINT)WM_KEYUP, (UINT)VK_F5));
  EXPECT_EQ(second.page->keys.size(), 2u);  // every subscribed pane hears the hook
  ZYNS::gdi_mgr.GetPopWindowRectInfo(1)->Reset(1);
}

}  // namespace
