// Text and number helpers: numbers, sizes, rectangles and colours to and from text; GBK-aware
// splitting, searching and replacing; plain text buffers.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>  // CString, CSize, CRect

#include <string>
#include <vector>

#include "ZYToolsDef.h"

namespace ZYNS {

// Numbers and texts. The integer readers behave as the 32-bit C run time's strtol/strtoul:
// out-of-range values saturate. A null text reads as 0.
ZYTOOLS_API LONG StringToInt(const char* text);
ZYTOOLS_API ULONG StringToUInt(const char* text);
ZYTOOLS_API ULONG StringToHex(const char* text);  // base 16, optional 0x
ZYTOOLS_API double StringToDouble(const char* text);
ZYTOOLS_API CString IntString(ULONG value);  // "%ld": values from 2^31 on print negative
ZYTOOLS_API CString HexString(ULONG value);  // "0x%X"
ZYTOOLS_API CString FloatToString(double value, int decimals);
// Into the caller's buffer; the length written, or -1 (and an empty buffer) when it does not fit.
ZYTOOLS_API int FloatToString(double value, char* buffer, int size, WORD decimals);
// Rounds halves away from zero.
ZYTOOLS_API int FloatToInt(double value);
ZYTOOLS_API int FloatToInt(float value);
ZYTOOLS_API CString FormatPercentString(double value);  // 0.1234 gives "12.34%"
ZYTOOLS_API std::string FormatSIZEToStr(const SIZE& size);  // "cx,cy"
ZYTOOLS_API std::string FormatRectToStr(const RECT& rect);  // "l,t,r,b"
ZYTOOLS_API CSize FormatStrToSIZE(const char* text);  // exactly two pieces, else (0, 0)
ZYTOOLS_API CRect FormatStrToRect(const char* text);  // exactly four pieces, else empty
ZYTOOLS_API void TrimString(CString& text);
// Every byte as two lower-case hex digits (base 16) or a signed decimal (base 10), each
// followed by a blank; any other base gives an empty text.
ZYTOOLS_API CString data_to_show_string(const char* data, ULONG length, int base);

// Appends the pieces of text between separators (empty ones included, an empty last piece
// dropped) and returns the vector's size; 0 for an empty text or a null or empty separator.
// A two-byte character is never split.
ZYTOOLS_API int GetForamtString(const char* separator, const CString& text, std::vector<CString>& pieces);
// Position of the first occurrence of pattern at or after start, or (unsigned)-1. With
// charAware only character starts are candidates.
ZYTOOLS_API unsigned string_find(const char* data, unsigned dataLen, const char* pattern, unsigned patternLen,
                                 unsigned start, int charAware);
ZYTOOLS_API bool is_china_byte(char c);
ZYTOOLS_API bool is_china_byte(WCHAR c);
ZYTOOLS_API bool is_china_byte(wchar_t c);
ZYTOOLS_API bool is_china_string(const char* data, unsigned length);
// Replaces one single-byte character in place; bytes of two-byte characters are left alone.
ZYTOOLS_API void Replace(char* text, char from, char to);
// Two-phase replacement: with cache null, builds the result into a new malloc'ed cache and
// its length; with the cache set, copies length bytes into out, frees the cache and nulls it.
ZYTOOLS_API void Replace(const char* pattern, const char* replacement, const char* source, char*& out,
                         char*& cache, unsigned& length, int caseSensitive);
// URL forms: every two-byte character (or wide character of 256 and above) as the
// percent-encoded bytes of its UTF-8 form in lower-case hex; other characters unchanged.
ZYTOOLS_API void ChinaToUrlA(const char* text, std::string& out);
ZYTOOLS_API void ChinaToUrlW(const WCHAR* text, std::u16string& out);

// Buffers: length + 1 zero-filled bytes from new[] (length 0 means strlen(source)) holding
// the first length bytes of source; null when there is nothing to hold.
ZYTOOLS_API char* AllocTSTR(const char* source, unsigned length);
ZYTOOLS_API void FreeTSTR(char*& buffer);

}  // namespace ZYNS
