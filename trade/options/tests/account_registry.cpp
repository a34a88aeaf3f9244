// The trade main window's registry rows of the account and market windows, and command 28
// handing its order template to the close-position trial.
#include <gtest/gtest.h>

#include "ClosePosTrialDlg.h"
#include "MarketWindows.h"
#include "ServerDataDlg.h"
#include "UserInfoDlg.h"
#include "main_answers.h"

namespace main_test {
namespace {

// Logs in against the peer, opens the trade main window and sends it popup_child_dlg for each
// account and market command, expecting a registered, visible child of the right class. Command 28
// is then sent again with a pointer to an order, which the trial already open must take over. The
// main window is destroyed before the threads are stopped.
class Registry : public MainFolder {};

TEST_F(Registry, AccountWindowsRegisteredAndShownByTheirCommands) {
  zytest::Peer peer("trade_server.py", {"set:U80101:no_affirm_rpt_num=0"});
  LogIn(peer);
  CTradeMainDlg* main = Open();
  ASSERT_NE(main, nullptr);
  const struct {
    int id;
    const char* cls;
  } rows[] = {{23, "CUserInfoDlg"}, {27, "CDeliveryQtDlg"}, {28, "CClosePosTrialDlg"},
              {29, "CTradeStateDlg"}, {30, "CContractDetailsDlg"}, {34, "CCurCustomDataDlg"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    ASSERT_NE(main->GetRegistry().Find(r.id), nullptr);
    main->SendMessage(global_msg::popup_child_dlg, r.id, 0);
    hl::pump();
    CDialog* dlg = main->GetChildWnd(r.id);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(::IsWindowVisible(dlg->m_hWnd));
    // dynamic_cast gives null for a foreign class, so a row passes only if its id and its class
    // belong together.
    const bool kind = (r.id == 23 && dynamic_cast<CUserInfoDlg*>(dlg)) ||
                      (r.id == 27 && dynamic_cast<CDeliveryQtDlg*>(dlg)) ||
                      (r.id == 28 && dynamic_cast<CClosePosTrialDlg*>(dlg)) ||
                      (r.id == 29 && dynamic_cast<CTradeStateDlg*>(dlg)) ||
                      (r.id == 30 && dynamic_cast<CContractDetailsDlg*>(dlg)) ||
                      (r.id == 34 && dynamic_cast<CCurCustomDataDlg*>(dlg));
    EXPECT_TRUE(kind) << r.cls;
  }
  // 28 with a template: the trial takes it over
  OrderCommon order;
  order.insInfo = InsInfo("Au(T+D)", 1);
  order.tradeType = TradeType(TradeType::DIR_BUY, 4);
  // SendMessage returns only after the handler has run, so passing the address of a local order is
  // enough.
  main->SendMessage(global_msg::popup_child_dlg, 28, reinterpret_cast<LPARAM>(&order));
  auto* trial = dynamic_cast<CClosePosTrialDlg*>(main->GetChildWnd(28));
  ASSERT_NE(trial, nullptr);
  EXPECT_EQ(trial->GetOrder().insInfo.strCode, "Au(T+D)");
  // The buy template gives 1.
  EXPECT_EQ(trial->GetCloseDirection(), 1);
  DestroyTradeMain();
  StopThreads();
}

}  // namespace
}  // namespace main_test
