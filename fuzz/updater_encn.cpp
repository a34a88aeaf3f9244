// ENCN frame: decoding any bytes never crashes, and an encoded payload decodes back.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Encryption.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // first byte chooses the key length, the next bytes are the key (zero bytes end it)
  size_t klen = size ? (data[0] % 24) + 1 : 1;
  char key[32] = {};
  size_t used = 1;
  for (size_t i = 0; i < klen && used < size; ++i, ++used) key[i] = (char)(data[used] ? data[used] : 'k');
  if (!key[0]) key[0] = 'k';
  const uint8_t* body = data + (used < size ? used : size);
  uint32_t n = (uint32_t)(size - (body - data));

  TOOL::CEncryption e;
  e.SetKey(key);
  uint32_t out = 0;
  const uint8_t* p = e.Decode(body, n, &out);
  if (p && out != n - 12) std::abort();

  uint32_t cn = 0;
  const uint8_t* c = e.Encode(body, n, &cn);
  if (!c || cn != n + 12) std::abort();
  TOOL::CEncryption d;
  d.SetKey(key);
  uint32_t pn = 0;
  const uint8_t* q = d.Decode(c, cn, &pn);
  if (!q || pn != n || (n && std::memcmp(q, body, n) != 0)) std::abort();
  return 0;
}
