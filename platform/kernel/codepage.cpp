// Code page 936 (GBK) and UTF-8 conversions with the Windows argument and size rules.
// GBK goes through two tables built once from iconv's CP936, completed with Windows'
// mappings that iconv lacks (0xFF and the user-defined areas in the Private Use Area).
#include <iconv.h>

#include <climits>
#include <cstring>
#include <mutex>

#include <windows.h>
#include "plat/textconv.h"

namespace {

constexpr int kLeads = 0xFE - 0x81 + 1;  // 0x81..0xFE
constexpr int kTrails = 0xFE - 0x40 + 1;  // 0x40..0xFE (0x7F never maps)

struct GbkTables {
  uint16_t to_unicode[kLeads][kTrails];  // 0: no character
  uint16_t to_gbk[65536];                // 0: no character (except U+0000)
};

GbkTables* g_tables = nullptr;
std::once_flag g_once;

void add_pair(GbkTables& t, int lead, int trail, uint16_t u) {
  t.to_unicode[lead - 0x81][trail - 0x40] = u;
  if (!t.to_gbk[u]) t.to_gbk[u] = (uint16_t)(lead << 8 | trail);
}

void build() {
  auto* t = new GbkTables();
  for (int b = 0; b < 0x80; ++b) t->to_gbk[b] = (uint16_t)b;
  t->to_gbk[0x20AC] = 0x80;  // euro sign, single byte
  t->to_gbk[0xF8F5] = 0xFF;
  iconv_t cd = iconv_open("UTF-16LE", "CP936");
  if (cd != (iconv_t)-1) {
    for (int lead = 0x81; lead <= 0xFE; ++lead)
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        char in[2] = {(char)lead, (char)trail};
        unsigned char out[8];
        char* ip = in;
        char* op = (char*)out;
        size_t il = 2, ol = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &ip, &il, &op, &ol) == (size_t)-1 || il != 0 || sizeof out - ol != 2) continue;
        uint16_t u = (uint16_t)(out[0] | out[1] << 8);
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        add_pair(*t, lead, trail, u);
      }
    iconv_close(cd);
  }
  // user-defined areas: AAA1-AFFE, F8A1-FEFE, A140-A7A0, in that order from U+E000
  uint16_t pua = 0xE000;
  auto area = [&](int lead0, int lead1, int trail0, int trail1) {
    for (int lead = lead0; lead <= lead1; ++lead)
      for (int trail = trail0; trail <= trail1; ++trail) {
        if (trail == 0x7F) continue;
        if (!t->to_unicode[lead - 0x81][trail - 0x40]) add_pair(*t, lead, trail, pua);
        ++pua;
      }
  };
  area(0xAA, 0xAF, 0xA1, 0xFE);
  area(0xF8, 0xFE, 0xA1, 0xFE);
  area(0xA1, 0xA7, 0x40, 0xA0);
  g_tables = t;
}

const GbkTables& tables() {
  std::call_once(g_once, build);
  return *g_tables;
}

bool is_gbk_cp(UINT cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == CP_MACCP || cp == CP_THREAD_ACP || cp == 936; }

// Output sink: counts when there is no buffer, else stops with overflow at its end.
template <class T>
struct Sink {
  T* buf;
  int cap;
  int n = 0;
  bool overflow = false;
  void put(T v) {
    if (buf) {
      if (n >= cap) {
        overflow = true;
        return;
      }
      buf[n] = v;
    }
    ++n;
  }
};

constexpr char16_t kReplacement = 0xFFFD;

// One UTF-8 sequence at p (n bytes left): the code point, or -1 for an invalid
// sequence, whose length in *used is that of the maximal invalid prefix (at least 1).
int32_t utf8_decode(const unsigned char* p, size_t n, size_t* used) {
  unsigned char c = p[0];
  *used = 1;
  if (c < 0x80) return c;
  int len;
  int32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  for (int i = 1; i < len; ++i) {
    if ((size_t)i >= n) return -1;
    unsigned char b = p[i];
    if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return -1;
    cp = cp << 6 | (b & 0x3F);
    *used = i + 1;
  }
  return cp;
}

int fail(DWORD code) {
  SetLastError(code);
  return 0;
}

}  // namespace

int MultiByteToWideChar(UINT cp, DWORD flags, LPCSTR mb, int mb_len, LPWSTR wide, int wide_len) {
  if (!mb || mb_len == 0 || wide_len < 0 || (wide_len > 0 && !wide) ||
      (wide_len > 0 && (const void*)mb == (const void*)wide))
    return fail(ERROR_INVALID_PARAMETER);
  const bool utf8 = cp == CP_UTF8;
  if (!utf8 && !is_gbk_cp(cp)) return fail(ERROR_INVALID_PARAMETER);
  if (utf8 ? (flags & ~(DWORD)MB_ERR_INVALID_CHARS) != 0
           : (flags & ~(DWORD)(MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS)) != 0 ||
                 (flags & (MB_PRECOMPOSED | MB_COMPOSITE)) == (MB_PRECOMPOSED | MB_COMPOSITE))
    return fail(ERROR_INVALID_FLAGS);
  const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
  size_t n = mb_len < 0 ? strlen(mb) + 1 : (size_t)mb_len;
  const unsigned char* p = (const unsigned char*)mb;
  Sink<WCHAR> out{wide_len ? wide : nullptr, wide_len};  // size 0: count only
  if (utf8) {
    for (size_t i = 0; i < n && !out.overflow;) {
      size_t used;
      int32_t c = utf8_decode(p + i, n - i, &used);
      i += used;
      if (c < 0) {
        if (strict) return fail(ERROR_NO_UNICODE_TRANSLATION);
        out.put(kReplacement);
      } else if (c >= 0x10000) {
        c -= 0x10000;
        out.put((WCHAR)(0xD800 + (c >> 10)));
        out.put((WCHAR)(0xDC00 + (c & 0x3FF)));
      } else {
        out.put((WCHAR)c);
      }
    }
  } else {
    const GbkTables& t = tables();
    for (size_t i = 0; i < n && !out.overflow;) {
      unsigned char b = p[i];
      if (b < 0x80) {
        out.put(b);
        ++i;
      } else if (b == 0x80) {
        out.put(0x20AC);
        ++i;
      } else if (b == 0xFF) {
        out.put(0xF8F5);
        ++i;
      } else if (i + 1 < n && p[i + 1] >= 0x40 && p[i + 1] <= 0xFE && p[i + 1] != 0x7F) {
        uint16_t u = t.to_unicode[b - 0x81][p[i + 1] - 0x40];
        if (!u && strict) return fail(ERROR_NO_UNICODE_TRANSLATION);
        out.put(u ? u : u'?');
        i += 2;
      } else {  // a lead byte without a trail byte
        if (strict) return fail(ERROR_NO_UNICODE_TRANSLATION);
        out.put(u'?');
        ++i;
      }
    }
  }
  if (out.overflow) return fail(ERROR_INSUFFICIENT_BUFFER);
  return out.n;
}

int WideCharToMultiByte(UINT cp, DWORD flags, LPCWSTR wide, int wide_len, LPSTR mb, int mb_len, LPCSTR default_char,
                        LPBOOL used_default_char) {
  if (!wide || wide_len == 0 || mb_len < 0 || (mb_len > 0 && !mb) ||
      (mb_len > 0 && (const void*)mb == (const void*)wide))
    return fail(ERROR_INVALID_PARAMETER);
  const bool utf8 = cp == CP_UTF8;
  if (!utf8 && !is_gbk_cp(cp)) return fail(ERROR_INVALID_PARAMETER);
  if (utf8) {
    if (default_char || used_default_char) return fail(ERROR_INVALID_PARAMETER);
    if (flags & ~(DWORD)WC_ERR_INVALID_CHARS) return fail(ERROR_INVALID_FLAGS);
  } else if (flags & ~(DWORD)(WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR |
                              WC_NO_BEST_FIT_CHARS)) {
    return fail(ERROR_INVALID_FLAGS);
  }
  size_t n = 0;
  if (wide_len < 0) {
    while (wide[n]) ++n;
    ++n;
  } else {
    n = (size_t)wide_len;
  }
  Sink<char> out{mb_len ? mb : nullptr, mb_len};
  if (utf8) {
    const bool strict = (flags & WC_ERR_INVALID_CHARS) != 0;
    for (size_t i = 0; i < n && !out.overflow; ++i) {
      uint32_t c = wide[i];
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
        ++i;
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        if (strict) return fail(ERROR_NO_UNICODE_TRANSLATION);
        c = kReplacement;
      }
      if (c < 0x80) {
        out.put((char)c);
      } else if (c < 0x800) {
        out.put((char)(0xC0 | c >> 6));
        out.put((char)(0x80 | (c & 0x3F)));
      } else if (c < 0x10000) {
        out.put((char)(0xE0 | c >> 12));
        out.put((char)(0x80 | ((c >> 6) & 0x3F)));
        out.put((char)(0x80 | (c & 0x3F)));
      } else {
        out.put((char)(0xF0 | c >> 18));
        out.put((char)(0x80 | ((c >> 12) & 0x3F)));
        out.put((char)(0x80 | ((c >> 6) & 0x3F)));
        out.put((char)(0x80 | (c & 0x3F)));
      }
    }
  } else {
    const GbkTables& t = tables();
    const char* dflt = default_char && *default_char ? default_char : "?";
    size_t dflt_len = (plat::is_gbk_lead((unsigned char)dflt[0]) && dflt[1]) ? 2 : 1;
    BOOL used = FALSE;
    for (size_t i = 0; i < n && !out.overflow; ++i) {
      char16_t c = wide[i];
      uint16_t g = c < 0x80 ? c : (c >= 0xD800 && c <= 0xDFFF) ? 0 : t.to_gbk[c];
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
        ++i;  // a pair outside the code page is one default character
      if (c != 0 && g == 0) {
        used = TRUE;
        for (size_t k = 0; k < dflt_len; ++k) out.put(dflt[k]);
      } else if (g > 0xFF) {
        out.put((char)(g >> 8));
        out.put((char)(g & 0xFF));
      } else {
        out.put((char)g);
      }
    }
    if (used_default_char) *used_default_char = used;
  }
  if (out.overflow) return fail(ERROR_INSUFFICIENT_BUFFER);
  return out.n;
}

namespace plat {
std::u16string mb_to_utf16(std::string_view s, UINT cp) {
  std::u16string out;
  if (s.empty() || s.size() > (size_t)INT_MAX) return out;
  out.resize(s.size());  // never more units than bytes
  int n = MultiByteToWideChar(cp, 0, s.data(), (int)s.size(), out.data(), (int)out.size());
  out.resize(n > 0 ? (size_t)n : 0);
  return out;
}
std::string utf16_to_mb(std::u16string_view s, UINT cp) {
  std::string out;
  if (s.empty() || s.size() > (size_t)INT_MAX / 3) return out;
  out.resize(s.size() * 3);
  int n = WideCharToMultiByte(cp, 0, s.data(), (int)s.size(), out.data(), (int)out.size(), nullptr, nullptr);
  out.resize(n > 0 ? (size_t)n : 0);
  return out;
}
}  // namespace plat

UINT GetACP() { return 936; }
UINT GetOEMCP() { return 936; }
BOOL IsValidCodePage(UINT cp) { return cp == 936 || cp == CP_UTF8; }

BOOL GetCPInfo(UINT cp, LPCPINFO info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  memset(info, 0, sizeof *info);
  info->DefaultChar[0] = '?';
  if (cp == CP_UTF8) {
    info->MaxCharSize = 4;
    return TRUE;
  }
  if (!is_gbk_cp(cp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->MaxCharSize = 2;
  info->LeadByte[0] = 0x81;
  info->LeadByte[1] = 0xFE;
  return TRUE;
}

BOOL IsDBCSLeadByte(BYTE b) { return plat::is_gbk_lead(b); }
BOOL IsDBCSLeadByteEx(UINT cp, BYTE b) {
  if (cp == CP_UTF8) return FALSE;
  if (!is_gbk_cp(cp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return plat::is_gbk_lead(b);
}

// --- Char and lstr ---------------------------------------------------------------------

namespace {
inline size_t clen(const char* p) { return (plat::is_gbk_lead((unsigned char)p[0]) && p[1]) ? 2 : 1; }
}  // namespace

LPSTR CharNextA(LPCSTR p) {
  if (!p) return nullptr;
  if (!*p) return (LPSTR)p;
  return (LPSTR)(p + clen(p));
}
LPSTR CharPrevA(LPCSTR start, LPCSTR p) {
  if (!start || !p) return (LPSTR)p;
  if (p <= start) return (LPSTR)start;
  const char* q = start;
  const char* prev = start;
  while (q < p && *q) {
    prev = q;
    q += clen(q);
  }
  if (q < p) prev = p - 1;  // p lies beyond the terminator
  return (LPSTR)prev;
}
LPSTR CharNextExA(WORD cp, LPCSTR p, DWORD) {
  if (cp == CP_UTF8 && p && *p) return (LPSTR)(p + 1);
  return CharNextA(p);
}
LPSTR CharPrevExA(WORD cp, LPCSTR start, LPCSTR p, DWORD) {
  if (cp == CP_UTF8 && p && start && p > start) return (LPSTR)(p - 1);
  return CharPrevA(start, p);
}

int lstrlenA(LPCSTR s) { return s ? (int)strnlen(s, INT_MAX) : 0; }
int lstrlenW(LPCWSTR s) {
  if (!s) return 0;
  int n = 0;
  while (s[n]) ++n;
  return n;
}
LPSTR lstrcpyA(LPSTR d, LPCSTR s) {
  if (!d || !s) return nullptr;
  return (LPSTR)memmove(d, s, strlen(s) + 1);
}
LPWSTR lstrcpyW(LPWSTR d, LPCWSTR s) {
  if (!d || !s) return nullptr;
  return (LPWSTR)memmove(d, s, ((size_t)lstrlenW(s) + 1) * sizeof(WCHAR));
}
LPSTR lstrcpynA(LPSTR d, LPCSTR s, int n) {
  if (!d || !s || n <= 0) return (n == 0) ? d : nullptr;
  int i = 0;
  while (i < n - 1 && s[i]) {
    size_t l = clen(s + i);
    if (i + (int)l > n - 1) break;  // never half a pair
    for (size_t k = 0; k < l; ++k, ++i) d[i] = s[i];
  }
  d[i] = 0;
  return d;
}
LPWSTR lstrcpynW(LPWSTR d, LPCWSTR s, int n) {
  if (!d || !s || n <= 0) return (n == 0) ? d : nullptr;
  int i = 0;
  for (; i < n - 1 && s[i]; ++i) d[i] = s[i];
  d[i] = 0;
  return d;
}
LPSTR lstrcatA(LPSTR d, LPCSTR s) {
  if (!d || !s) return nullptr;
  return strcat(d, s);
}
LPWSTR lstrcatW(LPWSTR d, LPCWSTR s) {
  if (!d || !s) return nullptr;
  lstrcpyW(d + lstrlenW(d), s);
  return d;
}

namespace {
template <class Ch>
int word_compare(const Ch* a, const Ch* b, bool ignore_case) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  auto fold = [](unsigned c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
  int tie = 0;
  for (size_t i = 0;; ++i) {
    unsigned ca = (std::make_unsigned_t<Ch>)a[i], cb = (std::make_unsigned_t<Ch>)b[i];
    unsigned fa = fold(ca), fb = fold(cb);
    if (fa != fb) return fa < fb ? -1 : 1;
    if (!ca) break;
    if (!tie && ca != cb) tie = (ca >= 'a' && ca <= 'z') ? -1 : 1;  // lower case first
  }
  return ignore_case ? 0 : tie;
}
}  // namespace

int lstrcmpA(LPCSTR a, LPCSTR b) { return word_compare(a, b, false); }
int lstrcmpiA(LPCSTR a, LPCSTR b) { return word_compare(a, b, true); }
int lstrcmpW(LPCWSTR a, LPCWSTR b) { return word_compare(a, b, false); }
int lstrcmpiW(LPCWSTR a, LPCWSTR b) { return word_compare(a, b, true); }

LCID GetUserDefaultLCID() { return 0x0804; }
LCID GetSystemDefaultLCID() { return 0x0804; }
LCID GetThreadLocale() { return 0x0804; }
LANGID GetUserDefaultLangID() { return 0x0804; }
LANGID GetSystemDefaultLangID() { return 0x0804; }
LANGID GetUserDefaultUILanguage() { return 0x0804; }
LANGID GetSystemDefaultUILanguage() { return 0x0804; }
