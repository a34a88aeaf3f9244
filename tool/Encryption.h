// ENCN frame: "ENCN", payload length (u32 LE), four reserved zero bytes, payload; the
// whole frame XOR-ed with a repeating key.
#pragma once
#include <cstdint>

#include "ToolApi.h"

namespace TOOL {

class TOOL_API CEncryption {
 public:
  CEncryption();
  virtual ~CEncryption();
  CEncryption(const CEncryption&) = delete;
  CEncryption& operator=(const CEncryption&) = delete;

  // Keeps a copy of the NUL-terminated key. An empty key counts as no key.
  void SetKey(const char* key);

  // Builds and scrambles a frame; null without a key. The result stays valid until
  // the next Encode or the object's end.
  const uint8_t* Encode(const uint8_t* data, uint32_t size, uint32_t* outSize);
  // Unscrambles and checks a frame; returns the payload or null (outSize untouched).
  const uint8_t* Decode(const uint8_t* data, uint32_t size, uint32_t* outSize);

  const uint8_t* GetCipherData(uint32_t* outSize) const;
  const uint8_t* GetDecipherData(uint32_t* outSize) const;

  static constexpr uint32_t kHeadSize = 12;

 private:
  static void* _Malloc(uint32_t size);
  static void _Free(uint8_t*& p);
  static void _Free(char*& p);
  void Destroy();
  void Scramble(uint8_t* p, uint32_t size) const;

  uint32_t m_nCipherSize;
  uint32_t m_nPlainSize;
  uint8_t* m_pCipher;
  uint8_t* m_pPlain;
  char* m_pKey;
  uint32_t m_nKeyLen;
  const char* m_pMagic;
};

}  // namespace TOOL
