// A login-style dialog built from a template: a button edit and a password field on
// "WndEdit" controls, with skinned push, radio and picture buttons.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>
#include <plat/winuser_dlg.h>

#include <string>

#include "CustomButton.h"
#include "DuiMgr.h"
#include "HookMgr.h"
#include "OskEdit.h"
#include "dlgbase_theme.h"
#include "msgrec.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

// Builds a login dialog from an in-memory template and drives its password field with mouse, keys
// and the on-screen keyboard. The ids tie the template's items to the C++ controls, which attach
// themselves in OnInitDialog. The fixture registers the edit's window class, creates the dialog
// and closes it again; its helpers find keys on the keyboard window and read the clear text. The
// test is one long sequence in which each step continues from the text and focus left by the one
// before.
enum { ID_ACCOUNT = 101, ID_PASSWORD = 102, ID_OK = 103, ID_RADIO = 104, ID_PIC = 105 };

class LoginDialog : public CDialog {
 public:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    account.SubclassDlgItem(ID_ACCOUNT, this);
    account.InitCtrl();
    // The settings are in place before the control is attached and InitCtrl runs; the images come
    // afterwards and therefore need ReLayout.
    pwd.m_nBtnFlags = 3;
    pwd.m_strHelpText = "Password";
    pwd.SetFont(const_cast<CFontProperty*>(gdi_mgr.GetFontProperty(0)));
    pwd.SubclassDlgItem(ID_PASSWORD, this);
    pwd.InitCtrl();
    auto* icon = const_cast<CImageProperty*>(gdi_mgr.GetImageProperty(22));
    pwd.SetBtnImage(0, icon);
    pwd.SetBtnImage(1, icon);
    pwd.ReLayout();
    pwd.GetOskEditCtrl().SetMaxTextLength(16);
    ok.SubclassDlgItem(ID_OK, this);
    radio.SubclassDlgItem(ID_RADIO, this);
    pic.SubclassDlgItem(ID_PIC, this);
    return TRUE;
  }
  // Both edits are released while their windows still exist, and only then is the dialog
  // destroyed.
  void Close() {
    pwd.Release();
    account.Release();
    DestroyWindow();
  }
  CBtnEdit account;
  CPwdEdit pwd;
  CTextBtn ok;
  CRadioBtn radio;
  CPicBtn pic;
};

class LoginDialogs : public dlgbase_test::Themed {
 protected:
  void SetUp() override {
    dlgbase_test::Themed::SetUp();
    CWndMsgPassHandle::Init();
    dui_mgr.Init();
    CBtnEdit registrar;  // registers "WndEdit" before the template is read
    plat::DialogTemplate t(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT, 0, 20, 20, 220, 150, "Login");
    t.add("WndEdit", "", ID_ACCOUNT, WS_CHILD | WS_VISIBLE, 10, 10, 140, 20)
        .add("WndEdit", "", ID_PASSWORD, WS_CHILD | WS_VISIBLE, 10, 36, 140, 20)
        .add("Button", "OK", ID_OK, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 100, 50, 16)
        .add("Button", "Gold", ID_RADIO, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 70, 100, 50, 12)
        .add("Button", "", ID_PIC, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 130, 100, 40, 16);
    // Kept in a member so that the template's memory lives as long as the dialog.
    bytes = t.bytes();
    ASSERT_TRUE(dlg.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(bytes.data()), nullptr));
    dlg.SetForegroundWindow();
    hl::pump();
  }
  void TearDown() override {
    dlg.Close();
    hl::pump();
    dlgbase_test::Themed::TearDown();
  }
  std::string Clear() {
    std::string s;
    dlg.pwd.GetWindowTextA(s);
    return s;
  }
  // Key rectangles are relative to the keyboard window, so its screen origin is added to the key's
  // centre. k must not be null.
  void ClickKey(const st_osk_key* k) {
    CRect w;
    dlg.pwd.GetOskEditCtrl().GetOskWnd().GetWindowRect(&w);
    hl::click(w.left + (k->rect.left + k->rect.right) / 2, w.top + (k->rect.top + k->rect.bottom) / 2);
    hl::pump();
  }
  // Looks a key up by type and, unless normal is 0, by character, so the test does not depend on
  // where keys sit. Returns null if none matches.
  const st_osk_key* Key(E_OSK_KEY_TYPE type, char normal = 0) {
    for (const st_osk_key* k : dlg.pwd.GetOskEditCtrl().GetOskWnd().GetKeys())
      if (k->eType == type && (!normal || k->cNormal == normal)) return k;
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  LoginDialog dlg;
};

TEST_F(LoginDialogs, PasswordTypingKeyboardAndHiding) {
  COskEdit& inner = dlg.pwd.GetOskEditCtrl();
  ASSERT_TRUE(::IsWindow(inner.m_hWnd));
  EXPECT_FALSE(inner.IsWindowVisible());  // the help text shows while the field is empty
  CRect r, e;
  dlg.pwd.GetWindowRect(&r);
  hl::click(r.left + 40, r.top + r.Height() / 2);
  hl::pump();
  ASSERT_EQ(::GetFocus(), inner.m_hWnd);
  hl::type_text("abc");
  hl::pump();
  char buf[32] = {};
  ::GetWindowTextA(inner.m_hWnd, buf, sizeof buf);
  EXPECT_STREQ(buf, "***");
  EXPECT_EQ(Clear(), "abc");

  inner.GetWindowRect(&e);
  // The button starts 5 pixels after the inner edit and is 16 wide, so 5 + 8 hits its middle.
  hl::click(e.right + 5 + 8, r.top + r.Height() / 2);  // the right button
  hl::pump();
  ASSERT_TRUE(inner.IsShowOsk());
  CRect k;
  inner.GetOskWnd().GetWindowRect(&k);
  EXPECT_EQ(k.TopLeft(), CPoint(r.left, r.bottom));
  EXPECT_EQ(::GetFocus(), inner.m_hWnd);
  // The keyboard must leave activation with the dialog, or typing would stop reaching the field.
  EXPECT_EQ(::GetActiveWindow(), dlg.m_hWnd);
  hl::capture_screen(shots_dir() + "/login_keyboard.png");

  ClickKey(Key(OSK_KEY_NUMBER, '7'));
  ClickKey(Key(OSK_KEY_LETTER, 'z'));
  EXPECT_EQ(Clear(), "abc7z");
  ClickKey(Key(OSK_KEY_BACKSPACE));
  EXPECT_EQ(Clear(), "abc7");
  ClickKey(Key(OSK_KEY_CLOSE));
  EXPECT_FALSE(inner.IsShowOsk());

  inner.ShowOsk(1);
  ASSERT_TRUE(inner.IsShowOsk());
  RECT moving{0, 0, 10, 10};
  dlg.SendMessage(WM_MOVING, 1, (LPARAM)&moving);
  EXPECT_FALSE(inner.IsShowOsk());
  // the outer field holds none of the password
  memset(buf, 0, sizeof buf);
  ::GetWindowTextA(dlg.pwd.m_hWnd, buf, sizeof buf);
  // Looks for any one of the typed characters, not the whole string. Even the help text "Password"
  // would fail here, as it contains an a.
  EXPECT_EQ(std::string(buf).find_first_of("abc7"), std::string::npos);
}

}  // namespace
