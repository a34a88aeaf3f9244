// Window handles across processes.
#pragma once
#include <cstdint>

#include "plat/wintypes.h"

namespace plat {

// The 32-bit value a window handle has in the process that owns the window: the
// handle's own value for this process's windows, the owner's value for a window of
// another process (as found by FindWindow or EnumWindows).
uint32_t window_own_value(HWND hwnd);

}  // namespace plat
