// Update.log: time-stamped lines with a level word, started afresh at 5 MiB.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace upd {
// Level texts: an opening bracket, four blanks, the word, a closing bracket.
extern const char* const LOG_NORMAL;   // "[    正常]"
extern const char* const LOG_SUCCESS;  // "[    成功]"
extern const char* const LOG_FAIL;     // "[    失败]"
extern const char* const LOG_ABNORMAL; // "[    异常]"
}  // namespace upd

class CLogs {
 public:
  static constexpr int kSizeLimit = 5 * 1024 * 1024;

  CLogs();
  virtual ~CLogs();
  CLogs(const CLogs&) = delete;
  CLogs& operator=(const CLogs&) = delete;

  // Opens the file for appending (created when missing); fails when one is open already.
  bool Open(const char* path);
  virtual bool Write(const char* level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  bool WriteV(const char* level, const char* format, va_list ap);
  void Close();
  bool IsOpen() const;
  void SetSizeLimit(int bytes) { m_nSizeLimit = bytes; }  // for tests of the fresh start

  // "[YYYY-MM-DD hh:mm:ss]" of a local time.
  static std::string TimeText(const struct tm& t);

 private:
  FILE* m_pFile;
  int m_nSizeLimit;
  std::string m_strPath;
  mutable std::recursive_mutex m_lock;
};
