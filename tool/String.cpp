/*
 * Stores a byte string either in the object's own m_buffer or in a malloc'd block, with m_pData
 * pointing at whichever holds the text. Assign and Append choose the place by the resulting
 * length; constructors, assigning operators and substring methods go through them. Replace and the
 * formatters build their result in a separate buffer before calling Assign, so arguments pointing
 * into this string stay readable until then. Lengths and positions count bytes; only case folding
 * looks at GBK byte pairs.
 */
#include "String.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <plat/textconv.h>

namespace TOOL {

namespace {

const int kFormatStart = 512;
const int kFormatLimit = 64 * 1024 * 1024;  // a formatter that keeps failing stops here

unsigned char ascii_lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : c; }
unsigned char ascii_upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? (unsigned char)(c - 32) : c; }

// Applies f to every single-byte character; a lead byte and its trail byte are skipped.
template <class F>
void map_single_bytes(char* p, F f) {
  for (; *p; ++p) {
    unsigned char c = (unsigned char)*p;
    if (plat::is_gbk_lead(c)) {
      // A lead byte right before the terminator has no trail byte; skipping two bytes here would
      // carry p past the NUL.
      if (!p[1]) break;
      ++p;
      continue;
    }
    *p = (char)f(c);
  }
}

std::string wide_to_ansi(const WCHAR* text) {
  int wlen = 0;
  while (text[wlen]) ++wlen;
  // Code page 936 takes at most two bytes per UTF-16 unit, and the extra byte keeps the buffer
  // non-empty for an empty text. wlen leaves out the terminator, so n counts text bytes alone: one
  // ASCII letter and one Chinese character get 5 bytes of room and give n = 3.
  std::string out((size_t)wlen * 2 + 1, '\0');
  int n = WideCharToMultiByte(936, 0, text, wlen, out.data(), (int)out.size(), nullptr, nullptr);
  out.resize(n > 0 ? (size_t)n : 0);
  return out;
}

}  // namespace

CString::CString() : m_pData(m_buffer) { m_buffer[0] = '\0'; }
CString::CString(char c) : CString() {
  char t[2] = {c, '\0'};
  Assign(t, 1);
}
CString::CString(const char* text, int length) : CString() { Assign(text, length); }
CString::CString(const CString& other) : CString() { Assign(other.m_pData, -1); }
CString::~CString() { FreeHeap(); }

bool CString::Holds(const char* p) const {
  return p && p >= m_pData && p <= m_pData + std::strlen(m_pData);
}

// Leaves the content of m_buffer alone, so a caller that keeps the string must put a terminated
// text there: Assign and Append do so before this call, Empty after it.
void CString::FreeHeap() {
  if (OnHeap()) std::free(m_pData);
  m_pData = m_buffer;
}

void CString::Assign(const char* text, int length) {
  if (!text) text = "";
  size_t n = length < 0 ? std::strlen(text) : strnlen(text, (size_t)length);
  if (n <= INLINE_MAX) {
    std::memmove(m_buffer, text, n);  // the text may lie in this string's own storage
    m_buffer[n] = '\0';
    // The block may go only now, because text could point into it until the copy was done.
    FreeHeap();
    return;
  }
  // a text inside this string's storage is never longer than the current text
  if (!OnHeap() || std::strlen(m_pData) < n) {
    // No capacity is stored, so the current length stands in for it: after 80 characters replace
    // 100 in a block, a later text of 90 resizes it to 91 bytes.
    char* block = (char*)std::realloc(OnHeap() ? m_pData : nullptr, n + 1);
    if (!block) return;  // out of memory: the string keeps its text
    m_pData = block;
  }
  std::memmove(m_pData, text, n);
  m_pData[n] = '\0';
}

void CString::Append(const char* text) {
  if (!text || !*text) return;
  // Growing may move the block, and copying in place would overwrite the terminator of the source,
  // so the string's own text is duplicated first.
  if (Holds(text)) {
    std::string copy(text);
    Append(copy.c_str());
    return;
  }
  size_t cur = std::strlen(m_pData), add = std::strlen(text), total = cur + add;
  if (total <= INLINE_MAX) {
    // Assign puts texts this short inline, so a heap text of up to 62 characters means a NUL was
    // written into it, as SetAt can do.
    if (OnHeap()) std::memcpy(m_buffer, m_pData, cur);
    std::memcpy(m_buffer + cur, text, add);
    m_buffer[total] = '\0';
    FreeHeap();
    return;
  }
  char* block;
  if (OnHeap()) {
    block = (char*)std::realloc(m_pData, total + 1);
    // A failed realloc leaves the old block valid and m_pData still points to it, so the text is
    // unchanged.
    if (!block) return;
  } else {
    block = (char*)std::malloc(total + 1);
    if (!block) return;
    std::memcpy(block, m_buffer, cur);
  }
  std::memcpy(block + cur, text, add);
  block[total] = '\0';
  m_pData = block;
}

void CString::Empty() {
  FreeHeap();
  m_buffer[0] = '\0';
}

int CString::GetLength() const { return (int)std::strlen(m_pData); }

CString& CString::operator=(const CString& other) {
  if (this != &other) Assign(other.m_pData, -1);
  return *this;
}
CString& CString::operator=(const char* text) {
  Assign(text, -1);
  return *this;
}
CString& CString::operator=(char c) {
  char t[2] = {c, '\0'};
  Assign(t, 1);
  return *this;
}
CString& CString::operator=(const WCHAR* text) {
  if (!text) {
    Empty();
    return *this;
  }
  std::string a = wide_to_ansi(text);
  Assign(a.c_str(), (int)a.size());
  return *this;
}
CString& CString::operator+=(const CString& other) {
  Append(other.m_pData);
  return *this;
}
CString& CString::operator+=(const char* text) {
  Append(text);
  return *this;
}
CString& CString::operator+=(char c) {
  char t[2] = {c, '\0'};
  Append(t);
  return *this;
}
CString& CString::operator+=(const WCHAR* text) {
  if (text) Append(wide_to_ansi(text).c_str());
  return *this;
}
CString CString::operator+(const CString& other) const { return *this + other.m_pData; }
CString CString::operator+(const char* text) const {
  CString r(*this);
  r.Append(text);
  return r;
}

int CString::Compare(const char* text) const {
  int c = std::strcmp(m_pData, text ? text : "");  // strcmp compares as unsigned char
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* text) const {
  const unsigned char* a = (const unsigned char*)m_pData;
  const unsigned char* b = (const unsigned char*)(text ? text : "");
  bool trail = false;  // the previous byte of a was a lead byte: compare this one as it is
  for (;; ++a, ++b) {
    unsigned char x = trail ? *a : ascii_lower(*a), y = trail ? *b : ascii_lower(*b);
    // One trail flag serves both texts, since going on means their bytes were equal and folding
    // leaves lead bytes alone. The result is a byte difference, not just a sign: "a" against "C"
    // gives 97 - 99 = -2.
    if (x != y || !x) return (int)x - (int)y;
    trail = !trail && plat::is_gbk_lead(*a);
  }
}

void CString::MakeUpper() { map_single_bytes(m_pData, ascii_upper); }
void CString::MakeLower() { map_single_bytes(m_pData, ascii_lower); }

CString CString::Left(int count) const {
  // The constructor would read a negative length as the whole text. A count past the end needs no
  // check, as copying stops at the NUL.
  if (count < 0) return CString();
  return CString(m_pData, count);
}

CString CString::Mid(int start, int count) const {
  int len = GetLength();
  if (start < 0 || start >= len) return CString();
  int rest = len - start;
  // For "abcdef", Mid(4, 5) has a rest of 2 and gives "ef".
  return CString(m_pData + start, count < 0 || count > rest ? rest : count);
}

CString CString::Right(int count) const {
  int len = GetLength();
  if (count < 0) return CString();
  if (count >= len) return *this;
  return CString(m_pData + len - count, count);
}

int CString::Find(char c, int start) const {
  int len = GetLength();
  if (start < 0 || (start != 0 && start >= len) || c == '\0') return -1;
  const void* p = std::memchr(m_pData + start, c, (size_t)(len - start));
  return p ? (int)((const char*)p - m_pData) : -1;
}

int CString::Find(const char* text, int start) const {
  if (!text || start < 0 || start > GetLength()) return -1;
  const char* p = std::strstr(m_pData + start, text);
  return p ? (int)(p - m_pData) : -1;
}

int CString::ReverseFind(char c) const {
  // strrchr would report the position of the terminator for this character.
  if (c == '\0') return -1;
  const char* p = std::strrchr(m_pData, c);
  return p ? (int)(p - m_pData) : -1;
}

int CString::Replace(const char* oldText, const char* newText) {
  // An empty oldText would match again and again without moving on. Replacing "aa" by "b" in "aaa"
  // matches at 0, goes on at 2 and adds the remaining "a", so the text becomes "ba" and the result
  // is 1.
  if (!oldText || !*oldText) return 0;
  if (!newText) newText = "";
  size_t oldLen = std::strlen(oldText), newLen = std::strlen(newText);
  std::string text(m_pData), out;
  size_t from = 0, at;
  int count = 0;
  while ((at = text.find(oldText, from, oldLen)) != std::string::npos) {
    out.append(text, from, at - from);
    out.append(newText, newLen);
    from = at + oldLen;  // the search goes on behind the inserted text
    ++count;
  }
  if (!count) return 0;
  out.append(text, from, std::string::npos);
  Assign(out.c_str(), (int)out.size());
  return count;
}

int CString::Format(const char* format, va_list args) {
  if (!format) {
    Empty();
    return 0;
  }
  int size = kFormatStart;
  for (;;) {
    char* buffer = (char*)std::calloc((size_t)size, 1);
    if (!buffer) return -1;
    va_list copy;
    // vsnprintf uses up its va_list, so each round needs a fresh copy of args.
    va_copy(copy, args);
    int n = std::vsnprintf(buffer, (size_t)size, format, copy);
    va_end(copy);
    // With 512 bytes, n = 511 just fits, n = 600 asks for 601 next, and a negative n doubles the
    // size to 1024.
    int next = n < 0 ? size * 2 : (n >= size ? n + 1 : 0);  // -1: too small, size unknown
    if (next == 0) {
      Assign(buffer, n);
      std::free(buffer);
      return n;
    }
    std::free(buffer);
    // The string keeps its old text when the formatter gives up.
    if (next > kFormatLimit) return -1;
    size = next;
  }
}

int CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = Format(format, args);
  va_end(args);
  return n;
}

int CString::SmallFormat(const char* format, ...) {
  char buffer[INLINE_SIZE] = {};
  if (!format) {
    Empty();
    return 0;
  }
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0 || n >= (int)sizeof buffer) {
    // Unlike in Format, a failure changes the text: the first 63 characters stay when it was cut,
    // none when the formatter failed.
    Assign(buffer, n < 0 ? 0 : (int)sizeof buffer - 1);
    return -1;
  }
  Assign(buffer, n);
  return n;
}

}  // namespace TOOL
