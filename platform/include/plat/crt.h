// Helpers of the Windows C runtime that glibc lacks or defines differently.
// Multi-byte build: the _tcs names are the narrow (MBCS) functions, _mbs functions
// treat text as GBK (the CRT's multibyte code page is the ANSI code page 936).
//
// The printf family here follows the Windows rules, not glibc's: "l" is 32 bits
// (%ld reads a LONG), "I64"/"ll" 64 bits, "I" pointer-sized, %S/%ls/%ws take a
// UTF-16 text, %C/%lc a UTF-16 unit, "L" is double, %p prints upper-case hex digits
// and %n is refused. The variadic templates pass a CString argument as its text
// (see zy_vararg); the plain libc printf family keeps glibc's rules.
#pragma once
#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <type_traits>
#include <utility>

#include "wintypes.h"
#include "winrect.h"

typedef int errno_t;
#ifndef _TRUNCATE
#define _TRUNCATE ((size_t)-1)
#endif
#ifndef STRUNCATE
#define STRUNCATE 80
#endif
#define _I64_MAX INT64_MAX
#define _I64_MIN INT64_MIN
#define _UI64_MAX UINT64_MAX
#define _MAX_I64TOSTR_BASE10_COUNT 21
#define _MAX_ITOSTR_BASE10_COUNT 12

namespace plat {
// C99-style: writes at most n-1 bytes and a terminator when n > 0, returns the full
// length of the formatted text (-1 for a null format).
int win_vsnprintf(char* buf, size_t n, const char* fmt, va_list ap);
int win_snprintf(char* buf, size_t n, const char* fmt, ...);
// Appends the formatted text to out; returns its length.
int win_vformat(std::string& out, const char* fmt, va_list ap);
// A scanf format with the Windows size prefixes turned into glibc's ("%ld" writes 32 bits).
std::string win_scanf_format(const char* fmt);
}  // namespace plat

// How a variadic template of the layer passes one argument on to a C ellipsis: as is,
// except the string classes, which pass their text pointer (they declare their own
// overloads, found by argument-dependent lookup).
template <class T>
inline T&& zy_vararg(T&& v) noexcept {
  return static_cast<T&&>(v);
}
#define ZY_VARARGS_CHECK(Args)                                                                        \
  static_assert((std::is_trivially_copyable_v<std::decay_t<decltype(zy_vararg(std::declval<Args>()))>> && \
                 ...),                                                                                \
                "an argument of this type cannot go through a printf-style ellipsis")

// --- invalid parameters -----------------------------------------------------------
// The checked functions (the printf family below: a null format) report a bad argument
// to the handler set here and, when it returns, fail with EINVAL. Without a handler the
// run time's own way: SetUnhandledExceptionFilter(nullptr) (a pinned filter stays), then
// the software exception STATUS_INVALID_CRT_PARAMETER to the filter, which ends the process.
#define STATUS_INVALID_CRT_PARAMETER 0xC0000417u
typedef void (*_invalid_parameter_handler)(const WCHAR* expression, const WCHAR* function, const WCHAR* file,
                                           unsigned int line, uintptr_t reserved);
_invalid_parameter_handler _set_invalid_parameter_handler(_invalid_parameter_handler handler);
_invalid_parameter_handler _get_invalid_parameter_handler();
void _invalid_parameter(const WCHAR* expression, const WCHAR* function, const WCHAR* file, unsigned int line,
                        uintptr_t reserved);

// --- printf family ---------------------------------------------------------------
int vsprintf_s(char* buf, size_t size, const char* fmt, va_list ap);
int _vsnprintf(char* buf, size_t count, const char* fmt, va_list ap);
int _vsnprintf_s(char* buf, size_t size, size_t count, const char* fmt, va_list ap);
int _vscprintf(const char* fmt, va_list ap);
int _vsprintf_unbounded(char* buf, const char* fmt, va_list ap);
namespace plat {
int sprintf_s_impl(char* buf, size_t size, const char* fmt, ...);
int snprintf_win_impl(char* buf, size_t count, const char* fmt, ...);
int snprintf_s_impl(char* buf, size_t size, size_t count, const char* fmt, ...);
int scprintf_impl(const char* fmt, ...);
int sprintf_unbounded_impl(char* buf, const char* fmt, ...);
int printf_impl(FILE* f, const char* fmt, ...);
}  // namespace plat

// sprintf_s: the text must fit (terminator included); otherwise buf gets "" and -1.
template <class... A>
inline int sprintf_s(char* buf, size_t size, const char* fmt, A&&... a) {
  ZY_VARARGS_CHECK(A);
  return plat::sprintf_s_impl(buf, size, fmt, zy_vararg(std::forward<A>(a))...);
}
template <size_t N, class... A>
inline int sprintf_s(char (&buf)[N], const char* fmt, A&&... a) {
  ZY_VARARGS_CHECK(A);
  return plat::sprintf_s_impl(buf, N, fmt, zy_vararg(std::forward<A>(a))...);
}
// _snprintf: at most count bytes; when the text fills them exactly it is not
// terminated and count is returned; when it is longer, -1 (not terminated either).
template <class... A>
inline int _snprintf(char* buf, size_t count, const char* fmt, A&&... a) {
  ZY_VARARGS_CHECK(A);
  return plat::snprintf_win_impl(buf, count, fmt, zy_vararg(std::forward<A>(a))...);
}
// _snprintf_s: count may be _TRUNCATE; a cut text is terminated and gives -1.
template <class... A>
inline int _snprintf_s(char* buf, size_t size, size_t count, const char* fmt, A&&... a) {
  ZY_VARARGS_CHECK(A);
  return plat::snprintf_s_impl(buf, size, count, fmt, zy_vararg(std::forward<A>(a))...);
}
template <size_t N, class... A>
inline int _snprintf_s(char (&buf)[N], size_t count, const char* fmt, A&&... a) {
  ZY_VARARGS_CHECK(A);
  return plat::snprintf_s_impl(buf, N, count, fmt, zy_vararg(std::forward<A>(a))...);
}
template <class... A>
inline int _scprintf(const char* fmt, A&&... a) {
  ZY_VARARGS_CHECK(A);
  return plat::scprintf_impl(fmt, zy_vararg(std::forward<A>(a))...);
}
// _stprintf is sprintf: unbounded, except into an array, where it is cut to fit.
template <class B, class... A>
inline int _stprintf(B&& buf, const char* fmt, A&&... a) {
  ZY_VARARGS_CHECK(A);
  using Buf = std::remove_reference_t<B>;
  if constexpr (std::is_array_v<Buf>) {
    constexpr size_t N = std::extent_v<Buf>;
    int n = plat::win_snprintf(buf, N, fmt, zy_vararg(std::forward<A>(a))...);
    return n < (int)N ? n : (int)N - 1;
  } else {
    return plat::sprintf_unbounded_impl(buf, fmt, zy_vararg(std::forward<A>(a))...);
  }
}
template <class... A>
inline int _stprintf_s(char* buf, size_t size, const char* fmt, A&&... a) {
  return sprintf_s(buf, size, fmt, std::forward<A>(a)...);
}
template <size_t N, class... A>
inline int _stprintf_s(char (&buf)[N], const char* fmt, A&&... a) {
  return sprintf_s(buf, N, fmt, std::forward<A>(a)...);
}
template <class... A>
inline int _sntprintf(char* buf, size_t count, const char* fmt, A&&... a) {
  return _snprintf(buf, count, fmt, std::forward<A>(a)...);
}
template <class... A>
inline int _tprintf(const char* fmt, A&&... a) {
  ZY_VARARGS_CHECK(A);
  return plat::printf_impl(stdout, fmt, zy_vararg(std::forward<A>(a))...);
}
template <class... A>
inline int _ftprintf(FILE* f, const char* fmt, A&&... a) {
  ZY_VARARGS_CHECK(A);
  return plat::printf_impl(f, fmt, zy_vararg(std::forward<A>(a))...);
}
inline int _vstprintf(char* buf, const char* fmt, va_list ap) { return _vsprintf_unbounded(buf, fmt, ap); }
inline int _vsntprintf(char* buf, size_t count, const char* fmt, va_list ap) { return _vsnprintf(buf, count, fmt, ap); }

// sscanf with the Windows size prefixes ("%ld" stores a 32-bit LONG).
template <class... A>
inline int _stscanf(const char* s, const char* fmt, A... a) {
  return sscanf(s, plat::win_scanf_format(fmt).c_str(), a...);
}

// --- strings ---------------------------------------------------------------------
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t n);
inline int stricmp(const char* a, const char* b) { return _stricmp(a, b); }
inline int strnicmp(const char* a, const char* b, size_t n) { return _strnicmp(a, b, n); }
inline int _stricoll(const char* a, const char* b) { return _stricmp(a, b); }
inline int _strcmpi(const char* a, const char* b) { return _stricmp(a, b); }
inline int strcmpi(const char* a, const char* b) { return _stricmp(a, b); }
char* _strdup(const char* s);
char* _strlwr(char* s);
char* _strupr(char* s);
errno_t _strlwr_s(char* s, size_t size);
errno_t _strupr_s(char* s, size_t size);
char* _strrev(char* s);
char* _strset(char* s, int c);
char* _strnset(char* s, int c, size_t n);

errno_t strcpy_s(char* dst, size_t size, const char* src);
errno_t strncpy_s(char* dst, size_t size, const char* src, size_t count);
errno_t strcat_s(char* dst, size_t size, const char* src);
errno_t strncat_s(char* dst, size_t size, const char* src, size_t count);
size_t strnlen_s(const char* s, size_t max);
template <size_t N>
inline errno_t strcpy_s(char (&dst)[N], const char* src) { return strcpy_s(dst, N, src); }
template <size_t N>
inline errno_t strncpy_s(char (&dst)[N], const char* src, size_t count) { return strncpy_s(dst, N, src, count); }
template <size_t N>
inline errno_t strcat_s(char (&dst)[N], const char* src) { return strcat_s(dst, N, src); }
template <size_t N>
inline errno_t strncat_s(char (&dst)[N], const char* src, size_t count) { return strncat_s(dst, N, src, count); }
char* strtok_s(char* s, const char* delim, char** context);

errno_t memcpy_s(void* dst, size_t size, const void* src, size_t count);
errno_t memmove_s(void* dst, size_t size, const void* src, size_t count);

// --- numbers to text and back ----------------------------------------------------
char* _itoa(int value, char* buf, int radix);
char* _ltoa(LONG value, char* buf, int radix);
char* _ultoa(ULONG value, char* buf, int radix);
char* _i64toa(int64_t value, char* buf, int radix);
char* _ui64toa(uint64_t value, char* buf, int radix);
errno_t _itoa_s(int value, char* buf, size_t size, int radix);
errno_t _ltoa_s(LONG value, char* buf, size_t size, int radix);
errno_t _ultoa_s(ULONG value, char* buf, size_t size, int radix);
errno_t _i64toa_s(int64_t value, char* buf, size_t size, int radix);
errno_t _ui64toa_s(uint64_t value, char* buf, size_t size, int radix);
template <size_t N>
inline errno_t _itoa_s(int value, char (&buf)[N], int radix) { return _itoa_s(value, buf, N, radix); }
template <size_t N>
inline errno_t _ltoa_s(LONG value, char (&buf)[N], int radix) { return _ltoa_s(value, buf, N, radix); }
template <size_t N>
inline errno_t _i64toa_s(int64_t value, char (&buf)[N], int radix) { return _i64toa_s(value, buf, N, radix); }
template <size_t N>
inline errno_t _ui64toa_s(uint64_t value, char (&buf)[N], int radix) { return _ui64toa_s(value, buf, N, radix); }
inline char* itoa(int value, char* buf, int radix) { return _itoa(value, buf, radix); }
inline char* ltoa(LONG value, char* buf, int radix) { return _ltoa(value, buf, radix); }
inline char* _itot(int value, char* buf, int radix) { return _itoa(value, buf, radix); }
inline char* _ltot(LONG value, char* buf, int radix) { return _ltoa(value, buf, radix); }

int64_t _atoi64(const char* s);
int64_t _strtoi64(const char* s, char** end, int base);
uint64_t _strtoui64(const char* s, char** end, int base);
// Windows long is 32 bits: out-of-range values clamp to LONG_MIN/LONG_MAX (ULONG_MAX).
LONG win_strtol(const char* s, char** end, int base);
ULONG win_strtoul(const char* s, char** end, int base);
LONG win_atol(const char* s);
inline int _ttoi(const char* s) { return atoi(s); }
inline int _tstoi(const char* s) { return atoi(s); }
inline LONG _ttol(const char* s) { return win_atol(s); }
inline LONG _tstol(const char* s) { return win_atol(s); }
inline int64_t _ttoi64(const char* s) { return _atoi64(s); }
inline int64_t _tstoi64(const char* s) { return _atoi64(s); }
inline double _tstof(const char* s) { return atof(s); }
inline double _ttof(const char* s) { return atof(s); }
inline LONG _tcstol(const char* s, char** end, int base) { return win_strtol(s, end, base); }
inline ULONG _tcstoul(const char* s, char** end, int base) { return win_strtoul(s, end, base); }
inline int64_t _tcstoi64(const char* s, char** end, int base) { return _strtoi64(s, end, base); }
inline uint64_t _tcstoui64(const char* s, char** end, int base) { return _strtoui64(s, end, base); }
inline double _tcstod(const char* s, char** end) { return strtod(s, end); }

// --- multi-byte (GBK) text ---------------------------------------------------------
int _ismbblead(unsigned int c);
int _ismbbtrail(unsigned int c);
int _ismbslead(const unsigned char* start, const unsigned char* p);
int _ismbstrail(const unsigned char* start, const unsigned char* p);
unsigned char* _mbsinc(const unsigned char* p);
unsigned char* _mbsdec(const unsigned char* start, const unsigned char* p);
unsigned char* _mbsninc(const unsigned char* p, size_t count);
unsigned int _mbsnextc(const unsigned char* p);
size_t _mbclen(const unsigned char* p);
size_t _mbslen(const unsigned char* s);
size_t _mbstrlen(const char* s);
unsigned char* _mbschr(const unsigned char* s, unsigned int c);
unsigned char* _mbsrchr(const unsigned char* s, unsigned int c);
unsigned char* _mbsstr(const unsigned char* s, const unsigned char* sub);
unsigned char* _mbspbrk(const unsigned char* s, const unsigned char* set);
size_t _mbsspn(const unsigned char* s, const unsigned char* set);
size_t _mbscspn(const unsigned char* s, const unsigned char* set);
unsigned char* _mbsspnp(const unsigned char* s, const unsigned char* set);
int _mbscmp(const unsigned char* a, const unsigned char* b);
int _mbsicmp(const unsigned char* a, const unsigned char* b);
int _mbsncmp(const unsigned char* a, const unsigned char* b, size_t chars);
int _mbsnicmp(const unsigned char* a, const unsigned char* b, size_t chars);
int _mbsnbcmp(const unsigned char* a, const unsigned char* b, size_t bytes);
int _mbsnbicmp(const unsigned char* a, const unsigned char* b, size_t bytes);
unsigned char* _mbsupr(unsigned char* s);
unsigned char* _mbslwr(unsigned char* s);
unsigned char* _mbsrev(unsigned char* s);
unsigned char* _mbstok(unsigned char* s, const unsigned char* delim);
unsigned char* _mbstok_s(unsigned char* s, const unsigned char* delim, unsigned char** context);
unsigned char* _mbsncpy(unsigned char* dst, const unsigned char* src, size_t chars);
unsigned char* _mbsnbcpy(unsigned char* dst, const unsigned char* src, size_t bytes);

// _tcs names of the multi-byte build (char text, GBK-aware where the CRT's are).
inline size_t _tcslen(const char* s) { return strlen(s); }
inline size_t _tcsclen(const char* s) { return _mbslen((const unsigned char*)s); }
inline char* _tcscpy(char* d, const char* s) { return strcpy(d, s); }
inline char* _tcsncpy(char* d, const char* s, size_t n) {  // never half a GBK pair
  return (char*)_mbsnbcpy((unsigned char*)d, (const unsigned char*)s, n);
}
inline char* _tcscat(char* d, const char* s) { return strcat(d, s); }
inline char* _tcsncat(char* d, const char* s, size_t n) { return strncat(d, s, n); }
inline errno_t _tcscpy_s(char* d, size_t size, const char* s) { return strcpy_s(d, size, s); }
inline errno_t _tcsncpy_s(char* d, size_t size, const char* s, size_t n) { return strncpy_s(d, size, s, n); }
inline errno_t _tcscat_s(char* d, size_t size, const char* s) { return strcat_s(d, size, s); }
template <size_t N>
inline errno_t _tcscpy_s(char (&d)[N], const char* s) { return strcpy_s(d, N, s); }
template <size_t N>
inline errno_t _tcsncpy_s(char (&d)[N], const char* s, size_t n) { return strncpy_s(d, N, s, n); }
template <size_t N>
inline errno_t _tcscat_s(char (&d)[N], const char* s) { return strcat_s(d, N, s); }
inline int _tcscmp(const char* a, const char* b) { return _mbscmp((const unsigned char*)a, (const unsigned char*)b); }
inline int _tcsncmp(const char* a, const char* b, size_t n) {
  return _mbsnbcmp((const unsigned char*)a, (const unsigned char*)b, n);
}
inline int _tcsicmp(const char* a, const char* b) { return _mbsicmp((const unsigned char*)a, (const unsigned char*)b); }
inline int _tcsnicmp(const char* a, const char* b, size_t n) {
  return _mbsnbicmp((const unsigned char*)a, (const unsigned char*)b, n);
}
inline int _tcscoll(const char* a, const char* b) { return _tcscmp(a, b); }
inline int _tcsicoll(const char* a, const char* b) { return _tcsicmp(a, b); }
inline char* _tcsstr(const char* s, const char* sub) {
  return (char*)_mbsstr((const unsigned char*)s, (const unsigned char*)sub);
}
inline char* _tcschr(const char* s, unsigned int c) { return (char*)_mbschr((const unsigned char*)s, c); }
inline char* _tcsrchr(const char* s, unsigned int c) { return (char*)_mbsrchr((const unsigned char*)s, c); }
inline char* _tcspbrk(const char* s, const char* set) {
  return (char*)_mbspbrk((const unsigned char*)s, (const unsigned char*)set);
}
inline size_t _tcsspn(const char* s, const char* set) { return _mbsspn((const unsigned char*)s, (const unsigned char*)set); }
inline size_t _tcscspn(const char* s, const char* set) {
  return _mbscspn((const unsigned char*)s, (const unsigned char*)set);
}
inline char* _tcstok(char* s, const char* delim) { return (char*)_mbstok((unsigned char*)s, (const unsigned char*)delim); }
inline char* _tcstok_s(char* s, const char* delim, char** ctx) {
  return (char*)_mbstok_s((unsigned char*)s, (const unsigned char*)delim, (unsigned char**)ctx);
}
inline char* _tcsdup(const char* s) { return _strdup(s); }
inline char* _tcsupr(char* s) { return (char*)_mbsupr((unsigned char*)s); }
inline char* _tcslwr(char* s) { return (char*)_mbslwr((unsigned char*)s); }
inline errno_t _tcsupr_s(char* s, size_t size) { return _strupr_s(s, size); }
inline errno_t _tcslwr_s(char* s, size_t size) { return _strlwr_s(s, size); }
inline char* _tcsrev(char* s) { return (char*)_mbsrev((unsigned char*)s); }
inline char* _tcsinc(const char* p) { return (char*)_mbsinc((const unsigned char*)p); }
inline char* _tcsdec(const char* start, const char* p) {
  return (char*)_mbsdec((const unsigned char*)start, (const unsigned char*)p);
}
inline char* _tcsninc(const char* p, size_t n) { return (char*)_mbsninc((const unsigned char*)p, n); }
inline unsigned int _tcsnextc(const char* p) { return _mbsnextc((const unsigned char*)p); }
inline size_t _tcsftime(char* buf, size_t max, const char* fmt, const struct tm* t) { return strftime(buf, max, fmt, t); }

// Character classes of the multi-byte build: single-byte (ASCII) characters only.
inline int _istdigit(unsigned int c) { return c < 0x80 && isdigit((int)c); }
inline int _istxdigit(unsigned int c) { return c < 0x80 && isxdigit((int)c); }
inline int _istspace(unsigned int c) { return c < 0x80 && isspace((int)c); }
inline int _istalpha(unsigned int c) { return c < 0x80 && isalpha((int)c); }
inline int _istalnum(unsigned int c) { return c < 0x80 && isalnum((int)c); }
inline int _istupper(unsigned int c) { return c < 0x80 && isupper((int)c); }
inline int _istlower(unsigned int c) { return c < 0x80 && islower((int)c); }
inline int _istprint(unsigned int c) { return c < 0x80 && isprint((int)c); }
inline int _istpunct(unsigned int c) { return c < 0x80 && ispunct((int)c); }
inline int _istcntrl(unsigned int c) { return c < 0x80 && iscntrl((int)c); }
inline int _istascii(unsigned int c) { return c < 0x80; }
inline int _istlead(unsigned int c) { return _ismbblead(c); }
inline unsigned int _totupper(unsigned int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
inline unsigned int _totlower(unsigned int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// --- floating point, bits ----------------------------------------------------------
inline int _isnan(double x) { return std::isnan(x) ? 1 : 0; }
inline int _finite(double x) { return std::isfinite(x) ? 1 : 0; }
inline unsigned int(_rotl)(unsigned int v, int s) {  // parenthesised: <x86intrin.h> has a macro of that name
  s &= 31;
  return s ? (v << s) | (v >> (32 - s)) : v;
}
inline unsigned int(_rotr)(unsigned int v, int s) {
  s &= 31;
  return s ? (v >> s) | (v << (32 - s)) : v;
}
inline uint64_t _rotl64(uint64_t v, int s) {
  s &= 63;
  return s ? (v << s) | (v >> (64 - s)) : v;
}
inline uint64_t _rotr64(uint64_t v, int s) {
  s &= 63;
  return s ? (v >> s) | (v << (64 - s)) : v;
}
inline unsigned short _byteswap_ushort(unsigned short v) { return __builtin_bswap16(v); }
inline ULONG _byteswap_ulong(ULONG v) { return __builtin_bswap32(v); }
inline uint64_t _byteswap_uint64(uint64_t v) { return __builtin_bswap64(v); }
