// Common controls: shared notification and custom-draw definitions, then each control family.
#pragma once
#include "plat/cc_base.h"
#include "plat/cc_bars.h"
#include "plat/cc_listview.h"
#include "plat/cc_tree.h"

#include "plat/winuser_extra.h"  // the flat scroll bars
