// Percent-encoding: bounded free functions for form posts, and CURLCode for URL forms.
#pragma once
#include <string>

#include "ZYToolsDef.h"

extern "C" {
// Copies letters, digits and "-._~"; every other byte becomes "%XX". 0 on success, -1 when the
// result and its terminating zero do not fit in size (the buffer then holds an unterminated
// partial result) or an argument is missing.
ZYTOOLS_API int url_encode(const char* src, char* out, unsigned size);
// Length of url_encode's result, without the terminating zero.
ZYTOOLS_API int get_url_encode_length(const char* src);
// "%" and two characters become one byte; everything else is copied. 0 on success, -1 when the
// output is too small or an argument is missing.
ZYTOOLS_API int url_decode(const char* src, char* out, unsigned size);
}

namespace ZYNS {

class ZYTOOLS_API CURLCode {
 public:
  explicit CURLCode(bool lower = true) : m_bLower(lower) {}
  virtual ~CURLCode() {}

  // Letters and digits are copied, white space becomes "+", every other byte "%hh".
  std::string Encode(const char* text);
  // "+" becomes a space, "%" and two characters one byte; a "%" too near the end is copied.
  std::string Decode(const std::string& text);

 private:
  char toHex(unsigned char nibble) const;
  static unsigned char fromHex(unsigned char c);

  bool m_bLower;
};

}  // namespace ZYNS
