// Test helpers for pushed quotations: the packed form (head byte (id << 2) | (length - 3), then
// the value's big-endian bytes) and key/value packets.
#pragma once
#include <initializer_list>
#include <string>
#include <utility>

#include "BroadcastPacket.h"

namespace zytrade {

// One packed field.
inline std::string PackedField(int id, unsigned long long v, int length = 4) {
  std::string out(1, static_cast<char>((id << 2) | (length - 3)));
  for (int i = length - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

inline CBroadcastPacket MakePacket(std::initializer_list<std::pair<const char*, std::string>> pairs) {
  CBroadcastPacket p;
  for (const auto& kv : pairs) p.SetValue(kv.first, kv.second);
  return p;
}

}  // namespace zytrade
