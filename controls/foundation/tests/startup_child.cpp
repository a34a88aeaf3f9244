// Child program of the start-up tests: runs from a copy of the program folder, starts and
// releases the library as the main program does and prints what it saw as key=value lines.
// A failing step's message box is answered with Enter and its text printed.
#include <afxwin.h>
#include <plat/paths.h>
#include <plat/userheadless.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "DuiMgr.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "ListCfgMgr.h"
#include "MenuBar.h"
#include "MenuDataMgr.h"
#include "MenuMgr.h"
#include "MThreadedJobQ.h"
#include "TipsWnd.h"
#include "UISettingMgr.h"
#include "ZYControlsApp.h"
#include "ZYControlsDll.h"

namespace {

// MFC reaches the application through the one CWinApp object, so it stands at namespace scope and
// is constructed before main runs.
struct ChildApp : CWinApp {
} app;

void Out(const char* key, const std::string& value) { printf("%s=%s\n", key, value.c_str()); }
void Out(const char* key, long long value) { printf("%s=%lld\n", key, value); }

// Answers the first message box of this thread with Enter and keeps its text.
std::string g_box;
// The starting 0 and -1 mean that no box was seen. AnswerBox overwrites both, so a start that
// shows no box still prints values that differ from an answered one.
int g_box_buttons = 0;
int g_box_icon = -1;
// EnumThreadWindows callback: TRUE goes on to the next window, FALSE stops at the first visible
// window of the system dialog class and leaves its handle in out. With no match the caller's null
// stays.
BOOL CALLBACK FindBox(HWND hwnd, LPARAM out) {
  char cls[32] = {0};
  GetClassNameA(hwnd, cls, sizeof cls);
  if (strcmp(cls, "#32770") || !IsWindowVisible(hwnd)) return TRUE;
  *(HWND*)out = hwnd;
  return FALSE;
}
// Timer callback. It runs from inside the message box's own message loop, because the start call
// does not return until the box is closed. Ticks before a box appears find nothing and return.
// Once a text is stored, later ticks return too, so only the first box is recorded and the key is
// not pressed again.
void CALLBACK AnswerBox(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindBox, (LPARAM)&box);
  if (!box || !g_box.empty()) return;
  char text[256] = {0};
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  g_box = text;
  g_box_buttons = (GetDlgItem(box, IDOK) ? 1 : 0) + (GetDlgItem(box, IDCANCEL) ? 1 : 0);
  // the only static is the text: no icon
  g_box_icon = 0;
  // Counts the static controls other than the text itself: a box with text only gives 0, one more
  // static gives 1.
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = {0};
    GetClassNameA(c, cls, sizeof cls);
    if (!strcmp(cls, "Static") && GetDlgCtrlID(c) != 0xFFFF) ++g_box_icon;
  }
  SetForegroundWindow(box);
  plat::headless::press(VK_RETURN);
}

// The timer has no window, so its id comes from SetTimer's result and KillTimer needs that same
// id. It must be set before the start call, which blocks while a box is open.
int StartWithBoxAnswered() {
  g_box.clear();
  UINT_PTR t = SetTimer(nullptr, 0, 20, AnswerBox);
  int r = InitZYControlsDll();
  KillTimer(nullptr, t);
  return r;
}

// Joins the registered message ids, each followed by a comma, so that two starts can be compared
// as one string.
std::string Ids() {
  std::ostringstream s;
  for (UINT id : {update_style, hook_message, set_main_tab_changer, sys_stat_change, show_ctrl_tips, switch_focus,
                  splitter_init, timer, button_click, open_page})
    s << id << ",";
  return s.str();
}

// A window subscribed to hook_message counts what the keyboard hook passes on.
int g_hooked = 0;
LRESULT CALLBACK CountProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Before the ids are registered hook_message is 0, which is also WM_NULL. The first test keeps
  // such messages from being counted.
  if (hook_message && m == hook_message) ++g_hooked;
  return DefWindowProcA(h, m, w, l);
}
// Subscribes a visible, focused window, presses a key and pumps the queue so that the posted
// messages arrive before the count is read. The subscription ends before the window is destroyed,
// so no destroyed handle stays subscribed. Returns 1 if at least one message came.
int KeyReachesHookMessage() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = CountProc;
  wc.lpszClassName = "startup_child_window";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, wc.lpszClassName, "child", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, nullptr, nullptr,
                           nullptr, nullptr);
  ZYNS::clibc_mgr.Subscribe(hook_message, w);
  SetForegroundWindow(w);
  SetFocus(w);
  g_hooked = 0;
  plat::headless::press('A');
  plat::headless::pump();
  ZYNS::clibc_mgr.Unsubscribe(hook_message, w);
  DestroyWindow(w);
  return g_hooked > 0 ? 1 : 0;
}

// Job whose only effect is to set an event, which lets the waiting thread see that a worker
// executed it.
struct SignalJob : CJob {
  HANDLE done;
  explicit SignalJob(HANDLE e) : done(e) {}
  void execute() override { SetEvent(done); }
};
int JobRuns() {
  // Manual-reset and initially unset: a job that finishes before the wait begins still satisfies
  // it.
  HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The job is allocated with new and handed to the queue; this function does not touch it
  // afterwards.
  threadedJobQ.addJob(new SignalJob(e));
  DWORD r = WaitForSingleObject(e, 10000);
  CloseHandle(e);
  return r == WAIT_OBJECT_0 ? 1 : 0;
}

// The seven popup menus with their windows.
int MenusBuilt() {
  for (int i = 0; i < ZYNS::MENU_CFG_FILE_COUNT; ++i) {
    ZYNS::CMenuEx* menu = ZYNS::menu_mgr.GetMenu(i);
    if (!menu || !IsWindow(menu->GetSafeHwnd()) || menu->GetItemCount() == 0) return 0;
  }
  return 1;
}

// The bar's height and offset are frame.cfg entry 10's.
int BarHasTheThemesLook() {
  ZYNS::CMenuBar* bar = ZYNS::CMenuBar::GetObject();
  const ZYNS::CFrameProperty* entry = ZYNS::gdi_mgr.GetFrameCfgInfo(10);
  if (!bar || !entry) return 0;
  SIZE size;
  bar->GetSize(size);
  // Value 0 holds the offset as "x,y" and value 1 the height. For "3,5" atoi stops at the comma
  // and gives 3, and comma + 1 gives 5. The local CString keeps the text alive while comma points
  // into it.
  const CString offset = entry->GetValue(0, "");
  const char* comma = strchr(offset.GetString(), ',');
  return size.cy == atoi(entry->GetValue(1, "").GetString()) && comma &&
                 bar->GetOffset() == CPoint(atoi(offset.GetString()), atoi(comma + 1))
             ? 1
             : 0;
}

std::string PopupFile() { return ZYNS::ui_setting_mgr.GetWindowRectCfgFile(); }

std::string ReadAll(const std::string& windows_path) {
  FILE* f = fopen(plat::to_host_path(windows_path).c_str(), "rb");
  if (!f) return "<none>";
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

// Replaces the whole content, since "wb" truncates. A file that cannot be opened is passed over
// silently.
void WriteAll(const std::string& windows_path, const std::string& text) {
  FILE* f = fopen(plat::to_host_path(windows_path).c_str(), "wb");
  if (f) {
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }
}

// An XML comment appended to the placement file as a marker. Writing the file anew from memory
// drops it, so its presence shows that nobody rewrote the file.
const char kSentinel[] = "<!-- sentinel -->\n";

// Runs the whole life cycle in one process, printing 1 for each check that holds. The order
// matters: ids, colour and handle are taken while they are valid and compared after the later
// start or release.
int Full() {
  Out("handle_before", GetZYControlsDllHandle() == nullptr ? 1 : 0);
  ReleaseZYControlsDll();  // before any start: nothing
  Out("init", InitZYControlsDll());
  Out("handle_own", GetZYControlsDllHandle() == GetModuleHandleA("ZYControls.dll") ? 1 : 0);
  const std::string ids = Ids();
  // The leading comma lets ",0," match a zero in first place as well, while an id such as 10 does
  // not match: "0,5," becomes ",0,5," and "10,5," becomes ",10,5,".
  Out("ids_nonzero", ("," + ids).find(",0,") == std::string::npos ? 1 : 0);
  Out("theme", ZYNS::gdi_mgr.GetColorProperty(0) ? 1 : 0);
  Out("menus", MenusBuilt());
  Out("menu_bar", BarHasTheThemesLook());
  Out("menu_data_again", ZYNS::menu_data_mgr.Init() == 0 && MenusBuilt() ? 1 : 0);  // built: 0 at once
  const COLORREF color0 = ZYNS::gdi_mgr.GetColorProperty(0)->GetColor();
  ZYNS::CTipsWndBase* tips = ZYNS::dui_mgr.GetTipsWnd();
  Out("tips", tips && IsWindow(tips->GetSafeHwnd()) ? 1 : 0);
  Out("hook_key", KeyReachesHookMessage());
  Out("list1", ZYNS::list_mgr.GetListCfg(1) ? 1 : 0);
  Out("job", JobRuns());
  // a second start changes nothing, even with a theme file edited meanwhile
  const std::string theme_color_file = ZYNS::ui_setting_mgr.GetColorFile();
  std::string color = ReadAll(theme_color_file);
  size_t at = color.find("id=\"0\"");
  // Searching on from at picks the value attribute that follows id 0. The prefix is 7 characters
  // long, so value + 7 is the first of the six digits replaced. A reload would then show another
  // colour.
  size_t value = color.find("value=\"", at);
  if (at != std::string::npos && value != std::string::npos) color.replace(value + 7, 6, "123456");
  WriteAll(theme_color_file, color);
  Out("init2", InitZYControlsDll());
  Out("color_kept", ZYNS::gdi_mgr.GetColorProperty(0)->GetColor() == color0 ? 1 : 0);
  Out("ids_same", Ids() == ids ? 1 : 0);
  // the release writes the window placements
  const std::string popup = PopupFile();
  WriteAll(popup, ReadAll(popup) + kSentinel);
  ReleaseZYControlsDll();
  Out("popup_written", ReadAll(popup).find(kSentinel) == std::string::npos ? 1 : 0);
  Out("released", !ZYNS::gdi_mgr.GetColorProperty(0) && !ZYNS::list_mgr.GetListCfg(1) &&
                      !ZYNS::menu_mgr.GetMenu(0) && !ZYNS::menu_data_mgr.GetMenu(0)
                      ? 1
                      : 0);
  HINSTANCE handle = GetZYControlsDllHandle();
  Out("init3", InitZYControlsDll());
  Out("ids_again", Ids() == ids ? 1 : 0);
  Out("handle_kept", GetZYControlsDllHandle() == handle ? 1 : 0);
  Out("list1_again", ZYNS::list_mgr.GetListCfg(1) ? 1 : 0);
  Out("menus_again", MenusBuilt());
  ReleaseZYControlsDll();
  return 0;
}

// Expects a start that fails with a box, then reports how far it got and whether release leaves
// the placement file alone.
int Fail() {
  Out("init", StartWithBoxAnswered());
  Out("box", g_box);
  Out("box_buttons", g_box_buttons);
  Out("box_icon", g_box_icon);
  ZYNS::CTipsWndBase* tips = ZYNS::dui_mgr.GetTipsWnd();
  Out("tips", tips && IsWindow(tips->GetSafeHwnd()) ? 1 : 0);
  // With hook_message still 0 there is no registered message to subscribe to, so the answer is 0
  // without trying.
  Out("hook_key", hook_message ? KeyReachesHookMessage() : 0);
  Out("menus", MenusBuilt());
  const std::string popup = PopupFile();
  const std::string before = ReadAll(popup);
  // The marker is added only to an existing file; otherwise this write would create the file whose
  // absence is checked below.
  if (before != "<none>") WriteAll(popup, before + kSentinel);
  ReleaseZYControlsDll();  // after a failed start: nothing
  const std::string after = ReadAll(popup);
  Out("popup_untouched", before == "<none>" ? after == "<none>" : after == before + kSentinel ? 1 : 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Handlers run after main returns, hence after the last ReleaseZYControlsDll in either mode.
  atexit(ZYNS::CMenuBar::DeleteObject);  // the program deletes the bar
  // Unbuffered, so lines printed before a crash still reach the parent through the pipe.
  setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc >= 2 && !strcmp(argv[1], "full")) return Full();
  if (argc >= 2 && !strcmp(argv[1], "fail")) return Fail();
  // An unknown or absent mode exits with 2, which the parent cannot take for a finished run.
  return 2;
}
