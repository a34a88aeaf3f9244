// The library's registered window messages, the main window shared by all modules and the
// library's own module handle. The ids hold 0 until registered.
#pragma once
#include <windows.h>

#include "ZYControlsDef.h"

extern "C" {
ZYCONTROLS_API extern UINT update_style;          // "global_msg::update_style"
ZYCONTROLS_API extern UINT hook_message;          // "global_msg::hook_message"
ZYCONTROLS_API extern UINT set_main_tab_changer;  // "global_msg::set_main_tab_changer"
ZYCONTROLS_API extern UINT sys_stat_change;       // "global_msg::sys_stat_change"
ZYCONTROLS_API extern UINT show_ctrl_tips;        // "global_msg::show_ctrl_tips"
ZYCONTROLS_API extern UINT switch_focus;          // "global_msg::switch_focus"
ZYCONTROLS_API extern UINT splitter_init;         // "global_msg::splitter_init"
ZYCONTROLS_API extern UINT timer;                 // "global_msg::timer"
ZYCONTROLS_API extern UINT button_click;          // "global_msg::button_click"
ZYCONTROLS_API extern UINT open_page;             // "global_msg::open_page"

// Stores the main window of the whole system; returns its argument.
ZYCONTROLS_API HWND SetMainWindow(HWND hwnd);
// The stored main window; null before SetMainWindow.
ZYCONTROLS_API HWND GetMainWindow();
// The library's module handle; null until the library's start-up found it.
ZYCONTROLS_API HINSTANCE GetZYControlsDllHandle();
}

namespace ZYNS {

using ::GetMainWindow;
using ::GetZYControlsDllHandle;
using ::SetMainWindow;

// Start-up steps of the library. FindZYControlsDllHandle: while the module handle is still
// null, the allocation base of the region that holds the library's own code (stays null
// when the query fails). RegisterGlobalMessages: registers the eight start-up messages in
// order (update_style ... timer) and stores their ids; the same ids on every call.
ZYCONTROLS_API void FindZYControlsDllHandle();
ZYCONTROLS_API void RegisterGlobalMessages();

}  // namespace ZYNS
