// The month picker over a query dialog's target edit.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include <ctime>

#include "MonCalendarDlg.h"
#include "dlgbase_fixture.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

// A captioned popup plays the query dialog and an edit inside it is the target. Both are made anew
// for each test, and the picker is created by the test itself.
class MonthPicker : public dlgbase_trade::TradeDialogs {
 protected:
  void SetUp() override {
    TradeDialogs::SetUp();
    // The query window comes first because the edit is its child.
    ASSERT_TRUE(query.CreateEx(0, nullptr, "查询", WS_POPUP | WS_VISIBLE | WS_CAPTION, 200, 150, 500, 300, nullptr,
                               nullptr));
    ASSERT_TRUE(target.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(100, 20, 220, 44), &query, 1001));
  }
  void TearDown() override {
    // Destroying the query window takes the child edit with it. The pump then clears what is still
    // queued before the base class tears down.
    query.DestroyWindow();
    hl::pump();
    TradeDialogs::TearDown();
  }
  // Sends the notification a button gives its parent when clicked: the id in the low word,
  // BN_CLICKED in the high word and the button's handle in lParam. SendMessage returns after the
  // picker has handled it, so results can be checked on the next line.
  void Press(CMonCalendarDlg& dlg, UINT id) {
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dlg.m_hWnd, id));
  }
  CWnd query;
  CEdit target;
};

TEST_F(MonthPicker, FirstOpenedItShowsTheCurrentMonth) {
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  CMonCalendarDlg dlg(&query);
  // The target is set before Create, which already writes the year and month into it.
  dlg.SetTarget(&target);
  ASSERT_TRUE(dlg.Create(CMonCalendarDlg::IDD, &query));
  int year = 0, month = 0;
  dlg.GetYearMonth(year, month);
  // struct tm counts years from 1900 and months from 0, hence the two additions.
  EXPECT_EQ(year, local.tm_year + 1900);
  EXPECT_EQ(month, local.tm_mon + 1);
  EXPECT_EQ(Text(::GetDlgItem(dlg.m_hWnd, CMonCalendarDlg::IDC_YEAR)), std::to_string(year));
  // The month is written without a leading zero, so March 2017 is "2017/3".
  EXPECT_EQ(Text(target.m_hWnd), std::to_string(year) + "/" + std::to_string(month));
  // below the target, centred on it, in screen coordinates
  CRect t, p;
  target.GetWindowRect(&t);
  dlg.GetWindowRect(&p);
  EXPECT_EQ(p.top, t.bottom);
  // If the picker is wider than the 120-pixel target, the difference is negative and the picker
  // starts to the left of it.
  EXPECT_EQ(p.left, t.left + (t.Width() - p.Width()) / 2);
  dlg.DestroyWindow();
}

TEST_F(MonthPicker, YearButtonsChangeTheFieldAndAMonthStoresBoth) {
  CMonCalendarDlg dlg(&query);
  dlg.SetYearMonth(2015, 11);
  dlg.SetTarget(&target);
  ASSERT_TRUE(dlg.Create(CMonCalendarDlg::IDD, &query));
  dlg.ShowWindow(SW_SHOW);
  EXPECT_EQ(Text(target.m_hWnd), "2015/11");
  // "<" then hiding without a month leaves the stored year; the next showing shows it again
  Press(dlg, CMonCalendarDlg::IDC_YEAR_BACK);
  EXPECT_EQ(Text(::GetDlgItem(dlg.m_hWnd, CMonCalendarDlg::IDC_YEAR)), "2014");
  dlg.ShowWindow(SW_HIDE);
  int year = 0, month = 0;
  dlg.GetYearMonth(year, month);
  // The year buttons change only the field shown. The stored year moves when a month is chosen, so
  // 2015 survives here.
  EXPECT_EQ(year, 2015);
  dlg.ShowWindow(SW_SHOW);
  EXPECT_EQ(Text(::GetDlgItem(dlg.m_hWnd, CMonCalendarDlg::IDC_YEAR)), "2015");
  Press(dlg, CMonCalendarDlg::IDC_YEAR_FORWARD);
  // Two steps forward from 2015 show 2017, which the click on a month then stores.
  Press(dlg, CMonCalendarDlg::IDC_YEAR_FORWARD);
  CRect b;
  ::GetWindowRect(::GetDlgItem(dlg.m_hWnd, 1123), &b);  // "三月", by a click
  hl::click(b.CenterPoint().x, b.CenterPoint().y);
  // A real click goes through the message queue, so the test waits for the picker to hide before
  // reading the result.
  ASSERT_TRUE(dlgbase_test::WaitFor([&] { return !dlg.IsWindowVisible(); }));
  dlg.GetYearMonth(year, month);
  EXPECT_EQ(year, 2017);
  EXPECT_EQ(month, 3);
  EXPECT_EQ(Text(target.m_hWnd), "2017/3");
  // a target that is gone: the picker still works
  target.DestroyWindow();
  dlg.ShowWindow(SW_SHOW);
  Press(dlg, 1142);
  dlg.GetYearMonth(year, month);
  EXPECT_EQ(month, 12);
  dlg.DestroyWindow();
}

TEST_F(MonthPicker, EveryButtonsMonthAndTheThemeFont) {
  // The ids are unevenly spaced, with gaps of 4, 3, 3 and then 2, so a month cannot be worked out
  // from its id by one formula. An id in a gap, such as 1117, gives 0.
  const UINT ids[12] = {1116, 1120, 1123, 1126, 1128, 1130, 1132, 1134, 1136, 1138, 1140, 1142};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(CMonCalendarDlg::MonthOf(ids[i]), i + 1) << ids[i];
  EXPECT_EQ(CMonCalendarDlg::MonthOf(1117), 0);
  CMonCalendarDlg dlg(&query);
  dlg.SetYearMonth(2020, 1);
  // No target is set in this test, so choosing a month has to work without one.
  ASSERT_TRUE(dlg.Create(CMonCalendarDlg::IDD, &query));
  for (UINT id : ids) {
    Press(dlg, id);
    int year = 0, month = 0;
    dlg.GetYearMonth(year, month);
    EXPECT_EQ(month, CMonCalendarDlg::MonthOf(id));
    EXPECT_EQ(year, 2020);
  }
  EXPECT_EQ((HFONT)::SendMessageA(::GetDlgItem(dlg.m_hWnd, CMonCalendarDlg::IDC_YEAR), WM_GETFONT, 0, 0),
            gdi_mgr.GetFontProperty(0)->GetFont());
  dlg.ShowWindow(SW_SHOW);
  dlg.UpdateWindow();
  hl::pump();
  hl::capture_window(dlg.m_hWnd, shots_dir() + "/trade_month_picker.png");
  dlg.DestroyWindow();
}

TEST_F(MonthPicker, HidesWhenAnotherWindowIsActivated) {
  CMonCalendarDlg dlg(&query);
  dlg.SetTarget(&target);
  ASSERT_TRUE(dlg.Create(CMonCalendarDlg::IDD, &query));
  dlg.ShowWindow(SW_SHOW);
  // The picker is made active first, so that activating another window really takes the activation
  // from it.
  dlg.SetActiveWindow();
  query.SetActiveWindow();  // the query dialog it belongs to: stays
  hl::pump();
  EXPECT_TRUE(dlg.IsWindowVisible());
  dlg.SetActiveWindow();
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "别的", WS_POPUP | WS_VISIBLE, 900, 100, 100, 100, nullptr, nullptr));
  // A window that is not the picker's query dialog takes the activation, and once the messages are
  // handled the picker must be hidden.
  other.SetActiveWindow();
  hl::pump();
  EXPECT_FALSE(dlg.IsWindowVisible());
  other.DestroyWindow();
  dlg.DestroyWindow();
}

}  // namespace
