// The user library's internals, for its own sources and its display backends (display/):
// the window manager's state, the display driver interface and the drawing services the
// window layer builds on.
#pragma once
#include "plat/gdi_internal.h"
#include "plat/gdi_png.h"
#include "plat/userdrv.h"
#include "plat/wingdi.h"
#include "wm.h"
