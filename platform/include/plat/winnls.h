// Code pages, locale identifiers and the lstr/Char text functions.
// CP_ACP, CP_OEMCP and CP_THREAD_ACP are always code page 936 (GBK).
#pragma once
#include <string>
#include <string_view>

#include "wintypes.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_SYMBOL 42
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_COMPOSITECHECK 0x00000200
#define WC_NO_BEST_FIT_CHARS 0x00000400

#define MAX_LEADBYTES 12
#define MAX_DEFAULTCHAR 2

typedef struct _cpinfo {
  UINT MaxCharSize;
  BYTE DefaultChar[MAX_DEFAULTCHAR];
  BYTE LeadByte[MAX_LEADBYTES];
} CPINFO, *LPCPINFO;

// Returns the number of units written (or needed, when the output size is 0); 0 on
// failure with ERROR_INVALID_PARAMETER, ERROR_INVALID_FLAGS, ERROR_INSUFFICIENT_BUFFER
// or ERROR_NO_UNICODE_TRANSLATION. An input length of -1 takes the text up to and
// including its terminator.
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR mb, int mb_len, LPWSTR wide, int wide_len);
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_len, LPSTR mb, int mb_len,
                        LPCSTR default_char, LPBOOL used_default_char);
UINT GetACP();
UINT GetOEMCP();
BOOL IsValidCodePage(UINT code_page);
BOOL GetCPInfo(UINT code_page, LPCPINFO info);
BOOL IsDBCSLeadByte(BYTE b);
BOOL IsDBCSLeadByteEx(UINT code_page, BYTE b);

// GBK-aware character stepping.
LPSTR CharNextA(LPCSTR p);
LPSTR CharPrevA(LPCSTR start, LPCSTR p);
LPSTR CharNextExA(WORD code_page, LPCSTR p, DWORD flags);
LPSTR CharPrevExA(WORD code_page, LPCSTR start, LPCSTR p, DWORD flags);
inline LPSTR CharNext(LPCSTR p) { return CharNextA(p); }
inline LPSTR CharPrev(LPCSTR start, LPCSTR p) { return CharPrevA(start, p); }

// lstr functions: null pointers are tolerated as on Windows (length 0, no copy).
int lstrlenA(LPCSTR s);
int lstrlenW(LPCWSTR s);
LPSTR lstrcpyA(LPSTR dst, LPCSTR src);
LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src);
// Copies at most n-1 bytes (never half a GBK pair) and always terminates when n > 0.
LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int n);
LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int n);
LPSTR lstrcatA(LPSTR dst, LPCSTR src);
LPWSTR lstrcatW(LPWSTR dst, LPCWSTR src);
// Word-sort order as the user locale compares: letters case-insensitively first, then
// lower case before upper case; other bytes by value. Result -1, 0 or 1.
int lstrcmpA(LPCSTR a, LPCSTR b);
int lstrcmpiA(LPCSTR a, LPCSTR b);
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
inline int lstrlen(LPCSTR s) { return lstrlenA(s); }
inline LPSTR lstrcpy(LPSTR d, LPCSTR s) { return lstrcpyA(d, s); }
inline LPSTR lstrcpyn(LPSTR d, LPCSTR s, int n) { return lstrcpynA(d, s, n); }
inline LPSTR lstrcat(LPSTR d, LPCSTR s) { return lstrcatA(d, s); }
inline int lstrcmp(LPCSTR a, LPCSTR b) { return lstrcmpA(a, b); }
inline int lstrcmpi(LPCSTR a, LPCSTR b) { return lstrcmpiA(a, b); }

// Locales: the user and the system are Simplified Chinese (PRC).
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define LANG_CHINESE 0x04
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_SYS_DEFAULT 0x02
#define SUBLANG_ENGLISH_US 0x01
#define SUBLANG_CHINESE_SIMPLIFIED 0x02
#define SORT_DEFAULT 0x0
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define PRIMARYLANGID(lgid) ((WORD)(lgid) & 0x3ff)
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)
#define MAKELCID(lgid, srtid) ((DWORD)((((DWORD)((WORD)(srtid))) << 16) | ((DWORD)((WORD)(lgid)))))
#define LANGIDFROMLCID(lcid) ((WORD)(lcid))
#define LANG_USER_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)
#define LANG_SYSTEM_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT)
#define LOCALE_USER_DEFAULT MAKELCID(LANG_USER_DEFAULT, SORT_DEFAULT)
#define LOCALE_SYSTEM_DEFAULT MAKELCID(LANG_SYSTEM_DEFAULT, SORT_DEFAULT)

LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LCID GetThreadLocale();
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
LANGID GetUserDefaultUILanguage();
LANGID GetSystemDefaultUILanguage();

namespace plat {
// Layer-internal shortcuts over the two conversions (code page 936 unless cp is
// CP_UTF8), invalid input replaced as without MB_ERR_INVALID_CHARS.
std::u16string mb_to_utf16(std::string_view s, UINT cp = 936);
std::string utf16_to_mb(std::u16string_view s, UINT cp = 936);
}  // namespace plat
