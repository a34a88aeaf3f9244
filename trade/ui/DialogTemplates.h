// The dialog templates of the trading module's UI kit, added to the module's resource table on
// first use. UI thread.
#pragma once
#include <windows.h>

namespace trade_ui {

enum : UINT {
  IDD_CONFIRM = 106,  // CConfirmDlg
  IDD_BUSY = 110,     // CBusyDlg
  IDD_TIPS = 127,     // CTipsDlg
  IDD_WEB = 130,      // CIeWebDlg
  IDD_POPUP = 531,    // CPopupMessageDlg
};
enum : UINT {
  IDC_REMIND = 1021,      // 106: "下次不再提醒"
  IDC_PREV_TIP = 1129,    // 127: "上一条"
  IDC_NEXT_TIP = 1130,    // 127: "下一条"
  IDC_POPUP_VIEW = 1388,  // 531: "查看"
  IDC_POPUP_TEXT = 1533,  // 531: the message
};

// Adds the templates once; the module they are registered under.
HMODULE AddDialogTemplates();
// Adds a child-window template without controls or caption (font 9 "宋体"), cx by cy dialog
// units, under id.
void AddPanelTemplate(UINT id, short cx, short cy);

}  // namespace trade_ui
