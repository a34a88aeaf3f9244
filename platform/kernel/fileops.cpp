/*
 * Carries out Windows file, folder, path and environment calls on a POSIX system. A typical call
 * checks its arguments, turns the GBK path into a host path with to_host_path, does the work with
 * POSIX calls, and reports failure through error_from_errno or SetLastError. Searches are
 * snapshots: FindFirstFileA reads, filters and sorts the folder into a FindObj, FindNextFileA
 * walks that list, and FindClose ends it. The current directory and the environment belong to the
 * whole process, so a change made by one thread is seen by the others.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel1.h"
#include "pathsplit.h"
#include "plat/kobject.h"
#include "plat/textconv.h"

namespace plat {

// Hidden follows the leading-dot custom, with "." and ".." exempt. Read-only depends on the
// owner's write bit alone: a regular file of mode 0444 gives ARCHIVE and READONLY, and one of mode
// 0644 only ARCHIVE. Devices, sockets and links that were not followed are marked SYSTEM.
DWORD attributes_from_stat(const struct stat& st, std::string_view name) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  if (S_ISREG(st.st_mode)) a |= FILE_ATTRIBUTE_ARCHIVE;
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) a |= FILE_ATTRIBUTE_SYSTEM;
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

namespace {

std::string base_name(const std::string& host) {
  size_t s = host.find_last_of('/');
  return s == std::string::npos ? host : host.substr(s + 1);
}
std::string parent_of(const std::string& host) {
  size_t s = host.find_last_of('/');
  if (s == std::string::npos) return ".";
  return s == 0 ? "/" : host.substr(0, s);
}

// ---- wildcard matching the Windows way, on UTF-16 characters ----------------------------
inline char16_t fold(char16_t c) { return (c >= 'a' && c <= 'z') ? (char16_t)(c - 32) : c; }

// '*' any run, '?' one character or, before a '.' or at the end, none; "*.*" matches
// every name, "x.*" also "x", and a pattern ending in '.' the names without an extension.
bool match(const char16_t* p, const char16_t* n) {
  for (;;) {
    if (!*p) return !*n;
    if (*p == '*') {
      while (*p == '*') ++p;
      if (!*p) return true;
      // Tries the rest of the pattern at each remaining position, the end of the name included, so
      // '*' may stand for an empty run or for the whole remainder.
      for (const char16_t* s = n;; ++s) {
        if (match(p, s)) return true;
        if (!*s) return false;
      }
    }
    if (*p == '?') {
      if ((!*n || *n == '.') && match(p + 1, n)) return true;
      if (!*n) return false;
      ++p;
      ++n;
      continue;
    }
    if (*p == '.' && p[1] == '*' && !p[2] && !*n) return true;
    if (!*n || fold(*p) != fold(*n)) return false;
    ++p;
    ++n;
  }
}

bool wild_match(const std::u16string& pattern, const std::u16string& name) {
  if (pattern == u"*" || pattern == u"*.*") return true;
  // A final '.' demands a name without an extension: "*." is matched as "*" and accepts "README"
  // but not "a.txt". The entries "." and ".." contain dots themselves, so they are let through
  // only when the core is "*".
  if (pattern.size() > 1 && pattern.back() == u'.') {
    if (name.find(u'.') != std::u16string::npos && name != u"." && name != u"..") return false;
    std::u16string core = pattern;
    while (!core.empty() && core.back() == u'.') core.pop_back();
    if (name == u"." || name == u"..") return core == u"*";
    return match(core.c_str(), name.c_str());
  }
  return match(pattern.c_str(), name.c_str());
}

// One search in progress: the full result list taken by FindFirstFileA, and the index of the next
// entry to hand out. Files created or deleted later do not change it.
struct FindObj : KObject {
  int kind() const override { return KOBJ_FIND; }
  std::vector<WIN32_FIND_DATAA> items;
  size_t next = 0;
};

void fill_find_data(const struct stat& st, const std::string& utf8_name, WIN32_FIND_DATAA* d) {
  memset(d, 0, sizeof *d);
  d->dwFileAttributes = attributes_from_stat(st, utf8_name);
  // struct stat has no creation time, so the earlier of status change and modification time stands
  // in. This keeps the creation time from being later than the last write.
  const struct timespec& c = st.st_ctim.tv_sec < st.st_mtim.tv_sec ? st.st_ctim : st.st_mtim;
  d->ftCreationTime = ft_from_timespec(c);
  d->ftLastAccessTime = ft_from_timespec(st.st_atim);
  d->ftLastWriteTime = ft_from_timespec(st.st_mtim);
  if (!S_ISDIR(st.st_mode)) {
    d->nFileSizeHigh = (DWORD)((uint64_t)st.st_size >> 32);
    d->nFileSizeLow = (DWORD)st.st_size;
  }
  std::string g = utf8_to_gbk(utf8_name);
  size_t n = std::min(g.size(), (size_t)MAX_PATH - 1);
  if (n < g.size() && n > 0) {  // do not cut a GBK character in two
    // Walks whole characters until i reaches or passes n. With n at 259 and a two-byte character
    // at 258 and 259, i goes from 258 to 260, so n drops to 258 and the half character is left
    // out.
    size_t i = 0;
    while (i < n) i = (is_gbk_lead((unsigned char)g[i]) && i + 1 < g.size()) ? i + 2 : i + 1;
    if (i > n) n -= 1;
  }
  memcpy(d->cFileName, g.data(), n);
}

// Splits a Windows pattern into its folder (with the separator) and last part, GBK-aware.
void split_pattern(const std::string& pat, std::string& dir, std::string& last) {
  // Stepping by gbk_next keeps a trail byte equal to '\' from being taken for a separator.
  // "C:\dir\*.txt" splits into "C:\dir\" and "*.txt", and "C:*.c" into "C:" and "*.c".
  const char* s = pat.c_str();
  const char* cut = nullptr;
  for (const char* p = s; *p; p = gbk_next(p))
    if (*p == '\\' || *p == '/' || (*p == ':' && p == s + 1)) cut = p;
  if (!cut) {
    dir.clear();
    last = pat;
  } else {
    dir.assign(s, cut + 1);
    last.assign(cut + 1);
  }
}

// Returns 0 or the error code, which is also the last error. lstat is used so that a link to a
// folder counts as not a folder and is refused, rather than followed.
DWORD remove_dir(const std::string& host) {
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return error_from_errno(errno, host);
  if (!S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return ERROR_DIRECTORY;
  }
  if (rmdir(host.c_str()) != 0) {
    int e = errno;
    // POSIX lets rmdir report a folder with contents as either value; without this, EEXIST would
    // come out as "already exists".
    if (e == EEXIST) e = ENOTEMPTY;
    return error_from_errno(e, host);
  }
  return 0;
}

// Copies src to dst through a temporary file in dst's folder; keeps mode and times.
DWORD copy_file(const std::string& src, const std::string& dst, bool fail_if_exists) {
  struct stat sst, dst_st;
  int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return error_from_errno(errno, src);
  if (fstat(in, &sst) != 0 || S_ISDIR(sst.st_mode)) {
    close(in);
    SetLastError(ERROR_ACCESS_DENIED);
    return ERROR_ACCESS_DENIED;
  }
  bool exists = stat(dst.c_str(), &dst_st) == 0;
  if (exists) {
    if (fail_if_exists) {
      close(in);
      SetLastError(ERROR_FILE_EXISTS);
      return ERROR_FILE_EXISTS;
    }
    if (S_ISDIR(dst_st.st_mode) || !(dst_st.st_mode & S_IWUSR) ||
        (dst_st.st_dev == sst.st_dev && dst_st.st_ino == sst.st_ino)) {
      close(in);
      SetLastError(ERROR_ACCESS_DENIED);
      return ERROR_ACCESS_DENIED;
    }
    if (DWORD e = share_check_write(dst)) {
      close(in);
      SetLastError(e);
      return e;
    }
  }
  // The temporary file sits in the target's folder so that rename stays within one file system and
  // swaps the finished copy in as one step; until then readers of dst see the old contents.
  std::string tmp = parent_of(dst) + "/.~" + base_name(dst) + ".XXXXXX";
  std::vector<char> tbuf(tmp.begin(), tmp.end());
  tbuf.push_back(0);
  int out = mkstemp(tbuf.data());
  if (out < 0) {
    DWORD e = error_from_errno(errno, dst);
    close(in);
    return e;
  }
  tmp = tbuf.data();
  char buf[65536];
  DWORD err = 0;
  for (;;) {
    ssize_t r = read(in, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      err = error_from_errno(errno);
      break;
    }
    if (r == 0) break;
    for (ssize_t off = 0; off < r;) {
      ssize_t w = write(out, buf + off, r - off);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        err = error_from_errno(errno);
        break;
      }
      off += w;
    }
    if (err) break;
  }
  close(in);
  if (!err) {
    // mkstemp creates the file for its owner only, so the mode must be set. The times come after
    // the last write, as writing would move the modification time again. A failure of fchmod or
    // futimens is ignored, one of fsync is not.
    fchmod(out, sst.st_mode & 07777);
    struct timespec ts[2] = {sst.st_atim, sst.st_mtim};
    futimens(out, ts);
    if (fsync(out) != 0) err = error_from_errno(errno);
  }
  close(out);
  if (!err && rename(tmp.c_str(), dst.c_str()) != 0) err = error_from_errno(errno, dst);
  if (err) unlink(tmp.c_str());
  return err;
}

}  // namespace
}  // namespace plat

using namespace plat;

// ---- find ------------------------------------------------------------------------------
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string dir, last;
  split_pattern(pattern, dir, last);
  if (last.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string host_dir = to_host_path(dir.empty() ? "." : dir);
  DIR* d = opendir(host_dir.c_str());
  if (!d) {
    error_from_errno(errno == ENOENT ? ENOTDIR : errno);  // the folder is missing: path not found
    if (errno == EACCES) SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string pat = gbk_to_utf16(last);
  while (pat.size() > 1 && pat.back() == u' ') pat.pop_back();
  auto f = std::make_shared<FindObj>();
  bool root = host_dir == "/";
  std::vector<std::pair<std::string, WIN32_FIND_DATAA>> found;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (root && (n == "." || n == "..")) continue;
    std::string g = utf8_to_gbk(n);
    if (!wild_match(pat, gbk_to_utf16(g))) continue;
    struct stat st;
    std::string full = host_dir == "/" ? "/" + n : host_dir + "/" + n;
    // lstat serves links whose target is missing, so they are still listed; an entry that vanished
    // since readdir is skipped.
    if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) continue;
    WIN32_FIND_DATAA fd;
    fill_find_data(st, n, &fd);
    found.emplace_back(n, fd);
  }
  closedir(d);
  // "." and ".." first, then in name order (as NTFS lists them)
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    auto rank = [](const std::string& s) { return s == "." ? 0 : s == ".." ? 1 : 2; };
    if (rank(a.first) != rank(b.first)) return rank(a.first) < rank(b.first);
    return a.first < b.first;
  });
  for (auto& p : found) f->items.push_back(p.second);
  if (f->items.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = f->items[0];
  f->next = 1;
  HANDLE h = kernel_handle_add(f);
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(NO_ERROR);
  return h;
}
HANDLE FindFirstFile(LPCSTR pattern, LPWIN32_FIND_DATAA data) { return FindFirstFileA(pattern, data); }

// The handle must be one from FindFirstFileA; other kinds give ERROR_INVALID_HANDLE. At the end of
// the list the call keeps failing with ERROR_NO_MORE_FILES and data is left untouched.
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data) {
  auto f = kernel_handle_as<FindObj>(find);
  if (!f || !data) {
    SetLastError(f ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (f->next >= f->items.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = f->items[f->next++];
  return TRUE;
}
BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATAA data) { return FindNextFileA(find, data); }

BOOL FindClose(HANDLE find) {
  if (!kernel_handle_as<FindObj>(find)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(find);
}

// ---- folders and files ---------------------------------------------------------------------
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::string host = to_host_path(path);
  if (mkdir(host.c_str(), 0777) != 0) {
    int e = errno;
    // ENOENT from mkdir stands for a missing parent, so it is turned into ENOTDIR, which maps to
    // ERROR_PATH_NOT_FOUND. Missing parents are not created.
    error_from_errno(e == ENOENT ? ENOTDIR : e);
    return FALSE;
  }
  return TRUE;
}
BOOL CreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES sa) { return CreateDirectoryA(path, sa); }

BOOL RemoveDirectoryA(LPCSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return remove_dir(to_host_path(path)) == 0;
}
BOOL RemoveDirectory(LPCSTR path) { return RemoveDirectoryA(path); }

BOOL DeleteFileA(LPCSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string host = to_host_path(path);
  struct stat st;
  // lstat looks at the link itself, which is also what unlink removes; a link skips the read-only
  // test because its own mode says nothing about the target.
  if (lstat(host.c_str(), &st) != 0) {
    error_from_errno(errno, host);
    return FALSE;
  }
  if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))) {
    SetLastError(ERROR_ACCESS_DENIED);  // folders and read-only files
    return FALSE;
  }
  if (DWORD e = share_check_delete(host)) {
    SetLastError(e);
    return FALSE;
  }
  if (unlink(host.c_str()) != 0) {
    error_from_errno(errno, host);
    return FALSE;
  }
  return TRUE;
}
BOOL DeleteFile(LPCSTR path) { return DeleteFileA(path); }

// Tries rename first and falls back to copy and delete across file systems. The checks come before
// because rename would replace an existing dst file without asking.
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  if (!from || !to) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) {
    SetLastError(ERROR_ACCESS_DENIED);  // needs administrator rights on Windows too
    return FALSE;
  }
  std::string src = to_host_path(from), dst = to_host_path(to);
  struct stat sst, dst_st;
  if (lstat(src.c_str(), &sst) != 0) {
    error_from_errno(errno, src);
    return FALSE;
  }
  if (DWORD e = share_check_delete(src)) {
    SetLastError(e);
    return FALSE;
  }
  bool exists = lstat(dst.c_str(), &dst_st) == 0;
  bool same = exists && dst_st.st_dev == sst.st_dev && dst_st.st_ino == sst.st_ino;  // a change of case
  // Where two spellings lead to the same file, dst seems to exist although nothing would be lost;
  // such a move must skip the replace checks and still reach rename.
  if (exists && !same) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    if (S_ISDIR(dst_st.st_mode) || S_ISDIR(sst.st_mode) || !(dst_st.st_mode & S_IWUSR)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (DWORD e = share_check_delete(dst)) {
      SetLastError(e);
      return FALSE;
    }
  }
  if (same && src == dst) return TRUE;
  if (rename(src.c_str(), dst.c_str()) != 0) {
    int e = errno;
    // Only files can be moved this way; the source is unlinked after the copy has succeeded, so a
    // failed copy leaves it in place.
    if (e == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(sst.st_mode)) {
      if (copy_file(src, dst, false) != 0) return FALSE;
      unlink(src.c_str());
      return TRUE;
    }
    error_from_errno(e, dst);
    return FALSE;
  }
  return TRUE;
}
BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) { return MoveFileExA(from, to, flags); }
BOOL MoveFileA(LPCSTR from, LPCSTR to) { return MoveFileExA(from, to, MOVEFILE_COPY_ALLOWED); }
BOOL MoveFile(LPCSTR from, LPCSTR to) { return MoveFileA(from, to); }

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL fail_if_exists) {
  if (!from || !to) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return copy_file(to_host_path(from), to_host_path(to), fail_if_exists) == 0;
}
BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL fail_if_exists) { return CopyFileA(from, to, fail_if_exists); }

DWORD GetFileAttributesA(LPCSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  std::string host = to_host_path(path);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    error_from_errno(errno, host);
    return INVALID_FILE_ATTRIBUTES;
  }
  return attributes_from_stat(st, base_name(host));
}
DWORD GetFileAttributes(LPCSTR path) { return GetFileAttributesA(path); }

BOOL SetFileAttributesA(LPCSTR path, DWORD attributes) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string host = to_host_path(path);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    error_from_errno(errno, host);
    return FALSE;
  }
  if (S_ISDIR(st.st_mode)) return TRUE;  // READONLY on a folder means nothing to Windows either
  // Only FILE_ATTRIBUTE_READONLY is applied; other bits are accepted without effect. Mode 0664
  // becomes 0444 when it is set; clearing it gives back just the owner's write bit, so 0444
  // becomes 0644.
  mode_t m = st.st_mode & 07777;
  if (attributes & FILE_ATTRIBUTE_READONLY)
    m &= ~(mode_t)0222;
  else
    m |= S_IWUSR;
  if (m != (st.st_mode & 07777) && chmod(host.c_str(), m) != 0) {
    error_from_errno(errno, host);
    return FALSE;
  }
  return TRUE;
}
BOOL SetFileAttributes(LPCSTR path, DWORD attributes) { return SetFileAttributesA(path, attributes); }

BOOL GetFileAttributesExA(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  if (!path || !info || level != GetFileExInfoStandard) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string host = to_host_path(path);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    error_from_errno(errno, host);
    return FALSE;
  }
  WIN32_FIND_DATAA fd;
  fill_find_data(st, base_name(host), &fd);
  auto* a = (WIN32_FILE_ATTRIBUTE_DATA*)info;
  a->dwFileAttributes = fd.dwFileAttributes;
  a->ftCreationTime = fd.ftCreationTime;
  a->ftLastAccessTime = fd.ftLastAccessTime;
  a->ftLastWriteTime = fd.ftLastWriteTime;
  a->nFileSizeHigh = fd.nFileSizeHigh;
  a->nFileSizeLow = fd.nFileSizeLow;
  return TRUE;
}
BOOL GetFileAttributesEx(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  return GetFileAttributesExA(path, level, info);
}

// ---- folders of the system -----------------------------------------------------------------
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buf) {
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) {
    error_from_errno(errno);
    return 0;
  }
  return copy_out(to_windows_path(cwd), buf, size);
}
DWORD GetCurrentDirectory(DWORD size, LPSTR buf) { return GetCurrentDirectoryA(size, buf); }

BOOL SetCurrentDirectoryA(LPCSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string host = to_host_path(path);
  if (chdir(host.c_str()) != 0) {
    int e = errno;
    if (e == ENOTDIR) SetLastError(ERROR_DIRECTORY);
    else error_from_errno(e, host);
    return FALSE;
  }
  return TRUE;
}
BOOL SetCurrentDirectory(LPCSTR path) { return SetCurrentDirectoryA(path); }

DWORD GetTempPathA(DWORD size, LPSTR buf) {
  const char* t = getenv("TMPDIR");
  // A relative or empty TMPDIR is ignored, and the folder is not checked for existence. The result
  // ends in a backslash so that callers can append a file name directly.
  std::string host = t && *t == '/' ? t : "/tmp";
  std::string w = to_windows_path(host);
  if (w.back() != '\\') w += '\\';
  return copy_out(w, buf, size);
}
DWORD GetTempPath(DWORD size, LPSTR buf) { return GetTempPathA(size, buf); }

// With a nonzero unique only the name is built and no file is made or checked. With zero, a free
// number is searched and the empty file stays behind to reserve the name. out must hold MAX_PATH
// bytes; longer names are refused before the copy.
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR out) {
  if (!path || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string dir = path;
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  std::string pre = prefix ? std::string(prefix).substr(0, 3) : "";
  auto name_for = [&](UINT n) {
    char b[16];
    // Just the low 16 bits are used, so 0x12345 gives "2345.TMP" and the call returns 0x2345.
    snprintf(b, sizeof b, "%X.TMP", n & 0xFFFF);
    return dir + pre + b;
  };
  if (unique) {
    std::string n = name_for(unique);
    if (n.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    strcpy(out, n.c_str());
    return unique & 0xFFFF;
  }
  UINT start = (UINT)(GetTickCount() ^ (GetCurrentProcessId() << 8)) & 0xFFFF;
  for (UINT i = 0; i < 0x10000; ++i) {
    UINT n = ((start + i) & 0xFFFF);
    if (!n) continue;
    std::string name = name_for(n);
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    // CREATE_NEW tests and creates in one step, so two callers cannot both get the same name.
    HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      strcpy(out, name.c_str());
      return n;
    }
    // Only a taken or busy name moves on to the next number; other errors, such as a missing
    // folder, would come back for the next numbers too and end the search.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_SHARING_VIOLATION) return 0;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}
UINT GetTempFileName(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR out) { return GetTempFileNameA(path, prefix, unique, out); }

UINT GetSystemDirectoryA(LPSTR buf, UINT size) { return copy_out("C:\\windows\\system32", buf, size); }
UINT GetSystemDirectory(LPSTR buf, UINT size) { return GetSystemDirectoryA(buf, size); }
UINT GetWindowsDirectoryA(LPSTR buf, UINT size) { return copy_out("C:\\windows", buf, size); }
UINT GetWindowsDirectory(LPSTR buf, UINT size) { return GetWindowsDirectoryA(buf, size); }
UINT GetSystemWindowsDirectoryA(LPSTR buf, UINT size) { return GetWindowsDirectoryA(buf, size); }
UINT GetSystemWindowsDirectory(LPSTR buf, UINT size) { return GetWindowsDirectoryA(buf, size); }

namespace plat {
// The full Windows form of a path, normalised lexically (no file access).
std::string full_windows_path(const std::string& name) {
  std::string s = name;
  for (size_t i = 0; i < s.size(); i = gbk_next(s.c_str() + i) - s.c_str())
    if (s[i] == '/') s[i] = '\\';
  std::string prefix, rest;
  if (s.size() >= 2 && s[1] == ':') {
    prefix = std::string(1, (char)toupper((unsigned char)s[0])) + ":";
    rest = s.substr(2);
    // A name like "c:foo" is relative to the folder of its drive. With the current directory
    // "C:\work" it becomes "C:\work\foo"; for "d:foo" no folder of that drive is known, so it
    // becomes "D:\foo".
    if (rest.empty() || rest[0] != '\\') {
      char cur[MAX_PATH * 4];
      GetCurrentDirectoryA(sizeof cur, cur);
      if (toupper((unsigned char)cur[0]) == prefix[0])
        rest = std::string(cur + 2) + "\\" + rest;
      else
        rest = "\\" + rest;
    }
  } else if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') {
    prefix = "\\\\";
    rest = s.substr(1);
  } else {
    char cur[MAX_PATH * 4];
    GetCurrentDirectoryA(sizeof cur, cur);
    prefix = std::string(cur, 2);
    // A leading backslash means the root of the current drive; other names are joined to the
    // current directory. A doubled separator, as when that directory is "C:\", is removed by the
    // collapse below.
    rest = s.size() && s[0] == '\\' ? s : std::string(cur + 2) + "\\" + s;
  }
  // collapse "." and ".." and doubled separators, keeping a trailing separator
  bool trailing = false;  // on a character boundary: a GBK trail byte may be '\\'
  std::vector<std::string> comps =
      collapse_path_components(rest.c_str(), [](char c) { return c == '\\'; }, &trailing);
  std::string out = prefix;
  for (auto& c : comps) out += "\\" + c;
  // Without components the bare root needs its backslash: "C:\a\.." gives "C:\" and not "C:".
  if (comps.empty() || trailing) out += "\\";
  return out;
}
}  // namespace plat

DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buf, LPSTR* file_part) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  std::string full = full_windows_path(name);
  DWORD r = copy_out(full, buf, size);
  // The pointer refers into buf, so it is set only after a result below size. For "C:\a\b.txt" it
  // points at "b.txt"; a path that ends in a separator gives null.
  if (file_part && r < size) {
    const char* last = nullptr;
    for (const char* p = buf; *p; p = gbk_next(p))
      if (*p == '\\') last = p;
    *file_part = (last && last[1]) ? (LPSTR)last + 1 : nullptr;
  }
  return r;
}
DWORD GetFullPathName(LPCSTR name, DWORD size, LPSTR buf, LPSTR* file_part) { return GetFullPathNameA(name, size, buf, file_part); }

// Fails if the file does not exist, otherwise returns the name as given; long and short forms are
// the same here, so GetShortPathNameA shares it.
DWORD GetLongPathNameA(LPCSTR name, LPSTR buf, DWORD size) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES) return 0;
  return copy_out(name, buf, size);
}
DWORD GetLongPathName(LPCSTR name, LPSTR buf, DWORD size) { return GetLongPathNameA(name, buf, size); }
DWORD GetShortPathNameA(LPCSTR name, LPSTR buf, DWORD size) { return GetLongPathNameA(name, buf, size); }
DWORD GetShortPathName(LPCSTR name, LPSTR buf, DWORD size) { return GetLongPathNameA(name, buf, size); }

BOOL GetDiskFreeSpaceExA(LPCSTR dir, PULARGE_INTEGER avail, PULARGE_INTEGER total, PULARGE_INTEGER total_free) {
  std::string host = to_host_path(dir ? dir : ".");
  struct statvfs sv;
  if (statvfs(host.c_str(), &sv) != 0) {
    error_from_errno(errno, host);
    return FALSE;
  }
  // The cast widens before the multiplication, so the product is 64 bits. f_bavail counts blocks
  // open to ordinary users and f_bfree also the reserved ones; 1000 blocks of 4096 bytes give
  // 4096000.
  if (avail) avail->QuadPart = (ULONGLONG)sv.f_bavail * sv.f_frsize;
  if (total) total->QuadPart = (ULONGLONG)sv.f_blocks * sv.f_frsize;
  if (total_free) total_free->QuadPart = (ULONGLONG)sv.f_bfree * sv.f_frsize;
  return TRUE;
}
BOOL GetDiskFreeSpaceEx(LPCSTR dir, PULARGE_INTEGER avail, PULARGE_INTEGER total, PULARGE_INTEGER total_free) {
  return GetDiskFreeSpaceExA(dir, avail, total, total_free);
}

// Only C and Z exist, in step with GetLogicalDrives. A root without a drive letter, null included,
// stands for the current drive, and text after the colon must begin with a separator, so "C:foo"
// is refused.
UINT GetDriveTypeA(LPCSTR root) {
  char letter = root && root[0] && root[1] == ':' ? (char)toupper((unsigned char)root[0]) : (char)toupper(current_drive());
  if (root && root[0] && root[1] == ':' && root[2] && root[2] != '\\' && root[2] != '/') return DRIVE_NO_ROOT_DIR;
  return (letter == 'C' || letter == 'Z') ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
}
UINT GetDriveType(LPCSTR root) { return GetDriveTypeA(root); }
DWORD GetLogicalDrives() { return (1u << 2) | (1u << 25); }

// ---- environment ------------------------------------------------------------------------------
extern char** environ;
namespace plat {
namespace {
// Looks in three places: the exact name, then the same name in another case, since Windows ignores
// case there, and last a set of built-in values. A real variable therefore wins over a built-in
// one, and an empty one still counts as found. name is UTF-8, and values from the environment are
// converted to GBK.
bool env_lookup(const std::string& name, std::string& value) {
  const char* v = getenv(name.c_str());
  if (!v) {
    for (char** e = environ; e && *e; ++e) {
      const char* eq = strchr(*e, '=');
      if (eq && utf8_iequal(std::string_view(*e, eq - *e), name)) {
        v = eq + 1;
        break;
      }
    }
  }
  if (v) {
    value = utf8_to_gbk(v);
    return true;
  }
  // Windows-style values of the variables Windows programs take for granted
  char buf[MAX_PATH * 4];
  auto is = [&](const char* n) { return utf8_iequal(name, n); };
  if (is("TEMP") || is("TMP")) {
    GetTempPathA(sizeof buf, buf);
    value = buf;
    // GetTempPathA ends in a backslash, which TEMP does not carry. A bare root such as "C:\" is 3
    // characters long and keeps it, because "C:" would mean something else.
    if (value.size() > 3) value.pop_back();
    return true;
  }
  if (is("APPDATA") || is("LOCALAPPDATA") || is("USERPROFILE")) {
    int csidl = is("APPDATA") ? CSIDL_APPDATA : is("LOCALAPPDATA") ? CSIDL_LOCAL_APPDATA : CSIDL_PROFILE;
    if (SHGetFolderPathA(nullptr, csidl, nullptr, 0, buf) != S_OK) return false;
    value = buf;
    return true;
  }
  if (is("SystemRoot") || is("windir")) {
    value = "C:\\windows";
    return true;
  }
  if (is("SystemDrive")) {
    value = "C:";
    return true;
  }
  if (is("ProgramFiles")) {
    value = "C:\\Program Files";
    return true;
  }
  if (is("COMPUTERNAME")) {
    char h[256] = {};
    if (gethostname(h, sizeof h - 1) != 0) return false;
    value = h;
    for (auto& c : value) c = (char)toupper((unsigned char)c);
    return true;
  }
  return false;
}
}  // namespace
}  // namespace plat

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buf, DWORD size) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string v;
  if (!env_lookup(gbk_to_utf8(name), v)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  return copy_out(v, buf, size);
}
DWORD GetEnvironmentVariable(LPCSTR name, LPSTR buf, DWORD size) { return GetEnvironmentVariableA(name, buf, size); }

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
  if (!name || !*name || strchr(name, '=')) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string n = gbk_to_utf8(name);
  int r = value ? setenv(n.c_str(), gbk_to_utf8(value).c_str(), 1) : unsetenv(n.c_str());
  if (r != 0) {
    error_from_errno(errno);
    return FALSE;
  }
  return TRUE;
}
BOOL SetEnvironmentVariable(LPCSTR name, LPCSTR value) { return SetEnvironmentVariableA(name, value); }

DWORD ExpandEnvironmentStringsA(LPCSTR src, LPSTR dst, DWORD size) {
  if (!src) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string out;
  for (const char* p = src; *p;) {
    if (*p == '%') {
      const char* e = strchr(p + 1, '%');
      // An empty name, as in "%%", is not looked up; the first sign is copied and the second may
      // open a name.
      if (e && e > p + 1) {
        std::string v;
        if (env_lookup(gbk_to_utf8(std::string(p + 1, e)), v)) {
          out += v;
          p = e + 1;
          continue;
        }
      }
      // unknown names stay as they are
      if (e && e > p + 1) {
        // The closing sign is not consumed, as it may open the next name: with A unknown,
        // "%A%TEMP%" gives "%A" followed by the value of TEMP.
        out.append(p, e);
        p = e;
        continue;
      }
      out += *p++;
      continue;
    }
    const char* n = gbk_next(p);
    out.append(p, n);
    p = n;
  }
  // The count includes the null and is returned whether or not the text was copied, unlike
  // copy_out; the caller compares it with size.
  DWORD need = (DWORD)out.size() + 1;
  if (dst && size >= need) memcpy(dst, out.c_str(), need);
  return need;
}
DWORD ExpandEnvironmentStrings(LPCSTR src, LPSTR dst, DWORD size) { return ExpandEnvironmentStringsA(src, dst, size); }
