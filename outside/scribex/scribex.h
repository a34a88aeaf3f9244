// Scribex: the logging library.
//
// Lines go to channels ("sys", "user", "quote", ...) at a level (1 error, 2 warning,
// 3 information, 4 detail). A channel writes the lines whose level is at or below its
// own level; level 0 switches it off. Each channel writes one file a day:
//   <folder>[<subfolder>\]<YYYYMMDD>\[<file_name>_]<channel>.log
// as plain GBK text, one entry per call ending with "\r\n". The entry's first line
// carries, after a tab, "<level letter> <date-time> T<thread id>" so that a line that
// begins with the caller's own text still begins with it in the file.
//
// All functions are thread-safe; a write holds a short lock around one append.
// Texts are GBK; paths are Windows paths ("Z:\\..." or relative to the current folder).
#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>
#include <vector>

#define SXL_API __attribute__((visibility("default")))

enum {
  SXL_LEVEL_OFF = 0,
  SXL_LEVEL_ERROR = 1,
  SXL_LEVEL_WARN = 2,
  SXL_LEVEL_INFO = 3,
  SXL_LEVEL_DEBUG = 4,
};

// The process's log object.
class SXL_API CLog {
 public:
  // The single log object, made on the first call.
  static CLog* CreateObject();
  // The log object, or null before CreateObject and after Destory.
  static CLog* GetObject();
  // Closes the files and deletes the object.
  static void Destory();

  // folder: the log folder. file_name: a prefix of every file name ("" for none).
  // levels: "channel=level[,subfolder];..." ("*" names the level of every channel
  // not listed, 3 when absent), e.g. "sys=3,sys;user=3,user\\%0;quote_comm=0".
  // "%0" in a subfolder stands for user parameter 1 ("nouser" while it is empty).
  // false on failure; sxl_error_msg() then tells why. A second Init replaces the first.
  bool Init(const char* folder, const char* file_name, const char* levels);

  bool IsEnable(const char* channel, int level) const;
  void Write(const char* channel, int level, const char* fmt, ...) __attribute__((format(printf, 4, 5)));
  void WriteV(const char* channel, int level, const char* fmt, va_list ap);
  void SetLevel(const char* channel, int level);
  int GetLevel(const char* channel) const;

  struct Impl;

 private:
  CLog();
  ~CLog();
  Impl* impl_;
};

extern "C" {
// Is the channel enabled at the level (in the log object or an installed capture)?
SXL_API int sxl_enabled(const char* channel, int level);
// Writes one formatted entry when the channel is enabled at the level.
SXL_API void sxl_write(const char* channel, int level, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
SXL_API void sxl_write_v(const char* channel, int level, const char* fmt, va_list ap);
// Sets / reads a channel's level in the log object (no object: nothing / 0).
SXL_API void sxl_set_level(const char* channel, int level);
SXL_API int sxl_get_level(const char* channel);
// Text of the last failed initialisation ("" when none failed).
SXL_API const char* sxl_error_msg(void);
// User parameters 1..9 (1: the logged-in user). Other indexes are ignored.
SXL_API void sxl_set_user_param(int index, const char* text);
SXL_API const char* sxl_get_user_param(int index);
// Writes the decoded text of a log file's bytes to target_path (through a temporary
// file and a rename). 1 on success, 0 on failure. Log files are plain text, so the
// text is the bytes themselves; bytes that are no log file of this library (no entry
// meta text on the first line) are refused with 0.
SXL_API int sxl_decode(const void* data, size_t size, const char* target_path);
// Hex text of a buffer: 16 bytes a line as "XX XX ...", lines joined by "\r\n", no
// line end after the last. Valid until the next call on the same thread.
SXL_API const char* sxl_hex_text(const void* data, size_t size);
// Local date-time text "YYYY-MM-DD HH:MM:SS.mmm". Valid until the next call on the
// same thread.
SXL_API const char* sxl_now_text(void);
}

// Tests the level before formatting.
#define SXL_LOG(channel, level, ...)                                     \
  do {                                                                   \
    if (sxl_enabled((channel), (level))) sxl_write((channel), (level), __VA_ARGS__); \
  } while (0)

namespace sxl {
// One captured entry.
struct Line {
  std::string channel;
  int level;
  std::string text;  // the formatted text as the caller made it (GBK)
};

// Process-wide capture for tests: while an object lives, every entry at or below its
// level (on any channel) is kept in memory, whether or not a log object exists or
// the channel's file level allows it. The newest capture wins; destroying it restores
// the one before.
class SXL_API Capture {
 public:
  explicit Capture(int level = SXL_LEVEL_DEBUG);
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  std::vector<Line> lines() const;
  // Entries whose text contains the given text (and, when channel is given, on it).
  int count(const std::string& text, const char* channel = nullptr) const;
  void clear();

  struct Impl;

 private:
  Impl* impl_;
};
}  // namespace sxl
