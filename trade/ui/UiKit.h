// Shared pieces of the trade controls: theme colours and fonts by id (with a fallback for ids
// the theme lacks), the window class of a control placed by class name and the registration of
// dialog templates. UI thread only.
#pragma once
#include <windows.h>

#include <plat/afxwin.h>
#include <plat/afxfile.h>
#include <plat/winuser_dlg.h>

#include "GDIMgr.h"

inline COLORREF GetThemeColor(int id, COLORREF def) {
  const ZYNS::CColorProperty* c = ZYNS::gdi_mgr.GetColorProperty(id);
  return c ? c->GetColor() : def;
}

// Null when the theme has no such font.
inline HFONT GetThemeFont(int id) {
  const ZYNS::CFontProperty* f = ZYNS::gdi_mgr.GetFontProperty(id);
  return f ? f->GetFont() : nullptr;
}

// Registers the class under the framework's current instance unless it is there: double
// clicks, the default procedure, the arrow cursor, the window colour; a failure raises the
// framework's resource exception.
inline void RegisterCustomCtrlClass(const char* name) {
  HINSTANCE inst = AfxGetInstanceHandle();
  WNDCLASSA existing{};
  if (::GetClassInfoA(inst, name, &existing)) return;
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = inst;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = name;
  if (!::RegisterClassA(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) AfxThrowResourceException();
}

namespace trade_ui {
// The module the trade dialogs' templates are registered under.
inline HMODULE TemplateModule() {
  return plat::resource_module_for(reinterpret_cast<const void*>(&TemplateModule));
}

// Registers the template that build gives under id, the first time only; the module.
template <class Build>
HMODULE AddTemplateOnce(UINT id, Build build) {
  static const bool done = [&] {
    const plat::DialogTemplate t = build();
    plat::resource_add(TemplateModule(), RT_DIALOG, MAKEINTRESOURCEA(id), t.bytes());
    return true;
  }();
  (void)done;
  return TemplateModule();
}
}  // namespace trade_ui
