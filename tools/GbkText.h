// Internal: character-aware byte searches in GBK texts. A byte with the high bit set begins a
// two-byte character (a lead byte in the last position stands alone); only character starts
// are candidates, so a trail byte that equals a searched byte is never matched.
#pragma once
#include <cstddef>
#include <cstring>

namespace ZYNS {
namespace gbk {

inline bool is_lead(char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }

// Length of the character at i (1 or 2).
inline size_t char_len(const char* s, size_t n, size_t i) { return (is_lead(s[i]) && i + 1 < n) ? 2 : 1; }

// First occurrence of pat (m bytes) in s (n bytes) at a character start at or after from;
// known is a character start at or before from. npos when none; an empty pattern matches at from.
inline size_t find(const char* s, size_t n, const char* pat, size_t m, size_t from, size_t known = 0) {
  const size_t npos = static_cast<size_t>(-1);
  if (m == 0) return from <= n ? from : npos;
  size_t i = known;
  while (i < from && i < n) i += char_len(s, n, i);
  for (; i + m <= n; i += char_len(s, n, i))
    if (memcmp(s + i, pat, m) == 0) return i;
  return npos;
}

}  // namespace gbk
}  // namespace ZYNS
