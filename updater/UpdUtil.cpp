/*
 * Gathers the Windows calls the updater needs around processes, windows and folders. The functions
 * keep no state between calls and close the handles they open. A program is looked up by its path,
 * which gives a process id; that id leads to a window, and the window is brought to the front. The
 * folder functions work recursively, creating parents before children and removing children before
 * parents.
 */
#include "UpdUtil.h"

#include <plat/paths.h>
#include <sys/stat.h>

#include <cstring>

namespace upd {

void GetProgramPath(std::string& folder, std::string& name) {
  char buf[MAX_PATH + 1] = {0};
  DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
  std::string path(buf, n < MAX_PATH ? n : MAX_PATH);
  size_t slash = path.find_last_of('\\');
  folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

int FindProcessByPath(const char* path) {
  if (!path) return -1;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return -1;
  PROCESSENTRY32 pe;
  memset(&pe, 0, sizeof pe);
  pe.dwSize = sizeof pe;
  int found = -1;
  if (Process32First(snap, &pe)) {
    do {
      HANDLE h = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pe.th32ProcessID);
      // In a do-while loop, continue jumps to the condition, so Process32Next still advances to
      // the next entry.
      if (!h) continue;
      char name[MAX_PATH + 1] = {0};
      DWORD n = GetModuleFileNameExA(h, nullptr, name, MAX_PATH);
      CloseHandle(h);
      if (n > 0 && _mbsicmp(reinterpret_cast<const unsigned char*>(name), reinterpret_cast<const unsigned char*>(path)) == 0) {
        found = static_cast<int>(pe.th32ProcessID);
        break;
      }
    } while (Process32Next(snap, &pe));
  }
  CloseHandle(snap);
  return found;
}

namespace {
struct WindowQuery {
  DWORD pid;
  HWND found;
};

// Returning FALSE ends EnumWindows at the first match; TRUE goes on to the next window.
BOOL CALLBACK FirstShownWindow(HWND h, LPARAM lp) {
  auto* q = reinterpret_cast<WindowQuery*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid == q->pid && IsWindowVisible(h) && !GetParent(h)) {
    q->found = h;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

void BringProcessToFront(int pid) {
  if (pid <= 0) return;
  // The handle serves only as a test that the process exists and can be opened; the window search
  // needs just the id.
  HANDLE h = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(pid));
  if (!h) return;
  CloseHandle(h);
  WindowQuery q{static_cast<DWORD>(pid), nullptr};
  EnumWindows(FirstShownWindow, reinterpret_cast<LPARAM>(&q));
  if (q.found) SwitchToWindow(q.found);
}

void SwitchToWindow(HWND hwnd) {
  typedef void(WINAPI * SwitchFn)(HWND, BOOL);
  HMODULE user32 = LoadLibraryA("user32");
  SwitchFn fn = user32 ? reinterpret_cast<SwitchFn>(reinterpret_cast<void*>(GetProcAddress(user32, "SwitchToThisWindow")))
                       : nullptr;
  if (fn) {
    fn(hwnd, TRUE);
  } else {
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    SetForegroundWindow(hwnd);
  }
  // Released only after the call through fn, which points into this library.
  if (user32) FreeLibrary(user32);
}

int StartProgram(const char* path, const char* args, DWORD* error) {
  SHELLEXECUTEINFOA info;
  memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  // Without this flag hProcess stays empty and no process id could be returned. The handle then
  // belongs to the caller, so it is closed below.
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpFile = path;
  info.lpParameters = args;
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&info) || !info.hProcess) {
    if (error) *error = GetLastError();
    return -1;
  }
  int pid = static_cast<int>(GetProcessId(info.hProcess));
  CloseHandle(info.hProcess);
  return pid;
}

bool FolderExists(const char* path) {
  DWORD a = path && *path ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const char* path) {
  DWORD a = path && *path ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

void CreateFolderTree(const char* path) {
  if (!path) return;
  std::string p(path);
  if (p.size() <= 3 || GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES) return;
  // the parent: cut at the last "\" before the final character, passing over doubled ones
  size_t from = p.size() - 2;
  for (;;) {
    size_t s = p.find_last_of('\\', from);
    if (s == std::string::npos || s == 0 || p[s - 1] == ':') break;  // none, or a drive's root
    if (p[s - 1] == '\\') {
      from = s - 1;
      continue;
    }
    CreateFolderTree(p.substr(0, s).c_str());
    break;
  }
  CreateDirectoryA(p.c_str(), nullptr);
}

namespace {
bool IsLink(const std::string& winPath) {
  // lstat looks at the entry itself, where stat would report the link's target.
  struct stat st;
  return lstat(plat::to_host_path(winPath).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}
}  // namespace

// A null, empty or overlong path returns true with nothing removed.
bool RemoveFolderTree(const char* path) {
  if (!path) return true;
  std::string dir(path);
  if (dir.empty() || dir.size() > MAX_PATH) return true;
  if (dir.back() != '\\') dir += '\\';
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((dir + "*").c_str(), &fd);
  if (find != INVALID_HANDLE_VALUE) {
    bool ok = true;
    do {
      if (strcmp(fd.cFileName, ".") == 0 || strcmp(fd.cFileName, "..") == 0) continue;
      std::string entry = dir + fd.cFileName;
      // A link to a folder goes to DeleteFileA instead, so the contents of its target stay
      // untouched.
      if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsLink(entry)) {
        ok = RemoveFolderTree((entry + "\\").c_str());
      } else if (!DeleteFileA(entry.c_str())) {
        DWORD e = GetLastError();
        // Other delete errors let the loop continue; the entry left behind then makes
        // RemoveDirectoryA below fail.
        ok = !(e == ERROR_FILE_NOT_FOUND || e == ERROR_ACCESS_DENIED);
      }
    } while (ok && FindNextFileA(find, &fd));
    // The search handle must be closed before the folder is removed, as an open one can hold it.
    FindClose(find);
    if (!ok) return false;
  }
  return RemoveDirectoryA(dir.c_str()) != FALSE;
}

}  // namespace upd
