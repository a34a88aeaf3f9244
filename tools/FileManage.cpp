/*
 * Deletes and copies folder trees, creates missing folder chains, reads the Shell32 version,
 * rounds doubles and reads and writes registry values. Tree work goes through TraverseFolder,
 * which reports files as it finds them and a folder itself only after its content. DeleteFolder
 * and CopyFolder each start such a walk with their own callback and a context struct on the stack.
 * A non-zero callback result sets a stop flag that all levels of the recursion share. The pointer
 * given to Init reaches the notify callbacks through the context.
 */
#include "FileManage.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "SystemInfo.h"

namespace ZYNS {

namespace {

bool ends_with(const std::string& s, char c) { return !s.empty() && s.back() == c; }

std::string with_backslash(const char* p) {
  std::string s = p;
  if (!ends_with(s, '\\')) s += '\\';
  return s;
}

struct DeleteContext {
  std::string top;
  int mode = 0;
  DELETE_NOTIFY notify = nullptr;
  void* user = nullptr;
  // Stays 1 unless a deletion fails while no notify callback is set.
  int result = 1;
};

// Relies on the order of TraverseFolder: the call with a null name comes after the folder's files
// and subfolders were handled, so RemoveDirectoryA meets a folder that is already emptied.
int delete_report(const char* folder, const char* name, void* ctx_p, const WIN32_FIND_DATAA*, int) {
  DeleteContext* ctx = (DeleteContext*)ctx_p;
  DWORD err = 0;
  int ok;
  if (name) {
    std::string path = std::string(folder) + name;
    ok = CFileManage::DeleteFileEx(path.c_str(), &err);
  } else {
    // The walk reports the top folder exactly as it was passed in, so comparing it with ctx->top
    // finds the one folder that mode 2 keeps.
    if (ctx->mode == 2 && strcasecmp(folder, ctx->top.c_str()) == 0) return 0;
    ok = CFileManage::DeleteFolder(folder, &err);
  }
  // With a notify callback, its return value alone decides whether the walk goes on after a
  // failure; without one, the first failure ends it.
  if (ctx->notify) return ctx->notify(folder, name, ctx->user, ok, err);
  if (!ok) {
    ctx->result = 0;
    return 1;
  }
  return 0;
}

struct CopyContext {
  std::string source;  // with a closing backslash
  std::string target;  // with a closing backslash
  COPY_NOTIFY notify = nullptr;
  void* user = nullptr;
  int result = 1;
};

// Runs for files and for folder ends. The target folder is created before the null-name check, so
// folders without files are copied too.
int copy_report(const char* folder, const char* name, void* ctx_p, const WIN32_FIND_DATAA*, int) {
  CopyContext* ctx = (CopyContext*)ctx_p;
  std::string f = with_backslash(folder);
  std::string below = f.size() >= ctx->source.size() ? f.substr(ctx->source.size()) : std::string();
  std::string dst = ctx->target + below;
  if (!CFileManage::IsValid(dst.c_str())) {
    CFileManage::CreateFolderEx(dst.c_str());
    // CreateFolderEx returns nothing, so a second existence check tells whether it worked.
    if (!CFileManage::IsValid(dst.c_str())) {
      ctx->result = 0;
      return 1;
    }
  }
  if (!name) return 0;
  DWORD err = 0;
  std::string from = f + name, to = dst + name;
  if (CFileManage::CopyFile_(from.c_str(), to.c_str(), &err)) {
    return ctx->notify ? ctx->notify(f.c_str(), dst.c_str(), name, ctx->user, 1, err) : 0;
  }
  // After a failed copy the notify result is ignored and the walk ends in any case; after a
  // successful one a non-zero notify result ends it while result stays 1.
  if (ctx->notify) ctx->notify(f.c_str(), dst.c_str(), name, ctx->user, 0, err);
  ctx->result = 0;
  return 1;
}

}  // namespace

CFileManage::CFileManage() : m_pUser(nullptr) {}
CFileManage::~CFileManage() {}

void CFileManage::Init(void* user) { m_pUser = user; }

// Access mode 0 tests existence only, so files and folders both count; a null path gives 0.
int CFileManage::IsValid(const char* path) { return path && _access(path, 0) == 0 ? 1 : 0; }

// Replaces the whole attribute set, which also clears read-only and hidden.
int CFileManage::DefaultAttrib(const char* path) { return SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL); }

int CFileManage::CopyFile_(const char* from, const char* to, DWORD* error) {
  // FALSE lets the copy overwrite an existing target file.
  BOOL r = CopyFileA(from, to, FALSE);
  if (!r && error) *error = GetLastError();
  return r;
}

int CFileManage::CreateFolder(const char* path, DWORD* error) {
  if (CreateDirectoryA(path, nullptr)) return 1;
  DWORD e = GetLastError();
  if (e == ERROR_ALREADY_EXISTS) return 1;
  if (error) *error = e;
  return 0;
}

int CFileManage::DeleteFolder(const char* path, DWORD* error) {
  if (RemoveDirectoryA(path)) return 1;
  if (error) *error = GetLastError();
  return 0;
}

int CFileManage::DeleteFileEx(const char* path, DWORD* error) {
  if (DeleteFileA(path)) return 1;
  if (error) *error = GetLastError();
  return 0;
}

void CFileManage::CreateFolderEx(const char* path) {
  if (!path || strlen(path) <= 3 || IsValid(path)) return;
  std::string copy = path;
  if (copy.size() >= MAX_PATH) return;
  // The scan starts at the last character but one, so a closing backslash is not taken for a
  // parent separator. A backslash after a colon is the drive root and needs no creation; of
  // doubled backslashes, the first one is used.
  for (size_t i = copy.size() - 1; i-- > 0;) {
    if (copy[i] != '\\') continue;
    std::string shorter = copy.substr(0, i);
    if (i > 0 && copy[i - 1] == ':') break;
    if (i > 0 && copy[i - 1] != '\\') {
      CreateFolderEx(shorter.c_str());
      break;
    }
  }
  CreateFolder(path, nullptr);
}

// The caller sets stop to 0 beforehand and can read from it afterwards whether a callback ended
// the walk. If the folder cannot be listed, there is no callback for it, not even the closing one.
void CFileManage::TraverseFolder(const char* folder, TRAVERSE_CALLBACK callback, void* user, int& stop, int recurse) {
  if (stop == 1 || !folder || !*folder) return;
  size_t len = strlen(folder);
  if (len > MAX_PATH) return;
  std::string pattern = folder;
  if (ends_with(pattern, '\\')) pattern += '*';
  else if (!ends_with(pattern, '*')) pattern += "\\*";
  if (pattern.size() >= MAX_PATH) return;
  std::string base = folder;
  if (ends_with(base, '*')) base.pop_back();
  if (!ends_with(base, '\\')) base += '\\';

  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The entries "." and ".." must be left out, or the recursion would re-enter the same folder
      // or climb to its parent.
      if (recurse && strcmp(fd.cFileName, ".") != 0 && strcmp(fd.cFileName, "..") != 0) {
        std::string sub = base + fd.cFileName + "\\";
        TraverseFolder(sub.c_str(), callback, user, stop, recurse);
      }
    } else if (stop == 0 && callback) {
      if (callback(base.c_str(), fd.cFileName, user, &fd, 1) != 0) stop = 1;
    }
    if (stop == 1) break;
  } while (FindNextFileA(h, &fd));
  // The search handle is closed before the folder's own callback, because an open one can keep the
  // directory from being removed.
  FindClose(h);
  if (stop == 0 && callback) {
    if (callback(folder, nullptr, user, nullptr, 1) != 0) stop = 1;
  }
}

int CFileManage::DeleteFolder(const char* folder, int mode, DELETE_NOTIFY notify) {
  if (!folder) return 0;
  DeleteContext ctx;
  ctx.top = folder;
  ctx.mode = mode;
  ctx.notify = notify;
  ctx.user = m_pUser;
  int stop = 0;
  TraverseFolder(folder, delete_report, &ctx, stop, 1);
  return ctx.result;
}

int CFileManage::CopyFolder(const char* source, const char* target, int mode, COPY_NOTIFY notify) {
  if (!source || !target || !IsValid(source) || !IsValid(target)) return 0;
  CopyContext ctx;
  ctx.source = with_backslash(source);
  ctx.target = with_backslash(target);
  if (mode == 1) {
    std::string s = ctx.source.substr(0, ctx.source.size() - 1);
    size_t k = s.rfind('\\');
    std::string last = k == std::string::npos ? s : s.substr(k + 1);
    if (last.empty() || last.back() == ':') return 0;
    ctx.target += last + "\\";
  }
  ctx.notify = notify;
  ctx.user = m_pUser;
  int stop = 0;
  TraverseFolder(ctx.source.c_str(), copy_report, &ctx, stop, mode == 2 ? 0 : 1);
  return ctx.result;
}

void CSysVersion::GetSysVersion(DWORD& out) {
  out = 0;
  char dir[MAX_PATH];
  memset(dir, 0, sizeof(dir));
  GetSystemDirectoryA(dir, MAX_PATH);
  std::string path = std::string(dir) + "\\Shell32.dll";
  HMODULE m = LoadLibraryA(path.c_str());
  if (!m) return;
  // DLLVERSIONINFO: cbSize, major, minor, build, platform (5 DWORDs).
  typedef LONG (*DllGetVersionFn)(DWORD*);
  DllGetVersionFn fn = (DllGetVersionFn)(void*)GetProcAddress(m, "DllGetVersion");
  if (fn) {
    // The first element is the structure size in bytes, five DWORDs of 4, which DllGetVersion
    // requires to be filled in.
    DWORD info[5] = {20, 0, 0, 0, 0};
    if (fn(info) >= 0) out = ((info[1] & 0xFFFF) << 16) | (info[2] & 0xFFFF);
  }
  FreeLibrary(m);
}

// Only the listed versions map to themselves: 0x60002 gives VER_NEWER, while 0x50001 and the 0 of
// a failed read give VER_UNKNOWN.
CSysVersion::VERSION CSysVersion::VersionOf(DWORD v) {
  if (v > 0x60001) return VER_NEWER;
  if (v == 0x40000 || v == 0x50000 || v == 0x60000 || v == 0x60001) return (VERSION)v;
  return VER_UNKNOWN;
}

CSysVersion::VERSION CSysVersion::GetSysVersion() {
  DWORD v = 0;
  GetSysVersion(v);
  return VersionOf(v);
}

int CSysVersion::IsOsVersionVistaOrGreater() {
  DWORD v = 0;
  GetSysVersion(v);
  return v >= 0x60000 ? 1 : 0;
}

// Changes the caller's variable as well. With 2.36 and one decimal, scale is 10, 10 * (2.36 +
// 0.05) is 24.1, the floor is 24 and the result 2.4.
double FRound(double& value, unsigned short decimals) {
  double scale = std::pow(10.0, (double)decimals);
  // Half a unit added, then the floor taken in double precision: large amounts do not
  // overflow, and negative values round half up as positive ones do (-2.3 stays -2.3).
  value = std::floor(scale * (value + 5.0 / (scale * 10.0))) / scale;
  return value;
}

#ifdef ZY_TOOL_COPY
int CFileManage::FormatFileTime(const FILETIME& time, char* buffer) {
  FILETIME local;
  SYSTEMTIME t;
  if (!buffer || !FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &t)) return 0;
  snprintf(buffer, 30, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return 1;
}
#endif

}  // namespace ZYNS

namespace RegUtil {

namespace {
// Under WOW64 the registry would redirect a 32-bit process to its own view; the flag selects the
// 64-bit one.
REGSAM view(REGSAM sam) { return PCInfo::IsWow64() ? (sam | KEY_WOW64_64KEY) : sam; }
}  // namespace

LONG GetRegValue(char* buffer, HKEY root, const char* sub, const char* name, DWORD* size, DWORD) {
  HKEY key = nullptr;
  LONG r = RegOpenKeyExA(root, sub, 0, view(KEY_READ), &key);
  if (r != ERROR_SUCCESS) return r;
  DWORD type = 0;
  r = RegQueryValueExA(key, name, nullptr, &type, (LPBYTE)buffer, size);
  RegCloseKey(key);
  return r;
}

// The buffer must hold at least 512 bytes, as that size is passed on as its capacity.
LONG GetRegValue(char* buffer, HKEY root, const char* sub, const char* name, DWORD type) {
  DWORD size = 512;
  return GetRegValue(buffer, root, sub, name, &size, type);
}

LONG SetRegValue(HKEY root, const char* sub, const char* name, const BYTE* data, DWORD size, DWORD type) {
  HKEY key = nullptr;
  LONG first = RegOpenKeyExA(root, sub, 0, view(KEY_SET_VALUE), &key);
  if (first != ERROR_SUCCESS) {
    HKEY created = nullptr;
    LONG c = RegCreateKeyA(root, sub, &created);
    if (c != ERROR_SUCCESS) return c;
    RegCloseKey(created);
    LONG again = RegOpenKeyExA(root, sub, 0, view(KEY_SET_VALUE), &key);
    if (again != ERROR_SUCCESS) return again;
  }
  LONG r = RegSetValueExA(key, name, 0, type, data, size);
  RegCloseKey(key);
  return r;
}

LONG SetRegValue(HKEY root, const char* sub, const char* name, const char* text) {
  return SetRegValue(root, sub, name, (const BYTE*)text, text ? (DWORD)strlen(text) : 0, REG_SZ);
}

LONG SetRegValue(HKEY root, const char* sub, const char* name, DWORD value) {
  // REG_DWORD data is little-endian: 0x12345678 is stored as 78 56 34 12.
  BYTE d[4] = {(BYTE)value, (BYTE)(value >> 8), (BYTE)(value >> 16), (BYTE)(value >> 24)};
  return SetRegValue(root, sub, name, d, 4, REG_DWORD);
}

}  // namespace RegUtil
