/*
 * Appends time stamps, text, raw bytes and hex dumps to a file. Init only stores the path and Open
 * opens the file, so both must come before the Put calls, which write nothing while no file is
 * open. The hex text is built in memory and needs no file.
 */
#include "Log.h"

#include <cstring>

namespace TOOL {

namespace {
const int kLineBytes = 16;
// Three characters per byte, one more for the gap in the middle, and two blanks before the
// characters.
const int kCharColumn = kLineBytes * 3 + 1 + 2;  // 51
}  // namespace

CLog::CLog() : m_pFile(nullptr) { m_szPath[0] = '\0'; }
CLog::~CLog() { Close(); }

int CLog::Init(const char* path) {
  lstrcpynA(m_szPath, path ? path : "", MAX_PATH);
  return 1;
}

int CLog::Open() {
  // Closes a file that is still open, so that opening again does not leak it.
  Close();
  m_pFile = fopen(m_szPath, "ab");
  return m_pFile ? 1 : 0;
}

void CLog::Close() {
  if (!m_pFile) return;
  fclose(m_pFile);
  m_pFile = nullptr;
}

int CLog::FormatDateTime(const SYSTEMTIME& t, char* buffer, int size) {
  // Numbers are not padded: "[2024/3/7 9:5:2:40]".
  return std::snprintf(buffer, (size_t)size, "[%d/%d/%d %d:%d:%d:%d]", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                       t.wSecond, t.wMilliseconds);
}

void CLog::PutDateTime() {
  if (!m_pFile) return;
  SYSTEMTIME t;
  GetLocalTime(&t);
  char stamp[64];
  int n = FormatDateTime(t, stamp, sizeof stamp);
  if (n > 0) fwrite(stamp, 1, (size_t)n, m_pFile);
}

void CLog::PutText(const char* text) {
  if (m_pFile && text) fwrite(text, 1, std::strlen(text), m_pFile);
}

void CLog::PutData(const void* data, int size) {
  if (m_pFile && data && size > 0) fwrite(data, 1, (size_t)size, m_pFile);
}

void CLog::PutEnter() { PutText("\r\n"); }

void CLog::PutHexText(const void* data, int size) {
  if (!m_pFile) return;
  CString text;
  DataToHexText(data, size, text);
  PutText(text);
  PutEnter();
}

void CLog::Fflush() {
  if (m_pFile) fflush(m_pFile);
}

void CLog::DataToHexText(const void* data, int size, CString& text) {
  if (!data || size <= 0) return;
  const unsigned char* p = (const unsigned char*)data;
  static const char digits[] = "0123456789abcdef";
  for (int line = 0; line < size; line += kLineBytes) {
    int k = size - line < kLineBytes ? size - line : kLineBytes;
    // The 3 extra bytes hold CR, LF and the terminator.
    char row[kCharColumn + kLineBytes + 3];
    int at = 0;
    for (int i = 0; i < k; ++i) {
      row[at++] = digits[p[line + i] >> 4];
      row[at++] = digits[p[line + i] & 15];
      row[at++] = ' ';
      // The middle gap. A row of 3 bytes has no gap, fills 9 columns and is padded to 51, so the
      // characters line up.
      if (i == 7) row[at++] = ' ';
    }
    while (at < kCharColumn) row[at++] = ' ';
    for (int i = 0; i < k; ++i) {
      unsigned char c = p[line + i];
      row[at++] = (c >= 0x20 && c <= 0x7E) ? (char)c : '.';
    }
    // A short last row gets no line end.
    if (k == kLineBytes) {
      row[at++] = '\r';
      row[at++] = '\n';
    }
    row[at] = '\0';
    // Rows are added behind what the text already holds.
    text += row;
  }
}

char* CLog::DataToHexText(const void* data, int size) {
  CString text;
  DataToHexText(data, size, text);
  // No data gives null; otherwise the caller owns the array and releases it with delete[].
  if (text.IsEmpty()) return nullptr;
  int n = text.GetLength();
  char* out = new char[(size_t)n + 1];
  std::memcpy(out, text.GetData(), (size_t)n + 1);
  return out;
}

}  // namespace TOOL
