// The C run-time's file functions with Windows paths (translated as CreateFile does).
//
// Names that only the Windows run-time has (_access, _mkdir, _stat, ...) are plain
// functions. Of the names libc shares, only fopen is redirected: a function-like macro
// makes fopen(...) and std::fopen(...) call plat_fopen, so code including <windows.h>
// gets Windows paths while libc itself and code that does not include this header
// keep the plain function; (fopen)(...) bypasses the macro. remove() and rename() are
// NOT redirected (std::remove, list::remove and std::filesystem::rename share their
// names): system code uses DeleteFile / MoveFileEx, or plat_remove / plat_rename.
#pragma once
#include <sys/stat.h>  // first: st_atime etc. are macros for st_atim.tv_sec
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "wintypes.h"

FILE* plat_fopen(const char* path, const char* mode);
int plat_rename(const char* from, const char* to);
int plat_remove(const char* path);
namespace std {
using ::plat_fopen;
}  // namespace std
#define fopen(path, mode) plat_fopen(path, mode)

#ifndef _ERRNO_T_DEFINED
#define _ERRNO_T_DEFINED
typedef int errno_t;
#endif
errno_t fopen_s(FILE** out, const char* path, const char* mode);
#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40
FILE* _fsopen(const char* path, const char* mode, int shflag);

// _access modes: 0 existence, 2 write, 4 read, 6 both. 0 or -1 with errno.
int _access(const char* path, int mode);
int _mkdir(const char* path);
int _rmdir(const char* path);
int _unlink(const char* path);
int _chdir(const char* path);
char* _getcwd(char* buf, int size);
char* _fullpath(char* abs, const char* rel, size_t size);
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
errno_t _splitpath_s(const char* path, char* drive, size_t drive_n, char* dir, size_t dir_n, char* fname, size_t fname_n,
                     char* ext, size_t ext_n);
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);

#define _S_IFMT 0xF000
#define _S_IFDIR 0x4000
#define _S_IFCHR 0x2000
#define _S_IFIFO 0x1000
#define _S_IFREG 0x8000
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080
#define _S_IEXEC 0x0040
// The Windows layout of the stat records; st_atime etc. read through the
// libc macros (st_atim.tv_sec).
struct _stat64 {
  uint32_t st_dev;
  uint16_t st_ino;
  uint16_t st_mode;
  int16_t st_nlink;
  int16_t st_uid;
  int16_t st_gid;
  uint32_t st_rdev;
  int64_t st_size;
  struct timespec st_atim, st_mtim, st_ctim;
};
struct _stat {
  uint32_t st_dev;
  uint16_t st_ino;
  uint16_t st_mode;
  int16_t st_nlink;
  int16_t st_uid;
  int16_t st_gid;
  uint32_t st_rdev;
  int32_t st_size;
  struct timespec st_atim, st_mtim, st_ctim;
};
int _stat64(const char* path, struct _stat64* out);
int _stat(const char* path, struct _stat* out);
int _fstat64(int fd, struct _stat64* out);

// _findfirst family: a handle (-1 and errno ENOENT when nothing matches).
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20
struct _finddata_t {
  unsigned attrib;
  int64_t time_create;
  int64_t time_access;
  int64_t time_write;
  uint32_t size;
  char name[260];
};
intptr_t _findfirst(const char* pattern, struct _finddata_t* data);
int _findnext(intptr_t handle, struct _finddata_t* data);
int _findclose(intptr_t handle);
