/*
 * Helpers for byte strings: trimming, letter case, backslash escapes, URL, Base64 and hex coding,
 * number formatting, splitting and joining. They leave their arguments unchanged, return new
 * strings and share no changing state, so they can be called in any order. Case changes, explode
 * and replace respect two-byte GBK characters, while explodeQuoted and SubRight compare plain
 * bytes. Several functions form pairs, such as addSlashes with stripSlashes and base64Encode with
 * base64Decode.
 */
#include "StringUtil.h"

#include "GbkText.h"

#include <algorithm>
#include <cstring>

namespace ZYNS {

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

inline bool is_high(char c) { return gbk::is_lead(c); }

inline size_t find_char(const std::string& s, const std::string& pattern, size_t from, size_t known = 0) {
  size_t p = gbk::find(s.data(), s.size(), pattern.data(), pattern.size(), from, known);
  return p == static_cast<size_t>(-1) ? std::string::npos : p;
}

// Gives the position of a character in kBase64, or -1 outside the alphabet; "=" is outside it too.
int base64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

inline int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Only spaces and tabs count as blank, so line breaks stay. A string of nothing but blanks becomes
// empty.
std::string trimLeft(const std::string& s) {
  size_t p = s.find_first_not_of(" \t");
  return p == std::string::npos ? std::string() : s.substr(p);
}

std::string trimRight(const std::string& s) {
  size_t p = s.find_last_not_of(" \t");
  return p == std::string::npos ? std::string() : s.substr(0, p + 1);
}

std::string trim(const std::string& s) { return trimRight(trimLeft(s)); }

// ASCII letters change case; the trail byte of a two-byte character is left alone even where it
// has a letter's value, so that GBK characters survive.
static std::string change_case(const std::string& s, char from, char to) {
  std::string r(s);
  for (size_t i = 0; i < r.size(); i++) {
    if (is_high(r[i])) {
      i++;
      continue;
    }
    if (r[i] >= from && r[i] <= (char)(from + 25)) r[i] = (char)(r[i] - from + to);
  }
  return r;
}

std::string lowerstr(const std::string& s) { return change_case(s, 'A', 'a'); }

std::string upperstr(const std::string& s) { return change_case(s, 'a', 'A'); }

std::string stripNewLines(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s)
    if (c != '\r' && c != '\n') r += c;
  return r;
}

std::string stripQuotes(const std::string& s) {
  // The size test keeps a lone quote from serving as both ends. One pair is removed and no more,
  // so doubled quotes keep their inner pair.
  if (s.size() > 1 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

std::string stripSlashes(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  size_t i = 0, n = s.size();
  while (i < n) {
    char c = s[i];
    if (c != '\\') {
      r += c;
      i++;
      continue;
    }
    if (i + 1 >= n) {  // a backslash at the very end
      // With nothing left to escape, the backslash becomes a zero byte, the same as an escape
      // without digits.
      r += '\0';
      break;
    }
    char e = s[i + 1];
    switch (e) {
      case '"': case '\'': case '\\': r += e; i += 2; continue;
      case 'a': r += '\a'; i += 2; continue;
      case 'b': r += '\b'; i += 2; continue;
      case 'f': r += '\f'; i += 2; continue;
      case 'n': r += '\n'; i += 2; continue;
      case 'r': r += '\r'; i += 2; continue;
      case 't': r += '\t'; i += 2; continue;
      case 'v': r += '\v'; i += 2; continue;
      default: break;
    }
    // octal escape of up to three digits; none gives a zero byte
    unsigned v = 0;
    size_t j = i + 1, digits = 0;
    // "\101" gives (1 * 8 + 0) * 8 + 1 = 65, the letter A. The loop stops at three digits, so a
    // fourth one is ordinary text; of a value above 255 only the low byte is kept.
    while (j < n && digits < 3 && s[j] >= '0' && s[j] <= '7') {
      v = v * 8 + (unsigned)(s[j] - '0');
      j++;
      digits++;
    }
    r += (char)(unsigned char)v;
    i = j;  // with no digit, the character after the backslash is copied normally
  }
  return r;
}

// Printable characters pass, with a backslash before quotes and backslashes; bytes 7 to 13 get
// their letter and the rest an octal escape. `extra` forces escaping of characters that would
// pass: with "," in it, a comma becomes "\054". `escapeHigh` does the same for bytes above 126.
std::string addSlashes(const std::string& s, bool escapeHigh, const std::string& extra) {
  static const char kLetters[] = "abtnvfr";  // bytes 7 to 13
  std::string r;
  r.reserve(s.size());
  for (char ch : s) {
    unsigned char b = (unsigned char)ch;
    if (b > 31 && (!escapeHigh || b <= 126) && extra.find(ch) == std::string::npos) {
      if (ch == '"' || ch == '\'' || ch == '\\') r += '\\';
      r += ch;
    } else if (b >= 7 && b <= 13) {
      r += '\\';
      r += kLetters[b - 7];
    } else {
      char buf[8];
      // Three digits are written each time because stripSlashes reads up to three: byte 1 followed
      // by "2" becomes "\0012", where a shorter escape would swallow the "2".
      snprintf(buf, sizeof buf, "\\%03o", b);
      r += buf;
    }
  }
  return r;
}

// Since a space is written as "+", a real plus sign has to be escaped: "a+b c" becomes "a%2Bb+c".
// Bytes above 126 are escaped one by one, so a two-byte character gives two escapes.
std::string urlEncode(const std::string& s) {
  static const char kHex[] = "0123456789ABCDEF";
  static const std::string kEscaped = "\"#%&+/:;<=>?@";
  std::string r;
  r.reserve(s.size());
  for (char ch : s) {
    unsigned char b = (unsigned char)ch;
    if (b == ' ') {
      r += '+';
    } else if (b < 32 || b > 126 || kEscaped.find(ch) != std::string::npos) {
      r += '%';
      r += kHex[b >> 4];
      r += kHex[b & 15];
    } else {
      r += ch;
    }
  }
  return r;
}

std::string urlDecode(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); i++) {
    char c = s[i];
    if (c == '+') {
      r += ' ';
    } else if (c == '%' && i + 2 < s.size()) {
      int hi = hex_value((unsigned char)s[i + 1]), lo = hex_value((unsigned char)s[i + 2]);
      if (hi >= 0 && lo >= 0)
        r += (char)(hi * 16 + lo);
      else
        r += '%';
      i += 2;
    } else {
      r += c;
    }
  }
  return r;
}

std::string base64Encode(const std::string& bytes) {
  std::string r;
  // Counts four characters for each started group of three bytes: 4 bytes need (4 + 2) / 3 * 4 =
  // 8.
  r.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0, n = bytes.size();
  for (; i + 2 < n; i += 3) {
    uint32_t v = ((uint32_t)(unsigned char)bytes[i] << 16) | ((uint32_t)(unsigned char)bytes[i + 1] << 8) |
                 (uint32_t)(unsigned char)bytes[i + 2];
    r += kBase64[(v >> 18) & 63];
    r += kBase64[(v >> 12) & 63];
    r += kBase64[(v >> 6) & 63];
    r += kBase64[v & 63];
  }
  // One byte left fills a first digit and two bits of a second, the other bits being zero: "M"
  // gives "TQ==". Two bytes left give three digits: "Ma" gives "TWE=".
  if (n - i == 1) {
    uint32_t v = (uint32_t)(unsigned char)bytes[i] << 16;
    r += kBase64[(v >> 18) & 63];
    r += kBase64[(v >> 12) & 63];
    r += "==";
  } else if (n - i == 2) {
    uint32_t v = ((uint32_t)(unsigned char)bytes[i] << 16) | ((uint32_t)(unsigned char)bytes[i + 1] << 8);
    r += kBase64[(v >> 18) & 63];
    r += kBase64[(v >> 12) & 63];
    r += kBase64[(v >> 6) & 63];
    r += '=';
  }
  return r;
}

// Reports no error: decoding ends at the first foreign character, a line break included, and what
// came before it is returned.
std::string base64Decode(const std::string& text) {
  std::string r;
  r.reserve(text.size() / 4 * 3 + 2);
  uint32_t acc = 0;
  int have = 0;
  for (char ch : text) {
    int v = base64_value((unsigned char)ch);
    if (v < 0) break;  // the end, "=" or any character outside the alphabet
    acc = (acc << 6) | (uint32_t)v;
    if (++have == 4) {
      r += (char)((acc >> 16) & 0xFF);
      r += (char)((acc >> 8) & 0xFF);
      r += (char)(acc & 0xFF);
      acc = 0;
      have = 0;
    }
  }
  // Two digits hold 12 bits, so the shift by 4 drops the padding bits; three hold 18 bits and give
  // two bytes. A single leftover digit has only 6 bits, too few for a byte, and is dropped.
  if (have == 2) {
    r += (char)((acc >> 4) & 0xFF);
  } else if (have == 3) {
    r += (char)((acc >> 10) & 0xFF);
    r += (char)((acc >> 2) & 0xFF);
  }
  return r;
}

std::string hexEncode(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string r;
  r.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    unsigned char b = (unsigned char)ch;
    r += kHex[b >> 4];
    r += kHex[b & 15];
  }
  return r;
}

std::string hexDecode(const std::string& text) {
  // Upper case lets the digit function below work with one range of letters.
  std::string up = upperstr(text);
  std::string r((up.size() + 1) / 2, '\0');
  // Turns "7" (55) into 7 and "B" (66) into 11. It does no checking, so the caller must pass hex
  // digits only.
  auto digit = [](unsigned char c) { return c <= 64 ? (int)c - 48 : (int)c - 55; };
  for (size_t k = 0; k < r.size(); k++) {
    int hi = digit((unsigned char)up[2 * k]);
    // an odd length leaves the last byte without its second digit: it counts as 0
    int lo = 2 * k + 1 < up.size() ? digit((unsigned char)up[2 * k + 1]) : 0;
    r[k] = (char)(unsigned char)(hi * 16 + lo);
  }
  return r;
}

// Digits are produced from the lowest up, padded with zeros and then reversed: 255 in base 16 with
// minDigits 4 goes through "FF" and "FF00" to "00FF". The value 0 produces no digit itself, so it
// is an empty string unless minDigits is at least 1.
std::string uintstr(uint32_t value, int base, int minDigits) {
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  if (base < 2 || base > 36) base = 10;
  std::string r;
  while (value) {
    r += kDigits[value % (uint32_t)base];
    value /= (uint32_t)base;
  }
  while ((int)r.size() < minDigits) r += '0';
  std::reverse(r.begin(), r.end());
  return r;
}

std::string intstr(int32_t value, int base, int minWidth) {
  if (value >= 0) return uintstr((uint32_t)value, base, minWidth);
  // Negates in unsigned arithmetic because the smallest int32_t has no positive counterpart; it
  // correctly gives 2147483648.
  uint32_t mag = 0u - (uint32_t)value;
  // The sign counts toward the width: -5 with minWidth 3 gives "-05".
  return "-" + uintstr(mag, base, minWidth - 1);
}

std::string implode(const std::string& glue, const std::vector<std::string>& pieces) {
  std::string r;
  for (size_t i = 0; i < pieces.size(); i++) {
    if (i) r += glue;
    r += pieces[i];
  }
  return r;
}

// Empty pieces at the start and in the middle are kept, but not one after a final delimiter:
// ",a,,b," gives "", "a", "", "b". An empty string gives no pieces.
std::vector<std::string> explode(const std::string& delimiter, const std::string& s) {
  std::vector<std::string> r;
  if (delimiter.empty()) {  // nothing to split at
    if (!s.empty()) r.push_back(s);
    return r;
  }
  size_t start = 0, known = 0;
  for (;;) {
    size_t p = find_char(s, delimiter, start, known);
    if (p == std::string::npos) break;
    r.push_back(s.substr(start, p - start));
    // Continues behind the whole delimiter, so matches cannot overlap.
    start = p + delimiter.size();
    known = p;
  }
  if (start < s.size()) r.push_back(s.substr(start));
  return r;
}

// Splits only at delimiters outside quotes and escapes, and drops the quotes: a,"b,c",d gives a
// then b,c then d. Unlike explode, it returns at least one piece, and a final delimiter adds an
// empty one.
std::vector<std::string> explodeQuoted(const std::string& delimiter, const std::string& s) {
  const size_t npos = std::string::npos;
  std::vector<std::string> r;
  std::string cur;
  size_t i = 0, n = s.size();
  // the escape at b: the backslash and the character after it (if any), un-escaped; a character
  // without an escape meaning stands for itself, so that "\," keeps a literal delimiter
  auto escape = [&](size_t b) {
    size_t e = std::min(b + 2, n);
    if (e == b + 2 && !strchr("\"'\\abfnrtv01234567", s[b + 1]))
      cur += s[b + 1];
    else
      cur += stripSlashes(s.substr(b, e - b));
    return e;
  };
  while (i < n) {
    size_t d = delimiter.empty() ? npos : s.find(delimiter, i);
    size_t q = s.find('"', i);
    size_t b = s.find('\\', i);
    // npos is the largest value, so the minimum is the nearest of the three and equals npos only
    // when none is left.
    size_t m = std::min(d, std::min(q, b));
    if (m == npos) {
      cur += s.substr(i);
      break;
    }
    cur += s.substr(i, m - i);
    // Tested first, so a delimiter that begins with a quote or backslash still splits.
    if (m == d) {
      r.push_back(cur);
      cur.clear();
      i = d + delimiter.size();
    } else if (m == q) {
      size_t j = q + 1;
      for (;;) {
        size_t q2 = s.find('"', j);
        size_t b2 = s.find('\\', j);
        // An escape before the closing quote is handled first, so that an escaped quote does not
        // end the quoted part.
        if (b2 != npos && (q2 == npos || b2 < q2)) {
          cur += s.substr(j, b2 - j);
          j = escape(b2);
          continue;
        }
        if (q2 == npos) {  // unclosed: runs to the end
          cur += s.substr(std::min(j, n));
          j = n;
        } else {
          cur += s.substr(j, q2 - j);
          j = q2 + 1;
        }
        break;
      }
      // The piece stays open after the closing quote, so text touching it is joined: a"b"c gives
      // abc.
      i = j;
    } else {
      i = escape(b);
    }
  }
  r.push_back(cur);
  return r;
}

std::string replace(const std::string& s, const std::string& pattern, const std::string& replacement) {
  if (pattern.empty()) return s;
  std::string r(s);
  size_t p = find_char(r, pattern, 0);
  while (p != std::string::npos) {
    r.replace(p, pattern.size(), replacement);
    // Resumes behind the inserted text, which is not searched again; replacing "a" with "aa"
    // therefore ends.
    p = find_char(r, pattern, p + replacement.size(), p);
  }
  return r;
}

// Returns what follows the count-th separator from the right: for "a/b/c" and "/", count 1 gives
// "c" and count 2 gives "b/c". Without any separator the whole string comes back.
std::string SubRight(const std::string& s, const std::string& separator, unsigned count) {
  if (count == 0 || separator.empty()) return s;
  size_t found = std::string::npos;
  size_t limit = std::string::npos;
  for (unsigned k = 0; k < count; k++) {
    size_t p = s.rfind(separator, limit);
    if (p == std::string::npos) {
      // fewer occurrences than asked: from the leftmost one found, separator included
      return found == std::string::npos ? s : s.substr(found);
    }
    found = p;
    // A match at position 0 must end the search here, because p - 1 would wrap round to npos and
    // find the rightmost separator again.
    if (p == 0) {
      if (k + 1 < count) return s.substr(found);
      break;
    }
    limit = p - 1;
  }
  return s.substr(found + 1);
}

std::string SubRight(const std::string& s, char separator, unsigned count) {
  return SubRight(s, std::string(1, separator), count);
}

}  // namespace ZYNS
