// The drawing services the window layer builds on.
#pragma once
#include "plat/wingdi.h"
#include "plat/gdi_internal.h"
#include "plat/gdi_png.h"
