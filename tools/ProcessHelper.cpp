/*
 * Wraps Win32 process, window, path and registry calls in functions that report their outcome
 * through return values and output arguments. Several combine into a single-instance hand-over:
 * CheckRunInSameDirectory claims a mutex named after the program's path, FindAppProcess yields the
 * processes started from a given path, and the two ShowProcessWnd overloads are the sending and
 * receiving ends of the message that raises a window. Process lists travel as malloc'ed arrays
 * that the caller gives back through the matching free function. State kept between calls is
 * limited to the instance mutex, the key counter and the window that owns the mouse timer.
 */
#include "ProcessHelper.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "FileManage.h"
#include "SystemInfo.h"
#include <plat/userhandles.h>

namespace ZYNS {

namespace {

HANDLE g_instanceMutex = nullptr;
unsigned long g_keyCounter = 1;
// Remembered by InitMouseMove because KillTimer needs the same window and timer id that SetTimer
// was given.
HWND g_mouseMoveWnd = nullptr;
constexpr UINT_PTR kMouseMoveTimer = 0xFFFF;

// Carries one Post call to its thread. Once the thread has been created, post_main owns the record
// and deletes it.
struct PostRecord {
  void* data;
  void (*function)(void*);
  HANDLE thread;
};

DWORD WINAPI post_main(LPVOID p) {
  PostRecord* r = (PostRecord*)p;
  r->function(r->data);
  // Closing the handle from inside the thread is allowed: it gives up a reference and does not
  // stop the thread.
  CloseHandle(r->thread);
  delete r;
  return 0;
}

struct EnumCtx {
  DWORD pid;
  std::vector<HWND>* out;
};

// Returning TRUE keeps EnumWindows going, so a process with several top-level windows has them all
// collected.
BOOL CALLBACK enum_process_wnd(HWND h, LPARAM lp) {
  EnumCtx* c = (EnumCtx*)lp;
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid == c->pid) c->out->push_back(h);
  return TRUE;
}

bool starts_with_nocase(const char* s, const char* prefix) {
  return strncasecmp(s, prefix, strlen(prefix)) == 0;
}

// Accepts a folder with or without a trailing backslash or star: "C:\a", "C:\a\" and "C:\a\*" all
// give the pattern "C:\a\*" and the base "C:\a\". Files go to the callback, while folders are
// entered but not reported. A nonzero callback result ends the listing of the current folder; the
// result of a nested walk is not looked at. Returns 0 when the listing of this folder cannot be
// opened.
int find_file_walk(const std::string& folder,
                   int (*callback)(const char*, const char*, void*, const WIN32_FIND_DATAA&), void* user) {
  std::string pattern = folder;
  if (!pattern.empty() && pattern.back() == '\\') pattern += '*';
  else if (pattern.empty() || pattern.back() != '*') pattern += "\\*";
  std::string base = folder;
  if (!base.empty() && base.back() == '*') base.pop_back();
  if (base.empty() || base.back() != '\\') base += '\\';
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // Without skipping these two entries the walk would re-enter the same folder or climb to its
      // parent without end.
      if (strcmp(fd.cFileName, ".") != 0 && strcmp(fd.cFileName, "..") != 0)
        find_file_walk(base + fd.cFileName + "\\", callback, user);
    } else if (callback(base.c_str(), fd.cFileName, user, fd) != 0) {
      break;
    }
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return 1;
}

}  // namespace

// ---- processes and the single instance

int CheckRunInSameDirectory() {
  // Returns 1 when another process already holds the mutex for this path, and 0 when this is the
  // first one or the mutex could not be created.
  char folder[MAX_PATH + 1] = {0}, file[MAX_PATH + 1] = {0};
  GetCurrentPath(nullptr, folder, file);
  std::string name = std::string(folder) + file;
  // A backslash in a kernel object name separates a namespace prefix, so a raw path would be
  // refused. "C:\App\a.exe" becomes "C:.App.a.exe".
  for (char& c : name)
    if (c == '\\') c = '.';
  HANDLE m = CreateMutexA(nullptr, TRUE, name.c_str());
  if (!m) return 0;
  // CreateMutexA also succeeds for an existing name, so only the last error tells the cases apart;
  // it must be read before another API call changes it.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    // Keeping this handle would hold the name alive after the first instance has ended.
    CloseHandle(m);
    return 1;
  }
  g_instanceMutex = m;  // kept until the process ends
  return 0;
}

// Gathers the snapshot in a vector first because the count is unknown in advance, then copies it
// to a malloc'ed block that can be passed on. A return of 0 goes with a null out, so there is
// nothing to free.
unsigned long EnumProcess(PROCESSENTRY32*& out) {
  out = nullptr;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE || !snap) return 0;
  std::vector<PROCESSENTRY32> all;
  PROCESSENTRY32 pe;
  memset(&pe, 0, sizeof(pe));
  // Process32First fails unless dwSize holds the structure size.
  pe.dwSize = sizeof(pe);
  if (Process32First(snap, &pe)) {
    do {
      all.push_back(pe);
      pe.dwSize = sizeof(pe);
    } while (Process32Next(snap, &pe));
  }
  CloseHandle(snap);
  if (all.empty()) return 0;
  out = (PROCESSENTRY32*)malloc(all.size() * sizeof(PROCESSENTRY32));
  if (!out) return 0;
  memcpy(out, all.data(), all.size() * sizeof(PROCESSENTRY32));
  return (unsigned long)all.size();
}

void FreeEnumProcess(PROCESSENTRY32*& p) {
  if (!p) return;
  free(p);
  p = nullptr;
}

// Compares full paths without regard to case. Processes whose path cannot be read are skipped, so
// a match may be missing when access is denied. The array grows by one entry per match and must be
// released with FreeFindAppProcess.
int FindAppProcess(const char* exe_path, PROCESSENTRY32*& out) {
  out = nullptr;
  if (!exe_path) return 0;
  PROCESSENTRY32* all = nullptr;
  unsigned long n = EnumProcess(all);
  int count = 0;
  for (unsigned long i = 0; i < n; ++i) {
    char path[MAX_PATH + 1] = {0};
    if (!GetProcessPath(all[i].th32ProcessID, path, nullptr)) continue;
    if (strcasecmp(path, exe_path) != 0) continue;
    PROCESSENTRY32* grown = (PROCESSENTRY32*)realloc(out, (size_t)(count + 1) * sizeof(PROCESSENTRY32));
    if (!grown) {
      // A failed realloc leaves the old block allocated, so it is freed here and the partial
      // result is dropped.
      free(out);
      out = nullptr;
      FreeEnumProcess(all);
      return 0;
    }
    out = grown;
    out[count++] = all[i];
  }
  FreeEnumProcess(all);
  return count;
}

void FreeFindAppProcess(PROCESSENTRY32*& p) { FreeEnumProcess(p); }

int GetProcessPath(unsigned long pid, char* path, unsigned long* error) {
  HANDLE h = OpenProcess(PROCESS_ALL_ACCESS, FALSE, (DWORD)pid);
  if (!h) {
    if (error) *error = GetLastError();
    return 0;
  }
  DWORD n = GetModuleFileNameExA(h, nullptr, path, MAX_PATH + 1);
  // Saved before CloseHandle, which may overwrite the last error.
  DWORD e = GetLastError();
  CloseHandle(h);
  if (n == 0) {
    if (error) *error = e;
    return 0;
  }
  return 1;
}

unsigned long RunFileExe(const char* program, const char* arguments, int show, unsigned long* error) {
  if (!program || !*program) {
    if (error) *error = ERROR_INVALID_PARAMETER;
    return (unsigned long)-1;
  }
  DWORD version = 0;
  CSysVersion::GetSysVersion(version);
  bool has_args = arguments && *arguments;
  // Lower version values start the program with CreateProcessA, the others with ShellExecuteExA.
  // Only the first branch has the MAX_PATH limit on the command line.
  if (version < 0x60001) {
    // The quotes keep a path with blanks together as the first argument: C:\a.exe with -x gives
    // "C:\a.exe" -x, 13 characters. At most 259 characters fit beside the terminator.
    std::string cmd = has_args ? "\"" + std::string(program) + "\" " + arguments : std::string(program);
    if (cmd.size() >= MAX_PATH) {  // the command line buffer is MAX_PATH bytes
      if (error) *error = ERROR_FILENAME_EXCED_RANGE;
      return (unsigned long)-1;
    }
    char line[MAX_PATH];
    memcpy(line, cmd.c_str(), cmd.size() + 1);
    STARTUPINFOA si;
    memset(&si, 0, sizeof(si));
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = show ? SW_SHOW : SW_HIDE;
    PROCESS_INFORMATION pi;
    memset(&pi, 0, sizeof(pi));
    // The program is also named as the application, so a path with blanks starts it.
    if (!CreateProcessA(program, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      if (error) *error = GetLastError();
      return (unsigned long)-1;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return pi.dwProcessId;
  }
  SHELLEXECUTEINFOA sei;
  memset(&sei, 0, sizeof(sei));
  sei.cbSize = sizeof(sei);
  // Without this flag hProcess stays empty and no process id could be returned.
  sei.fMask = SEE_MASK_NOCLOSEPROCESS;
  sei.lpFile = program;
  sei.lpParameters = arguments;
  sei.nShow = show ? 1 : 0;
  if (!ShellExecuteExA(&sei) || !sei.hProcess) {
    if (error) *error = GetLastError();
    return (unsigned long)-1;
  }
  DWORD pid = GetProcessId(sei.hProcess);
  CloseHandle(sei.hProcess);
  return pid;
}

int EnumProcessWnd(unsigned long pid, std::vector<HWND>& windows) {
  EnumCtx c{(DWORD)pid, &windows};
  return EnumWindows(enum_process_wnd, (LPARAM)&c);
}

void ShowProcessWnd(unsigned long pid) {
  HANDLE h = OpenProcess(PROCESS_ALL_ACCESS, FALSE, (DWORD)pid);
  if (!h) return;
  // Gives a process that is still starting up to 100 ms to become ready for input; the result is
  // ignored and the windows are tried either way.
  WaitForInputIdle(h, 100);
  std::vector<HWND> wnds;
  EnumProcessWnd(pid, wnds);
  for (HWND w : wnds) {
    // Owned and child windows are left out, so dialogs and tool windows are not raised separately
    // from their main window.
    if (GetWindow(w, GW_OWNER) || GetParent(w)) continue;
    uint32_t v = plat::window_own_value(w);  // the value the target knows its window by
    // Written byte by byte to fix the order whatever the compiler or bitness: 0x00012345 travels
    // as 45 23 01 00.
    BYTE payload[4] = {(BYTE)v, (BYTE)(v >> 8), (BYTE)(v >> 16), (BYTE)(v >> 24)};
    COPYDATASTRUCT cds;
    cds.dwData = kCopyDataShowMainWnd;
    cds.cbData = sizeof(payload);
    cds.lpData = payload;
    // SendMessageA returns after the target has handled the message, which is why the payload may
    // live on the stack. PostMessage would not do here.
    SendMessageA(w, WM_COPYDATA, (WPARAM)w, (LPARAM)&cds);
  }
  CloseHandle(h);
}

void ShowProcessWnd(const COPYDATASTRUCT* data, HWND self) {
  // The size is checked before the four bytes are read, since the message comes from another
  // process.
  if (!data || data->dwData != kCopyDataShowMainWnd || !data->lpData || data->cbData < 4 || !self) return;
  const BYTE* b = (const BYTE*)data->lpData;
  uint32_t v = (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
  // Only the low 32 bits are compared, as that is all the message carries. A request meant for a
  // different window is ignored.
  if (v != (uint32_t)(uintptr_t)self) return;
  ZYNS::SwitchToThisWindow(self, 1);  // qualified: the platform has one too
}

void Post(void (*function)(void*), void* data) {
  if (!function) return;
  PostRecord* r = new PostRecord{data, function, nullptr};
  // Starts suspended so that the thread handle is stored in the record before post_main reads and
  // closes it. Started at once, the thread could finish and delete the record first.
  HANDLE t = CreateThread(nullptr, 0, post_main, r, CREATE_SUSPENDED, nullptr);
  if (!t) {
    delete r;
    return;
  }
  r->thread = t;
  ResumeThread(t);
}

// ---- windows, cursors and keys

void SwitchToThisWindow(HWND hwnd, int minimize_first) {
  if (!IsWindow(hwnd) || !IsWindowVisible(hwnd)) return;
  typedef void (*SwitchFn)(HWND, BOOL);
  HMODULE user32 = GetModuleHandleA("user32.dll");
  SwitchFn fn = user32 ? (SwitchFn)(void*)GetProcAddress(user32, "SwitchToThisWindow") : nullptr;
  if (minimize_first) SendMessageA(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  if (fn) {
    fn(hwnd, TRUE);
    return;
  }
  // What the system function does: restore a minimised window and make it the foreground one.
  if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
  SetForegroundWindow(hwnd);
}

// Appends depth first, with descendants ahead of their parent: a child A holding B, followed by C,
// gives B, A, C.
void TraversalChildWnd(HWND parent, std::vector<HWND>& out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    TraversalChildWnd(c, out);
    out.push_back(c);
  }
}

// Converts the window's screen rectangle to client coordinates of reference. A null reference
// means the desktop. Returns 0 and leaves out untouched when either handle is not a window.
int GetWindowRectEx(HWND hwnd, HWND reference, RECT& out) {
  if (!reference) reference = GetDesktopWindow();
  if (!IsWindow(hwnd) || !IsWindow(reference)) return 0;
  GetWindowRect(hwnd, &out);
  POINT a{out.left, out.top}, b{out.right, out.bottom};
  ScreenToClient(reference, &a);
  ScreenToClient(reference, &b);
  out = RECT{a.x, a.y, b.x, b.y};
  return 1;
}

int GetClientRectEx(HWND hwnd, RECT& out) {
  if (!IsWindow(hwnd)) return 0;
  GetClientRect(hwnd, &out);
  POINT a{out.left, out.top}, b{out.right, out.bottom};
  ClientToScreen(hwnd, &a);
  ClientToScreen(hwnd, &b);
  out = RECT{a.x, a.y, b.x, b.y};
  return 1;
}

void InitMouseMove(HWND hwnd, TIMERPROC proc) {
  g_mouseMoveWnd = hwnd;
  SetTimer(hwnd, kMouseMoveTimer, 1000, proc);
}

void DestroyMouseMove() { KillTimer(g_mouseMoveWnd, kMouseMoveTimer); }

HCURSOR SetCursor(HWND hwnd, HCURSOR cursor) {
  if (!cursor) return nullptr;
  // Clears the cursor of the window class; otherwise the system puts the class cursor back at the
  // next mouse move. It affects all windows of that class.
  SetClassLongPtrA(hwnd, GCL_HCURSOR, 0);
  return ::SetCursor(cursor);
}

HCURSOR SetCursor(HWND hwnd, const char* cursor_name, HINSTANCE module) {
  HCURSOR c = LoadCursorA(module, cursor_name);
  if (!c) return nullptr;
  return SetCursor(hwnd, c);
}

// The high bit means the key is down now; the low bit, a press since an earlier query, is masked
// out.
int IsHotKeyDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) ? 1 : 0; }

// ---- paths, files and the registry

void GetCurrentPath(HINSTANCE module, char* folder, char* file) {
  char path[MAX_PATH + 1] = {0};
  GetModuleFileNameA((HMODULE)module, path, MAX_PATH);
  const char* slash = strrchr(path, '\\');
  // The cut falls just after the last backslash, so folder keeps it: "C:\App\a.exe" has the
  // backslash at 6, cut is 7, and the parts are "C:\App\" and "a.exe".
  size_t cut = slash ? (size_t)(slash - path) + 1 : 0;
  if (folder) {
    memcpy(folder, path, cut);
    folder[cut] = 0;
  }
  if (file) strcpy(file, path + cut);
}

// Measures by seeking to the end and puts the caller's position back. Null, a failed seek and an
// empty file all give 0.
int64_t GetFileLength(FILE* f) {
  if (!f) return 0;
  off_t pos = ftello(f);
  if (pos < 0) return 0;
  if (fseeko(f, 0, SEEK_END) != 0) return 0;
  off_t end = ftello(f);
  fseeko(f, pos, SEEK_SET);
  return end < 0 ? 0 : (int64_t)end;
}

int CreateDirectoryTree(const char* path, const char* base) {
  if (!path) return 0;
  std::string p = path;
  size_t start = 0;
  if (base) {
    std::string b = base;
    if (strncasecmp(p.c_str(), b.c_str(), b.size()) != 0) return 0;
    if (b.empty() || b.back() != '\\') b += '\\';
    // Creation begins behind the base, which must already exist. With path "C:\a\b" and base
    // "C:\a", start is 5 and only "C:\a\b\" is created.
    start = b.size();
  }
  if (p.empty() || p.back() != '\\') p += '\\';
  for (size_t i = start; i < p.size(); ++i) {
    if (p[i] != '\\') continue;
    std::string part = p.substr(0, i + 1);
    if (CreateDirectoryA(part.c_str(), nullptr)) continue;
    DWORD e = GetLastError();
    // Existing folders and a drive root, which can answer with access denied, are expected along
    // the way and must not end the loop.
    if (e != ERROR_ACCESS_DENIED && e != ERROR_ALREADY_EXISTS) return 0;
  }
  return 1;
}

int FindFile(const char* folder, int (*callback)(const char*, const char*, void*, const WIN32_FIND_DATAA&),
             void* user) {
  if (!folder || !callback) return 0;
  return find_file_walk(folder, callback, user);
}

int GetkeyValue(const char* key_path, const char* value_name, void* out, unsigned long, unsigned long size) {
  if (!key_path || !out) return 0;
  const char* slash = strchr(key_path, '\\');
  if (!slash) return 0;
  std::string root(key_path, (size_t)(slash - key_path));
  HKEY hroot;
  if (root == "HKEY_CLASSES_ROOT") hroot = HKEY_CLASSES_ROOT;
  else if (root == "HKEY_CURRENT_CONFIG") hroot = HKEY_CURRENT_CONFIG;
  else if (root == "HKEY_CURRENT_USER") hroot = HKEY_CURRENT_USER;
  else if (root == "HKEY_LOCAL_MACHINE") hroot = HKEY_LOCAL_MACHINE;
  else if (root == "HKEY_USERS") hroot = HKEY_USERS;
  else return 0;
  HKEY key = nullptr;
  if (RegOpenKeyExA(hroot, slash + 1, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  std::vector<BYTE> buf(256, 0);
  // One byte less than the buffer, so a registry value stored without a terminator still ends in a
  // zero. The larger retry buffer keeps the same spare byte.
  DWORD type = 0, got = 255;
  LONG r = RegQueryValueExA(key, value_name, nullptr, &type, buf.data(), &got);
  if (r == ERROR_MORE_DATA) {
    buf.assign((size_t)got + 1, 0);
    r = RegQueryValueExA(key, value_name, nullptr, &type, buf.data(), &got);
  }
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) return 0;
  if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
    size_t n = strnlen((const char*)buf.data(), buf.size());
    if (n + 1 > size) return 0;
    memcpy(out, buf.data(), n);
    ((char*)out)[n] = 0;
  } else {
    if (size < 4) return 0;
    memcpy(out, buf.data(), 4);
  }
  return 1;
}

int GetIEPath(char* path) {
  char sys[MAX_PATH] = {0};
  GetSystemDirectoryA(sys, MAX_PATH);
  // Takes the drive letter from the system directory, falling back to C when that is unavailable.
  // If no browser is found there, the App Paths registry entry is tried.
  snprintf(path, MAX_PATH, "%c%s", sys[0] ? sys[0] : 'C',
           PCInfo::IsWow64() ? ":\\Program Files (x86)\\Internet Explorer\\iexplore.exe"
                             : ":\\Program Files\\Internet Explorer\\iexplore.exe");
  if (!CFileManage::IsValid(path)) {
    char buf[512] = {0};
    DWORD size = sizeof(buf) - 1;
    path[0] = 0;
    if (RegUtil::GetRegValue(buf, HKEY_LOCAL_MACHINE,
                             "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE", nullptr, &size,
                             REG_SZ) == ERROR_SUCCESS) {
      std::string s(buf, strnlen(buf, sizeof(buf)));
      std::string low = s;
      for (char& c : low) c = (char)tolower((unsigned char)c);
      if (low.find("iexplore.exe") != std::string::npos && s.size() < MAX_PATH) strcpy(path, s.c_str());
    }
  }
  return path[0] && CFileManage::IsValid(path) ? 1 : 0;
}

int OpenUrl(const char* url, CString& error) {
  // Only web addresses, and nothing the command line could split or misread.
  bool ok = url && (starts_with_nocase(url, "http://") || starts_with_nocase(url, "https://"));
  for (const char* p = url; ok && *p; ++p)
    if ((unsigned char)*p <= 0x20 || *p == '"' || *p == 0x7F) ok = false;
  if (!ok) {
    error = "只能打开http或https网址！";
    return 0;
  }
  SHELLEXECUTEINFOA sei;
  memset(&sei, 0, sizeof(sei));
  sei.cbSize = sizeof(sei);
  sei.fMask = SEE_MASK_NOCLOSEPROCESS;
  sei.nShow = SW_SHOWNORMAL;
  char ie[MAX_PATH] = {0};
  std::string quoted;
  if (GetIEPath(ie)) {
    quoted = std::string("\"") + url + "\"";
    sei.lpFile = ie;
    sei.lpParameters = quoted.c_str();
  } else {
    // The scheme check above matters most here, because ShellExecuteExA would run a local program
    // path just as readily.
    sei.lpFile = url;  // the system's opener, given the URL as its one argument
  }
  if (!ShellExecuteExA(&sei)) {
    error = "请确认IE浏览器能正常使用！";
    return 0;
  }
  // The handle can be null after success, for instance when an already running browser takes the
  // URL.
  if (sei.hProcess) CloseHandle(sei.hProcess);
  return 1;
}

std::string GetErrorString(unsigned long code) {
  char* text = nullptr;
  // The system allocates the text, so it is released with LocalFree. Inserts are ignored because
  // no arguments are supplied for them. An unknown code gives an empty string.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, (DWORD)code, 0, (LPSTR)&text, 0, nullptr);
  std::string s = n && text ? std::string(text, n) : std::string();
  if (text) LocalFree((HLOCAL)text);
  return s;
}

unsigned long CreateKey() {
  // The counter makes successive calls within one clock tick differ. It starts at 1 and is raised
  // first, so the first call adds 2; after 65535 it returns to 1.
  ++g_keyCounter;
  if (g_keyCounter > 65535) g_keyCounter = 1;
  return (unsigned long)clock() + g_keyCounter;
}

}  // namespace ZYNS
