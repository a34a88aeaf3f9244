// MD5 digests (RFC 1321) with their 32- and 16-character text forms.
#pragma once
#include <windows.h>

#include <string>

#include "ZYToolsDef.h"

// Running state of one digest.
struct MD5_CTX {
  UINT32 state[4];   // chaining values A, B, C, D
  UINT32 count[2];   // message length in bits, low word first
  BYTE buffer[64];   // partial input block
};

class ZYTOOLS_API MD5 {
 public:
  static void MD5Init(MD5_CTX* context);
  static void MD5Update(MD5_CTX* context, const BYTE* input, UINT inputLen);
  static void MD5Final(BYTE digest[16], MD5_CTX* context);

  // 32 lower-case hexadecimal digits of the digest of the first len bytes.
  static std::string ToMD5(const char* text, UINT len);
  // The 16-byte digest.
  static void ToMD5(BYTE digest[16], const void* data, UINT len);
  // The middle half (digits 8 to 23) of the 32-digit form.
  static std::string ToMD5_16(const char* text, UINT len);

  static const BYTE PADDING[64];

 private:
  static std::string bytesToHexString(const BYTE* bytes, int count);
  static void MD5Transform(UINT32 state[4], const BYTE block[64]);
  static void Encode(BYTE* output, const UINT32* input, UINT len);
  static void Decode(UINT32* output, const BYTE* input, UINT len);
  static void MD5_memcpy(BYTE* output, const BYTE* input, UINT len);
  static void MD5_memset(BYTE* output, int value, UINT len);
};
