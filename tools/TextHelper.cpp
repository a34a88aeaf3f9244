/*
 * Converts between numbers, sizes, rectangles, bytes and GBK text, and searches, replaces and
 * URL-encodes such text. Integer parsing runs in two steps: parse_integer yields a sign and a
 * magnitude, and to_long or StringToUInt brings them into 32 bits. The size and rectangle readers
 * split their input with GetForamtString. Replacing and URL encoding step over a two-byte
 * character as a unit, because its second byte can equal an ASCII character. State between calls
 * lies with the caller, as in the cache of the long Replace overload.
 */
#include "TextHelper.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "CharsetConvert.h"
#include "GbkText.h"
#include "URLCode.h"

namespace ZYNS {

namespace {

// strtol/strtoul of a 32-bit C run time: the sign and digits after blanks, saturated.
struct Parsed {
  bool neg;
  bool overflow;
  uint64_t mag;
};

Parsed parse_integer(const char* s, int base) {
  Parsed r{false, false, 0};
  if (!s) return r;
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) s++;
  if (*s == '+' || *s == '-') r.neg = (*s++ == '-');
  // The prefix is skipped only before a hex digit, so "0x1F" gives 31, while "0xg" stops at the x
  // and gives 0.
  if (base == 16 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && isxdigit((unsigned char)s[2])) s += 2;
  for (;; s++) {
    int d;
    unsigned char c = (unsigned char)*s;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      break;
    if (d >= base) break;
    // Once past 32 bits mag is no longer updated, so the 64-bit product cannot wrap however many
    // digits follow.
    if (!r.overflow) {
      r.mag = r.mag * (uint64_t)base + (uint64_t)d;
      if (r.mag > 0xFFFFFFFFull) r.overflow = true;
    }
  }
  return r;
}

LONG to_long(const Parsed& p) {
  // The negative limit is one larger than the positive: -2147483648 is still exact, -2147483649 is
  // clamped to it.
  if (p.neg) return (p.overflow || p.mag > 0x80000000ull) ? INT32_MIN : (LONG)(0 - (int64_t)p.mag);
  return (p.overflow || p.mag > 0x7FFFFFFFull) ? INT32_MAX : (LONG)p.mag;
}

std::string format_decimals(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  char fmt[32];
  snprintf(fmt, sizeof fmt, "%%.%df", decimals);
  int n = snprintf(nullptr, 0, fmt, value);
  if (n < 0) return std::string();
  std::string s((size_t)n + 1, '\0');
  snprintf(&s[0], s.size(), fmt, value);
  s.resize((size_t)n);
  return s;
}

inline unsigned char lower_ascii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : c; }

// strncmp or _strnicmp over n bytes: equal up to n bytes or up to a common terminator
bool same_prefix(const char* a, const char* b, size_t n, bool caseSensitive) {
  for (size_t i = 0; i < n; i++) {
    unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (!caseSensitive) {
      x = lower_ascii(x);
      y = lower_ascii(y);
    }
    if (x != y) return false;
    if (x == 0) return true;
  }
  return true;
}

}  // namespace

LONG StringToInt(const char* text) { return to_long(parse_integer(text, 10)); }

// A minus sign wraps as in strtoul: "-1" gives 4294967295. A magnitude over 32 bits gives
// 4294967295 with either sign.
ULONG StringToUInt(const char* text) {
  Parsed p = parse_integer(text, 10);
  if (p.overflow) return 0xFFFFFFFFu;
  return p.neg ? (ULONG)(0u - (uint32_t)p.mag) : (ULONG)p.mag;
}

// Passes through the signed clamp, so "FFFFFFFF" gives 0x7FFFFFFF.
ULONG StringToHex(const char* text) { return (ULONG)to_long(parse_integer(text, 16)); }

double StringToDouble(const char* text) { return text ? strtod(text, nullptr) : 0.0; }

CString IntString(ULONG value) {
  CString s;
  s.Format("%ld", (long)(LONG)value);
  return s;
}

CString HexString(ULONG value) {
  CString s;
  s.Format("0x%X", (unsigned)value);
  return s;
}

CString FloatToString(double value, int decimals) { return CString(format_decimals(value, decimals).c_str()); }

int FloatToString(double value, char* buffer, int size, WORD decimals) {
  if (!buffer || size <= 0) return -1;
  std::string s = format_decimals(value, decimals);
  if ((int)s.size() >= size) {
    buffer[0] = '\0';
    return -1;
  }
  memcpy(buffer, s.c_str(), s.size() + 1);
  return (int)s.size();
}

int FloatToInt(double value) {
  if (value > 0) return (int)(value + 0.5);
  if (value < 0) return (int)(value - 0.5);
  return 0;
}

int FloatToInt(float value) { return FloatToInt((double)value); }

CString FormatPercentString(double value) {
  CString s;
  s.Format("%.2f%%", value * 100);
  return s;
}

std::string FormatSIZEToStr(const SIZE& size) {
  char buf[32];
  snprintf(buf, sizeof buf, "%d,%d", (int)size.cx, (int)size.cy);
  return buf;
}

std::string FormatRectToStr(const RECT& rect) {
  char buf[64];
  snprintf(buf, sizeof buf, "%d,%d,%d,%d", (int)rect.left, (int)rect.top, (int)rect.right, (int)rect.bottom);
  return buf;
}

CSize FormatStrToSIZE(const char* text) {
  std::vector<CString> v;
  if (text && GetForamtString(",", CString(text), v) == 2) return CSize(atoi(v[0]), atoi(v[1]));
  return CSize(0, 0);
}

CRect FormatStrToRect(const char* text) {
  std::vector<CString> v;
  if (text && GetForamtString(",", CString(text), v) == 4)
    return CRect(atoi(v[0]), atoi(v[1]), atoi(v[2]), atoi(v[3]));
  return CRect(0, 0, 0, 0);
}

void TrimString(CString& text) { text.Trim(); }

// Each byte is followed by a blank. Byte 0xAB shows as "ab " in base 16 and, read as signed, "-85
// " in base 10; another base gives an empty string.
CString data_to_show_string(const char* data, ULONG length, int base) {
  std::string s;
  if (data && (base == 16 || base == 10)) {
    s.reserve((size_t)length * 3);
    char buf[8];
    for (ULONG i = 0; i < length; i++) {
      if (base == 16)
        snprintf(buf, sizeof buf, "%02x ", (unsigned)(unsigned char)data[i]);
      else
        snprintf(buf, sizeof buf, "%d ", (int)(signed char)data[i]);
      s += buf;
    }
  }
  return CString(s.c_str(), (int)s.size());
}

// Appends to pieces and returns its full size, so callers that test the count start with an empty
// vector. "a,,b" split at commas gives three pieces with an empty one in the middle; "1,2," gives
// two, because nothing is added after a separator that ends the text.
int GetForamtString(const char* separator, const CString& text, std::vector<CString>& pieces) {
  if (!separator || !*separator || text.IsEmpty()) return 0;
  const char* s = text.GetString();
  size_t n = (size_t)text.GetLength(), m = strlen(separator);
  size_t start = 0, known = 0;
  for (;;) {
    size_t p = gbk::find(s, n, separator, m, start, known);
    if (p == (size_t)-1) break;
    pieces.emplace_back(s + start, (int)(p - start));
    start = p + m;
    known = p;
  }
  if (start < n) pieces.emplace_back(s + start, (int)(n - start));
  return (int)pieces.size();
}

unsigned string_find(const char* data, unsigned dataLen, const char* pattern, unsigned patternLen, unsigned start,
                     int charAware) {
  const unsigned none = (unsigned)-1;
  if (!data || !pattern || start >= dataLen || dataLen - start < patternLen) return none;
  unsigned last = dataLen - patternLen;
  for (unsigned i = start; i <= last;) {
    if (same_prefix(data + i, pattern, patternLen, true)) return i;
    // a lead byte and the byte after it are one character
    i += (charAware && gbk::is_lead(data[i]) && i + 1 < dataLen) ? 2 : 1;
  }
  return none;
}

bool is_china_byte(char c) { return gbk::is_lead(c); }

bool is_china_byte(WCHAR c) { return c >= 256; }

bool is_china_byte(wchar_t c) { return (uint32_t)c >= 256; }

bool is_china_string(const char* data, unsigned length) {
  if (!data || length < 2) return false;
  for (unsigned i = 0; i < length; i++) {
    if (gbk::is_lead(data[i])) return i + 1 < length && gbk::is_lead(data[i + 1]);
  }
  return false;
}

void Replace(char* text, char from, char to) {
  if (!text) return;
  for (size_t i = 0; text[i]; i++) {
    // Worked out before the write, which may change the lead byte itself. A lead byte right before
    // the terminator is not counted, so i cannot step over the end.
    bool lead = gbk::is_lead(text[i]) && text[i + 1];
    if (text[i] == from) text[i] = to;
    if (lead) i++;  // the trail byte is part of the character
  }
}

// Works in two calls. The first, with cache null, builds the result there and sets length; the
// caller then provides out with at least length bytes and calls again with the same cache and
// length, which copies the bytes, frees cache and resets it. No terminator is copied. If out is
// null while cache is set, cache is kept; if malloc fails, length is 0.
void Replace(const char* pattern, const char* replacement, const char* source, char*& out, char*& cache,
             unsigned& length, int caseSensitive) {
  if (cache) {
    if (!out) return;
    memcpy(out, cache, length);
    free(cache);
    cache = nullptr;
    return;
  }
  std::string r;
  if (source) {
    size_t n = strlen(source);
    size_t m = pattern ? strlen(pattern) : 0;
    const char* rep = replacement ? replacement : "";
    for (size_t i = 0; i < n;) {
      if (m && n - i >= m && same_prefix(source + i, pattern, m, caseSensitive != 0)) {
        r += rep;
        i += m;
        continue;
      }
      size_t len = gbk::char_len(source, n, i);
      r.append(source + i, len);
      i += len;
    }
  }
  cache = static_cast<char*>(malloc(r.size() + 1));
  if (!cache) {
    length = 0;
    return;
  }
  memcpy(cache, r.c_str(), r.size() + 1);
  length = (unsigned)r.size();
}

// Bytes that are not lead bytes pass unchanged, so separators such as / and ? keep their meaning
// in the URL.
void ChinaToUrlA(const char* text, std::string& out) {
  out.clear();
  if (!text) return;
  CURLCode code(true);
  for (const char* p = text; *p;) {
    if (gbk::is_lead(*p)) {
      char pair[3] = {p[0], p[1], 0};
      p += p[1] ? 2 : 1;
      CCharsetConvert conv(pair, CCharsetConvert::TYPE_ANSI);
      const char* utf8 = conv.Utf8();
      if (utf8) out += code.Encode(utf8);
    } else {
      out += *p++;
    }
  }
}

void ChinaToUrlW(const WCHAR* text, std::u16string& out) {
  out.clear();
  if (!text) return;
  CURLCode code(true);
  for (const WCHAR* p = text; *p; p++) {
    if (*p >= 256) {
      // a surrogate pair is one character
      WCHAR one[3] = {p[0], 0, 0};
      // Reading p[1] meets at worst the terminator; ++p takes the low half so that the loop does
      // not see it again.
      if (p[0] >= 0xD800 && p[0] <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) one[1] = *++p;
      CCharsetConvert conv(one, CCharsetConvert::TYPE_UNICODE);
      const char* utf8 = conv.Utf8();
      if (!utf8) continue;
      for (char c : code.Encode(utf8)) out += (char16_t)(unsigned char)c;
    } else {
      out += *p;
    }
  }
}

// A length of 0 means measure source, and null or empty text then gives nullptr. With a length, a
// null source gives a zeroed buffer; "abc" with length 10 gives 11 bytes, three copied and the
// rest zero. Release the result with FreeTSTR, since it comes from new[].
char* AllocTSTR(const char* source, unsigned length) {
  if (length == 0) {
    if (!source || !*source) return nullptr;
    length = (unsigned)strlen(source);
  }
  char* p = new (std::nothrow) char[(size_t)length + 1]();
  if (p && source) memcpy(p, source, strnlen(source, length));  // never past the source's end
  return p;
}

void FreeTSTR(char*& buffer) {
  if (!buffer) return;
  delete[] buffer;
  buffer = nullptr;
}

}  // namespace ZYNS
