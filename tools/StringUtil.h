// String utilities on GBK byte strings: trimming, case, escapes, encodings, splitting, replacing.
// A byte with the high bit set begins a two-byte character; character classes are those of the
// C locale, so such bytes are never letters, digits or blanks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ZYToolsDef.h"

namespace ZYNS {

ZYTOOLS_API std::string trimLeft(const std::string& s);
ZYTOOLS_API std::string trimRight(const std::string& s);
ZYTOOLS_API std::string trim(const std::string& s);
ZYTOOLS_API std::string lowerstr(const std::string& s);
ZYTOOLS_API std::string upperstr(const std::string& s);
ZYTOOLS_API std::string stripNewLines(const std::string& s);
ZYTOOLS_API std::string stripQuotes(const std::string& s);
ZYTOOLS_API std::string stripSlashes(const std::string& s);
// Escapes quotes, apostrophes, backslashes and control bytes; with escapeHigh also bytes above
// 126; every byte of extra is escaped as three octal digits.
ZYTOOLS_API std::string addSlashes(const std::string& s, bool escapeHigh = false,
                                   const std::string& extra = std::string());
ZYTOOLS_API std::string urlEncode(const std::string& s);
ZYTOOLS_API std::string urlDecode(const std::string& s);
ZYTOOLS_API std::string base64Encode(const std::string& bytes);
ZYTOOLS_API std::string base64Decode(const std::string& text);
ZYTOOLS_API std::string hexEncode(const std::string& bytes);
ZYTOOLS_API std::string hexDecode(const std::string& text);
ZYTOOLS_API std::string uintstr(uint32_t value, int base = 10, int minDigits = 0);
ZYTOOLS_API std::string intstr(int32_t value, int base = 10, int minWidth = 0);
ZYTOOLS_API std::string implode(const std::string& glue, const std::vector<std::string>& pieces);
ZYTOOLS_API std::vector<std::string> explode(const std::string& delimiter, const std::string& s);
ZYTOOLS_API std::vector<std::string> explodeQuoted(const std::string& delimiter, const std::string& s);
ZYTOOLS_API std::string replace(const std::string& s, const std::string& pattern, const std::string& replacement);
ZYTOOLS_API std::string SubRight(const std::string& s, const std::string& separator, unsigned count);
ZYTOOLS_API std::string SubRight(const std::string& s, char separator, unsigned count);

}  // namespace ZYNS
