// Templates and control ids of the updater's windows.
#pragma once

#define IDD_PATCHEL1_DIALOG 130
#define IDD_UPDATEINFO_DIALOG 129
#define IDD_UPDATE_DIALOG 102

// new-version page
#define IDC_RICHEDIT_HISTORY 1000
#define IDC_BTN_UPDATE 1003
#define IDC_BTN_LATER 1004
#define IDC_STATIC_NEWVER 1006
#define IDC_STATIC_CURVER 1007

// download page
#define IDC_PROGRESS_TOTAL 1001
#define IDC_PROGRESS_FILE 1002
#define IDC_BTN_SHOWLOG 1003
#define IDC_STATIC_COUNT 1004
#define IDC_STATIC_FILE 1005
#define IDC_RICHEDIT_NOTES 1006
#define IDC_BTN_SHOWNOTES 1008
#define IDC_BTN_RETRY 1009
#define IDC_BTN_OPEN 1010
#define IDC_RICHEDIT_LOG 1012

namespace upd {
// Adds the templates 102, 129 and 130 to the program's resources (once).
void RegisterTemplates();
}
