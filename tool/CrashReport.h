// The dump name and the report program's argument text of the crash handlers, written
// into fixed buffers so that the filters can build them without allocating.
#pragma once
#include <windows.h>

#include <cstring>
#include <string>

namespace TOOL {

// "YYYYMMDDhhmmssmmm.dmp" (each part zero-padded) into out, which holds 22 bytes.
inline void FormatDumpName(const SYSTEMTIME& st, char* out) {
  const unsigned parts[7] = {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
  const int widths[7] = {4, 2, 2, 2, 2, 2, 3};
  char* p = out;
  for (int i = 0; i < 7; ++i) {
    unsigned v = parts[i];
    for (int k = widths[i] - 1; k >= 0; --k) {
      p[k] = (char)('0' + v % 10);
      v /= 10;
    }
    p += widths[i];
  }
  memcpy(p, ".dmp", 5);
}

// Appends texts to a fixed buffer, always terminated; fails once a text does not fit.
class FixedText {
 public:
  FixedText(char* buf, size_t size) : m_buf(buf), m_size(size) {
    if (size) buf[0] = 0;
  }
  bool Add(const char* text, size_t len) {
    if (!m_ok || m_len + len + 1 > m_size) return m_ok = false;
    memcpy(m_buf + m_len, text, len);
    m_len += len;
    m_buf[m_len] = 0;
    return true;
  }
  bool Add(const char* text) { return Add(text, strlen(text)); }
  size_t Length() const { return m_len; }
  void Cut(size_t len) {
    m_len = len;
    m_buf[len] = 0;
    m_ok = true;
  }

 private:
  char* m_buf;
  size_t m_size, m_len = 0;
  bool m_ok = true;
};

// "name|version|program|<dump folder><dump name>", then "?file" for each extra file, into
// out (size bytes). An extra file that does not fit is left out with those after it; false
// when not even the four parts fit.
template <class Info>
bool BuildReportArguments(const Info& info, const std::string& dump_folder, const std::string& dump_name, char* out,
                          size_t size) {
  FixedText t(out, size);
  bool ok = t.Add(info.strProgramName.data(), info.strProgramName.size()) && t.Add("|") &&
            t.Add(info.strVersion.data(), info.strVersion.size()) && t.Add("|") &&
            t.Add(info.strProgramPath.data(), info.strProgramPath.size()) && t.Add("|") &&
            t.Add(dump_folder.data(), dump_folder.size()) && t.Add(dump_name.data(), dump_name.size());
  if (!ok) return false;
  for (const auto& f : info.lstFiles) {
    size_t keep = t.Length();
    if (!t.Add("?") || !t.Add(f.data(), f.size())) {
      t.Cut(keep);
      break;
    }
  }
  return true;
}

}  // namespace TOOL
