/*
 * Builds the dialog templates in memory and registers them as RT_DIALOG resources, so dialogs can
 * be created by id as if a resource script had supplied them. The fixed dialogs are added
 * together, once, by AddDialogTemplates. Panels are added one by one through AddPanelTemplate,
 * whose ids and sizes come from the caller. Both paths end in Add, which files the bytes under the
 * module that contains this code.
 */
#include "DialogTemplates.h"

#include <plat/winuser_dlg.h>

namespace trade_ui {

namespace {
// The function passes its own address, so the lookup yields the module this code is linked into,
// which need not be the main program.
HMODULE Module() { return plat::resource_module_for(reinterpret_cast<const void*>(&Module)); }

void Add(UINT id, const plat::DialogTemplate& t) {
  plat::resource_add(Module(), RT_DIALOG, MAKEINTRESOURCEA(id), t.bytes());
}

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefButton = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
}  // namespace

// Not covered by the once-only guard below: each call registers again, so the caller decides how
// often an id is added.
void AddPanelTemplate(UINT id, short cx, short cy) {
  Add(id, plat::DialogTemplate(WS_CHILD | DS_SETFONT, 0, 0, 0, cx, cy, "", 9, "宋体"));
}

HMODULE AddDialogTemplates() {
  // The initializer of a function-local static runs on the first call only, so later calls skip
  // the building and just return the module.
  static const bool done = [] {
    const DWORD modal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    plat::DialogTemplate confirm(modal, 0, 0, 0, 259, 43, "Dialog");
    confirm.add("Button", "确定", IDOK, kDefButton, 148, 24, 50, 14)
        .add("Button", "取消", IDCANCEL, kButton, 202, 24, 50, 14)
        .add("Button", "下次不再提醒", IDC_REMIND, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 70, 26, 70, 10);
    Add(IDD_CONFIRM, confirm);

    plat::DialogTemplate busy(WS_POPUP | DS_MODALFRAME | DS_CENTER | DS_SETFONT, 0, 0, 0, 159, 50, "");
    Add(IDD_BUSY, busy);

    plat::DialogTemplate tips(modal, 0, 0, 0, 267, 103, "提示信息");
    tips.add("Button", "确定", IDOK, kDefButton, 210, 84, 50, 14)
        .add("Button", "上一条", IDC_PREV_TIP, kButton, 7, 84, 50, 14)
        .add("Button", "下一条", IDC_NEXT_TIP, kButton, 62, 84, 50, 14);
    Add(IDD_TIPS, tips);

    // The sizing border and the minimize and maximize boxes make this window resizable;
    // CIeWebDlg::OnSize keeps the browser fitted to it.
    plat::DialogTemplate web(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                                 DS_MODALFRAME | DS_CENTER | DS_SETFONT,
                             0, 0, 0, 564, 302, "Web");
    Add(IDD_WEB, web);

    plat::DialogTemplate popup(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, 0,
                               0, 173, 107, "交易公告");
    popup.add("Static", "静态", IDC_POPUP_TEXT, kChild | SS_LEFT, 10, 10, 153, 64)
        .add("Button", "查看", IDC_POPUP_VIEW, kButton, 116, 84, 50, 14);
    Add(IDD_POPUP, popup);
    return true;
  }();
  (void)done;
  return Module();
}

}  // namespace trade_ui
