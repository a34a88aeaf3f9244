// The server-data window against the trading-server peer: the delayed queries fill the pages
// through the account cache's announcements, "刷新" sends a page's query at once, and a
// floating profit change touches only the three fund cells.
#include <gtest/gtest.h>
#include <plat/userheadless.h>

#include <algorithm>

#include "CustomInfo.h"
#include "DelayReqHandler.h"
#include "FormatHelper.h"
#include "GDIMgr.h"
#include "InstMgr.h"
#include "LanguageMgr.h"
#include "ServerDataDlg.h"
#include "VarietyMgr.h"
#include "account_fixture.h"
#include "handler_fixture.h"

namespace {

// Runs the server-data window against a peer that plays the trading server. Queries leave either
// through gDelayReqHandler once it is started, or at once through QueryNow and the refresh
// command. Replies go into the account cache, whose announcements make the pages fill, so the
// tests pump messages while they wait. Each test configures the peer, logs in and only then opens
// the window; the peer's records tell how many queries were really sent.
std::string Cell(CListBaseDlg& page, int row, const char* id) {
  return std::string(page.GetList().GetItemTextByID(row, id).GetString());
}

// Pumps until done() or 60 s.
template <class F>
bool PumpUntil(F done) {
  // 6000 rounds with a sleep of 10 ms make up the 60 s, pumping time not counted. The condition is
  // tested straight after the pump, so one that already holds costs no sleep.
  for (int i = 0; i < 6000; ++i) {
    plat::headless::pump();
    if (done()) return true;
    usleep(10000);
  }
  return false;
}

class ServerData : public zytrade::HandlerFolder {
 protected:
  void SetUp() override {
    HandlerFolder::SetUp();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    global_func::RegisterGlobalMsg();
    gLanguageMgr.LoadTexts();
    gCustomInfo.Clear();
    // The store page shows a variety's name, not its id: with this row Au9999 appears as
    // "Au99.99". Any other id is unknown to the page.
    gVarietyMgr.ParseTable(zytrade::Table({"variety_id", "name", "destroy_flag"}, {{"Au9999", "Au99.99", "0"}}));
    WriteColumns("ServerFund", {"r_surplus", "f_curr_bal", "f_can_use_bal", "f_can_get_bal", "f_exch_froz_bal",
                                "f_posi_margin", "f_base_margin", "f_take_margin", "f_stor_margin", "f_pt_reserve",
                                "f_ag_margin"});
    WriteColumns("ServerStore", {"prod_code", "all_amt", "useful_amt", "can_get_amt", "today_in", "today_out",
                                 "exch_freeze", "app_freeze_amt", "unit_cost", "s_offset_froz"});
    WriteColumns("ServerPosi", {"prod_code", "long_amt", "short_amt", "can_use_long", "can_use_short",
                                "long_posi_avg_price", "short_posi_avg_price", "long_margin", "short_margin"});
  }
  // A test may fail before Open, so both windows are checked first. The context's main window is
  // reset because its handle is no longer valid after this.
  void TearDown() override {
    if (dlg && dlg->m_hWnd) dlg->DestroyWindow();
    dlg.reset();
    gDelayReqHandler.Stop();
    if (main.m_hWnd) main.DestroyWindow();
    gCustomInfo.Clear();
    gTradeContext.SetTradeMainWnd(nullptr);
    HandlerFolder::TearDown();
  }
  // Every entry is followed by the separator, the last one too: the ids a and b give "a∧b∧" and
  // the user indexes "0∧1∧". All five lists are built in one loop and so have the same length. The
  // ids double as titles.
  void WriteColumns(const std::string& name, const std::vector<std::string>& ids) {
    std::string all, names, widths, aligns, user;
    for (size_t i = 0; i < ids.size(); ++i) {
      all += ids[i] + "∧";
      names += ids[i] + "∧";
      widths += "90∧";
      aligns += "1∧";
      user += std::to_string(i) + "∧";
    }
    WriteFile("Setting/List/" + name + ".ini", "[Info]\r\nAllColumnIDs=" + all + "\r\nAllColumnNames=" + names +
                                                   "\r\nAllColumnWidths=" + widths + "\r\nAllColumnAligns=" + aligns +
                                                   "\r\nUserColumnIndexs=" + user + "\r\n");
  }
  // The trade context gets the main window before the dialog is created.
  void Open() {
    ASSERT_TRUE(main.CreateEx(0, "Static", "主窗口", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 600), nullptr, 0));
    gTradeContext.SetTradeMainWnd(main.m_hWnd);
    dlg = std::make_unique<CCurCustomDataDlg>(&main);
    ASSERT_TRUE(dlg->Create(CCurCustomDataDlg::IDD, &main));
    dlg->SetWindowPos(nullptr, 0, 0, 900, 300, SWP_NOZORDER);
    dlg->ShowWindow(SW_SHOW);
    plat::headless::pump();
  }
  static int Count(const std::vector<zytrade::Record>& recs, const char* code) {
    return static_cast<int>(std::count_if(recs.begin(), recs.end(), [&](auto& r) { return r.exch_code == code; }));
  }

  CWnd main;
  std::unique_ptr<CCurCustomDataDlg> dlg;
};

TEST_F(ServerData, DelayedQueriesFillThePagesOnTheAnnouncements) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  LogIn();
  Open();
  ASSERT_EQ(dlg->GetPageCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const char* titles[] = {"资金", "库存", "持仓"};
    ASSERT_NE(dlg->Strip().GetPage(i), nullptr);
    EXPECT_EQ(std::string(dlg->Strip().GetPage(i)->GetText().GetString()), titles[i]);
  }
  auto& fund = dlg->GetFundPage();
  auto& store = dlg->GetStorePage();
  auto& posi = dlg->GetPosiPage();
  // queued, not yet served: nothing filled
  EXPECT_EQ(fund.GetList().GetItemCount(), 0);
  // The delayed handler has not been started yet, so the queries made by opening the window are
  // still waiting.
  EXPECT_EQ(store.GetList().GetItemCount(), 0);
  EXPECT_EQ(posi.GetList().GetItemCount(), 0);
  ASSERT_TRUE(gDelayReqHandler.Start(700));
  // The fund and store pages must end with exactly one row, while the position page may hold more;
  // only its first row is checked below.
  ASSERT_TRUE(PumpUntil([&] {
    return fund.GetList().GetItemCount() == 1 && store.GetList().GetItemCount() == 1 && posi.GetList().GetItemCount() >= 1;
  }));
  // The peer's record may become readable a little after its answer has filled the page. The count
  // is compared only once the first record is there.
  EXPECT_TRUE(PumpUntil([&] { return Count(zytrade::Records(peer), "102002") >= 1; }));
  const auto recs = zytrade::Records(peer);
  EXPECT_EQ(Count(recs, "102002"), 1);  // two RefreshList calls, one query
  EXPECT_EQ(Cell(fund, 0, "f_can_get_bal"), "1.25");
  EXPECT_EQ(Cell(fund, 0, "f_posi_margin"), "1,300.00");
  EXPECT_EQ(Cell(fund, 0, "f_base_margin"), "0.00");  // empty reply text
  EXPECT_EQ(Cell(fund, 0, "f_curr_bal"), "2.50");
  EXPECT_EQ(Cell(store, 0, "prod_code"), "Au99.99");
  // Store amounts keep the reply's text, so there is no thousands separator, unlike the fund
  // page's "1,300.00".
  EXPECT_EQ(Cell(store, 0, "all_amt"), "1000.00");  // the codec's text of a number
  EXPECT_EQ(Cell(store, 0, "useful_amt"), "900");
  EXPECT_EQ(Cell(store, 0, "unit_cost"), "400.12");  // cut, not rounded
  EXPECT_EQ(Cell(posi, 0, "prod_code"), "Au(T+D)");
  EXPECT_EQ(Cell(posi, 0, "can_use_long"), "2.00");
  EXPECT_EQ(Cell(posi, 0, "short_amt"), "1");
  EXPECT_EQ(Cell(posi, 0, "long_posi_avg_price"), "400.00");
  EXPECT_EQ(Cell(posi, 0, "long_margin"), "1,000.00");
  dlg->SelectPage(1);
  plat::headless::pump();
  const std::string d = std::string(ZY_TEST_BIN_DIR) + "/shots";
  mkdir(d.c_str(), 0755);
  EXPECT_TRUE(plat::headless::capture_window(dlg->m_hWnd, d + "/account_server_data.png"));
}

TEST_F(ServerData, SurplusChangeSetsOnlyTheThreeFundCells) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  LogIn();
  Open();
  auto& fund = dlg->GetFundPage();
  // QueryNow returns 0 on success, but the row comes with the announcement, hence the wait that
  // follows.
  ASSERT_EQ(fund.QueryNow(), 0);
  ASSERT_TRUE(PumpUntil([&] { return fund.GetList().GetItemCount() == 1; }));
  // "x" marks five cells. Afterwards the three that depend on the floating profit must hold
  // numbers again, and the two others must still show the mark.
  for (const char* c : {"r_surplus", "f_curr_bal", "f_can_use_bal", "f_can_get_bal", "f_posi_margin"})
    fund.GetList().SetItemTextByID(0, c, "x");
  EXPECT_EQ(fund.SendMessage(global_msg::change_surplus, 0, 0), 0);  // null: nothing
  EXPECT_EQ(Cell(fund, 0, "r_surplus"), "x");
  PosiInfo copy(InsInfo("Au(T+D)", 1));
  // The cells are read next without pumping, so the broadcast has to reach the page before it
  // returns. The local position is still alive at that point.
  ZYNS::clibc_mgr.Broadcast(global_msg::change_surplus, reinterpret_cast<WPARAM>(&copy), 0, false);
  const FundInfo f = gCustomInfo.GetFund();
  EXPECT_EQ(Cell(fund, 0, "r_surplus"), global_func::FormatMoney(f.GetFloatSurplus(), 2));
  EXPECT_EQ(Cell(fund, 0, "f_curr_bal"), "2.50");
  EXPECT_EQ(Cell(fund, 0, "f_can_use_bal"), global_func::FormatMoney(f.GetCanUseBal(), 2));
  EXPECT_EQ(Cell(fund, 0, "f_can_get_bal"), "x");
  EXPECT_EQ(Cell(fund, 0, "f_posi_margin"), "x");
}

TEST_F(ServerData, RefreshSendsThePagesQueryAndAFailureLeavesTheList) {
  // Zz1 is not in the variety table and the price is empty, which leads to the blank name and the
  // "0.00" checked below.
  const std::string unknown =
      R"(body:{"rsp_code":"ZY0000","rsp_msg":"ok","data":{"query_value":[{"variety_id":"Zz1","curr_amt":"5","storage_price":""}]}})";
  // One answer for each request, split by "next": the login, the first refresh, the unknown
  // variety and the refusal. An extra request anywhere would shift the later answers.
  zytest::Peer peer("trade_server.py", {"fixture", "next", "fixture", "next", unknown, "next", "code:ZY9999"});
  ConfigurePeer(peer);
  LogIn();
  Open();
  auto& store = dlg->GetStorePage();
  CMenu menu;
  menu.CreatePopupMenu();
  store.AddContextMenuItems(&menu);
  EXPECT_EQ(::GetMenuItemID(menu.GetSafeHmenu(), 0), static_cast<UINT>(CServerStoreDlg::IDC_REFRESH));
  char text[32] = {};
  ::GetMenuStringA(menu.GetSafeHmenu(), 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "刷新");
  store.SendMessage(WM_COMMAND, CServerStoreDlg::IDC_REFRESH, 0);  // request 2: the fixture
  ASSERT_TRUE(PumpUntil([&] { return store.GetList().GetItemCount() == 1; }));
  EXPECT_EQ(Cell(store, 0, "prod_code"), "Au99.99");
  store.SendMessage(WM_COMMAND, CServerStoreDlg::IDC_REFRESH, 0);  // request 3: an unknown variety
  // The list already holds one row from the first refresh, so the row count cannot tell that the
  // new reply has arrived; the changed amount can.
  ASSERT_TRUE(PumpUntil([&] { return Cell(store, 0, "all_amt") == "5"; }));
  EXPECT_EQ(Cell(store, 0, "prod_code"), "");
  EXPECT_EQ(Cell(store, 0, "unit_cost"), "0.00");
  // The refusal must come back as a nonzero result, and the row of the previous reply stays as it
  // was.
  EXPECT_NE(store.QueryNow(), 0);  // request 4: refused
  plat::headless::pump();
  EXPECT_EQ(store.GetList().GetItemCount(), 1);
  EXPECT_EQ(Cell(store, 0, "all_amt"), "5");
  // the peer prints a request's line before it answers, read here by another thread
  EXPECT_TRUE(PumpUntil([&] { return Count(zytrade::Records(peer), "102002") >= 3; }));
  // The refused query counts too, so its failure came from the peer's answer and not from a query
  // that was never sent.
  EXPECT_EQ(Count(zytrade::Records(peer), "102002"), 3);
}

}  // namespace
