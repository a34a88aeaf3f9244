/*
 * Holds the process-side state behind the shared messages: their ids, the main window and the
 * module handle. RegisterGlobalMessages must run before an id is used, since 0 makes senders such
 * as BroadcastHook skip the send.
 */
#include "GlobalMsg.h"

extern "C" {
UINT update_style = 0;
UINT hook_message = 0;
UINT set_main_tab_changer = 0;
UINT sys_stat_change = 0;
UINT show_ctrl_tips = 0;
UINT switch_focus = 0;
UINT splitter_init = 0;
UINT timer = 0;
UINT button_click = 0;
UINT open_page = 0;
}

namespace {
HINSTANCE g_module = nullptr;
HWND g_main_window = nullptr;
}  // namespace

HWND SetMainWindow(HWND hwnd) {
  g_main_window = hwnd;
  return hwnd;
}

HWND GetMainWindow() { return g_main_window; }

HINSTANCE GetZYControlsDllHandle() { return g_module; }

namespace ZYNS {

void FindZYControlsDllHandle() {
  if (g_module) return;
  MEMORY_BASIC_INFORMATION mbi{};
  // For code in a loaded module, the allocation base is the address the module was loaded at,
  // which is also its HINSTANCE.
  if (VirtualQuery((LPCVOID)&FindZYControlsDllHandle, &mbi, sizeof mbi)) g_module = (HINSTANCE)mbi.AllocationBase;
}

void RegisterGlobalMessages() {
  struct Entry {
    UINT* id;
    const char* name;
  } const table[] = {
      {&update_style, "global_msg::update_style"},   {&hook_message, "global_msg::hook_message"},
      {&set_main_tab_changer, "global_msg::set_main_tab_changer"},
      {&sys_stat_change, "global_msg::sys_stat_change"}, {&show_ctrl_tips, "global_msg::show_ctrl_tips"},
      {&switch_focus, "global_msg::switch_focus"},   {&splitter_init, "global_msg::splitter_init"},
      {&timer, "global_msg::timer"},
  };
  // Registration is by string, so whoever registers the same name gets the same id; a failure
  // stores 0.
  for (const Entry& e : table) *e.id = ::RegisterWindowMessageA(e.name);
}

}  // namespace ZYNS
