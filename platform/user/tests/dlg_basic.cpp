// Dialogs from templates, keyboard navigation, buttons, edits, message boxes and
// resources, driven headless through real messages.

#include <cstdlib>
#include <functional>
#include <string>

#include "msgrec.h"
#include "plat/wingdi.h"
#include "plat/afxstr.h"
#include <atomic>
#include <thread>
#include "own_window.h"

namespace hl = plat::headless;

namespace {

// The modeless dialog of the running Dlg test. It is null outside those tests, and dialog_pump_one
// then dispatches messages plainly.
HWND g_dlg = nullptr;

// Handles one queued message and returns false when the queue is empty or WM_QUIT is next. It
// peeks without removing first, so that a quit message stays in the queue for the loop it is meant
// for. IsDialogMessageA gets each message before normal dispatch; what it accepts must not be
// dispatched again, or the key would act twice.
bool dialog_pump_one() {
  MSG m;
  if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) return false;
  if (m.message == WM_QUIT) return false;
  PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
  if (!g_dlg || !IsDialogMessageA(g_dlg, &m)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return true;
}

// What the dialog procedure saw.
struct Seen {
  // Stays 0 when a template is refused before the dialog procedure is called, which is how the
  // tests with cut templates tell a clean refusal from a half-built dialog.
  int init = 0;
  std::vector<std::pair<int, int>> commands;  // id, code
  // These are copies made during WM_DRAWITEM. Their hDC is only valid while that message is
  // handled, so later checks may use the ids, actions and states but not the DC.
  std::vector<DRAWITEMSTRUCT> draws;
  int en_change = 0;
  int en_maxtext = 0;
  std::function<void(HWND)> tick;  // run on the script timer (modal tests)
} g_seen;

INT_PTR CALLBACK test_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      ++g_seen.init;
      // The timer starts only if a script is already present, so tick must be assigned before the
      // dialog is created. Its messages are delivered by the dialog's own modal loop, which lets a
      // test act while the DialogBox call blocks.
      if (g_seen.tick) SetTimer(dlg, 7, 1, nullptr);
      return TRUE;
    case WM_TIMER:
      if (wp == 7 && g_seen.tick) g_seen.tick(dlg);
      return TRUE;
    case WM_COMMAND:
      // Edit notifications are counted, while button clicks are stored with their control id.
      // BN_CLICKED is 0, the same code that Enter and Esc produce through IsDialogMessageA, so
      // keyboard commands land in the same list as mouse clicks.
      if (HIWORD(wp) == EN_CHANGE) ++g_seen.en_change;
      else if (HIWORD(wp) == EN_MAXTEXT) ++g_seen.en_maxtext;
      else if (HIWORD(wp) == BN_CLICKED || HIWORD(wp) == 0) g_seen.commands.push_back({LOWORD(wp), HIWORD(wp)});
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        // The results 100 and 200 differ from the button ids, so a modal caller that receives 100
        // knows the value came from this EndDialog call.
        if (HIWORD(wp) == BN_CLICKED) EndDialog(dlg, LOWORD(wp) == IDOK ? 100 : 200);
      }
      return TRUE;
    case WM_DRAWITEM: {
      auto* di = (DRAWITEMSTRUCT*)lp;
      g_seen.draws.push_back(*di);
      FillRect(di->hDC, &di->rcItem, (HBRUSH)GetStockObject((di->itemState & ODS_SELECTED) ? BLACK_BRUSH : GRAY_BRUSH));
      // A dialog procedure's return value only says that the message was handled. The answer to
      // WM_DRAWITEM itself travels through DWLP_MSGRESULT, which must be set just before
      // returning, because a nested message could overwrite it.
      SetWindowLongPtrA(dlg, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
  }
  return FALSE;
}

// The radio buttons need consecutive ids, as CheckRadioButton takes the first and last id of a
// range and unchecks the ones in between.
enum {
  ID_NAME = 101, ID_PASS, ID_R1, ID_R2, ID_R3, ID_CHECK, ID_OD, ID_LABEL, ID_COUNT
};

// A login-like form: label, two edits, a radio group, a check box, owner-draw button, OK, Cancel.
std::vector<uint8_t> form() {
  plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, 0, 0, 200, 130,
                         "登录测试");
  // The order of the items is the tab order, and it also decides which control a label's mnemonic
  // reaches: the one after it. WS_GROUP on ID_R1 opens the radio group and WS_GROUP on ID_CHECK
  // closes it, so inserting or moving an item changes what the navigation tests expect.
  t.add("Static", "用户名(&U):", ID_LABEL, WS_VISIBLE | SS_LEFT, 8, 10, 50, 10)
      .add(MAKEINTRESOURCEA(0x81), "", ID_NAME, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 60, 8, 120, 13)
      .add("Edit", "", ID_PASS, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL, 60, 26, 120, 13)
      .add("Button", "现货", ID_R1, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 8, 46, 50, 10)
      .add("Button", "延期", ID_R2, WS_VISIBLE | BS_AUTORADIOBUTTON, 60, 46, 50, 10)
      .add("Button", "远期", ID_R3, WS_VISIBLE | BS_AUTORADIOBUTTON, 112, 46, 50, 10)
      .add("Button", "记住密码(&R)", ID_CHECK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 8, 62, 80, 10)
      .add("Button", "", ID_OD, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 100, 62, 30, 12)
      .add("Button", "确定", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 40, 100, 50, 14)
      .add("Button", "取消", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 110, 100, 50, 14);
  return t.bytes();
}

// Gives each test a fresh, visible dialog built by form() and makes hl::pump() run through
// dialog_pump_one. Tests inject input with hl, pump, and only then look at the controls or at
// g_seen, because injected input has no effect until the queue is processed.
class Dlg : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the creation call, since WM_INITDIALOG arrives during it and is counted in
    // the new object.
    g_seen = Seen{};
    bytes_ = form();
    g_dlg = CreateDialogIndirectParamA(nullptr, (LPCDLGTEMPLATE)bytes_.data(), nullptr, test_proc, 0);
    ASSERT_TRUE(g_dlg);
    ShowWindow(g_dlg, SW_SHOW);
    hl::set_pump_one(dialog_pump_one);
    hl::pump();
  }
  void TearDown() override {
    // The default pump is restored first, so that the messages left over from destroying the
    // dialog, and those of later tests, no longer pass through dialog_pump_one.
    hl::set_pump_one(hl::default_pump_one());
    if (IsWindow(g_dlg)) DestroyWindow(g_dlg);
    g_dlg = nullptr;
    hl::pump();
  }
  int focus_id() { return GetDlgCtrlID(GetFocus()); }
  HWND item(int id) { return GetDlgItem(g_dlg, id); }
  // Returns screen coordinates, which is what the mouse functions of hl expect.
  POINT center(int id) {
    RECT r;
    GetWindowRect(item(id), &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void key(UINT vk) {
    hl::press(vk);
    hl::pump();
  }
  std::vector<uint8_t> bytes_;
};

}  // namespace

TEST_F(Dlg, TemplateCreatesControlsInDialogUnits) {
  EXPECT_EQ(g_seen.init, 1);
  char cls[32];
  GetClassNameA(item(ID_NAME), cls, sizeof cls);  // placed by atom 0x81
  EXPECT_STREQ(cls, "Edit");
  // The template position of ID_NAME as a rectangle in dialog units: right is 60 + 120 = 180 and
  // bottom is 8 + 13 = 21. MapDialogRect converts it to pixels in place, and the result is
  // compared with the window's offset from the dialog's client origin.
  RECT r{60, 8, 180, 21};
  ASSERT_TRUE(MapDialogRect(g_dlg, &r));
  RECT w;
  GetWindowRect(item(ID_NAME), &w);
  POINT o{0, 0};
  ClientToScreen(g_dlg, &o);
  EXPECT_EQ(w.left - o.x, r.left);
  EXPECT_EQ(w.top - o.y, r.top);
  EXPECT_EQ(w.right - w.left, r.right - r.left);
  // the controls got the template font
  EXPECT_EQ(SendMessageA(item(ID_NAME), WM_GETFONT, 0, 0), SendMessageA(g_dlg, WM_GETFONT, 0, 0));
  EXPECT_NE(SendMessageA(g_dlg, WM_GETFONT, 0, 0), 0);
  // WM_INITDIALOG returned TRUE: the first tab stop has the focus
  EXPECT_EQ(focus_id(), ID_NAME);
  EXPECT_EQ(LOWORD(SendMessageA(g_dlg, DM_GETDEFID, 0, 0)), IDOK);
  EXPECT_EQ(HIWORD(SendMessageA(g_dlg, DM_GETDEFID, 0, 0)), DC_HASDEFID);
}

TEST_F(Dlg, TabShiftTabAndArrowsInGroups) {
  key(VK_TAB);
  EXPECT_EQ(focus_id(), ID_PASS);
  key(VK_TAB);  // the radio group: only its first member is a tab stop
  EXPECT_EQ(focus_id(), ID_R1);
  key(VK_RIGHT);  // arrows move within the group and check automatic radios
  EXPECT_EQ(focus_id(), ID_R2);
  EXPECT_EQ(IsDlgButtonChecked(g_dlg, ID_R2), (UINT)BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(g_dlg, ID_R1), (UINT)BST_UNCHECKED);
  key(VK_DOWN);
  key(VK_DOWN);  // wraps inside the group
  EXPECT_EQ(focus_id(), ID_R1);
  key(VK_UP);
  EXPECT_EQ(focus_id(), ID_R3);
  EXPECT_EQ(IsDlgButtonChecked(g_dlg, ID_R3), (UINT)BST_CHECKED);
  key(VK_TAB);
  EXPECT_EQ(focus_id(), ID_CHECK);
  key(VK_SPACE);
  EXPECT_EQ(IsDlgButtonChecked(g_dlg, ID_CHECK), (UINT)BST_CHECKED);
  // Three tab stops follow the check box: the owner-draw button, OK and Cancel.
  key(VK_TAB);
  key(VK_TAB);
  key(VK_TAB);
  EXPECT_EQ(focus_id(), IDCANCEL);
  key(VK_TAB);  // wraps to the first
  EXPECT_EQ(focus_id(), ID_NAME);
  // Shift is already released again when the pump runs. The backward step works because the key
  // state follows the messages as they are read, so Tab is still seen with Shift down.
  hl::key_down(VK_SHIFT);
  hl::press(VK_TAB);
  hl::key_up(VK_SHIFT);
  hl::pump();
  EXPECT_EQ(focus_id(), IDCANCEL);
  // the checked radio is now the group's tab stop
  SetFocus(item(ID_CHECK));
  hl::key_down(VK_SHIFT);
  hl::press(VK_TAB);
  hl::key_up(VK_SHIFT);
  hl::pump();
  EXPECT_EQ(focus_id(), ID_R3);
  EXPECT_EQ(GetNextDlgGroupItem(g_dlg, item(ID_R3), FALSE), item(ID_R1));
  EXPECT_EQ(GetNextDlgTabItem(g_dlg, item(ID_CHECK), FALSE), item(ID_OD));
}

TEST_F(Dlg, EnterGoesToDefaultOrFocusedButtonEscToCancel) {
  key(VK_RETURN);  // focus in an edit: the default button
  ASSERT_FALSE(g_seen.commands.empty());
  EXPECT_EQ(g_seen.commands.back().first, IDOK);
  SetFocus(item(IDCANCEL));
  g_seen.commands.clear();
  // With TRUE in lParam, wParam is a window handle. This message moves the default-button style
  // together with the focus, which a bare SetFocus does not promise.
  SendMessageA(g_dlg, WM_NEXTDLGCTL, (WPARAM)item(IDCANCEL), TRUE);
  hl::pump();
  // a focused push button takes over the default look, and Enter presses it
  EXPECT_TRUE(SendMessageA(item(IDCANCEL), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  EXPECT_FALSE(SendMessageA(item(IDOK), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  key(VK_RETURN);
  ASSERT_FALSE(g_seen.commands.empty());
  EXPECT_EQ(g_seen.commands.back().first, IDCANCEL);
  // An edit is not a push button, so the default style goes back to IDOK, the dialog's own default
  // id.
  SendMessageA(g_dlg, WM_NEXTDLGCTL, (WPARAM)item(ID_NAME), TRUE);
  EXPECT_TRUE(SendMessageA(item(IDOK), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  g_seen.commands.clear();
  key(VK_ESCAPE);
  ASSERT_EQ(g_seen.commands.size(), 1u);
  EXPECT_EQ(g_seen.commands[0].first, IDCANCEL);
  // a disabled default button is not pressed
  EnableWindow(item(IDOK), FALSE);
  g_seen.commands.clear();
  key(VK_RETURN);
  EXPECT_TRUE(g_seen.commands.empty());
}

TEST_F(Dlg, MnemonicsFocusAndClick) {
  SetFocus(item(ID_CHECK));
  hl::key_down(VK_MENU);
  hl::press('U');  // label mnemonic: the control after it
  hl::key_up(VK_MENU);
  hl::pump();
  EXPECT_EQ(focus_id(), ID_NAME);
  hl::key_down(VK_MENU);
  hl::press('R');
  hl::key_up(VK_MENU);
  hl::pump();
  EXPECT_EQ(focus_id(), ID_CHECK);
  EXPECT_EQ(IsDlgButtonChecked(g_dlg, ID_CHECK), (UINT)BST_CHECKED);
}

TEST_F(Dlg, DlgItemTextAndInt) {
  ASSERT_TRUE(SetDlgItemInt(g_dlg, ID_NAME, (UINT)-42, TRUE));
  BOOL ok = FALSE;
  EXPECT_EQ((int)GetDlgItemInt(g_dlg, ID_NAME, &ok, TRUE), -42);
  EXPECT_TRUE(ok);
  GetDlgItemInt(g_dlg, ID_NAME, &ok, FALSE);  // a sign is not a number unsigned
  EXPECT_FALSE(ok);
  // Blanks around the number are accepted, while trailing letters and empty text are errors.
  // 4294967296 is 2^32, one more than a UINT holds, so it fails instead of wrapping to 0. The
  // value is compared only for the cases that succeed.
  struct {
    const char* text;
    BOOL ok;
    UINT value;
  } cases[] = {{"123", TRUE, 123}, {" 7 ", TRUE, 7}, {"12a", FALSE, 0}, {"", FALSE, 0}, {"4294967296", FALSE, 0}};
  for (auto& c : cases) {
    SetDlgItemTextA(g_dlg, ID_NAME, c.text);
    UINT v = GetDlgItemInt(g_dlg, ID_NAME, &ok, FALSE);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  char buf[8];
  SetDlgItemTextA(g_dlg, ID_NAME, "黄金现货");
  // A buffer of 6 leaves 5 bytes for text. Each of these characters takes two, so the third would
  // be split after its first byte and is left out, giving 4.
  EXPECT_EQ(GetDlgItemTextA(g_dlg, ID_NAME, buf, 6), 4u);  // never half a character
  EXPECT_STREQ(buf, "黄金");
  CheckRadioButton(g_dlg, ID_R1, ID_R3, ID_R2);
  EXPECT_EQ(IsDlgButtonChecked(g_dlg, ID_R2), (UINT)BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(g_dlg, ID_R1), (UINT)BST_UNCHECKED);
}

TEST_F(Dlg, EditGbkTextEditing) {
  HWND e = item(ID_NAME);
  SetFocus(e);
  // Changes are counted from here, so notifications sent while the dialog was created do not
  // matter.
  int changes0 = g_seen.en_change;
  hl::type_text("ab黄金");
  hl::pump();
  char buf[64];
  GetWindowTextA(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "ab黄金");
  EXPECT_EQ(g_seen.en_change - changes0, 4);  // one per character, a double-byte one counts once
  key(VK_BACK);  // the whole double-byte character goes
  GetWindowTextA(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "ab黄");
  key(VK_LEFT);  // caret before 黄
  DWORD s = 0, t = 0;
  // Positions are byte offsets, so the caret behind "ab" is at 2, and VK_DELETE then removes both
  // bytes of the character after it.
  SendMessageA(e, EM_GETSEL, (WPARAM)&s, (LPARAM)&t);
  EXPECT_EQ(s, 2u);
  key(VK_DELETE);
  GetWindowTextA(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "ab");
  // a selection that would split a character snaps to a boundary
  SetWindowTextA(e, "金价");
  // "金价" is 4 bytes long with boundaries at 0, 2 and 4. Offsets 1 and 3 each fall inside a
  // character and move down to 0 and 2, so the replacement below takes out exactly the first
  // character.
  SendMessageA(e, EM_SETSEL, 1, 3);
  SendMessageA(e, EM_GETSEL, (WPARAM)&s, (LPARAM)&t);
  EXPECT_EQ(s, 0u);
  EXPECT_EQ(t, 2u);
  SendMessageA(e, EM_REPLACESEL, TRUE, (LPARAM)"银");
  GetWindowTextA(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "银价");
  EXPECT_TRUE(SendMessageA(e, EM_UNDO, 0, 0));
  GetWindowTextA(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "金价");
  SendMessageA(e, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_FALSE(SendMessageA(e, EM_CANUNDO, 0, 0));
}

TEST_F(Dlg, EditLimitNumberAndClipboard) {
  HWND e = item(ID_NAME);
  SetFocus(e);
  SendMessageA(e, EM_LIMITTEXT, 5, 0);
  hl::type_text("ab黄金");  // 6 bytes: the last character does not fit whole
  hl::pump();
  char buf[64];
  GetWindowTextA(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "ab黄");
  EXPECT_GE(g_seen.en_maxtext, 1);
  SendMessageA(e, EM_SETSEL, 0, -1);
  SendMessageA(e, WM_COPY, 0, 0);
  SendMessageA(e, EM_SETSEL, 4, 4);
  // A limit of 0 lifts the restriction to 5 bytes. Without this the paste would stop short, since
  // 4 bytes are present and 4 more are added.
  SendMessageA(e, EM_LIMITTEXT, 0, 0);
  SendMessageA(e, WM_PASTE, 0, 0);
  GetWindowTextA(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "ab黄ab黄");
  // The style bits are changed on the living window and take effect on the next typed character:
  // ES_NUMBER drops the "x" of "1x2", and ES_READONLY further down drops the "3".
  SetWindowLongA(e, GWL_STYLE, GetWindowLongA(e, GWL_STYLE) | ES_NUMBER);
  SetWindowTextA(e, "");
  hl::type_text("1x2");
  hl::pump();
  GetWindowTextA(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "12");
  SetWindowLongA(e, GWL_STYLE, GetWindowLongA(e, GWL_STYLE) | ES_READONLY);
  hl::type_text("3");
  hl::pump();
  GetWindowTextA(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "12");
}

TEST_F(Dlg, PasswordEditHidesAndRefusesCopy) {
  HWND p = item(ID_PASS);
  EXPECT_EQ(SendMessageA(p, EM_GETPASSWORDCHAR, 0, 0), '*');
  SendMessageA(p, EM_SETPASSWORDCHAR, '#', 0);
  EXPECT_EQ(SendMessageA(p, EM_GETPASSWORDCHAR, 0, 0), '#');
  SetFocus(p);
  hl::type_text("密码1");
  hl::pump();
  char buf[32];
  GetWindowTextA(p, buf, sizeof buf);
  EXPECT_STREQ(buf, "密码1");
  // the clipboard never receives a password
  OpenClipboard(nullptr);
  // The clipboard is emptied first, because text left by an earlier copy would make the format
  // check succeed whatever this edit does.
  EmptyClipboard();
  CloseClipboard();
  SendMessageA(p, EM_SETSEL, 0, -1);
  SendMessageA(p, WM_COPY, 0, 0);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  // three password characters are drawn, whatever the text bytes: compare pixels with "###"
  std::vector<uint32_t> a, b;
  int w, h, w2, h2;
  SendMessageA(p, EM_SETSEL, (WPARAM)-1, 0);
  hl::pump();
  ASSERT_TRUE(hl::window_pixels(p, &a, &w, &h));
  // Character 0 turns the masking off, so the same text is now painted readably and the two pixel
  // buffers must differ.
  SendMessageA(p, EM_SETPASSWORDCHAR, 0, 0);
  hl::pump();
  ASSERT_TRUE(hl::window_pixels(p, &b, &w2, &h2));
  EXPECT_NE(a, b);  // shown as text now
}

TEST_F(Dlg, OwnerDrawButtonStates) {
  HWND od = item(ID_OD);
  g_seen.draws.clear();
  InvalidateRect(od, nullptr, TRUE);
  hl::pump();
  ASSERT_FALSE(g_seen.draws.empty());
  EXPECT_EQ(g_seen.draws.back().CtlType, (UINT)ODT_BUTTON);
  EXPECT_EQ(g_seen.draws.back().CtlID, (UINT)ID_OD);
  EXPECT_EQ(g_seen.draws.back().itemAction, (UINT)ODA_DRAWENTIRE);
  EXPECT_EQ(g_seen.draws.back().itemState & (ODS_SELECTED | ODS_FOCUS), 0u);
  POINT c = center(ID_OD);
  g_seen.draws.clear();
  // Only the press is injected, so the button stays down while the draws are examined. Taking the
  // focus and becoming selected are reported as separate actions, and the loop accepts them in
  // either order.
  hl::button(c.x, c.y, 0, true);
  hl::pump();
  bool focus_seen = false, selected_seen = false;
  for (auto& d : g_seen.draws) {
    if (d.itemAction == ODA_FOCUS && (d.itemState & ODS_FOCUS)) focus_seen = true;
    if (d.itemAction == ODA_SELECT && (d.itemState & ODS_SELECTED)) selected_seen = true;
  }
  EXPECT_TRUE(focus_seen);
  EXPECT_TRUE(selected_seen);
  g_seen.draws.clear();
  g_seen.commands.clear();
  hl::button(c.x, c.y, 0, false);
  hl::pump();
  ASSERT_FALSE(g_seen.draws.empty());
  EXPECT_EQ(g_seen.draws.back().itemState & ODS_SELECTED, 0u);
  // The command comes with the release and not with the press, and there must be exactly one.
  ASSERT_EQ(g_seen.commands.size(), 1u);
  EXPECT_EQ(g_seen.commands[0].first, ID_OD);
  EnableWindow(od, FALSE);
  g_seen.draws.clear();
  hl::pump();
  InvalidateRect(od, nullptr, TRUE);
  hl::pump();
  ASSERT_FALSE(g_seen.draws.empty());
  EXPECT_TRUE(g_seen.draws.back().itemState & ODS_DISABLED);
}

TEST_F(Dlg, ButtonClickReleasedOutsideDoesNotClick) {
  POINT c = center(IDCANCEL);
  g_seen.commands.clear();
  hl::button(c.x, c.y, 0, true);
  hl::pump();
  EXPECT_TRUE(SendMessageA(item(IDCANCEL), BM_GETSTATE, 0, 0) & BST_PUSHED);
  // The pointed-down button still receives the release although the mouse is 300 pixels away, and
  // it lets go without a command. The normal click afterwards shows that it is not left in the
  // pushed state.
  hl::move(c.x + 300, c.y + 300);
  hl::button(c.x + 300, c.y + 300, 0, false);
  hl::pump();
  EXPECT_TRUE(g_seen.commands.empty());
  hl::click(c.x, c.y);
  hl::pump();
  ASSERT_EQ(g_seen.commands.size(), 1u);
  EXPECT_EQ(g_seen.commands[0].first, IDCANCEL);
}

TEST_F(Dlg, Screenshot) {
  SetDlgItemTextA(g_dlg, ID_NAME, "张三");
  SetDlgItemTextA(g_dlg, ID_PASS, "secret");
  CheckDlgButton(g_dlg, ID_CHECK, BST_CHECKED);
  CheckRadioButton(g_dlg, ID_R1, ID_R3, ID_R1);
  hl::pump();
  std::string path = shots_dir() + "/dlg_form.png";
  ASSERT_TRUE(hl::capture_window(g_dlg, path));
  std::vector<uint32_t> px;
  int w, h;
  ASSERT_TRUE(hl::window_pixels(item(ID_NAME), &px, &w, &h));
  // the edit shows dark text on its white background
  int dark = 0;
  // Counts pixels whose two low bytes, blue and green, are both below 0x60. The white background
  // has 0xFF in both and cannot contribute.
  for (uint32_t p : px)
    if ((p & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60) ++dark;
  EXPECT_GT(dark, 5);
}

// ---- modal dialogs -------------------------------------------------------------------
TEST(DlgModal, DialogBoxRunsScriptAndEndDialogReturns) {
  g_seen = Seen{};
  auto bytes = form();
  int step = 0;
  // Each timer tick runs one step. Timer messages come only when the queue holds nothing else, so
  // the text typed in step 0 has been processed when step 1 reads it. The lambda refers to locals
  // of this test, and every later test resets g_seen before it creates a dialog with test_proc.
  g_seen.tick = [&](HWND dlg) {
    switch (step++) {
      case 0:
        EXPECT_TRUE(IsWindowVisible(dlg));
        hl::type_text("li");
        break;
      case 1: {
        char buf[16];
        GetDlgItemTextA(dlg, ID_NAME, buf, sizeof buf);
        EXPECT_STREQ(buf, "li");
        hl::press(VK_RETURN);
        break;
      }
      default:
        // If Enter does not close the dialog, the script gives up after some 50 ticks with -5. The
        // test then fails on the result instead of blocking.
        if (step > 50) EndDialog(dlg, -5);
    }
  };
  HWND owner = CreateWindowExA(0, "Static", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
  INT_PTR r = DialogBoxIndirectParamA(nullptr, (LPCDLGTEMPLATE)bytes.data(), owner, test_proc, 0);
  EXPECT_EQ(r, 100);
  EXPECT_TRUE(IsWindowEnabled(owner));  // the owner is enabled again
  DestroyWindow(owner);
}

TEST(DlgModal, QuitEndsTheLoopAndIsPostedAgain) {
  g_seen = Seen{};
  auto bytes = form();
  g_seen.tick = [](HWND) { PostQuitMessage(3); };
  INT_PTR r = DialogBoxIndirectParamA(nullptr, (LPCDLGTEMPLATE)bytes.data(), nullptr, test_proc, 0);
  EXPECT_EQ(r, -1);
  MSG m;
  // Besides checking the exit code 3, this takes the quit message off the queue. Left there, it
  // would stop the pump of the tests that follow.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
}

TEST(DlgModal, MalformedTemplateFails) {
  // a template resource cut short: its size bounds the reading
  HMODULE mod = plat::resource_module_for((const void*)&shots_dir);
  auto whole = form();
  // The first cut ends inside the 18-byte DLGTEMPLATE header, the second lies further in, and the
  // last drops only the final 3 bytes, so the reader has to check its bounds up to the end.
  for (size_t cut : {(size_t)10, (size_t)40, whole.size() - 3}) {
    plat::resource_add(mod, RT_DIALOG, "CUT", std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
    g_seen = Seen{};
    EXPECT_EQ(CreateDialogParamA(mod, "CUT", nullptr, test_proc, 0), nullptr) << cut;
    EXPECT_EQ(g_seen.init, 0);
  }
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(9999), nullptr, test_proc, 0), -1);
}

// ---- message boxes -------------------------------------------------------------------
namespace {
// Runs on every box_timer tick while a message box blocks the test. The steps capture locals of
// the test by reference, so the timer must be killed before those go out of scope.
std::function<void()> g_box_step;
void CALLBACK box_timer(HWND, UINT, UINT_PTR id, DWORD) {
  if (g_box_step) g_box_step();
}
// Message boxes are windows of the system dialog class "#32770". The result is null until the box
// exists, so each step checks it and otherwise waits for the next tick.
HWND find_box(const char* caption) { return zytest::own_window("#32770", caption); }
}  // namespace

TEST(DlgMsgBox, CustomTextsAnsweredByClick) {
  int step = 0;
  std::string shot = shots_dir() + "/dlg_msgbox.png";
  g_box_step = [&] {
    HWND box = find_box("交易确认");
    if (!box) return;
    // The counter moves only once the box is found, and the timer keeps ticking while the box
    // closes, so this makes sure that one click is sent.
    if (step++ == 0) {
      hl::capture_window(box, shot);
      HWND b = GetDlgItem(box, IDNO);
      char t[32];
      GetWindowTextA(b, t, sizeof t);
      EXPECT_STREQ(t, "稍后");
      RECT r;
      GetWindowRect(b, &r);
      hl::click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
  };
  UINT_PTR t = SetTimer(nullptr, 0, 5, box_timer);
  // The texts are assigned to the buttons in order, so IDNO shows the second one. The return value
  // remains the id of the button, whatever its text.
  int r = plat::message_box_texts(nullptr, "确认买入黄金 100 克？", "交易确认", MB_YESNO | MB_ICONQUESTION,
                                  {"立即", "稍后"});
  KillTimer(nullptr, t);
  EXPECT_EQ(r, IDNO);
}

TEST(DlgMsgBox, KeyboardDefaultButtonAndEscape) {
  struct Case {
    UINT type;
    UINT key;
    int expect;
  } cases[] = {
      {MB_OKCANCEL, VK_RETURN, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, VK_RETURN, IDCANCEL},
      {MB_YESNOCANCEL, VK_ESCAPE, IDCANCEL},
      {MB_OK, VK_ESCAPE, IDOK},
  };
  for (auto& c : cases) {
    // One key per box: a second press could stay in the queue and answer the box of the next case.
    bool sent = false;
    g_box_step = [&] {
      if (!sent && find_box("键盘")) {
        sent = true;
        hl::press(c.key);
      }
    };
    UINT_PTR t = SetTimer(nullptr, 0, 5, box_timer);
    EXPECT_EQ(MessageBoxA(nullptr, "文本", "键盘", c.type), c.expect) << c.type;
    KillTimer(nullptr, t);
  }
  // Yes/No has no cancel: Esc does nothing, then No answers
  int n = 0;
  // Esc goes out on the first tick that finds the box, Tab and Enter three ticks later. If Esc
  // closed the box, it would no longer be found and the other keys would not be sent.
  g_box_step = [&] {
    if (!find_box("键盘")) return;
    if (n == 0) hl::press(VK_ESCAPE);
    if (n == 3) hl::press(VK_TAB), hl::press(VK_RETURN);
    ++n;
  };
  UINT_PTR t = SetTimer(nullptr, 0, 5, box_timer);
  EXPECT_EQ(MessageBoxA(nullptr, "文本", "键盘", MB_YESNO), IDNO);
  KillTimer(nullptr, t);
  g_box_step = nullptr;
}

TEST(DlgMsgBox, ServesSentMessagesWhileOpen) {
  // another thread's SendMessage to a window of this thread is answered during the box
  HWND target = CreateWindowExA(0, "Static", "t", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // -1 stands for no answer yet. The value is atomic because the other thread writes it while the
  // timer step on this thread reads it.
  std::atomic<LRESULT> got{-1};
  std::thread other;
  bool started = false;
  g_box_step = [&] {
    if (!started && find_box("服务")) {
      started = true;
      // This call blocks the other thread until the thread that owns target handles messages, and
      // that thread is inside MessageBoxA. Enter is pressed only after the answer has arrived, so
      // the box cannot close first.
      other = std::thread([&] { got = SendMessageA(target, WM_GETDLGCODE, 0, 0); });
    }
    if (got != -1 && find_box("服务")) hl::press(VK_RETURN);
  };
  UINT_PTR t = SetTimer(nullptr, 0, 5, box_timer);
  EXPECT_EQ(MessageBoxA(nullptr, "x", "服务", MB_OK), IDOK);
  KillTimer(nullptr, t);
  // A std::thread that is still joinable when destroyed ends the program. The check covers the
  // case in which the box was not found and no thread started.
  if (other.joinable()) other.join();
  EXPECT_EQ(got.load(), DLGC_STATIC);
  g_box_step = nullptr;
  DestroyWindow(target);
}

// ---- resources -------------------------------------------------------------------------
TEST(DlgResources, StringsTemplatesAndRawData) {
  HMODULE mod = plat::resource_module_for((const void*)&shots_dir);
  plat::resource_add_string(mod, 61001, "黄金交易");
  char buf[16];
  EXPECT_EQ(LoadStringA(mod, 61001, buf, sizeof buf), 8);
  EXPECT_STREQ(buf, "黄金交易");
  EXPECT_EQ(LoadStringA(mod, 61001, buf, 6), 4);  // cut at a character boundary
  EXPECT_STREQ(buf, "黄金");
  EXPECT_EQ(LoadStringA(mod, 61002, buf, sizeof buf), 0);
  CString s;
  EXPECT_TRUE(s.LoadString(61001));
  EXPECT_STREQ((const char*)s, "黄金交易");

  plat::resource_add(mod, "PNG", "LOGO", {1, 2, 3});
  HRSRC r = FindResourceA(mod, "logo", "png");  // names without case
  ASSERT_TRUE(r);
  EXPECT_EQ(SizeofResource(mod, r), 3u);
  auto* p = (const uint8_t*)LockResource(LoadResource(mod, r));
  ASSERT_TRUE(p);
  EXPECT_EQ(p[2], 3);
  EXPECT_EQ(FindResourceA(mod, "NONE", "PNG"), nullptr);
  EXPECT_EQ(LoadResource(mod, (HRSRC)(uintptr_t)0x1234), nullptr);  // a forged handle

  plat::resource_add(mod, RT_DIALOG, MAKEINTRESOURCEA(300), form());
  g_seen = Seen{};
  HWND d = CreateDialogParamA(mod, MAKEINTRESOURCEA(300), nullptr, test_proc, 0);
  ASSERT_TRUE(d);
  EXPECT_EQ(g_seen.init, 1);
  EXPECT_TRUE(GetDlgItem(d, IDOK));
  char cap[32];
  GetWindowTextA(d, cap, sizeof cap);
  EXPECT_STREQ(cap, "登录测试");
  DestroyWindow(d);
}

TEST(DlgResources, EmbeddedByTheBuildStep) {
  HMODULE mod = plat::resource_module_for((const void*)&shots_dir);
  HRSRC r = FindResourceA(mod, "BLOB", "PNG");
  ASSERT_TRUE(r);
  // The fifth byte is zero and data follows it, so the size must come from the resource and not
  // from a string terminator.
  ASSERT_EQ(SizeofResource(mod, r), 7u);
  auto* p = (const uint8_t*)LockResource(LoadResource(mod, r));
  EXPECT_EQ(std::string((const char*)p, 4), "GOLD");
  EXPECT_EQ(p[4], 0);
  EXPECT_EQ(p[5], 0xFF);
}

namespace {
std::vector<DRAWITEMSTRUCT> g_static_draws;
LRESULT CALLBACK draw_owner_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DRAWITEM) {
    g_static_draws.push_back(*(const DRAWITEMSTRUCT*)lp);
    // This is a window procedure and not a dialog procedure, so the answer is returned directly,
    // without DWLP_MSGRESULT.
    return TRUE;
  }
  return DefWindowProcA(h, msg, wp, lp);
}
}  // namespace

TEST(DlgStatic, OwnerDrawAsksTheParent) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = draw_owner_proc;
  wc.lpszClassName = "StaticDrawOwner";
  RegisterClassExA(&wc);
  HWND owner = CreateWindowExA(0, "StaticDrawOwner", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner);
  HWND st = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | WS_DISABLED | SS_OWNERDRAW, 5, 5, 60, 20, owner,
                            (HMENU)(UINT_PTR)77, nullptr, nullptr);
  ASSERT_TRUE(st);
  // The static may already have been drawn when it was created visible. After clearing,
  // UpdateWindow sends the paint at once, so exactly one draw is expected without pumping.
  g_static_draws.clear();
  InvalidateRect(st, nullptr, TRUE);
  UpdateWindow(st);
  ASSERT_EQ(g_static_draws.size(), 1u);
  const DRAWITEMSTRUCT& di = g_static_draws[0];
  EXPECT_EQ(di.CtlType, (UINT)ODT_STATIC);
  EXPECT_EQ(di.CtlID, 77u);
  EXPECT_EQ(di.hwndItem, st);
  EXPECT_EQ(di.itemAction, (UINT)ODA_DRAWENTIRE);
  EXPECT_EQ(di.itemState, (UINT)ODS_DISABLED);
  EXPECT_TRUE(di.hDC);
  EXPECT_EQ(di.rcItem.right - di.rcItem.left, 60);
  EXPECT_EQ(di.rcItem.bottom - di.rcItem.top, 20);
  DestroyWindow(owner);
}
