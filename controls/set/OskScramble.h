// The password edit's held characters: each kept as its own scrambled record, and the
// per-thread C-style generator that draws the scrambling bytes. UI thread of the edit.
#pragma once
#include <windows.h>

#include "ZYControlsDef.h"

namespace ZYNS {

// The C run-time generator of the calling thread: a seed per thread (1 until seeded),
// values 0 to 32767.
ZYCONTROLS_API void OskSrand(unsigned int seed);
ZYCONTROLS_API int OskRand();

// 16 bytes drawn from the generator, encoded byte for byte with 32-bit fields little-endian:
// offset 0 (32 bits), 4 and 5 (small positive bytes), 6 and 7 (not drawn, zero), 8 and 12
// (32 bits each).
struct ZYCONTROLS_API st_random_header {
  st_random_header();
  struct NoDraw {};
  explicit st_random_header(NoDraw) {}
  void ToBytes(BYTE out[16]) const;
  static st_random_header FromBytes(const BYTE in[16]);

  INT32 nFill0 = 0;
  BYTE cFill4 = 0;
  BYTE cKeep5 = 0;  // the kept character (inner header) or the inner text's key (outer)
  INT32 nLen8 = 0;  // the inner text's length in the outer header
  INT32 nFill12 = 0;
};

// One held character: its scrambled text XORed with the key's low byte. Owns the text, a
// block of the process heap.
struct ZYCONTROLS_API _PDVALUE {
  _PDVALUE();
  ~_PDVALUE();
  _PDVALUE(const _PDVALUE&) = delete;
  _PDVALUE& operator=(const _PDVALUE&) = delete;

  int nKey;
  int nLen = 0;
  char* pText = nullptr;
};

// Lengths of the two texts of a record.
constexpr int kOskInnerTextLen = 24;
constexpr int kOskKeptTextLen = 56;

// A new record holding c; null when an encoding fails (the character is lost).
ZYCONTROLS_API _PDVALUE* KeepScrambledChar(char c);
// 1 with the character in out; 0 (out untouched) for a null record or one that does not
// decode: every length read is bounded by the 128-byte work buffers.
ZYCONTROLS_API int RestoreScrambledChar(const _PDVALUE* value, char& out);

}  // namespace ZYNS
