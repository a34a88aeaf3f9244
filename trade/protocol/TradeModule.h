// The trading module's start-up, teardown and exported interface. The main program reaches the
// module only through these plain functions (undecorated names) and the exported message ids
// and window handles of GlobalMsg.h. UI thread.
#pragma once
#include <windows.h>
#include <plat/afxstr.h>

#include <string>

#include "ZYTradeDef.h"

class CZYTradeApp;

extern "C" {
// Once: the module handle, rich edit, the application object's InitInstance, CreateTradeObject,
// the registered messages. 1, or 0 when CreateTradeObject failed.
ZYTRADE_API int InitZYTradeDll();
// 0 when the settings manager failed to start (the write-test warning declined), else 1.
ZYTRADE_API int CreateTradeObject();
// Stops every thread and queue of the module, then empties its objects; always 0.
ZYTRADE_API int DeleteTradeObject();
// When initialised: DeleteTradeObject, the handle forgotten and the flag cleared; always 0.
ZYTRADE_API int ReleaseZYTradeDll();
ZYTRADE_API HINSTANCE GetZYTradeDllHandle();

// 1, except 0 for a bank e-account customer and the child windows 21, 28, 35 and 36.
ZYTRADE_API int IsTradePrivilegeVaild(int childId);
// 0 for the commands a customer may not use ("spd": 5, 8, 12, 18 to 20, 24, 25, 28 to 32;
// others: 108); else 1.
ZYTRADE_API int IsMenuPrivilegeVaild(int command);
ZYTRADE_API void GetAreaCode(CString& out);
ZYTRADE_API int IsOffLineMode();
// 0 when the text is empty; else the text with its zero, cut to 50 (16) bytes, and 1.
ZYTRADE_API int GetLoginId(char* out);
ZYTRADE_API int GetUserId(char* out);
ZYTRADE_API int GetCurTradeStock(char* out);
// Writes the lock-screen window and state (either may be null); the state.
ZYTRADE_API int GetLockScreen(HWND* wnd, int* state);
ZYTRADE_API int IsLockScreen();
ZYTRADE_API HWND GetLoginWnd();
// The push channel's connection state (2 connected).
ZYTRADE_API int GetTradeConnectState();
// "交易服务：未连接" with the flag; else the connection, the system state and the date lines.
ZYTRADE_API void GetTradeStatInfoString(CString& out, int notConnected);

// Subscribes the window (only when it exists) to the message of the shared broadcast manager.
ZYTRADE_API void MsgSubscribe(UINT msg, HWND wnd);
ZYTRADE_API void MsgUnsubscribe(UINT msg, HWND wnd);
// Theme index to the UI settings, drawing resources and menus again, then update_style posted.
ZYTRADE_API void UpdateStyle(int theme);
// Sends popup_child_dlg (command × 65536 + child id) to the trade main window; 0 without one or
// for a command without a child window, else 1.
ZYTRADE_API int HandMenuCommand(int command);
// Sends popup_child_dlg (the id) to the main window; 0.
ZYTRADE_API int PopupChildDlg(int childId);
// Posts query_tips (0, 2 with unread tips, else 0) to the main window.
ZYTRADE_API void ShowTipsListDlg();
// Starts a second instance of the running program; a failure shows "重启失败[path][code]".
ZYTRADE_API void RestartProgram();
}

namespace global_func {
// The allocation base of the address's mapping (the module of code at it); null when unknown.
HINSTANCE GetModuleBase(const void* address);
// The child-window id of a menu command (low 16 bits); -1 for none.
int MenuCmdToChildId(UINT command);
// The command line of a program start without the shell: the path quoted (a folder with blanks
// names the right program), a blank and the arguments when there are any; at most 260 characters.
std::string ProcessCommandLine(const std::string& path, const std::string& args);
// Starts the program with the argument text (shown or hidden): the new process id, or -1 with
// the system error in error.
long RunProcess(const std::string& path, const std::string& args, bool show, DWORD& error);
// The module's application object, made by the shared module (null in a program that links the
// module's objects).
void SetModuleApp(CZYTradeApp* app);
CZYTradeApp* GetModuleApp();
// Whether InitZYTradeDll has run (and no release since).
bool IsModuleInitialised();
}  // namespace global_func
