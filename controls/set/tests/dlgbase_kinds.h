// Shared by the dialog-base tests: a template with one child of each kind the bases treat
// apart, a counter of one message reaching a window, and a scripted modal run.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/winuser_dlg.h>

#include <functional>
#include <string>

#include "modal_script.h"

namespace dlgbase_test {

enum { ID_GROUP = 201, ID_STATIC, ID_EDIT, ID_COMBO = 205, ID_LIST, ID_DATE, ID_CHECK, ID_MEMBER };

// A dialog template of the main program's resources with a group box, static, edit, default
// push button, combo box, list view, date-time picker, check box and a second edit.
inline void AddKindsTemplate(UINT id, bool clipChildren, const std::string& caption) {
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  if (clipChildren) style |= WS_CLIPCHILDREN;
  plat::DialogTemplate t(style, 0, 10, 10, 240, 170, caption);
  t.add("Button", "分组", ID_GROUP, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 160, 5, 75, 50)
      .add("Static", "文字", ID_STATIC, WS_CHILD | WS_VISIBLE, 12, 18, 40, 10)
      .add("Edit", "", ID_EDIT, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 12, 32, 80, 14)
      .add("Button", "确定", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 100, 32, 40, 14)
      .add("ComboBox", "", ID_COMBO, WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 12, 50, 80, 60)
      .add("SysListView32", "", ID_LIST, WS_CHILD | WS_VISIBLE | WS_BORDER, 12, 68, 80, 30)
      .add("SysDateTimePick32", "", ID_DATE, WS_CHILD | WS_VISIBLE, 12, 102, 80, 14)
      .add("Button", "选项", ID_CHECK, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 12, 120, 50, 10)
      .add("Edit", "", ID_MEMBER, WS_CHILD | WS_VISIBLE | WS_BORDER, 12, 134, 80, 14);
  plat::resource_add(GetModuleHandleA(nullptr), RT_DIALOG, MAKEINTRESOURCEA(id), t.bytes());
}

// Counts the messages of one kind that reach a window it subclasses.
template <UINT Message>
struct MessageCounter {
  static inline int count = 0;
  static inline WNDPROC old = nullptr;
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == Message) ++count;
    return CallWindowProcA(old, h, m, w, l);
  }
  static void Attach(HWND h) {
    count = 0;
    old = (WNDPROC)SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)&Proc);
  }
  static void Detach(HWND h) { SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)old); }
};

// Every kind of WM_CTLCOLOR* the dialog answers alike: its background brush, the text colour,
// the background colour and a transparent background on the child's DC.
inline void ExpectChildColours(CWnd& dlg, HWND child, COLORREF back, COLORREF text) {
  HDC dc = ::GetDC(child);
  for (UINT msg : {WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC, WM_CTLCOLORBTN, WM_CTLCOLORLISTBOX, WM_CTLCOLORDLG,
                   WM_CTLCOLORSCROLLBAR}) {
    SCOPED_TRACE(msg);
    ::SetTextColor(dc, RGB(1, 2, 3));
    HBRUSH b = (HBRUSH)dlg.SendMessage(msg, (WPARAM)dc, (LPARAM)child);
    LOGBRUSH lb{};
    EXPECT_TRUE(::GetObjectA(b, sizeof lb, &lb));
    EXPECT_EQ(lb.lbColor, back);
    EXPECT_EQ(::GetTextColor(dc), text);
    EXPECT_EQ(::GetBkColor(dc), back);
    EXPECT_EQ(::GetBkMode(dc), TRANSPARENT);
  }
  ::ReleaseDC(child, dc);
}

constexpr INT_PTR kStillOpen = 77;

// Runs the dialog modally: act runs once it is visible (after focus went to the child
// focusId, when given); when all that act caused has been handled and the dialog is still
// open, it ends with kStillOpen.
inline INT_PTR RunModal(CDialog& dlg, std::function<void(HWND)> act, int focusId = 0) {
  int stage = 0;
  modal_script::run([&dlg, &stage, act, focusId]() -> bool {
    HWND h = dlg.GetSafeHwnd();
    if (!h || !::IsWindowVisible(h)) return false;
    if (stage == 0) {
      ::SetForegroundWindow(h);
      if (focusId) ::SetFocus(::GetDlgItem(h, focusId));
      act(h);
      stage = 1;
      return false;
    }
    if (GetQueueStatus(QS_INPUT | QS_POSTMESSAGE) & 0xFFFF) return false;  // still being handled
    if (::IsWindow(h)) dlg.EndDialog((int)kStillOpen);
    return true;
  });
  INT_PTR r = dlg.DoModal();
  modal_script::step() = nullptr;
  return r;
}

}  // namespace dlgbase_test
