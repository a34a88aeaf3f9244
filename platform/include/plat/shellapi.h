// The shell's file drops: a dropped file list is a global memory block (HDROP) in the
// DROPFILES layout, posted to the accepting window as WM_DROPFILES. ShellExecute(Ex)
// lives with the processes (kernel2.h) and SHGetFolderPath with the shell paths.
#pragma once
#include "wintypes.h"
#include "winuser.h"

// A DROPFILES block: this header, then at pFiles the names, each NUL-ended, the list
// ended by one more NUL; GBK names when fWide is FALSE, UTF-16 when it is TRUE.
typedef struct _DROPFILES {
  DWORD pFiles;  // offset of the file list from the start of the block
  POINT pt;      // drop point, client coordinates of the receiving window
  BOOL fNC;      // the point lies in the non-client area
  BOOL fWide;
} DROPFILES, *LPDROPFILES;
static_assert(sizeof(DROPFILES) == 20, "DROPFILES is five 32-bit fields");

// Sets or clears WS_EX_ACCEPTFILES.
void DragAcceptFiles(HWND hwnd, BOOL accept);
// file 0xFFFFFFFF: the number of files. Null buffer: the name's length in characters
// without the terminator. Otherwise copies at most size - 1 characters and a NUL and
// returns the characters copied. 0 for a bad handle or index.
UINT DragQueryFileA(HDROP drop, UINT file, LPSTR buf, UINT size);
UINT DragQueryFileW(HDROP drop, UINT file, LPWSTR buf, UINT size);
UINT DragQueryFile(HDROP drop, UINT file, LPSTR buf, UINT size);
// The drop point in the receiving window's client coordinates; TRUE when it lies in
// the client area.
BOOL DragQueryPoint(HDROP drop, LPPOINT pt);
// Frees the block.
void DragFinish(HDROP drop);

// Version records of DllGetVersion (shell32 and the other system libraries).
typedef struct _DllVersionInfo {
  DWORD cbSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformID;
} DLLVERSIONINFO;
#define DLLVER_PLATFORM_WINDOWS 0x00000001
#define DLLVER_PLATFORM_NT 0x00000002
