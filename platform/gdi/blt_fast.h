// Row kernels behind the common block transfers: 32-bit rows in, 32-bit rows out, each
// giving exactly the pixels of the per-pixel rules in blt.cpp.
#pragma once
#include <cstdint>
#include <vector>

#include "gdi_impl.h"

namespace plat::gdi {

// Whether the fast paths run (the general per-pixel paths otherwise).
bool fast_blits();

// Premultiplied source over the destination, the source first scaled by constant alpha ca:
// s' = s*ca/255, d = min(s' + d*(255-alpha(s'))/255, 255) per byte, each product rounded.
void over_row(uint32_t* d, const uint32_t* s, int n, unsigned ca);
// Constant alpha without per-pixel alpha: d = (s*ca + d*(255-ca) + 127)/255 per byte.
void mix_row(uint32_t* d, const uint32_t* s, int n, unsigned ca);
// Source pixels whose colour (alpha not compared) differs from key replace the destination.
void key_row(uint32_t* d, const uint32_t* s, int n, uint32_t key);

// Nearest-neighbour source columns of a scaled transfer: tab[i] is the source x of
// destination column i, as sx + i*sw/dw (mirrored: of column dw-1-i).
std::vector<int> nearest_columns(int sx, int sw, int dw, bool flip);
inline int nearest_row(int sy, int sh, int dh, int j, bool flip) {
  if (flip) j = dh - 1 - j;
  return sy + (int)((int64_t)j * sh / dh);
}
inline void gather_row(uint32_t* out, const uint32_t* srow, const int* tab, int n) {
  for (int i = 0; i < n; ++i) out[i] = srow[tab[i]];
}

}  // namespace plat::gdi
