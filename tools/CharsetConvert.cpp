/*
 * Keeps one text and derives its other encodings through the wide form, which is the hub: going
 * from ANSI to UTF-8 or back first fills the wide field and leaves it there for later calls. Reset
 * stores a copy of the given text in one field, and the getters fill the fields that are still
 * null. The pointers they return belong to the object and die with the next Reset.
 */
#include "CharsetConvert.h"

#include <cstdlib>
#include <cstring>

namespace ZYNS {

namespace {

// Converts in two passes, the first only measuring. With len -1 the text "AB" gives 3, its
// terminator included; with len 2 it gives 2, and the spare byte ends the text. The output pointer
// is overwritten without being freed, so it must not own a block on entry.
int wide_to_multi(UINT cp, const WCHAR* src, char*& out, int len) {
  out = nullptr;
  if (!src) return 0;
  int need = WideCharToMultiByte(cp, 0, src, len, nullptr, 0, nullptr, nullptr);
  if (need <= 0) return 0;
  // one spare zero so that a counted conversion is terminated as well
  char* buf = static_cast<char*>(calloc((size_t)need + 1, 1));
  if (!buf) return 0;
  int n = WideCharToMultiByte(cp, 0, src, len, buf, need, nullptr, nullptr);
  // The output is still null here, so a caller cannot pick up a half-filled block.
  if (n <= 0) {
    free(buf);
    return 0;
  }
  out = buf;
  return n;
}

// The mirror of wide_to_multi: len counts bytes, while the result counts wide characters.
int multi_to_wide(UINT cp, const char* src, WCHAR*& out, int len) {
  out = nullptr;
  if (!src) return 0;
  int need = MultiByteToWideChar(cp, 0, src, len, nullptr, 0);
  if (need <= 0) return 0;
  WCHAR* buf = static_cast<WCHAR*>(calloc((size_t)need + 1, sizeof(WCHAR)));
  if (!buf) return 0;
  int n = MultiByteToWideChar(cp, 0, src, len, buf, need);
  if (n <= 0) {
    free(buf);
    return 0;
  }
  out = buf;
  return n;
}

// The source must not be null; the terminator is copied with the text.
char* dup_narrow(const char* s) {
  size_t n = strlen(s) + 1;
  char* p = static_cast<char*>(malloc(n));
  if (p) memcpy(p, s, n);
  return p;
}

WCHAR* dup_wide(const WCHAR* s) {
  size_t n = 0;
  while (s[n]) n++;
  WCHAR* p = static_cast<WCHAR*>(malloc((n + 1) * sizeof(WCHAR)));
  if (p) memcpy(p, s, (n + 1) * sizeof(WCHAR));
  return p;
}

}  // namespace

CCharsetConvert::CCharsetConvert() : m_pUnicode(nullptr), m_pUtf8(nullptr), m_pAnsi(nullptr) {}

// Delegating to the default constructor nulls the three fields first, which Reset needs because it
// frees them.
CCharsetConvert::CCharsetConvert(const char* text, TYPE type) : CCharsetConvert() { Reset(text, type); }

CCharsetConvert::CCharsetConvert(const WCHAR* text, TYPE type) : CCharsetConvert() { Reset(text, type); }

CCharsetConvert::~CCharsetConvert() { FreeAll(); }

void CCharsetConvert::FreeAll() {
  free(m_pUnicode);
  free(m_pUtf8);
  free(m_pAnsi);
  m_pUnicode = nullptr;
  m_pUtf8 = nullptr;
  m_pAnsi = nullptr;
}

// The old forms are freed before the text is copied, so the text must not be a pointer obtained
// from this same object.
void CCharsetConvert::Reset(const char* text, TYPE type) {
  FreeAll();
  if (!text) return;
  if (type == TYPE_ANSI)
    m_pAnsi = dup_narrow(text);
  else if (type == TYPE_UTF8)
    m_pUtf8 = dup_narrow(text);
}

void CCharsetConvert::Reset(const WCHAR* text, TYPE) {
  FreeAll();
  if (text) m_pUnicode = dup_wide(text);
}

// Starting from UTF-8 this takes two conversions, by way of the wide form. A failed one leaves its
// field null, so the next call tries again.
const char* CCharsetConvert::Ansi() {
  if (!m_pAnsi) {
    if (!m_pUnicode && m_pUtf8) Utf8ToUnicode(m_pUtf8, m_pUnicode, -1);
    if (m_pUnicode) UnicodeToAnsi(m_pUnicode, m_pAnsi, -1);
  }
  return m_pAnsi;
}

const WCHAR* CCharsetConvert::Unicode() {
  if (!m_pUnicode) {
    if (m_pAnsi)
      AnsiToUnicode(m_pAnsi, m_pUnicode, -1);
    else if (m_pUtf8)
      Utf8ToUnicode(m_pUtf8, m_pUnicode, -1);
  }
  return m_pUnicode;
}

const char* CCharsetConvert::Utf8() {
  if (!m_pUtf8) {
    if (!m_pUnicode && m_pAnsi) AnsiToUnicode(m_pAnsi, m_pUnicode, -1);
    if (m_pUnicode) UnicodeToUtf8(m_pUnicode, m_pUtf8, -1);
  }
  return m_pUtf8;
}

void CCharsetConvert::Test() {
  CCharsetConvert a("中文ABC", TYPE_ANSI);
  a.Utf8();
  a.Unicode();
  CCharsetConvert u(a.Utf8() ? a.Utf8() : "", TYPE_UTF8);
  u.Ansi();
}

int CCharsetConvert::UnicodeToUtf8(const WCHAR* src, char*& out, int len) {
  return wide_to_multi(CP_UTF8, src, out, len);
}

int CCharsetConvert::Utf8ToUnicode(const char* src, WCHAR*& out, int len) {
  return multi_to_wide(CP_UTF8, src, out, len);
}

int CCharsetConvert::UnicodeToAnsi(const WCHAR* src, char*& out, int len) {
  return wide_to_multi(CP_ACP, src, out, len);
}

int CCharsetConvert::AnsiToUnicode(const char* src, WCHAR*& out, int len) {
  return multi_to_wide(CP_ACP, src, out, len);
}

#ifdef ZY_TOOL_COPY
// The output comes first here, unlike in UnicodeToMultiByte, where the source does.
int MultiByteToUnicode(WCHAR*& out, const char* src, int len, UINT codePage) {
  return multi_to_wide(codePage, src, out, len);
}
int UnicodeToMultiByte(const WCHAR* src, char*& out, int len, UINT codePage) {
  return wide_to_multi(codePage, src, out, len);
}
int AnsiToUnicode(const char* src, WCHAR*& out, int len) { return MultiByteToUnicode(out, src, len, CP_ACP); }
int Utf8ToUnicode(const char* src, WCHAR*& out, int len) { return MultiByteToUnicode(out, src, len, CP_UTF8); }
int UnicodeToAnsi(const WCHAR* src, char*& out, int len) { return UnicodeToMultiByte(src, out, len, CP_ACP); }
int UnicodeToUtf8(const WCHAR* src, char*& out, int len) { return UnicodeToMultiByte(src, out, len, CP_UTF8); }
#endif

}  // namespace ZYNS
