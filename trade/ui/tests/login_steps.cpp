// The login's steps one by one: the input checks in their order, the results of Login (refused,
// password change not completed, download failed), what a login restores from the user's file
// (pre-orders of the same exchange date, stop-profit/stop-loss settings, today's notified
// fills), the offline login, and the page host's result and copy-data handlers.
#include <plat/userhandles.h>

#include <memory>

#include "OrderHandler.h"
#include "PreOrderMgr.h"
#include "SimulateMgr.h"
#include "StopPLMgr.h"
#include "login_fixture.h"

namespace zytrade {
namespace {

struct Box {
  std::string caption, text;
  HWND owner = nullptr;
};

// Answers every box besides the login window with Enter, keeping caption, text and owner.
std::function<bool()> AnswerAll(std::vector<Box>* seen) {
  auto last = std::make_shared<HWND>(nullptr);
  return [seen, last] {
    HWND box = OtherBox();
    if (!box || box == *last) return false;
    *last = box;
    char caption[256] = {};
    GetWindowTextA(box, caption, sizeof caption);
    seen->push_back({caption, BoxText(box), GetWindow(box, GW_OWNER)});
    hl::press(VK_RETURN);
    return false;
  };
}

bool Seen(const std::vector<Box>& boxes, const std::string& part) {
  for (const Box& b : boxes)
    if (b.text.find(part) != std::string::npos) return true;
  return false;
}

// The password edit ignores an empty text: it is cleared instead.
void SetPwd(CLoginDlg& dlg, const char* pwd) {
  if (*pwd)
    dlg.GetPwdEdit().SetWindowTextA(pwd);
  else
    dlg.GetPwdEdit().GetOskEditCtrl().Clear();
}

class LoginSteps : public LoginFolder {
 protected:
  void TearDown() override {
    if (m_dlg && ::IsWindow(m_dlg->m_hWnd)) m_dlg->DestroyWindow();
    m_dlg.reset();
    gPreOrderMgr.Clear();
    gStopPLMgr.Clear();
    LoginFolder::TearDown();
  }
  // A login window made modeless (hidden), with the fields filled.
  CLoginDlg& Open(const char* id, const char* pwd) {
    m_dlg = std::make_unique<CLoginDlg>(nullptr);
    EXPECT_TRUE(m_dlg->Create(CLoginDlg::IDD, nullptr));
    m_dlg->GetUserEdit().SetWindowTextA(id);
    SetPwd(*m_dlg, pwd);
    m_dlg->GetCodeEdit().SetWindowTextA(m_dlg->GetCodeImage().GetVerCode());
    return *m_dlg;
  }
  // Login with every box answered; the boxes seen.
  int RunLogin(CLoginDlg& dlg, std::vector<Box>* boxes) {
    Driver d({AnswerAll(boxes)});
    return dlg.Login();
  }
  std::unique_ptr<CLoginDlg> m_dlg;
};

bool InEdit(ZYNS::CWndEdit& edit) {
  HWND f = GetFocus();
  return f && (f == edit.m_hWnd || IsChild(edit.m_hWnd, f));
}

TEST_F(LoginSteps, CheckInputInItsOrder) {
  Configure("ShowOffLine=0\r\n");
  gLanguageMgr.LoadTexts();
  CLoginDlg& dlg = Open("", "");
  dlg.ShowWindow(SW_SHOW);
  // texts for the keys that the shipped language file leaves to their (empty) defaults
  const std::string language = ZYNS::ui_setting_mgr.GetLanguageFile();
  for (auto [key, text] : {std::pair{"UserNameIsNull", "请输入用户名"}, {"PwdIsNull", "请输入密码"},
                           {"VerCodeError", "验证码错误"}, {"Login", "登录提示"}})
    WritePrivateProfileStringA("Tips", key, text, language.c_str());
  const std::string caption = gLanguageMgr.GetTips("Login", "");
  ASSERT_EQ(caption, "登录提示");
  enum Field { USER, PWD, CODE };
  struct Case {
    const char *name, *id, *pwd;
    bool rightCode;
    const char *key, *def;  // the text shown
    Field focus;
  } cases[] = {
      {"empty id", "", "abc123", false, "UserNameIsNull", "", USER},
      {"id of no form", "1380000000a", "", false, "UserNameIsInvalid", "用户名无效!", USER},
      {"empty password", "13800000000", "", false, "PwdIsNull", "", PWD},
      {"wrong code", "0100000001", "abc123", false, "VerCodeError", "", CODE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dlg.GetUserEdit().SetWindowTextA(c.id);
    SetPwd(dlg, c.pwd);
    const std::string code = dlg.GetCodeImage().GetVerCode().GetString();
    dlg.GetCodeEdit().SetWindowTextA(code == "0000" ? "1111" : "0000");
    std::vector<Box> boxes;
    bool ok = true;
    {
      Driver d({AnswerAll(&boxes)});
      ok = dlg.CheckInput();
    }
    EXPECT_FALSE(ok);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, caption);
    EXPECT_NE(boxes[0].text.find(gLanguageMgr.GetTips(c.key, c.def) + "|"), std::string::npos) << boxes[0].text;
    ZYNS::CWndEdit& focused = c.focus == USER ? static_cast<ZYNS::CWndEdit&>(dlg.GetUserEdit())
                              : c.focus == PWD ? static_cast<ZYNS::CWndEdit&>(dlg.GetPwdEdit())
                                               : dlg.GetCodeEdit();
    EXPECT_TRUE(InEdit(focused));
    // the code warning is given no owner and gets the login window as every box of the login phase
    EXPECT_EQ(boxes[0].owner, dlg.m_hWnd);
    if (c.focus == CODE) {
      CString entry;
      dlg.GetCodeEdit().GetWindowTextA(entry);
      EXPECT_TRUE(entry.IsEmpty());
    }
  }
  // A code of letters typed in the other case passes; the check compares the whole text.
  dlg.GetCodeImage().SetMode(ZYNS::CVerCodeCtrl::em_letters, 4);
  dlg.GetCodeImage().RefreshVerificationCode(true);
  std::string lower = dlg.GetCodeImage().GetVerCode().GetString();
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  dlg.GetCodeEdit().SetWindowTextA(lower.c_str());
  std::vector<Box> boxes;
  {
    Driver d({AnswerAll(&boxes)});
    EXPECT_TRUE(dlg.CheckInput());
    dlg.GetCodeEdit().SetWindowTextA((lower + "x").c_str());
    EXPECT_FALSE(dlg.CheckInput());
    hl::pump();
  }
  EXPECT_EQ(boxes.size(), 1u);  // the longer text only
}

// Login's own results: a refused request -1 with nothing downloaded; a password change left
// with "退出" -2 with the texts and the short-cut hook in place; a failed download -2 with its box.
TEST_F(LoginSteps, LoginResults) {
  {
    SCOPED_TRACE("refused");
    zytest::Peer peer("trade_server.py", {"code:ZY1001"});
    ConfigurePeer(peer, "ShowOffLine=0\r\n");
    std::vector<Box> boxes;
    EXPECT_EQ(RunLogin(Open("13800000000", "abc123"), &boxes), -1);
    EXPECT_EQ(WaitRecords(peer, 1).size(), 1u);
    EXPECT_FALSE(gShortCutMgr.IsHooked());
    m_dlg->DestroyWindow();
  }
  {
    SCOPED_TRACE("download failed");
    zytest::Peer peer("trade_server.py", {"fixture", "next", "code:ZY9999"});
    ConfigurePeer(peer, "is_down_para=1\r\nShowOffLine=0\r\n");
    std::vector<Box> boxes;
    EXPECT_EQ(RunLogin(Open("13800000000", "abc123"), &boxes), -2);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find("下载参数失败!"), std::string::npos) << boxes.back().text;
    EXPECT_EQ(boxes.back().caption, "错误");
    EXPECT_EQ(ReadFile("Setting/config_user.ini").find("UserName=13800000000"), std::string::npos);
    m_dlg->DestroyWindow();
    gShortCutMgr.Stop();
  }
  {
    SCOPED_TRACE("password change left");
    const std::string answer =
        "body:{\"rsp_code\":\"ZY0000\",\"rsp_msg\":\"ok\",\"data\":{\"uid\":\"U1001\",\"session_id\":\"S-1\","
        "\"user_id\":\"0100000001\",\"need_change_pwd\":\"0\",\"first_login\":\"1\",\"exist_login\":\"0\","
        "\"exch_date\":\"20261217\",\"sys_date\":\"20261217\"}}";
    zytest::Peer peer("trade_server.py", {answer});
    ConfigurePeer(peer, "ShowOffLine=0\r\n");
    gLanguageMgr.BSFlagBuy.clear();
    CLoginDlg& dlg = Open("13800000000", "abc123");
    std::string info;
    bool left = false;
    int result = 0;
    {
      Driver d({AnswerBesides(nullptr, &info), [&] {
                  HWND pwd = zytest::own_window("#32770", "登录密码修改", true);
                  if (!pwd) return false;
                  BoxAnswerer::Click(pwd, IDCANCEL);  // "退出"
                  left = true;
                  return true;
                }});
      result = dlg.Login();
    }
    EXPECT_EQ(result, -2);
    EXPECT_TRUE(left);
    EXPECT_NE(info.find("您需要修改密码才能登陆"), std::string::npos) << info;
    EXPECT_FALSE(gLanguageMgr.BSFlagBuy.empty());  // the texts stay loaded
    EXPECT_TRUE(gShortCutMgr.IsHooked());          // and the short-cut keys on
    EXPECT_EQ(WaitRecords(peer, 1).size(), 1u);    // nothing downloaded
  }
}

// What an earlier session of the same user saved comes back with the login: the pre-orders of
// the same exchange date (another date empties them), the stop-profit/stop-loss settings, and
// the fills already notified today.
TEST_F(LoginSteps, RestoresWhatTheUserSaved) {
  struct Case {
    const char* savedDate;
    bool sameDay;
  } cases[] = {{"20261217", true}, {"20261216", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.savedDate);
    zytest::Peer peer("trade_server.py");
    const std::string config = "is_down_para=1\r\nShowOffLine=0\r\nLocalMatchHis=1\r\n";
    ConfigurePeer(peer, config);
    // the earlier session, ended with its saves
    gTradeContext.SetLoginId("13800000000");
    gTradeContext.SetExchDate(c.savedDate);
    ASSERT_TRUE(gSettingMgr.SetUserFolder("13800000000"));
    gSettingMgr.SetSystemInt("checkAskCreatePreorder", 0);
    PreOrderInfo hand;
    hand.nKind = PreOrderInfo::KIND_HAND;
    hand.order.insInfo = InsInfo("Au(T+D)", 1);
    hand.order.tradeType = TradeType(1, 3);
    hand.order.dPrice = 420.5;
    hand.order.nAmount = 2;
    hand.strTime = "09:30:00";
    gPreOrderMgr.Add(hand);
    gPreOrderMgr.Save();
    gStopPLMgr.WriteStopPLSetting(1, 2, 3, 0);
    StopPLInstSetting inst;
    inst.nStopLossAjust = 5;
    inst.nStopProfitAjust = 8;
    gStopPLMgr.WriteInstSetting({{InsInfo("Au(T+D)", 1), inst}});
    MatchInfo fill;
    fill.strMatchNo = "M1";
    fill.strOrderNo = "O1";
    fill.MakeKey();
    EXPECT_FALSE(CHisMatchNo::GetInstance().IsHisMatchFlow(fill));
    // a new start of the module: nothing of it in memory
    gPreOrderMgr.Clear();
    gStopPLMgr.Clear();
    ConfigurePeer(peer, config);
    CHisMatchNo::GetInstance().LoadFromUserCfg();  // the template file: nothing
    ASSERT_EQ(CHisMatchNo::GetInstance().GetCount(), 0u);

    std::vector<Box> boxes;
    ASSERT_EQ(RunLogin(Open("13800000000", "abc123"), &boxes), 0);
    std::vector<PreOrderInfo> list;
    gPreOrderMgr.GetList(list, 5);
    StopPLInstSetting found;
    EXPECT_TRUE(gStopPLMgr.FindInstSetting(InsInfo("Au(T+D)", 1), found));
    EXPECT_EQ(found.nStopProfitAjust, 8);
    EXPECT_EQ(gStopPLMgr.GetBasis(), 1);
    EXPECT_EQ(gStopPLMgr.GetTicks(), 3);
    if (c.sameDay) {
      ASSERT_EQ(list.size(), 1u);
      EXPECT_EQ(list[0].nKind, PreOrderInfo::KIND_HAND);
      EXPECT_EQ(list[0].order.nAmount, 2);
      EXPECT_EQ(CHisMatchNo::GetInstance().GetCount(), 1u);
      EXPECT_TRUE(CHisMatchNo::GetInstance().IsHisMatchFlow(fill));  // known again
    } else {
      EXPECT_TRUE(list.empty());
      EXPECT_EQ(CHisMatchNo::GetInstance().GetCount(), 0u);
    }
    m_dlg->DestroyWindow();
    gShortCutMgr.Stop();
    CHisMatchNo::GetInstance().ClearHistory();
    gPreOrderMgr.Clear();
  }
}

// With ShowOffLine the offline box shows; ticked, empty fields log in against the demo set
// and the trading server hears nothing.
TEST_F(LoginSteps, OfflineLoginSendsNothing) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer, "ShowOffLine=1\r\n");
  std::vector<Box> boxes;
  bool shown = false;
  int result = -1;
  {
    auto answer = AnswerAll(&boxes);
    Driver d({[] { return hLoginWnd && IsWindowVisible(hLoginWnd); },
              [&] {
                shown = Dlg()->GetItem(CLoginDlg::BOX_OFFLINE)->IsShow();
                ClickItem(CLoginDlg::BOX_OFFLINE);
                return true;
              },
              [] { return Dlg()->IsOffLine() != FALSE; }, ClickStep(CLoginDlg::BTN_LOGIN),
              [answer] { return answer(), false; }});
    result = ShowLoginDlg();
  }
  gSimulateMgr.Clear();
  EXPECT_TRUE(shown);
  EXPECT_EQ(result, CLoginDlg::RESULT_LOGIN);
  EXPECT_TRUE(gSettingMgr.IsOffline());
  EXPECT_TRUE(Records(peer).empty());
}

// The page host's result: 0 and -2 log in as the button does; any other code only warns.
TEST_F(LoginSteps, PageHostResult) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer, "is_down_para=1\r\nShowOffLine=0\r\n");
  CLoginDlg& dlg = Open("13800000000", "abc123");
  std::vector<Box> boxes;
  {
    Driver d({AnswerAll(&boxes)});
    dlg.SendMessage(CBqsDlg::WM_BQS_RESULT, 5, 0);
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "失败");
  EXPECT_NE(boxes[0].text.find("登录超时(BQS)!"), std::string::npos);
  EXPECT_TRUE(Records(peer).empty());
  EXPECT_EQ(dlg.GetLoginResult(), CLoginDlg::RESULT_NONE);
  {
    Driver d({AnswerAll(&boxes)});
    dlg.SendMessage(CBqsDlg::WM_BQS_RESULT, static_cast<WPARAM>(-2), 0);
  }
  EXPECT_EQ(dlg.GetLoginResult(), CLoginDlg::RESULT_LOGIN);
  EXPECT_EQ(WaitRecords(peer, 1)[0].exch_code, "U80101");
}

// A second instance's hand-over names the window to bring forward: the login window while no
// main window exists; other data is ignored.
TEST_F(LoginSteps, CopyDataBringsTheLoginForward) {
  Configure("ShowOffLine=0\r\n");
  CLoginDlg& dlg = Open("", "");
  dlg.ShowWindow(SW_SHOW);
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
  auto handOver = [&](DWORD kind, uint32_t value) {
    other.SetForegroundWindow();
    BYTE payload[4] = {(BYTE)value, (BYTE)(value >> 8), (BYTE)(value >> 16), (BYTE)(value >> 24)};
    COPYDATASTRUCT cds{kind, sizeof payload, payload};
    dlg.SendMessage(WM_COPYDATA, reinterpret_cast<WPARAM>(other.m_hWnd), reinterpret_cast<LPARAM>(&cds));
    return GetForegroundWindow();
  };
  const uint32_t self = plat::window_own_value(dlg.m_hWnd);
  EXPECT_EQ(handOver(3, self), other.m_hWnd);
  EXPECT_EQ(handOver(4, self + 1), other.m_hWnd);
  EXPECT_EQ(handOver(4, self), dlg.m_hWnd);
  other.DestroyWindow();
}

// The keyboard edits of the login, the password change and the lock screen: 16 characters at
// most, shuffled keys, letters allowed; the keyboard and its button only when asked for.
TEST_F(LoginSteps, OnScreenKeyboardEdits) {
  Configure("ShowOffLine=0\r\n");
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr));
  auto clientWidth = [](ZYNS::COskEdit& e) {
    CRect r;
    e.GetClientRect(&r);
    return r.Width();
  };
  struct Probe : ZYNS::COskEdit {
    using COskEdit::IsDisableLetter;
  } off, on, pwd;
  int widths[3] = {};
  int shown[3] = {};
  int i = 0;
  for (Probe* e : {&off, &on, &pwd}) {
    ASSERT_TRUE(e->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10 + 30 * i, 210, 34 + 30 * i), &host, 100 + i));
    e->InitCtrl(0);
    e->DisableLetter(1);
    if (e == &off) global_func::InitOskEdit(*e, nullptr, false);
    if (e == &on) global_func::InitOskEdit(*e, nullptr, true);
    if (e == &pwd) global_func::InitOskPwdEdit(*e, nullptr);
    EXPECT_EQ(e->GetMaxTextLength(), 16);
    EXPECT_EQ(e->IsDisableLetter(), 0);
    EXPECT_EQ(e->GetOskWnd().m_bRandNumber, 1);
    EXPECT_EQ(e->GetOskWnd().m_bRandLetter, 1);
    e->SetText("a1b2c3d4e5f6g7h8i9j0");
    std::string kept;
    e->GetText(kept);
    EXPECT_EQ(kept, "a1b2c3d4e5f6g7h8");
    widths[i] = clientWidth(*e);
    e->SetFocus();
    hl::pump();
    shown[i] = e->IsShowOsk();
    ++i;
  }
  EXPECT_GT(widths[0], widths[1]);  // the keyboard button takes room
  EXPECT_EQ(widths[1], widths[2]);
  EXPECT_EQ(shown[0], 0);
  EXPECT_NE(shown[1], 0);
  EXPECT_NE(shown[2], 0);
  host.DestroyWindow();
}

TEST_F(LoginSteps, ApiSettings) {
  Configure("ShowOffLine=0\r\n");
  WriteFile("Setting/config.ini",
            ReadFile("Setting/config.ini") + "\r\n[GessApi]\r\nbSimulate=1\r\nbWriteBcdLog=0\r\nbIAMEncrypt=2\r\n");
  CLoginDlg& dlg = Open("", "");
  ApiCfgInfo info;
  dlg.GetApiCfgInfo(info);
  EXPECT_EQ(info.strSimulate, "1");
  EXPECT_EQ(info.strBcdLog, "0");
  EXPECT_EQ(info.strMsgLog, "");  // missing: empty
  EXPECT_EQ(info.strIAMEncrypt, "2");
  EXPECT_EQ(dlg.GetSignFlag(), "0");
}

}  // namespace
}  // namespace zytrade
