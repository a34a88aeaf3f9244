// Layer-internal text conversion between GBK (code page 936), UTF-8 and UTF-16,
// independent of the process locale. Invalid input becomes '?' (U+003F) per bad byte.
#pragma once
#include <string>
#include <string_view>

namespace plat {
std::string gbk_to_utf8(std::string_view gbk);
std::string utf8_to_gbk(std::string_view utf8);
std::u16string gbk_to_utf16(std::string_view gbk);
std::string utf16_to_gbk(std::u16string_view u16);
std::string utf16_to_utf8(std::u16string_view u16);
std::u16string utf8_to_utf16(std::string_view utf8);
// Is b a GBK lead byte (0x81..0xFE)?
inline bool is_gbk_lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
// The longest prefix of s of at most max bytes that ends on a GBK character boundary.
inline size_t gbk_prefix(std::string_view s, size_t max) {
  size_t lim = s.size() < max ? s.size() : max, n = 0;
  while (n < lim) {
    size_t step = (is_gbk_lead((unsigned char)s[n]) && n + 1 < s.size()) ? 2 : 1;
    if (n + step > lim) break;
    n += step;
  }
  return n;
}
}  // namespace plat
