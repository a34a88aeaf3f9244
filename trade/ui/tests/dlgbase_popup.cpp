// The sliding popup and the statements reminder, and the busy box.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include "BusyDlg.h"
#include "DialogTemplates.h"
#include "LoginTrans.h"
#include "PopupMessageDlg.h"
#include "dlgbase_fixture.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

// Checks the sliding popup, the notices built on it and the busy box, mostly without waiting for
// real time. Tick sends a timer message straight to the window, so a test steps the popup through
// sliding in (timer 1), staying (2) and sliding out (3) and compares state and position after each
// step. The work area and the login answer are shared settings that tests replace, so TearDown
// puts them back. The busy box runs modal with a script polled beside it.
class Popup : public dlgbase_trade::TradeDialogs {
 protected:
  void TearDown() override {
    hl::set_work_area(nullptr);
    gTradeContext.Reset();
    TradeDialogs::TearDown();
  }
  static CRect WindowRect(CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    return r;
  }
  static void Tick(CWnd& w, UINT_PTR id) { w.SendMessage(WM_TIMER, id, 0); }
};

TEST_F(Popup, SlidesInFromBesideTheTaskBarAndOutAgain) {
  struct Case {
    const char* side;
    RECT work;
    int direction;
    // start and shown positions from the window's width w and height h
    CPoint (*start)(int w, int h);
    CPoint (*shown)(int w, int h);
  } cases[] = {
      {"bottom", {0, 0, 1920, 1040}, 4, [](int w, int h) { return CPoint(1920 - w, 1040); },
       [](int w, int h) { return CPoint(1920 - w, 1040 - h); }},
      {"right", {0, 0, 1880, 1080}, 3, [](int w, int h) { return CPoint(1880, 1080 - h); },
       [](int w, int h) { return CPoint(1880 - w, 1080 - h); }},
      {"left", {40, 0, 1920, 1080}, 2, [](int w, int h) { return CPoint(40 - w, 1080 - h); },
       [](int w, int h) { return CPoint(40, 1080 - h); }},
      {"top", {0, 40, 1920, 1080}, 1, [](int w, int h) { return CPoint(1920 - w, 40 - h); },
       [](int w, int h) { return CPoint(1920 - w, 40); }},
      {"no task bar", {0, 0, 1920, 1080}, 4, [](int w, int h) { return CPoint(1920 - w, 1080); },
       [](int w, int h) { return CPoint(1920 - w, 1080 - h); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    hl::set_work_area(&c.work);
    CPopupMessageDlg dlg(nullptr);
    ASSERT_TRUE(dlg.Create(trade_ui::IDD_POPUP, nullptr));
    const int w = WindowRect(dlg).Width(), h = WindowRect(dlg).Height();
    dlg.Show(500, 3000, 500, 2, FALSE);
    // Show makes the window visible at its start position outside the work area, but the state
    // changes with the first tick.
    EXPECT_EQ(dlg.GetState(), CPopupMessageDlg::em_hidden);
    EXPECT_EQ(dlg.GetDirection(), c.direction);
    EXPECT_EQ(dlg.GetStartPos(), c.start(w, h));
    EXPECT_EQ(WindowRect(dlg).TopLeft(), c.start(w, h));
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.GetSlideInInterval(), 500);  // one step of the whole size
    // With a single step for the whole size, one tick covers the full distance; the next one
    // notices the arrival and starts the stay.
    Tick(dlg, 1);
    EXPECT_EQ(dlg.GetState(), CPopupMessageDlg::em_sliding_in);
    EXPECT_EQ(WindowRect(dlg).TopLeft(), c.shown(w, h));
    Tick(dlg, 1);  // travelled: it stays
    EXPECT_EQ(dlg.GetState(), CPopupMessageDlg::em_staying);
    EXPECT_EQ(WindowRect(dlg).TopLeft(), c.shown(w, h));
    dlg.Show(500, 3000, 500, 2, FALSE);  // while staying: the stay starts over, nothing moves
    EXPECT_EQ(dlg.GetState(), CPopupMessageDlg::em_staying);
    EXPECT_EQ(WindowRect(dlg).TopLeft(), c.shown(w, h));
    Tick(dlg, 2);
    Tick(dlg, 3);
    EXPECT_EQ(dlg.GetState(), CPopupMessageDlg::em_sliding_out);
    // One tick has already brought the window back to its start, yet it still counts as sliding
    // out until the next tick, so Show can recall it.
    EXPECT_EQ(WindowRect(dlg).TopLeft(), c.start(w, h));
    // sliding out, a new Show brings it back to stay
    dlg.Show(500, 3000, 500, 2, FALSE);
    EXPECT_EQ(WindowRect(dlg).TopLeft(), c.shown(w, h));
    EXPECT_EQ(dlg.GetState(), CPopupMessageDlg::em_staying);
    Tick(dlg, 2);
    Tick(dlg, 3);
    Tick(dlg, 3);  // at the start: it closes
    EXPECT_EQ(dlg.GetState(), CPopupMessageDlg::em_closing);
    // The handle is copied because the window is destroyed while messages are pumped, and the
    // object may no longer hold it then.
    HWND h0 = dlg.m_hWnd;
    hl::pump();
    EXPECT_FALSE(::IsWindow(h0));
    // the object makes a new window that shows again
    ASSERT_TRUE(dlg.Create(trade_ui::IDD_POPUP, nullptr));
    EXPECT_EQ(dlg.GetState(), CPopupMessageDlg::em_hidden);
    dlg.Show(500, 3000, 500, 2, FALSE);
    EXPECT_TRUE(dlg.IsWindowVisible());
    dlg.DestroyWindow();
    hl::pump();
  }
}

TEST_F(Popup, ReminderOfUnconfirmedStatementsIsHeldAndViewsTheReport) {
  RspU80101 login;
  login.user_id = "0100000001";
  login.no_affirm_rpt_num = "2";
  // The answer has to be in place before SetData, which builds the notice from it: "2" becomes the
  // two days in the text.
  gTradeContext.SetLoginAnswer(login);
  const RECT work{0, 0, 1920, 1040};
  hl::set_work_area(&work);
  CPoupMessageExDlg dlg(nullptr);
  ASSERT_TRUE(dlg.Create(trade_ui::IDD_POPUP, nullptr));
  dlg.SetData(1);
  EXPECT_EQ(Text(dlg.m_hWnd), "交易公告");
  EXPECT_EQ(Text(::GetDlgItem(dlg.m_hWnd, trade_ui::IDC_POPUP_TEXT)), "您有2天的日结单未确认");
  dlg.Show(500, 3000, 500, 2, 1);
  const CRect r = WindowRect(dlg);
  EXPECT_EQ(r.TopLeft(), CPoint(1920 - r.Width(), 1040));  // below the work area at its right edge
  // With 1 as the last argument of Show, the popup ends up held where the plain popup would be
  // staying.
  for (int i = 0; i < 3; ++i) Tick(dlg, 1);
  EXPECT_EQ(dlg.GetState(), CPopupMessageDlg::em_held);
  EXPECT_EQ(WindowRect(dlg).TopLeft(), CPoint(1920 - r.Width(), 1040 - r.Height()));
  dlg.Show(500, 3000, 500, 2, 1);  // held: nothing changes
  EXPECT_EQ(dlg.GetState(), CPopupMessageDlg::em_held);
  dlg.UpdateWindow();
  hl::pump();
  hl::capture_window(dlg.m_hWnd, shots_dir() + "/trade_popup_reminder.png");
  main.got.clear();
  HWND view = ::GetDlgItem(dlg.m_hWnd, trade_ui::IDC_POPUP_VIEW);
  CRect vr;
  ::GetWindowRect(view, &vr);
  hl::click(vr.CenterPoint().x, vr.CenterPoint().y);
  HWND h = dlg.m_hWnd;
  // The click is real input and the closing is not immediate, so the test waits for the window to
  // go before it counts messages.
  ASSERT_TRUE(dlgbase_test::WaitFor([&] { return !::IsWindow(h); }));
  ASSERT_EQ(main.Count(global_msg::popup_child_dlg), 1);
  EXPECT_EQ(main.got[0].wp, 39u);
  EXPECT_EQ(main.got[0].lp, 0);
}

TEST_F(Popup, OtherKindsShowAnEmptyNoticeAndTheirViewOnlyCloses) {
  struct Case {
    int kind;
    int messages;  // popup_child_dlg sent by the view button
    WPARAM id;
  } cases[] = {{3, 0, 0}, {0, 0, 0}, {2, 1, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CPoupMessageExDlg dlg(nullptr);
    auto data = std::make_unique<std::string>("风险");
    // Ownership moves into the dialog below; the raw address is kept just to be compared with the
    // message's lParam.
    const void* attached = data.get();
    if (c.kind == 2) dlg.SetAttachData(std::move(data));
    dlg.SetData(c.kind);
    ASSERT_TRUE(dlg.Create(trade_ui::IDD_POPUP, nullptr));
    if (c.kind != 2) {
      EXPECT_EQ(Text(dlg.m_hWnd), "");
      EXPECT_EQ(Text(::GetDlgItem(dlg.m_hWnd, trade_ui::IDC_POPUP_TEXT)), "");
    }
    main.got.clear();
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(trade_ui::IDC_POPUP_VIEW, BN_CLICKED), 0);
    HWND h = dlg.m_hWnd;
    hl::pump();
    EXPECT_FALSE(::IsWindow(h));
    ASSERT_EQ(main.Count(global_msg::popup_child_dlg), c.messages);
    if (c.messages) {
      EXPECT_EQ(main.got[0].wp, c.id);
      EXPECT_EQ(main.got[0].lp, (LPARAM)attached);
    }
  }
}

// ---- busy box -------------------------------------------------------------------------------

using Busy = dlgbase_trade::TradeDialogs;

TEST_F(Busy, DotsFollowTheTicks) {
  CBusyDlg dlg(nullptr);
  dlg.SetTimeout(600000);
  ASSERT_TRUE(dlg.Create(trade_ui::IDD_BUSY, nullptr));
  EXPECT_EQ(dlg.GetText(), "正在处理中，请稍等");
  const std::string dot = "．";
  // The count runs 1, 2, 3 and then back to 0, where the text stands without dots.
  for (int expect : {1, 2, 3, 0, 1}) {
    dlg.SendMessage(WM_TIMER, CBusyDlg::em_timer_dots, 0);
    EXPECT_EQ(dlg.GetDotCount(), expect);
    std::string text = "正在处理中，请稍等";
    for (int i = 0; i < expect; ++i) text += dot;
    EXPECT_EQ(dlg.GetText(), text);
  }
  dlg.ShowWindow(SW_SHOW);
  dlg.UpdateWindow();
  hl::pump();
  CRect client;
  dlg.GetClientRect(&client);
  EXPECT_EQ(ClientPixel(dlg.m_hWnd, 3, client.bottom / 2), RGB(170, 170, 170));
  hl::capture_window(dlg.m_hWnd, shots_dir() + "/trade_busy.png");
  dlg.DestroyWindow();
  hl::pump();
}

TEST_F(Busy, EndsByTimeOutWithCancelOrByFinishWithOk) {
  CBusyDlg dlg(nullptr);
  // a safety net far beyond the time-out: the box must have closed itself long before
  modal_script::run([&, deadline = GetTickCount() + 60000]() -> bool {
    if (GetTickCount() < deadline) return false;
    ADD_FAILURE() << "the busy box did not time out";
    // Ending with kStillOpen lets DoModal return, so a box that ignores its time-out fails the
    // test instead of hanging it.
    dlg.EndDialog(kStillOpen);
    return true;
  });
  dlg.SetTimeout(300);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // The time-out ends the box before the safety net has finished, so the script is still set; it
  // refers to the local dialog and must not outlive it.
  modal_script::step() = nullptr;
  EXPECT_EQ(dlg.GetDotCount(), 0);
  // the same object again: Esc, Enter and Close do nothing until Finish (TRUE) from a
  // posted message ends it with OK
  const UINT finish = RegisterWindowMessageA("dlgbase_test_finish");
  bool stillOpen = false;
  main.onMessage = [&](const dlgbase_trade::MainWnd::Got& g) {
    if (g.msg != finish) return;
    stillOpen = ::IsWindowVisible(dlg.m_hWnd);
    dlg.Finish(TRUE);
  };
  dlg.SetTimeout(600000);
  int stage = 0;
  modal_script::run([&]() -> bool {
    // The script can run before DoModal has made or shown the window, so it asks again until there
    // is one.
    HWND h = dlg.GetSafeHwnd();
    if (!h || !::IsWindowVisible(h)) return false;
    if (stage == 0) {
      ::SetForegroundWindow(h);
      hl::press(VK_ESCAPE);
      hl::press(VK_RETURN);
      ::PostMessageA(h, WM_CLOSE, 0, 0);
      ::PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
      stage = 1;
      return false;
    }
    // The low word tells which kinds of messages arrived since the last check. While there are
    // some the script waits, so the keys and close requests are handled before Finish is asked
    // for.
    if (GetQueueStatus(QS_INPUT | QS_POSTMESSAGE) & 0xFFFF) return false;
    ::PostMessageA(main.m_hWnd, finish, 0, 0);
    return true;
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  modal_script::step() = nullptr;
  // The handler refers to locals of this test, while the main window lives on into TearDown, which
  // pumps messages.
  main.onMessage = nullptr;
  EXPECT_TRUE(stillOpen);
}

}  // namespace
