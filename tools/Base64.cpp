/*
 * Turns bytes into Base64 text and back through one bit accumulator, m_nBits with m_nBitCount
 * valid bits. Encode draws 6-bit groups from it with ReadBits, and Decode feeds 6-bit values in
 * with WriteBits. Both reset it on entry, so one object can serve only one call at a time.
 */
#include "Base64.h"

namespace ZYNS {

const char CBase64::m_sBase64Alphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

// value of each 7-bit character: 0..63 for the alphabet, -2 for "=", -1 for anything else
struct DecodeTable {
  signed char v[128];
  DecodeTable() {
    for (auto& x : v) x = -1;
    for (int i = 0; i < 64; i++) v[(unsigned char)CBase64::m_sBase64Alphabet[i]] = (signed char)i;
    v['='] = -2;
  }
};

}  // namespace

CBase64::CBase64() : m_pInput(nullptr), m_nInputLen(0), m_nBitCount(0), m_nBits(0) {}

CBase64::~CBase64() {}

// At the end of input fewer bits may come back, with got telling how many. The byte 0x41 yields 16
// with 6 bits, then 1 with 2 bits, which Encode shifts to 16, giving "QQ==".
bool CBase64::ReadBits(int bits, UINT32& value, int& got) {
  // fill the accumulator with whole bytes while they are available
  while (m_nBitCount < bits && m_nInputLen > 0) {
    m_nBits = (m_nBits << 8) | *m_pInput++;
    m_nInputLen--;
    m_nBitCount += 8;
  }
  if (m_nBitCount == 0) return false;
  got = m_nBitCount < bits ? m_nBitCount : bits;
  value = (m_nBits >> (m_nBitCount - got)) & ((1u << got) - 1);
  m_nBitCount -= got;
  m_nBits &= (m_nBitCount ? ((1u << m_nBitCount) - 1) : 0);
  return true;
}

void CBase64::WriteBits(UINT32 value, BYTE* out, int& written) {
  m_nBits = (m_nBits << 6) | (value & 63);
  m_nBitCount += 6;
  if (m_nBitCount >= 8) {
    m_nBitCount -= 8;
    out[written++] = (BYTE)((m_nBits >> m_nBitCount) & 0xFF);
    m_nBits &= (1u << m_nBitCount) - 1;
  }
}

char* CBase64::Encode(const BYTE* data, int n) {
  if (!data || n < 0) return nullptr;
  size_t size = (size_t)n * 4 + 5;
  // The zero fill also terminates the text.
  char* out = static_cast<char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size));
  if (!out) return nullptr;
  m_pInput = data;
  m_nInputLen = n;
  m_nBitCount = 0;
  m_nBits = 0;
  size_t pos = 0;
  UINT32 v;
  int got;
  while (ReadBits(6, v, got)) out[pos++] = m_sBase64Alphabet[(v << (6 - got)) & 63];
  while (pos % 4) out[pos++] = '=';
  m_pInput = nullptr;
  m_nInputLen = 0;
  return out;
}

int CBase64::Decode(const char* text, BYTE* out, int n) {
  static const DecodeTable table;
  if (!text || !out || n <= 0) return 0;
  memset(out, 0, (size_t)n + 1);
  m_nBitCount = 0;
  m_nBits = 0;
  int written = 0;
  for (int i = 0; i < n; i++) {
    int v = table.v[(unsigned char)text[i] & 0x7F];
    if (v == -2) continue;  // fill character
    // Bytes decoded before the bad character remain in out.
    if (v < 0) return 0;
    WriteBits((UINT32)v, out, written);
  }
  // Leftover bits are dropped: "QQ" carries 12 bits, one byte and 4 spare.
  m_nBitCount = 0;
  m_nBits = 0;
  return written;
}

}  // namespace ZYNS
