// The trade main window's tests: a private setting folder with the shipped themes, menus and
// layout, the reference data of the order entry, a test main program window (the shared main
// window, keeping the sys_shutdown it gets) with a pane, a session logged in against the
// trading-server peer and, when given, the push-server peer, and the module's threads stopped
// in the order of its release.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include <string>
#include <vector>

#include "BroadcastComm.h"
#include "ConfirmDlg.h"
#include "DelayReqHandler.h"
#include "DialogTemplates.h"
#include "DuiMgr.h"
#include "LanguageMgr.h"
#include "MenuDataMgr.h"
#include "MenuMgr.h"
#include "OrderQuery.h"
#include "PreOrderMgr.h"
#include "TradeDlg.h"
#include "TradeMainDlg.h"
#include "TradeThread.h"
#include "inputs_fixture.h"
#include "push_fixture.h"

namespace main_test {

namespace hl = plat::headless;
using inputs_test::Notice;
using zytrade::BoxAnswerer;
using zytrade::PumpUntil;

// The main program's window: a popup keeping the sys_shutdown and open_trade it gets.
class ProgramWnd : public CWnd {
 public:
  std::vector<Notice> seen;
  std::vector<Notice> Of(UINT msg) const { return inputs_test::NoticesOf(seen, msg); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == global_msg::sys_shutdown || message == global_msg::open_trade || message == ::splitter_init)
      seen.push_back({message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The text of a confirmation dialog's message.
inline std::string ConfirmText(HWND box) {
  auto* dlg = dynamic_cast<CConfirmDlg*>(CWnd::FromHandlePermanent(box));
  return dlg ? dlg->GetTextWnd().GetText() : BoxAnswerer::Text(box);
}

// The static text of a message box (the longest static child).
inline std::string BoxText(HWND box) {
  std::string best;
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassNameA(c, cls, sizeof cls);
    if (_stricmp(cls, "Static") != 0) continue;
    std::string t = BoxAnswerer::Text(c);
    if (t.size() > best.size()) best = t;
  }
  return best;
}

// One shown box or dialog of the run: caption and text.
struct Shown {
  std::string caption, text;
};

class MainFolder : public zytrade::PushFolder {
 protected:
  void SetUp() override {
    PushFolder::SetUp();
    hl::set_screen_size(1920, 1080);
    ZYNS::RegisterGlobalMessages();
    ZYNS::dui_mgr.Init();  // button_click, as the control library's start-up
    global_func::RegisterGlobalMsg();
    ZYNS::ui_setting_mgr.SetStyleTheme(1);
    ZYNS::gdi_mgr.Clear();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    static const bool menus = ZYNS::menu_data_mgr.Init() == 1 && (ZYNS::menu_mgr.Init(), true);  // once a process
    ASSERT_TRUE(menus);
    gLanguageMgr.LoadTexts();
    inputs_test::LoadReferenceData();
    gInstMgr.Clear();  // the same instruments with their quantities per hand
    gInstMgr.ParseTable(zytrade::Table(
        {"prod_code", "prod_name", "variety_type", "variety_id", "tick", "active_flag", "market_id", "measure_unit"},
        {{"Au(T+D)", "黄金延期", "1", "Au9999", "0.01", "1", "02", "1000"},
         {"Ag(T+D)", "白银延期", "3", "Ag99.9", "1", "1", "02", "1000"},
         {"mAu(T+D)", "迷你黄金", "1", "Au9999", "0.01", "1", "02", "100"},
         {"Au99.99", "黄金现货", "1", "Au9999", "0.01", "1", "00", "1000"},
         {"NYAuTN06", "纽约金", "1", "Au9999", "0.01", "1", "02", "1000"}}));
    WriteFile("Setting/VAVOptional.ini",
              "[info]\r\nAllColumnIDs=Au(T+D)\xA1\xC4" "Au99.99\xA1\xC4" "Ag(T+D)\xA1\xC4\r\n"
              "UserColumnIndexs=0\xA1\xC4" "1\xA1\xC4" "2\xA1\xC4\r\n");
    gSelInstMgr.Reload();
    ASSERT_TRUE(program.CreateEx(0, nullptr, "交易客户端", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 800, nullptr, nullptr));
    ZYNS::SetMainWindow(program.m_hWnd);
    ASSERT_TRUE(pane.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1200, 760,
                              program.m_hWnd, nullptr));
    SetForegroundWindow(program.m_hWnd);
  }
  void TearDown() override {
    DestroyTradeMain();
    StopThreads();
    pane.DestroyWindow();
    program.DestroyWindow();
    ZYNS::SetMainWindow(nullptr);
    hl::pump();
    gPreOrderMgr.Clear();
    gOrderQuery.Clear();
    gSelInstMgr.Clear();
    gInstMgr.Clear();
    gCodeTableMgr.Clear();
    gVarietyMgr.Clear();
    hl::set_screen_size(1920, 1080);
    PushFolder::TearDown();
  }
  // The threads the trade main window starts, stopped as the module's release does.
  static void StopThreads() {
    gBroadcastComm.Unregist();
    gConnectStateMgr.Clear();
    gBroadcastReciver.Clear();
    gDelayReqHandler.Stop();
    gWorkThreadHandler.Stop();
    PumpUntil([] { return true; });
    gConnectStateMgr.HandleConnectStateChange("0");
  }
  // config.ini pointing at the trading peer (and the push peer's port, 1 when none: refused),
  // then the demo user's login through the request handler and the user folder.
  void LogIn(zytest::Peer& trade, int pushPort = 1, const std::string& info = "") {
    Session("127.0.0.1:" + std::to_string(pushPort),
            "trade_svr=http://127.0.0.1:" + std::to_string(trade.port()) + "/\r\n" + info);
    ReqU80101 req;
    req.user_id = zytrade::kUser;
    req.user_pwd = "123456";
    RspU80101 rsp;
    ASSERT_EQ(gTradeHandler.Login(req, rsp, 3), 0);
    gTradeContext.SetLoginAnswer(rsp);
    gTradeContext.SetLoginId(zytrade::kUser);
    gHttpComm.InitHead();
    gTradeHandler.InitAfterLogin();
    ASSERT_TRUE(gSettingMgr.SetUserFolder(zytrade::kUser));
  }
  CTradeMainDlg* Open() {
    HWND wnd = CreateTradeMain(pane.m_hWnd);
    EXPECT_NE(wnd, nullptr);
    hl::pump();
    return GetTradeMainDlg();
  }
  CTradeDlg* OrderEntry() {
    CTradeMainDlg* main = GetTradeMainDlg();
    return main ? dynamic_cast<CTradeDlg*>(main->GetChildWnd(3)) : nullptr;
  }
  std::string UserCfg() const { return gSettingMgr.GetUserCfgFile(); }
  static int UserInt(const char* section, const char* key) {
    return ::GetPrivateProfileIntA(section, key, -1, gSettingMgr.GetUserCfgFile().c_str());
  }
  static std::string ShotsDir() { return inputs_test::ShotsDir(); }

  ProgramWnd program;
  CWnd pane;
};

}  // namespace main_test
