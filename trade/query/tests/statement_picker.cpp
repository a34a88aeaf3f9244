// The daily and monthly statement pickers run modally against the trading-server peer: presets,
// the two requests and the statement window they open, a second query only focusing it, the
// report's cancel ending the picker, and a failed settings request.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>

#include "QueryStatementDlg.h"
#include "modal_script.h"
#include "statement_fixture.h"

namespace {

using namespace zystatement;

// Checks that the month before an exchange date ignores the day and borrows a year in January:
// 20260115 gives 2025 and 12, and 20261031 gives month 9 although September has no 31st. The text
// form pads the month to two digits, so 2026 and 3 become 202603.
TEST(StatementMonth, PreviousMonthAndText) {
  struct Case {
    const char* exch;
    int year, month;
    const char* text;
  } cases[] = {
      {"20260115", 2025, 12, "202512"},
      {"20260415", 2026, 3, "202603"},
      {"20261201", 2026, 11, "202611"},
      {"20261031", 2026, 9, "202609"},
  };
  for (const Case& c : cases) {
    int y = 0, m = 0;
    CQueryStatementBaseDlg::PreviousMonth(c.exch, y, m);
    EXPECT_EQ(y, c.year) << c.exch;
    EXPECT_EQ(m, c.month) << c.exch;
    EXPECT_EQ(CQueryStatementBaseDlg::MonthText(y, m), c.text);
  }
}

class StatementPicker : public StatementFolder {
 protected:
  // The buffer starts zeroed, so a control without text gives an empty string.
  static std::string Text(HWND w) {
    char t[256] = {};
    ::GetWindowTextA(w, t, sizeof t);
    return t;
  }
  // Sends the notification a real button press would send to its parent. SendMessage returns after
  // the handler has run, so callers can read the handler's results on the next line.
  static void Click(CWnd& dlg, UINT id) {
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dlg.m_hWnd, id));
  }
  // The daily picker run modally, its query clicked once it shows, then closed: whether the
  // query had opened a report by then.
  static bool QueryOpensReport() {
    CQueryDailyStatementDlg picker;
    // Starts as true so that a script that never reaches the query fails the callers' EXPECT_FALSE
    // instead of passing by default.
    bool opened = true;
    // The script is registered before DoModal because that call blocks until the dialog closes.
    // Returning false asks for another call later, which is how it waits for the window to show.
    modal_script::run([&] {
      if (!::IsWindow(picker.m_hWnd) || !picker.IsWindowVisible()) return false;
      Click(picker, CQueryDailyStatementDlg::IDC_QUERY);
      opened = picker.GetReportDlg() != nullptr;
      picker.SendMessage(WM_CLOSE);
      return true;
    });
    picker.DoModal();
    return opened;
  }
};

TEST_F(StatementPicker, DailyOpensTheStatementAndEndsWithIt) {
  // Three answers parted by "next", in the order the picker asks: settings (600501), statement
  // data (600701), then 220100.
  StartPeer({"fixture", "next", "named:report/600701_daily_long", "next", "fixture"});
  gTradeContext.SetExchDate("20261217");
  // StartPeer gives the current and the last exchange date the same value. This login sets them
  // apart, 20261217 and 20261216, so the preset date shows which one the picker took.
  RspU80101 login;
  login.user_id = "0100000001";
  login.exch_date = "20261217";
  login.last_exch_date = "20261216";
  login.m_sys_stat = "7";
  gTradeContext.SetLoginAnswer(login);
  CQueryDailyStatementDlg picker;
  int state = 0;
  std::string date, title;
  CRect rect;
  size_t requestsAfterFirst = 0, requestsAfterSecond = 0;
  bool confirmShown = false, focused = false;
  // The script runs inside the picker's modal loop and keeps its place in state: 0 reads the
  // preset and clicks the query, 1 waits for the filled report, inspects it and cancels it.
  modal_script::run([&] {
    if (!::IsWindow(picker.m_hWnd) || !picker.IsWindowVisible()) return false;
    switch (state) {
      case 0:
        date = picker.GetDateText();
        Click(picker, CQueryDailyStatementDlg::IDC_QUERY);
        state = 1;
        return false;
      case 1: {
        CReportDlg* r = picker.GetReportDlg();
        // The report window can exist before its content, so the script polls until the view has
        // bands.
        if (!r || !r->GetReportView() || r->GetReportView()->GetBandCount() == 0) return false;
        CString t;
        r->GetWindowText(t);
        title = (LPCSTR)t;
        r->GetWindowRect(&rect);
        confirmShown = r->IsConfirmShown();
        // Waiting for the third record fixes the count at 3. A record arriving late would
        // otherwise look like a request made by the second click.
        peer->wait_count("REC ", 3);
        requestsAfterFirst = Records().size();
        zyquery::Shot(r->m_hWnd, "statement_picker_daily");
        ::SetFocus(picker.m_hWnd);
        Click(picker, CQueryDailyStatementDlg::IDC_QUERY);  // only focuses the open report
        // Focus was put back on the picker before the second click, so finding it on the report or
        // one of its children proves that the click moved it.
        HWND f = ::GetFocus();
        focused = f == r->m_hWnd || ::IsChild(r->m_hWnd, f);
        requestsAfterSecond = Records().size();
        // Cancels the report and sends nothing to the picker; DoModal returning afterwards shows
        // that the report's cancel ends the picker too.
        Click(*r, IDCANCEL);
        state = 2;
        return true;
      }
      default: return true;
    }
  });
  picker.DoModal();
  EXPECT_FALSE(modal_script::pending());
  EXPECT_EQ(date, "20261216");  // the session's system date
  ASSERT_TRUE(peer->wait_count("REC ", 3));
  auto recs = Records();
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].exch_code, "600501");
  EXPECT_EQ(Member(recs[0], "report_id"), "RptAcctSettleCollectTrader");
  EXPECT_EQ(recs[1].exch_code, "600701");
  EXPECT_EQ(Member(recs[1], "exch_date"), "20261216");
  EXPECT_NE(recs[1].json.find("\"alm_ds_list\""), std::string::npos);
  EXPECT_NE(recs[1].json.find("AcctSettleFund"), std::string::npos) << recs[1].json;
  EXPECT_EQ(recs[2].exch_code, "220100");
  EXPECT_EQ(title, "日结单查询");
  EXPECT_EQ(rect.Width(), 980);
  EXPECT_EQ(rect.Height(), 650);
  EXPECT_FALSE(confirmShown);  // the peer last confirmed 20261216: not before the statement
  EXPECT_EQ(requestsAfterSecond, requestsAfterFirst);
  EXPECT_TRUE(focused);
  EXPECT_EQ(picker.GetReportDlg(), nullptr) << "the picker's close destroyed the report";
}

TEST_F(StatementPicker, MonthlyInJanuaryAsksForDecember) {
  // Both session dates are 20260115, so the preset has to cross the year boundary. The single step
  // answers the settings request and the data request alike.
  StartPeer({"fixture"}, "20260115");
  CQueryMonthlyStatementDlg picker;
  std::string box;
  // The flags start at the opposite of what is expected, so a skipped step shows up as a failure.
  bool popupShownAfterDrop = false, popupHiddenAgain = false, confirmShown = true;
  int state = 0;
  modal_script::run([&] {
    if (!::IsWindow(picker.m_hWnd) || !picker.IsWindowVisible()) return false;
    if (state == 0) {
      box = Text(::GetDlgItem(picker.m_hWnd, CQueryMonthlyStatementDlg::IDC_MONTH));
      Click(picker, CQueryMonthlyStatementDlg::IDC_DROP);
      popupShownAfterDrop = picker.GetMonthPopup().IsWindowVisible() != FALSE;
      zyquery::Shot(picker.m_hWnd, "statement_picker_monthly");
      // The same button closes the popup it opened.
      Click(picker, CQueryMonthlyStatementDlg::IDC_DROP);
      popupHiddenAgain = !picker.GetMonthPopup().IsWindowVisible();
      Click(picker, CQueryMonthlyStatementDlg::IDC_QUERY);
      state = 1;
      return false;
    }
    CReportDlg* r = picker.GetReportDlg();
    if (!r) return true;
    confirmShown = r->IsConfirmShown();
    Click(*r, IDCANCEL);
    return true;
  });
  picker.DoModal();
  // The box shows the month with a slash, while the request further down carries it as 202512.
  EXPECT_EQ(box, "2025/12");
  EXPECT_TRUE(popupShownAfterDrop);
  EXPECT_TRUE(popupHiddenAgain);
  EXPECT_FALSE(confirmShown);
  ASSERT_TRUE(peer->wait_count("REC ", 2));
  auto recs = Records();
  ASSERT_EQ(recs.size(), 2u) << "no 220100 for a monthly statement";
  EXPECT_EQ(Member(recs[0], "report_id"), "RptAcctSettleCollectMonthTrader");
  EXPECT_EQ(recs[1].exch_code, "600701");
  EXPECT_EQ(Member(recs[1], "exch_date"), "202512");
  EXPECT_NE(recs[1].json.find("TitleMonth"), std::string::npos) << recs[1].json;
  EXPECT_EQ(picker.GetReportDlg(), nullptr);
}

// The first answer is an error, so the query must stop after 600501: no data request and no report
// window.
TEST_F(StatementPicker, FailedSettingsSendNoDataRequest) {
  StartPeer({"code:ZY9999"});
  EXPECT_FALSE(QueryOpensReport());
  ASSERT_TRUE(peer->wait_count("REC ", 1));
  auto recs = Records();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].exch_code, "600501");
}

// Here the settings succeed and the data request fails. Two records mean that 220100 was not sent
// either.
TEST_F(StatementPicker, FailedDataRequestOpensNothing) {
  StartPeer({"fixture", "next", "code:ZY9999"});
  EXPECT_FALSE(QueryOpensReport());
  ASSERT_TRUE(peer->wait_count("REC ", 2));
  EXPECT_EQ(Records().size(), 2u);
}

}  // namespace
