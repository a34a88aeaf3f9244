// MD5 message digest (RFC 1321), the TOOL library's own routine.
#pragma once
#include <cstddef>
#include <cstdint>

namespace TOOL {

class CMd5 {
 public:
  CMd5() { Init(); }
  void Init();
  void Update(const void* data, size_t len);
  void Final(uint8_t digest[16]);

 private:
  void Transform(const uint8_t block[64]);
  uint32_t m_state[4];
  uint64_t m_bits;
  uint8_t m_buf[64];
  size_t m_used;
};

}  // namespace TOOL
