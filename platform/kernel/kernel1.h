// Internal helpers shared by the kernel sources (threads, files, paths, time).
#pragma once
#include <sys/stat.h>
#include <string>
#include <string_view>

#include "plat/winbase.h"
#include "plat/kfile.h"
#include "plat/paths.h"
#include "plat/textconv.h"

namespace plat {

// Host folder standing for drive letter (a..y; 'z' is "/"), created on demand.
std::string drive_root(char letter);
// The drive letter of the current directory ('z' or a per-user drive).
char current_drive();

// Stops here while the calling thread is suspended; ends it when it was terminated.
void thread_checkpoint();
// The calling thread's kernel object.
std::shared_ptr<KObject> current_thread_object();

// GBK: the next character boundary after p (a lead byte takes its trail byte along).
inline const char* gbk_next(const char* p) {
  if (is_gbk_lead((unsigned char)p[0]) && p[1]) return p + 2;
  return p + 1;
}
// Case-insensitive equality of GBK texts (ASCII letters folded; trail bytes compared as they are).
bool gbk_iequal(std::string_view a, std::string_view b);
// The key under which gbk_iequal texts are equal.
std::string gbk_fold(std::string_view s);
// Case-insensitive equality of UTF-8 names (ASCII letters folded).
bool utf8_iequal(std::string_view a, std::string_view b);

// FILETIME as a 64-bit count of 100 ns since 1601.
inline uint64_t ft_value(const FILETIME& f) { return ((uint64_t)f.dwHighDateTime << 32) | f.dwLowDateTime; }
inline FILETIME ft_make(uint64_t v) { return FILETIME{(DWORD)v, (DWORD)(v >> 32)}; }
constexpr uint64_t kUnixEpochFt = 116444736000000000ull;
inline FILETIME ft_from_timespec(const struct timespec& ts) {
  return ft_make(kUnixEpochFt + (uint64_t)((int64_t)ts.tv_sec * 10000000 + ts.tv_nsec / 100));
}
inline struct timespec timespec_from_ft(const FILETIME& f) {
  int64_t v = (int64_t)ft_value(f) - (int64_t)kUnixEpochFt;
  struct timespec ts;
  ts.tv_sec = v / 10000000;
  ts.tv_nsec = (v % 10000000) * 100;
  if (ts.tv_nsec < 0) {
    ts.tv_nsec += 1000000000;
    ts.tv_sec -= 1;
  }
  return ts;
}

// Windows attributes of a file from its stat record and name.
DWORD attributes_from_stat(const struct stat& st, std::string_view name);
// Does a handle of this process hold the file open without sharing delete?
// Returns ERROR_SHARING_VIOLATION or 0.
DWORD share_check_delete(const std::string& host_path);
// Would opening it for writing collide with an open handle? ERROR_SHARING_VIOLATION or 0.
DWORD share_check_write(const std::string& host_path);

// The full Windows form of a path, normalised lexically (no file access).
std::string full_windows_path(const std::string& name);

// Copies a text into a caller's buffer the GetCurrentDirectory way: the length
// without NUL when it fits, else the size needed with NUL (buffer untouched).
DWORD copy_out(const std::string& s, char* buf, DWORD size);

}  // namespace plat
