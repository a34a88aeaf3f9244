/*
 * Percent-encodes and decodes byte strings in two separate ways. The C functions write into a
 * caller's buffer of given size and return 0 or -1, leaving letters, digits and "-._~" as they
 * are. CURLCode returns a std::string, leaves only letters and digits, and uses "+" for white
 * space. The two do not mix: url_decode keeps a "+" as it is, while CURLCode::Decode makes it a
 * blank.
 */
#include "URLCode.h"

namespace {

inline bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// 0-9, A-F, a-f give their value; any other character counts as 15
inline int decode_digit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 15;
}

}  // namespace

extern "C" int url_encode(const char* src, char* out, unsigned size) {
  static const char kHex[] = "0123456789ABCDEF";
  if (!src || !out) return -1;
  unsigned pos = 0;
  for (const unsigned char* p = (const unsigned char*)src; *p; p++) {
    if (is_unreserved(*p)) {
      // Keeps one byte free for the terminator. On -1 the output is left without one.
      if (pos + 1 >= size) return -1;
      out[pos++] = (char)*p;
    } else {
      if (pos + 3 >= size) {
        // fill what fits, as a byte-by-byte writer would
        const char esc[3] = {'%', kHex[*p >> 4], kHex[*p & 15]};
        for (int k = 0; k < 3 && pos < size; k++) out[pos++] = esc[k];
        return -1;
      }
      out[pos++] = '%';
      out[pos++] = kHex[*p >> 4];
      out[pos++] = kHex[*p & 15];
    }
  }
  // The checks in the loop keep pos below size, so this catches only an empty text with size 0.
  if (pos >= size) return -1;
  out[pos] = '\0';
  return 0;
}

// Leaves out the terminator: "a b" gives 5, and url_encode needs a size of 6 for it.
extern "C" int get_url_encode_length(const char* src) {
  if (!src) return 0;
  int n = 0;
  for (const unsigned char* p = (const unsigned char*)src; *p; p++) n += is_unreserved(*p) ? 1 : 3;
  return n;
}

extern "C" int url_decode(const char* src, char* out, unsigned size) {
  if (!src || !out) return -1;
  unsigned pos = 0;
  const unsigned char* p = (const unsigned char*)src;
  while (*p) {
    unsigned char b;
    // Testing p[1] before p[2] keeps the read inside the text; a "%" with fewer than two
    // characters after it is copied as it stands. "%4G" gives 4 * 16 + 15 = 79, the letter O.
    if (*p == '%' && p[1] && p[2]) {
      b = (unsigned char)(decode_digit(p[1]) * 16 + decode_digit(p[2]));
      p += 3;
    } else {
      b = *p++;
    }
    if (pos + 1 >= size) return -1;
    out[pos++] = (char)b;
  }
  if (pos >= size) return -1;
  out[pos] = '\0';
  return 0;
}

namespace ZYNS {

char CURLCode::toHex(unsigned char nibble) const {
  if (nibble < 10) return (char)('0' + nibble);
  return (char)((m_bLower ? 'a' : 'A') + nibble - 10);
}

// Expects a hex digit and tells the three groups apart by their ASCII ranges: "a" is 97 - 87 = 10,
// "A" is 65 - 55 = 10, "7" is 55 - 48 = 7.
unsigned char CURLCode::fromHex(unsigned char c) {
  if (c > 96) return (unsigned char)(c - 87);
  if (c <= 64) return (unsigned char)(c - 48);
  return (unsigned char)(c - 55);
}

std::string CURLCode::Encode(const char* text) {
  std::string r;
  if (!text) return r;
  for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
    unsigned char c = *p;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      r += (char)c;
    } else if (c == ' ' || (c >= '\t' && c <= '\r')) {
      r += '+';
    } else {
      r += '%';
      r += toHex(c >> 4);
      r += toHex(c & 15);
    }
  }
  return r;
}

std::string CURLCode::Decode(const std::string& text) {
  std::string r;
  r.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    if (c == '+') {
      r += ' ';
    } else if (c == '%' && i + 2 < text.size()) {
      unsigned char hi = fromHex((unsigned char)text[i + 1]), lo = fromHex((unsigned char)text[i + 2]);
      r += (char)(unsigned char)(hi * 16 + lo);
      // Together with the loop's own step this passes the three characters of the escape: "%41"
      // gives 4 * 16 + 1 = 65, the letter A.
      i += 2;
    } else {
      r += c;  // also a "%" among the last two characters
    }
  }
  return r;
}

}  // namespace ZYNS
