// Row kernels of the common block transfers: SSE2 four pixels at a time where the
// machine has it, the same arithmetic one pixel at a time for the rest of a row.
#include "blt_fast.h"

#include <atomic>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "plat/gdi_internal.h"

namespace plat::gdi {

namespace {
// The row kernels below never test this flag, so code that picks a path must ask fast_blits()
// itself. Relaxed loads suffice because the flag guards no other data.
std::atomic<bool> g_fast{true};

// x*a/255 rounded to nearest, exact for x, a <= 255
inline uint32_t mul_un8(uint32_t x, uint32_t a) {
  uint32_t t = x * a + 0x80;
  return ((t >> 8) + t) >> 8;
}

// Source-over for premultiplied colour: the source is added at full strength and only the
// destination is multiplied. The constant alpha scales all four source channels first, so inv
// comes from the already scaled alpha. The clamp matters when a colour channel exceeds its alpha,
// where the sum could pass 255 and carry into the next channel.
inline uint32_t over_px(uint32_t d, uint32_t s, unsigned ca) {
  if (ca != 255) {
    uint32_t o = 0;
    for (int c = 0; c < 32; c += 8) o |= mul_un8((s >> c) & 255, ca) << c;
    s = o;
  }
  uint32_t inv = 255 - (s >> 24), out = 0;
  for (int c = 0; c < 32; c += 8) {
    uint32_t v = ((s >> c) & 255) + mul_un8((d >> c) & 255, inv);
    out |= (v > 255 ? 255 : v) << c;
  }
  return out;
}

// Weights ca and 255 - ca apply to all four bytes alike; source alpha does not steer the blend.
// With s = 200, d = 100, ca = 128 the sum is 38300, plus 127, over 255 gives 150.
inline uint32_t mix_px(uint32_t d, uint32_t s, unsigned ca) {
  uint32_t inv = 255 - ca, out = 0;
  for (int c = 0; c < 32; c += 8) out |= ((((s >> c) & 255) * ca + ((d >> c) & 255) * inv + 127) / 255) << c;
  return out;
}

#if defined(__SSE2__)
// (t + (t >> 8)) >> 8 with t = x*a + 0x80 is (t * 257) >> 16 for every t below 2^16
inline __m128i mul_un8_16(__m128i x, __m128i a) {
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(0x80));
  // t reaches 65153 (255 * 255 + 128), beyond signed 16 bits, so the high multiply must be the
  // unsigned one.
  return _mm_mulhi_epu16(t, _mm_set1_epi16(0x0101));
}
// Copies the alpha word of each of the two widened pixels across its own four lanes.
inline __m128i alpha_16(__m128i p) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
#endif
}  // namespace

bool fast_blits() { return g_fast.load(std::memory_order_relaxed); }

namespace {
// over_row with the constant alpha known to be 255 (kScaled false) or not
template <bool kScaled>
void over_rows(uint32_t* d, const uint32_t* s, int n, unsigned ca) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i z = _mm_setzero_si128(), amask = _mm_set1_epi32((int)0xFF000000u), c255 = _mm_set1_epi16(255);
  const __m128i ca16 = _mm_set1_epi16((short)ca);
  for (; i + 4 <= n; i += 4) {
    __m128i sv = _mm_loadu_si128((const __m128i*)(s + i));
    if (!kScaled) {
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(sv, amask), amask)) == 0xFFFF) {
        _mm_storeu_si128((__m128i*)(d + i), sv);
        continue;
      }
      // Tests the whole pixel, not just alpha: a pixel with zero alpha but nonzero colour still
      // adds to the destination.
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, z)) == 0xFFFF) continue;
    }
    __m128i dv = _mm_loadu_si128((const __m128i*)(d + i));
    __m128i slo = _mm_unpacklo_epi8(sv, z), shi = _mm_unpackhi_epi8(sv, z);
    if (kScaled) {
      slo = mul_un8_16(slo, ca16);
      shi = mul_un8_16(shi, ca16);
    }
    __m128i dlo = mul_un8_16(_mm_unpacklo_epi8(dv, z), _mm_sub_epi16(c255, alpha_16(slo)));
    __m128i dhi = mul_un8_16(_mm_unpackhi_epi8(dv, z), _mm_sub_epi16(c255, alpha_16(shi)));
    // The saturating byte add matches the clamp in over_px, so a pixel gets the same result in the
    // vector loop or the tail.
    __m128i r = _mm_adds_epu8(_mm_packus_epi16(slo, shi), _mm_packus_epi16(dlo, dhi));
    _mm_storeu_si128((__m128i*)(d + i), r);
  }
#endif
  // Takes the last 0 to 3 pixels after the vector loop, or the entire row without SSE2.
  for (; i < n; ++i) {
    uint32_t sp = s[i];
    if (!kScaled && (sp >> 24) == 255) d[i] = sp;
    else if (kScaled || sp) d[i] = over_px(d[i], sp, ca);
  }
}
}  // namespace

void over_row(uint32_t* d, const uint32_t* s, int n, unsigned ca) {
  if (ca == 255) over_rows<false>(d, s, n, 255);
  else over_rows<true>(d, s, n, ca);
}

void mix_row(uint32_t* d, const uint32_t* s, int n, unsigned ca) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i z = _mm_setzero_si128(), ca16 = _mm_set1_epi16((short)ca), inv16 = _mm_set1_epi16((short)(255 - ca));
  const __m128i k127 = _mm_set1_epi16(127), k1 = _mm_set1_epi16(1);
  // (x + 127)/255 as (y + 1 + (y >> 8)) >> 8 with y = x + 127: exact for x <= 255*255
  auto div255 = [&](__m128i x) {
    __m128i y = _mm_add_epi16(x, k127);
    // Nothing wraps in 16 bits: the weighted sum is at most 65025, y at most 65152, and the final
    // sum at most 65407, which shifts down to 255.
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(y, k1), _mm_srli_epi16(y, 8)), 8);
  };
  for (; i + 4 <= n; i += 4) {
    __m128i sv = _mm_loadu_si128((const __m128i*)(s + i)), dv = _mm_loadu_si128((const __m128i*)(d + i));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, z), ca16),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(dv, z), inv16));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, z), ca16),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(dv, z), inv16));
    _mm_storeu_si128((__m128i*)(d + i), _mm_packus_epi16(div255(lo), div255(hi)));
  }
#endif
  for (; i < n; ++i) d[i] = mix_px(d[i], s[i], ca);
}

void key_row(uint32_t* d, const uint32_t* s, int n, uint32_t key) {
  int i = 0;
#if defined(__SSE2__)
  // The source's top byte is masked off before comparing but key is not, so key must have a zero
  // top byte or no pixel will match.
  const __m128i cmask = _mm_set1_epi32(0x00FFFFFF), kv = _mm_set1_epi32((int)key);
  for (; i + 4 <= n; i += 4) {
    __m128i sv = _mm_loadu_si128((const __m128i*)(s + i)), dv = _mm_loadu_si128((const __m128i*)(d + i));
    __m128i m = _mm_cmpeq_epi32(_mm_and_si128(sv, cmask), kv);  // key pixels keep the destination
    // Key pixels get their own destination value written back; the others take the source whole,
    // top byte included.
    _mm_storeu_si128((__m128i*)(d + i), _mm_or_si128(_mm_and_si128(m, dv), _mm_andnot_si128(m, sv)));
  }
#endif
  for (; i < n; ++i)
    if ((s[i] & 0xFFFFFF) != key) d[i] = s[i];
}

// Maps each destination column to a source column, rounding down. With sx = 10, sw = 3, dw = 6 the
// table is 10, 10, 11, 11, 12, 12, and flip reverses it. A dw of zero yields an empty table
// without dividing; a negative one must not be passed, as it becomes a huge size.
std::vector<int> nearest_columns(int sx, int sw, int dw, bool flip) {
  std::vector<int> tab((size_t)dw);
  for (int i = 0; i < dw; ++i) {
    int k = flip ? dw - 1 - i : i;
    // The product is widened to 64 bits because k * sw can overflow int for large extents.
    tab[(size_t)i] = sx + (int)((int64_t)k * sw / dw);
  }
  return tab;
}

}  // namespace plat::gdi

void plat::gdi_set_fast_blits(bool on) { plat::gdi::g_fast = on; }
