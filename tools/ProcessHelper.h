// Process, window, cursor, path and registry helpers; the single-instance check and its hand-over.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>  // CString

#include <cstdio>
#include <string>
#include <vector>

#include "ZYToolsDef.h"

namespace ZYNS {

// Payload of the hand-over message (WM_COPYDATA, data kind 4): the window to bring forward.
// On the wire it is the window's 32-bit handle value, little-endian (cbData 4).
struct ZYTOOLS_API st_show_main_wnd {
  HWND hWnd;
  st_show_main_wnd() { Init(); }
  void Init() { hWnd = nullptr; }
};

// Data kind of the hand-over message.
constexpr ULONG_PTR kCopyDataShowMainWnd = 4;

ZYTOOLS_API int CheckRunInSameDirectory();
ZYTOOLS_API int FindAppProcess(const char* exe_path, PROCESSENTRY32*& out);
ZYTOOLS_API void FreeFindAppProcess(PROCESSENTRY32*& p);
ZYTOOLS_API unsigned long EnumProcess(PROCESSENTRY32*& out);
ZYTOOLS_API void FreeEnumProcess(PROCESSENTRY32*& p);
// path: 261 bytes.
ZYTOOLS_API int GetProcessPath(unsigned long pid, char* path, unsigned long* error);
// Starts program with arguments (as its argv, no shell); the new process id, or
// (unsigned long)-1 with the error code (an over-long command line is refused).
ZYTOOLS_API unsigned long RunFileExe(const char* program, const char* arguments, int show, unsigned long* error);
ZYTOOLS_API int EnumProcessWnd(unsigned long pid, std::vector<HWND>& windows);
// Asks the instance with this process id to bring its main windows forward.
ZYTOOLS_API void ShowProcessWnd(unsigned long pid);
// Receiving side of the hand-over, called from the WM_COPYDATA handler of self.
ZYTOOLS_API void ShowProcessWnd(const COPYDATASTRUCT* data, HWND self);
ZYTOOLS_API void Post(void (*function)(void*), void* data);

ZYTOOLS_API void SwitchToThisWindow(HWND hwnd, int minimize_first);
ZYTOOLS_API void TraversalChildWnd(HWND parent, std::vector<HWND>& out);
ZYTOOLS_API int GetWindowRectEx(HWND hwnd, HWND reference, RECT& out);
ZYTOOLS_API int GetClientRectEx(HWND hwnd, RECT& out);
ZYTOOLS_API void InitMouseMove(HWND hwnd, TIMERPROC proc);
ZYTOOLS_API void DestroyMouseMove();
ZYTOOLS_API HCURSOR SetCursor(HWND hwnd, HCURSOR cursor);
ZYTOOLS_API HCURSOR SetCursor(HWND hwnd, const char* cursor_name, HINSTANCE module);
ZYTOOLS_API int IsHotKeyDown(int vk);

// folder and file: 261 bytes each, either may be null.
ZYTOOLS_API void GetCurrentPath(HINSTANCE module, char* folder, char* file);
ZYTOOLS_API int64_t GetFileLength(FILE* f);
ZYTOOLS_API int CreateDirectoryTree(const char* path, const char* base);
ZYTOOLS_API int FindFile(const char* folder,
                         int (*callback)(const char* folder, const char* name, void* user, const WIN32_FIND_DATAA&),
                         void* user);
// Reads "HKEY_...\\sub\\key" value name into out (size bytes): strings up to their first NUL
// (0 when they do not fit), other types 4 bytes. 1 on success.
ZYTOOLS_API int GetkeyValue(const char* key_path, const char* value_name, void* out, unsigned long type,
                            unsigned long size);
// path: 260 bytes.
ZYTOOLS_API int GetIEPath(char* path);
// Opens an http or https URL in the browser; 0 with the error text otherwise.
ZYTOOLS_API int OpenUrl(const char* url, CString& error);
ZYTOOLS_API std::string GetErrorString(unsigned long code);
ZYTOOLS_API unsigned long CreateKey();

}  // namespace ZYNS
