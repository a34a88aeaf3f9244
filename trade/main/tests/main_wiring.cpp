// The trade main window's children and commands of the query windows: bank transfers (child 16,
// commands 17 and 18), the forced-close and bulletin queries (37, 38) and the query menu's
// template queries (1000 + menu id), take delivery (21), the statement pickers (35, 36) and the
// settlement report (39).
#include <gtest/gtest.h>

#include <functional>

#include "BankTransfer.h"
#include "ModeQueryDlg.h"
#include "QueryStatementDlg.h"
#include "ReportDlg.h"
#include "TakeGoodDlg.h"
#include "TradeModule.h"
#include "SPTransferFundDlg.h"
#include "TransferFundDlg.h"
#include "main_answers.h"

namespace main_test {
namespace {

// Runs inside a modal loop: the first shown dialog of this process that see() takes (true) is
// kept and closed with WM_CLOSE.
class ModalProbe {
 public:
  explicit ModalProbe(std::function<bool(CWnd*)> see) : m_see(std::move(see)) {
    Self() = this;
    m_timer = SetTimer(nullptr, 0, 20, &ModalProbe::Tick);
  }
  ~ModalProbe() {
    KillTimer(nullptr, m_timer);
    Self() = nullptr;
  }
  int seen = 0;

 private:
  static ModalProbe*& Self() {
    static ModalProbe* p = nullptr;
    return p;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ModalProbe* p = Self();
    if (!p) return;
    for (HWND h = FindWindowExA(nullptr, nullptr, "#32770", nullptr); h; h = FindWindowExA(nullptr, h, "#32770", nullptr)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(h, &pid);
      if (pid != GetCurrentProcessId() || !IsWindowVisible(h)) continue;
      CWnd* w = CWnd::FromHandlePermanent(h);
      if (!w || w == p->m_closing || !p->m_see(w)) continue;
      ++p->seen;
      p->m_closing = w;
      w->PostMessage(WM_CLOSE);
      return;
    }
  }
  std::function<bool(CWnd*)> m_see;
  CWnd* m_closing = nullptr;
  UINT_PTR m_timer = 0;
};

inline std::string Caption(CWnd* w) {
  CString t;
  w->GetWindowText(t);
  return static_cast<LPCSTR>(t);
}

class Wiring : public MainFolder {
 protected:
  CTradeMainDlg* OpenAs(const std::string& area) {
    peer = std::make_unique<zytest::Peer>(
        "trade_server.py", std::vector<std::string>{"set:U80101:area_code=" + area, "set:U80101:no_affirm_rpt_num=0"});
    LogIn(*peer);
    return Open();
  }
  std::vector<std::string> Sent() {
    std::vector<std::string> out;
    for (const zytrade::Record& r : zytrade::Records(*peer)) out.push_back(r.exch_code);
    return out;
  }
  // The codes the peer received since the last call.
  std::vector<std::string> NewCodes() {
    std::vector<std::string> all = Sent();
    std::vector<std::string> out(all.begin() + std::min(m_seen, all.size()), all.end());
    m_seen = all.size();
    return out;
  }
  std::unique_ptr<zytest::Peer> peer;
  size_t m_seen = 0;
};

TEST_F(Wiring, BankTransferChildAndCommands) {
  for (const char* area : {"bj", "spd"}) {
    SCOPED_TRACE(area);
    const bool spd = std::string(area) == "spd";
    CTradeMainDlg* main = OpenAs(area);
    ASSERT_NE(main, nullptr);
    // child 16: the card transfer page with both directions, a child of the trade main window
    CWndInfo* info = main->GetRegistry().Find(bank_transfer::CHILD_TRANSFER);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetTemplateId(), (int)bank_transfer::IDD_TRANSFER);
    EXPECT_EQ(info->GetWndPtr(), nullptr);  // made on first use
    main->SendMessage(global_msg::popup_child_dlg, bank_transfer::CHILD_TRANSFER, 0);
    auto* page = dynamic_cast<CTransferFundDlg*>(info->GetWndPtr());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsWindowVisible());
    EXPECT_EQ(::GetParent(page->m_hWnd), main->m_hWnd);
    EXPECT_EQ(page->GetMode(), CTransferFundDlg::MODE_BOTH);
    EXPECT_TRUE(PumpUntil([&] { return page->HandledJobs() >= 2; }));
    // menu commands 37 and 38 reach children 17 and 18: the modal transfer of the customer's kind
    for (auto [command, mode] : {std::pair<int, int>{37, 0}, {38, 1}}) {
      SCOPED_TRACE(command);
      std::string kind, title;
      int shownMode = -1;
      ModalProbe probe([&](CWnd* w) {
        if (auto* d = dynamic_cast<CSPTransferFundDlg*>(w)) {
          kind = "spd", shownMode = d->GetMode();
        } else if (auto* d = dynamic_cast<CTransferFundDlg*>(w); d && d != page) {
          kind = "card", shownMode = d->GetMode();
        } else {
          return false;
        }
        title = Caption(w);
        return true;
      });
      EXPECT_EQ(HandMenuCommand(command), 1);
      EXPECT_EQ(probe.seen, 1);
      EXPECT_EQ(kind, spd ? "spd" : "card");
      EXPECT_EQ(shownMode, mode);
      if (spd)
        EXPECT_EQ(title.rfind("浦发账户", 0), 0u) << title;
      else
        EXPECT_EQ(title, mode == 0 ? "入金" : "出金");
    }
    DestroyTradeMain();
    StopThreads();
  }
}

TEST_F(Wiring, TemplateQueriesFromTheRegistryAndTheQueryMenu) {
  CTradeMainDlg* main = OpenAs("bj");
  ASSERT_NE(main, nullptr);
  // 37 and 38: the forced-close and bulletin queries, template 529, children of the window
  struct Row {
    int id;
    std::function<bool(CDialog*)> is;
  } rows[] = {{37, [](CDialog* d) { return dynamic_cast<CQueryForceCosOrderDlg*>(d) != nullptr; }},
              {38, [](CDialog* d) { return dynamic_cast<CQueryMemberNoticeDlg*>(d) != nullptr; }}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    CWndInfo* info = main->GetRegistry().Find(r.id);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetTemplateId(), (int)CModeQueryDlg::IDD);
    main->SendMessage(global_msg::popup_child_dlg, r.id, 0);
    hl::pump();
    CDialog* d = info->GetWndPtr();
    ASSERT_TRUE(d && r.is(d));
    EXPECT_TRUE(d->IsWindowVisible());
    // a pop-up made under the trade main window: owned by the program's top window
    EXPECT_EQ(::GetWindow(d->m_hWnd, GW_OWNER), program.m_hWnd);
  }
  // menu command 26 ("历史委托查询", query_id AcctEntrFlowHis) registers child 1026 on first use
  const size_t before = main->GetRegistry().size();
  EXPECT_EQ(main->GetRegistry().Find(1026), nullptr);
  EXPECT_EQ(HandMenuCommand(26), 1);
  hl::pump();
  auto* entry = dynamic_cast<CModeDialogInfo*>(main->GetRegistry().Find(1026));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetQueryName(), "AcctEntrFlowHis");
  auto* query = dynamic_cast<CModeQueryDlg*>(entry->GetWndPtr());
  ASSERT_NE(query, nullptr);
  EXPECT_TRUE(query->IsWindowVisible());
  EXPECT_EQ(query->GetQueryName(), "AcctEntrFlowHis");
  EXPECT_EQ(Caption(query), "历史委托查询");  // the shipped definition's title
  EXPECT_NE(query->FindControl("start_date"), nullptr);
  hl::capture_window(query->m_hWnd, ShotsDir() + "/trade_main_template_query.png");
  // again (hidden meanwhile): the same window shown, no new entry
  query->ShowWindow(SW_HIDE);
  EXPECT_EQ(HandMenuCommand(26), 1);
  hl::pump();
  EXPECT_EQ(main->GetRegistry().Find(1026)->GetWndPtr(), query);
  EXPECT_TRUE(query->IsWindowVisible());
  EXPECT_EQ(main->GetRegistry().size(), before + 1);
  // a menu id without menu data opens nothing
  main->SendMessage(global_msg::popup_child_dlg, MAKEWPARAM(1000, 21), 0);
  EXPECT_EQ(main->GetRegistry().Find(1021), nullptr);
  // an id of the range held by another kind of dialog is not shown
  main->GetRegistry().Add(new CDialogWndInfo<CTipsDlg>(1027, trade_ui::IDD_TIPS));
  main->SendMessage(global_msg::popup_child_dlg, MAKEWPARAM(1000, 27), 0);
  hl::pump();
  CDialog* tips = main->GetRegistry().Find(1027)->GetWndPtr();
  EXPECT_TRUE(dynamic_cast<CTipsDlg*>(tips) != nullptr);
  EXPECT_FALSE(tips->IsWindowVisible());
}

TEST_F(Wiring, TakeDeliveryStatementsAndTheSettlementReport) {
  CTradeMainDlg* main = OpenAs("bj");
  ASSERT_NE(main, nullptr);
  // 21: the take-delivery dialog, template 131, inside the trade main window
  CWndInfo* take = main->GetRegistry().Find(21);
  ASSERT_NE(take, nullptr);
  EXPECT_EQ(take->GetTemplateId(), (int)CTakeGoodDlg::IDD);
  {
    Answers a({});
    main->SendMessage(global_msg::popup_child_dlg, 21, 0);
    hl::pump();
    EXPECT_EQ(a.Texts(), std::vector<std::string>{});
  }
  auto* takeDlg = dynamic_cast<CTakeGoodDlg*>(take->GetWndPtr());
  ASSERT_NE(takeDlg, nullptr);
  EXPECT_TRUE(takeDlg->IsWindowVisible());
  EXPECT_EQ(::GetParent(takeDlg->m_hWnd), main->m_hWnd);
  take->Destroy();

  // menu commands 18 and 19 reach 35 and 36: the modal daily and monthly pickers
  for (auto [command, daily] : {std::pair<int, bool>{18, true}, {19, false}}) {
    SCOPED_TRACE(command);
    std::string kind, title;
    ModalProbe probe([&](CWnd* w) {
      if (dynamic_cast<CQueryDailyStatementDlg*>(w))
        kind = "daily";
      else if (dynamic_cast<CQueryMonthlyStatementDlg*>(w))
        kind = "monthly";
      else
        return false;
      title = Caption(w);
      return true;
    });
    EXPECT_EQ(HandMenuCommand(command), 1);
    EXPECT_EQ(probe.seen, 1);
    EXPECT_EQ(kind, daily ? "daily" : "monthly");
    EXPECT_EQ(title, daily ? "日结单查询" : "月结单查询");
  }

  // 39: the settlement report of the session's system date in the report dialog
  CWndInfo* report = main->GetRegistry().Find(39);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->GetTemplateId(), (int)CReportDlg::IDD);
  NewCodes();
  main->SendMessage(global_msg::popup_child_dlg, 39, 0);
  hl::pump();
  auto* dlg = dynamic_cast<CReportDlg*>(report->GetWndPtr());
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->IsWindowVisible());
  ASSERT_NE(dlg->GetReportView(), nullptr);
  EXPECT_EQ(Caption(dlg), "日结单查询");
  CRect r;
  dlg->GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 980);
  const std::vector<std::string> codes = NewCodes();
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes[0], "600501");
  EXPECT_EQ(codes[1], "600701");
  EXPECT_NE(std::find(codes.begin(), codes.end(), "220100"), codes.end());  // the confirm state
  hl::capture_window(dlg->m_hWnd, ShotsDir() + "/trade_main_settle_report.png");
  // closed (no notify window: the window goes, the entry stays) and asked again: a new window
  dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
  hl::pump();
  EXPECT_FALSE(::IsWindow(dlg->m_hWnd));
  main->SendMessage(global_msg::popup_child_dlg, 39, 0);
  hl::pump();
  ASSERT_NE(report->GetWndPtr(), nullptr);
  EXPECT_TRUE(report->GetWndPtr()->IsWindowVisible());
  EXPECT_NE(dynamic_cast<CReportDlg*>(report->GetWndPtr())->GetReportView(), nullptr);

  // a failed settings query opens nothing
  report->Destroy();
  peer = nullptr;  // the server gone: 600501 fails
  {
    Answers a({});
    EXPECT_EQ(main->ShowSettleReport("RptAcctSettleCollectTrader", gTradeContext.GetSysDate()), 0);
  }
  EXPECT_EQ(report->GetWndPtr(), nullptr);
}

}  // namespace
}  // namespace main_test
