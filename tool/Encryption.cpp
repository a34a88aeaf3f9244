/*
 * Packs a payload behind a 12-byte head, XORs the whole with the key, and reverses this. SetKey
 * must come first: Encode and Decode return null while no key is held. Each direction keeps its
 * own heap buffer, which its next accepted call frees and replaces, so callers only borrow the
 * returned pointers. The two getters hand out the same buffers again without new work.
 */
#include "Encryption.h"

#include <cstdlib>
#include <cstring>

namespace TOOL {

namespace {
const char kMagic[] = "ENCN";

void put_le32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}
uint32_t get_le32(const uint8_t* p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
}  // namespace

CEncryption::CEncryption()
    : m_nCipherSize(0), m_nPlainSize(0), m_pCipher(nullptr), m_pPlain(nullptr), m_pKey(nullptr), m_nKeyLen(0),
      m_pMagic(kMagic) {}

CEncryption::~CEncryption() { Destroy(); }

// Zero-filled memory, which Encode relies on for the reserved head bytes. A size of 0 still gets
// one byte, so null can only mean that memory ran out.
void* CEncryption::_Malloc(uint32_t size) { return std::calloc(size ? size : 1, 1); }

void CEncryption::_Free(uint8_t*& p) {
  std::free(p);
  p = nullptr;
}
void CEncryption::_Free(char*& p) {
  std::free(p);
  p = nullptr;
}

void CEncryption::Destroy() {
  _Free(m_pCipher);
  _Free(m_pPlain);
  _Free(m_pKey);
  m_nKeyLen = 0;
  m_nCipherSize = 0;
  m_nPlainSize = 0;
}

void CEncryption::SetKey(const char* key) {
  _Free(m_pKey);
  m_nKeyLen = 0;
  if (!key || !*key) return;
  size_t len = std::strlen(key);
  // The length plus its terminator must fit in 32 bits. A longer key leaves the object without a
  // key, since the old one is already gone.
  if (len > 0xFFFFFFFEu) return;
  m_pKey = static_cast<char*>(_Malloc((uint32_t)len + 1));
  if (!m_pKey) return;
  std::memcpy(m_pKey, key, len + 1);
  m_nKeyLen = (uint32_t)len;
}

// XOR is its own inverse, so the same pass serves both directions. The key starts at its first
// byte on each call: with a 3-byte key, byte 4 meets key byte 1. The key must not be empty; both
// callers check this.
void CEncryption::Scramble(uint8_t* p, uint32_t size) const {
  for (uint32_t i = 0, k = 0; i < size; ++i) {
    p[i] ^= (uint8_t)m_pKey[k];
    if (++k == m_nKeyLen) k = 0;
  }
}

const uint8_t* CEncryption::Encode(const uint8_t* data, uint32_t size, uint32_t* outSize) {
  if (!m_pKey || m_nKeyLen == 0) return nullptr;
  // Keeps size + 12 from wrapping round 32 bits. A refusal here leaves the previous result in
  // place.
  if (size > 0xFFFFFFFFu - kHeadSize || (size && !data)) return nullptr;
  _Free(m_pCipher);
  m_nCipherSize = 0;
  uint32_t total = size + kHeadSize;
  m_pCipher = static_cast<uint8_t*>(_Malloc(total));
  if (!m_pCipher) return nullptr;
  size_t magicLen = std::strlen(m_pMagic);
  std::memcpy(m_pCipher, m_pMagic, magicLen);
  put_le32(m_pCipher + 4, size);
  if (size) std::memcpy(m_pCipher + kHeadSize, data, size);
  Scramble(m_pCipher, total);
  m_nCipherSize = total;
  if (outSize) *outSize = total;
  return m_pCipher;
}

const uint8_t* CEncryption::Decode(const uint8_t* data, uint32_t size, uint32_t* outSize) {
  if (!m_pKey || m_nKeyLen == 0) return nullptr;
  if (size && !data) return nullptr;
  _Free(m_pPlain);
  m_nPlainSize = 0;
  m_pPlain = static_cast<uint8_t*>(_Malloc(size));
  if (!m_pPlain) return nullptr;
  if (size) std::memcpy(m_pPlain, data, size);
  Scramble(m_pPlain, size);
  size_t magicLen = std::strlen(m_pMagic);
  // The size test comes first, so a short input never reaches the subtraction, which would wrap. A
  // 17-byte frame must state a length of 5.
  bool ok = size >= kHeadSize && std::memcmp(m_pPlain, m_pMagic, magicLen) == 0 &&
            get_le32(m_pPlain + 4) == size - kHeadSize;
  if (!ok) {
    _Free(m_pPlain);
    return nullptr;
  }
  m_nPlainSize = size - kHeadSize;
  if (outSize) *outSize = m_nPlainSize;
  return m_pPlain + kHeadSize;
}

const uint8_t* CEncryption::GetCipherData(uint32_t* outSize) const {
  if (outSize) *outSize = m_pCipher ? m_nCipherSize : 0;
  return m_pCipher;
}

const uint8_t* CEncryption::GetDecipherData(uint32_t* outSize) const {
  if (outSize) *outSize = m_pPlain ? m_nPlainSize : 0;
  return m_pPlain ? m_pPlain + kHeadSize : nullptr;
}

}  // namespace TOOL
