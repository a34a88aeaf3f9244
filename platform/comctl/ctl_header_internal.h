// What the header control tells the other controls of this library directly.
#pragma once
#include <cstdint>

#include "plat/wintypes.h"

namespace plat::user {

// A number that changes whenever the header's item extents or order change (items inserted,
// deleted, resized or moved); never 0 for a header window.
uint64_t header_layout_version(HWND header);

}  // namespace plat::user
