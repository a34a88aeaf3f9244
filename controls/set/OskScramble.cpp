/*
 * Turns one character into a scrambled record and back, with a small per-thread generator
 * supplying the filler bytes and keys. The character goes into a random 16-byte header, which is
 * Base64-encoded, XORed, placed behind a second header, encoded again and XORed with the record's
 * key. Restoring undoes these steps in reverse, checking each length before using it.
 */
#include "OskScramble.h"

#include <string.h>

#include <algorithm>

#include "Base64.h"

namespace ZYNS {

namespace {

thread_local unsigned int t_seed = 1;

// Clear copies are wiped with a call the compiler keeps.
void Wipe(void* p, size_t n) {
  if (p && n) explicit_bzero(p, n);
}

void FreeText(char* text, size_t n) {
  if (!text) return;
  Wipe(text, n);
  ::HeapFree(::GetProcessHeap(), 0, text);
}

void PutLE32(BYTE* p, INT32 v) {
  UINT32 u = (UINT32)v;
  p[0] = (BYTE)u, p[1] = (BYTE)(u >> 8), p[2] = (BYTE)(u >> 16), p[3] = (BYTE)(u >> 24);
}
INT32 GetLE32(const BYTE* p) { return (INT32)((UINT32)p[0] | (UINT32)p[1] << 8 | (UINT32)p[2] << 16 | (UINT32)p[3] << 24); }

// The remainder is 0 to 126, so the result is 1 to 127 and an XOR with it always changes the byte.
BYTE SmallPositive() { return (BYTE)(OskRand() % 0x7F + 1); }

constexpr int kWork = 128;  // the work buffers' size

}  // namespace

void OskSrand(unsigned int seed) { t_seed = seed; }

int OskRand() {
  // Unsigned arithmetic wraps by design. From seed 1 the state becomes 2745024, and its upper bits
  // give 41.
  t_seed = t_seed * 214013u + 2531011u;
  return (int)((t_seed >> 16) & 0x7FFF);
}

st_random_header::st_random_header() {
  nFill0 = OskRand();
  cFill4 = SmallPositive();
  cKeep5 = SmallPositive();
  nLen8 = OskRand();
  nFill12 = OskRand();
}

void st_random_header::ToBytes(BYTE out[16]) const {
  PutLE32(out, nFill0);
  out[4] = cFill4;
  out[5] = cKeep5;
  out[6] = out[7] = 0;
  PutLE32(out + 8, nLen8);
  PutLE32(out + 12, nFill12);
}

st_random_header st_random_header::FromBytes(const BYTE in[16]) {
  // The NoDraw constructor leaves the generator alone, so decoding does not shift the sequence of
  // later draws.
  st_random_header h{NoDraw{}};
  h.nFill0 = GetLE32(in);
  h.cFill4 = in[4];
  h.cKeep5 = in[5];
  h.nLen8 = GetLE32(in + 8);
  h.nFill12 = GetLE32(in + 12);
  return h;
}

_PDVALUE::_PDVALUE() : nKey(OskRand() + 1) {}

_PDVALUE::~_PDVALUE() {
  if (pText) ::HeapFree(::GetProcessHeap(), 0, pText);
  pText = nullptr;
}

_PDVALUE* KeepScrambledChar(char c) {
  CBase64 coder;
  st_random_header inner;
  inner.cKeep5 = (BYTE)c;
  BYTE a[16];
  inner.ToBytes(a);
  inner.cKeep5 = 0;
  char* t1 = coder.Encode(a, sizeof a);
  Wipe(a, sizeof a);
  if (!t1) return nullptr;
  const int n1 = (int)strlen(t1);  // 24
  st_random_header outer;
  // The length must travel in the header: the XOR below can produce zero bytes, so strlen no
  // longer works on the scrambled text.
  outer.nLen8 = n1;
  for (int i = 0; i < n1; ++i) t1[i] = (char)(t1[i] ^ outer.cKeep5);
  BYTE block[16 + kOskInnerTextLen];
  outer.ToBytes(block);
  memcpy(block + 16, t1, std::min(n1, kOskInnerTextLen));
  FreeText(t1, (size_t)n1);
  CBase64 coder2;
  char* t2 = coder2.Encode(block, 16 + std::min(n1, kOskInnerTextLen));
  Wipe(block, sizeof block);
  if (!t2) return nullptr;
  auto* v = new _PDVALUE;
  // Measured before the XOR for the same reason; 16 + 24 bytes encode to 56 characters.
  v->nLen = (int)strlen(t2);  // 56
  v->pText = t2;
  for (int i = 0; i < v->nLen; ++i) t2[i] = (char)(t2[i] ^ (BYTE)v->nKey);
  return v;
}

int RestoreScrambledChar(const _PDVALUE* value, char& out) {
  if (!value || !value->pText || value->nLen <= 0 || value->nLen > kWork) return 0;
  char text[kWork + 1] = {};
  BYTE block[kWork + 1] = {};
  char t1[kWork + 1] = {};
  BYTE a[kWork + 1] = {};
  int ok = 0;
  for (int i = 0; i < value->nLen; ++i) text[i] = (char)(value->pText[i] ^ (BYTE)value->nKey);
  CBase64 coder;
  int n = coder.Decode(text, block, value->nLen);
  if (n >= 16) {
    st_random_header outer = st_random_header::FromBytes(block);
    const int len = outer.nLen8;
    // A whole record decodes to 40 bytes, leaving 24 after the header, which is exactly the stored
    // length.
    if (len > 0 && len <= n - 16 && len <= kWork) {
      for (int i = 0; i < len; ++i) t1[i] = (char)(block[16 + i] ^ outer.cKeep5);
      CBase64 coder2;
      // The character sits at offset 5, so at least six bytes must have decoded.
      if (coder2.Decode(t1, a, len) >= 6) {
        out = (char)a[5];
        ok = 1;
      }
    }
  }
  // Failed decodes also fall through to here, so the clear copies are wiped on both outcomes.
  Wipe(text, sizeof text);
  Wipe(block, sizeof block);
  Wipe(t1, sizeof t1);
  Wipe(a, sizeof a);
  return ok;
}

}  // namespace ZYNS
