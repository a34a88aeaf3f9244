// The MFC wrappers of the scroll bar, up-down, progress and tooltip controls.
#include <cstdio>
#include <string>

#include "msgrec.h"
#include "plat/afxwin.h"

namespace hl = plat::headless;

namespace {

// Counts the text requests that host_proc answered. Nothing resets it, so a test can rely only on
// a lower bound.
int g_disp = 0;

LRESULT CALLBACK host_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // The code is read only after the message is known to be WM_NOTIFY, because for other messages
  // lp need not point to an NMHDR.
  if (m == WM_NOTIFY && ((NMHDR*)lp)->code == TTN_GETDISPINFO) {
    ++g_disp;
    auto* di = (NMTTDISPINFOA*)lp;
    snprintf(di->szText, sizeof di->szText, "%s", "回调");
    return 0;
  }
  return DefWindowProcA(h, m, wp, lp);
}

class Mfc : public ::testing::Test {
 protected:
  void SetUp() override {
    // The flag outlives the fixture, which is built anew for each test, so the class is registered
    // once per process. A second registration under the same name would fail.
    static bool reg = false;
    if (!reg) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = host_proc;
      wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
      wc.lpszClassName = "BarsMfcHost";
      RegisterClassA(&wc);
      reg = true;
    }
    host_ = CreateWindowExA(0, "BarsMfcHost", "MFC", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 400, 300, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_TRUE(host_);
    hl::pump();
  }
  void TearDown() override {
    DestroyWindow(host_);
    hl::pump();
  }
  CWnd* host() { return CWnd::FromHandle(host_); }
  HWND host_ = nullptr;
};

}  // namespace

TEST_F(Mfc, ScrollBarSpinAndProgressWrappers) {
  CScrollBar sb;
  ASSERT_TRUE(sb.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(10, 10, 210, 27), host(), 1));
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 100, 25, 0, 0};
  sb.SetScrollInfo(&si);
  // With a page of 25 the last position is 100 - 25 + 1 = 76. Setting 500 is therefore clamped to
  // 76, and SetScrollPos returns the previous position, 0.
  EXPECT_EQ(sb.GetScrollLimit(), 76);
  EXPECT_EQ(sb.SetScrollPos(500), 0);
  EXPECT_EQ(sb.GetScrollPos(), 76);
  SCROLLINFO out{};
  ASSERT_TRUE(sb.GetScrollInfo(&out, SIF_PAGE));
  EXPECT_EQ(out.nPage, 25u);

  CEdit ed;
  ASSERT_TRUE(ed.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 40, 90, 62), host(), 2));
  CSpinButtonCtrl spin;
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, CRect(0, 0, 16, 22), host(), 3));
  // The buddy has to be attached before SetPos32, since UDS_SETBUDDYINT writes each new position
  // into that window's text. The separator in "2,500" appears because UDS_NOTHOUSANDS is not set.
  spin.SetBuddy(&ed);
  EXPECT_EQ(spin.GetBuddy()->GetSafeHwnd(), ed.GetSafeHwnd());
  spin.SetRange32(-5, 5000);
  int lo = 0, hi = 0;
  spin.GetRange32(lo, hi);
  EXPECT_EQ(lo, -5);
  EXPECT_EQ(hi, 5000);
  spin.SetPos32(2500);
  CString t;
  ed.GetWindowText(t);
  EXPECT_STREQ((LPCTSTR)t, "2,500");
  spin.SetRange(0, 10);
  spin.GetRange(lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 10);
  EXPECT_EQ(spin.GetPos32(), 10);  // clamped into the new range

  CProgressCtrl pc;
  ASSERT_TRUE(pc.Create(WS_CHILD | WS_VISIBLE, CRect(10, 80, 210, 98), host(), 4));
  pc.SetRange32(0, 50);
  pc.SetStep(20);
  pc.SetPos(40);
  // StepIt returns the position before the step. 40 + 20 = 60 passes the limit of 50, so the bar
  // starts over with the excess of 10.
  EXPECT_EQ(pc.StepIt(), 40);
  EXPECT_EQ(pc.GetPos(), 10);  // wrapped
  EXPECT_EQ(pc.OffsetPos(5), 10);
  pc.GetRange(lo, hi);
  EXPECT_EQ(hi, 50);
  EXPECT_EQ(pc.SetBarColor(RGB(200, 0, 0)), CLR_DEFAULT);
  EXPECT_EQ(pc.GetBarColor(), RGB(200, 0, 0));
}

TEST_F(Mfc, ToolTipWrapperAddsRelaysAndUpdates) {
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(host(), TTS_ALWAYSTIP));
  CButton btn;
  ASSERT_TRUE(btn.Create("下单", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(20, 20, 120, 50), host(), 10));
  ASSERT_TRUE(tip.AddTool(&btn, "下单按钮"));
  CRect area(150, 20, 250, 80);
  // This tool is a rectangle of the host with id 5 and no text of its own. The tip asks the host
  // through TTN_GETDISPINFO, which is what g_disp counts.
  ASSERT_TRUE(tip.AddTool(host(), LPSTR_TEXTCALLBACK, &area, 5));
  EXPECT_EQ(tip.GetToolCount(), 2);
  CString s;
  tip.GetText(s, &btn);
  EXPECT_STREQ((LPCTSTR)s, "下单按钮");
  tip.UpdateTipText("买入", &btn);
  CToolInfo ti;
  ASSERT_TRUE(tip.GetToolInfo(ti, &btn));
  EXPECT_STREQ(ti.szText, "买入");
  EXPECT_TRUE(ti.uFlags & TTF_IDISHWND);
  EXPECT_EQ(ti.hwnd, host_);
  tip.SetDelayTime(TTDT_INITIAL, 30);
  EXPECT_EQ(tip.GetDelayTime(TTDT_INITIAL), 30);
  // the application relays the mouse messages it reads
  POINT p{170, 40};
  ClientToScreen(host_, &p);
  hl::move(p.x, p.y);
  // The time limit ends the loop when the tip does not appear, so that the assertion after it
  // fails instead of the test hanging.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!tip.IsWindowVisible() && std::chrono::steady_clock::now() < end) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      // The tools were added without TTF_SUBCLASS, so the tip learns of mouse moves only through
      // this relay.
      if (m.message == WM_MOUSEMOVE) tip.RelayEvent(&m);
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);  // until the tip's timer or more input
  }
  ASSERT_TRUE(tip.IsWindowVisible());
  EXPECT_GE(g_disp, 1);
  TOOLINFO cur{};
  cur.cbSize = sizeof cur;
  ASSERT_TRUE(tip.GetCurrentTool(&cur));
  EXPECT_EQ(cur.uId, 5u);
  CRect moved(0, 0, 10, 10);
  // The tool shrinks to 0..10 in both directions, so (5, 5) now hits it while (170, 40), inside
  // the old rectangle, no longer does.
  tip.SetToolRect(host(), 5, &moved);
  TOOLINFO hit{};
  hit.cbSize = sizeof hit;
  EXPECT_TRUE(tip.HitTest(host(), CPoint(5, 5), &hit));
  EXPECT_FALSE(tip.HitTest(host(), CPoint(170, 40), &hit));
  tip.Pop();
  EXPECT_FALSE(tip.IsWindowVisible());
  tip.DelTool(&btn);
  EXPECT_EQ(tip.GetToolCount(), 1);
  tip.DestroyWindow();
}
