/*
 * Appends formatted lines to one log file under a mutex, so that several threads can share the
 * object. Open sets the path and Write passes its arguments to WriteV, which first replaces a file
 * that has reached the size limit and then builds and flushes one whole line.
 */
#include "Logs.h"

#include <ctime>
#include <vector>

#include "UpdFile.h"

namespace upd {
const char* const LOG_NORMAL = "[    正常]";
const char* const LOG_SUCCESS = "[    成功]";
const char* const LOG_FAIL = "[    失败]";
const char* const LOG_ABNORMAL = "[    异常]";
}  // namespace upd

CLogs::CLogs() : m_pFile(nullptr), m_nSizeLimit(kSizeLimit) {}

CLogs::~CLogs() { Close(); }

bool CLogs::Open(const char* path) {
  std::lock_guard<std::recursive_mutex> lk(m_lock);
  if (m_pFile || !path || !*path) return false;
  m_pFile = upd::OpenFile(path, "a");
  if (!m_pFile) return false;
  m_strPath = path;
  // Resets the limit, so SetSizeLimit has an effect only when called after Open.
  m_nSizeLimit = kSizeLimit;
  return true;
}

void CLogs::Close() {
  std::lock_guard<std::recursive_mutex> lk(m_lock);
  if (m_pFile) std::fclose(m_pFile);
  m_pFile = nullptr;
  m_strPath.clear();
}

bool CLogs::IsOpen() const {
  std::lock_guard<std::recursive_mutex> lk(m_lock);
  return m_pFile != nullptr;
}

std::string CLogs::TimeText(const struct tm& t) {
  char a[32], b[32];
  std::snprintf(a, sizeof a, "[%4d-%2d-%2d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  std::snprintf(b, sizeof b, "%2d:%2d:%2d]", t.tm_hour, t.tm_min, t.tm_sec);
  // The fields are padded with blanks, which become zeros here: 9, 5 and 2 print as " 9: 5: 2]"
  // and end as "09:05:02]".
  for (char* p : {a, b})
    for (; *p; ++p)
      if (*p == ' ') *p = '0';
  return std::string(a) + " " + b;
}

bool CLogs::Write(const char* level, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  bool ok = WriteV(level, format, ap);
  va_end(ap);
  return ok;
}

bool CLogs::WriteV(const char* level, const char* format, va_list ap) {
  std::lock_guard<std::recursive_mutex> lk(m_lock);
  long size = 0;
  if (m_pFile && std::fseek(m_pFile, 0, SEEK_END) == 0) {
    size = std::ftell(m_pFile);
    if (size < 0) size = 0;
  }
  // Tested before the write, so the file may pass the limit by one line. If removing or reopening
  // fails, m_pFile stays null and later writes return false until Open succeeds.
  if (size >= m_nSizeLimit) {
    std::fclose(m_pFile);
    m_pFile = nullptr;
    if (!upd::RemoveFile(m_strPath.c_str())) return false;
    m_pFile = upd::OpenFile(m_strPath.c_str(), "a");
    if (!m_pFile) return false;
  }
  time_t now = std::time(nullptr);
  struct tm lt;
  localtime_r(&now, &lt);
  va_list cp;
  // Measuring uses up an argument list, so it works on a copy and leaves ap for the real
  // formatting.
  va_copy(cp, ap);
  int n = std::vsnprintf(nullptr, 0, format ? format : "", cp);
  va_end(cp);
  if (n < 0) return false;
  std::vector<char> msg((size_t)n + 1);
  std::vsnprintf(msg.data(), msg.size(), format ? format : "", ap);
  std::string line = TimeText(lt) + " " + (level ? level : "") + " " + std::string(msg.data(), (size_t)n) + "\r\n";
  if (!m_pFile) return false;
  if (std::fwrite(line.data(), 1, line.size(), m_pFile) != line.size()) return false;
  std::fflush(m_pFile);
  return true;
}
