// Standard Base64 (RFC 4648 alphabet, "=" fill, no line breaks).
#pragma once
#include <windows.h>

#include "ZYToolsDef.h"

namespace ZYNS {

class ZYTOOLS_API CBase64 {
 public:
  CBase64();
  ~CBase64();

  // A zero-filled block of n * 4 + 5 bytes from the process heap holding the text; the caller
  // frees it with HeapFree(GetProcessHeap(), 0, p). Null for null data or when out of memory.
  char* Encode(const BYTE* data, int n);
  // Decodes the first n characters into out, which must hold n + 1 bytes; returns the number of
  // bytes written, 0 for a null argument, n <= 0 or a character outside the alphabet and "=".
  int Decode(const char* text, BYTE* out, int n);

  static const char m_sBase64Alphabet[65];

 private:
  // the next 'bits' bits of the input, most significant first; false at the end of the input
  bool ReadBits(int bits, UINT32& value, int& got);
  // appends 6 bits; each complete byte goes to out
  void WriteBits(UINT32 value, BYTE* out, int& written);

  const BYTE* m_pInput;
  int m_nInputLen;
  int m_nBitCount;
  UINT32 m_nBits;
};

}  // namespace ZYNS
