/*
 * Provides the C run-time's file, path and directory-search calls with Windows behaviour on a
 * POSIX host. A path is either translated by to_host_path for a host call such as stat or mkdir,
 * or handed to a Win32 function whose last error is then mapped to errno. The splitting and
 * joining functions work on strings alone and step through them with gbk_next. A directory search
 * keeps its state in an object behind a kernel handle: _findfirst creates it, _findnext looks it
 * up and _findclose closes it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "kernel1.h"
#include "plat/kfile.h"
#include "plat/kobject.h"

using namespace plat;

namespace {
// Windows error codes -> errno for the run-time functions built on the Win32 ones.
int errno_from_error(DWORD e) {
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    default: return EINVAL;
  }
}
// Windows' fopen modes: "t" (text) is the default here and means nothing; ",ccs=" is dropped.
std::string host_mode(const char* mode) {
  std::string m;
  for (const char* p = mode; *p && *p != ','; ++p)
    if (*p == 'r' || *p == 'w' || *p == 'a' || *p == '+' || *p == 'b' || *p == 'x') m += *p;
  return m;
}
void fill_stat(const struct stat& st, struct _stat64* o) {
  // Fields not set below, such as the user and group ids, stay zero.
  memset(o, 0, sizeof *o);
  o->st_dev = (uint32_t)st.st_dev;
  o->st_ino = (uint16_t)st.st_ino;
  uint16_t mode = 0;
  if (S_ISDIR(st.st_mode)) mode |= _S_IFDIR | _S_IEXEC;
  else if (S_ISREG(st.st_mode)) mode |= _S_IFREG;
  else if (S_ISFIFO(st.st_mode)) mode |= _S_IFIFO;
  else mode |= _S_IFCHR;
  // Windows has no write-only files, so the read bit is set whatever the host mode says.
  mode |= _S_IREAD;
  if (st.st_mode & S_IWUSR) mode |= _S_IWRITE;
  if (st.st_mode & S_IXUSR) mode |= _S_IEXEC;
  // Copies the owner's three bits to group and others: 0600 becomes 0666. The mask keeps the file
  // type bits out of the shift.
  mode |= (mode & 0700) >> 3 | (mode & 0700) >> 6;  // Windows repeats the owner bits
  o->st_mode = mode;
  o->st_nlink = (int16_t)st.st_nlink;
  o->st_size = st.st_size;
  o->st_atim = st.st_atim;
  o->st_mtim = st.st_mtim;
  o->st_ctim = st.st_ctim.tv_sec < st.st_mtim.tv_sec ? st.st_ctim : st.st_mtim;  // creation time on Windows
}
}  // namespace

FILE* plat_fopen(const char* path, const char* mode) {
  if (!path || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  std::string m = host_mode(mode);
  std::string host = to_host_path(path);
  // Modes without 'r' create or write, so an existing file without the owner's write bit is
  // refused here. A missing file passes and is left to fopen, and root skips the check.
  if (m.find('r') == std::string::npos) {
    struct stat st;
    if (stat(host.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR) && getuid() != 0) {
      errno = EACCES;  // read-only attribute
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
  }
  // The parentheses keep a function-like macro named fopen from expanding here.
  FILE* f = (fopen)(host.c_str(), m.c_str());
  if (!f) SetLastError(error_from_errno(errno, host));  // as the run time's CreateFile leaves it
  return f;
}
// On failure *out becomes null and the errno left by plat_fopen is returned.
errno_t fopen_s(FILE** out, const char* path, const char* mode) {
  if (!out) return EINVAL;
  *out = plat_fopen(path, mode);
  return *out ? 0 : errno;
}
// The sharing argument is ignored.
FILE* _fsopen(const char* path, const char* mode, int) { return plat_fopen(path, mode); }

int plat_rename(const char* from, const char* to) {
  if (!from || !to) {
    errno = EINVAL;
    return -1;
  }
  // the run-time's rename does not replace an existing file
  if (!MoveFileExA(from, to, MOVEFILE_COPY_ALLOWED)) {
    // An existing target makes the move fail, and its error code is mapped to errno here.
    errno = errno_from_error(GetLastError());
    return -1;
  }
  return 0;
}
int plat_remove(const char* path) { return _unlink(path); }

// Accepts 0 (exists), 2 (write), 4 (read) and 6; other bits give EINVAL. Asking for read checks no
// more than existence, in line with fill_stat, which reports every file as readable.
int _access(const char* path, int mode) {
  if (!path || (mode & ~6)) {
    errno = EINVAL;
    return -1;
  }
  struct stat st;
  if (stat(to_host_path(path).c_str(), &st) != 0) {
    errno = ENOENT;
    return -1;
  }
  // The write bit stands for the read-only attribute, which does not stop writing into a
  // directory, so directories pass.
  if ((mode & 2) && !(st.st_mode & S_IWUSR) && !S_ISDIR(st.st_mode)) {
    errno = EACCES;
    return -1;
  }
  return 0;
}
int _mkdir(const char* path) {
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  // errno is left as the host's mkdir set it.
  if (mkdir(to_host_path(path).c_str(), 0777) != 0) return -1;
  return 0;
}
int _rmdir(const char* path) {
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  if (!RemoveDirectoryA(path)) {
    errno = errno_from_error(GetLastError());
    return -1;
  }
  return 0;
}
int _unlink(const char* path) {
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  if (!DeleteFileA(path)) {
    errno = errno_from_error(GetLastError());
    return -1;
  }
  return 0;
}
int _chdir(const char* path) {
  if (!SetCurrentDirectoryA(path)) {
    errno = ENOENT;
    return -1;
  }
  return 0;
}
char* _getcwd(char* buf, int size) {
  char tmp[MAX_PATH * 4];
  DWORD n = GetCurrentDirectoryA(sizeof tmp, tmp);
  // With too small a buffer, GetCurrentDirectoryA returns the size it needs, so a value at or
  // above the buffer size is a failure too.
  if (!n || n >= sizeof tmp) {
    errno = ERANGE;
    return nullptr;
  }
  if (!buf) {
    // With a null buf the result is allocated by malloc and the caller frees it. size is a minimum
    // here: for a path of 10 characters, size 0 gives 11 bytes and size 260 gives 260.
    size_t cap = std::max<size_t>(n + 1, size > 0 ? (size_t)size : 0);
    buf = (char*)malloc(cap);
    if (!buf) {
      errno = ENOMEM;
      return nullptr;
    }
  } else if ((DWORD)size <= n) {
    errno = ERANGE;
    return nullptr;
  }
  memcpy(buf, tmp, n + 1);
  return buf;
}
// A null or empty rel means the current directory. With a null abs the result comes from malloc,
// at least MAX_PATH bytes, and the caller frees it.
char* _fullpath(char* abs, const char* rel, size_t size) {
  std::string full = full_windows_path(rel && *rel ? rel : ".");
  if (!abs) {
    abs = (char*)malloc(std::max<size_t>(full.size() + 1, MAX_PATH));
    if (!abs) {
      errno = ENOMEM;
      return nullptr;
    }
  } else if (full.size() + 1 > size) {
    errno = ERANGE;
    return nullptr;
  }
  memcpy(abs, full.c_str(), full.size() + 1);
  return abs;
}

namespace {
// Cuts a path into four parts that join back to the original: "C:\a.b\x.tar.gz" gives "C:",
// "\a.b\", "x.tar" and ".gz". The directory keeps its last separator and the extension its dot.
void split(const char* path, std::string& drive, std::string& dir, std::string& fname, std::string& ext) {
  drive.clear();
  dir.clear();
  fname.clear();
  ext.clear();
  if (!path) return;
  const char* p = path;
  if (p[0] && p[1] == ':') {
    drive.assign(p, 2);
    p += 2;
  }
  const char* last_sep = nullptr;
  const char* last_dot = nullptr;
  // Steps by character because the second byte of a GBK pair can equal a backslash.
  for (const char* q = p; *q; q = gbk_next(q)) {
    if (*q == '\\' || *q == '/') {
      last_sep = q;
      // A dot before a separator belongs to a directory name, so "\a.b\file" has no extension.
      last_dot = nullptr;
    } else if (*q == '.') {
      last_dot = q;
    }
  }
  const char* name = last_sep ? last_sep + 1 : p;
  if (last_sep) dir.assign(p, last_sep + 1);
  if (last_dot) {
    fname.assign(name, last_dot);
    ext.assign(last_dot);
  } else {
    fname.assign(name);
  }
}
// A null dst means the part is not wanted and counts as success. Text that does not fit leaves an
// empty string, not a cut one.
bool put(char* dst, size_t n, const std::string& s) {
  if (!dst) return true;
  if (s.size() + 1 > n) {
    if (n) dst[0] = 0;
    return false;
  }
  memcpy(dst, s.c_str(), s.size() + 1);
  return true;
}
}  // namespace

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  std::string d, di, f, e;
  split(path, d, di, f, e);
  // The results are ignored, as this function has no way to report them; a part that is too long
  // comes out empty.
  put(drive, _MAX_DRIVE, d);
  put(dir, _MAX_DIR, di);
  put(fname, _MAX_FNAME, f);
  put(ext, _MAX_EXT, e);
}
errno_t _splitpath_s(const char* path, char* drive, size_t drive_n, char* dir, size_t dir_n, char* fname, size_t fname_n,
                     char* ext, size_t ext_n) {
  if (!path || (drive && !drive_n) || (dir && !dir_n) || (fname && !fname_n) || (ext && !ext_n)) return EINVAL;
  std::string d, di, f, e;
  split(path, d, di, f, e);
  // The single & runs all four calls, where && would stop at the first failure. One part that does
  // not fit then clears them all.
  bool ok = put(drive, drive_n, d) & put(dir, dir_n, di) & put(fname, fname_n, f) & put(ext, ext_n, e);
  if (!ok) {
    if (drive) drive[0] = 0;
    if (dir) dir[0] = 0;
    if (fname) fname[0] = 0;
    if (ext) ext[0] = 0;
    return ERANGE;
  }
  return 0;
}
// Adds the separators that are missing: "C", "dir", "file" and "txt" give "C:dir\file.txt". Only
// the first letter of drive is used, and null or empty parts are skipped.
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext) {
  if (!path) return;
  std::string r;
  if (drive && *drive) {
    r += drive[0];
    r += ':';
  }
  if (dir && *dir) {
    r += dir;
    const char* last = nullptr;
    // The last character has to be found from the front: a final byte equal to a backslash may be
    // the second half of a GBK pair.
    for (const char* q = dir; *q; q = gbk_next(q)) last = q;
    if (last && *last != '\\' && *last != '/') r += '\\';
  }
  if (fname) r += fname;
  if (ext && *ext) {
    if (*ext != '.') r += '.';
    r += ext;
  }
  // Longer results are cut so that the terminator still fits in _MAX_PATH bytes.
  size_t n = std::min(r.size(), (size_t)_MAX_PATH - 1);
  memcpy(path, r.c_str(), n);
  path[n] = 0;
}

int _stat64(const char* path, struct _stat64* out) {
  if (!path || !out) {
    errno = EINVAL;
    return -1;
  }
  struct stat st;
  if (stat(to_host_path(path).c_str(), &st) != 0) {
    errno = ENOENT;
    return -1;
  }
  fill_stat(st, out);
  return 0;
}
int _stat(const char* path, struct _stat* out) {
  struct _stat64 s;
  // With a null out, _stat64 is not called, so errno has to be set here.
  if (!out || _stat64(path, &s) != 0) {
    if (!out) errno = EINVAL;
    return -1;
  }
  // The size field has 32 bits, so a file above 2147483647 bytes fails instead of showing a wrong
  // size.
  if (s.st_size > 0x7FFFFFFF) {
    errno = EOVERFLOW;
    return -1;
  }
  out->st_dev = s.st_dev;
  out->st_ino = s.st_ino;
  out->st_mode = s.st_mode;
  out->st_nlink = s.st_nlink;
  out->st_uid = s.st_uid;
  out->st_gid = s.st_gid;
  out->st_rdev = s.st_rdev;
  out->st_size = (int32_t)s.st_size;
  out->st_atim = s.st_atim;
  out->st_mtim = s.st_mtim;
  out->st_ctim = s.st_ctim;
  return 0;
}
int _fstat64(int fd, struct _stat64* out) {
  struct stat st;
  if (!out || fstat(fd, &st) != 0) {
    errno = out ? EBADF : EINVAL;
    return -1;
  }
  fill_stat(st, out);
  return 0;
}

// ---- _findfirst ------------------------------------------------------------------------------
namespace {
// Owns the Win32 search handle, which is closed when the last reference to this object goes.
struct CrtFind : KObject {
  int kind() const override { return KOBJ_OTHER; }
  HANDLE h = nullptr;
  ~CrtFind() override {
    if (h) FindClose(h);
  }
};
void to_finddata(const WIN32_FIND_DATAA& w, struct _finddata_t* d) {
  d->attrib = w.dwFileAttributes & (_A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_SUBDIR | _A_ARCH);
  // File times count 100-nanosecond ticks, so the Unix epoch is subtracted and the rest divided by
  // ten million: 25000000 ticks past the epoch give 2 seconds.
  auto secs = [](const FILETIME& f) { return (int64_t)((ft_value(f) - kUnixEpochFt) / 10000000); };
  d->time_create = secs(w.ftCreationTime);
  d->time_access = secs(w.ftLastAccessTime);
  d->time_write = secs(w.ftLastWriteTime);
  d->size = w.nFileSizeLow;
  memcpy(d->name, w.cFileName, sizeof d->name);
}
}  // namespace

intptr_t _findfirst(const char* pattern, struct _finddata_t* data) {
  if (!pattern || !data) {
    errno = EINVAL;
    return -1;
  }
  WIN32_FIND_DATAA w;
  HANDLE h = FindFirstFileA(pattern, &w);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ENOENT;
    return -1;
  }
  auto f = std::make_shared<CrtFind>();
  f->h = h;
  HANDLE wrap = kernel_handle_add(f);
  if (!wrap) {
    errno = ENOMEM;
    // h needs no FindClose here, because f already owns it.
    return -1;
  }
  // The first match came with the open search, so _findnext starts at the second.
  to_finddata(w, data);
  return (intptr_t)(uintptr_t)wrap;
}
int _findnext(intptr_t handle, struct _finddata_t* data) {
  auto f = kernel_handle_as<CrtFind>((HANDLE)(uintptr_t)handle);
  if (!f || !data) {
    errno = EINVAL;
    return -1;
  }
  WIN32_FIND_DATAA w;
  if (!FindNextFileA(f->h, &w)) {
    // The normal end of the search and a real failure both show as ENOENT.
    errno = ENOENT;
    return -1;
  }
  to_finddata(w, data);
  return 0;
}
int _findclose(intptr_t handle) {
  // Checks that the handle is a search before closing it, so another kind of handle gives EINVAL
  // and stays open.
  if (!kernel_handle_as<CrtFind>((HANDLE)(uintptr_t)handle)) {
    errno = EINVAL;
    return -1;
  }
  CloseHandle((HANDLE)(uintptr_t)handle);
  return 0;
}
