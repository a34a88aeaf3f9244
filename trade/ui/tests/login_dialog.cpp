// The login window against the trading-server peer: shown at the background's size, a login
// with the typed id, password and picture code, the session it prepares, the last-login box,
// the short-cut keys afterwards; the checks in their order; the guest entry.
#include "login_fixture.h"

CWinApp g_loginApp;

namespace zytrade {
namespace {

TEST_F(LoginFolder, IdFormsTable) {
  Configure("ShowOffLine=0\r\n");
  CLoginDlg dlg(nullptr);
  ASSERT_TRUE(dlg.Create(CLoginDlg::IDD, nullptr));
  const struct {
    const char* id;
    const char* type;
  } cases[] = {
      {"0100000001", "1"},         {"13800000000", "3"},  {"1380000000a", ""}, {"110101199001011237", "4"},
      {"110101199001011234", ""},  {"110101900101123", "4"}, {"123", ""},    {"", ""},
      {"\xA3\xB1\xA3\xB3\xA3\xB8\xA3\xB0\xA3\xB0", ""},  // full-width digits
  };
  for (const auto& c : cases) {
    dlg.GetUserEdit().SetWindowTextA(c.id);
    EXPECT_EQ(dlg.GetLoginTypeID(), c.type) << c.id;
  }
  RspU80101 rsp;
  EXPECT_TRUE(dlg.GetLastLoginTips(rsp).IsEmpty());
  rsp.last_login_date = "20261216";
  EXPECT_TRUE(dlg.GetLastLoginTips(rsp).IsEmpty());  // no address
  rsp.last_lan_ip = "10.0.0.8";
  rsp.last_login_time = "150102";
  EXPECT_EQ(std::string(dlg.GetLastLoginTips(rsp)), "上次登录时间：20261216 150102\n上次登录IP地址：10.0.0.8\n");
  rsp.exist_login = "1";
  EXPECT_NE(std::string(dlg.GetLastLoginTips(rsp)).find("您已有一个相同的用户登陆！"), std::string::npos);
  EXPECT_FALSE(dlg.GetItem(CLoginDlg::BOX_OFFLINE)->IsShow());
  EXPECT_FALSE(dlg.GetItem(CLoginDlg::BOX_CERT)->IsShow());
  dlg.DestroyWindow();
}

TEST_F(LoginFolder, LogsInAgainstThePeer) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer, "is_down_para=1\r\nShowOffLine=0\r\n");
  std::string lastLogin, shot = ShotsDir() + "/login_window.png";
  RECT shown{};
  auto steps = FillSteps("13800000000", "123456");
  steps.insert(steps.begin() + 1, [&] {
    GetWindowRect(hLoginWnd, &shown);
    hl::capture_window(hLoginWnd, shot);
    return true;
  });
  steps.push_back(ClickStep(CLoginDlg::BTN_LOGIN));
  steps.push_back(AnswerStep(&lastLogin));
  int result = -1;
  {
    Driver d(steps);
    result = ShowLoginDlg();
  }
  EXPECT_EQ(result, CLoginDlg::RESULT_LOGIN);
  EXPECT_EQ(hLoginWnd, nullptr);
  // The window had the background picture's size.
  const ZYNS::CImageProperty* bg = ZYNS::gdi_mgr.GetImageProperty(26);
  ASSERT_NE(bg, nullptr);
  BITMAP bm{};
  GetObjectA(bg->GetBitmap(), sizeof bm, &bm);
  EXPECT_EQ(shown.right - shown.left, bm.bmWidth);
  EXPECT_EQ(shown.bottom - shown.top, bm.bmHeight);

  std::vector<Record> recs = WaitRecords(peer, 2);
  ASSERT_GE(recs.size(), 2u);
  EXPECT_EQ(recs[0].exch_code, "U80101");
  EXPECT_EQ(BodyMember(recs[0], "user_id"), "13800000000");
  EXPECT_EQ(BodyMember(recs[0], "user_id_type"), "3");
  EXPECT_EQ(BodyMember(recs[0], "user_pwd"), MD5::ToMD5("123456", 6));
  EXPECT_EQ(recs[1].exch_code, "100101");  // then the download
  EXPECT_NE(ReadFile("Setting/config_user.ini").find("UserName=13800000000"), std::string::npos);
  EXPECT_EQ(ReadFile("Setting/config_user.ini").find("123456"), std::string::npos);
  EXPECT_NE(lastLogin.find("20261216 150102"), std::string::npos) << lastLogin;
  EXPECT_NE(lastLogin.find("10.0.0.8"), std::string::npos) << lastLogin;
  EXPECT_EQ(gTradeContext.GetLoginId(), "13800000000");
  EXPECT_FALSE(gLanguageMgr.BSFlagBuy.empty());

  EXPECT_TRUE(gShortCutMgr.IsHooked());  // the short-cut keys are on (login_shortcut.cpp drives them)
  int action = 0;
  EXPECT_TRUE(gShortCutMgr.GetAction(action, VK_F5));
  EXPECT_EQ(action, 7);
}

}  // namespace
}  // namespace zytrade

namespace zytrade {
namespace {

TEST_F(LoginFolder, GuestEntrySendsNothing) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer, "ShowOffLine=0\r\n");
  int result = -1;
  {
    Driver d({[] { return hLoginWnd && IsWindowVisible(hLoginWnd); },
              [] {
                ClickItem(CLoginDlg::BTN_GUEST);
                return true;
              }});
    result = ShowLoginDlg();
  }
  EXPECT_EQ(result, CLoginDlg::RESULT_GUEST);
  EXPECT_TRUE(Records(peer).empty());
}

}  // namespace
}  // namespace zytrade

namespace zytrade {
namespace {

TEST_F(LoginFolder, WrongCodeWarnsAndDrawsANewOne) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer, "ShowOffLine=0\r\n");
  std::string warning, firstCode, secondCode, entry = "x";
  auto steps = FillSteps("13800000000", "123456");
  steps.pop_back();
  steps.push_back([&] {
    firstCode = Dlg()->GetCodeImage().GetVerCode().GetString();
    TypeInto(Dlg()->GetCodeEdit(), firstCode == "0000" ? "1111" : "0000");
    return true;
  });
  steps.push_back(ClickStep(CLoginDlg::BTN_LOGIN));
  steps.push_back(AnswerStep(&warning));
  steps.push_back([&] {
    if (OtherBox()) return false;
    secondCode = Dlg()->GetCodeImage().GetVerCode().GetString();
    CString text;
    Dlg()->GetCodeEdit().GetWindowTextA(text);
    entry = text.GetString();
    Dlg()->PostMessage(WM_COMMAND, IDCANCEL, 0);
    return true;
  });
  int result = -1;
  {
    Driver d(steps);
    result = ShowLoginDlg();
  }
  EXPECT_EQ(result, CLoginDlg::RESULT_CANCEL);
  EXPECT_FALSE(warning.empty());
  EXPECT_EQ(secondCode.size(), 4u);
  EXPECT_TRUE(entry.empty());
  EXPECT_TRUE(Records(peer).empty());  // nothing was sent
}

}  // namespace
}  // namespace zytrade

namespace zytrade {
namespace {

// The server refuses the login: the handler's failure box carries the server's message, the window
// stays open with a new picture code, nothing is downloaded and no id is kept.
TEST_F(LoginFolder, RefusedLoginKeepsTheWindowOpen) {
  zytest::Peer peer("trade_server.py", {"code:ZY1001"});
  ConfigurePeer(peer, "ShowOffLine=0\r\n");
  std::string caption, text, firstCode, secondCode;
  bool stillShown = false;
  auto steps = FillSteps("13800000000", "123456");
  steps.push_back([&] {
    firstCode = Dlg()->GetCodeImage().GetVerCode().GetString();
    ClickItem(CLoginDlg::BTN_LOGIN);
    return true;
  });
  steps.push_back(AnswerStep(&text, &caption));
  steps.push_back([&] {
    if (OtherBox()) return false;
    stillShown = hLoginWnd && IsWindowVisible(hLoginWnd);
    secondCode = Dlg()->GetCodeImage().GetVerCode().GetString();
    Dlg()->PostMessage(WM_COMMAND, IDCANCEL, 0);
    return true;
  });
  int result = -1;
  {
    Driver d(steps);
    result = ShowLoginDlg();
  }
  EXPECT_EQ(result, CLoginDlg::RESULT_CANCEL);
  EXPECT_TRUE(stillShown);
  EXPECT_NE(caption.find("失败"), std::string::npos) << caption;
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(secondCode.size(), 4u);
  std::vector<Record> recs = WaitRecords(peer, 1);
  ASSERT_EQ(recs.size(), 1u);  // the login only, no download
  EXPECT_EQ(recs[0].exch_code, "U80101");
  EXPECT_TRUE(gTradeContext.GetLoginId().empty());
  EXPECT_EQ(ReadFile("Setting/config_user.ini").find("UserName=13800000000"), std::string::npos);
}

}  // namespace
}  // namespace zytrade

namespace zytrade {
namespace {

// The checks of the password change in their order: each failure names its rule in a warning box.
TEST_F(LoginFolder, PasswordChangeChecks) {
  Configure("ShowOffLine=0\r\n");
  gLanguageMgr.LoadTexts();
  CModifyPwdDlg dlg(CModifyPwdDlg::KIND_LOGIN, nullptr, 0);
  ASSERT_TRUE(dlg.Create(CModifyPwdDlg::IDD, nullptr));
  dlg.ShowWindow(SW_SHOW);
  char title[64] = {};
  GetWindowTextA(dlg.m_hWnd, title, sizeof title);
  EXPECT_STREQ(title, "登录密码修改");
  dlg.GetOldEdit().SetText("abc123");
  hl::pump();
  hl::capture_window(dlg.m_hWnd, ShotsDir() + "/login_modifypwd.png");
  struct Case {
    const char *oldPwd, *newPwd, *confirm;
    bool passes;
    const char* message;  // part of the warning
  } cases[] = {
      {"abc123", "abc123", "abc123", false, "新密码不能和旧的密码相同"},
      {"abc123", "abc124", "ABC124", false, "两次输入的密码不一致"},
      {"abc123", "abcdef", "abcdef", false, "请输入6-16位字母数字组合密码！"},
      {"abc123", "123456", "123456", false, "请输入6-16位字母数字组合密码！"},
      {"abc123", "a1b2c", "a1b2c", false, "请输入6-16位字母数字组合密码！"},
      {"abc123", "a1b2c3d4e5f6g7h8i", "a1b2c3d4e5f6g7h8i", true, nullptr},  // the edits keep 16
      {"abc123", "a1b2 c3", "a1b2 c3", false, "请输入6-16位字母数字组合密码！"},
      {"abc123", "a1b2c3", "a1b2c3", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newPwd);
    dlg.GetOldEdit().SetText(c.oldPwd);
    dlg.GetNewEdit().SetText(c.newPwd);
    dlg.GetConfirmEdit().SetText(c.confirm);
    std::string text;
    bool ok = false;
    {
      Driver d({AnswerBesides(dlg.m_hWnd, &text)});
      ok = dlg.CheckInput();
    }
    EXPECT_EQ(ok, c.passes);
    std::string kept;
    dlg.GetNewEdit().GetText(kept);
    EXPECT_LE(kept.size(), 16u);
    if (c.message) {
      EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
  }
  dlg.DestroyWindow();
}

// A refused fund-password change keeps the typed texts; a done one empties them and leaves the
// login digest alone.
TEST_F(LoginFolder, FundPasswordChange) {
  zytest::Peer peer("trade_server.py", {"code:ZY1001", "next", "fixture"});
  ConfigurePeer(peer, "ShowOffLine=0\r\n");
  gLanguageMgr.LoadTexts();
  gTradeContext.SetPwdDigest("kept");
  CModifyPwdDlg dlg(CModifyPwdDlg::KIND_FUND, nullptr, 5);
  ASSERT_TRUE(dlg.Create(CModifyPwdDlg::IDD, nullptr));
  dlg.ShowWindow(SW_SHOW);
  char title[64] = {};
  GetWindowTextA(dlg.m_hWnd, title, sizeof title);
  EXPECT_STREQ(title, "资金密码修改");
  std::vector<std::string> boxes;
  auto press = [&] {
    std::string text;
    {
      Driver d({AnswerBesides(dlg.m_hWnd, &text)});
      dlg.SendMessage(WM_COMMAND, IDOK, 0);
    }
    if (!text.empty()) boxes.push_back(text);
  };
  dlg.GetOldEdit().SetText("abc123");
  dlg.GetNewEdit().SetText("xyz789");
  dlg.GetConfirmEdit().SetText("xyz789");
  press();
  EXPECT_GE(gTipsHandler.GetCount(), 1);  // the refusal
  std::string kept;
  dlg.GetNewEdit().GetText(kept);
  EXPECT_EQ(kept, "xyz789");
  press();
  dlg.GetNewEdit().GetText(kept);
  EXPECT_EQ(kept, "");
  // the request API's failure tip goes to the tips handler; the success box is the dialog's
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("修改密码成功"), std::string::npos) << boxes[0];
  EXPECT_EQ(gTradeContext.GetPwdDigest(), "kept");
  std::vector<Record> recs = WaitRecords(peer, 2);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[1].exch_code, "202201");
  EXPECT_NE(BodyMember(recs[1], "fund_pwd"), "xyz789");  // encoded by the request API
  dlg.DestroyWindow();
}

// The server asks for a new password: the login opens the password change, sends it, keeps the
// new digest for the lock screen and then downloads and finishes.
TEST_F(LoginFolder, RequiredChangeGoesThroughThePasswordDialog) {
  const std::string answer =
      "body:{\"rsp_code\":\"ZY0000\",\"rsp_msg\":\"ok\",\"data\":{\"uid\":\"U1001\",\"session_id\":\"S-1\","
      "\"user_id\":\"0100000001\",\"need_change_pwd\":\"1\",\"first_login\":\"0\",\"exist_login\":\"0\","
      "\"m_sys_stat\":\"1\",\"b_sys_stat\":2,\"exch_date\":\"20261217\",\"sys_date\":\"20261217\"}}";
  zytest::Peer peer("trade_server.py", {answer, "next", "fixture"});
  ConfigurePeer(peer, "ShowOffLine=0\r\n");
  std::vector<std::string> boxes;
  HWND pwdDlg = nullptr;
  auto steps = FillSteps("13800000000", "abc123");
  steps.push_back(ClickStep(CLoginDlg::BTN_LOGIN));
  auto answerBox = [&] {
    HWND box = BoxBesides(pwdDlg);
    if (!box) return false;
    char t[64] = {};
    GetWindowTextA(box, t, sizeof t);
    if (std::string(t) == "登录密码修改") return false;  // the password dialog itself
    boxes.push_back(BoxText(box));
    hl::press(VK_RETURN);
    return true;
  };
  steps.push_back(answerBox);  // "you must change the password"
  steps.push_back([&] {
    pwdDlg = zytest::own_window("#32770", "登录密码修改");
    if (!pwdDlg || !IsWindowVisible(pwdDlg)) return false;
    auto* dlg = static_cast<CModifyPwdDlg*>(CWnd::FromHandlePermanent(pwdDlg));
    dlg->GetOldEdit().SetText("abc123");
    dlg->GetNewEdit().SetText("xyz789");
    dlg->GetConfirmEdit().SetText("xyz789");
    ::PostMessage(::GetDlgItem(pwdDlg, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  steps.push_back(answerBox);  // success
  int result = -1;
  {
    Driver d(steps);
    result = ShowLoginDlg();
  }
  EXPECT_EQ(result, CLoginDlg::RESULT_LOGIN);
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("您需要修改密码才能登陆"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find("修改密码成功"), std::string::npos) << boxes[1];
  std::vector<Record> recs = WaitRecords(peer, 3);
  ASSERT_GE(recs.size(), 3u);
  EXPECT_EQ(recs[0].exch_code, "U80101");
  EXPECT_EQ(recs[1].exch_code, "U02401");
  EXPECT_EQ(BodyMember(recs[1], "oper_flag"), "1");
  EXPECT_EQ(recs[2].exch_code, "100101");
  EXPECT_EQ(gTradeContext.GetPwdDigest(), CTradeHandler::EncryptPwd("xyz789", false));
}

}  // namespace
}  // namespace zytrade

namespace zytrade {
namespace {

// The trade main window's side of the lock: the state kept in the session, the shutdown
// question answered with a set value.
struct LockMain {
  static std::vector<WPARAM>& Locks() {
    static std::vector<WPARAM> v;
    return v;
  }
  static int& ShutdownAnswer() {
    static int a = 0;
    return a;
  }
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == global_msg::lock_screen) {
      Locks().push_back(w);
      gTradeContext.SetLockScreen(static_cast<int>(w));
      if (hLockScreenWnd) ShowWindow(hLockScreenWnd, w ? SW_SHOW : SW_HIDE);
      return 0;
    }
    if (m == global_msg::sys_shutdown) {
      *reinterpret_cast<int*>(l) = ShutdownAnswer();
      return 0;
    }
    return DefWindowProcA(h, m, w, l);
  }
  HWND wnd = nullptr;
  LockMain() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "lock_test_main";
    RegisterClassA(&wc);
    wnd = CreateWindowExA(0, "lock_test_main", "main", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    gTradeContext.SetTradeMainWnd(wnd);
    Locks().clear();
  }
  ~LockMain() {
    gTradeContext.SetTradeMainWnd(nullptr);
    DestroyWindow(wnd);
  }
};

// Runs one unlock attempt and answers the box it may show; the box's text.
std::string Attempt(CLockScreenDlg& dlg, const char* typed) {
  if (*typed)
    dlg.GetPwdEdit().SetText(typed);
  else
    dlg.GetPwdEdit().Clear();
  std::string text;
  Driver d({AnswerBesides(dlg.m_hWnd, &text)});
  dlg.TryUnlock();
  return text;
}

void Hook(CLockScreenDlg& dlg, UINT message, UINT p1) {
  ZYNS::st_hook_msg_info info{message, p1, 0};
  dlg.SendMessage(::hook_message, reinterpret_cast<WPARAM>(&info), 0);
}

void Tick(CLockScreenDlg& dlg) { dlg.SendMessage(WM_TIMER, CLockScreenDlg::TIMER_COUNTDOWN, 0); }

// The idle countdown locks after the set minutes of no activity; the login password unlocks,
// and after a password change only the new one does; offline needs none; declining the
// shutdown keeps the lock.
TEST_F(LoginFolder, LockScreen) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer, "ShowOffLine=0\r\n");
  gLanguageMgr.LoadTexts();
  gSettingMgr.SetOffline(false);
  gTradeContext.SetLockScreen(0);
  gTradeContext.SetPwdDigest(CTradeHandler::EncryptPwd("abc123", false));
  gSettingMgr.SetSystemInt("AutoLockScreenFreeTime", 0);
  LockMain main;
  CLockScreenDlg dlg(nullptr);
  ASSERT_TRUE(dlg.Create(CLockScreenDlg::IDD, nullptr));
  EXPECT_EQ(hLockScreenWnd, dlg.m_hWnd);
  EXPECT_TRUE(dlg.GetExStyle() & WS_EX_APPWINDOW);

  // 0 minutes: 0 -> -1 -> 0 every minute, never a lock
  EXPECT_EQ(dlg.GetCountdown(), 0);
  Tick(dlg);
  EXPECT_EQ(dlg.GetCountdown(), 0);
  Tick(dlg);
  EXPECT_TRUE(LockMain::Locks().empty());

  // 2 minutes: activity restarts the count; an unchanged mouse position is no activity
  gSettingMgr.SetSystemInt("AutoLockScreenFreeTime", 2);
  Hook(dlg, WM_MOUSEMOVE, MAKELONG(10, 10));
  EXPECT_EQ(dlg.GetCountdown(), 2);
  Tick(dlg);
  EXPECT_EQ(dlg.GetCountdown(), 1);
  Hook(dlg, WM_MOUSEMOVE, MAKELONG(10, 10));
  EXPECT_EQ(dlg.GetCountdown(), 1);
  Hook(dlg, WM_LBUTTONDOWN, MAKELONG(20, 20));
  EXPECT_EQ(dlg.GetCountdown(), 1);
  Hook(dlg, WM_KEYDOWN, 'A');
  EXPECT_EQ(dlg.GetCountdown(), 2);
  Tick(dlg);
  EXPECT_TRUE(LockMain::Locks().empty());
  Tick(dlg);
  ASSERT_EQ(LockMain::Locks(), std::vector<WPARAM>{1});
  EXPECT_TRUE(gTradeContext.GetLockScreen());
  EXPECT_TRUE(dlg.IsWindowVisible());

  // locked: activity does nothing to the count; Esc does not close
  Hook(dlg, WM_MOUSEMOVE, MAKELONG(30, 30));
  dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(dlg.IsWindowVisible());
  dlg.SetWindowPos(nullptr, 0, 0, 600, 480, SWP_NOZORDER);
  hl::pump();
  hl::capture_window(dlg.m_hWnd, ShotsDir() + "/login_lockscreen.png");
  CRect client;
  dlg.GetClientRect(&client);
  EXPECT_EQ(dlg.GetPictureRect().CenterPoint().x, client.Width() / 2);

  EXPECT_NE(Attempt(dlg, "wrong1").find("密码错误！"), std::string::npos);
  EXPECT_EQ(LockMain::Locks().size(), 1u);
  EXPECT_TRUE(Attempt(dlg, "abc123").empty());
  EXPECT_EQ(LockMain::Locks(), (std::vector<WPARAM>{1, 0}));
  EXPECT_FALSE(gTradeContext.GetLockScreen());
  std::string left;
  dlg.GetPwdEdit().GetText(left);
  EXPECT_TRUE(left.empty());

  // a login-password change: the old password no longer unlocks, the new one does
  {
    CModifyPwdDlg pwd(CModifyPwdDlg::KIND_LOGIN, nullptr, 5);
    ASSERT_TRUE(pwd.Create(CModifyPwdDlg::IDD, nullptr));
    pwd.ShowWindow(SW_SHOW);
    pwd.GetOldEdit().SetText("abc123");
    pwd.GetNewEdit().SetText("xyz789");
    pwd.GetConfirmEdit().SetText("xyz789");
    Driver d({[&] {
      HWND box = BoxBesides(pwd.m_hWnd);
      if (!box || box == dlg.m_hWnd) return false;
      hl::press(VK_RETURN);
      return true;
    }});
    pwd.SendMessage(WM_COMMAND, IDOK, 0);
    pwd.DestroyWindow();
  }
  main.Proc(main.wnd, global_msg::lock_screen, 1, 0);
  EXPECT_NE(Attempt(dlg, "abc123").find("密码错误！"), std::string::npos);
  EXPECT_TRUE(gTradeContext.GetLockScreen());
  EXPECT_TRUE(Attempt(dlg, "xyz789").empty());
  EXPECT_FALSE(gTradeContext.GetLockScreen());

  // Enter in the password edit tries too
  main.Proc(main.wnd, global_msg::lock_screen, 1, 0);
  dlg.GetPwdEdit().SetText("xyz789");
  dlg.GetPwdEdit().SetFocus();
  Hook(dlg, WM_KEYDOWN, VK_RETURN);
  EXPECT_FALSE(gTradeContext.GetLockScreen());

  // offline: no password needed
  main.Proc(main.wnd, global_msg::lock_screen, 1, 0);
  gSettingMgr.SetOffline(true);
  EXPECT_TRUE(Attempt(dlg, "").empty());
  EXPECT_FALSE(gTradeContext.GetLockScreen());
  gSettingMgr.SetOffline(false);

  // closing while the shutdown is declined keeps the lock
  main.Proc(main.wnd, global_msg::lock_screen, 1, 0);
  LockMain::ShutdownAnswer() = 0;
  dlg.SendMessage(WM_CLOSE, 0, 0);
  EXPECT_TRUE(gTradeContext.GetLockScreen());
  EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
  dlg.DestroyWindow();
  EXPECT_EQ(hLockScreenWnd, nullptr);
  gTradeContext.SetLockScreen(0);
}

}  // namespace
}  // namespace zytrade

namespace zytrade {
namespace {

std::string ItemText(CWnd& dlg, int id) {
  char t[128] = {};
  ::GetDlgItemTextA(dlg.m_hWnd, id, t, sizeof t);
  return t;
}

void SelectType(CWnd& dlg, int index) {
  ::SendDlgItemMessageA(dlg.m_hWnd, CCommSettingDlg::IDC_TYPE, CB_SETCURSEL, index, 0);
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CCommSettingDlg::IDC_TYPE, CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(::GetDlgItem(dlg.m_hWnd, CCommSettingDlg::IDC_TYPE)));
}

bool Enabled(CWnd& dlg, int id) { return ::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, id)) != FALSE; }

// The proxy settings: the current record shown, enabling by type, the checks of an apply in
// their order, the record written and read again, the browser's proxy copied in.
TEST_F(LoginFolder, ProxySettings) {
  Configure("ShowOffLine=0\r\n");
  ZYNS::ST_PROXY_INFO current;
  current.type = 4;
  strcpy(current.ip, "10.1.2.3");
  current.port = 65536 + 1080;  // shown as a 16-bit number
  current.user = "u1";
  current.password = "p1";
  gSettingMgr.SetProxy(current);
  CCommSettingDlg dlg(nullptr);
  ASSERT_TRUE(dlg.Create(CCommSettingDlg::IDD, nullptr));
  dlg.ShowWindow(SW_SHOW);
  hl::pump();
  hl::capture_window(dlg.m_hWnd, ShotsDir() + "/login_proxy.png");
  EXPECT_EQ(::SendDlgItemMessageA(dlg.m_hWnd, CCommSettingDlg::IDC_TYPE, CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(ItemText(dlg, CCommSettingDlg::IDC_ADDRESS), "10.1.2.3");
  EXPECT_EQ(ItemText(dlg, CCommSettingDlg::IDC_PORT), "1080");
  EXPECT_EQ(ItemText(dlg, CCommSettingDlg::IDC_USER), "u1");
  EXPECT_TRUE(Enabled(dlg, CCommSettingDlg::IDC_PASSWORD));

  SelectType(dlg, 2);  // SOCKS4: no user and password
  EXPECT_FALSE(Enabled(dlg, CCommSettingDlg::IDC_USER));
  EXPECT_FALSE(Enabled(dlg, CCommSettingDlg::IDC_PASSWORD));
  EXPECT_EQ(ItemText(dlg, CCommSettingDlg::IDC_USER), "");
  EXPECT_TRUE(Enabled(dlg, CCommSettingDlg::IDC_ADDRESS));
  SelectType(dlg, 0);
  EXPECT_FALSE(Enabled(dlg, CCommSettingDlg::IDC_ADDRESS));
  EXPECT_FALSE(Enabled(dlg, CCommSettingDlg::IDC_PORT));
  SelectType(dlg, 1);
  EXPECT_TRUE(Enabled(dlg, CCommSettingDlg::IDC_USER));

  struct Case {
    const char *address, *port, *message;
  } cases[] = {
      {"  ", "8080", "地址不能为空"},
      {"1234567890123456", "8080", "地址错误"},
      {"10.0.0.1", " ", "端口不能为空"},
      {"10.0.0.1", "0", "端口错误"},
      {"10.0.0.1", "65536", "端口错误"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ::SetDlgItemTextA(dlg.m_hWnd, CCommSettingDlg::IDC_ADDRESS, c.address);
    ::SetDlgItemTextA(dlg.m_hWnd, CCommSettingDlg::IDC_PORT, c.port);
    std::string text;
    Driver d({AnswerBesides(dlg.m_hWnd, &text)});
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
  }
  ::SetDlgItemTextA(dlg.m_hWnd, CCommSettingDlg::IDC_ADDRESS, " 10.0.0.1 ");
  ::SetDlgItemTextA(dlg.m_hWnd, CCommSettingDlg::IDC_PORT, "8080");
  ::SetDlgItemTextA(dlg.m_hWnd, CCommSettingDlg::IDC_USER, "name");
  dlg.SendMessage(WM_COMMAND, IDOK, 0);
  ZYNS::ST_PROXY_INFO written;
  ASSERT_TRUE(ZYNS::CProxy::ReadProxyCfg(ZYNS::ui_setting_mgr.GetProxyCfgFile().c_str(), written));
  EXPECT_EQ(written.type, 1);
  EXPECT_STREQ(written.ip, "10.0.0.1");
  EXPECT_EQ(written.port, 8080);
  EXPECT_EQ(written.user, "name");
  EXPECT_EQ(gSettingMgr.GetProxy().port, 8080);  // read again at once
  dlg.DestroyWindow();

  // the browser's proxy
  setenv("http_proxy", "http://10.9.8.7:3128/", 1);
  CCommSettingDlg ie(nullptr);
  ASSERT_TRUE(ie.Create(CCommSettingDlg::IDD, nullptr));
  ::CheckDlgButton(ie.m_hWnd, CCommSettingDlg::IDC_USE_IE, BST_CHECKED);
  ie.SendMessage(WM_COMMAND, MAKEWPARAM(CCommSettingDlg::IDC_USE_IE, BN_CLICKED), 0);
  unsetenv("http_proxy");
  EXPECT_EQ(ItemText(ie, CCommSettingDlg::IDC_ADDRESS), "10.9.8.7");
  EXPECT_EQ(ItemText(ie, CCommSettingDlg::IDC_PORT), "3128");
  EXPECT_EQ(ie.GetUseIeFlag(), 1);
  EXPECT_FALSE(Enabled(ie, CCommSettingDlg::IDC_TYPE));
  EXPECT_FALSE(Enabled(ie, CCommSettingDlg::IDC_ADDRESS));
  EXPECT_EQ(::SendDlgItemMessageA(ie.m_hWnd, CCommSettingDlg::IDC_TYPE, CB_GETCURSEL, 0, 0), 1);
  ::CheckDlgButton(ie.m_hWnd, CCommSettingDlg::IDC_USE_IE, BST_UNCHECKED);
  ie.SendMessage(WM_COMMAND, MAKEWPARAM(CCommSettingDlg::IDC_USE_IE, BN_CLICKED), 0);
  EXPECT_EQ(ie.GetUseIeFlag(), 0);
  EXPECT_TRUE(Enabled(ie, CCommSettingDlg::IDC_TYPE));
  EXPECT_TRUE(Enabled(ie, CCommSettingDlg::IDC_ADDRESS));
  ie.DestroyWindow();
}

// The login window's proxy button opens the settings.
TEST_F(LoginFolder, ProxyButtonOpensTheSettings) {
  Configure("ShowOffLine=0\r\n");
  bool opened = false;
  int result = -1;
  {
    Driver d({[] { return hLoginWnd && IsWindowVisible(hLoginWnd); }, ClickStep(CLoginDlg::BTN_PROXY),
              [&] {
                HWND w = zytest::own_window("#32770", "代理设置");
                if (!w || !IsWindowVisible(w)) return false;
                opened = true;
                ::PostMessage(w, WM_COMMAND, IDCANCEL, 0);
                return true;
              },
              [] {
                if (zytest::own_window("#32770", "代理设置")) return false;
                Dlg()->PostMessage(WM_COMMAND, IDCANCEL, 0);
                return true;
              }});
    result = ShowLoginDlg();
  }
  EXPECT_TRUE(opened);
  EXPECT_EQ(result, CLoginDlg::RESULT_CANCEL);
}

}  // namespace
}  // namespace zytrade

namespace zytrade {
namespace {

// The password-recovery link opens page 1 of the theme's web pages in the web dialog.
TEST_F(LoginFolder, FindPasswordOpensTheWebPage) {
  Configure("ShowOffLine=0\r\n");
  ASSERT_NE(ZYNS::gdi_mgr.GetFrameCfgInfo(15), nullptr);
  const std::string caption = (LPCTSTR)ZYNS::gdi_mgr.GetFrameCfgInfo(15)->Get()[1];
  std::string seen;
  int result = -1;
  {
    Driver d({[] { return hLoginWnd && IsWindowVisible(hLoginWnd); }, ClickStep(CLoginDlg::BTN_FIND_PWD),
              [&] {
                HWND w = BoxBesides(nullptr);
                if (!w) return false;
                char t[128] = {};
                GetWindowTextA(w, t, sizeof t);
                seen = t;
                ::PostMessage(w, WM_CLOSE, 0, 0);
                return true;
              },
              [] {
                if (BoxBesides(nullptr)) return false;
                Dlg()->PostMessage(WM_COMMAND, IDCANCEL, 0);
                return true;
              }});
    result = ShowLoginDlg();
  }
  EXPECT_EQ(result, CLoginDlg::RESULT_CANCEL);
  EXPECT_FALSE(seen.empty());
  EXPECT_NE(caption.find(seen), std::string::npos) << caption;  // the entry starts with the caption
}

}  // namespace
}  // namespace zytrade
