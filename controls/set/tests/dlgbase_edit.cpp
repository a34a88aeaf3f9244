// The skinned border, the skinned edit and the limited-input edit: rules, error texts,
// reports on focus loss, refused keys and menu.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/userheadless.h>

#include <chrono>
#include <string>

#include "BaseEdit.h"
#include "dlgbase_wait.h"
#include "ZYControlsApp.h"
#include "dlgbase_theme.h"
#include "msgrec.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

// Checks the limited-input edit, the skinned edit and the bare skinned border. The rule and
// error-text tests work on objects without a window. The window tests put two limited edits on a
// shared host and move the focus between them, because losing the focus is what triggers a report.
// The static ms_hLastTipEdit names the edit whose balloon is showing; it outlives a single test,
// so the fixture resets it. Border tests read pixels from the control's left edge, where the
// one-pixel frame lies.
class Rules : public CLimitInputEdit {
 public:
  using CLimitInputEdit::SetMaxLen;
};

struct RuleCase {
  const char* text;
  // Compared exactly with the result of IsInputValid, so it has to be 0 or 1.
  int valid;
};

// All cases of a table fail on the same source line, so the mode and the text go into the message
// to tell them apart.
void ExpectRules(Rules& e, std::initializer_list<RuleCase> cases, const char* mode) {
  for (const RuleCase& c : cases) EXPECT_EQ(e.IsInputValid(c.text), c.valid) << mode << " \"" << c.text << "\"";
}

TEST(LimitInputEdit, RuleTables) {
  Rules e;
  // At most 12 digits, no minus. A leading plus is not counted: "+123456789012" has 13 characters
  // and passes. A lone zero is valid but a leading zero is not, and a sign needs a digit after it.
  e.SetInt(12, 1);
  ExpectRules(e, {{"", 1}, {"123", 1}, {"+123", 1}, {"-1", 0}, {"0", 1}, {"05", 0}, {"+05", 0}, {"+0", 1},
                  {"1.5", 0}, {"123456789012", 1}, {"1234567890123", 0}, {"+123456789012", 1}, {"+", 0}},
              "int 12 positive");
  // With 0 as second argument a minus is accepted, still only as a single leading sign.
  e.SetInt(12, 0);
  ExpectRules(e, {{"-7", 1}, {"+-7", 0}, {"7-", 0}, {"-", 0}, {"a1", 0}}, "int signed");
  // A negative maximum does not mean unlimited: even one digit is refused, and only empty text
  // remains valid.
  e.SetInt(-1, 0);
  ExpectRules(e, {{"1", 0}, {"", 1}}, "int negative maximum");
  // Three digits before the point and two after it: "1.255" fails on the decimals, "1234" on the
  // integer part. A point needs digits on both sides, so ".5" and "5." fail too.
  e.SetFloat(3, 2, 0);
  ExpectRules(e, {{"1.25", 1}, {"1.255", 0}, {"1234", 0}, {"123", 1}, {".5", 0}, {"5.", 0}, {"0.5", 1}, {"00.5", 0},
                  {"-0.5", 1}, {"1.2.3", 0}, {"", 1}, {"+", 0}, {"-.5", 0}},
              "float 3.2");
  e.SetFloat(3, 2, 1);
  ExpectRules(e, {{"-0.5", 0}, {"+0.5", 1}}, "float positive");
  // The two long texts have 15 and 14 letters, one on each side of the limit.
  e.SetEnNum(14);
  ExpectRules(e, {{"AB12cd", 1}, {"AB-12", 0}, {"ABCDEFGHIJKLMNO", 0}, {"ABCDEFGHIJKLMN", 1}, {"", 1}}, "letters digits");
  e.SetNum(3);
  ExpectRules(e, {{"123", 1}, {"12a", 0}, {"1234", 0}}, "digits");
  e.SetEn(5);
  ExpectRules(e, {{"abCD", 1}, {"ab1", 0}}, "letters");
  // Without a rule set, characters of all kinds pass; a maximum of 0 then leaves only the empty
  // text valid.
  Rules free;
  ExpectRules(free, {{"任何文字 !@#", 1}, {"", 1}}, "free");
  free.SetMaxLen(0);
  ExpectRules(free, {{"a", 0}, {"", 1}}, "free maximum 0");
}

TEST(LimitInputEdit, ModesAndErrorTexts) {
  Rules e;
  // A new object starts with both tip bits on.
  EXPECT_EQ(e.GetMode(), 0x80u | 0x100000u | 0x200000u);
  e.SetAutoTips(1, 0);
  EXPECT_EQ(e.GetMode(), 0x80u | 0x100000u);
  // The second argument counts only together with the first: with the first at 0 both tip bits are
  // cleared.
  e.SetAutoTips(0, 1);
  EXPECT_EQ(e.GetMode(), 0x80u);
  e.SetDisableAccelerator(1);
  e.SetDisableMenu(1);
  // The two switches own one bit each. Clearing the menu one below leaves 0x20000, so that bit is
  // the accelerator's and 0x10000 the menu's.
  EXPECT_EQ(e.GetMode(), 0x80u | 0x30000u);
  e.SetDisableMenu(0);
  EXPECT_EQ(e.GetMode(), 0x80u | 0x20000u);
  // The setups capture nothing, which lets the lambdas convert to plain function pointers.
  struct {
    const char* name;
    void (*setup)(Rules&);
    const char* text;
  } cases[] = {
      {"positive integer", [](Rules& r) { r.SetInt(12, 1); }, "允许输入：正整数\n最大长度：12"},
      {"letters and digits", [](Rules& r) { r.SetEnNum(14); }, "允许输入：数字字符、英文大写、英文小写\n最大长度：14"},
      {"upper only", [](Rules& r) { r.SetEn(0); }, "允许输入：英文大写、英文小写"},
      {"decimal", [](Rules& r) { r.SetFloat(3, 2, 0); }, "允许输入：浮点数\n整数位最大长度：3，小数位最大长度：2"},
      {"free text with maximum 0", [](Rules& r) { r.SetMaxLen(0); }, ""},
      {"free text with maximum 8", [](Rules& r) { r.SetMaxLen(8); }, "最大长度：8"},
  };
  for (const auto& c : cases) {
    // A fresh object per case keeps the limits of one rule out of the next. A maximum of 0 yields
    // no length line in the expected texts.
    Rules r;
    c.setup(r);
    CString text;
    r.GetErrorInfo(text);
    EXPECT_EQ(std::string((LPCSTR)text), std::string(c.text)) << c.name;
  }
}

class EditWindows : public dlgbase_test::Themed {
 protected:
  void SetUp() override {
    dlgbase_test::Themed::SetUp();
    // Static, so a balloon left by an earlier test would otherwise still be recorded here.
    CLimitInputEdit::ms_hLastTipEdit = nullptr;
    // May be a temporary wrapper, so it is used only while the two edits are created.
    CWnd* parent = CWnd::FromHandle(host);
    ASSERT_TRUE(a.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 150, 34), parent, 11));
    ASSERT_TRUE(b.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 50, 150, 74), parent, 12));
    a.SetInt(12, 1);
    b.SetInt(12, 1);
    // Reports go to a balloon here; a second argument of 1 would select the message box.
    a.SetAutoTips(1, 0);
    b.SetAutoTips(1, 0);
    hl::pump();
  }
  CLimitInputEdit a, b;
};

TEST_F(EditWindows, InvalidTextOnFocusLossShowsOneBalloonAtATime) {
  a.SetWindowText("05");
  b.SetWindowText("-3");
  a.SetFocus();
  // Taking the focus from the first edit makes it report "05". The second holds bad text as well
  // but has not lost the focus yet.
  b.SetFocus();
  hl::pump();
  EXPECT_EQ(CLimitInputEdit::ms_hLastTipEdit, a.m_hWnd);
  // EM_GETSEL packs the start into the low word and the end into the high word; 0 and 2 mean that
  // all of "05" is selected.
  DWORD sel = (DWORD)a.SendMessage(EM_GETSEL);
  EXPECT_EQ(LOWORD(sel), 0);
  EXPECT_EQ(HIWORD(sel), 2);
  CString kept;
  a.GetWindowText(kept);
  EXPECT_EQ(kept, CString("05"));  // reported, never changed
  hl::capture_screen(shots_dir() + "/limit_edit_balloon.png");
  // Now the second edit loses the focus with "-3", and its balloon replaces the first one.
  a.SetFocus();
  hl::pump();
  EXPECT_EQ(CLimitInputEdit::ms_hLastTipEdit, b.m_hWnd);
  // Timer 1001 hides it after 2 seconds.
  EXPECT_TRUE(dlgbase_test::WaitFor([] { return CLimitInputEdit::ms_hLastTipEdit == nullptr; }));
}

TEST_F(EditWindows, NoReportWhenAnotherWindowTakesTheForeground) {
  HWND other = CreateWindowExA(0, "Edit", "", WS_POPUP | WS_VISIBLE, 500, 50, 100, 30, nullptr, nullptr, nullptr,
                               nullptr);
  a.SetWindowText("05");
  a.SetFocus();
  hl::pump();
  SetForegroundWindow(other);
  SetFocus(other);
  hl::pump();
  EXPECT_EQ(CLimitInputEdit::ms_hLastTipEdit, nullptr);
  // The check also looks at the foreground: the same "05" counts as valid while another top-level
  // window is in front and as invalid once the host is back.
  EXPECT_EQ(a.CheckInputValid(), 1);
  SetForegroundWindow(host);
  EXPECT_EQ(a.CheckInputValid(), 0);
  DestroyWindow(other);
  hl::pump();
}

TEST_F(EditWindows, MessageBoxModeAnsweredByInput) {
  a.SetAutoTips(1, 1);
  a.SetWindowText("05");
  a.SetFocus();
  hl::pump();
  // The box is answered by a key press injected once it has the focus.
  static UINT_PTR answer = 0;
  // The message box runs its own message loop, which still dispatches this timer. Every 20 ms the
  // callback looks whether the focus is inside a dialog; without it the box would wait for an
  // answer forever.
  answer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    char cls[16] = {};
    HWND focus = GetFocus();
    HWND top = focus ? GetAncestor(focus, GA_ROOT) : nullptr;
    if (top && GetClassNameA(top, cls, sizeof cls) && strcmp(cls, "#32770") == 0) {
      // Stopped before the key press, so that Enter is sent only once.
      KillTimer(nullptr, answer);
      hl::press(VK_RETURN);
    }
  });
  b.SetFocus();
  hl::pump();
  EXPECT_EQ(GetFocus(), a.m_hWnd);  // given back to the edit
  EXPECT_EQ(CLimitInputEdit::ms_hLastTipEdit, nullptr);
}

TEST_F(EditWindows, RefusedPasteAndMenu) {
  auto paste = [&](CLimitInputEdit& e) {
    if (OpenClipboard(host)) {
      EmptyClipboard();
      // Four bytes hold "789" and its terminator, which CF_TEXT requires. The clipboard takes over
      // the block after a successful SetClipboardData, so it is not freed here.
      HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, 4);
      memcpy(GlobalLock(g), "789", 4);
      GlobalUnlock(g);
      SetClipboardData(CF_TEXT, g);
      CloseClipboard();
    }
    // Emptied first, so that what is read back can only come from the paste.
    e.SetWindowText("");
    e.SetFocus();
    hl::key_down(VK_CONTROL);
    hl::press('V');
    hl::pump();  // handled while Ctrl is down: the edit reads the asynchronous state
    hl::key_up(VK_CONTROL);
    hl::pump();
    CString t;
    e.GetWindowText(t);
    return t;
  };
  a.SetDisableAccelerator(1);
  EXPECT_EQ(paste(a), CString(""));
  // A refused paste is reported with a balloon on the edit, even though its empty text is valid.
  EXPECT_EQ(CLimitInputEdit::ms_hLastTipEdit, a.m_hWnd);
  // Cleared by hand so that the check after the accepted paste can tell that no new balloon came
  // up.
  CLimitInputEdit::ms_hLastTipEdit = nullptr;
  a.SetDisableAccelerator(0);
  EXPECT_EQ(paste(a), CString("789"));
  EXPECT_EQ(CLimitInputEdit::ms_hLastTipEdit, nullptr);
  b.SetDisableMenu(1);
  b.SendMessage(WM_CONTEXTMENU, (WPARAM)b.m_hWnd, MAKELPARAM(60, 60));
  hl::pump();
  EXPECT_EQ(CLimitInputEdit::ms_hLastTipEdit, b.m_hWnd);
}

TEST_F(EditWindows, SkinnedEditFramesAndSubscription) {
  CBaseEdit edit;
  HWND h = CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE, 200, 10, 150, 24, host, nullptr,
                           nullptr, nullptr);
  ASSERT_TRUE(edit.SubclassWindow(h));
  // Loads the theme colours and subscribes to style changes; attaching alone does neither.
  edit.InitCtrl(h);
  EXPECT_EQ(edit.GetBorderColor(), Theme(6));
  edit.SetBorderColor(RGB(1, 2, 3));
  clibc_mgr.Broadcast(::update_style, 0, 0, false);  // subscribed: the theme colours come back
  EXPECT_EQ(edit.GetBorderColor(), Theme(6));
  EXPECT_EQ(edit.GetHighColor(), Theme(7));
  EXPECT_EQ(edit.GetDisableColor(), Theme(8));
  EXPECT_EQ(edit.GetBackColor(), Theme(0));
  // The standard sunken edge is taken off, leaving the one-pixel frame as the border.
  EXPECT_EQ(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  SIZE border{};
  CCustomBorder::GetBorderSize(h, border);
  EXPECT_EQ(border.cx, 1);
  InvalidateRect(host, nullptr, TRUE);
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
  hl::pump();
  // The edit starts at x = 200 and spans y = 10 to 33, so (200, 20) lies on its left frame line.
  EXPECT_EQ(Pixel(200, 20), Theme(6));
  // No redraw is requested here: the focus change has to repaint the frame by itself.
  edit.SetFocus();
  hl::pump();
  EXPECT_EQ(Pixel(200, 20), Theme(7));
  // The focus moves away first, so the disabled colour is not checked on a focused edit.
  a.SetFocus();
  edit.EnableWindow(FALSE);
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
  hl::pump();
  EXPECT_EQ(Pixel(200, 20), Theme(8));
  hl::capture_window(host, shots_dir() + "/skinned_edit.png");
  edit.DestroyWindow();
}

TEST_F(EditWindows, PlainBorderRestoresOnDestroy) {
  HWND h = CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE, 200, 50, 150, 24, host, nullptr,
                           nullptr, nullptr);
  // Kept to prove later that the border puts back exactly this procedure.
  WNDPROC original = (WNDPROC)GetWindowLongPtrA(h, GWLP_WNDPROC);
  CCustomBorder border;
  border.InitCtrl(h);
  // The property ties the window to its border object; the shared window procedure depends on it.
  EXPECT_NE(GetPropA(h, "lpcsBorderProcData"), nullptr);
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
  hl::pump();
  EXPECT_EQ(Pixel(200, 60), (COLORREF)0xE7AC49);
  // A window without the property gets 0 from the shared procedure.
  EXPECT_EQ(CCustomBorder::_ControlProc(host, WM_GETTEXTLENGTH, 0, 0), 0);
  // Sent by hand so that the window still exists afterwards and its procedure and property can be
  // inspected; the real destruction follows at the end.
  SendMessageA(h, WM_DESTROY, 0, 0);
  EXPECT_EQ((WNDPROC)GetWindowLongPtrA(h, GWLP_WNDPROC), original);
  EXPECT_EQ(GetPropA(h, "lpcsBorderProcData"), nullptr);
  EXPECT_EQ(border.GetCtrlWnd(), nullptr);
  DestroyWindow(h);
}

// A paint draws the frame again when its colours changed or something else drew the standard
// frame over it since (here the default handling of WM_NCACTIVATE), whatever came in between.
TEST_F(EditWindows, PaintsRestoreTheFrameAfterItChangedOrWasPaintedOver) {
  HWND h = CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE, 200, 50, 150, 24, host, nullptr,
                           nullptr, nullptr);
  CCustomBorder border;
  border.InitCtrl(h);
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
  hl::pump();
  ASSERT_EQ(Pixel(200, 60), (COLORREF)0xE7AC49);
  // Invalidates the client area only, without RDW_FRAME, so a restored frame must come from the
  // control's own paint handling.
  auto paint = [&] {
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    hl::pump();
  };
  border.SetBorderColor(RGB(10, 20, 30));
  paint();
  EXPECT_EQ(Pixel(200, 60), RGB(10, 20, 30));
  SendMessageA(h, WM_NCACTIVATE, TRUE, 0);
  ASSERT_NE(Pixel(200, 60), RGB(10, 20, 30));  // the standard frame
  // An unrelated message in between must not make the border forget that its frame was painted
  // over.
  SendMessageA(h, WM_GETTEXTLENGTH, 0, 0);
  paint();
  EXPECT_EQ(Pixel(200, 60), RGB(10, 20, 30));
  // With nothing changed since the last paint, another one must leave the frame intact.
  paint();
  EXPECT_EQ(Pixel(200, 60), RGB(10, 20, 30));
  SendMessageA(h, WM_DESTROY, 0, 0);
  DestroyWindow(h);
}

// A frame change while the control does not show (its parent hidden: here the focus leaving
// it) is drawn when it shows again, although showing it again repaints nothing else.
TEST_F(EditWindows, AFrameChangedWhileHiddenShowsWhenShownAgain) {
  HWND box = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 190, 120, 180, 50, host, nullptr, nullptr, nullptr);
  CBaseEdit edit;
  HWND h = CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 150, 24, box, nullptr, nullptr,
                           nullptr);
  ASSERT_TRUE(edit.SubclassWindow(h));
  edit.InitCtrl(h);
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
  edit.SetFocus();
  hl::pump();
  // The edit lies at 190 + 10 = 200 and 120 + 10 = 130, which puts (200, 135) on its left frame
  // line, here in the focus colour.
  ASSERT_EQ(Pixel(200, 135), Theme(7));
  ShowWindow(box, SW_HIDE);  // the focus leaves the edit
  hl::pump();
  ASSERT_NE(GetFocus(), h);
  ShowWindow(box, SW_SHOWNA);
  hl::pump();
  // The normal colour: the highlight drawn before hiding must not reappear.
  EXPECT_EQ(Pixel(200, 135), Theme(6));
  edit.DestroyWindow();
  DestroyWindow(box);
}

TEST_F(EditWindows, FocusCallsTheChainWithoutInitCtrl) {
  CBaseEdit edit;
  HWND h = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 200, 90, 150, 24, host, nullptr, nullptr, nullptr);
  ASSERT_TRUE(edit.SubclassWindow(h));
  CControlFocus* chain = CControlFocus::New();
  chain->InsertCtrl(&a, em_focus_tab, nullptr);
  chain->InsertCtrl(&edit, em_focus_tab, nullptr);
  a.SetFocus();
  edit.SetFocus();
  hl::pump();
  ASSERT_NE(chain->GetCurrent(), nullptr);
  // Joining the chain works through the focus message alone, without InitCtrl.
  EXPECT_EQ(chain->GetCurrent()->control, static_cast<IFocusSwitchInterface*>(&edit));
  edit.SetBorderColor(RGB(1, 2, 3));
  clibc_mgr.Broadcast(::update_style, 0, 0, false);  // not subscribed without InitCtrl
  EXPECT_EQ(edit.GetBorderColor(), RGB(1, 2, 3));
  EXPECT_EQ(edit.DoIsFocus(), 1);
  edit.EnableWindow(FALSE);
  // A disabled edit turns down the focus when the chain offers it.
  EXPECT_EQ(edit.DoSetFocus(TRUE), 0);
  // The chain holds pointers to the edits, so it goes before the edit's window and object do.
  chain->Delete();
  edit.DestroyWindow();
}

}  // namespace
