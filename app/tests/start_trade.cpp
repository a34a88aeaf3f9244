// The main program with the trading module started in-process: the offline login, the lock screen
// and the hot keys, closing while the trade main window is open, logging in again.
#include <gtest/gtest.h>
#include <plat/paths.h>
#include <plat/userheadless.h>

#include "AppCfg.h"
#include "GDIMgr.h"
#include "HookMgr.h"
#include "KWTR.h"
#include "KWTRDlg.h"
#include "MainTabWnd.h"
#include "NameMgr.h"
#include "TradeImports.h"
#include "UISettingMgr.h"
#include "ZYQuote.h"
#include "countor.h"
#include "host_fixture.h"
#include "own_window.h"
#include "peer.h"
#include "protocol/GlobalMsg.h"
#include "shipped_folder.h"
#include "message_box.h"
#include "start_fixture.h"
#include "support.h"

namespace {

using namespace app_test;
namespace hl = plat::headless;

// A shown dialog box of this process other than the login window.
HWND OtherBox() {
  for (HWND h = FindWindowExA(nullptr, nullptr, "#32770", nullptr); h;
       h = FindWindowExA(nullptr, h, "#32770", nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == GetCurrentProcessId() && h != GetLoginWnd() && h != GetMainWindow() && IsWindowVisible(h)) return h;
  }
  return nullptr;
}

class TradeSide : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ShippedFolder("app_trade");
    ZYNS::RegisterGlobalMessages();
    ASSERT_NO_FATAL_FAILURE(LoadShippedTheme(dir));
    ASSERT_EQ(InitZYTradeDll(), 1);
  }
  void TearDown() override {
    if (dlg && ::IsWindow(dlg->m_hWnd)) dlg->DestroyWindow();
    delete dlg;
    DestroyTradeMain();
    ReleaseZYTradeDll();
    theApp.ResetLoginKind();
    ZYNS::gdi_mgr.Clear();
    zytest::remove_temp_dir(dir);
  }
  CKWTRDlg* Open() {
    dlg = new CKWTRDlg(nullptr);
    EXPECT_TRUE(dlg->Create(CKWTRDlg::IDD, nullptr));
    dlg->ShowWindow(SW_SHOW);
    hl::pump();
    return dlg;
  }
  int SelectedItem() {
    ZYNS::CTabPage* page = dlg->GetTabBar()->GetLabel()->GetSelPage();
    auto* item = page ? reinterpret_cast<const ZYNS::CLabelItemCfgInfo*>(page->GetData()) : nullptr;
    return item ? item->get_id() : -1;
  }
  void Hook(UINT key) {
    ZYNS::st_hook_msg_info info{WM_KEYDOWN, key, 0x00010001};
    ::SendMessage(dlg->m_hWnd, hook_message, reinterpret_cast<WPARAM>(&info), 0);
  }
  // theApp.Login() through the login window with its offline box ticked; whether the box was
  // offered and the texts of the boxes shown after the login.
  bool LogInOffline(bool* offered, std::string* boxes) {
    auto click = [](int id) {
      auto* login = static_cast<CLoginDlg*>(CWnd::FromHandlePermanent(GetLoginWnd()));
      ZYNS::CPrimitive* p = login->GetItem(id);
      CRect r = p->GetRect();
      POINT c{r.CenterPoint().x, r.CenterPoint().y};
      ClientToScreen(GetLoginWnd(), &c);
      hl::click(c.x, c.y);
    };
    host_test::Script script({
        {[&] { return GetLoginWnd() && ::IsWindowVisible(GetLoginWnd()); },
         [&] {
           auto* login = static_cast<CLoginDlg*>(CWnd::FromHandlePermanent(GetLoginWnd()));
           *offered =
               login && login->GetItem(CLoginDlg::BOX_OFFLINE) && login->GetItem(CLoginDlg::BOX_OFFLINE)->IsShow();
           click(CLoginDlg::BOX_OFFLINE);
         }},
        {[&] { return true; },
         [&] {
           hl::capture_window(GetLoginWnd(), std::string(ZY_TEST_BIN_DIR) + "/shots/app_offline_login.png");
           ::PostMessage(GetLoginWnd(), WM_COMMAND, IDOK,
                         0);  // Enter: the login
         }},
        {[&] { return OtherBox() != nullptr || !GetLoginWnd(); },
         [&] {
           if (HWND box = OtherBox()) {
             char t[256] = {};
             ::GetWindowTextA(box, t, sizeof t);
             *boxes += t;
             EnumChildWindows(
                 box,
                 [](HWND c, LPARAM lp) -> BOOL {
                   char x[512] = {};
                   GetWindowTextA(c, x, sizeof x);
                   *reinterpret_cast<std::string*>(lp) += std::string(":") + x;
                   return TRUE;
                 },
                 reinterpret_cast<LPARAM>(boxes));
             *boxes += "|";
             ::PostMessage(box, WM_CLOSE, 0, 0);
           }
         }},
    });
    theApp.ResetLoginKind();
    return theApp.Login();
  }
  fs::path dir;
  CKWTRDlg* dlg = nullptr;
};

// The offline login (the box the shipped config.ini shows) switches the quote module to test mode,
// and the usage report of a trading login carries the user id (P001).
TEST_F(TradeSide, OfflineLoginSetsTestModeAndReportsP001WithTheUserId) {
  outside_test::TestCa ca;
  ASSERT_TRUE(ca.make(dir.string()));
  setenv("SSL_CERT_FILE", ca.ca.c_str(), 1);
  zytest::Peer peer("http_peer.py", {"--tls", ca.cert, ca.key}, outside_test::kPeerReadyMs);
  WriteFile(dir / "Setting" / "Other.xml",
            "<item id=\"0\" svr_addr=\"https://127.0.0.1:" + std::to_string(peer.port()) + "/usage\" timeout=\"30\"/>");
  InitAppCfg();
  ASSERT_NE(app_cfg_mgr->GetOtherCfg(0), nullptr);
  ASSERT_EQ(InitDll(), 1);
  ASSERT_FALSE(IsTestMode());
  bool offered = false;
  std::string boxes;
  ASSERT_TRUE(LogInOffline(&offered, &boxes));
  EXPECT_TRUE(offered);
  EXPECT_NE(boxes.find("上次登录"), std::string::npos) << boxes;  // the last login, as after every login
  EXPECT_EQ(theApp.GetLoginKind(), 1);
  EXPECT_EQ(IsOffLineMode(), 1);
  EXPECT_TRUE(IsTestMode());
  char user[50] = {};
  ASSERT_EQ(GetUserId(user), 1);
  const std::string line = peer.wait_line("POST /usage", outside_test::kWaitMs);
  EXPECT_NE(line.find("\"event\":\"P001\""), std::string::npos) << line;
  EXPECT_NE(line.find(std::string("\"user\":\"") + user + "\""), std::string::npos) << line;
  ReleaseDll();
  ReleaseAppCfg();
  unsetenv("SSL_CERT_FILE");
}

TEST_F(TradeSide, LockedScreenStopsTheHotKeys) {
  bool offered = false;
  std::string boxes;
  ASSERT_TRUE(LogInOffline(&offered, &boxes));
  Open();
  ASSERT_EQ(SelectedItem(), 5);  // the trade tab after a trading login
  HWND trade = CreateTradeMain(dlg->m_hWnd);
  ASSERT_NE(trade, nullptr);
  // the trade main window's lock (its menu command 26)
  ::SendMessage(trade, global_msg::lock_screen, 1, 0);
  hl::pump();
  ASSERT_EQ(IsLockScreen(), 1);
  Hook(VK_F6);
  EXPECT_EQ(SelectedItem(), 5);
  ::SendMessage(trade, global_msg::lock_screen, 0, 0);
  hl::pump();
  ASSERT_EQ(IsLockScreen(), 0);
  Hook(VK_F6);
  EXPECT_EQ(SelectedItem(), 3);
  ::SendMessage(trade, global_msg::lock_screen, 1, 0);
  hl::pump();
  Hook(VK_F2);
  EXPECT_EQ(SelectedItem(), 3);
  ::SendMessage(trade, global_msg::lock_screen, 0, 0);
}

// With the trade main window open only the trade side asks: No keeps everything, Yes ends the
// dialog; the main program's own question never comes.
TEST_F(TradeSide, CloseWithTheTradeMainWindowAsksOnlyTheTradeSide) {
  bool offered = false;
  std::string boxes;
  ASSERT_TRUE(LogInOffline(&offered, &boxes));
  CKWTRDlg modal(nullptr);
  HWND main = nullptr, trade = nullptr;
  bool own_question = false, kept_after_no = false;
  auto asked = [&] {
    if (Box("提示")) own_question = true;
    return Box("系统退出提示") != nullptr || own_question;
  };
  host_test::Script script({
      {[&] { return (main = GetMainWindow()) != nullptr && ::IsWindowVisible(main); },
       [&] {
         trade = CreateTradeMain(main);
         ::PostMessage(main, WM_CLOSE, 0, 0);
       }},
      {asked,
       [] { ClickBoxButton("系统退出提示", IDNO); }},
      {[&] { return Box("系统退出提示") == nullptr; },
       [&] {
         kept_after_no = ::IsWindow(main) && ::IsWindowVisible(main) && GetTradeMain() == trade;
         ::PostMessage(main, WM_CLOSE, 0, 0);
       }},
      {asked,
       [] { ClickBoxButton("系统退出提示", IDYES); }},
  });
  EXPECT_EQ(modal.DoModal(), IDOK);
  EXPECT_TRUE(script.Done());
  ASSERT_NE(trade, nullptr);
  EXPECT_TRUE(kept_after_no);
  EXPECT_FALSE(own_question);
}

TEST_F(TradeSide, LogInAgainRestartsTheTradingModule) {
  bool offered = false;
  std::string boxes;
  ASSERT_TRUE(LogInOffline(&offered, &boxes));
  Open();
  const UINT shutdown_id = global_msg::sys_shutdown;
  HWND trade = CreateTradeMain(dlg->m_hWnd);
  ASSERT_NE(trade, nullptr);
  bool login_shown = false;
  host_test::Script script({
      {[&] { return GetLoginWnd() && ::IsWindowVisible(GetLoginWnd()); },
       [&] {
         login_shown = true;
         ::PostMessage(GetLoginWnd(), WM_CLOSE, 0, 0);
       }},
  });
  dlg->SendMessage(global_msg::sys_shutdown, 1, 0);
  EXPECT_TRUE(login_shown);
  EXPECT_FALSE(::IsWindow(trade));
  EXPECT_EQ(GetTradeMain(), nullptr);
  EXPECT_NE(GetZYTradeDllHandle(), nullptr);  // released and started again
  EXPECT_EQ(global_msg::sys_shutdown, shutdown_id);
  EXPECT_EQ(SelectedItem(),
            3);  // the login was cancelled: no trading login any more
  EXPECT_TRUE(::IsWindow(dlg->m_hWnd));
}

}  // namespace
