// Tips windows: placement, modes, the title band, hover tips through a host, and handles
// destroyed while their delay fires.
#include <gtest/gtest.h>

#include <plat/userheadless.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "BasicPrimitive.h"
#include "DuiMgr.h"
#include "GlobalMsg.h"
#include "TipsHandle.h"
#include "TipsWnd.h"
#include "host_fixture.h"

using ZYNS::CTipsWndBase;

namespace {

// Checks the tips window from both ends: placed directly through ShowTips, and driven by an
// element that fills a TIPS_INFO record when hovered. The suite loads the theme, registers the
// global messages and initialises dui_mgr once, before a test asks it for the shared tips window.
// That window outlives single tests, so tests that expect it to stay hidden hide it first. A hover
// delay ends later and reaches the test thread as a sent message, so the tests that wait for one
// pump or poll instead of checking at once.
struct TestApp : CWinApp {
} test_app;


struct Tips : ::testing::Test {
  static void SetUpTestSuite() {
    host_test::LoadShippedTheme();
    ZYNS::RegisterGlobalMessages();
    ZYNS::dui_mgr.Init();
  }
  CRect WindowRect(CWnd* w) {
    RECT r;
    ::GetWindowRect(w->GetSafeHwnd(), &r);
    return CRect(r);
  }
};

TEST_F(Tips, PlacementTable) {
  CTipsWndBase tips;
  ASSERT_EQ(tips.Create(), 1);
  EXPECT_EQ(tips.Create(), 1);  // exists already
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // The expected points are worked out for 1920 by 1080, so another screen size stops the test
  // before the table runs.
  ASSERT_EQ(sw, 1920);
  ASSERT_EQ(sh, 1080);
  // Expected corners follow from anchor, offset and size. Below is 120 + 24 = 144; near the bottom
  // 1070 + 24 + 40 passes 1080, so the window flips to 1050 - 24 - 40 = 986. Flips from above or
  // from the left add 5: 30 + 24 + 5 = 59 and 100 + 10 + 5 = 115. The clamp at the right edge
  // keeps 5 free: 1920 - 200 - 5 = 1715.
  struct Case {
    const char* what;
    DWORD style;
    CRect anchor;
    CSize size, offset;
    CPoint expect;
  } cases[] = {
      {"below", 1, CRect(100, 100, 150, 120), CSize(200, 40), CSize(0, 24), CPoint(100, 144)},
      {"below at the bottom goes above", 1, CRect(100, 1050, 150, 1070), CSize(200, 40), CSize(0, 24), CPoint(100, 986)},
      {"below, clamped right", 1, CRect(1800, 100, 1850, 120), CSize(200, 40), CSize(0, 24), CPoint(1715, 144)},
      {"above", 2, CRect(100, 500, 150, 520), CSize(200, 40), CSize(0, 24), CPoint(100, 436)},
      {"above near the top goes below, 5 further", 2, CRect(100, 10, 150, 30), CSize(200, 40), CSize(0, 24),
       CPoint(100, 59)},
      {"left", 4, CRect(500, 100, 550, 120), CSize(200, 40), CSize(10, 0), CPoint(290, 100)},
      {"left at the edge goes right", 4, CRect(50, 100, 100, 120), CSize(200, 40), CSize(10, 0), CPoint(115, 100)},
      {"right", 8, CRect(500, 100, 550, 120), CSize(200, 40), CSize(10, 0), CPoint(560, 100)},
      {"right, wider than the screen", 8, CRect(500, 100, 550, 120), CSize(2000, 40), CSize(10, 0), CPoint(5, 100)},
      {"no style", 0x10, CRect(500, 100, 550, 120), CSize(200, 40), CSize(10, 0), CPoint(0, 0)},
  };
  for (const Case& c : cases) {
    // One window serves all the rows, so style, offset and size are set again before ShowTips
    // works out the position from them.
    tips.SetStyle(c.style);
    tips.SetShowOffset(c.offset);
    ::SetWindowPos(tips.GetSafeHwnd(), nullptr, 0, 0, c.size.cx, c.size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    tips.ShowTips(TRUE, c.anchor);
    EXPECT_EQ(WindowRect(&tips).TopLeft(), c.expect) << c.what;
    EXPECT_TRUE(::IsWindowVisible(tips.GetSafeHwnd())) << c.what;
  }
  tips.ShowTips(FALSE, CRect());
  EXPECT_FALSE(::IsWindowVisible(tips.GetSafeHwnd()));
  tips.Destroy();
}

TEST_F(Tips, ShownTipsLeaveFocusAndActivationAlone) {
  host_test::Host host;
  ::SetActiveWindow(host.hwnd);
  ::SetFocus(host.hwnd);
  CTipsWndBase tips;
  ASSERT_EQ(tips.Create(), 1);
  EXPECT_TRUE(::GetWindowLongA(tips.GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_NOACTIVATE);
  EXPECT_TRUE(::GetWindowLongA(tips.GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_FALSE(::GetWindowLongA(tips.GetSafeHwnd(), GWL_STYLE) & WS_CAPTION);
  tips.SetTipsText("tips");
  tips.ShowTips(TRUE, CRect(100, 100, 150, 120));
  plat::headless::pump();
  EXPECT_EQ(::GetFocus(), host.hwnd);
  EXPECT_EQ(::GetActiveWindow(), host.hwnd);
  POINT p{};
  RECT wr;
  ::GetWindowRect(tips.GetSafeHwnd(), &wr);
  // Three pixels inside the corner hits the tips window itself, wherever it was placed.
  p = POINT{wr.left + 3, wr.top + 3};
  plat::headless::click(p.x, p.y);  // a click on the tips does not activate it
  plat::headless::pump();
  EXPECT_EQ(::GetActiveWindow(), host.hwnd);
  tips.Destroy();
}

// An element with hover tips, driven as buttons drive it.
struct TipsElement : ZYNS::CPrimitive, ZYNS::CTipsHandle {
  std::string text = "hover text";
  HWND GetWnd() override { return GetOwnerWnd(); }
  // Style 1 with an offset of 24 puts the window below the element. The anchor must be in screen
  // coordinates, because the window is placed from it and the hover test compares both directly.
  void DoShowTips(ZYNS::TIPS_INFO& info) override {
    info.text = text.c_str();
    info.offset = CSize(0, 24);
    info.style = 1;
    CRect rc;
    GetRectEx(rc);
    info.anchor = rc;
    // With show cleared the request leaves the window hidden, so empty text gives no empty box.
    if (text.empty()) info.show = 0;
  }
  // Hovering only starts the delay. Leaving hides the tips and also stops the delay, so that tips
  // do not come up after the mouse has gone.
  int DoMouseMessage(UINT m, CPoint pt, LRESULT* r) override {
    if (m == WM_MOUSEHOVER) DelayTips(TRUE);
    if (m == WM_MOUSELEAVE) {
      ShowTips(ZYNS::em_hide_tips);
      DelayTips(FALSE);
    }
    return 0;
  }
};

TEST_F(Tips, RestOnAnElementShowsTheSharedTipsBelowItAndLeavingHidesThem) {
  host_test::Host host(100, 100, 300, 200);
  TipsElement e;
  e.SetRect(CRect(20, 20, 120, 60));
  e.SetParent(&host);
  ::SetActiveWindow(host.hwnd);
  CTipsWndBase* shared = ZYNS::dui_mgr.GetTipsWnd();
  ASSERT_NE(shared, nullptr);
  ASSERT_TRUE(::IsWindow(shared->GetSafeHwnd()));
  // Client point (40, 30) lies inside the element, which spans 20 to 120 by 20 to 60; the later
  // point (200, 150) lies outside it and brings the leave.
  POINT p{40, 30};
  ClientToScreen(host.hwnd, &p);
  plat::headless::move(p.x, p.y);
  ASSERT_TRUE(host_test::PumpUntil([&] { return ::IsWindowVisible(shared->GetSafeHwnd()) != FALSE; }));
  CString text;
  shared->GetWindowText(text);
  EXPECT_STREQ((const char*)text, "hover text");
  CRect anchor;
  e.GetRectEx(anchor);
  EXPECT_EQ(WindowRect(shared).top, anchor.bottom + 24);
  EXPECT_EQ(WindowRect(shared).left, anchor.left);
  EXPECT_EQ(::GetActiveWindow(), host.hwnd);
  EXPECT_EQ(::GetFocus(), host.hwnd);
  POINT out{200, 150};
  ClientToScreen(host.hwnd, &out);
  plat::headless::move(out.x, out.y);
  plat::headless::pump();
  EXPECT_FALSE(::IsWindowVisible(shared->GetSafeHwnd()));
}

TEST_F(Tips, EmptyTextShowsNothingAndRefreshKeepsHidden) {
  TipsElement e;
  host_test::Host host;
  e.SetParent(&host);
  CTipsWndBase* shared = ZYNS::dui_mgr.GetTipsWnd();
  shared->ShowTips(FALSE, CRect());
  e.text = "";
  e.ShowTips(ZYNS::em_show_tips);
  EXPECT_FALSE(::IsWindowVisible(shared->GetSafeHwnd()));
  e.text = "a longer refreshed text";
  // A refresh carries the new text into the hidden window and resizes it, but must not show it.
  e.ShowTips(ZYNS::em_refresh_tips);
  EXPECT_FALSE(::IsWindowVisible(shared->GetSafeHwnd()));
  CString text;
  shared->GetWindowText(text);
  EXPECT_STREQ((const char*)text, "a longer refreshed text");
  CSize expect;
  ASSERT_EQ(shared->ReSize(expect), 1);
  EXPECT_EQ(WindowRect(shared).Size(), expect);
}

TEST_F(Tips, HandlesDestroyedAsTheirDelayFires) {
  host_test::Host host;
  CTipsWndBase* shared = ZYNS::dui_mgr.GetTipsWnd();
  for (int round = 0; round < 10; ++round) {
    shared->ShowTips(FALSE, CRect());
    auto e = std::make_unique<TipsElement>();
    e->SetParent(&host);
    e->DelayTips(TRUE);
    // the delay fired: its send to this thread waits to be served
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // GetQueueStatus looks at the queue without serving sent messages, so the callback stays
    // blocked while this loop spins; pumping here would let it through too early. The high word
    // tells what is waiting now, the low word only what came since the last call. Ten seconds
    // bound the wait, and the assertion below reports a delay that did not fire.
    while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) && std::chrono::steady_clock::now() < end)
      std::this_thread::yield();
    ASSERT_TRUE(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) << round;
    e.reset();                 // returns although the callback waits for this thread
    plat::headless::pump();    // the send arrives with a dead handle: not used (ASan)
    EXPECT_FALSE(::IsWindowVisible(shared->GetSafeHwnd())) << round;
  }
  EXPECT_FALSE(ZYNS::CTipsHandle::ShowLiveTips(0x1234));
}

TEST_F(Tips, TitleBandNeverNarrowerThanTheBody) {
  ZYNS::CTitleTipsWnd title;
  ASSERT_EQ(title.Create(), 1);
  title.SetGdi(ZYNS::gdi_mgr.GetImageProperty(0));
  title.SetTitleText("标题");
  title.SetTipsText("short");
  CRect small = WindowRect(&title);
  ZYNS::CPrimitive* line = title.GetItem(2);
  ASSERT_NE(line, nullptr);
  // Keep the number: the item stays the same object while its rectangle follows the body text.
  int narrow = line->GetRect().Width();
  title.SetTipsText("a much longer body text that is wider than the title band of the window");
  CRect wide = WindowRect(&title);
  EXPECT_GT(wide.Width(), small.Width());
  EXPECT_GT(line->GetRect().Width(), narrow);
  EXPECT_EQ(line->GetRect().Width(), wide.Width() - 20);  // the window margins 10 and 10
  title.ShowTips(TRUE, CRect(300, 300, 360, 320));
  ::UpdateWindow(title.GetSafeHwnd());
  EXPECT_TRUE(host_test::Shot(title.GetSafeHwnd(), "title_tips"));
  EXPECT_NE(title.GetItem(0), nullptr);
  EXPECT_EQ(title.GetItem(3), nullptr);
  title.Destroy();
  EXPECT_EQ(title.GetItem(0), nullptr);  // cleared
}

TEST_F(Tips, ARecordWithoutWindowShowsNothing) {
  struct NoWindow : TipsElement {
    void DoShowTips(ZYNS::TIPS_INFO& info) override {
      TipsElement::DoShowTips(info);
      // TipsElement does not set tips_wnd, yet its tips show in the shared window, so the field is
      // filled before this call. Clearing it last leaves a record complete but for its window.
      info.tips_wnd = nullptr;
    }
  } e;
  host_test::Host host;
  e.SetParent(&host);
  CTipsWndBase* shared = ZYNS::dui_mgr.GetTipsWnd();
  shared->ShowTips(FALSE, CRect());
  e.ShowTips(ZYNS::em_show_tips);
  EXPECT_FALSE(::IsWindowVisible(shared->GetSafeHwnd()));
}

TEST_F(Tips, SetTipsTextWithoutWindowDoesNothing) {
  // Without Create there is no handle, and neither call may make one.
  CTipsWndBase tips;
  tips.SetTipsText("x");
  tips.ShowTips(TRUE, CRect(0, 0, 1, 1));
  EXPECT_EQ(tips.GetSafeHwnd(), nullptr);
}

}  // namespace
