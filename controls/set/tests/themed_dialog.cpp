// The themed dialog base: control options in a modal loop, theme fonts and skinned objects
// by kind of child, theme changes, painting and the release of the attached objects.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>
#include <plat/winuser_dlg.h>

#include <cstdlib>
#include <functional>
#include <typeinfo>
#include <vector>

#include "BaseComboBox.h"
#include "BaseDateTimeCtrl.h"
#include "BaseEdit.h"
#include "ClientBroadcastMgr.h"
#include "CustomButton.h"
#include "DuiMgr.h"
#include "GroupBox.h"
#include "NormDialog.h"
#include "UISettingMgr.h"
#include "ZYControlsApp.h"
#include "dlgbase_kinds.h"
#include "dlgbase_theme.h"
#include "dlgbase_wait.h"
#include "modal_script.h"
#include "msgrec.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

enum : UINT { kPlain = 601, kClipChildren = 602 };
using namespace dlgbase_test;

void AddTemplates() {
  static bool done = [] {
    for (UINT id : {kPlain, kClipChildren}) AddKindsTemplate(id, id == kClipChildren, "主题");
    return true;
  }();
  (void)done;
}

HFONT ThemeFont(int id) {
  const CFontProperty* f = gdi_mgr.GetFontProperty(id);
  return f ? f->GetFont() : nullptr;
}

// A dialog derived the way the base expects: theme font 0 for the children, a member
// control of its own, SubClassChildCtrl at the end of OnInitDialog.
class ThemedDlg : public CNormDialog {
 public:
  ThemedDlg(DWORD options, CWnd* parent = nullptr, UINT tmpl = kPlain) : CNormDialog(tmpl, parent, options) {}
  using CNormDialog::AttachSubChild;
  std::function<void(ThemedDlg&)> onInit;
  CBaseEdit member;
  int updates = 0;
  bool fonts = true;
  COLORREF mark = CLR_INVALID;  // DoPaint fills the client's top-left 4 x 4 pixels with it  // SetChildFont repaints the children by itself

 protected:
  void DoUpdateGDI() override {
    ++updates;
    if (fonts) SetChildFont(ThemeFont(0), m_hWnd);
    CNormDialog::DoUpdateGDI();
  }
  void DoPaint(CDC* pDC) override {
    if (mark == CLR_INVALID) return;
    CRect r(0, 0, 4, 4);
    pDC->FillSolidRect(&r, mark);
  }
  BOOL OnInitDialog() override {
    CNormDialog::OnInitDialog();
    member.SubclassDlgItem(ID_MEMBER, this);
    member.InitCtrl(member.m_hWnd);
    SubClassChildCtrl(m_hWnd);
    if (onInit) onInit(*this);
    return TRUE;
  }
};

class ThemedDialog : public dlgbase_test::ThemedFrame {
 protected:
  void SetUp() override {
    dlgbase_test::ThemedFrame::SetUp();
    dui_mgr.Init();
    AddTemplates();
  }
  void TearDown() override {
    ui_setting_mgr.SetStyleTheme(0);
    dlgbase_test::ThemedFrame::TearDown();
  }
  static INT_PTR RunModal(CDialog& dlg, std::function<void(HWND)> act) {
    return dlgbase_test::RunModal(dlg, std::move(act), ID_EDIT);
  }
};

TEST_F(ThemedDialog, OptionsDecideWhatEscEnterAndCloseDo) {
  struct Case {
    DWORD options;
    INT_PTR esc, enter, altF4;
  } cases[] = {
      {0, kStillOpen, kStillOpen, kStillOpen},
      {1, IDCANCEL, kStillOpen, 0},
      {2, kStillOpen, IDOK, kStillOpen},
      {3, IDCANCEL, IDOK, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    {
      ThemedDlg dlg(c.options);
      UINT closeState = 0;
      EXPECT_EQ(RunModal(dlg,
                         [&](HWND h) {
                           closeState = GetMenuState(GetSystemMenu(h, FALSE), SC_CLOSE, MF_BYCOMMAND);
                           hl::press(VK_ESCAPE);
                         }),
                c.esc);
      if (c.options & 1) {
        EXPECT_EQ(closeState & (MF_DISABLED | MF_GRAYED), 0u);
      } else {
        EXPECT_EQ(closeState & (MF_DISABLED | MF_GRAYED), (UINT)MF_DISABLED);  // disabled, not greyed
      }
    }
    {
      ThemedDlg dlg(c.options);
      EXPECT_EQ(RunModal(dlg, [](HWND) { hl::press(VK_RETURN); }), c.enter);
    }
    if (!(c.options & 1)) {  // a disabled Close makes Alt+F4 inert
      ThemedDlg dlg(c.options);
      EXPECT_EQ(RunModal(dlg,
                         [](HWND) {
                           hl::key_down(VK_MENU);
                           hl::press(VK_F4);
                           hl::key_up(VK_MENU);
                         }),
                c.altF4);
    }
  }
}

using HelpCounter = MessageCounter<WM_HELP>;
using PaintCounter = MessageCounter<WM_PAINT>;

TEST_F(ThemedDialog, F1InTheDialogSendsNoHelpRequestToTheOwner) {
  HelpCounter::Attach(frame.m_hWnd);
  {
    ThemedDlg dlg(3, &frame);
    EXPECT_EQ(RunModal(dlg, [](HWND) { hl::press(VK_F1); }), kStillOpen);
  }
  EXPECT_EQ(HelpCounter::count, 0);
  {
    // a plain dialog passes the request on to its owner
    CDialog plain(kPlain, &frame);
    EXPECT_EQ(RunModal(plain, [](HWND) { hl::press(VK_F1); }), kStillOpen);
  }
  EXPECT_EQ(HelpCounter::count, 1);
  HelpCounter::Detach(frame.m_hWnd);
}

TEST_F(ThemedDialog, ChildrenGetTheFontAndTheSkinnedObjectOfTheirKind) {
  ThemedDlg dlg(3);
  std::vector<CWnd*> attached;
  size_t firstCount = 0, secondCount = 0;
  dlg.onInit = [&](ThemedDlg& d) {
    struct Case {
      int id;
      int font;  // theme font id; 0 is the font passed to SetChildFont
      const std::type_info* object;
    } cases[] = {
        {ID_GROUP, 24, &typeid(CGroupBox)},   {ID_STATIC, 25, nullptr},
        {ID_EDIT, 26, &typeid(CBaseEdit)},    {IDOK, 27, &typeid(CTextBtn)},
        {ID_COMBO, 28, &typeid(CBaseComboBox)}, {ID_LIST, 29, nullptr},
        {ID_DATE, 31, &typeid(CBaseDateTimeCtrl)}, {ID_CHECK, 0, nullptr},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.id);
      HWND child = ::GetDlgItem(d.m_hWnd, c.id);
      ASSERT_NE(child, nullptr);
      EXPECT_EQ((HFONT)::SendMessageA(child, WM_GETFONT, 0, 0), ThemeFont(c.font));
      CWnd* perm = CWnd::FromHandlePermanent(child);
      if (!c.object) {
        EXPECT_EQ(perm, nullptr);
      } else {
        ASSERT_NE(perm, nullptr);
        EXPECT_EQ(typeid(*perm), *c.object);
        attached.push_back(perm);
      }
    }
    // the member control keeps its own object; the combo's inner edit gets a CBaseEdit
    EXPECT_EQ(CWnd::FromHandlePermanent(::GetDlgItem(d.m_hWnd, ID_MEMBER)), &d.member);
    HWND inner = ::FindWindowExA(::GetDlgItem(d.m_hWnd, ID_COMBO), nullptr, "Edit", nullptr);
    ASSERT_NE(inner, nullptr);
    CWnd* innerObj = CWnd::FromHandlePermanent(inner);
    ASSERT_NE(innerObj, nullptr);
    EXPECT_EQ(typeid(*innerObj), typeid(CBaseEdit));
    // the skinned button was made owner-drawn by its own attach step
    EXPECT_EQ(::GetWindowLongA(::GetDlgItem(d.m_hWnd, IDOK), GWL_STYLE) & BS_TYPEMASK, (LONG)BS_OWNERDRAW);
    firstCount = d.GetSubChildCount();
    d.SubClassChildCtrl(d.m_hWnd);
    secondCount = d.GetSubChildCount();
    // a failed attachment deletes its object and leaves the window as it was
    HWND edit = ::GetDlgItem(d.m_hWnd, ID_EDIT);
    CWnd* before = CWnd::FromHandlePermanent(edit);
    LONG_PTR proc = ::GetWindowLongPtrA(edit, GWLP_WNDPROC);
    EXPECT_EQ(d.AttachSubChild(new CBaseEdit, edit), 0);
    EXPECT_EQ(CWnd::FromHandlePermanent(edit), before);
    EXPECT_EQ(::GetWindowLongPtrA(edit, GWLP_WNDPROC), proc);
    EXPECT_EQ(d.GetSubChildCount(), secondCount);
  };
  EXPECT_EQ(RunModal(dlg, [](HWND) { hl::press(VK_ESCAPE); }), IDCANCEL);
  EXPECT_EQ(firstCount, 6u);  // group, edit, button, combo, its inner edit, date-time
  EXPECT_EQ(secondCount, firstCount);
  EXPECT_EQ(attached.size(), 5u);
  EXPECT_EQ(dlg.GetSubChildCount(), 0u);  // detached and deleted on WM_DESTROY
}

TEST_F(ThemedDialog, ThemeChangeRepaintsTheBackgroundAndClippedChildren) {
  for (UINT tmpl : {kPlain, kClipChildren}) {
    SCOPED_TRACE(tmpl);
    ThemedDlg dlg(3, nullptr, tmpl);
    dlg.fonts = false;
    ASSERT_TRUE(dlg.Create(tmpl, nullptr));
    dlg.ShowWindow(SW_SHOW);
    dlg.UpdateWindow();
    hl::pump();
    CRect client;
    dlg.CWnd::GetClientRect(&client);
    CPoint free(client.right - 4, client.bottom - 4);  // no child there
    CRect wr;
    dlg.GetWindowRect(&wr);
    dlg.ClientToScreen(&free);
    free.Offset(-wr.left, -wr.top);
    EXPECT_EQ(WindowPixel(dlg.m_hWnd, free.x, free.y), Theme(0));
    HWND label = ::GetDlgItem(dlg.m_hWnd, ID_STATIC);
    PaintCounter::Attach(label);
    for (int theme : {1, 0}) {
      SCOPED_TRACE(theme);
      int paintsBefore = PaintCounter::count, updatesBefore = dlg.updates;
      SwitchTheme(theme);
      EXPECT_EQ(dlg.updates, updatesBefore + 1);
      dlg.UpdateWindow();
      hl::pump();
      EXPECT_EQ(WindowPixel(dlg.m_hWnd, free.x, free.y), Theme(0));
      // with WS_CLIPCHILDREN the dialog invalidates its children itself; without it the
      // dialog's own invalidation covers them
      EXPECT_GT(PaintCounter::count, paintsBefore);
      // the check box's caption takes the text colour the dialog sets
      CRect check;
      ::GetWindowRect(::GetDlgItem(dlg.m_hWnd, ID_CHECK), &check);
      int caption = 0;
      for (int y = check.top; y < check.bottom; ++y)
        for (int x = check.left + 16; x < check.right; ++x) {  // right of the box
          COLORREF c = WindowPixel(dlg.m_hWnd, x - wr.left, y - wr.top);
          caption += std::abs(GetRValue(c) - GetRValue(Theme(1))) < 0x30 && std::abs(GetGValue(c) - GetGValue(Theme(1))) < 0x30;
        }
      EXPECT_GT(caption, 3);
      if (tmpl == kClipChildren)
        hl::capture_window(dlg.m_hWnd, shots_dir() + (theme ? "/themed_dialog_light.png" : "/themed_dialog_dark.png"));
    }
    EXPECT_NE(Theme(0), CLR_INVALID);
    PaintCounter::Detach(label);
    dlg.DestroyWindow();
    hl::pump();
    EXPECT_EQ(dlg.GetSubChildCount(), 0u);
    int before = dlg.updates;
    clibc_mgr.Broadcast(::update_style, 0, 0, false);  // unsubscribed on WM_DESTROY
    EXPECT_EQ(dlg.updates, before);
  }
}

TEST_F(ThemedDialog, ColoursIconHelpSizeAndCloseWithoutSystemMenu) {
  ThemedDlg dlg(3);
  ASSERT_TRUE(dlg.Create(kPlain, nullptr));
  EXPECT_EQ(dlg.GetBkgndColor(), Theme(0));
  EXPECT_EQ(dlg.GetTextColor(), Theme(1));
  EXPECT_EQ((HICON)dlg.SendMessage(WM_GETICON, ICON_BIG, 0), gdi_mgr.GetMainIcon());
  EXPECT_EQ((HICON)dlg.SendMessage(WM_GETICON, ICON_SMALL, 0), gdi_mgr.GetMainIcon());
  EXPECT_NE(gdi_mgr.GetMainIcon(), nullptr);
  // every kind of control is coloured alike
  ExpectChildColours(dlg, ::GetDlgItem(dlg.m_hWnd, ID_STATIC), Theme(0), Theme(1));
  EXPECT_EQ(dlg.SendMessage(WM_HELP, 0, 0), 1);
  // UpdateSize posts WM_SIZE with the client size
  dlg.UpdateSize();
  MSG m{};
  ASSERT_TRUE(::PeekMessageA(&m, dlg.m_hWnd, WM_SIZE, WM_SIZE, PM_REMOVE));
  CRect client;
  dlg.CWnd::GetClientRect(&client);
  EXPECT_EQ(m.wParam, (WPARAM)SIZE_RESTORED);
  EXPECT_EQ(m.lParam, MAKELPARAM(client.Width(), client.Height()));
  // options can change later
  dlg.ModifyControlOption(4, 1);
  EXPECT_EQ(dlg.GetControlOption(), 6u);
  dlg.DestroyWindow();
  hl::pump();
}

TEST_F(ThemedDialog, PaintsBackgroundThenContentWithoutErasing) {
  ThemedDlg dlg(3);
  dlg.mark = RGB(200, 10, 10);
  ASSERT_TRUE(dlg.Create(kPlain, nullptr));
  dlg.ShowWindow(SW_SHOW);
  dlg.UpdateWindow();
  hl::pump();
  CRect wr, client;
  dlg.GetWindowRect(&wr);
  dlg.CWnd::GetClientRect(&client);
  CPoint origin(0, 0);
  dlg.ClientToScreen(&origin);
  origin.Offset(-wr.left, -wr.top);
  EXPECT_EQ(WindowPixel(dlg.m_hWnd, origin.x + 1, origin.y + 1), RGB(200, 10, 10));  // DoPaint after the background
  EXPECT_EQ(WindowPixel(dlg.m_hWnd, origin.x + 5, origin.y + 1), Theme(0));
  EXPECT_EQ(dlg.SendMessage(WM_ERASEBKGND, 0, 0), 1);  // nothing erased: OnPaint paints it all
  dlg.DestroyWindow();
  hl::pump();
}

// A theme without colour 0 and font 26 leaves the dialog's colours and the edit's font as they are.
TEST_F(ThemedDialog, MissingThemeIdsChangeNothing) {
  auto drop = [&](const std::string& rel, const std::string& id) {
    std::string text = ReadFile(rel), kept, line;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      line = text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
      if (line.find("id=\"" + id + "\"") == std::string::npos) kept += line;
      at = end == std::string::npos ? text.size() : end + 1;
    }
    ASSERT_LT(kept.size(), text.size());
    WriteFile(rel, kept);
  };
  drop("Setting/GdiCfg/dark/color.xml", "0");
  drop("Setting/GdiCfg/dark/font.xml", "26");
  gdi_mgr.Clear();
  ASSERT_EQ(gdi_mgr.Init(), 1);
  ASSERT_EQ(gdi_mgr.GetColorProperty(0), nullptr);
  ASSERT_EQ(gdi_mgr.GetFontProperty(26), nullptr);
  ThemedDlg dlg(3);
  ASSERT_TRUE(dlg.Create(kPlain, nullptr));
  EXPECT_EQ(dlg.GetBkgndColor(), 0u);
  EXPECT_EQ(dlg.GetTextColor(), Theme(1));
  EXPECT_EQ((HFONT)::SendMessageA(::GetDlgItem(dlg.m_hWnd, ID_EDIT), WM_GETFONT, 0, 0), ThemeFont(0));
  // no background brush yet: the framework's brush answers
  HWND label = ::GetDlgItem(dlg.m_hWnd, ID_STATIC);
  HDC dc = ::GetDC(label);
  HBRUSH b = (HBRUSH)dlg.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)label);
  ::ReleaseDC(label, dc);
  EXPECT_EQ(b, ::GetSysColorBrush(COLOR_3DFACE));
  dlg.DestroyWindow();
  hl::pump();
}

// Without a system menu EnableCloseBtn does nothing and the dialog still opens and closes.
TEST_F(ThemedDialog, NoSystemMenuNoCloseCommand) {
  static bool added = [] {
    plat::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 10, 10, 100, 60, "无菜单");
    t.add("Edit", "", ID_EDIT, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 5, 5, 60, 14);
    plat::resource_add(GetModuleHandleA(nullptr), RT_DIALOG, MAKEINTRESOURCEA(603), t.bytes());
    return true;
  }();
  (void)added;
  ThemedDlg dlg(0, nullptr, 603);
  HMENU menu = (HMENU)1;
  EXPECT_EQ(RunModal(dlg, [&](HWND h) { menu = ::GetSystemMenu(h, FALSE); }), kStillOpen);
  EXPECT_EQ(menu, nullptr);
}

}  // namespace
