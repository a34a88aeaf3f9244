// The statement dialog and its report view under the headless display, against the trading-server
// peer: titles, the confirm rule and the confirmation, placement and the first-part height, cancel
// by the notify window, the view's scroll requests, ranges and bands.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>

#include "GDIMgr.h"
#include "PrintFrame.h"
#include "TipsHandler.h"
#include "statement_fixture.h"

namespace {

using namespace zystatement;

// The year, month and day marks go in when the date has the full length for its kind, eight
// characters for a daily title and six for a monthly one. Another length is put before the suffix
// unchanged, so "2024010" stays as it is, and an empty date leaves the bare suffix.
TEST(ReportTitle, DatesOfEveryLength) {
  struct Case {
    bool daily;
    const char* date;
    const char* title;
  } cases[] = {
      {true, "20240105", "2024年01月05日客户日结单"},
      {true, "2024010", "2024010客户日结单"},
      {true, "", "客户日结单"},
      {false, "202403", "2024年03月客户月结单"},
      {false, "20243", "20243客户月结单"},
      {false, "2024", "2024客户月结单"},
  };
  for (const Case& c : cases) EXPECT_EQ(CReportDlg::MakeReportTitle(c.daily, c.date), c.title) << c.date;
}

// The rows vary one condition at a time around the statement day 20261217, which the loop passes
// as a constant. The button needs a daily statement, a successful state query, a last confirmed
// day before the statement's, and an exchange date after it. With exchange date 20261217, equal to
// the statement's, state "7" still shows the button and state "0" hides it.
TEST(ReportConfirm, TruthTable) {
  struct Case {
    bool daily, ok;
    const char *last, *exch, *stat;
    bool shown;
  } cases[] = {
      {false, true, "20261216", "20261218", "0", false},  // monthly
      {true, false, "20261216", "20261218", "0", false},  // the state query failed
      {true, true, "20261217", "20261218", "0", false},   // last confirmed the statement's day
      {true, true, "20261218", "20261218", "0", false},   // after it
      {true, true, "20261216", "20261217", "7", true},    // state 7: the exchange date may equal it
      {true, true, "20261216", "20261217", "0", false},   // other states: strictly after
      {true, true, "20261216", "20261218", "0", true},
      {true, true, "20261216", "20261218", "7", true},
      {true, true, "20261216", "20261216", "7", false},  // exchange date before the statement
  };
  for (const Case& c : cases)
    EXPECT_EQ(CReportDlg::ConfirmAllowed(c.daily, c.ok, c.last, "20261217", c.exch, c.stat), c.shown)
        << c.daily << c.ok << " " << c.last << " " << c.exch << " " << c.stat;
}

// The top of a window of this height centred in the work area.
int CentredTop(int height) {
  // The work area need not start at the screen's origin, so its top is added to half of the spare
  // height. An area from 0 to 1000 and a window height of 650 give 175.
  RECT wa;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0);
  return wa.top + (wa.bottom - wa.top - height) / 2;
}
int CentredLeft(int width) {
  RECT wa;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0);
  return wa.left + (wa.right - wa.left - width) / 2;
}

// The title of the last result tip.
std::string LastTip() {
  // The newest tip has index n - 1. The count is tested first, so an empty list gives an empty
  // string instead of asking for index -1.
  ResultTip tip;
  const int n = gTipsHandler.GetCount();
  return n > 0 && gTipsHandler.GetTip(n - 1, tip) ? tip.strTitle : std::string();
}

// Holds one dialog and the window that receives its cancel. Open creates and fills the dialog, the
// tests act on it through messages, and Close or TearDown takes it down.
class StatementDlg : public StatementFolder {
 protected:
  // The dialog is closed while the base fixture is still set up, so the messages of its
  // destruction run in the same surroundings as the test.
  void TearDown() override {
    Close();
    StatementFolder::TearDown();
  }
  // Uses EXPECT because the ASSERT macros return without a value and this function returns a
  // reference. Call Close before a second Open in one test: the assignment to dlg deletes the
  // previous dialog object.
  CReportDlg& Open(const char* fixture, bool daily = true, const std::string& date = "20261217",
                   bool notify = true) {
    dlg = std::make_unique<CReportDlg>(nullptr);
    EXPECT_TRUE(dlg->Create(CReportDlg::IDD, nullptr));
    if (notify) dlg->SetNotifyWnd(&picker);
    dlg->ShowReport(daily, reporttest::Statement(fixture), date);
    hl::pump();
    return *dlg;
  }
  // A test may have destroyed the window already, or closed the dialog itself, so both the pointer
  // and the window are checked. The pump comes before the reset so that messages left by the
  // destruction are handled while the object still exists.
  void Close() {
    if (dlg && ::IsWindow(dlg->m_hWnd)) dlg->DestroyWindow();
    hl::pump();
    dlg.reset();
  }
  CRect WindowRect() {
    CRect r;
    dlg->GetWindowRect(&r);
    return r;
  }
  // Null once the dialog has dropped its view. A test that needs the handle after closing has to
  // save it beforehand.
  HWND View() { return dlg->GetReportView() ? dlg->GetReportView()->m_hWnd : nullptr; }
  SCROLLINFO Info(int bar) {
    SCROLLINFO si{sizeof si};
    si.fMask = SIF_ALL;
    ::GetScrollInfo(View(), bar, &si);
    return si;
  }
  // The view rendered twice after its last resize: its content height includes the +50.
  bool Rendered() {
    // Both conditions matter: the bands must exist, and the view's height must have caught up with
    // the manager's. A statement 1000 high is ready when the view reports 1050.
    CReportView* v = dlg->GetReportView();
    return zyquery::PumpUntil([&] {
      return v->GetBandCount() > 0 && v->GetContentHeight() == v->GetReportMgr().GetContentHeight() + 50;
    });
  }

  // Declared before dlg, so it is destroyed after it: the dialog is given this window's address
  // and must not outlive it.
  NotifyWnd picker;
  std::unique_ptr<CReportDlg> dlg;
};

TEST_F(StatementDlg, DailyStatementCentredWithConfirmByTheStateQuery) {
  StartPeer({"fixture"});
  CReportDlg& d = Open("600701_daily_long.json");
  // The request is recorded on the peer's side, so the test waits for the first record before it
  // reads the list.
  ASSERT_TRUE(peer->wait_count("REC ", 1));
  auto recs = Records();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].exch_code, "220100");
  // The state query and the confirmation use the same exchange code 220100 and differ in this
  // flag, "1" for the query and "2" for the confirmation.
  EXPECT_EQ(Member(recs[0], "oper_flag"), "1");
  EXPECT_EQ(Member(recs[0], "affirm_date"), "20261217");
  EXPECT_EQ(Member(recs[0], "acct_no"), "0100000001");
  CString title;
  d.GetWindowText(title);
  EXPECT_STREQ(title, "日结单查询");
  EXPECT_TRUE(d.IsConfirmShown());
  ASSERT_TRUE(View());
  EXPECT_EQ(::GetDlgCtrlID(View()), CReportView::IDD);
  EXPECT_EQ(::GetParent(View()), d.m_hWnd);
  // The title is built from the date given to Open, 20261217.
  EXPECT_EQ(d.GetReportView()->GetReportMgr().Statement().m_strTitle, "2026年12月17日客户日结单");
  ASSERT_TRUE(Rendered());
  hl::pump();
  const CRect r = WindowRect();
  EXPECT_EQ(r.Width(), 980);
  EXPECT_EQ(r.Height(), 650);  // a long first part keeps the height
  EXPECT_EQ(r.left, CentredLeft(980));
  EXPECT_EQ(r.top, CentredTop(650));
  // the view over the window but the button bar
  CRect client, view;
  d.CWnd::GetClientRect(&client);
  ::GetWindowRect(View(), &view);
  EXPECT_EQ(view.Width(), client.Width());
  EXPECT_EQ(view.Height(), client.Height() - 32);
  CRect close;
  ::GetWindowRect(::GetDlgItem(d.m_hWnd, IDCANCEL), &close);
  // GetWindowRect answers in screen coordinates, so the button's rectangle is converted before it
  // is compared with the client area.
  d.ScreenToClient(&close);
  EXPECT_EQ(close.right, client.right - 25);
  EXPECT_EQ(close.bottom, client.bottom - 5);
  EXPECT_TRUE(zyquery::Shot(d.m_hWnd, "statement_daily"));
}

// The window height follows the first part plus 100 when that sum is below the normal 650, and the
// window is centred again for its new height.
TEST_F(StatementDlg, ShortStatementShrinksToItsFirstPart) {
  StartPeer({"fixture"});
  CReportDlg& d = Open("600701_short.json");
  const int first = d.GetReportView()->GetReportMgr().GetFirstPartHeight();
  ASSERT_GT(first, 0);
  // A precondition on the fixture: with a first part of 550 or more the window would keep its 650
  // and the shrinking could not be seen.
  ASSERT_LT(first + 100, 650);
  ASSERT_TRUE(zyquery::PumpUntil([&] { return WindowRect().Height() == first + 100; }));
  EXPECT_EQ(WindowRect().top, CentredTop(first + 100));
  ASSERT_TRUE(Rendered());
  hl::pump();
  EXPECT_TRUE(zyquery::Shot(d.m_hWnd, "statement_short"));
  // no vertical range for a report lower than the view
  d.SetWindowPos(nullptr, 0, 0, 980, 900, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_TRUE(Rendered());
  // The window was made 900 high so that the whole report fits, and a range of 0 leaves nothing to
  // scroll.
  EXPECT_EQ(Info(SB_VERT).nMax, 0);
}

// The message carries the first part's height in wParam. 549 gives 649 and 400 gives 500, while
// 550 reaches the normal 650 and 0 leaves the height alone.
TEST_F(StatementDlg, ReportHeightMessage) {
  StartPeer({"fixture"});
  CReportDlg& d = Open("600701_daily_long.json");
  ASSERT_TRUE(Rendered());
  hl::pump();
  struct Case {
    int h, height;
  } cases[] = {{550, 650}, {0, 650}, {400, 500}, {549, 649}};
  for (const Case& c : cases) {
    // Puts back the starting height for each case. Without it the 500 of the third case would
    // carry over into the next one.
    d.SetWindowPos(nullptr, 0, 0, 980, 650, SWP_NOMOVE | SWP_NOZORDER);
    const int top = WindowRect().top;
    d.SendMessage(WM_REPORT_HEIGHT, c.h, 0);
    EXPECT_EQ(WindowRect().Height(), c.height) << c.h;
    // The position is checked for the shrunken heights; a window that keeps 650 is not asked to
    // move.
    if (c.height != 650) EXPECT_EQ(WindowRect().top, CentredTop(c.height)) << "centred again";
    (void)top;
  }
}

TEST_F(StatementDlg, ConfirmSendsOperFlag2AndCancels) {
  StartPeer({"fixture"});
  CReportDlg& d = Open("600701_daily.json");
  ASSERT_TRUE(d.IsConfirmShown());
  std::string text;
  // Prepared before the click, because the message box opens inside SendMessage and the call
  // returns after the box has been answered.
  auto box = AnswerBox(text);
  d.SendMessage(WM_COMMAND, MAKEWPARAM(CReportDlg::IDC_CONFIRM, BN_CLICKED),
                (LPARAM)::GetDlgItem(d.m_hWnd, CReportDlg::IDC_CONFIRM));
  EXPECT_EQ(text, "日结单确认成功！");
  ASSERT_TRUE(peer->wait_count("REC ", 2));
  auto recs = Records();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[1].exch_code, "220100");
  EXPECT_EQ(Member(recs[1], "oper_flag"), "2");
  EXPECT_EQ(Member(recs[1], "affirm_date"), "20261217");
  // After a successful confirmation the button goes at once, without a second state query: the
  // peer has two records, the query and the confirmation.
  EXPECT_FALSE(d.IsConfirmShown());
  ASSERT_TRUE(zyquery::PumpUntil([&] { return picker.cancels == 1; }));
  EXPECT_TRUE(::IsWindow(d.m_hWnd)) << "the picker closes it";
}

TEST_F(StatementDlg, FailedConfirmationKeepsTheButton) {
  // The first request, the state query, is answered from the fixture so that the button appears.
  // The following one, the confirmation, gets the error code.
  StartPeer({"fixture", "next", "code:ZY9999"});
  CReportDlg& d = Open("600701_daily.json");
  ASSERT_TRUE(d.IsConfirmShown());
  // Counted after Open, so the difference of one below belongs to the confirmation alone.
  const int tips = gTipsHandler.GetCount();
  d.SendMessage(WM_COMMAND, MAKEWPARAM(CReportDlg::IDC_CONFIRM, BN_CLICKED), 0);
  EXPECT_EQ(gTipsHandler.GetCount(), tips + 1);
  EXPECT_EQ(LastTip(), "日结单确认失败");
  EXPECT_TRUE(d.IsConfirmShown());
  // Lets a posted cancel arrive before the count is compared with 0; without the pump the check
  // would pass even if one were waiting.
  hl::pump();
  EXPECT_EQ(picker.cancels, 0);
}

TEST_F(StatementDlg, FailingStateQueryHidesConfirm) {
  StartPeer({"code:ZY9999"});
  // Counted before Open here, because the state query runs while the report is being shown.
  const int tips = gTipsHandler.GetCount();
  CReportDlg& d = Open("600701_daily.json");
  EXPECT_EQ(gTipsHandler.GetCount(), tips + 1);
  EXPECT_EQ(LastTip(), "日结单确认失败");
  EXPECT_FALSE(d.IsConfirmShown());
}

// The same statement is opened twice with state "0". Exchange date 20261217 equals the statement's
// day and hides the button, and 20261218 shows it.
TEST_F(StatementDlg, StateOtherThan7NeedsALaterExchangeDate) {
  StartPeer({"fixture"}, "20261217", "0");
  EXPECT_FALSE(Open("600701_daily.json").IsConfirmShown());
  // The first dialog is closed properly here, since the next Open replaces dlg.
  Close();
  gTradeContext.SetExchDate("20261218");
  EXPECT_TRUE(Open("600701_daily.json").IsConfirmShown());
}

TEST_F(StatementDlg, MonthlyAsksNothingAndHasNoConfirm) {
  StartPeer({"fixture"});
  CReportDlg& d = Open("600701_monthly.json", false, "202611");
  CString title;
  d.GetWindowText(title);
  EXPECT_STREQ(title, "月结单查询");
  EXPECT_FALSE(d.IsConfirmShown());
  // A monthly statement sends no state query, so the peer has nothing recorded even though it is
  // running.
  EXPECT_TRUE(Records().empty());
  EXPECT_EQ(d.GetReportView()->GetReportMgr().GetReportType(), CReportBase::TYPE_MONTHLY);
}

TEST_F(StatementDlg, EscPostsToThePickerAndStaysOpen) {
  StartPeer({"fixture"});
  CReportDlg& d = Open("600701_daily.json");
  // Esc as the module's message loop hands it to the dialog; the view swallows its own
  MSG inView{View(), WM_KEYDOWN, VK_ESCAPE, 0};
  EXPECT_TRUE(d.GetReportView()->PreTranslateMessage(&inView));
  // A key message is addressed to the control with the focus, so the dialog has to recognise Esc
  // on its children too. The cancel button stands for such a control.
  MSG esc{::GetDlgItem(d.m_hWnd, IDCANCEL), WM_KEYDOWN, VK_ESCAPE, 0};
  EXPECT_TRUE(d.PreTranslateMessage(&esc));
  // The cancel is posted, not sent, so it is counted once the queue has been pumped.
  ASSERT_TRUE(zyquery::PumpUntil([&] { return picker.cancels == 1; }));
  EXPECT_TRUE(::IsWindow(d.m_hWnd));
  EXPECT_TRUE(d.IsWindowVisible());
}

TEST_F(StatementDlg, CancelWithoutNotifyWindowDestroys) {
  StartPeer({"fixture"});
  CReportDlg& d = Open("600701_daily.json", true, "20261217", false);
  // Saved now, because GetReportView answers null after the window is destroyed.
  const HWND view = View();
  d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  hl::pump();
  EXPECT_FALSE(::IsWindow(d.m_hWnd));
  EXPECT_FALSE(::IsWindow(view));
  // dlg still owns the object, so d can be asked after its window has gone. The dialog must have
  // cleared its view pointer by then.
  EXPECT_EQ(d.GetReportView(), nullptr);
}

TEST_F(StatementDlg, ViewScrollRequests) {
  StartPeer({"fixture"});
  CReportDlg& d = Open("600701_match300.json");
  ASSERT_TRUE(Rendered());
  const SCROLLINFO v = Info(SB_VERT);
  CRect rc;
  ::GetClientRect(View(), &rc);
  EXPECT_EQ(v.nMin, 0);
  EXPECT_EQ(v.nMax, d.GetReportView()->GetContentHeight());
  EXPECT_EQ(static_cast<int>(v.nPage), rc.Height());
  // The last position of a scroll bar with a page is nMax - nPage + 1. With nMax 1000 and a page
  // of 600 it is 401.
  const int page = rc.Height(), maxPos = v.nMax - page + 1;
  // Each row sets its own starting position, so the rows do not depend on each other. A line step
  // moves as far as a page step, and steps past either end stop at 0 or maxPos. The fixture must
  // be long enough for 2 * page to stay within maxPos.
  struct Case {
    int from;
    UINT code;
    int track, to;
  } cases[] = {
      {0, SB_LINEDOWN, 0, page},   {page, SB_PAGEDOWN, 0, 2 * page}, {2 * page, SB_LINEUP, 0, page},
      {page, SB_PAGEUP, 0, 0},     {0, SB_LINEUP, 0, 0},             {0, SB_THUMBTRACK, 777, 777},
      {777, SB_THUMBPOSITION, 123, 123}, {123, SB_BOTTOM, 0, maxPos},       {maxPos, SB_LINEDOWN, 0, maxPos},
      {maxPos, SB_TOP, 0, 0},      {0, SB_ENDSCROLL, 0, 0},
  };
  for (const Case& c : cases) {
    ::SetScrollPos(View(), SB_VERT, c.from, FALSE);
    ::SendMessageA(View(), WM_VSCROLL, MAKEWPARAM(c.code, c.track), 0);
    EXPECT_EQ(::GetScrollPos(View(), SB_VERT), c.to) << c.code << " from " << c.from;
  }
  // the wheel: a page per notch, whatever the delta
  ::SetScrollPos(View(), SB_VERT, 0, FALSE);
  ::SendMessageA(View(), WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-30), 0);
  // A delta of -30 is a quarter of a notch and still moves a full page.
  EXPECT_EQ(::GetScrollPos(View(), SB_VERT), page);
  ::SendMessageA(View(), WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)240), 0);
  EXPECT_EQ(::GetScrollPos(View(), SB_VERT), 0);
  // a view narrower than 900 scrolls over 900
  d.SetWindowPos(nullptr, 0, 0, 600, 650, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_TRUE(Rendered());
  EXPECT_EQ(Info(SB_HORZ).nMax, 900);
  // a resize scrolls back to the top-left
  ::SendMessageA(View(), WM_VSCROLL, SB_PAGEDOWN, 0);
  ::SendMessageA(View(), WM_HSCROLL, SB_PAGEDOWN, 0);
  // Both positions must be above 0 first, or the zeros after the resize would prove nothing.
  EXPECT_GT(::GetScrollPos(View(), SB_VERT), 0);
  EXPECT_GT(::GetScrollPos(View(), SB_HORZ), 0);
  d.SetWindowPos(nullptr, 0, 0, 700, 640, SWP_NOMOVE | SWP_NOZORDER);
  // Read without pumping: SetWindowPos delivers the size change before it returns, and the reset
  // happens within it.
  EXPECT_EQ(::GetScrollPos(View(), SB_VERT), 0);
  EXPECT_EQ(::GetScrollPos(View(), SB_HORZ), 0);
  // wide enough: no horizontal range
  d.SetWindowPos(nullptr, 0, 0, 980, 650, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_TRUE(Rendered());
  EXPECT_EQ(Info(SB_HORZ).nMax, 0);
}

// Wheel steps show on the display as the view draws them: the presented picture, which the
// view comes to draw into in place, stays the one composed from the windows' surfaces.
TEST_F(StatementDlg, WheelStepsPresentWhatTheViewDraws) {
  StartPeer({"fixture"});
  CReportDlg& d = Open("600701_match300.json");
  ASSERT_TRUE(Rendered());
  hl::pump();
  std::vector<uint32_t> before;
  int w = 0, h = 0;
  // The picture before the first step is the base for counting the pixels that moved.
  ASSERT_TRUE(hl::presented(d.m_hWnd, &before, &w, &h, nullptr));
  for (int step = 0; step < 5; ++step) {
    SCOPED_TRACE(step);
    ::SendMessageA(View(), WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-120), 0);
    ::RedrawWindow(View(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    hl::pump();
    std::vector<uint32_t> shown, fresh;
    int fw = 0, fh = 0;
    ASSERT_TRUE(hl::presented(d.m_hWnd, &shown, &w, &h, nullptr));
    ASSERT_TRUE(hl::window_pixels(d.m_hWnd, &fresh, &fw, &fh));
    // Must hold before the loop, which reads both pictures with one index.
    ASSERT_EQ(shown.size(), fresh.size());
    size_t differ = 0, moved = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
      // The mask drops the top byte, which is not part of the colour, so a difference there does
      // not count.
      differ += (shown[i] & 0xFFFFFF) != (fresh[i] & 0xFFFFFF);
      moved += (shown[i] & 0xFFFFFF) != (before[i] & 0xFFFFFF);
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(moved, 1000u);  // the page below came up
    // The next step is compared with this picture, not with the first one.
    before.swap(shown);
  }
  // Shows that the view did come to draw in place during the five steps, so the comparisons above
  // covered that path.
  EXPECT_TRUE(hl::drawn_in_place(View()));
}

// Ink that is not the view's background in a rectangle of the bands.
int InkAt(CReportView& v, int sy, int w, int h) {
  // Copies a w by h piece of the bands, starting at height sy, into a bitmap and samples every
  // second pixel both ways. A piece of 900 by 40 gives 450 * 20 = 9000 samples, so the result is a
  // count of samples, not of pixels.
  HDC screen = ::GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen DC: a new memory DC holds a monochrome bitmap, and one compatible with it
  // would lose the colours.
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  v.CopyFromBands(dc, 0, 0, w, h, 0, sy);
  const COLORREF back = ZYNS::gdi_mgr.GetColorProperty(61)->GetColor() & 0xFFFFFF;
  int n = 0;
  for (int y = 0; y < h; y += 2)
    for (int x = 0; x < w; x += 2) n += (GetPixel(dc, x, y) & 0xFFFFFF) != back;
  // The bitmap has to be out of the DC before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  return n;
}

TEST_F(StatementDlg, FortyThousandPixelStatementShowsItsLastRow) {
  StartPeer({"fixture"});
  CReportDlg& d = Open("600701_match2000.json");
  ASSERT_TRUE(Rendered());
  CReportView& v = *d.GetReportView();
  ASSERT_GT(v.GetContentHeight(), 40000);
  // The count is rounded up so that a partly filled last band is included: bands of 1000 and a
  // height of 2500 would give 3.
  EXPECT_EQ(v.GetBandCount(), (v.GetContentHeight() + CReportView::kBandHeight - 1) / CReportView::kBandHeight);
  ::SendMessageA(View(), WM_VSCROLL, SB_BOTTOM, 0);
  const int pos = ::GetScrollPos(View(), SB_VERT);
  // The bottom position is one page short of the height. With more than 40000 of content and a
  // view lower than 650 it stays above 39000.
  EXPECT_GT(pos, 39000);
  // the last match row sits just above the 50 pixels of room below the statement
  const int lastRowTop = v.GetReportMgr().GetContentHeight() - 40;
  // lastRowTop comes from the manager's height, without the view's extra 50, so the 40 sampled
  // lines are the last ones of the statement itself.
  EXPECT_GT(InkAt(v, lastRowTop, 900, 40), 50);
  // and a band seam inside the statement is drawn on both sides
  EXPECT_GT(InkAt(v, 4 * CReportView::kBandHeight - 30, 900, 60), 50);
  // The picture is taken after the pending repaint is done, so that it shows the end of the
  // report.
  ASSERT_TRUE(zyquery::PumpUntil([&] { return !v.IsRepaintPending(); }));
  hl::pump();
  EXPECT_TRUE(zyquery::Shot(d.m_hWnd, "statement_long_end"));
}

}  // namespace

namespace {

using namespace zystatement;

// Derives from StatementFolder directly and has no Close helper, so its test destroys the dialog
// itself.
class StatementPreview : public StatementFolder {};

TEST_F(StatementPreview, PreviewHidesTheDialogAndItsCloseResetsTheScreenReport) {
  StartPeer({"fixture"});
  // Sets the module's DLL flag for the test and restores it in the destructor, which also runs
  // when an ASSERT leaves early. The member initializer saves the old value before the constructor
  // body changes it.
  struct App {
    CWinApp app{"statement_preview"};
    BOOL oldDll = AfxGetModuleState()->m_bDLL;
    App() { AfxGetModuleState()->m_bDLL = TRUE; }
    ~App() { AfxGetModuleState()->m_bDLL = oldDll; }
  } app;
  auto dlg = std::make_unique<CReportDlg>(nullptr);
  ASSERT_TRUE(dlg->Create(CReportDlg::IDD, nullptr));
  dlg->ShowReport(true, reporttest::Statement("600701_daily_long.json"), "20261217");
  hl::pump();
  // the screen report as a preview leaves it when it shares nothing: print settings on it
  CRYJDReport& screen = dlg->GetReportView()->GetReportMgr().Statement();
  // These values differ from the 1, 1.0 and 0 expected at the end, so the final checks pass only
  // if closing the preview has reset them.
  screen.m_nPageCount = 3;
  screen.m_dScaleX = screen.m_dScaleY = 2.5;
  screen.m_nPrintMode = 1;
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CReportDlg::IDC_PREVIEW, BN_CLICKED), 0);
  hl::pump();
  HWND frame = zytest::own_window(nullptr, "打印预览", true);
  ASSERT_TRUE(frame);
  EXPECT_FALSE(dlg->IsWindowVisible());
  auto* pf = dynamic_cast<CPrintFrame*>(CWnd::FromHandlePermanent(frame));
  // Fails with null if the window found by its title belongs to another class.
  ASSERT_TRUE(pf);
  // Belongs to the frame's print view, so it is examined before the frame is destroyed.
  CReportMgr& print = pf->GetPrintView()->GetReportMgr();
  EXPECT_EQ(print.GetReportType(), CReportBase::TYPE_DAILY);
  EXPECT_EQ(print.Statement().m_strTitle, "2026年12月17日客户日结单");
  EXPECT_EQ(print.Statement().m_nPrintMode, 1);
  EXPECT_TRUE(zyquery::Shot(frame, "statement_preview"));
  ::DestroyWindow(frame);
  hl::pump();
  EXPECT_TRUE(dlg->IsWindowVisible());
  // The screen reference is still usable because the dialog was hidden, not destroyed, during the
  // preview.
  EXPECT_EQ(screen.m_nPageCount, 1);
  EXPECT_EQ(screen.m_dScaleX, 1.0);
  EXPECT_EQ(screen.m_dScaleY, 1.0);
  EXPECT_EQ(screen.m_nPrintMode, 0);
  dlg->DestroyWindow();
  hl::pump();
}

}  // namespace
