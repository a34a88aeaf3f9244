// The account summary (elements, figures, risk levels, the refresh), the risk notice window and
// the tips list.
#include <atomic>
#include <thread>

#include "BasicPrimitive.h"
#include "GDIMgr.h"
#include "NameMgr.h"
#include "account_fixture.h"

namespace account_test {
namespace {

class SummaryPanel : public AccountFolder {
 protected:
  static std::string RiskPush(const std::string& acct, const std::string& idx1, const std::string& idx2,
                              const std::string& call, const std::string& date) {
    return "#ApiName=onRiskNotify#acct_no=" + acct + "#risk_idx1=" + idx1 + "#risk_idx2=" + idx2 +
           "#call_margin=" + call + "#exch_date=" + date + "#notify_title=风险通知书#notify_content=请及时追加保证金。#";
  }
};

TEST(SummaryRisk, LevelTable) {
  const std::pair<double, int> cases[] = {{-1000, 4}, {-999, 0}, {-0.6, 0}, {-0.59, 1}, {0, 1},
                                          {0.5, 2},   {1, 2},    {1.25, 3}, {1.2500001, 4}, {2, 4}};
  for (auto [x, level] : cases) EXPECT_EQ(CCustomInfoDlg::GetRiskLevel(x), level) << x;
}

// The elements of frame entry 8, the captions of name group 7, the figures of the fund record.
TEST_F(SummaryPanel, ElementsAndFigures) {
  CCustomInfoDlg* dlg = Summary();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->HasRiskFlag());
  for (int id : {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19}) EXPECT_NE(dlg->GetElement(id), nullptr) << id;
  EXPECT_EQ(dlg->GetElementText(4), "客户号");
  EXPECT_EQ(dlg->GetElementText(6), "浮动盈亏");
  EXPECT_EQ(dlg->GetElementText(8), "动态权益");
  EXPECT_EQ(dlg->GetElementText(10), "当前余额");
  EXPECT_EQ(dlg->GetElementText(5), zytrade::kUser);
  EXPECT_EQ(CString(ZYNS::gdi_mgr.GetFrameCfgInfo(8)->GetValue(7, "")), CString("30"));
  EXPECT_EQ(std::string(dynamic_cast<ZYNS::CButtonBase*>(dlg->GetElement(2))->GetTipsText()), "刷新资金、风险信息");
  // a negative usable balance: the part's value positive, its text signed
  Positions({});
  Rsp102001 rsp;
  rsp.curr_bal = "1000";
  rsp.curr_can_use = "-500";
  rsp.exch_froz_bal = "-20";
  rsp.posi_margin = "300.5";
  gCustomInfo.OnFundAnswer(rsp);
  ASSERT_TRUE(PumpUntil([&] { return dlg->GetElementText(11) == "1,000.00"; }));
  CPieChart* pie = dlg->GetPie();
  ASSERT_EQ(pie->GetCount(), 3);
  EXPECT_DOUBLE_EQ(pie->GetItem(0)->dValue, 500);
  EXPECT_EQ(std::string(pie->GetItem(0)->strValue), "-500.00");
  EXPECT_EQ(std::string(pie->GetItem(0)->strName), "可用资金");
  EXPECT_EQ(std::string(pie->GetItem(1)->strValue), "20.00");
  EXPECT_EQ(std::string(pie->GetItem(2)->strValue), "300.50");
  EXPECT_EQ(pie->GetItem(0)->nSweep + pie->GetItem(1)->nSweep + pie->GetItem(2)->nSweep, 360);
  // equity = balance + floating P/L
  Positions({{"Au(T+D)", 1, 0}});
  Quote("Au(T+D)", 0, 0, 410);
  const FundInfo f = gCustomInfo.GetFund();
  ASSERT_NE(f.float_surplus, 0);
  ASSERT_TRUE(PumpUntil([&] { return dlg->GetElementText(7) == global_func::FormatNumber(f.float_surplus, 2); }));
  EXPECT_EQ(dlg->GetElementText(9), global_func::FormatNumber(1000 + f.float_surplus, 2));
}

// The layout of a 200-pixel wide panel: caption and value columns of 100 − t around the
// vertical separator, lines of value 7, separators of value 8.
TEST_F(SummaryPanel, LayoutOfWidth200) {
  CCustomInfoDlg* dlg = Summary();
  dlg->CWnd::SetParent(nullptr);
  dlg->CWnd::ModifyStyle(WS_CHILD, WS_POPUP);
  dlg->SetWindowPos(nullptr, 0, 0, 200, 520, SWP_NOZORDER | SWP_SHOWWINDOW);
  hl::pump();
  CRect c;
  dlg->GetClientRect(&c);
  ASSERT_EQ(c.Width(), 200);
  const int t = 2;
  const CRect button = dlg->GetElement(2)->GetRect();
  EXPECT_EQ(button.right, 200);
  EXPECT_EQ(button.top, 0);
  const CRect gauge = dlg->GetElement(1)->GetRect();
  EXPECT_EQ(gauge.top, dlg->GetElement(0)->GetRect().bottom);
  const CRect line14 = dlg->GetElement(14)->GetRect();
  EXPECT_EQ(line14, CRect(0, gauge.bottom, 200, gauge.bottom + t));
  int y = line14.bottom;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dlg->GetElement(4 + 2 * i)->GetRect(), CRect(0, y, 100 - t, y + 30));
    EXPECT_EQ(dlg->GetElement(5 + 2 * i)->GetRect(), CRect(100, y, 200 - t, y + 30));
    y += 30;
    EXPECT_EQ(dlg->GetElement(15 + i)->GetRect(), CRect(0, y, 200, y + t));
    y += t;
  }
  EXPECT_EQ(dlg->GetElement(19)->GetRect(), CRect(100 - t, line14.top, 100, y));
  hl::capture_window(dlg->m_hWnd, ShotsDir() + "/account_summary.png");
}

// The refresh button is disabled while the peer holds both answers, enabled after them.
TEST_F(SummaryPanel, RefreshDisablesTheButton) {
  Start(false, {"slow:309901=1500", "slow:102001=1500"});
  CCustomInfoDlg* dlg = Summary();
  ZYNS::CPrimitive* button = dlg->GetElement(2);
  const size_t risks = Count("309901"), funds = Count("102001");
  std::atomic<int> seen{0};
  std::thread watch([&] {
    // the peer has read each request and holds its answer
    if (CountAtLeast("309901", risks + 1) > risks && button->IsDisable()) ++seen;
    if (CountAtLeast("102001", funds + 1) > funds && button->IsDisable()) ++seen;
  });
  dlg->SendMessage(::button_click, 2, 0);
  watch.join();
  EXPECT_EQ(seen.load(), 2);
  EXPECT_FALSE(button->IsDisable());
  // other elements and double clicks do nothing
  dlg->SendMessage(::button_click, 0, 0);
  dlg->SendMessage(::button_click, 2 | 0x50000, 0);
  hl::pump();
  EXPECT_EQ(Count("309901"), risks + 1);
}

// A bank e-account customer: no gauge, no risk query on refresh, the short tips text; a pushed
// risk notice still opens the window.
TEST_F(SummaryPanel, SpdCustomer) {
  Start(true);
  CCustomInfoDlg* dlg = Summary();
  EXPECT_FALSE(dlg->HasRiskFlag());
  EXPECT_EQ(dlg->GetGauge(), nullptr);
  EXPECT_EQ(std::string(dynamic_cast<ZYNS::CButtonBase*>(dlg->GetElement(2))->GetTipsText()), "刷新资金");
  const size_t funds = Count("102001");
  dlg->SendMessage(::button_click, 2, 0);
  EXPECT_EQ(CountAtLeast("102001", funds + 1), funds + 1);
  EXPECT_EQ(Count("309901"), 0u);
  Push(RiskPush(zytrade::kUser, "0.9", "0.9", "100", "20261217"));
  ASSERT_NE(RiskNotice(), nullptr);
  EXPECT_TRUE(RiskNotice()->IsWindowVisible());
}

// A pushed notice moves the gauge and opens "风险通知" with its fields; another account's is
// dropped; a new notice replaces the shown one.
TEST_F(SummaryPanel, RiskNoticePushed) {
  CCustomInfoDlg* dlg = Summary();
  CRiskDegree* gauge = dlg->GetGauge();
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->GetRiskInfo().nLevel, 2);  // the peer's 0.30
  EXPECT_EQ(std::string(gauge->GetRiskInfo().strTip), "0.00");
  Push(RiskPush("0200000002", "1.3", "1.3", "100", "20261217"));
  EXPECT_EQ(gauge->GetRiskInfo().nLevel, 2);
  EXPECT_EQ(GetTradeMainDlg()->GetChildWnd(40) && RiskNotice()->IsWindowVisible(), false);
  Push(RiskPush(zytrade::kUser, "0.8599", "1.1", "2500000.5", "20261215"));
  EXPECT_EQ(gauge->GetRiskInfo().nLevel, 3);
  EXPECT_EQ(std::string(gauge->GetRiskInfo().strTip), "2,500,000.50");
  CRiskNotifyDlg* notice = RiskNotice();
  ASSERT_TRUE(notice->IsWindowVisible());
  char caption[64] = {};
  ::GetWindowTextA(notice->m_hWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "风险通知");
  EXPECT_EQ(notice->GetFieldText(CRiskNotifyDlg::IDC_TITLE), "风险通知书");
  EXPECT_EQ(notice->GetFieldText(CRiskNotifyDlg::IDC_ACCT), zytrade::kUser);
  EXPECT_EQ(notice->GetFieldText(CRiskNotifyDlg::IDC_RISK), "85%");
  EXPECT_EQ(notice->GetFieldText(CRiskNotifyDlg::IDC_CALL), "2,500,000.50");
  EXPECT_EQ(notice->GetFieldText(CRiskNotifyDlg::IDC_DATE), "2026-12-15");
  EXPECT_EQ(notice->GetFieldText(CRiskNotifyDlg::IDC_CONTENT), "请及时追加保证金。");
  hl::pump();
  hl::capture_window(notice->m_hWnd, ShotsDir() + "/account_risk_notice.png");
  // level 1 or below: no figure
  Push(RiskPush(zytrade::kUser, "1.2", "-0.1", "300", "2026121"));
  EXPECT_EQ(gauge->GetRiskInfo().nLevel, 1);
  EXPECT_EQ(std::string(gauge->GetRiskInfo().strTip), "");
  EXPECT_EQ(notice->GetFieldText(CRiskNotifyDlg::IDC_RISK), "120%");
  EXPECT_EQ(notice->GetFieldText(CRiskNotifyDlg::IDC_DATE), "2026121");
  EXPECT_EQ(notice->GetFieldText(CRiskNotifyDlg::IDC_CALL), "300.00");
  notice->ShowWindow(SW_HIDE);
}

TEST(RiskNoticeFormat, Table) {
  const std::pair<const char*, const char*> risk[] = {{"1.2", "120%"}, {"0.8599", "85%"}, {"0.8523", "85%"},
                                                      {"abc", "0%"},   {"", "0%"},        {"-0.5", "-50%"}};
  for (auto [in, out] : risk) EXPECT_EQ(CRiskNotifyDlg::RiskText(in), out) << in;
  EXPECT_EQ(CRiskNotifyDlg::AmountText("2500000.5"), "2,500,000.50");
  EXPECT_EQ(CRiskNotifyDlg::DateText("20261215"), "2026-12-15");
  EXPECT_EQ(CRiskNotifyDlg::DateText("2026121509"), "2026-12-15");  // the first eight characters
  EXPECT_EQ(CRiskNotifyDlg::DateText("2026121"), "2026121");
}

class TipsListTest : public AccountFolder {
 protected:
  static int AddTip(const std::string& title, bool read) {
    ResultTip t;
    t.strTitle = title;
    t.strMsg = title + " text";
    const int id = gTipsHandler.Add(t);
    if (read) gTipsHandler.SetRead(id);
    return id;
  }
};

// Filters 0, 1, 2 over a mixed list; the first tip after the login is number 1; a double click
// under "未读" opens the tip and its row goes once the main window marked it read.
TEST_F(TipsListTest, FiltersAndOpening) {
  gTipsHandler.Clear();
  const int a = AddTip("A", false), b = AddTip("B", true), c = AddTip("C", false);
  EXPECT_EQ(a, 0);
  GetTradeMainDlg()->SendMessage(global_msg::query_tips, 0, 0);
  CQueryTipsDlg* list = TipsList();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->IsWindowVisible());
  EXPECT_EQ(list->RowIds(), (std::vector<int>{a, b, c}));
  EXPECT_EQ(OrdersFolder::Cell(list->GetList(), 0, "num"), "1");
  EXPECT_EQ(OrdersFolder::Cell(list->GetList(), 0, "status"), "未读");
  EXPECT_EQ(OrdersFolder::Cell(list->GetList(), 1, "status"), "已读");
  EXPECT_EQ(OrdersFolder::Cell(list->GetList(), 2, "content"), "C text");
  list->SetFilter(1);
  EXPECT_EQ(list->RowIds(), (std::vector<int>{b}));
  EXPECT_EQ(::IsDlgButtonChecked(list->m_hWnd, CQueryTipsDlg::IDC_READ), BST_CHECKED);
  EXPECT_EQ(::IsDlgButtonChecked(list->m_hWnd, CQueryTipsDlg::IDC_ALL), BST_UNCHECKED);
  list->SendMessage(WM_COMMAND, MAKEWPARAM(CQueryTipsDlg::IDC_UNREAD, BN_CLICKED), 0);
  EXPECT_EQ(list->GetFilter(), 2);
  EXPECT_EQ(list->RowIds(), (std::vector<int>{a, c}));
  // a double click on C: show_tips, the tip read, update_tips refills
  NMITEMACTIVATE act = {};
  act.hdr.hwndFrom = list->GetList().m_hWnd;
  act.hdr.idFrom = CListBaseDlg::IDC_LIST;
  act.hdr.code = NM_DBLCLK;
  act.iItem = 1;
  list->SendMessage(WM_NOTIFY, CListBaseDlg::IDC_LIST, (LPARAM)&act);
  ASSERT_TRUE(PumpUntil([&] { return list->RowIds() == std::vector<int>{a}; }));
  ResultTip tip;
  ASSERT_TRUE(gTipsHandler.GetTip(c, tip));
  EXPECT_TRUE(tip.bRead);
  auto* tips = dynamic_cast<CTipsDlg*>(GetTradeMainDlg()->GetChildWnd(14));
  ASSERT_NE(tips, nullptr);
  EXPECT_TRUE(tips->IsWindowVisible());
  tips->ShowWindow(SW_HIDE);
  // a double click on no row does nothing
  act.iItem = -1;
  list->SendMessage(WM_NOTIFY, CListBaseDlg::IDC_LIST, (LPARAM)&act);
  hl::pump();
  EXPECT_EQ(list->RowIds(), (std::vector<int>{a}));
  hl::capture_window(list->m_hWnd, ShotsDir() + "/account_tips_list.png");
}

// Esc hides the list; query_tips shows it again with the previous rows until the filter is set.
TEST_F(TipsListTest, EscHidesAndQueryShows) {
  gTipsHandler.Clear();
  AddTip("A", false);
  GetTradeMainDlg()->SendMessage(global_msg::query_tips, 0, 2);
  CQueryTipsDlg* list = TipsList();
  EXPECT_EQ(list->RowIds().size(), 1u);
  list->SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(list->IsWindowVisible());
  EXPECT_TRUE(::IsWindow(list->m_hWnd));
  list->SendMessage(WM_CLOSE, 0, 0);
  hl::pump();
  ASSERT_EQ(TipsList(), list);  // Close also only hides
  AddTip("B", false);
  list->ShowWindow(SW_SHOW);
  EXPECT_EQ(list->RowIds().size(), 1u);  // no refill without the filter
  GetTradeMainDlg()->SendMessage(global_msg::query_tips, 0, 2);
  EXPECT_TRUE(list->IsWindowVisible());
  EXPECT_EQ(list->RowIds().size(), 2u);
  CRect lr, cr;
  list->GetList().GetWindowRect(&lr);
  list->ScreenToClient(&lr);
  list->GetClientRect(&cr);
  EXPECT_EQ(lr.top, 44);
  EXPECT_EQ(lr.bottom, cr.bottom);
  list->ShowWindow(SW_HIDE);
}

}  // namespace
}  // namespace account_test
