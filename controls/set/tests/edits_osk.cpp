// The password edit: editing at the caret, the message filter, secrecy of the held text, and
// the framed password field.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/userheadless.h>

#include <cstring>
#include <functional>
#include <string>

#include "DuiMgr.h"
#include "HookMgr.h"
#include "OskEdit.h"
#include "dlgbase_theme.h"
#include "msgrec.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

// Exposes the protected accessors.
class TestOskEdit : public COskEdit {
 public:
  using COskEdit::IsDisableKey;
  using COskEdit::IsDisableLetter;
  using COskEdit::IsDisableSign;
};

class OskEdits : public dlgbase_test::ThemedFrame {
 protected:
  void SetUp() override {
    dlgbase_test::ThemedFrame::SetUp();
    CWndMsgPassHandle::Init();
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 210, 34), &frame, 5));
    ASSERT_EQ(edit.InitCtrl(0), 1);
    // Typed text goes to the focused window, so the edit needs the focus before any test calls
    // Type.
    edit.SetFocus();
    hl::pump();
  }

 public:
  // This and the helpers below are public because the editing table's lambdas reach them through
  // an OskEdits reference, which protected access would refuse.
  void TearDown() override {
    edit.DestroyWindow();
    dlgbase_test::ThemedFrame::TearDown();
  }
  std::string Text() {
    std::string s;
    edit.GetText(s);
    return s;
  }
  // What any caller of the window API sees: the mask, in contrast to Text(), which reads the held
  // characters.
  std::string Window() {
    char buf[64] = {};
    ::GetWindowTextA(edit.m_hWnd, buf, sizeof buf);
    return buf;
  }
  void Type(const char* s) {
    hl::type_text(s);
    hl::pump();
  }
  // Delivers a character the way the on-screen keyboard does, as a pointer to a scrambled record
  // in wParam. The record is not freed here after the send.
  void FromKeyboard(char c) { edit.SendMessage(OskMsgChar(), (WPARAM)KeepScrambledChar(c), 0); }
  void KeyboardBackspace() { edit.SendMessage(OskMsgBackspace(), 0, 0); }
  void Ctrl(UINT vk) {
    hl::key_down(VK_CONTROL);
    hl::press(vk);
    // Pumps while Ctrl is still down, so that the key is handled as a Ctrl combination.
    hl::pump();
    hl::key_up(VK_CONTROL);
    hl::pump();
  }
  void SetClipboard(const char* s) {
    ASSERT_TRUE(OpenClipboard(host));
    EmptyClipboard();
    // The clipboard needs a movable block, and the extra byte holds the terminating zero. Once
    // SetClipboardData has succeeded the system owns the block, so it is not freed here.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, strlen(s) + 1);
    memcpy(GlobalLock(g), s, strlen(s) + 1);
    GlobalUnlock(g);
    SetClipboardData(CF_TEXT, g);
    CloseClipboard();
  }
  std::string Clipboard() {
    std::string out;
    // A clipboard that cannot be opened gives a marker text, so it is not mistaken for an empty
    // one.
    if (!OpenClipboard(host)) return "<no clipboard>";
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
      // Copied while the clipboard is open, because the handle belongs to the clipboard and not to
      // the caller.
      out = static_cast<const char*>(GlobalLock(h));
      GlobalUnlock(h);
    }
    CloseClipboard();
    return out;
  }
  TestOskEdit edit;
};

TEST_F(OskEdits, EditingTable) {
  // act performs the input on a freshly reset edit, and text is the clear text that must be held
  // afterwards.
  struct Case {
    const char* name;
    std::function<void(OskEdits&)> act;
    const char* text;
  };
  const Case cases[] = {
      {"typed", [](OskEdits& t) { t.Type("abc"); }, "abc"},
      {"insert at caret",
       [](OskEdits& t) {
         t.Type("abc");
         t.edit.SetSel(1, 1);
         t.Type("x");
       },
       "axbc"},
      {"backspace at the caret",
       [](OskEdits& t) {
         t.Type("abc");
         // With the caret at 2 the b before it goes, leaving "ac".
         t.edit.SetSel(2, 2);
         hl::press(VK_BACK);
         hl::pump();
       },
       "ac"},
      {"backspace at the start",
       [](OskEdits& t) {
         t.Type("abc");
         t.edit.SetSel(0, 0);
         hl::press(VK_BACK);
         hl::pump();
       },
       "abc"},
      {"17th typed with 16",
       [](OskEdits& t) {
         // The limit counts characters and drops the excess: g is the 17th. The next row checks
         // the same limit for characters sent by the on-screen keyboard.
         t.edit.SetMaxTextLength(16);
         t.Type("0123456789abcdefg");
       },
       "0123456789abcdef"},
      {"17th from the keyboard with 16",
       [](OskEdits& t) {
         t.edit.SetMaxTextLength(16);
         t.edit.SetText("0123456789abcdef");
         t.FromKeyboard('z');
       },
       "0123456789abcdef"},
      {"letters refused",
       [](OskEdits& t) {
         t.edit.DisableLetter(1);
         t.Type("a1B-");
       },
       "1-"},
      {"signs refused",
       [](OskEdits& t) {
         t.edit.DisableSign(1);
         t.Type("a1-~");
       },
       "a1"},
      {"typing refused, keyboard works",
       [](OskEdits& t) {
         // DisableKey blocks the physical keyboard only, its backspace included. The records still
         // arrive: z and y go in, and the keyboard's own backspace removes the y.
         t.edit.DisableKey(1);
         t.Type("ab");
         hl::press(VK_BACK);
         t.FromKeyboard('z');
         t.FromKeyboard('y');
         t.KeyboardBackspace();
       },
       "z"},
      {"Ctrl+V",
       [](OskEdits& t) {
         t.SetClipboard("X");
         t.Type("ab");
         t.Ctrl('V');
       },
       "ab"},
      {"right click",
       [](OskEdits& t) {
         t.Type("ab");
         CRect r;
         t.edit.GetWindowRect(&r);
         hl::click(r.left + 5, r.top + 5, 1);
         hl::pump();
         t.Type("c");
       },
       "abc"},
      {"arrow keys",
       [](OskEdits& t) {
         t.Type("ab");
         // Neither key may move the caret. If Home worked, the c would land in front and give
         // "cab".
         hl::press(VK_LEFT);
         hl::press(VK_HOME);
         hl::pump();
         t.Type("c");
       },
       "abc"},
      {"empty SetText keeps",
       [](OskEdits& t) {
         t.Type("ab");
         t.edit.SetText("");
         t.edit.SetText(nullptr);
       },
       "ab"},
      {"SetText beyond 18", [](OskEdits& t) { t.edit.SetText("abcdefghijklmnopqrst"); }, "abcdefghijklmnopqr"},
      {"space, tab and GBK", [](OskEdits& t) { t.Type(" \t中"); }, ""},
      {"Clear", [](OskEdits& t) {
         t.Type("ab");
         t.edit.Clear();
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share one edit, so text, limit and flags are put back to their defaults before
    // each.
    edit.Clear();
    edit.SetMaxTextLength(18);
    edit.DisableKey(0);
    edit.DisableLetter(0);
    edit.DisableSign(0);
    edit.SetFocus();
    c.act(*this);
    EXPECT_EQ(Text(), c.text);
    // The window must show exactly one star for each held character, whichever way the text was
    // entered.
    EXPECT_EQ(Window(), std::string(strlen(c.text), '*'));
    // An undo buffer would be a second copy of earlier text, so the control must not offer one.
    EXPECT_FALSE(edit.SendMessage(EM_CANUNDO, 0, 0));
  }
}

TEST_F(OskEdits, AccessorsAndFlags) {
  EXPECT_EQ(edit.GetMaxTextLength(), 18);
  edit.SetMaxTextLength(0xFFFF);
  EXPECT_EQ(edit.GetMaxTextLength(), 0xFFFF);
  // Combining with | shows that all three flags are 0, and the & below that all three are 1.
  EXPECT_EQ(edit.IsDisableKey() | edit.IsDisableSign() | edit.IsDisableLetter(), 0);
  edit.DisableKey(1);
  edit.DisableSign(1);
  edit.DisableLetter(1);
  EXPECT_EQ(edit.IsDisableKey() & edit.IsDisableSign() & edit.IsDisableLetter(), 1);
  COskEdit detached;
  // With no window attached InitCtrl refuses and returns 0.
  EXPECT_EQ(detached.InitCtrl(0), 0);
  EXPECT_NE(OskMsgChar(), 0u);
  EXPECT_NE(OskMsgBackspace(), 0u);
  EXPECT_NE(OskMsgChar(), OskMsgBackspace());
}

// The layer has no input method: detaching it in InitCtrl changes nothing, and typing
// still reaches the edit as characters.
TEST_F(OskEdits, DetachingTheInputMethodIsANoOp) {
  HIMC imc = ::ImmGetContext(edit.m_hWnd);
  EXPECT_NE(imc, nullptr);  // InitCtrl's detaching left the context as it was
  EXPECT_EQ(::ImmAssociateContext(edit.m_hWnd, nullptr), nullptr);
  EXPECT_EQ(::ImmGetContext(edit.m_hWnd), imc);
  EXPECT_TRUE(::ImmReleaseContext(edit.m_hWnd, imc));
  Type("ab");
  EXPECT_EQ(Text(), "ab");
  EXPECT_EQ(Window(), "**");
}

TEST_F(OskEdits, MouseDragSelectsNothing) {
  Type("abcdef");
  edit.SetSel(2, 2);
  CRect r;
  edit.GetWindowRect(&r);
  // Drags over nearly the full width, which in an ordinary edit would select text. Equal start and
  // end mean that the selection is empty.
  hl::drag(r.left + 3, r.top + 10, r.right - 3, r.top + 10);
  hl::pump();
  int s = 0, e = 0;
  edit.GetSel(s, e);
  EXPECT_EQ(s, e);
  // A double click would normally select a word, so it is checked as well.
  hl::double_click(r.left + 20, r.top + 10);
  hl::pump();
  edit.GetSel(s, e);
  EXPECT_EQ(s, e);
  EXPECT_EQ(Text(), "abcdef");
}

TEST_F(OskEdits, WideTextIsNewEachRead) {
  Type("ab1");
  BSTR first = nullptr, second = nullptr;
  edit.GetText(&first);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(SysStringLen(first), 3u);
  EXPECT_EQ(first[0], u'a');
  EXPECT_EQ(first[2], u'1');
  // The second read invalidates the string from the first. The caller neither frees a returned
  // string nor uses it after the next read.
  edit.GetText(&second);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::u16string(second), u"ab1");  // the first is freed (ASan reports a leak otherwise)
  edit.Clear();
  BSTR empty = nullptr;
  edit.GetText(&empty);
  // An empty field still gives a valid string of length 0, not a null pointer.
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
}

class OskSecrecy : public OskEdits {
 protected:
  // Fills the edit by both routes, three typed characters and one sent as a keyboard record, so
  // the checks cover each. The X on the clipboard is a marker that would reveal either a copy out
  // or a paste in.
  void Enter() {
    Type("abc");
    FromKeyboard('d');
    SetClipboard("X");
  }
  void ExpectUntouched() {
    EXPECT_EQ(Text(), "abcd");
    EXPECT_EQ(Window(), "****");
    EXPECT_EQ(Clipboard(), "X");
  }
};

TEST_F(OskSecrecy, WindowTextIsMasked) {
  Enter();
  char buf[32] = {};
  EXPECT_EQ(::GetWindowTextA(edit.m_hWnd, buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "****");
  memset(buf, 0, sizeof buf);
  // Sends the message directly as well, since reading through the API function is not the only way
  // to ask for the text.
  edit.SendMessage(WM_GETTEXT, sizeof buf, (LPARAM)buf);
  EXPECT_STREQ(buf, "****");
  EXPECT_FALSE(edit.SendMessage(EM_CANUNDO, 0, 0));
}

TEST_F(OskSecrecy, ClipboardNeverSeesOrFeedsTheText) {
  Enter();
  // Everything is selected, so a working copy would have something to put on the clipboard.
  edit.SetSel(0, -1);
  Ctrl('C');
  ExpectUntouched();
  edit.SetSel(0, -1);
  Ctrl('X');
  ExpectUntouched();
  // With the caret at the end, a paste that got through would show up as "abcdX".
  edit.SetSel(4, 4);
  Ctrl('V');
  ExpectUntouched();
  CRect r;
  edit.GetWindowRect(&r);
  hl::click(r.left + 5, r.top + 5, 1);
  hl::pump();
  ExpectUntouched();
  for (UINT m : {UINT(WM_COPY), UINT(WM_CUT), UINT(WM_PASTE), UINT(WM_CLEAR), UINT(WM_UNDO), UINT(EM_UNDO)}) {
    SCOPED_TRACE(m);
    // These messages skip the key handling altogether. The full selection is renewed each time, so
    // that a cut or clear which worked would empty the text.
    edit.SetSel(0, -1);
    edit.SendMessage(m, 0, 0);
    ExpectUntouched();
  }
}

TEST_F(OskSecrecy, BadRecordsAreIgnored) {
  Enter();
  auto make = [](int len, char fill) {
    auto* v = new _PDVALUE;
    v->nLen = len;
    // At least one byte is allocated, so even a record with a zero or negative length carries a
    // valid pointer. Only its length is wrong.
    v->pText = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, len > 0 ? len : 1));
    memset(v->pText, fill, len > 0 ? len : 1);
    return v;
  };
  // a good record cut short, an overlong one, a negative length, garbage and a null record
  _PDVALUE* good = KeepScrambledChar('e');
  // Takes the key and the first 20 bytes of a genuine record, so the only thing wrong with it is
  // the missing rest.
  auto* cut = new _PDVALUE;
  cut->nKey = good->nKey;
  cut->nLen = 20;
  cut->pText = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, 20));
  memcpy(cut->pText, good->pText, 20);
  delete good;
  _PDVALUE* bad[] = {cut, make(300, 'A'), make(-4, 'A'), make(56, '\x7f')};
  for (_PDVALUE* v : bad) edit.SendMessage(OskMsgChar(), (WPARAM)v, 0);
  // A message without a record must be survived too.
  edit.SendMessage(OskMsgChar(), 0, 0);
  ExpectUntouched();
}

// ---- CPwdEdit -----------------------------------------------------------------------------

class PwdEdits : public dlgbase_test::ThemedFrame {
 protected:
  void SetUp() override {
    dlgbase_test::ThemedFrame::SetUp();
    CWndMsgPassHandle::Init();
    dui_mgr.Init();  // registers button_click
    // Help text, button flags and font are set first, so they are already there when Create makes
    // the window.
    pwd.m_strHelpText = "Password";
    pwd.m_nBtnFlags = 3;
    pwd.SetFont(const_cast<CFontProperty*>(gdi_mgr.GetFontProperty(0)));
    ASSERT_TRUE(pwd.Create("WndEdit", "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 42), &frame, 7));
    hl::pump();
  }
  void TearDown() override {
    // Release comes before DestroyWindow, while the control still has its window.
    pwd.Release();
    pwd.DestroyWindow();
    dlgbase_test::ThemedFrame::TearDown();
  }
  CPwdEdit pwd;
};

TEST_F(PwdEdits, TypedTextIsClearOnlyThroughTheReader) {
  COskEdit& inner = pwd.GetOskEditCtrl();
  ASSERT_TRUE(::IsWindow(inner.m_hWnd));
  // The general accessor and the password one must give the same object, so code that knows only
  // the base class reaches the protected edit.
  EXPECT_EQ(pwd.GetEditCtrl(), &inner);
  CRect r;
  pwd.GetWindowRect(&r);
  hl::click(r.left + 100, r.top + 16);
  hl::pump();
  EXPECT_EQ(::GetFocus(), inner.m_hWnd);
  hl::type_text("abc");
  hl::pump();
  inner.SendMessage(OskMsgChar(), (WPARAM)KeepScrambledChar('d'), 0);
  std::string clear;
  pwd.GetWindowTextA(clear);
  EXPECT_EQ(clear, "abcd");
  CString viaCString;
  // The std::string and CString overloads are separate readers, and both must give the clear text.
  pwd.GetWindowTextA(viaCString);
  EXPECT_EQ(viaCString, CString("abcd"));
  char buf[32] = {};
  ::GetWindowTextA(inner.m_hWnd, buf, sizeof buf);
  EXPECT_STREQ(buf, "****");
  memset(buf, 0, sizeof buf);
  ::GetWindowTextA(pwd.m_hWnd, buf, sizeof buf);
  // Goes through the outer field's text one character at a time and stops at the zero, which
  // strchr would otherwise find at the end of "abcd". The outer window must not hold even one
  // typed character.
  for (const char* p = buf; *p; ++p) EXPECT_EQ(strchr("abcd", *p), nullptr) << buf;
  memset(buf, 0, sizeof buf);
  pwd.SendMessage(WM_GETTEXT, sizeof buf, (LPARAM)buf);
  for (const char* p = buf; *p; ++p) EXPECT_EQ(strchr("abcd", *p), nullptr) << buf;
}

TEST_F(PwdEdits, SetWindowTextShowsTheEdit) {
  COskEdit& inner = pwd.GetOskEditCtrl();
  EXPECT_FALSE(inner.IsWindowVisible());
  // Setting a text takes the place of the help text, so the inner edit, hidden while the field is
  // empty, has to appear.
  pwd.SetWindowTextA("pw1");
  EXPECT_TRUE(inner.IsWindowVisible());
  std::string clear;
  pwd.GetWindowTextA(clear);
  EXPECT_EQ(clear, "pw1");
}

TEST_F(PwdEdits, RightButtonTogglesTheKeyboardBelowTheControl) {
  COskEdit& inner = pwd.GetOskEditCtrl();
  // Remembered before the keyboard opens, to check later that showing it did not change the active
  // window.
  HWND active = ::GetActiveWindow();
  pwd.SetBtnImage(1, const_cast<CImageProperty*>(gdi_mgr.GetImageProperty(22)));
  pwd.ReLayout();
  pwd.RedrawWindow();
  hl::pump();
  CRect r, e;
  pwd.GetWindowRect(&r);
  inner.GetWindowRect(&e);
  // Makes sure there is room for a button to the right of the edit before its position is worked
  // out from the edit's edge.
  ASSERT_LT(e.right + 5, r.right);
  // the right button sits 5 pixels after the inner edit
  const int bx = e.right + 5 + 8;
  hl::click(bx, r.top + 16);
  hl::pump();
  ASSERT_TRUE(inner.IsShowOsk());
  CRect k;
  ::GetWindowRect(inner.GetOskWnd().m_hWnd, &k);
  EXPECT_EQ(k.left, r.left);
  EXPECT_EQ(k.top, r.bottom);
  EXPECT_EQ(::GetFocus(), inner.m_hWnd);
  EXPECT_EQ(::GetActiveWindow(), active);
  hl::capture_screen(shots_dir() + "/password_keyboard.png");
  hl::click(bx + 5, r.top + 22);  // out of the double-click square
  hl::pump();
  EXPECT_FALSE(inner.IsShowOsk());
}

TEST_F(PwdEdits, MovingTheDialogHidesTheKeyboard) {
  COskEdit& inner = pwd.GetOskEditCtrl();
  inner.ShowOsk(1);
  ASSERT_TRUE(inner.IsShowOsk());
  RECT moving{0, 0, 10, 10};
  // The message goes to the parent window and not to the field, yet the keyboard has to close, as
  // it would otherwise stay behind while the dialog moves.
  frame.SendMessage(WM_MOVING, 1, (LPARAM)&moving);
  EXPECT_FALSE(inner.IsShowOsk());
}

}  // namespace
