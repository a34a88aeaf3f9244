// The trading dialog base: the key filter, the close command, the closing notice, fonts and
// skinned objects by kind, theme changes and the size notice.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>
#include <plat/winuser_dlg.h>

#include <typeinfo>

#include "BaseComboBox.h"
#include "BaseDateTimeCtrl.h"
#include "BaseDialog.h"
#include "BaseEdit.h"
#include "CustomButton.h"
#include "GroupBox.h"
#include "dlgbase_fixture.h"
#include "dlgbase_kinds.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

// Two templates with the same kinds of control. AddTemplates sets the clipping flag for kClip
// alone, and the theme test uses the pair to tell repaints that come through the parent from
// invalidations of the children themselves.
enum : UINT { kPlain = 701, kClip = 702 };
using namespace dlgbase_test;
enum { ID_AFX = 220 };

// The static's initialiser runs on the first call and later calls skip it, so the TestDlg
// constructor can call this for each dialog without registering the templates twice.
void AddTemplates() {
  static bool done = [] {
    for (UINT id : {kPlain, kClip}) AddKindsTemplate(id, id == kClip, "交易对话框");
    return true;
  }();
  (void)done;
}

// Looked up at the moment of the call, so expected fonts follow the theme just switched to; null
// when the theme has no such id.
HFONT ThemeFont(int id) {
  const CFontProperty* f = gdi_mgr.GetFontProperty(id);
  return f ? f->GetFont() : nullptr;
}

using HelpCounter = MessageCounter<WM_HELP>;

// A dialog derived the way the module's dialogs are: theme font 0 for the children, a member
// control of its own, SubClassChildCtrl at the end of OnInitDialog.
class TestDlg : public CBaseDialog {
 public:
  // Registering in the constructor body is early enough, because the template is needed only when
  // Create or DoModal runs.
  TestDlg(DWORD options, CWnd* parent = nullptr, UINT tmpl = kPlain) : CBaseDialog(tmpl, parent, options) {
    AddTemplates();
  }
  CBaseEdit member;
  int updates = 0;
  int commandsOk = 0, commandsCancel = 0;
  bool countCommands = false;  // OK and Cancel commands are counted instead of handled
  int shrink = 0;              // the virtual GetClientRect is this much smaller on each side
  std::function<void(TestDlg&)> onInit;
  using CBaseDialog::EnableCloseBtn;
  using CBaseDialog::NotifyCloseWnd;

  void GetClientRect(LPRECT rect) const override {
    // The negative inflation moves each side inwards: a shrink of 10 takes 20 off both width and
    // height. Tests that need the real area call CWnd::GetClientRect by its qualified name.
    CWnd::GetClientRect(rect);
    ::InflateRect(rect, -shrink, -shrink);
  }

 protected:
  void DoUpdateGDI() override {
    // Counts before the base does the work. Creation may already have raised the count, so tests
    // compare it with a value read beforehand and not with zero.
    ++updates;
    CBaseDialog::DoUpdateGDI();
  }
  BOOL OnInitDialog() override {
    CBaseDialog::OnInitDialog();
    SetChildFont(ThemeFont(0), m_hWnd);
    // The member has to be attached before SubClassChildCtrl runs. That pass then meets a window
    // that already has its object and leaves it alone; in the other order the edit would already
    // have been given an object of its own.
    member.SubclassDlgItem(ID_MEMBER, this);
    member.InitCtrl(member.m_hWnd);
    SubClassChildCtrl(m_hWnd);
    if (onInit) onInit(*this);
    return TRUE;
  }
  BOOL OnCommand(WPARAM wp, LPARAM lp) override {
    // The low word of wParam is the command id. Returning TRUE here keeps the base from closing
    // the dialog, which lets the key test send many Enter and Escape keys to one window.
    if (countCommands && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
      ++(LOWORD(wp) == IDOK ? commandsOk : commandsCancel);
      return TRUE;
    }
    return CBaseDialog::OnCommand(wp, lp);
  }
};

using DialogBase = dlgbase_trade::TradeDialogs;

// A framework child window (kind 1) that counts its paints.
class AfxChild : public CWnd {
 public:
  static inline int paints = 0;

 protected:
  // Counted ahead of the base handling. The counter is static, so a test has to zero it once the
  // first paint is over.
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_PAINT) ++paints;
    return CWnd::WindowProc(m, w, l);
  }
};

// Counts the key messages that reach a window.
struct KeySeen {
  static inline int keys = 0;
  static inline WNDPROC old = nullptr;
  // A window procedure gets no object pointer, hence the static counter and saved procedure.
  // Messages are passed on after counting, so the edit still behaves as an edit.
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_KEYDOWN || m == WM_KEYUP) ++keys;
    return CallWindowProcA(old, h, m, w, l);
  }
};

// Bit 1 of the options lets Escape through and bit 2 lets Enter through; other keys pass
// regardless, and bit 4 has no effect on the filter. Each case plays the message loop by hand:
// PreTranslateMessage first, then translation and dispatch if the message was not consumed.
TEST_F(DialogBase, KeyFilterByOptionKeyAndDirection) {
  TestDlg dlg(0);
  dlg.countCommands = true;
  ASSERT_TRUE(dlg.Create(kPlain, nullptr));
  dlg.ShowWindow(SW_SHOW);
  HWND edit = ::GetDlgItem(dlg.m_hWnd, ID_EDIT);
  ::SetFocus(edit);
  KeySeen::old = (WNDPROC)SetWindowLongPtrA(edit, GWLP_WNDPROC, (LONG_PTR)&KeySeen::Proc);
  struct Case {
    DWORD options;
    UINT key;
    bool swallowed;
  } cases[] = {
      {0, VK_ESCAPE, true},  {0, VK_RETURN, true},   {0, 'A', false},     {1, VK_ESCAPE, false},
      {1, VK_RETURN, true},  {2, VK_ESCAPE, true},   {2, VK_RETURN, false}, {3, VK_ESCAPE, false},
      {3, VK_RETURN, false}, {4, VK_ESCAPE, true},   {4, VK_RETURN, true},  {7, 'A', false},
  };
  for (const Case& c : cases)
    for (UINT msg : {(UINT)WM_KEYDOWN, (UINT)WM_KEYUP}) {
      SCOPED_TRACE(testing::Message() << "options " << c.options << " key " << c.key << " msg " << msg);
      // The second argument clears bits and the first sets them, so clearing ~0u leaves exactly
      // the options of this case and nothing from the one before.
      dlg.ModifyControlOption(c.options, ~0u);
      KeySeen::keys = dlg.commandsOk = dlg.commandsCancel = 0;
      MSG m{edit, msg, c.key, 1};
      if (!dlg.PreTranslateMessage(&m)) {
        ::TranslateMessage(&m);
        ::DispatchMessageA(&m);
      }
      hl::pump();
      // A key that gets through may show up in either of two places: as a key message at the edit,
      // or as a command when the dialog handling turns it into OK or Cancel. The sum covers both,
      // so with options 2 an Enter that ends as commandsOk = 1 counts as reached.
      bool reached = KeySeen::keys + dlg.commandsOk + dlg.commandsCancel > 0;
      EXPECT_EQ(!reached, c.swallowed);
    }
  SetWindowLongPtrA(edit, GWLP_WNDPROC, (LONG_PTR)KeySeen::old);
  dlg.DestroyWindow();
  hl::pump();
}

TEST_F(DialogBase, OptionsDecideEscEnterAndTheCloseCommand) {
  struct Case {
    DWORD options;
    INT_PTR esc, enter;
    UINT close;  // the menu state of SC_CLOSE
  } cases[] = {
      {0, kStillOpen, kStillOpen, MF_GRAYED},
      {3, IDCANCEL, IDOK, 0},
      {4, kStillOpen, kStillOpen, MF_GRAYED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    TestDlg esc(c.options);
    // Starts with every bit set so that a callback that did not run cannot pass: masked, it would
    // leave MF_DISABLED | MF_GRAYED, which is 3, while the cases expect 0 or MF_GRAYED, which is
    // 1.
    UINT closeState = ~0u;
    EXPECT_EQ(RunModal(esc,
                       [&](HWND h) {
                         closeState = GetMenuState(GetSystemMenu(h, FALSE), SC_CLOSE, MF_BYCOMMAND);
                         ::SetFocus(::GetDlgItem(h, ID_EDIT));
                         hl::press(VK_ESCAPE);
                       }),
              c.esc);
    EXPECT_EQ(closeState & (MF_DISABLED | MF_GRAYED), c.close);
    TestDlg enter(c.options);
    EXPECT_EQ(RunModal(enter,
                       [](HWND h) {
                         ::SetFocus(::GetDlgItem(h, ID_EDIT));
                         hl::press(VK_RETURN);
                       }),
              c.enter);
  }
  // EnableCloseBtn switches between enabled and greyed
  TestDlg dlg(0);
  ASSERT_TRUE(dlg.Create(kPlain, nullptr));
  HMENU menu = ::GetSystemMenu(dlg.m_hWnd, FALSE);
  dlg.EnableCloseBtn(TRUE);
  EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & (MF_DISABLED | MF_GRAYED), 0u);
  dlg.EnableCloseBtn(FALSE);
  EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & (MF_DISABLED | MF_GRAYED), (UINT)MF_GRAYED);
  dlg.DestroyWindow();
  hl::pump();
}

TEST_F(DialogBase, F1SendsNoHelpRequestToTheOwner) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr));
  HelpCounter::Attach(owner.m_hWnd);
  {
    TestDlg dlg(3, &owner);
    EXPECT_EQ(RunModal(dlg, [](HWND) { hl::press(VK_F1); }), kStillOpen);
  }
  // The zero means something because of the plain dialog below: given the same key and owner it
  // raises the count to 1, which shows that the key press and the counter work. The count is not
  // reset in between.
  EXPECT_EQ(HelpCounter::count, 0);
  {
    CDialog plain(kPlain, &owner);  // a plain dialog hands the request to its owner
    EXPECT_EQ(RunModal(plain, [](HWND) { hl::press(VK_F1); }), kStillOpen);
  }
  EXPECT_EQ(HelpCounter::count, 1);
  HelpCounter::Detach(owner.m_hWnd);
  owner.DestroyWindow();
}

// The caption's close button of a dialog, in screen coordinates, found by hit-testing.
bool CloseButton(HWND dlg, POINT& at) {
  CRect wr;
  ::GetWindowRect(dlg, &wr);
  // Scans the top 40 rows from the right edge inwards, so the first hit is the button's upper
  // right corner. Moving 3 pixels left and down puts the click inside the button and off its
  // border. When nothing is hit, the point is left untouched.
  for (int y = wr.top; y < wr.top + 40; ++y)
    for (int x = wr.right - 1; x > wr.right - 60; --x)
      if (::SendMessageA(dlg, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
        at = {x - 3, y + 3};
        return true;
      }
  return false;
}

TEST_F(DialogBase, ClosingWithBitFourPostsTheNoticeFirst) {
  struct Case {
    const char* name;
    DWORD options;
    bool caption;  // closed by the caption button (else by a posted WM_CLOSE)
    int notices;
  } cases[] = {
      {"caption button, 5", 5, true, 1},
      {"WM_CLOSE, 4", 4, false, 1},
      {"caption button, 1", 1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    main.got.clear();
    TestDlg dlg(c.options);
    HWND shown = nullptr;
    bool aliveAtNotice = false;  // the notice reached the main window while the dialog was open
    // Runs while the main window receives the notice, so the visibility read here is that of the
    // dialog at that moment; checking after RunModal returns would be too late to prove the order.
    main.onMessage = [&](const dlgbase_trade::MainWnd::Got&) { aliveAtNotice = ::IsWindowVisible(shown); };
    INT_PTR r = RunModal(dlg, [&](HWND h) {
      shown = h;
      if (!c.caption) {
        ::PostMessageA(h, WM_CLOSE, 0, 0);
        return;
      }
      POINT at{};
      ASSERT_TRUE(CloseButton(h, at));
      hl::click(at.x, at.y);
    });
    EXPECT_EQ(r, IDCANCEL);
    hl::pump();
    ASSERT_EQ(main.Count(global_msg::destroy_popup_dlg), c.notices);
    EXPECT_EQ(aliveAtNotice, c.notices > 0);
    // The callback holds references to locals of this loop pass and has to be removed before they
    // go out of scope.
    main.onMessage = nullptr;
    if (c.notices) {
      // The notice carries the dialog's address as a CBaseDialog pointer, so the expected value
      // goes through the same cast before it becomes a number.
      EXPECT_EQ(main.got[0].wp, (WPARAM)static_cast<CBaseDialog*>(&dlg));
      EXPECT_EQ(main.got[0].lp, 0);
    }
  }
  // OK with bit 4 notifies too; with no main window the notice reaches nobody
  main.got.clear();
  TestDlg ok(4 | 2);
  EXPECT_EQ(RunModal(ok, [](HWND h) { ::PostMessageA(h, WM_COMMAND, IDOK, 0); }), IDOK);
  hl::pump();
  EXPECT_EQ(main.Count(global_msg::destroy_popup_dlg), 1);
  // The list is not cleared after the OK case, so a count that stays at 1 shows that this second
  // close added no notice.
  hLoginWnd = nullptr;
  TestDlg orphan(4);
  EXPECT_EQ(RunModal(orphan, [](HWND h) { ::PostMessageA(h, WM_CLOSE, 0, 0); }), IDCANCEL);
  hl::pump();
  EXPECT_EQ(main.Count(global_msg::destroy_popup_dlg), 1);
}

// Runs under both themes. A kind with a theme font of its own gets that font in place of the one
// given to SetChildFont: edits, the member included, end with font 26, while the check box keeps
// font 0.
TEST_F(DialogBase, ChildrenGetTheirKindsFontAndSkinnedObject) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    SwitchTheme(theme);
    TestDlg dlg(3);
    ASSERT_TRUE(dlg.Create(kClip, nullptr));
    struct Case {
      int id;
      int font;  // theme font id; 0 is the font passed to SetChildFont
      const std::type_info* object;
    } cases[] = {
        {ID_GROUP, 24, &typeid(CGroupBox)},     {ID_STATIC, 25, nullptr},
        {ID_EDIT, 26, &typeid(CBaseEdit)},      {IDOK, 27, &typeid(CTextBtn)},
        {ID_COMBO, 28, &typeid(CBaseComboBox)}, {ID_LIST, 29, nullptr},
        {ID_DATE, 31, &typeid(CBaseDateTimeCtrl)}, {ID_CHECK, 0, nullptr},
        {ID_MEMBER, 26, &typeid(CBaseEdit)},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.id);
      HWND child = ::GetDlgItem(dlg.m_hWnd, c.id);
      ASSERT_NE(child, nullptr);
      EXPECT_EQ((HFONT)::SendMessageA(child, WM_GETFONT, 0, 0), ThemeFont(c.font));
      // The permanent lookup returns just the objects really attached to a window. FromHandle
      // would make a temporary one for the static, list and check box, and the null expectation
      // below could not hold.
      CWnd* perm = CWnd::FromHandlePermanent(child);
      if (!c.object) {
        EXPECT_EQ(perm, nullptr);
      } else {
        ASSERT_NE(perm, nullptr);
        EXPECT_EQ(typeid(*perm), *c.object);
      }
    }
    // the member control keeps its own object
    EXPECT_EQ(CWnd::FromHandlePermanent(::GetDlgItem(dlg.m_hWnd, ID_MEMBER)), &dlg.member);
    // The member control is not in this count, since its object belongs to the dialog class and
    // was not made by SubClassChildCtrl.
    EXPECT_EQ(dlg.GetSubChildCount(), 6u);  // group, edit, button, combo, its inner edit, date-time
    dlg.ShowWindow(SW_SHOW);
    dlg.UpdateWindow();
    hl::pump();
    CRect client;
    dlg.CWnd::GetClientRect(&client);
    EXPECT_EQ(ClientPixel(dlg.m_hWnd, client.right - 3, client.bottom - 3), Theme(0));
    EXPECT_EQ(dlg.GetBkgndColor(), Theme(0));
    EXPECT_EQ(dlg.GetTextColor(), Theme(1));
    hl::capture_window(dlg.m_hWnd, shots_dir() + (theme ? "/trade_dialog_light.png" : "/trade_dialog_dark.png"));
    dlg.DestroyWindow();
    hl::pump();
    // The objects made for the children go with the window and not with dlg, which is still alive
    // here.
    EXPECT_EQ(dlg.GetSubChildCount(), 0u);
  }
}

TEST_F(DialogBase, ThemeChangeRepaintsAndInvalidatesDirectChildrenOnlyWhenClipping) {
  using PaintCounter = MessageCounter<WM_PAINT>;
  for (UINT tmpl : {kPlain, kClip}) {
    SCOPED_TRACE(tmpl);
    SwitchTheme(0);
    TestDlg dlg(3, nullptr, tmpl);
    ASSERT_TRUE(dlg.Create(tmpl, nullptr));
    AfxChild afx;  // a framework window (kind 1) is never invalidated by the dialog
    ASSERT_TRUE(afx.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(300, 150, 340, 170), &dlg, ID_AFX));
    dlg.ShowWindow(SW_SHOW);
    dlg.UpdateWindow();
    hl::pump();
    HWND label = ::GetDlgItem(dlg.m_hWnd, ID_STATIC);
    PaintCounter::Attach(label);
    // Both counters start after the first painting has been pumped through, so what they show
    // later comes from the theme switch.
    AfxChild::paints = 0;
    int before = dlg.updates;
    SwitchTheme(1);
    // Checked before messages are pumped: the switch has to reach the dialog directly, and exactly
    // once.
    EXPECT_EQ(dlg.updates, before + 1);
    dlg.UpdateWindow();
    hl::pump();
    CRect client;
    dlg.CWnd::GetClientRect(&client);
    EXPECT_EQ(ClientPixel(dlg.m_hWnd, client.right - 3, client.bottom - 3), Theme(0));
    EXPECT_GT(PaintCounter::count, 0);  // with WS_CLIPCHILDREN only UpdateChildCtrl brings it
    // Without clipping, the parent's repaint may reach the framework child as well, so its paint
    // count proves something only for the clipping template.
    if (tmpl == kClip) {
      EXPECT_EQ(AfxChild::paints, 0);
    }
    PaintCounter::Detach(label);
    afx.DestroyWindow();
    dlg.DestroyWindow();
    hl::pump();
    before = dlg.updates;
    // The dialog object still exists but its window is gone, so an unchanged count shows that the
    // subscription ended with the window.
    clibc_mgr.Broadcast(::update_style, 0, 0, false);  // unsubscribed on WM_DESTROY
    EXPECT_EQ(dlg.updates, before);
  }
}

TEST_F(DialogBase, ColoursHelpAndTheSizeOfTheVirtualClientArea) {
  TestDlg dlg(3);
  dlg.shrink = 10;
  ASSERT_TRUE(dlg.Create(kPlain, nullptr));
  ExpectChildColours(dlg, ::GetDlgItem(dlg.m_hWnd, ID_STATIC), Theme(0), Theme(1));
  EXPECT_EQ(dlg.SendMessage(WM_HELP, 0, 0), 1);
  EXPECT_EQ(dlg.SendMessage(WM_ERASEBKGND, 0, 0), 1);
  EXPECT_EQ((HICON)dlg.SendMessage(WM_GETICON, ICON_BIG, 0), gdi_mgr.GetMainIcon());
  // Empties the queue first, so that the WM_SIZE taken out below is the one UpdateSize posts.
  hl::pump();
  dlg.UpdateSize();
  MSG m{};
  ASSERT_TRUE(::PeekMessageA(&m, dlg.m_hWnd, WM_SIZE, WM_SIZE, PM_REMOVE));
  CRect raw;
  dlg.CWnd::GetClientRect(&raw);
  EXPECT_EQ(m.wParam, 0u);
  // The size comes from the virtual GetClientRect: with a shrink of 10, a raw area of 300 by 200
  // would be reported as 280 by 180.
  EXPECT_EQ(m.lParam, MAKELPARAM(raw.Width() - 20, raw.Height() - 20));
  dlg.ModifyControlOption(4, 1);
  // Options 3 with bit 4 added and bit 1 removed: 3 | 4 is 7, and without 1 that leaves 6.
  EXPECT_EQ(dlg.GetControlOption(), 6u);
  // the background fills only the virtual client area
  dlg.ShowWindow(SW_SHOW);
  dlg.UpdateWindow();
  hl::pump();
  // The margin is 10 pixels wide, so a point 12 in from the left and bottom edges lies just inside
  // the filled area.
  EXPECT_EQ(ClientPixel(dlg.m_hWnd, 12, raw.bottom - 12), Theme(0));
  dlg.DestroyWindow();
  hl::pump();
}

}  // namespace
