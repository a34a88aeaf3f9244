/*
 * Classifies windows by class name, sends a font to a host's direct children, and manages
 * framework objects attached to a dialog's descendants. Both enumerations pass the object itself
 * as the callback parameter, and the callbacks return TRUE so that the walk goes on to the next
 * window. What happens to a child is decided by IsSetChildFont or DoEnumSubClassChildCtrl.
 */
#include "CtrlProperty.h"

#include <strings.h>

namespace ZYNS {

CCtrlProperty::E_CTRL_PROPERTY_TYPE CCtrlProperty::GetType(HWND wnd) {
  char name[100] = {};
  if (!wnd || ::GetClassNameA(wnd, name, sizeof name) <= 0) return E_CTRL_OTHER;
  auto is = [&](const char* cls) { return strcasecmp(name, cls) == 0; };
  if (is("#32770")) return E_CTRL_DIALOG;
  if (is(AFX_WNDCLASS_NAME)) return E_CTRL_AFXWND;
  if (is("Button")) {
    // The low four bits hold the button type; check boxes, radio buttons and owner-drawn buttons
    // end up as E_CTRL_OTHER.
    LONG type = ::GetWindowLongA(wnd, GWL_STYLE) & 0x0F;
    if (type == BS_GROUPBOX) return E_CTRL_GROUPBOX;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) return E_CTRL_BUTTON;
    return E_CTRL_OTHER;
  }
  if (is("ComboBox")) return E_CTRL_COMBOBOX;
  if (is("Static")) return E_CTRL_STATIC;
  if (is("Edit")) return E_CTRL_EDIT;
  if (is("SysListView32")) return E_CTRL_LISTCTRL;
  if (is("SysHeader32")) return E_CTRL_HEADER;
  if (is("SysDateTimePick32")) return E_CTRL_DATETIME;
  return E_CTRL_OTHER;
}

// ---- CFontHandle ----------------------------------------------------------------------------

void CFontHandle::SetChildFont(HFONT font, HWND parent) {
  if (!parent)
    parent = m_hHost;
  else if (!m_hHost)
    m_hHost = parent;
  if (!parent) return;
  m_hPendingFont = font;
  ::EnumChildWindows(parent, &CFontHandle::_setChildFont, reinterpret_cast<LPARAM>(this));
}

BOOL CALLBACK CFontHandle::_setChildFont(HWND child, LPARAM param) {
  auto* self = reinterpret_cast<CFontHandle*>(param);
  // EnumChildWindows also visits grandchildren, such as the edit inside a combo box; this test
  // drops them.
  if (!self || ::GetParent(child) != self->m_hHost) return TRUE;
  // A fresh copy for each child, so a font changed in IsSetChildFont affects that child only.
  HFONT font = self->m_hPendingFont;
  int set = 1;
  self->IsSetChildFont(child, font, set);
  if (set) ::SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), 1);
  return TRUE;
}

// ---- CSubclassChild -------------------------------------------------------------------------

void CSubclassChild::SubClassChildCtrl(HWND parent) {
  if (parent) ::EnumChildWindows(parent, &CSubclassChild::_EnumSubClassChildCtrlFunc, reinterpret_cast<LPARAM>(this));
}

BOOL CALLBACK CSubclassChild::_EnumSubClassChildCtrlFunc(HWND child, LPARAM param) {
  if (auto* self = reinterpret_cast<CSubclassChild*>(param)) self->DoEnumSubClassChildCtrl(child);
  return TRUE;
}

void CSubclassChild::UnSubClassChildCtrl() {
  std::vector<CWnd*> children;
  // The member list is emptied before the loop, so an AddSubChild made from DoDelSubChild cannot
  // disturb the iteration.
  children.swap(m_vChild);
  for (CWnd* child : children) {
    if (!child) continue;
    HWND h = child->GetSafeHwnd();
    // Detaches only while the handle still maps to this very object. DoDelSubChild follows in
    // either case and comes last, because it may free the child.
    if (h && ::IsWindow(h) && CWnd::FromHandlePermanent(h) == child) child->UnsubclassWindow();
    DoDelSubChild(child);
  }
}

}  // namespace ZYNS
