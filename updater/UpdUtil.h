// Process, folder and path services of the updater: its own program path, the main
// program's processes found by their program file, a process's window brought to the
// front, programs started, folder trees created and removed. Texts are GBK Windows paths;
// failures are reported by the result only.
#pragma once
#include <windows.h>

#include <string>

namespace upd {

// The updater's folder (ending in "\") and its file name.
void GetProgramPath(std::string& folder, std::string& name);
// Id of the first process in a snapshot whose main module is that file (compared without
// case); processes that cannot be opened are passed over. -1 when none.
int FindProcessByPath(const char* path);
// The process's first visible top-level window without parent, brought to the front.
void BringProcessToFront(int pid);
// The system's SwitchToThisWindow (looked up in "user32", loaded for the call) with TRUE;
// without it the window is restored and made the foreground one.
void SwitchToWindow(HWND hwnd);
// Starts the program (no shell: the arguments are split as a command line); the new
// process's id, or -1 with the system's error code in *error.
int StartProgram(const char* path, const char* args, DWORD* error = nullptr);
// Creates the folder and its missing parents (a drive root and doubled separators are
// passed over). Callers test for the folder afterwards.
void CreateFolderTree(const char* path);
// Removes the folder with everything in it, depth first. A symbolic link is removed as an
// entry, never followed. False at the first failure (a file that cannot be deleted for a
// missing file or denied access, or a folder that cannot be removed).
bool RemoveFolderTree(const char* path);
// True when the path names an existing folder.
bool FolderExists(const char* path);
bool FileExists(const char* path);

}  // namespace upd
