// The login window's and the lock screen's layout when the theme's frame entries are missing or
// empty, and the proxy settings' edge cases.
#include "login_fixture.h"

namespace zytrade {
namespace {

class LoginLayout : public LoginFolder {
 protected:
  void TearDown() override {
    WriteFile("Setting/frame.cfg", m_frame);
    ZYNS::gdi_mgr.Load();
    LoginFolder::TearDown();
  }
  void SetUp() override {
    LoginFolder::SetUp();
    Configure("ShowOffLine=0\r\n");
    m_frame = ReadFile("Setting/frame.cfg");
  }
  // frame.cfg with the line of the entry replaced (an empty line: removed); the theme read again.
  bool Frame(const std::string& name, const std::string& line) {
    std::string cfg = m_frame;
    const size_t at = cfg.find("\r\n" + name + ";");
    if (at == std::string::npos) return false;
    const size_t end = cfg.find("\r\n", at + 2);
    cfg.replace(at + 2, end + 2 - (at + 2), line.empty() ? "" : line + "\r\n");
    WriteFile("Setting/frame.cfg", cfg);
    return ZYNS::gdi_mgr.Load() == 1;
  }
  static CSize Background() {
    BITMAP bm{};
    GetObjectA(ZYNS::gdi_mgr.GetImageProperty(26)->GetBitmap(), sizeof bm, &bm);
    return CSize(bm.bmWidth, bm.bmHeight);
  }
  static CRect ChildRect(CWnd& dlg, CWnd& child) {
    CRect r;
    child.GetWindowRect(&r);
    dlg.ScreenToClient(&r);
    return r;
  }
  std::string m_frame;
};

// Without frame entry 9 (a frame file the theme cannot read leaves none) only the size and the
// rounded region are set; every element keeps its first place.
TEST_F(LoginLayout, WithoutTheLoginEntry) {
  ASSERT_FALSE(Frame("login", ""));  // eighteen entries: the frame file is refused
  ASSERT_EQ(ZYNS::gdi_mgr.GetFrameCfgInfo(9), nullptr);
  ASSERT_NE(ZYNS::gdi_mgr.GetImageProperty(26), nullptr);  // the images stay
  CLoginDlg dlg(nullptr);
  ASSERT_TRUE(dlg.Create(CLoginDlg::IDD, nullptr));
  CRect win;
  dlg.GetWindowRect(&win);
  EXPECT_EQ(win.Size(), Background());
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(dlg.m_hWnd, rgn), ERROR);
  EXPECT_FALSE(PtInRegion(rgn, 0, 0));  // a rounded corner
  EXPECT_TRUE(PtInRegion(rgn, win.Width() / 2, win.Height() / 2));
  DeleteObject(rgn);
  EXPECT_TRUE(dlg.GetItem(CLoginDlg::BTN_LOGIN)->GetRect().IsRectEmpty());
  EXPECT_EQ(dlg.GetItem(CLoginDlg::TEXT_HEADING)->GetRect().TopLeft(), CPoint(0, 0));
  EXPECT_EQ(dlg.GetItem(CLoginDlg::BTN_CLOSE)->GetRect().TopLeft(), CPoint(0, 0));
  hl::pump();
  dlg.DestroyWindow();
}

// An entry without values places everything by the defaults: rows 30 pixels wide, edits 50 high.
TEST_F(LoginLayout, AnEmptyLoginEntryTakesTheDefaults) {
  ASSERT_TRUE(Frame("login", "login;9;;"));
  CLoginDlg dlg(nullptr);
  ASSERT_TRUE(dlg.Create(CLoginDlg::IDD, nullptr));
  const CSize bg = Background();
  const int X = static_cast<int>(0.48 * bg.cx) + 55;
  const CRect heading = dlg.GetItem(CLoginDlg::TEXT_HEADING)->GetRect();
  EXPECT_EQ(heading.TopLeft(), CPoint(X, 60));
  const int userTop = 60 + heading.Height() + 20;
  EXPECT_EQ(ChildRect(dlg, dlg.GetUserEdit()), CRect(X, userTop, X + 30, userTop + 50));
  EXPECT_EQ(ChildRect(dlg, dlg.GetPwdEdit()), CRect(X, userTop + 70, X + 30, userTop + 120));
  EXPECT_EQ(ChildRect(dlg, dlg.GetCodeEdit()), CRect(X, userTop + 140, X + 200, userTop + 185));
  const CRect login = dlg.GetItem(CLoginDlg::BTN_LOGIN)->GetRect();
  EXPECT_EQ(login.Width(), 30);
  EXPECT_EQ(login.Height(), 45);
  EXPECT_EQ(login.left, X);
  const CRect close = dlg.GetItem(CLoginDlg::BTN_CLOSE)->GetRect();
  EXPECT_EQ(close.right, bg.cx);  // offset 0,0 from the top-right corner
  EXPECT_EQ(close.top, 0);
  EXPECT_EQ(dlg.GetItem(CLoginDlg::BTN_PROXY)->GetRect().right, close.left);  // gap 0
  const CRect logo = dlg.GetItem(CLoginDlg::PIC_LOGO)->GetRect();
  EXPECT_EQ(logo.top, static_cast<int>(0.3 * bg.cy));
  dlg.DestroyWindow();
}

// The lock screen without entry 5, or with fewer than three values, centres on half the height
// with gaps of 10 pixels, as an entry "0.5;10;10" does.
TEST_F(LoginLayout, LockScreenWithoutItsEntry) {
  gLanguageMgr.LoadTexts();
  gSettingMgr.SetSystemInt("AutoLockScreenFreeTime", 0);
  auto layout = [this] {
    CLockScreenDlg dlg(nullptr);
    EXPECT_TRUE(dlg.Create(CLockScreenDlg::IDD, nullptr));
    dlg.SetWindowPos(nullptr, 0, 0, 600, 480, SWP_NOZORDER | SWP_NOMOVE);
    std::pair<CRect, CRect> seen{dlg.GetPictureRect(), ChildRect(dlg, dlg.GetPwdEdit())};
    dlg.DestroyWindow();
    return seen;
  };
  ASSERT_TRUE(Frame("lock_screen", "lock_screen;5;0.5;10;10"));
  const auto explicitDefaults = layout();
  ASSERT_TRUE(Frame("lock_screen", "lock_screen;5;0.45;20"));
  EXPECT_EQ(layout(), explicitDefaults);
  ASSERT_TRUE(Frame("lock_screen", "lock_screen;5;0.3;40;30"));
  EXPECT_NE(layout().first, explicitDefaults.first);  // a full entry moves the block
  ASSERT_FALSE(Frame("lock_screen", ""));
  ASSERT_EQ(ZYNS::gdi_mgr.GetFrameCfgInfo(5), nullptr);
  EXPECT_EQ(layout(), explicitDefaults);
}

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

// One apply of the typed texts under the type: the message shown ("" none) and whether the
// dialog wrote the file.
struct Applied {
  std::string message;
  bool written = false;
  ZYNS::ST_PROXY_INFO record;
};

Applied Apply(int type, const char* address, const char* port, const char* user = "") {
  const std::string file = ZYNS::ui_setting_mgr.GetProxyCfgFile();
  DeleteFileA(file.c_str());
  CCommSettingDlg dlg(nullptr);
  EXPECT_TRUE(dlg.Create(CCommSettingDlg::IDD, nullptr));
  SelectType(dlg, 1);  // the address is typed while it is enabled
  ::SetDlgItemTextA(dlg.m_hWnd, CCommSettingDlg::IDC_ADDRESS, address);
  ::SetDlgItemTextA(dlg.m_hWnd, CCommSettingDlg::IDC_PORT, port);
  ::SetDlgItemTextA(dlg.m_hWnd, CCommSettingDlg::IDC_USER, user);
  SelectType(dlg, type);
  Applied a;
  {
    Driver d({AnswerBesides(dlg.m_hWnd, &a.message)});
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
    hl::pump();
  }
  a.written = ZYNS::CProxy::ReadProxyCfg(file.c_str(), a.record) || GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (::IsWindow(dlg.m_hWnd)) dlg.DestroyWindow();
  return a;
}

TEST_F(LoginLayout, ProxyEdgeCases) {
  struct Case {
    const char* name;
    int type;  // list index: 0 none, 1 HTTP, 2 SOCKS4, 3 SOCKS5
    const char *address, *port, *message;
    int savedType;
    const char* savedAddress;
    int savedPort;
  } cases[] = {
      {"none, nothing checked", 0, "", "abc", "", 0, "", 0},
      {"none with a longer address", 0, "12345678901234567890", "8080", "", 0, "123456789012345", 8080},
      {"15 characters", 1, "123456789012345", "8080", "", 1, "123456789012345", 8080},
      {"16 characters", 1, "1234567890123456", "8080", "地址错误", -1, "", 0},
      {"port 0", 1, "10.0.0.1", "0", "端口错误", -1, "", 0},
      {"port 65535", 1, "10.0.0.1", "65535", "", 1, "10.0.0.1", 65535},
      {"port 65536", 1, "10.0.0.1", "65536", "端口错误", -1, "", 0},
      {"port of letters", 1, "10.0.0.1", "abc", "端口错误", -1, "", 0},
      {"SOCKS5", 3, "10.0.0.2", "1080", "", 4, "10.0.0.2", 1080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Applied a = Apply(c.type, c.address, c.port);
    if (*c.message) {
      EXPECT_NE(a.message.find(c.message), std::string::npos) << a.message;
    } else {
      EXPECT_TRUE(a.message.empty()) << a.message;
    }
    if (c.savedType < 0) {
      EXPECT_FALSE(a.written);
      continue;
    }
    ASSERT_TRUE(a.written);
    EXPECT_EQ(gSettingMgr.GetProxy().type, c.savedType);
    EXPECT_EQ(a.record.type, c.savedType);
    if (c.savedType != 0) {
      EXPECT_STREQ(a.record.ip, c.savedAddress);
      EXPECT_EQ(a.record.port, c.savedPort);
    }
  }
}

TEST_F(LoginLayout, ProxyDialogShowsAndSwitches) {
  ZYNS::ST_PROXY_INFO stored;
  stored.type = 1;
  strcpy(stored.ip, "10.1.1.1");
  stored.port = 70000;  // shown as the 16-bit number 4464
  gSettingMgr.SetProxy(stored);
  CCommSettingDlg dlg(nullptr);
  ASSERT_TRUE(dlg.Create(CCommSettingDlg::IDD, nullptr));
  EXPECT_EQ(ItemText(dlg, CCommSettingDlg::IDC_PORT), "4464");
  ::SetDlgItemTextA(dlg.m_hWnd, CCommSettingDlg::IDC_USER, "u1");
  SelectType(dlg, 2);  // SOCKS4 empties and disables user and password
  EXPECT_EQ(ItemText(dlg, CCommSettingDlg::IDC_USER), "");
  SelectType(dlg, 1);  // back to HTTP: enabled, still empty
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, CCommSettingDlg::IDC_USER)));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, CCommSettingDlg::IDC_PASSWORD)));
  EXPECT_EQ(ItemText(dlg, CCommSettingDlg::IDC_USER), "");

  // the desktop's proxy: host:port copied; a text with several colons copies nothing
  struct Desktop {
    const char *env, *address, *port;
    int flag;
  } desktops[] = {{"127.0.0.1:3128", "127.0.0.1", "3128", 1}, {"http://u:p@10.0.0.9:8080/", "10.0.0.9", "8080", 1},
                   {"http=10.0.0.1:80;https=10.0.0.2:443", "", "", 0}};
  for (const Desktop& d : desktops) {
    SCOPED_TRACE(d.env);
    setenv("http_proxy", d.env, 1);
    ::CheckDlgButton(dlg.m_hWnd, CCommSettingDlg::IDC_USE_IE, BST_CHECKED);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CCommSettingDlg::IDC_USE_IE, BN_CLICKED), 0);
    unsetenv("http_proxy");
    EXPECT_EQ(ItemText(dlg, CCommSettingDlg::IDC_ADDRESS), d.address);
    EXPECT_EQ(ItemText(dlg, CCommSettingDlg::IDC_PORT), d.port);
    EXPECT_EQ(dlg.GetUseIeFlag(), d.flag);
    ::CheckDlgButton(dlg.m_hWnd, CCommSettingDlg::IDC_USE_IE, BST_UNCHECKED);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CCommSettingDlg::IDC_USE_IE, BN_CLICKED), 0);
  }
  // the browser box is not part of the saved record
  ::CheckDlgButton(dlg.m_hWnd, CCommSettingDlg::IDC_USE_IE, BST_CHECKED);
  setenv("http_proxy", "127.0.0.1:3128", 1);
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CCommSettingDlg::IDC_USE_IE, BN_CLICKED), 0);
  unsetenv("http_proxy");
  dlg.SendMessage(WM_COMMAND, IDOK, 0);
  ZYNS::ST_PROXY_INFO saved;
  ASSERT_TRUE(ZYNS::CProxy::ReadProxyCfg(ZYNS::ui_setting_mgr.GetProxyCfgFile().c_str(), saved));
  EXPECT_EQ(saved.type, 1);
  EXPECT_STREQ(saved.ip, "127.0.0.1");
  EXPECT_EQ(saved.port, 3128);
  if (::IsWindow(dlg.m_hWnd)) dlg.DestroyWindow();
}

}  // namespace
}  // namespace zytrade
