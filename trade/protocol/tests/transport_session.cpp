// Settings manager and session context: defaults and limits, the push servers, the user
// folder, the write test, the session data and the main-window messaging and message boxes.
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "GlobalMsg.h"
#include "IniFile.h"
#include "LanguageMgr.h"
#include "LoginTrans.h"
#include "scribex.h"
#include "trade_fixture.h"

namespace {

using zytrade::BoxAnswerer;
using zytrade::TradeFolder;
namespace fs = std::filesystem;

class Settings : public TradeFolder {};

// Values below a limit are raised to it instead of being refused: time_out 2 becomes 5,
// ModifyOrderDelay 100 becomes 200, and OrderFlowTimer -3 becomes 1.
TEST_F(Settings, LimitsTable) {
  Configure(
      "time_out=2\r\nquery_delay=1\r\nQueryOrderMatchCount=0\r\nModifyOrderDelay=100\r\nCheckTradePrice=2\r\n"
      "print=0\r\nOrderFlowTimer=-3\r\nQueryOrderMatchDelay=0\r\nShowOffLine=1\r\n");
  EXPECT_EQ(gSettingMgr.GetTimeOut(), 5);
  EXPECT_EQ(gSettingMgr.GetQueryDelay(), 5);
  EXPECT_EQ(gSettingMgr.GetQueryOrderMatchCount(), 1);
  EXPECT_EQ(gSettingMgr.GetModifyOrderDelay(), 200);
  // Only the exact value 1 is shown to switch the price check on; 2 leaves it off.
  EXPECT_FALSE(gSettingMgr.IsCheckTradePrice());
  EXPECT_TRUE(gSettingMgr.IsPrint(0));
  EXPECT_FALSE(gSettingMgr.IsPrint(1));
  EXPECT_EQ(gSettingMgr.GetOrderFlowTimer(), 1);
  EXPECT_EQ(gSettingMgr.GetQueryOrderMatchDelay(), 1);
  EXPECT_TRUE(gSettingMgr.IsShowOffLine());
  // The limited time-out, not the raw 2 from the file, must also reach the HTTP layer.
  EXPECT_EQ(gHttpComm.GetTimeout(), 5);

  // print is a set of bits. 11 is 1 + 2 + 8, so IsPrint holds for 1, 2 and 8 but not for 4.
  // IsPrint(0) asks for no bits at all and holds only when the setting is 0.
  Configure("time_out=9\r\nprint=11\r\nCheckTradePrice=1\r\n");
  EXPECT_EQ(gSettingMgr.GetTimeOut(), 9);
  EXPECT_TRUE(gSettingMgr.IsPrint(1));
  EXPECT_TRUE(gSettingMgr.IsPrint(2));
  EXPECT_FALSE(gSettingMgr.IsPrint(4));
  EXPECT_TRUE(gSettingMgr.IsPrint(8));
  EXPECT_FALSE(gSettingMgr.IsPrint(0));
  EXPECT_TRUE(gSettingMgr.IsCheckTradePrice());
}

TEST_F(Settings, DefaultsWithoutFiles) {
  // Both files go, so every value checked below is a built-in default.
  fs::remove(dir / "Setting/config.ini");
  fs::remove(dir / "Setting/config_user.ini");
  sxl::Capture cap;
  std::string text;
  {
    // The message box blocks Init, so the answerer has to be in place before the call. The inner
    // scope ends it before the results are checked.
    BoxAnswerer answer([&](HWND box) {
      // 0xFFFF is the id of the text control in a standard message box.
      text = BoxAnswerer::Text(GetDlgItem(box, 0xFFFF));
      plat::headless::press(VK_RETURN);
      return true;
    });
    EXPECT_TRUE(gSettingMgr.Init());  // no push server: logged and shown, start-up goes on
  }
  EXPECT_EQ(text, "读取交易广播服务失败");
  EXPECT_EQ(cap.count("读取交易广播服务失败,broadcast_svr[]", "sys"), 1);
  EXPECT_TRUE(gSettingMgr.GetServers().empty());
  ZYNS::ST_SERVER_INFO none;
  EXPECT_FALSE(gSettingMgr.GetBroadcastSvr(none));
  EXPECT_EQ(gSettingMgr.GetTimeOut(), 5);
  EXPECT_TRUE(gSettingMgr.IsPrint(1));
  EXPECT_EQ(gSettingMgr.GetModifyOrderDelay(), 5000);
  EXPECT_EQ(gSettingMgr.GetQueryOrderMatchCount(), 20);
  EXPECT_TRUE(gSettingMgr.GetTradeSvr().empty());
  EXPECT_EQ(gSettingMgr.GetSystemInt("MatchFlash"), 1);
  EXPECT_EQ(gSettingMgr.GetSystemInt("PartMatchTime"), 2);
  EXPECT_FALSE(gSettingMgr.IsSystemFlag("QtLoadAllInst"));
  EXPECT_EQ(gSettingMgr.GetSystemText("TipsAndFeedBackBeforeDealTime"), "");
}

TEST_F(Settings, ServerList) {
  std::vector<ZYNS::ST_SERVER_INFO> list;
  // Only the first entry is well formed. The others have no port, an empty port, an address of 16
  // characters, or a second colon, and each is dropped without affecting the rest of the list.
  global_func::ParseServerList("10.0.0.1:7001,10.0.0.2,10.0.0.3:,1234567890123456:1,10.0.0.4:7:8", list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_STREQ(list[0].ip, "10.0.0.1");
  EXPECT_EQ(list[0].port, 7001);

  Configure("broadcast_svr=10.0.0.9:7009\r\n");  // a later key of the same name is ignored
  ASSERT_EQ(gSettingMgr.GetServers().size(), 1u);
  // With a single server, a random pick and every step to the next one land on index 0 again.
  gSettingMgr.SelRandomSvr();
  ZYNS::ST_SERVER_INFO s;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(gSettingMgr.GetBroadcastSvr(s));
    EXPECT_STREQ(s.ip, "127.0.0.1");
    gSettingMgr.SelNextSvrInfo();
  }
  EXPECT_EQ(gSettingMgr.GetCurSvrIndex(), 0);

  // Saving writes cur_svr only when the index differs from the one that was loaded, so nothing is
  // added to the file here.
  gSettingMgr.SaveCurSvr();
  EXPECT_EQ(ReadFile("Setting/config.ini").find("cur_svr"), std::string::npos);  // index unchanged: 0
  // An index beyond the list is kept as read and yields no server. Stepping on from 3 in a list of
  // one gives 0, which now differs from the loaded index and is therefore written.
  Configure("cur_svr=3\r\n");
  EXPECT_EQ(gSettingMgr.GetCurSvrIndex(), 3);
  EXPECT_FALSE(gSettingMgr.GetBroadcastSvr(s));
  gSettingMgr.SelNextSvrInfo();
  gSettingMgr.SaveCurSvr();
  ZYNS::CIniFile ini(gSettingMgr.GetSysCfgFile().c_str());
  // The fallback of -1 separates a stored 0 from a missing key.
  EXPECT_EQ(ini.GetIniInt("info", "cur_svr", -1), 0);
}

TEST_F(Settings, ShippedConfigReadsItsAddressesAndKey) {
  ASSERT_TRUE(gSettingMgr.Init());
  // rfind with position 0 is a prefix test, which leaves the port number open.
  EXPECT_EQ(gSettingMgr.GetTradeSvr().rfind("https://127.0.0.1:", 0), 0u) << gSettingMgr.GetTradeSvr();
  EXPECT_EQ(gSettingMgr.GetCheckKey(), zytrade::kDemoKey);
  EXPECT_FALSE(gSettingMgr.GetCAFile().empty());
  ASSERT_EQ(gSettingMgr.GetServers().size(), 1u);
  EXPECT_STREQ(gSettingMgr.GetServers()[0].ip, "127.0.0.1");
  EXPECT_TRUE(gSettingMgr.GetTradeRoute().empty());
}

TEST_F(Settings, UserFolder) {
  Configure("");
  // config_user.ini is the source for a new user's file: the 7 written here is read back once the
  // user folder has been made.
  WriteFile("Setting/config_user.ini", "[system]\r\nPartMatchTime=7\r\n");
  ASSERT_TRUE(gSettingMgr.SetUserFolder("0100000001"));
  EXPECT_TRUE(fs::exists(dir / "Setting/user/0100000001/user_config.ini"));
  EXPECT_EQ(gSettingMgr.GetSystemInt("PartMatchTime"), 7);
  EXPECT_TRUE(gSettingMgr.IsStopPLDys());
  // an existing user file is kept
  WriteFile("Setting/user/0100000001/user_config.ini", "[system]\r\nPartMatchTime=9\r\n");
  ASSERT_TRUE(gSettingMgr.SetUserFolder("0100000001"));
  EXPECT_EQ(gSettingMgr.GetSystemInt("PartMatchTime"), 9);
  // a GBK name whose trail byte is a backslash is one component
  EXPECT_TRUE(gSettingMgr.SetUserFolder("\xD5\x5C"));

  gLanguageMgr.SystemTitle = "交易系统";
  // Each of these names could leave the user directory or is not valid as a folder name. Each must
  // return false after exactly one error box.
  for (const char* bad : {"..", ".", "a\\b", "c:", "x/y", "", "a*"}) {
    int boxes = 0;
    BoxAnswerer answer([&](HWND box) {
      EXPECT_NE(BoxAnswerer::Text(GetDlgItem(box, 0xFFFF)).find("创建用户配置目录失败!"), std::string::npos);
      ++boxes;
      plat::headless::press(VK_RETURN);
      return true;
    });
    EXPECT_FALSE(gSettingMgr.SetUserFolder(bad)) << bad;
    EXPECT_EQ(boxes, 1) << bad;
  }
  EXPECT_FALSE(fs::exists(dir / "Setting/b"));
  // The refused names change nothing: the path still points at the last folder that was accepted.
  EXPECT_NE(gSettingMgr.GetUserCfgFile().find("\xD5\x5C\\user_config.ini"), std::string::npos);
}

TEST_F(Settings, WriteTest) {
  Configure("");
  // A file left over from earlier must not make the test fail, and it is gone afterwards.
  WriteFile("testCreate.ini", "left over");
  EXPECT_TRUE(gSettingMgr.CheckConfigWritable(gSettingMgr.GetSettingFile("..\\testCreate.ini")));
  EXPECT_TRUE(gSettingMgr.IsConfigWritable());
  EXPECT_FALSE(fs::exists(dir / "testCreate.ini"));

  // The parent folder does not exist, so the file cannot be created and the user is asked whether
  // to go on.
  const std::string unwritable = gSettingMgr.GetSettingFile("missing\\folder\\testCreate.ini");
  for (int answerId : {IDNO, IDYES}) {
    std::string caption;
    BoxAnswerer answer([&](HWND box) {
      caption = BoxAnswerer::Text(box);
      BoxAnswerer::Click(box, answerId);
      return true;
    });
    // The answer decides the result: No gives false and Yes gives true. Yes only lets the program
    // continue, and IsConfigWritable still reports false.
    EXPECT_EQ(gSettingMgr.CheckConfigWritable(unwritable), answerId == IDYES);
    EXPECT_EQ(caption, "警告");
    if (answerId == IDYES) {
      EXPECT_FALSE(gSettingMgr.IsConfigWritable());
    }
  }
}

class Session : public TradeFolder {};

TEST_F(Session, DataAndReset) {
  Configure("bank_no=0123\r\nbranch_id=B777\r\n");
  EXPECT_EQ(gTradeContext.GetBankNo(), "0123");
  EXPECT_EQ(gTradeContext.GetBranchId(), "B777");
  RspU80101 rsp;
  rsp.session_id = "S";
  rsp.uid = "U";
  rsp.user_id = "0101";
  rsp.branch_id = "B1";
  rsp.area_code = "spd";
  // The count arrives as text with two decimals, the form the JSON reader gives numbers, and must
  // convert to 3.
  rsp.no_affirm_rpt_num = "3.00";
  rsp.fund_url = "f";
  CResultNode row;
  row.AddValue("t");
  rsp.alm_take_man_list.AddChild(row);
  gTradeContext.SetLoginAnswer(rsp);
  gTradeContext.SetLoginId("0101");
  gTradeContext.SetPwdDigest("d");
  gTradeContext.SetCurInst(InsInfo("Au(T+D)"));
  EXPECT_TRUE(gTradeContext.IsSpdCust());
  EXPECT_TRUE(gTradeContext.IsUserIdZeroPrefixed());
  EXPECT_EQ(gTradeContext.GetNoAffirmRptNum(), 3);
  EXPECT_EQ(gTradeContext.GetTakeManList().GetChildCount(), 1);
  // Reset clears the login data, including the branch id that first came from the configuration,
  // but keeps the bank number. Area code and fund address survive too, so code running after a
  // reset can still see the previous user's values.
  gTradeContext.Reset();
  EXPECT_EQ(gTradeContext.GetBankNo(), "0123");
  for (const std::string& s : {gTradeContext.GetSessionId(), gTradeContext.GetUid(), gTradeContext.GetUserId(),
                               gTradeContext.GetBranchId(), gTradeContext.GetLoginId(), gTradeContext.GetPwdDigest()})
    EXPECT_EQ(s, "");
  EXPECT_EQ(gTradeContext.GetNoAffirmRptNum(), 0);
  EXPECT_TRUE(gTradeContext.GetCurInst().strCode.empty());
  EXPECT_EQ(gTradeContext.GetTakeManList().GetItemCount(), 0);
  EXPECT_EQ(gTradeContext.GetAreaCode(), "spd");  // kept by Reset
  EXPECT_EQ(gTradeContext.GetFundUrl(), "f");
  // The area code is compared with case: "spd" marks the customer, "SPD" does not.
  rsp.area_code = "SPD";
  gTradeContext.SetLoginAnswer(rsp);
  EXPECT_FALSE(gTradeContext.IsSpdCust());
  EXPECT_TRUE(gTradeContext.IsShowLastLogin());
  EXPECT_TRUE(gTradeContext.IsManualTransfer());
}

// A recording main window.
struct MainWindow {
  // The handler owns what it receives and deletes both the text and the record, so a sender must
  // not touch either after a successful send. The checks against 0 matter because the ids are 0
  // until they are registered, and WM_NULL would match them.
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == global_msg::main_thread_msg && m != 0) {
      MainThreadMsg* rec = reinterpret_cast<MainThreadMsg*>(wp);
      std::string* text = static_cast<std::string*>(rec->pData);
      Texts().push_back(*text);
      delete text;
      delete rec;
      return 0;
    }
    // Answering 0 here is what makes GetTradeChildWnd return null in the test below.
    if (m == global_msg::get_trade_childwnd && m != 0) return 0;
    return DefWindowProcA(h, m, wp, lp);
  }
  // The list is shared by all instances and outlives them, so a test clears it before counting.
  static std::vector<std::string>& Texts() {
    static std::vector<std::string> t;
    return t;
  }
  // Publishes the window through hLoginWnd, which the messaging code uses as its target.
  // Registering the class again in a later test fails, but the first registration still serves
  // CreateWindowExA.
  MainWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "TradeTestMain";
    RegisterClassA(&wc);
    hwnd = CreateWindowExA(0, "TradeTestMain", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 200, 800, 600,
                           nullptr, nullptr, nullptr, nullptr);
    hLoginWnd = hwnd;
  }
  ~MainWindow() {
    // Cleared before the window is destroyed, so nothing can be sent to a dead handle.
    hLoginWnd = nullptr;
    DestroyWindow(hwnd);
  }
  HWND hwnd;
};

TEST_F(Session, SendMainThreadMsgWaitsForTheHandler) {
  // The ids must be registered first, otherwise Proc would not recognise the message.
  global_func::RegisterGlobalMsg();
  MainWindow main;
  MainWindow::Texts().clear();
  std::atomic<int> done{0};
  // The sends come from a second thread, and each blocks until the main thread has run the
  // handler. That is why the list already holds i + 1 texts when the call returns.
  std::thread worker([&] {
    for (int i = 0; i < 5; ++i) {
      global_func::SendMainThreadMsg(0, new std::string("packet " + std::to_string(i)));
      // the send returned: the handler has run for this packet
      EXPECT_EQ(static_cast<int>(MainWindow::Texts().size()), i + 1);
    }
    done = 1;
  });
  MSG msg;
  while (!done) {
    // PeekMessage also delivers sends waiting from other threads, even when it finds no posted
    // message. Without this loop the worker would block for good. The wait is limited to 20 ms so
    // that a change of done is noticed.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    else MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  worker.join();
  ASSERT_EQ(MainWindow::Texts().size(), 5u);
  EXPECT_EQ(MainWindow::Texts()[4], "packet 4");
  EXPECT_EQ(gTradeContext.GetTradeChildWnd(7), nullptr);
}

TEST_F(Session, SendMainThreadMsgWithoutWindowFreesTheRecord) {
  hLoginWnd = nullptr;
  // With no window there is no handler to take ownership, so the function itself must free the
  // record and its text.
  global_func::SendMainThreadMsg(0, new std::string("lost"));  // ASan checks the leak
  EXPECT_FALSE(gTradeContext.PostMsgToMain(WM_USER, 0, 0));
}

TEST_F(Session, MessageBoxCentredWithTextsByLanguage) {
  MainWindow main;
  RECT mr;
  GetWindowRect(main.hwnd, &mr);
  // Language 0 gives Chinese button texts and language 1 English ones.
  for (int lang : {0, 1}) {
    ZYNS::ui_setting_mgr.SetLanguageType(lang);
    gLanguageMgr.SystemTitle = "交易系统";
    std::string okText, caption;
    POINT centre = {};
    BoxAnswerer answer([&](HWND box) {
      RECT r;
      GetWindowRect(box, &r);
      centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      okText = BoxAnswerer::Text(GetDlgItem(box, IDOK));
      caption = BoxAnswerer::Text(box);
      plat::headless::press(VK_RETURN);
      return true;
    });
    // A null caption falls back to SystemTitle.
    EXPECT_EQ(gTradeContext.MessageBox("会话提示", nullptr), IDOK);
    EXPECT_EQ(okText, lang == 0 ? "确定" : "OK");
    EXPECT_EQ(caption, "交易系统");
    // The window starts at 300,200 and measures 800 by 600, so its centre is 700,500. One pixel is
    // allowed for the rounding of the halves.
    EXPECT_NEAR(centre.x, (mr.left + mr.right) / 2, 1);
    EXPECT_NEAR(centre.y, (mr.top + mr.bottom) / 2, 1);
  }
  // The language is global state. The Yes/No texts below depend on it, and so would later tests.
  ZYNS::ui_setting_mgr.SetLanguageType(0);
  std::string yes, no;
  BoxAnswerer answer([&](HWND box) {
    yes = BoxAnswerer::Text(GetDlgItem(box, IDYES));
    no = BoxAnswerer::Text(GetDlgItem(box, IDNO));
    BoxAnswerer::Click(box, IDNO);
    return true;
  });
  EXPECT_EQ(gTradeContext.MessageBoxEx("继续？", "提示", main.hwnd, MB_YESNO), IDNO);
  EXPECT_EQ(yes, "是");
  EXPECT_EQ(no, "否");
}

}  // namespace
